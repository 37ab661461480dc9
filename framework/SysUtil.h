// The framework's system utilities: wrappers of Windows and COM services for the suite's
// programs.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

// The class identifier in registry form with braces, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
// (upper-case hexadecimal); empty when the system cannot give it.
std::string QKGetStringFromCLSID(REFCLSID clsid);
