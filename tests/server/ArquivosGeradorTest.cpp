/*
 * Drives one CZTCPGerador object per test against a temporary folder and a registry value naming
 * that folder, and checks return codes, text and what is left on disk. Prepara writes an output
 * file and puts its path in the object's Memorias(), then repeated Copia calls stream it until fim
 * is 1, when the file is deleted. The generic file runs through AbrirArquivo, then GravarArquivo
 * or LerArquivo, then FecharArquivo, one file at a time. MontaListaArquivos builds a list inside
 * the object and BuscaListaArquivos hands it over once. Open streams, the open generic file and
 * the list live in the object between calls, so the order of calls within a test matters.
 */
#include "TestSupport.h"
#include "tests/server/TestesServidor.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "platform/registry/Registry.h"
#include "platform/win/Records.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using qk::test::GravaValor;
using qk::test::ReadFile;
using qk::test::WriteFile;

namespace {

// The largest text of one chunk: the 1,020-byte strBuffer less one byte, which holds the closing
// NUL in the output methods.
constexpr std::size_t TRECHO = 1019;
constexpr char MARCA_FIM = static_cast<char>(0xFF);
constexpr const char* CHAVE = "SOFTWARE\\QK Teste\\Arquivos";
constexpr const char* VALOR = "Pasta";

// The object is reference counted, so the smart pointer gives back its one reference through
// Release instead of deleting the object.
struct Solta {
    void operator()(CZTCPGerador* objeto) const { objeto->Release(); }
};
using GeradorPtr = std::unique_ptr<CZTCPGerador, Solta>;

GeradorPtr NovoGerador()
{
    // CreateInstance fills a void pointer with the address of the IZTCPGerador interface. The cast
    // has to go back through that same type before it goes down to the class, because a base can
    // sit at another address than the whole object.
    void* interface = nullptr;
    EXPECT_EQ(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface), S_OK);
    return GeradorPtr(static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface)));
}

strParArquivo Parametros(const std::string& nome, const std::string& modo = "r", const std::string& chave = CHAVE,
                         const std::string& valor = VALOR)
{
    // Zeroed first, so a mode shorter than its field is followed by NULs.
    strParArquivo parametros{};
    qk::CopyFixedText(parametros.sNomeArquivo, nome.c_str());
    qk::CopyFixedText(parametros.sRegistro, chave.c_str());
    qk::CopyFixedText(parametros.sChave, valor.c_str());
    // Copied as raw bytes, cut at the size of the field, so a mode that fills sModo has no NUL
    // after it. The three other fields go through CopyFixedText.
    std::memcpy(parametros.sModo, modo.data(), std::min(modo.size(), sizeof parametros.sModo));
    return parametros;
}

// A text whose bytes show where it was cut: line ends (LF and CR LF) and letters that move
// with the position.
std::string Conteudo(std::size_t tamanho)
{
    std::string texto;
    // The loop tests the size of the text and not i, because a CR LF adds two bytes in one step.
    // For 37 bytes, i from 0 to 35 gives 36 bytes (a lone LF at i = 22), i = 36 adds CR LF and
    // makes 38, and the resize below cuts it to 37, leaving the CR without its LF.
    for (std::size_t i = 0; texto.size() < tamanho; ++i) {
        if (i % 37 == 36)
            texto += "\r\n";
        else if (i % 23 == 22)
            texto += '\n';
        else
            texto += static_cast<char>('A' + i % 26);
    }
    texto.resize(tamanho);
    return texto;
}

std::string TextoDoBuffer(const strBuffer& buffer)
{
    // The record is read as plain bytes and the length is bounded by its size, so a buffer with no
    // NUL gives a text of the full 1,020 bytes instead of a read past its end.
    const auto* texto = reinterpret_cast<const char*>(&buffer);
    return {texto, qk::FixedTextLength(texto, sizeof buffer)};
}

// What one call of an output method gave back.
struct Trecho {
    std::string texto;
    // The starting values of the three results are ones that no test expects, so a result the
    // method leaves unwritten shows up as a failure.
    std::int16_t retorno = -1;
    std::uint32_t erro = 0xDEAD;
    std::int32_t fim = -1;
};

// The test's own choice of output. It is a different type from LeituraAdiante::Saida, which the
// look-ahead tests map to by hand.
enum class Saida { Impresso, Mapa, Erro };

const char* NomeSaida(Saida saida)
{
    switch (saida) {
    case Saida::Impresso: return "printed report";
    case Saida::Mapa: return "map file";
    case Saida::Erro: break;
    }
    return "error report";
}

class ArquivosGerador : public ::testing::Test {
protected:
    // The closing NUL is added to the stored value on purpose, as part of its data. Tests that
    // need another folder overwrite this value or name another one.
    void SetUp() override { GravaValor(CHAVE, VALOR, pasta.str() + '\0'); }

    std::string Pasta() const { return pasta.str() + "/"; }

    // With lMapeamento left at -1 the argument follows from saida: 1 for the map file, 0 for the
    // printed report. A value of 0 or more is passed on as it is, which lets a test ask for one
    // file while the stream of another is open. The error report has its own method and ignores
    // it.
    Trecho Copia(Saida saida, std::int32_t lMapeamento = -1)
    {
        Trecho trecho;
        strBuffer buffer;
        // Filled with 'x' so that bytes the method does not write cannot pass for the zeros
        // checked below.
        std::memset(&buffer, 'x', sizeof buffer);
        if (saida == Saida::Erro)
            EXPECT_EQ(gerador->CopiaArqDeErroDoRlto(&trecho.retorno, &trecho.erro, &buffer, &trecho.fim), S_OK);
        else
            EXPECT_EQ(gerador->CopiaArquivoImpresso(&trecho.retorno, &trecho.erro, &buffer, &trecho.fim,
                                                    lMapeamento >= 0 ? lMapeamento : saida == Saida::Mapa ? 1 : 0),
                      S_OK);
        trecho.texto = TextoDoBuffer(buffer);
        // A buffer without a NUL gives a text as long as the buffer. Only this check catches that
        // case, since the range of the next one is then empty.
        EXPECT_LT(trecho.texto.size(), sizeof buffer) << "the chunk must end with a NUL";
        EXPECT_TRUE(std::all_of(reinterpret_cast<const char*>(&buffer) + trecho.texto.size(),
                                reinterpret_cast<const char*>(&buffer) + sizeof buffer, [](char c) { return c == 0; }))
            << "the rest of the buffer is zeroed";
        return trecho;
    }

