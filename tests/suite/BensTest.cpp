// The asset server, the asset transactions server and the calculated values server.
#include "EmpresaTeste.h"

#include "framework/DiaMesAno.h"
#include "idl/suite/IBens.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IValoresCalculados.h"
#include "platform/com/TaskMemory.h"
#include "suite/BancoSuite.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"
#include "suite/TabelasGuardadas.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qk::test {
namespace {

class Bens : public EmpresaTeste {
protected:
    Bens()
    {
        // Account 3 is a debit account, 4 a credit one.
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos) VALUES (3, 2147483648), (4, 1073741824)");
        Sql("INSERT INTO RegBem (IdBem, CodBem, Adicao, Tipo, Atributos, Especie, IdPrincipal, Filial, "
            "ContaPatrimonial, ContaGerencial, Planta, Local, DataAquisicao, DataBaixa, Descricao, Historico, "
            "ChaveTextos, ValoresProprios_0, Taxa) VALUES "
            "(1, '000001', 0, 0, 0, 101, 0, 1, 3, 2, 1, 1, 60000, 0, 'Torno CNC', 1, 11, 3850000000, 10.0), "
            "(2, '000001', 1, 0, 0, 101, 0, 1, 3, 2, 1, 1, 62000, 0, 'Retrofit do torno', 7, 12, 487000000, 10.0), "
            "(3, '000002', 0, 768, 0, 104, 1, 2, 4, 10, 4, 8, 61000, 64000, 'Monitor', 1, 13, 13900000, 20.0), "
            "(4, '000003', 0, 0, 2147483648, 301, 0, 1, 4, 6, 2, 1, 63000, 0, 'Licença CAD', 1, 14, 0, 0), "
            "(5, '000001', 0, 256, 0, 101, 0, 1, 3, 2, 1, 1, 60000, 0, 'Torno CNC (AD)', 1, 15, 0, 10.0)");
    }
};

// The query of one Plano Patrimonial account's assets.
RegConsultaBens ConsultaDaConta(const char* conta)
{
    RegConsultaBens consulta{};
    consulta.TipoConsulta = 33;
    consulta.Selecao = 5;
    std::strcpy(consulta.IdGrupo, conta);
    return consulta;
}

TEST_F(Bens, FullRecordByIdThroughEachOfItsThreeSlots)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    RegBem bem{};
    ASSERT_EQ(bens->LeBem(3, &bem), S_OK);
    EXPECT_EQ(TextoEm(&bem, 4), "000002");
    EXPECT_EQ(Em<WORD>(&bem, 28), 104);
    EXPECT_EQ(Em<WORD>(&bem, 30), 0x0300);
    EXPECT_EQ(Em<DWORD>(&bem, 86), 1u);
    EXPECT_EQ(Em<WORD>(&bem, 90), 2);
    EXPECT_EQ(Em<DWORD>(&bem, 92), 4u);
    EXPECT_EQ(Em<DWORD>(&bem, 96), 10u);
    EXPECT_EQ(Em<WORD>(&bem, 100), 4);
    EXPECT_EQ(Em<WORD>(&bem, 102), 8);
    EXPECT_EQ(Em<WORD>(&bem, 104), 61000);
    EXPECT_EQ(Em<WORD>(&bem, 106), 64000);
    EXPECT_EQ(TextoEm(&bem, 124), "Monitor");
    EXPECT_EQ(Em<std::int64_t>(&bem, 794), 13900000);
    EXPECT_EQ(Em<float>(&bem, 858), 20.0f);
    EXPECT_EQ(Em<DWORD>(&bem, 974), 3u);
    EXPECT_EQ(Em<DWORD>(&bem, 1040), 13u);

    RegBem porPosicao{};
    ASSERT_EQ(bens->LeBemPorPosicao(3, &porPosicao), S_OK);
    EXPECT_EQ(std::memcmp(&bem, &porPosicao, sizeof bem), 0);

    WORD naoEncontrado = 7;
    ASSERT_EQ(bens->LeBemCalculo(&naoEncontrado, -1, 3, &porPosicao), S_OK);
    EXPECT_EQ(naoEncontrado, 0);
    EXPECT_EQ(bens->LeBemCalculo(&naoEncontrado, -1, 99, &porPosicao), E_FAIL);
    EXPECT_EQ(naoEncontrado, 1);
    EXPECT_EQ(bens->LeBem(99, &bem), E_FAIL);
}

// An account query brings its assets' records: each read by position gives what a read
// without the query gives, an asset outside it is read too, and a change is read anew.
TEST_F(Bens, AReadAfterTheAccountsQueryGivesTheDatasRecord)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    auto outro = Aberto<IBens>(CLSID_Bens);
    const RegConsultaBens consulta = ConsultaDaConta("3");
    DWORD n = 0;
    ASSERT_EQ(bens->QuantidadeConsulta(&consulta, &n), S_OK);
    ASSERT_EQ(n, 3u);
    for (const DWORD id : {5u, 1u, 2u, 3u}) {
        RegBem selecionado{};
        RegBem lido{};
        ASSERT_EQ(bens->LeBemPorPosicao(id, &selecionado), S_OK) << id;
        ASSERT_EQ(outro->LeBemPorPosicao(id, &lido), S_OK) << id;
        EXPECT_EQ(std::memcmp(&selecionado, &lido, sizeof lido), 0) << id;
    }
    Sql("UPDATE RegBem SET Descricao = 'Torno novo' WHERE IdBem = 1");
    RegBem bem{};
    ASSERT_EQ(bens->LeBemPorPosicao(1, &bem), S_OK);
    EXPECT_EQ(TextoEm(&bem, 124), "Torno novo");
    Sql("DELETE FROM RegBem WHERE IdBem = 2");
    EXPECT_EQ(bens->LeBemPorPosicao(2, &bem), E_FAIL);
}

// A report that goes account by account reads the pages of the assets again at each account:
// at its second account the company's connection keeps pages for the company's size (here a
// highest id of a million), where one account, asked again or alone, leaves the cache as it was.
TEST_F(Bens, ASecondAccountOfTheSameQueryKeepsThePagesOfTheCompanysSize)
{
    Sql("INSERT INTO RegBem (IdBem, CodBem, ContaPatrimonial) VALUES (1000000, '999999', 9)");
    auto bens = Aberto<IBens>(CLSID_Bens);
    const auto paginas = [&] {
        const auto banco = qk::suite::BancoSuite::Abre((Pasta() / "suite.db").string());
        return banco ? banco->PaginasGuardadas() : -1;
    };
    DWORD n = 0;
    const RegConsultaBens conta3 = ConsultaDaConta("3");
    ASSERT_EQ(bens->QuantidadeConsulta(&conta3, &n), S_OK);
    ASSERT_EQ(bens->QuantidadeConsulta(&conta3, &n), S_OK);
    EXPECT_EQ(paginas(), qk::suite::BancoSuite::kPaginasGuardadas);
    RegConsultaBens filial = ConsultaDaConta("4");
    filial.Selecao = 29;   // a branch: another query
    filial.Filial = 1;
    ASSERT_EQ(bens->QuantidadeConsulta(&filial, &n), S_OK);
    EXPECT_EQ(paginas(), qk::suite::BancoSuite::kPaginasGuardadas);
    ASSERT_EQ(bens->QuantidadeConsulta(&conta3, &n), S_OK);
    const RegConsultaBens conta4 = ConsultaDaConta("4");
    ASSERT_EQ(bens->QuantidadeConsulta(&conta4, &n), S_OK);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(paginas(), 1000 * qk::suite::BancoSuite::kKiBPorMilBens);
}

TEST_F(Bens, ReadsGoOnAfterTheCloseBracket)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    EXPECT_EQ(bens->IniciaSelecao(), S_OK);
    EXPECT_EQ(bens->Fecha(), S_OK);
    RegBem bem{};
    EXPECT_EQ(bens->LeBemPorPosicao(1, &bem), S_OK);
    ChaveBem chave{};
    EXPECT_EQ(bens->LeChave(1, &chave), S_OK);
}

TEST_F(Bens, KeyBlockAndLookupByCode)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    std::array<std::uint8_t, 52> bloco{};
    bloco.fill(0xEE);
    ASSERT_EQ(bens->LeChave(4, reinterpret_cast<ChaveBem*>(bloco.data())), S_OK);
    EXPECT_EQ(Em<DWORD>(bloco.data(), 0), 0x80000000u);
    EXPECT_EQ(TextoEm(bloco.data(), 4), "000003");
    EXPECT_EQ(Em<WORD>(bloco.data(), 30), 0);
    EXPECT_EQ(bloco[48], 0xEE) << "48 bytes written, never more";
    ASSERT_EQ(bens->LeChave(3, reinterpret_cast<ChaveBem*>(bloco.data())), S_OK);
    EXPECT_EQ(bloco[31], 3) << "value base in the type word's high byte";

    struct Caso {
        const char* codigo;
        DWORD id;
    };
    for (const Caso& caso : {Caso{"000001", 1}, Caso{"000003", 4}, Caso{"999999", 0}, Caso{"", 0}}) {
        ChaveBem chave{};
        std::strcpy(chave.CodBem, caso.codigo);
        DWORD id = 0xEE;
        ASSERT_EQ(bens->BuscaCodigo(&chave, &id), S_OK) << caso.codigo;
        EXPECT_EQ(id, caso.id) << caso.codigo;
    }
}

TEST_F(Bens, AgregadosAndAdditionsBecomeTheirSelections)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    DWORD n = 0;
    ASSERT_EQ(bens->QuantidadeAgregados(1, &n), S_OK);
    ASSERT_EQ(n, 1u);
    DWORD id = 0;
    ASSERT_EQ(bens->LeIds(1, &id), S_OK);
    EXPECT_EQ(id, 3u);
    // The same selection as aggregate items: the id at +136, the rest zero, 446 bytes each.
    std::array<std::uint8_t, 2 * sizeof(ItemAgregado)> itens{};
    itens.fill(0xEE);
    ASSERT_EQ(bens->LeAgregados(1, reinterpret_cast<ItemAgregado*>(itens.data())), S_OK);
    EXPECT_EQ(Em<DWORD>(itens.data(), 136), 3u);
    EXPECT_EQ(Em<DWORD>(itens.data(), 0), 0u);
    EXPECT_EQ(itens[sizeof(ItemAgregado)], 0xEE) << "one item asked, one written";

    // The additions of the asset in its own value base (record 5 is the same code in AD).
    ASSERT_EQ(bens->QuantidadeAdicoes(1, &n), S_OK);
    ASSERT_EQ(n, 1u);
    ASSERT_EQ(bens->LeIdsAdicoes(1, &id), S_OK);
    EXPECT_EQ(id, 2u);
    ASSERT_EQ(bens->QuantidadeAdicoes(4, &n), S_OK);
    EXPECT_EQ(n, 0u);
}

struct CasoConsulta {
    const char* nome;
    DWORD selecao;
    const char* grupo;
    WORD filial;
    DWORD bemInicial, bemFinal, especieInicial, especieFinal;
    RegFiltroBens filtro;
    std::vector<WORD> chaves;
    HRESULT hr;
    std::vector<DWORD> ids;
};

