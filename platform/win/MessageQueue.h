// The message queue of a thread, as the system's server programs use it: a thread's main
// loop gets messages (GetMessage) and dispatches them (DispatchMessage) until WM_QUIT;
// another thread posts to it (PostThreadMessage), the thread itself asks to quit
// (PostQuitMessage). There are no windows: a message's hwnd is always null.
//
// A thread has a queue from its first GetMessage (or EnsureMessageQueue) until it ends;
// posting to a thread without one fails. Besides plain messages, the platform posts tasks
// (PostThreadTask): a task is run by the DispatchMessage of the message that carries it, on
// the queue's own thread. A thread's loop also watches descriptors (WatchDescriptor): its
// GetMessage waits on the posted messages and on those descriptors together, and a
// descriptor that can be read comes as a message whose DispatchMessage calls the watch's
// function. The COM server side reads its local clients' calls that way and answers them on
// the apartment's thread itself; calls from other machines arrive on the transport's threads
// and are posted as tasks. Either way the objects of a single-threaded apartment are only
// ever touched by its thread.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <functional>

using HWND = void*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct POINT {
    LONG x;
    LONG y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;   // milliseconds since the system started, when the message was posted
    POINT pt;
};
using LPMSG = MSG*;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// The calling thread's id (its kernel thread id).
DWORD GetCurrentThreadId();

// Waits for the next message whose number is within [filterMin, filterMax] (both 0: any)
// and removes it. Returns 0 for WM_QUIT (its wParam is the exit code), -1 for a null msg
// or a window handle, otherwise nonzero. A quit asked by PostQuitMessage comes once no
// posted message is left.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Nothing to translate without a keyboard: FALSE.
BOOL TranslateMessage(const MSG* msg);
// Runs the task a message of PostThreadTask carries; other messages have no window to go
// to and are ignored (0).
LRESULT DispatchMessage(const MSG* msg);
// Posts a message to the queue of thread `threadId`; FALSE when that thread has no queue.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the calling thread's loop to end: its GetMessage gives WM_QUIT with the exit code
// once the messages posted before are gone.
void PostQuitMessage(int exitCode);

namespace qk::platform {

// Gives the calling thread its queue now, so that others can post to it before its loop
// starts.
void EnsureMessageQueue();

// Posts a task to thread `threadId`'s queue; the thread runs it when it dispatches the
// message. False (the task dropped) when the thread has no queue. A task never dispatched
// is destroyed with the queue when its thread ends.
bool PostThreadTask(DWORD threadId, std::function<void()> task);

// Watches descriptor `fd` (non-blocking reads) from thread `threadId`'s loop: when new bytes
// arrive on it, or its peer hangs up, the thread's GetMessage gives a message whose
// DispatchMessage calls `ready` on that thread. Bytes already waiting are not reported again:
// `ready` reads until a read comes short (or would block). A report may come when the bytes
// were already read. Posted messages come first. The watch's id; 0 when the thread has no
// queue or the descriptor cannot be watched.
std::uint64_t WatchDescriptor(DWORD threadId, int fd, std::function<void()> ready);
// Whether the watch is reported also when its descriptor can be written again (it could not
// take more before): on, `ready` comes as well once the peer has taken enough of what was
// written; off (as a watch starts), only for reading. False when there is no such watch.
bool WatchWritable(DWORD threadId, std::uint64_t watch, bool writable);
// Ends a watch, from any thread, before its descriptor is closed. A report of it not yet
// dispatched is dropped; a `ready` call under way goes on.
void UnwatchDescriptor(DWORD threadId, std::uint64_t watch);

}   // namespace qk::platform
