/*
 * Checks a list that takes COM interfaces in on one thread and hands them out on another, oldest
 * first. The test objects count how many of them are alive, so each test can tell who still holds
 * a reference, and the fixture requires the count to be zero at the end. Failures arrive as
 * COleException pointers, which a helper turns back into HRESULT values.
 */
#include "framework/QKStreamList.h"

#include "platform/com/ComObject.h"
#include "platform/win/Exceptions.h"
#include "platform/win/Guid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct INumero : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{6C1F0001-2D3E-4F50-8A61-7B8C9DA0B1C2}");
    virtual LONG Numero() = 0;

protected:
    ~INumero() = default;
};

struct IOutra : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{6C1F0002-2D3E-4F50-8A61-7B8C9DA0B1C2}");

protected:
    ~IOutra() = default;
};

// An interface id that no test object implements, used to provoke E_NOINTERFACE.
constexpr IID kNenhuma = qk::MakeGuid("{6C1F0003-2D3E-4F50-8A61-7B8C9DA0B1C2}");

class CNumero : public qk::com::ComObject<CNumero, INumero, IOutra> {
public:
    explicit CNumero(LONG numero) : numero_(numero) { ++vivos; }
    ~CNumero() override { --vivos; }
    LONG Numero() override { return numero_; }

    // Atomic because the last reference may be released on another thread than the one that made
    // the object.
    static inline std::atomic<int> vivos{0};

private:
    LONG numero_;
};

// The object's identity, as a caller hands it over.
IUnknown* Unknown(const qk::com::ComPtr<CNumero>& objeto) { return static_cast<INumero*>(objeto.Get()); }

// The HRESULT of the COleException that `f` throws (S_OK when it throws none).
template <class F>
HRESULT Lancado(F&& f)
{
    try {
        f();
    } catch (COleException* e) {
        // The code is read before Delete, since the exception object may not be used after it.
        const HRESULT hr = e->m_sc;
        e->Delete();
        return hr;
    }
    return S_OK;
}

class CQKStreamListTest : public ::testing::Test {
protected:
    // Runs after the locals of the test body are destroyed, so lists and pointers declared there
    // have already let go of their objects.
    void TearDown() override { EXPECT_EQ(CNumero::vivos, 0) << "an object outlived its last reference"; }
};

TEST_F(CQKStreamListTest, HandsInterfacesToAnotherThreadOldestFirst)
{
    CQKStreamList lista;
    for (LONG n = 1; n <= 12; ++n) {
        // The local pointer ends with each pass, which leaves the list as the only owner.
        auto objeto = qk::com::MakeComObject<CNumero>(n);
        lista.Put(INumero::iid, Unknown(objeto));
    }
    EXPECT_EQ(lista.GetCount(), 12u);
    EXPECT_EQ(CNumero::vivos, 12) << "the list keeps them alive";
    std::vector<LONG> recebidos;
    std::thread outra([&] {
        // Testing for empty and then taking is sound here because this thread is the only one
        // using the list until the join.
        while (!lista.IsEmpty()) {
            qk::com::ComPtr<INumero> numero;
            lista.Get(INumero::iid, reinterpret_cast<void**>(&numero));
            recebidos.push_back(numero->Numero());
        }
    });
    outra.join();
    EXPECT_EQ(recebidos, (std::vector<LONG>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(CNumero::vivos, 0);
}

TEST_F(CQKStreamListTest, TakesOutTheInterfaceAskedFor)
{
    CQKStreamList lista;
    auto objeto = qk::com::MakeComObject<CNumero>(5);
    // Goes in as IOutra and comes out as INumero: the interface asked for in Get need not be the
    // one given to Put.
    lista.Put(IOutra::iid, Unknown(objeto));
    qk::com::ComPtr<INumero> numero;
    lista.Get(INumero::iid, reinterpret_cast<void**>(&numero));
    ASSERT_TRUE(numero);
    EXPECT_EQ(numero->Numero(), 5);
}

TEST_F(CQKStreamListTest, FailuresAreThrownAsOleExceptions)
{
    CQKStreamList lista;
    auto objeto = qk::com::MakeComObject<CNumero>(1);
    EXPECT_EQ(Lancado([&] { lista.Put(kNenhuma, Unknown(objeto)); }), E_NOINTERFACE);
    EXPECT_EQ(Lancado([&] { lista.Put(INumero::iid, nullptr); }), E_INVALIDARG);
    EXPECT_TRUE(lista.IsEmpty()) << "a failed put adds nothing";

    // A non-null start value, so the null check below proves that Get clears the output even when
    // it throws.
    void* saida = reinterpret_cast<void*>(1);
    EXPECT_EQ(Lancado([&] { lista.Get(INumero::iid, &saida); }), E_UNEXPECTED) << "an empty list";
    EXPECT_EQ(saida, nullptr);

    lista.Put(INumero::iid, Unknown(objeto));
    // A null output pointer is refused before anything is removed, unlike the unsupported
    // interface below, which uses up its entry.
    EXPECT_EQ(Lancado([&] { lista.Get(INumero::iid, nullptr); }), E_POINTER);
    EXPECT_EQ(lista.GetCount(), 1u) << "nothing was taken";
    EXPECT_EQ(Lancado([&] { lista.Get(kNenhuma, &saida); }), E_NOINTERFACE);
    EXPECT_EQ(saida, nullptr);
    EXPECT_TRUE(lista.IsEmpty()) << "the entry is gone even when the interface was not had";
}

TEST_F(CQKStreamListTest, InterfacesLeftInTheListAreReleasedWithIt)
{
    {
        CQKStreamList lista;
        // The object is a temporary, so after this statement only the list keeps it alive.
        lista.Put(INumero::iid, Unknown(qk::com::MakeComObject<CNumero>(1)));
        lista.Put(INumero::iid, Unknown(qk::com::MakeComObject<CNumero>(2)));
        EXPECT_EQ(CNumero::vivos, 2);
    }
    EXPECT_EQ(CNumero::vivos, 0);
}

}   // namespace
