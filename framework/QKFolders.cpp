/*
 * Finds the suite's folders in the registry and completes them with a final '/'. There are two
 * routes: the QKGet functions read through QKReadRegistryString, on another machine if one is
 * named, and give back a text; the QKRead functions go through LePastaLocal or CQKRegistry on this
 * machine and give a result beside the text. Company and product lookups first turn a product
 * number or module code into the name of a value or key, with product 23 replaced by product 1.
 */
#include "framework/QKFolders.h"

#include "framework/QKPath.h"
#include "framework/QKProduct.h"
#include "framework/QKRegistry.h"
#include "platform/win/Records.h"

#include <cstring>

namespace {

// Both keys end in '\', so a product or company name is appended to them directly.
constexpr const char* kChaveSistemas = "SOFTWARE\\QK Sistemas\\";
constexpr const char* kChaveEmpresas = "SOFTWARE\\QK Sistemas\\Empresas\\";
constexpr int kProdutoNFe = 23;
constexpr int kProdutoPrincipal = 1;
constexpr const char* kSubpastaNFe = "NFe";

// Product 23 reads the settings of product 1.
int ProdutoDasConfiguracoes(int produto) { return produto == kProdutoNFe ? kProdutoPrincipal : produto; }

// A string value of a key of this machine, completed as a folder: 0, or QK_ERRO_REGISTRO
// with an empty folder when the key or the value is missing.
int LePastaLocal(const std::string& subchave, const char* valor, std::string& pasta)
{
    // Cleared before the key is opened, so that an early return leaves no folder from the caller's
    // earlier use of the string.
    pasta.clear();
    CQKRegistry chave;
    if (chave.OpenLocalMachine(subchave.c_str()) != ERROR_SUCCESS)
        return QK_ERRO_REGISTRO;
    if (qk::LeTextoRegistro(chave.GetKey(), valor, pasta) != ERROR_SUCCESS)
        return QK_ERRO_REGISTRO;
    // A value that is read but empty stays empty here, and the result is still 0: callers who need
    // a folder must test the text as well.
    qk::CompletaPasta(pasta);
    return 0;
}

// The company's folder of the product (1 to 27) on the machine.
std::string PastaDaEmpresa(int produto, const char* empresa, const char* maquina)
{
    const char* codigo = QKGetProductCode(ProdutoDasConfiguracoes(produto));
    // An empty code means the number belongs to no product; without this test the read would ask
    // for a value with no name.
    if (!*codigo || !qk::NomeEmpresaValido(empresa))
        return {};
    std::string pasta = QKReadRegistryString(HKEY_LOCAL_MACHINE, (std::string(kChaveEmpresas) + empresa).c_str(),
                                             codigo, nullptr, FALSE, maquina);
    // Completed before the subfolder is added: "D:/Dados" becomes "D:/Dados/" and, for product 23,
    // "D:/Dados/NFe/".
    qk::CompletaPasta(pasta);
    // Without product 1's folder there is no NF-e folder either.
    if (produto == kProdutoNFe && !pasta.empty())
        qk::CompletaPasta(pasta += kSubpastaNFe);
    return pasta;
}

}   // namespace

namespace qk {

bool NomeEmpresaValido(const char* empresa)
{
    // The name is appended to the Empresas key, so a '\' in it would lead to a key deeper than one
    // company's.
    return empresa && *empresa && !std::strchr(empresa, kSeparadorChave);
}

bool CopiaPasta(char* destino, std::size_t tamanho, const std::string& pasta)
{
    if (!destino || tamanho == 0)
        return false;
    // An equal size is refused too, because the NUL needs a byte: 260 characters do not fit in 260
    // bytes.
    if (pasta.size() >= tamanho) {
        destino[0] = '\0';
        return false;
    }
    CopyFixedText(destino, tamanho, pasta.c_str());
    return true;
}

}   // namespace qk

std::string QKGetFolderSetting(const char* valueName, const char* machine)
{
    std::string pasta = QKReadRegistryString(HKEY_LOCAL_MACHINE, kChaveSistemas, valueName, nullptr, FALSE, machine);
    return qk::CompletaPasta(pasta);
}

