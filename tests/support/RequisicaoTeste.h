// A whole report request in the process: ImprimirRelatorio of a CZTCPGerador with the
// server's own services over a company of the tests served by the stand-ins, a layout written
// for the test into the reports folder, and the printed report read back. Every report is
// emitted on 05/03/2024 at 09:45:12.
#pragma once

#include "EmpresaTeste.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"
#include "tools/RelatoriosDemo.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace qk::test {

struct ResultadoRequisicao {
    std::int32_t lImpressaoOk = -7;
    std::string sMsgErro;
    std::string impresso;   // the printed report's whole text
};

class RequisicaoTeste : public EmpresaTeste {
protected:
    RequisicaoTeste()
    {
        std::filesystem::create_directory(relatorios_);
        GravaRegistro("SOFTWARE\\QK Sistemas", "Relatorios", relatorios_.string() + "/");
        const auto momento = LocalTime(2024, 3, 5, 9, 45, 12);
        platform::SetClockHook([momento] { return momento; });
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (1, 1, 'Matriz')");
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial, Var870, Var871) VALUES (1, 1, 'Empresa Teste', 'TESTE')");
        Sql("INSERT INTO RegSelecaoEmpresa (ArquivoPropriedades) VALUES (1)");

        void* interface = nullptr;
        EXPECT_EQ(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface), S_OK);
        gerador_ = static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface));
        CopyFixedText(parametros_.sEmpresa, kEmpresa);
        parametros_.hFilial = 1;
        parametros_.hUsuario = 1;
        relatorio_.lCriarArquivo = 1;
    }

    ~RequisicaoTeste() override
    {
        if (gerador_)
            gerador_->Release();
        ZeraErrosRequisicao();
    }

    // The report number and its layout's text.
    void Relatorio(std::int16_t numero, const std::string& layout)
    {
        relatorio_.hMetodoAcesso = numero;
        WriteFile(relatorios_ / "CPTeste.rel", layout);
        CopyFixedText(relatorio_.sNomeArquivoADR, "CPTeste.rel");
    }

    ResultadoRequisicao Imprime()
    {
        ResultadoRequisicao r;
        EXPECT_EQ(gerador_->SetParamFiltroBens(&filtro_), S_OK);
        char sMsgErro[CZTCPGerador::TAM_MSG_ERRO]{};
        EXPECT_EQ(gerador_->ImprimirRelatorio(&parametros_, &relatorio_, &r.lImpressaoOk, sMsgErro), S_OK);
        r.sMsgErro.assign(sMsgErro, FixedTextLength(sMsgErro, sizeof sMsgErro));
        std::vector<std::filesystem::path> saidas;
        for (const auto& entrada : std::filesystem::directory_iterator(relatorios_))
            if (entrada.path().filename().string().starts_with("CPRel"))
                saidas.push_back(entrada.path());
        for (const auto& saida : saidas) {
            if (saida.extension() == ".txt")
                r.impresso += ReadFile(saida);
            std::filesystem::remove(saida);
        }
        return r;
    }

    // The lines of a printed report of `colunas` columns that begin with a marker of the
    // test's layouts (two characters ending in '>'), trailing blanks cut; a new page is the
    // line "-- página n".
    static std::vector<std::string> Marcadas(const std::string& impresso, std::size_t colunas = 80)
    {
        std::vector<std::string> linhas;
        const std::size_t largura = colunas + 1;
        std::size_t paginaAtual = 0;
        for (std::size_t inicio = 0, n = 0; inicio < impresso.size(); inicio += largura, ++n) {
            std::string linha = impresso.substr(inicio, colunas);
            linha.erase(linha.find_last_not_of(' ') + 1);
            if (linha.size() < 2 || linha[1] != '>')
                continue;
            if (const std::size_t pagina = n / 66 + 1; pagina != paginaAtual) {
                if (paginaAtual != 0)
                    linhas.push_back("-- página " + std::to_string(pagina));
                paginaAtual = pagina;
            }
            linhas.push_back(linha);
        }
        return linhas;
    }

    HookGuard hooks_;
    TempDir pasta_;
    std::filesystem::path relatorios_ = pasta_ / "relatorios";
    CZTCPGerador* gerador_ = nullptr;
    DEF_PARAMETROS_DIALOGO parametros_{};
    DEF_RELATORIOS relatorio_{};
    DCP_REL_PARAMETROS filtro_{};
};

// A literal item of a test layout (text id `id`) and a value item, both without caption.
inline std::string TextoLayoutTeste(int id, const std::string& texto, int faixa, int coluna)
{
    return demo::TextoLayout(id, texto, faixa, coluna);
}

inline std::string ItemLayoutTeste(int codigo, int faixa, int coluna, int tipo, int largura)
{
    return demo::ItemLayout(codigo, "v" + std::to_string(codigo) + "_" + std::to_string(faixa), "", faixa, coluna, tipo,
                            largura);
}

// The standard header of the test layouts: 66 lines of 80 columns.
inline std::string CabecalhoTeste()
{
    return "*t|Teste\n*p|66|80|r|p|1\n*d|d|h\n*r|Rodapé\n";
}

}   // namespace qk::test
