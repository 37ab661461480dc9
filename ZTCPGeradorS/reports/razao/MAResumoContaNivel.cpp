#include "ZTCPGeradorS/reports/razao/MAResumoContaNivel.h"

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

constexpr std::int32_t kFaixasTituloMAResumoContaNivel = 2;
constexpr std::int32_t kFaixaContaMAResumoContaNivel = 1;
constexpr std::int32_t kFaixaTotaisContaMAResumoContaNivel = 14;
constexpr std::int32_t kFaixaTotaisFilialMAResumoContaNivel = 15;

// A transfer counts when it changed the account or the branch, of an asset whose attribute
// bit 0 lets its transfers count.
constexpr DWORD kEntreContasMAResumoContaNivel = 0x200;
constexpr DWORD kEntreFiliaisMAResumoContaNivel = 0x10000;
constexpr DWORD kTransfereContaMAResumoContaNivel = 0x1;

// Kinds of the movements.
constexpr unsigned kBaixaTotalMAResumoContaNivel = 5;
constexpr unsigned kVendaTotalMAResumoContaNivel = 7;
constexpr unsigned kDesmembramentoMAResumoContaNivel = 9;

// The groups of the computation.
using enum razao::Grupo;

// Bands 2 to 13: the previous balance plus 0.0001, itself raised and kept in variable 10001;
// the corrected value only when its first amount is not 0, plus 0.0001; the month's
// depreciation by its first amount; no suffixes.
constexpr razao::FormaFaixas kFormaMAResumoContaNivel{true, true, razao::FormaFaixas::Corrigido::NaoZeroMaisUm, false, false};

WORD MesDeMAResumoContaNivel(WORD dia)
{
    return DiaParaCompetencia(&dia);
}

}   // namespace

CMAResumoContaNivel::CMAResumoContaNivel()
{
    ZeraTotaisConta();
    m_totaisRelatorio.Marcas = {};
}

CMAResumoContaNivel::~CMAResumoContaNivel()
{
    LiberaRecursos();
}

// ---- The run ------------------------------------------------------------------------------

bool CMAResumoContaNivel::Imprime()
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

bool CMAResumoContaNivel::AbreServidores()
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

    m_contexto.nFaixasTitulo = kFaixasTituloMAResumoContaNivel;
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
    m_pPlano->Abre(contas::BlocoPlano(m_empresa, m_usuario, m_secao, 'C'));
    m_pPlano->Prepara(0, 0);
    m_pPatrimonial->Abre(empresa, m_usuario, m_secao);
    m_pBens->Abre(empresa, m_usuario, m_secao);
    m_pTransacoes->Abre(empresa, m_usuario, m_secao);
    m_filtro = FiltroCalculo{};
    return true;
}

void CMAResumoContaNivel::CarregaFiliais()
{
    m_filiais.Limpa();
    DEF_FILIAIS_ATIVAS flags{};
    m_pAcesso->LeFiliaisAtivas(m_usuario, &flags);
    for (WORD b : razao::Filiais::Visiveis(flags))
        m_filiais.Inclui(b);
    m_filtro.QuantidadeFiliais = static_cast<WORD>(m_filiais.Numeros().size());
}

void CMAResumoContaNivel::SelecionaIndice()
{
    // The attribute word plays no part in this report.
    razao::SelecionaIndice(m_pIndices.Get(), m_empresa, m_usuario, m_secao, m_propriedades, m_bruta);
    m_indicesPorMes.Limpa();
}

void CMAResumoContaNivel::MarcaTiposValor()
{
    m_tiposValor = razao::TiposValor(m_parametros);
}

