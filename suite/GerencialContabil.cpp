// Stand-in of the list register that pairs a managerial account with an accounting account.
#include "idl/suite/IRegistrosLista.h"
#include "suite/RecordTables.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

class CGerencialContabil final : public ServidorSuite<CGerencialContabil, IGerencialContabil> {
public:
    static constexpr CLSID kClsid = CLSID_GerencialContabil;

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(12, empresa, usuario, secao); }

    HRESULT Prepara() override { return Colchete(3); }

    // Every record, in the register's order.
    HRESULT Quantidade(DWORD* quantidade) override
    {
        return Seleciona(10, selecao_, quantidade, "SELECT Id FROM RegGerencialContabil ORDER BY Ordem, Id");
    }

    HRESULT LeIds(DWORD quantidade, DWORD* ids) override { return CopiaIds(9, selecao_, quantidade, ids); }

    HRESULT LeRegistro(DWORD id, RegGerencialContabil* registro) override { return LeUm(13, registro, "WHERE Id = ?", id); }

private:
    std::vector<DWORD> selecao_;
};

}   // namespace

HRESULT CriaGerencialContabil(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CGerencialContabil>(externo, iid, objeto);
}

}   // namespace qk::suite
