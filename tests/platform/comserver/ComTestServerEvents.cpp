#include "tests/platform/comserver/ComTestServer.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace qk::test {

void RecordServerEvent(const std::string& line)
{
    const char* path = std::getenv("QK_TEST_SERVER_EVENTS");
    if (!path || !*path)
        return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    [[maybe_unused]] const auto written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

}   // namespace qk::test
