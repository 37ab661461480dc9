/*
 * Exercises class activation: creating objects by class identifier, asking for several interfaces
 * at once, injecting failures, and going through class objects. The fixture registers one built-in
 * test class before each test and removes it afterwards, together with leftover injected failures.
 * That registration, the injected failures and the live-object counter are shared state, so each
 * test has to leave them as it found them. Two further groups work without the fixture: one
 * follows the apartment count on a thread of its own, the other reads back the security settings
 * that the calls recorded.
 */
#include "ComTestObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using qk::com::ComPtr;
using qk::test::CLSID_NotRegistered;
using qk::test::CLSID_TestObject;
using qk::test::CTestObject;
using qk::test::ITestAlpha;
using qk::test::ITestBeta;
using qk::test::ITestGamma;

constexpr HRESULT kServerUnavailable = RPC_S_SERVER_UNAVAILABLE_HR;   // 0x800706BA

// Ties each test to a fresh registration and a leak check. The body's local ComPtr objects are
// destroyed before TearDown runs, so a count above 0 there means a reference was never released.
class ComActivation : public ::testing::Test {
protected:
    void SetUp() override
    {
        qk::com::RegisterBuiltInClass(CLSID_TestObject, &qk::com::CreateInstanceOf<CTestObject>);
    }
    void TearDown() override
    {
        qk::com::UnregisterBuiltInClass(CLSID_TestObject);
        // An injection that a test did not use up would make creations in a later test fail.
        qk::com::ClearCreateFailures();
        EXPECT_EQ(CTestObject::live, 0) << "an object outlived its last reference";
    }

    // Asks for ITestAlpha in any context. The out pointer drops what it held before the call, so
    // one ComPtr can serve several attempts in a row without leaking the earlier object.
    static HRESULT Create(REFCLSID clsid, ComPtr<ITestAlpha>& out)
    {
        return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ITestAlpha::iid, out.ReleaseAndGetVoidAddress());
    }
};

TEST_F(ComActivation, BuiltInClassIsCreatedInProcessWhateverTheContext)
{
    for (DWORD context : {CLSCTX_INPROC_SERVER, CLSCTX_LOCAL_SERVER, CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                          CLSCTX_ALL}) {
        SCOPED_TRACE(context);
        // Declared inside the loop so that the object is gone before the next context is tried;
        // otherwise the live count of 1 would not hold.
        ComPtr<ITestAlpha> alpha;
        ASSERT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, context, ITestAlpha::iid,
                                   alpha.ReleaseAndGetVoidAddress()),
                  S_OK);
        LONG v = 0;
        EXPECT_EQ(alpha->Value(&v), S_OK);
        EXPECT_EQ(v, 42);
        EXPECT_EQ(CTestObject::live, 1);
    }
}

TEST_F(ComActivation, RemoteServerInfoStillCreatesABuiltInClassHere)
{
    COAUTHINFO auth{RPC_C_AUTHN_DEFAULT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_PKT_INTEGRITY,
                    RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE};
    OLECHAR machine[] = u"servidor-remoto";
    COSERVERINFO server{0, machine, &auth, 0};
    // The result starts as E_FAIL, so the S_OK read later must have been written by the call.
    MULTI_QI qi{&ITestAlpha::iid, nullptr, E_FAIL};
    ASSERT_EQ(CoCreateInstanceEx(CLSID_TestObject, nullptr, CLSCTX_REMOTE_SERVER, &server, 1, &qi), S_OK);
    EXPECT_EQ(qi.hr, S_OK);
    ASSERT_NE(qi.pItf, nullptr);
    EXPECT_EQ(CTestObject::live, 1);
    LONG v = 0;
    EXPECT_EQ(static_cast<ITestAlpha*>(qi.pItf)->Value(&v), S_OK);
    EXPECT_EQ(v, 42);
    // The entry holds a plain pointer with its own reference. Without this Release the object
    // would stay alive and TearDown would report it.
    qi.pItf->Release();
}

