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
// write-offs and sales) whose histories fit their kinds, their PIS/COFINS attributes, their own
// values with the accumulated depreciation, movement items of 2024, and the calculated values
// of every month a demo request reads (January 2023, December 2023 to December 2024, every
// month of 2025) and of the month before each transfer (which the audit's transfer check
// reads: the company's audit finds nothing). The benchmarks load it.
//
// The demo's machines carry PIS/COFINS credit attributes (two with a history of attribute
// changes), and the PIS/COFINS SPED server holds their credit records of December 2024.
//
// The data is written by the parts in tools/semeadura, one per data family (Semeadura.h).
//
// Running it again gives the same database: it is built whole in a new file that then
// replaces the old one.

#include "framework/PastasRegistro.h"
#include "framework/QKRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/win/Hooks.h"
#include "suite/RecordTables.h"
#include "suite/ServidorSuite.h"
#include "tools/FormulasDemo.h"
#include "tools/RelatoriosDemo.h"
#include "tools/semeadura/Semeadura.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

using namespace qk::semeadura;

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
// A folder as a message names it: without the '/' that ends it.
std::string SemBarraFinal(std::string pasta)
{
    if (pasta.size() > 1 && pasta.back() == '/')
        pasta.pop_back();
    return pasta;
}

void CriaBanco(const std::string& pasta, int bensGerados)
{
    std::filesystem::create_directories(pasta);
    const std::string arquivo = pasta + qk::suite::kArquivoBanco;
    const std::string novo = arquivo + ".novo";
    std::filesystem::remove(novo);
    {
        Banco banco(novo);
        // The file is new and only renamed into place once whole: nothing to journal, and a
        // cache that holds a generated company's pages while its tables and indexes grow.
        banco.Executa("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536");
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
    std::string absoluta = std::filesystem::absolute(pasta).lexically_normal().string();
    if (!absoluta.ends_with('/'))
        absoluta += '/';
    for (const qk::demo::LayoutDemo& layout : qk::demo::kLayoutsDemo) {
        GravaArquivo(pasta + layout.nome, layout.texto());
        GravaArquivo(pasta + qk::demo::NomePedido(layout),
                     qk::demo::TextoPedido(layout, absoluta, std::filesystem::absolute(qk::registry::RegistryPath()).string()));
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
        std::string layouts;
        if (!relatorios.empty()) {
            const std::string pastaRelatorios = PastaAbsoluta(relatorios);
            std::filesystem::create_directories(pastaRelatorios);
            GravaRegistro("SOFTWARE\\QK Sistemas\\", "Relatorios", pastaRelatorios);
            GravaLayouts(pastaRelatorios);
            layouts = "; os layouts e os pedidos dos relatórios em " + SemBarraFinal(pastaRelatorios);
        }
        // Where the company was made, and the registry that now names it: the one the servers
        // must be registered in (and read) to print its reports.
        Mensagem("Empresa " + std::string(kEmpresa) + " criada em " + SemBarraFinal(dados) + " e registrada no registro " +
                 DescricaoRegistro() + layouts + ".");
        return 0;
    } catch (const std::exception& erro) {
        Mensagem(std::string("qk-seed-demo: ") + erro.what());
        return 2;
    }
}
