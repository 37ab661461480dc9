/*
 * Tests the stacks of open levels that print a hierarchical report's header and total lines, for
 * accounts, plants or locations, and compositions. A test using the fixture writes a small layout
 * and starts a printer, pushes an account with Acumula and its titles beneath it with Empilha,
 * prints headers, adds values to the top level and closes levels from the top, each passing its
 * totals down. Results are checked in the printed text, read back once the print is finished, or
 * in the layout's memories, where a variable is found by its code. The tests without the fixture
 * use the stack alone.
 */
#include "ZTCPGeradorS/print/FilaNiveis.h"
#include "ZTCPGeradorS/print/FilaNiveisCQ.h"
#include "ZTCPGeradorS/print/FilaNiveisPlanta.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "idl/suite/RegistrosCadastro.h"

#include "TestSupport.h"
#include "LayoutTeste.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using qk::test::ReadFile;
using qk::test::WriteFile;

namespace {

// Writes a record of 28 fields. The map is taken by value because operator[] adds an empty string
// for each field the caller left out, so absent fields still get their separator and the later
// ones keep their position.
std::string LinhaC(std::map<int, std::string> valores)
{
    std::string linha = "C";
    for (int n = 1; n <= 28; ++n)
        linha += "|" + valores[n];
    return linha + "\n";
}

std::string Texto(int faixa, int linha, int coluna, const std::string& texto)
{
    // The length in bytes fills fields 11 and 13: "CAB" gives 3 in both, while the "f1-" before
    // the text in field 24 is not counted.
    const std::string tamanho = std::to_string(texto.size());
    return LinhaC({{1, "1"}, {2, "t"}, {4, std::to_string(faixa)}, {5, std::to_string(linha)},
                   {6, std::to_string(coluna)}, {7, "4"}, {11, tamanho}, {12, "1"}, {13, tamanho}, {24, "f1-" + texto}});
}

// A text variable printed in `largura` columns.
std::string Variavel(int faixa, int coluna, int codigo, int largura)
{
    const std::string l = std::to_string(largura);
    return LinhaC({{1, std::to_string(codigo)}, {2, "v"}, {4, std::to_string(faixa)}, {5, "1"},
                   {6, std::to_string(coluna)}, {7, "4"}, {11, l}, {12, "1"}, {13, l}});
}

// A currency variable as a number of 2 decimals in 8 columns.
std::string Valor(int faixa, int coluna, int codigo)
{
    return LinhaC({{1, std::to_string(codigo)}, {2, "m"}, {4, std::to_string(faixa)}, {5, "1"},
                   {6, std::to_string(coluna)}, {7, "6"}, {8, "d"}, {9, "0"}, {10, "2"}, {11, "8"}, {12, "1"},
                   {13, "8"}});
}

// Copies the bytes instead of casting the pointer, so the variable's address needs no particular
// alignment.
std::int64_t Le64(const void* endereco)
{
    std::int64_t valor = 0;
    std::memcpy(&valor, endereco, sizeof valor);
    return valor;
}

// The lines of a printed report, each without its trailing blanks.
std::vector<std::string> Linhas(const std::string& impresso)
{
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    // A line counts when its newline is found; text after the last newline is dropped.
    for (auto fim = impresso.find('\n'); fim != std::string::npos; fim = impresso.find('\n', inicio)) {
        std::string linha = impresso.substr(inicio, fim - inicio);
        // On a line of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // line is erased and an empty string is kept in its place.
        linha.erase(linha.find_last_not_of(' ') + 1);
        linhas.push_back(linha);
        inicio = fim + 1;
    }
    return linhas;
}

// Fields not given start at zero, the printed flag and the totals included. The texts are copied
// without a length check, so they must fit the node's fields.
NoNivel Conta(std::int32_t chave, const char* classificacao, const char* codigo, const char* descricao, char tipo)
{
    NoNivel no{};
    no.Chave = chave;
    std::strcpy(no.Classificacao, classificacao);
    std::strcpy(no.Codigo, codigo);
    std::strcpy(no.Descricao, descricao);
    no.Tipo = tipo;
    return no;
}

// Builds a node that carries totals alone, for SomaTopo. Positions count from 1 and amounts are
// stored times 10000: {1, 12.5} becomes 125000 in Totais[0]. Position 0 would fall before the
// array.
NoNivel Valores(std::map<int, double> totais)
{
    NoNivel no{};
    for (const auto& [posicao, valor] : totais)
        no.Totais[posicao - 1] = static_cast<std::int64_t>(valor * 10000);
    return no;
}

// Gives each test its own reports folder, registry and layout memories. Members are destroyed in
// reverse order, so the printer goes first, while the layout it was started on and the folder it
// prints to are still there.
class FilaNiveisTest : public ::testing::Test {
protected:
    FilaNiveisTest()
    {
        Memorias().AlocaAcumuladores();
        HKEY chave = nullptr;
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                       nullptr, &chave, nullptr);
        // The size of REG_SZ data includes the terminator, so a NUL is appended to the string to
        // be counted by size().
        const std::string pasta = pasta_.str() + '\0';
        RegSetValueEx(chave, "Relatorios", 0, REG_SZ, reinterpret_cast<const BYTE*>(pasta.data()),
                      static_cast<DWORD>(pasta.size()));
        RegCloseKey(chave);
    }

