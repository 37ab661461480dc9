/*
 * Implements the echo object that transport tests call through a proxy. Inputs pile up in log_,
 * and outputs are built from that log, from the buffer kept_ or from fixed values, so a lost or
 * altered byte shows at the client. Results therefore depend on the calls made before; Inicializa
 * or BuscaListaArquivos starts a fresh log.
 */
#include "tests/platform/comserver/EcoGerador.h"

#include "platform/com/ClassObjects.h"
#include "platform/win/MessageQueue.h"
#include "tests/platform/comserver/ComTestServer.h"

#include <algorithm>
#include <cstring>

namespace qk::test {

// Bytes are taken as unsigned char, so values from 0x80 up are not sign-extended into the hash.
// The product wraps at 32 bits, as the algorithm needs; an empty string gives the starting value.
std::uint32_t Fnv1a(const std::string& bytes)
{
    std::uint32_t hash = 2166136261u;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

CEcoGerador::CEcoGerador()
{
    CoAddRefServerProcess();
    RecordServerEvent("create");
}

CEcoGerador::~CEcoGerador()
{
    RecordServerEvent("release");
    // Zero means that no other object or LockServer call holds the process. The quit message goes
    // to the calling thread's queue, so this release must run on the thread with the loop.
    if (CoReleaseServerProcess() == 0)
        PostQuitMessage(0);
}

HRESULT CEcoGerador::ImprimirRelatorio(DEF_PARAMETROS_DIALOGO* rParam, DEF_RELATORIOS* rRelato,
                                       std::int32_t* plImpressaoOk, char* sMsgErro)
{
    // Both records are logged before the size is taken, so plImpressaoOk counts them too.
    Append(*rParam);
    Append(*rRelato);
    *plImpressaoOk = static_cast<std::int32_t>(log_.size());
    std::string both(reinterpret_cast<const char*>(rParam), sizeof(*rParam));
    both.append(reinterpret_cast<const char*>(rRelato), sizeof(*rRelato));
    // sMsgErro must have room for 256 bytes. They are raw record bytes, not text, and may hold
    // zeros or lack a terminator.
    std::memcpy(sMsgErro, both.data(), 256);
    return S_OK;
}

HRESULT CEcoGerador::AbrirArquivo(std::int16_t* retorno, std::uint32_t* ret_erro, strParArquivo rParArquivo,
                                  std::int32_t* lResultado)
{
    Append(rParArquivo);
    *retorno = -2;
    *ret_erro = 0xDEADBEEFu;
    *lResultado = 7;
    return S_OK;
}

HRESULT CEcoGerador::FecharArquivo()
{
    // S_FALSE is a success code other than S_OK, so a transport that reduced results to success or
    // failure would be noticed.
    return S_FALSE;
}

HRESULT CEcoGerador::ExcluirArquivo(strParArquivo rParArquivo, std::int32_t* lResultado)
{
    Append(rParArquivo);
    *lResultado = 1;
    return S_OK;
}

// The count covers what this call itself logs, including exactly 4 bytes of sNomeMetodo, which
// needs no terminator. With 255-byte names, a log of 255 bytes gives 1 and one of 256 gives (256 +
// 254) / 255 = 2.
HRESULT CEcoGerador::MontaListaArquivos(strParArquivo rParArquivo, char* sNomeMetodo, std::int16_t* hNumArquivos)
{
    Append(rParArquivo);
    log_.append(sNomeMetodo, 4);
    *hNumArquivos = static_cast<std::int16_t>((log_.size() + 254) / 255);
    return S_OK;
}

HRESULT CEcoGerador::VerificaSeArquivoExiste(strParArquivo rParArquivo, std::int32_t* lResultado)
{
    Append(rParArquivo);
    *lResultado = 0;
    return S_OK;
}

HRESULT CEcoGerador::BuscaListaArquivos(std::int16_t nTamanho, strListaArquivos* pTabArquivos)
{
    // With nTamanho 2 and a log of 300 bytes, 300 are copied and 210 stay zero; with 1, the last
    // 45 are lost when the log is cleared. A size of 0 or less leaves pTabArquivos alone but still
    // clears the log.
    if (nTamanho > 0) {
        const std::size_t room = static_cast<std::size_t>(nTamanho) * sizeof(strListaArquivos);
        std::memset(pTabArquivos, 0, room);
        std::memcpy(pTabArquivos, log_.data(), std::min(room, log_.size()));
    }
    log_.clear();
    return S_OK;
}

HRESULT CEcoGerador::LerArquivo(strBuffer* rBuffer)
{
    *rBuffer = kept_;
    return S_OK;
}

HRESULT CEcoGerador::GravarArquivo(strBuffer rBuffer)
{
    Append(rBuffer);
    kept_ = rBuffer;
    return S_OK;
}

// lMapeamento comes back twice: 5 gives ret_erro 0x80000005 and lFimDeArquivo 6. The top bit
// checks that the unsigned value survives whole.
HRESULT CEcoGerador::CopiaArquivoImpresso(std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* rBuffer,
                                          std::int32_t* lFimDeArquivo, std::int32_t lMapeamento)
{
    *retorno = -1;
    *ret_erro = 0x80000000u | static_cast<std::uint32_t>(lMapeamento);
    *rBuffer = kept_;
    *lFimDeArquivo = lMapeamento + 1;
    return S_OK;
}

HRESULT CEcoGerador::Inicializa()
{
    // Only the log is emptied; kept_ survives, so LerArquivo still returns the last buffer
    // written.
    log_.clear();
    return S_OK;
}

HRESULT CEcoGerador::Finaliza()
{
    return S_OK;
}

HRESULT CEcoGerador::PassaFiliais(DEF_FILIAIS_ATIVAS* prFiliaisAtivas)
{
    Append(*prFiliaisAtivas);
    return S_OK;
}

HRESULT CEcoGerador::PassaListaDeCampoSolicitados(std::int16_t Tamanho, strTexto* ptListaCamposSolicitados)
{
    // The size is logged twice, as the 2-byte argument and as the array's 4-byte count. A negative
    // size counts as 0 elements, since converting it directly would give a huge count.
    Append(Tamanho);
    AppendArray(Tamanho > 0 ? static_cast<std::uint32_t>(Tamanho) : 0, ptListaCamposSolicitados);
    return S_OK;
}

HRESULT CEcoGerador::PassaDadosInformados(DEF_DADOS_INFORMADOS* pParam)
{
    Append(*pParam);
    return S_OK;
}

HRESULT CEcoGerador::SetParamFiltroBens(DCP_REL_PARAMETROS* rParam)
{
    Append(*rParam);
    return S_OK;
}

HRESULT CEcoGerador::SetParametrosPesquisa(DCP_REL_PESQUISA* rParam)
{
    Append(*rParam);
    return S_OK;
}

HRESULT CEcoGerador::SetRegistroConta(std::uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas)
{
    // With a null array the count is logged without elements, and the call still succeeds.
    AppendArray(Tamanho, sParametrosContas);
    return S_OK;
}

HRESULT CEcoGerador::SetRegistroPosicoes(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes)
{
    AppendArray(Tamanho, sParametrosPosicoes);
    return S_OK;
}

// The log holds no method name: the same arguments to SetRegistroConta leave the same bytes, so a
// test must tell the calls apart by their order or contents.
HRESULT CEcoGerador::SetRegistroGerencial(std::uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas)
{
    AppendArray(Tamanho, sParametrosContas);
    return S_OK;
}

HRESULT CEcoGerador::SetRegistroPosicoesGerencial(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes)
{
    AppendArray(Tamanho, sParametrosPosicoes);
    return S_OK;
}

HRESULT CEcoGerador::SetPosicoesEspecies(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes)
{
    AppendArray(Tamanho, sParametrosPosicoes);
    return S_OK;
}

HRESULT CEcoGerador::SetRegistroPosicoesBens(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes)
{
    AppendArray(Tamanho, sParametrosPosicoes);
    return S_OK;
}

HRESULT CEcoGerador::ZeraPonteiros()
{
    // A positive HRESULT is a success code, so this odd value must reach the client unchanged.
    return 19899;
}

HRESULT CEcoGerador::SetPonteiros(std::uint8_t tipoCadastro, std::uint32_t ulQtde, std::uint32_t* pPonteiros)
{
    Append(tipoCadastro);
    AppendArray(ulQtde, pPonteiros);
    return S_OK;
}

// The hash lets a client compare the whole log through one 32-bit value; the log is not cleared by
// it.
HRESULT CEcoGerador::CopiaArqDeErroDoRlto(std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* rBuffer,
                                          std::int32_t* lFimDeArquivo)
{
    *retorno = 3;
    *ret_erro = Fnv1a(log_);
    *rBuffer = kept_;
    *lFimDeArquivo = 1;
    return S_OK;
}

}   // namespace qk::test
