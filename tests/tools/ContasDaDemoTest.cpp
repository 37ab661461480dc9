// The demo's account reports read as a user reads them, beside their column titles: the demo
// company seeded into a folder of the test, its reports printed by the real report server
// through the client, and what each printed line says checked against what its titles name
// and against the assets the company holds.
#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/RelatorioImpresso.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace contas_da_demo {

using namespace std::chrono_literals;

using qk::test::Linhas;
using qk::test::ValoresDaLinha;

// A text of this program (Latin-1) as the client prints it.
std::string Texto(const std::string& latin1)
{
    return qk::platform::Latin1ToUtf8(latin1);
}

std::string Reais(std::int64_t centavos)
{
    std::ostringstream texto;
    texto << (centavos < 0 ? "-" : "") << std::llabs(centavos) / 100 << ',' << (std::llabs(centavos) % 100 < 10 ? "0" : "")
          << std::llabs(centavos) % 100;
    return texto.str();
}

// The demo company seeded once for the suite, with the report server and the formula store
// registered in the test's registry; every server started ends with the suite.
class ContasDaDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ambiente_ = std::make_unique<Ambiente>(); }
    static void TearDownTestSuite() { ambiente_.reset(); }

    // The report of the request file `pedido` beside the demo's layouts, with `extras` after
    // it, as the client prints it (in UTF-8; this program's texts are Latin-1: see Texto).
    static std::string Imprime(const std::string& pedido, const std::vector<std::string>& extras = {})
    {
        const auto pasta = ambiente_->pasta.path();
        std::vector<std::string> argumentos{(pasta / "relatorios" / pedido).string()};
        argumentos.insert(argumentos.end(), extras.begin(), extras.end());
        const int codigo =
            qk::test::ExecutaPrograma(QK_RELATORIO, argumentos, 120s, {pasta / "saida.txt", pasta / "erros.txt"});
        EXPECT_EQ(codigo, 0) << qk::test::ReadFile(pasta / "erros.txt");
        return qk::test::ReadFile(pasta / "saida.txt");
    }

    // The integers of each row of `sql` over the company's database.
    static std::vector<std::vector<std::int64_t>> Consulta(const std::string& sql)
    {
        sqlite3* banco = nullptr;
        EXPECT_EQ(sqlite3_open_v2((ambiente_->pasta.path() / "dados" / "suite.db").c_str(), &banco,
                                  SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(banco, 5000);
        std::vector<std::vector<std::int64_t>> linhas;
        sqlite3_stmt* consulta = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(banco, sql.c_str(), -1, &consulta, nullptr), SQLITE_OK) << sql;
        while (consulta && sqlite3_step(consulta) == SQLITE_ROW) {
            auto& linha = linhas.emplace_back();
            for (int i = 0; i < sqlite3_column_count(consulta); ++i)
                linha.push_back(sqlite3_column_int64(consulta, i));
        }
        sqlite3_finalize(consulta);
        sqlite3_close(banco);
        return linhas;
    }

private:
    struct Ambiente {
        Ambiente()
        {
            EXPECT_EQ(qk::test::ExecutaPrograma(QK_ZTCPGERADORS, {"-RegServer"}), 0);
            std::filesystem::create_directories(pasta / "dados");
            std::filesystem::create_directories(pasta / "relatorios");
            EXPECT_EQ(qk::test::ExecutaPrograma(QK_SEED_DEMO, {(pasta / "dados").string(), "--relatorios",
                                                               (pasta / "relatorios").string()},
                                                120s),
                      0);
            EXPECT_EQ(qk::test::ExecutaPrograma(QK_ZTCPFORMULASS, {"-RegServer"}), 0);
        }
        ~Ambiente() { qk::test::EncerraServidores(QK_ZTCPFORMULASS, "QK_RUNTIME_DIR=" + gerador.runtime()); }
        qk::test::AmbienteServidor gerador{QK_ZTCPGERADORS};
        qk::test::TempDir pasta;
    };
    static inline std::unique_ptr<Ambiente> ambiente_;
};

// ---- Balances of the account reports (27 and 30) ------------------------------------------------

struct Periodo {
    const char* pedido;
    std::vector<std::string> extras;
};

void PrintTo(const Periodo& p, std::ostream* os)
{
    *os << p.pedido;
    for (const auto& e : p.extras)
        *os << ' ' << e;
}

class SaldosDasContas : public ContasDaDemo, public ::testing::WithParamInterface<Periodo> {};

