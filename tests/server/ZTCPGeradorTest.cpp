/*
 * Drives the report request object in process, without the server program: it creates the object
 * through CreateInstance, feeds it arrays and records as a client would, then reads back what it
 * holds through its accessors. The test data carries its own identity, byte patterns that depend
 * on the offset and ids that depend on the call, so a wrong field, order or list shows up as a
 * plain mismatch. The list cases are tables of calls replayed on a fresh object each. The
 * lifecycle tests fill everything first, then look at what Inicializa, Finaliza or the last
 * Release leaves. Some also set the error words kept outside the object and put nLocalErro back to
 * 0 at the end.
 */
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "platform/win/Records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// One client's reference to a request object.
class Gerador {
public:
    // The new object already carries one reference, and this wrapper owns it: the destructor gives
    // it back. Creation is checked with EXPECT because gtest's ASSERT macros return from the
    // function, which a constructor does not allow.
    Gerador()
    {
        void* interface = nullptr;
        EXPECT_EQ(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface), S_OK);
        // The void* holds an IZTCPGerador*, so it goes back to that type first and only then down
        // to the class. A direct cast from void* to CZTCPGerador* would skip any pointer
        // adjustment between the two.
        objeto_ = static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface));
    }
    // Gives back the one reference taken at creation. A test that adds references of its own must
    // release them itself, or the object outlives the wrapper.
    ~Gerador() { objeto_->Release(); }
    // A copy would hold the same pointer without an AddRef, and the two destructors would release
    // one reference twice.
    Gerador(const Gerador&) = delete;
    Gerador& operator=(const Gerador&) = delete;
    // Reaches the class itself, not just the interface, so tests can call the accessors that are
    // not COM methods. Written out as gerador.operator->(), it yields the raw pointer for helpers
    // that take a reference.
    CZTCPGerador* operator->() const { return objeto_; }

private:
    CZTCPGerador* objeto_ = nullptr;
};

// A record whose every byte depends on its offset, so a field taken from the wrong place
// shows.
template <typename T>
T ComPadrao(unsigned semente)
{
    // Left uninitialised on purpose: the loop below writes every byte, padding included. T has to
    // be a plain record for this to be valid.
    T registro;
    auto* bytes = reinterpret_cast<unsigned char*>(&registro);
    // Byte i holds i * 31 + semente modulo 256. With semente 3 the record starts 3, 34, 65, and
    // byte 9 is 282 - 256 = 26. As 31 is odd, a value comes back only after 256 bytes, so a field
    // shifted by a few bytes cannot match by chance.
    for (std::size_t i = 0; i < sizeof registro; ++i)
        bytes[i] = static_cast<unsigned char>(i * 31 + semente);
    return registro;
}

