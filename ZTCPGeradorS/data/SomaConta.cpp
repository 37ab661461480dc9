#include "ZTCPGeradorS/data/SomaConta.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"
#include "idl/suite/IAcessoFiliais.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <type_traits>

namespace {

// Kinds of the records and transactions the sums read.
constexpr DWORD kTipoMovimento = 2;         // the movement items the sums take
constexpr DWORD kBaixaParcial = 6;
constexpr DWORD kVendaParcial = 8;
constexpr DWORD kTipoTransferenciaSoma = 11;

// Flags of a movement item and of a transaction.
constexpr DWORD kComTransferencias = 0x200;     // item: transfers in the month; transaction: account changed
constexpr DWORD kComBaixasParciais = 0x800;     // item: partial write-offs or sales in the month
constexpr DWORD kGerencialMudou = 0x400;
constexpr DWORD kFilialMudou = 0x10000;

// Branch numbers the user's flags are examined for.
constexpr std::size_t kMaximoFiliais = 500;

// Counts a server gives are trusted up to these many elements: beyond them a count is a
// garbage answer that must not make the run allocate without bound.
constexpr DWORD kMaximoRegistrosSoma = 4'000'000;

bool Ativo(DWORD atributos) { return (atributos & 1) != 0; }
DWORD TipoDoMovimento(DWORD atributos) { return (atributos >> 1) & 0xFF; }
// A filter of -1 takes every value.
bool Casa(LONG filtro, DWORD valor) { return filtro == -1 || static_cast<DWORD>(filtro) == valor; }
bool Negativo(DWORD atributos) { return ((atributos >> 30) & 3) == 1; }
WORD MesDe(WORD dia) { return DmaParaMa(dia); }

// The fourteen values of a transaction that the sections take, in section order.
constexpr std::size_t kOffsetsSecao[14] = {324, 332, 364, 372, 380, 388, 396, 404, 412, 420, 428, 436, 444, 452};
// The six values of section 'X'.
constexpr std::size_t kOffsetsX[6] = {324, 332, 364, 436, 404, 412};

std::int64_t ValorEm(const RegTransacao& transacao, std::size_t offset)
{
    CY valor;
    std::memcpy(&valor, reinterpret_cast<const BYTE*>(&transacao) + offset, sizeof valor);
    return valor.int64;
}

template <std::size_t N, std::size_t M>
void Soma(CY (&secao)[N], const RegTransacao& transacao, const std::size_t (&offsets)[M])
{
    static_assert(M <= N);
    for (std::size_t k = 0; k < M; ++k)
        secao[k].int64 = moeda::Soma(secao[k].int64, ValorEm(transacao, offsets[k]));
}

// The four totals of a calculation record, added or (negative record) subtracted; false when
// one leaves the 64-bit range (it then holds the wrapped amount).
bool SomaTotais(ResultadoSoma& resultado, const RegCalculoBem& calculo, bool subtrai)
{
    // Amounts by value: the records are packed, their fields not aligned.
    bool cabe = true;
    const auto soma = [subtrai, &cabe](CY& total, CY valor) {
        std::int64_t resultado = 0;
        cabe = (subtrai ? moeda::SubtraiVerificada(total.int64, valor.int64, resultado)
                        : moeda::SomaVerificada(total.int64, valor.int64, resultado)) &&
               cabe;
        total.int64 = resultado;
    };
    soma(resultado.T[0], calculo.Valores[0]);   // +336 <- +20
    soma(resultado.T[1], calculo.Valores[2]);   // +344 <- +36
    soma(resultado.T[2], calculo.Valores[1]);   // +352 <- +28
    soma(resultado.T[3], calculo.Valores[3]);   // +360 <- +44
    return cabe;
}

}   // namespace

CSomaConta::~CSomaConta()
{
    m_filiais.clear();
    m_idsCalculos.clear();
    m_calculosPorGerencial.clear();
    m_calculosPorGerencialTransacao.clear();
    m_movimentos = {};
    m_movimentosLidos.clear();
    m_periodo = ItensPeriodo(&m_arena);
    m_idsLidos.clear();
    m_calculos.clear();
    m_transacoesG.clear();
    if (m_pTransacoes) {
        m_pTransacoes->EncerraResumos();
        m_pTransacoes.Release();
    }
    if (m_pTaxas) {
        m_pTaxas->Fecha();
        m_pTaxas.Release();
    }
    if (m_pBens) {
        m_pBens->Fecha();
        m_pBens.Release();
    }
}

// A total that leaves the 64-bit range is a fault of the company's data: the request ends as
// not printed, naming the asset whose month record took the account's total past it.
void CSomaConta::SomaTotaisDoBem(ResultadoSoma& resultado, const RegCalculoBem& calculo, bool subtrai) const
{
    if (SomaTotais(resultado, calculo, subtrai))
        return;
    RegBem bem{};
    std::string codigo;
    if (m_pBens && SUCCEEDED(m_pBens->LeBem(calculo.IdBem, &bem))) {
        codigo.assign(bem.CodBem, strnlen(bem.CodBem, sizeof bem.CodBem));
        codigo.erase(codigo.find_last_not_of(' ') + 1);
    }
    if (codigo.empty())
        codigo = "de id " + std::to_string(calculo.IdBem);
    AnotaEstouroSoma("o total da conta com os cálculos do mês do bem " + codigo);
}

bool CSomaConta::MoedaPassa(LONG filtro, WORD moeda)
{
    const LONG codigo = moeda >> 8;
    return filtro == -1 || codigo == filtro || (filtro == 0 && codigo == 1);
}

int CSomaConta::Inicializa(const std::string& empresa, WORD usuario, LONG secao)
{
    m_empresa = empresa;
    m_usuario = usuario;
    m_secao = secao;
    // The items and transactions read belong to the servers opened here.
    m_movimentos = {};
    m_movimentosLidos.clear();
    m_periodo = ItensPeriodo(&m_arena);
    m_doPeriodo = false;
    m_atual = &m_nenhuma;
    m_lida = nullptr;
    m_transacoesLidas->clear();
    m_blocoLidas = nullptr;
    m_livresNoBloco = 0;
    std::fill(m_transacaoDoCalculo.begin(), m_transacaoDoCalculo.end(), nullptr);
    m_idsDoBem->clear();
    m_idsLidos.clear();
    m_bensLidos->clear();
    m_bemPendente.reset();
    m_bemSelecionado.reset();
    m_aquisicoes->clear();
    m_buscasTransferencia->clear();
    m_buscasBaixas.clear();
    if (FAILED(qk::com::CreateServer(CLSID_Transacoes, m_pTransacoes)) ||
        FAILED(qk::com::CreateServer(CLSID_TaxasEspeciais, m_pTaxas)) ||
        FAILED(qk::com::CreateServer(CLSID_Bens, m_pBens)))
        return 0;

    const qk::Bstr nome{std::string_view(empresa)};
    m_pTransacoes->Abre(nome, usuario, secao);
    if (FAILED(m_pTransacoes->PreparaResumos()))
        return 0;
    m_pTaxas->Abre(nome, usuario);
    m_pTaxas->Inicia();
    m_pBens->Abre(nome, usuario, secao);
    m_pBens->IniciaSelecao();

    CarregaFiliais(empresa, usuario, secao);

    // The type-'G' transactions are counted and read only when asked for (TransacoesG): no sum
    // reads them, and their count is a pass over the whole transactions table.
    m_consultaG.fill(0);
    m_transacoesG.clear();
    m_transacoesGLidas = false;
    return 1;
}

