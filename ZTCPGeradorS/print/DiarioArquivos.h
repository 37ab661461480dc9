// The process's journal of the output files it created: a server that crashed (or was
// killed) never releases its objects, so the reports no client fetched would stay in the
// shared reports folder for ever. Each serving process writes, in the user's runtime folder,
// "ZTCPGeradorS-<pid>.arquivos" with one line per created file (its identity and name) and
// holds a lock on it while it lives; the next server to start deletes the files of every
// journal whose process is gone, while each name is still the very file its journal names,
// then the journal itself.
#pragma once

#include <cstdint>
#include <string>

namespace DiarioArquivos {

// The identity of a created file after the engine's last write to it.
struct Identidade {
    std::uint64_t dispositivo = 0;
    std::uint64_t inode = 0;
    std::int64_t mudanca = 0;   // status change time in ns
};

// Starts this process's journal in `pasta` (once; nothing is journalled before). False when
// it cannot be created: the server serves all the same, without it.
bool Abre(const std::string& pasta);
// Ends this process's journal (its files are the objects' own business from now on).
void Fecha();

// Whether `caminho` is still the very regular file of `identidade` (not a link, not a file
// made later under the name).
bool MesmoArquivo(const std::string& caminho, const Identidade& identidade);

// Journals one created file (nothing when no journal is open).
void Anota(const std::string& caminho, const Identidade& identidade);

// Deletes what the journals in `pasta` of processes that are gone name, and those journals.
// The number of files deleted.
int Varre(const std::string& pasta);

}   // namespace DiarioArquivos
