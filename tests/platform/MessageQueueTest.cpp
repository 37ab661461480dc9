/*
 * Checks a thread's message queue: posting messages and tasks to it, ending its loop with WM_QUIT,
 * and watching a socket from that loop. A helper starts a thread that makes its queue, publishes
 * its id and then pumps messages; tests post to that id and join the thread before they read its
 * plain fields. Two tests pump the calling thread's own queue instead, and two use the id of a
 * thread that ended without making one.
 */
#include "platform/win/MessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <future>
#include <thread>
#include <vector>

namespace {

// A thread with a queue that runs its loop until WM_QUIT, keeping the messages it got.
struct LoopThread {
    std::promise<DWORD> id;
    std::vector<UINT> messages;
    std::vector<DWORD> taskThreads;
    WPARAM exitCode = 0;
    std::thread thread;

    // Returns only once the new thread has a queue and has handed over its id, so a test can post
    // at once; a thread without a queue would refuse the post.
    LoopThread()
    {
        auto ready = id.get_future();
        thread = std::thread([this] {
            qk::platform::EnsureMessageQueue();
            id.set_value(GetCurrentThreadId());
            MSG msg;
            // GetMessage gives 0 for WM_QUIT and -1 for an error, so a plain truth test would go
            // on looping after an error. WM_QUIT is therefore not kept among the messages; its
            // wParam becomes the exit code.
            while (GetMessage(&msg, nullptr, 0, 0) > 0) {
                messages.push_back(msg.message);
                DispatchMessage(&msg);
            }
            exitCode = msg.wParam;
        });
        threadId = ready.get();
    }
    // Waits for the loop to end, so WM_QUIT must be on its way before the object goes out of
    // scope. The check passes over a thread the test has already joined.
    ~LoopThread()
    {
        if (thread.joinable())
            thread.join();
    }
    DWORD threadId = 0;
};

TEST(MessageQueueTest, PostedMessagesArriveInOrderAndWmQuitEndsTheLoop)
{
    LoopThread loop;
    EXPECT_TRUE(PostThreadMessage(loop.threadId, WM_USER + 1, 0, 0));
    EXPECT_TRUE(PostThreadMessage(loop.threadId, WM_USER + 2, 0, 0));
    EXPECT_TRUE(PostThreadMessage(loop.threadId, WM_QUIT, 7, 0));
    // The loop's thread fills the fields without a lock; only after the join may they be read
    // here.
    loop.thread.join();
    EXPECT_EQ(loop.messages, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(loop.exitCode, 7u);
}

TEST(MessageQueueTest, TasksRunOnTheQueuesThreadInOrder)
{
    LoopThread loop;
    std::vector<int> order;
    std::atomic<DWORD> ranOn{0};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(qk::platform::PostThreadTask(loop.threadId, [&order, &ranOn, i] {
            order.push_back(i);
            ranOn = GetCurrentThreadId();
        }));
    // PostQuitMessage acts on the calling thread, so it travels as a task to run on the loop's
    // thread. Being last, it lets the three tasks before it run.
    ASSERT_TRUE(qk::platform::PostThreadTask(loop.threadId, [] { PostQuitMessage(3); }));
    loop.thread.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ranOn.load(), loop.threadId);
    EXPECT_EQ(loop.exitCode, 3u);
}

TEST(MessageQueueTest, PostQuitMessageComesAfterTheMessagesPostedBefore)
{
    qk::platform::EnsureMessageQueue();
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_APP, 1, 2));
    PostQuitMessage(5);
    // Posted after the quit request, yet taken before it: WM_QUIT is handed out once no posted
    // message waits, so the order is WM_APP, WM_APP + 1, WM_QUIT.
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_APP + 1, 0, 0));
    MSG msg{};
    EXPECT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_APP);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    EXPECT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_APP + 1);
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5u);
}

