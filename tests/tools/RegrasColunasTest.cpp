// What the demo's reports print, checked against what their columns' titles say: every demo
// request file printed through the real servers and client, over the demo company and over a
// generated company of 2,000 assets (qk-seed-demo --bens 2000), and each printed text read back
// by the titles of its headings. One table of rules, each written once: the reports and columns
// it applies to (found by their titles, some by the layout's name) and the check of a line, a
// column or a report, with the company's database as the seeder left it where a rule needs to
// know what the data hold.
#include "framework/DiaMesAno.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/RelatorioImpresso.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/RegrasDaEmpresa.h"
#include "tools/demo/LayoutsContas.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qk::test::ExecutaPrograma;
using qk::test::LinhaImpressa;
using qk::test::LinhasNumeradas;
using qk::test::RelatorioImpresso;
using qk::test::TextoValor;
using namespace qk::test::regras;

const std::string kClienteRegras = QK_RELATORIO;
const std::string kSemeiaRegras = QK_SEED_DEMO;
const std::string kGeradorRegras = QK_ZTCPGERADORS;
const std::string kFormulasRegras = QK_ZTCPFORMULASS;

// The generated company's size: large enough that every branch, species, location and
// managerial account holds many assets, small enough that the sanitizer build prints its
// reports within a few minutes.
constexpr int kBensGerados = 2000;

// ---- The titles the rules read -----------------------------------------------------------------

const char* const kMeses[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"};

// An asset's value: its own title in the asset listings, "Original" in the monthly account
// values, "Saldo Atual" (the value at the end of the period) in the account reports, "Valor"
// on the asset card (whose accumulated depreciation is "Depr. acum.").
const char* const kTitulosValor[] = {"Valor Original", "Original", "Saldo Atual", "Valor"};
const char* const kTitulosDepreciacao[] = {"Depr. Acum.", "Depr. acum."};

// The currencies the demo's requests name (moedaN) and the caption of their columns: the
// converted value under the currency's name, its accumulated depreciation under "Depr. " and
// the name.
struct NomeMoeda {
    const char* nome;
    const char* titulo;
};
const NomeMoeda kMoedas[] = {{"DOLAR", "Dólar"}, {"EURO", "Euro"}};

// The caption of currency slot `n` of a request, empty when the request names none there.
std::string TituloMoeda(const std::map<std::string, std::string>& pedido, int n)
{
    const auto nome = pedido.find("moeda" + std::to_string(n));
    if (nome == pedido.end())
        return "";
    for (const NomeMoeda& m : kMoedas)
        if (nome->second == m.nome)
            return m.titulo;
    return "";
}
std::string Moeda(const std::map<std::string, std::string>& pedido, int n)
{
    return TituloMoeda(pedido, n);
}
std::string Proporcional(const std::map<std::string, std::string>& pedido, int n)
{
    const std::string titulo = TituloMoeda(pedido, n);
    return titulo.empty() ? "" : "Depr. " + titulo;
}

std::set<std::string> TitulosConhecidos()
{
    std::set<std::string> titulos = {"Valor Original", "Original",      "Depr. Acum.", "Residual",
                                     "Saldo Anterior", "Aquisições",    "Baixas",      "Transf. Entr.",
                                     "Transf. Saída",  "Saldo Atual",   "Valor 2",     "Valor 4",
                                     "Valor 6",        "Valor",         "Mês",         "Depr. acum."};
    for (const char* mes : kMeses)
        titulos.insert(mes);
    for (const char* titulo : {"Deprec. Entr.", "Deprec. Saída"})
        titulos.insert(titulo);
    for (const NomeMoeda& m : kMoedas) {
        titulos.insert(m.titulo);
        titulos.insert(std::string("Depr. ") + m.titulo);
    }
    return titulos;
}

// ---- What the company's database holds -------------------------------------------------------

// The database's UTF-8 texts as the reports print them (Latin-1; characters beyond it are '?').
std::string Latin1DeUtf8(const std::string& utf8)
{
    std::string latin1;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80)
            latin1 += static_cast<char>(c);
        else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            const unsigned ponto = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
            latin1 += ponto < 0x100 ? static_cast<char>(ponto) : '?';
        }
        else if ((c & 0xC0) != 0x80)
            latin1 += '?';
    }
    return latin1;
}

