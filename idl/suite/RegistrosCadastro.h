// Records of the company's registers: company and branches, plants and locations,
// requesters, history texts and the properties record. Packed, little-endian, every field at
// its fixed offset; naming as in RegistrosBem.h.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>

#pragma pack(push, 1)

// One plant or one location: the plant server and the location server return it whole.
struct ItemPlantaLocal {
    BYTE Reservado0[4];
    WORD Numero;                  // plant or location number
    BYTE Reservado6[2];
    char Codigo[30];              // sort key of the data layer's tables (compared without case)
    char CodigoProprio[13];       // variable 1356 (location)
    BYTE Tipo;                    // 0 plant, 1 location (set by the data layer when it reads one)
    char Descricao[100];          // 50 characters for a plant, 100 for a location
    DWORD IdRequerente;           // the requester (person responsible)
    LONG IdLocalizacao;           // variable 1355 (location)
    DWORD Id;
};

static_assert(sizeof(ItemPlantaLocal) == 164);
static_assert(offsetof(ItemPlantaLocal, Numero) == 4);
static_assert(offsetof(ItemPlantaLocal, Codigo) == 8);
static_assert(offsetof(ItemPlantaLocal, CodigoProprio) == 38);
static_assert(offsetof(ItemPlantaLocal, Tipo) == 51);
static_assert(offsetof(ItemPlantaLocal, Descricao) == 52);
static_assert(offsetof(ItemPlantaLocal, IdRequerente) == 152);
static_assert(offsetof(ItemPlantaLocal, IdLocalizacao) == 156);
static_assert(offsetof(ItemPlantaLocal, Id) == 160);

// The requester (person responsible) of a plant or location (requester server method 5).
struct RegRequerente {
    BYTE Reservado0[12];
    char Var1353[50];
    char Var1357[20];
    char Var1354[34];
};

static_assert(sizeof(RegRequerente) == 116);
static_assert(offsetof(RegRequerente, Var1353) == 12);
static_assert(offsetof(RegRequerente, Var1357) == 62);
static_assert(offsetof(RegRequerente, Var1354) == 82);

// One branch (company/branch component method 12 returns them all; branch n is at n - 1).
struct RegFilial {
    WORD Codigo;                  // printed in place of the branch number
    char Nome[40];
};

static_assert(sizeof(RegFilial) == 42);
static_assert(offsetof(RegFilial, Codigo) == 0);
static_assert(offsetof(RegFilial, Nome) == 2);

// The company data of one branch (company/branch component method 9). Texts span up to the
// next field that is read.
struct RegEmpresa {
    LONG Var885;
    WORD CodigoFilial;            // printed in place of a branch number (variable 861)
    WORD Var862;                  // day
    BYTE Reservado8[2];
    char Var864[60];
    char Var884[60];
    char Var874[60];
    char Var876[60];
    char Var868[42];
    char Var866[40];
    char Var867[40];
    // Branch text (variable 897); the transaction lines copy its first 39 characters into
    // the origin and destination branch variables.
    char TextoFilial[40];
    char Var880[30];
    char Var870[20];
    char Var871[20];
    char Var872[20];
    char Var873[40];
    char Var875[32];
    char Var877[16];
    char Var878[16];
    char Var879[16];
    char Var886[12];
    char Var882[10];
    char Var883[20];
    char Var869[10];
    char Var865[6];
    char Var881[6];
    char Var890[32];
    char Var887[62];
    WORD Var889;                  // day
    BYTE Reservado782[2946];
    WORD MesIntegracao;           // integration block month of the posting reports (0 = none)
    BYTE Reservado3730[1088];
};