std::span<const RegTransacao> CSomaConta::TransacoesG()
{
    if (m_transacoesGLidas || !m_pTransacoes)
        return m_transacoesG;
    m_transacoesGLidas = true;
    BYTE chave[10]{'G'};
    m_pTransacoes->QuantidadeTipoG(chave, m_consultaG.data(), 0, 0);
    DWORD quantidade = 0;
    std::memcpy(&quantidade, m_consultaG.data() + 24, sizeof quantidade);
    m_transacoesG.assign(std::min(quantidade, kMaximoRegistrosSoma), RegTransacao{});
    if (FAILED(m_pTransacoes->LeTipoG('G', static_cast<DWORD>(m_transacoesG.size()), m_transacoesG.data())))
        m_transacoesG.clear();
    return m_transacoesG;
}

int CSomaConta::CarregaFiliais(const std::string& empresa, WORD usuario, LONG secao)
{
    qk::com::ComPtr<IAcessoFiliais> acesso;
    if (FAILED(qk::com::CreateServer(CLSID_AcessoFiliais, acesso))) {
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1);
    }
    BlocoAberturaFiliais bloco{};
    std::memcpy(bloco.Empresa, empresa.data(), std::min<std::size_t>(empresa.size(), 24));
    bloco.Usuario = usuario;
    bloco.Secao = secao;
    acesso->Abre(bloco);
    DEF_FILIAIS_ATIVAS flags{};
    acesso->LeFiliaisAtivas(usuario, &flags);

    m_parciais.clear();   // they took the branches' transfers
    m_filiais.clear();
    m_textoFiliais.clear();
    for (std::size_t filial = 0; filial < kMaximoFiliais; ++filial) {
        if (flags.FiliaisAtivas[filial] == 0)
            continue;
        m_filiais.push_back(static_cast<WORD>(filial));
        m_textoFiliais += (m_textoFiliais.empty() ? "" : ", ") + std::to_string(filial);
    }
    return 1;
}

int CSomaConta::FilialSelecionada(WORD filial) const
{
    return std::binary_search(m_filiais.begin(), m_filiais.end(), filial) ? 1 : 0;
}

void CSomaConta::DefinePeriodo(WORD primeiro, WORD ultimo)
{
    // Current items taken from the months read before are taken again from the new ones.
    struct Retoma {
        CSomaConta& soma;
        bool doPeriodo;
        ~Retoma()
        {
            if (doPeriodo)
                soma.CarregaMovimentos();
        }
    } retoma{*this, m_doPeriodo};
    m_periodo = ItensPeriodo(&m_arena);
    m_parciais.clear();
    m_doPeriodo = false;
    if (retoma.doPeriodo)
        m_movimentos = {};
    if (!m_pTaxas || primeiro == 0 || primeiro > ultimo)
        return;
    const WORD desde = static_cast<WORD>(primeiro - 1);
    DWORD quantidade = 0;
    m_pTaxas->QuantidadeMovimentos(desde, ultimo, &quantidade);
    std::vector<DWORD> ids(std::min(quantidade, kMaximoRegistrosSoma));
    if (!ids.empty())
        m_pTaxas->LeIdsMovimentos(static_cast<DWORD>(ids.size()), ids.data());
    m_periodo.itens.assign(ids.size(), RegMovimentoBem{});
    for (std::size_t i = 0; i < ids.size(); ++i)
        m_pTaxas->LeMovimento(ids[i], &m_periodo.itens[i]);
    // A range within the months is a run of the items only when the server gives them by
    // month: otherwise each range is read from the server.
    if (!std::is_sorted(m_periodo.itens.begin(), m_periodo.itens.end(),
                        [](const RegMovimentoBem& a, const RegMovimentoBem& b) { return a.Mes < b.Mes; }) ||
        std::any_of(m_periodo.itens.begin(), m_periodo.itens.end(),
                    [&](const RegMovimentoBem& item) { return item.Mes < desde || item.Mes > ultimo; })) {
        m_periodo = ItensPeriodo(&m_arena);
        return;
    }
    m_periodo.desde = desde;
    m_periodo.ate = ultimo;
    m_periodo.lidos = true;
    m_periodo.transferencias.resize(m_periodo.itens.size());
    m_periodo.baixas.resize(m_periodo.itens.size());
    ReservaParaOsItens(m_periodo.itens.size());
    IndexaItensDoPeriodo();
    LeTransacoesDosBens();
}

void CSomaConta::ReservaParaOsItens(std::size_t itens)
{
    // The maps of the run's assets, transactions and scans hold about one entry per item or
    // fewer (the first growths beyond it are few). Made that size at once, they are not rebuilt
    // a score of times while they fill: each rebuild walks every node, and at a million assets
    // those walks, out of the processor's caches, cost a fourteenth of an account report.
    m_periodo.porBem.reserve(itens);
    m_idsDoBem->reserve(itens);
    m_bensLidos->reserve(itens);
    m_transacoesLidas->reserve(itens);
    m_buscasTransferencia->reserve(itens);
    m_buscasBaixas.reserve(itens);
}

void CSomaConta::IndexaItensDoPeriodo()
{
    const std::vector<RegMovimentoBem>& itens = m_periodo.itens;
    for (std::uint32_t k = 0; k < itens.size(); ++k) {
        const RegMovimentoBem& item = itens[k];
        m_periodo.porConta[DWORD{item.ContaPatrimonial}].push_back(k);
        m_periodo.porContaAnterior[DWORD{item.ContaPatrimonialAnterior}].push_back(k);
        m_periodo.porGerencial[DWORD{item.ContaGerencial}].push_back(k);
        m_periodo.porGerencialOuAnterior[DWORD{item.ContaGerencial}].push_back(k);
        m_periodo.porPar[Par(item.ContaPatrimonial, item.ContaGerencial)].push_back(k);
        m_periodo.porParGerencialOuAnterior[Par(item.ContaPatrimonial, item.ContaGerencial)].push_back(k);
        if (item.ContaGerencialAnterior != item.ContaGerencial) {
            m_periodo.porGerencialOuAnterior[DWORD{item.ContaGerencialAnterior}].push_back(k);
            m_periodo.porParGerencialOuAnterior[Par(item.ContaPatrimonial, item.ContaGerencialAnterior)].push_back(k);
        }
        m_periodo.porBem[DWORD{item.IdBem}].push_back(k);
    }
}

