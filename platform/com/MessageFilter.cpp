/*
 * Keeps two separate slots per thread, one owning a filter and one merely pointing at the filter
 * registered for COM, so storing a filter does not register it.
 */
#include "platform/com/MessageFilter.h"

#include "platform/com/Activation.h"

namespace {

thread_local std::unique_ptr<COleMessageFilter> threadFilter;
thread_local COleMessageFilter* registeredFilter = nullptr;

}   // namespace

COleMessageFilter::~COleMessageFilter() { Revoke(); }

BOOL COleMessageFilter::Register()
{
    if (registered_)
        return TRUE;
    // A second filter is refused, not swapped in: the first must be revoked before another can
    // register on this thread.
    if (registeredFilter)
        return FALSE;
    registeredFilter = this;
    registered_ = true;
    return TRUE;
}

void COleMessageFilter::Revoke()
{
    if (!registered_)
        return;
    if (registeredFilter == this)
        registeredFilter = nullptr;
    registered_ = false;
}

BOOL COleMessageFilter::OnMessagePending(const MSG*) { return FALSE; }

namespace qk::com {

bool HasThreadObject() { return CurrentApartment() != Apartment::None; }

COleMessageFilter* ThreadMessageFilter() { return threadFilter.get(); }

// Deleting the old filter revokes it through its destructor, so replacing this thread's registered
// filter leaves none registered until Register is called again.
void SetThreadMessageFilter(std::unique_ptr<COleMessageFilter> filter) { threadFilter = std::move(filter); }

COleMessageFilter* RegisteredMessageFilter() { return registeredFilter; }

}   // namespace qk::com
