/*
 * Prints the asset movements of a period grouped by location, with the asset they belong to.
 * Imprime starts the output, opens the servers from a table of steps and asks the movement server
 * for one block of items, which ImprimeItens walks once. Location and group changes between
 * neighbouring items decide the bands, so the result depends on the order in which the server
 * returns them. Server results are kept in hrUltimo, and a failure ends the run with false.
 */
#include "ZTCPGeradorS/reports/bens/MAMovBensLocal.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/ContasComposicao.h"
#include "platform/com/TaskMemory.h"
#include "platform/win/Bstr.h"

#include <cstring>
#include <memory>

namespace {

constexpr std::int32_t kFaixaLocal = 1;
constexpr std::int32_t kFaixaBemMAMovBensLocal = 2;
constexpr std::int32_t kFaixaItem = 3;

// The open last day the server receives for a period without an end.
constexpr WORD kUltimoDiaAberto = 0xFFFF;

// The item block is allocated by the server with the COM task allocator, so it must go back
// through CoTaskMemFree and not through delete.
struct LiberaTarefa {
    void operator()(void* bloco) const { CoTaskMemFree(bloco); }
};

}   // namespace

CMAMovBensLocal::CMAMovBensLocal() = default;

namespace {

using servidores::Servidor;
namespace sv = servidores;

// Every result is kept in hrUltimo; any failure ends the run. The movement list server
// takes the company as a plain text.
constexpr sv::Passo kAberturaMAMovBensLocal[] = {
    sv::Cria(Servidor::Bens).Guarda(),
    sv::Cria(Servidor::Locais).Guarda(),
    sv::Cria(Servidor::ListaMovimentos).Guarda(),
    sv::Cria(Servidor::PlanoContabil).Guarda(),
    sv::Cria(Servidor::PlanoPatrimonial).Guarda(),
    sv::Abre(Servidor::Bens).Guarda().Para(),
    sv::Abre(Servidor::Locais).Guarda().Para(),
    sv::Abre(Servidor::ListaMovimentos).Guarda().Para(),
    sv::Abre(Servidor::PlanoContabil).Guarda().Para(),
    sv::Prepara(Servidor::PlanoContabil).Guarda().Para(),
    sv::Abre(Servidor::PlanoPatrimonial).Guarda().Para(),
    sv::AbreLeitura(Servidor::PlanoPatrimonial).Guarda().Para(),
};
// The reading on the Plano Patrimonial server is closed before that server is released; the order
// of these two steps matters.
constexpr sv::Passo kLiberacaoMAMovBensLocal[] = {
    sv::Libera(Servidor::Bens),          sv::Libera(Servidor::Locais),
    sv::Libera(Servidor::ListaMovimentos), sv::Libera(Servidor::PlanoContabil),
    sv::FechaLeitura(Servidor::PlanoPatrimonial), sv::Libera(Servidor::PlanoPatrimonial),
};

}   // namespace

CMAMovBensLocal::~CMAMovBensLocal()
{
    DesconectaServidores();
}

bool CMAMovBensLocal::ConectaServidores(const std::string& empresa, WORD usuario, LONG secao)
{
    // Refused before a server is created, so nothing has to be undone.
    if (empresa.empty())
        return false;
    return m_servidores.Executa(kAberturaMAMovBensLocal, sv::Abertura{empresa, usuario, secao});
}

void CMAMovBensLocal::DesconectaServidores()
{
    m_servidores.Executa(kLiberacaoMAMovBensLocal);
}

