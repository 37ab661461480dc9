/*
 * Exercises CMemorias, which resolves a numeric variable code to a type and an address, by writing
 * through its setters or public members and reading back through the address that BuscaVariavel
 * gives. Tables of codes drive the broad tests: empty ranges that must fail, record fields with
 * their offsets, and work-area fields. The narrower tests cover setters that derive texts or
 * flags, the limits of counters, accumulators and bounded texts, and the copy and restore of a
 * request's state. Addresses are often taken before the write, because a resolved address has to
 * stay good while the values behind it change.
 */
#include "TestSupport.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The prefix ends in a newline and the failing code follows it in decimal, so the whole message
// for code 1036 is this text plus "1036".
const std::string kNaoEncontrada = "Código de variável não encontrada\n";

template <typename T>
T Valor(const void* endereco)
{
    // Copied byte by byte rather than read through a cast, because an address carries no alignment
    // promise: code 1511, for one, is a double at offset 42 of its record. T must have the width
    // of the code's type.
    T valor{};
    std::memcpy(&valor, endereco, sizeof valor);
    return valor;
}

// Reads up to the first NUL, so it suits only text codes with a non-null address. The result is a
// copy and does not follow later writes to the field.
std::string Texto(const ReferenciaVariavel& r)
{
    return static_cast<const char*>(r.endereco);
}

// GoogleTest builds a new fixture for each test, so counters, records and texts set by one test do
// not reach the next.
class MemoriasTest : public ::testing::Test {
protected:
    // Held by pointer so that a test can swap in a new object halfway; addresses resolved from the
    // old one are dead after that.
    std::unique_ptr<CMemorias> mem = std::make_unique<CMemorias>();

    // For codes that must resolve. The check is an EXPECT because the ASSERT macros need a
    // function returning void, so after a failed lookup the test goes on with whatever the lookup
    // left in the reference.
    ReferenciaVariavel Busca(CodigoVariavel codigo)
    {
        ReferenciaVariavel r;
        EXPECT_TRUE(mem->BuscaVariavel(codigo, r)) << "code " << codigo << ": " << mem->TextoErroVariavel();
        return r;
    }

    // The lookup fails with the not-found text and leaves the reference as it was.
    void EsperaFalha(CodigoVariavel codigo)
    {
        // The type 99 and the address of a local are values that no lookup hands out, so a write
        // to the reference on the failing path would show.
        int sentinela = 0;
        ReferenciaVariavel r{99, &sentinela};
        EXPECT_FALSE(mem->BuscaVariavel(codigo, r)) << "code " << codigo;
        EXPECT_EQ(mem->TextoErroVariavel(), kNaoEncontrada + std::to_string(codigo));
        EXPECT_EQ(r.tipo, 99);
        EXPECT_EQ(r.endereco, &sentinela);
    }

    bool DentroDoObjeto(const void* endereco, std::size_t largura) const
    {
        // Compares raw bytes against the half-open range of the object: a 2-byte value in its last
        // two bytes passes, one starting a byte later does not. A null address fails the first
        // comparison.
        const auto* inicio = reinterpret_cast<const unsigned char*>(mem.get());
        const auto* p = static_cast<const unsigned char*>(endereco);
        return p >= inicio && p + largura <= inicio + sizeof(CMemorias);
    }
};

// ---- Codes that name nothing ----

struct FaixaVazia {
    // Both ends belong to the range; a range of a single code repeats it, as 2150 does.
    CodigoVariavel primeiro, ultimo;
};

// Ranges lying between the codes that resolve. Several stop right beside a valid code, such as
// 1036 after 1035 or 5000 before 5001, so that a bound off by one is caught. A new code added
// inside a range must be cut out of it here.
const FaixaVazia kFaixasVazias[] = {
    {0, 1},       {6, 7},       {10, 20},     {21, 49},     {68, 250},    {251, 299},
    {308, 349},   {356, 400},   {401, 499},   {509, 599},   {600, 620},   {625, 641},
    {644, 650},   {651, 860},   {891, 896},   {899, 900},   {901, 999},   {1036, 1039},
    {1088, 1099}, {1103, 1199}, {1200, 1299}, {1303, 1349}, {1358, 1399}, {1409, 1419},
    {1425, 1430}, {1431, 1499}, {1549, 1599}, {1615, 1619}, {1635, 1699}, {1705, 1719},
    {1723, 1749}, {1754, 1799}, {1831, 1850}, {1861, 1900}, {1913, 1949}, {1952, 2000},
    {2015, 2020}, {2035, 2040}, {2055, 2060}, {2089, 2090}, {2119, 2120}, {2146, 2149},
    {2150, 2150}, {2163, 2165}, {2173, 2186}, {2215, 2300}, {2302, 2315}, {2323, 2349},
    {2351, 2400}, {2402, 2415}, {2416, 3751}, {3804, 3850}, {3853, 3860}, {3862, 3870},
    {3871, 5000}, {6025, 10000}, {11025, 65535},
};

TEST_F(MemoriasTest, CodesThatNameNothingFailWithTheNotFoundText)
{
    // With the accumulators allocated, 5000, 6025, 10000 and 11025 must fail for being out of
    // bounds and not merely because the arrays are absent.
    mem->AlocaAcumuladores();
    for (const FaixaVazia& f : kFaixasVazias) {
        EsperaFalha(f.primeiro);
        // The middle probe catches a code resolved inside a range whose ends fail: 68 to 250 tries
        // 68 + 182 / 2 = 159.
        EsperaFalha(static_cast<CodigoVariavel>(f.primeiro + (f.ultimo - f.primeiro) / 2));
        EsperaFalha(f.ultimo);
    }
}

TEST_F(MemoriasTest, AFailureDoesNotStickToTheNextLookup)
{
    // The failing lookup comes first on purpose: an error state kept from it would make the valid
    // code 1000 fail too.
    EsperaFalha(1036);
    ReferenciaVariavel r;
    EXPECT_TRUE(mem->BuscaVariavel(1000, r));
}

// ---- Catalogue of record fields ----

using Setter = void (CMemorias::*)(const void*);

// One expectation: once the setter has taken a record of tamanho bytes, the address of codigo
// shows the bytes found at deslocamento. The offset plus the width of the type must not pass
// tamanho, since the mark is written there.
struct Campo {
    CodigoVariavel codigo;
    Setter setter;
    std::size_t tamanho;        // record size
    std::size_t deslocamento;   // field offset in the record
    TipoVariavel tipo;
};

