// The asset card (report 19) through whole requests over a small company: the page breaks,
// the empty selection, the selection by one id of an asset's code, the band order of the
// month section, the kind lines and their sums, the estimated end, the index record and the
// transaction lines' failures by fault injection.
#include "RequisicaoTeste.h"

#include "ZTCPGeradorS/reports/bens/MAFicha.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/ITransacoes.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qk::test {
namespace {

constexpr WORD MesMAFicha(int mes, int ano)
{
    return static_cast<WORD>(12 * (ano - 1848) + mes);
}

WORD DiaMAFicha(int dia, int mes, int ano)
{
    return MaParaDma(dia, MesMAFicha(mes, ano));
}

std::string Texto(WORD valor)
{
    return std::to_string(valor);
}

// One transaction of asset 1: kind, day, +332 (cell 1), +412 (cell 6) and +428 (cell 5), +468
// (cell 10 of the sales).
std::string Transacao(int id, int tipo, WORD dia, int celula1, int celula6 = 0, int celula5 = 0, int celula10 = 0)
{
    return "(" + std::to_string(id) + ", 1, " + Texto(dia) + ", " + std::to_string((tipo << 1) | 1) + ", 1, 1, 3, 3, 1, 1, " +
           std::to_string(celula1) + ", " + std::to_string(celula6) + ", " + std::to_string(celula5) + ", " +
           std::to_string(celula10) + ")";
}

class MAFichaTeste : public RequisicaoTeste {
protected:
    MAFichaTeste()
    {
        Sql("UPDATE RegEmpresa SET TextoFilial = 'Matriz SP' WHERE Filial = 1");
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 10, '1.1', 'C10', 'Maquinas', 'A'), ('G', 3, '01.001', 'G1', 'Fabrica', 'A')");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil, Taxa1) VALUES (1, 2147483648, 10, 10)");
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, Descricao) VALUES (101, '0101', 'Maquinas')");
        Sql("INSERT INTO RegHistorico (Codigo, Texto, TextoCurto) VALUES (1, 'Compra *', 'COMP')");
        Sql("INSERT INTO RegPropriedades (NomeIndiceUfir, ForcaIndice) VALUES ('UFIR', 0)");
        Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES ('UFIR', " + Texto(DiaMAFicha(1, 1, 2024)) +
            ", 12000), ('UFIR', " + Texto(DiaMAFicha(15, 1, 2024)) + ", 12345)");
        // A1 (write-offs and a partial sale), its AD record, and B2.
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Adicao, Especie, ContaPatrimonial, "
            "ContaPatrimonialInclusao, ContaGerencial, ContaGerencialInclusao, DataAquisicao, Filial, Historico, "
            "Descricao, ValoresProprios_0) VALUES "
            "(1, 'A1', " + std::to_string(1 | 0x100000 | 0x40000 | 0x200000) + ", 0, 0, 101, 1, 1, 3, 3, " +
            Texto(DiaMAFicha(15, 1, 2024)) + ", 1, 1, 'Torno', 100000), "
            "(2, 'A1', 1, 256, 1, 101, 1, 1, 3, 3, " + Texto(DiaMAFicha(10, 2, 2024)) + ", 1, 1, 'Retrofit', 5000), "
            "(3, 'B2', 1, 0, 0, 101, 1, 1, 3, 3, " + Texto(DiaMAFicha(20, 1, 2024)) + ", 1, 1, 'Prensa', 200000)");
        Sql("INSERT INTO RegValoresCalculados (IdBem, Mes, Var1070, Var1071, Var1075, Var1087) VALUES "
            "(1, " + Texto(MesMAFicha(1, 2024)) + ", 100000, 1000, 0, 0), "
            "(1, " + Texto(MesMAFicha(2, 2024)) + ", 200000, 2000, 0, 0), "
            "(1, " + Texto(MesMAFicha(3, 2024)) + ", 300000, 1000000, 200000, 30000)");
        // February: two partial write-offs and a transfer; March: two total write-offs and a
        // partial sale.
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, FilialOrigem, FilialDestino, "
            "ContaGerencialOrigem, ContaGerencialDestino, ContaPatrimonialOrigem, ContaPatrimonialDestino, "
            "Montantes_1, Valores_6, Valores_8, Valores_13) VALUES " +
            Transacao(1, 6, DiaMAFicha(10, 2, 2024), 10000, 5000, 1000) + ", " +
            Transacao(2, 6, DiaMAFicha(20, 2, 2024), 20000, 0, 500) + ", " + Transacao(3, 11, DiaMAFicha(21, 2, 2024), 99000) + ", " +
            Transacao(4, 5, DiaMAFicha(5, 3, 2024), 30000) + ", " + Transacao(5, 5, DiaMAFicha(25, 3, 2024), 40000) + ", " +
            Transacao(6, 8, DiaMAFicha(10, 3, 2024), 5000, 0, 0, 2500));
        filtro_.DT_CALCULO = MesMAFicha(3, 2024);
        filtro_.dcalde = MesMAFicha(2, 2024);
        filtro_.dcalat = MesMAFicha(3, 2024);
    }

    // Band 1 the code; 2 and 5 the month and its 1070; 3 and 6 the kind, the cells 1 and
    // 6 + 5 (and in band 6 the date); 4 the estimated end; 7 the closing 1070; 8 a mark; 9 the
    // transaction's two branch texts.
    std::vector<std::string> Ficha(const std::string& extra = "")
    {
        Relatorio(19, CabecalhoTeste() + TextoLayoutTeste(1, "F>", 1, 1) + ItemLayoutTeste(1000, 1, 4, 11, 3) +
                          TextoLayoutTeste(2, "M>", 2, 1) + ItemLayoutTeste(9, 2, 4, 11, 5) +
                          demo::ItemValor(1070, "v1070", "", 2, 10, 9) + TextoLayoutTeste(3, "K>", 3, 1) +
                          ItemLayoutTeste(51, 3, 4, 11, 11) + demo::ItemValor(1519, "a", "", 3, 16, 6) +
                          demo::ItemValor(1526, "b", "", 3, 23, 6) + TextoLayoutTeste(4, "E>", 4, 1) +
                          ItemLayoutTeste(66, 4, 4, 8, 10) + TextoLayoutTeste(5, "N>", 5, 1) +
                          ItemLayoutTeste(9, 5, 4, 11, 5) + TextoLayoutTeste(6, "L>", 6, 1) +
                          ItemLayoutTeste(51, 6, 4, 11, 11) + demo::ItemValor(1519, "c", "", 6, 16, 6) +
                          ItemLayoutTeste(1517, 6, 23, 8, 10) + demo::ItemValor(1533, "d", "", 6, 34, 6) +
                          TextoLayoutTeste(7, "C>", 7, 1) + demo::ItemValor(1070, "w1070", "", 7, 4, 9) +
                          TextoLayoutTeste(8, "Z>", 8, 1) + TextoLayoutTeste(9, "T>", 9, 1) +
                          ItemLayoutTeste(1547, 9, 4, 11, 10) + ItemLayoutTeste(1548, 9, 15, 11, 10) + extra);
        resultado_ = Imprime();
        return Marcadas(resultado_.impresso);
    }

    void Seleciona(std::vector<std::uint32_t> ids)
    {
        std::vector<_RegPosicao> posicoes;
        for (std::uint32_t id : ids)
            posicoes.push_back({id});
        ASSERT_EQ(gerador_->SetRegistroPosicoesBens(static_cast<std::uint32_t>(posicoes.size()), posicoes.data()), S_OK);
    }

    static std::vector<std::string> Comecando(const std::vector<std::string>& linhas, const std::string& marca)
    {
        std::vector<std::string> r;
        std::copy_if(linhas.begin(), linhas.end(), std::back_inserter(r),
                     [&](const std::string& l) { return l.starts_with(marca) || l.starts_with("--"); });
        return r;
    }

    ResultadoRequisicao resultado_;
};

