/*
 * Exercises CArquivosFormula on real files in temporary folders. One file holds 56-byte records, a
 * second the NUL-terminated texts that a record reaches through the offset posdes, and a third a
 * 4-byte count of deleted records. Some tests write through the class and compare the raw bytes
 * with images built by hand, so the stored layout is checked apart from the code that writes it.
 * Others put torn, damaged or random files in place before Abrir and check that reading stays in
 * bounds. Records are addressed by byte position, a multiple of 56.
 */
#include "ZTCPFormulasS/ArquivosFormula.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using qk::test::ReadFile;
using qk::test::WriteFile;

// The 56 bytes of a stored record, written out by hand.
std::string Imagem(std::uint16_t flags, std::uint16_t codfor, const std::string& descri, std::uint32_t posdes)
{
    // 2 + 2 + 4 + 40 + 4 + 4 bytes make the 56. Numbers go in low byte first by shifting, whatever
    // the byte order of the machine.
    std::string s;
    auto le16 = [&s](std::uint16_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    };
    le16(flags);
    le16(codfor);
    // The same values that Registro sets, so images and written records agree.
    s += std::string("\x01\x02\x03\x04", 4);   // tpform, idcamp, escopo, tpresu
    std::string d = descri;
    d.resize(40, '\0');
    s += d;
    le16(static_cast<std::uint16_t>(posdes));
    le16(static_cast<std::uint16_t>(posdes >> 16));
    s += std::string(4, '\0');
    return s;
}

REG_CPFORMUL Registro(std::uint16_t codfor, const std::string& descri, std::uint16_t ndecim = 2, std::uint8_t tplanc = 0)
{
    LEE_ZTEFFORMULA e;
    std::memset(&e, 0, sizeof e);
    e.codfor = codfor;
    e.ndecim = ndecim;
    e.tpform = 1;
    e.tpresu = 4;
    e.idcamp = 2;
    e.escopo = 3;
    e.tplanc = tplanc;
    std::memcpy(e.descri, descri.data(), std::min<std::size_t>(descri.size(), 40));
    REG_CPFORMUL r{};
    EstruturaParaRegistro(e, r);
    return r;
}

class ArquivosFormulaTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(arquivos.Abrir(pasta).Ok()); }

    // These three read from disk while arquivos may still be open, so a comparison also shows that
    // a write reached the file without Fechar.
    std::string Dat() const { return ReadFile(dir / "CPFormul.dat"); }
    std::string Des() const { return ReadFile(dir / "CPFormul.des"); }
    std::string Del() const { return ReadFile(dir / "CPFormul.del"); }

    LONGLONG Inclui(std::uint16_t codfor, const std::string& texto, const std::string& descri = "")
    {
        REG_CPFORMUL r = Registro(codfor, descri);
        LONGLONG posicao = -1;
        const ResultadoFormulas res = arquivos.IncluirFormula(r, texto, posicao);
        // EXPECT and not ASSERT, as the fatal form returns void and cannot stand in a function
        // with a result.
        EXPECT_TRUE(res.Ok()) << res.retorno << " " << res.ret_erro;
        return posicao;
    }

    std::int32_t Vivos()
    {
        std::int32_t quantidade = -1;
        EXPECT_TRUE(arquivos.NumeroRegistros(quantidade).Ok());
        return quantidade;
    }

    // Members are built in this order and destroyed in reverse: pasta needs dir, and arquivos goes
    // before the folder does.
    qk::test::TempDir dir;
    std::string pasta = dir.str() + "/";
    CArquivosFormula arquivos;
};

TEST_F(ArquivosFormulaTest, OpeningCreatesThreeEmptyFiles)
{
    for (const char* nome : {"CPFormul.dat", "CPFormul.des", "CPFormul.del"}) {
        ASSERT_TRUE(fs::exists(dir / nome)) << nome;
        EXPECT_EQ(fs::file_size(dir / nome), 0u) << nome;
    }
    EXPECT_TRUE(arquivos.Abertos());
    EXPECT_EQ(Vivos(), 0);
    EXPECT_TRUE(arquivos.Fechar().Ok());
    EXPECT_FALSE(arquivos.Abertos());
}

