// A printed report read back by the titles of its columns: the report server's Latin-1 text,
// each line with the amounts it prints ("1.234,56", "-1.234,56") under the column whose title
// ends where the amount ends. A heading line is one that holds at least two of the titles the
// caller knows; it gives the columns of the lines after it, until the next heading line.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qk::test {

// A run of text between blanks of two or more spaces, with the column after its last byte.
struct TrechoLinha {
    std::string texto;
    std::size_t inicio = 0;
    std::size_t fim = 0;
};

// The runs of a line: texts separated by at least two spaces (a single space joins words).
inline std::vector<TrechoLinha> TrechosDaLinha(const std::string& linha)
{
    std::vector<TrechoLinha> trechos;
    std::size_t i = 0;
    while (i < linha.size()) {
        while (i < linha.size() && linha[i] == ' ')
            ++i;
        if (i >= linha.size())
            break;
        std::size_t fim = i;
        while (fim < linha.size() && !(linha[fim] == ' ' && (fim + 1 >= linha.size() || linha[fim + 1] == ' ')))
            ++fim;
        trechos.push_back({linha.substr(i, fim - i), i, fim});
        i = fim;
    }
    return trechos;
}

// An amount as printed, in cents: digits in groups of three separated by '.', a ',' and two
// decimals, an optional '-' before; anything else is none.
inline std::optional<std::int64_t> LeValor(const std::string& texto)
{
    std::size_t i = 0;
    const bool negativo = !texto.empty() && texto[0] == '-';
    if (negativo)
        ++i;
    const std::size_t virgula = texto.find(',', i);
    if (virgula == std::string::npos || virgula == i || texto.size() != virgula + 3)
        return std::nullopt;
    std::int64_t inteiro = 0;
    std::size_t digitosNoGrupo = 0;
    bool primeiroGrupo = true;
    for (std::size_t k = i; k < virgula; ++k) {
        const char c = texto[k];
        if (c == '.') {
            if (digitosNoGrupo == 0 || (!primeiroGrupo && digitosNoGrupo != 3) || digitosNoGrupo > 3)
                return std::nullopt;
            primeiroGrupo = false;
            digitosNoGrupo = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        inteiro = inteiro * 10 + (c - '0');
        ++digitosNoGrupo;
    }
    if (digitosNoGrupo == 0 || (!primeiroGrupo && digitosNoGrupo != 3) || (primeiroGrupo && digitosNoGrupo > 15))
        return std::nullopt;
    const char d1 = texto[virgula + 1];
    const char d2 = texto[virgula + 2];
    if (d1 < '0' || d1 > '9' || d2 < '0' || d2 > '9')
        return std::nullopt;
    const std::int64_t centavos = inteiro * 100 + (d1 - '0') * 10 + (d2 - '0');
    return negativo ? -centavos : centavos;
}

// An amount in cents as the reports print it.
inline std::string TextoValor(std::int64_t centavos)
{
    const bool negativo = centavos < 0;
    const std::uint64_t absoluto = negativo ? static_cast<std::uint64_t>(-centavos) : static_cast<std::uint64_t>(centavos);
    std::string inteiro = std::to_string(absoluto / 100);
    for (int k = static_cast<int>(inteiro.size()) - 3; k > 0; k -= 3)
        inteiro.insert(static_cast<std::size_t>(k), ".");
    const std::uint64_t resto = absoluto % 100;
    return (negativo ? "-" : "") + inteiro + "," + (resto < 10 ? "0" : "") + std::to_string(resto);
}

// One printed line: its number (1-based), its text and its amounts by column title. An amount
// under no known title is kept in `semTitulo`.
struct LinhaImpressa {
    std::size_t numero = 0;
    std::string texto;
    std::map<std::string, std::int64_t> valores;
    std::size_t semTitulo = 0;
    // The first run of the line (an asset code, a date, "***", an account's classification).
    std::string primeiro;

    bool Tem(const std::string& titulo) const { return valores.contains(titulo); }
    std::int64_t operator[](const std::string& titulo) const { return valores.at(titulo); }
};

// A report as printed: its name (the request file's, without ".pedido"), the titles its
// headings gave, and every line that prints at least one amount under a known title.
struct RelatorioImpresso {
    std::string nome;
    std::set<std::string> titulos;
    std::vector<LinhaImpressa> linhas;
    std::size_t totalDeLinhas = 0;

    bool TemTitulos(std::initializer_list<const char*> nomes) const
    {
        for (const char* n : nomes)
            if (!titulos.contains(n))
                return false;
        return true;
    }
};

// The lines of a printout as LeRelatorio numbers them: split at each '\n' (the text after the
// last one is a line too, even when empty), without the '\r' and form feeds in them.
inline std::vector<std::string> LinhasNumeradas(const std::string& texto)
{
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    while (inicio <= texto.size()) {
        std::size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos)
            fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        std::erase(linha, '\r');
        std::erase(linha, '\f');
        linhas.push_back(std::move(linha));
        inicio = fim + 1;
    }
    return linhas;
}

