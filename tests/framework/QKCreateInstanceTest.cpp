/*
 * Drives QKCreateInstance and CQKComPtr::CreateInstance against a class registered in the process,
 * with creation failures injected in front of it. The sleep and event log hooks append to two
 * vectors of the fixture, so a test can compare pauses, events and their relative order with what
 * it expects. CServidorTeste counts its objects, from which Chamadas works out how many creation
 * calls were made. An injection must come before the call under test, and Chamadas after it, since
 * counting uses up the failures left over.
 */
#include "TestSupport.h"
#include "framework/QKCreateInstance.h"

#include "framework/QKRemoteServer.h"
#include "framework/QKReportEvent.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr HRESULT kInacessivelCriacao = RPC_S_SERVER_UNAVAILABLE_HR;   // 0x800706BA

struct ITesteServidor : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{5B0E0001-8C1D-4E2F-9A3B-4C5D6E7F8091}");
    virtual HRESULT Numero(LONG* numero) = 0;

protected:
    // Protected and not virtual: a holder of the interface cannot delete the object and has to
    // give it up through Release.
    ~ITesteServidor() = default;
};

constexpr CLSID kClasse = qk::MakeGuid("{5B0E1000-8C1D-4E2F-9A3B-4C5D6E7F8091}");

class CServidorTeste : public qk::com::ComObject<CServidorTeste, ITesteServidor> {
public:
    // Objects number themselves from 1 after each reset of criados, so Numero tells which creation
    // produced an object; a failed creation takes no number.
    CServidorTeste() : numero_(++criados) { ++vivos; }
    ~CServidorTeste() override { --vivos; }
    HRESULT Numero(LONG* numero) override
    {
        *numero = numero_;
        return S_OK;
    }

    // Not reset between tests: it has to fall back to 0 by itself, which TearDown checks after the
    // test's local holders are gone.
    static inline std::atomic<int> vivos{0};
    static inline std::atomic<int> criados{0};

private:
    LONG numero_;
};

struct EventoEsperado {
    WORD tipo;
    HRESULT hr;
    std::string texto;
    int pausasAntes;   // pauses made before the event was written
};

class QKCreateInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CServidorTeste::criados = 0;
        qk::com::RegisterBuiltInClass(kClasse, &qk::com::CreateInstanceOf<CServidorTeste>);
        qk::com::ClearRecordedSecurity();
        qk::platform::SetSleepHook([this](DWORD ms) { pausas.push_back(ms); });
        qk::platform::SetEventLogHook([this](const std::string& fonte, WORD tipo, DWORD id, const std::string& texto) {
            // The number of pauses so far places the event in the sequence: 1 means after the
            // first pause and before the second.
            eventos.push_back({fonte, tipo, id, texto, static_cast<int>(pausas.size())});
        });
    }
    void TearDown() override
    {
        qk::com::UnregisterBuiltInClass(kClasse);
        qk::com::ClearCreateFailures();
        qk::com::ClearRecordedSecurity();
        qk::framework::SetPingProgram({});
        EXPECT_EQ(CServidorTeste::vivos, 0) << "an object outlived its last reference";
    }

    // Creation calls made since the injection of `injetadas` failures of `hr`: the failures
    // used up plus the objects made. (Uses up what was left of the injection.)
    int Chamadas(HRESULT hr, int injetadas)
    {
        // Read before the loop, because the creation that ends the loop makes one more object.
        // With 2 failures injected and both used, criados is 1 and restantes stays 0, giving 2 - 0
        // + 1 = 3 calls. With 3 injected and one used, two are left and no object was made: 3 - 2
        // + 0 = 1.
        const int feitos = CServidorTeste::criados;
        int restantes = 0;
        for (; restantes <= injetadas; ++restantes) {
            qk::com::ComPtr<ITesteServidor> p;
            if (CoCreateInstance(kClasse, nullptr, CLSCTX_ALL, ITesteServidor::iid, p.ReleaseAndGetVoidAddress()) != hr)
                break;
        }
        return injetadas - restantes + feitos;
    }

    void ConfereEventos(const std::vector<EventoEsperado>& esperados)
    {
        ASSERT_EQ(eventos.size(), esperados.size());
        for (std::size_t i = 0; i < esperados.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(eventos[i].fonte, "QK Sistemas");
            EXPECT_EQ(eventos[i].tipo, esperados[i].tipo);
            EXPECT_EQ(eventos[i].id, static_cast<DWORD>(esperados[i].hr));
            EXPECT_EQ(eventos[i].texto, esperados[i].texto + QKEventDetail(kClasse, esperados[i].hr));
            EXPECT_EQ(eventos[i].pausasAntes, esperados[i].pausasAntes);
        }
    }

    struct Evento {
        std::string fonte;
        WORD tipo;
        DWORD id;
        std::string texto;
        int pausasAntes;
    };

    qk::test::HookGuard hooks;
    qk::test::RegistryFixture registro;   // empty: the class has no remote server
    std::vector<DWORD> pausas;
    std::vector<Evento> eventos;
};

