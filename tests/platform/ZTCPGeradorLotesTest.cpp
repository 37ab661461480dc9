// The output files of IZTCPGerador in batches, at the proxy and the stub themselves: bytes of
// any shape from the other side never crash either, and a well-formed exchange gives the
// client exactly the calls the object ran.
#include "idl/gerador/IZTCPGerador.h"
#include "idl/gerador/ZTCPGeradorPS.h"
#include "platform/com/ComObject.h"
#include "platform/com/Proxy.h"
#include "tests/platform/comserver/TrechosRoteiro.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using qk::com::MarshalReader;
using qk::com::MarshalWriter;

// A proxy owner that answers every call with the bytes a test gives, and keeps what it sent.
class DonoSimulado final : public qk::com::ProxyOwner {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CallRemote(const IID&, std::uint32_t slot, const std::vector<std::uint8_t>& args,
                       std::vector<std::uint8_t>& results) override
    {
        slots.push_back(slot);
        argumentos.push_back(args);
        results = resposta;
        return hr;
    }

    std::vector<std::uint8_t> resposta;
    HRESULT hr = S_OK;
    std::vector<std::uint32_t> slots;
    std::vector<std::vector<std::uint8_t>> argumentos;
};

// Bounded fuzz of both sides: random replies to the proxy's batch, random arguments to the
// stub's batch and give-back slots.
TEST(ZTCPGeradorLotes, BytesOfAnyShapeNeverCrashEitherSide)
{
    const auto marshaler = qk::com::FindInterfaceMarshaler(IID_IZTCPGerador);
    ASSERT_TRUE(marshaler);
    std::mt19937 gerador(20261215);
    auto objeto = qk::com::MakeComObject<qk::test::CTrechosRoteiro>();
    strBuffer configuracao{};
    std::snprintf(configuracao.sBuffer1, sizeof configuracao.sBuffer1, "%d 0 0", 300 * 1019 + 5);
    ASSERT_EQ(objeto->GravarArquivo(configuracao), S_OK);
    IZTCPGerador* itf = objeto.Get();
    for (int rodada = 0; rodada < 3000; ++rodada) {
        std::vector<std::uint8_t> bytes(gerador() % 2200);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(gerador());
        // A plausible head now and then: a count of calls and a call's size.
        if (bytes.size() >= 8 && rodada % 3 == 0) {
            const std::uint32_t chamadas = gerador() % 4;
            std::memcpy(bytes.data(), &chamadas, 4);
            const std::uint32_t tamanho = rodada % 2 ? ztcpgerador_ps::kResultadosTrecho : gerador() % 3000;
            if (bytes.size() >= 12)
                std::memcpy(bytes.data() + 8, &tamanho, 4);
        }
        DonoSimulado dono;
        dono.resposta = bytes;
        auto proxy = marshaler->makeProxy(dono);
        auto* cliente = static_cast<IZTCPGerador*>(proxy->Interface());
        std::int16_t retorno = 0;
        std::uint32_t erro = 0;
        std::int32_t fim = 0;
        strBuffer buffer{};
        for (int i = 0; i < 3; ++i)
            cliente->CopiaArquivoImpresso(&retorno, &erro, &buffer, &fim, 0);
        cliente->Finaliza();

        for (const std::uint32_t slot : {ztcpgerador_ps::kLote + 12, ztcpgerador_ps::kLote + 28, ztcpgerador_ps::kDevolve}) {
            std::vector<std::uint8_t> resultados;
            MarshalReader leitor(bytes);
            MarshalWriter escritor(resultados);
            marshaler->invoke(itf, slot, leitor, escritor);
        }
    }
}

// A batch the stub answers is taken call by call: the proxy sends one message for the calls
// it holds, and the first call of another method gives the ones left back.
TEST(ZTCPGeradorLotes, TheProxyAnswersFromTheBatchAndGivesTheRestBack)
{
    const auto marshaler = qk::com::FindInterfaceMarshaler(IID_IZTCPGerador);
    ASSERT_TRUE(marshaler);
    auto objeto = qk::com::MakeComObject<qk::test::CTrechosRoteiro>();
    strBuffer configuracao{};
    std::snprintf(configuracao.sBuffer1, sizeof configuracao.sBuffer1, "%d 0 0", 10 * 1019 + 5);
    ASSERT_EQ(objeto->GravarArquivo(configuracao), S_OK);

    // The stub's answer to the proxy's first call: calls 1 to 10, the 11th (the end) not run.
    std::vector<std::uint8_t> pedido(sizeof(std::int32_t), 0);   // lMapeamento 0
    const std::uint32_t maximo = ztcpgerador_ps::kTrechosPorLote;
    pedido.insert(pedido.end(), reinterpret_cast<const std::uint8_t*>(&maximo),
                  reinterpret_cast<const std::uint8_t*>(&maximo) + 4);
    DonoSimulado dono;
    {
        MarshalReader leitor(pedido);
        MarshalWriter escritor(dono.resposta);
        ASSERT_EQ(marshaler->invoke(objeto.Get(), ztcpgerador_ps::kLote + 12, leitor, escritor), S_OK);
    }
    std::uint32_t chamadas = 0;
    std::memcpy(&chamadas, dono.resposta.data(), 4);
    EXPECT_EQ(chamadas, 10u) << "the call that ends the file is not run ahead";
    EXPECT_EQ(dono.resposta.size(), 4 + 10 * (8 + ztcpgerador_ps::kResultadosTrecho));

    auto proxy = marshaler->makeProxy(dono);
    auto* cliente = static_cast<IZTCPGerador*>(proxy->Interface());
    const std::string conteudo = qk::test::CTrechosRoteiro::Conteudo(10 * 1019 + 5);
    for (int i = 0; i < 4; ++i) {
        std::int16_t retorno = -1;
        std::uint32_t erro = 1;
        std::int32_t fim = -1;
        strBuffer buffer{};
        ASSERT_EQ(cliente->CopiaArquivoImpresso(&retorno, &erro, &buffer, &fim, 0), S_OK);
        EXPECT_EQ(retorno, 0);
        EXPECT_EQ(fim, 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&buffer), 1019), conteudo.substr(i * 1019, 1019));
    }
    EXPECT_EQ(dono.slots, (std::vector<std::uint32_t>{ztcpgerador_ps::kLote + 12})) << "one round trip for four calls";
    dono.resposta.clear();
    EXPECT_EQ(cliente->Finaliza(), S_OK);
    ASSERT_EQ(dono.slots.size(), 3u);
    EXPECT_EQ(dono.slots[1], ztcpgerador_ps::kDevolve);
    // The printed report's stream (0) and the six calls the client did not take.
    EXPECT_EQ(dono.argumentos[1], (std::vector<std::uint8_t>{0, 6, 0, 0, 0}));
    EXPECT_EQ(dono.slots[2], 14u);   // Finaliza
}

}   // namespace
