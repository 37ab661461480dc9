// The demo's report layouts, written by qk-seed-demo into the reports folder, and the stored
// formulas they use, written into the company's formula files (FormulasDemo.h).
//
// The layouts are of report code "0003" (the species listing, report number 3), so that the
// layout list of that code ("CP0003*.rel") offers both:
//   "CP0003Especies.rel"          standard header, captions, one line per species (code,
//                                 description, code digits) and the page footer;
//   "CP0003EspeciesNatureza.rel"  the same with a column computed per species by the stored
//                                 formula 1 ("Tangível" or "Intangível").
// Texts are Latin-1, as every layout file. The layouts are written by family in tools/demo
// (LayoutsCadastros.h, LayoutsContas.h, LayoutsBens.h, their items in ItensLayout.h); this
// header lists them with their request files.
#pragma once

#include "tools/demo/LayoutsBens.h"
#include "tools/demo/LayoutsCadastros.h"
#include "tools/demo/LayoutsContas.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qk::demo {

struct LayoutDemo {
    const char* nome;
    std::string (*texto)();
    // The report number (hMetodoAcesso) that prints it; 0: the number its code reads as.
    int relatorio = 0;
    // Further "name=value" lines of its request file (each ended by a line feed), or null.
    const char* pedido = nullptr;
};

// Within a report number, in the order the README's table lists them and scripts/run prints
// them: the posting-off report 32 before the posting one, which changes the demo's entries.
inline constexpr LayoutDemo kLayoutsDemo[] = {
    {"CP0003Especies.rel", &LayoutEspecies},
    {"CP0003EspeciesNatureza.rel", &LayoutEspeciesNatureza},
    {"CP0024Inventario.rel", &LayoutInventarioConta, 0, kPedidoInventarioConta},
    {"CP0025InventarioPlanta.rel", &LayoutInventarioPlanta, 0, kPedidoInventarioPlanta},
    {"CP0026InventarioLocal.rel", &LayoutInventarioLocal, 0, kPedidoInventarioLocal},
    {"CP0004Locais.rel", &LayoutLocais},
    {"CP0005Plantas.rel", &LayoutPlantas},
    {"CP0029Localizacoes.rel", &LayoutLocalizacoes},
    {"CP0027Composicao.rel", &LayoutComposicao, 27, kPedidoComposicaoContabil},
    {"CP0027ComposicaoGerencial.rel", &LayoutComposicao, 27, kPedidoComposicaoGerencial},
    {"CP0030ContaGerencial.rel", &LayoutContaGerencial, 30, kPedidoContaGerencial},
    {"CP0028ContasNivel.rel", &LayoutContasNivel, 28, kPedidoContasNivel},
    {"CP0030GerencialConta.rel", &LayoutGerencialConta, 30, kPedidoGerencialConta},
    {"CP0032ContabilizacaoSemPostar.rel", &LayoutContabilizacaoSemPostar, 32, kPedidoContabilizacaoSemPostar},
    {"CP0032Contabilizacao.rel", &LayoutContabilizacao, 32, kPedidoContabilizacao},
    {"CP0040ContabilDebito.rel", &LayoutContabilDebito, 40, kPedidoContabilDebito},
    {"CP0038ContaCalculo.rel", &LayoutContaCalculo, 38, kPedidoContaCalculo},
    {"CP0011BensPlanta.rel", &LayoutBensPlanta, 11, kPedidoBensPlanta},
    {"CP0012BensLocal.rel", &LayoutBensLocal, 12, kPedidoBensLocal},
    {"CP0013Razao.rel", &LayoutRazao, 13, kPedidoRazao},
    {"CP0013RazaoFiliais.rel", &LayoutRazaoFiliais, 13, kPedidoRazaoFiliais},
    {"CP0023RazaoGerencial.rel", &LayoutRazaoGerencial, 23, kPedidoRazaoGerencial},
    {"CP0031ResumoNivel.rel", &LayoutResumoNivel, 31, kPedidoResumoNivel},
    {"CP0002Bens.rel", &LayoutBens, 2, kPedidoBens},
    {"CP0022BensSimples.rel", &LayoutBensSimples, 22, kPedidoBensSimples},
    {"CP0019Ficha.rel", &LayoutFicha, 19, kPedidoFicha},
    {"CP0006Agregados.rel", &LayoutAgregados, 6, kPedidoAgregados},
    {"CP0008PlanoBens.rel", &LayoutPlanoBens, 8, kPedidoPlanoBens},
    {"CP0008PlanoBensMes.rel", &LayoutPlanoBens, 8, kPedidoPlanoBensMes},
    {"CP0009PlanoGerencial.rel", &LayoutPlanoGerencial, 9, kPedidoPlanoGerencial},
    {"CP0009PlanoGerencialLocal.rel", &LayoutPlanoGerencial, 9, kPedidoPlanoGerencialLocal},
    {"CP0008PlanoBensAgrupado.rel", &LayoutPlanoBens, 8, kPedidoPlanoBensAgrupado},
    {"CP0008CreditosPisCofins.rel", &LayoutCreditosPisCofins, 8, kPedidoCreditosPisCofins},
    {"CP0009PlanoGerencialAgrupado.rel", &LayoutPlanoGerencial, 9, kPedidoPlanoGerencialAgrupado},
    {"CP0033ListaGerencial.rel", &LayoutListaGerencial, 33},
    {"CP0034GerencialContabil.rel", &LayoutGerencialContabil, 34},
    {"CP0035ContaCPContabil.rel", &LayoutContaCPContabil, 35},
    {"CP0036ContaCPGerencial.rel", &LayoutContaCPGerencial, 36},
    {"CP0007PlanoCP.rel", &LayoutPlanoCP, 7},
    {"CP0039ContabilizadoPorConta.rel", &LayoutContabilizadoPorConta, 39, kPedidoContabilizadoPorConta},
    {"CP0037MovBensLocal.rel", &LayoutMovBensLocal, 37, kPedidoMovBensLocal},
    {"CP0010CompGerencial.rel", &LayoutCompGerencialConta, 10, kPedidoCompGerencialConta},
    {"CP0010CompGerencialCentro.rel", &LayoutCompGerencialCentro, 10, kPedidoCompGerencialCentro},
    {"CP0020Depreciacao.rel", &LayoutDepreciacao, 20, kPedidoDepreciacao},
    {"CP0020DepreciacaoMes.rel", &LayoutCorrecaoMensal, 21, kPedidoDepreciacao},
    {"CP0014Moedas.rel", &LayoutMoedasDolarEuro, 14, kPedidoMoedas},
    {"CP0014MoedasFilial.rel", &LayoutMoedasDolarEuro, 15, kPedidoMoedasFilial},
    {"CP0014MoedasLocal.rel", &LayoutMoedasDolarEuro, 16, kPedidoMoedasLocal},
    {"CP0014MoedasEspecies.rel", &LayoutMoedasEuroDolar, 17, kPedidoMoedasEspecies},
    {"CP0014MoedasSemGrupo.rel", &LayoutMoedasEuro, 18, kPedidoMoedasSemGrupo},
};

