/*
 * Checks that seven lookups turn the 16-bit attribute codes of an asset record into the Portuguese
 * texts that describe them. Each row of the table names a lookup, the byte offset of its word, a
 * code and the text expected. Bem builds a raw 1436-byte record for that row, and the first test
 * hands it to the lookup through a common function pointer type. The second test fills the seven
 * words with 0xFFFF and checks what each lookup falls back to. Records are built afresh, so no
 * case depends on another.
 */
#include "framework/BemPisCofins.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

using Texto = const char* (*)(const void*);

// One row: Bem writes codigo at byte deslocamento, and funcao must then return esperado. The
// offset is not passed to the lookup, which finds its word by itself, so function and offset must
// be kept in step when a row is added.
struct Caso {
    Texto funcao;
    std::size_t deslocamento;
    std::uint16_t codigo;
    const char* esperado;
};

// An asset record whose seven attribute codes are all 0xFFFF but the one under test, so a
// lookup that reads the wrong word gives the wrong text.
std::array<unsigned char, 1436> Bem(std::size_t deslocamento, std::uint16_t codigo)
{
    // Value-initialised, so the bytes outside the seven words are zero.
    std::array<unsigned char, 1436> bem{};
    const std::uint16_t nenhum = 0xFFFF;
    // The bound is inclusive: 1280, 1282 and so on up to 1292 make seven words of two bytes, the
    // last ending at byte 1293.
    for (std::size_t d = 1280; d <= 1292; d += 2)
        std::memcpy(bem.data() + d, &nenhum, 2);
    // Comes after the fill, or 0xFFFF would overwrite the code. memcpy stores the word in the
    // machine's own byte order and does not need the byte buffer to be aligned for it.
    std::memcpy(bem.data() + deslocamento, &codigo, 2);
    return bem;
}

