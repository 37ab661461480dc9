// The grouped listing of the chart-level report: one line per asset code, the values of the
// code's other value bases summed into its representative.
#include "ZTCPGeradorS/reports/niveis/MAPPlanoBemNivel.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/LayoutADR.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/niveis/ComumPlanoBemNivel.h"
#include "ZTCPGeradorS/reports/niveis/NiveisPlano.h"
#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"
#include "framework/Arredonda.h"
#include "framework/DiaMesAno.h"
#include "framework/TextoRelatorio.h"
#include "platform/com/CreateServer.h"
#include "platform/com/TaskMemory.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

using planobem::GravaMoedaMAPPlanoBemNivel;
using planobem::kBitTransferido;
using planobem::kTextoContaPatrimonial;
using planobem::MoedaMAPPlanoBemNivel;
using planobem::Natureza;

}   // namespace

// ---- The grouped listing --------------------------------------------------------------------

namespace {

// The calculated values a group sums: all the money of the values step but the field at byte
// 114, which the line shows as the representative's own.
constexpr std::size_t kCalculadosSomados[] = {10, 18, 50, 58, 66, 82, 90, 98, 106, 122, 130, 138};

void SomaMoeda(void* registro, std::size_t posicao, std::int64_t parcela, bool soma)
{
    GravaMoedaMAPPlanoBemNivel(registro, posicao, moeda::Soma(MoedaMAPPlanoBemNivel(registro, posicao), soma ? parcela : moeda::Oposto(parcela)));
}

}   // namespace

std::int32_t CMAPPlanoBemNivel::BuscaRepresentante(std::string_view codigo, std::size_t posicao,
                                                   RegBem* representante) const
{
    const std::size_t n = m_bensDaConta.size();
    if (posicao >= n) {
        *representante = {};
        return 0;
    }
    // The group is the run of adjacent records of the code: records of the same code elsewhere
    // in the account's list are another group, with a representative of its own.
    const auto doCodigo = [&](std::size_t i) { return qk::FixedString(m_bensDaConta[i].CodBem) == codigo; };
    std::size_t inicio = posicao;
    while (inicio > 0 && doCodigo(inicio - 1))
        --inicio;
    std::size_t escolhido = inicio;
    for (std::size_t i = inicio; i < n && doCodigo(i); ++i)
        if (m_bensDaConta[i].Tipo < 0x100) {
            escolhido = i;
            break;
        }
    *representante = m_bensDaConta[escolhido];
    return static_cast<std::int32_t>(escolhido);
}

void CMAPPlanoBemNivel::SomaNoGrupo(std::size_t i, std::int32_t representante, RegBem& grupo)
{
    const RegBem& bem = m_bensDaConta[i];
    // The representative's own record, and any other Valor Original record, adds nothing.
    if ((bem.Tipo >> 8) == 0 || static_cast<std::int32_t>(i) == representante)
        return;
    // Added when both natures are the same as they stand, subtracted otherwise.
    const bool soma = Natureza(bem.Atributos) == Natureza(grupo.Atributos);
    if (m_parametros.calcul == 1) {
        // The group's calculated values collect in the representative's record, where the
        // values step reads them. Not loaded: nothing to sum (and no values to print).
        const auto p = static_cast<std::size_t>(representante);
        if (i >= m_valoresCalculados.size() || p >= m_valoresCalculados.size())
            return;
        for (const std::size_t posicao : kCalculadosSomados)
            SomaMoeda(&m_valoresCalculados[p], posicao, MoedaMAPPlanoBemNivel(&m_valoresCalculados[i], posicao), soma);
    } else {
        static_assert(offsetof(RegBem, ValoresProprios) == 794);
        for (std::size_t j = 0; j < 8; ++j) {
            const std::size_t posicao = offsetof(RegBem, ValoresProprios) + 8 * j;
            SomaMoeda(&grupo, posicao, MoedaMAPPlanoBemNivel(&bem, posicao), soma);
        }
    }
}

void CMAPPlanoBemNivel::ImprimeGrupoContabil(RegBem grupo, std::int32_t representante, std::int32_t indice)
{
    ImprimeGrupo(grupo, representante, indice);
}

void CMAPPlanoBemNivel::ImprimeGrupoGerencial(RegBem grupo, std::int32_t representante, std::int32_t indice)
{
    ImprimeGrupo(grupo, representante, indice);
}

