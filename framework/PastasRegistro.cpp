/*
 * Finds the report server's folders in the registry and works out why a company's data cannot be
 * reached. The getters that give a code go through one helper, which opens a key of this machine,
 * completes the value as a folder and copies it to the caller's buffer; the others return text or
 * use the library's readers. The diagnosis starts from the same company folder lookup and then
 * goes on to the file system, stopping at the first check that fails. No state is kept between
 * calls, so a registry change is seen by the next call.
 */
#include "framework/PastasRegistro.h"

#include "framework/QKFolders.h"
#include "framework/QKPath.h"
#include "framework/QKProduct.h"
#include "framework/QKRegistry.h"
#include "platform/registry/Registry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* kChaveSistemasRegistro = "SOFTWARE\\QK Sistemas\\";
constexpr const char* kValorRelatorios = "Relatorios";

void Informa(int* codigo, int valor)
{
    // The code is optional: a caller that passes null still gets the BOOL result.
    if (codigo)
        *codigo = valor;
}

// A value of a key of this machine, completed as a folder, into the caller's buffer: TRUE
// with code 0, or FALSE with code 15 or 14 and an empty buffer.
BOOL LePastaComCodigo(const std::string& subchave, const char* valor, char* pasta, int* codigo,
                      std::size_t tamanho)
{
    // Emptied before anything can fail, so that the return for a key that does not open needs no
    // cleanup of its own.
    qk::CopiaPasta(pasta, tamanho, {});
    CQKRegistry chave;
    if (chave.OpenLocalMachine(subchave.c_str()) != ERROR_SUCCESS) {
        Informa(codigo, ERRO_CHAVE_AUSENTE);
        return FALSE;
    }
    std::string texto;
    // It is the completed folder that has to fit, so a stored text without its final '/' needs one
    // byte more than its own length.
    if (qk::LeTextoRegistro(chave.GetKey(), valor, texto) != ERROR_SUCCESS ||
        !qk::CopiaPasta(pasta, tamanho, qk::CompletaPasta(texto))) {
        Informa(codigo, ERRO_VALOR_AUSENTE);
        return FALSE;
    }
    Informa(codigo, 0);
    return TRUE;
}

}   // namespace

std::string PastaEmpresa(int produto, const char* empresa, const char* maquina)
{
    // A product without a module code gives an empty text here, and the lookup ends before the
    // registry is touched.
    const char* codigo = CodigoModulo(produto);
    if (!*codigo || !qk::NomeEmpresaValido(empresa))
        return {};
    // The company key is joined in two steps, each putting kSeparadorChave between its parts; the
    // module code is then the name of the value, not of a further key.
    const std::string empresas = qk::JuntaComSeparador("Empresas", empresa, qk::kSeparadorChave);
    const std::string subchave = qk::JuntaComSeparador("Software\\QK Sistemas\\", empresas.c_str(), qk::kSeparadorChave);
    CQKRegistry chave(maquina);
    if (chave.OpenLocalMachine(subchave.c_str()) != ERROR_SUCCESS)
        return {};
    std::string pasta = chave.QueryString(codigo);
    return qk::CompletaPasta(pasta);
}

std::string LePastaRelatorios(const char* maquina)
{
    return QKReadRegistryString(HKEY_LOCAL_MACHINE, kChaveSistemasRegistro, kValorRelatorios, nullptr, FALSE, maquina);
}

std::string PastaRelatorios(const char* maquina) { return QKGetReportsFolder(maquina); }

std::string& PastaRelatoriosEm(std::string& pasta, const char* maquina)
{
    pasta = PastaRelatorios(maquina);
    return pasta;
}

int ObtemPastaRelatorios(char* pasta, std::size_t tamanho)
{
    // Read into a string first, so that the buffer's size matters only for the copy; a failed read
    // and a folder that is too long give the same result.
    std::string texto;
    if (QKReadReportsFolder(texto) != 0 || !qk::CopiaPasta(pasta, tamanho, texto)) {
        qk::CopiaPasta(pasta, tamanho, {});
        return QK_ERRO_REGISTRO;
    }
    return 0;
}

