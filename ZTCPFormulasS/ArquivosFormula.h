// The three files of a company's formulas, in the company's data folder:
//   "CPFormul.dat"  one 56-byte REG_CPFORMUL per formula, appended and never moved: a
//                   deleted formula keeps its place with its deleted bit set, so a
//                   record's byte offset names it for the life of the file;
//   "CPFormul.des"  the formula texts, each NUL-terminated, appended at the end; a record
//                   points at its text; no header, no free list;
//   "CPFormul.del"  a 32-bit little-endian count at offset 0 of the records marked deleted
//                   (an empty file counts 0).
// All three are opened for reading and writing, shared with other processes, created when
// missing. Writers of different processes exclude each other with the lock file
// (CMarcaArquivo) around every change; readers take no lock.
//
// Each operation stops at the first failing system call and reports the store's code for
// it (RetornosFormulas.h) with the call's error. A change that fails halfway leaves the
// files as they are: a text may have been appended without its record, which wastes space
// but harms no record.
#pragma once

#include "idl/formulas/RegistrosFormula.h"
#include "idl/formulas/RetornosFormulas.h"
#include "platform/win/FileHandle.h"

#include <cstdint>
#include <string>
#include <vector>

// A stored record and its byte offset in "CPFormul.dat".
struct RegistroFormula {
    LONGLONG posicao = 0;
    REG_CPFORMUL registro{};
};

class CArquivosFormula {
public:
    static constexpr const char* ARQUIVO_REGISTROS = "CPFormul.dat";
    static constexpr const char* ARQUIVO_TEXTOS = "CPFormul.des";
    static constexpr const char* ARQUIVO_EXCLUIDOS = "CPFormul.del";
    // Bytes read at a text's offset; the text is what stands before its NUL.
    static constexpr std::size_t LEITURA_TEXTO = 512;

    // Opens a file of the folder: the folder text (ending with '/' when not empty) followed
    // by the name, for reading and writing, shared for reading and writing, hinted for
    // sequential access. Returns 0 or the system error.
    static DWORD AbreArquivo(const std::string& pasta, const char* nome, qk::platform::FileDisposition modo,
                             qk::platform::FileHandle& arquivo);

    // Opens "CPFormul.dat", "CPFormul.des" and "CPFormul.del" in that order, creating what is
    // missing. The first failure gives 2 with its error, and the files this object held
    // before stay open as they were; on success they are replaced by the new ones.
    ResultadoFormulas Abrir(const std::string& pasta);
    // Closes the files that are open; 3 with the first error in file order when a close
    // fails (the files are released all the same).
    ResultadoFormulas Fechar();
    bool Abertos() const;

    // The 56 bytes at `posicao` of "CPFormul.dat": `lido` false when fewer remain (the end
    // of the file). 8, 9; a position before the start of the file fails the seek.
    ResultadoFormulas LerRegistro(LONGLONG posicao, REG_CPFORMUL& registro, bool& lido);
    // Every whole record of "CPFormul.dat" with its offset, in file order, deleted ones
    // included. 8, 9.
    ResultadoFormulas LerRegistros(std::vector<RegistroFormula>& registros);
    // The text at `posdes` of "CPFormul.des": 512 bytes read there, the text up to its NUL,
    // at most 511 characters (empty past the end of the file). 8, 9.
    ResultadoFormulas LerTexto(std::uint32_t posdes, std::string& texto);

    // Appends a formula: its text (at most 511 characters) and NUL at the end of
    // "CPFormul.des", then the record with that text offset at the end of "CPFormul.dat";
    // `registro.posdes` and `posicao` tell where they went. 8, 10, 11, 5.
    ResultadoFormulas IncluirFormula(REG_CPFORMUL& registro, const std::string& texto, LONGLONG& posicao);
    // Rewrites the formula whose record stands at `posicao` and whose text, as last read or
    // written, is `tamanhoGravado` characters long at `registro.posdes`. A text that is not
    // longer is rewritten in place; a longer one blanks the old text with zero bytes (old
    // length + 1) and is appended, and `registro.posdes` follows it. The record overwrites
    // the one at `posicao`. 8, 10, 11, 6.
    ResultadoFormulas RegravarFormula(REG_CPFORMUL& registro, LONGLONG posicao, std::size_t tamanhoGravado,
                                      const std::string& texto);
    // Sets the deleted bit of the record at `posicao` in place and adds one to the count of
    // "CPFormul.del". A record that another writer deleted meanwhile is not counted twice.
    // 8, 9, 10, 11, 7.
    ResultadoFormulas ExcluirFormula(LONGLONG posicao);

    // Size of "CPFormul.dat" (12) and its last-write time on the FILETIME scale (13).
    ResultadoFormulas TamanhoRegistros(ULONGLONG& tamanho);
    ResultadoFormulas HoraGravacao(ULONGLONG& hora);
    // The count of "CPFormul.del". 8, 9.
    ResultadoFormulas LerExcluidos(std::uint32_t& excluidos);
    // Live formulas: whole records of "CPFormul.dat" less the deleted count, never below 0
    // nor above the number of records. 12, 8, 9.
    ResultadoFormulas NumeroRegistros(std::int32_t& quantidade);

private:
    qk::platform::FileHandle registros_;   // "CPFormul.dat"
    qk::platform::FileHandle textos_;      // "CPFormul.des"
    qk::platform::FileHandle excluidos_;   // "CPFormul.del"
};
