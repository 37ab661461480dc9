// What the plant server and the location server share: one table of ItemPlantaLocal rows,
// the plants with Tipo 0 and the locations with Tipo 1, keyed by their number.
#pragma once

#include "platform/win/Bstr.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

template <class Derived, class Interface, BYTE kTipo>
class ServidorPlantaLocal : public ServidorSuite<Derived, Interface> {
protected:
    HRESULT LeItem(int slot, DWORD chave, ItemPlantaLocal* item)
    {
        return this->LeUm(slot, item, "WHERE Tipo = ? AND Numero = ?", kTipo, chave);
    }

    HRESULT ContaItens(int slot, DWORD* quantidade)
    {
        return this->LeContagem(slot, quantidade, "SELECT count(*) FROM ItemPlantaLocal WHERE Tipo = ?", kTipo);
    }

    HRESULT LeItens(int slot, DWORD quantidade, ItemPlantaLocal* itens)
    {
        return this->LeVarios(slot, quantidade, itens, "WHERE Tipo = ? ORDER BY Numero", kTipo);
    }

    // The parent of the item with that code is the item whose code is the code up to its
    // last '.', '-' or '/' (the separators of a level); 0 for a root or a parent that is not
    // registered; E_FAIL for a code that is no item's.
    HRESULT BuscaPaiItem(int slot, BSTR codigo, DWORD* pai)
    {
        return this->Leitura(slot, [&](BancoSuite& banco) -> HRESULT {
            if (!pai)
                return E_POINTER;
            const std::string texto = BstrToLatin1(codigo);
            constexpr const char* kNumero = "SELECT Numero FROM ItemPlantaLocal WHERE Tipo = ? AND Codigo = ?";
            if (banco.Escalar(kNumero, -1, kTipo, texto) < 0)
                return E_FAIL;
            const auto ponto = texto.find_last_of(".-/");
            *pai = ponto == std::string::npos
                       ? 0
                       : static_cast<DWORD>(banco.Escalar(kNumero, 0, kTipo, std::string_view(texto).substr(0, ponto)));
            return S_OK;
        });
    }
};

}   // namespace qk::suite
