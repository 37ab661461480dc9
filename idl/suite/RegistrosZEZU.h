// The records of the ZEZU server (the suite's business-party registry), as its interface
// exchanges them. Every record is byte-packed and little-endian; texts are Latin-1,
// zero-terminated inside their field.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// ---- Records of the ZEZU server ----------------------------------------------------------
// Only the positions that the client reads or writes are named; the rest is the server's.

// The party's main record (slot 10 reads it, slot 3 writes it). It ends with two counted wide
// texts: a 16-bit count and a 32-bit pointer slot each. Here no pointer crosses in a record:
// the texts travel beside it (TextosParceiroZEZU) and the pointer slots hold 0.
struct RegZEZUPrincipal {
    BYTE Campo0[16];
    BYTE Campo16[16];
    BYTE Campo32[16];
    DWORD Campo48;
    DWORD Campo52;
    DWORD Campo56;
    BYTE Campo60[40];
    DWORD ChaveTaxas;             // key of the rate record (slot 32)
    BYTE Reservado104[4];
    BYTE Campo108[12];
    BYTE Reservado120[8];
    DWORD TemRegistro29;          // not 0: the party has a record 29
    DWORD Partes;                 // parts mask: which parts of the party this record carries
    DWORD Campo136;
    DWORD Campo140;
    DWORD Campo144;
    BYTE Campo148[8];
    BYTE Reservado156[4];
    BYTE Campo160[8];
    BYTE Campo168[8];
    DWORD Campo176;
    WORD Campo180;
    WORD Campo182;
    WORD Campo184;
    DWORD Campo186;
    BYTE Campo190[6];
    WORD Centesimos[4];           // hundredths: +196, +198, +200, +202
    DWORD Campo204;
    DWORD Campo208;
    WORD Campo212;
    WORD Campo214;
    WORD Centesimos216;
    BYTE Campo218[6];
    WORD Campo224;
    WORD Campo226;
    char Texto228[252];
    char Texto480[252];
    char Texto732[66];
    char Texto798[62];
    char Texto860[62];
    char Texto922[62];
    char Nome[52];
    char Texto1036[30];
    char Texto1066[26];
    BYTE Campo1092[52];
    char Texto1144[20];
    char Documento[20];
    char Texto1184[20];
    char Texto1204[20];
    char Texto1224[16];
    char ChaveCurta[10];
    BYTE Reservado1250[2];
    char Texto1252[22];
    BYTE Flags1274;               // bits 0-4 kind (C, F, R, T, D), bit 6 inactive, bit 7 natural person
    BYTE Flags1275;               // bits 0-3: letters 1323, 1325, 1326, 1327
    char Taxas1276;               // 'S': the party has rates (with 1283 and 1302); +1276..1277 copied
    BYTE Campo1277;
    BYTE Campo1278[3];
    BYTE Campo1281;
    BYTE Flags1282;               // bit 0 'A'/'P', bit 1 'S'/'N', bits 2-7 the 1/0 bytes
    char Taxas1283;
    BYTE Campo1284;
    BYTE Campo1285;
    BYTE Campo1286[2];
    BYTE Reservado1288[6];
    BYTE Campo1294[2];
    BYTE Campo1296[2];
    BYTE Campo1298;
    BYTE Campo1299;
    BYTE Campo1300;
    BYTE Campo1301;
    char Taxas1302;
    BYTE Campo1303;
    char Texto1304[6];
    BYTE Campo1310;
    BYTE Reservado1311;
    WORD Campo1312;
    BYTE Campo1314[12];
    BYTE Campo1326;
    BYTE Reservado1327[9];
    WORD TamanhoTexto1;           // counted wide text 1: count ...
    DWORD PonteiroTexto1;         // ... and its pointer slot (0 here)
    WORD TamanhoTexto2;
    DWORD PonteiroTexto2;
};

