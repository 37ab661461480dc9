// The account sums over the stand-ins: movement items of the special rates server, month
// calculation records of the asset server and the transactions they point to.
#include "tests/data/EmpresaDados.h"

#include "ZTCPGeradorS/data/SomaConta.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace qk::test {
namespace {

const WORD kFevereiro = MaDeMesAno(2, 2024);
const WORD kMar = MaDeMesAno(3, 2024);
const WORD kAbr = MaDeMesAno(4, 2024);

// Kinds and flags of the records.
constexpr std::uint32_t kItem = 1 | (2 << 1);                  // active movement item of kind 2
constexpr std::uint32_t kBaixaParcial = 1 | (6 << 1);
constexpr std::uint32_t kTransferencia = 1 | (11 << 1);

// The same pseudo-random numbers at every run, each below its limit.
class Sorteio {
public:
    explicit Sorteio(std::uint32_t semente) : estado_(semente) {}
    std::uint32_t operator()(std::uint32_t limite)
    {
        estado_ = estado_ * 1103515245u + 12345u;
        return (estado_ >> 8) % limite;
    }

private:
    std::uint32_t estado_;
};

class SomaContaTeste : public EmpresaDados {
protected:
    void Inicializa() { ASSERT_EQ(soma_.Inicializa(kEmpresa, kUsuario, 3), 1); }

    // A transaction: its own id, day, flags, asset, branch / accounts before and after, and
    // its first section value (+324) and third (+364).
    void Transacao(int id, WORD dia, std::uint32_t atributos, int bem, int filialO, int contaO, int gerencialO,
                   int filialD, int contaD, int gerencialD, std::int64_t valor, std::int64_t residual = 0)
    {
        Sql("INSERT INTO RegTransacao (IdTransacao, Data, Atributos, IdBem, FilialOrigem, ContaPatrimonialOrigem, "
            "ContaGerencialOrigem, FilialDestino, ContaPatrimonialDestino, ContaGerencialDestino, Montantes_0, "
            "Valores_0) VALUES (" +
            std::to_string(id) + ", " + std::to_string(dia) + ", " + std::to_string(atributos) + ", " +
            std::to_string(bem) + ", " + std::to_string(filialO) + ", " + std::to_string(contaO) + ", " +
            std::to_string(gerencialO) + ", " + std::to_string(filialD) + ", " + std::to_string(contaD) + ", " +
            std::to_string(gerencialD) + ", " + std::to_string(valor) + ", " + std::to_string(residual) + ")");
    }

    void Movimento(int id, WORD mes, std::uint32_t atributos, int bem, int conta, int gerencial, int contaAntes,
                   int primeiraBaixa, int baixas, int primeiraTransferencia, int transferencias, int moeda = 0,
                   int gerencialAntes = -1)
    {
        if (gerencialAntes < 0)
            gerencialAntes = gerencial;
        Sql("INSERT INTO RegMovimentoBem (IdMovimento, Mes, Atributos, IdBem, Moeda, PrimeiraBaixa, "
            "PrimeiraTransferencia, QuantidadeBaixas, QuantidadeTransferencias, Filial, ContaPatrimonial, "
            "ContaGerencial, ContaPatrimonialAnterior, ContaGerencialAnterior) VALUES (" +
            std::to_string(id) + ", " + std::to_string(mes) + ", " + std::to_string(atributos) + ", " +
            std::to_string(bem) + ", " + std::to_string(moeda << 8) + ", " + std::to_string(primeiraBaixa) + ", " +
            std::to_string(primeiraTransferencia) + ", " + std::to_string(baixas) + ", " +
            std::to_string(transferencias) + ", 1, " + std::to_string(conta) + ", " + std::to_string(gerencial) +
            ", " + std::to_string(contaAntes) + ", " + std::to_string(gerencialAntes) + ")");
    }

    void Calculo(int id, WORD mes, std::uint32_t atributos, int conta, int gerencial, int idTransacao = 0)
    {
        Sql("INSERT INTO RegCalculoBem (IdCalculo, Atributos, Mes, ContaPatrimonial, ContaGerencial, Filial, "
            "Valores_0, Valores_1, Valores_2, Valores_3, MesTransacao, IdTransacao, ContaPatrimonialTransacao, "
            "ContaGerencialTransacao, FilialTransacao, IdBem) VALUES (" +
            std::to_string(id) + ", " + std::to_string(atributos) + ", " + std::to_string(mes) + ", " +
            std::to_string(conta) + ", " + std::to_string(gerencial) + ", 1, 100, 200, 300, 400, " +
            std::to_string(idTransacao ? mes : 0) + ", " + std::to_string(idTransacao) + ", " +
            std::to_string(conta) + ", " + std::to_string(gerencial) + ", 1, 7)");
    }

