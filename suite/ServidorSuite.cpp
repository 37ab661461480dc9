#include "suite/ServidorSuite.h"

#include "framework/PastasRegistro.h"
#include "framework/QKProduct.h"

#include "platform/registry/Registry.h"
#include "platform/win/Guid.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace qk::suite {

namespace {

// ---- Fault injection --------------------------------------------------------------------

struct FalhaChamada {
    int poupadas;     // calls still to pass before failing
    int restantes;    // failing calls left; -1 = every later call
    HRESULT hr;
};

// Ordered by the identifier's bytes in memory, then by slot. The map needs only a consistent
// order, so it need not match the numeric order of the GUID's fields.
struct ChaveSlot {
    GUID clsid;
    int slot;
    bool operator<(const ChaveSlot& outra) const
    {
        const int c = std::memcmp(&clsid, &outra.clsid, sizeof(GUID));
        return c != 0 ? c < 0 : slot < outra.slot;
    }
};

struct StatusChamada {
    int restantes;    // calls left that answer the words
    WORD status;
    DWORD status2;
};

std::mutex g_falhasMutex;
// Built on first use. The reference is to shared data, so g_falhasMutex must be held for as long
// as it is used.
std::map<ChaveSlot, FalhaChamada>& Falhas()
{
    static std::map<ChaveSlot, FalhaChamada> falhas;
    return falhas;
}
std::map<ChaveSlot, StatusChamada>& Status()
{
    static std::map<ChaveSlot, StatusChamada> status;
    return status;
}

struct AcaoChamada {
    int poupadas;   // calls still to pass before the one that runs it
    std::function<void()> acao;
};
std::map<ChaveSlot, AcaoChamada>& Acoes()
{
    static std::map<ChaveSlot, AcaoChamada> acoes;
    return acoes;
}

// Whether any failure, action or status is injected now: a stand-in's call asks at each
// call, and without one it goes on without the lock and the lookups. Set under
// g_falhasMutex by whatever changes the maps.
std::atomic<bool> g_haFalhasOuAcoes{false};
std::atomic<bool> g_haStatus{false};

// Call with g_falhasMutex held, after the change to the maps. Failures and actions share one flag
// because ProximaFalhaInjetada consumes both.
void NotaInjecoes()
{
    g_haFalhasOuAcoes.store(!Falhas().empty() || !Acoes().empty(), std::memory_order_release);
    g_haStatus.store(!Status().empty(), std::memory_order_release);
}

// ---- The database opened last -------------------------------------------------------------

std::mutex g_ultimoMutex;
// Weak, so that remembering a database does not keep it open after its last owner lets it go.
std::weak_ptr<BancoSuite> g_ultimoBanco;

}   // namespace

void InjectCallFailure(const CLSID& clsid, int slot, int count, HRESULT hr)
{
    std::lock_guard trava(g_falhasMutex);
    // A stored count of 0 would fail every later call, since only a positive count runs down to
    // removal.
    if (count < 1)
        Falhas().erase({clsid, slot});
    else
        Falhas()[{clsid, slot}] = {0, count, hr};
    NotaInjecoes();
}

void InjectCallFailureAfter(const CLSID& clsid, int slot, int calls, HRESULT hr)
{
    std::lock_guard trava(g_falhasMutex);
    // The -1 is never counted down. With `calls` 2, two calls pass and the third and all later
    // ones fail, until the pair is cleared or replaced.
    Falhas()[{clsid, slot}] = {std::max(calls, 0), -1, hr};
    NotaInjecoes();
}

void InjectCallFailureAt(const CLSID& clsid, int slot, int calls, int count, HRESULT hr)
{
    // With `calls` 2 and `count` 1, two calls pass, the third fails and removes the entry, and the
    // fourth passes.
    std::lock_guard trava(g_falhasMutex);
    if (count < 1)
        Falhas().erase({clsid, slot});
    else
        Falhas()[{clsid, slot}] = {std::max(calls, 0), count, hr};
    NotaInjecoes();
}

void ClearCallFailure(const CLSID& clsid, int slot)
{
    std::lock_guard trava(g_falhasMutex);
    Falhas().erase({clsid, slot});
    Status().erase({clsid, slot});
    Acoes().erase({clsid, slot});
    NotaInjecoes();
}

void ClearCallFailures()
{
    std::lock_guard trava(g_falhasMutex);
    Falhas().clear();
    Status().clear();
    Acoes().clear();
    NotaInjecoes();
}

// An action and a failure of the same pair count their calls separately, so both can fall on one
// call.
void InjectCallAction(const CLSID& clsid, int slot, int calls, std::function<void()> action)
{
    std::lock_guard trava(g_falhasMutex);
    if (action)
        Acoes()[{clsid, slot}] = {std::max(calls, 0), std::move(action)};
    else
        Acoes().erase({clsid, slot});
    NotaInjecoes();
}

