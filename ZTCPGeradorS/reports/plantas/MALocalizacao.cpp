/*
 * Prints one band per localization with the name, state and number of its municipality. Imprime
 * starts the engine, opens the two servers by a table of steps, and settles a list of ids, chosen
 * or complete. Each id is then read, followed by its municipality, and both go to CMemorias before
 * the band is printed. The servers are released before the engine is finished.
 */
#include "ZTCPGeradorS/reports/plantas/MALocalizacao.h"

#include "ZTCPGeradorS/reports/plantas/ListaCadastro.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"

#include <cstring>
#include <string>

namespace {

using servidores::Servidor;
namespace sv = servidores;

// Both servers are created before either is opened, and reading starts only on the opened
// localization server.
constexpr sv::Passo kAberturaMALocalizacao[] = {
    sv::Cria(Servidor::Localizacoes),          sv::Cria(Servidor::Municipios),
    sv::Abre(Servidor::Localizacoes).Guarda(), sv::Abre(Servidor::Municipios).Guarda(),
    sv::AbreLeitura(Servidor::Localizacoes).Guarda(),
};
// Undoes the opening backwards, with the reading closed before its server is released.
constexpr sv::Passo kLiberacaoMALocalizacao[] = {
    sv::FechaLeitura(Servidor::Localizacoes).Guarda(),
    sv::Libera(Servidor::Municipios),
    sv::Libera(Servidor::Localizacoes),
};

}   // namespace

CMALocalizacao::CMALocalizacao() = default;

CMALocalizacao::~CMALocalizacao() = default;

bool CMALocalizacao::Imprime()
{
    CImpressao impressao;
    if (!lista_cadastro::IniciaImpressao(impressao, m_contexto))
        return false;

    CConjuntoServidores conjunto;
    if (!conjunto.Executa(kAberturaMALocalizacao, sv::AberturaDe(m_contexto.rParametros)))
        return false;
    ILocalizacoes* localizacoes = conjunto.Localizacoes();
    IMunicipios* municipios = conjunto.Municipios();

    std::vector<DWORD> ids = lista_cadastro::IdsEscolhidos(m_pPosicoesConta, m_nPosicoesConta);
    // Only ids are fetched for the whole register, so chosen and complete lists share the loop
    // below, which reads each record itself.
    if (ids.empty())
        ids = lista_cadastro::TodosOsRegistros<DWORD>([&](DWORD* n) { return localizacoes->Quantidade(n); },
                                                      [&](DWORD n, DWORD* r) { return localizacoes->LeIds(n, r); });

    CMemorias& memorias = *m_contexto.pMemorias;
    for (DWORD id : ids) {
        // New for each id: a read that writes nothing prints a blank line, and the municipality is
        // then asked with code 0.
        RegLocalizacao localizacao{};
        hrUltimo = localizacoes->LeLocalizacao(id, &localizacao);
        // Code 0 is asked too: the municipality server says what it is.
        RegMunicipio municipio{};
        hrUltimo = municipios->LeMunicipio(localizacao.Municipio, &municipio);
        // The name may fill its field without a terminator. strnlen stops at the field's end, and
        // the temporary string adds the zero and lives until the call returns.
        memorias.SetTexto(&AreaTrabalho::W16, std::string(municipio.Nome, strnlen(municipio.Nome, sizeof municipio.Nome)).c_str());
        memorias.SetTexto(&AreaTrabalho::W17, std::string(municipio.Uf, strnlen(municipio.Uf, sizeof municipio.Uf)).c_str());
        memorias.Trabalho.W18 = static_cast<std::int32_t>(municipio.Numero);
        memorias.SetLocalizacao(&localizacao);
        impressao.ImprimeFaixa(lista_cadastro::kFaixaRegistro, true, false, false, 0);
    }

    // Runs after the last band, as the loop needs both servers until then.
    conjunto.Executa(kLiberacaoMALocalizacao);
    impressao.Finaliza();
    return true;
}