CSomaConta::Selecao<RegMovimentoBem> CSomaConta::ItensDe(const Indice& indice, std::uint64_t chave) const
{
    if (!m_doPeriodo)
        return Selecao<RegMovimentoBem>(m_movimentos);
    const auto lista = indice.find(chave);
    if (lista == indice.end())
        return {};
    const auto& posicoes = lista->second;
    const auto primeira = std::lower_bound(posicoes.begin(), posicoes.end(), m_inicioAtual);
    const auto fim = std::lower_bound(primeira, posicoes.end(), m_fimAtual);
    return {m_periodo.itens.data(), posicoes.data() + (primeira - posicoes.begin()),
            posicoes.data() + (fim - posicoes.begin())};
}

CSomaConta::Selecao<RegCalculoBem> CSomaConta::CalculosPor(const Indice& indice, std::uint64_t chave) const
{
    const auto lista = indice.find(chave);
    if (lista == indice.end())
        return {};
    const auto& posicoes = lista->second;
    return {m_calculos.data(), posicoes.data(), posicoes.data() + posicoes.size()};
}

WORD CSomaConta::DataAquisicao(DWORD idBem)
{
    const auto [lida, nova] = m_aquisicoes->try_emplace(idBem, WORD{0});
    if (nova) {
        RegBem bem{};
        if (m_pBens)
            m_pBens->LeBem(idBem, &bem);
        lida->second = bem.DataAquisicao;
    }
    return lida->second;
}

void CSomaConta::SetPeriodoCarga(WORD primeiro, WORD ultimo)
{
    m_cargaInicial = primeiro;
    m_cargaFinal = ultimo;
}

void CSomaConta::DefineCalculo(DWORD faixa)
{
    m_calculoInicial = static_cast<WORD>(faixa & 0xFFFF);
    m_calculoFinal = static_cast<WORD>(faixa >> 16);
}

int CSomaConta::CarregaMovimentos()
{
    m_movimentos = {};
    m_doPeriodo = false;
    if (!m_pTaxas)
        return 0;
    {
        // Within the run's months: the run of their items that a reading would give.
        const WORD desde = m_cargaInicial > 0 && m_cargaInicial <= m_cargaFinal ? static_cast<WORD>(m_cargaInicial - 1)
                                                                                  : m_cargaInicial;
        if (m_periodo.lidos && desde <= m_cargaFinal && desde >= m_periodo.desde && m_cargaFinal <= m_periodo.ate) {
            const auto& itens = m_periodo.itens;
            const auto primeira = std::lower_bound(itens.begin(), itens.end(), desde,
                                                   [](const RegMovimentoBem& item, WORD mes) { return item.Mes < mes; });
            const auto fim = std::upper_bound(primeira, itens.end(), m_cargaFinal,
                                              [](WORD mes, const RegMovimentoBem& item) { return mes < item.Mes; });
            m_inicioAtual = static_cast<std::uint32_t>(primeira - itens.begin());
            m_fimAtual = static_cast<std::uint32_t>(fim - itens.begin());
            m_movimentos = std::span<const RegMovimentoBem>(itens).subspan(m_inicioAtual, m_fimAtual - m_inicioAtual);
            m_doPeriodo = true;
            return m_movimentos.empty() ? 0 : 1;
        }
    }
    const auto [lidos, novo] = m_movimentosLidos.try_emplace({m_cargaInicial, m_cargaFinal});
    MovimentosLidos& faixa = lidos->second;
    if (novo) {
        // The item of the month before the range too: it announces the transfers of the range's
        // first month (a transfer counts in the month after its item's), which a range of one
        // month, as the account reports sum month by month, would otherwise never see.
        DWORD quantidade = 0;
        const WORD desde = m_cargaInicial > 0 && m_cargaInicial <= m_cargaFinal ? static_cast<WORD>(m_cargaInicial - 1)
                                                                                  : m_cargaInicial;
        m_pTaxas->QuantidadeMovimentos(desde, m_cargaFinal, &quantidade);
        if (quantidade != 0) {
            std::vector<DWORD> ids(std::min(quantidade, kMaximoRegistrosSoma));
            m_pTaxas->LeIdsMovimentos(static_cast<DWORD>(ids.size()), ids.data());
            faixa.itens.assign(ids.size(), RegMovimentoBem{});
            for (std::size_t i = 0; i < ids.size(); ++i)
                m_pTaxas->LeMovimento(ids[i], &faixa.itens[i]);
            faixa.resultado = 1;
        }
    }
    m_movimentos = faixa.itens;
    return faixa.resultado;
}

int CSomaConta::CarregaCalculos(WORD primeiro, WORD ultimo)
{
    m_calculos.clear();
    m_transacaoDoCalculo.clear();
    m_idsCalculos.clear();
    m_calculosPorGerencial.clear();
    m_calculosPorGerencialTransacao.clear();
    m_calculosPorConta.clear();
    m_calculosPorContaTransacao.clear();
    m_calculosPorPar.clear();
    m_calculosPorParTransacao.clear();
    if (!m_pBens)
        return 0;
    const FaixaMeses meses{primeiro, ultimo};
    DWORD quantidade = 0;
    m_pBens->QuantidadeMeses(&meses, &quantidade);
    if (quantidade == 0)
        return 0;
    m_idsCalculos.resize(std::min(quantidade, kMaximoRegistrosSoma));
    m_pBens->LeIds(static_cast<DWORD>(m_idsCalculos.size()), m_idsCalculos.data());
    m_calculos.assign(m_idsCalculos.size(), RegCalculoBem{});
    for (std::size_t i = 0; i < m_idsCalculos.size(); ++i)
        m_pBens->LeCalculo(m_idsCalculos[i], &m_calculos[i]);
    m_pBens->LeCarimboCalculo(&m_carimbo);
    m_transacaoDoCalculo.assign(m_calculos.size(), nullptr);
    IndexaCalculos();
    return 1;
}

void CSomaConta::IndexaCalculos()
{
    m_calculosPorGerencial.clear();
    m_calculosPorGerencialTransacao.clear();
    m_calculosPorConta.clear();
    m_calculosPorContaTransacao.clear();
    m_calculosPorPar.clear();
    m_calculosPorParTransacao.clear();
    for (std::size_t k = 0; k < m_calculos.size(); ++k) {
        const RegCalculoBem& c = m_calculos[k];
        m_calculosPorGerencial[DWORD{c.ContaGerencial}].push_back(k);
        m_calculosPorGerencialTransacao[DWORD{c.ContaGerencialTransacao}].push_back(k);
        const auto posicao = static_cast<std::uint32_t>(k);
        m_calculosPorConta[DWORD{c.ContaPatrimonial}].push_back(posicao);
        m_calculosPorContaTransacao[DWORD{c.ContaPatrimonialTransacao}].push_back(posicao);
        m_calculosPorPar[Par(c.ContaPatrimonial, c.ContaGerencial)].push_back(posicao);
        m_calculosPorParTransacao[Par(c.ContaPatrimonialTransacao, c.ContaGerencialTransacao)].push_back(posicao);
    }
}

