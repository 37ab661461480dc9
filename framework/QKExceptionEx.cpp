/*
 * Copies what the thrower passes into the object, a null text becoming an empty one.
 */
#include "framework/QKExceptionEx.h"

CQKExceptionEx::CQKExceptionEx(HRESULT code, LONG value1, LONG value2, LPCSTR text1, LPCSTR text2, LONG value3)
    : m_code(code),
      m_value1(value1),
      m_value2(value2),
      m_text1(text1 ? text1 : ""),
      m_text2(text2 ? text2 : ""),
      m_value3(value3)
{
}
