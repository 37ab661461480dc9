/*
 * Writes small report layouts to a temporary file, has the generator read them, and checks the
 * tables, page settings and error text the read leaves behind. Most tests go through Le and then
 * look at the generator's own context through Ctx, Campos, Condicoes and Linhas, so what these
 * return holds only until the next read or release. LinhaC supplies a valid item line in which a
 * test replaces values by their position, counted from 1 after the "C". The message text outlives
 * a read, which is why the loops over faulty layouts empty it before each case.
 */
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "framework/DiaMesAno.h"
#include "platform/win/Records.h"
#include "tests/server/TestesServidor.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using qk::test::LinhaC;
using qk::test::TempDir;
using qk::test::WriteFile;

// No standard header: the items of the tests start at index 0.
const std::string PAGINA = "*p|66|132|r|p\n";

// Each test gets its own generator and folder. The generator is a counted COM object held by a
// plain pointer, so the destructor gives the reference back with Release instead of deleting it.
class LayoutADR : public ::testing::Test {
protected:
    LayoutADR()
    {
        void* interface = nullptr;
        EXPECT_EQ(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface), S_OK);
        // The void pointer holds an IZTCPGerador, so it is cast to that interface first. A direct
        // cast to the class would skip the pointer adjustment that a base class may need.
        g_ = static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface));
        g_->DefineFlagsLeitor(1, 0, 0);   // as the report road starts every read
        // This text comes back as the branch name item of the standard header.
        g_->Memorias().SetTexto(&AreaTrabalho::W2, "Filial Centro");
        caminho_ = (dir_ / "CPTEST01.rel").string();
    }
    ~LayoutADR() override { g_->Release(); }

    // Every layout of a test goes to the same path, which is also the path ErroNaLinha puts in the
    // expected message.
    bool Le(const std::string& texto)
    {
        WriteFile(caminho_, texto);
        return g_->LeLayout(caminho_);
    }
    // The full text a fault leaves, with lines counted from 1: a fault on the third line ends in
    // "Linha: 3".
    std::string ErroNaLinha(int linha) const
    {
        return "Erro no arquivo\n" + caminho_ + "\nLinha: " + std::to_string(linha);
    }
    std::string Mensagem() const { return g_->Memorias().sMsgErro; }

    const DEF_CONTEXTO_RELATORIO& Ctx() const { return g_->Contexto(); }
    // A view of the table in the context, not a copy: a later Le or LiberaLayout leaves it
    // dangling. With no items the count is 0 and the view is empty, even over a null table.
    std::span<const DEF_CAMPO_RELATORIO> Campos() const
    {
        return {Ctx().pCampos, static_cast<std::size_t>(Ctx().nCampos)};
    }
    std::span<const DEF_CONDICAO_RELATORIO> Condicoes() const
    {
        return {Ctx().pCondicoes, static_cast<std::size_t>(Ctx().nCondicoes)};
    }
    std::span<const DEF_LINHA_VERTICAL> Linhas() const
    {
        return {Ctx().pLinhasVerticais, static_cast<std::size_t>(Ctx().nLinhasVerticais)};
    }
    // The address of a variable in the generator's memory. Comparing it with pValor or pAcumulador
    // proves that an item points at the variable itself and not at a copy of its value.
    void* Endereco(CodigoVariavel codigo)
    {
        ReferenciaVariavel referencia;
        EXPECT_TRUE(g_->Memorias().BuscaVariavel(codigo, referencia));
        return referencia.endereco;
    }

    TempDir dir_;
    std::string caminho_;
    CZTCPGerador* g_ = nullptr;
};

// Turns an untyped value pointer into a string, so that comparisons look at the characters and not
// at the addresses. The value must be zero-terminated text.
std::string Texto(const void* valor)
{
    return static_cast<const char*>(valor);
}

}   // namespace

// ---- Page settings and the standard header ----

TEST_F(LayoutADR, APageLineAloneGivesNoItemsAndNoStandardHeader)
{
    // With no "*t" line there is no standard header, hence no items at all. The first page is 1
    // because the line leaves it off, and "r" gives orientation 1.
    ASSERT_TRUE(Le(PAGINA));
    EXPECT_EQ(Ctx().nCampos, 0);
    EXPECT_EQ(Ctx().nLinhasPagina, 66);
    EXPECT_EQ(Ctx().nColunas, 132);
    EXPECT_EQ(Ctx().cOrientacao, 1);
    EXPECT_EQ(Ctx().nPaginaInicial, 1);
    EXPECT_EQ(Ctx().lCabecalhoPadrao, 0);
    EXPECT_EQ(Ctx().lDelimitado, 0);
    EXPECT_EQ(Ctx().lMapa, 0);
    EXPECT_EQ(Ctx().sModoExportacao, nullptr);
}

TEST_F(LayoutADR, StandardHeaderItemsInOrderWithTheirColumnsAndWidths)
{
    // The "*t" line turns the standard header on, and "*d" and "*r" are then required as well. The
    // final 1 of "*p" is the first page; without it the page number item would be missing.
    ASSERT_TRUE(Le("*t|Relação de Bens\n*p|66|132|r|p|1\n*d|d|h\n*r|Rodapé\n"));
    EXPECT_EQ(Ctx().lCabecalhoPadrao, 1);
    EXPECT_EQ(Mensagem(), "");

    struct Esperado {
        std::int32_t nCodigo, nFaixa, nLinha, nColuna, nTamanho, nFim;
        std::uint8_t cAlinhamento;
        std::int32_t nTipo, nFormato;
        const char* texto;   // literal items: the text pValor reaches
    };
    // The order is that of the table, not of the page: the emission label follows the date and
    // time although it stands to their left. Columns count back from the 132 of the page: the page
    // label is at 132 - 10 = 122, its number at 132 - 3 = 129, and the time, 5 wide, at 128 so
    // that it ends on column 132. Header items are in band 0 and the footer in band 100.
    const Esperado esperados[] = {
        {1, 0, 2, 1, 131, 131, 1, 11, 0, "Relação de Bens"},   // title
        {1, 0, 1, 1, 14, 14, 0, 11, 0, "Filial Centro"},       // branch name
        {870, 0, 3, 1, 21, 21, 0, 11, 0, nullptr},             // company text
        {1, 0, 1, 122, 6, 6, 0, 11, 0, "Página"},              // page label
        {4, 0, 1, 129, 4, 4, 2, 3, 0, nullptr},                // page number
        {2, 0, 3, 117, 10, 10, 0, 8, 1, nullptr},              // emission date
        {3, 0, 3, 128, 5, 5, 0, 11, 0, nullptr},               // emission time
        {1, 0, 3, 108, 8, 8, 0, 11, 0, "Emissão: "},
        {1, 100, 2, 1, 7, 7, 0, 11, 0, "Rodapé"},              // footer
    };
    const auto campos = Campos();
    ASSERT_EQ(campos.size(), std::size(esperados));
    for (std::size_t i = 0; i < campos.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& c = campos[i];
        const auto& e = esperados[i];
        EXPECT_EQ(c.nCodigo, e.nCodigo);
        EXPECT_EQ(c.nFaixa, e.nFaixa);
        EXPECT_EQ(c.nLinha, e.nLinha);
        EXPECT_EQ(c.nColuna, e.nColuna);
        EXPECT_EQ(c.nTamanho, e.nTamanho);
        EXPECT_EQ(c.nInicio, 1);
        EXPECT_EQ(c.nFim, e.nFim);
        EXPECT_EQ(c.cAlinhamento, e.cAlinhamento);
        EXPECT_EQ(c.nTipo, e.nTipo);
        EXPECT_EQ(c.nFormato, e.nFormato);
        // A literal item reaches its own text, while the others must point at the generator's
        // variable of the same code, so that a value set after the read is the one seen.
        if (e.texto) {
            EXPECT_EQ(c.lTextoFixo, 1);
            EXPECT_STREQ(c.sTexto, e.texto);
            ASSERT_NE(c.pValor, nullptr);
            EXPECT_EQ(Texto(c.pValor), e.texto);
        } else {
            EXPECT_EQ(c.pValor, Endereco(static_cast<CodigoVariavel>(e.nCodigo)));
        }
    }
}

