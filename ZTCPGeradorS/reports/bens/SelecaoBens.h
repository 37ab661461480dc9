// The selection tests the asset listings share.
#pragma once

#include "idl/gerador/RegistrosGerador.h"
#include "idl/suite/RegistrosBem.h"

#include <cstdint>
#include <optional>

namespace auxbens {

// Whether the asset's date of the request's kind (reldat 1, 5 and 6 the acquisition, 2 the
// start of use, 3 the guarantee, 4 the maintenance) lies in [datini, datfim], a 0 bound
// leaving that side open; an unknown kind selects nothing. Kind 0 (the write-off test) each
// listing decides itself: nothing is answered for it.
inline std::optional<bool> NoPeriodo(const DCP_REL_PARAMETROS& p, const RegBem& bem)
{
    const auto entre = [&](WORD data) {
        return (p.datini == 0 || data >= p.datini) && (p.datfim == 0 || data <= p.datfim);
    };
    switch (p.reldat) {
    case 0:
        return std::nullopt;
    case 1:
    case 5:
    case 6:
        return entre(bem.DataAquisicao);
    case 2:
        return entre(bem.DataInicioUso);
    case 3:
        return entre(bem.DataGarantia);
    case 4:
        return entre(bem.DataManutencao);
    default:
        return false;
    }
}

// Whether `valor` is one of the request's `quantidade` positions (none given: nothing is).
inline bool NaLista(const _RegPosicao* posicoes, std::uint32_t quantidade, DWORD valor)
{
    for (std::uint32_t i = 0; posicoes && i < quantidade; ++i)
        if (posicoes[i].nPosicao == valor)
            return true;
    return false;
}

}   // namespace auxbens
