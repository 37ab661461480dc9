// A report reads one state of the company: a change committed by another connection while the
// report runs is wholly in what it hands over or wholly out of it (or the report is not
// handed over, saying why), and that connection's commit is not held up by the report.
#include "ListagemDemo.h"
#include "PedidoDemo.h"

#include "idl/suite/IBens.h"
#include "idl/suite/ILancamentos.h"
#include "idl/suite/IQKCN_Filial.h"
#include "platform/com/RequestScope.h"
#include "suite/BancoSuite.h"
#include "suite/ServidorSuite.h"
#include "tools/cliente/ClienteRelatorio.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace qk::test {
namespace {

class LeituraConsistente : public ListagemDemo {
protected:
    ~LeituraConsistente() override { suite::ClearCallFailures(); }

    // The demo's layout `nome` printed in the process as the client prints it, by `gerador`
    // (the fixture's by default), with that lCriarArquivo.
    cliente::ResultadoPedido Imprime(CZTCPGerador& gerador, const std::string& nome, std::string& impresso,
                                     std::int32_t criarArquivo)
    {
        auto pedido = PedidoDaDemo(relatorios_, nome);
        if (!pedido)
            return {};
        pedido->relatorio.lCriarArquivo = criarArquivo;
        impresso.clear();
        return cliente::ExecutaPedido(gerador, *pedido, [&](std::string_view trecho) {
            impresso += trecho;
            return true;
        });
    }
    cliente::ResultadoPedido Imprime(const std::string& nome, std::string& impresso)
    {
        return Imprime(*gerador_, nome, impresso, 1);
    }

    // A commit of another connection, as another process makes it: `sql` over the company.
    int Commit(const char* sql = "UPDATE RegBem SET Descricao = Descricao || ' NOVO'") const
    {
        sqlite3* banco = nullptr;
        int resultado = sqlite3_open((demo_.path() / "suite.db").c_str(), &banco);
        if (resultado == SQLITE_OK) {
            sqlite3_busy_timeout(banco, 10000);
            resultado = sqlite3_exec(banco, sql, nullptr, nullptr, nullptr);
        }
        sqlite3_close(banco);
        return resultado;
    }

    // From the call of `slot` of the asset server after the next `chamada` ones, every call of
    // that slot runs `acao` first; each run of a request (a scope of its own) it met is counted.
    void EmCadaChamada(int slot, int chamada, std::function<void()> acao, const CLSID& classe = CLSID_Bens)
    {
        acao_ = std::move(acao);
        classe_ = classe;
        suite::InjectCallAction(classe_, slot, chamada, [this, slot] { Reinjeta(slot); });
    }
    std::size_t Execucoes() const { return execucoes_.size(); }

private:
    void Reinjeta(int slot)
    {
        execucoes_.insert(com::RequestScope::Serial());
        acao_();
        suite::InjectCallAction(classe_, slot, 0, [this, slot] { Reinjeta(slot); });
    }

