// The suite's folders as the installation keeps them in the registry (HKEY_LOCAL_MACHINE):
//
//   "SOFTWARE\QK Sistemas\"                      "Mensagens", "Relatorios", "Ajuda",
//                                                "Cadastros", "Imagens", "NFe", "LocalQuarel"
//   "SOFTWARE\QK Sistemas\Empresas\" + company   one value per module code ("CP", "DF", ...):
//                                                the company's data folder for that module
//   "SOFTWARE\QK Sistemas\" + product name       "Path": the product's installation folder
//   "Software\QK Sistemas\Quarel Empresarial\"   "QKIndice": the index folder
//
// Every folder handed out is empty or ends with '/', so callers append file names directly.
// A missing key or value never throws and never shows anything: the texts come back empty
// and the getters with a code give QK_ERRO_REGISTRO. A machine argument names another
// machine whose registry is read (absent or empty: this one).
//
// Product 23 (NF-e) has no settings of its own: the getters read those of product 1 for it,
// and its company folder is product 1's followed by "NFe/".
//
// A company name is the name of one key below "Empresas": a name with '\' in it (or an empty
// one) is no company's, and gives what a missing company gives.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

// The key or the value is missing.
constexpr int QK_ERRO_REGISTRO = 16217;

std::string QKGetFolderSetting(const char* valueName, const char* machine = nullptr);
std::string QKGetMessagesFolder(const char* machine = nullptr);
std::string QKGetReportsFolder(const char* machine = nullptr);
std::string QKGetHelpFolder(const char* machine = nullptr);
std::string QKGetRegistersFolder(const char* machine = nullptr);
std::string QKGetNFeFolder(const char* machine = nullptr);
std::string QKGetImagesFolder(const char* machine = nullptr);
std::string QKGetLocalQuarelFolder(const char* machine = nullptr);

// This machine only: 0, or QK_ERRO_REGISTRO with an empty folder.
int QKReadMessagesFolder(std::string& folder);
int QKReadImagesFolder(std::string& folder);
int QKReadReportsFolder(std::string& folder);
int QKReadHelpFolder(std::string& folder);
int QKReadRegistersFolder(std::string& folder);
std::string QKRegistersFolder();

// The company's data folder for the product's module (product numbers 1 to 27).
std::string QKGetCompanyFolder(int product, const char* company, const char* machine = nullptr);
// The same by module code (any case): TRUE with the folder, FALSE when the code is unknown
// or the key or the value is missing.
BOOL QKReadCompanyFolderByCode(const char* moduleCode, const char* company, std::string& folder);

// The product's installation folder; empty for a number outside 1 to 27.
std::string QKGetProductFolder(int product, const char* machine = nullptr);
// By module code (any case), this machine: 0, or QK_ERRO_REGISTRO when the code is unknown
// or the key or the value is missing.
int QKReadProductFolder(const char* moduleCode, std::string& folder);
// The same into a buffer of `size` bytes; a folder that does not fit is QK_ERRO_REGISTRO
// with an empty buffer.
int QKReadProductFolderInto(const char* moduleCode, char* buffer, std::size_t size = MAX_PATH);

// The index folder: 0, or QK_ERRO_REGISTRO when the key is missing or the value is empty.
int QKReadIndexFolder(std::string& folder);
std::string QKIndexFolder();

namespace qk {

// True when the text can name one company's key.
bool NomeEmpresaValido(const char* empresa);

// The folder into a buffer of `tamanho` bytes, or an empty buffer and false when it does not
// fit.
bool CopiaPasta(char* destino, std::size_t tamanho, const std::string& pasta);

}   // namespace qk
