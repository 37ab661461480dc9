// The account composition (report 27) and the accounting and managerial account report
// (report 30) through a whole request: ImprimirRelatorio with the server's own services over a
// company of the tests served by the stand-ins, and the printed report read back.
#include "ZTCPGeradorS/reports/contas/MAComposicao.h"

#include "EmpresaTeste.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Activation.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IQKCN_Filial.h"
#include "suite/Servidores.h"
#include "tools/RelatoriosDemo.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace qk::test {
namespace {

namespace fs = std::filesystem;

// Drives the report server end to end and compares the text it prints, line by line. The base
// fixture fills a company database, writes a small layout file and creates the server; Calculo
// then adds the month's records, and Imprime sends one request and collects the files it left.
// Corpo cuts the printed text down to its body, and Linha builds the expected rows with the same
// columns as the layout, so the three have to change together. The failure tests swap or break the
// creation of servers, which is state shared by the process and has to be put back afterwards.
const WORD kDezRelatoriosContas = MaDeMesAno(12, 2024);

// The printed lines that carry a name or a value (captions and page header left out), with
// their trailing blanks cut.
std::vector<std::string> Corpo(const std::string& texto)
{
    // The body starts after the first line holding the "Saldo" caption, and the flag is never
    // cleared. Later caption lines are still dropped, but other header lines of a second page
    // would count as body.
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    bool corpo = false;
    while (inicio < texto.size()) {
        std::size_t fim = texto.find('\n', inicio);
        // A last line without a newline ends at the end of the text; the next start is then past
        // it and the loop stops.
        if (fim == std::string::npos)
            fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        inicio = fim + 1;
        // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole line is erased and later skipped as empty.
        linha.erase(linha.find_last_not_of(' ') + 1);
        if (linha.find("Saldo") != std::string::npos) {
            corpo = true;
            continue;
        }
        if (corpo && !linha.empty() && !linha.starts_with("Rodap"))
            linhas.push_back(linha);
    }
    return linhas;
}

// Band 1 the account's name, band 2 the line's account and value 7 (captioned "Saldo"), bands
// 3 and 4 value 7 of the totals.
std::string LayoutTeste()
{
    // Corpo depends on two texts here: the "Saldo" caption opens the body and the "Rodape" footer
    // is left out of it.
    return "*t|Teste\n*p|66|80|r|p|1\n*d|d|h\n*r|Rodape\n" + demo::ItemLayout(302, "conta", "Conta", 1, 1, 11, 30) +
           demo::ItemLayout(302, "linha", "", 2, 3, 11, 28) + demo::ItemValor(2008, "v7", "Saldo", 2, 40) +
           demo::ItemValor(2028, "g7", "", 3, 40) + demo::ItemValor(2048, "w7", "", 4, 40);
}

struct ResultadoRelatoriosContas {
    // Starts at a value no test expects, so a request that never writes its result fails the check
    // for 1 as well as the one for 0.
    std::int32_t lImpressaoOk = -7;
    std::string sMsgErro;
    std::string impresso;
};

class RelatoriosContas : public EmpresaTeste {
protected:
    RelatoriosContas()
    {
        fs::create_directory(relatorios_);
        GravaRegistro("SOFTWARE\\QK Sistemas", "Relatorios", relatorios_.string() + "/");
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (1, 1, 'Matriz')");
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial, Var870, Var871) VALUES (1, 1, 'Empresa Teste', 'TESTE')");
        Sql("INSERT INTO RegSelecaoEmpresa (ArquivoPropriedades) VALUES (1)");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, IdContaContabil) VALUES (1, 11), (2, 12)");
        // The names are reached through the ids: Calculo(1, 2, ...) goes from account 1 to
        // accounting account 11, "Máquinas", and to managerial account 2, "Vendas".
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 11, '1.2.01', 'MAQ', 'Máquinas', 'A'), ('C', 12, '1.2.02', 'VEI', 'Veículos', 'A'), "
            "('G', 1, '3', 'ADM', 'Administração', 'T'), ('G', 2, '3.1', 'VEN', 'Vendas', 'A'), "
            "('G', 3, '3.2', 'FAB', 'Fábrica', 'A')");
        WriteFile(relatorios_ / "CP0027Teste.rel", LayoutTeste());

        void* interface = nullptr;
        EXPECT_EQ(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface), S_OK);
        // The void pointer holds an IZTCPGerador pointer, so it is cast back to that interface
        // first; going straight to the class could give a wrong address if the interface is not at
        // its start.
        gerador_ = static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface));
        CopyFixedText(parametros_.sEmpresa, kEmpresa);
        parametros_.hFilial = 1;
        parametros_.hUsuario = 1;
        relatorio_.hMetodoAcesso = 27;
        relatorio_.lCriarArquivo = 1;
        std::memcpy(relatorio_.sNomeMetodo, "0027", 4);
        CopyFixedText(relatorio_.sNomeArquivoADR, "CP0027Teste.rel");
    }

    ~RelatoriosContas() override
    {
        // Null when the creation in the constructor failed, since EXPECT_EQ reports the failure
        // and carries on.
        if (gerador_)
            gerador_->Release();
        // Puts the real factories back even when an ASSERT left a test before its own call to
        // this.
        suite::RegistraServidores();
        ZeraErrosRequisicao();
    }

    // A calculation record of December 2024 in branch 1: value c0 and value c7.
    void Calculo(int conta, int gerencial, std::int64_t c0, std::int64_t c7)
    {
        // Amounts are in ten-thousandths: 100000 in Valores_0 is printed as 10,00.
        Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0, Valores_7) "
            "VALUES (" +
            std::to_string(conta) + ", " + std::to_string(gerencial) + ", 1, " + std::to_string(kDezRelatoriosContas) + ", " +
            std::to_string(c0) + ", " + std::to_string(c7) + ")");
    }

    ResultadoRelatoriosContas Imprime(int composicao)
    {
        DCP_REL_PARAMETROS filtro{};
        filtro.datini = kDezRelatoriosContas;
        filtro.datfim = kDezRelatoriosContas;
        filtro.composicao_conta = static_cast<std::uint8_t>(composicao);
        EXPECT_EQ(gerador_->SetParamFiltroBens(&filtro), S_OK);
        ResultadoRelatoriosContas r;
        char sMsgErro[CZTCPGerador::TAM_MSG_ERRO]{};
        // The call answers S_OK even for a report that fails; the outcome is in lImpressaoOk and
        // the text in sMsgErro.
        EXPECT_EQ(gerador_->ImprimirRelatorio(&parametros_, &relatorio_, &r.lImpressaoOk, sMsgErro), S_OK);
        r.sMsgErro.assign(sMsgErro, FixedTextLength(sMsgErro, sizeof sMsgErro));
        // Output files are removed after reading, so a second Imprime in the same test does not
        // pick up the first one's text. The layout "CP0027Teste.rel" lacks the "CPRel" prefix and
        // survives for the next request.
        for (const auto& entrada : fs::directory_iterator(relatorios_)) {
            if (!entrada.path().filename().string().starts_with("CPRel"))
                continue;
            if (entrada.path().extension() == ".txt")
                r.impresso += ReadFile(entrada.path());
            fs::remove(entrada.path());
        }
        return r;
    }

    HookGuard hooks_;
    TempDir pasta_;
    // Built from pasta_, so it must stay declared after it; both are ready before the
    // constructor's body creates the directory.
    fs::path relatorios_ = pasta_ / "relatorios";
    CZTCPGerador* gerador_ = nullptr;
    DEF_PARAMETROS_DIALOGO parametros_{};
    DEF_RELATORIOS relatorio_{};
};