void CMAPPlanoBemNivel::ImprimeGrupo(RegBem g, std::int32_t representante, std::int32_t indice)
{
    const bool contabil = Contabil();
    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    const DCP_REL_PARAMETROS& p = m_parametros;

    // The group is the asset the step's error texts name; the run's current record (the next
    // group's first, when it closed this one) comes back after it.
    struct Atual {
        CMAPPlanoBemNivel& r;
        RegBem antes;
        ~Atual()
        {
            r.m_bemAtual = antes;
            r.m_interfaces.SetBem(antes);
        }
    } atual{*this, m_bemAtual};
    m_bemAtual = g;
    d.SetBem(g);

    // 1. The asset's age in months at the calculation date (variable 55).
    if (contabil) {
        const WORD calculo = memorias.Trabalho.W9;
        memorias.nMesesBem = static_cast<WORD>(DiaParaCompetencia(&calculo) - DiaParaCompetencia(&g.DataAquisicao));
    }
    // 2. The date kind.
    const bool aglutinado = (g.Atributos & 0x4) != 0;
    const bool desmembrado = (g.Atributos & 0x8) != 0;
    if ((m_reldat == 5 && !aglutinado) || (m_reldat == 6 && !desmembrado) ||
        (m_reldat == 1 && (aglutinado || desmembrado)))
        return;
    // 3. The species list.
    if (m_pPosicoesEspecies && m_nPosicoesEspecies != 0 && !EspecieSelecionada(g.Especie))
        return;
    // 4.
    m_chavesNovas = {g.Especie, g.Filial, DiaParaCompetencia(&g.DataAquisicao), g.Local};

    // 5. The account: the listed one in the accounting run, read once per account; the group's
    // own in the managerial run.
    const auto leConta = [&](DWORD id, RegContaPatrimonial& conta) {
        conta = {};
        hrUltimo = d.PlanoPatrimonial() ? d.PlanoPatrimonial()->LeConta(id, &conta) : E_POINTER;
        return !FAILED(hrUltimo);
    };
    const DWORD idConta = contabil ? m_idContaAtual : DWORD{g.ContaPatrimonial};
    RegContaPatrimonial conta{};
    if (!contabil || m_ultimaContaLida == 0 || m_ultimaContaLida != m_idContaAtual) {
        if (contabil)
            m_ultimaContaLida = m_idContaAtual;
        if (!leConta(idConta, conta)) {
            Reporta(contabil ? 357 : 354, kTextoContaPatrimonial, __LINE__);
            return;
        }
        memorias.SetAtributosConta(&conta);
        m_naturezaConta = Natureza(conta.Atributos);
    }
    // 6. The group's nature; in the managerial run its sign under an account of the other.
    std::int32_t naturezaBem = Natureza(g.Atributos) != 0 ? Natureza(g.Atributos) : m_naturezaConta;
    std::int32_t sinal = !contabil && naturezaBem != m_naturezaConta ? -1 : 1;
    // 7. The extension record of the break total this group may print.
    ChaveBem extensao{};
    if (static_cast<LONG>(g.IdPrincipal) > 0 && d.Bens())
        hrUltimo = d.Bens()->LeChave(g.IdPrincipal, &extensao);
    // 8, 9.
    if (!d.FiltraDataBem(g) || !d.FiltraTransacoesPeriodo(g, &sinal))
        return;
    // 10. The first group printed opens the account's levels.
    if (!m_contaImpressa) {
        m_contaImpressa = 1;
        if (contabil) {
            RegContaPatrimonial listada{};
            if (!leConta(m_idContaAtual, listada)) {
                Reporta(359, kTextoContaPatrimonial, __LINE__);
                return;
            }
            EmpilhaContaContabil(indice, listada.Taxa1);
        } else {
            EmpilhaContaGerencial(indice);
        }
    }
    // 11. The break of the chosen kind.
    const WORD quebra = p.ordem_quebra;
    bool muda = false;
    switch (quebra) {
    case QUEBRA_ESPECIE: muda = m_chavesGuardadas.especie != m_chavesNovas.especie; break;
    case QUEBRA_FILIAL: muda = m_chavesGuardadas.filial != m_chavesNovas.filial; break;
    case QUEBRA_MES: muda = m_chavesGuardadas.mes != m_chavesNovas.mes; break;
    case QUEBRA_LOCAL: muda = m_chavesGuardadas.local != m_chavesNovas.local; break;
    default: break;
    }
    if (muda)
        ImprimeTotalQuebra(quebra, extensao, contabil ? 360 : 363);
    // 12.
    MontaLinhaBem(g);
    // 13. The account again, and both natures.
    if (!leConta(idConta, conta)) {
        Reporta(contabil ? 361 : 364, kTextoContaPatrimonial, __LINE__);
        return;
    }
    memorias.SetAtributosConta(&conta);
    m_naturezaConta = Natureza(conta.Atributos);
    naturezaBem = Natureza(g.Atributos) != 0 ? Natureza(g.Atributos) : m_naturezaConta;
    // 14, 15.
    CalculaValoresBem(g, representante, m_naturezaConta, naturezaBem);
    if (p.Nivel == 0 || p.Nivel == 99) {
        m_impressao.ImprimeFaixa(FAIXA_BEM, true, false, false, 0);
        ImprimeTransacoes(g, sinal, m_idContaAtual, contabil ? DWORD{g.ContaPatrimonial} : DWORD{g.ContaGerencial});
    }
}