// Every line and total of eight amounts under "Saldo Anterior, Aquisições, Baixas, Transf.
// Entr., Transf. Saída, Saldo Atual, Depr. Acum., Residual": the opening balance plus what came
// in less what went out is the current balance, which is no negative amount (the assets of a
// line are worth what they are worth), and the residual is the current balance less the
// accumulated depreciation.
TEST_P(SaldosDasContas, CadaLinhaFechaDoSaldoAnteriorAoAtualSemSaldoNegativo)
{
    const std::string texto = Imprime(GetParam().pedido, GetParam().extras);
    ASSERT_NE(texto.find(Texto("Saldo Anterior         Aquisições             Baixas      Transf. Entr.      "
                               "Transf. Saída        Saldo Atual        Depr. Acum.           Residual")),
              std::string::npos)
        << texto;
    int conferidas = 0;
    for (const std::string& linha : Linhas(texto)) {
        const auto v = ValoresDaLinha(linha);
        if (v.size() != 8)
            continue;
        ++conferidas;
        EXPECT_EQ(Reais(v[0] + v[1] - v[2] + v[3] - v[4]), Reais(v[5])) << linha;
        EXPECT_GE(v[5], 0) << linha;
        EXPECT_EQ(Reais(v[5] - v[6]), Reais(v[7])) << linha;
        // No more depreciation than value, and none below zero.
        EXPECT_GE(v[6], 0) << linha;
        EXPECT_LE(v[6], v[5]) << linha;
    }
    EXPECT_GT(conferidas, 10) << texto;
}

// Over the year and over its first half (the truck of the logistics sold in June: the last
// month of the second period).
INSTANTIATE_TEST_SUITE_P(Periodos, SaldosDasContas,
                         ::testing::Values(Periodo{"CP0030ContaGerencial.pedido", {}},
                                           Periodo{"CP0030ContaGerencial.pedido", {"-D", "datfim=06/2024"}},
                                           Periodo{"CP0030GerencialConta.pedido", {}},
                                           Periodo{"CP0027Composicao.pedido", {}},
                                           Periodo{"CP0027Composicao.pedido", {"-D", "datfim=06/2024"}},
                                           Periodo{"CP0027ComposicaoGerencial.pedido", {}}));

