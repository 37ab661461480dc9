// What the client says of the company's data, through the real servers: values that a record
// reads in any column (a number written as a text in a column of no declared type), values that
// do not fit the field the record keeps them in, and a posting that the database refuses
// halfway or cannot write at all.
#include "platform/win/Hooks.h"
#include "tests/support/ValorSql.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

namespace qk::test::dados_empresa {
namespace {

using namespace std::chrono_literals;
using qk::test::ExecutaPrograma;

const std::string kCliente = QK_RELATORIO;
const std::string kSemeia = QK_SEED_DEMO;
const std::string kGerador = QK_ZTCPGERADORS;
const std::string kFormulas = QK_ZTCPFORMULASS;

// A system text (Latin-1 in the program) as the client shows it.
std::string Terminal(const std::string& latin1)
{
    return qk::platform::Latin1ToUtf8(latin1);
}

struct Execucao {
    int codigo = -1;
    std::string saida;
    std::string erros;
};

// The demo company seeded into a folder of the test, with the test's registry and runtime
// folder and both servers registered there; the servers the client starts end with the test.
class DadosDaEmpresa : public ::testing::Test {
protected:
    DadosDaEmpresa()
    {
        EXPECT_EQ(ExecutaPrograma(kGerador, {"-RegServer"}), 0);
        std::filesystem::create_directories(Dados());
        std::filesystem::create_directories(Relatorios());
        EXPECT_EQ(ExecutaPrograma(kSemeia, {Dados().string(), "--relatorios", Relatorios().string()}), 0);
        EXPECT_EQ(ExecutaPrograma(kFormulas, {"-RegServer"}), 0);
    }
    ~DadosDaEmpresa() override { qk::test::EncerraServidores(kFormulas, "QK_RUNTIME_DIR=" + gerador_.runtime()); }

    std::filesystem::path Dados() const { return pasta_ / "dados"; }
    std::filesystem::path Relatorios() const { return pasta_ / "relatorios"; }

    // Runs `sql` on the company's database, as another program would.
    void Sql(const std::string& sql) const
    {
        ExecutaSql(Dados() / "suite.db", sql);
    }

    // A number of the company's database, such as a count.
    long long Numero(const std::string& sql) const
    {
        return ValorSql(Dados() / "suite.db", sql);
    }

    // The report of the demo's request file `pedido`.
    Execucao Imprime(const std::string& pedido) const
    {
        const auto saida = pasta_ / "saida.txt";
        const auto erros = pasta_ / "erros.txt";
        Execucao e;
        e.codigo = ExecutaPrograma(kCliente, {(Relatorios() / pedido).string()}, 60s, {saida, erros});
        e.saida = qk::test::ReadFile(saida);
        e.erros = qk::test::ReadFile(erros);
        return e;
    }

