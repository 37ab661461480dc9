// The serializer and the marshaling of one method, proxy and stub back to back without a
// transport: what reaches the object, what comes back, and bytes that do not fit.
#include "platform/com/Marshal.h"
#include "platform/com/ServerRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace qk::com;

#pragma pack(push, 1)
// Packed, so valor sits at offset 7 and the size is 11; with normal alignment it would be at 8 and
// the size 12.
struct RegistroMarshal {
    char nome[7];
    std::int32_t valor;
};
#pragma pack(pop)
static_assert(sizeof(RegistroMarshal) == 11);

// The order of declaration fixes the slot numbers: IUnknown takes 0 to 2, so Lista is 3, Texto 4
// and Tabela 5. Moving a method changes the number the stub is called with.
struct ITeste : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{7B2D0001-0000-4000-8000-00000000AA01}");
    virtual HRESULT Lista(std::int16_t n, RegistroMarshal* itens, std::int32_t* soma) = 0;
    virtual HRESULT Texto(BSTR entrada, BSTR* saida, char* codigo) = 0;
    virtual HRESULT Tabela(std::uint32_t n, RegistroMarshal* saida) = 0;
};

// The object at the far end: it records what the stub hands it, so a test can compare that with
// what the caller sent. It lives on the test's stack, which is why the reference count is a
// constant and Release deletes nothing.
class CTeste : public ITeste {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Lista(std::int16_t n, RegistroMarshal* itens, std::int32_t* soma) override
    {
        // A count of zero or less gives an empty range, which also keeps a null array from being
        // read.
        recebidos.assign(itens, itens + (n > 0 ? n : 0));
        nulo = itens == nullptr;
        *soma = 0;
        for (const auto& item : recebidos)
            *soma += item.valor;
        // A success code other than S_OK, so the test can tell that the method's own result
        // travels back and not a fixed S_OK.
        return S_FALSE;
    }
    // Echoes the text into a newly allocated BSTR that passes to the caller, and keeps null apart
    // from empty: a null input gives a null output.
    HRESULT Texto(BSTR entrada, BSTR* saida, char* codigo) override
    {
        bytes = qk::BstrBytes(entrada);
        entradaNula = entrada == nullptr;
        // Copies exactly the four bytes that InText<4> describes; the field need not end in a NUL,
        // so no string function may be used on it.
        std::memcpy(codigoRecebido, codigo, 4);
        *saida = entrada ? SysAllocStringByteLen(bytes.c_str(), static_cast<UINT>(bytes.size())) : nullptr;
        return S_OK;
    }
    HRESULT Tabela(std::uint32_t n, RegistroMarshal* saida) override
    {
        // Row i gets i * 10, so a row that arrives in the wrong place shows in its value.
        for (std::uint32_t i = 0; i < n; ++i)
            saida[i] = RegistroMarshal{"linha", static_cast<std::int32_t>(i * 10)};
        return S_OK;
    }

    std::vector<RegistroMarshal> recebidos;
    bool nulo = false;
    std::string bytes;
    bool entradaNula = false;
    char codigoRecebido[4] = {};
};

using MLista = MethodMarshal<&ITeste::Lista, In<std::int16_t>, InArray<RegistroMarshal, 0>, Out<std::int32_t>>;
using MTexto = MethodMarshal<&ITeste::Texto, InBstr, OutBstr, InText<4>>;
using MTabela = MethodMarshal<&ITeste::Tabela, In<std::uint32_t>, OutArray<RegistroMarshal, 0>>;
using Metodos = MethodList<MLista, MTexto, MTabela>;

// Proxy and stub joined directly; `tamper` may change the marshaled arguments on the way.
template <class M, class... Args>
HRESULT Chama(CTeste& objeto, void (*tamper)(std::vector<std::uint8_t>&), Args... args)
{
    // The proxy side packs the arguments and calls this lambda where a transport would be. The
    // lambda lets the test alter a copy of the bytes, runs the stub on them and returns its
    // result; the proxy then unpacks the reply into the caller's arguments.
    return M::Call(
        [&](const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
            std::vector<std::uint8_t> sent = in;
            if (tamper)
                tamper(sent);
            MarshalReader reader(sent);
            MarshalWriter writer(out);
            // The slot is looked up from the method's own type, so the test follows the method
            // list and repeats no numbers.
            const HRESULT hr = Metodos::Invoke<ITeste>(&objeto, Metodos::SlotOf<M>(), reader, writer);
            // A failed call may have written part of a reply; emptying it keeps the proxy from
            // being handed half a result.
            if (FAILED(hr))
                out.clear();
            return hr;
        },
        args...);
}

TEST(MarshalTest, AnArrayReachesTheObjectWholeAndTheResultComesBack)
{
    CTeste objeto;
    RegistroMarshal itens[3] = {{"a", 1}, {"bb", 20}, {"ccc", 300}};
    std::int32_t soma = 0;
    EXPECT_EQ(Chama<MLista>(objeto, nullptr, std::int16_t{3}, itens, &soma), S_FALSE);
    ASSERT_EQ(objeto.recebidos.size(), 3u);
    // A byte comparison is valid because the packed record has no padding. It also covers the
    // unused tail of nome, which the initializers fill with zeros.
    EXPECT_EQ(std::memcmp(objeto.recebidos.data(), itens, sizeof(itens)), 0);
    // 1 + 20 + 300, added up by the object and carried back through the out parameter.
    EXPECT_EQ(soma, 321);
}