// "Baixas" of a line is the value of the assets its pair of accounts wrote off or sold in the
// year, and "Transf. Entr." and "Transf. Saída" the value of the assets that the year's
// transfers between accounts took into and out of it: what the assets are worth, not their
// value and residual together (the truck the logistics sold in June: 285.000,00).
TEST_F(ContasDaDemo, BaixasETransferenciasValemOValorDosBensQueSairamOuPassaram)
{
    const std::string texto = Imprime("CP0030ContaGerencial.pedido");
    std::map<std::int64_t, std::string> classificacaoDaConta, classificacaoDoGerencial;
    for (const auto& l : Consulta("SELECT p.IdConta, CAST(replace(c.Classificacao, '.', '') AS INTEGER) FROM "
                                  "RegContaPatrimonial p JOIN RegContaPlano c ON c.Plano = 'C' AND "
                                  "c.Id = p.IdContaContabil"))
        classificacaoDaConta[l[0]] = std::to_string(l[1]);
    for (const auto& l : Consulta("SELECT Id, CAST(replace(Classificacao, '.', '') AS INTEGER) FROM RegContaPlano "
                                  "WHERE Plano = 'G'"))
        classificacaoDoGerencial[l[0]] = std::to_string(l[1]);

    // Per line (account and managerial classifications without dots): write-offs, in, out.
    std::map<std::string, std::array<std::int64_t, 3>> esperado;
    const auto linha = [&](std::int64_t conta, std::int64_t gerencial) -> std::array<std::int64_t, 3>& {
        return esperado[classificacaoDaConta.at(conta) + " " + classificacaoDoGerencial.at(gerencial)];
    };
    const int janeiro = 12 * (2024 - 1848) + 1;
    for (const auto& t : Consulta("SELECT t.Data, (t.Atributos >> 1) & 255, t.Atributos, t.ContaPatrimonialOrigem, "
                                  "t.ContaGerencialOrigem, t.ContaPatrimonialDestino, t.ContaGerencialDestino, "
                                  "b.ValoresProprios_0 / 100 FROM RegTransacao t JOIN RegBem b ON b.IdBem = t.IdBem "
                                  "WHERE (t.Atributos & 1) = 1")) {
        const int mes = DmaParaMa(static_cast<WORD>(t[0]));
        if (mes < janeiro || mes > janeiro + 11)
            continue;
        if (t[1] == 5 || t[1] == 7) {
            linha(t[3], t[4])[0] += t[7];
        } else if (t[1] == 11 && (t[2] & 0x600) != 0) {
            linha(t[3], t[4])[2] += t[7];
            linha(t[5] ? t[5] : t[3], t[6] ? t[6] : t[4])[1] += t[7];
        }
    }
    ASSERT_FALSE(esperado.empty());

    std::string conta;
    int conferidas = 0;
    for (const std::string& l : Linhas(texto)) {
        static const std::regex cabecalho(R"(^(\d)\.(\d)\.(\d)\.(\d\d)\s)");
        static const std::regex gerencial(R"(^  (\d\d)\.(\d\d\d)\s)");
        std::smatch m;
        if (std::regex_search(l, m, cabecalho)) {
            conta = m[1].str() + m[2].str() + m[3].str() + m[4].str();
            continue;
        }
        if (!std::regex_search(l, m, gerencial))
            continue;
        const auto v = ValoresDaLinha(l);
        ASSERT_EQ(v.size(), 8u) << l;
        const std::string chave = std::to_string(std::stoll(conta)) + " " + std::to_string(std::stoll(m[1].str() + m[2].str()));
        const auto achado = esperado.find(chave);
        const std::array<std::int64_t, 3> e = achado == esperado.end() ? std::array<std::int64_t, 3>{} : achado->second;
        EXPECT_EQ(Reais(v[2]), Reais(e[0])) << "Baixas: " << l;
        EXPECT_EQ(Reais(v[3]), Reais(e[1])) << "Transf. Entr.: " << l;
        EXPECT_EQ(Reais(v[4]), Reais(e[2])) << "Transf. Sa\xc3\xad" "da: " << l;
        if (achado != esperado.end())
            ++conferidas;
    }
    // The truck's sale and the compressor's transfer, out of one line and into another.
    EXPECT_EQ(conferidas, 3) << texto;
}

// ---- Monthly depreciation by account (report 20) -------------------------------------------------

// Each account's cell of each month of 2024 is the depreciation of that month of the assets in
// the account at the month's end, straight-line at each asset's rate until its value is spent,
// in the month of its acquisition and in that of its total write-off or sale too: within a cent
// per asset.
TEST_F(ContasDaDemo, ADepreciacaoDoMesDeCadaContaEhADeSeusBens)
{
    const std::string texto = Imprime("CP0020Depreciacao.pedido");
    std::map<std::string, std::int64_t> contaDaClassificacao;
    // Classifications are "1.2.3.01": kept as the account id beside its number in the plan.
    for (const auto& l : Consulta("SELECT p.IdConta, CAST(replace(c.Classificacao, '.', '') AS INTEGER) FROM "
                                  "RegContaPatrimonial p JOIN RegContaPlano c ON c.Plano = 'C' AND "
                                  "c.Id = p.IdContaContabil"))
        contaDaClassificacao[std::to_string(l[1])] = l[0];
    // Per asset: value, rate x 10000, months of acquisition and write-off, account; its
    // transfers between accounts by month.
    struct Bem {
        double valor, taxa;
        int aquisicao, baixa;
        std::int64_t conta;
        std::vector<std::vector<std::int64_t>> transferencias;   // month, origin, destination
    };
    std::map<std::int64_t, Bem> bens;
    for (const auto& l : Consulta("SELECT IdBem, ValoresProprios_0, CAST(Taxa * 10000 AS INTEGER), DataAquisicao, "
                                  "DataBaixa, ContaPatrimonial FROM RegBem"))
        bens[l[0]] = {l[1] / 10000.0, l[2] / 10000.0, DmaParaMa(static_cast<WORD>(l[3])),
                      l[4] ? DmaParaMa(static_cast<WORD>(l[4])) : 0, l[5], {}};
    for (const auto& l : Consulta("SELECT IdBem, Data, ContaPatrimonialOrigem, ContaPatrimonialDestino FROM "
                                  "RegTransacao WHERE (Atributos & 1) = 1 AND ((Atributos >> 1) & 255) = 11 "
                                  "ORDER BY Data"))
        bens[l[0]].transferencias.push_back({DmaParaMa(static_cast<WORD>(l[1])), l[2], l[3] ? l[3] : l[2]});
    const auto contaNoMes = [](const Bem& b, int mes) {
        for (const auto& t : b.transferencias)
            if (t[0] > mes)
                return t[1];
        return b.transferencias.empty() ? b.conta : b.transferencias.back()[2];
    };

    int contas = 0;
    for (const std::string& linha : Linhas(texto)) {
        std::smatch m;
        static const std::regex conta(R"(^(\d)\.(\d)\.(\d)\.(\d\d)\s)");
        if (!std::regex_search(linha, m, conta))
            continue;
        const std::int64_t id = contaDaClassificacao.at(std::string(m[1]) + m[2].str() + m[3].str() + m[4].str());
        const auto celulas = ValoresDaLinha(linha);
        ASSERT_EQ(celulas.size(), 12u) << linha;
        ++contas;
        for (int mes = 1; mes <= 12; ++mes) {
            const int competencia = 12 * (2024 - 1848) + mes;
            double esperado = 0;
            int quantos = 0;
            for (const auto& [idBem, b] : bens) {
                if (b.aquisicao > competencia || (b.baixa != 0 && b.baixa < competencia) ||
                    contaNoMes(b, competencia) != id)
                    continue;
                const double mensal = b.valor * b.taxa / 1200.0;
                const int decorridos = competencia - b.aquisicao;
                esperado += std::min(mensal * (decorridos + 1), b.valor) - std::min(mensal * decorridos, b.valor);
                ++quantos;
            }
            EXPECT_LE(std::abs(celulas[mes - 1] - std::llround(esperado * 100)), std::max(quantos, 1))
                << linha << "\nmonth " << mes << ": " << Reais(std::llround(esperado * 100)) << " of " << quantos
                << " assets";
        }
    }
    EXPECT_EQ(contas, 8) << texto;
}

