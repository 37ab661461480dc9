// Stand-in of the list register of managerial accounts with two numbers each.
#include "idl/suite/IRegistrosLista.h"
#include "suite/RecordTables.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

// Serves the rows of RegListaGerencial in two stages: Quantidade runs the query and leaves the ids
// in selecao_, and LeIds hands them out from there, so Quantidade has to come first. LeRegistro
// looks a record up by its id and does not depend on the selection.
class CListaGerencial final : public ServidorSuite<CListaGerencial, IListaGerencial> {
public:
    static constexpr CLSID kClsid = CLSID_ListaGerencial;

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(13, empresa, usuario, secao); }

    HRESULT Prepara() override { return Colchete(3); }

    // Every record, in the register's order.
    HRESULT Quantidade(DWORD* quantidade) override
    {
        // Id settles ties in Ordem: rows (Ordem 2, Id 9), (2, 4) and (1, 7) come as ids 7, 4, 9.
        return Seleciona(10, selecao_, quantidade, "SELECT Id FROM RegListaGerencial ORDER BY Ordem, Id");
    }

    HRESULT LeIds(DWORD quantidade, DWORD* ids) override { return CopiaIds(9, selecao_, quantidade, ids); }

    HRESULT LeRegistro(DWORD id, RegListaGerencial* registro) override { return LeUm(14, registro, "WHERE Id = ?", id); }

private:
    std::vector<DWORD> selecao_;
};

}   // namespace

HRESULT CriaListaGerencial(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CListaGerencial>(externo, iid, objeto);
}

}   // namespace qk::suite
