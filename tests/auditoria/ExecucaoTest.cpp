// The audit run over a test company: each transaction check by its texts, the implantation
// and nature checks, and the report "relAuditBens.txt" (title, CR LF, Latin-1, the viewer).
#include "ZTCPAuditoria/ExecucaoAuditoria.h"

#include "EmpresaTeste.h"
#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"
#include "suite/ServidorSuite.h"
#include "tests/support/ProgramasServidores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qk::test {
namespace {

namespace fs = std::filesystem;

// Amounts of the tests in units: 1 is 1,0000.
constexpr std::int64_t U = 10000;
// A day of the index series (before 1996, so the index is looked up) and its index 2,0000.
constexpr std::int64_t kDia = 50010;
// The processing month's last day is after 1995: the implantation index is the default.
constexpr int kMesProcessamento = 2111;

class Execucao : public EmpresaTeste {
protected:
    Execucao()
    {
        fs::create_directory(relatorios_);
        GravaRegistro("SOFTWARE\\QK Sistemas", "Relatorios", relatorios_.string());
        GravaRegistro("SOFTWARE\\QK Sistemas\\ZT Patrimonial", "Path", "/opt/zt");
        Sql("DELETE FROM RegPropriedades");
        Sql("INSERT INTO RegPropriedades (NomeIndiceUfir) VALUES ('UFIR')");
        Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES ('UFIR', 50000, 20000), ('UFIR', 50010, 20000)");
        Sql("INSERT INTO MesProcessamento (Mes) VALUES (" + std::to_string(kMesProcessamento) + ")");
        // Account 1 is a debit account, 2 a credit one.
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos) VALUES (1, 2147483648), (2, 1073741824)");
        platform::SetMessageBoxHook([this](const std::string&, const std::string& texto, UINT) {
            caixas.push_back(texto);
            return IDOK;
        });
    }
    ~Execucao() override { suite::ClearCallFailures(); }

    // An active debit asset of account 1 (VO, addition 0) with its value.
    void Bem(int id, const std::string& codigo, std::int64_t valor = 1000 * U, std::int64_t natureza = 2,
             int tipoValor = 0, int adicao = 0, int conta = 1)
    {
        Sql("INSERT INTO RegBem (IdBem, Atributos, CodBem, Tipo, Adicao, ContaPatrimonial, ValoresProprios_0) VALUES (" +
            std::to_string(id) + ", " + std::to_string((natureza << 30) | 1) + ", '" + codigo + "', " +
            std::to_string(tipoValor << 8) + ", " + std::to_string(adicao) + ", " + std::to_string(conta) + ", " +
            std::to_string(valor) + ")");
    }