// ---- Request files -------------------------------------------------------------------------
//
// Beside each layout, "<layout name>.pedido" (the layout's file name with ".pedido" in place
// of ".rel") holds the request that prints it for the demo company: `qk-relatorio FILE`.

// The report code of a layout named "CP" + code + description + ".rel".
inline std::string CodigoDoLayout(const LayoutDemo& layout)
{
    const std::string nome = layout.nome;
    return nome.size() >= 6 ? nome.substr(2, 4) : std::string();
}

inline std::string NomePedido(const LayoutDemo& layout)
{
    std::string nome = layout.nome;
    if (nome.ends_with(".rel"))
        nome.resize(nome.size() - 4);
    return nome + ".pedido";
}

// A path as a shell word: quoted when it holds anything but letters, digits and "/._-+,:=@".
inline std::string PalavraShell(const std::string& texto)
{
    if (!texto.empty() &&
        texto.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:=@") ==
            std::string::npos)
        return texto;
    std::string palavra = "'";
    for (const char c : texto)
        palavra += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return palavra + "'";
}

// The request file of `layout`, written into the reports folder `pasta` (ending in '/') of a
// company registered in the registry file `registro`: its first line says how it is printed
// from the repository's folder (by default, the demo that scripts/run seeds there).
inline std::string TextoPedido(const LayoutDemo& layout, const std::string& pasta = "demo/relatorios/",
                               const std::string& registro = "demo/registry.reg")
{
    const std::string codigo = CodigoDoLayout(layout);
    const int relatorio = layout.relatorio != 0 ? layout.relatorio : std::stoi(codigo);
    return "# Imprime " + std::string(layout.nome) + " da empresa DEMO, da pasta do repositório: QK_REGISTRY=" +
           PalavraShell(registro) + " build/tools/qk-relatorio " + PalavraShell(pasta + NomePedido(layout)) +
           "\nsEmpresa=DEMO\nhFilial=1\nhUsuario=1\nhMetodoAcesso=" + std::to_string(relatorio) +
           "\nsNomeMetodo=" + codigo + "\nsNomeArquivoADR=" + layout.nome + "\n" + (layout.pedido ? layout.pedido : "");
}

// ---- Stored formulas ---------------------------------------------------------------------

struct FormulaDemo {
    std::uint16_t codigo;
    std::uint16_t decimais;
    std::uint8_t tipo;        // 0 arithmetic, 1 condition, 2 identifier sum
    std::uint8_t resultado;   // result of a condition: 3 text
    const char* descricao;    // at most 40 characters
    const char* texto;        // at most 249 characters
};

// Formula 1: the nature of a species from its code with separators (variable 1101): the
// software species "03.01" is intangible, every other one tangible.
inline constexpr FormulaDemo kFormulasDemo[] = {
    {1, 0, 1, 3, "Natureza da espécie", "&1101=03.01=Intangível:Tangível"},
};

}   // namespace qk::demo
