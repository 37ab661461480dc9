/*
 * Prints the texts recorded for an asset through one band of a layout and compares the printed
 * file with the expected lines. The fixture stores three texts, has a generator read a one-item
 * layout and starts a CImpressao on a copy of its context. The tests then take a CImprimeTextosBem
 * through Conecta, Imprime and Desconecta. Impresso comes last where it is used, since it ends the
 * printing before it reads the file.
 */
#include "ZTCPGeradorS/print/ImprimeTextosBem.h"

#include "EmpresaTeste.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "platform/com/Activation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using qk::test::EmpresaTeste;

struct SoltaImprimeTextosBem {
    void operator()(CZTCPGerador* objeto) const { objeto->Release(); }
};

class ImprimeTextosBemTest : public EmpresaTeste {
protected:
    ImprimeTextosBemTest()
    {
        // Order 2 goes in before order 1, and key 8 has a text too, so the result shows both the
        // sort and the selection by key.
        Sql("INSERT INTO RegTextoBem (ChaveBem, Ordem, Texto) VALUES "
            "(7, 2, 'segunda linha'), (7, 1, 'primeira linha'), (8, 1, 'de outro bem')");
        qk::test::GravaRegistro("SOFTWARE\\QK Sistemas", "Relatorios", pasta_.str());
        void* interface = nullptr;
        EXPECT_EQ(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface), S_OK);
        gerador_.reset(static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface)));
        gerador_->DefineFlagsLeitor(1, 0, 0);
        gerador_->Memorias().AlocaAcumuladores();
        // Band 22: the text of variable 2350 (the record's text, +10) in 20 columns.
        const auto caminho = pasta_ / "CPTST1.rel";
        qk::test::WriteFile(caminho, "*p|10|20|r|p\n"
                                     "C|2350|texto||22|1|1|4||||20|1|20|||||||||||||||\n");
        EXPECT_TRUE(gerador_->LeLayout(caminho.string())) << gerador_->Memorias().sMsgErro;
        // The copy is made after LeLayout because it carries the layout's tables; the file
        // settings below reach the printing through SetContexto.
        auto contexto = gerador_->Contexto();
        contexto.rRelatorio.lCriarArquivo = 1;
        std::memcpy(contexto.rRelatorio.sNomeMetodo, "TST1", 4);
        impressao_.SetContexto(contexto);
        EXPECT_TRUE(impressao_.Inicia(true));
    }

    std::string Impresso()
    {
        impressao_.Finaliza();
        std::string texto = qk::test::ReadFile(gerador_->Memorias().sArquivoImpresso);
        std::string linhas;
        std::size_t inicio = 0;
        for (auto fim = texto.find('\n'); fim != std::string::npos; fim = texto.find('\n', inicio)) {
            std::string linha = texto.substr(inicio, fim - inicio);
            // A line of blanks gives npos, and npos + 1 wraps to 0, so the whole line is erased
            // and then skipped.
            linha.erase(linha.find_last_not_of(' ') + 1);
            if (!linha.empty())
                linhas += linha + "|";
            inicio = fim + 1;
        }
        return linhas;
    }

    qk::test::TempDir pasta_;
    std::unique_ptr<CZTCPGerador, SoltaImprimeTextosBem> gerador_;
    // Declared last so that it is destroyed first, while the generator whose context it uses is
    // still alive.
    CImpressao impressao_;
};

}   // namespace

TEST_F(ImprimeTextosBemTest, OneBandPerTextInTheServersOrder)
{
    CImprimeTextosBem textos(&impressao_, 22);
    ASSERT_EQ(textos.Conecta(kEmpresa, 1, 0), 0);
    EXPECT_TRUE(textos.Imprime(7));
    EXPECT_TRUE(textos.Imprime(9));   // no texts: nothing printed
    textos.Desconecta();
    EXPECT_FALSE(textos.Imprime(8));   // disconnected
    EXPECT_EQ(Impresso(), "primeira linha|segunda linha|");
}

TEST_F(ImprimeTextosBemTest, ACreationFailureLeavesItUnconnected)
{
    CImprimeTextosBem textos(&impressao_, 22);
    EXPECT_FALSE(textos.Imprime(7));   // before Conecta
    qk::com::InjectCreateFailure(CLSID_TextosBem, 1, RPC_S_SERVER_UNAVAILABLE_HR);
    EXPECT_EQ(textos.Conecta(kEmpresa, 1, 0), 1);
    EXPECT_EQ(hrUltimo, RPC_S_SERVER_UNAVAILABLE_HR);
    EXPECT_FALSE(textos.Imprime(7));
    EXPECT_EQ(Impresso(), "");
}

TEST_F(ImprimeTextosBemTest, AnOpenFailureGivesOne)
{
    CImprimeTextosBem textos(&impressao_, 22);
    // An unknown company gives the same 1 as a failed creation.
    EXPECT_EQ(textos.Conecta("SEMEMPRESA", 1, 0), 1);
}
