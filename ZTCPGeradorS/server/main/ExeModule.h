// The report server's module: the process's lock count and its idle end. Each object holds a
// lock while it lives; when the count falls to 0 (and from the start, before any object) the
// monitor thread waits for the idle time (5000 ms; each new last release starts it again) and
// then has the main thread quit its message loop.
#pragma once

#include "platform/com/ComModule.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CExeModule final : public qk::com::CComModule {
public:
    // An idle time of kNunca: the server never ends by itself (a server for other machines
    // that a service manager runs and ends).
    static constexpr std::chrono::milliseconds kNunca = std::chrono::milliseconds::max();

    explicit CExeModule(std::chrono::milliseconds tempoOcioso = std::chrono::milliseconds(5000));
    ~CExeModule() override;

    // The main thread: the thread whose message loop serves the clients.
    void Init(DWORD mainThreadId) { dwThreadID_ = mainThreadId; }

    // Decrements the count; at 0 sets the activity flag and signals the shutdown event.
    LONG Unlock() override;

    // Creates the shutdown event and the monitor thread; false when the thread cannot be made
    // (then the last release ends the server at once).
    bool IniciaMonitor();
    // Ends the monitor thread (the main thread calls it once its loop has ended).
    void TerminaMonitor();

private:
    static DWORD ThreadMonitor(CExeModule* modulo);
    void MonitoraEncerramento();
    // On the main thread: quits the loop when the count is still 0 (no new object came while
    // the quit was on its way), with the class objects suspended so that a new client starts
    // a new server.
    void Encerra();

    void Sinaliza();
    // Waits for the event (auto-reset) for at most `limite` (none: without limit); true when
    // it came, false after the limit or when the monitor must end.
    bool Espera(const std::chrono::milliseconds* limite);

    const std::chrono::milliseconds tempoOcioso_;
    DWORD dwThreadID_ = 0;
    // Shutdown event.
    std::mutex mutex_;
    std::condition_variable evento_;
    bool sinalizado_ = false;
    bool terminar_ = false;
    bool bActivity_ = false;
    bool monitorAtivo_ = false;
    std::thread monitor_;
};
