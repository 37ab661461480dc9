// CQKCFRT: opening, reading one party into the party record, and the party texts.
#include "framework/QKCFRT.h"

#include "framework/QKCFRTCampos.h"
#include "framework/QKDma.h"
#include "framework/TextoRelatorio.h"
#include "platform/win/Bstr.h"
#include "platform/win/OleAuto.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>

namespace {

namespace campos = qk::cfrt;

// The field tables give byte offsets from the start of the party record, so the record is
// addressed as bytes.
BYTE* Bytes(RegistroZEZU& r) { return reinterpret_cast<BYTE*>(&r); }

// A text of at most `maximo` characters from `origem` (of which `disponivel` bytes belong to
// its record) into a field of `largura` bytes; the rest of the field is zeroed.
void CopiaTexto(char* destino, std::size_t largura, const char* origem, std::size_t disponivel, std::size_t maximo)
{
    // The source needs no NUL: the search for one stops at the smaller of the two limits, so it
    // cannot run past the source record even when the text fills its field.
    campos::PoeTexto(destino, largura, std::string_view(origem, ::strnlen(origem, std::min(maximo, disponivel))));
}

CY CyDeCentesimos(WORD centesimos)
{
    CY valor{};
    // A CY holds ten-thousandths, so 1250 hundredths become 12.5 and are stored as the integer
    // 125000.
    VarCyFromR4(static_cast<float>(centesimos) / 100.0f, &valor);
    return valor;
}

LONG DiaDeCompacto(WORD compacto)
{
    CQKDma dia;
    dia.DefineCompacta(compacto);
    return dia.Valor();
}

// A 16-bit value of the source, converted, into the destination.
template <class Conversao>
void Converte16(BYTE* destino, const BYTE* origem, Conversao converte)
{
    // Copied through locals because the offsets promise no alignment. The width written is that of
    // the conversion's result: 8 bytes for a CY, 4 for a LONG, whatever the table gives as the
    // field's width.
    WORD valor;
    std::memcpy(&valor, origem, sizeof valor);
    const auto convertido = converte(valor);
    std::memcpy(destino, &convertido, sizeof convertido);
}

// The fields of a server record into the party record.
template <class Origem, std::size_t N>
void Aplica(RegistroZEZU& r, const Origem& registro, const campos::Campo (&tabela)[N])
{
    // The table drives the whole conversion: each row names a source offset, a destination offset
    // and a treatment. Fields without a row keep what they had, which is why the reader zeroes the
    // party record first. A plain copy takes the destination's width from the source, so the
    // server field must be at least that wide.
    const auto* origem = reinterpret_cast<const BYTE*>(&registro);
    for (const campos::Campo& campo : tabela) {
        BYTE* destino = Bytes(r) + campo.registro;
        const BYTE* de = origem + campo.servidor;
        switch (campo.trato) {
        case campos::Trato::Copia:
            std::memcpy(destino, de, campo.larguraRegistro);
            break;
        case campos::Trato::Texto:
            // A text stops at its server record's end, not at its field's.
            CopiaTexto(reinterpret_cast<char*>(destino), campo.larguraRegistro, reinterpret_cast<const char*>(de),
                       sizeof(Origem) - campo.servidor, campo.limite);
            break;
        case campos::Trato::Dia:
            Converte16(destino, de, DiaDeCompacto);
            break;
        case campos::Trato::Centesimos:
            Converte16(destino, de, CyDeCentesimos);
            break;
        }
    }
}

char Letra(BYTE flags, BYTE bit, char ligado, char desligado)
{
    return (flags & bit) ? ligado : desligado;
}

// The Latin-1 text of a counted wide text: at most `tamanho` characters of it; empty when
// the count is 0 or no text came.
std::string TextoContado(WORD tamanho, BSTR texto)
{
    if (tamanho == 0 || texto == nullptr)
        return {};
    // The count comes from the main record and the text from a separate output, so the smaller
    // length wins: a count of 10 with a text of 6 characters gives 6.
    const UINT n = std::min<UINT>(tamanho, SysStringLen(texto));
    return qk::WideToLatin1(std::u16string_view(texto, n));
}

using campos::TextoDoCampo;

// Frees the two texts of a main record read.
struct TextosLidos {
    // Owns the texts that the server allocates. Each pointer is set to null as it is freed, so
    // Libera can run before every attempt of a repeated call and once more in the destructor
    // without freeing a text twice.
    TextosParceiroZEZU textos;
    ~TextosLidos() { Libera(); }
    void Libera()
    {
        SysFreeString(std::exchange(textos.Texto1, nullptr));
        SysFreeString(std::exchange(textos.Texto2, nullptr));
    }
};

}   // namespace

