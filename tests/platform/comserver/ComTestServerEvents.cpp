/*
 * Holds the helpers that tests use to look into the server: a log of events in a file and the
 * naming of a report object's output files.
 */
#include "tests/platform/comserver/ComTestServer.h"

#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "platform/win/Records.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace qk::test {

void RecordServerEvent(const std::string& line)
{
    const char* path = std::getenv("QK_TEST_SERVER_EVENTS");
    // Recording is optional: with the variable unset or empty, or a file that won't open, the
    // event is dropped silently.
    if (!path || !*path)
        return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    // Text and newline go out in one write; with O_APPEND it lands at the file's current end, even
    // when several processes record.
    [[maybe_unused]] const auto written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

void NomeiaSaidas(CZTCPGerador& gerador, const std::string& pasta)
{
    auto& memorias = gerador.Memorias();
    qk::CopyFixedText(memorias.sArquivoImpresso, sizeof memorias.sArquivoImpresso, (pasta + "/impresso.txt").c_str());
    qk::CopyFixedText(memorias.sArquivoMapa, sizeof memorias.sArquivoMapa, (pasta + "/mapa.txt").c_str());
    qk::CopyFixedText(memorias.sArquivoErroRelatorio, sizeof memorias.sArquivoErroRelatorio,
                      (pasta + "/erros.err").c_str());
}

}   // namespace qk::test
