// The stand-ins of the suite's servers as built-in classes of the process: once registered,
// CoCreateInstance(Ex) of one of their class identifiers creates the stand-in here, whatever
// context is asked. Interfaces, identifiers and records: the I*.h headers of this folder.
#pragma once

#include "platform/com/ComTypes.h"

#include <optional>
#include <string>

namespace qk::suite {

// Registers every stand-in under its class identifier (again: replaces the registration).
void RegistraServidores();
// Removes them all.
void RemoveServidores();

// The last error text that an asset server stand-in of the process received (slot 152;
// none since the last reset), and its reset.
std::optional<std::string> UltimoErroRecebido();
void LimpaUltimoErroRecebido();

// The factory of each stand-in, one per source.
HRESULT CriaAcessoFiliais(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaArquivoInventario(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaArquivoCalculo(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaBens(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaEspecies(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaTextosBem(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaHistoricos(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaIntegracaoContabil(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaIndicesMoeda(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaLancamentos(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaLocais(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaLocalizacoes(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaMunicipios(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaPlanoPatrimonial(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaPlanoQK(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaPlantas(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaPropriedadesArquivo(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaQKCN_Filial(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaRequerentes(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaSpedPisCofins(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaServidorPropriedades(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaServidorAuxiliar(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaTaxasEspeciais(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaTransacoes(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaValoresCalculados(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaZEZU(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaListaGerencial(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaGerencialContabil(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaItensPlano(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaListaMovimentos(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaVinculosGerenciais(IUnknown* externo, REFIID iid, void** objeto);
HRESULT CriaVinculosContabeis(IUnknown* externo, REFIID iid, void** objeto);

}   // namespace qk::suite
