// CPropriedades over a company of the tests, served by the stand-ins; every failure path
// driven by their fault injection, and the log that is written only while "LogProp.log"
// exists in the company's "EF" folder.
#include "ZTCPGeradorS/server/Propriedades.h"

#include "EmpresaTeste.h"
#include "framework/DiaMesAno.h"
#include "platform/registry/Registry.h"
#include "idl/suite/IAcessoFiliais.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <span>
#include <cstdio>
#include <string_view>
#include <vector>

namespace qk::test {
namespace {

using namespace std::chrono_literals;

// QKCN_Filial as its stand-in serves it, with the creations and the option flags of slot 18
// noted.
struct NotasFilial {
    int criacoes = 0;
    std::vector<LONG> opcoes;
};

class FilialObservada final : public com::ComObject<FilialObservada, IQKCN_Filial> {
public:
    // Keeps the notes by reference, so they must outlive the component. The fixture owns them, and
    // the CPropriedades of each test is gone before the fixture is.
    FilialObservada(com::ComPtr<IQKCN_Filial> real, NotasFilial& notas) : real_(std::move(real)), notas_(notas) {}

    HRESULT SelecionaEmpresa(RegSelecaoEmpresa* area) override { return real_->SelecionaEmpresa(area); }
    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return real_->Abre(empresa, usuario, secao); }
    HRESULT QuantidadeFiliais(WORD* quantidade) override { return real_->QuantidadeFiliais(quantidade); }
    HRESULT LeEmpresa(WORD filial, RegEmpresa* empresa, LONG opcao) override
    {
        return real_->LeEmpresa(filial, empresa, opcao);
    }
    HRESULT LeTextoFilial(WORD filial, BSTR* texto, LONG forma) override
    {
        return real_->LeTextoFilial(filial, texto, forma);
    }
    HRESULT LeFiliais(WORD quantidade, RegFilial* filiais) override { return real_->LeFiliais(quantidade, filiais); }
    HRESULT LeRelacionamentoGerencial(WORD quantidade, RelacionamentoContaGerencial* relacionamentos) override
    {
        return real_->LeRelacionamentoGerencial(quantidade, relacionamentos);
    }
    HRESULT Opcao(LONG indicador, BSTR* texto) override
    {
        notas_.opcoes.push_back(indicador);
        return real_->Opcao(indicador, texto);
    }
    HRESULT LeDadosComplementares(WORD filial, DadosComplementaresFilial* dados) override
    {
        return real_->LeDadosComplementares(filial, dados);
    }

private:
    com::ComPtr<IQKCN_Filial> real_;
    NotasFilial& notas_;
};

// Months are consecutive numbers, so 1860 is December 2002 and 1861 the month after it. The option
// flag of the component changes at this value.
constexpr WORD kJaneiro2003 = 1861;

// A failure path: what the test injects, and what the operation gives and leaves.
struct CasoFalha {
    const char* nome;
    // Runs just before the object of the case is built, so creations and first calls can be made
    // to fail too.
    std::function<void()> prepara;
    bool resultado;
    // Compared with Erro() even when resultado is true, because some failures leave their code
    // behind while the operation still succeeds.
    std::int16_t codigo;
    // The whole log of the case, in order. An empty list demands that nothing was written.
    std::vector<DWORD> sitios;   // log entries written
};

// Gives each test one company with four branches, a log folder that has logging switched on, and a
// count and trace of the QKCN_Filial components created and released.
class PropriedadesTeste : public EmpresaTeste {
protected:
    PropriedadesTeste()
    {
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES "
            "(1, 1, 'Matriz São Paulo'), (2, 2, 'Filial Campinas'), (3, 3, 'Filial Santos'), "
            "(4, 4, 'Outra Empresa')");
        // Branches 1 to 3 share Var870 and Var871, while branch 4 has its own. Var885 is the same
        // in all four rows, so it does not set branch 4 apart.
        Sql("INSERT INTO RegEmpresa (Filial, Var885, CodigoFilial, TextoFilial, Var870, Var871) VALUES "
            "(1, 77, 1, 'Matriz - Av. Paulista', 'Indústrias Teste', 'TESTE'), "
            "(2, 77, 2, 'Filial - Campinas', 'Indústrias Teste', 'TESTE'), "
            "(3, 77, 3, 'Filial - Santos', 'Indústrias Teste', 'TESTE'), "
            "(4, 77, 4, 'Outra', 'Outra Empresa Ltda.', 'OUTRA')");
        // With 1 here AbreFilial goes on to the properties-file server. With 0 it succeeds without
        // creating it.
        Sql("INSERT INTO RegSelecaoEmpresa (ArquivoPropriedades) VALUES (1)");
        Sql("INSERT INTO DadosComplementaresFilial (Filial, Var863) VALUES (1, 'Inscrição 123.456')");
        // This month is what a later opening of the company turns into option flag 1.
        Sql("INSERT INTO PropriedadesEmpresa (Mes) VALUES (" + std::to_string(kJaneiro2003) + ")");
        // Branch 1 leads, 2 follows, 3 stands on its own, 4 follows but is another company's.
        Sql("INSERT INTO PropriedadesFilial (Filial, Dia, Configuracao, Campo602, Campo604) VALUES "
            "(1, " + Dia(1, 1, 2018) + ", 1, 11, 12), (2, " + Dia(1, 1, 2018) + ", 2, 21, 22), "
            "(3, " + Dia(1, 1, 2018) + ", 0, 0, 0), (4, " + Dia(1, 1, 2018) + ", 2, 0, 0)");

