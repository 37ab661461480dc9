// Stand-in of the calculated values server.
#include "idl/suite/IValoresCalculados.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <algorithm>

namespace qk::suite {

namespace {

constexpr const char* kDoBemNoMes = "WHERE IdBem = ? AND Mes = ?";
// Slot 27's answer for an asset without a month record.
constexpr HRESULT kMesAusente = 1;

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
        return LeUm(4, valores, kDoBemNoMes, *idBem, *mes);
    }

    HRESULT LeValoresLista(DWORD quantidade, const WORD* mes, RegValoresCalculados* valores, LONG /*tipo*/,
                           const DWORD* ids, DWORD /*primeiro*/, DWORD /*ultimo*/) override
    {
        return Leitura(12, [&](BancoSuite& banco) -> HRESULT {
            if (quantidade > 0 && (!mes || !valores || !ids))
                return E_POINTER;
            const bool doMes = MesInteiro(banco, *mes, quantidade);
            for (DWORD k = 0; k < quantidade; ++k) {
                if (doMes) {
                    const auto it = std::lower_bound(mes_.ids.begin(), mes_.ids.end(), ids[k]);
                    valores[k] = it != mes_.ids.end() && *it == ids[k]
                                     ? mes_.registros[static_cast<std::size_t>(it - mes_.ids.begin())]
                                     : RegValoresCalculados{};
                } else {
                    valores[k] = banco.LeRegistro<RegValoresCalculados>(kDoBemNoMes, ids[k], *mes)
                                     .value_or(RegValoresCalculados{});
                }
            }
            return S_OK;
        });
    }

private:
    // Once lists have asked for this many assets of one month at one data version, the month
    // is read whole and kept while the data is unchanged: a report asks for its assets account
    // by account, and reading them one by one costs more than the month. A short request over
    // a large company reads only its own assets.
    static constexpr std::size_t kPedidosDoMes = 512;

    // The month's records of every asset by id (ascending), as read at `versao`; before that,
    // how many assets lists have asked for.
    struct Mes {
        std::uint64_t versao = 0;
        WORD mes = 0;
        bool lido = false;
        std::size_t pedidos = 0;
        std::vector<DWORD> ids;
        std::vector<RegValoresCalculados> registros;
    };

    // Whether mes_ holds month `mes` as the data is now, for a list of `quantidade` assets.
    bool MesInteiro(const BancoSuite& banco, WORD mes, DWORD quantidade)
    {
        const std::uint64_t versao = banco.VersaoParaLembrar();
        if (versao == 0)
            return false;
        if (mes_.versao != versao || mes_.mes != mes) {
            mes_.versao = versao;
            mes_.mes = mes;
            mes_.lido = false;
            mes_.pedidos = 0;
        }
        if (mes_.lido)
            return true;
        mes_.pedidos += quantidade;
        if (mes_.pedidos < kPedidosDoMes)
            return false;
        return CarregaMes(banco, versao, mes);
    }

    // Both reads must see the same data: a write between them leaves nothing kept, and the
    // call reads asset by asset.
    bool CarregaMes(const BancoSuite& banco, std::uint64_t versao, WORD mes)
    {
        mes_.versao = 0;
        mes_.ids = Inteiros<DWORD>(banco, "SELECT IdBem FROM RegValoresCalculados WHERE Mes = ? ORDER BY IdBem", mes);
        banco.LeRegistrosEm(mes_.registros, "WHERE Mes = ? ORDER BY IdBem", mes);
        if (banco.VersaoParaLembrar() != versao || mes_.ids.size() != mes_.registros.size())
            return false;
        mes_.versao = versao;
        mes_.mes = mes;
        mes_.lido = true;
        return true;
    }

    Mes mes_;

public:
    // An asset without a month record for that month answers 1, the callers' "none".
    HRESULT LeMes(DWORD idBem, WORD mes, Registro144* registro) override
    {
        return Leitura(27, [&](BancoSuite& banco) -> HRESULT {
            if (!registro)
                return E_POINTER;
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
