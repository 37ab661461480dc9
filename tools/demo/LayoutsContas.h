// The demo's layouts of the account reports: composition and managerial accounts (27, 28, 30),
// postings and depreciation (32, 40, 38, 20), the ledgers (13, 23, 31) and the managerial
// composition (10), with their requests.
#pragma once

#include "tools/demo/ItensLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qk::demo {

// ---- Account reports (27 and 30) -----------------------------------------------------------

// The values of a line that the demo's account layouts show, with their captions: the first
// value code of the band (2001 line, 2021 group total, 2041 grand total) plus the value's
// number. The acquisitions are value 1 (the first totals of the assets' month calculation
// records, where the demo puts each asset's acquisition); value 3, the records' monetary
// correction, is not shown: the demo's assets have none.
struct ColunaValor {
    int valor;
    const char* titulo;
};
inline constexpr ColunaValor kColunasConta[] = {
    {0, "Saldo Anterior"}, {1, "Aquisições"}, {5, "Baixas"}, {2, "Transf. Entr."},
    {6, "Transf. Saída"},  {7, "Saldo Atual"}, {13, "Depr. Acum."}, {8, "Residual"},
};

// Page of 66 lines of 200 columns (landscape), emission date and time, page footer: eight
// amounts as wide as the totals of a whole company (kLarguraSoma) from column 47.
inline constexpr int kColunasContas = 200;
inline std::string CabecalhoContas(const std::string& titulo)
{
    return "*t|" + titulo + "\n*p|66|" + std::to_string(kColunasContas) +
           "|r|p|1\n*d|d|h\n*r|Patrimônio - Composição das contas\n";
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
                               coluna, kLarguraSoma);
            coluna += kLarguraSoma + 1;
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

// Report 28 (its acquisitions are value 2, as they are value 1 in 27 and 30): band 1 one line per
// asset-chart account (its accounting-chart account in 301 and
// 302) and one per title of the accounting chart when it closes, with the 28 values of the
// line from 2061; band 2 the grand total from 2091; band 6 crosses out the rest of a page
// before a total that does not fit (the fill text, variable 50); band 99 ends the report.
inline constexpr ColunaValor kColunasNivel[] = {
    {0, "Saldo Anterior"}, {2, "Aquisições"}, {10, "Baixas"},      {4, "Transf. Entr."},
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
                               coluna, kLarguraSoma);
            coluna += kLarguraSoma + 1;
        }
    }
    return texto + ItemLayout(50, "risco", "", 6, 1, 11, kColunasContas) + TextoLayout(2, "Fim do relatório", 99, 1);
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

// What the request files of the demo's account layouts add: the months of 2024 and the grouping.
inline constexpr char kPedidoComposicaoContabil[] = "datini=01/2024\ndatfim=12/2024\ncomposicao_conta=0\n";
inline constexpr char kPedidoComposicaoGerencial[] = "datini=01/2024\ndatfim=12/2024\ncomposicao_conta=1\n";
inline constexpr char kPedidoContaGerencial[] = "datini=01/2024\ndatfim=12/2024\ncomposicao_conta=0\n";
// Reports 20 and 21 over 2024, every value base, the branches the user may see together.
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
// 3 its managerial lines, band 10 the debit and credit totals; `titulo` the page's title.
inline std::string LayoutContabilizacao(const std::string& titulo)
{
    return "# Contabilização dos lançamentos do mês: os contabilizados e os não contabilizados com o motivo.\n" +
           CabecalhoLancamentos(titulo) + LinhaLancamento(1) + ItemLayout(50, "texto", "", 2, 1, 11, 130) +
           LinhaGerencial(3) + TextoLayout(1, "Totais a débito e a crédito:", 10, 55) +
           ItemValor(10001, "totalDebito", "", 10, 88) + ItemValor(10002, "totalCredito", "", 10, 104);
}

inline std::string LayoutContabilizacao()
{
    return LayoutContabilizacao("Contabilização do Patrimônio");
}

