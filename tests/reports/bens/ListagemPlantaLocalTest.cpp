// The asset listings by plant and by location, run by a creator over a company of the tests
// (the rules) and over the demo company (the golden pages).
#include "CriadorListagem.h"
#include "RequisicaoTeste.h"

#include "ZTCPGeradorS/server/ServicosRoteiro.h"
#include "ZTCPGeradorS/reports/bens/MALocalBem.h"
#include "ZTCPGeradorS/reports/bens/MAPlantaBem.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"
#include "tests/support/ProgramasServidores.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qk::test {
namespace {

WORD Mes(int mes, int ano)
{
    return static_cast<WORD>(12 * (ano - 1848) + mes);
}

WORD DiaListagemPlantaLocal(int dia, int mes, int ano)
{
    return MaParaDma(dia, Mes(mes, ano));
}

std::string N(long long n)
{
    return std::to_string(n);
}

// ---- The rules over a small company --------------------------------------------------------

class ListagemPlantaLocal : public RequisicaoTeste {
protected:
    ListagemPlantaLocal()
    {
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 10, '1.1', 'C10', 'Moveis', 'A'), ('C', 11, '1.2', 'C11', 'Maquinas', 'A'), "
            "('C', 12, '1.3', 'C12', 'Veiculos', 'A')");
        // Account 1 is a debit account, 2 a credit one, 3 a debit one.
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES "
            "(1, 2147483648, 10), (2, 1073741824, 11), (3, 2147483648, 12)");
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) VALUES "
            "(101, '0101', '01.01', 'Moveis')");
        Sql("INSERT INTO RegRequerente (IdRequerente, Var1353) VALUES (1, 'Ana')");
        Sql("INSERT INTO RegLocalizacao (IdLocalizacao, Codigo, Var1401, Municipio) VALUES (7, 7, 'Rua A', 3)");
        Sql("INSERT INTO RegMunicipio (Codigo, Nome, Numero, Uf) VALUES (3, 'Campinas', 3509502, 'SP')");
        // Plants and locations 1 "01 Um", 2 "02 Dois", 3 "03 Tres"; location 1 has a
        // localization.
        for (const char* tipo : {"0", "1"})
            Sql(std::string("INSERT INTO ItemPlantaLocal (Tipo, Numero, Codigo, CodigoProprio, Descricao, "
                            "IdRequerente, IdLocalizacao, Id) VALUES (") +
                tipo + ", 2, '02', 'B', 'Dois', 1, 0, 2), (" + tipo + ", 1, '01', 'A', 'Um', 1, " +
                (std::string(tipo) == "1" ? "7" : "0") + ", 1), (" + tipo + ", 3, '03', 'C', 'Tres', 1, 0, 3)");
        CopyFixedText(parametros_.sEmpresa, kEmpresa);
        filtro_.DT_CALCULO = Mes(12, 2024);
    }

    // An asset at plant and location `lugar`, of account `conta`, acquired on `aquisicao`.
    void Bem(int id, const std::string& codigo, int lugar, int conta, long long valor, DWORD atributos = 0x80000001u,
             WORD aquisicao = DiaListagemPlantaLocal(15, 1, 2024))
    {
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Especie, ContaPatrimonial, Filial, Planta, Local, "
            "DataAquisicao, Descricao, ValoresProprios_0) VALUES (" +
            N(id) + ", '" + codigo + "', " + N(atributos) + ", 0, 101, " + N(conta) + ", 1, " + N(lugar) + ", " +
            N(lugar) + ", " + N(aquisicao) + ", 'Bem " + codigo + "', " + N(valor * 10000) + ")");
    }

    void Transacao(int id, int idBem, WORD dia, unsigned tipo, DWORD bits = 0, int antes = 0, int depois = 0)
    {
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, PlantaOrigem, LocalOrigem, "
            "PlantaDestino, LocalDestino, Montantes_0, Complemento) VALUES (" +
            N(id) + ", " + N(idBem) + ", " + N(dia) + ", " + N(1u | (tipo << 1) | bits) + ", " + N(antes) + ", " +
            N(antes) + ", " + N(depois) + ", " + N(depois) + ", 1000000, 'Mov " + N(id) + "')");
    }

    // The listing over the request's filter, run in place of report 11; the marked lines.
    template <class Listagem>
    std::vector<std::string> Lista(const std::string& corpo, CriadorListagem<Listagem>& criador)
    {
        gerador_->DefineServicosRoteiro(CriaServicosRoteiroPadrao(&criador));
        criador.semQuebraPagina = semQuebra_;
        Relatorio(11, CabecalhoTeste() + corpo);
        resposta_ = Imprime();
        resultado_ = criador.resultado;
        return Marcadas(resposta_.impresso);
    }
    std::vector<std::string> Plantas(const std::string& corpo) { return Lista(corpo, plantas_); }
    std::vector<std::string> Locais(const std::string& corpo) { return Lista(corpo, locais_); }

    // Band 1 the item, band 2 the asset with its nature and account, 3 the transaction, 5 and 6.
    static std::string Corpo(int codigoItem)
    {
        return TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(codigoItem, 1, 4, 11, 20) +
               TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 8) +
               ItemLayoutTeste(503, 2, 13, 11, 2) + ItemLayoutTeste(300, 2, 16, 11, 6) +
               TextoLayoutTeste(3, "3>", 3, 1) + ItemLayoutTeste(1500, 3, 4, 11, 15) +
               ItemLayoutTeste(1513, 3, 20, 11, 10) + TextoLayoutTeste(5, "5>", 5, 1) +
               TextoLayoutTeste(6, "6>", 6, 1);
    }

    CriadorListagem<CMAPlantaBem> plantas_;
    CriadorListagem<CMALocalBem> locais_;
    std::uint8_t semQuebra_ = 1;
    ResultadoRequisicao resposta_;
    bool resultado_ = false;
};

