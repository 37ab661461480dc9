// The formula store object through its interface, created by class as a client creates it:
// whole sessions, the result code of each situation, faults of the files and of the lock,
// and writers of two objects or two processes at once.
#include "ZTCPFormulasS/ZTCPFormulas.h"

#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/win/FileHandle.h"
#include "platform/win/Records.h"
#include "tests/formulas/ProcessosFilhos.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qk::com::ComPtr;
using qk::test::ReadFile;

// A client of the store: one object and the result words of its last call.
class Cliente {
public:
    // A constructor has no result to return, so the creation's HRESULT stays in hr for the test to
    // check before using the object.
    Cliente()
    {
        hr = CoCreateInstance(CLSID_ZTCPFormulas, nullptr, CLSCTX_INPROC_SERVER, IID_IZTCPFormulas,
                              objeto.ReleaseAndGetVoidAddress());
    }

    // The company travels as single-byte bytes in the wide-string parameter.
    std::int16_t Inicializa(const std::string& empresa, std::uint16_t usuario = 7, signed char opcao = 1)
    {
        // The length is given in bytes, so a name with an embedded NUL arrives whole and the store
        // has to decide where it ends.
        qk::Bstr bstr;
        bstr.Attach(SysAllocStringByteLen(empresa.data(), static_cast<UINT>(empresa.size())));
        retorno = -1;
        EXPECT_EQ(objeto->Inicializa(&retorno, bstr, usuario, opcao), S_OK);
        return retorno;
    }

    // Serves the methods that take nothing but the two result words. S_OK is required on each call
    // because the store reports its own failures in retorno; the HRESULT is kept for calls that
    // are malformed.
    std::int16_t Chama(HRESULT (IZTCPFormulas::*metodo)(std::int16_t*, std::uint32_t*))
    {
        Limpa();
        EXPECT_EQ((objeto.Get()->*metodo)(&retorno, &ret_erro), S_OK);
        return retorno;
    }
    std::int16_t Abrir() { return Chama(&IZTCPFormulas::Abrir); }
    std::int16_t Fechar() { return Chama(&IZTCPFormulas::Fechar); }
    std::int16_t GravarNovo() { return Chama(&IZTCPFormulas::GravarNovo); }
    std::int16_t Gravar() { return Chama(&IZTCPFormulas::Gravar); }
    std::int16_t Excluir() { return Chama(&IZTCPFormulas::Excluir); }
    std::int16_t MoverPrimeiro() { return Chama(&IZTCPFormulas::MoverPrimeiro); }
    std::int16_t MoverUltimo() { return Chama(&IZTCPFormulas::MoverUltimo); }
    std::int16_t MoverProximo() { return Chama(&IZTCPFormulas::MoverProximo); }
    std::int16_t MoverAnterior() { return Chama(&IZTCPFormulas::MoverAnterior); }

    // Takes the structure by value: the interface wants a pointer to a writable one, and the
    // caller's copy stays as it was.
    std::int16_t Setar(LEE_ZTEFFORMULA formula)
    {
        Limpa();
        EXPECT_EQ(objeto->SetarEstrutura(&retorno, &ret_erro, &formula), S_OK);
        return retorno;
    }
    std::int16_t Recuperar(LEE_ZTEFFORMULA& formula)
    {
        Limpa();
        EXPECT_EQ(objeto->RecuperarEstrutura(&retorno, &ret_erro, &formula), S_OK);
        return retorno;
    }
    // Goes through Recuperar and so overwrites retorno and ret_erro. A test that wants the result
    // words of an earlier call must check them before asking for the current code or text.
    LEE_ZTEFFORMULA Atual()
    {
        LEE_ZTEFFORMULA formula{};
        EXPECT_EQ(Recuperar(formula), 0);
        return formula;
    }
    std::uint16_t CodigoAtual() { return Atual().codfor; }
    std::string TextoAtual() { return Atual().formul; }

    // On success the record found becomes the current one, on which Gravar, Excluir and the moves
    // then act.
    std::int16_t Ler(std::uint16_t codigo)
    {
        LEE_ZTEFFORMULA_Pes1 chave{codigo};
        Limpa();
        EXPECT_EQ(objeto->LerFormula(&retorno, &ret_erro, &chave), S_OK);
        return retorno;
    }
    std::int16_t Novo(std::uint16_t codigo, const std::string& texto, const std::string& descri = "");
    std::int16_t Ultimo(std::int16_t& ultimo)
    {
        Limpa();
        EXPECT_EQ(objeto->UltimoCodigo(&retorno, &ret_erro, &ultimo), S_OK);
        return retorno;
    }
    // Expects success itself, so it suits open files; the test of closed files calls the interface
    // directly instead.
    std::int32_t Numero()
    {
        std::int32_t quantidade = -1;
        Limpa();
        EXPECT_EQ(objeto->GetNumeroRegistros(&retorno, &ret_erro, &quantidade), S_OK);
        EXPECT_EQ(retorno, 0);
        return quantidade;
    }
    // Positions start at 1 and count the live records in file order.
    std::int16_t Posicao(std::int32_t posicao)
    {
        Limpa();
        EXPECT_EQ(objeto->LerPosicao(&retorno, &ret_erro, posicao), S_OK);
        return retorno;
    }
    // Both bounds are included, and a 0 leaves that side open.
    std::int16_t Seleciona(std::uint16_t inicial, std::uint16_t final)
    {
        LEE_ZTEFFORMULA_Pes1 de{inicial};
        LEE_ZTEFFORMULA_Pes1 ate{final};
        Limpa();
        EXPECT_EQ(objeto->SelecionaRegistros(&retorno, &ret_erro, &de, &ate), S_OK);
        return retorno;
    }
    std::int16_t Selecionada(LEE_ZTEFFORMULA& formula)
    {
        Limpa();
        EXPECT_EQ(objeto->LeFormulaSelecionada(&retorno, &ret_erro, &formula), S_OK);
        return retorno;
    }
    // The codes of the selection read to its end (1000).
    std::vector<std::uint16_t> CodigosSelecionados()
    {
        std::vector<std::uint16_t> codigos;
        LEE_ZTEFFORMULA formula{};
        // The limit ends the loop if the selection never does. In that case the last call returned
        // 0, so the check after the loop fails instead of the test hanging.
        while (Selecionada(formula) == 0 && codigos.size() < 1000)
            codigos.push_back(formula.codfor);
        EXPECT_EQ(retorno, RF_NAO_ENCONTRADO);
        return codigos;
    }

    HRESULT hr = E_FAIL;
    ComPtr<IZTCPFormulas> objeto;
    std::int16_t retorno = -1;
    std::uint32_t ret_erro = 99;

private:
    // Puts in values that no successful call leaves, so a method that forgets to write a result
    // word is noticed.
    void Limpa()
    {
        retorno = -1;
        ret_erro = 99;
    }
};

// The fields get distinct values that survive storage: 4 decimals has its own bit, and 0x81 lies
// within the bits of tplanc that are kept.
LEE_ZTEFFORMULA Formula(std::uint16_t codigo, const std::string& texto, const std::string& descri = "")
{
    LEE_ZTEFFORMULA formula;
    std::memset(&formula, 0, sizeof formula);
    formula.codfor = codigo;
    formula.ndecim = 4;
    formula.tpform = 1;
    formula.tpresu = 3;
    formula.idcamp = 5;
    formula.escopo = 6;
    formula.tplanc = 0x81;
    qk::CopyFixedText(formula.descri, descri.c_str());
    qk::CopyFixedText(formula.formul, texto.c_str());
    return formula;
}

