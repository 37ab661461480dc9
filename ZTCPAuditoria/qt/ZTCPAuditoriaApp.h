// The audit tool's application: the command line read, the audit window run modally; without
// a company only the message that the audit is started from the suite; with a company that
// is not in the registry (or whose data folder is missing), the message that says where it
// was looked for, and the exit status 1. Those messages go to standard error as well.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

class CZTCPAuditoriaApp {
public:
    // Always FALSE: the program ends when it returns.
    BOOL InitInstance(int argc, const char* const* argv);

    // What is wrong with the company (Latin-1), or empty when its data folder is there.
    static std::string ProblemaDaEmpresa(const std::string& empresa);

    // The command line checked as InitInstance checks it, without a window: when it is refused
    // (no company, a company that is not there) the text goes to standard error and the exit
    // status InitInstance would give is returned; -1 when it is good.
    static int RecusaSemJanela(int argc, const char* const* argv);

    // The program's exit status once InitInstance returned.
    int m_codigoSaida = 0;

    std::string m_sEmpresa;
    WORD m_hUsuario = 0;
    LONG m_lSecao = 0;
};
