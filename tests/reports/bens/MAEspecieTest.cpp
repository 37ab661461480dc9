// The species listing (report number 3) through a whole request: ImprimirRelatorio with the
// server's own services over a company of the tests served by the stand-ins, the demo's
// layouts, and the printed report read back from the reports folder.
#include "ZTCPGeradorS/reports/bens/MAEspecie.h"

#include "EmpresaTeste.h"
#include "ZTCPFormulasS/ZTCPFormulas.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "platform/com/Activation.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"
#include "idl/suite/IEspecies.h"
#include "idl/suite/IServidorPropriedades.h"
#include "suite/ServidorSuite.h"
#include "tools/FormulasDemo.h"
#include "tools/RelatoriosDemo.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qk::test {
namespace {

namespace fs = std::filesystem;

// The lines of a printed report with their trailing blanks cut and the empty ones left out.
std::vector<std::string> LinhasImpressas(const std::string& texto)
{
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos)
            fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        linha.erase(linha.find_last_not_of(' ') + 1);
        if (!linha.empty())
            linhas.push_back(linha);
        inicio = fim + 1;
    }
    return linhas;
}

struct Resultado {
    std::int32_t lImpressaoOk = -7;
    std::string sMsgErro;
    std::string impresso;   // the printed report's whole text
};

class MAEspecieTeste : public EmpresaTeste {
protected:
    MAEspecieTeste()
    {
        fs::create_directory(relatorios_);
        GravaRegistro("SOFTWARE\\QK Sistemas", "Relatorios", relatorios_.string() + "/");
        // Every report here is emitted on 05/03/2024 at 09:45:12.000.
        const auto momento = LocalTime(2024, 3, 5, 9, 45, 12);
        platform::SetClockHook([momento] { return momento; });

        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (1, 1, 'Matriz')");
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial, Var870, Var871) VALUES (1, 1, 'Empresa Teste', 'TESTE')");
        Sql("INSERT INTO RegSelecaoEmpresa (ArquivoPropriedades) VALUES (1)");
        Sql("INSERT INTO DadosComplementaresFilial (Filial, Var863) VALUES (1, 'Inscrição 123')");
        Mascara("99.99");

        void* interface = nullptr;
        EXPECT_EQ(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface), S_OK);
        gerador_ = static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface));
        CopyFixedText(parametros_.sEmpresa, kEmpresa);
        parametros_.hFilial = 1;
        parametros_.hUsuario = 1;
        relatorio_.hMetodoAcesso = 3;
        relatorio_.lCriarArquivo = 1;
        std::memcpy(relatorio_.sNomeMetodo, demo::kCodigoRelatorioEspecies, 4);
        Layout(demo::kLayoutsDemo[0]);
    }

    ~MAEspecieTeste() override
    {
        if (gerador_)
            gerador_->Release();
        com::UnregisterBuiltInClass(CLSID_ZTCPFormulas);
        ZeraErrosRequisicao();
    }

    void Layout(const demo::LayoutDemo& layout)
    {
        WriteFile(relatorios_ / layout.nome, layout.texto());
        CopyFixedText(relatorio_.sNomeArquivoADR, layout.nome);
    }

    void Mascara(const std::string& mascara)
    {
        Sql("DELETE FROM RegPropriedades");
        Sql("INSERT INTO RegPropriedades (MascaraEspecie) VALUES ('" + mascara + "')");
    }

    void Especie(int id, const std::string& codigo, const std::string& descricao)
    {
        std::string digitos;
        for (char c : codigo)
            if (c != '.')
                digitos += c;
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) VALUES (" +
            std::to_string(id) + ", '" + digitos + "', '" + codigo + "', '" + descricao + "')");
    }

    void Seleciona(std::vector<std::uint32_t> ids)
    {
        std::vector<_RegPosicao> posicoes;
        for (std::uint32_t id : ids)
            posicoes.push_back({id});
        ASSERT_EQ(gerador_->SetPosicoesEspecies(static_cast<std::uint32_t>(posicoes.size()), posicoes.data()), S_OK);
    }

    Resultado Imprime()
    {
        Resultado r;
        char sMsgErro[CZTCPGerador::TAM_MSG_ERRO]{};
        EXPECT_EQ(gerador_->ImprimirRelatorio(&parametros_, &relatorio_, &r.lImpressaoOk, sMsgErro), S_OK);
        r.sMsgErro.assign(sMsgErro, FixedTextLength(sMsgErro, sizeof sMsgErro));
        std::vector<fs::path> saidas;
        for (const auto& entrada : fs::directory_iterator(relatorios_)) {
            const std::string nome = entrada.path().filename().string();
            if (nome.starts_with("CPRel"))
                saidas.push_back(entrada.path());
        }
        // Each report is read once: the next request of the test finds no old output.
        for (const fs::path& saida : saidas) {
            if (saida.extension() == ".txt")
                r.impresso += ReadFile(saida);
            fs::remove(saida);
        }
        return r;
    }

    HookGuard hooks_;
    TempDir pasta_;
    fs::path relatorios_ = pasta_ / "relatorios";
    CZTCPGerador* gerador_ = nullptr;
    DEF_PARAMETROS_DIALOGO parametros_{};
    DEF_RELATORIOS relatorio_{};
};

