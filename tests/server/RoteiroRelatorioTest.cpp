#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"
#include "tests/server/TestesServidor.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using qk::test::GravaDword;
using qk::test::GravaValor;
using qk::test::LinhaC;
using qk::test::TempDir;
using qk::test::WriteFile;

const std::string PREFIXO = "Problemas na interpretação do relatório.\n\n";
const std::string PAGINARoteiroRelatorio = "*p|66|132|r|p\n";
// Resposta starts its lImpressaoOk with this value, which none of the reports here returns.
// Finding -7 afterwards therefore proves that the request left the output alone, which a start
// value of 0 could not tell from "not printed".
constexpr std::int32_t NAO_ESCRITO = -7;

// Items, a print condition, a vertical line and an export mode: every table the reader builds.
const std::string LAYOUT_COMPLETO = "*e|0|;||80|Excel2000\n" + LinhaC() +
                                    "*l|N|1|0|0|0|0|0|0|0|D1-C-x|0|3|0|0|0|0|0|\n" + "*s|S|1|1|1|!|1|1\n";

// ---- Stand-ins of the data layer, the properties and the dispatcher ----

// How the stand-ins behave.
struct Comportamento {
    bool lConecta = true;
    bool lOcupado = false;   // a failed ConectaFilial met the company's data locked
    bool lCriaPropriedades = true;
    bool lAbreEmpresa = true;
    std::string sNomeFilial = "Matriz";
    std::string sTextoFilial = "Av. Paulista, 1000";
    std::string sTextoEmpresa = "Indústrias Reunidas";
    // Empty by default, and InterfacesDuplo checks for that before the call. The process-end test
    // sets it to make a failure happen in the middle of the connection.
    std::function<void()> aoConectar;   // runs inside ConectaFilial
    std::function<std::int32_t(CZTCPGerador&)> executa = [](CZTCPGerador&) { return 1; };
};

// What the stand-ins were given, in order.
struct Diario {
    // Grows across requests until a test clears it. A test that sends several requests has to
    // clear it before asking whether one of them made a given call.
    std::vector<std::string> chamadas;
    DEF_CONTEXTO_RELATORIO contexto{};   // the copy the data layer received
    std::string sEmpresa;
    std::uint16_t hUsuario = 0;
    std::int32_t nSecao = 0;
    bool lLePropriedades = false;
    bool lLibera = false;
    std::uint16_t hMetodoAcesso = 0;
    const CZTCPGerador* gerador = nullptr;
};

class InterfacesDuplo final : public IInterfacesRoteiro {
public:
    InterfacesDuplo(const Comportamento& c, Diario& d) : c_(c), d_(d) {}
    // Destruction is logged as well as Finaliza, so the order of both can be checked. The entry
    // goes into the fixture's journal by reference, which means the object must be destroyed
    // before the fixture's members are.
    ~InterfacesDuplo() override { d_.chamadas.push_back("~Interfaces"); }
    bool ConectaFilial() override
    {
        d_.chamadas.push_back("ConectaFilial");
        if (c_.aoConectar)
            c_.aoConectar();
        return c_.lConecta;
    }
    bool DadosOcupados() const override { return c_.lOcupado; }
    bool BuscaNomeFilial(TextoFilial& sNome) override
    {
        d_.chamadas.push_back("BuscaNomeFilial");
        qk::CopyFixedText(sNome, c_.sNomeFilial.c_str());
        return true;
    }
    bool BuscaDadosFilial(TextoFilial& sTexto, DadosComplementaresFilial&) override
    {
        d_.chamadas.push_back("BuscaDadosFilial");
        qk::CopyFixedText(sTexto, c_.sTextoFilial.c_str());
        return true;
    }
    void Finaliza() override { d_.chamadas.push_back("Interfaces::Finaliza"); }

private:
    // A reference into the fixture, not a copy, so changes made by a test after the services were
    // installed still take effect.
    const Comportamento& c_;
    Diario& d_;
};

class PropriedadesDuplo final : public IPropriedadesRoteiro {
public:
    PropriedadesDuplo(const Comportamento& c, Diario& d) : c_(c), d_(d)
    {
        // Writes the company text into the record at byte 442, in a field of 64, with the rest of
        // the record zero from its initializer. This is the text the tests expect to find later in
        // W11, so the offset must agree with the place the code under test reads.
        qk::CopyFixedText(reinterpret_cast<char*>(registro_.data()) + 442, 64, c_.sTextoEmpresa.c_str());
    }
    ~PropriedadesDuplo() override { d_.chamadas.push_back("~Propriedades"); }
    bool AbreFilial(const char* sEmpresa, std::uint16_t hUsuario, std::int32_t nSecao, bool lLe) override
    {
        d_.chamadas.push_back("AbreFilial");
        d_.lLePropriedades = lLe;
        d_.sEmpresa = sEmpresa;
        d_.hUsuario = hUsuario;
        d_.nSecao = nSecao;
        // The step-order test confirms this: AbreEmpresa follows in the journal although this call
        // answered false.
        return false;   // the road does not look at it
    }
    bool AbreEmpresa(const char* sEmpresa, std::uint16_t hUsuario, std::int32_t nSecao, bool lLibera) override
    {
        d_.chamadas.push_back("AbreEmpresa");
        // Compares with what AbreFilial noted, so these checks hold only if AbreFilial ran first
        // and both calls got the same company, user and section.
        EXPECT_EQ(d_.sEmpresa, sEmpresa);
        EXPECT_EQ(d_.hUsuario, hUsuario);
        EXPECT_EQ(d_.nSecao, nSecao);
        d_.lLibera = lLibera;
        return c_.lAbreEmpresa;
    }
    // The span points into this object. A caller has to copy what it needs before the properties
    // are destroyed, which the step-order test shows happening before the report runs.
    std::span<const std::uint8_t, CMemorias::TAM_EMPRESA> RegistroEmpresa() const override { return registro_; }
    void Finaliza() override { d_.chamadas.push_back("Propriedades::Finaliza"); }

private:
    const Comportamento& c_;
    Diario& d_;
    std::array<std::uint8_t, CMemorias::TAM_EMPRESA> registro_{};
};

