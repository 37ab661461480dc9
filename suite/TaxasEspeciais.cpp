// Stand-in of the special rates server: the dated special rates of assets and Plano
// Patrimonial accounts, and the monthly movement items of the assets.
#include "idl/suite/ITaxasEspeciais.h"
#include "suite/Servidores.h"
#include "suite/SelecaoEmOrdem.h"
#include "suite/ServidorSuite.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    HRESULT LeIdsMovimentos(DWORD quantidade, DWORD* ids) override
    {
        return CopiaIds(12, selecao_.Ids(), quantidade, ids);
    }

    HRESULT LeMovimento(DWORD id, RegMovimentoBem* movimento) override
    {
        return Leitura(13, [&](BancoSuite& banco) -> HRESULT {
            if (!movimento)
                return E_POINTER;
            return selecao_.Le(banco, id, *movimento, "WHERE IdMovimento = ?", [&](auto& registros, auto& chaves) {
                banco.LeRegistrosEChaves(registros, chaves, "IdMovimento", kDaSelecao, meses_.first, meses_.second);
            });
        });
    }

    HRESULT QuantidadeTaxas(DWORD* quantidade) override
    {
        return LeContagem(15, quantidade, "SELECT count(*) FROM RegTaxaEspecial");
    }

    HRESULT QuantidadeMovimentos(WORD primeiroMes, WORD ultimoMes, DWORD* quantidade) override
    {
        return Leitura(26, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade)
                return E_POINTER;
            meses_ = {primeiroMes, ultimoMes};
            selecao_.Seleciona(Inteiros<DWORD>(banco, "SELECT IdMovimento FROM RegMovimentoBem " + std::string(kDaSelecao),
                                               primeiroMes, ultimoMes),
                               banco.VersaoParaLembrar());
            *quantidade = static_cast<DWORD>(selecao_.Ids().size());
            return S_OK;
        });
    }

    HRESULT LeTaxas(DWORD quantidade, RegTaxaEspecial* taxas) override
    {
        return LeVarios(29, quantidade, taxas, "ORDER BY IdTaxa");
    }

private:
    // The rows of a selection of slot 26, in its order.
    static constexpr std::string_view kDaSelecao = "WHERE Mes BETWEEN ? AND ? ORDER BY Mes, IdBem, IdMovimento";
    // The items of the last slot 26, read whole when they are read in its order (slot 13).
    SelecaoEmOrdem<RegMovimentoBem> selecao_;
    std::pair<WORD, WORD> meses_{};
};

}   // namespace

HRESULT CriaTaxasEspeciais(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CTaxasEspeciais>(externo, iid, objeto);
}

}   // namespace qk::suite
