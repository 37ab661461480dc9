// Win32 error codes for the C library's errno values, so that file failures reach the
// system's callers as the codes they compare with and quote; and the calling thread's last
// error, which the Win32-style functions of this layer set when they fail.
#pragma once

#include "platform/win/WinTypes.h"

namespace qk::platform {

DWORD Win32ErrorFromErrno(int error);

}   // namespace qk::platform

// The calling thread's last error code (0 until a function of the layer sets it).
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
