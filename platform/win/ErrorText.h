// The system's message texts for result codes, as FormatMessage gives them from the system
// (no inserts, the line breaks of the message definition dropped), in the language of the
// suite's users: Brazilian Portuguese. Only the codes the system can meet are known.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

namespace qk::platform {

// The text for an HRESULT or a Win32 error code (an HRESULT of the Win32 facility gives the
// text of its Win32 code); empty when the system has none.
std::string SystemMessageText(DWORD messageId);

}   // namespace qk::platform
