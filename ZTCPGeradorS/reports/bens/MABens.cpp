// The asset listing: servers, selections, index values and transaction lines, shared by the
// general listing (MABensGeral.cpp) and the simple listing (MABensSimples.cpp).
#include "ZTCPGeradorS/reports/bens/MABens.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/base/GruposVariaveis.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/bens/AuxiliaresBens.h"
#include "ZTCPGeradorS/reports/bens/MABensComum.h"
#include "ZTCPGeradorS/reports/bens/VocabularioBens.h"
#include "framework/Arredonda.h"
#include "framework/BemPisCofins.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "framework/TextoRelatorio.h"
#include "idl/suite/IAcessoFiliais.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

CMABens::CMABens() = default;

// The servers, the loader, the extra-texts object and the business-party client go with the
// object, also after a run that ended early.
CMABens::~CMABens() = default;

CMemorias& CMABens::Memorias() const
{
    return *m_contexto.pMemorias;
}

// ---- Errors ----------------------------------------------------------------------------------

void CMABens::Erro(std::int16_t numero, const char* texto, std::int32_t linha)
{
    if (numero != 0)
        nErroRelatorio = numero;
    m_impressao.GravaErro(numero, hrUltimo, texto, linha, mabens::kFonte);
    if (observadorErros)
        observadorErros(numero, texto, linha);
}

void CMABens::ErroBem(std::int16_t numero, const char* formato, std::int32_t linha, std::int32_t codigo)
{
    // The formats hold "%s" (asset code) and "%u" (addition); the text is cut to its buffer.
    std::snprintf(m_sErro, sizeof m_sErro, formato, auxbens::Texto(m_bem.CodBem).c_str(), static_cast<unsigned>(m_bem.Adicao));
    if (numero != 0)
        nErroRelatorio = numero;
    m_impressao.GravaErro(numero, hrUltimo, m_sErro, linha, mabens::kFonte);
    if (observadorErros)
        observadorErros(numero != 0 ? numero : codigo, m_sErro, linha);
}

// ---- The start and end of both runs -----------------------------------------------------------

bool CMABens::IniciaExecucao(std::int16_t erroConecta)
{
    m_contexto.nFaixasTitulo = mabens::kFaixasTitulo;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }
    const DEF_PARAMETROS_DIALOGO& dialogo = m_contexto.rParametros;
    m_empresa = auxbens::Texto(dialogo.sEmpresa);
    m_usuario = dialogo.hUsuario;
    m_secao = dialogo.nSecao;
    if (!Conecta(m_empresa, m_usuario, m_secao)) {
        if (erroConecta != 0)
            nErroRelatorio = erroConecta;
        return false;
    }
    m_taxas.Inicializa(m_empresa, m_usuario, m_secao);
    MarcaGrupos();
    return true;
}

void CMABens::TerminaExecucao(std::int32_t faixaTotal)
{
    m_impressao.SetGravaPaginas(true);
    m_impressao.ImprimeFaixa(faixaTotal, true, false, false, 0);
    m_impressao.ImprimeFaixa(mabens::kFaixaFinal, true, false, false, 0);
    Desconecta();
    m_impressao.Finaliza();
}

void CMABens::ContaMesesBem()
{
    const WORD ultimoDia = Memorias().Trabalho.W9;
    const WORD aquisicao = m_bem.DataAquisicao;
    Memorias().nMesesBem = static_cast<WORD>(DiaParaCompetencia(&ultimoDia) - DiaParaCompetencia(&aquisicao));
}

