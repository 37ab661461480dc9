// Reading a text file that may come from Windows, byte by byte.
#pragma once

#include <cstdio>

// The next byte of the file, or EOF. A carriage return right before a line feed is dropped:
// such files may end their lines with CR LF.
inline int LeCaracterTexto(std::FILE* arquivo)
{
    const int c = std::getc(arquivo);
    if (c != '\r')
        return c;
    const int seguinte = std::getc(arquivo);
    if (seguinte == '\n')
        return '\n';
    if (seguinte != EOF)
        std::ungetc(seguinte, arquivo);
    return c;
}
