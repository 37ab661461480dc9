// What the register lists (locations, plants, localizations) share: the print engine of the
// run started for the lists' two caption bands, and the records to print, either those the
// client chose by id or every record of the server.
#pragma once

#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "idl/gerador/RegistrosGerador.h"
#include "platform/win/WinTypes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace lista_cadastro {

// The captions of bands 1 and 2 head each page; band 1 is one record.
inline constexpr std::int32_t kFaixasTitulo = 2;
inline constexpr std::int32_t kFaixaRegistro = 1;

// At most this many records are read when a server's whole register is printed: a count
// beyond any company's register (a server's garbage) must not make the run allocate without
// bound.
inline constexpr DWORD kMaximoRegistros = 1'000'000;

// Starts the engine with the context's caption-band count set to 2 in the report's copy;
// false (with report error 1) when printing cannot start.
inline bool IniciaImpressao(CImpressao& impressao, DEF_CONTEXTO_RELATORIO& contexto)
{
    contexto.nFaixasTitulo = kFaixasTitulo;
    impressao.SetContexto(contexto);
    if (impressao.Inicia(true))
        return true;
    nErroRelatorio = 1;
    return false;
}

// The ids the client chose: the list is the request's, read and never changed. A count
// without a list chooses nothing (every record is printed then).
inline std::vector<DWORD> IdsEscolhidos(const _RegPosicao* posicoes, std::uint32_t quantidade)
{
    std::vector<DWORD> ids;
    if (posicoes)
        for (std::uint32_t i = 0; i < quantidade; ++i)
            ids.push_back(posicoes[i].nPosicao);
    return ids;
}

// Every record of a server: its count, then that many records read at once.
template <class Registro, class Conta, class Le>
std::vector<Registro> TodosOsRegistros(Conta conta, Le le)
{
    DWORD quantidade = 0;
    hrUltimo = conta(&quantidade);
    std::vector<Registro> registros(std::min(quantidade, kMaximoRegistros));
    if (!registros.empty())
        hrUltimo = le(static_cast<DWORD>(registros.size()), registros.data());
    return registros;
}

}   // namespace lista_cadastro