template <class Visita>
void CSomaConta::CalculosDe(const PosicoesPorConta& indice, DWORD conta,
                            Visita&& visita) const
{
    const auto lista = indice.find(conta);
    if (lista == indice.end())
        return;
    for (const std::size_t k : lista->second)
        visita(m_calculos[k]);
}

void CSomaConta::AtualizaCalculos()
{
    if (!m_pBens)
        return;
    double carimbo = m_carimbo;
    m_pBens->LeCarimboCalculo(&carimbo);
    if (carimbo != m_carimbo)
        CarregaCalculos(m_calculoInicial, m_calculoFinal);
}

void CSomaConta::AcumulaTransacao(const RegTransacao& transacao, char tipo, ResultadoSoma& resultado)
{
    switch (tipo) {
    case 'D': Soma(resultado.D, transacao, kOffsetsSecao); break;
    case 'E': Soma(resultado.E, transacao, kOffsetsSecao); break;
    case 'S': Soma(resultado.S, transacao, kOffsetsSecao); break;
    case 'P': Soma(resultado.P, transacao, kOffsetsSecao); break;
    case 'X': Soma(resultado.X, transacao, kOffsetsX); break;
    default: break;
    }
}

void CSomaConta::Acumula(char tipo, ResultadoSoma* resultado) const
{
    if (resultado)
        AcumulaTransacao(Atual(), tipo, *resultado);
}

HRESULT CSomaConta::LeTransacao(DWORD id)
{
    if (!m_pTransacoes) {
        m_atual = &m_nenhuma;
        return E_POINTER;
    }
    m_ultimaLida = id;
    ++m_leituras;
    const TransacaoLida& lida = Lida(id);
    m_lida = &lida;
    m_atual = &lida.registro;
    return lida.hr;
}

const CSomaConta::TransacaoLida& CSomaConta::Lida(DWORD id)
{
    const auto [lida, nova] = m_transacoesLidas->try_emplace(id, nullptr);
    if (nova) {
        // A scan that selected an asset whose transactions were read before: the server
        // selects it now, for the reads that it answers from its selection.
        if (m_bemPendente) {
            if (!m_bemSelecionado || *m_bemSelecionado != *m_bemPendente) {
                DWORD quantidade = 0;
                DWORD reservado = 0;
                m_pTransacoes->QuantidadeDoBem(*m_bemPendente, &quantidade, &reservado);
                m_bemSelecionado = m_bemPendente;
            }
            m_bemPendente.reset();
        }
        static_assert(std::is_trivially_destructible_v<TransacaoLida>, "the arena releases the records unmade");
        if (m_livresNoBloco == 0) {
            m_blocoLidas = static_cast<TransacaoLida*>(
                m_arena.allocate(sizeof(TransacaoLida) * kLidasPorBloco, alignof(TransacaoLida)));
            m_livresNoBloco = kLidasPorBloco;
        }
        TransacaoLida* registro = ::new (&m_blocoLidas[kLidasPorBloco - m_livresNoBloco--]) TransacaoLida;
        registro->hr = m_pTransacoes->LeTransacao(id, &registro->registro);
        lida->second = registro;
    }
    return *lida->second;
}

void CSomaConta::LeTransacoesDosBens()
{
    if (!m_pTransacoes)
        return;
    // Each asset with the first id its items' scans begin at: a scan reads no earlier one.
    std::vector<std::pair<DWORD, DWORD>> bens;
    for (const RegMovimentoBem& item : m_periodo.itens) {
        if (!Ativo(item.Atributos) || TipoDoMovimento(item.Atributos) != kTipoMovimento)
            continue;
        DWORD desde = 0xFFFFFFFF;
        if (item.Atributos & kComBaixasParciais)
            desde = std::min(desde, DWORD{item.PrimeiraBaixa});
        if (item.Atributos & kComTransferencias)
            desde = std::min(desde, DWORD{item.PrimeiraTransferencia});
        if (desde != 0xFFFFFFFF)
            bens.emplace_back(DWORD{item.IdBem}, desde);   // copies: the fields are unaligned
    }
    std::sort(bens.begin(), bens.end());
    for (std::size_t k = 0; k < bens.size(); ++k) {
        const DWORD idBem = bens[k].first;
        if (k > 0 && bens[k - 1].first == idBem)
            continue;   // the first of the asset's pairs has its lowest id
        if (m_bensLidos->contains(idBem))
            continue;
        for (const DWORD id : SelecionaBem(idBem))
            if (id >= bens[k].second)
                Lida(id);
        m_bensLidos->insert(idBem);
    }
}

HRESULT CSomaConta::LeTransacaoDoCalculo(const RegCalculoBem& calculo)
{
    const std::less<const RegCalculoBem*> antes;
    if (!m_pTransacoes || antes(&calculo, m_calculos.data()) || !antes(&calculo, m_calculos.data() + m_calculos.size()))
        return LeTransacao(calculo.IdTransacao);
    const TransacaoLida*& doCalculo = m_transacaoDoCalculo[static_cast<std::size_t>(&calculo - m_calculos.data())];
    if (!doCalculo) {
        const HRESULT hr = LeTransacao(calculo.IdTransacao);
        doCalculo = m_lida;
        return hr;
    }
    m_ultimaLida = calculo.IdTransacao;
    ++m_leituras;
    m_lida = doCalculo;
    m_atual = &doCalculo->registro;
    return doCalculo->hr;
}

int CSomaConta::BaixaParcialNoPeriodo(DWORD id, DWORD idBem, HRESULT& hr)
{
    hr = LeTransacao(id);
    const RegTransacao& t = Atual();
    const DWORD tipo = TipoDoMovimento(t.Atributos);
    return Ativo(t.Atributos) && t.IdBem == idBem && (tipo == kBaixaParcial || tipo == kVendaParcial) &&
                   NaFaixaCalculo(MesDe(t.Data))
               ? 1
               : 0;
}

int CSomaConta::TransferenciaNoPeriodo(DWORD idInicial, DWORD idBem, int tipo)
{
    // The same search again (each line and month of a report searches the same items): its
    // answer, with the last transaction it read as the current one.
    const BuscaTransferencia chave{idInicial, idBem, Faixa(m_calculoInicial, m_calculoFinal), tipo};
    if (const auto feita = m_buscasTransferencia->find(chave); feita != m_buscasTransferencia->end()) {
        LeTransacao(feita->second.ultimaLida);
        if (feita->second.achada) {
            m_ultimaTransferencia = feita->second.ultimaTransferencia;
            ++m_transferenciasAchadas;
        }
        return feita->second.resultado;
    }
    const int resultado = BuscaTransferenciaNoPeriodo(idInicial, idBem, tipo);
    RespostaBusca& resposta = (*m_buscasTransferencia)[chave];
    resposta.resultado = resultado;
    resposta.ultimaLida = m_ultimaLida;
    resposta.achada = m_achadaNaBusca;
    resposta.ultimaTransferencia = m_ultimaTransferencia;
    return resultado;
}

