// Records of a fixed size kept compact. Most bytes of a wide record are zero (fields that no
// row fills, texts shorter than their field), and a table of hundreds of thousands of them,
// kept whole, costs its memory, and first the kernel's zeroing of every fresh page of it, for
// bytes that say nothing. Each record is kept as its runs of non-zero 8-byte words, each run
// after the count of zero words before it; the zero words after the last run are not kept.
// A record is read back whole into a record of the caller's (Le).
#pragma once

#include "platform/win/MemoriaGrande.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace qk::suite {

template <class Registro>
class RegistrosCompactos {
    static_assert(std::is_trivially_copyable_v<Registro>);
    static constexpr std::size_t kPalavras = (sizeof(Registro) + 7) / 8;
    static_assert(kPalavras <= 0xFFFF, "runs are counted in 16 bits");
    // The most bytes a record takes compact: one run of all its words.
    static constexpr std::size_t kMaximo = 4 + kPalavras * 8;

    // The blocks the records are written into, one after the other: from 64 KB, each twice the
    // one before, up to 4 MB (a small table takes little, a large one few blocks). Records are
    // never moved once written.
    static constexpr std::size_t kPrimeiroBloco = std::size_t{64} << 10;
    static constexpr std::size_t kMaiorBloco = std::size_t{4} << 20;
    struct LiberaBloco {
        void operator()(unsigned char* bloco) const noexcept { qk::platform::LiberaGrande(bloco); }
    };
    using Bloco = std::unique_ptr<unsigned char[], LiberaBloco>;

    // Where a record is kept, and its size there.
    struct Onde {
        const unsigned char* dados;
        std::size_t bytes;
    };

public:
    // The records of one part of a read, compacted as they come: records inicio, inicio + 1,
    // ... of the whole.
    class Parte {
    public:
        explicit Parte(std::size_t inicio = 0, std::size_t esperados = 0) : inicio_(inicio)
        {
            onde_.reserve(esperados);
        }

        void Acrescenta(const Registro& registro)
        {
            unsigned char compacto[kMaximo];
            const std::size_t bytes = Compacta(registro, compacto);
            if (bytes > livres_) {
                const std::size_t tamanho = std::max(bytes, proximoBloco_);
                Bloco bloco(static_cast<unsigned char*>(qk::platform::AlocaGrande(tamanho)));
                livre_ = bloco.get();
                blocos_.push_back(std::move(bloco));
                livres_ = tamanho;
                proximoBloco_ = std::min(proximoBloco_ * 2, kMaiorBloco);
            }
            if (bytes > 0)
                std::memcpy(livre_, compacto, bytes);
            onde_.push_back({livre_, bytes});
            livre_ += bytes;
            livres_ -= bytes;
        }

    private:
        friend class RegistrosCompactos;
        std::size_t inicio_;
        std::vector<Onde> onde_;
        std::vector<Bloco> blocos_;
        unsigned char* livre_ = nullptr;   // where the next record goes in the last block
        std::size_t livres_ = 0;           // and the bytes left there
        std::size_t proximoBloco_ = kPrimeiroBloco;
    };

    RegistrosCompactos() = default;

    // The records of parts that follow one another from record 0 (in any order here; a part
    // without records, wherever it begins, adds nothing); throws std::invalid_argument when
    // they leave a gap or overlap. The records stay where their parts wrote them.
    static RegistrosCompactos Junta(std::vector<Parte> partes)
    {
        std::erase_if(partes, [](const Parte& parte) { return parte.onde_.empty(); });
        std::sort(partes.begin(), partes.end(), [](const Parte& a, const Parte& b) { return a.inicio_ < b.inicio_; });
        std::size_t registros = 0;
        for (const Parte& parte : partes) {
            if (parte.inicio_ != registros)
                throw std::invalid_argument("the parts of compact records do not follow one another");
            registros += parte.onde_.size();
        }
        RegistrosCompactos juntos;
        juntos.onde_.reserve(registros);
        for (Parte& parte : partes) {
            juntos.onde_.insert(juntos.onde_.end(), parte.onde_.begin(), parte.onde_.end());
            for (Bloco& bloco : parte.blocos_)
                juntos.blocos_.push_back(std::move(bloco));
        }
        return juntos;
    }

    // Records read apart, as one: those of each in the order given (their blocks move).
    static RegistrosCompactos Concatena(std::vector<RegistrosCompactos> partes)
    {
        RegistrosCompactos juntos;
        std::size_t registros = 0;
        for (const RegistrosCompactos& parte : partes)
            registros += parte.onde_.size();
        juntos.onde_.reserve(registros);
        for (RegistrosCompactos& parte : partes) {
            juntos.onde_.insert(juntos.onde_.end(), parte.onde_.begin(), parte.onde_.end());
            for (Bloco& bloco : parte.blocos_)
                juntos.blocos_.push_back(std::move(bloco));
        }
        return juntos;
    }

    std::size_t size() const { return onde_.size(); }
    bool empty() const { return onde_.empty(); }
    // The bytes the records take compact.
    std::size_t Bytes() const
    {
        std::size_t bytes = 0;
        for (const Onde& onde : onde_)
            bytes += onde.bytes;
        return bytes;
    }

    // Record `i` (below size()) into `destino`, every byte of it.
    void Le(std::size_t i, Registro& destino) const
    {
        auto* saida = reinterpret_cast<unsigned char*>(&destino);
        std::memset(saida, 0, sizeof(Registro));
        const unsigned char* p = onde_[i].dados;
        const unsigned char* const fim = p + onde_[i].bytes;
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
    // The record compact into `saida` (kMaximo bytes): its size there.
    static std::size_t Compacta(const Registro& registro, unsigned char* saida)
    {
        std::uint64_t palavras[kPalavras] = {};
        std::memcpy(palavras, &registro, sizeof(Registro));
        std::size_t escritos = 0;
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
            std::memcpy(saida + escritos, &zeros, sizeof zeros);
            std::memcpy(saida + escritos + 2, &seguidas, sizeof seguidas);
            std::memcpy(saida + escritos + 4, palavras + inicio, std::size_t{seguidas} * 8);
            escritos += 4 + std::size_t{seguidas} * 8;
        }
        return escritos;
    }

    // Read at random (a listing asks by account or by place): in huge pages once large, so
    // that a look-up over a million records does not also miss the address translation.
    std::vector<Onde, qk::platform::AlocadorGrande<Onde>> onde_;
    std::vector<Bloco> blocos_;
};

}   // namespace qk::suite
