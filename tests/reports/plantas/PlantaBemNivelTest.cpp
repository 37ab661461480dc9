// The assets by plant (report 11) or by location (report 12) through whole requests over a
// company of the tests: the hierarchy of levels, the asset line with its values and its
// transactions, the breaks, the movement totals, the grouped listing and the failures.
#include "RequisicaoTeste.h"

#include "framework/DiaMesAno.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/win/Bstr.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IEspecies.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/ILocalizacoes.h"
#include "idl/suite/IMunicipios.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IPlantas.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/IRequerentes.h"
#include "idl/suite/IServidorPropriedades.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IValoresCalculados.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"

#include <map>

namespace qk::test {
namespace {

constexpr WORD kMarco2024PlantaBemNivel = 12 * (2024 - 1848) + 3;

WORD DiaPlantaBemNivel(int dia, int mes, int ano)
{
    return MaParaDma(dia, static_cast<WORD>(12 * (ano - 1848) + mes));
}

std::string TextoPlantaBemNivel(WORD dia)
{
    return std::to_string(dia);
}

// A money item of 12 columns, right aligned, two decimals.
std::string ValorPlantaBemNivel(int codigo, int faixa, int coluna)
{
    return demo::ItemValor(codigo, "v" + std::to_string(codigo) + "_" + std::to_string(faixa), "", faixa, coluna, 12);
}

// The plant server of the tests whose hierarchy answers come from a table (code -> parent):
// a self-parent and a cycle, which no code hierarchy can give.
std::map<std::string, DWORD>& PaisDeTeste()
{
    static std::map<std::string, DWORD> pais;
    return pais;
}

class PlantasComPais final : public com::ComObject<PlantasComPais, IPlantas> {
public:
    PlantasComPais()
    {
        suite::CriaPlantas(nullptr, IPlantas::iid, real_.ReleaseAndGetVoidAddress());
    }
    HRESULT AbreLeitura() override { return real_->AbreLeitura(); }
    HRESULT FechaLeitura() override { return real_->FechaLeitura(); }
    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return real_->Abre(empresa, usuario, secao); }
    HRESULT LePlanta(DWORD chave, ItemPlantaLocal* planta) override { return real_->LePlanta(chave, planta); }
    HRESULT BuscaPai(BSTR codigo, DWORD* pai) override
    {
        const auto it = PaisDeTeste().find(BstrToLatin1(codigo));
        if (it == PaisDeTeste().end())
            return real_->BuscaPai(codigo, pai);
        *pai = it->second;
        return S_OK;
    }
    HRESULT Quantidade(DWORD* quantidade) override { return real_->Quantidade(quantidade); }
    HRESULT LePlantas(DWORD quantidade, ItemPlantaLocal* plantas) override
    {
        return real_->LePlantas(quantidade, plantas);
    }
    HRESULT QuantidadePlantas(DWORD* quantidade) override { return real_->QuantidadePlantas(quantidade); }

private:
    com::ComPtr<IPlantas> real_;
};

class PlantaNivel : public RequisicaoTeste {
protected:
    PlantaNivel()
    {
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 10, '1.1', 'C10', 'Moveis e utensilios', 'A'), ('C', 11, '1.2', 'C11', 'Maquinas', 'A')");
        // Account 1 is a debit account, 2 a credit one.
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES "
            "(1, 2147483648, 10), (2, 1073741824, 11)");
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) VALUES "
            "(101, '0101', '01.01', 'Moveis'), (102, '0102', '01.02', 'Maquinas')");
        Sql("INSERT INTO RegHistorico (Codigo, Texto, TextoCurto) VALUES (1, 'Venda *', 'VEN')");
        Sql("INSERT INTO RegRequerente (IdRequerente, Var1353) VALUES (1, 'Ana')");
        Sql("INSERT INTO RegPropriedades (Atributos) VALUES (0)");
        // Plants and locations of the same codes and ids.
        for (const char* tipo : {"0", "1"})
            Sql(std::string("INSERT INTO ItemPlantaLocal (Tipo, Numero, Codigo, CodigoProprio, Descricao, "
                            "IdRequerente, Id) VALUES (") + tipo + ", 1, '01', 'A', 'Um', 1, 1), (" + tipo +
                ", 2, '01.01', 'AA', 'Um-um', 1, 2), (" + tipo + ", 3, '01.02', 'AB', 'Um-dois', 1, 3), (" + tipo +
                ", 4, '02', 'B', 'Dois', 1, 4), (" + tipo + ", 5, '01.01.01', 'AAA', 'Tres', 1, 5)");
        filtro_.valori = 1;
        filtro_.Nivel = 99;
        pesquisa_.CRED_PIS_COFINS = 9;
    }

    // An active debit asset of account 1 at plant and location `lugar`, acquired in January
    // 2024, of `valor` reais.
    void Bem(int id, const std::string& codigo, int lugar, long long valor, const std::string& extra = "",
             const std::string& valoresExtra = "")
    {
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Especie, ContaPatrimonial, Filial, Planta, Local, "
            "DataAquisicao, ValoresProprios_0" + extra + ") VALUES (" + std::to_string(id) + ", '" + codigo +
            "', 2147483649, 0, 101, 1, 1, " + std::to_string(lugar) + ", " + std::to_string(lugar) + ", " +
            TextoPlantaBemNivel(DiaPlantaBemNivel(15, 1, 2024)) + ", " + std::to_string(valor * 10000) + valoresExtra + ")");
    }

    void Transacao(int id, int bem, int tipo, WORD dia, long long valor, int localOrigem = 0, int localDestino = 0,
                   DWORD bits = 0)
    {
        Sql("INSERT INTO RegTransacao (IdTransacao, Data, Atributos, IdBem, LocalOrigem, LocalDestino, PlantaOrigem, "
            "PlantaDestino, Montantes_0) VALUES (" + std::to_string(id) + ", " + TextoPlantaBemNivel(dia) + ", " +
            std::to_string((tipo << 1) | 1 | bits) + ", " + std::to_string(bem) + ", " + std::to_string(localOrigem) +
            ", " + std::to_string(localDestino) + ", " + std::to_string(localOrigem) + ", " +
            std::to_string(localDestino) + ", " + std::to_string(valor * 10000) + ")");
    }

    // Band 1 the item's code, band 2 the asset's code and value, band 3 the transaction's
    // label and amount, band 4 a movement total, band 5 a level total, band 6 a break total,
    // bands 7, 20 and 99 a mark each. `aFlags` is the "*a" line.
    std::vector<std::string> Linhas(std::int16_t numero, const std::string& aFlags = "*a|1|1\n")
    {
        const int codigo = numero == 11 ? 1301 : 1351;
        Relatorio(numero, CabecalhoTeste() + TextoLayoutTeste(1, "H>", 1, 1) + ItemLayoutTeste(codigo, 1, 4, 11, 9) +
                              TextoLayoutTeste(2, "B>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 6) +
                              ValorPlantaBemNivel(1070, 2, 36) + TextoLayoutTeste(3, "T>", 3, 1) +
                              ItemLayoutTeste(1500, 3, 4, 11, 15) + ValorPlantaBemNivel(1518, 3, 36) +
                              ValorPlantaBemNivel(1535, 3, 49) + TextoLayoutTeste(4, "M>", 4, 1) +
                              ItemLayoutTeste(9, 4, 4, 11, 30) + ValorPlantaBemNivel(1518, 4, 36) +
                              TextoLayoutTeste(5, "N>", 5, 1) + ItemLayoutTeste(9, 5, 4, 11, 21) +
                              ItemLayoutTeste(codigo, 5, 26, 11, 9) + ValorPlantaBemNivel(1070, 5, 36) +
                              TextoLayoutTeste(6, "Q>", 6, 1) + ItemLayoutTeste(9, 6, 4, 11, 21) +
                              ItemLayoutTeste(1352, 6, 26, 11, 9) + ValorPlantaBemNivel(1070, 6, 36) +
                              TextoLayoutTeste(7, "7>", 7, 1) + TextoLayoutTeste(8, "E>", 20, 1) +
                              TextoLayoutTeste(9, "Z>", 99, 1) + aFlags);
        EXPECT_EQ(gerador_->SetParametrosPesquisa(&pesquisa_), S_OK);
        resultado_ = Imprime();
        return Marcadas(resultado_.impresso);
    }

    DCP_REL_PESQUISA pesquisa_{};
    ResultadoRequisicao resultado_;
};

