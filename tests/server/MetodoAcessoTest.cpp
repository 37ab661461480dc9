// CMetodoAcesso over a company of the tests, served by the stand-ins: the period dates, the
// value-kind label, the branch list, the heading cells, the report class each number selects
// with what it receives, the list counts after the run and the thread priority.
#include "ZTCPGeradorS/server/MetodoAcesso.h"

#include "EmpresaTeste.h"
#include "ZTCPGeradorS/reports/MABens.h"
#include "ZTCPGeradorS/reports/MAEspecie.h"
#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"
#include "ZTCPGeradorS/server/ErrosGerador.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Activation.h"
#include "platform/win/Hooks.h"
#include "platform/win/Thread.h"
#include "suite/IAcessoFiliais.h"
#include "suite/IQKCN_Filial.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace qk::test {
namespace {

// ---- Dates and label ---------------------------------------------------------------------

struct CasoDatas {
    const char* nome;
    std::uint16_t datini, datfim, datinit, datfimt, calculo;
    std::uint16_t inicio, fim, inicioT, fimT, dCalculo;
};

TEST(CMetodoAcesso, ConvertsEachPeriodDateOnItsOwnValue)
{
    const WORD maio = 5;
    const WORD fevereiro2024 = MaDeMesAno(2, 2024);
    const CasoDatas casos[] = {
        {"start month, end 0", 5, 0, 0, 0, 0, MaParaDma(1, maio), 0, 0, 0, 0},
        {"start 0, end month", 0, 5, 0, 0, 0, 0, MaParaDma(31, maio), 0, 0, 0},
        {"day numbers pass", 40000, 10000, 0, 0, 0, 40000, 10000, 0, 0, 0},
        {"9999 still a month", 0, 9999, 9999, 0, 0, 0, MaParaDma(31, 9999), MaParaDma(1, 9999), 0, 0},
        {"transaction period", 0, 0, 5, 5, 0, 0, 0, MaParaDma(1, maio), MaParaDma(31, maio), 0},
        {"leap February", 0, 0, 0, 0, fevereiro2024, 0, 0, 0, 0, DmaDeDiaMesAno(29, 2, 2024)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        DCP_REL_PARAMETROS p{};
        p.datini = c.datini;
        p.datfim = c.datfim;
        p.datinit = c.datinit;
        p.datfimt = c.datfimt;
        p.DT_CALCULO = c.calculo;
        const DatasPeriodo d = CMetodoAcesso::ConverteDatas(p);
        EXPECT_EQ(d.dInicio, c.inicio);
        EXPECT_EQ(d.dFim, c.fim);
        EXPECT_EQ(d.dInicioT, c.inicioT);
        EXPECT_EQ(d.dFimT, c.fimT);
        EXPECT_EQ(d.dCalculo, c.dCalculo);
    }
}

TEST(CMetodoAcesso, ValueKindLabel)
{
    struct Caso {
        std::uint8_t valori, lautec, decret, coresp, vlrsoc, adicao;
        const char* rotulo;
    };
    const Caso casos[] = {
        {1, 1, 1, 1, 1, 1, "Consolidado"},
        {1, 1, 1, 1, 0, 1, "Consolidado"},
        {1, 0, 0, 0, 0, 1, "VO ,AD"},
        {0, 0, 0, 0, 1, 0, "VS"},
        {0, 1, 1, 0, 1, 0, "LT ,DE ,VS"},
        {0, 0, 0, 1, 0, 0, "CE"},
        {0, 0, 0, 0, 0, 0, ""},
    };
    for (const auto& c : casos) {
        DCP_REL_PARAMETROS p{};
        p.valori = c.valori;
        p.lautec = c.lautec;
        p.decret = c.decret;
        p.coresp = c.coresp;
        p.vlrsoc = c.vlrsoc;
        p.adicao = c.adicao;
        EXPECT_EQ(CMetodoAcesso::RotuloTipoValor(p), c.rotulo);
    }
}

// ---- Over the test company -----------------------------------------------------------------

constexpr WORD kUsuario = 7;

// A client's reference to a request object.
struct Referencia {
    Referencia()
    {
        void* interface = nullptr;
        EXPECT_EQ(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface), S_OK);
        p = static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface));
    }
    ~Referencia() { p->Release(); }
    Referencia(const Referencia&) = delete;
    Referencia& operator=(const Referencia&) = delete;
    CZTCPGerador* p = nullptr;
};

class MetodoAcessoTeste : public EmpresaTeste {
protected:
    MetodoAcessoTeste()
    {
        gerador_.Contexto().pMemorias = &gerador_.Memorias();
        std::strcpy(gerador_.Contexto().rParametros.sEmpresa, kEmpresa);
        gerador_.Contexto().rParametros.hUsuario = kUsuario;
    }

