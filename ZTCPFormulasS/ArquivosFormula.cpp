/*
 * Keeps formulas in three files: fixed-size records, the NUL-terminated texts they point to by
 * byte offset, and a four-byte count of deleted records. Abrir must succeed before the other
 * operations are used. Adding appends a text and then the record that points to it, rewriting
 * reuses the text's old place when the new one fits, and deleting sets a flag and raises the
 * count, so records never move. Each operation seeks before it reads or writes, since the file
 * pointers are shared by all of them, and the first error ends it.
 */
#include "ZTCPFormulasS/ArquivosFormula.h"

#include "platform/win/Records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

using qk::platform::FileDisposition;
using qk::platform::FileHandle;
using qk::platform::FileOrigin;
using qk::platform::FileOptions;
using qk::platform::FileShare;

namespace {

// This is also the distance between records on disk, so a change in the structure's size would
// make existing files unreadable.
constexpr DWORD TAMANHO_REGISTRO = sizeof(REG_CPFORMUL);

// Joins the step that failed with the system's error code; when that code is zero, retorno is
// ignored and the result is a success.
ResultadoFormulas Resultado(DWORD erroSistema, std::int16_t retorno)
{
    if (erroSistema == 0)
        return {};
    return {retorno, erroSistema};
}

ResultadoFormulas Posiciona(FileHandle& arquivo, LONGLONG distancia, FileOrigin origem, LONGLONG* posicao = nullptr)
{
    return Resultado(arquivo.Seek(distancia, origem, posicao), RF_ERRO_POSICIONAR);
}

// A read that meets the end of the file still succeeds with fewer bytes, so callers must look at
// lidos.
ResultadoFormulas Le(FileHandle& arquivo, void* dados, DWORD tamanho, DWORD& lidos)
{
    return Resultado(arquivo.Read(dados, tamanho, lidos), RF_ERRO_LER);
}

ResultadoFormulas Grava(FileHandle& arquivo, const void* dados, DWORD tamanho, DWORD& gravados)
{
    return Resultado(arquivo.Write(dados, tamanho, gravados), RF_ERRO_GRAVAR);
}

ResultadoFormulas Descarrega(FileHandle& arquivo)
{
    return Resultado(arquivo.Flush(), RF_ERRO_DESCARREGAR);
}

// Writes the bytes where the file pointer stands and flushes them.
ResultadoFormulas GravaEDescarrega(FileHandle& arquivo, const void* dados, std::size_t tamanho)
{
    DWORD gravados = 0;
    if (auto r = Grava(arquivo, dados, static_cast<DWORD>(tamanho), gravados); !r.Ok())
        return r;
    return Descarrega(arquivo);
}

// Writes a record where the file pointer stands and flushes it: a write that reached the
// file with fewer than 56 bytes gives `incompleto`.
ResultadoFormulas GravaRegistro(FileHandle& arquivo, const REG_CPFORMUL& registro, std::int16_t incompleto)
{
    DWORD gravados = 0;
    if (auto r = Grava(arquivo, &registro, TAMANHO_REGISTRO, gravados); !r.Ok())
        return r;
    if (gravados < TAMANHO_REGISTRO)
        return {incompleto, static_cast<DWORD>(ERROR_DISK_FULL)};
    return Descarrega(arquivo);
}

// The end of "CPFormul.des", where a text is appended: a record can point at it only
// within the 32 bits of its text offset.
ResultadoFormulas PosicionaFimDosTextos(FileHandle& textos, LONGLONG& fim)
{
    if (auto r = Posiciona(textos, 0, FileOrigin::End, &fim); !r.Ok())
        return r;
    // An offset of 4,294,967,295 is still accepted; one byte more is refused before anything is
    // written, as the cast to posdes would wrap to the start of the file.
    if (fim > static_cast<LONGLONG>(std::numeric_limits<std::uint32_t>::max()))
        return {RF_ERRO_POSICIONAR, ERROR_FILE_TOO_LARGE};
    return {};
}

// A text and its NUL, as "CPFormul.des" holds it: never longer than a read gives back.
std::string TextoGravado(const std::string& texto)
{
    // Without a NUL, find gives npos and the minimum picks the maximum length. Thus 600 characters
    // are stored as 511 and a NUL, 512 bytes in all, while "A+B" takes 4.
    std::string gravado = texto.substr(0, std::min(texto.find('\0'), FORMULA_TEXTO_MAXIMO));
    gravado.push_back('\0');
    return gravado;
}

}   // namespace

