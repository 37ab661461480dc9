#include "ZTCPGeradorS/reports/contas/NucleoContaGerencial.h"

#include "ZTCPGeradorS/reports/contas/InicioContas.h"

#include <cstring>

bool CNucleoContaGerencial::Inicia(EntradaContaGerencial& entrada, bool iniciaSelecao)
{
    const DEF_PARAMETROS_DIALOGO& p = entrada.m_contexto.rParametros;
    m_empresa.assign(p.sEmpresa, strnlen(p.sEmpresa, sizeof p.sEmpresa));
    if (!contas::LePropriedades(m_empresa, p.hUsuario, p.nSecao, m_propriedades))
        return false;
    if (!contas::ConectaInterfaces(m_interfaces, entrada.m_contextoDados, entrada.m_parametrosDados))
        return false;
    if (iniciaSelecao)
        m_interfaces.Bens()->IniciaSelecao();
    if (!contas::IniciaSaida(entrada.m_contexto, m_impressao, m_interfaces))
        return false;

    if (!m_servidores.Abre(m_empresa, p.hUsuario, p.nSecao, m_fonte, m_filiais, m_arquivo, m_soma)) {
        // The servers created before the one that failed; the calculation file is not open
        // yet when a chart server fails, and closes with its client otherwise.
        m_servidores.Libera(m_fonte);
        return false;
    }
    if (entrada.m_registrosConta.empty())
        entrada.m_registrosConta = contas::ContasPatrimoniais(*m_servidores.PlanoPatrimonial(), *m_servidores.PlanoContabil());
    if (entrada.m_registrosGerencial.empty())
        entrada.m_registrosGerencial = contas::ContasGerenciais(*m_servidores.PlanoGerencial(), true);
    return true;
}

void CNucleoContaGerencial::Termina()
{
    constexpr std::int32_t kFaixaFinal = 99;
    m_impressao.ImprimeFaixa(kFaixaFinal, true, false, false, 0);
    m_impressao.Finaliza();
    LiberaServidores();
}

void CNucleoContaGerencial::LiberaServidores()
{
    m_servidores.Libera(m_fonte);
    m_arquivo.Fecha();
    m_arquivo.Desconecta();
}