    // Names an output file of the last report as the print engine does, and writes it.
    fs::path Prepara(Saida saida, const std::string& conteudo)
    {
        // Gives CPRelTST.txt for the printed report, CPRelTSTMAP.txt for the map file and
        // CPRelTST.err for the error report, so the three can stand in the folder together.
        const fs::path caminho = pasta / (std::string("CPRelTST") + (saida == Saida::Mapa ? "MAP" : "") +
                                          (saida == Saida::Erro ? ".err" : ".txt"));
        WriteFile(caminho, conteudo);
        auto& memorias = gerador->Memorias();
        char* nome = saida == Saida::Impresso ? memorias.sArquivoImpresso
                     : saida == Saida::Mapa   ? memorias.sArquivoMapa
                                              : memorias.sArquivoErroRelatorio;
        // Choosing among the three fields leaves only a char pointer, so the size cannot be
        // deduced from an array and is passed by hand.
        qk::CopyFixedText(nome, 260, caminho.c_str());
        return caminho;
    }

    // Returns the chunk up to its first NUL, with the end mark still in it when this was the last
    // one.
    std::string Le()
    {
        strBuffer buffer;
        std::memset(&buffer, 'x', sizeof buffer);
        EXPECT_EQ(gerador->LerArquivo(&buffer), S_OK);
        return TextoDoBuffer(buffer);
    }

    // Reads the generic file chunk by chunk up to the one with the end mark.
    std::vector<std::string> LeTudo()
    {
        std::vector<std::string> trechos;
        // The limit of 100 chunks keeps a missing end mark from looping for ever. The mark is
        // searched for in the text, so a file read this way must not hold the byte 0xFF itself,
        // and a chunk with no mark before its first NUL does not end the loop.
        do
            trechos.push_back(Le());
        while (trechos.back().find(MARCA_FIM) == std::string::npos && trechos.size() < 100);
        return trechos;
    }

    struct Abertura {
        std::int16_t retorno = -1;
        std::uint32_t erro = 0xDEAD;
        std::int32_t resultado = -1;
    };

    // The call itself is expected to return S_OK even when the file is refused. The outcome is in
    // the three results: retorno and erro give the reason, and resultado is 1 only for an opened
    // file.
    Abertura Abre(const strParArquivo& parametros)
    {
        Abertura abertura;
        EXPECT_EQ(gerador->AbrirArquivo(&abertura.retorno, &abertura.erro, parametros, &abertura.resultado), S_OK);
        return abertura;
    }

    void Grava(const std::string& texto)
    {
        // Zeroed first, so a text of up to 1,019 bytes is followed by a NUL. One of 1,020 bytes
        // fills the record and leaves none, and a longer one is cut.
        strBuffer buffer{};
        std::memcpy(&buffer, texto.data(), std::min(texto.size(), sizeof buffer));
        EXPECT_EQ(gerador->GravarArquivo(buffer), S_OK);
    }

    std::int32_t Exclui(const strParArquivo& parametros)
    {
        // As with opening, a refusal or a missing file is no failure of the call: it returns S_OK
        // and tells the outcome by 1 or 0.
        std::int32_t resultado = -1;
        EXPECT_EQ(gerador->ExcluirArquivo(parametros, &resultado), S_OK);
        return resultado;
    }

    std::int32_t Existe(const strParArquivo& parametros)
    {
        // The name may be a pattern with wildcards here, unlike in the calls that open a file.
        std::int32_t resultado = -1;
        EXPECT_EQ(gerador->VerificaSeArquivoExiste(parametros, &resultado), S_OK);
        return resultado;
    }

    std::int16_t MontaLista(const char* codigo, const strParArquivo& parametros = Parametros(""))
    {
        std::int16_t quantidade = -1;
        // The method takes a writable char pointer, so the literal is copied into a buffer of its
        // own, NUL included: "ABCD" makes 5 bytes.
        std::vector<char> texto(codigo, codigo + std::strlen(codigo) + 1);
        EXPECT_EQ(gerador->MontaListaArquivos(parametros, texto.data(), &quantidade), S_OK);
        return quantidade;
    }

    // The method gets a bare pointer and a count, so nTamanho must not be larger than espaco, or
    // it could write past the table.
    std::vector<std::string> BuscaLista(std::int16_t nTamanho, std::size_t espaco = 10)
    {
        std::vector<strListaArquivos> tabela(espaco);
        // Each entry starts with a marker name, and those that still hold it afterwards are left
        // out of the result. An entry written with an empty name would therefore still count as
        // copied.
        for (auto& item : tabela)
            qk::CopyFixedText(item.sNomeArquivo, "intocado");
        EXPECT_EQ(gerador->BuscaListaArquivos(nTamanho, tabela.data()), S_OK);
        std::vector<std::string> nomes;
        for (const auto& item : tabela)
            if (std::string(item.sNomeArquivo) != "intocado")
                nomes.emplace_back(item.sNomeArquivo);
        return nomes;
    }

    // The order of these members matters: they are built from top to bottom and destroyed from
    // bottom to top, so the object is released while its folder and the registry fixture still
    // exist.
    qk::test::RegistryFixture registro;
    qk::test::TempDir pasta;
    GeradorPtr gerador = NovoGerador();
};

// ---- Output files of the last report ----

struct CasoTrechos {
    std::size_t tamanho;
    std::vector<std::size_t> trechos;   // the last one carries lFimDeArquivo 1
};