// ---- Expected pages ----

const std::string kRodape = "Patrimônio - Cadastro de espécies";
// Caption under the code digits of the plain layout, and the natureza of the formula layout.
const std::string kCaptionDigitos = "Cód. Red.";
const std::string kCaptionNatureza = "Natureza";

// Header and captions of the demo's species layouts (blank lines left out).
std::vector<std::string> Cabecalho(const std::string& titulo, const std::string& terceira, std::size_t tracos)
{
    std::string linhaTitulo(79, ' ');
    linhaTitulo.replace((79 - titulo.size()) / 2, titulo.size(), titulo);
    linhaTitulo.erase(linhaTitulo.find_last_not_of(' ') + 1);
    return {"Matriz" + std::string(63, ' ') + "Página    1",
            linhaTitulo,
            "Empresa Teste" + std::string(42, ' ') + "Emissão: 05/03/2024 09:45",
            "Código        Descrição" + std::string(43, ' ') + terceira,
            std::string(12, '-') + "  " + std::string(50, '-') + "  " + std::string(tracos, '-')};
}

std::vector<std::string> PaginaEspecies(const std::vector<std::string>& bandas)
{
    std::vector<std::string> linhas = Cabecalho("Relação de Espécies", kCaptionDigitos, 10);
    linhas.insert(linhas.end(), bandas.begin(), bandas.end());
    linhas.push_back(kRodape);
    return linhas;
}

// A band line of the plain layout: code, description, code digits.
std::string Banda(const std::string& codigo, const std::string& descricao, const std::string& digitos)
{
    std::string linha = codigo + std::string(14 - codigo.size(), ' ') + descricao;
    if (!digitos.empty())
        linha += std::string(66 - linha.size(), ' ') + digitos;
    return linha;
}

// ---- The runs ----

TEST_F(MAEspecieTeste, WithoutSpeciesTheReportIsOnePageOfHeaderCaptionsAndFooter)
{
    const Resultado r = Imprime();

    EXPECT_EQ(r.lImpressaoOk, 1);
    EXPECT_EQ(r.sMsgErro, "");
    EXPECT_EQ(LinhasImpressas(r.impresso), PaginaEspecies({}));
    // one page of 66 lines of 80 columns, the footer on its last lines
    EXPECT_EQ(r.impresso.size(), 66u * 81u);
}

TEST_F(MAEspecieTeste, WithoutASelectionEverySpeciesPrintsInTheServersOrder)
{
    Especie(7, "01.02", "Móveis");
    Especie(3, "03.01", "Softwares");
    Especie(5, "02.01", "Veículos");

    const Resultado r = Imprime();

    EXPECT_EQ(r.lImpressaoOk, 1);
    EXPECT_EQ(LinhasImpressas(r.impresso), PaginaEspecies({Banda("03.01", "Softwares", "0301"),
                                                           Banda("02.01", "Veículos", "0201"),
                                                           Banda("01.02", "Móveis", "0102")}));
}

