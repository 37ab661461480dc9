// Stand-in of the suite's text viewer "ZTEditor.exe", which is outside the system: a read-only
// window showing the text file named after "-f" (Latin-1, CR LF line ends).
//   ZTEditor.exe -f FILE
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>

int main(int argc, char** argv)
{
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
