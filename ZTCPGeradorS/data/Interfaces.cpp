// CInterfaces: connections to the suite's servers, the branch texts of the report header and
// the release of everything. The lookup tables are in InterfacesTabelas.cpp.
#include "ZTCPGeradorS/data/Interfaces.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/QKTrace.h"
#include "platform/win/Bstr.h"
#include "platform/win/Exceptions.h"
#include "platform/win/Records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Source name of the error reports and of the species checks.
constexpr const char* kFonte = "Interfaces";
// Lines that the species checks of ConectaEspecie report.
constexpr int kLinhaConectaEspecie = 263;
constexpr int kLinhaInicializaEspecie = 265;

constexpr const char* kTraceFilial = "QKCN_Filial";
constexpr const char* kTraceFimFilial = "~QKCN_Filial";

// These texts go through Reporta as printf formats. They hold no conversions, so the asset code
// and addition passed with them are ignored. A percent sign added here would consume those
// arguments.
constexpr const char* kErroNomeFilial = "Erro ao buscar Nome da Filial !";
constexpr const char* kErroDadosFilial = "Erro ao Dados complementares da Filial !";
constexpr const char* kErroFornecedor = "Erro ao Inicializar cadastro Fornecedor !";

// Forms of slot 11 of QKCN_Filial: the branch name, and its second text.
constexpr LONG kFormaNome = 1;
constexpr LONG kFormaTexto = 0;

using servidores::Servidor;
namespace passos = servidores;

// The steps of each connect operation. A failed creation ends it with nothing held; an open
// or a reading start marked Para ends it with the server held.
constexpr servidores::Passo kPassosHistorico[] = {passos::Cria(Servidor::Historicos), passos::Abre(Servidor::Historicos),
                                            passos::AbreLeitura(Servidor::Historicos).Para()};
// A failed open stops before Prepara, with the server held. Prepara itself is not marked Para, so
// its failure still lets the connect answer true and shows only in the set's Resultado.
constexpr servidores::Passo kPassosPlanoContabil[] = {passos::Cria(Servidor::PlanoContabil),
                                                passos::Abre(Servidor::PlanoContabil).Para(),
                                                passos::Prepara(Servidor::PlanoContabil)};
// Same server class and steps as the accounting chart, but a slot of its own, so both charts can
// be held at once.
constexpr servidores::Passo kPassosPlanoGerencial[] = {passos::Cria(Servidor::PlanoGerencial),
                                                 passos::Abre(Servidor::PlanoGerencial).Para(),
                                                 passos::Prepara(Servidor::PlanoGerencial)};
// The component's open result is kept apart (ResultadoAberturaFilial); the trace of its
// creation comes between creation and open.
constexpr servidores::Passo kPassosFilial[] = {passos::Cria(Servidor::Filial), passos::Chamada(0),
                                         passos::Abre(Servidor::Filial).Para()};
// Only the creation decides here: the open is not marked Para, so the connect answers true even
// when the open fails.
constexpr servidores::Passo kPassosPermissoes[] = {passos::Cria(Servidor::AcessoFiliais),
                                             passos::Abre(Servidor::AcessoFiliais)};
constexpr servidores::Passo kPassosPlantas[] = {passos::Cria(Servidor::Plantas), passos::Abre(Servidor::Plantas).Para()};
constexpr servidores::Passo kPassosLocais[] = {passos::Cria(Servidor::Locais), passos::Abre(Servidor::Locais).Para()};
constexpr servidores::Passo kPassosRequerentes[] = {passos::Cria(Servidor::Requerentes),
                                              passos::Abre(Servidor::Requerentes).Para()};
constexpr servidores::Passo kPassosPlanoPatrimonial[] = {passos::Cria(Servidor::PlanoPatrimonial),
                                                   passos::Abre(Servidor::PlanoPatrimonial).Para()};
constexpr servidores::Passo kPassosBens[] = {passos::Cria(Servidor::Bens), passos::Abre(Servidor::Bens).Para()};
// kValoresSecao is variant 0, the open with (company, user, section, 1).
constexpr servidores::Passo kPassosCalculos[] = {passos::Cria(Servidor::ValoresCalculados),
                                           passos::Abre(Servidor::ValoresCalculados, servidores::kValoresSecao).Para()};
constexpr servidores::Passo kPassosTransacoes[] = {passos::Cria(Servidor::Transacoes),
                                             passos::Abre(Servidor::Transacoes).Para()};
// The open may fail without ending the run; the reading start after it decides the answer.
constexpr servidores::Passo kPassosLocalizacoes[] = {passos::Cria(Servidor::Localizacoes),
                                               passos::Abre(Servidor::Localizacoes),
                                               passos::AbreLeitura(Servidor::Localizacoes).Para()};
