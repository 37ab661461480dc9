/*
 * Drives the helper-server calls of the framework against a server that records what reaches it.
 * The fixture registers the servers and empties the record; a test may then inject failures by
 * class and slot, and compares the result, the recorded calls and the pauses between tries. A call
 * that meets an injected failure is not recorded, so the record tells which calls got through.
 * Injected failures and the record live outside the fixture, so TearDown clears them to keep the
 * tests independent.
 */
#include "framework/SysUtil.h"

#include "TestSupport.h"
#include "platform/com/Activation.h"
#include "suite/ServidorAuxiliar.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qk::suite::ChamadaAuxiliar;
using qk::suite::ChamadasServidorAuxiliar;

constexpr HRESULT kInacessivelAuxiliar = RPC_S_SERVER_UNAVAILABLE_HR;

class ServidorAuxiliarTest : public ::testing::Test {
protected:
    // Both hooks capture this fixture and append to its vectors, so they may run only while it
    // lives. The sleep hook turns each wait into a number that a test can compare.
    void SetUp() override
    {
        qk::suite::RegistraServidores();
        qk::suite::LimpaChamadasServidorAuxiliar();
        qk::platform::SetSleepHook([this](DWORD ms) { pausas.push_back(ms); });
        qk::platform::SetEventLogHook(
            [this](const std::string&, WORD, DWORD id, const std::string&) { eventos.push_back(id); });
    }
    void TearDown() override
    {
        qk::suite::ClearCallFailures();
        qk::com::ClearCreateFailures();
        // One test has removed the servers itself by now, so a second removal must do no harm.
        qk::suite::RemoveServidores();
        qk::suite::LimpaChamadasServidorAuxiliar();
    }

    CQKServidorAuxiliarPtr Cria()
    {
        // An ASSERT needs a void function, so a failed creation is only reported here and the
        // caller has to check the pointer.
        CQKServidorAuxiliarPtr servidor;
        EXPECT_EQ(QKCreateHelperServer(servidor, CLSID_ServidorAuxiliar, nullptr, CLSCTX_ALL, 3), S_OK);
        return servidor;
    }

    qk::test::RegistryFixture registro;
    qk::test::HookGuard hooks;
    std::vector<DWORD> pausas;
    std::vector<DWORD> eventos;
};

TEST_F(ServidorAuxiliarTest, SendTextSendsText1ThenTheNumberTheSettingsAndText2CutTo79)
{
    // Slot 3 carries the first text without numbers, slot 7 the second text with five. Only the
    // first of the five comes from the caller, 42 here and -1 below; the other four stay the same.
    const std::string longo(100, 'x');
    EXPECT_EQ(QKHelperSendText("Importação", 42, longo.c_str()), S_OK);
    const std::vector<ChamadaAuxiliar> esperadas = {
        {3, "Importação", {}},
        {7, std::string(79, 'x'), {42, 0, 15, 65, 80}},
    };
    EXPECT_EQ(ChamadasServidorAuxiliar(), esperadas);

    qk::suite::LimpaChamadasServidorAuxiliar();
    // Null texts do not stop the sending: both calls are made, with empty strings.
    EXPECT_EQ(QKHelperSendText(nullptr, -1, nullptr), S_OK);
    const std::vector<ChamadaAuxiliar> vazias = {{3, "", {}}, {7, "", {-1, 0, 15, 65, 80}}};
    EXPECT_EQ(ChamadasServidorAuxiliar(), vazias);
}

TEST_F(ServidorAuxiliarTest, SendValueSendsTheSixNumbersAsOneBlock)
{
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so its
    // negation would have a wider type. Both ends of the range must arrive unchanged.
    EXPECT_EQ(QKHelperSendValue("valor", 1, -2, 3, 2147483647, -2147483647 - 1, -6), S_OK);
    EXPECT_EQ(QKHelperSendValueEx("valorEx", 1, 2, 3, 4, 5, 32767, 8, -9), S_OK);
    const std::vector<ChamadaAuxiliar> esperadas = {
        {3, "valor", {}},
        {14, "", {1, -2, 3, 2147483647, -2147483647 - 1, -6}},
        {3, "valorEx", {}},
        {15, "", {1, 2, 3, 4, 5, 32767, 8, -9}},
    };
    EXPECT_EQ(ChamadasServidorAuxiliar(), esperadas);
}

// These wrappers give three calls with different parameters one signature, so that the table below
// can hold them as plain function pointers.
HRESULT EnviaTexto() { return QKHelperSendText("t", 1, "u"); }
HRESULT EnviaValor() { return QKHelperSendValue("t", 1, 2, 3, 4, 5, 6); }
HRESULT EnviaValorEx() { return QKHelperSendValueEx("t", 1, 2, 3, 4, 5, 6, 7, 8); }

