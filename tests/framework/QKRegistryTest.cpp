/*
 * Exercises the registry class and the one-shot functions on registries kept as text files.
 * RegistryFixture gives the path of the local file and of the files of other machines, and cases
 * either write such a file by hand or fill it through the API. The class holds one open key at a
 * time and may carry a machine name, which decides the file its calls reach. The one-shot
 * functions take the root, key, value and machine in each call, so they also serve to check what
 * the class has written.
 */
#include "framework/QKRegistry.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qk::test::ReadFile;
using qk::test::RegistryFixture;
using qk::test::WriteFile;

// Goes in front of each registry file written by hand here; the blank line parts it from the first
// key.
const std::string kCabecalhoRegistro = "Windows Registry Editor Version 5.00\n\n";
constexpr const char* kChave = "SOFTWARE\\QK Sistemas\\Teste";

// Stores the bytes exactly as given under any type, which allows texts without a final NUL or with
// one in the middle. A NUL is stored only if it is counted in bytes. Returns the first error, and
// writes nothing when the key cannot be created.
LONG GravaBruto(const char* nome, DWORD tipo, const std::string& bytes)
{
    CQKRegistry chave;
    LONG erro = chave.Create(HKEY_LOCAL_MACHINE, kChave);
    if (erro == ERROR_SUCCESS)
        erro = RegSetValueEx(chave.GetKey(), nome, 0, tipo, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size()));
    return erro;
}

TEST(CQKRegistry, WriteEmptyFalseSkipsZeroEmptyAndAbsentValues)
{
    const struct {
        BOOL escreveVazio;
        bool criados;
    } casos[] = {{TRUE, true}, {FALSE, false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.escreveVazio);
        // Made anew for each row, so the values written in the first do not add to the count in
        // the second.
        RegistryFixture registro;
        CQKRegistry chave;
        ASSERT_EQ(chave.Create(HKEY_LOCAL_MACHINE, kChave), ERROR_SUCCESS);
        chave.SetWriteEmpty(caso.escreveVazio);
        EXPECT_EQ(chave.GetWriteEmpty(), caso.escreveVazio);
        // A skipped write still reports success, so the caller cannot tell it from a real one by
        // the result; only the value count below shows it.
        EXPECT_EQ(chave.SetString("Vazio", ""), ERROR_SUCCESS);
        EXPECT_EQ(chave.SetString("Ausente", nullptr), ERROR_SUCCESS);
        EXPECT_EQ(chave.SetDWORD("Zero", 0), ERROR_SUCCESS);
        EXPECT_EQ(chave.SetBinary("Nada", nullptr, 0), ERROR_SUCCESS);
        // The four empty writes above give four values or none.
        EXPECT_EQ(chave.GetValueCount(), caso.criados ? 4u : 0u);
        // What is not empty is written either way.
        EXPECT_EQ(chave.SetString("Texto", "Relatórios"), ERROR_SUCCESS);
        EXPECT_EQ(chave.SetDWORD("Numero", 7), ERROR_SUCCESS);
        const BYTE bytes[] = {1, 0, 2};
        EXPECT_EQ(chave.SetBinary("Bytes", bytes, 3), ERROR_SUCCESS);
        EXPECT_EQ(chave.QueryString("Texto"), "Relatórios");
        EXPECT_EQ(chave.QueryType("Texto"), REG_SZ);
        EXPECT_EQ(chave.QueryDWORD("Numero"), 7u);
        EXPECT_EQ(chave.QueryType("Numero"), REG_DWORD);
        BYTE lidos[8] = {};
        // Holds the size of the buffer on the way in and the number of bytes read on the way out,
        // here 8 and then 3.
        DWORD tamanho = sizeof lidos;
        EXPECT_EQ(chave.QueryBinary("Bytes", lidos, &tamanho), ERROR_SUCCESS);
        EXPECT_EQ(tamanho, 3u);
        // Compared with an explicit length, because the middle byte is zero and would end a C
        // string after the first.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(lidos), 3), std::string("\1\0\2", 3));
        if (caso.criados) {
            EXPECT_EQ(chave.QueryType("Vazio"), REG_SZ);
            EXPECT_EQ(chave.QueryType("Ausente"), REG_SZ);
            // The null text was stored as an empty value. The value therefore exists, and the
            // default is not used.
            EXPECT_EQ(chave.QueryString("Ausente", "padrão"), "");
        }
    }
}

