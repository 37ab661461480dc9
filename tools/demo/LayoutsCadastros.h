// The demo's layouts of the registers: species (report 3), the physical inventories (24 to 26),
// locations, plants and localizations, the register lists (33 to 36), the asset-chart posting
// links (7 and 39) and the asset movements by location (37), with their requests.
#pragma once

#include "tools/demo/ItensLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qk::demo {

// The report code of the demo's species layouts.
inline constexpr char kCodigoRelatorioEspecies[] = "0003";

// ---- Layouts ------------------------------------------------------------------------------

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
// quantity, the document and the user. The report heads each page with the captions of bands 1
// and 2 only: the movement columns are captioned by empty texts on line 2 of band 2, a line
// that condition "semLinha2" always takes out of the body. An item still out has no day of
// return (0, which would print as "00/00/00"): condition "semRetorno" keeps that day from
// printing (mode 1: only the items that adjust their line, here the day alone).
inline std::string LayoutMovBensLocal()
{
    struct Coluna {
        const char* titulo;
        int coluna, largura;   // the caption's width in characters
    };
    constexpr Coluna kColunas[] = {{"Saída", 5, 5}, {"Hora", 15, 4}, {"Retorno", 25, 7}, {"Fora", 35, 4},
                                   {"Qtd.", 41, 4},  {"Doc.", 47, 4}, {"Usuário", 53, 7}};
    std::string titulos;
    int id = 2;
    for (const Coluna& c : kColunas) {
        const std::string texto = "f" + std::to_string(id) + "-";
        titulos += NaLinha(ItemLayout(1, "titulo" + std::to_string(id), c.titulo, 2, c.coluna, 11, c.largura, texto), 2);
        ++id;
    }
    std::string retorno = ItemLayout(2318, "retorno", "", 3, 25, 8, 8);
    retorno.insert(retorno.size() - 1, "||1");   // value 27: the item adjusts its line
    return "# Movimentação de bens por local: cada bem com as suas saídas no período.\n" +
           CabecalhoDemo("Movimentação de Bens por Local", "Patrimônio - Movimentação de bens", 100) +
           TextoLayout(1, "Local:", 1, 1) + ItemLayout(1351, "local", "", 1, 8, 11, 8) +
           ItemLayout(1352, "descricaoLocal", "", 1, 17, 11, 30) + ItemLayout(1000, "codigo", "Bem", 2, 3, 11, 8) +
           ItemLayout(1013, "descricao", "Descrição", 2, 12, 11, 40) + ItemLayout(301, "conta", "Conta", 2, 53, 11, 12) +
           titulos + ItemLayout(2316, "saida", "", 3, 5, 8, 8) + ItemLayout(2317, "hora", "", 3, 15, 17, 8) + retorno +
           ItemLayout(2319, "fora", "", 3, 35, 11, 1) + ItemLayout(2320, "quantidade", "", 3, 41, 4, 4) +
           ItemLayout(2321, "documento", "", 3, 47, 11, 4) + ItemLayout(2322, "usuario", "", 3, 53, 11, 6) +
           // Line 2 of band 2, the first caption text (2) equal to the empty text: always.
           "*l|semLinha2|2|2|0|0|1|0|2|0|0|0|3|0|0|0|0|0|\n" +
           // The day of return equal to 0 (the text 00/00/0000 reads as day 0).
           "*l|semRetorno|3|1|1|0|2318|0|0|0|0|0|3|0|0|0|0|0|00/00/0000\n";
}

// The movements of 2024.
inline constexpr char kPedidoMovBensLocal[] = "datini=01/01/2024\ndatfim=31/12/2024\n";

}   // namespace qk::demo
