// The groups of layout variables: which groups a layout's codes mark, at both edges of every
// range and just outside them.
#include "ZTCPGeradorS/base/GruposVariaveis.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using gruposvariaveis::Grupo;
using gruposvariaveis::Grupos;
using gruposvariaveis::GruposDoLayout;

// EsperaSo checks the groups listed here and no others, so a new group has to be added or neither
// its presence nor its absence is checked.
constexpr Grupo kTodos[] = {
    Grupo::ContaContabil, Grupo::ContaGerencial, Grupo::Registro494, Grupo::Fornecedor, Grupo::Empresa,
    Grupo::Bem,           Grupo::Grupo1040,      Grupo::Valores,     Grupo::Especie,    Grupo::Planta,
    Grupo::Local,         Grupo::Localizacao,    Grupo::AtributosConta, Grupo::Mes,     Grupo::Textos,
};

// The layout of the given codes, one item each.
struct Layout {
    explicit Layout(std::initializer_list<std::int32_t> codigos)
    {
        for (const std::int32_t codigo : codigos)
            campos.emplace_back().nCodigo = codigo;
        // Taken once the vector has its final size: emplace_back may move the items, and an
        // earlier pointer would then be left dangling.
        contexto.pCampos = campos.empty() ? nullptr : campos.data();
        contexto.nCampos = static_cast<std::int32_t>(campos.size());
    }
    // contexto points into this vector's storage, so a copied Layout would still point at the
    // items of the one it was copied from.
    std::vector<DEF_CAMPO_RELATORIO> campos;
    DEF_CONTEXTO_RELATORIO contexto;
};

// Goes through the whole of kTodos, not just the expected groups, so a group marked by mistake
// fails as surely as one left out; an empty list means that none may be marked.
void EsperaSo(const Grupos& grupos, std::initializer_list<Grupo> esperados)
{
    for (const Grupo grupo : kTodos) {
        bool esperado = false;
        for (const Grupo e : esperados)
            esperado = esperado || e == grupo;
        EXPECT_EQ(grupos.Tem(grupo), esperado) << "group " << static_cast<int>(grupo);
    }
}

TEST(GruposVariaveis, EachCodeMarksTheGroupsWhoseRangesHoldItAndNoOther)
{
    struct Caso {
        std::int32_t codigo;
        std::initializer_list<Grupo> grupos;
    };
    // The ranges include both their ends, and some neighbours meet without a gap: 349 is
    // ContaContabil and 350 already ContaGerencial, while 401 is past the end of its range and
    // marks nothing.
    const Caso casos[] = {
        {299, {}},
        {300, {Grupo::ContaContabil}},   {349, {Grupo::ContaContabil}},
        {350, {Grupo::ContaGerencial}},  {400, {Grupo::ContaGerencial}},  {401, {}},
        {499, {}},  {500, {Grupo::Registro494}},  {599, {Grupo::Registro494}},  {600, {}},
        {620, {}},  {621, {Grupo::Fornecedor}},   {650, {Grupo::Fornecedor}},   {651, {}},
        {860, {}},  {861, {Grupo::Empresa}},      {898, {Grupo::Empresa}},      {899, {}},
        {999, {}},  {1000, {Grupo::Bem}},         {1039, {Grupo::Bem}},
        // 1040-1058 lie inside the asset's range: both groups.
        {1040, {Grupo::Bem, Grupo::Grupo1040}},   {1058, {Grupo::Bem, Grupo::Grupo1040}},
        {1059, {Grupo::Bem}},  {1069, {Grupo::Bem}},
        {1070, {Grupo::Valores}},  {1099, {Grupo::Valores}},
        {1100, {Grupo::Especie}},  {1199, {Grupo::Especie}},  {1200, {}},
        {1299, {}},  {1300, {Grupo::Planta}},  {1349, {Grupo::Planta}},
        {1350, {Grupo::Local}},  {1399, {Grupo::Local}},
        {1400, {Grupo::Localizacao}},  {1419, {Grupo::Localizacao}},  {1420, {}},
        {1599, {}},  {1600, {Grupo::AtributosConta}},  {1699, {Grupo::AtributosConta}},  {1700, {}},
        {2186, {}},  {2187, {Grupo::Mes}},  {2203, {Grupo::Mes}},  {2204, {}},
        {2349, {}},  {2350, {Grupo::Textos}},  {2400, {Grupo::Textos}},  {2401, {}},
        {0, {}},  {-1, {}},  {65535, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        const Layout layout{caso.codigo};
        const Grupos grupos = GruposDoLayout(layout.contexto);
        EsperaSo(grupos, caso.grupos);
        // ComItens tells whether the layout has items, not whether a group was marked: it is true
        // for 299 too, which belongs to no group.
        EXPECT_TRUE(grupos.ComItens());
    }
}

TEST(GruposVariaveis, ALayoutMarksTheGroupsOfAllItsItems)
{
    // 1 and 7 belong to no group and stand first and last, so they must neither add a group nor
    // keep the others from being found.
    const Layout layout{1, 300, 1350, 2400, 7};
    EsperaSo(GruposDoLayout(layout.contexto), {Grupo::ContaContabil, Grupo::Local, Grupo::Textos});
}

TEST(GruposVariaveis, NoItemsOrNoItemArrayMarkNothing)
{
    Layout vazio{};
    EXPECT_FALSE(GruposDoLayout(vazio.contexto).ComItens());
    EsperaSo(GruposDoLayout(vazio.contexto), {});

    // A count without its array is read as no item at all.
    Layout semArray{300};
    // nCampos stays 1 here, so the missing array alone has to stop the reading.
    semArray.contexto.pCampos = nullptr;
    EXPECT_FALSE(GruposDoLayout(semArray.contexto).ComItens());
    EsperaSo(GruposDoLayout(semArray.contexto), {});
}

}   // namespace
