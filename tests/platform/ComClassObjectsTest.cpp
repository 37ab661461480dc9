// Class objects registered by this process: found by creations inside it, one registration
// per class, gone when revoked; and the process's lock count.
#include "ComTestObjects.h"

#include "platform/com/Com.h"
#include "platform/com/transport/Transport.h"
#include "platform/win/MessageQueue.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using qk::com::ComPtr;
using qk::test::CTestObject;

// A class factory that counts the requests reaching it, so the tests can tell creations it served
// from those refused earlier. The count goes up before the object is made, so it includes attempts
// that fail.
class CFabricaTeste final : public qk::com::ComObject<CFabricaTeste, IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        ++created;
        return qk::com::CreateInstanceOf<CTestObject>(outer, riid, ppv);
    }
    // Accepts the lock without keeping a count; the process's own lock count is tested through
    // CoAddRefServerProcess.
    HRESULT LockServer(BOOL) override { return S_OK; }
    int created = 0;
};

constexpr CLSID CLSID_Registrada = qk::MakeGuid("{6A1F1002-1B2C-4D3E-8F40-5A6B7C8D9E12}");

TEST(ComClassObjectsTest, ARegisteredClassObjectServesCreationsInsideTheProcess)
{
    qk::test::RegistryFixture registry;   // nothing registered for the class
    const auto fabrica = qk::com::MakeComObject<CFabricaTeste>();
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Registrada, fabrica.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    EXPECT_NE(cookie, 0u);

    ComPtr<qk::test::ITestAlpha> alpha;
    ASSERT_EQ(CoCreateInstance(CLSID_Registrada, nullptr, CLSCTX_ALL, qk::test::ITestAlpha::iid,
                               alpha.ReleaseAndGetVoidAddress()),
              S_OK);
    LONG value = 0;
    EXPECT_EQ(alpha->Value(&value), S_OK);
    EXPECT_EQ(value, 42);
    ComPtr<IClassFactory> same;
    ASSERT_EQ(CoGetClassObject(CLSID_Registrada, CLSCTX_ALL, nullptr, IID_IClassFactory,
                               same.ReleaseAndGetVoidAddress()),
              S_OK);
    EXPECT_EQ(same.Get(), static_cast<IClassFactory*>(fabrica.Get()));
    // Only the creation above reached CreateInstance; fetching the class object does not count as
    // one.
    EXPECT_EQ(fabrica->created, 1);

    // One registration per class.
    DWORD second = 0;
    EXPECT_EQ(CoRegisterClassObject(CLSID_Registrada, fabrica.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &second),
              CO_E_OBJISREG);

    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    // A cookie is good for one revocation.
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
    IUnknown* none = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_Registrada, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&none)),
              REGDB_E_CLASSNOTREG);
}

TEST(ComClassObjectsTest, OnlyAClassFactoryIsRegistered)
{
    const auto objeto = qk::com::MakeComObject<CTestObject>();
    // Starts at 7, so the 0 read below shows that a failed registration clears the cookie.
    DWORD cookie = 7;
    // The object has several interfaces, so the cast picks the one through which it is passed as
    // IUnknown.
    EXPECT_EQ(CoRegisterClassObject(CLSID_Registrada, static_cast<qk::test::ITestAlpha*>(objeto.Get()),
                                    CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              E_NOINTERFACE);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(CoRegisterClassObject(CLSID_Registrada, nullptr, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              E_INVALIDARG);
}

// Served from a thread of the multithreaded apartment, requests run on the transport's
// threads, so this test can be client and server at once.
TEST(ComClassObjectsTest, TheLastServerLockSuspendsTheClassAndResumeServesItAgain)
{
    qk::test::RegistryFixture registry;
    qk::test::TempDir runtime;
    // Set before the class is registered, so that the local server's endpoint is made in the
    // temporary folder, away from any real one.
    setenv("QK_RUNTIME_DIR", (runtime / "run").c_str(), 1);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    const auto fabrica = qk::com::MakeComObject<CFabricaTeste>();
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Registrada, fabrica.Get(), CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);

    namespace transport = qk::com::transport;
    transport::Request create;
    create.kind = transport::RequestKind::Create;
    create.clsid = CLSID_Registrada;
    std::unique_ptr<transport::Session> session;
    ASSERT_EQ(transport::ConnectLocal(CLSID_Registrada, session), S_OK);
    // The first creation to reach the factory, made while the class is still being served.
    EXPECT_EQ(session->Send(create).hr, S_OK);

    // Takes the lock count from 0 to 1. The release that brings it back to 0 is what suspends the
    // registered class objects.
    CoAddRefServerProcess();
    EXPECT_EQ(CoReleaseServerProcess(), 0u);
    EXPECT_EQ(CoReleaseServerProcess(), 0u);   // never below 0
    // Suspended: no new creation, and the endpoint is free for a new server.
    EXPECT_EQ(session->Send(create).hr, CO_E_SERVER_STOPPING);
    // A second session is needed because suspension shows in two ways: the open session stays
    // connected but is refused, while a new connection finds no server at all.
    std::unique_ptr<transport::Session> another;
    EXPECT_EQ(transport::ConnectLocal(CLSID_Registrada, another), RPC_S_SERVER_UNAVAILABLE_HR);

    EXPECT_EQ(CoResumeClassObjects(), S_OK);
    ASSERT_EQ(transport::ConnectLocal(CLSID_Registrada, another), S_OK);
    EXPECT_EQ(another->Send(create).hr, S_OK);
    // One creation before the suspension and one after the resume. The request sent while
    // suspended never reached the factory.
    EXPECT_EQ(fabrica->created, 2);

    // The sessions' objects go with the registration.
    session.reset();
    // Both clients let go before the class is revoked, and the live count is read only after that,
    // when the objects made for them must be gone.
    another.reset();
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(CTestObject::live.load(), 0);
    CoUninitialize();
    // The environment belongs to the whole process, so a value left behind would point later tests
    // at a folder that no longer exists.
    unsetenv("QK_RUNTIME_DIR");
}

}   // namespace
