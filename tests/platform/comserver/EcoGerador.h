// An IZTCPGerador for the transport's tests: it keeps the bytes of every [in] argument it is
// given, in order, in a log, and hands bytes back through its [out] arguments, so a test can
// see that both directions carry every byte. While it lives it holds a lock on the server
// process (CoAddRefServerProcess); the last one's release asks the thread's loop to quit.
//
// What each method does:
// - every [in] record, value, count and array is appended to the log as its bytes (an array
//   as its count, 4 bytes, then its elements), in parameter order;
// - ImprimirRelatorio: plImpressaoOk = the log's size; sMsgErro = the first 256 bytes of
//   rParam's and rRelato's bytes;
// - AbrirArquivo: retorno -2, ret_erro 0xDEADBEEF, lResultado 7; ExcluirArquivo,
//   VerificaSeArquivoExiste: lResultado 1 and 0;
// - MontaListaArquivos: hNumArquivos = the log's size in 255-byte names, rounded up;
//   BuscaListaArquivos: the log's first nTamanho * 255 bytes (zero-padded), then an empty log;
// - GravarArquivo keeps the buffer; LerArquivo gives it back; CopiaArquivoImpresso: retorno
//   -1, ret_erro 0x80000000 | lMapeamento, the kept buffer, lFimDeArquivo lMapeamento + 1;
// - CopiaArqDeErroDoRlto: retorno 3, ret_erro the FNV-1a hash of the log, the kept buffer,
//   lFimDeArquivo 1;
// - FecharArquivo returns S_FALSE, ZeraPonteiros 19899, Inicializa empties the log; the
//   others S_OK.
#pragma once

#include "idl/gerador/IZTCPGerador.h"
#include "platform/com/ComObject.h"

#include <cstdint>
#include <string>

namespace qk::test {

// FNV-1a, 32 bits.
std::uint32_t Fnv1a(const std::string& bytes);

class CEcoGerador final : public qk::com::ComObject<CEcoGerador, IZTCPGerador> {
public:
    CEcoGerador();
    ~CEcoGerador() override;

    HRESULT ImprimirRelatorio(DEF_PARAMETROS_DIALOGO* rParam, DEF_RELATORIOS* rRelato, std::int32_t* plImpressaoOk,
                              char* sMsgErro) override;
    HRESULT AbrirArquivo(std::int16_t* retorno, std::uint32_t* ret_erro, strParArquivo rParArquivo,
                         std::int32_t* lResultado) override;
    HRESULT FecharArquivo() override;
    HRESULT ExcluirArquivo(strParArquivo rParArquivo, std::int32_t* lResultado) override;
    HRESULT MontaListaArquivos(strParArquivo rParArquivo, char* sNomeMetodo, std::int16_t* hNumArquivos) override;
    HRESULT VerificaSeArquivoExiste(strParArquivo rParArquivo, std::int32_t* lResultado) override;
    HRESULT BuscaListaArquivos(std::int16_t nTamanho, strListaArquivos* pTabArquivos) override;
    HRESULT LerArquivo(strBuffer* rBuffer) override;
    HRESULT GravarArquivo(strBuffer rBuffer) override;
    HRESULT CopiaArquivoImpresso(std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* rBuffer,
                                 std::int32_t* lFimDeArquivo, std::int32_t lMapeamento) override;
    HRESULT Inicializa() override;
    HRESULT Finaliza() override;
    HRESULT PassaFiliais(DEF_FILIAIS_ATIVAS* prFiliaisAtivas) override;
    HRESULT PassaListaDeCampoSolicitados(std::int16_t Tamanho, strTexto* ptListaCamposSolicitados) override;
    HRESULT PassaDadosInformados(DEF_DADOS_INFORMADOS* pParam) override;
    HRESULT SetParamFiltroBens(DCP_REL_PARAMETROS* rParam) override;
    HRESULT SetParametrosPesquisa(DCP_REL_PESQUISA* rParam) override;
    HRESULT SetRegistroConta(std::uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas) override;
    HRESULT SetRegistroPosicoes(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override;
    HRESULT SetRegistroGerencial(std::uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas) override;
    HRESULT SetRegistroPosicoesGerencial(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override;
    HRESULT SetPosicoesEspecies(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override;
    HRESULT SetRegistroPosicoesBens(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override;
    HRESULT ZeraPonteiros() override;
    HRESULT SetPonteiros(std::uint8_t tipoCadastro, std::uint32_t ulQtde, std::uint32_t* pPonteiros) override;
    HRESULT CopiaArqDeErroDoRlto(std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* rBuffer,
                                 std::int32_t* lFimDeArquivo) override;

    const std::string& Log() const { return log_; }

private:
    template <class T>
    void Append(const T& value)
    {
        log_.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    template <class T>
    void AppendArray(std::uint32_t count, const T* elements)
    {
        Append(count);
        if (elements)
            log_.append(reinterpret_cast<const char*>(elements), std::size_t{count} * sizeof(T));
    }

    std::string log_;
    strBuffer kept_{};
};

}   // namespace qk::test