    // A valid transaction of the kind; amounts 86 and 102 and, in the complement, 94 (S), the
    // accumulated depreciation triple and the group.
    void Transacao(int id, int idBem, int tipo, std::int64_t valor1, std::int64_t valor2, std::int64_t emIndice,
                   std::int64_t grupo = 0, std::int64_t origem = 1, std::int64_t destino = 1, std::int64_t acumulada = 0,
                   std::int64_t acumuladaEmIndice = 0, std::int64_t doMes = 0, bool valida = true)
    {
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, ContaPatrimonialOrigem, "
            "ContaPatrimonialDestino, Montantes_0, Valores_5, Montantes_2) VALUES (" +
            std::to_string(id) + ", " + std::to_string(idBem) + ", " + std::to_string(kDia) + ", " +
            std::to_string((tipo << 1) | (valida ? 1 : 0)) + ", " + std::to_string(origem) + ", " +
            std::to_string(destino) + ", " + std::to_string(valor1) + ", " + std::to_string(acumulada) + ", " +
            std::to_string(valor2) + ")");
        Sql("INSERT INTO ComplementoResumo (IdTransacao, ValorEmIndice, DepreciacaoAcumuladaEmIndice, DepreciacaoMes, "
            "Grupo) VALUES (" + std::to_string(id) + ", " + std::to_string(emIndice) + ", " +
            std::to_string(acumuladaEmIndice) + ", " + std::to_string(doMes) + ", " + std::to_string(grupo) + ")");
    }

    void ValoresDoMes(int idBem, int mes, std::int64_t campo254, std::int64_t acumulada = 0, std::int64_t emIndice = 0)
    {
        Sql("INSERT INTO RegValoresCalculados (IdBem, Mes, Var1073, Var1075, Campo254) VALUES (" +
            std::to_string(idBem) + ", " + std::to_string(mes) + ", " + std::to_string(acumulada) + ", " +
            std::to_string(emIndice) + ", " + std::to_string(campo254) + ")");
    }

    // The audit opened, its index selected and its records loaded.
    void Abre()
    {
        ASSERT_TRUE(auditoria_.CriaInterfaces());
        ASSERT_TRUE(auditoria_.SelecionaIndice());
        auditoria_.CarregaTransacoes();
        auditoria_.CarregaBens();
    }

    // The block of the transaction `id` of asset `idBem`.
    std::string Bloco(int idBem, int id)
    {
        const RegBemCompleto* bem = auditoria_.MapaBens().Procura(idBem);
        const RegTransacaoCompleto* t = auditoria_.MapaTransacoes().Transacao(id);
        EXPECT_NE(bem, nullptr);
        EXPECT_NE(t, nullptr);
        if (!bem || !t)
            return "?";
        execucao_.LimpaValoresCalculados();
        return execucao_.VerificaTransacao(*bem, *t);
    }

    std::string Relatorio() const { return ReadFile(relatorios_ / "relAuditBens.txt"); }

    // A run with a fake viewer that records its calls.
    bool Executa(OpcoesAuditoria opcoes)
    {
        execucao_.DefineVisualizador([this](const std::string& programa, const std::vector<std::string>& argumentos) {
            visualizador.push_back(programa);
            for (const auto& a : argumentos)
                visualizador.push_back(a);
        });
        return execucao_.Executa(opcoes, nullptr);
    }

    HookGuard ganchos_;
    fs::path relatorios_ = Pasta() / "relatorios";
    CAuditoria auditoria_{kEmpresa, 1, 0};
    CExecucaoAuditoria execucao_{auditoria_};
    std::vector<std::string> caixas;
    std::vector<std::string> visualizador;
};

const int kMesDoDia = DmaParaMa(static_cast<WORD>(kDia));

TEST_F(Execucao, ValueCheckOfATotalWriteOffWithAndWithoutTheMonthsAmount)
{
    Bem(1, "A1", 1000 * U);
    Bem(2, "A2", 1000 * U);
    // T = 600 + 400 = 1000; S = 500 = T / 2: the Numeros check passes.
    Transacao(10, 1, 5, 600 * U, 400 * U, 500 * U);
    Transacao(11, 2, 7, 600 * U, 300 * U, 450 * U);
    ValoresDoMes(1, kMesDoDia, 1200 * U);
    Abre();
    EXPECT_EQ(Bloco(1, 10), "     Baixa Total:\n                 Valor da baixa: 1000.000000 Valor do bem: 1200.000000\n");
    // No amount of the month: the asset's 496 + 512.
    EXPECT_EQ(Bloco(2, 11), "     Venda Total:\n                 Valor da venda: 900.000000 Valor do bem: 1000.000000\n");
}

TEST_F(Execucao, AValueLineAndANumerosLineUnderOneHeaderAndAHeaderPerTransaction)
{
    Bem(1, "A1", 1000 * U);
    Transacao(10, 1, 5, 700 * U, 0, 300 * U);
    Transacao(11, 1, 6, 100 * U, 0, 60 * U);
    Transacao(12, 1, 6, 100 * U, 0, 49 * U);
    Abre();
    EXPECT_EQ(Bloco(1, 10), "     Baixa Total:\n                 Valor da baixa: 700.000000 Valor do bem: 1000.000000\n"
                            "                 Numeros: 300.000000    Apurado: 350.000000\n");
    EXPECT_EQ(Bloco(1, 11), "     Baixa Parcial:\n                 Numeros: 60.000000    Apurado: 50.000000\n");
    EXPECT_EQ(Bloco(1, 12), "     Baixa Parcial:\n                 Numeros: 49.000000    Apurado: 50.000000\n");
}

