#include "idl/gerador/ZTCPGeradorPS.h"

#include "platform/com/Proxy.h"

namespace ztcpgerador_ps {
namespace {

class CZTCPGeradorProxy final : public InterfaceProxy<I, Methods> {
public:
    using InterfaceProxy::InterfaceProxy;

    HRESULT ImprimirRelatorio(DEF_PARAMETROS_DIALOGO* rParam, DEF_RELATORIOS* rRelato, int32_t* plImpressaoOk,
                              char* sMsgErro) override
    {
        return Call<MImprimirRelatorio>(rParam, rRelato, plImpressaoOk, sMsgErro);
    }
    HRESULT AbrirArquivo(int16_t* retorno, uint32_t* ret_erro, strParArquivo rParArquivo,
                         int32_t* lResultado) override
    {
        return Call<MAbrirArquivo>(retorno, ret_erro, rParArquivo, lResultado);
    }
    HRESULT FecharArquivo() override { return Call<MFecharArquivo>(); }
    HRESULT ExcluirArquivo(strParArquivo rParArquivo, int32_t* lResultado) override
    {
        return Call<MExcluirArquivo>(rParArquivo, lResultado);
    }
    HRESULT MontaListaArquivos(strParArquivo rParArquivo, char* sNomeMetodo, int16_t* hNumArquivos) override
    {
        return Call<MMontaListaArquivos>(rParArquivo, sNomeMetodo, hNumArquivos);
    }
    HRESULT VerificaSeArquivoExiste(strParArquivo rParArquivo, int32_t* lResultado) override
    {
        return Call<MVerificaSeArquivoExiste>(rParArquivo, lResultado);
    }
    HRESULT BuscaListaArquivos(int16_t nTamanho, strListaArquivos* pTabArquivos) override
    {
        return Call<MBuscaListaArquivos>(nTamanho, pTabArquivos);
    }
    HRESULT LerArquivo(strBuffer* rBuffer) override { return Call<MLerArquivo>(rBuffer); }
    HRESULT GravarArquivo(strBuffer rBuffer) override { return Call<MGravarArquivo>(rBuffer); }
    HRESULT CopiaArquivoImpresso(int16_t* retorno, uint32_t* ret_erro, strBuffer* rBuffer, int32_t* lFimDeArquivo,
                                 int32_t lMapeamento) override
    {
        return Call<MCopiaArquivoImpresso>(retorno, ret_erro, rBuffer, lFimDeArquivo, lMapeamento);
    }
    HRESULT Inicializa() override { return Call<MInicializa>(); }
    HRESULT Finaliza() override { return Call<MFinaliza>(); }
    HRESULT PassaFiliais(DEF_FILIAIS_ATIVAS* prFiliaisAtivas) override
    {
        return Call<MPassaFiliais>(prFiliaisAtivas);
    }
    HRESULT PassaListaDeCampoSolicitados(int16_t Tamanho, strTexto* ptListaCamposSolicitados) override
    {
        return Call<MPassaListaDeCampoSolicitados>(Tamanho, ptListaCamposSolicitados);
    }
    HRESULT PassaDadosInformados(DEF_DADOS_INFORMADOS* pParam) override { return Call<MPassaDadosInformados>(pParam); }
    HRESULT SetParamFiltroBens(DCP_REL_PARAMETROS* rParam) override { return Call<MSetParamFiltroBens>(rParam); }
    HRESULT SetParametrosPesquisa(DCP_REL_PESQUISA* rParam) override { return Call<MSetParametrosPesquisa>(rParam); }
    HRESULT SetRegistroConta(uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas) override
    {
        return Call<MSetRegistroConta>(Tamanho, sParametrosContas);
    }
    HRESULT SetRegistroPosicoes(uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override
    {
        return Call<MSetRegistroPosicoes>(Tamanho, sParametrosPosicoes);
    }
    HRESULT SetRegistroGerencial(uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas) override
    {
        return Call<MSetRegistroGerencial>(Tamanho, sParametrosContas);
    }
    HRESULT SetRegistroPosicoesGerencial(uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override
    {
        return Call<MSetRegistroPosicoesGerencial>(Tamanho, sParametrosPosicoes);
    }
    HRESULT SetPosicoesEspecies(uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override
    {
        return Call<MSetPosicoesEspecies>(Tamanho, sParametrosPosicoes);
    }
    HRESULT SetRegistroPosicoesBens(uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override
    {
        return Call<MSetRegistroPosicoesBens>(Tamanho, sParametrosPosicoes);
    }
    HRESULT ZeraPonteiros() override { return Call<MZeraPonteiros>(); }
    HRESULT SetPonteiros(uint8_t tipoCadastro, uint32_t ulQtde, uint32_t* pPonteiros) override
    {
        return Call<MSetPonteiros>(tipoCadastro, ulQtde, pPonteiros);
    }
    HRESULT CopiaArqDeErroDoRlto(int16_t* retorno, uint32_t* ret_erro, strBuffer* rBuffer,
                                 int32_t* lFimDeArquivo) override
    {
        return Call<MCopiaArqDeErroDoRlto>(retorno, ret_erro, rBuffer, lFimDeArquivo);
    }
};

}   // namespace
}   // namespace ztcpgerador_ps

bool RegisterIZTCPGeradorMarshaler()
{
    using namespace ztcpgerador_ps;
    return qk::com::RegisterInterfaceMarshaler(
        qk::com::MakeInterfaceMarshaler<I, Methods, CZTCPGeradorProxy>());
}
