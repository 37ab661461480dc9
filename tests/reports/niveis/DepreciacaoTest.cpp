// The monthly reports by account (20 and 21) through whole requests over a company of the
// tests: the cells of each report, the partial write-offs and sales that report 20 adds, the
// branch sections and the user's branch choice given back after the run.
#include "RequisicaoTeste.h"

#include "framework/DiaMesAno.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IQKCN_Filial.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"

#include <algorithm>

namespace qk::test {
namespace {

const WORD kMarDepreciacao = MaDeMesAno(3, 2024);
const WORD kAbr = MaDeMesAno(4, 2024);

std::string DiaDepreciacao(int dia, int mes)
{
    return std::to_string(DmaDeDiaMesAno(dia, mes, 2024));
}

std::string Marcador(const std::string& marca, int faixa, int id)
{
    return demo::ItemNaLinha(1, "m" + std::to_string(faixa), "", faixa, 1, 1, 2, -1,
                             "f" + std::to_string(id) + "-" + marca + ">");
}

// Band 3 the branch name, band 1 the account's name and the cells of March and April, band 2
// a marker.
std::string LayoutDepreciacaoTeste()
{
    return CabecalhoTeste() + Marcador("3", 3, 1) + demo::ItemNaLinha(888, "filial", "", 3, 1, 4, 20) +
           Marcador("1", 1, 2) + demo::ItemNaLinha(302, "nome", "", 1, 1, 4, 12) +
           demo::ItemNaLinha(1903, "mar", "", 1, 1, 17, 12, 2) + demo::ItemNaLinha(1904, "abr", "", 1, 1, 30, 12, 2) +
           Marcador("2", 2, 3);
}

class Depreciacao : public RequisicaoTeste {
protected:
    Depreciacao()
    {
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 2, 'Campinas')");
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial) VALUES (2, 2)");
        Sql("INSERT INTO DadosComplementaresFilial (Filial, Var863) VALUES (1, 'Matriz'), (2, 'Campinas')");
        // Two accounts: 1 "Máquinas" (1.2.02) and 2 "Veículos" (1.2.01).
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil, Taxa1) VALUES "
            "(1, 2147483648, 11, 10), (2, 2147483648, 12, 20)");
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 11, '1.2.02', 'MAQ', 'Máquinas', 'A'), ('C', 12, '1.2.01', 'VEI', 'Veículos', 'A')");
        // Asset 1 of value base VO, asset 2 of AD.
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo) VALUES (1, 'B1', 1, 0), (2, 'B2', 1, 256)");
        // Account 1: branch 1 in March and April, branch 2 in March. Account 2: only a month
        // outside the period.
        Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_3, Valores_9) VALUES "
            "(1, 0, 1, " + std::to_string(kMarDepreciacao) + ", 1000000, 500000), "
            "(1, 0, 1, " + std::to_string(kAbr) + ", 1100000, 600000), "
            "(1, 0, 2, " + std::to_string(kMarDepreciacao) + ", 2000000, 800000), "
            "(2, 0, 1, " + std::to_string(MaDeMesAno(1, 2023)) + ", 3000000, 900000)");
        // March, account 1: a partial write-off of 5,00 (asset 1, branch 1), a total write-off
        // of 7,00 and a partial sale of 3,00 (branch 1), a partial write-off of 11,00 of the
        // AD asset (branch 1), a partial write-off of 9,00 in branch 2.
        const auto transacao = [](int id, int dia, int tipo, int bem, int filial, int valor) {
            return "(" + std::to_string(id) + ", " + DiaDepreciacao(dia, 3) + ", " + std::to_string(1 | (tipo << 1)) + ", " +
                   std::to_string(bem) + ", " + std::to_string(filial) + ", 1, " + std::to_string(valor) + ")";
        };
        Sql("INSERT INTO RegTransacao (IdTransacao, Data, Atributos, IdBem, FilialOrigem, ContaPatrimonialOrigem, "
            "Valores_7) VALUES " +
            transacao(1, 4, 6, 1, 1, 50000) + ", " + transacao(2, 5, 5, 1, 1, 70000) + ", " +
            transacao(3, 6, 8, 1, 1, 30000) + ", " + transacao(4, 7, 6, 2, 1, 110000) + ", " +
            transacao(5, 8, 6, 1, 2, 90000));
        Relatorio(21, LayoutDepreciacaoTeste());
        std::memcpy(relatorio_.sNomeMetodo, "0020", 4);
        filtro_.datini = kMarDepreciacao;
        filtro_.datfim = kAbr;
        filtro_.valori = 1;
    }

    // The branch access server opened for the test company.
    com::ComPtr<IAcessoFiliais> Acesso()
    {
        auto acesso = Cria<IAcessoFiliais>(CLSID_AcessoFiliais);
        BlocoAberturaFiliais bloco{};
        std::memcpy(bloco.Empresa, kEmpresa, std::min<std::size_t>(std::strlen(kEmpresa), 24));
        EXPECT_EQ(acesso->Abre(bloco), S_OK);
        return acesso;
    }

    DEF_FILIAIS_ATIVAS Escolha()
    {
        auto acesso = Acesso();
        DEF_FILIAIS_ATIVAS escolha{};
        EXPECT_EQ(acesso->LeFiliaisAtivas(1, &escolha), S_OK);
        return escolha;
    }

    void EscolheFiliais(std::initializer_list<WORD> filiais, WORD atual)
    {
        auto acesso = Acesso();
        DEF_FILIAIS_ATIVAS escolha{};
        escolha.iFilialUnica = atual;
        for (WORD f : filiais)
            escolha.FiliaisAtivas[f] = 1;
        EXPECT_EQ(acesso->GravaFiliaisAtivas(1, &escolha), S_OK);
    }
};