TEST_F(LayoutADR, EmissionLineChoosesItsItemsAndColumns)
{
    struct Caso {
        const char* linha;
        std::vector<std::pair<std::int32_t, std::int32_t>> codigoColuna;   // after the page items
    };
    // The items end on the last of the 100 columns and the label starts 9 columns before the first
    // of them. Date and time give 85 and 96 with the label at 76; a date alone, 10 wide, moves to
    // 91 and its label to 82; a time alone stays at 96 with the label at 87. Letters count in
    // either case and order, and unknown ones give no item.
    const Caso casos[] = {
        {"*d|d|h", {{2, 85}, {3, 96}, {1, 76}}},
        {"*d|H|D", {{2, 85}, {3, 96}, {1, 76}}},
        {"*d|d|", {{2, 91}, {1, 82}}},
        {"*d||h", {{3, 96}, {1, 87}}},
        {"*d||", {}},
        {"*d|x|y", {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha);
        ASSERT_TRUE(Le(std::string("*t|T\n*p|60|100|p|f\n") + caso.linha + "\n*r|\n"));
        const auto campos = Campos();
        // title, branch, company, page label, then the emission items, then the footer
        ASSERT_EQ(campos.size(), 4 + caso.codigoColuna.size() + 1);
        // The "f" at the end of the "*p" line chooses this page label; "p" gives "Página" instead.
        EXPECT_STREQ(campos[3].sTexto, "Folha");
        for (std::size_t i = 0; i < caso.codigoColuna.size(); ++i) {
            EXPECT_EQ(campos[4 + i].nCodigo, caso.codigoColuna[i].first);
            EXPECT_EQ(campos[4 + i].nColuna, caso.codigoColuna[i].second);
        }
        EXPECT_EQ(campos.back().nFaixa, 100);
    }
}

TEST_F(LayoutADR, PageLineValuesAndTheDotMatrixPageSize)
{
    struct Caso {
        const char* linha;
        std::int32_t matricial;
        std::int32_t linhas, colunas, paginaInicial;
        std::uint8_t orientacao;
        bool numeroDePagina;
    };
    // Values 8 and 9 of "*p" are the alternative lines and columns, used just when dot-matrix
    // printing is set. Each one is taken separately: "72" with empty columns gives 72 by 132, and
    // a 0 counts as no alternative.
    const Caso casos[] = {
        {"*p|66|132|P|P", 0, 66, 132, 1, 0, false},
        {"*p|66|132|r|f|7", 0, 66, 132, 7, 1, true},
        {"*p|66|132|r|f|3|1|2|80|96", 0, 66, 132, 3, 1, true},
        {"*p|66|132|r|f|3|1|2|80|96", 1, 80, 96, 3, 1, true},
        {"*p|66|132|r|f|3|||72|", 1, 72, 132, 3, 1, true},
        // dot-matrix printing without an alternative size keeps the normal one
        {"*p|66|132|r|f", 1, 66, 132, 1, 1, false},
        {"*p|66|132|r|f|2|0|0|0|0", 1, 66, 132, 2, 1, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.linha) + " matricial " + std::to_string(caso.matricial));
        // Set before the read, because the page size is chosen while reading and the header items
        // are placed on it.
        g_->Contexto().rParametros.lImprimeMatricial = caso.matricial;
        ASSERT_TRUE(Le(std::string("*t|T\n") + caso.linha + "\n*d||\n*r|\n"));
        EXPECT_EQ(Mensagem(), "");
        EXPECT_EQ(Ctx().nLinhasPagina, caso.linhas);
        EXPECT_EQ(Ctx().nColunas, caso.colunas);
        EXPECT_EQ(Ctx().nPaginaInicial, caso.paginaInicial);
        EXPECT_EQ(Ctx().cOrientacao, caso.orientacao);
        const auto campos = Campos();
        // the header items sit on the page size that applies
        EXPECT_EQ(campos[0].nTamanho, caso.colunas - 1);
        EXPECT_EQ(campos[3].nColuna, caso.colunas - 10);
        // Title, branch, company, page label and footer make five items. The page number is the
        // sixth and exists only if the line gives a first page, even when that page is the default
        // 1.
        const bool temNumero = campos.size() == 6;
        EXPECT_EQ(temNumero, caso.numeroDePagina);
        if (temNumero) {
            EXPECT_EQ(campos[4].nCodigo, 4);
            EXPECT_EQ(campos[4].nColuna, caso.colunas - 3);
        }
    }
}

TEST_F(LayoutADR, StartingFlagsOfTheReportRoadGoIntoTheContext)
{
    // A first flag of 0 leaves the standard header out although the layout has a "*t" line; the
    // third flag arrives in lMapa.
    g_->DefineFlagsLeitor(0, 0, 1);
    ASSERT_TRUE(Le("*t|T\n*p|66|132|r|p\n"));   // no standard header: no "*d" or "*r" needed
    EXPECT_EQ(Ctx().nCampos, 0);
    EXPECT_EQ(Ctx().lCabecalhoPadrao, 0);
    EXPECT_EQ(Ctx().lMapa, 1);
}

// ---- Delimited output ----

TEST_F(LayoutADR, DelimitedOutputLine)
{
    struct Caso {
        const char* linha;
        std::uint8_t posicional;
        char separador, delimitador;
        std::int32_t tamanho;
        const char* modo;
    };
    // The values are positional, separator, delimiter, line length and mode; one more value is
    // accepted and not kept. Quotes around a value are taken off, so three quotes give the
    // delimiter '"' and a quoted bar gives the separator '|', which could not be written bare. An
    // empty separator or delimiter is stored as 0.
    const Caso casos[] = {
        {"*e|1|;|\"\"\"|200|Excel2000", 1, ';', '"', 200, "Excel2000"},
        {"*e|0|||80|Texto|ignorado", 0, 0, 0, 80, "Texto"},
        {"*e|0|\"|\"||80|Texto", 0, '|', 0, 80, "Texto"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha);
        ASSERT_TRUE(Le(std::string(caso.linha) + "\n" + LinhaC()));
        EXPECT_EQ(Ctx().lDelimitado, 1);
        EXPECT_EQ(Ctx().lCabecalhoPadrao, 0);
        EXPECT_EQ(Ctx().lPosicional, caso.posicional);
        EXPECT_EQ(Ctx().cSeparador, caso.separador);
        EXPECT_EQ(Ctx().cDelimitador, caso.delimitador);
        EXPECT_EQ(Ctx().nTamanhoLinha, caso.tamanho);
        // The mode is a pointer that stays null in a layout without "*e", so it is tested before
        // its text is compared.
        ASSERT_NE(Ctx().sModoExportacao, nullptr);
        EXPECT_STREQ(Ctx().sModoExportacao, caso.modo);
        EXPECT_EQ(Ctx().nCampos, 1);
        EXPECT_EQ(Ctx().nLinhasPagina, 0);
    }
}