    ResultadoSoma SomaContas(WORD primeiro, WORD ultimo, DWORD conta, LONG gerencial = -1, LONG moeda = -1)
    {
        ResultadoSoma r{};
        r.D[5].int64 = 99;   // the movement sums clear what was there
        soma_.SomaContas(CSomaConta::Faixa(primeiro, ultimo), moeda, -1, &conta, 1, gerencial, &r);
        return r;
    }

    // The managerial sum of one managerial account within an account.
    ResultadoSoma SomaContasGerenciais(WORD primeiro, WORD ultimo, DWORD gerencial, LONG conta)
    {
        ResultadoSoma r{};
        soma_.SomaContasGerenciais(CSomaConta::Faixa(primeiro, ultimo), -1, -1, &gerencial, 1, conta, &r);
        return r;
    }

    CSomaConta soma_;
};

TEST_F(SomaContaTeste, PartialWriteOffsOfTheAccountInTheRangeGoToDAndP)
{
    // Transaction 9 belongs to another asset: the scan passes over it.
    Transacao(9, DmaDeDiaMesAno(10, 3, 2024), kBaixaParcial, 8, 1, 1, 2, 1, 1, 2, 777);
    Transacao(10, DmaDeDiaMesAno(15, 3, 2024), kBaixaParcial, 7, 1, 1, 2, 1, 1, 2, 1000, 50);
    Movimento(1, kMar, kItem | 0x800, 7, 1, 2, 1, 9, 1, 0, 0);
    Inicializa();

    const ResultadoSoma r = SomaContas(kMar, kMar, 1);
    EXPECT_EQ(r.D[0].int64 + 0, 1000);
    EXPECT_EQ(r.P[0].int64 + 0, 1000);
    EXPECT_EQ(r.D[2].int64 + 0, 50);
    EXPECT_EQ(r.D[5].int64 + 0, 0);
    EXPECT_EQ(r.E[0].int64 + 0, 0);

    // Another account, another managerial filter, another month: nothing.
    EXPECT_EQ(SomaContas(kMar, kMar, 2).D[0].int64 + 0, 0);
    EXPECT_EQ(SomaContas(kMar, kMar, 1, 3).D[0].int64 + 0, 0);
    EXPECT_EQ(SomaContas(kAbr, kAbr, 1).D[0].int64 + 0, 0);
}

TEST_F(SomaContaTeste, TheWriteOffScanEndsAtTheFirstIdTheServerCannotRead)
{
    // The item promises two write-offs; only one exists, and the ids end after it.
    Transacao(10, DmaDeDiaMesAno(15, 3, 2024), kBaixaParcial, 7, 1, 1, 2, 1, 1, 2, 1000);
    Movimento(1, kMar, kItem | 0x800, 7, 1, 2, 1, 10, 2, 0, 0);
    Inicializa();

    EXPECT_EQ(SomaContas(kMar, kMar, 1).D[0].int64 + 0, 1000);
}

// A transfer of account 1 to account 2 in March, announced by the item of February.
class TransferenciaTeste : public SomaContaTeste {
protected:
    TransferenciaTeste()
    {
        Transacao(20, DmaDeDiaMesAno(5, 3, 2024), kTransferencia | 0x200, 7, 1, 1, 2, 1, 2, 2, 500);
        Movimento(1, kFevereiro, kItem | 0x200, 7, 2, 2, 1, 0, 0, 20, 1);
        Inicializa();
    }
};

TEST_F(TransferenciaTeste, ATransferCountsInTheMonthAfterItsItem)
{
    const struct {
        WORD primeiro, ultimo;
        DWORD conta;
        std::int64_t entrada, saida;
    } casos[] = {
        {kFevereiro, kMar, 2, 500, 0},   // into the account after the transfer
        {kFevereiro, kMar, 1, 0, 500},   // out of the account before it
        {kFevereiro, kAbr, 2, 500, 0},
        {kFevereiro, kFevereiro, 2, 0, 0},     // the item's own month is the last of the range
        {kMar, kMar, 2, 500, 0},   // the month alone, as the account reports sum: the item of
        {kMar, kMar, 1, 0, 500},   // the month before the range is read with it
        {kAbr, kAbr, 2, 0, 0},     // a month after the transfer's sees none
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::to_string(caso.primeiro) + ".." + std::to_string(caso.ultimo) + " conta " +
                     std::to_string(caso.conta));
        const ResultadoSoma r = SomaContas(caso.primeiro, caso.ultimo, caso.conta);
        EXPECT_EQ(r.E[0].int64 + 0, caso.entrada);
        EXPECT_EQ(r.S[0].int64 + 0, caso.saida);
    }
}

