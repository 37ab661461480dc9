// The journal of created output files: what a process that is gone journalled is deleted by
// the next sweep, but only while each name is still the very file journalled; a live
// process's journal is left alone; a damaged journal deletes nothing it does not name.
#include "ZTCPGeradorS/print/DiarioArquivos.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using qk::test::ReadFile;
using qk::test::WriteFile;

DiarioArquivos::Identidade IdentidadeDe(const fs::path& caminho)
{
    struct stat estado {};
    EXPECT_EQ(::lstat(caminho.c_str(), &estado), 0);
    return {static_cast<std::uint64_t>(estado.st_dev), static_cast<std::uint64_t>(estado.st_ino),
            static_cast<std::int64_t>(estado.st_ctim.tv_sec) * 1'000'000'000 + estado.st_ctim.tv_nsec};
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
                  lixo + "\n" + std::to_string(id.dispositivo) + " " + std::to_string(id.inode) + " " +
                      std::to_string(id.mudanca) + " " + relatorio.string() + "\n" + lixo);

        DiarioArquivos::Varre(Run().string());

        EXPECT_FALSE(fs::exists(relatorio)) << rodada;
        EXPECT_TRUE(fs::exists(alheio)) << rodada;
        EXPECT_EQ(Diarios(Run()), 0u) << rodada;
    }
}

}   // namespace
