// The species server and the properties server: what the species listing reads.
#include "EmpresaTeste.h"

#include "idl/suite/IEspecies.h"
#include "idl/suite/IServidorPropriedades.h"

#include <array>
#include <vector>

namespace qk::test {
namespace {

// Each test starts from three species and one properties record, stored by the constructor before
// the test asks for a server; the codes, texts and numbers the tests expect are those of these
// rows.
class Especies : public EmpresaTeste {
protected:
    Especies()
    {
        // Inserted out of code order: the server answers in code order.
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) VALUES "
            "(301, '0301', '03.01', 'Softwares e licenças'), "
            "(101, '0101', '01.01', 'Móveis e utensílios'), "
            "(104, '0104', '01.04', 'Equipamentos de informática')");
        // Atributos is given in decimal here and checked in hexadecimal below: 131088 is 0x20010.
        Sql("INSERT INTO RegPropriedades (NomeIndiceUfir, Atributos, MesReferencia, MascaraEspecie, ForcaIndice, "
            "TipoChave) VALUES ('UFIR', 131088, 2124, '99.99', 1, 2)");
    }

    // The check is an EXPECT because an ASSERT returns without a value, which a function giving
    // back a pointer cannot do; a failed open is recorded and the test goes on.
    com::ComPtr<IEspecies> AbreEspecies()
    {
        auto especies = Cria<IEspecies>(CLSID_Especies);
        EXPECT_EQ(especies->Abre(kEmpresa, 1, 0, 0), S_OK);
        return especies;
    }
};

TEST_F(Especies, EveryCountSlotGivesTheNumberOfSpecies)
{
    auto especies = AbreEspecies();
    using Contagem = HRESULT (IEspecies::*)(DWORD*);
    // The three methods share one signature, so a pointer to member puts each through the same
    // check; n starts again at 0 so that a count left by the method before cannot pass.
    for (Contagem slot : {&IEspecies::QuantidadeEspecies, &IEspecies::Quantidade, &IEspecies::QuantidadeCodigos}) {
        DWORD n = 0;
        EXPECT_EQ((especies.Get()->*slot)(&n), S_OK);
        EXPECT_EQ(n, 3u);
    }
}

TEST_F(Especies, RecordsAndCodesInCodeOrderWithTheirTextsAtTheirOffsets)
{
    auto especies = AbreEspecies();
    std::array<RegEspecie, 3> todas{};
    ASSERT_EQ(especies->LeEspecies(3, todas.data()), S_OK);
    // Code 101 was inserted second and 301 first, so places 0 and 2 show the sorting.
    EXPECT_EQ(TextoEm(&todas[0], 6), "0101");
    EXPECT_EQ(TextoEm(&todas[0], 18), "01.01");
    EXPECT_EQ(TextoEm(&todas[0], 48), "Móveis e utensílios");
    EXPECT_EQ(TextoEm(&todas[2], 18), "03.01");
    EXPECT_EQ(Em<std::uint32_t>(&todas[0], 0), 0u) << "bytes no caller reads stay zero";

    // One element more than is asked for: the fourth must still be -1 after a read of 3.
    std::array<LONG, 4> codigos{-1, -1, -1, -1};
    ASSERT_EQ(especies->LeCodigos(3, codigos.data()), S_OK);
    EXPECT_EQ(codigos, (std::array<LONG, 4>{101, 104, 301, -1}));
}

TEST_F(Especies, OneSpeciesByCodeAndAnUnknownCodeIsANegativeResult)
{
    auto especies = AbreEspecies();
    RegEspecie especie{};
    ASSERT_EQ(especies->LeEspecie(104, &especie), S_OK);
    EXPECT_EQ(TextoEm(&especie, 48), "Equipamentos de informática");
    for (LONG codigo : {0, -1, 999}) {
        const HRESULT hr = especies->LeEspecie(codigo, &especie);
        EXPECT_LT(hr, 0) << codigo << ": a positive result would end its caller's process";
    }
    EXPECT_EQ(especies->Fecha(), S_OK);
    EXPECT_EQ(especies->LeEspecie(101, &especie), S_OK) << "reads go on after the close";
}

TEST_F(Especies, PropertiesRecordIsWrittenWhole1030BytesAndNoMore)
{
    auto propriedades = Aberto<IServidorPropriedades>(CLSID_ServidorPropriedades);
    // Two bytes beyond the record's 1030, at 1030 and 1031, show a write past its end.
    std::vector<std::uint8_t> buffer(1032, 0);
    ASSERT_EQ(propriedades->LePropriedades(reinterpret_cast<RegPropriedades*>(buffer.data())), S_OK);
    EXPECT_EQ(TextoEm(buffer.data(), 146), "UFIR");
    EXPECT_EQ(Em<DWORD>(buffer.data(), 224), 0x20010u);
    EXPECT_EQ(Em<WORD>(buffer.data(), 236), 2124);
    EXPECT_EQ(TextoEm(buffer.data(), 504), "99.99");
    EXPECT_EQ(Em<WORD>(buffer.data(), 1014), 1);
    EXPECT_EQ(Em<WORD>(buffer.data(), 1016), 2);
    EXPECT_EQ(buffer[1030], 0);
    EXPECT_EQ(buffer[1031], 0);

    // Over zeros, a zero written and a byte left alone look the same. Filled with 0xEE, byte 0
    // must turn to 0 and byte 1030 must stay 0xEE.
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    ASSERT_EQ(propriedades->LePropriedades(reinterpret_cast<RegPropriedades*>(buffer.data())), S_OK);
    EXPECT_EQ(buffer[0], 0) << "bytes no caller reads are zero";
    EXPECT_EQ(buffer[1030], 0xEE);
    EXPECT_EQ(propriedades->Fecha(), S_OK);
    EXPECT_EQ(propriedades->LeMesProcessamento(nullptr), E_POINTER);
    // A value other than 0, to show that the failed read leaves the caller's variable as it was.
    DWORD mes = 7;
    EXPECT_EQ(propriedades->LeMesProcessamento(&mes), E_FAIL) << "no processing month stored";
    EXPECT_EQ(mes, 7u);
    // The row is added after the same object has failed to find a month, so the next call must
    // look at the table again.
    Sql("INSERT INTO MesProcessamento (Mes) VALUES (2111)");
    EXPECT_EQ(propriedades->LeMesProcessamento(&mes), S_OK);
    EXPECT_EQ(mes, 2111u);
}

TEST_F(Especies, ACompanyWithoutPropertiesRecordFailsTheRead)
{
    Sql("DELETE FROM RegPropriedades");
    auto propriedades = Aberto<IServidorPropriedades>(CLSID_ServidorPropriedades);
    RegPropriedades registro{};
    EXPECT_EQ(propriedades->LePropriedades(&registro), E_FAIL);
}

}   // namespace
}   // namespace qk::test
