// The demo seeder's registers and charts: the company and its branches, both charts of
// accounts and the asset chart, species, the registers, and the register lists and links.

#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"
#include "suite/RecordTables.h"
#include "suite/ServidorSuite.h"
#include "tools/semeadura/Cadastros.h"
#include "tools/semeadura/Semeadura.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace qk::semeadura {

// ---- The company and its branches ---------------------------------------------------------

namespace {

// Fills the demo database's reference tables from constant arrays, each seeding function taking
// the same Banco and inserting one row per array element. The functions keep no state between them
// and read nothing back; they agree only through literal numbers, so a branch, account, requester
// or location id written in one array is repeated as a reference in others. The accounting chart,
// the asset chart and the species come from the header, whose ids the link tables here also use.
// Rows go in as column and value pairs, except the posting links, whose numbered columns are
// assembled as SQL text.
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

// The number, not the array position, identifies a branch everywhere else: SemeiaEmpresa tests for
// 1, the user's flags are indexed by it, and two posting links name a branch by it. Renumbering a
// branch means changing those places too.
constexpr Filial kFiliais[] = {
    {1, "Matriz São Paulo", "Matriz - Rua das Indústrias, 500", "Rua das Indústrias, 500", "Vila Leopoldina",
     "São Paulo", "SP", "05303-000", "12.345.678/0001-90", "110.042.491.114", "(11) 3641-2200"},
    {2, "Filial Campinas", "Filial - Av. Norte-Sul, 1200", "Av. Norte-Sul, 1200, sala 804", "Cambuí", "Campinas",
     "SP", "13025-320", "12.345.678/0002-71", "244.117.630.112", "(19) 3254-8100"},
    {3, "Filial Belo Horizonte", "Filial - Av. Afonso Pena, 3000", "Av. Afonso Pena, 3000, 12º andar",
     "Funcionários", "Belo Horizonte", "MG", "30130-009", "12.345.678/0003-52", "062.778.451.0088",
     "(31) 3267-5500"},
};

}   // namespace

// Writes three rows per branch under the same branch number, then the single rows of the company,
// then one properties area per branch.
void SemeiaEmpresa(Banco& banco)
{
    for (const Filial& f : kFiliais) {
        banco.Insere("RegFilial", {{"Filial", f.numero}, {"Codigo", f.numero}, {"Nome", f.nome}});
        // Only the columns taken from f differ between branches; the literal ones are repeated in
        // each branch's row, so one edit here changes them all. City and state are joined into one
        // text, such as "Campinas - SP", and are also stored apart in two other columns.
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
        // The leading std::string makes the + operators join text; two plain character pointers
        // could not be added.
        banco.Insere("DadosComplementaresFilial",
                     {{"Filial", f.numero},
                      {"Var863", std::string("CNPJ ") + f.cnpj + " - IE " + f.inscricao}});
    }
    // The company keeps its properties file: the properties' month, and one area per branch
    // since the start of the demo's data, the head office leading the branches' shared
    // configuration.
    banco.Insere("RegSelecaoEmpresa", {{"ArquivoPropriedades", 1}});
    // This month and MesReferencia below come from the same constants that end the calculation
    // records, so the properties and the calculated data stay on one final month.
    banco.Insere("PropriedadesEmpresa", {{"Mes", Mes(kMesFinal, kAnoFinal)}});
    // Branches 1, 2 and 3 receive configurations 1, 2 and 2: the head office has its own and the
    // other two share one. A fourth branch would fall into the shared one without further change.
    for (const Filial& f : kFiliais)
        banco.Insere("PropriedadesFilial",
                     {{"Filial", f.numero}, {"Dia", Dia(1, 1, 2018)}, {"Configuracao", f.numero == 1 ? 1 : 2}});
    // Two texts here must match data written elsewhere. "UFIR" is the name under which
    // SemeiaIndice stores the monthly index values, and the mask "99.99" is the shape
    // SemeiaEspecies gives its formatted codes, two digits on each side of the dot.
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
    // The position is the branch number itself, not a count from zero, so entry 2 is Campinas, in
    // step with iFilialUnica in the row below. The other 999 entries stay 0.
    flags[2] = 1;
    // Only user 2 gets a row; the remaining users have none, and that absence is how they are left
    // unrestricted.
    banco.Insere("DEF_FILIAIS_ATIVAS", {{"Usuario", 2}, {"iFilialUnica", 2}, {"FiliaisAtivas", flags}});
}

// ---- Charts of accounts ------------------------------------------------------------------

namespace {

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

}   // namespace

