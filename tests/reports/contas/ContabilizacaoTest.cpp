// The accounting posting (report 32), the debit posting listing (report 40) and the monthly
// account values (report 38) through a whole request over a company database made for each
// test (report 32 writes into it).
#include "tests/support/ValorSql.h"
#include "RequisicaoTeste.h"
#include "ZTCPGeradorS/reports/contas/MAContabil.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IArquivoCalculo.h"
#include "idl/suite/IIntegracaoContabil.h"
#include "suite/ServidorSuite.h"


#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace qk::test {
namespace {

namespace fs = std::filesystem;

const WORD kDez = MaDeMesAno(12, 2024);
const WORD kNov = MaDeMesAno(11, 2024);

std::string Dia(int dia, int mes = 12)
{
    return std::to_string(DmaDeDiaMesAno(dia, mes, 2024));
}

// A request whose printed lines are read with the line feeds of a text shown as '~'.
class RequisicaoLinhas : public RequisicaoTeste {
protected:
    static std::vector<std::string> Linhas(const std::string& impresso, std::size_t colunas = 80)
    {
        std::vector<std::string> linhas = Marcadas(impresso, colunas);
        for (std::string& l : linhas) {
            std::replace(l.begin(), l.end(), '\n', '~');
            l.erase(l.find_last_not_of(' ') + 1);
        }
        return linhas;
    }
};

// The accounts, managerial accounts, history and branches of the posting tests: branch 2 is
// the company's, and user 1 sees only branch 1 unless a test says otherwise.
class Lancamentos : public RequisicaoLinhas {
protected:
    Lancamentos()
    {
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 2, 'Filial')");
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial) VALUES (2, 2)");
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Descricao, Tipo) VALUES "
            "('C', 11, '1.1.01', 'Caixa', 'A'), ('C', 12, '2.1.01', 'Fornecedores', 'A'), "
            "('C', 13, '1.2', 'Imobilizado', 'T'), ('C', 14, '1.1.02', 'Bancos', 'A'), "
            "('G', 20, '3', 'Gerencial', 'T'), ('G', 21, '3.1', 'Vendas', 'A'), ('G', 22, '3.2', 'Fábrica', 'A'), "
            "('G', 30, '9', 'Sem grupo', 'A')");
        Sql("INSERT INTO RegHistorico (Codigo, Texto) VALUES (7, 'Aquisição')");
        // Debit lines of accounts under 1.1 and credit lines under 2.1 belong to managerial 3.
        Sql("INSERT INTO RelacionamentoContaGerencial (Ordem, ContaContabil, ContaGerencial, Filial) VALUES "
            "(1, 11, 21, 0), (2, 12, 22, 0)");
        Filiais({1});
    }

    // The branches user 1 may see.
    void Filiais(const std::vector<int>& filiais)
    {
        std::string flags(2000, '0');
        for (int f : filiais)
            flags[static_cast<std::size_t>(2 * f + 1)] = '1';
        Sql("DELETE FROM DEF_FILIAIS_ATIVAS");
        Sql("INSERT INTO DEF_FILIAIS_ATIVAS (Usuario, iFilialUnica, FiliaisAtivas) VALUES (1, 1, x'" + flags + "')");
    }

    struct Lancamento {
        const char* arquivo = "cntb1224.DAT";
        int id = 0;
        int debito = 11;
        int credito = 12;
        int flags = 0;
        int gerencial = 0;
        int dono = 0;                   // the entry of a managerial line
        std::int64_t valor = 1000000;   // 100,00
        int filial = 1;
        std::string data = Dia(10);
        int historico = 0;
        std::string complemento = "";
        int chave = 0;
        int resultado = 0;              // +300
        int resultadoGerencial = 0;     // +304
    };

    void Insere(const Lancamento& l)
    {
        Sql("INSERT INTO RegLancamento (Arquivo, Ordem, Lancamento, Flags, Data, Conta, Filial, ContaDebito, "
            "ContaCredito, ContaGerencial, Historico, Chave, Complemento, Valor, Id, ResultadoLancamento, "
            "ResultadoGerencial) VALUES ('" +
            std::string(l.arquivo) + "', " + std::to_string(++ordem_) + ", " + std::to_string(l.dono) + ", " +
            std::to_string(l.flags) + ", " + l.data + ", 0, " + std::to_string(l.filial) + ", " +
            std::to_string(l.debito) + ", " + std::to_string(l.credito) + ", " + std::to_string(l.gerencial) + ", " +
            std::to_string(l.historico) + ", " + std::to_string(l.chave) + ", '" + l.complemento + "', " +
            std::to_string(l.valor) + ", " + std::to_string(l.id) + ", " + std::to_string(l.resultado) + ", " +
            std::to_string(l.resultadoGerencial) + ")");
    }

    // An integer of the database.
    std::int64_t Valor(const std::string& sql)
    {
        return ValorSql(Pasta() / "suite.db", sql);
    }

    std::int64_t Chave(int id, const char* arquivo = "cntb1224.DAT")
    {
        return Valor("SELECT Chave FROM RegLancamento WHERE Arquivo = '" + std::string(arquivo) +
                     "' AND Id = " + std::to_string(id));
    }

    std::int64_t Postagens() { return Valor("SELECT count(*) FROM RegIntegracaoContabil"); }

    void Periodo(WORD mes, char cntb = 's', char cntp = 'n')
    {
        DEF_DADOS_INFORMADOS dados{};
        dados.dDataInicial = mes;
        dados.cCntb = cntb;
        dados.cCntP = cntp;
        ASSERT_EQ(gerador_->PassaDadosInformados(&dados), S_OK);
    }

    int ordem_ = 0;
};

