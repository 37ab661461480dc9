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
#include <cstdio>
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

// ---- Inventories and register lists ------------------------------------------------------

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

// The line of a collected record (band 2) shared by the three inventory layouts: the asset's
// code and description, the status text, the collector's text and the code of the asset it
// is related to.
inline std::string LinhaInventario()
{
    return ItemLayout(1000, "codigo", "Código", 2, 3, 11, 8) +
           ItemLayout(1013, "descricao", "Descrição", 2, 12, 11, 34) +
           ItemLayout(1950, "situacao", "Situação", 2, 47, 11, 26) +
           ItemLayout(1951, "coleta", "Coleta", 2, 74, 11, 10) +
           ItemLayout(1004, "principal", "Principal", 2, 85, 11, 9);
}

// The end of an inventory: a rule after each group, a closing text; all groups follow on the
// same pages ("*a" flag 1).
inline std::string FimInventario()
{
    return TextoLayout(2, std::string(90, '-'), 3, 3) + TextoLayout(3, "Fim da conferência do inventário.", 4, 1) +
           "*a|1\n";
}

// Report 24: the collected records under each analytic managerial account.
inline std::string LayoutInventarioConta()
{
    return "# Conferência do inventário físico por conta gerencial.\n" +
           CabecalhoDemo("Conferência do Inventário por Conta", "Patrimônio - Inventário físico", 100) +
           TextoLayout(1, "Conta:", 1, 1) + ItemLayout(301, "classificacao", "", 1, 8, 11, 12) +
           ItemLayout(302, "nome", "", 1, 21, 11, 40) + LinhaInventario() + FimInventario();
}

// Report 25: by plant, with the assets aggregated to each collected asset (band 5) and its
// additions in its location (band 6).
inline std::string LayoutInventarioPlanta()
{
    return "# Conferência do inventário físico por planta, com agregados e adições.\n" +
           CabecalhoDemo("Conferência do Inventário por Planta", "Patrimônio - Inventário físico", 100) +
           TextoLayout(1, "Planta:", 1, 1) + ItemLayout(1301, "planta", "", 1, 9, 11, 12) +
           ItemLayout(1302, "descricaoPlanta", "", 1, 22, 11, 40) + LinhaInventario() +
           TextoLayout(4, "agregado", 5, 3) + ItemLayout(1000, "codigoAgregado", "", 5, 12, 11, 8) +
           ItemLayout(1013, "descricaoAgregado", "", 5, 21, 11, 34) + TextoLayout(5, "adição", 6, 3) +
           ItemLayout(1000, "codigoAdicao", "", 6, 12, 11, 8) + ItemLayout(1002, "adicao", "", 6, 21, 0, 3) +
           ItemLayout(1013, "descricaoAdicao", "", 6, 25, 11, 34) + FimInventario();
}

// Report 26: by location with its requester, the related asset of a collected asset in band 5
// and the additions in band 6 with their location.
inline std::string LayoutInventarioLocal()
{
    return "# Conferência do inventário físico por local, com o bem principal e as adições.\n" +
           CabecalhoDemo("Conferência do Inventário por Local", "Patrimônio - Inventário físico", 100) +
           TextoLayout(1, "Local:", 1, 1) + ItemLayout(1351, "local", "", 1, 8, 11, 12) +
           ItemLayout(1352, "descricaoLocal", "", 1, 21, 11, 30) + ItemLayout(1353, "responsavel", "", 1, 53, 11, 30) +
           LinhaInventario() + TextoLayout(4, "principal", 5, 3) +
           ItemLayout(1000, "codigoPrincipal", "", 5, 13, 11, 8) +
           ItemLayout(1013, "descricaoPrincipal", "", 5, 22, 11, 34) + ItemLayout(1352, "localPrincipal", "", 5, 57, 11, 30) +
           TextoLayout(5, "adição", 6, 3) + ItemLayout(1000, "codigoAdicao", "", 6, 13, 11, 8) +
           ItemLayout(1002, "adicao", "", 6, 22, 0, 3) + ItemLayout(1013, "descricaoAdicao", "", 6, 26, 11, 34) +
           FimInventario();
}

// Report 4: the locations with their requester and localization code.
inline std::string LayoutLocais()
{
    return "# Relação de locais com o responsável e a localização.\n" +
           CabecalhoDemo("Relação de Locais", "Patrimônio - Cadastro de locais") +
           ItemLayout(1351, "codigo", "Código", 1, 1, 11, 8) + ItemLayout(1352, "descricao", "Descrição", 1, 10, 11, 26) +
           ItemLayout(1356, "proprio", "Próprio", 1, 37, 11, 8) +
           ItemLayout(1353, "responsavel", "Responsável", 1, 46, 11, 24) +
           ItemLayout(1355, "localizacao", "Loc.", 1, 71, 4, 4);
}

// Report 5: the plants.
inline std::string LayoutPlantas()
{
    return "# Relação de plantas.\n" + CabecalhoDemo("Relação de Plantas", "Patrimônio - Cadastro de plantas") +
           ItemLayout(1300, "numero", "Nº", 1, 1, 0, 4) + ItemLayout(1301, "codigo", "Código", 1, 7, 11, 10) +
           ItemLayout(1302, "descricao", "Descrição", 1, 19, 11, 40);
}

// Report 29: the localizations with their municipality.
inline std::string LayoutLocalizacoes()
{
    return "# Relação de localizações com o município.\n" +
           CabecalhoDemo("Relação de Localizações", "Patrimônio - Cadastro de localizações") +
           ItemLayout(1400, "codigo", "Cód.", 1, 1, 0, 4) + ItemLayout(1401, "logradouro", "Logradouro", 1, 6, 11, 24) +
           ItemLayout(1403, "numero", "Nº", 1, 31, 0, 5) + ItemLayout(1407, "municipio", "Município", 1, 37, 11, 18) +
           ItemLayout(1408, "uf", "UF", 1, 56, 11, 2) + ItemLayout(1406, "ibge", "IBGE", 1, 59, 4, 8) +
           ItemLayout(1404, "cep", "CEP", 1, 68, 11, 9);
}

// The fields the inventories' requests add: the demo's inventory file of 2024 with the values of
// December 2024, and the aggregate option (report 25 the assets aggregated to each collected
// one, report 26 the related asset).
inline constexpr char kPedidoInventarioConta[] = "ArqInventario=INV2024\nDT_CALCULO=12/2024\n";
inline constexpr char kPedidoInventarioPlanta[] =
    "ArqInventario=INV2024\nDT_CALCULO=12/2024\ncInvent_Tipo_Agregado=2\n";