static_assert(sizeof(RegZEZUPrincipal) == 1348);
static_assert(offsetof(RegZEZUPrincipal, ChaveTaxas) == 100);
static_assert(offsetof(RegZEZUPrincipal, Campo108) == 108);
static_assert(offsetof(RegZEZUPrincipal, TemRegistro29) == 128);
static_assert(offsetof(RegZEZUPrincipal, Partes) == 132);
static_assert(offsetof(RegZEZUPrincipal, Campo148) == 148);
static_assert(offsetof(RegZEZUPrincipal, Campo160) == 160);
static_assert(offsetof(RegZEZUPrincipal, Campo190) == 190);
static_assert(offsetof(RegZEZUPrincipal, Centesimos) == 196);
static_assert(offsetof(RegZEZUPrincipal, Centesimos216) == 216);
static_assert(offsetof(RegZEZUPrincipal, Texto228) == 228);
static_assert(offsetof(RegZEZUPrincipal, Nome) == 984);
static_assert(offsetof(RegZEZUPrincipal, Texto1036) == 1036);
static_assert(offsetof(RegZEZUPrincipal, Texto1066) == 1066);
static_assert(offsetof(RegZEZUPrincipal, Campo1092) == 1092);
static_assert(offsetof(RegZEZUPrincipal, Documento) == 1164);
static_assert(offsetof(RegZEZUPrincipal, ChaveCurta) == 1240);
static_assert(offsetof(RegZEZUPrincipal, Texto1252) == 1252);
static_assert(offsetof(RegZEZUPrincipal, Flags1274) == 1274);
static_assert(offsetof(RegZEZUPrincipal, Flags1282) == 1282);
static_assert(offsetof(RegZEZUPrincipal, Taxas1283) == 1283);
static_assert(offsetof(RegZEZUPrincipal, Campo1294) == 1294);
static_assert(offsetof(RegZEZUPrincipal, Taxas1302) == 1302);
static_assert(offsetof(RegZEZUPrincipal, Texto1304) == 1304);
static_assert(offsetof(RegZEZUPrincipal, Campo1312) == 1312);
static_assert(offsetof(RegZEZUPrincipal, Campo1314) == 1314);
static_assert(offsetof(RegZEZUPrincipal, TamanhoTexto1) == 1336);
static_assert(offsetof(RegZEZUPrincipal, PonteiroTexto1) == 1338);
static_assert(offsetof(RegZEZUPrincipal, TamanhoTexto2) == 1342);
static_assert(offsetof(RegZEZUPrincipal, PonteiroTexto2) == 1344);

// The bit of a party kind letter in the main record's byte 1274 (case ignored); 0 for a
// letter that is none of C, F, R, T and D.
inline BYTE BitDoTipo(char tipo)
{
    switch (tipo) {
    case 'C': case 'c':
        return 0x01;
    case 'F': case 'f':
        return 0x02;
    case 'R': case 'r':
        return 0x04;
    case 'T': case 't':
        return 0x08;
    case 'D': case 'd':
        return 0x10;
    default:
        return 0;
    }
}

// The rate record (slot 32): five hundredths and a text of at most 7 characters.
struct RegZEZUTaxas {
    WORD Centesimos[5];
    char Texto[8];
};

static_assert(sizeof(RegZEZUTaxas) == 18);
static_assert(offsetof(RegZEZUTaxas, Texto) == 10);

// The natural-person record (slot 12 reads, slot 5 writes).
struct RegZEZUPessoaFisica {
    BYTE Campo0[32];
    DWORD IdRelacionada;          // not 0: the party has a related person (slot 13)
    BYTE Campo36[8];
    DWORD Campo44;
    WORD Campo48;
    char Texto50[102];
    char Texto152[52];
    char Texto204[52];
    char Texto256[42];
    char Texto298[42];
    char Texto340[42];
    BYTE Campo382[30];
    char Texto412[18];
    char Texto430[18];
    BYTE Campo448[16];
    char Texto464[14];
    char Texto478[14];
    BYTE Campo492[10];
    char Texto502[6];
    char Texto508[4];
    char Texto512[4];
    WORD Campo516;
    char EstadoCivil;             // 'c' Casado, 's' Solteiro, 'd', 'v', 'x', 'z' (either case)
    BYTE Campo519;
    BYTE Reservado520[68];
};

static_assert(sizeof(RegZEZUPessoaFisica) == 588);
static_assert(offsetof(RegZEZUPessoaFisica, IdRelacionada) == 32);
static_assert(offsetof(RegZEZUPessoaFisica, Texto50) == 50);
static_assert(offsetof(RegZEZUPessoaFisica, Campo382) == 382);
static_assert(offsetof(RegZEZUPessoaFisica, Texto412) == 412);
static_assert(offsetof(RegZEZUPessoaFisica, Campo448) == 448);
static_assert(offsetof(RegZEZUPessoaFisica, Texto502) == 502);
static_assert(offsetof(RegZEZUPessoaFisica, Campo516) == 516);
static_assert(offsetof(RegZEZUPessoaFisica, EstadoCivil) == 518);