        // The folder must exist before the marker file is written into it.
        std::filesystem::create_directories(PastaLog());
        // The company's log folder is found through this registry value, so changing or deleting
        // it redirects or silences the log.
        GravaRegistro(std::string("SOFTWARE\\QK Sistemas\\Empresas\\") + kEmpresa, "EF", PastaLog().string());
        // The presence of the file is what switches logging on, and it can be empty.
        WriteFile(PastaLog() / "LogProp.log", "");

        // The texts are kept in order of arrival. Tests expect the class name at creation and the
        // same name after a tilde at release.
        platform::SetTraceHook([this](const std::string& texto) { traces_.push_back(texto); });
        com::RegisterBuiltInClass(CLSID_QKCN_Filial, [this](IUnknown*, REFIID iid, void** objeto) -> HRESULT {
            com::ComPtr<IQKCN_Filial> real;
            const HRESULT hr = suite::CriaQKCN_Filial(nullptr, IQKCN_Filial::iid, real.ReleaseAndGetVoidAddress());
            if (FAILED(hr))
                return hr;
            ++notas_.criacoes;
            // The temporary pointer drops its reference at the end of the statement. The one
            // QueryInterface adds for the caller is what keeps the observer alive.
            return com::MakeComObject<FilialObservada>(real, notas_)->QueryInterface(iid, objeto);
        });
    }

    // Gives the day number as text, ready to be joined into an SQL statement.
    static std::string Dia(int dia, int mes, int ano) { return std::to_string(DmaDeDiaMesAno(dia, mes, ano)); }

    std::filesystem::path PastaLog() const { return Pasta() / "ef"; }
    std::filesystem::path Log() const { return PastaLog() / "LogErroProp.txt"; }

    // The site numbers of the log's entries, in order ("[hhmmssmmm - Propriedades - n] -> "
    // and CR LF each; 0 for a line of another form).
    std::vector<DWORD> SitiosNoLog() const
    {
        // Splits the log at CR LF and takes one number from each line. A line of another form
        // still adds an entry, so the length of the result is the number of lines.
        std::vector<DWORD> sitios;
        // A missing file is read as an empty text, so no log and an empty log give the same empty
        // list.
        const std::string texto = std::filesystem::exists(Log()) ? ReadFile(Log()) : std::string();
        constexpr std::string_view kMeio = " - Propriedades - ";
        std::size_t inicio = 0;
        // The next search begins two characters after the CR LF just found. When none is left,
        // inicio stands right after the last complete line.
        for (std::size_t fim; (fim = texto.find("\r\n", inicio)) != std::string::npos; inicio = fim + 2) {
            const std::string linha = texto.substr(inicio, fim - inicio);
            unsigned long sitio = 0;
            char resto[8] = {};
            // In "[090507042 - Propriedades - 132] -> " the bracket and nine digits fill positions
            // 0 to 9, the 18 characters of kMeio start at 10 and the number at 28. sscanf reads
            // 132 and then the tail. At most seven characters of the tail are kept, which fits
            // resto with its terminator, and a longer tail cannot equal the five characters
            // expected.
            const bool forma = linha.size() > 10 + kMeio.size() && linha[0] == '[' &&
                               linha.compare(10, kMeio.size(), kMeio) == 0 &&
                               std::sscanf(linha.c_str() + 10 + kMeio.size(), "%lu%7[^\n]", &sitio, resto) == 2 &&
                               std::string_view(resto) == "] -> ";
            sitios.push_back(forma ? static_cast<DWORD>(sitio) : 0);
        }
        // A last entry cut off before its CR LF would be skipped by the loop. It shows here,
        // because inicio then stays short of the end of the text.
        EXPECT_EQ(inicio, texto.size()) << "every entry ends with CR LF";
        return sitios;
    }

    // Each case on a new object, from an empty log; injections cleared after each.
    void ConfereFalhas(std::span<const CasoFalha> casos, const std::function<bool(CPropriedades&)>& operacao)
    {
        for (const CasoFalha& caso : casos) {
            SCOPED_TRACE(caso.nome);
            // Without this the entries of the previous case would be counted again in this one.
            std::filesystem::remove(Log());
            caso.prepara();
            // Built after the injection and anew for each case, so neither an error code nor an
            // open component carries over.
            CPropriedades propriedades;
            EXPECT_EQ(operacao(propriedades), caso.resultado);
            EXPECT_EQ(propriedades.Erro(), caso.codigo);
            EXPECT_EQ(SitiosNoLog(), caso.sitios);
            // An injection that the operation did not reach would otherwise strike in the next
            // case.
            suite::ClearCallFailures();
            com::ClearCreateFailures();
        }
    }

    HookGuard hooks_;
    NotasFilial notas_;
    std::vector<std::string> traces_;
};

// ---- The road's calls ------------------------------------------------------------------------

