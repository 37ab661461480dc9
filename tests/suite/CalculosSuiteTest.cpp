// The stand-ins' records of the account sums: the asset server's month calculation records
// (slots 35, 21, 36, 37), the special rates server's movement items (26, 12, 13), the
// type-'G' transactions (39, 40) and the calculation file server's open and queries.
#include "EmpresaTeste.h"

#include "idl/suite/IArquivoCalculo.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/ITaxasEspeciais.h"
#include "idl/suite/ITransacoes.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace qk::test {
namespace {

class CalculosSuite : public EmpresaTeste {
protected:
    CalculosSuite()
    {
        Sql("INSERT INTO RegCalculoBem (IdCalculo, Atributos, Mes, ContaPatrimonial, Valores_0, IdBem) VALUES "
            "(1, 1, 2100, 3, 11, 7), (2, 1, 2101, 3, 22, 7), (3, 1, 2102, 4, 33, 8)");
        Sql("INSERT INTO RegMovimentoBem (IdMovimento, Mes, Atributos, IdBem, ContaPatrimonial) VALUES "
            "(5, 2101, 5, 8, 4), (4, 2101, 5, 7, 3), (6, 2103, 5, 7, 3)");
    }
};

TEST_F(CalculosSuite, MonthCalculationRecordsAreSelectedByMonthAndReadById)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    const FaixaMeses meses{2101, 2102};
    DWORD n = 0;
    ASSERT_EQ(bens->QuantidadeMeses(&meses, &n), S_OK);
    ASSERT_EQ(n, 2u);
    std::vector<DWORD> ids(n);
    ASSERT_EQ(bens->LeIds(n, ids.data()), S_OK);
    EXPECT_EQ(ids, (std::vector<DWORD>{2, 3}));
    RegCalculoBem calculo{};
    ASSERT_EQ(bens->LeCalculo(3, &calculo), S_OK);
    EXPECT_EQ(calculo.Valores[0].int64 + 0, 33);
    EXPECT_EQ(calculo.IdBem + 0, 8u);
    EXPECT_EQ(bens->LeCalculo(99, &calculo), E_FAIL);
    EXPECT_EQ(bens->QuantidadeMeses(nullptr, &n), E_POINTER);

    double antes = 0;
    double depois = 0;
    ASSERT_EQ(bens->LeCarimboCalculo(&antes), S_OK);
    Sql("INSERT INTO RegCalculoBem (IdCalculo, Mes) VALUES (4, 2101)");
    ASSERT_EQ(bens->LeCarimboCalculo(&depois), S_OK);
    EXPECT_NE(antes, depois);
}

TEST_F(CalculosSuite, MovementItemsAreSelectedByMonthInMonthAndAssetOrder)
{
    auto taxas = Cria<ITaxasEspeciais>(CLSID_TaxasEspeciais);
    ASSERT_EQ(taxas->Abre(Bstr(kEmpresa), 1), S_OK);
    EXPECT_EQ(taxas->Inicia(), S_OK);
    DWORD n = 0;
    ASSERT_EQ(taxas->QuantidadeMovimentos(2100, 2102, &n), S_OK);
    ASSERT_EQ(n, 2u);
    std::vector<DWORD> ids(n);
    ASSERT_EQ(taxas->LeIdsMovimentos(n, ids.data()), S_OK);
    EXPECT_EQ(ids, (std::vector<DWORD>{4, 5}));
    RegMovimentoBem item{};
    ASSERT_EQ(taxas->LeMovimento(5, &item), S_OK);
    EXPECT_EQ(item.IdBem + 0, 8u);
    EXPECT_EQ(taxas->LeMovimento(77, &item), E_FAIL);
    EXPECT_EQ(taxas->Fecha(), S_OK);
}

