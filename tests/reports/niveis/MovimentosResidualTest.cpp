// The movement lister, the residual values of a month and the totals loader over a company of
// the tests served by the stand-ins.
#include "EmpresaTeste.h"
#include "EstadoNiveis.h"
#include "ZTCPGeradorS/reports/niveis/ListaMovimentos.h"
#include "ZTCPGeradorS/reports/niveis/MAPPlanoBemNivel.h"
#include "ZTCPGeradorS/reports/niveis/PegaResidualDoMes.h"
#include "ZTCPGeradorS/reports/niveis/Totalizacao.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Activation.h"
#include "platform/win/Bstr.h"
#include "suite/ServidorSuite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qk::test {
namespace {

// The parameter is long long so that ids, WORD days, DWORD attribute words and amounts in
// ten-thousandths all fit, and come out as plain digits for the SQL text.
std::string Numero(long long n)
{
    return std::to_string(n);
}

// Binary mode keeps the bytes as they stand in the file, line ends included. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string LeArquivo(const std::filesystem::path& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

// ---- The movement lister -----------------------------------------------------------------

class ListaMovimentosTeste : public EmpresaTeste {
protected:
    // The account passed to ListaMovimentos, against which the two sides of a transfer are
    // compared. Accounts 3 and 4 in the transfer cases only have to differ from it.
    static constexpr DWORD kConta = 7;

    ListaMovimentosTeste()
    {
        bens_ = Aberto<IBens>(CLSID_Bens);
        transacoes_ = Aberto<ITransacoes>(CLSID_Transacoes);
        // Asset 1: VO of code "BEM-1", addition 2, original value 1.234.567,891.
        InsereBem(1, "BEM-1", 0, 2, 12345678910LL);
    }

    // An injected failure belongs to the server class, not to one object. One that a test leaves
    // unspent, as the not-ready test does, would otherwise hit a later test.
    ~ListaMovimentosTeste() override { suite::ClearCallFailures(); }

    // The value type goes into Tipo from bit 8 up, so 1 is stored as 256. The original value is in
    // ten-thousandths: 10000 prints as 1,00 and -5000 as -0,50.
    void InsereBem(int id, const std::string& codigo, int tipoValor, int adicao, long long valorOriginal)
    {
        Sql("INSERT INTO RegBem (IdBem, CodBem, Tipo, Adicao, ValoresProprios_0) VALUES (" + Numero(id) + ", '" +
            codigo + "', " + Numero(tipoValor * 256) + ", " + Numero(adicao) + ", " + Numero(valorOriginal) + ")");
    }

    // An account of 0, the default, means that the transaction names none on that side. The
    // attributes come from Tipo(), with the move bits added for transfers.
    void InsereTransacao(int id, int idBem, WORD dia, DWORD atributos, DWORD origem = 0, DWORD destino = 0)
    {
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, ContaPatrimonialOrigem, "
            "ContaPatrimonialDestino) VALUES (" +
            Numero(id) + ", " + Numero(idBem) + ", " + Numero(dia) + ", " + Numero(atributos) + ", " + Numero(origem) +
            ", " + Numero(destino) + ")");
    }

    // Bit 0 marks the transaction as valid and the type starts at bit 1: Tipo(5) is 1 | 10 = 11.
    // The residual tests use 10, the same type with bit 0 clear, as a transaction that does not
    // count.
    static DWORD Tipo(unsigned tipo) { return 1u | (tipo << 1); }

