// The suite's helper server: it takes a text first, then a text or a block of numbers. What
// it does with them belongs to the suite; the stand-in keeps what it was sent.
#pragma once

#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

#pragma pack(push, 1)

// Five 32-bit numbers and a 16-bit one, passed by value as one block (22 bytes).
struct ValorAuxiliar {
    LONG Numeros[5];
    SHORT Numero16;
};

static_assert(sizeof(ValorAuxiliar) == 22);
static_assert(offsetof(ValorAuxiliar, Numero16) == 20);

#pragma pack(pop)

// The text area of slot 7: 80 characters, the text cut to 79 and ended with a NUL.
constexpr std::size_t kTextoAuxiliar = 80;

// {B2F706FE-7E3D-11D2-9FF1-00A0C9B6FB26}
inline constexpr CLSID CLSID_ServidorAuxiliar = qk::MakeGuid("{B2F706FE-7E3D-11D2-9FF1-00A0C9B6FB26}");

struct IServidorAuxiliar : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{B2F706FD-7E3D-11D2-9FF1-00A0C9B6FB26}");

    // 3: the text that every sending starts with.
    virtual HRESULT Inicia(BSTR texto) = 0;
    // 4: a call of two numbers, the one that is repeated while the server is unreachable.
    virtual HRESULT Executa(LONG a, LONG b) = 0;
    QK_SLOT_LIVRE(5)
    QK_SLOT_LIVRE(6)
    // 7: a number, four settings and the address of the 80-character text area.
    virtual HRESULT EnviaTexto(LONG numero, LONG a, LONG b, LONG c, LONG d, char* texto) = 0;
    QK_SLOT_LIVRE(8)
    QK_SLOT_LIVRE(9)
    QK_SLOT_LIVRE(10)
    QK_SLOT_LIVRE(11)
    QK_SLOT_LIVRE(12)
    QK_SLOT_LIVRE(13)
    // 14: the block of numbers.
    virtual HRESULT EnviaValor(ValorAuxiliar valor) = 0;
    // 15: the block and two numbers more.
    virtual HRESULT EnviaValorEx(ValorAuxiliar valor, LONG x, LONG y) = 0;

protected:
    ~IServidorAuxiliar() = default;
};
