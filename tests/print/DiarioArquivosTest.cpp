// The journal of created output files: what a process that is gone journalled is deleted by
// the next sweep, but only while each name is still the very file journalled; a live
// process's journal is left alone; a damaged journal deletes nothing it does not name.
#include "ZTCPGeradorS/print/DiarioArquivos.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using qk::test::ReadFile;
using qk::test::WriteFile;

// The identity the print engine journals: read from the open file.
DiarioArquivos::Identidade IdentidadeDe(const fs::path& caminho)
{
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    EXPECT_GE(fd, 0) << caminho;
    const auto id = DiarioArquivos::IdentidadeDe(fd);
    ::close(fd);
    EXPECT_TRUE(id.has_value()) << caminho;
    return id.value_or(DiarioArquivos::Identidade{});
}

std::int64_t MudancaDe(const fs::path& caminho)
{
    struct stat estado {};
    EXPECT_EQ(::lstat(caminho.c_str(), &estado), 0);
    return static_cast<std::int64_t>(estado.st_ctim.tv_sec) * 1'000'000'000 + estado.st_ctim.tv_nsec;
}

// A journal line of a file, as the server writes it.
std::string Entrada(const std::string& nome, const DiarioArquivos::Identidade& id)
{
    return "A " + std::to_string(id.dispositivo) + " " + std::to_string(id.inode) + " " + std::to_string(id.criacao) +
           " " + std::to_string(id.mudanca) + " " + nome + "\n";
}

// Runs `trabalho` in a child that ends without closing anything, as a crashed server.
template <class Trabalho>
void EmProcessoQueMorre(Trabalho trabalho)
{
    const pid_t filho = ::fork();
    if (filho == 0) {
        trabalho();
        ::_exit(0);
    }
    ASSERT_GT(filho, 0);
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
}

std::size_t Diarios(const fs::path& pasta)
{
    std::size_t n = 0;
    for (const auto& item : fs::directory_iterator(pasta))
        n += item.path().extension() == ".arquivos";
    return n;
}

class DiarioArquivosTest : public ::testing::Test {
protected:
    fs::path Run() const { return pasta_.path() / "run"; }
    fs::path Relatorios() const { return pasta_.path() / "relatorios"; }
    void SetUp() override
    {
        fs::create_directories(Run());
        fs::create_directories(Relatorios());
    }
    qk::test::TempDir pasta_;
};

TEST_F(DiarioArquivosTest, TheFilesOfAProcessThatIsGoneAreDeletedWhileTheyAreStillTheSameFiles)
{
    const fs::path esquecido = Relatorios() / "CPRel00030945120.txt";
    const fs::path trocado = Relatorios() / "CPRel00030945121.txt";
    const fs::path buscado = Relatorios() / "CPRel00030945122.txt";
    EmProcessoQueMorre([&] {
        if (!DiarioArquivos::Abre(Run().string()))
            ::_exit(3);
        for (const auto& caminho : {esquecido, trocado, buscado}) {
            WriteFile(caminho, "relatório");
            DiarioArquivos::Anota(caminho.string(), IdentidadeDe(caminho));
        }
    });
    fs::remove(buscado);                    // a client fetched it: the server deleted it
    fs::remove(trocado);
    WriteFile(trocado, "de outro");         // the name is another file now
    ASSERT_EQ(Diarios(Run()), 1u);

    EXPECT_EQ(DiarioArquivos::Varre(Run().string()), 1);

    EXPECT_FALSE(fs::exists(esquecido));
    EXPECT_EQ(ReadFile(trocado), "de outro");
    EXPECT_EQ(Diarios(Run()), 0u);
}

TEST_F(DiarioArquivosTest, ALiveProcesssJournalIsLeftAloneAndGoesWhenItEnds)
{
    ASSERT_TRUE(DiarioArquivos::Abre(Run().string()));
    const fs::path relatorio = Relatorios() / "CPRel00030945120.txt";
    WriteFile(relatorio, "relatório");
    DiarioArquivos::Anota(relatorio.string(), IdentidadeDe(relatorio));

    EXPECT_EQ(DiarioArquivos::Varre(Run().string()), 0);
    EXPECT_TRUE(fs::exists(relatorio));
    EXPECT_EQ(Diarios(Run()), 1u);

    DiarioArquivos::Fecha();
    EXPECT_EQ(Diarios(Run()), 0u);
    EXPECT_TRUE(fs::exists(relatorio));   // the objects' business, not the journal's
}