    CMemorias& Memorias() { return layout_.Memorias(); }

    // The level layout: header CAB, band 1 the header line (classification and name), band 5
    // the total line (label, code, total 1), band 6 the fill text, footer ROD.
    void Layout(int linhas, int colunas)
    {
        // The same path is rewritten on each call, so a test can go through several cases, each
        // with a fresh layout and printer.
        const auto caminho = pasta_ / "CPTST1.rel";
        WriteFile(caminho, "*p|" + std::to_string(linhas) + "|" + std::to_string(colunas) + "|r|p\n" +
                               Texto(0, 1, 1, "CAB") + Variavel(1, 1, 301, 12) + Variavel(1, 14, 302, 26) +
                               Variavel(5, 1, 9, 23) + Variavel(5, 24, 300, 6) + Valor(5, 31, 1070) +
                               Variavel(6, 1, 50, colunas) + Texto(100, 1, 1, "ROD"));
        ASSERT_TRUE(layout_.Le(caminho.string())) << Memorias().sMsgErro;
        contexto_ = layout_.Contexto();
        contexto_.rRelatorio.lCriarArquivo = 1;
        // Copies exactly four characters and no terminator; what follows them in the field stays
        // as Contexto() left it.
        std::memcpy(contexto_.rRelatorio.sNomeMetodo, "TST1", 4);
        impressao_ = std::make_unique<CImpressao>();
        impressao_->SetContexto(contexto_);
        ASSERT_TRUE(impressao_->Inicia(true));
    }

    // Ends the print before reading the file, so it comes after the last line a case prints;
    // Layout must run again before printing more.
    std::vector<std::string> Impresso()
    {
        impressao_->Finaliza();
        return Linhas(ReadFile(Memorias().sArquivoImpresso));
    }

    // The work text where ImprimeTotais leaves the label of the total line. Tests put a marker in
    // it first when they need to tell a cleared label from an untouched one.
    std::string Texto9() { return Memorias().Trabalho.W4; }

    qk::test::HookGuard hooks_;
    qk::test::RegistryFixture registro_;
    qk::test::TempDir pasta_;
    qk::test::LayoutTeste layout_;
    DEF_CONTEXTO_RELATORIO contexto_{};
    std::unique_ptr<CImpressao> impressao_;
};

}   // namespace

// ---- Level of a classification and the limit ----

TEST(NivelClassificacao, IsOnePlusTheSeparators)
{
    // Dot, hyphen and slash separate levels; underscore and blank do not. "1.2-03/4" has three
    // separators and is level 4, ".." is level 3 without any digit, and a null pointer counts as
    // level 1, like an empty text.
    const std::vector<std::pair<const char*, int>> casos = {
        {"1", 1}, {"", 1}, {nullptr, 1}, {"1.2-03/4", 4}, {"1.2.03.0001", 4}, {"..", 3}, {"1_2 3", 1},
    };
    for (const auto& [classificacao, nivel] : casos)
        EXPECT_EQ(niveis::Nivel(classificacao), nivel) << (classificacao ? classificacao : "(null)");
}

TEST(NivelClassificacao, LimitsZeroAndNinetyNineAdmitEveryLevel)
{
    struct Caso {
        int limite;
        const char* classificacao;
        bool permitido;
    };
    // The limit is inclusive: "1-2/3" is level 3 and passes limit 3, while "1.2.3" fails limit 2.
    // 98 is an ordinary limit, not a special value like 99, and -1 refuses even level 1.
    const Caso casos[] = {
        {0, "1.2.3.4.5.6.7", true}, {99, "1.2.3.4.5.6.7", true}, {2, "1.2", true},  {2, "1.2.3", false},
        {1, "1", true},             {-1, "1", false},            {98, "1", true},   {3, "1-2/3", true},
    };
    for (const auto& caso : casos) {
        CFilaNiveis fila;
        fila.nNivelLimite = caso.limite;
        EXPECT_EQ(fila.NivelPermitido(caso.classificacao), caso.permitido)
            << caso.limite << " " << caso.classificacao;
    }
}