inline constexpr char kPedidoInventarioLocal[] =
    "ArqInventario=INV2024\nDT_CALCULO=12/2024\ncInvent_Tipo_Agregado=1\n";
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
            texto += ItemValor(base + c.valor, std::string("v").append(std::to_string(c.valor)), faixa == 2 ? c.titulo : "", faixa,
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

// Report 28: band 1 one line per asset-chart account (its accounting-chart account in 301 and
// 302) and one per title of the accounting chart when it closes, with the 28 values of the
// line from 2061; band 2 the grand total from 2091; band 6 crosses out the rest of a page
// before a total that does not fit (the fill text, variable 50); band 99 ends the report.
inline constexpr ColunaValor kColunasNivel[] = {
    {0, "Saldo Anterior"}, {6, "Aquisições"}, {10, "Baixas"},      {4, "Transf. Entr."},
    {12, "Transf. Saída"}, {14, "Saldo Atual"}, {26, "Depr. Acum."}, {16, "Residual"},
};

inline std::string LayoutContasNivel()
{
    std::string texto = "# Saldos das contas: uma linha por conta patrimonial sob os títulos do plano contábil.\n" +
                        CabecalhoContas("Saldos das Contas por Nível") +
                        ItemLayout(301, "classificacao", "Classificação", 1, 1, 11, 14) +
                        ItemLayout(302, "nome", "Conta", 1, 16, 11, 30) + TextoLayout(1, "Total Geral", 2, 16);
    const int faixas[][2] = {{1, 2061}, {2, 2091}};
    for (const auto& [faixa, base] : faixas) {
        int coluna = 47;
        for (const ColunaValor& c : kColunasNivel) {
            texto += ItemValor(base + c.valor, std::string("n").append(std::to_string(c.valor)), faixa == 1 ? c.titulo : "", faixa,
                               coluna);
            coluna += 15;
        }
    }
    return texto + ItemLayout(50, "risco", "", 6, 1, 11, 168) + TextoLayout(2, "Fim do relatório", 99, 1);
}

// Report 30 with composicao_conta: band 1 the managerial account (351 classification, 352 name)
// of a group, empty on its total; band 2 one line per accounting account (301, 302) and its
// values; band 3 the managerial account's total, band 4 the grand total; band 99 the end.
inline std::string LayoutGerencialConta()
{
    return "# Contas gerenciais e contábeis: por conta gerencial, uma linha por conta contábil.\n" +
           CabecalhoContas("Contas Gerenciais e Contábeis") +
           ItemLayout(351, "classificacaoG", "Classificação", 1, 1, 11, 14) +
           ItemLayout(352, "nomeG", "Conta gerencial", 1, 16, 11, 30) +
           ItemLayout(301, "classificacao", "", 2, 3, 11, 12) + ItemLayout(302, "nome", "", 2, 16, 11, 30) +
           ValoresConta(47) + TextoLayout(1, "Fim do relatório", 99, 1);
}

// ---- General asset listing (report 2) --------------------------------------------------------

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

// Report 2: per asset band 1 (species and asset code, description, value base, nature,
// accounting account, original value, accumulated depreciation and residual value of December
// 2024), its extra texts (band 22), its dated special rates (band 21) and its transactions
// (band 20; band 2 when the request has a transaction period); a rule after each branch
// (band 3) and the closing lines (bands 4 and 99).
inline std::string LayoutBens()
{
    return "# Relação geral de bens: por filial, cada bem com suas taxas especiais e transações.\n" +
           CabecalhoDemo("Relação Geral de Bens", "Patrimônio - Relação geral de bens", 132) +
           ItemLayout(505, "codigo", "Espécie-Código", 1, 1, 11, 16) +
           ItemLayout(504, "descricao", "Descrição", 1, 18, 11, 44) + ItemLayout(500, "base", "VB", 1, 63, 11, 2) +
           ItemLayout(503, "natureza", "N", 1, 66, 11, 1) + ItemLayout(1101, "especie", "Espécie", 1, 68, 11, 6) +
           ItemLayout(301, "conta", "Conta", 1, 75, 11, 12) + ItemValor(1070, "valor", "Valor Original", 1, 88) +
           ItemValor(1073, "depreciacao", "Depr. Acum.", 1, 103) + ItemValor(1083, "residual", "Residual", 1, 118) +
           TextoLayout(1, "Transação no período:", 2, 5) + ItemLayout(1517, "dataPeriodo", "", 2, 27, 8, 10) +
           ItemLayout(1500, "tipoPeriodo", "", 2, 38, 11, 15) + ItemLayout(1513, "historicoPeriodo", "", 2, 54, 11, 40) +
           ItemValor(1536, "valorPeriodo", "", 2, 118) + TextoLayout(2, std::string(130, '-'), 3, 1) +
           TextoLayout(3, "Fim da relação geral de bens.", 4, 1) +
           ItemLayout(1517, "data", "", 20, 5, 8, 10) + ItemLayout(1500, "tipo", "", 20, 16, 11, 15) +
           ItemLayout(1513, "historico", "", 20, 32, 11, 55) + ItemValor(1536, "valorTransacao", "", 20, 118) +
           TextoLayout(4, "Taxa especial desde", 21, 5) + ItemLayout(1420, "mesTaxa", "", 21, 25, 9, 5) +
           ItemNumero(1423, "taxa1", "", 21, 31, 7, 8, 2) + ItemNumero(1424, "taxa2", "", 21, 40, 7, 8, 2) +
           ItemLayout(2350, "textoExtra", "", 22, 5, 11, 80) + TextoLayout(5, "*** Fim do relatório ***", 99, 1);
}

// The request of the demo's general listing: December 2024 calculated, the value bases of the
// demo's assets, one pass per branch, no PIS/COFINS credit filter (9).
inline constexpr char kPedidoBens[] = "DT_CALCULO=12/2024\ncalcul=1\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\nreldat=0\n"
                                      "cQuebrarBensPorFilial=s\nCRED_PIS_COFINS=9\n";

// What the request files of the demo's account layouts add: the months of 2024 and the grouping.
inline constexpr char kPedidoComposicaoContabil[] = "datini=01/2024\ndatfim=12/2024\ncomposicao_conta=0\n";
inline constexpr char kPedidoComposicaoGerencial[] = "datini=01/2024\ndatfim=12/2024\ncomposicao_conta=1\n";
inline constexpr char kPedidoContaGerencial[] = "datini=01/2024\ndatfim=12/2024\ncomposicao_conta=0\n";
// Reports 20 and 21 over 2024, every value base, the user's current branch.
inline constexpr char kPedidoDepreciacao[] =
    "datini=01/2024\ndatfim=12/2024\nDCP_REL_PARAMETROS.valori=1\nDCP_REL_PARAMETROS.adicao=1\n"
    "DCP_REL_PARAMETROS.lautec=1\nDCP_REL_PARAMETROS.decret=1\nDCP_REL_PARAMETROS.coresp=1\n"
    "DCP_REL_PARAMETROS.vlrsoc=1\n";
inline constexpr char kPedidoContasNivel[] = "datini=01/2024\ndatfim=12/2024\nNivel=99\n";
inline constexpr char kPedidoGerencialConta[] = "datini=01/2024\ndatfim=12/2024\ncomposicao_conta=1\n";

// ---- Accounting posting (32), debit posting listing (40), monthly account values (38) ------

// Page of 66 lines of 132 columns, emission date and time, page footer.
inline std::string CabecalhoLancamentos(const std::string& titulo)
{
    return "*t|" + titulo + "\n*p|66|132|r|p|1\n*d|d|h\n*r|Patrimônio - Integração contábil\n";
}

// An entry's line: date (2131), id (2142), branch (2133), debit (1507, 1537) and credit (1502,
// 1538) accounts, amount (2141) and the first line of its complement (2143), with captions.
inline std::string LinhaLancamento(int faixa)
{
    return ItemLayout(2131, "data", "Data", faixa, 1, 8, 10) + ItemLayout(2142, "id", "Nº", faixa, 12, 4, 4) +
           ItemLayout(2133, "filial", "Fil.", faixa, 17, 0, 4) +
           ItemLayout(1507, "debito", "Débito", faixa, 22, 11, 9) +
           ItemLayout(1537, "nomeDebito", "", faixa, 32, 11, 22) +
           ItemLayout(1502, "credito", "Crédito", faixa, 55, 11, 9) +
           ItemLayout(1538, "nomeCredito", "", faixa, 65, 11, 22) + ItemValor(2141, "valor", "Valor", faixa, 88) +
           ItemLayout(2143, "complemento", "Complemento", faixa, 104, 11, 28);
}

// A managerial line: its side (50), managerial account (351, 352) and amount (2141).
inline std::string LinhaGerencial(int faixa)
{
    return ItemLayout(50, "lado" + std::to_string(faixa), "", faixa, 12, 11, 8) +
           ItemLayout(351, "gerencial" + std::to_string(faixa), "", faixa, 22, 11, 9) +
           ItemLayout(352, "nomeGerencial" + std::to_string(faixa), "", faixa, 32, 11, 22) +
           ItemValor(2141, "valorLinha" + std::to_string(faixa), "", faixa, 88);
}

// Report 32: band 2 the titles and the reasons (50), band 1 a posted or not posted entry, band
// 3 its managerial lines, band 10 the debit and credit totals.
inline std::string LayoutContabilizacao()
{
    return "# Contabilização dos lançamentos do mês: os contabilizados e os não contabilizados com o motivo.\n" +
           CabecalhoLancamentos("Contabilização do Patrimônio") + LinhaLancamento(1) +
           ItemLayout(50, "texto", "", 2, 1, 11, 130) + LinhaGerencial(3) +
           TextoLayout(1, "Totais a débito e a crédito:", 10, 55) + ItemValor(10001, "totalDebito", "", 10, 88) +
           ItemValor(10002, "totalCredito", "", 10, 104);
}

// Report 40: band 1 the title, band 2 the group's debit account (301, 302), band 3 the
// group's entry, band 4 its managerial lines, band 5 the totals.
inline std::string LayoutContabilDebito()
{
    return "# Lançamentos do arquivo por conta a débito e a crédito, com os gerenciais de cada grupo.\n" +
           CabecalhoLancamentos("Lançamentos por Conta a Débito") + ItemLayout(50, "titulo", "", 1, 1, 11, 40) +
           TextoLayout(1, "Conta a débito:", 2, 1) + ItemLayout(301, "conta", "", 2, 17, 11, 12) +
           ItemLayout(302, "nomeConta", "", 2, 30, 11, 40) + LinhaLancamento(3) + LinhaGerencial(4) +
           TextoLayout(2, "Totais a débito e a crédito:", 5, 55) + ItemValor(10001, "totalDebito", "", 5, 88) +
           ItemValor(10002, "totalCredito", "", 5, 104);
}

// Report 38: band 1 the account (301, 302), bands 2 and 4 the month (1700), the line's label
// (1701) and its six amounts (1702-1704, 1720-1722).
inline std::string LayoutContaCalculo()
{
    std::string valores;
    for (int faixa : {2, 4}) {
        const std::string f = std::to_string(faixa);
        const bool titulos = faixa == 2;
        valores += ItemLayout(1700, "mes" + f, titulos ? "Mês" : "", faixa, 3, 11, 5) +
                   ItemLayout(1701, "rotulo" + f, "", faixa, 9, 11, 24) +
                   ItemValor(1702, "original" + f, titulos ? "Original" : "", faixa, 34) +
                   ItemValor(1703, "adicao" + f, titulos ? "Valor 2" : "", faixa, 49) +
                   ItemValor(1704, "residual" + f, titulos ? "Residual" : "", faixa, 64) +
                   ItemValor(1720, "valor4" + f, titulos ? "Valor 4" : "", faixa, 79) +
                   ItemValor(1721, "depreciacao" + f, titulos ? "Depr. Acum." : "", faixa, 94) +
                   ItemValor(1722, "valor6" + f, titulos ? "Valor 6" : "", faixa, 109);
    }
    return "# Valores do mês por conta patrimonial: original, societário e o saldo entre eles.\n" +
           CabecalhoLancamentos("Valores do Mês por Conta") +
           ItemLayout(301, "classificacao", "Conta", 1, 1, 11, 12) + ItemLayout(302, "nome", "", 1, 14, 11, 40) +
           valores;
}

// Reports 20 and 21: band 3 the branch (888), band 1 one line per asset-chart account (301,
// 302) with its twelve month cells (1901 to 1912, captioned), band 2 after the branch's last
// account.
inline std::string LayoutDepreciacao()
{
    static const char* const kMeses[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                         "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    std::string celulas;
    for (int i = 0; i < 12; ++i)
        celulas += ItemValor(1901 + i, std::string("mes") + kMeses[i], kMeses[i], 1, 35 + 11 * i, 11);
    return std::string("# Valores mensais por conta patrimonial: uma linha por conta, doze meses, por filial.\n") +
           "*t|Depreciação Mensal por Conta\n*p|66|168|r|p|1\n*d|d|h\n*r|Patrimônio - Valores mensais por conta\n" +
           TextoLayout(1, "Filial:", 3, 1) +
           ItemLayout(888, "filial", "", 3, 9, 11, 40) + ItemLayout(301, "classificacao", "Conta", 1, 1, 11, 12) +
           ItemLayout(302, "nome", "", 1, 14, 11, 20) + celulas + TextoLayout(2, std::string(166, '-'), 2, 1);
}

// What the request files add: the period of December 2024 with both entries files (posting off
// in the first: hFilialImpostos 1), the named file of the debit listing, the calculation month.
inline constexpr char kPedidoContabilizacaoSemPostar[] =
    "dDataInicial=12/2024\ncCntb=s\ncCntP=s\nhFilialImpostos=1\n";
inline constexpr char kPedidoContabilizacao[] = "dDataInicial=12/2024\ncCntb=s\ncCntP=s\n";
inline constexpr char kPedidoContabilDebito[] = "dDataInicial=12/2024\nsNomeArqCtbzcao=LANCDEZ.DAT\n";
inline constexpr char kPedidoContaCalculo[] = "DT_CALCULO=12/2024\n";

// ---- Assets by plant or location level (11 and 12) ------------------------------------------

// The asset line (band 2) with its values, a transaction (band 3), a movement total (band 4),
// a break total (band 6) and the ends (bands 7, 20, 99) shared by the two layouts. In both the
// levels of the hierarchy follow on the same pages and their headers print ("*a" flags 1 and
// 1, the layout's last line).
inline std::string ValoresNivel(int faixa, bool titulos)
{
    return ItemValor(1070, "original", titulos ? "Valor Original" : "", faixa, 76) +
           ItemValor(1071, "depreciacao", titulos ? "Depr. Acum." : "", faixa, 91) +
           ItemValor(1073, "residual", titulos ? "Residual" : "", faixa, 106);
}

inline std::string CorpoNivel()
{
    return ItemLayout(1000, "codigo", "Código", 2, 3, 11, 8) + ItemLayout(500, "base", "TV", 2, 12, 11, 2) +
           ItemLayout(1013, "descricao", "Descrição", 2, 15, 11, 40) + ItemLayout(1101, "especie", "Espécie", 2, 56, 11, 8) +
           ValoresNivel(2, true) + ItemLayout(1517, "data", "", 3, 12, 8, 10) +
           ItemLayout(1500, "movimento", "", 3, 23, 11, 15) + ItemLayout(1513, "historico", "", 3, 39, 11, 36) +
           ItemValor(1518, "valorMovimento", "", 3, 76) + ItemLayout(9, "rotuloMovimento", "", 4, 3, 11, 30) +
           ItemValor(1518, "totalMovimento", "", 4, 76) + ItemLayout(9, "rotuloQuebra", "", 6, 3, 11, 21) +
           ItemLayout(1352, "quebra", "", 6, 25, 11, 40) + ValoresNivel(6, false) +
           TextoLayout(7, std::string(120, '='), 7, 1) + TextoLayout(8, "Fim da hierarquia.", 20, 1) +
           TextoLayout(9, "Fim do relatório.", 99, 1);
}

// Report 11: the assets of each plant under the headers of its plant and of the plants above
// it, with species totals and the plant totals of every level.
inline std::string LayoutBensPlanta()
{
    return "# Bens por planta, com os níveis da hierarquia de plantas e os totais por espécie.\n" +
           CabecalhoDemo("Bens por Planta", "Patrimônio - Bens por nível de planta", 120) + TextoLayout(1, "Planta:", 1, 1) +
           ItemLayout(1301, "planta", "", 1, 9, 11, 12) + ItemLayout(1302, "descricaoPlanta", "", 1, 22, 11, 40) +
           CorpoNivel() + ItemLayout(9, "rotuloNivel", "", 5, 1, 11, 20) + ItemLayout(1301, "nivel", "", 5, 22, 11, 12) +
           ItemLayout(1302, "descricaoNivel", "", 5, 35, 11, 40) + ValoresNivel(5, false) + "*a|1|1\n";
}

// Report 12: the assets of each location moved in 2022 to 2024 with their transactions and
// the movement totals, under the headers of its location and of the locations above it.
inline std::string LayoutBensLocal()
{
    return "# Bens por local movimentados de 2022 a 2024, com as transações e os totais de movimento.\n" +
           CabecalhoDemo("Bens por Local", "Patrimônio - Bens por nível de local", 120) + TextoLayout(1, "Local:", 1, 1) +
           ItemLayout(1351, "local", "", 1, 8, 11, 12) + ItemLayout(1352, "descricaoLocal", "", 1, 21, 11, 30) +
           ItemLayout(1353, "responsavel", "", 1, 53, 11, 30) + CorpoNivel() +
           ItemLayout(9, "rotuloNivel", "", 5, 1, 11, 20) + ItemLayout(1351, "nivel", "", 5, 22, 11, 12) +
           ItemLayout(1352, "descricaoNivel", "", 5, 35, 11, 40) + ValoresNivel(5, false) + "*a|1|1\n";
}

// The requests, of the records VO and AD: report 11 with the values of December 2024, in
// species order and broken by species; report 12 with the values of January 2023 (the assets
// filed where they were then, so that later transfers show as leaving), the assets with a
// transaction of any kind from 2022 to 2024.
inline constexpr char kPedidoBensPlanta[] = "CRED_PIS_COFINS=9\nDT_CALCULO=12/2024\ncalcul=1\nvalori=1\n"
                                            "DCP_REL_PARAMETROS.adicao=1\nordem_quebra=1\nmParam_Sort=17,1,3,4\nNivel=99\n";
inline constexpr char kPedidoBensLocal[] =
    "CRED_PIS_COFINS=9\nDT_CALCULO=01/2023\ncalcul=1\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\nNivel=99\ndatinit=01/01/2022\ndatfimt=31/12/2024\nbemvto=1\nbemvpa=1\n"
    "bembto=1\nbembpa=1\nbemtra=1\nbemdes=1\nbemagl=1\n";

// ---- Simple asset listing, asset card and assets with agregados (reports 22, 19, 6) -----------

// The same item on line `linha` of its band (the fifth field of a "C" line).
inline std::string NaLinha(const std::string& item, int linha)
{
    std::size_t inicio = 0;
    for (int campo = 0; campo < 5; ++campo)
        inicio = item.find('|', inicio) + 1;
    const std::size_t fim = item.find('|', inicio);
    return item.substr(0, inicio) + std::to_string(linha) + item.substr(fim);
}

// Report 22: one line per asset code and branch with the values of all its records (additions
// and value bases) of December 2024; a rule and the closing line at the end.
inline std::string LayoutBensSimples()
{
    return "# Relação simples de bens: uma linha por código de bem, somando adições e bases de valor.\n" +
           CabecalhoDemo("Relação Simples de Bens", "Patrimônio - Relação simples de bens", 132) +
           ItemLayout(505, "codigo", "Espécie-Código", 1, 1, 11, 16) +
           ItemLayout(1013, "descricao", "Descrição", 1, 18, 11, 60) + ItemLayout(301, "conta", "Conta", 1, 79, 11, 8) +
           ItemValor(1070, "valor", "Valor Original", 1, 88) + ItemValor(1071, "depreciacao", "Depr. Acum.", 1, 103) +
           ItemValor(1073, "residual", "Residual", 1, 118) + TextoLayout(1, std::string(130, '-'), 3, 1) +
           TextoLayout(2, "*** Fim da relação simples de bens ***", 99, 1);
}

// The request of the simple listing: December 2024 calculated, the value bases VO and AD.
inline constexpr char kPedidoBensSimples[] =
    "DT_CALCULO=12/2024\ncalcul=1\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\nreldat=0\nCRED_PIS_COFINS=9\n";

// Report 19: per asset its header (band 1: code and description, accounts, plant and location,
// acquisition day and its UFIR value, the estimated end of its depreciation and its last
// write-off), the months of the calculation period with their values (band 2) and their
// write-offs and sales (band 3), the estimated end (band 4), the period's balances month by
// month (bands 5 and 6), the closing values (band 7) and its transactions (band 9); band 8
// after the last card.
inline std::string LayoutFicha()
{
    const auto linha = [](const std::string& item, int n) { return NaLinha(item, n); };
    return "# Ficha do bem: dados do bem, valores mês a mês do período de cálculo e suas transações.\n" +
           CabecalhoDemo("Ficha do Bem", "Patrimônio - Ficha do bem", 132) +
           // Band 1: the asset.
           TextoLayout(1, "Bem:", 1, 1) + ItemLayout(505, "codigo", "", 1, 12, 11, 16) +
           ItemLayout(1013, "descricao", "", 1, 30, 11, 60) +
           linha(TextoLayout(2, "Conta:", 1, 1), 2) + linha(ItemLayout(301, "conta", "", 1, 12, 11, 14), 2) +
           linha(ItemLayout(302, "nomeConta", "", 1, 27, 11, 40), 2) +
           linha(TextoLayout(3, "Gerencial:", 1, 70), 2) + linha(ItemLayout(351, "gerencial", "", 1, 81, 11, 12), 2) +
           linha(ItemLayout(352, "nomeGerencial", "", 1, 94, 11, 30), 2) +
           linha(TextoLayout(4, "Planta:", 1, 1), 3) + linha(ItemLayout(1301, "planta", "", 1, 12, 11, 10), 3) +
           linha(ItemLayout(1302, "nomePlanta", "", 1, 23, 11, 40), 3) +
           linha(TextoLayout(5, "Local:", 1, 70), 3) + linha(ItemLayout(1351, "local", "", 1, 81, 11, 10), 3) +
           linha(ItemLayout(1352, "nomeLocal", "", 1, 94, 11, 30), 3) +
           linha(TextoLayout(6, "Aquisição:", 1, 1), 4) + linha(ItemLayout(1010, "aquisicao", "", 1, 12, 8, 10), 4) +
           linha(TextoLayout(7, "UFIR na aquisição:", 1, 25), 4) +
           linha(ItemNumero(1752, "ufir", "", 1, 44, 16, 10, 4), 4) +
           linha(TextoLayout(8, "Fim estimado:", 1, 70), 4) + linha(ItemLayout(66, "fim", "", 1, 84, 8, 10), 4) +
           linha(TextoLayout(9, "Última baixa:", 1, 97), 4) + linha(ItemLayout(67, "baixa", "", 1, 111, 8, 10), 4) +
           linha(TextoLayout(10, "Mês", 1, 3), 6) + linha(TextoLayout(11, "Valor", 1, 25), 6) +
           linha(TextoLayout(12, "Depr. do mês", 1, 33), 6) + linha(TextoLayout(13, "Depr. acum.", 1, 49), 6) +
           linha(TextoLayout(14, "Residual", 1, 67), 6) + linha(TextoLayout(15, "Venda", 1, 85), 6) +
           // Bands 2 and 3: the months and their write-offs and sales.
           ItemLayout(9, "mes", "", 2, 3, 11, 5) + ItemValor(1070, "valor", "", 2, 16) +
           ItemValor(1072, "doMes", "", 2, 31) + ItemValor(1075, "acumulada", "", 2, 46) +
           ItemValor(1073, "residual", "", 2, 61) + ItemLayout(51, "tipo", "", 3, 5, 11, 11) +
           ItemValor(1518, "valorTipo", "", 3, 16) + ItemValor(1519, "depreciacaoTipo", "", 3, 46) +
           ItemValor(1526, "residualTipo", "", 3, 61) + ItemValor(1533, "venda", "", 3, 76) +
           // Band 4: the estimated end; bands 5 to 7: the balances and the closing values.
           TextoLayout(16, "Fim estimado da depreciação:", 4, 3) + ItemLayout(66, "fimEstimado", "", 4, 32, 8, 10) +
           TextoLayout(17, "Saldo em", 5, 3) + ItemLayout(9, "mesSaldo", "", 5, 12, 11, 5) +
           ItemValor(1070, "valorSaldo", "", 5, 17, 13) + ItemValor(1073, "residualSaldo", "", 5, 61) +
           ItemLayout(51, "tipoSaldo", "", 6, 5, 11, 11) + ItemValor(1518, "valorTipoSaldo", "", 6, 16) +
           ItemValor(1526, "residualTipoSaldo", "", 6, 61) + TextoLayout(18, "Situação final", 7, 3) +
           ItemValor(1070, "valorFinal", "", 7, 17, 13) + ItemValor(1075, "acumuladaFinal", "", 7, 46) +
           ItemValor(1073, "residualFinal", "", 7, 61) + linha(TextoLayout(20, "Transações", 7, 3), 3) +
           linha(TextoLayout(21, "Filial de origem", 7, 15), 3) + linha(TextoLayout(22, "Filial de destino", 7, 47), 3) +
           linha(TextoLayout(23, "Valor", 7, 87), 3) + linha(TextoLayout(24, "Depreciação", 7, 96), 3) +
           // Band 9: the transactions; band 8: the end.
           ItemLayout(1517, "data", "", 9, 3, 8, 10) + ItemLayout(1547, "filialOrigem", "", 9, 15, 11, 30) +
           ItemLayout(1548, "filialDestino", "", 9, 47, 11, 30) + ItemValor(1518, "valorTransacao", "", 9, 78) +
           ItemValor(1519, "depreciacaoTransacao", "", 9, 93) +
           TextoLayout(19, "*** Fim das fichas ***", 8, 1);
}

// The request of the demo's card: the injection moulding machine bought in January 2025 (asset
// 45), the months of 2025, with its write-offs and its partial sale.
inline constexpr int kBemFichaDemo = 45;
inline constexpr char kPedidoFicha[] = "SetRegistroPosicoesBens=45\nDT_CALCULO=12/2025\ncalcul=1\nvalori=1\n"
                                       "DCP_REL_PARAMETROS.adicao=1\ndcalde=01/2025\ndcalat=12/2025\n";

// Report 6: a principal (band 1) before the first of its assets listed, each asset and each
// agregado it has (band 2) with its original value, a rule and the closing line.
inline std::string LayoutAgregados()
{
    return "# Bens com agregados: cada bem principal, seus agregados e o próprio bem.\n" +
           CabecalhoDemo("Bens com Agregados", "Patrimônio - Bens com agregados", 132) +
           TextoLayout(1, "Principal:", 1, 1) + ItemLayout(505, "principal", "", 1, 12, 11, 16) +
           ItemLayout(1013, "descricaoPrincipal", "", 1, 30, 11, 50) +
           ItemValor(1070, "valorPrincipal", "", 1, 88) +
           ItemLayout(505, "codigo", "Espécie-Código", 2, 3, 11, 16) +
           ItemLayout(1013, "descricao", "Descrição", 2, 21, 11, 50) +
           ItemLayout(500, "base", "VB", 2, 73, 11, 2) + ItemValor(1070, "valor", "Valor Original", 2, 88) +
           TextoLayout(2, std::string(130, '-'), 3, 1) +
           TextoLayout(3, "*** Fim da relação de bens com agregados ***", 99, 1);
}

// The request of the demo's agregados: the bottling line of 2025 and its two agregados (the
// assets from 46 on), with the values of their own records.
inline constexpr int kPrimeiroAgregadoDemo = 46;
inline constexpr char kPedidoAgregados[] = "BEM_INI=46\nDT_CALCULO=12/2025\ncalcul=0\nvalori=1\n";
// ---- Assets by chart level (8 and 9) and the PIS/COFINS credits -------------------------------

// The asset line (band 2) with its values and transactions (band 3), the movement totals (band
// 4), the level totals (band 5), the break totals with the break's code and name (band 6) and
// the ends (bands 7 and 99) of the chart-level listings. The titles above an account print
// their headers too and the accounts follow on the same pages ("*a" flags 1 and 1).
inline std::string LayoutPlano(const std::string& titulo, const std::string& rodape, const std::string& descricao)
{
    return "# " + descricao + "\n" + CabecalhoDemo(titulo, rodape, 120) + TextoLayout(1, "Conta:", 1, 1) +
           ItemLayout(301, "classificacao", "", 1, 8, 11, 14) + ItemLayout(300, "conta", "", 1, 23, 11, 12) +
           ItemLayout(302, "nomeConta", "", 1, 36, 11, 40) + ItemLayout(1000, "codigo", "Código", 2, 3, 11, 8) +
           ItemLayout(500, "base", "TV", 2, 12, 11, 2) + ItemLayout(1013, "descricao", "Descrição", 2, 15, 11, 40) +
           ItemLayout(1101, "especie", "Espécie", 2, 56, 11, 8) + ItemNumero(1005, "filial", "Fil", 2, 66, 0, 3, 0) +
           ValoresNivel(2, true) + ItemLayout(1517, "data", "", 3, 12, 8, 10) +
           ItemLayout(1500, "movimento", "", 3, 23, 11, 25) + ItemLayout(1513, "historico", "", 3, 49, 11, 26) +
           ItemValor(1518, "valorMovimento", "", 3, 76) + ItemLayout(9, "rotuloMovimento", "", 4, 3, 11, 30) +
           ItemValor(1518, "totalMovimento", "", 4, 76) + ItemLayout(9, "rotuloQuebra", "", 6, 3, 11, 21) +
           ItemLayout(300, "quebra", "", 6, 25, 11, 12) + ItemLayout(302, "nomeQuebra", "", 6, 38, 11, 36) +
           ValoresNivel(6, false) + ItemLayout(9, "rotuloNivel", "", 5, 1, 11, 23) +
           ItemLayout(301, "nivel", "", 5, 25, 11, 12) + ItemLayout(302, "nomeNivel", "", 5, 38, 11, 36) +
           ValoresNivel(5, false) + TextoLayout(7, std::string(120, '='), 7, 1) +
           TextoLayout(9, "Fim do relatório.", 99, 1) + "*a|1|1\n";
}

// Report 8: the assets under the accounts of the asset chart.
inline std::string LayoutPlanoBens()
{
    return LayoutPlano("Bens por Conta Patrimonial", "Patrimônio - Bens por nível do plano patrimonial",
                       "Bens por conta do plano patrimonial, com as transações, os totais de movimento e as quebras.");
}

// Report 9: the assets under the accounts of the managerial chart.
inline std::string LayoutPlanoGerencial()
{
    return LayoutPlano("Bens por Conta Gerencial", "Patrimônio - Bens por nível do plano gerencial",
                       "Bens por conta gerencial, com as transações, os totais de movimento e as quebras.");
}

// A credit line: its kind, the asset's description, its account, the base and credit of PIS
// and of COFINS; band 89 the credits on depreciation, band 91 those on the acquisition value.
inline std::string LinhaCredito(int faixa)
{
    const std::string f = std::to_string(faixa);
    return ItemLayout(1013, "descricao" + f, "", faixa, 14, 11, 34) + ItemLayout(301, "conta" + f, "", faixa, 49, 11, 10) +
           ItemNumero(3758, "basePis" + f, "", faixa, 60, 6, 12, 2) + ItemNumero(3766, "pis" + f, "", faixa, 73, 6, 10, 2) +
           ItemNumero(3759, "baseCofins" + f, "", faixa, 84, 6, 12, 2) +
           ItemNumero(3767, "cofins" + f, "", faixa, 97, 6, 10, 2);
}

// Report 8 with items in bands 89 and 91: the PIS/COFINS credit listing of the calculation
// month in place of the assets.
inline std::string LayoutCreditosPisCofins()
{
    return "# Créditos de PIS/COFINS do mês: sobre a depreciação e sobre o valor de aquisição.\n" +
           CabecalhoDemo("Créditos de PIS/COFINS", "Patrimônio - Créditos de PIS/COFINS", 110) +
           TextoLayout(1, "Depreciação", 89, 1) + LinhaCredito(89) + TextoLayout(2, "Aquisição", 91, 1) +
           LinhaCredito(91) + TextoLayout(3, "Fim do relatório.", 99, 1);
}

// The requests, of the records VO and AD with the values of December 2024 and the transactions
// of 2022 to 2024: report 8 in species order broken by species, and in order of acquisition
// broken by month; report 9 in branch order broken by branch, and in location order broken by
// location. The credit listing of December 2024.
#define QK_PEDIDO_PLANO_DEMO                                                                                  \
    "CRED_PIS_COFINS=9\nDT_CALCULO=12/2024\ncalcul=1\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\nNivel=99\n"    \
    "datinit=01/01/2022\n"                                                                                  \
    "datfimt=31/12/2024\nbemvto=1\nbemvpa=1\nbembto=1\nbembpa=1\nbemtra=1\nbemdes=1\nbemagl=1\n"
inline constexpr char kPedidoPlanoBens[] = QK_PEDIDO_PLANO_DEMO "ordem_quebra=1\nmParam_Sort=17,1,3,4\n";
inline constexpr char kPedidoPlanoBensMes[] = QK_PEDIDO_PLANO_DEMO "ordem_quebra=3\nmParam_Sort=10,1,3,4\n";
inline constexpr char kPedidoPlanoGerencial[] = QK_PEDIDO_PLANO_DEMO "ordem_quebra=2\nmParam_Sort=5,1,3,4\n";
inline constexpr char kPedidoPlanoGerencialLocal[] = QK_PEDIDO_PLANO_DEMO "ordem_quebra=4\nmParam_Sort=9,1,3,4\n";
#undef QK_PEDIDO_PLANO_DEMO
inline constexpr char kPedidoCreditosPisCofins[] = "DT_CALCULO=12/2024\n";

// The grouped listings (Agrupa): the same layouts, one line per asset code, over the moulds of
// 2025 whose codes have records of several value bases (the asset ids whose codes bound the
// range). Report 8 with the calculated values of December 2025 in code order broken by species;
// report 9 with the records' own values, broken by branch.
inline constexpr int kPrimeiroAgrupadoDemo = 49;
inline constexpr int kUltimoAgrupadoDemo = 56;
#define QK_PEDIDO_AGRUPADO_DEMO                                                                              \
    "Agrupa=1\nBEM_INI=49\nBEM_FIM=56\nDT_CALCULO=12/2025\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\nlautec=1\n" \
    "CRED_PIS_COFINS=9\nNivel=99\nmParam_Sort=1,3,4\n"
inline constexpr char kPedidoPlanoBensAgrupado[] = QK_PEDIDO_AGRUPADO_DEMO "calcul=1\nordem_quebra=1\n";
inline constexpr char kPedidoPlanoGerencialAgrupado[] = QK_PEDIDO_AGRUPADO_DEMO "calcul=0\nordem_quebra=2\n";
#undef QK_PEDIDO_AGRUPADO_DEMO

// ---- Register lists (33 to 36) and asset movements by location (37) ------------------------

// Report 33: per managerial account of the list register its number of employees (3851) and
// its cost center (3852).
inline std::string LayoutListaGerencial()
{
    return "# Contas gerenciais da lista: funcionários e centro de custo de cada conta.\n" +
           CabecalhoDemo("Lista de Contas Gerenciais", "Patrimônio - Listas de contas") +
           ItemLayout(351, "classificacao", "Conta", 1, 1, 11, 10) + ItemLayout(352, "nome", "Descrição", 1, 12, 11, 30) +
           ItemLayout(3851, "funcionarios", "Funcionários", 1, 44, 11, 12) +
           ItemLayout(3852, "centroCusto", "C. Custo", 1, 58, 11, 8);
}

// Report 34: the managerial account (band 1) and the accounting account it posts to (band 2).
inline std::string LayoutGerencialContabil()
{
    return "# Contas gerenciais com a conta contábil de cada uma.\n" +
           CabecalhoDemo("Contas Gerenciais e Contábeis", "Patrimônio - Listas de contas") +
           ItemLayout(351, "classificacaoG", "Conta Gerencial", 1, 1, 11, 16) +
           ItemLayout(352, "nomeG", "", 1, 18, 11, 30) + TextoLayout(1, "Contábil:", 2, 5) +
           ItemLayout(301, "classificacao", "", 2, 15, 11, 12) + ItemLayout(302, "nome", "", 2, 28, 11, 30);
}

// Report 35: the accounting account of each Plano Patrimonial account (band 1) and its links
// (band 2) with their share.
inline std::string LayoutContaCPContabil()
{
    return "# Contas patrimoniais com as contas contábeis vinculadas e o percentual de cada vínculo.\n" +
           CabecalhoDemo("Contas Patrimoniais e Contábeis", "Patrimônio - Listas de contas") +
           ItemLayout(301, "classificacao", "Conta", 1, 1, 11, 12) + ItemLayout(302, "nome", "Descrição", 1, 14, 11, 30) +
           TextoLayout(1, "vínculo", 2, 5) + ItemLayout(301, "classificacaoVinculo", "", 2, 14, 11, 12) +
           ItemLayout(302, "nomeVinculo", "", 2, 27, 11, 30) + ItemValor(3861, "percentual", "Percentual", 2, 60, 10);
}

// Report 36: the bindings of the asset-chart accounts to managerial accounts: the account
// through its accounting account (band 1), the first managerial account (band 2) and the
// second (band 3).
inline std::string LayoutContaCPGerencial()
{
    return "# Contas patrimoniais com as contas gerenciais vinculadas a cada uma.\n" +
           CabecalhoDemo("Contas Patrimoniais e Gerenciais", "Patrimônio - Listas de contas") +
           ItemLayout(301, "classificacao", "Conta", 1, 1, 11, 12) + ItemLayout(302, "nome", "Descrição", 1, 14, 11, 30) +
           ItemLayout(351, "gerencial", "Gerencial", 2, 5, 11, 10) + ItemLayout(352, "nomeGerencial", "", 2, 16, 11, 30) +
           TextoLayout(1, "com", 3, 9) + ItemLayout(351, "gerencial2", "", 3, 13, 11, 10) +
           ItemLayout(352, "nomeGerencial2", "", 3, 24, 11, 30);
}

// Report 7: each asset-chart account (band 1: its accounting account, the nature) and its
// posting links (band 2): code, value bases (the first letter: the variable keeps one), value
// kind, the codes of the twelve accounting accounts a link names, the branch and the first
// option. 132 columns.
inline std::string LayoutPlanoCP()
{
    std::string layout = "# Contas patrimoniais com os vínculos de contabilização de cada uma.\n" +
                         CabecalhoDemo("Vínculos de Contabilização do Plano Patrimonial",
                                       "Patrimônio - Listas de contas", 132) +
                         ItemLayout(301, "classificacao", "Conta", 1, 1, 11, 12) +
                         ItemLayout(302, "nome", "Descrição", 1, 14, 11, 30) +
                         ItemLayout(1614, "natureza", "Natureza", 1, 46, 11, 8) +
                         ItemLayout(1621, "vinculo", "Vínculo", 2, 5, 11, 9) +
                         ItemLayout(1620, "bases", "B", 2, 15, 11, 1) +
                         ItemLayout(1634, "tipoValor", "Tipo de valor", 2, 17, 11, 19);
    // The codes in the order of the texts: the second group's first two accounts come as its
    // second, then its first.
    constexpr const char* kTitulos[12] = {"Déb.1", "Déb.2", "Déb.3", "Déb.4", "Déb.5", "Déb.6",
                                          "Cré.2", "Cré.1", "Cré.3", "Cré.4", "Cré.5", "Cré.6"};
    for (int i = 0; i < 12; ++i)
        layout += ItemLayout(1622 + i, "conta" + std::to_string(i + 1), kTitulos[i], 2, 38 + 7 * i, 11, 6);
    return layout + ItemLayout(2157, "filial", "Fil", 2, 123, 4, 3) + ItemLayout(2160, "gerencial", "G", 2, 128, 11, 1);
}

// Report 39: gathers the month's posted asset values by account and prints nothing; the
// layout is only what the request names.
inline std::string LayoutContabilizadoPorConta()
{
    return "# Bens contabilizados por conta: o relatório reúne os lançamentos do mês e não imprime nada.\n" +
           CabecalhoDemo("Bens Contabilizados por Conta", "Patrimônio - Contabilização");
}

// The calculation month of the notebook with its parts.
inline constexpr char kPedidoContabilizadoPorConta[] = "DT_CALCULO=04/2022\n";

// Report 37: the location (band 1), the asset of each group with its account (band 2) and each
// movement item (band 3): its day and hour, the day it came back, whether it is still out, the
// quantity, the document and the user.
inline std::string LayoutMovBensLocal()
{
    return "# Movimentação de bens por local: cada bem com as suas saídas no período.\n" +
           CabecalhoDemo("Movimentação de Bens por Local", "Patrimônio - Movimentação de bens", 100) +
           TextoLayout(1, "Local:", 1, 1) + ItemLayout(1351, "local", "", 1, 8, 11, 8) +
           ItemLayout(1352, "descricaoLocal", "", 1, 17, 11, 30) + ItemLayout(1000, "codigo", "Bem", 2, 3, 11, 8) +
           ItemLayout(1013, "descricao", "Descrição", 2, 12, 11, 40) + ItemLayout(301, "conta", "Conta", 2, 53, 11, 12) +
           ItemLayout(2316, "saida", "", 3, 5, 8, 10) + ItemLayout(2317, "hora", "", 3, 16, 17, 8) +
           ItemLayout(2318, "retorno", "", 3, 25, 8, 10) + ItemLayout(2319, "fora", "", 3, 36, 11, 1) +
           ItemLayout(2320, "quantidade", "", 3, 38, 4, 4) + ItemLayout(2321, "documento", "", 3, 44, 11, 4) +
           ItemLayout(2322, "usuario", "", 3, 49, 11, 6);
}

// The movements of 2024.
inline constexpr char kPedidoMovBensLocal[] = "datini=01/01/2024\ndatfim=31/12/2024\n";

// ---- Ledgers (13) -----------------------------------------------------------------------------

// An item at a line of its band: text (type 11, left aligned) or money (type 16, right aligned,
// `decimais` decimals); a literal text when `texto` is given (code 1).
inline std::string ItemNaLinha(int codigo, const std::string& nome, const std::string& titulo, int faixa, int linha,
                               int coluna, int largura, int decimais = -1, const std::string& texto = "")
{
    const bool valor = decimais >= 0;
    const std::string l = std::to_string(largura);
    const std::string valores[] = {std::to_string(codigo), nome, titulo, std::to_string(faixa), std::to_string(linha),
                                   std::to_string(coluna), valor ? "16" : "11", valor ? "d" : "e", valor ? "0" : "",
                                   valor ? std::to_string(decimais) : "", l, "1", l,
                                   "", "", "", "", "", "", "", "", "", "", texto, ""};
    std::string item = "C";
    for (const std::string& v : valores)
        item += "|" + v;
    return item + "\n";
}

// The line of bands 2 to 13: the date text (1700), the label (1701) and the three amounts
// (1702 to 1704); band 2 carries the captions and the index over the month (1750).
inline std::string LinhaRazao(int faixa)
{
    const bool titulos = faixa == 2;
    const std::string f = std::to_string(faixa);
    std::string texto = ItemNaLinha(1700, "data" + f, titulos ? "Data" : "", faixa, 1, 3, 5) +
                        ItemNaLinha(1701, "historico" + f, titulos ? "Histórico" : "", faixa, 1, 10, 50) +
                        ItemNaLinha(1702, "valor" + f, titulos ? "Valor" : "", faixa, 1, 62, 16, 2) +
                        ItemNaLinha(1703, "segundo" + f, titulos ? "Segundo valor" : "", faixa, 1, 80, 16, 2) +
                        ItemNaLinha(1704, "terceiro" + f, titulos ? "Terceiro valor" : "", faixa, 1, 98, 16, 2);
    if (titulos)
        texto += ItemNaLinha(1750, "indice", "Índice do mês", 2, 1, 116, 14, 4);
    return texto;
}

// Bands 14 (account) and 15 (branch): a heading, then the eleven labels with their totals
// (first amount; third amount where there is one; the period's depreciation also its second).
inline std::string TotaisRazao(int faixa, const std::string& titulo)
{
    struct Total {
        int rotulo, primeiro, segundo, terceiro;
    };
    constexpr Total totais[] = {{1800, 1801, 0, 1823}, {1802, 1803, 0, 1824}, {1804, 1805, 0, 1825},
                                {1806, 1807, 0, 1826}, {1808, 1809, 0, 1827}, {1810, 1811, 0, 0},
                                {1812, 1813, 1814, 1828}, {1815, 1816, 0, 1829}, {1817, 1818, 0, 1830},
                                {1819, 1820, 0, 0},       {1821, 1822, 0, 0}};
    const std::string f = std::to_string(faixa);
    std::string texto = ItemNaLinha(1, "titulo" + f, "", faixa, 1, 3, static_cast<int>(titulo.size()), -1,
                                    "f" + std::to_string(20 + faixa) + "-" + titulo);
    int linha = 2;
    for (const Total& t : totais) {
        const std::string n = f + "_" + std::to_string(linha);
        texto += ItemNaLinha(t.rotulo, "rotulo" + n, "", faixa, linha, 5, 50) +
                 ItemNaLinha(t.primeiro, "total" + n, "", faixa, linha, 62, 16, 2);
        if (t.segundo)
            texto += ItemNaLinha(t.segundo, "segundo" + n, "", faixa, linha, 80, 16, 2);
        if (t.terceiro)
            texto += ItemNaLinha(t.terceiro, "terceiro" + n, "", faixa, linha, 98, 16, 2);
        ++linha;
    }
    return texto;
}

// Report 13: per account (band 1: classification, code and name) and month its summary block,
// the account's totals (band 14) and the branch's (band 15); in the per-branch mode each branch
// between band 16 (its complementary data) and band 17.
inline std::string LayoutRazao()
{
    std::string texto = "# Razão contábil: por conta e mês o saldo anterior, os movimentos, a depreciação e o "
                        "valor líquido.\n" +
                        CabecalhoDemo("Razão Contábil", "Patrimônio - Razão por conta", 132) +
                        ItemNaLinha(1, "conta", "", 1, 1, 1, 6, -1, "f10-Conta:") +
                        ItemNaLinha(301, "classificacao", "", 1, 1, 8, 14) + ItemNaLinha(300, "codigo", "", 1, 1, 23, 12) +
                        ItemNaLinha(302, "nome", "", 1, 1, 36, 40);
    for (int faixa = 2; faixa <= 13; ++faixa)
        texto += LinhaRazao(faixa);
    texto += TotaisRazao(14, "Totais da conta") + TotaisRazao(15, "Totais da filial");
    texto += ItemNaLinha(1, "filial", "", 16, 1, 1, 7, -1, "f11-Filial:") + ItemNaLinha(863, "dadosFilial", "", 16, 1, 9, 60) +
             ItemNaLinha(1, "fimFilial", "", 17, 1, 1, 20, -1, "f12-" + std::string(20, '='));
    return texto;
}

// What the ledger's request files add: March to May 2023, the original values (VO), all branches
// together or each branch separately.
inline constexpr char kPedidoRazao[] = "datini=03/2023\ndatfim=05/2023\nvalori=1\nTipoFilial=0\nTipoEmissao=0\n";
inline constexpr char kPedidoRazaoFiliais[] = "datini=03/2023\ndatfim=05/2023\nvalori=1\nTipoFilial=0\nTipoEmissao=1\n";

// Report 23: per managerial account (band 1: classification, code and name) and month its
// summary block, the account's totals (band 14) and the whole report's (band 15).
inline std::string LayoutRazaoGerencial()
{
    std::string texto = "# Razão gerencial: por conta gerencial e mês o saldo anterior, os movimentos, a depreciação e o "
                        "valor líquido.\n" +
                        CabecalhoDemo("Razão Gerencial", "Patrimônio - Razão por conta gerencial", 132) +
                        ItemNaLinha(1, "conta", "", 1, 1, 1, 6, -1, "f10-Conta:") +
                        ItemNaLinha(301, "classificacao", "", 1, 1, 8, 14) + ItemNaLinha(300, "codigo", "", 1, 1, 23, 12) +
                        ItemNaLinha(302, "nome", "", 1, 1, 36, 40);
    for (int faixa = 2; faixa <= 13; ++faixa)
        texto += LinhaRazao(faixa);
    return texto + TotaisRazao(14, "Totais da conta") + TotaisRazao(15, "Totais do relatório");
}

// March to May 2023, the original values (VO), every managerial account.
inline constexpr char kPedidoRazaoGerencial[] = "datini=03/2023\ndatfim=05/2023\nvalori=1\n";

// Report 31: per asset-chart account and month its summary block, the account's totals (band
// 14) and the whole report's (band 15).
inline std::string LayoutResumoNivel()
{
    std::string texto = "# Resumo por conta: por conta e mês o saldo anterior, os movimentos, a depreciação e o "
                        "valor líquido.\n" +
                        CabecalhoDemo("Resumo por Conta", "Patrimônio - Resumo por conta", 132) +
                        ItemNaLinha(1, "conta", "", 1, 1, 1, 6, -1, "f10-Conta:") +
                        ItemNaLinha(301, "classificacao", "", 1, 1, 8, 14) + ItemNaLinha(300, "codigo", "", 1, 1, 23, 12) +
                        ItemNaLinha(302, "nome", "", 1, 1, 36, 40);
    for (int faixa = 2; faixa <= 13; ++faixa)
        texto += LinhaRazao(faixa);
    return texto + TotaisRazao(14, "Totais da conta") + TotaisRazao(15, "Totais do relatório");
}

// March to May 2023, the original values (VO), every account of the asset chart.
inline constexpr char kPedidoResumoNivel[] = "datini=03/2023\ndatfim=05/2023\nvalori=1\n";

// ---- Managerial composition (10) -------------------------------------------------------------

// A money item that also adds its value into the accumulator `acumulador` (a double of 10001 on).
inline std::string ItemValorSomado(int codigo, const std::string& nome, const std::string& titulo, int faixa,
                                   int coluna, int acumulador)
{
    std::string linha = ItemValor(codigo, nome, titulo, faixa, coluna);
    linha.insert(linha.size() - 1, "|2-" + std::to_string(acumulador));
    return linha;
}

// Report 10: the group headers (bands 1 and 2), one line per asset with its values (band 3),
// its transactions of the period (band 4), a rule under each inner and outer group (bands 6 and
// 5, the other way round by managerial account), the grand totals of the original value and of
// the residual value (band 7) and the end (band 99, by account only). `porConta`: the composition by account (outer group the account,
// in 301 and 302; inner the managerial account in 351 and 352), else by managerial account
// (outer the managerial account, in 301 and 302; inner the account, in 351 and 352).
inline std::string LayoutCompGerencial(bool porConta)
{
    const std::string externo = porConta ? "Conta:" : "Centro de custo:";
    const std::string interno = porConta ? "Centro de custo:" : "Conta:";
    return std::string("# Composição gerencial: ") +
           (porConta ? "por conta, os centros de custo de cada conta" : "por centro de custo, as contas de cada um") +
           ", cada bem com suas transações do período.\n" +
           CabecalhoDemo(porConta ? "Composição Gerencial por Conta" : "Composição Gerencial por Centro de Custo",
                         "Patrimônio - Composição gerencial", 132) +
           TextoLayout(1, externo, 1, 1) + ItemLayout(301, "classificacao", "", 1, 18, 11, 12) +
           ItemLayout(302, "nome", "", 1, 31, 11, 40) + TextoLayout(2, interno, 2, 3) +
           ItemLayout(351, "classificacaoInterna", "", 2, 20, 11, 12) + ItemLayout(352, "nomeInterno", "", 2, 33, 11, 40) +
           ItemLayout(505, "codigo", "Espécie-Código", 3, 5, 11, 14) + ItemLayout(504, "descricao", "Descrição", 3, 20, 11, 40) +
           ItemLayout(503, "natureza", "N", 3, 61, 11, 2) + ItemLayout(500, "base", "VB", 3, 64, 11, 2) +
           ItemValorSomado(1070, "original", "Valor Original", 3, 67, 10001) +
           ItemValor(1071, "depreciacao", "Depr. Acum.", 3, 82) +
           ItemValorSomado(1073, "residual", "Residual", 3, 97, 10002) +
           ItemLayout(1517, "data", "", 4, 7, 8, 10) + ItemLayout(1500, "tipo", "", 4, 18, 11, 23) +
           ItemLayout(1513, "historico", "", 4, 42, 11, 24) + ItemValor(1518, "valorTransacao", "", 4, 67) +
           // The inner group's footer a short rule, the outer group's a long one.
           TextoLayout(3, std::string(40, '-'), porConta ? 6 : 5, 3) +
           TextoLayout(4, std::string(130, '-'), porConta ? 5 : 6, 1) +
           TextoLayout(5, "Total geral:", 7, 5) + ItemNumero(10001, "totalOriginal", "", 7, 67, 7, 14, 2) +
           ItemNumero(10002, "totalResidual", "", 7, 97, 7, 14, 2) + TextoLayout(6, "Fim do relatório.", 99, 1);
}

inline std::string LayoutCompGerencialConta()
{
    return LayoutCompGerencial(true);
}

inline std::string LayoutCompGerencialCentro()
{
    return LayoutCompGerencial(false);
}

// The requests: the values of December 2024 calculated, the value bases of the demo's assets,
// the transactions of every kind in 2024; by account or by managerial account.
inline constexpr char kPedidoCompGerencialConta[] =
    "DT_CALCULO=12/2024\ncalcul=1\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\nCRED_PIS_COFINS=9\ndatinit=01/01/2024\n"
    "datfimt=31/12/2024\nbemvto=1\nbemvpa=1\nbembto=1\nbembpa=1\nbemtra=1\nbemdes=1\nbemagl=1\ncomposicao_conta=0\n";
inline constexpr char kPedidoCompGerencialCentro[] =
    "DT_CALCULO=12/2024\ncalcul=1\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\nCRED_PIS_COFINS=9\ndatinit=01/01/2024\n"
    "datfimt=31/12/2024\nbemvto=1\nbemvpa=1\nbembto=1\nbembpa=1\nbemtra=1\nbemdes=1\nbemagl=1\ncomposicao_conta=1\n";

// ---- Assets by account in foreign currency (14 to 18) --------------------------------------------

// The original value (1070) and the accumulated depreciation (1071) of a line or total, the
// depreciation converted into the first two currencies of the request (1851, 1853) and its
// proportional values there (1852, 1854: the share of 1075 in it, none in the demo).
inline std::string ValoresMoedas(int faixa, bool titulos)
{
    const auto t = [&](const char* texto) { return titulos ? std::string(texto) : std::string(); };
    return ItemValor(1070, "original", t("Valor Original"), faixa, 52) +
           ItemValor(1071, "depreciacao", t("Depr. Acum."), faixa, 67) +
           ItemValor(1851, "moeda1", t("Moeda 1"), faixa, 82) + ItemValor(1852, "proporcional1", t("Prop. 1"), faixa, 97) +
           ItemValor(1853, "moeda2", t("Moeda 2"), faixa, 112) + ItemValor(1854, "proporcional2", t("Prop. 2"), faixa, 127);
}

// Report 14: the account's levels (band 1), one line per asset with its values and its
// depreciation in two other currencies (band 2), its movements with their depreciation
// converted at the asset's day (band 3), the account's movement totals (band 4), and the group and level
// totals (band 5). The titles print their headers too and the accounts follow on the same
// pages ("*a" flags 1 and 1).
inline std::string LayoutMoedas()
{
    return "# Bens por conta patrimonial com a depreciação em duas moedas: cada bem, seus movimentos, "
           "os totais do grupo e da conta.\n" +
           CabecalhoDemo("Bens por Conta em Moeda Estrangeira", "Patrimônio - Bens em moeda estrangeira", 150) +
           TextoLayout(1, "Conta:", 1, 1) + ItemLayout(301, "classificacao", "", 1, 8, 11, 14) +
           ItemLayout(300, "conta", "", 1, 23, 11, 12) + ItemLayout(302, "nomeConta", "", 1, 36, 11, 40) +
           ItemLayout(1000, "codigo", "Código", 2, 3, 11, 8) + ItemLayout(500, "base", "TV", 2, 12, 11, 2) +
           ItemLayout(1013, "descricao", "Descrição", 2, 15, 11, 35) + ValoresMoedas(2, true) +
           ItemLayout(1517, "data", "", 3, 5, 8, 10) + ItemLayout(1500, "movimento", "", 3, 16, 11, 15) +
           ItemLayout(1513, "historico", "", 3, 32, 11, 19) + ItemValor(1518, "valorMovimento", "", 3, 52) +
           ItemValor(1519, "depreciacaoMovimento", "", 3, 67) + ItemValor(1851, "movimentoMoeda1", "", 3, 82) +
           ItemValor(1852, "depreciacaoMovimentoMoeda1", "", 3, 97) + ItemValor(1853, "movimentoMoeda2", "", 3, 112) +
           ItemValor(1854, "depreciacaoMovimentoMoeda2", "", 3, 127) +
           ItemLayout(9, "rotuloMovimento", "", 4, 3, 11, 30) + ItemValor(1518, "totalMovimento", "", 4, 52) +
           ItemValor(1519, "totalDepreciacaoMovimento", "", 4, 67) + ItemLayout(9, "rotulo", "", 5, 1, 11, 22) +
           ItemLayout(301, "total", "", 5, 24, 11, 12) + ItemLayout(302, "nomeTotal", "", 5, 37, 11, 14) +
           ValoresMoedas(5, false) + "*a|1|1\n";
}

// The requests: the values of December 2024 calculated, the movements of 2022 to 2024 of every
// kind, in the dollar and the euro; report 14 by species, 15 by branch, 16 by location; 17 by
// species too, only the species chosen (01.01 and 01.03), in the euro and then the dollar; 18
// without groups, in the euro alone.
#define QK_PEDIDO_MOEDAS_DEMO                                                                                  \
    "CRED_PIS_COFINS=9\nDT_CALCULO=12/2024\ncalcul=1\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\nNivel=99\n"    \
    "datinit=01/01/2022\ndatfimt=31/12/2024\nbemvto=1\nbemvpa=1\nbembto=1\nbembpa=1\nbemtra=1\nbemdes=1\n"  \
    "bemagl=1\niQtdMoedas=2\nmoeda1=DOLAR\nmoeda2=EURO\n"
inline constexpr char kPedidoMoedas[] = QK_PEDIDO_MOEDAS_DEMO "ordem_quebra=1\nmParam_Sort=17,1,3,4\n";
inline constexpr char kPedidoMoedasFilial[] = QK_PEDIDO_MOEDAS_DEMO "ordem_quebra=2\nmParam_Sort=5,1,3,4\n";
inline constexpr char kPedidoMoedasLocal[] = QK_PEDIDO_MOEDAS_DEMO "ordem_quebra=4\nmParam_Sort=9,1,3,4\n";
#undef QK_PEDIDO_MOEDAS_DEMO
#define QK_PEDIDO_MOEDAS_DEMO                                                                                  \
    "CRED_PIS_COFINS=9\nDT_CALCULO=12/2024\ncalcul=1\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\nNivel=99\n"    \
    "datinit=01/01/2022\ndatfimt=31/12/2024\nbemvto=1\nbemvpa=1\nbembto=1\nbembpa=1\nbemtra=1\nbemdes=1\n"  \
    "bemagl=1\n"
inline constexpr char kPedidoMoedasEspecies[] =
    QK_PEDIDO_MOEDAS_DEMO "iQtdMoedas=2\nmoeda1=EURO\nmoeda2=DOLAR\nordem_quebra=1\nmParam_Sort=17,1,3,4\n"
                          "SetPosicoesEspecies=101,103\n";
inline constexpr char kPedidoMoedasSemGrupo[] =
    QK_PEDIDO_MOEDAS_DEMO "iQtdMoedas=1\nmoeda1=EURO\nordem_quebra=0\nmParam_Sort=1,3,4\n";
#undef QK_PEDIDO_MOEDAS_DEMO

// ---- Asset listings by chart account and by managerial account -------------------------------
//
// Library classes of the report server that no report number selects: their layouts go with
// the tests that act as their creator, not into the demo's reports folder.

// A money item that also keeps a break total: printed by a band that closes the break.
inline std::string ItemValorQuebra(int codigo, const std::string& nome, const std::string& titulo, int faixa,
                                   int coluna, int largura = 14)
{
    std::string linha = ItemValor(codigo, nome, titulo, faixa, coluna, largura);
    std::size_t posicao = 0;
    for (int campo = 0; campo < 16; ++campo)   // the 16th field is the break-total flag
        posicao = linha.find('|', posicao) + 1;
    return linha.insert(posicao, "1");
}

// The account header (band 1), the asset line (band 2) with its texts and values, the species
// break (band 4: the species and, in the layout with subtotals, the break totals of the line's
// values), the account's end (band 5) and the report's (band 6); `faixa3` is band 3.
inline std::string LayoutListagemBens(const std::string& titulo, const std::string& rodape, const std::string& descricao,
                                      const std::string& faixa3)
{
    return "# " + descricao + "\n" + CabecalhoDemo(titulo, rodape, 120) + TextoLayout(1, "Conta:", 1, 1) +
           ItemLayout(301, "classificacao", "", 1, 8, 11, 14) + ItemLayout(300, "conta", "", 1, 23, 11, 12) +
           ItemLayout(302, "nomeConta", "", 1, 36, 11, 40) + ItemLayout(1000, "codigo", "Código", 2, 3, 11, 8) +
           ItemLayout(500, "base", "TV", 2, 12, 11, 2) + ItemLayout(505, "especieBem", "Espécie-Bem", 2, 15, 11, 14) +
           ItemLayout(1013, "descricao", "Descrição", 2, 30, 11, 30) + ItemNumero(1005, "filial", "Fil", 2, 61, 0, 3, 0) +
           ItemValorQuebra(1070, "original", "Valor Original", 2, 66) + ItemValor(1073, "depreciacao", "Depr. Acum.", 2, 81) +
           ItemValor(1083, "residual", "Residual", 2, 96) + faixa3 + TextoLayout(4, "Espécie", 4, 3) +
           ItemLayout(1101, "especie", "", 4, 11, 11, 8) + ItemLayout(1102, "nomeEspecie", "", 4, 20, 11, 40) +
           TextoLayout(5, std::string(110, '-'), 5, 1) + TextoLayout(6, "Fim do relatório.", 6, 1);
}

// Band 3 of a transaction: its day, kind, history and amount.
inline std::string TransacaoListagemBens()
{
    return ItemLayout(1517, "data", "", 3, 12, 8, 10) + ItemLayout(1500, "movimento", "", 3, 23, 11, 15) +
           ItemLayout(1513, "historico", "", 3, 39, 11, 26) + ItemValor(1518, "valorMovimento", "", 3, 66);
}

// By chart account, one layout for the three forms (0 each account on its pages with the
// transactions, 1 with species subtotals, 2 with species breaks).
inline std::string LayoutListagemPlanoBem()
{
    return LayoutListagemBens("Bens por Conta Patrimonial", "Patrimônio - Listagem de bens por conta",
                              "Bens por conta do plano patrimonial, com as transações e as quebras por espécie.",
                              TransacaoListagemBens());
}

// By managerial account: form 0 with the transactions; forms 1 and 2 print band 3 under each
// line, here the line's managerial account with its parallel description.
inline std::string LayoutListagemGerencialBem()
{
    return LayoutListagemBens("Bens por Conta Gerencial", "Patrimônio - Listagem de bens por conta gerencial",
                              "Bens por conta gerencial, com as transações.", TransacaoListagemBens());
}

inline std::string LayoutListagemGerencialBemEspecies()
{
    return LayoutListagemBens("Bens por Conta Gerencial", "Patrimônio - Listagem de bens por conta gerencial",
                              "Bens por conta gerencial, com a descrição paralela da conta e as quebras por espécie.",
                              TextoLayout(3, "Gerencial:", 3, 15) + ItemLayout(351, "classificacaoGerencial", "", 3, 26, 11, 10) +
                                  ItemLayout(352, "nomeGerencial", "", 3, 37, 11, 30) +
                                  ItemLayout(354, "paralela", "", 3, 68, 11, 40));
}

// ---- Asset listings by plant and by location --------------------------------------------------
//
// Library classes too (CMAPlantaBem, CMALocalBem): band 1 the plant or location, band 2 the
// asset with its values of the calculation month, band 3 each transaction of the period (its
// kind, history and amount 1535), band 5 a rule under the item, band 6 the end.
inline std::string CorpoListagemPlantaLocal()
{
    return ItemLayout(1000, "codigo", "Código", 2, 3, 11, 8) + ItemLayout(500, "base", "TV", 2, 12, 11, 2) +
           ItemLayout(1013, "descricao", "Descrição", 2, 15, 11, 36) + ItemLayout(1101, "especie", "Espécie", 2, 52, 11, 8) +
           ItemValor(1070, "original", "Valor Original", 2, 61) + ItemValor(1071, "depreciacao", "Depr. Acum.", 2, 76) +
           ItemValor(1083, "residual", "Residual", 2, 91) + ItemLayout(1517, "data", "", 3, 12, 8, 10) +
           ItemLayout(1500, "movimento", "", 3, 23, 11, 15) + ItemLayout(1513, "historico", "", 3, 39, 11, 36) +
           ItemValor(1535, "valorMovimento", "", 3, 76) + TextoLayout(5, std::string(120, '-'), 5, 1) +
           TextoLayout(6, "Fim do relatório.", 6, 1);
}

inline std::string LayoutListagemPlantaBem()
{
    return "# Bens por planta, uma planta por vez.\n" +
           CabecalhoDemo("Bens por Planta", "Patrimônio - Listagem de bens por planta", 120) +
           TextoLayout(1, "Planta:", 1, 1) + ItemLayout(1301, "planta", "", 1, 9, 11, 12) +
           ItemLayout(1302, "descricaoPlanta", "", 1, 22, 11, 40) + CorpoListagemPlantaLocal();
}

// The location's own code in its header, the municipality of the asset's localization in the
// line.
inline std::string LayoutListagemLocalBem()
{
    return "# Bens por local, com o município da localização.\n" +
           CabecalhoDemo("Bens por Local", "Patrimônio - Listagem de bens por local", 120) +
           TextoLayout(1, "Local:", 1, 1) + ItemLayout(1351, "local", "", 1, 8, 11, 12) +
           ItemLayout(1356, "codigoProprio", "", 1, 21, 11, 10) + ItemLayout(1352, "descricaoLocal", "", 1, 32, 11, 40) +
           ItemLayout(1407, "municipio", "Município", 2, 106, 11, 14) + CorpoListagemPlantaLocal();
}

struct LayoutDemo {
    const char* nome;
    std::string (*texto)();
    // The report number (hMetodoAcesso) that prints it; 0: the number its code reads as.
    int relatorio = 0;
    // Further "name=value" lines of its request file (each ended by a line feed), or null.
    const char* pedido = nullptr;
};

inline constexpr LayoutDemo kLayoutsDemo[] = {
    {"CP0003Especies.rel", &LayoutEspecies},
    {"CP0003EspeciesNatureza.rel", &LayoutEspeciesNatureza},
    {"CP0024Inventario.rel", &LayoutInventarioConta, 0, kPedidoInventarioConta},
    {"CP0025InventarioPlanta.rel", &LayoutInventarioPlanta, 0, kPedidoInventarioPlanta},
    {"CP0026InventarioLocal.rel", &LayoutInventarioLocal, 0, kPedidoInventarioLocal},
    {"CP0004Locais.rel", &LayoutLocais},
    {"CP0005Plantas.rel", &LayoutPlantas},
    {"CP0029Localizacoes.rel", &LayoutLocalizacoes},
    {"CP0027Composicao.rel", &LayoutComposicao, 27, kPedidoComposicaoContabil},
    {"CP0027ComposicaoGerencial.rel", &LayoutComposicao, 27, kPedidoComposicaoGerencial},
    {"CP0030ContaGerencial.rel", &LayoutContaGerencial, 30, kPedidoContaGerencial},
    {"CP0028ContasNivel.rel", &LayoutContasNivel, 28, kPedidoContasNivel},
    {"CP0030GerencialConta.rel", &LayoutGerencialConta, 30, kPedidoGerencialConta},
    {"CP0032Contabilizacao.rel", &LayoutContabilizacao, 32, kPedidoContabilizacao},
    {"CP0032ContabilizacaoSemPostar.rel", &LayoutContabilizacao, 32, kPedidoContabilizacaoSemPostar},
    {"CP0040ContabilDebito.rel", &LayoutContabilDebito, 40, kPedidoContabilDebito},
    {"CP0038ContaCalculo.rel", &LayoutContaCalculo, 38, kPedidoContaCalculo},
    {"CP0011BensPlanta.rel", &LayoutBensPlanta, 11, kPedidoBensPlanta},
    {"CP0012BensLocal.rel", &LayoutBensLocal, 12, kPedidoBensLocal},
    {"CP0013Razao.rel", &LayoutRazao, 13, kPedidoRazao},
    {"CP0013RazaoFiliais.rel", &LayoutRazao, 13, kPedidoRazaoFiliais},
    {"CP0023RazaoGerencial.rel", &LayoutRazaoGerencial, 23, kPedidoRazaoGerencial},
    {"CP0031ResumoNivel.rel", &LayoutResumoNivel, 31, kPedidoResumoNivel},
    {"CP0002Bens.rel", &LayoutBens, 2, kPedidoBens},
    {"CP0022BensSimples.rel", &LayoutBensSimples, 22, kPedidoBensSimples},
    {"CP0019Ficha.rel", &LayoutFicha, 19, kPedidoFicha},
    {"CP0006Agregados.rel", &LayoutAgregados, 6, kPedidoAgregados},
    {"CP0008PlanoBens.rel", &LayoutPlanoBens, 8, kPedidoPlanoBens},
    {"CP0008PlanoBensMes.rel", &LayoutPlanoBens, 8, kPedidoPlanoBensMes},
    {"CP0009PlanoGerencial.rel", &LayoutPlanoGerencial, 9, kPedidoPlanoGerencial},
    {"CP0009PlanoGerencialLocal.rel", &LayoutPlanoGerencial, 9, kPedidoPlanoGerencialLocal},
    {"CP0008CreditosPisCofins.rel", &LayoutCreditosPisCofins, 8, kPedidoCreditosPisCofins},
    {"CP0008PlanoBensAgrupado.rel", &LayoutPlanoBens, 8, kPedidoPlanoBensAgrupado},
    {"CP0009PlanoGerencialAgrupado.rel", &LayoutPlanoGerencial, 9, kPedidoPlanoGerencialAgrupado},
    {"CP0033ListaGerencial.rel", &LayoutListaGerencial, 33},
    {"CP0034GerencialContabil.rel", &LayoutGerencialContabil, 34},
    {"CP0035ContaCPContabil.rel", &LayoutContaCPContabil, 35},
    {"CP0036ContaCPGerencial.rel", &LayoutContaCPGerencial, 36},
    {"CP0007PlanoCP.rel", &LayoutPlanoCP, 7},
    {"CP0039ContabilizadoPorConta.rel", &LayoutContabilizadoPorConta, 39, kPedidoContabilizadoPorConta},
    {"CP0037MovBensLocal.rel", &LayoutMovBensLocal, 37, kPedidoMovBensLocal},
    {"CP0010CompGerencial.rel", &LayoutCompGerencialConta, 10, kPedidoCompGerencialConta},
    {"CP0010CompGerencialCentro.rel", &LayoutCompGerencialCentro, 10, kPedidoCompGerencialCentro},
    {"CP0020Depreciacao.rel", &LayoutDepreciacao, 20, kPedidoDepreciacao},
    {"CP0020DepreciacaoMes.rel", &LayoutDepreciacao, 21, kPedidoDepreciacao},
    {"CP0014Moedas.rel", &LayoutMoedas, 14, kPedidoMoedas},
    {"CP0014MoedasFilial.rel", &LayoutMoedas, 15, kPedidoMoedasFilial},
    {"CP0014MoedasLocal.rel", &LayoutMoedas, 16, kPedidoMoedasLocal},
    {"CP0014MoedasEspecies.rel", &LayoutMoedas, 17, kPedidoMoedasEspecies},
    {"CP0014MoedasSemGrupo.rel", &LayoutMoedas, 18, kPedidoMoedasSemGrupo},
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
           "\nsNomeMetodo=" + codigo + "\nsNomeArquivoADR=" + layout.nome + "\n" + (layout.pedido ? layout.pedido : "");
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