TEST_F(PropriedadesTeste, TheRoadsCallsReadTheCompanyItsFirstBranchAndItsProperties)
{
    CPropriedades propriedades;
    // The last argument of 1 has the properties record read as part of the opening. The component
    // used to open the company is kept for the next call.
    ASSERT_TRUE(propriedades.AbreFilial(kEmpresa, 1, 0, 1));
    EXPECT_EQ(propriedades.Erro(), 0);
    // Read by byte offset and not by member name, so the place of the month in the record is
    // checked along with its value.
    EXPECT_EQ(Em<WORD>(&propriedades.Propriedades(), 0), kJaneiro2003);

    // Here the last argument of 1 means that the component is released once the company has been
    // read.
    ASSERT_TRUE(propriedades.AbreEmpresa(kEmpresa, 1, 0, 1));
    EXPECT_EQ(propriedades.Erro(), 0);
    const RegEmpresa& empresa = propriedades.Empresa();
    EXPECT_EQ(TextoEm(&empresa, 442), "Indústrias Teste");
    EXPECT_STREQ(propriedades.TextoEmpresa(), "Indústrias Teste");
    EXPECT_EQ(Em<LONG>(&empresa, 0), 0) << "the component's reference is cleared";
    EXPECT_EQ(Em<WORD>(&empresa, 4), 1);
    EXPECT_EQ(TextoEm(&empresa, 462, 24), "TESTE");
    EXPECT_STREQ(propriedades.TextoFilial(), "Matriz - Av. Paulista") << "form 0 of branch 1";
    EXPECT_EQ(TextoEm(&propriedades.DadosComplementares(), 0), "Inscrição 123.456");
    EXPECT_EQ(propriedades.Selecao().ArquivoPropriedades, 1);

    // One component for both calls: the first keeps it, the second releases it. The option
    // flag follows the properties record read in between.
    EXPECT_EQ(notas_.criacoes, 1);
    // AbreFilial opens the company before the properties record is read, so its flag is 0. By the
    // time of AbreEmpresa the month is 1861 and the flag is 1.
    EXPECT_EQ(notas_.opcoes, (std::vector<LONG>{0, 1}));
    EXPECT_EQ(traces_, (std::vector<std::string>{"QKCN_Filial", "~QKCN_Filial"}));

    // The component is already gone, so Finaliza has to cope with nothing to release and must add
    // no second release to the trace.
    propriedades.Finaliza();
    EXPECT_EQ(traces_.size(), 2u) << "nothing left to release";
    EXPECT_TRUE(SitiosNoLog().empty());
}

TEST_F(PropriedadesTeste, OptionFlagFollowsThePropertiesMonth)
{
    struct Caso {
        int mes;
        LONG indicador;
    };
    const Caso casos[] = {
        {0, 0},
        {1860, 0},   // December 2002
        {1861, 1},   // January 2003
        {2148, 1},
    };
    // Ties the constant to the day conversion: a day number must come out as the same month that
    // the records hold.
    ASSERT_EQ(DmaParaMa(56615), kJaneiro2003);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mes);
        Sql("UPDATE PropriedadesEmpresa SET Mes = " + std::to_string(caso.mes));
        // The notes belong to the fixture and grow over all objects of the test, so they are
        // emptied before each case.
        notas_.opcoes.clear();
        CPropriedades propriedades;
        ASSERT_TRUE(propriedades.AbreFilial(kEmpresa, 1, 0, 1));
        ASSERT_TRUE(propriedades.AbreEmpresa(kEmpresa, 1, 0, 1));
        // Must stop the test when the count is wrong, since the next line reads the second
        // element.
        ASSERT_EQ(notas_.opcoes.size(), 2u);
        // Element 0 comes from AbreFilial, which sends its flag before the month is known. Element
        // 1 is the one that depends on the month.
        EXPECT_EQ(notas_.opcoes[1], caso.indicador);
    }
}

TEST_F(PropriedadesTeste, ACompanyWithoutPropertiesFileOpensWithoutTheServer)
{
    Sql("UPDATE RegSelecaoEmpresa SET ArquivoPropriedades = 0");
    // A month of 2000 would give flag 1 if the record were read, so the two zeros expected at the
    // end show that it was not.
    Sql("UPDATE PropriedadesEmpresa SET Mes = 2000");
    // A creation would fail: it is never tried.
    com::InjectCreateFailure(CLSID_PropriedadesArquivo, 1, E_FAIL);

    CPropriedades propriedades;
    EXPECT_TRUE(propriedades.AbreFilial(kEmpresa, 1, 0, 1));
    EXPECT_EQ(propriedades.Erro(), 0);
    // The opening succeeds with code 0 and still leaves one entry, so an entry in the log does not
    // by itself mean a failure.
    EXPECT_EQ(SitiosNoLog(), (std::vector<DWORD>{LOG_PROP_SEM_ARQUIVO}));
    EXPECT_EQ(propriedades.Propriedades().Mes, 0) << "nothing read";

    EXPECT_TRUE(propriedades.AbreEmpresa(kEmpresa, 1, 0, 1));
    EXPECT_EQ(notas_.opcoes, (std::vector<LONG>{0, 0}));
}

TEST_F(PropriedadesTeste, AReleasedComponentIsCreatedAgainAndTheDestructorReleasesWhatIsLeft)
{
    {
        CPropriedades propriedades;
        ASSERT_TRUE(propriedades.AbreEmpresa(kEmpresa, 1, 0, 1));
        // The first call released its component, so this one creates another. With a last argument
        // of 0 it keeps that one, and the destructor releases it at the end of the block.
        ASSERT_TRUE(propriedades.AbreEmpresa(kEmpresa, 1, 0, 0));
        EXPECT_EQ(notas_.criacoes, 2);
    }
    EXPECT_EQ(traces_, (std::vector<std::string>{"QKCN_Filial", "~QKCN_Filial", "QKCN_Filial", "~QKCN_Filial"}));
}

