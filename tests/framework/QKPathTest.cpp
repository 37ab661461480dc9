/*
 * Checks path text handling, file and folder operations, the remembered folder choice and the CRC.
 * The text functions run over tables of inputs and expected results, with null and empty rows
 * among them. The file operations work on real files inside temporary folders made for each case.
 * Process-wide settings, namely TMPDIR, the sleep hook and the folder browser, are changed for a
 * case, so the objects that put them back must be declared before the calls that depend on them.
 */
#include "framework/QKPath.h"

#include "framework/QKRegistry.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qk::test::HookGuard;
using qk::test::ReadFile;
using qk::test::RegistryFixture;
using qk::test::TempDir;
using qk::test::WriteFile;

// A row of a two-argument text operation; null stands for an absent text.
struct Caso2 {
    const char* a;
    const char* b;
    const char* esperado;
};

// Keeps null and an empty text apart in failure messages: null prints as (null), an empty text as
// a pair of quotes. Building a std::string straight from null would be undefined.
std::string Mostra(const char* p) { return p ? std::string("\"") + p + "\"" : "(null)"; }

TEST(QKPath, JoinPathPutsExactlyOneSeparatorBetween)
{
    // The folder loses one separator at its end and the name one at its start before a single one
    // goes between. A null name returns the folder untouched, but an empty name still gets the
    // separator: "/dados" with "" gives "/dados/".
    const Caso2 casos[] = {
        {"/dados", "arq.txt", "/dados/arq.txt"},
        {"/dados/", "arq.txt", "/dados/arq.txt"},
        {"/dados", "/arq.txt", "/dados/arq.txt"},
        {"/dados/", "/arq.txt", "/dados/arq.txt"},
        {"/dados/", "//arq.txt", "/dados//arq.txt"},   // only one of the name's is dropped
        {"", "arq.txt", "arq.txt"},
        {nullptr, "arq.txt", "arq.txt"},
        {"/dados", nullptr, "/dados"},
        {"/dados", "", "/dados/"},
        {nullptr, nullptr, ""},
        {"C:\\Dados", "arq.txt", "C:\\Dados/arq.txt"},   // '\' is no separator here
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(Mostra(caso.a) + " + " + Mostra(caso.b));
        EXPECT_EQ(QKJoinPath(caso.a, caso.b), caso.esperado);
        // The second function must give the same result for each row, null ones included.
        EXPECT_EQ(JuntaCaminho(caso.a, caso.b), caso.esperado);
    }
    // Registry keys are joined with their own separator.
    EXPECT_EQ(qk::JuntaComSeparador("Software\\QK Sistemas\\", "\\Empresas", '\\'), "Software\\QK Sistemas\\Empresas");
    EXPECT_EQ(qk::JuntaComSeparador("Empresas", "ACME", '\\'), "Empresas\\ACME");
}

