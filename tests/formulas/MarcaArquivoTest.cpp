/*
 * Checks the lock that CMarcaArquivo keeps in CPMarca.dat, a 512-byte file of 16-bit slots: Trava
 * writes the user's number into the chosen slot and Destrava zeroes it again. The tests read the
 * file's raw bytes from a temporary folder, beside the result words of each call. Contention comes
 * from a second object, from a hook that releases the holder in the middle of a wait, and from a
 * forked child. Waits go through the platform's sleep hook, so they can be counted without time
 * passing.
 */
#include "ZTCPFormulasS/MarcaArquivo.h"

#include "idl/formulas/RetornosFormulas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qk::test::ReadFile;

// The result words start at -1 and 99, so a call that leaves them unwritten cannot pass for the 0
// and 0 of a success.
class MarcaArquivoTest : public testing::Test {
protected:
    // The two bytes of a slot's word.
    std::string Slot(int slot) const { return ReadFile(dir / "CPMarca.dat").substr(static_cast<std::size_t>(slot) * 2, 2); }

    // Counts the waits instead of sleeping; `aoEsperar` runs at each wait.
    void ContaEsperas(std::function<void(int)> aoEsperar = {})
    {
        // The wait is recorded before the callback runs, so the callback receives a number that
        // starts at 1. The hook keeps a pointer to the fixture and must not be called after it is
        // gone.
        qk::platform::SetSleepHook([this, aoEsperar](DWORD ms) {
            esperas.push_back(ms);
            if (aoEsperar)
                aoEsperar(static_cast<int>(esperas.size()));
        });
    }

    qk::test::HookGuard hooks;
    qk::test::TempDir dir;
    // Initialised from dir, so it must stay declared after it. The final slash is needed because
    // file names are appended directly.
    std::string pasta = dir.str() + "/";
    std::vector<DWORD> esperas;
    std::int16_t retorno = -1;
    DWORD ret_erro = 99;
};

TEST_F(MarcaArquivoTest, FirstLockCreatesTheFileAndMarksTheSlot)
{
    CMarcaArquivo marca;
    ASSERT_TRUE(marca.Trava(retorno, ret_erro, pasta, 9, 7));
    EXPECT_EQ(retorno, 0);
    EXPECT_EQ(ret_erro, 0u);
    EXPECT_TRUE(marca.Travado());

    std::string esperado(512, '\0');
    // Slot 9 starts at byte 9 * 2 = 18; the value 7 fits in the low byte, so byte 19 stays zero.
    esperado[18] = 7;
    EXPECT_EQ(ReadFile(dir / "CPMarca.dat"), esperado);

    ASSERT_TRUE(marca.Destrava(retorno, ret_erro));
    EXPECT_EQ(retorno, 0);
    EXPECT_EQ(ReadFile(dir / "CPMarca.dat"), std::string(512, '\0'));
    EXPECT_FALSE(marca.Travado());
}

TEST_F(MarcaArquivoTest, UserNumberIsLittleEndianAndOtherSlotsStay)
{
    {
        CMarcaArquivo outra;
        // Slot 255 is the last one: 255 * 2 = 510, so its word fills bytes 510 and 511 of the 512.
        ASSERT_TRUE(outra.Trava(retorno, ret_erro, pasta, 255, 0xBEEF));
        // Destroyed holding the lock: the slot is cleared on the way out.
    }
    EXPECT_EQ(Slot(255), std::string(2, '\0'));

    CMarcaArquivo marca;
    ASSERT_TRUE(marca.Trava(retorno, ret_erro, pasta, 3, 0x1234));
    // Neither byte is NUL, so a plain literal will do; marks with a zero high byte need an
    // explicit length of 2.
    EXPECT_EQ(Slot(3), "\x34\x12");
    EXPECT_EQ(ReadFile(dir / "CPMarca.dat").size(), 512u);
}

TEST_F(MarcaArquivoTest, LockTwiceOrReleaseWithoutIt)
{
    CMarcaArquivo marca;
    EXPECT_FALSE(marca.Destrava(retorno, ret_erro));
    EXPECT_EQ(retorno, RF_MARCA_NAO_TRAVADA);

    ASSERT_TRUE(marca.Trava(retorno, ret_erro, pasta, 9, 1));
    // A second Trava on the same object has a code of its own, apart from the busy one, and leaves
    // the first lock in force.
    EXPECT_FALSE(marca.Trava(retorno, ret_erro, pasta, 9, 1));
    EXPECT_EQ(retorno, RF_MARCA_JA_TRAVADA);
    EXPECT_TRUE(marca.Travado());
    EXPECT_TRUE(marca.Destrava(retorno, ret_erro));
}