TEST_F(TransferenciaTeste, AManagerialFilterOtherThanTheTransfersLeavesItOut)
{
    EXPECT_EQ(SomaContas(kFevereiro, kMar, 2, 2).E[0].int64 + 0, 500);
    EXPECT_EQ(SomaContas(kFevereiro, kMar, 2, 3).E[0].int64 + 0, 0);
}

// Transfers within an account in March, announced by the items of February, each of its own
// asset and account: from managerial account 2 to 3 (with or without another branch), and of
// another branch alone.
TEST_F(SomaContaTeste, ATransferWithinTheAccountLeavesThePairItLeftAndEntersThePairItReached)
{
    const struct {
        const char* nome;
        std::uint32_t mudou;
        int conta, filialDepois, gerencialDepois;
    } transferencias[] = {
        {"managerial account", 0x400, 1, 1, 3},
        {"managerial account and branch", 0x400 | 0x10000, 4, 2, 3},
        {"branch alone", 0x10000, 5, 2, 2},
    };
    int id = 20;
    for (const auto& t : transferencias) {
        Transacao(id, DmaDeDiaMesAno(5, 3, 2024), kTransferencia | t.mudou, id, 1, t.conta, 2, t.filialDepois, t.conta,
                  t.gerencialDepois, 500);
        Movimento(id, kFevereiro, kItem | 0x200, id, t.conta, t.gerencialDepois, t.conta, 0, 0, id, 1, 0, 2);
        ++id;
    }
    Inicializa();
    for (const auto& t : transferencias) {
        SCOPED_TRACE(t.nome);
        const std::int64_t mudaDePar = t.gerencialDepois != 2 ? 500 : 0;
        const struct {
            const char* soma;
            ResultadoSoma r;
            std::int64_t entrada, saida;
        } casos[] = {
            // The account's: its transfers in and out, whatever place within it they change.
            {"account", SomaContas(kMar, kMar, t.conta), 500, 500},
            // The pair the asset leaves: an exit (and an entry when it stays on the pair).
            {"account x 2", SomaContas(kMar, kMar, t.conta, 2), 500 - mudaDePar, 500},
            {"managerial 2 in the account", SomaContasGerenciais(kMar, kMar, 2, t.conta), 500 - mudaDePar, 500},
            // The pair it reaches: an entry, not an exit.
            {"account x 3", SomaContas(kMar, kMar, t.conta, 3), mudaDePar, 0},
            {"managerial 3 in the account", SomaContasGerenciais(kMar, kMar, 3, t.conta), mudaDePar, 0},
        };
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.soma);
            EXPECT_EQ(caso.r.E[0].int64 + 0, caso.entrada);
            EXPECT_EQ(caso.r.S[0].int64 + 0, caso.saida);
        }
    }
}

TEST_F(SomaContaTeste, CalculationSumsAddToTheResultAndNegativeRecordsSubtract)
{
    Calculo(1, kMar, 1, 1, 2);
    Calculo(2, kMar, 0x40000001, 1, 3);   // bits 30-31 equal to 1
    Calculo(3, kMar, 0, 1, 2);            // inactive
    Inicializa();
    ASSERT_EQ(soma_.CarregaCalculos(kMar, kMar), 1);

    const DWORD conta = 1;
    ResultadoSoma r{};
    soma_.SomaCalculosContas(CSomaConta::Faixa(kMar, kMar), -1, -1, &conta, 1, 2, &r);
    EXPECT_EQ(r.T[0].int64 + 0, 100);   // +20
    EXPECT_EQ(r.T[1].int64 + 0, 300);   // +36
    EXPECT_EQ(r.T[2].int64 + 0, 200);   // +28
    EXPECT_EQ(r.T[3].int64 + 0, 400);   // +44
    soma_.SomaCalculosContas(CSomaConta::Faixa(kMar, kMar), -1, -1, &conta, 1, 2, &r);
    EXPECT_EQ(r.T[0].int64 + 0, 200);

    ResultadoSoma negativo{};
    soma_.SomaCalculosContas(CSomaConta::Faixa(kMar, kMar), -1, -1, &conta, 1, 3, &negativo);
    EXPECT_EQ(negativo.T[0].int64 + 0, -100);
    EXPECT_EQ(negativo.T[3].int64 + 0, -400);
}

