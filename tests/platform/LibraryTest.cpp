/*
 * Tests the Win32 library calls against the C library, which is loaded in any case and so needs no
 * test library of its own. Its path is asked of the dynamic linker at run time, and the load,
 * symbol lookup and release are then checked along with the error codes for what is refused or
 * missing.
 */
#include "platform/win/Library.h"

#include "platform/win/Errors.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <string>

namespace {

std::string CaminhoLibc()
{
    Dl_info info{};
    // Any address inside a module identifies it, so the path fits whatever system the test runs
    // on.
    dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &info);
    return info.dli_fname ? info.dli_fname : "";
}

TEST(LoadLibrary, TakesAFullPathAndNeverABareName)
{
    const std::string libc = CaminhoLibc();
    ASSERT_EQ(libc.front(), '/');
    const HMODULE biblioteca = LoadLibrary(libc.c_str());
    ASSERT_NE(biblioteca, nullptr);
    EXPECT_NE(GetProcAddress(biblioteca, "gnu_get_libc_version"), nullptr);
    // Cleared first, so the code read afterwards can only come from the failed call.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(biblioteca, "FazImportacaoZEZU"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(biblioteca));

    // The same library by its bare name would be found in the search path: refused.
    const std::string nome = libc.substr(libc.rfind('/') + 1);
    // Relative paths are refused as well as bare names. The cast gives the null the same type as
    // the others, which the braced list needs.
    for (const char* caminho : {nome.c_str(), "./libc.so.6", "", static_cast<const char*>(nullptr)}) {
        SetLastError(0);
        EXPECT_EQ(LoadLibrary(caminho), nullptr) << (caminho ? caminho : "(null)");
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
    EXPECT_EQ(LoadLibrary("/nao/existe/QKImportacao.dll"), nullptr);
}

TEST(GetModuleHandle, FindsLoadedModulesOnly)
{
    EXPECT_NE(GetModuleHandle(nullptr), nullptr) << "the program";
    EXPECT_NE(GetModuleHandle(CaminhoLibc().c_str()), nullptr);
    SetLastError(0);
    EXPECT_EQ(GetModuleHandle("/nao/existe/QKRecursos.so"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}   // namespace
