// Stand-in of the asset text server.
#include "idl/suite/ITextosBem.h"
#include "suite/RecordTables.h"
#include "suite/RegistrosPorChave.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

constexpr const char* kDoBem = "WHERE ChaveBem = ? ORDER BY Ordem";

// Serves an asset's texts by one of two routes, a query for that asset or a lookup in the whole
// table grouped by asset. Both must give the same records in the same order, so a change to the
// filter or sort of one belongs in the other too.
class CTextosBem final : public ServidorSuite<CTextosBem, ITextosBem> {
public:
    static constexpr CLSID kClsid = CLSID_TextosBem;

    HRESULT Abre(const char* empresa, WORD usuario, LONG secao) override
    {
        // A null company name is passed on as an empty string.
        return Chamada(3, [&] { return sessao_.Abre(empresa ? empresa : "", usuario, secao); });
    }

    HRESULT LeTextos(DWORD chave, DWORD* quantidade, RegTextoBem** textos) override
    {
        return Leitura(6, [&](BancoSuite& banco) {
            // Null until enough assets have been requested; the query below answers until then,
            // sparing a few lookups the cost of reading the whole table.
            const auto* todos = todos_.Pede(banco, 1, [&] {
                return LeRegistrosPorChave<RegTextoBem>(banco, "RegTextoBem por bem", "ChaveBem", "", "ChaveBem, Ordem");
            });
            if (todos)
                return EntregaEmMemoriaTarefa(todos->DaChave(chave), quantidade, textos);
            return EntregaEmMemoriaTarefa(banco.LeRegistros<RegTextoBem>(kDoBem, chave), quantidade, textos);
        });
    }

private:
    // The texts of every asset, once this stand-in has been asked for 512 assets at one data
    // version.
    TabelaAposPedidos<RegistrosPorChave<RegTextoBem>, 512> todos_;
};

}   // namespace

HRESULT CriaTextosBem(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CTextosBem>(externo, iid, objeto);
}

}   // namespace qk::suite