// ---- CQKCFRTDados ----------------------------------------------------------------------------

CQKCFRTDados::CQKCFRTDados() : m_Registro{} {}

// Only the record and trailer are taken over; the two texts start empty.
CQKCFRTDados::CQKCFRTDados(const RegistroZEZUCompleto& registro) : m_Registro(registro) {}

CQKCFRTDados::~CQKCFRTDados() = default;

// ---- CQKCFRT ---------------------------------------------------------------------------------

CQKCFRT::CQKCFRT() = default;

CQKCFRT::~CQKCFRT() = default;

// The order matters: the company is compared with the last one before it is replaced, the servers
// are created only when not held, and the chart settings are read before the registry server
// opens. After a failed call Repete has released the servers, so the next Abre creates them again.
HRESULT CQKCFRT::Abre(const char* empresa, WORD filial, DWORD usuario)
{
    const std::string textoEmpresa = empresa ? empresa : "";
    m_hFilial = filial;
    m_lUsuario = usuario;
    // The company field keeps 29 characters: a longer company is the same company when those
    // agree.
    char nova[TAM_EMPRESA] = {};
    // The rest of the array is zero, so the whole field can be compared byte by byte. Only the
    // company decides whether the cache is emptied; branch and user take no part.
    std::memcpy(nova, textoEmpresa.data(), std::min(textoEmpresa.size(), TAM_EMPRESA - 1));
    if (std::memcmp(nova, m_sEmpresa, TAM_EMPRESA) != 0)
        LimpaCache();
    std::memcpy(m_sEmpresa, nova, TAM_EMPRESA);

    constexpr DWORD kFlags = QKCI_REPORTA_EVENTOS | QKCI_REPETE;
    if (!m_pPlano && m_cUsaPlano) {
        const HRESULT hr = m_pPlano.CreateInstance(CLSID_PlanoQK, nullptr, CLSCTX_ALL, kFlags);
        if (FAILED(hr))
            return hr;
    }
    if (!m_pCadastro) {
        const HRESULT hr = m_pCadastro.CreateInstance(CLSID_ZEZU, nullptr, CLSCTX_ALL, kFlags);
        if (FAILED(hr))
            return hr;
    }

    BlocoAberturaPlano bloco{};
    // Unlike the member field, the block takes as many characters as it has room for, so a name
    // that fills it has no NUL after it.
    std::memcpy(bloco.Empresa, textoEmpresa.data(), std::min(textoEmpresa.size(), sizeof bloco.Empresa));
    bloco.Campo24 = filial;
    bloco.Campo26 = usuario;
    bloco.Plano = 'C';

    if (m_pPlano) {
        // Here a positive result ends the opening just like a negative one, but only a negative
        // one makes Repete release the servers.
        HRESULT hr = Repete([&] { return m_pPlano->Abre(bloco); });
        if (hr != S_OK)
            return hr;
        m_pPlano->Inicia();
        hr = Repete([&] { return m_pPlano->Prepara(0, 0); });
        if (hr != S_OK)
            return hr;
        // These settings decide between registry and chart mode in each later read. Without a
        // chart server this step is skipped and the settings held before stay in force.
        hr = Repete([&] { return m_pPlano->LeConfiguracao(&m_Configuracao); });
        if (hr != S_OK)
            return hr;
    }

    const qk::Bstr bstrEmpresa(std::string_view{textoEmpresa});
    const HRESULT hr = Repete([&] { return m_pCadastro->Abre(bstrEmpresa, filial, usuario); });
    // Set whatever the registry server answered, since it depends on the settings alone. This
    // letter counts in either case, while ModoCadastro takes only a capital 'S'.
    m_cFlagPlano = (m_Configuracao.UsaChaveCurta == 'S' || m_Configuracao.UsaChaveCurta == 's') ? 1 : 0;
    return hr;
}

