// A table read whole for the stand-ins that answer one key at a time (an asset's texts, a
// month's values, a species): kept for the process until the data change, once a stand-in
// has been asked for enough keys at one data version. A listing asks for every asset it
// prints, and each SQLite read has its cost; a report of a few assets reads only its own.
#pragma once

#include "suite/BancoSuite.h"
#include "suite/RegistrosCompactos.h"
#include "platform/win/MemoriaGrande.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qk::suite {

// std::lower_bound over the sorted [inicio, fim), for keys asked for mostly in increasing
// order: `dica` is where the last search ended (0 at first). When the key before it is below
// `chave`, the search gallops on from there (a key just after the last one is found in a step
// or two, where a search over millions of keys met a cache miss at most of its steps);
// otherwise it is a search of the whole range. `dica` becomes the position found.
template <class Iterador, class Chave>
Iterador LowerBoundAPartir(Iterador inicio, Iterador fim, const Chave& chave, std::size_t& dica)
{
    const auto n = static_cast<std::size_t>(fim - inicio);
    Iterador achado;
    if (dica > 0 && dica <= n && inicio[dica - 1] < chave) {
        // Every key before `baixo` is below `chave`; probes at dica, dica + 1, dica + 3, ...
        std::size_t baixo = dica;
        std::size_t sonda = dica;
        std::size_t passo = 1;
        while (sonda < n && inicio[sonda] < chave) {
            baixo = sonda + 1;
            sonda += passo;
            passo *= 2;
        }
        // The key's place is in [baixo, sonda]: sonda itself when none before it is as large.
        achado = std::lower_bound(inicio + baixo, inicio + std::min(sonda, n), chave);
    } else {
        achado = std::lower_bound(inicio, fim, chave);
    }
    dica = static_cast<std::size_t>(achado - inicio);
    return achado;
}

// Where each key's run begins in a large sorted key list, by the key's distance from the
// least one, for keys that run with few gaps (a company's ids mostly do): a look-up in one
// step, where a search over millions of keys asked for in no order (an account's assets, a
// place's) met a cache miss at most of its steps. Not built (empty) for a short list, which
// stays in the cache, nor where the keys leave more gaps than there are keys.
struct LugaresDasChaves {
    static constexpr std::size_t kMinimoChaves = 65536;

    std::int64_t primeira = 0;
    // inicios[k]: where the first key not below primeira + k is (std::lower_bound's answer);
    // the last element is the number of keys.
    std::vector<std::uint32_t, qk::platform::AlocadorGrande<std::uint32_t>> inicios;

    void Monta(const std::vector<std::int64_t>& chaves)
    {
        inicios.clear();
        if (chaves.size() < kMinimoChaves || chaves.size() >= UINT32_MAX || chaves.back() < chaves.front())
            return;
        const std::uint64_t faixa = static_cast<std::uint64_t>(chaves.back()) - static_cast<std::uint64_t>(chaves.front());
        if (faixa >= 2 * static_cast<std::uint64_t>(chaves.size()))
            return;
        primeira = chaves.front();
        inicios.resize(static_cast<std::size_t>(faixa) + 2);
        std::size_t j = 0;
        for (std::size_t k = 0; k < inicios.size(); ++k) {
            const std::int64_t chave = static_cast<std::int64_t>(static_cast<std::uint64_t>(primeira) + k);
            while (j < chaves.size() && (k + 1 == inicios.size() || chaves[j] < chave)) {
                // Keys out of order have no places: the search answers for them.
                if (j > 0 && chaves[j] < chaves[j - 1]) {
                    inicios.clear();
                    return;
                }
                ++j;
            }
            inicios[k] = static_cast<std::uint32_t>(j);
        }
    }

    bool Montado() const { return !inicios.empty(); }

    // What std::lower_bound over the keys answers for `chave` (Montado only).
    std::size_t Lugar(std::int64_t chave) const
    {
        if (chave < primeira)
            return 0;
        const std::uint64_t distancia = static_cast<std::uint64_t>(chave) - static_cast<std::uint64_t>(primeira);
        return distancia < inicios.size() ? inicios[static_cast<std::size_t>(distancia)] : inicios.back();
    }
};

// Where the run of `chave` begins in the sorted `chaves`, and how long it is, for keys asked
// for in turn: `dica` is where the last search ended (LowerBoundAPartir); it becomes the end
// of the run, where the next key's begins. `lugares`, when built over the same keys, finds the
// run's beginning in one step.
inline std::pair<std::size_t, std::size_t> FaixaDaChave(const std::vector<std::int64_t>& chaves, std::int64_t chave,
                                                        std::size_t& dica, const LugaresDasChaves* lugares = nullptr)
{
    if (lugares && lugares->Montado())
        dica = lugares->Lugar(chave);
    else
        LowerBoundAPartir(chaves.begin(), chaves.end(), chave, dica);
    const std::size_t primeira = dica;
    while (dica < chaves.size() && chaves[dica] == chave)
        ++dica;
    return {primeira, dica - primeira};
}

// Whether `chave` is in the sorted `chaves`, for keys asked for in turn: `dica` is where the
// last search ended (LowerBoundAPartir), and becomes where its first record is. `lugares` as
// in FaixaDaChave.
inline bool AchaChave(const std::vector<std::int64_t>& chaves, std::int64_t chave, std::size_t& dica,
                      const LugaresDasChaves* lugares = nullptr)
{
    if (lugares && lugares->Montado())
        dica = lugares->Lugar(chave);
    else
        LowerBoundAPartir(chaves.begin(), chaves.end(), chave, dica);
    return dica < chaves.size() && chaves[dica] == chave;
}