class ServicosDuplo final : public IServicosRoteiro {
public:
    ServicosDuplo(const Comportamento& c, Diario& d) : c_(c), d_(d) {}
    std::unique_ptr<IInterfacesRoteiro> CriaInterfaces(const DEF_CONTEXTO_RELATORIO& contexto) override
    {
        d_.chamadas.push_back("CriaInterfaces");
        // Takes a copy at the moment the data layer is created, so the tests can still examine
        // what it was given after the request has changed or emptied its own context.
        d_.contexto = contexto;
        return std::make_unique<InterfacesDuplo>(c_, d_);
    }
    std::unique_ptr<IPropriedadesRoteiro> CriaPropriedades() override
    {
        d_.chamadas.push_back("CriaPropriedades");
        // A null result is a legitimate answer here: the request is expected to go on without the
        // company record and still run the report.
        return c_.lCriaPropriedades ? std::make_unique<PropriedadesDuplo>(c_, d_) : nullptr;
    }
    std::int32_t ExecutaMetodoAcesso(std::uint16_t hMetodoAcesso, CZTCPGerador& gerador) override
    {
        d_.chamadas.push_back("Executa");
        d_.hMetodoAcesso = hMetodoAcesso;
        d_.gerador = &gerador;
        return c_.executa(gerador);
    }

private:
    const Comportamento& c_;
    Diario& d_;
};

struct Resposta {
    HRESULT hr = E_FAIL;
    std::int32_t lImpressaoOk = NAO_ESCRITO;
    std::string sMsgErro;
};

// Sets up a request that succeeds as it stands: a registry naming a temporary reports folder, a
// valid one-item layout, and filled parameter and report records. Each test then changes just the
// part it is about.
class RoteiroRelatorio : public ::testing::Test {
protected:
    RoteiroRelatorio()
    {
        std::filesystem::create_directory(pasta_);
        GravaValor("SOFTWARE\\QK Sistemas", "Relatorios", pasta_.string());
        void* interface = nullptr;
        EXPECT_EQ(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface), S_OK);
        // The void pointer came from a query for IZTCPGerador, so it is first cast back to that
        // type and then down to the class. A direct cast from void* would skip any adjustment
        // between the interface and the object that holds it.
        g_ = static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface));
        g_->DefineServicosRoteiro(std::make_unique<ServicosDuplo>(comportamento_, diario_));

        qk::CopyFixedText(parametros_.sEmpresa, "EMPRESA01");
        parametros_.hUsuario = 7;
        parametros_.nSecao = 3;
        relatorio_.hMetodoAcesso = 13;
        std::memcpy(relatorio_.sNomeMetodo, "RAZ1", 4);
        DefineLayout(PAGINARoteiroRelatorio + LinhaC());
        // This global makes MontaMensagemErro add "Local: (n)" when it is not zero and no detail
        // is given. A value left by another test could lengthen the exact texts compared here, so
        // it is cleared before and after.
        nLocalErro = 0;
    }
    ~RoteiroRelatorio() override
    {
        g_->Release();
        nLocalErro = 0;
        ZeraErrosRequisicao();
    }

    void DefineLayout(const std::string& texto, const std::string& nome = "CPTEST01.rel")
    {
        WriteFile(pasta_ / nome, texto);
        qk::CopyFixedText(relatorio_.sNomeArquivoADR, nome.c_str());
    }
    std::string CaminhoLayout() const { return (pasta_ / "CPTEST01.rel").string(); }

    Resposta Imprime()
    {
        Resposta r;
        char sMsgErro[CZTCPGerador::TAM_MSG_ERRO];
        // Filled with 'x' so that an output left unwritten or without its terminator shows up as
        // stray characters. FixedTextLength is bounded by the field size, so even then the text is
        // read within the buffer.
        std::memset(sMsgErro, 'x', sizeof sMsgErro);
        r.hr = g_->ImprimirRelatorio(&parametros_, &relatorio_, &r.lImpressaoOk, sMsgErro);
        r.sMsgErro.assign(sMsgErro, qk::FixedTextLength(sMsgErro, sizeof sMsgErro));
        return r;
    }
    // A request whose layout cannot be read: not printed, the composed text, no report run.
    void EsperaFalhaLayout(const std::string& texto)
    {
        // Cleared so that the final check on "Executa" speaks of this request alone and not of an
        // earlier one in the same test.
        diario_.chamadas.clear();
        const Resposta r = Imprime();
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.lImpressaoOk, 0);
        EXPECT_EQ(r.sMsgErro, PREFIXO + texto);
        EXPECT_FALSE(Chamou("Executa"));
    }
    bool Chamou(const std::string& nome) const
    {
        return std::find(diario_.chamadas.begin(), diario_.chamadas.end(), nome) != diario_.chamadas.end();
    }
    // Looks a variable up by its code, as a layout would name it, and returns the address it
    // refers to. This checks that the code leads to the stored text, not merely that some field of
    // CMemorias was filled.
    const char* TextoVariavel(CodigoVariavel codigo)
    {
        ReferenciaVariavel referencia;
        EXPECT_TRUE(g_->Memorias().BuscaVariavel(codigo, referencia));
        return static_cast<const char*>(referencia.endereco);
    }

    qk::test::HookGuard hooks_;
    qk::test::RegistryFixture registro_;
    TempDir dir_;
    // Built from dir_, so it must stay declared after it: members are initialized in order of
    // declaration.
    std::filesystem::path pasta_ = dir_ / "relatorios";
    Comportamento comportamento_;
    Diario diario_;
    CZTCPGerador* g_ = nullptr;
    DEF_PARAMETROS_DIALOGO parametros_{};
    DEF_RELATORIOS relatorio_{};
};

}   // namespace