    CLSID classe_{};
    std::function<void()> acao_;
    std::set<std::uint64_t> execucoes_;
};

struct CommitNoMeio {
    const char* layout;
    int slot;       // of the asset server: the commit comes before its call number `chamada`
    int chamada;
};
void PrintTo(const CommitNoMeio& c, std::ostream* os)
{
    *os << c.layout << " slot " << c.slot << " call " << c.chamada;
}

class CommitDuranteORelatorio : public LeituraConsistente, public ::testing::WithParamInterface<CommitNoMeio> {};

// A report that read a commit made halfway is printed again, whole, on the new data: the
// request ends printed with the very report a request after the commit prints.
TEST_P(CommitDuranteORelatorio, ImprimeDeNovoSobreOsDadosNovos)
{
    std::string antes;
    ASSERT_EQ(Imprime(GetParam().layout, antes).situacao, cliente::Situacao::Impresso);
    ASSERT_EQ(antes.find(" NOVO"), std::string::npos);

    int commit = -1;
    int commits = 0;
    EmCadaChamada(GetParam().slot, GetParam().chamada, [&] {
        if (commits++ == 0)
            commit = Commit();
    });
    std::string durante;
    const cliente::ResultadoPedido r = Imprime(GetParam().layout, durante);
    suite::ClearCallFailures();
    // The writer got in while the report was open: its commit ran inside a call of the report.
    ASSERT_EQ(commit, SQLITE_OK) << "the injected commit did not run or failed";
    // The first run met the commit; the second ran from the start.
    EXPECT_EQ(Execucoes(), 2u);

    std::string depois;
    ASSERT_EQ(Imprime(GetParam().layout, depois).situacao, cliente::Situacao::Impresso);
    ASSERT_NE(depois, antes);
    ASSERT_NE(depois.find(" NOVO"), std::string::npos);

    ASSERT_EQ(r.situacao, cliente::Situacao::Impresso) << r.mensagem;
    // The emission time is the same fixed clock in every print.
    EXPECT_EQ(durante, depois);
}

// A commit in every run of the request: after the third, the request ends as not printed,
// saying why. Each run meets one commit, at its first call of the slot from the chosen one on
// (a commit at every call would rewrite the assets table some hundred times per request).
TEST_P(CommitDuranteORelatorio, RecusaQuandoCadaExecucaoEncontraUmaMudanca)
{
    int falhas = 0;
    std::size_t commits = 0;
    EmCadaChamada(GetParam().slot, GetParam().chamada, [&] {
        if (commits < Execucoes()) {
            ++commits;
            falhas += Commit() != SQLITE_OK;
        }
    });
    std::string durante;
    const cliente::ResultadoPedido r = Imprime(GetParam().layout, durante);
    suite::ClearCallFailures();
    EXPECT_EQ(falhas, 0);
    EXPECT_EQ(commits, 3u);
    EXPECT_EQ(Execucoes(), 3u);
    EXPECT_EQ(r.situacao, cliente::Situacao::NaoImpresso);
    EXPECT_EQ(r.mensagem, "Os dados da empresa foram alterados durante a emiss\xE3o: o relat\xF3rio n\xE3o foi "
                          "emitido. Emita-o novamente.");
}

INSTANTIATE_TEST_SUITE_P(Demo, CommitDuranteORelatorio,
                         ::testing::Values(CommitNoMeio{"CP0022BensSimples.rel", 10, 10},
                                           CommitNoMeio{"CP0008PlanoBens.rel", 10, 10},
                                           CommitNoMeio{"CP0002Bens.rel", 10, 10},
                                           CommitNoMeio{"CP0019Ficha.rel", 10, 1}));

// ---- A company in WAL mode --------------------------------------------------------------

// A commit of another connection into a company in WAL mode, made at a call of the report: the
// request reads one snapshot on every connection it uses (the company's, opened anew between
// the heading and the listing, and those that read whole tables in parts), so what it prints
// is the report of the company before the commit, whole.
struct CommitEmWal {
    const char* layout;
    const CLSID* classe;   // the server whose call the commit comes before
    int slot;
    int chamada;
};
void PrintTo(const CommitEmWal& c, std::ostream* os)
{
    *os << c.layout << (c.classe == &CLSID_Bens ? " asset" : " branch") << " slot " << c.slot << " call "
        << c.chamada;
}

class CommitNumaEmpresaWal : public LeituraConsistente, public ::testing::WithParamInterface<CommitEmWal> {
protected:
    CommitNumaEmpresaWal() { suite::BancoSuite::FixaLinhasPorParte(10); }
    ~CommitNumaEmpresaWal() override { suite::BancoSuite::FixaLinhasPorParte(0); }
};

TEST_P(CommitNumaEmpresaWal, ImprimeOEstadoDeAntesInteiro)
{
    ASSERT_EQ(Commit("PRAGMA journal_mode = WAL"), SQLITE_OK);
    std::string antes;
    ASSERT_EQ(Imprime(GetParam().layout, antes).situacao, cliente::Situacao::Impresso);

    int commit = -1;
    int commits = 0;
    EmCadaChamada(
        GetParam().slot, GetParam().chamada,
        [&] {
            if (commits++ == 0)
                commit = Commit("UPDATE RegBem SET Descricao = Descricao || ' NOVO'; UPDATE RegFilial SET Nome = 'NOVA'");
        },
        *GetParam().classe);
    std::string durante;
    const cliente::ResultadoPedido r = Imprime(GetParam().layout, durante);
    suite::ClearCallFailures();
    ASSERT_EQ(commit, SQLITE_OK) << "the injected commit did not run or failed";

    std::string depois;
    ASSERT_EQ(Imprime(GetParam().layout, depois).situacao, cliente::Situacao::Impresso);
    ASSERT_NE(depois.find(" NOVO"), std::string::npos);
    ASSERT_NE(depois, antes);

    ASSERT_EQ(r.situacao, cliente::Situacao::Impresso) << r.mensagem;
    EXPECT_EQ(Execucoes(), 1u);
    EXPECT_EQ(durante, antes);
}

INSTANTIATE_TEST_SUITE_P(Demo, CommitNumaEmpresaWal,
                         ::testing::Values(CommitEmWal{"CP0022BensSimples.rel", &CLSID_Bens, 10, 10},
                                           CommitEmWal{"CP0008PlanoBens.rel", &CLSID_Bens, 10, 10},
                                           CommitEmWal{"CP0002Bens.rel", &CLSID_Bens, 10, 10},
                                           CommitEmWal{"CP0019Ficha.rel", &CLSID_Bens, 10, 1},
                                           CommitEmWal{"CP0022BensSimples.rel", &CLSID_QKCN_Filial, 11, 0},
                                           CommitEmWal{"CP0008PlanoBens.rel", &CLSID_QKCN_Filial, 11, 0},
                                           CommitEmWal{"CP0002Bens.rel", &CLSID_QKCN_Filial, 11, 0}));

// A posting that met a commit made halfway has written its entries: it is not run again, and
// ends as not printed; the same report without posting is printed again.
struct Contabilizacao {
    const char* layout;
    bool escreve;   // the request posts its entries
};
void PrintTo(const Contabilizacao& c, std::ostream* os)
{
    *os << c.layout;
}

class CommitDuranteAContabilizacao : public LeituraConsistente,
                                     public ::testing::WithParamInterface<Contabilizacao> {};

TEST_P(CommitDuranteAContabilizacao, SoImprimeDeNovoQuemNaoEscreveu)
{
    int commits = 0;
    EmCadaChamada(
        10, 1,
        [&] {
            if (commits++ == 0) {
                EXPECT_EQ(Commit(), SQLITE_OK);
            }
        },
        CLSID_Lancamentos);
    std::string durante;
    const cliente::ResultadoPedido r = Imprime(GetParam().layout, durante);
    suite::ClearCallFailures();
    ASSERT_GE(commits, 1) << "the injected commit did not run";
    if (GetParam().escreve) {
        EXPECT_EQ(Execucoes(), 1u);
        EXPECT_EQ(r.situacao, cliente::Situacao::NaoImpresso);
        EXPECT_EQ(r.mensagem, "Os dados da empresa foram alterados durante a emiss\xE3o: o relat\xF3rio n\xE3o foi "
                              "emitido. Emita-o novamente.");
    } else {
        EXPECT_EQ(Execucoes(), 2u);
        EXPECT_EQ(r.situacao, cliente::Situacao::Impresso) << r.mensagem;
        std::string depois;
        ASSERT_EQ(Imprime(GetParam().layout, depois).situacao, cliente::Situacao::Impresso);
        EXPECT_EQ(durante, depois);
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, CommitDuranteAContabilizacao,
                         ::testing::Values(Contabilizacao{"CP0032Contabilizacao.rel", true},
                                           Contabilizacao{"CP0032ContabilizacaoSemPostar.rel", false}));

// A report appended to the files of the request before (lCriarArquivo 0) and printed again:
// what was in the file before the request is in it once, followed by the report as it prints
// on the new data.
TEST_F(LeituraConsistente, ORelatorioAcrescentadoGuardaOAnteriorUmaVez)
{
    const char* layout = "CP0022BensSimples.rel";
    const std::string anterior = "Relat\xF3rio anterior\r\n";
    // The report of a request with lCriarArquivo 0 after the one of `gerador`, whose
    // printed file still holds `anterior` (its client did not fetch it).
    const auto acrescenta = [&](CZTCPGerador& gerador, std::string& impresso) {
        const std::string nome = gerador.Memorias().sArquivoImpresso;
        EXPECT_FALSE(nome.empty());
        WriteFile(nome, anterior);
        return Imprime(gerador, layout, impresso, 0);
    };

    std::string primeiro;
    ASSERT_EQ(Imprime(*gerador_, layout, primeiro, 1).situacao, cliente::Situacao::Impresso);
    int commits = 0;
    EmCadaChamada(10, 10, [&] {
        if (commits++ == 0) {
            EXPECT_EQ(Commit(), SQLITE_OK);
        }
    });
    std::string durante;
    const cliente::ResultadoPedido r = acrescenta(*gerador_, durante);
    suite::ClearCallFailures();
    ASSERT_EQ(r.situacao, cliente::Situacao::Impresso) << r.mensagem;
    EXPECT_EQ(Execucoes(), 2u);

    // The same two requests of another object, both on the new data.
    void* interface = nullptr;
    ASSERT_EQ(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface), S_OK);
    auto* outro = static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface));
    std::string novo;
    std::string esperado;
    const auto primeiroNovo = Imprime(*outro, layout, novo, 1).situacao;
    const auto segundoNovo = acrescenta(*outro, esperado).situacao;
    outro->Release();
    ASSERT_EQ(primeiroNovo, cliente::Situacao::Impresso);
    ASSERT_EQ(segundoNovo, cliente::Situacao::Impresso);

    ASSERT_TRUE(durante.starts_with(anterior));
    EXPECT_EQ(durante.find(anterior, 1), std::string::npos);
    EXPECT_NE(durante.find(" NOVO"), std::string::npos);
    EXPECT_EQ(durante, esperado);
    // The appended report is the one a new file gets on the new data.
    EXPECT_EQ(durante.substr(anterior.size()), novo);
}

