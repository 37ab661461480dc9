// Stand-in of the special rates server: the dated special rates of assets and Plano
// Patrimonial accounts, and the monthly movement items of the assets.
#include "idl/suite/ITaxasEspeciais.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

class CTaxasEspeciais final : public ServidorSuite<CTaxasEspeciais, ITaxasEspeciais> {
public:
    static constexpr CLSID kClsid = CLSID_TaxasEspeciais;

    HRESULT Inicia() override { return Colchete(3); }
    HRESULT Fecha() override { return Colchete(4); }

    // The open has no section: 0.
    HRESULT Abre(BSTR empresa, WORD usuario) override
    {
        return Chamada(8, [&] { return sessao_.Abre(qk::BstrToLatin1(empresa), usuario, 0); });
    }

    HRESULT LeIdsMovimentos(DWORD quantidade, DWORD* ids) override { return CopiaIds(12, selecao_, quantidade, ids); }

    HRESULT LeMovimento(DWORD id, RegMovimentoBem* movimento) override
    {
        return LeUm(13, movimento, "WHERE IdMovimento = ?", id);
    }

    HRESULT QuantidadeTaxas(DWORD* quantidade) override
    {
        return LeContagem(15, quantidade, "SELECT count(*) FROM RegTaxaEspecial");
    }

    HRESULT QuantidadeMovimentos(WORD primeiroMes, WORD ultimoMes, DWORD* quantidade) override
    {
        return Seleciona(26, selecao_, quantidade,
                         "SELECT IdMovimento FROM RegMovimentoBem WHERE Mes BETWEEN ? AND ? "
                         "ORDER BY Mes, IdBem, IdMovimento",
                         primeiroMes, ultimoMes);
    }

    HRESULT LeTaxas(DWORD quantidade, RegTaxaEspecial* taxas) override
    {
        return LeVarios(29, quantidade, taxas, "ORDER BY IdTaxa");
    }

private:
    std::vector<DWORD> selecao_;   // of the last slot 26
};

}   // namespace

HRESULT CriaTaxasEspeciais(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CTaxasEspeciais>(externo, iid, objeto);
}

}   // namespace qk::suite