// A money value at column 40, 14 wide.
std::string Linha(const std::string& texto, int coluna, const std::string& valor)
{
    // The text carries its own indent and overwrites the blanks from the start. Linha("  Vendas",
    // 3, "10,00") has 8 characters of text, 39 - 8 + 14 - 5 = 40 blanks and 5 of value, ending at
    // column 53. Text and value together must not exceed 53, or the unsigned count wraps.
    std::string linha(static_cast<std::size_t>(coluna - 1), ' ');
    linha.replace(0, texto.size(), texto);
    return linha + std::string(39 - linha.size() + 14 - valor.size(), ' ') + valor;
}

// Account 1 has two lines whose values sum to zero together (Vendas: balance 10; Fábrica:
// depreciation -10), account 2 one line (Vendas: balance 5).
class ComposicaoTeste : public RelatoriosContas {
protected:
    ComposicaoTeste()
    {
        Calculo(1, 2, 100000, 0);
        // This amount does not show in the printed balance, which is 0,00 for Fábrica, but it
        // cancels the 10,00 of Vendas when the group is tested for zero.
        Calculo(1, 3, 0, -100000);
        Calculo(2, 2, 50000, 0);
    }
};

TEST_F(ComposicaoTeste, ByAssetChartAccountAGroupWhoseTotalSumsToZeroPrintsNoTotalAndStaysInTheGrandTotal)
{
    const ResultadoRelatoriosContas r = Imprime(0);
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    // Máquinas has no "Total Contabil:" because 10 and -10 cancel, while its printed 10,00 still
    // counts in the end: 10,00 + 0,00 + 5,00 = 15,00.
    const std::vector<std::string> esperado = {
        "Máquinas",
        Linha("  Vendas", 3, "10,00"),
        Linha("  Fábrica", 3, "0,00"),
        "Veículos",
        Linha("  Vendas", 3, "5,00"),
        "Total Contabil:",
        Linha("", 1, "5,00"),
        "Total Geral:",
        Linha("", 1, "15,00"),
    };
    EXPECT_EQ(Corpo(r.impresso), esperado);
}