    // The owner's part: the four files, the line buffer and the ready flag.
    void Prepara(CListaMovimentos& lista, const char* tipoServidor = "")
    {
        // The server pointers are lent: the fixture keeps its references and must outlive the
        // lister's use of them. A failed ASSERT leaves only this helper, not the test that called
        // it.
        ASSERT_EQ(lista.Inicializa("TESTE", 1, 9, tipoServidor, bens_.Get(), transacoes_.Get()), 0);
        // Mode "w" empties the file, so a test that prepares several listers in turn reads only
        // the last one's lines. The lister owns the stream from here on and closes it.
        lista.m_arqBaixasVendas.reset(std::fopen((Pasta() / "baixas.txt").c_str(), "w"));
        lista.m_arqTransfEntrada.reset(std::fopen((Pasta() / "entradas.txt").c_str(), "w"));
        lista.m_arqTransfSaida.reset(std::fopen((Pasta() / "saidas.txt").c_str(), "w"));
        lista.m_arqBens.reset(std::fopen((Pasta() / "bens.txt").c_str(), "w"));
        lista.m_pLinha = std::make_unique<char[]>(CListaMovimentos::TAM_LINHA);
        // Without this flag ListaMovimentos answers 0 and does nothing, so it is set once the
        // files and the buffer are in place.
        lista.m_cPronto = 's';
    }

    struct Saida {
        std::string baixas, entradas, saidas, bens;
    };

    // Closing comes first because the lines may still sit in the stream buffers. The lister has no
    // open files afterwards, so this ends its use in a test.
    Saida Le(CListaMovimentos& lista)
    {
        lista.Fecha();
        return {LeArquivo(Pasta() / "baixas.txt"), LeArquivo(Pasta() / "entradas.txt"),
                LeArquivo(Pasta() / "saidas.txt"), LeArquivo(Pasta() / "bens.txt")};
    }

    // The expected line has six quoted fields: code, value type, addition, movement name, a fixed
    // label and the value. The quotes keep the value's decimal comma from splitting the field. The
    // defaults are those of asset 1, whose 1.234.567,891 is cut to two places.
    static std::string Linha(const std::string& nome, const std::string& codigo = "BEM-1",
                             const std::string& tipo = "VO", const std::string& adicao = "2",
                             const std::string& valor = "1.234.567,89")
    {
        return "\"" + codigo + "\",\"" + tipo + "\",\"" + adicao + "\",\"" + nome + "\",\"Vlr.Orig.\",\"" + valor +
               "\"\n";
    }

    // The fixture holds exactly one reference to each server. The test that deletes the report
    // relies on this when it reads the counts.
    com::ComPtr<IBens> bens_;
    com::ComPtr<ITransacoes> transacoes_;
};

TEST_F(ListaMovimentosTeste, NotReadyListsNothingAndCallsNoServer)
{
    CListaMovimentos lista;
    // Every call the lister could make would fail.
    suite::InjectCallFailure(CLSID_Bens, 10, 1, E_FAIL);
    suite::InjectCallFailure(CLSID_Transacoes, 32, 1, E_FAIL);
    // Only Inicializa is called: there are no files, no line buffer and no ready flag.
    ASSERT_EQ(lista.Inicializa("TESTE", 1, 0, "", bens_.Get(), transacoes_.Get()), 0);
    EXPECT_EQ(lista.ListaMovimentos(2000, 2010, 1, kConta), 0);
    // The months are kept all the same; the asset server's failure is still pending.
    EXPECT_EQ(lista.m_nPrimeiroMes, 2000);
    EXPECT_EQ(lista.m_nUltimoMes, 2010);
    RegBem bem{};
    // Asset 1 exists, so E_FAIL can only be the injected failure. This call spends it, which
    // proves that the lister had not read the asset.
    EXPECT_EQ(bens_->LeBem(1, &bem), E_FAIL);

    // A constructed lister without servers neither.
    CListaMovimentos vazia;
    EXPECT_EQ(vazia.ListaMovimentos(1, 2, 1, kConta), 0);
    // -1 stands for no asset read; a successful listing leaves the asset's id there.
    EXPECT_EQ(vazia.m_idBem, -1);
}

TEST_F(ListaMovimentosTeste, AnAssetWithoutTransactionsWritesOnlyItsLine)
{
    CListaMovimentos lista;
    Prepara(lista);
    EXPECT_EQ(lista.ListaMovimentos(2000, 2010, 1, kConta), 0);
    EXPECT_EQ(lista.m_idBem, 1);
    const Saida saida = Le(lista);
    EXPECT_EQ(saida.bens, Linha("LstBem:"));
    EXPECT_EQ(saida.baixas, "");
    EXPECT_EQ(saida.entradas, "");
    EXPECT_EQ(saida.saidas, "");
}