// Equal offsets under different setters are deliberate, as they prove that the records are kept
// apart: 300 and 350 both read offset 46 of a 208-byte record, one set by SetConta and the other
// by SetContaGerencial. Code 2155 reaches the very end of its record, its six compared bytes
// running from 86 to 91 of 92.
const Campo kCampos[] = {
    {300, &CMemorias::SetConta, 208, 46, 11},
    {301, &CMemorias::SetConta, 208, 14, 11},
    {307, &CMemorias::SetConta, 208, 132, 11},
    {305, &CMemorias::SetContaParalela, 78, 50, 11},
    {306, &CMemorias::SetContaParalela, 78, 0, 11},
    {350, &CMemorias::SetContaGerencial, 208, 46, 11},
    {355, &CMemorias::SetContaGerencial, 208, 132, 11},
    {353, &CMemorias::SetDescricaoParalelaGerencial, 78, 50, 11},
    {354, &CMemorias::SetDescricaoParalelaGerencial, 78, 0, 11},
    {500, &CMemorias::SetRegistro494, 494, 0, 11},
    {505, &CMemorias::SetRegistro494, 494, 410, 11},
    {621, &CMemorias::SetFornecedor, 3578, 1300, 11},
    {643, &CMemorias::SetFornecedor, 3578, 1374, 11},
    {861, &CMemorias::SetEmpresa, 4818, 4, 0},
    {862, &CMemorias::SetEmpresa, 4818, 6, 8},
    {885, &CMemorias::SetEmpresa, 4818, 0, 4},
    {889, &CMemorias::SetEmpresa, 4818, 780, 8},
    {897, &CMemorias::SetEmpresa, 4818, 372, 11},
    {863, &CMemorias::SetDadosComplementaresFilial, 114, 0, 11},
    {1000, &CMemorias::SetBem, 1436, 4, 11},
    {1001, &CMemorias::SetBem, 1436, 30, 0},
    {1010, &CMemorias::SetBem, 1436, 104, 8},
    {1021, &CMemorias::SetBem, 1436, 652, 4},
    {1031, &CMemorias::SetBem, 1436, 858, 7},
    {1033, &CMemorias::SetBem, 1436, 930, 16},
    {1040, &CMemorias::SetBem, 1436, 866, 16},
    {1047, &CMemorias::SetBem, 1436, 922, 16},
    {1059, &CMemorias::SetBem, 1436, 1280, 0},
    {1064, &CMemorias::SetBem, 1436, 116, 6},
    {2207, &CMemorias::SetBem, 1436, 1292, 0},
    {2209, &CMemorias::SetBem, 1436, 1294, 7},
    {2211, &CMemorias::SetBem, 1436, 1422, 16},
    {2212, &CMemorias::SetBem, 1436, 1430, 7},
    {2214, &CMemorias::SetBem, 1436, 1252, 8},
    {1006, &CMemorias::SetContaDestino, 208, 46, 11},
    {1007, &CMemorias::SetGerencialDestino, 208, 46, 11},
    {1054, &CMemorias::SetContaOrigem, 208, 46, 11},
    {1055, &CMemorias::SetGerencialOrigem, 208, 46, 11},
    {1070, &CMemorias::SetRegistro576, 576, 0, 16},
    {1087, &CMemorias::SetRegistro576, 576, 40, 16},
    {1084, &CMemorias::SetRegistro576, 576, 312, 16},
    {2121, &CMemorias::SetRegistro576, 576, 384, 16},
    {2129, &CMemorias::SetRegistro576, 576, 416, 16},
    {2401, &CMemorias::SetRegistro576, 576, 568, 16},
    {1100, &CMemorias::SetEspecie, 98, 6, 11},
    {1102, &CMemorias::SetEspecie, 98, 48, 11},
    {1300, &CMemorias::SetPlanta, 164, 4, 0},
    {1302, &CMemorias::SetPlanta, 164, 52, 11},
    {1350, &CMemorias::SetLocal, 164, 4, 0},
    {1355, &CMemorias::SetLocal, 164, 156, 4},
    {1356, &CMemorias::SetLocal, 164, 38, 11},
    {1353, &CMemorias::SetRequerente, 116, 12, 11},
    {1357, &CMemorias::SetRequerente, 116, 62, 11},
    {1400, &CMemorias::SetLocalizacao, 166, 4, 0},
    {1405, &CMemorias::SetLocalizacao, 166, 138, 11},
    {1420, &CMemorias::SetRegistro18, 18, 0, 9},
    {1422, &CMemorias::SetRegistro18, 18, 14, 7},
    {1517, &CMemorias::SetTransacao, 526, 0, 8},
    {1511, &CMemorias::SetTransacao, 526, 42, 6},
    {1514, &CMemorias::SetTransacao, 526, 307, 11},
    {1520, &CMemorias::SetTransacao, 526, 364, 16},
    {1534, &CMemorias::SetTransacao, 526, 476, 16},
    {1502, &CMemorias::SetContaOrigem, 208, 14, 11},
    {1503, &CMemorias::SetGerencialOrigem, 208, 14, 11},
    {1507, &CMemorias::SetContaDestino, 208, 14, 11},
    {1508, &CMemorias::SetGerencialDestino, 208, 14, 11},
    {1537, &CMemorias::SetContaDestino, 208, 58, 11},
    {1538, &CMemorias::SetContaOrigem, 208, 58, 11},
    {1539, &CMemorias::SetGerencialDestino, 208, 58, 11},
    {1540, &CMemorias::SetGerencialOrigem, 208, 58, 11},
    {1543, &CMemorias::SetPlantaDestino, 164, 52, 11},
    {1544, &CMemorias::SetPlantaOrigem, 164, 52, 11},
    {1545, &CMemorias::SetLocalDestino, 164, 52, 11},
    {1546, &CMemorias::SetLocalOrigem, 164, 52, 11},
    {1600, &CMemorias::SetAtributosConta, 82, 18, 7},
    {1609, &CMemorias::SetAtributosConta, 82, 58, 7},
    {1700, &CMemorias::SetRegistro80, 80, 0, 11},
    {1704, &CMemorias::SetRegistro80, 80, 72, 16},
    {1722, &CMemorias::SetRegistro24, 24, 16, 16},
    {1753, &CMemorias::SetRegistro32, 32, 24, 16},
    {1815, &CMemorias::SetRegistro720, 720, 350, 11},
    {1814, &CMemorias::SetRegistro720, 720, 608, 16},
    {1830, &CMemorias::SetRegistro720, 720, 704, 16},
    {1851, &CMemorias::SetValores, 80, 0, 16},
    {1860, &CMemorias::SetValores, 80, 72, 16},
    {1912, &CMemorias::SetRegistro96, 96, 88, 16},
    {1951, &CMemorias::SetRegistro40, 40, 30, 11},
    {2001, &CMemorias::SetRegistro112_1, 112, 0, 16},
    {2034, &CMemorias::SetRegistro112_2, 112, 104, 16},
    {2041, &CMemorias::SetRegistro112_3, 112, 0, 16},
    {2061, &CMemorias::SetRegistro224_2, 224, 0, 16},
    {2118, &CMemorias::SetRegistro224_1, 224, 216, 16},
    {2131, &CMemorias::SetRegistro308, 308, 2, 8},
    {2140, &CMemorias::SetRegistro308, 308, 32, 11},
    {2141, &CMemorias::SetRegistro308, 308, 288, 16},
    {2142, &CMemorias::SetRegistro308, 308, 296, 4},
    {2151, &CMemorias::SetRegistro92, 92, 0, 4},
    {2155, &CMemorias::SetRegistro92, 92, 86, 11},
    {2187, &CMemorias::SetRegistro144, 144, 88, 0},
    {2190, &CMemorias::SetRegistro144, 144, 32, 9},
    {2301, &CMemorias::SetRegistro144, 144, 128, 16},
    {2316, &CMemorias::SetItemMovimento, 108, 72, 8},
    {2317, &CMemorias::SetItemMovimento, 108, 74, 17},
    {2319, &CMemorias::SetItemMovimento, 108, 80, 10},
    {2322, &CMemorias::SetItemMovimento, 108, 101, 11},
    {2350, &CMemorias::SetTextoBem, 272, 10, 11},
    {3752, &CMemorias::SetPisCofins, 152, 2, 0},
    {3757, &CMemorias::SetPisCofins, 152, 80, 6},
    {3763, &CMemorias::SetPisCofins, 152, 56, 7},
    {3762, &CMemorias::SetPisCofins2, 152, 56, 7},
    {3803, &CMemorias::SetPisCofins2, 152, 12, 0},
    {3861, &CMemorias::SetRegistroLista, 24, 12, 16},
};

