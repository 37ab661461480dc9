// Writes the demo's stored formulas (RelatoriosDemo.h) through the formula store's own
// object, as the suite's programs write them.
#pragma once

#include "idl/formulas/IZTCPFormulas.h"
#include "ZTCPFormulasS/ZTCPFormulas.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Bstr.h"
#include "tools/RelatoriosDemo.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace qk::demo {

// Writes the demo's formulas for the company through the formula store, after removing the
// formula files of its data folder `pasta` (so a second seed gives the same files). Empty
// when written; otherwise what failed.
inline std::string GravaFormulasDemo(const std::string& empresa, const std::filesystem::path& pasta)
{
    for (const char* arquivo :
         {CArquivosFormula::ARQUIVO_REGISTROS, CArquivosFormula::ARQUIVO_TEXTOS, CArquivosFormula::ARQUIVO_EXCLUIDOS})
        std::filesystem::remove(pasta / arquivo);

    qk::com::ComPtr<IZTCPFormulas> loja;
    if (FAILED(qk::com::CreateInstanceOf<CZTCPFormulas>(nullptr, IID_IZTCPFormulas, loja.ReleaseAndGetVoidAddress())) ||
        !loja)
        return "o cadastro de fórmulas não pôde ser criado";

    // The company travels as single-byte text in the wide-string parameter.
    qk::Bstr bstrEmpresa;
    bstrEmpresa.Attach(SysAllocStringByteLen(empresa.data(), static_cast<UINT>(empresa.size())));
    std::int16_t retorno = 0;
    std::uint32_t erro = 0;
    if (FAILED(loja->Inicializa(&retorno, bstrEmpresa, 1, 0)) || retorno != 0)
        return "Inicializa: " + std::to_string(retorno);
    if (FAILED(loja->Abrir(&retorno, &erro)) || retorno != 0)
        return "Abrir: " + std::to_string(retorno);

    std::string falha;
    for (const FormulaDemo& f : kFormulasDemo) {
        LEE_ZTEFFORMULA registro{};
        registro.codfor = f.codigo;
        registro.ndecim = f.decimais;
        registro.tpform = f.tipo;
        registro.tpresu = f.resultado;
        std::strncpy(registro.descri, f.descricao, sizeof registro.descri - 1);
        std::strncpy(registro.formul, f.texto, sizeof registro.formul - 1);
        if (FAILED(loja->SetarEstrutura(&retorno, &erro, &registro)) || retorno != 0 ||
            FAILED(loja->GravarNovo(&retorno, &erro)) || retorno != 0) {
            falha = "fórmula " + std::to_string(f.codigo) + ": " + std::to_string(retorno);
            break;
        }
    }
    loja->Fechar(&retorno, &erro);
    return falha;
}

}   // namespace qk::demo