// ---- Report 32 ---------------------------------------------------------------------------

// Band 1 the entry (id, debit and credit classifications, amount, first complement line),
// band 2 variable 50, band 3 a managerial line, band 10 the two totals.
std::string LayoutContabil()
{
    return CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(2142, 1, 4, 4, 3) +
           ItemLayoutTeste(1507, 1, 8, 11, 7) + ItemLayoutTeste(1502, 1, 16, 11, 7) +
           demo::ItemValor(2141, "v", "", 1, 24, 10) + ItemLayoutTeste(2143, 1, 36, 11, 20) +
           TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(50, 2, 4, 11, 76) + TextoLayoutTeste(3, "3>", 3, 1) +
           ItemLayoutTeste(50, 3, 4, 11, 8) + ItemLayoutTeste(351, 3, 13, 11, 6) +
           demo::ItemValor(2141, "l", "", 3, 24, 10) + TextoLayoutTeste(4, "T>", 10, 1) +
           demo::ItemValor(10001, "d", "", 10, 24, 10) + demo::ItemValor(10002, "c", "", 10, 36, 10);
}

const std::string kTituloContabilizados =
    "2> ~~" + std::string(28, ' ') + "RELAÇÃO DE LANÇAMENTOS CONTABILIZADOS~~";
const std::string kTituloNaoContabilizados =
    "2> ~~" + std::string(28, ' ') + "RELAÇÃO DE LANÇAMENTOS NÃO CONTABILIZADOS~~";

class Contabil : public Lancamentos {
protected:
    Contabil() { Relatorio(32, LayoutContabil()); }

    bool ContabExiste() const { return fs::exists(relatorios_ / "contab.txt"); }
};

// An entry with two debit-side managerial lines ahead of it: posted with its apportionment,
// its key ((5 << 8) | 3) written back, listed with its lines; "contab.txt" is gone.
TEST_F(Contabil, PostsTheEntryWithItsLinesWritesTheKeyBackAndListsIt)
{
    Insere({.id = 3, .flags = 2, .gerencial = 21, .dono = 5, .valor = 600000});
    Insere({.id = 4, .flags = 2, .gerencial = 21, .dono = 5, .valor = 400000});
    Insere({.id = 5, .historico = 7, .complemento = "Nota 12\nsegunda"});
    Insere({.id = 6, .debito = 14, .valor = 250000});
    Periodo(kDez);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> esperado = {
        kTituloContabilizados,
        "1> 5   1.1.01  2.1.01      100,00  Nota 12",
        "3> DÉBITO   3.1             60,00",
        "3> DÉBITO   3.1             40,00",
        "1> 6   1.1.02  2.1.01       25,00",
        "T>                         125,00      125,00",
    };
    EXPECT_EQ(Linhas(r.impresso), esperado);
    EXPECT_EQ(Chave(5), 1283);
    EXPECT_EQ(Chave(6), (6 << 8) | 3);
    EXPECT_EQ(Chave(3), 0) << "lines keep no key";
    EXPECT_EQ(Valor("SELECT Valor FROM RegIntegracaoContabil WHERE Codigo = 1283 AND Mes = " + std::to_string(kDez)),
              1000000);
    EXPECT_EQ(Valor("SELECT Historico FROM RegIntegracaoContabil WHERE Codigo = 1283"), 7);
    EXPECT_EQ(Valor("SELECT count(*) FROM ItemRateioGerencial WHERE Codigo = 1283 AND Conta = 11"), 2);
    EXPECT_FALSE(ContabExiste());
}