// Gives the number of bytes to compare for a type, and must agree with what RegistroMarcado writes
// for it. A type missing from the cases is treated as text, so a new numeric type needs its own
// case in both switches.
std::size_t Largura(TipoVariavel tipo)
{
    switch (tipo) {
    case 0: case 8: case 9: case 17: return 2;
    case 4: case 7: return 4;
    case 6: case 16: return 8;
    case 10: return 1;
    default: return 6;   // the text marks below
    }
}

// A mark of the field's type that names the code, placed at the field's offset of an
// otherwise zero record.
std::vector<unsigned char> RegistroMarcado(const Campo& c)
{
    // Everything outside the mark stays zero, so an address pointing at the wrong field finds
    // zeros instead of the mark.
    std::vector<unsigned char> registro(c.tamanho, 0);
    unsigned char* p = registro.data() + c.deslocamento;
    // The argument's own type decides how many bytes are written, which is why the cases cast or
    // add a constant of a chosen type: code + 0.5 is an 8-byte double, code + 0.25f a 4-byte
    // float.
    const auto poe = [p](auto valor) { std::memcpy(p, &valor, sizeof valor); };
    switch (c.tipo) {
    case 0: case 8: case 9: case 17: poe(static_cast<std::uint16_t>(c.codigo)); break;
    // Code 1021 gives 1021007, which needs more than 16 bits, so a field handled as two bytes
    // would not match.
    case 4: poe(static_cast<std::int32_t>(c.codigo * 1000 + 7)); break;
    case 6: poe(c.codigo + 0.5); break;
    case 7: poe(c.codigo + 0.25f); break;
    // One byte cannot hold the code, so it is folded into a letter: 2319 % 26 is 5, giving 'F'.
    case 10: *p = static_cast<unsigned char>('A' + c.codigo % 26); break;
    // Code 1520 gives 15200001; the trailing 1 keeps the low digits from being zero.
    case 16: poe(static_cast<std::int64_t>(c.codigo) * 10000 + 1); break;
    default: std::memcpy(p, ("T" + std::to_string(c.codigo)).c_str(), 6); break;
    }
    return registro;
}

TEST_F(MemoriasTest, CatalogueCodesReadTheirFieldOfTheRecordLastSet)
{
    for (const Campo& c : kCampos) {
        SCOPED_TRACE("code " + std::to_string(c.codigo));
        // A new object for each code, so that a record set for an earlier row cannot make this one
        // pass.
        mem = std::make_unique<CMemorias>();
        // The layout reader resolves before any record is set; the address must hold.
        const ReferenciaVariavel r = Busca(c.codigo);
        EXPECT_EQ(r.tipo, c.tipo);
        // Fatal, because the comparison below reads through this address.
        ASSERT_TRUE(DentroDoObjeto(r.endereco, Largura(c.tipo)));
        const auto registro = RegistroMarcado(c);
        ((*mem).*c.setter)(registro.data());
        // The address was resolved before the setter ran, so this holds only if setters overwrite
        // their stored record in place and do not move it.
        EXPECT_EQ(std::memcmp(r.endereco, registro.data() + c.deslocamento, Largura(c.tipo)), 0);
    }
}

// ---- Work area ----

struct CampoTrabalho {
    // Like Campo, but without a setter: the offset is that of a member of AreaTrabalho, which
    // tests write directly.
    CodigoVariavel codigo;
    std::size_t deslocamento;
    TipoVariavel tipo;
};

