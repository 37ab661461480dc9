// The properties-file server's stand-in: the company's record, the branch areas by day, and
// the injection of its status words.
#include "EmpresaTeste.h"

#include "framework/DiaMesAno.h"
#include "idl/suite/IPropriedadesArquivo.h"
#include "suite/ServidorSuite.h"

#include <vector>

namespace qk::test {
namespace {

// Drives the properties-file server through its two kinds of answer: the call result and the
// status words written through pointers. The usual path is open, start a reading, locate or
// select, read the record, then finish. For branches, the selection made by day decides which area
// is read, and finishing discards it. The last test injects failures and status words to fix their
// precedence, their counts and how they are cleared.
class PropriedadesArquivo : public EmpresaTeste {
protected:
    PropriedadesArquivo()
    {
        Sql("INSERT INTO PropriedadesEmpresa (Mes) VALUES (2100)");
        // Branch 1 has two areas, starting on 1 January 2020 and 1 January 2023. The first stores
        // 602 and 604 in the members at those same byte offsets, so a shifted field is easy to
        // recognise.
        Sql("INSERT INTO PropriedadesFilial (Filial, Dia, Configuracao, Campo602, Campo604) VALUES "
            "(1, " + std::to_string(DmaDeDiaMesAno(1, 1, 2020)) + ", 1, 602, 604), "
            "(1, " + std::to_string(DmaDeDiaMesAno(1, 1, 2023)) + ", 2, 0, 0)");
    }

    // Checks the call result alone and leaves the status word to the test, because an open can
    // succeed as a call and still report a missing file.
    com::ComPtr<IPropriedadesArquivo> Abre(WORD& status)
    {
        auto arquivo = Cria<IPropriedadesArquivo>(CLSID_PropriedadesArquivo);
        EXPECT_EQ(arquivo->Abre(&status, Bstr(kEmpresa), 1, 0, 0), S_OK);
        return arquivo;
    }