std::span<const DWORD> CSomaConta::SelecionaBem(DWORD idBem)
{
    const auto [doBem, novo] = m_idsDoBem->try_emplace(idBem);
    IdsDoBem& ids = doBem->second;
    if (!novo && m_bensLidos->contains(idBem)) {
        // The asset's transactions that its scans read were read: the server selects it only
        // when a read of another id needs it.
        m_bemPendente = idBem;
        return std::span<const DWORD>(m_idsLidos).subspan(ids.primeiro, ids.quantos);
    }
    m_bemPendente.reset();
    if (novo || !m_bemSelecionado || *m_bemSelecionado != idBem) {
        DWORD quantidade = 0;
        DWORD reservado = 0;
        m_pTransacoes->QuantidadeDoBem(idBem, &quantidade, &reservado);
        m_bemSelecionado = idBem;
        if (novo) {
            ids.primeiro = m_idsLidos.size();
            ids.quantos = std::min(quantidade, kMaximoRegistrosSoma);
            m_idsLidos.resize(ids.primeiro + ids.quantos);
            if (ids.quantos != 0)
                m_pTransacoes->LeIds(static_cast<DWORD>(ids.quantos), m_idsLidos.data() + ids.primeiro);
        }
    }
    return std::span<const DWORD>(m_idsLidos).subspan(ids.primeiro, ids.quantos);
}

int CSomaConta::BuscaTransferenciaNoPeriodo(DWORD idInicial, DWORD idBem, int tipo)
{
    m_achadaNaBusca = false;
    const std::span<const DWORD> ids = SelecionaBem(idBem);
    if (FAILED(LeTransacao(idInicial)) || !Ativo(Atual().Atributos))
        return -1;
    for (DWORD id : ids) {
        if (id < idInicial)
            continue;
        if (FAILED(LeTransacao(id)))
            return -1;
        const RegTransacao& t = Atual();
        if (Ativo(t.Atributos) && TipoDoMovimento(t.Atributos) == kTipoTransferenciaSoma &&
            NaFaixaCalculo(MesDe(t.Data))) {
            m_ultimaTransferencia = t.IdTransacao;
            ++m_transferenciasAchadas;
            m_achadaNaBusca = true;
            const DWORD depois = tipo == 1 ? t.ContaPatrimonialDestino : t.ContaGerencialDestino;
            return depois != 0 ? 1 : 0;
        }
    }
    return -1;
}

template <class Varre, class Conta>
void CSomaConta::VarreLembrando(std::vector<Varredura>& feitas, const RegMovimentoBem& item, Varre&& varre,
                                Conta&& conta)
{
    const std::less<const RegMovimentoBem*> antes;
    const RegMovimentoBem* itens = m_periodo.itens.data();
    if (!m_doPeriodo || feitas.size() != m_periodo.itens.size() || antes(&item, itens) ||
        !antes(&item, itens + m_periodo.itens.size())) {
        varre(item, conta);
        return;
    }
    Varredura& feita = feitas[static_cast<std::size_t>(&item - itens)];
    const DWORD faixa = Faixa(m_calculoInicial, m_calculoFinal);
    if (feita.feita && feita.faixa == faixa) {
        for (std::uint32_t k = 0; k < feita.quantas; ++k) {
            m_atual = m_periodo.achadas[feita.primeira + k];
            conta();
        }
        if (feita.leu) {
            m_atual = feita.atual;
            m_ultimaLida = feita.ultimaLida;
            ++m_leituras;
        }
        if (feita.achouTransferencia) {
            m_ultimaTransferencia = feita.ultimaTransferencia;
            ++m_transferenciasAchadas;
        }
        return;
    }
    const std::uint64_t leituras = m_leituras;
    const std::uint64_t achadas = m_transferenciasAchadas;
    Varredura nova;
    nova.faixa = faixa;
    nova.feita = true;
    nova.primeira = static_cast<std::uint32_t>(m_periodo.achadas.size());
    varre(item, [&] {
        m_periodo.achadas.push_back(m_atual);
        conta();
    });
    nova.quantas = static_cast<std::uint32_t>(m_periodo.achadas.size() - nova.primeira);
    nova.leu = m_leituras != leituras;
    nova.atual = m_atual;
    nova.ultimaLida = m_ultimaLida;
    nova.achouTransferencia = m_transferenciasAchadas != achadas;
    nova.ultimaTransferencia = m_ultimaTransferencia;
    feita = nova;
}

template <class Conta>
void CSomaConta::VarreBaixas(const RegMovimentoBem& item, Conta&& conta)
{
    VarreLembrando(m_periodo.baixas, item,
                   [this](const RegMovimentoBem& i, auto&& c) { VarreBaixasNoServidor(i, c); }, conta);
}

template <class Conta>
void CSomaConta::VarreBaixasNoServidor(const RegMovimentoBem& item, Conta&& conta)
{
    // The same scan again (each line and month of a report scans the same items) gives the
    // write-offs and sales the first one found, each the current transaction in its turn, and
    // leaves the last transaction it read the current one.
    const BuscaBaixas chave{item.PrimeiraBaixa, item.IdBem, item.QuantidadeBaixas, Faixa(m_calculoInicial, m_calculoFinal)};
    auto feita = m_buscasBaixas.find(chave);
    if (feita == m_buscasBaixas.end()) {
        RespostaBaixas resposta;
        // The item's write-offs are its asset's transactions: with the asset selected the
        // server has them at hand.
        SelecionaBem(item.IdBem);
        // Consecutive ids from the item's first one, until its number was found or a read
        // fails (the server fails for an id that does not exist, which ends the scan).
        DWORD achadas = 0;
        for (DWORD id = item.PrimeiraBaixa; achadas < item.QuantidadeBaixas; ++id) {
            HRESULT hr = S_OK;
            const int achada = BaixaParcialNoPeriodo(id, item.IdBem, hr);
            resposta.leu = true;
            resposta.ultimaLida = id;
            if (FAILED(hr))
                break;
            if (achada) {
                ++achadas;
                resposta.achadas.push_back(id);
            }
            if (id == 0xFFFFFFFF)
                break;
        }
        feita = m_buscasBaixas.emplace(chave, std::move(resposta)).first;
    }
    for (const DWORD id : feita->second.achadas) {
        LeTransacao(id);
        conta();
    }
    if (feita->second.leu)
        LeTransacao(feita->second.ultimaLida);
}

template <class Conta>
void CSomaConta::VarreTransferencias(const RegMovimentoBem& item, Conta&& conta)
{
    VarreLembrando(m_periodo.transferencias, item,
                   [this](const RegMovimentoBem& i, auto&& c) { VarreTransferenciasNoServidor(i, c); }, conta);
}

template <class Conta>
void CSomaConta::VarreTransferenciasNoServidor(const RegMovimentoBem& item, Conta&& conta)
{
    for (DWORD k = 0; k < item.QuantidadeTransferencias; ++k) {
        const DWORD inicio = k == 0 ? item.PrimeiraTransferencia : m_ultimaTransferencia + 1;
        const int achada = TransferenciaNoPeriodo(inicio, item.IdBem, 1);
        if (achada < 0)
            break;
        if (achada > 0)
            conta();
    }
}

