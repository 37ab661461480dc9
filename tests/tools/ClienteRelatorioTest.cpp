// The client program against the real server programs: a demo company seeded into a folder
// of the test, with the test's own registry file and runtime folder, the two servers
// registered there and started by COM when the client creates its object.
#include "platform/win/Hooks.h"
#include "suite/CriacaoIndices.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using qk::test::EsperaAte;
using qk::test::ExecutaPrograma;

const std::string kCliente = QK_RELATORIO;
const std::string kSemeia = QK_SEED_DEMO;
const std::string kGerador = QK_ZTCPGERADORS;
const std::string kFormulas = QK_ZTCPFORMULASS;

struct Execucao {
    int codigo = -1;       // exit status, -1 when killed or not ended in time
    std::string saida;     // standard output
    std::string erros;     // standard error
};

// Runs the client with `argumentos`, its standard output and error kept in files of `pasta`.
Execucao ExecutaCliente(const std::filesystem::path& pasta, const std::vector<std::string>& argumentos)
{
    const auto saida = pasta / "saida.txt";
    const auto erros = pasta / "erros.txt";
    Execucao execucao;
    execucao.codigo = ExecutaPrograma(kCliente, argumentos, 60s, {saida, erros});
    execucao.saida = qk::test::ReadFile(saida);
    execucao.erros = qk::test::ReadFile(erros);
    return execucao;
}

// A system text (Latin-1 in the program) as the client shows it on a terminal.
std::string Terminal(const std::string& latin1)
{
    return qk::platform::Latin1ToUtf8(latin1);
}

// The test's registry and runtime folder with the report server registered: a client that
// creates its object starts the server there. Every server the test started ends with it.
class AmbienteCliente : public ::testing::Test {
protected:
    AmbienteCliente() { EXPECT_EQ(ExecutaPrograma(kGerador, {"-RegServer"}), 0); }
    ~AmbienteCliente() override
    {
        // The report server starts the formula store when a report needs formulas.
        qk::test::EncerraServidores(kFormulas, "QK_RUNTIME_DIR=" + gerador_.runtime());
    }

    Execucao Cliente(const std::vector<std::string>& argumentos) { return ExecutaCliente(pasta_.path(), argumentos); }

    // The report servers this test started that are alive.
    std::vector<pid_t> Servidores() const { return gerador_.Servidores(); }

    qk::test::AmbienteServidor gerador_{kGerador};
    qk::test::TempDir pasta_;
};

// The demo company seeded into `pasta` ("dados", and "relatorios" with the demo's layouts), and
// the formula store registered.
void SemeiaDemo(const std::filesystem::path& pasta)
{
    std::filesystem::create_directories(pasta / "dados");
    std::filesystem::create_directories(pasta / "relatorios");
    EXPECT_EQ(ExecutaPrograma(kSemeia, {(pasta / "dados").string(), "--relatorios", (pasta / "relatorios").string()}),
              0);
    EXPECT_EQ(ExecutaPrograma(kFormulas, {"-RegServer"}), 0);
}

// ... with the demo company seeded and the formula store registered too.
class ClienteRelatorioTest : public AmbienteCliente {
protected:
    ClienteRelatorioTest() { SemeiaDemo(pasta_.path()); }

    std::filesystem::path Dados() const { return pasta_ / "dados"; }
    std::filesystem::path Relatorios() const { return pasta_ / "relatorios"; }
};

// What a company's data folder holds: each table of its database, row by row, and each other
// file's bytes (the database's journal files aside), by name.
std::map<std::string, std::string> ConteudoDosDados(const std::filesystem::path& dados)
{
    std::map<std::string, std::string> conteudo;
    for (const auto& entrada : std::filesystem::directory_iterator(dados)) {
        const std::string nome = entrada.path().filename().string();
        if (entrada.is_regular_file() && !nome.starts_with("suite.db"))
            conteudo["arquivo " + nome] = qk::test::ReadFile(entrada.path());
    }
    sqlite3* banco = nullptr;
    EXPECT_EQ(sqlite3_open_v2((dados / "suite.db").c_str(), &banco, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(banco, 5000);   // a server still reading holds its lock a moment
    std::vector<std::string> tabelas;
    sqlite3_stmt* consulta = nullptr;
    sqlite3_prepare_v2(banco, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &consulta,
                       nullptr);
    while (sqlite3_step(consulta) == SQLITE_ROW)
        tabelas.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(consulta, 0)));
    sqlite3_finalize(consulta);
    for (const auto& tabela : tabelas) {
        std::string& linhas = conteudo["tabela " + tabela];
        EXPECT_EQ(sqlite3_prepare_v2(banco, ("SELECT * FROM \"" + tabela + "\" ORDER BY rowid").c_str(), -1,
                                     &consulta, nullptr),
                  SQLITE_OK)
            << tabela;
        while (sqlite3_step(consulta) == SQLITE_ROW) {
            for (int coluna = 0; coluna < sqlite3_column_count(consulta); ++coluna) {
                // The type, the size and the bytes: a NULL, 0 and "0" differ.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(consulta, coluna));
                const int tamanho = sqlite3_column_bytes(consulta, coluna);
                linhas += std::to_string(sqlite3_column_type(consulta, coluna)) + ':' + std::to_string(tamanho) + ':';
                linhas.append(bytes ? bytes : "", bytes ? static_cast<std::size_t>(tamanho) : 0);
            }
            linhas += '\n';
        }
        sqlite3_finalize(consulta);
    }
    sqlite3_close(banco);
    return conteudo;
}

// The names whose contents differ between two views of a data folder.
std::vector<std::string> Diferencas(const std::map<std::string, std::string>& antes,
                                    const std::map<std::string, std::string>& depois)
{
    std::vector<std::string> nomes;
    for (const auto& [nome, conteudo] : antes)
        if (auto achado = depois.find(nome); achado == depois.end() || achado->second != conteudo)
            nomes.push_back(nome);
    for (const auto& [nome, conteudo] : depois)
        if (!antes.contains(nome))
            nomes.push_back(nome);
    return nomes;
}

// The environment of ClienteRelatorioTest made once for all the cases of a suite that only
// print from the demo company: a case then costs one client run, not a seed, two
// registrations and a start of the report server, which stays up between the cases (a
// client's requests in a row) and ends with the suite. Each case ends by comparing the
// company's data with what was seeded, so one that wrote to them fails instead of changing
// what the next cases print.
class DemoDaSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (const char* anterior = std::getenv("QK_GERADOR_IDLE_MS"))
            ociosoAnterior_ = anterior;
        // A minute between two requests, however slow the machine; one left behind by a
        // test program that died ends by itself.
        setenv("QK_GERADOR_IDLE_MS", "60000", 1);
        ambiente_ = std::make_unique<Ambiente>();
        semeado_ = ConteudoDosDados(Dados());
    }
    static void TearDownTestSuite()
    {
        ambiente_.reset();
        if (ociosoAnterior_)
            setenv("QK_GERADOR_IDLE_MS", ociosoAnterior_->c_str(), 1);
        else
            unsetenv("QK_GERADOR_IDLE_MS");
        ociosoAnterior_.reset();
    }
    void TearDown() override
    {
        EXPECT_EQ(Diferencas(semeado_, ConteudoDosDados(Dados())), std::vector<std::string>{})
            << "a case of a suite sharing the company changed its data";
    }

    Execucao Cliente(const std::vector<std::string>& argumentos) const
    {
        return ExecutaCliente(ambiente_->pasta.path(), argumentos);
    }
    static std::filesystem::path Dados() { return ambiente_->pasta / "dados"; }
    static std::filesystem::path Relatorios() { return ambiente_->pasta / "relatorios"; }

private:
    struct Ambiente {
        Ambiente()
        {
            EXPECT_EQ(ExecutaPrograma(kGerador, {"-RegServer"}), 0);
            SemeiaDemo(pasta.path());
        }
        ~Ambiente() { qk::test::EncerraServidores(kFormulas, "QK_RUNTIME_DIR=" + gerador.runtime()); }
        qk::test::AmbienteServidor gerador{kGerador};
        qk::test::TempDir pasta;
    };
    static inline std::unique_ptr<Ambiente> ambiente_;
    static inline std::map<std::string, std::string> semeado_;
    static inline std::optional<std::string> ociosoAnterior_;
};

// The client's requests that only read the demo company; those that change it or count the
// servers started are ClienteRelatorioTest's.
class ImpressaoNaDemo : public DemoDaSuite {};

// The printed report with its emission date and time masked.
std::string SemEmissao(const std::string& utf8)
{
    static const std::regex emissao(Terminal("Emissão: ") + R"(\d\d/\d\d/\d{4} \d\d:\d\d)");
    return std::regex_replace(utf8, emissao, Terminal("Emissão: ") + "dd/mm/aaaa hh:mm");
}

std::string Esperado(const std::string& arquivo)
{
    return qk::test::ReadFile(std::filesystem::path(QK_TEST_DATA_DIR) / arquivo);
}