// Reads `texto` (Latin-1, lines ended by '\n', "\r\n" or a form feed) by the titles of
// `conhecidos`.
inline RelatorioImpresso LeRelatorio(const std::string& nome, const std::string& texto,
                                     const std::set<std::string>& conhecidos)
{
    RelatorioImpresso relatorio;
    relatorio.nome = nome;
    std::map<std::size_t, std::string> colunas;   // end column -> title
    std::size_t numero = 0;
    for (const std::string& linha : LinhasNumeradas(texto)) {
        ++numero;
        const std::vector<TrechoLinha> trechos = TrechosDaLinha(linha);
        std::size_t titulosNaLinha = 0;
        for (const TrechoLinha& t : trechos)
            titulosNaLinha += conhecidos.contains(t.texto) ? 1 : 0;
        if (titulosNaLinha >= 2) {
            colunas.clear();
            for (const TrechoLinha& t : trechos)
                if (conhecidos.contains(t.texto)) {
                    colunas[t.fim] = t.texto;
                    relatorio.titulos.insert(t.texto);
                }
            continue;
        }
        if (colunas.empty())
            continue;
        LinhaImpressa impressa;
        impressa.numero = numero;
        // Amounts are separated by single blanks too ("-67.510,00 195.343,17" never happens in
        // the demo's layouts, but a wide amount may touch its neighbour's run).
        std::istringstream palavras(linha);
        std::size_t posicao = 0;
        std::string palavra;
        while (palavras >> palavra) {
            posicao = linha.find(palavra, posicao);
            const std::size_t fimPalavra = posicao + palavra.size();
            if (impressa.primeiro.empty())
                impressa.primeiro = palavra;
            if (const auto valor = LeValor(palavra)) {
                if (auto coluna = colunas.find(fimPalavra); coluna != colunas.end())
                    impressa.valores[coluna->second] = *valor;
                else
                    ++impressa.semTitulo;
            }
            posicao = fimPalavra;
        }
        if (!impressa.valores.empty()) {
            impressa.texto = linha;
            relatorio.linhas.push_back(std::move(impressa));
        }
    }
    relatorio.totalDeLinhas = numero;
    return relatorio;
}

// The lines of a printout.
inline std::vector<std::string> Linhas(const std::string& texto)
{
    std::vector<std::string> linhas;
    std::istringstream entrada(texto);
    for (std::string linha; std::getline(entrada, linha);)
        linhas.push_back(linha);
    return linhas;
}

// The amounts a line prints ("1.234,56", "-67.510,00"), in cents, in the line's order.
inline std::vector<std::int64_t> ValoresDaLinha(const std::string& linha)
{
    static const std::regex valor(R"((-?)(\d{1,3}(?:\.\d{3})*),(\d\d)(?![\d,]))");
    std::vector<std::int64_t> valores;
    for (std::sregex_iterator i(linha.begin(), linha.end(), valor), fim; i != fim; ++i) {
        std::string inteiro = (*i)[2];
        std::erase(inteiro, '.');
        const std::int64_t centavos = std::stoll(inteiro) * 100 + std::stoll((*i)[3]);
        valores.push_back((*i)[1].length() ? -centavos : centavos);
    }
    return valores;
}

}   // namespace qk::test