// ---- Items ----

TEST_F(LayoutADR, ItemLineFillsEveryField)
{
    // All 28 values are given. The flags in values 17 to 22 alternate 0 and 1, so a value stored
    // one place off shows up in the checks below.
    ASSERT_TRUE(Le(PAGINA + "C|861|Código|Capt|5|2|10|99|d|3|2|12|1|8|1|1|1|0|1|0|1|0|1|*|f7-texto|C12-34|2-56|1|9\n"));
    ASSERT_EQ(Ctx().nCampos, 1);
    const auto& c = Campos()[0];
    EXPECT_EQ(c.nCodigo, 861);
    EXPECT_EQ(c.sNome, "Código");
    EXPECT_EQ(c.sTitulo, "Capt");
    EXPECT_EQ(c.nFaixa, 5);
    EXPECT_EQ(c.nLinha, 2);
    EXPECT_EQ(c.nColuna, 10);
    EXPECT_EQ(c.nTipo, TV_INTEIRO);   // the variable's type replaces the 99 written
    EXPECT_EQ(c.pValor, Endereco(861));
    EXPECT_EQ(c.cAlinhamento, 2);
    EXPECT_EQ(c.nFormato, 3);
    EXPECT_EQ(c.nDecimais, 2);
    EXPECT_EQ(c.nTamanho, 12);
    EXPECT_EQ(c.nInicio, 1);
    EXPECT_EQ(c.nFim, 8);
    EXPECT_EQ(c.lQuebraTexto, 1);
    EXPECT_EQ(c.lTotalGeral, 1);
    EXPECT_EQ(c.lTotalQuebra, 1);
    EXPECT_EQ(c.lSuprimeZero, 0);
    EXPECT_EQ(c.lBrancoZero, 1);
    EXPECT_EQ(c.lSemNegativo, 0);
    EXPECT_EQ(c.lZerosEsquerda, 1);
    EXPECT_EQ(c.lZeraAposImprimir, 0);
    EXPECT_EQ(c.lOculto, 1);
    EXPECT_EQ(c.cPreenchimento, '*');
    EXPECT_EQ(c.lTextoFixo, 1);
    EXPECT_EQ(c.nIdTexto, 7);
    EXPECT_STREQ(c.sTexto, "texto");
    EXPECT_EQ(c.lFormulaCadastrada, 1);
    // Value 25, "C12-34", splits at the hyphen into the formula's id 12 and its code 34.
    EXPECT_EQ(c.nIdFormula, 12);
    EXPECT_EQ(c.nCodigoFormula, 34);
    // Value 26, "2-56", is operation 2 on variable 56, and the item keeps that variable's address.
    EXPECT_EQ(c.nOperacaoAcumulador, 2);
    EXPECT_EQ(c.nCodigoAcumulador, 56);
    EXPECT_EQ(c.pAcumulador, Endereco(56));
    EXPECT_EQ(c.lAjustaLinha, 1);
    EXPECT_EQ(c.nContador, 9);
    ASSERT_NE(c.pTotalGeral, nullptr);
    ASSERT_NE(c.pTotalQuebra, nullptr);
    // The total cells must start at zero, since they are added to.
    EXPECT_EQ(c.pTotalGeral->l, 0);
    EXPECT_EQ(c.pTotalQuebra->l, 0);
    // One mark covers the item: 'Q' here, where both totals exist, 'G' for a general total alone,
    // 'C' for an item with its own value cell, and 0 for an item with none of these.
    EXPECT_EQ(c.cPosse, 'Q');
    EXPECT_EQ(Mensagem(), "");
}

TEST_F(LayoutADR, OptionalValuesLeftOffOrEmptyLeaveZero)
{
    // values 8 to 24 empty, then values 25 to 28 left off the line or given empty
    const std::string ate7 = "C|861|N||1|1||0";
    // The first line ends with 18 bars, the last being the separator required after value 24. The
    // second has 21 and so reaches an empty value 28. Both must give the same item.
    ASSERT_TRUE(Le(PAGINA + ate7 + std::string(18, '|') + "\n" + ate7 + std::string(21, '|') + "\n"));
    for (const auto& c : Campos()) {
        EXPECT_EQ(c.sTitulo, "");
        EXPECT_EQ(c.nColuna, 0);
        EXPECT_EQ(c.cAlinhamento, 0);
        EXPECT_EQ(c.nTamanho, 0);
        EXPECT_EQ(c.lTotalGeral, 0);
        EXPECT_EQ(c.pTotalGeral, nullptr);
        EXPECT_EQ(c.cPreenchimento, 0);
        EXPECT_EQ(c.sFormula, "");
        EXPECT_EQ(c.nOperacaoAcumulador, 0);
        EXPECT_EQ(c.pAcumulador, nullptr);
        EXPECT_EQ(c.nContador, 0);
        EXPECT_EQ(c.cPosse, 0);
    }
    EXPECT_EQ(Ctx().nCampos, 2);
}

