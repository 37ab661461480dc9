// The register lists: locations (report 4), plants (5) and localizations (29), through whole
// requests over a company of the tests.
#include "RequisicaoTeste.h"

#include "ZTCPGeradorS/reports/plantas/MALocal.h"
#include "ZTCPGeradorS/reports/plantas/MALocalizacao.h"
#include "ZTCPGeradorS/reports/plantas/MAPlanta.h"
#include "platform/com/Activation.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/ILocalizacoes.h"
#include "idl/suite/IMunicipios.h"
#include "idl/suite/IPlantas.h"
#include "idl/suite/IRequerentes.h"

namespace qk::test {
namespace {

// Prints the location, plant and localization registers from a small set of inserted rows and
// compares the marked lines with exact text. The constructor fills the tables, a test may then
// hand over a list of record ids, and a run builds the layout, prints and keeps the lines carrying
// the "R>" mark. The list has to be given before the run, since printing follows directly on
// setting up the report. The rows include references that lead nowhere, so a value carried over
// from the previous record would show. The closing test works without these rows and calls the
// report classes directly.
class RegistrosCadastro : public RequisicaoTeste {
protected:
    RegistrosCadastro()
    {
        // Locations have Tipo 1 and plants Tipo 0, and ids 1 and 2 exist in both, so mixing the
        // kinds would print L2 where P2 is expected. Location 3 points to requester 99 and
        // localization 77, which have no rows.
        Sql("INSERT INTO ItemPlantaLocal (Tipo, Numero, Codigo, CodigoProprio, Descricao, IdRequerente, IdLocalizacao, Id) "
            "VALUES (1, 1, 'L1', 'REC', 'Recepção', 1, 10, 1), (1, 2, 'L2', 'OFI', 'Oficina', 2, 20, 2), "
            "(1, 3, 'L3', 'PAT', 'Pátio', 99, 77, 3), "
            "(0, 1, 'P1', 'SP', 'Unidade SP', 1, 0, 1), (0, 2, 'P2', 'RJ', 'Unidade RJ', 2, 0, 2)");
        Sql("INSERT INTO RegRequerente (IdRequerente, Var1353) VALUES (1, 'Ana'), (2, 'Bruno')");
        Sql("INSERT INTO RegLocalizacao (IdLocalizacao, Codigo, Var1401, Municipio) VALUES "
            "(10, 7, 'Rua A', 5), (20, 8, 'Rua B', 0), (30, 9, 'Rua C', 6)");
        Sql("INSERT INTO RegMunicipio (Codigo, Nome, Numero, Uf) VALUES (5, 'Campinas', 3509502, 'SP'), "
            "(0, 'Nenhum', 0, '--')");
    }

    // The generator receives a pointer into the caller's vector. A failed assertion leaves only
    // this helper, so the test itself goes on.
    void Posicoes(std::vector<_RegPosicao>& posicoes)
    {
        ASSERT_EQ(gerador_->SetRegistroPosicoes(static_cast<std::uint32_t>(posicoes.size()), posicoes.data()), S_OK);
    }

