// The demo seed tool, run as its users run it: the database it writes, its registry entries,
// and the demo company read back through the stand-ins.
#include "EmpresaTeste.h"
#include "framework/QKCFRT.h"

#include "framework/DiaMesAno.h"
#include "platform/registry/Registry.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IEspecies.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IPropriedadesArquivo.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/IServidorPropriedades.h"
#include "idl/suite/ITransacoes.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"
#include "tests/support/ProgramasServidores.h"
#include "tools/RelatoriosDemo.h"

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

namespace qk::test {
namespace {

// Runs the seed tool with the arguments; its exit code (its messages are not kept).
int Semeia(const std::vector<std::string>& argumentos)
{
    // Callers get only the exit code, so after a failed run the tool has to be started by hand to
    // read what it printed.
    return ExecutaPrograma(QK_SEED_DEMO, argumentos, std::chrono::seconds(60), {{}, "/dev/null"});
}

// Every row of every table, in table and row order, as text.
std::string Despejo(const std::filesystem::path& arquivo)
{
    // Comparing two of these texts compares two databases, whatever tables they have. A database
    // that does not open gives a fixed text instead of an error, so two failed dumps are equal to
    // each other. A caller must therefore also look for something that only a real dump contains.
    sqlite3* banco = nullptr;
    std::string texto;
    if (sqlite3_open_v2(arquivo.c_str(), &banco, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when the open fails, and it has to be closed
        // too. Closing a null one does nothing.
        sqlite3_close(banco);
        return "(não abre)";
    }
    // Each value is followed by a bar, the last one included: a row holding 7 and a null becomes
    // "7|NULL|". The rows are gathered before the statement ends, so a caller may run another
    // query while it walks the result.
    auto linhas = [&](const std::string& sql) {
        std::vector<std::string> resultado;
        sqlite3_stmt* consulta = nullptr;
        // A statement that does not compile leaves the pointer null. The loop is then skipped,
        // finalizing null does nothing, and the query counts as having no rows.
        sqlite3_prepare_v2(banco, sql.c_str(), -1, &consulta, nullptr);
        while (consulta && sqlite3_step(consulta) == SQLITE_ROW) {
            std::string linha;
            for (int i = 0; i < sqlite3_column_count(consulta); ++i) {
                // SQLite owns this text and may drop it at the next step, so it is copied into the
                // row at once. A null pointer stands for an SQL null and must not reach the string
                // constructor.
                const auto* valor = sqlite3_column_text(consulta, i);
                linha += std::string(valor ? reinterpret_cast<const char*>(valor) : "NULL") + "|";
            }
            resultado.push_back(linha);
        }
        sqlite3_finalize(consulta);
        return resultado;
    };
    for (const std::string& tabela : linhas("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name")) {
        // The name comes back as a row of one column, bar included: "RegBem|" has 7 characters,
        // and the first 6 are the name.
        const std::string nome = tabela.substr(0, tabela.size() - 1);
        texto += "== " + nome + "\n";
        // The explicit order keeps the dump independent of the way SQLite chooses to scan the
        // table.
        for (const std::string& linha : linhas("SELECT * FROM " + nome + " ORDER BY rowid"))
            texto += linha + "\n";
    }
    for (const std::string& linha : linhas("PRAGMA integrity_check"))
        texto += "integrity " + linha + "\n";
    sqlite3_close(banco);
    return texto;
}

// The two texts in parentheses tell a missing key from a missing value, so a failed comparison
// shows which of them it was.
std::string ValorRegistro(const std::string& chave, const char* nome)
{
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, chave.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return "(sem chave)";
    char valor[512] = {};
    // One byte is held back from the zeroed buffer, so the text ends properly even if the value
    // was stored without its terminator.
    DWORD tamanho = sizeof valor - 1;
    const LONG erro = RegQueryValueEx(handle, nome, nullptr, nullptr, reinterpret_cast<BYTE*>(valor), &tamanho);
    RegCloseKey(handle);
    return erro == ERROR_SUCCESS ? std::string(valor) : "(sem valor)";
}

// Both runs write to the same folder, so the second one meets the database and the registry entry
// of the first. Equal dumps mean that a run adds nothing to the rows already there and writes
// nothing that varies from run to run.
TEST(SemeiaDemo, RunningTwiceGivesTheSameSoundDatabase)
{
    RegistryFixture registro;
    TempDir pasta;
    const std::filesystem::path dados = pasta / "dados";
    ASSERT_EQ(Semeia({dados.string()}), 0);
    const std::string primeiro = Despejo(dados / "suite.db");
    ASSERT_EQ(Semeia({dados.string()}), 0);
    const std::string segundo = Despejo(dados / "suite.db");
    EXPECT_EQ(primeiro, segundo);
    // These two searches give the comparison above its worth: two dumps that failed to open would
    // be equal as well, but would contain neither text.
    EXPECT_NE(primeiro.find("integrity ok|"), std::string::npos);
    EXPECT_NE(primeiro.find("== RegBem\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dados / "suite.db.novo"));

    // The folder is passed without a final slash and must be stored with one.
    EXPECT_EQ(ValorRegistro("SOFTWARE\\QK Sistemas\\Empresas\\DEMO", "CP"), dados.string() + "/");
    // The expected text is the one for a missing value, so this also requires the key itself to
    // exist.
    EXPECT_EQ(ValorRegistro("SOFTWARE\\QK Sistemas\\", "Relatorios"), "(sem valor)") << "only when asked";
}

// Only the temporary folder exists beforehand. The test does not create "rel", so the tool has to.
TEST(SemeiaDemo, WritesTheReportsFolderWhenAsked)
{
    RegistryFixture registro;
    TempDir pasta;
    ASSERT_EQ(Semeia({(pasta / "dados").string(), "--relatorios", (pasta / "rel").string()}), 0);
    EXPECT_EQ(ValorRegistro("SOFTWARE\\QK Sistemas\\", "Relatorios"), (pasta / "rel").string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(pasta / "rel"));
}

// The expected files come from the tables in the demo namespace, so a layout or formula added
// there is checked without a change here. The second round writes over the files of the first, and
// would fail if the tool appended to them.
TEST(SemeiaDemo, WritesTheLayoutsAndTheStoredFormulasTheSameEachTime)
{
    RegistryFixture registro;
    TempDir pasta;
    const std::vector<std::string> argumentos = {(pasta / "dados").string(), "--relatorios", (pasta / "rel").string()};
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        ASSERT_EQ(Semeia(argumentos), 0);
        for (const demo::LayoutDemo& layout : demo::kLayoutsDemo) {
            EXPECT_EQ(ReadFile(pasta / "rel" / layout.nome), layout.texto()) << layout.nome;
            // The request file beside it, with the fields of its own.
            const std::string pedido = ReadFile(pasta / "rel" / demo::NomePedido(layout));
            // The request text depends on where the run took place: it is built from the reports
            // folder, with its final slash, and the path of the test's registry.
            EXPECT_EQ(pedido, demo::TextoPedido(layout, (pasta / "rel").string() + "/", registro.path().string()))
                << layout.nome;
            // A layout may have no request fields of its own. The pointer is then null and must
            // not be passed to the search. Where there are some, they are looked for directly,
            // without relying on the text that TextoPedido builds.
            if (layout.pedido) {
                EXPECT_NE(pedido.find(layout.pedido), std::string::npos) << layout.nome;
            }
        }

        // One record per formula (56 bytes: flags, code, ..., its text's offset at +48), the
        // texts one after another, no deleted record.
        const std::string registros = ReadFile(pasta / "dados" / "CPFormul.dat");
        const std::string textos = ReadFile(pasta / "dados" / "CPFormul.des");
        // The loop below reads at fixed distances in this buffer, so a wrong size has to stop the
        // test here. Three formulas, for example, need exactly 168 bytes.
        ASSERT_EQ(registros.size(), 56 * std::size(demo::kFormulasDemo));
        for (std::size_t i = 0; i < std::size(demo::kFormulasDemo); ++i) {
            const demo::FormulaDemo& formula = demo::kFormulasDemo[i];
            // Record i starts at 56 times i, so the third one starts at byte 112. Inside the loop
            // this name hides the registry fixture.
            const char* registro = registros.data() + 56 * i;
            EXPECT_EQ(Em<std::uint16_t>(registro, 2), formula.codigo);
            EXPECT_EQ(Em<std::uint8_t>(registro, 4), formula.tipo);
            EXPECT_EQ(Em<std::uint8_t>(registro, 7), formula.resultado);
            // The description takes the 40 bytes from 8 to 47, right up to the text's offset at
            // 48.
            EXPECT_EQ(TextoEm(registro, 8, 40), formula.descricao);
            const auto posicao = Em<std::uint32_t>(registro, 48);
            // An offset past the end would make the subtraction below wrap round to a huge length,
            // so the test stops before using it.
            ASSERT_LT(posicao, textos.size());
            // The limit given is the rest of the file, not the length of this formula. The
            // comparison therefore also fails if a text runs on into the one after it.
            EXPECT_EQ(TextoEm(textos.data() + posicao, 0, textos.size() - posicao), formula.texto);
        }
        // An empty file passes as well as one holding only zeros. A single other byte would mark a
        // deleted record.
        EXPECT_EQ(ReadFile(pasta / "dados" / "CPFormul.del").find_first_not_of('\0'), std::string::npos);
    }
}

// The three cases are no folder at all, the option with nothing after it, and two folders where
// one is expected.
TEST(SemeiaDemo, WrongArgumentsAreAUsageError)
{
    RegistryFixture registro;
    EXPECT_EQ(Semeia({}), 1);
    EXPECT_EQ(Semeia({"--relatorios"}), 1);
    EXPECT_EQ(Semeia({"a", "b"}), 1);
}

// The demo company read through the stand-ins: what the data layer and the first reports need
// is there, and every key the records hold leads to a record.
class EmpresaDemo : public ::testing::Test {
protected:
    EmpresaDemo()
    {
        EXPECT_EQ(Semeia({pasta_.str()}), 0);
        suite::RegistraServidores();
    }
    ~EmpresaDemo() override { suite::RemoveServidores(); }

    // Fits the interfaces whose open call takes the name and two numbers. Those opened with a
    // block or with other arguments are created by hand in the tests.
    template <class I>
    com::ComPtr<I> Aberto(const CLSID& clsid)
    {
        com::ComPtr<I> objeto;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, I::iid, objeto.ReleaseAndGetVoidAddress()), S_OK);
        EXPECT_EQ(objeto->Abre(Bstr("DEMO"), 1, 0), S_OK);
        return objeto;
    }

    // The letter chooses the chart: the tests use 'C' for the accounting chart and 'G' for the
    // managerial one. Both are served by the same class, so each call gives a separate object with
    // its own chart open.
    com::ComPtr<IPlanoQK> Plano(char letra)
    {
        com::ComPtr<IPlanoQK> plano;
        EXPECT_EQ(CoCreateInstance(CLSID_PlanoQK, nullptr, CLSCTX_ALL, IPlanoQK::iid, plano.ReleaseAndGetVoidAddress()),
                  S_OK);
        BlocoAberturaPlano bloco{};
        std::strcpy(bloco.Empresa, "DEMO");
        bloco.Plano = letra;
        EXPECT_EQ(plano->Abre(bloco), S_OK);
        return plano;
    }

    RegistryFixture registro_;
    TempDir pasta_;
};

TEST_F(EmpresaDemo, BranchesAccessSpeciesAndProperties)
{
    auto filial = Aberto<IQKCN_Filial>(CLSID_QKCN_Filial);
    WORD n = 0;
    ASSERT_EQ(filial->QuantidadeFiliais(&n), S_OK);
    // The number sizes the buffer and bounds the loops below, so a wrong one ends the test.
    ASSERT_EQ(n, 3);
    std::vector<RegFilial> filiais(n);
    ASSERT_EQ(filial->LeFiliais(n, filiais.data()), S_OK);
    for (WORD i = 0; i < n; ++i) {
        EXPECT_EQ(Em<WORD>(&filiais[i], 0), i + 1) << "key = position = number";
        RegEmpresa empresa{};
        ASSERT_EQ(filial->LeEmpresa(i + 1, &empresa, 1), S_OK);
        EXPECT_EQ(TextoEm(&empresa, 462), "DEMO");
        EXPECT_EQ(Em<WORD>(&empresa, 4), i + 1);
        DadosComplementaresFilial dados{};
        EXPECT_EQ(filial->LeDadosComplementares(i + 1, &dados), S_OK);
    }
    RegSelecaoEmpresa area{};
    ASSERT_EQ(filial->SelecionaEmpresa(&area), S_OK);
    EXPECT_EQ(area.ArquivoPropriedades, 1);

    // The properties file the selection announces: its record, and an area for each branch.
    com::ComPtr<IPropriedadesArquivo> arquivo;
    ASSERT_EQ(CoCreateInstance(CLSID_PropriedadesArquivo, nullptr, CLSCTX_ALL, IPropriedadesArquivo::iid,
                               arquivo.ReleaseAndGetVoidAddress()),
              S_OK);
    // Both start at a value other than the expected 0, so the check shows that the call really
    // wrote the status.
    WORD status = 9;
    DWORD status2 = 9;
    ASSERT_EQ(arquivo->Abre(&status, Bstr("DEMO"), 1, 0, 0), S_OK);
    EXPECT_EQ(status, 0);
    PropriedadesEmpresa propriedadesEmpresa{};
    ASSERT_EQ(arquivo->LePropriedadesEmpresa(&propriedadesEmpresa), S_OK);
    EXPECT_GE(propriedadesEmpresa.Mes, 1861);
    for (WORD i = 1; i <= n; ++i) {
        ASSERT_EQ(arquivo->SelecionaFilial(&status, &status2, i, DmaDeDiaMesAno(31, 12, 2024)), S_OK);
        EXPECT_EQ(status, 0) << "branch " << i;
    }

    com::ComPtr<IAcessoFiliais> acesso;
    ASSERT_EQ(CoCreateInstance(CLSID_AcessoFiliais, nullptr, CLSCTX_ALL, IAcessoFiliais::iid,
                               acesso.ReleaseAndGetVoidAddress()),
              S_OK);
    BlocoAberturaFiliais bloco{};
    std::strcpy(bloco.Empresa, "DEMO");
    ASSERT_EQ(acesso->Abre(bloco), S_OK);
    DEF_FILIAIS_ATIVAS ativas{};
    ASSERT_EQ(acesso->LeFiliaisAtivas(2, &ativas), S_OK);
    // The array is indexed by branch number. The first request must set one entry, and the next
    // line requires it to be entry 2. The second request must set three.
    EXPECT_EQ(std::count(std::begin(ativas.FiliaisAtivas), std::end(ativas.FiliaisAtivas), 1), 1);
    EXPECT_EQ(ativas.FiliaisAtivas[2], 1);
    ASSERT_EQ(acesso->LeFiliaisAtivas(1, &ativas), S_OK);
    EXPECT_EQ(std::count(std::begin(ativas.FiliaisAtivas), std::end(ativas.FiliaisAtivas), 1), 3);

    com::ComPtr<IEspecies> especies;
    ASSERT_EQ(CoCreateInstance(CLSID_Especies, nullptr, CLSCTX_ALL, IEspecies::iid, especies.ReleaseAndGetVoidAddress()),
              S_OK);
    // This open call takes plain text and a fourth argument, which Aberto does not provide.
    ASSERT_EQ(especies->Abre("DEMO", 1, 0, 0), S_OK);
    DWORD quantas = 0;
    ASSERT_EQ(especies->QuantidadeEspecies(&quantas), S_OK);
    EXPECT_GE(quantas, 5u);
    std::vector<RegEspecie> todas(quantas);
    ASSERT_EQ(especies->LeEspecies(quantas, todas.data()), S_OK);

    auto propriedades = Aberto<IServidorPropriedades>(CLSID_ServidorPropriedades);
    RegPropriedades registro{};
    ASSERT_EQ(propriedades->LePropriedades(&registro), S_OK);
    const std::string mascara = TextoEm(&registro, 504);
    // The dots of the mask only separate its groups. A mask such as "99.99" has 4 places, so a
    // code "10.20", cleared of its dot, must have exactly 4 characters.
    const auto digitos = std::count_if(mascara.begin(), mascara.end(), [](char c) { return c != '.'; });
    for (const RegEspecie& especie : todas) {
        std::string chave = TextoEm(&especie, 18);
        std::erase(chave, '.');
        EXPECT_EQ(static_cast<long>(chave.size()), digitos) << "every species code fits the mask";
        EXPECT_FALSE(TextoEm(&especie, 48).empty());
    }
}

TEST_F(EmpresaDemo, ChartsAreNumberedAndLinked)
{
    auto contabil = Plano('C');
    auto gerencial = Plano('G');
    DWORD n = 0;
    ASSERT_EQ(gerencial->QuantidadeContas(&n), S_OK);
    // With no accounts the loop would check nothing and the test would still pass.
    ASSERT_GT(n, 0u);
    for (DWORD id = 1; id <= n; ++id) {
        RegContaPlano conta{};
        EXPECT_EQ(gerencial->LeConta(id, &conta), S_OK) << "managerial accounts are 1.." << n;
    }

    auto patrimonial = Aberto<IPlanoPatrimonial>(CLSID_PlanoPatrimonial);
    ASSERT_EQ(patrimonial->Quantidade(&n), S_OK);
    std::vector<DWORD> ids(n);
    ASSERT_EQ(patrimonial->LeIds(n, ids.data()), S_OK);
    // These ids are taken from the list the server gives and not assumed to run from 1. Each
    // account holds, at byte 4, the id of an account in the accounting chart, which must exist and
    // be of type 'A'.
    for (DWORD id : ids) {
        RegContaPatrimonial conta{};
        ASSERT_EQ(patrimonial->LeConta(id, &conta), S_OK);
        RegContaPlano ligada{};
        ASSERT_EQ(contabil->LeConta(Em<DWORD>(&conta, 4), &ligada), S_OK) << "asset account " << id;
        EXPECT_EQ(ligada.Tipo, 'A');
    }
}

TEST_F(EmpresaDemo, ThePartiesAreReadThroughTheBusinessPartyClient)
{
    // Declared before the client, so it is destroyed after it and the replaced hook stays in place
    // for the client's whole life.
    HookGuard hooks;
    platform::SetEventLogHook([](const std::string&, WORD, DWORD, const std::string&) {});
    CQKCFRT cliente;
    ASSERT_EQ(cliente.Abre("DEMO", 1, 0), S_OK);
    for (DWORD codigo = 1; codigo <= 4; ++codigo) {
        // The record goes both ways: the caller sets the code and the call fills in the rest. A
        // new one for each code keeps the name of the previous party from satisfying the check.
        RegistroZEZUCompleto registro{};
        registro.Registro.Codigo = codigo;
        ASSERT_EQ(cliente.Le(&registro, 0), S_OK) << codigo;
        EXPECT_NE(TextoEm(&registro, 984), "") << codigo;
    }
    RegistroZEZUCompleto primeiro{};
    primeiro.Registro.Codigo = 1;
    ASSERT_EQ(cliente.Le(&primeiro, 0), S_OK);
    // These values repeat what the tool writes for party 1, so changing that party there means
    // changing them here.
    EXPECT_EQ(TextoEm(&primeiro, 984), "Ferragens Paulista Ltda");
    EXPECT_EQ(TextoEm(&primeiro, 2960), "01.310-100");
    EXPECT_EQ(Em<char>(&primeiro, 1320), 'F');
    EXPECT_EQ(Em<char>(&primeiro, 1322), 'J');
}

TEST_F(EmpresaDemo, EveryAssetIsItsPositionAndItsKeysLeadToRecords)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    auto gerencial = Plano('G');
    auto patrimonial = Aberto<IPlanoPatrimonial>(CLSID_PlanoPatrimonial);
    com::ComPtr<IEspecies> especies;
    ASSERT_EQ(CoCreateInstance(CLSID_Especies, nullptr, CLSCTX_ALL, IEspecies::iid, especies.ReleaseAndGetVoidAddress()),
              S_OK);
    ASSERT_EQ(especies->Abre("DEMO", 1, 0, 0), S_OK);