void CMAResumoContaNivel::ImprimeFilial()
{
    m_itemConta = RegContaPlano{};
    if (m_registrosConta.empty())
        m_registrosConta = razao::ContasDoPlano(m_pPatrimonial.Get(), m_pPlano.Get());
    razao::OrdenaContas(m_registrosConta);
    MarcaTiposValor();

    std::vector<DWORD> ids;
    ids.reserve(m_registrosConta.size());
    for (const DCP_REL_REGISTRO_CONTA& c : m_registrosConta)
        ids.push_back(c.PosicaoCP);
    const WORD primeiro = m_parametros.datini;
    const WORD ultimo = m_parametros.datfim;
    m_filtro.QuantidadeLista1 = static_cast<DWORD>(ids.size());
    m_filtro.MesInicial = primeiro;
    m_filtro.MesFinal = ultimo;
    std::copy(m_tiposValor.begin(), m_tiposValor.end(), m_filtro.TiposValor);

    const auto chave = razao::ChaveConta::Patrimonial;
    m_calculos = razao::CarregaCalculos(m_pArquivo.Get(), m_empresa, m_filtro, ids, m_filiais.Numeros(), chave);
    m_movimentos.Libera();
    m_movimentos = razao::CarregaMovimentos(m_pBens.Get(), m_pTransacoes.Get(), primeiro, ultimo, chave);
    ZeraTotaisConta();

    for (std::size_t i = 0; i < m_registrosConta.size(); ++i) {
        const DCP_REL_REGISTRO_CONTA& conta = m_registrosConta[i];
        const DWORD id = conta.PosicaoCP;
        RegContaPatrimonial patrimonial{};
        m_pPatrimonial->AbreLeitura();
        m_pPatrimonial->LeConta(id, &patrimonial);
        m_pPatrimonial->FechaLeitura();
        m_nNatureza = patrimonial.Atributos >> 30;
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
                ImprimeCabecalho(conta, patrimonial);
                cabecalho = true;
            }
            if (calculo >= 0)
                ResumoCalculado(m_calculos[static_cast<std::size_t>(calculo)]);
            else
                ResumoSemCalculo();
            ImprimeResumo();
            impresso = true;
        }
        const bool ultimaDoId = i + 1 == m_registrosConta.size() || m_registrosConta[i + 1].PosicaoCP != id;
        if (ultimaDoId && impresso) {
            ImprimeTotaisConta();
            ZeraTotaisConta();
        }
    }
    ImprimeTotaisFilial();
    m_impressao.Finaliza();
}

void CMAResumoContaNivel::ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& conta, const RegContaPatrimonial& patrimonial)
{
    m_impressao.SetGravaPaginas(true);
    m_itemConta = RegContaPlano{};
    m_itemConta.Id = conta.PosicaoCP;
    razao::CopiaCampo(m_itemConta.Classificacao, conta.Classificacao, 32);
    razao::CopiaCampo(m_itemConta.Codigo, conta.Codigo, 12);
    razao::CopiaCampo(m_itemConta.Descricao, conta.Nome, 52);
    RegContaParalela paralela{};
    m_pPlano->LeContaParalela(patrimonial.IdContaContabil, &paralela);
    if (CMemorias* memorias = Memorias()) {
        memorias->SetConta(&m_itemConta);
        memorias->SetContaParalela(&paralela);
        memorias->Trabalho.W19 = conta.taxa;
        memorias->Trabalho.W20 = patrimonial.Taxa2;
    }
    m_impressao.ImprimeFaixa(kFaixaContaMAResumoContaNivel, true, false, false, 0);
}

void CMAResumoContaNivel::ImprimeResumo()
{
    razao::ImprimeResumo(m_impressao, Memorias(), m_mes, m_resumo, m_listas, m_indices, kFormaMAResumoContaNivel);
    AcumulaTotais();
}

void CMAResumoContaNivel::ImprimeTotaisConta()
{
    const Registro720 registro = razao::RegistroTotais(m_totaisConta, false);
    if (CMemorias* memorias = Memorias())
        memorias->SetRegistro720(&registro);
    m_impressao.ImprimeFaixa(kFaixaTotaisContaMAResumoContaNivel, true, false, false, 0);
}

void CMAResumoContaNivel::ImprimeTotaisFilial()
{
    const Registro720 registro = razao::RegistroTotais(m_totaisRelatorio, false);
    if (CMemorias* memorias = Memorias())
        memorias->SetRegistro720(&registro);
    m_impressao.ImprimeFaixa(kFaixaTotaisFilialMAResumoContaNivel, true, false, false, 0);
    m_totaisRelatorio = razao::Totais{};
    m_totaisRelatorio.Marcas = {};
}

