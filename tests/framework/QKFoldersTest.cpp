/*
 * Runs the folder getters against a registry that each test writes as text and RegistryFixture
 * makes them read. Registro adds the header to a body of keys and values, and EscreveEstado builds
 * the common states from a table, so getters with the same contract share one loop. Three kinds of
 * answer are compared: a folder alone, a folder with a code, and a buffer with a size. The
 * registry must be written before each read, since the getters are expected to follow its current
 * content. Outputs are filled with junk first, to show that failures clear them.
 */
#include "framework/PastasRegistro.h"
#include "framework/QKFolders.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using qk::test::RegistryFixture;
using qk::test::WriteFile;

const std::string kCabecalho = "Windows Registry Editor Version 5.00\n\n";

void Registro(const std::filesystem::path& arquivo, const std::string& corpo) { WriteFile(arquivo, kCabecalho + corpo); }

// The state of the folder value in the key "SOFTWARE\QK Sistemas".
struct Estado {
    const char* descricao;
    const char* linhaDoValor;   // null: the key does not exist; "" the key without the value
    const char* pasta;          // what a folder getter gives
    int codigo;                 // what a getter with a code gives
};

// %s stands for the value's name.
const Estado kEstados[] = {
    {"folder without separator", R"("%s"="/srv/qk/pasta")", "/srv/qk/pasta/", 0},
    {"folder with separator", R"("%s"="/srv/qk/pasta/")", "/srv/qk/pasta/", 0},
    {"root folder", R"("%s"="/")", "/", 0},
    {"empty value", R"("%s"="")", "", 0},
    {"missing value", "", "", QK_ERRO_REGISTRO},
    {"missing key", nullptr, "", QK_ERRO_REGISTRO},
};

// Puts the value's name in place of the first %s: the root row with Ajuda becomes "Ajuda"="/". The
// row for a missing value is empty and comes back unchanged.
std::string ComValor(const char* linha, const char* valor)
{
    std::string texto = linha;
    const auto marca = texto.find("%s");
    if (marca != std::string::npos)
        texto.replace(marca, 2, valor);
    return texto;
}

// A null line leaves the QK Sistemas key out. Otherwise the key is written with an unrelated
// value, so that it exists even if the tested value does not.
void EscreveEstado(const RegistryFixture& registro, const Estado& estado, const char* valor)
{
    if (!estado.linhaDoValor) {
        // The value sits under another key on purpose: a getter that ignored the key name would
        // return a folder.
        Registro(registro.path(), "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Outra]\n\"Relatorios\"=\"/x\"\n");
        return;
    }
    Registro(registro.path(), "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas]\n\"Outro\"=\"/outro\"\n" +
                                  ComValor(estado.linhaDoValor, valor) + "\n");
}

struct GetterPasta {
    const char* nome;
    const char* valor;
    std::string (*ler)(const char*);
};

// These getters share one contract: a getter added here must complete its folder and give an empty
// string when there is no value.
const GetterPasta kGettersPasta[] = {
    {"QKGetMessagesFolder", "Mensagens", QKGetMessagesFolder},
    {"QKGetReportsFolder", "Relatorios", QKGetReportsFolder},
    {"QKGetHelpFolder", "Ajuda", QKGetHelpFolder},
    {"QKGetRegistersFolder", "Cadastros", QKGetRegistersFolder},
    {"QKGetNFeFolder", "NFe", QKGetNFeFolder},
    {"QKGetImagesFolder", "Imagens", QKGetImagesFolder},
    {"QKGetLocalQuarelFolder", "LocalQuarel", QKGetLocalQuarelFolder},
    {"PastaRelatorios", "Relatorios", PastaRelatorios},
};

// Runs 8 getters through 6 states. One separator is added to "/srv/qk/pasta", while
// "/srv/qk/pasta/" and "/" stay as they are. An empty value stays empty rather than turning into
// "/", which would point at the root. These getters give the same empty string for an empty value,
// a missing value and a missing key.
TEST(QKFolders, EachFolderGetterCompletesItsValueWithOneSeparator)
{
    RegistryFixture registro;
    for (const auto& getter : kGettersPasta)
        for (const auto& estado : kEstados) {
            SCOPED_TRACE(std::string(getter.nome) + ", " + estado.descricao);
            EscreveEstado(registro, estado, getter.valor);
            EXPECT_EQ(getter.ler(nullptr), estado.pasta);
            EXPECT_EQ(getter.ler(""), estado.pasta);
        }
}

