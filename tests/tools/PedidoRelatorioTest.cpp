// The client's request: fields set by their names, values checked against their types, the
// request file and the checks made before the server is asked.
#include "framework/DiaMesAno.h"
#include "tests/support/TestSupport.h"
#include "tools/cliente/PedidoRelatorio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

using qk::cliente::AtribuiCampo;
using qk::cliente::ErroPedido;
using qk::cliente::PedidoRelatorio;

// Reads through memcpy because a field may sit at an offset its type's alignment would not allow:
// lCriarArquivo has four bytes at offset 2, and a cast pointer would be misaligned there. T must
// be trivially copyable, and the caller must keep the offset plus sizeof(T) inside the record,
// since nothing here checks it.
template <class T>
T Le(const void* registro, std::size_t deslocamento)
{
    T valor;
    std::memcpy(&valor, static_cast<const char*>(registro) + deslocamento, sizeof valor);
    return valor;
}

// One field set and where its bytes land.
struct CasoValido {
    const char* nome;
    const char* valor;
    int registro;   // 0 parametros, 1 relatorio, 2 filtro, 3 pesquisa, 4 dados
    std::size_t deslocamento;
    long long esperado;   // the value read back with the field's width
    int largura;          // 1, 2, 4 or 8 bytes, negative for signed
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type. A failing case then shows as "hFilial=3" rather than as a dump of the struct's bytes.
void PrintTo(const CasoValido& c, std::ostream* os)
{
    *os << c.nome << "=" << c.valor;
}

// The numbers are those of CasoValido::registro. The pointer leads into p itself, so it holds only
// while p lives. Number 4, like any number without a case, gives dadosInformados.
const void* RegistroDe(const PedidoRelatorio& p, int registro)
{
    switch (registro) {
    case 0: return &p.parametros;
    case 1: return &p.relatorio;
    case 2: return &p.filtro;
    case 3: return &p.pesquisa;
    default: return &p.dadosInformados;
    }
}

// The sign of largura decides how the top bit reads: the four bytes of -7 come back as -7 with -4,
// but would be 4294967289 with 4. A width without a case of its own, such as -2, falls to the
// default and reads eight bytes, so a new width needs a case first.
long long LeLargura(const void* r, std::size_t d, int largura)
{
    switch (largura) {
    case 1: return Le<std::uint8_t>(r, d);
    case -1: return Le<std::int8_t>(r, d);
    case 2: return Le<std::uint16_t>(r, d);
    case 4: return Le<std::uint32_t>(r, d);
    case -4: return Le<std::int32_t>(r, d);
    // Eight bytes are read as signed although the width is written positive; the INT64_MIN case
    // and the negative money value depend on it.
    default: return Le<std::int64_t>(r, d);
    }
}

class CampoValido : public ::testing::TestWithParam<CasoValido> {};

// The offsets are written as plain numbers in the cases, not taken from the structs, so a field
// that moves in its record makes its case fail even if AtribuiCampo moves along with it.
TEST_P(CampoValido, GravaOValorNoDeslocamentoDoCampo)
{
    const CasoValido& c = GetParam();
    PedidoRelatorio pedido;
    AtribuiCampo(pedido, c.nome, c.valor);
    EXPECT_EQ(LeLargura(RegistroDe(pedido, c.registro), c.deslocamento, c.largura), c.esperado);
}

// The values sit at the edges of their types: 65535 fills two bytes, 255 one, 4294967295 four
// unsigned. Money is multiplied by 10000, so "1234,56" gives 12345600 and "7" gives 70000. A
// prefix picks the record where a name occurs twice: adicao is one byte in record 2 and two bytes
// in record 3, which is why 300 is used there.
INSTANTIATE_TEST_SUITE_P(
    Tipos, CampoValido,
    ::testing::Values(CasoValido{"hFilial", "3", 0, 24, 3, 2}, CasoValido{"nSecao", "-7", 0, 28, -7, -4},
                      CasoValido{"hUsuario", "+65535", 0, 26, 65535, 2},
                      CasoValido{"lFormulas", "1", 0, 86, 1, -1}, CasoValido{"lImprimeMatricial", "1", 0, 96, 1, -4},
                      CasoValido{"hMetodoAcesso", "3", 1, 0, 3, 2}, CasoValido{"lCriarArquivo", "0", 1, 2, 0, -4},
                      CasoValido{"BEM_FIM", "4294967295", 2, 4, 4294967295LL, 4},
                      CasoValido{"Agrupa", "255", 2, 876, 255, 1}, CasoValido{"DCP_REL_PARAMETROS.Filial", "7", 2, 906, 7, 2},
                      // One character where a number is not given.
                      CasoValido{"cLstaBensComVS", "S", 2, 909, 'S', -1},
                      CasoValido{"DCP_REL_PESQUISA.Filial", "12", 3, 274, 12, 2},
                      CasoValido{"DCP_REL_PESQUISA.adicao", "300", 3, 272, 300, 2},
                      CasoValido{"DCP_REL_PARAMETROS.adicao", "1", 2, 38, 1, 1},
                      CasoValido{"CHAVE_PESQUISA", "-9223372036854775808", 3, 8, INT64_MIN, 8},
                      // Money: ten-thousandths, ',' or '.' before the decimals.
                      CasoValido{"VALOR_ICMS", "1234,56", 3, 264, 12345600, 8},
                      CasoValido{"VLR_ORIGINAL", "-0.0001", 3, 592, -1, 8},
                      CasoValido{"VLR_ORIGINAL_FINAL", "7", 3, 600, 70000, 8},
                      // Dates: a number as it is, a day or a month.
                      CasoValido{"datini", "40000", 2, 20, 40000, 2},
                      CasoValido{"dDataFinal", "31/12/2024", 4, 2, DmaDeDiaMesAno(31, 12, 2024), 2},
                      CasoValido{"datfim", "29/02/2024", 2, 18, DmaDeDiaMesAno(29, 2, 2024), 2},
                      CasoValido{"DT_CALCULO", "12/2024", 2, 16, MaDeMesAno(12, 2024), 2}));

struct CasoInvalido {
    const char* nome;
    const char* valor;
    const char* trecho;   // part of the message
};
void PrintTo(const CasoInvalido& c, std::ostream* os)
{
    *os << c.nome << "=" << c.valor;
}

// One character more than the 99 that cabeca takes. CasoInvalido holds bare pointers, so the
// string lives at namespace scope; the c_str() of a temporary would dangle by the time the test
// runs.
const std::string kCemCaracteres(100, 'x');

class CampoInvalido : public ::testing::TestWithParam<CasoInvalido> {};

TEST_P(CampoInvalido, RecusaComMensagemEDeixaOPedidoIntacto)
{
    const CasoInvalido& c = GetParam();
    PedidoRelatorio pedido;
    // The baseline for the byte comparisons below, so it must be copied before AtribuiCampo runs.
    const PedidoRelatorio antes = pedido;
    try {
        AtribuiCampo(pedido, c.nome, c.valor);
        // Reached when nothing was thrown. FAIL() records the failure and returns, so the catch
        // below does not see it. An exception of another type passes that catch and GoogleTest
        // reports it as a failure.
        FAIL() << "aceito";
    } catch (const ErroPedido& e) {
        // A part of the message is enough, so the words around it may change without touching the
        // cases.
        EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
    }
    EXPECT_EQ(std::memcmp(&pedido.filtro, &antes.filtro, sizeof pedido.filtro), 0);
    EXPECT_EQ(std::memcmp(&pedido.parametros, &antes.parametros, sizeof pedido.parametros), 0);
}

// Many cases lie one step past a limit: 65536 for two bytes, 2147483648 for a signed four-byte
// number, 256 for one byte, 13 sort entries for 12, five decimals for four. "1.000,00" shows that
// a thousands separator is refused, and adicao alone is refused because two records have a field
// of that name.
INSTANTIATE_TEST_SUITE_P(
    Valores, CampoInvalido,
    ::testing::Values(CasoInvalido{"hFilial", "abc", "Valor inválido para hFilial"},
                      CasoInvalido{"hFilial", "", "Valor inválido para hFilial"},
                      CasoInvalido{"hFilial", "65536", "de 0 a 65535"}, CasoInvalido{"hFilial", "-1", "de 0 a 65535"},
                      CasoInvalido{"hFilial", "1 ", "Valor inválido"}, CasoInvalido{"hFilial", "0x10", "Valor inválido"},
                      CasoInvalido{"nSecao", "2147483648", "Valor inválido para nSecao"},
                      CasoInvalido{"hMetodoAcesso", "três", "Valor inválido para hMetodoAcesso"},
                      CasoInvalido{"Agrupa", "256", "de 0 a 255"},
                      CasoInvalido{"sUFIR", "1,2,3", "Valor inválido para sUFIR"},
                      CasoInvalido{"sUFIR", "nan", "Valor inválido para sUFIR"},
                      CasoInvalido{"VALOR_ICMS", "1,23456", "quatro decimais"},
                      CasoInvalido{"VALOR_ICMS", "1.000,00", "Valor inválido"},
                      CasoInvalido{"VALOR_ICMS", "99999999999999999999", "Valor inválido"},
                      CasoInvalido{"datini", "31/02/2024", "dd/mm/aaaa"},
                      CasoInvalido{"datini", "01/01/2027", "1927 a 2026"},
                      CasoInvalido{"datini", "13/2024", "dd/mm/aaaa"},
                      CasoInvalido{"datini", "1/1/24", "dd/mm/aaaa"},
                      CasoInvalido{"datini", "1//2024", "dd/mm/aaaa"},
                      CasoInvalido{"datini", "1/1/1/2024", "dd/mm/aaaa"},
                      CasoInvalido{"cabeca", kCemCaracteres.c_str(), "no máximo 99 caracteres"},
                      CasoInvalido{"sNomeMetodo", "ABCDE", "no máximo 4 caracteres"},
                      CasoInvalido{"mParam_Sort", "1,2,3,4,5,6,7,8,9,10,11,12,13", "no máximo 12"},
                      CasoInvalido{"FiliaisAtivas", "1,1000", "de 0 a 999"},
                      CasoInvalido{"SetPosicoesEspecies", "1,,2", "lista de números"},
                      CasoInvalido{"SetPonteiros.256", "1", "Tipo de cadastro"},
                      CasoInvalido{"adicao", "1", "DCP_REL_PARAMETROS.adicao ou DCP_REL_PESQUISA.adicao"},
                      CasoInvalido{"sEmpresaX", "DEMO", "Campo desconhecido: sEmpresaX"},
                      CasoInvalido{"DCP_REL_PESQUISA.hFilial", "1", "Campo desconhecido"},
                      CasoInvalido{"sArquivoHelp", "1", "Campo desconhecido"},
                      CasoInvalido{"cabeca", "\xE2\x82\xAC", "Latin-1"}));

TEST(PedidoRelatorio, TextosEmUtf8ViramLatin1EOCampoInteiroEZerado)
{
    PedidoRelatorio pedido;
    // The longer text goes first so that any bytes the shorter one fails to clear would still be
    // there to find.
    AtribuiCampo(pedido, "cabeca", "Texto longo que será trocado");
    AtribuiCampo(pedido, "cabeca", "Espécies");
    // The literal must hold é as the single Latin-1 byte E9, so this source has to keep that
    // encoding; as UTF-8 the literal would have two bytes there and the comparison would fail.
    EXPECT_STREQ(reinterpret_cast<const char*>(pedido.filtro.cabeca), "Espécies");
    // sizeof counts the NUL, so it is 9 here: index 8 holds the terminator and index 9 is the
    // first byte after it, where the earlier text had its 'g'.
    EXPECT_EQ(pedido.filtro.cabeca[sizeof("Espécies")], 0);
    // The literal is split because a hex escape takes every hex digit that follows: \xA9 joined to
    // "cies" would swallow the c.
    AtribuiCampo(pedido, "cabeca", "Esp\xC3\xA9" "cies");
    EXPECT_STREQ(reinterpret_cast<const char*>(pedido.filtro.cabeca), "Espécies");
    // Bytes that are no UTF-8 are taken as Latin-1.
    AtribuiCampo(pedido, "sEmpresa", "S\xC3O PAULO");
    // C3 opens a two-byte UTF-8 sequence, but 'O' cannot continue it.
    EXPECT_STREQ(pedido.parametros.sEmpresa, "S\xC3O PAULO");
    // A four-character code fills its field without a NUL.
    AtribuiCampo(pedido, "sNomeMetodo", "0003");
    // The length is passed because a C string comparison would read on past the end of the field.
    EXPECT_EQ(std::string(pedido.relatorio.sNomeMetodo, 4), "0003");
}

TEST(PedidoRelatorio, ListasDeFiliaisDeOrdenacaoEDeIds)
{
    PedidoRelatorio pedido;
    // Here the numbers are indexes of flags to set, so 2 stays 0 between 1 and 3. A blank after a
    // comma is accepted, though "1 " is refused for a plain number.
    AtribuiCampo(pedido, "FiliaisAtivas", "1, 3,999");
    EXPECT_EQ(pedido.filiais.FiliaisAtivas[1], 1);
    EXPECT_EQ(pedido.filiais.FiliaisAtivas[2], 0);
    EXPECT_EQ(pedido.filiais.FiliaisAtivas[3], 1);
    EXPECT_EQ(pedido.filiais.FiliaisAtivas[999], 1);
    // Unlike the branch flags, these entries are stored by position in the order given, and the
    // unused ones stay 0.
    AtribuiCampo(pedido, "mParam_Sort", "4,2");
    EXPECT_EQ(pedido.filtro.mParam_Sort[0], 4);
    EXPECT_EQ(pedido.filtro.mParam_Sort[1], 2);
    EXPECT_EQ(pedido.filtro.mParam_Sort[2], 0);
    AtribuiCampo(pedido, "SetPosicoesEspecies", "103,101");
    // An ASSERT, so that a wrong size ends the test before the elements are indexed.
    ASSERT_EQ(pedido.posicoesEspecies.size(), 2u);
    EXPECT_EQ(pedido.posicoesEspecies[0].nPosicao, 103u);
    EXPECT_EQ(pedido.posicoesEspecies[1].nPosicao, 101u);
    AtribuiCampo(pedido, "SetPonteiros.3", "10,11");
    // The number after the dot is the map key, and a second assignment replaces the list: {12},
    // not {10, 11, 12}.
    AtribuiCampo(pedido, "SetPonteiros.3", "12");
    EXPECT_EQ(pedido.ponteiros.at(3), std::vector<std::uint32_t>{12});
    // An empty value empties a list.
    AtribuiCampo(pedido, "SetPosicoesEspecies", "");
    EXPECT_TRUE(pedido.posicoesEspecies.empty());
}

TEST(PedidoRelatorio, ArquivoDePedido)
{
    qk::test::TempDir pasta;
    const auto arquivo = pasta / "pedido.txt";
    // Covers a byte order mark before the first '#', both kinds of line end, blanks around '=',
    // and both comment signs. The quoted value keeps its outer blanks and its own '=', so a line
    // is split at the first '='.
    qk::test::WriteFile(arquivo, "\xEF\xBB\xBF# listagem de espécies\r\n"
                                 "sEmpresa = DEMO\r\n"
                                 "\n"
                                 "; comentário\n"
                                 "hMetodoAcesso=3\n"
                                 "sNomeArquivoADR=CP0003Especies.rel\n"
                                 "cabeca=\"  Espécies = todas  \"\n");
    PedidoRelatorio pedido;
    qk::cliente::LeArquivoPedido(pedido, arquivo);
    EXPECT_STREQ(pedido.parametros.sEmpresa, "DEMO");
    EXPECT_EQ(pedido.relatorio.hMetodoAcesso, 3);
    EXPECT_STREQ(pedido.relatorio.sNomeArquivoADR, "CP0003Especies.rel");
    EXPECT_STREQ(reinterpret_cast<const char*>(pedido.filtro.cabeca), "  Espécies = todas  ");
    // No line of the file sets this field, so 1 is what a request holds by default. The braces
    // make an aligned copy, since EXPECT_EQ takes its arguments by reference and the field sits at
    // offset 2.
    EXPECT_EQ(std::int32_t{pedido.relatorio.lCriarArquivo}, 1);
    EXPECT_NO_THROW(qk::cliente::ValidaPedido(pedido));
}

struct CasoArquivo {
    const char* conteudo;
    const char* trecho;
};
void PrintTo(const CasoArquivo& c, std::ostream* os)
{
    *os << c.conteudo;
}

class ArquivoInvalido : public ::testing::TestWithParam<CasoArquivo> {};

// LePedido reads from a stream, and the name passed with it serves the message; no file of that
// name is opened here.
TEST_P(ArquivoInvalido, DizALinhaEOErro)
{
    std::istringstream entrada(GetParam().conteudo);
    PedidoRelatorio pedido;
    try {
        qk::cliente::LePedido(pedido, entrada, "pedido.txt");
        FAIL() << "aceito";
    } catch (const ErroPedido& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().trecho), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Linhas, ArquivoInvalido,
                         ::testing::Values(CasoArquivo{"sEmpresa=DEMO\nhMetodoAcesso\n", "pedido.txt, linha 2: esperado"},
                                           CasoArquivo{"# x\n\nhFilial=um\n", "pedido.txt, linha 3: Valor inválido"},
                                           CasoArquivo{"nada=1\n", "linha 1: Campo desconhecido: nada"}));

TEST(PedidoRelatorio, ArquivoQueNaoSePodeLer)
{
    qk::test::TempDir pasta;
    PedidoRelatorio pedido;
    // The second path is a folder. On Linux a folder can be opened for reading and only the read
    // fails, so a check of the opening alone would not be enough for it.
    for (const auto& arquivo : {pasta / "nao-existe.txt", pasta.path()})
        EXPECT_THROW(qk::cliente::LeArquivoPedido(pedido, arquivo), ErroPedido) << arquivo;
}

struct CasoValidacao {
    const char* empresa;
    const char* numero;
    const char* layout;
    const char* trecho;   // null: valid
};
// Streaming a null char pointer is undefined, so fields left out print as "-".
void PrintTo(const CasoValidacao& c, std::ostream* os)
{
    *os << (c.empresa ? c.empresa : "-") << " " << (c.numero ? c.numero : "-") << " " << (c.layout ? c.layout : "-");
}

class Validacao : public ::testing::TestWithParam<CasoValidacao> {};

TEST_P(Validacao, ExigeEmpresaNumeroDe2A40ELayout)
{
    const CasoValidacao& c = GetParam();
    PedidoRelatorio pedido;
    // A null leaves the field unset, while "" does set it. These calls stand outside the try, so a
    // refusal has to come from ValidaPedido: 0, 1 and 41 are good values for AtribuiCampo.
    if (c.empresa)
        AtribuiCampo(pedido, "sEmpresa", c.empresa);
    if (c.numero)
        AtribuiCampo(pedido, "hMetodoAcesso", c.numero);
    if (c.layout)
        AtribuiCampo(pedido, "sNomeArquivoADR", c.layout);
    // Valid cases must return here, because their null trecho may not reach find() below.
    if (!c.trecho) {
        EXPECT_NO_THROW(qk::cliente::ValidaPedido(pedido));
        return;
    }
    try {
        qk::cliente::ValidaPedido(pedido);
        FAIL() << "aceito";
    } catch (const ErroPedido& e) {
        EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
    }
}

// 2 and 40 are the accepted ends of the range, 1 and 41 their refused neighbours. An empty company
// or layout gets the same message as one that was not set.
INSTANTIATE_TEST_SUITE_P(
    Pedidos, Validacao,
    ::testing::Values(CasoValidacao{"DEMO", "2", "a.rel", nullptr}, CasoValidacao{"DEMO", "40", "a.rel", nullptr},
                      CasoValidacao{"DEMO", "41", "a.rel", "Número de relatório inválido: 41"},
                      CasoValidacao{"DEMO", "1", "a.rel", "Número de relatório inválido: 1"},
                      CasoValidacao{"DEMO", "0", "a.rel", "de 2 a 40"},
                      CasoValidacao{nullptr, "3", "a.rel", "Falta a empresa"},
                      CasoValidacao{"", "3", "a.rel", "Falta a empresa"},
                      CasoValidacao{"DEMO", nullptr, "a.rel", "Falta o número do relatório"},
                      CasoValidacao{"DEMO", "3", nullptr, "Falta o layout"},
                      CasoValidacao{"DEMO", "3", "", "Falta o layout"}));

}   // namespace
