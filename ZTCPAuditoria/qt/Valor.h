// The tolerance field: an edit that takes an amount with ',' as decimal separator and at most
// four decimals, right-aligned, and gives it back as an exact currency amount.
#pragma once

#include "platform/win/WinTypes.h"

#include <QLineEdit>

class CValor : public QLineEdit {
public:
    explicit CValor(QWidget* parent = nullptr);

    // Kept for its callers; the amount needs no setting of its integer digits.
    void SetInteiros(int) {}
    void SetValor(CY valor);
    // The amount typed; an incomplete text ("", "-", ",") reads as zero.
    CY GetValorComoCurrency() const;
};
