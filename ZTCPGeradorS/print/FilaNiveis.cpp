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
        RegContaPlano conta = niveis::Conta(no);
        if (nTipoPlano == 2) {
            // The managerial form: " Ger :  " + code + "   " + description.
            char codigo[sizeof no.Codigo + 1]{};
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
    m_pilha.Desempilha();
}

// The variables the totals show as (FilaNiveis.h); 0 for those only carried.
std::int32_t CFilaNiveis::VariavelDoTotal(std::size_t indice)
{
    constexpr std::int32_t kCreditos[7] = {2124, 2125, 2122, 2123, 2126, 2127, 2121};
    if (indice < 14)
        return static_cast<std::int32_t>(1070 + indice);
    if (indice >= 28 && indice < 38)
        return static_cast<std::int32_t>(1851 + (indice - 28));
    if (indice >= 38 && indice < 45)
        return kCreditos[indice - 38];
    return 0;
}

void CFilaNiveis::NomeiaTotais(const CImpressao& impressao)
{
    std::vector<std::string> nomes(std::size(NoNivel{}.Totais));
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        const std::int32_t variavel = VariavelDoTotal(i);
        if (variavel == 0)
            continue;
        nomes[i] = impressao.TituloDoCodigo(variavel);
        if (nomes[i].empty())
            nomes[i] = "variável " + std::to_string(variavel);
    }
    niveis::BaseFila<CFilaNiveis, NoNivel>::NomeiaTotais(nTipoPlano == 1 ? "o total da conta " : "o total do gerencial ",
                                                         std::move(nomes));
}
