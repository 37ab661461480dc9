// The asset movements by location (report 37) through a whole request over a company database
// made for each test.
#include "RequisicaoTeste.h"
#include "idl/suite/IListaMovimentos.h"
#include "idl/suite/ILocais.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"

#include <optional>
#include <string>
#include <vector>

namespace qk::test {
namespace {

// Band 1 the location's code, band 2 the asset's code and its account, band 3 the item's text
// and number.
std::string LayoutMovimentos()
{
    return CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(1351, 1, 4, 11, 6) +
           TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 6) + ItemLayoutTeste(301, 2, 11, 11, 10) +
           TextoLayoutTeste(3, "3>", 3, 1) + ItemLayoutTeste(2321, 3, 4, 11, 4);
}

// Locations 1 ("L1") and 2 ("L2"); assets "B5" and "B7" under Plano Patrimonial account 10,
// whose accounting account is 1.2.3.01.
class MovBensLocal : public RequisicaoTeste {
protected:
    MovBensLocal()
    {
        Relatorio(37, LayoutMovimentos());
        Sql("INSERT INTO ItemPlantaLocal (Tipo, Numero, Codigo, Descricao, Id) VALUES "
            "(1, 1, 'L1', 'Local 1', 1), (1, 2, 'L2', 'Local 2', 2)");
        Sql("INSERT INTO RegBem (IdBem, CodBem, ContaPatrimonial) VALUES (1, 'B5', 10), (2, 'B7', 10)");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, IdContaContabil) VALUES (10, 4)");
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Descricao, Tipo) VALUES "
            "('C', 4, '1.2.3.01', 'Terrenos', 'A')");
    }

    struct Item {
        int local;
        int grupo;            // the asset "B<grupo>" of the group
        const char* texto;
        int dia = 100;
    };

    // The items in the server's order (by location, then in the given order).
    void Itens(const std::vector<Item>& itens)
    {
        int ordem = 0;
        for (const Item& i : itens) {
            ++ordem;
            Sql("INSERT INTO ItemMovimento (Ordem, Id, Local, Grupo, CodBem, Dia, Texto1) VALUES (" +
                std::to_string(ordem) + ", " + std::to_string(ordem) + ", " + std::to_string(i.local) + ", " +
                std::to_string(i.grupo) + ", 'B" + std::to_string(i.grupo) + "', " + std::to_string(i.dia) + ", '" +
                i.texto + "')");
        }
    }

    std::vector<std::string> Linhas(std::int32_t esperado = 1)
    {
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, esperado) << r.sMsgErro;
        return Marcadas(r.impresso);
    }
};

struct CasoGrupos {
    const char* nome;
    std::vector<std::vector<int>> itens;   // {location, group} in the server's order
    std::vector<std::string> esperado;
};
void PrintTo(const CasoGrupos& c, std::ostream* os)
{
    *os << c.nome;
}

class SequenciaDeGrupos : public MovBensLocal, public ::testing::WithParamInterface<CasoGrupos> {};