// ---- The company/branch component ----

TEST_F(RoteiroRelatorio, AnUnreachableComponentAnswers19899AndNothingElseRuns)
{
    comportamento_.lConecta = false;
    // Plants an old text in the memories. The empty answer below shows that the request clears its
    // error text even when it stops at the connection.
    qk::CopyFixedText(g_->Memorias().sMsgErro, "texto de um pedido anterior");

    const Resposta r = Imprime();

    EXPECT_EQ(r.hr, CZTCPGerador::RESULTADO_FILIAL_INACESSIVEL);
    // The value is positive, so the COM macro SUCCEEDED would accept it. A client has to compare
    // with the number itself to notice that the branch was not reached.
    EXPECT_EQ(r.hr, 19899);
    EXPECT_EQ(r.lImpressaoOk, NAO_ESCRITO);
    EXPECT_EQ(r.sMsgErro, "");
    // A connection that failed is destroyed without Finaliza; that call appears only after a
    // successful ConectaFilial.
    EXPECT_EQ(diario_.chamadas, (std::vector<std::string>{"CriaInterfaces", "ConectaFilial", "~Interfaces"}));
    EXPECT_EQ(g_->Memorias().Acumulador5001(), nullptr);
    EXPECT_EQ(g_->Memorias().Acumulador10001(), nullptr);
}

// A company whose data another process holds locked is not an unknown one: the request ends
// as not printed, with a text that names the company and says why.
TEST_F(RoteiroRelatorio, BusyCompanyDataEndTheRequestNotPrintedWithTheirOwnText)
{
    comportamento_.lConecta = false;
    // The same failed connection as in the unreachable case, told apart only by DadosOcupados. The
    // answer changes from 19899 with an untouched output to S_OK with 0 and a text the user can
    // act on.
    comportamento_.lOcupado = true;

    const Resposta r = Imprime();

    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(r.sMsgErro, "Os dados da empresa EMPRESA01 estão ocupados (bloqueados por outro programa). Tente "
                          "imprimir o relatório novamente em instantes.");
    EXPECT_EQ(diario_.chamadas, (std::vector<std::string>{"CriaInterfaces", "ConectaFilial", "~Interfaces"}));
    EXPECT_EQ(g_->Memorias().Acumulador5001(), nullptr);
    EXPECT_EQ(g_->Memorias().Acumulador10001(), nullptr);
}

TEST_F(RoteiroRelatorio, WithTheRealServicesAnUnknownCompanyCannotReachTheComponent)
{
    // The default services go through CInterfaces: no company "EMPRESA" is registered here.
    g_->DefineServicosRoteiro(nullptr);
    const Resposta r = Imprime();
    EXPECT_EQ(r.hr, 19899);
    EXPECT_EQ(r.lImpressaoOk, NAO_ESCRITO);
    EXPECT_EQ(r.sMsgErro, "");
}

// ---- The steps of a request ----

TEST_F(RoteiroRelatorio, ARequestRunsItsStepsInOrderWithTheContextOfTheRequest)
{
    // These checks run inside the report because the layout counts return to zero afterwards. The
    // fixture's layout gives the expected numbers: one LinhaC line makes nCampos 1, and
    // "*p|66|132" makes nLinhasPagina 66.
    comportamento_.executa = [this](CZTCPGerador& g) {
        // the layout was read with the road's starting flags, into the request's context
        EXPECT_EQ(g.Contexto().nCampos, 1);
        EXPECT_EQ(g.Contexto().nLinhasPagina, 66);
        EXPECT_EQ(std::memcmp(&g.Contexto().rRelatorio, &relatorio_, sizeof relatorio_), 0);
        return 1;
    };

    const Resposta r = Imprime();

    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.lImpressaoOk, 1);
    EXPECT_EQ(r.sMsgErro, "");
    // Both helpers are finalized and then destroyed, the properties first, before the dispatcher
    // starts. A report therefore runs with no connection to the branch data left open, and moving
    // "Executa" earlier would break that rule.
    EXPECT_EQ(diario_.chamadas,
              (std::vector<std::string>{"CriaInterfaces", "ConectaFilial", "CriaPropriedades", "AbreFilial",
                                        "AbreEmpresa", "BuscaNomeFilial", "BuscaDadosFilial",
                                        "Propriedades::Finaliza", "~Propriedades", "Interfaces::Finaliza",
                                        "~Interfaces", "Executa"}));
    // the data layer's copy of the context
    EXPECT_EQ(diario_.contexto.pMemorias, &g_->Memorias());
    EXPECT_EQ(std::memcmp(&diario_.contexto.rParametros, &parametros_, sizeof parametros_), 0);
    EXPECT_EQ(std::memcmp(&diario_.contexto.rRelatorio, &relatorio_, sizeof relatorio_), 0);
    EXPECT_EQ(diario_.contexto.nFaixasTitulo, 0);
    // the properties: company, user and section of the request; read 1, release 1
    EXPECT_EQ(diario_.sEmpresa, "EMPRESA01");
    EXPECT_EQ(diario_.hUsuario, 7);
    EXPECT_EQ(diario_.nSecao, 3);
    EXPECT_TRUE(diario_.lLePropriedades);
    EXPECT_TRUE(diario_.lLibera);
    // the dispatcher: the report number and this object
    EXPECT_EQ(diario_.hMetodoAcesso, 13);
    EXPECT_EQ(diario_.gerador, g_);
}

