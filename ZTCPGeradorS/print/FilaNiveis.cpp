/*
 * Loads one level of the chart at a time into the request's memories, from which the band is then
 * printed. For headers, the base class gets a callback that loads a node; for totals, the top node
 * is loaded if its depth is allowed, then closed. Levels are thus closed one per call, deepest
 * first.
 */
#include "ZTCPGeradorS/print/FilaNiveis.h"

#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/print/Memorias.h"

#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

void CFilaNiveis::ImprimeCabecalhos(CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto,
                                    std::int32_t faixa)
{
    CMemorias& memorias = *contexto.pMemorias;
    ImprimeCabecalhosNiveis(impressao, faixa, nOpcaoLayout2 != 0, [&](const NoNivel& no) {
        // A copy, so the managerial text built below changes what is shown and leaves the node as
        // it was.
        RegContaPlano conta = niveis::Conta(no);
        if (nTipoPlano == 2) {
            // The managerial form: " Ger :  " + code + "   " + description.
            char codigo[sizeof no.Codigo + 1]{};
            // The extra zeroed byte ends the text even when the code fills its whole field.
            std::memcpy(codigo, no.Codigo, sizeof no.Codigo);
            char descricao[sizeof no.Descricao + 1]{};
            std::memcpy(descricao, no.Descricao, sizeof no.Descricao);
            const std::string nome = std::string(" Ger :  ") + codigo + "   " + descricao;
            niveis::CopiaCampo(conta.Descricao, nome.c_str());
        }
        memorias.Trabalho.W19 = no.Taxa;
        memorias.SetConta(&conta);
    });
}

void CFilaNiveis::ImprimeTotais(CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto, std::int32_t faixa,
                                std::int32_t imprime)
{
    NoNivel* topo = m_pilha.Topo();
    if (!topo)
        return;
    CMemorias& memorias = *contexto.pMemorias;
    memorias.SetTexto(&AreaTrabalho::W4, "");
    if (NivelPermitido(topo->Classificacao)) {
        niveis::PassaTotaisBem(memorias, topo->Totais, std::size(topo->Totais));

        niveis::PassaContaTotal(memorias, niveis::Conta(*topo), nTipoPlano);
        if (imprime)
            niveis::ImprimeTotal(impressao, memorias, faixa, nLinhasTotal);
    }
    // Done outside the depth test: a level too deep to show must still be closed, or it would stay
    // on top and be taken again by the next call.
    m_pilha.Desempilha();
}

void CFilaNiveis::NomeiaTotais(const CImpressao& impressao)
{
    niveis::BaseFila<CFilaNiveis, NoNivel>::NomeiaTotais(nTipoPlano == 1 ? "o total da conta " : "o total do gerencial ",
                                                         niveis::NomesTotaisBem(impressao, std::size(NoNivel{}.Totais)));
}