// ---- The stack ----

namespace {

// Leaves the stack empty, so whatever else is to be checked on it must be checked before this
// call.
template <typename Fila>
std::string Ordem(Fila& fila)
{
    // Bottom to top, by closing the levels from the top and reading the classifications.
    std::vector<std::string> doTopo;
    while (fila.Topo()) {
        // The classification is copied into a string before the pop, which removes the level it is
        // read from.
        doTopo.push_back(fila.Topo()->Classificacao);
        fila.Desempilha();
    }
    std::string ordem;
    for (auto it = doTopo.rbegin(); it != doTopo.rend(); ++it)
        ordem += (ordem.empty() ? "" : " ") + *it;
    return ordem;
}

// The three level stacks place a title alike.
template <typename Fila>
class InsercaoTitulo : public ::testing::Test {
protected:
    using No = std::remove_pointer_t<decltype(std::declval<Fila&>().Topo())>;

    // The node type is deduced from what Topo() returns, so one body serves the three stacks; it
    // may touch only fields that all three node types have.
    static No Nivel(std::int32_t chave, const char* classificacao, char tipo)
    {
        No no{};
        no.Chave = chave;
        std::strcpy(no.Classificacao, classificacao);
        no.Tipo = tipo;
        return no;
    }
};
using Filas = ::testing::Types<CFilaNiveis, CFilaNiveisCQ, CFilaNiveisPlanta>;
// Each typed test of the suite runs once for each stack in Filas, so a change in one stack's
// insertion that the others lack shows up under that type.
TYPED_TEST_SUITE(InsercaoTitulo, Filas);

}   // namespace

TYPED_TEST(InsercaoTitulo, SortedBelowTheFirstGreaterLevelFromTheBottomOrNotAtAll)
{
    struct Caso {
        const char* nome;
        std::vector<const char*> inicio;   // pushed with Acumula, bottom first
        bool ordenada;
        const char* titulo;
        std::int32_t chave;
        const char* esperado;
    };
    // In sorted mode the search goes up from the bottom and stops at the first greater
    // classification: in 1, 1.3, 1.2 the title 1.1 passes 1 and lands beneath 1.3, though 1.2 is
    // greater too. With nothing greater the title is dropped. The comparison is of texts, and a
    // key already on the stack wins over either mode.
    const Caso casos[] = {
        {"unsorted goes below the bottom", {"1.1", "1.1.01"}, false, "1", 9, "1 1.1 1.1.01"},
        {"unsorted on an empty stack", {}, false, "1", 9, "1"},
        {"unsorted whatever the order", {"1", "2"}, false, "9", 9, "9 1 2"},
        {"sorted before the first greater", {"1", "1.2.01"}, true, "1.2", 9, "1 1.2 1.2.01"},
        {"sorted before the first greater from the bottom", {"1", "1.3", "1.2"}, true, "1.1", 9, "1 1.1 1.3 1.2"},
        {"sorted greater than the bottom", {"2", "3"}, true, "1", 9, "1 2 3"},
        {"sorted with no greater level: not inserted", {"1", "1.1"}, true, "9", 9, "1 1.1"},
        {"sorted over one lower level: not inserted", {"01"}, true, "02", 9, "01"},
        {"an equal classification is not greater", {"1", "1.1"}, true, "1.1", 9, "1 1.1"},
        {"sorted on an empty stack: not inserted", {}, true, "5", 9, ""},
        {"a key already present changes nothing", {"1", "1.1"}, true, "0", 1, "1 1.1"},
        {"a key already present, unsorted", {"1", "1.1"}, false, "0", 2, "1 1.1"},
    };
    for (const auto& caso : casos) {
        TypeParam fila;
        // The starting levels get keys 1, 2 and so on, so a title with key 9 is new, while keys 1
        // and 2 in the last two cases repeat a level already there.
        std::int32_t chave = 0;
        for (const char* c : caso.inicio)
            fila.Acumula(TestFixture::Nivel(++chave, c, 'A'));
        fila.lInsercaoOrdenada = caso.ordenada;
        fila.Empilha(TestFixture::Nivel(caso.chave, caso.titulo, 'T'));
        const std::string esperado = caso.esperado;
        // Levels are counted by the blanks between them: "1 1.1 1.1.01" has two, so three levels.
        // The empty stack needs its own branch, as it would otherwise count as one.
        const auto niveis = esperado.empty() ? 0 : 1 + std::count(esperado.begin(), esperado.end(), ' ');
        EXPECT_EQ(fila.Quantidade(), niveis) << caso.nome;
        EXPECT_EQ(Ordem(fila), esperado) << caso.nome;
    }
}

