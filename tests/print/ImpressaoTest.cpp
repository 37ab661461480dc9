/*
 * Exercises the report engine CImpressao from end to end: a layout is read from text, or items are
 * built in memory, bands are printed, and the files written are compared with the expected text.
 * The Impressao fixture supplies the registry value, the fixed clock, the accumulators and the
 * layout; FormatoCampo builds on it to print items that no layout file describes. A test goes
 * through SetContexto, Inicia, ImprimeFaixa for the bands and Finaliza, and then reads the output.
 * File names, the byte count and the error text are kept in the memories, so engines of one test
 * share them.
 */
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/print/LimitesPagina.h"

#include "TestSupport.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "LayoutTeste.h"
#include "framework/DiaMesAno.h"
#include "idl/formulas/IZTCPFormulas.h"
#include "platform/com/Activation.h"
#include "platform/registry/Registry.h"
#include "platform/win/Records.h"
#include "tests/server/TestesServidor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using qk::test::ReadFile;
using qk::test::WriteFile;

namespace {

// Writes a text value, creating the key if needed. A failed ASSERT leaves this helper only: the
// caller goes on, and the missing value shows up later as an engine that does not start.
void GravaValor(const std::string& chave, const std::string& valor, const std::string& dados)
{
    HKEY hChave = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, chave.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                             nullptr, &hChave, nullptr),
              ERROR_SUCCESS);
    // The size given for a REG_SZ value counts the terminating zero, so it is made part of the
    // data.
    const std::string comFim = dados + '\0';
    ASSERT_EQ(RegSetValueEx(hChave, valor.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(comFim.data()),
                            static_cast<DWORD>(comFim.size())),
              ERROR_SUCCESS);
    RegCloseKey(hChave);
}

// 5 March 2024, 09:45:12.007, local time.
std::chrono::system_clock::time_point MomentoFixo()
{
    // File names carry these digits: 09:45:12.007 gives 0945127, which
    // FileNamesFromTheReportCodeAndTheLocalTime expects.
    return qk::test::LocalTime(2024, 3, 5, 9, 45, 12, 7);
}

// The expected output kept beside the test. QK_ATUALIZA_ESPERADOS=1 rewrites it from the run
// (to be read and checked by eye before it is committed).
void ConfereEsperado(const std::string& real, const std::string& nome)
{
    const fs::path caminho = fs::path(QK_TEST_DATA_DIR) / nome;
    // The rewrite comes before the comparison, so a run with the variable set compares the output
    // with itself and passes whatever was printed.
    if (std::getenv("QK_ATUALIZA_ESPERADOS"))
        WriteFile(caminho, real);
    EXPECT_EQ(real, ReadFile(caminho)) << "expected output: " << caminho;
}

std::string Substitui(std::string texto, const std::string& marca, const std::string& valor)
{
    // The search goes on after the inserted value, so a value that contains the marker is not
    // replaced again. The marker must not be empty: it would be found at every position and the
    // loop would not end.
    for (auto pos = texto.find(marca); pos != std::string::npos; pos = texto.find(marca, pos + valor.size()))
        texto.replace(pos, marca.size(), valor);
    return texto;
}

// A "C" line of the layout: its 28 values by number, the others empty.
std::string LinhaCampo(std::map<int, std::string> valores)
{
    std::string linha = "C";
    // valores[n] yields an empty text for a number that was not given, so its '|' is still written
    // and later values keep their place. Numbers outside 1 to 28 are ignored.
    for (int n = 1; n <= 28; ++n)
        linha += "|" + valores[n];
    return linha + "\n";
}

// A literal text item, printed whole (the "f" form is added unless given).
std::string TextoImpressao(int faixa, int linha, int coluna, const std::string& texto, bool formaCompleta = false)
{
    // The width counts the text without its form: "CAB" gives the value "f1-CAB" and the width 3.
    // A value given whole, such as "f3-5", is kept as it is, with a width of 1.
    const std::string valor = formaCompleta ? texto : "f1-" + texto;
    const std::string tamanho = std::to_string(formaCompleta ? 1 : texto.size());
    return LinhaCampo({{1, "1"}, {2, "t"}, {4, std::to_string(faixa)}, {5, std::to_string(linha)},
                   {6, std::to_string(coluna)}, {7, "4"}, {11, tamanho}, {12, "1"}, {13, tamanho}, {24, valor}});
}

// A formula item written in the layout, as a double of 2 decimals in 8 columns.
std::string Formula(int faixa, int linha, int coluna, const std::string& formula)
{
    // The formula goes into value 25, not into value 24 where TextoImpressao puts its text.
    return LinhaCampo({{1, "5"}, {2, "f"}, {4, std::to_string(faixa)}, {5, std::to_string(linha)},
                   {6, std::to_string(coluna)}, {7, "6"}, {8, "d"}, {9, "0"}, {10, "2"}, {11, "8"}, {12, "1"},
                   {13, "8"}, {25, formula}});
}

// A counter item with its identifier.
std::string Contador(int faixa, int linha, int coluna, int identificador)
{
    // The identifier in value 28 is what a formula refers to: a counter made with 2 is read as
    // #C2.
    return LinhaCampo({{1, "8"}, {2, "c"}, {4, std::to_string(faixa)}, {5, std::to_string(linha)},
                   {6, std::to_string(coluna)}, {7, "6"}, {8, "d"}, {9, "0"}, {10, "0"}, {11, "3"}, {12, "1"},
                   {13, "3"}, {28, std::to_string(identificador)}});
}

// A page of `linhas` lines of `colunas` blanks, with the given texts at the start of lines.
std::string Pagina(int linhas, int colunas, const std::vector<std::pair<int, std::string>>& textos)
{
    // Each line ends up one byte longer than its columns because of the '\n', so a page of 10
    // lines by 30 columns is 310 bytes; the offsets used in the tests count in these 31-byte
    // lines.
    std::vector<std::string> pagina(static_cast<std::size_t>(linhas), std::string(static_cast<std::size_t>(colunas), ' '));
    // Lines are numbered from 1. A text must not be longer than the line: replace would lengthen
    // the line instead of cutting the text.
    for (const auto& [linha, texto] : textos)
        pagina[static_cast<std::size_t>(linha - 1)].replace(0, texto.size(), texto);
    std::string resultado;
    for (const auto& linha : pagina)
        resultado += linha + '\n';
    return resultado;
}

// Base fixture of the engine's tests, not to be confused with CImpressao, the engine itself. It
// holds what must be in place before an engine starts and the shortcuts for reading what it left.
class Impressao : public ::testing::Test {
protected:
    Impressao()
    {
        // Inicia looks up the output folder here and fails without it (error 14 when the value is
        // missing, 15 when the key is), so it has to be written before an engine starts.
        GravaValor("SOFTWARE\\QK Sistemas", "Relatorios", pasta_.str());
        const auto momento = MomentoFixo();
        // The lambda holds its own copy of the time, so the hook does not depend on this
        // constructor's local variable.
        qk::platform::SetClockHook([momento] { return momento; });
        // Valor writes straight into this array, so it must exist before a test sets a value.
        Memorias().AlocaAcumuladores();
        Memorias().SetTexto(&AreaTrabalho::W2, "Filial Centro");
        // The error variables are not members of the fixture or of the engine, so an error left by
        // an earlier test would otherwise still be there.
        ZeraErrosRequisicao();
    }

    CMemorias& Memorias() { return layout_.Memorias(); }

    // Reads a layout given as text.
    void LeLayoutTexto(const std::string& texto)
    {
        // The name is the same at each call, so a second layout read in one test replaces the
        // first on disk.
        const auto caminho = pasta_ / "CPTST1.rel";
        WriteFile(caminho, texto);
        // A failure here returns from this helper only; the test itself goes on with whatever
        // layout_ holds.
        ASSERT_TRUE(layout_.Le(caminho.string())) << Memorias().sMsgErro;
    }
    void LeLayout(const std::string& nome) { LeLayoutTexto(ReadFile(fs::path(QK_TEST_DATA_DIR) / nome)); }

    // With criarArquivo at 1 the engine names and creates new files; with 0 it appends to the
    // files whose names the memories still hold. Tests that need other settings change the
    // returned context before SetContexto.
    DEF_CONTEXTO_RELATORIO Contexto(std::int32_t criarArquivo = 1)
    {
        DEF_CONTEXTO_RELATORIO contexto = layout_.Contexto();
        contexto.rRelatorio.lCriarArquivo = criarArquivo;
        // Just the four characters are copied, without a terminating zero.
        std::memcpy(contexto.rRelatorio.sNomeMetodo, "TST1", 4);
        return contexto;
    }
    void Inicia(CImpressao& impressao, std::int32_t criarArquivo = 1)
    {
        // The engine takes its folder, limit and names in Inicia, so the context must be given
        // first.
        impressao.SetContexto(Contexto(criarArquivo));
        ASSERT_TRUE(impressao.Inicia(true));
    }

    // The name comes from the memories, so this reads the report of the engine started last.
    // Finaliza has to come first, because the page still open is written there.
    std::string Impresso() { return ReadFile(Memorias().sArquivoImpresso); }
    std::string Mapa() { return ReadFile(Memorias().sArquivoMapa); }
    // The array starts at code 5001: 5001 is index 0 and 5010 is index 9. The index is not
    // checked, so a lower code would fall before the array. It returns a reference, so tests can
    // both set and read the value.
    double& Valor(int codigo) { return Memorias().Acumulador5001()[codigo - 5001]; }

    // Members are destroyed in reverse order: the layout goes first, then the temporary folder and
    // the registry, and this guard last.
    qk::test::HookGuard hooks_;
    qk::test::RegistryFixture registro_;
    qk::test::TempDir pasta_;
    qk::test::LayoutTeste layout_;
};

// ---- Pages and bands ----

