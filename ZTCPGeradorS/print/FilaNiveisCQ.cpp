/*
 * Shows the levels of the composition and balance reports through the request's memories: headers
 * by a callback given to the base class, totals from the top node, which each call then closes.
 * The totals go out whole or halved, into a different record for each form.
 */
#include "ZTCPGeradorS/print/FilaNiveisCQ.h"

#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/print/Memorias.h"

#include <cstring>

void CFilaNiveisCQ::ImprimeCabecalhos(CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto,
                                      std::int32_t faixa)
{
    CMemorias& memorias = *contexto.pMemorias;
    ImprimeCabecalhosNiveis(impressao, faixa, nOpcoesLayout[2] != 0, [&](const NoNivelCQ& no) {
        const RegContaPlano conta = niveis::Conta(no);
        memorias.Trabalho.W19 = no.Taxa;
        memorias.SetConta(&conta);
    });
}

void CFilaNiveisCQ::ImprimeTotais(CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto,
                                  std::int32_t faixa, std::uint8_t imprime, std::uint8_t metade)
{
    NoNivelCQ* topo = m_pilha.Topo();
    if (!topo)
        return;
    CMemorias& memorias = *contexto.pMemorias;
    memorias.SetTexto(&AreaTrabalho::W4, "");
    if (NivelPermitido(topo->Classificacao)) {
        if (metade) {
            std::int64_t impares[14]{};
            // Takes every other total from the first: k = 0 reads Totais[0], k = 1 reads Totais[2]
            // and k = 13 reads Totais[26], the 27th.
            for (std::size_t k = 0; k < std::size(impares); ++k)
                impares[k] = topo->Totais[2 * k];
            memorias.SetRegistro112_2(impares);
        } else {
            memorias.SetRegistro224_2(topo->Totais);
        }
        niveis::PassaContaTotal(memorias, niveis::Conta(*topo), nTipoPlano);
        // Without imprime the memories are still loaded; just the printed line is left out.
        if (imprime)
            niveis::ImprimeTotal(impressao, memorias, faixa, nLinhasTotal);
    }
    m_pilha.Desempilha();
}