// The stored code is a position in a list, not the number that opens the text: credit code 6 gives
// "9 - ..." and code 7 at 1290 gives "70 - ...". Each group includes the first code past its list,
// such as 3 at 1282 or 15 at 1290, to catch a bound that is off by one. The rows at 1292 expect
// the same texts as those at 1290 for the same codes.
const Caso kCasos[] = {
    {CBemPisCofins::TextoIndicadorCredito, 1280, 0, "0 - Pela Depreciação"},
    {CBemPisCofins::TextoIndicadorCredito, 1280, 1, "1 - Integral (mês de aquisição)"},
    {CBemPisCofins::TextoIndicadorCredito, 1280, 2, "2 - 12 Meses"},
    {CBemPisCofins::TextoIndicadorCredito, 1280, 3, "3 - 24 Meses"},
    {CBemPisCofins::TextoIndicadorCredito, 1280, 4, "4 - 48 Meses"},
    {CBemPisCofins::TextoIndicadorCredito, 1280, 5, "5 - 6 Meses (embalagens e bebidas frias)"},
    {CBemPisCofins::TextoIndicadorCredito, 1280, 6, "9 - Outra periodicidade definada em Lei"},
    {CBemPisCofins::TextoIndicadorCredito, 1280, 7, "Sem crédito"},
    {CBemPisCofins::TextoIndicadorCredito, 1280, 0xFFFF, "Sem crédito"},
    {CBemPisCofins::TextoBaseCredito, 1282, 0, "09 - Máquinas, equipamentos e outros bens incorporados ao ativo imobilizado (crédito sobre encargos de depreciação)"},
    {CBemPisCofins::TextoBaseCredito, 1282, 1, "10 - Máquinas, equipamentos e outros bens incorporados ao ativo imobilizado (crédito sobre encargos no valor de aquisição)"},
    {CBemPisCofins::TextoBaseCredito, 1282, 2, "11 - Amortização e Depreciação de edificações e benfeitorias em imóveis"},
    {CBemPisCofins::TextoBaseCredito, 1282, 3, ""},
    {CBemPisCofins::TextoGrupoBem, 1284, 0, "01 - Edificações e Benfeitorias em Imóveis Próprios"},
    {CBemPisCofins::TextoGrupoBem, 1284, 1, "02 - Edificações e Benfeitorias em Imóveis de Terceiros"},
    {CBemPisCofins::TextoGrupoBem, 1284, 2, "03 - Instalações"},
    {CBemPisCofins::TextoGrupoBem, 1284, 3, "04 - Máquinas"},
    {CBemPisCofins::TextoGrupoBem, 1284, 4, "05 - Equipamentos"},
    {CBemPisCofins::TextoGrupoBem, 1284, 5, "06 - Veículos"},
    {CBemPisCofins::TextoGrupoBem, 1284, 6, "99 - Outros Bens Incorporados ao Ativo Imobilizado"},
    {CBemPisCofins::TextoGrupoBem, 1284, 7, ""},
    {CBemPisCofins::TextoOrigemBem, 1286, 0, "0 - Aquisição no Mercado Interno"},
    {CBemPisCofins::TextoOrigemBem, 1286, 1, "1 - Aquisição no Mercado Externo (Importação)"},
    {CBemPisCofins::TextoOrigemBem, 1286, 2, ""},
    {CBemPisCofins::TextoUtilizacaoBem, 1288, 0, "1 - Produção de Bens Destinados a Venda"},
    {CBemPisCofins::TextoUtilizacaoBem, 1288, 1, "2 - Prestação de Serviços"},
    {CBemPisCofins::TextoUtilizacaoBem, 1288, 2, "3 - Locação a Terceiros"},
    {CBemPisCofins::TextoUtilizacaoBem, 1288, 3, "9 - Outros"},
    {CBemPisCofins::TextoUtilizacaoBem, 1288, 4, ""},
    {CBemPisCofins::TextoCstPis, 1290, 0, "50 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno"},
    {CBemPisCofins::TextoCstPis, 1290, 1, "51 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Não Tributada no Mercado Interno"},
    {CBemPisCofins::TextoCstPis, 1290, 2, "52 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação"},
    {CBemPisCofins::TextoCstPis, 1290, 3, "53 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno"},
    {CBemPisCofins::TextoCstPis, 1290, 4, "54 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de Exportação"},
    {CBemPisCofins::TextoCstPis, 1290, 5, "55 - Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação"},
    {CBemPisCofins::TextoCstPis, 1290, 6, "56 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno, e de Exportação"},
    {CBemPisCofins::TextoCstPis, 1290, 7, "70 - Operação de Aquisição sem Direito a Crédito"},
    {CBemPisCofins::TextoCstPis, 1290, 8, "71 - Operação de Aquisição com Isenção"},
    {CBemPisCofins::TextoCstPis, 1290, 9, "72 - Operação de Aquisição com Suspensão"},
    {CBemPisCofins::TextoCstPis, 1290, 10, "73 - Operação de Aquisição a Alíquota Zero"},
    {CBemPisCofins::TextoCstPis, 1290, 11, "74 - Operação de Aquisição sem Incidência da Contribuição"},
    {CBemPisCofins::TextoCstPis, 1290, 12, "75 - Operação de Aquisição por Substituição Tributária"},
    {CBemPisCofins::TextoCstPis, 1290, 13, "98 - Outras Operações de Entrada"},
    {CBemPisCofins::TextoCstPis, 1290, 14, "99 - Outras Operações"},
    {CBemPisCofins::TextoCstPis, 1290, 15, ""},
    {CBemPisCofins::TextoCstCofins, 1292, 0, "50 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno"},
    {CBemPisCofins::TextoCstCofins, 1292, 7, "70 - Operação de Aquisição sem Direito a Crédito"},
    {CBemPisCofins::TextoCstCofins, 1292, 14, "99 - Outras Operações"},
    {CBemPisCofins::TextoCstCofins, 1292, 15, ""},
};

}   // namespace

TEST(BemPisCofins, EachCodeGivesItsTextAndAnyOtherTheGroupDefault)
{
    for (const Caso& caso : kCasos) {
        // For the row with code 7 at 1290, that word holds 7 and the other six hold 0xFFFF. A
        // lookup that read 1292 instead would return the empty text and miss the expected "70 -
        // ...".
        const auto bem = Bem(caso.deslocamento, caso.codigo);
        EXPECT_STREQ(caso.funcao(bem.data()), caso.esperado)
            << "offset " << caso.deslocamento << " code " << caso.codigo;
    }
}

TEST(BemPisCofins, CodesBeyondTheGroupsGiveTheEmptyText)
{
    std::array<unsigned char, 1436> bem{};
    // 14 bytes are the seven words from 1280 to 1292, each becoming 0xFFFF.
    std::memset(bem.data() + 1280, 0xFF, 14);
    EXPECT_STREQ(CBemPisCofins::TextoIndicadorCredito(bem.data()), "Sem crédito");
    // The credit indicator is checked apart because its fallback is a text of its own. These six
    // fall back to an empty string, not to a null pointer, which EXPECT_STREQ tells apart.
    for (Texto funcao : {CBemPisCofins::TextoBaseCredito, CBemPisCofins::TextoGrupoBem,
                         CBemPisCofins::TextoOrigemBem, CBemPisCofins::TextoUtilizacaoBem,
                         CBemPisCofins::TextoCstPis, CBemPisCofins::TextoCstCofins})
        EXPECT_STREQ(funcao(bem.data()), "");
}