BOOL LeValorEmpresa(const char* valor, const char* empresa, char* texto, int* codigo, std::size_t tamanho)
{
    // Checked before the key is built, because a name with '\' in it would lead to a deeper key;
    // it is answered as a missing company.
    if (!qk::NomeEmpresaValido(empresa)) {
        qk::CopiaPasta(texto, tamanho, {});
        Informa(codigo, ERRO_CHAVE_AUSENTE);
        return FALSE;
    }
    return LePastaComCodigo(std::string("Software\\QK Sistemas\\Empresas\\") + empresa, valor, texto, codigo,
                            tamanho);
}

BOOL LePastaRelatoriosCodigo(char* pasta, int* codigo, std::size_t tamanho)
{
    return LePastaComCodigo("Software\\QK Sistemas\\", kValorRelatorios, pasta, codigo, tamanho);
}

BOOL LePastaIndice(char* pasta, int* codigo, std::size_t tamanho)
{
    return LePastaComCodigo("Software\\QK Sistemas\\Quarel Empresarial\\", "QKIndice", pasta, codigo, tamanho);
}

int VersaoExcel()
{
    const struct {
        const char* chave;
        int versao;
    } versoes[] = {
        {"Software\\Microsoft\\Office\\8.0\\Excel\\InstallRoot", 8},
        {"Software\\Microsoft\\Office\\9.0\\Excel\\InstallRoot", 9},
        {"Software\\Microsoft\\Office\\10.0\\Excel\\InstallRoot", 10},
    };
    // The keys are tried from the oldest version up and the first that opens ends the search: with
    // 8.0 and 10.0 both installed the answer is 8.
    for (const auto& item : versoes) {
        CQKRegistry chave;
        if (chave.OpenLocalMachine(item.chave) == ERROR_SUCCESS)
            return item.versao;
    }
    return 0;
}

std::string DescricaoRegistro()
{
    const std::string caminho = qk::registry::RegistryPath();
    // A variable that is set but empty counts as not set.
    if (const char* variavel = std::getenv("QK_REGISTRY"); variavel && *variavel)
        return caminho + " (variável QK_REGISTRY)";
    return caminho + " (o arquivo padrão, pois a variável QK_REGISTRY não está definida; "
                     "QK_REGISTRY=ARQUIVO faz ler outro)";
}

std::string DiagnosticoEmpresa::Origem() const
{
    return "valor CP da chave " + chave + " do registro " + registro;
}

DiagnosticoEmpresa DiagnosticaEmpresa(const std::string& empresa)
{
    DiagnosticoEmpresa diagnostico;
    diagnostico.chave = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Empresas\\" + empresa;
    diagnostico.registro = DescricaoRegistro();
    diagnostico.pasta = PastaEmpresa(kProdutoPatrimonial, empresa.c_str());
    if (diagnostico.pasta.empty())
        return diagnostico;   // NaoRegistrada
    namespace fs = std::filesystem;
    // With an error_code the check does not throw for a folder that cannot be examined; such a
    // folder is reported as PastaAusente too.
    std::error_code erro;
    if (!fs::is_directory(diagnostico.pasta, erro)) {
        diagnostico.causa = CausaEmpresa::PastaAusente;
        return diagnostico;
    }
    diagnostico.banco = (fs::path(diagnostico.pasta) / "suite.db").string();
    struct stat estado {};
    if (::stat(diagnostico.banco.c_str(), &estado) != 0) {
        // errno is taken at once, before another library call can change it.
        diagnostico.erro = errno;
        diagnostico.causa = CausaEmpresa::BancoAusente;
    } else
        diagnostico.causa = estado.st_size == 0 ? CausaEmpresa::BancoVazio : CausaEmpresa::BancoPresente;
    return diagnostico;
}
