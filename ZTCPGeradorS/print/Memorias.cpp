/*
 * Turns the variable codes of a report layout into a type and an address, and holds the record
 * images those addresses point into. BuscaVariavel finds the code's range, then asks the system
 * values, a catalogue sorted at compile time or an accumulator block. The setters copy records
 * over the same images, so an address resolved once shows whatever was set last. Accumulators must
 * be allocated before their codes resolve, and counter cells are handed out one per lookup until
 * they are reset. The rest tracks the files created and saves or restores the state as one block
 * of bytes.
 */
#include "ZTCPGeradorS/print/Memorias.h"

#include "ZTCPGeradorS/print/DiarioArquivos.h"

#include "framework/BemPisCofins.h"
#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

// The ranges of codes whose records a report reads only when its layout prints one of them
// (the data groups) are written beside this catalogue, in base/GruposVariaveis.h, where the
// data layer sees them too.

// Where a catalogued value lives.
enum class Imagem : BYTE {
    // Each name here is matched to a member by the switch in BuscaCatalogo. A new name needs its
    // case there, or the base address stays null.
    Pagina, Trabalho, FiltroAtivo, TextoFilial,
    Conta, ContaParalela, ContaGerencial, DescricaoParalelaGerencial,
    ContaOrigem, ContaDestino, GerencialOrigem, GerencialDestino,
    Registro494, TextosPisCofins, Fornecedor, Empresa, DadosComplementaresFilial,
    Bem, QuantidadeInteira, MesesBem, Registro576, Valor, Especie,
    Planta, Local, Requerente, Localizacao, Registro18,
    Transacao, ValoresTransacao, PlantaOrigem, PlantaDestino, LocalOrigem, LocalDestino,
    AtributosConta, Vinculo, TextosAuxiliares,
    Registro80, Registro24, Registro32, Registro720, Valores, Registro96, Registro40,
    Registro112_1, Registro112_2, Registro112_3, Registro224_1, Registro224_2,
    Registro308, Registro92, Registro144, ItemMovimento, TextoBem,
    PisCofins1, PisCofins2, RegistroLista,
};

// The address of a value is the image's base plus `deslocamento` bytes. The compile-time check
// covers the codes alone, so offset and type have to be kept in step with the record's layout by
// hand.
struct ItemCatalogo {
    CodigoVariavel codigo;
    Imagem imagem;
    WORD deslocamento;
    TipoVariavel tipo;
};

using Pares = std::initializer_list<std::pair<CodigoVariavel, std::size_t>>;

// Gathers the catalogue in the order it is easiest to read (by image); sorted afterwards.
struct Construtor {
    // More slots than entries; `n` counts those in use. The table is filled during compilation, so
    // an entry past the 800th stops the build instead of writing out of bounds.
    std::array<ItemCatalogo, 800> itens{};
    std::size_t n = 0;

    constexpr void Item(CodigoVariavel codigo, Imagem imagem, std::size_t deslocamento, TipoVariavel tipo)
    {
        // The offset is narrowed to 16 bits, so an image may be addressed up to byte 65535.
        itens[n++] = {codigo, imagem, static_cast<WORD>(deslocamento), tipo};
    }
    constexpr void Lista(Imagem imagem, TipoVariavel tipo, Pares pares)
    {
        for (const auto& [codigo, deslocamento] : pares)
            Item(codigo, imagem, deslocamento, tipo);
    }
    // Consecutive codes naming consecutive values `passo` bytes apart.
    constexpr void Serie(CodigoVariavel primeiro, CodigoVariavel ultimo, Imagem imagem,
                         std::size_t deslocamento, std::size_t passo, TipoVariavel tipo)
    {
        // Both ends are included. Codes 1040 to 1047 from offset 866 with step 8 land on 866, 874
        // and so on up to 922.
        for (CodigoVariavel codigo = primeiro; codigo <= ultimo; ++codigo)
            Item(codigo, imagem, deslocamento + (codigo - primeiro) * passo, tipo);
    }
};

// Work-area and link texts are addressed by field name, so their offsets follow the struct when it
// changes; the record images use plain byte offsets.
#define W(campo) offsetof(AreaTrabalho, campo)
#define V(campo) offsetof(TextosVinculo, campo)