TEST_F(MarcaArquivoTest, HeldFileIsRetriedThirtyTimesThenGivesUp)
{
    CMarcaArquivo dono;
    ASSERT_TRUE(dono.Trava(retorno, ret_erro, pasta, 9, 5));
    ContaEsperas();

    CMarcaArquivo outra;
    EXPECT_FALSE(outra.Trava(retorno, ret_erro, pasta, 9, 6));
    EXPECT_EQ(retorno, RF_MARCA_OCUPADA);
    EXPECT_EQ(ret_erro, static_cast<DWORD>(CMarcaArquivo::compartilhamento));
    // Thirty waits of 3000 ms would be 90 s of real sleep, hence the recorder.
    EXPECT_EQ(esperas, std::vector<DWORD>(30, 3000));
    EXPECT_FALSE(outra.Travado());
    EXPECT_EQ(Slot(9), std::string("\x05\0", 2));   // still the holder's mark
}

TEST_F(MarcaArquivoTest, LockTakenAtTheTryAfterTheHolderReleases)
{
    CMarcaArquivo dono;
    ASSERT_TRUE(dono.Trava(retorno, ret_erro, pasta, 9, 5));
    // Runs inside outra.Trava, at its fourth wait. It uses its own result words because that call
    // is still filling retorno and ret_erro by reference.
    ContaEsperas([&dono](int espera) {
        std::int16_t r = 0;
        DWORD e = 0;
        if (espera == 4)
            dono.Destrava(r, e);
    });

    CMarcaArquivo outra;
    ASSERT_TRUE(outra.Trava(retorno, ret_erro, pasta, 9, 6));
    EXPECT_EQ(retorno, 0);
    EXPECT_EQ(ret_erro, 0u);
    EXPECT_EQ(esperas.size(), 4u);
    EXPECT_EQ(Slot(9), std::string("\x06\0", 2));
}

struct CasoFalha {
    const char* nome;
    std::function<void(const fs::path&)> prepara;   // given the folder
    std::string subpasta;                           // appended to the folder
    DWORD causa;
};

// Neither cause is contention, so Trava must give up at once, without a single wait.
TEST_F(MarcaArquivoTest, FilesThatCanNeitherBeOpenedNorCreated)
{
    const std::vector<CasoFalha> casos = {
        {"missing folder", [](const fs::path&) {}, "nao-existe/", CMarcaArquivo::caminhoInvalido},
        {"a folder in its place", [](const fs::path& p) { fs::create_directory(p / "CPMarca.dat"); }, "",
         CMarcaArquivo::acessoNegado},
    };
    for (const CasoFalha& c : casos) {
        // A folder for each row, so that the directory made by one row is not there for another.
        qk::test::TempDir local;
        c.prepara(local.path());
        ContaEsperas();
        CMarcaArquivo marca;
        EXPECT_FALSE(marca.Trava(retorno, ret_erro, local.str() + "/" + c.subpasta, 9, 1)) << c.nome;
        EXPECT_EQ(retorno, RF_MARCA_ERRO_ARQUIVO) << c.nome;
        EXPECT_EQ(ret_erro, c.causa) << c.nome;
        EXPECT_FALSE(marca.Travado()) << c.nome;
        // The list is not cleared between rows, which works because every row must leave it empty.
        EXPECT_TRUE(esperas.empty()) << c.nome;
    }
}

TEST_F(MarcaArquivoTest, CreatingOverAFileHeldByAnotherLeavesItAlone)
{
    CMarcaArquivo dono;
    ASSERT_TRUE(dono.Trava(retorno, ret_erro, pasta, 9, 5));
    CMarcaArquivo outra;
    // Called directly, creation reports a file error whose cause is the sharing violation, not the
    // busy code that Trava gives. The holder's mark read below shows that the file was not
    // truncated.
    EXPECT_FALSE(outra.CriaArquivo(retorno, ret_erro, pasta + "CPMarca.dat"));
    EXPECT_EQ(retorno, RF_MARCA_ERRO_ARQUIVO);
    EXPECT_EQ(ret_erro, static_cast<DWORD>(CMarcaArquivo::compartilhamento));
    EXPECT_EQ(Slot(9), std::string("\x05\0", 2));
}

