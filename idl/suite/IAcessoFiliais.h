// The branch access server: which branches a user may see, and the change of that choice.
// Flags are indexed by the branch key (IQKCN_Filial.h).
#pragma once

#include "idl/gerador/RegistrosGerador.h"
#include "idl/suite/InterfaceSuite.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#pragma pack(push, 1)

// The open block (38 bytes, passed by value). Most callers write the user at +32 and the
// section at +34; one writes them at +24 and +26. Only the company is read.
struct BlocoAberturaFiliais {
    char Empresa[32];             // at most 24 characters, the rest zero
    WORD Usuario;
    LONG Secao;
};

static_assert(sizeof(BlocoAberturaFiliais) == 38);
static_assert(offsetof(BlocoAberturaFiliais, Usuario) == 32);
static_assert(offsetof(BlocoAberturaFiliais, Secao) == 34);

#pragma pack(pop)

// The open block as the report classes write it: at most 24 characters of the company, the
// rest zero; the user at +32 and the section at +34.
inline BlocoAberturaFiliais BlocoFiliais(std::string_view empresa, WORD usuario, LONG secao)
{
    BlocoAberturaFiliais bloco{};
    std::memcpy(bloco.Empresa, empresa.data(), std::min<std::size_t>(empresa.size(), 24));
    bloco.Usuario = usuario;
    bloco.Secao = secao;
    return bloco;
}

// {93B2A83E-315E-11D4-8391-00A0C9DE80D1}
inline constexpr CLSID CLSID_AcessoFiliais = qk::MakeGuid("{93B2A83E-315E-11D4-8391-00A0C9DE80D1}");

struct IAcessoFiliais : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{93B2A83D-315E-11D4-8391-00A0C9DE80D1}");

    // 3: opens the company named in the block (at most 24 characters).
    virtual HRESULT Abre(BlocoAberturaFiliais bloco) = 0;
    QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7)
    // 8: the branches the user may see (1002 bytes written). A user the data give no choice
    // for sees every branch of the company, the first one as the current branch.
    virtual HRESULT LeFiliaisAtivas(WORD usuario, DEF_FILIAIS_ATIVAS* filiais) = 0;
    // 9: sets the user's choice; it persists, and later reads of every stand-in see it.
    virtual HRESULT GravaFiliaisAtivas(WORD usuario, const DEF_FILIAIS_ATIVAS* filiais) = 0;

protected:
    ~IAcessoFiliais() = default;
};
