// Stand-in of the Plano Patrimonial server (the asset chart of accounts).
#include "idl/suite/IPlanoPatrimonial.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

// Serves the RegContaPatrimonial table through SELECT statements: a caller can count the rows,
// take their IdConta values and fetch one account by id. Each method only supplies its slot number
// and its SQL, and the shared ServidorSuite helpers do the rest. The class adds no fields of its
// own.
class CPlanoPatrimonial final : public ServidorSuite<CPlanoPatrimonial, IPlanoPatrimonial> {
public:
    static constexpr CLSID kClsid = CLSID_PlanoPatrimonial;

    HRESULT LeIds(DWORD quantidade, DWORD* ids) override
    {
        // ORDER BY fixes the sequence of the ids, which SQLite would otherwise leave open.
        return LeInteiros(12, quantidade, ids, "SELECT IdConta FROM RegContaPatrimonial ORDER BY IdConta");
    }

    HRESULT Quantidade(DWORD* quantidade) override
    {
        return LeContagem(13, quantidade, "SELECT count(*) FROM RegContaPatrimonial");
    }

    HRESULT LeConta(DWORD id, RegContaPatrimonial* conta) override
    {
        return LeUm(16, conta, "WHERE IdConta = ?", id);
    }

    // The two bracket calls differ here only in the slot number they pass.
    HRESULT FechaLeitura() override { return Colchete(17); }
    HRESULT AbreLeitura() override { return Colchete(18); }

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(19, empresa, usuario, secao); }
};

}   // namespace

HRESULT CriaPlanoPatrimonial(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CPlanoPatrimonial>(externo, iid, objeto);
}

}   // namespace qk::suite