TEST_F(SomaContaTeste, ACalculationRecordsTransactionGoesToDOrToXByItsKind)
{
    Transacao(30, DmaDeDiaMesAno(5, 3, 2024), kBaixaParcial, 7, 1, 1, 2, 1, 1, 2, 70);
    Transacao(31, DmaDeDiaMesAno(6, 3, 2024), 1 | (9 << 1), 7, 1, 1, 2, 1, 1, 2, 90);   // a split
    Calculo(1, kMar, 1, 1, 2, 30);
    Calculo(2, kMar, 1, 1, 2, 31);
    Calculo(3, kMar, 1, 1, 2, 999);   // a transaction that cannot be read adds nothing
    Inicializa();

    const DWORD conta = 1;
    ResultadoSoma r{};
    soma_.SomaCalculos(CSomaConta::Faixa(kMar, kMar), -1, -1, &conta, 1, -1, &r);
    EXPECT_EQ(r.D[0].int64 + 0, 70);
    EXPECT_EQ(r.X[0].int64 + 0, 90);
    EXPECT_EQ(r.T[0].int64 + 0, 300);
}

// The sum of a pair takes the transactions of the pair's managerial account only: a write-off
// under one managerial account is none of its asset account's other managerial accounts.
TEST_F(SomaContaTeste, APairsCalculationSumTakesTheTransactionsOfItsManagerialAccountOnly)
{
    Transacao(30, DmaDeDiaMesAno(5, 3, 2024), kBaixaParcial, 7, 1, 1, 2, 1, 1, 2, 70);
    Calculo(1, kMar, 1, 1, 2, 30);
    Inicializa();

    const DWORD conta = 1;
    ResultadoSoma doPar{};
    soma_.SomaCalculosContas(CSomaConta::Faixa(kMar, kMar), -1, -1, &conta, 1, 2, &doPar);
    EXPECT_EQ(doPar.D[0].int64 + 0, 70);
    ResultadoSoma deOutra{};
    soma_.SomaCalculosContas(CSomaConta::Faixa(kMar, kMar), -1, -1, &conta, 1, 5, &deOutra);
    EXPECT_EQ(deOutra.D[0].int64 + 0, 0);
    EXPECT_EQ(deOutra.T[0].int64 + 0, 0);
}

// The items of a range are read once per object: whatever order the ranges come in, each
// reading gives the items, their order and the answer a first reading of that range gives.
TEST_F(SomaContaTeste, ARangeReadAgainGivesTheItemsOfAFirstReading)
{
    const WORD kJan = MaDeMesAno(1, 2024);
    // Ids out of month and asset order, so that the server's order is not the ids'.
    Movimento(9, kMar, kItem, 3, 1, 2, 1, 0, 0, 0, 0);
    Movimento(2, kFevereiro, kItem | 0x800, 7, 1, 2, 1, 10, 1, 0, 0);
    Movimento(5, kMar, kItem | 0x200, 1, 2, 2, 1, 0, 0, 20, 1);
    Movimento(7, kFevereiro, kItem, 2, 3, 3, 3, 0, 0, 0, 0);
    Movimento(4, kAbr, kItem, 7, 1, 2, 1, 0, 0, 0, 0);
    Inicializa();

    const auto leitura = [](CSomaConta& soma, WORD primeiro, WORD ultimo) {
        soma.SetPeriodoCarga(primeiro, ultimo);
        const int resultado = soma.CarregaMovimentos();
        const auto itens = soma.Movimentos();
        return std::pair{resultado, std::string(reinterpret_cast<const char*>(itens.data()),
                                                itens.size() * sizeof(RegMovimentoBem))};
    };
    const std::pair<WORD, WORD> faixas[] = {{kFevereiro, kAbr}, {kFevereiro, kFevereiro}, {kMar, kMar}, {kJan, kJan},
                                            {kFevereiro, kAbr}, {kAbr, kAbr}, {kFevereiro, kFevereiro}, {kJan, kJan},
                                            {kMar, kAbr}, {kMar, kMar}};
    for (const auto& [primeiro, ultimo] : faixas) {
        SCOPED_TRACE(std::to_string(primeiro) + ".." + std::to_string(ultimo));
        CSomaConta nova;
        ASSERT_EQ(nova.Inicializa(kEmpresa, kUsuario, 3), 1);
        const auto esperada = leitura(nova, primeiro, ultimo);
        EXPECT_EQ(leitura(soma_, primeiro, ultimo), esperada);
        EXPECT_EQ(esperada.first, primeiro == kJan ? 0 : 1);
    }
    // The server's order: month, then asset.
    soma_.SetPeriodoCarga(kFevereiro, kAbr);
    soma_.CarregaMovimentos();
    std::vector<DWORD> bens;
    for (const RegMovimentoBem& item : soma_.Movimentos())
        bens.push_back(DWORD{item.IdBem});
    EXPECT_EQ(bens, (std::vector<DWORD>{2, 7, 1, 3, 7}));
}