// The offsets come from offsetof, so members may move without changes here. Some fields answer to
// two codes, such as W1 to 50 and 1004, W3 to 51 and 1500, or W12 to 62 and 1015; a change to one
// of these fields shows under both.
const CampoTrabalho kCamposTrabalho[] = {
    {50, offsetof(AreaTrabalho, W1), 11},     {1004, offsetof(AreaTrabalho, W1), 11},
    {888, offsetof(AreaTrabalho, W2), 11},    {51, offsetof(AreaTrabalho, W3), 11},
    {1500, offsetof(AreaTrabalho, W3), 11},   {9, offsetof(AreaTrabalho, W4), 11},
    {52, offsetof(AreaTrabalho, W5), 8},      {53, offsetof(AreaTrabalho, W6), 8},
    {58, offsetof(AreaTrabalho, W7), 8},      {59, offsetof(AreaTrabalho, W8), 8},
    {55, offsetof(AreaTrabalho, W9), 8},      {56, offsetof(AreaTrabalho, W10), 6},
    {57, offsetof(AreaTrabalho, W11), 11},    {62, offsetof(AreaTrabalho, W12), 11},
    {1015, offsetof(AreaTrabalho, W12), 11},  {1512, offsetof(AreaTrabalho, W13), 11},
    {506, offsetof(AreaTrabalho, W14), 11},   {507, offsetof(AreaTrabalho, W15), 11},
    {1513, offsetof(AreaTrabalho, W15), 11},  {1407, offsetof(AreaTrabalho, W16), 11},
    {1408, offsetof(AreaTrabalho, W17), 11},  {1406, offsetof(AreaTrabalho, W18), 4},
    {303, offsetof(AreaTrabalho, W19), 7},    {304, offsetof(AreaTrabalho, W20), 7},
    {60, offsetof(AreaTrabalho, W21), 11},    {61, offsetof(AreaTrabalho, W22), 11},
    {63, offsetof(AreaTrabalho, W23), 11},    {64, offsetof(AreaTrabalho, W24), 11},
    {66, offsetof(AreaTrabalho, W25), 8},     {67, offsetof(AreaTrabalho, W26), 8},
    {2143, offsetof(AreaTrabalho, W27), 11},  {2144, offsetof(AreaTrabalho, W28), 11},
    {2145, offsetof(AreaTrabalho, W29), 11},  {3851, offsetof(AreaTrabalho, W30), 11},
    {3852, offsetof(AreaTrabalho, W31), 11},  {1547, offsetof(AreaTrabalho, W32), 11},
    {1548, offsetof(AreaTrabalho, W33), 11},
};

TEST_F(MemoriasTest, WorkAreaCodesPointIntoTheirField)
{
    // Addresses are compared rather than values, which proves that a code points at the live field
    // and not at a copy.
    const auto* base = reinterpret_cast<const unsigned char*>(&mem->Trabalho);
    for (const CampoTrabalho& c : kCamposTrabalho) {
        const ReferenciaVariavel r = Busca(c.codigo);
        EXPECT_EQ(r.tipo, c.tipo) << "code " << c.codigo;
        EXPECT_EQ(r.endereco, base + c.deslocamento) << "code " << c.codigo;
    }
}

TEST_F(MemoriasTest, WorkAreaValuesWrittenDirectlyReadBack)
{
    // 45000 is above 32767, so it comes back only if the field is treated as an unsigned 16-bit
    // value. 1.5 and 2.5 have exact binary forms, which allows the plain equality checks.
    mem->Trabalho.W5 = 45000;
    mem->Trabalho.W10 = 1.5;
    mem->Trabalho.W19 = 2.5f;
    mem->SetTexto(&AreaTrabalho::W22, "Filiais 1, 2");
    EXPECT_EQ(Valor<WORD>(Busca(52).endereco), 45000);
    EXPECT_EQ(Valor<double>(Busca(56).endereco), 1.5);
    EXPECT_EQ(Valor<float>(Busca(303).endereco), 2.5f);
    EXPECT_EQ(Texto(Busca(61)), "Filiais 1, 2");
}

// ---- System values and other single cells ----

TEST_F(MemoriasTest, PageFormulaAndSingleCells)
{
    // The page number has type 3, and its cell is read as 32 bits.
    mem->SetPagina(77);
    const ReferenciaVariavel pagina = Busca(4);
    EXPECT_EQ(pagina.tipo, 3);
    EXPECT_EQ(Valor<std::int32_t>(pagina.endereco), 77);

    // A successful lookup does not promise an address: code 5 resolves with type 15 and a null
    // pointer, so callers have to look at the type or the pointer before reading.
    const ReferenciaVariavel formula = Busca(5);
    EXPECT_EQ(formula.tipo, 15);
    EXPECT_EQ(formula.endereco, nullptr);

    mem->SetValor(3.25);
    EXPECT_EQ(Busca(2130).tipo, 6);
    EXPECT_EQ(Valor<double>(Busca(2130).endereco), 3.25);

    // Elements 4 and 5 of the array answer to codes 1535 and 1536; the raw 64-bit integers are
    // compared, with no scaling.
    mem->cyValoresTransacao[4].int64 = 123;
    mem->cyValoresTransacao[5].int64 = 456;
    EXPECT_EQ(Valor<std::int64_t>(Busca(1535).endereco), 123);
    EXPECT_EQ(Valor<std::int64_t>(Busca(1536).endereco), 456);
    EXPECT_EQ(Busca(1536).tipo, 16);

    std::strcpy(mem->sFiltroAtivo, "Filtro = Bens");
    EXPECT_EQ(Texto(Busca(65)), "Filtro = Bens");

    // One stored text serves two codes, so 54 and 898 change together.
    mem->SetTextoFilial("Filial Centro");
    EXPECT_EQ(Texto(Busca(54)), "Filial Centro");
    EXPECT_EQ(Texto(Busca(898)), "Filial Centro");
}

TEST_F(MemoriasTest, AssetAgeIsAWritableCellStartingAtZero)
{
    // Looked up once only; the second read goes through the same address and must see the value
    // written to nMesesBem in between.
    const ReferenciaVariavel r = Busca(1035);
    EXPECT_EQ(r.tipo, 0);
    EXPECT_EQ(Valor<WORD>(r.endereco), 0);
    mem->nMesesBem = 17;
    EXPECT_EQ(Valor<WORD>(r.endereco), 17);
}

TEST_F(MemoriasTest, TodayAndTimeAreTakenFromTheClockAtLookup)
{
    qk::test::HookGuard guard;
    const auto instante = qk::test::LocalTime(2024, 3, 15, 9, 7, 30);
    // A fixed clock makes the expected date and time independent of when the test runs. The lambda
    // captures instante by reference, so instante has to outlive the calls to the hook.
    qk::platform::SetClockHook([&] { return instante; });

    const ReferenciaVariavel hoje = Busca(2);
    EXPECT_EQ(hoje.tipo, 8);
    EXPECT_TRUE(DentroDoObjeto(hoje.endereco, 2));
    // The date is held as a WORD, and the expected number comes from the same conversion that the
    // rest of the program uses for date texts.
    EXPECT_EQ(Valor<WORD>(hoje.endereco), TextoParaDma("15/03/2024"));

    const ReferenciaVariavel hora = Busca(3);
    EXPECT_EQ(hora.tipo, 11);
    EXPECT_EQ(Texto(hora), "09:07");

    // A later lookup takes the clock again; the earlier address sees the new value.
    qk::platform::SetClockHook([&] { return instante + std::chrono::hours(26); });
    // Called only for its effect, as looking up code 3 rewrites the time text in place. 09:07:30
    // plus 26 hours is 11:07:30 on the next day, and the text keeps just hours and minutes.
    Busca(3);
    EXPECT_EQ(Texto(hora), "11:07");
}