// The same for the request with posting off: the report lists the entries under the same
// headings as a posting run, so the page's title says that nothing was posted.
inline std::string LayoutContabilizacaoSemPostar()
{
    return LayoutContabilizacao("Contabilização do Patrimônio - Simulação: Nada Foi Contabilizado");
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
// (1701), the value (1702, the record's c0) and the depreciation of the month (1720, its c9).
// The four other amounts of the line are the second and third amounts of those two (c1, c11,
// c10, c13), which the demo's records leave at zero: the layout does not print them. The
// columns hold the accounts of a generated company of 100,000 assets (some ten billion).
inline std::string LayoutContaCalculo()
{
    std::string valores;
    for (int faixa : {2, 4}) {
        const std::string f = std::to_string(faixa);
        const bool titulos = faixa == 2;
        valores += ItemLayout(1700, "mes" + f, titulos ? "Mês" : "", faixa, 3, 11, 5) +
                   ItemLayout(1701, "rotulo" + f, "", faixa, 9, 11, 24) +
                   ItemValor(1702, "valor" + f, titulos ? "Valor" : "", faixa, 34, 18) +
                   ItemValor(1720, "depreciacao" + f, titulos ? "Depr. do Mês" : "", faixa, 53, 16);
    }
    return "# Valores do mês por conta patrimonial: original, societário e o saldo entre eles.\n" +
           CabecalhoLancamentos("Valores do Mês por Conta") +
           ItemLayout(301, "classificacao", "Conta", 1, 1, 11, 12) + ItemLayout(302, "nome", "", 1, 14, 11, 40) +
           valores;
}

// Reports 20 and 21: band 3 the branch (888), band 1 one line per asset-chart account (301,
// 302) with its twelve month cells (1901 to 1912, captioned, 13 columns each and a blank
// between them: a month of a company of 100,000 assets runs to tens of millions,
// "80.202.625,20"), band 2 after the branch's last account.
inline std::string LayoutValoresMensais(const std::string& titulo)
{
    static const char* const kMeses[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                         "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    constexpr int kLargura = 13;
    constexpr int kPasso = kLargura + 1;
    constexpr int kFim = 35 + kPasso * 11 + kLargura - 1;   // the last column of December
    std::string celulas;
    for (int i = 0; i < 12; ++i)
        celulas += ItemValor(1901 + i, std::string("mes") + kMeses[i], kMeses[i], 1, 35 + kPasso * i, kLargura);
    return std::string("# Valores mensais por conta patrimonial: uma linha por conta, doze meses, por filial.\n") +
           "*t|" + titulo + "\n*p|66|" + std::to_string(kFim + 2) +
           "|r|p|1\n*d|d|h\n*r|Patrimônio - Valores mensais por conta\n" + TextoLayout(1, "Filial:", 3, 1) +
           ItemLayout(888, "filial", "", 3, 9, 11, 40) + ItemLayout(301, "classificacao", "Conta", 1, 1, 11, 12) +
           ItemLayout(302, "nome", "", 1, 14, 11, 20) + celulas + TextoLayout(2, std::string(kFim, '-'), 2, 1);
}

// Report 20 prints the depreciation of each month (the records' c9 with what the partial
// write-offs and sales carried); report 21 the month's monetary correction (their c3), which
// the demo's assets, whose index is fixed after 1995, do not have.
inline std::string LayoutDepreciacao()
{
    return LayoutValoresMensais("Depreciação Mensal por Conta");
}

inline std::string LayoutCorrecaoMensal()
{
    return LayoutValoresMensais("Correção Monetária Mensal por Conta");
}

// What the request files add: the period of December 2024 with both entries files (posting off
// in the first: hFilialImpostos 1), the named file of the debit listing, the calculation month.
inline constexpr char kPedidoContabilizacaoSemPostar[] =
    "dDataInicial=12/2024\ncCntb=s\ncCntP=s\nhFilialImpostos=1\n";
inline constexpr char kPedidoContabilizacao[] = "dDataInicial=12/2024\ncCntb=s\ncCntP=s\n";
inline constexpr char kPedidoContabilDebito[] = "dDataInicial=12/2024\nsNomeArqCtbzcao=LANCDEZ.DAT\n";
inline constexpr char kPedidoContaCalculo[] = "DT_CALCULO=12/2024\n";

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
// between band 16 (its complementary data) and band 17. With every branch together band 15
// sums them all: the whole report's totals.
inline std::string LayoutRazao(const std::string& totais)
{
    std::string texto = "# Razão contábil: por conta e mês o saldo anterior, os movimentos, a depreciação e o "
                        "valor líquido.\n" +
                        CabecalhoDemo("Razão Contábil", "Patrimônio - Razão por conta", 132) +
                        ItemNaLinha(1, "conta", "", 1, 1, 1, 6, -1, "f10-Conta:") +
                        ItemNaLinha(301, "classificacao", "", 1, 1, 8, 14) + ItemNaLinha(300, "codigo", "", 1, 1, 23, 12) +
                        ItemNaLinha(302, "nome", "", 1, 1, 36, 40);
    for (int faixa = 2; faixa <= 13; ++faixa)
        texto += LinhaRazao(faixa);
    texto += TotaisRazao(14, "Totais da conta") + TotaisRazao(15, totais);
    texto += ItemNaLinha(1, "filial", "", 16, 1, 1, 7, -1, "f11-Filial:") + ItemNaLinha(863, "dadosFilial", "", 16, 1, 9, 60) +
             ItemNaLinha(1, "fimFilial", "", 17, 1, 1, 20, -1, "f12-" + std::string(20, '='));
    return texto;
}

inline std::string LayoutRazao()
{
    return LayoutRazao("Totais do relatório");
}
inline std::string LayoutRazaoFiliais()
{
    return LayoutRazao("Totais da filial");
}

// What the ledger's request files add: March to May 2023, the value bases of the demo's assets
// (VO, and AD: a lathe of May 2023 has an AD record, whose entry the ledger shows under AD), all
// branches together or each branch separately.
inline constexpr char kPedidoRazao[] =
    "datini=03/2023\ndatfim=05/2023\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\nTipoFilial=0\nTipoEmissao=0\n";
inline constexpr char kPedidoRazaoFiliais[] =
    "datini=03/2023\ndatfim=05/2023\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\nTipoFilial=0\nTipoEmissao=1\n";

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
inline constexpr char kPedidoRazaoGerencial[] = "datini=03/2023\ndatfim=05/2023\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\n";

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
inline constexpr char kPedidoResumoNivel[] = "datini=03/2023\ndatfim=05/2023\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\n";

// ---- Managerial composition (10) -------------------------------------------------------------

// A money item that also adds its value into the accumulator `acumulador` (a double of 10001 on).
inline std::string ItemValorSomado(int codigo, const std::string& nome, const std::string& titulo, int faixa,
                                   int coluna, int acumulador)
{
    std::string linha = ItemValor(codigo, nome, titulo, faixa, coluna, kLarguraSoma);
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
    // The amounts as wide as the totals of a whole company, from column 67 to 122.
    constexpr int kPasso = kLarguraSoma + 1;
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
           ItemValor(1073, "depreciacao", "Depr. Acum.", 3, 67 + kPasso, kLarguraSoma) +
           ItemValorSomado(1083, "residual", "Residual", 3, 67 + 2 * kPasso, 10002) +
           ItemLayout(1517, "data", "", 4, 7, 8, 10) + ItemLayout(1500, "tipo", "", 4, 18, 11, 23) +
           ItemLayout(1513, "historico", "", 4, 42, 11, 24) + ItemValor(1518, "valorTransacao", "", 4, 67, kLarguraSoma) +
           // The inner group's footer a short rule, the outer group's a long one.
           TextoLayout(3, std::string(40, '-'), porConta ? 6 : 5, 3) +
           TextoLayout(4, std::string(130, '-'), porConta ? 5 : 6, 1) +
           TextoLayout(5, "Total geral:", 7, 5) + ItemNumero(10001, "totalOriginal", "", 7, 67, 7, kLarguraSoma, 2) +
           ItemNumero(10002, "totalResidual", "", 7, 67 + 2 * kPasso, 7, kLarguraSoma, 2) +
           TextoLayout(6, "Fim do relatório.", 99, 1);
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

}   // namespace qk::demo
