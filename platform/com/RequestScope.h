// One client request (a report, an audit run) as the servers built into the process see it.
//
// The process that serves the request opens a RequestScope for its length; the in-process
// servers it calls note in it what the caller cannot see through their results:
//   - a fault of their data store (a query that failed: a missing table, an I/O error, a
//     damaged file), with where it happened and the store's own text. A server answers such
//     a call with a failure code that its callers may well take for "not found"; the request
//     learns from the scope that what it read is incomplete;
//   - a lock of another program that a data store waited for as long as it waits and that
//     was still held (NoteBusy): the request cannot read its data now;
//   - the versions of each data source read during the request: a source read at two
//     versions had a change committed between two of its reads, so what the request read
//     is not one state of the data. A server's own writes during the request move the
//     version it expects instead (NoteOwnWrite).
//
// One request at a time per process: the scope is the process's, not a thread's (the servers
// may be called on another thread than the one that opened it). A scope opened inside
// another hands what it noted on to the outer one when it ends. Outside any scope, notes are
// dropped. Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qk::com {

// A data store's fault met by a request: the table (or other place), the store's text and
// whether it was met writing the data (a read otherwise).
struct DataFault {
    std::string where;
    std::string text;
    bool write = false;
};

class RequestScope {
public:
    RequestScope();
    ~RequestScope();
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

    // The first fault noted in this scope, if any.
    std::optional<DataFault> Fault() const;
    // Whether a data source was read at two versions in this scope.
    bool DataChanged() const;
    // Whether a data source stayed locked by another program past the wait for it.
    bool Busy() const;
    // Whether a server wrote to a data source for this scope (a write it attempted counts: the
    // request is not one that can be run again as if it had not run).
    bool Wrote() const;

    // ---- For the servers ----------------------------------------------------------------
    // Whether a scope is open.
    static bool Open();
    // A number that changes whenever a scope opens or ends, 0 while none is open: a server
    // that noted a version under one serial need not note it again until it changes (one
    // atomic read, cheap enough for every query).
    static std::uint64_t Serial();
    static void NoteFault(std::string_view where, std::string_view text, bool write = false);
    // A data source stayed locked past the wait; BusyNoted: whether the scope open now has
    // met that already (a store then need not wait for a lock again).
    static void NoteBusy();
    static bool BusyNoted();
    // Source `source` read at `version` (0: unknown, ignored): the first version of a source
    // is kept, any other marks the data as changed.
    static void NoteVersion(const std::string& source, std::uint64_t version);
    // The request's own write took `source` from `before` to `after`: when the scope expected
    // `before`, it expects `after` from now on; otherwise the data is marked as changed. Either
    // way the scope has written (Wrote).
    static void NoteOwnWrite(const std::string& source, std::uint64_t before, std::uint64_t after);
    // Runs `end` once when the outermost scope open now ends (a server's snapshot held for
    // the request). False, and `end` dropped, when no scope is open.
    static bool AtEnd(std::function<void()> end);

private:
    struct State;
    State* state_;
    RequestScope* outer_;
};

}   // namespace qk::com
