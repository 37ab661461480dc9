#include "ZTCPGeradorS/reports/razao/MARazaoGerencial.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/reports/contas/ContasComposicao.h"
#include "framework/DiaMesAno.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstring>

using razao::MontanteA;
using razao::Vetor;
using razao::VetorDe;

namespace {

constexpr std::int32_t kFaixasTituloMARazaoGerencial = 2;
constexpr std::int32_t kFaixaContaMARazaoGerencial = 1;
constexpr std::int32_t kFaixaTotaisContaMARazaoGerencial = 14;
constexpr std::int32_t kFaixaTotaisFilialMARazaoGerencial = 15;

// A transfer counts when it changed the managerial account or the branch.
constexpr DWORD kTransfereGerencial = 0x400;
constexpr DWORD kEntreFiliaisMARazaoGerencial = 0x10000;

// Kinds of the movements.
constexpr unsigned kBaixaTotalMARazaoGerencial = 5;
constexpr unsigned kVendaTotalMARazaoGerencial = 7;
constexpr unsigned kAglutinacao = 20;

// The analytic accounts of a chart, and the id bits of a chart list item.
constexpr char kContaAnalitica = 'A';
constexpr DWORD kMascaraId = 0xFFFFFF;

// The groups of the computation.
using enum razao::Grupo;

// Bands 2 to 13: the previous balance as computed, the corrected value only when its first
// amount is not 0 and as it is, the month's depreciation by its first amount, no suffixes.
constexpr razao::FormaFaixas kFormaMARazaoGerencial{false, false, razao::FormaFaixas::Corrigido::NaoZero, false, false};

WORD MesDeMARazaoGerencial(WORD dia)
{
    return DiaParaCompetencia(&dia);
}

}   // namespace

CMARazaoGerencial::CMARazaoGerencial()
{
    ZeraTotaisConta();
    m_totaisRelatorio.Marcas = {};
}

CMARazaoGerencial::~CMARazaoGerencial()
{
    LiberaRecursos();
}

// ---- The run ------------------------------------------------------------------------------

bool CMARazaoGerencial::Imprime()
{
    if (!AbreServidores()) {
        LiberaRecursos();
        return false;
    }
    CarregaFiliais();
    SelecionaIndice();
    ImprimeFilial();
    LiberaRecursos();
    return true;
}

bool CMARazaoGerencial::AbreServidores()
{
    if (FAILED(qk::com::CreateServer(CLSID_IndicesMoeda, m_pIndices)))
        return false;
    if (FAILED(qk::com::CreateServer(CLSID_AcessoFiliais, m_pAcesso)))
        return false;
    if (FAILED(qk::com::CreateServer(CLSID_QKCN_Filial, m_pFilial)))
        return false;
    if (FAILED(qk::com::CreateServer(CLSID_PlanoQK, m_pPlano)))
        return false;
    if (FAILED(qk::com::CreateServer(CLSID_PlanoPatrimonial, m_pPatrimonial)))
        return false;
    if (FAILED(qk::com::CreateServer(CLSID_Bens, m_pBens)))
        return false;
    if (FAILED(qk::com::CreateServer(CLSID_Transacoes, m_pTransacoes)))
        return false;
    if (FAILED(qk::com::CreateServer(CLSID_ArquivoCalculo, m_pArquivo)))
        return false;

    m_contexto.nFaixasTitulo = kFaixasTituloMARazaoGerencial;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }

    const DEF_PARAMETROS_DIALOGO& p = m_contexto.rParametros;
    m_usuario = p.hUsuario;
    m_secao = p.nSecao;
    m_empresa.assign(p.sEmpresa, strnlen(p.sEmpresa, sizeof p.sEmpresa));
    const qk::Bstr empresa{std::string_view(m_empresa)};

    BlocoAberturaFiliais bloco{};
    std::memcpy(bloco.Empresa, m_empresa.data(), std::min<std::size_t>(m_empresa.size(), 24));
    bloco.Usuario = m_usuario;
    bloco.Secao = m_secao;
    m_pAcesso->Abre(bloco);
    m_pFilial->Abre(empresa, m_usuario, m_secao);
    m_pPlano->Abre(contas::BlocoPlano(m_empresa, m_usuario, m_secao, 'G'));
    // Opened as the suite's servers expect, never read by this report.
    m_pPatrimonial->Abre(empresa, m_usuario, m_secao);
    m_pBens->Abre(empresa, m_usuario, m_secao);
    m_pTransacoes->Abre(empresa, m_usuario, m_secao);
    m_filtro = FiltroCalculo{};
    return true;
}