TEST_F(Bens, QuerySelectsByItsKindFilterAndOrder)
{
    const CasoConsulta casos[] = {
        {"branch 1, code order", 29, "", 1, 0, 0, 0, 0, {}, {}, S_OK, {1, 5, 2, 4}},
        {"every branch", 29, "", 0, 0, 0, 0, 0, {}, {}, S_OK, {1, 5, 2, 3, 4}},
        {"asset range", 29, "", 0, 2, 4, 0, 0, {}, {}, S_OK, {2, 3, 4}},
        {"open bounds", 29, "", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFF, {}, {}, S_OK, {1, 5, 2, 3, 4}},
        {"species range", 29, "", 0, 0, 0, 104, 301, {}, {}, S_OK, {3, 4}},
        {"Plano Patrimonial account (5)", 5, "4", 0, 0, 0, 0, 0, {}, {}, S_OK, {3, 4}},
        {"Plano Patrimonial account (31)", 31, "3", 0, 0, 0, 0, 0, {}, {}, S_OK, {1, 5, 2}},
        {"managerial account", 7, "10", 0, 0, 0, 0, 0, {}, {}, S_OK, {3}},
        {"plant", 21, "2", 0, 0, 0, 0, 0, {}, {}, S_OK, {4}},
        {"location", 22, "8", 0, 0, 0, 0, 0, {}, {}, S_OK, {3}},
        {"debit, the account's nature when the asset has none", 29, "", 0, 0, 0, 0, 0, {0, 0x2, 0, 0}, {}, S_OK,
         {1, 5, 2, 4}},
        {"credit", 29, "", 0, 0, 0, 0, 0, {0, 0x4, 0, 0}, {}, S_OK, {3}},
        {"debit and credit", 29, "", 0, 0, 0, 0, 0, {0, 0x6, 0, 0}, {}, S_OK, {1, 5, 2, 3, 4}},
        {"active assets", 29, "", 0, 0, 0, 0, 0, {0, 0x40, 0, 0}, {}, S_OK, {1, 5, 2, 4}},
        {"value base VO", 29, "", 0, 0, 0, 0, 0, {0x10000000, 0, 0, 0}, {}, S_OK, {1, 2, 4}},
        {"value bases AD and DE", 29, "", 0, 0, 0, 0, 0, {0xA0000000, 0, 0, 0}, {}, S_OK, {5, 3}},
        {"ordered by branch", 29, "", 0, 0, 0, 0, 0, {}, {5}, S_OK, {1, 5, 2, 4, 3}},
        {"ordered by plant, then acquisition", 29, "", 0, 0, 0, 0, 0, {}, {8, 10}, S_OK, {1, 5, 2, 4, 3}},
        {"a key held elsewhere is not applied", 29, "", 0, 0, 0, 0, 0, {}, {15, 2}, S_OK, {1, 5, 2, 3, 4}},
        {"a kind no caller sends", 99, "", 0, 0, 0, 0, 0, {}, {}, E_INVALIDARG, {}},
    };
    auto bens = Aberto<IBens>(CLSID_Bens);
    for (const CasoConsulta& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ASSERT_EQ(bens->DefineFiltro(&caso.filtro), S_OK);
        BlocoOrdemBens ordem{};
        std::copy(caso.chaves.begin(), caso.chaves.end(), ordem.Chaves);
        ASSERT_EQ(bens->DefineOrdem(ordem), S_OK);

        RegConsultaBens consulta{};
        consulta.TipoConsulta = 33;
        consulta.Selecao = caso.selecao;
        std::strcpy(consulta.IdGrupo, caso.grupo);
        consulta.Filial = caso.filial;
        consulta.Campo228 = 1;
        consulta.BemInicial = caso.bemInicial;
        consulta.BemFinal = caso.bemFinal;
        consulta.EspecieInicial = caso.especieInicial;
        consulta.EspecieFinal = caso.especieFinal;
        DWORD n = 0;
        ASSERT_EQ(bens->QuantidadeConsulta(&consulta, &n), caso.hr);
        if (FAILED(caso.hr))
            continue;
        std::vector<DWORD> ids(n + 1, 0xEE);
        ASSERT_EQ(bens->LeIdsSelecao(n, ids.data()), S_OK);
        EXPECT_EQ(ids.back(), 0xEEu);
        ids.pop_back();
        EXPECT_EQ(ids, caso.ids);
    }
}

// A caller that read the records of a selection has the next one read with its records in
// one pass and put in order by the server: the ids come in the order the ordered query gives
// (a server that never reads records), whatever the codes' bytes, and a key that SQLite orders
// by its type (NULL, a real) gives that order too; each record is the data's.
TEST_F(Bens, ASelectionReadWithItsRecordsKeepsTheQuerysOrder)
{
    // Account 7: codes that are prefixes of others, of mixed case, beyond ASCII (Ç is C3 87 in
    // UTF-8, ÿ C3 BF, U+0100 C4 80, which Latin-1 has not), shared by additions and value bases.
    Sql("INSERT INTO RegBem (IdBem, CodBem, Adicao, Tipo, Filial, ContaPatrimonial, Planta, Local, DataAquisicao) "
        "VALUES (20, 'B', 0, 0, 2, 7, 1, 3, 100), (21, 'A10', 0, 0, 1, 7, 2, 3, 90), (22, 'A1', 1, 0, 2, 7, 1, 2, 80), "
        "(23, 'A1', 0, 256, 1, 7, 2, 2, 70), (24, 'A1', 0, 0, 2, 7, 1, 1, 60), (25, char(199, 227, 111), 0, 0, 1, 7, 2, 1, 50), "
        "(26, 'Cz', 0, 0, 2, 7, 1, 3, 40), (27, char(255), 0, 0, 1, 7, 2, 2, 30), (28, char(256, 98), 0, 0, 2, 7, 1, 1, 20), "
        "(29, 'a', 0, 0, 1, 7, 2, 3, 10), (30, 'A1', 0, 0, 1, 7, 1, 2, 100)");
    struct Caso {
        const char* nome;
        const char* mudanca;   // SQL run before the selection, or null
        std::vector<WORD> chaves;
    };
    const Caso casos[] = {
        {"code, addition, value base", nullptr, {}},
        {"branch, then code", nullptr, {5}},
        {"location, plant, acquisition", nullptr, {9, 8, 10}},
        {"value base first", nullptr, {3, 4}},
        {"a code that is NULL", "UPDATE RegBem SET CodBem = NULL WHERE IdBem = 26", {}},
        {"a branch that is NULL", "UPDATE RegBem SET Filial = NULL WHERE IdBem = 21", {5}},
        {"a location that is a real", "UPDATE RegBem SET Local = 2.5 WHERE IdBem = 22", {9}},
        {"a code that is a number", "UPDATE RegBem SET CodBem = 5 WHERE IdBem = 29", {}},
    };
    auto bens = Aberto<IBens>(CLSID_Bens);
    auto referencia = Aberto<IBens>(CLSID_Bens);
    const RegConsultaBens consulta = ConsultaDaConta("7");
    DWORD n = 0;
    ASSERT_EQ(bens->QuantidadeConsulta(&consulta, &n), S_OK);
    RegBem bem{};
    ASSERT_EQ(bens->LeBemPorPosicao(20, &bem), S_OK);

    const auto ids = [&](IBens& servidor) {
        DWORD quantidade = 0;
        EXPECT_EQ(servidor.QuantidadeConsulta(&consulta, &quantidade), S_OK);
        std::vector<DWORD> lidos(quantidade);
        EXPECT_EQ(servidor.LeIdsSelecao(quantidade, lidos.data()), S_OK);
        return lidos;
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.mudanca)
            Sql(caso.mudanca);
        BlocoOrdemBens ordem{};
        std::copy(caso.chaves.begin(), caso.chaves.end(), ordem.Chaves);
        ASSERT_EQ(bens->DefineOrdem(ordem), S_OK);
        ASSERT_EQ(referencia->DefineOrdem(ordem), S_OK);
        const std::vector<DWORD> esperados = ids(*referencia);
        ASSERT_EQ(esperados.size(), 11u);
        const std::vector<DWORD> selecionados = ids(*bens);
        EXPECT_EQ(selecionados, esperados);
        for (const DWORD id : selecionados) {
            RegBem selecionado{};
            RegBem lido{};
            ASSERT_EQ(bens->LeBemPorPosicao(id, &selecionado), S_OK) << id;
            ASSERT_EQ(bens->LeBem(id, &lido), S_OK) << id;
            EXPECT_EQ(std::memcmp(&selecionado, &lido, sizeof lido), 0) << id;
        }
    }
    // The order of the first case, as the bytes of the codes give it.
    BlocoOrdemBens ordem{};
    ASSERT_EQ(bens->DefineOrdem(ordem), S_OK);
    Sql("UPDATE RegBem SET CodBem = 'Cz' WHERE IdBem = 26; UPDATE RegBem SET CodBem = 'a' WHERE IdBem = 29");
    EXPECT_EQ(ids(*bens), (std::vector<DWORD>{24, 30, 23, 22, 21, 20, 26, 29, 25, 27, 28}));
    // A record the table cannot fill leaves the selection to the ordered query; reading that
    // record fails, as it does without the one pass.
    Sql("UPDATE RegBem SET Historico = 'nenhum' WHERE IdBem = 27");
    EXPECT_EQ(ids(*bens), ids(*referencia));
    EXPECT_EQ(bens->LeBemPorPosicao(27, &bem), referencia->LeBemPorPosicao(27, &bem));
}

TEST_F(Bens, TransferFilterAndCardDayOfTheQuery)
{
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos) VALUES "
        "(1, 4, 63100, 65559), (2, 1, 63100, 22), (3, 2, 60500, 23)");   // active, inactive, too early
    auto bens = Aberto<IBens>(CLSID_Bens);
    RegConsultaBens consulta{};
    consulta.Selecao = 29;
    consulta.FiltroTransferencia = 32;
    consulta.DataInicial = 62000;
    consulta.DataFinal = 64000;
    DWORD n = 0;
    ASSERT_EQ(bens->QuantidadeConsulta(&consulta, &n), S_OK);
    ASSERT_EQ(n, 1u);
    DWORD id = 0;
    ASSERT_EQ(bens->LeIdsSelecao(1, &id), S_OK);
    EXPECT_EQ(id, 4u);

    // The card's +256 is its last month: the assets acquired up to that month's last day.
    RegConsultaBens cartao{};
    cartao.Selecao = 30;
    cartao.DataCalculo = DmaParaMa(61000);
    ASSERT_EQ(bens->QuantidadeConsulta(&cartao, &n), S_OK);
    EXPECT_EQ(n, 3u) << "assets acquired up to the card's month";
    cartao.DataCalculo = static_cast<WORD>(DmaParaMa(61000) - 1);
    ASSERT_EQ(bens->QuantidadeConsulta(&cartao, &n), S_OK);
    EXPECT_EQ(n, 2u);
}