void CMAResumoContaNivel::ZeraTotaisConta()
{
    m_totaisConta.ZeraValores();
    // No flag characters: bytes 712 to 719 stay zero.
    m_totaisConta.Marcas = {};
}

void CMAResumoContaNivel::LiberaRecursos()
{
    m_filiais.Limpa();
    LimpaListas();
    m_calculos.clear();
    m_movimentos.Libera();
    m_registrosConta.clear();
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

void CMAResumoContaNivel::LimpaListas()
{
    for (auto& lista : m_listas)
        lista.clear();
}

void CMAResumoContaNivel::ZeraAcumuladores()
{
    m_entradas = {};
    m_grupos = {};
}

void CMAResumoContaNivel::ZeraResumo()
{
    m_resumo = razao::Resumo{};
}

ChaveBem CMAResumoContaNivel::LeChave(DWORD idBem)
{
    ChaveBem chave{};
    if (m_pBens)
        m_pBens->LeChave(idBem, &chave);
    return chave;
}

Vetor CMAResumoContaNivel::ComNatureza(Vetor v, DWORD atributos) const
{
    const DWORD natureza = atributos >> 30;
    return natureza != 0 && natureza != m_nNatureza ? -v : v;
}

void CMAResumoContaNivel::CalculaMes(DWORD conta)
{
    const auto chave = razao::ChaveConta::Patrimonial;
    auto qualifica = [&](const RegTransacao& t) {
        return DWORD{t.ContaPatrimonialOrigem} == conta && FilialSelecionada(t.FilialOrigem) && MesDeMAResumoContaNivel(t.Data) == m_mes;
    };
    auto base = [&](const ChaveBem& atributos) { return razao::BaseMovimento(m_tiposValor, WORD{atributos.Tipo} >> 8); };

    // 1. Entries: those of account 0 (first in the list) count for every account.
    auto conta_entrada = [&](const RegEntradaBem& e) {
        if (!FilialSelecionada(e.Filial) || MesDeMAResumoContaNivel(e.Data) != m_mes || !razao::BaseEntrada(m_tiposValor, WORD{e.Tipo} >> 8))
            return;
        std::array<std::int64_t, 4> v{};
        for (std::size_t k = 0; k < 4; ++k)
            v[k] = e.Valores[k].int64;
        const DWORD natureza = DWORD{e.Atributos} >> 30;
        if (natureza != 0 && natureza != m_nNatureza)
            for (auto& x : v)
                x = -x;
        for (std::size_t k = 0; k < 4; ++k)
            m_entradas[k] += v[k];
        AcumulaEntrada(e.Data, v[0], v[1], v[3]);
    };
    const auto& entradas = m_movimentos.entradas;
    for (std::size_t i = 0; i < entradas.size() && razao::ContaDe(entradas[i], chave) == 0; ++i)
        conta_entrada(entradas[i]);
    if (conta != 0)
        for (std::size_t i = razao::Inicio(entradas, conta, chave);
             i < entradas.size() && razao::ContaDe(entradas[i], chave) == conta; ++i)
            conta_entrada(entradas[i]);

    // 2.
    if (m_pBens) {
        m_pBens->Fecha();
        m_pBens->Marca73();
    }

    // 4. Write-offs: a failed read leaves the cleared record (the account's nature, VO).
    const auto& baixas = m_movimentos.baixas;
    for (std::size_t i = razao::Inicio(baixas, conta, chave); i < baixas.size() && baixas[i].ContaPatrimonialOrigem == conta;
         ++i) {
        const RegTransacao& t = baixas[i];
        if (!qualifica(t))
            continue;
        const ChaveBem atributos = LeChave(t.IdBem);
        if (!base(atributos))
            continue;
        const Vetor v = ComNatureza(VetorDe(t, MontanteA::Em460), atributos.Atributos);
        if (razao::Tipo(t) == kBaixaTotalMAResumoContaNivel) {
            m_grupos[G2] += v;
            AcumulaBaixaTotal(t.Data, v.A, v.D, v.M[9]);
        } else {
            m_grupos[G4] += v;
            AcumulaBaixaParcial(t.Data, v.A, v.D, v.M[9]);
        }
    }

    // 5. Sales, whatever bit 0 of their flags.
    const auto& vendas = m_movimentos.vendas;
    for (std::size_t i = razao::Inicio(vendas, conta, chave); i < vendas.size() && vendas[i].ContaPatrimonialOrigem == conta;
         ++i) {
        const RegTransacao& t = vendas[i];
        if (!qualifica(t))
            continue;
        const ChaveBem atributos = LeChave(t.IdBem);
        if (!base(atributos))
            continue;
        const Vetor v = ComNatureza(VetorDe(t, MontanteA::Em460), atributos.Atributos);
        if (razao::Tipo(t) == kVendaTotalMAResumoContaNivel) {
            m_grupos[G3] += v;
            AcumulaVendaTotal(t.Data, v.A, v.D, v.M[9]);
        } else {
            m_grupos[G5] += v;
            AcumulaVendaParcial(t.Data, v.A, v.D, v.M[9]);
        }
    }

    // 6. Transfers: every record of the month; no amount of a loaded record is changed. A
    // record that cannot touch this account is not read (its read would change nothing).
    for (const RegTransacao& t : m_movimentos.transferencias) {
        if (MesDeMAResumoContaNivel(t.Data) != m_mes)
            continue;
        const DWORD origem = t.ContaPatrimonialOrigem;
        const DWORD destino = t.ContaPatrimonialDestino;
        if (origem != conta && destino != conta)
            continue;
        const ChaveBem atributos = LeChave(t.IdBem);
        if (!base(atributos) || !(atributos.Atributos & kTransfereContaMAResumoContaNivel))
            continue;
        if (!(t.Atributos & (kEntreContasMAResumoContaNivel | kEntreFiliaisMAResumoContaNivel)))
            continue;
        const Vetor v = ComNatureza(VetorDe(t, MontanteA::Em324), atributos.Atributos);
        const Vetor linha = ComNatureza(VetorDe(t, MontanteA::Em460), atributos.Atributos);
        if (origem == conta && FilialSelecionada(t.FilialOrigem)) {
            m_grupos[G1] += v;
            AcumulaSaidaTransf(t.Data, linha.A, linha.D, linha.M[9]);
        }
        const bool entra = destino == conta ||
                           (destino == 0 && origem == conta && WORD{t.FilialOrigem} != WORD{t.FilialDestino});
        if (entra && FilialSelecionada(t.FilialDestino)) {
            m_grupos[G0] += v;
            AcumulaEntradaTransf(t.Data, linha.A, linha.D, linha.M[9]);
        }
    }

    // 7. The fourth list takes no part. 8. Splits.
    const auto& desmembramentos = m_movimentos.desmembramentos;
    for (std::size_t i = razao::Inicio(desmembramentos, conta, chave);
         i < desmembramentos.size() && desmembramentos[i].ContaPatrimonialOrigem == conta; ++i) {
        const RegTransacao& t = desmembramentos[i];
        if (!qualifica(t) || razao::Tipo(t) != kDesmembramentoMAResumoContaNivel)
            continue;
        const ChaveBem atributos = LeChave(t.IdBem);
        if (!base(atributos))
            continue;
        m_grupos[G8] += ComNatureza(VetorDe(t, MontanteA::Em324), atributos.Atributos);
    }
}

void CMAResumoContaNivel::AcumulaEntrada(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kEntrada], dia, v1, v2, v3);
}

