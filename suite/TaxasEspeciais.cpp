// Stand-in of the special rates server: the dated special rates of assets and Plano
// Patrimonial accounts, and the monthly movement items of the assets.
#include "idl/suite/ITaxasEspeciais.h"
#include "suite/Servidores.h"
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

    HRESULT LeIdsMovimentos(DWORD quantidade, DWORD* ids) override { return CopiaIds(12, selecao_, quantidade, ids); }

    HRESULT LeMovimento(DWORD id, RegMovimentoBem* movimento) override
    {
        return Leitura(13, [&](BancoSuite& banco) -> HRESULT {
            if (!movimento)
                return E_POINTER;
            if (const RegMovimentoBem* lido = DaSelecao(banco, id)) {
                *movimento = *lido;
                return S_OK;
            }
            auto registro = banco.LeRegistro<RegMovimentoBem>("WHERE IdMovimento = ?", id);
            if (!registro)
                return E_FAIL;
            *movimento = *registro;
            return S_OK;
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
            registros_ = {};
            proxima_ = 0;
            versaoSelecao_ = banco.VersaoParaLembrar();
            meses_ = {primeiroMes, ultimoMes};
            selecao_ = Inteiros<DWORD>(banco, "SELECT IdMovimento FROM RegMovimentoBem " + std::string(kDaSelecao),
                                       primeiroMes, ultimoMes);
            *quantidade = static_cast<DWORD>(selecao_.size());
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
    // A selection of at least this many items that is read in its order is read whole, in one
    // query, at the read of its first item: the caller of a large one reads every item (a
    // query per item reads the table's pages in the order of the ids, all over a large file).
    static constexpr std::size_t kParaLerInteira = 64;

    // The item `id` from the selection read whole, when `id` is the selection's next item in
    // its order and the data are those the selection was made of; else null (read on its own).
    const RegMovimentoBem* DaSelecao(const BancoSuite& banco, DWORD id)
    {
        if (proxima_ >= selecao_.size() || selecao_[proxima_] != id || versaoSelecao_ == 0 ||
            banco.VersaoParaLembrar() != versaoSelecao_)
            return nullptr;
        if (registros_.empty()) {
            if (proxima_ != 0 || selecao_.size() < kParaLerInteira)
                return nullptr;
            std::vector<std::int64_t> ids;
            banco.LeRegistrosEChaves(registros_, ids, "IdMovimento", kDaSelecao, meses_.first, meses_.second);
            if (!std::equal(ids.begin(), ids.end(), selecao_.begin(), selecao_.end(),
                            [](std::int64_t lido, DWORD selecionado) { return lido == std::int64_t{selecionado}; })) {
                registros_ = {};
                versaoSelecao_ = 0;
                return nullptr;
            }
        }
        return &registros_[proxima_++];
    }

    std::vector<DWORD> selecao_;   // of the last slot 26
    std::pair<WORD, WORD> meses_{};
    std::uint64_t versaoSelecao_ = 0;   // the data version it was made at (0: none to keep)
    std::vector<RegMovimentoBem> registros_;   // its items, once read whole
    std::size_t proxima_ = 0;                  // the position of the next item to be read in order
};

}   // namespace

HRESULT CriaTaxasEspeciais(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CTaxasEspeciais>(externo, iid, objeto);
}

}   // namespace qk::suite
