/*
 * Prints one band per chosen register record, directly in the order of the ids that the shared
 * list start reads. That start calls Conecta first, then begins the output. For each record the
 * loop loads the managerial account and the two number texts into the work areas, which must be
 * done before its band is printed.
 */
#include "ZTCPGeradorS/reports/listas/MAListaGerencial.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/listas/InicioLista.h"

#include <cstdio>
#include <cstring>

CMAListaGerencial::CMAListaGerencial() = default;

CMAListaGerencial::~CMAListaGerencial() = default;

namespace {

using servidores::Servidor;

// Every step keeps its result; the first that fails ends the run.
constexpr servidores::Passo kServidoresMAListaGerencial[] = {
    servidores::Cria(Servidor::PlanoGerencial).Guarda(),
    servidores::Cria(Servidor::ListaGerencial).Guarda(),
    servidores::Abre(Servidor::PlanoGerencial).Guarda().Para(),
    servidores::Abre(Servidor::ListaGerencial).Guarda().Para(),
};

}   // namespace

bool CMAListaGerencial::Conecta(const std::string& empresa, WORD usuario, LONG secao)
{
    // An empty company name fails here without creating a server.
    return !empresa.empty() && m_servidores.Executa(kServidoresMAListaGerencial, {empresa, usuario, secao});
}

bool CMAListaGerencial::Imprime()
{
    std::vector<DWORD> ids;
    const auto conecta = [this](const std::string& empresa, WORD usuario, LONG secao) {
        return Conecta(empresa, usuario, secao);
    };
    CMemorias* const inicio = listas::Inicia(m_contexto, m_impressao, conecta, [this] { return m_servidores.ListaGerencial(); }, ids);
    if (!inicio)
        return false;
    CMemorias& memorias = *inicio;
    for (DWORD id : ids) {
        RegListaGerencial registro{};
        m_servidores.ListaGerencial()->LeRegistro(id, &registro);
        if (!listas::Escolhido(m_listaGerencial, registro.ContaGerencial))
            continue;
        m_impressao.SetGravaPaginas(true);
        // Declared inside the loop so that each record starts from a zeroed account and keeps
        // nothing of the one before.
        RegContaPlano conta{};
        if ((hrUltimo = m_servidores.PlanoGerencial()->LeConta(registro.ContaGerencial, &conta)) < 0)
            return false;
        memorias.SetContaGerencial(&conta);
        // Sixteen characters hold any 32-bit value: the longest, -2147483648, takes 11 and the
        // terminator one more. The casts make the arguments match the format whatever the fields'
        // integer width.
        char numero1[16];
        char numero2[16];
        std::snprintf(numero1, sizeof numero1, "%d", static_cast<int>(registro.Numero1));
        std::snprintf(numero2, sizeof numero2, "%d", static_cast<int>(registro.Numero2));
        // The texts are handed over while their buffers are in scope, and the band is printed
        // before the iteration ends.
        memorias.SetNomes(numero1, numero2);
        m_impressao.ImprimeFaixa(1, true, false, false, 0);
    }

    // An empty choice also ends here and returns true, with no band printed.
    m_impressao.Finaliza();
    return true;
}
