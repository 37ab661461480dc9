/*
 * Writes one asset and its movements within a range of months as quoted, comma-separated text
 * lines. Inicializa stores the lent servers and clears the asset record; ListaMovimentos then
 * reads the asset into m_bem, writes its line, fetches the transaction ids and sends each
 * transaction to a stream chosen by its kind. GravaLinha takes the values of a line from m_bem,
 * not from the transaction, so the asset must be read before a line is written. Fecha closes the
 * streams and gives up the owned servers, and the destructor runs it again.
 */
#include "ZTCPGeradorS/reports/niveis/ListaMovimentos.h"

#include "ZTCPGeradorS/reports/VocabularioBens.h"
#include "framework/Arredonda.h"
#include "framework/DiaMesAno.h"
#include "framework/PastasRegistro.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The server kind whose asset server reads through slot 155.
constexpr std::string_view kServidorCalculo = "CalS";

// Two asset codes whose transfers are always seen as leaving the listed account: the
// transaction's origin is taken to be that account.
constexpr std::string_view kCodigosOrigemListada[] = {"36.00.06105", "36.00.06104"};

// A transfer that moved the asset between accounts or branches.
constexpr DWORD kMoveConta = 0x200;
constexpr DWORD kMoveFilial = 0x10000;

// More transactions than any asset has: a server's garbage count must not make the lister
// allocate without bound.
constexpr DWORD kMaximoTransacoes = 100'000;

// The most decimal digits a double's exact value has (its smallest subnormal, 2^-1074).
constexpr int kCasasExatas = 1074;

// The field is zeroed first and at most N - 1 bytes are copied, so the result keeps a closing
// zero: a 10-byte field holds 9 characters and cuts the rest. A null text leaves the field empty.
template <std::size_t N>
void CopiaTexto(char (&campo)[N], const char* texto)
{
    std::memset(campo, 0, N);
    if (texto)
        std::memcpy(campo, texto, strnlen(texto, N - 1));
}

template <std::size_t N>
std::string_view Texto(const char (&campo)[N])
{
    return {campo, strnlen(campo, N)};
}

}   // namespace

CListaMovimentos::CListaMovimentos() = default;

CListaMovimentos::~CListaMovimentos()
{
    Fecha();
}

LONG CListaMovimentos::Inicializa(const char* empresa, WORD filial, DWORD numero, const char* tipoServidor,
                                  IBens* bens, ITransacoes* transacoes)
{
    CopiaTexto(m_sEmpresa, empresa);
    m_hFilial = filial;
    m_nNumero = numero;
    CopiaTexto(m_sTipoServidor, tipoServidor);
    m_pBens = bens;
    m_pTransacoes = transacoes;
    m_bem = RegBem{};
    // The reports folder, completed as a folder; a missing value leaves it empty rather than
    // the root folder.
    std::string pasta;
    PastaRelatoriosEm(pasta);
    if (!pasta.empty() && pasta.back() != '/')
        pasta += '/';
    CopiaTexto(m_sPasta, pasta.c_str());
    m_idBem = -1;
    return 0;
}

