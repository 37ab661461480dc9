// CInterfaces: the asset filters by date and by the transactions of the request's period.
#include "ZTCPGeradorS/data/Interfaces.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/DiaMesAno.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kErroLerTransacoes = "Erro ao Ler Transações ! ->CodBem: %s Adicao: %u .";
constexpr const char* kErroQuantidadeTransacoes =
    "Erro ao buscar quantidade de Transações do Bem ! ->CodBem: %s Adicao: %u .";
constexpr const char* kErroLerTransacoesBem = "Erro ao LER Transações do Bem ! ->CodBem: %s Adicao: %u .";

constexpr std::int32_t kModoFiliais = 999;
constexpr std::int32_t kTipoTransferenciaFiltro = 11;

// The kind sits in bits 1 to 8: the shift drops bit 0 and the mask drops the flags above. For
// example, 0x10016 shifted gives 0x800B, and the mask leaves 0x0B, kind 11.
int TipoDaTransacao(DWORD atributos)
{
    return static_cast<int>((atributos >> 1) & 0xFF);
}

// The report flags, the asset's flag bit that announces the kind, and the kind.
struct PeriodoTipo {
    std::uint8_t DCP_REL_PARAMETROS::*flag;
    DWORD bit;
    std::int32_t tipo;
};

// The bits belong to the asset's Atributos. Some of the same values are tested in a transaction's
// Atributos further down, where they are a separate set of flags. Table order is the order in
// which the kinds are tried.
constexpr PeriodoTipo kTipos[] = {
    {&DCP_REL_PARAMETROS::bemdes, 0x1000, 9},     {&DCP_REL_PARAMETROS::bemagl, 0x800, 10},
    {&DCP_REL_PARAMETROS::bembto, 0x40000, 5},    {&DCP_REL_PARAMETROS::bembpa, 0x100000, 6},
    {&DCP_REL_PARAMETROS::bemvto, 0x20000, 7},    {&DCP_REL_PARAMETROS::bemvpa, 0x200000, 8},
    {&DCP_REL_PARAMETROS::bemtra, 0x400000, 11},
};

}   // namespace

bool CInterfaces::FiltraDataBem(const RegBem& bem)
{
    m_bBaixaMesCalculo = false;
    const auto& p = m_Parametros;
    // Both limits are inclusive and a zero limit is open: with datini 100 and datfim 0, day 99
    // fails and day 100 passes. An asset date of 0 fails as soon as datini is set.
    auto naFaixa = [&](WORD data) {
        return (p.datini == 0 || data >= p.datini) && (p.datfim == 0 || data <= p.datfim);
    };
    switch (p.reldat) {
    case 1:
    case 5:
    case 6: return naFaixa(bem.DataAquisicao);
    case 2: return naFaixa(bem.DataInicioUso);
    case 3: return naFaixa(bem.DataGarantia);
    case 4: return naFaixa(bem.DataManutencao);
    case 0: break;
    default: return false;
    }
    if (p.calcul != 1)
        return true;
    // DT_CALCULO is compared with the write-off day converted to a month. With DT_CALCULO 300 and
    // BensAtivos set, month 299 is dropped, 300 is dropped and raises the flag, and 301 passes.
    // With BensAtivos 0, month 300 passes too and the flag stays down.
    const WORD baixa = bem.DataBaixa;
    const WORD mes = DiaParaMes(&baixa);
    if (p.BensAtivos != 0 && baixa != 0) {
        if (mes < p.DT_CALCULO)
            return false;
        if (mes == p.DT_CALCULO) {
            m_bBaixaMesCalculo = true;
            return false;
        }
    }
    // An asset never written off passes whatever month day 0 converts to.
    return p.DT_CALCULO <= mes || baixa == 0;
}

bool CInterfaces::FiltraTransacoesPeriodo(const RegBem& bem, std::int32_t* modo)
{
    return FiltraTransacoes(bem, modo, false);
}

bool CInterfaces::FiltraTransacoesMarcadas(const RegBem& bem, std::int32_t* modo)
{
    return FiltraTransacoes(bem, modo, true);
}

bool CInterfaces::FiltraTransacoes(const RegBem& bem, std::int32_t* modo, bool marcadas)
{
    const auto& p = m_Parametros;
    if (p.datinit == 0 && p.datfimt == 0)
        return true;
    for (const PeriodoTipo& t : kTipos) {
        // Both tests come before any server call, so an asset whose flags announce none of the
        // chosen kinds costs no transaction read and is rejected.
        if (p.*t.flag == 0 || (bem.Atributos & t.bit) == 0)
            continue;
        // The marked test takes no mode, so with `marcadas` the allowed-branch condition of mode
        // 999 is not applied to transfers.
        const bool tem = (marcadas && t.tipo == kTipoTransferenciaFiltro)
                             ? TemTransacaoMarcadaNoPeriodo(bem.IdBem, p.datinit, p.datfimt, t.tipo)
                             : TemTransacaoNoPeriodo(bem.IdBem, p.datinit, p.datfimt, t.tipo, modo);
        if (tem)
            return true;
    }
    return false;
}