TEST_F(ComActivation, UnknownClassIsNotRegistered)
{
    ComPtr<ITestAlpha> alpha;
    EXPECT_EQ(Create(CLSID_NotRegistered, alpha), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(alpha, nullptr);

    // Both results start as S_OK, so finding the error in each shows that a failed creation fills
    // in every entry, not just the return value.
    MULTI_QI qi[2] = {{&ITestAlpha::iid, nullptr, S_OK}, {&ITestBeta::iid, nullptr, S_OK}};
    EXPECT_EQ(CoCreateInstanceEx(CLSID_NotRegistered, nullptr, CLSCTX_ALL, nullptr, 2, qi), REGDB_E_CLASSNOTREG);
    for (const MULTI_QI& entry : qi) {
        EXPECT_EQ(entry.hr, REGDB_E_CLASSNOTREG);
        EXPECT_EQ(entry.pItf, nullptr);
    }

    // Unregistering a built-in class takes it out of reach.
    qk::com::UnregisterBuiltInClass(CLSID_TestObject);
    // The same class identifier that SetUp registered now gives the answer of an unknown class.
    // TearDown unregisters it a second time.
    EXPECT_EQ(Create(CLSID_TestObject, alpha), REGDB_E_CLASSNOTREG);
}

TEST_F(ComActivation, UnsupportedInterfaceFailsAndFreesTheObject)
{
    // Starts as a non-null address, so the null read afterwards shows that the failed call cleared
    // it. The object made before the interface was refused is checked by the live count in
    // TearDown.
    void* itf = &itf;
    EXPECT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_ALL, ITestGamma::iid, &itf), E_NOINTERFACE);
    EXPECT_EQ(itf, nullptr);
}

TEST_F(ComActivation, MultiQiGivesWhatTheObjectHas)
{
    // The unsupported interface stands in the middle, so the test also shows that a refusal does
    // not stop the entries after it from being filled.
    MULTI_QI qi[3] = {{&ITestAlpha::iid, nullptr, E_FAIL},
                      {&ITestGamma::iid, nullptr, E_FAIL},
                      {&ITestBeta::iid, nullptr, E_FAIL}};
    ASSERT_EQ(CoCreateInstanceEx(CLSID_TestObject, nullptr, CLSCTX_ALL, nullptr, 3, qi), CO_S_NOTALLINTERFACES);
    EXPECT_EQ(qi[0].hr, S_OK);
    EXPECT_EQ(qi[1].hr, E_NOINTERFACE);
    EXPECT_EQ(qi[1].pItf, nullptr);
    EXPECT_EQ(qi[2].hr, S_OK);
    ComPtr<ITestAlpha> alpha;
    ComPtr<ITestBeta> beta;
    // Attach takes over the reference the call already returned. Adding another here would keep
    // the object alive past the test.
    alpha.Attach(static_cast<ITestAlpha*>(qi[0].pItf));
    beta.Attach(static_cast<ITestBeta*>(qi[2].pItf));
    EXPECT_EQ(CTestObject::live, 1);   // both from the one object
    LONG out = 0;
    EXPECT_EQ(beta->Twice(21, &out), S_OK);
    EXPECT_EQ(out, 42);

    // With no interface obtained at all, the call fails outright instead of returning the partial
    // success CO_S_NOTALLINTERFACES, and the object must not survive.
    MULTI_QI none[1] = {{&ITestGamma::iid, nullptr, S_OK}};
    EXPECT_EQ(CoCreateInstanceEx(CLSID_TestObject, nullptr, CLSCTX_ALL, nullptr, 1, none), E_NOINTERFACE);
    EXPECT_EQ(none[0].hr, E_NOINTERFACE);
}

TEST_F(ComActivation, MalformedRequestsAreRefused)
{
    OLECHAR machine[] = u"servidor";
    // The first and last fields of COSERVERINFO are reserved and must be 0. Each of these two sets
    // just one of them, so either check can fail on its own.
    COSERVERINFO reserved1{1, machine, nullptr, 0};
    COSERVERINFO reserved2{0, machine, nullptr, 7};
    MULTI_QI qi{&ITestAlpha::iid, nullptr, S_OK};
    MULTI_QI noIid{nullptr, nullptr, S_OK};
    // One malformed request; the name goes into the failure trace.
    struct Case {
        const char* name;
        COSERVERINFO* server;
        DWORD count;
        MULTI_QI* results;
    };
    // Each row breaks a single rule and keeps the other arguments valid, so a refusal can come
    // only from that rule.
    const Case cases[] = {
        {"no entries", nullptr, 0, &qi},
        {"null entries", nullptr, 1, nullptr},
        {"entry without IID", nullptr, 1, &noIid},
        {"reserved1 set", &reserved1, 1, &qi},
        {"reserved2 set", &reserved2, 1, &qi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CoCreateInstanceEx(CLSID_TestObject, nullptr, CLSCTX_ALL, c.server, c.count, c.results),
                  E_INVALIDARG);
    }
    // Three of the rows pass this same entry, so a null pointer here shows that none of them
    // handed out an object.
    EXPECT_EQ(qi.pItf, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_ALL, ITestAlpha::iid, nullptr), E_POINTER);
}