// ---- A lock taken during the report -----------------------------------------------------

// Another program locks the company halfway through a report and keeps it locked: the
// request waits for it no longer than a request that finds it locked at its start, and ends
// as not printed, saying that the data are busy, with nothing handed over and its files gone.
// (The wait for a lock is made short here.)
TEST_F(LeituraConsistente, UmBloqueioDuranteORelatorioTerminaOPedidoComoOcupado)
{
    suite::BancoSuite::FixaEsperaBloqueio(std::chrono::milliseconds(200));
    struct Espera {
        ~Espera() { suite::BancoSuite::FixaEsperaBloqueio(std::chrono::milliseconds(0)); }
    } restaura;
    sqlite3* outro = nullptr;
    ASSERT_EQ(sqlite3_open((demo_.path() / "suite.db").c_str(), &outro), SQLITE_OK);
    sqlite3_busy_timeout(outro, 10000);
    std::mutex mutex;
    std::condition_variable fim;
    bool acabou = false;
    int bloqueio = -1;
    int vezes = 0;
    EmCadaChamada(10, 10, [&] {
        if (vezes++ == 0)
            bloqueio = sqlite3_exec(outro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    });
    // The lock lasts until the request is over (or, should the request wait for it, 30 s: the
    // request then prints, and the test fails).
    std::thread solta([&] {
        std::unique_lock trava(mutex);
        fim.wait_for(trava, std::chrono::seconds(30), [&] { return acabou; });
        sqlite3_exec(outro, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    std::string durante;
    const cliente::ResultadoPedido r = Imprime("CP0022BensSimples.rel", durante);
    const std::string impresso = gerador_->Memorias().sArquivoImpresso;
    {
        std::lock_guard trava(mutex);
        acabou = true;
    }
    fim.notify_all();
    solta.join();
    sqlite3_close(outro);
    suite::ClearCallFailures();
    ASSERT_EQ(bloqueio, SQLITE_OK) << "the injected lock was not taken";
    EXPECT_EQ(r.situacao, cliente::Situacao::NaoImpresso);
    EXPECT_EQ(r.mensagem, "Os dados da empresa DEMO est\xE3o ocupados (bloqueados por outro programa). Tente "
                          "imprimir o relat\xF3rio novamente em instantes.");
    EXPECT_EQ(durante, "");
    ASSERT_FALSE(impresso.empty());
    EXPECT_FALSE(std::filesystem::exists(impresso)) << impresso;
}

}   // namespace
}   // namespace qk::test
