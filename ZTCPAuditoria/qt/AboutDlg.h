// The About box of the audit tool.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

// The tool's icon (ours: drawn, no file).
class QIcon;
QIcon IconeAuditoria();
