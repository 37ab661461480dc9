// The special depreciation rates of a run over the stand-ins: the rate in effect at a month,
// the dated list up to a month, the account's defaults and rates, and the failures of the
// initialisation.
#include "tests/support/EmpresaTeste.h"

#include "ZTCPGeradorS/data/TrataTxEspecial.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"

#include <functional>
#include <string>
#include <vector>

namespace qk::test {
namespace {

// The two flags below are bits of Atributos that open the two passes over the rates: the first, on
// the asset, for its own records, the second, on the account, for the account's.
constexpr DWORD kBem = 7;
constexpr DWORD kConta = 30;
constexpr DWORD kBemComTaxas = 0x800000;
constexpr DWORD kContaComTaxas = 0x2;

// Tests insert their rate rows before Inicializa, which loads them; the account row is already
// there from the constructor. The account is looked up again when a question is asked, so a later
// UPDATE or DELETE of it shows without a new Inicializa.
class TrataTxEspecialTeste : public EmpresaTeste {
protected:
    TrataTxEspecialTeste()
    {
        // The account's defaults 10, 20, 30 (rates 1 to 3).
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, Taxa1, Taxa2, Taxa3) VALUES (" +
            std::to_string(kConta) + ", " + std::to_string(kContaComTaxas) + ", 10, 20, 30)");
    }

    // A rate record: id, owner, month, in force or not, rate 1 (rates 2 to 4 derived from it).
    void Taxa(int id, DWORD dono, WORD mes, float taxa1, bool emVigor = true)
    {
        // With taxa1 1.5 the row holds 1.5, 2.5, 3.5 and 4.5, so a wrong column shows as a wrong
        // number. The 1024 in Atributos marks the rate as in force; a row with 0 is passed over.
        Sql("INSERT INTO RegTaxaEspecial (IdTaxa, Mes, Atributos, IdDono, Taxa1, Taxa2, Taxa3, Taxa4) VALUES (" +
            std::to_string(id) + ", " + std::to_string(mes) + ", " + (emVigor ? "1024" : "0") + ", " +
            std::to_string(dono) + ", " + std::to_string(taxa1) + ", " + std::to_string(taxa1 + 1) + ", " +
            std::to_string(taxa1 + 2) + ", " + std::to_string(taxa1 + 3) + ")");
    }

    static RegBem Bem(DWORD atributos = kBemComTaxas)
    {
        RegBem bem{};
        bem.Atributos = atributos;
        bem.IdBem = kBem;
        bem.ContaPatrimonial = kConta;
        return bem;
    }

    bool Inicializa()
    {
        const bool ok = taxas_.Inicializa(kEmpresa, 1, 0);
        taxas_.SetBem(Bem());
        return ok;
    }

    static std::vector<std::pair<WORD, float>> Entradas(const ListaTaxasEspeciais& lista)
    {
        std::vector<std::pair<WORD, float>> v;
        // emplace_back takes references; the braces pass temporary copies, so no reference to a
        // field of the record is formed.
        for (const auto& e : lista.entradas)
            v.emplace_back(WORD{e.Mes}, float{e.Taxa1});
        return v;
    }

