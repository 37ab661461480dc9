// Stand-in of the currency index server: the index series of the company that any stand-in of
// the process opened last (the server has no open call). Each series is a value per day
// (table ValorIndiceMoeda); the series without a name is the default one, read until a
// caller selects another by name.
#include "idl/suite/IIndicesMoeda.h"
#include "platform/win/Bstr.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qk::suite {

namespace {

// Every series of the company by name, each by day in increasing order: read in one pass and
// kept until the data change, as the reports ask for a value per asset and per currency. An
// instance takes them when it selects or looks up an index, or at its first read, and keeps
// them until the next selection or lookup.
using Serie = std::vector<std::pair<WORD, CY>>;
using Series = std::map<std::string, Serie, std::less<>>;

std::shared_ptr<const Series> LeSeries(const BancoSuite& banco)
{
    return banco.Memoriza<Series>("ValorIndiceMoeda", [&] {
        Series series;
        Consulta chaves = banco.Prepara("SELECT Indice, Dia FROM ValorIndiceMoeda ORDER BY Indice, Dia");
        const auto valores = banco.LeRegistros<ValorIndiceMoeda>("ORDER BY Indice, Dia");
        for (std::size_t i = 0; i < valores.size() && chaves.Proxima(); ++i)
            series[chaves.Texto(0)].emplace_back(static_cast<WORD>(chaves.Inteiro(1)), valores[i].Valor);
        return series;
    });
}

class CIndicesMoeda final : public ServidorSuite<CIndicesMoeda, IIndicesMoeda> {
public:
    static constexpr CLSID kClsid = CLSID_IndicesMoeda;

    // Selecting a name that has no series is allowed: later reads then find nothing.
    HRESULT SelecionaIndice(BSTR indice) override
    {
        return Chamada(7, [&] {
            indice_ = qk::BstrToLatin1(indice);
            posicao_.reset();
            series_.reset();
            return S_OK;
        });
    }

    HRESULT PrimeiroDia(WORD* dia) override
    {
        return LeSerie(9, [&](BancoSuite& banco) -> HRESULT {
            if (!dia)
                return E_POINTER;
            const auto primeiro = Primeiro(banco);
            if (!primeiro)
                return E_FAIL;
            *dia = *primeiro;
            return S_OK;
        });
    }

    // Nothing is written while the series is unpositioned: callers that do not test slot 15
    // keep the value they put there.
    HRESULT LeValor(CY* valor) override
    {
        return LeSerie(10, [&](BancoSuite& banco) -> HRESULT {
            if (!valor)
                return E_POINTER;
            if (!posicao_)
                return E_FAIL;
            const auto lido = ValorDoDia(banco, *posicao_);
            if (!lido)
                return E_FAIL;
            *valor = *lido;
            return S_OK;
        });
    }

    HRESULT LeIndicePeriodo(WORD primeiroDia, WORD ultimoDia, RegIndiceMes* registro) override
    {
        return LeSerie(11, [&](BancoSuite& banco) -> HRESULT {
            if (!registro)
                return E_POINTER;
            const std::int64_t dias = banco.Escalar(
                "SELECT count(*) FROM ValorIndiceMoeda WHERE Indice = ? AND Dia BETWEEN ? AND ?", 0, indice_,
                primeiroDia, ultimoDia);
            if (dias == 0)
                return E_FAIL;
            const auto inicial = Valor(banco, "Dia BETWEEN ? AND ? ORDER BY Dia", primeiroDia, ultimoDia);
            const auto final = Valor(banco, "Dia BETWEEN ? AND ? ORDER BY Dia DESC", primeiroDia, ultimoDia);
            const auto anterior = Valor(banco, "Dia < ? ORDER BY Dia DESC", primeiroDia);
            RegIndiceMes indice{};
            indice.Inicial = *inicial;
            indice.Final = *final;
            indice.Dias.int64 = dias;
            // The closing value over the one before the period, in four decimals (rounded
            // half away from zero); 1 without a value before, or before a zero. A quotient
            // beyond the currency range (a tiny value before a huge one) is an overflow, as in
            // the currency arithmetic: nothing is written.
            indice.Indice.int64 = 10000;
            if (anterior && anterior->int64 != 0) {
                const long double razao = static_cast<long double>(final->int64) * 10000.0L / anterior->int64;
                const long double arredondada = std::trunc(razao < 0 ? razao - 0.5L : razao + 0.5L);
                constexpr long double kLimite = 0x1p63L;
                if (!(arredondada >= -kLimite && arredondada < kLimite))
                    return DISP_E_OVERFLOW;
                indice.Indice.int64 = static_cast<std::int64_t>(arredondada);
            }
            *registro = indice;
            return S_OK;
        });
    }

