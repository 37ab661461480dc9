// CImpressao: the page, the bands, page breaks, captions and the writing of pages.
#include "ZTCPGeradorS/print/Impressao.h"

#include "ZTCPGeradorS/print/ImpressaoInterno.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/PastasRegistro.h"
#include "platform/win/Hooks.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

using namespace qk::impressao;

// Keeps the state of the band being printed across a page break in its middle: the page
// header and footer are bands of their own and start from a clear state, but the body band
// goes on afterwards with its shift, its removed lines and its vertical lines.
class CImpressao::PreservaFaixa {
public:
    explicit PreservaFaixa(CImpressao& impressao)
        : m_impressao(impressao), m_estado(impressao.GuardaEstado())
    {
    }
    ~PreservaFaixa() { m_impressao.RestauraEstado(std::move(m_estado)); }
    PreservaFaixa(const PreservaFaixa&) = delete;
    PreservaFaixa& operator=(const PreservaFaixa&) = delete;

private:
    CImpressao& m_impressao;
    EstadoFaixa m_estado;
};

CImpressao::CImpressao() = default;

// An engine dropped without Finaliza after its report was cut short leaves no part of it.
CImpressao::~CImpressao()
{
    if (!lErroGravacao && !lClienteAusente)
        return;
    FechaArquivos();
    DescartaInterrompido();
}

// ---- Start and end ----

bool CImpressao::Inicia(bool /*completo*/)
{
    lInicioPendente = 1;
    lFinalizando = 0;
    lCabecalhoImpresso = 0;
    nLinhaAtual = 0;
    nAlturaRodape = 0;
    nLinhasPaginaAnterior = 0;
    m_faixa.nFaixaLinhasVerticais = 0;
    m_faixa.nDeslocamento = 0;
    m_faixa.nLinhaDeslocamento = 0;
    LimpaSupressao();
    m_faixa.mapa.clear();
    m_mapaPendente.clear();
    m_removidasPagina.clear();
    m_removidasCorpo.clear();
    if (!m_contexto.pMemorias) {
        nErroRelatorio = 1;
        return false;
    }

    if (m_contexto.lDelimitado) {
        m_contexto.nColunas = m_contexto.nTamanhoLinha;
        m_contexto.nLinhasPagina = ModoExcel(m_contexto) ? LINHAS_PAGINA_EXCEL : LINHAS_PAGINA_DELIMITADA;
    }
    // A page wider or longer than any printer or sheet is a broken layout: it is held to
    // sizes the buffer can take.
    const bool excel = m_contexto.lDelimitado && ModoExcel(m_contexto);
    m_contexto.nColunas = std::clamp(m_contexto.nColunas, 0, excel ? MAX_COLUNAS_EXCEL : MAX_COLUNAS);
    m_contexto.nLinhasPagina = std::clamp(m_contexto.nLinhasPagina, 0, excel ? LINHAS_PAGINA_EXCEL : MAX_LINHAS_PAGINA);
    m_contexto.nPaginaInicial = std::clamp(m_contexto.nPaginaInicial, -MAX_PAGINA_INICIAL, MAX_PAGINA_INICIAL);
    nLarguraLinha = m_contexto.nColunas + 1;
    nLinhasBuffer = m_contexto.nLinhasPagina + LINHAS_EXTRAS;
    pPagina.assign(static_cast<std::size_t>(nLinhasBuffer) * static_cast<std::size_t>(nLarguraLinha), ' ');
    if (m_contexto.lDelimitado)
        pTamanhoLinha.assign(static_cast<std::size_t>(nLinhasBuffer), 0);
    else
        pTamanhoLinha.clear();
    LimpaPagina();

    if (!m_arquivoImpresso && !AbreArquivos()) {
        pPagina.clear();
        pTamanhoLinha.clear();
        return false;
    }

    // A footer item below every line the page can hold takes no more room than the page has.
    nAlturaRodape = std::clamp(UltimaLinhaFaixa(FAIXA_RODAPE), 0, LinhaMaxima());
    nLimitePagina = m_contexto.nLinhasPagina - nAlturaRodape;
    m_contexto.pMemorias->SetPagina(m_contexto.nPaginaInicial);
    m_formula.DefineMemorias(m_contexto.pMemorias);
    // The formula store is connected at the first stored formula (CFormula::Calcula): a
    // layout without one never starts its server.
    return true;
}

