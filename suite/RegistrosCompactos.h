// Records of a fixed size kept compact. Most bytes of a wide record are zero (fields that no
// row fills, texts shorter than their field), and a table of hundreds of thousands of them,
// kept whole, cost its memory, and first the kernel's zeroing of every fresh page of it, for
// bytes that say nothing. Each record is kept as its runs of non-zero 8-byte words, each run
// after the count of zero words before it; the zero words after the last run are not kept.
// A record is read back whole into a record of the caller's (Le).
#pragma once

#include "platform/win/MemoriaGrande.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace qk::suite {

template <class Registro>
class RegistrosCompactos {
    static_assert(std::is_trivially_copyable_v<Registro>);
    static constexpr std::size_t kPalavras = (sizeof(Registro) + 7) / 8;
    static_assert(kPalavras <= 0xFFFF, "runs are counted in 16 bits");

public:
    // The records of one part of a read, compacted as they come: records inicio, inicio + 1,
    // ... of the whole.
    class Parte {
    public:
        explicit Parte(std::size_t inicio = 0, std::size_t esperados = 0) : inicio_(inicio)
        {
            posicoes_.reserve(esperados);
            dados_.reserve(esperados * sizeof(Registro) / 4);
        }

        void Acrescenta(const Registro& registro)
        {
            posicoes_.push_back(dados_.size());
            Compacta(registro, dados_);
        }

        std::size_t Inicio() const { return inicio_; }
        std::size_t Quantos() const { return posicoes_.size(); }

    private:
        friend class RegistrosCompactos;
        std::size_t inicio_;
        std::vector<std::uint64_t> posicoes_;   // where each record begins in dados_
        std::vector<unsigned char> dados_;
    };

    RegistrosCompactos() = default;

    // The records of parts that follow one another from record 0 (in any order here; a part
    // without records, wherever it begins, adds nothing); throws std::invalid_argument when
    // they leave a gap or overlap.
    static RegistrosCompactos Junta(std::vector<Parte> partes)
    {
        std::erase_if(partes, [](const Parte& parte) { return parte.posicoes_.empty(); });
        std::sort(partes.begin(), partes.end(), [](const Parte& a, const Parte& b) { return a.inicio_ < b.inicio_; });
        std::size_t registros = 0;
        std::size_t bytes = 0;
        for (const Parte& parte : partes) {
            if (parte.inicio_ != registros)
                throw std::invalid_argument("the parts of compact records do not follow one another");
            registros += parte.posicoes_.size();
            bytes += parte.dados_.size();
        }
        RegistrosCompactos juntos;
        juntos.inicios_.reserve(registros + 1);
        juntos.dados_.resize(bytes);
        std::size_t base = 0;
        for (const Parte& parte : partes) {
            for (const std::uint64_t posicao : parte.posicoes_)
                juntos.inicios_.push_back(base + posicao);
            if (!parte.dados_.empty())
                std::memcpy(juntos.dados_.data() + base, parte.dados_.data(), parte.dados_.size());
            base += parte.dados_.size();
        }
        juntos.inicios_.push_back(base);
        return juntos;
    }

    std::size_t size() const { return inicios_.empty() ? 0 : inicios_.size() - 1; }
    bool empty() const { return size() == 0; }
    // The bytes kept for the records.
    std::size_t Bytes() const { return dados_.size(); }

    // Record `i` (below size()) into `destino`, every byte of it.
    void Le(std::size_t i, Registro& destino) const
    {
        auto* saida = reinterpret_cast<unsigned char*>(&destino);
        std::memset(saida, 0, sizeof(Registro));
        const unsigned char* p = dados_.data() + inicios_[i];
        const unsigned char* const fim = dados_.data() + inicios_[i + 1];
        std::size_t palavra = 0;
        while (p < fim) {
            std::uint16_t zeros = 0;
            std::uint16_t palavras = 0;
            std::memcpy(&zeros, p, sizeof zeros);
            std::memcpy(&palavras, p + 2, sizeof palavras);
            p += 4;
            palavra += zeros;
            const std::size_t bytes = std::size_t{palavras} * 8;
            // The last word of a record whose size is no multiple of 8 was padded with zeros.
            std::memcpy(saida + palavra * 8, p, std::min(bytes, sizeof(Registro) - palavra * 8));
            p += bytes;
            palavra += palavras;
        }
    }

private:
    static void Compacta(const Registro& registro, std::vector<unsigned char>& saida)
    {
        std::uint64_t palavras[kPalavras] = {};
        std::memcpy(palavras, &registro, sizeof(Registro));
        std::size_t w = 0;
        while (w < kPalavras) {
            const std::size_t antes = w;
            while (w < kPalavras && palavras[w] == 0)
                ++w;
            if (w == kPalavras)
                break;
            const std::size_t inicio = w;
            while (w < kPalavras && palavras[w] != 0)
                ++w;
            const auto zeros = static_cast<std::uint16_t>(inicio - antes);
            const auto seguidas = static_cast<std::uint16_t>(w - inicio);
            const std::size_t onde = saida.size();
            saida.resize(onde + 4 + std::size_t{seguidas} * 8);
            std::memcpy(saida.data() + onde, &zeros, sizeof zeros);
            std::memcpy(saida.data() + onde + 2, &seguidas, sizeof seguidas);
            std::memcpy(saida.data() + onde + 4, palavras + inicio, std::size_t{seguidas} * 8);
        }
    }

    std::vector<std::uint64_t> inicios_;   // where each record begins in dados_, and the end
    std::vector<unsigned char, qk::platform::AlocadorGrandeSemZerar<unsigned char>> dados_;
};

}   // namespace qk::suite
