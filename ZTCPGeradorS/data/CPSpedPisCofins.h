// The PIS/COFINS listing: the credits of the assets as the tax listing groups them. The
// chart-level report creates one on demand during its run and deletes it through its virtual
// destructor with itself.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

#include <vector>

class CCPSpedPisCofins {
public:
    CCPSpedPisCofins() = default;
    virtual ~CCPSpedPisCofins();
    CCPSpedPisCofins(const CCPSpedPisCofins&) = delete;
    CCPSpedPisCofins& operator=(const CCPSpedPisCofins&) = delete;

    // The server interfaces the listing reads, held once connected.
    std::vector<qk::com::ComPtr<IUnknown>> m_servidores;
};