// One rejection makes the run false: the rejected entry keeps its code, and every posting of
// both files of the month is reversed (also this run's), except in a month blocked for
// integration.
TEST_F(Contabil, ARejectionWritesItsCodeBackAndReversesBothFilesSparingBlockedMonths)
{
    Filiais({1, 2});
    Sql("UPDATE RegEmpresa SET MesIntegracao = " + std::to_string(kNov) + " WHERE Filial = 2");
    Insere({.id = 1});
    Insere({.id = 2, .debito = 13});   // a title account: rejected with 5
    // Posted by an earlier run: one in cntP of December, one of branch 2 in blocked November.
    Insere({.arquivo = "cntP1224.DAT", .id = 8, .chave = (8 << 8) | 3});
    Insere({.arquivo = "cntP1224.DAT", .id = 9, .filial = 2, .data = Dia(5, 11), .chave = (9 << 8) | 3});
    Sql("INSERT INTO RegIntegracaoContabil (Codigo, Mes, Valor) VALUES (" + std::to_string((8 << 8) | 3) + ", " +
        std::to_string(kDez) + ", 1), (" + std::to_string((9 << 8) | 3) + ", " + std::to_string(kDez) + ", 1)");
    Periodo(kDez);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 0);
    const std::vector<std::string> esperado = {
        kTituloContabilizados,
        "1> 1   1.1.01  2.1.01      100,00",
        "T>                         200,00      200,00",
        kTituloNaoContabilizados,
        "1> 2   1.2     2.1.01      100,00",
        "2> Problema: 5 - Conta débito não é analítica !",
    };
    EXPECT_EQ(Linhas(r.impresso), esperado);
    EXPECT_EQ(Valor("SELECT ResultadoLancamento FROM RegLancamento WHERE Id = 2"), 5);
    EXPECT_EQ(Chave(1), 0) << "this run's posting reversed";
    EXPECT_EQ(Chave(8, "cntP1224.DAT"), 0) << "the other file's posting reversed";
    EXPECT_EQ(Chave(9, "cntP1224.DAT"), (9 << 8) | 3) << "a blocked month is spared";
    EXPECT_EQ(Postagens(), 1);
    EXPECT_FALSE(ContabExiste());
}

// Codes of an earlier run: the entry is not submitted again, and its side comes from its code
// (which of the two texts of code 16 it gets).
TEST_F(Contabil, AnEntryWithAnOldCodeIsListedNotPostedWithTheTextOfItsSide)
{
    Insere({.id = 3, .flags = 2, .gerencial = 21, .dono = 4});
    Insere({.id = 4, .resultadoGerencial = 16});
    Insere({.id = 5, .resultado = 16});
    Insere({.id = 6, .resultado = 12});
    Periodo(kDez);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 0);
    const std::vector<std::string> esperado = {
        kTituloContabilizados,
        "T>                         300,00      300,00",
        kTituloNaoContabilizados,
        "1> 4   1.1.01  2.1.01      100,00",
        "3> DÉBITO   3.1            100,00",
        "2> Problema no gerencial: 16 - Gerencial a débito já existente, verifique os re",
        "1> 5   1.1.01  2.1.01      100,00",
        "2> Problema: 16 - Erro com gerenciais do débito, verificar os relacionamentos g",
        "1> 6   1.1.01  2.1.01      100,00",
        "2> Problema: 12",
    };
    EXPECT_EQ(Linhas(r.impresso), esperado);
    EXPECT_EQ(Postagens(), 0);
}

