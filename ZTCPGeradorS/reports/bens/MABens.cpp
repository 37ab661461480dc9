// The asset listing: servers, selections, index values and transaction lines, shared by the
// general listing (MABensGeral.cpp) and the simple listing (MABensSimples.cpp).
#include "ZTCPGeradorS/reports/bens/MABens.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/base/GruposVariaveis.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/AuxiliaresBens.h"
#include "ZTCPGeradorS/reports/bens/MABensComum.h"
#include "ZTCPGeradorS/reports/bens/SelecaoBens.h"
#include "ZTCPGeradorS/reports/bens/ServidoresBens.h"
#include "ZTCPGeradorS/reports/VocabularioBens.h"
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

// Connects to the asset servers, applies the run's selections, and fills the report variables from
// which the asset, index and transaction bands are printed. IniciaExecucao must succeed first,
// since it starts the print engine, opens the servers and marks the variable groups the layout
// uses; TerminaExecucao prints the closing bands and disconnects. In between, the caller loads the
// current asset and its related records into members such as m_bem and m_contaContabil, and the
// publishing methods pass them to the report memory. Transaction lines take the same path: read,
// filter, resolve accounts and places, publish, then print. Error texts also take their asset from
// m_bem, so it must hold the asset being processed.
CMABens::CMABens() = default;

// The servers, the loader, the extra-texts object and the business-party client go with the
// object, also after a run that ended early.
CMABens::~CMABens() = default;

// Usable on a const object because the memory belongs to the context, not to this class. The
// pointer is dereferenced without a test, so the context must be filled before a method that
// publishes variables is called.
CMemorias& CMABens::Memorias() const
{
    return *m_contexto.pMemorias;
}

// ---- Errors ----------------------------------------------------------------------------------

void CMABens::Erro(std::int16_t numero, const char* texto, std::int32_t linha)
{
    // Zero means "log it, but keep the run's result": an error number stored earlier survives.
    if (numero != 0)
        nErroRelatorio = numero;
    // hrUltimo goes into the log with the message, so a caller has to store the failing HRESULT
    // there before reporting.
    m_impressao.GravaErro(numero, hrUltimo, texto, linha, mabens::kFonte);
    if (observadorErros)
        observadorErros(numero, texto, linha);
}

// Reports an error about the asset in m_bem. numero becomes the run's result when it is not zero;
// codigo is what the observer gets when numero is zero. With numero 0 and codigo 2605,
// nErroRelatorio stays as it was, the log receives 0 and the observer receives 2605.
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
    // Set before SetContexto and Inicia, so that the print engine starts with the number of title
    // bands already in its context.
    m_contexto.nFaixasTitulo = mabens::kFaixasTitulo;
    m_impressao.SetContexto(m_contexto);
    // Printing starts before the servers are opened, so a failure here returns with error 1 and no
    // server connected.
    if (!m_impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }
    const DEF_PARAMETROS_DIALOGO& dialogo = m_contexto.rParametros;
    m_empresa = auxbens::Texto(dialogo.sEmpresa);
    m_usuario = dialogo.hUsuario;
    m_secao = dialogo.nSecao;
    if (!Conecta(m_empresa, m_usuario, m_secao)) {
        // With erroConecta 0 a failed connection still returns false, but nErroRelatorio keeps the
        // value it had.
        if (erroConecta != 0)
            nErroRelatorio = erroConecta;
        return false;
    }
    m_taxas.Inicializa(m_empresa, m_usuario, m_secao);
    // Reads the layout through m_contexto. PublicaGrupos relies on these flags, so they must be
    // marked before the first asset is published.
    MarcaGrupos();
    return true;
}

// Closes a run that started well: faixaTotal is the total band chosen by the calling listing, and
// the fixed final band follows it. Both need the print engine, so Finaliza comes last.
void CMABens::TerminaExecucao(std::int32_t faixaTotal)
{
    // Page writing is switched on again here, so the closing bands do not depend on the state the
    // listing left behind.
    m_impressao.SetGravaPaginas(true);
    m_impressao.ImprimeFaixa(faixaTotal, true, false, false, 0);
    m_impressao.ImprimeFaixa(mabens::kFaixaFinal, true, false, false, 0);
    Desconecta();
    m_impressao.Finaliza();
}

