/*
 * Checks that thread priority calls accept only the calling thread's handle and known levels, and
 * that refused calls leave the priority as it was.
 */
#include "platform/win/Thread.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Thread, RefusesUnknownLevelsAndOtherThreads)
{
    std::thread([] {
        HANDLE outra = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(1234));
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
        EXPECT_EQ(GetThreadPriority(outra), THREAD_PRIORITY_ERROR_RETURN);
        EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
        EXPECT_EQ(SetThreadPriority(outra, THREAD_PRIORITY_LOWEST), FALSE);
        // 3 and -3 lie just outside the levels around normal, THREAD_PRIORITY_LOWEST (-2) to
        // THREAD_PRIORITY_HIGHEST (2).
        EXPECT_EQ(SetThreadPriority(GetCurrentThread(), 3), FALSE);
        EXPECT_EQ(SetThreadPriority(GetCurrentThread(), -3), FALSE);
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
        EXPECT_EQ(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL), TRUE);
    }).join();
}