// Entries of a branch the user may not see, or of an amount not above zero, are neither
// posted, listed nor totalled; the lines gathered for a skipped entry do not go with the next.
TEST_F(Contabil, SkippedEntriesAreNeitherPostedListedNorTotalled)
{
    Insere({.id = 1, .filial = 2});
    Insere({.id = 2, .valor = 0});
    Insere({.id = 3, .flags = 2, .gerencial = 21, .dono = 4});
    Insere({.id = 4, .valor = -5});
    Insere({.id = 5, .valor = 200000});
    Periodo(kDez);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> esperado = {
        kTituloContabilizados,
        "1> 5   1.1.01  2.1.01       20,00",
        "T>                          20,00       20,00",
    };
    EXPECT_EQ(Linhas(r.impresso), esperado);
    EXPECT_EQ(Postagens(), 1);
    EXPECT_EQ(Valor("SELECT count(*) FROM ItemRateioGerencial"), 0);
}

// The "cntb" file when cCntb is 's', then "cntP" only when cCntP is 's' too; "cntP" alone
// otherwise.
TEST_F(Contabil, FilePassesFollowTheTwoFlags)
{
    Insere({.id = 1});
    Insere({.arquivo = "cntP1224.DAT", .id = 2});
    struct Caso {
        char cntb, cntp;
        std::vector<int> postados;
    } casos[] = {{'s', 's', {1, 2}}, {'s', 'n', {1}}, {'n', 'n', {2}}, {'n', 's', {2}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(1, c.cntb) + c.cntp);
        Sql("DELETE FROM RegIntegracaoContabil; UPDATE RegLancamento SET Chave = 0");
        Periodo(kDez, c.cntb, c.cntp);
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
        std::vector<int> postados;
        for (int id : {1, 2})
            if (Chave(id, id == 1 ? "cntb1224.DAT" : "cntP1224.DAT") != 0)
                postados.push_back(id);
        EXPECT_EQ(postados, c.postados);
    }
}

// Without a period the run fails before it opens a file or posts.
TEST_F(Contabil, WithoutAPeriodNothingIsOpenedOrPosted)
{
    Insere({.id = 1});
    Periodo(0);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(Postagens(), 0);
    EXPECT_EQ(Chave(1), 0);
    EXPECT_FALSE(ContabExiste());
}

// Posting off (hFilialImpostos 1): every eligible entry prints as posted and nothing is sent
// or written; an entry with an old code is still listed, the run is false, and nothing is
// reversed.
TEST_F(Contabil, WithPostingOffNothingIsPostedWrittenOrReversed)
{
    parametros_.hFilialImpostos = 1;
    Insere({.id = 1});
    Insere({.id = 2, .resultado = 7});
    Insere({.arquivo = "cntP1224.DAT", .id = 8, .chave = (8 << 8) | 3});
    Sql("INSERT INTO RegIntegracaoContabil (Codigo, Mes, Valor) VALUES (" + std::to_string((8 << 8) | 3) + ", " +
        std::to_string(kDez) + ", 1)");
    Periodo(kDez);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 0);
    const std::vector<std::string> esperado = {
        kTituloContabilizados,
        "1> 1   1.1.01  2.1.01      100,00",
        "T>                         200,00      200,00",
        kTituloNaoContabilizados,
        "1> 2   1.1.01  2.1.01      100,00",
        "2> Problema: 7 - Valor igual a zero !",
    };
    EXPECT_EQ(Linhas(r.impresso), esperado);
    EXPECT_EQ(Chave(1), 0);
    EXPECT_EQ(Chave(8, "cntP1224.DAT"), (8 << 8) | 3);
    EXPECT_EQ(Postagens(), 1);
}

