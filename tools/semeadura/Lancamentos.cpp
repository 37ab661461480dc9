// The demo seeder's business parties, the audit's data and the accounting entries.

#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"
#include "suite/RecordTables.h"
#include "suite/ServidorSuite.h"
#include "tools/semeadura/Bens.h"
#include "tools/semeadura/Cadastros.h"
#include "tools/semeadura/Semeadura.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace qk::semeadura {

// ---- Business parties (ZEZU server) -------------------------------------------------------
// Registry mode: a party's code is its identifier in the party registry.

namespace {

template <class Registro>
Blob BytesDe(const Registro& registro)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&registro);
    return Blob(bytes, bytes + sizeof registro);
}

template <std::size_t N>
void CopiaTexto(char (&campo)[N], const char* texto)
{
    std::strncpy(campo, texto, N - 1);
}

struct Parceiro {
    std::int64_t id;
    BYTE flags;                 // main record byte 1274: kind bits, bit 7 natural person
    const char* nome;
    const char* documento;
    const char* chave;
    DWORD cep;
    const char* endereco;
};

constexpr Parceiro kParceiros[] = {
    {1, 0x02, "Ferragens Paulista Ltda", "12.345.678/0001-95", "FERRPAUL", 1310100, "Av. Paulista, 1000"},
    {2, 0x02, "Tornearia Santos S.A.", "98.765.432/0001-10", "TORNSAN", 11010150, "Rua do Porto, 85"},
    {3, 0x82, "João Batista Ferreira", "123.456.789-01", "JBFERR", 13025320, "Av. Norte-Sul, 1200"},
    {4, 0x01, "Comercial Campinas Ltda", "11.222.333/0001-81", "COMCAMP", 13015904, "Rua Barão de Jaguara, 50"},
};

}   // namespace

void SemeiaParceiros(Banco& banco)
{
    banco.Insere("ConfiguracaoPlanoQK", {{"UsaChaveCurta", std::string("N")}, {"ModoCadastro", std::string("S")}});
    for (const Parceiro& parceiro : kParceiros) {
        RegZEZUPrincipal principal{};
        CopiaTexto(principal.Nome, parceiro.nome);
        CopiaTexto(principal.Documento, parceiro.documento);
        // A fixed-width field: no terminator when the key fills it.
        std::memcpy(principal.ChaveCurta, parceiro.chave,
                    std::min(std::strlen(parceiro.chave), sizeof principal.ChaveCurta));
        principal.Flags1274 = parceiro.flags;
        banco.Insere("RegZEZUPrincipal", {{"IdParceiro", parceiro.id}, {"Registro", BytesDe(principal)}});

        if (parceiro.flags & 0x80) {
            RegZEZUPessoaFisica fisica{};
            fisica.EstadoCivil = 'c';
            banco.Insere("RegZEZUPessoaFisica", {{"IdParceiro", parceiro.id}, {"Registro", BytesDe(fisica)}});
        } else {
            RegZEZUPessoaJuridica juridica{};
            banco.Insere("RegZEZUPessoaJuridica", {{"IdParceiro", parceiro.id}, {"Registro", BytesDe(juridica)}});
        }
        RegZEZUComplemento complemento{};
        complemento.Cep = parceiro.cep;
        complemento.Flags402 = ZEZU_COMPLEMENTO_PONTUADO;
        CopiaTexto(complemento.Texto56, parceiro.endereco);
        banco.Insere("RegZEZUComplemento", {{"IdParceiro", parceiro.id}, {"Registro", BytesDe(complemento)}});
        banco.Insere("RegZEZU23", {{"IdParceiro", parceiro.id}, {"Registro", BytesDe(RegZEZU23{})}});
    }
}

// ---- The audit's data ----------------------------------------------------------------------------

namespace {

// Every integer of the first column of `sql`'s rows, by row.
std::vector<std::vector<std::int64_t>> Linhas(sqlite3* banco, const std::string& sql, int colunas)
{
    sqlite3_stmt* consulta = nullptr;
    if (sqlite3_prepare_v2(banco, sql.c_str(), -1, &consulta, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(banco));
    std::vector<std::vector<std::int64_t>> linhas;
    while (sqlite3_step(consulta) == SQLITE_ROW) {
        auto& linha = linhas.emplace_back();
        for (int i = 0; i < colunas; ++i)
            linha.push_back(sqlite3_column_int64(consulta, i));
    }
    sqlite3_finalize(consulta);
    return linhas;
}

// One statement prepared once and run with its values bound in order.
class Comando {
public:
    Comando(sqlite3* banco, const char* sql) : banco_(banco)
    {
        if (sqlite3_prepare_v2(banco_, sql, -1, &comando_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(banco_)) + ": " + sql);
    }
    ~Comando() { sqlite3_finalize(comando_); }
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;

    // The first column of the first row, when there is one.
    std::optional<std::int64_t> Valor(std::initializer_list<std::int64_t> valores)
    {
        Liga(valores);
        std::optional<std::int64_t> valor;
        const int rc = sqlite3_step(comando_);
        if (rc == SQLITE_ROW)
            valor = sqlite3_column_int64(comando_, 0);
        sqlite3_reset(comando_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(banco_));
        return valor;
    }

    void Executa(std::initializer_list<std::int64_t> valores)
    {
        Liga(valores);
        const int rc = sqlite3_step(comando_);
        sqlite3_reset(comando_);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(banco_));
    }

private:
    void Liga(std::initializer_list<std::int64_t> valores)
    {
        int i = 0;
        for (const std::int64_t v : valores)
            sqlite3_bind_int64(comando_, ++i, v);
    }

    sqlite3* banco_;
    sqlite3_stmt* comando_ = nullptr;
};

}   // namespace

