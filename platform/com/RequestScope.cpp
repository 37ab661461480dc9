/*
 * Keeps the open scopes as a process-wide chain, linked by outer_ with g_current as the innermost,
 * under one mutex. The static notes write to the innermost scope, while the accessors read the
 * scope they are called on. An ending scope unlinks itself, merges its notes into the enclosing
 * one and runs the callbacks it holds. Scopes must end in the reverse order of opening, since the
 * destructor makes outer_ current again.
 */
#include "platform/com/RequestScope.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace qk::com {

struct RequestScope::State {
    std::optional<DataFault> fault;
    bool changed = false;
    bool busy = false;
    bool wrote = false;
    // The version each source is expected at: the first one noted, moved on by own writes.
    std::map<std::string, std::uint64_t> versions;
    std::vector<std::function<void()>> ends;   // the outermost scope's only
};

namespace {

std::mutex g_mutex;
RequestScope* g_current = nullptr;
std::uint64_t g_opened = 0;               // scopes opened and ended so far, under g_mutex
std::atomic<std::uint64_t> g_serial{0};   // Serial(): 0 with no scope open

// Call with g_mutex held, after g_current is updated. Opening, nesting and ending both gives 1, 2,
// 3 and then 0; the next scope gets 5, so a serial is not reused.
void Advance()
{
    ++g_opened;
    g_serial.store(g_current ? g_opened : 0, std::memory_order_release);
}

}   // namespace

RequestScope::RequestScope() : state_(new State)
{
    std::lock_guard lock(g_mutex);
    outer_ = g_current;
    g_current = this;
    Advance();
}

RequestScope::~RequestScope()
{
    std::vector<std::function<void()>> ends;
    {
        std::lock_guard lock(g_mutex);
        g_current = outer_;
        Advance();
        if (outer_) {
            State& outer = *outer_->state_;
            if (!outer.fault)
                outer.fault = std::move(state_->fault);
            outer.changed = outer.changed || state_->changed;
            outer.busy = outer.busy || state_->busy;
            outer.wrote = outer.wrote || state_->wrote;
            for (const auto& [source, version] : state_->versions) {
                // emplace keeps the outer scope's version if it has one; 5 there against 7 here
                // marks the data as changed.
                const auto [it, first] = outer.versions.emplace(source, version);
                if (!first && it->second != version)
                    outer.changed = true;
            }
        }
        // Taken before state_ is deleted; empty for a nested scope, as AtEnd registers with the
        // outermost.
        ends = std::move(state_->ends);
    }
    // Outside the lock: an end may note or open nothing, but it may take its own locks.
    for (auto& end : ends)
        end();
    delete state_;
}

std::optional<DataFault> RequestScope::Fault() const
{
    std::lock_guard lock(g_mutex);
    return state_->fault;
}

bool RequestScope::DataChanged() const
{
    std::lock_guard lock(g_mutex);
    return state_->changed;
}

bool RequestScope::Busy() const
{
    std::lock_guard lock(g_mutex);
    return state_->busy;
}

bool RequestScope::Wrote() const
{
    std::lock_guard lock(g_mutex);
    return state_->wrote;
}

std::uint64_t RequestScope::Serial()
{
    return g_serial.load(std::memory_order_acquire);
}

bool RequestScope::Open()
{
    std::lock_guard lock(g_mutex);
    return g_current != nullptr;
}

void RequestScope::NoteFault(std::string_view where, std::string_view text, bool write)
{
    std::lock_guard lock(g_mutex);
    if (g_current && !g_current->state_->fault)
        g_current->state_->fault = DataFault{std::string(where), std::string(text), write};
}

void RequestScope::NoteBusy()
{
    std::lock_guard lock(g_mutex);
    if (g_current)
        g_current->state_->busy = true;
}

bool RequestScope::BusyNoted()
{
    std::lock_guard lock(g_mutex);
    return g_current && g_current->state_->busy;
}

void RequestScope::NoteVersion(const std::string& source, std::uint64_t version)
{
    if (version == 0)
        return;
    std::lock_guard lock(g_mutex);
    if (!g_current)
        return;
    State& state = *g_current->state_;
    const auto [it, first] = state.versions.emplace(source, version);
    if (!first && it->second != version)
        state.changed = true;
}

void RequestScope::NoteOwnWrite(const std::string& source, std::uint64_t before, std::uint64_t after)
{
    std::lock_guard lock(g_mutex);
    if (!g_current)
        return;
    State& state = *g_current->state_;
    state.wrote = true;
    auto it = state.versions.find(source);
    // Nothing was noted for this source before, so there is no expectation to check against
    // `before`.
    if (it == state.versions.end()) {
        if (after != 0)
            state.versions.emplace(source, after);
        return;
    }
    // With 8 expected, a write from 8 to 9 moves the expectation to 9; a write from 9 shows that
    // another change came in between.
    if (before == 0 || after == 0 || it->second != before)
        state.changed = true;
    else
        it->second = after;
}

bool RequestScope::AtEnd(std::function<void()> end)
{
    std::lock_guard lock(g_mutex);
    if (!g_current)
        return false;
    RequestScope* outermost = g_current;
    // Climbs to the outermost scope, so that a callback registered in a nested one waits for the
    // whole request.
    while (outermost->outer_)
        outermost = outermost->outer_;
    outermost->state_->ends.push_back(std::move(end));
    return true;
}

}   // namespace qk::com