TEST_F(ListagemPlantaLocal, NoPlantListsAnAssetOnlyTheClosingBandPrints)
{
    EXPECT_EQ(Plantas(Corpo(1301)), (std::vector<std::string>{"6>"}));
    EXPECT_TRUE(resultado_);
    EXPECT_EQ(Locais(Corpo(1351)), (std::vector<std::string>{"6>"}));
}

TEST_F(ListagemPlantaLocal, PlantsInClassificationOrderAndOnlyThoseThatListAnAsset)
{
    Bem(1, "B1", 2, 1, 100);
    Bem(2, "B2", 1, 1, 200);
    // Acquired after the calculation month: never listed, so plant 3 prints nothing.
    filtro_.calcul = 2;
    Bem(3, "B3", 3, 1, 300, 0x80000001u, DiaListagemPlantaLocal(1, 1, 2025));
    semQuebra_ = 0;
    EXPECT_EQ(Plantas(Corpo(1302)),
              (std::vector<std::string>{"1> Um", "2> B2       D  C10", "5>", "-- página 2", "1> Dois",
                                        "2> B1       D  C10", "5>", "-- página 3", "6>"}));
}

TEST_F(ListagemPlantaLocal, AnAssetWithoutNatureBitsTakesItsAccounts)
{
    // Asset 1 has no nature of its own: a debit account makes it debit; asset 2 is credit in
    // a debit account; asset 3 without bits in a credit account.
    Bem(1, "SEM", 1, 1, 100, 0x1);
    Bem(2, "CRE", 1, 1, 100, 0x40000001u);
    Bem(3, "SEMC", 1, 2, 100, 0x1);
    const std::string corpo = Corpo(1302) + ItemLayoutTeste(1070, 2, 24, 16, 12);
    EXPECT_EQ(Plantas(corpo), (std::vector<std::string>{"1> Um", "2> CRE      C  C10     -100",
                                                        "2> SEM      D  C10     100", "2> SEMC     C  C11     100",
                                                        "5>", "6>"}));
}

TEST_F(ListagemPlantaLocal, TransfersPrintTransferenciaOnBothSides)
{
    Bem(1, "B1", 1, 1, 100, 0x80400001u);
    Bem(2, "B2", 2, 1, 100, 0x80400001u);
    // Asset 1 left plant 1 for 2, asset 2 came into plant 2 from 1; a write-off not asked for.
    Transacao(1, 1, DiaListagemPlantaLocal(10, 6, 2024), 11, 0x20800, 1, 2);
    Transacao(2, 2, DiaListagemPlantaLocal(11, 6, 2024), 11, 0x20800, 1, 2);
    Transacao(3, 2, DiaListagemPlantaLocal(12, 6, 2024), 5);
    filtro_.bemtra = 1;
    filtro_.datinit = DiaListagemPlantaLocal(1, 1, 2024);
    filtro_.datfimt = DiaListagemPlantaLocal(31, 12, 2024);
    EXPECT_EQ(Plantas(Corpo(1302)),
              (std::vector<std::string>{"1> Um", "2> B1       D  C10", "3> Transferência   Mov 1", "5>", "1> Dois",
                                        "2> B2       D  C10", "3> Transferência   Mov 2", "5>", "6>"}));
}

