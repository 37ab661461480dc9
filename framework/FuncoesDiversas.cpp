/*
 * Helpers that keep no state between calls: they open and size files, lay numbers and times into
 * text and read them back, and grow raw arrays. The file calls share one failure path: errno
 * becomes a Win32 error number, which is stored with a framework code through whichever output
 * pointers the caller gave. The text writers fill caller-owned buffers whose sizes the header
 * fixes, and they accept a null buffer.
 */
#include "framework/FuncoesDiversas.h"

#include "platform/win/Hooks.h"
#include "platform/win/Records.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Looks only at the part before the last slash. A name without a slash lies in the current
// directory, which is taken to exist.
bool PastaExiste(const std::string& caminho)
{
    const auto barra = caminho.rfind('/');
    if (barra == std::string::npos)
        return true;
    struct stat info {};
    // For a path such as "/x" the part before the slash is empty, and stat on an empty path fails,
    // so the root is named explicitly.
    return ::stat(barra == 0 ? "/" : caminho.substr(0, barra).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Informa(WORD* codigo, DWORD* erroSistema, WORD valorCodigo, DWORD valorErro)
{
    if (codigo)
        *codigo = valorCodigo;
    if (erroSistema)
        *erroSistema = valorErro;
}

}   // namespace

namespace qk {

// Several errno values fold into one Win32 number, so the mapping can't be reversed. ENOENT always
// gives "file not found" here; AbreArquivoModo refines it when the folder is what is missing.
DWORD ErroWin32(int numero)
{
    switch (numero) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return 4;     // ERROR_TOO_MANY_OPEN_FILES
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC: return 112;   // ERROR_DISK_FULL
    case ENAMETOOLONG: return 206;   // ERROR_FILENAME_EXCED_RANGE
    case ENOTEMPTY: return 145;      // ERROR_DIR_NOT_EMPTY
    default: return ERROR_INVALID_PARAMETER;
    }
}

}   // namespace qk

bool AbreArquivoModo(WORD* codigo, DWORD* erroSistema, int* arquivo, const char* pasta,
                     const char* nome, char modo)
{
    // Set before anything can fail, so every failing return leaves -1 in the caller's handle.
    if (arquivo)
        *arquivo = -1;
    // No separator is inserted, so the folder must bring its own trailing slash: "/tmp" and
    // "a.dat" would give "/tmpa.dat".
    const std::string caminho = std::string(pasta ? pasta : "") + (nome ? nome : "");

    int flags = O_RDWR | O_CLOEXEC;
    switch (modo) {
    case 'A': break;
    case 'T':
    case 'D': flags |= O_CREAT | O_TRUNC; break;
    default: flags |= O_CREAT; break;
    }
    const int fd = ::open(caminho.c_str(), flags, 0666);
    if (fd < 0) {
        // Saved at once, because the stat inside PastaExiste may overwrite errno.
        const int numero = errno;
        DWORD erro = qk::ErroWin32(numero);
        // The system tells a missing folder from a missing file.
        if (numero == ENOENT && !PastaExiste(caminho))
            erro = ERROR_PATH_NOT_FOUND;
        Informa(codigo, erroSistema, CODIGO_ERRO_ABERTURA, erro);
        return false;
    }
    // Delete on close: the name goes now, the data when the last descriptor is closed.
    if (modo == 'D')
        ::unlink(caminho.c_str());
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Success clears only the system error; *codigo keeps whatever the caller had in it.
    if (erroSistema)
        *erroSistema = ERROR_SUCCESS;
    if (arquivo)
        *arquivo = fd;
    else
        ::close(fd);   // nobody would ever close it
    return true;
}

// On success neither output is written, so the caller must not read them as a fresh result.
DWORD TamanhoArquivo(WORD* codigo, DWORD* erroSistema, int arquivo)
{
    struct stat info {};
    if (::fstat(arquivo, &info) != 0) {
        const int numero = errno;
        Informa(codigo, erroSistema, CODIGO_ERRO_TAMANHO, qk::ErroWin32(numero));
        return TAMANHO_ARQUIVO_INVALIDO;
    }
    // A file of 4 GiB plus 10 bytes reports 10.
    return static_cast<DWORD>(static_cast<std::uint64_t>(info.st_size) & 0xFFFFFFFFu);
}

char* FormataComMascara(char* saida, LONGLONG valor, const char* mascara)
{
    if (!saida)
        return saida;
    const std::string digitos = std::to_string(valor);
    const std::string modelo = mascara ? mascara : "";
    std::string texto;
    std::size_t d = 0;
    std::size_t m = 0;
    // Filling runs from the left and stops when digits or mask run out, so digits beyond the mask
    // are dropped. A '.' consumes itself and the placeholder after it: 1234 in "#.###" gives
    // "1.234". A minus sign takes a place like a digit.
    while (d < digitos.size() && m < modelo.size()) {
        if (modelo[m] == '.') {
            texto += '.';
            m += 2;
        } else {
            m += 1;
        }
        texto += digitos[d++];
    }
    qk::CopyFixedText(saida, TAMANHO_TEXTO_MASCARA, texto.c_str());
    return saida;
}

LONGLONG LeNumeroDigitos(const char* texto)
{
    // The digits are read as a signed 64-bit number; more than it holds saturates.
    constexpr int kDigitosMaximos = 51;
    std::string digitos;
    // Signs and separators vanish, so the result is never negative: "-1.234,56" gives 123456.
    for (const char* p = texto; p && *p && digitos.size() < kDigitosMaximos; ++p)
        if (*p >= '0' && *p <= '9')
            digitos += *p;
    if (digitos.empty())
        return 0;
    return std::strtoll(digitos.c_str(), nullptr, 10);
}

