/*
 * Prints one register band for each plant record: the chosen plants when the request names some,
 * otherwise the whole register. The records are all read into memory first. Then each is set in
 * the shared memories and its band printed, and the server is released only after the last band.
 */
#include "ZTCPGeradorS/reports/plantas/MAPlanta.h"

#include "ZTCPGeradorS/reports/plantas/ListaCadastro.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"

#include <cstring>
#include <string>

namespace {

using servidores::Servidor;
namespace sv = servidores;

constexpr sv::Passo kAberturaMAPlanta[] = {
    sv::Cria(Servidor::Plantas),
    sv::Abre(Servidor::Plantas).Guarda(),
    sv::AbreLeitura(Servidor::Plantas).Guarda(),
};
constexpr sv::Passo kLiberacaoMAPlanta[] = {
    sv::FechaLeitura(Servidor::Plantas).Guarda(),
    sv::Libera(Servidor::Plantas),
};

}   // namespace

CMAPlanta::CMAPlanta() = default;

CMAPlanta::~CMAPlanta() = default;

bool CMAPlanta::Imprime()
{
    CImpressao impressao;
    if (!lista_cadastro::IniciaImpressao(impressao, m_contexto))
        return false;

    CConjuntoServidores conjunto;
    if (!conjunto.Executa(kAberturaMAPlanta, sv::AberturaDe(m_contexto.rParametros)))
        return false;
    IPlantas* plantas = conjunto.Plantas();

    std::vector<ItemPlantaLocal> registros;
    // An empty id list means that nothing was chosen, so it leads to the full register and not to
    // an empty listing.
    if (const auto ids = lista_cadastro::IdsEscolhidos(m_pPosicoesConta, m_nPosicoesConta); !ids.empty()) {
        for (DWORD id : ids) {
            ItemPlantaLocal& planta = registros.emplace_back();
            hrUltimo = plantas->LePlanta(id, &planta);
        }
    } else {
        registros = lista_cadastro::TodosOsRegistros<ItemPlantaLocal>(
            [&](DWORD* n) { return plantas->Quantidade(n); },
            [&](DWORD n, ItemPlantaLocal* r) { return plantas->LePlantas(n, r); });
    }

    CMemorias& memorias = *m_contexto.pMemorias;
    for (const ItemPlantaLocal& planta : registros) {
        // The band call carries no record of its own, so the memories must hold this plant before
        // it.
        memorias.SetPlanta(&planta);
        impressao.ImprimeFaixa(lista_cadastro::kFaixaRegistro, true, false, false, 0);
    }

    conjunto.Executa(kLiberacaoMAPlanta);
    registros.clear();
    impressao.Finaliza();
    return true;
}