TEST(FilaNiveisPilha, PushClearsPrintedAndTotalsAndClosingPassesTotalsDown)
{
    CFilaNiveis fila;
    // The pushed node arrives with totals and the printed flag set, so that the zeros found after
    // Acumula prove it cleared them.
    NoNivel no = Valores({{1, 5}, {45, 7}});
    no.lImpresso = 1;
    std::strcpy(no.Classificacao, "1");
    no.Chave = 1;
    fila.Acumula(no);
    EXPECT_EQ(fila.Topo()->lImpresso, 0);
    EXPECT_EQ(fila.Topo()->Totais[0], 0);
    // Leaves 20000 and 30000 in totals 1 and 45 of level 1, which must survive while level 1.1 is
    // open above it.
    fila.SomaTopo(Valores({{1, 2}, {45, 3}}));
    fila.Acumula(Conta(2, "1.1", "", "", 'A'));
    fila.SomaTopo(Valores({{1, 10}, {23, 4}}));
    fila.SomaTopo(Valores({{1, 1}}));
    EXPECT_EQ(fila.Topo()->Totais[0], 110000);
    // Closing 1.1 adds its 110000 to the 20000 below, giving 130000. Total 23 comes down whole as
    // 40000, and total 45 keeps its 30000 because 1.1 had none.
    fila.Desempilha();
    ASSERT_EQ(fila.Quantidade(), 1);
    EXPECT_EQ(fila.Topo()->Totais[0], 130000);
    EXPECT_EQ(fila.Topo()->Totais[22], 40000);
    EXPECT_EQ(fila.Topo()->Totais[44], 30000);
    fila.Desempilha();
    EXPECT_EQ(fila.Topo(), nullptr);
    EXPECT_EQ(fila.Primeiro(), nullptr);
    // Must be ignored rather than kept for later: the next level pushed still starts at zero.
    fila.SomaTopo(Valores({{1, 1}}));   // nothing on an empty stack
    fila.Acumula(Conta(3, "2", "", "", 'A'));
    EXPECT_EQ(fila.Primeiro(), fila.Topo());
    EXPECT_EQ(fila.Topo()->Totais[0], 0);
}

// ---- Header and total lines ----

TEST_F(FilaNiveisTest, HeadersAndTotalsOfTwoAccountsUnderOneTitle)
{
    Layout(20, 40);
    CFilaNiveis fila;
    fila.nTipoPlano = 1;
    fila.nOpcaoLayout2 = 1;
    // The height of a total line is taken from the layout's band 5; ImprimeTotais uses it to
    // decide whether the total still fits on the page.
    fila.nLinhasTotal = impressao_->UltimaLinhaFaixa(5);
    // Account 1.1.01 under titles 1.1 and 1.
    fila.Acumula(Conta(11, "1.1.01", "A11", "Caixa", 'A'));
    // Titles go in from the nearest to the farthest, since unsorted insertion puts each beneath
    // the bottom: the stack ends as 1, 1.1, 1.1.01 from the bottom up, the order in which the
    // headers print.
    fila.Empilha(Conta(2, "1.1", "T11", "Circulante", 'T'));
    fila.Empilha(Conta(1, "1", "T1", "Ativo", 'T'));
    fila.ImprimeCabecalhos(*impressao_, contexto_, 1);
    fila.SomaTopo(Valores({{1, 12.5}}));
    fila.SomaTopo(Valores({{1, 1}}));
    // Account 1.2.01 under 1.2: close up to the common title, then insert 1.2 sorted.
    while (fila.Topo() && std::strncmp(fila.Topo()->Classificacao, "1.2.01", std::strlen(fila.Topo()->Classificacao)))
        fila.ImprimeTotais(*impressao_, contexto_, 5, 1);
    // The loop closed 1.1.01 and 1.1, which do not begin "1.2.01", and stopped at title 1, now
    // holding 13.50. Sorted insertion is needed from here: unsorted, 1.2 would go beneath title 1.
    fila.lInsercaoOrdenada = 1;
    fila.Acumula(Conta(21, "1.2.01", "A21", "Terrenos", 'A'));
    fila.Empilha(Conta(3, "1.2", "T12", "Imobilizado", 'T'));
    // Key 1 is still on the stack, so this title is ignored and its text must not appear in the
    // print.
    fila.Empilha(Conta(1, "1", "XX", "not pushed", 'T'));
    // Prints 1.2 and 1.2.01 alone, as title 1 is already marked as printed.
    fila.ImprimeCabecalhos(*impressao_, contexto_, 1);
    // The 7.00 passes from 1.2.01 to 1.2 and then to title 1, which closes with 13.50 + 7.00 =
    // 20.50.
    fila.SomaTopo(Valores({{1, 7}}));
    while (fila.Topo())
        fila.ImprimeTotais(*impressao_, contexto_, 5, 1);
    // Columns come from band 5: the label starts at 1, the code at 24, and the value is set to the
    // right in the 8 columns from 31, so 13,50 ends at column 38.
    const std::vector<std::string> esperado = {
        "CAB",
        "1            Ativo",
        "1.1          Circulante",
        "1.1.01       Caixa",
        "*** Total da Conta     A11       13,50",
        "*** Total da Conta     T11       13,50",
        "1.2          Imobilizado",
        "1.2.01       Terrenos",
        "*** Total da Conta     A21        7,00",
        "*** Total da Conta     T12        7,00",
        "*** Total da Conta     T1        20,50",
    };
    auto impresso = Impresso();
    ASSERT_GE(impresso.size(), esperado.size());
    // Only the leading lines are compared; the unused part of the page lies between them and the
    // footer, which is checked as the last line.
    EXPECT_EQ(std::vector<std::string>(impresso.begin(), impresso.begin() + esperado.size()), esperado);
    EXPECT_EQ(impresso.back(), "ROD");
}