// ---- Failure codes ----------------------------------------------------------------------------


void InjetaFilial(int slot)
{
    // The failure strikes one call. The next call to the same slot succeeds, which the tests that
    // repeat an operation rely on.
    suite::InjectCallFailure(CLSID_QKCN_Filial, slot, 1, E_FAIL);
}

// The same for the properties-file server. The call itself fails here, unlike a refusal by status.
void InjetaArquivo(int slot)
{
    suite::InjectCallFailure(CLSID_PropriedadesArquivo, slot, 1, E_FAIL);
}

// The call returns success but carries a status that refuses the request. CPropriedades reports
// this with codes of its own, ERRO_PROP_STATUS_..., apart from those of a failed call.
void InjetaStatus(int slot)
{
    suite::InjectCallStatus(CLSID_PropriedadesArquivo, slot, 1, 3, 7);
}

TEST_F(PropriedadesTeste, FailuresOfAbreEmpresa)
{
    // One case for each step of the opening, each with its own code. Of these steps the
    // complementary data alone also write a log entry.
    const CasoFalha casos[] = {
        {"creation", [] { com::InjectCreateFailure(CLSID_QKCN_Filial, 1, E_FAIL); }, false, ERRO_PROP_CRIA_FILIAL, {}},
        {"open (6)", [] { InjetaFilial(6); }, false, ERRO_PROP_ABRE_FILIAL, {}},
        {"option (18)", [] { InjetaFilial(18); }, false, ERRO_PROP_OPCAO_FILIAL, {}},
        {"selection (3)", [] { InjetaFilial(3); }, false, ERRO_PROP_SELECAO, {}},
        {"branch text (11)", [] { InjetaFilial(11); }, false, ERRO_PROP_TEXTO_FILIAL, {}},
        {"complementary data (60)", [] { InjetaFilial(60); }, false, ERRO_PROP_SEM_DADOS,
         {LOG_PROP_DADOS_COMPLEMENTARES}},
        // The company record's failure leaves its code, not the outcome.
        {"company record (9)", [] { InjetaFilial(9); }, true, ERRO_PROP_LE_EMPRESA, {}},
    };
    ConfereFalhas(casos, [](CPropriedades& propriedades) { return propriedades.AbreEmpresa(kEmpresa, 1, 0, 1); });
}

TEST_F(PropriedadesTeste, AFailedBranchTextReleasesTheComponentAtOnce)
{
    CPropriedades propriedades;
    // Slot 11 is the branch text, which is read after the component has been created and opened,
    // so there is something to release when it fails.
    InjetaFilial(11);
    // A last argument of 0 would keep the component after a success. The failure releases it all
    // the same, and the trace shows both events before the next call.
    EXPECT_FALSE(propriedades.AbreEmpresa(kEmpresa, 1, 0, 0));
    EXPECT_EQ(traces_, (std::vector<std::string>{"QKCN_Filial", "~QKCN_Filial"}));
    EXPECT_TRUE(propriedades.AbreEmpresa(kEmpresa, 1, 0, 0));
    // Two creations prove that the second opening did not go on with the component that had
    // failed.
    EXPECT_EQ(notas_.criacoes, 2);
}

TEST_F(PropriedadesTeste, TheSelectionCallOnItsOwn)
{
    CPropriedades propriedades;
    RegSelecaoEmpresa area{};
    EXPECT_FALSE(propriedades.SelecionaEmpresa(area)) << "not connected";
    EXPECT_EQ(propriedades.Erro(), ERRO_PROP_SELECIONA_EMPRESA);

    // Opened with 0 so that the component stays. After a release the calls below would fail as the
    // one above did.
    ASSERT_TRUE(propriedades.AbreEmpresa(kEmpresa, 1, 0, 0));
    // Injected after the opening because AbreEmpresa calls slot 3 itself and would use the failure
    // up.
    InjetaFilial(3);
    EXPECT_FALSE(propriedades.SelecionaEmpresa(area));
    // The code differs from ERRO_PROP_SELECAO, which the same slot gives when it fails inside
    // AbreEmpresa.
    EXPECT_EQ(propriedades.Erro(), ERRO_PROP_SELECIONA_EMPRESA);
    EXPECT_EQ(propriedades.UltimoHResult(), E_FAIL);
    EXPECT_TRUE(propriedades.SelecionaEmpresa(area));
    EXPECT_EQ(area.ArquivoPropriedades, 1);
}