LONG CListaMovimentos::ListaMovimentos(WORD primeiroMes, WORD ultimoMes, DWORD idBem, DWORD conta)
{
    m_nPrimeiroMes = primeiroMes;
    m_nUltimoMes = ultimoMes;
    // Tested before the servers, so a lister that is not ready answers 0 even when it has none;
    // the months are already stored by then.
    if (m_cPronto != 's')
        return 0;
    if (!m_pBens || !m_pTransacoes)
        return E_POINTER;

    if (Texto(m_sTipoServidor) == kServidorCalculo) {
        WORD naoEncontrado = 0;
        if (const HRESULT hr = m_pBens->LeBemCalculo(&naoEncontrado, -1, idBem, &m_bem); hr != S_OK)
            return hr;
        if (naoEncontrado != 0)
            return ERRO_BEM_NAO_ENCONTRADO;
        idBem = m_bem.IdBem;
    } else if (const HRESULT hr = m_pBens->LeBem(idBem, &m_bem); hr != S_OK) {
        return hr;
    }

    m_idBem = static_cast<LONG>(idBem);
    // Written before the transactions are asked for, so an asset without movements still gets its
    // line. A server that fails later leaves the lines already written in the streams.
    if (const LONG r = GravaLinha(m_arqBens.get(), "LstBem:"); r != 0)
        return r;

    m_transacao = RegTransacao{};
    DWORD quantidade = 0;
    DWORD segundo = 0;
    if (const HRESULT hr = m_pTransacoes->QuantidadeParaMovimentos(idBem, &quantidade, &segundo); hr != S_OK)
        return hr;
    if (quantidade == 0)
        return 0;
    quantidade = std::min(quantidade, kMaximoTransacoes);
    std::vector<DWORD> ids(quantidade + 1, 0);
    if (const HRESULT hr = m_pTransacoes->LeIds(quantidade, ids.data()); hr != S_OK)
        return hr;

    const std::string_view codigo = Texto(m_bem.CodBem);
    const bool origemListada = std::find(std::begin(kCodigosOrigemListada), std::end(kCodigosOrigemListada),
                                         codigo) != std::end(kCodigosOrigemListada);
    for (DWORD i = 0; i < quantidade; ++i) {
        if (const HRESULT hr = m_pTransacoes->LeTransacao(ids[i], &m_transacao); hr != S_OK)
            return hr;
        const WORD dia = m_transacao.Data;
        const WORD mes = DiaParaMes(&dia);
        if (mes < m_nPrimeiroMes || mes > m_nUltimoMes)
            continue;
        switch (vocabulario::TipoTransacao(m_transacao.Atributos)) {
        case 5:
            GravaLinha(m_arqBaixasVendas.get(), "BxaTot");
            break;
        case 6:
            GravaLinha(m_arqBaixasVendas.get(), "BxaPar");
            break;
        case 7:
            GravaLinha(m_arqBaixasVendas.get(), "VndTot");
            break;
        case 8:
            GravaLinha(m_arqBaixasVendas.get(), "VndPar");
            break;
        case vocabulario::kTransferencia: {
            // Changed in the record just read, before origem is taken from it, so both tests below
            // see the listed account as the origin.
            if (origemListada)
                m_transacao.ContaPatrimonialOrigem = conta;
            const DWORD origem = m_transacao.ContaPatrimonialOrigem;
            const DWORD destino = m_transacao.ContaPatrimonialDestino;
            // Without one of the two bits the transfer writes no line. With one, the tests below
            // are independent: origin 10 and destination 20 give TrnSai seen from 10 and TrnEnt
            // seen from 20, while origin 10 and destination 0 give both lines seen from 10.
            const bool moveu = (m_transacao.Atributos & (kMoveConta | kMoveFilial)) != 0;
            if (moveu && (destino == conta || (destino == 0 && origem == conta)))
                GravaLinha(m_arqTransfEntrada.get(), "TrnEnt");
            if (moveu && origem == conta)
                GravaLinha(m_arqTransfSaida.get(), "TrnSai");
            break;
        }
        default:
            break;
        }
    }
    return 0;
}

LONG CListaMovimentos::GravaLinha(std::FILE* arquivo, const char* nome)
{
    if (!arquivo || !m_pLinha)
        return 0;
    char* linha = m_pLinha.get();
    std::memset(linha, 0, TAM_LINHA);

    std::string valor;
    // The value is the asset's, the same on each line whatever the movement. Its decimal comma
    // does not split the field, because the fields are quoted: "1.234,50" stays one field.
    FormataValor(valor, CurrencyParaDouble(m_bem.ValoresProprios[0]), 2);
    const std::string adicao = std::to_string(m_bem.Adicao);
    const std::string_view campos[] = {Texto(m_bem.CodBem), vocabulario::TextoTipoValor(vocabulario::TipoValor(m_bem.Tipo)),
                                       adicao, nome ? nome : "", "Vlr.Orig.", valor};
    std::string texto = "\"";
    for (std::size_t i = 0; i < std::size(campos); ++i) {
        if (i > 0)
            texto += "\",\"";
        texto += campos[i];
    }
    texto += '"';
    // The line buffer bounds the line, its zero included.
    const std::size_t tamanho = std::min(texto.size(), TAM_LINHA - 1);
    std::memcpy(linha, texto.data(), tamanho);
    std::fwrite(linha, 1, tamanho, arquivo);
    std::fputc('\n', arquivo);
    return 0;
}

