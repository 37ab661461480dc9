// Thread priority, as the system asks for it: the Windows relative levels of a thread.
//
// Here a level is a nice value of the thread (Linux keeps one per thread), relative to the
// nice value the thread had when its priority was first read or set; that starting value is
// the thread's normal level. One nice step per level: TIME_CRITICAL -7, HIGHEST -2,
// ABOVE_NORMAL -1, NORMAL 0, BELOW_NORMAL +1, LOWEST +2, IDLE +7, held to the range -20..19.
// Linux shares a busy processor among its runnable threads by weight, and each nice step
// changes a thread's weight by about 1.25 times: a thread at LOWEST that shares a processor
// with one busy thread of normal priority gets about 39% of it (50% at NORMAL), so a loaded
// machine slows it in proportion. A large step would all but stop it instead (at +10 it gets
// about 9% of such a processor).
//
// A thread without CAP_SYS_NICE can lower its nice value only as far as RLIMIT_NICE allows
// (20 - limit), so a lowered thread may be unable to come back. SetThreadPriority therefore
// refuses (FALSE, level unchanged) to lower a thread that could not return to its current
// level; on the way back it raises the soft RLIMIT_NICE up to the hard one when needed.
// Only the calling thread is supported (GetCurrentThread's pseudo handle).
#pragma once

#include "platform/win/WinTypes.h"

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// Pseudo handle of the calling thread.
HANDLE GetCurrentThread();

// The level last set on the thread (THREAD_PRIORITY_NORMAL before any);
// THREAD_PRIORITY_ERROR_RETURN for any handle but the calling thread's.
int GetThreadPriority(HANDLE thread);

// Sets one of the levels above; FALSE for another level, another thread, a raise the process
// may not make, or a lowering it could not undo.
BOOL SetThreadPriority(HANDLE thread, int priority);

// Brings the calling thread to nice 0, the normal priority (at a program's start, before it
// makes any thread: the whole process), raising the soft RLIMIT_NICE up to the hard one when
// the way up needs it; the thread's levels are counted from there on. 0 when it is at nice 0,
// else the errno of the refusal (EPERM or EACCES: no CAP_SYS_NICE and no room in the hard
// RLIMIT_NICE).
int RestoreNormalPriority();