// A selection of many items read in its order is read whole at its first read: every item is
// the table's row, and a row changed after the selection is read as it now is.
TEST_F(CalculosSuite, AManyItemSelectionReadInOrderGivesTheTableAsItIs)
{
    constexpr DWORD kItens = 100;
    std::string linhas;
    for (DWORD id = 100; id < 100 + kItens; ++id)
        linhas += (linhas.empty() ? "(" : ", (") + std::to_string(id) + ", " + std::to_string(2110 + id % 2) +
                  ", 5, " + std::to_string(1000 - id) + ", " + std::to_string(3 * id) + ")";
    Sql("INSERT INTO RegMovimentoBem (IdMovimento, Mes, Atributos, IdBem, ContaPatrimonial) VALUES " + linhas);
    auto taxas = Cria<ITaxasEspeciais>(CLSID_TaxasEspeciais);
    ASSERT_EQ(taxas->Abre(Bstr(kEmpresa), 1), S_OK);
    for (const bool muda : {false, true}) {
        SCOPED_TRACE(muda ? "a row changed halfway" : "unchanged");
        DWORD n = 0;
        ASSERT_EQ(taxas->QuantidadeMovimentos(2110, 2111, &n), S_OK);
        ASSERT_EQ(n, kItens);
        std::vector<DWORD> ids(n);
        ASSERT_EQ(taxas->LeIdsMovimentos(n, ids.data()), S_OK);
        for (DWORD k = 0; k < n; ++k) {
            if (muda && k == n / 2)
                Sql("UPDATE RegMovimentoBem SET ContaPatrimonial = 7 WHERE IdMovimento = " + std::to_string(ids[k]));
            RegMovimentoBem item{};
            ASSERT_EQ(taxas->LeMovimento(ids[k], &item), S_OK);
            EXPECT_EQ(item.IdBem + 0, 1000 - ids[k]);
            EXPECT_EQ(item.ContaPatrimonial + 0, muda && k == n / 2 ? 7 : 3 * ids[k]) << ids[k];
        }
    }
}

// The month records of a selection of many read in its order are read whole at the first read:
// each id gives what a read of it alone gives (an entry with no month record fails; a month
// record of another month whose id is an entry of the months is read), and a record changed
// after the selection is read as it now is.
TEST_F(CalculosSuite, ManyMonthRecordsReadInTheirSelectionsOrderAreThoseOfTheTable)
{
    std::string linhas;
    for (DWORD id = 100; id < 200; ++id)
        linhas += (linhas.empty() ? "(" : ", (") + std::to_string(id) + ", 1, " + std::to_string(2110 + id % 2) +
                  ", 3, " + std::to_string(3 * id) + ", " + std::to_string(1000 - id) + ")";
    Sql("INSERT INTO RegCalculoBem (IdCalculo, Atributos, Mes, ContaPatrimonial, Valores_0, IdBem) VALUES " + linhas +
        ", (400, 1, 2120, 3, 4, 5)");
    linhas.clear();
    for (DWORD id = 300; id < 350; ++id)
        linhas += (linhas.empty() ? "(" : ", (") + std::to_string(id) + ", 2110)";
    Sql("INSERT INTO RegEntradaBem (IdCalculo, Mes) VALUES " + linhas + ", (400, 2111)");
    auto bens = Aberto<IBens>(CLSID_Bens);
    const FaixaMeses meses{2110, 2111};
    for (const bool muda : {false, true}) {
        SCOPED_TRACE(muda ? "a record changed halfway" : "unchanged");
        DWORD n = 0;
        ASSERT_EQ(bens->QuantidadeMeses(&meses, &n), S_OK);
        ASSERT_EQ(n, 151u);
        std::vector<DWORD> ids(n);
        ASSERT_EQ(bens->LeIds(n, ids.data()), S_OK);
        for (DWORD k = 0; k < n; ++k) {
            const DWORD id = ids[k];
            if (muda && k == 50)
                Sql("UPDATE RegCalculoBem SET IdBem = 7 WHERE IdCalculo = " + std::to_string(id));
            RegCalculoBem calculo{};
            const HRESULT hr = bens->LeCalculo(id, &calculo);
            if (id >= 300 && id < 350) {
                EXPECT_EQ(hr, E_FAIL) << id;
                continue;
            }
            ASSERT_EQ(hr, S_OK) << id;
            if (id == 400) {
                EXPECT_EQ(calculo.Mes, 2120);
                continue;
            }
            EXPECT_EQ(calculo.Valores[0].int64 + 0, 3 * id) << id;
            EXPECT_EQ(calculo.IdBem + 0, muda && k == 50 ? 7 : 1000 - id) << id;
        }
    }
}

TEST_F(CalculosSuite, TypeGTransactionsAreTheActiveManagerialTransfers)
{
    Sql("INSERT INTO RegTransacao (IdTransacao, Data, Atributos, IdBem) VALUES "
        "(1, 60000, " + std::to_string(1 | (11 << 1) | 0x400) + ", 7), "
        "(2, 60001, " + std::to_string((11 << 1) | 0x400) + ", 7), "
        "(3, 60002, " + std::to_string(1 | (11 << 1) | 0x200) + ", 7)");
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    BYTE chave[10]{'G'};
    BYTE bloco[36]{};
    ASSERT_EQ(transacoes->QuantidadeTipoG(chave, bloco, 0, 0), S_OK);
    EXPECT_EQ(Em<DWORD>(bloco, 24), 1u);
    RegTransacao lidas[2]{};
    ASSERT_EQ(transacoes->LeTipoG('G', 2, lidas), S_OK);
    EXPECT_EQ(lidas[0].IdTransacao + 0, 1u);
    EXPECT_EQ(lidas[1].IdTransacao + 0, 0u);
    chave[0] = 'X';
    ASSERT_EQ(transacoes->QuantidadeTipoG(chave, bloco, 0, 0), S_OK);
    EXPECT_EQ(Em<DWORD>(bloco, 24), 0u);
}

