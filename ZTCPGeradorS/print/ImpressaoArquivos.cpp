// CImpressao: the output files of a report run (printed report, error report, map file),
// the vertical separator lines of the layout and the map lines that tell the client where
// they were drawn.
#include "ZTCPGeradorS/print/Impressao.h"

#include "ZTCPGeradorS/print/ImpressaoInterno.h"
#include "ZTCPGeradorS/print/ErrosGerador.h"
#include "framework/PastasRegistro.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

using namespace qk::impressao;

namespace {

constexpr int ERRO_ABERTURA_IMPRESSO = 200;   // nErroRelatorio: the printed report did not open

// The numbers of a list such as "1-5-80", in order, until an entry that is not a number
// (an empty one included). False when the list ended at such an entry.
template <typename F>
bool PercorreLista(std::string_view lista, F&& cada)
{
    std::size_t inicio = 0;
    while (true) {
        const std::size_t hifen = lista.find('-', inicio);
        const std::string entrada(lista.substr(inicio, hifen == std::string_view::npos ? std::string_view::npos
                                                                                       : hifen - inicio));
        // A number as the layout reads one: its leading digits, when they give a value or
        // the entry begins with 0.
        const long numero = std::strtol(entrada.c_str(), nullptr, 10);
        if (numero == 0 && (entrada.empty() || entrada[0] != '0'))
            return false;
        cada(static_cast<std::int32_t>(std::clamp<long>(numero, INT32_MIN, INT32_MAX)));
        if (hifen == std::string_view::npos)
            return true;
        inicio = hifen + 1;
    }
}

// The same name with another extension in place of ".txt".
void TrocaExtensao(char (&destino)[260], const char* origem, const char* extensao)
{
    std::string nome(origem);
    if (nome.size() >= 4)
        nome.resize(nome.size() - 4);
    nome += extensao;
    qk::CopyFixedText(destino, nome.c_str());
}

}   // namespace

// ---- File names and files ----