TEST_F(LayoutADR, TextsOfLiteralAndRequestedItems)
{
    // The wanted text is second in the list, so finding it proves a search by id and not by
    // position.
    strTexto doCliente{};
    doCliente.nIdTexto = 3;
    qk::CopyFixedText(doCliente.sTexto, "Do cliente");
    strTexto outro{};
    outro.nIdTexto = 4;
    qk::CopyFixedText(outro.sTexto, "Outro");
    strTexto lista[] = {outro, doCliente};
    // Passed before the read, because the read is what settles the text of each requested item.
    g_->PassaListaDeCampoSolicitados(2, lista);

    struct Caso {
        const char* texto;
        std::int32_t lTextoFixo, nIdTexto, nDialogo, nTabulacao;
        const char* sTexto;
        const char* sLabel;
        const char* sConteudoFixo;
    };
    // An "f" value is id and text, split at the first hyphen, so "Olá-mundo" keeps its own. An "s"
    // value is id, dialog and tab order, then up to three quoted texts: label, text and fixed
    // content. Id 3 is in the list above, so its text replaces "Do layout"; id 9 is not, so the
    // layout's text stays.
    const Caso casos[] = {
        {"f5-Olá-mundo", 1, 5, 0, 0, "Olá-mundo", "", ""},
        {"f6", 1, 6, 0, 0, "", "", ""},
        {"s9-2-7 \"Rótulo\" \"Texto\" \"Fixo\"", 0, 9, 2, 7, "Texto", "Rótulo", "Fixo"},
        {"s9-2-7\"Só rótulo\"", 0, 9, 2, 7, "", "Só rótulo", ""},
        {"s3-1-2 \"L\" \"Do layout\"", 0, 3, 1, 2, "Do cliente", "L", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        ASSERT_TRUE(Le(PAGINA + LinhaC({{24, caso.texto}})));
        const auto& c = Campos()[0];
        EXPECT_EQ(c.lTextoFixo, caso.lTextoFixo);
        EXPECT_EQ(c.nIdTexto, caso.nIdTexto);
        EXPECT_EQ(c.nDialogo, caso.nDialogo);
        EXPECT_EQ(c.nTabulacao, caso.nTabulacao);
        EXPECT_STREQ(c.sTexto, caso.sTexto);
        EXPECT_STREQ(c.sLabel, caso.sLabel);
        EXPECT_STREQ(c.sConteudoFixo, caso.sConteudoFixo);
        EXPECT_EQ(c.nTipo, TV_TEXTO);   // literal: text; requested with written type 4: text
        ASSERT_NE(c.pValor, nullptr);
        EXPECT_EQ(Texto(c.pValor), caso.sTexto);
    }
}

TEST_F(LayoutADR, RequestedTextTakesTheWrittenType)
{
    struct Caso {
        const char* tipoEscrito;
        const char* texto;
        std::int32_t nTipo;
    };
    // Value 7 chooses the type for a requested text, unlike an item on a variable, whose own type
    // wins. A number outside the table, such as 9, gives text.
    const Caso casos[] = {
        {"0", "X", TV_CARACTER}, {"1", "15/03/2020", TV_DMA}, {"2", "03/2020", TV_MA}, {"3", "123", TV_INTEIRO32},
        {"4", "abc", TV_TEXTO},  {"5", "12.5", TV_DOUBLE},    {"9", "abc", TV_TEXTO},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tipoEscrito);
        ASSERT_TRUE(Le(PAGINA + LinhaC({{7, caso.tipoEscrito}, {24, std::string("s1-0-0 \"\" \"") + caso.texto + "\""}})));
        const auto& c = Campos()[0];
        EXPECT_EQ(c.nTipo, caso.nTipo);
        EXPECT_EQ(c.cPosse, 'C');
        ASSERT_NE(c.pValor, nullptr);
        const auto* celula = static_cast<const CelulaCampo*>(c.pValor);
        // The type decides which member of the cell holds the value. The expected day and month
        // come from the framework's own conversions, so no day number is written here.
        switch (c.nTipo) {
        case TV_DMA: EXPECT_EQ(celula->w, TextoParaDia("15/03/2020")); break;
        case TV_MA: EXPECT_EQ(celula->w, TextoParaCompetencia("03/2020")); break;
        case TV_INTEIRO32: EXPECT_EQ(celula->n, 123); break;
        case TV_DOUBLE: EXPECT_EQ(celula->d, 12.5); break;
        default: EXPECT_EQ(Texto(c.pValor), caso.texto); break;
        }
    }
}

TEST_F(LayoutADR, FillLineOwnsItsText)
{
    // Code 7 with fill '-' and width 5 makes the text "-----". The end position becomes 5 as well,
    // replacing the 2 written in value 13.
    ASSERT_TRUE(Le(PAGINA + LinhaC({{1, "7"}, {11, "5"}, {13, "2"}, {23, "-"}, {24, ""}})));
    const auto& c = Campos()[0];
    EXPECT_EQ(c.nTipo, TV_TEXTO);
    EXPECT_EQ(c.nFim, 5);
    EXPECT_EQ(c.cPosse, 'C');
    EXPECT_EQ(Texto(c.pValor), "-----");
}

TEST_F(LayoutADR, TotalCellsHaveRoomForADoubleWhateverTheType)
{
    // a text item and a formula item keep totals too (by the formula's result type)
    ASSERT_TRUE(Le(PAGINA + LinhaC({{15, "1"}}) + LinhaC({{1, "5"}, {15, "1"}, {16, "1"}, {24, ""}, {25, "C1"}})));
    const auto campos = Campos();
    ASSERT_NE(campos[0].pTotalGeral, nullptr);
    EXPECT_EQ(campos[0].cPosse, 'G');
    ASSERT_NE(campos[1].pTotalQuebra, nullptr);
    EXPECT_EQ(campos[1].nTipo, TV_FORMULA);
    // A formula item has no variable behind it, so its value pointer is null although its total
    // cell exists.
    EXPECT_EQ(campos[1].pValor, nullptr);
    EXPECT_EQ(campos[1].cPosse, 'Q');
    campos[1].pTotalQuebra->d += 1.5;   // what the engine does with a double result
    EXPECT_EQ(campos[1].pTotalQuebra->d, 1.5);
}

TEST_F(LayoutADR, FormulasOfAnItem)
{
    struct Caso {
        const char* formula;
        std::uint8_t cadastrada;
        std::int32_t id, codigo;
        std::int16_t tipo, resultado, decimais, soma1, soma2, soma3;
        const char* texto;
    };
    // "C" names a registered formula by id and code. "D" is followed by an id, then a kind, C, P
    // or S, stored as 0, 1 or 2; P takes a result type and S three numbers. An optional "D" with
    // digits gives the decimals, and the rest is the text, hyphens included: "D6-S-1-2-3-D4-a-b"
    // gives id 6, kind 2, the numbers 1, 2 and 3, 4 decimals and "a-b". An unknown kind counts as
    // 0.
    const Caso casos[] = {
        {"C12-34", 1, 12, 34, 0, 0, 0, 0, 0, 0, ""},
        {"c7", 1, 7, 0, 0, 0, 0, 0, 0, 0, ""},
        {"D3-C-&100+&200", 0, 3, 0, 0, 0, 0, 0, 0, 0, "&100+&200"},
        {"d4-P-3-D2-&1-&2", 0, 4, 0, 1, 3, 2, 0, 0, 0, "&1-&2"},
        {"D5-S-1-2-3-x", 0, 5, 0, 2, 0, 0, 1, 2, 3, "x"},
        {"D6-S-1-2-3-D4-a-b", 0, 6, 0, 2, 0, 4, 1, 2, 3, "a-b"},
        {"D7", 0, 7, 0, 0, 0, 0, 0, 0, 0, ""},
        {"D8-X-y", 0, 8, 0, 0, 0, 0, 0, 0, 0, "y"},
        {"D9-C", 0, 9, 0, 0, 0, 0, 0, 0, 0, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.formula);
        ASSERT_TRUE(Le(PAGINA + LinhaC({{1, "5"}, {24, ""}, {25, caso.formula}})));
        const auto& c = Campos()[0];
        EXPECT_EQ(c.lFormulaCadastrada, caso.cadastrada);
        EXPECT_EQ(c.nIdFormula, caso.id);
        EXPECT_EQ(c.nCodigoFormula, caso.codigo);
        EXPECT_EQ(c.hTipoFormula, caso.tipo);
        EXPECT_EQ(c.hTipoResultado, caso.resultado);
        EXPECT_EQ(c.hDecimaisFormula, caso.decimais);
        EXPECT_EQ(c.hSoma1, caso.soma1);
        EXPECT_EQ(c.hSoma2, caso.soma2);
        EXPECT_EQ(c.hSoma3, caso.soma3);
        EXPECT_EQ(c.sFormula, caso.texto);
    }
}

TEST_F(LayoutADR, AccumulatorOfAnItem)
{
    // The accumulators must exist before the read, since the item takes the address of one of
    // them.
    g_->Memorias().AlocaAcumuladores();
    ASSERT_TRUE(Le(PAGINA + LinhaC({{26, "3-5010"}}) + LinhaC({{26, "0-861"}})));
    const auto campos = Campos();
    EXPECT_EQ(campos[0].nOperacaoAcumulador, 3);
    EXPECT_EQ(campos[0].nCodigoAcumulador, 5010);
    // Accumulator codes start at 5001, so 5010 is the cell 5010 - 5001 = 9 places after the first.
    EXPECT_EQ(campos[0].pAcumulador, g_->Memorias().Acumulador5001() + 9);
    EXPECT_EQ(campos[1].nOperacaoAcumulador, 0);   // no operation: no variable looked up
    EXPECT_EQ(campos[1].pAcumulador, nullptr);
    // The layout goes first because its items hold pointers into the accumulators.
    g_->LiberaLayout();
    g_->Memorias().LiberaAcumuladores();
}

