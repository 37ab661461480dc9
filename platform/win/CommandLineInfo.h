// The command-line record of a dialog program and the parser that fills it: each argument
// after the program's name goes to ParseParam in order, a switch ('-' or '/' first) with that
// character removed and the switch flag set, the last one with the last flag set.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

class CCommandLineInfo {
public:
    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;
    CCommandLineInfo(const CCommandLineInfo&) = delete;
    CCommandLineInfo& operator=(const CCommandLineInfo&) = delete;

    // The standard handling: the first argument that is not a switch is the file name; the
    // switches are the program's own business.
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);

    std::string m_strFileName;
};

// Passes argv[1] .. argv[argc - 1] to info.ParseParam.
void ParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv);
