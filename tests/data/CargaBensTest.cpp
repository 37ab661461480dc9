// The shared asset loader: its load, the rollback to the calculation month, the filters of
// AceitaBem and of the search record, the per-asset questions and every failure location.
#include "tests/data/CargaBensDados.h"

#include "ZTCPGeradorS/data/ZTCPMapSort.h"
#include "platform/com/Activation.h"
#include "platform/com/TaskMemory.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IZEZU.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <functional>

namespace qk::test {
namespace {

using CargaBens = CargaBensDados;

// The plain asset that Bem writes passes the filters under the fixture's default parameters. The
// later cases rely on this: when an asset is left out there, the cause is the column or parameter
// the case changed.
TEST_F(CargaBens, ACompanyWithOneAssetLoadsIt)
{
    Bem(1, "000001");
    const auto carga = Carrega();
    ASSERT_TRUE(carga.ok) << carga.erro;
    EXPECT_EQ(carga.codigos, (std::vector<std::string>{"000001"}));
    EXPECT_EQ(carga.erro, 0);
}

// An empty list still counts as success. That is why the tests that expect assets check `ok`
// before the codes: an empty `codigos` does not tell a failed load from an empty company.
TEST_F(CargaBens, ACompanyWithoutAssetsLoadsNothingAndSucceeds)
{
    const auto carga = Carrega();
    EXPECT_TRUE(carga.ok);
    EXPECT_TRUE(carga.codigos.empty());
}

TEST_F(CargaBens, InactiveRecordsAndTheBranch20MarkerNeverReachTheFilters)
{
    // Asset 2 has bit 0 of Atributos clear. Assets 3 and 4 share the marker description and differ
    // in branch alone, so 4 being loaded shows that the text without branch 20 does not hide an
    // asset.
    Bem(1, "000001");
    Bem(2, "000002", {{"Atributos", "0"}});
    Bem(3, "000003", {{"Filial", "20"}, {"Descricao", "'X' || char(243) || char(18) || 'marcador'"}});
    Bem(4, "000004", {{"Filial", "2"}, {"Descricao", "'X' || char(243) || char(18) || 'marcador'"}});
    // The inactive one would end the load if it were judged.
    Sql("INSERT INTO BemSemCiap (IdBem) VALUES (2), (3)");
    // A row in BemSemCiap makes a judged asset end the load with an error, so success here shows
    // that assets 2 and 3 were both dropped before that check, not rejected by a filter after it.
    const auto carga = Carrega();
    ASSERT_TRUE(carga.ok) << carga.erro;
    EXPECT_EQ(carga.codigos, (std::vector<std::string>{"000001", "000004"}));
}

// ---- AceitaBem: each case makes asset 2 fail one test, in the order of the tests --------------

struct CasoAceita {
    // Becomes the last part of the test's name. GoogleTest takes only letters, digits and
    // underscores there, and the names within one suite must differ.
    const char* nome;
    std::map<std::string, std::string> bem2;      // columns of asset 2 (asset 1 is plain)
    // Runs after both assets are inserted and before the load, so it may add transactions for them
    // as well as change what Prepara hands to the loader.
    std::function<void(CargaBensDados&)> ajusta;  // parameters, search, lists, data
};

class AceitaBem : public CargaBensDados, public ::testing::WithParamInterface<CasoAceita> {};

TEST_P(AceitaBem, TheAssetFailingTheTestIsLeftOut)
{
    const CasoAceita& caso = GetParam();
    Bem(1, "000001");
    Bem(2, "000002", caso.bem2);
    // Must come before Carrega, which creates its own loader from the fixture's members; a
    // parameter changed later would not reach that load.
    caso.ajusta(*this);
    const auto carga = Carrega();
    ASSERT_TRUE(carga.ok) << carga.erro;
    EXPECT_EQ(carga.codigos, (std::vector<std::string>{"000001"}));
}

// Asset 1 must pass in each case, so the changed value has to suit the plain asset too. With
// BEM_FIM left at 0 the range is 1 to 1, not 1 upwards. The key of `listas_` picks the column: 1
// account, 3 managerial account, 6 species, 7 location. The value type sits above the low byte of
// Tipo: 256 is type 1, and 6 << 8 is type 6, which is refused even with all 128 mask bits set.
const CasoAceita kCasosAceita[] = {
    {"Range_FimZeroIsASingleCode", {}, [](CargaBensDados& f) { f.parametros_.BEM_INI = 1; }},
    {"Range", {}, [](CargaBensDados& f) { f.parametros_.BEM_INI = 1; f.parametros_.BEM_FIM = 1; }},
    {"AccountList", {{"ContaPatrimonial", "2"}}, [](CargaBensDados& f) { f.listas_[1] = {1}; }},
    {"ManagerialList", {{"ContaGerencial", "4"}}, [](CargaBensDados& f) { f.listas_[3] = {2}; }},
    {"SpeciesList", {{"Especie", "104"}}, [](CargaBensDados& f) { f.listas_[6] = {101}; }},
    {"LocationList", {{"Local", "2"}}, [](CargaBensDados& f) { f.listas_[7] = {1}; }},
    {"AcquiredAfterTheCalculationMonth", {{"DataAquisicao", std::to_string(Dia(2, 1, 2025))}},
     [](CargaBensDados& f) { f.parametros_.calcul = 1; }},
    {"InServiceDateOutsideTheRange", {{"DataInicioUso", std::to_string(Dia(1, 1, 2019))}},
     [](CargaBensDados& f) {
         // With reldat 2 the in-service date must lie within datini and datfim. Asset 1 went into
         // service on 1 March 2020 and stays; asset 2, on 1 January 2019, falls before the range.
         f.parametros_.reldat = 2;
         f.parametros_.datini = Dia(1, 1, 2020);
         f.parametros_.datfim = Dia(31, 12, 2020);
     }},
    {"WrittenOffBeforeTheCalculationMonth", {{"DataBaixa", std::to_string(Dia(5, 11, 2024))}},
     [](CargaBensDados& f) {
         // The calculation month is December 2024, so a write-off on 5 November lies in an earlier
         // month. The last case of the table covers a write-off within the month itself, under
         // reldat 1.
         f.parametros_.calcul = 1;
         f.parametros_.BensAtivos = 1;
     }},
    {"NoTransactionOfASelectedKindInThePeriod", {},
     [](CargaBensDados& f) {
         // Both assets have an active transfer on the same day; only the 0x10000 bit differs.
         // Flags gives (11 << 1) | 1 | 0x10000 = 0x10017 for asset 1 and 0x17 for asset 2, and a
         // transfer without a part bit does not keep its asset in the list.
         f.Transacao(1, 1, Dia(10, 6, 2024), Flags(11, true, 0x10000));
         f.Transacao(2, 2, Dia(10, 6, 2024), Flags(11, true));   // a transfer that moved nothing
         f.parametros_.datinit = Dia(1, 1, 2024);
         f.parametros_.datfimt = Dia(31, 12, 2024);
         f.parametros_.bemtra = 1;
     }},
    {"SearchFilter", {{"Historico", "8"}},
     [](CargaBensDados& f) {
         // Bit 13 compares the history code. Asset 1 has history 1 from Bem's defaults and
         // matches; asset 2 has 8.
         f.pesquisa_.CHAVE_PESQUISA = 1ull << 13;
         f.pesquisa_.CODHISTORICO = 1;
     }},
    {"BranchTheUserMayNotSee", {{"Filial", "2"}},
     [](CargaBensDados& f) {
         // The array is indexed by branch number and starts zeroed, so setting element 1 leaves
         // branch 1 as the only one allowed.
         DEF_FILIAIS_ATIVAS escolha{};
         escolha.FiliaisAtivas[1] = 1;
         f.GravaFiliaisDoUsuario(escolha);
     }},
    {"ValueTypeOutsideTheMask", {{"Tipo", "256"}}, [](CargaBensDados& f) { f.mascara_ = {1ull << 28, 0}; }},
    {"ValueTypeBeyondTheVocabulary", {{"Tipo", std::to_string(6 << 8)}},
     [](CargaBensDados& f) { f.mascara_ = {~0ull, ~0ull}; }},
    {"WrittenOffUpToTheCalculationMonth", {{"DataBaixa", std::to_string(Dia(3, 12, 2024))}},
     [](CargaBensDados& f) {
         // The write-off of 3 December 2024 falls in the calculation month and is still enough to
         // reject the asset. Keeping such an asset takes the option and the property bit, which
         // are tested separately below.
         f.parametros_.reldat = 1;
         f.parametros_.BensAtivos = 1;
     }},
};

INSTANTIATE_TEST_SUITE_P(CargaBens, AceitaBem, ::testing::ValuesIn(kCasosAceita),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(CargaBens, ValueKindsAreNotFilteredWhenTheListTakesEveryKind)
{
    Bem(1, "000001");
    Bem(2, "000002", {{"Tipo", "256"}});
    // Bit 28 admits the type of asset 1 but not that of Tipo 256, as the ValueTypeOutsideTheMask
    // case shows. Asset 2 can therefore only appear because cLstaBensComVS is nonzero and switches
    // the mask off.
    mascara_ = {1ull << 28, 0};
    parametros_.cLstaBensComVS = 'x';
    EXPECT_EQ(Carrega().codigos, (std::vector<std::string>{"000001", "000002"}));
    // The first word is now 0, so asset 1 has no bit left. The flag must go back to 0 as well, or
    // the mask would still be ignored.
    mascara_ = {0, 1};
    parametros_.cLstaBensComVS = 0;
    // 1280 is 5 << 8, value type 5. The types do not all have their bit in the first word, so both
    // words of the mask have to be passed on together.
    Sql("UPDATE RegBem SET Tipo = 1280 WHERE IdBem = 2");   // VS: bit 0 of the second word
    EXPECT_EQ(Carrega().codigos, (std::vector<std::string>{"000002"}));
}

TEST_F(CargaBens, AnAssetWrittenOffInTheCalculationMonthIsKeptOnlyWithTheOptionAndThePropertyBit)
{
    // The same asset is loaded four times while the conditions change: neither option nor bit,
    // option alone, both, and both with the write-off one month earlier. Only the third load keeps
    // it.
    Bem(1, "000001", {{"DataBaixa", std::to_string(Dia(10, 12, 2024))}});
    parametros_.reldat = 1;
    parametros_.BensAtivos = 1;
    EXPECT_TRUE(Carrega().codigos.empty());
    opcao_ = 1;
    EXPECT_TRUE(Carrega().codigos.empty()) << "the property bit is also needed";
    // Sets bit 4 (16) of the properties record. Carrega creates a new loader each time, so the
    // changed record is read again by the next load.
    Sql("UPDATE RegPropriedades SET Atributos = 16");
    EXPECT_EQ(Carrega().codigos, (std::vector<std::string>{"000001"}));
    Sql("UPDATE RegBem SET DataBaixa = " + std::to_string(Dia(10, 11, 2024)));
    EXPECT_TRUE(Carrega().codigos.empty()) << "only the calculation month itself";
}

TEST_F(CargaBens, DateModeOutsideTheVocabularyRejectsEveryAsset)
{
    Bem(1, "000001");
    // An unknown date mode is not an error: the load succeeds and the assets are simply rejected,
    // so a caller sees an empty list with `ok` true.
    parametros_.reldat = 7;
    const auto carga = Carrega();
    EXPECT_TRUE(carga.ok);
    EXPECT_TRUE(carga.codigos.empty());
}

TEST_F(CargaBens, WithAPeriodAnAssetWithoutSummariesIsRejected)
{
    Bem(1, "000001");
    Bem(2, "000002");
    // Both transactions have the same kind and day, and differ only in the active bit: (5 << 1) |
    // 1 = 11 here, 10 for the one of asset 1. An inactive transaction gives no summary, so asset 1
    // counts as having none in the period.
    Transacao(1, 2, Dia(1, 3, 2024), Flags(5, true));
    Transacao(2, 1, Dia(1, 3, 2024), Flags(5, false));   // inactive: not filed
    parametros_.datinit = Dia(1, 1, 2024);
    parametros_.datfimt = Dia(31, 12, 2024);
    parametros_.bembto = 1;
    EXPECT_EQ(Carrega().codigos, (std::vector<std::string>{"000002"}));
}

// ---- The search record: each bit ---------------------------------------------------------------

struct CasoPesquisa {
    const char* nome;
    // Columns of asset 1, which must match the search; `falha` holds those of asset 2, which must
    // not. Both are near misses of each other, so that a looser or stricter comparison breaks the
    // case.
    std::map<std::string, std::string> passa;
    std::map<std::string, std::string> falha;
    // Sets the bit in CHAVE_PESQUISA together with the field it compares. The credit cases set no
    // bit: a nonzero CRED_PIS_COFINS is enough to filter.
    std::function<void(RegPesquisaBens&)> pesquisa;
};

class FiltraPesquisa : public CargaBensDados, public ::testing::WithParamInterface<CasoPesquisa> {};

TEST_P(FiltraPesquisa, OnlyTheMatchingAssetIsLoaded)
{
    const CasoPesquisa& caso = GetParam();
    Bem(1, "000001", caso.passa);
    Bem(2, "000002", caso.falha);
    caso.pesquisa(pesquisa_);
    const auto carga = Carrega();
    ASSERT_TRUE(carga.ok) << carga.erro;
    EXPECT_EQ(carga.codigos, (std::vector<std::string>{"000001"}));
}

// The field is taken by reference so that an array keeps its size in the deduced type; passed by
// value it would decay to a pointer and the copy could not be bounded by it.
template <class Campo>
void Copia(Campo& campo, const char* texto)
{
    CopyFixedText(campo, texto);
}

// The pairs pin down how each field compares. Tag size ignores leading zeros: '001234' has size 4,
// '012345' has 5. An encumbrance of 258 is 0x102, low byte 2, and matches; 513 is 0x201, low byte
// 1, and does not. Tag and brand respect case, description and complement do not. Brand and model
// accept a longer text that starts with the one sought, while serial 'A12' is refused for "A1".
// Thirteen credit months from December 2023 reach December 2024; twelve end in November.
const CasoPesquisa kCasosPesquisa[] = {
    {"TagSize", {{"Plaqueta", "'001234'"}}, {{"Plaqueta", "'012345'"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 7; s.TAM_PLAQUETA = 4; }},
    {"TagText", {{"Plaqueta", "'PT-01'"}}, {{"Plaqueta", "'pt-02'"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 6; Copia(s.PLAKETAS, "PT"); }},
    {"AssetType", {{"Tipo", "3"}}, {{"Tipo", "2"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 53; s.BEMVALOR = 3; }},
    {"Rate", {{"Taxa", "10.5"}}, {{"Taxa", "10"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 14; s.TXESPECIAL = 10.5f; }},
    {"ForeignRate", {{"TaxaMoedaEstrangeira", "4.25"}}, {{"TaxaMoedaEstrangeira", "4"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 44; s.TXESPECIALME = 4.25f; }},
    {"DescriptionWithoutRegardToCase", {{"Descricao", "'Cadeira giratória'"}}, {{"Descricao", "'Mesa'"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 11; Copia(s.DESCRICAO, "CADEIRA"); }},
    {"Complement", {{"Complemento", "'nota 15'"}}, {{"Complemento", "'nota 16'"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 12; Copia(s.HIST_COMPLEMENTO, "Nota 15"); }},
    {"Supplier", {{"Fornecedor", "77"}}, {{"Fornecedor", "78"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 35; s.CODFORNECEDOR = 77; }},
    {"History", {{"Historico", "5"}}, {{"Historico", "6"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 13; s.CODHISTORICO = 5; }},
    {"EncumbranceLowByte", {{"Vinculo", "258"}}, {{"Vinculo", "513"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 8; s.VINCULO = 2; }},
    {"DocumentModel", {{"ModeloDocumento", "'5'"}}, {{"ModeloDocumento", "'1'"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 54; s.MODELO_DOC[0] = '5'; }},
    {"InvoiceCutToNine", {{"NotaFiscal", "'123456789'"}}, {{"NotaFiscal", "'12345678'"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 45; Copia(s.NOTA_FISCAL, "123456789"); }},
    {"SerialNumber", {{"Serie", "'A1'"}}, {{"Serie", "'A12'"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 46; Copia(s.NRO_SERIE, "A1"); }},
    {"Brand", {{"Marca", "'Dell Inc'"}}, {{"Marca", "'dell'"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 47; Copia(s.MARCA, "Dell"); }},
    {"Model", {{"Modelo", "'T440 rev2'"}}, {{"Modelo", "'T430'"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 48; Copia(s.MODELO, "T440"); }},
    {"ExtraCode1", {{"CodExtra1", "'AB'"}}, {{"CodExtra1", "'AC'"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 60; Copia(s.COD_EXTRA1, "AB"); }},
    {"ExtraCode2", {{"CodExtra2", "'Z'"}}, {{"CodExtra2", "''"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 59; Copia(s.COD_EXTRA2, "Z"); }},
    {"Year", {{"Ano", "2020"}}, {{"Ano", "2021"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 49; s.ANO = 2020; }},
    {"Book", {{"Livro", "3"}}, {{"Livro", "4"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 50; s.NUM_LIVRO = 3; }},
    {"Page", {{"Pagina", "30"}}, {{"Pagina", "31"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 51; s.NUM_FOLHA = 30; }},
    {"IcmsValue", {{"ValorIcms", "123400"}}, {{"ValorIcms", "123401"}},
     [](RegPesquisaBens& s) { s.CHAVE_PESQUISA = 1ull << 52; s.VALOR_ICMS.int64 = 123400; }},
    {"CreditPeriodicity", {{"IndicadorCredito", "2"}}, {{"IndicadorCredito", "3"}},
     [](RegPesquisaBens& s) { s.CRED_PIS_COFINS = 2; }},
    // 12 months from January 2024 reach December 2024; from December 2023 they end before it.
    {"CreditStillRunning",
     {{"IndicadorCredito", "2"}, {"DataInicioUso", std::to_string(Dia(15, 1, 2024))}},
     {{"IndicadorCredito", "2"}, {"DataInicioUso", std::to_string(Dia(15, 12, 2023))}},
     [](RegPesquisaBens& s) { s.CRED_PIS_COFINS = 8; }},
    {"CreditOtherPeriodicityByItsMonths",
     {{"IndicadorCredito", "6"}, {"MesesCredito", "13"}, {"DataInicioUso", std::to_string(Dia(1, 12, 2023))}},
     {{"IndicadorCredito", "6"}, {"MesesCredito", "12"}, {"DataInicioUso", std::to_string(Dia(1, 12, 2023))}},
     [](RegPesquisaBens& s) { s.CRED_PIS_COFINS = 8; }},
    {"OriginalValueRange", {{"ValoresProprios_0", "500000"}}, {{"ValoresProprios_0", "500001"}},
     [](RegPesquisaBens& s) {
         // The upper bound is inclusive: 500000 passes and 500001 fails. The lower bound of -1
         // lies below both values, so only the upper one decides.
         s.CHAVE_PESQUISA = 1ull << 62;
         s.VLR_ORIGINAL.int64 = -1;
         s.VLR_ORIGINAL_FINAL.int64 = 500000;
     }},
};

INSTANTIATE_TEST_SUITE_P(CargaBens, FiltraPesquisa, ::testing::ValuesIn(kCasosPesquisa),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(CargaBens, APartyThatCannotBeReadRejectsTheAssetForEveryPersonType)
{
    // Supplier 4040 stands for a party that cannot be read. The asset is then rejected whichever
    // person type is sought, the unlisted letter 'X' included, and the load itself still succeeds.
    Bem(1, "000001", {{"Fornecedor", "4040"}});
    for (BYTE tipo : {'F', 'J', 'N', 'I', 'B', 'E', 'X'}) {
        pesquisa_.TIPO_PESSOA = tipo;
        const auto carga = Carrega();
        EXPECT_TRUE(carga.ok);
        EXPECT_TRUE(carga.codigos.empty()) << tipo;
    }
}

// ---- CIAP ------------------------------------------------------------------------------------

TEST_F(CargaBens, AMissingCiapRecordEndsTheWholeLoadAndItsTextReachesTheServer)
{
    Bem(1, "000001");
    Bem(2, "000002");
    Bem(3, "000003");
    // Asset 2 sits between two good ones, so the test shows that the load stops as a whole instead
    // of skipping the bad asset and going on to asset 3.
    Sql("INSERT INTO BemSemCiap (IdBem) VALUES (2)");
    // The last received text outlives a single load, so it is cleared first; otherwise a text left
    // by an earlier step could satisfy the check at the end.
    suite::LimpaUltimoErroRecebido();
    const auto carga = Carrega();
    EXPECT_FALSE(carga.ok);
    EXPECT_EQ(carga.erro, 1005);
    const std::string texto = "Cód.Bem: 000002 vinculado ao Ciap do ZTFIscal - Registro do CIAP não encontrado.";
    EXPECT_EQ(carga.mensagem, texto);
    EXPECT_EQ(suite::UltimoErroRecebido(), texto);
}

TEST_F(CargaBens, AnotherCiapResultEndsTheLoadWithoutAText)
{
    Bem(1, "000001");
    // The injected result 7 comes back unchanged as the error number, unlike the missing record,
    // which is reported as 1005 with a text naming the asset's code.
    suite::InjectCallFailure(CLSID_Bens, 178, 1, 7);
    suite::LimpaUltimoErroRecebido();
    const auto carga = Carrega();
    EXPECT_FALSE(carga.ok);
    EXPECT_EQ(carga.erro, 7);
    EXPECT_EQ(carga.mensagem, "");
    // An empty string is not the same as nothing received: the server was still sent a text, only
    // an empty one. The failure-location tests below expect nullopt where no text was sent.
    EXPECT_EQ(suite::UltimoErroRecebido(), "");
}

// ---- Failure locations -------------------------------------------------------------------------

struct CasoFalha {
    const char* nome;
    std::function<void()> injeta;
    // Number of the place in the loader that failed, as callers see it; it is not the HRESULT that
    // was injected.
    int erro;
    // True when the failure already stops Conecta, so `conectou` must be false; otherwise the
    // connection succeeds and the load after it fails.
    bool naConexao;
};

class FalhaCarga : public CargaBensDados, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(FalhaCarga, TheFailingSiteIsTheErrorNumber)
{
    const CasoFalha& caso = GetParam();
    Bem(1, "000001");
    // The fault has to be armed before Carrega, because the connection and the load both happen
    // inside that one call.
    caso.injeta();
    suite::LimpaUltimoErroRecebido();
    const auto carga = Carrega();
    EXPECT_FALSE(carga.ok);
    EXPECT_EQ(carga.erro, caso.erro);
    EXPECT_EQ(carga.conectou, !caso.naConexao);
    // Closing the summary pass is the one site that sends a text to the server, and the text is
    // empty. At the other sites nothing is sent, so the optional must hold no value at all.
    if (caso.erro == CCargaBens::ERRO_ENCERRA_RESUMOS)
        EXPECT_EQ(suite::UltimoErroRecebido(), "") << "the error text goes to the asset server";
    else
        EXPECT_EQ(suite::UltimoErroRecebido(), std::nullopt);
}

// Numbers up to 328 belong to Conecta, those from 614 on to the load. Creating a server and the
// first call on it can share a number: 295 covers both creation and opening of the asset server,
// and 614 both creation and count of the species server. A new case needs the number of the site
// and the matching `naConexao`.
const CasoFalha kFalhas[] = {
    {"AssetServerCreation", [] { com::InjectCreateFailure(CLSID_Bens, 1, E_FAIL); }, 295, true},
    {"AssetServerOpen", [] { suite::InjectCallFailure(CLSID_Bens, 3, 1, E_FAIL); }, 295, true},
    {"TransactionsServer", [] { suite::InjectCallFailure(CLSID_Transacoes, 6, 1, E_FAIL); }, 305, true},
    {"PartyClient", [] { com::InjectCreateFailure(CLSID_ZEZU, 1, E_FAIL); }, 322, true},
    {"PropertiesRecord", [] { suite::InjectCallFailure(CLSID_ServidorPropriedades, 44, 1, E_FAIL); }, 328, true},
    {"SpeciesServer", [] { com::InjectCreateFailure(CLSID_Especies, 1, E_FAIL); }, 614, false},
    {"SpeciesCount", [] { suite::InjectCallFailure(CLSID_Especies, 23, 1, E_FAIL); }, 614, false},
    {"SpeciesList", [] { suite::InjectCallFailure(CLSID_Especies, 21, 1, E_FAIL); }, 622, false},
    {"AssetCount", [] { suite::InjectCallFailure(CLSID_Bens, 145, 1, E_FAIL); }, 631, false},
    {"AssetList", [] { suite::InjectCallFailure(CLSID_Bens, 147, 1, E_FAIL); }, 648, false},
    {"SummaryPass", [] { suite::InjectCallFailure(CLSID_Transacoes, 45, 1, E_FAIL); }, 655, false},
    {"Summaries", [] { suite::InjectCallFailure(CLSID_Transacoes, 41, 1, E_FAIL); }, 662, false},
    // The asset list's failure is answered first, whichever the loader met first.
    {"AssetListAndSummaries",
     [] {
         // Alone, these two failures give 648 and 662. With both armed the answer must still be
         // 648, so the error number does not depend on the order in which they occur.
         suite::InjectCallFailure(CLSID_Bens, 147, 1, E_FAIL);
         suite::InjectCallFailure(CLSID_Transacoes, 41, 1, E_FAIL);
     },
     648, false},
    {"SummaryPassEnd", [] { suite::InjectCallFailure(CLSID_Transacoes, 46, 1, E_FAIL); }, 772, false},
};

INSTANTIATE_TEST_SUITE_P(CargaBens, FalhaCarga, ::testing::ValuesIn(kFalhas),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---- Rollback to the calculation month ----------------------------------------------------------

TEST_F(CargaBens, LaterTransactionsRollTheAssetBackToTheCalculationMonth)
{
    // Moves the calculation month back to December 2023, so that the transactions of 2024 count as
    // later and have to be undone.
    parametros_.DT_CALCULO = Mes(12, 2023);
    Bem(1, "000001", {{"Filial", "3"}, {"ContaPatrimonial", "2"}});
    Bem(2, "000002", {{"Filial", "3"}, {"ContaPatrimonial", "2"}});
    Bem(3, "000003", {{"Quantidade", "1"}});
    Bem(4, "000004", {{"Filial", "3"}, {"Planta", "2"}, {"Local", "2"}, {"ContaGerencial", "4"}});
    // Five bits for the five places checked on asset 4 at the end. 0x10000 | 0x200 alone, as on
    // assets 1 and 2, stand for the branch and the account.
    constexpr DWORD kTudo = 0x200 | 0x400 | 0x10000 | 0x20000 | 0x40000;
    // A transfer in the calculation month itself stays; one of a later month is undone.
    Transacao(1, 1, Dia(20, 12, 2023), Flags(11, true, 0x10000 | 0x200), 2, 1);
    // Same transfer as the one of asset 1, but in January 2024. Asset 2 therefore goes back to
    // branch 2 and account 1, while asset 1 keeps branch 3 and account 2.
    Transacao(2, 2, Dia(5, 1, 2024), Flags(11, true, 0x10000 | 0x200), 2, 1);
    // A split of the calculation month gives its quantity back.
    Transacao(3, 3, Dia(20, 12, 2023), Flags(9, true), 0, 0, 2.25);
    // Two later transfers: the oldest one's places remain.
    Transacao(4, 4, Dia(1, 3, 2024), Flags(11, true, kTudo), 2, 1);
    // The older transfer has the higher id and is inserted last, so neither id nor insertion order
    // gives the right result; only the date does. Its branch 1 and account 3 must win, and its
    // other places are 1 + 3 = 4.
    Transacao(5, 4, Dia(1, 2, 2024), Flags(11, true, kTudo), 1, 3);

    const auto carga = Carrega();
    ASSERT_TRUE(carga.ok) << carga.erro;
    ASSERT_EQ(carga.bens.size(), 4u);
    // The unary + makes a temporary value of the field. EXPECT_EQ takes its arguments by
    // reference, and this keeps it from binding to the field inside the record; a byte is also
    // printed as a number.
    EXPECT_EQ(+carga.bens[0].Filial, 3);
    EXPECT_EQ(+carga.bens[0].ContaPatrimonial, 2u);
    EXPECT_EQ(+carga.bens[1].Filial, 2);
    EXPECT_EQ(+carga.bens[1].ContaPatrimonial, 1u);
    // 1 left on the asset plus the 2.25 split off gives 3.25. Unlike a transfer, a split in the
    // calculation month itself is undone.
    EXPECT_EQ(+carga.bens[2].Quantidade, 3.25);
    EXPECT_EQ(+carga.bens[3].Filial, 1);
    EXPECT_EQ(+carga.bens[3].ContaPatrimonial, 3u);
    EXPECT_EQ(+carga.bens[3].ContaGerencial, 1u + 3u);
    EXPECT_EQ(+carga.bens[3].Planta, 1 + 3);
    EXPECT_EQ(+carga.bens[3].Local, 1 + 3);
}

// ---- Per-asset questions ---------------------------------------------------------------------

TEST_F(CargaBens, AnAssetsSummariesComeNewestFirstAndOnlyWithAPeriod)
{
    Bem(1, "000001");
    // Transactions 7 and 9 share a day, so the id breaks the tie, the higher first. With 3 in May
    // and 4 in January the expected order is 3, 9, 7, 4.
    Transacao(7, 1, Dia(1, 3, 2024), Flags(5, true));
    Transacao(9, 1, Dia(1, 3, 2024), Flags(6, true));
    Transacao(3, 1, Dia(1, 5, 2024), Flags(6, true));
    Transacao(4, 1, Dia(1, 1, 2024), Flags(6, true));
    parametros_.datinit = Dia(1, 1, 2024);
    parametros_.datfimt = Dia(31, 12, 2024);
    // Only one kind option is set, yet the summaries of kinds 5 and 6 are both handed out: the
    // options decide whether the asset stays, not which of its summaries are returned.
    parametros_.bembpa = 1;
    CCargaBens carga;
    ASSERT_TRUE(Prepara(carga));
    int erro = 0;
    DWORD n = 0;
    ASSERT_TRUE(carga.CarregaBens(&erro, &n));
    DWORD quantidade = 0;
    RegTransacaoCompleto* resumos = nullptr;
    EXPECT_EQ(carga.BuscaTransacoes(1, &quantidade, &resumos), 1);
    ASSERT_EQ(quantidade, 4u);
    std::vector<DWORD> ids;
    for (DWORD i = 0; i < quantidade; ++i)
        ids.push_back(DWORD{resumos[i].IdTransacao});
    EXPECT_EQ(ids, (std::vector<DWORD>{3, 9, 7, 4}));
    // The array belongs to the caller once BuscaTransacoes returns and must be freed with
    // CoTaskMemFree. It is freed here because the next call overwrites the pointer.
    CoTaskMemFree(resumos);
    // An asset that is not there is no error: the result is still 1, with a count of 0 and a null
    // pointer, so callers must look at the count.
    EXPECT_EQ(carga.BuscaTransacoes(2, &quantidade, &resumos), 1);
    EXPECT_EQ(quantidade, 0u);
    EXPECT_EQ(resumos, nullptr);

    RegTransacao completa{};
    RegTransacaoCompleto resumo{};
    // The id is the only field filled in, and it is enough to fetch the full transaction.
    resumo.IdTransacao = 9;
    EXPECT_EQ(carga.ChamaTransacoes47(&resumo, &completa), S_OK);
    EXPECT_EQ(+completa.IdTransacao, 9u);
}

TEST_F(CargaBens, WithoutAPeriodNoSummaryIsHandedOut)
{
    Bem(1, "000001");
    Transacao(7, 1, Dia(1, 3, 2024), Flags(5, true));
    CCargaBens carga;
    ASSERT_TRUE(Prepara(carga));
    int erro = 0;
    DWORD n = 0;
    ASSERT_TRUE(carga.CarregaBens(&erro, &n));
    // Starts at 9 so that the 0 expected below proves that the call wrote the count and did not
    // merely leave it alone.
    DWORD quantidade = 9;
    RegTransacaoCompleto* resumos = nullptr;
    EXPECT_EQ(carga.BuscaTransacoes(1, &quantidade, &resumos), 1);
    EXPECT_EQ(quantidade, 0u);
    EXPECT_EQ(resumos, nullptr);
}

TEST_F(CargaBens, KeyMapsFileTheLoadedRecordsOnFirstUse)
{
    Bem(1, "000001", {{"ContaPatrimonial", "1"}, {"Planta", "2"}});
    Bem(2, "000002", {{"ContaPatrimonial", "2"}, {"Planta", "2"}});
    Bem(3, "000003", {{"ContaPatrimonial", "1"}, {"Planta", "1"}});
    pesquisa_.CHAVE_SORT = 1;
    CCargaBens carga;
    ASSERT_TRUE(Prepara(carga));
    int erro = 0;
    DWORD n = 0;
    ASSERT_TRUE(carga.CarregaBens(&erro, &n));

    std::vector<RegBemCompleto> saida(2);
    // Only ContaPorChave files the records of a type; BuscaPorChave does not. Asked too early it
    // returns true without touching the buffer and without checking the count of 5, so the count
    // has to be asked first.
    EXPECT_TRUE(carga.BuscaPorChave(1, 1, 5, saida.data())) << "a type not filed yet copies nothing";
    EXPECT_EQ(+saida[0].IdBem, 0u);
    // Type 1 files by account: assets 1 and 3 have account 1, asset 2 has account 2. Type 8 files
    // by plant, where assets 1 and 2 share plant 2.
    EXPECT_EQ(carga.ContaPorChave(1, 1), 2u);
    EXPECT_EQ(carga.ContaPorChave(1, 2), 1u);
    EXPECT_EQ(carga.ContaPorChave(1, 9), 0u);
    EXPECT_EQ(carga.ContaPorChave(8, 2), 2u);
    EXPECT_EQ(carga.ContaPorChave(99, 0), 3u) << "any other type files every record under 0";
    ASSERT_TRUE(carga.BuscaPorChave(1, 1, 2, saida.data()));
    EXPECT_EQ(std::string(saida[0].CodBem), "000001");
    EXPECT_EQ(std::string(saida[1].CodBem), "000003");
    // The count passed must equal the number filed, 2 here. A smaller one is refused instead of
    // giving a partial copy, which protects a buffer sized from an outdated count.
    EXPECT_FALSE(carga.BuscaPorChave(1, 1, 1, saida.data())) << "not the expected count";
    EXPECT_FALSE(carga.BuscaPorChave(1, 7, 0, saida.data())) << "no such key";

    // Once handed out, the records are no longer there to copy or file.
    std::vector<RegBemCompleto> todos(3);
    // CopiaBens gives the records away and leaves the loader empty, so searches by key have to be
    // done before it.
    carga.CopiaBens(3, todos.data());
    EXPECT_EQ(carga.Carregados(), 0u);
    EXPECT_FALSE(carga.BuscaPorChave(1, 1, 2, saida.data()));
    // Type 6 was not filed before the hand-out. The three assets share species 101, so a count of
    // 0 shows that filing now finds no records.
    EXPECT_EQ(carga.ContaPorChave(6, 101), 0u);
}

TEST_F(CargaBens, CopiaBensZeroesWhatItCannotFill)
{
    Bem(1, "000001");
    CCargaBens carga;
    ASSERT_TRUE(Prepara(carga));
    int erro = 0;
    DWORD n = 0;
    ASSERT_TRUE(carga.CarregaBens(&erro, &n));
    std::vector<RegBemCompleto> saida(2);
    // Fills the buffer with a nonzero pattern, so that a zero id in the second element can only
    // come from CopiaBens. One asset is loaded and two are asked for.
    std::memset(saida.data(), 0x5A, 2 * sizeof(RegBemCompleto));
    carga.CopiaBens(2, saida.data());
    EXPECT_EQ(+saida[0].IdBem, 1u);
    EXPECT_EQ(+saida[1].IdBem, 0u);
}

TEST_F(CargaBens, LeBemReportsTheRecordAndTheHistoryFailures)
{
    // The month and the text key make LeBem read the PIS/COFINS history as well. Asset 2 has
    // neither, which is why it serves for the failure of the record itself.
    Bem(1, "000001", {{"MesPisCofins", std::to_string(Mes(1, 2024))}, {"ChaveTextos", "50"}});
    Bem(2, "000002");
    CCargaBens carga;
    ASSERT_TRUE(Prepara(carga));
    EXPECT_EQ(carga.LeBem(2, nullptr), 0);
    EXPECT_EQ(carga.LeBem(99, nullptr), CCargaBens::ERRO_LE_BEM);
    EXPECT_EQ(carga.LeBem(1, nullptr), 0) << "an empty history reads fine";
    // The record of asset 1 still reads; only the history call after it fails, and that has an
    // error code of its own.
    suite::InjectCallFailure(CLSID_Bens, 186, 1, E_FAIL);
    EXPECT_EQ(carga.LeBem(1, nullptr), CCargaBens::ERRO_HISTORICO_PIS_COFINS);
    suite::InjectCallFailure(CLSID_Bens, 10, 1, E_FAIL);
    EXPECT_EQ(carga.LeBem(2, nullptr), CCargaBens::ERRO_LE_BEM);
    RegBem copia{};
    copia.IdBem = 42;
    // With a record passed in, LeBem takes that one as the current asset instead of reading by id,
    // so an id of 0 is accepted.
    EXPECT_EQ(carga.LeBem(0, &copia), 0);
    EXPECT_EQ(+carga.BemAtual().IdBem, 42u);
}

TEST_F(CargaBens, ThePisCofinsSetInForceIsTheEarliestHistoryItemNotBeforeTheMonth)
{
    Bem(1, "000001", {{"MesPisCofins", std::to_string(Mes(1, 2024))}, {"ChaveTextos", "50"},
                      {"IndicadorCredito", "1"}, {"TaxaPisCofins1", "1.65"}});
    // The rows are out of date order on purpose. Item 2 is marked excluded, items 1 and 4 share
    // June so that Ordem must break the tie, and item 5 of January 2023 lies before all the months
    // asked.
    Sql("INSERT INTO ItemHistoricoPisCofins (ChaveBem, Ordem, IndicadorCredito, TaxaPisCofins1, Mes, Excluido) "
        "VALUES (50, 1, 2, 2.5, " + std::to_string(Mes(6, 2024)) + ", 'n'), "
        "(50, 2, 3, 3.5, " + std::to_string(Mes(3, 2024)) + ", 's'), "
        "(50, 3, 4, 4.5, " + std::to_string(Mes(9, 2024)) + ", 'n'), "
        "(50, 4, 5, 5.5, " + std::to_string(Mes(6, 2024)) + ", 'n'), "
        "(50, 5, 6, 6.5, " + std::to_string(Mes(1, 2023)) + ", 'n')");
    CCargaBens carga;
    ASSERT_TRUE(Prepara(carga));
    // MontaDadosPisCofins takes no asset id: it works on the asset LeBem read last, so this call
    // has to come first. No load of the whole company is needed.
    ASSERT_EQ(carga.LeBem(1, nullptr), 0);
    // The excluded item is counted too; it is passed over only when the set in force is chosen.
    EXPECT_EQ(carga.QuantidadeHistorico(), 5);
    const struct {
        WORD mes;
        WORD indicador;
        // Kept as float because 1.65 has no exact binary form: the float and the double nearest to
        // it differ, and comparing one with the other would fail.
        float taxa;
    } casos[] = {
        {Mes(2, 2024), 2, 2.5f},    // March is marked 's'; June's first item
        {Mes(7, 2024), 4, 4.5f},
        {Mes(1, 2025), 1, 1.65f},   // none in force: the asset's own set
    };
    for (const auto& caso : casos) {
        RegBem saida{};
        EXPECT_EQ(carga.MontaDadosPisCofins(caso.mes, &saida), 0);
        EXPECT_EQ(+saida.IndicadorCredito, caso.indicador);
        EXPECT_EQ(+saida.TaxaPisCofins1, caso.taxa);
    }
}

TEST_F(CargaBens, SetDataCalculoFallsBackOnThePeriodEndThenOnToday)
{
    CCargaBens carga;
    // Set before Prepara, which passes the parameters on to the loader when it connects.
    parametros_.datfimt = Dia(15, 8, 2024);
    ASSERT_TRUE(Prepara(carga));
    // A month given explicitly wins over the period's end; only 0 falls back on datfimt, and 15
    // August 2024 becomes the month August 2024.
    EXPECT_EQ(carga.SetDataCalculo(Mes(3, 2021)), Mes(3, 2021));
    EXPECT_EQ(carga.SetDataCalculo(0), Mes(8, 2024));
}

TEST_F(CargaBens, TheSpeciesTextIsFilledForOrders2And33Only)
{
    Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) VALUES "
        "(0, '0000', '00.00', 'Zero'), (1, '0001', '00.01', 'Um')");
    // Species 1 lies within the species list, so its Codigo '0001' is the text expected, not the
    // formatted '00.01'.
    Bem(1, "000001", {{"Especie", "1"}});
    Bem(2, "000002", {{"Especie", "101"}});   // beyond the species count: left empty
    for (WORD ordem : {2, 33, 0, 1}) {
        pesquisa_.CHAVE_SORT = ordem;
        const auto carga = Carrega();
        ASSERT_EQ(carga.bens.size(), 2u);
        // Of the four orders tried, only 1 leaves the text empty; order 0 fills it just as 2 and
        // 33 do.
        const bool preenche = ordem != 1;
        EXPECT_EQ(std::string(carga.bens[0].TextoEspecie), preenche ? "0001" : "") << ordem;
        EXPECT_EQ(std::string(carga.bens[1].TextoEspecie), "") << ordem;
    }
}

TEST_F(CargaBens, ConstructionClearsTheProcessWideSortState)
{
    // Dirties both pieces of shared state first, the sort keys and a description map, so that the
    // checks below cannot pass merely because nothing had been set.
    ChavesSortBem().fill(7);
    MapaSort().PegaMapa(eTipoSortBem::eDescricaoEspecie).AdicionaSeAusente(1, "x");
    // Constructing a loader is enough to reset them, before any connection. Sort keys and maps
    // that an earlier loader left must therefore be used before another loader is created in the
    // process.
    CCargaBens carga;
    EXPECT_EQ(ChavesSortBem(), (std::array<std::uint16_t, kChavesSort>{}));
    EXPECT_FALSE(MapaSort().ExisteMapa(eTipoSortBem::eDescricaoEspecie));
}

}   // namespace
}   // namespace qk::test