TEST_F(LayoutADR, VariablesThatTheReadCannotUse)
{
    struct Caso {
        std::string layout;
        const char* mensagem;
    };
    // These three end the read with a message of their own, without file or line. Variable 861
    // exists but cannot take an accumulator operation; with operation 0, as in
    // AccumulatorOfAnItem, the same code passes because it is not looked up.
    const Caso casos[] = {
        {LinhaC({{1, "9999"}}), "Código de variável não encontrada\n9999"},
        {LinhaC({{26, "1-9998"}}), "Código de variável não encontrada\n9998"},
        {LinhaC({{26, "2-861"}}), "Não é possivel usar este acumulador!"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.layout);
        EXPECT_FALSE(Le(PAGINA + caso.layout));
        EXPECT_EQ(Mensagem(), caso.mensagem);
    }
}

TEST_F(LayoutADR, TheItemTableGrowsAndKeepsItsOrder)
{
    std::string layout = PAGINA;
    // Line number and text both carry the item's position, so an item lost, repeated or out of
    // order shows at its index.
    for (int i = 1; i <= 501; ++i)
        layout += LinhaC({{5, std::to_string(i)}, {24, "f1-t" + std::to_string(i)}});
    ASSERT_TRUE(Le(layout));
    const auto campos = Campos();
    ASSERT_EQ(campos.size(), 501u);
    for (int i = 1; i <= 501; ++i) {
        EXPECT_EQ(campos[i - 1].nLinha, i);
        EXPECT_EQ(Texto(campos[i - 1].pValor), "t" + std::to_string(i));   // owned values moved along
    }
}

// ---- Conditions, options and vertical lines ----

TEST_F(LayoutADR, ConditionLineFillsEveryField)
{
    // After name, band, line and mode, values 5 to 10 describe the first side of the comparison,
    // value 11 is the operator, values 12 to 17 describe the second side in the same order, and
    // value 18 is the constant. Nearly every number differs, so a value in the wrong field is
    // noticed.
    ASSERT_TRUE(Le(PAGINA + LinhaC() +
                   "*l|Cond|3|2|1|0|861|4|5|6|D1-P-6-D2-&5+1|2|3|7|8|9|10|C45|100\n"
                   "*l|Outra|1|0|0|1|0|0|0|0|0|0|3|0|0|0|0|0|\n"));
    ASSERT_EQ(Ctx().nCondicoes, 2);
    const auto& c = Condicoes()[0];
    EXPECT_STREQ(c.sNome, "Cond");
    EXPECT_EQ(c.hFaixa, 3);
    EXPECT_EQ(c.hLinha, 2);
    EXPECT_EQ(c.hModo, 1);
    EXPECT_EQ(c.nOrigem1, 0);
    EXPECT_EQ(c.nCodigo1, 861);
    EXPECT_EQ(c.nIdFormula1, 4);
    EXPECT_EQ(c.nIdTexto1, 5);
    EXPECT_EQ(c.nContador1, 6);
    // "D1-P-6-D2-&5+1" gives kind 1, result type 6, 2 decimals and the text. Its own id 1 is not
    // kept: nIdFormula1 is the 4 of value 7.
    EXPECT_EQ(c.sFormula1, "&5+1");
    EXPECT_EQ(c.hTipoFormula1, 1);
    EXPECT_EQ(c.hTipoResultado1, 6);
    EXPECT_EQ(c.hDecimais1, 2);
    EXPECT_EQ(c.nCodigoFormula1, 0);
    EXPECT_EQ(c.nOperador, 2);
    EXPECT_EQ(c.nOrigem2, 3);
    EXPECT_EQ(c.nCodigo2, 7);
    EXPECT_EQ(c.nIdFormula2, 8);
    EXPECT_EQ(c.nIdTexto2, 9);
    EXPECT_EQ(c.nContador2, 10);
    EXPECT_EQ(c.nCodigoFormula2, 45);
    EXPECT_EQ(c.sFormula2, "");
    EXPECT_STREQ(c.sValor, "100");
    // A condition starts as not yet evaluated, with a false result.
    EXPECT_EQ(c.lAvaliada, 0);
    EXPECT_EQ(c.lResultado, 0);

    // The formula values may not be left empty, so a "0" stands for no formula and leaves text and
    // code blank.
    const auto& sem = Condicoes()[1];
    EXPECT_EQ(sem.sFormula1, "");
    EXPECT_EQ(sem.nCodigoFormula1, 0);
    EXPECT_EQ(sem.nCodigoFormula2, 0);
    EXPECT_STREQ(sem.sValor, "");
}

TEST_F(LayoutADR, ConditionWithSumFormula)
{
    // The first formula has no id after its letter, which is accepted here. In the second the
    // decimals follow the kind directly: "D9-C-D3-y-z" gives kind 0, 3 decimals and the text
    // "y-z".
    ASSERT_TRUE(Le(PAGINA + "*l|C|1|0|0|2|0|0|0|0|d-S-4-5-6-x|0|2|0|0|0|0|D9-C-D3-y-z|\n"));
    const auto& c = Condicoes()[0];
    EXPECT_EQ(c.hTipoFormula1, 2);
    EXPECT_EQ(c.hSoma1_1, 4);
    EXPECT_EQ(c.hSoma1_2, 5);
    EXPECT_EQ(c.hSoma1_3, 6);
    EXPECT_EQ(c.sFormula1, "x");
    EXPECT_EQ(c.hTipoFormula2, 0);
    EXPECT_EQ(c.hDecimais2, 3);
    EXPECT_EQ(c.sFormula2, "y-z");
}

TEST_F(LayoutADR, VerticalLinesAndTheMapFile)
{
    // The values are name, band, the all-lines flag, the lines, the character, the columns and the
    // map flag. One line with the map flag set is enough to set lMapa for the whole layout.
    ASSERT_TRUE(Le(PAGINA + "*s|Grade|3|0|1-2|!|10-20-30|0\n*s|Todas|4|1|x|:|5|1\n"));
    ASSERT_EQ(Ctx().nLinhasVerticais, 2);
    const auto& l = Linhas()[0];
    EXPECT_STREQ(l.sNome, "Grade");
    EXPECT_EQ(l.hFaixa, 3);
    EXPECT_EQ(l.lTodasLinhas, 0);
    EXPECT_STREQ(l.sLinhas, "1-2");
    EXPECT_EQ(l.cCaracter, '!');
    EXPECT_STREQ(l.sColunas, "10-20-30");
    EXPECT_EQ(l.lMapa, 0);
    EXPECT_EQ(Linhas()[1].lTodasLinhas, 1);
    EXPECT_EQ(Linhas()[1].lMapa, 1);
    EXPECT_EQ(Ctx().lMapa, 1);

    // The same generator reads again, which shows that the map flag of the earlier layout does not
    // linger.
    ASSERT_TRUE(Le(PAGINA + "*s|Grade|3|0|1-2|!|10|0\n"));
    EXPECT_EQ(Ctx().lMapa, 0);
}