TEST_F(PropriedadesTeste, FailuresOfAbreFilialAndOfTheReadingOfTheProperties)
{
    // Three stages with different rules. A failure while opening the company is replaced by
    // ERRO_PROP_ABRE_EMPRESA and logged, one while opening the properties file is returned under
    // its own code, and one while reading the record leaves its code but returns true. A caller
    // that looks at the result alone misses the last kind.
    const CasoFalha casos[] = {
        {"opening the company", [] { InjetaFilial(6); }, false, ERRO_PROP_ABRE_EMPRESA, {LOG_PROP_ABRE_EMPRESA}},
        // Any code that opening the company leaves counts, the record's included.
        {"company record", [] { InjetaFilial(9); }, false, ERRO_PROP_ABRE_EMPRESA, {LOG_PROP_ABRE_EMPRESA}},
        {"complementary data", [] { InjetaFilial(60); }, false, ERRO_PROP_ABRE_EMPRESA,
         {LOG_PROP_DADOS_COMPLEMENTARES, LOG_PROP_ABRE_EMPRESA}},
        {"creation of the properties-file server",
         [] { com::InjectCreateFailure(CLSID_PropriedadesArquivo, 1, E_FAIL); }, false, ERRO_PROP_CRIA_ARQUIVO, {}},
        {"open (3)", [] { InjetaArquivo(3); }, false, ERRO_PROP_ABRE_ARQUIVO, {}},
        {"open refused (3)", [] { InjetaStatus(3); }, false, ERRO_PROP_STATUS_ABRE_ARQUIVO, {}},
        // The properties record's result does not change the outcome; its code stays.
        {"begin (10)", [] { InjetaArquivo(10); }, true, ERRO_PROP_INICIA_LEITURA, {}},
        {"begin refused (10)", [] { InjetaStatus(10); }, true, ERRO_PROP_STATUS_INICIA_LEITURA, {}},
        {"find (14)", [] { InjetaArquivo(14); }, true, ERRO_PROP_LOCALIZA_EMPRESA, {}},
        {"find refused (14)", [] { InjetaStatus(14); }, true, ERRO_PROP_STATUS_LOCALIZA_EMPRESA, {}},
        {"record (13)", [] { InjetaArquivo(13); }, true, ERRO_PROP_LE_PROPRIEDADES, {}},
        {"end (11)", [] { InjetaArquivo(11); }, true, ERRO_PROP_FINALIZA_LEITURA, {}},
        {"end refused (11)", [] { InjetaStatus(11); }, true, ERRO_PROP_STATUS_FINALIZA_LEITURA, {}},
    };
    ConfereFalhas(casos, [](CPropriedades& propriedades) { return propriedades.AbreFilial(kEmpresa, 1, 0, 1); });
}

TEST_F(PropriedadesTeste, ACompanyWithoutItsPropertiesRecordIsRefusedByTheServer)
{
    // The server can be created and called but refuses a company that has no record, so the status
    // code is expected and not the one of a failed call.
    Sql("DELETE FROM PropriedadesEmpresa");
    CPropriedades propriedades;
    EXPECT_FALSE(propriedades.AbreFilial(kEmpresa, 1, 0, 1));
    EXPECT_EQ(propriedades.Erro(), ERRO_PROP_STATUS_ABRE_ARQUIVO);
}

TEST_F(PropriedadesTeste, ThePropertiesRecordAskedForWithoutTheServer)
{
    CPropriedades propriedades;
    PropriedadesEmpresa registro{};
    // Neither server nor company is there. The failure still sets its code, although it cannot be
    // logged.
    EXPECT_FALSE(propriedades.LeRegistroPropriedades(registro));
    EXPECT_EQ(propriedades.Erro(), ERRO_PROP_SEM_DADOS);
    EXPECT_TRUE(SitiosNoLog().empty()) << "no company yet: no folder to log into";

    // Opening the company makes the log folder known but does not create the properties-file
    // server, so the next failure has the same code and now leaves an entry.
    ASSERT_TRUE(propriedades.AbreEmpresa(kEmpresa, 1, 0, 1));
    EXPECT_FALSE(propriedades.LeRegistroPropriedadesAtual());
    EXPECT_EQ(propriedades.Erro(), ERRO_PROP_SEM_DADOS);
    EXPECT_EQ(SitiosNoLog(), (std::vector<DWORD>{LOG_PROP_SEM_SERVIDOR}));
}

TEST_F(PropriedadesTeste, ThePropertiesRecordIntoTheCallersRecord)
{
    CPropriedades propriedades;
    // With 0 the server is opened and the record is left unread, so the object's own copy stays
    // zero until someone asks for it.
    ASSERT_TRUE(propriedades.AbreFilial(kEmpresa, 1, 0, 0));
    EXPECT_EQ(propriedades.Propriedades().Mes, 0) << "read flag 0";
    // Four bytes longer than the record and filled with 0xEE, so that a write past its end changes
    // a byte that can be checked.
    std::vector<std::uint8_t> registro(sizeof(PropriedadesEmpresa) + 4, 0xEE);
    ASSERT_TRUE(propriedades.LeRegistroPropriedades(*reinterpret_cast<PropriedadesEmpresa*>(registro.data())));
    EXPECT_EQ(Em<WORD>(registro.data(), 0), kJaneiro2003);
    // The month takes bytes 0 and 1. A zero in byte 2 shows that the filler was overwritten beyond
    // the month.
    EXPECT_EQ(registro[2], 0);
    EXPECT_EQ(registro[sizeof(PropriedadesEmpresa)], 0xEE) << "182 bytes, not one more";
}

// ---- Branch property areas ------------------------------------------------------------------

