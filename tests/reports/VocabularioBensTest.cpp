// The asset vocabularies: the texts of the codes of an asset record, of a transaction's flag
// word and of a nature, and the selection by the flags of DCP_REL_PARAMETROS.
#include "ZTCPGeradorS/reports/VocabularioBens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace vocabulario;

TEST(VocabularioBens, TheTypeWordGivesTypeAndValueBase)
{
    struct Caso {
        WORD palavra;
        const char* tipo;
        const char* valor;
    };
    // The low byte is the type and the high byte the value base: 0x0502 is type 2 (Capital) with
    // base 5 (VS). Type 3 and base 6, in 0x0603, are unknown and give empty texts, not null.
    for (const Caso& c : {Caso{0x0001, "Não Imobilizado", "VO"}, Caso{0x0502, "Capital", "VS"}, Caso{0x0603, "", ""},
                          Caso{0x0100, "Imobilizado", "AD"}, Caso{0x0400, "Imobilizado", "CE"}}) {
        SCOPED_TRACE(c.palavra);
        EXPECT_STREQ(TextoTipoBem(TipoBem(c.palavra)), c.tipo);
        EXPECT_STREQ(TextoTipoValor(TipoValor(c.palavra)), c.valor);
    }
}

TEST(VocabularioBens, EncumbranceSixAndAboveSevenHaveNoText)
{
    // 0x0104 reads as 4, so the bits above the code are dropped, while 8 stays 8 and does not fold
    // back to 0.
    const std::pair<WORD, const char*> casos[] = {{0, "Sem vínculo"}, {5, "Leasing"}, {6, ""}, {7, "Incentivado"},
                                                  {8, ""},           {0x0104, "Disponível"}};
    for (const auto& [codigo, texto] : casos)
        EXPECT_STREQ(TextoVinculoBem(VinculoBem(codigo)), texto) << codigo;
}

TEST(VocabularioBens, TheKindIsBitsOneToEightOfTheFlagWord)
{
    struct Caso {
        DWORD flags;
        unsigned tipo;
        const char* texto;
    };
    // 0x16 is 22, halved 11. In 0x210 the halved value is 264, and keeping eight bits leaves 8, so
    // the flag at 0x200 does not disturb the kind.
    for (const Caso& c : {Caso{0x0A, 5, "Baixa Total"}, Caso{0x16, 11, "Transferência"}, Caso{0x28, 20, "Aglutinação"},
                          Caso{0x2C, 22, "Desmembramento"}, Caso{0x18, 12, nullptr}, Caso{0x210, 8, "Venda Parcial"}}) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(TipoTransacao(c.flags), c.tipo);
        // A kind without text gives a null pointer, unlike the empty texts of the asset codes, so
        // a caller must test it before use.
        if (c.texto)
            EXPECT_STREQ(TextoTipoTransacao(c.tipo), c.texto);
        else
            EXPECT_EQ(TextoTipoTransacao(c.tipo), nullptr);
    }
    EXPECT_EQ(BitBemTipoTransacao(6), 0x100000u);
    // Kind 21 has no bit in the asset's word, and 0 says so, although bemdes can select it.
    EXPECT_EQ(BitBemTipoTransacao(21), 0u);
}

TEST(VocabularioBens, KindsAreSelectedByTheirFlagAndTransfersAlsoByTheRefinement)
{
    DCP_REL_PARAMETROS p{};
    EXPECT_FALSE(TransacaoSelecionada(p, 0x0A));
    p.bembto = 1;
    EXPECT_TRUE(TransacaoSelecionada(p, 0x0A));
    EXPECT_FALSE(TransacaoSelecionada(p, 0x0C)) << "partial write-off has its own flag";
    p.bemdes = 1;
    EXPECT_TRUE(TransacaoSelecionada(p, 21 << 1));
    EXPECT_FALSE(TransacaoSelecionada(p, 12 << 1)) << "a kind without text is never selected";

    // 0x216 is kind 11, a transfer, with the bit 0x200 added.
    EXPECT_FALSE(TransacaoSelecionada(p, 0x216)) << "bemtra clear";
    p.bemtra = 1;
    struct Caso {
        DWORD refinamento;
        DWORD flags;
        bool conta;
    };
    // With bemtra set, a refinement of 0 accepts a transfer; otherwise both words must share a
    // refinement bit. 0x400 against 0x216 shares none. 0x800 is in both words of the last case and
    // still fails, so it does not count as a refinement.
    for (const Caso& c : {Caso{0, 0x16, true}, Caso{0x200, 0x216, true}, Caso{0x400, 0x216, false},
                          Caso{0x10000, 0x10016, true}, Caso{0x800, 0x816, false}}) {
        p.tipoTransferencia = c.refinamento;
        EXPECT_EQ(TransacaoSelecionada(p, c.flags), c.conta) << c.refinamento << " " << c.flags;
    }
}

