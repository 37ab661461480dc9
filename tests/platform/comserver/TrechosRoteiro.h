// An IZTCPGerador for the tests of the output files crossing in batches: CopiaArquivoImpresso
// streams a made-up file as the report server streams the printed report (chunks of 1019
// bytes, the end at a read that gets fewer; then the file is gone: retorno 2, ret_erro 2),
// and a chosen call fails. It reads ahead as LeituraAdiante says, so the stub batches it.
//
// - GravarArquivo configures it from sBuffer1, "<bytes> <call> <hr>": a new file of that many
//   bytes (byte i is 'a' + i % 23, each 97th a NUL), and the call-th CopiaArquivoImpresso
//   from then on (1 = the first; 0 = none) returns hr (8 hex digits) without reading;
// - LerArquivo: sBuffer1 = the number of CopiaArquivoImpresso calls since configured, less
//   those given back (DevolveTrechos), in decimal; CopiaArqDeErroDoRlto returns E_NOTIMPL;
// - it says a whole chunk is ahead even before the call that will fail (a fault it did not
//   foresee); calls given back are undone, the failed one too;
// - the others return S_OK.
#pragma once

#include "idl/gerador/IZTCPGerador.h"
#include "idl/gerador/LeituraAdiante.h"
#include "platform/com/ComObject.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qk::test {

class CTrechosRoteiro final : public qk::com::ComObject<CTrechosRoteiro, IZTCPGerador>, public LeituraAdiante {
public:
    // The made-up file of `bytes` bytes.
    static std::string Conteudo(std::size_t bytes);

    HRESULT ImprimirRelatorio(DEF_PARAMETROS_DIALOGO*, DEF_RELATORIOS*, std::int32_t*, char*) override { return S_OK; }
    HRESULT AbrirArquivo(std::int16_t*, std::uint32_t*, strParArquivo, std::int32_t*) override { return S_OK; }
    HRESULT FecharArquivo() override { return S_OK; }
    HRESULT ExcluirArquivo(strParArquivo, std::int32_t*) override { return S_OK; }
    HRESULT MontaListaArquivos(strParArquivo, char*, std::int16_t*) override { return S_OK; }
    HRESULT VerificaSeArquivoExiste(strParArquivo, std::int32_t*) override { return S_OK; }
    HRESULT BuscaListaArquivos(std::int16_t, strListaArquivos*) override { return S_OK; }
    HRESULT LerArquivo(strBuffer* rBuffer) override;
    HRESULT GravarArquivo(strBuffer rBuffer) override;
    HRESULT CopiaArquivoImpresso(std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* rBuffer,
                                 std::int32_t* lFimDeArquivo, std::int32_t lMapeamento) override;
    HRESULT Inicializa() override { return S_OK; }
    HRESULT Finaliza() override { return S_OK; }
    HRESULT PassaFiliais(DEF_FILIAIS_ATIVAS*) override { return S_OK; }
    HRESULT PassaListaDeCampoSolicitados(std::int16_t, strTexto*) override { return S_OK; }
    HRESULT PassaDadosInformados(DEF_DADOS_INFORMADOS*) override { return S_OK; }
    HRESULT SetParamFiltroBens(DCP_REL_PARAMETROS*) override { return S_OK; }
    HRESULT SetParametrosPesquisa(DCP_REL_PESQUISA*) override { return S_OK; }
    HRESULT SetRegistroConta(std::uint32_t, DCP_REL_REGISTRO_CONTA*) override { return S_OK; }
    HRESULT SetRegistroPosicoes(std::uint32_t, _RegPosicao*) override { return S_OK; }
    HRESULT SetRegistroGerencial(std::uint32_t, DCP_REL_REGISTRO_CONTA*) override { return S_OK; }
    HRESULT SetRegistroPosicoesGerencial(std::uint32_t, _RegPosicao*) override { return S_OK; }
    HRESULT SetPosicoesEspecies(std::uint32_t, _RegPosicao*) override { return S_OK; }
    HRESULT SetRegistroPosicoesBens(std::uint32_t, _RegPosicao*) override { return S_OK; }
    HRESULT ZeraPonteiros() override { return S_OK; }
    HRESULT SetPonteiros(std::uint8_t, std::uint32_t, std::uint32_t*) override { return S_OK; }
    HRESULT CopiaArqDeErroDoRlto(std::int16_t*, std::uint32_t*, strBuffer*, std::int32_t*) override
    {
        return E_NOTIMPL;
    }

    bool TrechoInteiroAFrente(Saida saida) override;
    void DevolveTrechos(Saida saida, std::uint32_t chamadas) override;

private:
    std::string texto_;
    bool existe_ = false;
    std::size_t lido_ = 0;
    // Per CopiaArquivoImpresso call since configured: where it found the stream.
    std::vector<std::pair<std::size_t, bool>> antes_;
    std::uint32_t chamadaFalha_ = 0;
    HRESULT falha_ = S_OK;
};

}   // namespace qk::test