// Both ends of the period count as whole months: 1 March and 31 May are in, 28 February and 1 June
// are out.
TEST_F(ListaMovimentosTeste, WriteOffsAndSalesOfTheMonthsTheirEdgesIncluded)
{
    const WORD primeiro = MaDeMesAno(3, 2023);
    const WORD ultimo = MaDeMesAno(5, 2023);
    InsereTransacao(1, 1, DmaDeDiaMesAno(28, 2, 2023), Tipo(5));   // the month before: out
    InsereTransacao(2, 1, DmaDeDiaMesAno(1, 3, 2023), Tipo(5));    // first day of the first month
    InsereTransacao(3, 1, DmaDeDiaMesAno(15, 4, 2023), Tipo(6));
    InsereTransacao(4, 1, DmaDeDiaMesAno(16, 4, 2023), Tipo(7));
    InsereTransacao(5, 1, DmaDeDiaMesAno(31, 5, 2023), Tipo(8));   // last day of the last month
    InsereTransacao(6, 1, DmaDeDiaMesAno(1, 6, 2023), Tipo(5));    // the month after: out
    InsereTransacao(7, 1, DmaDeDiaMesAno(2, 4, 2023), Tipo(9));    // a split: no line
    CListaMovimentos lista;
    Prepara(lista);
    EXPECT_EQ(lista.ListaMovimentos(primeiro, ultimo, 1, kConta), 0);
    const Saida saida = Le(lista);
    // Transactions 2 to 5 remain, and their types 5, 6, 7 and 8 give the four names in this order.
    // Type 9 lies within the period but has no line in this file.
    EXPECT_EQ(saida.baixas, Linha("BxaTot") + Linha("BxaPar") + Linha("VndTot") + Linha("VndPar"));
    // The asset's line comes once per listing, however many movements follow.
    EXPECT_EQ(saida.bens, Linha("LstBem:"));
}

TEST_F(ListaMovimentosTeste, TransfersBySideOfTheGivenAccount)
{
    struct Caso {
        const char* nome;
        const char* codigo;
        DWORD bits;
        DWORD origem, destino;
        bool entra, sai;
    };
    // A transfer is listed only with move bit 0x200 or 0x10000; 0x20800 has neither. The
    // destination decides the entry and the origin the exit, and a missing destination counts as
    // the origin, so one record can give both lines. For code 36.00.06105 with 3 to 0, the origin
    // becomes the given account and the empty destination follows it: both files get a line.
    const Caso casos[] = {
        {"into the account", "BEM-1", 0x200, 3, kConta, true, false},
        {"out of the account", "BEM-1", 0x200, kConta, 3, false, true},
        {"branch move within the account", "BEM-1", 0x10000, kConta, kConta, true, true},
        {"no destination, origin the account", "BEM-1", 0x200, kConta, 0, true, true},
        {"neither side", "BEM-1", 0x200, 3, 4, false, false},
        {"a plant move only", "BEM-1", 0x20800, 3, kConta, false, false},
        // The two codes take the given account as origin whatever the record says.
        {"36.00.06105 without destination", "36.00.06105", 0x200, 3, 0, true, true},
        {"36.00.06104 into another account", "36.00.06104", 0x10000, 3, 4, false, true},
        {"36.00.06105 without a move bit", "36.00.06105", 0, 3, 0, false, false},
    };
    int id = 10;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case has its own asset and transaction under one new id, because the rows stay in
        // the database through the loop and the lister reads one asset at a time.
        ++id;
        InsereBem(id, caso.codigo, 0, 0, 10000);
        // The move bits lie above the type, so they can be added without changing it: Tipo(11) is
        // 23, and with 0x200 it becomes 0x217.
        InsereTransacao(id, id, DmaDeDiaMesAno(10, 4, 2023), Tipo(11) | caso.bits, caso.origem, caso.destino);
        CListaMovimentos lista;
        Prepara(lista);
        EXPECT_EQ(lista.ListaMovimentos(MaDeMesAno(4, 2023), MaDeMesAno(4, 2023), id, kConta), 0);
        const Saida saida = Le(lista);
        EXPECT_EQ(saida.entradas, caso.entra ? Linha("TrnEnt", caso.codigo, "VO", "0", "1,00") : "");
        EXPECT_EQ(saida.saidas, caso.sai ? Linha("TrnSai", caso.codigo, "VO", "0", "1,00") : "");
    }
}