// Returns the code of SetarEstrutura if that fails, without trying to write; otherwise the result
// is that of GravarNovo.
std::int16_t Cliente::Novo(std::uint16_t codigo, const std::string& texto, const std::string& descri)
{
    if (const std::int16_t r = Setar(Formula(codigo, texto, descri)); r != 0)
        return r;
    return GravarNovo();
}

std::string TextoDe(std::uint16_t codigo)
{
    return "F" + std::to_string(codigo);
}

// Gives each test an ACME company whose data folder is temporary, with the store's class
// registered in the test's own process. Most tests get their clients from Aberto, fill the files
// with Prepara and look at the bytes on disk through Arquivo.
class ZTCPFormulasTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before any Cliente is constructed, since its constructor creates the object by
        // class; TearDown withdraws the registration.
        RegistraZTCPFormulasEmProcesso();
        RegistraEmpresa("ACME", dados.str());
    }
    void TearDown() override { qk::com::UnregisterBuiltInClass(CLSID_ZTCPFormulas); }

    // HKLM "SOFTWARE\QK Sistemas\Empresas\<empresa>", value "CP": the company's data folder.
    static void RegistraEmpresa(const std::string& empresa, const std::string& pasta)
    {
        // Registering a company again replaces its folder. The tests that run through a table rely
        // on this to point ACME at a new folder for each row.
        HKEY chave = nullptr;
        const std::string caminho = "SOFTWARE\\QK Sistemas\\Empresas\\" + empresa;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, caminho.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &chave, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(chave, "CP", 0, REG_SZ, reinterpret_cast<const BYTE*>(pasta.c_str()),
                                static_cast<DWORD>(pasta.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(chave);
    }

    // A client of ACME with its files open.
    std::unique_ptr<Cliente> Aberto(signed char opcao = 1)
    {
        // Uses EXPECT because a function that returns a value cannot use ASSERT. A failure is
        // recorded, and the client is returned all the same.
        auto cliente = std::make_unique<Cliente>();
        EXPECT_EQ(cliente->hr, S_OK);
        EXPECT_EQ(cliente->Inicializa("ACME", 7, opcao), 0);
        EXPECT_EQ(cliente->Abrir(), 0);
        return cliente;
    }

    // Writes the codes in that order (text "F<code>"), then deletes some of them.
    static void Prepara(Cliente& c, const std::vector<std::uint16_t>& codigos,
                        const std::vector<std::uint16_t>& excluidos = {})
    {
        for (std::uint16_t codigo : codigos)
            ASSERT_EQ(c.Novo(codigo, TextoDe(codigo)), 0) << codigo;
        for (std::uint16_t codigo : excluidos) {
            // Excluir acts on the current record, so each code must be read before it can be
            // deleted.
            ASSERT_EQ(c.Ler(codigo), 0) << codigo;
            ASSERT_EQ(c.Excluir(), 0) << codigo;
        }
    }

    // Reads the file from disk, past the store, to check what was really written.
    std::string Arquivo(const char* nome) const { return ReadFile(dados / nome); }

    qk::test::HookGuard hooks;
    qk::test::RegistryFixture registro;
    qk::test::TempDir dados;
};

TEST_F(ZTCPFormulasTest, WholeSessionThroughTheInterface)
{
    Cliente c;
    ASSERT_EQ(c.hr, S_OK);
    ASSERT_EQ(c.Inicializa("ACME"), 0);
    ASSERT_EQ(c.Abrir(), 0);
    EXPECT_EQ(c.ret_erro, 0u);

    // Written out of code order: file order and code order differ.
    ASSERT_EQ(c.Novo(30, "A+B", "Trinta"), 0);
    ASSERT_EQ(c.Novo(10, "VALOR*2", "Dez"), 0);
    ASSERT_EQ(c.Novo(20, "SE(A>0;A;0)", "Vinte"), 0);
    // GravarNovo makes the record it wrote the current one.
    EXPECT_EQ(c.CodigoAtual(), 20);   // the new record is current
    EXPECT_EQ(c.Numero(), 3);

    ASSERT_EQ(c.Ler(10), 0);
    const LEE_ZTEFFORMULA lida = c.Atual();
    EXPECT_EQ(lida.codfor, 10);
    EXPECT_EQ(lida.ndecim, 4);
    EXPECT_EQ(lida.tpform, 1);
    EXPECT_EQ(lida.tpresu, 3);
    EXPECT_EQ(lida.idcamp, 5);
    EXPECT_EQ(lida.escopo, 6);
    EXPECT_EQ(lida.tplanc, 0x81);
    EXPECT_STREQ(lida.descri, "Dez");
    EXPECT_STREQ(lida.formul, "VALOR*2");

    // Stepping goes in file order.
    ASSERT_EQ(c.MoverPrimeiro(), 0);
    EXPECT_EQ(c.CodigoAtual(), 30);
    ASSERT_EQ(c.MoverProximo(), 0);
    EXPECT_EQ(c.CodigoAtual(), 10);
    ASSERT_EQ(c.MoverUltimo(), 0);
    EXPECT_EQ(c.CodigoAtual(), 20);
    ASSERT_EQ(c.MoverAnterior(), 0);
    EXPECT_EQ(c.CodigoAtual(), 10);

    // Editing the current formula and rewriting it.
    LEE_ZTEFFORMULA editada = c.Atual();
    // The current record is 10 after the step back. SetarEstrutura changes the contents to be
    // written, and Gravar puts them in the place of that record.
    qk::CopyFixedText(editada.formul, "VALOR*2+TAXA");
    ASSERT_EQ(c.Setar(editada), 0);
    ASSERT_EQ(c.Gravar(), 0);

    ASSERT_EQ(c.Ler(30), 0);
    ASSERT_EQ(c.Excluir(), 0);
    EXPECT_EQ(c.Numero(), 2);
    std::int16_t ultimo = -1;
    ASSERT_EQ(c.Ultimo(ultimo), 0);
    // 30 was the highest code, so deleting it brings the last code down to 20.
    EXPECT_EQ(ultimo, 20);

    // 30 was the first record of the file; with it deleted, position 1 falls on 10.
    ASSERT_EQ(c.Posicao(1), 0);
    EXPECT_EQ(c.CodigoAtual(), 10);
    EXPECT_EQ(c.TextoAtual(), "VALOR*2+TAXA");
    ASSERT_EQ(c.Posicao(2), 0);
    EXPECT_EQ(c.CodigoAtual(), 20);
    // Three records remain in the file, but just two are live, so there is no third position.
    EXPECT_EQ(c.Posicao(3), RF_POSICAO_INVALIDA);

    ASSERT_EQ(c.Seleciona(0, 0), 0);
    // A selection comes out in code order, unlike the positions and the moves.
    EXPECT_EQ(c.CodigosSelecionados(), (std::vector<std::uint16_t>{10, 20}));
    ASSERT_EQ(c.Fechar(), 0);

    // What stands in the files: three records, one deleted and counted.
    EXPECT_EQ(Arquivo("CPFormul.dat").size(), 3 * sizeof(REG_CPFORMUL));
    // The file of deletions holds their count as a 32-bit number, low byte first.
    EXPECT_EQ(Arquivo("CPFormul.del"), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(Arquivo("CPMarca.dat"), std::string(512, '\0'));

    // Another client reads what this one wrote.
    auto outro = Aberto();
    ASSERT_EQ(outro->Ler(10), 0);
    EXPECT_EQ(outro->TextoAtual(), "VALOR*2+TAXA");
    EXPECT_EQ(outro->Ler(30), RF_NAO_ENCONTRADO);
}

TEST_F(ZTCPFormulasTest, FileMethodsBeforeAbrir)
{
    // Every method here needs open files and must answer with the same code, whatever its
    // arguments.
    const struct {
        const char* metodo;
        std::function<std::int16_t(Cliente&)> chamada;
    } casos[] = {
        {"SetarEstrutura", [](Cliente& c) { return c.Setar(Formula(1, "A")); }},
        {"RecuperarEstrutura", [](Cliente& c) { LEE_ZTEFFORMULA f{}; return c.Recuperar(f); }},
        {"LerFormula", [](Cliente& c) { return c.Ler(1); }},
        {"GravarNovo", [](Cliente& c) { return c.GravarNovo(); }},
        {"Gravar", [](Cliente& c) { return c.Gravar(); }},
        {"Excluir", [](Cliente& c) { return c.Excluir(); }},
        {"MoverPrimeiro", [](Cliente& c) { return c.MoverPrimeiro(); }},
        {"MoverUltimo", [](Cliente& c) { return c.MoverUltimo(); }},
        {"MoverProximo", [](Cliente& c) { return c.MoverProximo(); }},
        {"MoverAnterior", [](Cliente& c) { return c.MoverAnterior(); }},
        {"UltimoCodigo", [](Cliente& c) { std::int16_t u = -1; return c.Ultimo(u); }},
        {"GetNumeroRegistros",
         [](Cliente& c) {
             // Called on the interface because Numero expects success. The count starts at -1, so
             // the 0 must have been written by the refused call.
             std::int32_t q = -1;
             c.objeto->GetNumeroRegistros(&c.retorno, &c.ret_erro, &q);
             EXPECT_EQ(q, 0);
             return c.retorno;
         }},
        {"LerPosicao", [](Cliente& c) { return c.Posicao(1); }},
        {"SelecionaRegistros", [](Cliente& c) { return c.Seleciona(0, 0); }},
    };

    Cliente c;
    ASSERT_EQ(c.hr, S_OK);
    // Abrir has a code of its own when no company was given, while Fechar with nothing open is not
    // an error.
    EXPECT_EQ(c.Abrir(), RF_NAO_INICIALIZADO);
    EXPECT_EQ(c.ret_erro, 0u);
    EXPECT_EQ(c.Fechar(), 0);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.metodo);
        EXPECT_EQ(caso.chamada(c), RF_NAO_ABERTO);
        EXPECT_EQ(c.ret_erro, 0u);
    }
    // Initialised is not open; after Fechar the files are closed again.
    ASSERT_EQ(c.Inicializa("ACME"), 0);
    // Inicializa sets the company and opens nothing.
    EXPECT_EQ(c.Ler(1), RF_NAO_ABERTO);
    ASSERT_EQ(c.Abrir(), 0);
    ASSERT_EQ(c.Novo(1, "A"), 0);
    ASSERT_EQ(c.Fechar(), 0);
    // The same table again after Fechar: closing must bring back the state before Abrir for every
    // method.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.metodo);
        EXPECT_EQ(caso.chamada(c), RF_NAO_ABERTO);
    }
    // Still the one record written while the files were open: none of the refused calls added
    // another.
    EXPECT_EQ(Arquivo("CPFormul.dat").size(), sizeof(REG_CPFORMUL));
}