// Entries may be written in any order, since Ordena sorts them, but a code may appear once only.
// Two codes may share the same bytes.
constexpr Construtor MontaCatalogo()
{
    Construtor c;
    using I = Imagem;

    // System values (2, 3, 5 and 8 are resolved at lookup).
    c.Item(4, I::Pagina, 0, TV_INTEIRO32_3);
    // Codes 4 and 9 lie in the system range and still come from this catalogue, through the
    // default case of BuscaSistema.
    c.Item(9, I::Trabalho, W(W4), TV_TEXTO);

    // Heading texts.
    c.Lista(I::Trabalho, TV_TEXTO, {{50, W(W1)}, {51, W(W3)}, {57, W(W11)}, {60, W(W21)}, {61, W(W22)},
                                    {62, W(W12)}, {63, W(W23)}, {64, W(W24)}});
    c.Lista(I::Trabalho, TV_DMA, {{52, W(W5)}, {53, W(W6)}, {58, W(W7)}, {59, W(W8)}, {55, W(W9)},
                                  {66, W(W25)}, {67, W(W26)}});
    // Code 898, further down, names this same text, so one SetTextoFilial serves both.
    c.Item(54, I::TextoFilial, 0, TV_TEXTO);
    c.Item(56, I::Trabalho, W(W10), TV_DOUBLE);
    c.Item(65, I::FiltroAtivo, 0, TV_TEXTO);

    // Accounting-chart and managerial-chart accounts with their parallel blocks.
    c.Lista(I::Conta, TV_TEXTO, {{300, 46}, {301, 14}, {302, 58}, {307, 132}});
    c.Lista(I::ContaParalela, TV_TEXTO, {{305, 50}, {306, 0}});
    // The range of a code does not settle its image: these two sit among the account codes but
    // live in the work area.
    c.Lista(I::Trabalho, TV_FLOAT, {{303, W(W19)}, {304, W(W20)}});
    c.Lista(I::ContaGerencial, TV_TEXTO, {{350, 46}, {351, 14}, {352, 58}, {355, 132}});
    c.Lista(I::DescricaoParalelaGerencial, TV_TEXTO, {{353, 50}, {354, 0}});

    // 494-byte asset record.
    c.Lista(I::Registro494, TV_TEXTO, {{500, 0}, {501, 5}, {502, 30}, {503, 55}, {504, 60}, {505, 410}});
    c.Lista(I::Trabalho, TV_TEXTO, {{506, W(W14)}, {507, W(W15)}});
    // The first of the seven texts made by SetTextosPisCofins; code 2166 names it too.
    c.Item(508, I::TextosPisCofins, 0, TV_TEXTO);

    // Business party.
    c.Lista(I::Fornecedor, TV_TEXTO, {{621, 1300}, {622, 1036}, {623, 984}, {624, 1132}, {642, 1184},
                                      {643, 1374}});

    // Company, complementary branch data, branch texts.
    c.Item(861, I::Empresa, 4, TV_INTEIRO);
    c.Item(862, I::Empresa, 6, TV_DMA);
    c.Item(885, I::Empresa, 0, TV_INTEIRO32);
    c.Item(889, I::Empresa, 780, TV_DMA);
    c.Lista(I::Empresa, TV_TEXTO, {{864, 10},  {865, 674}, {866, 292}, {867, 332}, {868, 250}, {869, 664},
                                   {870, 442}, {871, 462}, {872, 482}, {873, 502}, {874, 130}, {875, 542},
                                   {876, 190}, {877, 574}, {878, 590}, {879, 606}, {880, 412}, {881, 680},
                                   {882, 634}, {883, 644}, {884, 70},  {886, 622}, {887, 718}, {890, 686},
                                   {897, 372}});
    c.Item(863, I::DadosComplementaresFilial, 0, TV_TEXTO);
    c.Item(888, I::Trabalho, W(W2), TV_TEXTO);
    c.Item(898, I::TextoFilial, 0, TV_TEXTO);

    // Asset RegBem.
    c.Lista(I::Bem, TV_TEXTO, {{1000, 4}, {1003, 34}, {1013, 124}, {1014, 380}, {1023, 664}, {1024, 674},
                               {1025, 676}, {1026, 740}, {1027, 764}, {1065, 982}});
    c.Lista(I::Bem, TV_INTEIRO, {{1001, 30},  {1002, 32},  {1005, 90},  {1008, 100},  {1009, 102},
                                 {1028, 788}, {1029, 790}, {1030, 792}, {1034, 92},   {1053, 960},
                                 {1056, 970}, {1057, 972}, {1058, 958}, {1059, 1280}, {1068, 1282},
                                 {1069, 1284}, {2204, 1286}, {2205, 1288}, {2206, 1290}, {2207, 1292},
                                 {2208, 1302}});
    c.Lista(I::Bem, TV_DMA, {{1010, 104}, {1011, 106}, {1016, 638}, {1017, 640}, {1018, 642}, {1019, 646},
                             {1020, 648}, {1049, 950}, {1050, 952}, {1051, 954}, {1052, 956}, {1066, 1306},
                             {2213, 644}, {2214, 1252}});
    c.Lista(I::Bem, TV_INTEIRO32, {{1021, 652}, {1022, 656}, {1048, 938}});
    c.Lista(I::Bem, TV_FLOAT, {{1031, 858}, {1032, 862}, {2209, 1294}, {2210, 1298}, {2212, 1430}});
    c.Lista(I::Bem, TV_MOEDA, {{1033, 930}, {1060, 1044}, {1061, 1052}, {1062, 1076}, {1063, 1100},
                               {1067, 1308}, {2211, 1422}});
    // Eight currency values side by side, ending right before code 1033 at 930.
    c.Serie(1040, 1047, I::Bem, 866, 8, TV_MOEDA);
    // The quantity as the record stores it; code 1012 below gives the whole number that SetBem
    // derives from it.
    c.Item(1064, I::Bem, 116, TV_DOUBLE);
    // W1 and W12 are also heading codes 50 and 62, so a report cannot show an asset text and a
    // different heading text from the same field at once.
    c.Item(1004, I::Trabalho, W(W1), TV_TEXTO);
    c.Item(1015, I::Trabalho, W(W12), TV_TEXTO);
    c.Item(1012, I::QuantidadeInteira, 0, TV_INTEIRO32);
    c.Item(1035, I::MesesBem, 0, TV_INTEIRO);
    // These four read the images of the transfer's accounts, at offset 46, where the transaction
    // codes read offsets 14 and 58.
    c.Item(1006, I::ContaDestino, 46, TV_TEXTO);
    c.Item(1007, I::GerencialDestino, 46, TV_TEXTO);
    c.Item(1054, I::ContaOrigem, 46, TV_TEXTO);
    c.Item(1055, I::GerencialOrigem, 46, TV_TEXTO);

    // 576-byte values record and the SetValor double.
    c.Lista(I::Registro576, TV_MOEDA, {{1070, 0},   {1071, 8},   {1072, 16},  {1073, 24},  {1074, 32},
                                       {1087, 40},  {1075, 48},  {1076, 56},  {1077, 64},  {1078, 72},
                                       {1079, 80},  {1080, 88},  {1081, 96},  {1082, 104}, {1083, 112},
                                       {1084, 312}, {1085, 320}, {1086, 328}, {2124, 336}, {2125, 344},
                                       {2122, 352}, {2123, 360}, {2126, 368}, {2127, 376}, {2121, 384},
                                       {2128, 392}, {2129, 416}, {2401, 568}});
    c.Item(2130, I::Valor, 0, TV_DOUBLE);

    // Species.
    c.Lista(I::Especie, TV_TEXTO, {{1100, 6}, {1101, 18}, {1102, 48}});

    // Plant, location and requester.
    c.Item(1300, I::Planta, 4, TV_INTEIRO);
    c.Lista(I::Planta, TV_TEXTO, {{1301, 8}, {1302, 52}});
    c.Item(1350, I::Local, 4, TV_INTEIRO);
    c.Lista(I::Local, TV_TEXTO, {{1351, 8}, {1352, 52}, {1356, 38}});
    c.Item(1355, I::Local, 156, TV_INTEIRO32);
    c.Lista(I::Requerente, TV_TEXTO, {{1353, 12}, {1354, 82}, {1357, 62}});

    // Localization and its work-area fields.
    c.Lista(I::Localizacao, TV_INTEIRO, {{1400, 4}, {1403, 106}});
    c.Lista(I::Localizacao, TV_TEXTO, {{1401, 6}, {1402, 56}, {1404, 108}, {1405, 138}});
    c.Item(1406, I::Trabalho, W(W18), TV_INTEIRO32);
    c.Lista(I::Trabalho, TV_TEXTO, {{1407, W(W16)}, {1408, W(W17)}});

    // 18-byte record.
    c.Item(1420, I::Registro18, 0, TV_MA);
    c.Lista(I::Registro18, TV_FLOAT, {{1423, 2}, {1424, 6}, {1421, 10}, {1422, 14}});

    // Transaction RegTransacao and the transfer's accounts, plants and locations.
    c.Item(1517, I::Transacao, 0, TV_DMA);
    c.Lista(I::Transacao, TV_INTEIRO, {{1501, 10}, {1541, 12}, {1504, 20}, {1505, 22}, {1506, 24},
                                       {1542, 26}, {1509, 34}, {1510, 36}});
    c.Item(1511, I::Transacao, 42, TV_DOUBLE);
    c.Lista(I::Transacao, TV_TEXTO, {{1514, 307}, {1515, 313}});
    c.Lista(I::Transacao, TV_MOEDA, {{1516, 316}, {1518, 324}, {1519, 332}});
    c.Serie(1520, 1534, I::Transacao, 364, 8, TV_MOEDA);
    c.Lista(I::Trabalho, TV_TEXTO, {{1500, W(W3)}, {1512, W(W13)}, {1513, W(W15)}, {1547, W(W32)},
                                    {1548, W(W33)}});
    // Elements 4 and 5 of cyValoresTransacao, counted from 0.
    c.Lista(I::ValoresTransacao, TV_MOEDA, {{1535, 4 * sizeof(CY)}, {1536, 5 * sizeof(CY)}});
    c.Lista(I::ContaOrigem, TV_TEXTO, {{1502, 14}, {1538, 58}});
    c.Lista(I::GerencialOrigem, TV_TEXTO, {{1503, 14}, {1540, 58}});
    c.Lista(I::ContaDestino, TV_TEXTO, {{1507, 14}, {1537, 58}});
    c.Lista(I::GerencialDestino, TV_TEXTO, {{1508, 14}, {1539, 58}});
    c.Item(1544, I::PlantaOrigem, 52, TV_TEXTO);
    c.Item(1543, I::PlantaDestino, 52, TV_TEXTO);
    c.Item(1546, I::LocalOrigem, 52, TV_TEXTO);
    c.Item(1545, I::LocalDestino, 52, TV_TEXTO);

    // Account attributes and their texts.
    c.Lista(I::AtributosConta, TV_FLOAT, {{1600, 18}, {1601, 22}, {1602, 26}, {1603, 30}, {1604, 34},
                                          {1605, 38}, {1606, 42}, {1607, 46}, {1608, 50}, {1609, 58}});
    // Four single characters, one byte apart, that SetAtributosConta writes as 'S' or 'N'.
    c.Serie(1610, 1613, I::Vinculo, V(cFlagsConta), 1, TV_CARACTER);
    c.Item(1614, I::Vinculo, V(sNatureza), TV_TEXTO);

    // SetTextos texts.
    c.Item(1620, I::TextosAuxiliares, offsetof(TextosAuxiliares, sTexto1), TV_TEXTO);
    c.Item(1634, I::TextosAuxiliares, offsetof(TextosAuxiliares, sTexto2), TV_TEXTO);
    c.Item(1621, I::TextosAuxiliares, offsetof(TextosAuxiliares, sTexto3), TV_TEXTO);
    // Twelve codes for twelve texts. The step of 10 has to equal the size of one element of
    // sTextos.
    c.Serie(1622, 1633, I::TextosAuxiliares, offsetof(TextosAuxiliares, sTextos), 10, TV_TEXTO);

    // Records of 80, 24, 32 and 720 bytes.
    c.Lista(I::Registro80, TV_TEXTO, {{1700, 0}, {1701, 5}});
    c.Serie(1702, 1704, I::Registro80, 56, 8, TV_MOEDA);
    c.Serie(1720, 1722, I::Registro24, 0, 8, TV_MOEDA);
    c.Serie(1750, 1753, I::Registro32, 0, 8, TV_MOEDA);
    c.Lista(I::Registro720, TV_TEXTO, {{1800, 0},   {1802, 50},  {1804, 100}, {1806, 150},
                                       {1808, 200}, {1810, 250}, {1812, 300}, {1815, 350},
                                       {1817, 400}, {1819, 450}, {1821, 500}});
    c.Lista(I::Registro720, TV_MOEDA, {{1801, 552}, {1803, 560}, {1805, 568}, {1807, 576}, {1809, 584},
                                       {1811, 592}, {1813, 600}, {1814, 608}, {1816, 616}, {1818, 624},
                                       {1820, 632}, {1822, 640}, {1823, 648}});
    c.Serie(1824, 1830, I::Registro720, 656, 8, TV_MOEDA);

    // Ten values, 96-byte and 40-byte records.
    c.Serie(1851, 1860, I::Valores, 0, 8, TV_MOEDA);
    c.Serie(1901, 1912, I::Registro96, 0, 8, TV_MOEDA);
    c.Lista(I::Registro40, TV_TEXTO, {{1950, 0}, {1951, 30}});

    // 112-byte and 224-byte value records.
    c.Serie(2001, 2014, I::Registro112_1, 0, 8, TV_MOEDA);
    c.Serie(2021, 2034, I::Registro112_2, 0, 8, TV_MOEDA);
    c.Serie(2041, 2054, I::Registro112_3, 0, 8, TV_MOEDA);
    // The second 224-byte record takes the lower codes and the first the higher ones. Each has 28
    // values of 8 bytes, which fills the 224.
    c.Serie(2061, 2088, I::Registro224_2, 0, 8, TV_MOEDA);
    c.Serie(2091, 2118, I::Registro224_1, 0, 8, TV_MOEDA);

    // 308-byte posting record and its complement lines; 92-byte history record.
    c.Item(2131, I::Registro308, 2, TV_DMA);
    c.Lista(I::Registro308, TV_INTEIRO, {{2132, 4}, {2133, 8}, {2136, 18}, {2137, 22}});
    c.Lista(I::Registro308, TV_INTEIRO32, {{2134, 10}, {2135, 14}, {2138, 24}, {2139, 28}, {2142, 296}});
    c.Item(2140, I::Registro308, 32, TV_TEXTO);
    c.Item(2141, I::Registro308, 288, TV_MOEDA);
    c.Lista(I::Trabalho, TV_TEXTO, {{2143, W(W27)}, {2144, W(W28)}, {2145, W(W29)}});
    c.Item(2151, I::Registro92, 0, TV_INTEIRO32);
    c.Lista(I::Registro92, TV_TEXTO, {{2152, 4}, {2153, 10}, {2154, 80}, {2155, 86}});

    // Posting-link texts.
    c.Item(2156, I::Vinculo, V(sLancamento), TV_TEXTO);
    // The link codes read fields that SetMovimentoTextos has already decoded, not the raw 92-byte
    // record.
    c.Item(2157, I::Vinculo, V(nNumero), TV_INTEIRO);
    c.Item(2158, I::Vinculo, V(cNumero), TV_CARACTER);
    c.Item(2159, I::Vinculo, V(sTipoValor), TV_TEXTO);
    c.Serie(2160, 2161, I::Vinculo, V(cOpcoes), 1, TV_CARACTER);
    c.Item(2162, I::Vinculo, V(sTipoMovimento), TV_TEXTO);

    // PIS/COFINS attribute texts.
    c.Serie(2166, 2172, I::TextosPisCofins, 0, 256, TV_TEXTO);

    // 144-byte record.
    c.Lista(I::Registro144, TV_MOEDA, {{2196, 0},  {2203, 8},  {2202, 16}, {2201, 24}, {2200, 36},
                                       {2199, 44}, {2198, 54}, {2197, 62}, {2194, 72}, {2193, 80},
                                       {2192, 90}, {2195, 98}, {2301, 128}});
    c.Lista(I::Registro144, TV_MA, {{2190, 32}, {2191, 34}});
    c.Lista(I::Registro144, TV_INTEIRO, {{2189, 52}, {2188, 70}, {2187, 88}});

    // Movement item and asset text record.
    c.Lista(I::ItemMovimento, TV_DMA, {{2316, 72}, {2318, 82}});
    c.Item(2317, I::ItemMovimento, 74, TV_HORA);
    c.Item(2320, I::ItemMovimento, 76, TV_INTEIRO32);
    c.Item(2319, I::ItemMovimento, 80, TV_CARACTER);
    c.Lista(I::ItemMovimento, TV_TEXTO, {{2321, 96}, {2322, 101}});
    c.Item(2350, I::TextoBem, 10, TV_TEXTO);

    // PIS/COFINS credit blocks.
    c.Lista(I::PisCofins1, TV_INTEIRO, {{3752, 2}, {3753, 10}, {3802, 12}, {3754, 14}});
    c.Lista(I::PisCofins1, TV_DOUBLE, {{3758, 16}, {3760, 24}, {3768, 32}, {3800, 40}, {3766, 48},
                                       {3765, 64}, {3756, 72}, {3757, 80}});
    c.Item(3763, I::PisCofins1, 56, TV_FLOAT);
    // The second block reads the same offsets as the first under codes of its own, so that both
    // can stand on one page.
    c.Lista(I::PisCofins2, TV_INTEIRO, {{3803, 12}, {3755, 14}});
    c.Lista(I::PisCofins2, TV_DOUBLE, {{3759, 16}, {3761, 24}, {3769, 32}, {3801, 40}, {3767, 48},
                                       {3764, 64}});
    c.Item(3762, I::PisCofins2, 56, TV_FLOAT);

    // SetNomes texts and the list record.
    c.Lista(I::Trabalho, TV_TEXTO, {{3851, W(W30)}, {3852, W(W31)}});
    c.Item(3861, I::RegistroLista, 12, TV_MOEDA);
    return c;
}