static_assert(sizeof(RegEmpresa) == 4818);
static_assert(offsetof(RegEmpresa, Var885) == 0);
static_assert(offsetof(RegEmpresa, CodigoFilial) == 4);
static_assert(offsetof(RegEmpresa, Var862) == 6);
static_assert(offsetof(RegEmpresa, Var864) == 10);
static_assert(offsetof(RegEmpresa, Var884) == 70);
static_assert(offsetof(RegEmpresa, Var874) == 130);
static_assert(offsetof(RegEmpresa, Var876) == 190);
static_assert(offsetof(RegEmpresa, Var868) == 250);
static_assert(offsetof(RegEmpresa, Var866) == 292);
static_assert(offsetof(RegEmpresa, Var867) == 332);
static_assert(offsetof(RegEmpresa, TextoFilial) == 372);
static_assert(offsetof(RegEmpresa, Var880) == 412);
static_assert(offsetof(RegEmpresa, Var870) == 442);
static_assert(offsetof(RegEmpresa, Var871) == 462);
static_assert(offsetof(RegEmpresa, Var872) == 482);
static_assert(offsetof(RegEmpresa, Var873) == 502);
static_assert(offsetof(RegEmpresa, Var875) == 542);
static_assert(offsetof(RegEmpresa, Var877) == 574);
static_assert(offsetof(RegEmpresa, Var878) == 590);
static_assert(offsetof(RegEmpresa, Var879) == 606);
static_assert(offsetof(RegEmpresa, Var886) == 622);
static_assert(offsetof(RegEmpresa, Var882) == 634);
static_assert(offsetof(RegEmpresa, Var883) == 644);
static_assert(offsetof(RegEmpresa, Var869) == 664);
static_assert(offsetof(RegEmpresa, Var865) == 674);
static_assert(offsetof(RegEmpresa, Var881) == 680);
static_assert(offsetof(RegEmpresa, Var890) == 686);
static_assert(offsetof(RegEmpresa, Var887) == 718);
static_assert(offsetof(RegEmpresa, Var889) == 780);
static_assert(offsetof(RegEmpresa, MesIntegracao) == 3728);

// One history text (history text server method 22, for a 16-bit history code).
struct RegHistorico {
    LONG Var2151;
    char Var2152[6];              // "00000" when the read fails
    // Template text, expanded with the complement text's line list; "Histórico não
    // cadastrado" when the read fails.
    char Texto[70];
    char Var2154[6];              // "00000" when the read fails
    char TextoCurto[6];           // "00000" when the read fails
};

static_assert(sizeof(RegHistorico) == 92);
static_assert(offsetof(RegHistorico, Var2151) == 0);
static_assert(offsetof(RegHistorico, Var2152) == 4);
static_assert(offsetof(RegHistorico, Texto) == 10);
static_assert(offsetof(RegHistorico, Var2154) == 80);
static_assert(offsetof(RegHistorico, TextoCurto) == 86);

// The company's properties record (properties server method 44 fills a zeroed buffer).
struct RegPropriedades {
    BYTE Reservado0[146];
    char NomeIndiceUfir[78];      // the currency index of the UFIR values
    // 0x10 gross transfer depreciation and the loader's write-off rule; 0x20000 all species.
    DWORD Atributos;
    BYTE Reservado228[8];
    WORD MesReferencia;
    BYTE Reservado238[266];
    char MascaraEspecie[510];     // species code mask with '.' separators
    WORD ForcaIndice;             // non-zero: the asset card asks the index for every date
    WORD TipoChave;               // key kind of the inventory reports
    BYTE Reservado1018[12];
};

static_assert(sizeof(RegPropriedades) == 1030);
static_assert(offsetof(RegPropriedades, NomeIndiceUfir) == 146);
static_assert(offsetof(RegPropriedades, Atributos) == 224);
static_assert(offsetof(RegPropriedades, MesReferencia) == 236);
static_assert(offsetof(RegPropriedades, MascaraEspecie) == 504);
static_assert(offsetof(RegPropriedades, ForcaIndice) == 1014);
static_assert(offsetof(RegPropriedades, TipoChave) == 1016);

#pragma pack(pop)