// The lines go to the apportionment regrouped: the debit groups' lines first, then the credit
// groups', each line once; a line without relationship gets 2501 and follows them.
TEST_F(Contabil, ManagerialLinesAreRegroupedDebitGroupsFirstEachLineOnce)
{
    Insere({.id = 1, .flags = 4, .gerencial = 22, .dono = 4, .valor = 1000000});
    Insere({.id = 2, .flags = 2, .gerencial = 30, .dono = 4, .valor = 1});
    Insere({.id = 3, .flags = 2, .gerencial = 21, .dono = 4, .valor = 1000000});
    Insere({.id = 4});
    Periodo(kDez);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 0) << "the debit lines sum to more than the entry: rejected with 15";
    const std::vector<std::string> esperado = {
        kTituloContabilizados,
        "T>                         100,00      100,00",
        kTituloNaoContabilizados,
        "1> 4   1.1.01  2.1.01      100,00",
        "3> DÉBITO   3.1            100,00",
        "3> CRÉDITO  3.2            100,00",
        "3> DÉBITO   9                0,00",
        "2> Problema na informação: 15 - Somatórios do gerencial a débito diferente do v",
    };
    EXPECT_EQ(Linhas(r.impresso), esperado);
    EXPECT_EQ(Valor("SELECT ResultadoLancamento FROM RegLancamento WHERE Id = 4"), 15);
}

