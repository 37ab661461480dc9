// The report server's own registry getters: the reports folder, a company's data folder,
// a company's value, the index folder and the installed Excel version. Their folders are
// empty or end with '/', as the library's (QKFolders.h).
//
// The getters with a code report a missing key or value by it, never by an exception or a
// message: ERRO_CHAVE_AUSENTE (15) for the key, ERRO_VALOR_AUSENTE (14) for the value; those
// that fill a caller's buffer take its size (MAX_PATH unless told) and leave it empty on
// every failure, a folder that does not fit included (code 14: the value cannot be read).
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <string>

constexpr int ERRO_VALOR_AUSENTE = 14;
constexpr int ERRO_CHAVE_AUSENTE = 15;

// The company's data folder of the product's module (CodigoModulo: 15 gives "CP"), on the
// machine when one is named; empty when the company, its key or the value is missing. A
// company name is one key's name: a name with '\' in it (or an empty one) is no company.
std::string PastaEmpresa(int produto, const char* empresa, const char* maquina = nullptr);

// The reports folder: value "Relatorios" of HKLM "SOFTWARE\QK Sistemas\".
// As stored (nothing appended; empty when missing), on the machine when one is named:
std::string LePastaRelatorios(const char* maquina = nullptr);
// Completed as a folder:
std::string PastaRelatorios(const char* maquina = nullptr);
std::string& PastaRelatoriosEm(std::string& pasta, const char* maquina = nullptr);
// This machine, into a buffer: 0, or QK_ERRO_REGISTRO (16217) with an empty buffer.
int ObtemPastaRelatorios(char* pasta, std::size_t tamanho = MAX_PATH);

// Any value of the company's key "Software\QK Sistemas\Empresas\" + empresa, completed as a
// folder; FALSE with code 15 (no such company) or 14 (no such value).
BOOL LeValorEmpresa(const char* valor, const char* empresa, char* texto, int* codigo,
                    std::size_t tamanho = MAX_PATH);
// The reports folder, with codes 15 and 14.
BOOL LePastaRelatoriosCodigo(char* pasta, int* codigo, std::size_t tamanho = MAX_PATH);
// The index folder: value "QKIndice" of "Software\QK Sistemas\Quarel Empresarial\", with
// codes 15 and 14.
BOOL LePastaIndice(char* pasta, int* codigo, std::size_t tamanho = MAX_PATH);

// The installed Excel version: 8, 9 or 10 by the first of the keys
// "Software\Microsoft\Office\<8.0|9.0|10.0>\Excel\InstallRoot" that exists, else 0.
int VersaoExcel();

// The registry file this process reads, for a user's message: its path and where the path
// came from, the variable QK_REGISTRY when it is set, otherwise that it is the default and
// how to choose another file.
std::string DescricaoRegistro();

// Why the patrimonial company's data cannot be reached on this machine, in the order the checks
// meet it: no folder in the registry (the company, its key or its value CP is missing), a folder
// that does not exist, no database suite.db in it, an empty one; BancoPresente when the file is
// there with something in it, so that only opening it can tell what is wrong.
enum class CausaEmpresa { NaoRegistrada, PastaAusente, BancoAusente, BancoVazio, BancoPresente };

struct DiagnosticoEmpresa {
    CausaEmpresa causa = CausaEmpresa::NaoRegistrada;
    std::string chave;      // HKEY_LOCAL_MACHINE\SOFTWARE\QK Sistemas\Empresas\<empresa>
    std::string registro;   // DescricaoRegistro()
    std::string pasta;      // the data folder as registered; empty when NaoRegistrada
    std::string banco;      // pasta + suite.db; empty before the folder is known to exist
    int erro = 0;           // errno of the failed look at suite.db (BancoAusente)

    // Where the folder is read: "valor CP da chave <chave> do registro <registro>".
    std::string Origem() const;
};

DiagnosticoEmpresa DiagnosticaEmpresa(const std::string& empresa);