// Writes the accounting and managerial charts through one shared lambda, then the asset chart,
// whose accounts refer to ids of the accounting chart. Ids start at 1 in both charts, so an id
// identifies an account only together with its chart letter.
void SemeiaPlanos(Banco& banco)
{
    // The span lets one body serve two arrays of different lengths, 13 accounts for chart "C" and
    // 11 for chart "G".
    auto semeia = [&](const char* plano, std::span<const Conta> contas) {
        for (const Conta& c : contas) {
            // IdTitulo is the id of the title account above this one in the same chart, or 0 at
            // the top. In both arrays a title stands before its accounts, so its row is already
            // written when they refer to it. The type character becomes a one-letter text, "T" or
            // "A".
            banco.Insere("RegContaPlano", {{"Plano", plano},
                                           {"Id", c.id},
                                           {"IdTitulo", c.titulo},
                                           {"Classificacao", c.classificacao},
                                           {"Codigo", c.codigo},
                                           {"Descricao", c.descricao},
                                           {"Tipo", std::string(1, c.tipo)},
                                           {"ChaveCurta", c.codigo},
                                           {"Indicadores", "NNNNNNNNNNN"}});
            // Accounts without an English description get no parallel row, which also keeps a null
            // pointer out of the insert. All 13 accounts of chart "C" have one; in chart "G" the
            // three titles do not, leaving 8 rows.
            if (c.paralela)
                banco.Insere("RegContaParalela", {{"Plano", plano},
                                                  {"IdConta", c.id},
                                                  {"Descricao1", c.paralela},
                                                  {"Descricao2", c.codigo}});
        }
    };
    semeia("C", kContabil);
    semeia("G", kGerencial);
    // The second and third rates are 1.5 and 2 times the first: machines at 10 get 10, 15 and 20,
    // computers at 20 get 20, 30 and 40, and land stays at 0. The attributes are held in 64 bits
    // because 0x80020080 does not fit a signed 32-bit integer and must stay positive. These rows
    // must exist before SemeiaTaxasEspeciais runs, since it sets a further attribute bit with an
    // UPDATE.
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
void SemeiaEspecies(Banco& banco)
{
    // Codes under the mask "99.99".
    for (const Especie& e : kEspecies) {
        // Four digits are what the mask holds, so species 101 is stored as "0101" beside its
        // numeric code.
        const std::string codigo = ComZeros(e.codigo, 4);
        // Integer division and remainder cut the code into the mask's two halves: 201 gives 2 and
        // 1, hence "02.01". This fits codes up to 9999.
        const std::string formatado = ComZeros(e.codigo / 100, 2) + "." + ComZeros(e.codigo % 100, 2);
        // The species' asset-chart account is not written to this table. That link lives only in
        // kEspecies, where the calculation seeding looks it up.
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
    // The first number is the key that the localizations below refer to; the longer one is only
    // stored, in the column Numero.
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
    // The last number of each entry is a municipality code from kMunicipios, and the first is the
    // id that the plants and locations below refer to.
    constexpr Localizacao kLocalizacoes[] = {
        {1, "Rua das Indústrias", "Vila Leopoldina", 500, "05303-000", "Galpões A e B", 1},
        {2, "Avenida Norte-Sul", "Cambuí", 1200, "13025-320", "Sala 804", 2},
        {3, "Avenida Afonso Pena", "Funcionários", 3000, "30130-009", "12º andar", 3},
        {4, "Rua do Porto", "Valongo", 85, "11010-150", "Depósito alfandegado", 4},
    };
    // The same id fills both the key and the code column, so the two cannot drift apart.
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
    // These ids, 1 to 5, are what the requester number of each plant and location below points to.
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
    // Plants and locations are numbered separately, each from 1, so number 1 occurs twice and only
    // type and number together identify an item. The dotted codes nest within a type: "01.02" lies
    // under "01", which is listed before it. The last two numbers are a requester id and a
    // localization id.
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
    // Only locations store their localization. The Campinas plant, for instance, has 2 in the
    // array but is written with 0, so changing that number for a plant has no effect on the data.
    // Id repeats the number and is therefore not unique across the two types.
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
        // The history code is stored both as a number and as five-digit text, so 7 is also written
        // as "00007".
        const std::string codigo = ComZeros(h.codigo, 5);
        banco.Insere("RegHistorico", {{"Codigo", h.codigo},
                                      {"Var2151", h.codigo},
                                      {"Var2152", codigo},
                                      {"Texto", h.texto},
                                      {"Var2154", codigo},
                                      {"TextoCurto", h.curto}});
    }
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
    // The first number is an id of the managerial chart, and only its analytic accounts appear:
    // the titles 1, 5 and 9 are left out. Employees come second and the cost center third.
    constexpr ListaGerencial kListaGerencial[] = {
        {2, 4, 1101}, {3, 9, 1102}, {4, 6, 1103}, {6, 23, 2101},
        {7, 31, 2102}, {8, 12, 2103}, {10, 15, 3101}, {11, 8, 3102},
    };
    // One counter serves the three lists of this function. It is raised before each insert, so
    // rows start at 1, and is reset before each new list, so every table has its own numbering.
    int ordem = 0;
    for (const ListaGerencial& l : kListaGerencial) {
        ++ordem;
        // The employees go to Numero1 and the cost center to Numero2, the reverse of the order in
        // which the columns are listed here. Swapping the two would still insert without error but
        // mix up the report's columns.
        banco.Insere("RegListaGerencial", {{"Ordem", ordem},
                                           {"Id", ordem},
                                           {"ContaGerencial", l.gerencial},
                                           {"Numero2", l.centroCusto},
                                           {"Numero1", l.funcionarios}});
    }

    // Left are ids of the managerial chart, right ids of the accounting chart, analytic on both
    // sides. An accounting account may serve several managerial ones, as 6 does for machining and
    // assembly.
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
    // Each entry is an asset-chart account, an accounting account and a percentage. The
    // percentages are not parts of a whole: account 3 has 100 on machinery and another 10 on
    // accumulated depreciation. The shares on account 11, 10 and 20, equal the annual rates of
    // asset accounts 3 and 5.
    constexpr ItemPlano kItensPlano[] = {
        {5, 8, 100.0}, {3, 6, 100.0}, {3, 11, 10.0}, {5, 11, 20.0}, {6, 9, 100.0},
    };
    ordem = 0;
    for (const ItemPlano& i : kItensPlano) {
        ++ordem;
        // The percentage passes through Reais and so is stored in ten-thousandths like the
        // amounts: 20.0 becomes 200000.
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
    // The first number is an asset-chart id, the other two are managerial ids. Two asset accounts
    // can share a pair member, and one can appear twice, as account 6 does with 3 and 4 and with 3
    // and 2.
    constexpr Vinculo kVinculos[] = {
        {5, 10, 11}, {3, 7, 8}, {6, 3, 4}, {3, 6, 8}, {5, 2, 3}, {6, 3, 2},
    };
    int ordem = 0;
    for (const Vinculo& v : kVinculos) {
        // The order number follows the array position, so sorting the array would remove the
        // unsorted input that these rows are meant to give the report.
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
    // The two account groups hold six ids each, with 0 for an empty place. The offsets named above
    // follow from four-byte integers with the first group at +16: its fourth place is +28, and the
    // second group starts at +40, its second place being +44. The last two fields go to the
    // integration entry, not to the link.
    struct Vinculo {
        int opcoes, bases, patrimonial;
        const char* codigo;
        std::array<int, 6> contas1, contas2;
        int tipo, filial, indicador;
        int valorEntrada, forma;
    };
    // The position inside a group matters as much as the id. The computer equipment account 9
    // stands fourth in the first group of "INF-VO" but fifth in the second group of "INF-DEP".
    // Moving an id to another place changes the column it is written to.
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
        // The values must follow the order of the columns named just above. Ids run from 101 to
        // 106, apart from the order numbers 1 to 6, so the two cannot be confused. The code is
        // placed between quotes as it stands, so a code in the array must not contain an
        // apostrophe.
        std::string valores = std::to_string(ordem) + ", " + std::to_string(100 + ordem) + ", " +
                              std::to_string(v.opcoes) + ", " + std::to_string(v.bases) + ", " +
                              std::to_string(v.patrimonial) + ", '" + v.codigo + "', " + std::to_string(v.tipo) +
                              ", " + std::to_string(v.filial) + ", " + std::to_string(v.indicador);
        // Each turn adds one place of both groups to the two texts at once, which keeps names and
        // values aligned. For "MAQ-VO" the first turn adds Contas1_0 and Contas2_0 with 6 and 10.
        for (std::size_t i = 0; i < 6; ++i) {
            colunas += ", Contas1_" + std::to_string(i) + ", Contas2_" + std::to_string(i);
            valores += ", " + std::to_string(v.contas1[i]) + ", " + std::to_string(v.contas2[i]);
        }
        banco.Executa("INSERT INTO RegVinculoContabil (" + colunas + ") VALUES (" + valores + ")");
        // Link and entry are tied by the code text, so both inserts take it from the same field.
        // The six codes are distinct and each has a single entry, hence the constant order 1.
        banco.Insere("RegEntradaIntegracao", {{"Codigo", std::string(v.codigo)},
                                              {"Ordem", 1},
                                              {"Valor", v.valorEntrada},
                                              {"Forma", v.forma},
                                              {"Usa", 1}});
    }

    // The notebook (asset 12): 80% on computer equipment, 20% on the board's furniture.
    banco.Insere("RegParcelaBem", {{"Ordem", 1}, {"Id", 1}, {"IdBem", 12}, {"Conta", 9}, {"Valor", Reais(6760.00)}});
    // The two parts add up to 8450.00, of which 1690.00 is the 20%. Their accounts, 9 and 7, are
    // ids of the accounting chart, not of the asset chart.
    banco.Insere("RegParcelaBem", {{"Ordem", 2}, {"Id", 2}, {"IdBem", 12}, {"Conta", 7}, {"Valor", Reais(1690.00)}});
}
}   // namespace qk::semeadura
