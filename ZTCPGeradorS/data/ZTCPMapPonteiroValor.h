// One map of the asset sort's description cache: id -> description text of one kind of key
// (accounts, managerial accounts, species, plants or locations).
#pragma once

#include "platform/win/WinTypes.h"

#include <string>
#include <unordered_map>

class CZTCPMapPonteiroValor {
public:
    CZTCPMapPonteiroValor() = default;
    virtual ~CZTCPMapPonteiroValor();
    CZTCPMapPonteiroValor(const CZTCPMapPonteiroValor&) = delete;
    CZTCPMapPonteiroValor& operator=(const CZTCPMapPonteiroValor&) = delete;

    // Stores the text only when the id has no entry yet.
    void AdicionaSeAusente(DWORD id, std::string texto) { m_Valores.try_emplace(id, std::move(texto)); }
    bool Existe(DWORD id) const { return m_Valores.contains(id); }
    // The id's description; an id without an entry gets an empty one.
    const std::string& Descricao(DWORD id) { return m_Valores[id]; }
    std::size_t Quantidade() const { return m_Valores.size(); }

private:
    std::unordered_map<DWORD, std::string> m_Valores;
};