// An account query that names directions of transfer: the assets of the period's active
// transfers out of the account (wherever they are now) and into it (still there).
TEST_F(Bens, AnAccountQueryWithDirectionsSelectsTheTransfersOutAndIn)
{
    // Asset 1 left account 4 for 3; asset 4 came into 4 from 3; asset 3 moved within 4 too
    // early, and asset 2 by an inactive record.
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, ContaPatrimonialOrigem, "
        "ContaPatrimonialDestino) VALUES (1, 1, 63100, 23, 4, 3), (2, 4, 63200, 23, 3, 4), (3, 3, 60500, 23, 4, 4), "
        "(4, 2, 63100, 22, 4, 3)");
    auto bens = Aberto<IBens>(CLSID_Bens);
    struct Caso {
        const char* nome;
        DWORD saida;
        DWORD entrada;
        std::vector<DWORD> ids;
    };
    const Caso casos[] = {
        {"no direction: the account's assets with a transfer of the period", 0, 0, {4}},
        {"out of the account", 1, 0, {1}},
        {"into the account", 0, 1, {4}},
        {"both", 1, 1, {1, 4}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RegConsultaBens consulta{};
        consulta.TipoConsulta = 33;
        consulta.Selecao = 5;
        std::strcpy(consulta.IdGrupo, "4");
        consulta.FiltroTransferencia = 32;
        consulta.DataInicial = 62000;
        consulta.DataFinal = 64000;
        consulta.TransSaida = c.saida;
        consulta.TransEntrada = c.entrada;
        DWORD n = 0;
        ASSERT_EQ(bens->QuantidadeConsulta(&consulta, &n), S_OK);
        std::vector<DWORD> ids(n);
        ASSERT_EQ(bens->LeIdsSelecao(n, ids.data()), S_OK);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(Bens, TheAgregadosFilterAndTheResponsibleSelectTheirAssets)
{
    Sql("INSERT INTO ItemPlantaLocal (Tipo, Numero, Codigo, IdRequerente) VALUES (1, 1, '01', 7), (1, 8, '08', 9)");
    auto bens = Aberto<IBens>(CLSID_Bens);
    const auto selecionados = [&](DWORD filtro, DWORD responsavel) {
        RegFiltroBens bloco{};
        bloco.BasesValor = filtro;
        EXPECT_EQ(bens->DefineFiltro(&bloco), S_OK);
        RegConsultaBens consulta{};
        consulta.TipoConsulta = 35;
        consulta.Selecao = 30;
        consulta.Responsavel = responsavel;
        DWORD n = 0;
        EXPECT_EQ(bens->QuantidadeConsulta(&consulta, &n), S_OK);
        std::vector<DWORD> ids(n);
        EXPECT_EQ(bens->LeIdsSelecao(n, ids.data()), S_OK);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Asset 3 is an agregado of asset 1: only they take part in an aggregation.
    EXPECT_EQ(selecionados(0x8000, 0), (std::vector<DWORD>{1, 3}));
    EXPECT_EQ(selecionados(0x8000 | 0x10000000, 0), (std::vector<DWORD>{1}));
    // Requester 9 answers for location 8 (asset 3), requester 7 for location 1.
    EXPECT_EQ(selecionados(0, 9), (std::vector<DWORD>{3}));
    EXPECT_EQ(selecionados(0, 7), (std::vector<DWORD>{1, 2, 4, 5}));
}

// The rows that the statements of every connection opened while it lives step over in full
// scans of a table, by statement (SQL text), counted as each statement ends: a look-up that an
// index answers steps over none, a query made of one pass over the table as many as its rows.
class PassosDeVarredura {
public:
    PassosDeVarredura()
    {
        atual_ = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Conecta));
    }
    ~PassosDeVarredura()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Conecta));
        atual_ = nullptr;
    }
    PassosDeVarredura(const PassosDeVarredura&) = delete;
    PassosDeVarredura& operator=(const PassosDeVarredura&) = delete;

    void Zera()
    {
        std::lock_guard trava(mutex_);
        passos_.clear();
    }
    // The statements that ended since the last Zera, with their steps.
    std::map<std::string, std::int64_t> Passos() const
    {
        std::lock_guard trava(mutex_);
        return passos_;
    }

private:
    static int Conecta(sqlite3* banco, char**, const sqlite3_api_routines*)
    {
        sqlite3_trace_v2(banco, SQLITE_TRACE_PROFILE, &Termina, nullptr);
        return SQLITE_OK;
    }
    static int Termina(unsigned, void*, void* comando, void*)
    {
        auto* stmt = static_cast<sqlite3_stmt*>(comando);
        // Read and cleared: a kept statement counts each of its runs anew.
        const int passos = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        if (PassosDeVarredura* atual = atual_.load()) {
            std::lock_guard trava(atual->mutex_);
            atual->passos_[sqlite3_sql(stmt)] += passos;
        }
        return 0;
    }

    // A connection may end its statements on a thread of its own, and outlive the counter.
    static inline std::atomic<PassosDeVarredura*> atual_{nullptr};
    mutable std::mutex mutex_;
    std::map<std::string, std::int64_t> passos_;
};

// The report of agregados counts the assets that take part in an aggregation (slot 12 with the
// filter's agregados bit), then asks each one's agregados (slot 13): neither looks through the
// whole table once per asset, and both select what they did.
TEST_F(Bens, TheAgregadosAreFoundWithoutAPassOverTheAssetsPerAsset)
{
    // 6 is its own principal; 7's principal is no asset; 8 (value base AD) has agregados 9
    // and 10, given in id order; 11 has no principal (NULL); 12 to 51 take no part.
    Sql("INSERT INTO RegBem (IdBem, CodBem, Tipo, IdPrincipal) VALUES (6, '000006', 0, 6), (7, '000007', 0, 99), "
        "(8, '000008', 256, 0), (10, '000010', 0, 8), (9, '000009', 0, 8), (11, '000011', 0, NULL)");
    for (int id = 12; id <= 51; ++id)
        Sql("INSERT INTO RegBem (IdBem, CodBem, Tipo, IdPrincipal) VALUES (" + std::to_string(id) + ", 'X" +
            std::to_string(id) + "', 0, 0)");
    constexpr std::int64_t kBens = 51;
    PassosDeVarredura varredura;
    auto bens = Aberto<IBens>(CLSID_Bens);
    // At most one pass over the table by each statement of the call.
    const auto umaPassada = [&] {
        for (const auto& [sql, passos] : varredura.Passos())
            EXPECT_LE(passos, kBens) << sql;
    };

    struct CasoConsulta {
        const char* nome;
        DWORD bases;
        DWORD bemInicial, bemFinal;
        std::vector<DWORD> ids;
    };
    const CasoConsulta consultas[] = {
        {"every asset of an aggregation", 0, 0, 0, {1, 3, 6, 7, 8, 9, 10}},
        {"from an agregado whose principal is before the range", 0, 9, 0, {9, 10}},
        {"up to a principal whose agregados are after the range", 0, 0, 8, {1, 3, 6, 7, 8}},
        {"value base VO: the principal in AD is left, its agregados stay", 0x10000000, 0, 0, {1, 6, 7, 9, 10}},
    };
    for (const CasoConsulta& c : consultas) {
        SCOPED_TRACE(c.nome);
        RegFiltroBens filtro{};
        filtro.BasesValor = 0x8000 | c.bases;
        ASSERT_EQ(bens->DefineFiltro(&filtro), S_OK);
        RegConsultaBens consulta{};
        consulta.TipoConsulta = 35;
        consulta.Selecao = 30;
        consulta.Campo228 = 1;
        consulta.BemInicial = c.bemInicial;
        consulta.BemFinal = c.bemFinal;
        varredura.Zera();
        DWORD n = 0;
        ASSERT_EQ(bens->QuantidadeConsulta(&consulta, &n), S_OK);
        EXPECT_FALSE(varredura.Passos().empty());
        umaPassada();
        std::vector<DWORD> ids(n);
        ASSERT_EQ(bens->LeIdsSelecao(n, ids.data()), S_OK);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
    }

    struct CasoAgregados {
        DWORD principal;
        std::vector<DWORD> ids;
    };
    const CasoAgregados agregados[] = {
        {1, {3}}, {8, {9, 10}}, {6, {}}, {99, {7}}, {3, {}}, {12, {}}, {1000, {}},
    };
    for (const CasoAgregados& c : agregados) {
        SCOPED_TRACE(c.principal);
        varredura.Zera();
        DWORD n = 0;
        ASSERT_EQ(bens->QuantidadeAgregados(c.principal, &n), S_OK);
        for (const auto& [sql, passos] : varredura.Passos())
            EXPECT_EQ(passos, 0) << sql;
        std::vector<DWORD> ids(n);
        ASSERT_EQ(bens->LeIds(n, ids.data()), S_OK);
        EXPECT_EQ(ids, c.ids);
    }
}

// A movement item names its asset by code (slot 28), once per item: each call finds the
// record of the lowest addition without a pass over the asset table, whether the database has
// the index of the codes or was made before it, and a commit between calls is seen.
TEST_F(Bens, TheLookUpByCodeReadsNoWholeTablePerCall)
{
    // 'MÁQ-01': 7 has the lower addition; 8's code is stored as bytes, which no text equals.
    Sql("INSERT INTO RegBem (IdBem, CodBem, Adicao) VALUES (6, 'MÁQ-01', 2), (7, 'MÁQ-01', 1), "
        "(8, X'303030303039', 0)");
    for (int id = 12; id <= 51; ++id)
        Sql("INSERT INTO RegBem (IdBem, CodBem, Adicao) VALUES (" + std::to_string(id) + ", 'X" + std::to_string(id) +
            "', 0)");
    constexpr std::int64_t kBens = 48;
    PassosDeVarredura varredura;
    auto bens = Aberto<IBens>(CLSID_Bens);

    struct Caso {
        const char* codigo;
        DWORD id;
    };
    // 000001: records 1 (addition 0), 2 (addition 1) and 5 (addition 0, value base AD).
    const Caso antes[] = {{"000001", 1}, {"000003", 4}, {"000002", 3}, {"MÁQ-01", 7}, {"máq-01", 0},
                          {"MÁQ-0", 0},  {"000009", 0}, {"X51", 51},   {"999999", 0}, {"", 0}};
    const Caso depois[] = {{"MÁQ-01", 6}, {"000001", 1}, {"X12", 12}};
    const auto busca = [&](const Caso& caso) {
        ChaveBem chave{};
        std::strcpy(chave.CodBem, caso.codigo);
        DWORD id = 0xEE;
        ASSERT_EQ(bens->BuscaCodigo(&chave, &id), S_OK) << caso.codigo;
        EXPECT_EQ(id, caso.id) << caso.codigo;
    };
    const auto passos = [&] {
        std::int64_t total = 0;
        for (const auto& [sql, n] : varredura.Passos())
            total += n;
        return total;
    };
    for (const bool comIndice : {true, false}) {
        SCOPED_TRACE(comIndice ? "with the index of the codes" : "a database made before it");
        if (!comIndice)
            Sql("DROP INDEX RegBemPorCodigo");
        Sql("UPDATE RegBem SET Adicao = 3 WHERE IdBem = 6");
        varredura.Zera();
        for (const Caso& caso : antes)
            busca(caso);
        // At most one pass over the table for all the calls.
        EXPECT_LE(passos(), kBens);
        // Record 6 becomes the code's first: the next call answers from the new data.
        Sql("UPDATE RegBem SET Adicao = 0 WHERE IdBem = 6");
        varredura.Zera();
        for (const Caso& caso : depois)
            busca(caso);
        EXPECT_LE(passos(), kBens);
    }
}

