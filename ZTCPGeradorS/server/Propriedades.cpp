/*
 * Gathers the data of a company and its branches from three servers and keeps copies in the
 * object, so the getters still answer after the servers are released. AbreFilial is the full road:
 * it opens the company through AbreEmpresa, then the properties file, and may read the properties
 * record. The branch readings afterwards need the connections that it leaves open. The calls share
 * one set of result fields: the last HRESULT, the status words and an error code that a later
 * failure overwrites and a later success leaves alone. VerificaConfiguracaoUnica builds on these
 * readings to compare the branches a user may see.
 */
#include "ZTCPGeradorS/server/Propriedades.h"

#include "framework/DiaMesAno.h"
#include "framework/PastasRegistro.h"
#include "framework/QKTrace.h"
#include "framework/ZTDma.h"
#include "platform/com/CreateServer.h"
#include "platform/com/Com.h"
#include "platform/win/FileHandle.h"
#include "platform/win/Hooks.h"
#include "idl/suite/IAcessoFiliais.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// From this day's month on (1 January 2003, month 1861) the company/branch component is
// told to work in its newer form (option flag 1).
constexpr WORD kDiaOpcaoFilial = 56615;

// The company's key in its company record: 24 characters at +462. Every branch of one
// company holds the same key.
constexpr std::size_t kOffsetChaveEmpresa = 462;
constexpr std::size_t kLarguraChaveEmpresa = 24;
// The key is read by raw offset, so its 24 bytes must lie inside the record; a shorter record
// stops the build here.
static_assert(kOffsetChaveEmpresa + kLarguraChaveEmpresa <= sizeof(RegEmpresa));

// The source name that the log entries give.
constexpr const char* kModulo = "Propriedades";

// A text into a fixed field: cut to the field's width less one, ended with a NUL.
template <std::size_t N>
void CopiaCampo(char (&campo)[N], std::string_view texto)
{
    // For a 24-character field and a text of 30, 23 characters are copied and one NUL follows. A
    // short text has the whole rest zeroed, so nothing of an earlier, longer text stays behind it.
    const std::size_t n = std::min(texto.size(), N - 1);
    std::memcpy(campo, texto.data(), n);
    std::memset(campo + n, 0, N - n);
}

std::string_view TextoDe(const char* texto)
{
    // A string_view must not be built from a null pointer; null becomes the empty text.
    return texto ? std::string_view(texto) : std::string_view();
}

// The result is a view into the record, not a copy: it changes when the record is read again. A
// key that fills all 24 characters has no NUL, hence the bounded search.
std::string_view ChaveEmpresa(const RegEmpresa& empresa)
{
    const char* chave = reinterpret_cast<const char*>(&empresa) + kOffsetChaveEmpresa;
    const auto* fim = static_cast<const char*>(std::memchr(chave, '\0', kLarguraChaveEmpresa));
    return {chave, fim ? static_cast<std::size_t>(fim - chave) : kLarguraChaveEmpresa};
}

}   // namespace

// The zeroed records count: AbreEmpresa looks at the month in m_Propriedades before any record has
// been read, and the text getters give an empty text until then.
CPropriedades::CPropriedades()
    : m_Empresa{},
      m_sTextoFilial{},
      m_DadosComplementares{},
      m_Propriedades{},
      m_PropriedadesFilial{},
      m_Selecao{},
      m_nErro(0),
      m_sEmpresa{},
      m_hUsuario(0),
      m_nSecao(0),
      m_hr(S_OK),
      m_wStatus(0),
      m_dwStatus2(0),
      m_sTrabalho{}
{
}

CPropriedades::~CPropriedades()
{
    Libera();
}

// Gives false so that a caller can record the code and leave in one statement.
bool CPropriedades::Falha(std::int16_t codigo)
{
    m_nErro = codigo;
    return false;
}

// The server call stands in the argument list, so it has already run and filled m_wStatus when
// this body starts. With no status code given, the status word is not looked at.
bool CPropriedades::VerificaStatus(HRESULT hr, std::int16_t codigoHr, std::int16_t codigoStatus)
{
    m_hr = hr;
    if (FAILED(hr))
        return Falha(codigoHr);
    if (codigoStatus != 0 && m_wStatus != 0)
        return Falha(codigoStatus);
    return true;
}