// ---- Counters ----

TEST_F(MemoriasTest, CountersAreHandedOutUpTo128PerRequest)
{
    // The second round proves that a restart gives back the full 128 counters, and that they start
    // from zero although the first round wrote 1 to 128 into them.
    for (int rodada = 0; rodada < 2; ++rodada) {
        SCOPED_TRACE("request " + std::to_string(rodada));
        std::vector<double*> celulas;
        for (int i = 0; i < 128; ++i) {
            // Looking up code 8 is not repeatable: each call hands out the next free cell, so a
            // stray lookup uses up a counter.
            const ReferenciaVariavel r = Busca(8);
            EXPECT_EQ(r.tipo, 6);
            celulas.push_back(static_cast<double*>(r.endereco));
            EXPECT_EQ(*celulas.back(), 0.0);
            *celulas.back() = i + 1;   // the print engine counts in the cell
        }
        // The cells must be neighbours in one array, handed out in order.
        for (int i = 1; i < 128; ++i)
            EXPECT_EQ(celulas[i], celulas[0] + i);

        // The 129th request fails with a text of its own, not the not-found one, and asking again
        // neither wraps round to the first cell nor frees one.
        ReferenciaVariavel r;
        EXPECT_FALSE(mem->BuscaVariavel(8, r));
        EXPECT_STREQ(mem->TextoErroVariavel(), "Excedeu o limite de contadores por relatório");
        EXPECT_FALSE(mem->BuscaVariavel(8, r));

        // The old pointers are read after the restart, so it has to clear the cells where they are
        // rather than allocate new ones.
        mem->ReiniciaContadores();
        for (double* celula : celulas)
            EXPECT_EQ(*celula, 0.0);
    }
}

// ---- Accumulators ----

TEST_F(MemoriasTest, AccumulatorsResolveOnlyWhileAllocated)
{
    // Without the arrays, these codes fail with the same text as codes that name nothing.
    for (CodigoVariavel codigo : {5001, 6024, 10001, 11024})
        EsperaFalha(codigo);

    mem->AlocaAcumuladores();
    // The member pointer picks the array; indice is the code minus the first code of its block, so
    // 5500 is 5500 - 5001 = 499.
    struct Celula {
        CodigoVariavel codigo;
        double* (CMemorias::*array)();
        std::size_t indice;
    };
    // The first and last codes of both blocks, 1024 cells each: 6024 - 5001 and 11024 - 10001 are
    // both 1023.
    const Celula celulas[] = {
        {5001, &CMemorias::Acumulador5001, 0},     {5500, &CMemorias::Acumulador5001, 499},
        {6024, &CMemorias::Acumulador5001, 1023},  {10001, &CMemorias::Acumulador10001, 0},
        {11024, &CMemorias::Acumulador10001, 1023},
    };
    for (const Celula& c : celulas) {
        const ReferenciaVariavel r = Busca(c.codigo);
        EXPECT_EQ(r.tipo, 6);
        EXPECT_EQ(r.endereco, ((*mem).*c.array)() + c.indice) << "code " << c.codigo;
    }

    *static_cast<double*>(Busca(6024).endereco) = 9.5;
    mem->AlocaAcumuladores();   // the next request starts from zero
    // Looked up again instead of using the earlier address, because a new allocation may have
    // moved the array.
    EXPECT_EQ(*static_cast<double*>(Busca(6024).endereco), 0.0);

    // Releasing returns the object to its state before allocation: null arrays and failing codes.
    // Addresses taken earlier must not be used from here on.
    mem->LiberaAcumuladores();
    EXPECT_EQ(mem->Acumulador5001(), nullptr);
    EXPECT_EQ(mem->Acumulador10001(), nullptr);
    EsperaFalha(5001);
    EsperaFalha(11024);
}

// ---- Setters that do more than copy ----

TEST_F(MemoriasTest, TransactionHistoryLosesItsTrailingCarriageReturn)
{
    // No code reads the history text (+52) itself: let it run into the text read by code
    // 1514 (+307), so that its end shows there.
    struct Caso {
        const char* historico;   // placed at +52, or null to leave +52 empty
        const char* em307;       // placed at +307 when the history is empty
        const char* esperado;
    };
    // The second row shows that only a carriage return at the very end is removed. In the third
    // the history starts with a NUL, so the one seen through code 1514 stays, which proves that
    // the trimming follows the history and not the text at +307.
    const Caso casos[] = {
        {"fim\r", nullptr, "fim"},
        {"a\rb", nullptr, "a\rb"},
        {nullptr, "ab\r", "ab\r"},   // an empty history text leaves the record as it is
    };
    for (const Caso& c : casos) {
        std::vector<unsigned char> transacao(526, 0);
        if (c.historico) {
            // Fills bytes 52 to 306 without a NUL, 255 in all, so the history runs on into +307
            // and ends where the text copied next ends.
            std::memset(transacao.data() + 52, 'h', 307 - 52);
            std::strcpy(reinterpret_cast<char*>(transacao.data() + 307), c.historico);
        } else {
            std::strcpy(reinterpret_cast<char*>(transacao.data() + 307), c.em307);
        }
        mem->SetTransacao(transacao.data());
        EXPECT_EQ(Texto(Busca(1514)), c.esperado);
    }
}