void CMARazaoGerencial::CarregaFiliais()
{
    m_filiais.Limpa();
    DEF_FILIAIS_ATIVAS flags{};
    m_pAcesso->LeFiliaisAtivas(m_usuario, &flags);
    for (WORD b : razao::Filiais::Visiveis(flags))
        m_filiais.Inclui(b);
    m_filtro.QuantidadeFiliais = static_cast<WORD>(m_filiais.Numeros().size());
}

void CMARazaoGerencial::SelecionaIndice()
{
    razao::SelecionaIndice(m_pIndices.Get(), m_empresa, m_usuario, m_secao, m_propriedades, bDeprecTransfBruta);
    m_indicesPorMes.Limpa();
}

void CMARazaoGerencial::CarregaContas()
{
    m_contasProprias.clear();
    DWORD quantidade = 0;
    m_pPlano->QuantidadeLista(qk::Bstr(std::string_view("X")), 0, &quantidade);
    if (quantidade == 0)
        return;
    std::vector<ItemListaPlano> itens(std::min<DWORD>(quantidade, 1'000'000));
    m_pPlano->LeLista(static_cast<DWORD>(itens.size()), itens.data());
    for (const ItemListaPlano& item : itens) {
        RegContaPlano conta{};
        m_pPlano->LeConta(item.IdConta & kMascaraId, &conta);
        if (conta.Tipo != kContaAnalitica)
            continue;
        DCP_REL_REGISTRO_CONTA r{};
        razao::CopiaTexto(r.Codigo, conta.Codigo, 12);
        razao::CopiaTexto(r.Classificacao, conta.Classificacao, sizeof conta.Classificacao);
        razao::CopiaTexto(r.Nome, conta.Descricao, sizeof conta.Descricao);
        r.PosicaoCP = conta.Id;
        r.taxa = 0;
        m_contasProprias.push_back(r);
    }
}

void CMARazaoGerencial::MarcaTiposValor()
{
    m_tiposValor = razao::TiposValor(m_parametros);
}

