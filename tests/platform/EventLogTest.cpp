/*
 * Drives the event log calls along two paths. In the first fixture a hook collects the events in a
 * vector, which is compared with what was reported. In the second no hook is set and the log
 * file's path comes from the registry, so a test that wants a file writes that value before it
 * reports. Those tests then look at the file, the error output or the folder to see what the
 * report did.
 */
#include "TestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/win/EventLog.h"
#include "platform/registry/EventLogFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Event {
    std::string source;
    WORD type;
    DWORD id;
    std::string text;
    // Compares all four fields, so one EXPECT_EQ on the vectors checks content, order and number
    // of events.
    bool operator==(const Event&) const = default;
};

class EventLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda holds this, so it may be called only while the fixture lives.
        qk::platform::SetEventLogHook([this](const std::string& source, WORD type, DWORD id, const std::string& text) {
            events.push_back({source, type, id, text});
        });
    }

    qk::test::HookGuard hooks;
    std::vector<Event> events;
};

TEST_F(EventLog, AnEventCarriesTheSourceTypeIdAndItsStringsInOrder)
{
    HANDLE source = RegisterEventSource(nullptr, "QK Sistemas");
    ASSERT_NE(source, nullptr);
    // The null in the middle counts among the three strings but adds nothing. The others are
    // joined without a separator: the newline before Segundo is its own.
    LPCSTR strings[] = {"\n\nPrimeiro texto", nullptr, "\nSegundo: ç"};
    EXPECT_EQ(ReportEvent(source, EVENTLOG_WARNING_TYPE, 0, 0x800706BAu, nullptr, 3, 0, strings, nullptr), TRUE);
    EXPECT_EQ(ReportEvent(source, EVENTLOG_ERROR_TYPE, 0, 7, nullptr, 0, 0, nullptr, nullptr), TRUE);
    EXPECT_EQ(DeregisterEventSource(source), TRUE);
    EXPECT_EQ(events, (std::vector<Event>{
                          {"QK Sistemas", EVENTLOG_WARNING_TYPE, 0x800706BAu, "\n\nPrimeiro texto\nSegundo: ç"},
                          {"QK Sistemas", EVENTLOG_ERROR_TYPE, 7, ""},
                      }));
}

TEST_F(EventLog, OnlyTheLocalMachineAndOpenHandlesAreServed)
{
    EXPECT_EQ(RegisterEventSource("\\\\outra-maquina", "QK Sistemas"), nullptr);
    EXPECT_EQ(RegisterEventSource(nullptr, nullptr), nullptr);
    HANDLE local = RegisterEventSource("", "QK Sistemas");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(DeregisterEventSource(local), TRUE);

    LPCSTR strings[] = {"texto"};
    // One handle already closed above, a null, and an address that RegisterEventSource never
    // returned.
    for (HANDLE stale : {local, static_cast<HANDLE>(nullptr), reinterpret_cast<HANDLE>(&strings)}) {
        EXPECT_EQ(ReportEvent(stale, EVENTLOG_ERROR_TYPE, 0, 1, nullptr, 1, 0, strings, nullptr), FALSE);
        EXPECT_EQ(DeregisterEventSource(stale), FALSE);
    }
    EXPECT_TRUE(events.empty());
}

// Without a hook: syslog, and the file that the registry names.
class EventLogFile : public ::testing::Test {
protected:
    // Runs after the members are built, and the destructor's body runs before they are destroyed,
    // so the registry fixture outlives the lookup.
    EventLogFile() { qk::platform::UseRegistryEventLogFile(); }
    ~EventLogFile() override { qk::platform::SetEventLogFileLookup(nullptr); }

