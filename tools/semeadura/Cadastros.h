// The charts and species of the demo company, which the other parts of the seeder read.
#pragma once

#include <stdexcept>

namespace qk::semeadura {

// Holds the demo company's accounting chart, asset chart and species as constant tables, with a
// lookup by key for the last two. The references run one way: a species names an asset-chart
// account, which gives the depreciation rate and names an accounting account. A changed id must
// therefore be followed through the tables that point to it.
struct Conta {
    int id;
    int titulo;
    const char* classificacao;
    const char* codigo;
    const char* descricao;
    char tipo;
    const char* paralela;   // the description in English, or null
};

// The second number is the id of the title account above, 0 at the top.
inline constexpr Conta kContabil[] = {
    {1, 0, "1", "1", "ATIVO", 'T', "Assets"},
    {2, 1, "1.2", "12", "ATIVO NÃO CIRCULANTE", 'T', "Non-current assets"},
    {3, 2, "1.2.3", "123", "IMOBILIZADO", 'T', "Property, plant and equipment"},
    {4, 3, "1.2.3.01", "12301", "Terrenos", 'A', "Land"},
    {5, 3, "1.2.3.02", "12302", "Edificações", 'A', "Buildings"},
    {6, 3, "1.2.3.03", "12303", "Máquinas e Equipamentos", 'A', "Machinery and equipment"},
    {7, 3, "1.2.3.04", "12304", "Móveis e Utensílios", 'A', "Furniture and fixtures"},
    {8, 3, "1.2.3.05", "12305", "Veículos", 'A', "Vehicles"},
    {9, 3, "1.2.3.06", "12306", "Equipamentos de Informática", 'A', "Computer equipment"},
    {10, 3, "1.2.3.07", "12307", "Instalações", 'A', "Installations"},
    {11, 3, "1.2.3.90", "12390", "(-) Depreciação Acumulada", 'A', "Accumulated depreciation"},
    {12, 2, "1.2.4", "124", "INTANGÍVEL", 'T', "Intangible assets"},
    {13, 12, "1.2.4.01", "12401", "Softwares", 'A', "Software"},
};

struct ContaPatrimonial {
    int id;
    int contabil;
    float taxa;          // annual depreciation rate, %
};

// The asset chart: each account posts to an analytic account of chart 'C'.
inline constexpr ContaPatrimonial kPatrimonial[] = {
    {1, 4, 0.0f},  {2, 5, 4.0f},   {3, 6, 10.0f}, {4, 7, 10.0f},
    {5, 8, 20.0f}, {6, 9, 20.0f},  {7, 10, 10.0f}, {8, 13, 20.0f},
};

struct Especie {
    int codigo;
    const char* descricao;
    int contaPatrimonial;
};

// The last number is an id of kPatrimonial: vehicles, 103, lead to account 5, with 20% a year and
// accounting account 8.
inline constexpr Especie kEspecies[] = {
    {101, "Móveis e utensílios", 4},
    {102, "Máquinas e equipamentos industriais", 3},
    {103, "Veículos", 5},
    {104, "Equipamentos de informática", 6},
    {105, "Edificações", 2},
    {106, "Terrenos", 1},
    {107, "Instalações", 7},
    {201, "Ferramentas e instrumentos de medição", 3},
    {301, "Softwares e licenças", 8},
};

// Returns a reference into the constant table, valid for the whole run. An unknown code throws, so
// callers need no check for a missing species.
inline const Especie& EspecieDe(int codigo)
{
    for (const Especie& e : kEspecies)
        if (e.codigo == codigo)
            return e;
    throw std::logic_error("espécie desconhecida");
}

// Searches by the asset-chart id, not the accounting one: 6 gives the computers.
inline const ContaPatrimonial& ContaDe(int id)
{
    for (const ContaPatrimonial& c : kPatrimonial)
        if (c.id == id)
            return c;
    throw std::logic_error("conta desconhecida");
}
}   // namespace qk::semeadura
