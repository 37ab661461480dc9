// The framework's clock: every reading of the current time goes through the local time of
// the machine, which an installation can shift by a fixed amount (the environment setting
// "QK_DATETIME") so that all its programs run at another date.
#pragma once

#include "platform/win/WinTypes.h"

// Seconds since 1 January 1970 (UTC) of the current local time; 0 when the moment does not
// fit in 32 bits (from 2038 on) or the local time cannot be read.
LONG QKNowAsTime32();