    // The mark takes columns 1 and 2, so items start at column 4 or later. A failed print is
    // reported with its message, but the lines are still returned for comparison.
    std::vector<std::string> Linhas(std::int16_t numero, const std::string& itens)
    {
        Relatorio(numero, CabecalhoTeste() + TextoLayoutTeste(1, "R>", 1, 1) + itens);
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
        return Marcadas(r.impresso);
    }
};

// Code, description, requester and the localization's code where the location holds its id.
const std::string kItensLocal = ItemLayoutTeste(1351, 1, 4, 11, 4) + ItemLayoutTeste(1352, 1, 9, 11, 10) +
                                ItemLayoutTeste(1353, 1, 20, 11, 8) + ItemLayoutTeste(1355, 1, 29, 4, 4);

TEST_F(RegistrosCadastro, WithoutAListEveryLocationPrintsInTheServersOrder)
{
    // Location 3's requester and localization do not exist: blanks, not location 2's.
    EXPECT_EQ(Linhas(4, kItensLocal), (std::vector<std::string>{"R> L1   Recepção   Ana      7",
                                                                "R> L2   Oficina    Bruno    8",
                                                                "R> L3   Pátio               0"}));
}

TEST_F(RegistrosCadastro, AListPrintsExactlyItsRecordsRepeatsIncludedAndStaysUnchanged)
{
    // The repeated 3 around 1 would expose sorting or removal of duplicates. The second 3 also
    // follows a record with a requester, so a stale "Ana" or 7 would appear in it.
    std::vector<_RegPosicao> posicoes = {{3}, {1}, {3}};
    Posicoes(posicoes);
    EXPECT_EQ(Linhas(4, kItensLocal), (std::vector<std::string>{"R> L3   Pátio               0",
                                                                "R> L1   Recepção   Ana      7",
                                                                "R> L3   Pátio               0"}));
    EXPECT_EQ(posicoes[0].nPosicao, 3u);
    EXPECT_EQ(posicoes[1].nPosicao, 1u);
    EXPECT_EQ(posicoes[2].nPosicao, 3u);
}

TEST_F(RegistrosCadastro, PlantsAllOrChosen)
{
    const std::string itens = ItemLayoutTeste(1301, 1, 4, 11, 4) + ItemLayoutTeste(1302, 1, 9, 11, 12);
    EXPECT_EQ(Linhas(5, itens), (std::vector<std::string>{"R> P1   Unidade SP", "R> P2   Unidade RJ"}));
    // Id 2 selects plant P2.
    std::vector<_RegPosicao> posicoes = {{2}};
    Posicoes(posicoes);
    EXPECT_EQ(Linhas(5, itens), (std::vector<std::string>{"R> P2   Unidade RJ"}));
}

TEST_F(RegistrosCadastro, LocalizationsWithTheirMunicipalityCodeZeroAskedToo)
{
    const std::string itens = ItemLayoutTeste(1400, 1, 4, 0, 2) + ItemLayoutTeste(1401, 1, 7, 11, 6) +
                              ItemLayoutTeste(1407, 1, 14, 11, 10) + ItemLayoutTeste(1408, 1, 25, 11, 2) +
                              ItemLayoutTeste(1406, 1, 28, 4, 8);
    // Municipality 6 does not exist: its line is blank, not the one before.
    EXPECT_EQ(Linhas(29, itens), (std::vector<std::string>{"R> 7  Rua A  Campinas   SP 3509502",
                                                           "R> 8  Rua B  Nenhum     -- 0",
                                                           "R> 9  Rua C                0"}));
    // The list holds the record's id, 20, while the line prints its code, 8.
    std::vector<_RegPosicao> posicoes = {{20}};
    Posicoes(posicoes);
    EXPECT_EQ(Linhas(29, itens), (std::vector<std::string>{"R> 8  Rua B  Nenhum     -- 0"}));
}

TEST_F(RegistrosCadastro, AServerThatCannotBeCreatedEndsTheRunWithoutErrorNumber)
{
    struct Caso {
        std::int16_t numero;
        const CLSID* clsid;
    };
    // The layout has only the mark and no requester or municipality item, yet failing to create
    // that server still ends the run.
    for (const Caso& c : {Caso{4, &CLSID_Requerentes}, Caso{5, &CLSID_Plantas}, Caso{29, &CLSID_Municipios}}) {
        SCOPED_TRACE(c.numero);
        Relatorio(c.numero, CabecalhoTeste() + TextoLayoutTeste(1, "R>", 1, 1));
        com::InjectCreateFailure(*c.clsid, 1, E_FAIL);
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 0);
        EXPECT_EQ(nErroRelatorio, 0);
        EXPECT_TRUE(Marcadas(r.impresso).empty());
    }
}

// Without its variable memory the print engine cannot start.
template <class Relatorio>
void NaoIniciaAImpressao(Relatorio& relatorio)
{
    // The error number is global; clearing it first proves that the 1 comes from this report and
    // not from the one before.
    nErroRelatorio = 0;
    EXPECT_FALSE(relatorio.Imprime());
    EXPECT_EQ(nErroRelatorio, 1);
}

TEST(ListasDeCadastro, PrintingThatCannotStartIsErrorOneAndTheLocationListsHookText)
{
    CMALocal local;
    NaoIniciaAImpressao(local);
    EXPECT_STREQ(local.m_sErro, "Não foi possivel iniciar a Impressão");
    CMAPlanta planta;
    NaoIniciaAImpressao(planta);
    CMALocalizacao localizacao;
    NaoIniciaAImpressao(localizacao);
    // The failures above leave the global error number at 1, which must not reach later tests.
    ZeraErrosRequisicao();
}

}   // namespace
}   // namespace qk::test