// The sign is taken from x and the digits from its magnitude, so the grouping meets no minus:
// -1234567.891 with 2 decimals becomes 1234567.89, then -1.234.567,89. A negative x that rounds to
// zero keeps its sign: -0.001 gives -0,00.
void CListaMovimentos::FormataValor(std::string& texto, double x, int casas)
{
    if (casas < 0)
        return;
    const bool negativo = x < 0;
    const double magnitude = std::fabs(x);
    if (!std::isfinite(magnitude)) {
        // No digits to group: the number's own text.
        texto = std::isnan(magnitude) ? "nan" : (negativo ? "-inf" : "inf");
        return;
    }
    // Fixed-point formatting rounds to the nearest on the double's exact value. No double
    // has more decimal digits than kCasasExatas: further decimals are zeros, which
    // FormataDecimais pads.
    const int exatas = std::min(casas, kCasasExatas);
    const int tamanho = std::snprintf(nullptr, 0, "%.*f", exatas, magnitude);
    if (tamanho <= 0)
        return;
    std::string fixo(static_cast<std::size_t>(tamanho) + 1, '\0');
    std::snprintf(fixo.data(), fixo.size(), "%.*f", exatas, magnitude);
    fixo.resize(static_cast<std::size_t>(tamanho));
    const std::size_t ponto = fixo.find('.');
    const std::string inteiro = fixo.substr(0, ponto);
    const std::string decimais = ponto == std::string::npos ? std::string() : fixo.substr(ponto + 1);
    texto = (negativo ? "-" : "") + FormataMilhares(inteiro) + FormataDecimais(decimais, casas);
}

std::string CListaMovimentos::FormataMilhares(const std::string& digitos)
{
    std::string resultado;
    resultado.reserve(digitos.size() + digitos.size() / 3);
    for (std::size_t i = 0; i < digitos.size(); ++i) {
        // A dot goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1234567 that is before the 2 (six left) and before the 5 (three left). The
        // test on i keeps 123 from becoming .123.
        if (i > 0 && (digitos.size() - i) % 3 == 0)
            resultado += '.';
        resultado += digitos[i];
    }
    return resultado;
}

std::string CListaMovimentos::FormataDecimais(const std::string& digitos, int casas)
{
    if (casas <= 0)
        return {};
    std::string resultado = "," + digitos.substr(0, static_cast<std::size_t>(casas));
    // The cut above leaves at most casas digits after the comma, so this count cannot go below
    // zero: 5 with three decimals gives ",5", then 3 + 1 - 2 = 2 zeros make ",500".
    resultado.append(static_cast<std::size_t>(casas) + 1 - resultado.size(), '0');
    return resultado;
}

void CListaMovimentos::Fecha()
{
    if (m_aoFechar)
        m_aoFechar();
    for (qk::ArquivoC* arquivo : {&m_arqBaixasVendas, &m_arqTransfEntrada, &m_arqTransfSaida, &m_arqBens})
        arquivo->reset();
    if (m_cDonoBens == 's' && m_pBens) {
        m_pBens->Release();
        m_pBens = nullptr;
    }
    // Cleared so that a second Fecha does not release again; a server that is only lent keeps its
    // pointer.
    m_cDonoBens = 'n';
    if (m_cDonoTransacoes == 's' && m_pTransacoes) {
        m_pTransacoes->Release();
        m_pTransacoes = nullptr;
    }
    m_cDonoTransacoes = 'n';
    m_pLinha.reset();
}
