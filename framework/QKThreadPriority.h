// Holds the calling thread at a given priority while it lives: the report server runs each
// report with THREAD_PRIORITY_LOWEST and is back at its former priority when the guard is
// destroyed. Construction and destruction happen on the same thread.
//
// Where the process could not raise the thread back afterwards (no CAP_SYS_NICE and a hard
// RLIMIT_NICE too low), the platform leaves the priority as it is rather than lowering it
// for good; the thread is back at its former priority after the guard in every case.
#pragma once

#include "platform/win/Thread.h"

#include <cstdint>

class CQKThreadPriority {
public:
    explicit CQKThreadPriority(int prioridade);
    ~CQKThreadPriority();
    CQKThreadPriority(const CQKThreadPriority&) = delete;
    CQKThreadPriority& operator=(const CQKThreadPriority&) = delete;

private:
    std::int32_t m_prioridadeSalva;   // the thread's priority at construction
};