TEST_F(FilaNiveisTest, LabelsHeaderFormsAndLimits)
{
    struct Caso {
        const char* nome;
        std::int32_t tipoPlano;
        std::uint8_t opcao2;
        std::int32_t limite;
        std::int32_t imprime;
        std::vector<std::string> esperado;
    };
    // Kind 1 labels totals as Conta, kinds 0 and 2 as Gerencial, but only kind 2 changes the
    // header form. With the second layout option at 0 the title's header is left out, while its
    // total still prints. Under limit 1 the account prints nothing, yet its 3,00 appears in the
    // title's total.
    const Caso casos[] = {
        {"accounting chart, all levels", 1, 1, 0, 1,
         {"CAB", "1            Ativo", "1.1          Caixa", "*** Total da Conta     A11        3,00",
          "*** Total da Conta     T1         3,00"}},
        {"managerial header form", 2, 1, 99, 1,
         {"CAB", "1             Ger :  T1   Ativo", "1.1           Ger :  A11   Caixa",
          "*** Total do Gerencial A11        3,00", "*** Total do Gerencial T1         3,00"}},
        {"chart kind 0 counts as managerial on totals", 0, 0, 99, 1,
         {"CAB", "1.1          Caixa", "*** Total do Gerencial A11        3,00",
          "*** Total do Gerencial T1         3,00"}},
        {"level 2 beyond the limit: its total reaches level 1", 1, 1, 1, 1,
         {"CAB", "1            Ativo", "*** Total da Conta     T1         3,00"}},
        {"print flag 0: headers only", 1, 1, 0, 0, {"CAB", "1            Ativo", "1.1          Caixa"}},
    };
    for (const auto& caso : casos) {
        Layout(20, 40);
        CFilaNiveis fila;
        fila.nTipoPlano = caso.tipoPlano;
        fila.nOpcaoLayout2 = caso.opcao2;
        fila.nNivelLimite = caso.limite;
        fila.nLinhasTotal = 1;
        fila.Acumula(Conta(11, "1.1", "A11", "Caixa", 'A'));
        fila.Empilha(Conta(1, "1", "T1", "Ativo", 'T'));
        fila.ImprimeCabecalhos(*impressao_, contexto_, 1);
        fila.ImprimeCabecalhos(*impressao_, contexto_, 1);   // printed once
        fila.SomaTopo(Valores({{1, 3}}));
        // A marker, so that an empty label after the call proves it was cleared and not merely
        // never set.
        Memorias().SetTexto(&AreaTrabalho::W4, "antes");
        // Closes the account, level 2; the second call closes the title beneath it with the total
        // passed down.
        fila.ImprimeTotais(*impressao_, contexto_, 5, caso.imprime);
        if (caso.limite == 1) {
            EXPECT_EQ(Texto9(), "") << caso.nome;   // cleared also beyond the limit
        }
        fila.ImprimeTotais(*impressao_, contexto_, 5, caso.imprime);
        auto impresso = Impresso();
        // Cuts off the rest of the page and the footer. A print that is too short is padded with
        // empty lines, so the comparison fails instead of reading past the end.
        impresso.resize(caso.esperado.size());
        EXPECT_EQ(impresso, caso.esperado) << caso.nome;
    }
}