DWORD CArquivosFormula::AbreArquivo(const std::string& pasta, const char* nome, FileDisposition modo,
                                    FileHandle& arquivo)
{
    FileOptions opcoes;
    opcoes.sequential = true;
    // The folder and the name are joined with nothing between them, so the separator must already
    // be in one of them. Sharing for reading and writing lets other writers keep the same files
    // open.
    return arquivo.Open(pasta + nome, modo, FileShare::ReadWrite, opcoes);
}

ResultadoFormulas CArquivosFormula::Abrir(const std::string& pasta)
{
    // The files are opened into locals and moved to the members only when all three have opened,
    // so a failure leaves the object with the handles it had.
    std::array<FileHandle, 3> novos;
    const std::array<const char*, 3> nomes = {ARQUIVO_REGISTROS, ARQUIVO_TEXTOS, ARQUIVO_EXCLUIDOS};
    for (std::size_t i = 0; i < novos.size(); ++i) {
        if (const DWORD erro = AbreArquivo(pasta, nomes[i], FileDisposition::OpenAlways, novos[i]))
            return {RF_ERRO_ABRIR, erro};
    }
    registros_ = std::move(novos[0]);
    textos_ = std::move(novos[1]);
    excluidos_ = std::move(novos[2]);
    return {};
}

ResultadoFormulas CArquivosFormula::Fechar()
{
    ResultadoFormulas resultado;
    // A failure does not stop the loop: the remaining files are closed as well, and the first
    // error is the one returned.
    for (FileHandle* arquivo : {&registros_, &textos_, &excluidos_}) {
        const DWORD erro = arquivo->Close();
        if (erro != 0 && resultado.Ok())
            resultado = {RF_ERRO_FECHAR, erro};
    }
    return resultado;
}

bool CArquivosFormula::Abertos() const
{
    return registros_.IsOpen() && textos_.IsOpen() && excluidos_.IsOpen();
}

// Success with lido false means that no whole record stands at that position, as at the end of the
// file; registro is then left as it was.
ResultadoFormulas CArquivosFormula::LerRegistro(LONGLONG posicao, REG_CPFORMUL& registro, bool& lido)
{
    lido = false;
    if (auto r = Posiciona(registros_, posicao, FileOrigin::Begin); !r.Ok())
        return r;
    REG_CPFORMUL lendo{};
    DWORD lidos = 0;
    if (auto r = Le(registros_, &lendo, TAMANHO_REGISTRO, lidos); !r.Ok())
        return r;
    if (lidos == TAMANHO_REGISTRO) {
        registro = lendo;
        lido = true;
    }
    return {};
}

// Reads from offset 0 in steps of one record until a whole one is no longer there: a 140-byte file
// gives the records at 0 and 56 and stops at 112, where 28 bytes remain. Deleted records are
// included, so callers must test their flag. An error empties the list, so a partial one is never
// returned.
ResultadoFormulas CArquivosFormula::LerRegistros(std::vector<RegistroFormula>& registros)
{
    registros.clear();
    for (LONGLONG posicao = 0;; posicao += TAMANHO_REGISTRO) {
        RegistroFormula lendo;
        lendo.posicao = posicao;
        bool lido = false;
        if (auto r = LerRegistro(posicao, lendo.registro, lido); !r.Ok()) {
            registros.clear();
            return r;
        }
        if (!lido)
            return {};
        registros.push_back(lendo);
    }
}