// ---- The company on QKCN_Filial ------------------------------------------------------------

bool CPropriedades::AbreEmpresa(const char* empresa, WORD usuario, LONG secao, BOOL libera)
{
    const std::string_view nome = TextoDe(empresa);
    // Only this copy, which GravaLog uses to find the folder, is cut to 23 characters; the
    // component below receives the whole name.
    CopiaCampo(m_sEmpresa, nome);
    m_hUsuario = usuario;
    m_nSecao = secao;

    // A component kept by an earlier opening is used again, and only Abre is repeated on it.
    if (!m_pFilial) {
        m_hr = qk::com::CreateServer(CLSID_QKCN_Filial, m_pFilial);
        if (FAILED(m_hr))
            return Falha(ERRO_PROP_CRIA_FILIAL);
        Trace("QKCN_Filial", __FILE__, __LINE__);
    }

    m_hr = m_pFilial->Abre(qk::Bstr(nome), usuario, secao);
    if (FAILED(m_hr))
        return Falha(ERRO_PROP_ABRE_FILIAL);

    // The properties record is the one an earlier AbreFilial read (zero before any).
    const LONG indicador = m_Propriedades.Mes >= DmaParaMa(kDiaOpcaoFilial) ? 1 : 0;
    {
        // On a new object the month is 0, so the first opening sends 0. Once AbreFilial has read a
        // record of month 1861 or later, the next opening sends 1. The inner block frees the
        // returned string right after the call.
        qk::Bstr naoUsado;
        m_hr = m_pFilial->Opcao(indicador, &naoUsado);
    }
    if (FAILED(m_hr))
        return Falha(ERRO_PROP_OPCAO_FILIAL);

    // SelecionaEmpresa has already left its own code; this one replaces it, while m_hr still holds
    // the component's answer.
    if (!SelecionaEmpresa(m_Selecao))
        return Falha(ERRO_PROP_SELECAO);

    qk::Bstr texto;
    m_hr = m_pFilial->LeTextoFilial(1, &texto, 0);
    if (FAILED(m_hr)) {
        LiberaFilial();
        return Falha(ERRO_PROP_TEXTO_FILIAL);
    }
    CopiaCampo(m_sTextoFilial, texto.ToLatin1());

    // Cleared first, so that the data of a company opened earlier does not stay when the read
    // fails.
    m_DadosComplementares = {};
    m_hr = m_pFilial->LeDadosComplementares(1, &m_DadosComplementares);
    if (FAILED(m_hr)) {
        GravaLog(LOG_PROP_DADOS_COMPLEMENTARES);
        return Falha(ERRO_PROP_SEM_DADOS);
    }

    // The record of branch 1; a failure leaves its code but not the outcome.
    LeEmpresa(1);

    // Releasing here leaves the records just read in the object, but LeEmpresa and
    // SelecionaEmpresa then fail until the company is opened again.
    if (libera)
        LiberaFilial();
    return true;
}

bool CPropriedades::LeEmpresa(WORD filial)
{
    // Cleared before the connection is checked, so even a call without the component wipes the
    // earlier record.
    m_Empresa = {};
    if (!m_pFilial)
        return Falha(ERRO_PROP_LE_EMPRESA);
    m_hr = m_pFilial->LeEmpresa(filial, &m_Empresa, 1);
    if (FAILED(m_hr))
        return Falha(ERRO_PROP_LE_EMPRESA);
    // The component's own reference, of no use in this process.
    m_Empresa.Var885 = 0;
    return true;
}

bool CPropriedades::SelecionaEmpresa(RegSelecaoEmpresa& area)
{
    if (!m_pFilial)
        return Falha(ERRO_PROP_SELECIONA_EMPRESA);
    m_hr = m_pFilial->SelecionaEmpresa(&area);
    if (FAILED(m_hr))
        return Falha(ERRO_PROP_SELECIONA_EMPRESA);
    return true;
}

// ---- The properties file --------------------------------------------------------------------

