// CQKString: the framework's narrow (Latin-1) text, a std::string with the operations the
// suite's programs need beyond it. It adds no field and no virtual operation. Positions are
// 0-based; -1 means not found. A null text pointer reads as the empty text.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstdarg>
#include <string>
#include <vector>

class CQKString : public std::string {
public:
    CQKString() = default;
    CQKString(const CQKString&) = default;
    CQKString(CQKString&&) noexcept = default;
    CQKString(char caractere, int repeticoes);
    CQKString(const char* texto);
    CQKString(const OLECHAR* texto);                    // wide text to Latin-1 ('?' beyond)
    CQKString(const char* texto, int comprimento);
    CQKString(const OLECHAR* texto, int comprimento);
    CQKString(const unsigned char* texto);
    CQKString(const std::string& texto) : std::string(texto) {}
    ~CQKString() = default;

    CQKString& operator=(const CQKString&) = default;
    CQKString& operator=(CQKString&&) noexcept = default;

    int ReverseFindText(const char* texto) const;
    // Occurrences, overlapping ones included; an empty text occurs nowhere.
    int CountText(const char* texto) const;
    // Append every position to `posicoes` (not emptied first); both return -1.
    int FindAllChar(char caractere, std::vector<int>& posicoes) const;
    int FindAllText(const char* texto, std::vector<int>& posicoes) const;
    // Empties `partes`, then appends the pieces between separators (the last one included).
    void Split(char separador, BOOL pularVazias, std::vector<CQKString>& partes) const;

    void PadLeft(int largura, char preenchimento = ' ');
    void PadRight(int largura, char preenchimento = ' ');
    BOOL StartsWith(const char* texto) const;
    BOOL EndsWith(const char* texto) const;

    void TrimRightBlanks();
    void KeepDigits();
    void RemoveQuotes();
    int ToInt() const;   // 0 when empty, else atoi (saturated to the int range)

    // Appends the separator when both texts are not empty, or always when `forcar`; then the text.
    void AppendWithSeparator(const char* separador, const char* texto, BOOL forcar);
    // When longer than `comprimento`, cuts it to that many characters and makes the last
    // three of them '.' (all of them when fewer than three are kept).
    void TruncateWithEllipsis(int comprimento);
    BOOL IsNotEmpty() const;

    // Characters from `inicio` up to (not including) `fim`, both held inside the text.
    CQKString SubText(int inicio, int fim) const;

    static CQKString FormatText(const char* formato, ...) __attribute__((format(printf, 1, 2)));
    static CQKString FormatText(const char* formato, va_list argumentos)
        __attribute__((format(printf, 1, 0)));
    // This module has no string table: every id gives the empty text.
    static CQKString LoadText(UINT id);

    // Buffer of at least `comprimentoMinimo` characters (plus the NUL) holding the text;
    // ReleaseBuffer sets the length back from what was written.
    char* GetBufferOf(int comprimentoMinimo);
    void ReleaseBuffer(int comprimento = -1);
};

CQKString SubText(int inicio, int fim, const CQKString& texto);
