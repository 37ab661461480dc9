// Stand-in of the account binding server: the bindings of Plano Patrimonial accounts to two
// managerial accounts, in the server's order.
#include "idl/suite/IVinculosGerenciais.h"
#include "suite/RecordTables.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

// Answers for the RegVinculoGerencial records, each method passing its own slot number to a
// ServidorSuite helper. Quantidade hands selecao_ to Seleciona with a query over the whole table,
// and LeIds passes the same list to CopiaIds, so the count comes first. LeVinculo reads a record
// by Id without using the list.
class CVinculosGerenciais final : public ServidorSuite<CVinculosGerenciais, IVinculosGerenciais> {
public:
    static constexpr CLSID kClsid = CLSID_VinculosGerenciais;

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(3, empresa, usuario, secao); }

    HRESULT AbreItens() override { return Colchete(4); }
    HRESULT FechaItens() override { return Colchete(5); }

    HRESULT Quantidade(DWORD* quantidade) override
    {
        // Id settles equal values of Ordem: Ids 8 and 5 sharing one Ordem come out as 5, 8.
        return Seleciona(10, selecao_, quantidade, "SELECT Id FROM RegVinculoGerencial ORDER BY Ordem, Id");
    }

    HRESULT LeIds(DWORD quantidade, DWORD* ids) override { return CopiaIds(11, selecao_, quantidade, ids); }

    HRESULT LeVinculo(DWORD id, RegVinculoGerencial* vinculo) override
    {
        return LeUm(12, vinculo, "WHERE Id = ?", id);
    }

private:
    std::vector<DWORD> selecao_;
};

}   // namespace

HRESULT CriaVinculosGerenciais(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CVinculosGerenciais>(externo, iid, objeto);
}

}   // namespace qk::suite
