// What the benchmarks of the account reports share: the demo company seeded into a folder of
// its own with the two server programs registered there, its database changed by the
// benchmark, and one request asked of the report server program as the client asks it.
#pragma once

#include "benchmarks/TempoEtapas.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/win/Hooks.h"
#include "tests/support/ProgramasServidores.h"
#include "tools/cliente/ClienteRelatorio.h"
#include "tools/cliente/PedidoRelatorio.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qk::bench {

[[noreturn]] inline void Falha(const std::string& texto)
{
    throw std::runtime_error(texto);
}

inline void Sql(sqlite3* banco, const std::string& sql)
{
    char* erro = nullptr;
    if (sqlite3_exec(banco, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string texto = erro ? erro : "erro";
        sqlite3_free(erro);
        Falha("SQL: " + texto);
    }
}

// Runs `sql` on the database of a prepared company.
inline void SqlNoBanco(const std::filesystem::path& banco, const std::string& sql)
{
    sqlite3* conexao = nullptr;
    if (sqlite3_open(banco.c_str(), &conexao) != SQLITE_OK) {
        sqlite3_close(conexao);
        Falha("suite.db");
    }
    try {
        Sql(conexao, sql);
    } catch (...) {
        sqlite3_close(conexao);
        throw;
    }
    sqlite3_close(conexao);
}

// The demo company (qk-seed-demo, with `semente` added to its arguments; or, when `copiaDe`
// names a company seeded before, with its dados/ and relatorios/ folders, a copy of that
// company) in a temporary folder with its own registry and runtime folder, the report server
// and the formula store registered there; `prepara` changes its database inside one
// transaction. Every server it started ends with it.
class EmpresaDemo {
public:
    explicit EmpresaDemo(const std::function<void(sqlite3*)>& prepara, std::vector<std::string> semente = {},
                         std::filesystem::path copiaDe = {})
        : semente_(std::move(semente)), copiaDe_(std::move(copiaDe))
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "qkbench-XXXXXX").string();
        if (!::mkdtemp(modelo.data()))
            Falha("mkdtemp");
        pasta_ = modelo;
        runtime_ = (pasta_ / "run").string();
        try {
            Prepara(prepara);
        } catch (...) {
            Limpa();
            throw;
        }
    }
    ~EmpresaDemo() { Limpa(); }
    EmpresaDemo(const EmpresaDemo&) = delete;
    EmpresaDemo& operator=(const EmpresaDemo&) = delete;

    const std::filesystem::path& Banco() const { return banco_; }
    std::filesystem::path Relatorios() const { return pasta_ / "relatorios"; }
    std::filesystem::path Pasta() const { return pasta_; }
    // Makes this company the one the programs this process starts (and its own requests) use:
    // its registry and runtime folder. The last company made is the one in use.
    void Ativa() const
    {
        ::setenv("QK_REGISTRY", (pasta_ / "registry.reg").c_str(), 1);
        ::setenv("QK_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    // Ends the report server that serves this company, if one does.
    void EncerraGerador() const { qk::test::EncerraServidores(Gerador(), "QK_RUNTIME_DIR=" + runtime_); }
    std::vector<pid_t> Geradores() const { return qk::test::ProcessosDe(Gerador(), "QK_RUNTIME_DIR=" + runtime_); }
    // The peak memory (kB, VmHWM) of the report server that serves this company; 0 when none does.
    long PicoDoGerador() const
    {
        const auto pids = Geradores();
        return pids.empty() ? 0 : qk::test::PicoDeMemoria(pids.front());
    }
    // The report server program registered: QK_BENCH_ZTCPGERADORS when set (another build's, to
    // compare two builds in one run of this program), else this tree's.
    static std::string Gerador()
    {
        const char* outro = std::getenv("QK_BENCH_ZTCPGERADORS");
        return outro && *outro ? outro : QK_ZTCPGERADORS;
    }

private:
    void Prepara(const std::function<void(sqlite3*)>& prepara)
    {
        Ativa();
        ::setenv("QK_GERADOR_IDLE_MS", "600000", 1);
        const auto dados = pasta_ / "dados";
        const auto relatorios = pasta_ / "relatorios";
        std::filesystem::create_directories(dados);
        std::filesystem::create_directories(relatorios);
        using qk::test::ExecutaPrograma;
        std::vector<std::string> argumentos{dados.string(), "--relatorios", relatorios.string()};
        argumentos.insert(argumentos.end(), semente_.begin(), semente_.end());
        const bool semeada = copiaDe_.empty() ? ExecutaPrograma(QK_SEED_DEMO, argumentos, std::chrono::minutes(30),
                                                                {{}, "/dev/null"}) == 0
                                              : Copia(dados, relatorios);
        if (!semeada || ExecutaPrograma(Gerador(), {"-RegServer"}) != 0 ||
            ExecutaPrograma(QK_ZTCPFORMULASS, {"-RegServer"}) != 0)
            Falha("a empresa de demonstração não pôde ser preparada");

        banco_ = dados / "suite.db";
        sqlite3* banco = nullptr;
        if (sqlite3_open(banco_.c_str(), &banco) != SQLITE_OK) {
            sqlite3_close(banco);
            Falha("suite.db");
        }
        try {
            Sql(banco, "BEGIN;");
            prepara(banco);
            Sql(banco, "COMMIT;");
        } catch (...) {
            sqlite3_close(banco);
            throw;
        }
        sqlite3_close(banco);
    }

    // The files of the company's two folders, and the registry's names of them as the seeder
    // writes them.
    bool Copia(const std::filesystem::path& dados, const std::filesystem::path& relatorios) const
    {
        std::error_code erro;
        for (const auto& [de, para] : {std::pair{copiaDe_ / "dados", dados}, std::pair{copiaDe_ / "relatorios", relatorios}})
            std::filesystem::copy(de, para,
                                  std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                                  erro);
        if (erro)
            return false;
        const auto grava = [](const char* caminho, const char* nome, const std::string& valor) {
            HKEY chave = nullptr;
            const bool ok = RegCreateKeyEx(HKEY_LOCAL_MACHINE, caminho, 0, nullptr, 0, KEY_WRITE, nullptr, &chave,
                                           nullptr) == ERROR_SUCCESS &&
                            RegSetValueEx(chave, nome, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                                          static_cast<DWORD>(valor.size() + 1)) == ERROR_SUCCESS;
            if (chave)
                RegCloseKey(chave);
            return ok;
        };
        return grava("SOFTWARE\\QK Sistemas", "Relatorios", relatorios.string() + "/") &&
               grava("SOFTWARE\\QK Sistemas\\Empresas\\DEMO", "CP", dados.string() + "/");
    }

    void Limpa()
    {
        for (const std::string& programa : {Gerador(), std::string(QK_ZTCPFORMULASS)})
            qk::test::EncerraServidores(programa, "QK_RUNTIME_DIR=" + runtime_);
        std::error_code ignorado;
        std::filesystem::remove_all(pasta_, ignorado);
    }

    std::vector<std::string> semente_;
    std::filesystem::path copiaDe_;
    std::filesystem::path pasta_;
    std::filesystem::path banco_;
    std::string runtime_;
};

// The number of assets of a generated company (qk-seed-demo --bens): QK_BENCH_BENS, 100,000 by
// default or when it is not a number from 1 to 999,999.
inline int BensGerados()
{
    const char* valor = std::getenv("QK_BENCH_BENS");
    const int bens = valor ? std::atoi(valor) : 100000;
    return bens >= 1 && bens <= 999999 ? bens : 100000;
}

// One request of the company's request file `arquivoPedido` (in its reports folder) through the
// report server program, as qk-relatorio makes it: the printed report written to the file
// "relatorio.txt" of the company's folder, 256 KiB to the system at a time, its lines counted
// in `linhas`; its stages timed in `etapas` when given. False, with the benchmark's error
// set, when it did not print.
inline bool PedeArquivo(benchmark::State& state, const EmpresaDemo& empresa, const char* arquivoPedido,
                        std::size_t& linhas, TempoEtapas* etapas = nullptr)
{
    qk::cliente::PedidoRelatorio pedido;
    qk::cliente::LeArquivoPedido(pedido, empresa.Relatorios() / arquivoPedido);
    std::FILE* arquivo = std::fopen((empresa.Pasta() / "relatorio.txt").c_str(), "wb");
    if (!arquivo) {
        state.SkipWithError("relatorio.txt");
        return false;
    }
    static std::vector<char> buffer(std::size_t{256} << 10);
    std::setvbuf(arquivo, buffer.data(), _IOFBF, buffer.size());
    linhas = 0;
    const qk::cliente::Destino destino = [&](std::string_view trecho) {
        linhas += static_cast<std::size_t>(std::count(trecho.begin(), trecho.end(), '\n'));
        return std::fwrite(trecho.data(), 1, trecho.size(), arquivo) == trecho.size();
    };
    if (etapas)
        etapas->Inicio();
    qk::com::ComPtr<IZTCPGerador> gerador;
    const HRESULT hr = qk::cliente::CriaGerador("", gerador);
    bool ok = SUCCEEDED(hr);
    if (!ok)
        state.SkipWithError(("ZTCPGerador: " + qk::cliente::TextoResultado(hr)).c_str());
    if (ok) {
        const auto resultado =
            qk::cliente::ExecutaPedido(*gerador, pedido, destino, nullptr, etapas ? &etapas->Aviso() : nullptr);
        // A request that runs and prints nothing (report 39) is served as well.
        ok = resultado.situacao == qk::cliente::Situacao::Impresso ||
             resultado.situacao == qk::cliente::Situacao::ImpressoSemArquivo;
        if (!ok)
            state.SkipWithError((std::string(arquivoPedido) + " não foi impresso: " + resultado.mensagem).c_str());
    }
    gerador = nullptr;
    ok = std::fclose(arquivo) == 0 && ok;
    if (etapas)
        etapas->Fim();
    return ok;
}

// A request of the demo company, branch 1, user 1, with the fields given.
inline qk::cliente::PedidoRelatorio Pedido(std::initializer_list<std::pair<const char*, const char*>> campos)
{
    qk::cliente::PedidoRelatorio pedido;
    for (const auto& [nome, valor] : {std::pair{"sEmpresa", "DEMO"}, std::pair{"hFilial", "1"}, std::pair{"hUsuario", "1"}})
        qk::cliente::AtribuiCampo(pedido, nome, valor);
    for (const auto& [nome, valor] : campos)
        qk::cliente::AtribuiCampo(pedido, nome, valor);
    return pedido;
}

// Seconds of one request, or a negative number when it did not print (the reason in `erro`).
inline double Executa(const qk::cliente::PedidoRelatorio& pedido, std::size_t& linhas, std::string& erro)
{
    const auto inicio = std::chrono::steady_clock::now();
    qk::com::ComPtr<IZTCPGerador> gerador;
    if (const HRESULT hr = qk::cliente::CriaGerador("", gerador); FAILED(hr)) {
        erro = "ZTCPGerador não pôde ser criado: " + qk::cliente::TextoResultado(hr);
        return -1;
    }
    linhas = 0;
    const auto resultado = qk::cliente::ExecutaPedido(*gerador, pedido, [&](std::string_view trecho) {
        linhas += static_cast<std::size_t>(std::count(trecho.begin(), trecho.end(), '\n'));
        return true;
    });
    if (resultado.situacao != qk::cliente::Situacao::Impresso) {
        erro = "o relatório não foi impresso: " + resultado.mensagem;
        return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

// The baseline of every account report benchmark: the species listing (report 3) of the same
// company, the fixed cost of a request.
inline qk::cliente::PedidoRelatorio PedidoBase()
{
    return Pedido({{"hMetodoAcesso", "3"}, {"sNomeMetodo", "0003"}, {"sNomeArquivoADR", "CP0003Especies.rel"}});
}

// Runs the baseline and the report once per iteration, and reports both times, their ratio
// and the report's printed lines.
inline void ComparaComBase(benchmark::State& state, const qk::cliente::PedidoRelatorio& relatorio, const char* nome)
{
    const auto base = PedidoBase();
    double tempoBase = 0;
    double tempoRelatorio = 0;
    std::size_t linhas = 0;
    std::string erro;
    for (auto _ : state) {
        std::size_t linhasBase = 0;
        const double b = Executa(base, linhasBase, erro);
        const double r = b < 0 ? -1 : Executa(relatorio, linhas, erro);
        if (b < 0 || r < 0) {
            state.SkipWithError(erro.c_str());
            break;
        }
        tempoBase += b;
        tempoRelatorio += r;
        state.SetIterationTime(r);
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["linhas"] = static_cast<double>(linhas);
    state.counters["base_ms"] = tempoBase * 1000.0 / n;
    state.counters[std::string(nome) + "_ms"] = tempoRelatorio * 1000.0 / n;
    state.counters["razao"] = tempoBase > 0 ? tempoRelatorio / tempoBase : 0;
}

}   // namespace qk::bench
