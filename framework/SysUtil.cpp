#include "framework/SysUtil.h"

#include "platform/com/TaskMemory.h"
#include "platform/win/Bstr.h"

std::string QKGetStringFromCLSID(REFCLSID clsid)
{
    LPOLESTR text = nullptr;
    if (FAILED(StringFromCLSID(clsid, &text)))
        return {};
    std::string result = qk::WideToLatin1(text);
    CoTaskMemFree(text);
    return result;
}