bool CPropriedades::AbreFilial(const char* empresa, WORD usuario, LONG secao, BOOL le)
{
    // The code must start at zero because the outcome of AbreEmpresa is judged by it below, not by
    // its return value: that is true even when the record of branch 1 could not be read.
    m_nErro = 0;
    AbreEmpresa(empresa, usuario, secao, FALSE);
    // Any code left counts, that of the company record's read included.
    if (m_nErro != 0) {
        GravaLog(LOG_PROP_ABRE_EMPRESA);
        // The general code takes the place of the detailed one; UltimoHResult still gives the
        // result of the call that failed.
        return Falha(ERRO_PROP_ABRE_EMPRESA);
    }
    if (m_Selecao.ArquivoPropriedades == 0) {
        // Having no properties file is a success: the object's properties record stays as it was
        // and no file is opened.
        GravaLog(LOG_PROP_SEM_ARQUIVO);
        return true;
    }

    if (!m_pArquivo) {
        m_hr = qk::com::CreateServer(CLSID_PropriedadesArquivo, m_pArquivo);
        if (FAILED(m_hr))
            return Falha(ERRO_PROP_CRIA_ARQUIVO);
    }
    m_wStatus = 0;
    if (!VerificaStatus(m_pArquivo->Abre(&m_wStatus, qk::Bstr(TextoDe(empresa)), usuario, secao, 0),
                        ERRO_PROP_ABRE_ARQUIVO, ERRO_PROP_STATUS_ABRE_ARQUIVO))
        return false;

    // A failed read does not change the result; the caller learns of it from Erro() alone.
    if (le)
        LeRegistroPropriedades(m_Propriedades);
    return true;
}

bool CPropriedades::LeRegistroPropriedades(PropriedadesEmpresa& registro)
{
    if (!m_pArquivo) {
        GravaLog(LOG_PROP_SEM_SERVIDOR);
        return Falha(ERRO_PROP_SEM_DADOS);
    }
    m_wStatus = 0;
    m_dwStatus2 = 0;
    // The steps must run in this order, and && stops at the first failure, so the code names the
    // step that stopped the reading. Clearing the status once is enough: a checked step passes
    // only with status 0, which the next one then starts from.
    return VerificaStatus(m_pArquivo->IniciaLeitura(&m_wStatus, &m_dwStatus2), ERRO_PROP_INICIA_LEITURA,
                          ERRO_PROP_STATUS_INICIA_LEITURA) &&
           VerificaStatus(m_pArquivo->LocalizaEmpresa(&m_wStatus, &m_dwStatus2), ERRO_PROP_LOCALIZA_EMPRESA,
                          ERRO_PROP_STATUS_LOCALIZA_EMPRESA) &&
           VerificaStatus(m_pArquivo->LePropriedadesEmpresa(&registro), ERRO_PROP_LE_PROPRIEDADES) &&
           VerificaStatus(m_pArquivo->FinalizaLeitura(&m_wStatus, &m_dwStatus2), ERRO_PROP_FINALIZA_LEITURA,
                          ERRO_PROP_STATUS_FINALIZA_LEITURA);
}

bool CPropriedades::LeRegistroPropriedadesAtual()
{
    return LeRegistroPropriedades(m_Propriedades);
}

bool CPropriedades::LePropriedadesFilial(WORD filial, WORD dia, PropriedadesFilial& area)
{
    if (!m_pArquivo)
        return Falha(ERRO_PROP_SEM_ARQUIVO_FILIAL);
    m_wStatus = 0;
    m_dwStatus2 = 0;
    // Same pattern as the company's record, with the branch and day chosen in the second step. The
    // status words of the selection are checked before the area is read.
    return VerificaStatus(m_pArquivo->IniciaLeituraFilial(&m_wStatus, &m_dwStatus2), ERRO_PROP_INICIA_FILIAL,
                          ERRO_PROP_STATUS_INICIA_FILIAL) &&
           VerificaStatus(m_pArquivo->SelecionaFilial(&m_wStatus, &m_dwStatus2, filial, dia),
                          ERRO_PROP_SELECIONA_FILIAL, ERRO_PROP_STATUS_SELECIONA_FILIAL) &&
           VerificaStatus(m_pArquivo->LePropriedadesFilial(&area), ERRO_PROP_LE_FILIAL) &&
           VerificaStatus(m_pArquivo->FinalizaLeituraFilial(&m_wStatus, &m_dwStatus2), ERRO_PROP_FINALIZA_FILIAL,
                          ERRO_PROP_STATUS_FINALIZA_FILIAL);
}