TEST_F(RoteiroRelatorio, ACompanyNameFillingItsFieldReachesThePropertiesWhole)
{
    // The field holds no terminator, while AbreFilial takes a plain C string. The request has to
    // pass a terminated copy one byte longer than the field; reading the field directly would run
    // on into whatever follows it.
    std::memset(parametros_.sEmpresa, 'E', sizeof parametros_.sEmpresa);   // no NUL
    Imprime();
    EXPECT_EQ(diario_.sEmpresa, std::string(sizeof parametros_.sEmpresa, 'E'));
}

TEST_F(RoteiroRelatorio, TheDispatchersResultAndTheRequestsErrorTextReachTheClient)
{
    struct Caso {
        std::int32_t lResultado;
        std::string sTexto;   // what the report leaves in CMemorias
    };
    // The result and the text travel independently: a report may succeed with a warning or fail
    // with a message. The 300 characters of the last case reach the client as 255 plus the
    // terminator.
    const Caso casos[] = {
        {1, ""},
        {0, "Erro na função: 3"},
        {1, "Aviso do relatório"},
        {0, std::string(300, 'z')},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sTexto);
        comportamento_.executa = [&caso](CZTCPGerador& g) {
            qk::CopyFixedText(g.Memorias().sMsgErro, caso.sTexto.c_str());
            return caso.lResultado;
        };
        const Resposta r = Imprime();
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.lImpressaoOk, caso.lResultado);
        EXPECT_EQ(r.sMsgErro, caso.sTexto.substr(0, 255));
    }
}

// ---- The branch of the heading ----

TEST_F(RoteiroRelatorio, BranchTextsAndTheCompanyTextReachCMemoriasCutToTheirFields)
{
    comportamento_.sNomeFilial = "Filial Centro de Distribuição Norte";        // 35 characters
    comportamento_.sTextoFilial = "Rua das Palmeiras, 1234 - Jardim América";   // 40 characters
    comportamento_.sTextoEmpresa = "Indústrias Reunidas do Brasil S.A. - Matriz";
    CMemorias& m = g_->Memorias();

    // An assertion that stops the test, since the fields read below mean nothing unless the
    // request went through.
    ASSERT_EQ(Imprime().lImpressaoOk, 1);

    EXPECT_STREQ(m.Trabalho.W2, "Filial Centro de Distribuição Norte");
    EXPECT_STREQ(m.Trabalho.W23, "Filial Centro de Di");             // 19 of 20
    EXPECT_STREQ(m.NomeFilial(), "Filial Centro de Distribuição Norte");
    EXPECT_STREQ(TextoVariavel(54), "Rua das Palmeiras, 1234 - Jardim América");
    EXPECT_STREQ(TextoVariavel(898), "Rua das Palmeiras, 1234 - Jardim América");
    EXPECT_STREQ(m.Trabalho.W24, "Rua das Palmeiras, ");             // 19 of 20
    EXPECT_STREQ(m.Trabalho.W11, "Indústrias Reunidas do Brasil S");   // 31 of 32
    EXPECT_STREQ(TextoVariavel(57), m.Trabalho.W11);
}

TEST_F(RoteiroRelatorio, WithoutTheCompanyRecordTheBranchTextsStayAndTheReportStillRuns)
{
    struct Caso {
        const char* nome;
        bool lCriaPropriedades;
        bool lAbreEmpresa;
    };
    // Two ways to lack the record: AbreEmpresa answers false, or no properties object exists at
    // all. In the second case lAbreEmpresa has no effect, because there is nothing to call it on.
    const Caso casos[] = {
        {"company not opened", true, false},
        {"no properties object", false, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        comportamento_.lCriaPropriedades = caso.lCriaPropriedades;
        comportamento_.lAbreEmpresa = caso.lAbreEmpresa;
        diario_.chamadas.clear();
        // Sentinels for the texts of an earlier request. They must survive, because without the
        // company record the branch lookup is skipped and these fields are not rewritten.
        g_->Memorias().SetTexto(&AreaTrabalho::W2, "anterior");
        g_->Memorias().SetTexto(&AreaTrabalho::W11, "empresa anterior");

        const Resposta r = Imprime();

        EXPECT_EQ(r.lImpressaoOk, 1);
        EXPECT_FALSE(Chamou("BuscaNomeFilial"));
        EXPECT_STREQ(g_->Memorias().Trabalho.W2, "anterior");
        EXPECT_STREQ(g_->Memorias().Trabalho.W11, "empresa anterior");
        EXPECT_TRUE(Chamou("Interfaces::Finaliza"));
        EXPECT_TRUE(Chamou("Executa"));
    }
}

// ---- The layout ----

TEST_F(RoteiroRelatorio, AMissingLayoutGivesTheSystemsTextOfTheFailedOpen)
{
    qk::CopyFixedText(relatorio_.sNomeArquivoADR, "NAOEXISTE.rel");
    // The first number is the report error and the second the system's error, here 2 for a file
    // not found. The text after the colon is the system's own description of that second number.
    EsperaFalhaLayout("Retorno (2 - 2): O sistema não pode encontrar o arquivo especificado.\n");
}

TEST_F(RoteiroRelatorio, ALayoutThatCannotBeInterpretedGivesTheReadersText)
{
    struct Caso {
        std::string layout;
        std::string texto;
    };
    const Caso casos[] = {
        {PAGINARoteiroRelatorio + "*x|1\n", "Erro no arquivo\n" + CaminhoLayout() + "\nLinha: 2"},
        {PAGINARoteiroRelatorio + LinhaC({{1, "9999"}}), "Código de variável não encontrada\n9999"},
        {PAGINARoteiroRelatorio + LinhaC() + LinhaC({{25, "Q"}}), "Erro no arquivo\n" + CaminhoLayout() + "\nLinha: 3"},
        {"*p|0|132|r|p\n" + LinhaC(), "Erro no arquivo\n" + CaminhoLayout() + "\nLinha: 1"},   // a page of no lines
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.layout);
        DefineLayout(caso.layout);
        EsperaFalhaLayout(caso.texto);
        EXPECT_EQ(g_->Contexto().pCampos, nullptr);   // what the failed read built is gone
        EXPECT_EQ(g_->Contexto().nCampos, 0);
    }
}