#undef W
#undef V

// Kept apart from the sorted table because its `n` is needed as a constant, to size that table
// exactly.
constexpr Construtor kMontado = MontaCatalogo();

// Copies the N entries in use and leaves out the empty slots, whose code 0 would count as
// duplicates and spoil the search.
template <std::size_t N>
constexpr std::array<ItemCatalogo, N> Ordena(const Construtor& montado)
{
    std::array<ItemCatalogo, N> itens{};
    std::copy_n(montado.itens.begin(), N, itens.begin());
    // Ascending codes are what the binary search in ItemDe relies on.
    std::sort(itens.begin(), itens.end(),
              [](const ItemCatalogo& a, const ItemCatalogo& b) { return a.codigo < b.codigo; });
    return itens;
}

constexpr auto kCatalogo = Ordena<kMontado.n>(kMontado);

// How a range of codes is looked up.
enum class Busca : BYTE { Sistema, Catalogo, Acumulador5001, Acumulador10001 };

// Both ends belong to the range. A range may be wider than its catalogue entries: a code inside it
// with no entry is refused later, by BuscaCatalogo.
struct Faixa {
    CodigoVariavel primeiro;
    CodigoVariavel ultimo;
    Busca busca;
};

// Ranges in ascending order; a code outside all of them names nothing.
constexpr Faixa kFaixas[] = {
    {0, 20, Busca::Sistema},          // system values
    {21, 250, Busca::Catalogo},       // heading texts
    {300, 349, Busca::Catalogo},      // accounting-chart account
    {350, 400, Busca::Catalogo},      // managerial-chart account
    {500, 599, Busca::Catalogo},      // 494-byte asset record
    {621, 650, Busca::Catalogo},      // business party
    {861, 900, Busca::Catalogo},      // company and branch
    {1000, 1069, Busca::Catalogo},    // asset
    {1070, 1099, Busca::Catalogo},    // 576-byte values record
    {1100, 1199, Busca::Catalogo},    // species
    {1300, 1349, Busca::Catalogo},    // plant
    {1350, 1399, Busca::Catalogo},    // location and requester
    {1400, 1419, Busca::Catalogo},    // localization
    {1420, 1430, Busca::Catalogo},    // 18-byte record
    {1500, 1599, Busca::Catalogo},    // transaction
    {1600, 1619, Busca::Catalogo},    // account attributes
    {1620, 1699, Busca::Catalogo},    // SetTextos texts
    {1700, 1719, Busca::Catalogo},    // 80-byte record
    {1720, 1749, Busca::Catalogo},    // 24-byte record
    {1750, 1799, Busca::Catalogo},    // 32-byte record
    {1800, 1850, Busca::Catalogo},    // 720-byte record
    {1851, 1900, Busca::Catalogo},    // ten values
    {1901, 1912, Busca::Catalogo},    // 96-byte record
    {1950, 2000, Busca::Catalogo},    // 40-byte record
    {2001, 2020, Busca::Catalogo},    // first 112-byte record
    {2021, 2040, Busca::Catalogo},    // second 112-byte record
    {2041, 2060, Busca::Catalogo},    // third 112-byte record
    {2061, 2090, Busca::Catalogo},    // second 224-byte record
    {2091, 2120, Busca::Catalogo},    // first 224-byte record
    {2121, 2130, Busca::Catalogo},    // 576-byte values record, SetValor double
    {2131, 2149, Busca::Catalogo},    // 308-byte record
    {2151, 2155, Busca::Catalogo},    // 92-byte record
    {2156, 2165, Busca::Catalogo},    // posting-link texts
    {2166, 2186, Busca::Catalogo},    // PIS/COFINS attribute texts
    {2187, 2203, Busca::Catalogo},    // 144-byte record
    {2204, 2300, Busca::Catalogo},    // asset
    {2301, 2315, Busca::Catalogo},    // 144-byte record
    {2316, 2349, Busca::Catalogo},    // movement item
    {2350, 2400, Busca::Catalogo},    // asset text record
    {2401, 2415, Busca::Catalogo},    // 576-byte values record
    {3752, 3850, Busca::Catalogo},    // PIS/COFINS credit blocks
    {3851, 3860, Busca::Catalogo},    // SetNomes texts
    {3861, 3870, Busca::Catalogo},    // list record
    {5001, 6024, Busca::Acumulador5001},
    {10001, 11024, Busca::Acumulador10001},
};

