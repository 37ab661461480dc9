// The asset vocabularies shared by the asset reports: the short texts of an asset's type, its
// encumbrance, the value base of its record, the kind of a transaction and the nature (debit
// or credit) of an asset or account, and the fixed flags of DCP_REL_PARAMETROS that select
// value bases and transaction kinds. The codes come from the suite's records: RegBem +30
// (type, low byte; value base, high byte), +650 (encumbrance, low byte), +0 (nature, top two
// bits), RegTransacao +2 (kind, bits 1 to 8), RegContaPatrimonial +0 (nature).
#pragma once

#include "idl/gerador/RegistrosGerador.h"
#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace vocabulario {

// The width of the type, encumbrance and transaction-kind fields of the reports.
inline constexpr std::size_t kLarguraTexto = 15;

// ---- TipoBem: "Imobilizado", "Não Imobilizado", "Capital"; "" for any other code. --------
inline unsigned TipoBem(WORD tipo) { return tipo & 0xFFu; }
const char* TextoTipoBem(unsigned codigo);

// ---- VinculoBem: 0 to 5 and 7; "" for 6 and codes above 7. ---------------------------------
inline unsigned VinculoBem(WORD vinculo) { return vinculo & 0xFFu; }
const char* TextoVinculoBem(unsigned codigo);

// ---- TipoValor: 0 "VO", 1 "AD", 2 "LT", 3 "DE", 4 "CE", 5 "VS"; "" above 5. -------------------
inline constexpr unsigned kTiposValor = 6;
inline unsigned TipoValor(WORD tipo) { return tipo >> 8; }
const char* TextoTipoValor(unsigned codigo);
// The selection flag of a value base (valori, adicao, lautec, decret, coresp, vlrsoc); null
// for a code above 5.
const std::uint8_t* FlagTipoValor(const DCP_REL_PARAMETROS& p, unsigned codigo);
std::uint8_t* FlagTipoValor(DCP_REL_PARAMETROS& p, unsigned codigo);
// The mark byte of a value base in cCampos_Livre (the marked-bases mode); 0 above 5.
char MarcaTipoValor(const DCP_REL_PARAMETROS& p, unsigned codigo);

// ---- TipoTransacao -----------------------------------------------------------------------
inline unsigned TipoTransacao(DWORD atributos) { return (atributos >> 1) & 0xFFu; }
inline constexpr unsigned kTransferencia = 11;
// The kind's text: 5 "Baixa Total", 6 "Baixa Parcial", 7 "Venda Total", 8 "Venda Parcial",
// 9, 21, 22 "Desmembramento", 10, 20 "Aglutinação", 11 "Transferência"; null for any other.
const char* TextoTipoTransacao(unsigned tipo);
// The kind's text in the listings when the request lists the kind (its selection flag set),
// null otherwise: the texts above, but a transfer's is "Transferencia.".
const char* TextoTipoListado(const DCP_REL_PARAMETROS& p, unsigned tipo);
// The bit of RegBem +0 that says the asset has a transaction of the kind (0 for kinds without).
DWORD BitBemTipoTransacao(unsigned tipo);
// Whether the kind's selection flag (bembto, bembpa, bemvto, bemvpa, bemdes, bemagl, bemtra) is
// set; kinds without a text are never selected.
bool TipoTransacaoSelecionado(const DCP_REL_PARAMETROS& p, unsigned tipo);
// The transfer refinement: with tipoTransferencia 0 every transfer counts; otherwise one of the
// bits 0x200, 0x400 and 0x10000 must be set both there and in the transaction's flag word.
bool TransferenciaSelecionada(const DCP_REL_PARAMETROS& p, DWORD atributos);
// A transaction of a selected kind: its kind's flag, and for a transfer the refinement too.
bool TransacaoSelecionada(const DCP_REL_PARAMETROS& p, DWORD atributos);

// ---- NaturezaConta -----------------------------------------------------------------------
// The nature of a record's first word: its top two bits; 2 is debit, 0, 1 and 3 credit.
inline unsigned Natureza(DWORD atributos) { return atributos >> 30; }
inline bool Debito(unsigned natureza) { return natureza == 2; }
// An asset whose own bits are 0 has its account's nature (the asset listings and the sums).
inline unsigned NaturezaBem(DWORD atributosBem, DWORD atributosConta)
{
    const unsigned propria = Natureza(atributosBem);
    return propria != 0 ? propria : Natureza(atributosConta);
}
// "D" / "C" (general listing) and "D " / "C " (simple listing, asset card).
inline const char* TextoNatureza1(unsigned natureza) { return Debito(natureza) ? "D" : "C"; }
inline const char* TextoNatureza2(unsigned natureza) { return Debito(natureza) ? "D " : "C "; }
// The sign of an asset's amounts in its account's totals: -1 when the asset's nature (its own,
// else its account's) differs in debit/credit from the account's, +1 otherwise.
int SinalNatureza(DWORD atributosBem, DWORD atributosConta);

// Copies a vocabulary text into a report field of `largura` bytes: zero-filled first, at most
// `limite` characters.
void CopiaTexto(char* campo, std::size_t largura, const char* texto, std::size_t limite = kLarguraTexto);

}   // namespace vocabulario
