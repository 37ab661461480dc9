// The calculation-file client over the stand-in of the calculation file server, and its
// fatal failures.
#include "tests/data/EmpresaDados.h"

#include "ZTCPGeradorS/data/CustomArqCalculo.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Activation.h"
#include "idl/suite/IArquivoCalculo.h"
#include "suite/ServidorSuite.h"

#include <string>
#include <vector>

namespace qk::test {
namespace {

// These two months are also the first and last month that Consulta asks for, so the month range
// never leaves out one of the fixture's rows; only accounts and branches do.
const WORD kJan = MaDeMesAno(1, 2024);
const WORD kFev = MaDeMesAno(2, 2024);

// Fixture that fills the company's table with five known rows and turns message boxes and process
// ends into lists, so a test can still check them after a fatal failure has unwound as
// platform::ProcessEnded.
class ArquivoCalculoTeste : public EmpresaDados {
protected:
    ArquivoCalculoTeste()
    {
        platform::SetMessageBoxHook([this](const std::string&, const std::string& texto, UINT) {
            caixas_.push_back(texto);
            return IDOK;
        });
        // The hook only notes the exit code; control leaves the failing call through the
        // ProcessEnded exception that the tests catch.
        platform::SetProcessEndHook([this](int codigo) { fins_.push_back(codigo); });
        // Account 1 with managerial accounts 2 and 4 in branches 1 and 2; c0 a balance, c3 a
        // movement.
        Registro(1, 2, 1, kJan, 10, 1);
        Registro(1, 2, 1, kFev, 20, 2);
        Registro(1, 2, 2, kFev, 300, 4);
        Registro(1, 4, 1, kFev, 7, 0);
        Registro(2, 2, 1, kFev, 5000, 0);
    }

    void Registro(int conta, int gerencial, int filial, WORD mes, std::int64_t saldo, std::int64_t movimento)
    {
        // Valores_0 and Valores_3 are the columns the tests read back as Valores[0] and
        // Valores[3].
        Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0, Valores_3) "
            "VALUES (" +
            std::to_string(conta) + ", " + std::to_string(gerencial) + ", " + std::to_string(filial) + ", " +
            std::to_string(mes) + ", " + std::to_string(saldo) + ", " + std::to_string(movimento) + ")");
    }

    // Connecting comes first, then the open, then the status. The helper returns void because
    // ASSERT_TRUE leaves with a plain return, which ends this helper but not the calling test.
    void Abre()
    {
        arquivo_.Conecta();
        ASSERT_TRUE(arquivo_.Conectado());
        EXPECT_EQ(arquivo_.Abre(kEmpresa), 0);
        EXPECT_EQ(arquivo_.PegaSituacao(), 0);
    }

    // Variant 0 gives the matching records one by one; variant 1 gives one summed record per pair
    // of account and managerial account.
    static ConsultaCalculo Consulta(WORD variante)
    {
        ConsultaCalculo consulta{};
        consulta.MesInicial = kJan;
        consulta.MesFinal = kFev;
        consulta.Moeda = -1;
        consulta.Variante = variante;
        return consulta;
    }

    CCustomArqCalculo arquivo_;
    std::vector<std::string> caixas_;
    std::vector<int> fins_;
};

TEST_F(ArquivoCalculoTeste, TheAccountingQueryGivesTheRecordsOfTheListsAndBranchesInAccountOrder)
{
    Abre();
    // Listed in descending order on purpose: the result must still begin with account 1.
    const std::vector<DWORD> contas{2, 1};
    const std::vector<DWORD> gerenciais{2};
    const std::vector<WORD> filiais{1};
    arquivo_.Pesquisa(Consulta(0), contas, gerenciais, filiais);
    std::vector<std::int64_t> saldos;
    for (const RegCalculoMensal& r : arquivo_.Registros())
        saldos.push_back(std::int64_t{r.Valores[0].int64});
    // 300 is left out by its branch 2 and 7 by its managerial account 4.
    EXPECT_EQ(saldos, (std::vector<std::int64_t>{10, 20, 5000}));
}

TEST_F(ArquivoCalculoTeste, TheManagerialQueryGivesOneRecordPerPairInPairOrder)
{
    Abre();
    // Account 3 has no rows, yet both of its pairs must appear. Pairs follow the lists as given,
    // accounts outside and managerial accounts inside, so 4 comes before 2.
    const std::vector<DWORD> contas{1, 3};
    const std::vector<DWORD> gerenciais{4, 2};
    const std::vector<WORD> filiais{1, 2};
    arquivo_.Pesquisa(Consulta(1), contas, gerenciais, filiais);
    ASSERT_EQ(arquivo_.Quantidade(), 4u);
    const auto r = arquivo_.Registros();
    const std::pair<DWORD, DWORD> pares[] = {{1, 4}, {1, 2}, {3, 4}, {3, 2}};
    for (std::size_t i = 0; i < 4; ++i) {
        // Adding 0 makes a temporary value, so EXPECT_EQ binds its reference to that and not to
        // the record's field.
        EXPECT_EQ(r[i].ContaPatrimonial + 0, pares[i].first);
        EXPECT_EQ(r[i].ContaGerencial + 0, pares[i].second);
    }
    // Pair (1, 2): the balance of the last month over both branches, the movements of both
    // months.
    EXPECT_EQ(r[1].Valores[0].int64 + 0, 320);
    // Movements add up as 1 + 2 + 4 = 7, whereas the balance above is 20 + 300, without January's
    // 10.
    EXPECT_EQ(r[1].Valores[3].int64 + 0, 7);
    // Pair (3, 4) has no record: zeros.
    EXPECT_EQ(r[2].Valores[0].int64 + 0, 0);
    // A pair carries the branch of its first record (its lowest); one without records, 0.
    EXPECT_EQ(r[1].Filial + 0, 1);
    EXPECT_EQ(r[2].Filial + 0, 0);
}