TEST_F(MemoriasTest, AccountAttributesGiveNatureAndFlags)
{
    struct Caso {
        DWORD palavra;
        const char* natureza;
        const char* flags;   // codes 1610 to 1613
    };
    // Only the top two bits decide the nature, and just the pattern 10 gives "Débito": 0x80000000
    // does, 0xC0000000 and 0x40000000 do not. For the flags, bits 0x20000 and 0x40 light the outer
    // pair, codes 1610 and 1613, while 0x10000 and 0x80 light the inner pair, 1611 and 1612.
    const Caso casos[] = {
        {0x80000000, "Débito", "NNNN"},   {0xC0000000, "Crédito", "NNNN"},
        {0x40000000, "Crédito", "NNNN"},  {0x00000000, "Crédito", "NNNN"},
        {0x800300C0, "Débito", "SSSS"},   {0x00020040, "Crédito", "SNNS"},
        {0x00010080, "Crédito", "NSSN"},
    };
    for (const Caso& c : casos) {
        unsigned char registro[82] = {};
        // The word sits in the first four bytes of the record, in the machine's own byte order.
        std::memcpy(registro, &c.palavra, 4);
        mem->SetAtributosConta(registro);
        EXPECT_EQ(Texto(Busca(1614)), c.natureza) << std::hex << c.palavra;
        std::string flags;
        // Joins the four one-character flags in code order, so one comparison covers them and a
        // mismatch shows which is wrong.
        for (CodigoVariavel codigo = 1610; codigo <= 1613; ++codigo) {
            EXPECT_EQ(Busca(codigo).tipo, 10);
            flags += *static_cast<const char*>(Busca(codigo).endereco);
        }
        EXPECT_EQ(flags, c.flags) << std::hex << c.palavra;
    }
}

// Builds a zeroed 92-byte posting link with just the three bytes that the texts depend on: options
// at 0, value bases at 1 and movement kind at 68.
std::vector<unsigned char> Vinculo(unsigned char opcoes, unsigned char bases, unsigned char tipo)
{
    std::vector<unsigned char> vinculo(92, 0);
    vinculo[0] = opcoes;
    vinculo[1] = bases;
    vinculo[68] = tipo;
    return vinculo;
}

TEST_F(MemoriasTest, PostingLinkValueKindIsTheFirstFlagOnOrThePreviousText)
{
    struct Caso {
        unsigned char bases;
        const char* esperado;
    };
    // Rows with two bits fix the precedence: 0x02 beats 0x01, which beats 0x04, which beats 0x08.
    // With none of the six known bits on, as in 0x00 and 0x40, the text is left alone.
    const Caso casos[] = {
        {0x02, "Valor Original"},   {0x03, "Valor Original"},    {0x01, "Consolidado"},
        {0x05, "Consolidado"},      {0x04, "Laudo Técnico"},     {0x0C, "Laudo Técnico"},
        {0x08, "Decreto 332/91"},   {0x10, "Correção Especial"}, {0x20, "Valor Societário"},
        {0x00, "Consolidado"},      {0x40, "Consolidado"},
    };
    for (const Caso& c : casos) {
        // Sets a known earlier text, "Consolidado", before every row; the rows that keep the
        // previous text rely on it.
        mem->SetMovimentoTextos(Vinculo(0, 0x01, 0).data());
        mem->SetMovimentoTextos(Vinculo(0, c.bases, 0).data());
        EXPECT_EQ(Texto(Busca(2159)), c.esperado) << int(c.bases);
    }
}

TEST_F(MemoriasTest, PostingLinkMovementKindOrThePreviousText)
{
    // The position in the array is the kind byte itself, so the order matters.
    const char* const tipos[] = {"Valor Original", "Valor Original 96", "Valores do mês", "Baixas",
                                 "Vendas", "Entrada por Transferência", "Saída por Transferência"};
    for (unsigned char tipo = 0; tipo < 7; ++tipo) {
        mem->SetMovimentoTextos(Vinculo(0, 0, tipo).data());
        EXPECT_EQ(Texto(Busca(2162)), tipos[tipo]);
    }
    // Puts "Baixas" in place as the earlier text, since the loop above ended on kind 6. Kinds 7,
    // the first past the table, and 255 must then leave it there.
    mem->SetMovimentoTextos(Vinculo(0, 0, 3).data());
    for (unsigned char tipo : {7, 255}) {
        mem->SetMovimentoTextos(Vinculo(0, 0, tipo).data());
        EXPECT_EQ(Texto(Busca(2162)), "Baixas");
    }
}

TEST_F(MemoriasTest, PostingLinkNumberFlagsAndText)
{
    auto vinculo = Vinculo(0x04, 0, 0);
    const WORD numero = 4321;
    // The number takes bytes 70 and 71, directly after the 64 bytes filled below, which end at 69.
    std::memcpy(vinculo.data() + 70, &numero, 2);
    vinculo[72] = 9;
    std::memset(vinculo.data() + 6, 'L', 64);   // a full field with no NUL of its own
    mem->SetMovimentoTextos(vinculo.data());

    EXPECT_EQ(Valor<WORD>(Busca(2157).endereco), 4321);
    EXPECT_EQ(*static_cast<const char*>(Busca(2158).endereco), 'S');
    EXPECT_EQ(*static_cast<const char*>(Busca(2160).endereco), 'N');
    EXPECT_EQ(*static_cast<const char*>(Busca(2161).endereco), 'S');
    // The 64 letters are cut to 63 so that the stored text can end in a NUL.
    EXPECT_EQ(Texto(Busca(2156)), std::string(63, 'L'));

    // Turns the first setup round: option bit 0x02 replaces 0x04 and byte 72 goes to zero, so all
    // three flags must flip. This also shows that, unlike the kind texts, the flags are written
    // anew on each call.
    vinculo[0] = 0x02;
    vinculo[72] = 0;
    mem->SetMovimentoTextos(vinculo.data());
    EXPECT_EQ(*static_cast<const char*>(Busca(2158).endereco), 'N');
    EXPECT_EQ(*static_cast<const char*>(Busca(2160).endereco), 'S');
    EXPECT_EQ(*static_cast<const char*>(Busca(2161).endereco), 'N');
}

TEST_F(MemoriasTest, SecondPisCofinsBlockReplacesOnlyTheSecondCopy)
{
    unsigned char a[152] = {}, b[152] = {};
    const WORD valorA = 111, valorB = 222;
    std::memcpy(a + 14, &valorA, 2);
    std::memcpy(b + 14, &valorB, 2);
    // The first setter fills both copies, hence 111 under 3754 and 3755 alike. A caller with two
    // different blocks must therefore call SetPisCofins before SetPisCofins2, or the second block
    // is lost.
    mem->SetPisCofins(a);
    EXPECT_EQ(Valor<WORD>(Busca(3754).endereco), 111);
    EXPECT_EQ(Valor<WORD>(Busca(3755).endereco), 111);
    mem->SetPisCofins2(b);
    EXPECT_EQ(Valor<WORD>(Busca(3754).endereco), 111);
    EXPECT_EQ(Valor<WORD>(Busca(3755).endereco), 222);
}