HRESULT CQKCFRT::Le(RegistroZEZUCompleto* registro, DWORD partes)
{
    if (!registro)
        return E_POINTER;
    // The caller's record goes in as well as out: its code, key texts and LerNovamente choose what
    // is read. A refusal before the lookup thus hands the same values back.
    CQKCFRTDados dados(*registro);
    const HRESULT hr = LeRegistro(dados, partes);
    *registro = dados.m_Registro;
    return hr;
}

// Finds the party in the cache or through the chart server, reads its records from the registry
// server and converts them into one entry. A step that fails returns at once, leaving the entry
// partly filled and the cache without it.
HRESULT CQKCFRT::LeRegistro(CQKCFRTDados& dados, DWORD partes)
{
    if (!m_cUsaPlano || !m_pPlano || !m_pCadastro)
        return ERRO_NAO_ABERTO;

    // r refers into dados, so a cache hit or the zeroing below changes it too. LerNovamente and
    // the code are therefore saved before either can happen.
    RegistroZEZU& r = dados.m_Registro.Registro;
    const char lerNovamente = r.LerNovamente;
    const DWORD codigo = r.Codigo;
    if (codigo == 0 && r.ChaveCurta[0] == '\0' && r.Classificacao[0] == '\0')
        return SEM_CODIGO;

    const bool modoCadastro = ModoCadastro();
    bool substituiNoCache = false;
    RegContaPlano conta{};
    DWORD id = 0;
    if (codigo != 0) {
        if (m_cCacheParceiros) {
            // A forced read drops the old entry first, so a failure later on does not leave stale
            // data to be found by the next read.
            if (lerNovamente) {
                m_CacheParceiros.erase(codigo);
            } else if (const auto achado = m_CacheParceiros.find(codigo); achado != m_CacheParceiros.end()) {
                dados = achado->second;
                if (partes == 0)
                    return S_OK;
                // Partes holds the parts an entry was read with, as bits. If it has 3 and 1 is
                // asked, 1 | 3 is 3 and the entry will do; if 4 is asked, 4 | 3 is 7 and the party
                // is read again with 7, so that the new entry loses no part the old one had.
                const DWORD tem = achado->second.m_Registro.Registro.Partes;
                if ((partes | tem) == tem)
                    return S_OK;
                partes |= tem;
                substituiNoCache = true;
            }
        }
        if (modoCadastro) {
            id = codigo;
        } else {
            const HRESULT hr = Repete([&] { return m_pPlano->LeConta(codigo, &conta); });
            if (FAILED(hr))
                return hr;
            // A positive result means that the server answered but has no such account; the
            // servers stay held, and the caller gets a code of its own.
            if (hr != S_OK)
                return CONTA_NAO_ENCONTRADA;
        }
    } else {
        // The short key goes before the classification when both are filled. This lookup goes to
        // the chart server in both modes: registry mode keeps the id it found, chart mode the
        // account.
        const std::string chave = r.ChaveCurta[0] != '\0' ? TextoDoCampo(r.ChaveCurta, sizeof r.ChaveCurta)
                                                          : TextoDoCampo(r.Classificacao, sizeof r.Classificacao);
        const qk::Bstr bstrChave(std::string_view{chave});
        DWORD encontrado = 0;
        const HRESULT hr = Repete([&] { return m_pPlano->LeContaPorChave(bstrChave, &encontrado, &conta); });
        if (FAILED(hr))
            return hr;
        if (hr != S_OK)
            return CHAVE_NAO_ENCONTRADA;
        if (modoCadastro)
            id = encontrado;
    }

    // Zeroed only now, because the key texts were still needed for the lookup. The conversions set
    // just their own fields, so nothing of the caller's or of a cached entry may remain.
    dados.m_Registro = RegistroZEZUCompleto{};
    if (modoCadastro)
        r.IdRegistro = id;
    else
        ConverteConta(r, conta);
    // An account that names no party is still a valid answer: the account's fields, situation 'A'
    // and S_OK. It returns before the cache is filled.
    if (r.IdRegistro == 0) {
        r.Situacao = 'A';
        return S_OK;
    }

    RegZEZUPrincipal principal{};
    TextosLidos textos;
    HRESULT hr = Repete([&] {
        // An attempt that failed may already have left texts; they are freed before the server
        // writes new pointers over them.
        textos.Libera();
        return m_pCadastro->LeParceiro(r.IdRegistro, &principal, partes, &textos.textos);
    });
    if (hr != S_OK)
        return hr;

    ConvertePrincipal(r, principal);
    dados.m_Texto1 = TextoContado(principal.TamanhoTexto1, textos.textos.Texto1);
    dados.m_Texto2 = TextoContado(principal.TamanhoTexto2, textos.textos.Texto2);
    // The same bit that gives the person letter 'F' or 'J'. It chooses which person records are
    // read here and converted further down.
    const bool pessoaFisica = (principal.Flags1274 & 0x80) != 0;

    hr = LeTaxas(r, principal);
    if (hr != S_OK)
        return hr;
    ConverteCentesimos(r, principal);

    RegZEZUPessoaFisica fisica{};
    RegZEZUPessoaRelacionada relacionada{};
    RegZEZUPessoaJuridica juridica{};
    bool temRelacionada = false;
    if (pessoaFisica) {
        // For the person records and records 23 and 29 only a negative result ends the read. With
        // a positive one the conversion goes on with the record as the call left it, zeroed
        // beforehand.
        hr = Repete([&] { return m_pCadastro->LePessoaFisica(0, &fisica); });
        if (FAILED(hr))
            return hr;
        // The related person is read only when the individual's record names one; temRelacionada
        // carries that to the conversion.
        if (fisica.IdRelacionada != 0) {
            temRelacionada = true;
            hr = Repete([&] { return m_pCadastro->LePessoaRelacionada(0, &relacionada); });
            if (FAILED(hr))
                return hr;
        }
    } else {
        hr = Repete([&] { return m_pCadastro->LePessoaJuridica(0, &juridica); });
        if (FAILED(hr))
            return hr;
    }

    RegZEZU23 registro23{};
    hr = Repete([&] { return m_pCadastro->LeRegistro23(0, &registro23); });
    if (FAILED(hr))
        return hr;
    ConverteRegistro23(r, registro23);
    if (principal.TemRegistro29 != 0) {
        RegZEZU29 registro29{};
        hr = Repete([&] { return m_pCadastro->LeRegistro29(0, &registro29); });
        if (FAILED(hr))
            return hr;
        ConverteRegistro29(r, registro29);
    }

    RegZEZUComplemento complemento{};
    hr = Repete([&] { return m_pCadastro->LeComplemento(0, &complemento); });
    // The complement and the extra information are stricter than the records above: any result but
    // S_OK ends the read.
    if (hr != S_OK)
        return hr;
    ConverteComplemento(r, complemento);
    if (complemento.TemInfoExtras != 0) {
        RegZEZUInfoExtras extras{};
        hr = Repete([&] { return m_pCadastro->LeInfoExtras(0, &extras); });
        if (hr != S_OK)
            return hr;
        ConverteInfoExtras(r, extras);
    }

    if (pessoaFisica) {
        ConvertePessoaFisica(r, fisica);
        if (temRelacionada)
            ConvertePessoaRelacionada(r, relacionada);
    } else {
        ConvertePessoaJuridica(r, juridica);
    }
    // Applied last, so where its fields overlap those of an earlier conversion, these values
    // remain.
    ConverteFechamento(r, principal);

    // Reached only after a complete read, so the cache holds no half-read party. A wider read
    // replaces its entry whatever the limit, as the count does not grow; a new party enters only
    // below the limit, and nothing is evicted to make room.
    if (r.Codigo != 0 && m_cCacheParceiros) {
        if (substituiNoCache)
            m_CacheParceiros.insert_or_assign(r.Codigo, dados);
        else if (m_CacheParceiros.size() < m_lLimiteCache)
            m_CacheParceiros.try_emplace(r.Codigo, dados);
    }
    return S_OK;
}

