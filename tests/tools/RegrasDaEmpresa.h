// What the figures test's rules share, whichever source of the test program holds them: the
// company's database as the rules read it, the printouts of a company (every demo request file
// printed through the real servers and client, RegrasColunasTest.cpp), the findings of a rule,
// and the readings of printouts that more than one source makes.
#pragma once

#include "tests/support/RelatorioImpresso.h"
#include "tests/support/TestSupport.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qk::test::regras {

// ---- What the company's database holds -------------------------------------------------------

struct BemDados {
    std::int64_t id = 0;
    std::string codigo;
    int filial = 0;
    std::int64_t conta = 0;   // Plano Patrimonial account
    int aquisicao = 0;        // day number
    int baixa = 0;            // day number, 0 when not written off
    std::int64_t valor = 0;   // ten-thousandths
    double taxa = 0;
};

// A transaction's kind (bits 1 to 8 of its attributes): total and partial write-offs and sales,
// transfers.
constexpr int kTipoBaixaTotal = 5;
constexpr int kTipoBaixaParcial = 6;
constexpr int kTipoVendaTotal = 7;
constexpr int kTipoVendaParcial = 8;
constexpr int kTipoTransferencia = 11;

struct TransacaoDados {
    std::int64_t bem = 0;
    int dia = 0;
    int tipo = 0;
    std::int64_t contaOrigem = 0;
    std::int64_t contaDestino = 0;   // 0: unchanged
    std::int64_t gerencialOrigem = 0;
    std::int64_t gerencialDestino = 0;   // 0: unchanged
    int filialOrigem = 0;
    int filialDestino = 0;
    std::int64_t valor = 0;   // +324: the value of what it moves (ten-thousandths)
    std::int64_t saida = 0;   // +460: the value that left, for a write-off or sale
    std::int64_t depreciacao = 0;   // +404 and +420: the accumulated depreciation it carried
};

struct DadosEmpresa {
    std::vector<BemDados> bens;
    std::multimap<std::string, std::size_t> porCodigo;   // code without the species prefix
    std::map<std::int64_t, std::size_t> porId;
    std::multimap<std::int64_t, TransacaoDados> transacoes;   // by asset
    std::map<std::pair<std::int64_t, int>, std::int64_t> acumulada;   // (asset, month) -> +58
    std::map<std::int64_t, std::string> classificacao;   // Plano Patrimonial id -> classification
    std::set<std::string> contabeis;                     // the accounting chart's classifications
    std::map<std::int64_t, std::string> gerenciais;      // managerial account id -> classification
    std::map<std::string, std::map<int, std::int64_t>> indices;   // index -> day -> value
    // How many times the amounts of a company of 100,000 assets exceed this company's sums.
    double escala = 1;
};

// ---- A company's printouts --------------------------------------------------------------------

struct Impresso {
    RelatorioImpresso relatorio;
    std::map<std::string, std::string> pedido;   // the request file's fields
    bool vazio = false;                          // no byte printed
    std::string texto;                           // as printed (Latin-1)
    std::string layout;                          // the layout file the request names
};

// A company seeded into a folder of its own, every demo request file printed from it through
// servers of its own (registry and runtime folder of the company), its database then read.
struct EmpresaImpressa {
    qk::test::TempDir pasta;
    DadosEmpresa dados;
    std::vector<Impresso> relatorios;
    // The same request files printed again with other values where a rule across reports
    // needs them (report 28 up to report 38's month), named "<layout>@<what changed>".
    std::vector<Impresso> adicionais;
    // Those that the rules of other sources ask for (PedidosDeOutrasRegras), named likewise.
    std::vector<Impresso> deOutrasRegras;
    std::vector<std::string> falhas;   // request files whose client did not end with 0
};

// A request file printed again for a rule of another source: its fields changed, and a layout
// of the rule's own when it names one (written into the reports folder under `layout`).
struct PedidoDeOutraRegra {
    std::string base;   // the demo's request file, without ".pedido"
    std::vector<std::pair<std::string, std::string>> campos;
    std::string layout;                   // "": the request's own
    std::string (*textoDoLayout)() = nullptr;
};
// Filled before the tests run (at static initialisation), read when a company prints.
std::vector<PedidoDeOutraRegra>& PedidosDeOutrasRegras();

// The company of a rule ("Demo" or "Gerada", the generated company of kBensGerados assets),
// printed once for every rule of the program.
const EmpresaImpressa& EmpresaDasRegras(const std::string& nome);

// ---- Findings ---------------------------------------------------------------------------------

struct Achado {
    std::string relatorio;
    std::size_t linha = 0;   // 0: the report as a whole
    std::string texto;       // the printed line, blanks trimmed
    std::string motivo;
};

// What a rule found, and how many lines, cells or reports it checked (a rule that checks
// nothing fails too: its reports or titles were not found).
struct Achados {
    std::vector<Achado> lista;
    std::size_t verificados = 0;
};

void AchaNaEmpresa(Achados& achados, const std::string& relatorio, const LinhaImpressa* linha, const std::string& motivo);
// The findings, at most a few per report, with the count of each report.
std::string DescreveAchados(const std::vector<Achado>& achados, std::size_t porRelatorioNoMaximo);

// ---- Readings of printouts --------------------------------------------------------------------

// A line of an account report: the accounting account's classification and, on a pair's
// line, the managerial account's.
struct LinhaDeConta {
    std::string contabil;
    std::string gerencial;
    const LinhaImpressa* linha = nullptr;
};
std::vector<LinhaDeConta> LinhasDeContas(const Impresso& r, const DadosEmpresa& dados, Achados& achados);

// The printout of a demo request file, or of one printed again (EmpresaImpressa::adicionais).
const Impresso* RelatorioChamado(const EmpresaImpressa& empresa, const std::string& nome);
const Impresso* AdicionalChamado(const EmpresaImpressa& empresa, const std::string& nome);

// Report 27's layout that prints every value of a line, with the line's account in the
// variables from `contaDaLinha` (301 the accounting account, 351 the managerial one).
std::string LayoutDosParesTodosOsValores(int contaDaLinha);

}   // namespace qk::test::regras