TEST_F(MemoriasTest, AssetQuantityIsTruncatedTowardZero)
{
    struct Caso {
        double quantidade;
        std::int32_t esperado;
    };
    // Fractions are dropped, not rounded: -2.9 becomes -2. Values beyond 32 bits stop at the
    // nearest limit and a NaN gives 0; a bare C++ cast would be undefined for those.
    const Caso casos[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.0, 0},
        {1e12, std::numeric_limits<std::int32_t>::max()},
        {-1e12, std::numeric_limits<std::int32_t>::min()},
        {std::nan(""), 0},
    };
    for (const Caso& c : casos) {
        std::vector<unsigned char> bem(1436, 0);
        // The quantity is the double at offset 116, the field that code 1064 reads unconverted;
        // code 1012 gives its integer form.
        std::memcpy(bem.data() + 116, &c.quantidade, 8);
        mem->SetBem(bem.data());
        const ReferenciaVariavel r = Busca(1012);
        EXPECT_EQ(r.tipo, 4);
        EXPECT_EQ(Valor<std::int32_t>(r.endereco), c.esperado) << c.quantidade;
    }
}

TEST_F(MemoriasTest, AssetBringsItsPisCofinsTexts)
{
    std::vector<unsigned char> bem(1436, 0);
    // Seven words filling bytes 1280 to 1293 of the record. They select texts and are not the
    // numbers printed in them: no word here is 10, 70 or 99, yet three of the texts begin so.
    const WORD codigos[7] = {3, 1, 5, 1, 2, 14, 7};
    std::memcpy(bem.data() + 1280, codigos, sizeof codigos);
    mem->SetBem(bem.data());
    EXPECT_EQ(Texto(Busca(2166)), "3 - 24 Meses");
    EXPECT_EQ(Texto(Busca(508)), "3 - 24 Meses");
    EXPECT_EQ(Texto(Busca(2167)),
              "10 - Máquinas, equipamentos e outros bens incorporados ao ativo imobilizado (crédito sobre "
              "encargos no valor de aquisição)");
    EXPECT_EQ(Texto(Busca(2168)), "06 - Veículos");
    EXPECT_EQ(Texto(Busca(2169)), "1 - Aquisição no Mercado Externo (Importação)");
    EXPECT_EQ(Texto(Busca(2170)), "3 - Locação a Terceiros");
    EXPECT_EQ(Texto(Busca(2171)), "99 - Outras Operações");
    EXPECT_EQ(Texto(Busca(2172)), "70 - Operação de Aquisição sem Direito a Crédito");

    // Sets all seven words to 65535, which selects no entry. Code 2166 then falls back to "Sem
    // crédito" and the other six become empty, so texts of the previous asset do not linger.
    std::memset(bem.data() + 1280, 0xFF, 14);
    mem->SetBem(bem.data());
    EXPECT_EQ(Texto(Busca(2166)), "Sem crédito");
    for (CodigoVariavel codigo = 2167; codigo <= 2172; ++codigo)
        EXPECT_EQ(Texto(Busca(codigo)), "") << codigo;
}

TEST_F(MemoriasTest, ValuesRecordReplacesTheTenValues)
{
    std::int64_t anteriores[10], valores[10];
    for (int i = 0; i < 10; ++i) {
        // Fills the ten values with -1 first, so that any value the next record fails to replace
        // stands out.
        anteriores[i] = -1;
        valores[i] = (i + 1) * 10000;
    }
    mem->SetValores(anteriores);
    std::vector<unsigned char> registro(576, 0);
    // The ten values take 80 bytes, 232 to 311 of the 576-byte record. SetRegistro576 thus
    // overwrites what SetValores stored, and whichever of the two is called last wins.
    std::memcpy(registro.data() + 232, valores, sizeof valores);
    mem->SetRegistro576(registro.data());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Valor<std::int64_t>(Busca(static_cast<CodigoVariavel>(1851 + i)).endereco), valores[i]);
}

// ---- Bounded texts ----

TEST_F(MemoriasTest, BranchTextsAreCutToTheirFields)
{
    mem->SetNomeFilial("Matriz");
    // The overlong text is written after the name and the overlong name after the text, so
    // spilling from either field into the other would be seen. The limits are 99 and 103
    // characters plus the NUL.
    mem->SetTextoFilial(std::string(300, 't').c_str());
    EXPECT_EQ(Texto(Busca(54)), std::string(99, 't'));
    EXPECT_STREQ(mem->NomeFilial(), "Matriz");

    mem->SetNomeFilial(std::string(300, 'n').c_str());
    EXPECT_EQ(mem->NomeFilial(), std::string(103, 'n'));
    EXPECT_EQ(Texto(Busca(54)), std::string(99, 't'));
}

TEST_F(MemoriasTest, SetTextosCutsEachTextToItsField)
{
    std::vector<std::string> longos;
    std::array<const char*, 15> textos{};
    for (int i = 0; i < 15; ++i)
        longos.push_back(std::string(40, static_cast<char>('a' + i)));
    // The pointers are taken in a second loop, once the vector has stopped growing, because
    // push_back may move the strings.
    for (int i = 0; i < 15; ++i)
        textos[i] = longos[i].c_str();
    mem->SetTextos(textos);

    // The texts do not follow the order of the codes: the second goes to 1634, the last of the
    // group, and the third to 1621. The remaining twelve, 'd' to 'o', fill 1622 to 1633 in order.
    EXPECT_EQ(Texto(Busca(1620)), "a");
    EXPECT_EQ(Texto(Busca(1634)), std::string(19, 'b'));
    EXPECT_EQ(Texto(Busca(1621)), std::string(9, 'c'));
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(Texto(Busca(static_cast<CodigoVariavel>(1622 + k))), std::string(9, static_cast<char>('d' + k)));
}

TEST_F(MemoriasTest, SetNomesCutsTo29Characters)
{
    // Written first, so that an overlong name running past its field would damage it.
    mem->SetTexto(&AreaTrabalho::W32, "depois");
    mem->SetNomes(std::string(100, 'x').c_str(), std::string(100, 'y').c_str());
    EXPECT_EQ(Texto(Busca(3851)), std::string(29, 'x'));
    EXPECT_EQ(Texto(Busca(3852)), std::string(29, 'y'));
    EXPECT_EQ(Texto(Busca(1547)), "depois");
}

