#include "EmpresaTeste.h"

#include "platform/registry/Registry.h"
#include "platform/win/Hooks.h"
#include "suite/BancoSuite.h"
#include "suite/RecordTables.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"

#include <sqlite3.h>

namespace qk::test {

void GravaRegistro(const std::string& chave, const char* nome, const std::string& valor)
{
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, chave.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                             nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(handle, nome, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                            static_cast<DWORD>(valor.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

std::string TextoEm(const void* registro, std::size_t offset, std::size_t largura)
{
    return suite::TextoCampo(static_cast<const char*>(registro) + offset, largura);
}

EmpresaTeste::EmpresaTeste()
{
    GravaRegistro(std::string("SOFTWARE\\QK Sistemas\\Empresas\\") + kEmpresa, "CP", pasta_.str());
    const std::string arquivo = (pasta_ / suite::kArquivoBanco).string();
    if (sqlite3_open(arquivo.c_str(), &banco_) != SQLITE_OK)
        ADD_FAILURE() << "cannot create " << arquivo;
    // The stand-ins' connection holds its shared lock for a few milliseconds after a read;
    // like every connection of the suite, this one waits for it.
    sqlite3_busy_timeout(banco_, 5000);
    // What the test writes through this connection (the tables, each case's rows) need not
    // survive a power cut: without a sync per statement a case no longer waits for the disk
    // some hundred times. The stand-ins' own connections keep SQLite's default.
    Sql("PRAGMA synchronous = OFF");
    Sql(suite::RecordTablesSql());
    suite::RegistraServidores();
}

EmpresaTeste::~EmpresaTeste()
{
    suite::RemoveServidores();
    suite::ClearCallFailures();
    com::ClearCreateFailures();
    sqlite3_close(banco_);
}

void EmpresaTeste::Sql(const std::string& latin1)
{
    char* erro = nullptr;
    const int rc = sqlite3_exec(banco_, platform::Latin1ToUtf8(latin1).c_str(), nullptr, nullptr, &erro);
    const std::string mensagem = erro ? erro : "";
    sqlite3_free(erro);
    EXPECT_EQ(rc, SQLITE_OK) << mensagem << "\n" << latin1;
}

}   // namespace qk::test
