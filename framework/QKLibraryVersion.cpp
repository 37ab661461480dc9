/*
 * Gives the version as a number and a text from one pair of constants.
 */
#include "framework/QKLibraryVersion.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kVersaoMaior = 5;
constexpr int kVersaoMenor = 27;

}   // namespace

int QKLibraryVersion()
{
    return kVersaoMaior * 100 + kVersaoMenor;
}

const char* QKLibraryVersionText()
{
    // Built at the first call and kept, so the returned pointer stays valid.
    static const std::string texto = [] {
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "%d.%02d", kVersaoMaior, kVersaoMenor);
        return std::string(buffer);
    }();
    return texto.c_str();
}