    RegConsultaBens consulta{};
    consulta.Selecao = 29;
    DWORD n = 0;
    ASSERT_EQ(bens->QuantidadeConsulta(&consulta, &n), S_OK);
    // The count is also used as the highest id, since assets are numbered from 1 without gaps. The
    // loop depends on this, and the read past the end at the bottom of the test confirms it.
    EXPECT_GE(n, 30u);
    DWORD comTransacoes = 0;
    for (DWORD id = 1; id <= n; ++id) {
        SCOPED_TRACE(id);
        RegBem bem{};
        ASSERT_EQ(bens->LeBem(id, &bem), S_OK);
        EXPECT_EQ(Em<DWORD>(&bem, 974), id);
        RegEspecie especie{};
        // The species, the asset account and the managerial account have no "none" case here: each
        // asset must carry all three keys, and each must lead to a record.
        EXPECT_EQ(especies->LeEspecie(Em<WORD>(&bem, 28), &especie), S_OK);
        RegContaPatrimonial conta{};
        EXPECT_EQ(patrimonial->LeConta(Em<DWORD>(&bem, 92), &conta), S_OK);
        RegContaPlano contaGerencial{};
        EXPECT_EQ(gerencial->LeConta(Em<DWORD>(&bem, 96), &contaGerencial), S_OK);
        // Zero means that the asset belongs to no other. Any other value must be the id of an
        // existing asset.
        if (const DWORD principal = Em<DWORD>(&bem, 86)) {
            RegBem outro{};
            EXPECT_EQ(bens->LeBem(principal, &outro), S_OK);
        }
        DWORD quantas = 0, reservado = 0;
        ASSERT_EQ(transacoes->QuantidadeDoBem(id, &quantas, &reservado), S_OK);
        // Counts the assets that have transactions, not the transactions: quantities of 0, 3 and 1
        // add 2.
        comTransacoes += quantas > 0;
    }
    EXPECT_GE(comTransacoes, 5u);
    RegBem alem{};
    // The first id after the last must fail, which shows that the count leaves out no asset
    // directly after it.
    EXPECT_EQ(bens->LeBem(n + 1, &alem), E_FAIL);
}

}   // namespace
}   // namespace qk::test
