/*
 * Prints one band per location, joined with its requester and the code of its localization.
 * Imprime starts the engine, runs a table of steps that creates and opens the servers, gathers the
 * chosen locations or the whole register, and then completes and prints the records one at a time.
 * The location list must stay open until the loop ends; a second table then closes it and releases
 * the servers before the engine is finished.
 */
#include "ZTCPGeradorS/reports/plantas/MALocal.h"

#include "ZTCPGeradorS/reports/plantas/ListaCadastro.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The error hook's source name and line of the failed start.
constexpr const char* kFonteMALocal = "MALocal";
constexpr std::int32_t kLinhaInicio = 34;
constexpr char kTextoInicio[] = "Não foi possivel iniciar a Impressão";

using servidores::Servidor;
namespace sv = servidores;

// The steps depend on their order: a server is created, then opened, and the location list is
// opened for reading last.
constexpr sv::Passo kAberturaMALocal[] = {
    sv::Cria(Servidor::Locais),
    sv::Cria(Servidor::Localizacoes),
    sv::Cria(Servidor::Requerentes),
    sv::Abre(Servidor::Locais).Guarda(),
    sv::Abre(Servidor::Localizacoes).Guarda(),
    sv::Abre(Servidor::Requerentes).Guarda(),
    sv::AbreLeitura(Servidor::Locais).Guarda(),
};
// The reading is closed while its server is still held; the servers then go in the reverse order
// of their creation.
constexpr sv::Passo kLiberacaoMALocal[] = {
    sv::FechaLeitura(Servidor::Locais).Guarda(),
    sv::Libera(Servidor::Requerentes),
    sv::Libera(Servidor::Localizacoes),
    sv::Libera(Servidor::Locais),
};

}   // namespace

CMALocal::CMALocal() = default;

CMALocal::~CMALocal() = default;

bool CMALocal::Imprime()
{
    CImpressao impressao;
    if (!lista_cadastro::IniciaImpressao(impressao, m_contexto)) {
        // The text is put in the member first because the hook receives that buffer; snprintf cuts
        // it to the field and always ends it.
        std::snprintf(m_sErro, sizeof m_sErro, "%s", kTextoInicio);
        impressao.GravaErro(0, 1, m_sErro, kLinhaInicio, kFonteMALocal);
        return false;
    }

    CConjuntoServidores conjunto;
    // A failure here also returns false but leaves m_sErro as it was.
    if (!conjunto.Executa(kAberturaMALocal, sv::AberturaDe(m_contexto.rParametros)))
        return false;
    ILocais* locais = conjunto.Locais();
    ILocalizacoes* localizacoes = conjunto.Localizacoes();
    IRequerentes* requerentes = conjunto.Requerentes();

    std::vector<ItemPlantaLocal> registros;
    if (const auto ids = lista_cadastro::IdsEscolhidos(m_pPosicoesConta, m_nPosicoesConta); !ids.empty()) {
        // Order and repeats are kept: ids 7, 3, 7 give three records. One that cannot be read
        // still has its cleared element and its line.
        for (DWORD id : ids) {
            ItemPlantaLocal& local = registros.emplace_back();
            hrUltimo = locais->LeLocal(id, &local);
        }
    } else {
        registros = lista_cadastro::TodosOsRegistros<ItemPlantaLocal>(
            [&](DWORD* n) { return locais->Quantidade(n); },
            [&](DWORD n, ItemPlantaLocal* r) { return locais->LeLocais(n, r); });
    }

    CMemorias& memorias = *m_contexto.pMemorias;
    for (ItemPlantaLocal& local : registros) {
        // A read that fails leaves its record clear: the line shows blanks, never the
        // localization or requester of the location before.
        RegLocalizacao localizacao{};
        RegRequerente requerente{};
        // Must run before IdLocalizacao is overwritten: a location holding id 12 is looked up by
        // 12 and then shows, say, code 305.
        hrUltimo = localizacoes->LeLocalizacao(static_cast<DWORD>(local.IdLocalizacao), &localizacao);
        // The list shows the localization's code where the location holds its id.
        local.IdLocalizacao = static_cast<LONG>(localizacao.Codigo);
        hrUltimo = requerentes->LeRequerente(local.IdRequerente, &requerente);
        memorias.SetRequerente(&requerente);
        memorias.SetLocal(&local);
        impressao.ImprimeFaixa(lista_cadastro::kFaixaRegistro, true, false, false, 0);
    }

    conjunto.Executa(kLiberacaoMALocal);
    registros.clear();
    impressao.Finaliza();
    return true;
}
