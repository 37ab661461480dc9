/*
 * Checks that GetModuleFileName gives the running program's path, with the /proc/self/exe link as
 * the reference, and returns 0 for another module, a null buffer or a zero size.
 */
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(GetModuleFileName, GivesTheProgramPathCutToTheBuffer)
{
    const std::string programa = std::filesystem::read_symlink("/proc/self/exe").string();
    const DWORD tamanho = static_cast<DWORD>(programa.size());

    char inteiro[MAX_PATH * 4];
    EXPECT_EQ(GetModuleFileName(nullptr, inteiro, sizeof inteiro), tamanho);
    EXPECT_EQ(inteiro, programa);

    // Six bytes hold five characters and the terminator. The call returns the buffer size, 6, and
    // not the 5 characters copied, which is how a caller notices the cut.
    char curto[6] = "xxxxx";
    EXPECT_EQ(GetModuleFileName(nullptr, curto, sizeof curto), sizeof curto);   // cut
    EXPECT_EQ(std::string(curto), programa.substr(0, 5));

    int outroModulo = 0;
    EXPECT_EQ(GetModuleFileName(&outroModulo, inteiro, sizeof inteiro), 0u);
    EXPECT_EQ(GetModuleFileName(nullptr, nullptr, 10), 0u);
    EXPECT_EQ(GetModuleFileName(nullptr, curto, 0), 0u);
}

}   // namespace
