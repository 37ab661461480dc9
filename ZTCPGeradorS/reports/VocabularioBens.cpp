/*
 * Translates the codes of asset and transaction records into texts, request flags and record bits
 * through constant tables. Asset types, encumbrances and value bases index their tables directly
 * after a bounds check, while transaction kinds, whose codes have gaps, are searched by Definicao.
 * TransacaoSelecionada combines the steps: kind from the flag word, the kind's request flag, then
 * the transfer refinement. No state is kept between calls; the texts are literals, and the flag
 * pointers lead into the caller's record.
 */
#include "ZTCPGeradorS/reports/VocabularioBens.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vocabulario {

namespace {

// The position is the code, so entries cannot be reordered; the bounds check follows the array's
// size.
constexpr const char* kTiposBem[] = {"Imobilizado", "Não Imobilizado", "Capital"};
// Encumbrance code 6 has no text.
constexpr const char* kVinculos[] = {"Sem vínculo", "Hipotecado", "Comodato", "Alienado",
                                     "Disponível",  "Leasing",    "",         "Incentivado"};
// Must keep the same order as kFlagsTipoValor: code 3 is "DE" here and decret there.
constexpr const char* kTextosTipoValor[kTiposValor] = {"VO", "AD", "LT", "DE", "CE", "VS"};

// The value bases' selection flags, in code order.
constexpr std::uint8_t DCP_REL_PARAMETROS::* kFlagsTipoValor[kTiposValor] = {
    &DCP_REL_PARAMETROS::valori, &DCP_REL_PARAMETROS::adicao, &DCP_REL_PARAMETROS::lautec,
    &DCP_REL_PARAMETROS::decret, &DCP_REL_PARAMETROS::coresp, &DCP_REL_PARAMETROS::vlrsoc,
};

// One row per transaction kind; the member pointer lets the constant table read the flag from
// whichever request is passed in.
struct TipoTransacaoDef {
    unsigned tipo;
    const char* texto;
    std::uint8_t DCP_REL_PARAMETROS::* flag;
    DWORD bitBem;
};
// Kind 20 shares its text and flag with 10, and 21 and 22 share theirs with 9, but these three
// have no asset bit.
constexpr TipoTransacaoDef kTiposTransacao[] = {
    {5, "Baixa Total", &DCP_REL_PARAMETROS::bembto, 0x40000},
    {6, "Baixa Parcial", &DCP_REL_PARAMETROS::bembpa, 0x100000},
    {7, "Venda Total", &DCP_REL_PARAMETROS::bemvto, 0x20000},
    {8, "Venda Parcial", &DCP_REL_PARAMETROS::bemvpa, 0x200000},
    {9, "Desmembramento", &DCP_REL_PARAMETROS::bemdes, 0x1000},
    {10, "Aglutinação", &DCP_REL_PARAMETROS::bemagl, 0x800},
    {11, "Transferência", &DCP_REL_PARAMETROS::bemtra, 0x400000},
    {20, "Aglutinação", &DCP_REL_PARAMETROS::bemagl, 0},
    {21, "Desmembramento", &DCP_REL_PARAMETROS::bemdes, 0},
    {22, "Desmembramento", &DCP_REL_PARAMETROS::bemdes, 0},
};

const TipoTransacaoDef* Definicao(unsigned tipo)
{
    const auto it = std::find_if(std::begin(kTiposTransacao), std::end(kTiposTransacao),
                                 [&](const TipoTransacaoDef& d) { return d.tipo == tipo; });
    return it == std::end(kTiposTransacao) ? nullptr : it;
}

// The transfer bits that tipoTransferencia refines on.
constexpr DWORD kBitsTransferencia = 0x200 | 0x400 | 0x10000;

}   // namespace

const char* TextoTipoBem(unsigned codigo)
{
    return codigo < std::size(kTiposBem) ? kTiposBem[codigo] : "";
}

const char* TextoVinculoBem(unsigned codigo)
{
    return codigo < std::size(kVinculos) ? kVinculos[codigo] : "";
}

const char* TextoTipoValor(unsigned codigo)
{
    return codigo < kTiposValor ? kTextosTipoValor[codigo] : "";
}

const std::uint8_t* FlagTipoValor(const DCP_REL_PARAMETROS& p, unsigned codigo)
{
    return codigo < kTiposValor ? &(p.*kFlagsTipoValor[codigo]) : nullptr;
}

std::uint8_t* FlagTipoValor(DCP_REL_PARAMETROS& p, unsigned codigo)
{
    return codigo < kTiposValor ? &(p.*kFlagsTipoValor[codigo]) : nullptr;
}

char MarcaTipoValor(const DCP_REL_PARAMETROS& p, unsigned codigo)
{
    return codigo < kTiposValor ? p.cCampos_Livre[codigo] : '\0';
}

const char* TextoTipoTransacao(unsigned tipo)
{
    const TipoTransacaoDef* d = Definicao(tipo);
    return d ? d->texto : nullptr;
}

const char* TextoTipoListado(const DCP_REL_PARAMETROS& p, unsigned tipo)
{
    if (!TipoTransacaoSelecionado(p, tipo))
        return nullptr;
    return tipo == kTransferencia ? "Transferencia." : TextoTipoTransacao(tipo);
}

DWORD BitBemTipoTransacao(unsigned tipo)
{
    const TipoTransacaoDef* d = Definicao(tipo);
    return d ? d->bitBem : 0;
}

bool TipoTransacaoSelecionado(const DCP_REL_PARAMETROS& p, unsigned tipo)
{
    const TipoTransacaoDef* d = Definicao(tipo);
    return d && p.*(d->flag) != 0;
}

bool TransferenciaSelecionada(const DCP_REL_PARAMETROS& p, DWORD atributos)
{
    // With tipoTransferencia 0x200, a flag word of 0x600 passes and one of 0x400 does not. A
    // nonzero value holding none of the three bits selects no transfer.
    return p.tipoTransferencia == 0 || (p.tipoTransferencia & atributos & kBitsTransferencia) != 0;
}

bool TransacaoSelecionada(const DCP_REL_PARAMETROS& p, DWORD atributos)
{
    // 0x216 shifted right by one is 0x10B, and its low byte is 11, a transfer; the 0x200 bit lies
    // just above the kind and is left for the refinement.
    const unsigned tipo = TipoTransacao(atributos);
    if (!TipoTransacaoSelecionado(p, tipo))
        return false;
    return tipo != kTransferencia || TransferenciaSelecionada(p, atributos);
}

int SinalNatureza(DWORD atributosBem, DWORD atributosConta)
{
    const unsigned conta = Natureza(atributosConta);
    // Compares debit with credit, not the raw codes, so natures 1 and 3 agree and give +1. A debit
    // asset (2) in a credit account (1) gives -1.
    return Debito(NaturezaBem(atributosBem, atributosConta)) == Debito(conta) ? 1 : -1;
}

void CopiaTexto(char* campo, std::size_t largura, const char* texto, std::size_t limite)
{
    // Without this return, largura - 1 would wrap around to a huge size.
    if (largura == 0)
        return;
    std::memset(campo, 0, largura);
    // The last byte stays zero: a text of 20 characters in a 15-byte field with limit 15 copies
    // 14.
    const std::size_t n = std::min({std::strlen(texto), limite, largura - 1});
    std::memcpy(campo, texto, n);
}

}   // namespace vocabulario