HRESULT CQKCFRT::LeTaxas(RegistroZEZU& r, const RegZEZUPrincipal& p)
{
    // Any one of the three letters is enough, but without a key there is nothing to ask for; both
    // cases give zero rates and S_OK without a server call.
    const bool temTaxas = p.Taxas1283 == 'S' || p.Taxas1276 == 'S' || p.Taxas1302 == 'S';
    if (!temTaxas || p.ChaveTaxas == 0) {
        std::fill(std::begin(r.Taxas), std::end(r.Taxas), CY{});
        return S_OK;
    }
    RegZEZUTaxas taxas{};
    const HRESULT hr = Repete([&] { return m_pCadastro->LeTaxas(p.ChaveTaxas, &taxas); });
    if (hr != S_OK)
        return hr;
    ConverteTaxas(r, taxas);
    return S_OK;
}

void CQKCFRT::LiberaServidores()
{
    m_pPlano.Release();
    m_pCadastro.Release();
}

void CQKCFRT::LiberaAposFalha()
{
    // Repete comes here after any negative result, not only after the last unavailable answer.
    // LeRegistro then answers ERRO_NAO_ABERTO until Abre has run again. With the chart switch off,
    // a chart server still held is kept.
    m_pCadastro.Release();
    if (m_cUsaPlano)
        m_pPlano.Release();
}