// Reports folder + "CPRel" + code + local time "HHmmss" + milliseconds + ".txt".
bool CImpressao::MontaNomeArquivos(char (&nome)[260], const char* codigo)
{
    char pasta[MAX_PATH] = "";
    int erro = 0;
    if (!LePastaRelatoriosCodigo(pasta, &erro)) {
        nErroRelatorio = static_cast<std::int16_t>(erro);
        return false;
    }
    const auto agora = qk::platform::Now();
    const std::time_t segundos = std::chrono::system_clock::to_time_t(agora);
    std::tm local{};
    localtime_r(&segundos, &local);
    char hora[16] = "";
    std::strftime(hora, sizeof hora, "%H%M%S", &local);
    const auto desdeEpoca = std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count();
    const auto milissegundos = ((desdeEpoca % 1000) + 1000) % 1000;

    const std::string completo =
        std::string(pasta) + "CPRel" + codigo + hora + std::to_string(milissegundos) + ".txt";
    // A name cut to the field would name another file: it is refused instead.
    if (completo.size() >= sizeof nome) {
        nErroRelatorio = ERRO_ABERTURA_IMPRESSO;
        nErroSO = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    qk::CopyFixedText(nome, completo.c_str());
    return true;
}

bool CImpressao::AbreArquivos()
{
    CMemorias& memorias = *m_contexto.pMemorias;
    const bool mapa = m_contexto.lMapa != 0;
    if (m_contexto.rRelatorio.lCriarArquivo) {
        const char* metodo = m_contexto.rRelatorio.sNomeMetodo;
        const std::string codigo(metodo, qk::FixedTextLength(metodo, sizeof m_contexto.rRelatorio.sNomeMetodo));
        if (!MontaNomeArquivos(memorias.sArquivoImpresso, codigo.c_str()))
            return false;
        TrocaExtensao(memorias.sArquivoErroRelatorio, memorias.sArquivoImpresso, ".err");
        m_arquivoImpresso.reset(std::fopen(memorias.sArquivoImpresso, "wb"));
        m_arquivoErro.reset(std::fopen(memorias.sArquivoErroRelatorio, "wb"));
        nPaginasGravadas = 0;
        if (mapa) {
            if (!MontaNomeArquivos(memorias.sArquivoMapa, "MAP")) {
                FechaArquivos();
                return false;
            }
            m_arquivoMapa.reset(std::fopen(memorias.sArquivoMapa, "wb"));
        }
    } else {
        // Another report of the same request object: its pages follow the earlier ones. With
        // no map named before, this report's map lines are not written.
        if (memorias.sArquivoImpresso[0])
            m_arquivoImpresso.reset(std::fopen(memorias.sArquivoImpresso, "ab"));
        if (memorias.sArquivoErroRelatorio[0])
            m_arquivoErro.reset(std::fopen(memorias.sArquivoErroRelatorio, "wb"));
        if (mapa && memorias.sArquivoMapa[0])
            m_arquivoMapa.reset(std::fopen(memorias.sArquivoMapa, "ab"));
    }
    if (!m_arquivoImpresso) {
        nErroRelatorio = ERRO_ABERTURA_IMPRESSO;
        nErroSO = ERROR_FILE_NOT_FOUND;
        FechaArquivos();
        return false;
    }
    return true;
}

void CImpressao::FechaArquivos()
{
    m_arquivoImpresso.reset();
    m_arquivoMapa.reset();
    m_arquivoErro.reset();
}

// ---- Vertical lines ----

// The band's vertical-line definitions over the `linhas` lines it used: on all of them, or
// on the printed lines of the band lines the definition names.
void CImpressao::ImprimeLinhasVerticais(std::int32_t faixa, std::int32_t linhas)
{
    for (const DEF_LINHA_VERTICAL& definicao : LinhasVerticais()) {
        if (definicao.hFaixa != faixa)
            continue;
        if (definicao.lTodasLinhas) {
            for (std::int32_t linha = 1; linha <= linhas; ++linha)
                DesenhaLinhaVertical(definicao, linha);
            continue;
        }
        PercorreLista(std::string_view(definicao.sLinhas, qk::FixedTextLength(definicao.sLinhas, sizeof definicao.sLinhas)),
                      [&](std::int32_t linhaFaixa) {
                          if (const std::int32_t linha = LinhaImpressa(linhaFaixa))
                              DesenhaLinhaVertical(definicao, linha);
                      });
    }
    m_faixa.mapa.clear();
}

// The character goes on the columns of the list that are blank on that line; the map file
// gets the line's absolute number and the columns drawn. A list broken by an entry that is
// not a number draws what came before and writes no map line.
void CImpressao::DesenhaLinhaVertical(const DEF_LINHA_VERTICAL& definicao, std::int32_t linha)
{
    char* texto = LinhaPagina(std::int64_t{nLinhaAtual} + linha);
    if (!texto)
        return;   // a line the page cannot hold: nothing drawn, nothing mapped
    std::string colunas;
    const bool completa = PercorreLista(
        std::string_view(definicao.sColunas, qk::FixedTextLength(definicao.sColunas, sizeof definicao.sColunas)),
        [&](std::int32_t coluna) {
            if (coluna < 1 || coluna > m_contexto.nColunas || texto[coluna - 1] != ' ')
                return;
            texto[coluna - 1] = definicao.cCaracter;
            if (!colunas.empty())
                colunas += '-';
            colunas += std::to_string(coluna);
        });
    if (!completa || !definicao.lMapa || !m_arquivoMapa)
        return;
    const std::int64_t linhaPagina = std::int64_t{nLinhaAtual} + linha;
    if (definicao.hFaixa != FAIXA_CABECALHO && definicao.hFaixa != FAIXA_RODAPE && linhaPagina > LimiteCorpo())
        m_mapaPendente.push_back({linhaPagina, std::move(colunas)});
    else
        GravaLinhaMapa(linhaPagina, colunas);
}

// N:c1-c2...: the line's number counted over all pages written, and the columns drawn.
void CImpressao::GravaLinhaMapa(std::int64_t linhaPagina, const std::string& colunas)
{
    if (!m_arquivoMapa)
        return;
    const std::int64_t absoluta = std::int64_t{nPaginasGravadas} * m_contexto.nLinhasPagina + linhaPagina;
    const std::string registro = std::to_string(absoluta) + ':' + colunas + '\n';
    std::fwrite(registro.data(), 1, registro.size(), m_arquivoMapa.get());
}

// The lines `primeira` to `primeira` + `quantidade` - 1 of the last page now stand from line
// `destino` of this one: their map lines follow them (and wait again when still below the
// body). Map lines of lines that did not move are dropped with them.
void CImpressao::MoveLinhasMapa(std::int32_t primeira, std::int32_t quantidade, std::int32_t destino)
{
    std::vector<LinhaMapa> pendentes;
    pendentes.swap(m_mapaPendente);
    for (auto& pendente : pendentes) {
        const std::int64_t deslocamento = pendente.linhaPagina - primeira;
        if (deslocamento < 0 || deslocamento >= quantidade)
            continue;
        pendente.linhaPagina = destino + deslocamento;
        if (pendente.linhaPagina > LimiteCorpo())
            m_mapaPendente.push_back(std::move(pendente));
        else
            GravaLinhaMapa(pendente.linhaPagina, pendente.colunas);
    }
}

// What still waits when a page is closed stays where it was drawn.
void CImpressao::GravaLinhasMapaPendentes()
{
    for (const auto& pendente : m_mapaPendente)
        GravaLinhaMapa(pendente.linhaPagina, pendente.colunas);
    m_mapaPendente.clear();
}

// The printed line of a band line: 0 when the band did not print it, or when an earlier line
// of the band landed on the same printed line (it was taken out).
std::int32_t CImpressao::LinhaImpressa(std::int32_t linhaFaixa) const
{
    for (std::size_t k = 0; k < m_faixa.mapa.size(); ++k) {
        if (m_faixa.mapa[k].first != linhaFaixa)
            continue;
        const std::int32_t impressa = m_faixa.mapa[k].second;
        for (std::size_t j = 0; j < k; ++j)
            if (m_faixa.mapa[j].second == impressa)
                return 0;
        return impressa;
    }
    return 0;
}

void CImpressao::RegistraLinhaFaixa(std::int32_t linhaFaixa, std::int32_t ultimaLinha)
{
    for (const auto& par : m_faixa.mapa)
        if (par.first == linhaFaixa)
            return;
    m_faixa.mapa.emplace_back(linhaFaixa, ultimaLinha);
}
