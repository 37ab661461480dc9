// The species client and the fatal-error report of its callers.
#include "tests/data/EmpresaDados.h"

#include "framework/DCOMEspecie.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace qk::test {
namespace {

// Runs the species client against the suite's server and checks the result and operation number it
// keeps after a call, and what VerificaErro makes of them. The constructor hooks message boxes and
// the end of the process, so a test reads caixas_, estilos_ and fins_ afterwards. The usual order
// is Conecta, then Inicializa, both done by Abre, then a failure injected by class id and slot,
// then the call under test. A kept result above zero ends the process with that number; the flag
// given to Conecta chooses between the log file and a box.
class Especie : public EmpresaDados {
protected:
    Especie()
    {
        // Both hooks capture this and write to the fixture's vectors, so they must not run once
        // the fixture is gone. IDOK answers the box as if its button had been pressed.
        platform::SetMessageBoxHook([this](const std::string&, const std::string& texto, UINT estilo) {
            caixas_.push_back(texto);
            estilos_.push_back(estilo);
            return IDOK;
        });
        platform::SetProcessEndHook([this](int codigo) { fins_.push_back(codigo); });
    }

    // A client connected (logging as asked) and opened for the test's company.
    void Abre(CDCOMEspecie& cliente, BOOL gravaArquivo = TRUE)
    {
        // Conecta must come first, because Inicializa without a server returns 1 and stores
        // nothing. A failed ASSERT in this helper leaves Abre alone, and the calling test runs on.
        cliente.Conecta(gravaArquivo);
        ASSERT_TRUE(cliente.Conectado());
        ASSERT_EQ(cliente.Inicializa(kEmpresa, kUsuario, 3), S_OK);
    }

    std::filesystem::path Log() const { return Pasta() / CDCOMBase::ARQUIVO_LOG; }