// What the audit tool reads beyond the reports: the processing month (December 2024), the
// amounts in index units of the assets and transactions as the audit recomputes them (their
// dates are after 1995, so the index is the default 0,8287 and an amount in index units is the
// amount over 0,8287, truncated), the natures of the assets (those of their debit accounts),
// each split or merge in a group of its own, and what the checks of the write-offs, sales and
// transfers compare with in the calculated values. The demo company then has three planted
// findings (`plantar`): stored "Números" of asset 000007 that are wrong, a transfer of asset
// 000004 (addition 1) in January 2025 with no destination account, and the addition 1 of asset
// 000002 with a credit nature in a debit account.
void SemeiaAuditoria(Banco& banco, bool plantar)
{
    sqlite3* handle = banco.Handle();
    banco.Executa("INSERT INTO MesProcessamento (Mes) VALUES (" + std::to_string(Mes(kMesFinal, kAnoFinal)) + ")");
    banco.Executa("UPDATE RegBem SET Atributos = (Atributos & 1073741823) | 2147483648");
    if (plantar) {
        // The transfer without destination account, dated after the reports' periods.
        const auto bem = Linhas(handle, "SELECT IdBem, Filial, ContaPatrimonial, ContaGerencial, Planta, Local, "
                                        "ValoresProprios_0 FROM RegBem WHERE IdBem = 7", 7);
        // It carries the accumulated depreciation of the month before it, as every transfer does.
        const auto acumulada = Linhas(handle, "SELECT Var1073 FROM RegValoresCalculados WHERE IdBem = 7 AND Mes = " +
                                                  std::to_string(Mes(12, 2024)), 1);
        if (!bem.empty()) {
            const auto& b = bem[0];
            banco.Insere("RegTransacao", {{"IdTransacao", Linhas(handle, "SELECT max(IdTransacao) FROM RegTransacao", 1)[0][0] + 1},
                                          {"Data", Dia(15, 1, 2025)},
                                          {"Atributos", (std::int64_t{kTransferencia} << 1) | 1},
                                          {"IdBem", b[0]},
                                          {"FilialOrigem", b[1]},
                                          {"ContaPatrimonialOrigem", b[2]},
                                          {"ContaGerencialOrigem", b[3]},
                                          {"PlantaOrigem", b[4]},
                                          {"LocalOrigem", b[5]},
                                          {"FilialDestino", b[1]},
                                          {"ContaPatrimonialDestino", 0},
                                          {"ContaGerencialDestino", b[3]},
                                          {"PlantaDestino", b[4]},
                                          {"LocalDestino", b[5]},
                                          {"Var1511", 1.0},
                                          {"Historico", 4},
                                          {"Complemento", "Transferência sem conta de destino"},
                                          {"Montantes_0", b[6]},
                                          {"Montantes_2", 0},
                                          {"Valores_5", acumulada.empty() ? 0 : acumulada[0][0]}});
        }
    }
    banco.Executa("INSERT INTO ComplementoListaBem (IdBem, Valor2, ValorIndice1, ValorEmIndice, ValorIndice2, "
                  "DepreciacaoEmIndice) SELECT IdBem, 0, ValoresProprios_0, CAST(ValoresProprios_0 / 0.8287 AS INTEGER), "
                  "0, CAST(Residual_1 / 0.8287 AS INTEGER) FROM RegBem");
    // A transaction's accumulated depreciation is +404 + +420 (its summary's, as the transactions
    // server gives it).
    banco.Executa("INSERT INTO ComplementoResumo (IdTransacao, ValorEmIndice, DepreciacaoAcumuladaEmIndice, "
                  "DepreciacaoMes, Grupo) SELECT IdTransacao, CAST((Montantes_0 + Montantes_2) / 0.8287 AS INTEGER), "
                  "CAST((coalesce(Valores_5, 0) + coalesce(Valores_7, 0)) / 0.8287 AS INTEGER), 0, "
                  "CASE WHEN ((Atributos >> 1) & 255) IN (9, 10, 20, 21, 22) THEN IdTransacao ELSE 0 END "
                  "FROM RegTransacao");
    // A total write-off or sale: the asset's amount of its month is the transaction's.
    for (const auto& t : Linhas(handle, "SELECT IdBem, Data, Montantes_0 + Montantes_2 FROM RegTransacao "
                                        "WHERE (Atributos & 1) = 1 AND ((Atributos >> 1) & 255) IN (5, 7)", 3))
        banco.Executa("UPDATE RegValoresCalculados SET Campo254 = " + std::to_string(t[2]) + " WHERE IdBem = " +
                      std::to_string(t[0]) + " AND Mes = " + std::to_string(DmaParaMa(static_cast<WORD>(t[1]))));
    // A transfer: the previous month's accumulated depreciation is the transfer's plus the
    // month's, in amounts and in index units. A generated company has some hundred thousand:
    // the three statements are prepared once.
    Comando anterior(handle, "SELECT Var1073 FROM RegValoresCalculados WHERE IdBem = ? AND Mes = ?");
    Comando doMesDaTransferencia(handle, "UPDATE ComplementoResumo SET DepreciacaoMes = ? WHERE IdTransacao = ?");
    Comando emIndice(handle, "UPDATE RegValoresCalculados SET Var1075 = ? WHERE IdBem = ? AND Mes = ?");
    for (const auto& t : Linhas(handle, "SELECT t.IdTransacao, t.IdBem, t.Data, "
                                        "coalesce(t.Valores_5, 0) + coalesce(t.Valores_7, 0), c.DepreciacaoAcumuladaEmIndice FROM RegTransacao t JOIN ComplementoResumo c "
                                        "ON c.IdTransacao = t.IdTransacao WHERE (t.Atributos & 1) = 1 AND "
                                        "((t.Atributos >> 1) & 255) = 11", 5)) {
        const std::int64_t mes = DmaParaMa(static_cast<WORD>(t[2])) - 1;
        const auto acumulada = anterior.Valor({t[1], mes});
        if (!acumulada)
            continue;
        const std::int64_t doMes = *acumulada - t[3];
        doMesDaTransferencia.Executa({doMes, t[0]});
        emIndice.Executa({t[4] + doMes, t[1], mes});
    }
    if (plantar) {
        banco.Executa("UPDATE ComplementoListaBem SET ValorEmIndice = ValorEmIndice + 1000000 WHERE IdBem = 10");
        banco.Executa("UPDATE RegBem SET Atributos = (Atributos & 1073741823) | 1073741824 WHERE IdBem = 3");
    }
}