TEST_F(Impressao, ABandStartingJustBelowThePageBodyStartsTheNextPage)
{
    LeLayout("quebra.rel");
    CImpressao impressao;
    Inicia(impressao);
    for (int i = 1; i <= 9; ++i) {   // header + 8 lines fill the body (lines 1 to 9); the 9th goes over
        Valor(5001) = i;
        ASSERT_TRUE(impressao.ImprimeFaixa(10));
    }
    // Asked before Finaliza: it was the ninth print that opened page 2, not the end of the report.
    EXPECT_EQ(impressao.PaginaAtual(), 2);
    impressao.Finaliza();
    ConfereEsperado(Impresso(), "quebra_exata.txt");
}

// A report whose client went away stops printing at the next band after it is noticed, ends
// with its own error and leaves no partial report behind.
TEST_F(Impressao, AReportWhoseClientWentAwayStopsAndLeavesNoFile)
{
    LeLayout("quebra.rel");
    CImpressao impressao;
    bool ausente = false;
    DEF_CONTEXTO_RELATORIO contexto = Contexto();
    // The flag is captured by reference, so the test can make the client go away between two bands
    // while the engine already holds the function.
    contexto.clienteAusente = [&ausente] { return ausente; };
    impressao.SetContexto(contexto);
    ASSERT_TRUE(impressao.Inicia(true));
    Valor(5001) = 1;
    ASSERT_TRUE(impressao.ImprimeFaixa(10));
    const std::string arquivo = Memorias().sArquivoImpresso;
    // Shows that the file was really there, so its absence at the end means that it was removed
    // and not that it was never made.
    ASSERT_TRUE(fs::exists(arquivo));

    ausente = true;
    // Asked at most every 50 ms: within a second the band print refuses.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool recusou = false;
    // One call proves nothing, since the answer may still be the one held from the last question;
    // the loop prints until a band is refused, with the deadline to end it if none is.
    while (!recusou && std::chrono::steady_clock::now() < limite)
        recusou = !impressao.ImprimeFaixa(10);
    EXPECT_TRUE(recusou);
    EXPECT_TRUE(impressao.Interrompida());
    EXPECT_EQ(nErroRelatorio, ERRO_CLIENTE_AUSENTE);
    // The file is checked only after Finaliza, by which time the partial report has to be gone.
    impressao.Finaliza();
    EXPECT_FALSE(fs::exists(arquivo));
}

// The request's output is held to the limit the registry sets (in KB): the write that would
// pass it is not made, the report stops with its own error and leaves no partial file. The
// limit holds the request whole: a second engine of the same request has only what is left.
TEST_F(Impressao, TheRequestsOutputStopsAtItsLimitAndLeavesNoPartialFile)
{
    // Set before Inicia, which turns it into bytes: 1 KB gives the 1,024 expected in nLimiteSaida.
    qk::test::GravaDword("SOFTWARE\\QK Sistemas", "TamanhoMaximoRelatorioKB", 1);
    // Pages of 10 lines of 99 columns: 1,000 bytes each; the second passes 1,024.
    LeLayoutTexto("*p|10|99|r|p\n" + TextoImpressao(10, 1, 1, "x"));
    CImpressao impressao;
    Inicia(impressao);
    EXPECT_EQ(Memorias().nLimiteSaida, 1024u);
    const std::string arquivo = Memorias().sArquivoImpresso;
    int impressas = 0;
    // Bands 1 to 10 fill page 1. The 11th closes it and 1,000 bytes are written; the 21st closes
    // page 2, whose write would reach 2,000 and is refused. That 21st call still returns true, and
    // the 22nd is the first to return false. The 100 only ends the loop if the limit never acts.
    while (impressas < 100 && impressao.ImprimeFaixa(10))
        ++impressas;
    EXPECT_EQ(impressas, 21);   // the 21st band closed the second page, which was not written
    EXPECT_TRUE(impressao.ErroGravacao());
    EXPECT_EQ(nErroRelatorio, ERRO_LIMITE_RELATORIO);
    EXPECT_EQ(Memorias().nBytesSaida, 1000u);   // the first page only
    impressao.Finaliza();
    EXPECT_FALSE(fs::exists(arquivo));

    // Another engine of the same request: 24 bytes left, no page fits.
    ZeraErrosRequisicao();
    // Clearing the errors leaves nBytesSaida at 1,000, so the new engine starts with 1,024 - 1,000
    // = 24 bytes.
    CImpressao segunda;
    Inicia(segunda);
    // Ten bands fill the page and the 11th closes it, which is when the write is tried and
    // refused. The results are ignored because the error is what is checked.
    for (int i = 0; i < 11; ++i)
        segunda.ImprimeFaixa(10);
    EXPECT_EQ(nErroRelatorio, ERRO_LIMITE_RELATORIO);
    const std::string segundoArquivo = Memorias().sArquivoImpresso;
    segunda.Finaliza();
    EXPECT_FALSE(fs::exists(segundoArquivo));

    // The next request starts from nothing written.
    ZeraErrosRequisicao();
    // The byte count belongs to the request and is not reset by a new engine, so a new request is
    // imitated by setting it to 0 by hand.
    Memorias().nBytesSaida = 0;
    CImpressao terceira;
    Inicia(terceira);
    // Exactly one page: nothing is written before Finaliza, and its 1,000 bytes fit in the 1,024.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(terceira.ImprimeFaixa(10));
    terceira.Finaliza();
    EXPECT_EQ(nErroRelatorio, 0);
    EXPECT_EQ(fs::file_size(Memorias().sArquivoImpresso), 1000u);
}

// Without the setting (or with 0) a request may write up to 2 GiB, less when the disk has
// less than twice that free.
TEST_F(Impressao, WithoutTheSettingTheOutputLimitIsAtMostTwoGigabytes)
{
    constexpr std::uint64_t dois = std::uint64_t{2} << 30;
    LeLayoutTexto("*p|10|99|r|p\n" + TextoImpressao(10, 1, 1, "x"));
    // The order matters: the round without the value must come first, because the second round
    // writes it and it stays in the registry.
    for (const bool comZero : {false, true}) {
        if (comZero)
            qk::test::GravaDword("SOFTWARE\\QK Sistemas", "TamanhoMaximoRelatorioKB", 0);
        CImpressao impressao;
        Inicia(impressao);
        EXPECT_GT(Memorias().nLimiteSaida, 0u);
        EXPECT_LE(Memorias().nLimiteSaida, dois);
        // The full limit needs twice its size free, 4 GiB. Asking for 6 leaves a margin for space
        // used by others between Inicia and this check.
        if (fs::space(pasta_.path()).available > 3 * dois) {
            EXPECT_EQ(Memorias().nLimiteSaida, dois);
        }
        impressao.Finaliza();
    }
}

TEST_F(Impressao, ABandRunningPastTheBodyIsSplitAndItsRestFollowsUnderTheNextHeader)
{
    LeLayout("quebra.rel");
    CImpressao impressao;
    Inicia(impressao);
    for (int i = 1; i <= 6; ++i) {   // lines 2 to 7: the band of five lines starts at B - 2 + 1
        Valor(5001) = i;
        ASSERT_TRUE(impressao.ImprimeFaixa(10));
    }
    ASSERT_TRUE(impressao.ImprimeFaixa(20));
    Valor(5001) = 99;
    ASSERT_TRUE(impressao.ImprimeFaixa(10));   // its first write moves the rest of the block
    impressao.Finaliza();
    ConfereEsperado(Impresso(), "quebra_dividida.txt");
}

TEST_F(Impressao, TheRestOfASplitBandMovesAtTheEndWhenNothingFollows)
{
    LeLayout("quebra.rel");
    CImpressao impressao;
    Inicia(impressao);
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(impressao.ImprimeFaixa(10));
    ASSERT_TRUE(impressao.ImprimeFaixa(20));
    // No later band has triggered the move, so Finaliza has to open the second page, print its
    // header and write the remaining lines under it.
    impressao.Finaliza();
    const std::string impresso = Impresso();
    ASSERT_EQ(impresso.size(), 2u * 10u * 31u);
    const std::string segunda = impresso.substr(10 * 31);
    EXPECT_EQ(segunda.substr(0, 31), std::string("CABECALHO             2") + std::string(7, ' ') + '\n');
    EXPECT_EQ(segunda.substr(31, 7), "bloco 3");
    EXPECT_EQ(segunda.substr(3 * 31, 7), "bloco 5");
    EXPECT_EQ(segunda.substr(9 * 31, 16), "---- rodape ----");
}

TEST_F(Impressao, ABandLongerThanAPageBodyGoesOnOverSeveralPages)
{
    LeLayoutTexto("*p|6|20|r|p\n" + TextoImpressao(0, 1, 1, "CAB") +
                  LinhaCampo({{1, "1"}, {2, "texto"}, {4, "1"}, {5, "1"}, {6, "1"}, {7, "4"}, {11, "4"}, {12, "1"}, {13, "60"},
                          {14, "1"}, {24, "f1-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX"}}));
    CImpressao impressao;
    Inicia(impressao);
    ASSERT_TRUE(impressao.ImprimeFaixa(1));   // 15 lines of 4 under a header of 1: 5 lines a page
    impressao.Finaliza();
    const std::string esperado = Pagina(6, 20, {{1, "CAB"}, {2, "0123"}, {3, "4567"}, {4, "89ab"}, {5, "cdef"}, {6, "ghij"}}) +
                                 Pagina(6, 20, {{1, "CAB"}, {2, "klmn"}, {3, "opqr"}, {4, "stuv"}, {5, "wxyz"}, {6, "ABCD"}}) +
                                 Pagina(6, 20, {{1, "CAB"}, {2, "EFGH"}, {3, "IJKL"}, {4, "MNOP"}, {5, "QRST"}, {6, "UVWX"}});
    EXPECT_EQ(Impresso(), esperado);
}

TEST_F(Impressao, AReportWithoutBodyBandsWritesItsHeaderPageOrNothing)
{
    LeLayout("quebra.rel");
    {
        CImpressao impressao;
        Inicia(impressao);
        impressao.Finaliza();
    }
    EXPECT_EQ(Impresso(), Pagina(10, 30, {{1, "CABECALHO             1"}, {10, "---- rodape ----"}}));

    // This layout has no header band, so with no band printed the page stays empty and the file,
    // though created, has no bytes.
    LeLayoutTexto("*p|10|30|r|p\n" + TextoImpressao(1, 1, 1, "a"));
    {
        CImpressao impressao;
        Inicia(impressao);
        impressao.Finaliza();
    }
    EXPECT_EQ(Impresso(), "");
}

