// Records of the account sums and of the calculation files: the calculation file server's
// query and monthly record, the special rates server's monthly movement item, the asset
// server's month calculation record, the 676-byte result of the account sums and the fourteen
// values of one line of the account reports; the special rates server's dated rate, the
// calculated values server's month record and the currency index server's period index.
// Packed, little-endian, every field at its fixed
// offset; naming as in RegistrosBem.h.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>

#pragma pack(push, 1)

// The query of the calculation file server (slots 19 and 24, passed by value). The three
// pointer slots were addresses inside the caller's process and mean nothing to the server:
// the lists travel as separate arguments, and the slots are sent as zero.
struct ConsultaCalculo {
    WORD MesInicial;              // first month of the query (datini)
    WORD MesFinal;                // last month (datfim)
    LONG Moeda;                   // -1: every currency
    // 1 when the request asks for the value kind: valori, adicao, lautec, decret, coresp,
    // vlrsoc in this order.
    LONG TiposValor[6];
    DWORD PonteiroFiliais;        // pointer slot of the branch numbers
    WORD QuantidadeFiliais;
    DWORD PonteiroLista1;         // pointer slot of the Plano Patrimonial account ids
    DWORD QuantidadeLista1;
    DWORD PonteiroLista2;         // pointer slot of the managerial account ids
    DWORD QuantidadeLista2;
    WORD Variante;                // 0 accounting, 1 managerial (composition report)
};

static_assert(sizeof(ConsultaCalculo) == 56);
static_assert(offsetof(ConsultaCalculo, Moeda) == 4);
static_assert(offsetof(ConsultaCalculo, TiposValor) == 8);
static_assert(offsetof(ConsultaCalculo, PonteiroFiliais) == 32);
static_assert(offsetof(ConsultaCalculo, QuantidadeFiliais) == 36);
static_assert(offsetof(ConsultaCalculo, PonteiroLista1) == 38);
static_assert(offsetof(ConsultaCalculo, QuantidadeLista1) == 42);
static_assert(offsetof(ConsultaCalculo, PonteiroLista2) == 46);
static_assert(offsetof(ConsultaCalculo, QuantidadeLista2) == 50);
static_assert(offsetof(ConsultaCalculo, Variante) == 54);

// Number of values of a monthly calculation record and of a line of the account reports.
inline constexpr std::size_t NUM_VALORES_CALCULO = 14;

// One monthly calculation record of the calculation file server: per branch, Plano
// Patrimonial account, managerial account and month, the values of the suite's calculation
// run (c0 to c13). Balances: c0, c1, c2, c7, c8, c11, c12, c13; movements of the month: c3,
// c4, c5, c6, c9, c10.
struct RegCalculoMensal {
    WORD Filial;
    WORD Campo2;
    DWORD ContaPatrimonial;
    DWORD ContaGerencial;
    char Texto12[32];
    char Texto44[12];
    WORD Mes;
    CY Valores[NUM_VALORES_CALCULO];
    DWORD Campo170;
    DWORD Campo174;
    DWORD Campo178;
    BYTE Reservado182[28];
};

static_assert(sizeof(RegCalculoMensal) == 210);
static_assert(offsetof(RegCalculoMensal, ContaPatrimonial) == 4);
static_assert(offsetof(RegCalculoMensal, ContaGerencial) == 8);
static_assert(offsetof(RegCalculoMensal, Texto12) == 12);
static_assert(offsetof(RegCalculoMensal, Texto44) == 44);
static_assert(offsetof(RegCalculoMensal, Mes) == 56);
static_assert(offsetof(RegCalculoMensal, Valores) == 58);
static_assert(offsetof(RegCalculoMensal, Campo170) == 170);
static_assert(offsetof(RegCalculoMensal, Campo174) == 174);
static_assert(offsetof(RegCalculoMensal, Campo178) == 178);

// A corporate-value record of the calculation file: the monthly record's layout, kept for
// the months in which the corporate value changed (slot 21's corporate-value form).
struct RegCalculoSocietario : RegCalculoMensal {};

static_assert(sizeof(RegCalculoSocietario) == sizeof(RegCalculoMensal));

