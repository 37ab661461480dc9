// The assets posted to accounting by account (report 39): the items the run builds, seen
// through the report object over a company database made for each test.
#include "EmpresaTeste.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/reports/contas/MARltoBensContabilizadoPorConta.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IIntegracaoContabil.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IServidorPropriedades.h"
#include "platform/com/Activation.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"
#include "suite/ServidorSuite.h"

#include <string>
#include <vector>

namespace qk::test {
namespace {

const WORD kMes = MaDeMesAno(3, 2024);

// One item as a line: letter, asset, flags, day of the month, accounting account, branch,
// first, second and third accounts, entry value, amount in ten-thousandths.
std::string Linha(const ItemContabilizado& i)
{
    const RegLancamento& l = i.Lancamento;
    int dia = 0;
    DmaParaDiaMesAno(l.Data, &dia, nullptr, nullptr);
    return std::string(1, i.Letra) + " bem " + std::to_string(i.IdBem) + " f" + std::to_string(l.Flags) + " d" +
           std::to_string(dia) + " c" + std::to_string(l.Conta) + " fil" + std::to_string(l.Filial) + " " +
           std::to_string(l.ContaDebito) + "/" + std::to_string(l.ContaCredito) + "/" +
           std::to_string(l.ContaGerencial) + " h" + std::to_string(l.Historico) + " " +
           std::to_string(l.Valor.int64) + (i.Tipo == 1 ? "" : " tipo?");
}

// Branches 1 to 3, user 1 sees 1 and 2; Plano Patrimonial accounts 10 and 20 on accounting
// accounts 4 and 5.
class RltoBensContabilizado : public EmpresaTeste {
protected:
    RltoBensContabilizado()
    {
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (1, 1, 'Matriz'), (2, 2, 'Filial 2'), "
            "(3, 3, 'Filial 3')");
        std::string flags(2000, '0');
        for (int f : {1, 2})
            flags[static_cast<std::size_t>(2 * f + 1)] = '1';
        Sql("INSERT INTO DEF_FILIAIS_ATIVAS (Usuario, iFilialUnica, FiliaisAtivas) VALUES (1, 0, x'" + flags + "')");
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Tipo) VALUES ('C', 4, '1.2.3.01', 'A'), "
            "('C', 5, '1.2.3.02', 'A')");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, IdContaContabil) VALUES (10, 4), (20, 5)");
        Propriedades(0);
        CopyFixedText(relatorio_.m_contexto.rParametros.sEmpresa, kEmpresa);
        relatorio_.m_contexto.rParametros.hUsuario = 1;
        relatorio_.m_dataCalculo = kMes;
    }

    void Propriedades(DWORD atributos)
    {
        Sql("DELETE FROM RegPropriedades");
        Sql("INSERT INTO RegPropriedades (Atributos) VALUES (" + std::to_string(atributos) + ")");
    }

    // A value record of the month: day, base (0 VO .. 5 VS), branch, account, second account,
    // amount, asset, flags.
    void Valor(int dia, int base, int filial, int conta, int segunda, long long valor, int bem, int atributos = 0,
               WORD mes = 0)
    {
        ++valores_;
        const WORD ma = mes != 0 ? mes : kMes;
        int m = 0, a = 0;
        MaParaMesAno(ma, &m, &a);
        Sql("INSERT INTO RegEntradaBem (IdCalculo, Mes, Data, Tipo, Filial, ContaPatrimonial, ContaGerencial, "
            "Valores_0, IdBem, Atributos) VALUES (" +
            std::to_string(valores_) + ", " + std::to_string(kMes) + ", " + std::to_string(DmaDeDiaMesAno(dia, m, a)) +
            ", " + std::to_string(base << 8) + ", " + std::to_string(filial) + ", " + std::to_string(conta) + ", " +
            std::to_string(segunda) + ", " + std::to_string(valor) + ", " + std::to_string(bem) + ", " +
            std::to_string(atributos) + ")");
    }

    // A posting link: options, bases, account, code, +28, +52, kind, branch, flag byte; and
    // its first integration entry (value, form, use; none when use is negative).
    void Vinculo(int opcoes, int bases, int conta, const std::string& codigo, int debito, int credito, int tipo,
                 int filial, int indicador = 0, int valorEntrada = 41, int forma = 0, int usa = 1)
    {
        ++vinculos_;
        Sql("INSERT INTO RegVinculoContabil (Ordem, Id, Opcoes, Bases, ContaPatrimonial, Codigo, Contas1_3, "
            "Contas2_3, TipoValor, Filial, Indicador) VALUES (" +
            std::to_string(vinculos_) + ", " + std::to_string(50 + vinculos_) + ", " + std::to_string(opcoes) + ", " +
            std::to_string(bases) + ", " + std::to_string(conta) + ", '" + codigo + "', " + std::to_string(debito) +
            ", " + std::to_string(credito) + ", " + std::to_string(tipo) + ", " + std::to_string(filial) + ", " +
            std::to_string(indicador) + ")");
        if (usa >= 0)
            Sql("INSERT INTO RegEntradaIntegracao (Codigo, Ordem, Valor, Forma, Usa) VALUES ('" + codigo + "', 1, " +
                std::to_string(valorEntrada) + ", " + std::to_string(forma) + ", " + std::to_string(usa) + ")");
    }

    std::vector<std::string> Itens()
    {
        std::vector<std::string> linhas;
        for (const ItemContabilizado& i : relatorio_.Itens())
            linhas.push_back(Linha(i));
        return linhas;
    }

    CMARltoBensContabilizadoPorConta relatorio_;
    int valores_ = 0;
    int vinculos_ = 0;
};