const std::string kPrimeiraFalhou = "\n\nA primeira tentativa de instanciar o servidor falhou";
const std::string kSemIp = "Falta informar o IP";
const std::string kErro = "\n\nErro instanciando servidor";
// The number is that of the failures, not of the calls: success on the third call reads "na vez
// 2".
std::string NaVez(int vez) { return "Instancia estabelecida com sucesso na vez " + std::to_string(vez); }

TEST_F(QKCreateInstanceTest, TriesPausesAndEventsByFlags)
{
    struct Caso {
        const char* nome;
        // In the rows below, 3 repeats an unreachable server and writes the events, 2 repeats but
        // omits the failure events, 1 writes the error without repeating, and 0 does neither.
        // E_INVALIDARG is tried once more at once, without a pause, under 0 and 3 alike.
        DWORD flags;
        HRESULT falha;
        int falhas;   // creations that fail before the server answers
        HRESULT resultado;
        int chamadas;
        std::size_t pausas;   // of 500 ms each
        std::vector<EventoEsperado> eventos;
    };
    // Both events belong to the second failure: one pause has passed, and a success on the second
    // try writes neither.
    const EventoEsperado primeiraFalhou{EVENTLOG_WARNING_TYPE, kInacessivelCriacao, kPrimeiraFalhou, 1};
    const EventoEsperado ping{EVENTLOG_ERROR_TYPE, kInacessivelCriacao, kSemIp, 1};
    // clang-format off
    const Caso casos[] = {
        {"flags 0, unreachable: one call",    0, kInacessivelCriacao, 3, kInacessivelCriacao, 1, 0, {}},
        {"flags 3, first try",                3, kInacessivelCriacao, 0, S_OK,         1, 0, {}},
        {"flags 3, second try",               3, kInacessivelCriacao, 1, S_OK,         2, 1, {}},
        {"flags 3, third try",                3, kInacessivelCriacao, 2, S_OK,         3, 2,
         {primeiraFalhou, ping, {EVENTLOG_WARNING_TYPE, S_OK, NaVez(2), 2}}},
        {"flags 2, third try",                2, kInacessivelCriacao, 2, S_OK,         3, 2,
         {{EVENTLOG_WARNING_TYPE, S_OK, NaVez(2), 2}}},
        {"flags 2, fifth try",                2, kInacessivelCriacao, 4, S_OK,         5, 4,
         {{EVENTLOG_WARNING_TYPE, S_OK, NaVez(4), 4}}},
        {"flags 1, unreachable: no repeat",   1, kInacessivelCriacao, 3, kInacessivelCriacao, 1, 0,
         {{EVENTLOG_ERROR_TYPE, kInacessivelCriacao, kErro, 0}}},
        {"flags 3, other failure: no repeat", 3, E_FAIL,       2, E_FAIL,       1, 0,
         {{EVENTLOG_ERROR_TYPE, E_FAIL, kErro, 0}}},
        {"flags 0, invalid argument once",    0, E_INVALIDARG, 1, S_OK,         2, 0, {}},
        {"flags 3, invalid argument again",   3, E_INVALIDARG, 3, E_INVALIDARG, 2, 0,
         {{EVENTLOG_ERROR_TYPE, E_INVALIDARG, kErro, 0}}},
    };
    // clang-format on
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pausas.clear();
        eventos.clear();
        // Chamadas may have made an object while counting the previous row, and it would be added
        // to this row's calls.
        CServidorTeste::criados = 0;
        qk::com::ClearRecordedSecurity();
        qk::com::InjectCreateFailure(kClasse, c.falhas, c.falha);

        void* slot = nullptr;
        EXPECT_EQ(QKCreateInstance(kClasse, nullptr, CLSCTX_ALL, ITesteServidor::iid, &slot, c.flags), c.resultado);
        const int chamadas = Chamadas(c.falha, c.falhas);
        EXPECT_EQ(chamadas, c.chamadas);
        EXPECT_EQ(pausas, std::vector<DWORD>(c.pausas, 500));
        ConfereEventos(c.eventos);

        // The object that Chamadas makes through CoCreateInstance directly gets no blanket, so the
        // one expected here comes from QKCreateInstance.
        const auto blankets = qk::com::RecordedProxyBlankets();
        if (SUCCEEDED(c.resultado)) {
            ASSERT_NE(slot, nullptr);
            qk::com::ComPtr<ITesteServidor> criado;
            // Attach takes over the reference that came in the slot without adding one; another
            // AddRef here would leave the object alive at TearDown.
            criado.Attach(static_cast<ITesteServidor*>(slot));
            ASSERT_EQ(blankets.size(), 1u);
            EXPECT_EQ(blankets[0].proxy, criado.Get());
            EXPECT_EQ(blankets[0].authnLevel, RPC_C_AUTHN_LEVEL_PKT_INTEGRITY);
            EXPECT_EQ(blankets[0].impLevel, RPC_C_IMP_LEVEL_IMPERSONATE);
        } else {
            EXPECT_EQ(slot, nullptr);
            EXPECT_TRUE(blankets.empty());
        }
    }
}

