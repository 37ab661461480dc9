// The demo's report layouts, written by qk-seed-demo into the reports folder, and the stored
// formulas they use, written into the company's formula files (FormulasDemo.h).
//
// The layouts are of report code "0003" (the species listing, report number 3), so that the
// layout list of that code ("CP0003*.rel") offers both:
//   "CP0003Especies.rel"          standard header, captions, one line per species (code,
//                                 description, code digits) and the page footer;
//   "CP0003EspeciesNatureza.rel"  the same with a column computed per species by the stored
//                                 formula 1 ("Tangível" or "Intangível").
// Texts are Latin-1, as every layout file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qk::demo {

// The report code of the demo's species layouts.
inline constexpr char kCodigoRelatorioEspecies[] = "0003";

// ---- Layouts ------------------------------------------------------------------------------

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

// Title, page of 66 lines of 80 columns (portrait, numbered from 1), emission date and time,
// page footer.
inline std::string CabecalhoEspecies(const std::string& titulo)
{
    return "*t|" + titulo + "\n*p|66|80|r|p|1\n*d|d|h\n*r|Patrimônio - Cadastro de espécies\n";
}

// Band 2 only underlines the captions, which the listing prints for bands 1 and 2.
inline std::string TracosEspecies(int larguraUltima)
{
    return ItemLayout(1, "traco1", std::string(12, '-'), 2, 1, 11, 12, "f1-") +
           ItemLayout(1, "traco2", std::string(50, '-'), 2, 15, 11, 50, "f2-") +
           ItemLayout(1, "traco3", std::string(static_cast<std::size_t>(larguraUltima), '-'), 2, 67, 11,
                      larguraUltima, "f3-");
}

// One line per species: the code with its separators (1101), the description (1102) and the
// code's digits (1100).
inline std::string LayoutEspecies()
{
    return "# Relação de espécies: uma linha por espécie.\n" + CabecalhoEspecies("Relação de Espécies") +
           ItemLayout(1101, "codigo", "Código", 1, 1, 11, 12) +
           ItemLayout(1102, "descricao", "Descrição", 1, 15, 11, 50) +
           ItemLayout(1100, "digitos", "Cód. Red.", 1, 67, 11, 10) + TracosEspecies(10);
}

// The same with the nature column: stored formula 1 of the company, evaluated for each
// species printed (item 5, formula id 1, code 1).
inline std::string LayoutEspeciesNatureza()
{
    return "# Relação de espécies com a natureza calculada pela fórmula 1 da empresa.\n" +
           CabecalhoEspecies("Relação de Espécies por Natureza") +
           ItemLayout(1101, "codigo", "Código", 1, 1, 11, 12) +
           ItemLayout(1102, "descricao", "Descrição", 1, 15, 11, 50) +
           ItemLayout(5, "natureza", "Natureza", 1, 67, 15, 12, "", "C1-1") + TracosEspecies(12);
}

// ---- Account reports (27 and 30) -----------------------------------------------------------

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

// The values of a line that the demo's account layouts show, with their captions: the first
// value code of the band (2001 line, 2021 group total, 2041 grand total) plus the value's
// number.
struct ColunaValor {
    int valor;
    const char* titulo;
};
inline constexpr ColunaValor kColunasConta[] = {
    {0, "Saldo Anterior"}, {3, "Aquisições"}, {5, "Baixas"}, {2, "Transf. Entr."},
    {6, "Transf. Saída"},  {7, "Saldo Atual"}, {13, "Depr. Acum."}, {8, "Residual"},
};

// Page of 66 lines of 168 columns (landscape), emission date and time, page footer.
inline std::string CabecalhoContas(const std::string& titulo)
{
    return "*t|" + titulo + "\n*p|66|168|r|p|1\n*d|d|h\n*r|Patrimônio - Composição das contas\n";
}

// Bands 2 (lines), 3 (group totals) and 4 (grand total) with the same columns; band 2 carries
// the captions. `primeiraColuna` is where the values start.
inline std::string ValoresConta(int primeiraColuna)
{
    std::string texto;
    const int faixas[][2] = {{2, 2001}, {3, 2021}, {4, 2041}};
    for (const auto& [faixa, base] : faixas) {
        int coluna = primeiraColuna;
        for (const ColunaValor& c : kColunasConta) {
            texto += ItemValor(base + c.valor, "v" + std::to_string(c.valor), faixa == 2 ? c.titulo : "", faixa,
                               coluna);
            coluna += 15;
        }
    }
    return texto;
}