TEST_F(ListagemPlantaLocal, SplitsAndMergesQualifyALocationsAssetButNeverAPlants)
{
    Bem(1, "B1", 1, 1, 100, 0x80001001u);
    Transacao(1, 1, DiaListagemPlantaLocal(10, 6, 2024), 9);
    Transacao(2, 1, DiaListagemPlantaLocal(11, 6, 2024), 20);
    filtro_.bemdes = 1;
    filtro_.bemagl = 1;
    filtro_.datinit = DiaListagemPlantaLocal(1, 1, 2024);
    filtro_.datfimt = DiaListagemPlantaLocal(31, 12, 2024);
    EXPECT_EQ(Plantas(Corpo(1302)), (std::vector<std::string>{"6>"}));
    EXPECT_EQ(Locais(Corpo(1352)),
              (std::vector<std::string>{"1> Um", "2> B1       D  C10", "3> Desmembramento  Mov 1",
                                        "3> Aglutinação     Mov 2", "5>", "6>"}));
    // Only one of the two dates given: no transaction lies in the period.
    filtro_.datfimt = 0;
    EXPECT_EQ(Locais(Corpo(1352)), (std::vector<std::string>{"6>"}));
}

TEST_F(ListagemPlantaLocal, TheLocationListingFloorsTheAgeAndReadsNoRequester)
{
    // Acquired in the calculation month and after it: 0 months; a year before: 12.
    Bem(1, "ANTES", 1, 1, 100, 0x80000001u, DiaListagemPlantaLocal(5, 12, 2023));
    Bem(2, "MES", 1, 1, 100, 0x80000001u, DiaListagemPlantaLocal(5, 12, 2024));
    Bem(3, "DEPOIS", 1, 1, 100, 0x80000001u, DiaListagemPlantaLocal(5, 3, 2025));
    const std::string corpo = TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 8) +
                              ItemLayoutTeste(1035, 2, 13, 0, 4) + ItemLayoutTeste(1353, 2, 19, 11, 6) +
                              ItemLayoutTeste(1407, 2, 27, 11, 10) + ItemLayoutTeste(1408, 2, 38, 11, 3);
    EXPECT_EQ(Locais(corpo), (std::vector<std::string>{"2> ANTES    12            Campinas   SP",
                                                       "2> DEPOIS   0             Campinas   SP",
                                                       "2> MES      0             Campinas   SP"}));
    // The plant listing subtracts the months as they are (a later acquisition counts back)
    // and reads the location's requester.
    EXPECT_EQ(Plantas(corpo), (std::vector<std::string>{"2> ANTES    12    Ana", "2> DEPOIS   -3    Ana",
                                                        "2> MES      0     Ana"}));
}

TEST_F(ListagemPlantaLocal, TheCreatorsRecordsAreTheItemsWalked)
{
    Bem(1, "B1", 1, 1, 100);
    Bem(2, "B2", 3, 1, 100);
    DCP_REL_REGISTRO_CONTA registro{};
    std::memcpy(registro.Codigo, "3", 1);
    std::memcpy(registro.Classificacao, "99.99", 5);
    std::memcpy(registro.Nome, "Escolhida", 9);
    registro.PosicaoCP = 3;
    plantas_.antes = [&](CMAPlantaBem& listagem) {
        listagem.m_pRegistrosConta = &registro;
        listagem.m_nRegistrosConta = 1;
    };
    EXPECT_EQ(Plantas(Corpo(1302)), (std::vector<std::string>{"1> Escolhida", "2> B2       D  C10", "5>", "6>"}));
}

TEST_F(ListagemPlantaLocal, WithASearchThePlantsOwnCountDoesNotDecide)
{
    // Plant 2 has no asset of its own; its count answers nothing, so the selection stays the
    // one of plant 1, which the search then narrows: plant 2 lists what the search selects.
    Bem(1, "B1", 1, 1, 100);
    filtro_.pesquisa = 1;
    suite::InjectCallFailureAt(CLSID_Bens, 12, 1, 1, E_FAIL);
    const auto linhas = Plantas(Corpo(1302));
    suite::ClearCallFailures();
    EXPECT_EQ(linhas, (std::vector<std::string>{"1> Um", "2> B1       D  C10", "5>", "1> Dois",
                                                "2> B1       D  C10", "5>", "6>"}));
}

