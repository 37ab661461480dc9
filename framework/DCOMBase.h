// Base of the thin clients of the suite's servers: the result of the client's last server
// call, the operation that made it, and the fatal-error report that the callers run after
// each call.
//
// A server result above 0 is an error of the server that no caller can recover from:
// VerificaErro writes it into "CPLogErr.err" of the company's CP folder (or shows it in a
// message box) and ends the process with that result as exit code. A negative result is a
// COM failure: nothing ends, the client just goes on without its server.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>

class CDCOMBase {
public:
    CDCOMBase() = default;
    virtual ~CDCOMBase() = default;
    CDCOMBase(const CDCOMBase&) = delete;
    CDCOMBase& operator=(const CDCOMBase&) = delete;

    // The fatal-error check after a client call, with the caller's source name and line:
    // nothing when the last result is 0 or below; otherwise the text
    // "Erro (%d): Arquivo: %s\tLinha: %d" goes to the log file (logging to the file on) or to
    // a message box (off), and the process ends with the result as exit code.
    void VerificaErro(const char* arquivo, int linha);

    HRESULT UltimoResultado() const { return m_hrUltimo; }
    std::int32_t UltimaOperacao() const { return m_nUltimaOperacao; }
    std::int32_t NumeroBase() const { return m_nBase; }
    BOOL GravaArquivo() const { return m_lGravaArquivo; }
    const std::string& Empresa() const { return m_sEmpresa; }
    WORD Usuario() const { return m_hUsuario; }
    LONG Secao() const { return m_nSecao; }

    // The name of the log file in the company's CP folder.
    static constexpr const char* ARQUIVO_LOG = "CPLogErr.err";

protected:
    // Last argument of the servers' open call; no caller sets another value.
    BYTE m_cOpcao = 0;
    HRESULT m_hrUltimo = 0;
    // Identifies the client class (0 here); nothing reads it.
    std::int32_t m_nBase = 0;
    std::int32_t m_nUltimaOperacao = 0;
    // TRUE: VerificaErro writes the log file; FALSE: it shows a message box.
    BOOL m_lGravaArquivo = FALSE;
    // Given to the open call; the company names the folder of the log file.
    std::string m_sEmpresa;
    WORD m_hUsuario = 0;
    LONG m_nSecao = 0;
};