struct GetterCodigo {
    const char* nome;
    const char* valor;
    // Fills the string and returns 0 or QK_ERRO_REGISTRO, so the caller can tell a value stored
    // empty from one that is absent.
    int (*ler)(std::string&);
};

const GetterCodigo kGettersCodigo[] = {
    {"QKReadMessagesFolder", "Mensagens", QKReadMessagesFolder},
    {"QKReadImagesFolder", "Imagens", QKReadImagesFolder},
    {"QKReadReportsFolder", "Relatorios", QKReadReportsFolder},
    {"QKReadHelpFolder", "Ajuda", QKReadHelpFolder},
    {"QKReadRegistersFolder", "Cadastros", QKReadRegistersFolder},
};

TEST(QKFolders, EachReadGetterGivesItsCode)
{
    RegistryFixture registro;
    for (const auto& getter : kGettersCodigo)
        for (const auto& estado : kEstados) {
            SCOPED_TRACE(std::string(getter.nome) + ", " + estado.descricao);
            EscreveEstado(registro, estado, getter.valor);
            // Old content must not survive a failure: the missing states expect an empty string
            // here, not lixo.
            std::string pasta = "lixo";
            EXPECT_EQ(getter.ler(pasta), estado.codigo);
            EXPECT_EQ(pasta, estado.pasta);
        }
    // The loops end on the missing key, so the registry has to be written again before this last
    // read.
    EscreveEstado(registro, kEstados[0], "Cadastros");
    EXPECT_EQ(QKRegistersFolder(), "/srv/qk/pasta/");
}

TEST(QKFolders, ReportsFolderIntoABufferAndAsStored)
{
    RegistryFixture registro;
    for (const auto& estado : kEstados) {
        SCOPED_TRACE(estado.descricao);
        EscreveEstado(registro, estado, "Relatorios");
        char pasta[MAX_PATH];
        std::strcpy(pasta, "lixo");
        EXPECT_EQ(ObtemPastaRelatorios(pasta), estado.codigo);
        EXPECT_STREQ(pasta, estado.pasta);
        std::string em = "lixo";
        EXPECT_EQ(PastaRelatoriosEm(em), estado.pasta);
        EXPECT_EQ(em, estado.pasta);
    }
    // As stored: nothing appended.
    EscreveEstado(registro, kEstados[0], "Relatorios");
    // A caller of this getter must add the separator before appending a file name.
    EXPECT_EQ(LePastaRelatorios(), "/srv/qk/pasta");
}

// The size must cover the added separator and the terminator: 14 characters need 15. With 14 the
// stored "/srv/qk/pasta" would still fit by itself, but not once completed, so the call fails and
// empties the buffer instead of cutting the path.
TEST(QKFolders, AFolderThatDoesNotFitTheBufferLeavesItEmpty)
{
    RegistryFixture registro;
    EscreveEstado(registro, kEstados[0], "Relatorios");   // "/srv/qk/pasta/": 14 characters
    struct {
        std::size_t tamanho;
        int codigo;
        const char* pasta;
    } casos[] = {
        {15, 0, "/srv/qk/pasta/"},
        {14, QK_ERRO_REGISTRO, ""},
        {1, QK_ERRO_REGISTRO, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tamanho);
        char pasta[32];
        std::memset(pasta, 'x', sizeof pasta);
        EXPECT_EQ(ObtemPastaRelatorios(pasta, caso.tamanho), caso.codigo);
        EXPECT_STREQ(pasta, caso.pasta);
        EXPECT_EQ(pasta[caso.tamanho], 'x');   // nothing written past the buffer
    }
    EXPECT_EQ(ObtemPastaRelatorios(nullptr, 10), QK_ERRO_REGISTRO);
}

// ---- The program-side getters with codes 15 and 14 ----