void CQKCFRT::LimpaCache()
{
    m_CacheParceiros.clear();
}

// ---- Conversions -----------------------------------------------------------------------------

void CQKCFRT::ConverteConta(RegistroZEZU& r, const RegContaPlano& conta) const
{
    Aplica(r, conta, campos::kConta);
    // Ends the short key after at most 10 characters, whatever the account had in that byte.
    r.ChaveCurta[10] = '\0';
    // The account's client, supplier, representative and carrier letters, the last 'S' winning.
    constexpr struct {
        std::size_t posicao;
        char tipo;
    } kTipos[] = {{166, 'C'}, {167, 'F'}, {169, 'R'}, {168, 'T'}};
    // There is no break, so later rows overwrite earlier ones: with 'S' at both 167 and 168 the
    // kind is 'T'. The rows are not in offset order, so 168 also wins over 169. With no 'S' the
    // kind keeps its value.
    for (const auto& tipo : kTipos)
        if (reinterpret_cast<const char*>(&conta)[tipo.posicao] == 'S')
            r.Tipo = tipo.tipo;
}

void CQKCFRT::ConvertePrincipal(RegistroZEZU& r, const RegZEZUPrincipal& p) const
{
    Aplica(r, p, campos::kPrincipal);

    // Letters from the flag bytes. In chart mode the account has set the kind letter.
    if (ModoCadastro()) {
        constexpr char kTipos[] = {'C', 'F', 'R', 'T', 'D'};
        r.Tipo = ' ';
        // Here the lowest bit wins, the reverse of the account's rule: flags 0x06 have bits 1 and
        // 2, and the kind is 'F'. With none of the five bits the kind stays a blank.
        for (int bit = 0; bit < 5; ++bit)
            if (p.Flags1274 & (1u << bit)) {
                r.Tipo = kTipos[bit];
                break;
            }
    }
    r.Situacao = Letra(p.Flags1274, 0x40, 'I', 'A');
    r.Pessoa = Letra(p.Flags1274, 0x80, 'F', 'J');
    r.Letra1323 = Letra(p.Flags1275, 0x01, 'S', 'N');
    r.Letra1325 = Letra(p.Flags1275, 0x02, 'S', 'N');
    r.Letra1326 = Letra(p.Flags1275, 0x04, 'S', 'N');
    r.Letra1327 = Letra(p.Flags1275, 0x08, 'S', 'N');
    r.Letra1330 = Letra(p.Flags1282, 0x01, 'A', 'P');
    r.Letra1331 = Letra(p.Flags1282, 0x02, 'S', 'N');
    // From here on the fields take the numbers 1 and 0, not letters.
    r.Marca1332 = Letra(p.Flags1282, 0x04, 1, 0);
    r.Marca1333 = Letra(p.Flags1282, 0x08, 1, 0);
    r.Marca1334 = Letra(p.Flags1282, 0x10, 1, 0);
    r.Marca1347 = Letra(p.Flags1282, 0x20, 1, 0);
    r.Marca1349 = Letra(p.Flags1282, 0x40, 1, 0);
    r.Marca1351 = Letra(p.Flags1282, 0x80, 1, 0);

    if (ModoCadastro()) {
        Aplica(r, p, campos::kPrincipalCadastro);
        r.ChaveCurta[10] = '\0';
        // Must follow the cut above: the copy stops at that NUL, so it has at most 10 characters
        // although the limit is 12.
        CopiaTexto(r.ChaveCurta2, sizeof r.ChaveCurta2, r.ChaveCurta, sizeof r.ChaveCurta, 12);
        // In registry mode the id is the code. Zeroing the record removed the caller's code, and
        // the cache step at the end of LeRegistro needs it as its key.
        r.Codigo = r.IdRegistro;
        r.Classificacao[0] = '\0';
    }
}

