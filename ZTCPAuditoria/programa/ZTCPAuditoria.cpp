// The audit tool ZTCPAuditoria: started by the suite with its company (E), user (U) and
// section (L) switches, e.g. "ZTCPAuditoria -EDEMO -U1 -L0".
#include "ZTCPAuditoria/qt/CaixaMensagem.h"
#include "ZTCPAuditoria/qt/ZTCPAuditoriaApp.h"
#include "suite/Servidores.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZTCPAuditoria"));
    // The suite's servers that the audit reads are built into this program.
    qk::suite::RegistraServidores();
    InstalaCaixasMensagemQt();
    CZTCPAuditoriaApp app;
    app.InitInstance(argc, argv);
    return app.m_codigoSaida;
}