// Compares the whole object representation, padding included, so it only suits records that are
// copied as blocks of bytes.
template <typename T>
bool MesmosBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Slot of a virtual method in the vtable (g++'s representation of a pointer to member:
// 1 + the slot's byte offset).
template <typename Metodo>
std::size_t Slot(Metodo metodo)
{
    // The two words of a pointer to member: the encoded slot, or an address for a method that is
    // not virtual, and the adjustment applied to `this`. Only the first is used.
    struct {
        std::uintptr_t ponteiro;
        std::ptrdiff_t ajuste;
    } representacao;
    // Stops the build where pointers to members have another size, since the copy below would then
    // read the wrong thing.
    static_assert(sizeof metodo == sizeof representacao);
    // The language has no cast from a pointer to member to an integer, so its bytes are copied
    // out.
    std::memcpy(&representacao, &metodo, sizeof representacao);
    // An odd value marks a virtual method. An even one is a plain function address, and the
    // division below would turn it into a meaningless slot.
    EXPECT_EQ(representacao.ponteiro & 1, 1u) << "not a virtual method";
    // With 8-byte pointers, the method in slot 3 lies 24 bytes into the vtable and is represented
    // as 25: (25 - 1) / 8 = 3.
    return (representacao.ponteiro - 1) / sizeof(void*);
}

// Registry form of a GUID: braces, dashes and upper-case digits, with the first two bytes of Data4
// in a group of their own.
std::string TextoDoGuid(const GUID& g)
{
    // 32 digits, 4 dashes and 2 braces make 38 characters, 39 with the NUL.
    char texto[40];
    std::snprintf(texto, sizeof texto, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return texto;
}

}   // namespace

// The expected texts are spelled out here instead of being built from the constants, so a digit
// changed in the header fails. The three ids differ only in the last two digits of their first
// group, which makes them easy to swap.
TEST(IZTCPGerador, IdentifiersAreTheTypeLibrarys)
{
    EXPECT_EQ(TextoDoGuid(LIBID_ZTCPGERADORSLib), "{D1B148E4-DA56-11D3-B0FA-00D0092E5740}");
    EXPECT_EQ(TextoDoGuid(CLSID_ZTCPGerador), "{D1B148F2-DA56-11D3-B0FA-00D0092E5740}");
    EXPECT_EQ(TextoDoGuid(IID_IZTCPGerador), "{D1B148F1-DA56-11D3-B0FA-00D0092E5740}");
}

// A COM client calls by position in the vtable, not by name. Inserting, removing or reordering a
// virtual method in the interface would make existing clients land in another method with the
// wrong arguments, although everything here still compiled.
TEST(IZTCPGerador, MethodsSitInTheirSlots)
{
    // Slots 0 to 2 belong to IUnknown, and the interface's own methods follow from 3 without a
    // gap. A new method can only go after the last row.
    const struct {
        const char* metodo;
        std::size_t slot;
        std::size_t esperado;
    } casos[] = {
        {"QueryInterface", Slot(&IZTCPGerador::QueryInterface), 0},
        {"AddRef", Slot(&IZTCPGerador::AddRef), 1},
        {"Release", Slot(&IZTCPGerador::Release), 2},
        {"ImprimirRelatorio", Slot(&IZTCPGerador::ImprimirRelatorio), 3},
        {"AbrirArquivo", Slot(&IZTCPGerador::AbrirArquivo), 4},
        {"FecharArquivo", Slot(&IZTCPGerador::FecharArquivo), 5},
        {"ExcluirArquivo", Slot(&IZTCPGerador::ExcluirArquivo), 6},
        {"MontaListaArquivos", Slot(&IZTCPGerador::MontaListaArquivos), 7},
        {"VerificaSeArquivoExiste", Slot(&IZTCPGerador::VerificaSeArquivoExiste), 8},
        {"BuscaListaArquivos", Slot(&IZTCPGerador::BuscaListaArquivos), 9},
        {"LerArquivo", Slot(&IZTCPGerador::LerArquivo), 10},
        {"GravarArquivo", Slot(&IZTCPGerador::GravarArquivo), 11},
        {"CopiaArquivoImpresso", Slot(&IZTCPGerador::CopiaArquivoImpresso), 12},
        {"Inicializa", Slot(&IZTCPGerador::Inicializa), 13},
        {"Finaliza", Slot(&IZTCPGerador::Finaliza), 14},
        {"PassaFiliais", Slot(&IZTCPGerador::PassaFiliais), 15},
        {"PassaListaDeCampoSolicitados", Slot(&IZTCPGerador::PassaListaDeCampoSolicitados), 16},
        {"PassaDadosInformados", Slot(&IZTCPGerador::PassaDadosInformados), 17},
        {"SetParamFiltroBens", Slot(&IZTCPGerador::SetParamFiltroBens), 18},
        {"SetParametrosPesquisa", Slot(&IZTCPGerador::SetParametrosPesquisa), 19},
        {"SetRegistroConta", Slot(&IZTCPGerador::SetRegistroConta), 20},
        {"SetRegistroPosicoes", Slot(&IZTCPGerador::SetRegistroPosicoes), 21},
        {"SetRegistroGerencial", Slot(&IZTCPGerador::SetRegistroGerencial), 22},
        {"SetRegistroPosicoesGerencial", Slot(&IZTCPGerador::SetRegistroPosicoesGerencial), 23},
        {"SetPosicoesEspecies", Slot(&IZTCPGerador::SetPosicoesEspecies), 24},
        {"SetRegistroPosicoesBens", Slot(&IZTCPGerador::SetRegistroPosicoesBens), 25},
        {"ZeraPonteiros", Slot(&IZTCPGerador::ZeraPonteiros), 26},
        {"SetPonteiros", Slot(&IZTCPGerador::SetPonteiros), 27},
        {"CopiaArqDeErroDoRlto", Slot(&IZTCPGerador::CopiaArqDeErroDoRlto), 28},
    };
    // EXPECT with the method's name, so one misplaced declaration reports every row it shifted.
    for (const auto& caso : casos)
        EXPECT_EQ(caso.slot, caso.esperado) << caso.metodo;
}

// ---- IUnknown ----

TEST(CZTCPGerador, QueryInterfaceAnswersItsTwoInterfacesOnly)
{
    // Holds a reference of its own throughout, so the Release calls in the loop never bring the
    // count to zero.
    Gerador gerador;
    // The class id and the type library id stand in for interfaces the object does not have: they
    // are well-formed GUIDs that a careless comparison might accept.
    const struct {
        const char* nome;
        const IID& iid;
        HRESULT esperado;
    } casos[] = {
        {"IUnknown", IID_IUnknown, S_OK},
        {"IZTCPGerador", IID_IZTCPGerador, S_OK},
        {"the class id", CLSID_ZTCPGerador, E_NOINTERFACE},
        {"the type library id", LIBID_ZTCPGERADORSLib, E_NOINTERFACE},
    };
    for (const auto& caso : casos) {
        // A non-null start value: a refusal must write null itself, and a method that left the
        // output alone would still show 1 here.
        void* interface = reinterpret_cast<void*>(1);
        EXPECT_EQ(gerador->QueryInterface(caso.iid, &interface), caso.esperado) << caso.nome;
        if (caso.esperado == S_OK) {
            // One identity: both interfaces are the same object.
            EXPECT_EQ(interface, static_cast<IZTCPGerador*>(gerador.operator->())) << caso.nome;
            // A successful QueryInterface adds a reference for the caller. Without this Release
            // the object would outlive its wrapper and be reported as a leak.
            static_cast<IUnknown*>(interface)->Release();
        } else {
            EXPECT_EQ(interface, nullptr) << caso.nome;
        }
    }
    // IID_IUnknown is an interface the object does have, so the missing output pointer alone
    // accounts for the error.
    EXPECT_EQ(gerador->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

// Follows the count through every step: 1 at creation, 2 after AddRef, 3 after QueryInterface,
// then 2, 1 and 0. The references are interchangeable, so it does not matter through which of the
// two pointers each is released.
TEST(CZTCPGerador, ReferenceCountingDeletesAtTheLastRelease)
{
    void* interface = nullptr;
    ASSERT_EQ(CZTCPGerador::CreateInstance(IID_IUnknown, &interface), S_OK);
    auto* objeto = static_cast<IUnknown*>(interface);
    EXPECT_EQ(objeto->AddRef(), 2u);
    void* outra = nullptr;
    // Takes the count to 3. QueryInterface does not return the count, so the next Release,
    // answering 2, is what proves the reference was added.
    ASSERT_EQ(objeto->QueryInterface(IID_IZTCPGerador, &outra), S_OK);
    EXPECT_EQ(objeto->Release(), 2u);
    EXPECT_EQ(objeto->Release(), 1u);
    // The last release deletes the object; AddressSanitizer reports a leak otherwise.
    EXPECT_EQ(static_cast<IZTCPGerador*>(outra)->Release(), 0u);
}

TEST(CZTCPGerador, CreateInstanceRefusesAnUnknownInterface)
{
    // Same non-null start as in the QueryInterface test, to see the output cleared on refusal.
    void* interface = reinterpret_cast<void*>(1);
    EXPECT_EQ(CZTCPGerador::CreateInstance(CLSID_ZTCPGerador, &interface), E_NOINTERFACE);
    EXPECT_EQ(interface, nullptr);
    // Without an output pointer the caller could never receive the object or release it, so the
    // call is refused even for a supported interface.
    EXPECT_EQ(CZTCPGerador::CreateInstance(IID_IUnknown, nullptr), E_POINTER);
}

// ---- The six list methods ----

namespace {

// The order matters: each value is the index of its list in CasoLista::comprimentos and in the
// expected ids of the test below.
enum class Metodo { Conta, Posicoes, Gerencial, PosicoesGerencial, Especies, Bens };

// One scripted call. As an aggregate it can be written {M::Conta, 3}, which leaves semArray false.
struct Chamada {
    Metodo metodo;
    std::uint32_t tamanho;
    bool semArray = false;   // the client passes no array with its Tamanho
};

// A script of calls, replayed in order on one object, and the state expected after the last of
// them. The first count covers both account lists, the second both managerial lists, and the last
// two one list each.
struct CasoLista {
    const char* nome;
    std::vector<Chamada> chamadas;
    // Own array length of: account records, account positions, managerial records,
    // managerial positions, species positions, asset positions.
    std::array<std::uint32_t, 6> comprimentos;
    // Counts A, G, E, B.
    std::array<std::uint32_t, 4> contagens;
};

// Ids of the elements the k-th call gives: distinct for every call.
std::vector<std::uint32_t> IdsDaChamada(std::size_t k, std::uint32_t tamanho)
{
    std::vector<std::uint32_t> ids;
    // Call 0 with 3 elements gives 1000, 1001, 1002 and call 1 starts at 2000, so an element left
    // over from an earlier call is recognised. This holds for up to 1000 elements a call.
    for (std::uint32_t i = 0; i < tamanho; ++i)
        ids.push_back(static_cast<std::uint32_t>(1000 * (k + 1) + i));
    return ids;
}

// Plays one call of the script. The arrays die when this function returns, so an object that kept
// the client's pointer instead of a copy would later read freed memory.
void Chama(CZTCPGerador& gerador, const Chamada& chamada, const std::vector<std::uint32_t>& ids)
{
    // Both kinds of array are built for every call, although the chosen method takes only one of
    // them. It keeps the switch below to a single line per method.
    std::vector<DCP_REL_REGISTRO_CONTA> registros(ids.size());
    std::vector<_RegPosicao> posicoes(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        registros[i] = ComPadrao<DCP_REL_REGISTRO_CONTA>(static_cast<unsigned>(i));
        // Must follow the pattern fill, which would otherwise overwrite the id.
        registros[i].ATRIBUTOS = ids[i];
        posicoes[i].nPosicao = ids[i];
    }
    // Only the pointer goes missing; the call still passes its Tamanho, which is the mismatch
    // under test.
    DCP_REL_REGISTRO_CONTA* pRegistros = chamada.semArray ? nullptr : registros.data();
    _RegPosicao* pPosicoes = chamada.semArray ? nullptr : posicoes.data();
    switch (chamada.metodo) {
    case Metodo::Conta: EXPECT_EQ(gerador.SetRegistroConta(chamada.tamanho, pRegistros), S_OK); break;
    case Metodo::Posicoes: EXPECT_EQ(gerador.SetRegistroPosicoes(chamada.tamanho, pPosicoes), S_OK); break;
    case Metodo::Gerencial: EXPECT_EQ(gerador.SetRegistroGerencial(chamada.tamanho, pRegistros), S_OK); break;
    case Metodo::PosicoesGerencial:
        EXPECT_EQ(gerador.SetRegistroPosicoesGerencial(chamada.tamanho, pPosicoes), S_OK);
        break;
    case Metodo::Especies: EXPECT_EQ(gerador.SetPosicoesEspecies(chamada.tamanho, pPosicoes), S_OK); break;
    case Metodo::Bens: EXPECT_EQ(gerador.SetRegistroPosicoesBens(chamada.tamanho, pPosicoes), S_OK); break;
    }
}

// One overload for each element type lets ConfereLista check records and positions with the same
// code.
std::uint32_t IdDe(const DCP_REL_REGISTRO_CONTA& registro) { return registro.ATRIBUTOS; }
std::uint32_t IdDe(const _RegPosicao& posicao) { return posicao.nPosicao; }

// A list as a reader sees it: its array holds exactly the ids of the method's last call,
// and what a reader may use is never longer than the array (AddressSanitizer would catch
// a read past it here).
template <typename T>
void ConfereLista(const ListaCliente<const T>& lista, const std::vector<std::uint32_t>& idsEsperados,
                  std::uint32_t comprimento, std::uint32_t contagem, const std::string& onde)
{
    SCOPED_TRACE(onde);
    // The array's own length and the count shared with its partner list are kept apart, and they
    // may differ in either direction.
    EXPECT_EQ(lista.nElementos, comprimento);
    EXPECT_EQ(lista.nContagem, contagem);
    // The pointer is null exactly when the length is 0, so a removed list leaves no stale pointer
    // behind.
    EXPECT_EQ(lista.pElementos == nullptr, comprimento == 0);
    // The smaller of the two bounds a reader. For records 5 then positions 2, the records array
    // has 5 elements but the shared count is 2, so 2 are usable; for records 0 then positions 5,
    // the count is 5 but no record is.
    EXPECT_EQ(lista.Utilizaveis(), std::min(comprimento, contagem));
    std::vector<std::uint32_t> ids;
    // Walks the full array by its own length, past the shared count where that is smaller, to show
    // that the elements beyond it are still held.
    for (std::uint32_t i = 0; i < lista.nElementos; ++i)
        ids.push_back(IdDe(lista.pElementos[i]));
    EXPECT_EQ(ids, idsEsperados);
    std::size_t lidos = 0;
    // Elementos() is the bounded view. If it ran past the expected ids, at() would throw and fail
    // the test instead of comparing against garbage.
    for (const T& elemento : lista.Elementos())
        EXPECT_EQ(IdDe(elemento), idsEsperados.at(lidos++));
    EXPECT_EQ(lidos, lista.Utilizaveis());
}

}   // namespace

// Both methods of a pair write the same count, and the last call wins, even with 0: after
// managerial 3 and positions 0, the records array still has 3 elements and none is usable. A
// Tamanho without an array sets the count and leaves no elements.
TEST(CZTCPGerador, ListMethodsKeepEachArrayAndTheSharedCount)
{
    using M = Metodo;
    // Columns after the calls: the six array lengths in the order of Metodo, then the four counts.
    const CasoLista casos[] = {
        {"pairs of 3/3 and 2/2", {{M::Conta, 3}, {M::Posicoes, 3}, {M::Gerencial, 2}, {M::PosicoesGerencial, 2}},
         {3, 3, 2, 2, 0, 0}, {3, 2, 0, 0}},
        {"records 0 then positions 5", {{M::Conta, 0}, {M::Posicoes, 5}}, {0, 5, 0, 0, 0, 0}, {5, 0, 0, 0}},
        {"records 5 then positions 2", {{M::Conta, 5}, {M::Posicoes, 2}}, {5, 2, 0, 0, 0, 0}, {2, 0, 0, 0}},
        {"positions 4 then records 1", {{M::Posicoes, 4}, {M::Conta, 1}}, {1, 4, 0, 0, 0, 0}, {1, 0, 0, 0}},
        {"managerial 3 then positions 0", {{M::Gerencial, 3}, {M::PosicoesGerencial, 0}}, {0, 0, 3, 0, 0, 0},
         {0, 0, 0, 0}},
        {"a second call replaces the array", {{M::Conta, 3}, {M::Conta, 1}}, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0}},
        {"Tamanho 0 removes the array", {{M::Gerencial, 2}, {M::Gerencial, 0}}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0}},
        {"species and assets have counts of their own", {{M::Especies, 4}, {M::Bens, 6}, {M::Conta, 1}},
         {1, 0, 0, 0, 4, 6}, {1, 0, 4, 6}},
        {"a Tamanho without an array", {{M::Conta, 3, true}}, {0, 0, 0, 0, 0, 0}, {3, 0, 0, 0}},
    };

    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Gerador gerador;
        std::array<std::vector<std::uint32_t>, 6> esperados;
        // k also numbers the ids, so two calls to the same method never give the same elements.
        for (std::size_t k = 0; k < caso.chamadas.size(); ++k) {
            const Chamada& chamada = caso.chamadas[k];
            const auto ids = IdsDaChamada(k, chamada.tamanho);
            Chama(*gerador.operator->(), chamada, ids);
            // Assigned, not appended: each call replaces what its method stored before, and a call
            // without an array leaves an empty list.
            esperados[static_cast<std::size_t>(chamada.metodo)] = chamada.semArray ? std::vector<std::uint32_t>{} : ids;
        }
        const auto& c = caso.comprimentos;
        const auto& n = caso.contagens;
        // Each pair of lists is checked against the same count, n[0] for accounts and n[1] for
        // managerial.
        ConfereLista(gerador->RegistrosConta(), esperados[0], c[0], n[0], "account records");
        ConfereLista(gerador->PosicoesConta(), esperados[1], c[1], n[0], "account positions");
        ConfereLista(gerador->RegistrosGerencial(), esperados[2], c[2], n[1], "managerial records");
        ConfereLista(gerador->PosicoesGerencial(), esperados[3], c[3], n[1], "managerial positions");
        ConfereLista(gerador->PosicoesEspecies(), esperados[4], c[4], n[2], "species positions");
        ConfereLista(gerador->PosicoesBens(), esperados[5], c[5], n[3], "asset positions");
        EXPECT_EQ(gerador->Contagem(ContagemLista::Contas), n[0]);
        EXPECT_EQ(gerador->Contagem(ContagemLista::Gerencial), n[1]);
        EXPECT_EQ(gerador->Contagem(ContagemLista::Especies), n[2]);
        EXPECT_EQ(gerador->Contagem(ContagemLista::Bens), n[3]);
    }
}