TEST_F(ComposicaoTeste, ByManagerialAccountEachRunOfOneManagerialAccountIsAGroup)
{
    const ResultadoRelatoriosContas r = Imprime(1);
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    // Vendas appears twice because the records come by account and Fábrica stands between its two
    // lines; equal managerial accounts that are apart are not merged. Fábrica does get a total,
    // printed 0,00, as its own sum is -10 and not zero.
    const std::vector<std::string> esperado = {
        "Vendas",
        Linha("  Máquinas", 3, "10,00"),
        "Total Gerencial:",
        Linha("", 1, "10,00"),
        "Fábrica",
        Linha("  Máquinas", 3, "0,00"),
        "Total Gerencial:",
        Linha("", 1, "0,00"),
        "Vendas",
        Linha("  Veículos", 3, "5,00"),
        "Total Gerencial:",
        Linha("", 1, "5,00"),
        "Total Geral:",
        Linha("", 1, "15,00"),
    };
    EXPECT_EQ(Corpo(r.impresso), esperado);
}

// A creation factory that fails the n-th creation of its class in a request and counts them.
struct FalhaNaCriacaoRelatoriosContas {
    // The state is static because the factory is registered as a plain function pointer and cannot
    // carry an object.
    static inline std::atomic<int> criacoes{0};
    // Counting starts at 1, so 0 matches no creation and lets them all through.
    static inline int falhaNa = 0;
    static inline HRESULT (*cria)(IUnknown*, REFIID, void**) = nullptr;
    static HRESULT Cria(IUnknown* externo, REFIID iid, void** objeto)
    {
        if (++criacoes == falhaNa)
            return REGDB_E_CLASSNOTREG;
        return cria(externo, iid, objeto);
    }
};