// Each row: formulas written in that order by one client, some deleted, then another
// client's preparation, its call and the code it gives (with ret_erro 0: none of these is
// a failed system call).
TEST_F(ZTCPFormulasTest, ResultCodes)
{
    using Acao = std::function<std::int16_t(Cliente&)>;
    const struct {
        const char* caso;
        std::vector<std::uint16_t> codigos;
        std::vector<std::uint16_t> excluidos;
        // Left empty when the second client needs no preparation; when given, it must end with 0.
        Acao preparo;
        Acao chamada;
        std::int16_t esperado;
        std::uint16_t atualDepois;   // code of the current record afterwards (0: not checked)
    } casos[] = {
        {"GravarNovo of an existing code", {1, 2, 3}, {}, [](Cliente& c) { return c.Setar(Formula(2, "NOVA")); },
         [](Cliente& c) { return c.GravarNovo(); }, RF_CODIGO_EXISTE, 2},
        {"GravarNovo of a deleted code", {1, 2}, {2}, [](Cliente& c) { return c.Setar(Formula(2, "NOVA")); },
         [](Cliente& c) { return c.GravarNovo(); }, 0, 2},
        {"LerFormula of a missing code", {1, 2}, {}, {}, [](Cliente& c) { return c.Ler(9); }, RF_NAO_ENCONTRADO, 0},
        {"LerFormula of a deleted code", {1, 2}, {2}, {}, [](Cliente& c) { return c.Ler(2); }, RF_NAO_ENCONTRADO, 0},
        {"LerFormula of the first live of a code", {1, 2}, {}, {}, [](Cliente& c) { return c.Ler(2); }, 0, 2},
        {"MoverPrimeiro on empty files", {}, {}, {}, [](Cliente& c) { return c.MoverPrimeiro(); }, RF_SEM_PRIMEIRO, 0},
        {"MoverPrimeiro with every record deleted", {1, 2}, {1, 2}, {},
         [](Cliente& c) { return c.MoverPrimeiro(); }, RF_SEM_PRIMEIRO, 0},
        {"MoverPrimeiro over deleted records", {1, 2, 3}, {1, 2}, {},
         [](Cliente& c) { return c.MoverPrimeiro(); }, 0, 3},
        {"MoverUltimo on empty files", {}, {}, {}, [](Cliente& c) { return c.MoverUltimo(); }, RF_SEM_ULTIMO, 0},
        {"MoverUltimo with every record deleted", {1, 2}, {1, 2}, {},
         [](Cliente& c) { return c.MoverUltimo(); }, RF_SEM_ULTIMO, 0},
        {"MoverUltimo when the last is deleted", {1, 2, 3}, {3}, {}, [](Cliente& c) { return c.MoverUltimo(); }, 0,
         2},
        {"MoverProximo from the last", {1, 2}, {}, [](Cliente& c) { return c.Ler(2); },
         [](Cliente& c) { return c.MoverProximo(); }, RF_SEM_PROXIMO, 2},
        {"MoverProximo over deleted records to the end", {1, 2, 3}, {2, 3}, [](Cliente& c) { return c.Ler(1); },
         [](Cliente& c) { return c.MoverProximo(); }, RF_SEM_PROXIMO, 1},
        {"MoverAnterior from the first", {1, 2}, {}, [](Cliente& c) { return c.Ler(1); },
         [](Cliente& c) { return c.MoverAnterior(); }, RF_SEM_ANTERIOR, 1},
        {"MoverAnterior over deleted records to the start", {1, 2, 3}, {1, 2}, [](Cliente& c) { return c.Ler(3); },
         [](Cliente& c) { return c.MoverAnterior(); }, RF_SEM_ANTERIOR, 3},
        {"Gravar without a current record", {1}, {}, {}, [](Cliente& c) { return c.Gravar(); }, RF_SEM_ATUAL, 0},
        {"Excluir without a current record", {1}, {}, {}, [](Cliente& c) { return c.Excluir(); }, RF_SEM_ATUAL, 0},
        {"MoverProximo without a current record", {1}, {}, {}, [](Cliente& c) { return c.MoverProximo(); },
         RF_SEM_ATUAL, 0},
        {"MoverAnterior without a current record", {1}, {}, {}, [](Cliente& c) { return c.MoverAnterior(); },
         RF_SEM_ATUAL, 0},
        {"SetarEstrutura makes no current record", {1}, {}, [](Cliente& c) { return c.Setar(Formula(1, "X")); },
         [](Cliente& c) { return c.Gravar(); }, RF_SEM_ATUAL, 0},
        {"Gravar after Excluir", {1, 2}, {}, [](Cliente& c) { return c.Ler(1) + c.Excluir(); },
         [](Cliente& c) { return c.Gravar(); }, RF_SEM_ATUAL, 0},
        {"MoverProximo after Excluir", {1, 2}, {}, [](Cliente& c) { return c.Ler(1) + c.Excluir(); },
         [](Cliente& c) { return c.MoverProximo(); }, RF_SEM_ATUAL, 0},
        {"LerPosicao 0", {1, 2}, {}, {}, [](Cliente& c) { return c.Posicao(0); }, RF_POSICAO_INVALIDA, 0},
        {"LerPosicao negative", {1, 2}, {}, {}, [](Cliente& c) { return c.Posicao(-1); }, RF_POSICAO_INVALIDA, 0},
        {"LerPosicao past the live records", {1, 2, 3}, {2}, {}, [](Cliente& c) { return c.Posicao(3); },
         RF_POSICAO_INVALIDA, 0},
        {"LerPosicao on empty files", {}, {}, {}, [](Cliente& c) { return c.Posicao(1); }, RF_POSICAO_INVALIDA, 0},
        {"LerPosicao of the last live record", {1, 2, 3}, {2}, {}, [](Cliente& c) { return c.Posicao(2); }, 0, 3},
        {"LeFormulaSelecionada without a selection", {1}, {}, {},
         [](Cliente& c) { LEE_ZTEFFORMULA f{}; return c.Selecionada(f); }, RF_NAO_ENCONTRADO, 0},
        {"SelecionaRegistros of no live record", {1}, {1}, {}, [](Cliente& c) { return c.Seleciona(0, 0); }, 0, 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // A folder of its own for each row, so no row sees the records of another.
        qk::test::TempDir pasta;
        RegistraEmpresa("ACME", pasta.str());
        // The temporary client is destroyed at the end of this statement, so its files are closed
        // before the second client opens them.
        Prepara(*Aberto(), caso.codigos, caso.excluidos);
        auto c = Aberto();   // a client of its own, with no current record yet
        if (caso.preparo) {
            ASSERT_EQ(caso.preparo(*c), 0);
        }
        EXPECT_EQ(caso.chamada(*c), caso.esperado);
        EXPECT_EQ(c->ret_erro, 0u);
        if (caso.atualDepois != 0) {
            // Comes last because reading the current record replaces the result words. A move that
            // finds nothing must leave the current record where it was: stepping on from code 2,
            // the last, still gives 2.
            EXPECT_EQ(c->CodigoAtual(), caso.atualDepois);
        }
    }
}

TEST_F(ZTCPFormulasTest, GravarNovoOfAnExistingCodeMakesTheStoredOneCurrent)
{
    auto c = Aberto();
    ASSERT_EQ(c->Novo(5, "GUARDADA", "Original"), 0);
    ASSERT_EQ(c->Novo(6, "OUTRA"), 0);
    // The refused call still moves the current record, from 6 to the stored 5. The text and
    // description read back are the stored ones, not those of the attempt.
    EXPECT_EQ(c->Novo(5, "TENTATIVA", "Nova"), RF_CODIGO_EXISTE);
    const LEE_ZTEFFORMULA atual = c->Atual();
    EXPECT_EQ(atual.codfor, 5);
    EXPECT_STREQ(atual.formul, "GUARDADA");
    EXPECT_STREQ(atual.descri, "Original");
    EXPECT_EQ(c->Numero(), 2);
    EXPECT_EQ(Arquivo("CPMarca.dat"), std::string(512, '\0'));   // the lock was released
}

TEST_F(ZTCPFormulasTest, NavigationSkipsDeletedRecords)
{
    auto c = Aberto();
    // Leaves 2, 4 and 5 live, with deleted records at the start, in the middle and at the end of
    // the file.
    Prepara(*c, {1, 2, 3, 4, 5, 6}, {1, 3, 6});
    // The steps form one walk: each starts from the record the one before left current, so their
    // order cannot be changed.
    const struct {
        const char* passo;
        std::function<std::int16_t(Cliente&)> chamada;
        std::int16_t esperado;
        std::uint16_t atual;   // current code after the step
    } passos[] = {
        {"MoverPrimeiro", [](Cliente& x) { return x.MoverPrimeiro(); }, 0, 2},
        {"MoverProximo", [](Cliente& x) { return x.MoverProximo(); }, 0, 4},
        {"MoverProximo", [](Cliente& x) { return x.MoverProximo(); }, 0, 5},
        {"MoverProximo at the end", [](Cliente& x) { return x.MoverProximo(); }, RF_SEM_PROXIMO, 5},
        {"MoverUltimo", [](Cliente& x) { return x.MoverUltimo(); }, 0, 5},
        {"MoverAnterior", [](Cliente& x) { return x.MoverAnterior(); }, 0, 4},
        {"MoverAnterior", [](Cliente& x) { return x.MoverAnterior(); }, 0, 2},
        {"MoverAnterior at the start", [](Cliente& x) { return x.MoverAnterior(); }, RF_SEM_ANTERIOR, 2},
        {"LerPosicao 3", [](Cliente& x) { return x.Posicao(3); }, 0, 5},
        {"LerPosicao 1", [](Cliente& x) { return x.Posicao(1); }, 0, 2},
    };
    for (const auto& passo : passos) {
        SCOPED_TRACE(passo.passo);
        EXPECT_EQ(passo.chamada(*c), passo.esperado);
        EXPECT_EQ(c->ret_erro, 0u);
        // Checked after failed steps too: running off either end must not lose the place.
        EXPECT_EQ(c->CodigoAtual(), passo.atual);
    }
}

TEST_F(ZTCPFormulasTest, PositionsAndCountsFollowAppendsAndDeletions)
{
    auto c = Aberto();
    Prepara(*c, {30, 10, 20});
    ASSERT_EQ(c->Posicao(1), 0);
    EXPECT_EQ(c->CodigoAtual(), 30);   // file order, not code order
    ASSERT_EQ(c->Posicao(3), 0);
    EXPECT_EQ(c->CodigoAtual(), 20);

    ASSERT_EQ(c->Ler(10), 0);
    ASSERT_EQ(c->Excluir(), 0);
    EXPECT_EQ(c->Numero(), 2);
    // With 10 deleted, the live records are 30 and 20, so position 2 moves on to 20.
    ASSERT_EQ(c->Posicao(2), 0);
    EXPECT_EQ(c->CodigoAtual(), 20);
    EXPECT_EQ(c->Posicao(3), RF_POSICAO_INVALIDA);

    // The deleted code can be written anew; it goes to the end of the file.
    ASSERT_EQ(c->Novo(10, "DE NOVO"), 0);
    EXPECT_EQ(c->Numero(), 3);
    ASSERT_EQ(c->Posicao(3), 0);
    EXPECT_EQ(c->CodigoAtual(), 10);
    EXPECT_EQ(c->TextoAtual(), "DE NOVO");
    // Four records for three live ones: the new 10 was appended and did not take the place of the
    // deleted one.
    EXPECT_EQ(Arquivo("CPFormul.dat").size(), 4 * sizeof(REG_CPFORMUL));
}

TEST_F(ZTCPFormulasTest, UltimoCodigo)
{
    const struct {
        const char* caso;
        std::vector<std::uint16_t> codigos;
        std::vector<std::uint16_t> excluidos;
        // The interface gives the code as a signed word, so 40000 comes out as 40000 - 65536 =
        // -25536.
        std::int16_t ultimo;
    } casos[] = {
        {"empty files", {}, {}, 0},
        {"highest code, not the last written", {3, 9, 5}, {}, 9},
        {"highest live code", {3, 9, 5}, {9}, 5},
        {"every record deleted", {4, 2}, {4, 2}, 0},
        {"a code above 32767 as the signed word", {1, 40000}, {}, static_cast<std::int16_t>(40000)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        qk::test::TempDir pasta;
        RegistraEmpresa("ACME", pasta.str());
        auto c = Aberto();
        Prepara(*c, caso.codigos, caso.excluidos);
        // Starts at -1 so that the rows expecting 0 prove that the value was written.
        std::int16_t ultimo = -1;
        EXPECT_EQ(c->Ultimo(ultimo), 0);
        EXPECT_EQ(ultimo, caso.ultimo);
    }
}

TEST_F(ZTCPFormulasTest, SelectionBounds)
{
    auto c = Aberto();
    Prepara(*c, {5, 1, 9, 3, 7, 2}, {2});
    // A bound need not be a stored code: from 4 the selection starts at 5. Bounds in reverse, 7 to
    // 3, select nothing and are not swapped. In both this case and that of a deleted code the
    // selection itself still returns 0.
    const struct {
        std::uint16_t inicial, final;
        std::vector<std::uint16_t> codigos;
    } casos[] = {
        {0, 0, {1, 3, 5, 7, 9}},
        {3, 0, {3, 5, 7, 9}},
        {4, 0, {5, 7, 9}},
        {0, 5, {1, 3, 5}},
        {3, 7, {3, 5, 7}},
        {9, 9, {9}},
        {7, 3, {}},
        {2, 2, {}},   // deleted
    };
    // One object for every row: each selection replaces the one before.
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.inicial << ".." << caso.final);
        ASSERT_EQ(c->Seleciona(caso.inicial, caso.final), 0);
        EXPECT_EQ(c->CodigosSelecionados(), caso.codigos);
        LEE_ZTEFFORMULA f{};
        // Reading past the end once more must give the same answer and not start over.
        EXPECT_EQ(c->Selecionada(f), RF_NAO_ENCONTRADO);   // stays at its end
    }
}

