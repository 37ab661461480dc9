// The account reports read the rows they sum once per request: every movement item of the
// period (and of the month before it) is read from the special rates server once, and no
// transaction is read from the transactions server twice, however many lines and months sum
// them.
#include "tests/support/ValorSql.h"
#include "ListagemDemo.h"
#include "PedidoDemo.h"

#include "idl/suite/ITaxasEspeciais.h"
#include "idl/suite/ITransacoes.h"
#include "suite/ServidorSuite.h"
#include "tools/RelatoriosDemo.h"
#include "tools/cliente/ClienteRelatorio.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace qk::test {
namespace {

// Slots of the reads counted.
constexpr int kLeMovimento = 13;    // special rates server: one movement item
constexpr int kLeTransacao = 3;     // transactions server: one transaction

class LeiturasDasSomas : public ListagemDemo, public ::testing::WithParamInterface<const char*> {
protected:
    ~LeiturasDasSomas() override { suite::ClearCallFailures(); }

    // The demo's layout `nome` printed in the process as the client prints it.
    cliente::ResultadoPedido Imprime(const std::string& nome)
    {
        const auto pedido = PedidoDaDemo(relatorios_, nome);
        if (!pedido)
            return {};
        return cliente::ExecutaPedido(*gerador_, *pedido, [](std::string_view) { return true; });
    }

    // Counts every call of `slot` of `classe` from now on: each call counted injects the
    // counting of the next one.
    void Conta(const CLSID& classe, int slot, int& contador)
    {
        suite::InjectCallAction(classe, slot, 0, [this, classe, slot, &contador] {
            ++contador;
            Conta(classe, slot, contador);
        });
    }

    long long Escalar(const std::string& sql) const
    {
        return ValorSql(demo_.path() / "suite.db", sql);
    }
};

// The demo's requests sum January to December 2024: the items of December 2023 to December
// 2024 are read.
TEST_P(LeiturasDasSomas, CadaLinhaSomadaELidaUmaVez)
{
    const WORD dezembro2023 = 12 * (2023 - 1848) + 12;
    const WORD dezembro2024 = 12 * (2024 - 1848) + 12;
    const long long itens = Escalar("SELECT count(*) FROM RegMovimentoBem WHERE Mes BETWEEN " +
                                    std::to_string(dezembro2023) + " AND " + std::to_string(dezembro2024));
    const long long transacoes = Escalar("SELECT count(*) FROM RegTransacao");
    const long long todosItens = Escalar("SELECT count(*) FROM RegMovimentoBem");
    ASSERT_GT(itens, 0);
    ASSERT_GT(transacoes, 0);

    int itensLidos = 0;
    int transacoesLidas = 0;
    Conta(CLSID_TaxasEspeciais, kLeMovimento, itensLidos);
    Conta(CLSID_Transacoes, kLeTransacao, transacoesLidas);
    const cliente::ResultadoPedido r = Imprime(GetParam());
    suite::ClearCallFailures();
    ASSERT_EQ(r.situacao, cliente::Situacao::Impresso) << r.mensagem;

    EXPECT_EQ(itensLidos, itens);
    // Each transaction at most once; a write-off scan may also end at one id that does not
    // exist, at most once per item.
    EXPECT_LE(transacoesLidas, transacoes + todosItens);
}

INSTANTIATE_TEST_SUITE_P(Contas, LeiturasDasSomas,
                         ::testing::Values("CP0027Composicao.rel", "CP0027ComposicaoGerencial.rel",
                                           "CP0028ContasNivel.rel", "CP0030ContaGerencial.rel",
                                           "CP0030GerencialConta.rel"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string nome = info.param;
                             return nome.substr(0, nome.find('.'));
                         });

}   // namespace
}   // namespace qk::test