void CMAResumoContaNivel::AcumulaEntradaTransf(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kEntradaTransf], dia, v1, v2, v3);
}

void CMAResumoContaNivel::AcumulaSaidaTransf(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kSaidaTransf], dia, v1, v2, v3);
}

void CMAResumoContaNivel::AcumulaBaixaTotal(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kBaixaTotal], dia, v1, v2, v3);
}

void CMAResumoContaNivel::AcumulaBaixaParcial(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kBaixaParcial], dia, v1, v2, v3);
}

void CMAResumoContaNivel::AcumulaVendaTotal(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kVendaTotal], dia, v1, v2, v3);
}

void CMAResumoContaNivel::AcumulaVendaParcial(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    razao::AcumulaLinha(m_listas[razao::kVendaParcial], dia, v1, v2, v3);
}

// ---- The summary block --------------------------------------------------------------------

namespace {

using Grupos = std::array<Vetor, CMAResumoContaNivel::kGrupos>;

// S: every write-off and sale; P: the partial ones.
Vetor SomaS(const Grupos& g)
{
    Vetor s = g[G2];
    s += g[G3];
    s += g[G4];
    s += g[G5];
    return s;
}

Vetor SomaP(const Grupos& g)
{
    Vetor p = g[G4];
    p += g[G5];
    return p;
}

// BD, DS, DE, the movements' part of SA and the month's depreciation of the partial
// movements, alike with and without a calculation record.
void Comuns(razao::Resumo& r, const Grupos& g, const std::array<std::int64_t, 4>& e)
{
    const Vetor s = SomaS(g);
    r.BD = {s.M[5] + s.M[7], s.M[6] + s.M[8], s.M[10] + s.M[11]};
    r.DS = {g[G1].M[5] + g[G1].M[7], g[G1].M[6] + g[G1].M[8], g[G1].M[10] + g[G1].M[11]};
    r.DE = {g[G0].M[5] + g[G0].M[7], g[G0].M[6] + g[G0].M[8], g[G0].M[10] + g[G0].M[11]};
    r.SA = {s.A + g[G1].A + g[G1].M[0] + g[G1].M[1] - g[G0].A - g[G0].M[0] - g[G0].M[1] - e[0] - e[2],
            s.D + g[G1].D - g[G0].D - e[1], s.M[9] + g[G1].M[9] - g[G0].M[9] - e[3]};
}

}   // namespace

