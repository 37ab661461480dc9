// Interfaces and an object of our own for the COM tests: the object counts the live
// instances, so a test sees when the last Release destroyed it.
#pragma once

#include "platform/com/Com.h"

#include <atomic>

namespace qk::test {

struct ITestAlpha : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{6A1F0001-1B2C-4D3E-8F40-5A6B7C8D9E01}");
    virtual HRESULT Value(LONG* value) = 0;

protected:
    ~ITestAlpha() = default;
};

struct ITestBeta : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{6A1F0002-1B2C-4D3E-8F40-5A6B7C8D9E02}");
    virtual HRESULT Twice(LONG in, LONG* out) = 0;

protected:
    ~ITestBeta() = default;
};

// Implemented by nobody.
struct ITestGamma : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{6A1F0003-1B2C-4D3E-8F40-5A6B7C8D9E03}");

protected:
    ~ITestGamma() = default;
};

inline constexpr CLSID CLSID_TestObject = qk::MakeGuid("{6A1F1000-1B2C-4D3E-8F40-5A6B7C8D9E10}");
inline constexpr CLSID CLSID_NotRegistered = qk::MakeGuid("{6A1F1001-1B2C-4D3E-8F40-5A6B7C8D9E11}");

class CTestObject : public qk::com::ComObject<CTestObject, ITestAlpha, ITestBeta> {
public:
    explicit CTestObject(LONG value = 42) : value_(value) { ++live; }
    ~CTestObject() override { --live; }

    HRESULT Value(LONG* value) override
    {
        if (!value)
            return E_POINTER;
        *value = value_;
        return S_OK;
    }
    HRESULT Twice(LONG in, LONG* out) override
    {
        if (!out)
            return E_POINTER;
        *out = 2 * in;
        return S_OK;
    }

    static inline std::atomic<int> live{0};

private:
    LONG value_;
};

}   // namespace qk::test