int CSomaConta::SomaContas(DWORD faixa, LONG moeda, LONG /*terceiro*/, const DWORD* contas, DWORD n, LONG gerencial,
                           ResultadoSoma* resultado)
{
    DefineCalculo(faixa);
    SetPeriodoCarga(m_calculoInicial, m_calculoFinal);
    CarregaMovimentos();
    if (!resultado)
        return 1;
    *resultado = ResultadoSoma{};
    if (!contas || !m_pTransacoes)
        return 1;

    const auto doMes = [&](const RegMovimentoBem& item, WORD mes) {
        return Ativo(item.Atributos) && TipoDoMovimento(item.Atributos) == kTipoMovimento && NaFaixaCalculo(mes) &&
               MoedaPassa(moeda, item.Moeda);
    };
    for (DWORD i = 0; i < n; ++i) {
        const DWORD a = contas[i];
        // Partial write-offs and sales; with a managerial account, the pair's items (the
        // account's items of that managerial account, in the same order).
        const auto baixas = gerencial == -1 ? ItensDe(m_periodo.porConta, a)
                                            : ItensDe(m_periodo.porPar, Par(a, static_cast<DWORD>(gerencial)));
        for (const RegMovimentoBem& item : baixas) {
            if (!doMes(item, item.Mes) || !FilialSelecionada(item.Filial) || item.ContaPatrimonial != a ||
                !Casa(gerencial, item.ContaGerencial) || !(item.Atributos & kComBaixasParciais))
                continue;
            VarreBaixas(item, [&] {
                Acumula('D', resultado);
                Acumula('P', resultado);
            });
        }
        // Transfers in and out, those of the managerial account when one is given.
        if (m_doPeriodo) {
            SomaParcial(ParciaisDe('C', a, moeda,
                                   [&](Parciais& parciais) {
                                       TransferenciasDaConta(a, moeda, [&](char secao, DWORD gerencialDaTransferencia) {
                                           AnotaParcial(parciais, secao, gerencialDaTransferencia);
                                       });
                                   }),
                        gerencial, *resultado);
            continue;
        }
        TransferenciasDaConta(a, moeda, [&](char secao, DWORD gerencialDaTransferencia) {
            if (Casa(gerencial, gerencialDaTransferencia))
                Acumula(secao, resultado);
        });
    }
    return 1;
}

template <class Anota>
void CSomaConta::TransferenciasDaConta(DWORD a, LONG moeda, Anota&& anota)
{
    const bool qualquer = a == 0xFFFFFFFF;
    const auto doMes = [&](const RegMovimentoBem& item, WORD mes) {
        return Ativo(item.Atributos) && TipoDoMovimento(item.Atributos) == kTipoMovimento && NaFaixaCalculo(mes) &&
               MoedaPassa(moeda, item.Moeda);
    };
    // Transfers in ('E', from the items of the account after the month's transfers) and out
    // ('S', of the account before them). A transfer counts in the month after its item's. A
    // transfer within the account (another branch or managerial account) is an exit and an
    // entry of it, as the account's pairs count it; an exit is the managerial account's the
    // asset leaves (the one it enters sees the transfer as an entry).
    const auto lado = [&](const Indice& indice, bool entrada) {
        for (const RegMovimentoBem& item : ItensDe(indice, a)) {
            const DWORD contaDoItem = entrada ? item.ContaPatrimonial : item.ContaPatrimonialAnterior;
            if (!doMes(item, static_cast<WORD>(item.Mes + 1)) || contaDoItem != a || !(item.Atributos & kComTransferencias))
                continue;
            VarreTransferencias(item, [&] {
                const RegTransacao& t = Atual();
                const DWORD contaDoLado = entrada ? t.ContaPatrimonialDestino : t.ContaPatrimonialOrigem;
                bool conta = false;
                if (t.Atributos & kComTransferencias)
                    conta = (qualquer || contaDoLado == a) && t.ContaPatrimonialDestino != t.ContaPatrimonialOrigem;
                else if (t.Atributos & (kFilialMudou | kGerencialMudou))
                    conta = qualquer || contaDoLado == a;
                if (conta && FilialSelecionada(entrada ? t.FilialDestino : t.FilialOrigem))
                    anota(entrada ? 'E' : 'S', DWORD{entrada ? t.ContaGerencialDestino : t.ContaGerencialOrigem});
            });
        }
    };
    lado(m_periodo.porConta, true);
    lado(m_periodo.porContaAnterior, false);
}

template <class Monta>
const CSomaConta::Parciais& CSomaConta::ParciaisDe(char soma, DWORD chave, LONG moeda, Monta&& monta)
{
    const ChaveParcial qual{soma, chave, moeda, Faixa(m_calculoInicial, m_calculoFinal), Faixa(m_cargaInicial, m_cargaFinal),
                            m_inicioAtual, m_fimAtual};
    const auto [feitas, novas] = m_parciais.try_emplace(qual);   // in the arena, as the map
    if (novas)
        monta(feitas->second);
    return feitas->second;
}

void CSomaConta::AnotaParcial(Parciais& parciais, char secao, DWORD valor) const
{
    // -1 takes every transfer; a value takes those of its own (the value -1 is -1's).
    AcumulaTransacao(Atual(), secao, parciais[-1].r);
    if (static_cast<LONG>(valor) != -1)
        AcumulaTransacao(Atual(), secao, parciais[static_cast<LONG>(valor)].r);
}

void CSomaConta::SomaParcial(const Parciais& parciais, LONG chave, ResultadoSoma& resultado)
{
    const auto parcial = parciais.find(chave);
    if (parcial == parciais.end())
        return;
    const auto soma = [](CY (&total)[14], const CY (&parte)[14]) {
        for (std::size_t k = 0; k < 14; ++k)
            total[k].int64 = moeda::Soma(total[k].int64, parte[k].int64);
    };
    soma(resultado.D, parcial->second.r.D);
    soma(resultado.E, parcial->second.r.E);
    soma(resultado.S, parcial->second.r.S);
}

int CSomaConta::SomaDepreciacaoGerencial(DWORD faixa, LONG moeda, LONG /*terceiro*/, const DWORD* gerenciais, DWORD n,
                                         LONG conta, ResultadoSoma* resultado)
{
    if (static_cast<WORD>(faixa & 0xFFFF) != m_calculoInicial || static_cast<WORD>(faixa >> 16) != m_calculoFinal) {
        DefineCalculo(faixa);
        SetPeriodoCarga(m_calculoInicial, m_calculoFinal);
        CarregaMovimentos();
        if (resultado)
            *resultado = ResultadoSoma{};
    }
    if (!resultado || !gerenciais || !m_pTransacoes)
        return 1;
    for (DWORD i = 0; i < n; ++i) {
        const auto itens = conta == -1 ? ItensDe(m_periodo.porGerencial, gerenciais[i])
                                       : ItensDe(m_periodo.porPar, Par(static_cast<DWORD>(conta), gerenciais[i]));
        for (const RegMovimentoBem& item : itens) {
            if (!Ativo(item.Atributos) || !FilialSelecionada(item.Filial) || item.ContaGerencial != gerenciais[i] ||
                TipoDoMovimento(item.Atributos) != kTipoMovimento || !NaFaixaCalculo(item.Mes) || !MoedaPassa(moeda, item.Moeda) ||
                !Casa(conta, item.ContaPatrimonial) || !(item.Atributos & kComBaixasParciais))
                continue;
            VarreBaixas(item, [&] {
                Acumula('D', resultado);
                Acumula('P', resultado);
            });
        }
    }
    return 1;
}