TEST_F(CalculosSuite, TheCalculationFileAnswersNothingBeforeItIsOpened)
{
    auto arquivo = Cria<IArquivoCalculo>(CLSID_ArquivoCalculo);
    ConsultaCalculo consulta{};
    DWORD n = 7;
    EXPECT_EQ(arquivo->Pesquisa(consulta, 0, 0, 0, nullptr, nullptr, nullptr, &n), E_UNEXPECTED);
    WORD situacao = 9;
    ASSERT_EQ(arquivo->Abre(&situacao, Bstr(kEmpresa)), S_OK);
    EXPECT_EQ(situacao, 0);
    // A count without its list is refused, not read.
    EXPECT_EQ(arquivo->Pesquisa(consulta, 3, 0, 0, nullptr, nullptr, nullptr, &n), E_POINTER);
    EXPECT_EQ(arquivo->Fecha(&situacao), S_OK);
}

// The managerial query form (variant 1): one record per pair of the two lists, in list order,
// whether the pair has records or not; a pair's balances are those of the last month, its
// movements the sum of the months, its branch and texts those of its first record.
TEST_F(CalculosSuite, TheManagerialQueryAnswersOneRecordPerPairOfTheLists)
{
    Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Texto12, Campo170, Valores_0, "
        "Valores_3) VALUES "
        "(3, 10, 2, 2101, 'B2', 0, 1, 10), (3, 10, 1, 2102, 'B1', 0, 2, 20), "
        "(3, 10, 1, 2103, 'B1', 0, 4, 40), "      // after the last month
        "(4, 11, 1, 2101, 'C1', 5, 8, 80), "      // a balance of a month before the last
        "(4, 10, 3, 2102, 'D3', 0, 16, 160), "    // a branch not listed
        "(5, 10, 1, 2102, 'E1', 0, 32, 320)");    // an account not listed
    auto arquivo = Cria<IArquivoCalculo>(CLSID_ArquivoCalculo);
    WORD situacao = 9;
    ASSERT_EQ(arquivo->Abre(&situacao, Bstr(kEmpresa)), S_OK);
    ConsultaCalculo consulta{};
    consulta.MesInicial = 2101;
    consulta.MesFinal = 2102;
    consulta.Variante = 1;
    const DWORD contas[] = {4, 3};
    const DWORD gerenciais[] = {10, 11};
    const WORD filiais[] = {1, 2};
    DWORD n = 0;
    ASSERT_EQ(arquivo->Pesquisa(consulta, 2, 2, 2, contas, gerenciais, filiais, &n), S_OK);
    ASSERT_EQ(n, 4u);

    const auto par = [](DWORD conta, DWORD gerencial, WORD filial, const char* texto, std::int64_t saldo,
                        std::int64_t movimento) {
        RegCalculoMensal r{};
        r.ContaPatrimonial = conta;
        r.ContaGerencial = gerencial;
        r.Filial = filial;
        r.Mes = 2102;
        std::memcpy(r.Texto12, texto, std::strlen(texto));
        r.Valores[0].int64 = saldo;
        r.Valores[3].int64 = movimento;
        return std::string(reinterpret_cast<const char*>(&r), sizeof r);
    };
    const std::string esperados[] = {par(4, 10, 0, "", 0, 0), par(4, 11, 1, "C1", 0, 80), par(3, 10, 1, "B1", 2, 30),
                                     par(3, 11, 0, "", 0, 0)};
    std::vector<RegCalculoMensal> registros(n);
    ASSERT_EQ(arquivo->LeResultado(n, registros.data()), S_OK);
    for (std::size_t k = 0; k < n; ++k)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&registros[k]), sizeof registros[k]), esperados[k])
            << "par " << k;

    // Fewer than the answer: the first ones, nothing written beyond them.
    std::vector<RegCalculoMensal> primeiros(3);
    primeiros[2].Filial = 77;
    ASSERT_EQ(arquivo->LeResultado(2, primeiros.data()), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&primeiros[1]), sizeof primeiros[1]), esperados[1]);
    EXPECT_EQ(primeiros[2].Filial, 77);
    EXPECT_EQ(arquivo->LeResultado(1, nullptr), E_POINTER);

    // A query of another form answers its own records.
    ASSERT_EQ(arquivo->PesquisaContas(consulta, 1, 2, contas, filiais, &n), S_OK);
    ASSERT_EQ(n, 1u);
    ASSERT_EQ(arquivo->LeResultado(n, registros.data()), S_OK);
    EXPECT_EQ(registros[0].Valores[0].int64 + 0, 8);
    EXPECT_EQ(registros[0].Campo170 + 0, 5u);
}