void CMABens::PublicaGrupos(bool contaCompleta)
{
    CMemorias& memorias = Memorias();
    if (m_grupos.bem)
        memorias.SetBem(&m_bem);
    if (m_grupos.planta)
        memorias.SetPlanta(&m_planta);
    if (m_grupos.local) {
        memorias.SetLocal(&m_local);
        m_requerente = {};
        m_pRequerentes->LeRequerente(m_local.IdRequerente, &m_requerente);
        memorias.SetRequerente(&m_requerente);
    }
    if (m_grupos.conta) {
        if (contaCompleta) {
            memorias.Trabalho.W19 = m_contaPatrimonial.Taxa1;
            memorias.Trabalho.W20 = m_contaPatrimonial.Taxa2;
        }
        memorias.SetConta(&m_contaContabil);
        if (contaCompleta)
            memorias.SetContaParalela(&m_paralelaContabil);
    }
    if (m_grupos.gerencial)
        memorias.SetContaGerencial(&m_contaGerencial);
    if (m_grupos.especie)
        memorias.SetEspecie(&m_registroEspecie);
    if (m_grupos.registro494)
        memorias.SetRegistro494(&m_registro494);
    if (m_grupos.fornecedor)
        memorias.SetFornecedor(&m_parceiro);
    if (m_grupos.mes)
        LeRegistro144(m_bem);
}

void CMABens::PublicaHistorico(const RegHistorico& historico)
{
    CMemorias& memorias = Memorias();
    const std::string linhas = auxbens::Texto(m_bem.Complemento, mabens::kComplementoHistorico);
    char expandido[sizeof memorias.Trabalho.W14]{};
    ExpandeTextoRelatorio(auxbens::Texto(historico.Texto).c_str(), linhas.c_str(), expandido);
    memorias.SetTexto(&AreaTrabalho::W14, expandido);
    memorias.SetTexto(&AreaTrabalho::W12, auxbens::Texto(historico.TextoCurto).c_str());
}

// ---- Servers ---------------------------------------------------------------------------------

bool CMABens::Conecta(const std::string& empresa, WORD usuario, LONG secao)
{
    using qk::com::CreateServer;
    if (FAILED(CreateServer(CLSID_IndicesMoeda, m_pIndices)) || FAILED(CreateServer(CLSID_Bens, m_pBens)))
        return false;
    // A fatal species error goes to the company's log file, not to a message box.
    m_especie.Conecta(TRUE);
    m_especie.VerificaErro(mabens::kFonte, 1183);
    if (!m_especie.Conectado())
        return false;
    if (FAILED(CreateServer(CLSID_ValoresCalculados, m_pValores)) ||
        FAILED(CreateServer(CLSID_Transacoes, m_pTransacoes)) || FAILED(CreateServer(CLSID_Plantas, m_pPlantas)) ||
        FAILED(CreateServer(CLSID_Locais, m_pLocais)) ||
        FAILED(CreateServer(CLSID_PlanoPatrimonial, m_pPlanoPatrimonial)) ||
        FAILED(CreateServer(CLSID_PlanoQK, m_pPlanoContabil)) || FAILED(CreateServer(CLSID_PlanoQK, m_pPlanoGerencial)) ||
        FAILED(CreateServer(CLSID_QKCN_Filial, m_pFilial)) || FAILED(CreateServer(CLSID_Historicos, m_pHistoricos)) ||
        FAILED(CreateServer(CLSID_Requerentes, m_pRequerentes)))
        return false;

    const qk::Bstr nome{std::string_view(empresa)};
    hrUltimo = m_pBens->Abre(nome, usuario, secao);
    m_especie.Inicializa(empresa.c_str(), usuario, secao);
    hrUltimo = m_pValores->Abre(nome, usuario, 0, 1);
    hrUltimo = m_pTransacoes->Abre(nome, usuario, secao);
    hrUltimo = m_pPlanoContabil->Abre(auxbens::BlocoPlano(empresa, usuario, secao, 'C'));
    hrUltimo = m_pPlanoContabil->Prepara(0, 0);
    hrUltimo = m_pPlanoGerencial->Abre(auxbens::BlocoPlano(empresa, usuario, secao, 'G'));
    hrUltimo = m_pPlantas->Abre(nome, usuario, secao);
    hrUltimo = m_pLocais->Abre(nome, usuario, secao);
    hrUltimo = m_pPlanoPatrimonial->Abre(nome, usuario, secao);
    hrUltimo = m_pFilial->Abre(nome, usuario, secao);
    hrUltimo = m_pRequerentes->Abre(BlocoRequerente(empresa, usuario, secao));

    CarregaFiliais(empresa, usuario, secao);

    hrUltimo = m_pHistoricos->Abre(nome, usuario, secao);
    hrUltimo = m_pHistoricos->AbreLeitura();
    hrUltimo = m_pPlanoPatrimonial->AbreLeitura();
    hrUltimo = m_pPlantas->AbreLeitura();
    hrUltimo = m_pLocais->AbreLeitura();
    return true;
}

