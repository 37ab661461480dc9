#include "ZTCPAuditoria/qt/ZTCPAuditoriaApp.h"

#include "ZTCPAuditoria/ZTParametros.h"
#include "ZTCPAuditoria/qt/ZTCPAuditoriaDlg.h"
#include "platform/com/Activation.h"
#include "platform/win/Hooks.h"

#include <cstring>

BOOL CZTCPAuditoriaApp::InitInstance(int argc, const char* const* argv)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CZTParametros parametros;
    ParseCommandLine(parametros, argc, argv);
    m_sEmpresa.assign(parametros.m_sEmpresa, strnlen(parametros.m_sEmpresa, sizeof parametros.m_sEmpresa));
    m_hUsuario = static_cast<WORD>(parametros.m_iUsuario & 0xFFFF);
    m_lSecao = parametros.m_lSecao;
    if (m_sEmpresa.empty()) {
        AfxMessageBox("Execute a auditoria via ZTPatrimonial", MB_OK);
        return FALSE;
    }
    CZTCPAuditoriaDlg dialogo(m_sEmpresa, m_hUsuario, m_lSecao);
    dialogo.exec();
    return FALSE;
}