    std::vector<std::string> caixas_;
    std::vector<UINT> estilos_;
    std::vector<int> fins_;
};

TEST_F(Especie, ReadsTheSpeciesAndKeepsEachCallsResultAndOperation)
{
    CDCOMEspecie cliente;
    EXPECT_EQ(cliente.NumeroBase(), 39000);
    Abre(cliente);
    EXPECT_EQ(cliente.UltimaOperacao(), 2);
    EXPECT_EQ(cliente.Empresa(), kEmpresa);
    EXPECT_EQ(cliente.Usuario(), kUsuario);
    EXPECT_EQ(cliente.Secao(), 3);

    RegEspecie especie{};
    ASSERT_EQ(cliente.LeEspecie(104, &especie), S_OK);
    EXPECT_EQ(cliente.UltimaOperacao(), 6);
    EXPECT_STREQ(especie.CodigoFormatado, "01.04");
    EXPECT_STREQ(especie.Descricao, "Equipamentos de informática");

    // The count is read before the list because LeCodigos takes the number of elements and fills a
    // buffer the caller owns.
    DWORD quantidade = 0;
    ASSERT_EQ(cliente.QuantidadeCodigos(&quantidade), S_OK);
    EXPECT_EQ(cliente.UltimaOperacao(), 7);
    EXPECT_EQ(quantidade, 2u);
    std::array<LONG, 2> codigos{};
    ASSERT_EQ(cliente.LeCodigos(2, codigos.data()), S_OK);
    EXPECT_EQ(cliente.UltimaOperacao(), 8);
    EXPECT_EQ(codigos, (std::array<LONG, 2>{101, 104}));

    quantidade = 0;
    ASSERT_EQ(cliente.QuantidadeEspecies(&quantidade), S_OK);
    // Operation numbers belong to the method and do not follow the order of calls: the count of
    // species is 20, the list read after it 19.
    EXPECT_EQ(cliente.UltimaOperacao(), 20);
    EXPECT_EQ(quantidade, 2u);
    std::array<RegEspecie, 2> todas{};
    ASSERT_EQ(cliente.LeEspecies(2, todas.data()), S_OK);
    EXPECT_EQ(cliente.UltimaOperacao(), 19);
    EXPECT_STREQ(todas[0].Codigo, "0101");

    // A failing read keeps its result; a negative one ends nothing.
    ASSERT_EQ(cliente.LeEspecie(999, &especie), E_FAIL);
    // E_FAIL is 0x80004005, negative as a signed HRESULT, so VerificaErro lets it pass although
    // the read failed.
    EXPECT_EQ(cliente.UltimoResultado(), E_FAIL);
    cliente.VerificaErro("Especie", 1);
    EXPECT_TRUE(fins_.empty());
    EXPECT_TRUE(caixas_.empty());
}

TEST_F(Especie, CodeZeroOrMinusOneIsNoSpeciesAndCallsNothing)
{
    CDCOMEspecie cliente;
    Abre(cliente);
    for (LONG codigo : {0, -1}) {
        SCOPED_TRACE(codigo);
        // The injected failure is a probe: slot 9 is the server call behind LeEspecie. Had the
        // client called it, the result would be 5 and the failure used up; the last check of the
        // round finds it still waiting.
        suite::InjectCallFailure(CLSID_Especies, 9, 1, 5);
        RegEspecie especie;
        // A record already zero could not show that LeEspecie clears it, so it is filled with 0xEE
        // and then compared byte by byte over its whole size.
        std::memset(&especie, 0xEE, sizeof especie);
        EXPECT_EQ(cliente.LeEspecie(codigo, &especie), S_OK);
        const std::string bytes(reinterpret_cast<const char*>(&especie), sizeof especie);
        EXPECT_EQ(bytes, std::string(sizeof especie, '\0'));
        EXPECT_EQ(cliente.UltimaOperacao(), 2) << "no call made";
        HRESULT hr = S_OK;
        EXPECT_TRUE(suite::ProximaFalhaInjetada(CLSID_Especies, 9, hr)) << "the server was not called";
    }
}

TEST_F(Especie, WithoutServerEveryCallReturnsOneAndChangesNothing)
{
    CDCOMEspecie cliente;
    using Chamada = std::function<HRESULT(CDCOMEspecie&)>;
    RegEspecie especie;
    DWORD quantidade = 77;
    LONG codigos[1] = {};
    const std::pair<const char*, Chamada> chamadas[] = {
        {"Inicializa", [](CDCOMEspecie& c) { return c.Inicializa(kEmpresa, 1, 2); }},
        {"LeEspecie", [&](CDCOMEspecie& c) { return c.LeEspecie(101, &especie); }},
        {"QuantidadeCodigos", [&](CDCOMEspecie& c) { return c.QuantidadeCodigos(&quantidade); }},
        {"LeCodigos", [&](CDCOMEspecie& c) { return c.LeCodigos(1, codigos); }},
        {"LeEspecies", [&](CDCOMEspecie& c) { return c.LeEspecies(1, &especie); }},
        {"QuantidadeEspecies", [&](CDCOMEspecie& c) { return c.QuantidadeEspecies(&quantidade); }},
    };
    for (const auto& [nome, chamada] : chamadas) {
        SCOPED_TRACE(nome);
        std::memset(&especie, 0xEE, sizeof especie);
        // The 1 is handed to the caller but not kept: the stored result and operation stay 0, as
        // before the call.
        EXPECT_EQ(chamada(cliente), 1);
        EXPECT_EQ(cliente.UltimoResultado(), 0);
        EXPECT_EQ(cliente.UltimaOperacao(), 0);
    }
    EXPECT_EQ(cliente.Empresa(), "") << "Inicializa stored nothing";
    EXPECT_EQ(quantidade, 77u);
    // A fresh call is needed here, since the loop filled the record with 0xEE again before its
    // last entry, which does not touch the record.
    ASSERT_EQ(cliente.LeEspecie(101, &especie), 1);
    EXPECT_EQ(especie.Descricao[0], '\0') << "LeEspecie zeroes the record first";
}

TEST_F(Especie, AFailedCreationIsKeptAsANegativeResultAndEndsNothing)
{
    CDCOMEspecie cliente;
    com::InjectCreateFailure(CLSID_Especies, 1, REGDB_E_CLASSNOTREG);
    cliente.Conecta(TRUE);
    EXPECT_FALSE(cliente.Conectado());
    EXPECT_EQ(cliente.UltimoResultado(), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(cliente.UltimaOperacao(), 1);
    cliente.VerificaErro("Interfaces", 263);
    EXPECT_TRUE(fins_.empty());
    EXPECT_FALSE(std::filesystem::exists(Log()));

    // A later Conecta tries again.
    cliente.Conecta(FALSE);
    EXPECT_TRUE(cliente.Conectado());
    EXPECT_EQ(cliente.UltimoResultado(), S_OK);
}

TEST_F(Especie, ASecondConectaWhileConnectedChangesNothing)
{
    CDCOMEspecie cliente;
    cliente.Conecta(TRUE);
    ASSERT_TRUE(cliente.Conectado());
    // If the second Conecta created the server again, this failure would replace the kept S_OK,
    // and the flag would turn from TRUE to FALSE.
    com::InjectCreateFailure(CLSID_Especies, 1, REGDB_E_CLASSNOTREG);
    cliente.Conecta(FALSE);
    EXPECT_TRUE(cliente.Conectado());
    EXPECT_EQ(cliente.GravaArquivo(), TRUE);
    EXPECT_EQ(cliente.UltimoResultado(), S_OK);

    cliente.Desconecta();
    EXPECT_FALSE(cliente.Conectado());
    cliente.Desconecta();
}

TEST_F(Especie, APositiveResultIsWrittenToTheLogExactlyAndEndsTheProcessWithIt)
{
    // The old text is longer than the report, so a write that did not truncate the file would
    // leave its tail behind.
    WriteFile(Log(), "an older and much longer report that the new one replaces\n");
    CDCOMEspecie cliente;
    Abre(cliente, TRUE);
    suite::InjectCallFailure(CLSID_Especies, 9, 1, 1);
    RegEspecie especie{};
    ASSERT_EQ(cliente.LeEspecie(101, &especie), 1);
    // Under test the end of the process arrives as an exception, after the hook has recorded the
    // exit code.
    EXPECT_THROW(cliente.VerificaErro("Interfaces", 263), platform::ProcessEnded);
    EXPECT_EQ(ReadFile(Log()), "Erro (1): Arquivo: Interfaces\tLinha: 263");
    EXPECT_EQ(fins_, (std::vector<int>{1}));
    EXPECT_TRUE(caixas_.empty()) << "logging to the file shows no box";
}

TEST_F(Especie, WithLoggingOffThePositiveResultIsShownThenTheProcessEnds)
{
    CDCOMEspecie cliente;
    Abre(cliente, FALSE);
    suite::InjectCallFailure(CLSID_Especies, 22, 1, 16021);
    DWORD quantidade = 0;
    ASSERT_EQ(cliente.QuantidadeEspecies(&quantidade), 16021);
    EXPECT_THROW(cliente.VerificaErro("CMAEspecie", 88), platform::ProcessEnded);
    EXPECT_EQ(caixas_, (std::vector<std::string>{"Erro (16021): Arquivo: CMAEspecie\tLinha: 88"}));
    EXPECT_EQ(estilos_, (std::vector<UINT>{MB_OK}));
    EXPECT_EQ(fins_, (std::vector<int>{16021}));
    EXPECT_FALSE(std::filesystem::exists(Log()));
}

TEST_F(Especie, ResultsOfZeroOrBelowEndNothing)
{
    CDCOMEspecie cliente;
    Abre(cliente, TRUE);
    for (HRESULT resultado : {S_OK, RPC_S_SERVER_UNAVAILABLE_HR, E_FAIL}) {
        SCOPED_TRACE(resultado);
        suite::InjectCallFailure(CLSID_Especies, 10, 1, resultado);
        DWORD quantidade = 0;
        // The return value is dropped on purpose: VerificaErro takes no result and works from the
        // one the client kept.
        cliente.QuantidadeCodigos(&quantidade);
        cliente.VerificaErro("Interfaces", 263);
    }
    EXPECT_TRUE(fins_.empty());
    EXPECT_TRUE(caixas_.empty());
    EXPECT_FALSE(std::filesystem::exists(Log()));
}

}   // namespace
}   // namespace qk::test
