// What a printed line says of itself, over the figures test's companies (RegrasDaEmpresa.h): a
// line that prints a value, its depreciation and what is left of it adds up to the cent as an
// accountant reads it (the ledgers' months, the card's months); the two reports of a pair of
// accounts (27 and 30 by account) print the same fourteen values for it; a card's month is the
// asset listing's line of the same asset; and the captions of the demo's ledger and card say
// what is printed under them.
#include "tests/support/RelatorioImpresso.h"
#include "tests/tools/RegrasDaEmpresa.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qk::test::regras {
namespace {

using qk::test::LinhasNumeradas;
using qk::test::TextoValor;
using qk::test::TrechosDaLinha;
using qk::test::ValoresDaLinha;

// The request files these rules read, and those they print again.
const char* const kLedgers[] = {"CP0013Razao", "CP0023RazaoGerencial", "CP0031ResumoNivel"};
const char kFichaDasLinhas[] = "CP0019Ficha";
const char kListagemGeral[] = "CP0002Bens";
const char kComposicaoTodos[] = "CP0027Composicao@todos";
const char kContaGerencial[] = "CP0030ContaGerencial";
const char kLayoutContaGerencialTodos[] = "CPTodosOsValores30.rel";
// Every asset's card over 2024, the month of report 2.
const std::vector<std::pair<std::string, std::string>> kFichasDe2024 = {
    {"SetRegistroPosicoesBens", ""}, {"DT_CALCULO", "12/2024"}, {"dcalde", "01/2024"}, {"dcalat", "12/2024"}};

// Report 30 by account printed with every value of a line (report 27's layout, the line's
// account in the managerial account's variables), and every asset's card over 2024.
const bool kPedidosDasLinhas = [] {
    PedidosDeOutrasRegras().push_back(
        {kContaGerencial, {}, kLayoutContaGerencialTodos, [] { return LayoutDosParesTodosOsValores(351); }});
    PedidosDeOutrasRegras().push_back({kFichaDasLinhas, kFichasDe2024, "", nullptr});
    return true;
}();

bool Comeca(const std::string& texto, const std::string& inicio)
{
    return texto.rfind(inicio, 0) == 0;
}

// The printouts of the company whose request file is one of `nomes` (printed again or not).
template <class Nomes>
std::vector<const Impresso*> Impressos(const EmpresaImpressa& empresa, const Nomes& nomes)
{
    std::vector<const Impresso*> impressos;
    for (const auto* lista : {&empresa.relatorios, &empresa.adicionais, &empresa.deOutrasRegras})
        for (const Impresso& r : *lista)
            for (const char* nome : nomes)
                if (r.relatorio.nome == nome || Comeca(r.relatorio.nome, std::string(nome) + "@"))
                    impressos.push_back(&r);
    return impressos;
}

const Impresso* DeOutraRegra(const EmpresaImpressa& empresa, const std::string& inicio)
{
    for (const Impresso& r : empresa.deOutrasRegras)
        if (Comeca(r.relatorio.nome, inicio))
            return &r;
    return nullptr;
}

void Acha(Achados& achados, const Impresso& r, std::size_t numero, const std::string& texto, const std::string& motivo)
{
    LinhaImpressa linha;
    linha.numero = numero;
    linha.texto = texto;
    AchaNaEmpresa(achados, r.relatorio.nome, &linha, motivo);
}

// ---- Report 30 by account and report 27 -------------------------------------------------------

// The fourteen values of each pair's line (values from column 47 of the layout that prints them
// all), lines of the same pair added.
std::map<std::pair<std::string, std::string>, std::pair<std::vector<std::int64_t>, const LinhaImpressa*>>
ValoresDosPares(const Impresso& r, const DadosEmpresa& dados, Achados& achados)
{
    std::map<std::pair<std::string, std::string>, std::pair<std::vector<std::int64_t>, const LinhaImpressa*>> pares;
    for (const LinhaDeConta& l : LinhasDeContas(r, dados, achados)) {
        const std::vector<std::int64_t> valores = ValoresDaLinha(l.linha->texto.substr(std::min<std::size_t>(46, l.linha->texto.size())));
        auto& [soma, linha] = pares[{l.contabil, l.gerencial}];
        if (valores.size() != 14) {
            AchaNaEmpresa(achados, r.relatorio.nome, l.linha, std::to_string(valores.size()) + " valores, não 14");
            continue;
        }
        soma.resize(14);
        for (std::size_t k = 0; k < 14; ++k)
            soma[k] += valores[k];
        if (!linha)
            linha = l.linha;
    }
    return pares;
}

// Every pair of accounts prints in report 30 by account (per accounting account its managerial
// accounts) the fourteen values that report 27 prints for it, to the cent: what the period wrote
// off (value 11), the depreciation at its start (9) and at its end (13) among them.
void Relatorio30IgualAo27EmTodosOsValores(const EmpresaImpressa& empresa, Achados& achados)
{
    const Impresso* r27 = AdicionalChamado(empresa, kComposicaoTodos);
    const Impresso* r30 = DeOutraRegra(empresa, std::string(kContaGerencial) + "@");
    if (!r27 || !r30) {
        AchaNaEmpresa(achados, r27 ? kContaGerencial : kComposicaoTodos, nullptr, "o relatório não foi impresso");
        return;
    }
    const auto pares27 = ValoresDosPares(*r27, empresa.dados, achados);
    const auto pares30 = ValoresDosPares(*r30, empresa.dados, achados);
    std::set<std::pair<std::string, std::string>> pares;
    for (const auto* lado : {&pares27, &pares30})
        for (const auto& [par, valores] : *lado)
            pares.insert(par);
    for (const auto& par : pares) {
        ++achados.verificados;
        const auto a = pares27.find(par);
        const auto b = pares30.find(par);
        const std::string nome = par.first + " x " + par.second;
        if (a == pares27.end() || b == pares30.end()) {
            const auto& presente = a == pares27.end() ? b->second : a->second;
            AchaNaEmpresa(achados, a == pares27.end() ? r30->relatorio.nome : r27->relatorio.nome, presente.second,
                          "o par " + nome + " não tem linha no outro relatório");
            continue;
        }
        std::string diferencas;
        for (std::size_t k = 0; k < 14; ++k)
            if (a->second.first[k] != b->second.first[k])
                diferencas += " valor " + std::to_string(k) + ": " + TextoValor(b->second.first[k]) + " no 30, " +
                              TextoValor(a->second.first[k]) + " no 27;";
        if (!diferencas.empty())
            AchaNaEmpresa(achados, r30->relatorio.nome, b->second.second, "o par " + nome + " difere:" + diferencas);
    }
}

// ---- The ledgers' months ----------------------------------------------------------------------

// Each month of a ledger prints its net value ("Valor Líquido") as its corrected value ("Valor
// Corrigido", none printed: 0) less its accumulated depreciation ("Depreciação Acumulada"), to
// the cent, in each of its three amounts. A month that prints no accumulated depreciation has
// none in its first amount (the line prints when that is not zero); its other two are not seen.
void RazaoValorLiquidoFecha(const EmpresaImpressa& empresa, Achados& achados)
{
    for (const Impresso* r : Impressos(empresa, kLedgers)) {
        std::array<std::int64_t, 3> corrigido{}, acumulada{};
        bool comAcumulada = false;
        const std::vector<std::string> texto = LinhasNumeradas(r->texto);
        for (std::size_t i = 0; i < texto.size(); ++i) {
            const auto trechos = TrechosDaLinha(texto[i]);
            if (trechos.empty())
                continue;
            std::size_t k = trechos[0].texto.size() == 5 && trechos[0].texto[2] == '/' && trechos.size() > 1 ? 1 : 0;
            const std::string& rotulo = trechos[k].texto;
            const auto valores = ValoresDaLinha(texto[i].substr(trechos[k].fim));
            if (valores.size() < 3)
                continue;
            const std::array<std::int64_t, 3> tres = {valores[0], valores[1], valores[2]};
            if (rotulo == "Saldo do Mês Anterior") {
                corrigido = {};
                acumulada = {};
                comAcumulada = false;
            } else if (rotulo == "Valor Corrigido") {
                corrigido = tres;
            } else if (rotulo == "Depreciação Acumulada") {
                acumulada = tres;
                comAcumulada = true;
            } else if (rotulo == "Valor Líquido") {
                ++achados.verificados;
                std::string diferencas;
                for (std::size_t a = 0; a < (comAcumulada ? 3u : 1u); ++a)
                    if (corrigido[a] - acumulada[a] != tres[a])
                        diferencas += " valor " + std::to_string(a + 1) + ": " + TextoValor(corrigido[a]) + " - " +
                                      TextoValor(acumulada[a]) + " = " + TextoValor(corrigido[a] - acumulada[a]) + ";";
                if (!diferencas.empty())
                    Acha(achados, *r, i + 1, texto[i], "o valor líquido não é o corrigido menos a depreciação acumulada:" + diferencas);
            }
        }
    }
}

// ---- The cards ---------------------------------------------------------------------------------

// One asset's card as printed: its code, its month lines (value, depreciation of the month,
// accumulated depreciation, residual) and the line that repeats the last month's.
struct FichaImpressa {
    std::string codigo;
    std::size_t linha = 0;
    struct Mes {
        std::string mes;   // "mm/yy"
        std::size_t linha = 0;
        std::string texto;
        std::vector<std::int64_t> valores;
    };
    std::vector<Mes> meses;
    std::optional<Mes> ultimo;            // band 7: caption, month and three amounts
    std::string rotuloDoUltimo;           // its caption as printed
    std::optional<std::string> ultimaBaixa;   // the text after "Última baixa:", when printed
};

std::vector<FichaImpressa> FichasImpressas(const Impresso& r)
{
    std::vector<FichaImpressa> fichas;
    bool segundaLista = false;
    const std::vector<std::string> texto = LinhasNumeradas(r.texto);
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const std::string& linha = texto[i];
        const auto trechos = TrechosDaLinha(linha);
        if (Comeca(linha, "Bem:") && trechos.size() > 1) {
            fichas.push_back({trechos[1].texto, i + 1, {}, std::nullopt, "", std::nullopt});
            segundaLista = false;
            continue;
        }
        if (fichas.empty() || trechos.empty())
            continue;
        FichaImpressa& ficha = fichas.back();
        if (const auto baixa = linha.find("Última baixa:"); baixa != std::string::npos) {
            const auto trechosDaBaixa = TrechosDaLinha(linha.substr(baixa + std::string("Última baixa:").size()));
            ficha.ultimaBaixa = trechosDaBaixa.empty() ? "" : trechosDaBaixa[0].texto;
        }
        if (Comeca(trechos[0].texto, "Fim estimado da"))
            segundaLista = true;
        const auto valores = ValoresDaLinha(linha);
        const std::string& primeiro = trechos[0].texto;
        if (!segundaLista && primeiro.size() == 5 && primeiro[2] == '/' && valores.size() == 4)
            ficha.meses.push_back({primeiro, i + 1, linha, valores});
        else if (segundaLista && valores.size() == 3 && !Comeca(primeiro, "Saldo em") && linha.rfind("    ", 0) != 0) {
            // Band 7: its caption and the month it names, before the value (column 17).
            const std::string rotulo = TrechosDaLinha(linha.substr(0, std::min<std::size_t>(16, linha.size())))
                                           .front()
                                           .texto;
            const std::string mes = rotulo.size() >= 5 ? rotulo.substr(rotulo.size() - 5) : "";
            ficha.ultimo = FichaImpressa::Mes{mes, i + 1, linha, valores};
            ficha.rotuloDoUltimo = rotulo;
        }
    }
    return fichas;
}

