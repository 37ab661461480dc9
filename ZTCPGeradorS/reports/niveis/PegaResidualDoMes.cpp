#include "ZTCPGeradorS/reports/niveis/PegaResidualDoMes.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/DiaMesAno.h"

#include <algorithm>

namespace {

// RegBem +1260, bit 0: the residual amounts are those of the asset's transactions.
constexpr WORD kConsultaTransacoes = 0x1;
// RegTransacao +2, bit 0: a valid transaction.
constexpr DWORD kTransacaoValida = 0x1;
// The second argument of transactions slot 35.
constexpr DWORD kTodasTransacoes = 0xFFFF;

// More transactions than any asset has: a server's garbage count must not make the call
// allocate without bound.
constexpr DWORD kMaximoTransacoesPegaResidualDoMes = 100'000;

// RegTransacao's amounts in the order of RegBem's three (+324, +332, +436).
constexpr std::size_t kValorTerceiro = (436 - 364) / 8;
static_assert(offsetof(RegTransacao, Valores) + kValorTerceiro * sizeof(CY) == 436);
static_assert(offsetof(RegTransacao, Montantes) == 324);

}   // namespace

CPegaResidualDoMes::CPegaResidualDoMes() = default;

// The transaction array never outlives a call.
CPegaResidualDoMes::~CPegaResidualDoMes() = default;

void CPegaResidualDoMes::SetInterfaces(IBens* bens, ITransacoes* transacoes)
{
    m_pBens = bens;
    m_pTransacoes = transacoes;
}

HRESULT CPegaResidualDoMes::PegaResidual(DWORD idBem, WORD mes, CQKCurrencyEx& primeiro, CQKCurrencyEx& segundo,
                                        CQKCurrencyEx& terceiro)
{
    m_transacoes.clear();
    if (!m_pBens || !m_pTransacoes)
        return E_POINTER;

    // Cleared first: an asset that cannot be read gives zeros, not the previous asset's
    // amounts.
    m_bem = RegBem{};
    hrUltimo = m_pBens->LeBem(idBem, &m_bem);
    primeiro.AtribuiSemArredondar(m_bem.Residual[0]);
    segundo.AtribuiSemArredondar(m_bem.Residual[1]);
    terceiro.AtribuiSemArredondar(m_bem.Residual[2]);
    if ((m_bem.ConsultaTransacoes & kConsultaTransacoes) == 0)
        return 0;

    DWORD quantidade = 0;
    const HRESULT hr = m_pTransacoes->QuantidadeParaResidual(idBem, kTodasTransacoes, &quantidade);
    hrUltimo = hr;
    if (quantidade == 0)
        return hr;
    quantidade = std::min(quantidade, kMaximoTransacoesPegaResidualDoMes);

    // One record more than counted, cleared: a record that cannot be read stays cleared,
    // and a cleared record is never valid.
    m_transacoes.assign(quantidade + 1, RegTransacao{});
    std::vector<DWORD> ids(quantidade, 0);
    hrUltimo = m_pTransacoes->LeIds(quantidade, ids.data());
    for (DWORD i = 0; i < quantidade; ++i)
        hrUltimo = m_pTransacoes->LeTransacao(ids[i], &m_transacoes[i]);

    // Latest first, so that the last one taken below is the earliest.
    std::stable_sort(m_transacoes.begin(), m_transacoes.end(),
                     [](const RegTransacao& a, const RegTransacao& b) { return a.Data > b.Data; });
    for (const RegTransacao& transacao : m_transacoes) {
        const WORD dia = transacao.Data;
        if ((transacao.Atributos & kTransacaoValida) == 0 || DiaParaCompetencia(&dia) <= mes)
            continue;
        primeiro.AtribuiSemArredondar(transacao.Montantes[0]);
        segundo.AtribuiSemArredondar(transacao.Montantes[1]);
        terceiro.AtribuiSemArredondar(transacao.Valores[kValorTerceiro]);
    }
    m_transacoes.clear();
    return 0;
}