TEST_F(ListagemPlantaLocal, OutputThatCannotStartAndServersThatCannotBeCreated)
{
    Bem(1, "B1", 1, 1, 100);
    // The requester server: its own message, then false without printing.
    std::vector<std::string> mensagens;
    platform::SetMessageBoxHook([&](const std::string&, const std::string& texto, UINT) {
        mensagens.push_back(texto);
        return IDOK;
    });
    com::InjectCreateFailure(CLSID_Requerentes, 1, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(Plantas(Corpo(1302)), std::vector<std::string>{});
    EXPECT_FALSE(resultado_);
    EXPECT_EQ(mensagens, std::vector<std::string>{"erro a iniciar a interface de requerentes"});
    // The location listing has no requester server.
    com::InjectCreateFailure(CLSID_Requerentes, 1, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(Locais(Corpo(1352)).size(), 4u);
    EXPECT_TRUE(resultado_);
    com::InjectCreateFailure(CLSID_Requerentes, 0, S_OK);

    // A localization server that cannot be created ends both.
    com::InjectCreateFailure(CLSID_Localizacoes, 2, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(Plantas(Corpo(1302)), std::vector<std::string>{});
    EXPECT_FALSE(resultado_);
    EXPECT_EQ(Locais(Corpo(1352)), std::vector<std::string>{});
    EXPECT_FALSE(resultado_);
}

TEST_F(ListagemPlantaLocal, ANegativeBranchAccessOpenLeavesTheLocationListingsBranchesAsRead)
{
    Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 40, 'Filial')");
    Sql("UPDATE RegFilial SET Codigo = 30 WHERE Filial = 1");
    Bem(1, "B1", 1, 1, 100);
    const std::string corpo = TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 8) +
                              ItemLayoutTeste(1005, 2, 13, 0, 4);
    EXPECT_EQ(Locais(corpo), (std::vector<std::string>{"2> B1       30"}));
    // The listing's own open of the branch access server fails.
    const auto negaAcesso = [](auto&) { suite::InjectCallFailure(CLSID_AcessoFiliais, 3, 1, E_ACCESSDENIED); };
    locais_.antes = negaAcesso;
    EXPECT_EQ(Locais(corpo), (std::vector<std::string>{"2> B1       1"}));
    // The plant listing reads the branches all the same.
    plantas_.antes = negaAcesso;
    EXPECT_EQ(Plantas(corpo), (std::vector<std::string>{"2> B1       30"}));
    suite::ClearCallFailures();
}

// ---- The demo company: golden pages ----------------------------------------------------------

class PlantaLocalDemo : public RequisicaoTeste {
protected:
    PlantaLocalDemo()
    {
        EXPECT_EQ(ExecutaPrograma(QK_SEED_DEMO, {demo_.str()}, std::chrono::seconds(120)), 0);
        GravaRegistro("SOFTWARE\\QK Sistemas\\Empresas\\DEMO", "CP", demo_.str());
        CopyFixedText(parametros_.sEmpresa, "DEMO");
        // The values of December 2024 calculated, the value bases VO and AD.
        filtro_.DT_CALCULO = Mes(12, 2024);
        filtro_.calcul = 1;
        filtro_.valori = 1;
        filtro_.adicao = 1;
    }

    template <class Listagem>
    void ConfereDemo(CriadorListagem<Listagem>& criador, const std::string& layout, const std::string& arquivo)
    {
        gerador_->DefineServicosRoteiro(CriaServicosRoteiroPadrao(&criador));
        Relatorio(11, layout);
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
        EXPECT_TRUE(criador.resultado);
        const std::string obtido = platform::Latin1ToUtf8(r.impresso);
        if (const char* pasta = std::getenv("QK_GRAVA_PAGINAS"))
            WriteFile(std::filesystem::path(pasta) / arquivo, obtido);
        EXPECT_EQ(obtido, ReadFile(std::filesystem::path(QK_TEST_DATA_DIR) / arquivo)) << arquivo;
    }

    TempDir demo_;
    CriadorListagem<CMAPlantaBem> plantas_;
    CriadorListagem<CMALocalBem> locais_;
};

TEST_F(PlantaLocalDemo, PrintsTheDemoCompanyByPlantAndByLocation)
{
    // Every asset by plant, the plants following each other.
    plantas_.semQuebraPagina = 1;
    ConfereDemo(plantas_, demo::LayoutListagemPlantaBem(), "ListagemPlantaBem.txt");
    // By location, the assets with a transaction of any kind in 2024 and those transactions,
    // each location on its own pages.
    filtro_.datinit = DiaListagemPlantaLocal(1, 1, 2024);
    filtro_.datfimt = DiaListagemPlantaLocal(31, 12, 2024);
    filtro_.bemvto = filtro_.bemvpa = filtro_.bembto = filtro_.bembpa = 1;
    filtro_.bemtra = filtro_.bemdes = filtro_.bemagl = 1;
    ConfereDemo(locais_, demo::LayoutListagemLocalBem(), "ListagemLocalBem.txt");
}

}   // namespace
}   // namespace qk::test