bool CPropriedades::LePropriedadesFilialDia(WORD filial, WORD dia)
{
    CZTDma data;
    data.DefineCompacta(dia);
    return LePropriedadesFilial(filial, static_cast<WORD>(data.Valor()), m_PropriedadesFilial);
}

bool CPropriedades::LePropriedadesFilialMes(WORD filial, WORD dia)
{
    // The month's reading takes a day of the month, as the day's reading does.
    return LePropriedadesFilialDia(filial, dia);
}

bool CPropriedades::Opcao25(LONG valor)
{
    if (!m_pArquivo)
        return Falha(ERRO_PROP_OPCAO25);
    m_wStatus = 0;
    m_dwStatus2 = 0;
    // Both kinds of failure give the same code; a negative UltimoHResult tells a failed call from
    // a refusing status.
    return VerificaStatus(m_pArquivo->Opcao(valor, &m_wStatus, &m_dwStatus2), ERRO_PROP_OPCAO25, ERRO_PROP_OPCAO25);
}

// ---- The user's branches ----------------------------------------------------------------------

bool CPropriedades::FiliaisPermitidas(const char* empresa, WORD usuario, LONG secao, DEF_FILIAIS_ATIVAS& filiais)
{
    // This server is local to the call, so the company need not be open on the object.
    qk::com::ComPtr<IAcessoFiliais> acesso;
    m_hr = qk::com::CreateServer(CLSID_AcessoFiliais, acesso);
    if (FAILED(m_hr))
        return Falha(ERRO_PROP_CRIA_ACESSO);

    BlocoAberturaFiliais bloco{};
    CopiaCampo(bloco.Empresa, TextoDe(empresa));
    bloco.Usuario = usuario;
    bloco.Secao = secao;
    m_hr = acesso->Abre(bloco);
    if (FAILED(m_hr))
        return Falha(ERRO_PROP_ABRE_ACESSO);
    m_hr = acesso->LeFiliaisAtivas(usuario, &filiais);
    if (FAILED(m_hr))
        return Falha(ERRO_PROP_FILIAIS_ATIVAS);
    acesso.Release();

    // The search starts at 1, so flag 0 is never chosen. With flags 3 and 7 set the result is 3,
    // whatever the server named. With none set and the server naming 5, flag 5 is set; a number
    // beyond the flags becomes 0.
    constexpr std::size_t kFlags = sizeof filiais.FiliaisAtivas;
    for (std::size_t filial = 1; filial < kFlags; ++filial)
        if (filiais.FiliaisAtivas[filial] != 0) {
            filiais.iFilialUnica = static_cast<std::uint16_t>(filial);
            break;
        }
    // None visible: the server's current branch is made visible, when it names one of the flags.
    if (filiais.iFilialUnica != 0 && filiais.iFilialUnica < kFlags)
        filiais.FiliaisAtivas[filiais.iFilialUnica] = 1;
    else
        filiais.iFilialUnica = 0;
    return true;
}

