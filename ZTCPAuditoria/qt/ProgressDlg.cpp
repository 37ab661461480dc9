#include "ZTCPAuditoria/qt/ProgressDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>

CProgressDlg::CProgressDlg(QWidget* dono)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dono_(dono),
      barra_(new QProgressBar(this)), etapa_(new QLabel(this)), percentual_(new QLabel(QStringLiteral(" 0 %"), this))
{
    setWindowTitle(QString::fromLatin1("Percentual da tarefa executada"));
    setModal(false);
    barra_->setTextVisible(false);
    percentual_->setAlignment(Qt::AlignCenter);
    etapa_->setObjectName(QStringLiteral("etapa"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(etapa_);
    layout->addWidget(percentual_);
    layout->addWidget(barra_);
    const int unidade = fontMetrics().averageCharWidth();
    setMinimumWidth(unidade * 187 / 4);
}

CProgressDlg::~CProgressDlg()
{
    if (existe_)
        DestroyWindow();
}

bool CProgressDlg::Create(QWidget* dono)
{
    dono_ = dono;
    QWidget* janela = dono ? dono->window() : nullptr;
    if (janela && janela->isEnabled()) {
        janela->setEnabled(false);
        donoDesabilitado_ = true;
    }
    barra_->setRange(inferior_, superior_);
    barra_->setValue(inferior_);
    show();
    if (janela && janela->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(janela->windowHandle());
    existe_ = true;
    return true;
}

bool CProgressDlg::DestroyWindow()
{
    QWidget* janela = dono_ ? dono_->window() : nullptr;
    if (donoDesabilitado_ && janela)
        janela->setEnabled(true);
    donoDesabilitado_ = false;
    hide();
    existe_ = false;
    return true;
}

// The bar takes the whole 32-bit range: a 16-bit bar would wrap past 65,535 asset records.
void CProgressDlg::SetRange(std::int32_t inferior, std::int32_t superior)
{
    inferior_ = inferior;
    superior_ = superior;
    if (existe_)
        barra_->setRange(inferior, superior);
}

void CProgressDlg::SetStep(std::int32_t passo)
{
    passo_ = passo;
}

void CProgressDlg::SetPos(std::int32_t posicao)
{
    barra_->setValue(posicao);
}

void CProgressDlg::AtualizaPercentual(std::int32_t posicao)
{
    const auto texto = TextoPercentual(inferior_, superior_, posicao);
    if (!texto)
        return;
    const QString novo = QString::fromLatin1(*texto);
    if (novo != percentual_->text())
        percentual_->setText(novo);
}

// The run calls this at every asset record: a pass of the event loop each time cost more than
// the checks themselves on a large company, so the events go through at most every 20 ms
// (fifty times a second keeps the window live), the first call always.
void CProgressDlg::BombeiaMensagens()
{
    if (bombeado_.isValid() && bombeado_.elapsed() < kIntervaloBombeioMs)
        return;
    QCoreApplication::processEvents();
    bombeado_.start();
}

void CProgressDlg::Etapa(const std::string& texto, bool indeterminado)
{
    etapa_->setText(QString::fromLatin1(texto));
    if (indeterminado) {
        barra_->setRange(0, 0);
        percentual_->setText(QString());
    }
    BombeiaMensagens();
}

QString CProgressDlg::TextoEtapa() const
{
    return etapa_->text();
}

QString CProgressDlg::Percentual() const
{
    return percentual_->text();
}
