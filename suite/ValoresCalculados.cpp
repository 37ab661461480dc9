// Stand-in of the calculated values server.
#include "idl/suite/IValoresCalculados.h"
#include "suite/RegistrosPorChave.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qk::suite {

namespace {

constexpr const char* kDoBemNoMes = "WHERE IdBem = ? AND Mes = ?";
// Slot 27's answer for an asset without a month record.
constexpr HRESULT kMesAusente = 1;

// The records of one table for one month, by asset id in increasing order: read in one pass
// once the month has been asked for many assets and kept until the data change (most assets
// have no month record of the calculation month: each of those was one read finding
// nothing). Calculated values: CValoresCalculados::MesInteiro; month records (Registro144):
// CValoresCalculados::RegistrosDoMes.
// Both kept compact: most of their records' bytes are zero.
using ValoresDoMes = RegistrosCompactosPorChave<RegValoresCalculados>;
using MesesDoMes = RegistrosCompactosPorChave<Registro144>;

template <class Registro>
std::shared_ptr<const RegistrosCompactosPorChave<Registro>> LeDoMes(const BancoSuite& banco, const std::string& tabela,
                                                                    WORD mes)
{
    // None past the limit of what is kept: the callers read asset by asset.
    return LeRegistrosPorChave<Registro, RegistrosCompactosPorChave>(banco, tabela + " " + std::to_string(mes), "IdBem",
                                                                     "Mes = ?", "IdBem", mes);
}

std::shared_ptr<const ValoresDoMes> LeMesInteiro(const BancoSuite& banco, WORD mes)
{
    return LeDoMes<RegValoresCalculados>(banco, "RegValoresCalculados", mes);
}

std::shared_ptr<const MesesDoMes> LeMesesDoMes(const BancoSuite& banco, WORD mes)
{
    return LeDoMes<Registro144>(banco, "Registro144", mes);
}

class CValoresCalculados final : public ServidorSuite<CValoresCalculados, IValoresCalculados> {
public:
    static constexpr CLSID kClsid = CLSID_ValoresCalculados;

    HRESULT Abre(BSTR empresa, WORD usuario, LONG terceiro, LONG /*quarto*/) override
    {
        return AbrePadrao(3, empresa, usuario, terceiro);
    }

    HRESULT LeValores(const DWORD* idBem, const WORD* mes, RegValoresCalculados* valores, LONG /*tipo*/) override
    {
        if (!idBem || !mes)
            return Chamada(4, [] { return E_POINTER; });
        return Leitura(4, [&](BancoSuite& banco) -> HRESULT {
            if (!valores)
                return E_POINTER;
            if (const auto doMes = MesInteiro(banco, *mes, 1))
                return doMes->Procura(*idBem, *valores) ? S_OK : E_FAIL;
            auto lido = banco.LeRegistro<RegValoresCalculados>(kDoBemNoMes, *idBem, *mes);
            if (!lido)
                return E_FAIL;
            *valores = *lido;
            return S_OK;
        });
    }

    HRESULT LeValoresLista(DWORD quantidade, const WORD* mes, RegValoresCalculados* valores, LONG /*tipo*/,
                           const DWORD* ids, DWORD /*primeiro*/, DWORD /*ultimo*/) override
    {
        return Leitura(12, [&](BancoSuite& banco) -> HRESULT {
            if (quantidade > 0 && (!mes || !valores || !ids))
                return E_POINTER;
            if (quantidade == 0)
                return S_OK;
            const auto doMes = MesInteiro(banco, *mes, quantidade);
            if (!doMes) {
                for (DWORD k = 0; k < quantidade; ++k)
                    valores[k] = banco.LeRegistro<RegValoresCalculados>(kDoBemNoMes, ids[k], *mes)
                                     .value_or(RegValoresCalculados{});
                return S_OK;
            }
            // Looked up in increasing id order whatever the list's order (a listing by branch
            // or by place gives its ids in that order): each search then goes on from the last
            // one (LowerBoundAPartir), and the month's records are read front to back instead
            // of all over a table far larger than the caches.
            std::vector<std::uint32_t> ordem(quantidade);
            for (DWORD k = 0; k < quantidade; ++k)
                ordem[k] = k;
            if (!std::is_sorted(ids, ids + quantidade))
                std::sort(ordem.begin(), ordem.end(), [ids](std::uint32_t a, std::uint32_t b) {
                    return ids[a] != ids[b] ? ids[a] < ids[b] : a < b;
                });
            std::size_t dica = 0;
            for (const std::uint32_t k : ordem)
                if (!doMes->Procura(ids[k], dica, valores[k]))
                    valores[k] = RegValoresCalculados{};
            return S_OK;
        });
    }

private:
    // Once this many assets of one month have been asked for at one data version, the month
    // is read whole (and shared by the process's stand-ins until the data change).
    static constexpr std::size_t kPedidosDoMes = 512;