void CImpressao::Finaliza()
{
    TerminaPaginas();
    pPagina.clear();
    pPagina.shrink_to_fit();
    pTamanhoLinha.clear();
    pTamanhoLinha.shrink_to_fit();
    nLinhasBuffer = 0;
    FechaArquivos();
    DescartaInterrompido();
}

void CImpressao::Termina()
{
    TerminaPaginas();
}

// The last page: the vertical lines of the last band down to the page body's end, then the
// page closed with its footer (and the header when nothing printed it yet).
void CImpressao::TerminaPaginas()
{
    if (!Iniciada())
        return;
    const std::int32_t limite = LimiteCorpo();
    if (!m_contexto.lDelimitado && m_faixa.nFaixaLinhasVerticais != FAIXA_CABECALHO && m_faixa.nFaixaLinhasVerticais != FAIXA_RODAPE &&
        nLinhaAtual > 0 && limite > nLinhaAtual)
        ImprimeLinhasVerticais(m_faixa.nFaixaLinhasVerticais, limite - nLinhaAtual);
    lFinalizando = 1;
    lInicioPendente = 0;
    ControlaPagina();
}

// ---- Bands ----

std::span<const std::pair<std::int32_t, std::int32_t>> CImpressao::ItensDaFaixa(std::int32_t faixa)
{
    const auto busca = [this](std::int32_t qual) -> std::span<const std::pair<std::int32_t, std::int32_t>> {
        const auto& itens = m_itensFaixas.itens;
        const auto primeiro = std::lower_bound(itens.begin(), itens.end(), std::pair{qual, std::int32_t{0}});
        auto ultimo = primeiro;
        while (ultimo != itens.end() && ultimo->first == qual)
            ++ultimo;
        return {primeiro, ultimo};
    };
    if (m_itensFaixas.campos != Campos() || m_itensFaixas.quantos != NumeroCampos()) {
        m_itensFaixas.campos = Campos();
        m_itensFaixas.quantos = NumeroCampos();
        m_itensFaixas.itens.clear();
        for (std::int32_t i = 0; i < NumeroCampos(); ++i)
            m_itensFaixas.itens.emplace_back(Campos()[i].nFaixa, i);
        std::sort(m_itensFaixas.itens.begin(), m_itensFaixas.itens.end());
        // The bands a report prints over and over (0 to 127: header, bodies, footer) have
        // their items found once.
        for (std::int32_t f = 0; f < static_cast<std::int32_t>(m_itensFaixas.porFaixa.size()); ++f)
            m_itensFaixas.porFaixa[static_cast<std::size_t>(f)] = busca(f);
    }
    if (faixa >= 0 && faixa < static_cast<std::int32_t>(m_itensFaixas.porFaixa.size()))
        return m_itensFaixas.porFaixa[static_cast<std::size_t>(faixa)];
    return busca(faixa);
}

bool CImpressao::ImprimeFaixa(std::int32_t faixa, bool controle, bool geral, bool quebra, std::int32_t faixaTotais)
{
    if (!Iniciada() || lErroFormula || lErroGravacao || ClienteAusente())
        return false;
    const std::int32_t inicio = nLinhaAtual;
    ReiniciaCondicoes();
    nLinhaAtual += InterpretaFaixa(faixa, geral, quebra, faixaTotais, true);
    if (lErroFormula)
        return false;
    if (controle && lControlePagina) {
        lFaixaNaoCoube = 0;
        if (nLinhaAtual > nLimitePagina) {
            DesfazLinhas(nLinhaAtual - inicio);
            lFaixaNaoCoube = 1;
            return true;
        }
    }
    nAlturaUltimaFaixa = nLinhaAtual - inicio;
    return true;
}

