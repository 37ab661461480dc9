// The register stand-ins: plants, locations, requesters, localizations, municipalities and
// history texts.
#include "EmpresaTeste.h"

#include "idl/suite/IHistoricos.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/ILocalizacoes.h"
#include "idl/suite/IMunicipios.h"
#include "idl/suite/IPlantas.h"
#include "idl/suite/IRequerentes.h"

#include <array>

namespace qk::test {
namespace {

// Fills the register tables with a few fixed rows and checks what each reader returns for them
// through its COM interface. GoogleTest builds a new fixture object for every test, so the
// constructor's inserts run before each test body. The expected counts, orders and parents all
// follow from those rows, and adding or changing one can break several tests. Results are compared
// by byte offset within the returned records, which pins their binary layout as well as their
// values.
class Cadastros : public EmpresaTeste {
protected:
    Cadastros()
    {
        // Plants (Tipo 0) and locations (Tipo 1) share this table and reuse the same numbers and
        // codes, so a reader must filter by kind. Rows go in out of number order: returning them
        // as inserted would fail the listing test. Code 09.01 has no 09 above it, which gives the
        // parent test its orphan.
        Sql("INSERT INTO ItemPlantaLocal (Tipo, Numero, Codigo, CodigoProprio, Descricao, IdRequerente, "
            "IdLocalizacao, Id) VALUES "
            "(0, 2, '01.01', 'SP-USI', 'Galpão de Usinagem', 3, 0, 2), "
            "(0, 1, '01', 'SP', 'Unidade São Paulo', 1, 0, 1), "
            "(0, 3, '09.01', 'ORF', 'Planta sem pai cadastrado', 1, 0, 3), "
            "(1, 1, '01', 'ADM-SP-LONGO', 'Administração São Paulo com um nome bem comprido que passa de "
            "cinquenta letras', 1, 4, 1), "
            "(1, 7, '01.01.02', 'FIN', 'Financeiro', 2, 4, 7), "
            "(1, 4, '01.01', 'DIR', 'Diretoria', 1, 4, 4)");
        Sql("INSERT INTO RegRequerente (IdRequerente, Var1353, Var1357, Var1354) VALUES "
            "(2, 'Ana Paula Souza', '(11) 3641-2234', 'Gerente Financeira')");
        // Id 4 goes in before id 2, so the ascending list expected later cannot come from
        // insertion order. Only municipality 7 gets a row of its own; the 2 used here has none.
        Sql("INSERT INTO RegLocalizacao (IdLocalizacao, Codigo, Var1401, Var1402, Var1403, Var1404, Var1405, "
            "Municipio) VALUES (4, 4, 'Rua do Porto', 'Valongo', 85, '11010-150', 'Depósito', 7), "
            "(2, 2, 'Avenida Norte-Sul', 'Cambuí', 1200, '13025-320', 'Sala 804', 2)");
        Sql("INSERT INTO RegMunicipio (Codigo, Nome, Numero, Uf) VALUES (7, 'Santos', 3548500, 'SP')");
        Sql("INSERT INTO RegHistorico (Codigo, Var2151, Var2152, Texto, Var2154, TextoCurto) VALUES "
            "(4, 4, '00004', 'Transferência de filial - *', '00004', 'TRANS')");
    }
};

TEST_F(Cadastros, PlantsAndLocationsCountedByBothSlotsAndListedInNumberOrder)
{
    auto plantas = Aberto<IPlantas>(CLSID_Plantas);
    auto locais = Aberto<ILocais>(CLSID_Locais);
    DWORD a = 0, b = 0, c = 0, d = 0;
    // The table holds six rows, three of each kind, so an answer of 3 shows that the other kind
    // was left out.
    ASSERT_EQ(plantas->Quantidade(&a), S_OK);
    ASSERT_EQ(plantas->QuantidadePlantas(&b), S_OK);
    ASSERT_EQ(locais->Quantidade(&c), S_OK);
    ASSERT_EQ(locais->QuantidadeLocais(&d), S_OK);
    EXPECT_EQ(a, 3u);
    EXPECT_EQ(b, 3u);
    EXPECT_EQ(c, 3u);
    EXPECT_EQ(d, 3u);

    std::array<ItemPlantaLocal, 3> itens{};
    ASSERT_EQ(plantas->LePlantas(3, itens.data()), S_OK);
    // In number order the plants are 1, 2, 3, so index 1 holds plant 2, although it was inserted
    // first.
    EXPECT_EQ(Em<WORD>(&itens[0], 4), 1);
    EXPECT_EQ(Em<WORD>(&itens[1], 4), 2);
    EXPECT_EQ(TextoEm(&itens[1], 8), "01.01");
    EXPECT_EQ(TextoEm(&itens[1], 52), "Galpão de Usinagem");
    EXPECT_EQ(Em<DWORD>(&itens[1], 152), 3u);
    EXPECT_EQ(Em<DWORD>(&itens[1], 160), 2u);
    // Offset 51 carries the kind: 0 here for a plant, 1 below for a location.
    EXPECT_EQ(Em<BYTE>(&itens[1], 51), 0);

    // The same array is overwritten. The locations sort as 1, 4, 7, which puts number 7 at index
    // 2.
    ASSERT_EQ(locais->LeLocais(3, itens.data()), S_OK);
    EXPECT_EQ(Em<WORD>(&itens[2], 4), 7);
    EXPECT_EQ(Em<BYTE>(&itens[2], 51), 1);
    EXPECT_EQ(Em<DWORD>(&itens[2], 156), 4u);
}

TEST_F(Cadastros, OneItemByKeyWithItsTextsKeptToWhatEveryReaderSees)
{
    auto locais = Aberto<ILocais>(CLSID_Locais);
    ItemPlantaLocal local{};
    ASSERT_EQ(locais->LeLocal(1, &local), S_OK);
    // The own code is read as 13 or as 10 characters, the name as 50 or 100: 9 and 49 are
    // kept, so that all readers see the same text.
    EXPECT_EQ(TextoEm(&local, 38, 13), "ADM-SP-LO");
    // Reading with the widest field, 100, would reveal any text left beyond the 49 characters
    // kept.
    EXPECT_EQ(TextoEm(&local, 52, 100).size(), 49u);
    EXPECT_EQ(locais->LeLocal(2, &local), E_FAIL) << "plant 2 is no location";

    auto plantas = Aberto<IPlantas>(CLSID_Plantas);
    ItemPlantaLocal planta{};
    // Number 1 exists as a plant and as a location; the name shows that the plant's row was
    // chosen.
    ASSERT_EQ(plantas->LePlanta(1, &planta), S_OK);
    EXPECT_EQ(TextoEm(&planta, 52), "Unidade São Paulo");
}

TEST_F(Cadastros, ParentInTheCodeHierarchy)
{
    struct Caso {
        bool planta;
        const char* codigo;
        HRESULT hr;
        // 0 together with S_OK means the item exists but has no registered parent. 0xEE is the
        // preset value, expected where a failing call leaves the output untouched.
        DWORD pai;
    };
    // The code itself must be registered before its parent is looked up: location 01.02 fails even
    // though 01 exists. The parent's code is what stands before the last separator, so 01.01/03
    // gives 01.01, which is location 4. Separators are not interchangeable when matching: 01/01.05
    // gives 01/01, which does not match 01.01, and the result is 0.
    const Caso casos[] = {
        {true, "01.01", S_OK, 1},
        {true, "01", S_OK, 0},          // a root
        {true, "09.01", S_OK, 0},       // its parent is not registered
        {true, "05", E_FAIL, 0xEE},     // no plant has that code
        {false, "01.01.02", S_OK, 4},
        {false, "01.01", S_OK, 1},
        {false, "01.02", E_FAIL, 0xEE},
        // '-' and '/' separate levels as '.' does; the last separator counts
        {false, "01-02", S_OK, 1},
        {false, "01.01/03", S_OK, 4},
        {false, "01/01.05", S_OK, 0},   // "01/01" is not registered
    };
    // These rows belong to this test alone. In the constructor they would raise the location count
    // from 3 to 6 and break the counting test.
    Sql("INSERT INTO ItemPlantaLocal (Tipo, Numero, Codigo, Id) VALUES (1, 8, '01-02', 8), (1, 9, '01.01/03', 9), "
        "(1, 10, '01/01.05', 10)");
    auto plantas = Aberto<IPlantas>(CLSID_Plantas);
    auto locais = Aberto<ILocais>(CLSID_Locais);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        // Set again for each case, so a parent found earlier cannot pass for the result of a
        // failing call.
        DWORD pai = 0xEE;
        const HRESULT hr = caso.planta ? plantas->BuscaPai(Bstr(caso.codigo), &pai)
                                       : locais->BuscaPai(Bstr(caso.codigo), &pai);
        EXPECT_EQ(hr, caso.hr);
        EXPECT_EQ(pai, caso.pai);
    }
}

TEST_F(Cadastros, RequesterThroughItsOpenBlock)
{
    // Created without being opened, because this reader takes its user, section and company in a
    // block passed to Abre, which must succeed before the first read.
    auto requerentes = Cria<IRequerentes>(CLSID_Requerentes);
    BlocoAberturaRequerente bloco{};
    bloco.Usuario = 3;
    bloco.Secao = 1;
    std::strcpy(bloco.Empresa, kEmpresa);
    ASSERT_EQ(requerentes->Abre(bloco), S_OK);
    RegRequerente requerente{};
    ASSERT_EQ(requerentes->LeRequerente(2, &requerente), S_OK);
    EXPECT_EQ(TextoEm(&requerente, 12), "Ana Paula Souza");
    EXPECT_EQ(TextoEm(&requerente, 62), "(11) 3641-2234");
    EXPECT_EQ(TextoEm(&requerente, 82), "Gerente Financeira");
    // Plants refer to requester 1, but only requester 2 has a row, so the lookup fails.
    EXPECT_EQ(requerentes->LeRequerente(1, &requerente), E_FAIL);
}

TEST_F(Cadastros, LocalizationAndItsMunicipality)
{
    auto localizacoes = Aberto<ILocalizacoes>(CLSID_Localizacoes);
    EXPECT_EQ(localizacoes->AbreLeitura(), S_OK);
    DWORD n = 0;
    ASSERT_EQ(localizacoes->Quantidade(&n), S_OK);
    // Must hold before LeIds runs, since the array below has room for exactly two ids.
    ASSERT_EQ(n, 2u);
    std::array<DWORD, 2> ids{};
    ASSERT_EQ(localizacoes->LeIds(n, ids.data()), S_OK);
    EXPECT_EQ(ids, (std::array<DWORD, 2>{2, 4}));

    RegLocalizacao localizacao{};
    ASSERT_EQ(localizacoes->LeLocalizacao(4, &localizacao), S_OK);
    EXPECT_EQ(Em<WORD>(&localizacao, 4), 4);
    EXPECT_EQ(TextoEm(&localizacao, 6), "Rua do Porto");
    EXPECT_EQ(TextoEm(&localizacao, 56), "Valongo");
    EXPECT_EQ(Em<WORD>(&localizacao, 106), 85);
    EXPECT_EQ(TextoEm(&localizacao, 108), "11010-150");
    EXPECT_EQ(TextoEm(&localizacao, 138), "Depósito");
    EXPECT_EQ(Em<WORD>(&localizacao, 158), 7);
    EXPECT_EQ(localizacoes->FechaLeitura(), S_OK);

    auto municipios = Aberto<IMunicipios>(CLSID_Municipios);
    RegMunicipio municipio{};
    // The key comes from the record just read, so this follows the link from localization 4 to
    // municipality 7 instead of repeating a constant.
    ASSERT_EQ(municipios->LeMunicipio(Em<WORD>(&localizacao, 158), &municipio), S_OK);
    EXPECT_EQ(TextoEm(&municipio, 0), "Santos");
    // 3548500 does not fit in 16 bits, hence the DWORD read.
    EXPECT_EQ(Em<DWORD>(&municipio, 42), 3548500u);
    EXPECT_EQ(TextoEm(&municipio, 70), "SP");
    EXPECT_EQ(municipios->LeMunicipio(0, &municipio), E_FAIL);
}

TEST_F(Cadastros, HistoryTextByCode)
{
    auto historicos = Aberto<IHistoricos>(CLSID_Historicos);
    EXPECT_EQ(historicos->AbreLeitura(), S_OK);
    RegHistorico historico{};
    ASSERT_EQ(historicos->LeHistorico(4, &historico), S_OK);
    // The code appears as a number here and as zero-padded text at offsets 4 and 80.
    EXPECT_EQ(Em<LONG>(&historico, 0), 4);
    EXPECT_EQ(TextoEm(&historico, 4), "00004");
    // The asterisk comes back as stored; the reader puts nothing in its place.
    EXPECT_EQ(TextoEm(&historico, 10), "Transferência de filial - *");
    EXPECT_EQ(TextoEm(&historico, 80), "00004");
    EXPECT_EQ(TextoEm(&historico, 86), "TRANS");
    EXPECT_EQ(historicos->Fecha(), S_OK);
    EXPECT_EQ(historicos->LeHistorico(9, &historico), E_FAIL);
}

}   // namespace
}   // namespace qk::test