// The localization server's reading start decides; without that server there is none.
constexpr servidores::Passo kPassosMunicipios[] = {passos::Cria(Servidor::Municipios), passos::Abre(Servidor::Municipios),
                                             passos::AbreLeitura(Servidor::Localizacoes).Para()};

// Release: the history server is closed first, the localization server's reading ended
// before it goes. The component's release is traced (Chamada 0), the species and
// business-party clients are let go (1, 2) and the tables freed (3) where the order has them.
constexpr servidores::Passo kPassosLiberacao[] = {
    passos::Fecha(Servidor::Historicos),      passos::Libera(Servidor::Historicos),
    passos::Libera(Servidor::PlanoContabil),  passos::Libera(Servidor::PlanoGerencial),
    passos::Chamada(0),                       passos::Libera(Servidor::AcessoFiliais),
    passos::Libera(Servidor::Plantas),        passos::Libera(Servidor::Locais),
    passos::Libera(Servidor::PlanoPatrimonial), passos::Libera(Servidor::Bens),
    passos::Chamada(1),                       passos::Libera(Servidor::ValoresCalculados),
    passos::Chamada(2),                       passos::Libera(Servidor::Transacoes),
    passos::Chamada(3),                       passos::FechaLeitura(Servidor::Localizacoes),
    passos::Libera(Servidor::Localizacoes),   passos::Libera(Servidor::Municipios),
    passos::Libera(Servidor::Requerentes),
};

}   // namespace

CInterfaces::CInterfaces() = default;

CInterfaces::~CInterfaces()
{
    // The tables that Finaliza keeps, and a requester server that an interrupted Finaliza
    // left, go with their members.
    Finaliza();
}

// The field may be filled to its last byte with no terminator, so its length is taken within
// sizeof the field instead of letting the string constructor look for a zero.
std::string CInterfaces::Empresa() const
{
    const char* empresa = m_Contexto.rParametros.sEmpresa;
    return std::string(empresa, qk::FixedTextLength(empresa, sizeof m_Contexto.rParametros.sEmpresa));
}

// Formats an error about the current asset and hands it to the m_GravaErro callback. The text must
// match the arguments: with a classification they are classification, code and addition (%s, %s,
// %u), without one only code and addition (%s, %u). The callback also receives hrUltimo, so a
// caller must store the failed result there first. False means no callback is set and nothing was
// reported.
bool CInterfaces::Reporta(std::uint16_t numero, const char* texto, int linha, const char* classificacao)
{
    // Set before the callback is tested, so the error number is kept even when nobody receives the
    // report.
    nLocalErro = numero;
    if (!m_GravaErro)
        return false;

    // The code is copied out by its bounded length because %s needs a terminated string and the
    // record field may lack one.
    const std::string codigo(m_Bem.CodBem, qk::FixedTextLength(m_Bem.CodBem, sizeof m_Bem.CodBem));
    const unsigned adicao = m_Bem.Adicao;
    std::memset(m_sErro, 0, sizeof m_sErro);
    if (classificacao)
        std::snprintf(m_sErro, sizeof m_sErro, texto, classificacao, codigo.c_str(), adicao);
    else
        std::snprintf(m_sErro, sizeof m_sErro, texto, codigo.c_str(), adicao);
    // The number narrows to a signed 16-bit value: 5029 stays 5029, but one above 32767 would
    // arrive negative.
    m_GravaErro(static_cast<std::int16_t>(numero), hrUltimo, m_sErro, linha, kFonte);
    return true;
}

// Takes company, user and section from the request as it stands at each call, so m_Contexto must
// be filled before connecting. It passes no callbacks, so a table with a Chamada step must call
// Executa directly, as ConectaFilial and Finaliza do.
bool CInterfaces::ExecutaPassos(std::span<const servidores::Passo> passos)
{
    return m_Servidores.Executa(passos, servidores::AberturaDe(m_Contexto.rParametros));
}

// ---- Connections -------------------------------------------------------------------------

bool CInterfaces::ConectaHistorico()
{
    return ExecutaPassos(kPassosHistorico);
}

bool CInterfaces::ConectaPlanoContabil()
{
    return ExecutaPassos(kPassosPlanoContabil);
}

bool CInterfaces::ConectaPlanoGerencial()
{
    return ExecutaPassos(kPassosPlanoGerencial);
}

