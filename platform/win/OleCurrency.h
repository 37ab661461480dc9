// The class library's currency value: a CY with a validity status.
#pragma once

#include "platform/win/WinTypes.h"

class COleCurrency {
public:
    enum CurrencyStatus { valid = 0, invalid = 1, null = 2 };

    COleCurrency() noexcept;              // 0, valid
    COleCurrency(CY cySrc) noexcept;      // the value, valid

    CurrencyStatus GetStatus() const { return m_status; }
    void SetStatus(CurrencyStatus status) { m_status = status; }

    // Sum and difference: a null operand gives a null result, an invalid one an invalid
    // result; a result beyond the currency range is invalid. A result that is not valid
    // holds 0.
    COleCurrency operator+(const COleCurrency& cur) const;
    COleCurrency operator-(const COleCurrency& cur) const;

    CY m_cur;
    CurrencyStatus m_status;
};