TEST_F(ZTCPFormulasTest, SecondSelectionIsReadFromItsFirstRecord)
{
    auto c = Aberto();
    Prepara(*c, {3, 1, 2});
    ASSERT_EQ(c->Seleciona(0, 0), 0);
    LEE_ZTEFFORMULA f{};
    ASSERT_EQ(c->Selecionada(f), 0);
    ASSERT_EQ(c->Selecionada(f), 0);
    // Codes 1 and 2 have been read and 3 has not. If the next selection kept the old reading
    // place, it would return 3 alone.
    EXPECT_EQ(f.codfor, 2);
    ASSERT_EQ(c->Seleciona(0, 0), 0);
    EXPECT_EQ(c->CodigosSelecionados(), (std::vector<std::uint16_t>{1, 2, 3}));
}

TEST_F(ZTCPFormulasTest, SelectedRecordsAreWholeAndZeroFilled)
{
    auto c = Aberto();
    // Forty characters fill the stored description completely, with no room for a NUL there; the
    // 41st byte of the structure has to be supplied on reading.
    const std::string descri(40, 'D');
    ASSERT_EQ(c->Novo(8, "A+B", descri), 0);
    ASSERT_EQ(c->Seleciona(0, 0), 0);

    LEE_ZTEFFORMULA f;
    // The marker makes any byte that the call leaves unwritten visible in the comparisons below.
    std::memset(&f, 0xAB, sizeof f);
    ASSERT_EQ(c->Selecionada(f), 0);
    EXPECT_EQ(f.codfor, 8);
    EXPECT_EQ(f.ndecim, 4);
    EXPECT_EQ(f.tplanc, 0x81);
    EXPECT_EQ(std::string(f.descri, 41), descri + '\0');
    EXPECT_EQ(std::string(f.formul, sizeof f.formul), "A+B" + std::string(sizeof f.formul - 3, '\0'));
    // Here formu1 is zeroed, whereas RecuperarEstrutura leaves the caller's bytes in it.
    EXPECT_EQ(std::string(f.formu1, sizeof f.formu1), std::string(sizeof f.formu1, '\0'));
}

