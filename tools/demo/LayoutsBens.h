// The demo's layouts of the asset listings: the general and the simple listing (2, 22), the
// asset card and the agregados (19, 6), assets by plant or location level (11, 12), by chart
// level with the PIS/COFINS credits (8, 9), in foreign currency (14 to 18) and the listings by
// account, plant and location, with their requests.
#pragma once

#include "tools/demo/ItensLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qk::demo {

// ---- General asset listing (report 2) --------------------------------------------------------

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

// ---- Assets by plant or location level (11 and 12) ------------------------------------------

// The asset line (band 2) with its values, a transaction (band 3), a movement total (band 4),
// a break total (band 6) and the ends (bands 7, 20, 99) shared by the two layouts. In both the
// levels of the hierarchy follow on the same pages and their headers print ("*a" flags 1 and
// 1, the layout's last line).
// The amounts are as wide as the totals of a whole company (kLarguraSoma), from column 76.
inline std::string ValoresNivel(int faixa, bool titulos)
{
    return ItemValor(1070, "original", titulos ? "Valor Original" : "", faixa, 76, kLarguraSoma) +
           ItemValor(1073, "depreciacao", titulos ? "Depr. Acum." : "", faixa, 76 + kLarguraSoma + 1, kLarguraSoma) +
           ItemValor(1083, "residual", titulos ? "Residual" : "", faixa, 76 + 2 * (kLarguraSoma + 1), kLarguraSoma);
}

// The page of the level listings: the three amounts end at column 132.
inline constexpr int kColunasPaginaNivel = 132;

inline std::string CorpoNivel()
{
    return ItemLayout(1000, "codigo", "Código", 2, 3, 11, 8) + ItemLayout(500, "base", "TV", 2, 12, 11, 2) +
           ItemLayout(1013, "descricao", "Descrição", 2, 15, 11, 40) + ItemLayout(1101, "especie", "Espécie", 2, 56, 11, 8) +
           ValoresNivel(2, true) + ItemLayout(1517, "data", "", 3, 12, 8, 10) +
           ItemLayout(1500, "movimento", "", 3, 23, 11, 15) + ItemLayout(1513, "historico", "", 3, 39, 11, 36) +
           ItemValor(1518, "valorMovimento", "", 3, 76, kLarguraSoma) + ItemLayout(9, "rotuloMovimento", "", 4, 3, 11, 30) +
           ItemValor(1518, "totalMovimento", "", 4, 76, kLarguraSoma) + ItemLayout(9, "rotuloQuebra", "", 6, 3, 11, 21) +
           ItemLayout(1352, "quebra", "", 6, 25, 11, 40) + ValoresNivel(6, false) +
           TextoLayout(7, std::string(kColunasPaginaNivel - 1, '='), 7, 1) + TextoLayout(8, "Fim da hierarquia.", 20, 1) +
           TextoLayout(9, "Fim do relatório.", 99, 1);
}

// Report 11: the assets of each plant under the headers of its plant and of the plants above
// it, with species totals and the plant totals of every level.
inline std::string LayoutBensPlanta()
{
    return "# Bens por planta, com os níveis da hierarquia de plantas e os totais por espécie.\n" +
           CabecalhoDemo("Bens por Planta", "Patrimônio - Bens por nível de planta", kColunasPaginaNivel) + TextoLayout(1, "Planta:", 1, 1) +
           ItemLayout(1301, "planta", "", 1, 9, 11, 12) + ItemLayout(1302, "descricaoPlanta", "", 1, 22, 11, 40) +
           CorpoNivel() + ItemLayout(9, "rotuloNivel", "", 5, 1, 11, 20) + ItemLayout(1301, "nivel", "", 5, 22, 11, 12) +
           ItemLayout(1302, "descricaoNivel", "", 5, 35, 11, 40) + ValoresNivel(5, false) + "*a|1|1\n";
}

