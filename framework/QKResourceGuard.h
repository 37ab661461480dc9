// Makes another module's resources current while the guard lives, and puts the earlier
// resource handle back when it ends.
#pragma once

#include "platform/win/Library.h"
#include "platform/win/WinTypes.h"

class CQKResourceGuard {
public:
    // The module of that name, as loaded in the process. A module that is not loaded leaves
    // the current handle in place: a null handle would leave the class library with no
    // resources at all.
    explicit CQKResourceGuard(LPCSTR moduleName);
    // The given module; null leaves the current handle in place, as above.
    explicit CQKResourceGuard(HINSTANCE module);
    ~CQKResourceGuard();

    CQKResourceGuard(const CQKResourceGuard&) = delete;
    CQKResourceGuard& operator=(const CQKResourceGuard&) = delete;

private:
    HINSTANCE m_hAnterior;   // the handle current at construction
};