TEST_F(MAEspecieTeste, ASelectionPrintsItsIdsInTheClientsOrderAndIdsZeroAndMinusOneAsBlankBands)
{
    Especie(2, "01.01", "Móveis");
    Especie(3, "02.01", "Veículos");
    Especie(7, "03.01", "Softwares");
    struct Caso {
        const char* nome;
        std::vector<std::uint32_t> ids;
        std::vector<std::string> corpo;   // the page lines below the captions, blank ones kept
    };
    const Caso casos[] = {
        {"three ids", {7, 2, 3},
         {Banda("03.01", "Softwares", "0301"), Banda("01.01", "Móveis", "0101"), Banda("02.01", "Veículos", "0201")}},
        {"0 and -1 read nothing", {0, 3, 0xFFFFFFFFu, 2},
         {"", Banda("02.01", "Veículos", "0201"), "", Banda("01.01", "Móveis", "0101")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Seleciona(c.ids);

        const Resultado r = Imprime();

        EXPECT_EQ(r.lImpressaoOk, 1);
        // the bands start on line 8, below the captions and their blank line; nothing follows
        std::vector<std::string> corpo;
        std::istringstream linhas(r.impresso.substr(7 * 81, (c.corpo.size() + 1) * 81));
        for (std::string linha; std::getline(linhas, linha);)
            corpo.push_back(linha.erase(linha.find_last_not_of(' ') + 1));
        std::vector<std::string> esperado = c.corpo;
        esperado.push_back("");
        EXPECT_EQ(corpo, esperado);
    }
}

TEST_F(MAEspecieTeste, TheMaskDecidesWhichCodesAreListed)
{
    Especie(1, "", "Sem código");
    Especie(2, "..", "Só pontos");
    Especie(3, "1.2", "Curta");
    Especie(4, "12.345", "Exata");
    Especie(5, "1.234.567", "Longa");
    struct Caso {
        const char* mascara;
        std::vector<std::string> bandas;
    };
    const Caso casos[] = {
        // no digits: an empty key is no species
        {"", {Banda("1.2", "Curta", "12"), Banda("12.345", "Exata", "12345"), Banda("1.234.567", "Longa", "1234567")}},
        {"..", {Banda("1.2", "Curta", "12"), Banda("12.345", "Exata", "12345"), Banda("1.234.567", "Longa", "1234567")}},
        // digits: every key is filled, so every species prints
        {"99.999",
         {Banda("", "Sem código", ""), Banda("..", "Só pontos", ""), Banda("1.2", "Curta", "12"),
          Banda("12.345", "Exata", "12345"), Banda("1.234.567", "Longa", "1234567")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mascara);
        Mascara(c.mascara);

        const Resultado r = Imprime();

        EXPECT_EQ(r.lImpressaoOk, 1);
        EXPECT_EQ(LinhasImpressas(r.impresso), PaginaEspecies(c.bandas));
    }
}

TEST(CMAEspecie, KeysAreTheCodesDigitsFilledToTheMasksLength)
{
    struct Caso {
        const char* codigo;
        const char* mascara;
        const char* chave;
    };
    const Caso casos[] = {
        {"1.2", "99.999", "12000"},
        {"12.345", "99.999", "12345"},
        {"1.234.567", "99.999", "1234567"},   // longer than the mask: kept whole
        {"", "99.999", "00000"},
        {"..", "99.999", "00000"},
        {"", "", ""},
        {"..", "..", ""},
        {"1.2", ".", "12"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " / " + c.mascara);
        EXPECT_EQ(CMAEspecie::ChaveEspecie(c.codigo, CMAEspecie::TamanhoMascara(c.mascara)), c.chave);
    }
}

TEST_F(MAEspecieTeste, WithoutThePropertiesServerNothingPrintsAndTheErrorNumberStays)
{
    Especie(1, "01.01", "Móveis");
    com::InjectCreateFailure(CLSID_ServidorPropriedades, 1, E_FAIL);

    const Resultado r = Imprime();

    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(r.sMsgErro, "");
    EXPECT_EQ(r.impresso, "");
    EXPECT_EQ(nErroRelatorio, 0);
}

TEST_F(MAEspecieTeste, WithoutTheSpeciesServerTheListingStillEndsWithBlankBandsForTheSelection)
{
    Especie(1, "01.01", "Móveis");
    struct Caso {
        const char* nome;
        std::vector<std::uint32_t> ids;
        std::size_t paginas;
    };
    // A page holds 57 bands (lines 8 to 64): 60 blank bands run onto a second page.
    const Caso casos[] = {
        {"every species: none read", {}, 1},
        {"60 chosen: 60 blank bands", std::vector<std::uint32_t>(60, 1), 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Seleciona(c.ids);
        // With a selection the dispatcher's filter description reads the chosen species
        // first, through a species client of its own: its creation fails as well.
        com::InjectCreateFailure(CLSID_Especies, c.ids.empty() ? 1 : 2, E_FAIL);

        const Resultado r = Imprime();

        EXPECT_EQ(r.lImpressaoOk, 1);
        ASSERT_EQ(r.impresso.size(), c.paginas * 66 * 81);
        std::vector<std::string> esperado;
        for (std::size_t pagina = 1; pagina <= c.paginas; ++pagina) {
            std::vector<std::string> linhas = PaginaEspecies({});
            linhas[0].replace(linhas[0].size() - 1, 1, std::to_string(pagina));
            esperado.insert(esperado.end(), linhas.begin(), linhas.end());
        }
        EXPECT_EQ(LinhasImpressas(r.impresso), esperado);
    }
}

TEST_F(MAEspecieTeste, AReportThatCannotStartPrintingFailsWithErrorNumberOne)
{
    Especie(1, "01.01", "Móveis");
    // A name taken moves on to the next millisecond's: what cannot start here is a reports
    // folder whose path leaves room for the layout's name (18 characters) but not for the
    // printed report's (20), which a name field of 260 bytes cannot hold.
    const std::string base = relatorios_.string() + "/";
    const fs::path longa = relatorios_ / std::string(241 - base.size() - 1, 'p');
    fs::create_directory(longa);
    GravaRegistro("SOFTWARE\\QK Sistemas", "Relatorios", longa.string() + "/");
    WriteFile(longa / demo::kLayoutsDemo[0].nome, demo::kLayoutsDemo[0].texto());

    const Resultado r = Imprime();

    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(nErroRelatorio, 1);
}

TEST_F(MAEspecieTeste, AFatalSpeciesResultIsLoggedWithItsLineAndEndsTheRequest)
{
    Especie(5, "01.01", "Móveis");
    struct Caso {
        int slot;
        bool selecao;
        int linha;
    };
    const Caso casos[] = {{3, false, 50}, {22, false, 59}, {21, false, 64}, {9, true, 88}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        fs::remove(Pasta() / "CPLogErr.err");
        Seleciona(c.selecao ? std::vector<std::uint32_t>{5} : std::vector<std::uint32_t>{});
        // With a selection the filter description's own read of the species comes first.
        suite::InjectCallFailure(CLSID_Especies, c.slot, c.selecao ? 2 : 1, 16021);

        const Resultado r = Imprime();

        EXPECT_EQ(r.lImpressaoOk, 0);
        EXPECT_EQ(ReadFile(Pasta() / "CPLogErr.err"),
                  "Erro (16021): Arquivo: MAEspecie\tLinha: " + std::to_string(c.linha));
        suite::ClearCallFailures();
    }
}

TEST_F(MAEspecieTeste, TheFormulaLayoutPrintsTheStoredFormulasValuePerSpecies)
{
    RegistraZTCPFormulasEmProcesso();
    ASSERT_EQ(demo::GravaFormulasDemo(kEmpresa, Pasta()), "");
    Layout(demo::kLayoutsDemo[1]);
    Especie(1, "01.01", "Móveis");
    Especie(2, "03.01", "Softwares");

    const Resultado r = Imprime();

    EXPECT_EQ(r.lImpressaoOk, 1);
    EXPECT_EQ(r.sMsgErro, "");
    std::vector<std::string> esperado = Cabecalho("Relação de Espécies por Natureza", kCaptionNatureza, 12);
    esperado.push_back(Banda("01.01", "Móveis", "Tangível"));
    esperado.push_back(Banda("03.01", "Softwares", "Intangível"));
    esperado.push_back(kRodape);
    EXPECT_EQ(LinhasImpressas(r.impresso), esperado);
}

// A formula that fails stops the report: the request ends as not printed, with its text.
TEST_F(MAEspecieTeste, AFailedFormulaEndsTheRequestAsNotPrinted)
{
    RegistraZTCPFormulasEmProcesso();   // the store answers, but formula 1 is not there
    Layout(demo::kLayoutsDemo[1]);
    Especie(1, "01.01", "Móveis");
    Especie(2, "03.01", "Softwares");

    const Resultado r = Imprime();

    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(r.sMsgErro, "Fórmula não cadastrada.");
}

// A page that cannot be written (here the file grows past the process's limit, as on a full
// disk) ends the request as not printed with the system's reason, and no partial report stays.
TEST_F(MAEspecieTeste, APageThatCannotBeWrittenEndsTheRequestAsNotPrinted)
{
    for (int i = 1; i <= 99; ++i)   // two pages, past the limit below
        Especie(i, "01." + std::to_string(100 + i).substr(1), "Espécie " + std::to_string(i));
    std::optional<qk::test::DiscoCheio> cheio;
    cheio.emplace(8000);
    char sMsgErro[CZTCPGerador::TAM_MSG_ERRO]{};
    std::int32_t lImpressaoOk = -7;
    const HRESULT hr = gerador_->ImprimirRelatorio(&parametros_, &relatorio_, &lImpressaoOk, sMsgErro);
    cheio.reset();

    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(lImpressaoOk, 0);
    const std::string mensagem = sMsgErro;
    EXPECT_TRUE(mensagem.starts_with("Não foi possível gravar o relatório\n" + relatorios_.string() + "/CPRel0003"))
        << mensagem;
    EXPECT_NE(mensagem.find("Retorno (201 - "), std::string::npos) << mensagem;
    EXPECT_FALSE(fs::exists(gerador_->Memorias().sArquivoImpresso));
}

// The report's files are created by the server alone: a link planted under the name the clock
// gives is left alone (and what it points at untouched), and the report takes the next
// millisecond's name.
TEST_F(MAEspecieTeste, APlantedLinkIsNeverWrittenThroughAndTheNextNameIsTaken)
{
    Especie(1, "01.01", "Móveis");
    const fs::path alvo = pasta_ / "alheio.txt";
    WriteFile(alvo, "de outro");
    fs::create_symlink(alvo, relatorios_ / "CPRel00030945120.txt");
    fs::create_symlink(alvo, relatorios_ / "CPRel00030945121.err");

    char sMsgErro[CZTCPGerador::TAM_MSG_ERRO]{};
    std::int32_t lImpressaoOk = -7;
    ASSERT_EQ(gerador_->ImprimirRelatorio(&parametros_, &relatorio_, &lImpressaoOk, sMsgErro), S_OK);
    EXPECT_EQ(lImpressaoOk, 1) << sMsgErro;
    EXPECT_EQ(ReadFile(alvo), "de outro");
    EXPECT_EQ(std::string(gerador_->Memorias().sArquivoImpresso), (relatorios_ / "CPRel00030945122.txt").string());
    EXPECT_NE(ReadFile(gerador_->Memorias().sArquivoImpresso).find("Móveis"), std::string::npos);
}

// Reports that no client took go with the object that printed them (its client gave up or
// died); a file that took the name since is not touched.
TEST_F(MAEspecieTeste, ReportsNoClientTookGoWithTheirObject)
{
    Especie(1, "01.01", "Móveis");
    char sMsgErro[CZTCPGerador::TAM_MSG_ERRO]{};
    std::int32_t lImpressaoOk = -7;
    ASSERT_EQ(gerador_->ImprimirRelatorio(&parametros_, &relatorio_, &lImpressaoOk, sMsgErro), S_OK);
    const std::string impresso = gerador_->Memorias().sArquivoImpresso;
    const std::string erros = gerador_->Memorias().sArquivoErroRelatorio;
    ASSERT_TRUE(fs::exists(impresso));
    ASSERT_TRUE(fs::exists(erros));
    fs::remove(erros);
    WriteFile(erros, "de outro servidor");   // the name freed and taken again

    gerador_->Release();
    gerador_ = nullptr;
    EXPECT_FALSE(fs::exists(impresso));
    EXPECT_EQ(ReadFile(erros), "de outro servidor");
}

}   // namespace
}   // namespace qk::test
