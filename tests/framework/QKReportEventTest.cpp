/*
 * Checks that one call of QKReportEvent produces exactly one event with the right source, type, id
 * and text. The fixture installs an event log hook that copies each event into a vector, and the
 * table-driven test compares that vector with a text built from the case, the class id and the
 * path of the running program.
 */
#include "TestSupport.h"
#include "framework/QKReportEvent.h"

#include "platform/win/Guid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Written in lower case on purpose of comparison: the event text is expected to show it in upper
// case.
constexpr CLSID kClasseEvento = qk::MakeGuid("{62ef3d2e-64e5-11d2-b63d-00a0c9b6fac6}");

struct Evento {
    std::string fonte;
    WORD tipo;
    DWORD id;
    std::string texto;
};

class QKReportEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook captures this fixture, so it must not be called once the fixture is gone.
        qk::platform::SetEventLogHook([this](const std::string& fonte, WORD tipo, DWORD id, const std::string& texto) {
            eventos.push_back({fonte, tipo, id, texto});
        });
    }

    // The link /proc/self/exe gives the full path of the running test program, which the event
    // text must end with.
    static std::string Programa() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

    qk::test::HookGuard hooks;
    std::vector<Evento> eventos;
};

TEST_F(QKReportEventTest, OneEventWithTheTextAndTheDetailBlock)
{
    struct Caso {
        HRESULT hr;
        WORD tipo;
        const char* texto;
        const char* detalheHr;   // what follows "\nHR: 0x" up to the class line
    };
    // The code is printed in hexadecimal without padding, so S_OK shows as a single 0. A code with
    // no system message keeps its parentheses, with nothing between them.
    const Caso casos[] = {
        {RPC_S_SERVER_UNAVAILABLE_HR, EVENTLOG_ERROR_TYPE, "\n\nErro instanciando servidor",
         "800706BA (O servidor RPC não está disponível.)"},
        {S_OK, EVENTLOG_WARNING_TYPE, "Instancia estabelecida com sucesso na vez 2",
         "0 (A operação foi concluída com êxito.)"},
        {E_INVALIDARG, EVENTLOG_ERROR_TYPE, "", "80070057 (O parâmetro está incorreto.)"},
        {REGDB_E_CLASSNOTREG, EVENTLOG_ERROR_TYPE, "x", "80040154 (Classe não registrada)"},
        {static_cast<HRESULT>(0x8004ABCDu), EVENTLOG_INFORMATION_TYPE, "sem texto do sistema", "8004ABCD ()"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.detalheHr);
        // Drops the event of the previous case, so the size check counts this call alone.
        eventos.clear();
        QKReportEvent(kClasseEvento, c.hr, c.tipo, c.texto);
        ASSERT_EQ(eventos.size(), 1u);
        EXPECT_EQ(eventos[0].fonte, "QK Sistemas");
        EXPECT_EQ(eventos[0].tipo, c.tipo);
        EXPECT_EQ(eventos[0].id, static_cast<DWORD>(c.hr));
        EXPECT_EQ(eventos[0].texto, std::string(c.texto) + "\nHR: 0x" + c.detalheHr +
                                        "\nCLSID: {62EF3D2E-64E5-11D2-B63D-00A0C9B6FAC6}\nPrograma: " + Programa() +
                                        "\n");
    }
}

}   // namespace