bool AumentaVetor(void** vetor, WORD tamanhoElemento, WORD acrescimo, WORD* quantidade)
{
    if (!vetor || !quantidade)
        return false;
    const std::size_t novaQuantidade = std::size_t(*quantidade) + acrescimo;
    if (novaQuantidade > 0xFFFF)
        return false;
    // The new block is filled before the old one is freed, so a failed allocation leaves the
    // caller's array intact. The minimum of 1 avoids a zero-sized request, whose result may be
    // null and would look like a failure.
    void* novo = std::calloc(novaQuantidade ? novaQuantidade : 1, tamanhoElemento ? tamanhoElemento : 1);
    if (!novo)
        return false;
    if (*vetor && *quantidade && tamanhoElemento)
        std::memcpy(novo, *vetor, std::size_t(*quantidade) * tamanhoElemento);
    // The elements now live at a new address; pointers kept into the old array are invalid from
    // here on.
    std::free(*vetor);
    *vetor = novo;
    *quantidade = static_cast<WORD>(novaQuantidade);
    return true;
}

LONG DigitoModulo11(LONG valor)
{
    // 0 is "no code"; a negative code has no check digit either.
    if (valor <= 0)
        return 0;
    char texto[16];
    // Padding to five digits lines short codes up with the weights: 123 becomes "00123", the sum
    // is 6*1 + 5*2 + 4*3 = 28, 28 % 11 = 6, the digit is 5 and the result 1235.
    std::snprintf(texto, sizeof texto, "%05ld", static_cast<long>(valor));
    texto[5] = '\0';   // a longer code keeps its first five digits
    static constexpr int kPesos[5] = {8, 7, 6, 5, 4};
    int soma = 0;
    for (int i = 0; i < 5; ++i)
        soma += kPesos[i] * (texto[i] - '0');
    // The remainder lies in 0..10, so this gives 1..11. The two values that are not a single digit
    // are replaced: remainder 0 yields 1 and remainder 1 yields 0.
    int digito = 11 - soma % 11;
    if (digito == 11)
        digito = 1;
    else if (digito == 10)
        digito = 0;
    return std::atol(texto) * 10 + digito;
}

LONG SegundosDoDia()
{
    const std::time_t agora = std::chrono::system_clock::to_time_t(qk::platform::Now());
    std::tm local {};
    if (!localtime_r(&agora, &local))
        return 0;
    // This is the wall-clock reading, not elapsed time, so the two differ after a daylight-saving
    // change that day.
    return (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
}

int SegundosParaTexto(LONG segundos, char* texto)
{
    if (!texto)
        return 0;
    // 3725 splits into 1 hour, 2 minutes and 5 seconds. Division truncates toward zero, so -30 has
    // zero hours and minutes and is caught only by its negative remainder.
    const LONG horas = segundos / 60 / 60;
    const LONG minutos = (segundos - horas * 3600) / 60;
    const LONG resto = segundos - horas * 3600 - minutos * 60;
    // The platform's time formatter refuses a time that is not one of a day.
    if (horas < 0 || horas > 23 || minutos < 0 || resto < 0) {
        texto[0] = '\0';
        return 0;
    }
    const int escritos = std::snprintf(texto, TAMANHO_TEXTO_HORA, "%02ld:%02ld:%02ld",
                                       static_cast<long>(horas), static_cast<long>(minutos),
                                       static_cast<long>(resto));
    return escritos + 1;
}

LONG TextoParaSegundos(const char* texto, LONG* segundos)
{
    // Characters 1-2, 4-5 and 7-8, each read as a C integer; a short text reads 0 there.
    auto campo = [texto](std::size_t inicio) {
        char parte[3] = {};
        if (texto) {
            const std::size_t tamanho = std::strlen(texto);
            for (std::size_t i = 0; i < 2 && inicio + i < tamanho; ++i)
                parte[i] = texto[inicio + i];
        }
        return static_cast<LONG>(std::atoi(parte));
    };
    // Fields are found by position, whatever the separators are, and no range is checked:
    // "01:02:05" gives 3725, and "00:90:00" gives 5400.
    const LONG total = campo(0) * 3600 + campo(3) * 60 + campo(6);
    if (segundos)
        *segundos = total;
    return total;
}

void SeparaLinhas(const char* texto, char* linha1, char* linha2, char* linha3)
{
    char* linhas[3] = {linha1, linha2, linha3};
    std::size_t tamanhos[3] = {};
    // Clearing the whole buffer supplies the terminating NUL for the copy below, which never
    // writes one, and leaves unused lines empty.
    for (char* linha : linhas)
        if (linha)
            std::memset(linha, 0, TAMANHO_LINHA_SEPARADA);
    int atual = 0;
    for (const char* p = texto; p && *p; ++p) {
        if (*p == '\r')
            continue;
        // Only the first two line feeds advance; later ones are skipped, so "a\nb\nc\nd" ends as
        // "a", "b" and "cd". A null buffer still counts as its line, and its text is discarded.
        if (*p == '\n' && atual < 2) {
            ++atual;
            continue;
        }
        if (*p == '\n')
            continue;
        // Each buffer keeps at most 254 characters and its NUL; the rest is dropped.
        if (linhas[atual] && tamanhos[atual] + 1 < TAMANHO_LINHA_SEPARADA)
            linhas[atual][tamanhos[atual]++] = *p;
    }
}

void TraceRegistro(const void*)
{
}