std::int32_t CImpressao::InterpretaFaixa(std::int32_t faixa, bool geral, bool quebra, std::int32_t faixaTotais,
                                         bool corpo)
{
    m_faixa.nDeslocamento = 0;
    m_faixa.nLinhaDeslocamento = 0;
    LimpaSupressao();
    m_faixa.nFaixaLinhasVerticais = faixa;
    // A page header or footer prints once per page, often several times within one band
    // print: its conditions are judged afresh each time (the page number may have changed).
    if (!corpo)
        for (auto& condicao : Condicoes())
            if (condicao.hFaixa == faixa)
                condicao.lAvaliada = condicao.lResultado = 0;

    // Whatever way the band ends, its removed lines, its line map and its suppression state
    // must not reach the next band of the same kind.
    AoSair limpa([this, corpo] {
        LinhasRemovidas(corpo).clear();
        LinhasRemovidas(corpo).shrink_to_fit();
        m_faixa.mapa.clear();
        LimpaSupressao();
    });

    std::int32_t maximo = 0;
    DEF_CAMPO_RELATORIO* campos = Campos();
    // The band's items and those of the totals' band, merged in table order.
    const auto proprios = ItensDaFaixa(faixa);
    const auto totais = (geral || quebra) && faixaTotais != faixa
                            ? ItensDaFaixa(faixaTotais)
                            : std::span<const std::pair<std::int32_t, std::int32_t>>();
    for (std::size_t p = 0, t = 0; p < proprios.size() || t < totais.size();) {
        const bool doProprio = t == totais.size() || (p < proprios.size() && proprios[p].second < totais[t].second);
        const std::int32_t i = doProprio ? proprios[p++].second : totais[t++].second;
        DEF_CAMPO_RELATORIO& campo = campos[i];
        const bool proprio = campo.nFaixa == faixa;
        const bool total = !proprio && campo.nFaixa == faixaTotais &&
                           ((geral && campo.lTotalGeral) || (quebra && campo.lTotalQuebra));
        if (!proprio && !total)
            continue;
        const bool imprime = Condicoes().empty() || TestaCondicoes(campo, faixa, geral, quebra, faixaTotais, corpo);
        if (lErroFormula || m_faixa.lFaixaSuprimida)
            return 0;
        // A line removed in mode 2 is still formatted (its totals and accumulators count
        // it), only not written.
        if (!imprime && !LinhaRemovida(corpo, campo.nLinha))
            continue;

        TipoVariavel tipo = static_cast<TipoVariavel>(campo.nTipo);
        if (tipo == TV_FORMULA) {
            ReferenciaVariavel resultado;
            if (!CalculaFormula(campo, resultado)) {
                ErroFormulaNaRequisicao();
                return 0;
            }
            campo.pValor = resultado.endereco;
            tipo = resultado.tipo;
        }
        if (campo.nCodigo == CODIGO_CONTADOR && campo.pValor)
            Grava(campo.pValor, Le<double>(campo.pValor) + 1.0);

        const std::int32_t linhas =
            ImprimeCampo(i, tipo, proprio, !proprio && geral && campo.lTotalGeral,
                         !proprio && quebra && campo.lTotalQuebra, corpo);

        // An item below the last line the page can hold is dropped and takes no room.
        if (std::int64_t{nLinhaAtual} + campo.nLinha > LinhaMaxima())
            continue;
        std::int64_t ultima = std::int64_t{campo.nLinha} + linhas - 1;
        if (m_faixa.lLinhaSuprimida)
            ultima -= m_faixa.nLinhasSuprimidas;
        if (campo.lAjustaLinha && m_faixa.lAjusteAtivo)
            ultima -= m_faixa.nLinhasAjuste;
        const auto linhaFinal = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(ultima, -LinhaMaxima(), std::max(LinhaMaxima() - nLinhaAtual, 0)));
        maximo = std::max(maximo, linhaFinal);
        RegistraLinhaFaixa(campo.nLinha, linhaFinal);
    }
    ImprimeLinhasVerticais(faixa, maximo);
    return maximo;
}

std::int32_t CImpressao::UltimaLinhaFaixa(std::int32_t faixa) const
{
    std::int32_t ultima = 0;
    for (std::int32_t i = 0; i < NumeroCampos(); ++i)
        if (Campos()[i].nFaixa == faixa)
            ultima = std::max(ultima, Campos()[i].nLinha);
    return ultima;
}

void CImpressao::ReiniciaCondicoes()
{
    for (auto& condicao : Condicoes())
        condicao.lAvaliada = condicao.lResultado = 0;
}

void CImpressao::LimpaSupressao()
{
    m_faixa.lLinhaSuprimida = 0;
    m_faixa.lFaixaSuprimida = 0;
    m_faixa.nLinhasSuprimidas = 0;
    m_faixa.nUltimaLinhaSuprimida = 0;
    m_faixa.lAjusteAtivo = 0;
    m_faixa.nLinhasAjuste = 0;
    m_faixa.nUltimaLinhaAjuste = 0;
}

CImpressao::EstadoFaixa CImpressao::GuardaEstado() const
{
    return m_faixa;
}

void CImpressao::RestauraEstado(EstadoFaixa estado)
{
    m_faixa = std::move(estado);
}

// ---- Page control ----