// The ledgers' queries: by Plano Patrimonial account (slot 21) or managerial account (22),
// of the months and the listed branches.
TEST_F(CalculosSuite, TheLedgerQueriesSelectByOneKindOfAccountAndTheBranches)
{
    Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0) VALUES "
        "(3, 10, 1, 2101, 1), (3, 11, 2, 2101, 2), (4, 10, 1, 2101, 3), (3, 10, 1, 2104, 4)");
    auto arquivo = Cria<IArquivoCalculo>(CLSID_ArquivoCalculo);
    WORD situacao = 9;
    ASSERT_EQ(arquivo->Abre(&situacao, Bstr(kEmpresa)), S_OK);
    ConsultaCalculo consulta{};
    consulta.MesInicial = 2100;
    consulta.MesFinal = 2103;
    const DWORD contas[] = {3};
    const WORD filiais[] = {1, 2};
    DWORD n = 0;
    ASSERT_EQ(arquivo->PesquisaContas(consulta, 1, 2, contas, filiais, &n), S_OK);
    std::vector<RegCalculoMensal> registros(n);
    ASSERT_EQ(arquivo->LeResultado(n, registros.data()), S_OK);
    std::vector<std::int64_t> valores;
    for (const auto& r : registros)
        valores.push_back(r.Valores[0].int64 + 0);
    EXPECT_EQ(valores, (std::vector<std::int64_t>{1, 2}));

    const DWORD gerenciais[] = {10};
    ASSERT_EQ(arquivo->PesquisaGerenciais(consulta, 1, 1, gerenciais, filiais, &n), S_OK);
    registros.assign(n, RegCalculoMensal{});
    ASSERT_EQ(arquivo->LeResultado(n, registros.data()), S_OK);
    valores.clear();
    for (const auto& r : registros)
        valores.push_back(r.Valores[0].int64 + 0);
    EXPECT_EQ(valores, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(arquivo->PesquisaContas(consulta, 2, 0, nullptr, nullptr, &n), E_POINTER);
}

// The file's queries by account lists, branches and months over a file of many accounts:
// whatever way a query is read (account by account for a short list, branch by branch
// otherwise), its answer holds exactly the records a filter of the whole file would keep, in
// the table's key order (Plano Patrimonial account, managerial account, branch, month).
class ConsultasArquivo : public CalculosSuite {
protected:
    struct Linha {
        DWORD conta;
        DWORD gerencial;
        WORD filial;
        WORD mes;
        auto operator<=>(const Linha&) const = default;
    };

    static constexpr DWORD kContas = 80;   // more than a short list