TEST_F(RoteiroRelatorio, ALayoutNameThatIsNoPlainFileNameFailsAsAFileThatCannotBeOpened)
{
    // Layouts that exist outside the reports folder, or under a folder of it.
    WriteFile(dir_ / "fora.rel", PAGINARoteiroRelatorio + LinhaC());
    std::filesystem::create_directory(pasta_ / "sub");
    WriteFile(pasta_ / "sub" / "x.rel", PAGINARoteiroRelatorio + LinhaC());
    const std::string nomeInvalido =
        "Retorno (2 - 123): A sintaxe do nome do arquivo, do nome do diretório ou do rótulo do volume está "
        "incorreta.\n";

    struct Caso {
        std::string nome;
        std::string texto;
    };
    const Caso casos[] = {
        {"../fora.rel", nomeInvalido},
        {"..\\fora.rel", nomeInvalido},
        {"sub/x.rel", nomeInvalido},
        {"sub\\x.rel", nomeInvalido},
        {"C:fora.rel", nomeInvalido},
        {pasta_.string() + "/CPTEST01.rel", nomeInvalido},   // a full path, even to the right file
        {"..", nomeInvalido},
        {".", nomeInvalido},
        {"", nomeInvalido},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The field is zeroed first so that no tail of the previous, longer name remains. The copy
        // is bounded by the field, because the full path of the temporary folder may be longer
        // than it.
        std::memset(relatorio_.sNomeArquivoADR, 0, sizeof relatorio_.sNomeArquivoADR);
        std::memcpy(relatorio_.sNomeArquivoADR, caso.nome.data(),
                    std::min(caso.nome.size(), sizeof relatorio_.sNomeArquivoADR));
        EsperaFalhaLayout(caso.texto);
    }
}

TEST_F(RoteiroRelatorio, ALayoutNameFillingItsWholeFieldIsReadWithinIt)
{
    // Every byte is 'a', so the name ends only where the field does. The system's answer 206, name
    // too long, is expected from a read that stops at that limit.
    std::memset(relatorio_.sNomeArquivoADR, 'a', sizeof relatorio_.sNomeArquivoADR);   // no NUL
    EsperaFalhaLayout("Retorno (2 - 206): O nome do arquivo ou a extensão é muito grande.\n");
}

TEST_F(RoteiroRelatorio, AReportsFolderThatTheRegistryDoesNotNameFailsTheRead)
{
    // Replaces the fixture's registry with an empty one for the rest of this test. The layout file
    // is still in its folder, so both failures come from the lookup of the folder: 15 when the key
    // is absent, 14 when the key exists without the value.
    qk::test::RegistryFixture vazio;   // no key
    EsperaFalhaLayout("Retorno (15 - 2): O sistema não pode encontrar o arquivo especificado.\n");

    GravaValor("SOFTWARE\\QK Sistemas", "Outro", "x");   // the key without the value
    EsperaFalhaLayout("Retorno (14 - 2): O sistema não pode encontrar o arquivo especificado.\n");
}

TEST_F(RoteiroRelatorio, LayoutTablesAreFreedAfterTheRun)
{
    DefineLayout(LAYOUT_COMPLETO);
    // First proves that the layout filled each table, since otherwise the null pointers checked
    // after the run would prove nothing.
    comportamento_.executa = [](CZTCPGerador& g) {
        const DEF_CONTEXTO_RELATORIO& ctx = g.Contexto();
        EXPECT_EQ(ctx.nCampos, 1);
        EXPECT_EQ(ctx.nCondicoes, 1);
        EXPECT_EQ(ctx.nLinhasVerticais, 1);
        EXPECT_STREQ(ctx.sModoExportacao, "Excel2000");
        return 1;
    };
    ASSERT_EQ(Imprime().lImpressaoOk, 1);

    // Pointers and counts must be cleared together: a count left above zero beside a null table
    // would lead a later loop through a null pointer.
    const DEF_CONTEXTO_RELATORIO& ctx = g_->Contexto();
    EXPECT_EQ(ctx.pCampos, nullptr);
    EXPECT_EQ(ctx.nCampos, 0);
    EXPECT_EQ(ctx.pCondicoes, nullptr);
    EXPECT_EQ(ctx.nCondicoes, 0);
    EXPECT_EQ(ctx.pLinhasVerticais, nullptr);
    EXPECT_EQ(ctx.nLinhasVerticais, 0);
    EXPECT_EQ(ctx.sModoExportacao, nullptr);
    EXPECT_EQ(g_->Memorias().Acumulador5001(), nullptr);
    EXPECT_EQ(g_->Memorias().Acumulador10001(), nullptr);
}

// ---- Across requests ----

