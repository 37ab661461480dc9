// The call a server thread is running, as COM lets the server ask about it.
#pragma once

#include "platform/win/WinTypes.h"

constexpr HRESULT RPC_E_CALL_CANCELED = MAKE_HRESULT_CODE(0x80010002u);   // the caller is gone
constexpr HRESULT RPC_S_CALLPENDING = MAKE_HRESULT_CODE(0x80010115u);     // the call goes on
constexpr HRESULT RPC_E_CALL_COMPLETE = MAKE_HRESULT_CODE(0x80010117u);   // no call is running

// Whether the client of the call this thread runs still waits for its answer:
// RPC_E_CALL_CANCELED once the client's session has ended (its process died or it closed
// the connection), so a long call can stop early; RPC_S_CALLPENDING while it waits;
// RPC_E_CALL_COMPLETE when the thread runs no call of a local client. One system call.
HRESULT CoTestCancel();
