// Stand-in of the plan item server: the links of Plano Patrimonial accounts to accounting
// accounts.
#include "idl/suite/IRegistrosLista.h"
#include "suite/RecordTables.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

class CItensPlano final : public ServidorSuite<CItensPlano, IItensPlano> {
public:
    static constexpr CLSID kClsid = CLSID_ItensPlano;

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(12, empresa, usuario, secao); }

    HRESULT Prepara() override { return Colchete(3); }
    HRESULT Fecha() override { return Colchete(4); }

    // Every record, in the register's order.
    HRESULT Quantidade(DWORD* quantidade) override
    {
        return Seleciona(10, selecao_, quantidade, "SELECT Id FROM RegItemPlano ORDER BY Ordem, Id");
    }

    HRESULT LeIds(DWORD quantidade, DWORD* ids) override { return CopiaIds(9, selecao_, quantidade, ids); }

    HRESULT LeItem(DWORD id, RegItemPlano* registro) override { return LeUm(13, registro, "WHERE Id = ?", id); }

private:
    std::vector<DWORD> selecao_;
};

}   // namespace

HRESULT CriaItensPlano(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CItensPlano>(externo, iid, objeto);
}

}   // namespace qk::suite