// Counts calendar months, not elapsed days: both dates are reduced to their month before the
// subtraction, so an asset acquired in the month of W9 gives 0 and one acquired the month before
// gives 1. W9 must be set first and must not lie in a month before the acquisition, because the
// result is an unsigned WORD.
void CMABens::ContaMesesBem()
{
    const WORD ultimoDia = Memorias().Trabalho.W9;
    const WORD aquisicao = m_bem.DataAquisicao;
    Memorias().nMesesBem = static_cast<WORD>(DiaParaCompetencia(&ultimoDia) - DiaParaCompetencia(&aquisicao));
}

// Hands the working records to the report memory, skipping the groups the layout does not use.
// Apart from the requester and the month record, which are read here, the records must already be
// loaded for the current asset. contaCompleta adds the two rates of the patrimonial account and
// the parallel account, so those two records must be loaded as well when it is true.
void CMABens::PublicaGrupos(bool contaCompleta)
{
    CMemorias& memorias = Memorias();
    if (m_grupos.bem)
        memorias.SetBem(&m_bem);
    if (m_grupos.planta)
        memorias.SetPlanta(&m_planta);
    if (m_grupos.local) {
        memorias.SetLocal(&m_local);
        // Cleared before the read, whose result is not tested: a requester that is not found is
        // published blank instead of showing the previous asset's.
        m_requerente = {};
        m_servidores.Requerentes()->LeRequerente(m_local.IdRequerente, &m_requerente);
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

// Publishes the asset's own history: the complement of m_bem is merged into the history text for
// W14, and the short text goes to W12. ImprimeTransacao does the same for a transaction with W15
// and W13, so the two texts can stand on one page without overwriting each other.
void CMABens::PublicaHistorico(const RegHistorico& historico)
{
    CMemorias& memorias = Memorias();
    const auto linhas = auxbens::TextoC(m_bem.Complemento, mabens::kComplementoHistorico);
    // Sized from the destination field, so the expanded text and W14 have the same limit.
    char expandido[sizeof memorias.Trabalho.W14];
    ExpandeTextoRelatorio(auxbens::TextoC(historico.Texto).c_str(), linhas.c_str(), expandido);
    memorias.SetTexto(&AreaTrabalho::W14, expandido);
    memorias.SetTexto(&AreaTrabalho::W12, auxbens::TextoC(historico.TextoCurto).c_str());
}

// ---- Servers ---------------------------------------------------------------------------------

bool CMABens::Conecta(const std::string& empresa, WORD usuario, LONG secao)
{
    return m_servidores.Executa(servidoresbens::kAbertura, servidores::Abertura{empresa, usuario, secao},
                                {[this] {
                                     // A fatal species error goes to the company's log file, not
                                     // to a message box; an unconnected client ends the run.
                                     m_especie.Conecta(TRUE);
                                     m_especie.VerificaErro(mabens::kFonte, 1183);
                                     return m_especie.Conectado() ? S_OK : E_FAIL;
                                 },
                                 [this] { return m_servidores.Filial() ? S_OK : E_FAIL; },
                                 [&] {
                                     m_especie.Inicializa(empresa.c_str(), usuario, secao);
                                     return S_OK;
                                 },
                                 [&] {
                                     // The count is dropped and the step reports success, so a
                                     // user without branches still gets a connection; m_filiais is
                                     // then empty.
                                     CarregaFiliais(empresa, usuario, secao);
                                     return S_OK;
                                 },
                                 [] { return S_OK; }});
}

// Fills two different lists: m_filiais with the numbers of the branches the user may see, and
// m_tabelaFiliais with the company's branches for translating numbers into codes. Returns the size
// of the first, or 0 when the access data cannot be read.
int CMABens::CarregaFiliais(const std::string& empresa, WORD usuario, LONG secao)
{
    // Both lists are emptied before the read, so a second call does not append to the first and an
    // early return leaves no old branches.
    m_filiais.clear();
    m_tabelaFiliais.clear();
    DEF_FILIAIS_ATIVAS ativas;
    // Without the branch access server no branch pass runs.
    if (!servidoresbens::LeFiliaisAtivas(m_servidores, servidores::Abertura{empresa, usuario, secao}, usuario, ativas,
                                         false))
        return 0;
    for (std::size_t i = 0; i < mabens::kMaximoFiliais; ++i)
        if (ativas.FiliaisAtivas[i])
            m_filiais.push_back(static_cast<WORD>(i));
    servidoresbens::LeTabelaFiliais(m_servidores.Filial(), m_tabelaFiliais);
    return static_cast<int>(m_filiais.size());
}

void CMABens::Desconecta()
{
    servidoresbens::Libera(m_servidores, m_especie);
}

// ---- Selections ------------------------------------------------------------------------------

void CMABens::MarcaGrupos()
{
    using gruposvariaveis::Grupo;
    // Ties the shared group identifiers to this class's flags by member pointer. A new group has
    // to be added here as well as to Grupos, or its flag stays at its default and PublicaGrupos
    // skips it.
    static constexpr std::pair<Grupo, bool Grupos::*> kCampos[] = {
        {Grupo::ContaContabil, &Grupos::conta}, {Grupo::ContaGerencial, &Grupos::gerencial},
        {Grupo::Registro494, &Grupos::registro494}, {Grupo::Fornecedor, &Grupos::fornecedor},
        {Grupo::Bem, &Grupos::bem}, {Grupo::Especie, &Grupos::especie},
        {Grupo::Planta, &Grupos::planta}, {Grupo::Local, &Grupos::local},
        {Grupo::AtributosConta, &Grupos::atributos}, {Grupo::Mes, &Grupos::mes},
        {Grupo::Textos, &Grupos::textos}, {Grupo::Empresa, &Grupos::empresa},
    };
    // Back to the defaults first, so that no flag remains from a layout marked earlier.
    m_grupos = {};
    gruposvariaveis::Copia(gruposvariaveis::GruposDoLayout(m_contexto), m_grupos, kCampos);
}


// Adds no rule of its own for an empty list, unlike BemSelecionado, where an empty list selects
// every asset.
bool CMABens::EspecieSelecionada(DWORD codigo) const
{
    return auxbens::NaLista(m_pPosicoesEspecies, m_nPosicoesEspecies, codigo);
}

// A count of 0 or a null list means that no asset selection was made, so every asset passes;
// otherwise the id has to be in the list.
bool CMABens::BemSelecionado(DWORD id) const
{
    return m_nPosicoesBens == 0 || !m_pPosicoesBens || auxbens::NaLista(m_pPosicoesBens, m_nPosicoesBens, id);
}

// Decides by its write-off date whether an asset belongs in the listing; a date of 0 means it has
// not been written off. The tests run from the most specific rule to the most general, and the
// first that applies gives the answer.
bool CMABens::FiltraPeriodoBem(const RegBem& bem) const
{
    const DCP_REL_PARAMETROS& p = m_parametros;
    // NoPeriodo may settle the question alone, either way. An empty optional means it has no say,
    // and the rules below decide.
    if (const std::optional<bool> periodo = auxbens::NoPeriodo(p, bem))
        return *periodo;
    // The write-off rules below depend on the calculation month, so with another value of calcul
    // the asset passes untested.
    if (p.calcul != 1)
        return true;
    const WORD baixa = bem.DataBaixa;
    const WORD mesCalculo = p.DT_CALCULO;
    const WORD ultimoDia = DiaDoMesEmDma(31, &mesCalculo);
    // For active assets only, a write-off up to the end of the calculation month excludes the
    // asset. With March as the month, a write-off on 31 March is out, while one on 1 April goes on
    // to the next tests.
    if (p.BensAtivos != 0 && baixa > 0 && baixa <= ultimoDia)
        return false;
    // One filled date is enough to apply the range, whose two ends are included. The separate test
    // for 0 keeps assets not written off, which would otherwise fall below datinit.
    if (p.datinit != 0 || p.datfimt != 0)
        return (baixa >= p.datinit && baixa <= p.datfimt) || baixa == 0;
    // Without dates the comparison is by month: with March as the calculation month, a write-off
    // in February drops the asset and one in March keeps it.
    return !(baixa != 0 && DiaParaCompetencia(&baixa) < p.DT_CALCULO);
}

// Tells whether the asset has a transaction inside the dates and of a selected kind. The return
// value is the server's status, 0 when the search completed; the answer itself is in encontrou,
// which is false on a failure.
int CMABens::TemTransacaoSelecionada(DWORD idBem, bool& encontrou)
{
    encontrou = false;
    DWORD quantidade = 0;
    DWORD reservado = 0;
    // LeIds takes no asset id, so it depends on the asset chosen by this call; the two must stay
    // together and in this order.
    HRESULT hr = m_servidores.Transacoes()->QuantidadeDoBem(idBem, &quantidade, &reservado);
    if (hr != S_OK)
        return hr;
    // The count is capped, so transactions beyond kMaximoTransacoes are not examined.
    std::vector<DWORD> ids(std::min(quantidade, mabens::kMaximoTransacoes));
    hr = m_servidores.Transacoes()->LeIds(static_cast<DWORD>(ids.size()), ids.data());
    if (hr != S_OK)
        return hr;
    for (const DWORD id : ids) {
        RegTransacao transacao{};
        hr = m_servidores.Transacoes()->LeTransacao(id, &transacao);
        if (hr != S_OK)
            return hr;
        if (transacao.Data >= m_parametros.datinit && transacao.Data <= m_parametros.datfimt &&
            vocabulario::TransacaoSelecionada(m_parametros, transacao.Atributos)) {
            // One match is enough, so the remaining transactions are not read.
            encontrou = true;
            break;
        }
    }
    return 0;
}

// Translates a branch number by its position in the company table. Numbers start at 1 and the
// vector at 0: with three branches, number 1 takes element 0 and number 3 element 2, while 0 or 4
// come back unchanged.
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
    if (m_servidores.Indices())
        m_indicesLidos = m_servidores.Indices()->LeIndicePeriodo(primeiro, ultimo, &periodo) == S_OK;
    m_indiceMes = periodo.Indice;

    // Up to kDia30Set1994 the opening index is that of the day before the month starts; after it,
    // that of the first day itself. January 1989 has a fixed opening and closing index and no
    // lookup.
    if (primeiro > mabens::kDia30Set1994)
        m_indiceInicial = ValorIndice(primeiro);
    else if (mes == mabens::kJaneiro1989)
        m_indiceInicial.int64 = mabens::kUm;
    else
        m_indiceInicial = ValorIndice(static_cast<WORD>(primeiro - 1));

    // The closing index moves to the following day with the same change of rule. For September
    // 1994, with ultimo equal to kDia30Set1994, the closing index is read for 1 October, the very
    // day that opens October, so the two months join without a gap. That is why this test uses >=
    // and the one above uses >.
    if (ultimo >= mabens::kDia30Set1994)
        m_indiceFinal = ValorIndice(static_cast<WORD>(ultimo + 1));
    else if (mes == mabens::kJaneiro1989)
        m_indiceFinal.int64 = mabens::kUm;
    else
        m_indiceFinal = ValorIndice(ultimo);

    // A negative month index gives way to the closing index; zero is kept as it is.
    if (m_indiceMes.int64 < 0)
        m_indiceMes = m_indiceFinal;
    return true;
}

// Returns the index of one day as a currency value. Days after kDia31Dez1995 share one fixed value
// and need no server; earlier days are looked up by position, and give zero when there is no index
// server.
CY CMABens::ValorIndice(WORD dia)
{
    CY valor{};
    if (dia > mabens::kDia31Dez1995) {
        valor.int64 = mabens::kUfirFixa;
        return valor;
    }
    if (!m_servidores.Indices())
        return valor;
    WORD primeiro = 0;
    m_servidores.Indices()->PrimeiroDia(&primeiro);
    DWORD encontrado = 0;
    // The server is positioned by a count from its first day, starting at 1: the first day itself
    // is 1 and the day ten days later is 11. LeValor takes no day, so it has to follow this call.
    m_servidores.Indices()->Posiciona(static_cast<LONG>(dia) - static_cast<LONG>(primeiro) + 1, &encontrado);
    m_servidores.Indices()->LeValor(&valor);
    return valor;
}

// Publishes the asset's record for the calculation month. A negative result or 1 counts as not
// found: it returns false and leaves the report memory untouched.
bool CMABens::LeRegistro144(const RegBem& bem)
{
    Registro144 registro{};
    const HRESULT hr = m_servidores.Valores()->LeMes(bem.IdBem, m_parametros.DT_CALCULO, &registro);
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
    // Must follow the addition above, which changes the record itself. With a base of 120.00 and
    // entries 404 and 420 of 5.00 and 3.00, entry 404 becomes 8.00, value 4 is 120.00 and value 5
    // is 112.00. Passing the same record twice would add entry 420 again, so the callers read a
    // fresh one per line.
    const std::int64_t base = moeda::Soma(transacao.Montantes[0].int64, transacao.Valores[0].int64);
    memorias.cyValoresTransacao[4].int64 = base;
    memorias.cyValoresTransacao[5].int64 = moeda::Subtrai(base, transacao.Valores[mabens::kValor404].int64);

    if (transacao.Historico != 0) {
        RegHistorico historico{};
        const HRESULT hr = LeHistoricoLido(transacao.Historico, &historico);
        // Leaves before the band is printed; this is the one failure the method returns, and the
        // callers stop the asset's listing on it.
        if (hr != S_OK)
            return hr;
        const auto linhas = auxbens::TextoC(transacao.Complemento, mabens::kComplementoHistorico);
        char expandido[sizeof memorias.Trabalho.W15];
        ExpandeTextoRelatorio(auxbens::TextoC(historico.Texto).c_str(), linhas.c_str(), expandido);
        memorias.SetTexto(&AreaTrabalho::W15, expandido);
        memorias.SetTexto(&AreaTrabalho::W13, auxbens::TextoC(historico.TextoCurto).c_str());
        // Replaced in the record before SetTransacao, so the band shows codes where the server had
        // branch numbers.
        transacao.FilialOrigem = CodigoFilialEmpresa(transacao.FilialOrigem);
        transacao.FilialDestino = CodigoFilialEmpresa(transacao.FilialDestino);
    } else {
        // Without a history number the complement alone is the text, and the branch fields stay as
        // read.
        memorias.SetTexto(&AreaTrabalho::W15, auxbens::TextoC(transacao.Complemento).c_str());
    }
    memorias.SetTransacao(&transacao);
    m_impressao.SetGravaPaginas(true);
    m_impressao.ImprimeFaixa(faixa, true, false, false, 0);
    // Emptied after printing because a transaction without a history does not set W13, and would
    // otherwise print the short text of the line before it.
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
        if (!m_servidores.Filial())
            return E_POINTER;
        const HRESULT hr = m_servidores.Filial()->LeEmpresa(filial, empresa.get(), 1);
        // Only a negative result counts as a failure here, so other success codes still deliver
        // the company's code.
        if (hr < 0)
            return hr;
        *lido = empresa->CodigoFilial;
        return S_OK;
    });
    return codigo;
}

