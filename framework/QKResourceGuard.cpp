/*
 * Swaps the class library's resource handle for a scope; nested guards must end in reverse order
 * of creation.
 */
#include "framework/QKResourceGuard.h"

CQKResourceGuard::CQKResourceGuard(LPCSTR moduleName) : CQKResourceGuard(GetModuleHandle(moduleName)) {}

CQKResourceGuard::CQKResourceGuard(HINSTANCE module) : m_hAnterior(AfxGetResourceHandle())
{
    if (module)
        AfxSetResourceHandle(module);
}

CQKResourceGuard::~CQKResourceGuard() { AfxSetResourceHandle(m_hAnterior); }