TEST_F(MAFichaTeste, EachCardStartsOnANewPageUnlessTheLayoutAsksForContinuousPrinting)
{
    filtro_.dcalat = filtro_.dcalde;
    EXPECT_EQ(Comecando(Ficha(), "F>"), (std::vector<std::string>{"F> A1", "-- página 2", "F> A1", "-- página 3", "F> B2"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
    EXPECT_EQ(Comecando(Ficha("*a|1\n"), "F>"), (std::vector<std::string>{"F> A1", "F> A1", "F> B2"}));
    // The closing band follows the last card.
    EXPECT_EQ(Ficha().back(), "Z>");
}

TEST_F(MAFichaTeste, AnEmptySelectionPrintsNoBandAndTheRunIsTrue)
{
    filtro_.BEM_INI = 50;
    EXPECT_EQ(Ficha(), std::vector<std::string>{});
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
    EXPECT_FALSE(resultado_.impresso.empty()) << "the output is finished";
}

TEST_F(MAFichaTeste, OneChosenIdPrintsEveryRecordOfItsCode)
{
    filtro_.dcalat = filtro_.dcalde;
    Seleciona({2});
    EXPECT_EQ(Comecando(Ficha("*a|1\n"), "F>"), (std::vector<std::string>{"F> A1", "F> A1"}));
    Seleciona({3});
    EXPECT_EQ(Comecando(Ficha("*a|1\n"), "F>"), (std::vector<std::string>{"F> B2"}));
}

TEST_F(MAFichaTeste, AOneMonthSectionPrintsItsBandsInOrder)
{
    filtro_.dcalat = filtro_.dcalde;
    Seleciona({3});
    // B2 has neither values nor transactions: one line per band, 1 to 7, then the mark.
    EXPECT_EQ(Ficha(), (std::vector<std::string>{"F> B2", "M> 02/24      0,00", "E> 00/00/00", "N> 02/24", "C>      0,00", "Z>"}));
}

TEST_F(MAFichaTeste, KindLinesSumTheirMonthAndTheTotalWriteOffKeepsItsLastDate)
{
    Seleciona({1});
    filtro_.BEM_FIM = 1;
    const auto linhas = Ficha();
    const std::vector<std::string> esperadas = {
        "F> A1",
        "M> 02/24     20,00",
        // Two partial write-offs: cells 1 summed (1,00 + 2,00); +412 is cell 6 plus cell 5.
        "K> Baixa Parc.   3,00   0,65",
        "M> 03/24     30,00",
        "K> Baixa Total   7,00   0,00",
        "K> Venda Parc.   0,50   0,00",
        // (100,00 - 20,00) / 3,00 = 26,67: 27 months after March 2024.
        "E> 30/06/26",
        "N> 02/24",
        "L> Baixa Parc.   3,00 00/00/00     0,00",
        "N> 03/24",
        "L> Baixa Total   7,00 25/03/24     0,00",
        "L> Venda Parc.   0,50 00/00/00     0,25",
        "C>     30,00",
        // The transactions, whatever their kind: the two branches' texts.
        "T> Matriz SP  Matriz SP",
    };
    ASSERT_GE(linhas.size(), esperadas.size());
    EXPECT_EQ(std::vector<std::string>(linhas.begin(), linhas.begin() + static_cast<long>(esperadas.size())),
              esperadas);
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "T> Matriz SP  Matriz SP"), 6);
    EXPECT_EQ(linhas.back(), "Z>");
}

TEST_F(MAFichaTeste, APeriodThatEndsBeforeItStartsHasNoMonthLines)
{
    Seleciona({1});
    filtro_.BEM_FIM = 1;
    filtro_.dcalde = MesMAFicha(3, 2024);
    filtro_.dcalat = MesMAFicha(2, 2024);
    const auto linhas = Ficha();
    // No months: no bands 2, 3, 5 and 6; the estimated end is 0 and the closing band shows a
    // zero record.
    EXPECT_EQ(std::vector<std::string>(linhas.begin(), linhas.begin() + 3),
              (std::vector<std::string>{"F> A1", "E> 00/00/00", "C>      0,00"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
}

TEST_F(MAFichaTeste, TheEstimatedEndIsRaisedToTheNextWholeMonth)
{
    struct Caso {
        std::int64_t depreciavel, depreciado, cota;
        std::int16_t meses;
    };
    for (const Caso& c : {Caso{60000, 0, 30000, 2}, Caso{60300, 0, 30000, 3}, Caso{75000, 0, 30000, 3},
                          Caso{90000, 30000, 30000, 2}, Caso{0, 30000, 30000, -1}, Caso{1, 0, 3, 1}})
        EXPECT_EQ(CMAFicha::MesesRestantes(c.depreciavel, c.depreciado, c.cota), c.meses)
            << c.depreciavel << " " << c.depreciado << " " << c.cota;
}

TEST_F(MAFichaTeste, TheIndexRecordHoldsOnlyTheUfirValueOfTheAssetsDate)
{
    filtro_.dcalat = filtro_.dcalde;
    Seleciona({1});
    filtro_.BEM_FIM = 1;
    const std::string indices = demo::ItemNumero(1750, "i0", "", 1, 10, 16, 7, 4) +
                                demo::ItemNumero(1751, "i1", "", 1, 18, 16, 7, 4) +
                                demo::ItemNumero(1752, "i2", "", 1, 26, 16, 7, 4) +
                                demo::ItemNumero(1753, "i3", "", 1, 34, 16, 7, 4);
    EXPECT_EQ(Ficha(indices).front(), "F> A1     0,0000  0,0000  0,8287  0,0000");
    // With the index forced, the UFIR index's value of the acquisition day.
    Sql("UPDATE RegPropriedades SET ForcaIndice = 1");
    EXPECT_EQ(Ficha(indices).front(), "F> A1     0,0000  0,0000  1,2345  0,0000");
    // Without the index the properties name, no card.
    Sql("UPDATE RegPropriedades SET NomeIndiceUfir = 'OUTRO'");
    EXPECT_EQ(Ficha(indices), std::vector<std::string>{});
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
}

TEST_F(MAFichaTeste, EachFailingLookupOfATransactionLineEndsTheRunWithItsNumber)
{
    filtro_.dcalat = filtro_.dcalde;
    // One asset, one transaction: the calls before its line are two transaction reads (the
    // section's two passes), two Plano Patrimonial reads, four chart reads, and two company
    // records (the request's own, and the card's for the company items of the page header).
    Sql("DELETE FROM RegTransacao WHERE IdTransacao <> 1");
    Sql("UPDATE RegBem SET Atributos = 1");
    Seleciona({1});
    filtro_.BEM_FIM = 1;
    struct Caso {
        std::int32_t numero;
        const CLSID* clsid;
        int slot;
        int antes;
    };
    const Caso casos[] = {
        {35016, &CLSID_Transacoes, 3, 2},      {35017, &CLSID_PlanoPatrimonial, 16, 2},
        {35018, &CLSID_PlanoQK, 4, 4},         {35019, &CLSID_PlanoPatrimonial, 16, 3},
        {35020, &CLSID_PlanoQK, 4, 5},         {35021, &CLSID_PlanoQK, 4, 6},
        {35022, &CLSID_PlanoQK, 4, 7},         {35023, &CLSID_QKCN_Filial, 9, 2},
        {35024, &CLSID_QKCN_Filial, 9, 3},
    };
    ASSERT_EQ(Comecando(Ficha(), "T>"), std::vector<std::string>{"T> Matriz SP  Matriz SP"});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        suite::ClearCallFailures();
        suite::InjectCallFailureAfter(*c.clsid, c.slot, c.antes, E_FAIL);
        const auto linhas = Ficha();
        EXPECT_EQ(resultado_.lImpressaoOk, 0);
        // The report error number is the failing site's.
        EXPECT_EQ(static_cast<std::uint16_t>(nErroRelatorio), c.numero);
        EXPECT_EQ(Comecando(linhas, "T>"), std::vector<std::string>{});
        EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "Z>"), 0);
    }
    suite::ClearCallFailures();
}

TEST_F(MAFichaTeste, TheCompanyGroupsFailuresEndTheRunAtThatCard)
{
    filtro_.dcalat = filtro_.dcalde;
    // The first card's branch 9: without a company record the company read fails (35015);
    // with one but without a branch of that number, the branch text (36081).
    Sql("UPDATE RegBem SET Filial = 9 WHERE IdBem = 1");
    struct Caso {
        const char* dados;
        std::int32_t numero;
    };
    for (const Caso& c : {Caso{"DELETE FROM RegEmpresa WHERE Filial = 9", 35015},
                          Caso{"INSERT INTO RegEmpresa (Filial, CodigoFilial) VALUES (9, 9)", 36081}}) {
        SCOPED_TRACE(c.numero);
        Sql(c.dados);
        const auto falha = Ficha(ItemLayoutTeste(888, 1, 10, 11, 6));
        EXPECT_EQ(resultado_.lImpressaoOk, 0);
        EXPECT_EQ(static_cast<std::uint16_t>(nErroRelatorio), c.numero);
        EXPECT_EQ(falha, std::vector<std::string>{});
    }
    // The test layouts' page header holds company items: with the branch's records back, the
    // card prints.
    Sql("UPDATE RegBem SET Filial = 1 WHERE IdBem = 1");
    const auto linhas = Ficha();
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << nErroRelatorio;
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas.front(), "F> A1");
}

