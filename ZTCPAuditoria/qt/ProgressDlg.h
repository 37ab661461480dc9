// The small window that shows how far an audit run has come: what it is doing, a bar and a
// percentage (a moving bar without percentage while a step of unknown length lasts). While
// it lives it disables its owner (only when the owner was enabled), and enables it again when
// it ends. It has no parent of its own, so that disabling the owner leaves it enabled.
#pragma once

#include "ZTCPAuditoria/Progresso.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QProgressBar;

class CProgressDlg : public QDialog, public IProgressoAuditoria {
public:
    explicit CProgressDlg(QWidget* dono);
    ~CProgressDlg() override;

    bool Create(QWidget* dono);
    bool DestroyWindow();

    bool Cria() override { return Create(dono_); }
    void SetRange(std::int32_t inferior, std::int32_t superior) override;
    void SetStep(std::int32_t passo) override;
    void SetPos(std::int32_t posicao) override;
    void AtualizaPercentual(std::int32_t posicao) override;
    void BombeiaMensagens() override;
    void Etapa(const std::string& texto, bool indeterminado) override;
    void Destroi() override { DestroyWindow(); }

    QProgressBar* Barra() const { return barra_; }
    QString Percentual() const;
    QString TextoEtapa() const;
    bool Existe() const { return existe_; }

private:
    QPointer<QWidget> dono_;
    QProgressBar* barra_;
    QLabel* etapa_;
    QLabel* percentual_;
    std::int32_t inferior_ = 0;
    std::int32_t superior_ = 100;
    std::int32_t passo_ = 10;
    bool donoDesabilitado_ = false;
    bool existe_ = false;
    // The last pass of BombeiaMensagens through the event loop (invalid: none yet).
    static constexpr qint64 kIntervaloBombeioMs = 20;
    QElapsedTimer bombeado_;
};