TEST_F(Impressao, ForcedPageBreakWithAnExplicitNumber)
{
    LeLayout("quebra.rel");
    CImpressao impressao;
    Inicia(impressao);
    ASSERT_TRUE(impressao.ImprimeFaixa(10));
    // With true the new page takes the number given; with false, as further down, the number is
    // ignored and the count goes on from the current page, here from 10 to 11.
    impressao.NovaPagina(true, 10);
    EXPECT_EQ(impressao.PaginaAtual(), 10);
    ReferenciaVariavel pagina;
    // Variable 4 is where layouts read the page number from, so it must change together with
    // PaginaAtual.
    ASSERT_TRUE(Memorias().BuscaVariavel(4, pagina));
    std::int32_t numero = 0;
    // The address does not carry the type of the value, so the bytes are copied into an integer of
    // the expected size.
    std::memcpy(&numero, pagina.endereco, sizeof numero);
    EXPECT_EQ(numero, 10);
    ASSERT_TRUE(impressao.ImprimeFaixa(10));
    impressao.NovaPagina(false, 0);
    EXPECT_EQ(impressao.PaginaAtual(), 11);
    impressao.Finaliza();
    const std::string impresso = Impresso();
    // The third page has only its header and footer, and is written all the same.
    ASSERT_EQ(impresso.size(), 3u * 10u * 31u);
    EXPECT_EQ(impresso.substr(0, 23), "CABECALHO             1");
    EXPECT_EQ(impresso.substr(10 * 31, 23), "CABECALHO            10");
    EXPECT_EQ(impresso.substr(10 * 31 + 31, 4), "item");
    EXPECT_EQ(impresso.substr(20 * 31, 23), "CABECALHO            11");
}

// The engine may be handed numbers the layout reader would refuse (other callers fill the
// context too): they are held to what a page can be, without overflowing its arithmetic.
TEST_F(Impressao, ExtremeNumbersAreHeldToWhatAPageCanBe)
{
    // Each case pushes one quantity to an end of the 32-bit range, where adding or subtracting a
    // single line, column or page would overflow; the last one pushes both page sizes at once.
    const struct {
        const char* nome;
        std::int32_t linhas, colunas, pagina, linhaRodape;
    } casos[] = {
        {"negative columns", 10, std::numeric_limits<std::int32_t>::min(), 1, 1},
        {"footer at the last line", 10, 30, 1, std::numeric_limits<std::int32_t>::max()},
        {"last first page", 10, 30, std::numeric_limits<std::int32_t>::max(), 1},
        {"huge page", std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), 1, 1},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Read again for each case, because the footer line is changed below through pCampos, in
        // the layout's own items and not in a copy.
        LeLayout("quebra.rel");
        DEF_CONTEXTO_RELATORIO contexto = Contexto();
        contexto.nLinhasPagina = caso.linhas;
        contexto.nColunas = caso.colunas;
        contexto.nPaginaInicial = caso.pagina;
        // Counts on the footer being the last item of quebra.rel.
        contexto.pCampos[contexto.nCampos - 1].nLinha = caso.linhaRodape;
        CImpressao impressao;
        impressao.SetContexto(contexto);
        ASSERT_TRUE(impressao.Inicia(true));
        // The block of five lines and the page breaks make the engine compute page ends and page
        // numbers several times from the extreme values.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(impressao.ImprimeFaixa(20));
            impressao.NovaPagina(false, 0);
        }
        impressao.SetControlePagina(true, std::numeric_limits<std::int32_t>::min());
        // A first page of INT32_MAX followed by more pages must not wrap round to a negative
        // number.
        EXPECT_GE(impressao.PaginaAtual(), 1);
        impressao.Finaliza();
        // An upper bound, not the expected size: it only shows that the huge page was reduced. The
        // + 1 is the '\n' of each line.
        EXPECT_LE(fs::file_size(Memorias().sArquivoImpresso),
                  5u * std::uintmax_t{qk::impressao::MAX_LINHAS_PAGINA + 5000} * (qk::impressao::MAX_COLUNAS_PAGINA + 1));
    }
}

TEST_F(Impressao, PageControlTakesBackABandThatDoesNotFit)
{
    LeLayout("quebra.rel");
    CImpressao impressao;
    Inicia(impressao);
    impressao.SetControlePagina(true, 2);   // limit: 10 - 1 - 2 = 7
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(impressao.ImprimeFaixa(10));
    EXPECT_FALSE(impressao.FaixaNaoCoube());
    EXPECT_EQ(impressao.ProximaLinha(), 8);
    // The call returns true although the band was taken back: a caller using page control has to
    // ask FaixaNaoCoube, since the result alone does not tell.
    ASSERT_TRUE(impressao.ImprimeFaixa(20));   // would end on line 12
    EXPECT_TRUE(impressao.FaixaNaoCoube());
    // The next line is again the one from before the attempt, so the caller can print something
    // else there or start a page.
    EXPECT_EQ(impressao.ProximaLinha(), 8);
    impressao.Finaliza();
    // Checks the text too: characters already placed before the overflow was found must not stay
    // on the page.
    EXPECT_EQ(Impresso().find("bloco"), std::string::npos);
}

TEST_F(Impressao, CaptionsLeaveOutTheLinesWithoutACaption)
{
    LeLayout("titulos.rel");
    CImpressao impressao;
    impressao.SetContexto(Contexto());
    // Given before the engine starts, which is why this test does not use the fixture's Inicia.
    impressao.SetFaixasTitulo(2);
    ASSERT_TRUE(impressao.Inicia(true));
    ASSERT_TRUE(impressao.ImprimeFaixa(5));
    impressao.Finaliza();
    ConfereEsperado(Impresso(), "titulos.txt");
}

TEST_F(Impressao, StandardHeaderWithTheEmissionDateAndTimeOfTheClock)
{
    LeLayout("cabecalho.rel");
    CImpressao impressao;
    Inicia(impressao);
    // The fixture's clock keeps the printed date and time the same in every run, so they can stand
    // in the expected file.
    ASSERT_TRUE(impressao.ImprimeFaixa(1));
    impressao.Finaliza();
    ConfereEsperado(Impresso(), "cabecalho.txt");
}

TEST_F(Impressao, HeaderItemsLeftOfTheFirstColumnOfANarrowPageAreCut)
{
    // 8 columns: the page label lands at column -2, the date at -7, "Emissão: " at -16.
    LeLayoutTexto("*t|T\n*p|6|8|r|p|1\n*d|d|h\n*r|R\n");
    CImpressao impressao;
    Inicia(impressao);
    impressao.Finaliza();
    // Columns at or below 0 are cut. "05/03/2024 09:45" has 16 characters from column -7 to 8; the
    // first 8 are lost and "24 09:45" remains. "Emissão: " ends at column -8 and disappears whole.
    EXPECT_EQ(Impresso(), Pagina(6, 8, {{1, "inai   1"}, {2, "   T"}, {3, "24 09:45"}, {6, "R"}}));
}

// ---- Totals, counters, accumulators ----

TEST_F(Impressao, BreakAndGrandTotalsCountersAndAccumulator)
{
    LeLayout("totais.rel");
    CImpressao impressao;
    Inicia(impressao);
    // Sets both values before printing, because the band reads them from memory at the time of the
    // call. A failed ASSERT leaves the lambda only.
    const auto registro = [&](double valor, double inteiro) {
        Valor(5001) = valor;
        Valor(5002) = inteiro;
        ASSERT_TRUE(impressao.ImprimeFaixa(1));
    };
    registro(1.50, 10);
    registro(2.25, 20);
    // Band 2 is printed together with the totals of band 1, the last argument. The third argument
    // asks for the grand total and the fourth for the break total, which starts from 0 again once
    // printed.
    ASSERT_TRUE(impressao.ImprimeFaixa(2, true, false, true, 1));   // break: 3,75 and 30
    registro(1.00, 5);
    ASSERT_TRUE(impressao.ImprimeFaixa(2, true, false, true, 1));   // break again from 0
    // The breaks did not touch the grand total: 1,50 + 2,25 + 1,00 = 4,75 and 10 + 20 + 5 = 35.
    ASSERT_TRUE(impressao.ImprimeFaixa(3, true, true, false, 1));   // grand: 4,75 and 35
    impressao.Finaliza();
    ConfereEsperado(Impresso(), "totais.txt");
    // Only the three prints of band 1 were added; the total lines printed the same item without
    // adding to it again.
    EXPECT_DOUBLE_EQ(Valor(5010), 4.75);   // the accumulator added every own print
}

// ---- Formatting by type ----

// A one-item layout built in place: the item prints at column 1 of a 60-column line.
// A band printed with the totals of another goes through both bands' items in the order of
// the layout table, however the two interleave: an item written over another's place wins
// when it comes later in the table.
TEST_F(Impressao, ABandAndTheTotalsOfAnotherPrintInTheOrderOfTheTable)
{
    LeLayoutTexto("*p|12|40|r|p\n"
                  "C|5001|valor||1|1|1|6|d|0|2|10|1|10||1|1||||||||||\n"
                  "C|1|sub||2|1|1|4||||8|1|8|||||||||||f1-subtotal|\n"
                  "C|5002|inteiro||1|1|12|6|d|0|0|6|1|6||1|1|||||||||\n"
                  "C|1|marca||2|1|12|4||||3|1|3|||||||||||f1-xyz|\n");
    CImpressao impressao;
    Inicia(impressao);
    for (const auto& [valor, inteiro] : {std::pair{1.50, 10.0}, std::pair{2.25, 20.0}}) {
        Valor(5001) = valor;
        Valor(5002) = inteiro;
        ASSERT_TRUE(impressao.ImprimeFaixa(1));
    }
    // The sums are 3,75 and 30. "subtotal" covers columns 1 to 8 of the first number and leaves
    // its "75" in columns 9 and 10; "xyz" covers columns 12 to 14 of the second and leaves " 30".
    ASSERT_TRUE(impressao.ImprimeFaixa(2, true, false, true, 1));
    impressao.Finaliza();
    // The break line: "      3,75" under "subtotal", then "    30" under "xyz".
    EXPECT_EQ(Impresso(), Pagina(12, 40, {{1, "      1,50     10"}, {2, "      2,25     20"}, {3, "subtotal75 xyz 30"}}));
}

