/*
 * Exercises COM reference counting, interface queries, the ComPtr holder and the CoTaskMem
 * functions inside one process. The object tests share the static counter CTestObject::live, and
 * several compare it with absolute values, so an object leaked by one test can fail a later one.
 * Raw pointers kept beside a holder show the count through what AddRef and Release return.
 */
#include "ComTestObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using qk::com::ComPtr;
using qk::com::MakeComObject;
using qk::test::CTestObject;
using qk::test::ITestAlpha;
using qk::test::ITestBeta;
using qk::test::ITestGamma;

TEST(ComObject, LastReleaseDestroysTheObject)
{
    CTestObject* raw = new CTestObject;
    EXPECT_EQ(CTestObject::live, 1);
    // A new object starts with a count of 0, so this first AddRef gives 1 and the query below adds
    // a second reference.
    EXPECT_EQ(raw->AddRef(), 1u);
    ITestAlpha* alpha = nullptr;
    ASSERT_EQ(raw->QueryInterface(ITestAlpha::iid, reinterpret_cast<void**>(&alpha)), S_OK);
    EXPECT_EQ(raw->Release(), 1u);
    EXPECT_EQ(CTestObject::live, 1);
    EXPECT_EQ(alpha->Release(), 0u);
    EXPECT_EQ(CTestObject::live, 0);
}

TEST(ComObject, AnswersItsInterfacesWithOneIdentity)
{
    ComPtr<CTestObject> object = MakeComObject<CTestObject>(7);
    ComPtr<ITestAlpha> alpha;
    ComPtr<ITestBeta> beta;
    ASSERT_EQ(object.As(alpha), S_OK);
    ASSERT_EQ(alpha.As(beta), S_OK);
    LONG v = 0;
    EXPECT_EQ(alpha->Value(&v), S_OK);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(beta->Twice(v, &v), S_OK);
    EXPECT_EQ(v, 14);

    // IUnknown asked through either interface is the same pointer.
    ComPtr<IUnknown> fromAlpha, fromBeta;
    ASSERT_EQ(alpha.As(fromAlpha), S_OK);
    ASSERT_EQ(beta.As(fromBeta), S_OK);
    EXPECT_EQ(fromAlpha, fromBeta);
}

TEST(ComObject, UnsupportedInterfaceIsRefused)
{
    ComPtr<CTestObject> object = MakeComObject<CTestObject>();
    // Starts as a non-null value, so the null check below proves that the failed query cleared it.
    void* itf = &itf;
    EXPECT_EQ(object->QueryInterface(ITestGamma::iid, &itf), E_NOINTERFACE);
    EXPECT_EQ(itf, nullptr);
    EXPECT_EQ(object->QueryInterface(ITestAlpha::iid, nullptr), E_POINTER);
    object = nullptr;
    EXPECT_EQ(CTestObject::live, 0);   // the failed queries took no reference
}

TEST(ComPtr, HoldsExactlyOneReference)
{
    CTestObject* raw = new CTestObject;
    {
        ComPtr<ITestAlpha> a(raw);   // AddRef: 1
        ComPtr<ITestAlpha> b = a;    // 2
        ComPtr<ITestAlpha> c = std::move(b);
        EXPECT_EQ(b, nullptr);
        // The move handed b's reference to c without adding one: a and c hold 2, and this call
        // makes 3.
        EXPECT_EQ(raw->AddRef(), 3u);
        raw->Release();
        c.Release();
        EXPECT_EQ(c, nullptr);
        EXPECT_EQ(CTestObject::live, 1);
    }
    EXPECT_EQ(CTestObject::live, 0);
}

TEST(ComPtr, AttachDetachAndOutParameter)
{
    ComPtr<ITestAlpha> p;
    CTestObject* first = new CTestObject;
    first->AddRef();
    p.Attach(first);   // takes that reference
    // Detach empties the holder without releasing, so the reference now belongs to the raw pointer
    // until it is attached again.
    ITestAlpha* detached = p.Detach();
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(CTestObject::live, 1);
    p.Attach(detached);

    // Attaching a second reference to the same object gives back the one held.
    first->AddRef();
    p.Attach(first);
    // The extra AddRef made 2 and Attach dropped the one held before, leaving 1, so this call
    // returns 2.
    EXPECT_EQ(first->AddRef(), 2u);
    first->Release();

    // Taking the address for an out parameter releases the object held.
    ITestAlpha** slot = &p;
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(CTestObject::live, 0);
    ComPtr<CTestObject> other = MakeComObject<CTestObject>();
    ASSERT_EQ(other->QueryInterface(ITestAlpha::iid, reinterpret_cast<void**>(slot)), S_OK);
    EXPECT_TRUE(p);
}

TEST(ComPtr, AsOnAnEmptyHolder)
{
    ComPtr<ITestAlpha> empty;
    // Filled beforehand so that the failed As must release the old object as well as report the
    // error.
    ComPtr<ITestBeta> beta = ComPtr<ITestBeta>(MakeComObject<CTestObject>());
    EXPECT_EQ(empty.As(beta), E_POINTER);
    EXPECT_EQ(beta, nullptr);
    EXPECT_EQ(CTestObject::live, 0);
}

TEST(TaskMemory, BlocksGrowShrinkAndFree)
{
    auto* block = static_cast<char*>(CoTaskMemAlloc(108));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, 108);
    block = static_cast<char*>(CoTaskMemRealloc(block, 108 * 40));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0x5A);
    EXPECT_EQ(block[107], 0x5A);
    block[108 * 40 - 1] = 1;   // the whole new size is usable (ASan would catch otherwise)
    block = static_cast<char*>(CoTaskMemRealloc(block, 10));
    EXPECT_EQ(block[9], 0x5A);
    // The old pointer must not be used after this call.
    EXPECT_EQ(CoTaskMemRealloc(block, 0), nullptr);   // freed

    // A block of size zero is still a real allocation and has to be freed.
    void* empty = CoTaskMemAlloc(0);
    EXPECT_NE(empty, nullptr);
    CoTaskMemFree(empty);
    CoTaskMemFree(nullptr);
    void* fresh = CoTaskMemRealloc(nullptr, 16);
    EXPECT_NE(fresh, nullptr);
    CoTaskMemFree(fresh);
}

TEST(TaskMemory, StringFromCLSIDIsTaskMemory)
{
    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(qk::test::CLSID_TestObject, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"{6A1F1000-1B2C-4D3E-8F40-5A6B7C8D9E10}");
    // The caller owns the returned string.
    CoTaskMemFree(text);
    EXPECT_EQ(StringFromCLSID(qk::test::CLSID_TestObject, nullptr), E_INVALIDARG);
}

}   // namespace