// The managerial calculation sums take the records of the account by their own managerial
// account (totals) or by their transaction's (the transaction's values), whichever list they
// are in, and the records loaded again once the calculation records change.
TEST_F(SomaContaTeste, TheManagerialCalculationSumsTakeTheAccountsRecordsByEitherAccount)
{
    Transacao(30, DmaDeDiaMesAno(5, 3, 2024), kBaixaParcial, 7, 1, 1, 2, 1, 1, 2, 70);
    Transacao(31, DmaDeDiaMesAno(6, 3, 2024), 1 | (9 << 1), 7, 1, 1, 2, 1, 1, 2, 90);   // a split
    const auto calculo = [&](int id, int gerencial, int gerencialTransacao, int idTransacao) {
        Sql("INSERT INTO RegCalculoBem (IdCalculo, Atributos, Mes, ContaPatrimonial, ContaGerencial, Filial, Valores_0, "
            "MesTransacao, IdTransacao, ContaPatrimonialTransacao, ContaGerencialTransacao, FilialTransacao, IdBem) "
            "VALUES (" +
            std::to_string(id) + ", 1, " + std::to_string(kMar) + ", 1, " + std::to_string(gerencial) + ", 1, 100, " +
            std::to_string(kMar) + ", " + std::to_string(idTransacao) + ", 1, " + std::to_string(gerencialTransacao) +
            ", 1, 7)");
    };
    calculo(1, 2, 5, 30);
    calculo(2, 5, 2, 31);
    calculo(3, 2, 2, 99);   // a transaction that cannot be read
    Inicializa();
    ASSERT_EQ(soma_.CarregaCalculos(kMar, kMar), 1);

    const auto soma = [&](std::vector<DWORD> gerenciais) {
        ResultadoSoma r{};
        soma_.SomaCalculosGerenciais(CSomaConta::Faixa(kMar, kMar), -1, -1, gerenciais.data(),
                                     static_cast<DWORD>(gerenciais.size()), -1, &r, kMar);
        return std::array<std::int64_t, 3>{r.T[0].int64, r.D[0].int64, r.X[0].int64};
    };
    EXPECT_EQ(soma({2}), (std::array<std::int64_t, 3>{200, 0, 90}));
    EXPECT_EQ(soma({5}), (std::array<std::int64_t, 3>{100, 70, 0}));
    EXPECT_EQ(soma({5, 2}), (std::array<std::int64_t, 3>{300, 70, 90}));
    EXPECT_EQ(soma({3}), (std::array<std::int64_t, 3>{0, 0, 0}));

    calculo(4, 5, 3, 30);
    EXPECT_EQ(soma({5}), (std::array<std::int64_t, 3>{200, 70, 0}));
    EXPECT_EQ(soma({3}), (std::array<std::int64_t, 3>{0, 70, 0}));
}

TEST(SomaContaMoeda, ZeroAlsoTakesCurrencyOneAndMinusOneTakesEvery)
{
    const struct {
        LONG filtro;
        int codigo;
        bool passa;
    } casos[] = {{-1, 0, true}, {-1, 5, true}, {0, 0, true}, {0, 1, true}, {0, 2, false},
                 {2, 2, true},  {2, 1, false}, {1, 0, false}};
    for (const auto& caso : casos)
        EXPECT_EQ(CSomaConta::MoedaPassa(caso.filtro, static_cast<WORD>(caso.codigo << 8)), caso.passa)
            << caso.filtro << " " << caso.codigo;
}

TEST_F(SomaContaTeste, ACurrencyFilterOfZeroTakesItemsOfCurrencyOne)
{
    Transacao(10, DmaDeDiaMesAno(15, 3, 2024), kBaixaParcial, 7, 1, 1, 2, 1, 1, 2, 1000);
    Movimento(1, kMar, kItem | 0x800, 7, 1, 2, 1, 10, 1, 0, 0, 1);
    Inicializa();
    EXPECT_EQ(SomaContas(kMar, kMar, 1, -1, 0).D[0].int64 + 0, 1000);
    EXPECT_EQ(SomaContas(kMar, kMar, 1, -1, 2).D[0].int64 + 0, 0);
}