    CTrataTxEspecial taxas_;
};

TEST_F(TrataTxEspecialTeste, TheRateInEffectIsTheAssetsEarliestNotBeforeTheMonth)
{
    Taxa(1, kBem, 2100, 1.5f);
    Taxa(2, kBem, 2110, 2.5f);
    Taxa(3, kBem, 2105, 3.5f);
    Taxa(4, kBem, 2103, 9.5f, false);   // not in force
    Taxa(5, kBem + 1, 2104, 7.5f);      // another asset's
    ASSERT_TRUE(Inicializa());
    struct Caso {
        WORD mes;
        float taxa1, taxa2, taxa4;
    };
    // Month 2100 finds its own record. Month 2101 passes over 2103, not in force, and 2104,
    // another asset's, and lands on 2105 with 3.5; month 2106 goes on to 2110 with 2.5.
    for (const Caso& c : {Caso{2100, 1.5f, 2.5f, 4.5f}, Caso{2101, 3.5f, 4.5f, 6.5f}, Caso{2106, 2.5f, 3.5f, 5.5f}}) {
        SCOPED_TRACE(c.mes);
        // Rate 4 starts at -1 and must still come back as the record's, taxa1 + 3: a record that
        // is found overwrites non-zero outputs, unlike the defaults below. The null passed for
        // rate 3 is skipped.
        float t1 = 0, t2 = 0, t4 = -1;
        taxas_.PegaTaxa(c.mes, &t1, &t2, nullptr, &t4);
        EXPECT_FLOAT_EQ(t1, c.taxa1);
        EXPECT_FLOAT_EQ(t2, c.taxa2);
        EXPECT_FLOAT_EQ(t4, c.taxa4);
    }
    // After the last record: the account's defaults fill the zero outputs, rate 4 and a
    // caller's non-zero rate stay.
    float t1 = 0, t2 = 5, t3 = 0, t4 = -1;
    taxas_.PegaTaxa(2111, &t1, &t2, &t3, &t4);
    EXPECT_FLOAT_EQ(t1, 10);
    EXPECT_FLOAT_EQ(t2, 5);
    EXPECT_FLOAT_EQ(t3, 30);
    EXPECT_FLOAT_EQ(t4, -1);
}

TEST_F(TrataTxEspecialTeste, TheListHoldsTheRatesUpToTheMonthAndTheAssetsWinOverTheAccounts)
{
    Taxa(1, kConta, 2103, 40.0f);
    Taxa(2, kBem, 2103, 1.0f);
    Taxa(3, kConta, 2101, 41.0f);
    Taxa(4, kBem, 2102, 2.0f);
    Taxa(5, kBem, 2104, 3.0f);            // after the month
    Taxa(6, kConta, 2100, 42.0f, false);  // not in force
    ASSERT_TRUE(Inicializa());
    ListaTaxasEspeciais lista;
    taxas_.ListaTaxas(2103, lista);
    // Month 2103 has both 40 from the account and 1 from the asset, and the asset's stays as the
    // single entry. The account's 2101 has no rival and is kept, placed by month before the
    // asset's 2102.
    EXPECT_EQ(Entradas(lista), (std::vector<std::pair<WORD, float>>{{2101, 41.0f}, {2102, 2.0f}, {2103, 1.0f}}));
    EXPECT_FLOAT_EQ(float{lista.entradas[0].Taxa4}, 44.0f);
}

TEST_F(TrataTxEspecialTeste, TheFlagsOfTheAssetAndOfItsAccountChooseThePasses)
{
    Taxa(1, kConta, 2101, 41.0f);
    Taxa(2, kBem, 2102, 2.0f);
    ASSERT_TRUE(taxas_.Inicializa(kEmpresa, 1, 0));
    ListaTaxasEspeciais lista;
    // Without its bit the asset's 2102 record stays loaded but is not listed.
    taxas_.SetBem(Bem(0));
    taxas_.ListaTaxas(2110, lista);
    EXPECT_EQ(Entradas(lista), (std::vector<std::pair<WORD, float>>{{2101, 41.0f}})) << "account only";

    // Both bits are now clear. The list still holds the entry of the call before, so the empty
    // result shows that ListaTaxas starts the list afresh and gives its array back.
    Sql("UPDATE RegContaPatrimonial SET Atributos = 0");
    taxas_.ListaTaxas(2110, lista);
    EXPECT_TRUE(lista.entradas.empty());
    EXPECT_EQ(lista.entradas.capacity(), 0u) << "an empty list holds no array";

    // An account that cannot be read gives neither defaults nor rates.
    Sql("DELETE FROM RegContaPatrimonial");
    taxas_.SetBem(Bem());
    taxas_.ListaTaxas(2110, lista);
    EXPECT_EQ(Entradas(lista), (std::vector<std::pair<WORD, float>>{{2102, 2.0f}}));
    float t1 = 0;
    // Month 2103 lies after the asset's last record, the case where the defaults would fill a zero
    // output; with the account gone, t1 stays 0.
    taxas_.PegaTaxa(2103, &t1, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(t1, 0);
}

TEST_F(TrataTxEspecialTeste, TwentyOneRatesGrowTheListOnceAndComeSortedByMonth)
{
    // Months run down from 2200 to 2180, the reverse of the order expected in the list.
    for (int i = 0; i < 21; ++i)
        Taxa(i + 1, kBem, static_cast<WORD>(2200 - i), static_cast<float>(i));
    ASSERT_TRUE(Inicializa());
    ListaTaxasEspeciais lista;
    taxas_.ListaTaxas(2200, lista);
    ASSERT_EQ(lista.Quantidade(), 21);
    EXPECT_EQ(lista.entradas.capacity(), 40u);
    for (std::size_t i = 1; i < lista.entradas.size(); ++i)
        EXPECT_LT(WORD{lista.entradas[i - 1].Mes}, WORD{lista.entradas[i].Mes});
}

TEST_F(TrataTxEspecialTeste, OwnerIdsCompareUnsignedAndEqualOnesKeepTheServersOrder)
{
    RegTaxaEspecial a{}, b{};
    // As a signed number 0x80000000 would be negative and sort before 1; unsigned it is the
    // larger, hence 1.
    a.IdDono = 0x80000000u;
    b.IdDono = 1;
    EXPECT_EQ(CTrataTxEspecial::ComparaTaxa(a, b), 1);
    EXPECT_EQ(CTrataTxEspecial::ComparaTaxa(b, a), -1);
    EXPECT_EQ(CTrataTxEspecial::ComparaTaxa(a, a), 0);

    Taxa(1, 0x80000000u, 2100, 1.0f);
    Taxa(2, kBem, 2101, 2.0f);
    Taxa(3, kBem, 2100, 3.0f);
    ASSERT_TRUE(Inicializa());
    ASSERT_EQ(taxas_.Quantidade(), 3u);
    const auto& lidas = taxas_.Taxas();
    ASSERT_EQ(lidas.size(), 4u) << "a zeroed record after the last";
    // Owner 7 comes before 0x80000000 although its rows went in later. Its 2101 stays ahead of its
    // 2100, since the sort looks at the owner and not at the month.
    EXPECT_FLOAT_EQ(lidas[0].Taxa1, 2.0f);
    EXPECT_FLOAT_EQ(lidas[1].Taxa1, 3.0f);
    EXPECT_EQ(lidas[2].IdDono + 0, 0x80000000u);
    EXPECT_EQ(lidas[3].IdDono + 0, 0u);
}

TEST_F(TrataTxEspecialTeste, FailuresOfTheInitialisationLeaveNothingToAnswer)
{
    Taxa(1, kBem, 2100, 1.5f);
    struct Caso {
        const char* nome;
        std::function<void()> falha;
        bool resultado;
    };
    // A failed count passes for an empty table, hence its true; the other failures make Inicializa
    // return false. Either way the loop below expects the same empty answers.
    const Caso casos[] = {
        {"Plano Patrimonial not created", [] { com::InjectCreateFailure(CLSID_PlanoPatrimonial, 1, E_FAIL); }, false},
        {"Plano Patrimonial open", [] { suite::InjectCallFailure(CLSID_PlanoPatrimonial, 19, 1, E_FAIL); }, false},
        {"special rates not created", [] { com::InjectCreateFailure(CLSID_TaxasEspeciais, 1, E_FAIL); }, false},
        {"special rates open", [] { suite::InjectCallFailure(CLSID_TaxasEspeciais, 8, 1, E_FAIL); }, false},
        {"count", [] { suite::InjectCallFailure(CLSID_TaxasEspeciais, 15, 1, E_FAIL); }, true},
        {"records", [] { suite::InjectCallFailure(CLSID_TaxasEspeciais, 29, 1, E_FAIL); }, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CTrataTxEspecial taxas;
        c.falha();
        EXPECT_EQ(taxas.Inicializa(kEmpresa, 1, 0), c.resultado);
        EXPECT_EQ(taxas.Quantidade(), 0u);
        taxas.SetBem(Bem());
        float t1 = -3;
        // Month 2000 comes before the record of 2100, so a loaded table would have answered 1.5.
        taxas.PegaTaxa(2000, &t1, nullptr, nullptr, nullptr);
        EXPECT_FLOAT_EQ(t1, -3) << "no defaults either";
        ListaTaxasEspeciais lista;
        // One filler entry tells a list left alone from one emptied, as an initialised object does
        // when it finds nothing.
        lista.entradas.push_back({1, 1, 1, 1, 1});
        taxas.ListaTaxas(2200, lista);
        EXPECT_EQ(lista.Quantidade(), 1) << "the list left as it was";
    }
    // No record at all: true, and nothing to answer.
    Sql("DELETE FROM RegTaxaEspecial");
    CTrataTxEspecial vazio;
    EXPECT_TRUE(vazio.Inicializa(kEmpresa, 1, 0));
    EXPECT_EQ(vazio.Quantidade(), 0u);
}

}   // namespace
}   // namespace qk::test
