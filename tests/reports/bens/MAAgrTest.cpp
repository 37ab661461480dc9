// The assets with agregados (report 6) through whole requests over a small company: the
// principal's band once for consecutive assets, the agregados from the request's first asset
// on, the listed asset's own values after its agregados, the empty selection and a record
// whose company cannot be read.
#include "RequisicaoTeste.h"

#include "framework/DiaMesAno.h"
#include "idl/suite/IQKCN_Filial.h"
#include "suite/ServidorSuite.h"

#include <string>
#include <vector>

namespace qk::test {
namespace {

class MAAgrTeste : public RequisicaoTeste {
protected:
    MAAgrTeste()
    {
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 10, '1.1', 'C10', 'Maquinas', 'A'), ('G', 3, '01.001', 'G1', 'Fabrica', 'A')");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES (1, 2147483648, 10)");
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, Descricao) VALUES (101, '0101', 'Maquinas')");
        const std::string dia = std::to_string(MaParaDma(15, static_cast<WORD>(12 * (2024 - 1848) + 1)));
        // B02 is the principal of B01 and B03, C02 of C01; S04 takes part in no aggregation.
        const auto bem = [&](int id, const char* codigo, int principal, int filial, int valor) {
            return "(" + std::to_string(id) + ", '" + codigo + "', 1, 0, 101, " + std::to_string(principal) + ", " +
                   std::to_string(filial) + ", 1, 1, 3, 3, " + dia + ", " + std::to_string(valor) + ")";
        };
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Especie, IdPrincipal, Filial, ContaPatrimonial, "
            "ContaPatrimonialInclusao, ContaGerencial, ContaGerencialInclusao, DataAquisicao, ValoresProprios_0) "
            "VALUES " + bem(1, "B02", 0, 1, 20000) + ", " + bem(2, "B01", 1, 1, 10000) + ", " +
            bem(3, "B03", 1, 1, 30000) + ", " + bem(4, "S04", 0, 1, 40000) + ", " + bem(5, "C01", 6, 1, 50000) +
            ", " + bem(6, "C02", 0, 1, 60000));
        filtro_.DT_CALCULO = static_cast<WORD>(12 * (2024 - 1848) + 3);
    }

    // Band 1 the principal's code; band 2 the code, the original value and the principal's
    // code of an agregado line (variable 50); bands 3 and 99 a mark each.
    std::vector<std::string> Agregados(const std::string& extra = "")
    {
        Relatorio(6, CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(1000, 1, 4, 11, 3) +
                         TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 3) +
                         demo::ItemValor(1070, "v1070", "", 2, 8, 6) + ItemLayoutTeste(50, 2, 15, 11, 3) +
                         TextoLayoutTeste(3, "3>", 3, 1) + TextoLayoutTeste(4, "Z>", 99, 1) + extra);
        resultado_ = Imprime();
        return Marcadas(resultado_.impresso);
    }

    ResultadoRequisicao resultado_;
};

TEST_F(MAAgrTeste, APrincipalPrintsOnceForItsConsecutiveAssetsAndAnAssetWithoutPrincipalKeepsIt)
{
    // By code: B01 (principal B02), B02 (no principal), B03 (principal B02), C01, C02. The
    // agregados of B02 and C02 print only from the request's first asset on (none here).
    EXPECT_EQ(Agregados(), (std::vector<std::string>{"1> B02", "2> B01   1,00", "2> B02   2,00",
                                                     "2> B03   3,00", "1> C02", "2> C01   5,00",
                                                     "2> C02   6,00", "3>", "Z>"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
}

TEST_F(MAAgrTeste, AListedAssetShowsItsOwnValuesAfterItsAgregados)
{
    // From C01 on: C01 with its principal first, then C02 with its agregado C01 (variable 50
    // its principal's code, which nothing clears afterwards) and its own line.
    filtro_.BEM_INI = 5;
    EXPECT_EQ(Agregados(), (std::vector<std::string>{"1> C02", "2> C01   5,00", "2> C01   5,00 C02",
                                                     "2> C02   6,00 C02", "3>", "Z>"}));
}

TEST_F(MAAgrTeste, NoSelectedAssetPrintsTheClosingBandsOnly)
{
    filtro_.BEM_INI = 100;
    EXPECT_EQ(Agregados(), (std::vector<std::string>{"3>", "Z>"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
}

TEST_F(MAAgrTeste, ARecordWhoseCompanyCannotBeReadIsLeftOutAndTheRunGoesOn)
{
    // B03's branch has no company record: its line is left out (35015), the rest prints.
    Sql("UPDATE RegBem SET Filial = 9 WHERE IdBem = 3");
    EXPECT_EQ(Agregados(ItemLayoutTeste(888, 2, 20, 11, 6)),
              (std::vector<std::string>{"1> B02", "2> B01   1,00", "2> B02   2,00",
                                        "1> C02", "2> C01   5,00", "2> C02   6,00", "3>",
                                        "Z>"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
    // The branch text likewise (36081): every record after the road's own reads.
    suite::InjectCallFailureAfter(CLSID_QKCN_Filial, 11, 2, E_FAIL);
    EXPECT_EQ(Agregados(ItemLayoutTeste(888, 2, 20, 11, 6)), (std::vector<std::string>{"3>", "Z>"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
    suite::ClearCallFailures();
}

}   // namespace
}   // namespace qk::test