void CImpressao::ControlaPagina()
{
    const std::int32_t limite = LimiteCorpo();
    if (!PaginaPendente())
        return;   // the common case: the page goes on
    PreservaFaixa preserva(*this);

    if (lInicioPendente) {
        lInicioPendente = 0;
        nLinhaAtual = 0;
        lCabecalhoImpresso = 1;
        LimpaPagina();
        ImprimeCabecalho();
        return;
    }

    if (lFinalizando) {
        lFinalizando = 0;
        if (!lCabecalhoImpresso) {
            nLinhaAtual = 0;
            lCabecalhoImpresso = 1;
            LimpaPagina();
            ImprimeCabecalho();
        }
        if (nLinhaAtual == 0)
            return;
        if (nLinhaAtual > limite)
            TransbordaAteCaber();
        nLinhasPaginaAnterior = nLinhaAtual;
        nLinhaAtual = limite;
        FechaPagina();
        return;
    }

    if (nLinhaAtual > limite) {
        TransbordaAteCaber();
        return;
    }
    // The page body is exactly full: the band about to print starts the next page.
    nLinhasPaginaAnterior = limite;
    FechaPagina();
    SetPagina(ProximaPagina());
    ImprimeCabecalho();
}

void CImpressao::ImprimeCabecalho()
{
    nLinhaAtual += InterpretaFaixa(FAIXA_CABECALHO, false, false, 0, false);
    ImprimeTitulos();
}

void CImpressao::FechaPagina()
{
    GravaLinhasMapaPendentes();
    nLinhaAtual += InterpretaFaixa(FAIXA_RODAPE, false, false, 0, false);
    nLinhaAtual = 0;
    ++nPaginasGravadas;
    GravaPagina();
    LimpaPagina();
}

// Moves the lines of the page past its body to the next page, under that page's header.
void CImpressao::TransbordaPagina()
{
    const std::int32_t limite = LimiteCorpo();
    const std::int32_t excesso = std::min(nLinhaAtual, LinhaMaxima()) - std::max(limite, 0);
    if (excesso <= 0)
        return;
    const auto largura = static_cast<std::size_t>(m_contexto.nColunas);
    std::vector<std::string> linhas(static_cast<std::size_t>(excesso), std::string(largura, ' '));
    std::vector<std::int32_t> tamanhos(static_cast<std::size_t>(excesso), 0);
    const std::int32_t primeira = std::max(limite, 0) + 1;
    for (std::int32_t k = 0; k < excesso; ++k) {
        if (const char* linha = LinhaPagina(primeira + k))
            linhas[static_cast<std::size_t>(k)].assign(linha, largura);
        if (const std::int32_t* tamanho = TamanhoLinha(primeira + k))
            tamanhos[static_cast<std::size_t>(k)] = *tamanho;
        LimpaLinha(primeira + k);
    }

    // Only the lines that stay make the delimited page: the moved ones are not written twice.
    std::vector<LinhaMapa> mapaMovido;
    mapaMovido.swap(m_mapaPendente);
    nLinhasPaginaAnterior = limite;
    nLinhaAtual = limite;
    FechaPagina();
    SetPagina(ProximaPagina());
    ImprimeCabecalho();
    m_mapaPendente.swap(mapaMovido);
    MoveLinhasMapa(primeira, excesso, nLinhaAtual + 1);

    for (std::int32_t k = 0; k < excesso; ++k) {
        const auto& texto = linhas[static_cast<std::size_t>(k)];
        EscreveNaLinha(nLinhaAtual + 1 + k, 1, texto.data(), texto.size());
        if (std::int32_t* tamanho = TamanhoLinha(nLinhaAtual + 1 + k))
            *tamanho = tamanhos[static_cast<std::size_t>(k)];
    }
    nLinhaAtual += excesso;
}

// A band longer than a whole page body goes on over as many pages as it needs.
void CImpressao::TransbordaAteCaber()
{
    while (nLinhaAtual > LimiteCorpo()) {
        const std::int32_t antes = nLinhaAtual;
        TransbordaPagina();
        if (nLinhaAtual >= antes)   // a header as tall as the page: nothing more fits
            break;
    }
}