void CMAResumoContaNivel::ResumoCalculado(const RegCalculoMensal& registro)
{
    const razao::Celulas c(registro);
    const auto& g = m_grupos;
    const Vetor p = SomaP(g);
    razao::Resumo& r = m_resumo;

    Comuns(r, g, m_entradas);
    r.VC = {c.C58 + c.C74 - g[G2].A - g[G3].A, c.C66 - g[G2].D - g[G3].D, c.C146 - g[G2].M[9] - g[G3].M[9]};
    r.SA = {r.VC[0] - c.C82 - g[G8].M[1] + r.SA[0], r.VC[1] + r.SA[1], r.VC[2] + r.SA[2]};
    r.CM = c.C82 + g[G8].M[1];
    r.DA = {c.C114 - r.BD[0] + p.M[5] + p.M[7], c.C122 - r.BD[1] + p.M[6] + p.M[8],
            c.C154 - r.BD[2] + p.M[10] + p.M[11]};
    r.DM = {c.C130 + p.M[7], c.C138 + p.M[8], c.C162 + p.M[11]};
    r.CDA = c.C90;
    r.CDM = 0;
    r.VL = {r.VC[0] - r.DA[0], r.VC[1] - r.DA[1], r.VC[2] - r.DA[2]};
}

void CMAResumoContaNivel::ResumoSemCalculo()
{
    const auto& g = m_grupos;
    const Vetor p = SomaP(g);
    razao::Resumo& r = m_resumo;

    Comuns(r, g, m_entradas);
    r.VC = {0, 0, 0};
    r.CM = 0;
    r.DA = {r.BD[0] + p.M[5] + p.M[7], r.BD[1] + p.M[6] + p.M[8], r.BD[2] + p.M[10] + p.M[11]};
    r.DM = {p.M[7], p.M[8], p.M[11]};
    r.CDA = 0;
    r.CDM = 0;
    r.VL = {r.VC[0] - r.DA[0], r.VC[1] - r.DA[1], r.VC[2] - r.DA[2]};
}

razao::Incrementos CMAResumoContaNivel::IncrementosMes() const
{
    const auto& g = m_grupos;
    const auto& r = m_resumo;
    const Vetor s = SomaS(g);
    return {m_entradas[0],
            g[G0].A + g[G0].M[0] + g[G0].M[1],
            r.DE[0],
            g[G1].A + g[G1].M[0] + g[G1].M[1],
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

void CMAResumoContaNivel::AcumulaTotais()
{
    const razao::Incrementos incrementos = IncrementosMes();
    m_totaisConta.Soma(incrementos);
    // The report receives the month's increment: the account's running totals would count
    // every month again in each later month of a longer period.
    m_totaisRelatorio.Soma(incrementos);
}