void CQKCFRT::ConverteCentesimos(RegistroZEZU& r, const RegZEZUPrincipal& p)
{
    Aplica(r, p, campos::kCentesimos);
}

void CQKCFRT::ConverteTaxas(RegistroZEZU& r, const RegZEZUTaxas& t)
{
    Aplica(r, t, campos::kTaxas);
}

void CQKCFRT::ConverteRegistro23(RegistroZEZU& r, const RegZEZU23& s)
{
    Aplica(r, s, campos::kRegistro23);
    // A letter at +30 takes the place of the text at +26.
    if (s.Letra30 == 0) {
        std::memcpy(r.Campo3356, s.Texto26, sizeof r.Campo3356);
        r.Campo3362 = 0;
    } else {
        std::memset(r.Campo3356, 0, sizeof r.Campo3356);
        r.Campo3362 = static_cast<char>(s.Letra30);
    }
}

void CQKCFRT::ConverteRegistro29(RegistroZEZU& r, const RegZEZU29& s)
{
    Aplica(r, s, campos::kRegistro29);
}

void CQKCFRT::ConverteComplemento(RegistroZEZU& r, const RegZEZUComplemento& c)
{
    Aplica(r, c, campos::kComplemento);
    // With the bit set, the field keeps what the table gave it, and Letra3068 says 'S'.
    if (!(c.Flags402 & ZEZU_COMPLEMENTO_BIT2))
        r.Campo2584 = c.Campo4;
    r.SituacaoComplemento = Letra(c.Flags402, ZEZU_COMPLEMENTO_INATIVO, 'I', 'A');
    r.Pontuacao = Letra(c.Flags402, ZEZU_COMPLEMENTO_PONTUADO, 'S', 'N');
    r.Letra3068 = Letra(c.Flags402, ZEZU_COMPLEMENTO_BIT2, 'S', 'N');
    // Kept in the client too, so Pontuacao() tells of the last complement converted; a party
    // answered from the cache does not change it. It is set before the postal code is formatted,
    // which uses this party's own setting.
    m_cPontuacao = r.Pontuacao;
    const std::string cep = FormataCep(c.Cep, m_cPontuacao);
    CopiaTexto(r.Cep, sizeof r.Cep, cep.c_str(), cep.size(), sizeof r.Cep - 1);
}

void CQKCFRT::ConverteInfoExtras(RegistroZEZU& r, const RegZEZUInfoExtras& t)
{
    std::memcpy(r.InfoExtras, t.Texto, sizeof r.InfoExtras);
}

void CQKCFRT::ConvertePessoaFisica(RegistroZEZU& r, const RegZEZUPessoaFisica& f)
{
    Aplica(r, f, campos::kPessoaFisica);
    const char* estado = EstadoCivil(f.EstadoCivil);
    CopiaTexto(r.EstadoCivil, sizeof r.EstadoCivil, estado, std::strlen(estado), sizeof r.EstadoCivil - 1);
}