// Band 1 waits for the first band 2 of its location; band 2 when a non-zero group differs from
// the last non-zero group of its location; band 3 for every item (texts a, b, c in order).
TEST_P(SequenciaDeGrupos, BandsOfTheGroupSequence)
{
    std::vector<Item> itens;
    const char* textos[] = {"a", "b", "c", "d"};
    for (std::size_t i = 0; i < GetParam().itens.size(); ++i)
        itens.push_back({GetParam().itens[i][0], GetParam().itens[i][1], textos[i]});
    Itens(itens);
    EXPECT_EQ(Linhas(), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Grupos, SequenciaDeGrupos,
    ::testing::Values(
        CasoGrupos{"firstItemWithoutGroup", {{1, 0}, {1, 5}}, {"3> a", "1> L1", "2> B5     1.2.3.01", "3> b"}},
        CasoGrupos{"sameGroupInTwoLocations",
                   {{1, 7}, {2, 7}},
                   {"1> L1", "2> B7     1.2.3.01", "3> a", "1> L2", "2> B7     1.2.3.01", "3> b"}},
        CasoGrupos{"fiveZeroFive", {{1, 5}, {1, 0}, {1, 5}}, {"1> L1", "2> B5     1.2.3.01", "3> a", "3> b", "3> c"}},
        CasoGrupos{"zeroThenTheGroupThePreviousLocationEndedWith",
                   {{1, 7}, {2, 0}, {2, 7}},
                   {"1> L1", "2> B7     1.2.3.01", "3> a", "3> b", "1> L2", "2> B7     1.2.3.01", "3> c"}},
        CasoGrupos{"twoGroupsInOneLocation",
                   {{1, 5}, {1, 7}, {1, 7}},
                   {"1> L1", "2> B5     1.2.3.01", "3> a", "2> B7     1.2.3.01", "3> b", "3> c"}},
        CasoGrupos{"noGroupNoHeader", {{1, 0}, {2, 0}}, {"3> a", "3> b"}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(MovBensLocal, NoItemIsTrueWithNothingPrinted)
{
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    EXPECT_TRUE(Marcadas(r.impresso).empty());
}

struct CasoSelecao {
    const char* nome;
    std::optional<std::vector<std::uint32_t>> lista;
    WORD datini;
    WORD datfim;
    std::vector<std::string> esperado;
};
void PrintTo(const CasoSelecao& c, std::ostream* os)
{
    *os << c.nome;
}

class SelecaoDeItens : public MovBensLocal, public ::testing::WithParamInterface<CasoSelecao> {};

// List 7 chooses locations (absent or empty: all); the period is datini..datfim, a datfim of 0
// an open end (the item of day 65000 is in it).
TEST_P(SelecaoDeItens, ListSevenAndThePeriod)
{
    Itens({{1, 0, "a", 100}, {1, 0, "b", 200}, {2, 0, "c", 300}, {2, 0, "d", 65000}});
    if (const auto& lista = GetParam().lista) {
        std::vector<std::uint32_t> ids = *lista;
        ASSERT_EQ(gerador_->SetPonteiros(7, static_cast<std::uint32_t>(ids.size()), ids.empty() ? nullptr : ids.data()),
                  S_OK);
    }
    filtro_.datini = GetParam().datini;
    filtro_.datfim = GetParam().datfim;
    EXPECT_EQ(Linhas(), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Selecao, SelecaoDeItens,
    ::testing::Values(CasoSelecao{"noList", std::nullopt, 0, 0, {"3> a", "3> b", "3> c", "3> d"}},
                      CasoSelecao{"emptyList", std::vector<std::uint32_t>{}, 0, 0, {"3> a", "3> b", "3> c", "3> d"}},
                      CasoSelecao{"secondLocation", std::vector<std::uint32_t>{2}, 0, 0, {"3> c", "3> d"}},
                      CasoSelecao{"period", std::nullopt, 150, 300, {"3> b", "3> c"}},
                      CasoSelecao{"openEnd", std::nullopt, 250, 0, {"3> c", "3> d"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// An asset that is not found ends the run: false, the bands printed before it stay in the
// finished report.
TEST_F(MovBensLocal, AFailureMidListKeepsTheBandsPrintedBefore)
{
    Itens({{1, 5, "a"}, {2, 9, "b"}, {2, 7, "c"}});
    EXPECT_EQ(Linhas(0), (std::vector<std::string>{"1> L1", "2> B5     1.2.3.01", "3> a"}));
}

// A location the server cannot read ends the run as well.
TEST_F(MovBensLocal, AFailedLocationReadIsFalse)
{
    Itens({{1, 5, "a"}, {2, 7, "b"}});
    suite::InjectCallFailureAfter(CLSID_Locais, 16, 1, E_FAIL);
    EXPECT_EQ(Linhas(0), (std::vector<std::string>{"1> L1", "2> B5     1.2.3.01", "3> a"}));
}

TEST_F(MovBensLocal, AMovementListThatFailsIsFalse)
{
    Itens({{1, 5, "a"}});
    suite::InjectCallFailure(CLSID_ListaMovimentos, 9, 1, E_FAIL);
    EXPECT_EQ(Linhas(0), std::vector<std::string>{});
}

TEST_F(MovBensLocal, AServerThatCannotBeCreatedIsFalse)
{
    com::InjectCreateFailure(CLSID_ListaMovimentos, 1, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(Imprime().lImpressaoOk, 0);
    EXPECT_EQ(nErroRelatorio, 0);
}

}   // namespace
}   // namespace qk::test
