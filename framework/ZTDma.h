// CZTDma: the program's own day value, a CQKDma with a virtual destructor (so it can be
// owned through a base pointer); it adds nothing else. A new one holds no date.
#pragma once

#include "framework/QKDma.h"

class CZTDma : public CQKDma {
public:
    CZTDma();
    CZTDma(const CZTDma&) = default;
    CZTDma& operator=(const CZTDma&) = default;
    virtual ~CZTDma();
};