// The failure texts of the integration codes.
TEST(TextoErroIntegracao, CodesTextsAndTheTwoSidesOfCode16)
{
    struct Caso {
        std::int32_t codigo, lado;
        const char* texto;
    } casos[] = {
        {1, 2, "1 - Data fora do periodo contabil !"},
        {11, 2, "11 - Período de bloqueio de integração informado no cadastro de Empresas/Filiais !"},
        {16, 2, "16 - Erro com gerenciais do débito, verificar os relacionamentos gerenciais!"},
        {16, 1, "16 - Gerencial a débito já existente, verifique os relacionamentos!"},
        {2501, 1, "Falta relacionamento Conta X Gerencial. No Quarel Empresarial!"},
        {12, 2, "12"},
        {0, 2, "0"},
        {-2147467259, 2, "-2147467259"},
        {2502, 1, "2502"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CMAContabil::TextoErro(c.codigo, c.lado), c.texto) << c.codigo;
    EXPECT_NE(CMAContabil::TextoErro(2500, 2).find("Cadastros\\Plano de Contas\\Relacionamentos"), std::string::npos);
}

// A rejection injected at the key's recording: "Problema na gravação: " and the code on the
// entry side.
TEST_F(Contabil, AFailedKeyRecordingIsAFailureOfTheEntry)
{
    Insere({.id = 1});
    suite::InjectCallFailure(CLSID_IntegracaoContabil, 8, 1, 21);
    Periodo(kDez);
    const ResultadoRequisicao r = Imprime();
    suite::ClearCallFailures();
    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(Valor("SELECT ResultadoLancamento FROM RegLancamento WHERE Id = 1"), 21);
    EXPECT_EQ(Linhas(r.impresso).back(), "2> Problema: 21 - Período contábil bloqueado !");
}

// A call of the integration server that failed (a negative result: the server could not read
// or write its data) at any of the three steps of a posting is listed as the entry's problem,
// and nothing of it is written: the entry keeps no code, so that the next run submits it again.
TEST_F(Contabil, AFailedCallIsListedButNotWrittenIntoTheEntry)
{
    const struct {
        int slot;   // apportionment 5, posting 6, key 8
        const char* linha;
    } casos[] = {
        {5, "2> Problema no gerencial: -2147467259"},
        {6, "2> Problema na informação: -2147467259"},
        {8, "2> Problema na informação: -2147467259"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.slot);
        Sql("DELETE FROM RegLancamento");
        Insere({.id = 1, .flags = 2, .gerencial = 21, .dono = 2, .valor = 1000000});
        Insere({.id = 2});
        suite::InjectCallFailure(CLSID_IntegracaoContabil, c.slot, 1, E_FAIL);
        Periodo(kDez);
        const ResultadoRequisicao r = Imprime();
        suite::ClearCallFailures();
        EXPECT_EQ(r.lImpressaoOk, 0);
        EXPECT_EQ(Valor("SELECT sum(ResultadoLancamento + ResultadoGerencial + Chave) FROM RegLancamento"), 0);
        EXPECT_EQ(Postagens(), 0);
        EXPECT_EQ(Linhas(r.impresso).back(), c.linha);
    }
}

// ---- Report 40 ---------------------------------------------------------------------------

// Band 1 the title, band 2 the group's debit account, band 3 the group's entry (debit and
// credit classifications, amount), band 4 a line, band 5 the totals.
std::string LayoutDebito()
{
    return CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(50, 1, 4, 11, 30) +
           TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(302, 2, 4, 11, 14) + TextoLayoutTeste(3, "3>", 3, 1) +
           ItemLayoutTeste(1507, 3, 4, 11, 7) + ItemLayoutTeste(1502, 3, 12, 11, 7) +
           demo::ItemValor(2141, "v", "", 3, 20, 10) + TextoLayoutTeste(4, "4>", 4, 1) +
           ItemLayoutTeste(50, 4, 4, 11, 8) + ItemLayoutTeste(351, 4, 13, 11, 6) +
           demo::ItemValor(2141, "l", "", 4, 20, 10) + TextoLayoutTeste(5, "5>", 5, 1) +
           demo::ItemValor(10001, "d", "", 5, 20, 10) + demo::ItemValor(10002, "c", "", 5, 32, 10);
}

class ContabilDebito : public Lancamentos {
protected:
    ContabilDebito()
    {
        Relatorio(40, LayoutDebito());
        CopyFixedText(filtro_.sNomeArqCtbzcao, "LANC.DAT");
    }
};

// Entries that may be grouped (0x0001 with a side flag) of the same accounts make one group;
// without 0x0001 each is a group; a credit-side group is left out; groups by debit, then
// credit account.
TEST_F(ContabilDebito, GroupsByDebitThenCreditLeavingCreditSideGroupsOut)
{
    Insere({.arquivo = "LANC.DAT", .id = 1, .debito = 14, .flags = 3});
    Insere({.arquivo = "LANC.DAT", .id = 2, .debito = 14, .flags = 3, .valor = 500000});
    Insere({.arquivo = "LANC.DAT", .id = 3, .flags = 2});
    Insere({.arquivo = "LANC.DAT", .id = 4, .flags = 2, .valor = 200000});
    Insere({.arquivo = "LANC.DAT", .id = 5, .debito = 12, .credito = 11, .flags = 5});
    Insere({.arquivo = "LANC.DAT", .id = 6, .data = Dia(3, 11)});
    Periodo(kDez);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> esperado = {
        "1> POR CONTAS A DEBITO",
        "2> Caixa",
        "3> 1.1.01  2.1.01      100,00",
        "2> Caixa",
        "3> 1.1.01  2.1.01       20,00",
        "2> Bancos",
        "3> 1.1.02  2.1.01      150,00",
        "5>                     270,00      270,00",
    };
    EXPECT_EQ(Linhas(r.impresso), esperado);
    EXPECT_EQ(Postagens(), 0);
}

// An entry's lines are read once, with the first of them after the sort by managerial
// account, even when another entry's line sorts between them; equal lines are merged.
TEST_F(ContabilDebito, AnEntrysLinesAreReadOnceWhateverTheSortPutsBetweenThem)
{
    Insere({.arquivo = "LANC.DAT", .id = 11, .flags = 3, .gerencial = 22, .dono = 10, .valor = 300000});
    Insere({.arquivo = "LANC.DAT", .id = 12, .flags = 3, .gerencial = 21, .dono = 10, .valor = 400000});
    Insere({.arquivo = "LANC.DAT", .id = 13, .flags = 3, .gerencial = 21, .dono = 10, .valor = 300000});
    Insere({.arquivo = "LANC.DAT", .id = 10, .flags = 3});
    Insere({.arquivo = "LANC.DAT", .id = 21, .debito = 14, .flags = 3, .gerencial = 21, .dono = 20,
            .valor = 500000});
    Insere({.arquivo = "LANC.DAT", .id = 20, .debito = 14, .flags = 3, .valor = 500000});
    Periodo(kDez);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> esperado = {
        "1> POR CONTAS A DEBITO",
        "2> Caixa",
        "3> 1.1.01  2.1.01      100,00",
        "4> DÉBITO   3.1         70,00",
        "4> DÉBITO   3.2         30,00",
        "2> Bancos",
        "3> 1.1.02  2.1.01       50,00",
        "4> DÉBITO   3.1         50,00",
        "5>                     150,00      150,00",
    };
    EXPECT_EQ(Linhas(r.impresso), esperado);
}

// Amounts of a damaged file anywhere in the 64-bit range: a group's sum beyond it (MAX + 1) is
// a fault of the data, not an amount wrapped to the most negative one that left the group out:
// the request ends as not printed.
TEST_F(ContabilDebito, AGroupSumBeyondTheRangeEndsTheRequestNotPrinted)
{
    Insere({.arquivo = "LANC.DAT", .id = 1, .debito = 14, .flags = 3,
            .valor = std::numeric_limits<std::int64_t>::max()});
    Insere({.arquivo = "LANC.DAT", .id = 2, .debito = 14, .flags = 3, .valor = 1});
    Periodo(kDez);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(r.sMsgErro, "Erro nos dados da empresa: o relatório não foi emitido.\n\nUm valor calculado pelo "
                          "relatório passa do maior valor que um relatório soma.");
}

TEST_F(ContabilDebito, AMonthWithoutEntriesPrintsBand5Only)
{
    Insere({.arquivo = "LANC.DAT", .id = 1, .data = Dia(3, 11)});
    Periodo(kDez);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    EXPECT_EQ(Linhas(r.impresso), std::vector<std::string>{"5>                       0,00        0,00"});
    EXPECT_FALSE(fs::exists(relatorios_ / "contab.txt"));
}

// ---- Report 38 ---------------------------------------------------------------------------

// Band 1 the account, bands 2 and 4 the month, label, first and third amounts of the value
// line and the first and third of the amounts record.
std::string LayoutContaCalculo()
{
    std::string valores;
    for (int faixa : {2, 4})
        valores += TextoLayoutTeste(faixa, std::to_string(faixa) + ">", faixa, 1) +
                   ItemLayoutTeste(1700, faixa, 4, 11, 5) + ItemLayoutTeste(1701, faixa, 10, 11, 24) +
                   demo::ItemValor(1702, "a" + std::to_string(faixa), "", faixa, 35, 9) +
                   demo::ItemValor(1704, "b" + std::to_string(faixa), "", faixa, 45, 9) +
                   demo::ItemValor(1720, "c" + std::to_string(faixa), "", faixa, 55, 9) +
                   demo::ItemValor(1722, "d" + std::to_string(faixa), "", faixa, 65, 9);
    return CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(301, 1, 4, 11, 8) +
           ItemLayoutTeste(302, 1, 13, 11, 20) + valores;
}

class ContaCalculo : public RequisicaoLinhas {
protected:
    ContaCalculo()
    {
        Relatorio(38, LayoutContaCalculo());
        filtro_.DT_CALCULO = kDez;
        Sql("INSERT INTO RegContaPatrimonial (IdConta, IdContaContabil) VALUES (1, 11), (2, 12)");
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Descricao, Tipo) VALUES "
            "('C', 11, '1.2.01', 'Máquinas', 'A'), ('C', 12, '1.2.02', 'Veículos', 'A')");
    }

    // A record of the first (original value) or the second (corporate value) query: cells 0
    // (+58), 11 (+146), 9 (+130) and 10 (+138).
    void Registro(const char* tabela, int conta, WORD mes, std::int64_t c0, std::int64_t c11, std::int64_t c9,
                  std::int64_t c10)
    {
        Sql(std::string("INSERT INTO ") + tabela +
            " (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0, Valores_11, Valores_9, Valores_10) VALUES (" +
            std::to_string(conta) + ", 0, 1, " + std::to_string(mes) + ", " + std::to_string(c0) + ", " +
            std::to_string(c11) + ", " + std::to_string(c9) + ", " + std::to_string(c10) + ")");
    }
};

