// The PIS/COFINS credit listing: the records of the month printed band by band, the branch
// and account selections, the rates, every error code and the retries of the chart reads.
#include "tests/data/CargaBensDados.h"

#include "ZTCPGeradorS/reports/niveis/CPSpedPisCofins.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "platform/com/Activation.h"
#include "platform/win/Hooks.h"
#include "suite/ServidorSuite.h"

#include <filesystem>
#include <memory>

namespace qk::test {
namespace {

// Deleter for the unique_ptr below: the object is reference counted, so the reference obtained
// from CreateInstance is given back with Release and the object is not deleted directly.
struct Solta {
    void operator()(CZTCPGerador* objeto) const { objeto->Release(); }
};

// Band 89 prints "K1" and the two rates, band 91 "K2" and the PIS rate.
constexpr const char* kLayout =
    "*p|60|80|r|p\n"
    "C|1|k1||89|1|1|4||||2|1|2|||||||||||f1-K1|\n"
    "C|10025|pis||89|1|5|6|d|0|4|8|1|8||||||||||||\n"
    "C|10026|cof||89|1|15|6|d|0|4|8|1|8||||||||||||\n"
    "C|1|k2||91|1|1|4||||2|1|2|||||||||||f1-K2|\n"
    "C|10025|pis2||91|1|5|6|d|0|4|8|1|8||||||||||||\n";

// Fixture holding a whole report chain: the generator with its layout and accumulators, the data
// connections, the printer and the listing under test. The constructor leaves them ready, so a
// test adds its records, then calls Inicia and Processa in that order and looks at erro_, the
// accumulators or the printed file.
class SpedPisCofins : public CargaBensDados {
protected:
    SpedPisCofins()
    {
        const auto relatorios = Pasta() / "relatorios";
        std::filesystem::create_directories(relatorios);
        GravaRegistro("SOFTWARE\\QK Sistemas", "Relatorios", relatorios.string() + "/");
        void* interface = nullptr;
        EXPECT_EQ(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface), S_OK);
        // The void pointer holds the interface's address, so it must first be cast back to the
        // interface and only then down to the class. Casting straight to the class would skip any
        // pointer adjustment between the two.
        gerador_.reset(static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface)));
        gerador_->DefineFlagsLeitor(1, 0, 0);
        gerador_->Memorias().AlocaAcumuladores();
        const auto layout = relatorios / "CPSPED.rel";
        {
            // The file is closed before LeLayout opens it, since the text may sit in the stream's
            // buffer until then.
            std::FILE* f = std::fopen(layout.string().c_str(), "wb");
            std::fputs(kLayout, f);
            std::fclose(f);
        }
        EXPECT_TRUE(gerador_->LeLayout(layout.string())) << gerador_->Memorias().sMsgErro;

        contexto_ = gerador_->Contexto();
        contexto_.rRelatorio.lCriarArquivo = 1;
        std::memcpy(contexto_.rRelatorio.sNomeMetodo, "SPED", 4);
        const DEF_CONTEXTO_RELATORIO empresa = Contexto();
        std::memcpy(contexto_.rParametros.sEmpresa, empresa.rParametros.sEmpresa, sizeof empresa.rParametros.sEmpresa);
        contexto_.rParametros.hUsuario = kUsuario;
        contexto_.rParametros.nSecao = 3;

        // Only entries 0, 1 and 2 are switched on; the rest stay zero, so a record of branch 3 is
        // refused. The choice is saved before CarregaFiliais runs below.
        DEF_FILIAIS_ATIVAS escolha{};
        escolha.FiliaisAtivas[0] = 1;
        escolha.FiliaisAtivas[1] = 1;
        escolha.FiliaisAtivas[2] = 1;
        GravaFiliaisDoUsuario(escolha);
        dados_.SetContexto(contexto_);
        EXPECT_TRUE(dados_.ConectaFilial());
        EXPECT_TRUE(dados_.CarregaFiliais());