// Publishes the origin and destination of a transfer for the period listing, asking the servers
// directly. The first lookup that fails without an excuse ends it with that HRESULT, and what was
// published before stays in the memory. An id of 0 excuses a failed read of the managerial
// accounts, the plants and the destination location; the patrimonial accounts and the origin
// location must be found.
HRESULT CMABens::LeTransferenciaPeriodo(const RegTransacao& t)
{
    CMemorias& memorias = Memorias();
    HRESULT hr;
    RegContaPatrimonial conta{};
    RegContaPlano plano{};
    if ((hr = m_servidores.PlanoPatrimonial()->LeConta(t.ContaPatrimonialOrigem, &conta)) != S_OK)
        return hr;
    // Two steps per side: the transaction holds the patrimonial account, and that account holds
    // the id of the accounting account that is printed.
    if ((hr = m_servidores.PlanoContabil()->LeConta(conta.IdContaContabil, &plano)) != S_OK)
        return hr;
    memorias.SetContaOrigem(&plano);
    // Both records are reused for the destination and cleared first, so that no origin field shows
    // through.
    conta = {};
    plano = {};
    if ((hr = m_servidores.PlanoPatrimonial()->LeConta(t.ContaPatrimonialDestino, &conta)) != S_OK)
        return hr;
    if ((hr = m_servidores.PlanoContabil()->LeConta(conta.IdContaContabil, &plano)) != S_OK)
        return hr;
    memorias.SetContaDestino(&plano);
    plano = {};
    if ((hr = m_servidores.PlanoGerencial()->LeConta(t.ContaGerencialOrigem, &plano)) != S_OK && t.ContaGerencialOrigem != 0)
        return hr;
    memorias.SetGerencialOrigem(&plano);
    RegContaParalela paralela{};
    // The result is not tested: an account without a parallel description publishes the blank
    // record.
    m_servidores.PlanoGerencial()->LeContaParalela(t.ContaGerencialOrigem, &paralela);
    memorias.SetDescricaoParalelaGerencial(&paralela);
    plano = {};
    if ((hr = m_servidores.PlanoGerencial()->LeConta(t.ContaGerencialDestino, &plano)) != S_OK && t.ContaGerencialDestino != 0)
        return hr;
    memorias.SetGerencialDestino(&plano);
    ItemPlantaLocal item{};
    if ((hr = m_servidores.Plantas()->LePlanta(t.PlantaOrigem, &item)) != S_OK && t.PlantaOrigem != 0)
        return hr;
    memorias.SetPlantaOrigem(&item);
    item = {};
    if ((hr = m_servidores.Plantas()->LePlanta(t.PlantaDestino, &item)) != S_OK && t.PlantaDestino != 0)
        return hr;
    memorias.SetPlantaDestino(&item);
    item = {};
    if ((hr = m_servidores.Locais()->LeLocal(t.LocalOrigem, &item)) != S_OK)
        return hr;
    memorias.SetLocalOrigem(&item);
    item = {};
    if ((hr = m_servidores.Locais()->LeLocal(t.LocalDestino, &item)) != S_OK && t.LocalDestino != 0)
        return hr;
    memorias.SetLocalDestino(&item);
    memorias.SetTexto(&AreaTrabalho::W3, vocabulario::TextoTipoTransacao(vocabulario::kTransferencia));
    return S_OK;
}

