// qk-seed-demo: creates the demo company "DEMO" in a data folder.
//
//   qk-seed-demo PASTA_DADOS [--relatorios PASTA_RELATORIOS] [--bens N]
//
// Writes PASTA_DADOS/suite.db (the database the stand-ins of the suite's servers answer
// from) and the company's registry entry: HKLM "SOFTWARE\QK Sistemas\Empresas\DEMO", value
// "CP" = the folder. With --relatorios it also writes the reports folder, value
// "Relatorios" of HKLM "SOFTWARE\QK Sistemas\", creates that folder and writes the demo's
// report layouts into it (RelatoriosDemo.h). The company's stored formulas are written into
// its formula files ("CPFormul.dat" and its companions) in PASTA_DADOS. The registry is the
// file QK_REGISTRY names (platform/registry/Registry.h).
//
// The company: an industry with its head office in São Paulo and branches in Campinas and
// Belo Horizonte; both charts of accounts, the asset chart, species, plants, locations,
// requesters, localizations and municipalities, history texts, some dozens of assets
// acquired from 2018 to 2023 (additions and agregados among them), their transactions
// (transfers, sales, write-offs, a split) and their month values up to December 2024; for the
// account reports, the calculation file, the movement items and the month calculation
// records of the months of 2024; special depreciation rates of an asset and of an asset-chart
// account, and the default index series of 2024 that the asset listings read; for the ledgers,
// the asset entries, the calculation records of March to May 2023 and the properties'
// correction index series; for the asset card and the assets with agregados, four assets
// bought in 2025 (a machine with write-offs and a partial sale in 2025 and its month values,
// a line with two agregados) and the correction index day by day in 2025.
//
// With --bens N the demo's assets are replaced by N generated ones (1 to 999999): a
// deterministic company of the same registers whose assets spread over the three branches,
// the species, plants, locations and managerial accounts, acquired from 2015 to 2024, with
// three transactions each on average (transfers, partial write-offs, splits, some total
// write-offs and sales), their PIS/COFINS attributes and the values of December 2024. The
// benchmarks load it.
//
// The demo's machines carry PIS/COFINS credit attributes (two with a history of attribute
// changes), and the PIS/COFINS SPED server holds their credit records of December 2024.
//
// Running it again gives the same database: it is built whole in a new file that then
// replaces the old one.
#include "framework/DiaMesAno.h"
#include "framework/QKRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/win/Hooks.h"
#include "suite/BancoSuite.h"
#include "suite/RecordTables.h"
#include "suite/ServidorSuite.h"
#include "tools/FormulasDemo.h"
#include "tools/RelatoriosDemo.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace {

using qk::suite::Consulta;
using Blob = std::vector<std::uint8_t>;
using Valor = std::variant<std::int64_t, double, std::string, Blob>;

struct Coluna {
    const char* nome;
    Valor valor;
};

constexpr const char* kEmpresa = "DEMO";

// The last month of the demo's values: December 2024.
constexpr int kAnoFinal = 2024;
constexpr int kMesFinal = 12;

std::int64_t Dia(int dia, int mes, int ano)
{
    return DmaDeDiaMesAno(dia, mes, ano);
}

std::int64_t Mes(int mes, int ano)
{
    return MaDeMesAno(mes, ano);
}

// Money in ten-thousandths.
std::int64_t Reais(double valor)
{
    return std::llround(valor * 10000.0);
}

void Mensagem(const std::string& latin1)
{
    std::fprintf(stderr, "%s\n", qk::platform::Latin1ToUtf8(latin1).c_str());
}