TEST_F(MarcaArquivoTest, ShortFileIsRecreatedWhole)
{
    // The folder has no CPMarca.dat yet: creation alone must write all 512 zero bytes, before any
    // Trava.
    CMarcaArquivo marca;
    ASSERT_TRUE(marca.CriaArquivo(retorno, ret_erro, pasta + "CPMarca.dat"));
    EXPECT_EQ(ReadFile(dir / "CPMarca.dat"), std::string(512, '\0'));
}

// A writer that opens the file between another's creation and its filling finds it short
// (two writers taking the lock of a new company at once left 20 bytes): the lock completes it
// to 512 bytes, keeping the words it has.
TEST_F(MarcaArquivoTest, AShortFileIsCompletedByTheLock)
{
    struct Caso {
        std::string antes;
        std::string depois;   // after Destrava of slot 9
    };
    // The 8-byte row covers slots 0 to 3, and the 5 in slot 3 must survive. The 20-byte row ends
    // right after slot 9 (18 + 2). In the full row just bytes 18 and 19 may change: 18 + 2 + 492 =
    // 512.
    const Caso casos[] = {
        {"", std::string(512, '\0')},
        {std::string("\0\0\0\0\0\0\x05\0", 8), std::string("\0\0\0\0\0\0\x05\0", 8) + std::string(504, '\0')},
        {std::string(20, '\0'), std::string(512, '\0')},
        {std::string(512, 'x'), std::string(18, 'x') + std::string(2, '\0') + std::string(492, 'x')},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.antes.size());
        qk::test::WriteFile(dir / "CPMarca.dat", c.antes);
        CMarcaArquivo marca;
        ASSERT_TRUE(marca.Trava(retorno, ret_erro, pasta, 9, 7));
        EXPECT_EQ(Slot(9), std::string("\x07\0", 2));
        EXPECT_EQ(ReadFile(dir / "CPMarca.dat").size(), 512u);
        ASSERT_TRUE(marca.Destrava(retorno, ret_erro));
        EXPECT_EQ(ReadFile(dir / "CPMarca.dat"), c.depois);
    }
}

// Another process holds the lock: the exclusion crosses processes.
TEST_F(MarcaArquivoTest, LockHeldByAnotherProcess)
{
    // One pipe tells the parent whether the child got the lock; the other keeps the child holding
    // it until the parent has made its attempt.
    int paraPai[2];
    int paraFilho[2];
    ASSERT_EQ(pipe(paraPai), 0);
    ASSERT_EQ(pipe(paraFilho), 0);
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        CMarcaArquivo marca;
        std::int16_t r = 0;
        DWORD e = 0;
        const char ok = marca.Trava(r, e, pasta, 9, 42) ? 'L' : 'F';
        char c = 0;
        // The read blocks with the lock held. Leaving by _exit runs no destructors, so the child
        // does not tear down its copy of the fixture or go on with the test run.
        if (write(paraPai[1], &ok, 1) != 1 || read(paraFilho[0], &c, 1) != 1)
            _exit(2);
        marca.Destrava(r, e);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(paraPai[0], &c, 1), 1);
    ASSERT_EQ(c, 'L');

    ContaEsperas();
    CMarcaArquivo marca;
    EXPECT_FALSE(marca.Trava(retorno, ret_erro, pasta, 9, 1));
    EXPECT_EQ(retorno, RF_MARCA_OCUPADA);
    EXPECT_EQ(esperas.size(), 30u);
    // 0x2A is 42, the child's user number, so the refused attempt wrote nothing over it.
    EXPECT_EQ(Slot(9), std::string("\x2A\0", 2));

    ASSERT_EQ(write(paraFilho[1], "x", 1), 1);
    int estado = 0;
    // Waiting for the child's end makes sure that its Destrava has run before the next attempt.
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    // The object that was refused before takes the lock now: a failed Trava leaves it usable.
    EXPECT_TRUE(marca.Trava(retorno, ret_erro, pasta, 9, 1));
    for (int fd : {paraPai[0], paraPai[1], paraFilho[0], paraFilho[1]})
        close(fd);
}

}   // namespace
