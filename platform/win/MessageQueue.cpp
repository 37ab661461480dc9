#include "platform/win/MessageQueue.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// The message number that carries a task (in the range Windows gives registered messages).
constexpr UINT kTaskMessage = 0xC0DE;

DWORD TickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

class Queue {
public:
    void Post(const MSG& msg, std::function<void()> task = {})
    {
        {
            std::lock_guard lock(mutex_);
            if (task)
                tasks_.emplace(static_cast<LPARAM>(msg.lParam), std::move(task));
            messages_.push_back(msg);
        }
        ready_.notify_one();
    }

    void PostQuit(int exitCode)
    {
        {
            std::lock_guard lock(mutex_);
            quitCode_ = exitCode;
        }
        ready_.notify_one();
    }

    MSG Get(UINT filterMin, UINT filterMax)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            for (auto it = messages_.begin(); it != messages_.end(); ++it) {
                if (Matches(it->message, filterMin, filterMax)) {
                    const MSG msg = *it;
                    messages_.erase(it);
                    return msg;
                }
            }
            if (quitCode_) {
                MSG quit{};
                quit.message = WM_QUIT;
                quit.wParam = static_cast<WPARAM>(*quitCode_);
                quit.time = TickCount();
                quitCode_.reset();
                return quit;
            }
            ready_.wait(lock);
        }
    }

    std::function<void()> TakeTask(LPARAM id)
    {
        std::lock_guard lock(mutex_);
        const auto it = tasks_.find(id);
        if (it == tasks_.end())
            return {};
        auto task = std::move(it->second);
        tasks_.erase(it);
        return task;
    }

    LPARAM NextTaskId()
    {
        std::lock_guard lock(mutex_);
        return ++lastTaskId_;
    }

private:
    static bool Matches(UINT message, UINT filterMin, UINT filterMax)
    {
        if (filterMin == 0 && filterMax == 0)
            return true;
        return message >= filterMin && message <= filterMax;
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<MSG> messages_;
    std::unordered_map<LPARAM, std::function<void()>> tasks_;
    LPARAM lastTaskId_ = 0;
    std::optional<int> quitCode_;
};

struct Queues {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<Queue>> byThread;
};

Queues& AllQueues()
{
    // Never destroyed: threads may end (and drop their queue) during the process's exit.
    static Queues* queues = new Queues;
    return *queues;
}

std::shared_ptr<Queue> FindQueue(DWORD threadId)
{
    std::lock_guard lock(AllQueues().mutex);
    const auto it = AllQueues().byThread.find(threadId);
    return it == AllQueues().byThread.end() ? nullptr : it->second;
}

// The calling thread's queue, made on first use and dropped from the table when the thread
// ends (the tasks still in it are destroyed then, on this thread).
class ThreadQueue {
public:
    Queue& Get()
    {
        if (!queue_) {
            queue_ = std::make_shared<Queue>();
            threadId_ = GetCurrentThreadId();
            std::lock_guard lock(AllQueues().mutex);
            AllQueues().byThread[threadId_] = queue_;
        }
        return *queue_;
    }
    ~ThreadQueue()
    {
        if (!queue_)
            return;
        std::lock_guard lock(AllQueues().mutex);
        AllQueues().byThread.erase(threadId_);
    }

private:
    std::shared_ptr<Queue> queue_;
    DWORD threadId_ = 0;
};
thread_local ThreadQueue tQueue;

MSG MakeMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = TickCount();
    return msg;
}

}   // namespace

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg || hwnd)
        return -1;
    *msg = tQueue.Get().Get(filterMin, filterMax);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* /*msg*/)
{
    return FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg || msg->message != kTaskMessage)
        return 0;
    if (auto task = tQueue.Get().TakeTask(msg->lParam))
        task();
    return 0;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto queue = FindQueue(threadId);
    if (!queue)
        return FALSE;
    queue->Post(MakeMessage(message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    tQueue.Get().PostQuit(exitCode);
}

namespace qk::platform {

void EnsureMessageQueue()
{
    tQueue.Get();
}

bool PostThreadTask(DWORD threadId, std::function<void()> task)
{
    const auto queue = FindQueue(threadId);
    if (!queue || !task)
        return false;
    queue->Post(MakeMessage(kTaskMessage, 0, queue->NextTaskId()), std::move(task));
    return true;
}

}   // namespace qk::platform
