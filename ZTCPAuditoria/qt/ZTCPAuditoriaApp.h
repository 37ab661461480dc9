// The audit tool's application: the command line read, the audit window run modally; without
// a company only the message that the audit is started from the suite.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

class CZTCPAuditoriaApp {
public:
    // Always FALSE: the program ends when it returns.
    BOOL InitInstance(int argc, const char* const* argv);

    std::string m_sEmpresa;
    WORD m_hUsuario = 0;
    LONG m_lSecao = 0;
};