// Prints the asset's transactions that pass the date and kind selections. Returns 0 when the list
// is finished or the HRESULT of the first failure, which ends the asset's listing; lines printed
// by then remain.
int CMABens::ImprimeTransacoesPeriodo(DWORD idBem)
{
    DWORD quantidade = 0;
    DWORD reservado = 0;
    HRESULT hr = m_servidores.Transacoes()->QuantidadeDoBem(idBem, &quantidade, &reservado);
    if (hr != S_OK)
        return hr;
    if (quantidade == 0)
        return 0;
    std::vector<DWORD> ids(std::min(quantidade, mabens::kMaximoTransacoes));
    if ((hr = m_servidores.Transacoes()->LeIds(static_cast<DWORD>(ids.size()), ids.data())) != S_OK)
        return hr;
    for (const DWORD id : ids) {
        RegTransacao transacao{};
        if ((hr = m_servidores.Transacoes()->LeTransacao(id, &transacao)) != S_OK)
            return hr;
        // Both ends of the period are included, as in TemTransacaoSelecionada. This cheap test
        // comes first, so transactions outside the dates cause no further lookups.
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
            // Transfers have a second selection besides the kind. It comes after the lookup, so
            // the memory holds both sides even of a transfer that is then skipped.
            if (!vocabulario::TransferenciaSelecionada(m_parametros, transacao.Atributos))
                continue;
        }
        if ((hr = ImprimeTransacao(transacao, mabens::kFaixaTransacaoPeriodo)) != S_OK)
            return hr;
    }
    return 0;
}