    ~MetodoAcessoTeste() override
    {
        CMABens::ganchoTeste = nullptr;
        CMAEspecie::ganchoTeste = nullptr;
        com::ClearCreateFailures();
        nErroRelatorio = 0;
    }

    // Branches 1..codigos.size() with these codes; Var870 of branch i is "Empresa i ...".
    void Filiais(const std::vector<int>& codigos, const std::vector<int>& ativas)
    {
        for (std::size_t i = 0; i < codigos.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (" + n + ", " + std::to_string(codigos[i]) +
                ", 'Filial " + n + "')");
            Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial, Var870) VALUES (" + n + ", " + n + ", 'Empresa " + n + "')");
        }
        auto acesso = Cria<IAcessoFiliais>(CLSID_AcessoFiliais);
        BlocoAberturaFiliais bloco{};
        std::strcpy(bloco.Empresa, kEmpresa);
        ASSERT_EQ(acesso->Abre(bloco), S_OK);
        DEF_FILIAIS_ATIVAS flags{};
        for (int a : ativas)
            flags.FiliaisAtivas[a] = 1;
        ASSERT_EQ(acesso->GravaFiliaisAtivas(kUsuario, &flags), S_OK);
    }

    DCP_REL_PARAMETROS& Parametros()
    {
        parametros_.datini = 5;
        parametros_.datfim = 6;
        parametros_.datinit = 7;
        parametros_.datfimt = 8;
        parametros_.DT_CALCULO = 9;
        parametros_.sUFIR = 1.25;
        parametros_.valori = 1;
        parametros_.adicao = 1;
        const char cabeca[] = "Cabecalho de teste com mais de cinquenta caracteres para o corte";
        std::memcpy(parametros_.cabeca, cabeca, sizeof cabeca);
        return parametros_;
    }

    std::int32_t Executa(std::int16_t hMetodoAcesso)
    {
        gerador_.SetParamFiltroBens(&parametros_);
        CMetodoAcesso metodo;
        return metodo.Executa(hMetodoAcesso, gerador_);
    }

    AreaTrabalho& W() { return gerador_.Memorias().Trabalho; }

    Referencia referencia_;
    CZTCPGerador& gerador_ = *referencia_.p;
    DCP_REL_PARAMETROS parametros_{};
};