// Account 1: original values and corporate values of two months (the latest counts, as
// absolute values); account 2 has none in the second query: its balance repeats its values.
TEST_F(ContaCalculo, ThreeLinesPerAccountTheLatestCorporateValueInAbsoluteValue)
{
    Registro("RegCalculoMensal", 1, kDez, 1000000, 200000, 50000, 10000);
    Registro("RegCalculoSocietario", 1, kNov - 1, 9990000, 9990000, 9990000, 9990000);
    Registro("RegCalculoSocietario", 1, kNov, -1200000, -250000, 60000, -20000);
    Registro("RegCalculoMensal", 2, kDez, 300000, 0, 0, 0);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> esperado = {
        "1> 1.2.01   Máquinas",
        "2> 12/24 Valor Original do Mês       100,00     20,00      5,00      1,00",
        "2>       Valor Societário do Mês     120,00     25,00      6,00      2,00",
        "4> 12/24 Saldo da Conta no Mês        20,00      5,00      1,00      1,00",
        "1> 1.2.02   Veículos",
        "2> 12/24 Valor Original do Mês        30,00      0,00      0,00      0,00",
        "4> 12/24 Saldo da Conta no Mês        30,00      0,00      0,00      0,00",
    };
    EXPECT_EQ(Linhas(r.impresso), esperado);
}