// Damaged journals (random bytes around one good entry) delete only what they name whole.
TEST_F(DiarioArquivosTest, ADamagedJournalDeletesOnlyWhatItNamesWhole)
{
    const fs::path alheio = Relatorios() / "alheio.txt";
    WriteFile(alheio, "de outro");
    std::mt19937 gerador(23);
    for (int rodada = 0; rodada < 50; ++rodada) {
        const fs::path relatorio = Relatorios() / "CPRel00030945120.txt";
        WriteFile(relatorio, "relatório");
        const auto id = IdentidadeDe(relatorio);
        std::string lixo(gerador() % 300, '\0');
        for (auto& c : lixo)
            c = static_cast<char>(gerador() % 3 == 0 ? '\n' : gerador());
        WriteFile(Run() / "ZTCPGeradorS-99999999.arquivos",
                  lixo + "\nP " + fs::canonical(Relatorios()).string() + "\n" + Entrada(relatorio.filename(), id) + lixo);

        DiarioArquivos::Varre(Run().string());

        EXPECT_FALSE(fs::exists(relatorio)) << rodada;
        EXPECT_TRUE(fs::exists(alheio)) << rodada;
        EXPECT_EQ(Diarios(Run()), 0u) << rodada;
    }
}

// A report the crashed server was still writing: its change time moved on after the journal
// took it, its birth did not, so the sweep still knows it.
TEST_F(DiarioArquivosTest, AReportWrittenAfterItWasJournalledIsSweptAfterACrash)
{
    const fs::path relatorio = Relatorios() / "CPRel0008094512007.txt";
    std::int64_t mudancaAnotada = 0;
    EmProcessoQueMorre([&] {
        if (!DiarioArquivos::Abre(Run().string()))
            ::_exit(3);
        WriteFile(relatorio, "primeira página\n");
        DiarioArquivos::Anota(relatorio.string(), IdentidadeDe(relatorio));
    });
    mudancaAnotada = MudancaDe(relatorio);
    // The engine's next pages, written later (the change time's clock is coarse).
    for (int tentativa = 0; tentativa < 200 && MudancaDe(relatorio) == mudancaAnotada; ++tentativa) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::FILE* arquivo = std::fopen(relatorio.c_str(), "ab");
        ASSERT_NE(arquivo, nullptr);
        std::fputs("outra página\n", arquivo);
        std::fclose(arquivo);
    }
    ASSERT_NE(MudancaDe(relatorio), mudancaAnotada);

    EXPECT_EQ(DiarioArquivos::Varre(Run().string()), 1);
    EXPECT_FALSE(fs::exists(relatorio));
    EXPECT_EQ(Diarios(Run()), 0u);
}

