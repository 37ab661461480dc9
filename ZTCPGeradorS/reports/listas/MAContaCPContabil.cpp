/*
 * Prints the plan items grouped by account in two passes. The first reads every item and files the
 * chosen ones in a map by account; the second walks the map, reads the accounts from the two
 * charts and prints the bands. Conecta is handed to the shared list start, which calls it before
 * asking for the items server. Each checked server result goes to hrUltimo, and a failed one ends
 * the run.
 */
#include "ZTCPGeradorS/reports/listas/MAContaCPContabil.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/listas/InicioLista.h"

#include <cstring>
#include <map>
#include <vector>

namespace {

// The asset chart, chart 'C' and the plan items server, each result in hrUltimo; a failed
// open ends the start too.
using servidores::Servidor;
constexpr servidores::Passo kServidoresMAContaCPContabil[] = {
    servidores::Cria(Servidor::PlanoPatrimonial).Guarda(),
    servidores::Cria(Servidor::PlanoContabil).Guarda(),
    servidores::Cria(Servidor::ItensPlano).Guarda(),
    servidores::Abre(Servidor::PlanoContabil).Guarda().Para(),
    servidores::Prepara(Servidor::PlanoContabil).Guarda().Para(),
    servidores::Abre(Servidor::PlanoPatrimonial).Guarda().Para(),
    servidores::Abre(Servidor::ItensPlano).Guarda().Para(),
};

}   // namespace

CMAContaCPContabil::CMAContaCPContabil() = default;

CMAContaCPContabil::~CMAContaCPContabil() = default;

bool CMAContaCPContabil::Conecta(const std::string& empresa, WORD usuario, LONG secao)
{
    // An empty company name stops here, before any server is created.
    return !empresa.empty() && m_servidores.Executa(kServidoresMAContaCPContabil, {empresa, usuario, secao});
}

bool CMAContaCPContabil::Imprime()
{
    std::vector<DWORD> ids;
    const auto conecta = [this](const std::string& empresa, WORD usuario, LONG secao) {
        return Conecta(empresa, usuario, secao);
    };
    // Passed as a function because the shared start asks for the server only after the connection
    // has succeeded; taken earlier, it would not exist yet.
    const auto itens = [this] { return m_servidores.ItensPlano(); };
    CMemorias* const inicio = listas::Inicia(m_contexto, m_impressao, conecta, itens, ids);
    if (!inicio)
        return false;
    CMemorias& memorias = *inicio;
    // The items of each chosen account, in the server's order.
    std::map<DWORD, std::vector<RegItemPlano>> porConta;
    // Items of one account need not be adjacent: accounts 7, 3, 7 become group 3 with the second
    // item, then group 7 with the first and third. A failed read here ends the run before any of
    // this method's bands is printed.
    for (DWORD id : ids) {
        RegItemPlano item{};
        if ((hrUltimo = m_servidores.ItensPlano()->LeItem(id, &item)) < 0)
            return false;
        if (listas::Escolhido(m_listaContas, item.ContaPatrimonial))
            porConta[item.ContaPatrimonial].push_back(item);
    }
    // The items server can close before printing, since the map holds copies of the whole records.
    if ((hrUltimo = m_servidores.ItensPlano()->Fecha()) < 0)
        return false;

    for (const auto& [contaPatrimonial, itens] : porConta) {
        m_impressao.SetGravaPaginas(true);
        // The accounting account is reached in two reads: the asset-chart record gives
        // IdContaContabil, which is then looked up in chart 'C'.
        RegContaPatrimonial patrimonial{};
        if ((hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(contaPatrimonial, &patrimonial)) < 0)
            return false;
        RegContaPlano conta{};
        if ((hrUltimo = m_servidores.PlanoContabil()->LeConta(patrimonial.IdContaContabil, &conta)) < 0)
            return false;
        // Both bands take their account through SetConta, so band 1 has to be printed before the
        // item loop replaces it with a linked account.
        memorias.SetConta(&conta);
        m_impressao.ImprimeFaixa(1, true, false, false, 0);
        for (const RegItemPlano& item : itens) {
            RegContaPlano vinculada{};
            if ((hrUltimo = m_servidores.PlanoContabil()->LeConta(item.ContaContabil, &vinculada)) < 0)
                return false;
            memorias.SetConta(&vinculada);
            memorias.SetRegistroLista(&item);
            m_impressao.ImprimeFaixa(2, true, false, false, 0);
        }
    }

    // With no chosen account the loop prints nothing, yet the output is still finished and the run
    // counts as printed.
    m_impressao.Finaliza();
    return true;
}
