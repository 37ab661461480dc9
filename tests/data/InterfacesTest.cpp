// The data layer's connections, the branch texts of the report header and the release.
#include "tests/data/EmpresaDados.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "platform/com/Activation.h"
#include "idl/suite/IZEZU.h"
#include "suite/ServidorSuite.h"

#include <array>
#include <cstring>
#include <functional>

namespace qk::test {
namespace {

// Each test starts with both error globals at zero, an empty trace list and one prepared data
// layer. Tests that need a fresh object per round build their own CInterfaces and call Prepara on
// it, but they still share the error globals and the trace list with the fixture.
class Interfaces : public EmpresaDados {
protected:
    Interfaces()
    {
        // The tests compare these two with exact values, zero included, so a number left by an
        // earlier test must not carry over.
        nLocalErro = 0;
        hrUltimo = 0;
        // The hook captures this, so it may only run while the trace list exists. Tests read the
        // list to see when the branch component is created and when it goes.
        platform::SetTraceHook([this](const std::string& texto) { traces_.push_back(texto); });
        Prepara(dados_);
    }

    // The text of a CMemorias variable.
    std::string Variavel(CodigoVariavel codigo)
    {
        ReferenciaVariavel referencia;
        // EXPECT and not ASSERT, because a fatal assertion returns void and cannot stand in a
        // function that returns a string. An unknown code therefore fails the test but still gets
        // to the return, where a null address gives an empty string.
        EXPECT_TRUE(memorias_.BuscaVariavel(codigo, referencia));
        return referencia.endereco ? static_cast<const char*>(referencia.endereco) : "";
    }