TEST(MarshalTest, ArgumentsThatDoNotFitTheMethodAreRefusedByTheStub)
{
    CTeste objeto;
    RegistroMarshal itens[2] = {{"a", 1}, {"b", 2}};
    std::int32_t soma = -1;
    struct Caso {
        const char* what;
        void (*tamper)(std::vector<std::uint8_t>&);
    };
    // The offsets follow the packed form of Lista: the 16-bit n in bytes 0 and 1, the presence
    // flag in byte 2, the element count from byte 3, then the records. Setting b[0] to 5 makes n
    // disagree with the two elements sent; setting b[3] to 0xFF claims 255 records of 11 bytes
    // where 22 bytes follow.
    const Caso casos[] = {
        {"cut short", [](std::vector<std::uint8_t>& b) { b.pop_back(); }},
        {"a byte too many", [](std::vector<std::uint8_t>& b) { b.push_back(0); }},
        {"count parameter differs from the elements", [](std::vector<std::uint8_t>& b) { b[0] = 5; }},
        {"element count beyond the bytes", [](std::vector<std::uint8_t>& b) { b[3] = 0xFF; }},
        {"presence flag neither 0 nor 1", [](std::vector<std::uint8_t>& b) { b[2] = 7; }},
    };
    for (const auto& caso : casos) {
        // Emptied for each case, so that finding it empty afterwards shows the stub refused the
        // bytes before calling the object.
        objeto.recebidos.clear();
        EXPECT_EQ(Chama<MLista>(objeto, caso.tamper, std::int16_t{2}, itens, &soma), RPC_X_BAD_STUB_DATA_HR)
            << caso.what;
        EXPECT_TRUE(objeto.recebidos.empty()) << caso.what;
        // A refused call leaves the caller's variable at its starting value.
        EXPECT_EQ(soma, -1) << caso.what;
    }
}

TEST(MarshalTest, BstrsKeepTheirBytesAndByteLength)
{
    CTeste objeto;
    // An odd number of bytes: a single-byte text carried in a wide string.
    const std::string texto("Dbito\xE9\0x", 8);
    // The eight bytes hold a NUL at index 6, so the length has to be passed and carried along;
    // anything that measured the text by its terminator would stop after six bytes.
    BSTR entrada = SysAllocStringByteLen(texto.data(), static_cast<UINT>(texto.size()));
    BSTR saida = nullptr;
    char codigo[4] = {'A', 'B', 'C', 'D'};   // no NUL: all four bytes travel
    EXPECT_EQ(Chama<MTexto>(objeto, nullptr, entrada, &saida, codigo), S_OK);
    EXPECT_EQ(objeto.bytes, texto);
    EXPECT_EQ(std::string(objeto.codigoRecebido, 4), "ABCD");
    EXPECT_EQ(SysStringByteLen(saida), 8u);
    EXPECT_EQ(qk::BstrBytes(saida), texto);
    // Both strings belong to the caller by COM rules: the one passed in stays its own, and the one
    // received is handed over to it.
    SysFreeString(entrada);
    SysFreeString(saida);

    // A null BSTR must arrive as null and not as an empty text. saida still holds the pointer just
    // freed, so finding nullptr in it proves that the proxy stored the returned null.
    EXPECT_EQ(Chama<MTexto>(objeto, nullptr, BSTR{nullptr}, &saida, codigo), S_OK);
    EXPECT_TRUE(objeto.entradaNula);
    EXPECT_EQ(saida, nullptr);
}

TEST(MarshalTest, AnOutArrayHasTheCountTheCallerGave)
{
    CTeste objeto;
    RegistroMarshal tabela[4];
    // A known filler in every byte makes any write beyond the third row visible.
    std::memset(tabela, 0x7F, sizeof(tabela));
    EXPECT_EQ(Chama<MTabela>(objeto, nullptr, std::uint32_t{3}, tabela), S_OK);
    // Copied out first: the comparison macros bind references to their arguments, and a field of a
    // packed struct cannot be bound that way.
    const std::int32_t terceiro = tabela[2].valor;
    const std::int32_t quarto = tabela[3].valor;
    EXPECT_EQ(terceiro, 20);
    EXPECT_STREQ(tabela[2].nome, "linha");
    EXPECT_EQ(quarto, 0x7F7F7F7F);   // beyond the count: untouched
    // More than one message can carry: refused before anything is sent.
    EXPECT_EQ(Chama<MTabela>(objeto, nullptr, std::uint32_t{0xFFFFFFFF}, tabela), E_OUTOFMEMORY);
    // The count promises one row but there is nowhere to put it, so the call fails with the null
    // pointer code.
    EXPECT_EQ(Chama<MTabela>(objeto, nullptr, std::uint32_t{1}, static_cast<RegistroMarshal*>(nullptr)),
              RPC_X_NULL_REF_POINTER_HR);
}

