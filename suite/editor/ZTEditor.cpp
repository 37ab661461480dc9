// Stand-in of the suite's text viewer "ZTEditor.exe", which is outside the system: a read-only
// window showing the text file named after "-f" (Latin-1, CR LF line ends).
//   ZTEditor.exe -f FILE
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>

namespace {

QtMessageHandler g_mensagensQt = nullptr;

// Qt's notes about the session, which say nothing to the viewer's user (the audit tool that
// starts it shares its standard error): the runtime folder of a session without
// XDG_RUNTIME_DIR, which Qt takes under /tmp by itself, and the offscreen platform's window
// hints. Every other message of Qt goes on as before.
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
    QString arquivo;
    const QStringList argumentos = QApplication::arguments();
    for (qsizetype i = 1; i + 1 < argumentos.size(); ++i)
        if (argumentos[i] == QStringLiteral("-f"))
            arquivo = argumentos[i + 1];

    QPlainTextEdit texto;
    texto.setReadOnly(true);
    texto.setLineWrapMode(QPlainTextEdit::NoWrap);
    texto.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QFile leitura(arquivo);
    if (!arquivo.isEmpty() && leitura.open(QIODevice::ReadOnly))
        texto.setPlainText(QString::fromLatin1(leitura.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    else
        texto.setPlainText(QStringLiteral("Não foi possível abrir o arquivo: ") + arquivo);
    texto.setWindowTitle(QStringLiteral("ZTEditor - ") + arquivo);
    texto.resize(900, 600);
    texto.show();
    return QApplication::exec();
}