std::vector<const Impresso*> Fichas(const EmpresaImpressa& empresa)
{
    const char* const nomes[] = {kFichaDasLinhas};
    return Impressos(empresa, nomes);
}

// Each month line of a card, and the line that repeats the last month, prints its residual as
// its value less its accumulated depreciation, to the cent.
void FichaResidualFecha(const EmpresaImpressa& empresa, Achados& achados)
{
    for (const Impresso* r : Fichas(empresa))
        for (const FichaImpressa& ficha : FichasImpressas(*r)) {
            std::vector<const FichaImpressa::Mes*> linhas;
            for (const FichaImpressa::Mes& m : ficha.meses)
                linhas.push_back(&m);
            for (const FichaImpressa::Mes* m : linhas) {
                ++achados.verificados;
                const auto& v = m->valores;   // value, of the month, accumulated, residual
                if (v[0] - v[2] != v[3])
                    Acha(achados, *r, m->linha, m->texto,
                         ficha.codigo + ": " + TextoValor(v[0]) + " - " + TextoValor(v[2]) + " = " +
                             TextoValor(v[0] - v[2]) + ", não o residual impresso");
            }
            if (ficha.ultimo) {
                ++achados.verificados;
                const auto& v = ficha.ultimo->valores;   // value, accumulated, residual
                if (v[0] - v[1] != v[2])
                    Acha(achados, *r, ficha.ultimo->linha, ficha.ultimo->texto,
                         ficha.codigo + ": " + TextoValor(v[0]) + " - " + TextoValor(v[1]) + " = " +
                             TextoValor(v[0] - v[1]) + ", não o residual impresso");
            }
        }
}

