// Records of the accounting entries and of their posting: the entry of the entries file
// server (RegLancamento), what the accounting integration server receives for an entry, its
// managerial apportionment and the key a posting is recorded under, and the company's
// relationship of accounting and managerial accounts (QKCN_Filial slot 16). Packed,
// little-endian, every field at its fixed offset.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>

#pragma pack(push, 1)

// Flags of RegLancamento +0.
inline constexpr WORD LANCAMENTO_AGRUPAVEL = 0x0001;        // the entry may be grouped
inline constexpr WORD LANCAMENTO_GERENCIAL_DEBITO = 0x0002; // debit-side managerial line
inline constexpr WORD LANCAMENTO_CREDITO = 0x0004;          // credit-side line or entry

// One accounting entry, or one managerial line of an entry (ContaGerencial non-zero).
struct RegLancamento {
    WORD Flags;
    WORD Data;                    // day number
    DWORD Conta;                  // accounting-chart account shown with the entry (0 none)
    WORD Filial;
    DWORD ContaDebito;            // accounting chart (0 none)
    DWORD ContaCredito;           // accounting chart (0 none)
    DWORD ContaGerencial;         // managerial chart; non-zero marks a managerial line
    WORD Historico;               // history code (0 none)
    DWORD Campo24;                // passed on unchanged to the posting
    DWORD Chave;                  // posting key code, written after a successful posting
    char Complemento[254];        // lines separated by '\n'
    char Contabiliza;             // 's': posted with the flag 1 of the posting
    char Campo287;
    CY Valor;
    DWORD Id;                     // the entry's own id, which is also its id in the file's lists
    DWORD ResultadoLancamento;    // result code of the entry's posting (0 none)
    DWORD ResultadoGerencial;     // result code of the managerial apportionment (0 none)
};

static_assert(sizeof(RegLancamento) == 308);
static_assert(offsetof(RegLancamento, Data) == 2);
static_assert(offsetof(RegLancamento, Conta) == 4);
static_assert(offsetof(RegLancamento, Filial) == 8);
static_assert(offsetof(RegLancamento, ContaDebito) == 10);
static_assert(offsetof(RegLancamento, ContaCredito) == 14);
static_assert(offsetof(RegLancamento, ContaGerencial) == 18);
static_assert(offsetof(RegLancamento, Historico) == 22);
static_assert(offsetof(RegLancamento, Campo24) == 24);
static_assert(offsetof(RegLancamento, Chave) == 28);
static_assert(offsetof(RegLancamento, Complemento) == 32);
static_assert(offsetof(RegLancamento, Contabiliza) == 286);
static_assert(offsetof(RegLancamento, Valor) == 288);
static_assert(offsetof(RegLancamento, Id) == 296);
static_assert(offsetof(RegLancamento, ResultadoLancamento) == 300);
static_assert(offsetof(RegLancamento, ResultadoGerencial) == 304);

// What the accounting integration server posts for one entry (slot 6); bytes not named are 0.
struct RegIntegracaoContabil {
    CY Valor;
    BYTE Reservado8[8];
    DWORD Campo16;                // the entry's +24
    WORD Filial;
    WORD Data;                    // day number
    DWORD ContaDebito;
    DWORD ContaCredito;
    WORD Historico;
    char Complemento[256];        // at most 255 characters
    BYTE Reservado290[258];
};

static_assert(sizeof(RegIntegracaoContabil) == 548);
static_assert(offsetof(RegIntegracaoContabil, Campo16) == 16);
static_assert(offsetof(RegIntegracaoContabil, Filial) == 20);
static_assert(offsetof(RegIntegracaoContabil, Data) == 22);
static_assert(offsetof(RegIntegracaoContabil, ContaDebito) == 24);
static_assert(offsetof(RegIntegracaoContabil, ContaCredito) == 28);
static_assert(offsetof(RegIntegracaoContabil, Historico) == 32);
static_assert(offsetof(RegIntegracaoContabil, Complemento) == 34);

// One managerial line of the entry posted next (slot 5).
struct ItemRateioGerencial {
    CY Valor;
    BYTE Reservado8[8];
    DWORD Conta;                  // the line's credit account on the credit side, else its debit account
    DWORD ContaGerencial;
};

static_assert(sizeof(ItemRateioGerencial) == 24);
static_assert(offsetof(ItemRateioGerencial, Conta) == 16);
static_assert(offsetof(ItemRateioGerencial, ContaGerencial) == 20);

// The key a posting is recorded (slot 8) and reversed (slot 10) under.
struct ChaveIntegracao {
    DWORD Codigo;                 // (entry id << 8) | origin code
    WORD Mes;                     // the period's month number
};

static_assert(sizeof(ChaveIntegracao) == 6);
static_assert(offsetof(ChaveIntegracao, Mes) == 4);

// One relationship of an accounting account with a managerial account (QKCN_Filial slot 16).
struct RelacionamentoContaGerencial {
    DWORD ContaContabil;          // 0: empty slot
    DWORD ContaGerencial;
    WORD Filial;                  // 0: every branch
    BYTE Reservado10[4];
};

static_assert(sizeof(RelacionamentoContaGerencial) == 14);
static_assert(offsetof(RelacionamentoContaGerencial, ContaGerencial) == 4);
static_assert(offsetof(RelacionamentoContaGerencial, Filial) == 8);

// Entries of the relationship table that slot 16 fills.
inline constexpr WORD MAX_RELACIONAMENTOS = 100;

#pragma pack(pop)
