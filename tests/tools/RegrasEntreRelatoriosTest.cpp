// Rules across reports and across periods: the ledgers (13, 23, 31) and report 28 printed
// through the real servers and client over the demo company and over a generated company of
// 2,000 assets (qk-seed-demo --bens 2000), each over its own request's period and over others
// (2024, December 2023, March 2023 to December 2024), and set side by side. The second and third
// amounts of a ledger are one set of figures, as the first are: never below zero, each month
// opening where the month before closed; report 28's values of the second measure (its odd
// values) are never negative; a year closes at the balances with which the next one opens, and
// a period opens at the same balance however far it runs.
#include "framework/DiaMesAno.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/RelatorioImpresso.h"
#include "tests/support/TestSupport.h"
#include "tools/demo/ItensLayout.h"

#include "platform/win/Hooks.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// A namespace of its own: the test sources of a program are compiled together in batches.
namespace qk::test::entre_relatorios {
namespace {

using namespace std::chrono_literals;
using qk::test::ExecutaPrograma;
using qk::test::LinhasNumeradas;
using qk::test::TextoValor;

const std::string kClienteEntre = QK_RELATORIO;
const std::string kSemeiaEntre = QK_SEED_DEMO;
const std::string kGeradorEntre = QK_ZTCPGERADORS;
const std::string kFormulasEntre = QK_ZTCPFORMULASS;

constexpr int kBensDaGerada = 2000;

// The ledgers' request files of the demo, and report 28's.
const char* const kLivros[] = {"CP0013Razao", "CP0013RazaoFiliais", "CP0023RazaoGerencial", "CP0031ResumoNivel"};
const char kLivroContabil[] = "CP0013Razao";
const char kSaldos[] = "CP0028ContasNivel";

// Report 28 with the 28 values of each account and title on its line (2061 on), after its
// classification: value k at column 47 + 19 k.
const char kLayoutSaldos[] = "CPEntreRelatorios28.rel";
std::string LayoutSaldosTodosOsValores()
{
    using namespace qk::demo;
    std::string texto = "# Saldos das contas: os 28 valores de cada conta.\n*t|Saldos das Contas\n*p|66|" +
                        std::to_string(47 + 28 * (kLarguraSoma + 1)) + "|r|p|1\n*d|d|h\n*r|Todos os valores\n" +
                        ItemLayout(301, "classificacao", "", 1, 1, 11, 14) + ItemLayout(302, "nome", "", 1, 16, 11, 30);
    for (int k = 0; k < 28; ++k)
        texto += ItemValor(2061 + k, "v" + std::to_string(k), "", 1, 47 + k * (kLarguraSoma + 1), kLarguraSoma);
    return texto;
}

// One printout: its name ("<request>@<fields>"), its period and its text (Latin-1).
struct Impressao {
    std::string nome;
    std::string datini, datfim;
    std::string texto;
};

// A company seeded into a folder of its own and the printouts the rules read, printed by servers
// of its own.
struct Empresa {
    qk::test::TempDir pasta;
    std::vector<Impressao> impressoes;
    std::vector<std::string> falhas;