TEST(CQKRegistry, QueryStringReadsTheStoredBytesUpToTheFirstNul)
{
    RegistryFixture registro;
    // Needed for the rows that expand %QKTESTE_PASTA%, and removed at the end of the case so that
    // it does not reach others.
    setenv("QKTESTE_PASTA", "/srv/qk", 1);
    // The explicit lengths keep the NULs that building from a plain literal would cut off:
    // "%QKTESTE_PASTA%/rel" has 19 characters, plus one NUL makes 20. Expansion needs both the
    // REG_EXPAND_SZ type and expande as TRUE; with one of them missing the text stays as stored.
    const struct {
        const char* nome;
        DWORD tipo;
        std::string bytes;
        BOOL expande;
        const char* texto;
    } casos[] = {
        {"ComNul", REG_SZ, std::string("abc\0", 4), FALSE, "abc"},
        {"SemNul", REG_SZ, "abc", FALSE, "abc"},
        {"NulNoMeio", REG_SZ, std::string("ab\0cd\0", 6), FALSE, "ab"},
        {"Vazio", REG_SZ, std::string(1, '\0'), FALSE, ""},
        {"Expansivel", REG_EXPAND_SZ, std::string("%QKTESTE_PASTA%/rel\0", 20), TRUE, "/srv/qk/rel"},
        {"NaoExpandido", REG_EXPAND_SZ, std::string("%QKTESTE_PASTA%/rel\0", 20), FALSE, "%QKTESTE_PASTA%/rel"},
        {"SoTextoExpande", REG_SZ, std::string("%QKTESTE_PASTA%\0", 16), TRUE, "%QKTESTE_PASTA%"},
        {"Numero", REG_DWORD, std::string("AB\0\0", 4), FALSE, "AB"},   // types are not checked
    };
    for (const auto& caso : casos)
        ASSERT_EQ(GravaBruto(caso.nome, caso.tipo, caso.bytes), ERROR_SUCCESS) << caso.nome;
    CQKRegistry chave;
    ASSERT_EQ(chave.OpenLocalMachine(kChave), ERROR_SUCCESS);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(chave.QueryString(caso.nome, nullptr, caso.expande), caso.texto);
        // The one-shot read must agree with the class. The default given here must not show up,
        // since the values exist, even the empty one.
        EXPECT_EQ(QKReadRegistryString(HKEY_LOCAL_MACHINE, kChave, caso.nome, "padrão", caso.expande, nullptr),
                  caso.texto);
    }
    // A missing value gives the default, or an empty text.
    EXPECT_EQ(chave.QueryString("Falta", "padrão"), "padrão");
    EXPECT_EQ(chave.QueryString("Falta"), "");
    // 0 is the answer for a value that does not exist.
    EXPECT_EQ(chave.QueryType("Falta"), 0u);
    EXPECT_EQ(chave.QueryDWORD("Falta", 42), 42u);
    // The stored bytes are 61 62 63 00, and the lowest comes first, which gives 0x00636261.
    EXPECT_EQ(chave.QueryDWORD("ComNul", 42), 0x00636261u);   // any four bytes are a number
    EXPECT_EQ(chave.QueryDWORD("NulNoMeio", 42), 42u);        // six bytes are not
    // A missing key is treated like a missing value: the default comes back, or an empty text when
    // the default is null.
    EXPECT_EQ(QKReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Falta", "x", "padrão", FALSE, nullptr), "padrão");
    EXPECT_EQ(QKReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Falta", "x", nullptr, FALSE, nullptr), "");
    unsetenv("QKTESTE_PASTA");
}

TEST(CQKRegistry, EnumeratesNamesInOrderAndDeletesAllValues)
{
    RegistryFixture registro;
    CQKRegistry chave;
    ASSERT_EQ(chave.Create(HKEY_LOCAL_MACHINE, kChave), ERROR_SUCCESS);
    for (const char* nome : {"Um", "Dois", "Três"})
        ASSERT_EQ(chave.SetString(nome, "x"), ERROR_SUCCESS);
    // Created in the order Zeta, Alfa but listed as Alfa, Zeta below: subkeys come sorted, while
    // values keep the order in which they were written.
    for (const char* nome : {"Zeta", "Alfa"}) {
        CQKRegistry sub;
        ASSERT_EQ(sub.Create(HKEY_LOCAL_MACHINE, (std::string(kChave) + "\\" + nome).c_str()), ERROR_SUCCESS);
    }
    // The leftover entry shows that the list is emptied before it is filled.
    std::vector<std::string> nomes = {"lixo"};
    chave.EnumValues(nomes);
    EXPECT_EQ(nomes, (std::vector<std::string>{"Um", "Dois", "Três"}));
    EXPECT_EQ(chave.GetValueCount(), 3u);
    chave.EnumSubKeys(nomes);
    EXPECT_EQ(nomes, (std::vector<std::string>{"Alfa", "Zeta"}));
    EXPECT_EQ(chave.GetSubKeyCount(), 2u);

    EXPECT_EQ(chave.DeleteKey("Zeta"), ERROR_SUCCESS);
    EXPECT_EQ(chave.GetSubKeyCount(), 1u);
    EXPECT_EQ(chave.DeleteValue("Dois"), ERROR_SUCCESS);
    // Deleting the same value again reports that it is not there.
    EXPECT_EQ(chave.DeleteValue("Dois"), ERROR_FILE_NOT_FOUND);
    chave.DeleteAllValues();
    EXPECT_EQ(chave.GetValueCount(), 0u);

    // A closed key lists nothing.
    CQKRegistry fechada;
    // Filled again to show that the list is emptied even when there is no open key to read.
    nomes = {"lixo"};
    fechada.EnumValues(nomes);
    EXPECT_TRUE(nomes.empty());
    EXPECT_EQ(fechada.GetSubKeyCount(), 0u);
}

TEST(CQKRegistry, OpenUserAndMachineJoinTheSuitesKey)
{
    RegistryFixture registro;
    WriteFile(registro.path(), kCabecalhoRegistro +
                                   "[HKEY_CURRENT_USER\\Software\\QK Sistemas\\Quarel Empresarial]\n\"U\"=\"usuario\"\n"
                                   "[HKEY_LOCAL_MACHINE\\Software\\QK Sistemas\\Quarel Empresarial]\n\"M\"=\"maquina\"\n");
    // A name with or without a leading backslash must reach the same key, as the join leaves just
    // one separator.
    const struct {
        const char* nome;
    } nomes[] = {{"Quarel Empresarial"}, {"\\Quarel Empresarial"}};
    for (const auto& caso : nomes) {
        SCOPED_TRACE(caso.nome);
        CQKRegistry chave;
        ASSERT_EQ(chave.OpenUser(caso.nome), ERROR_SUCCESS);
        EXPECT_EQ(chave.QueryString("U"), "usuario");
        // The same object is opened again without a Close; from here on it reads the machine's key
        // in place of the user's.
        ASSERT_EQ(chave.OpenMachine(caso.nome), ERROR_SUCCESS);
        EXPECT_EQ(chave.QueryString("M"), "maquina");
    }
    // Read only unless asked: a read-only key refuses a write.
    CQKRegistry chave;
    // Without the second argument the key can be read but not written, as the next line shows.
    ASSERT_EQ(chave.OpenMachine("Quarel Empresarial"), ERROR_SUCCESS);
    EXPECT_EQ(chave.SetString("Novo", "x"), ERROR_ACCESS_DENIED);
    ASSERT_EQ(chave.OpenMachine("Quarel Empresarial", TRUE), ERROR_SUCCESS);
    EXPECT_EQ(chave.SetString("Novo", "x"), ERROR_SUCCESS);

    ASSERT_EQ(chave.CreateUser("Outro Produto"), ERROR_SUCCESS);
    EXPECT_EQ(chave.SetDWORD("N", 5), ERROR_SUCCESS);
    // Read back by its full path, which shows where CreateUser put the key and that it was open
    // for writing.
    EXPECT_EQ(QKReadRegistryDWORD(HKEY_CURRENT_USER, "Software\\QK Sistemas\\Outro Produto", "N", 0, nullptr), 5u);
    ASSERT_EQ(chave.CreateMachine("Outro Produto"), ERROR_SUCCESS);
    EXPECT_EQ(chave.OpenMachine("Falta"), ERROR_FILE_NOT_FOUND);
    // A failed open leaves the object closed; it does not fall back to the key CreateMachine had
    // opened just before.
    EXPECT_FALSE(chave.IsOpen());
}

TEST(CQKRegistry, PredefinedRootKeysAreNeverClosed)
{
    RegistryFixture registro;
    CQKRegistry chave(HKEY_LOCAL_MACHINE);
    chave.Close();
    // Close leaves a predefined root in place, while Detach below hands it back and empties the
    // object.
    EXPECT_EQ(chave.GetKey(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(chave.Detach(), HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(chave.IsOpen());

    // Attach takes a key without opening; Detach gives it up unclosed.
    HKEY aberta = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kChave, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &aberta, nullptr),
              ERROR_SUCCESS);
    {
        // The inner block ends the object's life before the handle is checked again.
        CQKRegistry outra;
        outra.Attach(aberta);
        EXPECT_EQ(outra.SetString("Valor", "x"), ERROR_SUCCESS);
        // Without this the object would still own the handle at the end of the block.
        EXPECT_EQ(outra.Detach(), aberta);
    }
    // Success here means that the handle was still valid, and the caller is the one to close it.
    EXPECT_EQ(RegCloseKey(aberta), ERROR_SUCCESS);   // still open after the object went

    CQKRegistry reiniciada("SRV");
    reiniciada.SetWriteEmpty(FALSE);
    // Brings back both settings: empty values are written again, and the machine name is dropped.
    // No file for SRV exists in this case, so the open below can only succeed on the local
    // registry.
    reiniciada.Reset();
    EXPECT_EQ(reiniciada.GetWriteEmpty(), TRUE);
    EXPECT_EQ(reiniciada.OpenLocalMachine("SOFTWARE"), ERROR_SUCCESS);   // the local machine again
}

TEST(CQKRegistry, AnotherMachinesRegistryIsItsFileBesideTheLocalOne)
{
    RegistryFixture registro;
    // This file has the SYSTEM key and the next one lacks it; that difference is what
    // QKTestRemoteRegistry reports at the end.
    WriteFile(registro.machinePath("SRV"), kCabecalhoRegistro + "[HKEY_LOCAL_MACHINE\\SYSTEM]\n"
                                                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas]\n\"Relatorios\"=\"/srv\"\n");
    WriteFile(registro.machinePath("SEMSYSTEM"), kCabecalhoRegistro + "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n");

    CQKRegistry remota("SRV");
    HKEY raiz = nullptr;
    ASSERT_EQ(remota.ConnectRoot(HKEY_LOCAL_MACHINE, &raiz), ERROR_SUCCESS);
    // The root of another machine is a handle of its own, not the predefined value, so it is
    // closed after use.
    EXPECT_NE(raiz, HKEY_LOCAL_MACHINE);
    RegCloseKey(raiz);
    ASSERT_EQ(remota.OpenLocalMachine("SOFTWARE\\QK Sistemas"), ERROR_SUCCESS);
    EXPECT_EQ(remota.QueryString("Relatorios"), "/srv");

    CQKRegistry ausente("OUTRA");
    // A machine without a file counts as unreachable. Create gets the same error and does not
    // start a new registry for it.
    EXPECT_EQ(ausente.OpenLocalMachine("SOFTWARE"), ERROR_BAD_NETPATH);
    EXPECT_EQ(ausente.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\X"), ERROR_BAD_NETPATH);
    CQKRegistry local;
    EXPECT_EQ(local.ConnectRoot(HKEY_LOCAL_MACHINE, &raiz), ERROR_SUCCESS);
    // Without a machine name the predefined root itself comes back, and there is nothing to close.
    EXPECT_EQ(raiz, HKEY_LOCAL_MACHINE);

    // One-shot writes go to the machine's file, not to the local one.
    EXPECT_EQ(QKWriteRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", "Ajuda", "/ajuda", "SRV"),
              ERROR_SUCCESS);
    EXPECT_EQ(QKWriteRegistryDWORD(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", "N", 3, "SRV"), ERROR_SUCCESS);
    EXPECT_EQ(QKReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", "Ajuda", nullptr, FALSE, "SRV"),
              "/ajuda");
    EXPECT_EQ(QKReadRegistryDWORD(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", "N", 0, "SRV"), 3u);
    // The same value read without a machine name is missing, so the write above did not touch the
    // local registry.
    EXPECT_EQ(QKReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", "Ajuda", nullptr, FALSE, nullptr),
              "");
    // The file is read directly, which shows that the write has reached the disk and not just an
    // open key.
    EXPECT_NE(ReadFile(registro.machinePath("SRV")).find("/ajuda"), std::string::npos);
    EXPECT_EQ(QKDeleteRegistryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", "Ajuda", "SRV"), ERROR_SUCCESS);
    EXPECT_EQ(QKDeleteRegistryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", "Ajuda", "SRV"),
              ERROR_FILE_NOT_FOUND);
    // A missing key gives the same code as a missing value, so the caller cannot tell the two
    // apart.
    EXPECT_EQ(QKDeleteRegistryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Falta", "Ajuda", "SRV"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(QKWriteRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK", "A", "x", "OUTRA"), ERROR_BAD_NETPATH);

    EXPECT_EQ(QKTestRemoteRegistry("SRV"), ERROR_SUCCESS);
    // The machine name may come with its leading backslashes.
    EXPECT_EQ(QKTestRemoteRegistry("\\\\SRV"), ERROR_SUCCESS);
    // The machine's file is there but its SYSTEM key is not, hence a different error from the
    // unreachable machine below.
    EXPECT_EQ(QKTestRemoteRegistry("SEMSYSTEM"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(QKTestRemoteRegistry("OUTRA"), ERROR_BAD_NETPATH);
}

TEST(CQKRegistry, SerialPortsAreTheNonEmptyValuesInOrder)
{
    RegistryFixture registro;
    std::vector<std::string> portas = {"lixo"};
    // The key does not exist yet; the list must still come back empty, without the leftover entry.
    QKListSerialPorts(portas);
    EXPECT_TRUE(portas.empty());

    // Four backslashes in this literal are two in the file, where a pair stands for one, so the
    // value is named \Device\Serial1.
    WriteFile(registro.path(), kCabecalhoRegistro + "[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\n"
                                            "\"\\\\Device\\\\Serial1\"=\"COM2\"\n"
                                            "\"\\\\Device\\\\Serial9\"=\"\"\n"
                                            "\"\\\\Device\\\\Serial0\"=\"COM1\"\n");
    QKListSerialPorts(portas);
    // COM2 comes first because the file lists it first; neither value names nor ports are sorted.
    // The empty Serial9 is left out.
    EXPECT_EQ(portas, (std::vector<std::string>{"COM2", "COM1"}));
}

}   // namespace
