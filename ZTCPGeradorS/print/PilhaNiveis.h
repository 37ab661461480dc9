// The shared machinery of the level-total stacks (CFilaNiveis, CFilaNiveisCQ,
// CFilaNiveisPlanta): a stack of level nodes from the highest open level (bottom) to the
// level being filled (top), the level of a classification and the crossing-out of the rest
// of a page before a total line that no longer fits.
//
// A node type gives the stack its key (`Chave`), its classification (`Classificacao`), its
// printed flag (`lImpresso`) and its totals (`Totais`, an array of 64-bit currency counts).
#pragma once

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/MoedaCircular.h"
#include "idl/suite/RegistrosConta.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <string>
#include <utility>
#include <vector>

class CImpressao;
class CMemorias;

namespace niveis {

// 1 plus the number of '.', '-' and '/' of the classification (a null text is level 1).
std::int32_t Nivel(const char* classificacao);
// Whether a level is within the limit; 0 and 99 admit every level.
bool NivelPermitido(std::int32_t limite, const char* classificacao);
// Crosses out the rest of the page when a total line of `linhasTotal` lines would not fit
// above the footer: a bar, a diagonal and a bar of '*' in the fill text (variables 50 and
// 1004), printed through band 6.
void RiscaRestoPagina(CImpressao& impressao, CMemorias& memorias, std::int32_t linhasTotal);
// A level's header or total band, printed under page control.
void ImprimeFaixaNivel(CImpressao& impressao, std::int32_t faixa);
// The total line itself: the crossing-out when it does not fit, then the band.
void ImprimeTotal(CImpressao& impressao, CMemorias& memorias, std::int32_t faixa, std::int32_t linhasTotal);
// The account of a total line and its label (variable 9): "*** Total da Conta " for the
// accounting chart (1), "*** Total do Gerencial " for any other.
void PassaContaTotal(CMemorias& memorias, const RegContaPlano& conta, std::int32_t tipoPlano);
// The totals of a level where an asset line shows its values: totals 1-14 in the 576-byte
// values record (1070-1083), 15-22 in the asset record image (bytes 794-857) and, when the
// node has them (45 totals), 29-38 as 1851-1860 and 39-45 as 2124, 2125, 2122, 2123, 2126,
// 2127, 2121. Every other place of both records is 0.
void PassaTotaisBem(CMemorias& memorias, const std::int64_t* totais, std::size_t quantidade);

// The names of a level node's totals in the request's message when one leaves the 64-bit
// range: the caption of the column its variable prints under (PassaTotaisBem's variables),
// "variável N" where the layout prints it under none, empty for the totals only carried.
std::vector<std::string> NomesTotaisBem(const CImpressao& impressao, std::size_t quantidade);

// One level of an account chart (CFilaNiveis, CFilaNiveisCQ): an account and its totals
// (64-bit currency counts, four implied decimals).
template <std::size_t NTotais>
struct NoConta {
    std::int32_t Chave = 0;          // the account's id
    std::int32_t Reservado = 0;
    char Classificacao[32]{};
    char Codigo[12]{};
    char Descricao[52]{};
    char Tipo = 'A';                 // 'A' analytic, 'T' title
    std::int32_t lImpresso = 0;      // header handled
    float Taxa = 0;                  // variable 303 on the header line
    std::int64_t Totais[NTotais]{};
};

// The stack itself; the classes above own one and add their own header and total lines.
template <typename No>
class Pilha {
public:
    using Nos = std::list<No>;

    bool Vazia() const { return m_nos.empty(); }
    std::int32_t Quantidade() const { return static_cast<std::int32_t>(m_nos.size()); }
    No* Fundo() { return m_nos.empty() ? nullptr : &m_nos.front(); }
    No* Topo() { return m_nos.empty() ? nullptr : &m_nos.back(); }
    Nos& Todos() { return m_nos; }

    // Pushes a copy of the node on top, not printed and with zero totals.
    void Acumula(const No& no) { m_nos.push_back(Limpo(no)); }

    // Adds a title node unless its key is present. Sorted: directly below the first node from
    // the bottom whose classification compares greater (byte order), the new bottom when that
    // is the bottom node; when no node compares greater (an empty stack included) nothing is
    // added. Unsorted: below the bottom node.
    void Empilha(const No& no, bool ordenada)
    {
        if (Existe(no.Chave))
            return;
        if (!ordenada) {
            m_nos.push_front(Limpo(no));
            return;
        }
        const auto maior = std::find_if(m_nos.begin(), m_nos.end(), [&](const No& n) {
            return std::strcmp(n.Classificacao, no.Classificacao) > 0;
        });
        if (maior != m_nos.end())
            m_nos.insert(maior, Limpo(no));
    }

    // What a total that leaves the 64-bit range is called in the request's message: `rotulo`
    // before the level's classification ("o total da conta "), then the total's name by its
    // position, in parentheses ("total N" where none is given).
    void NomeiaTotais(std::string rotulo, std::vector<std::string> nomes)
    {
        m_rotulo = std::move(rotulo);
        m_nomes = std::move(nomes);
    }