        impressao_.SetContexto(contexto_);
        EXPECT_TRUE(impressao_.Inicia(true));
        // Replaces the real wait: each pause between retries must ask for 500 ms and is only
        // counted, so the tests can compare the number of pauses without taking that time.
        platform::SetSleepHook([this](DWORD ms) {
            EXPECT_EQ(ms, 500u);
            ++pausas_;
        });
        // An account of the accounting chart that no asset account posts to.
        Sql("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 14, 10, '1.2.04', 'VEI', 'Veículos', 'A')");
    }

    // A first-kind record of December 2024.
    void Credito1(int ordem, WORD filial, DWORD conta, DWORD gerencial, double pis, double cofins)
    {
        // std::to_string writes a double with six decimals, so 1.65 goes in as 1.650000; a rate
        // with more decimals would be rounded before the listing saw it.
        Sql("INSERT INTO RegCreditoPisCofins346 (MesCalculo, Ordem, Filial, ContaContabil, ContaGerencial, TaxaPis, "
            "TaxaCofins, Descricao, Var10039) VALUES (" + std::to_string(Mes(12, 2024)) + ", " + std::to_string(ordem) +
            ", " + std::to_string(filial) + ", " + std::to_string(conta) + ", " + std::to_string(gerencial) + ", " +
            std::to_string(pis) + ", " + std::to_string(cofins) + ", 'Torno', 7)");
    }
    void Credito2(int ordem, WORD filial, DWORD conta, double pis)
    {
        // This kind of record gets no COFINS rate and no managerial account here, and carries a
        // month of its own, March 2024, besides the calculation month.
        Sql("INSERT INTO RegCreditoPisCofins358 (MesCalculo, Ordem, Filial, ContaContabil, TaxaPis, Mes, Descricao) "
            "VALUES (" + std::to_string(Mes(12, 2024)) + ", " + std::to_string(ordem) + ", " + std::to_string(filial) +
            ", " + std::to_string(conta) + ", " + std::to_string(pis) + ", " + std::to_string(Mes(3, 2024)) +
            ", 'Prensa')");
    }

    // The date lies in December 2024, the month under which Credito1 and Credito2 file their
    // records.
    bool Inicia() { return sped_.Inicia(&erro_, Dia(1, 12, 2024), &dados_, &impressao_, &contexto_); }
    bool Processa() { return sped_.Processa(&erro_, 89, 91); }

    std::string Impresso()
    {
        // Printing is finished before the file is read back, so a test calls this once, after its
        // last Processa.
        impressao_.Finaliza();
        return ReadFile(gerador_->Memorias().sArquivoImpresso);
    }
    // The array starts at code 10001, so code 10025 is element 24.
    double Acumulador(int codigo) { return gerador_->Memorias().Acumulador10001()[codigo - 10001]; }

    static int Conta(const std::string& texto, const std::string& parte)
    {
        int n = 0;
        for (auto pos = texto.find(parte); pos != std::string::npos; pos = texto.find(parte, pos + 1))
            ++n;
        return n;
    }

    // Declared first and therefore destroyed last, so the generator outlives the connections, the
    // printer and the listing that work with its context.
    std::unique_ptr<CZTCPGerador, Solta> gerador_;
    DEF_CONTEXTO_RELATORIO contexto_{};
    CInterfaces dados_;
    CImpressao impressao_;
    CCPSpedPisCofins sped_;
    WORD erro_ = 0;
    int pausas_ = 0;
};

