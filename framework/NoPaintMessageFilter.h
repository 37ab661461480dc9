// A COM message filter that dispatches nothing while an outgoing call of the thread waits,
// so that no window repaints itself in the middle of that call.
#pragma once

#include "platform/com/MessageFilter.h"

class CNoPaintMessageFilter : public COleMessageFilter {
public:
    BOOL OnMessagePending(const MSG* msg) override;   // FALSE: dispatches nothing
};

// When the calling thread has a thread object: deletes the filter it had, gives it a new
// CNoPaintMessageFilter, registers that with COM and switches off its busy and
// not-responding dialogs. The application-compatibility flag that the desktop sets beside
// (no ghost window for a program that stops answering) has no counterpart here.
void QKSetNoPaintMessageFilter();