TEST(QKPath, RemotePathIsTheAdministrativeShareText)
{
    // A drive letter turns into its $ share, so C: on SRV becomes \\SRV\C$. The server may come
    // with or without its leading backslashes, and an empty or null server leaves the path as it
    // is.
    const Caso2 casos[] = {
        {"SRV", "C:\\Dados", "\\\\SRV\\C$\\Dados"},
        {"\\\\SRV", "C:\\Dados", "\\\\SRV\\C$\\Dados"},
        {"SRV", "\\\\OUTRO\\Dados\\x", "\\\\SRV\\Dados\\x"},   // the path's server is replaced
        {"SRV", "\\\\OUTRO", "\\\\SRV\\"},
        {"SRV", "\\Dados", "\\\\SRV\\Dados"},
        {"SRV", "", "\\\\SRV\\"},
        {"", "C:\\Dados", "C:\\Dados"},
        {nullptr, "C:\\Dados", "C:\\Dados"},
        {"", nullptr, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(Mostra(caso.a) + " + " + Mostra(caso.b));
        EXPECT_EQ(QKMakeRemotePath(caso.a, caso.b), caso.esperado);
    }
}

TEST(QKPath, ChangeExtensionReplacesOrAddsIt)
{
    // The new extension may bring its own dot or not. Just the last one is replaced, so arq.tar.gz
    // with zip gives arq.tar.zip. An empty extension leaves the dot behind, while a null one gives
    // an empty result.
    const Caso2 casos[] = {
        {"/dados/arq.txt", "dat", "/dados/arq.dat"},
        {"/dados/arq.txt", ".dat", "/dados/arq.dat"},
        {"/dados/arq", "dat", "/dados/arq.dat"},
        {"/dados/arq.tar.gz", "zip", "/dados/arq.tar.zip"},
        {"/dados.v2/arq", "dat", "/dados.v2/arq.dat"},   // the folder's '.' is no extension
        {"/dados.v2/", "dat", "/dados.v2/"},             // a folder stays as it is
        {"/dados/arq.txt", "", "/dados/arq."},
        {"", "dat", ""},
        {nullptr, "dat", ""},
        {"/dados/arq.txt", nullptr, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(Mostra(caso.a) + " + " + Mostra(caso.b));
        EXPECT_EQ(QKChangeExtension(caso.a, caso.b), caso.esperado);
    }
}

TEST(QKPath, SplitsAPathIntoItsParts)
{
    // The folder part keeps its final separator, so folder and name put together give the path
    // again. Title and extension part at the last dot of the name: ".perfil" has an empty title.
    // "arq." and "arq" both have an empty extension, and temExtensao is what tells them apart.
    const struct {
        const char* caminho;
        const char* pasta;
        const char* nome;
        const char* titulo;
        const char* extensao;
        BOOL temExtensao;
    } casos[] = {
        {"/dados/arq.txt", "/dados/", "arq.txt", "arq", "txt", TRUE},
        {"/dados/arq.tar.gz", "/dados/", "arq.tar.gz", "arq.tar", "gz", TRUE},
        {"/dados/arq", "/dados/", "arq", "arq", "", FALSE},
        {"/dados.v2/arq", "/dados.v2/", "arq", "arq", "", FALSE},
        {"/dados/.perfil", "/dados/", ".perfil", "", "perfil", TRUE},
        {"/dados/arq.", "/dados/", "arq.", "arq", "", TRUE},
        {"/dados/", "/dados/", "", "", "", FALSE},
        {"arq.txt", "", "arq.txt", "arq", "txt", TRUE},
        {"", "", "", "", "", FALSE},
        {nullptr, "", "", "", "", FALSE},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(Mostra(caso.caminho));
        EXPECT_EQ(QKGetFolderOfPath(caso.caminho), caso.pasta);
        EXPECT_EQ(QKGetFileName(caso.caminho), caso.nome);
        EXPECT_EQ(QKGetFileTitle(caso.caminho), caso.titulo);
        EXPECT_EQ(QKGetExtension(caso.caminho), caso.extensao);
        EXPECT_EQ(QKHasExtension(caso.caminho), caso.temExtensao);
    }
}

TEST(QKPath, DriveIsTheLetterOrTheServerOfAShare)
{
    // The separator after the drive or server is part of the result when there is one: "C:\\Dados"
    // gives "C:\\", but "C:arq.txt" gives "C:". Both slashes count here, unlike in the joins
    // above. A single leading slash names no drive.
    const struct {
        const char* caminho;
        const char* drive;
    } casos[] = {
        {"C:\\Dados\\arq.txt", "C:\\"},
        {"C:/dados/arq.txt", "C:/"},
        {"C:arq.txt", "C:"},
        {"C:", "C:"},
        {"\\\\SRV\\Dados\\arq.txt", "\\\\SRV\\"},
        {"//srv/dados/arq.txt", "//srv/"},
        {"\\\\SRV", "\\\\SRV"},
        {"/dados/arq.txt", ""},
        {"arq.txt", ""},
        {nullptr, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(Mostra(caso.caminho));
        EXPECT_EQ(QKGetDrive(caso.caminho), caso.drive);
    }
}

// ---- Files ----

// TMPDIR pointed at a folder of the test's own while it lives.
class PastaTemporaria {
public:
    PastaTemporaria()
    {
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid after it.
        if (const char* anterior = std::getenv("TMPDIR")) {
            anterior_ = anterior;
            tinha_ = true;
        }
        setenv("TMPDIR", dir_.str().c_str(), 1);
    }
    // Runs before dir_ is destroyed, so TMPDIR no longer names that folder by the time its object
    // goes.
    ~PastaTemporaria()
    {
        if (tinha_)
            setenv("TMPDIR", anterior_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    const TempDir& dir() const { return dir_; }

private:
    // Built before the constructor's body runs, so its path is ready when TMPDIR is set to it.
    TempDir dir_;
    std::string anterior_;
    // Tells a TMPDIR that was not set from one that was set but empty; the first has to be removed
    // again, not set to "".
    bool tinha_ = false;
};

TEST(QKPath, TemporaryFilesAreCreatedEmptyAndUniqueInTheTempFolder)
{
    // Must exist before the first call below, since the expected folder is the one it puts in
    // TMPDIR.
    PastaTemporaria temporaria;
    const std::string pasta = QKGetTempPath();
    // The temporary path comes with its final separator, the same form QKGetFolderOfPath returns,
    // so the two can be compared directly below.
    EXPECT_EQ(pasta, temporaria.dir().str() + "/");

    const std::string primeiro = QKGetTempFileName();
    const std::string segundo = QKGetTempFileName();
    const std::string comPrefixo = QKGetTempFileName("REL");
    for (const std::string& nome : {primeiro, segundo, comPrefixo}) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(QKGetFolderOfPath(nome.c_str()), pasta);
        // The call makes the file, not just a name for it; each one is there at once with no bytes
        // in it.
        EXPECT_TRUE(fs::is_regular_file(nome));
        EXPECT_EQ(fs::file_size(nome), 0u);
    }
    EXPECT_NE(primeiro, segundo);
    // rfind with position 0 looks at the start only, so a result of 0 means the name begins with
    // the prefix. Without an argument the prefix is QK.
    EXPECT_EQ(QKGetFileName(primeiro.c_str()).rfind("QK", 0), 0u);
    EXPECT_EQ(QKGetFileName(comPrefixo.c_str()).rfind("REL", 0), 0u);

    // With TMPDIR on a folder that does not exist no file can be made, and the name comes back
    // empty.
    setenv("TMPDIR", (temporaria.dir().str() + "/falta").c_str(), 1);
    EXPECT_EQ(QKGetTempFileName(), "");
}

TEST(QKPath, ExistenceTests)
{
    TempDir dir;
    WriteFile(dir / "arq.txt", "dados");
    fs::create_directory(dir / "sub");
    // The two functions part in one row: for a path below a file, "arq.txt/x", QKPathExists says
    // no and QKFileExists says yes.
    const struct {
        std::string caminho;
        BOOL caminhoExiste;
        BOOL arquivoExiste;
    } casos[] = {
        {(dir / "arq.txt").string(), TRUE, TRUE},
        {(dir / "sub").string(), TRUE, TRUE},   // a folder cannot be opened for writing, yet it is there
        {(dir / "falta.txt").string(), FALSE, FALSE},
        {(dir / "falta/arq.txt").string(), FALSE, FALSE},
        {(dir / "arq.txt/x").string(), FALSE, TRUE},   // not a folder: not "missing"
        {"", FALSE, FALSE},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caminho);
        EXPECT_EQ(QKPathExists(caso.caminho.c_str()), caso.caminhoExiste);
        EXPECT_EQ(QKFileExists(caso.caminho.c_str()), caso.arquivoExiste);
    }
    EXPECT_FALSE(QKPathExists(nullptr));
    EXPECT_FALSE(QKFileExists(nullptr));
}

TEST(QKPath, MakeSureFolderExistsCreatesTheMissingFolders)
{
    TempDir dir;
    // A final slash makes the last component a folder to create; without it the last component is
    // a file name and is left alone. The rows share one folder, and the third relies on the first
    // having made a/b/c, to show that nothing left to do is still a success.
    const struct {
        std::string caminho;
        std::string criada;       // a folder that exists afterwards
        std::string naoCriada;    // the last component, when it is a file's name
    } casos[] = {
        {dir.str() + "/a/b/c/", dir.str() + "/a/b/c", ""},
        {dir.str() + "/x/y/arq.txt", dir.str() + "/x/y", dir.str() + "/x/y/arq.txt"},
        {dir.str() + "/a/b/c/", dir.str() + "/a/b/c", ""},   // all there already
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caminho);
        EXPECT_TRUE(QKMakeSureFolderExists(caso.caminho.c_str()));
        EXPECT_TRUE(fs::is_directory(caso.criada));
        if (!caso.naoCriada.empty()) {
            EXPECT_FALSE(fs::exists(caso.naoCriada));
        }
    }
    WriteFile(dir / "arquivo", "x");
    // A file stands where a folder is needed, so "sub" cannot be made below it.
    EXPECT_FALSE(QKMakeSureFolderExists((dir.str() + "/arquivo/sub/").c_str()));
    // A bare file name has no folder part, so there is nothing to create and the answer is TRUE.
    EXPECT_TRUE(QKMakeSureFolderExists("arq.txt"));
}

TEST(QKPath, CanWriteTestsAFolderWithAFileInsideAndAFileItself)
{
    TempDir dir;
    WriteFile(dir / "arq.txt", "dados");
    fs::create_directory(dir / "com teste");
    // Has the same name as the file the folder check writes, to see that a file already there
    // survives with its content.
    WriteFile(dir / "com teste" / "DF0001.tmp", "de antes");

    EXPECT_TRUE(QKCanWrite(dir.str().c_str()));
    EXPECT_FALSE(fs::exists(dir / "DF0001.tmp"));   // its own test file is removed
    EXPECT_TRUE(QKCanWrite((dir.str() + "/").c_str()));
    EXPECT_FALSE(fs::exists(dir / "DF0001.tmp"));

    EXPECT_TRUE(QKCanWrite((dir / "com teste").c_str()));
    EXPECT_EQ(ReadFile(dir / "com teste" / "DF0001.tmp"), "de antes");   // one that was there stays

    EXPECT_TRUE(QKCanWrite((dir / "arq.txt").c_str()));
    // Checking an existing file must neither empty it nor change it.
    EXPECT_EQ(ReadFile(dir / "arq.txt"), "dados");

    EXPECT_FALSE(QKCanWrite((dir / "falta.txt").c_str()));
    // Asking about a missing file must not create it as a side effect.
    EXPECT_FALSE(fs::exists(dir / "falta.txt"));
    EXPECT_FALSE(QKCanWrite((dir / "falta/").c_str()));
    EXPECT_FALSE(QKCanWrite(nullptr));
}

TEST(QKPath, MoveFileCopiesThenDeletesTheSource)
{
    TempDir dir;
    const std::string origem = (dir / "origem.txt").string();
    const std::string destino = (dir / "destino.txt").string();
    // falhaSeExiste matters only when the destination exists: TRUE refuses the move and keeps
    // "antigo", FALSE replaces it with "novo".
    const struct {
        const char* descricao;
        bool destinoExiste;
        BOOL falhaSeExiste;
        BOOL resultado;
        const char* conteudoDestino;
    } casos[] = {
        {"new destination", false, TRUE, TRUE, "novo"},
        {"replaced destination", true, FALSE, TRUE, "novo"},
        {"kept destination", true, TRUE, FALSE, "antigo"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        // Clears what the previous row left, as the first row needs no destination. Removing a
        // file that is not there is no error for fs::remove.
        fs::remove(destino);
        // Written again for each row, because a successful move has deleted it.
        WriteFile(origem, "novo");
        if (caso.destinoExiste)
            WriteFile(destino, "antigo");
        EXPECT_EQ(QKMoveFile(origem.c_str(), destino.c_str(), caso.falhaSeExiste), caso.resultado);
        EXPECT_EQ(ReadFile(destino), caso.conteudoDestino);
        // The source goes only when the move succeeded; after a refusal it must still be there.
        EXPECT_EQ(fs::exists(origem), !caso.resultado);
    }
    EXPECT_FALSE(QKMoveFile((dir / "falta").c_str(), destino.c_str(), FALSE));
    WriteFile(origem, "novo");
    // A copy onto the same file followed by the delete would destroy the only copy, so this has to
    // be refused.
    EXPECT_FALSE(QKMoveFile(origem.c_str(), origem.c_str(), FALSE));   // onto itself: nothing lost
    EXPECT_EQ(ReadFile(origem), "novo");
}

TEST(QKPath, DeleteFolderTreeRemovesEverythingBelowButFollowsNoLink)
{
    HookGuard ganchos;
    std::vector<DWORD> esperas;
    // Collects the requested waits in milliseconds, so the retry can be checked by its count and
    // length.
    qk::platform::SetSleepHook([&](DWORD ms) { esperas.push_back(ms); });

    TempDir dir;
    // Lies outside the tree and is reached only through the link made below; its file shows
    // whether the deletion went through that link.
    TempDir fora;
    WriteFile(fora / "precioso.txt", "fica");
    const fs::path raiz = dir / "arvore";
    fs::create_directories(raiz / "a" / "b");
    fs::create_directories(raiz / "vazia");
    WriteFile(raiz / "um.txt", "1");
    WriteFile(raiz / "a" / "dois.txt", "2");
    // A name with a leading dot has to be deleted too, or folder b would not be empty and could
    // not be removed.
    WriteFile(raiz / "a" / "b" / ".oculto", "3");
    // The link itself must go with the tree, while the folder it points to stays whole.
    fs::create_directory_symlink(fora.path(), raiz / "a" / "atalho");

    EXPECT_EQ(QKDeleteFolderTree(raiz.c_str()), S_OK);
    EXPECT_FALSE(fs::exists(raiz));
    EXPECT_EQ(ReadFile(fora / "precioso.txt"), "fica");
    // A deletion that works the first time asks for no wait.
    EXPECT_TRUE(esperas.empty());

    // A folder that is not there: tried twice, half a second apart.
    EXPECT_EQ(QKDeleteFolderTree((dir / "falta").c_str()), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // One wait lies between two tries, hence a single entry. The braces make a list holding the
    // value 500; parentheses would make 500 zeros.
    EXPECT_EQ(esperas, std::vector<DWORD>{500});
    // A file is no folder.
    WriteFile(dir / "arq", "x");
    // A file gets a different error from a missing folder, and it is not deleted.
    EXPECT_EQ(QKDeleteFolderTree((dir / "arq").c_str()), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(fs::exists(dir / "arq"));
}

TEST(QKPath, BrowseForFolderRemembersTheChoice)
{
    RegistryFixture registro;
    // Takes the browser function out again however the case ends. The one set below captures local
    // variables by reference and must not be called once they are gone.
    struct Restaura {
        ~Restaura() { qk::SetNavegadorPastas({}); }
    } restaura;
    // Reads the remembered folder straight from the registry, apart from the function under test;
    // a value not yet written reads as an empty text.
    const auto lembrada = [] {
        return QKReadRegistryString(HKEY_CURRENT_USER, "Software\\QK Sistemas\\Quarel Empresarial",
                                    "LastDirectorySearch", nullptr, FALSE, nullptr);
    };

    // No browser here: a cancel, which keeps (and writes) the remembered folder.
    EXPECT_EQ(QKBrowseForFolder(), "");
    EXPECT_EQ(QKWriteRegistryString(HKEY_CURRENT_USER, "Software\\QK Sistemas\\Quarel Empresarial",
                                    "LastDirectorySearch", "/dados/antiga", nullptr),
              ERROR_SUCCESS);
    // A cancel returns the remembered folder, not an empty text.
    EXPECT_EQ(QKBrowseForFolder(), "/dados/antiga");

    std::string inicial;
    // The rows build on each other: the first stores "/dados/nova", and the other two expect to
    // find it unchanged.
    const struct {
        bool escolhe;
        const char* escolhida;
        const char* resultado;
    } casos[] = {
        {true, "/dados/nova", "/dados/nova"},
        {true, "", "/dados/nova"},          // an empty choice changes nothing
        {false, "/ignorada", "/dados/nova"},   // cancel
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.escolhida);
        // Read before the call, since the call writes the value again and the old one is what the
        // browser should have been given.
        const std::string antes = lembrada();
        // The browser gets the starting folder and hands back its choice through the second
        // parameter; returning false means cancel. In the cancel row a choice is filled in all the
        // same, to show that it is ignored.
        qk::SetNavegadorPastas([&](const std::string& pasta, std::string& escolhida) {
            inicial = pasta;
            escolhida = caso.escolhida;
            return caso.escolhe;
        });
        EXPECT_EQ(QKBrowseForFolder(), caso.resultado);
        EXPECT_EQ(inicial, antes);
        EXPECT_EQ(lembrada(), caso.resultado);
    }
}

// ---- CRC-32 ----

TEST(QKPath, Crc32IsTheReflectedIeeeCrcWithoutInversions)
{
    // The usual check values, such as CBF43926 for "123456789", include a final inversion. The
    // function leaves that to its caller, so these rows expect the inverted value. An empty block
    // returns the start value as it came.
    const struct {
        std::string bytes;
        DWORD inicio;
        DWORD resultado;
    } casos[] = {
        {"abc", 0xFFFFFFFFu, ~0x352441C2u},
        {"123456789", 0xFFFFFFFFu, ~0xCBF43926u},
        {"", 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"", 0x12345678u, 0x12345678u},
        {std::string(1, '\0'), 0, 0},   // no inversion: zeros leave 0 as it is
        {"a", 0, 0x3AB551CEu},          // the table's entry for 0x61
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.bytes);
        // The length is passed on its own, so the block made of one zero byte counts as one byte
        // and not as an empty text.
        EXPECT_EQ(QKCrc32(caso.bytes.data(), static_cast<DWORD>(caso.bytes.size()), caso.inicio), caso.resultado);
    }
    EXPECT_EQ(~QKCrc32("abc", 3, 0xFFFFFFFFu), 0x352441C2u);
    // A block in two pieces: the first one's result starts the second.
    EXPECT_EQ(QKCrc32("c", 1, QKCrc32("ab", 2, 0xFFFFFFFFu)), QKCrc32("abc", 3, 0xFFFFFFFFu));
    // A null block returns the start value, whatever length comes with it.
    EXPECT_EQ(QKCrc32(nullptr, 10, 7), 7u);
}

}   // namespace