// A value type beyond 5 has no text, but its field is still written as an empty pair of quotes, so
// the later fields keep their positions.
TEST_F(ListaMovimentosTeste, ValueTypeTextsAndTheEmptySecondField)
{
    const std::pair<int, const char*> casos[] = {{0, "VO"}, {1, "AD"}, {2, "LT"}, {3, "DE"},
                                                 {4, "CE"}, {5, "VS"}, {6, ""},   {255, ""}};
    int id = 20;
    for (const auto& [tipo, texto] : casos) {
        SCOPED_TRACE(tipo);
        InsereBem(++id, "B", tipo, 1, -5000);
        CListaMovimentos lista;
        Prepara(lista);
        EXPECT_EQ(lista.ListaMovimentos(1, 2, id, kConta), 0);
        EXPECT_EQ(Le(lista).bens, Linha("LstBem:", "B", texto, "1", "-0,50"));
    }
}

// The server kind "CalS" makes the lister read the asset through another slot with a result of its
// own. The line written is the same as for the default kind.
TEST_F(ListaMovimentosTeste, CalculationServerKindReadsThroughSlot155)
{
    {
        CListaMovimentos lista;
        Prepara(lista, "CalS");
        EXPECT_EQ(lista.ListaMovimentos(1, 2, 1, kConta), 0);
        EXPECT_EQ(lista.m_idBem, 1);
        EXPECT_EQ(Le(lista).bens, Linha("LstBem:"));
    }
    {
        // The server answers with a set found word: 8565, nothing written.
        suite::InjectCallStatus(CLSID_Bens, 155, 1, 1, 0);
        CListaMovimentos lista;
        Prepara(lista, "CalS");
        // The call itself succeeds, so the lister has to test the found word as well. The asset id
        // stays at -1 because nothing was taken from the answer.
        EXPECT_EQ(lista.ListaMovimentos(1, 2, 1, kConta), CListaMovimentos::ERRO_BEM_NAO_ENCONTRADO);
        EXPECT_EQ(lista.m_idBem, -1);
        EXPECT_EQ(Le(lista).bens, "");
    }
    {
        // A failing read is answered unchanged.
        CListaMovimentos lista;
        Prepara(lista, "CalS");
        // No failure is injected: asset 99 does not exist and the read itself fails. That result
        // must not turn into the not-found code.
        EXPECT_EQ(lista.ListaMovimentos(1, 2, 99, kConta), E_FAIL);
    }
}

