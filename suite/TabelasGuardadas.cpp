/*
 * Holds computed values in one process-wide structure, grouped by company and matched by key and
 * exact data version. Busca returns a value and marks its company as recently used; Guarda drops
 * the value being replaced, makes room by evicting other companies, then stores the new one or
 * records its refusal. Every public function that touches this structure takes its mutex first,
 * and the methods of the structure rely on that, as they do no locking themselves.
 */
#include "suite/TabelasGuardadas.h"

#include "platform/registry/Registry.h"
#include "platform/win/MemoriaGrande.h"

#include <malloc.h>
#include <unistd.h>

#include <list>
#include <map>
#include <mutex>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator keeps its own count (glibc's is not used then).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace qk::suite::tabelas_guardadas {

namespace {

// The value's type is erased, so whoever reads a key must cast back to the type stored under it.
// The size is what the caller declared; nothing here measures it.
struct Valor {
    std::uint64_t versao = 0;
    std::shared_ptr<const void> valor;
    std::size_t bytes = 0;
};

// bytes is the sum over valores, which lets a whole company be subtracted from the total in one
// step.
struct Empresa {
    std::map<std::string, Valor, std::less<>> valores;
    std::size_t bytes = 0;
};

// The keys whose last value offered did not fit, with that value's data version.
using Recusas = std::map<std::string, std::uint64_t, std::less<>>;

// Two rules hold between calls: total equals the sum of the companies' bytes, and each company in
// empresas owns exactly one node of uso, reached through its stored iterator.
struct Guardadas {
    std::mutex mutex;
    std::list<std::string> uso;   // companies, least recently used first
    std::map<std::string, std::pair<Empresa, std::list<std::string>::iterator>, std::less<>> empresas;
    std::size_t total = 0;
    std::optional<std::size_t> limite;
    Recusas recusas;

    // Call with the mutex held, since the first use writes limite. With a limit of 400 MB, 100 MB
    // go to the reusable blocks and LimiteDosValores leaves 300 MB.
    std::size_t Limite()
    {
        if (!limite) {
            limite = LimiteDoRegistro();
            qk::platform::FixaLimiteGuardados(*limite / 4);
        }
        return *limite;
    }
    // What the values may take: the limit less the quarter for the large blocks kept for reuse.
    std::size_t LimiteDosValores() { return Limite() - Limite() / 4; }

    static std::size_t LimiteDoRegistro()
    {
        HKEY chave = nullptr;
        DWORD megabytes = 0;
        DWORD tipo = 0;
        DWORD tamanho = sizeof megabytes;
        const bool lido = RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Suite", 0, KEY_READ, &chave) ==
                              ERROR_SUCCESS &&
                          RegQueryValueEx(chave, "LimiteTabelasMB", nullptr, &tipo, reinterpret_cast<BYTE*>(&megabytes),
                                          &tamanho) == ERROR_SUCCESS &&
                          tipo == REG_DWORD;
        if (chave)
            RegCloseKey(chave);
        // Megabytes to bytes: 512 becomes 536,870,912. A stored 0 counts as read, so it does not
        // fall back to the memory size.
        if (lido)
            return std::size_t{megabytes} << 20;
        const long paginas = ::sysconf(_SC_PHYS_PAGES);
        const long pagina = ::sysconf(_SC_PAGESIZE);
        // sysconf gives -1 when it cannot tell, and then 1 GiB is used. Otherwise 4,194,304 pages
        // of 4,096 bytes are 16 GiB, giving a 4 GiB limit.
        return paginas > 0 && pagina > 0 ? static_cast<std::size_t>(paginas) * static_cast<std::size_t>(pagina) / 4
                                         : std::size_t{1} << 30;
    }

    // Splicing relinks the node without copying it, so the iterator kept in empresas stays valid.
    void Usada(std::list<std::string>::iterator posicao) { uso.splice(uso.end(), uso, posicao); }

    void Tira(Empresa& empresa, std::map<std::string, Valor, std::less<>>::iterator it)
    {
        empresa.bytes -= it->second.bytes;
        total -= it->second.bytes;
        empresa.valores.erase(it);
    }

    // nome may refer to the very list node erased here, so the lookup comes first and nome is not
    // read after it.
    void TiraEmpresa(const std::string& nome)
    {
        const auto it = empresas.find(nome);
        if (it == empresas.end())
            return;
        total -= it->second.first.bytes;
        uso.erase(it->second.second);
        empresas.erase(it);
    }