bool CInterfaces::ConectaFilial()
{
    // The creation step would release a held component by itself, but without a trace. Releasing
    // it here first keeps each creation trace paired with a release trace.
    if (Filial()) {
        const servidores::Passo libera[] = {passos::Libera(Servidor::Filial)};
        m_Servidores.Executa(libera);
        Trace(kTraceFimFilial, kFonte, __LINE__);
    }
    // The lambda is callback 0 of the table. A failed creation stops the run before it, so the
    // trace is written only for a component that exists. When the component is held afterwards,
    // the open was the last step run, and Resultado is therefore the open's result.
    const bool aberto =
        m_Servidores.Executa(kPassosFilial, servidores::AberturaDe(m_Contexto.rParametros), {[] {
                                 Trace(kTraceFilial, kFonte, __LINE__);
                                 return S_OK;
                             }});
    // S_OK when the component could not be created.
    m_hrAberturaFilial = Filial() ? m_Servidores.Resultado() : S_OK;
    return aberto;
}

bool CInterfaces::ConectaPermissoes()
{
    return ExecutaPassos(kPassosPermissoes);
}

bool CInterfaces::ConectaPlantas()
{
    return ExecutaPassos(kPassosPlantas);
}

bool CInterfaces::ConectaLocais()
{
    return ExecutaPassos(kPassosLocais);
}

bool CInterfaces::ConectaRequerentes()
{
    return ExecutaPassos(kPassosRequerentes);
}

bool CInterfaces::ConectaPlanoPatrimonial()
{
    return ExecutaPassos(kPassosPlanoPatrimonial);
}

bool CInterfaces::ConectaBens()
{
    return ExecutaPassos(kPassosBens);
}

// Works on the m_Especie client, not on the server set, so no step table applies. The answer is
// true whenever it returns, as failures are left to the VerificaErro call after each operation.
// Finaliza lets this client go in its callback 1.
bool CInterfaces::ConectaEspecie()
{
    // Logging off: a fatal result of the server shows its message box and ends the process
    // inside the checks.
    m_Especie.Conecta(FALSE);
    m_Especie.VerificaErro(kFonte, kLinhaConectaEspecie);
    const auto& p = m_Contexto.rParametros;
    m_Especie.Inicializa(Empresa().c_str(), p.hUsuario, p.nSecao);
    m_Especie.VerificaErro(kFonte, kLinhaInicializaEspecie);
    return true;
}

bool CInterfaces::ConectaCalculos()
{
    return ExecutaPassos(kPassosCalculos);
}

bool CInterfaces::ConectaTransacoes()
{
    // Emptied before the new server is created, so nothing kept from the previous connection
    // outlives it, even when this connect then fails.
    m_TransacoesGuardadas.reset();
    return ExecutaPassos(kPassosTransacoes);
}

// The only connect here that reports its own failure through Reporta, as error 5029. The client
// opens its servers itself, outside m_Servidores, and Finaliza releases them in its callback 2.
bool CInterfaces::ConectaFornecedor()
{
    const auto& p = m_Contexto.rParametros;
    hrUltimo = m_Fornecedor.Abre(Empresa().c_str(), p.hUsuario, static_cast<DWORD>(p.nSecao));
    if (SUCCEEDED(hrUltimo))
        return true;
    Reporta(5029, kErroFornecedor, __LINE__);
    return false;
}

bool CInterfaces::ConectaLocalizacoes()
{
    return ExecutaPassos(kPassosLocalizacoes);
}

// Needs ConectaLocalizacoes to have run before. The last step starts a reading on the localization
// server; when that is not held the step answers E_POINTER, and being marked Para it makes this
// return false with the municipality server already held.
bool CInterfaces::ConectaMunicipios()
{
    return ExecutaPassos(kPassosMunicipios);
}

// Maps one entry of a report's connection list to its method. CarregaFiliais is in the list too,
// although it is a load and not a connection, so that a report can place it among the connects.
bool CInterfaces::Conecta(Conexao conexao)
{
    switch (conexao) {
    case Conexao::Historico: return ConectaHistorico();
    case Conexao::PlanoContabil: return ConectaPlanoContabil();
    case Conexao::PlanoGerencial: return ConectaPlanoGerencial();
    case Conexao::Filial: return ConectaFilial();
    case Conexao::Permissoes: return ConectaPermissoes();
    case Conexao::Plantas: return ConectaPlantas();
    case Conexao::Locais: return ConectaLocais();
    case Conexao::Requerentes: return ConectaRequerentes();
    case Conexao::PlanoPatrimonial: return ConectaPlanoPatrimonial();
    case Conexao::Bens: return ConectaBens();
    case Conexao::Especie: return ConectaEspecie();
    case Conexao::Calculos: return ConectaCalculos();
    case Conexao::Transacoes: return ConectaTransacoes();
    case Conexao::Fornecedor: return ConectaFornecedor();
    case Conexao::Localizacoes: return ConectaLocalizacoes();
    case Conexao::Municipios: return ConectaMunicipios();
    case Conexao::CarregaFiliais: return CarregaFiliais();
    }
    // Reached only by a value that matches no case above; it counts as a failed connection. A new
    // Conexao value needs its own case, or it ends here.
    return false;
}