// Each band prints its own items, whatever its number: those the engine indexes ahead (0 to
// 127) and those it looks up when asked; a band without items prints nothing and takes no line.
TEST_F(Impressao, EveryBandNumberPrintsItsOwnItemsOnly)
{
    // 127 and 128 lie on either side of the indexed range, and the two items of band 300 are apart
    // in the table, so both must be found and printed on one line.
    LeLayoutTexto("*p|12|40|r|p\n" + TextoImpressao(300, 1, 1, "tres") + TextoImpressao(127, 1, 1, "c127") +
                  TextoImpressao(128, 1, 1, "c128") + TextoImpressao(300, 1, 10, "mais") +
                  TextoImpressao(1, 1, 1, "um"));
    CImpressao impressao;
    Inicia(impressao);
    // 5 and 1000 have no items: they succeed without taking a line, so the seven calls give five
    // lines. 127 comes twice to show that a band can be printed again.
    for (const std::int32_t faixa : {127, 5, 128, 300, 1000, 1, 127})
        ASSERT_TRUE(impressao.ImprimeFaixa(faixa));
    impressao.Finaliza();
    EXPECT_EQ(Impresso(), Pagina(12, 40, {{1, "c127"}, {2, "c128"}, {3, "tres     mais"}, {4, "um"}, {5, "c127"}}));
}

// Prints items built in the test instead of read from a layout, each time as band 1 of a new
// report on a small page, and keeps the height the band took.
class FormatoCampo : public Impressao {
protected:
    std::string ImprimeItem(DEF_CAMPO_RELATORIO campo)
    {
        // Drops the items of an earlier call; a test that needs several items fills campos_ itself
        // and calls ImprimeItens.
        campos_.clear();
        campos_.push_back(std::move(campo));
        return ImprimeItens();
    }
    std::string ImprimeItens()
    {
        DEF_CONTEXTO_RELATORIO contexto = Contexto();
        // The context gets plain pointers into the vectors, so they are taken here, after the last
        // push_back, and the vectors must not grow while the engine runs.
        contexto.pCampos = campos_.data();
        contexto.nCampos = static_cast<std::int32_t>(campos_.size());
        contexto.pCondicoes = condicoes_.data();
        contexto.nCondicoes = static_cast<std::int32_t>(condicoes_.size());
        // Fixed at 4 lines of 60 columns, which Linha counts on.
        contexto.nLinhasPagina = 4;
        contexto.nColunas = 60;
        contexto.nPaginaInicial = 1;
        CImpressao impressao;
        impressao.SetContexto(contexto);
        EXPECT_TRUE(impressao.Inicia(true));
        EXPECT_TRUE(impressao.ImprimeFaixa(1));
        // Kept in the fixture because the engine is gone when the function returns.
        altura_ = impressao.AlturaUltimaFaixa();
        impressao.Finaliza();
        return Impresso();
    }
    static std::string Linha(const std::string& impresso, int n)
    {
        return impresso.substr(static_cast<std::size_t>(n - 1) * 61, 60);
    }

    std::vector<DEF_CAMPO_RELATORIO> campos_;
    // The engine may write here: a condition that compares two items gets the text of the second
    // one in its sValor.
    std::vector<DEF_CONDICAO_RELATORIO> condicoes_;
    std::int32_t altura_ = 0;
};

DEF_CAMPO_RELATORIO Item(std::int32_t tipo, void* valor, std::int32_t tamanho, std::int32_t formato = 0,
                         std::int32_t decimais = 0, std::uint8_t alinhamento = 0)
{
    DEF_CAMPO_RELATORIO campo;
    campo.nCodigo = 5000;
    campo.nFaixa = 1;
    campo.nLinha = 1;
    campo.nColuna = 1;
    campo.nTipo = tipo;
    campo.nTamanho = tamanho;
    campo.nInicio = 1;
    campo.nFim = tamanho;
    campo.nFormato = formato;
    campo.nDecimais = decimais;
    campo.cAlinhamento = alinhamento;
    campo.pValor = valor;
    return campo;
}

// One row of the format table: a value, the settings of its item and the characters expected. When
// texto is not null it replaces valor.
struct CasoFormato {
    const char* nome;
    std::int32_t tipo;
    CelulaCampo valor;
    const char* texto;   // a text value (type 11)
    std::int32_t formato, decimais, tamanho;
    std::uint8_t alinhamento;
    std::uint8_t zeros, brancoZero, semNegativo;
    const char* esperado;   // the field's characters, as wide as the item
};

// Each of these functions clears the whole cell and then sets the member that matches the item's
// type number, so the bytes the type does not use are 0.
CelulaCampo H(std::int16_t v) { CelulaCampo c{}; c.h = v; return c; }
CelulaCampo N(std::int32_t v) { CelulaCampo c{}; c.n = v; return c; }
CelulaCampo L(std::int64_t v) { CelulaCampo c{}; c.l = v; return c; }
CelulaCampo D(double v) { CelulaCampo c{}; c.d = v; return c; }
CelulaCampo F(float v) { CelulaCampo c{}; c.f = v; return c; }
CelulaCampo W(WORD v) { CelulaCampo c{}; c.w = v; return c; }
// Takes ten-thousandths: 123456 stands for 12.3456.
CelulaCampo M(std::int64_t decimosMilesimos) { CelulaCampo c{}; c.l = decimosMilesimos; return c; }
CelulaCampo B(unsigned char v) { CelulaCampo c{}; std::memcpy(&c, &v, 1); return c; }
// These constants must stay above the tables: within a file, variables are initialised from top to
// bottom, and the rows copy their values.
const WORD kDia = DiaDeDiaMesAno(5, 3, 2024);
const WORD kMes = CompetenciaDeMesAno(3, 2024);
const WORD kDiaBissexto = DiaDeDiaMesAno(29, 2, 2024);
const WORD kDiaVirada = DiaDeDiaMesAno(31, 12, 1999);
const WORD kDiaForaDaJanela = DiaDeDiaMesAno(15, 6, 1900);

const CasoFormato kCasosFormato[] = {
    // 16-, 32- and 64-bit integers: the number, zero-filled, in words, or nothing
    {"int16 negativo", 0, H(-42), nullptr, 0, 0, 5, 0, 0, 0, 0, "-42  "},
    {"int16 zeros", 1, H(42), nullptr, -1, 0, 5, 0, 1, 0, 0, "00042"},
    {"int16 zeros negativo", 0, H(-42), nullptr, 0, 0, 5, 0, 1, 0, 0, "-0042"},
    {"int32 por extenso", 4, N(1234), nullptr, 1, 0, 40, 0, 0, 0, 0, "um mil e duzentos e trinta e quatro     "},
    {"int32 outro estilo", 3, N(7), nullptr, 9, 0, 4, 0, 0, 0, 0, "    "},
    {"int32 direita", 2, N(123), nullptr, 0, 0, 6, 2, 0, 0, 0, "   123"},
    {"int64", 13, L(9000000000LL), nullptr, 0, 0, 12, 2, 0, 0, 0, "  9000000000"},
    // doubles, currency and floats by the number forms
    {"double milhar", 6, D(1234567.891), nullptr, 0, 2, 14, 2, 0, 0, 0, "  1.234.567,89"},
    {"double virgula", 6, D(1234567.891), nullptr, 3, 2, 10, 0, 0, 0, 0, "1234567,89"},
    {"double zeros", 6, D(-1234.5), nullptr, 0, 2, 12, 0, 1, 0, 0, "-0001.234,50"},
    {"double branco no zero", 6, D(0), nullptr, 0, 2, 6, 2, 0, 1, 0, "      "},
    {"double zero", 6, D(0), nullptr, 0, 2, 6, 2, 0, 0, 0, "  0,00"},
    {"double sem negativo", 6, D(-5), nullptr, 0, 2, 6, 2, 0, 0, 1, "  0,00"},
    {"moeda", 16, M(123456), nullptr, 0, 2, 8, 2, 0, 0, 0, "   12,35"},
    {"float ponto", 7, F(2.5f), nullptr, 2, 1, 5, 2, 0, 0, 0, "  2.5"},
    // day numbers by the date styles
    {"data 0", 8, W(kDia), nullptr, 0, 0, 8, 0, 0, 0, 0, "05/03/24"},
    {"data 1", 8, W(kDia), nullptr, 1, 0, 10, 0, 0, 0, 0, "05/03/2024"},
    {"data 2", 8, W(kDia), nullptr, 2, 0, 6, 0, 0, 0, 0, "050324"},
    {"data 3", 8, W(kDia), nullptr, 3, 0, 8, 0, 0, 0, 0, "05032024"},
    {"data 4", 8, W(kDia), nullptr, 4, 0, 2, 0, 0, 0, 0, "05"},
    {"data 5", 8, W(kDia), nullptr, 5, 0, 2, 0, 0, 0, 0, "03"},
    {"data 6", 8, W(kDia), nullptr, 6, 0, 2, 0, 0, 0, 0, "24"},
    {"data 7", 8, W(kDia), nullptr, 7, 0, 4, 0, 0, 0, 0, "2024"},
    {"data 8", 8, W(kDia), nullptr, 8, 0, 20, 0, 0, 0, 0, "05 de Março de 2024 "},
    {"data outro", 8, W(kDia), nullptr, 12, 0, 10, 0, 0, 0, 0, "05/03/2024"},
    {"data bissexta", 8, W(kDiaBissexto), nullptr, 1, 0, 10, 0, 0, 0, 0, "29/02/2024"},
    {"data virada", 8, W(kDiaVirada), nullptr, 8, 0, 26, 0, 0, 0, 0, "31 de Dezembro de 1999    "},
    {"data fora da janela", 8, W(kDiaForaDaJanela), nullptr, 3, 0, 8, 0, 0, 0, 0, "15061900"},
    {"data vazia", 8, W(0), nullptr, 1, 0, 10, 0, 0, 0, 0, "00/00/0000"},
    {"data vazia curta", 8, W(0), nullptr, 0, 0, 8, 0, 0, 0, 0, "00/00/00"},
    // month numbers by the month styles
    {"mes 0", 9, W(kMes), nullptr, 0, 0, 5, 0, 0, 0, 0, "03/24"},
    {"mes 1", 9, W(kMes), nullptr, 1, 0, 7, 0, 0, 0, 0, "03/2024"},
    {"mes 2", 9, W(kMes), nullptr, 2, 0, 4, 0, 0, 0, 0, "0324"},
    {"mes 3", 9, W(kMes), nullptr, 3, 0, 6, 0, 0, 0, 0, "032024"},
    {"mes 4", 9, W(kMes), nullptr, 4, 0, 2, 0, 0, 0, 0, "03"},
    {"mes 5", 9, W(kMes), nullptr, 5, 0, 2, 0, 0, 0, 0, "24"},
    {"mes 6", 9, W(kMes), nullptr, 6, 0, 4, 0, 0, 0, 0, "2024"},
    {"mes 7", 9, W(kMes), nullptr, 7, 0, 14, 0, 0, 0, 0, "Março de 2024 "},
    {"mes 7 dezembro", 9, W(CompetenciaDeMesAno(12, 1999)), nullptr, 7, 0, 16, 0, 0, 0, 0, "Dezembro de 1999"},
    // characters, texts, bytes, times
    {"caractere", 10, B('X'), nullptr, 0, 0, 3, 1, 0, 0, 0, " X "},
    {"texto centro", 11, {}, "ab", 0, 0, 6, 1, 0, 0, 0, "  ab  "},
    {"texto direita", 11, {}, "ab", 0, 0, 6, 2, 0, 0, 0, "    ab"},
    {"texto cortado", 11, {}, "abcdefghij", 0, 0, 4, 0, 0, 0, 0, "abcd"},
    {"alfanumerico", 11, {}, "a.b-c/12 x", 1, 0, 8, 0, 1, 0, 0, "00abc12x"},
    {"alfanumerico curto", 11, {}, "a.b-c/12 xyz", 1, 0, 4, 0, 0, 0, 0, "abc1"},
    {"byte", 12, B(7), nullptr, 0, 0, 3, 0, 1, 0, 0, "007"},
    {"byte alto", 12, B(200), nullptr, 0, 0, 3, 0, 0, 0, 0, "200"},
    {"hora", 17, W(3723), nullptr, 0, 0, 8, 0, 0, 0, 0, "01:02:03"},
};