TEST_F(MetodoAcessoTeste, BranchListAndCompanyRecord)
{
    struct Caso {
        const char* nome;
        std::vector<int> codigos;
        std::vector<int> ativas;
        const char* lista;
        std::int32_t nAtivas;
        bool consolidado;
        const char* empresa;   // Var870 of the record read
    };
    const Caso casos[] = {
        {"one branch, active", {40}, {1}, "40", 1, false, "Empresa 1"},
        {"three, all active", {1, 3, 12}, {1, 2, 3}, "Consolidado", 3, true, "Empresa 1"},
        {"three, 2 and 3 active", {1, 3, 12}, {2, 3}, "3, 12", 2, false, "Empresa 2"},
        {"three, 1 and 3 active", {1, 3, 12}, {1, 3}, "1, 12", 2, false, "Empresa 1"},
        {"none active", {1, 3}, {}, "", 0, false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("DELETE FROM RegFilial; DELETE FROM RegEmpresa; DELETE FROM DEF_FILIAIS_ATIVAS;");
        Filiais(c.codigos, c.ativas);
        gerador_.SetParamFiltroBens(&parametros_);
        CMetodoAcesso metodo;
        EXPECT_EQ(metodo.Executa(1, gerador_), 1);
        EXPECT_EQ(metodo.ListaFiliais(), c.lista);
        EXPECT_EQ(metodo.FiliaisAtivas(), c.nAtivas);
        EXPECT_EQ(metodo.Consolidado(), c.consolidado);
        EXPECT_EQ(TextoEm(metodo.Empresa().data(), offsetof(RegEmpresa, Var870), 20), c.empresa);
    }
}

TEST_F(MetodoAcessoTeste, AssetListingReceivesHeadingPeriodAndListsAtLowestPriority)
{
    Filiais({1, 3, 12}, {2, 3});
    Parametros();
    DCP_REL_PESQUISA pesquisa{};
    pesquisa.RESPONSAVEL = 77;
    pesquisa.PERIODOINIT = 1111;
    gerador_.SetParametrosPesquisa(&pesquisa);
    std::vector<_RegPosicao> posicoes{{4}, {5}, {6}};
    gerador_.SetPosicoesEspecies(3, posicoes.data());
    gerador_.SetRegistroPosicoesBens(2, posicoes.data());
    gerador_.SetRegistroPosicoes(3, posicoes.data());

    const int antes = GetThreadPriority(GetCurrentThread());
    struct Visto {
        int prioridade;
        bool simples;
        std::uint32_t responsavel, nEspecies, nBens, periodoInit;
        const _RegPosicao* pEspecies;
        CMemorias* pMemorias;
        std::uint16_t datini;
    };
    std::optional<Visto> visto;
    CMABens::ganchoTeste = [&](const CMABens& b, bool simples) {
        visto = Visto{GetThreadPriority(GetCurrentThread()), simples, b.m_responsavel, b.m_nPosicoesEspecies,
                      b.m_nPosicoesBens, b.m_pesquisa.PERIODOINIT, b.m_pPosicoesEspecies, b.m_contexto.pMemorias,
                      b.m_parametros.datini};
        return true;
    };

    EXPECT_EQ(Executa(2), 1);

    ASSERT_TRUE(visto);
    EXPECT_EQ(visto->prioridade, THREAD_PRIORITY_LOWEST);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), antes);
    EXPECT_FALSE(visto->simples);
    EXPECT_EQ(visto->responsavel, 77u);
    EXPECT_EQ(visto->nEspecies, 3u);
    EXPECT_EQ(visto->nBens, 2u);
    EXPECT_EQ(visto->periodoInit, 7u);   // datinit as the client sent it
    EXPECT_EQ(visto->pEspecies, gerador_.PosicoesEspecies().pElementos);
    EXPECT_EQ(visto->pMemorias, &gerador_.Memorias());
    EXPECT_EQ(visto->datini, 5u);        // parameters as sent, not converted

    EXPECT_STREQ(W().W22, "3, 12");
    EXPECT_STREQ(W().W11, "Empresa 2");
    EXPECT_STREQ(W().W21, "VO ,AD");
    EXPECT_STREQ(W().W3, "Cabecalho de te");
    EXPECT_EQ(W().W5, MaParaDma(1, 5));
    EXPECT_EQ(W().W6, MaParaDma(31, 6));
    EXPECT_EQ(W().W7, MaParaDma(1, 7));
    EXPECT_EQ(W().W8, MaParaDma(31, 8));
    const WORD nove = 9;
    EXPECT_EQ(W().W9, MaParaDma(DiasNoMes(&nove), 9));
    const double ufir = W().W10;
    EXPECT_EQ(ufir, 1.25);
    // Count E only; B and A stay.
    EXPECT_EQ(gerador_.Contagem(ContagemLista::Especies), 0u);
    EXPECT_EQ(gerador_.Contagem(ContagemLista::Bens), 2u);
    EXPECT_EQ(gerador_.Contagem(ContagemLista::Contas), 3u);
}

TEST_F(MetodoAcessoTeste, SpeciesListingTakesTheLongHeadingAndNoPeriod)
{
    Filiais({1}, {1});
    Parametros();
    std::vector<_RegPosicao> posicoes{{4}, {5}};
    gerador_.SetPosicoesEspecies(2, posicoes.data());
    W().W5 = 123;
    std::uint32_t nEspecies = 0;
    CMAEspecie::ganchoTeste = [&](const CMAEspecie& e) {
        nEspecies = e.m_nPosicoesEspecies;
        return true;
    };

    EXPECT_EQ(Executa(3), 1);

    EXPECT_EQ(nEspecies, 2u);
    EXPECT_STREQ(W().W3, "Cabecalho de teste com mais de cinquenta caractere");
    EXPECT_STREQ(W().W22, "1");
    EXPECT_EQ(W().W5, 123u);   // no period for this report
    EXPECT_EQ(gerador_.Contagem(ContagemLista::Especies), 2u);
}