// ---- Monthly values by account (report 38) --------------------------------------------------------

// One group per account, under titles that name what the cells hold: the value and the
// depreciation of the month, the corporate value of the month beside them where the account
// has one, and the balance of the two ("Saldo da Conta no Mês") the corporate value less the
// account's whole value, or the account's own amounts where there is no corporate value.
TEST_F(ContasDaDemo, ValoresDoMesUmaVezPorContaComOSaldoDoValorSocietario)
{
    const std::string texto = Imprime("CP0038ContaCalculo.pedido");
    static const std::regex titulos(Texto(R"(Mês\s+Valor\s+Depr\. do Mês\s*\n)"));
    EXPECT_TRUE(std::regex_search(texto, titulos)) << texto;
    for (const char* filler : {"Valor 2", "Valor 4", "Valor 6", "Depr. Acum.", "Residual"})
        EXPECT_EQ(texto.find(filler), std::string::npos) << filler;

    std::map<std::string, int> grupos;
    std::string conta;
    std::vector<std::int64_t> original, societario;
    for (const std::string& linha : Linhas(texto)) {
        static const std::regex cabecalho(R"(^(\d\.\d\.\d\.\d\d)\s)");
        std::smatch m;
        if (std::regex_search(linha, m, cabecalho)) {
            conta = m[1];
            ++grupos[conta];
            original.clear();
            societario.clear();
        } else if (linha.find(Texto("Valor Original do Mês")) != std::string::npos) {
            original = ValoresDaLinha(linha);
        } else if (linha.find(Texto("Valor Societário do Mês")) != std::string::npos) {
            societario = ValoresDaLinha(linha);
        } else if (linha.find(Texto("Saldo da Conta no Mês")) != std::string::npos) {
            const auto saldo = ValoresDaLinha(linha);
            ASSERT_EQ(original.size(), 2u) << conta;
            ASSERT_EQ(saldo.size(), 2u) << conta;
            // Each printed amount is rounded to the cent: a difference within a cent of theirs.
            for (std::size_t i = 0; i < 2; ++i)
                EXPECT_LE(std::llabs(saldo[i] - (societario.empty() ? original[i] : societario.at(i) - original[i])),
                          societario.empty() ? 0 : 1)
                    << conta << ": " << linha;
            EXPECT_GE(original[0], 0) << conta;
        }
    }
    EXPECT_EQ(grupos.size(), 8u) << texto;
    for (const auto& [c, n] : grupos)
        EXPECT_EQ(n, 1) << c << " printed in " << n << " groups";
}

}   // namespace contas_da_demo