    ConsultasArquivo()
    {
        // Rows inserted out of key order (months first, branches backwards, accounts
        // scattered): the file's own order is never the answer's by chance.
        std::string sql;
        for (WORD mes = 2100; mes <= 2105; ++mes)
            for (WORD filial = 3; filial >= 1; --filial)
                for (DWORD k = 0; k < kContas; ++k) {
                    const DWORD conta = 1 + (k * 37) % kContas;
                    if (conta % 4 == 1 && filial == 2)
                        continue;   // some accounts lack a branch
                    for (const DWORD gerencial : {10u, 11u}) {
                        if (gerencial == 11 && conta % 3 != 0)
                            continue;
                        linhas_.push_back({conta, gerencial, filial, mes});
                        sql += std::string(sql.empty() ? "" : ", ") + "(" + std::to_string(conta) + ", " +
                               std::to_string(gerencial) + ", " + std::to_string(filial) + ", " +
                               std::to_string(mes) + ", " + std::to_string(Valor({conta, gerencial, filial, mes})) +
                               ")";
                    }
                }
        Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0) VALUES " + sql);
        std::sort(linhas_.begin(), linhas_.end());
    }

    // Every record its own value: a record's fields are checked to be its row's.
    static std::int64_t Valor(const Linha& l)
    {
        return l.conta * 1'000'000LL + l.gerencial * 1'000LL + l.filial * 100LL + (l.mes - 2100);
    }

    // What a filter of the whole file keeps (empty optional: every account of the kind).
    std::vector<Linha> Esperado(const std::optional<std::vector<DWORD>>& contas,
                                const std::optional<std::vector<DWORD>>& gerenciais,
                                const std::vector<WORD>& filiais, WORD primeiro, WORD ultimo) const
    {
        const auto tem = [](const auto& lista, auto valor) {
            return std::find(lista.begin(), lista.end(), valor) != lista.end();
        };
        std::vector<Linha> esperado;
        for (const Linha& l : linhas_)
            if ((!contas || tem(*contas, l.conta)) && (!gerenciais || tem(*gerenciais, l.gerencial)) &&
                tem(filiais, l.filial) && l.mes >= primeiro && l.mes <= ultimo)
                esperado.push_back(l);
        return esperado;
    }

    // The answer of the last query (slot 20), each record checked against its row's value.
    static std::vector<Linha> Resposta(IArquivoCalculo* arquivo, DWORD n)
    {
        std::vector<RegCalculoMensal> registros(n);
        EXPECT_EQ(arquivo->LeResultado(n, registros.data()), S_OK);
        std::vector<Linha> resposta;
        for (const RegCalculoMensal& r : registros) {
            const Linha l{r.ContaPatrimonial, r.ContaGerencial, r.Filial, r.Mes};
            EXPECT_EQ(r.Valores[0].int64 + 0, Valor(l));
            resposta.push_back(l);
        }
        return resposta;
    }

    std::vector<Linha> linhas_;
};

std::vector<DWORD> Sequencia(DWORD primeira, DWORD ultima)
{
    std::vector<DWORD> contas;
    for (DWORD c = primeira; c <= ultima; ++c)
        contas.push_back(c);
    return contas;
}

TEST_F(ConsultasArquivo, EveryBlockGetsTheRecordsAFilterOfTheWholeFileKeepsInKeyOrder)
{
    // The whole chart, listed backwards with an account the file lacks.
    std::vector<DWORD> todas = Sequencia(1, kContas);
    std::reverse(todas.begin(), todas.end());
    todas.push_back(500);
    struct Caso {
        const char* nome;
        std::vector<DWORD> contas;
        std::vector<WORD> filiais;
        WORD primeiro;
        WORD ultimo;
    };
    const Caso casos[] = {
        {"one account, two branches", {9}, {1, 2}, 2101, 2103},
        {"a short list out of order, repeated, with an absent account", {5, 3, 3, 99, 12}, {3, 1}, 2100, 2105},
        {"a short list over a branch some accounts lack", {1, 2, 5}, {2}, 2100, 2105},
        {"the whole chart over one branch", todas, {2}, 2100, 2105},
        {"the whole chart over every branch, repeated, out of order", todas, {3, 1, 2, 3}, 2102, 2104},
        {"a long list over two branches, one month", Sequencia(10, 79), {1, 3}, 2103, 2103},
        {"a branch the file lacks", todas, {7}, 2100, 2105},
        {"no branch", todas, {}, 2100, 2105},
        {"no account", {}, {1, 2, 3}, 2100, 2105},
        {"months the wrong way round", todas, {1}, 2104, 2101},
        {"months outside the file", {9, 12}, {1}, 2200, 2210},
    };
    auto arquivo = Cria<IArquivoCalculo>(CLSID_ArquivoCalculo);
    WORD situacao = 9;
    ASSERT_EQ(arquivo->Abre(&situacao, Bstr(kEmpresa)), S_OK);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ConsultaCalculo consulta{};
        consulta.MesInicial = caso.primeiro;
        consulta.MesFinal = caso.ultimo;
        const auto nContas = static_cast<DWORD>(caso.contas.size());
        const auto nFiliais = static_cast<WORD>(caso.filiais.size());
        const std::vector<Linha> esperado =
            Esperado(caso.contas, std::nullopt, caso.filiais, caso.primeiro, caso.ultimo);

        // Slot 21 by Plano Patrimonial accounts, slot 24 the same, slot 19 with every
        // managerial account listed: one answer.
        DWORD n = 0;
        ASSERT_EQ(arquivo->PesquisaContas(consulta, nContas, nFiliais, caso.contas.data(), caso.filiais.data(), &n),
                  S_OK);
        EXPECT_EQ(Resposta(arquivo.Get(), n), esperado) << "slot 21";
        ASSERT_EQ(arquivo->PesquisaEx(consulta, nContas, nFiliais, caso.contas.data(), caso.filiais.data(), &n, 0,
                                      110),
                  S_OK);
        EXPECT_EQ(Resposta(arquivo.Get(), n), esperado) << "slot 24";
        const DWORD gerenciais[] = {10, 11};
        ASSERT_EQ(arquivo->Pesquisa(consulta, nContas, 2, nFiliais, caso.contas.data(), gerenciais,
                                    caso.filiais.data(), &n),
                  S_OK);
        EXPECT_EQ(Resposta(arquivo.Get(), n), esperado) << "slot 19";

        // Slot 19 with one managerial account, slot 22 by managerial accounts alone.
        const std::vector<DWORD> so11{11};
        ASSERT_EQ(arquivo->Pesquisa(consulta, nContas, 1, nFiliais, caso.contas.data(), so11.data(),
                                    caso.filiais.data(), &n),
                  S_OK);
        EXPECT_EQ(Resposta(arquivo.Get(), n), Esperado(caso.contas, so11, caso.filiais, caso.primeiro, caso.ultimo))
            << "slot 19, one managerial account";
        ASSERT_EQ(arquivo->PesquisaGerenciais(consulta, 1, nFiliais, so11.data(), caso.filiais.data(), &n), S_OK);
        EXPECT_EQ(Resposta(arquivo.Get(), n), Esperado(std::nullopt, so11, caso.filiais, caso.primeiro, caso.ultimo))
            << "slot 22";
    }
}