class Consulta {
public:
    Consulta(sqlite3* banco, const std::string& sql)
    {
        if (sqlite3_prepare_v2(banco, sql.c_str(), -1, &comando_, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sqlite3_errmsg(banco) << ": " << sql;
    }
    ~Consulta() { sqlite3_finalize(comando_); }
    Consulta(const Consulta&) = delete;
    Consulta& operator=(const Consulta&) = delete;
    bool Proxima() { return comando_ && sqlite3_step(comando_) == SQLITE_ROW; }
    std::int64_t Inteiro(int coluna) const { return sqlite3_column_int64(comando_, coluna); }
    double Real(int coluna) const { return sqlite3_column_double(comando_, coluna); }
    std::string Texto(int coluna) const
    {
        const auto* texto = sqlite3_column_text(comando_, coluna);
        return texto ? Latin1DeUtf8(reinterpret_cast<const char*>(texto)) : std::string();
    }

private:
    sqlite3_stmt* comando_ = nullptr;
};

std::string SemPrefixoDeEspecie(const std::string& codigo)
{
    const auto traco = codigo.find('-');
    return traco == std::string::npos ? codigo : codigo.substr(traco + 1);
}

DadosEmpresa LeDados(const std::filesystem::path& arquivo)
{
    DadosEmpresa dados;
    sqlite3* banco = nullptr;
    if (sqlite3_open_v2(arquivo.c_str(), &banco, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "não abre " << arquivo;
        sqlite3_close(banco);
        return dados;
    }
    sqlite3_busy_timeout(banco, 5000);
    {
        Consulta c(banco, "SELECT IdBem, CodBem, Filial, ContaPatrimonial, DataAquisicao, DataBaixa, "
                          "ValoresProprios_0, Taxa FROM RegBem ORDER BY IdBem");
        while (c.Proxima()) {
            BemDados b{c.Inteiro(0),          c.Texto(1),           static_cast<int>(c.Inteiro(2)), c.Inteiro(3),
                       static_cast<int>(c.Inteiro(4)), static_cast<int>(c.Inteiro(5)), c.Inteiro(6), c.Real(7)};
            dados.porCodigo.emplace(SemPrefixoDeEspecie(b.codigo), dados.bens.size());
            dados.porId[b.id] = dados.bens.size();
            dados.bens.push_back(std::move(b));
        }
    }
    {
        Consulta c(banco, "SELECT IdBem, Data, Atributos, ContaPatrimonialOrigem, ContaPatrimonialDestino, "
                          "ContaGerencialOrigem, ContaGerencialDestino, FilialOrigem, FilialDestino, Montantes_0, "
                          "Valores_12, coalesce(Valores_5, 0) + coalesce(Valores_7, 0) FROM RegTransacao "
                          "WHERE (Atributos & 1) = 1 ORDER BY Data");
        while (c.Proxima()) {
            TransacaoDados t{c.Inteiro(0),
                             static_cast<int>(c.Inteiro(1)),
                             static_cast<int>((c.Inteiro(2) >> 1) & 0xFF),
                             c.Inteiro(3),
                             c.Inteiro(4),
                             c.Inteiro(5),
                             c.Inteiro(6),
                             static_cast<int>(c.Inteiro(7)),
                             static_cast<int>(c.Inteiro(8)),
                             c.Inteiro(9),
                             c.Inteiro(10),
                             c.Inteiro(11)};
            dados.transacoes.emplace(t.bem, t);
        }
    }
    {
        Consulta c(banco, "SELECT IdBem, Mes, Var1073 FROM RegValoresCalculados");
        while (c.Proxima())
            dados.acumulada[{c.Inteiro(0), static_cast<int>(c.Inteiro(1))}] = c.Inteiro(2);
    }
    {
        Consulta c(banco, "SELECT p.IdConta, c.Classificacao FROM RegContaPatrimonial p "
                          "JOIN RegContaPlano c ON c.Plano = 'C' AND c.Id = p.IdContaContabil");
        while (c.Proxima())
            dados.classificacao[c.Inteiro(0)] = c.Texto(1);
    }
    {
        Consulta c(banco, "SELECT Plano, Id, Classificacao FROM RegContaPlano WHERE Plano IN ('C', 'G')");
        while (c.Proxima())
            if (c.Texto(0) == "C")
                dados.contabeis.insert(c.Texto(2));
            else
                dados.gerenciais[c.Inteiro(1)] = c.Texto(2);
    }
    {
        Consulta c(banco, "SELECT Indice, Dia, Valor FROM ValorIndiceMoeda");
        while (c.Proxima())
            dados.indices[c.Texto(0)][static_cast<int>(c.Inteiro(1))] = c.Inteiro(2);
    }
    sqlite3_close(banco);
    return dados;
}

// ---- The printed reports ------------------------------------------------------------------------

// Layouts of the account reports that show every value of a line, captioned by what the rules
// read: besides the columns of the demo's layouts, the accumulated depreciation that the
// transfers carry in ("Deprec. Entr.") and out ("Deprec. Saída"). A value the rules do not read
// is captioned with its number.
struct ValorCaptado {
    int valor;
    std::string titulo;
};

std::string CabecalhoTodosOsValores(const std::string& titulo, int colunas)
{
    return "*t|" + titulo + "\n*p|66|" + std::to_string(colunas) + "|r|p|1\n*d|d|h\n*r|Todos os valores\n";
}

std::vector<ValorCaptado> Captados(int quantos, std::initializer_list<std::pair<int, const char*>> titulos)
{
    std::vector<ValorCaptado> valores;
    for (int k = 0; k < quantos; ++k)
        valores.push_back({k, "Valor " + std::to_string(k)});
    for (const auto& [k, titulo] : titulos)
        valores[static_cast<std::size_t>(k)].titulo = titulo;
    return valores;
}

// Report 27: bands 1 to 4 as the demo's layout, the fourteen values of a line (2001), a group's
// total (2021) and the grand total (2041).
std::string LayoutComposicaoTodosOsValores(int contaDaLinha = 301)
{
    using namespace qk::demo;
    const auto valores = Captados(14, {{0, "Saldo Anterior"}, {1, "Aquisições"}, {2, "Transf. Entr."}, {5, "Baixas"},
                                       {6, "Transf. Saída"}, {7, "Saldo Atual"}, {8, "Residual"}, {10, "Deprec. Entr."},
                                       {12, "Deprec. Saída"}, {13, "Depr. Acum."}});
    std::string texto = "# Composição das contas, todos os valores de uma linha.\n" +
                        CabecalhoTodosOsValores("Composição das Contas", 47 + 14 * (kLarguraSoma + 1)) +
                        ItemLayout(301, "classificacao", "Classificação", 1, 1, 11, 14) +
                        ItemLayout(302, "nome", "Conta", 1, 16, 11, 30) +
                        ItemLayout(contaDaLinha, "classificacaoLinha", "", 2, 3, 11, 12) +
                        ItemLayout(contaDaLinha + 1, "nomeLinha", "", 2, 16, 11, 30);
    const int faixas[][2] = {{2, 2001}, {3, 2021}, {4, 2041}};
    for (const auto& [faixa, base] : faixas)
        for (const ValorCaptado& v : valores)
            texto += ItemValor(base + v.valor, "v" + std::to_string(v.valor), faixa == 2 ? v.titulo : "", faixa,
                               47 + v.valor * (kLarguraSoma + 1), kLarguraSoma);
    return texto;
}

// Report 28: band 1 the 28 values of an account or title (2061), band 2 the grand total (2091).
std::string LayoutContasNivelTodosOsValores()
{
    using namespace qk::demo;
    const auto valores = Captados(28, {{0, "Saldo Anterior"}, {2, "Aquisições"}, {4, "Transf. Entr."}, {10, "Baixas"},
                                       {12, "Transf. Saída"}, {14, "Saldo Atual"}, {16, "Residual"}, {20, "Deprec. Entr."},
                                       {24, "Deprec. Saída"}, {26, "Depr. Acum."}});
    std::string texto = "# Saldos das contas, todos os valores de uma linha.\n" +
                        CabecalhoTodosOsValores("Saldos das Contas por Nível", 47 + 28 * (kLarguraSoma + 1)) +
                        ItemLayout(301, "classificacao", "Classificação", 1, 1, 11, 14) +
                        ItemLayout(302, "nome", "Conta", 1, 16, 11, 30) + TextoLayout(1, "Total Geral", 2, 16);
    const int faixas[][2] = {{1, 2061}, {2, 2091}};
    for (const auto& [faixa, base] : faixas)
        for (const ValorCaptado& v : valores)
            texto += ItemValor(base + v.valor, "n" + std::to_string(v.valor), faixa == 1 ? v.titulo : "", faixa,
                               47 + v.valor * (kLarguraSoma + 1), kLarguraSoma);
    return texto + TextoLayout(2, "Fim do relatório", 99, 1);
}

// The request files printed again with the layouts above, each named "<request>@todos".
struct PedidoTodosOsValores {
    const char* pedido;
    const char* layout;
    std::string (*texto)();
};
const PedidoTodosOsValores kPedidosTodosOsValores[] = {
    {"CP0027Composicao", "CPTodosOsValores27.rel", [] { return LayoutComposicaoTodosOsValores(); }},
    {"CP0027ComposicaoGerencial", "CPTodosOsValores27.rel", [] { return LayoutComposicaoTodosOsValores(); }},
    {"CP0028ContasNivel", "CPTodosOsValores28.rel", &LayoutContasNivelTodosOsValores},
};
constexpr char kTodosOsValores[] = "@todos";

std::map<std::string, std::string> LePedido(const std::string& texto)
{
    std::map<std::string, std::string> campos;
    std::istringstream linhas(texto);
    std::string linha;
    while (std::getline(linhas, linha)) {
        if (linha.empty() || linha[0] == '#')
            continue;
        if (const auto igual = linha.find('='); igual != std::string::npos)
            campos[linha.substr(0, igual)] = linha.substr(igual + 1);
    }
    return campos;
}

// A field of a request file, or nothing.
std::optional<std::string> CampoDoPedido(const std::map<std::string, std::string>& pedido, const std::string& campo)
{
    if (const auto c = pedido.find(campo); c != pedido.end())
        return c->second;
    return std::nullopt;
}

// The ledgers' request files (the accounting ledger, the managerial ledger, the level summary),
// report 28, one layout of report 30 (per accounting account its managerial accounts), report
// 20 and the card.
const char* const kRazoes[] = {"CP0013Razao", "CP0023RazaoGerencial", "CP0031ResumoNivel"};
const char kRelatorioDeContas[] = "CP0028ContasNivel";
const char kRelatorioGerencialPorConta[] = "CP0030ContaGerencial";
const char kRelatorioDepreciacao[] = "CP0020Depreciacao";
const char kFicha[] = "CP0019Ficha";

// The cards to print over 2024 to see its write-offs and sales: per month of a card (the
// request's DT_CALCULO, "mm/yyyy") the record ids of its assets, as a request's list. An asset
// written off or sold whole prints on the card of its month (a card of a later month leaves it
// out); one that a partial write-off or sale reached, on December's. Every such asset of a small
// company, the first ten of each kind of a large one.
std::map<std::string, std::string> FichasDasSaidasDe2024(const DadosEmpresa& dados)
{
    const int primeiro = MaParaDma(1, static_cast<WORD>(MaDeMesAno(1, 2024)));
    const int ultimo = MaParaDma(1, static_cast<WORD>(MaDeMesAno(1, 2025))) - 1;
    std::map<int, int> porTipo;
    std::map<std::string, std::set<std::int64_t>> porFicha;
    for (const auto& [bem, t] : dados.transacoes) {
        const bool total = t.tipo == kTipoBaixaTotal || t.tipo == kTipoVendaTotal;
        const bool parcial = t.tipo == kTipoBaixaParcial || t.tipo == kTipoVendaParcial;
        if (t.dia < primeiro || t.dia > ultimo || !(total || parcial) || porTipo[t.tipo] >= 10)
            continue;
        ++porTipo[t.tipo];
        int dia = 0, mes = 12, ano = 2024;
        if (total)
            DmaParaDiaMesAno(static_cast<WORD>(t.dia), &dia, &mes, &ano);
        char ficha[16];
        std::snprintf(ficha, sizeof ficha, "%02d/%04d", mes, ano);
        porFicha[ficha].insert(bem);
    }
    std::map<std::string, std::string> listas;
    for (const auto& [ficha, ids] : porFicha)
        for (const std::int64_t id : ids)
            listas[ficha] += (listas[ficha].empty() ? "" : ",") + std::to_string(id);
    return listas;
}

std::unique_ptr<EmpresaImpressa> ImprimeEmpresa(int bensGerados)
{
    auto empresa = std::make_unique<EmpresaImpressa>();
    const auto dados = empresa->pasta / "dados";
    const auto relatorios = empresa->pasta / "relatorios";
    const auto saida = empresa->pasta / "saida";
    std::filesystem::create_directories(dados);
    std::filesystem::create_directories(relatorios);
    std::filesystem::create_directories(saida);

    const char* ociosoAnterior = std::getenv("QK_GERADOR_IDLE_MS");
    const std::optional<std::string> ocioso = ociosoAnterior ? std::optional<std::string>(ociosoAnterior) : std::nullopt;
    // A minute between two requests, however slow the machine: one server prints them all.
    setenv("QK_GERADOR_IDLE_MS", "60000", 1);
    {
        qk::test::AmbienteServidor gerador(kGeradorRegras);
        EXPECT_EQ(ExecutaPrograma(kGeradorRegras, {"-RegServer"}), 0);
        EXPECT_EQ(ExecutaPrograma(kFormulasRegras, {"-RegServer"}), 0);
        std::vector<std::string> argumentos = {dados.string(), "--relatorios", relatorios.string()};
        if (bensGerados > 0) {
            argumentos.push_back("--bens");
            argumentos.push_back(std::to_string(bensGerados));
        }
        EXPECT_EQ(ExecutaPrograma(kSemeiaRegras, argumentos, 300s), 0);

        std::vector<std::filesystem::path> pedidos;
        for (const auto& entrada : std::filesystem::directory_iterator(relatorios))
            if (entrada.path().extension() == ".pedido")
                pedidos.push_back(entrada.path());
        // The posting run writes its keys into the company's entries: it prints last.
        std::sort(pedidos.begin(), pedidos.end(), [](const auto& a, const auto& b) {
            const bool postaA = a.stem() == "CP0032Contabilizacao";
            const bool postaB = b.stem() == "CP0032Contabilizacao";
            return postaA != postaB ? postaB : a < b;
        });
        const std::set<std::string> titulos = TitulosConhecidos();
        for (const auto& pedido : pedidos) {
            const std::string nome = pedido.stem().string();
            const auto impresso = saida / (nome + ".txt");
            const int codigo = ExecutaPrograma(kClienteRegras, {pedido.string(), "-o", impresso.string()}, 300s,
                                               {saida / (nome + ".out"), saida / (nome + ".err")});
            if (codigo != 0)
                empresa->falhas.push_back(nome + " (status " + std::to_string(codigo) + ": " +
                                          qk::test::ReadFile(saida / (nome + ".err")) + ")");
            const std::string texto = std::filesystem::exists(impresso) ? qk::test::ReadFile(impresso) : "";
            Impresso r{qk::test::LeRelatorio(nome, texto, titulos), LePedido(qk::test::ReadFile(pedido)),
                       texto.empty(), texto, ""};
            if (const auto layout = r.pedido.find("sNomeArquivoADR"); layout != r.pedido.end())
                r.layout = qk::test::ReadFile(relatorios / layout->second);
            empresa->relatorios.push_back(std::move(r));
        }
        // The account balances (28) up to the month of the monthly values (38), when the request
        // files end in different months.
        const auto pedidoDe = [&](const std::string& nome) { return relatorios / (nome + ".pedido"); };
        if (std::filesystem::exists(pedidoDe("CP0028ContasNivel")) && std::filesystem::exists(pedidoDe("CP0038ContaCalculo"))) {
            const auto contas = LePedido(qk::test::ReadFile(pedidoDe("CP0028ContasNivel")));
            const auto mes = CampoDoPedido(LePedido(qk::test::ReadFile(pedidoDe("CP0038ContaCalculo"))), "DT_CALCULO")
                                 .value_or("12/2024");
            if (CampoDoPedido(contas, "datfim").value_or("12/2024") != mes) {
                const std::string nome = "CP0028ContasNivel@datfim=" + mes;
                const auto impresso = saida / "CP0028ContasNivel-38.txt";
                const int codigo = ExecutaPrograma(kClienteRegras,
                                                   {pedidoDe("CP0028ContasNivel").string(), "-D", "datfim=" + mes, "-o",
                                                    impresso.string()},
                                                   300s, {saida / "CP0028ContasNivel-38.out", saida / "CP0028ContasNivel-38.err"});
                if (codigo != 0)
                    empresa->falhas.push_back(nome + " (status " + std::to_string(codigo) + ")");
                const std::string texto = std::filesystem::exists(impresso) ? qk::test::ReadFile(impresso) : "";
                Impresso r{qk::test::LeRelatorio(nome, texto, titulos), contas, texto.empty(), texto, ""};
                r.pedido["datfim"] = mes;
                empresa->adicionais.push_back(std::move(r));
            }
        }
        // The account reports with every value of a line.
        for (const PedidoTodosOsValores& p : kPedidosTodosOsValores) {
            if (!std::filesystem::exists(pedidoDe(p.pedido)))
                continue;
            {
                std::ofstream layout(relatorios / p.layout, std::ios::binary | std::ios::trunc);
                layout << p.texto();
            }
            const std::string nome = std::string(p.pedido) + kTodosOsValores;
            const auto impresso = saida / (nome + ".txt");
            const int codigo = ExecutaPrograma(kClienteRegras,
                                               {pedidoDe(p.pedido).string(), "-D", std::string("sNomeArquivoADR=") + p.layout,
                                                "-o", impresso.string()},
                                               300s, {saida / (nome + ".out"), saida / (nome + ".err")});
            if (codigo != 0)
                empresa->falhas.push_back(nome + " (status " + std::to_string(codigo) + ": " +
                                          qk::test::ReadFile(saida / (nome + ".err")) + ")");
            const std::string texto = std::filesystem::exists(impresso) ? qk::test::ReadFile(impresso) : "";
            Impresso r{qk::test::LeRelatorio(nome, texto, titulos), LePedido(qk::test::ReadFile(pedidoDe(p.pedido))),
                       texto.empty(), texto, p.texto()};
            empresa->adicionais.push_back(std::move(r));
        }
        // The ledgers' rules set them beside other reports of their months: the ledgers over
        // 2024 (the year of reports 20 and 28), reports 28 and 30 over the ledgers' own months,
        // report 28 of January 2024 alone (where the months of report 20 after it start), and
        // the cards over 2024 of the assets that left in it, whole or in part.
        empresa->dados = LeDados(dados / "suite.db");
        const auto imprimeOutra = [&](const std::string& base, const std::vector<std::pair<std::string, std::string>>& campos,
                                      std::vector<Impresso>* destino = nullptr) {
            if (!std::filesystem::exists(pedidoDe(base)))
                return;
            if (!destino)
                destino = &empresa->adicionais;
            auto pedido = LePedido(qk::test::ReadFile(pedidoDe(base)));
            std::string nome = base + "@";
            std::vector<std::string> argumentos = {pedidoDe(base).string()};
            for (std::size_t i = 0; i < campos.size(); ++i) {
                const auto& [campo, valor] = campos[i];
                nome += (i ? "," : "") + campo + "=" + valor;
                argumentos.push_back("-D");
                argumentos.push_back(campo + "=" + valor);
                pedido[campo] = valor;
            }
            const std::string arquivo = base + "-" + std::to_string(empresa->adicionais.size() + empresa->deOutrasRegras.size());
            const auto impresso = saida / (arquivo + ".txt");
            argumentos.push_back("-o");
            argumentos.push_back(impresso.string());
            const int codigo = ExecutaPrograma(kClienteRegras, argumentos, 300s,
                                               {saida / (arquivo + ".out"), saida / (arquivo + ".err")});
            if (codigo != 0)
                empresa->falhas.push_back(nome + " (status " + std::to_string(codigo) + ": " +
                                          qk::test::ReadFile(saida / (arquivo + ".err")) + ")");
            const std::string texto = std::filesystem::exists(impresso) ? qk::test::ReadFile(impresso) : "";
            Impresso r{qk::test::LeRelatorio(nome, texto, titulos), pedido, texto.empty(), texto, ""};
            if (const auto layout = r.pedido.find("sNomeArquivoADR"); layout != r.pedido.end())
                r.layout = qk::test::ReadFile(relatorios / layout->second);
            destino->push_back(std::move(r));
        };
        const std::vector<std::pair<std::string, std::string>> ano = {{"datini", "01/2024"}, {"datfim", "12/2024"}};
        for (const char* razao : kRazoes)
            imprimeOutra(razao, ano);
        const auto pedidoRazao = LePedido(qk::test::ReadFile(pedidoDe(kRazoes[0])));
        const std::string meses = CampoDoPedido(pedidoRazao, "datini").value_or("");
        const std::string ate = CampoDoPedido(pedidoRazao, "datfim").value_or("");
        imprimeOutra(kRelatorioDeContas, {{"datini", meses}, {"datfim", ate}});
        imprimeOutra(kRelatorioGerencialPorConta, {{"datini", meses}, {"datfim", ate}});
        imprimeOutra(kRelatorioDeContas, {{"datini", "01/2024"}, {"datfim", "01/2024"}});
        for (const auto& [mes, ids] : FichasDasSaidasDe2024(empresa->dados))
            imprimeOutra(kFicha, {{"SetRegistroPosicoesBens", ids},
                                  {"DT_CALCULO", mes},
                                  {"dcalde", "01/2024"},
                                  {"dcalat", mes}});
        for (const PedidoDeOutraRegra& p : PedidosDeOutrasRegras()) {
            auto campos = p.campos;
            if (!p.layout.empty()) {
                std::ofstream layout(relatorios / p.layout, std::ios::binary | std::ios::trunc);
                layout << p.textoDoLayout();
                campos.emplace_back("sNomeArquivoADR", p.layout);
            }
            imprimeOutra(p.base, campos, &empresa->deOutrasRegras);
        }
        qk::test::EncerraServidores(kFormulasRegras, "QK_RUNTIME_DIR=" + gerador.runtime());
    }
    if (ocioso)
        setenv("QK_GERADOR_IDLE_MS", ocioso->c_str(), 1);
    else
        unsetenv("QK_GERADOR_IDLE_MS");
    if (bensGerados > 0)
        empresa->dados.escala = 100000.0 / bensGerados;
    return empresa;
}

// ---- Findings ---------------------------------------------------------------------------------

std::string SemBrancos(const std::string& texto)
{
    const auto inicio = texto.find_first_not_of(' ');
    if (inicio == std::string::npos)
        return "";
    std::string resultado;
    bool espaco = false;
    for (std::size_t i = inicio; i < texto.size(); ++i) {
        if (texto[i] == ' ') {
            espaco = true;
            continue;
        }
        if (espaco)
            resultado += "  ";
        espaco = false;
        resultado += texto[i];
    }
    return resultado;
}

void Acha(Achados& achados, const Impresso& r, const LinhaImpressa* linha, const std::string& motivo)
{
    achados.lista.push_back({r.relatorio.nome, linha ? linha->numero : 0, linha ? SemBrancos(linha->texto) : "", motivo});
}

// ---- Helpers of the rules -------------------------------------------------------------------

// The month number of a request's "mm/yyyy" field, or of December 2024 when it has none.
int MesDoPedido(const Impresso& r, const char* campo)
{
    int mes = 12, ano = 2024;
    if (auto c = r.pedido.find(campo); c != r.pedido.end())
        std::sscanf(c->second.c_str(), "%d/%d", &mes, &ano);
    return MaDeMesAno(mes, ano);
}

int PrimeiroDia(int ma)
{
    return MaParaDma(1, static_cast<WORD>(ma));
}
int UltimoDia(int ma)
{
    return PrimeiroDia(ma + 1) - 1;
}

bool EhCodigoDeBem(const std::string& palavra)
{
    const std::string codigo = SemPrefixoDeEspecie(palavra);
    if (codigo.size() != 6 || (codigo.size() != palavra.size() && palavra.size() != 11))
        return false;
    return std::all_of(palavra.begin(), palavra.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

bool EhData(const std::string& palavra)
{
    return palavra.size() == 8 && palavra[2] == '/' && palavra[5] == '/';
}

// The records of an asset code printed on a line.
std::vector<const BemDados*> BensDoCodigo(const DadosEmpresa& dados, const std::string& palavra)
{
    std::vector<const BemDados*> bens;
    const auto [inicio, fim] = dados.porCodigo.equal_range(SemPrefixoDeEspecie(palavra));
    for (auto i = inicio; i != fim; ++i)
        bens.push_back(&dados.bens[i->second]);
    return bens;
}

std::optional<std::string> TituloDoValor(const LinhaImpressa& linha)
{
    for (const char* titulo : kTitulosValor)
        if (linha.Tem(titulo))
            return std::string(titulo);
    return std::nullopt;
}

std::optional<std::string> TituloDaDepreciacao(const LinhaImpressa& linha)
{
    for (const char* titulo : kTitulosDepreciacao)
        if (linha.Tem(titulo))
            return std::string(titulo);
    return std::nullopt;
}

// ---- The rules --------------------------------------------------------------------------------

// Every line and total that prints a value, its accumulated depreciation and its residual:
// value = accumulated depreciation + residual (within a cent). The asset listings (reports 2
// and 22) foot to the cent: their residual is the printed value less the printed depreciation.
void ValorIgualDepreciacaoMaisResidual(const Impresso& r, const DadosEmpresa&, Achados& achados)
{
    const bool listagem = r.relatorio.nome.rfind("CP0002", 0) == 0 || r.relatorio.nome.rfind("CP0022", 0) == 0;
    const std::int64_t folga = listagem ? 0 : 1;
    for (const LinhaImpressa& linha : r.relatorio.linhas) {
        const auto valor = TituloDoValor(linha);
        const auto depreciacao = TituloDaDepreciacao(linha);
        if (!valor || !depreciacao || !linha.Tem("Residual"))
            continue;
        ++achados.verificados;
        const std::int64_t diferenca = linha[*valor] - linha[*depreciacao] - linha["Residual"];
        if (std::llabs(diferenca) > folga)
            Acha(achados, r, &linha,
                 *valor + " " + TextoValor(linha[*valor]) + " <> " + *depreciacao + " " +
                     TextoValor(linha[*depreciacao]) + " + Residual " + TextoValor(linha["Residual"]));
    }
}

// Saldo Anterior + Aquisições - Baixas + Transf. Entr. - Transf. Saída = Saldo Atual.
void SaldoAnteriorMaisMovimentosIgualSaldoAtual(const Impresso& r, const DadosEmpresa&, Achados& achados)
{
    for (const LinhaImpressa& linha : r.relatorio.linhas) {
        if (!linha.Tem("Saldo Anterior") || !linha.Tem("Aquisições") || !linha.Tem("Baixas") ||
            !linha.Tem("Transf. Entr.") || !linha.Tem("Transf. Saída") || !linha.Tem("Saldo Atual"))
            continue;
        ++achados.verificados;
        const std::int64_t calculado = linha["Saldo Anterior"] + linha["Aquisições"] - linha["Baixas"] +
                                       linha["Transf. Entr."] - linha["Transf. Saída"];
        if (std::llabs(calculado - linha["Saldo Atual"]) > 1)
            Acha(achados, r, &linha,
                 "Saldo Anterior + movimentos = " + TextoValor(calculado) + " <> Saldo Atual " +
                     TextoValor(linha["Saldo Atual"]));
    }
}

// A balance of the accounts' assets is never below zero: the companies hold no asset whose
// value counts against its account.
void SaldoNaoNegativo(const Impresso& r, const DadosEmpresa&, Achados& achados)
{
    for (const LinhaImpressa& linha : r.relatorio.linhas)
        for (const char* titulo : {"Saldo Anterior", "Saldo Atual"}) {
            achados.verificados += linha.Tem(titulo) ? 1 : 0;
            if (linha.Tem(titulo) && linha[titulo] < 0)
                Acha(achados, r, &linha, std::string(titulo) + " " + TextoValor(linha[titulo]) + " negativo");
        }
}

// One asset's depreciation of month `ma` from its calculated values (the accumulated
// depreciation at +58 of the month less that of the month before), in ten-thousandths; nothing
// when the database lacks a month it needs.
std::optional<std::int64_t> DepreciacaoDoMes(const DadosEmpresa& dados, const BemDados& bem, int ma)
{
    const auto agora = dados.acumulada.find({bem.id, ma});
    if (agora == dados.acumulada.end())
        return std::nullopt;
    if (DmaParaMa(static_cast<WORD>(bem.aquisicao)) == ma)
        return agora->second;
    const auto antes = dados.acumulada.find({bem.id, ma - 1});
    if (antes == dados.acumulada.end())
        return std::nullopt;
    return agora->second - antes->second;
}

// The asset's Plano Patrimonial account at the end of month `ma`, and the accounts whose cell
// of that month a movement of the asset leaves uncertain (a transfer between accounts, a
// write-off, sale, split or merge of the month: its depreciation of the month may belong to
// either side, or partly to none).
struct ContaDoMes {
    std::int64_t conta = 0;
    std::set<std::int64_t> incertas;
};

ContaDoMes ContaNoMes(const DadosEmpresa& dados, const BemDados& bem, int ma)
{
    ContaDoMes resultado{bem.conta, {}};
    const auto [inicio, fim] = dados.transacoes.equal_range(bem.id);
    const TransacaoDados* primeiraPosterior = nullptr;
    for (auto t = inicio; t != fim; ++t) {
        const int mes = DmaParaMa(static_cast<WORD>(t->second.dia));
        const bool mudaConta = t->second.contaDestino != 0 && t->second.contaDestino != t->second.contaOrigem;
        // A transfer that keeps the asset in its account (another branch, location or
        // managerial account) leaves its month's depreciation where it was.
        if (mes == ma && (mudaConta || t->second.tipo != kTipoTransferencia)) {
            resultado.incertas.insert(t->second.contaOrigem);
            if (mudaConta)
                resultado.incertas.insert(t->second.contaDestino);
        }
        if (mes > ma && mudaConta && (!primeiraPosterior || t->second.dia < primeiraPosterior->dia))
            primeiraPosterior = &t->second;
    }
    if (primeiraPosterior)
        resultado.conta = primeiraPosterior->contaOrigem;
    if (bem.baixa != 0 && DmaParaMa(static_cast<WORD>(bem.baixa)) == ma)
        resultado.incertas.insert(resultado.conta);
    return resultado;
}

// The monthly depreciation grid (report 20): each cell is the sum of the depreciation of that
// month of the account's assets (within a cent per asset). A cell where one of the account's
// assets moved to another account or left it (written off, sold, split) that month is not
// checked: the month's depreciation of such an asset may belong to either side.
void GradeDeDepreciacaoSomaOsBens(const Impresso& r, const DadosEmpresa& dados, Achados& achados)
{
    if (r.relatorio.nome != "CP0020Depreciacao")
        return;
    int mesInicial = 1, ano = 2024;
    if (auto c = r.pedido.find("datini"); c != r.pedido.end())
        std::sscanf(c->second.c_str(), "%d/%d", &mesInicial, &ano);
    struct Celula {
        std::int64_t soma = 0;
        std::size_t bens = 0;
        bool movimento = false;
        std::vector<std::string> faltam;
    };
    std::map<std::pair<std::string, int>, Celula> celulas;
    for (int mes = 1; mes <= 12; ++mes) {
        const int ma = MaDeMesAno(mes, ano);
        for (const BemDados& bem : dados.bens) {
            if (bem.aquisicao > UltimoDia(ma) || (bem.baixa != 0 && bem.baixa < PrimeiroDia(ma)))
                continue;
            const ContaDoMes conta = ContaNoMes(dados, bem, ma);
            const auto classificacao = [&](std::int64_t id) {
                const auto classe = dados.classificacao.find(id);
                return classe == dados.classificacao.end() ? std::string("?") : classe->second;
            };
            for (const std::int64_t incerta : conta.incertas)
                celulas[{classificacao(incerta), mes}].movimento = true;
            Celula& celula = celulas[{classificacao(conta.conta), mes}];
            const auto doMes = DepreciacaoDoMes(dados, bem, ma);
            if (!doMes)
                celula.faltam.push_back(bem.codigo);
            else {
                celula.soma += *doMes;
                ++celula.bens;
            }
        }
    }
    // Every account whose assets depreciate in the year prints its line.
    std::set<std::string> impressas, semLinha;
    for (const LinhaImpressa& linha : r.relatorio.linhas)
        impressas.insert(linha.primeiro);
    for (const auto& [chave, celula] : celulas)
        if ((celula.soma != 0 || !celula.faltam.empty()) && !impressas.contains(chave.first) &&
            semLinha.insert(chave.first).second)
            Acha(achados, r, nullptr, "a conta " + chave.first + ", cujos bens depreciam no ano, não tem linha");
    for (const LinhaImpressa& linha : r.relatorio.linhas)
        for (int mes = 1; mes <= 12; ++mes) {
            if (!linha.Tem(kMeses[mes - 1]))
                continue;
            const auto celula = celulas.find({linha.primeiro, mes});
            const std::int64_t impresso = linha[kMeses[mes - 1]];
            if (celula == celulas.end()) {
                if (impresso != 0)
                    Acha(achados, r, &linha,
                         std::string(kMeses[mes - 1]) + " " + TextoValor(impresso) + ": a conta não tem bens no mês");
                continue;
            }
            const Celula& c = celula->second;
            if (c.movimento)
                continue;
            if (!c.faltam.empty()) {
                Acha(achados, r, &linha,
                     std::string(kMeses[mes - 1]) + ": o banco não tem os valores calculados de " +
                         std::to_string(c.faltam.size()) + " bens (" + c.faltam.front() + ", ...) no mês e no anterior");
                continue;
            }
            ++achados.verificados;
            const std::int64_t esperado = c.soma;   // ten-thousandths
            if (std::llabs(impresso * 100 - esperado) > 100 * static_cast<std::int64_t>(std::max<std::size_t>(c.bens, 1)))
                Acha(achados, r, &linha,
                     std::string(kMeses[mes - 1]) + " " + TextoValor(impresso) + " <> soma da depreciação do mês de " +
                         std::to_string(c.bens) + " bens " + TextoValor((esperado + (esperado >= 0 ? 50 : -50)) / 100));
        }
}

// The currency columns (reports 14 to 18): on an asset line and on each of its movement lines,
// the column of the request's currency N (captioned with its name) is the line's value in R$
// over currency N's index of the asset's day and the column "Depr. " + its name the accumulated
// depreciation over the same index (within a cent). The asset's day is its
// acquisition day; an index without a value for that day counts as 1.
void MoedaIgualValorSobreIndice(const Impresso& r, const DadosEmpresa& dados, Achados& achados)
{
    if (!r.relatorio.TemTitulos({"Valor Original", "Depr. Acum."}) || !r.pedido.contains("moeda1"))
        return;
    std::string bemAtual;
    for (const LinhaImpressa& linha : r.relatorio.linhas) {
        if (EhCodigoDeBem(linha.primeiro))
            bemAtual = linha.primeiro;
        else if (!EhData(linha.primeiro))
            continue;
        if (bemAtual.empty() || !linha.Tem("Valor Original") || !linha.Tem("Depr. Acum."))
            continue;
        const auto bens = BensDoCodigo(dados, bemAtual);
        ++achados.verificados;
        std::string motivo;
        bool algumDia = false;
        for (const BemDados* bem : bens) {
            std::string falha;
            for (int n = 1; n <= 5; ++n) {
                const auto nome = r.pedido.find("moeda" + std::to_string(n));
                const std::string moeda = Moeda(r.pedido, n);
                const std::string proporcional = Proporcional(r.pedido, n);
                if (nome == r.pedido.end() || moeda.empty() || !linha.Tem(moeda))
                    continue;
                std::int64_t indice = 10000;
                if (const auto serie = dados.indices.find(nome->second); serie != dados.indices.end())
                    if (const auto dia = serie->second.find(bem->aquisicao); dia != serie->second.end())
                        indice = dia->second;
                if (indice == 0)
                    continue;
                const auto convertido = [&](std::int64_t centavos) {
                    return std::llround(static_cast<double>(centavos) * 10000.0 / static_cast<double>(indice));
                };
                const std::string textoIndice = TextoValor(indice / 100) + std::to_string(indice % 100 + 100).substr(1);
                if (std::llabs(linha[moeda] - convertido(linha["Valor Original"])) > 1)
                    falha += " " + moeda + " " + TextoValor(linha[moeda]) + " <> Valor Original " +
                             TextoValor(linha["Valor Original"]) + " / " + nome->second + " " + textoIndice + " = " +
                             TextoValor(convertido(linha["Valor Original"])) + ";";
                // The report applies to the converted value the percentage Y x 100 / X rounded
                // to four decimals: its depreciation may be off by half a unit of that rounding
                // of the converted value (x 0,0000005), besides the cent of its own rounding.
                const double convertidoImpresso = static_cast<double>(std::llabs(linha[moeda]));
                const std::int64_t margemProporcional =
                    1 + static_cast<std::int64_t>(std::ceil(convertidoImpresso * 0.0000005));
                if (linha.Tem(proporcional) &&
                    std::llabs(linha[proporcional] - convertido(linha["Depr. Acum."])) > margemProporcional)
                    falha += " " + proporcional + " " + TextoValor(linha[proporcional]) + " <> Depr. Acum. " +
                             TextoValor(linha["Depr. Acum."]) + " / " + nome->second + " " + textoIndice + " = " +
                             TextoValor(convertido(linha["Depr. Acum."])) + ";";
            }
            if (falha.empty()) {
                algumDia = true;
                break;
            }
            if (motivo.empty())
                motivo = "bem " + bemAtual + ":" + falha;
        }
        if (bens.empty())
            Acha(achados, r, &linha, "bem " + bemAtual + " desconhecido no banco");
        else if (!algumDia)
            Acha(achados, r, &linha, motivo);
    }
}

// A column titled with a quantity that the companies' data hold (a value, an accumulated
// depreciation, a residual, a converted value, a month's depreciation) does not print 0,00 on
// every line of a report.
void ColunaDeQuantidadeNaoSoZeros(const Impresso& r, const DadosEmpresa&, Achados& achados)
{
    std::vector<std::string> titulos = {"Valor Original", "Original", "Depr. Acum.", "Depr. acum.", "Residual", "Saldo Atual"};
    // The currencies the request names (a slot beyond them stays 0 by design).
    for (int n = 1; n <= 5; ++n)
        if (!Moeda(r.pedido, n).empty()) {
            titulos.push_back(Moeda(r.pedido, n));
            titulos.push_back(Proporcional(r.pedido, n));
        }
    // The month cells of the monthly depreciation grid; those of report 21 (the records' other
    // month value) are not a depreciation and are not checked here.
    if (r.relatorio.nome == "CP0020Depreciacao")
        for (const char* mes : kMeses)
            titulos.emplace_back(mes);
    // What is derived from a value (its depreciation, residual, conversions) is expected only of
    // a report that prints some value: an asset card of an asset written off before the months
    // it shows prints zeros throughout.
    bool algumValor = false;
    for (const LinhaImpressa& linha : r.relatorio.linhas)
        for (const char* titulo : {"Valor Original", "Original", "Saldo Atual", "Saldo Anterior", "Valor"})
            algumValor = algumValor || (linha.Tem(titulo) && linha[titulo] != 0);
    for (const std::string& titulo : titulos) {
        const bool ehValor = titulo == "Valor Original" || titulo == "Original" || titulo == "Saldo Atual";
        if (!ehValor && !algumValor)
            continue;
        std::size_t linhas = 0;
        bool algumNaoZero = false;
        for (const LinhaImpressa& linha : r.relatorio.linhas)
            if (linha.Tem(titulo)) {
                ++linhas;
                algumNaoZero = algumNaoZero || linha[titulo] != 0;
            }
        achados.verificados += linhas > 0 ? 1 : 0;
        if (linhas > 0 && !algumNaoZero)
            Acha(achados, r, nullptr, "a coluna \"" + titulo + "\" imprime 0,00 em todas as " + std::to_string(linhas) +
                                          " linhas");
    }
}

// On an asset's line, the value and the accumulated depreciation are not 0,00 when the data
// hold them for the report's month (the request's DT_CALCULO, December 2024 without one): a
// value when every record of the code was acquired by the end of that month, is not written
// off by then and has a value of its own (one written off in the month may print its values or
// none); an accumulated depreciation when, besides, every
// record was acquired before the month and depreciates (a rate above 0).
void LinhaDoBemImprimeOQueOsDadosTem(const Impresso& r, const DadosEmpresa& dados, Achados& achados)
{
    const int ma = MesDoPedido(r, "DT_CALCULO");
    for (const LinhaImpressa& linha : r.relatorio.linhas) {
        if (!EhCodigoDeBem(linha.primeiro))
            continue;
        const auto valor = TituloDoValor(linha);
        if (!valor)
            continue;
        const auto bens = BensDoCodigo(dados, linha.primeiro);
        if (bens.empty())
            continue;
        ++achados.verificados;
        const auto temValor = [&](const BemDados* b) {
            return b->aquisicao <= UltimoDia(ma) && (b->baixa == 0 || b->baixa > UltimoDia(ma)) && b->valor != 0;
        };
        const auto temDepreciacao = [&](const BemDados* b) {
            return temValor(b) && b->aquisicao < PrimeiroDia(ma) && b->taxa > 0;
        };
        if (linha[*valor] == 0 && std::all_of(bens.begin(), bens.end(), temValor))
            Acha(achados, r, &linha, *valor + " 0,00 para um bem com valor no mês");
        if (linha.Tem("Depr. Acum.") && linha["Depr. Acum."] == 0 && std::all_of(bens.begin(), bens.end(), temDepreciacao))
            Acha(achados, r, &linha, "Depr. Acum. 0,00 para um bem que deprecia desde antes do mês");
    }
}

// An amount's cents ("...,30") followed at once by another amount ("15.064.528,75", "-1,00").
bool TemNumerosJuntos(const std::string& linha)
{
    const auto digito = [&](std::size_t i) { return i < linha.size() && linha[i] >= '0' && linha[i] <= '9'; };
    for (std::size_t i = 1; i < linha.size(); ++i) {
        if (linha[i] != ',' || !digito(i - 1) || !digito(i + 1) || !digito(i + 2))
            continue;
        std::size_t k = i + 3;
        if (k < linha.size() && linha[k] == '-')
            ++k;
        const std::size_t inicio = k;
        while (digito(k) || (k < linha.size() && linha[k] == '.'))
            ++k;
        if (k > inicio && digito(inicio) && k < linha.size() && linha[k] == ',' && digito(k + 1) && digito(k + 2))
            return true;
    }
    return false;
}

// The right edges of the layout's right-aligned items (the column after their last, counted
// from 0) with the narrowest width that ends there.
std::map<std::size_t, int> BordasDireitas(const std::string& layout)
{
    std::map<std::size_t, int> bordas;
    std::istringstream linhas(layout);
    for (std::string linha; std::getline(linhas, linha);) {
        if (!linha.starts_with("C|"))
            continue;
        std::vector<std::string> valores;
        std::size_t inicio = 2;
        for (std::size_t barra; (barra = linha.find('|', inicio)) != std::string::npos; inicio = barra + 1)
            valores.push_back(linha.substr(inicio, barra - inicio));
        valores.push_back(linha.substr(inicio));
        // Values 6 (column), 8 (alignment) and 11 (width), counted from 1.
        if (valores.size() < 11 || (valores[7] != "d" && valores[7] != "D"))
            continue;
        const int coluna = std::atoi(valores[5].c_str());
        const int largura = std::atoi(valores[10].c_str());
        if (coluna < 1 || largura < 1)
            continue;
        const auto borda = static_cast<std::size_t>(coluna - 1 + largura);
        const auto existente = bordas.find(borda);
        bordas[borda] = existente == bordas.end() ? largura : std::min(existente->second, largura);
    }
    return bordas;
}

// No two numbers of a line touch, and none overflows into asterisks, at the magnitudes of a
// company of 100,000 assets: every amount of a line that is not one asset's own (the sums of
// accounts, branches, months, levels and totals grow with the company) taken that many times
// larger still fits the width of its item and leaves a blank before it. A word of two amounts
// glued together (two decimal commas) or an item of asterisks is a finding as printed.
void NumerosNaoSeTocam(const Impresso& r, const DadosEmpresa& dados, Achados& achados)
{
    const std::map<std::size_t, int> bordas = BordasDireitas(r.layout);
    std::istringstream linhas(r.texto);
    std::size_t numero = 0;
    for (std::string linha; std::getline(linhas, linha);) {
        ++numero;
        std::erase(linha, '\r');
        std::erase(linha, '\f');
        std::vector<std::pair<std::size_t, std::string>> palavras;
        for (std::size_t i = 0; i < linha.size();) {
            if (linha[i] == ' ') {
                ++i;
                continue;
            }
            const std::size_t fim = std::min(linha.find(' ', i), linha.size());
            palavras.emplace_back(i, linha.substr(i, fim - i));
            i = fim;
        }
        if (palavras.empty())
            continue;
        // An asset's line and its transactions' lines print its own amounts, and the card
        // (report 19) only those of one asset.
        const std::string& primeira = palavras.front().second;
        const bool comoImpresso = EhCodigoDeBem(primeira) || EhData(primeira) || r.relatorio.nome == "CP0019Ficha";
        const LinhaImpressa impressa{numero, linha, {}, 0, primeira};
        for (const auto& [inicio, palavra] : palavras) {
            const auto borda = bordas.find(inicio + palavra.size());
            const bool asteriscos = borda != bordas.end() && palavra.find_first_not_of('*') == std::string::npos;
            const bool dois = TemNumerosJuntos(palavra);
            if (asteriscos || dois) {
                ++achados.verificados;
                Acha(achados, r, &impressa, "\"" + palavra + "\": números colados ou que não cabem");
                continue;
            }
            const auto valor = qk::test::LeValor(palavra);
            if (!valor || borda == bordas.end())
                continue;
            ++achados.verificados;
            const double escala = comoImpresso ? 1.0 : dados.escala;
            const std::string maior = TextoValor(std::llround(static_cast<double>(*valor) * escala));
            const std::size_t fim = inicio + palavra.size();
            if (maior.size() > static_cast<std::size_t>(borda->second)) {
                Acha(achados, r, &impressa,
                     palavra + " a 100.000 bens (" + maior + ") não cabe nas " + std::to_string(borda->second) +
                         " colunas do item");
                continue;
            }
            // The blank before the larger amount, and nothing of the line between it and the
            // amount as printed.
            const std::size_t inicioMaior = fim - maior.size();
            if (inicioMaior == 0)
                continue;
            const std::string antes = linha.substr(inicioMaior - 1, inicio - std::min(inicio, inicioMaior - 1));
            if (inicioMaior - 1 < inicio && antes.find_first_not_of(' ') != std::string::npos)
                Acha(achados, r, &impressa,
                     palavra + " a 100.000 bens (" + maior + ") toca o que a linha imprime antes dele");
        }
    }
}

// The currency reports name the currencies of their request, in its order, and print no column
// of a currency it did not name: a heading with the request's currencies left to right, and no
// asset line with more amounts than the value, its depreciation and two per currency.
void MoedasDoPedido(const Impresso& r, const DadosEmpresa&, Achados& achados)
{
    if (!r.pedido.contains("moeda1"))
        return;
    ++achados.verificados;
    std::vector<std::string> pedidas;
    for (int n = 1; n <= 5 && r.pedido.contains("moeda" + std::to_string(n)); ++n)
        pedidas.push_back(Moeda(r.pedido, n));
    bool cabecalho = false;
    std::istringstream linhas(r.texto);
    for (std::string linha; std::getline(linhas, linha);) {
        const auto trechos = qk::test::TrechosDaLinha(linha);
        if (std::none_of(trechos.begin(), trechos.end(), [](const auto& t) { return t.texto == "Valor Original"; }))
            continue;
        std::vector<std::string> impressas;
        for (const auto& t : trechos)
            for (const NomeMoeda& m : kMoedas)
                if (t.texto == m.titulo)
                    impressas.push_back(t.texto);
        cabecalho = true;
        if (impressas != pedidas) {
            std::string nomes;
            for (const std::string& n : impressas)
                nomes += " \"" + n + "\"";
            std::string esperadas;
            for (const std::string& n : pedidas)
                esperadas += " \"" + n + "\"";
            Acha(achados, r, nullptr, "o cabeçalho nomeia as moedas" + nomes + " em vez de" + esperadas);
            break;
        }
    }
    if (!cabecalho)
        Acha(achados, r, nullptr, "nenhum cabeçalho com \"Valor Original\"");
    const std::size_t colunas = 2 + 2 * pedidas.size();
    for (const LinhaImpressa& linha : r.relatorio.linhas)
        if (EhCodigoDeBem(linha.primeiro) && linha.valores.size() + linha.semTitulo > colunas) {
            Acha(achados, r, &linha,
                 std::to_string(linha.valores.size() + linha.semTitulo) + " valores numa linha de " +
                     std::to_string(pedidas.size()) + " moeda(s)");
            break;
        }
}

// The movement lines (report 37) print under captions of their own, and a movement still out
// prints no day of return ("00/00/00").
void MovimentosComTitulos(const Impresso& r, const DadosEmpresa&, Achados& achados)
{
    if (r.relatorio.nome != "CP0037MovBensLocal")
        return;
    const std::vector<std::string> titulos = {"Saída", "Hora", "Retorno", "Fora", "Qtd.", "Doc.", "Usuário"};
    bool comTitulos = false;
    std::istringstream linhas(r.texto);
    std::size_t numero = 0;
    for (std::string linha; std::getline(linhas, linha);) {
        ++numero;
        const auto trechos = qk::test::TrechosDaLinha(linha);
        if (trechos.empty())
            continue;
        std::size_t achadas = 0;
        for (const std::string& t : titulos)
            achadas += std::any_of(trechos.begin(), trechos.end(), [&](const auto& x) { return x.texto == t; }) ? 1 : 0;
        if (achadas == titulos.size())
            comTitulos = true;
        const LinhaImpressa impressa{numero, linha, {}, 0, trechos.front().texto};
        if (!EhData(trechos.front().texto))
            continue;
        ++achados.verificados;
        if (!comTitulos)
            Acha(achados, r, &impressa, "linha de movimento sem os títulos das suas colunas acima dela");
        if (linha.find("00/00/00") != std::string::npos)
            Acha(achados, r, &impressa, "dia de retorno vazio impresso como 00/00/00");
    }
}

// A request file of the demo prints something (report 39's gathers the postings of a month
// with none and prints nothing, by design).
void PedidoImprimeAlgo(const Impresso& r, const DadosEmpresa&, Achados& achados)
{
    ++achados.verificados;
    if (r.vazio && r.relatorio.nome != "CP0039ContabilizadoPorConta")
        Acha(achados, r, nullptr, "o relatório não imprimiu nada");
}

// ---- Rules across reports --------------------------------------------------------------------

// The columns that the account reports (27, 28 and 30) print alike for the same accounts.
const char* const kColunasDasContas[] = {"Saldo Anterior", "Aquisições",  "Baixas",     "Transf. Entr.",
                                         "Transf. Saída",  "Saldo Atual", "Depr. Acum."};

// The layouts that print one line per pair of accounts (asset-chart account, through its
// accounting account, and managerial account), in either order of the two levels, and the
// one that prints one line per account.
const char* const kRelatoriosDePares[] = {"CP0027Composicao", "CP0027ComposicaoGerencial", "CP0030ContaGerencial",
                                          "CP0030GerencialConta"};
const char kRelatorioDoMes[] = "CP0038ContaCalculo";

// An account's classification as printed: digits in groups separated by dots.
bool EhClassificacao(const std::string& palavra)
{
    if (palavra.empty() || palavra.front() == '.' || palavra.back() == '.')
        return false;
    return std::all_of(palavra.begin(), palavra.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }) &&
           palavra.find("..") == std::string::npos;
}

std::string PrimeiraPalavra(const std::string& linha)
{
    std::istringstream palavras(linha);
    std::string palavra;
    palavras >> palavra;
    return palavra;
}

// The amounts of one line (or of several lines with the same accounts, added) by column.
struct Quantias {
    std::map<std::string, std::int64_t> valores;
    const LinhaImpressa* linha = nullptr;   // the first of them
    std::size_t linhas = 0;
};

// A column's amount, 0 where the line printed none.
std::int64_t ValorDe(const std::map<std::string, std::int64_t>& valores, const std::string& coluna)
{
    const auto valor = valores.find(coluna);
    return valor == valores.end() ? 0 : valor->second;
}

using ChaveDeContas = std::pair<std::string, std::string>;   // (accounting, managerial or "")

std::string NomeDasContas(const ChaveDeContas& chave)
{
    return chave.second.empty() ? chave.first : chave.first + " x " + chave.second;
}

template <class Colunas = decltype(kColunasDasContas)>
std::map<ChaveDeContas, Quantias> QuantiasPorContas(const std::vector<LinhaDeConta>& linhas, bool porPar,
                                                    const Colunas& colunas = kColunasDasContas)
{
    std::map<ChaveDeContas, Quantias> quantias;
    for (const LinhaDeConta& l : linhas) {
        Quantias& q = quantias[{l.contabil, porPar ? l.gerencial : std::string()}];
        for (const char* coluna : colunas)
            if (l.linha->Tem(coluna))
                q.valores[coluna] += (*l.linha)[coluna];
        if (!q.linha)
            q.linha = l.linha;
        ++q.linhas;
    }
    return quantias;
}

// Each pair of accounts prints the same opening balance, acquisitions, write-offs, transfers in
// and out, current balance and accumulated depreciation in both layouts of report 27 (by
// account, by managerial account) and both of report 30 (per accounting account its
// managerial accounts, per managerial account its accounting accounts). A pair without a line in
// a report while another prints figures for it counts too.
void ParesDeContasIguaisEm27e30(const EmpresaImpressa& empresa, Achados& achados)
{
    std::map<std::string, std::map<ChaveDeContas, Quantias>> porRelatorio;
    std::set<ChaveDeContas> pares;
    for (const char* nome : kRelatoriosDePares) {
        const Impresso* r = RelatorioChamado(empresa, nome);
        if (!r) {
            AchaNaEmpresa(achados, nome, nullptr, "o relatório não foi impresso");
            continue;
        }
        porRelatorio[nome] = QuantiasPorContas(LinhasDeContas(*r, empresa.dados, achados), true);
        for (const auto& [chave, q] : porRelatorio[nome])
            pares.insert(chave);
    }
    for (const ChaveDeContas& par : pares) {
        std::string diferencas;
        const LinhaImpressa* primeira = nullptr;
        std::string relatorioDaPrimeira;
        for (const char* coluna : kColunasDasContas) {
            std::map<std::string, std::int64_t> impressos;
            bool algumNaoZero = false;
            for (const auto& [nome, quantias] : porRelatorio) {
                const auto q = quantias.find(par);
                const std::int64_t valor = q == quantias.end() ? 0 : ValorDe(q->second.valores, coluna);
                algumNaoZero = algumNaoZero || valor != 0;
                if (q != quantias.end()) {
                    impressos[nome] = valor;
                    if (!primeira) {
                        primeira = q->second.linha;
                        relatorioDaPrimeira = nome;
                    }
                }
            }
            ++achados.verificados;
            std::int64_t menor = impressos.empty() ? 0 : impressos.begin()->second, maior = menor;
            for (const auto& [nome, valor] : impressos) {
                menor = std::min(menor, valor);
                maior = std::max(maior, valor);
            }
            const bool falta = impressos.size() < porRelatorio.size() && algumNaoZero;
            if (maior - menor <= 1 && !falta)
                continue;
            diferencas += std::string("\n        ") + coluna + ":";
            for (const auto& [nome, quantias] : porRelatorio)
                diferencas += " " + nome + " " + (impressos.contains(nome) ? TextoValor(impressos[nome]) : "sem linha") + ";";
        }
        if (!diferencas.empty())
            AchaNaEmpresa(achados, relatorioDaPrimeira, primeira, "o par " + NomeDasContas(par) + " difere:" + diferencas);
    }
}

// The asset-chart accounts' lines of report 28 (its titles' lines left out: an account of the
// asset chart is an accounting account that the Plano Patrimonial names).
template <class Colunas = decltype(kColunasDasContas)>
std::map<ChaveDeContas, Quantias> ContasDoRelatorio28(const Impresso& r, const DadosEmpresa& dados, Achados& achados,
                                                      const Colunas& colunas = kColunasDasContas)
{
    std::set<std::string> folhas;
    for (const auto& [id, classificacao] : dados.classificacao)
        folhas.insert(classificacao);
    std::vector<LinhaDeConta> linhas;
    for (const LinhaDeConta& l : LinhasDeContas(r, dados, achados))
        if (l.gerencial.empty() && folhas.contains(l.contabil))
            linhas.push_back(l);
    return QuantiasPorContas(linhas, false, colunas);
}

// Report 28's lines of the asset-chart accounts (contas, from the report printed as nome28) in
// the given columns against the pairs' figures of report r (printed as nome) added per
// accounting account: within a cent per pair; an account with a line on one side only counts too.
template <class Colunas>
void SomaDosParesConfereCom28(const std::map<ChaveDeContas, Quantias>& contas, const std::string& nome28,
                              const Impresso& r, const std::string& nome, const DadosEmpresa& dados,
                              const Colunas& colunas, Achados& achados)
{
    std::map<ChaveDeContas, Quantias> somas;
    for (const auto& [par, q] : QuantiasPorContas(LinhasDeContas(r, dados, achados), true, colunas)) {
        Quantias& soma = somas[{par.first, ""}];
        for (const auto& [coluna, valor] : q.valores)
            soma.valores[coluna] += valor;
        soma.linhas += q.linhas;
    }
    std::set<ChaveDeContas> chaves;
    for (const auto& [chave, q] : somas)
        chaves.insert(chave);
    for (const auto& [chave, q] : contas)
        chaves.insert(chave);
    for (const ChaveDeContas& conta : chaves) {
        const auto linha28 = contas.find(conta);
        const auto soma = somas.find(conta);
        std::string diferencas;
        for (const char* coluna : colunas) {
            ++achados.verificados;
            const std::int64_t de28 = linha28 == contas.end() ? 0 : ValorDe(linha28->second.valores, coluna);
            const std::int64_t dosPares = soma == somas.end() ? 0 : ValorDe(soma->second.valores, coluna);
            const std::int64_t margem = soma == somas.end() ? 1 : static_cast<std::int64_t>(soma->second.linhas);
            if (std::llabs(de28 - dosPares) > margem)
                diferencas += std::string("\n        ") + coluna + ": " + nome28 + " " +
                              (linha28 == contas.end() ? "sem linha" : TextoValor(de28)) + ", soma dos pares em " +
                              nome + " " + (soma == somas.end() ? "sem linha" : TextoValor(dosPares)) + ";";
        }
        if (!diferencas.empty())
            AchaNaEmpresa(achados, nome28, linha28 == contas.end() ? nullptr : linha28->second.linha,
                          "a conta " + conta.first + " difere:" + diferencas);
    }
}

// The pairs' figures of each layout of reports 27 and 30, added per account, are report 28's
// line of that account (within a cent per pair).
void SomaDosParesIgualRelatorio28(const EmpresaImpressa& empresa, Achados& achados)
{
    const Impresso* r28 = RelatorioChamado(empresa, kRelatorioDeContas);
    if (!r28) {
        AchaNaEmpresa(achados, kRelatorioDeContas, nullptr, "o relatório não foi impresso");
        return;
    }
    const auto contas = ContasDoRelatorio28(*r28, empresa.dados, achados);
    for (const char* nome : kRelatoriosDePares) {
        const Impresso* r = RelatorioChamado(empresa, nome);
        if (!r) {
            AchaNaEmpresa(achados, nome, nullptr, "o relatório não foi impresso");
            continue;
        }
        SomaDosParesConfereCom28(contas, kRelatorioDeContas, *r, nome, empresa.dados, kColunasDasContas, achados);
    }
}

// In ten-thousandths, the cents a report prints.
std::int64_t Centavos(std::int64_t decimosMilesimos)
{
    return (decimosMilesimos + (decimosMilesimos >= 0 ? 50 : -50)) / 100;
}

// Report 38 per asset-chart account, in its month: the value of the month ("Valor Original do
// Mês", the calculation file's value of the assets calculated in the month, beside their
// depreciation of the month) is the account's current balance in report 28 printed up to that
// month with the month's total write-offs and sales of the account added back (the value each
// transaction moved, +324: they were calculated in the month, report 28 takes them off; a
// partial one left the month's value as it left the current balance); the balance
// ("Saldo da Conta no Mês") is the value itself without a corporate value, and with one the
// corporate value less the account's value, a corporate adjustment of the same assets: within
// half of the account's value either way (a corporate value of other assets than the account's
// is not). Each of these lines prints its amount (not a row of asterisks).
void Relatorio38IgualSaldoAtual(const EmpresaImpressa& empresa, Achados& achados)
{
    const Impresso* r38 = RelatorioChamado(empresa, kRelatorioDoMes);
    if (!r38) {
        AchaNaEmpresa(achados, kRelatorioDoMes, nullptr, "o relatório não foi impresso");
        return;
    }
    const int mes = MesDoPedido(*r38, "DT_CALCULO");
    const Impresso* r28 = nullptr;
    for (const auto* lista : {&empresa.relatorios, &empresa.adicionais})
        for (const Impresso& r : *lista)
            if (r.relatorio.nome.rfind(kRelatorioDeContas, 0) == 0 && MesDoPedido(r, "datfim") == mes)
                r28 = &r;
    if (!r28) {
        AchaNaEmpresa(achados, kRelatorioDeContas, nullptr, "não foi impresso até o mês do relatório 38");
        return;
    }
    const auto contas = ContasDoRelatorio28(*r28, empresa.dados, achados);
    // Per account the month's total write-offs and sales in the data (a partial one left the
    // month's value as it left the current balance).
    std::map<std::string, std::int64_t> saidasDoMes;   // classification -> ten-thousandths
    for (const auto& [idBem, t] : empresa.dados.transacoes) {
        const bool saida = t.tipo == kTipoBaixaTotal || t.tipo == kTipoVendaTotal;
        if (saida && t.dia >= PrimeiroDia(mes) && t.dia <= UltimoDia(mes))
            if (const auto c = empresa.dados.classificacao.find(t.contaOrigem); c != empresa.dados.classificacao.end())
                saidasDoMes[c->second] += t.valor;
    }
    struct DoMes {
        std::optional<std::int64_t> original, societario, saldo;
        std::size_t numero = 0;
    };
    std::map<std::string, DoMes> porConta;
    std::string conta;
    const std::vector<std::string> texto = LinhasNumeradas(r38->texto);
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const std::string& linha = texto[i];
        if (!linha.empty() && linha[0] != ' ' && EhClassificacao(PrimeiraPalavra(linha))) {
            conta = PrimeiraPalavra(linha);
            porConta[conta].numero = i + 1;
            continue;
        }
        const std::pair<const char*, std::optional<std::int64_t> DoMes::*> rotulos[] = {
            {"Valor Original do Mês", &DoMes::original},
            {"Valor Societário do Mês", &DoMes::societario},
            {"Saldo da Conta no Mês", &DoMes::saldo}};
        for (const auto& [rotulo, campo] : rotulos) {
            const std::string procurado = rotulo;
            const auto onde = linha.find(procurado);
            if (onde == std::string::npos || conta.empty())
                continue;
            const auto valores = qk::test::ValoresDaLinha(linha.substr(onde + procurado.size()));
            if (valores.empty() || linha.find('*') != std::string::npos)
                AchaNaEmpresa(achados, kRelatorioDoMes, nullptr,
                              "conta " + conta + ", linha " + std::to_string(i + 1) + " \"" + SemBrancos(linha) +
                                  "\": " + rotulo + " não imprime o seu valor");
            else
                porConta[conta].*campo = valores.front();
        }
    }
    for (const auto& [classificacao, doMes] : porConta) {
        const std::string onde = "conta " + classificacao + " (linha " + std::to_string(doMes.numero) + "): ";
        const auto linha28 = contas.find({classificacao, ""});
        if (doMes.original) {
            ++achados.verificados;
            if (linha28 == contas.end())
                AchaNaEmpresa(achados, kRelatorioDoMes, nullptr,
                              onde + "Valor Original do Mês " + TextoValor(*doMes.original) + " sem linha em " +
                                  r28->relatorio.nome);
            else {
                const std::int64_t saldoAtual = ValorDe(linha28->second.valores, "Saldo Atual");
                const std::int64_t saidas = Centavos(saidasDoMes[classificacao]);
                if (std::llabs(*doMes.original - saldoAtual - saidas) > 1)
                    AchaNaEmpresa(achados, kRelatorioDoMes, nullptr,
                                  onde + "Valor Original do Mês " + TextoValor(*doMes.original) + " <> Saldo Atual " +
                                      TextoValor(saldoAtual) + " em " + r28->relatorio.nome +
                                      " + baixas e vendas do mês " + TextoValor(saidas));
            }
        }
        if (!doMes.original || !doMes.saldo)
            continue;
        ++achados.verificados;
        if (!doMes.societario) {
            if (std::llabs(*doMes.saldo - *doMes.original) > 1)
                AchaNaEmpresa(achados, kRelatorioDoMes, nullptr,
                              onde + "Saldo da Conta no Mês " + TextoValor(*doMes.saldo) + " <> Valor Original do Mês " +
                                  TextoValor(*doMes.original) + " (sem valor societário)");
            continue;
        }
        const std::int64_t esperado = std::llabs(*doMes.societario) - *doMes.original;
        if (std::llabs(*doMes.saldo - esperado) > 1)
            AchaNaEmpresa(achados, kRelatorioDoMes, nullptr,
                          onde + "Saldo da Conta no Mês " + TextoValor(*doMes.saldo) + " <> |Valor Societário| " +
                              TextoValor(std::llabs(*doMes.societario)) + " - Valor Original " + TextoValor(*doMes.original));
        if (std::llabs(*doMes.saldo) * 2 > std::llabs(*doMes.original))
            AchaNaEmpresa(achados, kRelatorioDoMes, nullptr,
                          onde + "Valor Societário do Mês " + TextoValor(*doMes.societario) + " contra Valor Original " +
                              TextoValor(*doMes.original) + ": saldo " + TextoValor(*doMes.saldo) +
                              ", mais da metade do valor da conta (outro escopo de bens)");
    }
    for (const auto& [chave, q] : contas)
        if (ValorDe(q.valores, "Saldo Atual") != 0 && !porConta.contains(chave.first))
            AchaNaEmpresa(achados, kRelatorioDoMes, nullptr,
                          "a conta " + chave.first + " (Saldo Atual " + TextoValor(ValorDe(q.valores, "Saldo Atual")) + " em " +
                              r28->relatorio.nome + ") não tem grupo");
}

// Every write-off, sale and transfer of the period in the data prints as such in each account
// report (27, 28, 30): on the line of the asset's accounts before it, a write-off or sale in
// "Baixas" (the value that left, +460), a transfer in "Transf. Saída" and on the line of its
// accounts after it in "Transf. Entr." (the value it moves, +324), so a transfer is an exit on
// one line and an entry on another. A line's columns are the sum of what it expects (within a
// cent per transaction); a transfer that stays on its line (another branch, location, or a
// managerial account in report 28) may print as an entry and an exit of the same line or not at
// all; a line with another movement of its assets (a split, a merge) is only checked to print
// at least what it expects.
void TransacoesImpressasNasContas(const EmpresaImpressa& empresa, Achados& achados)
{
    std::vector<const char*> nomes(std::begin(kRelatoriosDePares), std::end(kRelatoriosDePares));
    nomes.push_back(kRelatorioDeContas);
    const auto gerencial = [&](std::int64_t id) {
        const auto g = empresa.dados.gerenciais.find(id);
        return g == empresa.dados.gerenciais.end() ? "?" + std::to_string(id) : g->second;
    };
    const auto contabil = [&](std::int64_t id) {
        const auto c = empresa.dados.classificacao.find(id);
        return c == empresa.dados.classificacao.end() ? "?" + std::to_string(id) : c->second;
    };
    for (const char* nome : nomes) {
        const Impresso* r = RelatorioChamado(empresa, nome);
        if (!r) {
            AchaNaEmpresa(achados, nome, nullptr, "o relatório não foi impresso");
            continue;
        }
        const bool porPar = std::string(nome) != kRelatorioDeContas;
        const auto impressas = porPar ? QuantiasPorContas(LinhasDeContas(*r, empresa.dados, achados), true)
                                      : ContasDoRelatorio28(*r, empresa.dados, achados);
        const int primeiroDia = PrimeiroDia(MesDoPedido(*r, "datini"));
        const int ultimoDia = UltimoDia(MesDoPedido(*r, "datfim"));
        struct Esperado {
            std::int64_t baixas = 0, entradas = 0, saidas = 0, naLinha = 0;   // ten-thousandths
            std::size_t transacoes = 0;
            bool outros = false;
            std::vector<std::string> exemplos;
        };
        std::map<ChaveDeContas, Esperado> esperados;
        for (const auto& [idBem, t] : empresa.dados.transacoes) {
            if (t.dia < primeiroDia || t.dia > ultimoDia)
                continue;
            const ChaveDeContas origem{contabil(t.contaOrigem), porPar ? gerencial(t.gerencialOrigem) : ""};
            const ChaveDeContas destino{contabil(t.contaDestino ? t.contaDestino : t.contaOrigem),
                                        porPar ? gerencial(t.gerencialDestino ? t.gerencialDestino : t.gerencialOrigem) : ""};
            const auto bem = empresa.dados.porId.find(idBem);
            const std::string codigo = bem == empresa.dados.porId.end() ? "?" : empresa.dados.bens[bem->second].codigo;
            char dia[16] = {};
            DmaParaTexto(static_cast<WORD>(t.dia), dia, true);
            const std::string descricao = codigo + " " + dia;
            Esperado& e = esperados[origem];
            ++e.transacoes;
            switch (t.tipo) {
            case kTipoBaixaTotal:
            case kTipoBaixaParcial:
            case kTipoVendaTotal:
            case kTipoVendaParcial:
                e.baixas += t.saida;
                e.exemplos.push_back((t.tipo <= kTipoBaixaParcial ? "baixa " : "venda ") + descricao + " " +
                                     TextoValor(Centavos(t.saida)));
                break;
            case kTipoTransferencia:
                if (origem == destino) {
                    e.naLinha += t.valor;
                    break;
                }
                e.saidas += t.valor;
                e.exemplos.push_back("transferência " + descricao + " " + TextoValor(Centavos(t.valor)) + " para " +
                                     NomeDasContas(destino));
                esperados[destino].entradas += t.valor;
                ++esperados[destino].transacoes;
                esperados[destino].exemplos.push_back("transferência " + descricao + " " + TextoValor(Centavos(t.valor)) +
                                                      " de " + NomeDasContas(origem));
                break;
            default:
                e.outros = true;
            }
        }
        std::set<ChaveDeContas> chaves;
        for (const auto& [chave, e] : esperados)
            chaves.insert(chave);
        for (const auto& [chave, q] : impressas)
            chaves.insert(chave);
        for (const ChaveDeContas& chave : chaves) {
            const auto impressa = impressas.find(chave);
            const Esperado e = esperados.contains(chave) ? esperados.at(chave) : Esperado{};
            const std::int64_t margem = 1 + static_cast<std::int64_t>(e.transacoes);
            const std::int64_t baixas = Centavos(e.baixas), entradas = Centavos(e.entradas), saidas = Centavos(e.saidas),
                               naLinha = Centavos(e.naLinha);
            if (impressa == impressas.end()) {
                if (baixas != 0 || entradas != 0 || saidas != 0)
                    AchaNaEmpresa(achados, nome, nullptr,
                                  "as contas " + NomeDasContas(chave) + " não têm linha para as transações do período");
                continue;
            }
            const auto& v = impressa->second.valores;
            std::string falha;
            const auto confere = [&](const char* coluna, std::int64_t esperado, std::int64_t folga) {
                ++achados.verificados;
                const std::int64_t impresso = ValorDe(v, coluna);
                const bool ok = e.outros ? impresso >= esperado - margem
                                         : impresso >= esperado - margem && impresso <= esperado + folga + margem;
                if (!ok)
                    falha += std::string(" ") + coluna + " " + TextoValor(impresso) + ", os dados " + TextoValor(esperado) +
                             (folga ? " (+ até " + TextoValor(folga) + " na própria linha)" : "") + ";";
            };
            confere("Baixas", baixas, 0);
            confere("Transf. Entr.", entradas, naLinha);
            confere("Transf. Saída", saidas, naLinha);
            if (!e.outros && std::llabs((ValorDe(v, "Transf. Entr.") - ValorDe(v, "Transf. Saída")) - (entradas - saidas)) > margem)
                falha += " Transf. Entr. - Transf. Saída " + TextoValor(ValorDe(v, "Transf. Entr.") - ValorDe(v, "Transf. Saída")) +
                         ", os dados " + TextoValor(entradas - saidas) + ";";
            if (falha.empty())
                continue;
            std::string exemplos;
            for (std::size_t i = 0; i < e.exemplos.size() && i < 3; ++i)
                exemplos += (i ? "; " : " (") + e.exemplos[i];
            if (!exemplos.empty())
                exemplos += e.exemplos.size() > 3 ? "; ...)" : ")";
            AchaNaEmpresa(achados, nome, impressa->second.linha, "as contas " + NomeDasContas(chave) + ":" + falha + exemplos);
        }
    }
}

// The ledgers (reports 13, 23, 31): per account, each movement line's amount ("Valor") adds
// into the account's total of its kind ("Totais da conta"): the entries, the transfers in and out
// (with their suffixes " /de Conta", " /de Filial"), the write-offs and sales (into "Baixa de
// Bens"), the depreciation that the transfers and write-offs carried (within a cent per line).
std::string SemSufixoDeTransferencia(std::string rotulo)
{
    for (const char* sufixo : {" /de Conta", " /de Filial"})
        if (const auto onde = rotulo.find(sufixo); onde != std::string::npos)
            rotulo.erase(onde);
    return rotulo;
}

void RazaoLinhasSomamOsTotais(const EmpresaImpressa& empresa, Achados& achados)
{
    const std::map<std::string, std::string> totalDaLinha = {
        {"Entrada de Bens", "Entrada de Bens"},
        {"Entrada por Transferência", "Entrada por Transferência"},
        {"Saída por Transferência", "Saída por Transferência"},
        {"Baixa Parcial", "Baixa de Bens"},
        {"Venda Parcial", "Baixa de Bens"},
        {"Baixa Total", "Baixa de Bens"},
        {"Venda Total", "Baixa de Bens"},
        {"Depreciação Entrada Transf", "Transf. Deprec. (Entrada)"},
        {"Depreciação Saída Transf", "Transf. Deprec. (Saída)"},
        {"Baixa Depreciação", "Baixa Depreciação"},
    };
    std::set<std::string> totais;
    for (const auto& [linha, total] : totalDaLinha)
        totais.insert(total);
    const std::string inicioDaConta = "Conta:";
    const std::string totaisDaConta = "Totais da conta";
    for (const Impresso& r : empresa.relatorios) {
        if (r.texto.find(totaisDaConta) == std::string::npos)
            continue;
        struct Soma {
            std::int64_t valor = 0;
            std::size_t linhas = 0;
            std::vector<std::string> exemplos;
        };
        std::map<std::string, Soma> somas;
        std::map<std::string, std::int64_t> doTotal;
        std::string conta;
        std::size_t numeroDaConta = 0;
        bool nosTotais = false;
        const auto fecha = [&]() {
            if (conta.empty() || !nosTotais)
                return;
            for (const std::string& total : totais) {
                const Soma& s = somas[total];
                const auto t = doTotal.find(total);
                if (t == doTotal.end()) {
                    if (s.linhas > 0)
                        AchaNaEmpresa(achados, r.relatorio.nome, nullptr,
                                      "conta " + conta + " (linha " + std::to_string(numeroDaConta) + "): " +
                                          std::to_string(s.linhas) + " linhas de \"" + total + "\" sem o seu total");
                    continue;
                }
                ++achados.verificados;
                if (std::llabs(t->second - s.valor) > 1 + static_cast<std::int64_t>(s.linhas)) {
                    std::string exemplos;
                    for (std::size_t i = 0; i < s.exemplos.size() && i < 3; ++i)
                        exemplos += (i ? "; " : " (") + s.exemplos[i];
                    if (!exemplos.empty())
                        exemplos += s.exemplos.size() > 3 ? "; ...)" : ")";
                    AchaNaEmpresa(achados, r.relatorio.nome, nullptr,
                                  "conta " + conta + " (linha " + std::to_string(numeroDaConta) + "): total \"" + total +
                                      "\" " + TextoValor(t->second) + " <> soma das " + std::to_string(s.linhas) +
                                      " linhas " + TextoValor(s.valor) + exemplos);
                }
            }
        };
        const std::vector<std::string> texto = LinhasNumeradas(r.texto);
        for (std::size_t i = 0; i < texto.size(); ++i) {
            const std::string& linha = texto[i];
            if (linha.rfind(inicioDaConta, 0) == 0) {
                fecha();
                conta = SemBrancos(linha.substr(inicioDaConta.size()));
                numeroDaConta = i + 1;
                somas.clear();
                doTotal.clear();
                nosTotais = false;
                continue;
            }
            const auto trechos = qk::test::TrechosDaLinha(linha);
            if (trechos.empty() || conta.empty())
                continue;
            if (linha.find(totaisDaConta) != std::string::npos) {
                nosTotais = true;
                continue;
            }
            if (linha.find("Totais d") != std::string::npos) {   // the branch's or the report's
                fecha();
                conta.clear();
                continue;
            }
            // [date] label amounts: the label is the first run that is neither a date nor an amount.
            std::string rotulo;
            std::size_t k = 0;
            if (trechos[k].texto.size() == 5 && trechos[k].texto[2] == '/' && trechos.size() > 1)
                ++k;
            rotulo = SemSufixoDeTransferencia(trechos[k].texto);
            const auto valores = qk::test::ValoresDaLinha(linha.substr(trechos[k].fim));
            if (valores.empty())
                continue;
            if (nosTotais) {
                if (totais.contains(rotulo))
                    doTotal[rotulo] = valores.front();
                continue;
            }
            const auto total = totalDaLinha.find(rotulo);
            if (total == totalDaLinha.end())
                continue;
            Soma& s = somas[total->second];
            s.valor += valores.front();
            ++s.linhas;
            s.exemplos.push_back("linha " + std::to_string(i + 1) + " " + SemBrancos(linha));
        }
        fecha();
    }
}

// The movement lines of the ledgers (reports 13, 23, 31): per account (its classification as
// the "Conta:" heading prints it), the day ("dd/mm"), the kind's label without the transfer
// suffixes, the amount ("Valor"). The lines of the same account in several blocks (months,
// branches) are kept together.
struct MovimentoDoRazao {
    std::string dia;
    std::string rotulo;
    std::int64_t valor = 0;
    std::size_t numero = 0;
};

std::map<std::string, std::vector<MovimentoDoRazao>> MovimentosDoRazao(const Impresso& r)
{
    std::map<std::string, std::vector<MovimentoDoRazao>> movimentos;
    std::string conta;
    bool nosTotais = false;
    const std::vector<std::string> texto = LinhasNumeradas(r.texto);
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const std::string& linha = texto[i];
        if (linha.rfind("Conta:", 0) == 0) {
            conta = PrimeiraPalavra(linha.substr(6));
            nosTotais = false;
            continue;
        }
        if (linha.find("Totais d") != std::string::npos)
            nosTotais = true;
        const auto trechos = qk::test::TrechosDaLinha(linha);
        if (nosTotais || conta.empty() || trechos.size() < 3 || trechos[0].texto.size() != 5 || trechos[0].texto[2] != '/')
            continue;
        const auto valores = qk::test::ValoresDaLinha(linha.substr(trechos[1].fim));
        if (!valores.empty())
            movimentos[conta].push_back({trechos[0].texto, SemSufixoDeTransferencia(trechos[1].texto), valores.front(), i + 1});
    }
    return movimentos;
}

// Every write-off, sale and transfer of a ledger's period prints as such in it: a line of its
// day and kind ("Baixa Parcial", "Venda Parcial", "Baixa Total", "Venda Total": the value that
// left, +460) under the asset's account before it; a transfer to another account or branch as
// "Saída por Transferência" under the account before it and "Entrada por Transferência" under
// the account after it (the same account when only the branch changes), each with the value it
// moves (+324). A ledger prints one line per account, day and kind (in each of its blocks of
// a month and branch): the movements of the same account, day and kind add into that line. So
// the lines of an account, day and kind add up to the amounts of the data's transactions of
// that account, day and kind, within a cent for each transaction. The ledgers of the asset
// chart (13, 31) by the asset-chart account's classification, the managerial one (23) by the
// managerial account's.
void TransacoesImpressasNosRazoes(const EmpresaImpressa& empresa, Achados& achados)
{
    std::set<std::string> gerenciais;
    for (const auto& [id, classificacao] : empresa.dados.gerenciais)
        gerenciais.insert(classificacao);
    for (const Impresso& r : empresa.relatorios) {
        if (r.texto.find("Totais da conta") == std::string::npos)
            continue;
        const auto movimentos = MovimentosDoRazao(r);
        bool porGerencial = false;
        for (const auto& [conta, linhas] : movimentos)
            porGerencial = porGerencial || gerenciais.contains(conta);
        const int primeiroDia = PrimeiroDia(MesDoPedido(r, "datini"));
        const int ultimoDia = UltimoDia(MesDoPedido(r, "datfim"));
        const auto contaDe = [&](std::int64_t patrimonial, std::int64_t gerencial) {
            if (porGerencial) {
                const auto g = empresa.dados.gerenciais.find(gerencial);
                return g == empresa.dados.gerenciais.end() ? "?" + std::to_string(gerencial) : g->second;
            }
            const auto c = empresa.dados.classificacao.find(patrimonial);
            return c == empresa.dados.classificacao.end() ? "?" + std::to_string(patrimonial) : c->second;
        };
        // (account, day, label) -> what the data's transactions move there, and which they are.
        struct DoDia {
            std::int64_t centavos = 0;
            std::size_t transacoes = 0;
            std::string quais;
        };
        std::map<std::tuple<std::string, std::string, std::string>, DoDia> esperado;
        for (const auto& [idBem, t] : empresa.dados.transacoes) {
            if (t.dia < primeiroDia || t.dia > ultimoDia)
                continue;
            int dia = 0, mes = 0, ano = 0;
            DmaParaDiaMesAno(static_cast<WORD>(t.dia), &dia, &mes, &ano);
            char textoDia[8];
            std::snprintf(textoDia, sizeof textoDia, "%02d/%02d", dia % 100, mes % 100);
            const auto bem = empresa.dados.porId.find(idBem);
            const std::string codigo = bem == empresa.dados.porId.end() ? "?" : empresa.dados.bens[bem->second].codigo;
            const std::string origem = contaDe(t.contaOrigem, t.gerencialOrigem);
            const std::string destino = contaDe(t.contaDestino ? t.contaDestino : t.contaOrigem,
                                                t.gerencialDestino ? t.gerencialDestino : t.gerencialOrigem);
            std::vector<std::pair<std::string, std::string>> esperados;   // (account, label)
            std::int64_t valor = t.valor;
            switch (t.tipo) {
            case kTipoBaixaTotal: esperados.push_back({origem, "Baixa Total"}); valor = t.saida; break;
            case kTipoBaixaParcial: esperados.push_back({origem, "Baixa Parcial"}); valor = t.saida; break;
            case kTipoVendaTotal: esperados.push_back({origem, "Venda Total"}); valor = t.saida; break;
            case kTipoVendaParcial: esperados.push_back({origem, "Venda Parcial"}); valor = t.saida; break;
            case kTipoTransferencia:
                if (origem != destino || (t.filialDestino != 0 && t.filialDestino != t.filialOrigem)) {
                    esperados.push_back({origem, "Saída por Transferência"});
                    esperados.push_back({destino, "Entrada por Transferência"});
                }
                break;
            default: break;
            }
            for (const auto& [conta, rotulo] : esperados) {
                DoDia& d = esperado[{conta, textoDia, rotulo}];
                d.centavos += Centavos(valor);
                ++d.transacoes;
                d.quais += (d.quais.empty() ? "" : " + ") + codigo + " " + TextoValor(Centavos(valor));
            }
        }
        for (const auto& [chave, d] : esperado) {
            const auto& [conta, dia, rotulo] = chave;
            ++achados.verificados;
            std::int64_t impresso = 0;
            std::string linhas;
            if (const auto m = movimentos.find(conta); m != movimentos.end())
                for (const MovimentoDoRazao& linha : m->second)
                    if (linha.dia == dia && linha.rotulo == rotulo) {
                        impresso += linha.valor;
                        linhas += (linhas.empty() ? "" : ", ") + std::to_string(linha.numero) + " (" +
                                  TextoValor(linha.valor) + ")";
                    }
            if (std::llabs(impresso - d.centavos) <= static_cast<std::int64_t>(d.transacoes))
                continue;
            AchaNaEmpresa(achados, r.relatorio.nome, nullptr,
                          "conta " + conta + ": " + rotulo + " em " + dia + ", " + TextoValor(d.centavos) +
                              " nos dados (" + d.quais + "): " +
                              (linhas.empty() ? std::string("não tem linha") : "as linhas " + linhas + " imprimem " +
                                                                                   TextoValor(impresso)));
        }
    }
}

// The columns of the accumulated depreciation that a transfer carries into and out of a line.
const char* const kColunasDepreciacaoMovida[] = {"Deprec. Entr.", "Deprec. Saída"};

// The accumulated depreciation that the transfers of the period carry (+404 and +420 of each)
// prints in report 27 (both layouts, printed with every value of a line) as the values of
// "Transf. Deprec.": into the line of the accounts after it ("Deprec. Entr.") and out of the
// line of the accounts before it ("Deprec. Saída"), once each, within a cent per transfer. A
// transfer that stays on its line (another branch or location) may print as an entry and an
// exit of that line, or not at all.
void DepreciacaoTransferidaNa27(const EmpresaImpressa& empresa, Achados& achados)
{
    const auto gerencial = [&](std::int64_t id) {
        const auto g = empresa.dados.gerenciais.find(id);
        return g == empresa.dados.gerenciais.end() ? "?" + std::to_string(id) : g->second;
    };
    const auto contabil = [&](std::int64_t id) {
        const auto c = empresa.dados.classificacao.find(id);
        return c == empresa.dados.classificacao.end() ? "?" + std::to_string(id) : c->second;
    };
    for (const char* pedido : {"CP0027Composicao", "CP0027ComposicaoGerencial"}) {
        const std::string nome = std::string(pedido) + kTodosOsValores;
        const Impresso* r = AdicionalChamado(empresa, nome);
        if (!r || r->vazio) {
            AchaNaEmpresa(achados, nome, nullptr, "o relatório não foi impresso");
            continue;
        }
        const auto impressas =
            QuantiasPorContas(LinhasDeContas(*r, empresa.dados, achados), true, kColunasDepreciacaoMovida);
        const int primeiroDia = PrimeiroDia(MesDoPedido(*r, "datini"));
        const int ultimoDia = UltimoDia(MesDoPedido(*r, "datfim"));
        struct Esperado {
            std::int64_t entradas = 0, saidas = 0, naLinha = 0;   // ten-thousandths
            std::size_t transferencias = 0;
            bool outros = false;   // a split or merge of the line's assets moves depreciation too
            std::vector<std::string> exemplos;
        };
        std::map<ChaveDeContas, Esperado> esperados;
        for (const auto& [idBem, t] : empresa.dados.transacoes) {
            if (t.dia < primeiroDia || t.dia > ultimoDia)
                continue;
            const ChaveDeContas origem{contabil(t.contaOrigem), gerencial(t.gerencialOrigem)};
            if (t.tipo != kTipoTransferencia) {
                esperados[origem].outros = esperados[origem].outros || (t.tipo != kTipoBaixaTotal &&
                                                                        t.tipo != kTipoBaixaParcial &&
                                                                        t.tipo != kTipoVendaTotal &&
                                                                        t.tipo != kTipoVendaParcial);
                continue;
            }
            const ChaveDeContas destino{contabil(t.contaDestino ? t.contaDestino : t.contaOrigem),
                                        gerencial(t.gerencialDestino ? t.gerencialDestino : t.gerencialOrigem)};
            const auto bem = empresa.dados.porId.find(idBem);
            char dia[16] = {};
            DmaParaTexto(static_cast<WORD>(t.dia), dia, true);
            const std::string descricao = (bem == empresa.dados.porId.end() ? "?" : empresa.dados.bens[bem->second].codigo) +
                                          " " + dia + " " + TextoValor(Centavos(t.depreciacao));
            ++esperados[origem].transferencias;
            if (origem == destino) {
                esperados[origem].naLinha += t.depreciacao;
                continue;
            }
            ++esperados[destino].transferencias;
            esperados[origem].saidas += t.depreciacao;
            esperados[origem].exemplos.push_back("saída " + descricao + " para " + NomeDasContas(destino));
            esperados[destino].entradas += t.depreciacao;
            esperados[destino].exemplos.push_back("entrada " + descricao + " de " + NomeDasContas(origem));
        }
        std::set<ChaveDeContas> chaves;
        for (const auto& [chave, e] : esperados)
            chaves.insert(chave);
        for (const auto& [chave, q] : impressas)
            chaves.insert(chave);
        for (const ChaveDeContas& chave : chaves) {
            const auto impressa = impressas.find(chave);
            const Esperado e = esperados.contains(chave) ? esperados.at(chave) : Esperado{};
            const std::int64_t margem = 1 + static_cast<std::int64_t>(e.transferencias);
            const std::int64_t entradas = Centavos(e.entradas), saidas = Centavos(e.saidas), naLinha = Centavos(e.naLinha);
            if (impressa == impressas.end()) {
                if (entradas != 0 || saidas != 0)
                    AchaNaEmpresa(achados, nome, nullptr,
                                  "as contas " + NomeDasContas(chave) + " não têm linha para as transferências do período");
                continue;
            }
            const auto& v = impressa->second.valores;
            std::string falha;
            for (const auto& [coluna, esperado] : {std::pair{"Deprec. Entr.", entradas}, std::pair{"Deprec. Saída", saidas}}) {
                ++achados.verificados;
                const std::int64_t impresso = ValorDe(v, coluna);
                const bool ok = e.outros ? impresso >= esperado - margem
                                         : impresso >= esperado - margem && impresso <= esperado + naLinha + margem;
                if (!ok)
                    falha += std::string(" ") + coluna + " " + TextoValor(impresso) + ", os dados " + TextoValor(esperado) +
                             (naLinha ? " (+ até " + TextoValor(naLinha) + " na própria linha)" : "") + ";";
            }
            const std::int64_t liquido = ValorDe(v, "Deprec. Entr.") - ValorDe(v, "Deprec. Saída");
            if (!e.outros && std::llabs(liquido - (entradas - saidas)) > margem)
                falha += " Deprec. Entr. - Deprec. Saída " + TextoValor(liquido) + ", os dados " +
                         TextoValor(entradas - saidas) + ";";
            if (falha.empty())
                continue;
            std::string exemplos;
            for (std::size_t i = 0; i < e.exemplos.size() && i < 3; ++i)
                exemplos += (i ? "; " : " (") + e.exemplos[i];
            if (!exemplos.empty())
                exemplos += e.exemplos.size() > 3 ? "; ...)" : ")";
            AchaNaEmpresa(achados, nome, impressa->second.linha, "as contas " + NomeDasContas(chave) + ":" + falha + exemplos);
        }
    }
}

// Report 28's line of an account (printed with every value of a line) is the sum of the
// account's pairs in both layouts of report 27 for the depreciation that the transfers carry
// in and out and for the accumulated depreciation too (within a cent per pair).
void DepreciacaoMovidaSomaOsParesNo28(const EmpresaImpressa& empresa, Achados& achados)
{
    const std::string nome28 = std::string(kRelatorioDeContas) + kTodosOsValores;
    const Impresso* r28 = AdicionalChamado(empresa, nome28);
    if (!r28 || r28->vazio) {
        AchaNaEmpresa(achados, nome28, nullptr, "o relatório não foi impresso");
        return;
    }
    const char* const colunas[] = {"Deprec. Entr.", "Deprec. Saída", "Depr. Acum."};
    const auto contas = ContasDoRelatorio28(*r28, empresa.dados, achados, colunas);
    for (const char* pedido : {"CP0027Composicao", "CP0027ComposicaoGerencial"}) {
        const std::string nome = std::string(pedido) + kTodosOsValores;
        const Impresso* r = AdicionalChamado(empresa, nome);
        if (!r || r->vazio) {
            AchaNaEmpresa(achados, nome, nullptr, "o relatório não foi impresso");
            continue;
        }
        SomaDosParesConfereCom28(contas, nome28, *r, nome, empresa.dados, colunas, achados);
    }
}

// The asset listings of a month (reports 2 and 22) list the assets written off or sold in that
// month at their whole value (their calculated values of the month), as report 38 does: their
// asset lines' "Valor Original" adds up to report 28's Saldo Atual of all accounts printed up
// to that month plus the value of the month's total write-offs and sales (+324), within a cent
// per line.
void RegistroIgualRelatorio28MaisSaidasDoMes(const EmpresaImpressa& empresa, Achados& achados)
{
    for (const char* nome : {"CP0002Bens", "CP0022BensSimples"}) {
        const Impresso* r = RelatorioChamado(empresa, nome);
        if (!r || r->vazio) {
            AchaNaEmpresa(achados, nome, nullptr, "o relatório não foi impresso");
            continue;
        }
        const int mes = MesDoPedido(*r, "DT_CALCULO");
        const Impresso* r28 = nullptr;
        for (const auto* lista : {&empresa.relatorios, &empresa.adicionais})
            for (const Impresso& i : *lista)
                if (i.relatorio.nome.rfind(kRelatorioDeContas, 0) == 0 &&
                    i.relatorio.nome.find(kTodosOsValores) == std::string::npos && MesDoPedido(i, "datfim") == mes)
                    r28 = &i;
        if (!r28) {
            AchaNaEmpresa(achados, kRelatorioDeContas, nullptr, std::string("não foi impresso até o mês de ") + nome);
            continue;
        }
        std::int64_t saldoAtual = 0;
        for (const auto& [conta, q] : ContasDoRelatorio28(*r28, empresa.dados, achados))
            saldoAtual += ValorDe(q.valores, "Saldo Atual");
        std::int64_t saidas = 0;
        std::size_t quantas = 0;
        for (const auto& [idBem, t] : empresa.dados.transacoes)
            if ((t.tipo == kTipoBaixaTotal || t.tipo == kTipoVendaTotal) && t.dia >= PrimeiroDia(mes) &&
                t.dia <= UltimoDia(mes)) {
                saidas += t.valor;
                ++quantas;
            }
        std::int64_t listado = 0;
        std::size_t linhas = 0;
        for (const LinhaImpressa& linha : r->relatorio.linhas)
            if (linha.Tem("Valor Original") && EhCodigoDeBem(linha.primeiro)) {
                listado += linha["Valor Original"];
                ++linhas;
            }
        ++achados.verificados;
        const std::int64_t esperado = saldoAtual + Centavos(saidas);
        if (std::llabs(listado - esperado) > static_cast<std::int64_t>(linhas + quantas) + 1)
            AchaNaEmpresa(achados, nome, nullptr,
                          std::to_string(linhas) + " linhas de bens somam " + TextoValor(listado) + " <> Saldo Atual " +
                              TextoValor(saldoAtual) + " em " + r28->relatorio.nome + " + " + std::to_string(quantas) +
                              " baixas e vendas totais do mês " + TextoValor(Centavos(saidas)) + " = " +
                              TextoValor(esperado) + " (diferença " + TextoValor(listado - esperado) + ")");
    }
}

struct Regra {
    const char* nome;
    void (*confere)(const Impresso&, const DadosEmpresa&, Achados&);
};

const Regra kRegras[] = {
    {"ValorIgualDepreciacaoMaisResidual", &ValorIgualDepreciacaoMaisResidual},
    {"SaldoAnteriorMaisMovimentosIgualSaldoAtual", &SaldoAnteriorMaisMovimentosIgualSaldoAtual},
    {"SaldoNaoNegativo", &SaldoNaoNegativo},
    {"GradeDeDepreciacaoSomaOsBens", &GradeDeDepreciacaoSomaOsBens},
    {"MoedaIgualValorSobreIndice", &MoedaIgualValorSobreIndice},
    {"ColunaDeQuantidadeNaoSoZeros", &ColunaDeQuantidadeNaoSoZeros},
    {"LinhaDoBemImprimeOQueOsDadosTem", &LinhaDoBemImprimeOQueOsDadosTem},
    {"PedidoImprimeAlgo", &PedidoImprimeAlgo},
    {"NumerosNaoSeTocam", &NumerosNaoSeTocam},
    {"MoedasDoPedido", &MoedasDoPedido},
    {"MovimentosComTitulos", &MovimentosComTitulos},
};

// ---- The ledgers' months ------------------------------------------------------------------------

// One month of an account in a ledger: its opening balance ("Saldo do Mês Anterior") and its
// summary lines, in cents (0 where a line did not print). Its closing value is the corrected
// value, the net value plus the accumulated depreciation (the net value always prints).
struct MesDoRazao {
    std::string mes;   // "mm/yy"
    std::size_t linha = 0;
    std::int64_t saldoAnterior = 0, acumulada = 0, doMes = 0, entradaTransf = 0, saidaTransf = 0, baixa = 0,
                 liquido = 0;
    std::int64_t Fechamento() const { return liquido + acumulada; }
};

// An account of a ledger (one block of it: the branch-by-branch ledger prints an account once
// per branch): its classification as "Conta:" prints it, its months and its totals.
struct ContaDoRazao {
    std::string conta;
    std::size_t linha = 0;
    std::vector<MesDoRazao> meses;
    std::map<std::string, std::int64_t> totais;   // "Totais da conta": the first amount by label
};

std::vector<ContaDoRazao> ContasDoRazao(const Impresso& r)
{
    std::vector<ContaDoRazao> contas;
    bool naConta = false, nosTotais = false;
    const std::vector<std::string> texto = LinhasNumeradas(r.texto);
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const std::string& linha = texto[i];
        if (linha.rfind("Conta:", 0) == 0) {
            contas.push_back({PrimeiraPalavra(linha.substr(6)), i + 1, {}, {}});
            naConta = true;
            nosTotais = false;
            continue;
        }
        if (linha.find("Totais da conta") != std::string::npos) {
            nosTotais = true;
            continue;
        }
        if (linha.find("Totais d") != std::string::npos) {   // the branch's or the report's
            naConta = false;
            continue;
        }
        const auto trechos = qk::test::TrechosDaLinha(linha);
        if (!naConta || trechos.empty())
            continue;
        std::size_t k = 0;
        std::string dia;
        if (trechos[0].texto.size() == 5 && trechos[0].texto[2] == '/' && trechos.size() > 1)
            dia = trechos[k++].texto;
        const std::string rotulo = SemSufixoDeTransferencia(trechos[k].texto);
        const auto valores = qk::test::ValoresDaLinha(linha.substr(trechos[k].fim));
        if (valores.empty())
            continue;
        ContaDoRazao& conta = contas.back();
        if (nosTotais) {
            conta.totais[rotulo] = valores.front();
            continue;
        }
        if (rotulo == "Saldo do Mês Anterior") {
            conta.meses.push_back({dia, i + 1});
            conta.meses.back().saldoAnterior = valores.front();
            continue;
        }
        if (conta.meses.empty())
            continue;
        MesDoRazao& mes = conta.meses.back();
        const std::map<std::string, std::int64_t MesDoRazao::*> campos = {
            {"Depreciação Acumulada", &MesDoRazao::acumulada},     {"Depreciação do Mês", &MesDoRazao::doMes},
            {"Depreciação Entrada Transf", &MesDoRazao::entradaTransf}, {"Depreciação Saída Transf", &MesDoRazao::saidaTransf},
            {"Baixa Depreciação", &MesDoRazao::baixa},             {"Valor Líquido", &MesDoRazao::liquido}};
        if (const auto campo = campos.find(rotulo); campo != campos.end())
            mes.*(campo->second) = valores.front();
    }
    return contas;
}

// The ledgers' printouts: the demo's request files and those printed again over 2024.
std::vector<const Impresso*> Razoes(const EmpresaImpressa& empresa)
{
    std::vector<const Impresso*> razoes;
    for (const auto* lista : {&empresa.relatorios, &empresa.adicionais})
        for (const Impresso& r : *lista)
            for (const char* nome : kRazoes)
                if (r.relatorio.nome.rfind(nome, 0) == 0)
                    razoes.push_back(&r);
    return razoes;
}

bool MesmoPeriodo(const Impresso& a, const Impresso& b)
{
    return MesDoPedido(a, "datini") == MesDoPedido(b, "datini") && MesDoPedido(a, "datfim") == MesDoPedido(b, "datfim");
}

// The printout of a report (by its request file's name) over the period of `r`.
const Impresso* RelatorioDoPeriodo(const EmpresaImpressa& empresa, const std::string& nome, const Impresso& r)
{
    for (const auto* lista : {&empresa.relatorios, &empresa.adicionais})
        for (const Impresso& outro : *lista)
            if ((outro.relatorio.nome == nome || outro.relatorio.nome.rfind(nome + "@", 0) == 0) && MesmoPeriodo(outro, r))
                return &outro;
    return nullptr;
}

std::string DoRazao(const ContaDoRazao& conta)
{
    return "conta " + conta.conta + " (linha " + std::to_string(conta.linha) + ")";
}

// Each month of a ledger's account opens at the previous month's close: its opening balance is
// the corrected value the month before closed at, and its accumulated depreciation is the
// previous month's grown by the month's depreciation and the depreciation that transfers brought
// in, less what transfers took out and what write-offs and sales took away (within a cent per
// amount added). No balance, corrected value or accumulated depreciation is below zero.
void RazaoAbreNoFechamentoDoMesAnterior(const EmpresaImpressa& empresa, Achados& achados)
{
    for (const Impresso* r : Razoes(empresa)) {
        for (const ContaDoRazao& conta : ContasDoRazao(*r)) {
            for (std::size_t j = 0; j < conta.meses.size(); ++j) {
                const MesDoRazao& mes = conta.meses[j];
                ++achados.verificados;
                if (mes.saldoAnterior < 0 || mes.Fechamento() < 0 || mes.acumulada < 0)
                    AchaNaEmpresa(achados, r->relatorio.nome, nullptr,
                                  DoRazao(conta) + ", " + mes.mes + ": saldo abaixo de zero (abre em " +
                                      TextoValor(mes.saldoAnterior) + ", fecha em " + TextoValor(mes.Fechamento()) +
                                      ", depreciação acumulada " + TextoValor(mes.acumulada) + ")");
                if (j == 0)
                    continue;
                const MesDoRazao& antes = conta.meses[j - 1];
                ++achados.verificados;
                if (std::llabs(mes.saldoAnterior - antes.Fechamento()) > 1)
                    AchaNaEmpresa(achados, r->relatorio.nome, nullptr,
                                  DoRazao(conta) + ", " + mes.mes + " (linha " + std::to_string(mes.linha) +
                                      "): abre em " + TextoValor(mes.saldoAnterior) + ", " + antes.mes + " fechou em " +
                                      TextoValor(antes.Fechamento()));
                const std::int64_t esperada =
                    antes.acumulada + mes.doMes + mes.entradaTransf - mes.saidaTransf - mes.baixa;
                ++achados.verificados;
                if (std::llabs(mes.acumulada - esperada) > 3)
                    AchaNaEmpresa(achados, r->relatorio.nome, nullptr,
                                  DoRazao(conta) + ", " + mes.mes + " (linha " + std::to_string(mes.linha) +
                                      "): depreciação acumulada " + TextoValor(mes.acumulada) + ", esperada " +
                                      TextoValor(esperada) + " (" + antes.mes + " " + TextoValor(antes.acumulada) +
                                      " + do mês " + TextoValor(mes.doMes) + " + entrada " +
                                      TextoValor(mes.entradaTransf) + " - saída " + TextoValor(mes.saidaTransf) +
                                      " - baixas " + TextoValor(mes.baixa) + ")");
            }
        }
    }
}

// Per account the opening balance, the current balance and the accumulated depreciation a report
// of accounts prints over a period: report 28 per asset-chart account, report 30's pairs added
// per managerial account (with how many lines were added).
std::map<std::string, Quantias> ContasDeReferencia(const Impresso& r, const DadosEmpresa& dados, bool gerencial,
                                                  Achados& achados)
{
    std::map<std::string, Quantias> porConta;
    if (!gerencial) {
        for (const auto& [chave, q] : ContasDoRelatorio28(r, dados, achados))
            porConta[chave.first] = q;
        return porConta;
    }
    for (const auto& [par, q] : QuantiasPorContas(LinhasDeContas(r, dados, achados), true)) {
        Quantias& soma = porConta[par.second];
        for (const auto& [coluna, valor] : q.valores)
            soma.valores[coluna] += valor;
        soma.linhas += q.linhas;
    }
    return porConta;
}

// Each ledger that prints the branches together opens each account's period at report 28's
// "Saldo Anterior" of the same period and closes it at its "Saldo Atual" and "Depr. Acum."; the
// managerial ledger each managerial account at the sums of report 30's pairs of it.
void RazaoAbreEFechaComoRelatorio28(const EmpresaImpressa& empresa, Achados& achados)
{
    for (const Impresso* r : Razoes(empresa)) {
        if (r->relatorio.nome.rfind("CP0013RazaoFiliais", 0) == 0)   // a block per branch
            continue;
        const bool gerencial = r->relatorio.nome.rfind("CP0023", 0) == 0;
        const std::string referencia = gerencial ? kRelatorioGerencialPorConta : kRelatorioDeContas;
        const Impresso* outro = RelatorioDoPeriodo(empresa, referencia, *r);
        if (!outro) {
            AchaNaEmpresa(achados, r->relatorio.nome, nullptr, referencia + " não foi impresso no mesmo período");
            continue;
        }
        const auto contas = ContasDeReferencia(*outro, empresa.dados, gerencial, achados);
        const std::vector<ContaDoRazao> doLivro = ContasDoRazao(*r);
        std::map<std::string, const ContaDoRazao*> doRazao;
        for (const ContaDoRazao& conta : doLivro)
            if (!conta.meses.empty())
                doRazao[conta.conta] = &conta;
        std::set<std::string> todas;
        for (const auto& [conta, q] : contas)
            todas.insert(conta);
        for (const auto& [conta, c] : doRazao)
            todas.insert(conta);
        for (const std::string& conta : todas) {
            const auto q = contas.find(conta);
            const auto c = doRazao.find(conta);
            const std::int64_t margem = q == contas.end() ? 1 : static_cast<std::int64_t>(q->second.linhas) + 1;
            const auto valor = [&](const char* coluna) { return q == contas.end() ? 0 : ValorDe(q->second.valores, coluna); };
            const std::pair<const char*, std::int64_t> comparacoes[] = {
                {"Saldo Anterior", c == doRazao.end() ? 0 : c->second->meses.front().saldoAnterior},
                {"Saldo Atual", c == doRazao.end() ? 0 : c->second->meses.back().Fechamento()},
                {"Depr. Acum.", c == doRazao.end() ? 0 : c->second->meses.back().acumulada}};
            std::string diferencas;
            for (const auto& [coluna, doLivro] : comparacoes) {
                ++achados.verificados;
                if (std::llabs(valor(coluna) - doLivro) > margem)
                    diferencas += std::string("\n        ") + coluna + ": " + outro->relatorio.nome + " " +
                                  TextoValor(valor(coluna)) + ", razão " + TextoValor(doLivro) + ";";
            }
            if (!diferencas.empty())
                AchaNaEmpresa(achados, r->relatorio.nome, nullptr, "conta " + conta + " difere:" + diferencas);
        }
    }
}

// Report 20's depreciation of each month of its year per asset-chart account (its lines of
// every branch added), in cents.
std::map<std::string, std::vector<std::int64_t>> DepreciacaoDoRelatorio20(const Impresso& r, const DadosEmpresa& dados)
{
    std::set<std::string> folhas;
    for (const auto& [id, classificacao] : dados.classificacao)
        folhas.insert(classificacao);
    std::map<std::string, std::vector<std::int64_t>> porConta;
    for (const std::string& linha : LinhasNumeradas(r.texto)) {
        const std::string conta = PrimeiraPalavra(linha);
        if (linha.empty() || linha[0] == ' ' || !folhas.contains(conta))
            continue;
        const auto valores = qk::test::ValoresDaLinha(linha);
        if (valores.size() != 12)
            continue;
        auto& meses = porConta[conta];
        meses.resize(12);
        for (std::size_t m = 0; m < 12; ++m)
            meses[m] += valores[m];
    }
    return porConta;
}

// The depreciation of a ledger's period ("Deprec. do Período" of its totals) over report 20's
// year is report 20's, account by account for the ledgers of the asset chart (13, 31) and for
// the whole company for the managerial one (within a cent per month).
void RazaoDepreciaComoRelatorio20(const EmpresaImpressa& empresa, Achados& achados)
{
    const Impresso* r20 = RelatorioChamado(empresa, kRelatorioDepreciacao);
    if (!r20) {
        AchaNaEmpresa(achados, kRelatorioDepreciacao, nullptr, "o relatório não foi impresso");
        return;
    }
    const auto grade = DepreciacaoDoRelatorio20(*r20, empresa.dados);
    for (const Impresso* r : Razoes(empresa)) {
        if (!MesmoPeriodo(*r, *r20))
            continue;
        const bool gerencial = r->relatorio.nome.rfind("CP0023", 0) == 0;
        std::map<std::string, std::int64_t> doRazao, do20;
        for (const ContaDoRazao& conta : ContasDoRazao(*r))
            doRazao[gerencial ? std::string("todas") : conta.conta] += ValorDe(conta.totais, "Deprec. do Período");
        for (const auto& [conta, meses] : grade)
            for (const std::int64_t d : meses)
                do20[gerencial ? std::string("todas") : conta] += d;
        std::set<std::string> todas;
        for (const auto& [conta, v] : doRazao)
            todas.insert(conta);
        for (const auto& [conta, v] : do20)
            todas.insert(conta);
        for (const std::string& conta : todas) {
            ++achados.verificados;
            const std::int64_t a = ValorDe(doRazao, conta), b = ValorDe(do20, conta);
            const std::int64_t margem = 12 * (gerencial ? static_cast<std::int64_t>(grade.size()) : 1);
            if (std::llabs(a - b) > margem)
                AchaNaEmpresa(achados, r->relatorio.nome, nullptr,
                              "conta " + conta + ": depreciação do período " + TextoValor(a) + ", relatório 20 " +
                                  TextoValor(b));
        }
    }
}

// Report 28's accumulated depreciation of December 2024 is January's grown by report 20's
// depreciation of February to December, less the depreciation that the write-offs and sales of
// those months took away, plus what transfers between accounts brought in and less what they
// took out (the data's transactions: +404 and +420), per asset-chart account (within a cent per
// month and per transaction). An account that a transfer left or reached in those months is
// checked in the company's whole: report 20 may set the depreciation of the transfer's month on
// either side of it.
void DepreciacaoDoRelatorio28CresceComADoRelatorio20(const EmpresaImpressa& empresa, Achados& achados)
{
    const Impresso* r20 = RelatorioChamado(empresa, kRelatorioDepreciacao);
    const Impresso* dezembro = RelatorioChamado(empresa, kRelatorioDeContas);
    const Impresso* janeiro = nullptr;
    for (const Impresso& r : empresa.adicionais)
        if (r.relatorio.nome.rfind(std::string(kRelatorioDeContas) + "@", 0) == 0 &&
            MesDoPedido(r, "datini") == MaDeMesAno(1, 2024) && MesDoPedido(r, "datfim") == MaDeMesAno(1, 2024))
            janeiro = &r;
    if (!r20 || !dezembro || !janeiro || MesDoPedido(*dezembro, "datfim") != MaDeMesAno(12, 2024)) {
        AchaNaEmpresa(achados, kRelatorioDeContas, nullptr, "os relatórios 20 e 28 de 2024 não foram impressos");
        return;
    }
    const auto grade = DepreciacaoDoRelatorio20(*r20, empresa.dados);
    const auto fim = ContasDoRelatorio28(*dezembro, empresa.dados, achados);
    const auto inicio = ContasDoRelatorio28(*janeiro, empresa.dados, achados);
    const int primeiroDia = PrimeiroDia(MaDeMesAno(2, 2024)), ultimoDia = UltimoDia(MaDeMesAno(12, 2024));
    struct Conta {
        std::int64_t esperada = 0, impressa = 0, margem = 11;
        bool transferida = false;
    };
    std::map<std::string, Conta> contas;
    for (const auto& [chave, q] : inicio)
        contas[chave.first].esperada += ValorDe(q.valores, "Depr. Acum.");
    for (const auto& [chave, q] : fim)
        contas[chave.first].impressa += ValorDe(q.valores, "Depr. Acum.");
    for (const auto& [conta, meses] : grade)
        for (std::size_t m = 1; m < meses.size(); ++m)
            contas[conta].esperada += meses[m];
    const auto classificacao = [&](std::int64_t id) {
        const auto c = empresa.dados.classificacao.find(id);
        return c == empresa.dados.classificacao.end() ? std::string() : c->second;
    };
    for (const auto& [bem, t] : empresa.dados.transacoes) {
        if (t.dia < primeiroDia || t.dia > ultimoDia)
            continue;
        const std::int64_t centavos = Centavos(t.depreciacao);
        const bool saida = t.tipo == kTipoBaixaTotal || t.tipo == kTipoBaixaParcial || t.tipo == kTipoVendaTotal ||
                           t.tipo == kTipoVendaParcial;
        if (saida) {
            Conta& c = contas[classificacao(t.contaOrigem)];
            c.esperada -= centavos;
            ++c.margem;
        } else if (t.tipo == kTipoTransferencia && t.contaDestino != 0 && t.contaDestino != t.contaOrigem) {
            Conta& de = contas[classificacao(t.contaOrigem)];
            Conta& para = contas[classificacao(t.contaDestino)];
            de.esperada -= centavos;
            para.esperada += centavos;
            ++de.margem;
            ++para.margem;
            de.transferida = para.transferida = true;
        }
    }
    Conta juntas;
    for (const auto& [conta, c] : contas) {
        if (c.transferida) {
            juntas.esperada += c.esperada;
            juntas.impressa += c.impressa;
            juntas.margem += c.margem;
            continue;
        }
        ++achados.verificados;
        if (std::llabs(c.esperada - c.impressa) > c.margem)
            AchaNaEmpresa(achados, kRelatorioDeContas, nullptr,
                          "conta " + conta + ": depreciação acumulada de 12/2024 " + TextoValor(c.impressa) +
                              ", esperada " + TextoValor(c.esperada));
    }
    ++achados.verificados;
    if (std::llabs(juntas.esperada - juntas.impressa) > juntas.margem)
        AchaNaEmpresa(achados, kRelatorioDeContas, nullptr,
                      "contas com transferências: depreciação acumulada de 12/2024 " + TextoValor(juntas.impressa) +
                          ", esperada " + TextoValor(juntas.esperada));
}

// On the card, a write-off or sale prints under the month it happened in: a total one carries
// the asset as that month's line prints it (value, accumulated depreciation, residual); a
// partial one carries its share of the accumulated depreciation that the month before left, the
// share its value is of that month's value (within a cent).
void FichaSaidaConfereComOMes(const EmpresaImpressa& empresa, Achados& achados)
{
    const std::set<std::string> totais = {"Baixa Total", "Venda Total"};
    const std::set<std::string> parciais = {"Baixa Parc.", "Venda Parc."};
    for (const auto* lista : {&empresa.relatorios, &empresa.adicionais}) {
        for (const Impresso& r : *lista) {
            if (r.relatorio.nome.rfind(kFicha, 0) != 0)
                continue;
            struct LinhaDoMes {
                std::vector<std::int64_t> valores;   // value, depreciation of the month, accumulated, residual
                std::size_t numero = 0;
            };
            std::optional<LinhaDoMes> mes, anterior;
            const std::vector<std::string> texto = LinhasNumeradas(r.texto);
            for (std::size_t i = 0; i < texto.size(); ++i) {
                const std::string& linha = texto[i];
                const auto trechos = qk::test::TrechosDaLinha(linha);
                if (linha.rfind("Bem:", 0) == 0 || linha.find("Saldo em") != std::string::npos ||
                    linha.find("Fim estimado da") != std::string::npos) {
                    mes.reset();
                    anterior.reset();
                    continue;
                }
                if (trechos.empty())
                    continue;
                const auto valores = qk::test::ValoresDaLinha(linha.substr(trechos[0].fim));
                if (trechos[0].texto.size() == 5 && trechos[0].texto[2] == '/' && valores.size() >= 4) {
                    anterior = mes;
                    mes = LinhaDoMes{valores, i + 1};
                    continue;
                }
                if (!mes || valores.size() < 3)
                    continue;
                const std::string onde = "linha " + std::to_string(i + 1) + " (" + SemBrancos(linha) + ")";
                if (totais.contains(trechos[0].texto)) {
                    ++achados.verificados;
                    const auto& m = mes->valores;
                    if (std::llabs(valores[0] - m[0]) > 1 || std::llabs(valores[1] - m[2]) > 1 ||
                        std::llabs(valores[2] - m[3]) > 1)
                        AchaNaEmpresa(achados, r.relatorio.nome, nullptr,
                                      onde + ": leva " + TextoValor(valores[0]) + ", " + TextoValor(valores[1]) + ", " +
                                          TextoValor(valores[2]) + "; o mês (linha " + std::to_string(mes->numero) +
                                          ") " + TextoValor(m[0]) + ", " + TextoValor(m[2]) + ", " + TextoValor(m[3]));
                } else if (parciais.contains(trechos[0].texto) && anterior && anterior->valores[0] != 0) {
                    ++achados.verificados;
                    const auto& a = anterior->valores;
                    const auto parte = static_cast<std::int64_t>(std::llround(
                        static_cast<double>(a[2]) * static_cast<double>(valores[0]) / static_cast<double>(a[0])));
                    if (std::llabs(valores[1] - parte) > 1)
                        AchaNaEmpresa(achados, r.relatorio.nome, nullptr,
                                      onde + ": leva de depreciação " + TextoValor(valores[1]) + ", a parte de " +
                                          TextoValor(valores[0]) + " em " + TextoValor(a[0]) + " da acumulada " +
                                          TextoValor(a[2]) + " é " + TextoValor(parte));
                }
            }
        }
    }
}

// The rules that set reports side by side, or the data beside them: each reads the company's
// printouts and data as a whole.
struct RegraCruzada {
    const char* nome;
    void (*confere)(const EmpresaImpressa&, Achados&);
};

const RegraCruzada kRegrasCruzadas[] = {
    {"ParesDeContasIguaisEm27e30", &ParesDeContasIguaisEm27e30},
    {"SomaDosParesIgualRelatorio28", &SomaDosParesIgualRelatorio28},
    {"Relatorio38IgualSaldoAtual", &Relatorio38IgualSaldoAtual},
    {"TransacoesImpressasNasContas", &TransacoesImpressasNasContas},
    {"TransacoesImpressasNosRazoes", &TransacoesImpressasNosRazoes},
    {"RazaoLinhasSomamOsTotais", &RazaoLinhasSomamOsTotais},
    {"DepreciacaoTransferidaNa27", &DepreciacaoTransferidaNa27},
    {"DepreciacaoMovidaSomaOsParesNo28", &DepreciacaoMovidaSomaOsParesNo28},
    {"RegistroIgualRelatorio28MaisSaidasDoMes", &RegistroIgualRelatorio28MaisSaidasDoMes},
    {"RazaoAbreNoFechamentoDoMesAnterior", &RazaoAbreNoFechamentoDoMesAnterior},
    {"RazaoAbreEFechaComoRelatorio28", &RazaoAbreEFechaComoRelatorio28},
    {"RazaoDepreciaComoRelatorio20", &RazaoDepreciaComoRelatorio20},
    {"DepreciacaoDoRelatorio28CresceComADoRelatorio20", &DepreciacaoDoRelatorio28CresceComADoRelatorio20},
    {"FichaSaidaConfereComOMes", &FichaSaidaConfereComOMes},
};

// ---- The test -------------------------------------------------------------------------------

struct CasoRegra {
    const char* empresa;   // "Demo" or "Gerada"
    const Regra* regra;    // a rule of each report, or
    const RegraCruzada* cruzada = nullptr;   // a rule across reports