// Report 21 shows the record's month value; report 20 its other value plus the month's partial
// write-offs and sales of the section's branches whose value base is selected (the total
// write-off adds nothing).
TEST_F(Depreciacao, TheCellsOfEachReport)
{
    struct Caso {
        std::int16_t relatorio;
        bool todasAsBases;
        const char* linha;
    };
    const Caso casos[] = {
        {21, false, "1> Máquinas           100,00       110,00"},
        // 50,00 + 5,00 + 3,00 in March (VO only: the AD asset's 11,00 is left out).
        {20, false, "1> Máquinas            58,00        60,00"},
        {20, true, "1> Máquinas            69,00        60,00"},
    };
    EscolheFiliais({1}, 1);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.relatorio);
        relatorio_.hMetodoAcesso = c.relatorio;
        filtro_.adicao = filtro_.lautec = filtro_.decret = filtro_.coresp = filtro_.vlrsoc = c.todasAsBases ? 1 : 0;
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
        // Account 2 has no record in the period: no line.
        EXPECT_EQ(Marcadas(r.impresso), (std::vector<std::string>{"3> Matriz", c.linha, "2>"}));
    }
}

// One section per flagged branch with a page break between them: each counts only its own
// branch's records and partial write-offs; afterwards the user's branch choice is what it was.
TEST_F(Depreciacao, OneSectionPerBranchAndTheBranchChoiceGivenBack)
{
    EscolheFiliais({1, 2}, 1);
    const DEF_FILIAIS_ATIVAS antes = Escolha();
    relatorio_.hMetodoAcesso = 20;
    filtro_.TipoEmissao = 1;
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    EXPECT_EQ(Marcadas(r.impresso), (std::vector<std::string>{"3> Matriz", "1> Máquinas            58,00        60,00",
                                                              "2>", "-- página 2", "3> Campinas",
                                                              "1> Máquinas            89,00         0,00", "2>"}));
    const DEF_FILIAIS_ATIVAS depois = Escolha();
    EXPECT_EQ(depois.iFilialUnica, antes.iFilialUnica);
    EXPECT_TRUE(std::equal(std::begin(depois.FiliaisAtivas), std::end(depois.FiliaisAtivas),
                           std::begin(antes.FiliaisAtivas)));
}