// A report whose output passes the limit the registry sets ends not printed, with the limit
// in the client's text and no partial file; the next request of the object has the whole
// limit again.
TEST_F(RoteiroRelatorio, AReportPastTheOutputLimitIsNotPrintedAndLeavesNoFile)
{
    // The limit is 9 KB, or 9,216 bytes. One page takes 66 lines of 133 bytes, 132 columns and a
    // line end, which is 8,778 and fits; two pages take 17,556 and do not.
    GravaDword("SOFTWARE\\QK Sistemas", "TamanhoMaximoRelatorioKB", 9);
    relatorio_.lCriarArquivo = 1;
    std::string arquivo;
    int paginas = 0;
    comportamento_.executa = [&](CZTCPGerador& g) {
        // Pages of 66 lines of 132 columns: 8,778 bytes; the second passes 9,216.
        CImpressao impressao;
        impressao.SetContexto(g.Contexto());
        if (!impressao.Inicia(true))
            return 0;
        // Noted as soon as the output is open, because the test needs the path after the request
        // has ended and the file may already be deleted.
        arquivo = g.Memorias().sArquivoImpresso;
        for (int i = 0; i < 66 * paginas; ++i)
            impressao.ImprimeFaixa(1);
        impressao.Finaliza();
        return 1;
    };
    paginas = 2;
    Resposta r = Imprime();
    // The callback's own answer at its end would be 1, so the 0 shows that passing the limit
    // decides the outcome of the request.
    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(r.sMsgErro, "O relatório ultrapassou o tamanho máximo de saída (9 KB) e foi interrompido; o arquivo "
                          "parcial foi excluído.");
    // Without a path, the check that the file does not exist would pass for no reason.
    ASSERT_FALSE(arquivo.empty());
    EXPECT_FALSE(std::filesystem::exists(arquivo));

    // The callback holds paginas by reference, so this change reaches the next request. Had the
    // bytes of the first request still counted, this page of 8,778 would pass the limit too.
    paginas = 1;
    r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1);
    EXPECT_EQ(r.sMsgErro, "");
    EXPECT_EQ(std::filesystem::file_size(arquivo), 66u * 133u);
}

TEST_F(RoteiroRelatorio, AnErrorTextOfAnEarlierRequestNeverReachesALaterOne)
{
    // The text is left in CMemorias, which belongs to the object and outlives the request. The
    // second report writes no text, so an empty answer is possible only if the request clears the
    // old one.
    comportamento_.executa = [](CZTCPGerador& g) {
        qk::CopyFixedText(g.Memorias().sMsgErro, "Erro na função: 3");
        return 0;
    };
    ASSERT_EQ(Imprime().sMsgErro, "Erro na função: 3");

    comportamento_.executa = [](CZTCPGerador&) { return 1; };
    const Resposta r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1);
    EXPECT_EQ(r.sMsgErro, "");
}

TEST_F(RoteiroRelatorio, EachRequestHasFreshAccumulatorsAndAllItsCounters)
{
    int execucoes = 0;
    comportamento_.executa = [&execucoes](CZTCPGerador& g) {
        ++execucoes;
        CMemorias& m = g.Memorias();
        EXPECT_NE(m.Acumulador5001(), nullptr);
        EXPECT_NE(m.Acumulador10001(), nullptr);
        // The expectations above record a failure but do not stop the callback, so this return
        // keeps the loop from reading through a null pointer.
        if (!m.Acumulador5001() || !m.Acumulador10001())
            return 0;
        for (std::size_t i = 0; i < CMemorias::TAM_ACUMULADOR; ++i) {
            EXPECT_EQ(m.Acumulador5001()[i], 0.0) << i;
            EXPECT_EQ(m.Acumulador10001()[i], 0.0) << i;
        }
        // Dirties both accumulators for the second request, whose loop would find 5.0 or 7.0 if
        // the storage were reused without being zeroed.
        m.Acumulador5001()[0] = 5.0;
        m.Acumulador10001()[1023] = 7.0;
        ReferenciaVariavel contador;
        // Each lookup of code 8 uses up one counter. The second request has to find the full
        // number available again, or its lookups would fail here.
        for (int i = 0; i < CMemorias::MAX_CONTADORES; ++i)
            EXPECT_TRUE(m.BuscaVariavel(8, contador)) << "counter " << i;
        EXPECT_FALSE(m.BuscaVariavel(8, contador));   // the 129th of a request
        return 1;
    };
    EXPECT_EQ(Imprime().lImpressaoOk, 1);
    EXPECT_EQ(Imprime().lImpressaoOk, 1);
    EXPECT_EQ(execucoes, 2);
}

// ---- A request that asks to end the process ----