// Joins the common fixture with a case as parameter, so each size runs as its own test with a new
// object and a new folder.
class TrechosDeSaida : public ArquivosGerador, public ::testing::WithParamInterface<CasoTrechos> {};

TEST_P(TrechosDeSaida, ComeInFullChunksAndTheFileGoesAtTheEnd)
{
    // The same object serves the three outputs in turn. This works because each stream is read to
    // its end before the next begins, and the printed report and the map file go through the same
    // method.
    for (const Saida saida : {Saida::Impresso, Saida::Mapa, Saida::Erro}) {
        SCOPED_TRACE(NomeSaida(saida));
        const std::string conteudo = Conteudo(GetParam().tamanho);
        const fs::path arquivo = Prepara(saida, conteudo);
        std::string recebido;
        for (std::size_t i = 0; i < GetParam().trechos.size(); ++i) {
            const bool ultimo = i + 1 == GetParam().trechos.size();
            const Trecho trecho = Copia(saida);
            EXPECT_EQ(trecho.retorno, 0);
            EXPECT_EQ(trecho.erro, 0u);
            EXPECT_EQ(trecho.texto.size(), GetParam().trechos[i]) << "chunk " << i;
            EXPECT_EQ(trecho.fim, ultimo ? 1 : 0) << "chunk " << i;
            // The file must outlive each chunk but the last and be gone as soon as the last one is
            // returned. The client makes no separate call to delete it.
            EXPECT_EQ(fs::exists(arquivo), !ultimo) << "chunk " << i;
            recebido += trecho.texto;
        }
        // Byte for byte what was printed, CR LF pairs included.
        EXPECT_EQ(recebido, conteudo);
    }
}

// A file of n bytes comes in n / 1019 + 1 chunks, rounded down. A full chunk does not count as the
// end, so 1,019 bytes need a second, empty chunk to carry the end flag, while 1,018 bytes end in
// the first. For 2,500 bytes the chunks hold 1,019, 1,019 and 462.
INSTANTIATE_TEST_SUITE_P(ArquivosGerador, TrechosDeSaida,
                         ::testing::Values(CasoTrechos{0, {0}}, CasoTrechos{1, {1}}, CasoTrechos{1018, {1018}},
                                           CasoTrechos{1019, {1019, 0}}, CasoTrechos{1020, {1019, 1}},
                                           CasoTrechos{2038, {1019, 1019, 0}},
                                           CasoTrechos{2500, {1019, 1019, 462}}));

// The look-ahead of a batch: a whole chunk ahead only while 1,019 bytes or more are left of
// the open stream (a file that grew since counts its new size), and the calls taken back give
// their chunks again.
TEST_F(ArquivosGerador, LookAheadSeesAWholeChunkAndTakesCallsBack)
{
    for (const Saida saida : {Saida::Impresso, Saida::Erro}) {
        SCOPED_TRACE(NomeSaida(saida));
        const auto fluxo = saida == Saida::Erro ? LeituraAdiante::Saida::Erro : LeituraAdiante::Saida::Impresso;
        LeituraAdiante& adiante = *gerador;
        const std::string conteudo = Conteudo(2500);
        const fs::path arquivo = Prepara(saida, conteudo);
        EXPECT_FALSE(adiante.TrechoInteiroAFrente(fluxo)) << "no stream open yet";
        EXPECT_EQ(Copia(saida).texto, conteudo.substr(0, 1019));
        EXPECT_TRUE(adiante.TrechoInteiroAFrente(fluxo));   // 1,481 bytes left
        EXPECT_EQ(Copia(saida).texto, conteudo.substr(1019, 1019));
        EXPECT_FALSE(adiante.TrechoInteiroAFrente(fluxo));   // 462 left

        // Taking one call back moves the position from 2,038 to 1,019, where 1,481 bytes are left
        // again, so a whole chunk is ahead and the second chunk comes a second time.
        adiante.DevolveTrechos(fluxo, 1);
        EXPECT_TRUE(adiante.TrechoInteiroAFrente(fluxo));
        EXPECT_EQ(Copia(saida).texto, conteudo.substr(1019, 1019));

        // 462 + 600 bytes once the file grows.
        {
            // Appended through a separate handle while the object keeps its stream open. It must
            // be closed before the next call, since until then the added bytes may still sit in
            // this handle's buffer.
            std::FILE* mais = std::fopen(arquivo.c_str(), "ab");
            ASSERT_NE(mais, nullptr);
            const std::string acrescimo(600, 'z');
            ASSERT_EQ(std::fwrite(acrescimo.data(), 1, acrescimo.size(), mais), acrescimo.size());
            ASSERT_EQ(std::fclose(mais), 0);
        }
        EXPECT_TRUE(adiante.TrechoInteiroAFrente(fluxo));
        // The chunk takes the 462 bytes left of the first content and 557 of the added ones, which
        // makes 1,019. Of the 600 added bytes 43 remain.
        EXPECT_EQ(Copia(saida).texto, conteudo.substr(2038) + std::string(557, 'z'));
        EXPECT_FALSE(adiante.TrechoInteiroAFrente(fluxo));   // 43 left

        // More calls taken back than were made: from the start again.
        adiante.DevolveTrechos(fluxo, 10);
        // Only three chunks stand as read at this point, so taking back ten stops at the start of
        // the file. The 3,100 bytes then come as three chunks of 1,019 and a last one of 43.
        EXPECT_EQ(Copia(saida).texto, conteudo.substr(0, 1019));
        const Trecho resto1 = Copia(saida);
        const Trecho resto2 = Copia(saida);
        const Trecho fim = Copia(saida);
        EXPECT_EQ(resto1.texto + resto2.texto + fim.texto, conteudo.substr(1019) + std::string(600, 'z'));
        EXPECT_EQ(fim.fim, 1);
        EXPECT_FALSE(fs::exists(arquivo));
        EXPECT_FALSE(adiante.TrechoInteiroAFrente(fluxo)) << "the stream closed at its end";
    }
}