TEST_F(FilaNiveisTest, TotalGroupsReachTheirVariables)
{
    Layout(20, 40);
    CFilaNiveis fila;
    fila.nTipoPlano = 1;
    fila.Acumula(Conta(1, "1", "A", "A", 'A'));
    std::map<int, double> totais;
    // Total i holds the value i, so the amount found in a variable tells which total was put
    // there.
    for (int i = 1; i <= 45; ++i)
        totais[i] = i;
    fila.SomaTopo(Valores(totais));
    // With the print flag at 0 no line is printed, but the variables and the label are still set.
    fila.ImprimeTotais(*impressao_, contexto_, 5, 0);
    // Pairs a variable's code with the total it must hold, 0 meaning the variable is zero. The
    // codes do not follow the totals throughout: 2124 takes total 39 and 2121 takes total 45.
    const std::vector<std::pair<CodigoVariavel, int>> casos = {
        {1070, 1}, {1074, 5}, {1075, 6}, {1083, 14}, {1087, 0}, {1851, 29}, {1860, 38},
        {2124, 39}, {2125, 40}, {2122, 41}, {2123, 42}, {2126, 43}, {2127, 44}, {2121, 45},
    };
    for (const auto& [codigo, total] : casos) {
        ReferenciaVariavel r;
        ASSERT_TRUE(Memorias().BuscaVariavel(codigo, r)) << codigo;
        std::int64_t valor = 0;
        std::memcpy(&valor, r.endereco, sizeof valor);
        EXPECT_EQ(valor, total * 10000) << codigo;
    }
    EXPECT_EQ(Texto9(), "*** Total da Conta ");
}

TEST_F(FilaNiveisTest, ATotalThatDoesNotFitCrossesOutTheRestOfThePage)
{
    Layout(12, 20);   // body lines 1 to 11, footer on 12
    CFilaNiveis fila;
    fila.nTipoPlano = 1;
    fila.nLinhasTotal = 6;
    fila.Acumula(Conta(1, "1", "A1", "Caixa", 'A'));
    for (int i = 0; i < 4; ++i) {   // lines 2 to 5: the next line is 6, 6 + 6 > 11
        // Clearing the printed flag makes the same header print again, which moves the print down
        // the page one line at a time.
        fila.Topo()->lImpresso = 0;
        fila.ImprimeCabecalhos(*impressao_, contexto_, 1);
    }
    fila.ImprimeTotais(*impressao_, contexto_, 5, 1);
    // The six body lines left, 6 to 11, are filled: a bar of 8 stars, four single stars stepping
    // through columns 9 to 12, and a bar from 13 to 20. The total then goes to the next page,
    // below a new header.
    const std::vector<std::string> esperado = {
        "CAB", "1            Caixa", "1            Caixa", "1            Caixa", "1            Caixa",
        "********",                    // n = 12 - 6 - 1 - 2 = 3, c = (20 - 3) / 2
        "        *", "         *", "          *", "           *",
        "            ********",        // from column 13 to the page width
        "ROD",
        "CAB", "*** Total da Conta",   // cut at the page width
    };
    auto impresso = Impresso();
    impresso.resize(esperado.size());
    EXPECT_EQ(impresso, esperado);
}

TEST_F(FilaNiveisTest, CrossingOutOnANarrowPageStaysInsideTheFillText)
{
    Layout(60, 4);   // c starts far left of the page: no position before the text is written
    CFilaNiveis fila;
    fila.nLinhasTotal = 100;
    fila.Acumula(Conta(1, "1", "A1", "Caixa", 'A'));
    fila.ImprimeTotais(*impressao_, contexto_, 5, 1);
    const auto impresso = Impresso();
    ASSERT_GT(impresso.size(), 3u);
    EXPECT_EQ(impresso[1], "");   // c = (4 - 55) / 2 < 0: no bar
    // Byte 511 of the fill text must still be zero, so the filling did not run over it.
    EXPECT_EQ(Memorias().Trabalho.W1[511], '\0');
}

// ---- Plant and location levels ----

