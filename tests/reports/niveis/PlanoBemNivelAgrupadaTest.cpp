// The chart-level asset report (reports 8 and 9): the grouped listing, one line per asset
// code, and its failures.
#include "PlanoBemNivelTeste.h"

namespace qk::test {
namespace {

// ---- The grouped listing --------------------------------------------------------------------

// Records of asset codes in the loader's order (code, value base, addition). Under the debit
// account 1: code A (VO 100,00 and AD 20,00; species 101, branch 2, location 1, January 2024,
// managerial account 2) and code B (VO 30,00; no species, branch 1, location 2, February 2024,
// no managerial account). Under the credit account 2: code C (VO 50,00, credit; species 101,
// branch 1, location 2, managerial account 3).
class Agrupada : public PlanoBemNivel {
protected:
    Agrupada()
    {
        Sql("DELETE FROM RegBem");
        Sql("INSERT INTO RegContaParalela (Plano, IdConta, Descricao1, Descricao2) VALUES ('G', 3, 'Paralela fab', 'PF')");
        filtro_.Agrupa = 1;
        filtro_.mParam_Sort[0] = 1;
        filtro_.mParam_Sort[1] = 3;
        filtro_.mParam_Sort[2] = 4;
        Registro(1, "A", 0, 1000000);
        Registro(2, "A", 1, 200000);
        Registro(3, "B", 0, 300000, "Especie = 0, Filial = 1, Local = 2, ContaGerencial = 0, DataAquisicao = " +
                                        DiaPlanoBemNivel(3, 2, 2024));
        Registro(4, "C", 0, 500000, "ContaPatrimonial = 2, Filial = 1, Local = 2, ContaGerencial = 3, Atributos = " +
                                        std::to_string((1u << 30) | 1u));
    }

    // A record of value base `base` (0 VO, 1 AD, 2 LT) and original value `valor`, under account
    // 1 with A's keys unless `ajuste` (SQL assignments) says otherwise.
    void Registro(int id, const std::string& codigo, int base, long valor, const std::string& ajuste = "")
    {
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Adicao, Especie, ContaPatrimonial, ContaGerencial, "
            "Filial, Planta, Local, DataAquisicao, Descricao, ValoresProprios_0, IndicadorCredito) VALUES (" +
            std::to_string(id) + ", '" + codigo + "', 1, " + std::to_string(base << 8) + ", 0, 101, 1, 2, 2, 7, 1, " +
            DiaPlanoBemNivel(15, 1, 2024) + ", 'Bem " + codigo + "', " + std::to_string(valor) + ", 65535)");
        if (!ajuste.empty())
            Sql("UPDATE RegBem SET " + ajuste + " WHERE IdBem = " + std::to_string(id));
    }

    // The grouped run of report `numero` through the dispatcher; the error word it left.
    Marcas Lista(std::int16_t numero, const std::string& layout = kListaAgrupada)
    {
        std::int16_t erro = -1;
        const auto linhas = Roda(numero, layout, [&](CMAPPlanoBemNivel& r) {
            nErroRelatorio = 0;
            const std::int32_t impresso = numero == 8 ? r.ImprimeContabilAgrupado() : r.ImprimeGerencialAgrupado();
            erro = nErroRelatorio;
            return impresso;
        });
        erro_ = erro;
        return linhas;
    }