int CSomaConta::SomaContasGerenciais(DWORD faixa, LONG moeda, LONG /*terceiro*/, const DWORD* gerenciais, DWORD n,
                                     LONG conta, ResultadoSoma* resultado)
{
    if (static_cast<WORD>(faixa & 0xFFFF) != m_calculoInicial || static_cast<WORD>(faixa >> 16) != m_calculoFinal) {
        DefineCalculo(faixa);
        SetPeriodoCarga(m_calculoInicial, m_calculoFinal);
        CarregaMovimentos();
    }
    if (!resultado)
        return 1;
    *resultado = ResultadoSoma{};
    if (!gerenciais || !m_pTransacoes)
        return 1;

    for (DWORD i = 0; i < n; ++i) {
        const DWORD m = gerenciais[i];
        const auto doGerencial = [&](const RegMovimentoBem& item, WORD mes) {
            return Ativo(item.Atributos) && (item.ContaGerencial == m || item.ContaGerencialAnterior == m) &&
                   TipoDoMovimento(item.Atributos) == kTipoMovimento && NaFaixaCalculo(mes) && MoedaPassa(moeda, item.Moeda);
        };
        // Partial write-offs and sales of the managerial account; with an account, those of
        // the pair.
        const auto baixas = conta == -1 ? ItensDe(m_periodo.porGerencialOuAnterior, m)
                                        : ItensDe(m_periodo.porParGerencialOuAnterior, Par(static_cast<DWORD>(conta), m));
        for (const RegMovimentoBem& item : baixas) {
            if (!doGerencial(item, item.Mes) || !FilialSelecionada(item.Filial) || !Casa(conta, item.ContaPatrimonial) ||
                !(item.Atributos & kComBaixasParciais))
                continue;
            VarreBaixas(item, [&] {
                if (Atual().ContaGerencialOrigem == m || Atual().ContaGerencialDestino == m) {
                    Acumula('D', resultado);
                    Acumula('P', resultado);
                }
            });
        }
        // Transfers in and out of the same items, in one pass.
        if (m_doPeriodo) {
            SomaParcial(ParciaisDe('G', m, moeda,
                                   [&](Parciais& parciais) {
                                       TransferenciasDoGerencial(m, moeda, [&](const RegMovimentoBem& item) {
                                           // Only the account the asset left, or any, takes it.
                                           TransferenciaDoGerencial(item, m, -1, parciais[-1].r);
                                           const auto origem = static_cast<LONG>(Atual().ContaPatrimonialOrigem);
                                           if (origem != -1)
                                               TransferenciaDoGerencial(item, m, origem, parciais[origem].r);
                                       });
                                   }),
                        conta, *resultado);
            continue;
        }
        TransferenciasDoGerencial(m, moeda, [&](const RegMovimentoBem& item) {
            TransferenciaDoGerencial(item, m, conta, *resultado);
        });
    }
    return 1;
}

template <class Visita>
void CSomaConta::TransferenciasDoGerencial(DWORD m, LONG moeda, Visita&& visita)
{
    for (const RegMovimentoBem& item : ItensDe(m_periodo.porGerencialOuAnterior, m)) {
        if (!Ativo(item.Atributos) || (item.ContaGerencial != m && item.ContaGerencialAnterior != m) ||
            TipoDoMovimento(item.Atributos) != kTipoMovimento || !NaFaixaCalculo(static_cast<WORD>(item.Mes + 1)) ||
            !MoedaPassa(moeda, item.Moeda) || !(item.Atributos & kComTransferencias))
            continue;
        VarreTransferencias(item, [&] { visita(item); });
    }
}

void CSomaConta::TransferenciaDoGerencial(const RegMovimentoBem& item, DWORD m, LONG conta, ResultadoSoma& resultado)
{
    // A transfer counts as an entry or an exit only when its account before it is the line's.
    // A transfer out of an asset acquired within the load range, in another month than the
    // transfer's, also counts in 'D'.
    const bool qualquer = m == 0xFFFFFFFF;
    const RegTransacao& t = Atual();
    // An entry looks at the accounts after the transfer, an exit at those before it.
    const auto contaNoLado = [&](bool entrada) {
        const DWORD gerencialDoLado = entrada ? t.ContaGerencialDestino : t.ContaGerencialOrigem;
        const DWORD contaDoLado = entrada ? t.ContaPatrimonialDestino : t.ContaPatrimonialOrigem;
        bool passa = false;
        if (t.Atributos & kGerencialMudou)
            passa = (qualquer || gerencialDoLado == m) && t.ContaGerencialDestino != t.ContaGerencialOrigem &&
                    contaDoLado == static_cast<DWORD>(conta);
        else if (t.Atributos & kFilialMudou)
            passa = qualquer || gerencialDoLado == m;
        return passa && FilialSelecionada(entrada ? t.FilialDestino : t.FilialOrigem) &&
               Casa(conta, t.ContaPatrimonialOrigem);
    };
    if (contaNoLado(true))
        AcumulaTransacao(t, 'E', resultado);
    if (!contaNoLado(false))
        return;
    AcumulaTransacao(t, 'S', resultado);
    // Only an acquisition in another month of the load range counts: a load range of the
    // transfer's month alone needs no reading of the asset.
    if (m_cargaInicial == MesDe(t.Data) && m_cargaFinal == MesDe(t.Data))
        return;
    const WORD mesAquisicao = MesDe(DataAquisicao(item.IdBem));
    if (NaFaixaCarga(mesAquisicao) && mesAquisicao != MesDe(t.Data))
        AcumulaTransacao(t, 'D', resultado);
}