TEST_F(MetodoAcessoTeste, HeadingAndPeriodCellsPerReportNumber)
{
    Filiais({1}, {1});
    Parametros();
    parametros_.dcalde = 20;
    parametros_.dcalat = 21;
    DEF_DADOS_INFORMADOS dados{};
    dados.dDataInicial = 30;
    gerador_.PassaDadosInformados(&dados);
    const WORD nove = 9;
    const std::uint16_t calculo = MaParaDma(DiasNoMes(&nove), 9);
    struct Caso {
        std::int16_t numero;
        const char* filiais;   // W22
        const char* rotulo;    // W21
        const char* cabeca;    // W3
        std::uint16_t w5, w6, w7, w8, w9;
    };
    const char* k15 = "Cabecalho de te";
    const char* k50 = "Cabecalho de teste com mais de cinquenta caractere";
    const Caso casos[] = {
        {13, "1", "VO ,AD", k15, MaParaDma(1, 5), MaParaDma(31, 6), MaParaDma(1, 7), MaParaDma(31, 8), calculo},
        {19, "1", "VO ,AD", k15, MaParaDma(1, 5), MaParaDma(31, 6), MaParaDma(1, 20), MaParaDma(31, 21), calculo},
        {24, "1", "", "", 0, 0, 0, 0, calculo},
        {26, "1", "", "", 0, 0, 0, 0, calculo},
        {29, "1", "VO ,AD", k50, 0, 0, 0, 0, 0},
        {32, "", "", "", MaParaDma(1, 30), MaParaDma(31, 30), MaParaDma(1, 30), MaParaDma(31, 30), MaParaDma(31, 30)},
        {37, "1", "VO ,AD", k50, 0, 0, 0, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        W() = AreaTrabalho{};
        EXPECT_EQ(Executa(c.numero), 0);   // not built into this server yet
        EXPECT_STREQ(W().W22, c.filiais);
        EXPECT_STREQ(W().W21, c.rotulo);
        EXPECT_STREQ(W().W3, c.cabeca);
        EXPECT_EQ(W().W5, c.w5);
        EXPECT_EQ(W().W6, c.w6);
        EXPECT_EQ(W().W7, c.w7);
        EXPECT_EQ(W().W8, c.w8);
        EXPECT_EQ(W().W9, c.w9);
    }
}

TEST_F(MetodoAcessoTeste, NumbersOutsideTheTableSucceedWithNothingWritten)
{
    Filiais({1}, {1});
    Parametros();
    std::vector<_RegPosicao> posicoes{{4}};
    gerador_.SetPosicoesEspecies(1, posicoes.data());
    bool chamado = false;
    CMABens::ganchoTeste = [&](const CMABens&, bool) { return chamado = true; };
    for (std::int16_t n : {0, 1, 41, -3}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Executa(n), 1);
        EXPECT_FALSE(chamado);
        EXPECT_STREQ(W().W22, "");
        EXPECT_STREQ(W().W3, "");
        EXPECT_EQ(W().W5, 0u);
        EXPECT_STREQ(gerador_.Memorias().sMsgErro, "");
        EXPECT_EQ(gerador_.Contagem(ContagemLista::Especies), 1u);
    }
}

TEST_F(MetodoAcessoTeste, FailedRunsAndTheirErrorTexts)
{
    Filiais({1}, {1});
    Parametros();
    std::vector<_RegPosicao> posicoes{{4}};
    struct Caso {
        std::int16_t numero;
        const char* texto;
        ContagemLista zerada;
    };
    const Caso casos[] = {
        {2, "Erro na função: 7 \nfalha do relatório", ContagemLista::Especies},
        {22, "Erro na função: 7", ContagemLista::Especies},
        {13, TEXTO_RELATORIO_INDISPONIVEL, ContagemLista::Contas},
        {27, TEXTO_RELATORIO_INDISPONIVEL, ContagemLista::Gerencial},
    };
    CMABens::ganchoTeste = [](const CMABens& b, bool) {
        nErroRelatorio = 7;
        std::strcpy(b.m_contexto.pMemorias->sMsgErro, "falha do relatório");
        return false;
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        gerador_.Memorias().sMsgErro[0] = '\0';
        gerador_.SetPosicoesEspecies(1, posicoes.data());
        gerador_.SetRegistroPosicoes(1, posicoes.data());
        gerador_.SetRegistroPosicoesGerencial(1, posicoes.data());
        EXPECT_EQ(Executa(c.numero), 0);
        EXPECT_STREQ(gerador_.Memorias().sMsgErro, c.texto);
        EXPECT_EQ(gerador_.Contagem(c.zerada), 0u);
    }
}

TEST_F(MetodoAcessoTeste, ReportTwoErrorTextIsBoundedByTheField)
{
    Filiais({1}, {1});
    CMABens::ganchoTeste = [](const CMABens& b, bool) {
        nErroRelatorio = 12345;
        std::memset(b.m_contexto.pMemorias->sMsgErro, 'x', sizeof b.m_contexto.pMemorias->sMsgErro - 1);
        return false;
    };
    EXPECT_EQ(Executa(2), 0);
    const std::string texto = gerador_.Memorias().sMsgErro;
    EXPECT_EQ(texto.size(), 255u);
    EXPECT_EQ(texto.rfind("Erro na função: 12345 \nxxx", 0), 0u);
}

TEST_F(MetodoAcessoTeste, UnreachableBranchServersEndTheRequest)
{
    Filiais({1}, {1});
    for (const CLSID* clsid : {&CLSID_QKCN_Filial, &CLSID_AcessoFiliais}) {
        HookGuard guarda;
        std::optional<int> codigo;
        platform::SetProcessEndHook([&](int c) { codigo = c; });
        com::InjectCreateFailure(*clsid, 1, E_FAIL);
        EXPECT_THROW(Executa(2), platform::ProcessEnded);
        EXPECT_EQ(codigo, 1);
    }
}

}   // namespace
}   // namespace qk::test