// Every asset's card over 2024 prints for December the value, the accumulated depreciation and
// the residual that the general asset listing of December 2024 (report 2) prints for the asset
// (its line of the same code and value).
void FichaDoMesIgualListagem(const EmpresaImpressa& empresa, Achados& achados)
{
    const Impresso* listagem = RelatorioChamado(empresa, kListagemGeral);
    const Impresso* fichas = DeOutraRegra(empresa, std::string(kFichaDasLinhas) + "@SetRegistroPosicoesBens=,");
    if (!listagem || !fichas) {
        AchaNaEmpresa(achados, listagem ? kFichaDasLinhas : kListagemGeral, nullptr, "o relatório não foi impresso");
        return;
    }
    std::multimap<std::pair<std::string, std::int64_t>, const LinhaImpressa*> linhas;   // (code, value)
    for (const LinhaImpressa& l : listagem->relatorio.linhas)
        if (l.Tem("Valor Original") && l.Tem("Depr. Acum.") && l.Tem("Residual"))
            linhas.emplace(std::make_pair(l.primeiro, l["Valor Original"]), &l);
    for (const FichaImpressa& ficha : FichasImpressas(*fichas)) {
        if (ficha.meses.empty() || ficha.meses.back().mes != "12/24")
            continue;
        const FichaImpressa::Mes& dezembro = ficha.meses.back();
        const auto [de, ate] = linhas.equal_range({ficha.codigo, dezembro.valores[0]});
        if (de == ate)
            continue;   // left before December, or not in the listing's selection
        ++achados.verificados;
        bool igual = false;
        std::string impressas;
        for (auto l = de; l != ate; ++l) {
            const LinhaImpressa& linha = *l->second;
            igual = igual || (linha["Depr. Acum."] == dezembro.valores[2] && linha["Residual"] == dezembro.valores[3]);
            impressas += " linha " + std::to_string(linha.numero) + ": " + TextoValor(linha["Depr. Acum."]) + " e " +
                         TextoValor(linha["Residual"]) + ";";
        }
        if (!igual)
            Acha(achados, *fichas, dezembro.linha, dezembro.texto,
                 ficha.codigo + ": depreciação " + TextoValor(dezembro.valores[2]) + " e residual " +
                     TextoValor(dezembro.valores[3]) + " na ficha, na listagem" + impressas);
    }
}

