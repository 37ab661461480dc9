#include "platform/win/MessageQueue.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// The message number that carries a task (in the range Windows gives registered messages),
// and the one that reports a watched descriptor (its lParam is the watch's id).
constexpr UINT kTaskMessage = 0xC0DE;
constexpr UINT kDescriptorMessage = 0xC0DF;

// The epoll key of the queue's own wake-up descriptor (watch ids start at 1).
constexpr std::uint64_t kWakeKey = 0;

DWORD TickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// A thread's queue: posted messages and tasks, and the descriptors its loop watches. The
// owning thread sleeps in epoll_wait on an eventfd (written by a poster only while the owner
// sleeps) and the watched descriptors, so one wait serves both.
class Queue {
public:
    Queue()
        : epoll_(::epoll_create1(EPOLL_CLOEXEC)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (epoll_ >= 0 && wake_ >= 0) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = kWakeKey;
            ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
        }
    }
    ~Queue()
    {
        if (wake_ >= 0)
            ::close(wake_);
        if (epoll_ >= 0)
            ::close(epoll_);
    }
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    void Post(const MSG& msg, std::function<void()> task = {})
    {
        std::lock_guard lock(mutex_);
        if (task)
            tasks_.emplace(static_cast<LPARAM>(msg.lParam), std::move(task));
        messages_.push_back(msg);
        WakeLocked();
    }

    void PostQuit(int exitCode)
    {
        std::lock_guard lock(mutex_);
        quitCode_ = exitCode;
        WakeLocked();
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
            if (Matches(kDescriptorMessage, filterMin, filterMax)) {
                while (!readyWatches_.empty()) {
                    const std::uint64_t id = readyWatches_.front();
                    readyWatches_.pop_front();
                    if (watches_.count(id)) {
                        MSG msg{};
                        msg.message = kDescriptorMessage;
                        msg.lParam = static_cast<LPARAM>(id);
                        msg.time = TickCount();
                        return msg;
                    }
                }
            }
            WaitLocked(lock);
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

    std::uint64_t Watch(int fd, std::function<void()> ready)
    {
        std::lock_guard lock(mutex_);
        if (epoll_ < 0 || !ready)
            return 0;
        const std::uint64_t id = ++lastWatchId_;
        auto watch = std::make_shared<WatchEntry>(WatchEntry{fd, std::move(ready)});
        epoll_event event{};
        event.events = kWatchEvents;
        event.data.u64 = id;
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0)
            return 0;
        watches_.emplace(id, std::move(watch));
        return id;
    }

    bool WatchWritable(std::uint64_t id, bool writable)
    {
        std::lock_guard lock(mutex_);
        const auto it = watches_.find(id);
        if (it == watches_.end())
            return false;
        epoll_event event{};
        event.events = kWatchEvents | (writable ? EPOLLOUT : 0u);
        event.data.u64 = id;
        return ::epoll_ctl(epoll_, EPOLL_CTL_MOD, it->second->fd, &event) == 0;
    }

    void Unwatch(std::uint64_t id)
    {
        std::shared_ptr<WatchEntry> ended;   // its function is destroyed without the lock
        {
            std::lock_guard lock(mutex_);
            const auto it = watches_.find(id);
            if (it == watches_.end())
                return;
            ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->second->fd, nullptr);
            ended = std::move(it->second);
            watches_.erase(it);
        }
    }

    // Calls the watch's function.
    void RunWatch(std::uint64_t id)
    {
        std::shared_ptr<WatchEntry> watch;
        {
            std::lock_guard lock(mutex_);
            const auto it = watches_.find(id);
            if (it == watches_.end())
                return;
            watch = it->second;
        }
        watch->ready();
    }

private:
    struct WatchEntry {
        int fd;
        std::function<void()> ready;
    };

    // Reported when new bytes arrive (or the peer hangs up), not while bytes wait: the watch's
    // function reads what is there, and a report without bytes (one that came while an earlier
    // one waited to be dispatched) finds nothing to read.
    static constexpr std::uint32_t kWatchEvents = EPOLLIN | EPOLLRDHUP | EPOLLET;

    static bool Matches(UINT message, UINT filterMin, UINT filterMax)
    {
        if (filterMin == 0 && filterMax == 0)
            return true;
        return message >= filterMin && message <= filterMax;
    }

    void WakeLocked()
    {
        if (!sleeping_)
            return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof(one));
        sleeping_ = false;   // one wake-up is enough
    }

    // Sleeps until a post or a watched descriptor wakes the thread; with the lock released.
    void WaitLocked(std::unique_lock<std::mutex>& lock)
    {
        sleeping_ = true;
        lock.unlock();
        epoll_event events[16];
        int count = ::epoll_wait(epoll_, events, 16, -1);
        lock.lock();
        sleeping_ = false;
        for (int i = 0; i < count; ++i) {
            if (events[i].data.u64 == kWakeKey) {
                std::uint64_t drained = 0;
                [[maybe_unused]] const auto got = ::read(wake_, &drained, sizeof(drained));
            } else {
                readyWatches_.push_back(events[i].data.u64);
            }
        }
    }

    const int epoll_;
    const int wake_;
    std::mutex mutex_;
    bool sleeping_ = false;
    std::deque<MSG> messages_;
    std::unordered_map<LPARAM, std::function<void()>> tasks_;
    LPARAM lastTaskId_ = 0;
    std::optional<int> quitCode_;
    std::unordered_map<std::uint64_t, std::shared_ptr<WatchEntry>> watches_;
    std::deque<std::uint64_t> readyWatches_;
    std::uint64_t lastWatchId_ = 0;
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
    if (!msg)
        return 0;
    if (msg->message == kTaskMessage) {
        if (auto task = tQueue.Get().TakeTask(msg->lParam))
            task();
    } else if (msg->message == kDescriptorMessage) {
        tQueue.Get().RunWatch(static_cast<std::uint64_t>(msg->lParam));
    }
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

std::uint64_t WatchDescriptor(DWORD threadId, int fd, std::function<void()> ready)
{
    const auto queue = FindQueue(threadId);
    return queue ? queue->Watch(fd, std::move(ready)) : 0;
}

bool WatchWritable(DWORD threadId, std::uint64_t watch, bool writable)
{
    const auto queue = FindQueue(threadId);
    return queue && queue->WatchWritable(watch, writable);
}

void UnwatchDescriptor(DWORD threadId, std::uint64_t watch)
{
    if (const auto queue = FindQueue(threadId))
        queue->Unwatch(watch);
}

}   // namespace qk::platform