TEST_F(PropriedadesTeste, BranchAreaValidAtADay)
{
    // Gives branch 2 a second area from 1 July 2023 next to the one from 1 January 2018. The area
    // in force is the latest one that starts on or before the day asked for.
    Sql("INSERT INTO PropriedadesFilial (Filial, Dia, Configuracao, Campo602, Campo604) VALUES "
        "(2, " + Dia(1, 7, 2023) + ", 1, 31, 32)");
    struct Caso {
        WORD filial;
        WORD dia;
        bool resultado;
        BYTE configuracao;
        WORD campo602;
    };
    const Caso casos[] = {
        {1, DmaDeDiaMesAno(15, 3, 2020), true, 1, 11},
        {2, DmaDeDiaMesAno(30, 6, 2023), true, 2, 21},   // before the newer area
        {2, DmaDeDiaMesAno(1, 7, 2023), true, 1, 31},    // from its first day on
        {2, DmaDeDiaMesAno(31, 12, 2017), false, 0, 0},  // before any
        {9, DmaDeDiaMesAno(15, 3, 2020), false, 0, 0},   // no such branch
    };
    CPropriedades propriedades;
    ASSERT_TRUE(propriedades.AbreFilial(kEmpresa, 1, 0, 1));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.filial << " " << caso.dia);
        PropriedadesFilial area{};
        EXPECT_EQ(propriedades.LePropriedadesFilial(caso.filial, caso.dia, area), caso.resultado);
        if (caso.resultado) {
            EXPECT_EQ(Em<BYTE>(&area, 237), caso.configuracao);
            EXPECT_EQ(Em<WORD>(&area, 602), caso.campo602);
            // The areas read here were stored with Campo604 one above Campo602 (11 and 12, 21 and
            // 22, 31 and 32), so one expected value serves for both fields.
            EXPECT_EQ(Em<WORD>(&area, 604), caso.campo602 + 1);
        } else {
            // A day before the first area and an unknown branch end alike: the server refuses the
            // selection by status.
            EXPECT_EQ(propriedades.Erro(), ERRO_PROP_STATUS_SELECIONA_FILIAL);
        }
    }

    // Into the object's area; a day outside the 16-bit window is no day.
    ASSERT_TRUE(propriedades.LePropriedadesFilialDia(2, DmaDeDiaMesAno(2, 7, 2023)));
    // 2 July 2023 lies one day after the newer area begins, so its Configuracao of 1 is expected.
    EXPECT_EQ(propriedades.AreaFilial().Configuracao, 1);
    // 2 July 2022 lies before the newer area, so the one from 2018 answers with 2.
    ASSERT_TRUE(propriedades.LePropriedadesFilialMes(2, DmaDeDiaMesAno(2, 7, 2022)));
    EXPECT_EQ(propriedades.AreaFilial().Configuracao, 2);
    // Branch 3 already has an area from 2018 with Configuracao 0. The 9 tells this new one from
    // it.
    Sql("INSERT INTO PropriedadesFilial (Filial, Dia, Configuracao) VALUES (3, 0, 9)");
    ASSERT_TRUE(propriedades.LePropriedadesFilialDia(3, 100));
    EXPECT_EQ(propriedades.AreaFilial().Configuracao, 9) << "day 100 is read as no day (0)";
}

TEST_F(PropriedadesTeste, FailuresOfTheBranchArea)
{
    // Here each failing step makes the whole reading fail, the closing one included, even though
    // the area has been read by then.
    const CasoFalha casos[] = {
        {"begin (4)", [] { InjetaArquivo(4); }, false, ERRO_PROP_INICIA_FILIAL, {}},
        {"begin refused (4)", [] { InjetaStatus(4); }, false, ERRO_PROP_STATUS_INICIA_FILIAL, {}},
        {"select (8)", [] { InjetaArquivo(8); }, false, ERRO_PROP_SELECIONA_FILIAL, {}},
        {"select refused (8)", [] { InjetaStatus(8); }, false, ERRO_PROP_STATUS_SELECIONA_FILIAL, {}},
        {"area (7)", [] { InjetaArquivo(7); }, false, ERRO_PROP_LE_FILIAL, {}},
        {"end (5)", [] { InjetaArquivo(5); }, false, ERRO_PROP_FINALIZA_FILIAL, {}},
        {"end refused (5)", [] { InjetaStatus(5); }, false, ERRO_PROP_STATUS_FINALIZA_FILIAL, {}},
    };
    // Slots that opening the properties file does not call.
    ConfereFalhas(casos, [](CPropriedades& propriedades) {
        // Must succeed with the injection already waiting. EXPECT is used because an ASSERT
        // returns no value and cannot stand in a function that returns bool.
        EXPECT_TRUE(propriedades.AbreFilial(kEmpresa, 1, 0, 1));
        PropriedadesFilial area{};
        return propriedades.LePropriedadesFilial(1, DmaDeDiaMesAno(1, 1, 2020), area);
    });

    // Without an open properties file the request is turned down under a separate code before any
    // step of the reading.
    CPropriedades semServidor;
    PropriedadesFilial area{};
    EXPECT_FALSE(semServidor.LePropriedadesFilial(1, DmaDeDiaMesAno(1, 1, 2020), area));
    EXPECT_EQ(semServidor.Erro(), ERRO_PROP_SEM_ARQUIVO_FILIAL);
}

TEST_F(PropriedadesTeste, Option25)
{
    CPropriedades semServidor;
    EXPECT_FALSE(semServidor.Opcao25(1));
    EXPECT_EQ(semServidor.Erro(), ERRO_PROP_OPCAO25);

    CPropriedades propriedades;
    ASSERT_TRUE(propriedades.AbreFilial(kEmpresa, 1, 0, 1));
    EXPECT_TRUE(propriedades.Opcao25(1));
    // A missing server, a failed call and a refusal give the same code. UltimoHResult tells the
    // last two apart: E_FAIL after a failed call, S_OK after a refusal.
    InjetaArquivo(25);
    EXPECT_FALSE(propriedades.Opcao25(1));
    EXPECT_EQ(propriedades.Erro(), ERRO_PROP_OPCAO25);
    EXPECT_EQ(propriedades.UltimoHResult(), E_FAIL);
    InjetaStatus(25);
    EXPECT_FALSE(propriedades.Opcao25(1));
    EXPECT_EQ(propriedades.UltimoHResult(), S_OK);
    EXPECT_EQ(propriedades.Erro(), ERRO_PROP_OPCAO25);
}