void CMARazaoGerencial::ImprimeFilial()
{
    m_itemConta = RegContaPlano{};
    if (m_pRegistrosConta && m_nRegistrosConta > 0) {
        m_contas = std::span(m_pRegistrosConta, m_nRegistrosConta);
    } else {
        CarregaContas();
        m_contas = m_contasProprias;
    }
    razao::OrdenaContas(m_contas);
    MarcaTiposValor();

    std::vector<DWORD> ids;
    ids.reserve(m_contas.size());
    for (const DCP_REL_REGISTRO_CONTA& c : m_contas)
        ids.push_back(c.PosicaoCP);
    const WORD primeiro = m_parametros.datini;
    const WORD ultimo = m_parametros.datfim;
    m_filtro.QuantidadeLista2 = static_cast<DWORD>(ids.size());
    m_filtro.MesInicial = primeiro;
    m_filtro.MesFinal = ultimo;
    std::copy(m_tiposValor.begin(), m_tiposValor.end(), m_filtro.TiposValor);

    const auto chave = razao::ChaveConta::Gerencial;
    m_calculos = razao::CarregaCalculos(m_pArquivo.Get(), m_empresa, m_filtro, ids, m_filiais.Numeros(), chave);
    m_movimentos.Libera();
    m_movimentos = razao::CarregaMovimentos(m_pBens.Get(), m_pTransacoes.Get(), primeiro, ultimo, chave);
    ZeraTotaisConta();

    for (std::size_t i = 0; i < m_contas.size(); ++i) {
        const DCP_REL_REGISTRO_CONTA& conta = m_contas[i];
        const DWORD id = conta.PosicaoCP;
        bool cabecalho = false;
        bool impresso = false;
        for (DWORD mes = primeiro; mes <= ultimo; ++mes) {
            m_mes = static_cast<WORD>(mes);
            const int calculo = razao::BuscaCalculo(m_calculos, id, m_mes, chave);
            m_indices = m_indicesPorMes.Le(m_pIndices.Get(), m_mes, m_propriedades.ForcaIndice);
            LimpaListas();
            ZeraAcumuladores();
            ZeraResumo();
            CalculaMes(id);
            if (calculo < 0 && !razao::TemLinhas(m_listas))
                continue;
            if (!cabecalho) {
                ImprimeCabecalho(conta);
                cabecalho = true;
            }
            if (calculo >= 0)
                ResumoCalculado(m_calculos[static_cast<std::size_t>(calculo)]);
            else
                ResumoSemCalculo();
            ImprimeResumo();
            impresso = true;
        }
        const bool ultimaDoId = i + 1 == m_contas.size() || m_contas[i + 1].PosicaoCP != id;
        if (ultimaDoId && impresso) {
            ImprimeTotaisConta();
            ZeraTotaisConta();
        }
    }
    ImprimeTotaisFilial();
    m_impressao.Finaliza();
}

void CMARazaoGerencial::ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& conta)
{
    m_impressao.SetGravaPaginas(true);
    m_itemConta = RegContaPlano{};
    razao::CopiaCampo(m_itemConta.Classificacao, conta.Classificacao, 32);
    razao::CopiaCampo(m_itemConta.Codigo, conta.Codigo, 12);
    razao::CopiaCampo(m_itemConta.Descricao, conta.Nome, 52);
    if (CMemorias* memorias = Memorias()) {
        memorias->SetConta(&m_itemConta);
        memorias->Trabalho.W19 = 0;
        memorias->Trabalho.W20 = 0;
    }
    m_impressao.ImprimeFaixa(kFaixaContaMARazaoGerencial, true, false, false, 0);
}

void CMARazaoGerencial::ImprimeResumo()
{
    razao::ImprimeResumo(m_impressao, Memorias(), m_mes, m_resumo, m_listas, m_indices, kFormaMARazaoGerencial);
    AcumulaTotais();
}

void CMARazaoGerencial::ImprimeTotaisConta()
{
    const Registro720 registro = razao::RegistroTotais(m_totaisConta, false);
    if (CMemorias* memorias = Memorias())
        memorias->SetRegistro720(&registro);
    m_impressao.ImprimeFaixa(kFaixaTotaisContaMARazaoGerencial, true, false, false, 0);
}

void CMARazaoGerencial::ImprimeTotaisFilial()
{
    const Registro720 registro = razao::RegistroTotais(m_totaisRelatorio, false);
    if (CMemorias* memorias = Memorias())
        memorias->SetRegistro720(&registro);
    m_impressao.ImprimeFaixa(kFaixaTotaisFilialMARazaoGerencial, true, false, false, 0);
    m_totaisRelatorio = razao::Totais{};
    m_totaisRelatorio.Marcas = {};
}

void CMARazaoGerencial::ZeraTotaisConta()
{
    m_totaisConta.ZeraValores();
    // This ledger has no flag characters: bytes 712 to 719 stay zero.
    m_totaisConta.Marcas = {};
}

void CMARazaoGerencial::LiberaRecursos()
{
    m_filiais.Limpa();
    LimpaListas();
    m_calculos.clear();
    m_movimentos.Libera();
    m_contasProprias.clear();
    m_contas = {};
    m_pIndices.Release();
    m_pArquivo.Release();
    m_pAcesso.Release();
    m_pFilial.Release();
    m_pPlano.Release();
    m_pPatrimonial.Release();
    m_pBens.Release();
    m_pTransacoes.Release();
}