class FormatoPorTipo : public FormatoCampo, public ::testing::WithParamInterface<CasoFormato> {};

TEST_P(FormatoPorTipo, PrintsTheFieldText)
{
    const CasoFormato& caso = GetParam();
    // A copy, because printing may change the value (semNegativo does) and the table is constant.
    CelulaCampo celula = caso.valor;
    char texto[64] = "";
    if (caso.texto)
        qk::CopyFixedText(texto, caso.texto);
    DEF_CAMPO_RELATORIO campo = Item(caso.tipo, caso.texto ? static_cast<void*>(texto) : &celula, caso.tamanho,
                                     caso.formato, caso.decimais, caso.alinhamento);
    campo.lZerosEsquerda = caso.zeros;
    campo.lBrancoZero = caso.brancoZero;
    campo.lSemNegativo = caso.semNegativo;
    const std::string linha = Linha(ImprimeItem(std::move(campo)), 1);
    EXPECT_EQ(linha.substr(0, static_cast<std::size_t>(caso.tamanho)), caso.esperado);
    // The rest of the line must stay blank, so an item that writes past its width fails even when
    // its own characters are right.
    EXPECT_EQ(linha.substr(static_cast<std::size_t>(caso.tamanho)), std::string(60 - caso.tamanho, ' '));
    // The minus sign is not just hidden: the -5 in the caller's memory becomes 0, and whatever
    // reads the variable later sees the 0.
    if (caso.semNegativo) {
        EXPECT_EQ(celula.d, 0.0);   // set to 0 in memory
    }
}

INSTANTIATE_TEST_SUITE_P(Tipos, FormatoPorTipo, ::testing::ValuesIn(kCasosFormato),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and '_' in these names, so the
                             // blanks of the row names are replaced. Two rows must not end up with
                             // the same name.
                             std::string nome = info.param.nome;
                             for (char& c : nome)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return nome;
                         });

TEST_F(FormatoCampo, CharactersNInicioToNFimAndASingleBlankForAShortText)
{
    char texto[] = "abcdefg";
    DEF_CAMPO_RELATORIO campo = Item(11, texto, 5);
    // Characters 3 to 5 of "abcdefg" are "cde"; they are printed from the item's column, not from
    // column 3.
    campo.nInicio = 3;
    campo.nFim = 5;
    EXPECT_EQ(Linha(ImprimeItem(std::move(campo)), 1).substr(0, 6), "cde   ");

    char curto[] = "ab";
    DEF_CAMPO_RELATORIO outro = Item(11, curto, 3, 0, 0, 2);
    // The first character asked for is past the end of the two-letter text, so nothing of "ab" may
    // appear.
    outro.nInicio = 3;
    EXPECT_EQ(Linha(ImprimeItem(std::move(outro)), 1).substr(0, 4), "    ");
}

// A number whose text is longer than the window it prints from its first character fills its
// width with '*' (cut, 922.337.203.685.477,58 read "922.337.203.68"); a layout that prints a
// later slice of the number (nInicio > 1) and a text keep their cut.
struct CasoJanela {
    const char* nome;
    std::int32_t tipo;
    CelulaCampo valor;
    const char* texto;
    // The width on paper and the slice of the formatted text to print. They are separate: a slice
    // may be narrower than the item or longer than it.
    std::int32_t tamanho, inicio, fim;
    std::uint8_t quebra;
    const char* esperado;   // the first tamanho + 1 characters of the line
};
// gtest finds this by its name and uses it to show a row; without it the raw bytes of the
// structure would be printed.
void PrintTo(const CasoJanela& caso, std::ostream* os)
{
    *os << caso.nome;
}