// The related-person record (slot 13 reads, slot 6 writes). Its document (16 bytes at +152)
// holds digits packed two a byte (QKPackDigits), so a CPF or CNPJ uses its first 6 or 7
// bytes and the fields from +158 follow.
struct RegZEZUPessoaRelacionada {
    BYTE Campo0[8];
    WORD Dia8;
    BYTE Campo10[40];
    BYTE Campo50[40];
    BYTE Campo90[16];
    BYTE Campo106[30];
    BYTE Campo136[10];
    BYTE Campo146[6];
    BYTE Documento[6];            // +152..157: the start of the 16 packed bytes
    WORD Campo158;
    WORD Dia160;
    WORD Dia162;
    char Texto164[52];
    char Texto216[52];
    char Texto268[42];
    char Texto310[42];
    char Texto352[42];
    char Texto394[14];
    char Texto408[4];
    char Texto412[4];
    WORD Campo416;
};

static_assert(sizeof(RegZEZUPessoaRelacionada) == 418);
static_assert(offsetof(RegZEZUPessoaRelacionada, Campo146) == 146);
static_assert(offsetof(RegZEZUPessoaRelacionada, Documento) == 152);
static_assert(offsetof(RegZEZUPessoaRelacionada, Campo158) == 158);
static_assert(offsetof(RegZEZUPessoaRelacionada, Texto164) == 164);
static_assert(offsetof(RegZEZUPessoaRelacionada, Texto394) == 394);
static_assert(offsetof(RegZEZUPessoaRelacionada, Campo416) == 416);
// Packed bytes of the document from +152.
constexpr std::size_t ZEZU_DOCUMENTO_EMPACOTADO = 16;

// The legal-entity record (slot 11 reads, slot 4 writes).
struct RegZEZUPessoaJuridica {
    BYTE Campo0[16];
    BYTE Campo16[16];
    BYTE Campo32[20];
    BYTE Campo52[20];
    BYTE Campo72[10];
    BYTE Campo82[8];
    WORD Dia90;
    WORD Dia92;
    char Texto94[20];
    char Texto114[14];
    char Texto128[14];
    char Texto142[12];
    char Texto154[12];
    char Texto166[12];
    char Texto178[12];
    char Texto190[14];
    char Texto204[6];
    BYTE Reservado210;
    BYTE Campo211[2];
    BYTE Campo213;
    BYTE Campo214;
    BYTE Campo215[2];
    BYTE Reservado217;
    WORD Dia218;
};

static_assert(sizeof(RegZEZUPessoaJuridica) == 220);
static_assert(offsetof(RegZEZUPessoaJuridica, Campo82) == 82);
static_assert(offsetof(RegZEZUPessoaJuridica, Texto94) == 94);
static_assert(offsetof(RegZEZUPessoaJuridica, Texto204) == 204);
static_assert(offsetof(RegZEZUPessoaJuridica, Campo211) == 211);
static_assert(offsetof(RegZEZUPessoaJuridica, Campo213) == 213);
static_assert(offsetof(RegZEZUPessoaJuridica, Campo215) == 215);
static_assert(offsetof(RegZEZUPessoaJuridica, Dia218) == 218);

// Record 23 (slot 23 reads, slot 21 writes).
struct RegZEZU23 {
    BYTE Campo0[8];
    BYTE Campo8[8];
    DWORD Campo16;
    DWORD Campo20;
    WORD Centesimos24;
    char Texto26[4];
    BYTE Letra30;                 // not 0: it replaces the text at +26 in the party record
    BYTE Campo31;
    WORD Campo32;
};

static_assert(sizeof(RegZEZU23) == 34);
static_assert(offsetof(RegZEZU23, Centesimos24) == 24);
static_assert(offsetof(RegZEZU23, Letra30) == 30);
static_assert(offsetof(RegZEZU23, Campo32) == 32);

// Record 29 (slot 29 reads, slot 30 writes).
struct RegZEZU29 {
    WORD Campo0;
    BYTE Campo2[16];
    BYTE Campo18[4];
    BYTE Campo22[4];
    BYTE Campo26[10];
};

static_assert(sizeof(RegZEZU29) == 36);
static_assert(offsetof(RegZEZU29, Campo26) == 26);

// Flags of the complement record's byte 402.
constexpr BYTE ZEZU_COMPLEMENTO_INATIVO = 0x01;    // 'I' at 3064
constexpr BYTE ZEZU_COMPLEMENTO_PONTUADO = 0x02;   // 'S' at 3066: punctuated postal codes and phones
constexpr BYTE ZEZU_COMPLEMENTO_BIT2 = 0x04;       // 'S' at 3068; set: +4 is not copied to 2584

