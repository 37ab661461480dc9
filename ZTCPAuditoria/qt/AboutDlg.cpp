/*
 * Builds the About box, whose OK button accepts and closes it, and paints in memory the check-mark
 * icon that both this box and the audit window show.
 */
#include "ZTCPAuditoria/qt/AboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

QIcon IconeAuditoria()
{
    // A QPixmap needs the application object to exist already, so the icon is painted at each call
    // and not held in a static made before main.
    QPixmap imagem(32, 32);
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setBrush(QColor(0x2e, 0x5e, 0x8c));
    pintor.setPen(Qt::NoPen);
    pintor.drawRoundedRect(1, 1, 30, 30, 5, 5);
    pintor.setPen(QPen(Qt::white, 3));
    pintor.drawLine(8, 17, 14, 23);
    pintor.drawLine(14, 23, 24, 9);
    // Painting ends before the icon takes its copy of the pixmap, so no painter is active on it
    // then.
    pintor.end();
    return QIcon(imagem);
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromLatin1("About ZTCPAuditoria"));
    auto* icone = new QLabel(this);
    icone->setPixmap(IconeAuditoria().pixmap(32, 32));
    auto* texto = new QLabel(QString::fromLatin1("ZTCPAuditoria, Version 1.0"), this);
    texto->setObjectName(QStringLiteral("texto"));
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* linha = new QHBoxLayout;
    linha->addWidget(icone);
    linha->addWidget(texto, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(linha);
    layout->addWidget(botoes);
}
