// Trace point of the report code: a diagnostic text (for example the key of a record that
// could not be found before going on with the next asset), with the source file and line.
// Nothing is written by default; the text goes to the trace hook of the platform
// (qk::platform::SetTraceHook), which tests install.
#pragma once

void Trace(const char* texto, const char* arquivo, int linha);
