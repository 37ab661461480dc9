// Account records: the chart servers' records (accounting chart 'C', managerial chart 'G',
// asset chart) and the data layer's own sorted account item. Packed, little-endian, every
// field at its fixed offset; naming as in RegistrosBem.h.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>

#pragma pack(push, 1)

// One account of the accounting chart or of the managerial chart (Plano QK server method 4;
// also the 204-byte account block its method 5 writes).
struct RegContaPlano {
    DWORD Id;
    DWORD IdTitulo;               // the account's title (summary) account
    DWORD IdParceiro;             // the business party an account of chart 'C' stands for
    BYTE Reservado12[2];
    char Classificacao[32];
    char Codigo[12];              // short code
    char Descricao[52];
    char Tipo;                    // 'A' analytic, 'T' title (the chart also keeps 'G', 'S')
    char Campo111;
    char Documento[20];
    char ChaveCurta[32];          // variables 307 / 355
    char Indicadores[11];         // 'S'/'N' letters; +166 client .. +171 group of the others
    BYTE Reservado175[33];
};

static_assert(sizeof(RegContaPlano) == 208);
static_assert(offsetof(RegContaPlano, Id) == 0);
static_assert(offsetof(RegContaPlano, IdTitulo) == 4);
static_assert(offsetof(RegContaPlano, IdParceiro) == 8);
static_assert(offsetof(RegContaPlano, Classificacao) == 14);
static_assert(offsetof(RegContaPlano, Codigo) == 46);
static_assert(offsetof(RegContaPlano, Descricao) == 58);
static_assert(offsetof(RegContaPlano, Tipo) == 110);
static_assert(offsetof(RegContaPlano, Campo111) == 111);
static_assert(offsetof(RegContaPlano, Documento) == 112);
static_assert(offsetof(RegContaPlano, ChaveCurta) == 132);
static_assert(offsetof(RegContaPlano, Indicadores) == 164);

// One account of the asset chart (Plano Patrimonial server method 16).
struct RegContaPatrimonial {
    // Top two bits: the nature (2 = debit "Débito", anything else credit "Crédito"); 0x2 the
    // account has special rates; 0x20000, 0x10000, 0x80, 0x40: the 'S'/'N' flags of the
    // variables 1610 to 1613.
    DWORD Atributos;
    DWORD IdContaContabil;        // the linked account of the accounting chart
    BYTE Reservado8[10];
    float Var1600;
    float Taxa1;                  // depreciation rate; default of the first special rate
    float Var1602;
    float Var1603;
    float Taxa2;                  // default of the second special rate
    float Taxa3;                  // default of the third special rate
    float Var1606;
    float Var1607;
    float Var1608;
    BYTE Reservado54[4];
    float Var1609;
    BYTE Reservado62[20];
};

static_assert(sizeof(RegContaPatrimonial) == 82);
static_assert(offsetof(RegContaPatrimonial, Atributos) == 0);
static_assert(offsetof(RegContaPatrimonial, IdContaContabil) == 4);
static_assert(offsetof(RegContaPatrimonial, Var1600) == 18);
static_assert(offsetof(RegContaPatrimonial, Taxa1) == 22);
static_assert(offsetof(RegContaPatrimonial, Var1602) == 26);
static_assert(offsetof(RegContaPatrimonial, Var1603) == 30);
static_assert(offsetof(RegContaPatrimonial, Taxa2) == 34);
static_assert(offsetof(RegContaPatrimonial, Taxa3) == 38);
static_assert(offsetof(RegContaPatrimonial, Var1606) == 42);
static_assert(offsetof(RegContaPatrimonial, Var1607) == 46);
static_assert(offsetof(RegContaPatrimonial, Var1608) == 50);
static_assert(offsetof(RegContaPatrimonial, Var1609) == 58);

// The parallel descriptions of an account (Plano QK server method 28).
struct RegContaParalela {
    char Descricao1[50];          // variables 306 / 354
    char Descricao2[28];          // variables 305 / 353
};

static_assert(sizeof(RegContaParalela) == 78);
static_assert(offsetof(RegContaParalela, Descricao1) == 0);
static_assert(offsetof(RegContaParalela, Descricao2) == 50);

// The data layer's own account item, built from a RegContaPlano and, in the asset chart's
// tables, from the RegContaPatrimonial that links to it; its tables are sorted by
// classification.
struct ItemConta {
    DWORD Id;                     // RegContaPlano::Id
    DWORD IdTitulo;               // RegContaPlano::IdTitulo
    char Classificacao[32];       // the sort key
    char Codigo[12];
    char Descricao[52];
    char Tipo;                    // 'T' when the chart says 'T', otherwise 'A'
    BYTE Reservado105[3];
    DWORD PosicaoCP;              // Plano Patrimonial account id, or the managerial account id
    float Taxa;                   // RegContaPatrimonial::Taxa1; 0 in the managerial tables
};

static_assert(sizeof(ItemConta) == 116);
static_assert(offsetof(ItemConta, Id) == 0);
static_assert(offsetof(ItemConta, IdTitulo) == 4);
static_assert(offsetof(ItemConta, Classificacao) == 8);
static_assert(offsetof(ItemConta, Codigo) == 40);
static_assert(offsetof(ItemConta, Descricao) == 52);
static_assert(offsetof(ItemConta, Tipo) == 104);
static_assert(offsetof(ItemConta, PosicaoCP) == 108);
static_assert(offsetof(ItemConta, Taxa) == 112);

#pragma pack(pop)