TEST_F(ListaMovimentosTeste, AServerFailureEndsTheListingWithItsResult)
{
    InsereTransacao(1, 1, DmaDeDiaMesAno(10, 4, 2023), Tipo(5));
    InsereTransacao(2, 1, DmaDeDiaMesAno(11, 4, 2023), Tipo(6));
    // The third value is the number of calls let through before the failure. The rows move the
    // failure forward: before the asset's line, after it but before any movement, and at the
    // second transaction, when the first one's line is already written.
    const struct {
        const CLSID* clsid;
        int slot, depois;
        const char* bens;
        const char* baixas;
    } casos[] = {
        {&CLSID_Bens, 10, 0, "", ""},
        {&CLSID_Transacoes, 32, 0, "line", ""},
        {&CLSID_Transacoes, 10, 0, "line", ""},
        {&CLSID_Transacoes, 3, 1, "line", "one"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.slot);
        // E_ACCESSDENIED differs from the E_FAIL that the servers give for an unknown id, so the
        // comparison shows that this very result is passed on.
        suite::InjectCallFailureAt(*caso.clsid, caso.slot, caso.depois, 1, E_ACCESSDENIED);
        CListaMovimentos lista;
        Prepara(lista);
        EXPECT_EQ(lista.ListaMovimentos(MaDeMesAno(4, 2023), MaDeMesAno(4, 2023), 1, kConta), E_ACCESSDENIED);
        const Saida saida = Le(lista);
        EXPECT_EQ(saida.bens, std::string(caso.bens) == "line" ? Linha("LstBem:") : "");
        EXPECT_EQ(saida.baixas, std::string(caso.baixas) == "one" ? Linha("BxaTot") : "");
        // Clearing inside the loop keeps a failure that was not used from reaching the next row.
        suite::ClearCallFailures();
    }
}

TEST_F(ListaMovimentosTeste, MissingStreamOrLineBufferGetsNothing)
{
    InsereTransacao(1, 1, DmaDeDiaMesAno(10, 4, 2023), Tipo(5));
    CListaMovimentos lista;
    Prepara(lista);
    // With its stream gone the write-off has nowhere to go. The listing skips it, still ends with
    // 0 and still writes the asset's line.
    lista.m_arqBaixasVendas.reset();
    EXPECT_EQ(lista.ListaMovimentos(MaDeMesAno(4, 2023), MaDeMesAno(4, 2023), 1, kConta), 0);
    lista.m_pLinha.reset();
    // The stream is still open, so only the missing buffer stops this line. The file must
    // therefore hold just the one line written by the listing.
    EXPECT_EQ(lista.GravaLinha(lista.m_arqBens.get(), "LstBem:"), 0);
    EXPECT_EQ(Le(lista).bens, Linha("LstBem:"));
}

TEST(FormataValor, Table)
{
    const struct {
        double x;
        int casas;
        const char* texto;
    } casos[] = {
        {0.0, 2, "0,00"},
        {-0.0, 2, "0,00"},
        {12.5, 2, "12,50"},
        {-12.5, 2, "-12,50"},
        {999.999, 2, "1.000,00"},           // rounding opens a new thousands group
        {999999.995, 2, "999.999,99"},      // the double lies just below ...,995
        {-1234567.891, 2, "-1.234.567,89"},
        {-0.001, 2, "-0,00"},               // a negative x keeps its sign
        {123456.0, 0, "123.456"},
        {2.5, 0, "2"},                      // to the nearest on the exact value, ties to even
        {1.25, 4, "1,2500"},
        {0.1, 20, "0,10000000000000000555"},
        {1e21, 2, "1.000.000.000.000.000.000.000,00"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.x);
        // The starting text shows that the result replaces what was there instead of being added
        // to it.
        std::string texto = "antes";
        CListaMovimentos::FormataValor(texto, caso.x, caso.casas);
        EXPECT_EQ(texto, caso.texto);
    }
    std::string texto = "antes";
    // A negative number of places is refused and the text stays as it was.
    CListaMovimentos::FormataValor(texto, 12.5, -1);
    EXPECT_EQ(texto, "antes");
    CListaMovimentos::FormataValor(texto, 1.0, 1200);
    // One digit, the comma and 1200 places make 1202 characters, so the result may not be cut to a
    // fixed buffer size.
    EXPECT_EQ(texto.size(), 1202u);
    EXPECT_EQ(texto.substr(0, 4), "1,00");
}