// The hierarchy of four plants with an asset each, the ancestors' headers printed: the
// parent's total prints again when its children end, without its own assets.
TEST_F(PlantaNivel, SiblingsAndNestedItemsOpenAndCloseTheirLevels)
{
    Bem(1, "A", 1, 100);
    Bem(2, "B", 2, 20);
    Bem(3, "C", 3, 3);
    Bem(4, "D", 4, 4000);
    EXPECT_EQ(Linhas(11), (std::vector<std::string>{
                              "H> 01",
                              "B> A                                     100,00",
                              "N> *** Total da Planta   01              100,00",
                              "H> 01",
                              "H> 01.01",
                              "B> B                                      20,00",
                              "N> *** Total da Planta   01.01            20,00",
                              "H> 01.02",
                              "B> C                                       3,00",
                              "N> *** Total da Planta   01.02             3,00",
                              "N> *** Total da Planta   01               23,00",
                              "H> 02",
                              "B> D                                   4.000,00",
                              "N> *** Total da Planta   02            4.000,00",
                              "7>",
                              "E>",
                              "Z>",
                          }));
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
}

TEST_F(PlantaNivel, WithoutTheSecondFlagAncestorHeadersDoNotPrintAndNoItemStartsAPage)
{
    Bem(1, "A", 1, 100);
    Bem(2, "B", 2, 20);
    const auto linhas = Linhas(11, "*a|1|0\n");
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "H> 01"), 1);
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "H> 01.01"), 1);

    // The first flag 0: each item after one that printed its totals starts a page.
    const auto paginas = Linhas(11, "*a|0|1\n");
    EXPECT_NE(std::find(paginas.begin(), paginas.end(), "-- página 2"), paginas.end());
}