void InjectCallStatus(const CLSID& clsid, int slot, int count, WORD status, DWORD status2)
{
    std::lock_guard trava(g_falhasMutex);
    // A stored 0 would drop to -1 at the first call and miss the test for 0 that removes the
    // entry.
    if (count < 1)
        Status().erase({clsid, slot});
    else
        Status()[{clsid, slot}] = {count, status, status2};
    NotaInjecoes();
}

bool ProximoStatusInjetado(const CLSID& clsid, int slot, WORD& status, DWORD& status2)
{
    if (!g_haStatus.load(std::memory_order_acquire))
        return false;
    // The flag only says that some pair has words, so this pair is still looked up, under the
    // lock.
    std::lock_guard trava(g_falhasMutex);
    auto& todos = Status();
    auto it = todos.find({clsid, slot});
    if (it == todos.end())
        return false;
    status = it->second.status;
    status2 = it->second.status2;
    if (--it->second.restantes == 0)
        todos.erase(it);
    NotaInjecoes();
    return true;
}

// One call counts against both the action and the failure of its pair. `hr` is written only when
// the result is true.
bool ProximaFalhaInjetada(const CLSID& clsid, int slot, HRESULT& hr)
{
    if (!g_haFalhasOuAcoes.load(std::memory_order_acquire))
        return false;
    // Declared outside the locked block so that the action outlives its map entry and the lock.
    std::function<void()> acao;
    bool falha = false;
    {
        std::lock_guard trava(g_falhasMutex);
        auto& acoes = Acoes();
        if (auto it = acoes.find({clsid, slot}); it != acoes.end()) {
            // With `calls` 1, the first call lowers this to 0 and the second runs the action.
            if (it->second.poupadas > 0) {
                --it->second.poupadas;
            } else {
                acao = std::move(it->second.acao);
                acoes.erase(it);
            }
        }
        auto& falhas = Falhas();
        if (auto it = falhas.find({clsid, slot}); it != falhas.end()) {
            FalhaChamada& f = it->second;
            if (f.poupadas > 0) {
                --f.poupadas;
            } else {
                // Copied before the erase below, which leaves `f` dangling.
                hr = f.hr;
                falha = true;
                if (f.restantes > 0 && --f.restantes == 0)
                    falhas.erase(it);
            }
        }
        NotaInjecoes();
    }
    // Outside the lock: the action may inject or clear what the next calls answer.
    if (acao)
        acao();
    return falha;
}

// ---- Company folder and database --------------------------------------------------------

std::string PastaEmpresaSuite(std::string_view empresa)
{
    // The company's data folder, as the framework finds it for module "CP".
    const std::string nome(empresa);
    // A string_view need not end in a NUL, so the C string comes from the copy.
    return PastaEmpresa(kProdutoPatrimonial, nome.c_str());
}

std::shared_ptr<BancoSuite> AbreBancoEmpresa(std::string_view empresa, HRESULT& hr)
{
    const std::string pasta = PastaEmpresaSuite(empresa);
    // Without this test the path would be just the file name, looked up in the current directory.
    if (pasta.empty()) {
        hr = kEmpresaNaoCadastrada;
        return nullptr;
    }
    BancoSuite::Abertura abertura = BancoSuite::Abertura::Indisponivel;
    auto banco = BancoSuite::Abre(pasta + kArquivoBanco, &abertura);
    if (!banco) {
        hr = abertura == BancoSuite::Abertura::Ocupado ? kBancoOcupado : kBancoIndisponivel;
        return nullptr;
    }
    {
        // Reached only on success: a failed open leaves the earlier database as the last one.
        std::lock_guard trava(g_ultimoMutex);
        g_ultimoBanco = banco;
    }
    hr = S_OK;
    return banco;
}

std::shared_ptr<BancoSuite> UltimoBancoAberto()
{
    std::lock_guard trava(g_ultimoMutex);
    // The caller receives a share of the ownership, so the database stays open while it reads even
    // if the session that opened it is released.
    return g_ultimoBanco.lock();
}

HRESULT SessaoEmpresa::Abre(std::string_view empresa, WORD usuario, LONG secao)
{
    HRESULT hr = S_OK;
    auto banco = AbreBancoEmpresa(empresa, hr);
    if (!banco)
        return hr;
    // Replaces the session's share of any database it had open before.
    banco_ = std::move(banco);
    empresa_ = std::string(empresa);
    usuario_ = usuario;
    secao_ = secao;
    return S_OK;
}

std::string TextoCampo(const char* campo, std::size_t largura)
{
    if (!campo)
        return {};
    // The search stops at `largura`: in a field of 4 bytes, "AB" and a NUL give "AB", while "ABCD"
    // with no NUL gives all four.
    const auto* fim = static_cast<const char*>(std::memchr(campo, '\0', largura));
    return std::string(campo, fim ? static_cast<std::size_t>(fim - campo) : largura);
}

}   // namespace qk::suite