// Finds the first range that starts above the code and steps back one. For 1080 that is 1100, and
// the step back gives 1070 to 1099, a hit; for 2150 it gives 2131 to 2149, which ends too early,
// so the result is null.
constexpr const Faixa* FaixaDe(CodigoVariavel codigo)
{
    const auto* fim = std::end(kFaixas);
    const auto* faixa = std::upper_bound(std::begin(kFaixas), fim, codigo,
                                         [](CodigoVariavel c, const Faixa& f) { return c < f.primeiro; });
    // Without this test the step back could leave the start of the table.
    if (faixa == std::begin(kFaixas))
        return nullptr;
    --faixa;
    return codigo <= faixa->ultimo ? faixa : nullptr;
}

// The catalogue and the ranges agree: codes are unique and each lies in a range that
// consults the catalogue.
constexpr bool CatalogoCoerente()
{
    // Overlapping or unordered ranges would make the search in FaixaDe pick the wrong one.
    for (std::size_t i = 1; i < std::size(kFaixas); ++i)
        if (kFaixas[i].primeiro <= kFaixas[i - 1].ultimo)
            return false;
    for (std::size_t i = 0; i < kCatalogo.size(); ++i) {
        // Comparing neighbours is enough to find duplicates because the table is sorted.
        if (i > 0 && kCatalogo[i].codigo == kCatalogo[i - 1].codigo)
            return false;
        const Faixa* faixa = FaixaDe(kCatalogo[i].codigo);
        // The system range is accepted beside the catalogue ranges because BuscaSistema falls back
        // to the catalogue. The accumulator ranges never consult it, so an entry there could not
        // be reached.
        if (!faixa || faixa->busca == Busca::Acumulador5001 || faixa->busca == Busca::Acumulador10001)
            return false;
    }
    return true;
}
// An inconsistent edit of either table breaks the build here rather than a report at run time.
static_assert(CatalogoCoerente());

// Null for a code that has a range but no entry, such as 891, which lies between 861 and 900.
const ItemCatalogo* ItemDe(CodigoVariavel codigo)
{
    const auto* item = std::lower_bound(kCatalogo.begin(), kCatalogo.end(), codigo,
                                        [](const ItemCatalogo& i, CodigoVariavel c) { return i.codigo < c; });
    return item != kCatalogo.end() && item->codigo == codigo ? item : nullptr;
}

// Takes the clock from qk::platform::Now, and localtime_r fills a local struct instead of the C
// library's shared one.
std::tm HoraLocal()
{
    const std::time_t agora = std::chrono::system_clock::to_time_t(qk::platform::Now());
    std::tm local{};
    localtime_r(&agora, &local);
    return local;
}

// Copies the bytes instead of casting the pointer, because record fields need not be aligned: the
// double at offset 116 of the asset is not on a multiple of 8. The caller answers for the offset
// lying inside the record.
template <typename T>
T LeDoRegistro(const unsigned char* registro, std::size_t deslocamento)
{
    T valor{};
    std::memcpy(&valor, registro + deslocamento, sizeof valor);
    return valor;
}

char SimNao(bool ligado)
{
    return ligado ? 'S' : 'N';
}

}   // namespace

// The cells start at 0. They are allocated once and kept, so addresses handed out for code 8 stay
// valid as long as the object lives.
CMemorias::CMemorias()
    : m_Contadores(std::make_unique<double[]>(MAX_CONTADORES))
{
}

// Does not call ExcluiArquivosCriados: files still registered stay on disk unless that was called
// before.
CMemorias::~CMemorias() = default;

void CMemorias::CopiaTexto(char* campo, std::size_t tamanho, const char* texto)
{
    qk::CopyFixedText(campo, tamanho, texto);
}

// Fills the part of the requested stretch that falls inside the field. With size 10, start -3 and
// count 5, positions 0 and 1 are written; with start 8 and count 5, position 8 alone, as 9 keeps
// the terminator.
void CMemorias::PreencheCampo(char* campo, std::size_t tamanho, long inicio, long quantidade, char c)
{
    if (tamanho == 0)
        return;
    const long limite = static_cast<long>(tamanho);
    const long ultimo = limite - 1;   // the text's end stays in place
    // Start and count are clamped to small multiples of the size before they are added, so huge
    // arguments cannot overflow the sum. The count may reach twice the size because a start at
    // -size needs that much to cover the whole field.
    const long de = std::clamp(inicio, -limite, limite);
    const long ate = std::min(de + std::clamp(quantidade, 0L, 2 * limite), ultimo);
    for (long i = std::max(de, 0L); i < ate; ++i)
        campo[i] = c;
    // Written even when nothing was filled, so the field ends as a terminated text in each case
    // except size 0.
    campo[ultimo] = '\0';
}

// More than a lookup: codes 2 and 3 refresh the stored date and time, and code 8 uses up a counter
// cell. On false `referencia` is left as it was and m_ErroVariavel holds the message.
bool CMemorias::BuscaVariavel(CodigoVariavel codigo, ReferenciaVariavel& referencia)
{
    // The helpers return nothing and report failure through this field, so a value left from an
    // earlier lookup would make a good one fail.
    m_ErroBusca = 0;
    const Faixa* faixa = FaixaDe(codigo);
    if (!faixa) {
        ErroVariavel(codigo);
        return false;
    }
    switch (faixa->busca) {
    case Busca::Sistema:
        BuscaSistema(codigo, referencia);
        break;
    case Busca::Catalogo:
        BuscaCatalogo(codigo, referencia);
        break;
    case Busca::Acumulador5001:
        BuscaAcumulador(m_Acumulador5001.get(), 5001, codigo, referencia);
        break;
    case Busca::Acumulador10001:
        BuscaAcumulador(m_Acumulador10001.get(), 10001, codigo, referencia);
        break;
    }
    return m_ErroBusca == 0;
}