ResultadoFormulas CArquivosFormula::LerTexto(std::uint32_t posdes, std::string& texto)
{
    texto.clear();
    if (auto r = Posiciona(textos_, posdes, FileOrigin::Begin); !r.Ok())
        return r;
    std::array<char, LEITURA_TEXTO> buffer{};
    DWORD lidos = 0;
    if (auto r = Le(textos_, buffer.data(), static_cast<DWORD>(buffer.size()), lidos); !r.Ok())
        return r;
    // A text without its NUL in the 512 bytes (a damaged file) is cut at 511 characters.
    const std::size_t limite = std::min<std::size_t>(lidos, FORMULA_TEXTO_MAXIMO);
    // The length is searched only within the bytes read, so an offset at the end of the file gives
    // an empty text.
    texto.assign(buffer.data(), qk::FixedTextLength(buffer.data(), limite));
    return {};
}

// The text is flushed before the record is written, so a failure between the two leaves an unused
// text and not a record that points at nothing. posicao is set only on success, but registro
// already carries its new offset when the record's own write fails.
ResultadoFormulas CArquivosFormula::IncluirFormula(REG_CPFORMUL& registro, const std::string& texto, LONGLONG& posicao)
{
    LONGLONG fimTextos = 0;
    if (auto r = PosicionaFimDosTextos(textos_, fimTextos); !r.Ok())
        return r;
    ULONGLONG tamanho = 0;
    if (const DWORD erro = registros_.Size(tamanho))
        return {RF_ERRO_POSICIONAR, erro};
    // A record torn by a failed write at the end of the file is overwritten, so that every
    // record stays on its 56-byte boundary.
    const auto fimRegistros = static_cast<LONGLONG>(tamanho - tamanho % TAMANHO_REGISTRO);
    if (auto r = Posiciona(registros_, fimRegistros, FileOrigin::Begin); !r.Ok())
        return r;

    const std::string gravado = TextoGravado(texto);
    if (auto r = GravaEDescarrega(textos_, gravado.data(), gravado.size()); !r.Ok())
        return r;

    registro.posdes = static_cast<std::uint32_t>(fimTextos);
    registro.reserva = 0;
    if (auto r = GravaRegistro(registros_, registro, RF_INCOMPLETO_NOVO); !r.Ok())
        return r;
    posicao = fimRegistros;
    return {};
}

// tamanhoGravado must be the length of the text now on disk, without its NUL: a larger value would
// let the new text run over the one stored after it. registro must still hold the old text's
// offset, and it receives the new one if the text moves.
ResultadoFormulas CArquivosFormula::RegravarFormula(REG_CPFORMUL& registro, LONGLONG posicao,
                                                    std::size_t tamanhoGravado, const std::string& texto)
{
    if (auto r = Posiciona(textos_, registro.posdes, FileOrigin::Begin); !r.Ok())
        return r;
    // Both seeks come before the first write, so a failure here leaves both files unchanged. The
    // record file's pointer then stays in place while the text file is written.
    if (auto r = Posiciona(registros_, posicao, FileOrigin::Begin); !r.Ok())
        return r;

    const std::string gravado = TextoGravado(texto);
    LONGLONG posdes = registro.posdes;
    // With 10 characters stored, a text of 7 is written over the old one, its NUL hiding what
    // remains. One of 12 does not fit: 11 zeros cover the old text and its NUL, and the new text
    // goes to the end.
    if (gravado.size() - 1 > tamanhoGravado) {
        // The old place is too small: blank it and put the text at the end.
        const std::string zeros(std::min(tamanhoGravado, FORMULA_TEXTO_MAXIMO) + 1, '\0');
        if (auto r = GravaEDescarrega(textos_, zeros.data(), zeros.size()); !r.Ok())
            return r;
        if (auto r = PosicionaFimDosTextos(textos_, posdes); !r.Ok())
            return r;
    }
    if (auto r = GravaEDescarrega(textos_, gravado.data(), gravado.size()); !r.Ok())
        return r;

    registro.posdes = static_cast<std::uint32_t>(posdes);
    registro.reserva = 0;
    return GravaRegistro(registros_, registro, RF_INCOMPLETO_GRAVAR);
}