    struct Pedidos {
        std::uint64_t versao = 0;
        WORD mes = 0;
        std::size_t quantidade = 0;
    };

    // The whole month for a call that asks for `quantidade` assets of it, or null: the call
    // reads asset by asset (also where the file has no data version to keep anything for).
    // Past the limit of what the process keeps, a call for many assets at once still reads
    // the month in one pass, for itself alone (given back when it returns), instead of one
    // read for each asset.
    std::shared_ptr<const ValoresDoMes> MesInteiro(const BancoSuite& banco, WORD mes, DWORD quantidade)
    {
        const std::uint64_t versao = banco.VersaoParaLembrar();
        if (versao == 0)
            return nullptr;
        if (pedidos_.versao != versao || pedidos_.mes != mes)
            pedidos_ = {versao, mes, 0};
        pedidos_.quantidade += quantidade;
        if (pedidos_.quantidade < kPedidosDoMes)
            return nullptr;
        try {
            if (auto guardado = LeMesInteiro(banco, mes); guardado || quantidade < kPedidosDoMes)
                return guardado;
            return std::make_shared<const ValoresDoMes>(
                LeTodosPorChave<RegValoresCalculados, RegistrosCompactosPorChave>(banco, "IdBem", "Mes = ?", "IdBem", mes));
        } catch (const std::runtime_error&) {
            return nullptr;   // the month could not be read whole: asset by asset
        }
    }

    Pedidos pedidos_;

    // The month records of the month for one more asset asked for (slot 27), or null: read
    // asset by asset. Counted per month: a report asks two months of an asset in turn.
    std::shared_ptr<const MesesDoMes> RegistrosDoMes(const BancoSuite& banco, WORD mes)
    {
        const std::uint64_t versao = banco.VersaoParaLembrar();
        if (versao == 0)
            return nullptr;
        if (pedidosMeses_.versao != versao)
            pedidosMeses_ = {versao, {}};
        if (++pedidosMeses_.quantidades[mes] < kPedidosDoMes)
            return nullptr;
        try {
            return LeMesesDoMes(banco, mes);
        } catch (const std::runtime_error&) {
            return nullptr;
        }
    }

    struct PedidosMeses {
        std::uint64_t versao = 0;
        std::map<WORD, std::size_t> quantidades;
    };
    PedidosMeses pedidosMeses_;

public:
    // An asset without a month record for that month answers 1, the callers' "none".
    HRESULT LeMes(DWORD idBem, WORD mes, Registro144* registro) override
    {
        return Leitura(27, [&](BancoSuite& banco) -> HRESULT {
            if (!registro)
                return E_POINTER;
            if (const auto doMes = RegistrosDoMes(banco, mes))
                return doMes->Procura(idBem, *registro) ? S_OK : kMesAusente;
            auto lido = banco.LeRegistro<Registro144>(kDoBemNoMes, idBem, mes);
            if (!lido)
                return kMesAusente;
            *registro = *lido;
            return S_OK;
        });
    }
};

}   // namespace

HRESULT CriaValoresCalculados(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CValoresCalculados>(externo, iid, objeto);
}

}   // namespace qk::suite