TEST_F(LayoutADR, OptionLines)
{
    ASSERT_TRUE(Le(PAGINA + "*a|1|1\n"));
    EXPECT_EQ(g_->FlagsLinhaA()[0], 1);
    EXPECT_EQ(g_->FlagsLinhaA()[1], 1);
    // A second value left off counts as 0 and must replace the 1 of the read before. The letter is
    // accepted in upper case.
    ASSERT_TRUE(Le(PAGINA + "*A|1\n"));
    EXPECT_EQ(g_->FlagsLinhaA()[0], 1);
    EXPECT_EQ(g_->FlagsLinhaA()[1], 0);
    // A layout with "*v" and no "*a" leaves this flag at 0; the "*s" line may follow the option
    // line.
    ASSERT_TRUE(Le(PAGINA + "*v|a|b|c|d|e|f|g\n*s|S|1|1|1|!|1|0\n"));
    EXPECT_EQ(g_->FlagsLinhaA()[1], 0);
    ASSERT_TRUE(Le(PAGINA + "*o|qualquer\n"));
    // "*f" needs its first four values filled, while the fifth may be empty. "E" and "M" lines may
    // follow it in that order.
    ASSERT_TRUE(Le(PAGINA + "*f|a|b|c|d||f|g|h\nE|x\nM|\n"));
}

// ---- Lexer ----

TEST_F(LayoutADR, CommentsLineEndsQuotesAndTheEndMark)
{
    struct Caso {
        std::string layout;
        const char* nome;   // name of the vertical line read
    };
    // Blanks around a bare value are trimmed, and outer quotes are removed while bars and "#"
    // inside them stay text. Doubled quotes inside are not reduced: "a""b" keeps both. The byte
    // 0xFF ends the layout wherever it stands, so neither the invalid "*x" line nor the extra
    // value after it is read.
    const Caso casos[] = {
        {"# cabeçalho\n\n   *p|66|132|r|p\n*s|Nome|1|1|1|!|1|0\n", "Nome"},
        {"*p|66|132|r|p\r\n*s|Nome|1|1|1|!|1|0\r\n", "Nome"},
        {PAGINA + "*s|  Nome \t |1|1|1|!|1|0\n", "Nome"},
        {PAGINA + "*s|\"a|b\"|1|1|1|!|1|0\n", "a|b"},
        {PAGINA + "*s|\"a\"\"b\"|1|1|1|!|1|0\n", "a\"\"b"},
        {PAGINA + "*s|\"ab\"\"|1|1|1|!|1|0\n", "ab\""},
        {PAGINA + "*s|\"x#y\"|1|1|1|!|1|0\n", "x#y"},
        {PAGINA + "*s|Nome|1|1|1|!|1|0\n# fim sem quebra", "Nome"},
        {PAGINA + "*s|Nome|1|1|1|!|1|0\n\xFF*x lixo\n", "Nome"},
        {PAGINA + "*s|Nome|1|1|1|!|1|0\xFF|9\n", "Nome"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.layout);
        ASSERT_TRUE(Le(caso.layout)) << Mensagem();
        ASSERT_EQ(Ctx().nLinhasVerticais, 1);
        EXPECT_STREQ(Linhas()[0].sNome, caso.nome);
    }
}

TEST_F(LayoutADR, ACommentAfterASeparatorEndsTheLine)
{
    // Text after a "#" that follows a separator is dropped, so the title exists but is empty.
    ASSERT_TRUE(Le("*t|# sem título\n*p|66|132|r|p\n*d|d|#\n*r|\n"));
    EXPECT_STREQ(Campos()[0].sTexto, "");
    // "*d|d|#..." reads as "*d|d|" with an empty second value
    EXPECT_EQ(Campos()[4].nCodigo, 2);
}

TEST_F(LayoutADR, AnInvalidCharacterAtALineStartIsWrittenOut)
{
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Le(PAGINA + "X|1\n"));
    // The reader's output goes through the C stream, so it is flushed before the captured text is
    // collected.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Caracter Invalido:X\n");
    EXPECT_EQ(Mensagem(), ErroNaLinha(2));
}

// ---- Faults ----

TEST_F(LayoutADR, FaultsEndTheReadWithTheFileAndLine)
{
    // Used below as an "M" value longer than its field.
    const std::string longo(4096, 'a');
    struct Caso {
        std::string layout;
        int linha;
    };
    const Caso casos[] = {
        {"", 1},                                                  // no "*p"
        {"*t|T\n*p|66|132|r|p\n*d|d\n*r|\n", 4},                  // "*d" ends early: the next line
        {"*t|T\n*p|66|132|r|p\n*d||\n", 4},                        // no "*r" with a title: at the end
        {"*t|T\n*p|66|132|r|p\n*r|\n", 3},                         // no "*d"
        {"*t|T\n*d|d|h\n", 2},                                     // no "*p"
        {"*tT\n*p|66|132|r|p\n", 1},                               // separator required
        {"*p|66|132|r\n", 2},                                      // label missing
        {"*p|66|132|r|p|1|0|0|0|0|9\n", 1},                        // a value too many
        {"*p|66|132|r|p|\n", 2},                                   // separator with no first page
        {"*e|0|||80|Texto|\n", 2},                                 // separator with nothing after it
        {"*e|0|||80\n", 2},                                        // no mode
        {"*e|0|||80|Texto\n*p|66|132|r|p\n", 2},                   // "*e" leaves no "*p"
        {PAGINA + "*x|1\n", 2},
        {PAGINA + "*c|1\n", 2},
        {PAGINA + "\\|1\n", 2},
        {PAGINA + "*l|N|1|0|0|0|0|0|0|0|0|0|3|0|0|0|0|0|\n" + LinhaC(), 3},   // "C" after "*l"
        {PAGINA + "*v|a|b|c|d|e|f\n*a|1\n", 3},                   // two option lines
        {PAGINA + "E|x\nE|y\n", 3},
        {PAGINA + "M|\nE|x\n", 3},
        {PAGINA + "\n# comentário\n\n*x\n", 5},                   // blank and comment lines counted
        {PAGINA + "*f|a|b|c|d\n", 3},                              // "*f": the fourth value needs a separator
        {PAGINA + "*f|a|b||d|\n", 2},                              // "*f": four non-empty values
        {PAGINA + "E|\n", 3},                                      // "E" needs its value
        {PAGINA + "*o|\n", 3},
        {PAGINA + "*v|a|b|c|d|e\n", 3},
        {PAGINA + "*s|S|1|1|1|!|1\n", 3},                          // all values of "*s"
        {PAGINA + "*s||1|1|1|!|1|0\n", 2},
        {PAGINA + "*l|N|1|0|0|0|0|0|0|0|0|0|3|0|0|0|0|0\n", 3},   // separator after value 17
        {PAGINA + "*l|N|1|0|0|0|0|0|0|0||0|3|0|0|0|0|0|\n", 2},   // formula value must be present
        {PAGINA + LinhaC({{2, ""}}), 2},                           // no item name
        {PAGINA + LinhaC({{7, ""}}), 2},                           // no written type
        {PAGINA + LinhaC({{24, "x1-abc"}}), 2},                    // text prefix
        {PAGINA + LinhaC({{24, "s1-2"}}), 2},                      // "s" text without its two "-"
        {PAGINA + LinhaC({{24, "s1-2-3 \"aberto"}}), 2},           // quoted text not closed
        {PAGINA + LinhaC({{25, "Q1"}}), 2},                        // formula prefix
        {PAGINA + LinhaC({{26, "1234567890-1"}}), 2},              // accumulator part too long
        {PAGINA + "C|1|N||1|1||4" + std::string(17, '|') + "f1-x\n", 3},   // separator after value 24
        {PAGINA + LinhaC().substr(0, LinhaC().size() - 1) + "|1\n", 2},   // a 29th value
        // values longer than their fields
        {"*t|" + std::string(256, 't') + "\n", 1},
        {"*t|T\n*p|66|132|r|p\n*d||\n*r|" + std::string(256, 'r') + "\n", 4},
        {PAGINA + LinhaC({{24, "f1-" + std::string(256, 'f')}}), 2},
        {PAGINA + LinhaC({{24, "s1-2-3 \"" + std::string(256, 'l') + "\""}}), 2},
        {PAGINA + "*s|" + std::string(50, 'n') + "|1|1|1|!|1|0\n", 2},
        {PAGINA + "*s|S|1|0|" + std::string(50, '1') + "|!|1|0\n", 2},
        {PAGINA + "*s|S|1|0|1|!|" + std::string(101, '1') + "|0\n", 2},
        {PAGINA + "*l|" + std::string(50, 'n') + "|1|0|0|0|0|0|0|0|0|0|3|0|0|0|0|0|\n", 2},
        {PAGINA + "*l|N|1|0|0|0|0|0|0|0|0|0|3|0|0|0|0|0|" + std::string(50, 'v') + "\n", 2},
        {PAGINA + "M|" + longo + "\n", 2},
        {PAGINA + LinhaC({{1, "7"}, {11, "5000"}, {23, "-"}}), 2},   // fill line wider than a line can be
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.layout.substr(0, 200));
        // Emptied so that the message of the case before cannot pass for this one's.
        g_->Memorias().sMsgErro[0] = '\0';
        EXPECT_FALSE(Le(caso.layout));
        EXPECT_EQ(Mensagem(), ErroNaLinha(caso.linha));
    }
    // A "*s" line among the header lines, or before the bands ("C" after "*s"): the "*s" line
    // itself is named, with where it goes.
    const struct {
        std::string layout;
        int linha;
    } foraDoLugar[] = {
        {"*s|S|1|1|1|!|1|0\n" + PAGINA + LinhaC(), 1},
        {PAGINA + "*s|S|1|1|1|!|1|0\n" + LinhaC(), 2},
    };
    for (const auto& caso : foraDoLugar) {
        SCOPED_TRACE(caso.layout.substr(0, 200));
        g_->Memorias().sMsgErro[0] = '\0';
        EXPECT_FALSE(Le(caso.layout));
        // The usual text with file and line comes first, and the hint about the right place is
        // added as one more line.
        EXPECT_EQ(Mensagem(), ErroNaLinha(caso.linha) + "\nA linha *s vai no fim do layout, após as linhas c, *l e de opções.");
    }
}