int CSomaConta::SomaCalculos(DWORD faixa, LONG moeda, LONG terceiro, const DWORD* contas, DWORD n, LONG gerencial,
                             ResultadoSoma* resultado)
{
    DefineCalculo(faixa);
    AtualizaCalculos();
    if (!resultado || !contas)
        return 1;
    for (DWORD i = 0; i < n; ++i) {
        const DWORD a = contas[i];
        for (const RegCalculoBem& c : CalculosPor(m_calculosPorConta, a)) {
            if (!Ativo(c.Atributos) || !FilialSelecionada(c.Filial) || c.ContaPatrimonial != a || !NaFaixaCalculo(c.Mes) ||
                !MoedaPassa(moeda, c.Moeda) || !Casa(gerencial, c.ContaGerencialTransacao))
                continue;
            // With a managerial filter, an asset whose accounts changed in a movement item of
            // this account is left to the transfers.
            const auto doBem = ItensDe(m_periodo.porBem, c.IdBem);
            if (gerencial != -1 && std::any_of(doBem.begin(), doBem.end(), [&](const RegMovimentoBem& m) {
                    return m.IdBem == c.IdBem && m.ContaPatrimonial == a &&
                           (m.ContaGerencial != m.ContaGerencialAnterior ||
                            m.ContaPatrimonial != m.ContaPatrimonialAnterior);
                }))
                continue;
            SomaTotaisDoBem(*resultado, c, Negativo(c.Atributos));
        }
        for (const RegCalculoBem& c : CalculosPor(m_calculosPorContaTransacao, a)) {
            if (!Ativo(c.Atributos) || !FilialSelecionada(c.FilialTransacao) || c.ContaPatrimonialTransacao != a ||
                !NaFaixaCalculo(c.MesTransacao) || !MoedaPassa(moeda, c.Moeda) || !Casa(terceiro, c.FilialTransacao) ||
                !Casa(gerencial, c.ContaGerencialTransacao))
                continue;
            if (LeTransacaoDoCalculo(c) != S_OK)
                continue;
            const DWORD tipo = TipoDoMovimento(Atual().Atributos);
            Acumula(tipo == 9 || tipo == 10 || tipo == 20 ? 'X' : 'D', resultado);
        }
    }
    return 1;
}

int CSomaConta::SomaCalculosGerenciais(DWORD faixa, LONG moeda, LONG terceiro, const DWORD* gerenciais, DWORD n,
                                       LONG conta, ResultadoSoma* resultado, WORD mes)
{
    DefineCalculo(faixa);
    AtualizaCalculos();
    if (!resultado || !gerenciais)
        return 1;
    // Only the records of the managerial account can pass: they are found through the index;
    // with an account, through the index of the pair, which lists the managerial account's
    // records of that account in the same order.
    const auto visita = [&](const PosicoesPorConta& porGerencial,
                            const Indice& porPar, DWORD g, auto&& passa) {
        if (conta == -1)
            CalculosDe(porGerencial, g, passa);
        else
            for (const RegCalculoBem& c : CalculosPor(porPar, Par(static_cast<DWORD>(conta), g)))
                passa(c);
    };
    for (DWORD i = 0; i < n; ++i) {
        const DWORD g = gerenciais[i];
        visita(m_calculosPorGerencial, m_calculosPorPar, g, [&](const RegCalculoBem& c) {
            if (!Ativo(c.Atributos) || !FilialSelecionada(c.FilialTransacao) || !Casa(terceiro, c.Filial) ||
                c.ContaGerencial != g || !Casa(conta, c.ContaPatrimonial) || !NaFaixaCalculo(c.Mes) ||
                c.Mes != m_calculoInicial || c.Mes != mes)
                return;
            SomaTotaisDoBem(*resultado, c, false);
        });
        visita(m_calculosPorGerencialTransacao, m_calculosPorParTransacao, g, [&](const RegCalculoBem& c) {
            if (!Ativo(c.Atributos) || !FilialSelecionada(c.FilialTransacao) || !Casa(terceiro, c.FilialTransacao) ||
                c.ContaGerencialTransacao != g || !Casa(conta, c.ContaPatrimonialTransacao) ||
                !NaFaixaCalculo(c.MesTransacao) || !MoedaPassa(moeda, c.Moeda))
                return;
            if (LeTransacaoDoCalculo(c) != S_OK)
                return;
            const DWORD tipo = TipoDoMovimento(Atual().Atributos);
            Acumula(tipo == 9 || tipo == 10 || tipo == 20 ? 'X' : 'D', resultado);
        });
    }
    return 1;
}

int CSomaConta::SomaCalculosPorId(DWORD faixa, LONG /*moeda*/, LONG terceiro, const DWORD* gerenciais, DWORD n,
                                  LONG conta, ResultadoSoma* resultado)
{
    DefineCalculo(faixa);
    AtualizaCalculos();
    if (!resultado || !gerenciais)
        return 1;
    const DWORD contaExata = static_cast<DWORD>(conta);
    for (DWORD i = 0; i < n; ++i) {
        const DWORD g = gerenciais[i];
        for (const RegCalculoBem& c : CalculosPor(m_calculosPorPar, Par(contaExata, g))) {
            if (!Ativo(c.Atributos) || c.ContaGerencial != g || c.ContaPatrimonial != contaExata || !NaFaixaCalculo(c.Mes) ||
                !(FilialSelecionada(c.FilialTransacao) || FilialSelecionada(c.Filial)) ||
                !(FilialSelecionada(c.Filial) || Casa(terceiro, c.Filial)))
                continue;
            SomaTotaisDoBem(*resultado, c, false);
        }
        for (const RegCalculoBem& c : CalculosPor(m_calculosPorParTransacao, Par(contaExata, g))) {
            if (!Ativo(c.Atributos) || c.ContaGerencialTransacao != g || c.ContaPatrimonialTransacao != contaExata ||
                !NaFaixaCalculo(c.Mes))
                continue;
            if (LeTransacaoDoCalculo(c) != S_OK)
                continue;
            const DWORD tipo = TipoDoMovimento(Atual().Atributos);
            Acumula(tipo == 9 || tipo == 10 || tipo == 20 ? 'X' : 'D', resultado);
        }
    }
    return 1;
}

int CSomaConta::SomaCalculosContas(DWORD faixa, LONG /*moeda*/, LONG /*terceiro*/, const DWORD* contas, DWORD n,
                                   LONG gerencial, ResultadoSoma* resultado)
{
    DefineCalculo(faixa);
    AtualizaCalculos();
    if (!resultado || !contas)
        return 1;
    const DWORD gerencialExata = static_cast<DWORD>(gerencial);
    for (DWORD i = 0; i < n; ++i) {
        const DWORD a = contas[i];
        for (const RegCalculoBem& c : CalculosPor(m_calculosPorPar, Par(a, gerencialExata))) {
            if (!Ativo(c.Atributos) || !FilialSelecionada(c.FilialTransacao) || c.ContaPatrimonial != a ||
                c.ContaGerencial != gerencialExata || !NaFaixaCalculo(c.Mes))
                continue;
            SomaTotaisDoBem(*resultado, c, Negativo(c.Atributos));
        }
        // The transactions of the pair too: a write-off of one managerial account is not
        // one of the account's other managerial accounts.
        for (const RegCalculoBem& c : CalculosPor(m_calculosPorParTransacao, Par(a, gerencialExata))) {
            if (!Ativo(c.Atributos) || !FilialSelecionada(c.FilialTransacao) || c.ContaPatrimonialTransacao != a ||
                c.ContaGerencialTransacao != gerencialExata || !NaFaixaCalculo(c.Mes))
                continue;
            if (LeTransacaoDoCalculo(c) != S_OK)
                continue;
            const DWORD tipo = TipoDoMovimento(Atual().Atributos);
            Acumula(tipo == 9 || tipo == 10 || tipo == 20 ? 'X' : 'D', resultado);
        }
    }
    return 1;
}