void CMemorias::ErroVariavel(CodigoVariavel codigo)
{
    // The flag is what turns BuscaVariavel's answer to false; the text carries the code on its
    // second line.
    m_ErroBusca = 1;
    std::snprintf(m_ErroVariavel, sizeof m_ErroVariavel, "Código de variável não encontrada\n%u",
                  static_cast<unsigned>(codigo));
}

void CMemorias::BuscaSistema(CodigoVariavel codigo, ReferenciaVariavel& referencia)
{
    // The address given back must outlive this call, so the values are kept in members and not in
    // locals.
    switch (codigo) {
    case 2: {   // today, taken now
        const std::tm hoje = HoraLocal();
        char texto[36];   // room for any int, so that no field is ever cut
        std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", hoje.tm_mday, hoje.tm_mon + 1,
                      hoje.tm_year + 1900);
        // tm_mon counts from 0 and tm_year from 1900, hence the corrections above. The date is
        // fixed at lookup: an item printed after midnight shows the day on which its code was last
        // looked up.
        m_Hoje = TextoParaDma(texto);
        referencia = {TV_DMA, &m_Hoje};
        return;
    }
    case 3: {   // time of day, taken now
        const std::tm agora = HoraLocal();
        // A single buffer for all items with code 3, so a later lookup changes the time that the
        // earlier ones show.
        std::snprintf(m_Hora, sizeof m_Hora, "%02d:%02d", agora.tm_hour, agora.tm_min);
        referencia = {TV_TEXTO, m_Hora};
        return;
    }
    case 5:
        // Succeeds with a null address. Whoever uses the reference has to look at the type before
        // reading through it.
        referencia = {TV_FORMULA, nullptr};
        return;
    case 8:   // each counter item owns the next free cell
        // Refuses before indexing, so the count never passes the number of cells.
        if (m_ContadoresUsados >= MAX_CONTADORES) {
            m_ErroBusca = 1;
            CopiaTexto(m_ErroVariavel, sizeof m_ErroVariavel, "Excedeu o limite de contadores por relatório");
            return;
        }
        // Two items with code 8 get cells 0 and 1 and so count independently. The cell is used up
        // even if the layout line is refused later.
        referencia = {TV_DOUBLE, &m_Contadores[m_ContadoresUsados++]};
        return;
    default:
        // Codes 4 and 9 are found there; the other codes of this range, such as 6, end as unknown.
        BuscaCatalogo(codigo, referencia);
        return;
    }
}

void CMemorias::BuscaCatalogo(CodigoVariavel codigo, ReferenciaVariavel& referencia)
{
    const ItemCatalogo* item = ItemDe(codigo);
    if (!item) {
        ErroVariavel(codigo);
        return;
    }
    // For members that are not byte arrays already. The record images are raw bytes and convert by
    // themselves.
    const auto bytes = [](auto& valor) { return reinterpret_cast<unsigned char*>(&valor); };
    unsigned char* base = nullptr;
    // One case per name of Imagem and no default, which lets a compiler that checks switches over
    // enums point out a forgotten one.
    switch (item->imagem) {
    case Imagem::Pagina: base = bytes(m_Pagina); break;
    case Imagem::Trabalho: base = bytes(Trabalho); break;
    case Imagem::FiltroAtivo: base = bytes(sFiltroAtivo); break;
    case Imagem::TextoFilial: base = bytes(m_TextoFilial); break;
    case Imagem::Conta: base = m_Conta; break;
    case Imagem::ContaParalela: base = m_ContaParalela; break;
    case Imagem::ContaGerencial: base = m_ContaGerencial; break;
    case Imagem::DescricaoParalelaGerencial: base = m_DescricaoParalelaGerencial; break;
    case Imagem::ContaOrigem: base = m_ContaOrigem; break;
    case Imagem::ContaDestino: base = m_ContaDestino; break;
    case Imagem::GerencialOrigem: base = m_GerencialOrigem; break;
    case Imagem::GerencialDestino: base = m_GerencialDestino; break;
    case Imagem::Registro494: base = m_Registro494; break;
    case Imagem::TextosPisCofins: base = bytes(m_TextosPisCofins); break;
    case Imagem::Fornecedor: base = m_Fornecedor; break;
    case Imagem::Empresa: base = m_Empresa; break;
    case Imagem::DadosComplementaresFilial: base = m_DadosComplementaresFilial; break;
    case Imagem::Bem: base = m_Bem; break;
    case Imagem::QuantidadeInteira: base = bytes(m_QuantidadeInteira); break;
    case Imagem::MesesBem: base = bytes(nMesesBem); break;
    case Imagem::Registro576: base = m_Registro576; break;
    case Imagem::Valor: base = bytes(m_Valor); break;
    case Imagem::Especie: base = m_Especie; break;
    case Imagem::Planta: base = m_Planta; break;
    case Imagem::Local: base = m_Local; break;
    case Imagem::Requerente: base = m_Requerente; break;
    case Imagem::Localizacao: base = m_Localizacao; break;
    case Imagem::Registro18: base = m_Registro18; break;
    case Imagem::Transacao: base = m_Transacao; break;
    case Imagem::ValoresTransacao: base = bytes(cyValoresTransacao); break;
    case Imagem::PlantaOrigem: base = m_PlantaOrigem; break;
    case Imagem::PlantaDestino: base = m_PlantaDestino; break;
    case Imagem::LocalOrigem: base = m_LocalOrigem; break;
    case Imagem::LocalDestino: base = m_LocalDestino; break;
    case Imagem::AtributosConta: base = m_AtributosConta; break;
    case Imagem::Vinculo: base = bytes(m_Vinculo); break;
    case Imagem::TextosAuxiliares: base = bytes(m_Textos); break;
    case Imagem::Registro80: base = m_Registro80; break;
    case Imagem::Registro24: base = m_Registro24; break;
    case Imagem::Registro32: base = m_Registro32; break;
    case Imagem::Registro720: base = m_Registro720; break;
    case Imagem::Valores: base = m_Valores; break;
    case Imagem::Registro96: base = m_Registro96; break;
    case Imagem::Registro40: base = m_Registro40; break;
    case Imagem::Registro112_1: base = m_Registro112_1; break;
    case Imagem::Registro112_2: base = m_Registro112_2; break;
    case Imagem::Registro112_3: base = m_Registro112_3; break;
    case Imagem::Registro224_1: base = m_Registro224_1; break;
    case Imagem::Registro224_2: base = m_Registro224_2; break;
    case Imagem::Registro308: base = m_Registro308; break;
    case Imagem::Registro92: base = m_Registro92; break;
    case Imagem::Registro144: base = m_Registro144; break;
    case Imagem::ItemMovimento: base = m_ItemMovimento; break;
    case Imagem::TextoBem: base = m_TextoBem; break;
    case Imagem::PisCofins1: base = m_PisCofins1; break;
    case Imagem::PisCofins2: base = m_PisCofins2; break;
    case Imagem::RegistroLista: base = m_RegistroLista; break;
    }
    // Hands out the place, not the value, so a setter called after the layout was read still
    // reaches the items that hold this address.
    referencia = {item->tipo, base + item->deslocamento};
}

void CMemorias::BuscaAcumulador(double* acumulador, CodigoVariavel primeiro, CodigoVariavel codigo,
                                ReferenciaVariavel& referencia)
{
    // Before AlocaAcumuladores or after LiberaAcumuladores the code is treated like an unknown
    // one.
    if (!acumulador) {
        ErroVariavel(codigo);
        return;
    }
    // Code 5001 is cell 0 and 5003 is cell 2. FaixaDe has already held the code to its range, so
    // the index runs from 0 to 1023.
    referencia = {TV_DOUBLE, &acumulador[codigo - primeiro]};
}

