// What every part of the demo seeder shares: the database being written (Banco), the
// demo's fixed values and small helpers, and the parts that CriaBanco (qk-seed-demo.cpp) runs
// in order, one per data family: registers and charts (Cadastros.cpp), assets and
// transactions (Bens.cpp), the calculation files, indices and rates (Calculos.cpp), the
// generated company of --bens (BensGerados.cpp), and the parties, audit data and postings
// (Lancamentos.cpp).
#pragma once

#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace qk::semeadura {

using Blob = std::vector<std::uint8_t>;
using Valor = std::variant<std::int64_t, double, std::string, Blob>;

struct Coluna {
    const char* nome;
    Valor valor;
};

inline constexpr const char* kEmpresa = "DEMO";

// The last month of the demo's values: December 2024.
inline constexpr int kAnoFinal = 2024;
inline constexpr int kMesFinal = 12;

inline std::int64_t Dia(int dia, int mes, int ano)
{
    return DmaDeDiaMesAno(dia, mes, ano);
}

inline std::int64_t Mes(int mes, int ano)
{
    return MaDeMesAno(mes, ano);
}

// Money in ten-thousandths.
inline std::int64_t Reais(double valor)
{
    return std::llround(valor * 10000.0);
}

inline void Mensagem(const std::string& latin1)
{
    std::fprintf(stderr, "%s\n", qk::platform::Latin1ToUtf8(latin1).c_str());
}

// The new database file being written. Not suite/BancoSuite: that opens only an existing file,
// shares its connection with every stand-in of the process, and runs queries in its own read
// batches; the seeder creates the file and writes it whole in one transaction of its own.
class Banco {
public:
    explicit Banco(const std::string& arquivo)
    {
        if (sqlite3_open_v2(arquivo.c_str(), &banco_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("não foi possível criar " + arquivo);
    }
    ~Banco()
    {
        comandos_.clear();   // finalized before the connection closes
        sqlite3_close(banco_);
    }
    Banco(const Banco&) = delete;
    Banco& operator=(const Banco&) = delete;

    void Executa(const std::string& sql)
    {
        char* erro = nullptr;
        if (sqlite3_exec(banco_, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
            const std::string texto = erro ? erro : "erro";
            sqlite3_free(erro);
            throw std::runtime_error(texto);
        }
    }

    // One row; texts are the program's Latin-1 and are stored as UTF-8. The statement of a
    // table and list of columns is prepared once and kept: the demo inserts thousands of rows
    // through a few dozen statements, and compiling each row's SQL was most of the seed's time.
    void Insere(const char* tabela, std::initializer_list<Coluna> colunas)
    {
        std::string sql = std::string("INSERT INTO ") + tabela + " (";
        for (const Coluna& coluna : colunas)
            sql += std::string(coluna.nome) + ", ";
        sql.resize(sql.size() - 2);
        sql += ") VALUES (?";
        for (std::size_t i = 1; i < colunas.size(); ++i)
            sql += ", ?";
        sql += ")";
        auto& comando = comandos_[sql];
        if (!comando) {
            sqlite3_stmt* preparado = nullptr;
            if (sqlite3_prepare_v2(banco_, sql.c_str(), -1, &preparado, nullptr) != SQLITE_OK || !preparado) {
                sqlite3_finalize(preparado);
                comandos_.erase(sql);
                throw std::runtime_error(std::string(sqlite3_errmsg(banco_)) + ": " + sql);
            }
            comando.reset(preparado);
        }
        sqlite3_stmt* const c = comando.get();
        int indice = 0;
        int rc = SQLITE_OK;
        for (const Coluna& coluna : colunas) {
            ++indice;
            std::visit(
                [&](const auto& valor) {
                    using T = std::decay_t<decltype(valor)>;
                    if constexpr (std::is_same_v<T, Blob>)
                        rc = sqlite3_bind_blob(c, indice, valor.data(), static_cast<int>(valor.size()), SQLITE_TRANSIENT);
                    else if constexpr (std::is_same_v<T, std::string>) {
                        const std::string utf8 = qk::platform::Latin1ToUtf8(valor);
                        rc = sqlite3_bind_text(c, indice, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
                    }
                    else if constexpr (std::is_same_v<T, double>)
                        rc = sqlite3_bind_double(c, indice, valor);
                    else
                        rc = sqlite3_bind_int64(c, indice, valor);
                },
                coluna.valor);
            if (rc != SQLITE_OK)
                break;
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_step(c);
        const std::string erro = rc == SQLITE_DONE ? "" : std::string(sqlite3_errmsg(banco_)) + ": " + sql;
        sqlite3_reset(c);
        sqlite3_clear_bindings(c);
        if (!erro.empty())
            throw std::runtime_error(erro);
    }

    sqlite3* Handle() const { return banco_; }

private:
    struct Finaliza {
        void operator()(sqlite3_stmt* comando) const { sqlite3_finalize(comando); }
    };
    sqlite3* banco_ = nullptr;
    std::map<std::string, std::unique_ptr<sqlite3_stmt, Finaliza>> comandos_;
};

// A number in at least `largura` digits, zeros on the left.
inline std::string ComZeros(long long numero, std::size_t largura)
{
    std::string texto = std::to_string(numero < 0 ? -numero : numero);
    if (texto.size() < largura)
        texto.insert(0, largura - texto.size(), '0');
    return numero < 0 ? "-" + texto : texto;
}

// ---- The parts, in the order CriaBanco runs them ----------------------------------------

// Registers and charts (Cadastros.cpp).
void SemeiaEmpresa(Banco& banco);
void SemeiaPlanos(Banco& banco);
void SemeiaEspecies(Banco& banco);
void SemeiaCadastros(Banco& banco);
void SemeiaListas(Banco& banco);
void SemeiaVinculosGerenciais(Banco& banco);
void SemeiaVinculosContabeis(Banco& banco);

// Assets and transactions (Bens.cpp).
void SemeiaBens(Banco& banco);
void SemeiaNiveis(Banco& banco);
void SemeiaFichaAgregados(Banco& banco);
void SemeiaAgrupados(Banco& banco);
void NaturezasAgrupados(Banco& banco);
void SemeiaInventario(Banco& banco);
void SemeiaMovimentos(Banco& banco);

// Calculation files, indices and rates (Calculos.cpp).
void SemeiaIndice(Banco& banco);
void SemeiaMoedas(Banco& banco);
void SemeiaTaxasEspeciais(Banco& banco);
void SemeiaIndices(Banco& banco);
void SemeiaPisCofins(Banco& banco);

// The generated company of --bens (BensGerados.cpp).
void SemeiaBensGerados(sqlite3* banco, int quantidade);

// Parties, the audit's data and the accounting entries (Lancamentos.cpp).
void SemeiaParceiros(Banco& banco);
void SemeiaAuditoria(Banco& banco, bool plantar);
void SemeiaLancamentos(Banco& banco);
void SemeiaValoresSocietarios(Banco& banco);

}   // namespace qk::semeadura