std::string QKGetMessagesFolder(const char* machine) { return QKGetFolderSetting("Mensagens", machine); }
std::string QKGetReportsFolder(const char* machine) { return QKGetFolderSetting("Relatorios", machine); }
std::string QKGetHelpFolder(const char* machine) { return QKGetFolderSetting("Ajuda", machine); }
std::string QKGetRegistersFolder(const char* machine) { return QKGetFolderSetting("Cadastros", machine); }
std::string QKGetNFeFolder(const char* machine) { return QKGetFolderSetting("NFe", machine); }
std::string QKGetImagesFolder(const char* machine) { return QKGetFolderSetting("Imagens", machine); }
std::string QKGetLocalQuarelFolder(const char* machine) { return QKGetFolderSetting("LocalQuarel", machine); }

int QKReadMessagesFolder(std::string& folder) { return LePastaLocal(kChaveSistemas, "Mensagens", folder); }
int QKReadImagesFolder(std::string& folder) { return LePastaLocal(kChaveSistemas, "Imagens", folder); }
int QKReadReportsFolder(std::string& folder) { return LePastaLocal(kChaveSistemas, "Relatorios", folder); }
int QKReadHelpFolder(std::string& folder) { return LePastaLocal(kChaveSistemas, "Ajuda", folder); }
int QKReadRegistersFolder(std::string& folder) { return LePastaLocal(kChaveSistemas, "Cadastros", folder); }

std::string QKRegistersFolder()
{
    // The result code is dropped; a failure shows as the empty text that LePastaLocal leaves.
    std::string pasta;
    QKReadRegistersFolder(pasta);
    return pasta;
}

std::string QKGetCompanyFolder(int product, const char* company, const char* machine)
{
    return PastaDaEmpresa(product, company, machine);
}

BOOL QKReadCompanyFolderByCode(const char* moduleCode, const char* company, std::string& folder)
{
    folder.clear();
    const int produto = QKFindProductByCode(moduleCode);
    if (produto < 1 || !qk::NomeEmpresaValido(company))
        return FALSE;
    const char* codigo = QKGetProductCode(ProdutoDasConfiguracoes(produto));
    // The folder comes back already completed, so the NF-e subfolder can be appended below without
    // a separator.
    if (LePastaLocal(std::string(kChaveEmpresas) + company, codigo, folder) != 0)
        return FALSE;
    if (produto == kProdutoNFe && !folder.empty())
        qk::CompletaPasta(folder += kSubpastaNFe);
    return TRUE;
}

std::string QKGetProductFolder(int product, const char* machine)
{
    const char* nome = QKGetProductName(ProdutoDasConfiguracoes(product));
    // With an empty name the read below would take "Path" from the suite's own key instead of a
    // product's.
    if (!*nome)
        return {};
    std::string pasta = QKReadRegistryString(
        HKEY_LOCAL_MACHINE, qk::JuntaComSeparador(kChaveSistemas, nome, qk::kSeparadorChave).c_str(), "Path",
        nullptr, FALSE, machine);
    return qk::CompletaPasta(pasta);
}

int QKReadProductFolder(const char* moduleCode, std::string& folder)
{
    folder.clear();
    // The table's codes are upper case; the search ignores case.
    const int produto = QKFindProductByCode(moduleCode);
    if (produto < 1)
        return QK_ERRO_REGISTRO;
    return LePastaLocal(std::string(kChaveSistemas) + QKGetProductName(ProdutoDasConfiguracoes(produto)), "Path",
                        folder);
}

int QKReadProductFolderInto(const char* moduleCode, char* buffer, std::size_t size)
{
    std::string pasta;
    const int codigo = QKReadProductFolder(moduleCode, pasta);
    // A failed lookup copies an empty text, so the buffer does not keep its old content. A null
    // buffer, a size of 0 or a folder that is too long gives QK_ERRO_REGISTRO even when the lookup
    // succeeded.
    if (!qk::CopiaPasta(buffer, size, codigo == 0 ? pasta : std::string()))
        return QK_ERRO_REGISTRO;
    return codigo;
}

int QKReadIndexFolder(std::string& folder)
{
    folder.clear();
    CQKRegistry chave;
    if (chave.OpenMachine("Quarel Empresarial", FALSE) != ERROR_SUCCESS)
        return QK_ERRO_REGISTRO;
    folder = chave.QueryString("QKIndice");
    // Here an empty value counts as missing, unlike in LePastaLocal, where a successful read gives
    // 0.
    if (folder.empty())
        return QK_ERRO_REGISTRO;
    qk::CompletaPasta(folder);
    return 0;
}

std::string QKIndexFolder()
{
    std::string pasta;
    QKReadIndexFolder(pasta);
    return pasta;
}