// Clears the cells in place. Addresses given out before stay readable but will be handed to new
// items, so the items of the previous layout must no longer be counting.
void CMemorias::ReiniciaContadores()
{
    std::fill_n(m_Contadores.get(), MAX_CONTADORES, 0.0);
    m_ContadoresUsados = 0;
}

// Both blocks come zeroed. A second call replaces them, and addresses taken from the old ones
// dangle. Each must have at least 1024 cells, one per code of its range.
void CMemorias::AlocaAcumuladores()
{
    m_Acumulador10001 = std::make_unique<double[]>(TAM_ACUMULADOR);
    m_Acumulador5001 = std::make_unique<double[]>(TAM_ACUMULADOR);
}

// Drops the blocks; items that still hold pAcumulador addresses must not be used after this.
void CMemorias::LiberaAcumuladores()
{
    m_Acumulador10001.reset();
    m_Acumulador5001.reset();
}

// ---- Setters ----

void CMemorias::SetPagina(std::int32_t pagina)
{
    // Code 4 names this member's address, so each new page number shows without another lookup.
    m_Pagina = pagina;
}

void CMemorias::SetNomeFilial(const char* nome)
{
    CopiaTexto(m_NomeFilial, sizeof m_NomeFilial, nome);
}

void CMemorias::SetTextoFilial(const char* texto)
{
    CopiaTexto(m_TextoFilial, sizeof m_TextoFilial, texto);
}

void CMemorias::SetAtributosConta(const void* registro82)
{
    // The length comes from the destination, here and in the other setters that copy a record, so
    // the caller must pass a non-null block with at least that many bytes.
    std::memcpy(m_AtributosConta, registro82, sizeof m_AtributosConta);
    // Read from the copy. A first word of 0x80000000 shifts down to 2 and is a debit; 0xC0000000
    // gives 3 and is a credit, like 0 and 1.
    const auto atributos = LeDoRegistro<DWORD>(m_AtributosConta, 0);
    // The account's nature is in the two top bits: binary 10 is a debit account.
    CopiaTexto(m_Vinculo.sNatureza, sizeof m_Vinculo.sNatureza, (atributos >> 30) == 2 ? "Débito" : "Crédito");
    // The order here decides the codes: bit 0x20000 feeds code 1610 and bit 0x40 feeds 1613.
    constexpr DWORD kBits[4] = {0x20000, 0x10000, 0x80, 0x40};
    for (int i = 0; i < 4; ++i)
        m_Vinculo.cFlagsConta[i] = SimNao(atributos & kBits[i]);
}

void CMemorias::SetTransacao(const void* regTransacao)
{
    std::memcpy(m_Transacao, regTransacao, sizeof m_Transacao);
    // The history text may come from a text with CR LF line ends: drop its last CR.
    constexpr std::size_t kHistorico = 52;
    char* historico = reinterpret_cast<char*>(m_Transacao + kHistorico);
    // Measured no further than the end of the record, so a history without a terminator is not
    // read past it. The change is made in the copy and leaves the caller's record as it was.
    const std::size_t tamanho = qk::FixedTextLength(historico, sizeof m_Transacao - kHistorico);
    if (tamanho > 0 && historico[tamanho - 1] == '\r')
        historico[tamanho - 1] = '\0';
}

void CMemorias::SetConta(const void* conta208)
{
    std::memcpy(m_Conta, conta208, sizeof m_Conta);
}

void CMemorias::SetContaParalela(const void* bloco78)
{
    std::memcpy(m_ContaParalela, bloco78, sizeof m_ContaParalela);
}

void CMemorias::SetDescricaoParalelaGerencial(const void* bloco78)
{
    std::memcpy(m_DescricaoParalelaGerencial, bloco78, sizeof m_DescricaoParalelaGerencial);
}

void CMemorias::SetContaGerencial(const void* conta208)
{
    std::memcpy(m_ContaGerencial, conta208, sizeof m_ContaGerencial);
}

// This image also feeds asset code 1054, so setting it for a transfer changes that item as well.
void CMemorias::SetContaOrigem(const void* conta208)
{
    std::memcpy(m_ContaOrigem, conta208, sizeof m_ContaOrigem);
}

// Read by the transaction codes 1507 and 1537 and also by asset code 1006.
void CMemorias::SetContaDestino(const void* conta208)
{
    std::memcpy(m_ContaDestino, conta208, sizeof m_ContaDestino);
}

// Read by codes 1503 and 1540 and also by asset code 1055.
void CMemorias::SetGerencialOrigem(const void* conta208)
{
    std::memcpy(m_GerencialOrigem, conta208, sizeof m_GerencialOrigem);
}

// Read by codes 1508 and 1539 and also by asset code 1007.
void CMemorias::SetGerencialDestino(const void* conta208)
{
    std::memcpy(m_GerencialDestino, conta208, sizeof m_GerencialDestino);
}

void CMemorias::SetPlantaOrigem(const void* item164)
{
    std::memcpy(m_PlantaOrigem, item164, sizeof m_PlantaOrigem);
}

void CMemorias::SetPlantaDestino(const void* item164)
{
    std::memcpy(m_PlantaDestino, item164, sizeof m_PlantaDestino);
}

void CMemorias::SetLocalOrigem(const void* item164)
{
    std::memcpy(m_LocalOrigem, item164, sizeof m_LocalOrigem);
}

void CMemorias::SetLocalDestino(const void* item164)
{
    std::memcpy(m_LocalDestino, item164, sizeof m_LocalDestino);
}

// Separate from the origin and destination images, so a transfer report can hold its own plant
// beside the two of the transfer.
void CMemorias::SetPlanta(const void* item164)
{
    std::memcpy(m_Planta, item164, sizeof m_Planta);
}

void CMemorias::SetLocal(const void* item164)
{
    std::memcpy(m_Local, item164, sizeof m_Local);
}

void CMemorias::SetRequerente(const void* registro116)
{
    std::memcpy(m_Requerente, registro116, sizeof m_Requerente);
}

void CMemorias::SetLocalizacao(const void* registro166)
{
    std::memcpy(m_Localizacao, registro166, sizeof m_Localizacao);
}

void CMemorias::SetEmpresa(const void* regEmpresa)
{
    std::memcpy(m_Empresa, regEmpresa, sizeof m_Empresa);
}

void CMemorias::SetDadosComplementaresFilial(const void* dados114)
{
    std::memcpy(m_DadosComplementaresFilial, dados114, sizeof m_DadosComplementaresFilial);
}

// Ten currency values of 8 bytes, codes 1851 to 1860. SetRegistro576 writes them too, so the later
// of the two calls decides what they show.
void CMemorias::SetValores(const void* valores80)
{
    std::memcpy(m_Valores, valores80, sizeof m_Valores);
}

void CMemorias::SetFornecedor(const void* registro3578)
{
    std::memcpy(m_Fornecedor, registro3578, sizeof m_Fornecedor);
}

void CMemorias::SetRegistro494(const void* registro)
{
    std::memcpy(m_Registro494, registro, sizeof m_Registro494);
}

void CMemorias::SetRegistro576(const void* registro)
{
    std::memcpy(m_Registro576, registro, sizeof m_Registro576);
    constexpr std::size_t kValores = 232;   // ten currency values, 232 to 311
    // Taken from the copy just made. The ten values end right before offset 312, where code 1084
    // begins.
    SetValores(m_Registro576 + kValores);
}

// The copy has to come first, since the quantity and the seven texts are derived from m_Bem. The
// months of code 1035 are in nMesesBem, which this does not set.
void CMemorias::SetBem(const void* regBem)
{
    std::memcpy(m_Bem, regBem, sizeof m_Bem);
    // The quantity truncated toward zero; a value beyond 32 bits is held at the limit.
    const auto quantidade = LeDoRegistro<double>(m_Bem, 116);
    constexpr double kMinimo = std::numeric_limits<std::int32_t>::min();
    constexpr double kMaximo = std::numeric_limits<std::int32_t>::max();
    // 12.9 becomes 12, -3.7 becomes -3 and 1e12 becomes 2147483647. NaN is tested first because
    // the clamp would let it through and its conversion to an integer is undefined.
    m_QuantidadeInteira = std::isnan(quantidade) ? 0
                                                 : static_cast<std::int32_t>(std::clamp(std::trunc(quantidade), kMinimo, kMaximo));
    SetTextosPisCofins();
}