// ---- One account and month ------------------------------------------------------------------

void CMARazaoGerencial::LimpaListas()
{
    for (auto& lista : m_listas)
        lista.clear();
}

void CMARazaoGerencial::ZeraAcumuladores()
{
    m_entradas = {};
    m_grupos = {};
}

void CMARazaoGerencial::ZeraResumo()
{
    m_resumo = razao::Resumo{};
}

ChaveBem CMARazaoGerencial::LeChave(DWORD idBem)
{
    ChaveBem chave{};
    if (m_pBens)
        m_pBens->LeChave(idBem, &chave);
    return chave;
}

void CMARazaoGerencial::CalculaMes(DWORD conta)
{
    const auto chave = razao::ChaveConta::Gerencial;
    auto qualifica = [&](const RegTransacao& t) {
        return DWORD{t.ContaGerencialOrigem} == conta && FilialSelecionada(t.FilialOrigem) && MesDeMARazaoGerencial(t.Data) == m_mes;
    };
    auto base = [&](const ChaveBem& atributos) { return razao::BaseMovimento(m_tiposValor, WORD{atributos.Tipo} >> 8); };

    // 1. Entries.
    const auto& entradas = m_movimentos.entradas;
    for (std::size_t i = razao::Inicio(entradas, conta, chave);
         i < entradas.size() && razao::ContaDe(entradas[i], chave) == conta; ++i) {
        const RegEntradaBem& e = entradas[i];
        if (!FilialSelecionada(e.Filial) || MesDeMARazaoGerencial(e.Data) != m_mes || !razao::BaseEntrada(m_tiposValor, WORD{e.Tipo} >> 8))
            continue;
        for (std::size_t k = 0; k < 4; ++k)
            m_entradas[k] += e.Valores[k].int64;
        AcumulaEntrada(e.Data, e.Valores[0].int64, e.Valores[1].int64, e.Valores[3].int64);
    }

    // 2.
    if (m_pBens) {
        m_pBens->Fecha();
        m_pBens->Marca73();
    }

    // 3. Write-offs.
    const auto& baixas = m_movimentos.baixas;
    for (std::size_t i = razao::Inicio(baixas, conta, chave); i < baixas.size() && baixas[i].ContaGerencialOrigem == conta;
         ++i) {
        const RegTransacao& t = baixas[i];
        if (!qualifica(t) || !base(LeChave(t.IdBem)))
            continue;
        const Vetor v = VetorDe(t, MontanteA::Em460);
        if (razao::Tipo(t) == kBaixaTotalMARazaoGerencial) {
            m_grupos[G2] += v;
            AcumulaBaixaTotal(t.Data, v.A, v.D, v.M[9]);
        } else {
            m_grupos[G4] += v;
            AcumulaBaixaParcial(t.Data, v.A, v.D, v.M[9]);
        }
    }

    // 4. Sales.
    const auto& vendas = m_movimentos.vendas;
    for (std::size_t i = razao::Inicio(vendas, conta, chave); i < vendas.size() && vendas[i].ContaGerencialOrigem == conta;
         ++i) {
        const RegTransacao& t = vendas[i];
        if (!qualifica(t) || !base(LeChave(t.IdBem)))
            continue;
        const Vetor v = VetorDe(t, MontanteA::Em460);
        if (razao::Tipo(t) == kVendaTotalMARazaoGerencial) {
            m_grupos[G3] += v;
            AcumulaVendaTotal(t.Data, v.A, v.D, v.M[9]);
        } else {
            m_grupos[G5] += v;
            AcumulaVendaParcial(t.Data, v.A, v.D, v.M[9]);
        }
    }

    // 5. Transfers: every record of the month, out and in. A record that cannot touch this
    // account is not read (its read would change nothing).
    for (const RegTransacao& t : m_movimentos.transferencias) {
        if (MesDeMARazaoGerencial(t.Data) != m_mes)
            continue;
        const DWORD origem = t.ContaGerencialOrigem;
        const DWORD destino = t.ContaGerencialDestino;
        if (origem != conta && destino != conta)
            continue;
        if (!base(LeChave(t.IdBem)))
            continue;
        const bool transfere = (t.Atributos & (kTransfereGerencial | kEntreFiliaisMARazaoGerencial)) != 0;
        if (!transfere)
            continue;
        const Vetor v = VetorDe(t, MontanteA::Em324);
        const Vetor linha = VetorDe(t, MontanteA::Em460);
        if (origem == conta && FilialSelecionada(t.FilialOrigem)) {
            m_grupos[G1] += v;
            AcumulaSaidaTransf(t.Data, linha.A, linha.D, linha.M[9]);
        }
        if (destino == conta && FilialSelecionada(t.FilialDestino)) {
            m_grupos[G0] += v;
            AcumulaEntradaTransf(t.Data, linha.A, linha.D, linha.M[9]);
        }
    }

    // 6. Merges: counted as movement of the month, never printed. 7. Splits take no part.
    const auto& aglutinacoes = m_movimentos.aglutinacoes;
    for (std::size_t i = razao::Inicio(aglutinacoes, conta, chave);
         i < aglutinacoes.size() && aglutinacoes[i].ContaGerencialOrigem == conta; ++i) {
        const RegTransacao& t = aglutinacoes[i];
        if (!qualifica(t) || !base(LeChave(t.IdBem)) || razao::Tipo(t) != kAglutinacao)
            continue;
        const Vetor linha = VetorDe(t, MontanteA::Em460);
        AcumulaAglutinacao(t.Data, linha.A, linha.D, linha.M[9]);
    }
}