TEST(PastasRegistro, ProgramSideGettersGiveCodes15And14)
{
    // The three getters read three different keys, so one registry describes them together. They
    // separate what QK_ERRO_REGISTRO joins: a missing value and a missing key have their own
    // codes, and an empty value counts as success.
    RegistryFixture registro;
    const struct {
        const char* descricao;
        std::string corpo;
        BOOL resultado;
        int codigo;
        // Null stands for a folder that differs by getter; the expected text is then given at the
        // call.
        const char* pasta;
    } casos[] = {
        {"present", "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas]\n\"Relatorios\"=\"/rel\"\n"
                    "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas\\Quarel Empresarial]\n\"QKIndice\"=\"/ind/\"\n"
                    "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas\\Empresas\\ACME]\n\"EF\"=\"/acme/ef\"\n",
         TRUE, 0, nullptr},
        {"empty values", "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas]\n\"Relatorios\"=\"\"\n"
                         "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas\\Quarel Empresarial]\n\"QKIndice\"=\"\"\n"
                         "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas\\Empresas\\ACME]\n\"EF\"=\"\"\n",
         TRUE, 0, ""},
        {"missing values", "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas\\Quarel Empresarial]\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas\\Empresas\\ACME]\n",
         FALSE, ERRO_VALOR_AUSENTE, ""},
        {"missing keys", "[HKEY_LOCAL_MACHINE\\Software\\Outra]\n", FALSE, ERRO_CHAVE_AUSENTE, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        Registro(registro.path(), caso.corpo);
        char pasta[MAX_PATH];
        // No case expects -1, so a getter that left the code unset would fail; success has to
        // write 0.
        int codigo = -1;

        std::strcpy(pasta, "lixo");
        EXPECT_EQ(LeValorEmpresa("EF", "ACME", pasta, &codigo), caso.resultado);
        EXPECT_EQ(codigo, caso.codigo);
        EXPECT_STREQ(pasta, caso.pasta ? caso.pasta : "/acme/ef/");

        std::strcpy(pasta, "lixo");
        codigo = -1;
        // With missing values, the registry text names just subkeys of QK Sistemas. They make the
        // parent key exist, so the answer is the missing value's code and not the missing key's.
        EXPECT_EQ(LePastaRelatoriosCodigo(pasta, &codigo), caso.resultado);
        EXPECT_EQ(codigo, caso.codigo);
        EXPECT_STREQ(pasta, caso.pasta ? caso.pasta : "/rel/");

        std::strcpy(pasta, "lixo");
        codigo = -1;
        EXPECT_EQ(LePastaIndice(pasta, &codigo), caso.resultado);
        EXPECT_EQ(codigo, caso.codigo);
        EXPECT_STREQ(pasta, caso.pasta ? caso.pasta : "/ind/");
    }
}

// The completed "/acme/" takes 7 bytes with its terminator and fits in 8. In 6 the stored "/acme"
// would fit, but the completed folder does not. The code is the one for a missing value, so a
// caller cannot tell the two apart.
TEST(PastasRegistro, ACompanyValueThatDoesNotFitIsAMissingValue)
{
    RegistryFixture registro;
    Registro(registro.path(), "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas\\Empresas\\ACME]\n\"EF\"=\"/acme\"\n");
    char pasta[8];
    int codigo = -1;
    EXPECT_TRUE(LeValorEmpresa("EF", "ACME", pasta, &codigo, sizeof pasta));
    EXPECT_STREQ(pasta, "/acme/");
    EXPECT_FALSE(LeValorEmpresa("EF", "ACME", pasta, &codigo, 6));
    EXPECT_EQ(codigo, ERRO_VALOR_AUSENTE);
    EXPECT_STREQ(pasta, "");
}

// ---- Company folders ----

const std::string kEmpresas = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Empresas]\n"
                              "\"CP\"=\"/empresas/cp\"\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Empresas\\ACME]\n"
                              "\"CP\"=\"/dados/acme/cp\"\n"
                              "\"DF\"=\"/dados/acme/df/\"\n"
                              "\"EF\"=\"\"\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Empresas\\ACME\\Filial]\n"
                              "\"CP\"=\"/dados/filial/cp\"\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Empresas\\Sem DF]\n"
                              "\"CP\"=\"/dados/semdf\"\n";

// The product picks the value name inside the company's key: 15 reads CP, 1 reads DF and 6 reads
// EF. The Empresas key and ACME\Filial also hold a CP, so an empty company or one with a backslash
// would return a folder if the name were simply joined to the path.
TEST(QKFolders, PastaEmpresaReadsTheModuleCodeOfTheCompanysKey)
{
    RegistryFixture registro;
    Registro(registro.path(), kEmpresas);
    const struct {
        int produto;
        const char* empresa;
        const char* pasta;
    } casos[] = {
        {15, "ACME", "/dados/acme/cp/"},
        {15, "acme", "/dados/acme/cp/"},   // the registry ignores case
        {1, "ACME", "/dados/acme/df/"},
        {6, "ACME", ""},                   // empty value
        {2, "ACME", ""},                   // missing value
        {15, "OUTRA", ""},                 // missing key
        // A company is one key: a '\' never reaches another key.
        {15, "ACME\\Filial", ""},
        {15, "\\ACME", ""},
        {15, "ACME\\", ""},
        {15, "", ""},
        {15, nullptr, ""},
        // Module codes cover products 1 to 22.
        {23, "ACME", ""},
        {0, "ACME", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.produto << " " << (caso.empresa ? caso.empresa : "(null)"));
        EXPECT_EQ(PastaEmpresa(caso.produto, caso.empresa), caso.pasta);
        if (caso.produto != 23) {   // the library's getter serves product 23 (below)
            EXPECT_EQ(QKGetCompanyFolder(caso.produto, caso.empresa), caso.pasta);
        }
    }
}