TEST_F(ServidorAuxiliarTest, FailuresOfCreationAndOfText1AreTheResultAndTheLastCallsAreNot)
{
    struct Case {
        const char* descricao;
        HRESULT (*envia)();
        int slotFalho;   // 0: the creation fails
        HRESULT falha;
        HRESULT resultado;
        std::vector<int> slotsChegados;
    };
    // Only a negative HRESULT of the first text stops the sending. A positive 5 there still lets
    // slot 7 be called and comes back as 0. Whatever the last call answers, the result is S_OK,
    // and the record holds just the 3 that preceded it.
    const Case cases[] = {
        {"creation, text", &EnviaTexto, 0, E_OUTOFMEMORY, E_OUTOFMEMORY, {}},
        {"creation, value", &EnviaValor, 0, E_OUTOFMEMORY, E_OUTOFMEMORY, {}},
        {"creation, valueEx", &EnviaValorEx, 0, E_OUTOFMEMORY, E_OUTOFMEMORY, {}},
        {"text1 of text", &EnviaTexto, 3, E_ACCESSDENIED, E_ACCESSDENIED, {}},
        {"text1 of value", &EnviaValor, 3, E_FAIL, E_FAIL, {}},
        {"text1 of valueEx", &EnviaValorEx, 3, E_FAIL, E_FAIL, {}},
        {"text1 positive", &EnviaTexto, 3, 5, 0, {7}},
        {"text2", &EnviaTexto, 7, E_FAIL, S_OK, {3}},
        {"text2 positive", &EnviaTexto, 7, 5, S_OK, {3}},
        {"value", &EnviaValor, 14, E_FAIL, S_OK, {3}},
        {"valueEx", &EnviaValorEx, 15, E_FAIL, S_OK, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descricao);
        // The record outlives a pass of the loop, so without this the calls of earlier cases would
        // be counted again.
        qk::suite::LimpaChamadasServidorAuxiliar();
        if (c.slotFalho == 0) {
            qk::com::InjectCreateFailure(CLSID_ServidorAuxiliar, 1, c.falha);
        } else {
            qk::suite::InjectCallFailure(CLSID_ServidorAuxiliar, c.slotFalho, 1, c.falha);
        }
        EXPECT_EQ(c.envia(), c.resultado);
        std::vector<int> chegados;
        for (const ChamadaAuxiliar& chamada : ChamadasServidorAuxiliar())
            chegados.push_back(chamada.slot);
        EXPECT_EQ(chegados, c.slotsChegados);
    }
    EXPECT_TRUE(pausas.empty()) << "no failure above is worth a retry";
}

TEST_F(ServidorAuxiliarTest, CreationOfAnUnregisteredServerIsTheResultWithAnEvent)
{
    qk::suite::RemoveServidores();
    EXPECT_EQ(QKHelperSendText("t", 1, "u"), REGDB_E_CLASSNOTREG);
    // The event id is the HRESULT itself as an unsigned number, and the list must hold exactly
    // one.
    EXPECT_EQ(eventos, std::vector<DWORD>{static_cast<DWORD>(REGDB_E_CLASSNOTREG)})
        << "the creation reports its final failure";
}

TEST_F(ServidorAuxiliarTest, CreationWaitsOutAnUnreachableServer)
{
    // Two failures cost two pauses of 500 ms and the third try succeeds. The two recorded calls
    // are then the first text and the six numbers.
    qk::com::InjectCreateFailure(CLSID_ServidorAuxiliar, 2, kInacessivelAuxiliar);
    EXPECT_EQ(QKHelperSendValue("t", 1, 2, 3, 4, 5, 6), S_OK);
    EXPECT_EQ(pausas, (std::vector<DWORD>{500, 500}));
    EXPECT_EQ(ChamadasServidorAuxiliar().size(), 2u);
}

TEST_F(ServidorAuxiliarTest, CallWithRetryRepeatsOnlyWhileTheServerIsUnreachable)
{
    struct Case {
        const char* descricao;
        int falhas;
        HRESULT falha;
        HRESULT resultado;
        std::size_t pausas;
        bool chegou;   // a call reached the server
    };
    // The limit is 400 calls with a pause between two calls, not after the last. So 399 failures
    // give 399 pauses and a success, while 400 failures give the same 399 pauses and the failure
    // itself as the result.
    const Case cases[] = {
        {"at once", 0, S_OK, S_OK, 0, true},
        {"three unreachable", 3, kInacessivelAuxiliar, S_OK, 3, true},
        {"399 unreachable: the 400th call succeeds", 399, kInacessivelAuxiliar, S_OK, 399, true},
        {"400 unreachable: no 401st call", 400, kInacessivelAuxiliar, kInacessivelAuxiliar, 399, false},
        {"other failure: no repeat", 1, E_FAIL, E_FAIL, 0, false},
        {"positive result: no repeat", 1, 7, 7, 0, false},
    };
    CQKServidorAuxiliarPtr servidor = Cria();
    ASSERT_TRUE(servidor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descricao);
        qk::suite::LimpaChamadasServidorAuxiliar();
        pausas.clear();
        qk::suite::InjectCallFailure(CLSID_ServidorAuxiliar, 4, c.falhas, c.falha);
        EXPECT_EQ(QKCallWithRetry(servidor.Get(), 11, -12), c.resultado);
        EXPECT_EQ(pausas.size(), c.pausas);
        for (const DWORD pausa : pausas)
            ASSERT_EQ(pausa, 500u);
        const std::vector<ChamadaAuxiliar> chegadas =
            c.chegou ? std::vector<ChamadaAuxiliar>{{4, "", {11, -12}}} : std::vector<ChamadaAuxiliar>{};
        EXPECT_EQ(ChamadasServidorAuxiliar(), chegadas);
        // Every injected failure was used up: the next call reaches the server.
        EXPECT_EQ(servidor->Executa(1, 2), S_OK);
        qk::suite::ClearCallFailures();
    }
    // Without a server there is nothing to repeat, and the null pointer is answered with
    // E_POINTER.
    EXPECT_EQ(QKCallWithRetry(nullptr, 1, 2), E_POINTER);
}

}   // namespace
