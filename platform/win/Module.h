// The program's own file.
#pragma once

#include "platform/win/WinTypes.h"

// The full path of the running program's file (only the program itself: a null module).
// The path is cut to size - 1 characters and ended with a NUL; the result is the number of
// characters copied, or size when the path was cut, and 0 on failure (a module other than
// null, no buffer, or a path the system cannot give).
DWORD GetModuleFileName(HANDLE module, LPSTR fileName, DWORD size);
