/*
 * Composes the two texts of an event log entry and writes it. QKReportEvent sets up the log file
 * on its first call, opens the source, gets the second text from QKEventDetail and closes the
 * source once the entry is reported.
 */
#include "framework/QKReportEvent.h"

#include "framework/SysUtil.h"
#include "platform/win/ErrorText.h"
#include "platform/registry/EventLogFile.h"
#include "platform/win/Module.h"

#include <cstdio>
#include <mutex>

namespace {

// Room of the original buffers, without the NUL.
constexpr std::size_t kMessageTextLength = 254;
constexpr DWORD kProgramPathSize = MAX_PATH;   // at most 259 characters

}   // namespace

std::string QKEventDetail(REFCLSID clsid, HRESULT hr)
{
    // The message is cut to 254 characters: one of 300 loses its last 46.
    std::string mensagem = qk::platform::SystemMessageText(static_cast<DWORD>(hr));
    if (mensagem.size() > kMessageTextLength)
        mensagem.resize(kMessageTextLength);

    char programa[kProgramPathSize] = "";
    // When the path cannot be read, the event still goes out with nothing after "Programa: ".
    if (GetModuleFileName(nullptr, programa, kProgramPathSize) == 0)
        programa[0] = '\0';

    char codigo[16];
    std::snprintf(codigo, sizeof codigo, "%X", static_cast<unsigned>(hr));
    return std::string("\nHR: 0x") + codigo + " (" + mensagem + ")\nCLSID: " + QKGetStringFromCLSID(clsid) +
           "\nPrograma: " + programa + "\n";
}

void QKReportEvent(REFCLSID clsid, HRESULT hr, WORD tipo, const std::string& texto)
{
    // The programs' events go to the file the registry names, besides syslog.
    static std::once_flag arquivo;
    // Threads that arrive during the first call wait here until the setup is done, so none reports
    // ahead of it.
    std::call_once(arquivo, qk::platform::UseRegistryEventLogFile);
    HANDLE fonte = RegisterEventSource(nullptr, QK_EVENT_SOURCE);
    if (!fonte)
        return;
    const std::string detalhe = QKEventDetail(clsid, hr);
    // These pointers borrow from `texto` and `detalhe`, which must both outlive the ReportEvent
    // call.
    LPCSTR textos[2] = {texto.c_str(), detalhe.c_str()};
    ReportEvent(fonte, tipo, 0, static_cast<DWORD>(hr), nullptr, 2, 0, textos, nullptr);
    DeregisterEventSource(fonte);
}
