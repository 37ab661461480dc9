/*
 * Exercises FileHandle on real files in a temporary directory: sharing between two handles,
 * creation and truncation, positioned reads and writes, file times and deletion on close. Every
 * operation reports a Win32 error code, 0 for success, and hands its values back through reference
 * or pointer arguments. Within one process two handles on the same path stand for two users of the
 * file, and closing the first is what lets a refused second one in.
 */
#include "platform/win/FileHandle.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using qk::platform::FileDisposition;
using qk::platform::FileHandle;
using qk::platform::FileOrigin;
using qk::platform::FileShare;

struct CasoPartilha {
    const char* nome;
    FileShare primeira;
    FileShare segunda;
    DWORD resultado;
};

// GoogleTest finds this by argument lookup and prints the case by name; otherwise it would show
// the struct as raw bytes.
void PrintTo(const CasoPartilha& c, std::ostream* os) { *os << c.nome; }

class PartilhaTest : public testing::TestWithParam<CasoPartilha> {};

TEST_P(PartilhaTest, SecondOpenWhileTheFirstLives)
{
    const CasoPartilha& c = GetParam();
    qk::test::TempDir dir;
    const std::string caminho = (dir / "f.dat").string();
    FileHandle primeira;
    // OpenAlways creates the file here and finds it already there in the second open, so both
    // handles can ask for the same disposition.
    ASSERT_EQ(primeira.Open(caminho, FileDisposition::OpenAlways, c.primeira), 0u);
    FileHandle segunda;
    EXPECT_EQ(segunda.Open(caminho, FileDisposition::OpenAlways, c.segunda), c.resultado);
    primeira.Close();
    // Only a refused handle is tried again. In SharedShared the second handle is already open; in
    // the other three cases the same request must succeed once the first handle has let go.
    if (c.resultado != 0) {
        EXPECT_EQ(segunda.Open(caminho, FileDisposition::OpenAlways, c.segunda), 0u);
    }
}

// Sharing needs both sides to agree: ReadWrite with ReadWrite gives 0, and None on either side,
// first or second, gives a sharing violation.
INSTANTIATE_TEST_SUITE_P(
    Casos, PartilhaTest,
    testing::Values(CasoPartilha{"SharedShared", FileShare::ReadWrite, FileShare::ReadWrite, 0},
                    CasoPartilha{"SharedExclusive", FileShare::ReadWrite, FileShare::None, ERROR_SHARING_VIOLATION},
                    CasoPartilha{"ExclusiveShared", FileShare::None, FileShare::ReadWrite, ERROR_SHARING_VIOLATION},
                    CasoPartilha{"ExclusiveExclusive", FileShare::None, FileShare::None, ERROR_SHARING_VIOLATION}),
    [](const testing::TestParamInfo<CasoPartilha>& info) { return std::string(info.param.nome); });

TEST(FileHandleTest, TruncatingOpenOfAHeldFileLeavesItAlone)
{
    qk::test::TempDir dir;
    qk::test::WriteFile(dir / "f.dat", "conteudo");
    FileHandle dono;
    ASSERT_EQ(dono.Open((dir / "f.dat").string(), FileDisposition::OpenExisting, FileShare::None), 0u);
    FileHandle outro;
    // CreateAlways empties an existing file, so the sharing check has to come before the
    // truncation. If the order were reversed, the open would still fail but the owner's eight
    // bytes would be gone.
    EXPECT_EQ(outro.Open((dir / "f.dat").string(), FileDisposition::CreateAlways, FileShare::None),
              static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(qk::test::ReadFile(dir / "f.dat"), "conteudo");
    dono.Close();
    EXPECT_EQ(outro.Open((dir / "f.dat").string(), FileDisposition::CreateAlways, FileShare::None), 0u);
    EXPECT_EQ(qk::test::ReadFile(dir / "f.dat"), "");
}

TEST(FileHandleTest, MissingFileOrFolder)
{
    qk::test::TempDir dir;
    FileHandle f;
    EXPECT_EQ(f.Open((dir / "nada.dat").string(), FileDisposition::OpenExisting, FileShare::ReadWrite),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // OpenAlways may create the file but not its folder, so a missing folder has its own error
    // code, distinct from a missing file.
    EXPECT_EQ(f.Open((dir / "pasta" / "nada.dat").string(), FileDisposition::OpenAlways, FileShare::ReadWrite),
              static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(fs::exists(dir / "nada.dat"));
}

TEST(FileHandleTest, SeekReadWriteAndSize)
{
    qk::test::TempDir dir;
    FileHandle f;
    ASSERT_EQ(f.Open((dir / "f.dat").string(), FileDisposition::OpenAlways, FileShare::ReadWrite), 0u);
    DWORD feitos = 0;
    ASSERT_EQ(f.Write("abcdef", 6, feitos), 0u);
    EXPECT_EQ(feitos, 6u);
    LONGLONG posicao = -1;
    // The position is 6 after the write, and 7 back from the end would be -1, so the seek is
    // refused. It must not move the position either: the next seek counts from 6 and lands on 4.
    EXPECT_EQ(f.Seek(-7, FileOrigin::End, &posicao), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(posicao, -1);
    EXPECT_EQ(f.Seek(-2, FileOrigin::Current, &posicao), 0u);
    EXPECT_EQ(posicao, 4);
    char buffer[8] = {};
    // Eight bytes are asked for and two remain after position 4. A short read is a success, and
    // the count, not the error code, tells how much of the buffer is valid.
    EXPECT_EQ(f.Read(buffer, 8, feitos), 0u);
    EXPECT_EQ(std::string(buffer, feitos), "ef");
    ULONGLONG tamanho = 0;
    EXPECT_EQ(f.Size(tamanho), 0u);
    EXPECT_EQ(tamanho, 6u);
    EXPECT_EQ(f.Flush(), 0u);
    f.Close();
    EXPECT_EQ(f.Read(buffer, 1, feitos), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(FileHandleTest, LastWriteTimeIsOnTheFiletimeScale)
{
    qk::test::TempDir dir;
    FileHandle f;
    ASSERT_EQ(f.Open((dir / "f.dat").string(), FileDisposition::OpenAlways, FileShare::ReadWrite), 0u);
    const struct timespec vezes[2] = {{946684800, 0}, {946684800, 0}};   // 2000-01-01 00:00 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "f.dat").c_str(), vezes, 0), 0);
    ULONGLONG hora = 0;
    ASSERT_EQ(f.LastWriteTime(hora), 0u);
    // FILETIME counts 100 ns steps from 1601, which lies 11644473600 seconds before 1970:
    // (946684800 + 11644473600) * 10000000 = 125911584000000000.
    EXPECT_EQ(hora, 125911584000000000ULL);   // 2000-01-01 00:00 UTC as a FILETIME
}

TEST(FileHandleTest, DeleteOnClose)
{
    qk::test::TempDir dir;
    FileHandle f;
    qk::platform::FileOptions opcoes;
    opcoes.deleteOnClose = true;
    ASSERT_EQ(f.Open((dir / "t.tmp").string(), FileDisposition::CreateAlways, FileShare::ReadWrite, opcoes), 0u);
    // The name must stay visible while the handle is open; removing it right after the open would
    // fail here.
    EXPECT_TRUE(fs::exists(dir / "t.tmp"));
    f.Close();
    EXPECT_FALSE(fs::exists(dir / "t.tmp"));
}

}   // namespace
