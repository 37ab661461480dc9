#include "ZTCPAuditoria/qt/ZTCPAuditoriaApp.h"

#include "ZTCPAuditoria/ZTParametros.h"
#include "ZTCPAuditoria/qt/ZTCPAuditoriaDlg.h"
#include "framework/PastasRegistro.h"
#include "framework/QKProduct.h"
#include "platform/com/Activation.h"
#include "platform/registry/Registry.h"
#include "platform/win/Hooks.h"

#include <cstdio>
#include <cstring>

namespace {

// A refusal before the window: on standard error as well as in its box, so that a run with no
// one at the screen (a script) gets the text too.
void Recusa(const std::string& texto, UINT estilo)
{
    std::fprintf(stderr, "%s\n", qk::platform::Latin1ToUtf8(texto).c_str());
    std::fflush(stderr);
    AfxMessageBox(texto.c_str(), estilo);
}

}   // namespace

std::string CZTCPAuditoriaApp::ProblemaDaEmpresa(const std::string& empresa)
{
    // The audit opens the database itself and tells its own faults; here only the company and
    // its folder.
    const DiagnosticoEmpresa diagnostico = DiagnosticaEmpresa(empresa);
    if (diagnostico.causa == CausaEmpresa::NaoRegistrada)
        return "A empresa " + empresa + " não foi encontrada: ela é procurada no " + diagnostico.Origem() +
               ". A auditoria não foi executada.";
    if (diagnostico.causa == CausaEmpresa::PastaAusente)
        return "A pasta de dados da empresa " + empresa + ", " + diagnostico.pasta + " (" + diagnostico.Origem() +
               "), não existe. A auditoria não foi executada.";
    return {};
}

int CZTCPAuditoriaApp::RecusaSemJanela(int argc, const char* const* argv)
{
    CZTParametros parametros;
    ParseCommandLine(parametros, argc, argv);
    const std::string empresa(parametros.m_sEmpresa, strnlen(parametros.m_sEmpresa, sizeof parametros.m_sEmpresa));
    std::string texto = "Execute a auditoria via ZTPatrimonial";
    int codigo = 0;
    if (!empresa.empty()) {
        texto = ProblemaDaEmpresa(empresa);
        codigo = 1;
    }
    if (texto.empty())
        return -1;
    std::fprintf(stderr, "%s\n", qk::platform::Latin1ToUtf8(texto).c_str());
    std::fflush(stderr);
    return codigo;
}

BOOL CZTCPAuditoriaApp::InitInstance(int argc, const char* const* argv)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CZTParametros parametros;
    ParseCommandLine(parametros, argc, argv);
    m_sEmpresa.assign(parametros.m_sEmpresa, strnlen(parametros.m_sEmpresa, sizeof parametros.m_sEmpresa));
    m_hUsuario = static_cast<WORD>(parametros.m_iUsuario & 0xFFFF);
    m_lSecao = parametros.m_lSecao;
    if (m_sEmpresa.empty()) {
        Recusa("Execute a auditoria via ZTPatrimonial", MB_OK);
        return FALSE;
    }
    // A company that is not there is told before the window opens, and the program ends
    // with a failure.
    if (const std::string problema = ProblemaDaEmpresa(m_sEmpresa); !problema.empty()) {
        Recusa(problema, MB_OK | MB_ICONERROR);
        m_codigoSaida = 1;
        return FALSE;
    }
    CZTCPAuditoriaDlg dialogo(m_sEmpresa, m_hUsuario, m_lSecao);
    dialogo.exec();
    return FALSE;
}