    // Adds the node's totals to those of the top node (checked 64-bit sums).
    void SomaTopo(const No& no)
    {
        if (m_nos.empty())
            return;
        Soma(m_nos.back(), no);
    }

    // Removes the top node, its totals going into the node below.
    void Desempilha()
    {
        if (m_nos.empty())
            return;
        if (m_nos.size() > 1)
            Soma(*std::prev(m_nos.end(), 2), m_nos.back());
        m_nos.pop_back();
    }

    void Esvazia()
    {
        while (!m_nos.empty())
            Desempilha();
    }

    // Searched from the top down.
    bool Existe(std::int32_t chave) const
    {
        return std::any_of(m_nos.rbegin(), m_nos.rend(), [&](const No& n) { return n.Chave == chave; });
    }

private:
    static No Limpo(No no)
    {
        no.lImpresso = 0;
        std::fill(std::begin(no.Totais), std::end(no.Totais), std::int64_t{0});
        return no;
    }
    // A total that leaves the 64-bit range is a fault of the company's data: it is noted for
    // the request, which then ends as not printed.
    void Soma(No& destino, const No& origem)
    {
        for (std::size_t i = 0; i < std::size(destino.Totais); ++i)
            if (!moeda::SomaVerificada(destino.Totais[i], origem.Totais[i], destino.Totais[i]))
                AnotaEstouro(destino, i);
    }
    void AnotaEstouro(const No& no, std::size_t indice) const
    {
        const std::string nome = indice < m_nomes.size() && !m_nomes[indice].empty()
                                     ? m_nomes[indice]
                                     : "total " + std::to_string(indice + 1);
        std::string classificacao(no.Classificacao, strnlen(no.Classificacao, sizeof no.Classificacao));
        classificacao.erase(classificacao.find_last_not_of(' ') + 1);
        AnotaEstouroSoma(m_rotulo + classificacao + " (" + nome + ")");
    }

    Nos m_nos;
    std::string m_rotulo = "o total do nível ";
    std::vector<std::string> m_nomes;
};

// What the level-total classes do alike: the stack's operations under their own names, with
// the class's own insertion order (`lInsercaoOrdenada`) and level limit (`nNivelLimite`).
// `Fila` is the class itself; it adds its header and total lines over `m_pilha`.
template <typename Fila, typename No>
class BaseFila {
public:
    void Acumula(const No& no) { m_pilha.Acumula(no); }
    void Empilha(const No& no) { m_pilha.Empilha(no, Propria().lInsercaoOrdenada != 0); }
    void SomaTopo(const No& no) { m_pilha.SomaTopo(no); }
    void NomeiaTotais(std::string rotulo, std::vector<std::string> nomes)
    {
        m_pilha.NomeiaTotais(std::move(rotulo), std::move(nomes));
    }
    void Desempilha() { m_pilha.Desempilha(); }
    void Esvazia() { m_pilha.Esvazia(); }
    bool Existe(std::int32_t chave) const { return m_pilha.Existe(chave); }
    bool NivelPermitido(const char* classificacao) const
    {
        return niveis::NivelPermitido(Propria().nNivelLimite, classificacao);
    }
    No* Primeiro() { return m_pilha.Fundo(); }
    No* Topo() { return m_pilha.Topo(); }
    std::int32_t Quantidade() const { return m_pilha.Quantidade(); }

protected:
    BaseFila() = default;
    ~BaseFila() = default;

    // The header lines of the levels within the limit not handled yet, bottom up: `passa`
    // hands a level to the variables; an analytic level prints its band, a title only with
    // `titulos`. Either way the level counts as handled.
    template <typename Passa>
    void ImprimeCabecalhosNiveis(CImpressao& impressao, std::int32_t faixa, bool titulos, Passa passa)
    {
        for (No& no : m_pilha.Todos()) {
            if (!NivelPermitido(no.Classificacao) || no.lImpresso)
                continue;
            passa(no);
            if (titulos || no.Tipo == 'A')
                ImprimeFaixaNivel(impressao, faixa);
            no.lImpresso = 1;
        }
    }

    Pilha<No> m_pilha;

private:
    const Fila& Propria() const { return static_cast<const Fila&>(*this); }
};

// Copies a text into a fixed field: at most `maximo` and at most N - 1 characters, then NUL;
// the source is read no further than that, so it need not be NUL-terminated.
template <std::size_t N>
void CopiaCampo(char (&campo)[N], const char* texto, std::size_t maximo = N - 1)
{
    std::memset(campo, 0, N);
    if (texto)
        std::memcpy(campo, texto, strnlen(texto, std::min(maximo, N - 1)));
}

// The account record of a level's header or total line: code, classification and name.
template <typename No>
RegContaPlano Conta(const No& no)
{
    RegContaPlano conta{};
    CopiaCampo(conta.Codigo, no.Codigo);
    CopiaCampo(conta.Classificacao, no.Classificacao);
    CopiaCampo(conta.Descricao, no.Descricao);
    return conta;
}

}   // namespace niveis