TEST(CZTCPGerador, RecordsAreCopiedWhole)
{
    Gerador gerador;
    // Two seeds, so that swapped records, or the first one stored twice, would show.
    auto registros = std::vector{ComPadrao<DCP_REL_REGISTRO_CONTA>(3), ComPadrao<DCP_REL_REGISTRO_CONTA>(90)};
    gerador->SetRegistroGerencial(2, registros.data());
    // Changed after the call: the object must go on showing the pattern of seed 3, not this one.
    registros[0] = ComPadrao<DCP_REL_REGISTRO_CONTA>(0);   // the client's array is its own
    const auto lista = gerador->RegistrosGerencial();
    ASSERT_EQ(lista.nElementos, 2u);
    EXPECT_TRUE(MesmosBytes(lista.pElementos[0], ComPadrao<DCP_REL_REGISTRO_CONTA>(3)));
    EXPECT_TRUE(MesmosBytes(lista.pElementos[1], ComPadrao<DCP_REL_REGISTRO_CONTA>(90)));
}

TEST(CZTCPGerador, ZeraContagemLeavesTheArrays)
{
    Gerador gerador;
    std::vector<_RegPosicao> posicoes{{7}, {8}, {9}};
    // The species list gets the same three positions as a control: its count must survive the
    // reset of the accounts' count.
    gerador->SetRegistroPosicoes(3, posicoes.data());
    gerador->SetPosicoesEspecies(3, posicoes.data());
    gerador->ZeraContagem(ContagemLista::Contas);

    EXPECT_EQ(gerador->Contagem(ContagemLista::Contas), 0u);
    EXPECT_EQ(gerador->PosicoesConta().nElementos, 3u);
    // The three elements are still held, but with a count of 0 the usable part is min(3, 0) = 0.
    EXPECT_TRUE(gerador->PosicoesConta().Elementos().empty());
    EXPECT_EQ(gerador->Contagem(ContagemLista::Especies), 3u);
}

