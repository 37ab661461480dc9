// List of ids in the order the client gave them; the request keeps one per register kind
// (SetPonteiros), and the report classes that a client can restrict to chosen records
// read it. The ids are 32-bit, as the 32-bit client's unsigned long was.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T>
class CZTList {
public:
    void AddTail(T valor) { m_itens.push_back(valor); }
    void RemoveAll() { m_itens.clear(); }

    std::size_t GetCount() const { return m_itens.size(); }
    bool IsEmpty() const { return m_itens.empty(); }
    bool Contem(T valor) const { return std::find(m_itens.begin(), m_itens.end(), valor) != m_itens.end(); }

    const T& operator[](std::size_t indice) const { return m_itens.at(indice); }
    auto begin() const { return m_itens.begin(); }
    auto end() const { return m_itens.end(); }

private:
    std::vector<T> m_itens;
};