void CMARazaoGerencial::AcumulaEntrada(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kEntrada], dia, v1, v2, v3);
}

void CMARazaoGerencial::AcumulaEntradaTransf(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kEntradaTransf], dia, v1, v2, v3);
}

void CMARazaoGerencial::AcumulaSaidaTransf(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kSaidaTransf], dia, v1, v2, v3);
}

void CMARazaoGerencial::AcumulaBaixaTotal(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kBaixaTotal], dia, v1, v2, v3);
}

void CMARazaoGerencial::AcumulaBaixaParcial(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kBaixaParcial], dia, v1, v2, v3);
}

void CMARazaoGerencial::AcumulaVendaTotal(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kVendaTotal], dia, v1, v2, v3);
}

void CMARazaoGerencial::AcumulaVendaParcial(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kVendaParcial], dia, v1, v2, v3);
}

void CMARazaoGerencial::AcumulaAglutinacao(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kAglutinacao], dia, v1, v2, v3);
}

// ---- The summary block --------------------------------------------------------------------

namespace {

// S: every write-off and sale; P: the partial ones.
Vetor SomaS(const std::array<Vetor, CMARazaoGerencial::kGrupos>& g)
{
    Vetor s = g[G2];
    s += g[G3];
    s += g[G4];
    s += g[G5];
    return s;
}

Vetor SomaP(const std::array<Vetor, CMARazaoGerencial::kGrupos>& g)
{
    Vetor p = g[G4];
    p += g[G5];
    return p;
}

// BD, DS and DE, alike with and without a calculation record.
void Transferencias(razao::Resumo& r, const std::array<Vetor, CMARazaoGerencial::kGrupos>& g, std::int32_t bruta)
{
    const Vetor s = SomaS(g);
    r.BD = {s.M[5] + s.M[7], s.M[6] + s.M[8], s.M[10] + s.M[11]};
    if (bruta) {
        r.DS = {g[G1].M[5] + g[G1].M[7], g[G1].M[6] + g[G1].M[8], g[G1].M[10] + g[G1].M[11]};
        r.DE = {g[G0].M[5] + g[G0].M[7], g[G0].M[6] + g[G0].M[8], g[G0].M[10] + g[G0].M[11]};
    } else {
        r.DS = {g[G1].M[5], g[G1].M[6], g[G1].M[10]};
        r.DE = {g[G0].M[5], g[G0].M[6] + g[G0].M[8], g[G0].M[10] + g[G0].M[11]};
    }
}

}   // namespace