TEST_F(QKCreateInstanceTest, AServerThatNeverAnswersIsCalled500TimesAndTheSlotIsLeftAlone)
{
    struct Caso {
        DWORD flags;
        std::vector<EventoEsperado> eventos;
    };
    const Caso casos[] = {
        {3,
         {{EVENTLOG_WARNING_TYPE, kInacessivelCriacao, kPrimeiraFalhou, 1},
          {EVENTLOG_ERROR_TYPE, kInacessivelCriacao, kSemIp, 1},
          {EVENTLOG_ERROR_TYPE, kInacessivelCriacao, kErro, 500}}},
        {2, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.flags);
        pausas.clear();
        eventos.clear();
        CServidorTeste::criados = 0;
        // One failure more than the 500 calls: it is still there afterwards for Chamadas to find,
        // 501 - 1 + 0 = 500, and a 501st call would show.
        qk::com::InjectCreateFailure(kClasse, 501, kInacessivelCriacao);
        int qualquer = 0;   // only its address, as what the caller's slot held
        void* const marca = &qualquer;
        void* slot = marca;
        EXPECT_EQ(QKCreateInstance(kClasse, nullptr, CLSCTX_ALL, ITesteServidor::iid, &slot, c.flags), kInacessivelCriacao);
        EXPECT_EQ(slot, marca);
        EXPECT_EQ(Chamadas(kInacessivelCriacao, 501), 500);
        // Parentheses give 500 elements of value 500; braces would give two elements.
        EXPECT_EQ(pausas, std::vector<DWORD>(500, 500));   // the last pause included
        ConfereEventos(c.eventos);
        EXPECT_TRUE(qk::com::RecordedProxyBlankets().empty());
    }
}

