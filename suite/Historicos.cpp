// Stand-in of the history text server.
#include "idl/suite/IHistoricos.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

class CHistoricos final : public ServidorSuite<CHistoricos, IHistoricos> {
public:
    static constexpr CLSID kClsid = CLSID_Historicos;

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(13, empresa, usuario, secao); }

    // The data layer's connection is decided by slot 19: it fails while nothing is open.
    HRESULT AbreLeitura() override
    {
        return Leitura(19, [](BancoSuite&) { return S_OK; });
    }

    HRESULT Fecha() override { return Colchete(20); }

    HRESULT LeHistorico(WORD codigo, RegHistorico* historico) override
    {
        return LeUm(22, historico, "WHERE Codigo = ?", codigo);
    }
};

}   // namespace

HRESULT CriaHistoricos(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CHistoricos>(externo, iid, objeto);
}

}   // namespace qk::suite
