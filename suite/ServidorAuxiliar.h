// What the stand-in of the helper server was sent, for the tests of its callers.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

namespace qk::suite {

// One call that reached the stand-in: its slot, its text (slots 3 and 7) and its numbers in
// the order of the parameters (the block's six, then the others).
struct ChamadaAuxiliar {
    int slot = 0;
    std::string texto;
    std::vector<LONG> numeros;

    bool operator==(const ChamadaAuxiliar&) const = default;
};

// The calls of every stand-in object of the process, oldest first (an injected failure is
// not a call that reached it).
std::vector<ChamadaAuxiliar> ChamadasServidorAuxiliar();
void LimpaChamadasServidorAuxiliar();

}   // namespace qk::suite