    const Impressao* Chamada(const std::string& pedido, const std::string& datini, const std::string& datfim) const
    {
        for (const Impressao& i : impressoes)
            if (i.nome.rfind(pedido + "@", 0) == 0 && i.datini == datini && i.datfim == datfim)
                return &i;
        return nullptr;
    }
};

std::unique_ptr<Empresa> ImprimeEmpresa(int bensGerados)
{
    auto empresa = std::make_unique<Empresa>();
    const auto dados = empresa->pasta / "dados";
    const auto relatorios = empresa->pasta / "relatorios";
    const auto saida = empresa->pasta / "saida";
    for (const auto& pasta : {dados, relatorios, saida})
        std::filesystem::create_directories(pasta);
    qk::test::AmbienteServidor gerador(kGeradorEntre);
    EXPECT_EQ(ExecutaPrograma(kGeradorEntre, {"-RegServer"}), 0);
    EXPECT_EQ(ExecutaPrograma(kFormulasEntre, {"-RegServer"}), 0);
    std::vector<std::string> semeia = {dados.string(), "--relatorios", relatorios.string()};
    if (bensGerados > 0) {
        semeia.push_back("--bens");
        semeia.push_back(std::to_string(bensGerados));
    }
    EXPECT_EQ(ExecutaPrograma(kSemeiaEntre, semeia, 300s), 0);
    qk::test::WriteFile(relatorios / kLayoutSaldos, LayoutSaldosTodosOsValores());

    const auto imprime = [&](const std::string& pedido, const std::string& datini, const std::string& datfim,
                             const char* layout) {
        const std::string nome = pedido + "@" + datini + "-" + datfim;
        const std::string arquivo = pedido + "-" + std::to_string(empresa->impressoes.size());
        std::vector<std::string> argumentos = {(relatorios / (pedido + ".pedido")).string(), "-D", "datini=" + datini,
                                               "-D", "datfim=" + datfim};
        if (layout) {
            argumentos.push_back("-D");
            argumentos.push_back(std::string("sNomeArquivoADR=") + layout);
        }
        argumentos.push_back("-o");
        argumentos.push_back((saida / (arquivo + ".txt")).string());
        const int codigo = ExecutaPrograma(kClienteEntre, argumentos, 300s,
                                           {saida / (arquivo + ".out"), saida / (arquivo + ".err")});
        if (codigo != 0)
            empresa->falhas.push_back(nome + " (status " + std::to_string(codigo) + ": " +
                                      qk::test::ReadFile(saida / (arquivo + ".err")) + ")");
        const auto impresso = saida / (arquivo + ".txt");
        empresa->impressoes.push_back(
            {nome, datini, datfim, std::filesystem::exists(impresso) ? qk::test::ReadFile(impresso) : ""});
    };
    // The ledgers over their requests' months (March to May 2023) and over 2024; the accounting
    // ledger over both and the year between; report 28 over the same periods and December 2023.
    for (const char* livro : kLivros) {
        imprime(livro, "03/2023", "05/2023", nullptr);
        imprime(livro, "01/2024", "12/2024", nullptr);
    }
    imprime(kLivroContabil, "03/2023", "12/2024", nullptr);
    for (const auto& [datini, datfim] : {std::pair<const char*, const char*>{"03/2023", "05/2023"},
                                         {"03/2023", "12/2024"}, {"12/2023", "12/2023"}, {"01/2024", "12/2024"}})
        imprime(kSaldos, datini, datfim, kLayoutSaldos);
    qk::test::EncerraServidores(kFormulasEntre, "QK_RUNTIME_DIR=" + gerador.runtime());
    return empresa;
}

// ---- The ledgers ----------------------------------------------------------------------------

// The summary lines of a ledger's month, by label: their amounts, first, second and third (0
// where a line or an amount did not print).
using Tripla = std::array<std::int64_t, 3>;

struct MesDoLivro {
    std::string mes;          // "mm/yy"
    std::size_t linha = 0;    // of its opening balance
    std::map<std::string, Tripla> resumo;