// 01 has no asset of its own; when 01.01.01 begins its parent (01.01) differs from the current
// parent (01): 01 closes with the total of 01.01, and 01 and 01.01 open again as ancestors.
TEST_F(PlantaNivel, AParentThatIsAnAncestorOfTheNextItemIsClosedToo)
{
    Bem(2, "B", 2, 20);
    Bem(5, "E", 5, 5);
    EXPECT_EQ(Linhas(11), (std::vector<std::string>{
                              "H> 01",
                              "H> 01.01",
                              "B> B                                      20,00",
                              "N> *** Total da Planta   01.01            20,00",
                              "N> *** Total da Planta   01               20,00",
                              "H> 01",
                              "H> 01.01",
                              "H> 01.01.01",
                              "B> E                                       5,00",
                              "N> *** Total da Planta   01.01.01          5,00",
                              "7>",
                              "N> *** Total da Planta   01.01             5,00",
                              "N> *** Total da Planta   01                5,00",
                              "E>",
                              "Z>",
                          }));
}

// Only 01.01.01 chosen: its ancestors come from the plant server.
TEST_F(PlantaNivel, AncestorsOutsideTheSelectionStillHeadTheItem)
{
    Bem(5, "E", 5, 5);
    Bem(1, "A", 1, 100);
    DCP_REL_REGISTRO_CONTA escolhida{};
    escolhida.PosicaoCP = 5;
    ASSERT_EQ(gerador_->SetRegistroConta(1, &escolhida), S_OK);
    const auto linhas = Linhas(12);
    EXPECT_EQ(std::vector<std::string>(linhas.begin(), linhas.begin() + 4),
              (std::vector<std::string>{"H> 01", "H> 01.01", "H> 01.01.01", "B> E                                       5,00"}));
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "B> A                                     100,00"), 0);
}

