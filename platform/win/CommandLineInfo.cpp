/*
 * Splits an argument vector into switches and plain arguments, passing each to a virtual handler.
 */
#include "platform/win/CommandLineInfo.h"

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL /*last*/)
{
    // Later plain arguments are dropped; an empty one leaves the name open for the next.
    if (!flag && param && m_strFileName.empty())
        m_strFileName = param;
}

void ParseCommandLine(CCommandLineInfo& info, int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* param = argv[i] ? argv[i] : "";
        BOOL flag = FALSE;
        if (param[0] == '-' || param[0] == '/') {
            flag = TRUE;
            ++param;
        }
        info.ParseParam(param, flag, i == argc - 1);
    }
}
