// The audit tool ZTCPAuditoria: started by the suite with its company (E), user (U) and
// section (L) switches, e.g. "ZTCPAuditoria -EDEMO -U1 -L0".
#include "ZTCPAuditoria/qt/CaixaMensagem.h"
#include "ZTCPAuditoria/qt/ZTCPAuditoriaApp.h"
#include "suite/Servidores.h"

#include <QApplication>
#include <QString>

namespace {

QtMessageHandler g_mensagensQt = nullptr;

// Qt's own notes about the session, which say nothing to the tool's user: the runtime folder
// of a session without XDG_RUNTIME_DIR (Qt takes one under /tmp by itself) and the offscreen
// platform's window hints. Standard error carries the tool's own words; every other message
// of Qt goes on as before.
void FiltraMensagensQt(QtMsgType tipo, const QMessageLogContext& contexto, const QString& mensagem)
{
    if (tipo == QtWarningMsg && (mensagem.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
                                 mensagem.startsWith(QStringLiteral("This plugin does not support propagateSizeHints"))))
        return;
    if (g_mensagensQt)
        g_mensagensQt(tipo, contexto, mensagem);
}

}   // namespace

int main(int argc, char** argv)
{
    g_mensagensQt = qInstallMessageHandler(FiltraMensagensQt);
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZTCPAuditoria"));
    // The suite's servers that the audit reads are built into this program.
    qk::suite::RegistraServidores();
    InstalaCaixasMensagemQt();
    CZTCPAuditoriaApp app;
    app.InitInstance(argc, argv);
    return app.m_codigoSaida;
}