// A creation factory that fails the n-th creation of its class in a request and counts them.
struct FalhaNaCriacaoMAFicha {
    static inline int criacoes = 0;
    static inline int falhaNa = 0;
    static inline HRESULT (*cria)(IUnknown*, REFIID, void**) = nullptr;
    static HRESULT Cria(IUnknown* externo, REFIID iid, void** objeto)
    {
        if (++criacoes == falhaNa)
            return REGDB_E_CLASSNOTREG;
        return cria(externo, iid, objeto);
    }
};

TEST_F(MAFichaTeste, ComponentsThatCannotBeCreatedEndTheRequestWithTheirText)
{
    filtro_.dcalat = filtro_.dcalde;
    std::vector<std::string> caixas;
    platform::SetMessageBoxHook([&](const std::string&, const std::string& texto, UINT) {
        caixas.push_back(texto);
        return IDOK;
    });
    // The company/branch component silently, the branch access server with its message box;
    // the card's own creation is the last of the request.
    struct Caso {
        const CLSID* clsid;
        HRESULT (*cria)(IUnknown*, REFIID, void**);
        std::size_t caixas;
    };
    for (const Caso& caso : {Caso{&CLSID_QKCN_Filial, &suite::CriaQKCN_Filial, 0},
                             Caso{&CLSID_AcessoFiliais, &suite::CriaAcessoFiliais, 1}}) {
        FalhaNaCriacaoMAFicha::cria = caso.cria;
        FalhaNaCriacaoMAFicha::falhaNa = 0;
        FalhaNaCriacaoMAFicha::criacoes = 0;
        com::RegisterBuiltInClass(*caso.clsid, &FalhaNaCriacaoMAFicha::Cria);
        Ficha();
        ASSERT_EQ(resultado_.lImpressaoOk, 1);
        FalhaNaCriacaoMAFicha::falhaNa = FalhaNaCriacaoMAFicha::criacoes;
        FalhaNaCriacaoMAFicha::criacoes = 0;
        caixas.clear();

        const auto linhas = Ficha();
        EXPECT_EQ(resultado_.lImpressaoOk, 0);
        EXPECT_EQ(resultado_.sMsgErro, "erro a iniciar a interface filial");
        EXPECT_EQ(caixas.size(), caso.caixas);
        EXPECT_EQ(linhas, std::vector<std::string>{});

        FalhaNaCriacaoMAFicha::falhaNa = 0;
        EXPECT_EQ(Ficha().back(), "Z>");
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
        suite::RegistraServidores();
    }
}

}   // namespace
}   // namespace qk::test