// A reply written in pieces whose sizes are known only later: the bytes written over, read
// back, dropped; nothing is ever written past the end, and a skip never passes it.
TEST(MarshalTest, AWriterFillsInWhatItLearnsLaterAndNeverWritesPastItsEnd)
{
    std::vector<std::uint8_t> bytes;
    MarshalWriter escritor(bytes);
    // Reserving room adds no bytes: the finished vector holds 9, not 64.
    escritor.Reserve(64);
    escritor.Count(0);                            // 0..3: a count filled in below
    escritor.Value(std::uint16_t{0x0201});        // 4..5
    escritor.Bytes("abc", 3);                     // 6..8
    // Numbers are stored low byte first, so this replaces the four zero bytes of the count by 0D
    // 0C 0B 0A.
    escritor.Overwrite(0, std::uint32_t{0x0A0B0C0D});
    escritor.Overwrite(7, std::uint16_t{0x7978});   // "yx" over "bc"
    // Two bytes at offset 8 would need a size of 10. The whole write is dropped, so the byte at 8
    // keeps its value.
    escritor.Overwrite(8, std::uint16_t{0xFFFF});   // would pass the end: nothing written
    escritor.Overwrite(40, std::uint8_t{1});        // beyond the end: nothing written
    const std::vector<std::uint8_t> esperados = {0x0D, 0x0C, 0x0B, 0x0A, 0x01, 0x02, 'a', 'x', 'y'};
    EXPECT_EQ(bytes, esperados);
    const auto resto = escritor.From(6);
    EXPECT_EQ(std::vector<std::uint8_t>(resto.begin(), resto.end()), (std::vector<std::uint8_t>{'a', 'x', 'y'}));
    // An offset equal to the size is allowed and gives an empty range.
    EXPECT_TRUE(escritor.From(9).empty());

    struct Caso {
        std::size_t passo;
        bool passa;
        std::size_t restam;
    };
    // From the start of the 9 bytes: 4 pass, then 6 do not (5 remain), then 5 do, then 1 not.
    MarshalReader leitor(bytes);
    for (const Caso caso : {Caso{4, true, 5}, Caso{6, false, 5}, Caso{5, true, 0}, Caso{1, false, 0}}) {
        EXPECT_EQ(leitor.Skip(caso.passo), caso.passa) << caso.passo;
        // A refused skip consumes nothing: after the failed 6 there are still 5 bytes, which the
        // next step can take.
        EXPECT_EQ(leitor.Remaining(), caso.restam) << caso.passo;
    }
    EXPECT_TRUE(leitor.AtEnd());

    // Truncate can only shorten; it never pads the vector up to the size given.
    escritor.Truncate(20);   // past the end: nothing changes
    EXPECT_EQ(bytes.size(), 9u);
    escritor.Truncate(4);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x0D, 0x0C, 0x0B, 0x0A}));
}

TEST(MarshalTest, SlotsOutsideTheInterfaceAreRefused)
{
    CTeste objeto;
    std::vector<std::uint8_t> none;
    MarshalReader reader(none);
    MarshalWriter writer(none);
    // The slots just outside on either side: 2 is the last of IUnknown, which this list does not
    // serve, and 6 is one past Tabela at 5.
    EXPECT_EQ(Metodos::Invoke<ITeste>(&objeto, 2, reader, writer), RPC_S_PROCNUM_OUT_OF_RANGE_HR);
    EXPECT_EQ(Metodos::Invoke<ITeste>(&objeto, 6, reader, writer), RPC_S_PROCNUM_OUT_OF_RANGE_HR);
    static_assert(Metodos::SlotOf<MTabela>() == 5);
}

TEST(ServerRegistryTest, LocalServer32SplitsIntoProgramAndArguments)
{
    struct Caso {
        std::string command;
        std::vector<std::string> words;
    };
    // Blanks separate words and a run of them counts as one. Quotes keep a path with a blank
    // together and are removed; without a closing quote the word runs to the end. An empty command
    // gives no words at all, not one empty word.
    const Caso casos[] = {
        {"/opt/qk/ZTCPGeradorS", {"/opt/qk/ZTCPGeradorS"}},
        {"  /opt/qk/ZTCPGeradorS -x  y", {"/opt/qk/ZTCPGeradorS", "-x", "y"}},
        {"\"/opt/q k/Servidor\" -a", {"/opt/q k/Servidor", "-a"}},
        {"\"/opt/q k/Servidor", {"/opt/q k/Servidor"}},
        {"/bin/true", {"/bin/true"}},
        {"", {}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(SplitServerCommand(caso.command), caso.words) << caso.command;
}

TEST(ServerRegistryTest, NamesOfThisMachine)
{
    // An empty name means this machine, letter case does not matter, and the last entry is the
    // name with two leading backslashes, as Windows writes it.
    for (const char* local : {"", ".", "localhost", "LOCALHOST", "127.0.0.1", "\\\\localhost"})
        EXPECT_TRUE(IsLocalMachine(local)) << local;
    EXPECT_FALSE(IsLocalMachine("outra-maquina"));
}

}   // namespace