// The complement record (slot 14 reads, slot 7 writes).
struct RegZEZUComplemento {
    DWORD Campo0;
    DWORD Campo4;
    DWORD Campo8;
    DWORD Cep;                    // postal code as a number
    DWORD Campo16;
    BYTE Reservado20[4];
    DWORD TemInfoExtras;          // not 0: the party has an extra-information text (slot 15)
    BYTE Reservado28[4];
    DWORD Campo32;
    DWORD Campo36;
    BYTE Reservado40[8];
    WORD Dia48;
    WORD Campo50;
    BYTE Reservado52[4];
    char Texto56[42];             // the complement text (2610 of the party record)
    BYTE Campo98[22];
    BYTE Reservado120[22];
    BYTE Campo142[22];
    char Texto164[32];
    char Texto196[32];
    char Texto228[10];
    char Texto238[6];
    char Texto244[10];
    char Texto254[6];
    char Texto260[12];
    char Texto272[6];
    char Texto278[42];
    char Texto320[32];
    char Texto352[42];
    BYTE Reservado394[4];
    BYTE Campo398[4];
    BYTE Flags402;
    BYTE Campo403;
    BYTE Reservado404;
    char Texto405[10];
    BYTE Reservado415[2];
    char Texto417[42];
    char Texto459[10];
    BYTE Reservado469[2];
    BYTE Campo471;
};

static_assert(sizeof(RegZEZUComplemento) == 472);
static_assert(offsetof(RegZEZUComplemento, Cep) == 12);
static_assert(offsetof(RegZEZUComplemento, TemInfoExtras) == 24);
static_assert(offsetof(RegZEZUComplemento, Campo36) == 36);
static_assert(offsetof(RegZEZUComplemento, Dia48) == 48);
static_assert(offsetof(RegZEZUComplemento, Texto56) == 56);
static_assert(offsetof(RegZEZUComplemento, Campo98) == 98);
static_assert(offsetof(RegZEZUComplemento, Campo142) == 142);
static_assert(offsetof(RegZEZUComplemento, Texto164) == 164);
static_assert(offsetof(RegZEZUComplemento, Texto228) == 228);
static_assert(offsetof(RegZEZUComplemento, Texto278) == 278);
static_assert(offsetof(RegZEZUComplemento, Texto352) == 352);
static_assert(offsetof(RegZEZUComplemento, Campo398) == 398);
static_assert(offsetof(RegZEZUComplemento, Flags402) == 402);
static_assert(offsetof(RegZEZUComplemento, Texto405) == 405);
static_assert(offsetof(RegZEZUComplemento, Texto417) == 417);
static_assert(offsetof(RegZEZUComplemento, Texto459) == 459);
static_assert(offsetof(RegZEZUComplemento, Campo471) == 471);

// The party's extra-information text (slot 15 reads, slot 8 writes).
struct RegZEZUInfoExtras {
    char Texto[252];
};

static_assert(sizeof(RegZEZUInfoExtras) == 252);

// Extra information by key (slot 40), as the client hands it out and caches it.
struct _Reg_InfoExtras_PS {
    char Texto[252];
};

static_assert(sizeof(_Reg_InfoExtras_PS) == 252);

// A contact as the server keeps it (slots 24, 25, 28): 192 bytes.
struct RegContatoZEZU {
    DWORD Numero0;
    DWORD Numero4;
    WORD Parceiro;                // the party the contact belongs to (16-bit number)
    WORD Tipo;
    WORD Numero12;
    WORD Numero14;
    char Nome[66];
    char Texto82[50];
    char Texto132[12];
    char Telefone1[10];
    char Telefone2[10];
    char Ddd1[6];
    char Ddd2[6];
    char Ramal[4];                // or, in its place, a one-character marker
    BYTE Flags;                   // bit 0: inactive
    BYTE Reservado181[11];
};

static_assert(sizeof(RegContatoZEZU) == 192);
static_assert(offsetof(RegContatoZEZU, Parceiro) == 8);
static_assert(offsetof(RegContatoZEZU, Nome) == 16);
static_assert(offsetof(RegContatoZEZU, Ramal) == 176);
static_assert(offsetof(RegContatoZEZU, Flags) == 180);

// A contact as the client hands it out and caches it: 384 bytes, each text with room for its
// terminator, the status as a letter.
struct _REG_DF_ZEZU_CONTATOPS {
    DWORD Numero0;
    DWORD Numero4;
    WORD Parceiro;
    WORD Tipo;
    WORD Numero12;
    WORD Numero14;
    char Nome[67];
    char Texto82[51];
    char Texto132[13];
    char Telefone1[11];
    char Telefone2[11];
    char Ddd1[7];
    char Ddd2[7];
    char Ramal[5];                // or, in its place, a one-character marker
    char Situacao;                // 'A' active, 'I' inactive (bit 0 of the server's flags)
    BYTE Reservado189[195];
};

