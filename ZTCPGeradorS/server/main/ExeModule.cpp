#include "ZTCPGeradorS/server/main/ExeModule.h"

#include "platform/com/Com.h"
#include "platform/win/MessageQueue.h"

#include <system_error>

CExeModule::CExeModule(std::chrono::milliseconds tempoOcioso) : tempoOcioso_(tempoOcioso) {}

CExeModule::~CExeModule()
{
    TerminaMonitor();
}

LONG CExeModule::Unlock()
{
    const LONG restantes = CComModule::Unlock();
    if (restantes == 0 && tempoOcioso_ != kNunca) {
        bool comMonitor = false;
        {
            std::lock_guard trava(mutex_);
            bActivity_ = true;
            comMonitor = monitorAtivo_;
        }
        if (comMonitor)
            Sinaliza();
        else if (dwThreadID_ != 0)
            qk::platform::PostThreadTask(dwThreadID_, [this] { Encerra(); });
    }
    return restantes;
}

bool CExeModule::IniciaMonitor()
{
    std::lock_guard trava(mutex_);
    if (monitorAtivo_ || tempoOcioso_ == kNunca)
        return true;
    // The idle clock runs from the start as it does from a last release: a server whose
    // client gave up before creating any object ends after the same idle time.
    sinalizado_ = true;
    bActivity_ = true;
    terminar_ = false;
    try {
        monitor_ = std::thread(&CExeModule::ThreadMonitor, this);
    } catch (const std::system_error&) {
        return false;
    }
    monitorAtivo_ = true;
    return true;
}

void CExeModule::TerminaMonitor()
{
    {
        std::lock_guard trava(mutex_);
        terminar_ = true;
        monitorAtivo_ = false;
    }
    evento_.notify_all();
    if (monitor_.joinable())
        monitor_.join();
}

DWORD CExeModule::ThreadMonitor(CExeModule* modulo)
{
    modulo->MonitoraEncerramento();
    return 0;
}

void CExeModule::Sinaliza()
{
    {
        std::lock_guard trava(mutex_);
        sinalizado_ = true;
    }
    evento_.notify_all();
}

bool CExeModule::Espera(const std::chrono::milliseconds* limite)
{
    std::unique_lock trava(mutex_);
    const auto pronto = [this] { return sinalizado_ || terminar_; };
    if (limite)
        evento_.wait_for(trava, *limite, pronto);
    else
        evento_.wait(trava, pronto);
    if (terminar_ || !sinalizado_)
        return false;
    sinalizado_ = false;
    return true;
}

void CExeModule::MonitoraEncerramento()
{
    for (;;) {
        if (!Espera(nullptr))
            return;
        // Every last release within the idle time starts the wait again.
        for (;;) {
            {
                std::lock_guard trava(mutex_);
                bActivity_ = false;
            }
            if (!Espera(&tempoOcioso_))
                break;
        }
        {
            std::lock_guard trava(mutex_);
            if (terminar_)
                return;
            if (bActivity_ || GetLockCount() != 0)
                continue;
        }
        // The main thread decides: a creation may still be on its way there. When it finds
        // an object again, that object's release signals this thread once more.
        qk::platform::PostThreadTask(dwThreadID_, [this] { Encerra(); });
    }
}

void CExeModule::Encerra()
{
    if (GetLockCount() != 0)
        return;
    if (SUCCEEDED(CoSuspendClassObjects()))
        PostQuitMessage(0);
}
