/*
 * Checks to the character the text that tells the reader of a report which filters were in force.
 * A test changes the parameters, the search record or the column count, then Filtro hands them by
 * address to a new filter, sets its lists, has the text built and reads it back from sFiltroAtivo.
 * Lists carry only ids, so the codes in the text come from the rows the fixture inserts. The
 * expected strings fix spacing and separators as well as words.
 */
#include "ZTCPGeradorS/reports/RelFiltroAtivo.h"

#include "EmpresaTeste.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using qk::test::EmpresaTeste;

class RelFiltroAtivoTest : public EmpresaTeste {
protected:
    RelFiltroAtivoTest()
    {
        Sql("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, IdParceiro, Classificacao, Codigo, Descricao, Tipo, "
            "ChaveCurta, Indicadores) VALUES "
            "('C', 1, 0, 0, '1.2.3', '123', 'IMOBILIZADO', 'T', '', ''), "
            "('C', 2, 1, 0, '1.2.3.01', '12301', 'Terrenos', 'A', '', ''), "
            "('G', 1, 0, 0, '01', 'G01', 'ADMINISTRATIVO', 'T', '', ''), "
            "('G', 2, 1, 0, '01.002', 'G01002', 'Financeiro', 'A', '', '')");
        Sql("INSERT INTO RegBem (IdBem, CodBem, Descricao) VALUES (1, '000001', 'Torno'), (2, '000002', 'Prensa')");
        // Codigo and CodigoFormatado differ on purpose here: the filter text shows 0101, not
        // 01.01.
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) VALUES "
            "(101, '0101', '01.01', 'Móveis'), (104, '0104', '01.04', 'Informática')");
        // The text is written into memorias_, which its member initializer has already created
        // when this body runs.
        contexto_.pMemorias = memorias_.get();
        std::strcpy(contexto_.rParametros.sEmpresa, kEmpresa);
        contexto_.rParametros.hUsuario = 1;
        // Wider than the texts expected by the tests that keep it, so no line break gets into
        // them.
        contexto_.nColunas = 200;
    }

    // The text for the given parameters and search record.
    std::string Filtro(const std::function<void(CRelFiltroAtivo&)>& listas = {})
    {
        // The order matters: the context and records first, then the lists, and MontaFiltro last,
        // since it writes what has been set by then.
        CRelFiltroAtivo filtro;
        filtro.Inicializa(&contexto_, &p_, &s_);
        if (listas)
            listas(filtro);
        filtro.MontaFiltro();
        return memorias_->sFiltroAtivo;
    }

    std::unique_ptr<CMemorias> memorias_ = std::make_unique<CMemorias>();
    DEF_CONTEXTO_RELATORIO contexto_{};
    // Both records start zeroed, which stands for no filter at all; a test sets just the fields it
    // is about.
    DCP_REL_PARAMETROS p_{};
    DCP_REL_PESQUISA s_{};
};

// 21 characters, the starting length in the wrapping test's sums.
const std::string kInicio = "Filtro =Tipo Valor - ";

}   // namespace

TEST_F(RelFiltroAtivoTest, FilterSettingsAndTheirTexts)
{
    struct Caso {
        const char* nome;
        std::function<void(DCP_REL_PARAMETROS&, DCP_REL_PESQUISA&)> define;
        std::string esperado;
    };
    // The value bases close with "; " even when none is chosen, which is why "no filter" still
    // ends in a bare "; ". Months are running numbers: 1950 prints as 06/10 and 1955, five later,
    // as 11/10.
    const Caso casos[] = {
        {"no filter", [](auto&, auto&) {}, kInicio + "; "},
        {"all bases but vlrsoc: consolidated",
         [](auto& p, auto&) { p.valori = p.decret = p.lautec = p.coresp = p.adicao = 1; }, kInicio + "Consolidado; "},
        {"some bases end in ', ' then '; '", [](auto& p, auto&) { p.valori = p.vlrsoc = 1; },
         kInicio + "Valor Original, Valor Societário, ; "},
        {"asset range", [](auto& p, auto&) { p.BEM_INI = 5; p.BEM_FIM = 9; }, kInicio + "; Bem De: 5Até: 9; "},
        {"asset range from 4294967295: none", [](auto& p, auto&) { p.BEM_INI = 4294967295u; }, kInicio + "; "},
        {"species range", [](auto& p, auto&) { p.ESP_INI = 1; p.ESP_FIM = 2; },
         kInicio + "; Especie De: 1Até: 2; "},
        {"month period and use", [](auto& p, auto&) { p.datini = 1950; p.datfim = 1955; p.reldat = 2; },
         kInicio + "; Datas De: " + "06/10 Até: 11/10 - Uso; "},
        {"transfers", [](auto& p, auto&) { p.bemtra = 1; p.trans_saida = 1; p.trans_entrada = 1; },
         kInicio + "; Bem Tranferidos - Saídas - Entradas; "},
        {"sales and write-offs", [](auto& p, auto&) { p.bemvto = p.bemagl = 1; },
         kInicio + "; Venda Total; Aglutinação; "},
        {"both natures", [](auto& p, auto&) { p.credito = p.debito = 1; },
         kInicio + "; Natureza: Credora , Devedora; "},
        {"credit nature", [](auto& p, auto&) { p.credito = 1; }, kInicio + "; Natureza: Credora ; "},
        {"active assets", [](auto& p, auto&) { p.BensAtivos = 1; }, kInicio + "; Bens Ativos; "},
        {"search not set: no criteria", [](auto&, auto& s) { s.VINCULO = 2; }, kInicio + "; "},
        {"search criteria",
         [](auto& p, auto& s) {
             // Without this flag the search record is ignored, as the case before this one shows
             // with the same VINCULO.
             p.pesquisa = 1;
             s.BEMVALOR = 1;
             s.VINCULO = 2;
             s.TIPO_PESSOA = 'J';
             // 65535 is the code for no credit; a 0 leaves the criterion out altogether, as in the
             // last case.
             s.CRED_PIS_COFINS = 65535;
             std::memcpy(s.MARCA, "ACME", 4);
             s.ANO = 2020;
         },
         kInicio + "; Tipo de Bem: Não Imobilizado; Vinculo Bem: Comodato; Pessoa: Juridica; "
                   "Créd. Pis/Cofins: Sem Crédito; Marca: ACME; Ano: 2020; "},
        {"unknown values: labels only",
         [](auto& p, auto& s) {
             p.pesquisa = 1;
             s.BEMVALOR = 7;
             s.VINCULO = 8;
             // Unlike the other three codes here, an unknown person type leaves out its label too.
             s.TIPO_PESSOA = 'f';
             s.CRED_PIS_COFINS = 1;
         },
         kInicio + "; Tipo de Bem: ; Vinculo Bem: ; Créd. Pis/Cofins: ; "},
        {"rates and amount",
         [](auto& p, auto& s) {
             p.pesquisa = 1;
             // 0 is a real value for BEMVALOR and is written, whereas a VINCULO of 0 writes
             // nothing.
             s.BEMVALOR = 0;
             s.TXESPECIAL = 12.5f;
             // The amount has four implied decimals: 123456 is 12.3456, printed rounded to 12.35.
             s.VALOR_ICMS.int64 = 123456;
         },
         kInicio + "; Tipo de Bem: Imobilizado; Tx. Especial: 12.5000; Vlr.Creditado: 12.35; "},
    };
    for (const auto& caso : casos) {
        // Cleared for every case, or the settings of one would carry over into the next.
        p_ = {};
        s_ = {};
        caso.define(p_, s_);
        EXPECT_EQ(Filtro(), caso.esperado) << caso.nome;
    }
}