    Tripla Linha(const std::string& rotulo) const
    {
        const auto achada = resumo.find(rotulo);
        return achada == resumo.end() ? Tripla{} : achada->second;
    }
    // The month's close in amount k: its net value and accumulated depreciation (the corrected
    // value; the net value always prints).
    std::int64_t Fechamento(std::size_t k) const { return Linha("Valor Líquido")[k] + Linha("Depreciação Acumulada")[k]; }
};

// One block of an account ("Conta:" heading to its totals): the branch ledger prints an account
// once per branch.
struct BlocoDoLivro {
    std::string conta;
    std::vector<MesDoLivro> meses;
};

const std::set<std::string> kRotulosDoResumo = {
    "Saldo do Mês Anterior",      "Baixa Depreciação",        "Correção Monetária",   "Valor Corrigido",
    "Depreciação Entrada Transf", "Depreciação Saída Transf", "Depreciação Acumulada", "Depreciação do Mês",
    "C.M. da Depreciação Acumulada", "Valor Líquido"};

std::vector<BlocoDoLivro> BlocosDoLivro(const std::string& texto)
{
    std::vector<BlocoDoLivro> blocos;
    bool noBloco = false;
    const std::vector<std::string> linhas = LinhasNumeradas(texto);
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const std::string& linha = linhas[i];
        if (linha.rfind("Conta:", 0) == 0) {
            const auto trechos = qk::test::TrechosDaLinha(linha.substr(6));
            blocos.push_back({trechos.empty() ? std::string() : trechos[0].texto, {}});
            noBloco = true;
            continue;
        }
        if (linha.find("Totais d") != std::string::npos)
            noBloco = false;
        if (!noBloco)
            continue;
        const auto trechos = qk::test::TrechosDaLinha(linha);
        std::size_t k = 0;
        std::string dia;
        if (!trechos.empty() && trechos[0].texto.size() == 5 && trechos[0].texto[2] == '/' && trechos.size() > 1)
            dia = trechos[k++].texto;
        if (k >= trechos.size() || !kRotulosDoResumo.contains(trechos[k].texto))
            continue;
        const auto valores = qk::test::ValoresDaLinha(linha.substr(trechos[k].fim));
        if (trechos[k].texto == "Saldo do Mês Anterior")
            blocos.back().meses.push_back({dia, i + 1, {}});
        if (blocos.back().meses.empty() || valores.empty())
            continue;
        Tripla tripla{};
        for (std::size_t v = 0; v < valores.size() && v < 3; ++v)
            tripla[v] = valores[v];
        blocos.back().meses.back().resumo[trechos[k].texto] = tripla;
    }
    return blocos;
}

struct Achados {
    std::size_t conferidos = 0;
    std::vector<std::string> lista;
    void Confere(bool certo, const std::string& motivo)
    {
        ++conferidos;
        if (!certo)
            lista.push_back(motivo);
    }
};

const char* const kMedidas[] = {"primeiro", "segundo", "terceiro"};

// Amount k (0, 1, 2) of each month of each account of a ledger opens where the month before
// closed, and its accumulated depreciation is the month before's grown by the month's
// depreciation and what transfers brought in, less what they took out and what write-offs and
// sales took away (within a cent per amount added).
void MesesRolam(const Impressao& livro, std::size_t k, Achados& achados)
{
    for (const BlocoDoLivro& bloco : BlocosDoLivro(livro.texto)) {
        for (std::size_t j = 1; j < bloco.meses.size(); ++j) {
            const MesDoLivro& antes = bloco.meses[j - 1];
            const MesDoLivro& mes = bloco.meses[j];
            const std::string onde = livro.nome + ", conta " + bloco.conta + ", " + mes.mes + " (linha " +
                                     std::to_string(mes.linha) + "), " + kMedidas[k] + " valor: ";
            achados.Confere(std::llabs(mes.Linha("Saldo do Mês Anterior")[k] - antes.Fechamento(k)) <= 1,
                            onde + "abre em " + TextoValor(mes.Linha("Saldo do Mês Anterior")[k]) + ", " + antes.mes +
                                " fechou em " + TextoValor(antes.Fechamento(k)));
            const std::int64_t esperada = antes.Linha("Depreciação Acumulada")[k] + mes.Linha("Depreciação do Mês")[k] +
                                          mes.Linha("Depreciação Entrada Transf")[k] -
                                          mes.Linha("Depreciação Saída Transf")[k] - mes.Linha("Baixa Depreciação")[k];
            achados.Confere(std::llabs(mes.Linha("Depreciação Acumulada")[k] - esperada) <= 3,
                            onde + "depreciação acumulada " + TextoValor(mes.Linha("Depreciação Acumulada")[k]) +
                                ", esperada " + TextoValor(esperada));
        }
    }
}

// Every ledger: no amount after a line's first (the second and third amounts of its months,
// movements and totals) is below zero, and the second and third amounts roll month to month.
void SegundoETerceiroValoresDosLivros(const Empresa& empresa, Achados& achados)
{
    for (const Impressao& i : empresa.impressoes) {
        if (i.nome.rfind("CP0028", 0) == 0)
            continue;
        const std::vector<std::string> linhas = LinhasNumeradas(i.texto);
        for (std::size_t n = 0; n < linhas.size(); ++n) {
            const auto valores = qk::test::ValoresDaLinha(linhas[n]);
            for (std::size_t v = 1; v < valores.size(); ++v)
                achados.Confere(valores[v] >= 0, i.nome + ", linha " + std::to_string(n + 1) + ": valor " +
                                                     std::to_string(v + 1) + " " + TextoValor(valores[v]) +
                                                     " abaixo de zero (" + linhas[n] + ")");
        }
        MesesRolam(i, 1, achados);
        MesesRolam(i, 2, achados);
    }
}

// The accounting ledger over March 2023 to December 2024 rolls in its first amount too, the
// turn of the year among its months.
void LivroRolaNaViradaDoAno(const Empresa& empresa, Achados& achados)
{
    const Impressao* livro = empresa.Chamada(kLivroContabil, "03/2023", "12/2024");
    achados.Confere(livro != nullptr, std::string(kLivroContabil) + " de 03/2023 a 12/2024 não foi impresso");
    if (!livro)
        return;
    std::size_t viradas = 0;
    for (const BlocoDoLivro& bloco : BlocosDoLivro(livro->texto))
        for (const MesDoLivro& mes : bloco.meses)
            viradas += mes.mes == "01/24";
    achados.Confere(viradas > 0, livro->nome + ": nenhuma conta imprime 01/24");
    MesesRolam(*livro, 0, achados);
}

// ---- Report 28 ----------------------------------------------------------------------------------

// The 28 values of each classification (account or title) that report 28 printed.
std::map<std::string, std::vector<std::int64_t>> ValoresDoSaldos(const Impressao& r)
{
    std::map<std::string, std::vector<std::int64_t>> porConta;
    for (const std::string& linha : LinhasNumeradas(r.texto)) {
        if (linha.size() <= 46 || linha[0] == ' ')
            continue;
        const auto valores = qk::test::ValoresDaLinha(linha.substr(46));
        if (valores.size() == 28)
            porConta[qk::test::TrechosDaLinha(linha)[0].texto] = valores;
    }
    return porConta;
}

// Report 28's values of the second measure (its odd values: each the partner of the even one
// before it) are never negative, on every line of every period.
void SegundaMedidaDoSaldosNaoNegativa(const Empresa& empresa, Achados& achados)
{
    for (const Impressao& i : empresa.impressoes) {
        if (i.nome.rfind(kSaldos, 0) != 0)
            continue;
        const auto contas = ValoresDoSaldos(i);
        achados.Confere(!contas.empty(), i.nome + ": nenhuma conta impressa");
        for (const auto& [conta, valores] : contas)
            for (std::size_t k = 1; k < valores.size(); k += 2)
                achados.Confere(valores[k] >= 0, i.nome + ", conta " + conta + ": valor " + std::to_string(k) + " " +
                                                     TextoValor(valores[k]) + " abaixo de zero");
    }
}

// Each account (and title) of report 28 over the period `fim` opens at `abertura` with the
// values of the period `inicio` named in `pares` (value of `fim`, value of `inicio`), within a
// cent (each side is printed from its own sums, rounded to the cent).
void Compara(const Empresa& empresa, std::pair<const char*, const char*> inicio, std::pair<const char*, const char*> fim,
             std::initializer_list<std::pair<int, int>> pares, Achados& achados)
{
    const Impressao* a = empresa.Chamada(kSaldos, inicio.first, inicio.second);
    const Impressao* b = empresa.Chamada(kSaldos, fim.first, fim.second);
    achados.Confere(a && b, std::string(kSaldos) + " não foi impresso nos dois períodos");
    if (!a || !b)
        return;
    const auto deA = ValoresDoSaldos(*a);
    const auto deB = ValoresDoSaldos(*b);
    std::set<std::string> contas;
    for (const auto* lado : {&deA, &deB})
        for (const auto& [conta, valores] : *lado)
            contas.insert(conta);
    achados.Confere(!contas.empty(), a->nome + ", " + b->nome + ": nenhuma conta impressa");
    for (const std::string& conta : contas) {
        const auto va = deA.find(conta);
        const auto vb = deB.find(conta);
        for (const auto& [k, ka] : pares) {
            const std::int64_t x = vb == deB.end() ? 0 : vb->second[static_cast<std::size_t>(k)];
            const std::int64_t y = va == deA.end() ? 0 : va->second[static_cast<std::size_t>(ka)];
            achados.Confere(std::llabs(x - y) <= 1, "conta " + conta + ": valor " + std::to_string(k) + " de " + b->nome + " " +
                                        TextoValor(x) + ", valor " + std::to_string(ka) + " de " + a->nome + " " +
                                        TextoValor(y));
        }
    }
}

// Report 28 over 2024 opens each account at the balance with which report 28 over December
// 2023 closes it: opening balance (0, 1) and opening accumulated depreciation (18, 19) against
// the current balance (14, 15) and the accumulated depreciation (26, 27), in both measures.
void Saldos2024AbremNoFechamentoDe2023(const Empresa& empresa, Achados& achados)
{
    Compara(empresa, {"12/2023", "12/2023"}, {"01/2024", "12/2024"}, {{0, 14}, {1, 15}, {18, 26}, {19, 27}}, achados);
}

// Report 28 opens March 2023 at the same balances over March to May 2023 and over March 2023
// to December 2024.
void SaldosAbremMarcoIgualEmQualquerPeriodo(const Empresa& empresa, Achados& achados)
{
    Compara(empresa, {"03/2023", "05/2023"}, {"03/2023", "12/2024"}, {{0, 0}, {1, 1}, {18, 18}, {19, 19}}, achados);
}

// ---- The test -------------------------------------------------------------------------------

struct Regra {
    const char* nome;
    void (*confere)(const Empresa&, Achados&);
};

const Regra kRegrasEntreRelatorios[] = {
    {"SegundoETerceiroValoresDosLivros", &SegundoETerceiroValoresDosLivros},
    {"LivroRolaNaViradaDoAno", &LivroRolaNaViradaDoAno},
    {"SegundaMedidaDoSaldosNaoNegativa", &SegundaMedidaDoSaldosNaoNegativa},
    {"Saldos2024AbremNoFechamentoDe2023", &Saldos2024AbremNoFechamentoDe2023},
    {"SaldosAbremMarcoIgualEmQualquerPeriodo", &SaldosAbremMarcoIgualEmQualquerPeriodo},
};

struct CasoEntre {
    const char* empresa;   // "Demo" or "Gerada"
    const Regra* regra;
};
void PrintTo(const CasoEntre& c, std::ostream* os)
{
    *os << c.empresa << " " << c.regra->nome;
}

class RegrasEntreRelatorios : public ::testing::TestWithParam<CasoEntre> {
protected:
    static const Empresa& DaEmpresa(const std::string& nome)
    {
        auto& empresa = empresas_[nome];
        if (!empresa)
            empresa = ImprimeEmpresa(nome == "Gerada" ? kBensDaGerada : 0);
        return *empresa;
    }
    static void TearDownTestSuite() { empresas_.clear(); }

private:
    static inline std::map<std::string, std::unique_ptr<Empresa>> empresas_;
};

TEST_P(RegrasEntreRelatorios, Vale)
{
    const Empresa& empresa = DaEmpresa(GetParam().empresa);
    EXPECT_EQ(empresa.falhas, std::vector<std::string>{});
    Achados achados;
    GetParam().regra->confere(empresa, achados);
    EXPECT_GT(achados.conferidos, 0u);
    std::string lista;
    for (std::size_t i = 0; i < achados.lista.size() && i < 30; ++i)
        lista += "  " + achados.lista[i] + "\n";
    EXPECT_TRUE(achados.lista.empty()) << achados.lista.size() << " achados de " << achados.conferidos
                                       << " conferidos:\n"
                                       << qk::platform::Latin1ToUtf8(lista);
}

std::vector<CasoEntre> CasosEntre(const char* empresa)
{
    std::vector<CasoEntre> casos;
    for (const Regra& regra : kRegrasEntreRelatorios)
        casos.push_back({empresa, &regra});
    return casos;
}

std::string NomeDoCasoEntre(const ::testing::TestParamInfo<CasoEntre>& info)
{
    return info.param.regra->nome;
}

INSTANTIATE_TEST_SUITE_P(Demo, RegrasEntreRelatorios, ::testing::ValuesIn(CasosEntre("Demo")), NomeDoCasoEntre);
INSTANTIATE_TEST_SUITE_P(Gerada, RegrasEntreRelatorios, ::testing::ValuesIn(CasosEntre("Gerada")), NomeDoCasoEntre);

}   // namespace
}   // namespace qk::test::entre_relatorios
