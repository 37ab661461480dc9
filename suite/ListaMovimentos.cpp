// Stand-in of the movement list server. The items come grouped by location (ascending ids) and,
// within a location, in the register's order, which keeps the items of one group together. The
// ids of the request select locations.
#include "idl/suite/IListaMovimentos.h"
#include "suite/RecordTables.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <algorithm>

namespace qk::suite {

namespace {

class CListaMovimentos final : public ServidorSuite<CListaMovimentos, IListaMovimentos> {
public:
    static constexpr CLSID kClsid = CLSID_ListaMovimentos;

    HRESULT Abre(const char* empresa, WORD usuario, LONG secao) override
    {
        return Chamada(3, [&] { return sessao_.Abre(empresa ? empresa : "", usuario, secao); });
    }

    HRESULT LeItens(WORD primeiroDia, WORD ultimoDia, DWORD quantidadeIds, const DWORD* ids, DWORD* quantidade,
                    ItemMovimento** itens) override
    {
        return Leitura(9, [&](BancoSuite& banco) -> HRESULT {
            if (quantidadeIds > 0 && !ids)
                return E_POINTER;
            std::vector<ItemMovimento> todos = banco.LeRegistros<ItemMovimento>(
                "WHERE Dia BETWEEN ? AND ? ORDER BY Local, Ordem, Id", primeiroDia, ultimoDia);
            if (quantidadeIds > 0) {
                const std::vector<DWORD> locais(ids, ids + quantidadeIds);
                std::erase_if(todos, [&](const ItemMovimento& item) {
                    return std::find(locais.begin(), locais.end(), DWORD{item.Local}) == locais.end();
                });
            }
            return EntregaEmMemoriaTarefa(todos, quantidade, itens);
        });
    }
};

}   // namespace

HRESULT CriaListaMovimentos(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CListaMovimentos>(externo, iid, objeto);
}

}   // namespace qk::suite