// Six records go in and two bands come out: the first of the first kind prints K1 and the first of
// the second kind prints K2. The others fall to the branch selection or to the account table,
// which is loaded beforehand with 11, 12 and 13. That table holds back account 14 in the first
// kind only.
TEST_F(SpedPisCofins, EachRecordThatPassesTheSelectionsPrintsItsBand)
{
    ASSERT_TRUE(dados_.ConectaPlanoPatrimonial());
    ASSERT_TRUE(dados_.ConectaPlanoContabil());
    ASSERT_TRUE(dados_.CarregaContasCP());   // accounting accounts 11, 12, 13
    Credito1(1, 1, 11, 2, 1.65, 7.6);
    Credito1(2, 3, 11, 2, 1, 1);     // a branch the user may not see
    Credito1(3, 0, 11, 2, 1, 1);     // branch 0 is never printed
    Credito1(4, 1, 14, 2, 1, 1);     // account outside the accounting table
    Credito2(1, 2, 14, 0.123456);    // the same account prints in the second kind
    Credito2(2, 1000, 11, 1);        // beyond the branch filter
    ASSERT_TRUE(Inicia());
    ASSERT_TRUE(Processa());
    EXPECT_EQ(erro_, 0);
    EXPECT_EQ(Acumulador(10025), 0.1235) << "the last record's rate, rounded to 4 decimals";
    // Credito1 stores 7 in Var10039, yet this accumulator stands at 0 after the last record
    // printed, which is of the second kind.
    EXPECT_EQ(Acumulador(10039), 0.0);
    const std::string impresso = Impresso();
    EXPECT_EQ(Conta(impresso, "K1"), 1) << impresso;
    EXPECT_EQ(Conta(impresso, "K2"), 1) << impresso;
    EXPECT_NE(impresso.find("1,6500"), std::string::npos) << impresso;
    EXPECT_NE(impresso.find("7,6000"), std::string::npos) << impresso;
    EXPECT_NE(impresso.find("0,1235"), std::string::npos) << impresso;
}

TEST_F(SpedPisCofins, NoRecordGivesTrueAndLeavesThePageOutputMarkAlone)
{
    ASSERT_TRUE(Inicia());
    impressao_.SetGravaPaginas(false);
    EXPECT_TRUE(Processa());
    EXPECT_FALSE(impressao_.GravaPaginas());
    // Added after the first Processa and found by the second without another Inicia, so the
    // records are read anew on each run. Account 0 does not end the listing as an unreadable
    // account does.
    Credito2(1, 1, 0, 1);
    EXPECT_TRUE(Processa());
    EXPECT_TRUE(impressao_.GravaPaginas());
}

TEST_F(SpedPisCofins, AnUnreadableAccountEndsTheListingAfterThePagesPrinted)
{
    Credito1(1, 1, 11, 0, 1, 1);
    // Account 77 cannot be read. Unlike a record outside a selection, which is skipped, it stops
    // the run: record 1 is already printed, record 3 is not reached, and so K1 appears once.
    Credito1(2, 1, 77, 0, 1, 1);
    Credito1(3, 1, 11, 0, 1, 1);
    ASSERT_TRUE(Inicia());
    EXPECT_FALSE(Processa());
    EXPECT_EQ(erro_, CCPSpedPisCofins::ERRO_CONTA);
    EXPECT_EQ(Conta(Impresso(), "K1"), 1);
}

TEST_F(SpedPisCofins, AccountReadsAreRetriedWhileTheServerIsUnavailable)
{
    // The HRESULT form of the Windows error "The RPC server is unavailable".
    constexpr HRESULT kIndisponivel = static_cast<HRESULT>(0x800706BA);
    Credito1(1, 1, 11, 2, 1, 1);
    ASSERT_TRUE(dados_.ConectaPlanoContabil());
    ASSERT_TRUE(Inicia());
    // Three failing calls cost three pauses, and the fourth read succeeds.
    suite::InjectCallFailure(CLSID_PlanoQK, 4, 3, kIndisponivel);
    EXPECT_TRUE(Processa());
    EXPECT_EQ(pausas_, 3);

    pausas_ = 0;
    // This failure lasts until it is cleared below, so the retries run out, with one pause for
    // each of the TENTATIVAS_CONTA attempts.
    suite::InjectCallFailureAfter(CLSID_PlanoQK, 4, 0, kIndisponivel);
    EXPECT_FALSE(Processa());
    EXPECT_EQ(erro_, CCPSpedPisCofins::ERRO_CONTA);
    EXPECT_EQ(pausas_, CCPSpedPisCofins::TENTATIVAS_CONTA);
    suite::ClearCallFailure(CLSID_PlanoQK, 4);

    RegContaPlano conta{};
    erro_ = 0;
    // One plain E_FAIL is enough to make the read fail although the next call would succeed, so
    // only the unavailable server is retried. The method takes no error argument and reports
    // through the address of erro_ handed over earlier.
    suite::InjectCallFailure(CLSID_PlanoQK, 4, 1, E_FAIL);
    EXPECT_FALSE(sped_.LeContaContabil(11, &conta));
    EXPECT_EQ(erro_, CCPSpedPisCofins::ERRO_LEITURA_CONTA) << "its own code, which Processa overwrites";
    EXPECT_TRUE(sped_.LeContaContabil(11, &conta));
    EXPECT_STREQ(conta.Classificacao, "1.2.03");
}

