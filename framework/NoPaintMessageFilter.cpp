#include "framework/NoPaintMessageFilter.h"

#include <memory>

BOOL CNoPaintMessageFilter::OnMessagePending(const MSG*) { return FALSE; }

void QKSetNoPaintMessageFilter()
{
    if (!qk::com::HasThreadObject())
        return;
    // The old filter goes first, so that it is revoked before the new one registers.
    qk::com::SetThreadMessageFilter(nullptr);
    auto filtro = std::make_unique<CNoPaintMessageFilter>();
    CNoPaintMessageFilter* novo = filtro.get();
    qk::com::SetThreadMessageFilter(std::move(filtro));
    novo->Register();
    novo->EnableBusyDialog(FALSE);
    novo->EnableNotRespondingDialog(FALSE);
}