TEST_F(RelFiltroAtivoTest, NamesOfTheListedAccountsSpeciesAndAssets)
{
    // Account 99 is not in the chart: it is skipped with no gap or stray separator, leaving 12301
    // and 123.
    const std::uint32_t contas[] = {2, 99, 1};
    const std::uint32_t gerenciais[] = {1, 2};
    const std::uint32_t especies[] = {101, 104};
    const std::uint32_t bens[] = {2, 1};
    // Items keep the order of their array (asset 2 before 1), but the sections have an order of
    // their own: assets and species come first although they are set last.
    const auto texto = Filtro([&](CRelFiltroAtivo& f) {
        f.SetContasContabeis(3, contas);
        f.SetContasGerenciais(2, gerenciais);
        f.SetEspecies(2, especies);
        f.SetBens(2, bens);
    });
    EXPECT_EQ(texto, kInicio + "; Bens:  000002, 000001; Especies:   0101, 0104; Cta Contábil:   12301, 123; "
                               "Cta Gerencial:   G01- G01002; ");
}

TEST_F(RelFiltroAtivoTest, AnAccountListWithCountZeroWritesOnlyItsLabel)
{
    // The arrays are not empty, so it is the count of 0 that decides: accounts still write their
    // label, species write nothing.
    const std::uint32_t contas[] = {2};
    const std::uint32_t especies[] = {101};
    EXPECT_EQ(Filtro([&](CRelFiltroAtivo& f) {
                  f.SetContasContabeis(0, contas);
                  f.SetEspecies(0, especies);
              }),
              kInicio + "; Cta Contábil:   ");
}

TEST_F(RelFiltroAtivoTest, ItemsWrapAtTheColumnCount)
{
    contexto_.nColunas = 30;
    // With coresp and adicao clear the bases are named one by one instead of as "Consolidado",
    // which gives four items to wrap.
    p_.valori = p_.decret = p_.lautec = p_.vlrsoc = 1;
    // 21 + 14 passes 29: a line break and the limit becomes 60; 40 + 14 stays within it,
    // 56 + 13 does not.
    EXPECT_EQ(Filtro(), "Filtro =Tipo Valor - \n  Valor Original, Decreto 332/91, \n  Laudo Técnico, "
                        "\n  Valor Societário, ; ");
}

TEST_F(RelFiltroAtivoTest, TheTextNeverPassesItsCell)
{
    // Wide enough that no line break takes up part of the text.
    contexto_.nColunas = 10000;
    // Each item "000001, " takes 8 characters, so 400 of them need 3200, about three times what
    // the cell holds. The repeated id is written each time.
    std::vector<std::uint32_t> bens(400, 1);
    const auto texto = Filtro([&](CRelFiltroAtivo& f) { f.SetBens(static_cast<std::uint32_t>(bens.size()), bens.data()); });
    EXPECT_LE(texto.size(), 1023u);
    // The lower bound proves that the text was filled up to the limit and not dropped as a whole.
    EXPECT_GT(texto.size(), 1000u);
    EXPECT_EQ(texto.substr(texto.size() - 8), "000001, ");   // the last item that fits, whole
}

TEST_F(RelFiltroAtivoTest, NoContextWritesNothing)
{
    // A marker that any write would replace. Inicializa is left out below, so MontaFiltro has to
    // return without using a context.
    std::strcpy(memorias_->sFiltroAtivo, "antes");
    CRelFiltroAtivo filtro;
    filtro.MontaFiltro();
    EXPECT_STREQ(memorias_->sFiltroAtivo, "antes");
}