    qk::test::AmbienteServidor gerador_{kGerador};
    qk::test::TempDir pasta_;
};

// ---- Values that a record reads ---------------------------------------------------------

// The calculated values rebuilt with no column types, as a file migrated from elsewhere may
// have them: each column then keeps a value as it was written, a text as a text.
constexpr const char* kValoresSemTipo =
    "ALTER TABLE RegValoresCalculados RENAME TO Antiga; "
    "CREATE TABLE RegValoresCalculados (IdBem, Mes, Var1070, Var1071, Var1072, Var1073, Var1074, Var1075, Var1078, "
    "Var1079, Var1080, Var1087, Var1076, Var1077, Var1081, Var1084, Var1085, Var1086, Campo246, Campo254, Var2401, "
    "PRIMARY KEY (IdBem, Mes)); "
    "INSERT INTO RegValoresCalculados SELECT * FROM Antiga; DROP TABLE Antiga; "
    "CREATE INDEX RegValoresCalculadosPorMes ON RegValoresCalculados (Mes, IdBem);";

// Asset 000039's calculated values of the report's month (12/2024): accumulated depreciation
// 63.800,00 (638000000 ten-thousandths) of a value of 243.000,00 (its 264.000,00 less the
// 21.000,00 of the gripper sold in September).
constexpr const char* kDoBem39 = " WHERE Mes = 2124 AND IdBem = (SELECT IdBem FROM RegBem WHERE CodBem = '000039')";

struct ValorLido {
    const char* nome;
    std::string sql;          // what is done to the company's data
    const char* linha;        // printed: the part of asset 000039's line from its value on
    const char* tabela;       // refused: the table and the database's text
    const char* texto;
};
void PrintTo(const ValorLido& v, std::ostream* os)
{
    *os << v.nome;
}

class ValoresLidos : public DadosDaEmpresa, public ::testing::WithParamInterface<ValorLido> {};

// Report 8 (assets by chart account) after the change: printed with the value the cell holds,
// or not printed, naming the table and the column, when the cell holds no number that the
// record's field can keep. Before, a text with an exponent in a column of no type read as the
// digits before its point (0,00 printed) and a value beyond the field printed as garbage
// ("922.337.203.68", a total of "-922.337.203.6"), both with exit status 0.
TEST_P(ValoresLidos, ImprimeOValorDaCelulaOuNomeiaATabelaEAColuna)
{
    const ValorLido& caso = GetParam();
    Sql(caso.sql);
    const Execucao e = Imprime("CP0008PlanoBens.pedido");
    if (caso.linha) {
        EXPECT_EQ(e.codigo, 0) << e.erros;
        const std::regex linha("  000039 .*" + std::string(caso.linha) + " \n");
        EXPECT_TRUE(std::regex_search(e.saida, linha)) << e.saida;
        return;
    }
    EXPECT_EQ(e.codigo, 1);
    EXPECT_EQ(e.saida, "");
    EXPECT_NE(e.erros.find(Terminal("Erro na leitura dos dados da empresa: o relatório não foi emitido.\n\nTabela: ") +
                           caso.tabela + "\nErro do banco de dados: " + caso.texto),
              std::string::npos)
        << e.erros;
}

const std::string kNoBem39 = kDoBem39;

INSTANTIATE_TEST_SUITE_P(
    Demo, ValoresLidos,
    ::testing::Values(
        // The same amount written with an exponent, in a column of no type and in a typed one.
        ValorLido{"ExpoenteSemTipo", kValoresSemTipo + ("UPDATE RegValoresCalculados SET Var1073 = '6.38e8'" + kNoBem39),
                  "243.000,00          63.800,00         179.200,00", nullptr, nullptr},
        ValorLido{"ExpoenteInteiroSemTipo",
                  kValoresSemTipo + ("UPDATE RegValoresCalculados SET Var1073 = '1e8'" + kNoBem39),
                  "243.000,00          10.000,00         233.000,00", nullptr, nullptr},
        ValorLido{"NumeroComEspacosSemTipo",
                  kValoresSemTipo + ("UPDATE RegValoresCalculados SET Var1073 = ' 638000000 '" + kNoBem39),
                  "243.000,00          63.800,00         179.200,00", nullptr, nullptr},
        ValorLido{"ExpoenteComTipo", "UPDATE RegValoresCalculados SET Var1073 = '6.38e8'" + kNoBem39,
                  "243.000,00          63.800,00         179.200,00", nullptr, nullptr},
        // A text that is no whole number, in a column of no type.
        ValorLido{"TextoSemTipo", kValoresSemTipo + ("UPDATE RegValoresCalculados SET Var1073 = '6.38e8 reais'" + kNoBem39),
                  nullptr, "RegValoresCalculados",
                  "datatype mismatch: column Var1073 holds '6.38e8 reais' where a number is needed"},
        // Amounts beyond the 64 bits of ten-thousandths that money is kept in.
        ValorLido{"RealForaDoDinheiro", "UPDATE RegValoresCalculados SET Var1073 = 1e300" + kNoBem39, nullptr,
                  "RegValoresCalculados",
                  "numeric value out of range: column Var1073 holds 1e+300 where the record keeps an amount in "
                  "ten-thousandths of 64 bits"},
        ValorLido{"TextoForaDoDinheiroSemTipo",
                  kValoresSemTipo + ("UPDATE RegValoresCalculados SET Var1073 = '1e19'" + kNoBem39),
                  nullptr, "RegValoresCalculados",
                  "numeric value out of range: column Var1073 holds '1e19' where the record keeps an amount in "
                  "ten-thousandths of 64 bits"},
        // A branch number beyond the 16 bits the asset record keeps it in (65537 read as 1).
        ValorLido{"FilialForaDe16Bits", "UPDATE RegBem SET Filial = 65537 WHERE CodBem = '000039'", nullptr, "RegBem",
                  "numeric value out of range: column Filial holds 65537 where the record keeps a 16-bit integer"}),
    [](const ::testing::TestParamInfo<ValorLido>& info) { return std::string(info.param.nome); });

// ---- Amounts at the edge of what a report can print or sum --------------------------------

// Asset 000039's accumulated depreciation of December 2024 (Var1073) set to an amount at the
// edge: report 8 (assets by chart account, with the accounts' totals) and report 2 (the
// general listing, no account totals) either print it, the columns (of 18 characters in report
// 8, 14 in report 2) showing the number whole or, when its text is wider, as many '*'; or end
// as not printed, naming the
// total or the value that left the 64 bits of ten-thousandths that a report sums in. Before,
// both printed with exit status 0 a number cut to its first 14 characters (922.337.203.685.477,58
// as "922.337.203.68", -999.999.999,99 as "-999.999.999,9") and account totals that had
// wrapped around ("-922.337.203.6").
struct MontanteNoLimite {
    const char* nome;
    const char* valor;      // ten-thousandths, as SQL
    const char* pedido;
    const char* linha;      // printed: asset 000039's line from its value on (a regex)
    const char* total;      // printed, report 8: account 1.2.3.03's total from its value on
    const char* mensagem;   // not printed: what the client says after the first line
};
void PrintTo(const MontanteNoLimite& m, std::ostream* os)
{
    *os << m.nome;
}

class MontantesNoLimite : public DadosDaEmpresa, public ::testing::WithParamInterface<MontanteNoLimite> {};

TEST_P(MontantesNoLimite, NumeroInteiroAsteriscosOuNaoEmitido)
{
    const MontanteNoLimite& caso = GetParam();
    Sql(std::string("UPDATE RegValoresCalculados SET Var1073 = ") + caso.valor + kDoBem39);
    const Execucao e = Imprime(caso.pedido);
    if (caso.mensagem) {
        EXPECT_EQ(e.codigo, 1);
        EXPECT_EQ(e.saida, "");
        EXPECT_NE(e.erros.find(Terminal("Erro nos dados da empresa: o relatório não foi emitido.\n\n" +
                                        std::string(caso.mensagem) +
                                        " passa do maior valor que um relatório soma.")),
                  std::string::npos)
            << e.erros;
        return;
    }
    EXPECT_EQ(e.codigo, 0) << e.erros;
    EXPECT_TRUE(std::regex_search(e.saida, std::regex("000039 .* " + std::string(caso.linha) + " *\n"))) << e.saida;
    if (caso.total) {
        const std::regex total(R"(\*\*\* Total da Conta +1\.2\.3\.03 .* )" + std::string(caso.total) + " *\n");
        EXPECT_TRUE(std::regex_search(e.saida, total)) << e.saida;
    }
}

constexpr const char* kMaximo = "9223372036854775807";
constexpr const char* kMinimo = "-9223372036854775808";
constexpr const char* kUmCaractereLargo = "-9999999999900";   // -999.999.999,99: 15 characters
constexpr const char* kCabeJusto = "9999999999900";           // 999.999.999,99: 14 characters
constexpr const char* kEstrelas = R"(\*{14})";
const std::string kEstrelas2 = std::string(kEstrelas) + " " + kEstrelas;
const std::string kValorEEstrelas = std::string(R"(243\.000,00 )") + kEstrelas2;
const std::string kCabeJustoEEstrelas = std::string(R"(243\.000,00 999\.999\.999,99 )") + kEstrelas;
// The same at the width of report 8's columns, which hold the totals of a whole company.
constexpr const char* kUmCaractereLargoNivel = "-9999999999999900";   // -999.999.999.999,99: 19 characters
constexpr const char* kCabeJustoNivel = "9999999999999900";           // 999.999.999.999,99: 18 characters
constexpr const char* kEstrelasNivel = R"(\*{18})";
const std::string kEstrelasNivel2 = std::string(kEstrelasNivel) + " " + kEstrelasNivel;
const std::string kValorEEstrelasNivel = std::string(R"(243\.000,00 )") + kEstrelasNivel2;
const std::string kTotalEEstrelasNivel = std::string(R"(269\.170,00 )") + kEstrelasNivel2;
const std::string kCabeJustoEEstrelasNivel = std::string(R"(243\.000,00 999\.999\.999\.999,99 )") + kEstrelasNivel;

INSTANTIATE_TEST_SUITE_P(
    Demo, MontantesNoLimite,
    ::testing::Values(
        MontanteNoLimite{"PlanoBensMaximo", kMaximo, "CP0008PlanoBens.pedido", nullptr, nullptr,
                         "O total da conta 1.2.3.03 (Depr. Acum.)"},
        MontanteNoLimite{"PlanoBensMinimo", kMinimo, "CP0008PlanoBens.pedido", nullptr, nullptr,
                         "O valor do bem 000039 (Residual)"},
        MontanteNoLimite{"PlanoBensUmCaractereLargo", kUmCaractereLargoNivel, "CP0008PlanoBens.pedido",
                         kValorEEstrelasNivel.c_str(), kTotalEEstrelasNivel.c_str(), nullptr},
        MontanteNoLimite{"PlanoBensCabeJusto", kCabeJustoNivel, "CP0008PlanoBens.pedido",
                         kCabeJustoEEstrelasNivel.c_str(), kTotalEEstrelasNivel.c_str(), nullptr},
        MontanteNoLimite{"PlanoBensComoSemeado", "638000000", "CP0008PlanoBens.pedido",
                         R"(243\.000,00          63\.800,00         179\.200,00)",
                         R"(269\.170,00          71\.225,17         197\.944,83)", nullptr},
        MontanteNoLimite{"BensMaximo", kMaximo, "CP0002Bens.pedido", kValorEEstrelas.c_str(), nullptr, nullptr},
        MontanteNoLimite{"BensMinimo", kMinimo, "CP0002Bens.pedido", nullptr, nullptr, "O residual do bem 000039"},
        MontanteNoLimite{"BensUmCaractereLargo", kUmCaractereLargo, "CP0002Bens.pedido", kValorEEstrelas.c_str(),
                         nullptr, nullptr},
        MontanteNoLimite{"BensCabeJusto", kCabeJusto, "CP0002Bens.pedido", kCabeJustoEEstrelas.c_str(), nullptr,
                         nullptr},
        MontanteNoLimite{"BensComoSemeado", "638000000", "CP0002Bens.pedido",
                         R"(243\.000,00      63\.800,00     179\.200,00)", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<MontanteNoLimite>& info) { return std::string(info.param.nome); });

// The account reports (27, 28, 30) total the month calculation records of an account; the
// fourth total of asset 000002's records (its three additions, in one account) set to the largest
// amount takes its account's total past 64 bits: the request ends as not printed, naming the
// asset. Before, the total was a signed overflow and the reports printed with exit status 0.
class SomaDasContas : public DadosDaEmpresa, public ::testing::WithParamInterface<const char*> {};

TEST_P(SomaDasContas, UmTotalAlemDe64BitsNaoEEmitido)
{
    Sql("UPDATE RegCalculoBem SET Valores_3 = 9223372036854775807 WHERE IdBem IN (SELECT IdBem FROM RegBem WHERE "
        "CodBem = '000002')");
    const Execucao e = Imprime(GetParam());
    EXPECT_EQ(e.codigo, 1);
    EXPECT_EQ(e.saida, "");
    EXPECT_NE(e.erros.find(Terminal("Erro nos dados da empresa: o relatório não foi emitido.\n\nO total da conta com "
                                    "os cálculos do mês do bem 000002 passa do maior valor que um relatório soma.")),
              std::string::npos)
        << e.erros;
}

INSTANTIATE_TEST_SUITE_P(Demo, SomaDasContas,
                         ::testing::Values("CP0027Composicao.pedido", "CP0028ContasNivel.pedido",
                                           "CP0030GerencialConta.pedido"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string nome = info.param;
                             return nome.substr(0, nome.find('.'));
                         });

// The reports that total the accounts' calculation records (13 and 23, the ledgers; 20, the
// month's depreciation per account, which adds an account's records of one month; 27, 28 and
// 30) with an amount of those records at the largest value: not printed, and the message
// names the account (and, where the report pairs them, the managerial account) whose total
// left the range. It named nothing ("Um valor calculado pelo relatório passa ...").
struct SomaDeCalculos {
    const char* pedido;
    const char* onde;                   // what follows "Um valor calculado pelo relatório "
    const char* coluna = "Valores_0";   // the cell of the records the report sums
};
void PrintTo(const SomaDeCalculos& s, std::ostream* os)
{
    *os << s.pedido;
}

class SomaDosCalculosDasContas : public DadosDaEmpresa, public ::testing::WithParamInterface<SomaDeCalculos> {};

TEST_P(SomaDosCalculosDasContas, OValorAlemDe64BitsNomeiaAConta)
{
    Sql(std::string("UPDATE RegCalculoMensal SET ") + GetParam().coluna + " = 9223372036854775807");
    const Execucao e = Imprime(GetParam().pedido);
    EXPECT_EQ(e.codigo, 1);
    EXPECT_EQ(e.saida, "");
    EXPECT_NE(e.erros.find(Terminal("Erro nos dados da empresa: o relatório não foi emitido.\n\nUm valor calculado pelo "
                                    "relatório " +
                                    std::string(GetParam().onde) + " passa do maior valor que um relatório soma.")),
              std::string::npos)
        << e.erros;
}

INSTANTIATE_TEST_SUITE_P(
    Demo, SomaDosCalculosDasContas,
    ::testing::Values(SomaDeCalculos{"CP0013Razao.pedido", "na conta 1.2.3.01"},
                      SomaDeCalculos{"CP0020Depreciacao.pedido", "na conta 1.2.3.02", "Valores_9"},
                      SomaDeCalculos{"CP0023RazaoGerencial.pedido", "na conta gerencial 01.001"},
                      SomaDeCalculos{"CP0027Composicao.pedido", "na conta 1.2.3.02"},
                      SomaDeCalculos{"CP0028ContasNivel.pedido", "na conta 1.2.3.02"},
                      SomaDeCalculos{"CP0030GerencialConta.pedido", "na conta 1.2.3.04 e na conta gerencial 01.001"},
                      SomaDeCalculos{"CP0030ContaGerencial.pedido", "na conta 1.2.3.02 e na conta gerencial 02.003"}),
    [](const ::testing::TestParamInfo<SomaDeCalculos>& info) {
        std::string nome = info.param.pedido;
        return nome.substr(0, nome.find('.'));
    });

// ---- A posting that is not written --------------------------------------------------------

struct PostagemRecusada {
    const char* nome;
    const char* sql;      // what is done to the company's data; null: its folder made unwritable
    const char* tabela;
    const char* texto;    // part of what follows "Erro do banco de dados: "
};
void PrintTo(const PostagemRecusada& p, std::ostream* os)
{
    *os << p.nome;
}

class PostagemQueFalha : public DadosDaEmpresa, public ::testing::WithParamInterface<PostagemRecusada> {};

// The posting run of report 32 whose writes the database refuses: not printed, naming the
// table and the database's reason (and, for a folder that cannot be written, the folder),
// where a trigger's refusal said only "o relatório não foi impresso." (or nothing at all) and
// an unwritable folder only "unable to open database file"; no posting of the run is kept. The
// failure is told as one of writing the data (it was told as one of reading them).
TEST_P(PostagemQueFalha, NomeiaATabelaEORazaoDoBanco)
{
    const PostagemRecusada& caso = GetParam();
    if (caso.sql) {
        Sql(caso.sql);
    } else if (!PastaSemGravacao(Dados())) {
        GTEST_SKIP() << "the data folder cannot be made unwritable here";
    }
    const Execucao e = Imprime("CP0032Contabilizacao.pedido");
    if (!caso.sql) {
        EXPECT_TRUE(PastaSemGravacao(Dados(), true));
    }
    EXPECT_EQ(e.codigo, 1);
    EXPECT_EQ(e.saida, "");
    std::string texto = caso.texto;
    texto = std::regex_replace(texto, std::regex("%D"), Dados().string());
    // A write that failed is told as a write, not as a read of the data.
    EXPECT_NE(e.erros.find(Terminal("Erro na gravação dos dados da empresa: o relatório não foi emitido.\n\nTabela: ") +
                           caso.tabela + "\n" + Terminal("Erro do banco de dados: ") + Terminal(texto)),
              std::string::npos)
        << e.erros;
    EXPECT_EQ(e.erros.find(Terminal("Erro na leitura dos dados")), std::string::npos) << e.erros;
    EXPECT_EQ(Numero("SELECT count(*) FROM RegIntegracaoContabil"), 0);
    EXPECT_EQ(Numero("SELECT count(*) FROM ItemRateioGerencial"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, PostagemQueFalha,
    ::testing::Values(
        // The third posting aborted by a trigger, after two were written; its text is UTF-8,
        // as a database tool writes it.
        PostagemRecusada{"GatilhoNoTerceiro",
                         "CREATE TRIGGER Recusa BEFORE INSERT ON RegIntegracaoContabil "
                         "WHEN (SELECT count(*) FROM RegIntegracaoContabil) >= 2 "
                         "BEGIN SELECT RAISE(ABORT, 'terceiro lan\xC3\xA7" "amento recusado'); END",
                         "RegIntegracaoContabil", "terceiro lançamento recusado"},
        // The entry's key, after its posting was kept: before, the posting stayed without an
        // entry that knew it and the run printed with exit status 0.
        PostagemRecusada{"GatilhoNosLancamentos",
                         "CREATE TRIGGER Recusa BEFORE UPDATE OF Chave ON RegLancamento "
                         "BEGIN SELECT RAISE(ABORT, 'lancamento travado'); END",
                         "RegLancamento", "lancamento travado"},
        PostagemRecusada{"PastaSemGravacao", nullptr, "RegIntegracaoContabil",
                         "unable to open database file: a pasta %D não pode ser gravada"}),
    [](const ::testing::TestParamInfo<PostagemRecusada>& info) { return std::string(info.param.nome); });

}   // namespace
}   // namespace qk::test::dados_empresa