TEST_F(Bens, ASearchNarrowsTheLastQueryBySetFieldsOnly)
{
    Sql("UPDATE RegBem SET Fornecedor = 55 WHERE IdBem IN (1, 3)");
    auto bens = Aberto<IBens>(CLSID_Bens);
    struct Caso {
        const char* nome;
        void (*prepara)(RegPesquisaBens&);
        std::vector<DWORD> ids;
    };
    const Caso casos[] = {
        {"no bit: everything", [](RegPesquisaBens&) {}, {1, 2, 3, 4, 5}},
        {"description, upper-cased", [](RegPesquisaBens& p) {
             p.CHAVE_PESQUISA = 1ull << 11;
             std::strcpy(p.DESCRICAO, "torno cnc");
         }, {1, 5}},
        {"supplier and history", [](RegPesquisaBens& p) {
             p.CHAVE_PESQUISA = (1ull << 35) | (1ull << 13);
             p.CODFORNECEDOR = 55;
             p.CODHISTORICO = 1;
         }, {1, 3}},
        {"a field without its bit", [](RegPesquisaBens& p) { p.CODFORNECEDOR = 99; }, {1, 2, 3, 4, 5}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RegConsultaBens consulta{};
        consulta.Selecao = 29;
        DWORD n = 0;
        ASSERT_EQ(bens->QuantidadeConsulta(&consulta, &n), S_OK);
        ASSERT_EQ(n, 5u);
        RegPesquisaBens pesquisa{};
        c.prepara(pesquisa);
        ASSERT_EQ(bens->QuantidadePesquisa(&pesquisa, &n), S_OK);
        std::vector<DWORD> ids(n);
        ASSERT_EQ(bens->LeIdsSelecao(n, ids.data()), S_OK);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
    }
    // A change made between the query and the search is searched.
    RegConsultaBens consulta{};
    consulta.Selecao = 29;
    DWORD n = 0;
    ASSERT_EQ(bens->QuantidadeConsulta(&consulta, &n), S_OK);
    Sql("UPDATE RegBem SET Fornecedor = 55 WHERE IdBem = 2");
    RegPesquisaBens pesquisa{};
    pesquisa.CHAVE_PESQUISA = 1ull << 35;
    pesquisa.CODFORNECEDOR = 55;
    ASSERT_EQ(bens->QuantidadePesquisa(&pesquisa, &n), S_OK);
    std::vector<DWORD> ids(n);
    ASSERT_EQ(bens->LeIdsSelecao(n, ids.data()), S_OK);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<DWORD>{1, 2, 3}));
    EXPECT_EQ(bens->QuantidadePesquisa(nullptr, &n), E_POINTER);
}

// A listing asks for each group's ids in turn (branches, accounts), then reads the assets of the
// selection one by one, leaving some out: what it is given is what a read of each asset alone
// gives, also after a change of the data between two reads, and whether or not anything is kept.
TEST_F(Bens, AListingsReadsGiveWhatTheReadsOneByOneGive)
{
    // Codes in the reverse order of the ids, the branches in turn.
    Sql("WITH RECURSIVE n(id) AS (SELECT 100 UNION ALL SELECT id + 1 FROM n WHERE id < 899) "
        "INSERT INTO RegBem (IdBem, CodBem, Adicao, Tipo, Filial, Especie, ContaPatrimonial, Descricao) "
        "SELECT id, printf('L%05d', 1000 - id), 0, 0, 1 + id % 3, id, 3 + id % 2, 'Bem ' || id FROM n");
    struct Grupo {
        BYTE selecao;
        WORD filial;
        const char* conta;
        std::size_t antes;   // assets of the fixture listed first
    };
    const Grupo grupos[] = {{29, 1, "", 4}, {29, 2, "", 1}, {29, 3, "", 0}, {29, 4, "", 0},
                            {31, 0, "3", 3}, {31, 0, "4", 2}, {31, 0, "9", 0}};
    for (const std::optional<std::size_t> limite : {std::optional<std::size_t>{}, std::optional<std::size_t>{0}}) {
        SCOPED_TRACE(limite ? "nothing kept" : "kept");
        qk::suite::tabelas_guardadas::FixaLimite(limite);
        auto bens = Aberto<IBens>(CLSID_Bens);
        std::map<WORD, std::vector<DWORD>> porFilial;
        for (const Grupo& grupo : grupos) {
            SCOPED_TRACE(std::to_string(grupo.filial) + grupo.conta);
            RegConsultaBens consulta{};
            consulta.Selecao = grupo.selecao;
            consulta.Filial = grupo.filial;
            std::strcpy(consulta.IdGrupo, grupo.conta);
            DWORD n = 0;
            ASSERT_EQ(bens->QuantidadeConsulta(&consulta, &n), S_OK);
            std::vector<DWORD> ids(n);
            ASSERT_EQ(bens->LeIdsSelecao(n, ids.data()), S_OK);
            // Every third asset of 100 to 899 for a branch, every second for an account.
            const std::size_t proprios = grupo.filial == 4 || grupo.conta[0] == '9' ? 0 : grupo.selecao == 29 ? 266 : 400;
            EXPECT_GE(ids.size(), grupo.antes + proprios);
            EXPECT_LE(ids.size(), grupo.antes + proprios + 1);
            for (std::size_t k = grupo.antes + 1; k < ids.size(); ++k)
                EXPECT_GT(ids[k - 1], ids[k]) << "in code order";
            for (std::size_t k = 0; k < ids.size(); ++k) {
                if (k % 7 == 3)
                    continue;   // left out by the listing
                if (k == 40)
                    Sql("UPDATE RegBem SET Descricao = 'Mudou' WHERE IdBem = " + std::to_string(ids[100]));
                SCOPED_TRACE(ids[k]);
                RegBem lido{};
                ASSERT_EQ(bens->LeBem(ids[k], &lido), S_OK);
                RegBem sozinho{};
                WORD naoEncontrado = 1;
                ASSERT_EQ(bens->LeBemCalculo(&naoEncontrado, 0, ids[k], &sozinho), S_OK);
                EXPECT_EQ(std::memcmp(&lido, &sozinho, sizeof lido), 0);
            }
            porFilial[grupo.filial] = ids;
            if (!ids.empty()) {
                RegBem lido{};
                ASSERT_EQ(bens->LeBem(ids[100], &lido), S_OK);
                EXPECT_EQ(TextoEm(&lido, offsetof(RegBem, Descricao)), "Mudou");
            }
        }
        // An asset moved to another branch is listed there at the next query.
        Sql("UPDATE RegBem SET Filial = 3 WHERE IdBem = 4");
        RegConsultaBens consulta{};
        consulta.Selecao = 29;
        consulta.Filial = 3;
        DWORD n = 0;
        ASSERT_EQ(bens->QuantidadeConsulta(&consulta, &n), S_OK);
        std::vector<DWORD> ids(n);
        ASSERT_EQ(bens->LeIdsSelecao(n, ids.data()), S_OK);
        ASSERT_EQ(ids.size(), porFilial[3].size() + 1);
        EXPECT_EQ(ids.front(), 4u);
        Sql("UPDATE RegBem SET Filial = 1 WHERE IdBem = 4");
        Sql("UPDATE RegBem SET Descricao = 'Bem ' || IdBem WHERE IdBem >= 100");
    }
    qk::suite::tabelas_guardadas::FixaLimite(std::nullopt);
}

TEST_F(Bens, MarksAndTablesSucceed)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    for (HRESULT hr : {bens->Prepara(1), bens->Marca73(), bens->Marca79(), bens->RecebeErro("erro"),
                       bens->DefineTabelaPlano(0, nullptr), bens->DefineTabelaGerencial(0, nullptr)})
        EXPECT_EQ(hr, S_OK);
}

// The dates record: the asset's start of use at +14; an asset that does not exist fails.
TEST_F(Bens, TheDatesRecordCarriesTheStartOfUse)
{
    Sql("UPDATE RegBem SET DataInicioUso = 60123 WHERE IdBem = 2");
    auto bens = Aberto<IBens>(CLSID_Bens);
    RegDatasBem datas{};
    ASSERT_EQ(bens->LeDatas(2, &datas), S_OK);
    EXPECT_EQ(Em<WORD>(&datas, 14), 60123);
    EXPECT_EQ(bens->LeDatas(999, &datas), E_FAIL);
    EXPECT_EQ(bens->LeDatas(2, nullptr), E_POINTER);
}

// The key and dates records follow a change of the data between calls: a changed, an added
// and a removed asset.
TEST_F(Bens, TheKeyAndDatesRecordsFollowTheDataBetweenCalls)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    ChaveBem chave{};
    RegDatasBem datas{};
    ASSERT_EQ(bens->LeChave(2, &chave), S_OK);
    ASSERT_EQ(bens->LeDatas(2, &datas), S_OK);
    EXPECT_EQ(bens->LeChave(77, &chave), E_FAIL);

    Sql("UPDATE RegBem SET Atributos = 5, Tipo = 1024, CodBem = 'NOVO', DataInicioUso = 60200 WHERE IdBem = 2");
    Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, DataInicioUso) VALUES (77, 'B77', 9, 512, 60300)");
    Sql("DELETE FROM RegBem WHERE IdBem = 1");
    ASSERT_EQ(bens->LeChave(2, &chave), S_OK);
    EXPECT_EQ(chave.Atributos, 5u);
    EXPECT_EQ(chave.Tipo, 1024);
    EXPECT_EQ(TextoEm(chave.CodBem, 0, sizeof chave.CodBem), "NOVO");
    ASSERT_EQ(bens->LeDatas(2, &datas), S_OK);
    EXPECT_EQ(datas.DataInicioUso, 60200);
    ASSERT_EQ(bens->LeChave(77, &chave), S_OK);
    EXPECT_EQ(chave.Tipo, 512);
    ASSERT_EQ(bens->LeDatas(77, &datas), S_OK);
    EXPECT_EQ(datas.DataInicioUso, 60300);
    EXPECT_EQ(bens->LeChave(1, &chave), E_FAIL);
    EXPECT_EQ(bens->LeDatas(1, &datas), E_FAIL);
}

TEST_F(Bens, TheListRecordsMirrorTheAssetRecordsAndTheirOwnFieldsStayEmpty)
{
    Sql("UPDATE RegBem SET Quantidade = 2.5, DataInicioUso = 60100, IndicadorCredito = 3, MesPisCofins = 2100, "
        "Complemento = 'NF 123' WHERE IdBem = 3");
    auto bens = Aberto<IBens>(CLSID_Bens);
    DWORD n = 0;
    ASSERT_EQ(bens->QuantidadeLista(&n), S_OK);
    ASSERT_EQ(n, 5u);
    std::vector<RegBemCompleto> lista(n + 1);
    ASSERT_EQ(bens->LeLista(n + 1, lista.data()), S_OK);
    RegBem bem{};
    ASSERT_EQ(bens->LeBem(3, &bem), S_OK);
    const RegBemCompleto& r = lista[2];
    EXPECT_EQ(Em<DWORD>(&r, 0), 3u);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&r) + 4, &bem, 108), 0) << "+4..+111 mirror RegBem +0..+107";
    EXPECT_EQ(TextoEm(&r, 124, 82), "Monitor");
    EXPECT_EQ(TextoEm(&r, 1030, 100), "Monitor");
    EXPECT_EQ(TextoEm(&r, 930, 100), "NF 123");
    EXPECT_EQ(Em<WORD>(&r, 206), 60100);
    EXPECT_EQ(Em<double>(&r, 222), 2.5);
    EXPECT_EQ(Em<WORD>(&r, 858), 3);
    EXPECT_EQ(Em<WORD>(&r, 894), 2100);
    EXPECT_EQ(TextoEm(&r, 910, 20), "") << "the species text is the loader's";
    EXPECT_EQ(Em<DWORD>(&lista[5], 0), 0u) << "a larger array keeps its extra records zero";
}

// The list's count is kept between loads while the data is unchanged: each change is
// counted at the next call, and so is an uncommitted one of the stand-ins' own connection.
TEST_F(Bens, TheListCountFollowsEveryChangeOfTheTable)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    const auto banco = suite::UltimoBancoAberto();
    ASSERT_TRUE(banco);
    const struct {
        std::vector<const char*> sql;
        DWORD esperado;
    } passos[] = {
        {{}, 5},
        {{"INSERT INTO RegBem (IdBem, CodBem, Atributos) VALUES (90, 'N90', 1)"}, 6},
        {{"DELETE FROM RegBem WHERE IdBem IN (1, 2)"}, 4},
        {{"BEGIN", "INSERT INTO RegBem (IdBem, CodBem, Atributos) VALUES (91, 'N91', 1)"}, 5},
        {{"ROLLBACK"}, 4},
    };
    for (const auto& passo : passos) {
        SCOPED_TRACE(passo.esperado);
        for (const char* sql : passo.sql)
            banco->Executa(sql);
        for (int vez = 0; vez < 2; ++vez) {
            DWORD n = 0;
            ASSERT_EQ(bens->QuantidadeLista(&n), S_OK);
            EXPECT_EQ(n, passo.esperado);
        }
    }
}

