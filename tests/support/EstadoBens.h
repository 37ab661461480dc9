// The tests' view of the asset listing's run state: references to what the tests read and set
// of one report before its run. The report names the accessor as a friend.
#pragma once

#include "ZTCPGeradorS/reports/bens/MABens.h"

#include <cstdint>
#include <functional>

class EstadoTesteBens {
public:
    explicit EstadoTesteBens(CMABens& r) : observadorErros(r.observadorErros) {}

    // Told of each error text the run hands to the print engine's error hook.
    std::function<void(std::int32_t, const char*, std::int32_t)>& observadorErros;
};

inline EstadoTesteBens Estado(CMABens& r)
{
    return EstadoTesteBens(r);
}