// ---- Accounting entries (reports 32 and 40) -------------------------------------------------

namespace {

// Accounts of chart 'C' outside the asset chart that the postings use.
constexpr Conta kContabilLancamentos[] = {
    {20, 0, "2", "2", "PASSIVO", 'T', nullptr},
    {21, 20, "2.1.01", "21101", "Fornecedores", 'A', nullptr},
    {22, 0, "3", "3", "RESULTADO", 'T', nullptr},
    {23, 22, "3.1.01", "31101", "Despesas de Depreciação", 'A', nullptr},
};

struct LancamentoDemo {
    const char* arquivo;
    int ordem;          // place in the file: an entry's managerial lines come ahead of it
    int id;
    int dono;           // the entry of a managerial line
    int flags;          // 0x1 may be grouped, 0x2 debit-side line, 0x4 credit side
    int filial;
    int dia;            // of December 2024
    int debito;
    int credito;
    int gerencial;
    int historico;
    std::int64_t valor; // in ten-thousandths
    const char* complemento;
};

// "cntb1224.DAT" the asset movements of December 2024 (a machine apportioned between two
// production departments, a computer of Campinas), "cntP1224.DAT" the month's depreciation;
// "LANCDEZ.DAT" a file of December named by the client for the debit listing: two entries of
// the same accounts grouped with their lines, a vehicle, and a credit-side entry.
constexpr LancamentoDemo kLancamentos[] = {
    {"cntb1224.DAT", 1, 1, 3, 0x3, 1, 5, 6, 21, 6, 1, 300000000, "NF 4512"},
    {"cntb1224.DAT", 2, 2, 3, 0x3, 1, 5, 6, 21, 7, 1, 200000000, "NF 4512"},
    {"cntb1224.DAT", 3, 3, 0, 0x1, 1, 5, 6, 21, 0, 1, 500000000, "NF 4512\nTorno CNC Romi"},
    {"cntb1224.DAT", 4, 4, 0, 0x1, 2, 12, 9, 21, 0, 1, 84000000, "NF 88231\nServidor de arquivos"},
    {"cntP1224.DAT", 1, 1, 0, 0x0, 1, 31, 23, 11, 0, 0, 123456700, "Depreciação do mês 12/2024"},
    {"LANCDEZ.DAT", 1, 4, 1, 0x3, 1, 5, 6, 21, 6, 1, 100000000, "NF 4600"},
    {"LANCDEZ.DAT", 2, 1, 0, 0x3, 1, 5, 6, 21, 0, 1, 100000000, "NF 4600\nFresadora"},
    {"LANCDEZ.DAT", 3, 5, 2, 0x3, 1, 9, 6, 21, 8, 1, 50000000, "NF 4601"},
    {"LANCDEZ.DAT", 4, 2, 0, 0x3, 1, 9, 6, 21, 0, 1, 50000000, "NF 4601\nCompressor"},
    {"LANCDEZ.DAT", 5, 6, 0, 0x1, 1, 15, 8, 21, 0, 1, 720000000, "NF 9921\nCaminhão leve"},
    {"LANCDEZ.DAT", 6, 7, 0, 0x5, 1, 20, 21, 6, 0, 0, 10000000, "Devolução parcial NF 4600"},
};

}   // namespace