TEST_F(Bens, TheFullRecordOfAListedAssetAndItsMissingCiapMark)
{
    Sql("INSERT INTO BemSemCiap (IdBem) VALUES (4)");
    auto bens = Aberto<IBens>(CLSID_Bens);
    for (bool depoisDaLista : {false, true}) {
        if (depoisDaLista) {
            std::vector<RegBemCompleto> lista(5);
            ASSERT_EQ(bens->LeLista(5, lista.data()), S_OK);
        }
        RegBemCompleto r{};
        r.IdBem = 2;
        RegBem bem{};
        EXPECT_EQ(bens->LeBemDaLista(&r, &bem), S_OK);
        EXPECT_EQ(TextoEm(&bem, 124), "Retrofit do torno");
        r.IdBem = 4;
        EXPECT_EQ(bens->LeBemDaLista(&r, &bem), kCiapAusente);
        EXPECT_EQ(TextoEm(&bem, 124), "Licença CAD") << "the record is written all the same";
        r.IdBem = 99;
        EXPECT_EQ(bens->LeBemDaLista(&r, &bem), E_FAIL);
    }
}

TEST_F(Bens, TheListAnswersTheDataOfItsOwnReadUntilTheNextOne)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    std::vector<RegBemCompleto> lista(5);
    ASSERT_EQ(bens->LeLista(5, lista.data()), S_OK);
    Sql("UPDATE RegBem SET Descricao = 'Torno revisado' WHERE IdBem = 1");
    RegBem bem{};
    ASSERT_EQ(bens->LeBem(1, &bem), S_OK);
    EXPECT_EQ(TextoEm(&bem, 124), "Torno CNC");
    ASSERT_EQ(bens->LeLista(5, lista.data()), S_OK);
    EXPECT_EQ(TextoEm(&lista[0], 124, 82), "Torno revisado") << "a new read sees the change";
    ASSERT_EQ(bens->LeBem(1, &bem), S_OK);
    EXPECT_EQ(TextoEm(&bem, 124), "Torno revisado");
    auto outro = Aberto<IBens>(CLSID_Bens);
    ASSERT_EQ(outro->LeBem(1, &bem), S_OK) << "an instance without a list reads the database";
}

// A listing announces its blocks of assets (slot 179), the next one with each: the reads of
// an announced asset give what the database holds, also after a change between two of them,
// and an asset of the block without a record fails as before.
TEST_F(Bens, AnAnnouncedBlockAnswersItsAssetsAsTheDatabaseDoes)
{
    Sql("INSERT INTO BemSemCiap (IdBem) VALUES (4)");
    auto bens = Aberto<IBens>(CLSID_Bens);
    const DWORD bloco[] = {4, 99, 2};
    const DWORD seguinte[] = {1, 3};
    ASSERT_EQ(bens->AnunciaBens(3, bloco, 2, seguinte), S_OK);
    RegBemCompleto r{};
    RegBem bem{};
    r.IdBem = 2;
    EXPECT_EQ(bens->LeBemDaLista(&r, &bem), S_OK);
    EXPECT_EQ(TextoEm(&bem, 124), "Retrofit do torno");
    r.IdBem = 4;
    EXPECT_EQ(bens->LeBemDaLista(&r, &bem), kCiapAusente);
    EXPECT_EQ(TextoEm(&bem, 124), "Licença CAD");
    r.IdBem = 99;
    EXPECT_EQ(bens->LeBemDaLista(&r, &bem), E_FAIL) << "an asset of the block without a record";

    Sql("UPDATE RegBem SET Descricao = 'Retrofit revisado' WHERE IdBem = 2");
    Sql("DELETE FROM BemSemCiap");
    r.IdBem = 2;
    EXPECT_EQ(bens->LeBemDaLista(&r, &bem), S_OK);
    EXPECT_EQ(TextoEm(&bem, 124), "Retrofit revisado") << "a change after the block's read";
    r.IdBem = 4;
    EXPECT_EQ(bens->LeBemDaLista(&r, &bem), S_OK);

    // The next block was read ahead before the change.
    Sql("UPDATE RegBem SET Descricao = 'Torno revisado' WHERE IdBem = 1");
    ASSERT_EQ(bens->AnunciaBens(2, seguinte, 0, nullptr), S_OK);
    r.IdBem = 1;
    EXPECT_EQ(bens->LeBemDaLista(&r, &bem), S_OK);
    EXPECT_EQ(TextoEm(&bem, 124), "Torno revisado");
    ASSERT_EQ(bens->LeBem(3, &bem), S_OK);
    EXPECT_EQ(TextoEm(&bem, 124), "Monitor");
}

// A reader of the whole list once (slot 148) gets the parts slot 147 gives, read in sequence,
// out of it, and with a change between two parts.
TEST_F(Bens, TheListReadOnceGivesThePartsOfTheListKept)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    const auto partes = [&](IBens& leitor, bool deUmaVez, const std::vector<DWORD>& inicios) {
        std::vector<std::vector<RegBemCompleto>> lidas;
        for (const DWORD inicio : inicios) {
            std::vector<RegBemCompleto> parte(2);
            DWORD n = 9;
            EXPECT_EQ(deUmaVez ? leitor.LeParteListaDeUmaVez(inicio, 2, parte.data(), &n)
                               : leitor.LeParteLista(inicio, 2, parte.data(), &n),
                      S_OK);
            parte.resize(n);
            lidas.push_back(parte);
        }
        return lidas;
    };
    const auto iguais = [](const std::vector<std::vector<RegBemCompleto>>& a,
                           const std::vector<std::vector<RegBemCompleto>>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].size() != b[i].size() ||
                (!a[i].empty() && std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(RegBemCompleto)) != 0))
                return false;
        return true;
    };
    Sql("INSERT INTO ComplementoListaBem (IdBem, Valor2, ValorEmIndice) VALUES (3, 77, 88)");
    for (const std::vector<DWORD>& inicios : {std::vector<DWORD>{0, 2, 4, 6}, std::vector<DWORD>{0, 1, 3, 0}}) {
        auto outro = Aberto<IBens>(CLSID_Bens);
        const auto esperadas = partes(*outro, false, inicios);
        EXPECT_TRUE(iguais(partes(*bens, true, inicios), esperadas));
    }
    // A change between two parts: the next part is that of the list as it is now.
    std::vector<RegBemCompleto> parte(2);
    DWORD n = 0;
    ASSERT_EQ(bens->LeParteListaDeUmaVez(0, 2, parte.data(), &n), S_OK);
    Sql("DELETE FROM RegBem WHERE IdBem = 1");
    ASSERT_EQ(bens->LeParteListaDeUmaVez(2, 2, parte.data(), &n), S_OK);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(parte[0].IdBem, 4u) << "the third asset of the list now";
    RegBem bem{};
    EXPECT_EQ(bens->LeBem(1, &bem), E_FAIL);
}

TEST_F(Bens, PisCofinsHistoryInTaskMemoryAndTheLastErrorTextReceived)
{
    Sql("INSERT INTO ItemHistoricoPisCofins (ChaveBem, Ordem, IndicadorCredito, Mes, Excluido) VALUES "
        "(11, 2, 4, 2110, 's'), (11, 1, 2, 2100, 'n'), (12, 1, 3, 2000, 'n')");
    auto bens = Aberto<IBens>(CLSID_Bens);
    WORD reservado = 9;
    WORD n = 0;
    ItemHistoricoPisCofins* itens = nullptr;
    ASSERT_EQ(bens->LeHistoricoPisCofins(11, &reservado, &n, &itens), S_OK);
    ASSERT_EQ(n, 2);
    ASSERT_NE(itens, nullptr);
    EXPECT_EQ(reservado, 0);
    EXPECT_EQ(Em<WORD>(&itens[0], 4), 2);
    EXPECT_EQ(Em<WORD>(&itens[0], 40), 2100);
    EXPECT_EQ(Em<char>(&itens[1], 46), 's');
    CoTaskMemFree(itens);
    itens = reinterpret_cast<ItemHistoricoPisCofins*>(1);
    ASSERT_EQ(bens->LeHistoricoPisCofins(77, &reservado, &n, &itens), S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(itens, nullptr);

    suite::LimpaUltimoErroRecebido();
    EXPECT_EQ(suite::UltimoErroRecebido(), std::nullopt);
    char texto[256] = "Falha na carga";
    EXPECT_EQ(bens->RecebeErro(texto), S_OK);
    EXPECT_EQ(suite::UltimoErroRecebido(), "Falha na carga");
}

// ---- Transactions ------------------------------------------------------------------------------

// The flag word of a transaction of kind `tipo`.
constexpr DWORD Flags(DWORD tipo, bool ativa, DWORD partes = 0)
{
    return (tipo << 1) | (ativa ? 1u : 0u) | partes;
}

class Transacoes : public EmpresaTeste {
protected:
    Transacoes()
    {
        const struct {
            int id, bem;
            WORD dia;
            DWORD flags;
        } linhas[] = {
            {1, 4, Dia(10, 3, 2023), Flags(11, true, 0x10000)},
            {2, 4, Dia(5, 1, 2023), Flags(5, true)},
            {3, 4, Dia(20, 3, 2023), Flags(11, false)},
            {4, 3, Dia(28, 6, 2024), Flags(7, true)},
            {5, 1, Dia(10, 10, 2022), Flags(9, true)},
            {6, 1, Dia(15, 11, 2022), Flags(20, true)},
        };
        for (const auto& l : linhas)
            Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, FilialOrigem, FilialDestino, "
                "ContaPatrimonialOrigem, ContaPatrimonialDestino, Historico, Complemento, Montantes_0, Valores_14) "
                "VALUES (" + std::to_string(l.id) + ", " + std::to_string(l.bem) + ", " + std::to_string(l.dia) +
                ", " + std::to_string(l.flags) + ", 1, 2, 3, 4, 4, 'Para a filial Campinas', 1234500, -1)");
    }

    static WORD Dia(int d, int m, int a) { return DmaDeDiaMesAno(d, m, a); }
    static WORD Mes(int m, int a) { return MaDeMesAno(m, a); }
};

TEST_F(Transacoes, OneTransactionByIdAndAScanEndsAtTheFirstMissingId)
{
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    RegTransacao t{};
    ASSERT_EQ(transacoes->LeTransacao(1, &t), S_OK);
    EXPECT_EQ(Em<WORD>(&t, 0), Dia(10, 3, 2023));
    EXPECT_EQ(Em<DWORD>(&t, 2), Flags(11, true, 0x10000));
    EXPECT_EQ(Em<DWORD>(&t, 6), 4u);
    EXPECT_EQ(Em<WORD>(&t, 10), 1);
    EXPECT_EQ(Em<DWORD>(&t, 12), 3u);
    EXPECT_EQ(Em<WORD>(&t, 24), 2);
    EXPECT_EQ(Em<DWORD>(&t, 26), 4u);
    EXPECT_EQ(Em<WORD>(&t, 50), 4);
    EXPECT_EQ(TextoEm(&t, 52), "Para a filial Campinas");
    EXPECT_EQ(Em<std::int64_t>(&t, 324), 1234500);
    EXPECT_EQ(Em<std::int64_t>(&t, 476), -1);
    EXPECT_EQ(Em<DWORD>(&t, 496), 1u);

    DWORD id = 1;
    while (transacoes->LeTransacao(id, &t) == S_OK)
        ++id;
    EXPECT_EQ(id, 7u);
    EXPECT_LT(transacoes->LeTransacao(7, &t), 0);
}