// Report 27: band 1 carries the group's account (asset-chart account in the accounting
// variant, managerial account in the managerial one) or a total's label in the accounting
// account's variables (300 code, 301 classification, 302 name); band 2 the pair's other
// account and its values.
inline std::string LayoutComposicao()
{
    return "# Composição das contas: uma linha por par de conta patrimonial e conta gerencial.\n" +
           CabecalhoContas("Composição das Contas") +
           ItemLayout(301, "classificacao", "Classificação", 1, 1, 11, 14) +
           ItemLayout(302, "nome", "Conta", 1, 16, 11, 30) +
           ItemLayout(301, "classificacaoLinha", "", 2, 3, 11, 12) +
           ItemLayout(302, "nomeLinha", "", 2, 16, 11, 30) + ValoresConta(47);
}

// Report 30: band 1 the accounting-chart account (300 to 302) and the managerial account
// (351, 352) of the group; band 2 the line's managerial account and its values.
inline std::string LayoutContaGerencial()
{
    return "# Contas contábeis e gerenciais: por conta contábil, uma linha por conta gerencial.\n" +
           CabecalhoContas("Contas Contábeis e Gerenciais") +
           ItemLayout(301, "classificacao", "Classificação", 1, 1, 11, 14) +
           ItemLayout(302, "nome", "Conta", 1, 16, 11, 30) +
           ItemLayout(351, "classificacaoG", "", 2, 3, 11, 12) +
           ItemLayout(352, "nomeG", "", 2, 16, 11, 30) + ValoresConta(47);
}

// What the request files of the demo's account layouts add: the months of 2024 and the grouping.
inline constexpr char kPedidoComposicaoContabil[] = "datini=01/2024\ndatfim=12/2024\ncomposicao_conta=0\n";
inline constexpr char kPedidoComposicaoGerencial[] = "datini=01/2024\ndatfim=12/2024\ncomposicao_conta=1\n";
inline constexpr char kPedidoContaGerencial[] = "datini=01/2024\ndatfim=12/2024\ncomposicao_conta=0\n";

struct LayoutDemo {
    const char* nome;
    std::string (*texto)();
    // The report number (hMetodoAcesso) that prints it; 0: the number its code reads as.
    int relatorio = 0;
    // Further "name=value" lines of its request file (each ended by a line break), or null.
    const char* campos = nullptr;
};

inline constexpr LayoutDemo kLayoutsDemo[] = {
    {"CP0003Especies.rel", &LayoutEspecies},
    {"CP0003EspeciesNatureza.rel", &LayoutEspeciesNatureza},
    {"CP0027Composicao.rel", &LayoutComposicao, 27, kPedidoComposicaoContabil},
    {"CP0027ComposicaoGerencial.rel", &LayoutComposicao, 27, kPedidoComposicaoGerencial},
    {"CP0030ContaGerencial.rel", &LayoutContaGerencial, 30, kPedidoContaGerencial},
};

// ---- Request files -------------------------------------------------------------------------
//
// Beside each layout, "<layout name>.pedido" (the layout's file name with ".pedido" in place
// of ".rel") holds the request that prints it for the demo company: `qk-relatorio FILE`.

// The report code of a layout named "CP" + code + description + ".rel".
inline std::string CodigoDoLayout(const LayoutDemo& layout)
{
    const std::string nome = layout.nome;
    return nome.size() >= 6 ? nome.substr(2, 4) : std::string();
}

inline std::string NomePedido(const LayoutDemo& layout)
{
    std::string nome = layout.nome;
    if (nome.ends_with(".rel"))
        nome.resize(nome.size() - 4);
    return nome + ".pedido";
}

inline std::string TextoPedido(const LayoutDemo& layout)
{
    const std::string codigo = CodigoDoLayout(layout);
    const int relatorio = layout.relatorio != 0 ? layout.relatorio : std::stoi(codigo);
    return "# Imprime " + std::string(layout.nome) + " da empresa DEMO: qk-relatorio " + NomePedido(layout) +
           "\nsEmpresa=DEMO\nhFilial=1\nhUsuario=1\nhMetodoAcesso=" + std::to_string(relatorio) +
           "\nsNomeMetodo=" + codigo + "\nsNomeArquivoADR=" + layout.nome + "\n" +
           (layout.campos ? layout.campos : "");
}

// ---- Stored formulas ---------------------------------------------------------------------

struct FormulaDemo {
    std::uint16_t codigo;
    std::uint16_t decimais;
    std::uint8_t tipo;        // 0 arithmetic, 1 condition, 2 identifier sum
    std::uint8_t resultado;   // result of a condition: 3 text
    const char* descricao;    // at most 40 characters
    const char* texto;        // at most 249 characters
};

// Formula 1: the nature of a species from its code with separators (variable 1101): the
// software species "03.01" is intangible, every other one tangible.
inline constexpr FormulaDemo kFormulasDemo[] = {
    {1, 0, 1, 3, "Natureza da espécie", "&1101=03.01=Intangível:Tangível"},
};

}   // namespace qk::demo
