// A report reads one state of the company: a change committed by another connection while the
// report runs is wholly in what it hands over or wholly out of it (or the report is not
// handed over, saying why), and that connection's commit is not held up by the report.
#include "ListagemDemo.h"

#include "idl/suite/IBens.h"
#include "suite/ServidorSuite.h"
#include "tools/cliente/ClienteRelatorio.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>
#include <string>

namespace qk::test {
namespace {

class LeituraConsistente : public ListagemDemo {
protected:
    ~LeituraConsistente() override { suite::ClearCallFailures(); }

    // The demo's layout `nome` printed in the process as the client prints it.
    cliente::ResultadoPedido Imprime(const std::string& nome, std::string& impresso)
    {
        const demo::LayoutDemo* layout = nullptr;
        for (const auto& l : demo::kLayoutsDemo)
            if (nome == l.nome)
                layout = &l;
        EXPECT_NE(layout, nullptr) << nome;
        if (!layout)
            return {};
        WriteFile(relatorios_ / layout->nome, layout->texto());
        cliente::PedidoRelatorio pedido;
        std::istringstream texto(demo::TextoPedido(*layout));
        cliente::LePedido(pedido, texto, nome);
        impresso.clear();
        return cliente::ExecutaPedido(*gerador_, pedido, [&](std::string_view trecho) {
            impresso += trecho;
            return true;
        });
    }

    // A commit of another connection, as another process makes it: every description changes.
    int Commit() const
    {
        sqlite3* banco = nullptr;
        int resultado = sqlite3_open((demo_.path() / "suite.db").c_str(), &banco);
        if (resultado == SQLITE_OK) {
            sqlite3_busy_timeout(banco, 10000);
            resultado = sqlite3_exec(banco, "UPDATE RegBem SET Descricao = Descricao || ' NOVO'", nullptr, nullptr,
                                     nullptr);
        }
        sqlite3_close(banco);
        return resultado;
    }
};

struct CommitNoMeio {
    const char* layout;
    int slot;       // of the asset server: the commit comes before its call number `chamada`
    int chamada;
};
void PrintTo(const CommitNoMeio& c, std::ostream* os)
{
    *os << c.layout << " slot " << c.slot << " call " << c.chamada;
}

class CommitDuranteORelatorio : public LeituraConsistente, public ::testing::WithParamInterface<CommitNoMeio> {};

TEST_P(CommitDuranteORelatorio, ImprimeTudoAntesOuTudoDepoisOuNaoEntrega)
{
    std::string antes;
    ASSERT_EQ(Imprime(GetParam().layout, antes).situacao, cliente::Situacao::Impresso);
    ASSERT_EQ(antes.find(" NOVO"), std::string::npos);

    int commit = -1;
    suite::InjectCallAction(CLSID_Bens, GetParam().slot, GetParam().chamada, [&] { commit = Commit(); });
    std::string durante;
    const cliente::ResultadoPedido r = Imprime(GetParam().layout, durante);
    // The writer got in while the report was open: its commit ran inside a call of the report.
    ASSERT_EQ(commit, SQLITE_OK) << "the injected commit did not run or failed";

    std::string depois;
    ASSERT_EQ(Imprime(GetParam().layout, depois).situacao, cliente::Situacao::Impresso);
    ASSERT_NE(depois, antes);

    if (r.situacao == cliente::Situacao::NaoImpresso) {
        EXPECT_EQ(r.mensagem, "Os dados da empresa foram alterados durante a emiss\xE3o: o relat\xF3rio n\xE3o foi "
                              "emitido. Emita-o novamente.");
        return;
    }
    ASSERT_EQ(r.situacao, cliente::Situacao::Impresso) << r.mensagem;
    // The emission time is the same fixed clock in every print.
    EXPECT_TRUE(durante == antes || durante == depois) << "a mix of the two states:\n" << durante;
}

INSTANTIATE_TEST_SUITE_P(Demo, CommitDuranteORelatorio,
                         ::testing::Values(CommitNoMeio{"CP0022BensSimples.rel", 10, 10},
                                           CommitNoMeio{"CP0008PlanoBens.rel", 10, 10},
                                           CommitNoMeio{"CP0002Bens.rel", 10, 10},
                                           CommitNoMeio{"CP0019Ficha.rel", 10, 1}));

}   // namespace
}   // namespace qk::test