// A stream far longer than what the server reads from the file at a time: calls taken back
// across those reads give their chunks again, and the file comes whole to its end.
TEST_F(ArquivosGerador, ALongStreamTakesCallsBackAcrossItsReads)
{
    constexpr std::size_t kTrecho = 1019;
    const std::string conteudo = Conteudo(700 * kTrecho + 300);   // 713,600 bytes
    struct Passo {
        int chamadas;   // > 0: calls made; < 0: calls taken back
    };
    for (const Saida saida : {Saida::Impresso, Saida::Erro}) {
        SCOPED_TRACE(NomeSaida(saida));
        const auto fluxo = saida == Saida::Erro ? LeituraAdiante::Saida::Erro : LeituraAdiante::Saida::Impresso;
        LeituraAdiante& adiante = *gerador;
        const fs::path arquivo = Prepara(saida, conteudo);
        std::size_t proximo = 0;   // the chunk the next call gives
        // The next chunk after each step is 300, 200, 250, 0, 520, 519 and 699. The steps must not
        // take back more than was read, because proximo is unsigned and would wrap round instead
        // of stopping at zero.
        for (const Passo passo : {Passo{300}, Passo{-100}, Passo{50}, Passo{-250}, Passo{520}, Passo{-1}, Passo{180}}) {
            if (passo.chamadas < 0) {
                adiante.DevolveTrechos(fluxo, static_cast<std::uint32_t>(-passo.chamadas));
                proximo -= static_cast<std::size_t>(-passo.chamadas);
                continue;
            }
            for (int i = 0; i < passo.chamadas; ++i, ++proximo)
                ASSERT_EQ(Copia(saida).texto, conteudo.substr(proximo * kTrecho, kTrecho)) << "chunk " << proximo;
        }
        ASSERT_EQ(proximo, 699u);
        // Chunk 699 is the last full one. After it 300 bytes are left, so the file has to be still
        // there, and only the next call ends the stream.
        EXPECT_EQ(Copia(saida).texto, conteudo.substr(699 * kTrecho, kTrecho));
        EXPECT_TRUE(fs::exists(arquivo));
        const Trecho fim = Copia(saida);
        EXPECT_EQ(fim.texto, conteudo.substr(700 * kTrecho));
        EXPECT_EQ(fim.fim, 1);
        EXPECT_FALSE(fs::exists(arquivo));
    }
}

TEST_F(ArquivosGerador, MapFileIsStreamedThroughLMapeamentoAndThePrintedReportStays)
{
    const fs::path impresso = Prepara(Saida::Impresso, "relatorio\n");
    const fs::path mapa = Prepara(Saida::Mapa, "1:1-80\n2:\n");

    const Trecho trecho = Copia(Saida::Mapa, 7);   // any value but 0 names the map file
    EXPECT_EQ(trecho.texto, "1:1-80\n2:\n");
    EXPECT_EQ(trecho.fim, 1);
    EXPECT_FALSE(fs::exists(mapa));
    EXPECT_TRUE(fs::exists(impresso));
}

TEST_F(ArquivosGerador, AStreamDeletesItsOwnFileWhateverLaterCallsAskFor)
{
    const std::string conteudo = Conteudo(1500);
    const fs::path impresso = Prepara(Saida::Impresso, conteudo);
    const fs::path mapa = Prepara(Saida::Mapa, "1:5\n");

    const Trecho primeiro = Copia(Saida::Impresso, 0);
    // lMapeamento picks the file only when a stream is opened. The first call took 1,019 of the
    // 1,500 bytes, so this one gives the other 481 of the printed report although it asks for the
    // map file.
    const Trecho segundo = Copia(Saida::Impresso, 1);   // the open stream goes on
    EXPECT_EQ(primeiro.texto + segundo.texto, conteudo);
    EXPECT_EQ(segundo.fim, 1);
    EXPECT_EQ(segundo.retorno, 0);
    EXPECT_FALSE(fs::exists(impresso));
    EXPECT_TRUE(fs::exists(mapa)) << "the map file was never streamed";
}

TEST_F(ArquivosGerador, EmptyErrorReportGivesOneEmptyFinalChunk)
{
    const fs::path erro = Prepara(Saida::Erro, "");
    const Trecho trecho = Copia(Saida::Erro);
    EXPECT_EQ(trecho.texto, "");
    EXPECT_EQ(trecho.fim, 1);
    EXPECT_EQ(trecho.retorno, 0);
    EXPECT_FALSE(fs::exists(erro));
}

TEST_F(ArquivosGerador, TheTwoOutputStreamsRunSideBySide)
{
    const std::string conteudo = Conteudo(1200);
    Prepara(Saida::Impresso, conteudo);
    Prepara(Saida::Erro, "");

    // The error report is read to its end between the two halves of the printed report. Each
    // stream keeps its own position, so the second half still starts at byte 1,019.
    const Trecho impresso1 = Copia(Saida::Impresso);
    const Trecho erro = Copia(Saida::Erro);
    const Trecho impresso2 = Copia(Saida::Impresso);
    EXPECT_EQ(erro.fim, 1);
    EXPECT_EQ(impresso1.texto + impresso2.texto, conteudo);
    EXPECT_EQ(impresso2.fim, 1);
}

