// The chart-level asset report's tests (reports 8 and 9) share this: the fixture that builds the
// report through the dispatcher over a company of the tests and hands it to the test's steps,
// and the listing's layout, break cases and failure reports that several groups read.
// PlanoBemNivelTest.cpp: set-up, level feeds, asset line and values; ListagemTest: the listing
// and its failures; AgrupadaTest: the grouped listing; TransacoesTest: an asset's transactions
// and the PIS/COFINS credit listing.
#pragma once

#include "EstadoNiveis.h"
#include "RequisicaoTeste.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/niveis/MAPPlanoBemNivel.h"
#include "ZTCPGeradorS/server/MetodoAcesso.h"
#include "ZTCPGeradorS/server/ServicosRoteiro.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IEspecies.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/ISpedPisCofins.h"
#include "idl/suite/ITaxasEspeciais.h"
#include "idl/suite/ITransacoes.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace qk::test {
namespace {

constexpr WORD kMarco2024PlanoBemNivel = 12 * (2024 - 1848) + 3;

inline std::string DiaPlanoBemNivel(int dia, int mes, int ano)
{
    return std::to_string(MaParaDma(dia, static_cast<WORD>(12 * (ano - 1848) + mes)));
}

// Hands the report the dispatcher built to the test's steps in place of its run.
class PassosPlanoBemNivel : public IObservadorDespacho {
public:
    std::optional<std::int32_t> Observa(const RelatorioDespachado& relatorio, std::string_view operacao) override
    {
        operacao_ = std::string(operacao);
        if (const auto* r = std::get_if<CMAPPlanoBemNivel*>(&relatorio); r && passos)
            return passos(**r);
        return std::nullopt;
    }

    std::function<std::int32_t(CMAPPlanoBemNivel&)> passos;
    std::string operacao_;
};

using Preparo = CMAPPlanoBemNivel::Preparo;

class PlanoBemNivel : public RequisicaoTeste {
protected:
    PlanoBemNivel()
    {
        gerador_->DefineServicosRoteiro(CriaServicosRoteiroPadrao(&passos_));
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 42, 'Filial')");
        Sql("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 10, 0, '1', 'AT', 'ATIVO', 'T'), ('C', 11, 10, '1.2', 'IM', 'IMOBILIZADO', 'T'), "
            "('C', 12, 11, '1.2.01', 'M01', 'Moveis', 'A'), ('C', 13, 11, '1.2.02', 'V01', 'Veiculos', 'A'), "
            "('C', 14, 15, '2.1', 'OU', 'Outros', 'A'), "
            "('G', 1, 0, '01', 'GER', 'Gerencia', 'T'), ('G', 2, 1, '01.01', 'G21', 'Adm', 'A'), "
            "('G', 3, 1, '01.02', 'G22', 'Fab', 'A')");
        // Account 1 is a debit account, 2 a credit one; 3 lies under a missing title; 4 links
        // to no accounting account.
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil, Taxa1, Taxa2) VALUES "
            "(1, 2147483648, 12, 10, 5), (2, 1073741824, 13, 20, 0), (3, 2147483648, 14, 0, 0), "
            "(4, 2147483648, 98, 0, 0)");
        Sql("INSERT INTO RegContaParalela (Plano, IdConta, Descricao1, Descricao2) VALUES "
            "('C', 12, 'Paralela moveis', 'PM'), ('G', 2, 'Paralela adm', 'PA'), ('G', 99, 'Sem conta', 'SC')");
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, Descricao) VALUES (101, '0101  ', 'Moveis   ')");
        Sql("INSERT INTO RegHistorico (Codigo, Texto, TextoCurto) VALUES (1, 'Compra *', 'HC01')");
        Sql("INSERT INTO ItemPlantaLocal (Tipo, Numero, Codigo, CodigoProprio, Descricao, IdRequerente, Id) VALUES "
            "(0, 7, 'P7', 'SP', 'Unidade SP', 0, 7), (1, 1, 'L1', 'REC', 'Recepção', 1, 1), "
            "(1, 2, 'L2', 'OFI', 'Oficina', 9, 2)");
        Sql("INSERT INTO RegRequerente (IdRequerente, Var1353) VALUES (0, 'Ninguém'), (1, 'Ana')");
        InsereBens();
        Sql("INSERT INTO RegPropriedades (MesReferencia) VALUES (" + std::to_string(kMarco2024PlanoBemNivel) + ")");
        filtro_.DT_CALCULO = kMarco2024PlanoBemNivel;
        filtro_.valori = 1;
        filtro_.cLstaBensComVS = 's';
    }

    // A1 under the debit account 1 with species, history, branches, plant and location; A2 a
    // credit asset there with an extension key and no history; A3 under the credit account 2
    // with broken references.
    void InsereBens()
    {
        const std::string jan = DiaPlanoBemNivel(15, 1, 2024);
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Especie, ContaPatrimonial, ContaGerencial, "
            "ContaPatrimonialInclusao, ContaGerencialInclusao, Filial, SegundaFilial, Planta, Local, DataAquisicao, "
            "Descricao, Complemento, Historico, Vinculo, IdPrincipal, Taxa, TaxaMoedaEstrangeira, "
            "ValoresProprios_0, ValoresProprios_2, ValoresProprios_3, IndicadorCredito) VALUES "
            "(1, 'A1', 1, 0, 101, 1, 2, 0, 0, 2, 9, 7, 1, " + jan +
            ", 'Mesa', 'NF 123', 1, 1, 0, 0, 3.5, 1000000, 200000, 50000, 65535), "
            "(2, 'A2', 1073741825, 513, 0, 1, 0, 0, 0, 1, 0, 7, 1, " + jan +
            ", 'Cadeira', 'x', 0, 6, 1, 12.5, 0, 300000, 0, 10000, 65535), "
            "(3, 'A3', 3221225473, 1536, 0, 2, 99, 4, 98, 1, 0, 8, 2, " + jan +
            ", 'Carro', '', 7, 0, 77, 0, 0, 500000, 0, 0, 65535)");
    }

    // One request of report `numero` whose run is `passos`; the marked lines it printed.
    std::vector<std::string> Roda(std::int16_t numero, const std::string& itens,
                                  std::function<std::int32_t(CMAPPlanoBemNivel&)> passos)
    {
        passos_.passos = std::move(passos);
        Relatorio(numero, CabecalhoTeste() + itens);
        // Every asset, whatever its PIS/COFINS credit indicator.
        DCP_REL_PESQUISA pesquisa{};
        pesquisa.CRED_PIS_COFINS = 9;
        EXPECT_EQ(gerador_->SetParametrosPesquisa(&pesquisa), S_OK);
        resultado_ = Imprime();
        return Marcadas(resultado_.impresso);
    }

