/*
 * Sends the platform's message boxes to Qt through a hook that picks the icon from the style, runs
 * a modal box and returns IDOK however the box is closed.
 */
#include "ZTCPAuditoria/qt/CaixaMensagem.h"

#include "platform/win/Hooks.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

void InstalaCaixasMensagemQt()
{
    qk::platform::SetMessageBoxHook([](const std::string& titulo, const std::string& texto, UINT estilo) {
        // On the offscreen platform no one can answer a box: it is answered as OK at once.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            return IDOK;
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        // The mask keeps the icon bits alone: MB_OK | MB_ICONERROR leaves 0x10 and gives Critical.
        // Button bits have no effect, as the box has just OK.
        switch (estilo & 0xF0) {
        case MB_ICONERROR: icone = QMessageBox::Critical; break;
        case MB_ICONQUESTION: icone = QMessageBox::Question; break;
        case MB_ICONWARNING: icone = QMessageBox::Warning; break;
        case MB_ICONINFORMATION: icone = QMessageBox::Information; break;
        default: break;
        }
        const QString caption = titulo.empty() ? QApplication::applicationName() : QString::fromLatin1(titulo);
        QMessageBox caixa(icone, caption, QString::fromLatin1(texto), QMessageBox::Ok, QApplication::activeWindow());
        caixa.exec();
        return IDOK;
    });
}
