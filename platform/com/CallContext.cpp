/*
 * Turns the transport's call state into COM codes; a hung-up caller is tested first.
 */
#include "platform/com/CallContext.h"

#include "platform/com/transport/Transport.h"

HRESULT CoTestCancel()
{
    if (qk::com::transport::CallerHungUp())
        return RPC_E_CALL_CANCELED;
    return qk::com::transport::InCall() ? RPC_S_CALLPENDING : RPC_E_CALL_COMPLETE;
}