// Reads through m_contasPatrimoniais, with the lambda as the server read for the id.
// LeTransferenciaTodas uses this route, while LeTransferenciaPeriodo calls the server itself.
HRESULT CMABens::LeContaPatrimonial(DWORD id, RegContaPatrimonial* conta)
{
    return m_contasPatrimoniais.LeAcertos(id, conta, [&](RegContaPatrimonial* lida) {
        return m_servidores.PlanoPatrimonial()->LeConta(id, lida);
    });
}

HRESULT CMABens::LeContaContabil(DWORD id, RegContaPlano* conta)
{
    return m_contasContabeis.LeAcertos(id, conta, [&](RegContaPlano* lida) { return m_servidores.PlanoContabil()->LeConta(id, lida); });
}

// Kept in a store separate from the accounting accounts: both use RegContaPlano, but the same id
// belongs to a different plan on a different server.
HRESULT CMABens::LeContaGerencial(DWORD id, RegContaPlano* conta)
{
    return m_contasGerenciais.LeAcertos(id, conta,
                                        [&](RegContaPlano* lida) { return m_servidores.PlanoGerencial()->LeConta(id, lida); });
}

// Uses the default success code of LeAcertos, while the accounting plan's version has to pass
// 16021.
HRESULT CMABens::LeParalelaGerencial(DWORD id, RegContaParalela* conta)
{
    return m_paralelasGerenciais.LeAcertos(
        id, conta, [&](RegContaParalela* lida) { return m_servidores.PlanoGerencial()->LeContaParalela(id, lida); });
}

