// CQKCFRT: opening, reading one party into the party record, and the party texts.
#include "framework/QKCFRT.h"

#include "framework/QKDma.h"
#include "framework/TextoRelatorio.h"
#include "platform/win/Bstr.h"
#include "platform/win/OleAuto.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>

namespace {

// ---- Fill rules ----------------------------------------------------------------------------
// A field of the party record filled from a field of a server record.
enum class Trato : std::uint8_t {
    Copia,        // the bytes as they are
    Texto,        // a text cut to the field less one, ended with a NUL
    TextoAte,     // a text of at most `limite` characters (no terminator when it fills them)
    Dia,          // a 16-bit compact day number as a 32-bit day (0 outside its range)
    Centesimos,   // a 16-bit count of hundredths as currency
};

struct Regra {
    std::uint16_t destino;
    std::uint16_t largura;
    std::uint16_t origem;
    Trato trato = Trato::Copia;
    std::uint16_t limite = 0;
};

constexpr Regra Texto(std::uint16_t destino, std::uint16_t largura, std::uint16_t origem)
{
    return {destino, largura, origem, Trato::Texto};
}
constexpr Regra TextoAte(std::uint16_t destino, std::uint16_t largura, std::uint16_t origem, std::uint16_t limite)
{
    return {destino, largura, origem, Trato::TextoAte, limite};
}
constexpr Regra Dia(std::uint16_t destino, std::uint16_t origem)
{
    return {destino, 4, origem, Trato::Dia};
}

// Bytes of the source that a rule may read.
constexpr std::size_t BytesLidos(const Regra& regra)
{
    switch (regra.trato) {
    case Trato::Dia:
    case Trato::Centesimos:
        return 2;
    case Trato::Texto:
        return 1;   // at least the first character; texts stop at the record's end
    case Trato::TextoAte:
        return 1;
    case Trato::Copia:
        break;
    }
    return regra.largura;
}

// Every rule lies inside the party record and its source record.
template <std::size_t N>
constexpr bool RegrasCabem(const Regra (&regras)[N], std::size_t tamanhoOrigem)
{
    for (const Regra& regra : regras) {
        if (regra.destino + regra.largura > sizeof(RegistroZEZU))
            return false;
        if (regra.origem + BytesLidos(regra) > tamanhoOrigem)
            return false;
        if (regra.trato == Trato::TextoAte && (regra.limite == 0 || regra.limite > regra.largura))
            return false;
        if ((regra.trato == Trato::Dia || regra.trato == Trato::Centesimos) && regra.largura != (regra.trato == Trato::Dia ? 4 : 8))
            return false;
    }
    return true;
}

BYTE* Bytes(RegistroZEZU& r) { return reinterpret_cast<BYTE*>(&r); }

// A text of at most `maximo` characters from `origem` (of which `disponivel` bytes belong to
// its record) into a field of `largura` bytes; the rest of the field is zeroed.
void CopiaTexto(char* destino, std::size_t largura, const char* origem, std::size_t disponivel, std::size_t maximo)
{
    const std::size_t limite = std::min(maximo, disponivel);
    std::size_t n = 0;
    while (n < limite && origem[n] != '\0')
        ++n;
    std::memcpy(destino, origem, n);
    std::memset(destino + n, 0, largura - n);
}

CY CyDeCentesimos(WORD centesimos)
{
    CY valor{};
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
    WORD valor;
    std::memcpy(&valor, origem, sizeof valor);
    const auto convertido = converte(valor);
    std::memcpy(destino, &convertido, sizeof convertido);
}

template <class Origem, std::size_t N>
void Aplica(RegistroZEZU& r, const Origem& registro, const Regra (&regras)[N])
{
    const auto* origem = reinterpret_cast<const BYTE*>(&registro);
    for (const Regra& regra : regras) {
        BYTE* destino = Bytes(r) + regra.destino;
        const BYTE* de = origem + regra.origem;
        const std::size_t disponivel = sizeof(Origem) - regra.origem;
        switch (regra.trato) {
        case Trato::Copia:
            std::memcpy(destino, de, regra.largura);
            break;
        case Trato::Texto:
            CopiaTexto(reinterpret_cast<char*>(destino), regra.largura, reinterpret_cast<const char*>(de), disponivel,
                       regra.largura - 1u);
            break;
        case Trato::TextoAte:
            CopiaTexto(reinterpret_cast<char*>(destino), regra.largura, reinterpret_cast<const char*>(de), disponivel,
                       regra.limite);
            break;
        case Trato::Dia:
            Converte16(destino, de, DiaDeCompacto);
            break;
        case Trato::Centesimos:
            Converte16(destino, de, CyDeCentesimos);
            break;
        }
    }
}

// The account of the chart that stands for a party (chart mode).
constexpr Regra kConta[] = {
    {96, 4, 0}, {92, 4, 8}, {1036, 32, 14}, {984, 52, 58}, {1184, 20, 112}, {1068, 32, 132},
    {1300, 10, 132}, {1335, 1, 110}, {1336, 1, 111},
};
static_assert(RegrasCabem(kConta, sizeof(RegContaPlano)));

// The main record, in both modes.
constexpr Regra kPrincipal[] = {
    {32, 16, 0}, {48, 16, 32}, {72, 4, 48}, {80, 12, 108}, {108, 40, 60}, {148, 4, 204},
    {152, 2, 214}, {154, 4, 208}, {158, 4, 144}, {162, 4, 140}, {166, 4, 176}, {170, 2, 182},
    {172, 2, 180}, {174, 4, 136}, {178, 6, 218}, {184, 2, 1312}, {190, 8, 160}, {198, 6, 190},
    {204, 8, 168}, {212, 2, 212}, {214, 2, 224}, {216, 1, 1301}, TextoAte(217, 6, 1304, 6),
    {223, 1, 1310}, {224, 1, 1326}, {226, 2, 226}, TextoAte(228, 252, 228, 252), Texto(480, 252, 480),
    Texto(732, 66, 732), Texto(798, 62, 798), Texto(860, 62, 860), Texto(922, 62, 922),
    Texto(1100, 32, 1036), {1132, 52, 1092}, Texto(1204, 20, 1204), Texto(1224, 22, 1252),
    Texto(1246, 20, 1184), Texto(1284, 16, 1224), {1328, 2, 1276}, {1337, 2, 1296}, {1339, 3, 1278},
    {1342, 2, 1294}, {1346, 1, 1281}, {1348, 1, 1298}, {1350, 1, 1299}, {1352, 1, 1300},
    {1353, 1, 1303}, {3069, 1, 1285}, {3448, 16, 16}, {3464, 4, 186}, {3468, 8, 148},
    {3476, 2, 184}, Texto(3478, 20, 1144), Texto(3498, 26, 1066), {3524, 1, 1283}, {3525, 1, 1302},
    {3526, 1, 1284}, {3534, 4, 132},
};
static_assert(RegrasCabem(kPrincipal, sizeof(RegZEZUPrincipal)));

// The main record's fields that only registry mode takes (chart mode has them from the
// account).
constexpr Regra kPrincipalCadastro[] = {
    Texto(984, 52, 984), Texto(1184, 20, 1164), {1300, 10, 1240}, {1335, 2, 1286},
};
static_assert(RegrasCabem(kPrincipalCadastro, sizeof(RegZEZUPrincipal)));

// The main record's hundredths.
constexpr Regra kCentesimos[] = {
    {0, 8, 196, Trato::Centesimos}, {8, 8, 198, Trato::Centesimos}, {16, 8, 200, Trato::Centesimos},
    {24, 8, 202, Trato::Centesimos}, {64, 8, 216, Trato::Centesimos},
};
static_assert(RegrasCabem(kCentesimos, sizeof(RegZEZUPrincipal)));

// The main record's closing fields.
constexpr Regra kFechamento[] = {{3538, 12, 1314}, {100, 4, 56}, {104, 4, 52}};
static_assert(RegrasCabem(kFechamento, sizeof(RegZEZUPrincipal)));

constexpr Regra kTaxas[] = {
    {3408, 8, 0, Trato::Centesimos}, {3416, 8, 2, Trato::Centesimos}, {3424, 8, 4, Trato::Centesimos},
    {3432, 8, 6, Trato::Centesimos}, {3440, 8, 8, Trato::Centesimos}, Texto(1312, 8, 10),
};
static_assert(RegrasCabem(kTaxas, sizeof(RegZEZUTaxas)));

constexpr Regra kPessoaFisica[] = {
    Texto(1266, 18, 430), {1586, 32, 0}, {1618, 8, 36}, {1626, 2, 48}, {1628, 4, 44},
    Texto(1632, 102, 50), Texto(1734, 52, 152), Texto(1786, 52, 204), Texto(1838, 42, 256),
    Texto(1880, 42, 298), Texto(1922, 42, 340), {1964, 30, 382}, {2042, 16, 448},
    Texto(2060, 18, 412), Texto(2078, 14, 464), Texto(2092, 14, 478), {2106, 10, 492},
    {2118, 6, 502}, Texto(2126, 4, 508), Texto(2130, 4, 512), {2134, 1, 519}, {2136, 2, 516},
};
static_assert(RegrasCabem(kPessoaFisica, sizeof(RegZEZUPessoaFisica)));

constexpr Regra kPessoaRelacionada[] = {
    {2138, 8, 0}, Dia(2146, 8), {2150, 2, 158}, Dia(2152, 160), Dia(2156, 162),
    TextoAte(2160, 52, 164, 52), TextoAte(2212, 52, 216, 52), TextoAte(2264, 42, 268, 42),
    TextoAte(2306, 42, 310, 42), TextoAte(2348, 42, 352, 42), {2390, 40, 10}, {2432, 40, 50},
    {2474, 30, 106}, {2506, 16, 90}, TextoAte(2540, 14, 394, 14), {2554, 10, 136}, {2566, 6, 146},
    TextoAte(2574, 4, 408, 4), TextoAte(2578, 4, 412, 4), {2582, 2, 416},
};
static_assert(RegrasCabem(kPessoaRelacionada, sizeof(RegZEZUPessoaRelacionada)));

constexpr Regra kPessoaJuridica[] = {
    {1324, 1, 214}, {1354, 8, 82}, Dia(1362, 90), Dia(1366, 92), Dia(1370, 218), {1374, 20, 32},
    {1396, 20, 52}, TextoAte(1418, 20, 94, 20), {1438, 16, 0}, {1456, 16, 16},
    TextoAte(1474, 14, 114, 14), TextoAte(1488, 14, 128, 14), TextoAte(1502, 14, 190, 14),
    {1516, 10, 72}, TextoAte(1528, 12, 142, 12), TextoAte(1540, 12, 154, 12),
    TextoAte(1552, 12, 166, 12), TextoAte(1564, 12, 178, 12), TextoAte(1576, 6, 204, 6),
    {1582, 2, 211}, {1584, 2, 215}, {2135, 1, 213},
};
static_assert(RegrasCabem(kPessoaJuridica, sizeof(RegZEZUPessoaJuridica)));

constexpr Regra kComplemento[] = {
    {2588, 4, 8}, {2592, 4, 16}, {2596, 4, 32}, {2600, 4, 0}, Dia(2604, 48), {2608, 2, 50},
    {2610, 42, 56}, {2652, 42, 278}, {2694, 42, 352}, TextoAte(2736, 42, 417, 42), {2778, 32, 320},
    {2810, 32, 196}, {2862, 32, 164}, {2894, 22, 98}, {2938, 22, 142}, {2978, 10, 228},
    {2990, 10, 244}, {3002, 12, 260}, TextoAte(3014, 10, 405, 10), TextoAte(3024, 10, 459, 10),
    {3034, 6, 238}, {3042, 6, 254}, {3050, 6, 272}, {3058, 4, 398}, {3065, 1, 403}, {3070, 1, 471},
    {3550, 4, 36},
};
static_assert(RegrasCabem(kComplemento, sizeof(RegZEZUComplemento)));

constexpr Regra kRegistro23[] = {
    {1344, 2, 32}, {3324, 8, 0}, {3332, 8, 24, Trato::Centesimos}, {3340, 4, 16}, {3344, 8, 8},
    {3352, 4, 20}, {3363, 1, 31},
};
static_assert(RegrasCabem(kRegistro23, sizeof(RegZEZU23)));

constexpr Regra kRegistro29[] = {{3364, 2, 0}, {3366, 16, 2}, {3384, 10, 26}, {3396, 4, 18}, {3402, 4, 22}};
static_assert(RegrasCabem(kRegistro29, sizeof(RegZEZU29)));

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
    const UINT n = std::min<UINT>(tamanho, SysStringLen(texto));
    return qk::WideToLatin1(std::u16string_view(texto, n));
}