TEST_F(ArquivosGerador, ACallAfterTheEndFindsNoFile)
{
    for (const Saida saida : {Saida::Impresso, Saida::Mapa, Saida::Erro}) {
        SCOPED_TRACE(NomeSaida(saida));
        Prepara(saida, "texto\n");
        ASSERT_EQ(Copia(saida).fim, 1);

        const Trecho depois = Copia(saida);
        // A failed open gives the end flag 0 and an empty text, so a client that waits for the
        // flag alone would never stop: it has to look at retorno as well.
        EXPECT_EQ(depois.retorno, 2);
        EXPECT_EQ(depois.erro, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(depois.fim, 0);
        EXPECT_EQ(depois.texto, "");
    }
}

TEST_F(ArquivosGerador, NoReportYetMeansNoFileToOpen)
{
    const Trecho trecho = Copia(Saida::Impresso);
    EXPECT_EQ(trecho.retorno, 2);
    EXPECT_EQ(trecho.erro, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(trecho.fim, 0);
}

TEST_F(ArquivosGerador, AFileThatCannotBeDeletedStillEndsTheStreamWithCode4)
{
    const std::string conteudo = Conteudo(1300);
    const fs::path impresso = Prepara(Saida::Impresso, conteudo);
    const Trecho primeiro = Copia(Saida::Impresso);
    // On a POSIX system an unlinked file stays readable through a handle already open on it, so
    // the remaining 281 bytes still arrive. Only the delete at the end fails, and code 4 comes
    // together with the end flag and the whole text.
    fs::remove(impresso);   // gone under the open stream: the final delete fails

    const Trecho ultimo = Copia(Saida::Impresso);
    EXPECT_EQ(primeiro.texto + ultimo.texto, conteudo);
    EXPECT_EQ(ultimo.fim, 1);
    EXPECT_EQ(ultimo.retorno, 4);
    EXPECT_EQ(ultimo.erro, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ArquivosGerador, InicializaDropsAHalfReadStreamAndKeepsItsFile)
{
    const std::string conteudo = Conteudo(1300);
    const fs::path impresso = Prepara(Saida::Impresso, conteudo);
    Copia(Saida::Impresso);
    gerador->Inicializa();
    EXPECT_TRUE(fs::exists(impresso));

    // The name is written again instead of being taken as kept through Inicializa. The stream
    // opened next must give the first chunk, not the 281 bytes that were left of the dropped one.
    qk::CopyFixedText(gerador->Memorias().sArquivoImpresso, impresso.c_str());
    EXPECT_EQ(Copia(Saida::Impresso).texto, conteudo.substr(0, TRECHO)) << "a new stream starts at the beginning";
}

// ---- Folder lookup ----

TEST_F(ArquivosGerador, FolderIsCompletedWithOneSlashAndReadUpToItsNul)
{
    const struct {
        const char* nome;
        std::string valor;
        std::string esperado;
    } casos[] = {
        {"without a final slash", std::string("/srv/qk/rel") + '\0', "/srv/qk/rel/"},
        {"with a final slash", std::string("/srv/qk/rel/") + '\0', "/srv/qk/rel/"},
        {"stored without its NUL", "/srv/qk", "/srv/qk/"},
        {"text after the NUL", std::string("/a/b") + '\0' + "lixo", "/a/b/"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        GravaValor(CHAVE, "Outra", caso.valor);
        std::string diretorio;
        // Only the registry key and the value name count for the lookup: the file name and the
        // invalid mode given here have no effect on it.
        EXPECT_TRUE(CZTCPGerador::BuscaDiretorio(Parametros("ignorado", "??", CHAVE, "Outra"), diretorio));
        EXPECT_EQ(diretorio, caso.esperado);
    }
}

TEST_F(ArquivosGerador, MissingKeyIs15AndMissingValueIs14)
{
    const struct {
        const char* nome;
        const char* chave;
        const char* valor;
        std::int16_t codigo;
    } casos[] = {
        {"missing key", "SOFTWARE\\QK Teste\\Nenhuma", VALOR, 15},
        {"missing value", CHAVE, "Nenhum", 14},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The code is kept in a global, so it is cleared before each case. Otherwise a value left
        // by an earlier failure could pass for this one.
        nErroRelatorio = 0;
        std::string diretorio = "antes";
        EXPECT_FALSE(CZTCPGerador::BuscaDiretorio(Parametros("a.txt", "r", caso.chave, caso.valor), diretorio));
        EXPECT_EQ(nErroRelatorio, caso.codigo);

        // The methods report the same failure their own way.
        const auto parametros = Parametros("a.txt", "w", caso.chave, caso.valor);
        const Abertura abertura = Abre(parametros);
        // Opening passes on the folder code, 15 or 14, in retorno. The delete, the search and the
        // list have no such result and only answer 0.
        EXPECT_EQ(abertura.retorno, caso.codigo);
        EXPECT_EQ(abertura.erro, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(abertura.resultado, 0);
        EXPECT_EQ(Exclui(parametros), 0);
        EXPECT_EQ(Existe(parametros), 0);
        EXPECT_EQ(MontaLista("ABCD", parametros), 0);
    }
}

TEST_F(ArquivosGerador, ReportsFolderIsTheValueRelatoriosOfTheSuitesKey)
{
    std::string diretorio;
    nErroRelatorio = 0;
    EXPECT_FALSE(CZTCPGerador::BuscaDiretorioRelatorios(diretorio));
    EXPECT_EQ(nErroRelatorio, 15);

    // Writing another value creates the key, so the failure changes from 15 (no key) to 14 (key
    // without the wanted value). The global still holds 15 here, which shows that the second
    // failure overwrites it.
    GravaValor("SOFTWARE\\QK Sistemas", "Mensagens", std::string("/m") + '\0');
    EXPECT_FALSE(CZTCPGerador::BuscaDiretorioRelatorios(diretorio));
    EXPECT_EQ(nErroRelatorio, 14);

    GravaValor("SOFTWARE\\QK Sistemas", "Relatorios", std::string("/srv/qk/relatorios") + '\0');
    EXPECT_TRUE(CZTCPGerador::BuscaDiretorioRelatorios(diretorio));
    EXPECT_EQ(diretorio, "/srv/qk/relatorios/");
}

// ---- Generic file ----

TEST_F(ArquivosGerador, WrittenTextIsReadBackWithTheEndMark)
{
    ASSERT_EQ(Abre(Parametros("saida.txt", "w")).resultado, 1);
    Grava("linha 1\n");
    Grava("linha 2\n");
    // The close has to come before the file is compared, as written text may still be buffered,
    // and before the next open, which would be refused while this file is open.
    EXPECT_EQ(gerador->FecharArquivo(), S_OK);
    EXPECT_EQ(ReadFile(pasta / "saida.txt"), "linha 1\nlinha 2\n");

    const Abertura abertura = Abre(Parametros("saida.txt", "r"));
    EXPECT_EQ(abertura.retorno, 0);
    EXPECT_EQ(abertura.erro, 0u);
    EXPECT_EQ(abertura.resultado, 1);
    EXPECT_EQ(LeTudo(), std::vector<std::string>{std::string("linha 1\nlinha 2\n") + MARCA_FIM});
}

TEST_F(ArquivosGerador, GravarArquivoWritesUpToTheFirstNulOrTheWholeRecord)
{
    ASSERT_EQ(Abre(Parametros("saida.txt", "wb")).resultado, 1);
    Grava(std::string("abc") + '\0' + "def");
    Grava(std::string(1020, 'z'));   // no NUL at all: the whole record, not a byte more
    gerador->FecharArquivo();
    // The "def" after the NUL is dropped and the next record follows "abc" directly: neither a NUL
    // nor a line end is put between two writes.
    EXPECT_EQ(ReadFile(pasta / "saida.txt"), "abc" + std::string(1020, 'z'));
}

TEST_F(ArquivosGerador, AppendModeAddsToTheFile)
{
    WriteFile(pasta / "log.txt", "um\n");
    ASSERT_EQ(Abre(Parametros("log.txt", "a")).resultado, 1);
    Grava("dois\n");
    gerador->FecharArquivo();
    EXPECT_EQ(ReadFile(pasta / "log.txt"), "um\ndois\n");
}

TEST_F(ArquivosGerador, LerArquivoChunksAndTextMode)
{
    const std::string x1018(1018, 'x');
    // Chunks are counted after the translation of line ends, and a CR is dropped only when an LF
    // follows, even when that LF belongs to the next chunk. With 1,018 letters, "z" and CR LF, the
    // first chunk is full at "z" and the second starts with the LF alone.
    const struct {
        const char* nome;
        std::string conteudo;
        const char* modo;
        std::vector<std::string> trechos;
    } casos[] = {
        {"empty file", "", "r", {std::string(1, MARCA_FIM)}},
        {"1019 bytes: the mark comes alone", std::string(TRECHO, 'a'), "r",
         {std::string(TRECHO, 'a'), std::string(1, MARCA_FIM)}},
        {"1020 bytes", std::string(1020, 'a'), "rb", {std::string(TRECHO, 'a'), std::string("a") + MARCA_FIM}},
        {"text mode drops a CR before an LF", "a\r\nb\rc\r\n\r", "r", {std::string("a\nb\rc\n\r") + MARCA_FIM}},
        {"'t' is text mode too", "a\r\nb", "rt", {std::string("a\nb") + MARCA_FIM}},
        {"binary mode keeps every byte", "a\r\nb\r", "rb", {std::string("a\r\nb\r") + MARCA_FIM}},
        // 1018 + "\r\n" is 1019 characters once translated: a full chunk.
        {"CR LF at a chunk's end", x1018 + "\r\ny", "r", {x1018 + "\n", std::string("y") + MARCA_FIM}},
        {"CR LF across a chunk's end", x1018 + "z\r\ny", "r", {x1018 + "z", std::string("\ny") + MARCA_FIM}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        WriteFile(pasta / "entrada.txt", caso.conteudo);
        ASSERT_EQ(Abre(Parametros("entrada.txt", caso.modo)).resultado, 1);
        EXPECT_EQ(LeTudo(), caso.trechos);
        EXPECT_EQ(Le(), std::string(1, MARCA_FIM)) << "a read after the end gives the mark again";
        gerador->FecharArquivo();
    }
}

TEST_F(ArquivosGerador, TheEndMarkGoesAtTheFirstNul)
{
    WriteFile(pasta / "binario.dat", std::string("ab") + '\0' + "cd");
    ASSERT_EQ(Abre(Parametros("binario.dat", "rb")).resultado, 1);
    strBuffer buffer;
    gerador->LerArquivo(&buffer);
    // Compared by raw bytes because the helper would stop at a NUL. The mark replaces the NUL
    // inside the data, so "cd" stays behind it: in binary data the mark is not always the end of
    // what was read.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&buffer), 6), std::string("ab") + MARCA_FIM + "cd" + '\0');
}

TEST_F(ArquivosGerador, OnlyOneGenericFileAtATime)
{
    WriteFile(pasta / "primeiro.txt", "primeiro");
    WriteFile(pasta / "segundo.txt", "segundo");
    ASSERT_EQ(Abre(Parametros("primeiro.txt")).resultado, 1);

    const Abertura segunda = Abre(Parametros("segundo.txt"));
    EXPECT_EQ(segunda.retorno, 2);
    // Code 2 with error 0 sets this refusal apart from one caused by the file itself, which
    // carries an error number. The file already open is not disturbed and can still be read from
    // its start.
    EXPECT_EQ(segunda.erro, 0u);
    EXPECT_EQ(segunda.resultado, 0);
    EXPECT_EQ(Le(), std::string("primeiro") + MARCA_FIM);

    gerador->FecharArquivo();
    EXPECT_EQ(Abre(Parametros("segundo.txt")).resultado, 1);
}

TEST_F(ArquivosGerador, FilesThatCannotBeOpened)
{
    fs::create_directory(pasta / "sub");
    const struct {
        const char* nome;
        const char* modo;
        DWORD erro;
    } casos[] = {
        {"nao-existe.txt", "r", ERROR_FILE_NOT_FOUND},
        {"sub", "r", ERROR_ACCESS_DENIED},   // a folder is not a file
        {"sub", "w", ERROR_ACCESS_DENIED},
        // a pipe would hold the server in the open: refused at once, for reading and writing
        {"fila", "r", ERROR_ACCESS_DENIED},
        {"fila", "w", ERROR_ACCESS_DENIED},
        {"fila", "a+", ERROR_ACCESS_DENIED},
    };
    // The permissions 0600 let the owner read and write, so the expected refusal comes from the
    // kind of file and not from its access rights.
    ASSERT_EQ(::mkfifo((pasta / "fila").c_str(), 0600), 0);
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.nome) + " " + caso.modo);
        const Abertura abertura = Abre(Parametros(caso.nome, caso.modo));
        EXPECT_EQ(abertura.retorno, 2);
        EXPECT_EQ(abertura.erro, caso.erro);
        EXPECT_EQ(abertura.resultado, 0);
    }
}

// A failed write of the generic file is the client's to know, at the write or at the close.
TEST_F(ArquivosGerador, AFailedWriteOrCloseIsReported)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", pasta / "cheio.txt");
    // a device is no file: refused
    EXPECT_EQ(Abre(Parametros("cheio.txt", "w")).resultado, 0);

    ASSERT_EQ(Abre(Parametros("saida.txt", "w")).resultado, 1);
    // Kept in an optional so that it can be ended right after the close, before the result is
    // checked.
    std::optional<qk::test::DiscoCheio> cheio;
    cheio.emplace(100);
    strBuffer registro{};
    std::memset(&registro, 'x', sizeof registro);
    HRESULT hr = S_OK;
    // Ten records with no NUL make 10,200 bytes at most, and the loop stops at the first failure.
    // Buffered output may accept a write and fail only later, which is why the test takes an error
    // from either the write or the close.
    for (int i = 0; i < 10 && hr == S_OK; ++i)
        hr = gerador->GravarArquivo(registro);
    const HRESULT hrFecha = gerador->FecharArquivo();
    cheio.reset();
    EXPECT_TRUE(FAILED(hr) || FAILED(hrFecha));
}

TEST_F(ArquivosGerador, NamesThatLeaveTheFolderOrAreNoPlainNameAreRefused)
{
    // The client's folder is "dentro"; "alvo.txt" sits beside it and must stay out of reach.
    fs::create_directory(pasta / "dentro");
    // Replaces the folder set in SetUp, so that "alvo.txt" lies one level above the folder the
    // object works in and "../alvo.txt" would name a real file.
    GravaValor(CHAVE, VALOR, (pasta / "dentro").string() + '\0');
    WriteFile(pasta / "alvo.txt", "alvo");
    const std::string nomes[] = {"", "..", ".", "../alvo.txt", "..\\alvo.txt", "sub/a.txt", "c:alvo.txt",
                                 (pasta / "alvo.txt").string(), "a*.txt", "a?.txt"};
    for (const std::string& nome : nomes) {
        SCOPED_TRACE("name \"" + nome + "\"");
        for (const char* modo : {"r", "w", "a"}) {
            const Abertura abertura = Abre(Parametros(nome, modo));
            EXPECT_EQ(abertura.retorno, 2);
            EXPECT_EQ(abertura.erro, 123u);   // ERROR_INVALID_NAME
            EXPECT_EQ(abertura.resultado, 0);
        }
        EXPECT_EQ(Exclui(Parametros(nome)), 0);
        EXPECT_EQ(Existe(Parametros(nome)), 0);
    }
    EXPECT_EQ(ReadFile(pasta / "alvo.txt"), "alvo");
    // Counts the entries of the inner folder. None means that the "w" and "a" opens were refused
    // before a file was created.
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta / "dentro"), fs::directory_iterator()), 0);
}

