/*
 * Turns the attribute codes stored in an asset record into fixed Portuguese texts. Each public
 * method pairs one text table with one byte offset and hands both to Texto, which fetches the word
 * through Codigo and uses it as a row index. Nothing is kept between calls and the record is only
 * read, so the methods can be called in any order. The record pointer is not checked: it must be
 * non-null and readable up to the attribute's last byte, 1293 for the furthest one.
 */
#include "framework/BemPisCofins.h"

#include "platform/win/WinTypes.h"

#include <array>
#include <cstring>
#include <span>

namespace {

// Offsets of the attribute codes inside RegBem.
constexpr std::size_t kIndicadorCredito = 1280;
constexpr std::size_t kBaseCredito = 1282;
constexpr std::size_t kGrupoBem = 1284;
constexpr std::size_t kOrigemBem = 1286;
constexpr std::size_t kUtilizacaoBem = 1288;
constexpr std::size_t kCstPis = 1290;
constexpr std::size_t kCstCofins = 1292;

// The row position is the stored code, not the number printed in the text: code 6 gives "9 - Outra
// periodicidade definada em Lei". Inserting or reordering rows would change the text shown for
// records already stored.
constexpr std::array<const char*, 7> kTextosIndicadorCredito = {
    "0 - Pela Depreciação",
    "1 - Integral (mês de aquisição)",
    "2 - 12 Meses",
    "3 - 24 Meses",
    "4 - 48 Meses",
    "5 - 6 Meses (embalagens e bebidas frias)",
    "9 - Outra periodicidade definada em Lei",
};

// Adjacent literals join into one string, so only the commas separate rows: five literals make
// three texts, and code 0 prints "09".
constexpr std::array<const char*, 3> kTextosBaseCredito = {
    "09 - Máquinas, equipamentos e outros bens incorporados ao ativo imobilizado (crédito sobre "
    "encargos de depreciação)",
    "10 - Máquinas, equipamentos e outros bens incorporados ao ativo imobilizado (crédito sobre "
    "encargos no valor de aquisição)",
    "11 - Amortização e Depreciação de edificações e benfeitorias em imóveis",
};

constexpr std::array<const char*, 7> kTextosGrupoBem = {
    "01 - Edificações e Benfeitorias em Imóveis Próprios",
    "02 - Edificações e Benfeitorias em Imóveis de Terceiros",
    "03 - Instalações",
    "04 - Máquinas",
    "05 - Equipamentos",
    "06 - Veículos",
    "99 - Outros Bens Incorporados ao Ativo Imobilizado",
};

constexpr std::array<const char*, 2> kTextosOrigemBem = {
    "0 - Aquisição no Mercado Interno",
    "1 - Aquisição no Mercado Externo (Importação)",
};

// Code 0 prints "1 - ..." and code 3 prints "9 - ...", so a stored code is never the printed
// number here.
constexpr std::array<const char*, 4> kTextosUtilizacaoBem = {
    "1 - Produção de Bens Destinados a Venda",
    "2 - Prestação de Serviços",
    "3 - Locação a Terceiros",
    "9 - Outros",
};

// Codes 0 to 6 print 50 to 56, 7 to 12 print 70 to 75, 13 prints 98 and 14 prints 99. The declared
// size must match the rows: a missing one would leave a null pointer at the end that Texto still
// counts as valid.
constexpr std::array<const char*, 15> kTextosCst = {
    "50 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no "
    "Mercado Interno",
    "51 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Não Tributada no "
    "Mercado Interno",
    "52 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação",
    "53 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no "
    "Mercado Interno",
    "54 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e "
    "de Exportação",
    "55 - Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado "
    "Interno e de Exportação",
    "56 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no "
    "Mercado Interno, e de Exportação",
    "70 - Operação de Aquisição sem Direito a Crédito",
    "71 - Operação de Aquisição com Isenção",
    "72 - Operação de Aquisição com Suspensão",
    "73 - Operação de Aquisição a Alíquota Zero",
    "74 - Operação de Aquisição sem Incidência da Contribuição",
    "75 - Operação de Aquisição por Substituição Tributária",
    "98 - Outras Operações de Entrada",
    "99 - Outras Operações",
};

WORD Codigo(const void* regBem, std::size_t deslocamento)
{
    WORD codigo = 0;
    // Copying the bytes avoids reading a WORD through a pointer that may not be aligned for it;
    // the value is taken in the machine's own byte order.
    std::memcpy(&codigo, static_cast<const unsigned char*>(regBem) + deslocamento, sizeof codigo);
    return codigo;
}

// The row of the code within its group, or `foraDoGrupo` past the group's last row.
const char* Texto(std::span<const char* const> grupo, const void* regBem, std::size_t deslocamento,
                  const char* foraDoGrupo = "")
{
    const WORD codigo = Codigo(regBem, deslocamento);
    // The code is unsigned, so this one comparison covers the whole range: 0xFFFF is 65535, past
    // every table, and takes the fallback.
    return codigo < grupo.size() ? grupo[codigo] : foraDoGrupo;
}

}   // namespace

const char* CBemPisCofins::TextoIndicadorCredito(const void* regBem)
{
    return Texto(kTextosIndicadorCredito, regBem, kIndicadorCredito, "Sem crédito");
}

const char* CBemPisCofins::TextoBaseCredito(const void* regBem)
{
    return Texto(kTextosBaseCredito, regBem, kBaseCredito);
}

const char* CBemPisCofins::TextoGrupoBem(const void* regBem)
{
    return Texto(kTextosGrupoBem, regBem, kGrupoBem);
}

const char* CBemPisCofins::TextoOrigemBem(const void* regBem)
{
    return Texto(kTextosOrigemBem, regBem, kOrigemBem);
}

const char* CBemPisCofins::TextoUtilizacaoBem(const void* regBem)
{
    return Texto(kTextosUtilizacaoBem, regBem, kUtilizacaoBem);
}

const char* CBemPisCofins::TextoCstPis(const void* regBem)
{
    return Texto(kTextosCst, regBem, kCstPis);
}

const char* CBemPisCofins::TextoCstCofins(const void* regBem)
{
    return Texto(kTextosCst, regBem, kCstCofins);
}
