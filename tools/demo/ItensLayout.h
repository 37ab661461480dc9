// The items of the demo's report layouts that every family of layouts uses: a "C" line item,
// the standard header, a literal text, a money value, a number and an item on a given line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qk::demo {

// One "C" line: an item of `largura` characters, left aligned, printed whole; `texto` is the
// text of a literal item ("f" form), `formula` the formula of a formula item.
inline std::string ItemLayout(int codigo, const std::string& nome, const std::string& titulo, int faixa,
                              int coluna, int tipo, int largura, const std::string& texto = "",
                              const std::string& formula = "")
{
    const std::string l = std::to_string(largura);
    const std::string valores[] = {std::to_string(codigo), nome, titulo, std::to_string(faixa), "1",
                                   std::to_string(coluna), std::to_string(tipo), "e", "", "", l, "1", l,
                                   "", "", "", "", "", "", "", "", "", "", texto, formula};
    std::string linha = "C";
    for (const std::string& valor : valores)
        linha += "|" + valor;
    return linha + "\n";
}

// Title, page of 66 lines of `colunas` columns, emission date and time, page footer.
inline std::string CabecalhoDemo(const std::string& titulo, const std::string& rodape, int colunas = 80)
{
    return "*t|" + titulo + "\n*p|66|" + std::to_string(colunas) + "|r|p|1\n*d|d|h\n*r|" + rodape + "\n";
}

// A literal text item ("f" form, text id `id`), without caption.
inline std::string TextoLayout(int id, const std::string& texto, int faixa, int coluna)
{
    return ItemLayout(1, std::string("texto").append(std::to_string(id)), "", faixa, coluna, 11,
                      static_cast<int>(texto.size()), std::string("f").append(std::to_string(id)) + "-" + texto);
}

// The width of an amount that sums a whole company: the value of a generated company of
// 100,000 assets runs to tens of billions ("45.014.755.479,80", 17 characters), and one more
// keeps a blank before it.
inline constexpr int kLarguraSoma = 18;

// A money item: right aligned, thousands separated, two decimals.
inline std::string ItemValor(int codigo, const std::string& nome, const std::string& titulo, int faixa, int coluna,
                             int largura = 14)
{
    const std::string l = std::to_string(largura);
    const std::string valores[] = {std::to_string(codigo), nome, titulo, std::to_string(faixa), "1",
                                   std::to_string(coluna), "16", "d", "0", "2", l, "1", l,
                                   "", "", "", "", "", "", "", "", "", "", "", ""};
    std::string linha = "C";
    for (const std::string& valor : valores)
        linha += "|" + valor;
    return linha + "\n";
}

// A number item of type `tipo` (7 float), right aligned with `decimais` decimals.
inline std::string ItemNumero(int codigo, const std::string& nome, const std::string& titulo, int faixa, int coluna,
                              int tipo, int largura, int decimais)
{
    const std::string l = std::to_string(largura);
    const std::string valores[] = {std::to_string(codigo), nome, titulo, std::to_string(faixa), "1",
                                   std::to_string(coluna), std::to_string(tipo), "d", "0", std::to_string(decimais),
                                   l, "1", l, "", "", "", "", "", "", "", "", "", "", "", ""};
    std::string linha = "C";
    for (const std::string& valor : valores)
        linha += "|" + valor;
    return linha + "\n";
}

// The same item on line `linha` of its band (the fifth field of a "C" line).
inline std::string NaLinha(const std::string& item, int linha)
{
    std::size_t inicio = 0;
    for (int campo = 0; campo < 5; ++campo)
        inicio = item.find('|', inicio) + 1;
    const std::size_t fim = item.find('|', inicio);
    return item.substr(0, inicio) + std::to_string(linha) + item.substr(fim);
}

}   // namespace qk::demo
