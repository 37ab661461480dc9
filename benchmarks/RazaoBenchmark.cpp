// The three ledgers of a generated company, in the report server's own process (server side,
// as ImprimirRelatorio runs it): 200 asset-chart accounts, each with a managerial account of
// its own, 100,000 entries and 20,000 movements (write-offs, sales, transfers, splits of
// 20,000 assets) over the 12 months of 2024 in three branches, and a calculation record per
// account, branch and month; all branches together, with the demo's layouts. The accounting
// ledger (report 13) and the account summary (report 31) go by the asset-chart accounts, the
// managerial ledger (report 23) by the managerial ones. The baseline, measured in the same
// run, is the species listing (report 3) of the same company: the fixed cost of a request.
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "benchmarks/Comparacao.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Com.h"
#include "platform/win/Hooks.h"
#include "suite/Servidores.h"
#include "tests/support/ProgramasServidores.h"
#include "tools/cliente/ClienteRelatorio.h"
#include "tools/cliente/PedidoRelatorio.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

// Entry number e picks its month with e % 12 and its account with (e / 12) % 200, so 12 × 200 =
// 2,400 consecutive rows cover each account in each month once. kFiliais divides kMeses, so the
// month also fixes the branch: January rows of entries and movements fall in branch 1.
constexpr int kContas = 200;
constexpr int kEntradas = 100000;
constexpr int kMovimentos = 20000;
constexpr int kMeses = 12;
constexpr int kFiliais = 3;
// January 2024.
constexpr int kPrimeiroMes = 12 * (2024 - 1848) + 1;

[[noreturn]] void Falha(const std::string& texto)
{
    throw std::runtime_error(texto);
}