TEST_F(ArquivoCalculoTeste, AQueryThatFindsNothingLeavesNoRecordsAndASecondReplacesTheFirst)
{
    Abre();
    const std::vector<DWORD> contas{1};
    const std::vector<DWORD> gerenciais{2, 4};
    const std::vector<WORD> filiais{1};
    arquivo_.Pesquisa(Consulta(0), contas, gerenciais, filiais);
    // Branch 1 of account 1 holds the balances 10, 20 and 7.
    EXPECT_EQ(arquivo_.Quantidade(), 3u);
    const std::vector<DWORD> nenhuma{9};
    arquivo_.Pesquisa(Consulta(0), nenhuma, gerenciais, filiais);
    EXPECT_EQ(arquivo_.Quantidade(), 0u);
    // An empty result is not a failure, so no message is shown.
    EXPECT_TRUE(caixas_.empty());
}

TEST_F(ArquivoCalculoTeste, AFailedCallShowsItsErrorTextAndEndsTheProcessWithCodeZero)
{
    struct Caso {
        int slot;
        const char* nome;
    };
    // Each case fails one call of the sequence open, status, search; the calls before it succeed.
    for (const Caso& caso : {Caso{14, "abertura"}, Caso{6, "situacao"}, Caso{20, "busca"}}) {
        SCOPED_TRACE(caso.nome);
        caixas_.clear();
        fins_.clear();
        CCustomArqCalculo arquivo;
        arquivo.Conecta();
        // Injected after Conecta, so that the server already exists and only the chosen slot
        // fails.
        suite::InjectCallFailure(CLSID_ArquivoCalculo, caso.slot, 1, E_ACCESSDENIED);
        try {
            arquivo.Abre(kEmpresa);
            arquivo.PegaSituacao();
            const std::vector<DWORD> contas{1};
            arquivo.Pesquisa(Consulta(0), contas, contas, std::vector<WORD>{1});
            ADD_FAILURE() << "the failed call went on";
        } catch (const platform::ProcessEnded& fim) {
            EXPECT_EQ(fim.exitCode, 0);
        }
        ASSERT_EQ(fins_, (std::vector<int>{0}));
        ASSERT_EQ(caixas_.size(), 1u);
        // 0x80070005 is the value of E_ACCESSDENIED, so the text carries the server's own result.
        EXPECT_TRUE(caixas_[0].starts_with("Erro nr : 0x80070005\n")) << caixas_[0];
        suite::ClearCallFailures();
    }
}

TEST_F(ArquivoCalculoTeste, TheCreationFailingEndsTheProcessAndAFailedCloseWhenDisconnectingDoesNot)
{
    com::InjectCreateFailure(CLSID_ArquivoCalculo, 1, REGDB_E_CLASSNOTREG);
    {
        CCustomArqCalculo arquivo;
        EXPECT_THROW(arquivo.Conecta(), platform::ProcessEnded);
        EXPECT_EQ(fins_, (std::vector<int>{0}));
    }
    // The failed client is already destroyed by the end of its scope, so the lists start empty for
    // the second half.
    fins_.clear();
    caixas_.clear();
    // Connecting works now because the injected creation failure was used up by the first attempt.
    Abre();
    suite::InjectCallFailure(CLSID_ArquivoCalculo, 13, 1, E_FAIL);
    // A failed close is reported in one box, but the client still ends disconnected and the
    // process goes on.
    arquivo_.Desconecta();
    EXPECT_FALSE(arquivo_.Conectado());
    EXPECT_EQ(caixas_.size(), 1u);
    EXPECT_TRUE(fins_.empty());
}

TEST_F(ArquivoCalculoTeste, ACompanyWithoutCalculationFileCannotOpenIt)
{
    Sql("DROP TABLE RegCalculoMensal");
    // Connecting does not need the table; its absence shows only at the open, which fails with
    // E_FAIL (0x80004005).
    arquivo_.Conecta();
    EXPECT_THROW(arquivo_.Abre(kEmpresa), platform::ProcessEnded);
    ASSERT_EQ(caixas_.size(), 1u);
    EXPECT_TRUE(caixas_[0].starts_with("Erro nr : 0x80004005\n"));
}

}   // namespace
}   // namespace qk::test