bool CMAMovBensLocal::Imprime()
{
    // ImprimeItens dereferences this pointer without a further test.
    if (!m_contexto.pMemorias)
        return false;
    m_contexto.nFaixasTitulo = 2;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }
    const DEF_PARAMETROS_DIALOGO& parametros = m_contexto.rParametros;
    const std::string empresa(parametros.sEmpresa, strnlen(parametros.sEmpresa, sizeof parametros.sEmpresa));
    if (!ConectaServidores(empresa, parametros.hUsuario, parametros.nSecao))
        return false;

    // No list, or an empty one: the items of every id.
    std::vector<DWORD> ids;
    if (m_listaIds)
        ids.assign(m_listaIds->begin(), m_listaIds->end());
    // An end day of 0 means no end and becomes 0xFFFF, the largest day a WORD can hold; another
    // value goes through unchanged.
    const WORD ultimoDia = m_datfim == 0 ? kUltimoDiaAberto : m_datfim;

    DWORD quantidade = 0;
    ItemMovimento* bloco = nullptr;
    hrUltimo = m_servidores.ListaMovimentos()->LeItens(m_datini, ultimoDia, static_cast<DWORD>(ids.size()),
                                     ids.empty() ? nullptr : ids.data(), &quantidade, &bloco);
    // Takes the block over before the result is tested, so it is freed on each way out below.
    const std::unique_ptr<ItemMovimento, LiberaTarefa> itens(bloco);
    if (hrUltimo < 0) {
        m_impressao.Finaliza();
        return false;
    }
    // A period without movements is not a failure.
    if (quantidade == 0 || !itens)
        return true;

    const bool impresso = ImprimeItens(itens.get(), quantidade);
    m_impressao.Finaliza();
    return impresso;
}

// Items (location, group) of (5,9), (5,9), (6,9) print bands 1, 2, 3, then 3, then 1, 2, 3. Zero
// in the two previous values means none yet.
bool CMAMovBensLocal::ImprimeItens(const ItemMovimento* itens, DWORD quantidade)
{
    CMemorias& memorias = *m_contexto.pMemorias;
    DWORD localAnterior = 0;
    DWORD grupoAnterior = 0;
    bool localPendente = false;
    for (DWORD i = 0; i < quantidade; ++i) {
        const ItemMovimento& item = itens[i];
        if (item.Local != localAnterior) {
            localAnterior = item.Local;
            ItemPlantaLocal local{};
            if ((hrUltimo = m_servidores.Locais()->LeLocal(item.Local, &local)) < 0)
                return false;
            memorias.SetLocal(&local);
            // Forgets the group, so an asset that also moved in the new location gets its band
            // again there.
            grupoAnterior = 0;
            // The location band waits until an asset of this location has been read, so a failed
            // lookup does not leave a heading alone.
            localPendente = true;
        }
        // An item of group 0 brings no asset band and leaves the current group as it is; just its
        // item band is printed.
        if (item.Grupo != 0 && item.Grupo != grupoAnterior) {
            grupoAnterior = item.Grupo;
            ChaveBem chave{};
            std::memcpy(chave.CodBem, item.CodBem, sizeof chave.CodBem);
            DWORD idBem = 0;
            // The search can succeed and still find nothing, which an id of 0 shows; both cases
            // end the listing.
            if ((hrUltimo = m_servidores.Bens()->BuscaCodigo(&chave, &idBem)) < 0 || idBem == 0)
                return false;
            RegBem bem{};
            if ((hrUltimo = m_servidores.Bens()->LeBem(idBem, &bem)) < 0)
                return false;
            if (localPendente) {
                m_impressao.SetGravaPaginas(true);
                m_impressao.ImprimeFaixa(kFaixaLocal, true, false, false, 0);
                localPendente = false;
            }
            memorias.SetBem(&bem);
            // Stricter than the tests above: a positive result, which would pass as success there,
            // also ends the listing here and in the next read.
            if ((hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(bem.ContaPatrimonial, &m_conta)) != 0)
                return false;
            if ((hrUltimo = m_servidores.PlanoContabil()->LeConta(m_conta.IdContaContabil, &m_contaContabil)) != 0)
                return false;
            memorias.SetConta(&m_contaContabil);
            m_impressao.SetGravaPaginas(true);
            m_impressao.ImprimeFaixa(kFaixaBemMAMovBensLocal, true, false, false, 0);
        }
        memorias.SetItemMovimento(&item);
        m_impressao.SetGravaPaginas(true);
        m_impressao.ImprimeFaixa(kFaixaItem, true, false, false, 0);
    }
    return true;
}