// The records of a table with the integer key of each, side by side, in key order.
template <class Registro>
struct RegistrosPorChave {
    std::vector<std::int64_t> chaves;
    BancoSuite::RegistrosGrandes<Registro> registros;
    LugaresDasChaves lugares;   // built by IndexaLugares, after the keys are all in

    void IndexaLugares() { lugares.Monta(chaves); }

    // Where the records of `chave` begin, and how many they are, for keys asked for in turn:
    // `dica` is where the last search ended (LowerBoundAPartir); it becomes the end of the
    // key's records, where the next key's begin.
    std::pair<std::size_t, std::size_t> Faixa(std::int64_t chave, std::size_t& dica) const
    {
        return FaixaDaChave(chaves, chave, dica, &lugares);
    }

    // The records of `chave`, in their order in the table.
    std::span<const Registro> DaChave(std::int64_t chave) const
    {
        std::size_t dica = 0;
        const auto [primeira, quantas] = Faixa(chave, dica);
        return {registros.data() + primeira, quantas};
    }

    // The first record of `chave`, or null.
    const Registro* Procura(std::int64_t chave) const
    {
        std::size_t dica = 0;
        return Procura(chave, dica);
    }

    // The same for keys asked for in turn, `dica` kept between them (LowerBoundAPartir).
    const Registro* Procura(std::int64_t chave, std::size_t& dica) const
    {
        return AchaChave(chaves, chave, dica, &lugares) ? &registros[dica] : nullptr;
    }
};

// The same kept compact (RegistrosCompactos.h), for the large tables of wide records: a record
// is read back whole into one of the caller's.
template <class Registro>
struct RegistrosCompactosPorChave {
    std::vector<std::int64_t> chaves;
    RegistrosCompactos<Registro> registros;
    LugaresDasChaves lugares;   // built by IndexaLugares, after the keys are all in

    void IndexaLugares() { lugares.Monta(chaves); }

    // As RegistrosPorChave::Faixa.
    std::pair<std::size_t, std::size_t> Faixa(std::int64_t chave, std::size_t& dica) const
    {
        return FaixaDaChave(chaves, chave, dica, &lugares);
    }

    // The first record of `chave` into `destino` (untouched when there is none: false), for
    // keys asked for in turn, `dica` kept between them (LowerBoundAPartir).
    bool Procura(std::int64_t chave, std::size_t& dica, Registro& destino) const
    {
        if (!AchaChave(chaves, chave, dica, &lugares))
            return false;
        registros.Le(dica, destino);
        return true;
    }
    bool Procura(std::int64_t chave, Registro& destino) const
    {
        std::size_t dica = 0;
        return Procura(chave, dica, destino);
    }
};

// Reads "SELECT * FROM <the record's table> [WHERE <condicao>] ORDER BY <ordem>", `coluna`
// leading `ordem`: the records and their keys from the same rows, in one read; kept as they
// are (RegistrosPorChave) or compact (RegistrosCompactosPorChave).
template <class Registro, template <class> class Tabela = RegistrosPorChave, class... Valores>
Tabela<Registro> LeTodosPorChave(const BancoSuite& banco, std::string_view coluna, std::string_view condicao,
                                 std::string_view ordem, const Valores&... valores)
{
    Tabela<Registro> lidos;
    banco.LeTabelaInteiraEChaves(lidos.registros, lidos.chaves, coluna, condicao, ordem, valores...);
    lidos.IndexaLugares();
    return lidos;
}

// The same kept for the process under `nome`; null once the limit of what is kept has refused
// it at this data version (the call that read it still gets it).
template <class Registro, template <class> class Tabela = RegistrosPorChave, class... Valores>
std::shared_ptr<const Tabela<Registro>> LeRegistrosPorChave(const BancoSuite& banco, std::string_view nome,
                                                           std::string_view coluna, std::string_view condicao,
                                                           std::string_view ordem, const Valores&... valores)
{
    return banco.MemorizaSeCouber<Tabela<Registro>>(
        nome, [&] { return LeTodosPorChave<Registro, Tabela>(banco, coluna, condicao, ordem, valores...); });
}

// How many keys one stand-in has asked for at a data version, and the table read whole once
// they reach `kPedidos`: `Pede` answers the table or null (the caller then reads its key
// alone, as it also does where the file has no data version to keep anything for, past the
// limit of what is kept, or when the table could not be read whole).
template <class Tabela, std::size_t kPedidos>
class TabelaAposPedidos {
public:
    // The table stays valid until the next call.
    template <class Leitura>
    const Tabela* Pede(const BancoSuite& banco, std::size_t quantidade, Leitura&& le)
    {
        const std::uint64_t versao = banco.VersaoParaLembrar();
        if (versao == 0)
            return nullptr;
        if (versao != versao_) {
            versao_ = versao;
            pedidos_ = 0;
            tabela_ = nullptr;
        }
        if (tabela_)
            return tabela_.get();
        pedidos_ += quantidade;
        if (pedidos_ < kPedidos)
            return nullptr;
        try {
            tabela_ = le();
        } catch (const std::runtime_error&) {
            tabela_ = nullptr;
        }
        return tabela_.get();
    }

private:
    std::uint64_t versao_ = 0;
    std::size_t pedidos_ = 0;
    std::shared_ptr<const Tabela> tabela_;   // read at that version
};

}   // namespace qk::suite
