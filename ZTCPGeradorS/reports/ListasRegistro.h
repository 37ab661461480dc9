// The register lists' family (reports/listas); this is its shared unit, at the top of reports/
// as other families use it too. What each member supplies: MAListaGerencial (report 33) the
// list register's records by managerial account (list 3); MAGerencialContabil (report 34) the
// register's pairs of managerial and accounting accounts; MAContaCPContabil (report 35) the
// plan items grouped by Plano Patrimonial account. The account links of reports 7
// (niveis/MAPlanoCP), 36 (contas/MAContaCPGerencial) and 39
// (contas/MARltoBensContabilizadoPorConta) read their ids through it too.
//
// What the id-selected list reports (CMAListaGerencial, CMAGerencialContabil,
// CMAContaCPContabil) share: the id lists the client chose with SetPonteiros, and the ids of a
// register server (prepare, count, ids).
#pragma once

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "platform/win/WinTypes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace listas {

// An id list of SetPonteiros: none when the client stored none (every record is chosen), an
// empty one chooses none.
using ListaIds = std::optional<std::vector<std::uint32_t>>;

// True when the record of `id` is chosen by `lista`.
inline bool Escolhido(const ListaIds& lista, std::uint32_t id)
{
    return !lista || std::find(lista->begin(), lista->end(), id) != lista->end();
}

// At most this many ids are taken from one count: a server's garbage count must not make the
// run allocate without bound.
inline constexpr DWORD kMaximoRegistros = 1'000'000;

// The register's ids in its order: prepare (slot 3), count (slot 10), ids (slot 9). False at
// the first failed call, its result in hrUltimo.
template <class Registro>
bool IdsDoRegistro(Registro& registro, std::vector<DWORD>& ids)
{
    ids.clear();
    if ((hrUltimo = registro.Prepara()) < 0)
        return false;
    DWORD quantidade = 0;
    if ((hrUltimo = registro.Quantidade(&quantidade)) < 0)
        return false;
    ids.assign(std::min(quantidade, kMaximoRegistros), 0);
    if (ids.empty())
        return true;
    return (hrUltimo = registro.LeIds(static_cast<DWORD>(ids.size()), ids.data())) >= 0;
}

}   // namespace listas