    // Gives back the least recently used companies but `fica` until `bytes` more fit.
    bool FazLugar(std::size_t bytes, const std::string& fica)
    {
        const std::size_t limite = LimiteDosValores();
        // Evicts from the oldest end until the request fits or `fica` is reached. With a limit of
        // 300, a total of 280 and 50 wanted, dropping companies of 20 and 60 leaves 200, and 250
        // fits.
        while (total + bytes > limite && !uso.empty() && uso.front() != fica)
            TiraEmpresa(uso.front());
        while (total + bytes > limite && uso.size() > 1 && uso.front() == fica)
            TiraEmpresa(*std::next(uso.begin()));
        return total + bytes <= limite;
    }
};

Guardadas& AsGuardadas()
{
    static Guardadas* guardadas = new Guardadas;   // used until the process ends
    return *guardadas;
}

}   // namespace

// Version 0 never matches. A value of another version is a miss but stays stored until Guarda
// replaces it or its company is evicted. The shared pointer returned keeps the value alive even if
// it is evicted meanwhile.
std::shared_ptr<const void> Busca(std::string_view empresa, std::string_view chave, std::uint64_t versao,
                                  bool* recusado)
{
    Guardadas& g = AsGuardadas();
    std::lock_guard trava(g.mutex);
    if (recusado) {
        const auto r = g.recusas.find(chave);
        *recusado = versao != 0 && r != g.recusas.end() && r->second == versao;
    }
    const auto e = g.empresas.find(empresa);
    if (versao == 0 || e == g.empresas.end())
        return nullptr;
    const auto it = e->second.first.valores.find(chave);
    if (it == e->second.first.valores.end() || it->second.versao != versao)
        return nullptr;
    g.Usada(e->second.second);
    return it->second.valor;
}

bool Guarda(const std::string& empresa, const std::string& chave, std::uint64_t versao,
            std::shared_ptr<const void> valor, std::size_t bytes)
{
    Guardadas& g = AsGuardadas();
    std::lock_guard trava(g.mutex);
    g.recusas.erase(chave);
    auto e = g.empresas.find(empresa);
    if (e != g.empresas.end()) {
        // Moving the company to the recent end makes FazLugar take the others first.
        g.Usada(e->second.second);
        // The value it replaces goes first (an older version of the data).
        if (const auto it = e->second.first.valores.find(chave); it != e->second.first.valores.end())
            g.Tira(e->second.first, it);
    }
    // By now the old value and any refusal of the key are gone, which is all that version 0 asks
    // for.
    if (versao == 0)
        return false;
    if (!g.FazLugar(bytes, empresa)) {
        // Few keys: one per whole-table value a stand-in asks for.
        if (g.recusas.size() >= 4096)
            g.recusas.clear();
        // Lets Busca report the refusal for this version; clearing the map above loses only such
        // notes, no values.
        g.recusas[chave] = versao;
        return false;
    }
    e = g.empresas.find(empresa);
    if (e == g.empresas.end()) {
        // The list node must exist before the map entry, which stores an iterator to it.
        g.uso.push_back(empresa);
        e = g.empresas.emplace(empresa, std::make_pair(Empresa{}, std::prev(g.uso.end()))).first;
    }
    e->second.first.valores[chave] = Valor{versao, std::move(valor), bytes};
    e->second.first.bytes += bytes;
    g.total += bytes;
    return true;
}

std::size_t HeapEmUso()
{
#if defined(__SANITIZE_ADDRESS__)
    const std::size_t emUso = __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    const std::size_t emUso = info.uordblks + info.hblkhd;
#endif
    // Blocks freed and kept for reuse (MemoriaGrande.h) are free here.
    const std::size_t guardados = qk::platform::BytesGuardados();
    // The two counts are taken at different moments, so the subtraction is guarded against
    // wrapping below zero.
    return emUso > guardados ? emUso - guardados : 0;
}

std::size_t Limite()
{
    Guardadas& g = AsGuardadas();
    std::lock_guard trava(g.mutex);
    return g.Limite();
}

void FixaLimite(std::optional<std::size_t> bytes)
{
    Guardadas& g = AsGuardadas();
    std::lock_guard trava(g.mutex);
    g.limite = bytes;
    if (bytes)
        qk::platform::FixaLimiteGuardados(*bytes / 4);
    // With no limit given, this call reads the registry again through Limite, which also resets
    // the share of the reusable blocks.
    g.FazLugar(0, std::string());
}

std::size_t BytesGuardados()
{
    Guardadas& g = AsGuardadas();
    std::lock_guard trava(g.mutex);
    return g.total;
}

std::size_t EmpresasGuardadas()
{
    Guardadas& g = AsGuardadas();
    std::lock_guard trava(g.mutex);
    return g.empresas.size();
}

}   // namespace qk::suite::tabelas_guardadas