// A page of no lines or no columns, or delimited lines of no length, could print nothing
// (or only empty lines), whatever the report: the layout is refused at that line, as for
// its other faults. The smallest sizes still make a layout.
TEST_F(LayoutADR, ALayoutThatCanPrintNothingIsAFaultAtItsLine)
{
    struct Caso {
        std::string layout;
        int linha;   // 0: read
    };
    const Caso casos[] = {
        {"*p|0|132|r|p\n" + LinhaC(), 1},
        {"*p|66|0|r|p\n" + LinhaC(), 1},
        {"*p|0|0|r|p\n" + LinhaC(), 1},
        {"*p|abc|132|r|p\n" + LinhaC(), 1},   // no number: 0
        {"*p|66|x|r|p\n" + LinhaC(), 1},
        {"*t|Bens\n*p|0|80|r|p|1\n*d|d|h\n*r|fim\n" + LinhaC(), 2},
        {"*e|0|;||0|Texto\n" + LinhaC(), 1},
        {"*e|1|||0|Excel2000\n" + LinhaC(), 1},
        {"*p|1|1|r|p\n" + LinhaC(), 0},
        {"*e|0|;||1|Texto\n" + LinhaC(), 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.layout.substr(0, 40));
        g_->Memorias().sMsgErro[0] = '\0';
        EXPECT_EQ(Le(caso.layout), caso.linha == 0);
        EXPECT_EQ(Mensagem(), caso.linha == 0 ? std::string() : ErroNaLinha(caso.linha));
    }
}

// Numbers no page can hold would overflow the page arithmetic or make pages of hundreds of
// megabytes: they are faults of the layout at their line.
TEST_F(LayoutADR, NumbersPastWhatAPageCanHoldAreFaults)
{
    std::string muitos = PAGINA;
    for (int i = 0; i < 5001; ++i)
        muitos += LinhaC();
    struct Caso {
        std::string layout;
        int linha;
    };
    // The cases sit just past each limit or far beyond it: 2001 lines or columns against 2000, and
    // a delimited length of 501 against 500. The 11-digit numbers do not fit in 32 bits and must
    // be refused, not wrapped to a size that looks valid.
    const Caso casos[] = {
        {"*p|66|-2147483648|r|p\n", 1},
        {"*p|-1|132|r|p\n", 1},
        {"*p|99999999999|99999999999|r|p\n", 1},
        {"*p|2001|132|r|p\n", 1},
        {"*p|66|2001|r|p\n", 1},
        {"*p|66|132|r|p|2147483647\n", 1},
        {"*p|66|132|r|p|1|0|0|99999|0\n", 1},
        {"*p|66|132|r|p|1|0|0|0|99999\n", 1},
        {"*e|0|||2147483647|Texto\n" + LinhaC(), 1},
        {"*e|0|||501|Excel2000\n" + LinhaC(), 1},
        {PAGINA + LinhaC() + LinhaC({{5, "2147483647"}}), 3},
        {PAGINA + LinhaC({{4, "100"}, {5, "2147483647"}}), 2},   // a footer item
        {PAGINA + LinhaC({{6, "-2147483648"}}), 2},
        {PAGINA + LinhaC({{6, "2001"}}), 2},
        {muitos, 5002},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.layout.substr(0, 80));
        g_->Memorias().sMsgErro[0] = '\0';
        EXPECT_FALSE(Le(caso.layout));
        EXPECT_EQ(Mensagem(), ErroNaLinha(caso.linha));
    }
    // The largest values still make a layout.
    g_->Memorias().sMsgErro[0] = '\0';
    ASSERT_TRUE(Le("*p|2000|2000|r|p|99999999|0|0|2000|2000\n" + LinhaC({{5, "2000"}, {6, "-2000"}})));
    EXPECT_EQ(Mensagem(), "");
    g_->Memorias().sMsgErro[0] = '\0';
    ASSERT_TRUE(Le("*e|0|||500|Excel2000\n" + LinhaC()));
    EXPECT_EQ(Mensagem(), "");
}