TEST(SomaContaAcumula, EachSectionTakesItsValuesOfTheTransaction)
{
    RegTransacao t{};
    for (int k = 0; k < 5; ++k)
        t.Montantes[k].int64 = 1 + k;       // +324 .. +356
    for (int k = 0; k < 15; ++k)
        t.Valores[k].int64 = 100 + k;       // +364 .. +476
    ResultadoSoma r{};
    for (char secao : {'D', 'E', 'S', 'P', 'X', 'Z'})
        CSomaConta::AcumulaTransacao(t, secao, r);
    for (const CY* secao : {r.D, r.E, r.S, r.P}) {
        EXPECT_EQ(secao[0].int64 + 0, 1);
        EXPECT_EQ(secao[1].int64 + 0, 2);
        EXPECT_EQ(secao[2].int64 + 0, 100);    // +364
        EXPECT_EQ(secao[13].int64 + 0, 111);   // +452
    }
    const std::int64_t x[] = {1, 2, 100, 109, 105, 106};   // +324 +332 +364 +436 +404 +412
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(r.X[k].int64 + 0, x[k]);
    for (std::uint8_t b : r.Reservado528)
        ASSERT_EQ(b, 0);
}

TEST_F(SomaContaTeste, TheBranchesAreThoseTheUserMaySee)
{
    DEF_FILIAIS_ATIVAS escolha{};
    escolha.FiliaisAtivas[2] = 1;
    escolha.FiliaisAtivas[3] = 1;
    GravaFiliaisDoUsuario(escolha);
    Inicializa();
    EXPECT_EQ(soma_.TextoFiliais(), "2, 3");
    EXPECT_EQ(soma_.FilialSelecionada(2), 1);
    EXPECT_EQ(soma_.FilialSelecionada(1), 0);
}

TEST_F(SomaContaTeste, AFailedStartOfTheSummaryPassFailsTheInitialisation)
{
    suite::InjectCallFailure(CLSID_Transacoes, 45, 1, E_FAIL);
    EXPECT_EQ(soma_.Inicializa(kEmpresa, kUsuario, 3), 0);
}

TEST_F(SomaContaTeste, TheTypeGTransactionsAreTheManagerialTransfers)
{
    Transacao(40, DmaDeDiaMesAno(5, 3, 2024), kTransferencia | 0x400, 7, 1, 1, 2, 1, 1, 3, 5);
    Transacao(41, DmaDeDiaMesAno(5, 3, 2024), kTransferencia | 0x200, 7, 1, 1, 2, 1, 2, 2, 5);
    Inicializa();
    ASSERT_EQ(soma_.TransacoesG().size(), 1u);
    EXPECT_EQ(soma_.TransacoesG()[0].IdTransacao + 0, 40u);
}

}   // namespace
}   // namespace qk::test

namespace qk::test {
namespace {

// Movement items, transactions and calculation records with arbitrary fields (counts and
// first ids included) never crash the sums nor keep them from ending.
TEST_F(SomaContaTeste, ArbitraryRecordsOfTheServersAreSummedWithoutFault)
{
    Sorteio aleatorio(12345);
    const auto flags = [&] { return aleatorio(2) ? 0xFFFFFFFFu : aleatorio(0x20000); };
    for (int i = 1; i <= 40; ++i) {
        Transacao(i, static_cast<WORD>(DmaDeDiaMesAno(1, 1, 2024) + aleatorio(120)), flags(), aleatorio(5),
                  aleatorio(4), aleatorio(4), aleatorio(4), aleatorio(4), aleatorio(4), aleatorio(4),
                  aleatorio(1000000));
        Movimento(i, static_cast<WORD>(kFevereiro + aleatorio(3)), flags(), aleatorio(5), aleatorio(4), aleatorio(4),
                  aleatorio(4), aleatorio(50), aleatorio(2) ? 0x7FFFFFFF : aleatorio(5), aleatorio(50),
                  aleatorio(2) ? 0x7FFFFFFF : aleatorio(5), aleatorio(3));
        Calculo(i, static_cast<WORD>(kFevereiro + aleatorio(3)), flags(), aleatorio(4), aleatorio(4), aleatorio(60));
    }
    Inicializa();
    const DWORD contas[] = {0, 1, 2, 3, 0xFFFFFFFF};
    for (LONG filtro : {-1, 1, 2}) {
        ResultadoSoma r{};
        soma_.SomaContas(CSomaConta::Faixa(kFevereiro, kAbr), -1, -1, contas, 5, filtro, &r);
        soma_.SomaContasGerenciais(CSomaConta::Faixa(kFevereiro, kAbr), 0, -1, contas, 5, filtro, &r);
        soma_.SomaDepreciacaoGerencial(CSomaConta::Faixa(kFevereiro, kMar), 1, -1, contas, 5, filtro, &r);
        soma_.SomaCalculos(CSomaConta::Faixa(kFevereiro, kAbr), -1, filtro, contas, 5, filtro, &r);
        soma_.SomaCalculosGerenciais(CSomaConta::Faixa(kFevereiro, kAbr), -1, filtro, contas, 5, filtro, &r, kFevereiro);
        soma_.SomaCalculosPorId(CSomaConta::Faixa(kFevereiro, kAbr), -1, filtro, contas, 5, filtro, &r);
        soma_.SomaCalculosContas(CSomaConta::Faixa(kFevereiro, kAbr), -1, filtro, contas, 5, filtro, &r);
        for (std::uint8_t b : r.Reservado528)
            ASSERT_EQ(b, 0);
    }
}

}   // namespace
}   // namespace qk::test

