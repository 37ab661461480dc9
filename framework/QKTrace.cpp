/*
 * Forwards the text to the platform's trace, dropping file and line.
 */
#include "framework/QKTrace.h"

#include "platform/win/Hooks.h"

void Trace(const char* texto, const char*, int)
{
    qk::platform::Trace(texto ? texto : "");
}