    HRESULT ExisteIndice(BSTR indice, DWORD* encontrado) override
    {
        return LeSerie(13, [&](BancoSuite& banco) -> HRESULT {
            if (!encontrado)
                return E_POINTER;
            series_.reset();
            *encontrado = Todas(banco).contains(qk::BstrToLatin1(indice)) ? 1 : 0;
            return S_OK;
        });
    }

    HRESULT Posiciona(LONG posicao, DWORD* encontrado) override
    {
        return LeSerie(15, [&](BancoSuite& banco) -> HRESULT {
            if (!encontrado)
                return E_POINTER;
            posicao_.reset();
            *encontrado = 0;
            const auto primeiro = Primeiro(banco);
            if (!primeiro || posicao < 1)
                return S_OK;
            const std::int64_t dia = std::int64_t{*primeiro} + posicao - 1;
            if (dia > 0xFFFF || !ValorDoDia(banco, static_cast<WORD>(dia)))
                return S_OK;
            posicao_ = static_cast<WORD>(dia);
            *encontrado = 1;
            return S_OK;
        });
    }

private:
    // A call that reads the series: kServidorNaoAberto while no company is open in the process.
    template <class Corpo>
    HRESULT LeSerie(int slot, Corpo&& corpo)
    {
        return Chamada(slot, [&]() -> HRESULT {
            const auto banco = UltimoBancoAberto();
            if (!banco)
                return kServidorNaoAberto;
            return corpo(*banco);
        });
    }

    const Series& Todas(const BancoSuite& banco)
    {
        if (!series_)
            series_ = LeSeries(banco);
        return *series_;
    }

    std::optional<WORD> Primeiro(const BancoSuite& banco)
    {
        const Series& series = Todas(banco);
        const auto serie = series.find(indice_);
        if (serie == series.end() || serie->second.empty())
            return std::nullopt;
        return serie->second.front().first;
    }

    // The selected series' value on the day, when it has one.
    std::optional<CY> ValorDoDia(const BancoSuite& banco, WORD dia)
    {
        const Series& series = Todas(banco);
        const auto serie = series.find(indice_);
        if (serie == series.end())
            return std::nullopt;
        const Serie& dias = serie->second;
        const auto achado = std::lower_bound(dias.begin(), dias.end(), dia,
                                             [](const std::pair<WORD, CY>& d, WORD procurado) { return d.first < procurado; });
        if (achado == dias.end() || achado->first != dia)
            return std::nullopt;
        return achado->second;
    }

    // The value of the first row of the selected series that `condicao` (and its order) gives.
    template <class... Valores>
    std::optional<CY> Valor(const BancoSuite& banco, const std::string& condicao, const Valores&... valores) const
    {
        const auto registro = banco.LeRegistro<ValorIndiceMoeda>("WHERE Indice = ? AND " + condicao + " LIMIT 1",
                                                                 indice_, valores...);
        if (!registro)
            return std::nullopt;
        return registro->Valor;
    }

    std::shared_ptr<const Series> series_;   // taken by the last selection or lookup
    std::string indice_;               // "" the default series
    std::optional<WORD> posicao_;      // the day of the last successful slot 15
};

}   // namespace

HRESULT CriaIndicesMoeda(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CIndicesMoeda>(externo, iid, objeto);
}

}   // namespace qk::suite