// What a journal names is deleted only when it is a report file of the folder the journal
// names, reached without links, and still the very file: anything else stays.
TEST_F(DiarioArquivosTest, TheSweepDeletesOnlyTheReportFilesOfTheFolderItNames)
{
    const fs::path fora = pasta_.path() / "fora";
    fs::create_directories(fora);
    fs::create_symlink(Relatorios(), pasta_.path() / "ligacao");         // a link to the reports folder
    fs::create_directory_symlink(pasta_.path(), Run() / "acima");         // a link above it
    const std::string pasta = fs::canonical(Relatorios()).string();
    struct Caso {
        const char* descricao;
        fs::path arquivo;          // the file there is
        std::string pastaDiario;   // the folder the journal names
        std::string nome;          // the name its entry gives
        int identidade;            // 0 the file's own; 1 birth time off by 1 ns; 2 inode off by 1
        bool excluido;
    };
    const std::string base = fs::canonical(pasta_.path()).string();
    const Caso casos[] = {
        {"the report", Relatorios() / "CPRel0003094512007.txt", pasta, "CPRel0003094512007.txt", 0, true},
        {"its error report", Relatorios() / "CPRel00030945127.err", pasta, "CPRel00030945127.err", 0, true},
        {"a map file", Relatorios() / "CPRelMAP094512999.txt", pasta, "CPRelMAP094512999.txt", 0, true},
        {"a report without a code", Relatorios() / "CPRel0945120.txt", pasta, "CPRel0945120.txt", 0, true},
        {"another birth", Relatorios() / "CPRel0003094512008.txt", pasta, "CPRel0003094512008.txt", 1, false},
        {"another inode", Relatorios() / "CPRel0003094512009.txt", pasta, "CPRel0003094512009.txt", 2, false},
        {"outside, by an absolute name", fora / "CPRel0003094512010.txt", pasta,
         (fs::canonical(fora) / "CPRel0003094512010.txt").string(), 0, false},
        {"outside, by a relative name", fora / "CPRel0003094512011.txt", pasta, "../fora/CPRel0003094512011.txt", 0,
         false},
        {"through a linked folder", Relatorios() / "CPRel0003094512013.txt", base + "/ligacao",
         "CPRel0003094512013.txt", 0, false},
        {"through a link above the folder", Relatorios() / "CPRel0003094512014.txt",
         fs::canonical(Run()).string() + "/acima/relatorios", "CPRel0003094512014.txt", 0, false},
        {"a folder with ..", Relatorios() / "CPRel0003094512015.txt", base + "/fora/../relatorios",
         "CPRel0003094512015.txt", 0, false},
        {"a relative folder", Relatorios() / "CPRel0003094512016.txt", "relatorios", "CPRel0003094512016.txt", 0,
         false},
        {"not a report's name", Relatorios() / "alheio.txt", pasta, "alheio.txt", 0, false},
        {"another extension", Relatorios() / "CPRel0003094512.doc", pasta, "CPRel0003094512.doc", 0, false},
        {"too few digits", Relatorios() / "CPRel0003X94512.txt", pasta, "CPRel0003X94512.txt", 0, false},
        {"too long a code", Relatorios() / "CPRelABCDE094512007.txt", pasta, "CPRelABCDE094512007.txt", 0, false},
        {"a name with more after it", Relatorios() / "CPRel0003094512.txt.bak", pasta, "CPRel0003094512.txt.bak", 0,
         false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        WriteFile(caso.arquivo, "conteúdo");
        auto id = IdentidadeDe(caso.arquivo);
        ASSERT_NE(id.criacao, 0) << "this file system keeps no birth time";
        id.criacao += caso.identidade == 1;
        id.inode += caso.identidade == 2;
        WriteFile(Run() / "ZTCPGeradorS-99999999.arquivos", "P " + caso.pastaDiario + "\n" + Entrada(caso.nome, id));

        EXPECT_EQ(DiarioArquivos::Varre(Run().string()), caso.excluido ? 1 : 0);

        EXPECT_EQ(fs::exists(caso.arquivo), !caso.excluido);
        EXPECT_EQ(Diarios(Run()), 0u);
    }
}

// A file system without birth times: the change time stands in, so a file changed after it
// was journalled is left rather than a wrong one deleted.
TEST_F(DiarioArquivosTest, WithoutABirthTimeOnlyTheSameChangeTimeIsTheSameFile)
{
    const fs::path relatorio = Relatorios() / "CPRel0003094512007.txt";
    WriteFile(relatorio, "conteúdo");
    auto id = IdentidadeDe(relatorio);
    id.criacao = 0;
    const std::string pasta = "P " + fs::canonical(Relatorios()).string() + "\n";

    auto mudou = id;
    mudou.mudanca += 1;
    WriteFile(Run() / "ZTCPGeradorS-99999999.arquivos", pasta + Entrada(relatorio.filename(), mudou));
    EXPECT_EQ(DiarioArquivos::Varre(Run().string()), 0);
    EXPECT_TRUE(fs::exists(relatorio));

    WriteFile(Run() / "ZTCPGeradorS-99999999.arquivos", pasta + Entrada(relatorio.filename(), id));
    EXPECT_EQ(DiarioArquivos::Varre(Run().string()), 1);
    EXPECT_FALSE(fs::exists(relatorio));
}

}   // namespace