// Report 12: the assets of each location moved in 2022 to 2024 with their transactions and
// the movement totals, under the headers of its location and of the locations above it.
inline std::string LayoutBensLocal()
{
    return "# Bens por local movimentados de 2022 a 2024, com as transações e os totais de movimento.\n" +
           CabecalhoDemo("Bens por Local", "Patrimônio - Bens por nível de local", kColunasPaginaNivel) + TextoLayout(1, "Local:", 1, 1) +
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

// Report 22: one line per asset code and branch with the values of all its records (additions
// and value bases) of December 2024; a rule and the closing line at the end.
inline std::string LayoutBensSimples()
{
    return "# Relação simples de bens: uma linha por código de bem, somando adições e bases de valor.\n" +
           CabecalhoDemo("Relação Simples de Bens", "Patrimônio - Relação simples de bens", 132) +
           ItemLayout(505, "codigo", "Espécie-Código", 1, 1, 11, 16) +
           ItemLayout(1013, "descricao", "Descrição", 1, 18, 11, 60) + ItemLayout(301, "conta", "Conta", 1, 79, 11, 8) +
           ItemValor(1070, "valor", "Valor Original", 1, 88) + ItemValor(1073, "depreciacao", "Depr. Acum.", 1, 103) +
           ItemValor(1083, "residual", "Residual", 1, 118) + TextoLayout(1, std::string(130, '-'), 3, 1) +
           TextoLayout(2, "*** Fim da relação simples de bens ***", 99, 1);
}

// The request of the simple listing: December 2024 calculated, the value bases VO and AD.
inline constexpr char kPedidoBensSimples[] =
    "DT_CALCULO=12/2024\ncalcul=1\nvalori=1\nDCP_REL_PARAMETROS.adicao=1\nreldat=0\nCRED_PIS_COFINS=9\n";

// A residual that a line of the card computes: the value of its write-offs or sales (+324,
// variable 1518) less their accumulated depreciation (+404 with +420, variable 1525), by the
// layout's own arithmetic formula `id`; the card's lines of a kind carry no residual cell (+412
// is the depreciation in the second measure).
inline std::string ItemResidualDoMovimento(int id, const std::string& nome, int faixa, int coluna, int largura = 14)
{
    const std::string l = std::to_string(largura);
    const std::string valores[] = {"5", nome, "", std::to_string(faixa), "1", std::to_string(coluna), "15", "d", "0",
                                   "2", l, "1", l, "", "", "", "", "", "", "", "", "", "", "",
                                   "D" + std::to_string(id) + "-A-D2-&1518-&1525"};
    std::string linha = "C";
    for (const std::string& valor : valores)
        linha += "|" + valor;
    return linha + "\n";
}

// Report 19: per asset its header (band 1: code and description, accounts, plant and location,
// acquisition day and its UFIR value, the estimated end of its depreciation and its last
// write-off), the months of the calculation period with their values (band 2) and their
// write-offs and sales (band 3), the estimated end (band 4), the period's balances month by
// month (bands 5 and 6), the values of the period's last month again (band 7, "Últ. mês": an
// asset sold or written off whole in that month shows them as they were before it left) and
// its transactions (band 9); band 8 after the last card.
inline std::string LayoutFicha()
{
    const auto linha = [](const std::string& item, int n) { return NaLinha(item, n); };
    // The last write-off's caption and day move with the condition below (value 27).
    const auto ajusta = [](std::string item) { return item.insert(item.size() - 1, "||1"); };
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
           linha(ajusta(TextoLayout(9, "Última baixa:", 1, 97)), 4) +
           linha(ajusta(ItemLayout(67, "baixa", "", 1, 111, 8, 10)), 4) +
           linha(TextoLayout(10, "Mês", 1, 3), 6) + linha(TextoLayout(11, "Valor", 1, 25), 6) +
           linha(TextoLayout(12, "Depr. do mês", 1, 33), 6) + linha(TextoLayout(13, "Depr. acum.", 1, 49), 6) +
           linha(TextoLayout(14, "Residual", 1, 67), 6) + linha(TextoLayout(15, "Venda", 1, 85), 6) +
           // Bands 2 and 3: the months and their write-offs and sales.
           ItemLayout(9, "mes", "", 2, 3, 11, 5) + ItemValor(1070, "valor", "", 2, 16) +
           ItemValor(1079, "doMes", "", 2, 31) + ItemValor(1073, "acumulada", "", 2, 46) +
           ItemValor(1083, "residual", "", 2, 61) + ItemLayout(51, "tipo", "", 3, 5, 11, 11) +
           ItemValor(1518, "valorTipo", "", 3, 16) + ItemValor(1525, "depreciacaoTipo", "", 3, 46) +
           ItemResidualDoMovimento(1, "residualTipo", 3, 61) + ItemValor(1533, "venda", "", 3, 76) +
           // Band 4: the estimated end; bands 5 to 7: the balances and the closing values.
           TextoLayout(16, "Fim estimado da depreciação:", 4, 3) + ItemLayout(66, "fimEstimado", "", 4, 32, 8, 10) +
           TextoLayout(17, "Saldo em", 5, 3) + ItemLayout(9, "mesSaldo", "", 5, 12, 11, 5) +
           ItemValor(1070, "valorSaldo", "", 5, 17, 13) + ItemValor(1083, "residualSaldo", "", 5, 61) +
           ItemLayout(51, "tipoSaldo", "", 6, 5, 11, 11) + ItemValor(1518, "valorTipoSaldo", "", 6, 16) +
           ItemResidualDoMovimento(2, "residualTipoSaldo", 6, 61) + TextoLayout(18, "Últ. mês", 7, 3) +
           ItemLayout(9, "mesFinal", "", 7, 12, 11, 5) +
           ItemValor(1070, "valorFinal", "", 7, 17, 13) + ItemValor(1073, "acumuladaFinal", "", 7, 46) +
           ItemValor(1083, "residualFinal", "", 7, 61) + linha(TextoLayout(20, "Transações", 7, 3), 3) +
           linha(TextoLayout(21, "Filial de origem", 7, 15), 3) + linha(TextoLayout(22, "Filial de destino", 7, 47), 3) +
           linha(TextoLayout(23, "Valor", 7, 87), 3) + linha(TextoLayout(24, "Depreciação", 7, 96), 3) +
           // Band 9: the transactions; band 8: the end.
           ItemLayout(1517, "data", "", 9, 3, 8, 10) + ItemLayout(1547, "filialOrigem", "", 9, 15, 11, 30) +
           ItemLayout(1548, "filialDestino", "", 9, 47, 11, 30) + ItemValor(1518, "valorTransacao", "", 9, 78) +
           ItemValor(1525, "depreciacaoTransacao", "", 9, 93) +
           TextoLayout(19, "*** Fim das fichas ***", 8, 1) +
           // An asset never written off nor sold (its last write-off day 0) prints neither the
           // day nor its caption.
           "*l|semBaixa|1|4|1|0|67|0|0|0|0|0|3|0|0|0|0|0|00/00/0000\n";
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
    return "# " + descricao + "\n" + CabecalhoDemo(titulo, rodape, kColunasPaginaNivel) + TextoLayout(1, "Conta:", 1, 1) +
           ItemLayout(301, "classificacao", "", 1, 8, 11, 14) + ItemLayout(300, "conta", "", 1, 23, 11, 12) +
           ItemLayout(302, "nomeConta", "", 1, 36, 11, 40) + ItemLayout(1000, "codigo", "Código", 2, 3, 11, 8) +
           ItemLayout(500, "base", "TV", 2, 12, 11, 2) + ItemLayout(1013, "descricao", "Descrição", 2, 15, 11, 40) +
           ItemLayout(1101, "especie", "Espécie", 2, 56, 11, 8) + ItemNumero(1005, "filial", "Fil", 2, 66, 0, 3, 0) +
           ValoresNivel(2, true) + ItemLayout(1517, "data", "", 3, 12, 8, 10) +
           ItemLayout(1500, "movimento", "", 3, 23, 11, 25) + ItemLayout(1513, "historico", "", 3, 49, 11, 26) +
           ItemValor(1518, "valorMovimento", "", 3, 76, kLarguraSoma) + ItemLayout(9, "rotuloMovimento", "", 4, 3, 11, 30) +
           ItemValor(1518, "totalMovimento", "", 4, 76, kLarguraSoma) + ItemLayout(9, "rotuloQuebra", "", 6, 3, 11, 21) +
           ItemLayout(300, "quebra", "", 6, 25, 11, 12) + ItemLayout(302, "nomeQuebra", "", 6, 38, 11, 36) +
           ValoresNivel(6, false) + ItemLayout(9, "rotuloNivel", "", 5, 1, 11, 23) +
           ItemLayout(301, "nivel", "", 5, 25, 11, 12) + ItemLayout(302, "nomeNivel", "", 5, 38, 11, 36) +
           ValoresNivel(5, false) + TextoLayout(7, std::string(kColunasPaginaNivel - 1, '='), 7, 1) +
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

// ---- Assets by account in foreign currency (14 to 18) --------------------------------------------

// The currencies of the demo's requests: the name a request gives (moedaN) and the caption of
// its columns.
struct MoedaDemo {
    const char* nome;
    const char* titulo;
};
inline constexpr MoedaDemo kDolarDemo = {"DOLAR", "Dólar"};
inline constexpr MoedaDemo kEuroDemo = {"EURO", "Euro"};

// The original value (1070) and the accumulated depreciation (1073) of a line or total, and for
// each currency of the request, in its order, the value converted into it (1851, 1853: the
// value in index units, 1071, times the UFIR of the asset's day, over the currency's index of
// that day) and the accumulated depreciation there (1852, 1854: its share of the value, 1075
// over 1071), captioned with the currency's name.
inline std::string ValoresMoedas(int faixa, bool titulos, const std::vector<MoedaDemo>& moedas)
{
    const auto t = [&](const std::string& texto) { return titulos ? texto : std::string(); };
    constexpr int kPasso = kLarguraSoma + 1;
    std::string texto = ItemValor(1070, "original", t("Valor Original"), faixa, 52, kLarguraSoma) +
                        ItemValor(1073, "depreciacao", t("Depr. Acum."), faixa, 52 + kPasso, kLarguraSoma);
    for (std::size_t n = 0; n < moedas.size() && n < 2; ++n) {
        const int codigo = 1851 + 2 * static_cast<int>(n);
        const int coluna = 52 + kPasso * (2 + 2 * static_cast<int>(n));
        const std::string slot = std::to_string(n + 1);
        texto += ItemValor(codigo, "moeda" + slot, t(moedas[n].titulo), faixa, coluna, kLarguraSoma) +
                 ItemValor(codigo + 1, "proporcional" + slot, t(std::string("Depr. ") + moedas[n].titulo), faixa,
                           coluna + kPasso, kLarguraSoma);
    }
    return texto;
}

// Reports 14 to 18: the account's levels (band 1), one line per asset with its values and its
// value and accumulated depreciation in the request's currencies (band 2), its movements with
// their value and accumulated depreciation in R$ (band 3, +324 and +404 with +420: the report
// converts a movement's cells of the second measure, +332 and +412, which the demo does not keep,
// so the currency columns, titled after the asset line's value, stay empty there), the account's movement totals (band 4), and the group and level totals (band
// 5). The titles print their headers too and the accounts follow on the same pages ("*a" flags
// 1 and 1). One layout per request, its columns those of the request's currencies.
inline std::string LayoutMoedas(const std::vector<MoedaDemo>& moedas)
{
    constexpr int kPasso = kLarguraSoma + 1;
    const int largura = 52 + kPasso * 2 * (1 + static_cast<int>(moedas.size())) + 1;
    std::string nomes;
    for (const MoedaDemo& m : moedas)
        nomes += (nomes.empty() ? "" : ", ") + std::string(m.titulo);
    return "# Bens por conta patrimonial com o valor e a depreciação em " + nomes +
           ": cada bem, seus movimentos, os totais do grupo e da conta.\n" +
           CabecalhoDemo("Bens por Conta em Moeda Estrangeira", "Patrimônio - Bens em moeda estrangeira", largura) +
           TextoLayout(1, "Conta:", 1, 1) + ItemLayout(301, "classificacao", "", 1, 8, 11, 14) +
           ItemLayout(300, "conta", "", 1, 23, 11, 12) + ItemLayout(302, "nomeConta", "", 1, 36, 11, 40) +
           ItemLayout(1000, "codigo", "Código", 2, 3, 11, 8) + ItemLayout(500, "base", "TV", 2, 12, 11, 2) +
           ItemLayout(1013, "descricao", "Descrição", 2, 15, 11, 35) + ValoresMoedas(2, true, moedas) +
           ItemLayout(1517, "data", "", 3, 5, 8, 10) + ItemLayout(1500, "movimento", "", 3, 16, 11, 15) +
           ItemLayout(1513, "historico", "", 3, 32, 11, 19) + ItemValor(1518, "valorMovimento", "", 3, 52, kLarguraSoma) +
           ItemValor(1525, "depreciacaoMovimento", "", 3, 52 + kPasso, kLarguraSoma) +
           ItemLayout(9, "rotuloMovimento", "", 4, 3, 11, 30) +
           ItemValor(1518, "totalMovimento", "", 4, 52, kLarguraSoma) +
           ItemValor(1525, "totalDepreciacaoMovimento", "", 4, 52 + kPasso, kLarguraSoma) +
           ItemLayout(9, "rotulo", "", 5, 1, 11, 22) + ItemLayout(301, "total", "", 5, 24, 11, 12) +
           ItemLayout(302, "nomeTotal", "", 5, 37, 11, 14) + ValoresMoedas(5, false, moedas) + "*a|1|1\n";
}

// Reports 14 to 16 in the dollar and the euro, 17 in the euro and the dollar, 18 in the euro.
inline std::string LayoutMoedasDolarEuro()
{
    return LayoutMoedas({kDolarDemo, kEuroDemo});
}

inline std::string LayoutMoedasEuroDolar()
{
    return LayoutMoedas({kEuroDemo, kDolarDemo});
}

inline std::string LayoutMoedasEuro()
{
    return LayoutMoedas({kEuroDemo});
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
           ItemValor(1070, "original", "Valor Original", 2, 61) + ItemValor(1073, "depreciacao", "Depr. Acum.", 2, 76) +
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

}   // namespace qk::demo