class Banco {
public:
    explicit Banco(const std::string& arquivo)
    {
        if (sqlite3_open_v2(arquivo.c_str(), &banco_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("não foi possível criar " + arquivo);
    }
    ~Banco()
    {
        comandos_.clear();   // finalized before the connection closes
        sqlite3_close(banco_);
    }
    Banco(const Banco&) = delete;
    Banco& operator=(const Banco&) = delete;

    void Executa(const std::string& sql)
    {
        char* erro = nullptr;
        if (sqlite3_exec(banco_, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
            const std::string texto = erro ? erro : "erro";
            sqlite3_free(erro);
            throw std::runtime_error(texto);
        }
    }

    // One row; texts are the program's Latin-1 and are stored as UTF-8. The statement of a
    // table and list of columns is prepared once and kept: the demo inserts thousands of rows
    // through a few dozen statements, and compiling each row's SQL was most of the seed's time.
    void Insere(const char* tabela, std::initializer_list<Coluna> colunas)
    {
        std::string sql = std::string("INSERT INTO ") + tabela + " (";
        for (const Coluna& coluna : colunas)
            sql += std::string(coluna.nome) + ", ";
        sql.resize(sql.size() - 2);
        sql += ") VALUES (?";
        for (std::size_t i = 1; i < colunas.size(); ++i)
            sql += ", ?";
        sql += ")";
        auto& comando = comandos_[sql];
        if (!comando) {
            sqlite3_stmt* preparado = nullptr;
            if (sqlite3_prepare_v2(banco_, sql.c_str(), -1, &preparado, nullptr) != SQLITE_OK || !preparado) {
                sqlite3_finalize(preparado);
                comandos_.erase(sql);
                throw std::runtime_error(std::string(sqlite3_errmsg(banco_)) + ": " + sql);
            }
            comando.reset(preparado);
        }
        sqlite3_stmt* const c = comando.get();
        int indice = 0;
        int rc = SQLITE_OK;
        for (const Coluna& coluna : colunas) {
            ++indice;
            std::visit(
                [&](const auto& valor) {
                    using T = std::decay_t<decltype(valor)>;
                    if constexpr (std::is_same_v<T, Blob>)
                        rc = sqlite3_bind_blob(c, indice, valor.data(), static_cast<int>(valor.size()), SQLITE_TRANSIENT);
                    else if constexpr (std::is_same_v<T, std::string>) {
                        const std::string utf8 = qk::platform::Latin1ToUtf8(valor);
                        rc = sqlite3_bind_text(c, indice, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
                    }
                    else if constexpr (std::is_same_v<T, double>)
                        rc = sqlite3_bind_double(c, indice, valor);
                    else
                        rc = sqlite3_bind_int64(c, indice, valor);
                },
                coluna.valor);
            if (rc != SQLITE_OK)
                break;
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_step(c);
        const std::string erro = rc == SQLITE_DONE ? "" : std::string(sqlite3_errmsg(banco_)) + ": " + sql;
        sqlite3_reset(c);
        sqlite3_clear_bindings(c);
        if (!erro.empty())
            throw std::runtime_error(erro);
    }

    sqlite3* Handle() const { return banco_; }

private:
    struct Finaliza {
        void operator()(sqlite3_stmt* comando) const { sqlite3_finalize(comando); }
    };
    sqlite3* banco_ = nullptr;
    std::map<std::string, std::unique_ptr<sqlite3_stmt, Finaliza>> comandos_;
};

// ---- The company and its branches ---------------------------------------------------------

struct Filial {
    int numero;
    const char* nome;
    const char* texto;
    const char* endereco;
    const char* bairro;
    const char* cidade;
    const char* uf;
    const char* cep;
    const char* cnpj;
    const char* inscricao;
    const char* telefone;
};

constexpr Filial kFiliais[] = {
    {1, "Matriz São Paulo", "Matriz - Rua das Indústrias, 500", "Rua das Indústrias, 500", "Vila Leopoldina",
     "São Paulo", "SP", "05303-000", "12.345.678/0001-90", "110.042.491.114", "(11) 3641-2200"},
    {2, "Filial Campinas", "Filial - Av. Norte-Sul, 1200", "Av. Norte-Sul, 1200, sala 804", "Cambuí", "Campinas",
     "SP", "13025-320", "12.345.678/0002-71", "244.117.630.112", "(19) 3254-8100"},
    {3, "Filial Belo Horizonte", "Filial - Av. Afonso Pena, 3000", "Av. Afonso Pena, 3000, 12º andar",
     "Funcionários", "Belo Horizonte", "MG", "30130-009", "12.345.678/0003-52", "062.778.451.0088",
     "(31) 3267-5500"},
};

void SemeiaEmpresa(Banco& banco)
{
    for (const Filial& f : kFiliais) {
        banco.Insere("RegFilial", {{"Filial", f.numero}, {"Codigo", f.numero}, {"Nome", f.nome}});
        banco.Insere("RegEmpresa", {{"Filial", f.numero},
                                    {"CodigoFilial", f.numero},
                                    {"Var862", Dia(2, 3, 1998)},
                                    {"Var864", "Indústrias Reunidas Demonstração Ltda."},
                                    {"Var884", f.endereco},
                                    {"Var874", f.bairro},
                                    {"Var876", std::string(f.cidade) + " - " + f.uf},
                                    {"Var868", f.cidade},
                                    {"Var866", f.telefone},
                                    {"Var867", "contato@demo.ind.br"},
                                    {"TextoFilial", f.texto},
                                    {"Var880", "www.demo.ind.br"},
                                    {"Var870", "Indústrias Demo"},
                                    {"Var871", kEmpresa},
                                    {"Var872", f.cnpj},
                                    {"Var873", "Fabricação de máquinas e equipamentos"},
                                    {"Var875", "Contabilidade Exata S/S"},
                                    {"Var877", f.inscricao},
                                    {"Var878", "3550308"},
                                    {"Var879", "2822-4/01"},
                                    {"Var886", f.cep},
                                    {"Var882", f.uf},
                                    {"Var883", "Lucro Real"},
                                    {"Var869", "Ltda."},
                                    {"Var865", "001"},
                                    {"Var881", "BRL"},
                                    {"Var890", "Marcos Antônio Pereira"},
                                    {"Var887", "Contador CRC 1SP 215.448/O-3"},
                                    {"Var889", Dia(1, 1, 2018)}});
        banco.Insere("DadosComplementaresFilial",
                     {{"Filial", f.numero},
                      {"Var863", std::string("CNPJ ") + f.cnpj + " - IE " + f.inscricao}});
    }
    // The company keeps its properties file: the properties' month, and one area per branch
    // since the start of the demo's data, the head office leading the branches' shared
    // configuration.
    banco.Insere("RegSelecaoEmpresa", {{"ArquivoPropriedades", 1}});
    banco.Insere("PropriedadesEmpresa", {{"Mes", Mes(kMesFinal, kAnoFinal)}});
    for (const Filial& f : kFiliais)
        banco.Insere("PropriedadesFilial",
                     {{"Filial", f.numero}, {"Dia", Dia(1, 1, 2018)}, {"Configuracao", f.numero == 1 ? 1 : 2}});
    banco.Insere("RegPropriedades", {{"NomeIndiceUfir", "UFIR"},
                                     {"Atributos", 0x10},
                                     {"MesReferencia", Mes(kMesFinal, kAnoFinal)},
                                     {"MascaraEspecie", "99.99"},
                                     // The asset card reads the UFIR index for every date.
                                     {"ForcaIndice", 1},
                                     // The inventory files file plants and locations under
                                     // their own codes.
                                     {"TipoChave", 2}});
    // The Campinas staff (user 2) sees its own branch only; every other user sees them all.
    Blob flags(1000, 0);
    flags[2] = 1;
    banco.Insere("DEF_FILIAIS_ATIVAS", {{"Usuario", 2}, {"iFilialUnica", 2}, {"FiliaisAtivas", flags}});
}

// ---- Charts of accounts ------------------------------------------------------------------

struct Conta {
    int id;
    int titulo;
    const char* classificacao;
    const char* codigo;
    const char* descricao;
    char tipo;
    const char* paralela;   // the description in English, or null
};

constexpr Conta kContabil[] = {
    {1, 0, "1", "1", "ATIVO", 'T', "Assets"},
    {2, 1, "1.2", "12", "ATIVO NÃO CIRCULANTE", 'T', "Non-current assets"},
    {3, 2, "1.2.3", "123", "IMOBILIZADO", 'T', "Property, plant and equipment"},
    {4, 3, "1.2.3.01", "12301", "Terrenos", 'A', "Land"},
    {5, 3, "1.2.3.02", "12302", "Edificações", 'A', "Buildings"},
    {6, 3, "1.2.3.03", "12303", "Máquinas e Equipamentos", 'A', "Machinery and equipment"},
    {7, 3, "1.2.3.04", "12304", "Móveis e Utensílios", 'A', "Furniture and fixtures"},
    {8, 3, "1.2.3.05", "12305", "Veículos", 'A', "Vehicles"},
    {9, 3, "1.2.3.06", "12306", "Equipamentos de Informática", 'A', "Computer equipment"},
    {10, 3, "1.2.3.07", "12307", "Instalações", 'A', "Installations"},
    {11, 3, "1.2.3.90", "12390", "(-) Depreciação Acumulada", 'A', "Accumulated depreciation"},
    {12, 2, "1.2.4", "124", "INTANGÍVEL", 'T', "Intangible assets"},
    {13, 12, "1.2.4.01", "12401", "Softwares", 'A', "Software"},
};

// Managerial accounts are numbered 1..n without gaps.
constexpr Conta kGerencial[] = {
    {1, 0, "01", "01", "ADMINISTRATIVO", 'T', nullptr},
    {2, 1, "01.001", "01001", "Diretoria", 'A', "Board"},
    {3, 1, "01.002", "01002", "Financeiro", 'A', "Finance"},
    {4, 1, "01.003", "01003", "Recursos Humanos", 'A', "Human resources"},
    {5, 0, "02", "02", "PRODUÇÃO", 'T', nullptr},
    {6, 5, "02.001", "02001", "Usinagem", 'A', "Machining"},
    {7, 5, "02.002", "02002", "Montagem", 'A', "Assembly"},
    {8, 5, "02.003", "02003", "Manutenção", 'A', "Maintenance"},
    {9, 0, "03", "03", "COMERCIAL", 'T', nullptr},
    {10, 9, "03.001", "03001", "Vendas", 'A', "Sales"},
    {11, 9, "03.002", "03002", "Logística", 'A', "Logistics"},
};

struct ContaPatrimonial {
    int id;
    int contabil;
    float taxa;          // annual depreciation rate, %
};

// The asset chart: each account posts to an analytic account of chart 'C'.
constexpr ContaPatrimonial kPatrimonial[] = {
    {1, 4, 0.0f},  {2, 5, 4.0f},   {3, 6, 10.0f}, {4, 7, 10.0f},
    {5, 8, 20.0f}, {6, 9, 20.0f},  {7, 10, 10.0f}, {8, 13, 20.0f},
};

void SemeiaPlanos(Banco& banco)
{
    auto semeia = [&](const char* plano, std::span<const Conta> contas) {
        for (const Conta& c : contas) {
            banco.Insere("RegContaPlano", {{"Plano", plano},
                                           {"Id", c.id},
                                           {"IdTitulo", c.titulo},
                                           {"Classificacao", c.classificacao},
                                           {"Codigo", c.codigo},
                                           {"Descricao", c.descricao},
                                           {"Tipo", std::string(1, c.tipo)},
                                           {"ChaveCurta", c.codigo},
                                           {"Indicadores", "NNNNNNNNNNN"}});
            if (c.paralela)
                banco.Insere("RegContaParalela", {{"Plano", plano},
                                                  {"IdConta", c.id},
                                                  {"Descricao1", c.paralela},
                                                  {"Descricao2", c.codigo}});
        }
    };
    semeia("C", kContabil);
    semeia("G", kGerencial);
    for (const ContaPatrimonial& c : kPatrimonial)
        banco.Insere("RegContaPatrimonial", {{"IdConta", c.id},
                                             // Debit accounts; 0x20000 and 0x80 are two of
                                             // their report letters.
                                             {"Atributos", std::int64_t{0x80020080}},
                                             {"IdContaContabil", c.contabil},
                                             {"Var1600", 0.0},
                                             {"Taxa1", static_cast<double>(c.taxa)},
                                             {"Taxa2", static_cast<double>(c.taxa * 1.5f)},
                                             {"Taxa3", static_cast<double>(c.taxa * 2.0f)},
                                             {"Var1606", 100.0}});
}

// ---- Species -------------------------------------------------------------------------------

struct Especie {
    int codigo;
    const char* descricao;
    int contaPatrimonial;
};

constexpr Especie kEspecies[] = {
    {101, "Móveis e utensílios", 4},
    {102, "Máquinas e equipamentos industriais", 3},
    {103, "Veículos", 5},
    {104, "Equipamentos de informática", 6},
    {105, "Edificações", 2},
    {106, "Terrenos", 1},
    {107, "Instalações", 7},
    {201, "Ferramentas e instrumentos de medição", 3},
    {301, "Softwares e licenças", 8},
};

const Especie& EspecieDe(int codigo)
{
    for (const Especie& e : kEspecies)
        if (e.codigo == codigo)
            return e;
    throw std::logic_error("espécie desconhecida");
}

const ContaPatrimonial& ContaDe(int id)
{
    for (const ContaPatrimonial& c : kPatrimonial)
        if (c.id == id)
            return c;
    throw std::logic_error("conta desconhecida");
}

// A number in at least `largura` digits, zeros on the left.
std::string ComZeros(long long numero, std::size_t largura)
{
    std::string texto = std::to_string(numero < 0 ? -numero : numero);
    if (texto.size() < largura)
        texto.insert(0, largura - texto.size(), '0');
    return numero < 0 ? "-" + texto : texto;
}

void SemeiaEspecies(Banco& banco)
{
    // Codes under the mask "99.99".
    for (const Especie& e : kEspecies) {
        const std::string codigo = ComZeros(e.codigo, 4);
        const std::string formatado = ComZeros(e.codigo / 100, 2) + "." + ComZeros(e.codigo % 100, 2);
        banco.Insere("RegEspecie", {{"CodigoEspecie", e.codigo},
                                    {"Codigo", codigo},
                                    {"CodigoFormatado", formatado},
                                    {"Descricao", e.descricao}});
    }
}

// ---- Registers: municipalities, localizations, requesters, plants, locations, histories ----

void SemeiaCadastros(Banco& banco)
{
    struct Municipio {
        int codigo;
        const char* nome;
        int ibge;
        const char* uf;
    };
    constexpr Municipio kMunicipios[] = {
        {1, "São Paulo", 3550308, "SP"},
        {2, "Campinas", 3509502, "SP"},
        {3, "Belo Horizonte", 3106200, "MG"},
        {4, "Santos", 3548500, "SP"},
    };
    for (const Municipio& m : kMunicipios)
        banco.Insere("RegMunicipio", {{"Codigo", m.codigo}, {"Nome", m.nome}, {"Numero", m.ibge}, {"Uf", m.uf}});

    struct Localizacao {
        int id;
        const char* logradouro;
        const char* bairro;
        int numero;
        const char* cep;
        const char* complemento;
        int municipio;
    };
    constexpr Localizacao kLocalizacoes[] = {
        {1, "Rua das Indústrias", "Vila Leopoldina", 500, "05303-000", "Galpões A e B", 1},
        {2, "Avenida Norte-Sul", "Cambuí", 1200, "13025-320", "Sala 804", 2},
        {3, "Avenida Afonso Pena", "Funcionários", 3000, "30130-009", "12º andar", 3},
        {4, "Rua do Porto", "Valongo", 85, "11010-150", "Depósito alfandegado", 4},
    };
    for (const Localizacao& l : kLocalizacoes)
        banco.Insere("RegLocalizacao", {{"IdLocalizacao", l.id},
                                        {"Codigo", l.id},
                                        {"Var1401", l.logradouro},
                                        {"Var1402", l.bairro},
                                        {"Var1403", l.numero},
                                        {"Var1404", l.cep},
                                        {"Var1405", l.complemento},
                                        {"Municipio", l.municipio}});

    struct Requerente {
        int id;
        const char* nome;
        const char* telefone;
        const char* cargo;
    };
    constexpr Requerente kRequerentes[] = {
        {1, "Carlos Eduardo Ferreira", "(11) 3641-2210", "Diretor Administrativo"},
        {2, "Ana Paula Souza", "(11) 3641-2234", "Gerente Financeira"},
        {3, "Marcos Vinícius Oliveira", "(11) 3641-2281", "Supervisor de Produção"},
        {4, "Juliana Costa Lima", "(19) 3254-8105", "Coordenadora Comercial"},
        {5, "Roberto Almeida Santos", "(31) 3267-5512", "Gerente Regional"},
    };
    for (const Requerente& r : kRequerentes)
        banco.Insere("RegRequerente",
                     {{"IdRequerente", r.id}, {"Var1353", r.nome}, {"Var1357", r.telefone}, {"Var1354", r.cargo}});

    struct Item {
        int tipo;   // 0 plant, 1 location
        int numero;
        const char* codigo;
        const char* proprio;
        const char* descricao;
        int requerente;
        int localizacao;
    };
    constexpr Item kItens[] = {
        {0, 1, "01", "SP", "Unidade São Paulo", 1, 1},
        {0, 2, "01.01", "SP-USI", "Galpão de Usinagem", 3, 1},
        {0, 3, "01.02", "SP-MON", "Galpão de Montagem", 3, 1},
        {0, 4, "02", "CPS", "Unidade Campinas", 4, 2},
        {0, 5, "03", "BH", "Unidade Belo Horizonte", 5, 3},
        {1, 1, "01", "ADM-SP", "Administração São Paulo", 1, 1},
        {1, 2, "01.01", "DIR", "Diretoria", 1, 1},
        {1, 3, "01.02", "FIN", "Financeiro", 2, 1},
        {1, 4, "01.03", "ALM", "Almoxarifado", 3, 1},
        {1, 5, "02", "PROD-SP", "Produção São Paulo", 3, 1},
        {1, 6, "02.01", "USI", "Linha de Usinagem", 3, 1},
        {1, 7, "02.02", "MON", "Linha de Montagem", 3, 1},
        {1, 8, "03", "ESC-CPS", "Escritório Campinas", 4, 2},
        {1, 9, "03.01", "DEP-CPS", "Depósito Campinas", 4, 2},
        {1, 10, "04", "ESC-BH", "Escritório Belo Horizonte", 5, 3},
    };
    for (const Item& i : kItens)
        banco.Insere("ItemPlantaLocal", {{"Tipo", i.tipo},
                                         {"Numero", i.numero},
                                         {"Codigo", i.codigo},
                                         {"CodigoProprio", i.proprio},
                                         {"Descricao", i.descricao},
                                         {"IdRequerente", i.requerente},
                                         {"IdLocalizacao", i.tipo == 1 ? i.localizacao : 0},
                                         {"Id", i.numero}});

    struct Historico {
        int codigo;
        const char* texto;
        const char* curto;
    };
    constexpr Historico kHistoricos[] = {
        {1, "Aquisição conforme nota fiscal *", "AQUIS"},
        {2, "Baixa por obsolescência - laudo *", "BAIXA"},
        {3, "Venda do bem conforme nota fiscal *", "VENDA"},
        {4, "Transferência de filial, planta ou local - *", "TRANS"},
        {5, "Transferência de centro de custo - *", "TRCC"},
        {6, "Desmembramento do bem - *", "DESM"},
        {7, "Adição ao bem - *", "ADIC"},
    };
    for (const Historico& h : kHistoricos) {
        const std::string codigo = ComZeros(h.codigo, 5);
        banco.Insere("RegHistorico", {{"Codigo", h.codigo},
                                      {"Var2151", h.codigo},
                                      {"Var2152", codigo},
                                      {"Texto", h.texto},
                                      {"Var2154", codigo},
                                      {"TextoCurto", h.curto}});
    }
}

// ---- Assets, their transactions and month values -------------------------------------------

struct Data {
    int dia, mes, ano;
};

struct Bem {
    int numero;              // the asset code's number
    int adicao;
    int principal;           // the number of the asset it is an agregado of (0 = none)
    const char* descricao;
    int especie;
    int filial, planta, local, gerencial;
    double valor;
    Data aquisicao;
    const char* marca;
    const char* modelo;
    const char* notaFiscal;
};

constexpr Bem kBens[] = {
    {1, 0, 0, "Terreno industrial - Rua das Indústrias, 500", 106, 1, 1, 1, 2, 1800000.00, {10, 3, 2018}, "", "", "000118"},
    {2, 0, 0, "Galpão industrial de 2.400 m²", 105, 1, 1, 5, 8, 2350000.00, {15, 6, 2018}, "Construtora Alvorada", "Pré-moldado", "001532"},
    {2, 1, 0, "Ampliação do mezanino do galpão", 105, 1, 1, 5, 8, 185000.00, {20, 8, 2021}, "Construtora Alvorada", "Estrutura metálica", "004410"},
    {2, 2, 0, "Reforma da cobertura do galpão", 105, 1, 1, 5, 8, 96500.00, {12, 4, 2023}, "Telhados Paulista", "Telha termoacústica", "007825"},
    {3, 0, 0, "Torno CNC Romi GL 240", 102, 1, 2, 6, 6, 385000.00, {5, 2, 2019}, "Romi", "GL 240", "052881"},
    {4, 0, 0, "Centro de usinagem vertical Romi D 800", 102, 1, 2, 6, 6, 612000.00, {18, 9, 2020}, "Romi", "D 800", "061204"},
    {4, 1, 0, "Retrofit do comando CNC do centro de usinagem", 102, 1, 2, 6, 6, 48700.00, {3, 11, 2023}, "Siemens", "Sinumerik 828D", "009931"},
    {5, 0, 0, "Fresadora ferramenteira Clever FVF 3000", 102, 1, 2, 6, 6, 128500.00, {22, 7, 2018}, "Clever", "FVF 3000", "018832"},
    {6, 0, 0, "Prensa hidráulica 100 t", 102, 1, 3, 7, 7, 210000.00, {14, 1, 2019}, "Ribeiro", "PH-100", "003371"},
    {7, 0, 0, "Compressor de ar parafuso", 102, 1, 3, 7, 8, 67800.00, {9, 5, 2019}, "Schulz", "SRP 3030", "118274"},
    {8, 0, 0, "Ponte rolante 10 t", 107, 1, 3, 7, 7, 298000.00, {30, 10, 2018}, "Demag", "EKKE 10", "027710"},
    {9, 0, 0, "Empilhadeira a gás 2,5 t", 103, 1, 3, 4, 11, 142000.00, {11, 3, 2020}, "Toyota", "8FG25", "015402"},
    {10, 0, 0, "Caminhão Mercedes-Benz Accelo 1016", 103, 1, 1, 4, 11, 285000.00, {25, 8, 2019}, "Mercedes-Benz", "Accelo 1016", "220145"},
    {11, 0, 0, "Automóvel Toyota Corolla XEi", 103, 1, 1, 2, 2, 142990.00, {3, 2, 2021}, "Toyota", "Corolla XEi 2.0", "310877"},
    {12, 0, 0, "Notebook Dell Latitude 5420", 104, 1, 1, 2, 2, 8450.00, {12, 4, 2022}, "Dell", "Latitude 5420", "884512"},
    {13, 0, 12, "Monitor Dell 24 polegadas", 104, 1, 1, 2, 2, 1390.00, {12, 4, 2022}, "Dell", "P2422H", "884512"},
    {14, 0, 12, "Estação de acoplamento Dell", 104, 1, 1, 2, 2, 1150.00, {12, 4, 2022}, "Dell", "WD19", "884512"},
    {15, 0, 0, "Servidor de rede Dell PowerEdge", 104, 1, 1, 3, 3, 38900.00, {17, 6, 2020}, "Dell", "PowerEdge T440", "512093"},
    {16, 0, 0, "Switch gerenciável 48 portas", 104, 1, 1, 3, 3, 6200.00, {17, 6, 2020}, "HPE", "1920-48G", "512093"},
    {17, 0, 0, "Impressora multifuncional laser", 104, 1, 1, 3, 3, 7850.00, {8, 10, 2019}, "Brother", "MFC-L6902DW", "099817"},
    {18, 0, 0, "Mesa de reunião para 12 lugares", 101, 1, 1, 2, 2, 6980.00, {20, 2, 2018}, "Marelli", "Linha Prima", "002211"},
    {19, 0, 0, "Cadeiras de diretor (conjunto de 4)", 101, 1, 1, 2, 2, 9800.00, {20, 2, 2018}, "Cavaletti", "Air", "002211"},
    {20, 0, 0, "Armário de aço com 2 portas", 101, 1, 1, 3, 3, 1890.00, {14, 5, 2018}, "Pandin", "AR-200", "003305"},
    {21, 0, 0, "Estantes porta-paletes (conjunto)", 107, 1, 1, 4, 11, 54300.00, {2, 9, 2019}, "Águia Sistemas", "Porta-palete seletivo", "041126"},
    {22, 0, 0, "Sistema ERP - licença perpétua", 301, 1, 1, 3, 3, 180000.00, {1, 3, 2021}, "Sistemas QK", "ERP Industrial", "000977"},
    {23, 0, 0, "Licenças de software de projeto (CAD)", 301, 1, 2, 6, 6, 24600.00, {15, 7, 2022}, "Autodesk", "AutoCAD 2022", "156320"},
    {24, 0, 0, "Subestação elétrica de média tensão", 107, 1, 1, 5, 8, 165000.00, {10, 12, 2018}, "Eletro Paulista", "500 kVA", "008743"},
    {25, 0, 0, "Jogo de paquímetros e micrômetros", 201, 1, 2, 6, 6, 9870.00, {21, 3, 2021}, "Mitutoyo", "Linha 500", "230448"},
    {26, 0, 0, "Gerador a diesel 150 kVA", 102, 1, 1, 5, 8, 189000.00, {6, 6, 2023}, "Stemac", "GTA 150", "071559"},
    {27, 0, 0, "Sala comercial - Av. Norte-Sul, 1200", 105, 2, 4, 8, 10, 720000.00, {18, 5, 2020}, "", "", "000045"},
    {28, 0, 0, "Veículo utilitário Fiat Fiorino", 103, 2, 4, 9, 11, 84990.00, {4, 8, 2021}, "Fiat", "Fiorino Endurance", "402318"},
    {29, 0, 0, "Notebook Lenovo ThinkPad E14", 104, 2, 4, 8, 10, 5890.00, {9, 1, 2023}, "Lenovo", "ThinkPad E14", "771204"},
    {30, 0, 0, "Estações de trabalho do escritório", 101, 2, 4, 8, 10, 23400.00, {19, 5, 2020}, "Marelli", "Linha Vitra", "014420"},
    {31, 0, 0, "Ar-condicionado split 36.000 BTU", 107, 2, 4, 8, 10, 11800.00, {22, 11, 2020}, "Daikin", "Ecoswing", "118930"},
    {32, 0, 0, "Sala comercial - Av. Afonso Pena, 3000", 105, 3, 5, 10, 10, 540000.00, {14, 9, 2022}, "", "", "000312"},
    {33, 0, 0, "Automóvel Volkswagen Virtus", 103, 3, 5, 10, 10, 98900.00, {30, 9, 2022}, "Volkswagen", "Virtus Highline", "551207"},
    {34, 0, 0, "Notebook HP ProBook 440", 104, 3, 5, 10, 10, 6340.00, {5, 10, 2022}, "HP", "ProBook 440 G9", "903318"},
    {35, 0, 0, "Mobiliário da recepção", 101, 3, 5, 10, 10, 14750.00, {10, 10, 2022}, "Marelli", "Linha Prima", "021187"},
    {36, 0, 0, "Projetor multimídia", 104, 3, 5, 10, 10, 4290.00, {10, 10, 2022}, "Epson", "PowerLite E20", "903402"},
    // The part split off the pallet racks (transaction below).
    {37, 0, 0, "Estantes porta-paletes - lote desmembrado", 107, 1, 1, 4, 11, 18100.00, {10, 10, 2022}, "Águia Sistemas", "Porta-palete seletivo", "041126"},
};

enum Tipo : std::uint32_t {
    kBaixaTotal = 5,
    kBaixaParcial = 6,
    kVendaTotal = 7,
    kDesmembramento = 9,
    kTransferencia = 11,
};

// What a transaction changes: destination branch, plant, location, managerial account and
// asset-chart account (0 = unchanged).
struct Transacao {
    int bem;                 // the asset code's number (its record of addition 0)
    std::uint32_t tipo;
    bool ativa;
    Data data;
    int historico;
    const char* complemento;
    double valor;            // the amount the transaction moves (sale price, part written off)
    int filial, planta, local, gerencial;
    int contaPatrimonial = 0;
};

constexpr Transacao kTransacoes[] = {
    {21, kDesmembramento, true, {10, 10, 2022}, 6, "Lote de 10 módulos separado para o depósito\nLaudo 014/2022", 18100.00, 0, 0, 0, 0},
    {11, kTransferencia, false, {14, 11, 2022}, 4, "Transferência cancelada\nVeículo permanece na matriz", 0.0, 2, 4, 8, 0},
    {9, kTransferencia, true, {15, 3, 2023}, 4, "Para a filial Campinas\nNF de remessa 004877", 0.0, 2, 4, 9, 0},
    {23, kTransferencia, true, {1, 7, 2023}, 5, "Licenças passam ao setor de montagem", 0.0, 0, 0, 0, 7},
    {17, kBaixaTotal, true, {31, 8, 2023}, 2, "Laudo técnico 031/2023\nEquipamento sem conserto", 0.0, 0, 0, 0, 0},
    {25, kBaixaParcial, true, {14, 2, 2024}, 2, "Extravio de dois micrômetros\nBO 2024/118", 2100.00, 0, 0, 0, 0},
    {12, kTransferencia, true, {5, 5, 2024}, 4, "Notebook cedido ao financeiro", 0.0, 0, 0, 3, 0},
    {10, kVendaTotal, true, {28, 6, 2024}, 3, "NF de venda 004512\nComprador: Transportes Vale Verde Ltda.", 168000.00, 0, 0, 0, 0},
    // From machinery to installations, under the same managerial account (maintenance).
    {7, kTransferencia, true, {16, 9, 2024}, 4, "Compressor reclassificado como instalação", 0.0, 0, 0, 0, 0, 7},
};

// The asset's flag bit that says it has a transaction of the kind.
std::uint32_t BitDoTipo(std::uint32_t tipo)
{
    switch (tipo) {
    case kBaixaTotal: return 0x40000;
    case kBaixaParcial: return 0x100000;
    case kVendaTotal: return 0x20000;
    case kDesmembramento: return 0x1000;
    case kTransferencia: return 0x400000;
    default: return 0;
    }
}

// Straight-line depreciation of one month, and the month values of an asset.
struct Depreciacao {
    std::int64_t original;
    double taxaMensal;       // fraction of the original value per month

    std::int64_t Acumulada(int meses) const
    {
        const std::int64_t total = std::llround(static_cast<double>(original) * taxaMensal * meses);
        return std::min(total, original);
    }
};

struct Situacao {
    int filial, planta, local, gerencial, contaPatrimonial;
    std::uint32_t atributos = 0;
    std::int64_t dataBaixa = 0;
};

// An active transaction as the month records see it.
struct Evento {
    int idTransacao;
    std::int64_t mes;
    std::uint32_t tipo;
    Situacao depois;
};

// The first year of the account sums' records: the calculation file, the movement items and
// the month calculation records cover the months of this year up to the last month.
constexpr int kAnoCalculos = 2024;

// The calculation records of the account reports, consistent with the month values: per asset
// and month of kAnoCalculos its movement item (special rates server) and its month
// calculation record (asset server), and per Plano Patrimonial account, managerial account,
// branch and month the calculation file's record: c0 value balance, c3 acquisitions, c4 value
// written off, c5 depreciation of the month, c7 accumulated depreciation, c9 depreciation
// written off, c11 residual value.
void SemeiaCalculos(Banco& banco, const std::vector<Situacao>& iniciais,
                    const std::vector<std::vector<Evento>>& eventos, const std::vector<Situacao>& finais)
{
    struct Chave {
        int conta, gerencial, filial;
        std::int64_t mes;
        bool operator<(const Chave& o) const
        {
            return std::tie(conta, gerencial, filial, mes) < std::tie(o.conta, o.gerencial, o.filial, o.mes);
        }
    };
    std::map<Chave, std::array<std::int64_t, 14>> arquivo;
    const std::int64_t primeiroMes = Mes(1, kAnoCalculos);
    const std::int64_t mesFinal = Mes(kMesFinal, kAnoFinal);
    int idMovimento = 0;
    int idCalculo = 0;
    for (std::size_t i = 0; i < std::size(kBens); ++i) {
        const Bem& b = kBens[i];
        const int id = static_cast<int>(i + 1);
        const ContaPatrimonial& conta = ContaDe(EspecieDe(b.especie).contaPatrimonial);
        const Depreciacao depreciacao{Reais(b.valor), conta.taxa / 1200.0};
        const std::int64_t mesAquisicao = Mes(b.aquisicao.mes, b.aquisicao.ano);
        const std::int64_t mesBaixa = finais[i].dataBaixa != 0 ? DmaParaMa(static_cast<WORD>(finais[i].dataBaixa)) : 0;
        for (std::int64_t mes = std::max(primeiroMes, mesAquisicao); mes <= mesFinal; ++mes) {
            if (mesBaixa != 0 && mes > mesBaixa)
                break;
            Situacao antes = iniciais[i];
            Situacao fim = iniciais[i];
            int primeiraBaixa = 0, baixas = 0, primeiraTransferencia = 0, transferencias = 0, transacaoDoMes = 0;
            for (const Evento& e : eventos[i]) {
                if (e.mes < mes)
                    antes = e.depois;
                if (e.mes <= mes)
                    fim = e.depois;
                if (e.mes != mes)
                    continue;
                transacaoDoMes = e.idTransacao;
                if (e.tipo == kBaixaParcial) {
                    primeiraBaixa = primeiraBaixa ? primeiraBaixa : e.idTransacao;
                    ++baixas;
                } else if (e.tipo == kTransferencia) {
                    primeiraTransferencia = primeiraTransferencia ? primeiraTransferencia : e.idTransacao;
                    ++transferencias;
                }
            }
            const int meses = static_cast<int>(mes - mesAquisicao);
            const std::int64_t acumulada = depreciacao.Acumulada(meses + 1);
            const std::int64_t doMes = acumulada - depreciacao.Acumulada(meses);
            banco.Insere("RegMovimentoBem",
                         {{"IdMovimento", ++idMovimento},
                          {"Mes", mes},
                          {"Atributos", std::int64_t{1 | (2 << 1) | (transferencias ? 0x200 : 0) | (baixas ? 0x800 : 0)}},
                          {"IdBem", id},
                          {"Moeda", 0},
                          {"PrimeiraBaixa", primeiraBaixa},
                          {"PrimeiraTransferencia", primeiraTransferencia},
                          {"QuantidadeBaixas", baixas},
                          {"QuantidadeTransferencias", transferencias},
                          {"Filial", fim.filial},
                          {"ContaPatrimonial", fim.contaPatrimonial},
                          {"ContaGerencial", fim.gerencial},
                          {"ContaPatrimonialAnterior", antes.contaPatrimonial},
                          {"ContaGerencialAnterior", antes.gerencial}});
            banco.Insere("RegCalculoBem", {{"IdCalculo", ++idCalculo},
                                           {"Atributos", 1},
                                           {"Moeda", 0},
                                           {"Mes", mes},
                                           {"ContaPatrimonial", fim.contaPatrimonial},
                                           {"ContaGerencial", fim.gerencial},
                                           {"Filial", fim.filial},
                                           {"Valores_0", 0},
                                           {"Valores_1", 0},
                                           {"Valores_2", doMes},
                                           {"Valores_3", acumulada},
                                           {"MesTransacao", transacaoDoMes ? mes : 0},
                                           {"IdTransacao", transacaoDoMes},
                                           {"ContaPatrimonialTransacao", fim.contaPatrimonial},
                                           {"ContaGerencialTransacao", fim.gerencial},
                                           {"FilialTransacao", fim.filial},
                                           {"IdBem", id}});
            auto& c = arquivo[{fim.contaPatrimonial, fim.gerencial, fim.filial, mes}];
            const std::int64_t original = Reais(b.valor);
            if (mes == mesAquisicao)
                c[3] += original;
            c[5] += doMes;
            if (mes == mesBaixa) {
                c[4] += original;
                c[9] += acumulada;
            } else {
                c[0] += original;
                c[7] += acumulada;
                c[11] += original - acumulada;
            }
        }
    }
    for (const auto& [chave, c] : arquivo) {
        banco.Insere("RegCalculoMensal", {{"ContaPatrimonial", chave.conta},
                                          {"ContaGerencial", chave.gerencial},
                                          {"Filial", chave.filial},
                                          {"Mes", chave.mes},
                                          {"Valores_0", c[0]},
                                          {"Valores_3", c[3]},
                                          {"Valores_4", c[4]},
                                          {"Valores_5", c[5]},
                                          {"Valores_7", c[7]},
                                          {"Valores_9", c[9]},
                                          {"Valores_11", c[11]}});
    }
}

// The ledgers' months: March to May 2023 (an entry in April, a transfer between branches in
// March). Their records of the calculation file hold the cells as the ledgers read them: c0
// the corrected value, c7 the accumulated depreciation, c9 the depreciation of the month.
constexpr int kAnoRazao = 2023;
constexpr int kPrimeiroMesRazao = 3;
constexpr int kUltimoMesRazao = 5;

// The ids of the asset server's entry records follow those of its month calculation records.
constexpr int kPrimeiraEntrada = 900001;

// Per asset its entry (the acquisition, value base VO), and per account, managerial account,
// branch and month of the ledgers' months the calculation file's record.
void SemeiaRazao(Banco& banco, const std::vector<Situacao>& iniciais, const std::vector<std::vector<Evento>>& eventos,
                 const std::vector<Situacao>& finais)
{
    struct Chave {
        int conta, gerencial, filial;
        std::int64_t mes;
        bool operator<(const Chave& o) const
        {
            return std::tie(conta, gerencial, filial, mes) < std::tie(o.conta, o.gerencial, o.filial, o.mes);
        }
    };
    std::map<Chave, std::array<std::int64_t, 14>> arquivo;
    for (std::size_t i = 0; i < std::size(kBens); ++i) {
        const Bem& b = kBens[i];
        const int id = static_cast<int>(i + 1);
        const ContaPatrimonial& conta = ContaDe(EspecieDe(b.especie).contaPatrimonial);
        const Depreciacao depreciacao{Reais(b.valor), conta.taxa / 1200.0};
        const std::int64_t mesAquisicao = Mes(b.aquisicao.mes, b.aquisicao.ano);
        banco.Insere("RegEntradaBem", {{"IdCalculo", kPrimeiraEntrada + static_cast<int>(i)},
                                       {"Mes", mesAquisicao},
                                       {"Data", Dia(b.aquisicao.dia, b.aquisicao.mes, b.aquisicao.ano)},
                                       {"Tipo", 0},
                                       {"Filial", iniciais[i].filial},
                                       {"ContaPatrimonial", iniciais[i].contaPatrimonial},
                                       {"ContaGerencial", iniciais[i].gerencial},
                                       {"Valores_0", Reais(b.valor)},
                                       {"IdBem", id}});
        const std::int64_t mesBaixa = finais[i].dataBaixa != 0 ? DmaParaMa(static_cast<WORD>(finais[i].dataBaixa)) : 0;
        for (int m = kPrimeiroMesRazao; m <= kUltimoMesRazao; ++m) {
            const std::int64_t mes = Mes(m, kAnoRazao);
            if (mes < mesAquisicao || (mesBaixa != 0 && mes >= mesBaixa))
                continue;
            Situacao fim = iniciais[i];
            for (const Evento& e : eventos[i])
                if (e.mes <= mes)
                    fim = e.depois;
            const int meses = static_cast<int>(mes - mesAquisicao);
            const std::int64_t acumulada = depreciacao.Acumulada(meses + 1);
            auto& c = arquivo[{fim.contaPatrimonial, fim.gerencial, fim.filial, mes}];
            c[0] += Reais(b.valor);
            c[7] += acumulada;
            c[9] += acumulada - depreciacao.Acumulada(meses);
        }
    }
    for (const auto& [chave, c] : arquivo)
        banco.Insere("RegCalculoMensal", {{"ContaPatrimonial", chave.conta},
                                          {"ContaGerencial", chave.gerencial},
                                          {"Filial", chave.filial},
                                          {"Mes", chave.mes},
                                          {"Valores_0", c[0]},
                                          {"Valores_7", c[7]},
                                          {"Valores_9", c[9]}});
}

// The company's correction index (the properties' "UFIR"): one value on the first day of
// each month from 2022 to the last month, growing 0.4% a month.
void SemeiaIndice(Banco& banco)
{
    double valor = 1.0;
    for (int ano = 2022; ano <= kAnoFinal; ++ano) {
        for (int mes = 1; mes <= 12 && (ano < kAnoFinal || mes <= kMesFinal); ++mes) {
            banco.Insere("ValorIndiceMoeda", {{"Indice", "UFIR"}, {"Dia", Dia(1, mes, ano)}, {"Valor", Reais(valor)}});
            valor *= 1.004;
        }
    }
}

// The currencies the currency report converts into: the dollar and the euro day by day from
// 2015 (the oldest acquisitions) through 2025, each a fixed number of ten-thousandths up a day.
void SemeiaMoedas(Banco& banco)
{
    struct Moeda {
        const char* nome;
        double inicial;
        std::int64_t passo;   // ten-thousandths a day
    };
    constexpr Moeda kMoedas[] = {{"DOLAR", 2.65, 3}, {"EURO", 3.05, 4}};
    const std::int64_t primeiro = Dia(1, 1, 2015);
    const std::int64_t ultimo = Dia(31, 12, 2025);
    for (const Moeda& m : kMoedas)
        for (std::int64_t dia = primeiro; dia <= ultimo; ++dia)
            banco.Insere("ValorIndiceMoeda", {{"Indice", std::string(m.nome)},
                                              {"Dia", dia},
                                              {"Valor", Reais(m.inicial) + (dia - primeiro) * m.passo}});
}

void SemeiaBens(Banco& banco)
{
    const std::int64_t mesFinal = Mes(kMesFinal, kAnoFinal);

    // Ids follow the list: an asset's additions come right after it.
    std::map<int, int> idDoBem;   // code number -> id of its record of addition 0
    std::vector<Situacao> situacoes;
    for (std::size_t i = 0; i < std::size(kBens); ++i) {
        const Bem& b = kBens[i];
        if (b.adicao == 0)
            idDoBem[b.numero] = static_cast<int>(i + 1);
        situacoes.push_back({b.filial, b.planta, b.local, b.gerencial, EspecieDe(b.especie).contaPatrimonial});
    }

    const std::vector<Situacao> iniciais = situacoes;
    std::vector<std::vector<Evento>> eventos(situacoes.size());

    // Transactions, and what they leave in the asset records.
    int idTransacao = 0;
    for (const Transacao& t : kTransacoes) {
        const int id = idDoBem.at(t.bem);
        Situacao& antes = situacoes[id - 1];
        Situacao depois = antes;
        std::uint32_t atributos = (t.tipo << 1) | (t.ativa ? 1u : 0u);
        if (t.tipo == kTransferencia) {
            if (t.filial && t.filial != antes.filial) {
                depois.filial = t.filial;
                atributos |= 0x10000;
            }
            // A plant transfer carries both plant bits: readers take either as "plant".
            if (t.planta && t.planta != antes.planta) {
                depois.planta = t.planta;
                atributos |= 0x800 | 0x20000;
            }
            if (t.local && t.local != antes.local) {
                depois.local = t.local;
                atributos |= 0x40000;
            }
            if (t.gerencial && t.gerencial != antes.gerencial) {
                depois.gerencial = t.gerencial;
                atributos |= 0x400;
            }
            if (t.contaPatrimonial && t.contaPatrimonial != antes.contaPatrimonial) {
                depois.contaPatrimonial = t.contaPatrimonial;
                atributos |= 0x200;
            }
        }
        const Bem& b = kBens[id - 1];
        const ContaPatrimonial& conta = ContaDe(antes.contaPatrimonial);
        const Depreciacao depreciacao{Reais(b.valor), conta.taxa / 1200.0};
        const int meses = static_cast<int>(Mes(t.data.mes, t.data.ano) - Mes(b.aquisicao.mes, b.aquisicao.ano));
        const std::int64_t dia = Dia(t.data.dia, t.data.mes, t.data.ano);
        banco.Insere("RegTransacao", {{"IdTransacao", ++idTransacao},
                                      {"Data", dia},
                                      {"Atributos", atributos},
                                      {"IdBem", id},
                                      {"FilialOrigem", antes.filial},
                                      {"ContaPatrimonialOrigem", antes.contaPatrimonial},
                                      {"ContaGerencialOrigem", antes.gerencial},
                                      {"PlantaOrigem", antes.planta},
                                      {"LocalOrigem", antes.local},
                                      {"FilialDestino", depois.filial},
                                      {"ContaPatrimonialDestino", depois.contaPatrimonial},
                                      {"ContaGerencialDestino", depois.gerencial},
                                      {"PlantaDestino", depois.planta},
                                      {"LocalDestino", depois.local},
                                      {"Var1511", 1.0},
                                      {"Historico", t.historico},
                                      {"Complemento", t.complemento},
                                      {"Var1514", "NF"},
                                      {"Var1515", "1"},
                                      {"Montantes_0", Reais(b.valor)},
                                      {"Montantes_1", depreciacao.Acumulada(meses)},
                                      {"Montantes_2", Reais(t.valor)},
                                      {"Valores_0", Reais(b.valor) - depreciacao.Acumulada(meses)}});
        if (!t.ativa)
            continue;
        depois.atributos = antes.atributos | BitDoTipo(t.tipo);
        if (t.tipo == kBaixaTotal || t.tipo == kVendaTotal)
            depois.dataBaixa = dia;
        antes = depois;
        eventos[id - 1].push_back({idTransacao, Mes(t.data.mes, t.data.ano), t.tipo, depois});
    }

    for (std::size_t i = 0; i < std::size(kBens); ++i) {
        const Bem& b = kBens[i];
        const int id = static_cast<int>(i + 1);
        const Situacao& agora = situacoes[i];
        const ContaPatrimonial& conta = ContaDe(EspecieDe(b.especie).contaPatrimonial);
        const Depreciacao depreciacao{Reais(b.valor), conta.taxa / 1200.0};
        const std::int64_t mesAquisicao = Mes(b.aquisicao.mes, b.aquisicao.ano);
        const std::int64_t ultimoMes = agora.dataBaixa != 0 ? DmaParaMa(static_cast<WORD>(agora.dataBaixa)) : mesFinal;

        const std::string codigo = ComZeros(b.numero, 6);
        const std::string plaqueta = "PT-" + ComZeros(1000 + id, 5);
        const std::int64_t acumulada = depreciacao.Acumulada(static_cast<int>(ultimoMes - mesAquisicao));
        banco.Insere("RegBem", {{"IdBem", id},
                                {"Atributos", agora.atributos | 1u},   // bit 0: an active record
                                {"CodBem", codigo},
                                {"Especie", b.especie},
                                {"Tipo", 0},   // "Imobilizado", value base VO
                                {"Adicao", b.adicao},
                                {"Plaqueta", plaqueta},
                                {"IdPrincipal", b.principal ? idDoBem.at(b.principal) : 0},
                                {"Filial", agora.filial},
                                {"ContaPatrimonial", agora.contaPatrimonial},
                                {"ContaGerencial", agora.gerencial},
                                {"Planta", agora.planta},
                                {"Local", agora.local},
                                {"DataAquisicao", Dia(b.aquisicao.dia, b.aquisicao.mes, b.aquisicao.ano)},
                                {"DataBaixa", agora.dataBaixa},
                                {"Quantidade", 1.0},
                                {"Descricao", b.descricao},
                                {"Complemento", std::string(b.notaFiscal) + "\n" + b.marca},
                                {"Historico", b.adicao == 0 ? 1 : 7},
                                {"DataInicioUso", Dia(b.aquisicao.dia, b.aquisicao.mes, b.aquisicao.ano)},
                                {"Vinculo", 0},
                                {"NotaFiscal", b.notaFiscal},
                                {"ModeloDocumento", "55"},
                                {"Serie", "1"},
                                {"Marca", b.marca},
                                {"Modelo", b.modelo},
                                {"Ano", b.aquisicao.ano},
                                {"ValoresProprios_0", Reais(b.valor)},
                                {"Taxa", static_cast<double>(conta.taxa)},
                                {"SegundaFilial", agora.filial},
                                {"ContaPatrimonialInclusao", EspecieDe(b.especie).contaPatrimonial},
                                {"ContaGerencialInclusao", b.gerencial},
                                {"ChaveTextos", id},
                                {"Residual_0", Reais(b.valor) - acumulada},
                                {"Residual_1", acumulada},
                                {"IndicadorCredito", 0xFFFF},
                                {"MesPisCofins", 0}});

        // The month values from the acquisition month to the last month (or the write-off).
        for (std::int64_t mes = mesAquisicao; mes <= ultimoMes; ++mes) {
            const int meses = static_cast<int>(mes - mesAquisicao);
            const std::int64_t ate = depreciacao.Acumulada(meses + 1);
            const std::int64_t doMes = ate - depreciacao.Acumulada(meses);
            banco.Insere("RegValoresCalculados", {{"IdBem", id},
                                                  {"Mes", mes},
                                                  {"Var1070", Reais(b.valor)},
                                                  {"Var1071", ate},
                                                  {"Var1072", doMes},
                                                  {"Var1073", Reais(b.valor) - ate},
                                                  {"Var1074", Reais(b.valor)},
                                                  {"Var1087", std::llround(conta.taxa * 10000.0)}});
        }
    }
    SemeiaCalculos(banco, iniciais, eventos, situacoes);
    SemeiaRazao(banco, iniciais, eventos, situacoes);
}

// ---- The third level of the hierarchies (reports 11 and 12) -----------------------------------

// A CNC cell under the machining hall ("01.01.01") and under the machining line ("02.01.01"),
// each with a requester, and its assets: a lathe with its AD record (value base 1, the same
// code), a robot sold in part in 2024 and a fixture merged into the robot in 2024. They are
// kept out of the calculation file, the movement items and the month calculation records, so
// the account reports print as before.
void SemeiaNiveis(Banco& banco)
{
    banco.Insere("RegRequerente", {{"IdRequerente", 6},
                                   {"Var1353", "Paulo Henrique Ramos"},
                                   {"Var1357", "(11) 3641-2290"},
                                   {"Var1354", "Líder da Célula CNC"}});
    banco.Insere("ItemPlantaLocal", {{"Tipo", 0}, {"Numero", 6}, {"Codigo", "01.01.01"}, {"CodigoProprio", "SP-CNC"},
                                     {"Descricao", "Célula de Usinagem CNC"}, {"IdRequerente", 6},
                                     {"IdLocalizacao", 0}, {"Id", 6}});
    banco.Insere("ItemPlantaLocal", {{"Tipo", 1}, {"Numero", 11}, {"Codigo", "02.01.01"}, {"CodigoProprio", "CNC-1"},
                                     {"Descricao", "Célula CNC 1"}, {"IdRequerente", 6}, {"IdLocalizacao", 1},
                                     {"Id", 11}});

    struct Registro {
        int id;
        const char* codigo;
        int tipoValor;          // 0 VO, 1 AD
        const char* descricao;
        double valor;
        Data aquisicao;
        std::uint32_t atributos;   // the kinds of its transactions
    };
    // Their ids follow the demo's assets.
    const int base = static_cast<int>(std::size(kBens));
    const Registro registros[] = {
        {base + 1, "000038", 0, "Centro de torneamento Index B400", 455000.00, {10, 5, 2023}, 0},
        {base + 2, "000038", 1, "Centro de torneamento Index B400 - AD", 45500.00, {10, 5, 2023}, 0},
        {base + 3, "000039", 0, "Robô de alimentação ABB IRB 1300", 264000.00, {1, 8, 2022}, 0x200000 | 0x800},
        {base + 4, "000040", 0, "Dispositivo de fixação hidráulico", 18400.00, {1, 8, 2022}, 0x800},
    };
    const ContaPatrimonial& conta = ContaDe(EspecieDe(102).contaPatrimonial);
    const std::int64_t mesFinal = Mes(kMesFinal, kAnoFinal);
    for (const Registro& r : registros) {
        const Depreciacao depreciacao{Reais(r.valor), conta.taxa / 1200.0};
        const std::int64_t mesAquisicao = Mes(r.aquisicao.mes, r.aquisicao.ano);
        const std::int64_t dia = Dia(r.aquisicao.dia, r.aquisicao.mes, r.aquisicao.ano);
        banco.Insere("RegBem", {{"IdBem", r.id},
                                {"Atributos", std::int64_t{r.atributos | 1u}},
                                {"CodBem", r.codigo},
                                {"Especie", 102},
                                {"Tipo", r.tipoValor << 8},
                                {"Adicao", 0},
                                {"Plaqueta", "PT-0" + std::to_string(1000 + r.id)},
                                {"Filial", 1},
                                {"ContaPatrimonial", conta.id},
                                {"ContaGerencial", 6},
                                {"Planta", 6},
                                {"Local", 11},
                                {"DataAquisicao", dia},
                                {"Quantidade", 1.0},
                                {"Descricao", r.descricao},
                                {"Complemento", std::string("NF ") + std::to_string(7000 + r.id)},
                                {"Historico", 1},
                                {"DataInicioUso", dia},
                                {"ValoresProprios_0", Reais(r.valor)},
                                {"Taxa", static_cast<double>(conta.taxa)},
                                {"SegundaFilial", 1},
                                {"ContaPatrimonialInclusao", conta.id},
                                {"ContaGerencialInclusao", 6},
                                {"ChaveTextos", r.id},
                                {"IndicadorCredito", 0xFFFF}});
        for (std::int64_t mes = mesAquisicao; mes <= mesFinal; ++mes) {
            const int meses = static_cast<int>(mes - mesAquisicao);
            const std::int64_t ate = depreciacao.Acumulada(meses + 1);
            banco.Insere("RegValoresCalculados", {{"IdBem", r.id},
                                                  {"Mes", mes},
                                                  {"Var1070", Reais(r.valor)},
                                                  {"Var1071", ate},
                                                  {"Var1072", ate - depreciacao.Acumulada(meses)},
                                                  {"Var1073", Reais(r.valor) - ate},
                                                  {"Var1074", Reais(r.valor)},
                                                  {"Var1087", std::llround(conta.taxa * 10000.0)}});
        }
    }

    // A partial sale of the robot and the merge of the fixture into it, both of 2024.
    struct Movimento {
        int bem;
        std::uint32_t tipo;
        Data data;
        int historico;
        const char* complemento;
        double valor;
    };
    const Movimento movimentos[] = {
        {base + 3, 8, {12, 9, 2024}, 3, "Venda da garra reserva\nNF de venda 004790", 21000.00},
        {base + 4, 10, {30, 10, 2024}, 7, "Dispositivo incorporado ao robô", 18400.00},
        {base + 3, 10, {30, 10, 2024}, 7, "Recebe o dispositivo de fixação", 18400.00},
    };
    // Their ids follow those of the demo's transactions.
    auto id = static_cast<std::int64_t>(std::size(kTransacoes));
    for (const Movimento& m : movimentos) {
        banco.Insere("RegTransacao", {{"IdTransacao", ++id},
                                      {"Data", Dia(m.data.dia, m.data.mes, m.data.ano)},
                                      {"Atributos", std::int64_t{(m.tipo << 1) | 1u}},
                                      {"IdBem", m.bem},
                                      {"FilialOrigem", 1},
                                      {"ContaPatrimonialOrigem", conta.id},
                                      {"ContaGerencialOrigem", 6},
                                      {"PlantaOrigem", 6},
                                      {"LocalOrigem", 11},
                                      {"FilialDestino", 1},
                                      {"ContaPatrimonialDestino", conta.id},
                                      {"ContaGerencialDestino", 6},
                                      {"PlantaDestino", 6},
                                      {"LocalDestino", 11},
                                      {"Historico", m.historico},
                                      {"Complemento", m.complemento},
                                      {"Montantes_0", Reais(m.valor)},
                                      {"Montantes_2", Reais(m.valor)},
                                      {"Valores_0", Reais(m.valor)}});
    }
}

// ---- The asset card and the assets with agregados (reports 19 and 6) --------------------------

// Assets bought in 2025, after the demo's last calculated month: the listings of December 2024
// (and the loader's reports of earlier months) leave them out. An injection moulding machine
// with two partial write-offs in March and a partial sale in May, and its month values of 2025
// (the demo's card); a bottling line with two agregados, which come before it so that the
// agregados report can start at the first of them. Their ids follow the third level's assets.
void SemeiaFichaAgregados(Banco& banco)
{
    const int ficha = static_cast<int>(std::size(kBens)) + 5;   // after the third level's four
    if (ficha != qk::demo::kBemFichaDemo || ficha + 1 != qk::demo::kPrimeiroAgregadoDemo)
        throw std::runtime_error("os ids da ficha e dos agregados da demonstração mudaram");
    const ContaPatrimonial& conta = ContaDe(EspecieDe(102).contaPatrimonial);

    struct Registro {
        int id;
        const char* codigo;
        const char* descricao;
        double valor;
        Data aquisicao;
        int principal;           // id of its principal (0 = none)
        int planta, local, gerencial;
        std::uint32_t atributos;   // the kinds of its transactions
    };
    const Registro registros[] = {
        {ficha, "000041", "Injetora de plásticos Romi EN 250", 480000.00, {10, 1, 2025}, 0, 2, 6, 6,
         0x100000 | 0x200000},
        {ficha + 1, "000042", "Esteira transportadora modular", 38500.00, {3, 2, 2025}, ficha + 3, 3, 7, 7, 0},
        {ficha + 2, "000043", "Rotuladora automática", 52300.00, {3, 2, 2025}, ficha + 3, 3, 7, 7, 0},
        {ficha + 3, "000044", "Linha de envase automática", 615000.00, {3, 2, 2025}, 0, 3, 7, 7, 0},
    };
    for (const Registro& r : registros) {
        const std::int64_t dia = Dia(r.aquisicao.dia, r.aquisicao.mes, r.aquisicao.ano);
        banco.Insere("RegBem", {{"IdBem", r.id},
                                {"Atributos", std::int64_t{r.atributos | 1u}},
                                {"CodBem", r.codigo},
                                {"Especie", 102},
                                {"Tipo", 0},
                                {"Adicao", 0},
                                {"Plaqueta", "PT-0" + std::to_string(1000 + r.id)},
                                {"IdPrincipal", r.principal},
                                {"Filial", 1},
                                {"ContaPatrimonial", conta.id},
                                {"ContaGerencial", r.gerencial},
                                {"Planta", r.planta},
                                {"Local", r.local},
                                {"DataAquisicao", dia},
                                {"Quantidade", 1.0},
                                {"Descricao", r.descricao},
                                {"Complemento", std::string("NF ") + std::to_string(9000 + r.id)},
                                {"Historico", 1},
                                {"DataInicioUso", dia},
                                {"ValoresProprios_0", Reais(r.valor)},
                                {"Taxa", static_cast<double>(conta.taxa)},
                                {"SegundaFilial", 1},
                                {"ContaPatrimonialInclusao", conta.id},
                                {"ContaGerencialInclusao", r.gerencial},
                                {"ChaveTextos", r.id},
                                {"IndicadorCredito", 0xFFFF}});
    }

    // The machine's write-offs and sale: the value of the part (+324), its depreciation (+332),
    // its residual value (+412) and, for the sale, its price (+468).
    struct Movimento {
        std::uint32_t tipo;
        Data data;
        int historico;
        const char* complemento;
        double valor, depreciacao, preco;
    };
    const Movimento movimentos[] = {
        {kBaixaParcial, {14, 3, 2025}, 2, "Molde danificado\nLaudo técnico 007/2025", 24000.00, 400.00, 0.0},
        {kBaixaParcial, {28, 3, 2025}, 2, "Extravio de periférico\nBO 2025/031", 6000.00, 100.00, 0.0},
        {8, {20, 5, 2025}, 3, "Venda do alimentador\nNF de venda 005102", 30000.00, 1300.00, 35000.00},
    };
    const std::int64_t primeiraTransacao =
        static_cast<std::int64_t>(std::size(kTransacoes)) + 4;   // after the third level's three
    std::int64_t idTransacao = primeiraTransacao - 1;
    for (const Movimento& m : movimentos) {
        banco.Insere("RegTransacao", {{"IdTransacao", ++idTransacao},
                                      {"Data", Dia(m.data.dia, m.data.mes, m.data.ano)},
                                      {"Atributos", std::int64_t{(m.tipo << 1) | 1u}},
                                      {"IdBem", ficha},
                                      {"FilialOrigem", 1},
                                      {"ContaPatrimonialOrigem", conta.id},
                                      {"ContaGerencialOrigem", 6},
                                      {"PlantaOrigem", 2},
                                      {"LocalOrigem", 6},
                                      {"FilialDestino", 1},
                                      {"ContaPatrimonialDestino", conta.id},
                                      {"ContaGerencialDestino", 6},
                                      {"PlantaDestino", 2},
                                      {"LocalDestino", 6},
                                      {"Historico", m.historico},
                                      {"Complemento", m.complemento},
                                      {"Montantes_0", Reais(m.valor)},
                                      {"Montantes_1", Reais(m.depreciacao)},
                                      {"Montantes_2", 0},
                                      {"Valores_6", Reais(m.valor - m.depreciacao)},
                                      {"Valores_13", Reais(m.preco)}});
    }

    // The machine's months of 2025: its value less what left it, a tenth of it a year as the
    // depreciation of the month (1072 and 1087), the accumulated depreciation less that of the
    // parts that left (1075) and the residual value (1073).
    std::int64_t valor = Reais(480000.00);
    std::int64_t acumulada = 0;
    for (int mes = 1; mes <= 12; ++mes) {
        for (const Movimento& m : movimentos)
            if (m.data.mes == mes && m.data.ano == 2025) {
                valor -= Reais(m.valor);
                acumulada -= Reais(m.depreciacao);
            }
        const std::int64_t doMes = valor / 120;
        acumulada += doMes;
        banco.Insere("RegValoresCalculados", {{"IdBem", ficha},
                                              {"Mes", Mes(mes, 2025)},
                                              {"Var1070", valor},
                                              {"Var1071", valor},
                                              {"Var1072", doMes},
                                              {"Var1073", valor - acumulada},
                                              {"Var1074", valor},
                                              {"Var1075", acumulada},
                                              {"Var1087", doMes}});
    }

    // The UFIR index that the properties name, day by day through 2025 (after its monthly values,
    // which the ledgers read): 1,2000 on the first day, one ten-thousandth more each day.
    const std::int64_t primeiro = Dia(1, 1, 2025);
    const std::int64_t ultimo = Dia(31, 12, 2025);
    for (std::int64_t dia = primeiro; dia <= ultimo; ++dia)
        banco.Insere("ValorIndiceMoeda", {{"Indice", std::string("UFIR")},
                                          {"Dia", dia},
                                          {"Valor", Reais(1.2) + (dia - primeiro)}});
}

// ---- Special rates and the default index series ------------------------------------------------

// The lathe (asset 5) carries special rates of its own from 2023 and 2024; the asset-chart
// account of the notebooks (that of asset 16) carries special rates for all its assets from
// July 2024. A rate record names its owner by id alone: the account's id is not the lathe's.
void SemeiaTaxasEspeciais(Banco& banco)
{
    banco.Executa("UPDATE RegBem SET Atributos = Atributos | 8388608 WHERE IdBem = 5");
    banco.Executa("UPDATE RegContaPatrimonial SET Atributos = Atributos | 2 WHERE IdConta = "
                  "(SELECT ContaPatrimonial FROM RegBem WHERE IdBem = 16)");
    const auto taxa = [&](int id, std::int64_t mes, const std::string& dono, double t1, double t2, double t3) {
        banco.Executa("INSERT INTO RegTaxaEspecial (IdTaxa, Mes, Atributos, IdDono, Taxa1, Taxa2, Taxa3, Taxa4) "
                      "VALUES (" + std::to_string(id) + ", " + std::to_string(mes) + ", 1024, " + dono + ", " +
                      std::to_string(t1) + ", " + std::to_string(t2) + ", " + std::to_string(t3) + ", 0)");
    };
    taxa(1, Mes(1, 2023), "5", 25.0, 37.5, 50.0);
    taxa(2, Mes(1, 2024), "5", 30.0, 45.0, 60.0);
    taxa(3, Mes(7, 2024), "(SELECT ContaPatrimonial FROM RegBem WHERE IdBem = 16)", 40.0, 60.0, 80.0);
}

// The default index series (no name) that the asset listings read: its value on the last day of
// each month from December 2023 to December 2024, 0.4 % up each month from 1,0000.
void SemeiaIndices(Banco& banco)
{
    double valor = 1.0;
    for (int i = 0; i <= 12; ++i) {
        const int mes = i == 0 ? 12 : i;
        const int ano = i == 0 ? 2023 : 2024;
        const std::int64_t mesNumero = Mes(mes, ano);
        const WORD competencia = static_cast<WORD>(mesNumero);
        banco.Insere("ValorIndiceMoeda", {{"Indice", std::string()},
                                          {"Dia", std::int64_t{DiaDoMesEmDma(31, &competencia)}},
                                          {"Valor", Reais(valor)}});
        valor *= 1.004;
    }
}

// ---- PIS/COFINS ---------------------------------------------------------------------------------

// Machines and measuring tools take PIS/COFINS credits in 12 months on the value of
// acquisition (base 1, group "04 - Máquinas", home market, production, CST 50); two of them
// changed attributes since (their history items), one of which no longer counts.
void SemeiaPisCofins(Banco& banco)
{
    banco.Executa("UPDATE RegBem SET IndicadorCredito = 2, BaseCredito = 1, GrupoBem = 3, OrigemBem = 0, "
                  "UtilizacaoBem = 0, CstPis = 0, CstCofins = 0, TaxaPisCofins1 = 1.65, TaxaPisCofins2 = 7.6, "
                  "MesesCredito = 12 WHERE Especie IN (102, 201)");
    const std::int64_t desde = Mes(1, 2023);
    banco.Executa("UPDATE RegBem SET MesPisCofins = " + std::to_string(desde) +
                  " WHERE IdBem IN (5, 6) AND Adicao = 0");
    struct Item {
        int bem, ordem, indicador, meses;
        std::int64_t mes;
        const char* excluido;
    };
    const Item itens[] = {
        {5, 1, 0, 0, Mes(1, 2023), "n"},    // by depreciation from January 2023
        {5, 2, 4, 48, Mes(7, 2024), "n"},   // 48 months from July 2024
        {6, 1, 3, 24, Mes(3, 2024), "s"},   // a change later cancelled
        {6, 2, 2, 12, Mes(9, 2024), "n"},
    };
    for (const Item& i : itens)
        banco.Insere("ItemHistoricoPisCofins", {{"ChaveBem", i.bem},
                                                {"Ordem", i.ordem},
                                                {"IndicadorCredito", i.indicador},
                                                {"BaseCredito", 1},
                                                {"GrupoBem", 3},
                                                {"TaxaPisCofins1", 1.65},
                                                {"TaxaPisCofins2", 7.6},
                                                {"MesesCredito", i.meses},
                                                {"Mes", i.mes},
                                                {"Excluido", i.excluido}});

    // The credits of December 2024: by depreciation (first kind) for the assets in use, and
    // by acquisition value (second kind) for those acquired in 2024 or later additions.
    const std::string mes = std::to_string(Mes(kMesFinal, kAnoFinal));
    const std::string conta = "(SELECT p.IdContaContabil FROM RegContaPatrimonial p WHERE p.IdConta = "
                              "RegBem.ContaPatrimonial)";
    banco.Executa(
        "INSERT INTO RegCreditoPisCofins346 (MesCalculo, Ordem, Campo0, Var10039, Var10011, Var10040, Var10041, "
        "Var10042, CodigoPis, Pis16, TaxaPis, Pis48, CodigoCofins, Cofins16, TaxaCofins, Cofins48, ContaContabil, "
        "ContaGerencial, Descricao, Filial) "
        "SELECT " + mes + ", IdBem, 9, 1, 0, 1, ValoresProprios_0 / 10000.0, Residual_1 / 10000.0, 50, "
        "round(ValoresProprios_0 / 10000.0 * Taxa / 1200.0, 2), 1.65, "
        "round(ValoresProprios_0 / 10000.0 * Taxa / 1200.0 * 0.0165, 2), 50, "
        "round(ValoresProprios_0 / 10000.0 * Taxa / 1200.0, 2), 7.6, "
        "round(ValoresProprios_0 / 10000.0 * Taxa / 1200.0 * 0.076, 2), " + conta + ", ContaGerencial, Descricao, "
        "Filial FROM RegBem WHERE IndicadorCredito <> 65535 AND DataBaixa = 0 AND Adicao = 0 ORDER BY IdBem");
    banco.Executa(
        "INSERT INTO RegCreditoPisCofins358 (MesCalculo, Ordem, Campo0, Var10039, Var10011, Var10040, Mes, "
        "Var10041, Var10042, Var10046, CodigoPis, Pis16, TaxaPis, Pis48, CodigoCofins, Cofins16, TaxaCofins, "
        "Cofins48, ContaContabil, ContaGerencial, Descricao, Filial) "
        "SELECT " + mes + ", IdBem, 10, 2, 1, 12, " + mes + ", ValoresProprios_0 / 10000.0, "
        "round(ValoresProprios_0 / 10000.0 / 12, 2), 12, 50, round(ValoresProprios_0 / 10000.0 / 12, 2), 1.65, "
        "round(ValoresProprios_0 / 10000.0 / 12 * 0.0165, 2), 50, round(ValoresProprios_0 / 10000.0 / 12, 2), 7.6, "
        "round(ValoresProprios_0 / 10000.0 / 12 * 0.076, 2), " + conta + ", ContaGerencial, Descricao, Filial "
        "FROM RegBem WHERE IndicadorCredito <> 65535 AND Adicao > 0 ORDER BY IdBem");
}

// ---- Asset codes of several records (the grouped chart-level listings) -----------------------

// Moulds bought in 2025 (after the demo's last calculated month, so the listings of December
// 2024 leave them out), each code with records of several value bases: a code with its VO, AD
// and LT records, the LT one of credit nature (a group subtracts it; NaturezasAgrupados marks
// it once the audit's data gave every asset its debit account's nature); a code without a VO
// record; two codes that differ only in letter case, the second in branch 2 under the tools
// species. Their month values run to December 2025; their own values hold December 2025's.
// Their ids follow the agregados'; the grouped requests choose them by code range.
struct RegistroAgrupado {
    const char* codigo;
    int tipoValor;             // 0 VO, 1 AD, 2 LT
    bool credito;              // of credit nature in the debit account
    const char* descricao;
    double valor;
    int especie, filial, planta, local, gerencial;
    Data aquisicao;
};
const RegistroAgrupado kRegistrosAgrupados[] = {
    {"MOLDE-01", 0, false, "Molde de injeção para tampas", 120000.00, 102, 1, 2, 6, 6, {6, 2, 2025}},
    {"MOLDE-01", 1, false, "Molde de injeção para tampas - cavidades extras", 15000.00, 102, 1, 2, 6, 6, {6, 2, 2025}},
    {"MOLDE-01", 2, true, "Molde de injeção para tampas - laudo técnico", 8000.00, 102, 1, 2, 6, 6, {6, 2, 2025}},
    {"MOLDE-02", 1, false, "Molde de sopro para frascos - adição", 22000.00, 102, 1, 2, 6, 6, {14, 4, 2025}},
    {"MOLDE-02", 2, false, "Molde de sopro para frascos - laudo técnico", 3000.00, 102, 1, 2, 6, 6, {14, 4, 2025}},
    {"MOLDE-03", 0, false, "Molde de extrusão de perfis", 64000.00, 102, 1, 2, 6, 6, {3, 6, 2025}},
    {"Molde-03", 0, false, "Calibrador do molde de extrusão", 41000.00, 201, 2, 4, 8, 10, {3, 6, 2025}},
    {"Molde-03", 1, false, "Calibrador do molde de extrusão - adição", 5000.00, 201, 2, 4, 8, 10, {3, 6, 2025}},
};

void SemeiaAgrupados(Banco& banco)
{
    const int primeiro = static_cast<int>(std::size(kBens)) + 9;   // after the card and the agregados
    const auto& registros = kRegistrosAgrupados;
    if (primeiro != qk::demo::kPrimeiroAgrupadoDemo ||
        primeiro + static_cast<int>(std::size(registros)) - 1 != qk::demo::kUltimoAgrupadoDemo)
        throw std::runtime_error("os ids dos bens agrupados da demonstração mudaram");
    const std::int64_t mesFinal = Mes(12, 2025);
    int id = primeiro;
    for (const RegistroAgrupado& r : registros) {
        const ContaPatrimonial& conta = ContaDe(EspecieDe(r.especie).contaPatrimonial);
        const Depreciacao depreciacao{Reais(r.valor), conta.taxa / 1200.0};
        const std::int64_t mesAquisicao = Mes(r.aquisicao.mes, r.aquisicao.ano);
        const std::int64_t dia = Dia(r.aquisicao.dia, r.aquisicao.mes, r.aquisicao.ano);
        const std::int64_t acumulada = depreciacao.Acumulada(static_cast<int>(mesFinal - mesAquisicao + 1));
        banco.Insere("RegBem", {{"IdBem", id},
                                {"Atributos", 1},
                                {"CodBem", r.codigo},
                                {"Especie", r.especie},
                                {"Tipo", r.tipoValor << 8},
                                {"Adicao", 0},
                                {"Plaqueta", "PT-0" + std::to_string(1000 + id)},
                                {"Filial", r.filial},
                                {"ContaPatrimonial", conta.id},
                                {"ContaGerencial", r.gerencial},
                                {"Planta", r.planta},
                                {"Local", r.local},
                                {"DataAquisicao", dia},
                                {"Quantidade", 1.0},
                                {"Descricao", r.descricao},
                                {"Complemento", std::string("NF ") + std::to_string(9500 + id)},
                                {"Historico", 1},
                                {"DataInicioUso", dia},
                                {"ValoresProprios_0", Reais(r.valor)},
                                {"ValoresProprios_1", acumulada},
                                {"ValoresProprios_3", Reais(r.valor) - acumulada},
                                {"Taxa", static_cast<double>(conta.taxa)},
                                {"SegundaFilial", r.filial},
                                {"ContaPatrimonialInclusao", conta.id},
                                {"ContaGerencialInclusao", r.gerencial},
                                {"ChaveTextos", id},
                                {"IndicadorCredito", 0xFFFF}});
        for (std::int64_t mes = mesAquisicao; mes <= mesFinal; ++mes) {
            const int meses = static_cast<int>(mes - mesAquisicao);
            const std::int64_t ate = depreciacao.Acumulada(meses + 1);
            banco.Insere("RegValoresCalculados", {{"IdBem", id},
                                                  {"Mes", mes},
                                                  {"Var1070", Reais(r.valor)},
                                                  {"Var1071", ate},
                                                  {"Var1072", ate - depreciacao.Acumulada(meses)},
                                                  {"Var1073", Reais(r.valor) - ate},
                                                  {"Var1074", Reais(r.valor)},
                                                  {"Var1087", std::llround(conta.taxa * 10000.0)}});
        }
        ++id;
    }
}

// The moulds' records of credit nature.
void NaturezasAgrupados(Banco& banco)
{
    int id = qk::demo::kPrimeiroAgrupadoDemo;
    for (const RegistroAgrupado& r : kRegistrosAgrupados) {
        if (r.credito)
            banco.Executa("UPDATE RegBem SET Atributos = (Atributos & 1073741823) | 1073741824 WHERE IdBem = " +
                          std::to_string(id));
        ++id;
    }
}

// ---- A generated company of N assets (--bens) ------------------------------------------------

// One prepared INSERT run row after row.
class Insercao {
public:
    Insercao(sqlite3* banco, const char* tabela, std::initializer_list<const char*> colunas) : banco_(banco)
    {
        std::string nomes;
        std::string marcas;
        for (const char* c : colunas) {
            nomes += (nomes.empty() ? "" : ", ") + std::string(c);
            marcas += marcas.empty() ? "?" : ", ?";
        }
        const std::string sql = std::string("INSERT INTO ") + tabela + " (" + nomes + ") VALUES (" + marcas + ")";
        if (sqlite3_prepare_v2(banco_, sql.c_str(), -1, &comando_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(banco_));
    }
    ~Insercao() { sqlite3_finalize(comando_); }
    Insercao(const Insercao&) = delete;
    Insercao& operator=(const Insercao&) = delete;

    // The row's values in column order; texts are Latin-1.
    template <class... Valores>
    void Linha(const Valores&... valores)
    {
        int i = 0;
        (Liga(++i, valores), ...);
        if (sqlite3_step(comando_) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(banco_));
        sqlite3_reset(comando_);
    }

private:
    void Liga(int i, std::int64_t v) { sqlite3_bind_int64(comando_, i, v); }
    void Liga(int i, int v) { sqlite3_bind_int64(comando_, i, v); }
    void Liga(int i, double v) { sqlite3_bind_double(comando_, i, v); }
    void Liga(int i, const std::string& latin1)
    {
        const std::string utf8 = qk::platform::Latin1ToUtf8(latin1);
        sqlite3_bind_text(comando_, i, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }

    sqlite3* banco_;
    sqlite3_stmt* comando_ = nullptr;
};

// A small deterministic generator (the same company on every run and machine).
class Gerador {
public:
    std::uint32_t Proximo()
    {
        estado_ = estado_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(estado_ >> 33);
    }
    int Entre(int minimo, int maximo) { return minimo + static_cast<int>(Proximo() % (maximo - minimo + 1)); }

private:
    std::uint64_t estado_ = 20241231;
};

struct Lugar {
    int filial, planta;
    int locais[2];
};

// The plants of each branch and their locations, as the registers hold them.
constexpr Lugar kLugares[] = {
    {1, 1, {1, 2}}, {1, 2, {5, 6}}, {1, 3, {3, 7}}, {2, 4, {8, 9}}, {3, 5, {10, 10}},
};
constexpr int kGerenciaisAnaliticos[] = {2, 3, 4, 6, 7, 8, 10, 11};

void SemeiaBensGerados(sqlite3* banco, int quantidade)
{
    Gerador g;
    Insercao bens(banco, "RegBem",
                  {"IdBem", "Atributos", "CodBem", "Especie", "Tipo", "Adicao", "Plaqueta", "Filial",
                   "ContaPatrimonial", "ContaGerencial", "Planta", "Local", "DataAquisicao", "DataBaixa", "Quantidade",
                   "Descricao", "Complemento", "Historico", "DataInicioUso", "NotaFiscal", "Marca", "Modelo", "Ano",
                   "ValoresProprios_0", "Taxa", "SegundaFilial", "ContaPatrimonialInclusao", "ContaGerencialInclusao",
                   "ChaveTextos", "Residual_0", "Residual_1", "IndicadorCredito", "BaseCredito", "GrupoBem",
                   "TaxaPisCofins1", "TaxaPisCofins2", "MesesCredito"});
    Insercao transacoes(banco, "RegTransacao",
                        {"IdTransacao", "Data", "Atributos", "IdBem", "FilialOrigem", "ContaPatrimonialOrigem",
                         "ContaGerencialOrigem", "PlantaOrigem", "LocalOrigem", "FilialDestino",
                         "ContaPatrimonialDestino", "ContaGerencialDestino", "PlantaDestino", "LocalDestino", "Var1511",
                         "Historico", "Complemento", "Montantes_0", "Montantes_1", "Montantes_2"});
    Insercao valores(banco, "RegValoresCalculados",
                     {"IdBem", "Mes", "Var1070", "Var1071", "Var1072", "Var1073", "Var1074", "Var1087"});
    static const char* const kMarcas[] = {"Romi", "Dell", "Toyota", "Marelli", "Schulz", "HP", "Siemens", "WEG"};

    const std::int64_t mesFinal = Mes(kMesFinal, kAnoFinal);
    int idTransacao = 0;
    for (int id = 1; id <= quantidade; ++id) {
        const Especie& especie = kEspecies[g.Proximo() % std::size(kEspecies)];
        const ContaPatrimonial& conta = ContaDe(especie.contaPatrimonial);
        const Lugar& lugar = kLugares[g.Proximo() % std::size(kLugares)];
        Situacao agora{lugar.filial, lugar.planta, lugar.locais[g.Proximo() % 2],
                       kGerenciaisAnaliticos[g.Proximo() % std::size(kGerenciaisAnaliticos)],
                       especie.contaPatrimonial};
        const int ano = g.Entre(2015, 2024);
        const int mes = g.Entre(1, 12);
        const int dia = g.Entre(1, 28);
        const std::int64_t aquisicao = Dia(dia, mes, ano);
        const std::int64_t original = Reais(g.Entre(500, 900000) + g.Entre(0, 99) / 100.0);
        const Depreciacao depreciacao{original, conta.taxa / 1200.0};
        double quantidade_ = g.Entre(1, 4);

        // Three transactions on average, oldest first, each from the asset's place at the time.
        const int nTransacoes = g.Entre(2, 4);
        std::int64_t dataTransacao = aquisicao;
        for (int t = 0; t < nTransacoes && agora.dataBaixa == 0; ++t) {
            dataTransacao += g.Entre(30, 400);
            if (dataTransacao > Dia(31, 12, 2024))
                dataTransacao = Dia(31, 12, 2024);
            const Situacao antes = agora;
            const int sorte = g.Entre(1, 100);
            std::uint32_t tipo = kTransferencia;
            std::uint32_t atributos = 0;
            double tirada = 0;
            if (sorte <= 55) {
                const Lugar& novo = kLugares[g.Proximo() % std::size(kLugares)];
                if (novo.filial != agora.filial)
                    atributos |= 0x10000;
                if (novo.planta != agora.planta)
                    atributos |= 0x800 | 0x20000;
                const int local = novo.locais[g.Proximo() % 2];
                if (local != agora.local)
                    atributos |= 0x40000;
                const int gerencial = kGerenciaisAnaliticos[g.Proximo() % std::size(kGerenciaisAnaliticos)];
                if (gerencial != agora.gerencial)
                    atributos |= 0x400;
                agora.filial = novo.filial;
                agora.planta = novo.planta;
                agora.local = local;
                agora.gerencial = gerencial;
            } else if (sorte <= 95 && (sorte <= 80 || quantidade_ <= 1)) {
                tipo = kBaixaParcial;
            } else if (sorte <= 95) {
                tipo = kDesmembramento;
                tirada = 1;
                quantidade_ -= 1;
            } else if (t + 1 == nTransacoes) {
                // A total write-off or sale ends the asset's life: only as its last transaction.
                tipo = sorte <= 98 ? kBaixaTotal : kVendaTotal;
                agora.dataBaixa = dataTransacao;
            } else {
                tipo = kBaixaParcial;
            }
            agora.atributos |= BitDoTipo(tipo);
            const int meses = static_cast<int>(DmaParaMa(static_cast<WORD>(dataTransacao)) - (Mes(mes, ano)));
            transacoes.Linha(++idTransacao, dataTransacao, static_cast<std::int64_t>((tipo << 1) | 1u | atributos), id,
                             antes.filial, antes.contaPatrimonial, antes.gerencial, antes.planta, antes.local,
                             agora.filial, agora.contaPatrimonial, agora.gerencial, agora.planta, agora.local, tirada,
                             tipo == kTransferencia ? 4 : 2,
                             std::string(tipo == kTransferencia ? "Remanejamento de setor" : "Laudo técnico"),
                             original, depreciacao.Acumulada(meses),
                             tipo == kBaixaParcial ? original / 10 : std::int64_t{0});
        }

        char codigo[16];
        char plaqueta[16];
        char nota[16];
        std::snprintf(codigo, sizeof codigo, "%06d", id);
        std::snprintf(plaqueta, sizeof plaqueta, "PT-%06d", id);
        std::snprintf(nota, sizeof nota, "%06d", 100000 + static_cast<int>(g.Proximo() % 800000));
        const std::int64_t ultimoMes =
            agora.dataBaixa != 0 ? DmaParaMa(static_cast<WORD>(agora.dataBaixa)) : mesFinal;
        const std::int64_t acumulada = depreciacao.Acumulada(static_cast<int>(ultimoMes - Mes(mes, ano)));
        const bool credito = especie.codigo == 102 || especie.codigo == 201;
        const char* marca = kMarcas[g.Proximo() % std::size(kMarcas)];
        bens.Linha(id, static_cast<std::int64_t>(agora.atributos | 1u), std::string(codigo), especie.codigo, 0, 0,
                   std::string(plaqueta), agora.filial, agora.contaPatrimonial, agora.gerencial, agora.planta,
                   agora.local, aquisicao, agora.dataBaixa, quantidade_,
                   std::string(especie.descricao) + " nº " + std::to_string(id), std::string(nota) + "\n" + marca, 1,
                   aquisicao, std::string(nota), std::string(marca), std::string("Modelo ") + std::to_string(ano), ano,
                   original, static_cast<double>(conta.taxa), agora.filial, especie.contaPatrimonial, agora.gerencial,
                   id, original - acumulada, acumulada, credito ? 2 : 65535, credito ? 1 : 0, credito ? 3 : 0,
                   credito ? 1.65 : 0.0, credito ? 7.6 : 0.0, credito ? 12 : 0);
        if (agora.dataBaixa == 0) {
            const int meses = static_cast<int>(mesFinal - Mes(mes, ano));
            const std::int64_t ate = depreciacao.Acumulada(meses + 1);
            valores.Linha(id, mesFinal, original, ate, ate - depreciacao.Acumulada(meses), original - ate, original,
                          static_cast<std::int64_t>(std::llround(conta.taxa * 10000.0)));
        }
    }
}

// ---- The physical inventory of 2024 ----------------------------------------------------------
// One inventory file, "INV2024", whose tags the inventory file server has already reconciled
// with the register: filed under the managerial accounts' codes (the inventory by account) and
// under the plants' and locations' own codes (the company's key kind 2). Asset ids are the
// positions of kBens: 1 the land, 2 the shed (additions 3 and 4 in its location), 5 the lathe,
// 6 the machining centre (addition 7), 8 the milling machine, 9 the press, 11 the crane,
// 14 the car, 15 the notebook (agregados 16 and 17), 18 the server, 20 the printer written off
// in 2023, 21 the meeting table.

void SemeiaInventario(Banco& banco)
{
    enum Situacao { kOk, kNaoLocalizada, kNaoColetado, kDeptoErrado, kTrocada };
    struct Coletado {
        const char* chave;
        int situacao;
        int bem;               // 0: a tag of no asset of the register
        const char* texto;     // what the collector typed
    };
    constexpr Coletado kColetados[] = {
        // By managerial account.
        {"01001", kOk, 1, "PT-01001"},
        {"01001", kOk, 14, "PT-01014"},
        {"01001", kDeptoErrado, 21, "PT-01021 na recepção"},
        {"01001", kOk, 16, "PT-01016"},
        {"01002", kOk, 18, "PT-01018"},
        {"01002", kOk, 20, "PT-01020"},
        {"01002", kNaoLocalizada, 0, "PT-09999"},
        {"01003", kOk, 20, "PT-01020"},
        {"02001", kOk, 5, "PT-01005"},
        {"02001", kTrocada, 6, "PT-01008"},
        {"02001", kNaoColetado, 8, ""},
        {"02002", kOk, 9, "PT-01009"},
        {"02002", kOk, 11, "PT-01011"},
        // By plant.
        {"SP", kOk, 1, "PT-01001"},
        {"SP", kOk, 2, "PT-01002"},
        {"SP", kOk, 15, "PT-01015"},
        {"SP-USI", kOk, 6, "PT-01006"},
        {"SP-USI", kDeptoErrado, 5, "PT-01005"},
        {"SP-MON", kOk, 9, "PT-01009"},
        {"SP-MON", kOk, 20, "PT-01020"},
        {"CPS", kOk, 20, "PT-01020"},
        // By location.
        {"DIR", kOk, 14, "PT-01014"},
        {"DIR", kDeptoErrado, 21, "PT-01021"},
        {"DIR", kOk, 16, "PT-01016"},
        {"FIN", kOk, 15, "PT-01015"},
        {"FIN", kOk, 18, "PT-01018"},
        {"PROD-SP", kOk, 2, "PT-01002"},
        {"USI", kOk, 6, "PT-01006"},
        {"USI", kNaoColetado, 8, ""},
        {"ALM", kOk, 20, "PT-01020"},
    };
    int id = 0;
    for (const Coletado& c : kColetados)
        banco.Insere("RegInventario", {{"Arquivo", "INV2024"},
                                       {"Chave", c.chave},
                                       {"IdRegistro", ++id},
                                       {"Situacao", c.situacao},
                                       {"IdBem", c.bem},
                                       {"Texto", c.texto}});
}

// ---- Files and registry ----------------------------------------------------------------------

void GravaRegistro(const std::string& chave, const char* nome, const std::string& valor)
{
    CQKRegistry registro;
    if (registro.Create(HKEY_LOCAL_MACHINE, chave.c_str()) != ERROR_SUCCESS)
        throw std::runtime_error("não foi possível criar a chave " + chave);
    if (registro.SetString(nome, valor.c_str()) != ERROR_SUCCESS)
        throw std::runtime_error("não foi possível gravar o valor " + std::string(nome) + " de " + chave);
}

// A folder as the registry keeps it: absolute, ending with '/'.
std::string PastaAbsoluta(const std::string& pasta)
{
    std::string texto = std::filesystem::absolute(pasta).lexically_normal().string();
    if (texto.empty() || texto.back() != '/')
        texto += '/';
    return texto;
}

// ---- Business parties (ZEZU server) -------------------------------------------------------
// Registry mode: a party's code is its identifier in the party registry.

template <class Registro>
Blob BytesDe(const Registro& registro)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&registro);
    return Blob(bytes, bytes + sizeof registro);
}

template <std::size_t N>
void CopiaTexto(char (&campo)[N], const char* texto)
{
    std::strncpy(campo, texto, N - 1);
}

struct Parceiro {
    std::int64_t id;
    BYTE flags;                 // main record byte 1274: kind bits, bit 7 natural person
    const char* nome;
    const char* documento;
    const char* chave;
    DWORD cep;
    const char* endereco;
};

constexpr Parceiro kParceiros[] = {
    {1, 0x02, "Ferragens Paulista Ltda", "12.345.678/0001-95", "FERRPAUL", 1310100, "Av. Paulista, 1000"},
    {2, 0x02, "Tornearia Santos S.A.", "98.765.432/0001-10", "TORNSAN", 11010150, "Rua do Porto, 85"},
    {3, 0x82, "João Batista Ferreira", "123.456.789-01", "JBFERR", 13025320, "Av. Norte-Sul, 1200"},
    {4, 0x01, "Comercial Campinas Ltda", "11.222.333/0001-81", "COMCAMP", 13015904, "Rua Barão de Jaguara, 50"},
};

void SemeiaParceiros(Banco& banco)
{
    banco.Insere("ConfiguracaoPlanoQK", {{"UsaChaveCurta", std::string("N")}, {"ModoCadastro", std::string("S")}});
    for (const Parceiro& parceiro : kParceiros) {
        RegZEZUPrincipal principal{};
        CopiaTexto(principal.Nome, parceiro.nome);
        CopiaTexto(principal.Documento, parceiro.documento);
        // A fixed-width field: no terminator when the key fills it.
        std::memcpy(principal.ChaveCurta, parceiro.chave,
                    std::min(std::strlen(parceiro.chave), sizeof principal.ChaveCurta));
        principal.Flags1274 = parceiro.flags;
        banco.Insere("RegZEZUPrincipal", {{"IdParceiro", parceiro.id}, {"Registro", BytesDe(principal)}});

        if (parceiro.flags & 0x80) {
            RegZEZUPessoaFisica fisica{};
            fisica.EstadoCivil = 'c';
            banco.Insere("RegZEZUPessoaFisica", {{"IdParceiro", parceiro.id}, {"Registro", BytesDe(fisica)}});
        } else {
            RegZEZUPessoaJuridica juridica{};
            banco.Insere("RegZEZUPessoaJuridica", {{"IdParceiro", parceiro.id}, {"Registro", BytesDe(juridica)}});
        }
        RegZEZUComplemento complemento{};
        complemento.Cep = parceiro.cep;
        complemento.Flags402 = ZEZU_COMPLEMENTO_PONTUADO;
        CopiaTexto(complemento.Texto56, parceiro.endereco);
        banco.Insere("RegZEZUComplemento", {{"IdParceiro", parceiro.id}, {"Registro", BytesDe(complemento)}});
        banco.Insere("RegZEZU23", {{"IdParceiro", parceiro.id}, {"Registro", BytesDe(RegZEZU23{})}});
    }
}

// ---- The audit's data ----------------------------------------------------------------------------

// Every integer of the first column of `sql`'s rows, by row.
std::vector<std::vector<std::int64_t>> Linhas(sqlite3* banco, const std::string& sql, int colunas)
{
    sqlite3_stmt* consulta = nullptr;
    if (sqlite3_prepare_v2(banco, sql.c_str(), -1, &consulta, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(banco));
    std::vector<std::vector<std::int64_t>> linhas;
    while (sqlite3_step(consulta) == SQLITE_ROW) {
        auto& linha = linhas.emplace_back();
        for (int i = 0; i < colunas; ++i)
            linha.push_back(sqlite3_column_int64(consulta, i));
    }
    sqlite3_finalize(consulta);
    return linhas;
}

// What the audit tool reads beyond the reports: the processing month (December 2024), the
// amounts in index units of the assets and transactions as the audit recomputes them (their
// dates are after 1995, so the index is the default 0,8287 and an amount in index units is the
// amount over 0,8287, truncated), the natures of the assets (those of their debit accounts),
// each split or merge in a group of its own, and what the checks of the write-offs, sales and
// transfers compare with in the calculated values. The demo company then has three planted
// findings (`plantar`): stored "Números" of asset 000007 that are wrong, a transfer of asset
// 000004 (addition 1) in January 2025 with no destination account, and the addition 1 of asset
// 000002 with a credit nature in a debit account.
void SemeiaAuditoria(Banco& banco, bool plantar)
{
    sqlite3* handle = banco.Handle();
    banco.Executa("INSERT INTO MesProcessamento (Mes) VALUES (" + std::to_string(Mes(kMesFinal, kAnoFinal)) + ")");
    banco.Executa("UPDATE RegBem SET Atributos = (Atributos & 1073741823) | 2147483648");
    if (plantar) {
        // The transfer without destination account, dated after the reports' periods.
        const auto bem = Linhas(handle, "SELECT IdBem, Filial, ContaPatrimonial, ContaGerencial, Planta, Local, "
                                        "ValoresProprios_0 FROM RegBem WHERE IdBem = 7", 7);
        if (!bem.empty()) {
            const auto& b = bem[0];
            banco.Insere("RegTransacao", {{"IdTransacao", Linhas(handle, "SELECT max(IdTransacao) FROM RegTransacao", 1)[0][0] + 1},
                                          {"Data", Dia(15, 1, 2025)},
                                          {"Atributos", (std::int64_t{kTransferencia} << 1) | 1},
                                          {"IdBem", b[0]},
                                          {"FilialOrigem", b[1]},
                                          {"ContaPatrimonialOrigem", b[2]},
                                          {"ContaGerencialOrigem", b[3]},
                                          {"PlantaOrigem", b[4]},
                                          {"LocalOrigem", b[5]},
                                          {"FilialDestino", b[1]},
                                          {"ContaPatrimonialDestino", 0},
                                          {"ContaGerencialDestino", b[3]},
                                          {"PlantaDestino", b[4]},
                                          {"LocalDestino", b[5]},
                                          {"Var1511", 1.0},
                                          {"Historico", 4},
                                          {"Complemento", "Transferência sem conta de destino"},
                                          {"Montantes_0", b[6]},
                                          {"Montantes_1", 0},
                                          {"Montantes_2", 0}});
        }
    }
    banco.Executa("INSERT INTO ComplementoListaBem (IdBem, Valor2, ValorIndice1, ValorEmIndice, ValorIndice2, "
                  "DepreciacaoEmIndice) SELECT IdBem, 0, ValoresProprios_0, CAST(ValoresProprios_0 / 0.8287 AS INTEGER), "
                  "0, CAST(Residual_1 / 0.8287 AS INTEGER) FROM RegBem");
    banco.Executa("INSERT INTO ComplementoResumo (IdTransacao, ValorEmIndice, DepreciacaoAcumuladaEmIndice, "
                  "DepreciacaoMes, Grupo) SELECT IdTransacao, CAST((Montantes_0 + Montantes_2) / 0.8287 AS INTEGER), "
                  "CAST(Montantes_1 / 0.8287 AS INTEGER), 0, CASE WHEN ((Atributos >> 1) & 255) IN (9, 10, 20, 21, 22) "
                  "THEN IdTransacao ELSE 0 END FROM RegTransacao");
    // A total write-off or sale: the asset's amount of its month is the transaction's.
    for (const auto& t : Linhas(handle, "SELECT IdBem, Data, Montantes_0 + Montantes_2 FROM RegTransacao "
                                        "WHERE (Atributos & 1) = 1 AND ((Atributos >> 1) & 255) IN (5, 7)", 3))
        banco.Executa("UPDATE RegValoresCalculados SET Campo254 = " + std::to_string(t[2]) + " WHERE IdBem = " +
                      std::to_string(t[0]) + " AND Mes = " + std::to_string(DmaParaMa(static_cast<WORD>(t[1]))));
    // A transfer: the previous month's accumulated depreciation is the transfer's plus the
    // month's, in amounts and in index units.
    for (const auto& t : Linhas(handle, "SELECT t.IdTransacao, t.IdBem, t.Data, t.Montantes_1, "
                                        "c.DepreciacaoAcumuladaEmIndice FROM RegTransacao t JOIN ComplementoResumo c "
                                        "ON c.IdTransacao = t.IdTransacao WHERE (t.Atributos & 1) = 1 AND "
                                        "((t.Atributos >> 1) & 255) = 11", 5)) {
        const std::string onde = " WHERE IdBem = " + std::to_string(t[1]) +
                                 " AND Mes = " + std::to_string(DmaParaMa(static_cast<WORD>(t[2])) - 1);
        const auto anterior = Linhas(handle, "SELECT Var1073 FROM RegValoresCalculados" + onde, 1);
        if (anterior.empty())
            continue;
        const std::int64_t doMes = anterior[0][0] - t[3];
        banco.Executa("UPDATE ComplementoResumo SET DepreciacaoMes = " + std::to_string(doMes) +
                      " WHERE IdTransacao = " + std::to_string(t[0]));
        banco.Executa("UPDATE RegValoresCalculados SET Var1075 = " + std::to_string(t[4] + doMes) + onde);
    }
    if (plantar) {
        banco.Executa("UPDATE ComplementoListaBem SET ValorEmIndice = ValorEmIndice + 1000000 WHERE IdBem = 10");
        banco.Executa("UPDATE RegBem SET Atributos = (Atributos & 1073741823) | 1073741824 WHERE IdBem = 3");
    }
}

// ---- Accounting entries (reports 32 and 40) -------------------------------------------------

// Accounts of chart 'C' outside the asset chart that the postings use.
constexpr Conta kContabilLancamentos[] = {
    {20, 0, "2", "2", "PASSIVO", 'T', nullptr},
    {21, 20, "2.1.01", "21101", "Fornecedores", 'A', nullptr},
    {22, 0, "3", "3", "RESULTADO", 'T', nullptr},
    {23, 22, "3.1.01", "31101", "Despesas de Depreciação", 'A', nullptr},
};

struct LancamentoDemo {
    const char* arquivo;
    int ordem;          // place in the file: an entry's managerial lines come ahead of it
    int id;
    int dono;           // the entry of a managerial line
    int flags;          // 0x1 may be grouped, 0x2 debit-side line, 0x4 credit side
    int filial;
    int dia;            // of December 2024
    int debito;
    int credito;
    int gerencial;
    int historico;
    std::int64_t valor; // in ten-thousandths
    const char* complemento;
};

// "cntb1224.DAT" the asset movements of December 2024 (a machine apportioned between two
// production departments, a computer of Campinas), "cntP1224.DAT" the month's depreciation;
// "LANCDEZ.DAT" a file of December named by the client for the debit listing: two entries of
// the same accounts grouped with their lines, a vehicle, and a credit-side entry.
constexpr LancamentoDemo kLancamentos[] = {
    {"cntb1224.DAT", 1, 1, 3, 0x3, 1, 5, 6, 21, 6, 1, 300000000, "NF 4512"},
    {"cntb1224.DAT", 2, 2, 3, 0x3, 1, 5, 6, 21, 7, 1, 200000000, "NF 4512"},
    {"cntb1224.DAT", 3, 3, 0, 0x1, 1, 5, 6, 21, 0, 1, 500000000, "NF 4512\nTorno CNC Romi"},
    {"cntb1224.DAT", 4, 4, 0, 0x1, 2, 12, 9, 21, 0, 1, 84000000, "NF 88231\nServidor de arquivos"},
    {"cntP1224.DAT", 1, 1, 0, 0x0, 1, 31, 23, 11, 0, 0, 123456700, "Depreciação do mês 12/2024"},
    {"LANCDEZ.DAT", 1, 4, 1, 0x3, 1, 5, 6, 21, 6, 1, 100000000, "NF 4600"},
    {"LANCDEZ.DAT", 2, 1, 0, 0x3, 1, 5, 6, 21, 0, 1, 100000000, "NF 4600\nFresadora"},
    {"LANCDEZ.DAT", 3, 5, 2, 0x3, 1, 9, 6, 21, 8, 1, 50000000, "NF 4601"},
    {"LANCDEZ.DAT", 4, 2, 0, 0x3, 1, 9, 6, 21, 0, 1, 50000000, "NF 4601\nCompressor"},
    {"LANCDEZ.DAT", 5, 6, 0, 0x1, 1, 15, 8, 21, 0, 1, 720000000, "NF 9921\nCaminhão leve"},
    {"LANCDEZ.DAT", 6, 7, 0, 0x5, 1, 20, 21, 6, 0, 0, 10000000, "Devolução parcial NF 4600"},
};

void SemeiaLancamentos(Banco& banco)
{
    for (const Conta& c : kContabilLancamentos)
        banco.Insere("RegContaPlano", {{"Plano", "C"},
                                       {"Id", c.id},
                                       {"IdTitulo", c.titulo},
                                       {"Classificacao", c.classificacao},
                                       {"Codigo", c.codigo},
                                       {"Descricao", c.descricao},
                                       {"Tipo", std::string(1, c.tipo)},
                                       {"ChaveCurta", c.codigo},
                                       {"Indicadores", "NNNNNNNNNNN"}});
    // The fixed assets (1.2.3) are apportioned to the production departments (02).
    banco.Insere("RelacionamentoContaGerencial", {{"Ordem", 1}, {"ContaContabil", 3}, {"ContaGerencial", 5},
                                                  {"Filial", 0}});
    for (const LancamentoDemo& l : kLancamentos)
        banco.Insere("RegLancamento", {{"Arquivo", l.arquivo},
                                       {"Ordem", l.ordem},
                                       {"Lancamento", l.dono},
                                       {"Flags", l.flags},
                                       {"Data", Dia(l.dia, 12, 2024)},
                                       {"Conta", 0},
                                       {"Filial", l.filial},
                                       {"ContaDebito", l.debito},
                                       {"ContaCredito", l.credito},
                                       {"ContaGerencial", l.gerencial},
                                       {"Historico", l.historico},
                                       {"Chave", 0},
                                       {"Complemento", l.complemento},
                                       {"Valor", l.valor},
                                       {"Id", l.id},
                                       {"ResultadoLancamento", 0},
                                       {"ResultadoGerencial", 0}});
}

// The corporate values of the calculation file (report 38): revalued in June 2024 for the
// machines and in October for the vehicles, of the head office.
void SemeiaValoresSocietarios(Banco& banco)
{
    struct Societario {
        int conta;
        int mes;
        std::int64_t original, depreciacao, residual;
    };
    constexpr Societario kSocietarios[] = {
        {3, 6, 5200000000, 600000000, 4600000000},
        {3, 10, 5350000000, 820000000, 4530000000},
        {5, 10, 2100000000, 310000000, 1790000000},
    };
    for (const Societario& s : kSocietarios)
        banco.Insere("RegCalculoSocietario", {{"ContaPatrimonial", s.conta},
                                              {"ContaGerencial", 0},
                                              {"Filial", 1},
                                              {"Mes", Mes(s.mes, 2024)},
                                              {"Valores_0", s.original},
                                              {"Valores_1", std::int64_t{0}},
                                              {"Valores_11", s.residual},
                                              {"Valores_9", std::int64_t{0}},
                                              {"Valores_13", s.depreciacao},
                                              {"Valores_10", std::int64_t{0}}});
}

// ---- Register lists (reports 33, 34 and 35) and asset movements by location (report 37) ----

// The managerial accounts' list register (report 33): per analytic managerial account its
// number of employees (the first number) and its cost center code (the second); the pairs of a
// managerial account and the accounting account it posts to (report 34); the plan items, links
// of a Plano Patrimonial account to accounting accounts with their share (report 35): the
// machines and the vehicles post their value and their depreciation.
void SemeiaListas(Banco& banco)
{
    struct ListaGerencial {
        int gerencial, funcionarios, centroCusto;
    };
    constexpr ListaGerencial kListaGerencial[] = {
        {2, 4, 1101}, {3, 9, 1102}, {4, 6, 1103}, {6, 23, 2101},
        {7, 31, 2102}, {8, 12, 2103}, {10, 15, 3101}, {11, 8, 3102},
    };
    int ordem = 0;
    for (const ListaGerencial& l : kListaGerencial) {
        ++ordem;
        banco.Insere("RegListaGerencial", {{"Ordem", ordem},
                                           {"Id", ordem},
                                           {"ContaGerencial", l.gerencial},
                                           {"Numero2", l.centroCusto},
                                           {"Numero1", l.funcionarios}});
    }

    constexpr int kPares[][2] = {{2, 7}, {3, 9}, {6, 6}, {7, 6}, {8, 10}, {10, 8}, {11, 8}};
    ordem = 0;
    for (const auto& [gerencial, contabil] : kPares) {
        ++ordem;
        banco.Insere("RegGerencialContabil",
                     {{"Ordem", ordem}, {"Id", ordem}, {"ContaGerencial", gerencial}, {"ContaContabil", contabil}});
    }

    struct ItemPlano {
        int patrimonial, contabil;
        double percentual;
    };
    constexpr ItemPlano kItensPlano[] = {
        {5, 8, 100.0}, {3, 6, 100.0}, {3, 11, 10.0}, {5, 11, 20.0}, {6, 9, 100.0},
    };
    ordem = 0;
    for (const ItemPlano& i : kItensPlano) {
        ++ordem;
        banco.Insere("RegItemPlano", {{"Ordem", ordem},
                                      {"Id", ordem},
                                      {"ContaPatrimonial", i.patrimonial},
                                      {"ContaContabil", i.contabil},
                                      {"Valor", Reais(i.percentual)}});
    }
}

// The bindings of asset-chart accounts to two managerial accounts (report 36), stored out of
// their printed order: the machines to machining and assembly, each with maintenance; the
// vehicles to sales with logistics and to the board with finance; the computers to finance
// with human resources and with the board.
void SemeiaVinculosGerenciais(Banco& banco)
{
    struct Vinculo {
        int patrimonial, gerencial1, gerencial2;
    };
    constexpr Vinculo kVinculos[] = {
        {5, 10, 11}, {3, 7, 8}, {6, 3, 4}, {3, 6, 8}, {5, 2, 3}, {6, 3, 2},
    };
    int ordem = 0;
    for (const Vinculo& v : kVinculos) {
        ++ordem;
        banco.Insere("RegVinculoGerencial", {{"Ordem", ordem},
                                             {"Id", ordem},
                                             {"ContaPatrimonial", v.patrimonial},
                                             {"ContaGerencial1", v.gerencial1},
                                             {"ContaGerencial2", v.gerencial2}});
    }
}

// The posting links of the asset-chart accounts (report 7) with their integration entries, and
// the parts of the notebook of April 2022 (report 39, calculation month 04/2022):
//   - machines (3): the original value on machinery (6) against the suppliers' account of the
//     second group (+40: installations, 10), and the month's depreciation of DE on the
//     accumulated depreciation (11);
//   - vehicles (5): every base on vehicles (8) with the depreciation (+44: 11); their sales;
//   - computers (6): VO and AD with the managerial counterpart (option 0x02) on computer
//     equipment (6 at +28, the account report 39 posts to), split by the asset's parts (the
//     entry's form 6); the month's depreciation, flagged, of branch 1.
void SemeiaVinculosContabeis(Banco& banco)
{
    struct Vinculo {
        int opcoes, bases, patrimonial;
        const char* codigo;
        std::array<int, 6> contas1, contas2;
        int tipo, filial, indicador;
        int valorEntrada, forma;
    };
    const Vinculo kVinculos[] = {
        {0, 0x02, 3, "MAQ-VO", {6, 0, 0, 0, 0, 0}, {10, 0, 0, 0, 0, 0}, 1, 0, 0, 11, 0},
        {0, 0x08, 3, "MAQ-DEP", {0, 0, 0, 0, 0, 0}, {0, 0, 11, 0, 0, 0}, 3, 0, 0, 12, 0},
        {0, 0x01, 5, "VEI-TOD", {8, 0, 0, 0, 0, 0}, {0, 11, 0, 0, 0, 0}, 1, 0, 0, 21, 0},
        {0, 0x02, 5, "VEI-VEN", {0, 8, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 4}, 5, 2, 0, 22, 0},
        {0x02, 0x02, 6, "INF-VO", {0, 0, 0, 9, 0, 0}, {0, 0, 0, 0, 0, 0}, 1, 0, 0, 31, 6},
        {0, 0x08, 6, "INF-DEP", {11, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 9, 0}, 3, 1, 1, 32, 0},
    };
    int ordem = 0;
    for (const Vinculo& v : kVinculos) {
        ++ordem;
        std::string colunas = "Ordem, Id, Opcoes, Bases, ContaPatrimonial, Codigo, TipoValor, Filial, Indicador";
        std::string valores = std::to_string(ordem) + ", " + std::to_string(100 + ordem) + ", " +
                              std::to_string(v.opcoes) + ", " + std::to_string(v.bases) + ", " +
                              std::to_string(v.patrimonial) + ", '" + v.codigo + "', " + std::to_string(v.tipo) +
                              ", " + std::to_string(v.filial) + ", " + std::to_string(v.indicador);
        for (std::size_t i = 0; i < 6; ++i) {
            colunas += ", Contas1_" + std::to_string(i) + ", Contas2_" + std::to_string(i);
            valores += ", " + std::to_string(v.contas1[i]) + ", " + std::to_string(v.contas2[i]);
        }
        banco.Executa("INSERT INTO RegVinculoContabil (" + colunas + ") VALUES (" + valores + ")");
        banco.Insere("RegEntradaIntegracao", {{"Codigo", std::string(v.codigo)},
                                              {"Ordem", 1},
                                              {"Valor", v.valorEntrada},
                                              {"Forma", v.forma},
                                              {"Usa", 1}});
    }

    // The notebook (asset 12): 80% on computer equipment, 20% on the board's furniture.
    banco.Insere("RegParcelaBem", {{"Ordem", 1}, {"Id", 1}, {"IdBem", 12}, {"Conta", 9}, {"Valor", Reais(6760.00)}});
    banco.Insere("RegParcelaBem", {{"Ordem", 2}, {"Id", 2}, {"IdBem", 12}, {"Conta", 7}, {"Valor", Reais(1690.00)}});
}

// The movement items of 2024 in two locations (report 37): in the board room the car and the
// meeting table, after a general item without asset; in the machining line the lathe and the
// milling machine. Each item: its day, the hour it left, the quantity, 'S' while out, the day
// it came back, the document and the user who took it.
void SemeiaMovimentos(Banco& banco)
{
    struct Movimento {
        int local, grupo;
        const char* bem;
        Data saida;
        int hora, minuto, quantidade;
        char situacao;
        Data retorno;
        const char* documento;
        const char* usuario;
    };
    constexpr Movimento kMovimentos[] = {
        {2, 0, "", {8, 1, 2024}, 9, 0, 12, 'N', {8, 1, 2024}, "INV", "CEF"},
        {2, 1, "000011", {15, 3, 2024}, 8, 30, 1, 'N', {18, 3, 2024}, "VG01", "CEF"},
        {2, 1, "000011", {2, 9, 2024}, 7, 45, 1, 'S', {0, 0, 0}, "VG07", "APS"},
        {2, 2, "000018", {10, 6, 2024}, 14, 0, 1, 'N', {12, 6, 2024}, "EV03", "CEF"},
        {6, 3, "000003", {5, 2, 2024}, 6, 15, 1, 'N', {9, 2, 2024}, "MP02", "MVO"},
        {6, 3, "000003", {20, 8, 2024}, 6, 10, 1, 'N', {30, 8, 2024}, "MP09", "MVO"},
        {6, 4, "000005", {11, 11, 2024}, 13, 20, 1, 'S', {0, 0, 0}, "MC11", "MVO"},
    };
    int ordem = 0;
    for (const Movimento& m : kMovimentos) {
        ++ordem;
        banco.Insere("ItemMovimento",
                     {{"Ordem", ordem},
                      {"Id", ordem},
                      {"Local", m.local},
                      {"Grupo", m.grupo},
                      {"CodBem", m.bem},
                      {"Dia", Dia(m.saida.dia, m.saida.mes, m.saida.ano)},
                      {"Hora", m.hora * 3600 + m.minuto * 60},
                      {"Numero", m.quantidade},
                      {"Letra", std::string(1, m.situacao)},
                      {"DiaRetorno", m.retorno.dia != 0 ? Dia(m.retorno.dia, m.retorno.mes, m.retorno.ano) : 0},
                      {"Texto1", m.documento},
                      {"Texto2", m.usuario}});
    }
}

void CriaBanco(const std::string& pasta, int bensGerados)
{
    std::filesystem::create_directories(pasta);
    const std::string arquivo = pasta + qk::suite::kArquivoBanco;
    const std::string novo = arquivo + ".novo";
    std::filesystem::remove(novo);
    {
        Banco banco(novo);
        banco.Executa(qk::suite::RecordTablesSql());
        banco.Executa("BEGIN");
        SemeiaEmpresa(banco);
        SemeiaPlanos(banco);
        SemeiaEspecies(banco);
        SemeiaCadastros(banco);
        if (bensGerados > 0) {
            SemeiaBensGerados(banco.Handle(), bensGerados);
        } else {
            SemeiaBens(banco);
            SemeiaNiveis(banco);
            SemeiaFichaAgregados(banco);
            SemeiaAgrupados(banco);
            SemeiaInventario(banco);
            SemeiaTaxasEspeciais(banco);
        }
        SemeiaAuditoria(banco, bensGerados == 0);
        if (bensGerados == 0)
            NaturezasAgrupados(banco);
        SemeiaIndices(banco);
        SemeiaPisCofins(banco);
        SemeiaParceiros(banco);
        SemeiaLancamentos(banco);
        SemeiaValoresSocietarios(banco);
        SemeiaIndice(banco);
        SemeiaMoedas(banco);
        SemeiaListas(banco);
        SemeiaVinculosGerenciais(banco);
        SemeiaVinculosContabeis(banco);
        if (bensGerados == 0)
            SemeiaMovimentos(banco);
        banco.Executa("COMMIT");
    }
    std::filesystem::rename(novo, arquivo);
}

// A file rewritten whole; any failed write or close is an error.
void GravaArquivo(const std::string& caminho, const std::string& texto)
{
    std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
    arquivo.write(texto.data(), static_cast<std::streamsize>(texto.size()));
    arquivo.close();
    if (!arquivo)
        throw std::runtime_error("não foi possível gravar " + caminho);
}

// The demo's layouts, and beside each the request file that prints it.
void GravaLayouts(const std::string& pasta)
{
    for (const qk::demo::LayoutDemo& layout : qk::demo::kLayoutsDemo) {
        GravaArquivo(pasta + layout.nome, layout.texto());
        GravaArquivo(pasta + qk::demo::NomePedido(layout), qk::demo::TextoPedido(layout));
    }
}

}   // namespace

int main(int argc, char** argv)
{
    std::string pasta;
    std::string relatorios;
    int bensGerados = 0;
    bool valido = true;
    for (int i = 1; i < argc && valido; ++i) {
        const std::string argumento = argv[i];
        if (argumento == "--relatorios" && i + 1 < argc)
            relatorios = argv[++i];
        else if (argumento == "--bens" && i + 1 < argc) {
            const std::string n = argv[++i];
            bensGerados = n.find_first_not_of("0123456789") == std::string::npos && !n.empty() && n.size() <= 6
                              ? std::stoi(n)
                              : 0;
            valido = bensGerados > 0;
        }
        else if (pasta.empty() && !argumento.starts_with("--"))
            pasta = argumento;
        else
            valido = false;
    }
    if (!valido || pasta.empty()) {
        Mensagem("uso: qk-seed-demo PASTA_DADOS [--relatorios PASTA_RELATORIOS] [--bens N (1 a 999999)]");
        return 1;
    }
    try {
        const std::string dados = PastaAbsoluta(pasta);
        CriaBanco(dados, bensGerados);
        GravaRegistro(std::string("SOFTWARE\\QK Sistemas\\Empresas\\") + kEmpresa, "CP", dados);
        // The formula store finds the company's folder through the entry just written.
        if (const std::string falha = qk::demo::GravaFormulasDemo(kEmpresa, dados); !falha.empty())
            throw std::runtime_error("fórmulas: " + falha);
        // The suite's text viewer, where the audit tool looks for it.
        GravaRegistro("SOFTWARE\\QK Sistemas\\ZT Patrimonial", "Path", QK_ZTEDITOR_DIR);
        if (!relatorios.empty()) {
            const std::string pastaRelatorios = PastaAbsoluta(relatorios);
            std::filesystem::create_directories(pastaRelatorios);
            GravaRegistro("SOFTWARE\\QK Sistemas\\", "Relatorios", pastaRelatorios);
            GravaLayouts(pastaRelatorios);
        }
        Mensagem("Empresa " + std::string(kEmpresa) + " criada em " + dados);
        return 0;
    } catch (const std::exception& erro) {
        Mensagem(std::string("qk-seed-demo: ") + erro.what());
        return 2;
    }
}