namespace {

// The person texts and Valor are the same for each level, so a test can look for them in the
// variables whichever level it printed.
NoNivelPlanta Planta(std::int32_t chave, const char* classificacao, const char* codigo, const char* descricao, char tipo)
{
    NoNivelPlanta no{};
    no.Chave = chave;
    // Keeps the low 16 bits of the key; the small keys used here pass unchanged.
    no.Numero = static_cast<std::uint16_t>(chave);
    std::strcpy(no.Classificacao, classificacao);
    std::strcpy(no.Codigo, codigo);
    std::strcpy(no.Descricao, descricao);
    std::strcpy(no.TextoPessoa1, "Maria");
    std::strcpy(no.TextoPessoa2, "Setor de obras e manutenção predial");   // cut to its field
    std::strcpy(no.TextoPessoa3, "123.456.789-00");
    no.Valor = 77;
    no.Tipo = tipo;
    return no;
}

}   // namespace

class FilaNiveisPlantaTest : public FilaNiveisTest {
protected:
    std::string TextoVariavel(CodigoVariavel codigo)
    {
        ReferenciaVariavel r;
        EXPECT_TRUE(Memorias().BuscaVariavel(codigo, r)) << codigo;
        // A string cannot be built from a null pointer, so a variable without an address reads as
        // an empty text.
        return r.endereco ? static_cast<const char*>(r.endereco) : "";
    }
    std::int32_t Inteiro32(CodigoVariavel codigo)
    {
        ReferenciaVariavel r;
        EXPECT_TRUE(Memorias().BuscaVariavel(codigo, r)) << codigo;
        std::int32_t valor = 0;
        std::memcpy(&valor, r.endereco, sizeof valor);
        return valor;
    }
};

TEST_F(FilaNiveisPlantaTest, ALocationLevelSetsItsPersonTextsAndItsCodeOnlyOnTheHeader)
{
    Layout(20, 40);
    CFilaNiveisPlanta fila;
    fila.nTipo = 4;
    fila.Acumula(Planta(5, "01.02", "L-02", "Almoxarifado", 'A'));
    fila.ImprimeCabecalhos(*impressao_, contexto_, 1);
    EXPECT_EQ(TextoVariavel(1352), "Almoxarifado");
    EXPECT_EQ(TextoVariavel(1356), "L-02");
    EXPECT_EQ(TextoVariavel(1353), "Maria");
    // The first 19 bytes of the 34-character text given, which end just before the accented
    // letter.
    EXPECT_EQ(TextoVariavel(1357), "Setor de obras e ma");
    EXPECT_EQ(TextoVariavel(1354), "123.456.789-00");
    EXPECT_EQ(Inteiro32(1355), 77);
    // A node with only its totals filled in: Totais[13] is total 14, read back below through
    // variable 1083.
    fila.SomaTopo([] {
        NoNivelPlanta v{};
        v.Totais[0] = 40000;
        v.Totais[13] = 50000;
        return v;
    }());
    fila.ImprimeTotais(*impressao_, contexto_, 5, 0);
    EXPECT_EQ(Texto9(), "*** Total do Local ");
    // The total line clears the code that the header had set, but leaves the name in 1352.
    EXPECT_EQ(TextoVariavel(1356), "");
    EXPECT_EQ(TextoVariavel(1352), "Almoxarifado");
    ReferenciaVariavel r;
    ASSERT_TRUE(Memorias().BuscaVariavel(1083, r));
    EXPECT_EQ(Le64(r.endereco), 50000);
    EXPECT_EQ(fila.Primeiro(), nullptr);
    EXPECT_EQ(fila.Topo(), nullptr);
}

TEST_F(FilaNiveisPlantaTest, APlantLevelLeavesTheLocationVariables)
{
    Layout(20, 40);
    RegRequerente pessoa{};
    // A marker in the text behind 1353; a location level would replace it with the person's text,
    // so finding it at the end shows that a plant level does not.
    std::strcpy(pessoa.Var1353, "antes");
    Memorias().SetRequerente(&pessoa);
    CFilaNiveisPlanta fila;
    fila.nTipo = CFilaNiveisPlanta::kPlanta;
    // Admits 01 and refuses 01.01, so the first total closed below is beyond the limit and the
    // second is within it.
    fila.nNivelLimite = 1;
    fila.Acumula(Planta(1, "01", "P1", "Fábrica", 'A'));
    fila.Acumula(Planta(2, "01.01", "P2", "Linha", 'A'));
    fila.ImprimeCabecalhos(*impressao_, contexto_, 1);
    EXPECT_EQ(TextoVariavel(1302), "Fábrica");   // 01.01 is beyond the limit
    Memorias().SetTexto(&AreaTrabalho::W4, "antes");
    fila.ImprimeTotais(*impressao_, contexto_, 5, 1);
    EXPECT_EQ(Texto9(), "antes");   // beyond the limit the label stays
    fila.ImprimeTotais(*impressao_, contexto_, 5, 1);
    EXPECT_EQ(Texto9(), "*** Total da Planta ");
    EXPECT_EQ(TextoVariavel(1353), "antes");
    // The stack can be used again after its last level is closed; a lone level is both first and
    // top.
    fila.Acumula(Planta(3, "02", "P3", "Depósito", 'A'));
    EXPECT_EQ(fila.Primeiro(), fila.Topo());
}

