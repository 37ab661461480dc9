/*
 * Prints a pair of bands for each chosen record in one pass over the register's ids. The shared
 * list start connects the servers through Conecta, starts the output and fills the ids; the loop
 * then reads each record and looks up its two accounts in their separate charts. Nothing is
 * collected or sorted, so the bands follow the ids as read.
 */
#include "ZTCPGeradorS/reports/listas/MAGerencialContabil.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/listas/InicioLista.h"

#include <cstring>

CMAGerencialContabil::CMAGerencialContabil() = default;

CMAGerencialContabil::~CMAGerencialContabil() = default;

namespace {

using servidores::Servidor;

// Every step keeps its result; the first that fails ends the run.
constexpr servidores::Passo kServidoresMAGerencialContabil[] = {
    servidores::Cria(Servidor::PlanoContabil).Guarda(),
    servidores::Cria(Servidor::PlanoGerencial).Guarda(),
    servidores::Cria(Servidor::GerencialContabil).Guarda(),
    servidores::Abre(Servidor::PlanoGerencial).Guarda().Para(),
    servidores::Abre(Servidor::PlanoContabil).Guarda().Para(),
    servidores::Abre(Servidor::GerencialContabil).Guarda().Para(),
};

}   // namespace

bool CMAGerencialContabil::Conecta(const std::string& empresa, WORD usuario, LONG secao)
{
    // The name is tested first, so an empty company never reaches the server steps.
    return !empresa.empty() && m_servidores.Executa(kServidoresMAGerencialContabil, {empresa, usuario, secao});
}

bool CMAGerencialContabil::Imprime()
{
    std::vector<DWORD> ids;
    const auto conecta = [this](const std::string& empresa, WORD usuario, LONG secao) {
        return Conecta(empresa, usuario, secao);
    };
    // The register is fetched through a function because it is available only once the connection
    // step has run.
    CMemorias* const inicio = listas::Inicia(m_contexto, m_impressao, conecta, [this] { return m_servidores.GerencialContabil(); }, ids);
    if (!inicio)
        return false;
    CMemorias& memorias = *inicio;
    for (DWORD id : ids) {
        RegGerencialContabil registro{};
        m_servidores.GerencialContabil()->LeRegistro(id, &registro);
        // The choice is tested before either chart is read, so a record left out costs no account
        // lookup and prints neither band.
        if (!listas::Escolhido(m_listaGerencial, registro.ContaGerencial))
            continue;
        m_impressao.SetGravaPaginas(true);
        RegContaPlano gerencial{};
        if ((hrUltimo = m_servidores.PlanoGerencial()->LeConta(registro.ContaGerencial, &gerencial)) < 0)
            return false;
        memorias.SetContaGerencial(&gerencial);
        // Band 1 goes out before the accounting account is read; if that read fails, the run ends
        // with this record's first band already printed and no second one.
        m_impressao.ImprimeFaixa(1, true, false, false, 0);
        RegContaPlano contabil{};
        if ((hrUltimo = m_servidores.PlanoContabil()->LeConta(registro.ContaContabil, &contabil)) < 0)
            return false;
        memorias.SetConta(&contabil);
        m_impressao.ImprimeFaixa(2, true, false, false, 0);
    }

    // Reached also when no record was chosen; the output is then finished without bands and the
    // result is true.
    m_impressao.Finaliza();
    return true;
}
