// The class library's COM message filter and the thread object's slot for it. A filter
// decides what the thread does with the messages that arrive while one of its outgoing calls
// waits. The class library keeps a thread object for each of its threads; here a thread has
// one once it has entered an apartment.
#pragma once

#include "platform/win/MessageQueue.h"
#include "platform/win/WinTypes.h"

#include <memory>

class COleMessageFilter {
public:
    COleMessageFilter() = default;
    COleMessageFilter(const COleMessageFilter&) = delete;
    COleMessageFilter& operator=(const COleMessageFilter&) = delete;
    virtual ~COleMessageFilter();   // revokes the filter when it is registered

    // Makes this the calling thread's filter for COM; FALSE when another one is registered.
    BOOL Register();
    void Revoke();
    bool IsRegistered() const { return registered_; }

    // The dialogs shown when the called server stays busy, or does not answer.
    void EnableBusyDialog(BOOL enable = TRUE) { busyDialog_ = enable != FALSE; }
    void EnableNotRespondingDialog(BOOL enable = TRUE) { notRespondingDialog_ = enable != FALSE; }
    bool IsBusyDialogEnabled() const { return busyDialog_; }
    bool IsNotRespondingDialogEnabled() const { return notRespondingDialog_; }

    // A message arrived while an outgoing call waits: TRUE when the filter handled it. The
    // class library's own would dispatch the waiting paint messages; there are no windows
    // here, so it dispatches nothing.
    virtual BOOL OnMessagePending(const MSG* msg);

private:
    bool registered_ = false;
    bool busyDialog_ = true;
    bool notRespondingDialog_ = true;
};

namespace qk::com {

// True when the calling thread has a thread object (it entered an apartment).
bool HasThreadObject();
// The thread object's filter (null when none); the thread object owns it.
COleMessageFilter* ThreadMessageFilter();
// Gives the thread object a new filter, deleting the one it had.
void SetThreadMessageFilter(std::unique_ptr<COleMessageFilter> filter);
// The filter registered for COM on the calling thread (null when none).
COleMessageFilter* RegisteredMessageFilter();

}   // namespace qk::com