int CMABens::CarregaFiliais(const std::string& empresa, WORD usuario, LONG secao)
{
    m_filiais.clear();
    m_tabelaFiliais.clear();
    qk::com::ComPtr<IAcessoFiliais> acesso;
    // Without the branch access server no branch pass runs.
    if (FAILED(qk::com::CreateServer(CLSID_AcessoFiliais, acesso)))
        return 0;
    hrUltimo = acesso->Abre(BlocoFiliais(empresa, usuario, secao));
    DEF_FILIAIS_ATIVAS ativas{};
    hrUltimo = acesso->LeFiliaisAtivas(usuario, &ativas);
    for (std::size_t i = 0; i < mabens::kMaximoFiliais; ++i)
        if (ativas.FiliaisAtivas[i])
            m_filiais.push_back(static_cast<WORD>(i));
    acesso.Release();

    WORD quantidade = 0;
    if (m_pFilial) {
        hrUltimo = m_pFilial->QuantidadeFiliais(&quantidade);
        m_tabelaFiliais.resize(quantidade);
        if (quantidade != 0)
            hrUltimo = m_pFilial->LeFiliais(quantidade, m_tabelaFiliais.data());
    }
    return static_cast<int>(m_filiais.size());
}

void CMABens::Desconecta()
{
    if (m_pBens) {
        const RegFiltroBens zeros{};
        hrUltimo = m_pBens->DefineFiltro(&zeros);
    }
    if (m_pHistoricos) {
        hrUltimo = m_pHistoricos->Fecha();
        m_pHistoricos.Release();
    }
    m_pPlanoGerencial.Release();
    m_pFilial.Release();
    if (m_pBens) {
        hrUltimo = m_pBens->Fecha();
        m_pBens.Release();
    }
    m_especie.Desconecta();
    m_pValores.Release();
    m_pTransacoes.Release();
    if (m_pLocais) {
        hrUltimo = m_pLocais->FechaLeitura();
        m_pLocais.Release();
    }
    if (m_pPlantas) {
        hrUltimo = m_pPlantas->FechaLeitura();
        m_pPlantas.Release();
    }
    m_pPlanoContabil.Release();
    if (m_pPlanoPatrimonial) {
        hrUltimo = m_pPlanoPatrimonial->FechaLeitura();
        m_pPlanoPatrimonial.Release();
    }
    m_pIndices.Release();
    m_pRequerentes.Release();
}

// ---- Selections ------------------------------------------------------------------------------

void CMABens::MarcaGrupos()
{
    using gruposvariaveis::Grupo;
    static constexpr std::pair<Grupo, bool Grupos::*> kCampos[] = {
        {Grupo::ContaContabil, &Grupos::conta}, {Grupo::ContaGerencial, &Grupos::gerencial},
        {Grupo::Registro494, &Grupos::registro494}, {Grupo::Fornecedor, &Grupos::fornecedor},
        {Grupo::Bem, &Grupos::bem}, {Grupo::Especie, &Grupos::especie},
        {Grupo::Planta, &Grupos::planta}, {Grupo::Local, &Grupos::local},
        {Grupo::AtributosConta, &Grupos::atributos}, {Grupo::Mes, &Grupos::mes},
        {Grupo::Textos, &Grupos::textos}, {Grupo::Empresa, &Grupos::empresa},
    };
    m_grupos = {};
    gruposvariaveis::Copia(gruposvariaveis::GruposDoLayout(m_contexto), m_grupos, kCampos);
}


bool CMABens::EspecieSelecionada(DWORD codigo) const
{
    for (std::uint32_t i = 0; m_pPosicoesEspecies && i < m_nPosicoesEspecies; ++i)
        if (m_pPosicoesEspecies[i].nPosicao == codigo)
            return true;
    return false;
}

bool CMABens::BemSelecionado(DWORD id) const
{
    if (m_nPosicoesBens == 0 || !m_pPosicoesBens)
        return true;
    for (std::uint32_t i = 0; i < m_nPosicoesBens; ++i)
        if (m_pPosicoesBens[i].nPosicao == id)
            return true;
    return false;
}

