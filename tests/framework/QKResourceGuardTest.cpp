/*
 * Checks that a resource guard switches the current resource module for its scope and restores the
 * earlier one at the end, also when guards are nested. A module that is not loaded, or a null
 * handle, must leave the current one in place.
 */
#include "framework/QKResourceGuard.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <gnu/libc-version.h>

namespace {

TEST(CQKResourceGuard, MakesTheModuleCurrentAndPutsTheEarlierOneBack)
{
    const HINSTANCE programa = AfxGetResourceHandle();
    ASSERT_NE(programa, nullptr) << "the program's resources are current at start";
    Dl_info info{};
    // The C library is already loaded, so asking which file holds one of its functions yields a
    // second module without shipping one for the test.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &info), 0);
    const HMODULE biblioteca = GetModuleHandle(info.dli_fname);
    ASSERT_NE(biblioteca, nullptr);
    // With equal handles the checks below could not tell a switch from no switch.
    ASSERT_NE(biblioteca, programa);
    {
        CQKResourceGuard porNome(info.dli_fname);
        EXPECT_EQ(AfxGetResourceHandle(), biblioteca);
        {
            CQKResourceGuard porHandle(programa);
            EXPECT_EQ(AfxGetResourceHandle(), programa);
        }
        EXPECT_EQ(AfxGetResourceHandle(), biblioteca) << "guards nest";
    }
    EXPECT_EQ(AfxGetResourceHandle(), programa);
}

TEST(CQKResourceGuard, AModuleThatIsNotLoadedLeavesTheCurrentOne)
{
    const HINSTANCE programa = AfxGetResourceHandle();
    {
        CQKResourceGuard guarda("/nao/existe/QKRecursos.so");
        EXPECT_EQ(AfxGetResourceHandle(), programa);
        CQKResourceGuard nulo(static_cast<HINSTANCE>(nullptr));
        EXPECT_EQ(AfxGetResourceHandle(), programa);
    }
    EXPECT_EQ(AfxGetResourceHandle(), programa);
}

}   // namespace