    // Before the data layer: its destructor still traces.
    std::vector<std::string> traces_;
    CInterfaces dados_;
};

// The references an object has besides the caller's: AddRef's count less the caller's own
// and the one just taken.
template <class I>
ULONG OutrasReferencias(I* objeto)
{
    // The caller must hold a reference of its own, otherwise the unsigned subtraction wraps. With
    // one ComPtr in the test and one reference in the data layer AddRef gives 3, so the result is
    // 1. Once the data layer lets go it gives 2, so the result is 0.
    const ULONG n = objeto->AddRef();
    objeto->Release();
    return n - 2;
}

TEST_F(Interfaces, OpensTheCompanyReadsTheBranchTextsOfTheHeaderAndReleasesEverything)
{
    ASSERT_TRUE(dados_.ConectaFilial());
    EXPECT_EQ(traces_, (std::vector<std::string>{"QKCN_Filial"}));

    std::array<char, TAM_NOME_FILIAL> nome{};
    ASSERT_TRUE(dados_.BuscaNomeFilial(nome.data()));
    EXPECT_STREQ(nome.data(), "Matriz São Paulo");
    // No restriction was written for the user here, so all three branches are permitted.
    EXPECT_EQ(dados_.FiliaisPermitidas().size(), 3u);
    ASSERT_EQ(dados_.TabelaFiliais().size(), 3u);
    EXPECT_EQ(dados_.TabelaFiliais()[2].Codigo, 30);
    EXPECT_STREQ(dados_.TabelaFiliais()[2].Nome, "Filial Santos");

    std::array<char, TAM_NOME_FILIAL> texto{};
    ASSERT_TRUE(dados_.BuscaDadosFilial(texto.data()));
    // Variable 863 is looked up in memorias_, not in the data layer, so the complementary data
    // must be handed over after the search has filled it and before Variavel asks.
    memorias_.SetDadosComplementaresFilial(&dados_.DadosFilial());   // what the report road does
    EXPECT_STREQ(texto.data(), "Matriz - Av. Paulista");
    EXPECT_EQ(Variavel(863), "Inscrição 123.456");
    EXPECT_EQ(nLocalErro, 0);

    dados_.Finaliza();
    EXPECT_EQ(dados_.Filial(), nullptr);
    // The test never connects the permissions itself. The branch searches do that on their own,
    // and Finaliza has to release that server as well.
    EXPECT_EQ(dados_.Permissoes(), nullptr);
    EXPECT_TRUE(dados_.TabelaFiliais().empty());
    EXPECT_EQ(traces_, (std::vector<std::string>{"QKCN_Filial", "~QKCN_Filial"}));

    // Twice is harmless, and nothing is traced again.
    dados_.Finaliza();
    EXPECT_EQ(traces_.size(), 2u);
}

TEST_F(Interfaces, TheHeaderBranchIsTheFirstBranchTheUserMaySee)
{
    // The flags are indexed by the branch number itself: entries 2 and 3 are set, and the first
    // permitted branch below is 2, not 1 or 3.
    DEF_FILIAIS_ATIVAS escolha{};
    escolha.FiliaisAtivas[2] = 1;
    escolha.FiliaisAtivas[3] = 1;
    GravaFiliaisDoUsuario(escolha);

    ASSERT_TRUE(dados_.ConectaFilial());
    std::array<char, TAM_NOME_FILIAL> texto{};
    ASSERT_TRUE(dados_.BuscaDadosFilial(texto.data()));
    memorias_.SetDadosComplementaresFilial(&dados_.DadosFilial());   // what the report road does
    EXPECT_EQ(dados_.PrimeiraFilialPermitida(), 2);
    EXPECT_STREQ(texto.data(), "Campinas - Centro");
    // The same variable gave another text for the head office, so the complementary data follows
    // the permitted branch and not a fixed one.
    EXPECT_EQ(Variavel(863), "Inscrição 789");
}

TEST_F(Interfaces, AUserWhoMaySeeNoBranchAsksForBranchZero)
{
    // With no flag set there is no first permitted branch and the number falls to 0. The search
    // still goes to the component with it, and the component's refusal is what sets 5008 and
    // E_FAIL.
    DEF_FILIAIS_ATIVAS nenhuma{};
    GravaFiliaisDoUsuario(nenhuma);

    ASSERT_TRUE(dados_.ConectaFilial());
    std::array<char, TAM_NOME_FILIAL> nome{};
    // The filler shows whether a failed search wrote anything: even an empty string would replace
    // the first character.
    nome.fill('#');
    EXPECT_FALSE(dados_.BuscaNomeFilial(nome.data()));
    EXPECT_EQ(dados_.PrimeiraFilialPermitida(), 0);
    EXPECT_EQ(nLocalErro, 5008);
    EXPECT_EQ(hrUltimo, E_FAIL) << "the component has no branch 0";
    EXPECT_EQ(nome[0], '#');
}

TEST_F(Interfaces, WithoutTheComponentTheBranchTextsFailAndLeaveTheBufferUntouched)
{
    // ConectaFilial is left out on purpose. Both searches give up before any call, so no error
    // number is set, unlike a component that is there and refuses, which gives 5008.
    std::array<char, TAM_NOME_FILIAL> nome{};
    nome.fill('#');
    EXPECT_FALSE(dados_.BuscaNomeFilial(nome.data()));
    EXPECT_FALSE(dados_.BuscaDadosFilial(nome.data()));
    EXPECT_EQ(nome[0], '#');
    EXPECT_EQ(nLocalErro, 0);
    EXPECT_EQ(dados_.PrimeiraFilialPermitida(), 0);
    EXPECT_EQ(dados_.Permissoes(), nullptr) << "nothing is connected for it";
}

TEST_F(Interfaces, ABranchNameLongerThanTheBufferIsCutToIt)
{
    ASSERT_TRUE(dados_.ConectaFilial());
    // The array is larger than the size passed, so that a write past the limit can be seen. Size 8
    // leaves room for seven characters, "Matriz " with its blank, and the terminator at index 7;
    // index 8 must keep its filler.
    std::array<char, 12> nome{};
    nome.fill('#');
    ASSERT_TRUE(dados_.BuscaNomeFilial(nome.data(), 8));
    EXPECT_STREQ(nome.data(), "Matriz ");
    EXPECT_EQ(nome[8], '#');
}

TEST_F(Interfaces, EachFailureOfTheBranchTextsGivesItsNumberAndText)
{
    // One row is a search, the component call made to fail in it, and the number and text
    // expected. Slot 11 serves both searches but is reported as 5008 by one and 5011 by the other
    // with the same text, so only the number tells them apart. BuscaDadosFilial also depends on
    // slot 60, which has its own number and text.
    struct Caso {
        const char* operacao;
        bool (CInterfaces::*busca)(char*, std::size_t);
        int slot;
        std::uint16_t numero;
        const char* texto;
    };
    const Caso casos[] = {
        {"BuscaNomeFilial", &CInterfaces::BuscaNomeFilial, 11, 5008, "Erro ao buscar Nome da Filial !"},
        {"BuscaDadosFilial", &CInterfaces::BuscaDadosFilial, 11, 5011, "Erro ao buscar Nome da Filial !"},
        {"BuscaDadosFilial", &CInterfaces::BuscaDadosFilial, 60, 5009, "Erro ao Dados complementares da Filial !"},
    };
    // A failure code other than the usual E_FAIL, so that finding it in hrUltimo and in the sink
    // proves the component's own result is passed on unchanged.
    constexpr HRESULT kFalha = static_cast<HRESULT>(0x80041234u);
    for (const Caso& caso : casos) {
        // The number and result are expected in both rounds; the sink decides only whether a text
        // is kept.
        for (bool comSink : {true, false}) {
            SCOPED_TRACE(std::string(caso.operacao) + " slot " + std::to_string(caso.slot) +
                         (comSink ? " with a sink" : " without a sink"));
            CInterfaces dados;
            Prepara(dados);
            dados.SetBem(BemAtual());
            ImpressaoTeste impressao;
            if (comSink)
                dados.SetImpressao(&impressao);
            ASSERT_TRUE(dados.ConectaFilial());
            // Rounds share this global. Without the reset the second round of the first case would
            // find the 5008 left by the first and pass even if nothing were reported.
            nLocalErro = 0;
            // Injected only after the connection has succeeded, so the failure belongs to the
            // search.
            suite::InjectCallFailure(CLSID_QKCN_Filial, caso.slot, 1, kFalha);
            std::array<char, TAM_NOME_FILIAL> buffer{};
            // A call through a member pointer has no default argument to fall back on, so the size
            // is given.
            EXPECT_FALSE((dados.*caso.busca)(buffer.data(), buffer.size()));
            EXPECT_EQ(nLocalErro, caso.numero);
            EXPECT_EQ(hrUltimo, kFalha);
            if (comSink) {
                ASSERT_EQ(impressao.erros.size(), 1u);
                EXPECT_EQ(impressao.erros[0].numero, caso.numero);
                EXPECT_EQ(impressao.erros[0].resultado, kFalha);
                EXPECT_EQ(impressao.erros[0].texto, caso.texto);
                EXPECT_EQ(impressao.erros[0].fonte, "Interfaces");
                // Only required to be positive, since the exact line moves with every edit of the
                // data layer's source.
                EXPECT_GT(impressao.erros[0].linha, 0);
                EXPECT_STREQ(dados.TextoErro(), caso.texto);
            } else {
                EXPECT_STREQ(dados.TextoErro(), "") << "no text without a sink";
            }
        }
    }
}

// ---- Connections ------------------------------------------------------------------------

struct CasoConexao {
    // Used only in the trace and failure messages; it need not be unique or match the method
    // exactly.
    const char* nome;
    bool (CInterfaces::*conecta)();
    // Reads the pointer the data layer holds after the call. Returning IUnknown lets one table
    // cover servers with different interfaces.
    std::function<IUnknown*(const CInterfaces&)> servidor;
    // The class for which the creation or call failure is injected. It must be the one the connect
    // method creates, or the failure scenarios test nothing.
    CLSID clsid;
    int slotAbertura;       // the open call whose failure is tested
    bool resultadoFalha;    // the connect result when that call fails
};

// A new connection of the plain kind needs only a row here, and the success, failure, long name
// and release tests then cover it. ConectaPlanoContabil has two rows because its calls count
// differently: a failure in slot 3 makes it false, one in slot 27 does not. ConectaPermissoes also
// stays true when its open fails. The municipality, supplier and species connections follow other
// rules and have their own tests.
const CasoConexao kConexoes[] = {
    {"ConectaHistorico", &CInterfaces::ConectaHistorico, [](const CInterfaces& d) { return d.Historicos(); },
     CLSID_Historicos, 19, false},
    {"ConectaPlanoContabil", &CInterfaces::ConectaPlanoContabil, [](const CInterfaces& d) { return d.PlanoContabil(); },
     CLSID_PlanoQK, 3, false},
    {"ConectaPlanoContabil (slot 27 ignored)", &CInterfaces::ConectaPlanoContabil,
     [](const CInterfaces& d) { return d.PlanoContabil(); }, CLSID_PlanoQK, 27, true},
    {"ConectaPlanoGerencial", &CInterfaces::ConectaPlanoGerencial,
     [](const CInterfaces& d) { return d.PlanoGerencial(); }, CLSID_PlanoQK, 3, false},
    {"ConectaFilial", &CInterfaces::ConectaFilial, [](const CInterfaces& d) { return d.Filial(); }, CLSID_QKCN_Filial, 6,
     false},
    {"ConectaPermissoes", &CInterfaces::ConectaPermissoes, [](const CInterfaces& d) { return d.Permissoes(); },
     CLSID_AcessoFiliais, 3, true},
    {"ConectaPlantas", &CInterfaces::ConectaPlantas, [](const CInterfaces& d) { return d.Plantas(); }, CLSID_Plantas, 14,
     false},
    {"ConectaLocais", &CInterfaces::ConectaLocais, [](const CInterfaces& d) { return d.Locais(); }, CLSID_Locais, 15,
     false},
    {"ConectaRequerentes", &CInterfaces::ConectaRequerentes,
     [](const CInterfaces& d) { return d.ServidorRequerentes(); }, CLSID_Requerentes, 3, false},
    {"ConectaPlanoPatrimonial", &CInterfaces::ConectaPlanoPatrimonial,
     [](const CInterfaces& d) { return d.PlanoPatrimonial(); }, CLSID_PlanoPatrimonial, 19, false},
    {"ConectaBens", &CInterfaces::ConectaBens, [](const CInterfaces& d) { return d.Bens(); }, CLSID_Bens, 3, false},
    {"ConectaCalculos", &CInterfaces::ConectaCalculos, [](const CInterfaces& d) { return d.Calculos(); },
     CLSID_ValoresCalculados, 3, false},
    {"ConectaTransacoes", &CInterfaces::ConectaTransacoes, [](const CInterfaces& d) { return d.Transacoes(); },
     CLSID_Transacoes, 6, false},
    {"ConectaLocalizacoes", &CInterfaces::ConectaLocalizacoes, [](const CInterfaces& d) { return d.Localizacoes(); },
     CLSID_Localizacoes, 3, false},
};

TEST_F(Interfaces, EachConnectionSucceedsFailsOnCreationAndFailsOnItsOpen)
{
    // The trace message prints these as numbers, so "scenario 2" is the failed open.
    enum class Cenario { Sucesso, FalhaCriacao, FalhaAbertura };
    for (const CasoConexao& caso : kConexoes) {
        for (Cenario cenario : {Cenario::Sucesso, Cenario::FalhaCriacao, Cenario::FalhaAbertura}) {
            SCOPED_TRACE(std::string(caso.nome) + " scenario " + std::to_string(static_cast<int>(cenario)));
            // A new object per round, so that no server held from the round before can hide a
            // failed creation.
            CInterfaces dados;
            Prepara(dados);
            if (cenario == Cenario::FalhaCriacao)
                com::InjectCreateFailure(caso.clsid, 1, REGDB_E_CLASSNOTREG);
            if (cenario == Cenario::FalhaAbertura)
                suite::InjectCallFailure(caso.clsid, caso.slotAbertura, 1, E_FAIL);

            // A failed creation gives false for every row, while a failed open gives what the row
            // says: false for ConectaBens, true for ConectaPermissoes.
            const bool esperado =
                cenario == Cenario::Sucesso || (cenario == Cenario::FalhaAbertura && caso.resultadoFalha);
            // False does not mean that no server is held: after a failed open the pointer is still
            // there and must be released later.
            EXPECT_EQ((dados.*caso.conecta)(), esperado);
            // Only a failed creation leaves nothing held.
            EXPECT_EQ(caso.servidor(dados) != nullptr, cenario != Cenario::FalhaCriacao);
            // Drops a failure that was not consumed in this round. It could otherwise strike a
            // later row of the same class, as with the three rows of CLSID_PlanoQK.
            suite::ClearCallFailures();
        }
    }
}

TEST_F(Interfaces, ACompanyOfTwentyFourCharactersReachesEveryServer)
{
    // The field holds the name without terminator; the Plano QK block carries all of it.
    const char* longa = "EMPRESA-DE-VINTE-E-QUATR";
    // Guards the test itself: with a shorter name the full field would no longer be exercised.
    ASSERT_EQ(std::strlen(longa), 24u);
    // The company needs its registry entry with the data folder under the long name before
    // anything is prepared for it.
    GravaRegistro(std::string("SOFTWARE\\QK Sistemas\\Empresas\\") + longa, "CP", Pasta().string());
    for (const CasoConexao& caso : kConexoes) {
        SCOPED_TRACE(caso.nome);
        CInterfaces dados;
        Prepara(dados, longa);
        EXPECT_TRUE((dados.*caso.conecta)());
    }
    // And the branch access server, reached by the branch texts.
    Prepara(dados_, longa);
    // The permissions server is opened inside the name search, so a name cut on the way to it
    // would show here and not in the connection.
    ASSERT_TRUE(dados_.ConectaFilial());
    std::array<char, TAM_NOME_FILIAL> nome{};
    EXPECT_TRUE(dados_.BuscaNomeFilial(nome.data()));
    EXPECT_STREQ(nome.data(), "Matriz São Paulo");
}

TEST_F(Interfaces, ConnectingAgainReleasesTheInstanceHeldBefore)
{
    ASSERT_TRUE(dados_.ConectaBens());
    // This reference keeps the old instance alive after the data layer drops it. The new instance
    // therefore cannot get the same address, and the comparison of the two pointers means
    // something.
    com::ComPtr<IBens> antigo(dados_.Bens());
    ASSERT_EQ(OutrasReferencias(antigo.Get()), 1u);
    ASSERT_TRUE(dados_.ConectaBens());
    EXPECT_NE(dados_.Bens(), antigo.Get());
    EXPECT_EQ(OutrasReferencias(antigo.Get()), 0u);

    ASSERT_TRUE(dados_.ConectaFilial());
    ASSERT_TRUE(dados_.ConectaFilial());
    // The order matters: the old branch component is gone before the new one is created, so two
    // never exist side by side.
    EXPECT_EQ(traces_, (std::vector<std::string>{"QKCN_Filial", "~QKCN_Filial", "QKCN_Filial"}));
}

TEST_F(Interfaces, TheMunicipalitiesNeedTheLocalizationServer)
{
    // The municipality server is created before the localization server is looked at, so it is
    // held even though the result is false.
    EXPECT_FALSE(dados_.ConectaMunicipios()) << "no localization server: false, no call through nothing";
    EXPECT_NE(dados_.Municipios(), nullptr);

    ASSERT_TRUE(dados_.ConectaLocalizacoes());
    EXPECT_TRUE(dados_.ConectaMunicipios());

    // Slot 3 is also the call that decides ConectaLocalizacoes in the table. ConectaMunicipios
    // makes it again on the server already held, so an earlier success does not help.
    suite::InjectCallFailure(CLSID_Localizacoes, 3, 1, E_FAIL);
    EXPECT_FALSE(dados_.ConectaMunicipios()) << "the localization server's reading start decides";
    suite::InjectCallFailure(CLSID_Municipios, 3, 1, E_FAIL);
    EXPECT_TRUE(dados_.ConectaMunicipios()) << "the municipality server's own open is not looked at";
}

TEST_F(Interfaces, TheSupplierClientOpensForTheCompanyUserAndSection)
{
    ASSERT_TRUE(dados_.ConectaFornecedor());
    EXPECT_EQ(hrUltimo, S_OK);
    EXPECT_EQ(nLocalErro, 0);
    // The client object belongs to the data layer and survives Finaliza, which only empties it.
    // That is why the same reference can be read again afterwards.
    CQKCFRT& fornecedor = dados_.Fornecedor();
    EXPECT_STREQ(fornecedor.Empresa(), kEmpresa);
    EXPECT_EQ(fornecedor.Filial(), kUsuario) << "the user goes where the client keeps the branch";
    EXPECT_EQ(fornecedor.Usuario(), 3u) << "and the section where it keeps the user";
    EXPECT_NE(fornecedor.ServidorPlano(), nullptr);
    EXPECT_NE(fornecedor.ServidorCadastro(), nullptr);

    dados_.Finaliza();
    EXPECT_EQ(fornecedor.ServidorPlano(), nullptr);
    EXPECT_EQ(fornecedor.ServidorCadastro(), nullptr);
}

TEST_F(Interfaces, ASupplierClientThatCannotOpenSaysSo)
{
    ImpressaoTeste impressao;
    dados_.SetImpressao(&impressao);
    // The failure is set on the server's class, below the supplier client, and has to come up
    // through the client to the number, the result and the sink.
    suite::InjectCallFailure(CLSID_ZEZU, 9, 1, E_FAIL);
    EXPECT_FALSE(dados_.ConectaFornecedor());
    EXPECT_EQ(nLocalErro, 5029);
    EXPECT_EQ(hrUltimo, E_FAIL);
    ASSERT_EQ(impressao.erros.size(), 1u);
    EXPECT_EQ(impressao.erros[0].texto, "Erro ao Inicializar cadastro Fornecedor !");
    EXPECT_EQ(impressao.erros[0].resultado, E_FAIL);
}

TEST_F(Interfaces, TheSpeciesConnectionIsAlwaysTrue)
{
    ASSERT_TRUE(dados_.ConectaEspecie());
    EXPECT_TRUE(dados_.Especie().Conectado());
    EXPECT_EQ(dados_.Especie().Empresa(), kEmpresa);
    EXPECT_EQ(dados_.Especie().GravaArquivo(), FALSE);

    // A failed creation stops nothing: the client stays without server.
    CInterfaces semServidor;
    Prepara(semServidor);
    com::InjectCreateFailure(CLSID_Especies, 1, REGDB_E_CLASSNOTREG);
    // Any attempt to end the process fails the test. A failed creation must be told apart from the
    // fatal result tested next.
    platform::SetProcessEndHook([](int) { ADD_FAILURE() << "a COM failure ends nothing"; });
    EXPECT_TRUE(semServidor.ConectaEspecie());
    EXPECT_FALSE(semServidor.Especie().Conectado());
}

TEST_F(Interfaces, AFatalSpeciesResultShowsItsBoxAndEndsTheProcess)
{
    std::vector<std::string> caixas;
    // A value the process end cannot be confused with: 7 at the end can only have come through the
    // hook.
    int codigo = -1;
    platform::SetMessageBoxHook([&](const std::string&, const std::string& texto, UINT) {
        caixas.push_back(texto);
        return IDOK;
    });
    platform::SetProcessEndHook([&](int c) { codigo = c; });
    // 7 is positive, so as an HRESULT it counts as success. The species client treats it as fatal
    // all the same, unlike the failed creation above.
    suite::InjectCallFailure(CLSID_Especies, 3, 1, 7);
    // With the hook set, the end of the process arrives as an exception, which lets the test go on
    // and check the box and the code.
    EXPECT_THROW(dados_.ConectaEspecie(), platform::ProcessEnded);
    EXPECT_EQ(caixas, (std::vector<std::string>{"Erro (7): Arquivo: Interfaces\tLinha: 265"}));
    EXPECT_EQ(codigo, 7);
}

// ---- Release ------------------------------------------------------------------------------

TEST_F(Interfaces, FinalizaClosesTheReadingsAndReleasesEveryServer)
{
    // The table connects the accounting plan twice, so the second call also replaces the instance
    // of the first before the release.
    for (const CasoConexao& caso : kConexoes)
        ASSERT_TRUE((dados_.*caso.conecta)()) << caso.nome;
    ASSERT_TRUE(dados_.ConectaMunicipios());
    ASSERT_TRUE(dados_.ConectaEspecie());
    // A reference of the test's own, to count after the release whether the data layer really gave
    // its one back and did not merely clear its pointer.
    com::ComPtr<IBens> bens(dados_.Bens());

    // The history server's close (20) and the localization server's reading end (4) are
    // called on the way: each consumes the failure injected for it.
    suite::InjectCallFailure(CLSID_Historicos, 20, 1, E_FAIL);
    suite::InjectCallFailure(CLSID_Localizacoes, 4, 1, E_FAIL);
    dados_.Finaliza();
    HRESULT hr = S_OK;
    // False means no failure is pending any more, so the call was made. The checks below then show
    // that a failing close does not stop the release of the others.
    EXPECT_FALSE(suite::ProximaFalhaInjetada(CLSID_Historicos, 20, hr));
    EXPECT_FALSE(suite::ProximaFalhaInjetada(CLSID_Localizacoes, 4, hr));

    for (const CasoConexao& caso : kConexoes)
        EXPECT_EQ(caso.servidor(dados_), nullptr) << caso.nome;
    EXPECT_EQ(dados_.Municipios(), nullptr);
    EXPECT_FALSE(dados_.Especie().Conectado());
    EXPECT_EQ(OutrasReferencias(bens.Get()), 0u);
}

TEST_F(Interfaces, FinalizaOnANewObjectReleasesNothing)
{
    // Prepara is left out on purpose: Finaliza must cope with an object that never had a company
    // or a server.
    CInterfaces dados;
    dados.Finaliza();
    dados.Finaliza();
    EXPECT_TRUE(traces_.empty());
    // Nothing here sets a selection, and 1 still counts as selected after two releases.
    EXPECT_TRUE(dados.EstaNaSelecaoA(1));
}

TEST_F(Interfaces, TheDestructorReleasesWhatIsStillHeld)
{
    // Declared outside the block so that it outlives the data layer and can still be counted after
    // the destructor has run.
    com::ComPtr<IRequerentes> requerentes;
    {
        CInterfaces dados;
        Prepara(dados);
        ASSERT_TRUE(dados.ConectaRequerentes());
        ASSERT_TRUE(dados.ConectaFilial());
        requerentes = com::ComPtr<IRequerentes>(dados.ServidorRequerentes());
        ASSERT_EQ(OutrasReferencias(requerentes.Get()), 1u);
    }
    EXPECT_EQ(OutrasReferencias(requerentes.Get()), 0u);
    // Finaliza is never called here, so the second trace comes from the destructor alone.
    EXPECT_EQ(traces_, (std::vector<std::string>{"QKCN_Filial", "~QKCN_Filial"}));
}

}   // namespace
}   // namespace qk::test
