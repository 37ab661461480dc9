/*
 * Gives IZTCPFormulas its client-side proxy and the registration of its marshaler. Each proxy
 * method passes its arguments, in the order of its signature, to Call with the matching
 * MethodMarshal alias from the header; the alias fixes which arguments travel in and which come
 * back, and its place in Methods fixes the slot. The proxy adds no state or checks of its own, so
 * a signature, its alias and its place in the list have to change together.
 */
#include "idl/formulas/ZTCPFormulasPS.h"

#include "platform/com/Proxy.h"

namespace ztcpformulas_ps {
namespace {

// Several aliases have the same parameter list (MAbrir, MFechar, MGravar and others), so the types
// alone do not tell them apart: each override has to name its own alias or it reaches another
// slot.
class CZTCPFormulasProxy final : public InterfaceProxy<I, Methods> {
public:
    using InterfaceProxy::InterfaceProxy;

    HRESULT Inicializa(int16_t* retorno, BSTR lpEmpresa, uint16_t hUsuario, signed char lOpcaoGravar) override
    {
        return Call<MInicializa>(retorno, lpEmpresa, hUsuario, lOpcaoGravar);
    }
    HRESULT Abrir(int16_t* retorno, uint32_t* ret_erro) override
    {
        return Call<MAbrir>(retorno, ret_erro);
    }
    HRESULT Fechar(int16_t* retorno, uint32_t* ret_erro) override
    {
        return Call<MFechar>(retorno, ret_erro);
    }
    HRESULT SetarEstrutura(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA* pEstrutura) override
    {
        // The record goes in only (InRecord), although the pointer is not const: changes made to
        // it on the other side do not come back.
        return Call<MSetarEstrutura>(retorno, ret_erro, pEstrutura);
    }
    HRESULT RecuperarEstrutura(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA* pEstrutura) override
    {
        // Same pointer type as in SetarEstrutura, but marked Out: the record is filled from the
        // reply.
        return Call<MRecuperarEstrutura>(retorno, ret_erro, pEstrutura);
    }
    HRESULT LerFormula(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA_Pes1* psigla) override
    {
        // Only the key travels in and only the two codes come back; the formula record is not part
        // of this reply.
        return Call<MLerFormula>(retorno, ret_erro, psigla);
    }
    HRESULT GravarNovo(int16_t* retorno, uint32_t* ret_erro) override
    {
        return Call<MGravarNovo>(retorno, ret_erro);
    }
    HRESULT Gravar(int16_t* retorno, uint32_t* ret_erro) override
    {
        return Call<MGravar>(retorno, ret_erro);
    }
    HRESULT Excluir(int16_t* retorno, uint32_t* ret_erro) override
    {
        return Call<MExcluir>(retorno, ret_erro);
    }
    HRESULT MoverPrimeiro(int16_t* retorno, uint32_t* ret_erro) override
    {
        return Call<MMoverPrimeiro>(retorno, ret_erro);
    }
    HRESULT MoverUltimo(int16_t* retorno, uint32_t* ret_erro) override
    {
        return Call<MMoverUltimo>(retorno, ret_erro);
    }
    HRESULT MoverProximo(int16_t* retorno, uint32_t* ret_erro) override
    {
        return Call<MMoverProximo>(retorno, ret_erro);
    }
    HRESULT MoverAnterior(int16_t* retorno, uint32_t* ret_erro) override
    {
        return Call<MMoverAnterior>(retorno, ret_erro);
    }
    HRESULT UltimoCodigo(int16_t* retorno, uint32_t* ret_erro, int16_t* pUltimo) override
    {
        return Call<MUltimoCodigo>(retorno, ret_erro, pUltimo);
    }
    HRESULT GetNumeroRegistros(int16_t* retorno, uint32_t* ret_erro, int32_t* Quantidade) override
    {
        return Call<MGetNumeroRegistros>(retorno, ret_erro, Quantidade);
    }
    HRESULT LerPosicao(int16_t* retorno, uint32_t* ret_erro, int32_t Posicao) override
    {
        return Call<MLerPosicao>(retorno, ret_erro, Posicao);
    }
    HRESULT SelecionaRegistros(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA_Pes1* pInicial, LEE_ZTEFFORMULA_Pes1* pFinal) override
    {
        return Call<MSelecionaRegistros>(retorno, ret_erro, pInicial, pFinal);
    }
    HRESULT LeFormulaSelecionada(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA* pEstrutura) override
    {
        return Call<MLeFormulaSelecionada>(retorno, ret_erro, pEstrutura);
    }
};

}   // namespace
}   // namespace ztcpformulas_ps

bool RegisterIZTCPFormulasMarshaler()
{
    using namespace ztcpformulas_ps;
    return qk::com::RegisterInterfaceMarshaler(
        qk::com::MakeInterfaceMarshaler<I, Methods, CZTCPFormulasProxy>());
}