    const char* Nome() const { return regra ? regra->nome : cruzada->nome; }
};
void PrintTo(const CasoRegra& c, std::ostream* os)
{
    *os << c.empresa << " " << c.Nome();
}

class RegrasDasColunas : public ::testing::TestWithParam<CasoRegra> {
protected:
    static const EmpresaImpressa& Empresa(const std::string& nome) { return EmpresaDasRegras(nome); }
};

TEST_P(RegrasDasColunas, ValeEmTodoRelatorio)
{
    const EmpresaImpressa& empresa = Empresa(GetParam().empresa);
    EXPECT_EQ(empresa.falhas, std::vector<std::string>{});
    ASSERT_GE(empresa.relatorios.size(), 40u) << "the demo's request files";
    Achados achados;
    if (GetParam().regra)
        for (const Impresso& r : empresa.relatorios)
            GetParam().regra->confere(r, empresa.dados, achados);
    else
        GetParam().cruzada->confere(empresa, achados);
    EXPECT_GT(achados.verificados, 0u) << "a regra não achou o que conferir";
    EXPECT_TRUE(achados.lista.empty()) << achados.lista.size() << " achados da regra " << GetParam().Nome()
                                       << " na empresa " << GetParam().empresa << " (" << achados.verificados
                                       << " conferidos):\n"
                                       << DescreveAchados(achados.lista, GetParam().regra ? 5 : 100);
}

std::vector<CasoRegra> Casos(const char* empresa)
{
    std::vector<CasoRegra> casos;
    for (const Regra& regra : kRegras)
        casos.push_back({empresa, &regra});
    for (const RegraCruzada& regra : kRegrasCruzadas)
        casos.push_back({empresa, nullptr, &regra});
    return casos;
}

std::string NomeDoCaso(const ::testing::TestParamInfo<CasoRegra>& info)
{
    return info.param.Nome();
}

// What the rule of touching amounts reads as two amounts run together, and what it leaves
// alone (an index's four decimals, amounts a blank apart, a date and a time).
TEST(RegrasDasColunasLeitura, NumerosQueSeTocam)
{
    for (const char* juntos : {"  14.901.970,3015.064.528,75", "Jan 1.234,56-7,89", "0,001,00", "x 9.999,99123,45 y"})
        EXPECT_TRUE(TemNumerosJuntos(juntos)) << juntos;
    for (const char* separados : {"  14.901.970,30 15.064.528,75", "03/23  Saldo  1.800.000,00  0,00  1,0040",
                                  "Emissão: 17/12/2026 01:30", "1,0040", "-1.830.970,00 -15.258,08", "12,345"})
        EXPECT_FALSE(TemNumerosJuntos(separados)) << separados;
}

INSTANTIATE_TEST_SUITE_P(Demo, RegrasDasColunas, ::testing::ValuesIn(Casos("Demo")), NomeDoCaso);
INSTANTIATE_TEST_SUITE_P(Gerada, RegrasDasColunas, ::testing::ValuesIn(Casos("Gerada")), NomeDoCaso);

}   // namespace

