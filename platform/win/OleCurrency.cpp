/*
 * Adds and subtracts currency values that carry a status: both operators pass their operands and
 * the matching OLE Automation function to one helper, which calls it only when both are valid.
 */
#include "platform/win/OleCurrency.h"

#include "platform/win/OleAuto.h"

namespace {

using CyOperation = HRESULT (*)(CY, CY, CY*);

COleCurrency Combine(const COleCurrency& left, const COleCurrency& right, CyOperation operation)
{
    // Starts as a valid 0, and a failed operation leaves its output alone, so an overflow returns
    // 0 marked invalid.
    COleCurrency result;
    // Null is tested first: null plus invalid gives null.
    if (left.GetStatus() == COleCurrency::null || right.GetStatus() == COleCurrency::null)
        result.SetStatus(COleCurrency::null);
    else if (left.GetStatus() != COleCurrency::valid || right.GetStatus() != COleCurrency::valid)
        result.SetStatus(COleCurrency::invalid);
    else if (FAILED(operation(left.m_cur, right.m_cur, &result.m_cur)))
        result.SetStatus(COleCurrency::invalid);
    return result;
}

}   // namespace

COleCurrency::COleCurrency() noexcept : m_status(valid) { m_cur.int64 = 0; }

COleCurrency::COleCurrency(CY cySrc) noexcept : m_cur(cySrc), m_status(valid) {}

COleCurrency COleCurrency::operator+(const COleCurrency& cur) const { return Combine(*this, cur, VarCyAdd); }

COleCurrency COleCurrency::operator-(const COleCurrency& cur) const { return Combine(*this, cur, VarCySub); }