// The report owns the lister, and the lister owns its streams and, when marked, the asset server's
// reference. Deleting the report must undo all of these.
TEST_F(ListaMovimentosTeste, DeletingTheChartLevelReportClosesItsLister)
{
    auto relatorio = std::make_unique<CMAPPlanoBemNivel>();
    auto& listaDoRelatorio = Estado(*relatorio).m_pListaMovimentos;
    listaDoRelatorio = std::make_unique<CListaMovimentos>();
    // This reference is dead once the report is deleted below; the checks after that use only the
    // file and the servers.
    CListaMovimentos& lista = *listaDoRelatorio;
    Prepara(lista);
    // The report handed its own reference of the asset server over to the lister.
    bens_->AddRef();
    // The mark tells the lister to release the asset server when it goes. The transaction server
    // gets no such mark and must keep its count.
    lista.m_cDonoBens = 's';
    std::fputs("pendente", lista.m_arqBens.get());
    relatorio.reset();

    // The buffered text reached the file: the stream was closed.
    EXPECT_EQ(LeArquivo(Pasta() / "bens.txt"), "pendente");
    // The handed-over reference was released, the lent one left alone.
    EXPECT_EQ(bens_->AddRef(), 2u);
    EXPECT_EQ(bens_->Release(), 1u);
    EXPECT_EQ(transacoes_->AddRef(), 2u);
    EXPECT_EQ(transacoes_->Release(), 1u);
}

// ---- Residual values of a month ----------------------------------------------------------

class ResidualTeste : public EmpresaTeste {
protected:
    // The two assets have the same amounts and differ in ConsultaTransacoes: 2 has bit 0 clear, so
    // asset 1 stands by its record, while 1 sends asset 2 to its transactions.
    ResidualTeste()
    {
        bens_ = Aberto<IBens>(CLSID_Bens);
        transacoes_ = Aberto<ITransacoes>(CLSID_Transacoes);
        residual_.SetInterfaces(bens_.Get(), transacoes_.Get());
        // The record's amounts 1,2345 / 2 / 3.
        Sql("INSERT INTO RegBem (IdBem, CodBem, Residual_0, Residual_1, Residual_2, ConsultaTransacoes) VALUES "
            "(1, 'SEM', 12345, 20000, 30000, 2), (2, 'COM', 12345, 20000, 30000, 1)");
    }
    ~ResidualTeste() override { suite::ClearCallFailures(); }

    // A transaction of asset 2 with its three amounts (+324, +332, +436) a, a + 1, a + 2.
    void Transacao(int id, WORD dia, bool valida, long long a)
    {
        // The three amounts differ by one, so a mix-up of the fields would show. Attributes 11 and
        // 10 are the same type with and without the valid bit.
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, Montantes_0, Montantes_1, Valores_9) "
            "VALUES (" +
            Numero(id) + ", 2, " + Numero(dia) + ", " + Numero(valida ? 11 : 10) + ", " + Numero(a) + ", " +
            Numero(a + 1) + ", " + Numero(a + 2) + ")");
    }

    struct Tres {
        LONGLONG a, b, c;
        bool operator==(const Tres&) const = default;
    };

    // The amounts are returned even when a failure is expected, because some tests check what
    // PegaResidual leaves in them. They are compared in raw ten-thousandths: 12345 rounded to two
    // places would no longer match.
    Tres Pega(DWORD id, WORD mes, HRESULT esperado = S_OK)
    {
        // Holders of two places, rounding: the amounts must come as they are.
        CQKCurrencyEx a(true, true, CQKCurrencyEx()), b(true, true, CQKCurrencyEx()), c(true, true, CQKCurrencyEx());
        EXPECT_EQ(residual_.PegaResidual(id, mes, a, b, c), esperado);
        return {a.Cy().int64, b.Cy().int64, c.Cy().int64};
    }

    com::ComPtr<IBens> bens_;
    com::ComPtr<ITransacoes> transacoes_;
    CPegaResidualDoMes residual_;
};