// A month without value records: true, no item.
TEST_F(RltoBensContabilizado, AMonthWithoutValueRecordsBuildsNothing)
{
    Vinculo(0, 1, 10, "L1", 100, 200, 1, 0);
    Valor(5, 0, 1, 10, 0, 10000, 7, 0, MaDeMesAno(2, 2024));
    Sql("UPDATE RegEntradaBem SET Mes = " + std::to_string(MaDeMesAno(2, 2024)));
    EXPECT_TRUE(relatorio_.Imprime());
    EXPECT_TRUE(relatorio_.Itens().empty());
}

// A kind-1 link of every branch takes, per visible branch, that branch's records of its
// account that it admits (VO and AD with flags 0x02); LT, CE, VS, flag 0x08, another account,
// another month and an invisible branch give none.
TEST_F(RltoBensContabilizado, AKindOneLinkTakesTheAdmittedRecordsOfEachVisibleBranch)
{
    Vinculo(0x02 | 0x04, 0x02, 10, "L1", 100, 200, 1, 0);
    Valor(9, 1, 2, 10, 0, 5000, 8);
    Valor(5, 0, 1, 10, 0, 10000, 7);
    Valor(6, 2, 1, 10, 0, 11111, 7);           // LT
    Valor(6, 4, 1, 10, 0, 22222, 7);           // CE
    Valor(6, 5, 1, 10, 0, 33333, 7);           // VS
    Valor(6, 0, 1, 10, 0, 44444, 7, 0x08);     // excluded
    Valor(6, 0, 1, 20, 0, 55555, 7);           // another account
    Valor(6, 0, 3, 10, 0, 66666, 7);           // a branch the user does not see
    Valor(6, 0, 1, 10, 0, 77777, 7, 0, MaDeMesAno(4, 2024));   // dated in another month
    Valor(2, 0, 1, 10, 0, -300, 9);
    EXPECT_TRUE(relatorio_.Imprime());
    EXPECT_EQ(Itens(), (std::vector<std::string>{
                           "C bem 9 f15 d2 c0 fil1 100/200/0 h41 -300",
                           "C bem 7 f15 d5 c0 fil1 100/200/0 h41 10000",
                           "C bem 8 f15 d9 c0 fil2 100/200/0 h41 5000",
                       }));
}