void CImpressao::NovaPagina(bool explicita, std::int32_t pagina)
{
    if (!Iniciada())
        return;
    if (!lCabecalhoImpresso) {
        if (lInicioPendente) {
            nLinhaAtual = 0;
            LimpaPagina();
        }
        lCabecalhoImpresso = 1;
        ImprimeCabecalho();
    }
    // The new page gets its header here: nothing is pending any more.
    lInicioPendente = 0;
    if (nLinhaAtual > LimiteCorpo())
        TransbordaAteCaber();
    const std::int32_t limite = LimiteCorpo();
    if (!m_contexto.lDelimitado && m_faixa.nFaixaLinhasVerticais != FAIXA_CABECALHO && m_faixa.nFaixaLinhasVerticais != FAIXA_RODAPE &&
        limite > nLinhaAtual)
        ImprimeLinhasVerticais(m_faixa.nFaixaLinhasVerticais, limite - nLinhaAtual);
    nLinhasPaginaAnterior = nLinhaAtual;
    nLinhaAtual = limite;
    FechaPagina();
    SetPagina(explicita ? pagina : ProximaPagina());
    ImprimeCabecalho();
}

void CImpressao::SetPagina(std::int32_t pagina)
{
    m_contexto.nPaginaInicial = pagina;
    if (m_contexto.pMemorias)
        m_contexto.pMemorias->SetPagina(pagina);
}

void CImpressao::SetControlePagina(bool ligado, std::int32_t reserva)
{
    lControlePagina = ligado ? 1 : 0;
    nLimitePagina = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{m_contexto.nLinhasPagina} - nAlturaRodape - reserva, -LinhaMaxima(),
                                 LinhaMaxima()));
}

// The number of the page after this one; the last number a page can have stays the last.
std::int32_t CImpressao::ProximaPagina() const
{
    return PaginaAtual() < std::numeric_limits<std::int32_t>::max() ? PaginaAtual() + 1 : PaginaAtual();
}

std::int32_t CImpressao::DesfazLinhas(std::int32_t n)
{
    n = std::clamp(n, 0, std::max(nLinhaAtual, 0));
    for (std::int32_t linha = nLinhaAtual - n + 1; linha <= nLinhaAtual; ++linha)
        LimpaLinha(linha);
    nLinhaAtual -= n;
    std::erase_if(m_mapaPendente, [this](const LinhaMapa& pendente) { return pendente.linhaPagina > nLinhaAtual; });
    return nLinhaAtual;
}

// ---- Captions ----

// The captions of bands 1 to nFaixasTitulo under each page header. A caption band's lines
// without any caption take no room: later captions move up over them.
void CImpressao::ImprimeTitulos()
{
    if (m_contexto.lDelimitado)
        return;
    if (m_contexto.lCabecalhoPadrao)
        ++nLinhaAtual;
    bool algumTitulo = false;
    for (std::int32_t faixa = 1; faixa <= m_contexto.nFaixasTitulo; ++faixa) {
        lTitulosEspremidos = 1;
        nLinhasEspremidas = 0;
        std::int32_t linhaAnterior = 0;
        std::int32_t maiorLinha = 0;
        bool linhaComTitulo = false;
        bool faixaComTitulo = false;
        for (std::int32_t i = 0; i < NumeroCampos(); ++i) {
            const DEF_CAMPO_RELATORIO& campo = Campos()[i];
            if (campo.nFaixa != faixa)
                continue;
            if (campo.nLinha != linhaAnterior) {
                if (linhaAnterior != 0) {
                    std::int64_t deixadas = linhaComTitulo ? 0 : 1;
                    if (campo.nLinha > std::int64_t{linhaAnterior} + 1)
                        deixadas += std::int64_t{campo.nLinha} - linhaAnterior - 1;
                    nLinhasEspremidas = Curto(nLinhasEspremidas + deixadas);
                }
                linhaAnterior = campo.nLinha;
                linhaComTitulo = false;
            }
            maiorLinha = std::max(maiorLinha, std::min(campo.nLinha, LinhaMaxima()));
            if (!campo.sTitulo.empty() && EscreveCampo(campo.sTitulo, campo, false, true) > 0) {
                linhaComTitulo = true;
                faixaComTitulo = true;
            }
        }
        if (faixaComTitulo) {
            nLinhaAtual += std::clamp(maiorLinha - nLinhasEspremidas - (linhaComTitulo ? 0 : 1), 0, LinhaMaxima());
            algumTitulo = true;
        }
    }
    lTitulosEspremidos = 0;
    nLinhasEspremidas = 0;
    if (algumTitulo)
        ++nLinhaAtual;
}

// ---- The page buffer ----

std::int32_t CImpressao::LinhaMaxima() const
{
    return m_contexto.nLinhasPagina + LINHAS_EXTRAS + LINHAS_CRESCIMENTO;
}

