// The stand-ins of the entries file server and of the accounting integration server, and the
// company's relationship table of QKCN_Filial.
#include "EmpresaTeste.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IIntegracaoContabil.h"
#include "idl/suite/ILancamentos.h"
#include "idl/suite/IQKCN_Filial.h"
#include "suite/ServidorSuite.h"

#include <array>
#include <string>
#include <vector>

namespace qk::test {
namespace {

const WORD kDez = MaDeMesAno(12, 2024);

class LancamentosSuite : public EmpresaTeste {
protected:
    LancamentosSuite()
    {
        const std::string dez = std::to_string(DmaDeDiaMesAno(10, 12, 2024));
        const std::string nov = std::to_string(DmaDeDiaMesAno(10, 11, 2024));
        // File A: entry 5 with its lines 3 and 4 ahead of it, entry 6 of November.
        Sql("INSERT INTO RegLancamento (Arquivo, Ordem, Lancamento, Id, Data, ContaGerencial, Valor) VALUES "
            "('A', 1, 5, 3, " + dez + ", 21, 1), ('A', 2, 5, 4, " + dez + ", 22, 2), ('A', 3, 0, 5, " + dez +
            ", 0, 3), ('A', 4, 0, 6, " + nov + ", 0, 4), ('B', 1, 0, 5, " + dez + ", 0, 9)");
    }

    com::ComPtr<ILancamentos> Arquivo(const char* nome)
    {
        auto l = Cria<ILancamentos>(CLSID_Lancamentos);
        EXPECT_EQ(l->Abre(Bstr(kEmpresa), 1), S_OK);
        EXPECT_EQ(l->NomeiaArquivo(Bstr(nome)), S_OK);
        EXPECT_EQ(l->AbreArquivo(), S_OK);
        return l;
    }

    static std::vector<DWORD> Ids(ILancamentos& l, DWORD n)
    {
        std::vector<DWORD> ids(n);
        EXPECT_EQ(l.LeIds(n, ids.data()), S_OK);
        return ids;
    }
};

// The month's selection keeps the file's order (lines ahead of their entry); slot 28 gives an
// entry's lines from the id of the entry or of any of its lines.
TEST_F(LancamentosSuite, SelectionsOfTheMonthTheFileAndAnEntrysLines)
{
    auto l = Arquivo("A");
    DWORD n = 0;
    ASSERT_EQ(l->QuantidadeMes(&n, kDez), S_OK);
    EXPECT_EQ(Ids(*l, n), (std::vector<DWORD>{3, 4, 5}));
    ASSERT_EQ(l->QuantidadeArquivo(&n), S_OK);
    EXPECT_EQ(Ids(*l, n), (std::vector<DWORD>{3, 4, 5, 6}));
    for (DWORD id : {3u, 4u, 5u}) {
        ASSERT_EQ(l->QuantidadeGerenciais(0, 1, 0, 0, id, &n), S_OK);
        EXPECT_EQ(Ids(*l, n), (std::vector<DWORD>{3, 4})) << id;
    }
    ASSERT_EQ(l->QuantidadeGerenciais(0, 1, 0, 0, 6, &n), S_OK);
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(l->QuantidadeGerenciais(0, 1, 0, 0, 99, &n), S_OK);
    EXPECT_EQ(n, 0u);
}

// A rewrite changes the posting fields only, in the named file, also while it is closed,
// and persists; slot 6 clears the key unless a posting is still held under it.
TEST_F(LancamentosSuite, WritesPersistWhileClosedAndTouchOnlyThePostingFields)
{
    auto l = Arquivo("A");
    RegLancamento r{};
    ASSERT_EQ(l->LeLancamento(5, &r), S_OK);
    r.Chave = 1283;
    r.ResultadoGerencial = 16;
    r.Valor.int64 = 777;
    ASSERT_EQ(l->FechaArquivo(), S_OK);
    ASSERT_EQ(l->GravaLancamento(5, &r), S_OK);
    EXPECT_EQ(l->GravaLancamento(77, &r), E_FAIL);

    auto outro = Arquivo("A");
    RegLancamento lido{};
    ASSERT_EQ(outro->LeLancamento(5, &lido), S_OK);
    EXPECT_EQ(DWORD{lido.Chave}, 1283u);
    EXPECT_EQ(DWORD{lido.ResultadoGerencial}, 16u);
    EXPECT_EQ(lido.Valor.int64, 3) << "the amount is the asset module's";
    ASSERT_EQ(Arquivo("B")->LeLancamento(5, &lido), S_OK);
    EXPECT_EQ(DWORD{lido.Chave}, 0u) << "another file's entry of the same id";

    Sql("INSERT INTO RegIntegracaoContabil (Codigo, Mes) VALUES (1283, 1)");
    ASSERT_EQ(outro->EstornaLancamento(5), S_OK);
    ASSERT_EQ(outro->LeLancamento(5, &lido), S_OK);
    EXPECT_EQ(DWORD{lido.Chave}, 1283u) << "a posting still held keeps its key";
    Sql("DELETE FROM RegIntegracaoContabil");
    ASSERT_EQ(outro->EstornaLancamento(5), S_OK);
    ASSERT_EQ(outro->LeLancamento(5, &lido), S_OK);
    EXPECT_EQ(DWORD{lido.Chave}, 0u);
    EXPECT_EQ(DWORD{lido.ResultadoGerencial}, 16u) << "the codes stay";
}

class IntegracaoSuite : public EmpresaTeste {
protected:
    IntegracaoSuite()
    {
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (1, 1, 'Matriz')");
        Sql("INSERT INTO RegEmpresa (Filial, MesIntegracao) VALUES (1, " + std::to_string(MaDeMesAno(11, 2024)) + ")");
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Tipo) VALUES ('C', 11, '1.1', 'A'), "
            "('C', 12, '2.1', 'A'), ('C', 13, '1', 'T')");
        Sql("INSERT INTO RegHistorico (Codigo, Texto) VALUES (7, 'Compra')");
    }