    // The listing's layout with the value base of the line after its value.
    static inline const std::string kListaAgrupada =
        kLista.substr(0, kLista.find("*a|")) + ItemLayoutTeste(500, 2, 17, 11, 2) + "*a|1\n";
    std::int16_t erro_ = -1;
};

// The representative of a group: the first VO record among the adjacent records of its code,
// else the first of them.
TEST(BuscaRepresentante, TheFirstValorOriginalAmongTheCodesAdjacentRecords)
{
    struct Caso {
        const char* nome;
        std::vector<std::pair<const char*, WORD>> registros;   // code, value-base word
        std::size_t posicao;
        std::int32_t representante;
    };
    const Caso casos[] = {
        {"VO after AD", {{"A", 0x100}, {"A", 0}, {"A", 0x200}}, 0, 1},
        {"no VO", {{"A", 0x100}, {"A", 0x200}}, 0, 0},
        {"the first of two VO records", {{"A", 0x100}, {"A", 0x01}, {"A", 0}}, 0, 1},
        {"another code between", {{"A", 0}, {"B", 0}, {"A", 0x100}}, 2, 2},
        {"the group began before the record", {{"B", 0}, {"A", 0x100}, {"A", 0x200}}, 2, 1},
        {"letter case", {{"a", 0}, {"A", 0x100}}, 1, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CMAPPlanoBemNivel relatorio;
        for (const auto& [codigo, tipo] : c.registros) {
            RegBem bem{};
            CopyFixedText(bem.CodBem, codigo);
            bem.Tipo = tipo;
            bem.IdBem = static_cast<DWORD>(Estado(relatorio).m_bensDaConta.size() + 1);
            Estado(relatorio).m_bensDaConta.push_back(bem);
        }
        RegBem representante{};
        const std::string codigo = c.registros[c.posicao].first;
        EXPECT_EQ(relatorio.BuscaRepresentante(codigo, c.posicao, &representante), c.representante);
        const DWORD id = representante.IdBem;
        EXPECT_EQ(id, static_cast<DWORD>(c.representante + 1));
    }
}

// What each break kind adds to the grouped listing of the accounting chart: a total at every
// change and at the end of each account, whatever its values.
const CasoQuebra kQuebrasAgrupadas[] = {
    {0, {}, {}, {}},
    {1, {"Q> *** Total da Espécie   0101   Moveis     120"}, {"Q> *** Total da Espécie                     30"},
     {"Q> *** Total da Espécie   0101   Moveis     50"}},
    {2, {"Q> *** Total da Filial    42     Filial     120"}, {"Q> *** Total da Filial    1      Matriz     30"},
     {"Q> *** Total da Filial    1      Matriz     50"}},
    {3, {"Q> *** Total do Mês       01/24  01/24      120"}, {"Q> *** Total do Mês       02/24  02/24      30"},
     {"Q> *** Total do Mês       01/24  01/24      50"}},
    {4, {"Q> *** Total do Local     REC    Recepção   120"}, {"Q> *** Total do Local     OFI    Oficina    30"},
     {"Q> *** Total do Local     OFI    Oficina    50"}},
};

TEST_F(Agrupada, TheAccountingRunPrintsOneLinePerCodeWithBreaksLevelTotalsAndNoBand99)
{
    for (const CasoQuebra& c : kQuebrasAgrupadas) {
        SCOPED_TRACE(c.quebra);
        filtro_.ordem_quebra = c.quebra;
        EXPECT_EQ(Lista(8), Junta({{"H> 1.2.01   Moveis", "B> A   120      VO"}, c.conta1, {"B> B   30       VO"}, c.fim1,
                                   {"T> *** Total da Conta     1.2.01   150", "H> 1.2.02   Veiculos",
                                    "B> C   50       VO"},
                                   c.fim2, {"T> *** Total da Conta     1.2.02   50", "F>"}}));
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
        EXPECT_EQ(erro_, 0);
    }
}

// B has no managerial account: the managerial chart lists A under 01.01 and C under 01.02.
TEST_F(Agrupada, TheManagerialRunListsTheCodesUnderTheirManagerialAccounts)
{
    filtro_.ordem_quebra = 2;
    EXPECT_EQ(Lista(9), (Marcas{"H> 01.01     Ger :  G21", "B> A   120      VO",
                                "Q> *** Total da Filial    42     Filial     120", "T> *** Total do Gerencial 01.01    120",
                                "H> 01.02     Ger :  G22", "B> C   50       VO",
                                "Q> *** Total da Filial    1      Matriz     50", "T> *** Total do Gerencial 01.02    50",
                                "F>"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
    EXPECT_EQ(erro_, 0);
}

// The sums of a group, with the records' own values (calcul 0): added by the same nature as the
// representative's, subtracted by another; a group without a VO record represented by its
// first record; another VO record of the code adds nothing; codes that differ in letter case,
// and records of one code that are not adjacent, are groups of their own.
TEST_F(Agrupada, AGroupSumsItsOtherValueBasesIntoItsRepresentative)
{
    const std::string credito = "Atributos = " + std::to_string((1u << 30) | 1u);
    struct Caso {
        const char* nome;
        std::function<void()> registros;   // besides B and C
        Marcas linhas;                     // of account 1
        std::array<WORD, 3> ordem{1, 3, 4};
    };
    const Caso casos[] = {
        {"VO, AD and LT", [&] { Registro(5, "A", 2, 50000); }, {"B> A   125      VO", "B> B   30       VO"}},
        {"an LT record of the other nature", [&] { Registro(5, "A", 2, 50000, credito); },
         {"B> A   115      VO", "B> B   30       VO"}},
        {"no VO record", [&] { Sql("UPDATE RegBem SET Tipo = 512 WHERE IdBem = 1"); },
         {"B> A   120      AD", "B> B   30       VO"}},
        {"a second VO record", [&] { Registro(5, "A", 0, 70000, "Adicao = 1"); },
         {"B> A   120      VO", "B> B   30       VO"}},
        {"letter case", [&] { Registro(5, "a", 0, 70000); }, {"B> A   120      VO", "B> B   30       VO", "B> a   7        VO"}},
        // By value base first: A's AD record comes after B's VO record.
        {"not adjacent", {}, {"B> A   100      VO", "B> B   30       VO", "B> A   20       AD"}, {3, 1, 4}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("DELETE FROM RegBem WHERE IdBem = 5");
        Sql("UPDATE RegBem SET Tipo = 256 WHERE IdBem = 2");
        Sql("UPDATE RegBem SET Tipo = 0 WHERE IdBem = 1");
        if (c.registros)
            c.registros();
        for (std::size_t i = 0; i < 3; ++i)
            filtro_.mParam_Sort[i] = c.ordem[i];
        const Marcas linhas = Lista(8);
        ASSERT_GT(linhas.size(), c.linhas.size());
        EXPECT_EQ(Marcas(linhas.begin(), linhas.begin() + static_cast<std::ptrdiff_t>(c.linhas.size() + 1)),
                  Junta({{"H> 1.2.01   Moveis"}, c.linhas}));
    }
}

// With calcul 1 the group's calculated values collect in the representative's record: its
// value at byte 114 (variable 1087) stays its own. Records of the code elsewhere in the list are
// another group, with its own sums only.
TEST_F(Agrupada, WithCalculatedValuesTheGroupSumsThemAtItsRepresentative)
{
    Registro(5, "A", 2, 0, "Atributos = " + std::to_string((1u << 30) | 1u));
    // IdBem, 1070, 1071, 1087.
    const std::array<std::array<long, 4>, 5> valores = {{{1, 1000000, 100000, 70000},
                                                          {2, 200000, 20000, 30000},
                                                          {3, 300000, 0, 0},
                                                          {4, 500000, 0, 0},
                                                          {5, 50000, 10000, 10000}}};
    for (const auto& [id, original, depreciacao, taxa] : valores)
        Sql("INSERT INTO RegValoresCalculados (IdBem, Mes, Var1070, Var1071, Var1087) VALUES (" + std::to_string(id) +
            ", " + std::to_string(kMarco2024PlanoBemNivel) + ", " + std::to_string(original) + ", " + std::to_string(depreciacao) +
            ", " + std::to_string(taxa) + ")");
    filtro_.calcul = 1;
    const std::string layout = TextoLayoutTeste(1, "V>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 3) +
                               ItemLayoutTeste(1070, 2, 8, 16, 8) + ItemLayoutTeste(1071, 2, 17, 16, 8) +
                               ItemLayoutTeste(1087, 2, 26, 16, 8) + ItemLayoutTeste(500, 2, 35, 11, 2) + "*a|1\n";
    EXPECT_EQ(Lista(8, layout), (Marcas{"V> A   115      11       7        VO", "V> B   30       0        0        VO",
                                        "V> C   50       0        0        VO"}));
    // By value base first: A's VO record, then B's, then A's AD and LT records, a group of
    // their own represented by the AD record.
    filtro_.mParam_Sort[0] = 3;
    filtro_.mParam_Sort[1] = 1;
    EXPECT_EQ(Lista(8, layout), (Marcas{"V> A   100      10       7        VO", "V> B   30       0        0        VO",
                                        "V> A   15       1        3        AD",
                                        "V> C   50       0        0        VO"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
}

// Groups the step drops print nothing, no break and no level header; the closing break of an
// account still prints. Nivel 2 prints no lines, but the totals hold the groups' values.
TEST_F(Agrupada, FiltersOfTheGroupStepAndTheLevelLimit)
{
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        Marcas linhas;
    };
    const auto bits = [](int id, unsigned bits) {
        return "UPDATE RegBem SET Atributos = Atributos | " + std::to_string(bits) + " WHERE IdBem = " +
               std::to_string(id);
    };
    const Caso casos[] = {
        {"reldat 5 keeps the merged groups",
         [&] {
             Sql(bits(1, 0x4));
             filtro_.reldat = 5;
         },
         {"H> 1.2.01   Moveis", "B> A   120      VO", "Q> *** Total da Filial    42     Filial     120",
          "T> *** Total da Conta     1.2.01   120", "Q> *** Total da Filial    1      Matriz     0", "F>"}},
        {"reldat 1 drops the split ones",
         [&] {
             Sql(bits(3, 0x8));
             filtro_.reldat = 1;
         },
         {"H> 1.2.01   Moveis", "B> A   120      VO", "Q> *** Total da Filial    42     Filial     120",
          "T> *** Total da Conta     1.2.01   120", "H> 1.2.02   Veiculos", "B> C   50       VO",
          "Q> *** Total da Filial    1      Matriz     50", "T> *** Total da Conta     1.2.02   50", "F>"}},
        // The first asset's branch is held: its total prints, empty, before the first group.
        {"the first group printed is of another branch",
         [&] {
             Sql(bits(3, 0x4));
             filtro_.reldat = 5;
         },
         {"H> 1.2.01   Moveis", "Q> *** Total da Filial    42     Filial     0", "B> B   30       VO",
          "Q> *** Total da Filial    1      Matriz     30", "T> *** Total da Conta     1.2.01   30",
          "Q> *** Total da Filial    1      Matriz     0", "F>"}},
        // The accounts lie on level 3: only the totals of levels 1 and 2 print.
        {"Nivel 2", [&] { filtro_.Nivel = 2; },
         {"Q> *** Total da Filial    42     Filial     120", "Q> *** Total da Filial    1      Matriz     30",
          "Q> *** Total da Filial    1      Matriz     50", "F>", "T> *** Total da Conta     1.2      200",
          "T> *** Total da Conta     1        200"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("UPDATE RegBem SET Atributos = Atributos & ~12");
        filtro_.reldat = 0;
        filtro_.Nivel = 0;
        filtro_.ordem_quebra = 2;
        c.prepara();
        EXPECT_EQ(Lista(8), c.linhas);
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
    }
}

// What a grouped run reported when the n-th call of a server slot failed, for each n the run
// reaches: number, text and result.
class AgrupadaComFalhas : public Agrupada {
protected:
    std::vector<Relato> FalhaCadaChamada(std::int16_t numero, const CLSID& clsid, int slot)
    {
        std::vector<Relato> relatos;
        for (int n = 0; n < 40; ++n) {
            Relato relato;
            bool chamou = true;
            Roda(numero, kListaAgrupada, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
                suite::InjectCallFailureAt(clsid, slot, n, 1, E_FAIL);
                nErroRelatorio = 0;
                relato.impresso = numero == 8 ? r.ImprimeContabilAgrupado() : r.ImprimeGerencialAgrupado();
                relato.numero = nErroRelatorio;
                relato.texto = Estado(r).m_sErro;
                HRESULT hr = S_OK;
                chamou = !suite::ProximaFalhaInjetada(clsid, slot, hr);
                suite::ClearCallFailures();
                return relato.impresso;
            });
            if (!chamou)
                break;
            // The set-up's reads of the chart go on silently.
            if (relato.numero != 0)
                relatos.push_back(relato);
        }
        return relatos;
    }

    static std::vector<std::pair<std::int16_t, std::int32_t>> Numeros(const std::vector<Relato>& relatos)
    {
        std::vector<std::pair<std::int16_t, std::int32_t>> numeros;
        for (const Relato& r : relatos)
            numeros.emplace_back(r.numero, r.impresso);
        return numeros;
    }

    static std::string Texto(const std::string& inicio, const char* bem)
    {
        return inicio + " ! ->CodBem: " + bem + " Adicao: 0 .";
    }
};

// The account reads of the group steps: in the accounting run the listed account at the first
// group of each account (357; not again after it failed), again to open its levels (359) and
// after the line (361), the line's own read between them (339); in the managerial run the
// record loop's reads end the run (354) and the step's drop the group (354, 364).
TEST_F(AgrupadaComFalhas, AccountReadsOfTheGroupStepsAndOfTheRecordLoop)
{
    const std::string conta = "Conta da Adm Plano Patrimonial não encontrado";
    const auto contabil = FalhaCadaChamada(8, CLSID_PlanoPatrimonial, 16);
    EXPECT_EQ(Numeros(contabil), (std::vector<std::pair<std::int16_t, std::int32_t>>{
                                     {357, 1}, {359, 1}, {339, 1}, {361, 1}, {339, 1}, {361, 1},
                                     {357, 1}, {359, 1}, {339, 1}, {361, 1}}));
    // A group's failures name the group, not the record that closed it (B's).
    ASSERT_EQ(contabil.size(), 10u);
    EXPECT_EQ(contabil[0].texto, Texto(conta, "A"));
    EXPECT_EQ(contabil[3].texto, Texto(conta, "A"));
    EXPECT_EQ(contabil[5].texto, Texto(conta, "B"));

    const auto gerencial = FalhaCadaChamada(9, CLSID_PlanoPatrimonial, 16);
    EXPECT_EQ(Numeros(gerencial), (std::vector<std::pair<std::int16_t, std::int32_t>>{
                                      {354, 0}, {354, 0}, {354, 1}, {340, 1}, {364, 1},
                                      {354, 0}, {354, 1}, {340, 1}, {364, 1}}));
    ASSERT_EQ(gerencial.size(), 9u);
    EXPECT_EQ(gerencial[1].texto, Texto(conta, "A"));
    EXPECT_EQ(gerencial[5].texto, Texto(conta, "C"));
}

// The record loop's failed read ends the managerial run at once, naming the record (B), after
// the group it closed (A) printed.
TEST_F(AgrupadaComFalhas, TheManagerialRunEndsAtARecordsUnreadableAccount)
{
    Sql("UPDATE RegBem SET ContaGerencial = 2 WHERE IdBem = 3");
    std::int32_t impresso = -1;
    Roda(9, kListaAgrupada, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        // Account 01.01: A's two records, A's group, then B's record.
        suite::InjectCallFailureAt(CLSID_PlanoPatrimonial, 16, 5, 1, E_FAIL);
        nErroRelatorio = 0;
        impresso = r.ImprimeGerencialAgrupado();
        suite::ClearCallFailures();
        EXPECT_EQ(nErroRelatorio, 354);
        EXPECT_EQ(Estado(r).m_contaImpressa, 1);
        EXPECT_EQ(std::string(Estado(r).m_sErro), Texto("Conta da Adm Plano Patrimonial não encontrado", "B"));
        return impresso;
    });
    EXPECT_EQ(impresso, 0);
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
}

// A location the break cannot read: 360 in the accounting step, 363 in the managerial one, 356
// and 362 at the end of an account; the total prints with empty location texts.
TEST_F(AgrupadaComFalhas, LocationsOfTheBreakTotals)
{
    filtro_.ordem_quebra = 4;
    const char* local = "Local Fisico não encontrado";
    const auto contabil = FalhaCadaChamada(8, CLSID_Locais, 16);
    EXPECT_EQ(Numeros(contabil),
              (std::vector<std::pair<std::int16_t, std::int32_t>>{{360, 1}, {356, 1}, {356, 1}}));
    ASSERT_EQ(contabil.size(), 3u);
    EXPECT_EQ(contabil[0].texto, Texto(local, "B"));
    EXPECT_EQ(contabil[1].texto, Texto(local, "B"));
    EXPECT_EQ(contabil[2].texto, Texto(local, "C"));
    Sql("UPDATE RegBem SET ContaGerencial = 2 WHERE IdBem = 3");
    const auto gerencial = FalhaCadaChamada(9, CLSID_Locais, 16);
    EXPECT_EQ(Numeros(gerencial),
              (std::vector<std::pair<std::int16_t, std::int32_t>>{{363, 1}, {362, 1}, {362, 1}}));

    // The line of the location not found.
    const auto linhas = Roda(8, kListaAgrupada, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        suite::InjectCallFailure(CLSID_Locais, 16, 1, E_FAIL);
        const std::int32_t impresso = r.ImprimeContabilAgrupado();
        suite::ClearCallFailures();
        return impresso;
    });
    EXPECT_EQ(linhas, (Marcas{"H> 1.2.01   Moveis", "B> A   120      VO", "Q> *** Total do Local                       120",
                              "B> B   30       VO", "Q> *** Total do Local     OFI    Oficina    30",
                              "T> *** Total da Conta     1.2.01   150", "H> 1.2.02   Veiculos", "B> C   50       VO",
                              "Q> *** Total do Local     OFI    Oficina    50", "T> *** Total da Conta     1.2.02   50",
                              "F>"}));
}

// A group of credit nature under the debit account 1: its values print negated in both runs;
// the managerial run passes the sign to its transactions and their totals, the accounting run
// lists them as stored. Only A's VO record moved in the period: the loader keeps nothing else.
TEST_F(Agrupada, AGroupOfTheOtherNatureSignsItsTransactionsInTheManagerialRun)
{
    Sql("UPDATE RegBem SET Atributos = " + std::to_string((1u << 30) | 0x100000u | 1u) + " WHERE IdBem IN (1, 2)");
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, ContaPatrimonialOrigem, "
        "ContaPatrimonialDestino, Historico, Complemento, Montantes_0) VALUES (1, 1, " +
        DiaPlanoBemNivel(10, 2, 2024) + ", 13, 1, 1, 0, 'Molde', 100000)");
    filtro_.datinit = static_cast<std::uint16_t>(std::stoi(DiaPlanoBemNivel(1, 1, 2024)));
    filtro_.datfimt = static_cast<std::uint16_t>(std::stoi(DiaPlanoBemNivel(31, 3, 2024)));
    filtro_.bembpa = 1;
    EXPECT_EQ(Lista(8), (Marcas{"H> 1.2.01   Moveis", "B> A   -100     VO", "R> Baixa Parcial            10       Molde",
                                "M> *** Total de Baixa parcial     10", "T> *** Total da Conta     1.2.01   -100",
                                "F>"}));
    EXPECT_EQ(Lista(9), (Marcas{"H> 01.01     Ger :  G21", "B> A   -100     VO",
                                "R> Baixa Parcial            -10      Molde", "M> *** Total de Baixa parcial     -10",
                                "T> *** Total do Gerencial 01.01    -100", "F>"}));
}

// Through the whole road: reports 8 and 9 with Agrupa print (no "not available" answer).
TEST_F(Agrupada, TheDispatcherRunsTheGroupedListings)
{
    for (const std::int16_t numero : {8, 9}) {
        SCOPED_TRACE(numero);
        const auto linhas = Roda(numero, kListaAgrupada, {});
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
        EXPECT_NE(nErroRelatorio, 9000);
        ASSERT_FALSE(linhas.empty());
        EXPECT_EQ(linhas.back(), "F>");
        EXPECT_EQ(linhas[1], "B> A   120      VO");
    }
}

}   // namespace
}   // namespace qk::test
