// Running a program and collecting what it prints: the stand-in for CreateProcess with its
// standard output and error on an anonymous pipe.
//
// The program is started directly (posix_spawn with an argument vector, never through a
// shell), so every argument reaches it as one word, whatever characters it holds. Its
// standard output and standard error share one pipe that is read while the program runs,
// so a program that prints more than a pipe holds is never held back; its standard input
// is /dev/null. It runs in a process group of its own, and when it outlives the time limit
// the whole group is killed, so neither the program nor anything it started keeps the
// caller waiting.
#pragma once

#include "platform/win/WinTypes.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace qk::platform {

struct ProgramRun {
    bool started = false;    // false: the program could not be started (see error)
    DWORD error = ERROR_SUCCESS;   // Win32 code of what kept it from starting
    bool timedOut = false;   // killed at the time limit
    int exitCode = -1;       // its exit code; 128 + the signal when a signal ended it
    std::string output;      // standard output and error as written, at most the limit asked
};

// The largest output kept by default; what comes after it is read and dropped.
constexpr std::size_t kProgramOutputLimit = 64 * 1024;

// Runs `program` (looked up in PATH when it has no '/') with `arguments` after its own name,
// in the caller's environment and folder, and waits at most `timeLimit` for it to end.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeLimit, std::size_t outputLimit = kProgramOutputLimit);

// Starts `program` (a path) with `arguments` after its own name, in a session of its own, and
// does not wait for it (the stand-in for CreateProcess of a program that is shown and left
// running). It is never waited for by the caller and leaves no zombie behind: an intermediate
// process starts it and ends at once. False when the program could not be started (no such
// file, not executable) or no process could be made.
bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments);

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later takes the place of its standard input, output or error (a report
// written to standard output would otherwise land in that file). Called first thing in main.
// The descriptors that were closed: bit d for descriptor d.
unsigned OpenNullOnClosedStandardDescriptors();

}   // namespace qk::platform
