// The loader of the suite's import library.
#include "framework/QKFolders.h"
#include "framework/SysUtil.h"
#include "platform/win/Hooks.h"
#include "platform/win/Library.h"

#include <memory>
#include <type_traits>

namespace {

constexpr const char* kNaoEncontrada = "A dll de importacao (qkimportacao.dll) não foi encontrada";
constexpr const char* kInvalida = "A dll de importacao (qkimportacao.dll) é inválida";
constexpr const char* kConcluida = "Importação concluída com sucesso!";
constexpr const char* kErroGravacao = "Erro de gravação/leitura. Importação não concluída!";

// Results of the municipalities' import that are told to the user.
constexpr int kImportacaoConcluida = 2;
constexpr int kImportacaoErroGravacao = 3;

using FazImportacaoZEZU = int (*)(BYTE kind, LPCSTR text, WORD number, void* pointer);
using FazImportacaoMunicipios = int (*)(LPCSTR text, WORD number, void* pointer);

// The boxes belong to the application's main window; a program here has none, so they have
// no owner.
void Avisa(const char* texto, UINT estilo) { MessageBox(nullptr, texto, QK_TITULO_IMPORTACAO, estilo); }

struct Descarrega {
    void operator()(void* biblioteca) const { FreeLibrary(biblioteca); }
};
using Biblioteca = std::unique_ptr<void, Descarrega>;

// The export of the loaded library, or null after telling what is missing.
template <class Funcao>
Funcao Exportacao(Biblioteca& biblioteca, const char* nome)
{
    biblioteca.reset(LoadLibrary(QKImportLibraryPath().c_str()));
    if (!biblioteca) {
        Avisa(kNaoEncontrada, MB_ICONINFORMATION);
        return nullptr;
    }
    const FARPROC endereco = GetProcAddress(biblioteca.get(), nome);
    if (!endereco) {
        Avisa(kInvalida, MB_ICONINFORMATION);
        return nullptr;
    }
    return reinterpret_cast<Funcao>(endereco);
}

}   // namespace

std::string QKImportLibraryPath()
{
    const std::string pasta = QKGetLocalQuarelFolder();
    if (pasta.empty())
        return {};
    return pasta + QK_BIBLIOTECA_IMPORTACAO;
}

void QKImportaZEZU(BYTE kind, LPCSTR text, WORD number, void* pointer)
{
    Biblioteca biblioteca;
    if (const auto importa = Exportacao<FazImportacaoZEZU>(biblioteca, "FazImportacaoZEZU"))
        importa(kind, text, number, pointer);
}

void QKImportaMunicipios(LPCSTR text, WORD number, void* pointer)
{
    Biblioteca biblioteca;
    const auto importa = Exportacao<FazImportacaoMunicipios>(biblioteca, "FazImportacaoMunicipios");
    if (!importa)
        return;
    switch (importa(text, number, pointer)) {
    case kImportacaoConcluida:
        Avisa(kConcluida, MB_ICONEXCLAMATION);
        break;
    case kImportacaoErroGravacao:
        Avisa(kErroGravacao, MB_ICONINFORMATION);
        break;
    default:
        break;
    }
}