// Runs one or more statements that return no rows of interest, and turns a failure into an
// exception.
void Sql(sqlite3* banco, const std::string& sql)
{
    char* erro = nullptr;
    if (sqlite3_exec(banco, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before sqlite3_free and the throw.
        const std::string texto = erro ? erro : "erro";
        sqlite3_free(erro);
        Falha("SQL: " + texto);
    }
}

// A prepared statement run row after row.
class Insercao {
public:
    // If this throws, the destructor does not run, but nothing leaks: sqlite3_prepare_v2 sets the
    // statement to null on failure.
    Insercao(sqlite3* banco, const char* sql)
    {
        if (sqlite3_prepare_v2(banco, sql, -1, &comando_, nullptr) != SQLITE_OK)
            Falha(sqlite3_errmsg(banco));
    }
    ~Insercao() { sqlite3_finalize(comando_); }
    // Values go to the placeholders by position, so their order must be that of the statement's
    // columns. The list must also be complete: sqlite3_reset keeps the bindings, and a short list
    // would silently repeat the previous row's last values.
    void operator()(std::initializer_list<std::int64_t> valores)
    {
        // SQLite numbers its parameters from 1.
        int i = 1;
        for (const std::int64_t v : valores)
            sqlite3_bind_int64(comando_, i++, v);
        if (sqlite3_step(comando_) != SQLITE_DONE)
            Falha("insert");
        sqlite3_reset(comando_);
    }

private:
    sqlite3_stmt* comando_ = nullptr;
};

// The day number of day `dia` of month number `ma`.
std::int64_t DiaDoMes(int ma, int dia)
{
    // The day goes first. The month numbers used here, 2113 to 2124, fit in a WORD.
    return MaParaDma(dia, static_cast<WORD>(ma));
}

// The demo company with its asset chart, assets, entries, movements and calculation file
// replaced by the generated ones.
class Empresa {
public:
    Empresa()
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "qkbench-razao-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs the string's own writable
        // buffer.
        if (!::mkdtemp(modelo.data()))
            Falha("mkdtemp");
        pasta_ = modelo;
        try {
            Prepara();
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the
            // half-built folder is removed here.
            Limpa();
            throw;
        }
        qk::suite::RegistraServidores();
    }
    ~Empresa()
    {
        qk::suite::RemoveServidores();
        Limpa();
    }
    // A copy would unregister the servers and delete the folder a second time.
    Empresa(const Empresa&) = delete;
    Empresa& operator=(const Empresa&) = delete;

    std::filesystem::path Relatorios() const { return pasta_ / "relatorios"; }

private:
    void Prepara()
    {
        ::setenv("QK_REGISTRY", (pasta_ / "registry.reg").c_str(), 1);
        const auto dados = pasta_ / "dados";
        std::filesystem::create_directories(dados);
        std::filesystem::create_directories(Relatorios());
        // The demo program goes first because it creates suite.db and its tables; the code below
        // replaces rows and creates no table.
        if (qk::test::ExecutaPrograma(QK_SEED_DEMO, {dados.string(), "--relatorios", Relatorios().string()}) != 0)
            Falha("a empresa de demonstração não pôde ser preparada");
        sqlite3* banco = nullptr;
        if (sqlite3_open((dados / "suite.db").c_str(), &banco) != SQLITE_OK)
            Falha("suite.db");
        // One transaction holds everything up to COMMIT, as a commit per row would make over
        // 100,000 inserts very slow. Of the chart of accounts only plan 'G' is emptied; the other
        // plans keep the demo's rows.
        Sql(banco, "BEGIN; DELETE FROM RegContaPatrimonial; DELETE FROM RegCalculoMensal; DELETE FROM RegEntradaBem; "
                   "DELETE FROM RegTransacao; DELETE FROM RegBem; DELETE FROM RegCalculoBem; "
                   "DELETE FROM RegContaPlano WHERE Plano = 'G';");
        {
            Insercao conta(banco, "INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES (?, ?, ?)");
            char linha[256];
            for (int i = 1; i <= kContas; ++i) {
                conta({i, 0x80000000LL, 1000 + i});
                std::snprintf(linha, sizeof linha,
                              "INSERT OR REPLACE INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) "
                              "VALUES ('C', %d, '1.2.5.%03d', '125%03d', 'Conta de ensaio %d', 'A');",
                              1000 + i, i, i, i);
                // These rows carry text, which Insercao cannot bind. Plan 'C' still has the demo's
                // accounts, hence the OR REPLACE in case an id is taken.
                Sql(banco, linha);
                // The managerial account of the same number.
                std::snprintf(linha, sizeof linha,
                              "INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) "
                              "VALUES ('G', %d, '09.%03d', '09%03d', 'Centro de ensaio %d', 'A');",
                              i, i, i, i);
                Sql(banco, linha);
            }
            Insercao entrada(banco, "INSERT INTO RegEntradaBem (IdCalculo, Mes, Data, Tipo, Filial, ContaPatrimonial, "
                                    "ContaGerencial, Valores_0, Valores_1, Valores_3, IdBem) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)");
            // For e = 13 the month is February (2114), the account 2, the branch 2 and the day 1 +
            // 91 % 28 = 8. Days stop at 28, so they exist in any month. An account gets 41 or 42
            // entries a month.
            for (int e = 0; e < kEntradas; ++e) {
                const int mes = kPrimeiroMes + e % kMeses;
                const int conta = 1 + (e / kMeses) % kContas;
                entrada({e + 1, mes, DiaDoMes(mes, 1 + (e * 7) % 28), 1 + e % kFiliais, conta, conta, 1000000 + e,
                         1000 + e, 10 + e, e + 1});
            }
            Insercao bem(banco, "INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, DataInicioUso) VALUES (?, ?, 1, 0, ?)");
            Insercao transacao(banco,
                               "INSERT INTO RegTransacao (IdTransacao, Data, Atributos, IdBem, FilialOrigem, "
                               "ContaPatrimonialOrigem, ContaGerencialOrigem, FilialDestino, ContaPatrimonialDestino, "
                               "ContaGerencialDestino, Montantes_0, Montantes_1, Valores_5, Valores_7, Valores_9, "
                               "Valores_12) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // Month, account and branch follow the same formulas as the entries, so movement t
            // leaves from where entry t of the same asset came in. Asset t + 1 has this one
            // movement, and its use starts on the first of that month, never after the movement.
            for (int t = 0; t < kMovimentos; ++t) {
                const int mes = kPrimeiroMes + t % kMeses;
                const int conta = 1 + (t / kMeses) % kContas;
                const int filial = 1 + t % kFiliais;
                // Kinds in turn: partial write-off, total write-off, partial sale, transfer between
                // accounts (asset-chart and managerial), transfer between branches, split.
                static constexpr std::int64_t kTipos[] = {1 | (6 << 1), 1 | (5 << 1), 1 | (8 << 1),
                                                          1 | (11 << 1) | 0x200 | 0x400, 1 | (11 << 1) | 0x10000,
                                                          1 | (9 << 1)};
                // Six kinds over twelve months tie each kind to two months: the partial write-offs
                // fall in January and July, the splits in June and December.
                const std::int64_t atributos = kTipos[t % 6];
                bem({t + 1, 0, DiaDoMes(mes, 1)});
                // An account transfer goes to the next account, and from 200 back to 1. In the
                // other kinds the destination is the origin.
                const int destino = (atributos & 0x200) ? 1 + conta % kContas : conta;
                // A branch transfer has t % 6 = 4, thus origin 1 + 4 % 3 = 2 and destination 1 + 2
                // % 3 = 3.
                transacao({t + 1, DiaDoMes(mes, 1 + (t * 5) % 28), atributos, t + 1, filial, conta, conta,
                           (atributos & 0x10000) ? 1 + (filial % kFiliais) : filial, destino, destino, 500000 + t,
                           100000 + t, 1000 + t, 2000 + t, 3000 + t, 400000 + t});
            }
            Insercao calculo(banco, "INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, "
                                    "Valores_0, Valores_7, Valores_9) VALUES (?, ?, ?, ?, ?, ?, ?)");
            // 200 × 3 × 12 = 7,200 rows. Valores_7 rises by the month's Valores_9, from 1,000,000
            // in January to 12,000,000 in December. Valores_0 reaches 20,000,000,000 at account
            // 200, hence the 64-bit literals.
            for (int i = 1; i <= kContas; ++i)
                for (int f = 1; f <= kFiliais; ++f)
                    for (int m = 0; m < kMeses; ++m)
                        calculo({i, i, f, kPrimeiroMes + m, 100000000LL * i, 1000000LL * (m + 1), 1000000});
        }
        Sql(banco, "COMMIT;");
        // The inserting statements were finalized at the end of the block above; sqlite3_close
        // refuses a connection that still has open ones.
        sqlite3_close(banco);
    }

    void Limpa()
    {
        // The overload with an error code does not throw. Limpa runs in the destructor, where an
        // exception would end the program, and in a catch block, where it would replace the
        // original error.
        std::error_code ignorado;
        std::filesystem::remove_all(pasta_, ignorado);
    }

    std::filesystem::path pasta_;
};

Empresa* g_empresa = nullptr;

// Builds the request fields; the three arguments are what differs between the reports. The dates
// span the whole generated year.
qk::cliente::PedidoRelatorio Pedido(const char* metodo, const char* codigo, const char* layout)
{
    qk::cliente::PedidoRelatorio pedido;
    for (const auto& [nome, valor] :
         {std::pair{"sEmpresa", "DEMO"}, std::pair{"hFilial", "1"}, std::pair{"hUsuario", "1"},
          std::pair{"hMetodoAcesso", metodo}, std::pair{"sNomeMetodo", codigo}, std::pair{"sNomeArquivoADR", layout},
          std::pair{"datini", "01/2024"}, std::pair{"datfim", "12/2024"}, std::pair{"valori", "1"}})
        qk::cliente::AtribuiCampo(pedido, nome, valor);
    return pedido;
}

// One request in this process, timed whole; its lines counted.
void Requisicao(benchmark::State& state, const char* metodo, const char* codigo, const char* layout, const char* nome)
{
    const auto pedido = Pedido(metodo, codigo, layout);
    std::size_t linhas = 0;
    // Newlines are counted piece by piece, so it does not matter where the text is cut. The count
    // runs on over all iterations and is averaged at the end.
    const qk::cliente::Destino destino = [&](std::string_view trecho) {
        linhas += static_cast<std::size_t>(std::count(trecho.begin(), trecho.end(), '\n'));
        return true;
    };
    qk::bench::Amostras amostras(state, nome);
    for (auto _ : state) {
        // Creating and releasing the object are both inside the measured interval. A failed
        // request leaves the loop before Fim.
        amostras.Inicio();
        qk::com::ComPtr<IZTCPGerador> gerador;
        if (FAILED(CZTCPGerador::CreateInstance(IID_IZTCPGerador, gerador.ReleaseAndGetVoidAddress()))) {
            state.SkipWithError("ZTCPGerador");
            break;
        }
        const auto resultado = qk::cliente::ExecutaPedido(*gerador, pedido, destino);
        if (resultado.situacao != qk::cliente::Situacao::Impresso) {
            state.SkipWithError(("não impresso: " + resultado.mensagem).c_str());
            break;
        }
        gerador = nullptr;
        amostras.Fim();
    }
    // The minimum of 1 avoids a division by zero when no iteration was completed.
    state.counters["linhas"] =
        static_cast<double>(linhas) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        // The company must outlive RunSpecifiedBenchmarks, which runs the requests; its folder is
        // deleted at the end of this block, before the closing table is printed.
        Empresa empresa;
        g_empresa = &empresa;
        benchmark::RegisterBenchmark("Species/Baseline", Requisicao, "3", "0003", "CP0003Especies.rel", "especies")
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark("Ledger13/AllBranches", Requisicao, "13", "0013", "CP0013Razao.rel", "razao")
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("Ledger23/Managerial", Requisicao, "23", "0023", "CP0023RazaoGerencial.rel",
                                     "razao_gerencial")
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("Summary31/AllBranches", Requisicao, "31", "0031", "CP0031ResumoNivel.rel",
                                     "resumo_nivel")
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_razao: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    auto& r = qk::bench::Registro();
    std::printf("\nMedians against the baseline measured in this run:\n");
    static constexpr std::pair<const char*, const char*> kLedgers[] = {
        {"razao", "ledger (report 13)"}, {"razao_gerencial", "managerial ledger (report 23)"},
        {"resumo_nivel", "account summary (report 31)"}};
    for (const auto& [nome, texto] : kLedgers) {
        // A benchmark filter can leave reports out. Checking first keeps operator[] from adding an
        // empty entry, and without the baseline no ledger is printed.
        if (!r.count(nome) || !r.count("especies"))
            continue;
        // The figures in this text are typed by hand and must change together with the constants
        // at the top.
        const std::string oque = std::string(texto) + ", 100,000 entries, 20,000 movements, 200 accounts x 12 months";
        qk::bench::Compara(oque.c_str(), r[nome].mediana / 1000, r["especies"].mediana / 1000, 1e9, false, "ms");
        // Medians are in microseconds: 850,000 prints as 850.00 ms and is met, while exactly
        // 1,000,000 is missed.
        std::printf("%-60s %11.2f ms  target < 1000 ms  %s\n", (std::string(texto) + " server-side").c_str(),
                    r[nome].mediana / 1000, r[nome].mediana < 1e6 ? "met" : "MISSED");
    }
    // A missed target or a skipped report still ends with 0; an unrecognized argument or an
    // exception gives 1.
    return 0;
}