// The file keeps an account's month in parts (per managerial account and branch): the account
// prints one group, its parts added, and its corporate value is set against the whole.
TEST_F(ContaCalculo, AnAccountsPartsOfTheMonthPrintAsOneGroupAgainstItsCorporateValue)
{
    Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0, Valores_11, "
        "Valores_9, Valores_10) VALUES (1, 5, 1, " + std::to_string(kDez) + ", 600000, 100000, 30000, 0), (1, 6, 1, " +
        std::to_string(kDez) + ", 400000, 100000, 20000, 10000)");
    Registro("RegCalculoSocietario", 1, kNov, 1200000, 250000, 60000, 20000);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> esperado = {
        "1> 1.2.01   Máquinas",
        "2> 12/24 Valor Original do Mês       100,00     20,00      5,00      1,00",
        "2>       Valor Societário do Mês     120,00     25,00      6,00      2,00",
        "4> 12/24 Saldo da Conta no Mês        20,00      5,00      1,00      1,00",
    };
    EXPECT_EQ(Linhas(r.impresso), esperado);
}

// The corporate values are kept in the same parts: the parts of the account's latest month
// add up to its corporate value, an earlier month's part is not in force.
TEST_F(ContaCalculo, TheCorporatePartsOfTheLatestMonthAddUp)
{
    Registro("RegCalculoMensal", 1, kDez, 1000000, 200000, 50000, 10000);
    Sql("INSERT INTO RegCalculoSocietario (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0, Valores_11, "
        "Valores_9, Valores_10) VALUES (1, 5, 1, " + std::to_string(kNov) + ", 9990000, 9990000, 9990000, 9990000), "
        "(1, 5, 1, " + std::to_string(kDez) + ", 700000, 150000, 40000, 5000), (1, 6, 1, " + std::to_string(kDez) +
        ", 500000, 100000, 20000, 15000)");
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> esperado = {
        "1> 1.2.01   Máquinas",
        "2> 12/24 Valor Original do Mês       100,00     20,00      5,00      1,00",
        "2>       Valor Societário do Mês     120,00     25,00      6,00      2,00",
        "4> 12/24 Saldo da Conta no Mês        20,00      5,00      1,00      1,00",
    };
    EXPECT_EQ(Linhas(r.impresso), esperado);
}

// The accounts of SetPonteiros list 1 only, in the sorted order of the records.
TEST_F(ContaCalculo, TheChosenAccountsOnly)
{
    Registro("RegCalculoMensal", 1, kDez, 1000000, 0, 0, 0);
    Registro("RegCalculoMensal", 2, kDez, 300000, 0, 0, 0);
    std::uint32_t ids[] = {2};
    ASSERT_EQ(gerador_->SetPonteiros(1, 1, ids), S_OK);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> linhas = Linhas(r.impresso);
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas.front(), "1> 1.2.02   Veículos");
    EXPECT_EQ(linhas.size(), 3u);
}

// No list and an empty asset chart: nothing printed, false.
TEST_F(ContaCalculo, NoListAndAnEmptyChartIsFalse)
{
    Sql("DELETE FROM RegContaPatrimonial");
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_TRUE(Linhas(r.impresso).empty());
}

}   // namespace
}   // namespace qk::test