// The branch the client names, whatever the user's flags; the user's current branch when
// neither mode is asked for (the monthly query then covers every flagged branch).
TEST_F(Depreciacao, TheNamedBranchOrTheUsersCurrentOne)
{
    EscolheFiliais({1, 2}, 2);
    filtro_.TipoFilial = 1;
    filtro_.Filial = 2;
    ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    EXPECT_EQ(Marcadas(r.impresso), (std::vector<std::string>{"3> Campinas", "1> Máquinas           200,00         0,00",
                                                              "2>"}));

    filtro_.TipoFilial = 0;
    filtro_.TipoEmissao = 0;
    r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    // The account's March records of both branches add up.
    EXPECT_EQ(Marcadas(r.impresso), (std::vector<std::string>{"3> Campinas", "1> Máquinas           300,00       110,00",
                                                              "2>"}));
}

// A failed read after the run restricted the user to one branch ends the run false, and the
// saved choice is given back first.
TEST_F(Depreciacao, AFailureAfterTheRestrictionGivesTheChoiceBack)
{
    EscolheFiliais({1, 2}, 1);
    const DEF_FILIAIS_ATIVAS antes = Escolha();
    filtro_.TipoEmissao = 1;
    // The request itself reads the branch complement once before the report does.
    suite::InjectCallFailureAfter(CLSID_QKCN_Filial, 60, 1, E_FAIL);
    const ResultadoRequisicao r = Imprime();
    suite::ClearCallFailures();
    EXPECT_EQ(r.lImpressaoOk, 0);
    const DEF_FILIAIS_ATIVAS depois = Escolha();
    EXPECT_TRUE(std::equal(std::begin(depois.FiliaisAtivas), std::end(depois.FiliaisAtivas),
                           std::begin(antes.FiliaisAtivas)));
    EXPECT_EQ(depois.FiliaisAtivas[2], 1);
}

// A period over twelve months: March of the later year replaces the earlier one's cell.
TEST_F(Depreciacao, ALaterYearReplacesTheMonthsCell)
{
    Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_3) VALUES "
        "(1, 0, 1, " + std::to_string(MaDeMesAno(3, 2025)) + ", 4000000)");
    EscolheFiliais({1}, 1);
    filtro_.datfim = MaDeMesAno(3, 2025);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    EXPECT_EQ(Marcadas(r.impresso), (std::vector<std::string>{"3> Matriz", "1> Máquinas           400,00       110,00",
                                                              "2>"}));
}

// The line's index values are the last month's (April): its opening value is the conversion
// index's value of 1/4, its closing value that of 1/5. A day the index has no value for gives
// 0,8287, as does a day after 1995 when the properties do not force the index.
TEST_F(Depreciacao, ADayWithoutAnIndexValueGivesTheDefault)
{
    Relatorio(21, CabecalhoTeste() + Marcador("1", 1, 2) + demo::ItemNaLinha(302, "nome", "", 1, 1, 4, 12) +
                      demo::ItemNaLinha(1751, "abre", "", 1, 1, 17, 10, 4) +
                      demo::ItemNaLinha(1752, "fecha", "", 1, 1, 30, 10, 4));
    Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES ('UFIR', " + DiaDepreciacao(1, 3) + ", 11000), "
        "('UFIR', " + DiaDepreciacao(1, 4) + ", 12000)");
    EscolheFiliais({1}, 1);
    struct Caso {
        int forca;
        const char* linha;
    };
    const Caso casos[] = {
        {1, "1> Máquinas         1,2000       0,8287"},
        {0, "1> Máquinas         0,8287       0,8287"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.forca);
        Sql("DELETE FROM RegPropriedades");
        Sql("INSERT INTO RegPropriedades (NomeIndiceUfir, ForcaIndice) VALUES ('UFIR', " + std::to_string(c.forca) + ")");
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
        EXPECT_EQ(Marcadas(r.impresso), std::vector<std::string>{c.linha});
    }
}

// A user without any flagged branch: no section, the run ends true.
TEST_F(Depreciacao, NoFlaggedBranchPrintsNothing)
{
    EscolheFiliais({}, 1);
    filtro_.TipoEmissao = 1;
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    EXPECT_EQ(Marcadas(r.impresso), std::vector<std::string>{});
}

}   // namespace
}   // namespace qk::test