TEST_F(SpedPisCofins, TheManagerialAccountIsReadWithRetriesAndItsFailureIgnored)
{
    constexpr HRESULT kIndisponivel = static_cast<HRESULT>(0x800706BA);
    // The accounting account is 0, which leaves the managerial account 2 as the one whose read is
    // retried.
    Credito1(1, 1, 0, 2, 1, 1);
    ASSERT_TRUE(dados_.ConectaPlanoGerencial());
    ASSERT_TRUE(Inicia());
    suite::InjectCallFailureAfter(CLSID_PlanoQK, 4, 0, kIndisponivel);
    EXPECT_TRUE(Processa());
    EXPECT_EQ(pausas_, CCPSpedPisCofins::TENTATIVAS_CONTA);
    EXPECT_EQ(Conta(Impresso(), "K1"), 1);
}

// One failure to provoke and the code it must give; naInicia tells whether Inicia or Processa
// reports it. The injection is a function because the table is built before any fixture exists,
// while the failure must be armed inside the test.
struct CasoErroSped {
    const char* nome;
    std::function<void()> injeta;
    WORD erro;
    bool naInicia;
};

class ErroSped : public SpedPisCofins, public ::testing::WithParamInterface<CasoErroSped> {};

TEST_P(ErroSped, EachFailureGivesItsCode)
{
    const CasoErroSped& c = GetParam();
    // One record of each kind, so that a run gets as far as either read and the account lookup.
    Credito1(1, 1, 11, 0, 1, 1);
    Credito2(1, 1, 11, 1);
    c.injeta();
    const bool iniciou = Inicia();
    EXPECT_EQ(iniciou, !c.naInicia);
    if (iniciou) {
        EXPECT_FALSE(Processa());
    }
    EXPECT_EQ(erro_, c.erro);
}

INSTANTIATE_TEST_SUITE_P(
    Sped, ErroSped,
    ::testing::Values(
        CasoErroSped{"Criacao", [] { com::InjectCreateFailure(CLSID_SpedPisCofins, 1, E_FAIL); }, 230, true},
        CasoErroSped{"Abertura", [] { suite::InjectCallFailure(CLSID_SpedPisCofins, 5, 1, E_FAIL); }, 258, true},
        CasoErroSped{"Quantidades", [] { suite::InjectCallFailure(CLSID_SpedPisCofins, 30, 1, E_FAIL); }, 231, false},
        CasoErroSped{"Creditos1", [] { suite::InjectCallFailure(CLSID_SpedPisCofins, 32, 1, E_FAIL); }, 259, false},
        CasoErroSped{"Creditos2", [] { suite::InjectCallFailure(CLSID_SpedPisCofins, 33, 1, E_FAIL); }, 232, false},
        CasoErroSped{"Conta", [] { suite::InjectCallFailure(CLSID_PlanoQK, 4, 1, E_FAIL); }, 118, false}),
    [](const auto& info) { return std::string(info.param.nome); });

}   // namespace
}   // namespace qk::test