// ---- Composition levels ----

TEST_F(FilaNiveisTest, CompositionTotalsGoWholeOrHalved)
{
    struct Caso {
        const char* nome;
        std::uint8_t metade;
        std::int32_t limite;
        std::map<CodigoVariavel, std::int64_t> esperado;   // -1: kept as before
        const char* rotulo;
    };
    // Totals hold 1 to 28. Whole, they go in order from 2061 on, so 2088 gets 28. Halved, the
    // expected values step by two from 2021: 2022 gets 3 and 2034, thirteen codes further, gets 2
    // * 13 + 1 = 27. The set of variables not chosen keeps its -1.
    const Caso casos[] = {
        {"whole", 0, 0, {{2061, 1}, {2062, 2}, {2088, 28}, {2021, -1}, {2034, -1}}, "*** Total do Gerencial "},
        {"halved", 1, 0, {{2021, 1}, {2022, 3}, {2034, 27}, {2061, -1}, {2088, -1}}, "*** Total do Gerencial "},
        {"beyond the limit", 0, 1, {{2061, -1}, {2021, -1}}, ""},
    };
    for (const auto& caso : casos) {
        Layout(20, 40);
        std::int64_t antes[28];
        // No total is negative here, so a -1 found afterwards means the variable was not written.
        std::fill(std::begin(antes), std::end(antes), -1);
        Memorias().SetRegistro224_2(antes);
        Memorias().SetRegistro112_2(antes);
        CFilaNiveisCQ fila;
        fila.nNivelLimite = caso.limite;
        fila.nTipoPlano = 2;
        NoNivelCQ no{};
        std::strcpy(no.Classificacao, "1.1");
        // The push clears the totals, so they are filled in afterwards and added through SomaTopo.
        fila.Acumula(no);
        for (int k = 0; k < 28; ++k)
            no.Totais[k] = k + 1;
        fila.SomaTopo(no);
        Memorias().SetTexto(&AreaTrabalho::W4, "antes");
        fila.ImprimeTotais(*impressao_, contexto_, 5, 0, caso.metade);
        EXPECT_EQ(Texto9(), caso.rotulo) << caso.nome;
        for (const auto& [codigo, valor] : caso.esperado) {
            ReferenciaVariavel r;
            ASSERT_TRUE(Memorias().BuscaVariavel(codigo, r));
            EXPECT_EQ(Le64(r.endereco), valor) << caso.nome << " " << codigo;
        }
        // The level is closed in each case, even beyond the limit, where neither set of variables
        // is written.
        EXPECT_EQ(fila.Quantidade(), 0);
    }
}

TEST_F(FilaNiveisTest, CompositionTotalLineOfTheAccountingChart)
{
    Layout(20, 40);
    CFilaNiveisCQ fila;
    fila.nTipoPlano = 1;
    NoNivelCQ no{};
    std::strcpy(no.Classificacao, "2");
    std::strcpy(no.Codigo, "C2");
    std::strcpy(no.Descricao, "Passivo");
    no.Tipo = 'T';
    fila.Acumula(no);
    fila.ImprimeCabecalhos(*impressao_, contexto_, 1);   // a title with the third option clear
    // Set too late on purpose: the first call printed nothing but marked the title as handled, so
    // the second prints no header either.
    fila.nOpcoesLayout[2] = 1;
    fila.ImprimeCabecalhos(*impressao_, contexto_, 1);   // already handled
    fila.ImprimeTotais(*impressao_, contexto_, 5, 1, 0);
    auto impresso = Impresso();
    // The total comes straight after the page header, which shows that no title line was printed;
    // its value is 0,00 because nothing was added to the level.
    impresso.resize(2);
    EXPECT_EQ(impresso, (std::vector<std::string>{"CAB", "*** Total da Conta     C2         0,00"}));
}