// Stops at the first failure and undoes nothing: what was connected before stays held until
// Finaliza. The order given is the order run, so Localizacoes must precede Municipios. An empty
// list answers true.
bool CInterfaces::Conecta(std::span<const Conexao> ordem)
{
    for (Conexao conexao : ordem)
        if (!Conecta(conexao))
            return false;
    return true;
}

// ---- The branch of the report header ------------------------------------------------------

WORD CInterfaces::PrimeiraFilialPermitida() const
{
    // 0 means there is no first permitted branch. BuscaNomeFilial and BuscaDadosFilial pass it on
    // to the component as it is, leaving the component's result to decide.
    if (!Filial() || m_FiliaisPermitidas.empty())
        return 0;
    return m_FiliaisPermitidas.front();
}

// Needs ConectaFilial first. CarregaFiliais runs before the name is read because the branch asked
// for is the first entry of m_FiliaisPermitidas. On any false answer sNome is left as the caller
// had it.
bool CInterfaces::BuscaNomeFilial(char* sNome, std::size_t tamanho)
{
    if (!Filial() || !CarregaFiliais())
        return false;
    qk::Bstr nome;
    hrUltimo = Filial()->LeTextoFilial(PrimeiraFilialPermitida(), &nome, kFormaNome);
    if (FAILED(hrUltimo)) {
        Reporta(5008, kErroNomeFilial, __LINE__);
        return false;
    }
    qk::CopyFixedText(sNome, tamanho, nome.ToLatin1().c_str());
    return true;
}

// Reads two things for one branch: the second text into sTexto, then the complementary data into
// m_DadosFilial. The steps fail separately, so after error 5009 sTexto is already filled although
// the answer is false.
bool CInterfaces::BuscaDadosFilial(char* sTexto, std::size_t tamanho)
{
    if (!Filial() || !CarregaFiliais())
        return false;
    // Taken once so that both reads below ask for the same branch.
    const WORD filial = PrimeiraFilialPermitida();
    qk::Bstr texto;
    hrUltimo = Filial()->LeTextoFilial(filial, &texto, kFormaTexto);
    if (FAILED(hrUltimo)) {
        // Shares its words with the name failure in BuscaNomeFilial; only the number tells them
        // apart, 5011 here against 5008 there.
        Reporta(5011, kErroNomeFilial, __LINE__);
        return false;
    }
    qk::CopyFixedText(sTexto, tamanho, texto.ToLatin1().c_str());

    // Cleared before the read, so a failed call does not leave the data of an earlier branch to be
    // printed.
    m_DadosFilial = {};
    hrUltimo = Filial()->LeDadosComplementares(filial, &m_DadosFilial);
    if (FAILED(hrUltimo)) {
        Reporta(5009, kErroDadosFilial, __LINE__);
        return false;
    }
    return true;
}

// ---- Release ------------------------------------------------------------------------------

void CInterfaces::Finaliza()
{
    // A class-library exception thrown by a release ends the release where it is.
    try {
        // The callbacks are found by position, so their order must follow the Chamada numbers of
        // the table: 0 component, 1 species, 2 business party, 3 tables. No step of the table is
        // marked Para, so a failed close does not keep the later servers from being released. The
        // empty Abertura suffices because the table opens nothing.
        m_Servidores.Executa(kPassosLiberacao, {},
                             {[this] {
                                  // Tested so that the release is traced only when a component was
                                  // held; a second Finaliza, such as the destructor's, writes no
                                  // further trace.
                                  if (Filial()) {
                                      const servidores::Passo libera[] = {passos::Libera(Servidor::Filial)};
                                      m_Servidores.Executa(libera);
                                      Trace(kTraceFimFilial, kFonte, __LINE__);
                                  }
                                  return S_OK;
                              },
                              [this] {
                                  m_Especie.Desconecta();
                                  return S_OK;
                              },
                              [this] {
                                  m_Fornecedor.LiberaServidores();
                                  return S_OK;
                              },
                              [this] {
                                  // Frees only these two tables; the permitted branch list is not
                                  // touched here.
                                  m_Contas.reset();
                                  m_Filiais.clear();
                                  return S_OK;
                              }});
        // The set only borrows this pointer, so it is cleared to keep a later creation from using
        // a machine record whose owner may be gone.
        m_Servidores.SetServerInfo(nullptr);
    } catch (CException* e) {
        // Class-library exceptions are caught by pointer and must be freed with Delete. Stopping
        // them here matters because the destructor calls Finaliza, and an exception leaving a
        // destructor would end the process. Servers whose steps were not reached stay held for the
        // next Finaliza or for the set's own destructor.
        e->Delete();
    }
}