// A query that fails leaves no answer of an earlier query behind.
TEST_F(ConsultasArquivo, AFailedQueryLeavesNoEarlierAnswer)
{
    auto arquivo = Cria<IArquivoCalculo>(CLSID_ArquivoCalculo);
    WORD situacao = 9;
    ASSERT_EQ(arquivo->Abre(&situacao, Bstr(kEmpresa)), S_OK);
    ConsultaCalculo consulta{};
    consulta.MesInicial = 2100;
    consulta.MesFinal = 2105;
    const std::vector<DWORD> todas = Sequencia(1, kContas);
    const WORD filiais[] = {1};
    DWORD n = 0;
    ASSERT_EQ(arquivo->PesquisaContas(consulta, kContas, 1, todas.data(), filiais, &n), S_OK);
    ASSERT_GT(n, 0u);
    Sql("ALTER TABLE RegCalculoMensal RENAME TO Guardada");
    EXPECT_EQ(arquivo->PesquisaContas(consulta, kContas, 1, todas.data(), filiais, &n), E_FAIL);
    RegCalculoMensal primeiro{};
    primeiro.Mes = 77;
    ASSERT_EQ(arquivo->LeResultado(1, &primeiro), S_OK);
    EXPECT_EQ(primeiro.Mes, 77) << "nothing left to give";
}

// The entries share the month records' selection: slot 35 counts both, slot 64 gives the
// entry of each selected id (a calculation record a zero record), slots 21/36 the records.
TEST_F(CalculosSuite, EntriesAndMonthRecordsShareOneSelection)
{
    Sql("INSERT INTO RegEntradaBem (IdCalculo, Mes, Data, Tipo, Filial, ContaPatrimonial, Valores_0, IdBem, "
        "Atributos) VALUES (10, 2101, 61000, 256, 2, 3, 55, 7, 8), (11, 2104, 61100, 0, 1, 3, 66, 8, 0)");
    auto bens = Aberto<IBens>(CLSID_Bens);
    const FaixaMeses meses{2101, 2102};
    DWORD n = 0;
    ASSERT_EQ(bens->QuantidadeMeses(&meses, &n), S_OK);
    ASSERT_EQ(n, 3u);
    std::vector<RegEntradaBem> entradas(n);
    ASSERT_EQ(bens->LeValoresMes(n, entradas.data()), S_OK);
    EXPECT_EQ(entradas[0].IdBem, 0u);
    EXPECT_EQ(entradas[1].IdBem, 0u);
    EXPECT_EQ(entradas[2].IdBem, 7u);
    EXPECT_EQ(entradas[2].Data, 61000);
    EXPECT_EQ(entradas[2].Tipo >> 8, 1);
    EXPECT_EQ(entradas[2].Filial, 2);
    EXPECT_EQ(entradas[2].Valores[0].int64 + 0, 55);
    EXPECT_EQ(entradas[2].Atributos, 8u);
    std::vector<DWORD> ids(n);
    ASSERT_EQ(bens->LeIds(n, ids.data()), S_OK);
    EXPECT_EQ(ids, (std::vector<DWORD>{2, 3, 10}));
    RegCalculoBem calculo{};
    EXPECT_EQ(bens->LeCalculo(10, &calculo), E_FAIL) << "an entry has no calculation record";
}