bool CMABens::FiltraPeriodoBem(const RegBem& bem) const
{
    const DCP_REL_PARAMETROS& p = m_parametros;
    const auto entre = [&](WORD data) {
        return (p.datini == 0 || data >= p.datini) && (p.datfim == 0 || data <= p.datfim);
    };
    switch (p.reldat) {
    case 1:
    case 5:
    case 6:
        return entre(bem.DataAquisicao);
    case 2:
        return entre(bem.DataInicioUso);
    case 3:
        return entre(bem.DataGarantia);
    case 4:
        return entre(bem.DataManutencao);
    case 0: {
        if (p.calcul != 1)
            return true;
        const WORD baixa = bem.DataBaixa;
        const WORD mesCalculo = p.DT_CALCULO;
        const WORD ultimoDia = DiaDoMesEmDma(31, &mesCalculo);
        if (p.BensAtivos != 0 && baixa > 0 && baixa <= ultimoDia)
            return false;
        if (p.datinit != 0 || p.datfimt != 0)
            return (baixa >= p.datinit && baixa <= p.datfimt) || baixa == 0;
        return !(baixa != 0 && DiaParaCompetencia(&baixa) < p.DT_CALCULO);
    }
    default:
        return false;
    }
}

int CMABens::TemTransacaoSelecionada(DWORD idBem, bool& encontrou)
{
    encontrou = false;
    DWORD quantidade = 0;
    DWORD reservado = 0;
    HRESULT hr = m_pTransacoes->QuantidadeDoBem(idBem, &quantidade, &reservado);
    if (hr != S_OK)
        return hr;
    std::vector<DWORD> ids(std::min(quantidade, mabens::kMaximoTransacoes));
    hr = m_pTransacoes->LeIds(static_cast<DWORD>(ids.size()), ids.data());
    if (hr != S_OK)
        return hr;
    for (const DWORD id : ids) {
        RegTransacao transacao{};
        hr = m_pTransacoes->LeTransacao(id, &transacao);
        if (hr != S_OK)
            return hr;
        if (transacao.Data >= m_parametros.datinit && transacao.Data <= m_parametros.datfimt &&
            vocabulario::TransacaoSelecionada(m_parametros, transacao.Atributos)) {
            encontrou = true;
            break;
        }
    }
    return 0;
}

WORD CMABens::CodigoFilial(WORD filial) const
{
    if (filial >= 1 && filial <= m_tabelaFiliais.size())
        return m_tabelaFiliais[filial - 1].Codigo;
    return filial;
}

// ---- Index values ------------------------------------------------------------------------------

bool CMABens::CalculaIndices()
{
    // The values are the calculation month's, the same for every asset: once read, kept for
    // the run.
    if (m_indicesLidos)
        return true;
    const WORD mes = m_parametros.DT_CALCULO;
    const WORD primeiro = DiaDoMesEmDma(1, &mes);
    const WORD ultimo = DiaDoMesEmDma(31, &mes);
    RegIndiceMes periodo{};
    if (m_pIndices)
        m_indicesLidos = m_pIndices->LeIndicePeriodo(primeiro, ultimo, &periodo) == S_OK;
    m_indiceMes = periodo.Indice;

    if (primeiro > mabens::kDia30Set1994)
        m_indiceInicial = ValorIndice(primeiro);
    else if (mes == mabens::kJaneiro1989)
        m_indiceInicial.int64 = mabens::kUm;
    else
        m_indiceInicial = ValorIndice(static_cast<WORD>(primeiro - 1));

    if (ultimo >= mabens::kDia30Set1994)
        m_indiceFinal = ValorIndice(static_cast<WORD>(ultimo + 1));
    else if (mes == mabens::kJaneiro1989)
        m_indiceFinal.int64 = mabens::kUm;
    else
        m_indiceFinal = ValorIndice(ultimo);

    if (m_indiceMes.int64 < 0)
        m_indiceMes = m_indiceFinal;
    return true;
}

