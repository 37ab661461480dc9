/*
 * Runs the shared start, transfer lookup and end of a managerial-account report. Inicia must
 * succeed before the other methods are of use, because it opens the servers they read and starts
 * the output. CarregaTransferencias then reads a period once and indexes it by month, so that
 * TransferenciasDoMes can hand out slices without copying records. Termina closes the output
 * before it lets the servers go.
 */
#include "ZTCPGeradorS/reports/contas/NucleoContaGerencial.h"

#include "ZTCPGeradorS/reports/contas/InicioContas.h"

#include "framework/DiaMesAno.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

// Steps run in dependency order, and only a failure in opening the report's own servers releases
// them here; the earlier failures return before those servers are touched.
bool CNucleoContaGerencial::Inicia(EntradaContaGerencial& entrada, bool iniciaSelecao)
{
    const DEF_PARAMETROS_DIALOGO& p = entrada.m_contexto.rParametros;
    // The length is bounded by the field's size, so a name that fills the field without a
    // terminator is still read correctly.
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
    // A list the request already holds is kept as it is. The defaults are written into the request
    // itself and need the chart servers, hence their place after the opening.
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

void CNucleoContaGerencial::CarregaTransferencias(WORD primeiro, WORD ultimo)
{
    m_transferencias = contas::Transferencias(*m_servidores.Transacoes(), primeiro, ultimo, m_contagens);
    m_transferenciasOrdenadas.clear();
    // The view points into one of the two vectors, so changing either of them afterwards would
    // leave it and every slice taken from it invalid.
    m_transferenciasPorMes = m_transferencias;
    // Each transfer's month beside its position: the order is made on them, and the records
    // are copied once, only when they were not in month order already.
    std::vector<std::pair<WORD, std::uint32_t>> meses(m_transferencias.size());
    for (std::size_t i = 0; i < m_transferencias.size(); ++i)
        meses[i] = {DmaParaMa(m_transferencias[i].Data), static_cast<std::uint32_t>(i)};
    // Months 5, 4, 5 at positions 0, 1, 2 sort to (4,1), (5,0), (5,2), so the records are copied
    // in the order 1, 0, 2 and the ranges become 4: [0,1) and 5: [1,3).
    if (!std::is_sorted(meses.begin(), meses.end())) {
        std::sort(meses.begin(), meses.end());   // the position breaks ties: a stable order
        m_transferenciasOrdenadas.reserve(meses.size());
        for (const auto& [mes, posicao] : meses)
            m_transferenciasOrdenadas.push_back(m_transferencias[posicao]);
        m_transferenciasPorMes = m_transferenciasOrdenadas;
    }
    m_mesesTransferencias.clear();
    for (std::size_t i = 0; i < m_transferenciasPorMes.size();) {
        const WORD mes = DmaParaMa(m_transferenciasPorMes[i].Data);
        std::size_t fim = i + 1;
        while (fim < m_transferenciasPorMes.size() && DmaParaMa(m_transferenciasPorMes[fim].Data) == mes)
            ++fim;
        m_mesesTransferencias[mes] = {i, fim};
        i = fim;
    }
}

// A month without transfers gives an empty span. A returned span lasts only until the next
// CarregaTransferencias.
std::span<const RegTransacao> CNucleoContaGerencial::TransferenciasDoMes(WORD mes) const
{
    const auto achado = m_mesesTransferencias.find(mes);
    if (achado == m_mesesTransferencias.end())
        return {};
    return m_transferenciasPorMes.subspan(achado->second.first, achado->second.second - achado->second.first);
}