TEST_F(ResidualTeste, BitZeroClearGivesTheRecordsAmountsWithoutATransactionCall)
{
    // Day 65000 lies after month 100 and the transaction is valid, so its 99 would win if the
    // transactions were consulted.
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, Montantes_0) VALUES (1, 1, 65000, 11, 99)");
    suite::InjectCallFailure(CLSID_Transacoes, 35, 1, E_FAIL);
    EXPECT_EQ(Pega(1, 100), (Tres{12345, 20000, 30000}));
    // The injected failure is still pending: no call was made.
    DWORD n = 0;
    EXPECT_EQ(transacoes_->QuantidadeParaResidual(1, 0xFFFF, &n), E_FAIL);
}

TEST_F(ResidualTeste, TheEarliestValidTransactionOfALaterMonthWins)
{
    const WORD mes = MaDeMesAno(6, 2023);
    Transacao(1, DmaDeDiaMesAno(30, 6, 2023), true, 100);    // in the month: not later
    Transacao(2, DmaDeDiaMesAno(20, 9, 2023), true, 200);
    Transacao(3, DmaDeDiaMesAno(3, 7, 2023), true, 300);     // earliest of the later months
    Transacao(4, DmaDeDiaMesAno(1, 7, 2023), false, 400);    // earlier still, but not valid
    Transacao(5, DmaDeDiaMesAno(5, 12, 2024), true, 500);
    // Transaction 1 is still in June and 4 is not valid. Of 20 September, 3 July and 5 December
    // 2024 the earliest is 3 July, although it was inserted after the September one.
    EXPECT_EQ(Pega(2, mes), (Tres{300, 301, 302}));
}

TEST_F(ResidualTeste, WithoutALaterValidTransactionTheRecordStands)
{
    const WORD mes = MaDeMesAno(6, 2023);
    Transacao(1, DmaDeDiaMesAno(1, 1, 2023), true, 100);
    Transacao(2, DmaDeDiaMesAno(30, 6, 2023), true, 200);
    Transacao(3, DmaDeDiaMesAno(1, 8, 2023), false, 300);
    // Neither 1 January nor 30 June is later than the month, and the August transaction is not
    // valid, so no candidate remains.
    EXPECT_EQ(Pega(2, mes), (Tres{12345, 20000, 30000}));
}

TEST_F(ResidualTeste, NoTransactionsGiveTheCountsResult)
{
    EXPECT_EQ(Pega(2, 100), (Tres{12345, 20000, 30000}));
    suite::InjectCallFailure(CLSID_Transacoes, 35, 1, E_ACCESSDENIED);
    // The record's amounts are already in place when the count fails, so the caller gets them
    // together with the error.
    EXPECT_EQ(Pega(2, 100, E_ACCESSDENIED), (Tres{12345, 20000, 30000}));
}

TEST_F(ResidualTeste, AnAssetThatCannotBeReadGivesZerosNotThePreviousAmounts)
{
    // The same object is used for both calls, so amounts kept from asset 1 would show up in the
    // second.
    EXPECT_EQ(Pega(1, 100), (Tres{12345, 20000, 30000}));
    // The default expectation applies: an asset that cannot be read gives S_OK with three zeros.
    // Only missing servers give E_POINTER.
    EXPECT_EQ(Pega(99, 100), (Tres{0, 0, 0}));
    CPegaResidualDoMes semServidores;
    CQKCurrencyEx a, b, c;
    EXPECT_EQ(semServidores.PegaResidual(1, 1, a, b, c), E_POINTER);
}

// ---- The totals loader -------------------------------------------------------------------

class TotalizacaoTeste : public EmpresaTeste {
protected:
    ~TotalizacaoTeste() override { suite::ClearCallFailures(); }

    // The result is 1 for success and 0 for failure, not an HRESULT. The temporary Bstr lives
    // until the call returns.
    LONG Inicializa(CTotalizacao& totais) { return totais.Inicializa(Bstr(kEmpresa), 1, 0); }
};