TEST_F(ArquivosGerador, OpenModes)
{
    WriteFile(pasta / "a.txt", "a");
    // An accepted mode starts with r, w or a, followed by at most one '+' and at most one of b or
    // t, in either order. "r+b" and "wt+" pass, while "r++" repeats a sign and "rbt" asks for both
    // kinds at once.
    const struct {
        const char* modo;
        bool aceito;
    } casos[] = {
        {"r", true},   {"w", true},   {"a", true},   {"rb", true},  {"rt", true},  {"r+", true},
        {"w+", true},  {"ab", true},  {"r+b", true}, {"wt+", true}, {"", false},   {"x", false},
        {"rw", false}, {"r++", false}, {"rbt", false}, {"b", false}, {"+r", false}, {"rx", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string("mode \"") + caso.modo + "\"");
        const Abertura abertura = Abre(Parametros("a.txt", caso.modo));
        EXPECT_EQ(abertura.resultado, caso.aceito ? 1 : 0);
        EXPECT_EQ(abertura.retorno, caso.aceito ? 0 : 2);
        EXPECT_EQ(abertura.erro, caso.aceito ? 0u : static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));
        // Closed in each case, since a file left open would make the next open fail for another
        // reason. For a refused mode the call does nothing. The file is then written again because
        // the "w" modes empty it.
        gerador->FecharArquivo();
        WriteFile(pasta / "a.txt", "a");
    }
}

