// The audit tool's window: what to check, the tolerance, OK to run the audit (the window stays
// open), "&Cancelar" to end. It owns the audit (servers, records) for as long as it lives.
#pragma once

#include "ZTCPAuditoria/Auditoria.h"
#include "ZTCPAuditoria/ExecucaoAuditoria.h"

#include <QDialog>

#include <memory>
#include <string>

class QCheckBox;
class QPushButton;
class CValor;

class CZTCPAuditoriaDlg : public QDialog {
public:
    CZTCPAuditoriaDlg(const std::string& empresa, WORD usuario, LONG secao, QWidget* parent = nullptr);
    ~CZTCPAuditoriaDlg() override;

    // Servers created, the index selected: true when it was (then the first control gets
    // the focus).
    bool OnInitDialog();
    // OK and Enter: the audit run.
    void OnBnClickedOk();
    // The About box, modal.
    void MostraSobre();

    CAuditoria& Auditoria() { return *auditoria_; }
    CExecucaoAuditoria& Execucao() { return *execucao_; }
    int Execucoes() const { return execucoes_; }

    QCheckBox* m_chkImplantacao;
    QCheckBox* m_chkTransacoes;
    CValor* m_edtTolerancia;
    QCheckBox* m_chkNatureza;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancelar;

private:
    std::unique_ptr<CAuditoria> auditoria_;
    std::unique_ptr<CExecucaoAuditoria> execucao_;
    int execucoes_ = 0;
};