HRESULT CMABens::LeParalelaContabil(DWORD id, RegContaParalela* conta)
{
    // 16021 is the server's "found".
    return m_paralelasContabeis.LeAcertos(
        id, conta, [&](RegContaParalela* lida) { return m_servidores.PlanoContabil()->LeContaParalela(id, lida); }, 16021);
}

// The key is a DWORD but the server takes a WORD, so a code must not exceed 65535, or it would be
// stored under one number and read under another.
HRESULT CMABens::LeHistoricoLido(DWORD codigo, RegHistorico* historico)
{
    return m_historicos.LeAcertos(codigo, historico, [&](RegHistorico* lido) {
        return m_servidores.Historicos()->LeHistorico(static_cast<WORD>(codigo), lido);
    });
}

// Plants and locations have the same record type but different servers, so LeLocalLido has a store
// of its own and their ids cannot mix.
HRESULT CMABens::LePlantaLida(DWORD id, ItemPlantaLocal* item)
{
    return m_plantasLidas.LeAcertos(id, item, [&](ItemPlantaLocal* lido) { return m_servidores.Plantas()->LePlanta(id, lido); });
}

HRESULT CMABens::LeLocalLido(DWORD id, ItemPlantaLocal* item)
{
    return m_locaisLidos.LeAcertos(id, item, [&](ItemPlantaLocal* lido) { return m_servidores.Locais()->LeLocal(id, lido); });
}