// Product 23 takes product 1's completed DF folder and adds NFe/, so "/dados/acme/df/" becomes
// "/dados/acme/df/NFe/". Without DF the result must stay empty, not a bare NFe/.
TEST(QKFolders, CompanyFolderOfTheNFeProductIsProductOnesWithNFe)
{
    RegistryFixture registro;
    Registro(registro.path(), kEmpresas);
    EXPECT_EQ(QKGetCompanyFolder(23, "ACME"), "/dados/acme/df/NFe/");
    EXPECT_EQ(QKGetCompanyFolder(23, "Sem DF"), "");

    const struct {
        // Matched without regard to case, as cp and nf show; a null or unknown code fails.
        const char* codigo;
        const char* empresa;
        // TRUE means the value was found, even if empty like EF. A missing value, a missing
        // company and an unknown code give FALSE with an empty folder.
        BOOL resultado;
        const char* pasta;
    } casos[] = {
        {"CP", "ACME", TRUE, "/dados/acme/cp/"},
        {"cp", "ACME", TRUE, "/dados/acme/cp/"},
        {"nf", "ACME", TRUE, "/dados/acme/df/NFe/"},
        {"EF", "ACME", TRUE, ""},
        {"CN", "ACME", FALSE, ""},
        {"XX", "ACME", FALSE, ""},
        {"CP", "OUTRA", FALSE, ""},
        {"CP", "ACME\\Filial", FALSE, ""},
        {nullptr, "ACME", FALSE, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << (caso.codigo ? caso.codigo : "(null)") << " " << caso.empresa);
        std::string pasta = "lixo";
        EXPECT_EQ(QKReadCompanyFolderByCode(caso.codigo, caso.empresa, pasta), caso.resultado);
        EXPECT_EQ(pasta, caso.pasta);
    }
}

// ---- Product and index folders ----

TEST(QKFolders, ProductFolderIsThePathOfTheProductsKey)
{
    // The parent key has a Path too, so a product that has no key must not fall back to /nao/esta.
    // ZT Fiscal has its key but no Path, which fails like a missing key.
    RegistryFixture registro;
    Registro(registro.path(), "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas]\n\"Path\"=\"/nao/esta\"\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\ZT Patrimonial]\n\"Path\"=\"/opt/cp\"\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Quarel Empresarial]\n\"Path\"=\"/opt/df/\"\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\ZT Fiscal]\n");
    const struct {
        int produto;
        const char* codigo;
        const char* pasta;
        int resultado;
    } casos[] = {
        {15, "cp", "/opt/cp/", 0},
        {1, "DF", "/opt/df/", 0},
        {23, "NF", "/opt/df/", 0},   // NF-e reads product 1
        {6, "EF", "", QK_ERRO_REGISTRO},
        {2, "CN", "", QK_ERRO_REGISTRO},
        {0, "XX", "", QK_ERRO_REGISTRO},
        {28, "", "", QK_ERRO_REGISTRO},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        EXPECT_EQ(QKGetProductFolder(caso.produto), caso.pasta);
        std::string pasta = "lixo";
        EXPECT_EQ(QKReadProductFolder(caso.codigo, pasta), caso.resultado);
        EXPECT_EQ(pasta, caso.pasta);
        char buffer[MAX_PATH] = "lixo";
        EXPECT_EQ(QKReadProductFolderInto(caso.codigo, buffer), caso.resultado);
        EXPECT_STREQ(buffer, caso.pasta);
    }
    // "/opt/cp/" has 8 characters and needs 9 with the terminator, so this buffer is one short.
    char pequeno[8] = "lixo";
    EXPECT_EQ(QKReadProductFolderInto("CP", pequeno, 8), QK_ERRO_REGISTRO);
    EXPECT_STREQ(pequeno, "");
}

