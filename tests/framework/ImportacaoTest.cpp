/*
 * Checks how the two import calls find the import library, load it and report failures. The
 * fixture names a temporary folder in a test registry and collects message boxes instead of
 * showing them. Each test then leaves a different thing in that folder: nothing, a file that is no
 * library, a library without the needed function, or the test library. The test library notes its
 * arguments in the ChamadaImportacao passed as the last argument, so a count of 0 there proves
 * that it was never reached.
 */
#include "framework/SysUtil.h"

#include "TestSupport.h"
#include "tests/framework/importacao/ImportacaoTeste.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <gnu/libc-version.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The box writes the file name in lower case, while the path looked up is "QKImportacao.dll"; on a
// file system that tells case apart, only the second spelling is found.
constexpr const char* kNaoEncontrada = "A dll de importacao (qkimportacao.dll) não foi encontrada";
constexpr const char* kInvalida = "A dll de importacao (qkimportacao.dll) é inválida";

struct Caixa {
    std::string titulo;
    std::string texto;
    UINT estilo;
    bool operator==(const Caixa&) const = default;
};

// Lets a failed comparison print the boxes as readable text instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Caixa& caixa)
{
    return os << caixa.titulo << " | " << caixa.texto << " | " << caixa.estilo;
}

class ImportacaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answers IDOK at once, so nothing waits for a user, and keeps the boxes in the order they
        // came.
        qk::platform::SetMessageBoxHook([this](const std::string& titulo, const std::string& texto, UINT estilo) {
            caixas.push_back({titulo, texto, estilo});
            return IDOK;
        });
    }

    // The installation's local folder in the registry: the temporary folder.
    void DefinePasta()
    {
        qk::test::WriteFile(registro.path(), "Windows Registry Editor Version 5.00\n\n"
                                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas]\n"
                                             "\"LocalQuarel\"=\"" +
                                                 pasta.str() + "\"\n");
    }
    fs::path Biblioteca() const { return pasta / "QKImportacao.dll"; }
    void InstalaBiblioteca(const fs::path& origem)
    {
        // The registry must name the folder as well: a library copied there without the setting
        // would not be found.
        DefinePasta();
        fs::copy_file(origem, Biblioteca(), fs::copy_options::overwrite_existing);
    }

    // Both imports, each one told the same box.
    void ConfereAmbas(const Caixa& esperada)
    {
        ChamadaImportacao chamada;
        QKImportaZEZU(1, "zezu", 2, &chamada);
        QKImportaMunicipios("municipios", 2, &chamada);
        // Exactly two boxes, one for each call, so a box shown twice by one import fails too.
        EXPECT_EQ(caixas, (std::vector<Caixa>{esperada, esperada}));
        EXPECT_EQ(chamada.chamadas, 0);
    }

    qk::test::RegistryFixture registro;
    qk::test::TempDir pasta;
    qk::test::HookGuard hooks;
    std::vector<Caixa> caixas;
};

TEST_F(ImportacaoTest, TheLibraryIsLookedForInTheLocalFolderOnly)
{
    EXPECT_EQ(QKImportLibraryPath(), "") << "no folder setting";
    DefinePasta();
    EXPECT_EQ(QKImportLibraryPath(), pasta.str() + "/QKImportacao.dll");
}

TEST_F(ImportacaoTest, NoFolderSettingIsAMissingLibrary)
{
    ConfereAmbas({"Quarel Empresarial", kNaoEncontrada, MB_ICONINFORMATION});
}

TEST_F(ImportacaoTest, NoLibraryInTheFolderIsAMissingLibrary)
{
    DefinePasta();
    ConfereAmbas({"Quarel Empresarial", kNaoEncontrada, MB_ICONINFORMATION});
}

TEST_F(ImportacaoTest, ALibraryInTheCurrentFolderIsNotTaken)
{
    // Only the installation's folder counts, never the current folder or a search path.
    DefinePasta();
    const fs::path anterior = fs::current_path();
    qk::test::TempDir atual;
    fs::copy_file(QK_IMPORTACAO_TESTE, atual / "QKImportacao.dll");
    fs::current_path(atual.path());
    ChamadaImportacao chamada;
    QKImportaMunicipios("m", 2, &chamada);
    // The current folder belongs to the whole process, so it is put back before the temporary one
    // is removed and before other tests run.
    fs::current_path(anterior);
    EXPECT_EQ(chamada.chamadas, 0);
    EXPECT_EQ(caixas, (std::vector<Caixa>{{"Quarel Empresarial", kNaoEncontrada, MB_ICONINFORMATION}}));
}

TEST_F(ImportacaoTest, AFileThatIsNoLibraryIsAMissingLibrary)
{
    DefinePasta();
    // The file exists and has the right name, so this covers the load failing rather than the
    // lookup. It gets the same box as an absent file.
    qk::test::WriteFile(Biblioteca(), "MZ not a library");
    ConfereAmbas({"Quarel Empresarial", kNaoEncontrada, MB_ICONINFORMATION});
}

TEST_F(ImportacaoTest, ALibraryWithoutTheExportIsInvalid)
{
    // The C library: a library, but not the import library.
    Dl_info info{};
    // dladdr gives the path of the loaded library that holds the function, which finds the C
    // library without assuming where the system keeps it.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &info), 0);
    InstalaBiblioteca(info.dli_fname);
    ConfereAmbas({"Quarel Empresarial", kInvalida, MB_ICONINFORMATION});
}

TEST_F(ImportacaoTest, ZezuImportGetsItsArgumentsAndShowsNothing)
{
    InstalaBiblioteca(QK_IMPORTACAO_TESTE);
    ChamadaImportacao chamada;
    // 0xFE and 65535 would come out negative or cut if they passed through a signed or narrower
    // type on the way.
    QKImportaZEZU(0xFE, "Cadastro de fornecedores", 65535, &chamada);
    EXPECT_EQ(chamada.chamadas, 1);
    EXPECT_EQ(chamada.tipo, 0xFE);
    EXPECT_EQ(chamada.numero, 65535);
    EXPECT_STREQ(chamada.texto, "Cadastro de fornecedores");
    EXPECT_TRUE(caixas.empty()) << "its result is not looked at";
}

TEST_F(ImportacaoTest, MunicipalitiesImportTellsItsResult)
{
    struct Case {
        WORD resultado;   // the test library answers the number it is given
        std::vector<Caixa> caixas;
    };
    // Only 2 and 3 lead to a box; the numbers around them show that any other of these answers
    // stays silent.
    const Case cases[] = {
        {2, {{"Quarel Empresarial", "Importação concluída com sucesso!", MB_ICONEXCLAMATION}}},
        {3, {{"Quarel Empresarial", "Erro de gravação/leitura. Importação não concluída!", MB_ICONINFORMATION}}},
        {0, {}},
        {1, {}},
        {4, {}},
    };
    InstalaBiblioteca(QK_IMPORTACAO_TESTE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resultado);
        // The fixture's list grows through the whole test, so each case needs it empty.
        caixas.clear();
        ChamadaImportacao chamada;
        QKImportaMunicipios("municípios.txt", c.resultado, &chamada);
        EXPECT_EQ(chamada.chamadas, 1);
        EXPECT_EQ(chamada.numero, c.resultado);
        EXPECT_STREQ(chamada.texto, "municípios.txt");
        EXPECT_EQ(caixas, c.caixas);
    }
}

}   // namespace