// ---- Id lists ----

namespace {

// Keeps apart two states a plain vector would merge: nullopt when the kind has no list, an empty
// vector when it has a list without ids.
std::optional<std::vector<std::uint32_t>> Ids(const CZTList<std::uint32_t>* lista)
{
    if (!lista)
        return std::nullopt;
    return std::vector<std::uint32_t>(lista->begin(), lista->end());
}

}   // namespace

TEST(CZTCPGerador, SetPonteirosStoresTheIdsOfEachKind)
{
    using Ids_ = std::vector<std::uint32_t>;
    // Each row plays its calls on a new object, then looks up a single kind, `tipo`, which need
    // not be one that was given.
    const struct {
        const char* nome;
        std::vector<std::pair<std::uint8_t, Ids_>> chamadas;
        std::uint8_t tipo;
        std::optional<Ids_> esperado;
    } casos[] = {
        {"a second call replaces the ids", {{3, {10, 11}}, {3, {12}}}, 3, Ids_{12}},
        {"a kind never given has no list", {{3, {10, 11}}, {3, {12}}}, 4, std::nullopt},
        {"no ids make an empty list", {{9, {}}}, 9, Ids_{}},
        {"the client's order is kept", {{5, {30, 10, 20}}}, 5, Ids_{30, 10, 20}},
        {"kinds are separate", {{1, {5, 6}}, {7, {8}}}, 1, Ids_{5, 6}},
        {"kind 0 is a kind", {{0, {4}}}, 0, Ids_{4}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Gerador gerador;
        // Taken by value: `caso` is const, and the copy gives the method a writable array.
        for (auto [tipo, ids] : caso.chamadas)
            EXPECT_EQ(gerador->SetPonteiros(tipo, static_cast<std::uint32_t>(ids.size()), ids.data()), S_OK);
        EXPECT_EQ(Ids(gerador->GetPonteiros(caso.tipo)), caso.esperado);
    }
}

// A second SetPonteiros refills the list already there, so a pointer obtained from GetPonteiros
// stays valid and shows the new ids. ZeraPonteiros ends that: each kind is then looked up as null,
// not as an empty list.
TEST(CZTCPGerador, SetPonteirosKeepsTheListObjectAndZeraPonteirosRemovesAll)
{
    Gerador gerador;
    std::uint32_t primeiros[] = {10, 11};
    std::uint32_t segundos[] = {12};
    gerador->SetPonteiros(3, 2, primeiros);
    const auto* lista = gerador->GetPonteiros(3);
    gerador->SetPonteiros(3, 1, segundos);
    EXPECT_EQ(gerador->GetPonteiros(3), lista);
    EXPECT_EQ(gerador->GetPonteiros(4), nullptr);

    // Two kinds are filled before the reset, so that clearing just one of them would fail.
    gerador->SetPonteiros(4, 1, segundos);
    EXPECT_EQ(gerador->ZeraPonteiros(), S_OK);
    EXPECT_EQ(gerador->GetPonteiros(3), nullptr);
    EXPECT_EQ(gerador->GetPonteiros(4), nullptr);
}

TEST(CZTCPGerador, SetPonteirosWithoutAnArrayMakesAnEmptyList)
{
    Gerador gerador;
    // Five ids announced and none given: the announced size must not be used to read or to fill
    // the list, yet the kind counts as given.
    EXPECT_EQ(gerador->SetPonteiros(2, 5, nullptr), S_OK);
    ASSERT_NE(gerador->GetPonteiros(2), nullptr);
    EXPECT_TRUE(gerador->GetPonteiros(2)->IsEmpty());
}

// ---- Requested texts ----

namespace {

strTexto Texto(std::int32_t id, const char* texto)
{
    // Zeroed first, so the bytes after the text are defined. snprintf then cuts a text too long
    // for the field and still ends it with a NUL.
    strTexto registro{};
    registro.nIdTexto = id;
    std::snprintf(registro.sTexto, sizeof registro.sTexto, "%s", texto);
    return registro;
}

}   // namespace

TEST(CZTCPGerador, PassaListaDeCampoSolicitadosKeepsOnlyTheLastList)
{
    Gerador gerador;
    std::vector<strTexto> primeira{Texto(1, "Um"), Texto(2, "Dois"), Texto(3, "Três")};
    std::vector<strTexto> segunda{Texto(7, "Sete"), Texto(8, "Oito")};
    gerador->PassaListaDeCampoSolicitados(3, primeira.data());
    gerador->PassaListaDeCampoSolicitados(2, segunda.data());

    const auto textos = gerador->CamposSolicitados();
    ASSERT_EQ(textos.size(), 2u);
    EXPECT_EQ(textos[0].nIdTexto, 7);
    EXPECT_STREQ(textos[0].sTexto, "Sete");
    EXPECT_EQ(textos[1].nIdTexto, 8);
    EXPECT_STREQ(textos[1].sTexto, "Oito");

    // The size is signed, and -1 must be taken as no texts; converted to an unsigned 16-bit number
    // it would be 65535. The array passed is a valid one, so the size alone decides.
    for (std::int16_t tamanho : {std::int16_t{0}, std::int16_t{-1}}) {
        // Refilled on each turn, so the empty result comes from the call under test and not from
        // the turn before.
        gerador->PassaListaDeCampoSolicitados(2, segunda.data());
        gerador->PassaListaDeCampoSolicitados(tamanho, segunda.data());
        EXPECT_TRUE(gerador->CamposSolicitados().empty()) << tamanho;
    }
}

// ---- Records of the parameter methods ----

TEST(CZTCPGerador, ParameterRecordsAreCopiedAsGiven)
{
    Gerador gerador;
    // A seed for each record, so the bytes of one cannot pass for those of another.
    auto filiais = ComPadrao<DEF_FILIAIS_ATIVAS>(1);
    auto dados = ComPadrao<DEF_DADOS_INFORMADOS>(2);
    auto pesquisa = ComPadrao<DCP_REL_PESQUISA>(3);
    auto parametros = ComPadrao<DCP_REL_PARAMETROS>(4);
    gerador->PassaFiliais(&filiais);
    gerador->PassaDadosInformados(&dados);
    gerador->SetParametrosPesquisa(&pesquisa);
    gerador->SetParamFiltroBens(&parametros);
    // Whole records are compared, so a field skipped by the copy fails even though no test names
    // it.
    EXPECT_TRUE(MesmosBytes(gerador->FiliaisAtivas(), filiais));
    EXPECT_TRUE(MesmosBytes(gerador->DadosInformados(), dados));
    EXPECT_TRUE(MesmosBytes(gerador->ParametrosPesquisa(), pesquisa));
    EXPECT_TRUE(MesmosBytes(gerador->ParametrosFiltro(), parametros));

    // No record: the one held stays.
    gerador->PassaFiliais(nullptr);
    gerador->PassaDadosInformados(nullptr);
    gerador->SetParametrosPesquisa(nullptr);
    gerador->SetParamFiltroBens(nullptr);
    EXPECT_TRUE(MesmosBytes(gerador->FiliaisAtivas(), filiais));
    EXPECT_TRUE(MesmosBytes(gerador->DadosInformados(), dados));
    EXPECT_TRUE(MesmosBytes(gerador->ParametrosPesquisa(), pesquisa));
    EXPECT_TRUE(MesmosBytes(gerador->ParametrosFiltro(), parametros));
}

namespace {

// Each of these four concepts asks whether a record type has one given field, which lets the
// assertions below state at compile time that a field is absent.
template <typename T>
concept TemVlrsoc = requires(T r) { r.vlrsoc; };
template <typename T>
concept TemInventTipoAgregado = requires(T r) { r.cInvent_Tipo_Agregado; };
template <typename T>
concept TemLstaBensComVS = requires(T r) { r.cLstaBensComVS; };
template <typename T>
concept TemCamposLivre = requires(T r) { r.cCampos_Livre; };

// Checked on the client's record first: a misspelt field name would make the absence check below
// pass for the wrong reason.
static_assert(TemVlrsoc<DCP_REL_PARAMETROS> && TemInventTipoAgregado<DCP_REL_PARAMETROS> &&
              TemLstaBensComVS<DCP_REL_PARAMETROS> && TemCamposLivre<DCP_REL_PARAMETROS>);
// The converted copy leaves these four out, so the field-by-field test cannot list them.
static_assert(!TemVlrsoc<DCP_REL_PARAMETROS_INTERNO> && !TemInventTipoAgregado<DCP_REL_PARAMETROS_INTERNO> &&
              !TemLstaBensComVS<DCP_REL_PARAMETROS_INTERNO> && !TemCamposLivre<DCP_REL_PARAMETROS_INTERNO>);

// A text into a field of the client's record; the field's pattern bytes stay after its NUL.
template <typename Campo, std::size_t N>
void PoeTexto(Campo (&campo)[N], const char* texto)
{
    // Copies the NUL too, and does not check the width: the caller picks a text that fits the
    // field with its NUL.
    std::memcpy(campo, texto, std::strlen(texto) + 1);
}
// A field filled to its last byte, without a NUL.
template <typename Campo, std::size_t N>
void EncheSemNul(Campo (&campo)[N], char c)
{
    std::memset(campo, c, N);
}

// The text of a field of the converted copy, and whether every byte after its NUL is 0.
template <typename Campo, std::size_t N>
std::pair<std::string, bool> TextoDoCampo(const Campo (&campo)[N])
{
    // Field types vary, hence the template parameter and the view as plain char.
    const auto* bytes = reinterpret_cast<const char*>(campo);
    const std::size_t comprimento = qk::FixedTextLength(bytes, N);
    // A field without a NUL counts as a failure, even before any byte is looked at. For a field of
    // 50 bytes holding 49 letters, the length is 49, byte 49 is 0 and the flag stays true.
    bool zeros = comprimento < N;
    for (std::size_t i = comprimento; i < N; ++i)
        zeros = zeros && bytes[i] == 0;
    return {std::string(bytes, comprimento), zeros};
}

}   // namespace

TEST(CZTCPGerador, SetParamFiltroBensFillsTheConvertedCopyFieldByField)
{
    // The pattern gives the fields contents to compare and leaves leftovers after each text's NUL,
    // which a plain copy of the whole field would carry over.
    auto cliente = ComPadrao<DCP_REL_PARAMETROS>(7);
    PoeTexto(cliente.conteudo, "Conteúdo");
    PoeTexto(cliente.cabeca, "Relatório de bens");
    PoeTexto(cliente.moeda1, "Real");
    PoeTexto(cliente.moeda2, "UFIR");
    PoeTexto(cliente.moeda3, "Dólar");
    // A field without any NUL: reading it as an ordinary C string would run on into the next
    // field.
    EncheSemNul(cliente.moeda4, 'M');
    PoeTexto(cliente.moeda5, "");
    EncheSemNul(cliente.ArqInventario, 'I');
    PoeTexto(cliente.sNomeArqCtbzcao, "cntb0124.DAT");

    Gerador gerador;
    gerador->SetParamFiltroBens(&cliente);
    const DCP_REL_PARAMETROS_INTERNO& interno = gerador->ParametrosInterno();
    const auto* bytesCliente = reinterpret_cast<const unsigned char*>(&cliente);

// Compares one field of the copy with the same field in the client's record, byte by byte, so
// differing declared types do not matter. The widths are asserted because memcmp uses the copy's:
// a narrower field could otherwise pass on its first bytes. The do/while makes each use a single
// statement, and #campo names the field that fails.
#define CAMPO_COPIADO(campo)                                                                                        \
    do {                                                                                                            \
        static_assert(sizeof interno.campo == sizeof(DCP_REL_PARAMETROS::campo));                                  \
        EXPECT_EQ(0, std::memcmp(&interno.campo, bytesCliente + offsetof(DCP_REL_PARAMETROS, campo),                \
                                 sizeof interno.campo))                                                             \
            << #campo;                                                                                              \
    } while (0)

    // Every copied field needs a line of its own; one added to both records goes unchecked until
    // it is listed here. The text fields are absent because their copies differ from the client's
    // bytes after the NUL.
    CAMPO_COPIADO(BEM_INI);
    CAMPO_COPIADO(BEM_FIM);
    CAMPO_COPIADO(ESP_INI);
    CAMPO_COPIADO(ESP_FIM);
    CAMPO_COPIADO(DT_CALCULO);
    CAMPO_COPIADO(datfim);
    CAMPO_COPIADO(datini);
    CAMPO_COPIADO(datfimt);
    CAMPO_COPIADO(datinit);
    CAMPO_COPIADO(ordem_quebra);
    CAMPO_COPIADO(imp_toda_desc);
    CAMPO_COPIADO(imprime_bem);
    CAMPO_COPIADO(totcon);
    CAMPO_COPIADO(aprtot);
    CAMPO_COPIADO(calcul);
    CAMPO_COPIADO(valori);
    CAMPO_COPIADO(decret);
    CAMPO_COPIADO(lautec);
    CAMPO_COPIADO(coresp);
    CAMPO_COPIADO(adicao);
    CAMPO_COPIADO(reldat);
    CAMPO_COPIADO(bemvto);
    CAMPO_COPIADO(bemvpa);
    CAMPO_COPIADO(bembto);
    CAMPO_COPIADO(bembpa);
    CAMPO_COPIADO(bemtra);
    CAMPO_COPIADO(bemdes);
    CAMPO_COPIADO(bemagl);
    CAMPO_COPIADO(bensdrep);
    CAMPO_COPIADO(tipcab);
    CAMPO_COPIADO(bvalorAquis);
    CAMPO_COPIADO(credito);
    CAMPO_COPIADO(debito);
    CAMPO_COPIADO(MOCorrente);
    CAMPO_COPIADO(dcalde);
    CAMPO_COPIADO(dcalat);
    CAMPO_COPIADO(listar_codigo_conta);
    CAMPO_COPIADO(listar_classificacao_conta);
    CAMPO_COPIADO(forma_de_apresentacao);
    CAMPO_COPIADO(m_shUsuario);
    CAMPO_COPIADO(m_NumeroSecao);
    CAMPO_COPIADO(pesquisa);
    CAMPO_COPIADO(composicao_conta);
    CAMPO_COPIADO(sUFIR);
    CAMPO_COPIADO(mParam_Sort);
    CAMPO_COPIADO(trans_saida);
    CAMPO_COPIADO(trans_entrada);
    CAMPO_COPIADO(Nivel);
    CAMPO_COPIADO(iNivelG);
    CAMPO_COPIADO(BensAtivos);
    CAMPO_COPIADO(iQtdMoedas);
    CAMPO_COPIADO(Agrupa);
    CAMPO_COPIADO(uFiltro);
    CAMPO_COPIADO(tipoTransferencia);
    CAMPO_COPIADO(TipoFilial);
    CAMPO_COPIADO(TipoEmissao);
    CAMPO_COPIADO(Filial);
    CAMPO_COPIADO(cQuebrarBensPorFilial);
#undef CAMPO_COPIADO

    // Texts: up to their NUL, the rest of the field zero; a field without a NUL is cut to
    // its width less one.
    const struct {
        const char* campo;
        std::pair<std::string, bool> texto;
        std::string esperado;
    } textos[] = {
        {"conteudo", TextoDoCampo(interno.conteudo), "Conteúdo"},
        {"cabeca", TextoDoCampo(interno.cabeca), "Relatório de bens"},
        {"moeda1", TextoDoCampo(interno.moeda1), "Real"},
        {"moeda2", TextoDoCampo(interno.moeda2), "UFIR"},
        {"moeda3", TextoDoCampo(interno.moeda3), "Dólar"},
        {"moeda4", TextoDoCampo(interno.moeda4), std::string(49, 'M')},
        {"moeda5", TextoDoCampo(interno.moeda5), ""},
        {"ArqInventario", TextoDoCampo(interno.ArqInventario), std::string(14, 'I')},
        {"sNomeArqCtbzcao", TextoDoCampo(interno.sNomeArqCtbzcao), "cntb0124.DAT"},
    };
    // `first` is the text and `second` tells whether the rest of the field is zero. ArqInventario,
    // filled to the brim by the client, comes back as 14 letters and a NUL in a field of 15 bytes.
    for (const auto& t : textos) {
        EXPECT_EQ(t.texto.first, t.esperado) << t.campo;
        EXPECT_TRUE(t.texto.second) << t.campo << ": bytes after the text";
    }
}

// ---- Lifecycle ----

namespace {

// Gives the object something in every list, record and id list it keeps.
void EncheTudo(CZTCPGerador& gerador)
{
    // The sizes used here are repeated in the lifecycle tests: they give the counts 3, 2, 3 and 1
    // that the Finaliza test expects, so both places change together.
    auto registros = std::vector{ComPadrao<DCP_REL_REGISTRO_CONTA>(1), ComPadrao<DCP_REL_REGISTRO_CONTA>(2),
                                 ComPadrao<DCP_REL_REGISTRO_CONTA>(3)};
    std::vector<_RegPosicao> posicoes{{1}, {2}, {3}};
    gerador.SetRegistroConta(3, registros.data());
    gerador.SetRegistroPosicoes(3, posicoes.data());
    // Only the first two of the three records, so that the managerial count differs from the
    // accounts' count.
    gerador.SetRegistroGerencial(2, registros.data());
    gerador.SetRegistroPosicoesGerencial(2, posicoes.data());
    gerador.SetPosicoesEspecies(3, posicoes.data());
    gerador.SetRegistroPosicoesBens(1, posicoes.data());
    std::vector<strTexto> textos{Texto(1, "Um")};
    gerador.PassaListaDeCampoSolicitados(1, textos.data());
    // Kind 1 with the ids 4 and 5, which the Inicializa test expects to find again.
    std::uint32_t ids[] = {4, 5};
    gerador.SetPonteiros(1, 2, ids);
    auto filiais = ComPadrao<DEF_FILIAIS_ATIVAS>(1);
    auto dados = ComPadrao<DEF_DADOS_INFORMADOS>(2);
    auto pesquisa = ComPadrao<DCP_REL_PESQUISA>(3);
    auto parametros = ComPadrao<DCP_REL_PARAMETROS>(4);
    gerador.PassaFiliais(&filiais);
    gerador.PassaDadosInformados(&dados);
    gerador.SetParametrosPesquisa(&pesquisa);
    gerador.SetParamFiltroBens(&parametros);
}

// Array lengths in the order of Metodo, the same as in CasoLista::comprimentos.
std::array<std::uint32_t, 6> Comprimentos(const CZTCPGerador& gerador)
{
    return {gerador.RegistrosConta().nElementos,     gerador.PosicoesConta().nElementos,
            gerador.RegistrosGerencial().nElementos, gerador.PosicoesGerencial().nElementos,
            gerador.PosicoesEspecies().nElementos,   gerador.PosicoesBens().nElementos};
}

// Counts in the order accounts, managerial, species, assets, as in CasoLista::contagens.
std::array<std::uint32_t, 4> Contagens(const CZTCPGerador& gerador)
{
    return {gerador.Contagem(ContagemLista::Contas), gerador.Contagem(ContagemLista::Gerencial),
            gerador.Contagem(ContagemLista::Especies), gerador.Contagem(ContagemLista::Bens)};
}

// Compares with a value-initialised record, so a single byte left from the old contents is enough
// to fail.
template <typename T>
bool Zerado(const T& registro)
{
    return MesmosBytes(registro, T{});
}

}   // namespace

// Inicializa clears the lists, the counts, the records and three error words, but leaves two
// things alone: the id lists given through SetPonteiros and nLocalErro. A client may therefore
// give its ids before calling it.
TEST(CZTCPGerador, InicializaReleasesWhatTheObjectHolds)
{
    Gerador gerador;
    EncheTudo(*gerador.operator->());
    // These words live outside the object. They start with values other than the ones expected
    // afterwards, so a reset that does nothing cannot pass.
    hrUltimo = E_FAIL;
    nErroRelatorio = 305;
    nErroSO = 2;
    nLocalErro = 17;

    EXPECT_EQ(gerador->Inicializa(), S_OK);

    // Lists released (AddressSanitizer reports them if dropped instead), counts 0.
    EXPECT_EQ(Comprimentos(*gerador.operator->()), (std::array<std::uint32_t, 6>{}));
    EXPECT_EQ(Contagens(*gerador.operator->()), (std::array<std::uint32_t, 4>{}));
    EXPECT_TRUE(gerador->CamposSolicitados().empty());
    // Records zeroed.
    EXPECT_TRUE(Zerado(gerador->FiliaisAtivas()));
    EXPECT_TRUE(Zerado(gerador->DadosInformados()));
    EXPECT_TRUE(Zerado(gerador->ParametrosPesquisa()));
    EXPECT_TRUE(Zerado(gerador->ParametrosFiltro()));
    // The converted copy has to be cleared along with the client's record, or it would go on
    // describing the previous request. One number and the first byte of one text are sampled.
    EXPECT_EQ(gerador->ParametrosInterno().BEM_INI, 0u);
    EXPECT_EQ(gerador->ParametrosInterno().cabeca[0], 0);
    // The context is empty and points to the object's variable memory.
    EXPECT_EQ(gerador->Contexto().pMemorias, &gerador->Memorias());
    EXPECT_EQ(gerador->Contexto().pCampos, nullptr);
    EXPECT_EQ(gerador->Contexto().nCampos, 0);
    // The id lists are not Inicializa's.
    EXPECT_EQ(Ids(gerador->GetPonteiros(1)), (std::vector<std::uint32_t>{4, 5}));
    // Error words of a request back to 0; the data layer's site number stays.
    EXPECT_EQ(hrUltimo, S_OK);
    EXPECT_EQ(nErroRelatorio, 0);
    EXPECT_EQ(nErroSO, 0u);
    EXPECT_EQ(nLocalErro, 17);
    // Inicializa does not clear this word, so the test does it, to keep 17 from reaching the tests
    // that run after it in the same process.
    nLocalErro = 0;
}

// Finaliza differs from Inicializa in two ways: it also removes the id lists, and it leaves the
// four counts as they were. Readers must therefore go by Utilizaveis() or Elementos(), not by
// Contagem() alone.
TEST(CZTCPGerador, FinalizaReleasesTheListsAndKeepsTheCounts)
{
    Gerador gerador;
    EncheTudo(*gerador.operator->());

    // The second turn calls Finaliza on an object with nothing left to release. It must give the
    // same result and free nothing twice.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_EQ(gerador->Finaliza(), S_OK);
        EXPECT_EQ(Comprimentos(*gerador.operator->()), (std::array<std::uint32_t, 6>{}));
        // The counts come from the sizes in EncheTudo. With 3 accounts counted and an array of
        // length 0, the usable part is min(0, 3) = 0.
        EXPECT_EQ(Contagens(*gerador.operator->()), (std::array<std::uint32_t, 4>{3, 2, 3, 1}));
        // The counts still stand, but a reader finds no element.
        EXPECT_TRUE(gerador->RegistrosConta().Elementos().empty());
        EXPECT_TRUE(gerador->PosicoesEspecies().Elementos().empty());
        EXPECT_TRUE(gerador->CamposSolicitados().empty());
        // Null, not an empty list: the kind itself is gone.
        EXPECT_EQ(gerador->GetPonteiros(1), nullptr);
    }

    // The object stays usable after Finaliza.
    std::vector<_RegPosicao> posicoes{{42}};
    gerador->SetRegistroPosicoesBens(1, posicoes.data());
    EXPECT_EQ(gerador->PosicoesBens().Elementos()[0].nPosicao, 42u);
}

TEST(CZTCPGerador, ReleaseWithoutFinalizaFreesEverything)
{
    // AddressSanitizer's leak check fails the program if anything held is dropped.
    Gerador gerador;
    // There is no assertion to follow: the wrapper's destructor drops the only reference at the
    // end of the test, and the object has to free its lists, texts and ids by itself.
    EncheTudo(*gerador.operator->());
}

TEST(ErrosGerador, ARequestResetsThreeWords)
{
    // All four words get values other than zero, so the three that change and the one that stays
    // can be told apart.
    hrUltimo = E_FAIL;
    nErroRelatorio = 2;
    nErroSO = 5;
    nLocalErro = 9;
    ZeraErrosRequisicao();
    EXPECT_EQ(hrUltimo, S_OK);
    EXPECT_EQ(nErroRelatorio, 0);
    EXPECT_EQ(nErroSO, 0u);
    // Keeps its 9: a request does not own this word, and whoever needs it at 0 has to clear it, as
    // the next line does for the tests that follow.
    EXPECT_EQ(nLocalErro, 9);
    nLocalErro = 0;
}