// The names in a folder.
std::vector<std::string> Arquivos(const std::filesystem::path& pasta)
{
    std::vector<std::string> nomes;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta))
        nomes.push_back(entrada.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// The demo's reports folder: its layouts and the request files beside them.
std::vector<std::string> ArquivosDaDemonstracao()
{
    return {"CP0002Bens.pedido",
            "CP0002Bens.rel",
            "CP0003Especies.pedido",
            "CP0003Especies.rel",
            "CP0003EspeciesNatureza.pedido",
            "CP0003EspeciesNatureza.rel",
            "CP0004Locais.pedido",
            "CP0004Locais.rel",
            "CP0005Plantas.pedido",
            "CP0005Plantas.rel",
            "CP0006Agregados.pedido",
            "CP0006Agregados.rel",
            "CP0007PlanoCP.pedido",
            "CP0007PlanoCP.rel",
            "CP0008CreditosPisCofins.pedido",
            "CP0008CreditosPisCofins.rel",
            "CP0008PlanoBens.pedido",
            "CP0008PlanoBens.rel",
            "CP0008PlanoBensAgrupado.pedido",
            "CP0008PlanoBensAgrupado.rel",
            "CP0008PlanoBensMes.pedido",
            "CP0008PlanoBensMes.rel",
            "CP0009PlanoGerencial.pedido",
            "CP0009PlanoGerencial.rel",
            "CP0009PlanoGerencialAgrupado.pedido",
            "CP0009PlanoGerencialAgrupado.rel",
            "CP0009PlanoGerencialLocal.pedido",
            "CP0009PlanoGerencialLocal.rel",
            "CP0010CompGerencial.pedido",
            "CP0010CompGerencial.rel",
            "CP0010CompGerencialCentro.pedido",
            "CP0010CompGerencialCentro.rel",
            "CP0011BensPlanta.pedido",
            "CP0011BensPlanta.rel",
            "CP0012BensLocal.pedido",
            "CP0012BensLocal.rel",
            "CP0013Razao.pedido",
            "CP0013Razao.rel",
            "CP0013RazaoFiliais.pedido",
            "CP0013RazaoFiliais.rel",
            "CP0014Moedas.pedido",
            "CP0014Moedas.rel",
            "CP0014MoedasEspecies.pedido",
            "CP0014MoedasEspecies.rel",
            "CP0014MoedasFilial.pedido",
            "CP0014MoedasFilial.rel",
            "CP0014MoedasLocal.pedido",
            "CP0014MoedasLocal.rel",
            "CP0014MoedasSemGrupo.pedido",
            "CP0014MoedasSemGrupo.rel",
            "CP0019Ficha.pedido",
            "CP0019Ficha.rel",
            "CP0020Depreciacao.pedido",
            "CP0020Depreciacao.rel",
            "CP0020DepreciacaoMes.pedido",
            "CP0020DepreciacaoMes.rel",
            "CP0022BensSimples.pedido",
            "CP0022BensSimples.rel",
            "CP0023RazaoGerencial.pedido",
            "CP0023RazaoGerencial.rel",
            "CP0024Inventario.pedido",
            "CP0024Inventario.rel",
            "CP0025InventarioPlanta.pedido",
            "CP0025InventarioPlanta.rel",
            "CP0026InventarioLocal.pedido",
            "CP0026InventarioLocal.rel",
            "CP0027Composicao.pedido",
            "CP0027Composicao.rel",
            "CP0027ComposicaoGerencial.pedido",
            "CP0027ComposicaoGerencial.rel",
            "CP0028ContasNivel.pedido",
            "CP0028ContasNivel.rel",
            "CP0029Localizacoes.pedido",
            "CP0029Localizacoes.rel",
            "CP0030ContaGerencial.pedido",
            "CP0030ContaGerencial.rel",
            "CP0030GerencialConta.pedido",
            "CP0030GerencialConta.rel",
            "CP0031ResumoNivel.pedido",
            "CP0031ResumoNivel.rel",
            "CP0032Contabilizacao.pedido",
            "CP0032Contabilizacao.rel",
            "CP0032ContabilizacaoSemPostar.pedido",
            "CP0032ContabilizacaoSemPostar.rel",
            "CP0033ListaGerencial.pedido",
            "CP0033ListaGerencial.rel",
            "CP0034GerencialContabil.pedido",
            "CP0034GerencialContabil.rel",
            "CP0035ContaCPContabil.pedido",
            "CP0035ContaCPContabil.rel",
            "CP0036ContaCPGerencial.pedido",
            "CP0036ContaCPGerencial.rel",
            "CP0037MovBensLocal.pedido",
            "CP0037MovBensLocal.rel",
            "CP0038ContaCalculo.pedido",
            "CP0038ContaCalculo.rel",
            "CP0039ContabilizadoPorConta.pedido",
            "CP0039ContabilizadoPorConta.rel",
            "CP0040ContabilDebito.pedido",
            "CP0040ContabilDebito.rel"};
}

struct Listagem {
    const char* layout;
    const char* esperado;   // file of tests/tools/data, UTF-8
};
void PrintTo(const Listagem& l, std::ostream* os)
{
    *os << l.layout;
}

class ListagemDeEspecies : public DemoDaSuite, public ::testing::WithParamInterface<Listagem> {};

// The demo's two layouts of the species listing; the second has a column computed by the
// company's stored formula 1, which the report server reads from the formula store program.
TEST_P(ListagemDeEspecies, ImprimeOTextoEsperadoEApagaOsArquivosDoServidor)
{
    const Execucao e = Cliente({"-e", "DEMO", "-f", "1", "-u", "1", "-r", "3", "-c", "0003", "-l", GetParam().layout});
    EXPECT_EQ(e.codigo, 0) << e.erros;
    EXPECT_EQ(e.erros, "");
    EXPECT_EQ(SemEmissao(e.saida), Esperado(GetParam().esperado));
    // The printed report and its error report were deleted once read.
    EXPECT_EQ(Arquivos(Relatorios()), ArquivosDaDemonstracao());
}

INSTANTIATE_TEST_SUITE_P(Layouts, ListagemDeEspecies,
                         ::testing::Values(Listagem{"CP0003Especies.rel", "ListagemEspecies.txt"},
                                           Listagem{"CP0003EspeciesNatureza.rel", "ListagemEspeciesNatureza.txt"}));

// The demo's inventories and register lists, each printed from the request file the seed
// wrote beside its layout, as a user prints them.
class RelatorioDoPedido : public DemoDaSuite, public ::testing::WithParamInterface<Listagem> {};

TEST_P(RelatorioDoPedido, ImprimeOTextoEsperado)
{
    std::string pedido = GetParam().layout;
    pedido.replace(pedido.size() - 4, 4, ".pedido");
    const Execucao e = Cliente({(Relatorios() / pedido).string()});
    EXPECT_EQ(e.codigo, 0) << e.erros;
    EXPECT_EQ(e.erros, "");
    // QK_GRAVA_PAGINAS=FOLDER writes the pages as printed there, as the listings' tests do.
    if (const char* pasta = std::getenv("QK_GRAVA_PAGINAS"))
        qk::test::WriteFile(std::filesystem::path(pasta) / GetParam().esperado, SemEmissao(e.saida));
    EXPECT_EQ(SemEmissao(e.saida), Esperado(GetParam().esperado));
}

INSTANTIATE_TEST_SUITE_P(Pedidos, RelatorioDoPedido,
                         ::testing::Values(Listagem{"CP0024Inventario.rel", "InventarioConta.txt"},
                                           Listagem{"CP0025InventarioPlanta.rel", "InventarioPlanta.txt"},
                                           Listagem{"CP0026InventarioLocal.rel", "InventarioLocal.txt"},
                                           Listagem{"CP0004Locais.rel", "ListagemLocais.txt"},
                                           Listagem{"CP0005Plantas.rel", "ListagemPlantas.txt"},
                                           Listagem{"CP0029Localizacoes.rel", "ListagemLocalizacoes.txt"},
                                           Listagem{"CP0002Bens.rel", "RelacaoGeralBens.txt"},
                                           // The ledger of March to May 2023, all branches together and
                                           // each branch between its bands 16 and 17.
                                           Listagem{"CP0013Razao.rel", "Razao.txt"},
                                           Listagem{"CP0013RazaoFiliais.rel", "RazaoFiliais.txt"},
                                           // The managerial ledger of the same months.
                                           Listagem{"CP0023RazaoGerencial.rel", "RazaoGerencial.txt"},
                                           // The account summary of the same months.
                                           Listagem{"CP0031ResumoNivel.rel", "ResumoNivel.txt"},
                                           Listagem{"CP0022BensSimples.rel", "RelacaoSimplesBens.txt"},
                                           Listagem{"CP0019Ficha.rel", "FichaBem.txt"},
                                           Listagem{"CP0006Agregados.rel", "BensAgregados.txt"}));

// Chosen locations print in the client's order, a repeated one twice.
TEST_F(ImpressaoNaDemo, LocaisEscolhidosNaOrdemDoClienteComRepeticao)
{
    const Execucao e = Cliente({(Relatorios() / "CP0004Locais.pedido").string(), "-D",
                                "SetRegistroPosicoes=9,2,9"});
    ASSERT_EQ(e.codigo, 0) << e.erros;
    const std::size_t deposito = e.saida.find(Terminal("Depósito Campinas"));
    const std::size_t diretoria = e.saida.find("Diretoria");
    ASSERT_NE(deposito, std::string::npos);
    ASSERT_NE(diretoria, std::string::npos);
    EXPECT_LT(deposito, diretoria);
    EXPECT_NE(e.saida.find(Terminal("Depósito Campinas"), diretoria), std::string::npos) << "the repeated one";
    EXPECT_EQ(e.saida.find("Financeiro"), std::string::npos);
}

// Runs `comandos` on the database file `arquivo` through a connection of the test (waiting for
// another connection's lock, as a program would): the rows they give, each column followed by
// '|' and each row by a line end.
std::string ExecutaSqlEm(const fs::path& arquivo, const std::string& comandos)
{
    sqlite3* conexao = nullptr;
    EXPECT_EQ(sqlite3_open(arquivo.c_str(), &conexao), SQLITE_OK);
    sqlite3_busy_timeout(conexao, 30000);
    std::string linhas;
    const auto junta = [](void* destino, int colunas, char** valores, char**) {
        for (int i = 0; i < colunas; ++i)
            *static_cast<std::string*>(destino) += std::string(valores[i] ? valores[i] : "") + "|";
        *static_cast<std::string*>(destino) += "\n";
        return 0;
    };
    char* erro = nullptr;
    EXPECT_EQ(sqlite3_exec(conexao, comandos.c_str(), junta, &linhas, &erro), SQLITE_OK) << (erro ? erro : "");
    sqlite3_free(erro);
    sqlite3_close(conexao);
    return linhas;
}

// A generated company made before the indexes of the assets that lead with their code (by
// code, and in the order of a selection), or with an index by code that does not answer the
// look-ups (CodBem COLLATE NOCASE, where they compare the codes as
// they are), in rollback-journal and in WAL mode: when the report server opens it, it gets an
// index that the look-up's query plan uses, and the movement report (37) prints what it prints
// over the company as seeded.
TEST_F(AmbienteCliente, UmaEmpresaSemOIndiceDosCodigosGanhaOIndiceAoSerAberta)
{
    const fs::path dados = pasta_ / "dados";
    const fs::path relatorios = pasta_ / "relatorios";
    fs::create_directories(dados);
    fs::create_directories(relatorios);
    ASSERT_EQ(ExecutaPrograma(kSemeia, {dados.string(), "--relatorios", relatorios.string(), "--bens", "400"}, 120s), 0);
    EXPECT_EQ(ExecutaPrograma(kFormulas, {"-RegServer"}), 0);
    const fs::path banco = dados / "suite.db";
    const fs::path semeado = pasta_ / "semeado.db";
    fs::copy_file(banco, semeado);
    const std::string pedido = (relatorios / "CP0037MovBensLocal.pedido").string();
    const Execucao referencia = Cliente({pedido});
    ASSERT_EQ(referencia.codigo, 0) << referencia.erros;
    ASSERT_NE(referencia.saida, "");

    const auto sql = [&](const std::string& comandos) { return ExecutaSqlEm(banco, comandos); };
    struct Caso {
        const char* diario;
        const char* indice;   // what stands in place of the index by code
    };
    const Caso casos[] = {
        {"DELETE", ""},
        {"WAL", ""},
        {"DELETE", "CREATE INDEX RegBemPorCodigo ON RegBem (CodBem COLLATE NOCASE, Adicao);"},
        {"WAL", "CREATE INDEX RegBemPorCodigo ON RegBem (CodBem COLLATE NOCASE, Adicao);"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.diario) + " " + caso.indice);
        for (const char* resto : {"-wal", "-shm", "-journal"})
            fs::remove(banco.string() + resto);
        fs::copy_file(semeado, banco, fs::copy_options::overwrite_existing);
        sql(std::string("PRAGMA journal_mode = ") + caso.diario + "; DROP INDEX RegBemPorCodigo; DROP INDEX RegBemEmOrdem; " +
            caso.indice);
        const std::string plano = "EXPLAIN QUERY PLAN SELECT IdBem FROM RegBem WHERE CodBem = '000007' ORDER BY "
                                  "Adicao, IdBem LIMIT 1";
        ASSERT_EQ(sql(plano).find("(CodBem=?)"), std::string::npos) << "the look-up is answered before the open";

        const Execucao e = Cliente({pedido});
        EXPECT_EQ(e.codigo, 0) << e.erros;
        EXPECT_EQ(SemEmissao(e.saida), SemEmissao(referencia.saida));
        const std::string usado = sql(plano);
        EXPECT_NE(usado.find("(CodBem=?)"), std::string::npos) << usado;
        EXPECT_EQ(usado.find("SCAN RegBem"), std::string::npos) << usado;
        std::string diario = sql("PRAGMA journal_mode");
        for (char& c : diario)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(diario, std::string(caso.diario) + "|\n");
    }
}

