// What an IZTCPGerador object offers so that its stub may run CopiaArquivoImpresso and
// CopiaArqDeErroDoRlto ahead of its client (a batch of chunks per round trip, see
// ZTCPGeradorPS.h) and still leave the object as the client's own calls would have left it.
// The stub finds it with dynamic_cast on the object's IZTCPGerador; an object without it is
// never read ahead.
#pragma once

#include <cstdint>

class LeituraAdiante {
public:
    // The two output streams: the printed report (or its map file: CopiaArquivoImpresso
    // reads both through one stream) and the error report.
    enum class Saida : std::uint8_t { Impresso, Erro };

    // True only when the next call of the stream's method will give a whole chunk and leave
    // the stream open: not the end of the file (whose call deletes it), no error.
    virtual bool TrechoInteiroAFrente(Saida saida) = 0;
    // Takes back the last `chamadas` calls of the stream's method, each run after
    // TrechoInteiroAFrente said true: the next calls give again what they gave, in order (a
    // whole chunk each, unless the object failed against its word).
    virtual void DevolveTrechos(Saida saida, std::uint32_t chamadas) = 0;

protected:
    ~LeituraAdiante() = default;
};