TEST_F(ComActivation, InjectedFailuresCountDownThenCreationSucceeds)
{
    // Two failures are spent by the two calls that follow, and the third creation succeeds.
    qk::com::InjectCreateFailure(CLSID_TestObject, 2, kServerUnavailable);
    ComPtr<ITestAlpha> alpha;
    EXPECT_EQ(Create(CLSID_TestObject, alpha), kServerUnavailable);
    EXPECT_EQ(alpha, nullptr);
    MULTI_QI qi[2] = {{&ITestAlpha::iid, nullptr, S_OK}, {&ITestBeta::iid, nullptr, S_OK}};
    // This call asks for two interfaces but uses up one failure: the count goes by creation, not
    // by entry. Otherwise the arithmetic of this test would not come out.
    EXPECT_EQ(CoCreateInstanceEx(CLSID_TestObject, nullptr, CLSCTX_ALL, nullptr, 2, qi), kServerUnavailable);
    EXPECT_EQ(qi[0].hr, kServerUnavailable);
    EXPECT_EQ(qi[1].hr, kServerUnavailable);
    EXPECT_EQ(qi[0].pItf, nullptr);
    // An injected failure takes the place of the creation, so no object is left behind.
    EXPECT_EQ(CTestObject::live, 0);
    EXPECT_EQ(Create(CLSID_TestObject, alpha), S_OK);
    EXPECT_EQ(CTestObject::live, 1);
}

TEST_F(ComActivation, InjectionReachesClassesOutsideTheTableAndCanBeCleared)
{
    qk::com::InjectCreateFailure(CLSID_NotRegistered, 5, E_ACCESSDENIED);
    ComPtr<ITestAlpha> alpha;
    // The class is not registered, yet the injected code comes back instead of
    // REGDB_E_CLASSNOTREG, so the injection takes precedence over the class lookup.
    EXPECT_EQ(Create(CLSID_NotRegistered, alpha), E_ACCESSDENIED);
    // One of the 5 failures has been used. Clearing drops the remaining 4, and the ordinary error
    // shows again.
    qk::com::ClearCreateFailure(CLSID_NotRegistered);
    EXPECT_EQ(Create(CLSID_NotRegistered, alpha), REGDB_E_CLASSNOTREG);

    // A success code is no failure: it injects nothing.
    qk::com::InjectCreateFailure(CLSID_TestObject, 3, S_FALSE);
    EXPECT_EQ(Create(CLSID_TestObject, alpha), S_OK);
    // A new injection replaces the class's earlier one; count 0 removes it.
    qk::com::InjectCreateFailure(CLSID_TestObject, 3, E_FAIL);
    qk::com::InjectCreateFailure(CLSID_TestObject, 1, kServerUnavailable);
    EXPECT_EQ(Create(CLSID_TestObject, alpha), kServerUnavailable);
    // Had the earlier count of 3 survived or been added to the new one, this second creation would
    // still fail.
    EXPECT_EQ(Create(CLSID_TestObject, alpha), S_OK);
    qk::com::InjectCreateFailure(CLSID_TestObject, 3, E_FAIL);
    qk::com::InjectCreateFailure(CLSID_TestObject, 0, E_FAIL);
    EXPECT_EQ(Create(CLSID_TestObject, alpha), S_OK);
}