TEST_F(Execucao, ToleranceEqualWritesNothingOneTenThousandthMoreWrites)
{
    Bem(1, "A1");
    Transacao(10, 1, 8, 100 * U, 0, 50 * U + 25);
    Abre();
    CY tolerancia{};
    tolerancia.int64 = 25;
    execucao_.DefineTolerancia(tolerancia);
    EXPECT_EQ(Bloco(1, 10), "");
    tolerancia.int64 = 24;
    execucao_.DefineTolerancia(tolerancia);
    EXPECT_EQ(Bloco(1, 10), "     Venda Parcial:\n                 Numeros: 50.002500    Apurado: 50.000000\n");
}

TEST_F(Execucao, TransferChecksInTheirOrder)
{
    Bem(1, "A1");
    // Consistent amounts but no destination account: the account line alone.
    Transacao(10, 1, 11, 100 * U, 0, 50 * U, 0, 1, 0, 40 * U, 20 * U);
    ValoresDoMes(1, kMesDoDia - 1, 0, 40 * U, 20 * U);
    // A wrong Numeros: the line, and no previous-month check.
    Transacao(11, 1, 11, 100 * U, 0, 51 * U, 0, 1, 1, 40 * U, 99 * U, 7 * U);
    // A wrong accumulated depreciation in index units: that line ends the check.
    Transacao(12, 1, 11, 100 * U, 0, 50 * U, 0, 1, 1, 40 * U, 21 * U, 7 * U);
    // Right amounts but a month's depreciation that the previous month does not hold.
    Transacao(13, 1, 11, 100 * U, 0, 50 * U, 0, 1, 1, 40 * U, 20 * U, 3 * U);
    Abre();
    EXPECT_EQ(Bloco(1, 10), "     Transferência:\n                 Conta origem: 1    Destino: 0\n");
    EXPECT_EQ(Bloco(1, 11), "     Transferência:\n                 Numeros: 51.000000    Apurado: 50.000000\n"
                            "  Depr.Acumulada Numeros: 99.000000    Apurado: 20.000000\n");
    EXPECT_EQ(Bloco(1, 12), "     Transferência:\n  Depr.Acumulada Numeros: 21.000000    Apurado: 20.000000\n");
    EXPECT_EQ(Bloco(1, 13), "     Transferência:\n  Depr.Acumulada Valor: 43.000000    Apurado: 40.000000\n"
                            "  Depr.Acumulada Numeros: 23.000000    Apurado: 20.000000\n");
}

TEST_F(Execucao, GroupSumsOfSplitsAndMerges)
{
    Bem(1, "A1", 1000 * U);
    Bem(2, "A2", 300 * U);
    Bem(3, "A3", 200 * U);
    Sql("INSERT INTO RegBem (IdBem, Atributos, CodBem) VALUES (4, 0, 'INATIVO')");
    // Split group 7: the kind-9 members of assets in the map, the split itself included. Asset
    // 4's member is not counted (the asset is inactive), nor is asset 2's of kind 21.
    Transacao(10, 1, 9, 500 * U, 0, 0, 7);
    Transacao(11, 2, 21, 300 * U, 0, 0, 7);
    Transacao(13, 4, 9, 900 * U, 0, 0, 7);
    // Merge group 8: A = assets 2 and 3's 496 (kind 20), B = the kind 10 members' 86.
    Transacao(20, 1, 10, 400 * U, 0, 0, 8);
    Transacao(21, 2, 20, 0, 0, 0, 8);
    Transacao(22, 3, 20, 0, 0, 0, 8);
    // Kinds 20 to 22 have no check of their own.
    Transacao(30, 1, 21, 1, 0, 99, 0);
    Transacao(31, 1, 22, 1, 0, 99, 0);
    Abre();
    // A member that the server lists and the loaded records do not know is skipped.
    Transacao(14, 2, 9, 700 * U, 0, 0, 7);
    EXPECT_EQ(Bloco(1, 10), "");
    EXPECT_EQ(Bloco(1, 20), "     Aglutinação:\n                 VLR_ORIGINAL AGLUTINACAO: 500.000000    "
                            "VLR_ORIGINAL BENS: 400.000000\n");
    EXPECT_EQ(Bloco(2, 21), "");
    EXPECT_EQ(Bloco(1, 30), "");
    EXPECT_EQ(Bloco(1, 31), "");

    // Reloaded, the member of asset 2 counts.
    Abre();
    EXPECT_EQ(Bloco(1, 10), "     Desmembramento:\n                 VLR_ORIGINAL DESMEMBRAMENTO: 500.000000    "
                            "VLR_ORIGINAL BENS: 1200.000000\n");

    suite::InjectCallFailure(CLSID_Transacoes, 28, 1, E_FAIL);
    EXPECT_EQ(Bloco(1, 10), "     Desmembramento:\n     Erro ao buscar quantidade de grupo de transações:\n");
    suite::InjectCallFailure(CLSID_Transacoes, 10, 1, E_FAIL);
    EXPECT_EQ(Bloco(1, 20), "     Aglutinação:\n     Erro ao buscar posicoes de grupo de transações:\n");
}

