// A second exception of the framework, thrown and caught by value: an HRESULT with three
// numbers and two texts whose meaning is the thrower's.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

class CQKExceptionEx {
public:
    explicit CQKExceptionEx(HRESULT code, LONG value1 = 0, LONG value2 = 0, LPCSTR text1 = nullptr,
                            LPCSTR text2 = nullptr, LONG value3 = 0);
    virtual ~CQKExceptionEx() = default;

    HRESULT GetCode() const { return m_code; }
    LONG GetValue1() const { return m_value1; }
    LONG GetValue2() const { return m_value2; }
    std::string GetText1() const { return m_text1; }
    std::string GetText2() const { return m_text2; }
    LONG GetValue3() const { return m_value3; }

private:
    HRESULT m_code;
    LONG m_value1;
    LONG m_value2;
    std::string m_text1;
    std::string m_text2;
    LONG m_value3;
};
