// Everything the system's code calls of COM, in one include.
#pragma once

#include "platform/com/Activation.h"
#include "platform/com/CallContext.h"
#include "platform/com/ClassObjects.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Security.h"
#include "platform/com/TaskMemory.h"
#include "platform/com/Unknown.h"
#include "platform/win/Bstr.h"
#include "platform/win/Guid.h"