TEST_F(ArquivosGerador, FolderAndNameJoinedHoldAtMost267Characters)
{
    // The limit covers the folder with its final slash, which Pasta() includes. If the folder
    // takes 20 characters, a name of 247 fits and one of 248 is refused.
    const std::size_t livre = 267 - Pasta().size();
    const Abertura cabe = Abre(Parametros(std::string(livre, 'n'), "w"));
    EXPECT_EQ(cabe.resultado, 1);
    gerador->FecharArquivo();

    const Abertura longo = Abre(Parametros(std::string(livre + 1, 'n'), "w"));
    EXPECT_EQ(longo.retorno, 2);
    EXPECT_EQ(longo.erro, 206u);   // ERROR_FILENAME_EXCED_RANGE
    EXPECT_EQ(longo.resultado, 0);
}

TEST_F(ArquivosGerador, CallsWithNoFileOpenDoNothing)
{
    EXPECT_EQ(gerador->FecharArquivo(), S_OK);
    Grava("perdido");
    strBuffer buffer;
    std::memset(&buffer, 'x', sizeof buffer);
    EXPECT_EQ(gerador->LerArquivo(&buffer), S_OK);
    const auto* bytes = reinterpret_cast<const char*>(&buffer);
    // With no file open the first byte is already the end mark, so a client that reads until it
    // sees the mark stops at once.
    EXPECT_EQ(bytes[0], MARCA_FIM);
    EXPECT_TRUE(std::all_of(bytes + 1, bytes + sizeof buffer, [](char c) { return c == 0; }));
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta.path()), fs::directory_iterator()), 0);
}