TEST_F(ComActivation, InjectedCountHoldsAcrossThreads)
{
    // 8 threads make 20 creations each, 160 in all, so 50 must fail and 110 succeed. A count that
    // is not decremented atomically could give other totals.
    constexpr int kInjected = 50;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 20;
    qk::com::InjectCreateFailure(CLSID_TestObject, kInjected, kServerUnavailable);
    std::atomic<int> failures{0}, successes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) {
                // Scoped to one pass, so each object is released on the thread that made it before
                // the next attempt.
                ComPtr<ITestAlpha> alpha;
                const HRESULT hr = Create(CLSID_TestObject, alpha);
                if (hr == kServerUnavailable)
                    ++failures;
                else if (hr == S_OK && alpha)
                    ++successes;
            }
        });
    // The threads use the counters and the fixture by reference, so they must finish before the
    // totals are read and these locals go away.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures, kInjected);
    EXPECT_EQ(successes, kThreads * kPerThread - kInjected);
}

TEST_F(ComActivation, ClassObjectCreatesAndCountsAsACreation)
{
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_TestObject, CLSCTX_ALL, nullptr, IID_IClassFactory,
                               factory.ReleaseAndGetVoidAddress()),
              S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    ComPtr<ITestBeta> beta;
    // Injected after the class object was obtained, so the failure is met by the factory's
    // CreateInstance. The next call succeeds because the count of 1 is spent.
    qk::com::InjectCreateFailure(CLSID_TestObject, 1, kServerUnavailable);
    EXPECT_EQ(factory->CreateInstance(nullptr, ITestBeta::iid, beta.ReleaseAndGetVoidAddress()), kServerUnavailable);
    EXPECT_EQ(factory->CreateInstance(nullptr, ITestBeta::iid, beta.ReleaseAndGetVoidAddress()), S_OK);
    EXPECT_EQ(CTestObject::live, 1);

    // Aggregation is not offered by a plain object.
    IUnknown* outer = beta.Get();
    ComPtr<IUnknown> inner;
    // A non-null outer object asks for aggregation, and IUnknown is the interface such a request
    // must name, so only the lack of support can be the reason for refusal.
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, inner.ReleaseAndGetVoidAddress()), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(inner, nullptr);

    ComPtr<IClassFactory> none;
    EXPECT_EQ(CoGetClassObject(CLSID_NotRegistered, CLSCTX_ALL, nullptr, IID_IClassFactory,
                               none.ReleaseAndGetVoidAddress()),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ComActivation, MisbehavingFactoriesGiveAFailureNotANullObject)
{
    const CLSID nullGiver = qk::MakeGuid("{6A1F1002-1B2C-4D3E-8F40-5A6B7C8D9E12}");
    const CLSID thrower = qk::MakeGuid("{6A1F1003-1B2C-4D3E-8F40-5A6B7C8D9E13}");
    // Reports success without writing the out pointer. Passing that on would give the caller S_OK
    // with a null object, so activation turns it into E_UNEXPECTED.
    qk::com::RegisterBuiltInClass(nullGiver, [](IUnknown*, REFIID, void**) { return S_OK; });
    // The exception must not leave the activation call, which reports by HRESULT; bad_alloc
    // becomes E_OUTOFMEMORY. The return type is spelled out because a body that only throws would
    // be deduced as void.
    qk::com::RegisterBuiltInClass(thrower, [](IUnknown*, REFIID, void**) -> HRESULT { throw std::bad_alloc(); });
    ComPtr<ITestAlpha> alpha;
    EXPECT_EQ(Create(nullGiver, alpha), E_UNEXPECTED);
    EXPECT_EQ(Create(thrower, alpha), E_OUTOFMEMORY);
    EXPECT_EQ(alpha, nullptr);
    // TearDown removes only the fixture's own class, so these two have to be taken out here.
    qk::com::UnregisterBuiltInClass(nullGiver);
    qk::com::UnregisterBuiltInClass(thrower);
}