CY CMABens::ValorIndice(WORD dia)
{
    CY valor{};
    if (dia > mabens::kDia31Dez1995) {
        valor.int64 = mabens::kUfirFixa;
        return valor;
    }
    if (!m_pIndices)
        return valor;
    WORD primeiro = 0;
    m_pIndices->PrimeiroDia(&primeiro);
    DWORD encontrado = 0;
    m_pIndices->Posiciona(static_cast<LONG>(dia) - static_cast<LONG>(primeiro) + 1, &encontrado);
    m_pIndices->LeValor(&valor);
    return valor;
}

bool CMABens::LeRegistro144(const RegBem& bem)
{
    Registro144 registro{};
    const HRESULT hr = m_pValores->LeMes(bem.IdBem, m_parametros.DT_CALCULO, &registro);
    if (hr < 0 || hr == 1)
        return false;
    Memorias().SetRegistro144(&registro);
    return true;
}

// ---- Transaction lines -------------------------------------------------------------------------

HRESULT CMABens::ImprimeTransacao(RegTransacao& transacao, std::int32_t faixa)
{
    CMemorias& memorias = Memorias();
    // The derived amounts: +404 takes +420 first.
    transacao.Valores[mabens::kValor404].int64 = moeda::Soma(transacao.Valores[mabens::kValor404].int64, transacao.Valores[mabens::kValor420].int64);
    const std::int64_t base = moeda::Soma(transacao.Montantes[0].int64, transacao.Valores[0].int64);
    memorias.cyValoresTransacao[4].int64 = base;
    memorias.cyValoresTransacao[5].int64 = moeda::Subtrai(base, transacao.Valores[mabens::kValor404].int64);

    if (transacao.Historico != 0) {
        RegHistorico historico{};
        const HRESULT hr = LeHistoricoLido(transacao.Historico, &historico);
        if (hr != S_OK)
            return hr;
        const std::string linhas = auxbens::Texto(transacao.Complemento, mabens::kComplementoHistorico);
        char expandido[sizeof memorias.Trabalho.W15]{};
        ExpandeTextoRelatorio(auxbens::Texto(historico.Texto).c_str(), linhas.c_str(), expandido);
        memorias.SetTexto(&AreaTrabalho::W15, expandido);
        memorias.SetTexto(&AreaTrabalho::W13, auxbens::Texto(historico.TextoCurto).c_str());
        transacao.FilialOrigem = CodigoFilialEmpresa(transacao.FilialOrigem);
        transacao.FilialDestino = CodigoFilialEmpresa(transacao.FilialDestino);
    } else {
        memorias.SetTexto(&AreaTrabalho::W15, auxbens::Texto(transacao.Complemento).c_str());
    }
    memorias.SetTransacao(&transacao);
    m_impressao.SetGravaPaginas(true);
    m_impressao.ImprimeFaixa(faixa, true, false, false, 0);
    transacao = {};
    memorias.SetTexto(&AreaTrabalho::W13, "");
    memorias.SetTexto(&AreaTrabalho::W15, "");
    return S_OK;
}

WORD CMABens::CodigoFilialEmpresa(WORD filial)
{
    // The branch's company record gives the code printed in place of its number; a record
    // that cannot be read keeps the number.
    WORD codigo = filial;
    m_codigosFilial.LeAcertos(filial, &codigo, [&](WORD* lido) -> HRESULT {
        auto empresa = std::make_unique<RegEmpresa>();
        if (!m_pFilial)
            return E_POINTER;
        const HRESULT hr = m_pFilial->LeEmpresa(filial, empresa.get(), 1);
        if (hr < 0)
            return hr;
        *lido = empresa->CodigoFilial;
        return S_OK;
    });
    return codigo;
}