TEST_F(QKCreateInstanceTest, TheErrorEventAfterTheSecondFailureCarriesThePingOfTheRemoteServer)
{
    HKEY chave = nullptr;
    const std::string appId = "{5B0E2000-8C1D-4E2F-9A3B-4C5D6E7F8091}";
    // The same identifier as kClasse in text form; the two must change together or the lookup of
    // the remote server finds nothing.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "CLSID\\{5B0E1000-8C1D-4E2F-9A3B-4C5D6E7F8091}", 0, nullptr, 0,
                             KEY_WRITE, nullptr, &chave, nullptr),
              ERROR_SUCCESS);
    // The class key leads to the AppID key, and that one holds the server name. Registry strings
    // are stored with their terminator, hence size() + 1 here and 11 for the ten characters of
    // servidor01.
    RegSetValueEx(chave, "AppID", 0, REG_SZ, reinterpret_cast<const BYTE*>(appId.c_str()),
                  static_cast<DWORD>(appId.size() + 1));
    RegCloseKey(chave);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, ("AppID\\" + appId).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &chave,
                             nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(chave, "RemoteServerName", 0, REG_SZ, reinterpret_cast<const BYTE*>("servidor01"), 11);
    RegCloseKey(chave);

    // A stand-in ping: the test never reaches the network.
    qk::test::TempDir pasta;
    const std::filesystem::path ping = pasta / "ping";
    // The script prints its fourth argument, so the expected text also fixes where the server name
    // stands on the command line. It needs the execute permission given next.
    qk::test::WriteFile(ping, "#!/bin/sh\necho \"PING $4: sem resposta\"\n");
    ::chmod(ping.c_str(), 0755);
    qk::framework::SetPingProgram(ping.string());

    qk::com::InjectCreateFailure(kClasse, 3, kInacessivelCriacao);
    CQKComPtr<ITesteServidor> servidor;
    EXPECT_EQ(servidor.CreateInstance(kClasse, nullptr, CLSCTX_ALL, 3), S_OK);
    ConfereEventos({{EVENTLOG_WARNING_TYPE, kInacessivelCriacao, kPrimeiraFalhou, 1},
                    {EVENTLOG_ERROR_TYPE, kInacessivelCriacao, "PING servidor01: sem resposta\n", 1},
                    {EVENTLOG_WARNING_TYPE, S_OK, NaVez(3), 3}});
}

TEST_F(QKCreateInstanceTest, ANullSlotTriesNothing)
{
    EXPECT_EQ(QKCreateInstance(kClasse, nullptr, CLSCTX_ALL, ITesteServidor::iid, nullptr, 3), E_POINTER);
    EXPECT_EQ(CServidorTeste::criados, 0);
    EXPECT_TRUE(eventos.empty());
}

TEST_F(QKCreateInstanceTest, TypedCreationFillsTheHolder)
{
    CQKComPtr<ITesteServidor> servidor;
    ASSERT_EQ(servidor.CreateInstance(kClasse, nullptr, CLSCTX_ALL, 3), S_OK);
    ASSERT_TRUE(servidor);
    LONG numero = 0;
    EXPECT_EQ(servidor->Numero(&numero), S_OK);
    EXPECT_EQ(numero, 1);
    const auto blankets = qk::com::RecordedProxyBlankets();
    ASSERT_EQ(blankets.size(), 1u);
    EXPECT_EQ(blankets[0].proxy, servidor.Get());

    // A failure leaves the holder as it was.
    ITesteServidor* const anterior = servidor.Get();
    // A single failure with flags 3: a second try would have succeeded, so the error returned
    // shows that this code is not repeated.
    qk::com::InjectCreateFailure(kClasse, 1, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(servidor.CreateInstance(kClasse, nullptr, CLSCTX_ALL, 3), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(servidor.Get(), anterior);
    EXPECT_EQ(CServidorTeste::vivos, 1);

    // A success over a held interface releases it.
    ASSERT_EQ(servidor.CreateInstance(kClasse, nullptr, CLSCTX_ALL, 3), S_OK);
    EXPECT_EQ(servidor->Numero(&numero), S_OK);
    // 2 and not 3, as the failed creation built no object.
    EXPECT_EQ(numero, 2);
    EXPECT_EQ(CServidorTeste::vivos, 1);
}

}   // namespace