TEST_F(CalculosSuite, SpecialRatesAreCountedAndReadInTheOrderOfTheirIds)
{
    Sql("INSERT INTO RegTaxaEspecial (IdTaxa, Mes, Atributos, IdDono, Taxa1, Taxa4) VALUES "
        "(2, 2100, 1024, 9, 12.5, 4), (1, 2101, 0, 3, 10, 0), (3, 2102, 1024, 3, 7.25, 1)");
    auto taxas = Cria<ITaxasEspeciais>(CLSID_TaxasEspeciais);
    DWORD n = 0;
    EXPECT_EQ(taxas->QuantidadeTaxas(&n), E_UNEXPECTED) << "nothing before the open";
    ASSERT_EQ(taxas->Abre(Bstr(kEmpresa), 1), S_OK);
    ASSERT_EQ(taxas->QuantidadeTaxas(&n), S_OK);
    ASSERT_EQ(n, 3u);
    // One more than asked for stays untouched: the server writes only what is asked.
    std::vector<RegTaxaEspecial> lidas(3);
    std::memset(&lidas[2], 0x5A, sizeof lidas[2]);
    ASSERT_EQ(taxas->LeTaxas(2, lidas.data()), S_OK);
    EXPECT_EQ(lidas[0].IdDono + 0, 3u);
    EXPECT_EQ(lidas[1].Mes + 0, 2100);
    EXPECT_EQ(lidas[1].Atributos + 0, 0x400u);
    EXPECT_FLOAT_EQ(lidas[1].Taxa1, 12.5f);
    EXPECT_FLOAT_EQ(Em<float>(&lidas[1], 76), 4.0f);
    EXPECT_EQ(Em<std::uint8_t>(&lidas[2], 0), 0x5A);
    EXPECT_EQ(taxas->LeTaxas(2, nullptr), E_POINTER);
}

class IndicesMoeda : public CalculosSuite {
protected:
    IndicesMoeda()
    {
        // The default series from day 53000 (every second day), and a named one.
        Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES "
            "('', 53000, 10000), ('', 53002, 12000), ('', 53004, 15000), ('UFIR', 54000, 8287)");
    }

    // The server reads the company opened last by any stand-in of the process.
    com::ComPtr<IIndicesMoeda> Indices()
    {
        aberto_ = Aberto<IBens>(CLSID_Bens);
        return Cria<IIndicesMoeda>(CLSID_IndicesMoeda);
    }

    com::ComPtr<IBens> aberto_;
};

TEST_F(IndicesMoeda, APositionIsCountedFromTheFirstDayAndAnUnpositionedReadWritesNothing)
{
    auto indices = Indices();
    WORD primeiro = 0;
    ASSERT_EQ(indices->PrimeiroDia(&primeiro), S_OK);
    EXPECT_EQ(primeiro, 53000);
    struct Caso {
        LONG posicao;
        DWORD encontrado;
        std::int64_t valor;   // what slot 10 leaves in a buffer holding 8287 beforehand
    };
    for (const Caso& c : {Caso{1, 1, 10000}, Caso{3, 1, 12000}, Caso{2, 0, 8287}, Caso{5, 1, 15000},
                          Caso{0, 0, 8287}, Caso{70000, 0, 8287}}) {
        SCOPED_TRACE(c.posicao);
        DWORD encontrado = 9;
        ASSERT_EQ(indices->Posiciona(c.posicao, &encontrado), S_OK);
        EXPECT_EQ(encontrado, c.encontrado);
        CY valor{};
        valor.int64 = 8287;
        indices->LeValor(&valor);
        EXPECT_EQ(valor.int64, c.valor);
    }
}

TEST_F(IndicesMoeda, ThePeriodIndexIsTheClosingValueOverTheLastOneBefore)
{
    auto indices = Indices();
    RegIndiceMes mes{};
    ASSERT_EQ(indices->LeIndicePeriodo(53001, 53004, &mes), S_OK);
    EXPECT_EQ(mes.Indice.int64, 15000);   // 1,5000: 15000 over 10000
    EXPECT_EQ(mes.Inicial.int64, 12000);
    EXPECT_EQ(mes.Final.int64, 15000);
    EXPECT_EQ(mes.Dias.int64, 2);
    ASSERT_EQ(indices->LeIndicePeriodo(52000, 53000, &mes), S_OK);
    EXPECT_EQ(mes.Indice.int64, 10000) << "nothing before the period: 1";
    RegIndiceMes intacto{};
    intacto.Indice.int64 = -7;
    EXPECT_EQ(indices->LeIndicePeriodo(53005, 53100, &intacto), E_FAIL);
    EXPECT_EQ(intacto.Indice.int64, -7);
}