std::int32_t CMAPPlanoBemNivel::ImprimeAgrupado()
{
    if (PreparaExecucao(true) != Preparo::Bens)
        return 0;
    const bool contabil = Contabil();
    CInterfaces& d = m_interfaces;
    const DCP_REL_PARAMETROS& p = m_parametros;
    const auto tabela = contabil ? d.TabelaContas() : d.TabelaGerenciais();
    // Transfers dated after the calculation month: from the day after its last.
    const WORD mesCalculo = p.DT_CALCULO;
    const WORD corte = static_cast<WORD>(DiaDoMesEmDma(31, &mesCalculo) + 1);
    std::int32_t marcaTransferencia = 999;
    const auto imprimeGrupo = [&](const RegBem& grupo, std::int32_t representante, std::int32_t indice) {
        if (contabil)
            ImprimeGrupoContabil(grupo, representante, indice);
        else
            ImprimeGrupoGerencial(grupo, representante, indice);
    };

    for (std::size_t k = 0; k < tabela.size() && m_quantidadeCarregada != 0; ++k) {
        const auto indice = static_cast<std::int32_t>(k);
        const DWORD n = CarregaBensDaConta(contabil ? 1 : 3, indice);
        if (n == 0 || m_idsBens.empty())
            continue;

        // The account's start; the held keys from its first asset, so that no break fires
        // before it.
        m_contaImpressa = 0;
        m_ultimaContaLida = 0;
        m_naturezaConta = 0;
        m_chavesNovas = {};
        RegBem primeiro{};
        hrUltimo = d.Bens()->LeBemPorPosicao(m_idsBens.front(), &primeiro);
        m_chavesGuardadas = {primeiro.Especie, primeiro.Filial, DiaParaCompetencia(&primeiro.DataAquisicao),
                             primeiro.Local};

        RegBem grupo{};
        std::int32_t representante = 0;
        bool coletando = false;   // a group is being collected
        std::string anterior;     // its code
        ChaveBem extensao{};      // the last record's extension record: the closing break's 1004
        for (DWORD i = 0; i < n && i < m_bensDaConta.size(); ++i) {
            const RegBem& r = m_bensDaConta[i];
            // 1. The accounting run reads the record's extension record, the managerial one
            // the group's so far.
            extensao = {};
            const DWORD chave = contabil ? DWORD{r.IdPrincipal} : DWORD{grupo.IdPrincipal};
            if (static_cast<LONG>(chave) > 0)
                hrUltimo = d.Bens()->LeChave(chave, &extensao);
            // 2 to 4. The current record (before the filters in the accounting run, after them
            // in the managerial run), transfers after the calculation month from a branch the
            // user may not see, acquisitions after the calculation month.
            if (contabil) {
                m_bemAtual = r;
                d.SetBem(r);
                if ((r.Atributos & kBitTransferido) &&
                    d.TemTransacaoNoPeriodo(r.IdBem, corte, 65535, 11, &marcaTransferencia))
                    continue;
            }
            if (p.calcul != 0 && DiaParaCompetencia(&r.DataAquisicao) > p.DT_CALCULO)
                continue;
            if (!contabil) {
                m_bemAtual = r;
                d.SetBem(r);
            }
            // 5. Another code (letter case counts) closes the group collected.
            const std::string codigo = qk::FixedString(r.CodBem);
            const bool inicia = !coletando || codigo != anterior;
            if (inicia) {
                if (coletando)
                    imprimeGrupo(grupo, representante, indice);
                anterior = codigo;
                coletando = true;
            }
            // 6. The managerial run ends when a record's account cannot be read.
            if (!contabil) {
                RegContaPatrimonial conta{};
                hrUltimo = d.PlanoPatrimonial()->LeConta(r.ContaPatrimonial, &conta);
                if (FAILED(hrUltimo)) {
                    Reporta(354, kTextoContaPatrimonial, __LINE__);
                    return 0;
                }
                Memorias().SetAtributosConta(&conta);
                m_naturezaConta = Natureza(conta.Atributos);
            }
            // 7, 8.
            if (inicia)
                representante = BuscaRepresentante(codigo, i, &grupo);
            SomaNoGrupo(i, representante, grupo);
        }
        if (coletando)
            imprimeGrupo(grupo, representante, indice);

        // End of the account: movement totals, the closing break (for the held key, every
        // account with assets), the level total.
        ImprimeMovimentos(true);
        const WORD quebra = p.ordem_quebra;
        if (quebra >= QUEBRA_ESPECIE && quebra <= QUEBRA_LOCAL) {
            if (quebra == QUEBRA_MES)
                m_chavesNovas.mes = DiaParaCompetencia(&grupo.DataAquisicao);
            ImprimeTotalQuebra(quebra, extensao, contabil ? 356 : 362);
        }
        if (m_contaImpressa) {
            m_filaNiveis.ImprimeTotais(m_impressao, Contexto(), FAIXA_TOTAL_NIVEL, 1);
            if (m_opcoes[0] == 0 && k + 1 != tabela.size())
                m_impressao.NovaPagina(false, 0);
        }
    }
    return TerminaExecucao(true, true) ? 1 : 0;
}
