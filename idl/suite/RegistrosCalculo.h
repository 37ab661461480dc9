// Records of the account sums and of the calculation files: the calculation file server's
// query and monthly record, the special rates server's monthly movement item, the asset
// server's month calculation record, the 676-byte result of the account sums and the fourteen
// values of one line of the account reports. Packed, little-endian, every field at its fixed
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

#pragma pack(pop)