// ---- What the other sources of the test program share (RegrasDaEmpresa.h) ---------------------

namespace qk::test::regras {

std::vector<PedidoDeOutraRegra>& PedidosDeOutrasRegras()
{
    static std::vector<PedidoDeOutraRegra> pedidos;
    return pedidos;
}

// Printed once for all the rules of the program, whichever suite asks first; kept to its end.
const EmpresaImpressa& EmpresaDasRegras(const std::string& nome)
{
    static std::map<std::string, std::unique_ptr<EmpresaImpressa>> empresas;
    auto& empresa = empresas[nome];
    if (!empresa)
        empresa = ImprimeEmpresa(nome == "Gerada" ? kBensGerados : 0);
    return *empresa;
}

std::string LayoutDosParesTodosOsValores(int contaDaLinha)
{
    return LayoutComposicaoTodosOsValores(contaDaLinha);
}

void AchaNaEmpresa(Achados& achados, const std::string& relatorio, const LinhaImpressa* linha, const std::string& motivo)
{
    achados.lista.push_back({relatorio, linha ? linha->numero : 0, linha ? SemBrancos(linha->texto) : "", motivo});
}

// The findings, at most a few per report, with the count of each report.
std::string DescreveAchados(const std::vector<Achado>& achados, std::size_t porRelatorioNoMaximo)
{
    std::map<std::string, std::size_t> porRelatorio;
    std::ostringstream texto;
    for (const Achado& a : achados) {
        if (++porRelatorio[a.relatorio] > porRelatorioNoMaximo)
            continue;
        texto << "  " << a.relatorio;
        if (a.linha)
            texto << ", linha " << a.linha << ": " << a.texto << "\n     ";
        texto << " " << a.motivo << "\n";
    }
    texto << "Por relatório:";
    for (const auto& [relatorio, quantos] : porRelatorio)
        texto << " " << relatorio << " " << quantos << ";";
    return qk::platform::Latin1ToUtf8(texto.str());
}

// The lines of an account report with their accounts: a group's heading (a classification at
// the line's start, no amount) gives the group's account to the lines under it, each of which
// starts two blanks in with its own account; a line that starts with its classification and
// prints amounts is an account's line of its own (report 28). Totals (no classification) are
// left out. Which of a pair is the accounting account is known from the company's charts.
std::vector<LinhaDeConta> LinhasDeContas(const Impresso& r, const DadosEmpresa& dados, Achados& achados)
{
    std::set<std::string> gerenciais;
    for (const auto& [id, classificacao] : dados.gerenciais)
        gerenciais.insert(classificacao);
    const std::vector<std::string> texto = LinhasNumeradas(r.texto);
    std::map<std::size_t, std::string> grupoDaLinha;   // line number -> the group's account
    std::string grupo;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const std::string& linha = texto[i];
        if (!linha.empty() && linha[0] != ' ' && EhClassificacao(PrimeiraPalavra(linha)) &&
            qk::test::ValoresDaLinha(linha).empty())
            grupo = PrimeiraPalavra(linha);
        grupoDaLinha[i + 1] = grupo;
    }
    std::vector<LinhaDeConta> contas;
    for (const LinhaImpressa& linha : r.relatorio.linhas) {
        if (!linha.Tem("Saldo Atual") || !EhClassificacao(linha.primeiro))
            continue;
        if (linha.texto[0] != ' ') {
            contas.push_back({linha.primeiro, "", &linha});
            continue;
        }
        if (linha.texto.rfind("  ", 0) != 0 || linha.texto[2] == ' ')
            continue;
        const std::string& doGrupo = grupoDaLinha[linha.numero];
        if (dados.contabeis.contains(doGrupo) && gerenciais.contains(linha.primeiro))
            contas.push_back({doGrupo, linha.primeiro, &linha});
        else if (gerenciais.contains(doGrupo) && dados.contabeis.contains(linha.primeiro))
            contas.push_back({linha.primeiro, doGrupo, &linha});
        else
            Acha(achados, r, &linha, "par de contas desconhecido: grupo \"" + doGrupo + "\", linha \"" + linha.primeiro + "\"");
    }
    return contas;
}

const Impresso* RelatorioChamado(const EmpresaImpressa& empresa, const std::string& nome)
{
    for (const Impresso& r : empresa.relatorios)
        if (r.relatorio.nome == nome)
            return &r;
    return nullptr;
}

// A printout of a request file printed again with other values (EmpresaImpressa::adicionais).
const Impresso* AdicionalChamado(const EmpresaImpressa& empresa, const std::string& nome)
{
    for (const Impresso& r : empresa.adicionais)
        if (r.relatorio.nome == nome)
            return &r;
    return nullptr;
}

}   // namespace qk::test::regras