namespace qk::test {
namespace {

// The run's months read once (DefinePeriodo) change no sum: over arbitrary records, every sum
// of every month and range within them and currency filter, made by an object that read the months first, equals
// the same sum of an object that reads each range from the servers, and so does each sum asked
// again, whatever was asked in between.
TEST_F(SomaContaTeste, SumsOfTheMonthsReadOnceEqualThoseReadRangeByRange)
{
    Sorteio aleatorio(2024);
    const auto flags = [&] { return aleatorio(3) ? 1u | (aleatorio(2) ? (2u << 1) : (11u << 1)) | (aleatorio(2) * 0x200u) |
                                                       (aleatorio(2) * 0x800u) | (aleatorio(2) * 0x10400u)
                                                 : aleatorio(0x20000); };
    const WORD kJan = MaDeMesAno(1, 2024);
    // The assets, acquired within the months: a transfer out of one acquired in another month
    // counts in the managerial sums' D.
    for (int bem = 1; bem <= 5; ++bem)
        Sql("INSERT INTO RegBem (IdBem, DataAquisicao) VALUES (" + std::to_string(bem) + ", " +
            std::to_string(DmaDeDiaMesAno(1, 1, 2024) + aleatorio(120)) + ")");
    for (int i = 1; i <= 60; ++i) {
        // Transfers of account, of managerial account, of branch, or of some of them.
        const std::uint32_t tipo = aleatorio(2) ? kBaixaParcial
                                                : kTransferencia | 0x200 | (aleatorio(2) * 0x400u) | (aleatorio(2) * 0x10000u);
        Transacao(i, static_cast<WORD>(DmaDeDiaMesAno(1, 1, 2024) + aleatorio(120)), tipo, 1 + aleatorio(5),
                  1, 1 + aleatorio(3), 1 + aleatorio(3), 1, 1 + aleatorio(3), 1 + aleatorio(3), 1 + aleatorio(1000000),
                  aleatorio(1000));
        Movimento(i, static_cast<WORD>(kJan + aleatorio(4)), flags(), 1 + aleatorio(5), 1 + aleatorio(3),
                  1 + aleatorio(3), 1 + aleatorio(3), 1 + aleatorio(60), aleatorio(3), 1 + aleatorio(60), aleatorio(3),
                  static_cast<int>(aleatorio(3)), 1 + aleatorio(3));
        Calculo(i, static_cast<WORD>(kJan + aleatorio(4)), aleatorio(4) ? 1u : 0x40000001u, 1 + aleatorio(3),
                1 + aleatorio(3), aleatorio(2) ? 1 + aleatorio(60) : 0);
    }
    Inicializa();
    CSomaConta porFaixa;
    ASSERT_EQ(porFaixa.Inicializa(kEmpresa, kUsuario, 3), 1);
    const WORD kAbrilMais = static_cast<WORD>(kJan + 3);
    soma_.CarregaCalculos(kJan, kAbrilMais);
    porFaixa.CarregaCalculos(kJan, kAbrilMais);
    soma_.DefinePeriodo(kJan, kAbrilMais);

    using Soma = int (CSomaConta::*)(DWORD, LONG, LONG, const DWORD*, DWORD, LONG, ResultadoSoma*);
    const std::pair<const char*, Soma> somas[] = {
        {"SomaContas", &CSomaConta::SomaContas},
        {"SomaContasGerenciais", &CSomaConta::SomaContasGerenciais},
        {"SomaDepreciacaoGerencial", &CSomaConta::SomaDepreciacaoGerencial},
        {"SomaCalculos", &CSomaConta::SomaCalculos},
        {"SomaCalculosPorId", &CSomaConta::SomaCalculosPorId},
        {"SomaCalculosContas", &CSomaConta::SomaCalculosContas},
    };
    const std::pair<WORD, WORD> faixas[] = {{kJan, kJan},
                                            {static_cast<WORD>(kJan + 1), static_cast<WORD>(kJan + 1)},
                                            {static_cast<WORD>(kJan + 2), static_cast<WORD>(kJan + 2)},
                                            {kAbrilMais, kAbrilMais},
                                            {kJan, kAbrilMais},
                                            {static_cast<WORD>(kJan + 1), static_cast<WORD>(kJan + 2)}};
    struct Pedida {
        std::string nome;
        Soma soma;
        WORD primeiro, ultimo;
        DWORD conta;
        LONG filtro;
        LONG moeda;
        ResultadoSoma esperado;
    };
    std::vector<Pedida> pedidas;
    int naoNulas = 0;   // sums that found something
    for (const auto& [nome, soma] : somas)
        for (const auto& [primeiro, ultimo] : faixas)
            for (DWORD conta = 1; conta <= 3; ++conta)
                for (LONG filtro : {-1, 1, 2, 3})
                    for (LONG moeda : {-1, 0, 2}) {
                        SCOPED_TRACE(std::string(nome) + " " + std::to_string(primeiro) + ".." +
                                     std::to_string(ultimo) + " conta " + std::to_string(conta) + " filtro " +
                                     std::to_string(filtro) + " moeda " + std::to_string(moeda));
                        ResultadoSoma esperado{};
                        ResultadoSoma obtido{};
                        (porFaixa.*soma)(CSomaConta::Faixa(primeiro, ultimo), moeda, -1, &conta, 1, filtro, &esperado);
                        (soma_.*soma)(CSomaConta::Faixa(primeiro, ultimo), moeda, -1, &conta, 1, filtro, &obtido);
                        ASSERT_EQ(std::memcmp(&esperado, &obtido, sizeof esperado), 0);
                        naoNulas += esperado.D[0].int64 != 0 || esperado.E[0].int64 != 0 ||
                                    esperado.S[0].int64 != 0 || esperado.T[0].int64 != 0 || esperado.X[0].int64 != 0;
                        pedidas.push_back({nome, soma, primeiro, ultimo, conta, filtro, moeda, esperado});
                    }
    // The same sums again, in the opposite order: each scan is then made after other ones than
    // the first time, and gives what it gave.
    for (auto pedida = pedidas.rbegin(); pedida != pedidas.rend(); ++pedida) {
        SCOPED_TRACE("again: " + pedida->nome + " " + std::to_string(pedida->primeiro) + ".." +
                     std::to_string(pedida->ultimo) + " conta " + std::to_string(pedida->conta) + " filtro " +
                     std::to_string(pedida->filtro) + " moeda " + std::to_string(pedida->moeda));
        ResultadoSoma obtido{};
        (soma_.*pedida->soma)(CSomaConta::Faixa(pedida->primeiro, pedida->ultimo), pedida->moeda, -1, &pedida->conta, 1,
                              pedida->filtro, &obtido);
        ASSERT_EQ(std::memcmp(&pedida->esperado, &obtido, sizeof obtido), 0);
    }
    for (const auto& [primeiro, ultimo] : faixas)
        for (DWORD gerencial = 1; gerencial <= 3; ++gerencial) {
            ResultadoSoma esperado{};
            ResultadoSoma obtido{};
            porFaixa.SomaCalculosGerenciais(CSomaConta::Faixa(primeiro, ultimo), -1, -1, &gerencial, 1, -1, &esperado,
                                            primeiro);
            soma_.SomaCalculosGerenciais(CSomaConta::Faixa(primeiro, ultimo), -1, -1, &gerencial, 1, -1, &obtido,
                                         primeiro);
            ASSERT_EQ(std::memcmp(&esperado, &obtido, sizeof esperado), 0);
        }
    // Of each family, and of transfers too.
    EXPECT_GT(naoNulas, 100) << naoNulas;
}

}   // namespace
}   // namespace qk::test
