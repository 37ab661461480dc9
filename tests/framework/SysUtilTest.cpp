#include "framework/SysUtil.h"

#include "platform/win/Guid.h"

#include <gtest/gtest.h>

namespace {

TEST(QKGetStringFromCLSID, GivesTheRegistryFormWithBraces)
{
    struct Case {
        GUID clsid;
        const char* text;
    };
    const Case cases[] = {
        {qk::MakeGuid("{a7975e90-693b-11d4-b05b-00a0c99213ac}"), "{A7975E90-693B-11D4-B05B-00A0C99213AC}"},
        {qk::MakeGuid("{18717CFD-DFA3-11D3-B103-00D0092E5740}"), "{18717CFD-DFA3-11D3-B103-00D0092E5740}"},
        {GUID_NULL, "{00000000-0000-0000-0000-000000000000}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QKGetStringFromCLSID(c.clsid), c.text);
}

}   // namespace