// Stops at the first transaction that `conta` accepts, leaving later ones unread. False covers no
// match, no server held, and a failure without a sink; nLocalErro tells the last one apart.
template <class Conta>
bool CInterfaces::PercorreTransacoes(DWORD idBem, std::uint16_t erroLeitura, const char* textoLeitura, Conta&& conta)
{
    if (!Transacoes())
        return false;
    std::vector<DWORD> ids;
    hrUltimo = IdsTransacoesDoBem(idBem, ids);
    if (FAILED(hrUltimo)) {
        // With a sink the count stays what the call left: 0 reads nothing.
        if (!Reporta(5021, kErroQuantidadeTransacoes, __LINE__))
            return false;
    }
    if (ids.empty())
        return false;
    RegTransacao transacao{};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        hrUltimo = LeTransacaoDoBem(idBem, i, ids[i], &transacao);
        if (FAILED(hrUltimo)) {
            if (!Reporta(erroLeitura, textoLeitura, __LINE__))
                return false;
            // The record may still hold the previous transaction after a failed read, so it must
            // not reach `conta`.
            continue;
        }
        if (conta(transacao))
            return true;
    }
    return false;
}

void CInterfaces::GuardaTransacoesDoBem(bool guarda)
{
    m_bGuardaTransacoes = guarda;
    m_TransacoesGuardadas.reset();
}

HRESULT CInterfaces::IdsTransacoesDoBem(DWORD idBem, std::vector<DWORD>& ids)
{
    ids.clear();
    if (m_bGuardaTransacoes && m_TransacoesGuardadas && m_TransacoesGuardadas->idBem == idBem) {
        ids = m_TransacoesGuardadas->ids;
        return S_OK;
    }
    if (!Transacoes())
        return E_POINTER;
    DWORD quantidade = 0;
    DWORD reservado = 0;
    const HRESULT hr = Transacoes()->QuantidadeDoBem(idBem, &quantidade, &reservado);
    // The count decides here, not `hr`, because the walk goes on with whatever ids are left when a
    // sink takes the error. LeIds receives no asset id, so it has to follow the count call for
    // this asset.
    if (quantidade != 0) {
        ids.assign(quantidade, 0);
        Transacoes()->LeIds(quantidade, ids.data());
    }
    if (m_bGuardaTransacoes) {
        // Dropped even when the count failed, so only the last asset asked for can be held.
        // `lidas` gets one empty slot per id, which lets both vectors share an index.
        m_TransacoesGuardadas.reset();
        if (SUCCEEDED(hr))
            m_TransacoesGuardadas = TransacoesGuardadas{idBem, ids, std::vector<std::optional<RegTransacao>>(ids.size())};
    }
    return hr;
}

HRESULT CInterfaces::LeTransacaoDoBem(DWORD idBem, std::size_t posicao, DWORD id, RegTransacao* transacao)
{
    // Position and id must both match the kept list; otherwise the read goes to the server and its
    // result is not stored.
    TransacoesGuardadas* guardadas =
        m_bGuardaTransacoes && m_TransacoesGuardadas && m_TransacoesGuardadas->idBem == idBem &&
                posicao < m_TransacoesGuardadas->ids.size() && m_TransacoesGuardadas->ids[posicao] == id
            ? &*m_TransacoesGuardadas
            : nullptr;
    if (guardadas && guardadas->lidas[posicao]) {
        if (!transacao)
            return E_POINTER;
        *transacao = *guardadas->lidas[posicao];
        return S_OK;
    }
    if (!Transacoes())
        return E_POINTER;
    const HRESULT hr = Transacoes()->LeTransacao(id, transacao);
    if (guardadas && transacao && SUCCEEDED(hr))
        guardadas->lidas[posicao] = *transacao;
    return hr;
}

bool CInterfaces::TemTransacaoNoPeriodo(DWORD idBem, WORD primeira, WORD ultima, std::int32_t tipo, std::int32_t* modo)
{
    // A null mode counts as any mode other than 999: kind and dates alone decide.
    const bool filiais = modo && *modo == kModoFiliais;
    return PercorreTransacoes(idBem, 5013, kErroLerTransacoes, [&](const RegTransacao& t) {
        if (TipoDaTransacao(t.Atributos) != tipo || t.Data < primeira || t.Data > ultima)
            return false;
        if (!filiais)
            return true;
        // Only a branch transfer from a branch the user may not see counts.
        return (t.Atributos & 0x10000) != 0 &&
               !std::binary_search(m_FiliaisPermitidas.begin(), m_FiliaisPermitidas.end(), t.FilialOrigem);
    });
}

// Either of the two transaction bits is enough, and both dates are inclusive. The allowed-branch
// list is not consulted.
bool CInterfaces::TemTransacaoMarcadaNoPeriodo(DWORD idBem, WORD primeira, WORD ultima, std::int32_t tipo)
{
    return PercorreTransacoes(idBem, 5025, kErroLerTransacoesBem, [&](const RegTransacao& t) {
        return TipoDaTransacao(t.Atributos) == tipo && (t.Atributos & (0x40000 | 0x20000)) != 0 && t.Data >= primeira &&
               t.Data <= ultima;
    });
}