TEST_F(ComposicaoTeste, ServersThatCannotBeCreatedEndTheRequestWithTheirTextAndTheNextOnePrints)
{
    std::vector<std::string> caixas;
    platform::SetMessageBoxHook([&](const std::string&, const std::string& texto, UINT) {
        caixas.push_back(texto);
        return IDOK;
    });
    struct Caso {
        const CLSID* clsid;
        HRESULT (*cria)(IUnknown*, REFIID, void**);
        const char* texto;
    };
    // The last creation of each class in a run: the report's own QKCN_Filial, and the branch
    // access server of the account sums.
    for (const Caso& caso : {Caso{&CLSID_QKCN_Filial, &suite::CriaQKCN_Filial,
                                  "Erro na inicialização do componete de FILIAIS"},
                             Caso{&CLSID_AcessoFiliais, &suite::CriaAcessoFiliais, "erro a iniciar a interface filial"}}) {
        SCOPED_TRACE(caso.texto);
        FalhaNaCriacaoRelatoriosContas::cria = caso.cria;
        // A first run with no failure counts the creations, and that count becomes the number to
        // fail. With 3 creations, for instance, the third of the next run fails. This relies on
        // both runs creating the class equally often.
        FalhaNaCriacaoRelatoriosContas::falhaNa = 0;
        FalhaNaCriacaoRelatoriosContas::criacoes = 0;
        com::RegisterBuiltInClass(*caso.clsid, &FalhaNaCriacaoRelatoriosContas::Cria);
        ASSERT_EQ(Imprime(0).lImpressaoOk, 1);
        FalhaNaCriacaoRelatoriosContas::falhaNa = FalhaNaCriacaoRelatoriosContas::criacoes;
        FalhaNaCriacaoRelatoriosContas::criacoes = 0;
        // Drops boxes shown by the counting run, so the exact comparison below sees just those of
        // the failing one.
        caixas.clear();

        const ResultadoRelatoriosContas falha = Imprime(0);
        EXPECT_EQ(falha.lImpressaoOk, 0);
        EXPECT_EQ(falha.sMsgErro, caso.texto);
        // The same text must reach the caller's buffer and exactly one message box.
        EXPECT_EQ(caixas, std::vector<std::string>{caso.texto});

        // Turns the failure off with the counting factory still registered, to show that the
        // failed request left nothing that stops the next one.
        FalhaNaCriacaoRelatoriosContas::falhaNa = 0;
        const ResultadoRelatoriosContas seguinte = Imprime(0);
        EXPECT_EQ(seguinte.lImpressaoOk, 1);
        EXPECT_NE(seguinte.impresso.find("Total Geral:"), std::string::npos);
        suite::RegistraServidores();
    }
}

// A server of the report that cannot be created fails the run with nothing printed, and the
// servers created before it are released with it.
TEST_F(ComposicaoTeste, TheServersCreatedBeforeOneThatCannotBeAreReleased)
{
    for (int metodo : {27, 30}) {
        SCOPED_TRACE(metodo);
        relatorio_.hMetodoAcesso = static_cast<std::int16_t>(metodo);
        std::vector<std::string> rastro;
        platform::SetTraceHook([&](const std::string& texto) { rastro.push_back(texto); });
        com::InjectCreateFailure(CLSID_IndicesMoeda, 1, REGDB_E_CLASSNOTREG);
        const ResultadoRelatoriosContas r = Imprime(0);
        EXPECT_EQ(r.lImpressaoOk, 0);
        EXPECT_EQ(Corpo(r.impresso), std::vector<std::string>{});
        // Each traced creation needs its traced destruction; a server left unreleased would make
        // the first count larger.
        EXPECT_EQ(std::count(rastro.begin(), rastro.end(), "QKCN_Filial"),
                  std::count(rastro.begin(), rastro.end(), "~QKCN_Filial"));
        // The hook refers to rastro, which ends with this pass of the loop, so it must be removed
        // first.
        platform::SetTraceHook(nullptr);
    }
}

TEST_F(RelatoriosContas, AReportWithoutCalculationRecordsPrintsOnlyTheGrandTotal)
{
    relatorio_.hMetodoAcesso = 30;
    std::memcpy(relatorio_.sNomeMetodo, "0030", 4);
    const ResultadoRelatoriosContas r = Imprime(0);
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    // Unlike report 27, this one prints the total's value with no "Total Geral:" line above it,
    // using the same layout file.
    EXPECT_EQ(Corpo(r.impresso), (std::vector<std::string>{Linha("", 1, "0,00")}));
}

}   // namespace
}   // namespace qk::test