TEST_F(MemoriasTest, WorkAreaTextWritersStayInsideTheirField)
{
    // W2 and W13 get short texts before the overlong writes to W1 and W12, and must still read
    // whole afterwards.
    mem->SetTexto(&AreaTrabalho::W2, "Filial");
    mem->SetTexto(&AreaTrabalho::W13, "seis");
    mem->SetTextoW1(std::string(640, 'w').c_str());
    mem->SetTexto(&AreaTrabalho::W12, "12345678901");
    EXPECT_EQ(Texto(Busca(50)), std::string(511, 'w'));
    EXPECT_EQ(Texto(Busca(62)), "12345");
    EXPECT_EQ(Texto(Busca(888)), "Filial");
    EXPECT_EQ(Texto(Busca(1512)), "seis");
}

TEST_F(MemoriasTest, FillingTheFillTextStopsBeforeItsEnd)
{
    mem->SetTexto(&AreaTrabalho::W2, "Filial");
    mem->PreencheTexto(&AreaTrabalho::W1, 0, 600, ' ');
    mem->PreencheTexto(&AreaTrabalho::W1, -5, 10, '#');
    mem->PreencheTexto(&AreaTrabalho::W1, 505, 1000, '*');
    mem->PreencheTexto(&AreaTrabalho::W1, 100, -3, '!');
    mem->PreencheTexto(&AreaTrabalho::W1, std::numeric_limits<long>::min(), std::numeric_limits<long>::max(), ' ');
    EXPECT_EQ(Texto(Busca(1004)), std::string(511, ' '));

    // The range may start before the field or end after it, and only the part inside is written.
    // Start -5 with 10 characters covers -5 to 4, so five '#' land; start 505 leaves six '*' at
    // 505 to 510, since position 511 keeps the NUL. That makes 5 + 500 + 6 = 511 characters.
    mem->PreencheTexto(&AreaTrabalho::W1, -5, 10, '#');
    mem->PreencheTexto(&AreaTrabalho::W1, 505, 1000, '*');
    EXPECT_EQ(Texto(Busca(1004)), "#####" + std::string(500, ' ') + "******");
    EXPECT_EQ(Texto(Busca(888)), "Filial");
}

// ---- State of a request ----

// Every value a code resolves to inside the object, and the output file names, go back to
// what they were when the copy was taken, whatever was written over them since.
TEST_F(MemoriasTest, RestoredStateUndoesEveryWriteToTheValuesOfTheCodes)
{
    std::vector<unsigned char*> enderecos;
    for (int codigo = 1; codigo <= 20000; ++codigo) {
        ReferenciaVariavel r;
        // Code 8 is skipped before the lookup because each lookup would use up a counter. Code 5
        // drops out for its null address, and addresses outside the object are left aside.
        if (codigo == 8 || !mem->BuscaVariavel(static_cast<CodigoVariavel>(codigo), r) || !r.endereco ||
            !DentroDoObjeto(r.endereco, 1))
            continue;
        enderecos.push_back(static_cast<unsigned char*>(r.endereco));
    }
    // Guards against a pass with hardly anything checked, should the lookups stop resolving.
    ASSERT_GT(enderecos.size(), 500u);
    // Starts only after all the lookups, because those of codes 2 and 3 write the date and time
    // themselves. Only the first byte of each value is marked.
    for (std::size_t i = 0; i < enderecos.size(); ++i)
        *enderecos[i] = static_cast<unsigned char>(i * 7 + 1);
    std::strcpy(mem->sArquivoImpresso, "/r/CPRel0022.txt");
    std::strcpy(mem->sMsgErro, "antes");
    mem->nIdContaAtual = 12;
    mem->nBytesSaida = 4096;   // the output a run printed again starts from
    // Read back in a separate pass once all marks are written, so codes that share an address
    // expect the same final byte.
    std::vector<unsigned char> esperados;
    for (unsigned char* endereco : enderecos)
        esperados.push_back(*endereco);   // codes sharing a byte keep the last write
    const std::vector<unsigned char> estado = mem->GuardaEstado();
    EXPECT_EQ(estado.size(), mem->TamanhoEstado());

    for (unsigned char* endereco : enderecos)
        *endereco = 0xEE;
    std::strcpy(mem->sArquivoImpresso, "/r/CPRel0022b.txt");
    std::strcpy(mem->sMsgErro, "depois");
    mem->nIdContaAtual = 99;
    mem->nBytesSaida = 9000;
    // Restores into the same object, so the addresses collected at the start still apply.
    mem->RestauraEstado(estado);

    for (std::size_t i = 0; i < enderecos.size(); ++i)
        ASSERT_EQ(*enderecos[i], esperados[i]) << "value " << i;
    EXPECT_STREQ(mem->sArquivoImpresso, "/r/CPRel0022.txt");
    EXPECT_STREQ(mem->sMsgErro, "antes");
    EXPECT_EQ(mem->nIdContaAtual, 12u);
    EXPECT_EQ(mem->nBytesSaida, 4096u);
}

// The copy holds the whole object but its few members that are no values (the created files,
// the pointers to the accumulators and counters) and the alignment gaps (17 bytes in today's
// layout): a member added to the class and left out of the copy makes the difference grow.
TEST_F(MemoriasTest, StateCopyCoversEveryValueMember)
{
    // The counters are part of the copy but not of sizeof(CMemorias), so their bytes are taken off
    // before the two sizes are compared.
    const std::size_t contadores = CMemorias::MAX_CONTADORES * sizeof(double);   // on the heap
    // A vector of int stands in for the list of created files, as only the size of the vector
    // object counts here and not its elements.
    const std::size_t naoValores = sizeof(void*) /* vtable */ + sizeof(std::vector<int>) +
                                   3 * sizeof(std::unique_ptr<double[]>);
    const std::size_t dentro = mem->TamanhoEstado() - contadores;
    // Must come first and be fatal: the next line subtracts unsigned numbers, and a negative
    // result would wrap to a huge one.
    ASSERT_LE(dentro + naoValores, sizeof(CMemorias));
    // With 17 bytes of gaps the limit of 24 leaves 7 to spare, so an 8-byte member left out of the
    // copy, giving 25, fails unless it merely fills an existing gap.
    EXPECT_LE(sizeof(CMemorias) - dentro - naoValores, 24u);
}

}   // namespace