char* CImpressao::LinhaPagina(std::int64_t linha)
{
    if (linha < 1 || linha > LinhaMaxima() || pPagina.empty())
        return nullptr;
    if (linha > nLinhasBuffer) {
        const std::int32_t antes = nLinhasBuffer;
        nLinhasBuffer = static_cast<std::int32_t>(linha);
        pPagina.resize(static_cast<std::size_t>(nLinhasBuffer) * static_cast<std::size_t>(nLarguraLinha), ' ');
        if (m_contexto.lDelimitado)
            pTamanhoLinha.resize(static_cast<std::size_t>(nLinhasBuffer), 0);
        for (std::int32_t n = antes + 1; n <= nLinhasBuffer; ++n)
            pPagina[static_cast<std::size_t>(n) * static_cast<std::size_t>(nLarguraLinha) - 1] = '\n';
    }
    return pPagina.data() + static_cast<std::size_t>(linha - 1) * static_cast<std::size_t>(nLarguraLinha);
}

std::int32_t* CImpressao::TamanhoLinha(std::int64_t linha)
{
    if (!m_contexto.lDelimitado || !LinhaPagina(linha))
        return nullptr;
    return &pTamanhoLinha[static_cast<std::size_t>(linha - 1)];
}

// Writes `tamanho` characters from column `coluna` (from 1); what falls outside the line's
// columns, or on a line outside the buffer, is dropped.
void CImpressao::EscreveNaLinha(std::int64_t linha, std::int64_t coluna, const char* texto, std::size_t tamanho)
{
    char* destino = LinhaPagina(linha);
    if (!destino || !texto)
        return;
    std::int64_t primeiro = coluna;
    std::int64_t fim = coluna + static_cast<std::int64_t>(tamanho);   // one past the last column
    std::int64_t origem = 0;
    if (primeiro < 1) {
        origem = 1 - primeiro;
        primeiro = 1;
    }
    fim = std::min<std::int64_t>(fim, m_contexto.nColunas + 1);
    if (fim <= primeiro)
        return;
    std::memcpy(destino + (primeiro - 1), texto + origem, static_cast<std::size_t>(fim - primeiro));
}

void CImpressao::LimpaLinha(std::int64_t linha)
{
    if (char* destino = LinhaPagina(linha))
        std::memset(destino, ' ', static_cast<std::size_t>(m_contexto.nColunas));
    if (std::int32_t* tamanho = TamanhoLinha(linha))
        *tamanho = 0;
}

void CImpressao::LimpaPagina()
{
    std::fill(pPagina.begin(), pPagina.end(), ' ');
    MarcaFimLinhas();
    std::fill(pTamanhoLinha.begin(), pTamanhoLinha.end(), 0);
}

void CImpressao::MarcaFimLinhas()
{
    for (std::int32_t n = 1; n <= nLinhasBuffer; ++n)
        pPagina[static_cast<std::size_t>(n) * static_cast<std::size_t>(nLarguraLinha) - 1] = '\n';
}

// ---- Writing pages ----

void CImpressao::GravaPagina()
{
    MarcaFimLinhas();
    if (!lGravaPaginas)
        return;
    if (m_contexto.lDelimitado) {
        GravaPaginaDelimitada();
        return;
    }
    GravaSaida(m_arquivoImpresso.get(), pPagina.data(),
               static_cast<std::size_t>(m_contexto.nLinhasPagina) * static_cast<std::size_t>(nLarguraLinha));
}

// A delimited page: its used lines, each only up to its last written character. The
// "Excel2000" mode's pages (a sheet each) go to the printed report as well: the client opens
// them in its spreadsheet, and no spreadsheet program runs beside this server.
void CImpressao::GravaPaginaDelimitada()
{
    std::string texto;
    const std::int32_t linhas = std::min(nLinhasPaginaAnterior, nLinhasBuffer);
    for (std::int32_t n = 1; n <= linhas; ++n) {
        const std::int32_t usado = std::clamp(pTamanhoLinha[static_cast<std::size_t>(n - 1)], 0, m_contexto.nColunas);
        texto.append(LinhaPagina(n), static_cast<std::size_t>(usado));
        texto += '\n';
    }
    GravaSaida(m_arquivoImpresso.get(), texto.data(), texto.size());
}

// ---- Error hook ----

void CImpressao::GravaErro(std::int16_t /*erro*/, HRESULT /*resultado*/, const char* /*texto*/, std::int32_t /*linha*/,
                           const char* /*fonte*/)
{
}