void CMemorias::SetTextosPisCofins()
{
    using Texto = const char* (*)(const void*);
    // The position here is the code: entry i fills the text of code 2166 + i, and entry 0 also
    // serves 508. Reordering the list would change what existing layouts print.
    constexpr Texto kTextos[7] = {
        CBemPisCofins::TextoIndicadorCredito, CBemPisCofins::TextoBaseCredito,
        CBemPisCofins::TextoGrupoBem,         CBemPisCofins::TextoOrigemBem,
        CBemPisCofins::TextoUtilizacaoBem,    CBemPisCofins::TextoCstPis,
        CBemPisCofins::TextoCstCofins,
    };
    for (int i = 0; i < 7; ++i)
        CopiaTexto(m_TextosPisCofins[i], sizeof m_TextosPisCofins[i], kTextos[i](m_Bem));
}

void CMemorias::SetRegistro144(const void* registro)
{
    std::memcpy(m_Registro144, registro, sizeof m_Registro144);
}

void CMemorias::SetRegistro80(const void* registro)
{
    std::memcpy(m_Registro80, registro, sizeof m_Registro80);
}

void CMemorias::SetRegistro24(const void* registro)
{
    std::memcpy(m_Registro24, registro, sizeof m_Registro24);
}

void CMemorias::SetRegistro32(const void* registro)
{
    std::memcpy(m_Registro32, registro, sizeof m_Registro32);
}

void CMemorias::SetRegistro720(const void* registro)
{
    std::memcpy(m_Registro720, registro, sizeof m_Registro720);
}

void CMemorias::SetEspecie(const void* registro98)
{
    std::memcpy(m_Especie, registro98, sizeof m_Especie);
}

// The inputs do not follow the codes: textos[0] is 1620, textos[1] is 1634 and textos[2] is 1621.
void CMemorias::SetTextos(const std::array<const char*, 15>& textos)
{
    CopiaTexto(m_Textos.sTexto1, sizeof m_Textos.sTexto1, textos[0]);
    CopiaTexto(m_Textos.sTexto2, sizeof m_Textos.sTexto2, textos[1]);
    CopiaTexto(m_Textos.sTexto3, sizeof m_Textos.sTexto3, textos[2]);
    // The twelve remaining inputs, 3 to 14, go to codes 1622 to 1633. More than twelve elements in
    // sTextos would read past the input array.
    for (std::size_t i = 0; i < std::size(m_Textos.sTextos); ++i)
        CopiaTexto(m_Textos.sTextos[i], sizeof m_Textos.sTextos[i], textos[3 + i]);
}

void CMemorias::SetRegistro308(const void* registro)
{
    std::memcpy(m_Registro308, registro, sizeof m_Registro308);
}

void CMemorias::SetRegistro92(const void* registro)
{
    std::memcpy(m_Registro92, registro, sizeof m_Registro92);
}

void CMemorias::SetRegistro18(const void* registro)
{
    std::memcpy(m_Registro18, registro, sizeof m_Registro18);
}

void CMemorias::SetRegistro96(const void* registro)
{
    std::memcpy(m_Registro96, registro, sizeof m_Registro96);
}

void CMemorias::SetRegistro40(const void* registro)
{
    std::memcpy(m_Registro40, registro, sizeof m_Registro40);
}

void CMemorias::SetRegistro112_1(const void* registro)
{
    std::memcpy(m_Registro112_1, registro, sizeof m_Registro112_1);
}

void CMemorias::SetRegistro112_2(const void* registro)
{
    std::memcpy(m_Registro112_2, registro, sizeof m_Registro112_2);
}

void CMemorias::SetRegistro112_3(const void* registro)
{
    std::memcpy(m_Registro112_3, registro, sizeof m_Registro112_3);
}

// Read by codes 2091 to 2118, the higher block of the two 224-byte records.
void CMemorias::SetRegistro224_1(const void* registro)
{
    std::memcpy(m_Registro224_1, registro, sizeof m_Registro224_1);
}

void CMemorias::SetRegistro224_2(const void* registro)
{
    std::memcpy(m_Registro224_2, registro, sizeof m_Registro224_2);
}

// Decodes the record into m_Vinculo and keeps no raw copy. The account's nature and flags are in
// the same struct, set by SetAtributosConta, and are not touched here.
void CMemorias::SetMovimentoTextos(const void* vinculo92)
{
    const auto* vinculo = static_cast<const unsigned char*>(vinculo92);
    m_Vinculo.nNumero = LeDoRegistro<WORD>(vinculo, 70);
    m_Vinculo.cNumero = SimNao(vinculo[72] != 0);
    // Bits 1 and 2 of the first byte become the 'S' or 'N' of codes 2160 and 2161.
    m_Vinculo.cOpcoes[0] = SimNao(vinculo[0] & 0x02);
    m_Vinculo.cOpcoes[1] = SimNao(vinculo[0] & 0x04);
    // The posting text is a 64-byte field at +6 (the word at +70 follows it).
    CopiaTexto(m_Vinculo.sLancamento, sizeof m_Vinculo.sLancamento, reinterpret_cast<const char*>(vinculo + 6));

    // Value kind: the first flag that is on, in this order; none keeps the previous text.
    static constexpr std::pair<BYTE, const char*> kTiposValor[] = {
        {0x02, "Valor Original"},    {0x01, "Consolidado"},       {0x04, "Laudo Técnico"},
        {0x08, "Decreto 332/91"},    {0x10, "Correção Especial"}, {0x20, "Valor Societário"},
    };
    // The order of the table is the priority: with both 0x01 and 0x02 on, the text is "Valor
    // Original", because 0x02 is tried first.
    for (const auto& [bit, texto] : kTiposValor) {
        if (vinculo[1] & bit) {
            CopiaTexto(m_Vinculo.sTipoValor, sizeof m_Vinculo.sTipoValor, texto);
            break;
        }
    }

    // Movement kind; an unknown kind keeps the previous text.
    static constexpr const char* kTiposMovimento[] = {
        "Valor Original", "Valor Original 96", "Valores do mês", "Baixas", "Vendas",
        "Entrada por Transferência", "Saída por Transferência",
    };
    // The byte is an index into the list, so 3 gives "Baixas"; the test keeps 7 and above from
    // reading past its end.
    if (vinculo[68] < std::size(kTiposMovimento))
        CopiaTexto(m_Vinculo.sTipoMovimento, sizeof m_Vinculo.sTipoMovimento, kTiposMovimento[vinculo[68]]);
}

// Fills both blocks, so a caller with a single one shows it under both sets of codes.
// SetPisCofins2 has to come after this call, which would otherwise overwrite it.
void CMemorias::SetPisCofins(const void* bloco152)
{
    std::memcpy(m_PisCofins1, bloco152, sizeof m_PisCofins1);
    std::memcpy(m_PisCofins2, bloco152, sizeof m_PisCofins2);
}

void CMemorias::SetPisCofins2(const void* bloco152)
{
    std::memcpy(m_PisCofins2, bloco152, sizeof m_PisCofins2);
}

void CMemorias::SetValor(double valor)
{
    m_Valor = valor;
}

void CMemorias::SetNomes(const char* nome1, const char* nome2)
{
    // Work-area fields behind codes 3851 and 3852.
    SetTexto(&AreaTrabalho::W30, nome1);
    SetTexto(&AreaTrabalho::W31, nome2);
}

void CMemorias::SetRegistroLista(const void* registro24)
{
    std::memcpy(m_RegistroLista, registro24, sizeof m_RegistroLista);
}

void CMemorias::SetTextoBem(const void* registro272)
{
    std::memcpy(m_TextoBem, registro272, sizeof m_TextoBem);
}

void CMemorias::SetItemMovimento(const void* item108)
{
    std::memcpy(m_ItemMovimento, item108, sizeof m_ItemMovimento);
}