TEST_F(Execucao, ImplantationAndNatureChecks)
{
    Bem(1, "A1");
    Bem(2, "A1", 10 * U, 1, 1, 3);   // an addition (AD) of a credit nature
    Bem(3, "B1");
    Sql("INSERT INTO ComplementoListaBem (IdBem, ValorIndice1, ValorEmIndice, ValorIndice2, DepreciacaoEmIndice) "
        "VALUES (1, 30000, 50000, 10000, 0)");
    Sql("UPDATE RegBem SET Residual_1 = 20000 WHERE IdBem = 1");
    Abre();
    CY indice{};
    indice.int64 = 20000;
    const RegBemCompleto& a1 = *auditoria_.MapaBens().Procura(1);
    EXPECT_EQ(execucao_.VerificaImplantacao(a1, indice, CY{}),
              "     Números     - Informado: 5.000000    Auditado: 2.000000\n"
              "     Depreciação - Informada: 0.000000    Auditada: 1.000000\n");
    const RegBemCompleto& adicao = *auditoria_.MapaBens().Procura(2);
    EXPECT_EQ(execucao_.VerificaNaturezaAdicao(adicao), "     Natureza da Adição 3 diferente da Natureza do bem VO:\n");
    EXPECT_EQ(execucao_.VerificaNaturezaAdicao(a1), "");

    std::string saida;
    execucao_.VerificaNaturezaConta(a1, saida);
    EXPECT_EQ(saida, "");
    execucao_.VerificaNaturezaConta(adicao, saida);
    EXPECT_EQ(saida, "Bem: A1 - Tipo de valor: AD - Adição: 3 ->Natureza Do Bem diferente da natureza da Conta \n");
}

// The index of the VO records' natures is built once per run, also when the company has no
// active VO record (an empty index): a VO record loaded after the first check is not seen by
// the later checks of the same run, and the next run sees it.
TEST_F(Execucao, TheVONatureIndexIsBuiltOncePerRunEvenWhenEmpty)
{
    Bem(1, "A1", 10 * U, 1, 1, 3);   // an addition (AD) of a credit nature, no VO record
    Abre();
    EXPECT_EQ(execucao_.VerificaNaturezaAdicao(*auditoria_.MapaBens().Procura(1)), "");
    Bem(2, "A1");                    // the VO record, of a debit nature
    Abre();
    EXPECT_EQ(execucao_.VerificaNaturezaAdicao(*auditoria_.MapaBens().Procura(1)), "")
        << "the index was built again for a later record";

    OpcoesAuditoria opcoes;
    opcoes.implantacao = true;
    ASSERT_TRUE(Executa(opcoes));
    EXPECT_NE(Relatorio().find("     Natureza da Adição 3 diferente da Natureza do bem VO:"), std::string::npos);
}