void CQKCFRT::ConvertePessoaRelacionada(RegistroZEZU& r, const RegZEZUPessoaRelacionada& s)
{
    Aplica(r, s, campos::kPessoaRelacionada);
    // Two digits a byte from +152; nibble 10 ends the text.
    char digitos[2 * ZEZU_DOCUMENTO_EMPACOTADO + 1] = {};
    // The buffer has two characters for each packed byte and one more, all zero, so the text is
    // terminated even when every nibble is a digit.
    QKUnpackDigits(digitos, reinterpret_cast<const BYTE*>(&s) + offsetof(RegZEZUPessoaRelacionada, Documento),
                   ZEZU_DOCUMENTO_EMPACOTADO);
    const std::string documento = PontuaDocumento(TextoDoCampo(digitos, sizeof digitos));
    CopiaTexto(r.DocumentoRelacionado, sizeof r.DocumentoRelacionado, documento.c_str(), documento.size(),
               sizeof r.DocumentoRelacionado - 1);
}

void CQKCFRT::ConvertePessoaJuridica(RegistroZEZU& r, const RegZEZUPessoaJuridica& j)
{
    Aplica(r, j, campos::kPessoaJuridica);
}

void CQKCFRT::ConverteFechamento(RegistroZEZU& r, const RegZEZUPrincipal& p)
{
    Aplica(r, p, campos::kFechamento);
}

// ---- Party texts -----------------------------------------------------------------------------

std::string CQKCFRT::PontuaDocumento(const std::string& d)
{
    // The length alone chooses the format; the characters are not checked to be digits.
    if (d.size() == 11)   // CPF
        return d.substr(0, 3) + '.' + d.substr(3, 3) + '.' + d.substr(6, 3) + '-' + d.substr(9, 2);
    if (d.size() == 14)   // CNPJ
        return d.substr(0, 2) + '.' + d.substr(2, 3) + '.' + d.substr(5, 3) + '/' + d.substr(8, 4) + '-' +
               d.substr(12, 2);
    return d;
}

std::string CQKCFRT::FormataCep(DWORD cep, char pontuacao)
{
    std::string texto = std::to_string(cep);
    if (texto.size() < 7)
        return texto;
    // A number has lost its leading zero, so 7 digits stand for 8: 1234567 becomes "01234567".
    if (texto.size() == 7)
        texto.insert(texto.begin(), '0');
    if (pontuacao == 'S') {
        // Both places are counted from the end, the second on the text that already has the '.':
        // "01234567" becomes "01.234567" and then "01.234-567".
        texto.insert(texto.size() - 6, 1, '.');
        texto.insert(texto.size() - 3, 1, '-');
    }
    return texto;
}

const char* CQKCFRT::EstadoCivil(char letra)
{
    // tolower takes only values of an unsigned char or EOF, so a letter above 127 must not reach
    // it as a negative char.
    switch (std::tolower(static_cast<unsigned char>(letra))) {
    case 'c':
        return "Casado";
    case 's':
        return "Solteiro";
    case 'd':
        return "Divorciado";
    case 'v':
        return "Viúvo";
    case 'x':
        return "Separado";
    case 'z':
        return "Convivente";
    default:
        return "";
    }
}

std::string CQKCFRT::PontuaTelefone(const std::string& numero, char pontuacao)
{
    const std::size_t n = numero.size();
    if (pontuacao != 'S' || n <= 4 || n > 12)
        return numero;
    const std::string final4 = numero.substr(n - 4);
    if (n <= 8)
        return numero.substr(0, n - 4) + '-' + final4;
    // The area code is what remains before the local number, which has 7 digits up to a total of
    // 10 and 8 beyond: "0112345678" gives "(011)234-5678" and "01123456789" gives
    // "(011)2345-6789". The total is at least 9 here, so the area code has 2 to 4 characters.
    const std::size_t ddd = n <= 10 ? n - 7 : n - 8;
    return '(' + numero.substr(0, ddd) + ')' + numero.substr(ddd, n - 4 - ddd) + '-' + final4;
}