// The record and its text keep their places, so the positions of other records stay valid. The
// record is read again from disk, so that the flag is added to its present contents and not to a
// caller's older copy.
ResultadoFormulas CArquivosFormula::ExcluirFormula(LONGLONG posicao)
{
    REG_CPFORMUL registro{};
    bool lido = false;
    if (auto r = LerRegistro(posicao, registro, lido); !r.Ok())
        return r;
    if (!lido)
        return {RF_ERRO_LER, ERROR_HANDLE_EOF};   // no whole record there to delete
    if (FormulaExcluida(registro))
        return {};   // already deleted and counted by another writer

    registro.flags |= FORMULA_EXCLUIDA;
    // The read moved the pointer past the record, so without this seek the flagged copy would
    // overwrite the next one.
    if (auto r = Posiciona(registros_, posicao, FileOrigin::Begin); !r.Ok())
        return r;
    if (auto r = GravaRegistro(registros_, registro, RF_INCOMPLETO_EXCLUIR); !r.Ok())
        return r;

    // The count is raised only after the flag is on disk, and from the value now in the file, so
    // deletions counted earlier by other writers are kept.
    std::uint32_t excluidos = 0;
    if (auto r = LerExcluidos(excluidos); !r.Ok())
        return r;
    ++excluidos;
    // The lowest byte goes first, whatever the machine's own byte order, to match LerExcluidos: a
    // count of 258 is stored as 2, 1, 0, 0.
    const std::array<std::uint8_t, 4> bytes = {
        static_cast<std::uint8_t>(excluidos), static_cast<std::uint8_t>(excluidos >> 8),
        static_cast<std::uint8_t>(excluidos >> 16), static_cast<std::uint8_t>(excluidos >> 24)};
    if (auto r = Posiciona(excluidos_, 0, FileOrigin::Begin); !r.Ok())
        return r;
    return GravaEDescarrega(excluidos_, bytes.data(), bytes.size());
}

ResultadoFormulas CArquivosFormula::TamanhoRegistros(ULONGLONG& tamanho)
{
    return Resultado(registros_.Size(tamanho), RF_ERRO_TAMANHO);
}

ResultadoFormulas CArquivosFormula::HoraGravacao(ULONGLONG& hora)
{
    return Resultado(registros_.LastWriteTime(hora), RF_ERRO_HORA);
}

ResultadoFormulas CArquivosFormula::LerExcluidos(std::uint32_t& excluidos)
{
    excluidos = 0;
    if (auto r = Posiciona(excluidos_, 0, FileOrigin::Begin); !r.Ok())
        return r;
    std::array<std::uint8_t, 4> bytes{};
    DWORD lidos = 0;
    if (auto r = Le(excluidos_, bytes.data(), static_cast<DWORD>(bytes.size()), lidos); !r.Ok())
        return r;
    // Bytes missing from a short file count as zero.
    excluidos = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return {};
}

// Gives the number of formulas not deleted, worked out from the file size and the deleted count
// without reading the records; on an error quantidade is zero.
ResultadoFormulas CArquivosFormula::NumeroRegistros(std::int32_t& quantidade)
{
    quantidade = 0;
    ULONGLONG tamanho = 0;
    if (auto r = TamanhoRegistros(tamanho); !r.Ok())
        return r;
    std::uint32_t excluidos = 0;
    if (auto r = LerExcluidos(excluidos); !r.Ok())
        return r;
    // A count that does not fit the records (a damaged or foreign file) must never give a
    // negative number of formulas, which callers size their lists by.
    const ULONGLONG registros = std::min<ULONGLONG>(tamanho / TAMANHO_REGISTRO, std::numeric_limits<std::int32_t>::max());
    // A file of 560 bytes holds 10 records: with 3 deleted the result is 7, and with a count of 12
    // the subtraction is held to 10 and gives 0.
    quantidade = static_cast<std::int32_t>(registros - std::min<ULONGLONG>(excluidos, registros));
    return {};
}