// Does the work of LeTransferenciaPeriodo for the listing of all transactions, with two
// differences: an id of 0 skips the read and publishes a blank record, and a failure is reported
// here with the asset's code. Returns 0, or the failure's own code for the caller to pass on.
int CMABens::LeTransferenciaTodas(const RegTransacao& t)
{
    CMemorias& memorias = Memorias();
    // The code for the observer and the code returned can differ: a missing managerial account of
    // origin reports 2609 and returns 2009.
    struct Falha {
        const char* texto;
        std::int32_t codigo;
        std::int32_t linha;
        int resultado;
    };
    const auto falha = [&](const Falha& f) {
        // The number 0 keeps nErroRelatorio unchanged, so a missing record ends this asset's
        // transactions without marking the run as failed.
        ErroBem(0, f.texto, f.linha, f.codigo);
        return f.resultado;
    };
    RegContaPatrimonial conta{};
    RegContaPlano plano{};
    if (t.ContaPatrimonialOrigem != 0) {
        // The result goes into hrUltimo inside the condition, because ErroBem logs that member
        // when falha runs.
        if ((hrUltimo = LeContaPatrimonial(t.ContaPatrimonialOrigem, &conta)) != S_OK)
            return falha({"TRANSAÇÕES-Conta CP da ADM Patrimonial não cadastradas ! ->CodBem: %s Adicao: %u .", 2605,
                          2908, 2605});
        if (conta.IdContaContabil != 0 &&
            (hrUltimo = LeContaContabil(conta.IdContaContabil, &plano)) != S_OK)
            return falha({"TRANSAÇÕES-Conta QK não cadastradas ! ->CodBem: %s Adicao: %u .", 2606, 2917, 2606});
    }
    // Published even when nothing was read: the blank record replaces the account left by the
    // transfer before.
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

// Prints the asset's transactions without date or kind selection, up to kMaximoTransacoes. Returns
// 0 or one of its own codes, and the first failure ends the asset's list after being reported
// through ErroBem.
int CMABens::ImprimeTodasTransacoes(DWORD idBem)
{
    DWORD quantidade = 0;
    DWORD reservado = 0;
    const HRESULT hr = m_servidores.Transacoes()->QuantidadeDoBem(idBem, &quantidade, &reservado);
    if (quantidade == 0)
        return 0;
    if (hr != S_OK) {
        ErroBem(0, "Problema ao Ler Transacoes ! ->CodBem: %s Adicao: %u .", 2826, 2601);
        return 2601;
    }
    std::vector<DWORD> ids(std::min(quantidade, mabens::kMaximoTransacoes));
    if (m_servidores.Transacoes()->LeIds(static_cast<DWORD>(ids.size()), ids.data()) != S_OK) {
        ErroBem(0, "Problema ao Buscar Transacoes ! ->CodBem: %s Adicao: %u .", 2840, 2603);
        return 2603;
    }
    for (const DWORD id : ids) {
        RegTransacao transacao{};
        if (m_servidores.Transacoes()->LeTransacao(id, &transacao) != S_OK) {
            // The asset's remaining transactions stay unprinted.
            ErroBem(0, "Problema ao Buscar Transacoes ! ->CodBem: %s Adicao: %u .", 2866, 2604);
            return 2604;
        }
        const unsigned tipo = vocabulario::TipoTransacao(transacao.Atributos);
        // A kind without a text leaves the kind variable as it was.
        if (const char* texto = vocabulario::TextoTipoTransacao(tipo))
            Memorias().SetTexto(&AreaTrabalho::W3, texto);
        if (tipo == vocabulario::kTransferencia) {
            // Passed on without another message, since LeTransferenciaTodas has already reported
            // it.
            if (const int falha = LeTransferenciaTodas(transacao); falha != 0)
                return falha;
        }
        // Reading the history is the one step of ImprimeTransacao that can fail, which is why the
        // message names the history.
        if (ImprimeTransacao(transacao, mabens::kFaixaTransacao) != S_OK) {
            ErroBem(0, "TRANSAÇÕES - Historico não cadastradas ! ->CodBem: %s Adicao: %u .", 3049, 2015);
            return 2015;
        }
    }
    return 0;
}