// A quotient beyond the currency range is an overflow and writes nothing; up to the range's
// ends it is the rounded quotient. Series "H" holds the value before the period on day 100 and
// the closing value on day 101.
TEST_F(IndicesMoeda, APeriodIndexBeyondTheCurrencyRangeIsAnOverflow)
{
    struct Caso {
        std::int64_t anterior, final;
        HRESULT hr;
        std::int64_t indice;   // -7 where nothing is written
    };
    constexpr std::int64_t kMaximo = INT64_MAX;
    constexpr std::int64_t kMinimo = INT64_MIN;
    const Caso casos[] = {
        {1, 922337203685477, S_OK, 9223372036854770000},        // 922337203685477 x 10000
        {1, 922337203685478, DISP_E_OVERFLOW, -7},              // 9223372036854780000 > 2^63 - 1
        {-1, 922337203685477, S_OK, -9223372036854770000},
        {1, -922337203685478, DISP_E_OVERFLOW, -7},             // below -2^63
        {1, kMaximo, DISP_E_OVERFLOW, -7},
        {-1, kMinimo, DISP_E_OVERFLOW, -7},
        {3, kMaximo, DISP_E_OVERFLOW, -7},
        {kMaximo, kMaximo, S_OK, 10000},
        {kMinimo, kMaximo, S_OK, -10000},                       // -0.99999999... rounds to -1
        {20000, 3, S_OK, 2},                                    // 1.5 away from zero
        {-20000, 3, S_OK, -2},
    };
    auto indices = Indices();
    ASSERT_EQ(indices->SelecionaIndice(Bstr("H")), S_OK);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.anterior) + " " + std::to_string(c.final));
        Sql("DELETE FROM ValorIndiceMoeda WHERE Indice = 'H'");
        Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES ('H', 100, " + std::to_string(c.anterior) +
            "), ('H', 101, " + std::to_string(c.final) + ")");
        RegIndiceMes mes{};
        mes.Indice.int64 = -7;
        EXPECT_EQ(indices->LeIndicePeriodo(101, 101, &mes), c.hr);
        EXPECT_EQ(mes.Indice.int64, c.indice);
    }
}

// A selection takes the series as the data are then: a value added later is found once the
// index is selected again, and a lookup sees a new index.
TEST_F(IndicesMoeda, ASelectionTakesTheSeriesAsTheyAre)
{
    auto indices = Indices();
    ASSERT_EQ(indices->SelecionaIndice(Bstr("UFIR")), S_OK);
    DWORD encontrado = 9;
    ASSERT_EQ(indices->Posiciona(3, &encontrado), S_OK);
    EXPECT_EQ(encontrado, 0u);
    Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES ('UFIR', 54002, 9100), ('DOLAR', 54002, 50000)");
    ASSERT_EQ(indices->SelecionaIndice(Bstr("UFIR")), S_OK);
    ASSERT_EQ(indices->Posiciona(3, &encontrado), S_OK);
    EXPECT_EQ(encontrado, 1u);
    CY valor{};
    ASSERT_EQ(indices->LeValor(&valor), S_OK);
    EXPECT_EQ(valor.int64, 9100);
    ASSERT_EQ(indices->ExisteIndice(Bstr("DOLAR"), &encontrado), S_OK);
    EXPECT_EQ(encontrado, 1u);
}

TEST_F(IndicesMoeda, ANamedIndexIsFoundAndSelected)
{
    auto indices = Indices();
    DWORD encontrado = 7;
    ASSERT_EQ(indices->ExisteIndice(Bstr("UFIR"), &encontrado), S_OK);
    EXPECT_EQ(encontrado, 1u);
    ASSERT_EQ(indices->ExisteIndice(Bstr("IGPM"), &encontrado), S_OK);
    EXPECT_EQ(encontrado, 0u);
    ASSERT_EQ(indices->SelecionaIndice(Bstr("UFIR")), S_OK);
    WORD primeiro = 0;
    ASSERT_EQ(indices->PrimeiroDia(&primeiro), S_OK);
    EXPECT_EQ(primeiro, 54000);
    ASSERT_EQ(indices->SelecionaIndice(Bstr("IGPM")), S_OK);
    EXPECT_EQ(indices->PrimeiroDia(&primeiro), E_FAIL);
}

}   // namespace
}   // namespace qk::test