    static RegIntegracaoContabil Lancamento()
    {
        RegIntegracaoContabil l{};
        l.Valor.int64 = 1000000;
        l.Filial = 1;
        l.Data = DmaDeDiaMesAno(10, 12, 2024);
        l.ContaDebito = 11;
        l.ContaCredito = 12;
        return l;
    }
};

// Each rule of the entry's check, with the code it rejects with.
TEST_F(IntegracaoSuite, RejectionsFromTheCompanysData)
{
    struct Caso {
        const char* nome;
        void (*muda)(RegIntegracaoContabil&);
        HRESULT esperado;
    } casos[] = {
        {"valid", [](RegIntegracaoContabil&) {}, S_OK},
        {"zero amount", [](RegIntegracaoContabil& l) { l.Valor.int64 = 0; }, REJEICAO_VALOR_ZERO},
        {"branch 0", [](RegIntegracaoContabil& l) { l.Filial = 0; }, REJEICAO_FILIAL_ZERO},
        {"unknown branch", [](RegIntegracaoContabil& l) { l.Filial = 2; }, REJEICAO_FILIAL_INEXISTENTE},
        {"same accounts", [](RegIntegracaoContabil& l) { l.ContaCredito = 11; }, REJEICAO_DEBITO_IGUAL_CREDITO},
        {"unknown debit", [](RegIntegracaoContabil& l) { l.ContaDebito = 99; }, REJEICAO_DEBITO_NAO_CADASTRADO},
        {"title debit", [](RegIntegracaoContabil& l) { l.ContaDebito = 13; }, REJEICAO_DEBITO_NAO_ANALITICO},
        {"unknown credit", [](RegIntegracaoContabil& l) { l.ContaCredito = 99; }, REJEICAO_CREDITO_NAO_CADASTRADO},
        {"title credit", [](RegIntegracaoContabil& l) { l.ContaCredito = 13; }, REJEICAO_CREDITO_NAO_ANALITICO},
        {"unknown history", [](RegIntegracaoContabil& l) { l.Historico = 8; }, REJEICAO_HISTORICO},
        {"known history", [](RegIntegracaoContabil& l) { l.Historico = 7; }, S_OK},
        {"blocked month", [](RegIntegracaoContabil& l) { l.Data = DmaDeDiaMesAno(30, 11, 2024); }, REJEICAO_BLOQUEIO},
    };
    auto integracao = Aberto<IIntegracaoContabil>(CLSID_IntegracaoContabil);
    for (const Caso& c : casos) {
        RegIntegracaoContabil l = Lancamento();
        c.muda(l);
        EXPECT_EQ(integracao->Contabiliza(ORIGEM_PATRIMONIO, &l, 0), c.esperado) << c.nome;
    }
}