void SemeiaLancamentos(Banco& banco)
{
    for (const Conta& c : kContabilLancamentos)
        banco.Insere("RegContaPlano", {{"Plano", "C"},
                                       {"Id", c.id},
                                       {"IdTitulo", c.titulo},
                                       {"Classificacao", c.classificacao},
                                       {"Codigo", c.codigo},
                                       {"Descricao", c.descricao},
                                       {"Tipo", std::string(1, c.tipo)},
                                       {"ChaveCurta", c.codigo},
                                       {"Indicadores", "NNNNNNNNNNN"}});
    // The fixed assets (1.2.3) are apportioned to the production departments (02).
    banco.Insere("RelacionamentoContaGerencial", {{"Ordem", 1}, {"ContaContabil", 3}, {"ContaGerencial", 5},
                                                  {"Filial", 0}});
    for (const LancamentoDemo& l : kLancamentos)
        banco.Insere("RegLancamento", {{"Arquivo", l.arquivo},
                                       {"Ordem", l.ordem},
                                       {"Lancamento", l.dono},
                                       {"Flags", l.flags},
                                       {"Data", Dia(l.dia, 12, 2024)},
                                       {"Conta", 0},
                                       {"Filial", l.filial},
                                       {"ContaDebito", l.debito},
                                       {"ContaCredito", l.credito},
                                       {"ContaGerencial", l.gerencial},
                                       {"Historico", l.historico},
                                       {"Chave", 0},
                                       {"Complemento", l.complemento},
                                       {"Valor", l.valor},
                                       {"Id", l.id},
                                       {"ResultadoLancamento", 0},
                                       {"ResultadoGerencial", 0}});
}

// The corporate values of the calculation file (report 38). The corporate books value an
// account's assets at their fiscal value adjusted by the account's own per cent (land and
// buildings revalued, vehicles and computers written down faster), every cell alike: c0 the
// value, c7 the accumulated depreciation, c9 the depreciation of the month. Each monthly record
// of the calculation file (an account, managerial account, branch and month) gets its corporate
// record of the same key, so that a query of any accounts, branches and month sets the corporate
// value of the same assets against the fiscal one, in the demo and in a generated company alike.
// Runs after the monthly records are stored.
void SemeiaValoresSocietarios(Banco& banco)
{
    struct Ajuste {
        int conta;
        int porMil;   // the corporate value less the fiscal one, per thousand of the fiscal value
    };
    constexpr Ajuste kAjustes[] = {
        {1, 60}, {2, 40}, {3, 30}, {4, -20}, {5, -40}, {6, -50}, {7, 20}, {8, -30},
    };
    std::string fator = "CASE ContaPatrimonial";
    for (const Ajuste& a : kAjustes)
        fator += " WHEN " + std::to_string(a.conta) + " THEN " + std::to_string(1000 + a.porMil);
    fator += " ELSE 1000 END";
    // Amounts in ten-thousandths, the corporate ones rounded to the cent.
    std::string colunas = "ContaPatrimonial, ContaGerencial, Filial, Mes";
    std::string valores = colunas;
    for (int k = 0; k < 14; ++k) {
        const std::string celula = "Valores_" + std::to_string(k);
        colunas += ", " + celula;
        valores += ", CAST(ROUND(" + celula + " * (" + fator + ") / 100000.0) AS INTEGER) * 100";
    }
    banco.Executa("INSERT INTO RegCalculoSocietario (" + colunas + ") SELECT " + valores + " FROM RegCalculoMensal");
}
}   // namespace qk::semeadura
