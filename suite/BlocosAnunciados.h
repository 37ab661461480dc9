// The blocks of assets a listing announces to a stand-in (the asset server's slot 179, the
// transactions server's slot 11): what the stand-in reads of a block's assets at once, in a
// few queries, and answers the block's per-asset calls from, instead of a query per asset or
// the whole table kept for the process. The block after it, when the listing names it, is read
// meanwhile on a connection of its own at the same state, by a thread of its own: the listing
// prints one block while the next is read. With them, the listing reads its list once, part
// after part (PartesEmSequencia).
#pragma once

#include "suite/BancoSuite.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <future>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace qk::suite {

// Where the next part of a list read once, part after part, from the database begins (the
// asset list of slot 148, the summaries of slot 42): a part continues the ones before it when
// it begins where the last one ended, at the data version they were read at.
struct PartesEmSequencia {
    std::uint64_t versao = 0;   // the data version of the parts read (0: none)
    std::size_t posicao = 0;    // where the next part begins
    std::int64_t ultimoId = 0;  // the id of the last part's last row

    bool Continua(DWORD primeiro, std::uint64_t versaoAgora) const
    {
        return primeiro == 0 || (versaoAgora != 0 && versaoAgora == versao && primeiro == posicao);
    }
    // The id after which the part that begins at `primeiro` begins.
    std::int64_t Depois(DWORD primeiro) const
    {
        return primeiro == 0 ? std::numeric_limits<std::int64_t>::min() : ultimoId;
    }
};

// `Bloco` holds `versao` (the data version it was read at, 0: nothing read) and `ids` (its
// assets, in increasing order, each once); `le(banco, bloco)` reads what it keeps of them.
template <class Bloco>
class BlocosAnunciados {
public:
    using Le = void (*)(const BancoSuite& banco, Bloco& bloco);

    explicit BlocosAnunciados(Le le) : le_(le) {}
    BlocosAnunciados(const BlocosAnunciados&) = delete;
    BlocosAnunciados& operator=(const BlocosAnunciados&) = delete;
    ~BlocosAnunciados() { Espera(); }

    // The block of `ids` becomes the current one: the block read ahead when it is that one at
    // the same version, else read now on `banco`; then `seguintes` (none: empty) read ahead.
    // Nothing is read where the data have no version to keep it under.
    void Anuncia(const BancoSuite& banco, std::span<const DWORD> ids, std::span<const DWORD> seguintes)
    {
        const Le le = le_;
        atual_.reset();
        std::vector<DWORD> ordenados = Ordena(ids);
        const std::uint64_t versao = banco.VersaoParaLembrar();
        std::shared_ptr<Bloco> bloco = Espera();
        if (bloco && (bloco->versao != versao || bloco->ids != ordenados))
            bloco.reset();
        if (!bloco) {
            bloco = std::make_shared<Bloco>();
            bloco->ids = std::move(ordenados);
            if (versao != 0 && !bloco->ids.empty()) {
                le(banco, *bloco);
                bloco->versao = versao;
            }
        }
        atual_ = std::move(bloco);
        if (versao == 0 || seguintes.empty())
            return;
        auto leitores = banco.LeitoresNoEstado(1);
        if (leitores.size() != 1)
            return;
        try {
            seguinte_ = std::async(std::launch::async, [leitor = std::shared_ptr<BancoSuite>(std::move(leitores.front())),
                                                        ids = Ordena(seguintes), le, versao]() mutable {
                auto lido = std::make_shared<Bloco>();
                lido->ids = std::move(ids);
                le(*leitor, *lido);
                lido->versao = versao;
                leitor.reset();   // its read ends: its lock goes
                return lido;
            });
        } catch (const std::exception&) {
            // No thread: the next block is read when it is announced.
        }
    }

    // A block read apart (for the stand-in's own use) becomes the current one.
    void Define(std::shared_ptr<Bloco> bloco)
    {
        Espera();
        atual_ = std::move(bloco);
    }

    // The current block at the data version of `banco` now: read again there when the data
    // changed since it was read (a listing goes on with the block's assets); null where the
    // data have no version or no block was announced.
    const Bloco* Atual(const BancoSuite& banco)
    {
        const std::uint64_t versao = banco.VersaoParaLembrar();
        if (!atual_ || versao == 0 || atual_->ids.empty())
            return nullptr;
        if (atual_->versao != versao) {
            auto bloco = std::make_shared<Bloco>();
            bloco->ids = atual_->ids;
            le_(banco, *bloco);
            bloco->versao = versao;
            atual_ = std::move(bloco);
        }
        return atual_.get();
    }

    // Where `id` is in the block's ids, or -1.
    static std::ptrdiff_t Posicao(const Bloco& bloco, DWORD id)
    {
        const auto achado = std::lower_bound(bloco.ids.begin(), bloco.ids.end(), id);
        return achado == bloco.ids.end() || *achado != id ? -1 : achado - bloco.ids.begin();
    }

private:
    static std::vector<DWORD> Ordena(std::span<const DWORD> ids)
    {
        std::vector<DWORD> ordenados(ids.begin(), ids.end());
        std::sort(ordenados.begin(), ordenados.end());
        ordenados.erase(std::unique(ordenados.begin(), ordenados.end()), ordenados.end());
        return ordenados;
    }

    // The block read ahead, once its read ends; null when there is none or its read failed.
    std::shared_ptr<Bloco> Espera()
    {
        if (!seguinte_.valid())
            return nullptr;
        try {
            return seguinte_.get();
        } catch (const std::exception&) {
            return nullptr;
        }
    }

    Le le_;
    std::shared_ptr<Bloco> atual_;
    std::future<std::shared_ptr<Bloco>> seguinte_;
};

}   // namespace qk::suite