TEST_F(ArquivosFormulaTest, FailedOpenKeepsTheFilesThatWereOpen)
{
    Inclui(1, "A");
    // Abrir does not create the missing folder. The failed call must leave the earlier files in
    // use, so the count still finds the record added above.
    const ResultadoFormulas r = arquivos.Abrir(dir.str() + "/nao-existe/");
    EXPECT_EQ(r.retorno, RF_ERRO_ABRIR);
    EXPECT_EQ(r.ret_erro, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(arquivos.Abertos());
    EXPECT_EQ(Vivos(), 1);
}

TEST_F(ArquivosFormulaTest, AppendedRecordsAndTextsByteForByte)
{
    EXPECT_EQ(Inclui(10, "A+B", "Primeira"), 0);
    EXPECT_EQ(Inclui(20, "C*2", "Segunda"), 56);

    // decimals 2 and tplanc 0: flags 0x0004
    EXPECT_EQ(Dat(), Imagem(0x0004, 10, "Primeira", 0) + Imagem(0x0004, 20, "Segunda", 4));
    // "A+B" and its NUL take 4 bytes, which is why the second record has posdes 4. The length is
    // given because the literal contains NULs.
    EXPECT_EQ(Des(), std::string("A+B\0C*2\0", 8));
    EXPECT_EQ(Del(), "");
    EXPECT_EQ(Vivos(), 2);
}

TEST_F(ArquivosFormulaTest, RecordReadsBackThroughTheFiles)
{
    // The 40 letters fill the field with no room for a NUL; the terminator appears in the 41st
    // byte when the record is unpacked.
    REG_CPFORMUL escrito = Registro(7, std::string(40, 'Z'), 3, 0xF0);
    LONGLONG posicao = -1;
    ASSERT_TRUE(arquivos.IncluirFormula(escrito, "SE(A>1;2;3)", posicao).Ok());

    REG_CPFORMUL lido{};
    bool completo = false;
    ASSERT_TRUE(arquivos.LerRegistro(posicao, lido, completo).Ok());
    ASSERT_TRUE(completo);
    EXPECT_EQ(std::memcmp(&lido, &escrito, sizeof lido), 0);
    std::string texto;
    ASSERT_TRUE(arquivos.LerTexto(lido.posdes, texto).Ok());

    LEE_ZTEFFORMULA e;
    std::memset(&e, 0, sizeof e);
    RegistroParaEstrutura(lido, texto, e);
    EXPECT_EQ(e.codfor, 7);
    EXPECT_EQ(e.ndecim, 2);      // 3 is not kept
    EXPECT_EQ(e.tplanc, 0x80);   // 0xF0 under the mask
    EXPECT_EQ(std::string(e.descri, 41), std::string(40, 'Z') + '\0');
    EXPECT_STREQ(e.formul, "SE(A>1;2;3)");
}

TEST_F(ArquivosFormulaTest, RewriteThatDoesNotGrowStaysInPlace)
{
    Inclui(1, "LONGTEXT");
    const LONGLONG segunda = Inclui(2, "OUTRA");
    REG_CPFORMUL r = Registro(2, "Nova");
    // "LONGTEXT" and its NUL take 9 bytes, so the second text starts at 9. The caller supplies
    // this offset in the record and the old length, 5 for "OUTRA", as an argument.
    r.posdes = 9;
    ASSERT_TRUE(arquivos.RegravarFormula(r, segunda, 5, "CURTA").Ok());   // same length
    REG_CPFORMUL primeira = Registro(1, "");
    ASSERT_TRUE(arquivos.RegravarFormula(primeira, 0, 8, "AB").Ok());

    // "AB" and its NUL overwrite 3 of the 9 bytes. The rest, GTEXT, stays in the file, but a read
    // from 0 stops at the NUL.
    EXPECT_EQ(Des(), std::string("AB\0GTEXT\0CURTA\0", 15));
    EXPECT_EQ(primeira.posdes, 0u);
    EXPECT_EQ(r.posdes, 9u);
    EXPECT_EQ(Dat(), Imagem(0x0004, 1, "", 0) + Imagem(0x0004, 2, "Nova", 9));
}

TEST_F(ArquivosFormulaTest, RewriteThatGrowsBlanksTheOldTextAndAppends)
{
    Inclui(1, "ABC");
    Inclui(2, "XY");
    REG_CPFORMUL r = Registro(1, "Maior");
    ASSERT_TRUE(arquivos.RegravarFormula(r, 0, 3, "ABCDEF").Ok());

    // The old texts take 4 + 3 bytes, so the new one starts at 7, and the caller's record gets
    // that offset. The 4 bytes of "ABC" become NULs; the second text does not move, so its offset
    // 4 stays valid.
    EXPECT_EQ(r.posdes, 7u);
    EXPECT_EQ(Des(), std::string("\0\0\0\0XY\0ABCDEF\0", 14));
    EXPECT_EQ(Dat(), Imagem(0x0004, 1, "Maior", 7) + Imagem(0x0004, 2, "", 4));
    std::string texto;
    ASSERT_TRUE(arquivos.LerTexto(r.posdes, texto).Ok());
    EXPECT_EQ(texto, "ABCDEF");
}

TEST_F(ArquivosFormulaTest, DeletedRecordKeepsItsPlaceAndIsCountedOnce)
{
    Inclui(1, "A");
    const LONGLONG segunda = Inclui(2, "B");
    const std::string antes = Dat();
    const std::string textos = Des();

    ASSERT_TRUE(arquivos.ExcluirFormula(segunda).Ok());
    std::string esperado = antes;
    // Byte 56 is the first of the second record. Deletion sets bit 0 of its flags, 0x04 to 0x05,
    // and touches neither the text nor the positions of other records.
    esperado[56] = static_cast<char>(esperado[56] | 0x01);
    EXPECT_EQ(Dat(), esperado);
    EXPECT_EQ(Des(), textos);
    EXPECT_EQ(Del(), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(Vivos(), 1);

    // A record that is already deleted (by another writer) is not counted again.
    ASSERT_TRUE(arquivos.ExcluirFormula(segunda).Ok());
    EXPECT_EQ(Del(), std::string("\x01\0\0\0", 4));

    ASSERT_TRUE(arquivos.ExcluirFormula(0).Ok());
    EXPECT_EQ(Del(), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(Vivos(), 0);
    EXPECT_EQ(Dat().size(), 112u);
}

TEST_F(ArquivosFormulaTest, DeletingPastTheLastRecordFails)
{
    Inclui(1, "A");
    // With one record, 56 is the end of the file. There is no record to read there, so the call
    // fails and the count file stays empty.
    const ResultadoFormulas r = arquivos.ExcluirFormula(56);
    EXPECT_EQ(r.retorno, RF_ERRO_LER);
    EXPECT_EQ(Del(), "");
}

TEST_F(ArquivosFormulaTest, ReadingBeforeTheStartOrAfterTheEnd)
{
    Inclui(1, "A");
    REG_CPFORMUL r{};
    bool completo = true;
    const ResultadoFormulas antes = arquivos.LerRegistro(-56, r, completo);
    EXPECT_EQ(antes.retorno, RF_ERRO_POSICIONAR);
    EXPECT_EQ(antes.ret_erro, static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_FALSE(completo);
    // The end of the file is no error here; completo alone tells that no record came back.
    EXPECT_TRUE(arquivos.LerRegistro(56, r, completo).Ok());
    EXPECT_FALSE(completo);
}

TEST_F(ArquivosFormulaTest, TornLastRecordIsSkippedAndOverwrittenByTheNextAppend)
{
    Inclui(1, "A");
    ASSERT_TRUE(arquivos.Fechar().Ok());
    WriteFile(dir / "CPFormul.dat", Dat() + std::string(20, '\x7F'));
    ASSERT_TRUE(arquivos.Abrir(pasta).Ok());

    std::vector<RegistroFormula> registros;
    ASSERT_TRUE(arquivos.LerRegistros(registros).Ok());
    ASSERT_EQ(registros.size(), 1u);
    EXPECT_EQ(Vivos(), 1);

    // The file has 76 bytes, one whole record and 20 strays. The append goes to 56, the end of the
    // whole records, so the size becomes 112 and not 132.
    EXPECT_EQ(Inclui(2, "B"), 56);
    EXPECT_EQ(Dat().size(), 112u);
    ASSERT_TRUE(arquivos.LerRegistros(registros).Ok());
    ASSERT_EQ(registros.size(), 2u);
    EXPECT_EQ(registros[1].registro.codfor, 2);
    EXPECT_EQ(registros[1].posicao, 56);
}

struct CasoExcluidos {
    const char* nome;
    std::string del;          // contents of "CPFormul.del"
    int registros;            // whole records in "CPFormul.dat"
    std::int32_t vivos;
};

void PrintTo(const CasoExcluidos& c, std::ostream* os) { *os << c.nome; }

class ContagemExcluidos : public testing::TestWithParam<CasoExcluidos> {};

TEST_P(ContagemExcluidos, LiveCountNeverLeavesTheRecords)
{
    const CasoExcluidos& c = GetParam();
    qk::test::TempDir dir;
    std::string dat;
    for (int i = 0; i < c.registros; ++i)
        dat += Imagem(0x0004, static_cast<std::uint16_t>(i + 1), "", 0);
    WriteFile(dir / "CPFormul.dat", dat + "xyz");   // a torn tail counts for nothing
    WriteFile(dir / "CPFormul.del", c.del);
    CArquivosFormula arquivos;
    ASSERT_TRUE(arquivos.Abrir(dir.str() + "/").Ok());
    std::int32_t vivos = -1;
    ASSERT_TRUE(arquivos.NumeroRegistros(vivos).Ok());
    EXPECT_EQ(vivos, c.vivos);
}

// Live records are the whole records less the stored count, held at 0 or above: "Two" gives 3 - 2
// = 1. "Huge" shows that the count is unsigned, since as -1 it would give 2 + 1 = 3. The names
// become part of the test names, so they hold letters alone.
INSTANTIATE_TEST_SUITE_P(
    Casos, ContagemExcluidos,
    testing::Values(CasoExcluidos{"Empty", "", 3, 3},                                          //
                    CasoExcluidos{"Two", std::string("\x02\0\0\0", 4), 3, 1},              //
                    CasoExcluidos{"ShortFile", std::string("\x01", 1), 3, 2},                 // missing bytes are 0
                    CasoExcluidos{"MoreThanRecords", std::string("\x00\x01", 2), 3, 0},      // 256 > 3
                    CasoExcluidos{"Huge", std::string("\xFF\xFF\xFF\xFF", 4), 2, 0},       //
                    CasoExcluidos{"NoRecords", std::string("\x01\0\0\0garbage", 11), 0, 0}),
    [](const testing::TestParamInfo<CasoExcluidos>& info) { return std::string(info.param.nome); });

TEST_F(ArquivosFormulaTest, DamagedTextsAreReadWithinBounds)
{
    ASSERT_TRUE(arquivos.Fechar().Ok());
    WriteFile(dir / "CPFormul.des", std::string("OK\0", 3) + std::string(600, 'q'));
    ASSERT_TRUE(arquivos.Abrir(pasta).Ok());
    std::string texto;
    ASSERT_TRUE(arquivos.LerTexto(0, texto).Ok());
    EXPECT_EQ(texto, "OK");
    ASSERT_TRUE(arquivos.LerTexto(3, texto).Ok());
    EXPECT_EQ(texto, std::string(511, 'q'));   // no NUL in the 512 bytes
    ASSERT_TRUE(arquivos.LerTexto(590, texto).Ok());
    EXPECT_EQ(texto, std::string(13, 'q'));    // the file ends first
    // An offset far past the end gives an empty text and no error.
    ASSERT_TRUE(arquivos.LerTexto(0xFFFFFFF0u, texto).Ok());
    EXPECT_EQ(texto, "");
}

TEST_F(ArquivosFormulaTest, AppendedTextNeverExceedsWhatAReadGivesBack)
{
    // 700 is cut to 511, so with its NUL the text fills the 512 bytes a read looks at.
    Inclui(1, std::string(700, 'w'));
    EXPECT_EQ(Des(), std::string(511, 'w') + '\0');
}

TEST(ArquivosFormulaLixo, RandomFilesNeverBreakTheReader)
{
    std::mt19937 gerador(20240601);
    for (int rodada = 0; rodada < 20; ++rodada) {
        qk::test::TempDir dir;
        auto lixo = [&gerador](std::size_t n) {
            std::string s(n, '\0');
            for (char& c : s)
                c = static_cast<char>(gerador() & 0xFF);
            return s;
        };
        // At most 599 bytes, so up to 10 whole records and a torn one; "CPFormul.del" gets 0 to 7
        // bytes, which may be shorter or longer than its count.
        WriteFile(dir / "CPFormul.dat", lixo(gerador() % 600));
        WriteFile(dir / "CPFormul.des", lixo(gerador() % 2000));
        WriteFile(dir / "CPFormul.del", lixo(gerador() % 8));
        CArquivosFormula arquivos;
        ASSERT_TRUE(arquivos.Abrir(dir.str() + "/").Ok());
        std::int32_t vivos = -1;
        ASSERT_TRUE(arquivos.NumeroRegistros(vivos).Ok());
        std::vector<RegistroFormula> registros;
        ASSERT_TRUE(arquivos.LerRegistros(registros).Ok());
        EXPECT_GE(vivos, 0);
        EXPECT_LE(static_cast<std::size_t>(vivos), registros.size());
        for (const RegistroFormula& r : registros) {
            std::string texto;
            ASSERT_TRUE(arquivos.LerTexto(r.registro.posdes, texto).Ok());
            EXPECT_LE(texto.size(), FORMULA_TEXTO_MAXIMO);
            LEE_ZTEFFORMULA e;
            std::memset(&e, 0, sizeof e);
            RegistroParaEstrutura(r.registro, texto, e);
            EXPECT_EQ(e.descri[40], '\0');
            EXPECT_LT(std::strlen(e.formul), sizeof e.formul);
            EXPECT_TRUE(e.ndecim == 0 || e.ndecim == 2 || e.ndecim == 4);
            EXPECT_EQ(e.tplanc & 0x70, 0);
        }
    }
}

TEST(ArquivosFormulaFalhas, FullDiskOnTheTextsWritesNoRecord)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    qk::test::TempDir dir;
    // The device opens normally, but writes to it fail with no space left. The text goes out
    // before the record, so the failure leaves no record pointing at a missing text, and posicao
    // keeps its -1.
    fs::create_symlink("/dev/full", dir / "CPFormul.des");
    CArquivosFormula arquivos;
    ASSERT_TRUE(arquivos.Abrir(dir.str() + "/").Ok());
    REG_CPFORMUL r = Registro(1, "");
    LONGLONG posicao = -1;
    const ResultadoFormulas res = arquivos.IncluirFormula(r, "A+B", posicao);
    EXPECT_EQ(res.retorno, RF_ERRO_GRAVAR);
    EXPECT_EQ(res.ret_erro, static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(fs::file_size(dir / "CPFormul.dat"), 0u);
    EXPECT_EQ(posicao, -1);
}

}   // namespace
