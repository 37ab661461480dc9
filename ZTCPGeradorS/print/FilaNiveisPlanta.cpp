/*
 * Shows the levels of a plant or location hierarchy through the request's memories. Header and
 * total lines share one routine that turns a node into a plant record, or into a location record
 * with its person's texts; nTipo picks between them and so must be set first. A total call works
 * on the top node and ends by closing it.
 */
#include "ZTCPGeradorS/print/FilaNiveisPlanta.h"

#include "idl/suite/RegistrosCadastro.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/print/Memorias.h"

#include <cstring>

void CFilaNiveisPlanta::PassaParaMemorias(CMemorias& memorias, const NoNivelPlanta& no, bool comCodigo) const
{
    ItemPlantaLocal item{};
    item.Numero = no.Numero;
    niveis::CopiaCampo(item.Codigo, no.Classificacao);
    // Headers ask for the own code; total lines do not, and the zeroed item then leaves that field
    // blank.
    if (comCodigo)
        niveis::CopiaCampo(item.CodigoProprio, no.Codigo, sizeof no.Codigo);
    item.Tipo = static_cast<BYTE>(no.Tipo);
    niveis::CopiaCampo(item.Descricao, no.Descricao, sizeof no.Descricao);
    item.IdLocalizacao = no.Valor;
    item.Id = static_cast<DWORD>(no.Chave);
    if (nTipo == kPlanta) {
        memorias.SetPlanta(&item);
        return;
    }
    memorias.SetLocal(&item);
    // Starts from zeros for each location, so one without a person passes empty texts instead of
    // those of the location before it. Plants have returned by now and leave the requester record
    // alone.
    RegRequerente pessoa{};
    niveis::CopiaCampo(pessoa.Var1353, no.TextoPessoa1, sizeof no.TextoPessoa1);
    niveis::CopiaCampo(pessoa.Var1357, no.TextoPessoa2, sizeof no.TextoPessoa2);
    niveis::CopiaCampo(pessoa.Var1354, no.TextoPessoa3, sizeof no.TextoPessoa3);
    memorias.SetRequerente(&pessoa);
}

void CFilaNiveisPlanta::ImprimeCabecalhos(CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto,
                                          std::int32_t faixa)
{
    CMemorias& memorias = *contexto.pMemorias;
    ImprimeCabecalhosNiveis(impressao, faixa, nOpcaoLayout2 != 0,
                            [&](const NoNivelPlanta& no) { PassaParaMemorias(memorias, no, true); });
}

void CFilaNiveisPlanta::ImprimeTotais(CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto,
                                      std::int32_t faixa, std::int32_t imprime)
{
    NoNivelPlanta* topo = m_pilha.Topo();
    if (!topo)
        return;
    if (NivelPermitido(topo->Classificacao)) {
        CMemorias& memorias = *contexto.pMemorias;
        niveis::PassaTotaisBem(memorias, topo->Totais, std::size(topo->Totais));
        // The label is set within the depth test, so a level too deep to show leaves the previous
        // text in place.
        memorias.SetTexto(&AreaTrabalho::W4, nTipo == kPlanta ? "*** Total da Planta " : "*** Total do Local ");
        PassaParaMemorias(memorias, *topo, false);
        if (imprime)
            niveis::ImprimeTotal(impressao, memorias, faixa, nLinhasTotal);
    }
    // Closes the level whether or not it was shown; topo must not be used after this.
    m_pilha.Desempilha();
}

void CFilaNiveisPlanta::NomeiaTotais(const CImpressao& impressao)
{
    // The qualified name is needed because this one-argument form hides the base's. The temporary
    // node serves just to give the array's length, 28.
    niveis::BaseFila<CFilaNiveisPlanta, NoNivelPlanta>::NomeiaTotais(
        nTipo == kPlanta ? "o total da planta " : "o total do local ",
        niveis::NomesTotaisBem(impressao, std::size(NoNivelPlanta{}.Totais)));
}