// After an asset's selection its transactions are read as they are in the table: the same
// bytes as a read of each by itself, a transaction of another asset too, and a change made
// after the selection.
TEST_F(Transacoes, ReadsAfterAnAssetsSelectionAreTheTablesRecords)
{
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    std::vector<RegTransacao> sozinhas;
    for (DWORD id = 1; id <= 6; ++id) {
        RegTransacao t{};
        ASSERT_EQ(transacoes->LeTransacao(id, &t), S_OK);
        sozinhas.push_back(t);
    }
    DWORD n = 0;
    ASSERT_EQ(transacoes->QuantidadeDoBem(4, &n, nullptr), S_OK);
    ASSERT_EQ(n, 3u);
    for (DWORD id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        RegTransacao t{};
        ASSERT_EQ(transacoes->LeTransacao(id, &t), S_OK);
        EXPECT_EQ(std::memcmp(&t, &sozinhas[id - 1], sizeof t), 0);
    }
    Sql("UPDATE RegTransacao SET Complemento = 'Alterado' WHERE IdTransacao = 1");
    RegTransacao t{};
    ASSERT_EQ(transacoes->LeTransacao(1, &t), S_OK);
    EXPECT_EQ(TextoEm(&t, 52), "Alterado");
    Sql("DELETE FROM RegTransacao WHERE IdTransacao = 2");
    EXPECT_EQ(transacoes->LeTransacao(2, &t), E_FAIL);
    ASSERT_EQ(transacoes->QuantidadeDoBem(4, &n, nullptr), S_OK);   // the same asset again
    EXPECT_EQ(n, 2u);
}

TEST_F(Transacoes, TheAssetsTransactionsInDateOrderThroughEachCountSlot)
{
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    const std::vector<DWORD> esperados{2, 1, 3};   // inactive ones included: the caller looks
    std::function<HRESULT(DWORD*)> contagens[] = {
        [&](DWORD* n) { DWORD r = 9; const HRESULT hr = transacoes->QuantidadeDoBem(4, n, &r); EXPECT_EQ(r, 0u); return hr; },
        [&](DWORD* n) { DWORD r = 9; return transacoes->QuantidadeParaMovimentos(4, n, &r); },
        [&](DWORD* n) { return transacoes->QuantidadeParaResidual(4, 0xFFFF, n); },
    };
    for (auto& conta : contagens) {
        DWORD n = 0;
        ASSERT_EQ(conta(&n), S_OK);
        ASSERT_EQ(n, 3u);
        std::vector<DWORD> ids(n);
        ASSERT_EQ(transacoes->LeIds(n, ids.data()), S_OK);
        EXPECT_EQ(ids, esperados);
    }
    DWORD n = 9;
    ASSERT_EQ(transacoes->QuantidadeDoBem(2, &n, nullptr), S_OK);
    EXPECT_EQ(n, 0u);
}

// The count slots bring the asset's records with its ids: a read of one of them gives what a
// read without the selection gives, and data changed since the selection is read anew.
TEST_F(Transacoes, AReadAfterTheAssetsSelectionGivesTheDatasRecord)
{
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    auto outro = Aberto<ITransacoes>(CLSID_Transacoes);
    DWORD n = 0;
    ASSERT_EQ(transacoes->QuantidadeDoBem(4, &n, nullptr), S_OK);
    ASSERT_EQ(n, 3u);
    for (const DWORD id : {1u, 3u, 2u, 5u}) {   // out of order, and one of another asset
        RegTransacao selecionada{};
        RegTransacao lida{};
        ASSERT_EQ(transacoes->LeTransacao(id, &selecionada), S_OK) << id;
        ASSERT_EQ(outro->LeTransacao(id, &lida), S_OK) << id;
        EXPECT_EQ(std::memcmp(&selecionada, &lida, sizeof lida), 0) << id;
    }
    Sql("UPDATE RegTransacao SET Data = Data + 1 WHERE IdTransacao = 1");
    RegTransacao t{};
    ASSERT_EQ(transacoes->LeTransacao(1, &t), S_OK);
    EXPECT_EQ(Em<WORD>(&t, 0), Dia(10, 3, 2023) + 1);
    Sql("DELETE FROM RegTransacao WHERE IdTransacao = 3");
    EXPECT_EQ(transacoes->LeTransacao(3, &t), E_FAIL);

    // An uncommitted write of the stand-ins' own connection is read; after its rollback the
    // data is the selection's again.
    ASSERT_EQ(transacoes->QuantidadeDoBem(4, &n, nullptr), S_OK);
    const auto banco = suite::UltimoBancoAberto();
    ASSERT_TRUE(banco);
    banco->Executa("BEGIN");
    banco->Executa("UPDATE RegTransacao SET Data = 1 WHERE IdTransacao = 2");
    ASSERT_EQ(transacoes->LeTransacao(2, &t), S_OK);
    EXPECT_EQ(Em<WORD>(&t, 0), 1);
    banco->Executa("ROLLBACK");
    ASSERT_EQ(transacoes->LeTransacao(2, &t), S_OK);
    EXPECT_EQ(Em<WORD>(&t, 0), Dia(5, 1, 2023));
}

// Selects asset `bem` through `transacoes`, its transactions' ids into `ids`, and reads each
// of them after the selection: the record it gives is the one a read of it alone (through
// `sozinha`) gives.
void SelecionaEConfere(ITransacoes* transacoes, ITransacoes* sozinha, DWORD bem, std::vector<DWORD>& ids)
{
    DWORD n = 99;
    ASSERT_EQ(transacoes->QuantidadeDoBem(bem, &n, nullptr), S_OK);
    ids.assign(n, 0);
    if (n > 0) {
        ASSERT_EQ(transacoes->LeIds(n, ids.data()), S_OK);
    }
    for (const DWORD id : ids) {
        RegTransacao selecionada{};
        RegTransacao lida{};
        ASSERT_EQ(transacoes->LeTransacao(id, &selecionada), S_OK) << id;
        ASSERT_EQ(sozinha->LeTransacao(id, &lida), S_OK) << id;
        ASSERT_EQ(std::memcmp(&selecionada, &lida, sizeof lida), 0) << id;
    }
}

// A listing selects asset after asset (past 1024 of them at one data version the records come
// from the table read whole): each selection is the asset's transactions in (day, id) order,
// none of an asset whose id is another's beyond 32 bits, each record what a read of it alone
// gives; a write, a delete and an insert are seen at the next selection. The same whether the
// table is kept for the process, kept after the summaries of every transaction (read then
// from the summaries and the columns they do not hold), read in ranges of assets while the
// selections go on (with the summaries or without), read for the stand-in alone (the limit
// would not keep it), or not read whole at all (larger than the limit).
TEST_F(Transacoes, ManyAssetsSelectionsGiveEachAssetsTransactionsAndSeeAWrite)
{
    struct Caso {
        const char* nome;
        std::optional<std::size_t> limite;   // of what the process keeps; none: the default
        bool resumos = false;                // the summaries read first, at each data version
        std::size_t linhasPorParte = 0;      // rows of a part of a read in parts (0: the default)
    };
    // The table: 1,952 records of 526 bytes, about 1 MB.
    const Caso casos[] = {
        {"kept for the process", std::nullopt},
        {"kept for the process after the summaries", std::nullopt, true},
        {"read in ranges while selected", std::nullopt, false, 100},
        {"read in ranges while selected, after the summaries", std::nullopt, true, 100},
        {"read for the stand-in alone", std::size_t{5} << 18},   // 1.25 MB: values 0.94 MB
        {"asset by asset", std::size_t{1} << 19},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        qk::suite::tabelas_guardadas::FixaLimite(caso.limite);
        qk::suite::BancoSuite::FixaLinhasPorParte(caso.linhasPorParte);
        Sql("DELETE FROM RegTransacao");
        // Asset a (100 to 1400) has a % 4 transactions, id 10000 + 4a + k, the later k the earlier day.
        Sql("WITH RECURSIVE n(a) AS (SELECT 100 UNION ALL SELECT a + 1 FROM n WHERE a < 1400), "
            "j(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM j WHERE k < 2) "
            "INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, Complemento, Montantes_0, Montantes_1, "
            "Montantes_2, Montantes_3, FilialOrigem, ContaPatrimonialOrigem, ContaGerencialOrigem, PlantaOrigem, "
            "LocalOrigem, FilialDestino, ContaPatrimonialDestino, ContaGerencialDestino, Var1511, Valores_14) "
            "SELECT 10000 + 4 * a + k, a, 50000 - k, 23, 'T' || a || '-' || k, a * 100 + k, a * 10 + k, a + k, "
            "-a, k + 1, a + 1, a + 2, k + 3, k + 4, k + 5, a + 6, a + 7, k / 4.0, a * 1000 FROM n, j WHERE k < a % 4");
        // A record keeps the asset in 32 bits: with one beyond them the summaries, and the
        // table read in ranges, are refused (their cases read the table whole without it).
        if (!caso.resumos && caso.linhasPorParte == 0)
            Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos) VALUES (9999, 4294967446, 50000, 23)");
        std::map<DWORD, std::vector<DWORD>> esperados;
        for (DWORD a = 100; a <= 1400; ++a)
            for (DWORD k = a % 4; k-- > 0;)
                esperados[a].push_back(10000 + 4 * a + k);

        auto sozinha = Aberto<ITransacoes>(CLSID_Transacoes);   // reads each record by its id alone
        // A pass through a stand-in; a new one, as the next request has, finds what the first
        // kept at the data version, or that the process could not keep it.
        const auto confere = [&](ITransacoes* transacoes) {
            if (caso.resumos) {
                DWORD n = 0;
                RegTransacaoCompleto* resumos = nullptr;
                ASSERT_EQ(transacoes->LeResumos(&n, &resumos), S_OK);
                CoTaskMemFree(resumos);
            }
            for (DWORD a = 95; a <= 1405; ++a) {
                SCOPED_TRACE(a);
                const auto e = esperados.find(a);
                const std::vector<DWORD> ids = e == esperados.end() ? std::vector<DWORD>{} : e->second;
                std::vector<DWORD> lidos;
                ASSERT_NO_FATAL_FAILURE(SelecionaEConfere(transacoes, sozinha.Get(), a, lidos));
                ASSERT_EQ(lidos, ids);
            }
        };
        auto primeira = Aberto<ITransacoes>(CLSID_Transacoes);
        confere(primeira.Get());
        confere(Aberto<ITransacoes>(CLSID_Transacoes).Get());
        // Asset 151's first transaction moves to its last day; one of asset 147's goes; asset
        // 152, which had none, gets one.
        Sql("UPDATE RegTransacao SET Data = 50001 WHERE IdTransacao = 10606");
        Sql("DELETE FROM RegTransacao WHERE IdTransacao = 10589");
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos) VALUES (20000, 152, 40000, 23)");
        ASSERT_EQ(esperados[151], (std::vector<DWORD>{10606, 10605, 10604}));
        esperados[151] = {10605, 10604, 10606};
        esperados[147] = {10590, 10588};
        esperados[152] = {20000};
        confere(primeira.Get());
        confere(Aberto<ITransacoes>(CLSID_Transacoes).Get());
    }
    qk::suite::tabelas_guardadas::FixaLimite(std::nullopt);
    qk::suite::BancoSuite::FixaLinhasPorParte(0);
}

