/*
 * Lets a test change state that belongs to the whole process (environment, time zone, file size
 * limit, signal handling) and have it put back. Most guards save the old value in their
 * constructor and restore it in their destructor, so two guards of the same kind must be nested,
 * the last made ending first. HookGuard saves nothing: it clears the hooks, including one set
 * before the guard was made. The free functions build instants and read, write, lock or list files
 * for the tests.
 */
#include "TestSupport.h"
#include <algorithm>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qk::test {

namespace {

// Set before main, so that the activations of this program read it too.
[[maybe_unused]] const bool g_esperaPeloServidor =
    ::setenv("QK_COM_START_MS", std::to_string(kEsperaPeloServidor.count()).c_str(), 0) == 0;

}   // namespace

TempDir::TempDir()
{
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string, which
    // then holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "qktest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload reports a failed removal here instead of throwing out of a
    // destructor; the folder is then left behind.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

DiscoCheio::DiscoCheio(rlim_t bytes)
{
    // The signal is ignored before the limit drops, because its default action would end the
    // process at the first write past the limit.
    struct sigaction ignora {};
    ignora.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignora, &sinalAntes_);
    getrlimit(RLIMIT_FSIZE, &limiteAntes_);
    rlimit limite = limiteAntes_;
    // Only the soft limit is lowered: an unprivileged process could not raise the hard one again
    // on destruction.
    limite.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limite);
}

DiscoCheio::~DiscoCheio()
{
    setrlimit(RLIMIT_FSIZE, &limiteAntes_);
    sigaction(SIGXFSZ, &sinalAntes_, nullptr);
}

HookGuard::~HookGuard()
{
    qk::platform::SetMessageBoxHook({});
    qk::platform::SetEventLogHook({});
    qk::platform::SetProcessEndHook({});
    qk::platform::SetSleepHook({});
    qk::platform::SetClockHook({});
    qk::platform::SetTraceHook({});
}

RegistryFixture::RegistryFixture()
{
    // The text is copied before setenv, which may invalidate the pointer getenv gave.
    if (const char* previous = std::getenv("QK_REGISTRY")) {
        hadPrevious_ = true;
        previous_ = previous;
    }
    setenv("QK_REGISTRY", path().c_str(), 1);
}

RegistryFixture::~RegistryFixture()
{
    if (hadPrevious_)
        setenv("QK_REGISTRY", previous_.c_str(), 1);
    else
        unsetenv("QK_REGISTRY");
}

TimeZone::TimeZone(const char* zone)
{
    if (const char* previous = std::getenv("TZ"))
        previous_ = previous;
    setenv("TZ", zone, 1);
    tzset();
}

TimeZone::~TimeZone()
{
    if (previous_)
        setenv("TZ", previous_->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second,
                                                int milliseconds)
{
    std::tm local{};
    // tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value makes mktime work out from the current TZ whether daylight saving applies.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(milliseconds);
}

bool PastaSemGravacao(const std::filesystem::path& pasta, bool desfaz)
{
    // Root bypasses the mode bits, so for it only the immutable flag blocks writing. That flag
    // also blocks deletion, so it must be undone before a TempDir can remove the folder.
    if (::geteuid() != 0)
        return ::chmod(pasta.c_str(), desfaz ? 0755 : 0555) == 0;
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int atributos = 0;
    bool feito = ::ioctl(fd, FS_IOC_GETFLAGS, &atributos) == 0;
    if (feito) {
        // Only the immutable bit changes; the folder's other attributes are written back as read.
        atributos = desfaz ? (atributos & ~FS_IMMUTABLE_FL) : (atributos | FS_IMMUTABLE_FL);
        feito = ::ioctl(fd, FS_IOC_SETFLAGS, &atributos) == 0;
    }
    ::close(fd);
    return feito;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> NaoIgnorados(const std::filesystem::path& pasta, const std::string& gitignore,
                                      const std::vector<std::string>& deles)
{
    std::vector<std::string> linhas;
    std::istringstream texto(gitignore);
    for (std::string linha; std::getline(texto, linha);)
        linhas.push_back(linha);
    const auto ignora = [&linhas](const std::string& padrao) {
        return std::find(linhas.begin(), linhas.end(), padrao) != linhas.end();
    };
    std::vector<std::string> nomes;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta)) {
        const std::string nome = entrada.path().filename().string();
        if (std::find(deles.begin(), deles.end(), nome) != deles.end() || ignora(nome) || ignora("/" + nome))
            continue;
        // A trailing slash matches folders only: "build/" hides a folder build but not a file of
        // that name.
        if (entrada.is_directory() && (ignora(nome + "/") || ignora("/" + nome + "/")))
            continue;
        nomes.push_back(nome);
    }
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

}   // namespace qk::test