// ---- The user's branches ------------------------------------------------------------------------

std::vector<int> Visiveis(const DEF_FILIAIS_ATIVAS& filiais)
{
    // Lists the branches whose flag is not zero in ascending order, so the expected lists must be
    // written in that order too.
    std::vector<int> visiveis;
    for (int i = 0; i < 1000; ++i)
        if (filiais.FiliaisAtivas[i] != 0)
            visiveis.push_back(i);
    return visiveis;
}

TEST_F(PropriedadesTeste, BranchesAUserMaySee)
{
    auto grava = [this](int usuario, int unica, std::initializer_list<int> visiveis) {
        // Two hexadecimal digits for each of the 1000 flag bytes. Branch i is byte i, and its low
        // digit at 2 * i + 1 makes it 01: branch 7 sets digit 15, branch 999 the last digit, 1999.
        std::string flags(2000, '0');
        for (int i : visiveis)
            flags[2 * i + 1] = '1';
        Sql("INSERT INTO DEF_FILIAIS_ATIVAS (Usuario, iFilialUnica, FiliaisAtivas) VALUES (" +
            std::to_string(usuario) + ", " + std::to_string(unica) + ", X'" + flags + "')");
    };
    // Stored out of order and with a current branch, 9, that is not among the visible ones, so the
    // choice has to move to 5.
    grava(5, 9, {7, 5, 999});
    grava(6, 7, {});
    // 1500 lies beyond the last flag, 999, so it must not be used as an index to make the branch
    // visible.
    grava(7, 1500, {});
    grava(8, 0, {0});
    struct Caso {
        WORD usuario;
        int unica;
        std::vector<int> visiveis;
    };
    // User 1 has no row. User 8 keeps the visible flag 0, yet the current branch remains 0 because
    // the search for one passes over it.
    const Caso casos[] = {
        {1, 1, {1, 2, 3, 4}},   // no choice kept: every branch
        {5, 5, {5, 7, 999}},    // the lowest visible branch becomes the current one
        {6, 7, {7}},            // none visible: the current branch is made visible
        {7, 0, {}},             // a current branch beyond the flags names none
        {8, 0, {0}},            // flag 0 is no branch to choose
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.usuario);
        CPropriedades propriedades;
        DEF_FILIAIS_ATIVAS filiais{};
        ASSERT_TRUE(propriedades.FiliaisPermitidas(kEmpresa, caso.usuario, 0, filiais));
        EXPECT_EQ(filiais.iFilialUnica, caso.unica);
        EXPECT_EQ(Visiveis(filiais), caso.visiveis);
    }
}

TEST_F(PropriedadesTeste, FailuresOfTheBranchAccess)
{
    const CasoFalha casos[] = {
        {"creation", [] { com::InjectCreateFailure(CLSID_AcessoFiliais, 1, E_FAIL); }, false, ERRO_PROP_CRIA_ACESSO,
         {}},
        {"open (3)", [] { suite::InjectCallFailure(CLSID_AcessoFiliais, 3, 1, E_FAIL); }, false,
         ERRO_PROP_ABRE_ACESSO, {}},
        {"branches (8)", [] { suite::InjectCallFailure(CLSID_AcessoFiliais, 8, 1, E_FAIL); }, false,
         ERRO_PROP_FILIAIS_ATIVAS, {}},
    };
    ConfereFalhas(casos, [](CPropriedades& propriedades) {
        DEF_FILIAIS_ATIVAS filiais{};
        const bool resultado = propriedades.FiliaisPermitidas(kEmpresa, 1, 0, filiais);
        // Checked inside the operation because ConfereFalhas looks at the code and not at the
        // HRESULT. A failed creation must leave its result here as well.
        EXPECT_EQ(propriedades.UltimoHResult(), E_FAIL);
        return resultado;
    });
}

