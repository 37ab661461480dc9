// The special depreciation rates of a report run: the rates that the suite keeps apart from
// the asset records, read on demand from two servers. A report holds one for its whole run;
// Libera (also done by the destructor) lets the servers and the rates go.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

#include <vector>

class CTrataTxEspecial {
public:
    CTrataTxEspecial() = default;
    // Releases through Libera.
    virtual ~CTrataTxEspecial();
    CTrataTxEspecial(const CTrataTxEspecial&) = delete;
    CTrataTxEspecial& operator=(const CTrataTxEspecial&) = delete;

    // Releases both servers and frees the rates; may run any number of times.
    void Libera();

    // The two servers the rate lookups read, held once a run connects them.
    qk::com::ComPtr<IUnknown> m_pServidorTaxas;
    qk::com::ComPtr<IUnknown> m_pServidorBens;
    // The rates read so far.
    std::vector<double> m_taxas;
};