TEST_F(TotalizacaoTeste, LoadsEveryAssetListRecordAndOneClearedMore)
{
    Sql("INSERT INTO RegBem (IdBem, CodBem) VALUES (1, 'A'), (2, 'B'), (3, 'C')");
    CTotalizacao totais;
    EXPECT_EQ(Inicializa(totais), 1);
    ASSERT_EQ(totais.Quantidade(), 3u);
    // The array holds one record more than Quantidade() counts, with id 0. Code that walks it must
    // take its limit from Quantidade(), not from the array's size.
    ASSERT_EQ(totais.Registros().size(), 4u);
    for (DWORD i = 0; i < 3; ++i)
        EXPECT_EQ(DWORD{totais.Registros()[i].IdBem}, i + 1);
    EXPECT_EQ(DWORD{totais.Registros()[3].IdBem}, 0u);
    EXPECT_TRUE(totais.TemServidores());

    // A second call starts from nothing again.
    Sql("DELETE FROM RegBem WHERE IdBem = 3");
    // The records are replaced, not added to: three assets and the cleared record become two and
    // the cleared record.
    EXPECT_EQ(Inicializa(totais), 1);
    EXPECT_EQ(totais.Quantidade(), 2u);
    EXPECT_EQ(totais.Registros().size(), 3u);
    totais.Libera();
    EXPECT_FALSE(totais.TemServidores());
    EXPECT_TRUE(totais.Registros().empty());
}

TEST_F(TotalizacaoTeste, ACompanyWithoutAssetsLoadsOneClearedRecord)
{
    CTotalizacao totais;
    EXPECT_EQ(Inicializa(totais), 1);
    EXPECT_EQ(totais.Quantidade(), 0u);
    // The extra record is there even with no assets, so the first element can be read without a
    // check for an empty array.
    ASSERT_EQ(totais.Registros().size(), 1u);
    EXPECT_EQ(DWORD{totais.Registros()[0].IdBem}, 0u);
}

TEST_F(TotalizacaoTeste, AnyCreationOrTheAssetOpenFailingLeavesNothingHeld)
{
    Sql("INSERT INTO RegBem (IdBem, CodBem) VALUES (1, 'A')");
    const CLSID* servidores[] = {&CLSID_Bens, &CLSID_ValoresCalculados, &CLSID_Transacoes, &CLSID_TaxasEspeciais};
    for (const CLSID* clsid : servidores) {
        // Each round lets a different one of the four creations fail, so servers created before it
        // must be released again.
        com::InjectCreateFailure(*clsid, 1, REGDB_E_CLASSNOTREG);
        CTotalizacao totais;
        EXPECT_EQ(Inicializa(totais), 0);
        EXPECT_FALSE(totais.TemServidores());
        EXPECT_TRUE(totais.Registros().empty());
        EXPECT_EQ(totais.Quantidade(), 0u);
    }
    // All four servers can be created this time; the failure comes when the asset server is
    // opened.
    suite::InjectCallFailure(CLSID_Bens, 3, 1, E_FAIL);
    CTotalizacao totais;
    EXPECT_EQ(Inicializa(totais), 0);
    EXPECT_FALSE(totais.TemServidores());
    // The failure leaves no server behind for the next call, which loads.
    EXPECT_EQ(Inicializa(totais), 1);
    EXPECT_EQ(totais.Quantidade(), 1u);
}

TEST_F(TotalizacaoTeste, UntestedLoadFailuresLeaveTheRecordsCleared)
{
    Sql("INSERT INTO RegBem (IdBem, CodBem) VALUES (1, 'A'), (2, 'B')");
    // The count succeeds and fixes the size at two records plus one; the failing call is the one
    // that fills them. Its result does not change the answer 1, so callers can meet records with
    // id 0 below Quantidade().
    suite::InjectCallFailure(CLSID_Bens, 146, 1, E_FAIL);
    CTotalizacao totais;
    EXPECT_EQ(Inicializa(totais), 1);
    EXPECT_EQ(totais.Quantidade(), 2u);
    ASSERT_EQ(totais.Registros().size(), 3u);
    EXPECT_EQ(DWORD{totais.Registros()[0].IdBem}, 0u);
}

}   // namespace
}   // namespace qk::test