HRESULT CMABens::LeTransferenciaPeriodo(const RegTransacao& t)
{
    CMemorias& memorias = Memorias();
    HRESULT hr;
    RegContaPatrimonial conta{};
    RegContaPlano plano{};
    if ((hr = m_pPlanoPatrimonial->LeConta(t.ContaPatrimonialOrigem, &conta)) != S_OK)
        return hr;
    if ((hr = m_pPlanoContabil->LeConta(conta.IdContaContabil, &plano)) != S_OK)
        return hr;
    memorias.SetContaOrigem(&plano);
    conta = {};
    plano = {};
    if ((hr = m_pPlanoPatrimonial->LeConta(t.ContaPatrimonialDestino, &conta)) != S_OK)
        return hr;
    if ((hr = m_pPlanoContabil->LeConta(conta.IdContaContabil, &plano)) != S_OK)
        return hr;
    memorias.SetContaDestino(&plano);
    plano = {};
    if ((hr = m_pPlanoGerencial->LeConta(t.ContaGerencialOrigem, &plano)) != S_OK && t.ContaGerencialOrigem != 0)
        return hr;
    memorias.SetGerencialOrigem(&plano);
    RegContaParalela paralela{};
    m_pPlanoGerencial->LeContaParalela(t.ContaGerencialOrigem, &paralela);
    memorias.SetDescricaoParalelaGerencial(&paralela);
    plano = {};
    if ((hr = m_pPlanoGerencial->LeConta(t.ContaGerencialDestino, &plano)) != S_OK && t.ContaGerencialDestino != 0)
        return hr;
    memorias.SetGerencialDestino(&plano);
    ItemPlantaLocal item{};
    if ((hr = m_pPlantas->LePlanta(t.PlantaOrigem, &item)) != S_OK && t.PlantaOrigem != 0)
        return hr;
    memorias.SetPlantaOrigem(&item);
    item = {};
    if ((hr = m_pPlantas->LePlanta(t.PlantaDestino, &item)) != S_OK && t.PlantaDestino != 0)
        return hr;
    memorias.SetPlantaDestino(&item);
    item = {};
    if ((hr = m_pLocais->LeLocal(t.LocalOrigem, &item)) != S_OK)
        return hr;
    memorias.SetLocalOrigem(&item);
    item = {};
    if ((hr = m_pLocais->LeLocal(t.LocalDestino, &item)) != S_OK && t.LocalDestino != 0)
        return hr;
    memorias.SetLocalDestino(&item);
    memorias.SetTexto(&AreaTrabalho::W3, vocabulario::TextoTipoTransacao(vocabulario::kTransferencia));
    return S_OK;
}

int CMABens::ImprimeTransacoesPeriodo(DWORD idBem)
{
    DWORD quantidade = 0;
    DWORD reservado = 0;
    HRESULT hr = m_pTransacoes->QuantidadeDoBem(idBem, &quantidade, &reservado);
    if (hr != S_OK)
        return hr;
    if (quantidade == 0)
        return 0;
    std::vector<DWORD> ids(std::min(quantidade, mabens::kMaximoTransacoes));
    if ((hr = m_pTransacoes->LeIds(static_cast<DWORD>(ids.size()), ids.data())) != S_OK)
        return hr;
    for (const DWORD id : ids) {
        RegTransacao transacao{};
        if ((hr = m_pTransacoes->LeTransacao(id, &transacao)) != S_OK)
            return hr;
        if (transacao.Data < m_parametros.datinit || transacao.Data > m_parametros.datfimt)
            continue;
        const unsigned tipo = vocabulario::TipoTransacao(transacao.Atributos);
        if (!vocabulario::TipoTransacaoSelecionado(m_parametros, tipo))
            continue;
        if (const char* texto = vocabulario::TextoTipoTransacao(tipo))
            Memorias().SetTexto(&AreaTrabalho::W3, texto);
        if (tipo == vocabulario::kTransferencia) {
            if ((hr = LeTransferenciaPeriodo(transacao)) != S_OK)
                return hr;
            if (!vocabulario::TransferenciaSelecionada(m_parametros, transacao.Atributos))
                continue;
        }
        if ((hr = ImprimeTransacao(transacao, mabens::kFaixaTransacaoPeriodo)) != S_OK)
            return hr;
    }
    return 0;
}

HRESULT CMABens::LeContaPatrimonial(DWORD id, RegContaPatrimonial* conta)
{
    return m_contasPatrimoniais.LeAcertos(id, conta, [&](RegContaPatrimonial* lida) {
        return m_pPlanoPatrimonial->LeConta(id, lida);
    });
}