// The account of each asset is read once per run: a failed read is asked again at the next
// change of account, and the next run reads the accounts anew.
TEST_F(Execucao, AccountsAreReadOncePerRunAndAFailedReadIsAskedAgain)
{
    Bem(1, "A1", 1000 * U, 2, 0, 0, 1);
    Bem(2, "A2", 1000 * U, 2, 0, 0, 2);
    Bem(3, "A3", 1000 * U, 2, 0, 0, 1);
    Bem(4, "A4", 1000 * U, 2, 0, 0, 2);
    Abre();
    const auto linha = [](const char* codigo) {
        return std::string("Bem: ") + codigo + " - Tipo de valor: VO - Adição: 0 ->Natureza Do Bem diferente da natureza da Conta \n";
    };
    suite::InjectCallFailure(CLSID_PlanoPatrimonial, 16, 1, E_FAIL);
    std::string saida;
    for (int id : {1, 2, 3, 4, 1})
        execucao_.VerificaNaturezaConta(*auditoria_.MapaBens().Procura(static_cast<DWORD>(id)), saida);
    // A1: the failed read leaves the empty record (nature 0); A3: account 1 read this time.
    EXPECT_EQ(saida, linha("A1") + linha("A2") + linha("A4"));

    OpcoesAuditoria opcoes;
    opcoes.natureza = true;
    ASSERT_TRUE(Executa(opcoes));
    EXPECT_NE(Relatorio().find("Bem: A2 "), std::string::npos);
    EXPECT_EQ(Relatorio().find("Bem: A1 "), std::string::npos);
    Sql("UPDATE RegContaPatrimonial SET Atributos = 2147483648 WHERE IdConta = 2");
    ASSERT_TRUE(Executa(opcoes));
    EXPECT_EQ(Relatorio(), "\t\t    Relat\xF3rio de Auditoria - ZTPatrimonial    \r\n\r\n\r\n")
        << "account 2 read anew: no asset differs from its account";
}

TEST_F(Execucao, ReportWithNoBoxHoldsTheTitleAloneAndTheViewerStillStarts)
{
    Bem(1, "A1");
    Abre();
    ASSERT_TRUE(Executa({}));
    EXPECT_EQ(Relatorio(), "\t\t    Relat\xF3rio de Auditoria - ZTPatrimonial    \r\n\r\n\r\n");
    const std::string caminho = (relatorios_ / "relAuditBens.txt").string();
    EXPECT_EQ(visualizador, (std::vector<std::string>{"/opt/zt/ZTEditor.exe", "-f", caminho}));
}

TEST_F(Execucao, ReportOfTheFindingsInMapOrderLatin1AndCrLfTwoRunsAlike)
{
    Bem(1, "LIMPO");
    Bem(2, "ACHADO");
    Bem(3, "CREDOR", 1000 * U, 1);
    Transacao(10, 2, 6, 100 * U, 0, 10 * U);
    ValoresDoMes(2, kMesDoDia, 0);
    Abre();
    OpcoesAuditoria opcoes;
    opcoes.implantacao = opcoes.transacoes = opcoes.natureza = true;
    ASSERT_TRUE(Executa(opcoes));
    const std::string primeiro = Relatorio();
    EXPECT_EQ(primeiro, "\t\t    Relat\xF3rio de Auditoria - ZTPatrimonial    \r\n\r\n\r\n"
                        "Bem: ACHADO - Tipo de valor: VO - Adi\xE7\xE3o: 0\r\n"
                        "     Baixa Parcial:\r\n                 Numeros: 10.000000    Apurado: 50.000000\r\n\r\n"
                        "Bem: CREDOR - Tipo de valor: VO - Adi\xE7\xE3o: 0 ->Natureza Do Bem diferente da natureza "
                        "da Conta \r\n");
    EXPECT_EQ(primeiro.find("LIMPO"), std::string::npos) << "a clean asset writes no line";
    ASSERT_TRUE(Executa(opcoes));
    EXPECT_EQ(Relatorio(), primeiro);
    EXPECT_TRUE(caixas.empty());
}

TEST_F(Execucao, AnUnwritableFolderShowsTheMessageAndNoViewer)
{
    Abre();
    GravaRegistro("SOFTWARE\\QK Sistemas", "Relatorios", (Pasta() / "nao-existe" / "sub").string());
    EXPECT_FALSE(Executa({}));
    EXPECT_EQ(caixas, (std::vector<std::string>{"Erro ao abrir o arquivo para auditora"}));
    EXPECT_TRUE(visualizador.empty());
}