// Currency is in ten-thousandths: 9'999'999'999'900 is 999.999.999,99, exactly 14 characters, and
// the minus sign makes it 15 and turns it into stars. With a slice of 1 to 6 only six stars are
// printed, though the item is 14 wide. A start of 0 counts as the first character. The slice from
// 3 is "9.999.999,99", cut to 8 as "9.999.99". A wrapped number is not starred, as the rest of it
// goes to the next line.
const CasoJanela kCasosJanela[] = {
    {"MoedaQueCabe", 16, M(9'999'999'999'900), nullptr, 14, 1, 14, 0, "999.999.999,99 "},
    {"MoedaUmCaractereLarga", 16, M(-9'999'999'999'900), nullptr, 14, 1, 14, 0, "************** "},
    {"MoedaMaxima", 16, M(INT64_MAX), nullptr, 14, 1, 14, 0, "************** "},
    {"MoedaJanelaMenorQueALargura", 16, M(12'345'678'900), nullptr, 14, 1, 6, 0, "******         "},
    {"MoedaSemInicio", 16, M(9'999'999'999'900), nullptr, 8, 0, 8, 0, "******** "},
    {"MoedaFatiaDeliberada", 16, M(9'999'999'999'900), nullptr, 8, 3, 14, 0, "9.999.99 "},
    {"MoedaQuebradaInteira", 16, M(9'999'999'999'900), nullptr, 8, 1, 14, 1, "999.999. "},
    {"DoubleLargo", 6, D(12345.5), nullptr, 6, 1, 6, 0, "****** "},
    {"Int32Largo", 4, N(-123456), nullptr, 6, 1, 6, 0, "****** "},
    {"Int64Largo", 13, L(10'000'000'000), nullptr, 10, 1, 10, 0, "********** "},
    {"Int16Largo", 0, H(-1234), nullptr, 4, 1, 4, 0, "**** "},
    {"FloatLargo", 7, F(123.25f), nullptr, 5, 1, 5, 0, "***** "},
    {"TextoLargoCortado", 11, {}, "1234567890", 4, 1, 4, 0, "1234 "},
};

class JanelaDoNumero : public FormatoCampo, public ::testing::WithParamInterface<CasoJanela> {};

TEST_P(JanelaDoNumero, ANumberTooWideForItsWindowPrintsAsStars)
{
    const CasoJanela& caso = GetParam();
    CelulaCampo celula = caso.valor;
    char texto[64] = "";
    if (caso.texto)
        qk::CopyFixedText(texto, caso.texto);
    // Two decimals for the types with a fraction (6, 7 and 16) and none for the others.
    DEF_CAMPO_RELATORIO campo = Item(caso.tipo, caso.texto ? static_cast<void*>(texto) : &celula, caso.tamanho, 0,
                                     caso.tipo == 6 || caso.tipo == 7 || caso.tipo == 16 ? 2 : 0);
    campo.nInicio = caso.inicio;
    campo.nFim = caso.fim;
    campo.lQuebraTexto = caso.quebra;
    const std::string linha = Linha(ImprimeItem(std::move(campo)), 1);
    // The expected text has at least one character more than the width, so stars running past the
    // item would be noticed.
    EXPECT_EQ(linha.substr(0, std::string(caso.esperado).size()), caso.esperado);
}

INSTANTIATE_TEST_SUITE_P(Tipos, JanelaDoNumero, ::testing::ValuesIn(kCasosJanela),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(FormatoCampo, AWrappedTextContinuesOnTheNextLines)
{
    char texto[] = "abcdefghij";
    DEF_CAMPO_RELATORIO campo = Item(11, texto, 4);
    // Ten characters in a width of 4 take three lines, 4 + 4 + 2. The height reported must count
    // them all, since the next band starts below.
    campo.nFim = 10;
    campo.lQuebraTexto = 1;
    const std::string impresso = ImprimeItem(std::move(campo));
    EXPECT_EQ(altura_, 3);
    EXPECT_EQ(Linha(impresso, 1).substr(0, 5), "abcd ");
    EXPECT_EQ(Linha(impresso, 2).substr(0, 5), "efgh ");
    EXPECT_EQ(Linha(impresso, 3).substr(0, 5), "ij   ");
}

TEST_F(FormatoCampo, ASuppressedZeroMovesTheNextTextOfTheLineIntoItsPlace)
{
    CelulaCampo zero = D(0);
    char texto[] = "abcdefghijklmnopqrstuvwxyz";
    DEF_CAMPO_RELATORIO numero = Item(6, &zero, 8, 0, 2);
    // The zero leaves columns 1 to 8 unused, and the text at column 11 moves to column 1. Its end
    // stays at column 15, so it now shows 15 characters instead of 5.
    numero.lSuprimeZero = 1;
    DEF_CAMPO_RELATORIO nome = Item(11, texto, 5);
    nome.nColuna = 11;
    campos_.push_back(std::move(numero));
    campos_.push_back(std::move(nome));
    EXPECT_EQ(Linha(ImprimeItens(), 1).substr(0, 20), "abcdefghijklmno     ");

    // Assigns the new value to the same variable and points the item at it again. With something
    // to print, the text goes back to column 11 and to its 5 characters.
    campos_[0].pValor = &(zero = D(1.5));
    EXPECT_EQ(Linha(ImprimeItens(), 1).substr(0, 20), "1,50      abcde     ");
}

TEST_F(FormatoCampo, AHiddenItemIsNotWrittenAndTakesNoLine)
{
    CelulaCampo a = N(5);
    DEF_CAMPO_RELATORIO campo = Item(4, &a, 3);
    campo.lOculto = 1;
    EXPECT_EQ(ImprimeItem(std::move(campo)), "");   // the page stayed empty: nothing written
    EXPECT_EQ(altura_, 0);
}

TEST_F(FormatoCampo, ALineFarBelowThePageIsDroppedNotWrittenPastTheBuffer)
{
    char texto[] = "longe";
    DEF_CAMPO_RELATORIO esquerda = Item(11, texto, 5);
    // Its five characters fall on columns -3 to 1, column 0 included, so only the final "e" is
    // visible.
    esquerda.nColuna = -3;   // only its last character falls on the line
    DEF_CAMPO_RELATORIO abaixo = Item(11, texto, 5);
    // The page has 4 lines. The item must neither reach memory outside the page nor be carried
    // over to a later page.
    abaixo.nLinha = 1'000'000;
    DEF_CAMPO_RELATORIO direita = Item(11, texto, 5);
    // Columns 58 to 60 take "lon" and the other two characters are past the edge.
    direita.nColuna = 58;
    campos_.push_back(std::move(esquerda));
    campos_.push_back(std::move(abaixo));
    campos_.push_back(std::move(direita));
    const std::string impresso = ImprimeItens();
    EXPECT_EQ(Linha(impresso, 1), "e" + std::string(56, ' ') + "lon");
    // The two other items are cut, so a whole "longe" could come only from the item far below.
    EXPECT_EQ(impresso.find("longe"), std::string::npos);
}

// ---- Print conditions ----

class Condicoes : public Impressao, public ::testing::WithParamInterface<int> {};

// Band 1 with the flag set (line 2 taken out), band 1 with the flag clear, then the grand
// total of the value of line 2.
TEST_P(Condicoes, ModeOfALineCondition)
{
    const int modo = GetParam();
    LeLayoutTexto(Substitui(Substitui(ReadFile(fs::path(QK_TEST_DATA_DIR) / "condicoes.rel"), "{modo}",
                                      std::to_string(modo)),
                            "{linha}", "2"));
    CImpressao impressao;
    Inicia(impressao);
    Valor(5002) = 1;
    Valor(5001) = 2.5;
    ASSERT_TRUE(impressao.ImprimeFaixa(1));
    // Two of the band's three lines: the lines below the one taken out move up, whatever the mode.
    EXPECT_EQ(impressao.AlturaUltimaFaixa(), 2);
    Valor(5002) = 0;
    Valor(5001) = 1.25;
    ASSERT_TRUE(impressao.ImprimeFaixa(1));
    EXPECT_EQ(impressao.AlturaUltimaFaixa(), 3);
    // Band 9 with the grand total of band 1. Each mode has its own expected file, which is where
    // the treatment of the removed line's value is checked.
    ASSERT_TRUE(impressao.ImprimeFaixa(9, true, true, false, 1));
    impressao.Finaliza();
    ConfereEsperado(Impresso(), "condicao_modo" + std::to_string(modo) + ".txt");
}

INSTANTIATE_TEST_SUITE_P(Modos, Condicoes, ::testing::Values(0, 1, 2));

TEST_F(Impressao, AConditionOnLineZeroTakesOutTheWholeBand)
{
    LeLayoutTexto(Substitui(Substitui(ReadFile(fs::path(QK_TEST_DATA_DIR) / "condicoes.rel"), "{modo}", "0"),
                            "{linha}", "0"));
    CImpressao impressao;
    Inicia(impressao);
    Valor(5002) = 1;
    ASSERT_TRUE(impressao.ImprimeFaixa(1));
    // The print still succeeds: a band taken out by its condition is not an error and uses no
    // line.
    EXPECT_EQ(impressao.AlturaUltimaFaixa(), 0);
    Valor(5002) = 0;
    ASSERT_TRUE(impressao.ImprimeFaixa(1));
    EXPECT_EQ(impressao.AlturaUltimaFaixa(), 3);
    impressao.Finaliza();
    // As the first band took no line, the second starts at the top of the page.
    EXPECT_EQ(Impresso().substr(0, 2), "L1");
}

// A condition line of the layout: band, line, mode, operand variable, constant.
std::string LinhaL(int faixa, int linha, int modo, int codigo, const std::string& constante)
{
    // The other values are the same for each condition, so two of them differ only in these five
    // arguments. A line of 0 stands for the whole band.
    return "*l|c|" + std::to_string(faixa) + "|" + std::to_string(linha) + "|" + std::to_string(modo) + "|0|" +
           std::to_string(codigo) + "|0|0|0|0|0|3|0|0|0|0|0|" + constante + "\n";
}

// A hidden flag item (a double of the accumulators) that conditions look at.
std::string Flag(int faixa, int linha, int codigo)
{
    // The code given is also the accumulator's, so a test turns the flag on with Valor(codigo) =
    // 1. Being hidden, the item prints nothing, yet conditions can still read it.
    return LinhaCampo({{1, std::to_string(codigo)}, {2, "flag"}, {4, std::to_string(faixa)}, {5, std::to_string(linha)},
                   {6, "15"}, {7, "6"}, {9, "0"}, {11, "1"}, {12, "1"}, {13, "1"}, {22, "1"}});
}

TEST_F(Impressao, AHeaderPrintedInTheMiddleOfABandKeepsItsRemovedLines)
{
    LeLayoutTexto("*p|6|20|r|p\n" + TextoImpressao(0, 1, 1, "CAB") + TextoImpressao(1, 1, 1, "L1") + Flag(1, 1, 5002) +
                  TextoImpressao(1, 2, 1, "L2") + TextoImpressao(2, 1, 1, "x") + LinhaL(1, 1, 0, 5002, "1"));
    CImpressao impressao;
    Inicia(impressao);
    for (int i = 0; i < 5; ++i)   // the page body is full
        ASSERT_TRUE(impressao.ImprimeFaixa(2));
    Valor(5002) = 1;
    ASSERT_TRUE(impressao.ImprimeFaixa(1));   // line 1 out; line 2 starts the next page
    impressao.Finaliza();
    EXPECT_EQ(Impresso(), Pagina(6, 20, {{1, "CAB"}, {2, "x"}, {3, "x"}, {4, "x"}, {5, "x"}, {6, "x"}}) +
                              Pagina(6, 20, {{1, "CAB"}, {2, "L2"}}));
}

TEST_F(Impressao, ABandTakenOutLeavesNoRemovedLinesToTheNextBand)
{
    // Band 1: line 1 removed in mode 2 by flag 5002, then the whole band by flag 5003.
    LeLayoutTexto("*p|6|20|r|p\n" + TextoImpressao(1, 1, 1, "L1") + Flag(1, 1, 5002) + TextoImpressao(1, 2, 1, "L2") +
                  Flag(1, 2, 5003) + TextoImpressao(3, 1, 1, "Z") + LinhaL(1, 1, 2, 5002, "1") + LinhaL(1, 0, 0, 5003, "1"));
    CImpressao impressao;
    Inicia(impressao);
    Valor(5002) = 1;
    Valor(5003) = 1;
    ASSERT_TRUE(impressao.ImprimeFaixa(1));
    EXPECT_EQ(impressao.AlturaUltimaFaixa(), 0);
    ASSERT_TRUE(impressao.ImprimeFaixa(3));
    impressao.Finaliza();
    EXPECT_EQ(Impresso().substr(0, 2), "Z ");
}

struct CasoComparacao {
    const char* nome;
    std::int32_t tipo;
    CelulaCampo valor;
    const char* texto;
    // The operator's meaning depends on the type: 2 holds for "xxABCyy" and "ABC" because the
    // first contains the second, and for -3 and 0 because the first is smaller.
    std::int32_t operador;
    const char* constante;
    bool vale;
};

// Texts are compared without regard to case, accented letters included, and operator 4 does not
// hold between them even for "b" and "a". Decimals of doubles and currency are written with a
// comma, and the currency 25000 is 2,5. An operator outside the known ones does not hold.
const CasoComparacao kComparacoes[] = {
    {"texto contem", 11, {}, "xxABCyy", 2, "ABC", true},
    {"texto igual sem caixa", 11, {}, "abc", 0, "ABC", true},
    {"texto igual acento", 11, {}, "ação", 0, "AÇÃO", true},
    {"texto diferente", 11, {}, "abd", 0, "ABC", false},
    {"texto diferente sem caixa", 11, {}, "abc", 1, "ABC", false},
    {"texto contido", 11, {}, "BC", 3, "ABCD", true},
    {"texto maior nunca", 11, {}, "b", 4, "a", false},
    {"int32 maior igual", 4, N(5), nullptr, 5, "5", true},
    {"int32 menor", 4, N(5), nullptr, 2, "5", false},
    {"int16 negativo menor", 0, H(-3), nullptr, 2, "0", true},
    {"int64 grande", 13, L(9000000000LL), nullptr, 4, "8999999999", true},
    {"double virgula", 6, D(1.5), nullptr, 4, "1,4", true},
    {"double igual", 6, D(2.25), nullptr, 0, "2,25", true},
    {"moeda", 16, M(25000), nullptr, 0, "2,5", true},
    {"float", 7, F(0.5f), nullptr, 3, "0.5", true},
    {"data", 8, W(kDia), nullptr, 2, "06/03/2024", true},
    {"mes", 9, W(kMes), nullptr, 0, "03/2024", true},
    {"caractere", 10, B('S'), nullptr, 0, "S", true},
    {"caractere digito", 10, B('1'), nullptr, 0, "1", true},
    {"byte digito", 12, B(1), nullptr, 0, "1", true},
    {"operador desconhecido", 4, N(5), nullptr, 7, "5", false},
};

class Comparacoes : public FormatoCampo, public ::testing::WithParamInterface<CasoComparacao> {};

// The condition takes line 1 out when it holds: the band then uses no line.
TEST_P(Comparacoes, ConstantOperand)
{
    const CasoComparacao& caso = GetParam();
    CelulaCampo celula = caso.valor;
    char texto[64] = "";
    if (caso.texto)
        qk::CopyFixedText(texto, caso.texto);
    DEF_CAMPO_RELATORIO operando = Item(caso.tipo, caso.texto ? static_cast<void*>(texto) : &celula, 10);
    // The condition finds its first operand by this code, so it must be equal to nCodigo1.
    operando.nCodigo = 5001;
    campos_.push_back(std::move(operando));
    DEF_CONDICAO_RELATORIO condicao;
    condicao.hFaixa = 1;
    condicao.hLinha = 1;
    condicao.nCodigo1 = 5001;
    condicao.nOperador = caso.operador;
    // Origin 3 takes the second operand from the constant in sValor instead of from another item.
    condicao.nOrigem2 = 3;
    qk::CopyFixedText(condicao.sValor, caso.constante);
    condicoes_.push_back(std::move(condicao));
    ImprimeItens();
    EXPECT_EQ(altura_, caso.vale ? 0 : 1);
}

// The row names have blanks here too, and are made valid for gtest in the same way as those of the
// format table.
INSTANTIATE_TEST_SUITE_P(Tipos, Comparacoes, ::testing::ValuesIn(kComparacoes), [](const auto& info) {
    std::string nome = info.param.nome;
    for (char& c : nome)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return nome;
});

TEST_F(FormatoCampo, AnItemOperandIsComparedThroughItsTextAndTypesMustAgree)
{
    CelulaCampo a = N(7), b = N(7), c = D(7);
    DEF_CAMPO_RELATORIO primeiro = Item(4, &a, 3);
    primeiro.nCodigo = 5001;
    DEF_CAMPO_RELATORIO segundo = Item(4, &b, 3);
    segundo.nCodigo = 5002;
    segundo.nColuna = 10;
    DEF_CAMPO_RELATORIO terceiro = Item(6, &c, 3);
    terceiro.nCodigo = 5003;
    terceiro.nColuna = 20;
    campos_.push_back(std::move(primeiro));
    campos_.push_back(std::move(segundo));
    campos_.push_back(std::move(terceiro));
    // nOrigem2 keeps its initial value, so the second operand is the item named by nCodigo2 and
    // not a constant.
    DEF_CONDICAO_RELATORIO condicao;
    condicao.hFaixa = 1;
    condicao.hLinha = 1;
    condicao.nCodigo1 = 5001;
    condicao.nCodigo2 = 5002;
    condicoes_.push_back(condicao);
    ImprimeItens();
    EXPECT_EQ(altura_, 0);
    EXPECT_STREQ(condicoes_[0].sValor, "7");   // the second operand written as text

    // Both values are 7, but one item is of type 4 and the other of type 6. The condition is
    // changed in place and printed again with the same items.
    condicoes_[0].nCodigo2 = 5003;   // a double against a 32-bit number: false
    ImprimeItens();
    EXPECT_EQ(altura_, 1);
}

// ---- Formulas ----

TEST_F(Impressao, AFailedFormulaStopsEveryLaterBand)
{
    LeLayoutTexto("*p|10|30|r|p\n" + Formula(1, 1, 1, "D1-C-2a") + TextoImpressao(2, 1, 1, "texto"));
    CImpressao impressao;
    Inicia(impressao);
    // The band that holds the formula fails itself, and the message is left in the memories for
    // the caller.
    EXPECT_FALSE(impressao.ImprimeFaixa(1));
    EXPECT_TRUE(impressao.ErroFormula());
    EXPECT_STRNE(Memorias().sMsgErro, "");
    // Band 2 has no formula at all: the error stays with the engine and refuses whatever comes
    // next, so no page is written.
    EXPECT_FALSE(impressao.ImprimeFaixa(2));
    impressao.Finaliza();
    EXPECT_EQ(Impresso(), "");
}

TEST_F(Impressao, ReferencesOfAnInlineFormulaAreReplacedByTheirValues)
{
    LeLayoutTexto("*p|10|30|r|p\n" + Contador(1, 1, 1, 2) + TextoImpressao(1, 1, 5, "f3-5", true) +
                  Formula(2, 1, 1, "D4-C-#C2*2+#p3"));
    CImpressao impressao;
    Inicia(impressao);
    // Three prints bring the counter with identifier 2 to 3.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(impressao.ImprimeFaixa(1));
    // The result is not checked, because it depends on the evaluator; the references are replaced
    // before that, and the expanded text is what matters: #C2 becomes 3 and #p3 the 5 of the item
    // "f3-5".
    impressao.ImprimeFaixa(2);
    EXPECT_STREQ(impressao.FormulaExpandida(), "3*2+5");
    impressao.Finaliza();
}

TEST_F(Impressao, AnUnknownReferenceIsAnInvalidFormula)
{
    LeLayoutTexto("*p|10|30|r|p\n" + Formula(1, 1, 1, "D1-C-2+#X1"));
    CImpressao impressao;
    Inicia(impressao);
    EXPECT_FALSE(impressao.ImprimeFaixa(1));
    // The reference is refused while the formula is being expanded, with this exact text.
    EXPECT_STREQ(Memorias().sMsgErro, "Fórmula Inválida");
    impressao.Finaliza();
}

TEST_F(Impressao, AFormulaReferenceTakesTheCachedResult)
{
    LeLayoutTexto("*p|10|30|r|p\n" + Contador(1, 1, 1, 2) + Formula(1, 1, 10, "D1-C-10") +
                  Formula(2, 1, 1, "D2-C-#F1+#C2"));
    CImpressao impressao;
    Inicia(impressao);
    // Not asserted here: a failure may only mean that the evaluator cannot be used, and the test
    // is then skipped below.
    for (int i = 0; i < 3; ++i)
        impressao.ImprimeFaixa(1);
    if (impressao.ErroFormula())
        GTEST_SKIP() << "formula evaluator unavailable: " << Memorias().sMsgErro;
    ASSERT_TRUE(impressao.ImprimeFaixa(2));
    // #F1 is the result of the formula numbered 1, kept from band 1 and written with four
    // decimals; band 2 does not print that formula itself.
    EXPECT_STREQ(impressao.FormulaExpandida(), "10.0000+3");
    impressao.Finaliza();
}

// The formula store's server is started at the first stored formula a band prints, not when
// the report starts: a layout without one (inline formulas included) never creates it.
TEST_F(Impressao, TheFormulaStoreIsCreatedOnlyForAStoredFormula)
{
    struct Caso {
        const char* nome;
        std::string itens;
        int criacoes;      // creations of the store's object asked for
        bool impressa;     // the band printed (a store that cannot be created fails the formula)
    };
    const Caso casos[] = {
        {"text only", TextoImpressao(1, 1, 1, "texto"), 0, true},
        {"inline formula", Formula(1, 1, 1, "D1-C-2*3"), 0, true},
        {"stored formula", Formula(1, 1, 1, "C1-7"), 1, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        int criacoes = 0;
        // Stands in for the store: it counts the attempts to create it and fails each one, so a
        // stored formula cannot be printed while the other two cases must not notice.
        qk::com::RegisterBuiltInClass(CLSID_ZTCPFormulas, [&criacoes](IUnknown*, REFIID, void** objeto) {
            ++criacoes;
            // A failed creation has to leave the caller a null pointer, as COM requires.
            if (objeto)
                *objeto = nullptr;
            return E_FAIL;
        });
        // Takes the registration back at the end of each round, even when the round ends early.
        // The function holds a reference to criacoes, which is declared before this object and so
        // is still alive then.
        struct Desfaz {
            ~Desfaz() { qk::com::UnregisterBuiltInClass(CLSID_ZTCPFormulas); }
        } desfaz;
        LeLayoutTexto("*p|10|30|r|p\n" + caso.itens);
        CImpressao impressao;
        Inicia(impressao);
        // The layout has been read and the engine started, and nothing may have been asked for
        // yet.
        EXPECT_EQ(criacoes, 0) << "at the start";
        EXPECT_EQ(impressao.ImprimeFaixa(1), caso.impressa);
        EXPECT_EQ(impressao.ErroFormula(), !caso.impressa);
        impressao.Finaliza();
        EXPECT_EQ(criacoes, caso.criacoes);
    }
}

// ---- Vertical lines and the map file ----

TEST_F(Impressao, VerticalLinesAndTheirMapLines)
{
    LeLayout("verticais.rel");
    CImpressao impressao;
    Inicia(impressao);
    ASSERT_TRUE(impressao.ImprimeFaixa(10));
    impressao.NovaPagina(false, 0);   // "todas" goes down to the page body's end
    ASSERT_TRUE(impressao.ImprimeFaixa(10));
    impressao.Finaliza();   // and on the last page too
    // The drawn report and its map are checked together, since the lines must be in the same
    // places in both.
    ConfereEsperado(Impresso(), "verticais.txt");
    ConfereEsperado(Mapa(), "verticais.map");
}

TEST_F(Impressao, MapLinesOfASplitBandFollowTheirLinesToTheNextPage)
{
    LeLayout("verticais.rel");
    CImpressao impressao;
    Inicia(impressao);
    ASSERT_TRUE(impressao.ImprimeFaixa(10));   // lines 2 and 3
    ASSERT_TRUE(impressao.ImprimeFaixa(10));   // lines 4 and 5
    impressao.PulaLinha();
    ASSERT_TRUE(impressao.ImprimeFaixa(10));   // line 7, and line 8 below the body (B = 7)
    impressao.Finaliza();
    const std::string impresso = Impresso();
    ASSERT_EQ(impresso.size(), 2u * 8u * 31u);
    EXPECT_EQ(impresso.substr(6 * 31, 31), "aaaa               *         !\n");
    EXPECT_EQ(impresso.substr(8 * 31 + 31, 31), "bbbb          +              !\n");
    EXPECT_EQ(Mapa(), "2:30\n3:30\n3:15\n4:30\n5:30\n5:15\n7:30\n10:30\n10:15\n");
}

// ---- Output files ----

TEST_F(Impressao, FileNamesFromTheReportCodeAndTheLocalTime)
{
    LeLayout("verticais.rel");   // asks for a map
    CImpressao impressao;
    DEF_CONTEXTO_RELATORIO contexto = Contexto();
    // Replaces the fixture's code, so the engine is started here by hand and not through Inicia of
    // the fixture.
    std::memcpy(contexto.rRelatorio.sNomeMetodo, "ABCD", 4);
    impressao.SetContexto(contexto);
    ASSERT_TRUE(impressao.Inicia(true));
    impressao.Finaliza();
    const std::string pasta = pasta_.str() + "/";
    EXPECT_EQ(std::string(Memorias().sArquivoImpresso), pasta + "CPRelABCD0945127.txt");
    EXPECT_EQ(std::string(Memorias().sArquivoErroRelatorio), pasta + "CPRelABCD0945127.err");
    // The map has MAP where the other two names have the report code.
    EXPECT_EQ(std::string(Memorias().sArquivoMapa), pasta + "CPRelMAP0945127.txt");
    EXPECT_TRUE(fs::exists(Memorias().sArquivoImpresso));
    // The error file is created at the start and stays empty when nothing fails.
    EXPECT_EQ(ReadFile(Memorias().sArquivoErroRelatorio), "");
    EXPECT_TRUE(fs::exists(Memorias().sArquivoMapa));
}

// The report code comes from the client: a code that names a folder ("../x", "a/b") would
// put the files outside the reports folder, so no file is made anywhere.
TEST_F(Impressao, AReportCodeWithASlashMakesNoFile)
{
    LeLayout("verticais.rel");
    // Folders under which such names would open.
    fs::create_directories(pasta_.path() / "CPRel..");
    // With these folders in place, "CPRel" joined to "../x" or to "/tmp" is a path that can be
    // opened, so only a check of the code itself keeps the file from being made.
    fs::create_directories(pasta_.path() / "CPRel");
    const auto arquivos = [&] {
        std::size_t n = 0;
        // Counts files at any depth and leaves folders out.
        for (const auto& entrada : fs::recursive_directory_iterator(pasta_.path()))
            n += entrada.is_regular_file();
        return n;
    };
    // Counted after the layout was saved, as that file is in the same folder.
    const std::size_t antes = arquivos();
    for (const char* codigo : {"../x", "/../", "/tmp"}) {
        SCOPED_TRACE(codigo);
        // The variable keeps the error of the previous round, which would hide a round that sets
        // none.
        nErroRelatorio = 0;
        CImpressao impressao;
        DEF_CONTEXTO_RELATORIO contexto = Contexto();
        std::memcpy(contexto.rRelatorio.sNomeMetodo, codigo, 4);
        impressao.SetContexto(contexto);
        EXPECT_FALSE(impressao.Inicia(true));
        EXPECT_EQ(nErroRelatorio, 200);
        EXPECT_EQ(nErroSO, 123u);
        // Finaliza may follow an Inicia that failed, and must not create anything either.
        impressao.Finaliza();
    }
    EXPECT_EQ(arquivos(), antes);
}

TEST_F(Impressao, ASecondReportWithoutNewFilesAppendsToTheFirst)
{
    LeLayout("verticais.rel");
    {
        CImpressao impressao;
        Inicia(impressao);
        ASSERT_TRUE(impressao.ImprimeFaixa(10));
        impressao.Finaliza();
    }
    const std::string primeiro = Impresso();
    const std::string primeiroMapa = Mapa();
    // Puts text into the error file, so that finding it empty at the end shows that the second
    // start cleared it while it kept the other two.
    WriteFile(Memorias().sArquivoErroRelatorio, "resto");
    const std::string nome = Memorias().sArquivoImpresso;
    {
        CImpressao impressao;
        // With 0 the engine takes the names from the memories, left there by the first one,
        // instead of making new ones.
        Inicia(impressao, 0);
        ASSERT_TRUE(impressao.ImprimeFaixa(10));
        impressao.Finaliza();
    }
    EXPECT_EQ(std::string(Memorias().sArquivoImpresso), nome);
    EXPECT_EQ(Impresso(), primeiro + primeiro);
    EXPECT_EQ(Mapa(), primeiroMapa + primeiroMapa);   // line numbers start again with the engine
    EXPECT_EQ(ReadFile(Memorias().sArquivoErroRelatorio), "");
}

TEST_F(Impressao, OutputFilesThatCannotBeNamedOrOpened)
{
    LeLayout("quebra.rel");
    {
        CImpressao impressao;   // appending with no name held
        // No engine has run yet, so the memories hold no file name to append to.
        impressao.SetContexto(Contexto(0));
        EXPECT_FALSE(impressao.Inicia(true));
        EXPECT_EQ(nErroRelatorio, 200);
        EXPECT_EQ(nErroSO, 2u);
        // An engine that did not start refuses to print.
        EXPECT_FALSE(impressao.ImprimeFaixa(10));
        impressao.Finaliza();
    }
    {
        // The folder is not created when it is missing: the start fails.
        GravaValor("SOFTWARE\\QK Sistemas", "Relatorios", (pasta_ / "naoexiste").string());
        CImpressao impressao;   // a folder that is not there
        impressao.SetContexto(Contexto());
        EXPECT_FALSE(impressao.Inicia(true));
        EXPECT_EQ(nErroRelatorio, 200);
    }
    {
        HKEY chave = nullptr;
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", 0, KEY_WRITE, &chave), ERROR_SUCCESS);
        // The value goes first and the key afterwards, because each absence has its own error: 14
        // for the value, 15 for the key. In the other order the first case could not be reached.
        RegDeleteValue(chave, "Relatorios");
        RegCloseKey(chave);
        CImpressao impressao;
        impressao.SetContexto(Contexto());
        EXPECT_FALSE(impressao.Inicia(true));
        EXPECT_EQ(nErroRelatorio, 14);
        ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas"), ERROR_SUCCESS);
        // The same engine is started again: a failed start does not prevent another attempt, and
        // the error is the new one.
        EXPECT_FALSE(impressao.Inicia(true));
        EXPECT_EQ(nErroRelatorio, 15);
    }
}

// ---- Delimited output ----

TEST_F(Impressao, DelimitedPagesOfTwoHundredLinesEachCutToItsText)
{
    LeLayout("delimitado.rel");
    CImpressao impressao;
    Inicia(impressao);
    std::string esperado;
    for (int i = 1; i <= 199; ++i) {
        Valor(5001) = i + 0.5;
        ASSERT_TRUE(impressao.ImprimeFaixa(1));
        // The blank inside 'a b' stays, while the blanks that fill the item's width are cut.
        esperado += "'a b';'" + std::to_string(i) + ",50'\n";
    }
    ASSERT_TRUE(impressao.ImprimeFaixa(2));   // lines 200 and 201: the second goes to page 2
    esperado += "'um'\n'dois'\n";
    ASSERT_TRUE(impressao.ImprimeFaixa(2));
    // The second page follows the first directly and is not filled up to 200 lines, so the page
    // change cannot be seen in the file.
    esperado += "'um'\n'dois'\n";
    impressao.Finaliza();
    EXPECT_EQ(Impresso(), esperado);
}

TEST_F(Impressao, PositionalDelimitedLinesKeepTheirColumns)
{
    LeLayout("posicional.rel");
    CImpressao impressao;
    Inicia(impressao);
    Valor(5001) = 12.5;
    ASSERT_TRUE(impressao.ImprimeFaixa(1));
    impressao.Finaliza();
    // The blanks before and between the items are kept, so the columns stay where the layout puts
    // them; only the one printed line is written, not a whole page.
    EXPECT_EQ(Impresso(), "  abc       12,50\n");
}

// The spreadsheet mode's sheet goes to the printed report as delimited lines, as the other
// delimited modes' pages do: no report of it is left empty, and nothing asks for a program
// that is not there.
TEST_F(Impressao, Excel2000WritesItsSheetToThePrintedReport)
{
    std::vector<std::string> mensagens;
    // Records each message box instead of showing it, and answers OK so the engine would go on.
    qk::platform::SetMessageBoxHook([&](const std::string&, const std::string& texto, UINT) {
        mensagens.push_back(texto);
        return IDOK;
    });
    LeLayout("excel.rel");
    CImpressao impressao;
    Inicia(impressao);
    ASSERT_TRUE(impressao.ImprimeFaixa(1));
    ASSERT_TRUE(impressao.ImprimeFaixa(1));
    impressao.Finaliza();
    EXPECT_EQ(mensagens, std::vector<std::string>{});
    // Both bands are in the printed file, one line each, without the blanks of the page.
    EXPECT_EQ(Impresso(), "abc\nabc\n");
}

}   // namespace
