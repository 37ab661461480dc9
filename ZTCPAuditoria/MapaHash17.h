// The audit's maps are hash maps of 17 buckets over 32-bit keys, and the report lists the
// assets in the order such a map iterates: buckets 0 to 16 in turn, within a bucket the key
// inserted last first. The bucket of a key is h mod 17, h = 16807 * key mod (2^31 - 1) with
// the key taken as signed 32 bits and h made non-negative (the step of the Park-Miller
// generator). This container gives that order and looks keys up in constant time.
#pragma once

#include "platform/win/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

template <class Valor>
class CMapaHash17 {
public:
    static constexpr unsigned kBaldes = 17;

    static unsigned Balde(DWORD chave)
    {
        constexpr std::int64_t kModulo = 2147483647;   // 2^31 - 1
        std::int64_t h = (16807 * static_cast<std::int64_t>(static_cast<std::int32_t>(chave))) % kModulo;
        if (h < 0)
            h += kModulo;
        return static_cast<unsigned>(h % kBaldes);
    }

    // The value of a key, or null; never inserts.
    Valor* Procura(DWORD chave)
    {
        auto it = indice_.find(chave);
        return it == indice_.end() ? nullptr : &entradas_[it->second].second;
    }
    const Valor* Procura(DWORD chave) const
    {
        auto it = indice_.find(chave);
        return it == indice_.end() ? nullptr : &entradas_[it->second].second;
    }
    bool Contem(DWORD chave) const { return indice_.count(chave) != 0; }

    // Puts the value under the key: a new key goes to the head of its bucket; a key already
    // there keeps its place and gets the new value.
    Valor& Define(DWORD chave, Valor valor)
    {
        auto [it, novo] = indice_.try_emplace(chave, entradas_.size());
        if (!novo) {
            entradas_[it->second].second = std::move(valor);
            return entradas_[it->second].second;
        }
        entradas_.emplace_back(chave, std::move(valor));
        baldes_[Balde(chave)].push_back(it->second);
        return entradas_.back().second;
    }

    // Every entry in the map's iteration order: f(chave, valor).
    template <class F>
    void ParaCada(F&& f) const
    {
        for (const auto& balde : baldes_)
            for (auto i = balde.rbegin(); i != balde.rend(); ++i)
                f(entradas_[*i].first, entradas_[*i].second);
    }

    std::size_t Tamanho() const { return entradas_.size(); }
    bool Vazio() const { return entradas_.empty(); }

    void Limpa()
    {
        entradas_.clear();
        indice_.clear();
        for (auto& balde : baldes_)
            balde.clear();
    }

    void Reserva(std::size_t n)
    {
        entradas_.reserve(n);
        indice_.reserve(n);
    }

private:
    std::vector<std::pair<DWORD, Valor>> entradas_;    // in insertion order
    std::unordered_map<DWORD, std::size_t> indice_;     // key -> its entry
    std::array<std::vector<std::size_t>, kBaldes> baldes_;   // entries of each bucket, oldest first
};