TEST_F(RoteiroRelatorio, ARequestThatEndsTheProcessEndsOnlyItselfWithTheTextLoggedOrShown)
{
    const std::string fatal = "Erro (1): Arquivo: MABens.cpp\tLinha: 263";
    struct Caso {
        const char* nome;
        std::function<void()> aoConectar;          // inside the data layer's connection
        std::function<std::int32_t()> executa;     // inside the dispatcher
        std::string texto;
        std::size_t caixas;                        // message boxes shown
    };
    // Shows a box and then ends the process, the pattern whose text the client must receive.
    // EndProcess must not come back to the report: the callbacks return 1 after it, and the
    // request is expected to answer 0.
    const auto caixaEFim = [](const char* texto, int codigo) {
        MessageBox(nullptr, texto, "ZTCPGeradorS", MB_OK);
        qk::platform::EndProcess(codigo);
    };
    // The client's text has three sources: the box shown before the end, the text passed to
    // EndProcess, or, when both are missing, the global error pair. With 200 and "file not found"
    // that pair gives "Retorno (200 - 2)".
    const Caso casos[] = {
        {"message box, then the end, in the dispatcher", nullptr,
         [&] { caixaEFim(fatal.c_str(), 1); return 1; }, fatal, 1},
        {"message box, then the end, in the data layer's connection", [&] { caixaEFim("Falha grave", 7); }, nullptr,
         "Falha grave", 1},
        {"an end with a logged text", nullptr,
         [] { qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL); return 1; },
         "erro a iniciar a interface filial", 0},
        {"a silent end after a failed open", nullptr,
         [] {
             nErroRelatorio = 200;
             nErroSO = ERROR_FILE_NOT_FOUND;
             qk::platform::EndProcess(1);
             return 1;
         },
         "Retorno (200 - 2): O sistema não pode encontrar o arquivo especificado.\n", 0},
        {"a long text is cut", nullptr, [&] { caixaEFim(std::string(400, 'm').c_str(), 3); return 1; },
         std::string(255, 'm'), 1},
    };

    std::vector<std::string> caixas;
    // Installed before the requests, as a server's own hook would be. The request has to read the
    // box text and still pass the box on to this hook, which the count of boxes checks.
    qk::platform::SetMessageBoxHook([&caixas](const std::string&, const std::string& texto, UINT) {
        caixas.push_back(texto);
        return IDOK;
    });
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        DefineLayout(LAYOUT_COMPLETO);
        diario_.chamadas.clear();
        caixas.clear();
        comportamento_.aoConectar = caso.aoConectar;
        // A case that fails in the connection has an empty executa, and calling an empty
        // std::function would throw. The fallback of 1 avoids that, and would expose a request
        // that went on to the report after it should have ended.
        comportamento_.executa = [&caso](CZTCPGerador&) { return caso.executa ? caso.executa() : 1; };

        const Resposta r = Imprime();

        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.lImpressaoOk, 0);
        EXPECT_EQ(r.sMsgErro, caso.texto);
        // the boxes still went where they went before the request
        EXPECT_EQ(caixas.size(), caso.caixas);
        // what the request held is released
        EXPECT_TRUE(Chamou("~Interfaces"));
        EXPECT_EQ(g_->Contexto().pCampos, nullptr);
        EXPECT_EQ(g_->Contexto().sModoExportacao, nullptr);
        EXPECT_EQ(g_->Memorias().Acumulador5001(), nullptr);
        // the hooks of before the request are back
        EXPECT_FALSE(qk::platform::GetProcessEndHook());
        // Stops the test if the hook is missing, because the remaining cases count their boxes
        // through it.
        ASSERT_TRUE(qk::platform::GetMessageBoxHook());

        // and the server goes on serving
        comportamento_.aoConectar = nullptr;
        comportamento_.executa = [](CZTCPGerador&) { return 1; };
        // The same object must serve a normal request straight after the aborted one, with no
        // leftover text from the box or from the global error variables.
        const Resposta seguinte = Imprime();
        EXPECT_EQ(seguinte.hr, S_OK);
        EXPECT_EQ(seguinte.lImpressaoOk, 1);
        EXPECT_EQ(seguinte.sMsgErro, "");
    }
}

TEST_F(RoteiroRelatorio, AnyOtherFailureOfAReportAnswersNotPrintedWithTheRequestsText)
{
    comportamento_.executa = [](CZTCPGerador& g) -> std::int32_t {
        qk::CopyFixedText(g.Memorias().sMsgErro, "Erro na função: 9");
        // An exception must not cross a COM method, so the request turns it into "not printed".
        // The text the report had stored before throwing still reaches the client, and the
        // accumulators are released on this path as well.
        throw std::bad_alloc();
    };
    const Resposta r = Imprime();
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(r.sMsgErro, "Erro na função: 9");
    EXPECT_EQ(g_->Memorias().Acumulador5001(), nullptr);
}

// ---- Arguments ----

TEST_F(RoteiroRelatorio, MissingRecordsAreRefusedAndMissingOutputsSkipped)
{
    std::int32_t ok = NAO_ESCRITO;
    char sMsgErro[CZTCPGerador::TAM_MSG_ERRO];
    std::memset(sMsgErro, 'x', sizeof sMsgErro);
    EXPECT_EQ(g_->ImprimirRelatorio(nullptr, &relatorio_, &ok, sMsgErro), E_POINTER);
    EXPECT_EQ(g_->ImprimirRelatorio(&parametros_, nullptr, &ok, sMsgErro), E_POINTER);
    EXPECT_EQ(ok, NAO_ESCRITO);
    // The text is emptied even though the call is refused, while the result output stays
    // unwritten.
    EXPECT_EQ(sMsgErro[0], '\0');
    EXPECT_TRUE(diario_.chamadas.empty());

    // Both outputs are optional: the report runs in full and the null pointers are simply not
    // written to.
    EXPECT_EQ(g_->ImprimirRelatorio(&parametros_, &relatorio_, nullptr, nullptr), S_OK);
    EXPECT_TRUE(Chamou("Executa"));
}

// ---- MontaMensagemErro ----

