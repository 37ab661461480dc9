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

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qk::test::ExecutaPrograma;
using qk::test::LinhaImpressa;
using qk::test::RelatorioImpresso;
using qk::test::TextoValor;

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
    for (const NomeMoeda& m : kMoedas) {
        titulos.insert(m.titulo);
        titulos.insert(std::string("Depr. ") + m.titulo);
    }
    return titulos;
}

// ---- What the company's database holds -------------------------------------------------------

struct BemDados {
    std::int64_t id = 0;
    std::string codigo;
    int filial = 0;
    std::int64_t conta = 0;   // Plano Patrimonial account
    int aquisicao = 0;        // day number
    int baixa = 0;            // day number, 0 when not written off
    std::int64_t valor = 0;   // ten-thousandths
    double taxa = 0;
};

// A transaction's kind (bits 1 to 8 of its attributes) when it is a transfer.
constexpr int kTipoTransferencia = 11;

struct TransacaoDados {
    std::int64_t bem = 0;
    int dia = 0;
    int tipo = 0;
    std::int64_t contaOrigem = 0;
    std::int64_t contaDestino = 0;
};

struct DadosEmpresa {
    std::vector<BemDados> bens;
    std::multimap<std::string, std::size_t> porCodigo;   // code without the species prefix
    std::map<std::int64_t, std::size_t> porId;
    std::multimap<std::int64_t, TransacaoDados> transacoes;   // by asset
    std::map<std::pair<std::int64_t, int>, std::int64_t> acumulada;   // (asset, month) -> +58
    std::map<std::int64_t, std::string> classificacao;   // Plano Patrimonial id -> classification
    std::map<std::string, std::map<int, std::int64_t>> indices;   // index -> day -> value
    // How many times the amounts of a company of 100,000 assets exceed this company's sums.
    double escala = 1;
};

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
        Consulta c(banco, "SELECT IdBem, Data, Atributos, ContaPatrimonialOrigem, ContaPatrimonialDestino "
                          "FROM RegTransacao WHERE (Atributos & 1) = 1 ORDER BY Data");
        while (c.Proxima()) {
            TransacaoDados t{c.Inteiro(0), static_cast<int>(c.Inteiro(1)), static_cast<int>((c.Inteiro(2) >> 1) & 0xFF),
                             c.Inteiro(3), c.Inteiro(4)};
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
        Consulta c(banco, "SELECT Indice, Dia, Valor FROM ValorIndiceMoeda");
        while (c.Proxima())
            dados.indices[c.Texto(0)][static_cast<int>(c.Inteiro(1))] = c.Inteiro(2);
    }
    sqlite3_close(banco);
    return dados;
}

// ---- The printed reports ------------------------------------------------------------------------

struct Impresso {
    RelatorioImpresso relatorio;
    std::map<std::string, std::string> pedido;   // the request file's fields
    bool vazio = false;                          // no byte printed
    std::string texto;                           // as printed (Latin-1)
    std::string layout;                          // the layout file the request names
};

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

// A company seeded into a folder of its own, every demo request file printed from it through
// servers of its own (registry and runtime folder of the company), its database then read.
struct EmpresaImpressa {
    qk::test::TempDir pasta;
    DadosEmpresa dados;
    std::vector<Impresso> relatorios;
    std::vector<std::string> falhas;   // request files whose client did not end with 0
};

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
        qk::test::EncerraServidores(kFormulasRegras, "QK_RUNTIME_DIR=" + gerador.runtime());
    }
    if (ocioso)
        setenv("QK_GERADOR_IDLE_MS", ocioso->c_str(), 1);
    else
        unsetenv("QK_GERADOR_IDLE_MS");
    empresa->dados = LeDados(dados / "suite.db");
    if (bensGerados > 0)
        empresa->dados.escala = 100000.0 / bensGerados;
    return empresa;
}

// ---- Findings ---------------------------------------------------------------------------------

struct Achado {
    std::string relatorio;
    std::size_t linha = 0;   // 0: the report as a whole
    std::string texto;       // the printed line, blanks trimmed
    std::string motivo;
};