TEST_F(ArquivosGerador, ExcluirArquivoDeletesFilesOnly)
{
    WriteFile(pasta / "velho.txt", "x");
    fs::create_directory(pasta / "vazia");
    EXPECT_EQ(Exclui(Parametros("velho.txt")), 1);
    EXPECT_FALSE(fs::exists(pasta / "velho.txt"));
    EXPECT_EQ(Exclui(Parametros("velho.txt")), 0);
    // An empty folder could be removed by a general delete call, so this case shows that folders
    // are refused as such and not just because they have content.
    EXPECT_EQ(Exclui(Parametros("vazia")), 0);
    EXPECT_TRUE(fs::exists(pasta / "vazia"));
}

TEST_F(ArquivosGerador, VerificaSeArquivoExisteSearchesWithWildcards)
{
    WriteFile(pasta / "rel01.txt", "");
    WriteFile(pasta / "CPX.rel", "");
    fs::create_directory(pasta / "pasta.dir");
    // A '?' stands for exactly one character: "rel0?.txt" finds rel01.txt, while "rel?.txt" would
    // need a name one character shorter. Upper and lower case differ, and a folder does not count
    // as found even under its exact name.
    const struct {
        const char* padrao;
        std::int32_t encontrado;
    } casos[] = {
        {"rel01.txt", 1}, {"rel02.txt", 0}, {"REL01.txt", 0}, {"*.txt", 1},   {"rel0?.txt", 1}, {"rel?.txt", 0},
        {"r*1.t*", 1},    {"*", 1},         {"*.doc", 0},     {"CP*.rel", 1}, {"pasta.dir", 0}, {"*.dir", 0},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(Existe(Parametros(caso.padrao)), caso.encontrado) << caso.padrao;
}

// ---- Layout-file list ----

TEST_F(ArquivosGerador, MontaListaArquivosListsTheCodesLayoutsInByteOrder)
{
    // The two names are built to sit on both sides of the limit: 6 + 58 + 4 gives 68 characters,
    // which is listed, and one more letter gives 69, which is left out.
    const std::string nome68 = "CPABCD" + std::string(58, 'm') + ".rel";
    const std::string nome69 = "CPABCD" + std::string(59, 'm') + ".rel";
    ASSERT_EQ(nome68.size(), 68u);
    for (const std::string& nome : {std::string("CPABCDX.rel"), std::string("CPABCE01.rel"), nome69,
                                    std::string("CPABCD01.rel"), std::string("cpabcd02.rel"), nome68,
                                    std::string("CPABCD_b.rel"), std::string("CPABCD03.rel.bak")})
        WriteFile(pasta / nome, "");
    fs::create_directory(pasta / "CPABCDdir.rel");

    EXPECT_EQ(MontaLista("ABCD"), 4);
    // Byte order puts '0' before 'X', 'X' before '_' and '_' before 'm'. Left out are the other
    // code, the lower-case name, the one ending in .bak, the one of 69 characters and the folder.
    EXPECT_EQ(BuscaLista(4), (std::vector<std::string>{"CPABCD01.rel", "CPABCDX.rel", "CPABCD_b.rel", nome68}));
    EXPECT_EQ(BuscaLista(4), std::vector<std::string>{}) << "the list was handed over";
}

TEST_F(ArquivosGerador, TheReportCodeIsAtMostFourCharacters)
{
    WriteFile(pasta / "CPABCD01.rel", "");
    WriteFile(pasta / "CPAB01.rel", "");
    // The code is cut to "ABCD" before the search, so the two extra letters do not keep
    // CPABCD01.rel from being found. A shorter code is not padded: "AB" also matches names where
    // more letters follow it.
    EXPECT_EQ(MontaLista("ABCDEF"), 1);
    EXPECT_EQ(BuscaLista(10), std::vector<std::string>{"CPABCD01.rel"});
    EXPECT_EQ(MontaLista("AB"), 2);
    EXPECT_EQ(BuscaLista(10), (std::vector<std::string>{"CPAB01.rel", "CPABCD01.rel"}));
}

TEST_F(ArquivosGerador, BuscaListaArquivosCopiesAtMostWhatIsAskedAndHeld)
{
    for (const char* nome : {"CPABCD1.rel", "CPABCD2.rel", "CPABCD3.rel"})
        WriteFile(pasta / nome, "");
    const struct {
        std::int16_t nTamanho;
        std::vector<std::string> esperado;
    } casos[] = {
        {2, {"CPABCD1.rel", "CPABCD2.rel"}},
        {9, {"CPABCD1.rel", "CPABCD2.rel", "CPABCD3.rel"}},
        {0, {}},
        {-1, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nTamanho);
        // The list is built again for each case because one fetch releases it, even a fetch that
        // asks for zero or a negative number of names.
        ASSERT_EQ(MontaLista("ABCD"), 3);
        EXPECT_EQ(BuscaLista(caso.nTamanho), caso.esperado);
        EXPECT_EQ(BuscaLista(9), std::vector<std::string>{}) << "released even when fewer were asked";
    }
}

TEST_F(ArquivosGerador, AListWithNoMatchLeavesNoOlderListBehind)
{
    WriteFile(pasta / "CPABCD1.rel", "");
    ASSERT_EQ(MontaLista("ABCD"), 1);
    // Building a list drops the one before it even when nothing matches. Otherwise the next fetch
    // would give the names of another report code.
    EXPECT_EQ(MontaLista("WXYZ"), 0);
    EXPECT_EQ(BuscaLista(9), std::vector<std::string>{});
}

TEST_F(ArquivosGerador, BuscaListaArquivosWithoutAListCopiesNothing)
{
    EXPECT_EQ(BuscaLista(5), std::vector<std::string>{});
}

}   // namespace