// ---- Output files of the object ----

void CMemorias::RegistraArquivoCriado(const char* caminho, int descritor)
{
    // The identity is taken from the open descriptor and not from the path, so it belongs to the
    // file just created even if the path is changed later. The descriptor must therefore still be
    // open.
    const auto identidade = DiarioArquivos::IdentidadeDe(descritor);
    // Without a path or an identity nothing is recorded, and the file will not be removed by the
    // methods below.
    if (!caminho || !*caminho || !identidade)
        return;
    ArquivoCriado arquivo{caminho, *identidade};
    // Before the loop, because there the entry is moved into the list and its path can no longer
    // be relied on.
    DiarioArquivos::Anota(arquivo.caminho, arquivo.identidade);
    // One entry per path: a file created again takes over the old entry, whose identity would no
    // longer match at deletion.
    for (auto& registrado : m_arquivosCriados)
        if (registrado.caminho == arquivo.caminho) {
            registrado = std::move(arquivo);
            return;
        }
    m_arquivosCriados.push_back(std::move(arquivo));
}

void CMemorias::ExcluiArquivosCriados()
{
    // A path is unlinked just when it still holds the file that was registered, so another file
    // put there since is spared. A failed unlink is ignored and the list is emptied all the same.
    for (const auto& arquivo : m_arquivosCriados)
        if (DiarioArquivos::MesmoArquivo(arquivo.caminho, arquivo.identidade))
            ::unlink(arquivo.caminho.c_str());
    m_arquivosCriados.clear();
}

// Takes a non-null path and compares it as written, so another spelling of the same place finds
// nothing. An unregistered path does nothing.
void CMemorias::ExcluiArquivoCriado(const char* caminho)
{
    for (auto it = m_arquivosCriados.begin(); it != m_arquivosCriados.end(); ++it) {
        if (it->caminho != caminho)
            continue;
        if (DiarioArquivos::MesmoArquivo(it->caminho, it->identidade))
            ::unlink(it->caminho.c_str());
        // Forgotten even if the file was no longer the same one. The erase invalidates the
        // iterator, hence the return right after it.
        m_arquivosCriados.erase(it);
        return;
    }
}

// ---- State of a request ----

template <typename Memorias, typename F>
void CMemorias::CadaParteDoEstado(Memorias& memorias, F&& f)
{
    // The one list of what a saved state holds, walked alike to measure, save and restore.
    // `Memorias` is a template parameter so that it serves both const and writable objects. The
    // order below is the layout of the saved bytes. A member left off the list keeps its newer
    // value through a restore.
    const auto parte = [&](auto& membro) {
        // The parts are copied as raw bytes, which would be wrong for a member that owns memory,
        // such as a string or a unique_ptr; this refuses one at compile time.
        static_assert(std::is_trivially_copyable_v<std::remove_cvref_t<decltype(membro)>>);
        f(&membro, sizeof membro);
    };
    parte(memorias.sArquivoImpresso);
    parte(memorias.sArquivoErroRelatorio);
    parte(memorias.sArquivoMapa);
    parte(memorias.sMsgErro);
    parte(memorias.m_ItemMovimento);
    parte(memorias.m_TextoBem);
    parte(memorias.m_Bem);
    parte(memorias.m_Especie);
    parte(memorias.m_Registro576);
    parte(memorias.m_Registro494);
    parte(memorias.cyValoresTransacao);
    parte(memorias.m_Fornecedor);
    parte(memorias.m_Conta);
    parte(memorias.m_ContaReserva1);
    parte(memorias.m_ContaReserva2);
    parte(memorias.m_ContaDestino);
    parte(memorias.m_ContaOrigem);
    parte(memorias.m_GerencialDestino);
    parte(memorias.m_GerencialOrigem);
    parte(memorias.m_ContaGerencial);
    parte(memorias.m_Localizacao);
    parte(memorias.m_Planta);
    parte(memorias.m_Local);
    parte(memorias.m_PlantaDestino);
    parte(memorias.m_LocalDestino);
    parte(memorias.m_PlantaOrigem);
    parte(memorias.m_LocalOrigem);
    parte(memorias.m_Vinculo);
    parte(memorias.m_Requerente);
    parte(memorias.m_Registro144);
    parte(memorias.m_Transacao);
    parte(memorias.m_AtributosConta);
    parte(memorias.m_Empresa);
    parte(memorias.m_ErroVariavel);
    parte(memorias.Trabalho);
    parte(memorias.m_Registro80);
    parte(memorias.m_Registro24);
    parte(memorias.m_Registro32);
    parte(memorias.m_Registro720);
    parte(memorias.m_Valores);
    parte(memorias.m_Textos);
    parte(memorias.m_Registro96);
    parte(memorias.m_Registro40);
    parte(memorias.m_TextosPisCofins);
    parte(memorias.m_QuantidadeInteira);
    parte(memorias.m_Registro112_1);
    parte(memorias.m_Registro112_2);
    parte(memorias.m_Registro112_3);
    parte(memorias.m_Registro224_1);
    parte(memorias.m_Registro224_2);
    parte(memorias.m_Registro308);
    parte(memorias.m_Registro92);
    parte(memorias.m_ContaParalela);
    parte(memorias.m_DescricaoParalelaGerencial);
    parte(memorias.m_DadosComplementaresFilial);
    parte(memorias.sFiltroAtivo);
    parte(memorias.m_RegistroLista);
    // The date and time go back too, so a repeated run shows the ones of the saved moment unless
    // their codes are looked up again.
    parte(memorias.m_Hoje);
    parte(memorias.m_Hora);
    parte(memorias.m_Pagina);
    // Saved together with the cells at the end of the list, so that after a restore the next code
    // 8 gets the same cell as before.
    parte(memorias.m_ContadoresUsados);
    parte(memorias.m_ErroBusca);
    parte(memorias.m_Registro18);
    parte(memorias.m_TextoFilial);
    parte(memorias.m_NomeFilial);
    parte(memorias.m_PisCofins1);
    parte(memorias.m_PisCofins2);
    parte(memorias.m_Valor);
    parte(memorias.nMesesBem);
    parte(memorias.nIdContaAtual);
    // The output written so far: a run printed again starts from the files as they were.
    parte(memorias.nBytesSaida);
    parte(memorias.nLimiteSaida);
    // The contents of the counters are saved, not their pointer, so a restore writes into the same
    // cells and the items' addresses stay valid. The accumulator blocks and the list of created
    // files are not part of the state and are left as they are.
    f(memorias.m_Contadores.get(), MAX_CONTADORES * sizeof(double));
}

std::vector<unsigned char> CMemorias::GuardaEstado() const
{
    std::vector<unsigned char> estado;
    // Measured beforehand so that the vector is allocated once and does not grow part by part.
    estado.reserve(TamanhoEstado());
    CadaParteDoEstado(*this, [&](const void* endereco, std::size_t tamanho) {
        const auto* bytes = static_cast<const unsigned char*>(endereco);
        // Appended with no header or separators; the fixed order and sizes are all that tells the
        // parts apart, so the block suits a program built with the same member layout.
        estado.insert(estado.end(), bytes, bytes + tamanho);
    });
    return estado;
}

void CMemorias::RestauraEstado(const std::vector<unsigned char>& estado)
{
    // A block of another size is ignored without notice and nothing is changed. Size is the sole
    // check, so the content has to come from GuardaEstado.
    if (estado.size() != TamanhoEstado())
        return;
    std::size_t posicao = 0;
    CadaParteDoEstado(*this, [&](void* endereco, std::size_t tamanho) {
        std::memcpy(endereco, estado.data() + posicao, tamanho);
        // Advances by the same sizes that GuardaEstado appended, so each part meets its own bytes
        // and the last one ends at the block's end.
        posicao += tamanho;
    });
}

std::size_t CMemorias::TamanhoEstado() const
{
    std::size_t soma = 0;
    // Adds up sizes without reading the data; using the common list keeps the total in step when a
    // member is added.
    CadaParteDoEstado(*this, [&](const void*, std::size_t tamanho) { soma += tamanho; });
    return soma;
}