// The apportionment must sum to the amount on its side; a posting persists by its key with
// its apportionment until reversed.
TEST_F(IntegracaoSuite, PostingsPersistByKeyWithTheirApportionmentUntilReversed)
{
    auto integracao = Aberto<IIntegracaoContabil>(CLSID_IntegracaoContabil);
    std::array<ItemRateioGerencial, 2> itens{};
    itens[0].Valor.int64 = 600000;
    itens[0].Conta = 11;
    itens[1].Valor.int64 = 300000;
    itens[1].Conta = 11;
    const RegIntegracaoContabil l = Lancamento();
    ASSERT_EQ(integracao->RateioGerencial(ORIGEM_PATRIMONIO, 2, itens.data()), S_OK);
    EXPECT_EQ(integracao->Contabiliza(ORIGEM_PATRIMONIO, &l, 0), REJEICAO_SOMA_DEBITO);
    const ChaveIntegracao chave{1283, kDez};
    EXPECT_EQ(integracao->GravaChave(ORIGEM_PATRIMONIO, &chave, 0, 1), E_UNEXPECTED) << "nothing posted";

    itens[1].Valor.int64 = 400000;
    ASSERT_EQ(integracao->RateioGerencial(ORIGEM_PATRIMONIO, 2, itens.data()), S_OK);
    ASSERT_EQ(integracao->Contabiliza(ORIGEM_PATRIMONIO, &l, 1), S_OK);
    ASSERT_EQ(integracao->GravaChave(ORIGEM_PATRIMONIO, &chave, 0, 1), S_OK);

    auto outra = Aberto<IIntegracaoContabil>(CLSID_IntegracaoContabil);
    ASSERT_EQ(outra->Estorna(ChaveIntegracao{77, kDez}), S_OK) << "no posting under the key: nothing to do";
    ASSERT_EQ(outra->Estorna(chave), S_OK);
    // Reversed: a second reversal finds nothing and the key can be recorded again only after
    // a new posting.
    EXPECT_EQ(outra->GravaChave(ORIGEM_PATRIMONIO, &chave, 0, 1), E_UNEXPECTED);
}

// Slot 16: the company's relationships in order, the rest of the table empty slots.
TEST_F(IntegracaoSuite, TheRelationshipTableInOrderWithEmptySlotsAfterIt)
{
    Sql("INSERT INTO RelacionamentoContaGerencial (Ordem, ContaContabil, ContaGerencial, Filial) VALUES "
        "(2, 12, 22, 1), (1, 11, 21, 0)");
    auto filial = Aberto<IQKCN_Filial>(CLSID_QKCN_Filial);
    std::array<RelacionamentoContaGerencial, MAX_RELACIONAMENTOS> tabela;
    tabela.fill(RelacionamentoContaGerencial{9, 9, 9, {}});
    ASSERT_EQ(filial->LeRelacionamentoGerencial(MAX_RELACIONAMENTOS, tabela.data()), S_OK);
    EXPECT_EQ(DWORD{tabela[0].ContaContabil}, 11u);
    EXPECT_EQ(DWORD{tabela[1].ContaGerencial}, 22u);
    EXPECT_EQ(WORD{tabela[1].Filial}, 1);
    EXPECT_EQ(DWORD{tabela[2].ContaContabil}, 0u);
    EXPECT_EQ(DWORD{tabela[99].ContaGerencial}, 0u);
}

}   // namespace
}   // namespace qk::test