struct CasoVinculo {
    const char* nome;
    int opcoes, bases, tipo, filial, forma, usa;
    std::vector<std::string> esperado;
};
void PrintTo(const CasoVinculo& c, std::ostream* os)
{
    *os << c.nome;
}

class VinculosDoMes : public RltoBensContabilizado, public ::testing::WithParamInterface<CasoVinculo> {};

// Records VO (branch 1), AD (branch 2), LT (branch 1), DE (branch 2) of account 10.
TEST_P(VinculosDoMes, TheLinksRulesDecideTheItems)
{
    const CasoVinculo& c = GetParam();
    Vinculo(c.opcoes, c.bases, 10, "L1", 100, 200, c.tipo, c.filial, 0, 41, c.forma, c.usa);
    Valor(1, 0, 1, 10, 0, 100, 1);
    Valor(2, 1, 2, 10, 0, 200, 2);
    Valor(3, 2, 1, 10, 0, 300, 3);
    Valor(4, 3, 2, 10, 0, 400, 4);
    EXPECT_TRUE(relatorio_.Imprime());
    EXPECT_EQ(Itens(), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, VinculosDoMes,
    ::testing::Values(
        CasoVinculo{"allBases", 0, 0x01, 1, 0, 0, 1,
                    {"C bem 1 f9 d1 c0 fil1 100/200/0 h41 100", "C bem 3 f9 d3 c0 fil1 100/200/0 h41 300",
                     "C bem 2 f9 d2 c0 fil2 100/200/0 h41 200", "C bem 4 f9 d4 c0 fil2 100/200/0 h41 400"}},
        CasoVinculo{"lt", 0, 0x04, 1, 0, 0, 1, {"C bem 3 f9 d3 c0 fil1 100/200/0 h41 300"}},
        CasoVinculo{"deOfBranchTwo", 0, 0x08, 1, 2, 0, 1, {"C bem 4 f9 d4 c0 fil2 100/200/0 h41 400"}},
        CasoVinculo{"ceAndVsAdmitNothing", 0, 0x30, 1, 0, 0, 1, {}},
        CasoVinculo{"kindTwo", 0, 0x01, 2, 0, 0, 1, {}},
        CasoVinculo{"kindSeven", 0, 0x01, 7, 0, 0, 1, {}},
        CasoVinculo{"entryNotUsed", 0, 0x01, 1, 0, 0, 2, {}},
        CasoVinculo{"noEntry", 0, 0x01, 1, 0, 0, -1, {}},
        CasoVinculo{"branchThreeUnseen", 0, 0x01, 1, 3, 0, 1, {}}),
    [](const auto& info) { return std::string(info.param.nome); });

// With the entry's form 6 and no account at +52, a VO or AD record is split by its asset's
// parts; an LT record is not.
TEST_F(RltoBensContabilizado, ARecordIsSplitByTheAssetsParts)
{
    Vinculo(0, 0x01, 10, "L1", 100, 0, 1, 0, 0, 41, 6);
    Sql("INSERT INTO RegParcelaBem (Ordem, Id, IdBem, Conta, Valor) VALUES (1, 31, 7, 301, 6000), "
        "(2, 32, 7, 302, 3000), (3, 33, 7, 303, 1000), (1, 34, 8, 309, 1)");
    Valor(5, 1, 1, 10, 0, 10000, 7);
    Valor(6, 2, 1, 10, 0, 500, 7);
    EXPECT_TRUE(relatorio_.Imprime());
    EXPECT_EQ(Itens(), (std::vector<std::string>{
                           "C bem 7 f9 d5 c0 fil1 100/301/0 h41 6000",
                           "C bem 7 f9 d5 c0 fil1 100/302/0 h41 3000",
                           "C bem 7 f9 d5 c0 fil1 100/303/0 h41 1000",
                           "C bem 7 f9 d6 c0 fil1 100/0/0 h41 500",
                       }));
}

struct CasoGerencial {
    const char* nome;
    DWORD propriedades;
    std::vector<std::string> esperado;
};
void PrintTo(const CasoGerencial& c, std::ostream* os)
{
    *os << c.nome;
}

class ItensGerenciais : public RltoBensContabilizado, public ::testing::WithParamInterface<CasoGerencial> {};

// A link with option 0x02: records with a second account and a positive amount get 'G' items
// before their 'C' item, on the accounting account of the link's account (4), by the
// properties' flags A and B; the link's own bits stay for the next record.
TEST_P(ItensGerenciais, ManagerialItemsComeBeforeTheirRecord)
{
    Propriedades(GetParam().propriedades);
    Vinculo(0x02, 0x01, 10, "L1", 100, 200, 1, 0);
    Valor(1, 0, 1, 10, 9, 100, 1);
    Valor(2, 0, 1, 10, 9, 0, 2);     // no amount
    Valor(3, 0, 1, 10, 0, 300, 3);   // no second account
    Valor(4, 1, 1, 10, 8, 400, 4);
    EXPECT_TRUE(relatorio_.Imprime());
    EXPECT_EQ(Itens(), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, ItensGerenciais,
    ::testing::Values(
        CasoGerencial{"none",
                      0,
                      {"G bem 1 f11 d1 c4 fil1 100/200/9 h0 100", "C bem 1 f11 d1 c0 fil1 100/200/0 h41 100",
                       "C bem 2 f11 d2 c0 fil1 100/200/0 h41 0", "C bem 3 f11 d3 c0 fil1 100/200/0 h41 300",
                       "G bem 4 f11 d4 c4 fil1 100/200/8 h0 400", "C bem 4 f11 d4 c0 fil1 100/200/0 h41 400"}},
        CasoGerencial{"flagA",
                      0x8000000,
                      {"G bem 1 f11 d1 c4 fil1 100/200/9 h0 100", "G bem 1 f15 d1 c4 fil1 100/200/9 h0 100",
                       "C bem 1 f11 d1 c0 fil1 100/200/0 h41 100", "C bem 2 f11 d2 c0 fil1 100/200/0 h41 0",
                       "C bem 3 f11 d3 c0 fil1 100/200/0 h41 300", "G bem 4 f11 d4 c4 fil1 100/200/8 h0 400",
                       "G bem 4 f15 d4 c4 fil1 100/200/8 h0 400", "C bem 4 f11 d4 c0 fil1 100/200/0 h41 400"}},
        CasoGerencial{"flagB",
                      0x4000000,
                      {"C bem 1 f11 d1 c0 fil1 100/200/0 h41 100", "C bem 2 f11 d2 c0 fil1 100/200/0 h41 0",
                       "C bem 3 f11 d3 c0 fil1 100/200/0 h41 300", "C bem 4 f11 d4 c0 fil1 100/200/0 h41 400"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// A positive answer of the second Plano Patrimonial server's read: the message, no 'G' item,
// the 'C' item all the same.
TEST_F(RltoBensContabilizado, AnUnreadableAccountShowsTheMessageAndMakesNoManagerialItem)
{
    Vinculo(0x02, 0x01, 10, "L1", 100, 200, 1, 0);
    Valor(1, 0, 1, 10, 9, 100, 1);
    std::vector<std::string> mensagens;
    platform::SetMessageBoxHook([&](const std::string&, const std::string& texto, UINT) {
        mensagens.push_back(texto);
        return IDOK;
    });
    suite::InjectCallFailure(CLSID_PlanoPatrimonial, 16, 1, 1);
    EXPECT_TRUE(relatorio_.Imprime());
    platform::SetMessageBoxHook({});
    EXPECT_EQ(mensagens, std::vector<std::string>{"Erro na leitura do Plano Patrimonial."});
    EXPECT_EQ(Itens(), std::vector<std::string>{"C bem 1 f11 d1 c0 fil1 100/200/0 h41 100"});
}

// A kind-3 link with its flag byte set whose entries cannot be read: false, no item.
TEST_F(RltoBensContabilizado, UnreadableEntriesOfAFlaggedKindThreeLinkAreFalse)
{
    Vinculo(0, 0x01, 10, "L1", 100, 200, 1, 0);
    Vinculo(0, 0x01, 10, "L3", 100, 200, 3, 0, 1);
    Valor(1, 0, 1, 10, 0, 100, 1);
    suite::InjectCallFailure(CLSID_IntegracaoContabil, 13, 1, E_FAIL);
    EXPECT_FALSE(relatorio_.Imprime());
    EXPECT_TRUE(relatorio_.Itens().empty());
}

// A server that cannot be created or opened, or the properties server: false.
TEST_F(RltoBensContabilizado, AServerThatCannotBeReachedIsFalse)
{
    Vinculo(0, 0x01, 10, "L1", 100, 200, 1, 0);
    Valor(1, 0, 1, 10, 0, 100, 1);
    for (const CLSID* clsid : {&CLSID_ArquivoCalculo, &CLSID_VinculosContabeis, &CLSID_ServidorPropriedades}) {
        com::InjectCreateFailure(*clsid, 1, REGDB_E_CLASSNOTREG);
        CMARltoBensContabilizadoPorConta r;
        r.m_contexto = relatorio_.m_contexto;
        r.m_dataCalculo = kMes;
        EXPECT_FALSE(r.Imprime());
        EXPECT_TRUE(r.Itens().empty());
    }
    suite::InjectCallFailure(CLSID_IntegracaoContabil, 3, 1, E_FAIL);
    EXPECT_FALSE(relatorio_.Imprime());
    CMARltoBensContabilizadoPorConta semEmpresa;
    EXPECT_FALSE(semEmpresa.Imprime());
}

// The list grows by 100 when its count reaches its room; no item is lost.
TEST(ItensContabilizados, TheListGrowsByAHundredWhenFull)
{
    CMARltoBensContabilizadoPorConta r;
    EXPECT_EQ(r.Capacidade(), 200u);
    for (std::uint32_t i = 1; i <= 300; ++i) {
        RegLancamento l{};
        l.Valor.int64 = i;
        r.AdicionaItem(1, 'C', i, l);
        if (i == 199) {
            EXPECT_EQ(r.Capacidade(), 200u);
        }
        if (i == 200) {
            EXPECT_EQ(r.Capacidade(), 300u);
        }
    }
    EXPECT_EQ(r.Capacidade(), 400u);
    ASSERT_EQ(r.Itens().size(), 300u);
    for (std::uint32_t i = 0; i < 300; ++i) {
        EXPECT_EQ(r.Itens()[i].IdBem, i + 1);
        const std::int64_t valor = r.Itens()[i].Lancamento.Valor.int64;   // a packed field
        EXPECT_EQ(valor, static_cast<std::int64_t>(i + 1));
    }
}

// The value records' order: branch, account unsigned, date.
TEST(ItensContabilizados, ValueRecordsSortByBranchAccountAndDate)
{
    const auto valor = [](WORD filial, DWORD conta, WORD data) {
        RegEntradaBem v{};
        v.Filial = filial;
        v.ContaPatrimonial = conta;
        v.Data = data;
        return v;
    };
    using R = CMARltoBensContabilizadoPorConta;
    EXPECT_TRUE(R::ComparaValorMes(valor(1, 4294967295u, 1), valor(2, 1, 1)));
    EXPECT_TRUE(R::ComparaValorMes(valor(1, 1, 9), valor(1, 4294967295u, 1)));
    EXPECT_TRUE(R::ComparaValorMes(valor(1, 1, 1), valor(1, 1, 2)));
    EXPECT_FALSE(R::ComparaValorMes(valor(1, 1, 1), valor(1, 1, 1)));
}

}   // namespace
}   // namespace qk::test
