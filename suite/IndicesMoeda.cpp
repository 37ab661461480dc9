// Stand-in of the currency index server: the named series of RegValorIndice, one value per
// day that has one. It has no open call: it reads the database of the company that a
// stand-in of the process opened last.
#include "idl/suite/IIndicesMoeda.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <cmath>
#include <limits>
#include <optional>

namespace qk::suite {

namespace {

// The index over a period that cannot be computed (no value in it, or none before it).
constexpr std::int64_t kSemIndice = -10000;

class CIndicesMoeda final : public ServidorSuite<CIndicesMoeda, IIndicesMoeda> {
public:
    static constexpr CLSID kClsid = CLSID_IndicesMoeda;

    // Selects the series whether it exists or not: a series without values answers no day.
    HRESULT SelecionaIndice(BSTR indice) override
    {
        return Chamada(7, [&]() -> HRESULT {
            indice_ = qk::BstrToLatin1(indice);
            posicao_.reset();
            return S_OK;
        });
    }

    HRESULT PrimeiroDia(WORD* dia) override
    {
        return LeSerie(9, [&](BancoSuite& banco) -> HRESULT {
            if (!dia)
                return E_POINTER;
            *dia = static_cast<WORD>(banco.Escalar("SELECT min(Dia) FROM RegValorIndice WHERE Indice = ?", 0, Nome(banco)));
            return S_OK;
        });
    }

    // Unpositioned (slot 15 did not find its day): nothing is written, so a caller's default
    // survives.
    HRESULT LeValor(CY* valor) override
    {
        return Chamada(10, [&]() -> HRESULT {
            if (!valor)
                return E_POINTER;
            if (!posicao_)
                return E_FAIL;
            valor->int64 = *posicao_;
            return S_OK;
        });
    }

    HRESULT LeIndicePeriodo(WORD primeiroDia, WORD ultimoDia, RegIndiceMes* registro) override
    {
        return LeSerie(11, [&](BancoSuite& banco) -> HRESULT {
            if (!registro)
                return E_POINTER;
            const std::string nome = Nome(banco);
            constexpr std::int64_t kNenhum = std::numeric_limits<std::int64_t>::min();
            const std::int64_t quantidade = banco.Escalar(
                "SELECT count(*) FROM RegValorIndice WHERE Indice = ? AND Dia BETWEEN ? AND ?", 0, nome, primeiroDia,
                ultimoDia);
            std::int64_t abertura = banco.Escalar(
                "SELECT Valor FROM RegValorIndice WHERE Indice = ? AND Dia < ? ORDER BY Dia DESC LIMIT 1", kNenhum,
                nome, primeiroDia);
            if (abertura == kNenhum)
                abertura = banco.Escalar(
                    "SELECT Valor FROM RegValorIndice WHERE Indice = ? AND Dia BETWEEN ? AND ? ORDER BY Dia LIMIT 1",
                    kNenhum, nome, primeiroDia, ultimoDia);
            const std::int64_t fechamento = banco.Escalar(
                "SELECT Valor FROM RegValorIndice WHERE Indice = ? AND Dia BETWEEN ? AND ? ORDER BY Dia DESC LIMIT 1",
                kNenhum, nome, primeiroDia, ultimoDia);
            RegIndiceMes lido{};
            lido.IndicePeriodo.int64 = kSemIndice;
            if (quantidade > 0 && abertura != kNenhum && fechamento != kNenhum && abertura != 0) {
                lido.Abertura.int64 = abertura;
                lido.Fechamento.int64 = fechamento;
                lido.IndicePeriodo.int64 = std::llround(static_cast<double>(fechamento) * 10000.0 /
                                                        static_cast<double>(abertura));
            }
            lido.Quarto.int64 = quantidade * 10000;
            *registro = lido;
            return S_OK;
        });
    }

    HRESULT ExisteIndice(BSTR indice, DWORD* encontrado) override
    {
        return LeSerie(13, [&](BancoSuite& banco) -> HRESULT {
            if (!encontrado)
                return E_POINTER;
            *encontrado = banco.Escalar("SELECT count(*) FROM RegValorIndice WHERE Indice = ?", 0,
                                        qk::BstrToLatin1(indice)) > 0
                              ? 1
                              : 0;
            return S_OK;
        });
    }

    // Position p is day (first day + p - 1) of the series.
    HRESULT Posiciona(LONG posicao, DWORD* encontrado) override
    {
        return LeSerie(15, [&](BancoSuite& banco) -> HRESULT {
            if (!encontrado)
                return E_POINTER;
            posicao_.reset();
            const std::string nome = Nome(banco);
            const std::int64_t primeiro =
                banco.Escalar("SELECT min(Dia) FROM RegValorIndice WHERE Indice = ?", 0, nome);
            const std::int64_t dia = primeiro + static_cast<std::int64_t>(posicao) - 1;
            constexpr std::int64_t kNenhum = std::numeric_limits<std::int64_t>::min();
            const std::int64_t valor =
                banco.Escalar("SELECT Valor FROM RegValorIndice WHERE Indice = ? AND Dia = ?", kNenhum, nome, dia);
            if (posicao < 1 || valor == kNenhum) {
                *encontrado = 0;
                return S_OK;
            }
            posicao_ = valor;
            *encontrado = 1;
            return S_OK;
        });
    }

private:
    // A call that reads the series: the database that a stand-in opened last.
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

    // The selected series; without a selection, the first series of the database.
    std::string Nome(const BancoSuite& banco)
    {
        if (indice_)
            return *indice_;
        Consulta primeira = banco.Prepara("SELECT min(Indice) FROM RegValorIndice");
        return primeira.Proxima() ? primeira.Texto(0) : std::string();
    }

    std::optional<std::string> indice_;
    std::optional<std::int64_t> posicao_;   // the value at the current position
};

}   // namespace

HRESULT CriaIndicesMoeda(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CIndicesMoeda>(externo, iid, objeto);
}

}   // namespace qk::suite
