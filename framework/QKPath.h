// Path and file utilities of the framework: joining and splitting paths, extensions,
// drives, the administrative-share form of a path on another machine, existence and write
// tests, temporary files, moving a file, deleting a folder tree, the folder browser that
// remembers the last folder, and the CRC-32 of a byte block.
//
// Paths on this machine use '/' as their separator. Two kinds of text keep the Windows
// form with '\': registry key paths (joined by qk::JuntaComSeparador with '\'), and the
// share form of a path on another machine (QKMakeRemotePath), a text handed to that
// machine, never opened here. QKGetDrive reads either separator.
//
// A null pointer stands for an absent text. The text operations never fail; the file
// operations report through their results and show nothing.
#pragma once

#include "platform/win/WinTypes.h"

#include <functional>
#include <string>

namespace qk {

constexpr char kSeparadorPasta = '/';
constexpr char kSeparadorChave = '\\';

// folder and name with exactly one separator between them (unless the name begins with two):
// an absent or empty folder gives the name, an absent name the folder.
std::string JuntaComSeparador(const char* pasta, const char* nome, char separador);

// A folder completed with the separator: appended when the text is not empty and does not
// end with one; an empty text stays empty.
std::string& CompletaPasta(std::string& pasta);

// The folder browser: shown with the initial folder selected; true with the chosen folder,
// false when the user cancels. No browser exists here by default: every call is a cancel.
// Tests (and a program with a user interface) install their own; an empty function restores
// the default.
using NavegadorPastas = std::function<bool(const std::string& inicial, std::string& escolhida)>;
void SetNavegadorPastas(NavegadorPastas navegador);

}   // namespace qk

std::string QKJoinPath(const char* folder, const char* name);
// The report server's own copy of the same join.
std::string JuntaCaminho(const char* pasta, const char* nome);

// "\\machine\path" with each ':' of the path made '$' ("C:\Dados" on SRV gives
// "\\SRV\C$\Dados"); a path already in share form has its server replaced. An empty machine
// gives the path unchanged.
std::string QKMakeRemotePath(const char* machine, const char* path);

// path with its extension replaced (or added); empty when either is absent or the path is
// empty. The extension may be given with or without its '.'.
std::string QKChangeExtension(const char* path, const char* extension);

std::string QKGetFolderOfPath(const char* path);   // up to and including the last '/'
std::string QKGetExtension(const char* path);      // after the last '.' of the file name
BOOL QKHasExtension(const char* path);
std::string QKGetFileName(const char* path);       // after the last '/'
std::string QKGetFileTitle(const char* path);      // the file name without its extension
// "C:" and the separator after it, or "\\server\" of a share; empty when neither.
std::string QKGetDrive(const char* path);

// The folder for temporary files, ending with '/' (empty when it does not fit in MAX_PATH).
std::string QKGetTempPath();
// Creates an empty file with a unique name in QKGetTempPath, beginning with the prefix
// ("QK" when absent); its full name, or empty when it could not be created.
std::string QKGetTempFileName(const char* prefix = nullptr);

// Creates every missing folder of the path; the last component is a folder only when the
// path ends with '/'.
BOOL QKMakeSureFolderExists(const char* path);
// The file or folder can be opened for reading.
BOOL QKPathExists(const char* path);
// FALSE only when the file is not there; a file that exists but cannot be opened for
// reading and writing (a folder, say) counts as existing.
BOOL QKFileExists(const char* path);
// A folder can be written when a file can be created in it (a test file "DF0001.tmp",
// removed afterwards unless it was there before); a file when it can be opened for writing.
BOOL QKCanWrite(const char* path);
// Copies source to destination (failing when the destination exists and failIfExists is
// TRUE), then deletes the source; FALSE when the copy fails, else whether the source went.
BOOL QKMoveFile(const char* source, const char* destination, BOOL failIfExists);
// Deletes the folder with everything in it: 0, or 0x80070000 ORed with the Win32 error of
// the first deletion that failed. A symbolic link inside is removed, never followed.
HRESULT QKDeleteFolderTree(const char* folder);
// Shows the folder browser at the remembered folder; the chosen folder (the remembered one
// when the user cancels), remembered for the next call.
std::string QKBrowseForFolder();

// The reflected CRC-32 of IEEE 802.3 (polynomial 0xEDB88320), from the start value, with no
// inversion before or after: the usual CRC-32 is ~QKCrc32(p, n, 0xFFFFFFFF).
DWORD QKCrc32(const void* bytes, DWORD length, DWORD start = 0);
