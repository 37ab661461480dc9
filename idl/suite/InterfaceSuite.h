// What the interfaces of the suite's servers share. An interface is an abstract class whose
// virtual methods stand in the server's slot order (slots 0 to 2 are IUnknown's); a slot that
// this system never calls is still declared, so that the numbering holds, and answers
// E_NOTIMPL.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/win/Guid.h"
#include "platform/win/WinTypes.h"

// The result of a server's open call while the company's data are locked by another
// process for longer than the server waits (0x80070021): the data are there, but busy.
inline constexpr HRESULT RESULTADO_DADOS_OCUPADOS = HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION);

// A slot that no caller of this system uses.
#define QK_SLOT_LIVRE(n) \
    virtual HRESULT Livre##n() { return E_NOTIMPL; }
