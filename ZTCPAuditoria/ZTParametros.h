// The audit tool's command line: one-letter switches ('/' or '-' first, the letter
// case-sensitive, its value right after it). The suite passes the company (E), the user (U)
// and the section (L); the other switches are the suite's common ones, accepted and kept.
#pragma once

#include "platform/win/CommandLineInfo.h"
#include "platform/win/WinTypes.h"

#include <cstdint>

class CZTParametros : public CCommandLineInfo {
public:
    // The longest switch text looked at; what comes after it is cut.
    static constexpr std::size_t kMaximoParametro = 127;

    CZTParametros();

    void ParseParam(const char* param, BOOL flag, BOOL last) override;
    // Splits the value of switch F at each '#' into its number and texts, printing the whole
    // value and each token to the standard output.
    void SeparaTokens(const char* texto);

    char m_sEmpresa[64];          // E
    std::int32_t m_iUsuario;      // U (the servers get its low 16 bits)
    std::int32_t m_lSecao;        // L
    BYTE m_cT;                    // T: low byte of the value
    BYTE m_bR;
    BYTE m_bF;
    BYTE m_bM;
    BYTE m_bW;
    char m_cG;                    // 'G'
    char m_cJ;                    // 'J'
    std::int32_t m_iA;
    char m_cP;                    // 'n', or 's' with switch P
    char m_cH;                    // 's' with switch H
    WORD m_hFNumero;              // F: token 0
    char m_sFTexto1[14];
    char m_sFTexto4[8];
    char m_sFTexto3[6];
    char m_sFTexto2[4];
    char m_sFTexto5[6];
    char m_cModo;                 // #: 'S' for "ZTEFCiap", else 0
    char m_sD[150];               // D
};