TEST_F(ZTCPFormulasTest, SetarAndRecuperarWorkInMemory)
{
    auto c = Aberto();
    // Both texts have the greatest length that is kept: 249 characters of formula and 40 of
    // description.
    LEE_ZTEFFORMULA dada = Formula(12, std::string(249, 'x'), std::string(40, 'D'));
    dada.ndecim = 3;       // no decimals bit: reads back 2
    dada.tplanc = 0xF0;    // only bits 0-3 and 7 survive
    std::memset(dada.formu1, 'q', sizeof dada.formu1);
    ASSERT_EQ(c->Setar(dada), 0);

    LEE_ZTEFFORMULA lida;
    std::memset(&lida, 0, sizeof lida);
    // Sent as q and received over z: finding z afterwards shows that formu1 is neither taken in
    // nor written back.
    std::memset(lida.formu1, 'z', sizeof lida.formu1);
    ASSERT_EQ(c->Recuperar(lida), 0);
    EXPECT_EQ(lida.codfor, 12);
    EXPECT_EQ(lida.ndecim, 2);
    EXPECT_EQ(lida.tplanc, 0x80);
    EXPECT_EQ(std::string(lida.descri), std::string(40, 'D'));
    EXPECT_EQ(std::string(lida.formul), std::string(249, 'x'));
    EXPECT_EQ(std::string(lida.formu1, sizeof lida.formu1), std::string(sizeof lida.formu1, 'z'));   // untouched
    EXPECT_TRUE(Arquivo("CPFormul.dat").empty());   // nothing written

    // A formula field sent full, without its NUL, is cut at 249 characters.
    std::memset(dada.formul, 'y', sizeof dada.formul);
    ASSERT_EQ(c->Setar(dada), 0);
    EXPECT_EQ(c->TextoAtual(), std::string(249, 'y'));
}

TEST_F(ZTCPFormulasTest, GravarRewritesInPlaceOrAppends)
{
    auto c = Aberto();
    ASSERT_EQ(c->Novo(1, "ABCDEF"), 0);
    ASSERT_EQ(c->Novo(2, "Z"), 0);
    ASSERT_EQ(c->Ler(1), 0);

    LEE_ZTEFFORMULA f = c->Atual();
    qk::CopyFixedText(f.formul, "XY");
    ASSERT_EQ(c->Setar(f), 0);
    ASSERT_EQ(c->Gravar(), 0);
    // ABCDEF and its NUL took bytes 0 to 6, and Z starts at 7. The shorter text goes over the
    // start of the old one, and the leftover DEF stays behind it, unread.
    EXPECT_EQ(Arquivo("CPFormul.des"), std::string("XY\0DEF\0Z\0", 9));

    // Longer than the stored "XY": the old place is blanked (2 + 1 bytes), the text appended.
    qk::CopyFixedText(f.formul, "0123456789");
    ASSERT_EQ(c->Setar(f), 0);
    // What counts is the length of the text stored now, 2, not the 7 bytes the place once had. The
    // file grows from 9 bytes to 9 + 11 = 20.
    ASSERT_EQ(c->Gravar(), 0);
    // The literal is split before the digits because \0 followed by 01 would be read as one octal
    // escape.
    EXPECT_EQ(Arquivo("CPFormul.des"), std::string("\0\0\0DEF\0Z\0" "0123456789\0", 20));

    // Rewritten again, shorter: in its new place.
    qk::CopyFixedText(f.formul, "01");
    ASSERT_EQ(c->Setar(f), 0);
    ASSERT_EQ(c->Gravar(), 0);
    // 01 and its NUL cover the first three bytes at offset 9, leaving 3456789 behind; the length
    // stays at 20.
    EXPECT_EQ(Arquivo("CPFormul.des"), std::string("\0\0\0DEF\0Z\0" "01\0" "3456789\0", 20));

    auto outro = Aberto();
    ASSERT_EQ(outro->Ler(1), 0);
    EXPECT_EQ(outro->TextoAtual(), "01");
    // The second record's text kept its offset through all three rewrites of the first.
    ASSERT_EQ(outro->Ler(2), 0);
    EXPECT_EQ(outro->TextoAtual(), "Z");
    EXPECT_EQ(outro->Numero(), 2);
}