void CMARazaoGerencial::ResumoCalculado(const RegCalculoMensal& registro)
{
    const razao::Celulas c(registro);
    const auto& g = m_grupos;
    const auto& e = m_entradas;
    const Vetor s = SomaS(g);
    const Vetor p = SomaP(g);
    razao::Resumo& r = m_resumo;

    r.VC = {c.C58 + c.C74 - g[G2].A - g[G3].A, c.C66 - g[G2].D - g[G3].D + g[G4].D + g[G5].D,
            c.C146 - g[G2].M[9] - g[G3].M[9] + g[G4].M[9] + g[G5].M[9]};
    r.SA = {r.VC[0] - c.C82 + s.A + g[G1].A + g[G1].M[0] - g[G0].A - g[G0].M[0] - e[0] - e[2],
            r.VC[1] + s.D + g[G1].D - g[G0].D - e[1], r.VC[2] + s.M[9] + g[G1].M[9] - g[G0].M[9] - e[3]};
    r.CM = c.C82;
    Transferencias(r, g, bDeprecTransfBruta);
    r.DA = {c.C114 - r.BD[0] + p.M[5] + p.M[7], c.C122 - r.BD[1] + p.M[6] + p.M[8],
            c.C154 - r.BD[2] + p.M[10] + p.M[11]};
    r.DM = {c.C130 + p.M[7], c.C138 + p.M[8], c.C162 + p.M[11]};
    r.CDA = c.C90;
    r.CDM = 0;
    r.VL = {r.VC[0] - r.DA[0], r.VC[1] - r.DA[1], r.VC[2] - r.DA[2]};
}

void CMARazaoGerencial::ResumoSemCalculo()
{
    const auto& g = m_grupos;
    const auto& e = m_entradas;
    const Vetor s = SomaS(g);
    const Vetor p = SomaP(g);
    razao::Resumo& r = m_resumo;

    r.VC = {0, 0, 0};
    r.SA = {s.A + g[G1].A + g[G1].M[0] - g[G0].A - g[G0].M[0] - e[0] - e[2], s.D + g[G1].D - g[G0].D - e[1],
            s.M[9] + g[G1].M[9] - g[G0].M[9] - e[3]};
    r.CM = 0;
    Transferencias(r, g, bDeprecTransfBruta);
    r.DA = {r.BD[0] + p.M[5] + p.M[7], r.BD[1] + p.M[6] + p.M[8], r.BD[2] + p.M[10] + p.M[11]};
    if (bDeprecTransfBruta)
        r.DM = {g[G1].M[7] - g[G0].M[7] + p.M[7], g[G1].M[8] - g[G0].M[8] + p.M[8], g[G1].M[11] - g[G0].M[11] + p.M[11]};
    else
        r.DM = {p.M[7], p.M[8], p.M[11]};
    r.CDA = 0;
    r.CDM = 0;
    r.VL = {-r.DA[0], -r.DA[1], -r.DA[2]};
}

razao::Incrementos CMARazaoGerencial::IncrementosMes() const
{
    const auto& g = m_grupos;
    const auto& r = m_resumo;
    const Vetor s = SomaS(g);
    return {m_entradas[0],
            g[G0].A + g[G0].M[0],
            r.DE[0],
            g[G1].A + g[G1].M[0],
            r.DS[0],
            r.CM,
            r.DM[0],
            r.DM[1],
            s.A,
            r.BD[0],
            r.CDA,
            r.CDM,
            m_entradas[3],
            g[G0].M[9],
            r.DE[2],
            g[G1].M[9],
            r.DS[2],
            r.DM[2],
            s.M[9],
            r.BD[2]};
}

void CMARazaoGerencial::AcumulaTotais()
{
    const razao::Incrementos incrementos = IncrementosMes();
    m_totaisConta.Soma(incrementos);
    // The report receives the month's increment: the account's running totals would count
    // every month again in each later month of a longer period.
    m_totaisRelatorio.Soma(incrementos);
}