HRESULT CMABens::LeContaContabil(DWORD id, RegContaPlano* conta)
{
    return m_contasContabeis.LeAcertos(id, conta, [&](RegContaPlano* lida) { return m_pPlanoContabil->LeConta(id, lida); });
}

HRESULT CMABens::LeContaGerencial(DWORD id, RegContaPlano* conta)
{
    return m_contasGerenciais.LeAcertos(id, conta,
                                        [&](RegContaPlano* lida) { return m_pPlanoGerencial->LeConta(id, lida); });
}

HRESULT CMABens::LeParalelaGerencial(DWORD id, RegContaParalela* conta)
{
    return m_paralelasGerenciais.LeAcertos(
        id, conta, [&](RegContaParalela* lida) { return m_pPlanoGerencial->LeContaParalela(id, lida); });
}

HRESULT CMABens::LeParalelaContabil(DWORD id, RegContaParalela* conta)
{
    // 16021 is the server's "found".
    return m_paralelasContabeis.LeAcertos(
        id, conta, [&](RegContaParalela* lida) { return m_pPlanoContabil->LeContaParalela(id, lida); }, 16021);
}

HRESULT CMABens::LeHistoricoLido(DWORD codigo, RegHistorico* historico)
{
    return m_historicos.LeAcertos(codigo, historico, [&](RegHistorico* lido) {
        return m_pHistoricos->LeHistorico(static_cast<WORD>(codigo), lido);
    });
}

HRESULT CMABens::LePlantaLida(DWORD id, ItemPlantaLocal* item)
{
    return m_plantasLidas.LeAcertos(id, item, [&](ItemPlantaLocal* lido) { return m_pPlantas->LePlanta(id, lido); });
}

HRESULT CMABens::LeLocalLido(DWORD id, ItemPlantaLocal* item)
{
    return m_locaisLidos.LeAcertos(id, item, [&](ItemPlantaLocal* lido) { return m_pLocais->LeLocal(id, lido); });
}

int CMABens::LeTransferenciaTodas(const RegTransacao& t)
{
    CMemorias& memorias = Memorias();
    struct Falha {
        const char* texto;
        std::int32_t codigo;
        std::int32_t linha;
        int resultado;
    };
    const auto falha = [&](const Falha& f) {
        ErroBem(0, f.texto, f.linha, f.codigo);
        return f.resultado;
    };
    RegContaPatrimonial conta{};
    RegContaPlano plano{};
    if (t.ContaPatrimonialOrigem != 0) {
        if ((hrUltimo = LeContaPatrimonial(t.ContaPatrimonialOrigem, &conta)) != S_OK)
            return falha({"TRANSAÇÕES-Conta CP da ADM Patrimonial não cadastradas ! ->CodBem: %s Adicao: %u .", 2605,
                          2908, 2605});
        if (conta.IdContaContabil != 0 &&
            (hrUltimo = LeContaContabil(conta.IdContaContabil, &plano)) != S_OK)
            return falha({"TRANSAÇÕES-Conta QK não cadastradas ! ->CodBem: %s Adicao: %u .", 2606, 2917, 2606});
    }
    memorias.SetContaOrigem(&plano);
    conta = {};
    plano = {};
    if (t.ContaPatrimonialDestino != 0) {
        if ((hrUltimo = LeContaPatrimonial(t.ContaPatrimonialDestino, &conta)) != S_OK)
            return falha({"TRANSAÇÕES-Conta CP DESTINO da ADM Patrimonial não cadastradas ! ->CodBem: %s Adicao: %u .",
                          2607, 2929, 2607});
        if (conta.IdContaContabil != 0 &&
            (hrUltimo = LeContaContabil(conta.IdContaContabil, &plano)) != S_OK)
            return falha({"TRANSAÇÕES-Conta QK DESTINO não cadastradas ! ->CodBem: %s Adicao: %u .", 2608, 2939, 2608});
    }
    memorias.SetContaDestino(&plano);
    plano = {};
    if (t.ContaGerencialOrigem != 0 && (hrUltimo = LeContaGerencial(t.ContaGerencialOrigem, &plano)) != S_OK)
        return falha({"TRANSAÇÕES-Gerencial não cadastradas ! ->CodBem: %s Adicao: %u .", 2609, 2951, 2009});
    memorias.SetGerencialOrigem(&plano);
    plano = {};
    if (t.ContaGerencialDestino != 0 &&
        (hrUltimo = LeContaGerencial(t.ContaGerencialDestino, &plano)) != S_OK)
        return falha({"TRANSAÇÕES-Gerencial DESTINO não cadastradas ! ->CodBem: %s Adicao: %u .", 2610, 2963, 2010});
    memorias.SetGerencialDestino(&plano);
    ItemPlantaLocal item{};
    if (t.PlantaOrigem != 0 && (hrUltimo = LePlantaLida(t.PlantaOrigem, &item)) != S_OK)
        return falha({"TRANSAÇÕES-PLANTA não cadastradas ! ->CodBem: %s Adicao: %u .", 2611, 2977, 2011});
    memorias.SetPlantaOrigem(&item);
    item = {};
    if (t.PlantaDestino != 0 && (hrUltimo = LePlantaLida(t.PlantaDestino, &item)) != S_OK)
        return falha({"TRANSAÇÕES-PLANTA DESTINO não cadastradas ! ->CodBem: %s Adicao: %u .", 2612, 2989, 2012});
    memorias.SetPlantaDestino(&item);
    item = {};
    if (t.LocalOrigem != 0 && (hrUltimo = LeLocalLido(t.LocalOrigem, &item)) != S_OK)
        return falha({"TRANSAÇÕES-LOCAL não cadastradas ! ->CodBem: %s Adicao: %u .", 2613, 3001, 2013});
    memorias.SetLocalOrigem(&item);
    item = {};
    // The hook code 2611 of the destination location is the system's own (not 2614).
    if (t.LocalDestino != 0 && (hrUltimo = LeLocalLido(t.LocalDestino, &item)) != S_OK)
        return falha({"TRANSAÇÕES-LOCAL DESTINO não cadastradas ! ->CodBem: %s Adicao: %u .", 2611, 3012, 2014});
    memorias.SetLocalDestino(&item);
    memorias.SetTexto(&AreaTrabalho::W3, vocabulario::TextoTipoTransacao(vocabulario::kTransferencia));
    return 0;
}