    void SetFileValue(DWORD type, const std::string& value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application", 0,
                                 nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size takes in the terminating null. A second call replaces the value, which lets one
        // test go through several paths.
        ASSERT_EQ(RegSetValueEx(key, "File", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void Report(WORD type, DWORD id, const char* text)
    {
        HANDLE source = RegisterEventSource(nullptr, "QK Sistemas");
        LPCSTR strings[] = {text};
        ReportEvent(source, type, 0, id, nullptr, 1, 0, strings, nullptr);
        DeregisterEventSource(source);
    }

    qk::test::HookGuard hooks;
    qk::test::RegistryFixture registry;
    qk::test::TempDir logs;
};

// A log file that cannot be written (a missing folder, a pipe under its name) is said so,
// and a pipe does not hold the program.
TEST_F(EventLogFile, ALogFileThatCannotBeWrittenIsToldAndDoesNotHold)
{
    // Opening a pipe for writing normally blocks until a reader comes, and here none does, so a
    // plain open would hang the test instead of failing it.
    const std::string fila = (logs / "fila.log").string();
    ASSERT_EQ(::mkfifo(fila.c_str(), 0600), 0);
    for (const std::string& path : {(logs / "nao-existe" / "eventos.log").string(), fila}) {
        SCOPED_TRACE(path);
        SetFileValue(REG_SZ, path);
        ::testing::internal::CaptureStderr();
        Report(EVENTLOG_ERROR_TYPE, 7, "perdido?");
        const std::string erros = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(erros.find("could not append to the log file " + path), std::string::npos) << erros;
    }
}

TEST_F(EventLogFile, EachEventIsAppendedAsAHeadingAndItsIndentedLines)
{
    const std::string path = (logs / "eventos.log").string();
    SetFileValue(REG_SZ, path);
    EXPECT_EQ(qk::platform::EventLogFilePath(), path);
    Report(EVENTLOG_WARNING_TYPE, 0x800706BAu, "\n\nA primeira tentativa falhou");
    Report(EVENTLOG_ERROR_TYPE, 5, "Acesso à base");

    // The time stamp ("YYYY-MM-DD HH:MM:SS") is masked; the rest is exact.
    std::string written = qk::test::ReadFile(path);
    // Lines that begin with a tab are event text and stay; a heading loses its first 19
    // characters. The step relies on a final newline: find then gives size - 1 and the loop ends
    // at size.
    for (std::size_t line = 0; line < written.size(); line = written.find('\n', line) + 1)
        if (written[line] != '\t' && written.size() - line > 19)
            written.replace(line, 19, "<hora>");
    const std::string process = "[" + std::to_string(::getpid()) + "]";
    // The two leading newlines become two lines with only a tab. The escaped bytes are à in UTF-8.
    EXPECT_EQ(written, "<hora> QK Sistemas" + process + " warning 0x800706BA\n\t\n\t\n\tA primeira tentativa falhou\n" +
                           "<hora> QK Sistemas" + process + " error 0x00000005\n\tAcesso \xC3\xA0 base\n");
}

TEST_F(EventLogFile, AnExpandableValueTakesTheEnvironment)
{
    // The registry value holds only the variable's name, so the variable stays set until the
    // report is done.
    setenv("QK_TESTE_LOGS", logs.str().c_str(), 1);
    SetFileValue(REG_EXPAND_SZ, "%QK_TESTE_LOGS%/app.log");
    EXPECT_EQ(qk::platform::EventLogFilePath(), logs.str() + "/app.log");
    Report(EVENTLOG_INFORMATION_TYPE, 1, "ok");
    unsetenv("QK_TESTE_LOGS");
    EXPECT_NE(qk::test::ReadFile(logs / "app.log").find("information 0x00000001\n\tok\n"), std::string::npos);
}

TEST_F(EventLogFile, WithoutTheValueNothingButSyslogIsWritten)
{
    EXPECT_EQ(qk::platform::EventLogFilePath(), "");
    Report(EVENTLOG_ERROR_TYPE, 1, "só syslog");
    EXPECT_TRUE(std::filesystem::is_empty(logs.path()));
}

}   // namespace