// Nivel 2: no asset line; levels of depth 3 neither head nor total, their values reach the
// levels above. Nivel 0: levels closed on the way print nothing; each item's own total does.
TEST_F(PlantaNivel, LevelLimitHidesLinesAndDeepLevelsButNotTheirValues)
{
    Bem(2, "B", 2, 20);
    Bem(5, "E", 5, 5);
    filtro_.Nivel = 2;
    EXPECT_EQ(Linhas(11), (std::vector<std::string>{
                              "H> 01",
                              "H> 01.01",
                              "N> *** Total da Planta   01.01            20,00",
                              "N> *** Total da Planta   01               20,00",
                              "H> 01",
                              "H> 01.01",
                              "7>",
                              "N> *** Total da Planta   01.01             5,00",
                              "N> *** Total da Planta   01                5,00",
                              "E>",
                              "Z>",
                          }));
    filtro_.Nivel = 0;
    EXPECT_EQ(Linhas(11), (std::vector<std::string>{
                              "H> 01",
                              "H> 01.01",
                              "B> B                                      20,00",
                              "N> *** Total da Planta   01.01            20,00",
                              "H> 01",
                              "H> 01.01",
                              "H> 01.01.01",
                              "B> E                                       5,00",
                              "N> *** Total da Planta   01.01.01          5,00",
                              "7>",
                              "E>",
                              "Z>",
                          }));
}

