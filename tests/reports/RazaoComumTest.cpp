// What the ledgers share in loading a period: the entries ordered by the key's account and
// day with equal ones in the server's order, and the positions of an account's transfers of
// a month, found by the index exactly as by the walk over the whole list.
#include "ZTCPGeradorS/reports/RazaoComum.h"

#include "EmpresaTeste.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IIndicesMoeda.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qk::test {
namespace {

using razao::ChaveConta;

const WORD kMar = MaDeMesAno(3, 2024);

RegTransacao Transferencia(int dia, int mes, DWORD origem, DWORD destino, DWORD gerOrigem = 0, DWORD gerDestino = 0)
{
    RegTransacao t{};
    t.Data = DmaDeDiaMesAno(dia, mes, 2024);
    t.ContaPatrimonialOrigem = origem;
    t.ContaPatrimonialDestino = destino;
    t.ContaGerencialOrigem = gerOrigem;
    t.ContaGerencialDestino = gerDestino;
    return t;
}

std::vector<std::uint32_t> Posicoes(std::span<const std::uint32_t> s)
{
    return {s.begin(), s.end()};
}

RegCalculoMensal Calculo(DWORD conta, DWORD gerencial, WORD filial, WORD mes, std::int64_t valor, std::int64_t acumulada)
{
    RegCalculoMensal c{};
    c.ContaPatrimonial = conta;
    c.ContaGerencial = gerencial;
    c.Filial = filial;
    c.Mes = mes;
    c.Valores[0].int64 = valor;
    c.Valores[7].int64 = acumulada;
    return c;
}

// A month of an account is every record of it (one per managerial account and branch) added:
// by the asset-chart account for the accounting ledgers, by the managerial account for the
// managerial one; a month without records has none.
TEST(CalculoDoMes, AddsEveryRecordOfTheAccountAndMonth)
{
    const WORD kAbr = MaDeMesAno(4, 2024);
    std::vector<RegCalculoMensal> calculos = {
        Calculo(3, 11, 1, kMar, 100, 10), Calculo(3, 11, 2, kMar, 200, 20), Calculo(3, 12, 1, kMar, 400, 40),
        Calculo(3, 11, 1, kAbr, 800, 80), Calculo(5, 11, 1, kMar, 1600, 160),
    };
    const auto porConta = [](const RegCalculoMensal& a, const RegCalculoMensal& b) {
        return a.ContaPatrimonial != b.ContaPatrimonial ? a.ContaPatrimonial < b.ContaPatrimonial : a.Mes < b.Mes;
    };
    std::stable_sort(calculos.begin(), calculos.end(), porConta);
    const struct {
        DWORD conta;
        WORD mes;
        std::int64_t valor, acumulada;
    } porPatrimonial[] = {{3, kMar, 700, 70}, {3, kAbr, 800, 80}, {5, kMar, 1600, 160}};
    for (const auto& caso : porPatrimonial) {
        const auto c = razao::CalculoDoMes(calculos, caso.conta, caso.mes, ChaveConta::Patrimonial);
        ASSERT_TRUE(c.has_value()) << caso.conta;
        EXPECT_EQ(c->Valores[0].int64 + 0, caso.valor) << caso.conta;
        EXPECT_EQ(c->Valores[7].int64 + 0, caso.acumulada) << caso.conta;
    }
    EXPECT_FALSE(razao::CalculoDoMes(calculos, 5, kAbr, ChaveConta::Patrimonial).has_value());
    EXPECT_FALSE(razao::CalculoDoMes(calculos, 4, kMar, ChaveConta::Patrimonial).has_value());

    std::stable_sort(calculos.begin(), calculos.end(), [](const RegCalculoMensal& a, const RegCalculoMensal& b) {
        return a.ContaGerencial != b.ContaGerencial ? a.ContaGerencial < b.ContaGerencial : a.Mes < b.Mes;
    });
    const auto gerencial = razao::CalculoDoMes(calculos, 11, kMar, ChaveConta::Gerencial);
    ASSERT_TRUE(gerencial.has_value());
    EXPECT_EQ(gerencial->Valores[0].int64 + 0, 100 + 200 + 1600);
    EXPECT_EQ(gerencial->Valores[7].int64 + 0, 10 + 20 + 160);
}

// A transfer belongs to its origin and its destination account once each (once when both are
// one account), in its day's month, in the list's order.
TEST(TransferenciasPorConta, AnAccountGetsItsTransfersInAndOutOfTheMonthInListOrder)
{
    const std::vector<RegTransacao> lista = {
        Transferencia(5, 3, 1, 2),    // 0: 1 -> 2, March
        Transferencia(9, 3, 1, 1),    // 1: inside account 1
        Transferencia(2, 4, 2, 0),    // 2: 2 -> no account, April
        Transferencia(31, 3, 3, 2),   // 3: 3 -> 2, March
    };
    const razao::TransferenciasPorConta indice(lista, ChaveConta::Patrimonial);
    struct Caso {
        DWORD conta;
        WORD mes;
        std::vector<std::uint32_t> posicoes;
    };
    const Caso casos[] = {
        {1, kMar, {0, 1}}, {2, kMar, {0, 3}}, {3, kMar, {3}}, {2, WORD(kMar + 1), {2}},
        {0, WORD(kMar + 1), {2}}, {1, WORD(kMar + 1), {}}, {4, kMar, {}}, {2, WORD(kMar - 1), {}},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(Posicoes(indice.Da(caso.conta, caso.mes)), caso.posicoes) << caso.conta << ' ' << caso.mes;
        EXPECT_EQ(razao::TransferenciasDoMes(lista, caso.conta, caso.mes, ChaveConta::Patrimonial), caso.posicoes)
            << caso.conta << ' ' << caso.mes;
    }
}

// Each asset's records of a list, in the list's order, whatever order the assets come in; an
// asset without records has none.
TEST(PosicoesPorBem, AnAssetGetsItsRecordsInListOrder)
{
    std::vector<RegTransacao> lista;
    for (const DWORD bem : {7u, 3u, 7u, 12u, 3u, 7u}) {
        lista.push_back(Transferencia(1, 3, 1, 2));
        lista.back().IdBem = bem;
    }
    const razao::PosicoesPorBem indice(lista);
    struct Caso {
        DWORD bem;
        std::vector<std::uint32_t> posicoes;
    };
    const Caso casos[] = {{7, {0, 2, 5}}, {3, {1, 4}}, {12, {3}}, {0, {}}, {5, {}}, {13, {}}};
    for (const Caso& caso : casos)
        EXPECT_EQ(Posicoes(indice.Do(caso.bem)), caso.posicoes) << caso.bem;
    EXPECT_TRUE(razao::PosicoesPorBem().Do(7).empty());
}

// Over a list of many accounts, months and both keys, the index gives every account and month
// the positions the walk finds.
TEST(TransferenciasPorConta, TheIndexFindsWhatTheWalkFinds)
{
    std::vector<RegTransacao> lista;
    unsigned semente = 12345;
    const auto proximo = [&](unsigned n) {
        semente = semente * 1103515245u + 12345u;
        return (semente >> 16) % n;
    };
    for (int i = 0; i < 300; ++i)
        lista.push_back(Transferencia(1 + static_cast<int>(proximo(28)), 2 + static_cast<int>(proximo(4)), proximo(7),
                                      proximo(7), 100 + proximo(5), proximo(3) ? 100 + proximo(5) : 0));
    for (const ChaveConta chave : {ChaveConta::Patrimonial, ChaveConta::Gerencial}) {
        const razao::TransferenciasPorConta indice(lista, chave);
        std::size_t achadas = 0;
        for (DWORD conta : {0u, 1u, 3u, 6u, 7u, 100u, 102u, 104u, 105u})
            for (WORD mes = static_cast<WORD>(kMar - 2); mes <= kMar + 3; ++mes) {
                const auto esperadas = razao::TransferenciasDoMes(lista, conta, mes, chave);
                EXPECT_EQ(Posicoes(indice.Da(conta, mes)), esperadas) << conta << ' ' << mes;
                achadas += esperadas.size();
            }
        EXPECT_GT(achadas, 100u);
    }
}

// ---- The entries of a period ------------------------------------------------------------

class EntradasDoPeriodo : public EmpresaTeste {
protected:
    EntradasDoPeriodo() { Sql("DELETE FROM RegCalculoBem; DELETE FROM RegEntradaBem"); }

