#include "framework/DCOMBase.h"

#include "framework/PastasRegistro.h"
#include "framework/QKProduct.h"
#include "platform/win/Hooks.h"

#include <cstdio>
#include <string>

namespace {

// Rewrites the log file with the text alone (no line break). A company without a CP folder
// has no place for it: nothing is written, as when the file cannot be created.
void GravaLog(const std::string& empresa, const char* texto)
{
    const std::string pasta = PastaEmpresa(kProdutoPatrimonial, empresa.c_str());
    if (pasta.empty())
        return;
    const std::string caminho = pasta + CDCOMBase::ARQUIVO_LOG;
    if (std::FILE* arquivo = std::fopen(caminho.c_str(), "wb")) {
        std::fputs(texto, arquivo);
        std::fclose(arquivo);
    }
}

}   // namespace

void CDCOMBase::VerificaErro(const char* arquivo, int linha)
{
    if (m_hrUltimo <= 0)
        return;

    char texto[512];
    std::snprintf(texto, sizeof texto, "Erro (%d): Arquivo: %s\tLinha: %d", static_cast<int>(m_hrUltimo),
                  arquivo ? arquivo : "", linha);
    if (m_lGravaArquivo)
        GravaLog(m_sEmpresa, texto);
    else
        AfxMessageBox(texto, MB_OK);

    // The whole process ends here: no destructor runs and no server is released.
    qk::platform::EndProcess(static_cast<int>(m_hrUltimo));
}