TEST(MontaMensagemErro, ComposesEveryForm)
{
    struct Caso {
        const char* prefixo;
        const char* detalhe;
        HRESULT hr;
        std::int16_t relatorio;
        DWORD so;
        std::uint16_t local;
        std::string esperado;
    };
    const std::string rpc = "Falha na comunicação com o servidor.\n\nRetorno (0x800706ba): O servidor RPC não está "
                            "disponível.\n";
    const auto hr = [](std::uint32_t codigo) { return static_cast<HRESULT>(codigo); };
    // Order of precedence: a detail replaces everything after the prefix, then a non-zero hrUltimo
    // hides the report error, and the report error comes last. A code without a system text shows
    // its low 16 bits and its full hex value, so 0x8004FFFF gives 65535. The "Local" line is added
    // to whichever form was chosen, except a detail.
    const Caso casos[] = {
        // a detail is the whole message after the prefix
        {"P: ", "detalhe", hr(0x800706BA), 305, 2, 5008, "P: detalhe"},
        // a failure code with a system text
        {"P: ", "", hr(0x800706BA), 0, 0, 0, "P: " + rpc},
        {"P: ", nullptr, hr(0x80040154), 0, 0, 0,
         "P: Falha na comunicação com o servidor.\n\nRetorno (0x80040154): Classe não registrada\n"},
        // the server's result takes the place of the report error
        {"P: ", "", hr(0x800706BA), 305, 2, 0, "P: " + rpc},
        // no system text: a failure code it does not know, or a positive code
        {"P: ", "", hr(0x8004FFFF), 0, 0, 0, "P: Retorno QK (65535 - 0x8004ffff)\n"},
        {"P: ", "", 19899, 0, 0, 0, "P: Retorno QK (19899 - 0x4dbb)\n"},
        {"P: ", "", 2, 0, 0, 0, "P: Retorno QK (2 - 0x2)\n"},
        // the report error with the system's error
        {"P: ", "", 0, 2, 5, 0, "P: Retorno (2 - 5): Acesso negado.\n"},
        {"P: ", "", 0, 2, 9999, 0, "P: Retorno (2 - 9999): \n"},
        // the report error alone, with the texts of 301 to 309
        {"P: ", "", 0, 301, 0, 0, "P: Retorno (301): Período fiscal não informado\n"},
        {"P: ", "", 0, 302, 0, 0, "P: Retorno (302): Período fiscal não informado\n"},
        {"P: ", "", 0, 303, 0, 0, "P: Retorno (303): Tipo de lançamento inválido\n"},
        {"P: ", "", 0, 304, 0, 0, "P: Retorno (304): Data de lançamento inválido\n"},
        {"P: ", "", 0, 305, 0, 0, "P: Retorno (305): Arquivo fechado\n"},
        {"P: ", "", 0, 306, 0, 0, "P: Retorno (306): Problema ao consultar lançamento\n"},
        {"P: ", "", 0, 307, 0, 0, "P: Retorno (307): Endereço do arquivo inválido\n"},
        {"P: ", "", 0, 308, 0, 0, "P: Retorno (308): Chave duplicada\n"},
        {"P: ", "", 0, 309, 0, 0, "P: Retorno (309): Registro não lido\n"},
        {"P: ", "", 0, 300, 0, 0, "P: Retorno (300): \n"},
        {"P: ", "", 0, 310, 0, 0, "P: Retorno (310): \n"},
        {"P: ", "", 0, -1, 0, 0, "P: Retorno (-1): \n"},
        // the data layer's site, whenever no detail was given
        {"P: ", "", 0, 305, 0, 5011, "P: Retorno (305): Arquivo fechado\nLocal: (5011)"},
        {"P: ", "", hr(0x800706BA), 0, 0, 5008, "P: " + rpc + "Local: (5008)"},
        {"P: ", "", 0, 0, 0, 5008, "P: Local: (5008)"},
        {"P: ", "", 0, 0, 0, 0, "P: "},
        {nullptr, nullptr, 0, 0, 0, 0, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.esperado);
        // The composer takes these four values from globals and not from its arguments, so each
        // case sets them all; one left out would carry over from the case before.
        hrUltimo = caso.hr;
        nErroRelatorio = caso.relatorio;
        nErroSO = caso.so;
        nLocalErro = caso.local;
        char destino[CZTCPGerador::TAM_MSG_ERRO];
        std::memset(destino, 'x', sizeof destino);
        CZTCPGerador::MontaMensagemErro(destino, caso.prefixo, caso.detalhe);
        EXPECT_EQ(std::string(destino), caso.esperado);
    }
    // Put back to zero because the globals outlive this test and would colour the messages of the
    // tests that follow.
    hrUltimo = 0;
    nErroRelatorio = 0;
    nErroSO = 0;
    nLocalErro = 0;
}

TEST(MontaMensagemErro, IsCutToTheClientsField)
{
    hrUltimo = static_cast<HRESULT>(0x800706BAu);
    const std::string prefixo(240, 'p');
    char destino[CZTCPGerador::TAM_MSG_ERRO];
    std::memset(destino, 'x', sizeof destino);

    CZTCPGerador::MontaMensagemErro(destino, prefixo.c_str(), "");
    // The prefix takes 240 of the 255 usable characters, which leaves 15 for the rest: "Falha na
    // comuni".
    EXPECT_EQ(std::string(destino), prefixo + std::string("Falha na comunicação com o servidor.\n\n").substr(0, 15));

    const std::string detalhe(300, 'd');
    CZTCPGerador::MontaMensagemErro(destino, "", detalhe.c_str());
    EXPECT_EQ(std::string(destino), std::string(255, 'd'));

    // the detail may be the destination itself
    qk::CopyFixedText(destino, "Código de variável não encontrada\n9999");
    // Source and destination overlap. Writing the 11 characters of the prefix first would destroy
    // the start of the detail, so the composer has to build the message elsewhere or copy the
    // detail before it writes.
    CZTCPGerador::MontaMensagemErro(destino, "Problemas: ", destino);
    EXPECT_EQ(std::string(destino), "Problemas: Código de variável não encontrada\n9999");
    hrUltimo = 0;
}