TEST(ComApartment, InitializeCountsAndRefusesAChangeOfModel)
{
    // On a thread of its own, so no other test sees its apartment.
    std::thread([] {
        EXPECT_EQ(qk::com::CurrentApartment(), qk::com::Apartment::None);
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_EQ(qk::com::CurrentApartment(), qk::com::Apartment::SingleThreaded);
        // A repeated call with the same model returns S_FALSE but still counts, and needs its own
        // CoUninitialize.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        // The refused call does not count. Two successful calls came before it, and exactly two
        // CoUninitialize calls below bring the thread back to no apartment.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        CoUninitialize();
        EXPECT_EQ(qk::com::CurrentApartment(), qk::com::Apartment::SingleThreaded);
        CoUninitialize();
        EXPECT_EQ(qk::com::CurrentApartment(), qk::com::Apartment::None);
        CoUninitialize();   // one too many does nothing
        int reserved = 0;
        EXPECT_EQ(CoInitializeEx(&reserved, COINIT_MULTITHREADED), E_INVALIDARG);
        // Once the count is back at 0 the thread may choose the other model, which was refused
        // while the first was in force.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(qk::com::CurrentApartment(), qk::com::Apartment::MultiThreaded);
        CoUninitialize();
    }).join();
}

TEST(ComSecurity, SettingsAreRecordedAsGiven)
{
    // The records outlive a single test, so they are emptied first to make the sizes below exact.
    qk::com::ClearRecordedSecurity();
    EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_INTEGRITY,
                                   RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
              S_OK);
    const auto security = qk::com::RecordedSecurityCalls();
    ASSERT_EQ(security.size(), 1u);
    EXPECT_FALSE(security[0].securityDescriptorGiven);
    EXPECT_EQ(security[0].authServiceCount, -1);
    EXPECT_FALSE(security[0].authServicesGiven);
    EXPECT_EQ(security[0].authnLevel, RPC_C_AUTHN_LEVEL_PKT_INTEGRITY);
    EXPECT_EQ(security[0].impLevel, RPC_C_IMP_LEVEL_IMPERSONATE);
    EXPECT_FALSE(security[0].authListGiven);
    EXPECT_EQ(security[0].capabilities, EOAC_NONE);

    // An ordinary local object serves as the proxy, since the test looks only at what is recorded.
    // Without the fixture there is no leak check here.
    ComPtr<ITestAlpha> proxy(qk::com::MakeComObject<CTestObject>());
    OLECHAR principal[] = u"servidor";
    EXPECT_EQ(CoSetProxyBlanket(proxy.Get(), RPC_C_AUTHN_DEFAULT, RPC_C_AUTHZ_NONE, nullptr,
                                RPC_C_AUTHN_LEVEL_PKT_INTEGRITY, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
              S_OK);
    // Uses different values from the first call, so a record that mixed up calls would show. The
    // auth info is just some non-null address: the record is checked only for whether one was
    // given.
    EXPECT_EQ(CoSetProxyBlanket(proxy.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_DEFAULT, principal,
                                RPC_C_AUTHN_LEVEL_CONNECT, RPC_C_IMP_LEVEL_IDENTIFY, &principal, 0),
              S_OK);
    // The refused call leaves no record, which is why the size below is 2 and not 3.
    EXPECT_EQ(CoSetProxyBlanket(nullptr, 0, 0, nullptr, 0, 0, nullptr, 0), E_INVALIDARG);
    const auto blankets = qk::com::RecordedProxyBlankets();
    ASSERT_EQ(blankets.size(), 2u);
    EXPECT_EQ(blankets[0].proxy, proxy.Get());
    EXPECT_EQ(blankets[0].authnSvc, RPC_C_AUTHN_DEFAULT);
    EXPECT_EQ(blankets[0].authzSvc, RPC_C_AUTHZ_NONE);
    // A null principal name is kept as absent, distinct from an empty name.
    EXPECT_FALSE(blankets[0].serverPrincipalName.has_value());
    EXPECT_EQ(blankets[0].authnLevel, RPC_C_AUTHN_LEVEL_PKT_INTEGRITY);
    EXPECT_EQ(blankets[0].impLevel, RPC_C_IMP_LEVEL_IMPERSONATE);
    EXPECT_FALSE(blankets[0].authInfoGiven);
    EXPECT_EQ(blankets[1].serverPrincipalName, std::u16string(u"servidor"));
    EXPECT_TRUE(blankets[1].authInfoGiven);
    EXPECT_EQ(blankets[1].impLevel, RPC_C_IMP_LEVEL_IDENTIFY);

    qk::com::ClearRecordedSecurity();
    EXPECT_TRUE(qk::com::RecordedSecurityCalls().empty());
    EXPECT_TRUE(qk::com::RecordedProxyBlankets().empty());
}

}   // namespace