// What a rule found, and how many lines, cells or reports it checked (a rule that checks
// nothing fails too: its reports or titles were not found).
struct Achados {
    std::vector<Achado> lista;
    std::size_t verificados = 0;
};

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
// value = accumulated depreciation + residual (within a cent).
void ValorIgualDepreciacaoMaisResidual(const Impresso& r, const DadosEmpresa&, Achados& achados)
{
    for (const LinhaImpressa& linha : r.relatorio.linhas) {
        const auto valor = TituloDoValor(linha);
        const auto depreciacao = TituloDaDepreciacao(linha);
        if (!valor || !depreciacao || !linha.Tem("Residual"))
            continue;
        ++achados.verificados;
        const std::int64_t diferenca = linha[*valor] - linha[*depreciacao] - linha["Residual"];
        if (std::llabs(diferenca) > 1)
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
    // Report 38 sets the corporate records against the accounts, and its columns are laid out
    // with them: left to the rules of that report.
    if (r.relatorio.nome == "CP0038ContaCalculo")
        return;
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
            const bool dois = palavra.find_first_not_of("0123456789.,-") == std::string::npos &&
                              std::count(palavra.begin(), palavra.end(), ',') >= 2;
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

// ---- The test -------------------------------------------------------------------------------

// The findings, at most a few per report, with the count of each report.
std::string DescreveAchados(const std::vector<Achado>& achados)
{
    std::map<std::string, std::size_t> porRelatorio;
    std::ostringstream texto;
    for (const Achado& a : achados) {
        if (++porRelatorio[a.relatorio] > 5)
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

struct CasoRegra {
    const char* empresa;   // "Demo" or "Gerada"
    const Regra* regra;
};
void PrintTo(const CasoRegra& c, std::ostream* os)
{
    *os << c.empresa << " " << c.regra->nome;
}

class RegrasDasColunas : public ::testing::TestWithParam<CasoRegra> {
protected:
    // The company of this suite, printed once for all its rules.
    static const EmpresaImpressa& Empresa(const std::string& nome)
    {
        auto& empresa = empresas_[nome];
        if (!empresa)
            empresa = ImprimeEmpresa(nome == "Gerada" ? kBensGerados : 0);
        return *empresa;
    }
    static void TearDownTestSuite() { empresas_.clear(); }

private:
    static inline std::map<std::string, std::unique_ptr<EmpresaImpressa>> empresas_;
};

TEST_P(RegrasDasColunas, ValeEmTodoRelatorio)
{
    const EmpresaImpressa& empresa = Empresa(GetParam().empresa);
    EXPECT_EQ(empresa.falhas, std::vector<std::string>{});
    ASSERT_GE(empresa.relatorios.size(), 40u) << "the demo's request files";
    Achados achados;
    for (const Impresso& r : empresa.relatorios)
        GetParam().regra->confere(r, empresa.dados, achados);
    EXPECT_GT(achados.verificados, 0u) << "a regra não achou o que conferir";
    EXPECT_TRUE(achados.lista.empty()) << achados.lista.size() << " achados da regra " << GetParam().regra->nome
                                       << " na empresa " << GetParam().empresa << " (" << achados.verificados
                                       << " conferidos):\n"
                                       << DescreveAchados(achados.lista);
}

std::vector<CasoRegra> Casos(const char* empresa)
{
    std::vector<CasoRegra> casos;
    for (const Regra& regra : kRegras)
        casos.push_back({empresa, &regra});
    return casos;
}

std::string NomeDoCaso(const ::testing::TestParamInfo<CasoRegra>& info)
{
    return info.param.regra->nome;
}

INSTANTIATE_TEST_SUITE_P(Demo, RegrasDasColunas, ::testing::ValuesIn(Casos("Demo")), NomeDoCaso);
INSTANTIATE_TEST_SUITE_P(Gerada, RegrasDasColunas, ::testing::ValuesIn(Casos("Gerada")), NomeDoCaso);

}   // namespace