// Stricter than the code getters above: an empty value is an error here, while LePastaIndice
// accepts the same value with code 0. Code that moves from one to the other changes its behaviour
// on an empty QKIndice.
TEST(QKFolders, IndexFolderNeedsTheKeyAndANonEmptyValue)
{
    RegistryFixture registro;
    const struct {
        const char* descricao;
        std::string corpo;
        int codigo;
        const char* pasta;
    } casos[] = {
        {"present", "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas\\Quarel Empresarial]\n\"QKIndice\"=\"/ind\"\n", 0,
         "/ind/"},
        {"empty", "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas\\Quarel Empresarial]\n\"QKIndice\"=\"\"\n",
         QK_ERRO_REGISTRO, ""},
        {"missing value", "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas\\Quarel Empresarial]\n", QK_ERRO_REGISTRO, ""},
        {"missing key", "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas]\n", QK_ERRO_REGISTRO, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        Registro(registro.path(), caso.corpo);
        std::string pasta = "lixo";
        EXPECT_EQ(QKReadIndexFolder(pasta), caso.codigo);
        EXPECT_EQ(pasta, caso.pasta);
        EXPECT_EQ(QKIndexFolder(), caso.pasta);
    }
}

// ---- Another machine's registry ----

TEST(QKFolders, AnotherMachineIsReadFromItsOwnFile)
{
    RegistryFixture registro;
    Registro(registro.path(), "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas]\n\"Relatorios\"=\"/local/rel\"\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Empresas\\ACME]\n\"CP\"=\"/local/acme\"\n");
    // The same values lead to other folders here, so an answer shows which registry was read.
    // Mensagens exists just in this one, for the last check.
    Registro(registro.machinePath("SRV"),
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas]\n\"Relatorios\"=\"/srv/rel\"\n\"Mensagens\"=\"/srv/msg/\"\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Empresas\\ACME]\n\"CP\"=\"/srv/acme\"\n\"DF\"=\"/srv/df\"\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\ZT Patrimonial]\n\"Path\"=\"/srv/cp\"\n");
    const struct {
        // Null and empty select the local registry; a name works with or without the leading
        // backslashes. A machine without a registry file gives empty folders, not the local ones.
        const char* maquina;
        const char* relatorios;
        const char* empresa;
    } casos[] = {
        {nullptr, "/local/rel/", "/local/acme/"},
        {"", "/local/rel/", "/local/acme/"},
        {"SRV", "/srv/rel/", "/srv/acme/"},
        {"\\\\SRV", "/srv/rel/", "/srv/acme/"},
        {"OUTRA", "", ""},   // cannot be reached
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.maquina ? caso.maquina : "(null)");
        EXPECT_EQ(QKGetReportsFolder(caso.maquina), caso.relatorios);
        EXPECT_EQ(PastaRelatorios(caso.maquina), caso.relatorios);
        EXPECT_EQ(PastaEmpresa(15, "ACME", caso.maquina), caso.empresa);
        EXPECT_EQ(QKGetCompanyFolder(15, "ACME", caso.maquina), caso.empresa);
    }
    EXPECT_EQ(QKGetMessagesFolder("SRV"), "/srv/msg/");
    // The machine carries through to the derived folder: product 1's /srv/df is read on SRV and
    // then completed with NFe/.
    EXPECT_EQ(QKGetCompanyFolder(23, "ACME", "SRV"), "/srv/df/NFe/");
    EXPECT_EQ(QKGetProductFolder(15, "SRV"), "/srv/cp/");
    // The getters of this machine never look at another's.
    std::string pasta;
    EXPECT_EQ(QKReadMessagesFolder(pasta), QK_ERRO_REGISTRO);
}

// ---- Excel ----

TEST(PastasRegistro, VersaoExcelIsTheFirstInstallRootKeyThatExists)
{
    RegistryFixture registro;
    const struct {
        std::string chaves;
        // The lowest of 8, 9 and 10 that is present, or 0. Version 11 is not looked for, so alone
        // it gives 0.
        int versao;
    } casos[] = {
        {"", 0},
        {"9.0", 9},
        {"8.0 9.0 10.0", 8},
        {"10.0", 10},
        {"9.0 10.0", 9},
        {"11.0", 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.chaves);
        std::string corpo = "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Office]\n";
        // The spaces around list and version make this a whole-word match. The key alone is
        // enough, so no value is written under it.
        for (const char* versao : {"8.0", "9.0", "10.0", "11.0"})
            if ((" " + caso.chaves + " ").find(std::string(" ") + versao + " ") != std::string::npos)
                corpo += std::string("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Office\\") + versao +
                         "\\Excel\\InstallRoot]\n";
        Registro(registro.path(), corpo);
        EXPECT_EQ(VersaoExcel(), caso.versao);
    }
}

}   // namespace
