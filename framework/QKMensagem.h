// The numbered message texts of the suite's products.
//
// Each product has a message file "QK<code>Mens.txt" in the messages folder (QKCPMens.txt for
// this system; "QKMens.txt" for a product number outside 1 to 27). Each line holds a
// message number at its start (read as atoi reads it: leading blanks and a sign allowed;
// no number reads as 0) and the text from its ninth character on, as in
//
//   00001234Texto da mensagem\ncom duas linhas
//
// where backslash-n stands for a line break. The first line with the asked number wins.
// The file is Latin-1, read in text mode (a CR before an LF is dropped), in lines of at
// most 1023 characters (a longer line is read as several), and read again at each lookup.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

// Holds no data: the message services are the free functions below.
class CQKMensagem {
public:
    virtual ~CQKMensagem() = default;
};

// The text of the message, or empty when the file has no such line. A file that cannot be
// opened is reported in a message box (caption "Erro") and gives an empty text.
std::string QKLoadMessage(int number, int product);

// Shows the message box of CQKException::ReportError for a message number: titled with the
// product's name, the message's text (or "Erro desconhecido encontrado. Código (n)"), and
// with osError not 0 a line "Erro do SO: n - text"; the style as given, no owner window.
void QKShowMessage(int number, int product, DWORD osError, UINT style);

// The system's text for a Windows error code, with its trailing line break ("\r\n", as the
// system formats its messages); empty when the system has none.
std::string QKGetSystemErrorText(DWORD code);

namespace qk {

// The path of the product's message file on this machine.
std::string ArquivoMensagens(int produto);

// The text of the box that reports a message number: the message, or when it is empty
// "Erro desconhecido encontrado. Código (n)".
std::string TextoDaMensagem(const std::string& mensagem, int numero);
// The line that adds the system's text of an error code to that box.
std::string LinhaErroSO(DWORD erroSO, const std::string& textoSO);

}   // namespace qk
