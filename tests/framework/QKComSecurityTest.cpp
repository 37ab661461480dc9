/*
 * Checks that the process-wide COM security, the proxy blanket and the authentication block for
 * object creation agree on packet integrity and impersonation. The first two tests make the
 * framework call and then read back what qk::com recorded of it; the third inspects the structure
 * returned by QKComAuthInfo. The shared record is cleared around each test, so the expected counts
 * of one hold.
 */
#include "framework/QKComSecurity.h"

#include <gtest/gtest.h>

namespace {

// Enough of an interface to have an address. Its reference counts are constant and nothing deletes
// it, so it can live on the stack.
struct Objeto : IUnknown {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

class QKComSecurity : public ::testing::Test {
protected:
    void SetUp() override { qk::com::ClearRecordedSecurity(); }
    void TearDown() override { qk::com::ClearRecordedSecurity(); }
};

TEST_F(QKComSecurity, ProcessSecurityIsPacketIntegrityWithImpersonation)
{
    EXPECT_EQ(QKInitializeComSecurity(), S_OK);
    const auto calls = qk::com::RecordedSecurityCalls();
    ASSERT_EQ(calls.size(), 1u);
    const qk::com::SecuritySettings& s = calls[0];
    EXPECT_FALSE(s.securityDescriptorGiven);
    EXPECT_EQ(s.authServiceCount, -1);   // the system chooses the authentication services
    EXPECT_FALSE(s.authServicesGiven);
    EXPECT_EQ(s.authnLevel, RPC_C_AUTHN_LEVEL_PKT_INTEGRITY);
    EXPECT_EQ(s.impLevel, RPC_C_IMP_LEVEL_IMPERSONATE);
    EXPECT_FALSE(s.authListGiven);
    EXPECT_EQ(s.capabilities, EOAC_NONE);
}

TEST_F(QKComSecurity, ProxyBlanketUsesTheSameValues)
{
    Objeto proxy;
    EXPECT_EQ(QKSetProxyBlanket(&proxy), S_OK);
    // The null call is refused and leaves no record, so the list below still holds one blanket.
    EXPECT_EQ(QKSetProxyBlanket(nullptr), E_INVALIDARG);
    const auto blankets = qk::com::RecordedProxyBlankets();
    ASSERT_EQ(blankets.size(), 1u);
    const qk::com::ProxyBlanket& b = blankets[0];
    EXPECT_EQ(b.proxy, &proxy);
    EXPECT_EQ(b.authnSvc, RPC_C_AUTHN_DEFAULT);
    EXPECT_EQ(b.authzSvc, RPC_C_AUTHZ_NONE);
    EXPECT_FALSE(b.serverPrincipalName.has_value());
    EXPECT_EQ(b.authnLevel, RPC_C_AUTHN_LEVEL_PKT_INTEGRITY);
    EXPECT_EQ(b.impLevel, RPC_C_IMP_LEVEL_IMPERSONATE);
    EXPECT_FALSE(b.authInfoGiven);   // the current user's identity
    EXPECT_EQ(b.capabilities, EOAC_NONE);
}

TEST_F(QKComSecurity, CreationAuthenticationBlockUsesTheSameValues)
{
    const COAUTHINFO a = QKComAuthInfo();
    EXPECT_EQ(a.dwAuthnSvc, RPC_C_AUTHN_DEFAULT);
    EXPECT_EQ(a.dwAuthzSvc, RPC_C_AUTHZ_NONE);
    EXPECT_EQ(a.pwszServerPrincName, nullptr);
    EXPECT_EQ(a.dwAuthnLevel, RPC_C_AUTHN_LEVEL_PKT_INTEGRITY);
    EXPECT_EQ(a.dwImpersonationLevel, RPC_C_IMP_LEVEL_IMPERSONATE);
    EXPECT_EQ(a.pAuthIdentityData, nullptr);
    EXPECT_EQ(a.dwCapabilities, EOAC_NONE);
}

}   // namespace
