// What the test import library writes through the pointer it is given, so that the tests see
// the arguments that reached it.
#pragma once

#include <cstdint>

struct ChamadaImportacao {
    int chamadas = 0;
    std::uint8_t tipo = 0;   // the 8-bit kind (ZEZU only)
    std::uint16_t numero = 0;
    char texto[64] = {};
};