TEST_F(ZTCPFormulasTest, AbrirOfAMissingFolderFailsAndKeepsTheOpenFiles)
{
    RegistraEmpresa("SUMIDA", (dados / "nao-existe").string());
    auto c = Aberto();
    ASSERT_EQ(c->Novo(1, "A"), 0);
    // Inicializa accepts a company whose folder does not exist; the error appears at Abrir,
    // together with the system's cause.
    ASSERT_EQ(c->Inicializa("SUMIDA"), 0);
    EXPECT_EQ(c->Abrir(), RF_ERRO_ABRIR);
    EXPECT_EQ(c->ret_erro, static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
    // Still open on ACME's files.
    EXPECT_EQ(c->Ler(1), 0);
    EXPECT_EQ(c->Numero(), 1);

    // A client that had nothing open before the failure has no files to fall back on, so its calls
    // are refused as not open.
    Cliente novo;
    ASSERT_EQ(novo.Inicializa("SUMIDA"), 0);
    EXPECT_EQ(novo.Abrir(), RF_ERRO_ABRIR);
    EXPECT_EQ(novo.Ler(1), RF_NAO_ABERTO);
}

TEST_F(ZTCPFormulasTest, CompanyIsTheSingleByteTextUpToItsFirstNul)
{
    Cliente c;
    // The nine bytes are ACME, a NUL and four more, which must not become part of the company's
    // name.
    ASSERT_EQ(c.Inicializa(std::string("ACME\0lixo", 9)), 0);
    ASSERT_EQ(c.Abrir(), 0);
    ASSERT_EQ(c.Novo(1, "A"), 0);
    // The record landed in ACME's folder, so the name was cut at the NUL.
    EXPECT_EQ(Arquivo("CPFormul.dat").size(), sizeof(REG_CPFORMUL));
}

TEST_F(ZTCPFormulasTest, CompanyWithoutAFolderUsesBareFileNames)
{
    qk::test::TempDir atual;
    const fs::path antes = fs::current_path();
    // The current folder belongs to the whole process, so it must be put back for the tests that
    // follow. EXPECT is used until then because a failed ASSERT would skip that step.
    fs::current_path(atual.path());
    Cliente c;
    // An unknown company is not an error: the file names are then used without a folder and
    // resolve against the current one.
    EXPECT_EQ(c.Inicializa("NINGUEM"), 0);
    EXPECT_EQ(c.Abrir(), 0);
    EXPECT_EQ(c.Fechar(), 0);
    fs::current_path(antes);
    EXPECT_TRUE(fs::exists(atual / "CPFormul.dat"));
    EXPECT_TRUE(fs::exists(atual / "CPFormul.des"));
    EXPECT_TRUE(fs::exists(atual / "CPFormul.del"));
}

TEST_F(ZTCPFormulasTest, OpeningAnotherCompanyEndsTheCurrentRecord)
{
    qk::test::TempDir outra;
    RegistraEmpresa("BETA", outra.str());
    auto c = Aberto();
    Prepara(*c, {1, 2});
    ASSERT_EQ(c->Ler(1), 0);

    // Inicializa names the folder of the next Abrir only: a write meanwhile, reopening its
    // files, stays with the files that are open.
    ASSERT_EQ(c->Inicializa("BETA"), 0);
    // Written between Inicializa and Abrir, when the company named and the files open are not the
    // same.
    ASSERT_EQ(c->Novo(3, "C"), 0);
    EXPECT_EQ(Arquivo("CPFormul.dat").size(), 3 * sizeof(REG_CPFORMUL));
    EXPECT_FALSE(fs::exists(outra / "CPFormul.dat"));

    ASSERT_EQ(c->Abrir(), 0);
    EXPECT_EQ(c->Gravar(), RF_SEM_ATUAL);   // ACME's offset names nothing in BETA's files
    EXPECT_EQ(c->MoverProximo(), RF_SEM_ATUAL);
    EXPECT_EQ(ReadFile(outra / "CPFormul.dat").size(), 0u);
    // BETA's files are new and empty, so an index kept from ACME would give itself away by finding
    // a record here.
    EXPECT_EQ(c->Posicao(1), RF_POSICAO_INVALIDA);
}

TEST_F(ZTCPFormulasTest, TwoObjectsSeeEachOthersWrites)
{
    auto a = Aberto();
    auto b = Aberto();
    Prepara(*a, {1, 2, 3});

    // The second client opened its files while they were empty and must still find the third
    // record.
    ASSERT_EQ(b->Posicao(3), 0);
    EXPECT_EQ(b->CodigoAtual(), 3);
    ASSERT_EQ(a->Novo(4, "D"), 0);
    ASSERT_EQ(b->Posicao(4), 0);   // the index follows the other's append
    EXPECT_EQ(b->CodigoAtual(), 4);

    // A record that the other deleted is not written back to life.
    ASSERT_EQ(b->Ler(2), 0);
    ASSERT_EQ(a->Ler(2), 0);
    ASSERT_EQ(a->Excluir(), 0);
    // Code 2 is still current for this client, but the record on disk is now deleted, so Gravar
    // must look at the file again before it writes.
    EXPECT_EQ(b->Gravar(), RF_SEM_ATUAL);
    EXPECT_EQ(b->Ler(2), RF_NAO_ENCONTRADO);
    EXPECT_EQ(b->Numero(), 3);

    // Nor counted twice.
    ASSERT_EQ(b->Ler(3), 0);
    ASSERT_EQ(a->Ler(3), 0);
    ASSERT_EQ(a->Excluir(), 0);
    // Unlike Gravar, deleting a record that is already deleted succeeds: the result asked for is
    // there, and the count must not go up again.
    EXPECT_EQ(b->Excluir(), 0);
    EXPECT_EQ(b->Numero(), 2);
    // Two deletions, codes 2 and 3, although Excluir succeeded three times.
    EXPECT_EQ(Arquivo("CPFormul.del"), std::string("\x02\x00\x00\x00", 4));
    ASSERT_EQ(b->Seleciona(0, 0), 0);
    EXPECT_EQ(b->CodigosSelecionados(), (std::vector<std::uint16_t>{1, 4}));
}

TEST_F(ZTCPFormulasTest, StaleIndexEntryGives1005)
{
    auto a = Aberto();
    auto b = Aberto();
    Prepara(*a, {1, 2, 3});
    const fs::path dat = dados / "CPFormul.dat";
    // Reading by position makes this client build its index while all three records are live; the
    // file time taken next belongs to that state.
    ASSERT_EQ(a->Posicao(1), 0);
    const auto hora = fs::last_write_time(dat);

    // Another object deletes in place within the same tick of the file's clock: same size,
    // same time, so the index still names the deleted record.
    ASSERT_EQ(b->Ler(2), 0);
    ASSERT_EQ(b->Excluir(), 0);
    // Deleting in place keeps the file's size, so with the time put back nothing tells the first
    // client that its index is out of date.
    fs::last_write_time(dat, hora);

    // The index leads to the place of record 2, and the record read there turns out to be deleted.
    // The call must refuse it and not hand it out.
    EXPECT_EQ(a->Posicao(2), RF_REGISTRO_INVALIDO);
    EXPECT_EQ(a->ret_erro, 0u);
    // Position 3 exists only in the old index, since just two records are live: the refusal above
    // did not rebuild it.
    ASSERT_EQ(a->Posicao(3), 0);
    EXPECT_EQ(a->CodigoAtual(), 3);

    // Its own deletion is never missed.
    ASSERT_EQ(a->Ler(1), 0);
    const auto antes = fs::last_write_time(dat);
    ASSERT_EQ(a->Excluir(), 0);
    // The same trick with the client's own deletion. Position 1 now gives 3, the one record left,
    // so the client must have dropped its index without relying on size or time.
    fs::last_write_time(dat, antes);
    ASSERT_EQ(a->Posicao(1), 0);
    EXPECT_EQ(a->CodigoAtual(), 3);
}

// The writers' lock is the writers' only: while another writer holds it, a reader (a report
// evaluating stored formulas) opens, reads and closes without waiting.
TEST_F(ZTCPFormulasTest, AReaderDoesNotWaitOnTheWritersLock)
{
    {
        // This writer leaves CPMarca.dat behind, which the exclusive open below needs, and closes
        // its files at the end of the block.
        auto escritor = Aberto();
        Prepara(*escritor, {1, 2});
    }
    qk::platform::FileHandle outro;
    // Opening the file with no sharing does what a writer's lock does: a Trava by anyone else
    // would be refused and would have to wait.
    ASSERT_EQ(outro.Open((dados / "CPMarca.dat").string(), qk::platform::FileDisposition::OpenExisting,
                         qk::platform::FileShare::None),
              0u);
    int esperas = 0;
    qk::platform::SetSleepHook([&esperas](DWORD) { ++esperas; });
    const auto inicio = std::chrono::steady_clock::now();
    auto leitor = Aberto(0);   // as the print engine opens the store: no writes
    EXPECT_EQ(leitor->Ler(2), 0);
    EXPECT_EQ(leitor->Ler(1), 0);
    EXPECT_EQ(leitor->Numero(), 2);
    // Destroyed before the count is checked, so closing is covered as well.
    leitor.reset();
    EXPECT_EQ(esperas, 0);
    // Catches a wait that does not pass through the sleep hook. The limit is wide, to allow for a
    // slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
}

TEST_F(ZTCPFormulasTest, LockHeldByAnotherWriter)
{
    int esperas = 0;
    // Counts and returns at once, so the full set of waits takes no real time.
    qk::platform::SetSleepHook([&esperas](DWORD) { ++esperas; });
    auto c = Aberto();
    Prepara(*c, {1});
    // The record and the current position must be ready before the lock is taken, or Gravar and
    // Excluir would have nothing to act on.
    ASSERT_EQ(c->Ler(1), 0);

    qk::platform::FileHandle outro;
    ASSERT_EQ(outro.Open((dados / "CPMarca.dat").string(), qk::platform::FileDisposition::OpenExisting,
                         qk::platform::FileShare::None),
              0u);
    const struct {
        const char* metodo;
        std::function<std::int16_t(Cliente&)> chamada;
    } casos[] = {
        {"GravarNovo", [](Cliente& x) { return x.Novo(2, "B"); }},
        {"Gravar", [](Cliente& x) { return x.Gravar(); }},
        {"Excluir", [](Cliente& x) { return x.Excluir(); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.metodo);
        // Reset for each method, since each must go through the whole series of waits by itself.
        esperas = 0;
        EXPECT_EQ(caso.chamada(*c), RF_MARCA_OCUPADA);
        EXPECT_EQ(c->ret_erro, static_cast<std::uint32_t>(CMarcaArquivo::compartilhamento));
        EXPECT_EQ(esperas, CMarcaArquivo::TENTATIVAS);
    }
    EXPECT_EQ(Arquivo("CPFormul.dat").size(), sizeof(REG_CPFORMUL));
    EXPECT_EQ(c->Numero(), 1);

    // Once the other lets go, the same writes succeed.
    outro.Close();
    // Deletes record 1, still current after the three refused writes.
    EXPECT_EQ(c->Excluir(), 0);
    EXPECT_EQ(c->Novo(2, "B"), 0);
}

TEST_F(ZTCPFormulasTest, LockFileThatCannotBeOpened)
{
    // A directory under that name cannot be opened as a file. Aberto still succeeds, so opening
    // the store does not depend on the lock file; the write is the first to fail.
    fs::create_directory(dados / "CPMarca.dat");
    auto c = Aberto();
    EXPECT_EQ(c->Novo(1, "A"), RF_MARCA_ERRO_ARQUIVO);
    EXPECT_EQ(c->ret_erro, static_cast<std::uint32_t>(CMarcaArquivo::acessoNegado));
    EXPECT_TRUE(Arquivo("CPFormul.dat").empty());
}

TEST_F(ZTCPFormulasTest, FailedWritesReportTheSystemErrorAndReleaseTheLock)
{
    const struct {
        const char* caso;
        // Prepares the texts file before the store opens it, so that the fault is met at the first
        // write.
        std::function<void(const fs::path&)> prepara;
        std::int16_t esperado;
        std::uint32_t erro;
    } casos[] = {
        {"full disk under the texts",
         [](const fs::path& pasta) { fs::create_symlink("/dev/full", pasta / "CPFormul.des"); }, RF_ERRO_GRAVAR,
         static_cast<std::uint32_t>(ERROR_DISK_FULL)},
        // A text offset is 32 bits: past them no record could point at the text.
        {"texts past 4 GiB",
         [](const fs::path& pasta) {
             qk::test::WriteFile(pasta / "CPFormul.des", "");
             // 4 GiB and 16 bytes, made by resizing, so nothing that large has to be written.
             fs::resize_file(pasta / "CPFormul.des", 0x100000010ull);
         },
         RF_ERRO_POSICIONAR, static_cast<std::uint32_t>(ERROR_FILE_TOO_LARGE)},
    };
    // Checked before the loop, so a system without this device skips both rows.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        qk::test::TempDir pasta;
        RegistraEmpresa("ACME", pasta.str());
        caso.prepara(pasta.path());
        auto c = Aberto();
        EXPECT_EQ(c->Novo(1, "A+B"), caso.esperado);
        EXPECT_EQ(c->ret_erro, caso.erro);
        // The text has to be written before its record; in the other order, a failure here would
        // leave a record pointing at nothing.
        EXPECT_EQ(ReadFile(pasta / "CPFormul.dat").size(), 0u);   // no record without its text
        EXPECT_EQ(ReadFile(pasta / "CPMarca.dat"), std::string(512, '\0'));
        // A separate lock object takes the same slot of the same folder, which works only if the
        // failed write let go of it.
        CMarcaArquivo marca;
        std::int16_t retorno = -1;
        DWORD ret_erro = 0;
        EXPECT_TRUE(marca.Trava(retorno, ret_erro, pasta.str() + "/", 9, 1));   // released
    }
}

TEST_F(ZTCPFormulasTest, NullPointersAreRefused)
{
    auto c = Aberto();
    std::int16_t retorno = -1;
    std::uint32_t ret_erro = 0;
    // Called on the interface directly because the helpers of Cliente pass valid pointers for
    // every argument. A missing pointer is answered in the HRESULT, which the caller receives even
    // without a place for retorno.
    EXPECT_EQ(c->objeto->Abrir(nullptr, &ret_erro), E_POINTER);
    EXPECT_EQ(c->objeto->MoverPrimeiro(&retorno, nullptr), E_POINTER);
    EXPECT_EQ(c->objeto->SetarEstrutura(&retorno, &ret_erro, nullptr), E_POINTER);
    EXPECT_EQ(c->objeto->RecuperarEstrutura(&retorno, &ret_erro, nullptr), E_POINTER);
    EXPECT_EQ(c->objeto->LerFormula(&retorno, &ret_erro, nullptr), E_POINTER);
    EXPECT_EQ(c->objeto->UltimoCodigo(&retorno, &ret_erro, nullptr), E_POINTER);
    EXPECT_EQ(c->objeto->GetNumeroRegistros(&retorno, &ret_erro, nullptr), E_POINTER);
    EXPECT_EQ(c->objeto->LeFormulaSelecionada(&retorno, &ret_erro, nullptr), E_POINTER);
    EXPECT_EQ(c->objeto->Inicializa(nullptr, nullptr, 0, 0), E_POINTER);
    // Missing bounds of a selection are open bounds.
    Prepara(*c, {2, 1});
    // Null bounds are the exception: they are accepted and mean the same as two zeros.
    EXPECT_EQ(c->objeto->SelecionaRegistros(&retorno, &ret_erro, nullptr, nullptr), S_OK);
    EXPECT_EQ(retorno, 0);
    EXPECT_EQ(c->CodigosSelecionados(), (std::vector<std::uint16_t>{1, 2}));
}

// Two processes append formulas at once, each taking the next code as the suite's programs
// do (the last code plus one, read without the lock): GravarNovo's search under the lock
// turns a code the other took meanwhile into 308, and the writer takes the next one.
class EscritoresDeFormulas : public ZTCPFormulasTest, public testing::WithParamInterface<signed char> {};

constexpr int FORMULAS_POR_ESCRITOR_TESTE = 20;

// Each text names its writer and its turn, so no two are equal and a lost or doubled write can be
// seen in the set.
std::string TextoDoEscritor(int escritor, int n)
{
    return "P" + std::to_string(escritor) + "-" + std::to_string(n);
}

// The lock's waits of a writer since it last began a write (see TwoProcessesLoseNothing).
int esperasSeguidasTeste = 0;

// Runs in a child process. The result becomes its exit code and tells where it stopped: 3 for
// opening, 4 for the last code, 5 for writing and 6 for a failed expectation.
int Escreve(int escritor, signed char opcao)
{
    Cliente c;
    if (c.hr != S_OK || c.Inicializa("ACME", static_cast<std::uint16_t>(escritor), opcao) != 0 || c.Abrir() != 0)
        return 3;
    for (int n = 0; n < FORMULAS_POR_ESCRITOR_TESTE; ++n) {
        // Starts as the code that asks for another try, so the loop is entered the first time.
        std::int16_t resultado = RF_CODIGO_EXISTE;
        // Other errors end the loop at once. A code still taken after 100 tries leaves the result
        // nonzero, and the writer stops with 5.
        for (int tentativa = 0; resultado == RF_CODIGO_EXISTE && tentativa < 100; ++tentativa) {
            std::int16_t ultimo = 0;
            if (c.Ultimo(ultimo) != 0)
                return 4;
            usleep(200);   // a client that dawdles between reading the last code and writing
            esperasSeguidasTeste = 0;
            // If both writers read 7 as the last code, both try 8. One stores it, and the other is
            // told that the code exists, reads 8 and tries 9 with the same text.
            resultado = c.Novo(static_cast<std::uint16_t>(ultimo + 1), TextoDoEscritor(escritor, n));
        }
        if (resultado != 0)
            return 5;
    }
    // Expectations that fail in a child are not seen by the parent's test run, so they are turned
    // into an exit code.
    return testing::Test::HasFailure() ? 6 : 0;
}

TEST_P(EscritoresDeFormulas, TwoProcessesLoseNothing)
{
    // The lock waits 30 times 3 s for its holder. Here a wait is 20 ms, doubled at each further
    // wait of the same write up to 1 s: a holder that a loaded machine leaves unscheduled for
    // seconds is still waited for (about 25 s in all), and an idle one costs 20 ms.
    qk::platform::SetSleepHook([](DWORD) {
        // The counter is read before it goes up, so the first wait is 20 ms. From the seventh on
        // the shift stays at 6, and 20000 << 6 = 1280000 is cut to one second.
        const int vezes = std::min(esperasSeguidasTeste++, 6);
        usleep(std::min(20000u << vezes, 1000000u));
    });
    // The hook is set before the processes are forked, so both inherit it, and each then counts
    // its waits in its own copy of the counter.
    const auto saidas = qk::test::ExecutaEmProcessos(2, [&](int escritor) { return Escreve(escritor, GetParam()); });
    EXPECT_EQ(saidas, (std::vector<int>{0, 0}));

    auto c = Aberto();
    EXPECT_EQ(c->Numero(), 2 * FORMULAS_POR_ESCRITOR_TESTE);
    ASSERT_EQ(c->Seleciona(0, 0), 0);
    std::vector<std::uint16_t> esperados;
    std::set<std::string> textos;
    LEE_ZTEFFORMULA f{};
    // The loop ends at the first result other than 0, which leaves the selection at its end.
    while (c->Selecionada(f) == 0)
        textos.insert(f.formul);
    std::set<std::string> textosEsperados;
    for (int escritor = 1; escritor <= 2; ++escritor)
        for (int n = 0; n < FORMULAS_POR_ESCRITOR_TESTE; ++n)
            textosEsperados.insert(TextoDoEscritor(escritor, n));
    EXPECT_EQ(textos, textosEsperados);
    // Selected again because the loop above has read the first selection to its end.
    ASSERT_EQ(c->Seleciona(0, 0), 0);
    for (std::uint16_t codigo = 1; codigo <= 2 * FORMULAS_POR_ESCRITOR_TESTE; ++codigo)
        esperados.push_back(codigo);
    // Each code is the last one plus one, starting from empty files, so 40 writes must give
    // exactly 1 to 40.
    EXPECT_EQ(c->CodigosSelecionados(), esperados);   // every code once, none skipped
    // Forty records and no more: refused attempts must leave nothing in the file, not even a
    // deleted record.
    EXPECT_EQ(Arquivo("CPFormul.dat").size(), 2 * FORMULAS_POR_ESCRITOR_TESTE * sizeof(REG_CPFORMUL));
    EXPECT_EQ(Arquivo("CPMarca.dat"), std::string(512, '\0'));
}

// The value is the option given to Inicializa by both writers; the race must come out the same
// with either.
INSTANTIATE_TEST_SUITE_P(OpcaoGravar, EscritoresDeFormulas, testing::Values<signed char>(0, 1),
                         [](const testing::TestParamInfo<signed char>& info) {
                             return info.param ? std::string("ReopenAroundWrites") : std::string("NoReopen");
                         });

}   // namespace