    // Entry `id` (its first amount) of day `dia` of March, accounts `conta` and `gerencial`.
    void Entrada(int id, int dia, DWORD conta, DWORD gerencial)
    {
        Sql("INSERT INTO RegEntradaBem (IdCalculo, Mes, Data, Tipo, Filial, ContaPatrimonial, ContaGerencial, "
            "Valores_0) VALUES (" +
            std::to_string(id) + ", " + std::to_string(kMar) + ", " + std::to_string(DmaDeDiaMesAno(dia, 3, 2024)) +
            ", 0, 1, " + std::to_string(conta) + ", " + std::to_string(gerencial) + ", " + std::to_string(id) + ")");
    }

    std::vector<std::int64_t> Ordem(ChaveConta chave)
    {
        auto bens = Aberto<IBens>(CLSID_Bens);
        const razao::Movimentos m = razao::CarregaMovimentos(bens.Get(), nullptr, kMar, kMar, chave);
        std::vector<std::int64_t> ids;
        for (const RegEntradaBem& e : m.entradas)
            ids.push_back(std::int64_t{e.Valores[0].int64});
        return ids;
    }
};

TEST_F(EntradasDoPeriodo, AreOrderedByTheKeysAccountAndDayKeepingEqualOnesInTheServersOrder)
{
    // The server gives them by id.
    Entrada(1, 20, 2, 0x80000001);
    Entrada(2, 5, 7, 9);
    Entrada(3, 20, 2, 9);
    Entrada(4, 3, 2, 0x80000001);
    Entrada(5, 20, 0, 1);
    Entrada(6, 5, 7, 9);
    Entrada(7, 20, 2, 1);
    Entrada(8, 1, 0xFFFFFFFF, 1);
    EXPECT_EQ(Ordem(ChaveConta::Patrimonial), (std::vector<std::int64_t>{5, 4, 1, 3, 7, 2, 6, 8}));
    EXPECT_EQ(Ordem(ChaveConta::Gerencial), (std::vector<std::int64_t>{8, 5, 7, 2, 6, 3, 4, 1}))
        << "accounts compared unsigned";
}

// ---- The index values of a month --------------------------------------------------------

// March 2024's opening value is the index's value of 1/3, its closing value that of 1/4. A day
// without a value keeps the caller's initial value: 0 for the ledgers, 0,8287 for the
// depreciation report; without the override word a day after 1995 is 0,8287 for both.
TEST_F(EntradasDoPeriodo, AnIndexValueTheServerDoesNotHaveStaysTheInitialOne)
{
    Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES ('UFIR', " +
        std::to_string(DmaDeDiaMesAno(1, 3, 2024)) + ", 11000), ('UFIR', " +
        std::to_string(DmaDeDiaMesAno(2, 4, 2024)) + ", 12000)");
    auto bens = Aberto<IBens>(CLSID_Bens);   // the index server reads the last company opened
    auto indices = Cria<IIndicesMoeda>(CLSID_IndicesMoeda);
    ASSERT_EQ(indices->SelecionaIndice(Bstr("UFIR")), S_OK);
    struct Caso {
        const char* nome;
        bool depreciacao;
        WORD forca;
        std::int64_t abertura, fechamento;
    };
    const Caso casos[] = {
        {"ledger", false, 1, 11000, 0},
        {"depreciation", true, 1, 11000, 8287},
        {"ledger, not forced", false, 0, 8287, 8287},
        {"depreciation, not forced", true, 0, 8287, 8287},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        razao::IndicesPorMes meses = c.depreciacao ? razao::IndicesPorMes(razao::kIndiceFixo) : razao::IndicesPorMes();
        const Registro32 r = meses.Le(indices.Get(), kMar, c.forca);   // packed: read by value
        const std::int64_t abertura = r.Abertura.int64, fechamento = r.Fechamento.int64;
        EXPECT_EQ(abertura, c.abertura);
        EXPECT_EQ(fechamento, c.fechamento);
    }
}

}   // namespace
}   // namespace qk::test