TEST(MessageQueueTest, AFilterTakesOnlyItsRange)
{
    qk::platform::EnsureMessageQueue();
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0));
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_APP, 0, 0));
    MSG msg{};
    // The range WM_APP to WM_APP passes over the older WM_USER, which stays queued for the next
    // call, where 0, 0 means no filter.
    EXPECT_GT(GetMessage(&msg, nullptr, WM_APP, WM_APP), 0);
    EXPECT_EQ(msg.message, WM_APP);
    EXPECT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_USER);
}

TEST(MessageQueueTest, AThreadWithoutQueueTakesNoPost)
{
    std::atomic<DWORD> id{0};
    std::thread ended([&] { id = GetCurrentThreadId(); });
    ended.join();
    EXPECT_FALSE(PostThreadMessage(id, WM_USER, 0, 0));
    EXPECT_FALSE(qk::platform::PostThreadTask(id, [] {}));
    MSG msg{};
    EXPECT_EQ(GetMessage(nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(GetMessage(&msg, reinterpret_cast<HWND>(1), 0, 0), -1);
}

TEST(MessageQueueTest, AWatchedDescriptorIsReadOnTheLoopsThreadWhenBytesArrive)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    LoopThread loop;
    std::mutex mutex;
    std::string read;
    std::atomic<DWORD> readOn{0};
    const auto lido = [&] {
        std::lock_guard lock(mutex);
        return read;
    };
    // Polls every 5 ms for at most 2000 rounds, about 10 seconds, and returns the last text seen,
    // so a timeout shows as a failed comparison and not as a hang.
    const auto espera = [&](const std::string& texto) {
        for (int i = 0; i < 2000 && lido() != texto; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return lido();
    };
    const std::uint64_t watch = qk::platform::WatchDescriptor(loop.threadId, pair[0], [&] {
        char bytes[64];
        ssize_t got;
        // Drains what has arrived and stops when nothing is left. A blocking read would hold up
        // the loop and the tasks queued on it.
        while ((got = ::recv(pair[0], bytes, sizeof bytes, MSG_DONTWAIT)) > 0) {
            std::lock_guard lock(mutex);
            read.append(bytes, static_cast<std::size_t>(got));
        }
        readOn = GetCurrentThreadId();
    });
    ASSERT_NE(watch, 0u);
    ASSERT_EQ(::send(pair[1], "abc", 3, 0), 3);
    EXPECT_EQ(espera("abc"), "abc");
    EXPECT_EQ(readOn.load(), loop.threadId);
    // Posted tasks go on beside the watch, and new bytes are reported again.
    std::atomic<bool> ran{false};
    ASSERT_TRUE(qk::platform::PostThreadTask(loop.threadId, [&] { ran = true; }));
    ASSERT_EQ(::send(pair[1], "de", 2, 0), 2);
    EXPECT_EQ(espera("abcde"), "abcde");

    // Once the watch ends, the descriptor is left alone.
    qk::platform::UnwatchDescriptor(loop.threadId, watch);
    ASSERT_EQ(::send(pair[1], "f", 1, 0), 1);
    std::atomic<bool> flushed{false};
    // Posted after the byte was sent, so once it has run the loop has had a turn with "f" waiting
    // in the socket.
    ASSERT_TRUE(qk::platform::PostThreadTask(loop.threadId, [&] { flushed = true; }));
    for (int i = 0; i < 1000 && !flushed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(PostThreadMessage(loop.threadId, WM_QUIT, 0, 0));
    loop.thread.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(read, "abcde");
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(MessageQueueTest, AThreadWithoutQueueWatchesNothing)
{
    std::atomic<DWORD> id{0};
    std::thread ended([&] { id = GetCurrentThreadId(); });
    ended.join();
    EXPECT_EQ(qk::platform::WatchDescriptor(id, 0, [] {}), 0u);
    qk::platform::UnwatchDescriptor(id, 1);   // harmless
}

}   // namespace