TEST_F(LayoutADR, BadValuesAreRecordedAndTheReadGoesOn)
{
    struct Caso {
        std::string layout;
        int linha;
    };
    // These values are wrong in content but not in form. The read notes the line in the message
    // and goes on, so a caller that looks just at the result would miss them.
    const Caso casos[] = {
        {"*p|66|132|x|p\n", 1},
        {"*t|T\n*p|66|132|r|z\n*d||\n*r|\n", 2},
        {PAGINA + LinhaC({{8, "z"}}), 2},
        {PAGINA + LinhaC({{14, "2"}}), 2},
        {PAGINA + LinhaC({{26, "abc"}}), 2},
        {PAGINA + LinhaC({{26, "1-x"}}), 2},
        {PAGINA + LinhaC({{4, "-0"}}) + LinhaC(), 2},          // "-0" is not a number
        {PAGINA + "*a|x\n", 2},
        {PAGINA + "*s|S|1|1|1|!|1|0\n*s|S|y|1|1|!|1|0\n", 3},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.layout);
        g_->Memorias().sMsgErro[0] = '\0';
        EXPECT_TRUE(Le(caso.layout));
        EXPECT_EQ(Mensagem(), ErroNaLinha(caso.linha));
    }
    // the values count as 0, landscape, "Folha", left (a page length that is no number counts
    // as 0 too, which no page can be: ALayoutThatCanPrintNothingIsAFaultAtItsLine)
    ASSERT_TRUE(Le("*t|T\n*p|66|132|q|z\n*d||\n*r|\n" + LinhaC({{8, "z"}, {14, "7"}, {26, "1"}})));
    EXPECT_EQ(Ctx().cOrientacao, 0);
    EXPECT_STREQ(Campos()[3].sTexto, "Folha");
    const auto& c = Campos().back();
    EXPECT_EQ(c.cAlinhamento, 0);
    EXPECT_EQ(c.lQuebraTexto, 0);
    // An accumulator value without its hyphen leaves operation 0, so no variable is looked up for
    // it.
    EXPECT_EQ(c.nOperacaoAcumulador, 0);
}

TEST_F(LayoutADR, NumbersReadTheirLeadingDigits)
{
    // A number is read up to its first character that is not a digit, with leading zeros or a plus
    // sign allowed. "12abc" gives 12 and "0x" gives 0, and neither is recorded as a bad value.
    ASSERT_TRUE(Le(PAGINA + LinhaC({{4, "12abc"}, {5, "+3"}, {6, "007"}, {9, "0x"}})));
    const auto& c = Campos()[0];
    EXPECT_EQ(c.nFaixa, 12);
    EXPECT_EQ(c.nLinha, 3);
    EXPECT_EQ(c.nColuna, 7);
    EXPECT_EQ(c.nFormato, 0);
    EXPECT_EQ(Mensagem(), "");
}

TEST_F(LayoutADR, ALongPathIsCutToTheErrorText)
{
    std::filesystem::path pasta = dir_.path();
    // Three folder names of 100 characters make the path alone longer than the message can hold,
    // while each name stays short enough for the file system.
    for (int i = 0; i < 3; ++i)
        pasta /= std::string(100, static_cast<char>('a' + i));
    std::filesystem::create_directories(pasta);
    caminho_ = (pasta / "CPTEST01.rel").string();
    EXPECT_FALSE(Le("*x\n"));
    // The text stops at 255 characters, so here the cut falls inside the path and the line number
    // is lost.
    EXPECT_EQ(Mensagem(), ErroNaLinha(1).substr(0, 255));
}

TEST_F(LayoutADR, AFileThatCannotBeOpened)
{
    // Filled beforehand to show that a file that cannot be opened is reported through
    // nErroRelatorio and nErroSO, with the message untouched. Faults inside a layout use the
    // message instead.
    qk::CopyFixedText(g_->Memorias().sMsgErro, "anterior");
    EXPECT_FALSE(g_->LeLayout((dir_ / "naoexiste.rel").string()));
    EXPECT_EQ(nErroRelatorio, 2);
    EXPECT_EQ(nErroSO, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Mensagem(), "anterior");   // the text is left as it was
    EXPECT_EQ(Ctx().pCampos, nullptr);

    // A folder gives the same report error but another system error, so the two causes can be told
    // apart by nErroSO.
    EXPECT_FALSE(g_->LeLayout(dir_.str()));   // a folder
    EXPECT_EQ(nErroRelatorio, 2);
    EXPECT_EQ(nErroSO, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    g_->ReiniciaLeitor();
}

// A pipe (or any file that is not a regular one) under a layout's name is refused at once:
// opening it to read would wait for a writer that never comes, and hold the server.
TEST_F(LayoutADR, APipeIsNoLayoutAndDoesNotHoldTheReader)
{
    const std::string fifo = (dir_ / "CPFIFO.rel").string();
    // No process opens the other end, so a reader that simply opened this path would block and the
    // test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(g_->LeLayout(fifo));
    EXPECT_EQ(nErroRelatorio, 2);
    EXPECT_EQ(nErroSO, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A character device is refused in the same way, although opening it would not wait.
    EXPECT_FALSE(g_->LeLayout("/dev/null"));
    EXPECT_EQ(nErroSO, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    g_->ReiniciaLeitor();
}

// ---- Ownership ----

TEST_F(LayoutADR, TablesStayUntilFreedAndAReadReplacesThem)
{
    // One layout that fills the items, the conditions, the vertical lines and the export mode, so
    // that the steps below can show each of them freed or replaced.
    ASSERT_TRUE(Le("*e|0|;||80|Excel2000\n" + LinhaC() + "*l|N|1|0|0|0|0|0|0|0|D1-C-x|0|3|0|0|0|0|0|\n" +
                   "*s|S|1|1|1|!|1|1\n"));
    EXPECT_EQ(Ctx().nCampos, 1);
    EXPECT_EQ(Ctx().nCondicoes, 1);
    EXPECT_EQ(Ctx().nLinhasVerticais, 1);

    // a failed read keeps what it built for the road to free
    EXPECT_FALSE(Le(PAGINA + LinhaC() + LinhaC({{25, "Q"}})));
    // The first item was complete and stays in the table; the second, refused for its formula "Q",
    // is not counted.
    EXPECT_EQ(Ctx().nCampos, 1);
    EXPECT_EQ(Ctx().sModoExportacao, nullptr);   // nothing of the earlier read is left
    EXPECT_EQ(Ctx().nLinhasVerticais, 0);

    // Frees what the failed read left and brings pointers and counts back to null and 0.
    g_->LiberaLayout();
    EXPECT_EQ(Ctx().pCampos, nullptr);
    EXPECT_EQ(Ctx().nCampos, 0);
    EXPECT_EQ(Ctx().pCondicoes, nullptr);
    EXPECT_EQ(Ctx().pLinhasVerticais, nullptr);
    EXPECT_EQ(Ctx().sModoExportacao, nullptr);

    ASSERT_TRUE(Le("*e|0|;||80|Excel2000\n" + LinhaC()));
    // Inicializa must release a layout still held from a read, not just forget it, and so must
    // Finaliza below.
    g_->Inicializa();
    EXPECT_EQ(Ctx().pCampos, nullptr);
    EXPECT_EQ(Ctx().sModoExportacao, nullptr);

    ASSERT_TRUE(Le(PAGINA + LinhaC()));
    g_->Finaliza();
    EXPECT_EQ(Ctx().pCampos, nullptr);
    // The object can read again after Finaliza, and these last tables are left for the fixture's
    // Release.
    ASSERT_TRUE(Le(PAGINA + LinhaC()));   // released with the object
}
