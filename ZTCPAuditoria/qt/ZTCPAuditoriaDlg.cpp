/*
 * Lays out the audit window and ties its buttons to the audit that it owns. The constructor makes
 * the audit and its runner, builds the controls, and then calls OnInitDialog, which creates the
 * servers and selects the index. Each click on OK copies the controls into a fresh set of options
 * and hands them to the runner with a progress window that lives just for that run.
 */
#include "ZTCPAuditoria/qt/ZTCPAuditoriaDlg.h"

#include "ZTCPAuditoria/qt/AboutDlg.h"
#include "ZTCPAuditoria/qt/ProgressDlg.h"
#include "ZTCPAuditoria/qt/Valor.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each byte becomes one character, so the accented literals passed here must be in Latin-1; in
// UTF-8 an accented letter would show as two characters.
QString Texto(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

}   // namespace

// The runner is made from a reference to the audit, so auditoria_ must stay declared before
// execucao_ in the class: members are built in that order and destroyed in the reverse one.
CZTCPAuditoriaDlg::CZTCPAuditoriaDlg(const std::string& empresa, WORD usuario, LONG secao, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinMaxButtonsHint),
      auditoria_(std::make_unique<CAuditoria>(empresa, usuario, secao)),
      execucao_(std::make_unique<CExecucaoAuditoria>(*auditoria_))
{
    setWindowTitle(Texto("ZTCPAuditoria"));
    setSizeGripEnabled(true);
    setWindowIcon(IconeAuditoria());

    auto* grupo = new QGroupBox(this);
    m_chkImplantacao = new QCheckBox(Texto("Verificar valores de implantação"), grupo);
    m_chkTransacoes = new QCheckBox(Texto("Verificar valores de Transações"), grupo);
    auto* rotulo = new QLabel(Texto("Tolerância: "), grupo);
    m_edtTolerancia = new CValor(grupo);
    m_chkNatureza = new QCheckBox(Texto("Criticar Natureza do Bem X Natureza da Conta (Devedora/Credora)"), this);
    m_btnOk = new QPushButton(Texto("OK"), this);
    m_btnCancelar = new QPushButton(Texto("&Cancelar"), this);
    m_chkImplantacao->setObjectName(QStringLiteral("1000"));
    m_chkTransacoes->setObjectName(QStringLiteral("1001"));
    m_edtTolerancia->setObjectName(QStringLiteral("1002"));
    m_chkNatureza->setObjectName(QStringLiteral("1003"));
    m_btnOk->setObjectName(QStringLiteral("OK"));
    m_btnCancelar->setObjectName(QStringLiteral("Cancelar"));
    rotulo->setBuddy(m_edtTolerancia);

    // A horizontal dialog unit is a quarter of the average character width. With 8-pixel
    // characters the tolerance field's 71 units come to 142 pixels, and the window's 320 units to
    // 640.
    const int unidadeX = fontMetrics().averageCharWidth();
    m_edtTolerancia->setMinimumWidth(unidadeX * 71 / 4);

    auto* grade = new QGridLayout(grupo);
    grade->addWidget(m_chkImplantacao, 0, 0);
    grade->addWidget(m_chkTransacoes, 1, 0);
    grade->addWidget(rotulo, 1, 1, Qt::AlignRight);
    grade->addWidget(m_edtTolerancia, 1, 2);
    grade->setColumnStretch(3, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(m_btnOk);
    botoes->addWidget(m_btnCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grupo);
    layout->addWidget(m_chkNatureza);
    layout->addStretch(1);
    layout->addLayout(botoes);

    // Each call places its second control right after its first, so the pairs must follow one
    // another as a chain.
    setTabOrder(m_chkImplantacao, m_chkTransacoes);
    setTabOrder(m_chkTransacoes, m_edtTolerancia);
    setTabOrder(m_edtTolerancia, m_chkNatureza);
    setTabOrder(m_chkNatureza, m_btnOk);
    setTabOrder(m_btnOk, m_btnCancelar);

    // OK runs the audit and keeps the window; Cancel, Escape and the close box end it.
    m_btnOk->setDefault(true);
    m_btnOk->setAutoDefault(true);
    m_btnCancelar->setAutoDefault(false);
    connect(m_btnOk, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // The About box, from the window's context menu.
    auto* sobre = new QAction(Texto("&About ZTCPAuditoria..."), this);
    connect(sobre, &QAction::triggered, this, [this] { MostraSobre(); });
    addAction(sobre);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // 320 x 200 dialog units of the window's font.
    resize(unidadeX * 320 / 4, fontMetrics().height() * 200 / 8);

    // This comes last because OnInitDialog writes to the tolerance field, which must exist by
    // then.
    if (OnInitDialog())
        m_chkImplantacao->setFocus();
}

CZTCPAuditoriaDlg::~CZTCPAuditoriaDlg() = default;

bool CZTCPAuditoriaDlg::OnInitDialog()
{
    // The window opens whether or not every server could be created.
    auditoria_->CriaInterfaces();
    m_edtTolerancia->SetInteiros(2);
    m_edtTolerancia->SetValor(CY{});
    // Only the index selection decides the result; when it fails, the window still opens, with the
    // focus left to Qt.
    return auditoria_->SelecionaIndice();
}

void CZTCPAuditoriaDlg::OnBnClickedOk()
{
    // Counted before the run starts, so a run that fails or checks nothing counts too.
    ++execucoes_;
    OpcoesAuditoria opcoes;
    opcoes.implantacao = m_chkImplantacao->isChecked();
    opcoes.transacoes = m_chkTransacoes->isChecked();
    opcoes.natureza = m_chkNatureza->isChecked();
    // With no box checked the run writes the report's title alone and still shows it.
    opcoes.tolerancia = m_edtTolerancia->GetValorComoCurrency();
    // The progress window disables this one while the run lasts, so no second run starts.
    CProgressDlg progresso(this);
    // The options and the progress window are locals, so Executa must be done with both when it
    // returns. If the progress window still exists then, its destructor closes it and enables this
    // window again.
    execucao_->Executa(opcoes, &progresso);
}

void CZTCPAuditoriaDlg::MostraSobre()
{
    CAboutDlg sobre(this);
    sobre.exec();
}