    // 99 is a value no test expects from the server, so a word that was never written stands out.
    WORD status_ = 99;
    DWORD status2_ = 99;
};

TEST_F(PropriedadesArquivo, OpenAnswersWhetherTheCompanyKeepsItsPropertiesRecord)
{
    WORD status = 99;
    Abre(status);
    EXPECT_EQ(status, 0);

    Sql("DELETE FROM PropriedadesEmpresa");
    // Even with the file reported absent, the instance counts as open: the next call answers with
    // a status word, not with an error for an unopened server.
    auto arquivo = Abre(status);
    EXPECT_EQ(status, kStatusArquivoAusente);
    EXPECT_EQ(arquivo->LocalizaEmpresa(&status_, &status2_), S_OK);
    EXPECT_EQ(status_, kStatusChaveAusente);
    PropriedadesEmpresa registro{};
    EXPECT_EQ(arquivo->LePropriedadesEmpresa(&registro), E_FAIL);
}

TEST_F(PropriedadesArquivo, TheCompanysRecordIs182BytesWritten)
{
    WORD status = 0;
    auto arquivo = Abre(status);
    EXPECT_EQ(arquivo->IniciaLeitura(&status_, &status2_), S_OK);
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(status2_, 0u);
    EXPECT_EQ(arquivo->LocalizaEmpresa(&status_, &status2_), S_OK);
    EXPECT_EQ(status_, 0);
    // Eight spare bytes filled with 0xEE show where writing stops. Byte 181, the last of the 182,
    // becomes zero and byte 182 keeps its filling.
    std::vector<std::uint8_t> registro(sizeof(PropriedadesEmpresa) + 8, 0xEE);
    ASSERT_EQ(arquivo->LePropriedadesEmpresa(reinterpret_cast<PropriedadesEmpresa*>(registro.data())), S_OK);
    EXPECT_EQ(Em<WORD>(registro.data(), 0), 2100);
    EXPECT_EQ(registro[181], 0);
    EXPECT_EQ(registro[182], 0xEE);
    EXPECT_EQ(arquivo->FinalizaLeitura(&status_, &status2_), S_OK);
    EXPECT_EQ(status_, 0);
}

TEST_F(PropriedadesArquivo, TheBranchAreaValidAtTheDayIsSelectedThenRead)
{
    WORD status = 0;
    auto arquivo = Abre(status);
    std::vector<std::uint8_t> area(sizeof(PropriedadesFilial) + 4, 0xEE);
    auto* destino = reinterpret_cast<PropriedadesFilial*>(area.data());
    EXPECT_EQ(arquivo->LePropriedadesFilial(destino), E_FAIL) << "nothing selected";

    struct Caso {
        WORD dia;
        WORD status;
        BYTE configuracao;
    };
    // The area chosen is the latest one starting on or before the day. 31/12/2019 precedes both
    // and finds none, 31/12/2022 still gets the first, and 1/1/2023 already gets the second.
    const Caso casos[] = {
        {DmaDeDiaMesAno(31, 12, 2019), kStatusChaveAusente, 0},
        {DmaDeDiaMesAno(1, 1, 2020), 0, 1},
        {DmaDeDiaMesAno(31, 12, 2022), 0, 1},
        {DmaDeDiaMesAno(1, 1, 2023), 0, 2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.dia);
        ASSERT_EQ(arquivo->IniciaLeituraFilial(&status_, &status2_), S_OK);
        ASSERT_EQ(arquivo->SelecionaFilial(&status_, &status2_, 1, caso.dia), S_OK);
        EXPECT_EQ(status_, caso.status);
        if (caso.status != 0) {
            EXPECT_EQ(arquivo->LePropriedadesFilial(destino), E_FAIL);
            continue;
        }
        ASSERT_EQ(arquivo->LePropriedadesFilial(destino), S_OK);
        EXPECT_EQ(area[237], caso.configuracao);
        EXPECT_EQ(area[sizeof(PropriedadesFilial)], 0xEE) << "2202 bytes, not one more";
        ASSERT_EQ(arquivo->FinalizaLeituraFilial(&status_, &status2_), S_OK);
        EXPECT_EQ(arquivo->LePropriedadesFilial(destino), E_FAIL) << "the end of the reading drops the selection";
    }
    // The previous round ended its reading, and this selection works without starting a new one. 1
    // June 2021 falls in the first area, the one with the marked fields.
    ASSERT_EQ(arquivo->SelecionaFilial(&status_, &status2_, 1, DmaDeDiaMesAno(1, 6, 2021)), S_OK);
    ASSERT_EQ(arquivo->LePropriedadesFilial(destino), S_OK);
    EXPECT_EQ(Em<WORD>(area.data(), 602), 602);
    EXPECT_EQ(Em<WORD>(area.data(), 604), 604);
}

TEST_F(PropriedadesArquivo, InjectedStatusWordsAndTheirOrderWithInjectedResults)
{
    WORD status = 0;
    auto arquivo = Abre(status);
    // Queues the words 3 and 7 for the next two calls of method 10, which is IniciaLeitura.
    suite::InjectCallStatus(CLSID_PropriedadesArquivo, 10, 2, 3, 7);
    suite::InjectCallFailure(CLSID_PropriedadesArquivo, 10, 1, E_FAIL);
    EXPECT_EQ(arquivo->IniciaLeitura(&status_, &status2_), E_FAIL) << "the injected result first";
    EXPECT_EQ(status_, 99) << "a failed call writes nothing";
    // Both queued answers are still available, so the call that failed did not use one up. The
    // third call goes back to zero.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(arquivo->IniciaLeitura(&status_, &status2_), S_OK);
        EXPECT_EQ(status_, 3);
        EXPECT_EQ(status2_, 7u);
    }
    EXPECT_EQ(arquivo->IniciaLeitura(&status_, &status2_), S_OK);
    EXPECT_EQ(status_, 0);

    suite::InjectCallStatus(CLSID_PropriedadesArquivo, 25, 1, 5, 0);
    suite::ClearCallFailures();
    EXPECT_EQ(arquivo->Opcao(1, &status_, &status2_), S_OK);
    EXPECT_EQ(status_, 0) << "cleared with the call failures";

    // An open that answers injected words opens nothing.
    suite::InjectCallStatus(CLSID_PropriedadesArquivo, 3, 1, 8, 0);
    auto outro = Cria<IPropriedadesArquivo>(CLSID_PropriedadesArquivo);
    // The call result is S_OK even though the open did not take place. A caller has to check the
    // status word too, or the next call fails as it does below.
    EXPECT_EQ(outro->Abre(&status, Bstr(kEmpresa), 1, 0, 0), S_OK);
    EXPECT_EQ(status, 8);
    EXPECT_EQ(outro->LocalizaEmpresa(&status_, &status2_), suite::kServidorNaoAberto);
}

}   // namespace
}   // namespace qk::test