// A stand-in let go while its table is read in ranges beside its selections ends that read
// (no thread left reading, no lock held: a write goes through at once), and the next stand-in
// selects each asset's transactions as a read of them alone gives them.
TEST_F(Transacoes, AStandInLetGoWhileItsTableIsReadInRangesEndsTheRead)
{
    qk::suite::BancoSuite::FixaLinhasPorParte(100);
    Sql("DELETE FROM RegTransacao");
    Sql("WITH RECURSIVE n(a) AS (SELECT 1 UNION ALL SELECT a + 1 FROM n WHERE a < 3000) "
        "INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, Montantes_0) "
        "SELECT a, a / 2, 50000 - a % 7, 23, a * 10 FROM n");
    for (const DWORD selecionados : {1100u, 1200u, 1499u}) {
        SCOPED_TRACE(selecionados);
        {
            auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
            for (DWORD a = 1; a <= selecionados; ++a) {
                DWORD n = 0;
                ASSERT_EQ(transacoes->QuantidadeDoBem(a, &n, nullptr), S_OK);
                ASSERT_EQ(n, a == 1500 ? 1u : 2u) << a;
            }
        }
        // No reader holds the file: a write needs no wait.
        sqlite3* escritor = nullptr;
        ASSERT_EQ(sqlite3_open((Pasta() / "suite.db").c_str(), &escritor), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(escritor, "UPDATE RegTransacao SET Montantes_1 = Montantes_1 + 1 WHERE IdTransacao = 7",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(escritor);
    }
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    auto sozinha = Aberto<ITransacoes>(CLSID_Transacoes);
    for (DWORD a = 1; a <= 1500; ++a) {
        std::vector<DWORD> ids;
        ASSERT_NO_FATAL_FAILURE(SelecionaEConfere(transacoes.Get(), sozinha.Get(), a, ids)) << a;
    }
    qk::suite::BancoSuite::FixaLinhasPorParte(0);
}

// A listing announces its blocks of assets (slot 11), the next one with each: an announced
// asset's selection gives the records the database holds in their order, also after a change.
TEST_F(Transacoes, AnAnnouncedBlockGivesEachAssetsTransactionsAndSeesAWrite)
{
    const auto doBem = [](ITransacoes& t, DWORD idBem) {
        DWORD n = 0;
        DWORD reservado = 0;
        EXPECT_EQ(t.QuantidadeDoBem(idBem, &n, &reservado), S_OK);
        std::vector<DWORD> ids(n);
        EXPECT_EQ(t.LeIds(n, ids.data()), S_OK);
        std::vector<std::pair<DWORD, WORD>> lidas;
        for (const DWORD id : ids) {
            RegTransacao r{};
            EXPECT_EQ(t.LeTransacao(id, &r), S_OK);
            lidas.emplace_back(Em<DWORD>(&r, 496), Em<WORD>(&r, 0));
        }
        return lidas;
    };
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    const DWORD bloco[] = {4, 2, 1};
    const DWORD seguinte[] = {3};
    ASSERT_EQ(transacoes->AnunciaBens(3, bloco, 1, seguinte), S_OK);
    for (const DWORD bem : {4u, 2u, 1u}) {
        auto outro = Aberto<ITransacoes>(CLSID_Transacoes);
        EXPECT_EQ(doBem(*transacoes, bem), doBem(*outro, bem)) << bem;
    }
    EXPECT_EQ(doBem(*transacoes, 4).size(), 3u);
    EXPECT_TRUE(doBem(*transacoes, 2).empty());

    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos) VALUES (7, 1, 1, 1), (8, 3, 2, 1)");
    EXPECT_EQ(doBem(*transacoes, 1).size(), 3u) << "a write after the block's read";
    ASSERT_EQ(transacoes->AnunciaBens(1, seguinte, 0, nullptr), S_OK);
    const auto doTres = doBem(*transacoes, 3);
    ASSERT_EQ(doTres.size(), 2u) << "the block read ahead before the write";
    EXPECT_EQ(doTres[0].first, 8u);
}

TEST_F(Transacoes, PeriodListsCountFiveKindsOfActiveTransactionsByDay)
{
    struct Caso {
        const char* nome;
        WORD primeiro, ultimo;
        ContagensPeriodo contagens;
    };
    const Caso casos[] = {
        {"every year", Mes(1, 2022), Mes(12, 2024), {1, 1, 1, 1, 1}},
        {"March 2023: one active transfer", Mes(3, 2023), Mes(3, 2023), {0, 0, 1, 0, 0}},
        {"2022", Mes(1, 2022), Mes(12, 2022), {0, 0, 0, 1, 1}},
        {"an empty period", Mes(1, 2020), Mes(12, 2020), {0, 0, 0, 0, 0}},
    };
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ContagensPeriodo c{};
        ASSERT_EQ(transacoes->QuantidadesPeriodo(&c, caso.primeiro, caso.ultimo), S_OK);
        EXPECT_EQ(std::memcmp(&c, &caso.contagens, sizeof c), 0)
            << c.Baixas << c.Vendas << c.Transferencias << c.Aglutinacoes << c.Desmembramentos;
    }

    ContagensPeriodo c{};
    ASSERT_EQ(transacoes->QuantidadesPeriodo(&c, Mes(1, 2022), Mes(12, 2024)), S_OK);
    using Lista = HRESULT (ITransacoes::*)(DWORD, RegTransacao*);
    const std::pair<Lista, DWORD> listas[] = {
        {&ITransacoes::LeBaixas, 2}, {&ITransacoes::LeVendas, 4}, {&ITransacoes::LeTransferencias, 1},
        {&ITransacoes::LeAglutinacoes, 6}, {&ITransacoes::LeDesmembramentos, 5},
    };
    for (const auto& [lista, id] : listas) {
        std::array<RegTransacao, 2> registros{};
        ASSERT_EQ((transacoes.Get()->*lista)(2, registros.data()), S_OK);
        EXPECT_EQ(Em<DWORD>(&registros[0], 496), id);
        EXPECT_EQ(Em<DWORD>(&registros[1], 496), 0u) << "one of the kind in the period";
    }
}

// The counts of a period are kept while the data is unchanged: a write-off added to the period
// is counted at the next call, by the stand-in that counted before and by a new one.
TEST_F(Transacoes, PeriodCountsSeeAWriteOffAddedAfterThem)
{
    const ContagensPeriodo antes{1, 1, 1, 1, 1};
    const ContagensPeriodo depois{2, 1, 1, 1, 1};
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    ContagensPeriodo c{};
    ASSERT_EQ(transacoes->QuantidadesPeriodo(&c, Mes(1, 2022), Mes(12, 2024)), S_OK);
    ASSERT_EQ(std::memcmp(&c, &antes, sizeof c), 0);
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos) "
        "SELECT 30000, IdBem, Data, Atributos FROM RegTransacao WHERE IdTransacao = 2");
    auto nova = Aberto<ITransacoes>(CLSID_Transacoes);
    for (ITransacoes* servidor : {transacoes.Get(), nova.Get()}) {
        c = ContagensPeriodo{};
        ASSERT_EQ(servidor->QuantidadesPeriodo(&c, Mes(1, 2022), Mes(12, 2024)), S_OK);
        EXPECT_EQ(std::memcmp(&c, &depois, sizeof c), 0)
            << c.Baixas << c.Vendas << c.Transferencias << c.Aglutinacoes << c.Desmembramentos;
    }
}

TEST_F(Transacoes, ListsBeforeAnyPeriodAreEmptyAndAnUnknownGroupHasNoMembers)
{
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    RegTransacao t{};
    t.IdTransacao = 0xEE;
    ASSERT_EQ(transacoes->LeTransferencias(1, &t), S_OK);
    EXPECT_EQ(Em<DWORD>(&t, 496), 0xEEu);
    EXPECT_EQ(transacoes->PreparaResumos(), S_OK);
    EXPECT_EQ(transacoes->EncerraResumos(), S_OK);
    DWORD n = 9;
    EXPECT_EQ(transacoes->QuantidadeDoGrupo(1, &n), S_OK);
    EXPECT_EQ(n, 0u);
}

TEST_F(Transacoes, SummariesOfEveryTransactionAndTheFullRecordOfOne)
{
    // The summary's accumulated depreciation is the transaction's (+404 and +420); +332, the
    // value in the second measure, stays the record's own.
    Sql("UPDATE RegTransacao SET Var1511 = 2.5, Montantes_1 = 5, Valores_5 = 770, Valores_7 = 7 WHERE IdTransacao = 5");
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    DWORD n = 0;
    RegTransacaoCompleto* resumos = nullptr;
    ASSERT_EQ(transacoes->LeResumos(&n, &resumos), S_OK);
    ASSERT_EQ(n, 6u) << "inactive ones too";
    const RegTransacaoCompleto& r = resumos[4];
    EXPECT_EQ(Em<DWORD>(&r, 0), 5u);
    EXPECT_EQ(Em<WORD>(&r, 4), Dia(10, 10, 2022));
    EXPECT_EQ(Em<DWORD>(&r, 6), Flags(9, true));
    EXPECT_EQ(Em<DWORD>(&r, 10), 1u);
    EXPECT_EQ(Em<WORD>(&r, 14), 1);
    EXPECT_EQ(Em<DWORD>(&r, 16), 3u);
    EXPECT_EQ(Em<DWORD>(&r, 30), 4u);
    EXPECT_EQ(Em<DWORD>(&r, 56), 5u);
    EXPECT_EQ(Em<std::int64_t>(&r, 86), 1234500);
    EXPECT_EQ(Em<std::int64_t>(&r, 122), 777);
    EXPECT_EQ(Em<double>(&r, 232), 2.5);

    RegTransacao t{};
    ASSERT_EQ(transacoes->LeTransacaoDoResumo(&r, &t), S_OK);
    EXPECT_EQ(Em<DWORD>(&t, 496), 5u);
    EXPECT_EQ(Em<std::int64_t>(&t, 332), 5);
    EXPECT_EQ(Em<std::int64_t>(&t, 404), 770);
    RegTransacaoCompleto semRegistro = r;
    semRegistro.IdTransacao = 99;
    EXPECT_EQ(transacoes->LeTransacaoDoResumo(&semRegistro, &t), E_FAIL);
    CoTaskMemFree(resumos);
}

// ---- Calculated values ---------------------------------------------------------------------------

class ValoresCalculados : public EmpresaTeste {
protected:
    ValoresCalculados()
    {
        Sql("INSERT INTO RegValoresCalculados (IdBem, Mes, Var1070, Var1071, Var1072, Var1081, Var1084, Var2401) "
            "VALUES (1, 2124, 3850000000, 96250000, 3208333, 1, 2, 3), (4, 2124, 246000000, 0, 0, 0, 0, 0), "
            "(1, 2123, 3850000000, 93041667, 3208333, 0, 0, 0)");
    }

    com::ComPtr<IValoresCalculados> Abre()
    {
        auto valores = Cria<IValoresCalculados>(CLSID_ValoresCalculados);
        EXPECT_EQ(valores->Abre(Bstr(kEmpresa), 1, 0, 1), S_OK);
        return valores;
    }
};

TEST_F(ValoresCalculados, OneAssetAtOneMonthWithTheMonthReadAs16Bits)
{
    auto valores = Abre();
    const DWORD id = 1;
    const DWORD mes32 = 2124;   // a caller keeps the month in 32 bits
    RegValoresCalculados v{};
    ASSERT_EQ(valores->LeValores(&id, reinterpret_cast<const WORD*>(&mes32), &v, 4), S_OK);
    EXPECT_EQ(Em<std::int64_t>(&v, 10), 3850000000);
    EXPECT_EQ(Em<std::int64_t>(&v, 18), 96250000);
    EXPECT_EQ(Em<std::int64_t>(&v, 50), 3208333);
    EXPECT_EQ(Em<std::int64_t>(&v, 138), 1);
    EXPECT_EQ(Em<std::int64_t>(&v, 210), 2);
    EXPECT_EQ(Em<std::int64_t>(&v, 422), 3);

    const WORD outroMes = 2000;
    EXPECT_EQ(valores->LeValores(&id, &outroMes, &v, 4), E_FAIL);
    EXPECT_EQ(valores->LeValores(nullptr, &outroMes, &v, 4), E_POINTER);
}