TEST_F(PropriedadesTeste, OneConfigurationSharedByTheCompanysBranches)
{
    const WORD dia = DmaDeDiaMesAno(1, 6, 2024);
    struct Caso {
        const char* nome;
        const char* sql;
        bool resultado;
        int unica;
        std::vector<int> visiveis;
    };
    // The branches share one configuration when exactly one of the company's leads and at least
    // one follows. The lead becomes the current branch, and lead and followers become visible. In
    // the last case branch 2 cannot be read: judged by the area of branch 1 it would be a second
    // lead and the answer would be false.
    const Caso casos[] = {
        // Branch 3 stands on its own and branch 4 is another company's: both are left out.
        {"one lead, one follower", "", true, 1, {1, 2}},
        {"two leads", "UPDATE PropriedadesFilial SET Configuracao = 1 WHERE Filial = 2", false, 0, {}},
        {"no follower", "UPDATE PropriedadesFilial SET Configuracao = 0 WHERE Filial = 2", false, 0, {}},
        {"several followers", "UPDATE PropriedadesFilial SET Configuracao = 2 WHERE Filial = 3", true, 1, {1, 2, 3}},
        // A branch whose area cannot be read is not judged by the area read before it.
        {"an unreadable area", "DELETE FROM PropriedadesFilial WHERE Filial = 2; "
                               "UPDATE PropriedadesFilial SET Configuracao = 2 WHERE Filial = 3",
         true, 1, {1, 3}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Sql("DELETE FROM PropriedadesFilial");
        // Areas of day 0 are in force on the day asked about, since no later ones exist after the
        // deletion above.
        Sql("INSERT INTO PropriedadesFilial (Filial, Dia, Configuracao) VALUES "
            "(1, 0, 1), (2, 0, 2), (3, 0, 0), (4, 0, 2)");
        if (*caso.sql)
            Sql(caso.sql);

        CPropriedades propriedades;
        ASSERT_TRUE(propriedades.AbreFilial(kEmpresa, 1, 0, 1));
        // Fills the object's area with branch 3 before the check, so there is something that the
        // check could disturb.
        ASSERT_TRUE(propriedades.LePropriedadesFilialDia(3, dia));
        const RegEmpresa empresaAntes = propriedades.Empresa();
        const PropriedadesFilial areaAntes = propriedades.AreaFilial();

        DEF_FILIAIS_ATIVAS resultado{};
        // A value no case expects, so a failed check that still writes its result is noticed.
        resultado.iFilialUnica = 77;
        EXPECT_EQ(propriedades.VerificaConfiguracaoUnica(kEmpresa, 1, 0, dia, 1, resultado), caso.resultado);
        if (caso.resultado) {
            EXPECT_EQ(resultado.iFilialUnica, caso.unica);
            EXPECT_EQ(Visiveis(resultado), caso.visiveis);
        } else {
            EXPECT_EQ(resultado.iFilialUnica, 77) << "untouched";
            EXPECT_TRUE(Visiveis(resultado).empty());
        }
        // The check reads the records of several branches, but company and area of the object must
        // be the same afterwards, byte for byte, for callers that go on using them.
        EXPECT_EQ(std::memcmp(&propriedades.Empresa(), &empresaAntes, sizeof empresaAntes), 0);
        EXPECT_EQ(std::memcmp(&propriedades.AreaFilial(), &areaAntes, sizeof areaAntes), 0);
    }
}

// ---- The log ----------------------------------------------------------------------------------

TEST_F(PropriedadesTeste, TheLogEntryAndItsExactText)
{
    // 14 June 2024, 09:05:07.042 local time.
    const auto instante = qk::test::LocalTime(2024, 6, 14, 9, 5, 7, 42);
    // A fixed time makes the entry predictable. Hours, minutes, seconds and milliseconds are
    // padded with zeros, so 09:05:07.042 becomes 090507042.
    platform::SetClockHook([instante] { return instante; });
    // An existing line shows that entries are added to the end and do not replace the file.
    WriteFile(Log(), "anterior\r\n");

    CPropriedades propriedades;
    // The company has to be open, since its folder is where the entry goes.
    ASSERT_TRUE(propriedades.AbreEmpresa(kEmpresa, 1, 0, 1));
    propriedades.GravaLog(132);
    // Above 2147483647, the largest signed 32-bit number. Printed as signed it would appear as
    // -294967296.
    propriedades.GravaLog(4000000000u);
    EXPECT_EQ(ReadFile(Log()), "anterior\r\n"
                               "[090507042 - Propriedades - 132] -> \r\n"
                               "[090507042 - Propriedades - 4000000000] -> \r\n");
}

TEST_F(PropriedadesTeste, TheLogIsWrittenOnlyWhileLogPropExists)
{
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        bool escrito;
    };
    const std::string chave = std::string("SOFTWARE\\QK Sistemas\\Empresas\\") + kEmpresa;
    const Caso casos[] = {
        {"with LogProp.log", [] {}, true},
        {"without LogProp.log", [this] { std::filesystem::remove(PastaLog() / "LogProp.log"); }, false},
        {"without the company's EF value",
         [&] {
             HKEY handle = nullptr;
             ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, chave.c_str(), 0, KEY_ALL_ACCESS, &handle), ERROR_SUCCESS);
             EXPECT_EQ(RegDeleteValue(handle, "EF"), ERROR_SUCCESS);
             RegCloseKey(handle);
         },
         false},
        // An empty value names no folder, not the process's current one.
        {"with an empty EF value", [&] { GravaRegistro(chave, "EF", ""); }, false},
    };
    const std::filesystem::path atual = std::filesystem::current_path();
    // With the marker file in the current folder, an empty EF value taken as a relative path would
    // find it and write the log here, where the last check would see it.
    std::filesystem::current_path(PastaLog());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Value, marker and log are set up again for each case because the cases before it delete
        // or change them.
        GravaRegistro(chave, "EF", PastaLog().string());
        WriteFile(PastaLog() / "LogProp.log", "");
        std::filesystem::remove(Log());
        caso.prepara();
        CPropriedades propriedades;
        ASSERT_TRUE(propriedades.AbreEmpresa(kEmpresa, 1, 0, 1));
        propriedades.GravaLog(LOG_PROP_SEM_ARQUIVO);
        EXPECT_EQ(std::filesystem::exists(Log()), caso.escrito);
    }
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(atual);
}

}   // namespace
}   // namespace qk::test