int CMABens::ImprimeTodasTransacoes(DWORD idBem)
{
    DWORD quantidade = 0;
    DWORD reservado = 0;
    const HRESULT hr = m_pTransacoes->QuantidadeDoBem(idBem, &quantidade, &reservado);
    if (quantidade == 0)
        return 0;
    if (hr != S_OK) {
        ErroBem(0, "Problema ao Ler Transacoes ! ->CodBem: %s Adicao: %u .", 2826, 2601);
        return 2601;
    }
    std::vector<DWORD> ids(std::min(quantidade, mabens::kMaximoTransacoes));
    if (m_pTransacoes->LeIds(static_cast<DWORD>(ids.size()), ids.data()) != S_OK) {
        ErroBem(0, "Problema ao Buscar Transacoes ! ->CodBem: %s Adicao: %u .", 2840, 2603);
        return 2603;
    }
    for (const DWORD id : ids) {
        RegTransacao transacao{};
        if (m_pTransacoes->LeTransacao(id, &transacao) != S_OK) {
            // The asset's remaining transactions stay unprinted.
            ErroBem(0, "Problema ao Buscar Transacoes ! ->CodBem: %s Adicao: %u .", 2866, 2604);
            return 2604;
        }
        const unsigned tipo = vocabulario::TipoTransacao(transacao.Atributos);
        // A kind without a text leaves the kind variable as it was.
        if (const char* texto = vocabulario::TextoTipoTransacao(tipo))
            Memorias().SetTexto(&AreaTrabalho::W3, texto);
        if (tipo == vocabulario::kTransferencia) {
            if (const int falha = LeTransferenciaTodas(transacao); falha != 0)
                return falha;
        }
        if (ImprimeTransacao(transacao, mabens::kFaixaTransacao) != S_OK) {
            ErroBem(0, "TRANSAÇÕES - Historico não cadastradas ! ->CodBem: %s Adicao: %u .", 3049, 2015);
            return 2015;
        }
    }
    return 0;
}
