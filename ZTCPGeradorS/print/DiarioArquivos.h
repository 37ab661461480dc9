// The process's journal of the output files it created: a server that crashed (or was
// killed) never releases its objects, so the reports no client fetched would stay in the
// shared reports folder for ever. Each serving process writes, in the user's runtime folder,
// "ZTCPGeradorS-<pid>.arquivos" and holds a lock on it while it lives. The journal names the
// reports folder ("P <folder>", the folder's own path without links) and then each file
// created in it ("A <device> <inode> <birth> <change> <name>"); the next server to start
// deletes the files of every journal whose process is gone, then the journal itself.
//
// The sweep deletes only what the server itself makes: a report file's name (see
// NomeDeRelatorio) directly inside the folder its journal names, reached from the root
// without following any link, and only while that name is still the very file journalled.
// A file is known by its device, inode and birth time, which the engine's later writes do
// not change (a crash in the middle of a report leaves a file that is still known); a file
// made later on a freed inode is born later. Where the file system keeps no birth time the
// status-change time stands in for it, which later writes do change: such a file is then
// left, never a wrong one deleted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace DiarioArquivos {

// The identity of a created file.
struct Identidade {
    std::uint64_t dispositivo = 0;
    std::uint64_t inode = 0;
    std::int64_t mudanca = 0;   // status change time in ns
    std::int64_t criacao = 0;   // birth time in ns; 0 when the file system keeps none
};

// The identity of the open file `descritor`; none when it cannot be read.
std::optional<Identidade> IdentidadeDe(int descritor);

// Whether `nome` has a form the print engine gives its output files: "CPRel", the report
// code (up to four characters), the time "HHmmss" and its milliseconds (one to three digits),
// then ".txt" or ".err" (the map file's code is "MAP"). A plain name: no '/' in it.
bool NomeDeRelatorio(std::string_view nome);

// Starts this process's journal in `pasta` (once; nothing is journalled before). False when
// it cannot be created: the server serves all the same, without it.
bool Abre(const std::string& pasta);
// Ends this process's journal (its files are the objects' own business from now on).
void Fecha();

// Whether `caminho` is still the very regular file of `identidade` (not a link, not a file
// made later under the name): the same birth time when it is known, else the same change time.
bool MesmoArquivo(const std::string& caminho, const Identidade& identidade);

// Journals one created file (nothing when no journal is open, or when the file's folder
// cannot be resolved).
void Anota(const std::string& caminho, const Identidade& identidade);

// Deletes what the journals in `pasta` of processes that are gone name, and those journals.
// The number of files deleted.
int Varre(const std::string& pasta);

}   // namespace DiarioArquivos