// A plant whose parent query answers its own id, and two plants each the other's parent: the
// walk ends, and every ancestor heads once.
TEST_F(PlantaNivel, ASelfParentOrACycleEndsTheWalk)
{
    com::RegisterBuiltInClass(CLSID_Plantas, &com::CreateInstanceOf<PlantasComPais>);
    struct Restaura {
        ~Restaura()
        {
            PaisDeTeste().clear();
            suite::RegistraServidores();
        }
    } restaura;
    Bem(5, "E", 5, 5);
    struct Caso {
        const char* nome;
        std::map<std::string, DWORD> pais;
        std::vector<std::string> cabecalhos;
    };
    const Caso casos[] = {
        {"self", {{"01.01.01", 2}, {"01.01", 2}}, {"H> 01.01", "H> 01.01.01"}},
        {"cycle", {{"01.01.01", 2}, {"01.01", 1}, {"01", 2}}, {"H> 01", "H> 01.01", "H> 01.01.01"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PaisDeTeste() = caso.pais;
        const auto linhas = Linhas(11);
        std::vector<std::string> cabecalhos;
        std::copy_if(linhas.begin(), linhas.end(), std::back_inserter(cabecalhos),
                     [](const std::string& l) { return l.starts_with("H>"); });
        EXPECT_EQ(cabecalhos, caso.cabecalhos);
        EXPECT_EQ(resultado_.lImpressaoOk, 1);
    }
}

// Broken by species with 101 chosen: the other species' asset is out, and a plant whose assets
// are all of it prints nothing; no total for a species not chosen.
TEST_F(PlantaNivel, SpeciesBreakTotalsOnlyTheChosenSpecies)
{
    Bem(1, "A", 1, 100);
    Bem(2, "B", 1, 20);
    Sql("UPDATE RegBem SET Especie = 102 WHERE IdBem = 2");
    Bem(4, "D", 4, 7);
    Sql("UPDATE RegBem SET Especie = 102 WHERE IdBem = 4");
    filtro_.ordem_quebra = 1;
    _RegPosicao especie{101};
    ASSERT_EQ(gerador_->SetPosicoesEspecies(1, &especie), S_OK);
    EXPECT_EQ(Linhas(11), (std::vector<std::string>{
                              "H> 01",
                              "B> A                                     100,00",
                              "Q> *** Total da Espécie  Moveis          100,00",
                              "N> *** Total da Planta   01              100,00",
                              "7>",
                              "E>",
                              "Z>",
                          }));
}

// Broken by branch: the number and the name of the branch in the label.
TEST_F(PlantaNivel, BranchBreakLabelsTheBranchByItsNumberAndName)
{
    Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 42, 'Filial Sul')");
    Bem(1, "A", 1, 100);
    Bem(2, "B", 1, 20);
    Sql("UPDATE RegBem SET Filial = 2 WHERE IdBem = 2");
    filtro_.ordem_quebra = 2;
    const auto linhas = Linhas(11);
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Q> *** Total da Filial   Matriz          100,00"), linhas.end());
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Q> *** Total da Filial   Filial Su        20,00"), linhas.end());
}

// reldat 5 keeps the assets flagged 0x4, 6 those flagged 0x8; an asset of a nature other than
// its account's is listed and totalled negated.
TEST_F(PlantaNivel, DateModesAndNaturesOfTheAssetLine)
{
    Bem(1, "A", 1, 100);
    Bem(2, "B", 1, 20);
    Bem(3, "C", 1, 3);
    Sql("UPDATE RegBem SET Atributos = Atributos | 4 WHERE IdBem = 1");
    Sql("UPDATE RegBem SET Atributos = Atributos | 8 WHERE IdBem = 2");
    // C is a credit asset of a debit account.
    Sql("UPDATE RegBem SET Atributos = 1073741825 | 4 WHERE IdBem = 3");
    struct Caso {
        int reldat;
        std::vector<std::string> esperado;
    };
    const Caso casos[] = {
        {5, {"H> 01", "B> A                                     100,00", "B> C                                      -3,00",
             "N> *** Total da Planta   01               97,00"}},
        {6, {"H> 01", "B> B                                      20,00", "N> *** Total da Planta   01               20,00"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.reldat);
        filtro_.reldat = static_cast<std::uint8_t>(caso.reldat);
        auto linhas = Linhas(11);
        linhas.resize(linhas.size() - 3);   // bands 7, 20, 99
        EXPECT_EQ(linhas, caso.esperado);
    }
}

// The transactions of the period (in the server's order, by day) by kind and flag; transfers
// need their bits and are out of the item they leave; splits and merges are listed but never
// totalled; the amounts of a negated asset are negated too.
TEST_F(PlantaNivel, TransactionsByKindWithTheirMovementTotals)
{
    Bem(1, "A", 1, 100);
    Sql("UPDATE RegBem SET Atributos = Atributos | 0x20000 | 0x200000 | 0x400000 | 0x1000 | 0x800 | 0x40000 "
        "| 0x100000 WHERE IdBem = 1");
    const WORD fim = DiaPlantaBemNivel(31, 12, 2024);
    Transacao(1, 1, 7, DiaPlantaBemNivel(1, 2, 2024), 10);                      // total sale
    Transacao(2, 1, 8, fim, 20);                                  // partial sale, the last day
    Transacao(3, 1, 5, DiaPlantaBemNivel(1, 3, 2024), 30);                      // total write-off, flag off
    Transacao(4, 1, 11, DiaPlantaBemNivel(1, 4, 2024), 40, 1, 4, 0x40000);      // out of location 01
    Transacao(5, 1, 11, DiaPlantaBemNivel(1, 5, 2024), 50, 4, 1, 0x40000);      // into location 01
    Transacao(6, 1, 11, DiaPlantaBemNivel(1, 6, 2024), 60, 1, 4);               // no transfer bit: not taken
    Transacao(7, 1, 9, DiaPlantaBemNivel(1, 7, 2024), 70);                      // split
    Transacao(8, 1, 20, DiaPlantaBemNivel(1, 8, 2024), 80);                     // merge
    Transacao(9, 1, 7, DiaPlantaBemNivel(1, 1, 2025), 90);                      // after the period
    filtro_.datinit = DiaPlantaBemNivel(1, 1, 2024);
    filtro_.datfimt = fim;
    filtro_.bemvto = filtro_.bemvpa = filtro_.bemtra = filtro_.bemdes = filtro_.bemagl = 1;
    EXPECT_EQ(Linhas(12), (std::vector<std::string>{
                              "H> 01",
                              "B> A                                     100,00",
                              "T> Venda Total                            10,00        10,00",
                              "T> Saída Transf.                          40,00        40,00",
                              "T> Entrada Transf.                        50,00        50,00",
                              "T> Desmembramento                         70,00        70,00",
                              "T> Aglutinação                            80,00        80,00",
                              "T> Venda Parcial                          20,00        20,00",
                              "M> *** Total de Venda total               10,00",
                              "M> *** Total de Venda parcial             20,00",
                              "M> *** Total de transf. saidas            40,00",
                              "M> *** Total de transf. entradas          50,00",
                              "N> *** Total do Local    01              100,00",
                              "7>",
                              "E>",
                              "Z>",
                          }));

    // A credit asset of a debit account: its line, its transactions and their totals negated.
    Sql("UPDATE RegBem SET Atributos = (Atributos & 0x3FFFFFFF) | 0x40000000 WHERE IdBem = 1");
    filtro_.bemvpa = filtro_.bemtra = filtro_.bemdes = filtro_.bemagl = 0;
    EXPECT_EQ(Linhas(12), (std::vector<std::string>{
                              "H> 01",
                              "B> A                                    -100,00",
                              "T> Venda Total                           -10,00       -10,00",
                              "M> *** Total de Venda total              -10,00",
                              "N> *** Total do Local    01             -100,00",
                              "7>",
                              "E>",
                              "Z>",
                          }));
}

// Grouped: the records of one code (VO, AD, LT) print as one line with the sum of their
// values; a code without a VO record is represented by its first record, the others added.
TEST_F(PlantaNivel, GroupedLineSumsTheRecordsOfACode)
{
    Bem(1, "A", 1, 100);
    Bem(2, "A", 1, 20);
    Bem(3, "A", 1, 3);
    Sql("UPDATE RegBem SET Tipo = 256 WHERE IdBem = 2");
    Sql("UPDATE RegBem SET Tipo = 512 WHERE IdBem = 3");
    Bem(4, "B", 1, 7);
    Bem(5, "B", 1, 1);
    Sql("UPDATE RegBem SET Tipo = 256 WHERE IdBem IN (4, 5)");
    filtro_.Agrupa = 1;
    filtro_.adicao = filtro_.lautec = 1;
    EXPECT_EQ(Linhas(11), (std::vector<std::string>{
                              "H> 01",
                              "B> A                                     123,00",
                              "B> B                                       8,00",
                              "N> *** Total da Planta   01              131,00",
                              "7>",
                              "E>",
                              "Z>",
                          }));
}

// With calculated values and bensdrep only the fully depreciated assets are kept.
TEST_F(PlantaNivel, FullyDepreciatedAssetsOnly)
{
    Bem(1, "A", 1, 100);
    Bem(2, "B", 1, 20);
    Bem(3, "C", 1, 3);
    // Value, depreciation, accumulated: A fully depreciated, B not yet, C of no value.
    Sql("INSERT INTO RegValoresCalculados (IdBem, Mes, Var1070, Var1072, Var1073) VALUES "
        "(1, " + std::to_string(kMarco2024PlantaBemNivel) + ", 900000, 100000, 1000000), "
        "(2, " + std::to_string(kMarco2024PlantaBemNivel) + ", 200000, 0, 100000), "
        "(3, " + std::to_string(kMarco2024PlantaBemNivel) + ", 0, 0, 0)");
    filtro_.DT_CALCULO = kMarco2024PlantaBemNivel;
    filtro_.calcul = 1;
    filtro_.bensdrep = 1;
    EXPECT_EQ(Linhas(11), (std::vector<std::string>{
                              "H> 01",
                              "B> A                                      90,00",
                              "N> *** Total da Planta   01               90,00",
                              "7>",
                              "E>",
                              "Z>",
                          }));
}

// Every server call whose failure ends the run: the run stops there (the page it was on is not
// written), band 99 never prints and the request answers not printed; the closing call of the
// asset server fails after band 20.
TEST_F(PlantaNivel, EveryFailureThatEndsTheRun)
{
    Bem(1, "A", 1, 100);
    Bem(2, "B", 1, 20);
    Sql("UPDATE RegBem SET ContaPatrimonial = 2 WHERE IdBem = 2");
    filtro_.ordem_quebra = 3;
    struct Caso {
        const char* nome;
        CLSID clsid;
        int slot;        // 0: the creation fails (classes that the request creates first for the report)
        int depois;      // calls that succeed first
    };
    const Caso casos[] = {
        {"history", CLSID_Historicos, 0, 0},
        {"plants", CLSID_Plantas, 0, 0},
        {"locations", CLSID_Locais, 0, 0},
        {"asset chart", CLSID_PlanoPatrimonial, 0, 0},
        {"calculated values", CLSID_ValoresCalculados, 0, 0},
        {"transactions", CLSID_Transacoes, 0, 0},
        {"requesters", CLSID_Requerentes, 0, 0},
        {"localizations", CLSID_Localizacoes, 0, 0},
        {"municipalities", CLSID_Municipios, 0, 0},
        {"properties", CLSID_ServidorPropriedades, 0, 0},
        {"asset chart reading", CLSID_PlanoPatrimonial, 18, 0},
        {"selection start", CLSID_Bens, 7, 0},
        {"list count", CLSID_Bens, 145, 1},   // the loader counts first
        {"loader's list", CLSID_Bens, 147, 0},
        {"list", CLSID_Bens, 146, 0},   // the report's own read of the whole list
        {"first asset of the group", CLSID_Bens, 100, 0},
        {"account of an asset", CLSID_PlanoPatrimonial, 16, 0},
        {"accounting account of an account total", CLSID_PlanoQK, 4, 1},
        {"closing call", CLSID_Bens, 9, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.slot == 0)
            com::InjectCreateFailure(caso.clsid, 1, E_FAIL);
        else
            suite::InjectCallFailureAfter(caso.clsid, caso.slot, caso.depois, E_FAIL);
        const auto linhas = Linhas(11);
        suite::ClearCallFailures();
        com::ClearCreateFailures();
        EXPECT_EQ(resultado_.lImpressaoOk, 0);
        EXPECT_EQ(std::find(linhas.begin(), linhas.end(), "Z>"), linhas.end());
    }
    // The same request prints once nothing fails.
    const auto linhas = Linhas(11);
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
    EXPECT_EQ(linhas.back(), "Z>");
}

// The loader's failure: its message is the request's text.
TEST_F(PlantaNivel, TheLoadersFailureIsTheRequestsText)
{
    Bem(1, "A", 1, 100);
    suite::InjectCallFailure(CLSID_Transacoes, 45, 1, E_FAIL);
    Linhas(11);
    suite::ClearCallFailures();
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
}

// A positive answer of the species server is fatal: the request ends with the check's text,
// and the same server prints the next request.
TEST_F(PlantaNivel, ASpeciesFatalErrorEndsOnlyTheRequest)
{
    Bem(1, "A", 1, 100);
    filtro_.ordem_quebra = 1;
    suite::InjectCallFailure(CLSID_Especies, 9, 1, 7);
    Linhas(11);
    suite::ClearCallFailures();
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
    EXPECT_NE(resultado_.sMsgErro.find("MAPlantaBemNivel"), std::string::npos)
        << ::testing::PrintToString(resultado_.sMsgErro);
    const auto linhas = Linhas(11);
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Q> *** Total da Espécie  Moveis          100,00"), linhas.end());
}

}   // namespace
}   // namespace qk::test
