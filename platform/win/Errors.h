// Win32 error codes for the C library's errno values, so that file failures reach the
// system's callers as the codes they compare with and quote.
#pragma once

#include "platform/win/WinTypes.h"

namespace qk::platform {

DWORD Win32ErrorFromErrno(int error);

}   // namespace qk::platform