public:
    static RegBem Bem(CMAPPlanoBemNivel& r, DWORD id)
    {
        RegBem bem{};
        EXPECT_EQ(Estado(r).m_interfaces.Bens()->LeBemPorPosicao(id, &bem), S_OK);
        return bem;
    }

public:
    // The line of one asset: current asset, its account, the line step and band 2.
    static bool Linha(CMAPPlanoBemNivel& r, DWORD id)
    {
        const RegBem bem = Bem(r, id);
        Estado(r).m_bemAtual = bem;
        Estado(r).m_idContaAtual = bem.ContaPatrimonial;
        const bool feito = r.MontaLinhaBem(bem);
        Estado(r).m_impressao.ImprimeFaixa(2, true, false, false, 0);
        return feito;
    }

protected:
    PassosPlanoBemNivel passos_;
    ResultadoRequisicao resultado_;
};

// ---- The listing ----------------------------------------------------------------------------

// Band 1 the account, 2 the asset, 3 a transaction, 4 a movement total, 5 a level total, 6 a
// break total, 7 and 99 the ends.
const std::string kLista = TextoLayoutTeste(1, "H>", 1, 1) + ItemLayoutTeste(301, 1, 4, 11, 8) +
                           ItemLayoutTeste(302, 1, 13, 11, 12) + TextoLayoutTeste(2, "B>", 2, 1) +
                           ItemLayoutTeste(1000, 2, 4, 11, 3) + ItemLayoutTeste(1070, 2, 8, 16, 8) +
                           TextoLayoutTeste(3, "R>", 3, 1) + ItemLayoutTeste(1500, 3, 4, 11, 24) +
                           ItemLayoutTeste(1518, 3, 29, 16, 8) + ItemLayoutTeste(1513, 3, 38, 11, 12) +
                           TextoLayoutTeste(4, "M>", 4, 1) + ItemLayoutTeste(9, 4, 4, 11, 30) +
                           ItemLayoutTeste(1518, 4, 35, 16, 8) + TextoLayoutTeste(5, "T>", 5, 1) +
                           ItemLayoutTeste(9, 5, 4, 11, 22) + ItemLayoutTeste(301, 5, 27, 11, 8) +
                           ItemLayoutTeste(1070, 5, 36, 16, 8) + TextoLayoutTeste(6, "Q>", 6, 1) +
                           ItemLayoutTeste(9, 6, 4, 11, 22) + ItemLayoutTeste(300, 6, 27, 11, 6) +
                           ItemLayoutTeste(302, 6, 34, 11, 10) + ItemLayoutTeste(1070, 6, 45, 16, 8) +
                           TextoLayoutTeste(7, "F>", 7, 1) + TextoLayoutTeste(8, "Z>", 99, 1) + "*a|1\n";

using Marcas = std::vector<std::string>;

// What each break kind adds to the plain listing of both charts: a Filial and a Mês total at
// every change and at the end of each account, an Espécie and a Local total only where the
// group's second value is not 0 (A1's).
struct CasoQuebra {
    WORD quebra;
    Marcas conta1;   // between A1 and A2 (accounting) or after A1 (managerial)
    Marcas fim1;     // closing account 1 of the accounting chart
    Marcas fim2;     // closing the account of A3
};
const CasoQuebra kQuebras[] = {
    {0, {}, {}, {}},
    {1, {"Q> *** Total da Espécie   0101   Moveis     100"}, {}, {}},
    {2, {"Q> *** Total da Filial    42     Filial     100"}, {"Q> *** Total da Filial    1      Matriz     -30"},
     {"Q> *** Total da Filial    1      Matriz     -50"}},
    {3, {"Q> *** Total do Mês       01/24  01/24      100"}, {"Q> *** Total do Mês       02/24  02/24      -30"},
     {"Q> *** Total do Mês       01/24  01/24      -50"}},
    {4, {"Q> *** Total do Local     REC    Recepção   100"}, {}, {}},
    {5, {}, {}, {}},
};

inline Marcas Junta(std::initializer_list<Marcas> partes)
{
    Marcas linhas;
    for (const Marcas& parte : partes)
        linhas.insert(linhas.end(), parte.begin(), parte.end());
    return linhas;
}

// What a run reported when one call of a server slot failed.
struct Relato {
    std::int16_t numero = 0;
    std::string texto;
    std::int32_t impresso = -1;
};

}   // namespace
}   // namespace qk::test