// One monthly movement item of an asset (special rates server slot 13).
struct RegMovimentoBem {
    WORD Mes;
    // Bit 0 active; (flags >> 1) & 0xFF the kind (the sums take kind 2); 0x200 the asset has
    // transfers in the month; 0x800 partial write-offs or partial sales.
    DWORD Atributos;
    DWORD IdBem;
    WORD Moeda;                   // high byte: currency code
    DWORD PrimeiraBaixa;          // first transaction id to scan for partial write-offs and sales
    DWORD PrimeiraTransferencia;  // first transaction id to scan for transfers
    DWORD QuantidadeBaixas;
    DWORD QuantidadeTransferencias;
    WORD Filial;
    DWORD ContaPatrimonial;
    DWORD ContaGerencial;
    BYTE Reservado38[2];
    DWORD ContaPatrimonialAnterior;   // before the month's transfers
    DWORD ContaGerencialAnterior;
    BYTE Reservado48[4];
};

static_assert(sizeof(RegMovimentoBem) == 52);
static_assert(offsetof(RegMovimentoBem, Atributos) == 2);
static_assert(offsetof(RegMovimentoBem, IdBem) == 6);
static_assert(offsetof(RegMovimentoBem, Moeda) == 10);
static_assert(offsetof(RegMovimentoBem, PrimeiraBaixa) == 12);
static_assert(offsetof(RegMovimentoBem, PrimeiraTransferencia) == 16);
static_assert(offsetof(RegMovimentoBem, QuantidadeBaixas) == 20);
static_assert(offsetof(RegMovimentoBem, QuantidadeTransferencias) == 24);
static_assert(offsetof(RegMovimentoBem, Filial) == 28);
static_assert(offsetof(RegMovimentoBem, ContaPatrimonial) == 30);
static_assert(offsetof(RegMovimentoBem, ContaGerencial) == 34);
static_assert(offsetof(RegMovimentoBem, ContaPatrimonialAnterior) == 40);
static_assert(offsetof(RegMovimentoBem, ContaGerencialAnterior) == 44);

// One month calculation record of the asset server (slot 36): per asset, month and value,
// four totals and the transaction part of the month.
struct RegCalculoBem {
    DWORD Atributos;              // bit 0 active; bits 30-31 equal to 1: the totals count negative
    WORD Moeda;                   // high byte: currency code
    WORD Mes;
    BYTE Reservado8[2];
    DWORD ContaPatrimonial;
    DWORD ContaGerencial;
    WORD Filial;
    CY Valores[4];                // +20, +28, +36, +44
    WORD MesTransacao;
    DWORD IdTransacao;
    DWORD ContaPatrimonialTransacao;
    DWORD ContaGerencialTransacao;
    WORD FilialTransacao;
    DWORD IdBem;
    BYTE Reservado72[2];
};

static_assert(sizeof(RegCalculoBem) == 74);
static_assert(offsetof(RegCalculoBem, Moeda) == 4);
static_assert(offsetof(RegCalculoBem, Mes) == 6);
static_assert(offsetof(RegCalculoBem, ContaPatrimonial) == 10);
static_assert(offsetof(RegCalculoBem, ContaGerencial) == 14);
static_assert(offsetof(RegCalculoBem, Filial) == 18);
static_assert(offsetof(RegCalculoBem, Valores) == 20);
static_assert(offsetof(RegCalculoBem, MesTransacao) == 52);
static_assert(offsetof(RegCalculoBem, IdTransacao) == 54);
static_assert(offsetof(RegCalculoBem, ContaPatrimonialTransacao) == 58);
static_assert(offsetof(RegCalculoBem, ContaGerencialTransacao) == 62);
static_assert(offsetof(RegCalculoBem, FilialTransacao) == 66);
static_assert(offsetof(RegCalculoBem, IdBem) == 68);