// The text of a fixed field that may lack its terminator.
std::string TextoDoCampo(const char* campo, std::size_t largura)
{
    return std::string(campo, strnlen(campo, largura));
}

// Frees the two texts of a main record read.
struct TextosLidos {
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

CQKCFRTDados::CQKCFRTDados(const RegistroZEZUCompleto& registro) : m_Registro(registro) {}

CQKCFRTDados::~CQKCFRTDados() = default;

// ---- CQKCFRT ---------------------------------------------------------------------------------

CQKCFRT::CQKCFRT() = default;

CQKCFRT::~CQKCFRT() = default;

HRESULT CQKCFRT::Abre(const char* empresa, WORD filial, DWORD usuario)
{
    const std::string textoEmpresa = empresa ? empresa : "";
    m_hFilial = filial;
    m_lUsuario = usuario;
    // The company field keeps 29 characters: a longer company is the same company when those
    // agree.
    char nova[TAM_EMPRESA] = {};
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
    std::memcpy(bloco.Empresa, textoEmpresa.data(), std::min(textoEmpresa.size(), sizeof bloco.Empresa));
    bloco.Campo24 = filial;
    bloco.Campo26 = usuario;
    bloco.Plano = 'C';

    if (m_pPlano) {
        HRESULT hr = Repete([&] { return m_pPlano->Abre(bloco); });
        if (hr != S_OK)
            return hr;
        m_pPlano->Inicia();
        hr = Repete([&] { return m_pPlano->Prepara(0, 0); });
        if (hr != S_OK)
            return hr;
        hr = Repete([&] { return m_pPlano->LeConfiguracao(&m_Configuracao); });
        if (hr != S_OK)
            return hr;
    }

    const qk::Bstr bstrEmpresa(std::string_view{textoEmpresa});
    const HRESULT hr = Repete([&] { return m_pCadastro->Abre(bstrEmpresa, filial, usuario); });
    m_cFlagPlano = (m_Configuracao.UsaChaveCurta == 'S' || m_Configuracao.UsaChaveCurta == 's') ? 1 : 0;
    return hr;
}

HRESULT CQKCFRT::Le(RegistroZEZUCompleto* registro, DWORD partes)
{
    if (!registro)
        return E_POINTER;
    CQKCFRTDados dados(*registro);
    const HRESULT hr = LeRegistro(dados, partes);
    *registro = dados.m_Registro;
    return hr;
}

HRESULT CQKCFRT::LeRegistro(CQKCFRTDados& dados, DWORD partes)
{
    if (!m_cUsaPlano || !m_pPlano || !m_pCadastro)
        return ERRO_NAO_ABERTO;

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
            if (lerNovamente) {
                m_CacheParceiros.erase(codigo);
            } else if (const auto achado = m_CacheParceiros.find(codigo); achado != m_CacheParceiros.end()) {
                dados = achado->second;
                if (partes == 0)
                    return S_OK;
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
            if (hr != S_OK)
                return CONTA_NAO_ENCONTRADA;
        }
    } else {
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

    dados.m_Registro = RegistroZEZUCompleto{};
    if (modoCadastro)
        r.IdRegistro = id;
    else
        ConverteConta(r, conta);
    if (r.IdRegistro == 0) {
        r.Situacao = 'A';
        return S_OK;
    }

    RegZEZUPrincipal principal{};
    TextosLidos textos;
    HRESULT hr = Repete([&] {
        textos.Libera();
        return m_pCadastro->LeParceiro(r.IdRegistro, &principal, partes, &textos.textos);
    });
    if (hr != S_OK)
        return hr;

    ConvertePrincipal(r, principal);
    dados.m_Texto1 = TextoContado(principal.TamanhoTexto1, textos.textos.Texto1);
    dados.m_Texto2 = TextoContado(principal.TamanhoTexto2, textos.textos.Texto2);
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
        hr = Repete([&] { return m_pCadastro->LePessoaFisica(0, &fisica); });
        if (FAILED(hr))
            return hr;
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
    ConverteFechamento(r, principal);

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
    Aplica(r, conta, kConta);
    r.ChaveCurta[10] = '\0';
    // The account's client, supplier, representative and carrier letters, the last 'S' winning.
    constexpr struct {
        std::size_t posicao;
        char tipo;
    } kTipos[] = {{166, 'C'}, {167, 'F'}, {169, 'R'}, {168, 'T'}};
    for (const auto& tipo : kTipos)
        if (reinterpret_cast<const char*>(&conta)[tipo.posicao] == 'S')
            r.Tipo = tipo.tipo;
}

void CQKCFRT::ConvertePrincipal(RegistroZEZU& r, const RegZEZUPrincipal& p) const
{
    Aplica(r, p, kPrincipal);

    // Letters from the flag bytes. In chart mode the account has set the kind letter.
    if (ModoCadastro()) {
        constexpr char kTipos[] = {'C', 'F', 'R', 'T', 'D'};
        r.Tipo = ' ';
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
    r.Marca1332 = Letra(p.Flags1282, 0x04, 1, 0);
    r.Marca1333 = Letra(p.Flags1282, 0x08, 1, 0);
    r.Marca1334 = Letra(p.Flags1282, 0x10, 1, 0);
    r.Marca1347 = Letra(p.Flags1282, 0x20, 1, 0);
    r.Marca1349 = Letra(p.Flags1282, 0x40, 1, 0);
    r.Marca1351 = Letra(p.Flags1282, 0x80, 1, 0);

    if (ModoCadastro()) {
        Aplica(r, p, kPrincipalCadastro);
        r.ChaveCurta[10] = '\0';
        CopiaTexto(r.ChaveCurta2, sizeof r.ChaveCurta2, r.ChaveCurta, sizeof r.ChaveCurta, 12);
        r.Codigo = r.IdRegistro;
        r.Classificacao[0] = '\0';
    }
}

void CQKCFRT::ConverteCentesimos(RegistroZEZU& r, const RegZEZUPrincipal& p)
{
    Aplica(r, p, kCentesimos);
}

void CQKCFRT::ConverteTaxas(RegistroZEZU& r, const RegZEZUTaxas& t)
{
    Aplica(r, t, kTaxas);
}

void CQKCFRT::ConverteRegistro23(RegistroZEZU& r, const RegZEZU23& s)
{
    Aplica(r, s, kRegistro23);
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
    Aplica(r, s, kRegistro29);
}

void CQKCFRT::ConverteComplemento(RegistroZEZU& r, const RegZEZUComplemento& c)
{
    Aplica(r, c, kComplemento);
    if (!(c.Flags402 & ZEZU_COMPLEMENTO_BIT2))
        r.Campo2584 = c.Campo4;
    r.SituacaoComplemento = Letra(c.Flags402, ZEZU_COMPLEMENTO_INATIVO, 'I', 'A');
    r.Pontuacao = Letra(c.Flags402, ZEZU_COMPLEMENTO_PONTUADO, 'S', 'N');
    r.Letra3068 = Letra(c.Flags402, ZEZU_COMPLEMENTO_BIT2, 'S', 'N');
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
    Aplica(r, f, kPessoaFisica);
    const char* estado = EstadoCivil(f.EstadoCivil);
    CopiaTexto(r.EstadoCivil, sizeof r.EstadoCivil, estado, std::strlen(estado), sizeof r.EstadoCivil - 1);
}

void CQKCFRT::ConvertePessoaRelacionada(RegistroZEZU& r, const RegZEZUPessoaRelacionada& s)
{
    Aplica(r, s, kPessoaRelacionada);
    // Two digits a byte from +152; nibble 10 ends the text.
    char digitos[2 * ZEZU_DOCUMENTO_EMPACOTADO + 1] = {};
    QKUnpackDigits(digitos, reinterpret_cast<const BYTE*>(&s) + offsetof(RegZEZUPessoaRelacionada, Documento),
                   ZEZU_DOCUMENTO_EMPACOTADO);
    const std::string documento = PontuaDocumento(TextoDoCampo(digitos, sizeof digitos));
    CopiaTexto(r.DocumentoRelacionado, sizeof r.DocumentoRelacionado, documento.c_str(), documento.size(),
               sizeof r.DocumentoRelacionado - 1);
}

void CQKCFRT::ConvertePessoaJuridica(RegistroZEZU& r, const RegZEZUPessoaJuridica& j)
{
    Aplica(r, j, kPessoaJuridica);
}

void CQKCFRT::ConverteFechamento(RegistroZEZU& r, const RegZEZUPrincipal& p)
{
    Aplica(r, p, kFechamento);
}

// ---- Party texts -----------------------------------------------------------------------------

std::string CQKCFRT::PontuaDocumento(const std::string& d)
{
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
    if (texto.size() == 7)
        texto.insert(texto.begin(), '0');
    if (pontuacao == 'S') {
        texto.insert(texto.size() - 6, 1, '.');
        texto.insert(texto.size() - 3, 1, '-');
    }
    return texto;
}

const char* CQKCFRT::EstadoCivil(char letra)
{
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
    const std::size_t ddd = n <= 10 ? n - 7 : n - 8;
    return '(' + numero.substr(0, ddd) + ')' + numero.substr(ddd, n - 4 - ddd) + '-' + final4;
}