TEST_F(ValoresCalculados, AListGivesRecordKForIdKAndZerosForAnAssetWithoutValues)
{
    auto valores = Abre();
    const WORD mes = 2124;
    const std::array<DWORD, 3> ids{4, 9, 1};
    std::array<RegValoresCalculados, 3> lista{};
    std::memset(&lista[1], 0x55, sizeof lista[1]);
    ASSERT_EQ(valores->LeValoresLista(3, &mes, lista.data(), 4, ids.data(), 1, 9), S_OK);
    EXPECT_EQ(Em<std::int64_t>(&lista[0], 10), 246000000);
    EXPECT_EQ(Em<std::int64_t>(&lista[1], 10), 0);
    EXPECT_EQ(Em<std::int64_t>(&lista[1], 453 - 7), 0) << "the whole record zeroed";
    EXPECT_EQ(Em<std::int64_t>(&lista[2], 18), 96250000);
}

// A repeated id gets its record at each place, the month chooses among an asset's records,
// an empty list reads nothing.
TEST_F(ValoresCalculados, AListTakesTheMonthsRecordAtEachPlaceOfItsId)
{
    auto valores = Abre();
    const WORD mes = 2123;
    const std::array<DWORD, 4> ids{1, 4, 1, 1};
    std::array<RegValoresCalculados, 4> lista{};
    ASSERT_EQ(valores->LeValoresLista(4, &mes, lista.data(), 4, ids.data(), 1, 1), S_OK);
    for (const std::size_t k : {0u, 2u, 3u})
        EXPECT_EQ(Em<std::int64_t>(&lista[k], 18), 93041667) << k;
    EXPECT_EQ(Em<std::int64_t>(&lista[1], 10), 0) << "asset 4 has only the next month";
    EXPECT_EQ(valores->LeValoresLista(0, &mes, nullptr, 4, nullptr, 0, 0), S_OK);
    EXPECT_EQ(valores->LeValoresLista(1, &mes, nullptr, 4, ids.data(), 0, 0), E_POINTER);
}

// A long list (a report's account) gives what the reads one by one give: the asset's record
// of that month, zeros for an asset without one, in the list's own order with repeats, and
// a record changed after a first list. With the month kept for the process, and with nothing
// kept (a list of so many assets then reads the month for itself alone).
TEST_F(ValoresCalculados, ALongListGivesWhatTheReadsOneByOneGive)
{
    Sql("WITH RECURSIVE n(id) AS (SELECT 100 UNION ALL SELECT id + 1 FROM n WHERE id < 690) "
        "INSERT INTO RegValoresCalculados (IdBem, Mes, Var1070, Var1071) "
        "SELECT id, 2124, id * 1000, id FROM n UNION ALL SELECT id, 2125, 7, 7 FROM n");
    const WORD mes = 2124;
    std::vector<DWORD> ids;
    for (DWORD id = 695; id >= 95; id -= 1)   // descending, with ids of no record at both ends
        ids.push_back(id);
    ids.push_back(4);   // an asset of the fixture
    ids.push_back(150);
    for (const std::optional<std::size_t> limite : {std::optional<std::size_t>{}, std::optional<std::size_t>{0}}) {
        SCOPED_TRACE(limite ? "nothing kept" : "the month kept");
        qk::suite::tabelas_guardadas::FixaLimite(limite);
        auto valores = Abre();
        // The first list is read asset by asset, the next ones (past 512 assets asked) from the
        // month.
        auto confere = [&] {
            std::vector<RegValoresCalculados> lista(ids.size());
            ASSERT_EQ(valores->LeValoresLista(static_cast<DWORD>(ids.size()), &mes, lista.data(), 4, ids.data(), 1, 999),
                      S_OK);
            for (std::size_t k = 0; k < ids.size(); ++k) {
                SCOPED_TRACE(ids[k]);
                RegValoresCalculados um{};
                if (valores->LeValores(&ids[k], &mes, &um, 4) != S_OK)
                    um = RegValoresCalculados{};
                EXPECT_EQ(std::memcmp(&lista[k], &um, sizeof um), 0);
            }
        };
        confere();
        confere();
        Sql("UPDATE RegValoresCalculados SET Var1070 = 1 WHERE IdBem = 150 AND Mes = 2124");
        confere();
        confere();
        std::vector<RegValoresCalculados> lista(ids.size());
        ASSERT_EQ(valores->LeValoresLista(static_cast<DWORD>(ids.size()), &mes, lista.data(), 4, ids.data(), 1, 999),
                  S_OK);
        EXPECT_EQ(Em<std::int64_t>(&lista.back(), 10), 1);
        EXPECT_EQ(Em<std::int64_t>(&lista[695 - 160], 10), 160000);
        EXPECT_EQ(Em<std::int64_t>(&lista[0], 10), 0) << "asset 695 has no record";
        Sql("UPDATE RegValoresCalculados SET Var1070 = 150000 WHERE IdBem = 150 AND Mes = 2124");
    }
    qk::suite::tabelas_guardadas::FixaLimite(std::nullopt);
}

TEST_F(ValoresCalculados, AMonthRecordIsReadWholeAndAMissingOneAnswersOne)
{
    Sql("INSERT INTO Registro144 (IdBem, Mes, Var2196, Var2190, Var2189, Var2301) VALUES (4, 2124, 123456, 2120, 7, -5)");
    auto valores = Abre();
    Registro144 registro{};
    ASSERT_EQ(valores->LeMes(4, 2124, &registro), S_OK);
    EXPECT_EQ(Em<std::int64_t>(&registro, 0), 123456);
    EXPECT_EQ(Em<WORD>(&registro, 32), 2120);
    EXPECT_EQ(Em<WORD>(&registro, 52), 7);
    EXPECT_EQ(Em<std::int64_t>(&registro, 128), -5);
    Registro144 intacto{};
    intacto.Var2196.int64 = 99;
    EXPECT_EQ(valores->LeMes(4, 2125, &intacto), 1) << "none for that month";
    EXPECT_EQ(intacto.Var2196.int64, 99);
    EXPECT_EQ(valores->LeMes(4, 2124, nullptr), E_POINTER);
}

// Many assets' month records (a report's listing) give what the first reads give: the record
// of that month, 1 and the buffer untouched for an asset without one, whichever month is asked
// in turn; past 512 assets of a month they come from the month read whole, and a write, an
// insert or a delete is seen at the next call.
TEST_F(ValoresCalculados, ManyAssetsMonthRecordsGiveTheTablesRecordsAndSeeAWrite)
{
    Sql("WITH RECURSIVE n(id) AS (SELECT 100 UNION ALL SELECT id + 1 FROM n WHERE id < 700) "
        "INSERT INTO Registro144 (IdBem, Mes, Var2196, Var2190, Var2301) "
        "SELECT id, 2124, id * 1000, id % 500, -id FROM n UNION ALL SELECT id, 2125, 7, 7, 7 FROM n WHERE id % 2 = 0");
    auto valores = Abre();
    // The expected record of (id, month): its three values, or none.
    std::map<std::pair<DWORD, WORD>, std::array<std::int64_t, 3>> esperados;
    for (DWORD id = 100; id <= 700; ++id) {
        esperados[{id, 2124}] = {std::int64_t{id} * 1000, id % 500, -std::int64_t{id}};
        if (id % 2 == 0)
            esperados[{id, 2125}] = {7, 7, 7};
    }
    const auto confere = [&] {
        for (DWORD id = 95; id <= 705; ++id) {
            for (const WORD mes : {WORD{2124}, WORD{2125}}) {
                SCOPED_TRACE(std::to_string(id) + "/" + std::to_string(mes));
                Registro144 r{};
                r.Var2196.int64 = 99;
                const HRESULT hr = valores->LeMes(id, mes, &r);
                const auto e = esperados.find({id, mes});
                if (e == esperados.end()) {
                    ASSERT_EQ(hr, 1);
                    ASSERT_EQ(r.Var2196.int64, 99);
                    continue;
                }
                ASSERT_EQ(hr, S_OK);
                ASSERT_EQ(Em<std::int64_t>(&r, 0), e->second[0]);
                ASSERT_EQ(Em<WORD>(&r, 32), static_cast<WORD>(e->second[1]));
                ASSERT_EQ(Em<std::int64_t>(&r, 128), e->second[2]);
            }
        }
    };
    confere();
    confere();
    Sql("UPDATE Registro144 SET Var2196 = 5 WHERE IdBem = 150 AND Mes = 2124");
    Sql("DELETE FROM Registro144 WHERE IdBem = 160 AND Mes = 2124");
    Sql("INSERT INTO Registro144 (IdBem, Mes, Var2196, Var2190, Var2301) VALUES (703, 2125, 1, 2, 3)");
    esperados[{150, 2124}][0] = 5;
    esperados.erase({160, 2124});
    esperados[{703, 2125}] = {1, 2, 3};
    confere();
    confere();
}

// The records of a month are kept between calls while the data stay the same: a write is seen
// at the next call, and an id beyond 32 bits is not taken for the one it would wrap to.
TEST_F(ValoresCalculados, AWriteIsSeenAtTheNextCallAndWideIdsAreNoAsset)
{
    auto valores = Abre();
    const WORD mes = 2124;
    const DWORD quatro = 4;
    RegValoresCalculados v{};
    ASSERT_EQ(valores->LeValores(&quatro, &mes, &v, 4), S_OK);
    EXPECT_EQ(Em<std::int64_t>(&v, 10), 246000000);
    Sql("UPDATE RegValoresCalculados SET Var1070 = 5 WHERE IdBem = 4 AND Mes = 2124");
    ASSERT_EQ(valores->LeValores(&quatro, &mes, &v, 4), S_OK);
    EXPECT_EQ(Em<std::int64_t>(&v, 10), 5);

    // 2^32 + 7, and -9 (0xFFFFFFF7 as 32 bits).
    Sql("INSERT INTO RegValoresCalculados (IdBem, Mes, Var1070) VALUES (4294967303, 2124, 8), (-9, 2124, 8)");
    for (const DWORD id : {DWORD{7}, DWORD{0xFFFFFFF7}}) {
        EXPECT_EQ(valores->LeValores(&id, &mes, &v, 4), E_FAIL) << id;
        EXPECT_EQ(Em<std::int64_t>(&v, 10), 5) << "the buffer is left as it was";
    }
    Sql("INSERT INTO RegValoresCalculados (IdBem, Mes, Var1070) VALUES (7, 2124, 70)");
    const DWORD sete = 7;
    ASSERT_EQ(valores->LeValores(&sete, &mes, &v, 4), S_OK);
    EXPECT_EQ(Em<std::int64_t>(&v, 10), 70);
    std::array<RegValoresCalculados, 2> lista{};
    const std::array<DWORD, 2> ids{7, 0xFFFFFFF7};
    ASSERT_EQ(valores->LeValoresLista(2, &mes, lista.data(), 4, ids.data(), 1, 9), S_OK);
    EXPECT_EQ(Em<std::int64_t>(&lista[0], 10), 70);
    EXPECT_EQ(Em<std::int64_t>(&lista[1], 10), 0);
    EXPECT_EQ(valores->LeValores(&sete, &mes, nullptr, 4), E_POINTER);
}

}   // namespace
}   // namespace qk::test
