// Stand-in of the accounting link server: the posting links of the Plano Patrimonial
// accounts, in the server's order.
#include "idl/suite/IVinculosContabeis.h"
#include "suite/RecordTables.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

// Answers for the RegVinculoContabil records, each method passing its own slot number to a
// ServidorSuite helper. Quantidade and QuantidadeDaConta hand the same selecao_ to Seleciona, one
// for the whole table and one for a single account, and LeIds passes that list to CopiaIds. A
// count therefore has to come before LeIds, and the latest count decides which ids it deals with.
// LeVinculo goes by Id and leaves the selection alone.
class CVinculosContabeis final : public ServidorSuite<CVinculosContabeis, IVinculosContabeis> {
public:
    static constexpr CLSID kClsid = CLSID_VinculosContabeis;

    HRESULT AbreLeitura() override { return Colchete(6); }
    HRESULT Fecha() override { return Colchete(7); }

    HRESULT LeVinculo(DWORD id, RegVinculoContabil* vinculo) override
    {
        return LeUm(10, vinculo, "WHERE Id = ?", id);
    }

    HRESULT Quantidade(DWORD* quantidade) override
    {
        return Seleciona(13, selecao_, quantidade, "SELECT Id FROM RegVinculoContabil ORDER BY Ordem, Id");
    }

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(16, empresa, usuario, secao); }

    HRESULT LeIds(DWORD quantidade, DWORD* ids) override { return CopiaIds(17, selecao_, quantidade, ids); }

    HRESULT QuantidadeDaConta(DWORD contaPatrimonial, DWORD* quantidade) override
    {
        // Id breaks ties in Ordem, which keeps the order repeatable.
        return Seleciona(18, selecao_, quantidade,
                         "SELECT Id FROM RegVinculoContabil WHERE ContaPatrimonial = ? ORDER BY Ordem, Id",
                         contaPatrimonial);
    }

private:
    std::vector<DWORD> selecao_;
};

}   // namespace

HRESULT CriaVinculosContabeis(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CVinculosContabeis>(externo, iid, objeto);
}

}   // namespace qk::suite
