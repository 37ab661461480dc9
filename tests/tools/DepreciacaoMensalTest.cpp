// The monthly depreciation report by account printed from a copy of the demo company by the
// real report server and client: the partial write-offs and partial sales of an account count
// once in their month's cell, however many monthly calculation records (one per managerial
// account and branch) the account has in that month.
#include "platform/win/Hooks.h"
#include "tests/support/ValorSql.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/RelatorioImpresso.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace depreciacao_mensal {

using namespace std::chrono_literals;
using qk::test::ExecutaPrograma;

const std::string kCliente = QK_RELATORIO;
const std::string kSemeia = QK_SEED_DEMO;
const std::string kGerador = QK_ZTCPGERADORS;
const std::string kFormulas = QK_ZTCPFORMULASS;

// Month number (16 bits) of January 2024 in the monthly calculation records.
constexpr int kJaneiro2024 = 1693 + (2024 - 1989) * 12;

std::string Terminal(const std::string& latin1)
{
    return qk::platform::Latin1ToUtf8(latin1);
}

using qk::test::Linhas;

// The twelve cells of an account's line, in hundredths.
const auto Celulas = qk::test::ValoresDaLinha;

class DepreciacaoMensalTest : public ::testing::Test {
protected:
    DepreciacaoMensalTest()
    {
        EXPECT_EQ(ExecutaPrograma(kGerador, {"-RegServer"}), 0);
        std::filesystem::create_directories(Dados());
        std::filesystem::create_directories(Relatorios());
        EXPECT_EQ(ExecutaPrograma(kSemeia, {Dados().string(), "--relatorios", Relatorios().string()}), 0);
        EXPECT_EQ(ExecutaPrograma(kFormulas, {"-RegServer"}), 0);
    }
    ~DepreciacaoMensalTest() override
    {
        qk::test::EncerraServidores(kFormulas, "QK_RUNTIME_DIR=" + gerador_.runtime());
    }

    std::filesystem::path Dados() const { return pasta_.path() / "dados"; }
    std::filesystem::path Relatorios() const { return pasta_.path() / "relatorios"; }

    // The request file printed by the client, the emission date and time masked.
    std::string Imprime(const std::string& pedido)
    {
        const auto saida = pasta_.path() / "saida.txt";
        const auto erros = pasta_.path() / "erros.txt";
        EXPECT_EQ(ExecutaPrograma(kCliente, {(Relatorios() / pedido).string()}, 60s, {saida, erros}), 0)
            << qk::test::ReadFile(erros);
        static const std::regex emissao(Terminal("Emissão: ") + R"(\d\d/\d\d/\d{4} \d\d:\d\d)");
        return std::regex_replace(qk::test::ReadFile(saida), emissao, "");
    }

    // Runs statements on the company's database, as another program changing its data.
    void Executa(const std::string& sql)
    {
        qk::test::ExecutaSql(Dados() / "suite.db", sql);
    }

    // One integer that a query gives.
    std::int64_t Consulta(const std::string& sql)
    {
        return qk::test::ValorSql(Dados() / "suite.db", sql);
    }

    qk::test::AmbienteServidor gerador_{kGerador};
    qk::test::TempDir pasta_;
};

// A partial write-off or partial sale of the demo in 2024 given an amount (+420 of the
// transaction record, four implied decimals) and the month in which it lies.
struct Montante {
    const char* bem;        // the asset's code
    int tipo;               // 6 partial write-off, 8 partial sale
    std::int64_t valor;     // four implied decimals
    int mes;                // 1 to 12, of 2024
};

// The partial write-off of asset 000025 of 14/02/2024 carries 100,00 and the partial sale of
// asset 000039 of 12/09/2024 carries 250,00, both in the machinery account, which has three
// calculation records (one per managerial account) in each month of 2024. Report 20 shows
// that account's February as before plus 100,00 and its September as before plus 250,00, once
// each; every other line is as before, and report 21, which does not show these amounts,
// prints the same.
TEST_F(DepreciacaoMensalTest, BaixaEVendaParciaisContamUmaVezNoMesDaContaComVariosRegistros)
{
    const Montante montantes[] = {
        {"000025", 6, 100'0000, 2},
        {"000039", 8, 250'0000, 9},
    };
    const auto transacao = [](const Montante& m) {
        return std::string("FROM RegTransacao WHERE IdBem = (SELECT IdBem FROM RegBem WHERE CodBem = '") + m.bem +
               "' AND Adicao = 0) AND ((Atributos >> 1) & 255) = " + std::to_string(m.tipo);
    };
    std::vector<std::int64_t> acrescimos(12, 0);
    std::int64_t conta = -1;
    for (const Montante& m : montantes) {
        SCOPED_TRACE(m.bem);
        ASSERT_EQ(Consulta("SELECT COUNT(*) " + transacao(m)), 1);
        const std::int64_t daTransacao = Consulta("SELECT ContaPatrimonialOrigem " + transacao(m));
        if (conta < 0)
            conta = daTransacao;
        ASSERT_EQ(daTransacao, conta) << "both amounts belong to one account";
        // What the fixture must show: the account has several records in the month.
        EXPECT_GT(Consulta("SELECT COUNT(*) FROM RegCalculoMensal WHERE ContaPatrimonial = " + std::to_string(conta) +
                           " AND Mes = " + std::to_string(kJaneiro2024 + m.mes - 1)),
                  1);
        acrescimos[m.mes - 1] += m.valor / 100;   // hundredths, as printed
    }

    const std::string antes20 = Imprime("CP0020Depreciacao.pedido");
    const std::string antes21 = Imprime("CP0020DepreciacaoMes.pedido");
    for (const Montante& m : montantes)
        Executa("UPDATE RegTransacao SET Valores_7 = " + std::to_string(m.valor) + " WHERE rowid = (SELECT rowid " +
                transacao(m) + ")");
    const std::string depois20 = Imprime("CP0020Depreciacao.pedido");
    EXPECT_EQ(Imprime("CP0020DepreciacaoMes.pedido"), antes21);

    const std::vector<std::string> antes = Linhas(antes20);
    const std::vector<std::string> depois = Linhas(depois20);
    ASSERT_EQ(depois.size(), antes.size());
    std::vector<std::size_t> diferentes;
    for (std::size_t i = 0; i < antes.size(); ++i)
        if (antes[i] != depois[i])
            diferentes.push_back(i);
    ASSERT_EQ(diferentes.size(), 1u) << depois20;
    const std::string& linha = depois[diferentes[0]];
    EXPECT_TRUE(linha.starts_with("1.2.3.03 ")) << linha;   // the machinery account
    std::vector<std::int64_t> esperadas = Celulas(antes[diferentes[0]]);
    ASSERT_EQ(esperadas.size(), 12u) << antes[diferentes[0]];
    for (std::size_t mes = 0; mes < 12; ++mes)
        esperadas[mes] += acrescimos[mes];
    EXPECT_EQ(Celulas(linha), esperadas) << linha;
}

}   // namespace depreciacao_mensal