// ---- Captions --------------------------------------------------------------------------------

// The ledger of every branch together heads its last totals as the whole report's; the one of
// each branch, as the branch's.
void RazaoTotaisComOQueSomam(const EmpresaImpressa& empresa, Achados& achados)
{
    struct Esperado {
        const char* pedido;
        const char* titulo;
        const char* outro;
    };
    const Esperado esperados[] = {{"CP0013Razao", "Totais do relatório", "Totais da filial"},
                                  {"CP0013RazaoFiliais", "Totais da filial", "Totais do relatório"}};
    for (const Esperado& e : esperados) {
        const char* const nomes[] = {e.pedido};
        for (const Impresso* r : Impressos(empresa, nomes)) {
            ++achados.verificados;
            const std::vector<std::string> texto = LinhasNumeradas(r->texto);
            bool titulo = false;
            for (std::size_t i = 0; i < texto.size(); ++i) {
                titulo = titulo || texto[i].find(e.titulo) != std::string::npos;
                if (texto[i].find(e.outro) != std::string::npos)
                    Acha(achados, *r, i + 1, texto[i], std::string("os totais dizem \"") + e.outro + "\"");
            }
            if (!titulo)
                AchaNaEmpresa(achados, r->relatorio.nome, nullptr, std::string("não imprime \"") + e.titulo + "\"");
        }
    }
}