// The result of the account sums: sections of the current transaction's values per kind of
// movement ('D', 'E', 'S', 'P' fourteen values each, 'X' six) and the four totals of the
// calculation records.
struct ResultadoSoma {
    CY D[14];                     // partial write-offs and sales, calculation transactions
    CY E[14];                     // transfers in
    CY S[14];                     // transfers out
    CY T[4];                      // totals: +336 <- +20, +344 <- +36, +352 <- +28, +360 <- +44
    CY P[14];                     // partial write-offs and sales
    CY X[6];                      // splits and merges of the calculation transactions
    BYTE Reservado528[148];       // no sum writes it
};

static_assert(sizeof(ResultadoSoma) == 676);
static_assert(offsetof(ResultadoSoma, E) == 112);
static_assert(offsetof(ResultadoSoma, S) == 224);
static_assert(offsetof(ResultadoSoma, T) == 336);
static_assert(offsetof(ResultadoSoma, P) == 368);
static_assert(offsetof(ResultadoSoma, X) == 480);
static_assert(offsetof(ResultadoSoma, Reservado528) == 528);

// The fourteen values of one line, group total or grand total of the account reports
// (report variables 2001 to 2014, 2021 to 2034, 2041 to 2054).
struct ValoresComposicao {
    CY Valor[NUM_VALORES_CALCULO];
};

static_assert(sizeof(ValoresComposicao) == 112);

// One dated special depreciation rate of an asset or of a Plano Patrimonial account (special
// rates server slot 29). Only records whose flag word has 0x400 are in force.
struct RegTaxaEspecial {
    WORD Mes;                     // the month from which the rates apply (month number)
    DWORD Atributos;              // 0x400: in force
    DWORD IdDono;                 // an asset id (RegBem +974) or a Plano Patrimonial account id
    BYTE Reservado10[38];
    float Taxa1;
    BYTE Reservado52[8];
    float Taxa2;
    float Taxa3;
    BYTE Reservado68[8];
    float Taxa4;
    BYTE Reservado80[16];
};

static_assert(sizeof(RegTaxaEspecial) == 96);
static_assert(offsetof(RegTaxaEspecial, Atributos) == 2);
static_assert(offsetof(RegTaxaEspecial, IdDono) == 6);
static_assert(offsetof(RegTaxaEspecial, Taxa1) == 48);
static_assert(offsetof(RegTaxaEspecial, Taxa2) == 60);
static_assert(offsetof(RegTaxaEspecial, Taxa3) == 64);
static_assert(offsetof(RegTaxaEspecial, Taxa4) == 76);

// An asset's values of one month (calculated values server slot 27), copied whole into report
// variables 2187 to 2203 and 2301 to 2315; fields named after the variables they feed.
struct Registro144 {
    CY Var2196;
    CY Var2203;
    CY Var2202;
    CY Var2201;
    WORD Var2190;                 // a month number
    WORD Var2191;                 // a month number
    CY Var2200;
    CY Var2199;
    WORD Var2189;
    CY Var2198;
    CY Var2197;
    WORD Var2188;
    CY Var2194;
    CY Var2193;
    WORD Var2187;
    CY Var2192;
    CY Var2195;
    BYTE Reservado106[22];
    CY Var2301;
    BYTE Reservado136[8];
};

static_assert(sizeof(Registro144) == 144);
static_assert(offsetof(Registro144, Var2201) == 24);
static_assert(offsetof(Registro144, Var2190) == 32);
static_assert(offsetof(Registro144, Var2200) == 36);
static_assert(offsetof(Registro144, Var2189) == 52);
static_assert(offsetof(Registro144, Var2198) == 54);
static_assert(offsetof(Registro144, Var2188) == 70);
static_assert(offsetof(Registro144, Var2194) == 72);
static_assert(offsetof(Registro144, Var2187) == 88);
static_assert(offsetof(Registro144, Var2192) == 90);
static_assert(offsetof(Registro144, Var2195) == 98);
static_assert(offsetof(Registro144, Var2301) == 128);

// The index of a period (currency index server slot 11): +0 the index over the period; +8 and
// +16 the opening and closing values, which callers overwrite; +24 the number of days of the
// period that have a value.
struct RegIndiceMes {
    CY Indice;
    CY Inicial;
    CY Final;
    CY Dias;
};

static_assert(sizeof(RegIndiceMes) == 32);

#pragma pack(pop)