bool CPropriedades::VerificaConfiguracaoUnica(const char* empresa, WORD usuario, LONG secao, WORD dia, WORD filial,
                                              DEF_FILIAIS_ATIVAS& resultado)
{
    DEF_FILIAIS_ATIVAS filiais{};
    if (!FiliaisPermitidas(empresa, usuario, secao, filiais))
        return false;

    // The scan reads into the object's record and area: both are given back as they were.
    const RegEmpresa empresaSalva = m_Empresa;
    // Taken after the branch list, which touches neither record, so the early return above has
    // nothing to restore.
    const PropriedadesFilial areaSalva = m_PropriedadesFilial;

    LeEmpresa(filial);
    // A real copy is needed: LeEmpresa overwrites m_Empresa, which the view points into, at each
    // step of the loop.
    const std::string chave(ChaveEmpresa(m_Empresa));

    int contadas = 0;
    int principais = 0;
    int seguidoras = 0;
    for (std::size_t k = 0; k < sizeof filiais.FiliaisAtivas; ++k) {
        if (filiais.FiliaisAtivas[k] == 0)
            continue;
        // Counted in advance and taken back below when the branch is dropped. Example: 2 has
        // setting 1, 5 and 6 have setting 2, and 9 belongs to another company. Flag 9 is cleared,
        // iFilialUnica becomes 2, and the counts end at 3, 1 and 2, so the answer is true.
        ++contadas;
        const WORD numero = static_cast<WORD>(k);
        // A branch whose area or record cannot be read is judged by nothing: not counted.
        const bool areaLida = LePropriedadesFilialDia(numero, dia);
        const bool empresaLida = LeEmpresa(numero);
        const bool mesmaEmpresa = areaLida && empresaLida && ChaveEmpresa(m_Empresa) == chave;
        // After a failed area read this may still be the previous branch's setting; mesmaEmpresa
        // is false then, so it is not used.
        const BYTE configuracao = m_PropriedadesFilial.Configuracao;
        if (mesmaEmpresa && configuracao == 2) {
            ++seguidoras;
        } else if (mesmaEmpresa && configuracao == 1) {
            filiais.iFilialUnica = numero;
            ++principais;
        } else {
            filiais.FiliaisAtivas[k] = 0;
            --contadas;
        }
    }

    m_Empresa = empresaSalva;
    m_PropriedadesFilial = areaSalva;

    if (contadas > 1 && principais == 1 && seguidoras >= 1) {
        resultado = filiais;
        return true;
    }
    // This false sets no code of its own: the branches were examined and do not fit the pattern.
    return false;
}

// ---- Release and log ----------------------------------------------------------------------------

void CPropriedades::LiberaFilial()
{
    if (m_pFilial) {
        // The check keeps this trace to a real release, since several paths come here with no
        // component connected.
        Trace("~QKCN_Filial", __FILE__, __LINE__);
        m_pFilial.Release();
    }
}

void CPropriedades::Libera()
{
    m_pArquivo.Release();
    LiberaFilial();
}

void CPropriedades::Finaliza()
{
    Libera();
}

// Leaves m_nErro and m_hr alone, so a caller can log before or after setting its code. Without a
// folder value it returns quietly.
void CPropriedades::GravaLog(DWORD local)
{
    int codigo = 0;
    if (!LeValorEmpresa("EF", m_sEmpresa, m_sTrabalho, &codigo, sizeof m_sTrabalho))
        return;
    // An empty value names no folder (not the process's current one).
    const std::string pasta = m_sTrabalho;
    // The file name is joined on directly, so the folder value must bring its own final separator.
    // The error_code form of exists keeps a bad path from throwing.
    std::error_code erro;
    if (pasta.empty() || !std::filesystem::exists(pasta + "LogProp.log", erro))
        return;

    using namespace std::chrono;
    const system_clock::time_point agora = qk::platform::Now();
    const std::time_t segundos = system_clock::to_time_t(agora);
    std::tm hora{};
    localtime_r(&segundos, &hora);
    // Adding 1000 before the second remainder keeps the value in 0..999 for times before 1970 too:
    // -1 gives 999.
    const long long milissegundos =
        (duration_cast<milliseconds>(agora.time_since_epoch()).count() % 1000 + 1000) % 1000;

    char linha[96];
    // Site 132 at 14:05:09.037 gives "[140509037 - Propriedades - 132] -> " and a line end.
    const int tamanho = std::snprintf(linha, sizeof linha, "[%02d%02d%02d%03lld - %s - %lu] -> \r\n", hora.tm_hour,
                                      hora.tm_min, hora.tm_sec, milissegundos, kModulo,
                                      static_cast<unsigned long>(local));

    qk::platform::FileHandle arquivo;
    if (tamanho > 0 &&
        arquivo.Open(pasta + "LogErroProp.txt", qk::platform::FileDisposition::OpenAlways,
                     qk::platform::FileShare::None) == 0 &&
        arquivo.Seek(0, qk::platform::FileOrigin::End) == 0) {
        DWORD escritos = 0;
        // snprintf returns the length the full text would have, so the count is held to what the
        // buffer can contain, without the NUL.
        arquivo.Write(linha, static_cast<DWORD>(std::min<int>(tamanho, sizeof linha - 1)), escritos);
    }
    arquivo.Close();
    errno = 0;
}