// The processor time (user and system) that the processes `pids` have used so far.
std::chrono::milliseconds TempoDeProcessador(const std::vector<pid_t>& pids)
{
    long long tiques = 0;
    for (const pid_t pid : pids) {
        const std::string linha = qk::test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
        // After the command's closing parenthesis: the state (field 3), ... utime (14), stime (15).
        std::istringstream campos(linha.substr(linha.rfind(')') + 1));
        std::vector<std::string> c{std::istream_iterator<std::string>(campos), std::istream_iterator<std::string>()};
        if (c.size() > 12)
            tiques += std::stoll(c[11]) + std::stoll(c[12]);
    }
    return std::chrono::milliseconds(tiques * 1000 / ::sysconf(_SC_CLK_TCK));
}

// A generated company made before the index of the assets by code, opened by the report server
// while another process holds the file's write lock:
//   - another report server that opened it at the same moment and is giving it the index (its
//     sign, CriacaoIndices.h; made and committed 1.5 s later): the server waits for it, and
//     reads through it;
//   - another program in a write transaction of its own for as long as the report prints: the
//     server does not wait for it and reads the company as it is, the first record of each code
//     once for the request;
// and, by whoever runs the server (root too), a company file its user made read-only (mode
// 0444) that is not written. Report 37 prints what it prints over the company as seeded, and
// the server spends on it about what it spends with the index in place (reading the whole
// asset table for each movement item took it twenty to forty times that).
TEST_F(AmbienteCliente, UmaEmpresaAntigaAbertaDuranteAEscritaDeOutroNaoEhLidaUmaVezPorItem)
{
    setenv("QK_GERADOR_IDLE_MS", "60000", 1);   // one server for every case: its processor time
    struct Restaura {
        ~Restaura() { unsetenv("QK_GERADOR_IDLE_MS"); }
    } restaura;
    const fs::path dados = pasta_ / "dados";
    const fs::path relatorios = pasta_ / "relatorios";
    fs::create_directories(dados);
    fs::create_directories(relatorios);
    ASSERT_EQ(ExecutaPrograma(kSemeia, {dados.string(), "--relatorios", relatorios.string(), "--bens", "30000"}, 300s),
              0);
    EXPECT_EQ(ExecutaPrograma(kFormulas, {"-RegServer"}), 0);
    const fs::path banco = dados / "suite.db";
    const fs::path semeado = pasta_ / "semeado.db";
    fs::copy_file(banco, semeado);

    // The seeded company put in place as a new file (the running server opens it anew), in
    // `diario` mode, without the indexes that lead with the code when `antiga`.
    const auto poe = [&](const char* diario, bool antiga) {
        for (const char* resto : {"-wal", "-shm", "-journal"})
            fs::remove(banco.string() + resto);
        const fs::path novo = banco.string() + ".novo";
        fs::copy_file(semeado, novo, fs::copy_options::overwrite_existing);
        const std::string semIndice = antiga ? "DROP INDEX RegBemPorCodigo; DROP INDEX RegBemEmOrdem;" : "";
        ExecutaSqlEm(novo, std::string("PRAGMA journal_mode = ") + diario + ";" + semIndice);
        fs::rename(novo, banco);
    };
    struct Impresso {
        Execucao execucao;
        std::chrono::milliseconds processador;   // the report server's, for the request
        std::chrono::steady_clock::time_point fim;
    };
    const std::string pedido = (relatorios / "CP0037MovBensLocal.pedido").string();
    const auto imprime = [&] {
        const auto antes = TempoDeProcessador(Servidores());
        Impresso impresso;
        impresso.execucao = Cliente({pedido});
        impresso.fim = std::chrono::steady_clock::now();
        impresso.processador = TempoDeProcessador(Servidores()) - antes;
        return impresso;
    };
    const std::string plano = "EXPLAIN QUERY PLAN SELECT IdBem FROM RegBem WHERE CodBem = '000007' ORDER BY "
                              "Adicao, IdBem LIMIT 1";

    // With the index: the printout, and the server's time for it once started.
    poe("WAL", false);
    const Impresso primeiro = imprime();
    ASSERT_EQ(primeiro.execucao.codigo, 0) << primeiro.execucao.erros;
    const Impresso referencia = imprime();
    ASSERT_EQ(referencia.execucao.codigo, 0) << referencia.execucao.erros;
    ASSERT_EQ(Servidores().size(), 1u);
    const auto limite = referencia.processador * 4 + 500ms;
    const auto confere = [&](const Impresso& impresso) {
        EXPECT_EQ(impresso.execucao.codigo, 0) << impresso.execucao.erros;
        EXPECT_EQ(SemEmissao(impresso.execucao.saida), SemEmissao(referencia.execucao.saida));
        EXPECT_LE(impresso.processador.count(), limite.count())
            << "with the index: " << referencia.processador.count() << " ms";
    };

    {
        SCOPED_TRACE("another server gives the company its index meanwhile");
        poe("WAL", true);
        sqlite3* outro = nullptr;
        ASSERT_EQ(sqlite3_open(banco.c_str(), &outro), SQLITE_OK);
        const int descritor = ::open(banco.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_TRUE(qk::suite::TravaCriandoIndices(descritor, F_RDLCK));
        ASSERT_EQ(sqlite3_exec(outro, "BEGIN IMMEDIATE; CREATE INDEX RegBemPorCodigo ON RegBem (CodBem, Adicao); "
                               "CREATE INDEX RegBemEmOrdem ON RegBem (CodBem, Adicao, Tipo, IdBem, DataAquisicao)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        std::chrono::steady_clock::time_point feito{};
        std::thread criador([&] {
            std::this_thread::sleep_for(1500ms);
            feito = std::chrono::steady_clock::now();
            EXPECT_EQ(sqlite3_exec(outro, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
            qk::suite::TravaCriandoIndices(descritor, F_UNLCK);
        });
        const Impresso impresso = imprime();
        criador.join();
        sqlite3_close(outro);
        ::close(descritor);
        confere(impresso);
        EXPECT_GT(impresso.fim, feito) << "the server did not wait for the index";
    }
    {
        SCOPED_TRACE("another program writes all the while");
        poe("WAL", true);
        sqlite3* outro = nullptr;
        ASSERT_EQ(sqlite3_open(banco.c_str(), &outro), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(outro, "BEGIN IMMEDIATE; UPDATE RegBem SET Descricao = Descricao WHERE IdBem = 1",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        const Impresso impresso = imprime();
        EXPECT_EQ(sqlite3_exec(outro, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(outro);
        confere(impresso);
    }
    {
        SCOPED_TRACE("a file its user made read-only");
        poe("DELETE", true);
        ASSERT_EQ(::chmod(banco.c_str(), 0444), 0);
        const std::string antes = qk::test::ReadFile(banco);
        const Impresso impresso = imprime();
        struct stat estado {};
        ASSERT_EQ(::stat(banco.c_str(), &estado), 0);
        EXPECT_EQ(estado.st_mode & 07777, 0444u);
        EXPECT_TRUE(qk::test::ReadFile(banco) == antes) << "the file was written";
        EXPECT_EQ(ExecutaSqlEm(banco, plano).find("(CodBem=?)"), std::string::npos) << "an index was made";
        EXPECT_EQ(impresso.execucao.codigo, 0) << impresso.execucao.erros;
        EXPECT_EQ(SemEmissao(impresso.execucao.saida), SemEmissao(referencia.execucao.saida));
        ::chmod(banco.c_str(), 0644);
    }
}

// The first line of each request file the seed writes says how to print it from the
// repository's folder: that command, run there as written, prints the report (it named the
// request file alone, which is not found from there).
TEST_F(ClienteRelatorioTest, OComandoDoArquivoDePedidoFuncionaDaPastaDoRepositorio)
{
    const std::string pedido = qk::test::ReadFile(Relatorios() / "CP0003Especies.pedido");
    const std::string primeira = pedido.substr(0, pedido.find('\n'));
    const std::size_t doisPontos = primeira.find(": ");
    ASSERT_NE(doisPontos, std::string::npos) << primeira;
    const std::string comando = primeira.substr(doisPontos + 2);
    ASSERT_TRUE(comando.find("build/tools/qk-relatorio ") != std::string::npos) << primeira;
    const fs::path repositorio = pasta_ / "repositorio";
    fs::create_directories(repositorio / "build" / "tools");
    fs::create_symlink(kCliente, repositorio / "build" / "tools" / "qk-relatorio");
    const int codigo =
        ExecutaPrograma("/bin/bash", {"-c", "cd '" + repositorio.string() + "' && " + comando}, 60s,
                        {pasta_ / "comando.out", pasta_ / "comando.err"});
    EXPECT_EQ(codigo, 0) << qk::test::ReadFile(pasta_ / "comando.err");
    EXPECT_NE(qk::test::ReadFile(pasta_ / "comando.out").find(Terminal("Relação de Espécies")), std::string::npos);
}

TEST_F(ClienteRelatorioTest, DuasRequisicoesNoMesmoServidor)
{
    // The server started by the first client waits a minute for the next one, however slow
    // the machine (the fixture ends it).
    setenv("QK_GERADOR_IDLE_MS", "60000", 1);
    struct Restaura {
        ~Restaura() { unsetenv("QK_GERADOR_IDLE_MS"); }
    } restaura;
    qk::test::WriteFile(pasta_ / "especies.txt", "# listagem de espécies\n"
                                                 "sEmpresa=DEMO\nhFilial=1\nhUsuario=1\n"
                                                 "hMetodoAcesso=3\nsNomeMetodo=0003\n"
                                                 "sNomeArquivoADR=CP0003Especies.rel\n");
    const Execucao primeira = Cliente({(pasta_ / "especies.txt").string()});
    ASSERT_EQ(primeira.codigo, 0) << primeira.erros;
    const std::vector<pid_t> servidores = Servidores();
    ASSERT_EQ(servidores.size(), 1u);

    // The second request finds the server still up, and its report goes into a file, in the
    // Latin-1 bytes the server sent.
    const auto arquivo = pasta_ / "especies.rel.txt";
    const Execucao segunda = Cliente({"-p", (pasta_ / "especies.txt").string(), "-o", arquivo.string()});
    ASSERT_EQ(segunda.codigo, 0) << segunda.erros;
    EXPECT_EQ(segunda.saida, "");
    EXPECT_EQ(Servidores(), servidores);
    EXPECT_EQ(SemEmissao(Terminal(qk::test::ReadFile(arquivo))), Esperado("ListagemEspecies.txt"));
    EXPECT_EQ(SemEmissao(primeira.saida), Esperado("ListagemEspecies.txt"));
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "especies.rel.txt.parcial"));
}

// The company's file replaced while the server waits for its next client: re-seeded (a new
// file renamed into place), copied over (the same file, other contents) or renamed back. The
// seeds leave the same change counter whatever they hold, so only the file itself tells them
// apart; each request prints what the file holds when it starts, as a fresh server does.
TEST_F(ClienteRelatorioTest, ODadoSubstituidoEhLidoDeNovoPeloServidorQueContinua)
{
    setenv("QK_GERADOR_IDLE_MS", "60000", 1);
    struct Restaura {
        ~Restaura() { unsetenv("QK_GERADOR_IDLE_MS"); }
    } restaura;
    const auto banco = Dados() / "suite.db";
    const std::string pedido = (Relatorios() / "CP0008PlanoBens.pedido").string();
    const auto imprime = [&] {
        const Execucao e = Cliente({pedido});
        EXPECT_EQ(e.codigo, 0) << e.erros;
        return SemEmissao(e.saida);
    };
    const auto semeia = [&](std::vector<std::string> opcoes) {
        std::vector<std::string> argumentos{Dados().string(), "--relatorios", Relatorios().string()};
        argumentos.insert(argumentos.end(), opcoes.begin(), opcoes.end());
        EXPECT_EQ(ExecutaPrograma(kSemeia, argumentos), 0);
    };
    const auto inode = [](const std::filesystem::path& arquivo) {
        struct stat estado {};
        EXPECT_EQ(::stat(arquivo.c_str(), &estado), 0);
        return estado.st_ino;
    };

    const std::string demo = imprime();
    const std::vector<pid_t> servidores = Servidores();
    ASSERT_EQ(servidores.size(), 1u);
    std::filesystem::copy_file(banco, pasta_ / "demo.db");

    semeia({"--bens", "300"});
    const std::string grande = imprime();
    EXPECT_NE(grande, demo);
    std::filesystem::copy_file(banco, pasta_ / "grande.db");

    semeia({});
    EXPECT_EQ(imprime(), demo) << "re-seeded";

    const auto antes = inode(banco);
    std::filesystem::copy_file(pasta_ / "grande.db", banco, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(inode(banco), antes);
    EXPECT_EQ(imprime(), grande) << "copied over";

    std::filesystem::rename(pasta_ / "demo.db", banco);
    EXPECT_EQ(imprime(), demo) << "renamed";
    EXPECT_EQ(Servidores(), servidores);

    // What the running server printed of the larger company is what a fresh server prints.
    qk::test::EncerraServidores(kGerador, "QK_RUNTIME_DIR=" + gerador_.runtime());
    std::filesystem::copy_file(pasta_ / "grande.db", banco, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(imprime(), grande) << "fresh server";
}

// The company's data locked by another connection when the request starts: the client says
// they are busy, not that the company is unknown, and ends with 1; once the lock is gone the
// same request prints.
TEST_F(ClienteRelatorioTest, EmpresaBloqueadaDizQueOsDadosEstaoOcupadosESaidaUm)
{
    sqlite3* outra = nullptr;
    ASSERT_EQ(sqlite3_open((Dados() / "suite.db").c_str(), &outra), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outra, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::vector<std::string> pedido{"-e", "DEMO", "-f", "1", "-u", "1", "-r", "3", "-c", "0003", "-l",
                                          "CP0003Especies.rel"};
    const Execucao bloqueada = Cliente(pedido);
    ASSERT_EQ(sqlite3_exec(outra, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(outra);

    EXPECT_EQ(bloqueada.codigo, 1);
    EXPECT_EQ(bloqueada.saida, "");
    EXPECT_NE(bloqueada.erros.find(Terminal("Os dados da empresa DEMO estão ocupados (bloqueados por outro "
                                            "programa). Tente imprimir o relatório novamente em instantes.")),
              std::string::npos)
        << bloqueada.erros;
    EXPECT_EQ(bloqueada.erros.find(Terminal("não é conhecida")), std::string::npos) << bloqueada.erros;

    const Execucao livre = Cliente(pedido);
    EXPECT_EQ(livre.codigo, 0) << livre.erros;
    EXPECT_EQ(SemEmissao(livre.saida), Esperado("ListagemEspecies.txt"));
}

// Beside each demo layout, the request file named after it prints it: `qk-relatorio FILE`.
TEST_F(ImpressaoNaDemo, CadaLayoutDaDemoImprimePeloPedidoAoLado)
{
    const struct {
        const char* pedido;
        const char* esperado;
    } casos[] = {{"CP0003Especies.pedido", "ListagemEspecies.txt"},
                 {"CP0003EspeciesNatureza.pedido", "ListagemEspeciesNatureza.txt"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.pedido);
        const Execucao e = Cliente({(Relatorios() / caso.pedido).string()});
        EXPECT_EQ(e.codigo, 0) << e.erros;
        EXPECT_EQ(SemEmissao(e.saida), Esperado(caso.esperado));
    }
}

// -o through a link writes the file the link names, keeping its mode, and leaves the link; a
// device is written straight into, never replaced, and its failure is told with exit 4.
TEST_F(ClienteRelatorioTest, SaidaPorEloOuDispositivo)
{
    const auto alvo = pasta_ / "alvo.txt";
    qk::test::WriteFile(alvo, "antigo");
    ::chmod(alvo.c_str(), 0640);
    const auto elo = pasta_ / "elo.txt";
    std::filesystem::create_symlink(alvo, elo);
    const std::vector<std::string> pedido = {"-e", "DEMO", "-f", "1", "-u", "1", "-r", "3", "-c", "0003", "-l",
                                             "CP0003Especies.rel", "-o"};
    std::vector<std::string> argumentos = pedido;
    argumentos.push_back(elo.string());
    const Execucao e = Cliente(argumentos);
    ASSERT_EQ(e.codigo, 0) << e.erros;
    EXPECT_TRUE(std::filesystem::is_symlink(elo));
    EXPECT_EQ(SemEmissao(Terminal(qk::test::ReadFile(alvo))), Esperado("ListagemEspecies.txt"));
    struct stat estado {};
    ASSERT_EQ(::stat(alvo.c_str(), &estado), 0);
    EXPECT_EQ(estado.st_mode & 07777, 0640u);
    for (const auto& entrada : std::filesystem::directory_iterator(pasta_.path()))
        EXPECT_EQ(entrada.path().filename().string().find(".parcial"), std::string::npos) << entrada.path();

    if (std::filesystem::exists("/dev/full")) {
        argumentos = pedido;
        argumentos.push_back("/dev/full");
        const Execucao cheio = Cliente(argumentos);
        EXPECT_EQ(cheio.codigo, 4);
        EXPECT_NE(cheio.erros.find("No space left on device"), std::string::npos) << cheio.erros;
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
}

// --mapa: a layout whose "*s" lines set the map flag makes a map file, written beside the
// report; the demo's layouts make none: the report is written, the map file is not, standard
// error says so, exit 0. A map that cannot be written (a full device) fails the run, and the
// report received before it is kept.
TEST_F(ClienteRelatorioTest, MapaSoDoLayoutQueOGeraEORelatorioFicaMesmoSemEle)
{
    // Sixty vertical-line definitions, each a line of the map per printed line: more than a
    // buffer's worth.
    std::string layout = qk::test::ReadFile(Relatorios() / "CP0003Especies.rel");
    for (int vez = 0; vez < 60; ++vez)
        layout += "*s|sep|1|1|1|!|13-66|1\n";
    qk::test::WriteFile(Relatorios() / "CP0003EspeciesMapa.rel", layout);
    const auto pede = [this](const std::string& layout, const std::string& nome, const std::string& mapa) {
        return Cliente({"-e", "DEMO", "-f", "1", "-u", "1", "-r", "3", "-c", "0003", "-l", layout, "-o",
                        (pasta_ / (nome + ".txt")).string(), "--mapa", mapa});
    };

    const Execucao comMapa = pede("CP0003EspeciesMapa.rel", "com", (pasta_ / "com.map").string());
    EXPECT_EQ(comMapa.codigo, 0) << comMapa.erros;
    EXPECT_EQ(comMapa.erros, "");
    const std::string mapa = qk::test::ReadFile(pasta_ / "com.map");
    EXPECT_GT(mapa.size(), 8192u);
    // One line per vertical line and printed line: its number, ':', the columns drawn.
    static const std::regex linhaDoMapa(R"([0-9]+:([0-9]+(-[0-9]+)*)?)");
    std::istringstream linhas(mapa);
    for (std::string linha; std::getline(linhas, linha);)
        EXPECT_TRUE(std::regex_match(linha, linhaDoMapa)) << linha;
    EXPECT_NE(mapa.find(":13-66\n"), std::string::npos);
    const std::string relatorio = qk::test::ReadFile(pasta_ / "com.txt");
    EXPECT_NE(relatorio.find("!"), std::string::npos);

    const Execucao semMapa = pede("CP0003Especies.rel", "sem", (pasta_ / "sem.map").string());
    EXPECT_EQ(semMapa.codigo, 0) << semMapa.erros;
    EXPECT_EQ(SemEmissao(Terminal(qk::test::ReadFile(pasta_ / "sem.txt"))), Esperado("ListagemEspecies.txt"));
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "sem.map"));
    EXPECT_EQ(semMapa.erros, Terminal("qk-relatorio: o layout deste relatório não gera arquivo de mapa: " +
                                      (pasta_ / "sem.map").string() + " não foi gravado.\n"));
    for (const auto& entrada : std::filesystem::directory_iterator(pasta_.path()))
        EXPECT_EQ(entrada.path().filename().string().find(".parcial"), std::string::npos) << entrada.path();

    if (std::filesystem::exists("/dev/full")) {
        const Execucao cheio = pede("CP0003EspeciesMapa.rel", "cheio", "/dev/full");
        EXPECT_EQ(cheio.codigo, 4);
        EXPECT_NE(cheio.erros.find("No space left on device"), std::string::npos) << cheio.erros;
        EXPECT_NE(cheio.erros.find(Terminal("o relatório recebido foi gravado em " + (pasta_ / "cheio.txt").string())),
                  std::string::npos)
            << cheio.erros;
        EXPECT_EQ(SemEmissao(Terminal(qk::test::ReadFile(pasta_ / "cheio.txt"))), SemEmissao(Terminal(relatorio)));
    }
}

TEST_F(ImpressaoNaDemo, EspeciesEscolhidasNaOrdemDoCliente)
{
    const Execucao e = Cliente({"-e", "DEMO", "-f", "1", "-u", "1", "-r", "3", "-c", "0003", "-l", "CP0003Especies.rel",
                                "-D", "SetPosicoesEspecies=301,101"});
    ASSERT_EQ(e.codigo, 0) << e.erros;
    const std::size_t software = e.saida.find("03.01");
    const std::size_t moveis = e.saida.find("01.01");
    ASSERT_NE(software, std::string::npos);
    ASSERT_NE(moveis, std::string::npos);
    EXPECT_LT(software, moveis);
    EXPECT_EQ(e.saida.find("01.02"), std::string::npos);
}

// A report printed from the request file beside its layout in `relatorios`, as a user prints
// it: exit 0, nothing on standard error, the expected page, and the server's files of the
// request deleted.
void ConfereOPedidoAoLado(const std::function<Execucao(const std::vector<std::string>&)>& cliente,
                          const std::filesystem::path& relatorios, const Listagem& listagem)
{
    std::string pedido = listagem.layout;
    pedido.replace(pedido.size() - 4, 4, ".pedido");
    const Execucao e = cliente({(relatorios / pedido).string()});
    EXPECT_EQ(e.codigo, 0) << e.erros;
    EXPECT_EQ(e.erros, "");
    EXPECT_EQ(SemEmissao(e.saida), Esperado(listagem.esperado));
    EXPECT_EQ(Arquivos(relatorios), ArquivosDaDemonstracao());
}

class RelatorioDeContas : public DemoDaSuite, public ::testing::WithParamInterface<Listagem> {};

// The account reports and the assets by plant or location level as a user prints them: the
// request file beside the demo's layout.
TEST_P(RelatorioDeContas, OPedidoAoLadoDoLayoutImprimeOTextoEsperado)
{
    ConfereOPedidoAoLado([this](const auto& argumentos) { return Cliente(argumentos); }, Relatorios(), GetParam());
}

// The same for a report that writes to the company (the posting run posts the month's entries
// and writes their keys back): each case has a company of its own.
class RelatorioQueGrava : public ClienteRelatorioTest, public ::testing::WithParamInterface<Listagem> {};

TEST_P(RelatorioQueGrava, OPedidoAoLadoDoLayoutImprimeOTextoEsperado)
{
    ConfereOPedidoAoLado([this](const auto& argumentos) { return Cliente(argumentos); }, Relatorios(), GetParam());
}

// The posting of December 2024 with posting ("contab.txt" gone afterwards); the same without
// posting is a case of RelatorioDeContas below.
INSTANTIATE_TEST_SUITE_P(Contabilizacao, RelatorioQueGrava,
                         ::testing::Values(Listagem{"CP0032Contabilizacao.rel", "Contabilizacao.txt"}));

INSTANTIATE_TEST_SUITE_P(Layouts, RelatorioDeContas,
                         ::testing::Values(Listagem{"CP0027Composicao.rel", "ComposicaoContabil.txt"},
                                           Listagem{"CP0027ComposicaoGerencial.rel", "ComposicaoGerencial.txt"},
                                           Listagem{"CP0030ContaGerencial.rel", "ContaGerencial.txt"},
                                           Listagem{"CP0028ContasNivel.rel", "ContasNivel.txt"},
                                           Listagem{"CP0030GerencialConta.rel", "GerencialConta.txt"},
                                           // The posting of December 2024 without posting
                                           // ("contab.txt" gone afterwards; with posting it is
                                           // RelatorioQueGrava's), the debit listing of a
                                           // named file, the monthly values.
                                           Listagem{"CP0032ContabilizacaoSemPostar.rel",
                                                    "ContabilizacaoSemPostar.txt"},
                                           Listagem{"CP0040ContabilDebito.rel", "ContabilDebito.txt"},
                                           Listagem{"CP0038ContaCalculo.rel", "ContaCalculo.txt"}));

// Report 11: headers of the plant levels (the third one included), lines with their value base,
// species totals and level totals; report 12: transactions of every kind with their movement
// totals, transfers out of the location the asset was in at the calculation month.
INSTANTIATE_TEST_SUITE_P(Niveis, RelatorioDeContas,
                         ::testing::Values(Listagem{"CP0011BensPlanta.rel", "BensPlanta.txt"},
                                           Listagem{"CP0012BensLocal.rel", "BensLocal.txt"}));

// The assets under the levels of the asset chart (report 8) and of the managerial chart (9),
// with their transactions, movement totals and the four kinds of break, and the PIS/COFINS
// credit listing that a layout with bands 89 and 91 prints instead.
INSTANTIATE_TEST_SUITE_P(PlanoBemNivel, RelatorioDoPedido,
                         ::testing::Values(Listagem{"CP0008PlanoBens.rel", "PlanoBens.txt"},
                                           Listagem{"CP0008PlanoBensMes.rel", "PlanoBensMes.txt"},
                                           Listagem{"CP0009PlanoGerencial.rel", "PlanoGerencial.txt"},
                                           Listagem{"CP0009PlanoGerencialLocal.rel", "PlanoGerencialLocal.txt"},
                                           Listagem{"CP0008CreditosPisCofins.rel", "CreditosPisCofins.txt"},
                                           // Grouped: one line per asset code, the values of
                                           // its other value bases summed into its VO record.
                                           Listagem{"CP0008PlanoBensAgrupado.rel", "PlanoBensAgrupado.txt"},
                                           Listagem{"CP0009PlanoGerencialAgrupado.rel",
                                                    "PlanoGerencialAgrupado.txt"}));

// The assets by account in foreign currency: report 14 by species, 15 by branch, 16 by
// location, each asset's depreciation in the dollar and the euro, its movements converted at
// its acquisition day, the movement, group and level totals; 17 only the species 01.01 and
// 01.03 (the forklift 000009 alone has movements in the period), the euro first, so that its
// two currencies are report 14's swapped; 18 without groups in the euro alone, its layout
// without the dollar's columns. Each layout captions its columns with its request's
// currencies.
INSTANTIATE_TEST_SUITE_P(Moedas, RelatorioDeContas,
                         ::testing::Values(Listagem{"CP0014Moedas.rel", "Moedas.txt"},
                                           Listagem{"CP0014MoedasFilial.rel", "MoedasFilial.txt"},
                                           Listagem{"CP0014MoedasLocal.rel", "MoedasLocal.txt"},
                                           Listagem{"CP0014MoedasEspecies.rel", "MoedasEspecies.txt"},
                                           Listagem{"CP0014MoedasSemGrupo.rel", "MoedasSemGrupo.txt"}));

// The register lists: report 33 with the two numbers of each managerial account, 34 with the
// accounting account of each, 35 the links of each Plano Patrimonial account (two for the
// machines and for the vehicles); report 37 the movements of 2024 by location, the general
// item of the board room before its first asset group.
INSTANTIATE_TEST_SUITE_P(Listas, RelatorioDeContas,
                         ::testing::Values(Listagem{"CP0033ListaGerencial.rel", "ListaGerencial.txt"},
                                           Listagem{"CP0034GerencialContabil.rel", "GerencialContabil.txt"},
                                           Listagem{"CP0035ContaCPContabil.rel", "ContaCPContabil.txt"},
                                           Listagem{"CP0036ContaCPGerencial.rel", "ContaCPGerencial.txt"},
                                           Listagem{"CP0007PlanoCP.rel", "PlanoCP.txt"},
                                           Listagem{"CP0037MovBensLocal.rel", "MovBensLocal.txt"}));

// Report 10 in its two compositions: December 2024 with the transactions of 2024, the group
// rules and the grand totals of the layout's accumulators.
INSTANTIATE_TEST_SUITE_P(Composicao, RelatorioDeContas,
                         ::testing::Values(Listagem{"CP0010CompGerencial.rel", "CompGerencialConta.txt"},
                                           Listagem{"CP0010CompGerencialCentro.rel", "CompGerencialCentro.txt"}));

// The monthly reports of 2024 for the user's current branch, reports 20 and 21.
INSTANTIATE_TEST_SUITE_P(Mensais, RelatorioDeContas,
                         ::testing::Values(Listagem{"CP0020Depreciacao.rel", "Depreciacao.txt"},
                                           Listagem{"CP0020DepreciacaoMes.rel", "DepreciacaoMes.txt"}));

// A calculation file the server cannot read ends the request, not the server: the client
// gets the error text of the failed call, and the same server prints the next request.
// Report 39 gathers the month's postings and prints nothing: the client says so and ends
// with 0, nothing on its standard output, and the server keeps no file of the request.
TEST_F(ImpressaoNaDemo, RelatorioQueNaoImprimeNadaTerminaComZero)
{
    const Execucao e = Cliente({(Relatorios() / "CP0039ContabilizadoPorConta.pedido").string()});
    EXPECT_EQ(e.codigo, 0) << e.erros;
    EXPECT_EQ(e.saida, "");
    EXPECT_EQ(e.erros, Terminal("qk-relatorio: o relatório foi executado e não imprimiu nada (o servidor não gerou "
                                "arquivo impresso).\n"));
    EXPECT_EQ(Arquivos(Relatorios()), ArquivosDaDemonstracao());
}

TEST_F(ClienteRelatorioTest, ArquivoDeCalculoIlegivelEncerraARequisicaoENaoOServidor)
{
    setenv("QK_GERADOR_IDLE_MS", "60000", 1);
    struct Restaura {
        ~Restaura() { unsetenv("QK_GERADOR_IDLE_MS"); }
    } restaura;
    sqlite3* banco = nullptr;
    ASSERT_EQ(sqlite3_open((Dados() / "suite.db").c_str(), &banco), SQLITE_OK);
    sqlite3_busy_timeout(banco, 5000);   // a server still reading holds its lock a moment
    EXPECT_EQ(sqlite3_exec(banco, "DROP TABLE RegCalculoMensal", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(banco);

    const Execucao falha = Cliente({(Relatorios() / "CP0027Composicao.pedido").string()});
    EXPECT_EQ(falha.codigo, 1);
    EXPECT_EQ(falha.saida, "");
    EXPECT_NE(falha.erros.find("Erro nr : 0x80004005"), std::string::npos) << falha.erros;
    // After the report's own text, the table that could not be read.
    EXPECT_NE(falha.erros.find("Tabela: RegCalculoMensal\nErro do banco de dados: no such table: RegCalculoMensal"),
              std::string::npos)
        << falha.erros;
    const std::vector<pid_t> servidores = Servidores();
    ASSERT_EQ(servidores.size(), 1u);

    const Execucao seguinte = Cliente({"-e", "DEMO", "-f", "1", "-u", "1", "-r", "3", "-c", "0003", "-l",
                                       "CP0003Especies.rel"});
    EXPECT_EQ(seguinte.codigo, 0) << seguinte.erros;
    EXPECT_EQ(SemEmissao(seguinte.saida), Esperado("ListagemEspecies.txt"));
    EXPECT_EQ(Servidores(), servidores);
}

// A table of the company that cannot be read while a report runs: the report is not handed
// over (exit status 1) and the client shows the table and the database's own text, where
// the report used to print without its rows and exit 0.
struct TabelaIlegivel {
    const char* tabela;
    const char* pedido;
};
void PrintTo(const TabelaIlegivel& t, std::ostream* os)
{
    *os << t.tabela << ' ' << t.pedido;
}

class RelatorioSemTabela : public ClienteRelatorioTest, public ::testing::WithParamInterface<TabelaIlegivel> {};

TEST_P(RelatorioSemTabela, NaoEntregaORelatorioENomeiaATabelaEOErroDoBanco)
{
    sqlite3* banco = nullptr;
    ASSERT_EQ(sqlite3_open((Dados() / "suite.db").c_str(), &banco), SQLITE_OK);
    const std::string drop = std::string("DROP TABLE ") + GetParam().tabela;
    EXPECT_EQ(sqlite3_exec(banco, drop.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(banco);

    const Execucao e = Cliente({(Relatorios() / GetParam().pedido).string()});
    EXPECT_EQ(e.codigo, 1);
    EXPECT_EQ(e.saida, "");
    EXPECT_NE(e.erros.find(Terminal("Erro na leitura dos dados da empresa: o relatório não foi emitido.")),
              std::string::npos)
        << e.erros;
    EXPECT_NE(e.erros.find(std::string("Tabela: ") + GetParam().tabela + "\n"), std::string::npos) << e.erros;
    EXPECT_NE(e.erros.find(std::string("Erro do banco de dados: no such table: ") + GetParam().tabela),
              std::string::npos)
        << e.erros;
}

INSTANTIATE_TEST_SUITE_P(Demo, RelatorioSemTabela,
                         ::testing::Values(
                             // The simple listing printed 0 of its 38 assets.
                             TabelaIlegivel{"RegBem", "CP0022BensSimples.pedido"},
                             // The ledger lost its transfer lines.
                             TabelaIlegivel{"RegTransacao", "CP0013Razao.pedido"},
                             // The species listing printed no species.
                             TabelaIlegivel{"RegEspecie", "CP0003Especies.pedido"}));

// A column of a table that the report's records need, missing or of the wrong type: the same
// road as a missing table (exit status 1, the table and the text naming the column), where
// the reports used to print every asset with a blank or zero field and exit 0.
struct ColunaIlegivel {
    const char* nome;
    const char* sql;      // what is done to the company's data
    const char* pedido;
    const char* texto;    // after "Erro do banco de dados: "
};
void PrintTo(const ColunaIlegivel& c, std::ostream* os)
{
    *os << c.nome << ' ' << c.pedido;
}

class RelatorioComColunaIlegivel : public ClienteRelatorioTest,
                                   public ::testing::WithParamInterface<ColunaIlegivel> {};

TEST_P(RelatorioComColunaIlegivel, NaoEntregaORelatorioENomeiaATabelaEAColuna)
{
    sqlite3* banco = nullptr;
    ASSERT_EQ(sqlite3_open((Dados() / "suite.db").c_str(), &banco), SQLITE_OK);
    char* erro = nullptr;
    EXPECT_EQ(sqlite3_exec(banco, GetParam().sql, nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    sqlite3_free(erro);
    sqlite3_close(banco);

    const Execucao e = Cliente({(Relatorios() / GetParam().pedido).string()});
    EXPECT_EQ(e.codigo, 1);
    EXPECT_EQ(e.saida, "");
    EXPECT_NE(e.erros.find(Terminal("Erro na leitura dos dados da empresa: o relatório não foi emitido.\n\nTabela: RegBem\n"
                                    "Erro do banco de dados: ") +
                           GetParam().texto),
              std::string::npos)
        << e.erros;
}

constexpr const char* kSemDescricao = "ALTER TABLE RegBem DROP COLUMN Descricao";
constexpr const char* kSemDescricaoTexto = "no such column: Descricao";
INSTANTIATE_TEST_SUITE_P(
    Demo, RelatorioComColunaIlegivel,
    ::testing::Values(
        ColunaIlegivel{"SemDescricao", kSemDescricao, "CP0022BensSimples.pedido", kSemDescricaoTexto},
        ColunaIlegivel{"SemDescricao", kSemDescricao, "CP0002Bens.pedido", kSemDescricaoTexto},
        ColunaIlegivel{"SemDescricao", kSemDescricao, "CP0008PlanoBens.pedido", kSemDescricaoTexto},
        // An amount that is no number in the first asset.
        ColunaIlegivel{"TextoNoValor",
                       "UPDATE RegBem SET ValoresProprios_0 = '1.234,56' WHERE IdBem = (SELECT min(IdBem) FROM RegBem)",
                       "CP0022BensSimples.pedido",
                       "datatype mismatch: column ValoresProprios_0 holds '1.234,56' where a number is needed"},
        // The rate column rebuilt as text, its values copied into it.
        ColunaIlegivel{"TaxaComoTexto",
                       "ALTER TABLE RegBem RENAME COLUMN Taxa TO TaxaAntiga; ALTER TABLE RegBem ADD COLUMN Taxa TEXT; "
                       "UPDATE RegBem SET Taxa = TaxaAntiga; ALTER TABLE RegBem DROP COLUMN TaxaAntiga",
                       "CP0002Bens.pedido", "datatype mismatch: column Taxa is declared TEXT where a number is needed"}),
    [](const ::testing::TestParamInfo<ColunaIlegivel>& info) {
        return std::string(info.param.nome) + "_" + std::to_string(info.index);
    });

// A posting run that fails (a table it writes is missing) leaves the company's data as they
// were, and the same server then prints the run without posting as a fresh one does.
class ContabilizacaoQueFalha : public ClienteRelatorioTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ContabilizacaoQueFalha, NaoDeixaNadaQueMudeARequisicaoSeguinte)
{
    setenv("QK_GERADOR_IDLE_MS", "60000", 1);
    struct Restaura {
        ~Restaura() { unsetenv("QK_GERADOR_IDLE_MS"); }
    } restaura;
    sqlite3* banco = nullptr;
    ASSERT_EQ(sqlite3_open((Dados() / "suite.db").c_str(), &banco), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(banco, (std::string("DROP TABLE ") + GetParam()).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(banco);
    const auto antes = ConteudoDosDados(Dados());

    const Execucao falha = Cliente({(Relatorios() / "CP0032Contabilizacao.pedido").string()});
    EXPECT_EQ(falha.codigo, 1);
    EXPECT_NE(falha.erros.find(std::string("Tabela: ") + GetParam() + "\n"), std::string::npos) << falha.erros;
    EXPECT_EQ(Diferencas(antes, ConteudoDosDados(Dados())), std::vector<std::string>{});
    const std::vector<pid_t> servidores = Servidores();
    ASSERT_EQ(servidores.size(), 1u);

    const Execucao seguinte = Cliente({(Relatorios() / "CP0032ContabilizacaoSemPostar.pedido").string()});
    EXPECT_EQ(seguinte.codigo, 0) << seguinte.erros;
    EXPECT_EQ(Servidores(), servidores);
    // What a fresh server prints.
    qk::test::EncerraServidores(kGerador, "QK_RUNTIME_DIR=" + gerador_.runtime());
    const Execucao nova = Cliente({(Relatorios() / "CP0032ContabilizacaoSemPostar.pedido").string()});
    EXPECT_EQ(nova.codigo, 0) << nova.erros;
    EXPECT_EQ(SemEmissao(seguinte.saida), SemEmissao(nova.saida));
    EXPECT_EQ(SemEmissao(nova.saida), Esperado("ContabilizacaoSemPostar.txt"));
}

INSTANTIATE_TEST_SUITE_P(TabelaQueGrava, ContabilizacaoQueFalha,
                         ::testing::Values("RegIntegracaoContabil", "ItemRateioGerencial"));

TEST_F(ImpressaoNaDemo, LayoutInexistenteDaOTextoDoSistemaESaidaUm)
{
    const Execucao e = Cliente({"-e", "DEMO", "-f", "1", "-u", "1", "-r", "3", "-c", "0003", "-l", "NaoExiste.rel"});
    EXPECT_EQ(e.codigo, 1);
    EXPECT_EQ(e.saida, "");
    // The open of the missing file failed with the system's code 2.
    EXPECT_NE(e.erros.find(Terminal("Problemas na interpretação do relatório.\n\nRetorno (2 - 2): ")),
              std::string::npos)
        << e.erros;
    // The client adds which layout it asked for and the folder the server looks in.
    EXPECT_NE(e.erros.find(Terminal("Layout pedido: NaoExiste.rel; pasta de relatórios " + Relatorios().string())),
              std::string::npos)
        << e.erros;
}

TEST_F(ImpressaoNaDemo, EmpresaDesconhecidaDaAMensagemDoClienteESaidaUm)
{
    const Execucao e = Cliente({"-e", "NINGUEM", "-r", "3", "-l", "NaoImporta.rel"});
    EXPECT_EQ(e.codigo, 1);
    EXPECT_EQ(e.saida, "");
    EXPECT_NE(e.erros.find(Terminal("A empresa NINGUEM não é conhecida ou o servidor da empresa e das filiais não "
                                    "pôde ser acessado.")),
              std::string::npos)
        << e.erros;
}

struct Recusa {
    std::vector<std::string> argumentos;
    const char* mensagem;   // part of standard error (Latin-1)
};
void PrintTo(const Recusa& r, std::ostream* os)
{
    for (const auto& a : r.argumentos)
        *os << a << ' ';
}

class PedidoRecusado : public AmbienteCliente, public ::testing::WithParamInterface<Recusa> {};

// Refused by the client itself: exit status 2, a message, and no server was started.
TEST_P(PedidoRecusado, RecusadoPeloClienteSemChamarOServidor)
{
    std::vector<std::string> argumentos = GetParam().argumentos;
    for (auto& a : argumentos)
        if (a.starts_with("@"))
            a = (pasta_ / a.substr(1)).string();
    qk::test::WriteFile(pasta_ / "desconhecido.txt", "sEmpresa=DEMO\nhMetodoAcesso=3\nsCor=azul\n");
    const Execucao e = Cliente(argumentos);
    EXPECT_EQ(e.codigo, 2);
    EXPECT_EQ(e.saida, "");
    EXPECT_NE(e.erros.find(Terminal(GetParam().mensagem)), std::string::npos) << e.erros;
    EXPECT_TRUE(Servidores().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Entradas, PedidoRecusado,
    ::testing::Values(
        Recusa{{"-e", "DEMO", "-r", "41", "-l", "CP0003Especies.rel"}, "Número de relatório inválido: 41 (os relatórios vão de 2 a 40)."},
        Recusa{{"-e", "DEMO", "-r", "1", "-l", "CP0003Especies.rel"}, "Número de relatório inválido: 1"},
        Recusa{{"-e", "DEMO", "-r", "três", "-l", "CP0003Especies.rel"}, "Valor inválido para hMetodoAcesso"},
        Recusa{{"-e", "DEMO", "-f", "-1", "-r", "3", "-l", "CP0003Especies.rel"}, "Valor inválido para hFilial"},
        Recusa{{"-e", "DEMO", "-r", "3", "-l"}, "Falta o valor da opção -l."},
        Recusa{{"-r", "3", "-l", "CP0003Especies.rel"}, "Falta a empresa"},
        Recusa{{"-e", "DEMO", "-r", "3"}, "Falta o layout"},
        Recusa{{"-e", "DEMO", "-r", "3", "--cor", "azul"}, "Opção desconhecida: --cor"},
        Recusa{{"-e", "DEMO", "-D", "sCor=azul"}, "Campo desconhecido: sCor"},
        Recusa{{"@nao-existe.txt"}, "Não foi possível ler o arquivo de pedido"},
        Recusa{{"@nao-existe.txt"}, "nao-existe.txt (No such file or directory)."},
        Recusa{{"@"}, "/ (Is a directory)."},
        Recusa{{"@desconhecido.txt", "-l", "x.rel"}, "linha 3: Campo desconhecido: sCor"}));

TEST_F(AmbienteCliente, ArquivoDeSaidaQueNaoPodeSerCriado)
{
    const Execucao e = Cliente({"-e", "DEMO", "-r", "3", "-l", "CP0003Especies.rel", "-o",
                                (pasta_ / "nao-existe" / "x.txt").string()});
    EXPECT_EQ(e.codigo, 4);
    EXPECT_NE(e.erros.find(Terminal("Não foi possível criar o arquivo")), std::string::npos) << e.erros;
    EXPECT_TRUE(Servidores().empty());
}

// A class the registry does not know: the client says which registry file it read and how
// to register the servers there.
TEST(ClienteSemRegistro, ClasseNaoRegistradaDizQualRegistroFoiLidoEComoRegistrar)
{
    qk::test::TempDir pasta;
    const std::string registro = (pasta / "vazio.reg").string();
    qk::test::WriteFile(registro, "");
    const char* anterior = std::getenv("QK_REGISTRY");
    const std::string guardado = anterior ? anterior : "";
    setenv("QK_REGISTRY", registro.c_str(), 1);
    const Execucao e = ExecutaCliente(pasta.path(), {"-e", "DEMO", "-r", "3", "-l", "CP0003Especies.rel"});
    if (anterior)
        setenv("QK_REGISTRY", guardado.c_str(), 1);
    else
        unsetenv("QK_REGISTRY");
    EXPECT_EQ(e.codigo, 3);
    EXPECT_NE(e.erros.find("O registro lido foi " + registro), std::string::npos) << e.erros;
    EXPECT_NE(e.erros.find("ZTCPGeradorS -RegServer"), std::string::npos) << e.erros;
}

// A runtime folder that others may enter is refused: the client says which and why.
TEST_F(AmbienteCliente, PastaDeExecucaoRecusadaDizQualEPorQue)
{
    const auto pasta = pasta_ / "aberta";
    std::filesystem::create_directory(pasta);
    ::chmod(pasta.c_str(), 0755);
    const char* anterior = std::getenv("QK_RUNTIME_DIR");
    const std::string guardado = anterior ? anterior : "";
    setenv("QK_RUNTIME_DIR", pasta.c_str(), 1);
    const Execucao e = Cliente({"-e", "DEMO", "-r", "3", "-l", "CP0003Especies.rel"});
    if (anterior)
        setenv("QK_RUNTIME_DIR", guardado.c_str(), 1);
    else
        unsetenv("QK_RUNTIME_DIR");
    EXPECT_EQ(e.codigo, 3);
    EXPECT_NE(e.erros.find(Terminal("A pasta de execução " + pasta.string() +
                                    " foi recusada: outros usuários podem entrar nela (modo 0755; deve ser 0700)")),
              std::string::npos)
        << e.erros;
}

TEST_F(AmbienteCliente, AjudaExplicaOUso)
{
    const Execucao e = Cliente({"--help"});
    EXPECT_EQ(e.codigo, 0);
    EXPECT_NE(e.saida.find("Uso: qk-relatorio"), std::string::npos);
    EXPECT_NE(e.saida.find("--layout"), std::string::npos);
    EXPECT_TRUE(Servidores().empty());
}

// ---- Interruption, a reader that goes away, a client that waits ------------------------------

// The client started as a child with its standard output and error on the descriptors given
// (-1: /dev/null); its pid.
pid_t IniciaCliente(const std::vector<std::string>& argumentos, int saida, int erros)
{
    std::vector<char*> argv{const_cast<char*>(kCliente.c_str())};
    for (const auto& a : argumentos)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t filho = ::fork();
    if (filho == 0) {
        const int nulo = ::open("/dev/null", O_RDWR);
        ::dup2(nulo, 0);
        ::dup2(saida >= 0 ? saida : nulo, 1);
        ::dup2(erros >= 0 ? erros : nulo, 2);
        // The client keeps a signal it was started ignoring (as under nohup, or a shell's
        // background job): the signals the tests send reach it as a user's would, however
        // the tests were started.
        for (const int sinal : {SIGINT, SIGTERM, SIGHUP})
            ::signal(sinal, SIG_DFL);
        ::execv(kCliente.c_str(), argv.data());
        ::_exit(127);
    }
    return filho;
}

// The child's exit status (-1 when killed by a signal or not ended within 60 s).
int EsperaCliente(pid_t filho)
{
    int estado = 0;
    if (!EsperaAte([&] { return ::waitpid(filho, &estado, WNOHANG) == filho; }, 60s)) {
        ::kill(filho, SIGKILL);
        ::waitpid(filho, &estado, 0);
        return -1;
    }
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// The names in `pasta` that start with `prefixo`.
std::vector<std::string> ComecamCom(const std::filesystem::path& pasta, const std::string& prefixo)
{
    std::vector<std::string> nomes;
    for (const std::string& nome : Arquivos(pasta))
        if (nome.starts_with(prefixo))
            nomes.push_back(nome);
    return nomes;
}

// A terminal for the client's standard error: the master side, read without blocking.
class Pseudoterminal {
public:
    Pseudoterminal()
    {
        mestre_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (mestre_ >= 0 && ::grantpt(mestre_) == 0 && ::unlockpt(mestre_) == 0)
            escravo_ = ::open(::ptsname(mestre_), O_RDWR | O_NOCTTY);
        if (mestre_ >= 0)
            ::fcntl(mestre_, F_SETFL, ::fcntl(mestre_, F_GETFL) | O_NONBLOCK);
    }
    ~Pseudoterminal()
    {
        if (escravo_ >= 0)
            ::close(escravo_);
        if (mestre_ >= 0)
            ::close(mestre_);
    }
    int Escravo() const { return escravo_; }
    // What the terminal showed so far.
    const std::string& Le()
    {
        char bloco[4096];
        ssize_t lido = 0;
        while (mestre_ >= 0 && (lido = ::read(mestre_, bloco, sizeof bloco)) > 0)
            texto_.append(bloco, static_cast<std::size_t>(lido));
        return texto_;
    }

private:
    int mestre_ = -1;
    int escravo_ = -1;
    std::string texto_;
};

// A server that does not answer (stopped here, as one busy with another long report would be)
// keeps the client waiting with its output file open. On SIGINT, SIGTERM and SIGHUP the
// client removes its temporary file, says the report was interrupted and exits with 128 + the
// signal; on a terminal it first said that the server is busy, and erased that line.
TEST_F(ClienteRelatorioTest, SinalDuranteOPedidoApagaOTemporarioESaiComOSinal)
{
    setenv("QK_GERADOR_IDLE_MS", "60000", 1);
    struct Restaura {
        ~Restaura() { unsetenv("QK_GERADOR_IDLE_MS"); }
    } restaura;
    const std::string pedido = (Relatorios() / "CP0003Especies.pedido").string();
    ASSERT_EQ(Cliente({pedido}).codigo, 0);
    const std::vector<pid_t> servidores = Servidores();
    ASSERT_EQ(servidores.size(), 1u);
    ASSERT_EQ(::kill(servidores[0], SIGSTOP), 0);
    struct Continua {
        pid_t pid;
        ~Continua() { ::kill(pid, SIGCONT); }
    } continua{servidores[0]};

    const struct {
        int sinal;
        const char* nome;
        bool terminal;
    } casos[] = {{SIGINT, "SIGINT", true}, {SIGTERM, "SIGTERM", false}, {SIGHUP, "SIGHUP", false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::string nome = std::string("interrompido-") + caso.nome + ".txt";
        const auto errosArquivo = pasta_ / (std::string("erros-") + caso.nome);
        Pseudoterminal terminal;
        const int erros = caso.terminal ? terminal.Escravo()
                                        : ::open(errosArquivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(erros, 0);
        const pid_t cliente = IniciaCliente({pedido, "-o", (pasta_ / nome).string()}, -1, erros);
        if (!caso.terminal)
            ::close(erros);
        // The temporary file beside the target is there before the server is asked.
        EXPECT_TRUE(EsperaAte([&] { return !ComecamCom(pasta_.path(), nome + ".parcial.").empty(); }));
        if (caso.terminal) {
            EXPECT_TRUE(EsperaAte([&] {
                return terminal.Le().find(Terminal("ocupado com outro pedido")) != std::string::npos;
            })) << terminal.Le();
        }
        ASSERT_EQ(::kill(cliente, caso.sinal), 0);
        EXPECT_EQ(EsperaCliente(cliente), 128 + caso.sinal);
        EXPECT_EQ(ComecamCom(pasta_.path(), nome), std::vector<std::string>{}) << "no temporary file, no report";
        const std::string mensagem = Terminal(std::string("qk-relatorio: relatório interrompido (") + caso.nome + ").\n");
        if (caso.terminal) {
            // The line of progress erased, then the message.
            const std::string& texto = terminal.Le();
            const std::size_t apagada = texto.rfind("\r\033[K");
            ASSERT_NE(apagada, std::string::npos) << texto;
            EXPECT_EQ(texto.substr(apagada + 4), std::regex_replace(mensagem, std::regex("\n"), "\r\n"));
        } else {
            EXPECT_EQ(qk::test::ReadFile(errosArquivo), mensagem);
        }
    }
}

// A reader that stops reading (`qk-relatorio ... | head`) ends the client quietly, with the
// status of SIGPIPE.
TEST_F(ImpressaoNaDemo, LeitorQueVaiEmboraEncerraEmSilencio)
{
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    ::close(tubo[0]);
    qk::test::TempDir pasta;
    const auto errosArquivo = pasta / "erros-tubo.txt";
    const int erros = ::open(errosArquivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t cliente = IniciaCliente({(Relatorios() / "CP0013Razao.pedido").string()}, tubo[1], erros);
    ::close(tubo[1]);
    ::close(erros);
    EXPECT_EQ(EsperaCliente(cliente), 128 + SIGPIPE);
    EXPECT_EQ(qk::test::ReadFile(errosArquivo), "");
}

// The client's own messages: with nothing to do it points to --help; an output file whose
// temporary file cannot be made is named with the temporary file and the system's reason.
TEST_F(AmbienteCliente, MensagensSemArgumentosESaidaSemTemporario)
{
    const Execucao vazio = Cliente({});
    EXPECT_EQ(vazio.codigo, 2);
    EXPECT_EQ(vazio.erros, Terminal("qk-relatorio: Nenhum pedido foi dado: qk-relatorio ARQUIVO_PEDIDO, ou as "
                                    "opções do pedido (veja qk-relatorio --help).\n"));

    // /proc/version exists, and nothing can be created beside it.
    const Execucao proc = Cliente({"-e", "DEMO", "-r", "3", "-l", "CP0003Especies.rel", "-o", "/proc/version"});
    EXPECT_EQ(proc.codigo, 4);
    EXPECT_NE(proc.erros.find(Terminal("Não foi possível criar o arquivo /proc/version: o relatório é gravado "
                                       "primeiro no arquivo temporário /proc/version.parcial.XXXXXX (na mesma "
                                       "pasta), que não pôde ser criado (")),
              std::string::npos)
        << proc.erros;
    EXPECT_TRUE(Servidores().empty());
}

}   // namespace
