// The requester server: the people responsible for plants and locations.
#pragma once

#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/InterfaceSuite.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#pragma pack(push, 1)

// The open block (36 bytes, passed by value).
struct BlocoAberturaRequerente {
    WORD Usuario;
    LONG Secao;
    char Empresa[30];             // zero-terminated
};

static_assert(sizeof(BlocoAberturaRequerente) == 36);
static_assert(offsetof(BlocoAberturaRequerente, Secao) == 2);
static_assert(offsetof(BlocoAberturaRequerente, Empresa) == 6);

#pragma pack(pop)

// The open block as the report classes write it: the user, the section and at most 29
// characters of the company, always terminated.
inline BlocoAberturaRequerente BlocoRequerente(std::string_view empresa, WORD usuario, LONG secao)
{
    BlocoAberturaRequerente bloco{};
    bloco.Usuario = usuario;
    bloco.Secao = secao;
    std::memcpy(bloco.Empresa, empresa.data(), std::min(empresa.size(), sizeof bloco.Empresa - 1));
    return bloco;
}

// {E7AB0749-7A02-45B8-89BF-BB72EFD7C9D7}
inline constexpr CLSID CLSID_Requerentes = qk::MakeGuid("{E7AB0749-7A02-45B8-89BF-BB72EFD7C9D7}");

struct IRequerentes : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{16A90FC7-B744-42E4-8B37-870BD7E122C1}");

    // 3: open.
    virtual HRESULT Abre(BlocoAberturaRequerente bloco) = 0;
    QK_SLOT_LIVRE(4)
    // 5: one requester.
    virtual HRESULT LeRequerente(DWORD id, RegRequerente* requerente) = 0;

protected:
    ~IRequerentes() = default;
};