TEST_F(Execucao, WithoutTheProcessingMonthOrANeededServerNoReport)
{
    Abre();
    suite::InjectCallFailure(CLSID_ServidorPropriedades, 9, 1, E_FAIL);
    EXPECT_FALSE(Executa({}));
    EXPECT_FALSE(fs::exists(relatorios_ / "relAuditBens.txt"));
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_TRUE(visualizador.empty());

    CAuditoria semServidores(kEmpresa, 1, 0);
    CExecucaoAuditoria execucao(semServidores);
    EXPECT_FALSE(execucao.Executa({}, nullptr));
    EXPECT_EQ(caixas.size(), 2u);
    EXPECT_FALSE(fs::exists(relatorios_ / "relAuditBens.txt"));
}

TEST_F(Execucao, AmountsInTheReportIgnoreTheLocale)
{
    CY valor{};
    valor.int64 = -12345678;
    EXPECT_EQ(CExecucaoAuditoria::TextoValor(valor), "-1234.567800");
    valor.int64 = 1;
    EXPECT_EQ(CExecucaoAuditoria::TextoValor(valor), "0.000100");
}

// A progress window that records what the run told it.
class ProgressoGravado : public IProgressoAuditoria {
public:
    bool Cria() override
    {
        passos.push_back("Cria");
        return true;
    }
    void SetRange(std::int32_t inferior, std::int32_t superior) override
    {
        passos.push_back("SetRange " + std::to_string(inferior) + " " + std::to_string(superior));
    }
    void SetStep(std::int32_t) override {}
    void SetPos(std::int32_t) override {}
    void AtualizaPercentual(std::int32_t) override {}
    void BombeiaMensagens() override { ++bombeios; }
    void Etapa(const std::string& texto, bool indeterminado) override
    {
        passos.push_back(texto + (indeterminado ? " (sem posição)" : ""));
    }
    void Destroi() override { passos.push_back("Destroi"); }

    std::vector<std::string> passos;
    std::atomic<int> bombeios{0};
};

// The window shows from the loads on, says each step, and ends after the report was written.
TEST_F(Execucao, ProgressShowsTheLoadsTheChecksAndTheWritingOfTheReport)
{
    Bem(1, "A1");
    Bem(2, "A2");
    Abre();
    ProgressoGravado progresso;
    OpcoesAuditoria opcoes;
    opcoes.implantacao = true;
    execucao_.DefineVisualizador([](const std::string&, const std::vector<std::string>&) {});
    ASSERT_TRUE(execucao_.Executa(opcoes, &progresso));
    EXPECT_EQ(progresso.passos, (std::vector<std::string>{
                                    "Cria", "Carregando as transa\xE7\xF5" "es... (sem posi\xE7\xE3o)",
                                    "Carregando os bens... (sem posi\xE7\xE3o)", "Verificando os bens...",
                                    "SetRange 1 2", "Gravando o relat\xF3rio... (sem posi\xE7\xE3o)", "Destroi"}));
    EXPECT_TRUE(caixas.empty());
}

// A long step runs on a thread of its own while this one pumps the window's events: the work
// below ends only after it saw the pump turn, which it could not if it ran here. An exception
// of the work comes back to the caller.
TEST(ExecutaBombeando, TheWorkRunsWhileTheEventsArePumped)
{
    ProgressoGravado progresso;
    bool viuBombear = false;
    ExecutaBombeando(&progresso, [&] {
        viuBombear = EsperaAte([&] { return progresso.bombeios.load() >= 3; }, std::chrono::seconds(20));
    });
    EXPECT_TRUE(viuBombear);
    EXPECT_THROW(ExecutaBombeando(&progresso, [] { throw std::runtime_error("falha"); }), std::runtime_error);

    int bombeiosAntes = progresso.bombeios.load();
    bool executou = false;
    ExecutaBombeando(nullptr, [&] { executou = true; });
    EXPECT_TRUE(executou) << "without a window, on this thread";
    EXPECT_EQ(progresso.bombeios.load(), bombeiosAntes);
}

}   // namespace
}   // namespace qk::test