// A card prints the day of the asset's last write-off only when there is one (never
// "00/00/00"), and heads the values that repeat the period's last month with that month: an
// asset sold whole in it shows them as they were before it left, not as its situation after.
void FichaTitulosDizemOQueImprimem(const EmpresaImpressa& empresa, Achados& achados)
{
    std::size_t comBaixa = 0;
    for (const Impresso* r : Fichas(empresa))
        for (const FichaImpressa& ficha : FichasImpressas(*r)) {
            ++achados.verificados;
            if (ficha.ultimaBaixa) {
                ++comBaixa;
                const std::string& dia = *ficha.ultimaBaixa;
                if (dia.size() != 8 || dia[2] != '/' || dia == "00/00/00")
                    Acha(achados, *r, ficha.linha, ficha.codigo, "\"Última baixa:\" imprime \"" + dia + "\"");
            }
            if (!ficha.ultimo || ficha.meses.empty())
                continue;
            const FichaImpressa::Mes& mes = ficha.meses.back();
            const auto& v = ficha.ultimo->valores;
            if (ficha.rotuloDoUltimo != "Últ. mês " + mes.mes || v[0] != mes.valores[0] || v[1] != mes.valores[2] ||
                v[2] != mes.valores[3])
                Acha(achados, *r, ficha.ultimo->linha, ficha.ultimo->texto,
                     ficha.codigo + ": não é \"Últ. mês " + mes.mes + "\" com os valores da linha " +
                         std::to_string(mes.linha));
        }
    if (comBaixa == 0)
        AchaNaEmpresa(achados, kFichaDasLinhas, nullptr, "nenhuma ficha imprime a última baixa");
}

// ---- The test -------------------------------------------------------------------------------

struct RegraDasLinhas {
    const char* nome;
    void (*confere)(const EmpresaImpressa&, Achados&);
};

const RegraDasLinhas kRegrasDasLinhas[] = {
    {"Relatorio30IgualAo27EmTodosOsValores", &Relatorio30IgualAo27EmTodosOsValores},
    {"RazaoValorLiquidoFecha", &RazaoValorLiquidoFecha},
    {"FichaResidualFecha", &FichaResidualFecha},
    {"FichaDoMesIgualListagem", &FichaDoMesIgualListagem},
    {"RazaoTotaisComOQueSomam", &RazaoTotaisComOQueSomam},
    {"FichaTitulosDizemOQueImprimem", &FichaTitulosDizemOQueImprimem},
};

struct CasoDasLinhas {
    const char* empresa;   // "Demo" or "Gerada"
    const RegraDasLinhas* regra;
};
void PrintTo(const CasoDasLinhas& c, std::ostream* os)
{
    *os << c.empresa << " " << c.regra->nome;
}

class RegrasDasLinhas : public ::testing::TestWithParam<CasoDasLinhas> {};

TEST_P(RegrasDasLinhas, ValeEmTodaLinha)
{
    const EmpresaImpressa& empresa = EmpresaDasRegras(GetParam().empresa);
    EXPECT_EQ(empresa.falhas, std::vector<std::string>{});
    Achados achados;
    GetParam().regra->confere(empresa, achados);
    EXPECT_GT(achados.verificados, 0u) << "a regra não achou o que conferir";
    EXPECT_TRUE(achados.lista.empty()) << achados.lista.size() << " achados da regra " << GetParam().regra->nome
                                       << " na empresa " << GetParam().empresa << " (" << achados.verificados
                                       << " conferidos):\n"
                                       << DescreveAchados(achados.lista, 20);
}

std::vector<CasoDasLinhas> CasosDasLinhas(const char* empresa)
{
    std::vector<CasoDasLinhas> casos;
    for (const RegraDasLinhas& regra : kRegrasDasLinhas)
        casos.push_back({empresa, &regra});
    return casos;
}

std::string NomeDoCasoDasLinhas(const ::testing::TestParamInfo<CasoDasLinhas>& info)
{
    return info.param.regra->nome;
}

INSTANTIATE_TEST_SUITE_P(Demo, RegrasDasLinhas, ::testing::ValuesIn(CasosDasLinhas("Demo")), NomeDoCasoDasLinhas);
INSTANTIATE_TEST_SUITE_P(Gerada, RegrasDasLinhas, ::testing::ValuesIn(CasosDasLinhas("Gerada")), NomeDoCasoDasLinhas);

}   // namespace
}   // namespace qk::test::regras
