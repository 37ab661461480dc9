// Stand-in of the currency index server: creatable (the account reports hold one and call
// nothing on it); its series are not served yet.
#include "idl/suite/IIndicesMoeda.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

class CIndicesMoeda final : public ServidorSuite<CIndicesMoeda, IIndicesMoeda> {
public:
    static constexpr CLSID kClsid = CLSID_IndicesMoeda;

    HRESULT SelecionaIndice(BSTR) override { return NaoServido(7); }
    HRESULT PrimeiroDia(WORD*) override { return NaoServido(9); }
    HRESULT LeValor(CY*) override { return NaoServido(10); }
    HRESULT LeIndicePeriodo(WORD, WORD, void*) override { return NaoServido(11); }
    HRESULT ExisteIndice(BSTR, DWORD*) override { return NaoServido(13); }
    HRESULT Posiciona(LONG, DWORD*) override { return NaoServido(15); }
};

}   // namespace

HRESULT CriaIndicesMoeda(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CIndicesMoeda>(externo, iid, objeto);
}

}   // namespace qk::suite