static_assert(sizeof(_REG_DF_ZEZU_CONTATOPS) == 384);
static_assert(offsetof(_REG_DF_ZEZU_CONTATOPS, Nome) == 16);
static_assert(offsetof(_REG_DF_ZEZU_CONTATOPS, Ramal) == 183);
static_assert(offsetof(_REG_DF_ZEZU_CONTATOPS, Situacao) == 188);

// One item of the letter-keyed list (slot 17): 30 characters and two flag bytes.
struct ItemListaLetraZEZU {
    char Texto[30];
    char Flags[2];
};

static_assert(sizeof(ItemListaLetraZEZU) == 32);

// What the letter-keyed list hands out per call: the item and 'S' while items remain, 'N'
// after the last one.
struct SaidaListaLetraZEZU {
    ItemListaLetraZEZU Item;
    char Mais;
};

static_assert(sizeof(SaidaListaLetraZEZU) == 33);

// What the id list hands out per call: an id and 'S', or 'N' at the end.
struct SaidaListaIdsZEZU {
    DWORD Id;
    char Mais;
};

static_assert(sizeof(SaidaListaIdsZEZU) == 5);

// One item of the batch read (slot 18): a whole party in the records of the single read.
// Counted texts do not travel in a batch: the item's counts are 0.
struct ItemLoteZEZU {
    RegZEZUPrincipal Principal;
    RegZEZUPessoaFisica PessoaFisica;
    RegZEZUPessoaRelacionada PessoaRelacionada;
    RegZEZUPessoaJuridica PessoaJuridica;
    RegZEZUComplemento Complemento;
    RegZEZUInfoExtras InfoExtras;
    RegZEZU23 Registro23;
    RegZEZU29 Registro29;
    BYTE Reservado3368[232];
};

static_assert(sizeof(ItemLoteZEZU) == 3600);
constexpr std::size_t ZEZU_ITENS_LOTE = 20;

// One record of the block reader (slot 77 fills 200 of them).
struct RegBlocoZEZU {
    BYTE Dados[224];
};

static_assert(sizeof(RegBlocoZEZU) == 224);
constexpr std::size_t ZEZU_REGISTROS_BLOCO = 200;   // 44800 bytes

// The 256-byte block of another module from which a party is imported.
struct BlocoImportacaoZEZU {
    BYTE Campo0[16];
    char Nome[50];
    char ChaveCurta[10];
    BYTE Empacotado76[10];
    BYTE Empacotado86[10];
    BYTE Campo96[98];
    BYTE Documento[6];            // digits packed two a byte
    BYTE DigitosVerificadores;    // two check digits as a number; 0: computed
    BYTE Campo201;
    char Pessoa;                  // 'F' or 'J'
    BYTE Flags203;                // bits 0, 2, 3: 'S' at 1323, 1326, 1327
    BYTE Campo204[2];
    BYTE Campo206;
    BYTE Campo207[41];
    char Tipo;                    // kind letter
    BYTE Campo249[7];
};

static_assert(sizeof(BlocoImportacaoZEZU) == 256);
static_assert(offsetof(BlocoImportacaoZEZU, Nome) == 16);
static_assert(offsetof(BlocoImportacaoZEZU, ChaveCurta) == 66);
static_assert(offsetof(BlocoImportacaoZEZU, Empacotado76) == 76);
static_assert(offsetof(BlocoImportacaoZEZU, Empacotado86) == 86);
static_assert(offsetof(BlocoImportacaoZEZU, Documento) == 194);
static_assert(offsetof(BlocoImportacaoZEZU, DigitosVerificadores) == 200);
static_assert(offsetof(BlocoImportacaoZEZU, Pessoa) == 202);
static_assert(offsetof(BlocoImportacaoZEZU, Flags203) == 203);
static_assert(offsetof(BlocoImportacaoZEZU, Campo206) == 206);
static_assert(offsetof(BlocoImportacaoZEZU, Tipo) == 248);

// A fixed block of argument bytes passed by value to a pass-through slot.
template <std::size_t N>
struct BlocoZEZU {
    BYTE Dados[N];
};

#pragma pack(pop)

// The two counted texts of a main record, beside it: wide strings the server allocates
// (SysAllocString*) and the caller frees (SysFreeString), or null.
struct TextosParceiroZEZU {
    BSTR Texto1 = nullptr;
    BSTR Texto2 = nullptr;
};