TEST(VocabularioBens, ValueBasesHaveTheirFlagAndMarkByte)
{
    DCP_REL_PARAMETROS p{};
    p.lautec = 1;
    p.vlrsoc = 1;
    // The mark of a base is the byte at its code, read independently of its flag: VO is marked 's'
    // with its flag clear. The seventh byte belongs to no base and differs from the blank of VS,
    // which would expose an index one too far.
    std::memcpy(p.cCampos_Livre, "sxnsa s", 7);
    const char* nomes[] = {"VO", "AD", "LT", "DE", "CE", "VS"};
    const bool flags[] = {false, false, true, false, false, true};
    const char marcas[] = {'s', 'x', 'n', 's', 'a', ' '};
    for (unsigned codigo = 0; codigo < kTiposValor; ++codigo) {
        SCOPED_TRACE(nomes[codigo]);
        // Must be an ASSERT: the next line dereferences the pointer.
        ASSERT_NE(FlagTipoValor(p, codigo), nullptr);
        EXPECT_EQ(*FlagTipoValor(p, codigo) != 0, flags[codigo]);
        EXPECT_EQ(MarcaTipoValor(p, codigo), marcas[codigo]);
    }
    EXPECT_EQ(FlagTipoValor(p, 6), nullptr);
    *FlagTipoValor(p, 0) = 1;
    // The pointer leads into p itself, so a write through it changes the parameter.
    EXPECT_EQ(p.valori, 1);
}

TEST(VocabularioBens, NatureAndSign)
{
    struct Caso {
        DWORD bem, conta;
        const char* texto1;   // the asset's nature in the listings
        int sinal;
    };
    // 0x80000000 is debit and 0x40000000 credit; both together read as credit. An asset with
    // neither takes the account's nature, as in the first case. The sign is -1 when the two
    // natures differ, but an account without nature bits negates nothing, as in the third case.
    for (const Caso& c : {Caso{0x00000000, 0x80000000, "D", 1}, Caso{0xC0000000, 0x80000000, "C", -1},
                          Caso{0x40000000, 0x00000000, "C", 1}, Caso{0x80000000, 0xC0000000, "D", -1},
                          Caso{0x40000000, 0xC0000000, "C", 1}}) {
        SCOPED_TRACE(std::to_string(c.bem) + " " + std::to_string(c.conta));
        EXPECT_STREQ(TextoNatureza1(NaturezaBem(c.bem, c.conta)), c.texto1);
        EXPECT_EQ(SinalNatureza(c.bem, c.conta), c.sinal);
    }
    // The two-character form pads the letter with a blank.
    EXPECT_STREQ(TextoNatureza2(Natureza(0x80000000)), "D ");
    EXPECT_STREQ(TextoNatureza2(Natureza(0x40000000)), "C ");
}

TEST(VocabularioBens, ATextGoesIntoItsFieldCutAndZeroFilled)
{
    char campo[25];
    // Filled with 'x' so that the zero expected in the last byte can only come from CopiaTexto.
    std::memset(campo, 'x', sizeof campo);
    // The whole text would fit in 25 bytes; the cut comes from the default length limit.
    CopiaTexto(campo, sizeof campo, "Não Imobilizado e mais");
    EXPECT_EQ(std::string(campo), "Não Imobilizado");
    EXPECT_EQ(campo[24], '\0');
    // Here the field is the tighter limit: 3 bytes hold two characters and the closing zero,
    // whatever the 15 allows.
    CopiaTexto(campo, 3, "VOX", 15);
    EXPECT_EQ(std::string(campo), "VO");
}

}   // namespace
