// Stand-in of the location server.
#include "idl/suite/ILocais.h"
#include "suite/PlantaLocal.h"
#include "suite/Servidores.h"

namespace qk::suite {

namespace {

// Answers the location calls by passing each one, with its own slot number, to the shared helpers
// of ServidorPlantaLocal, and keeps no state of its own here.
class CLocais final : public ServidorPlantaLocal<CLocais, ILocais, 1> {
public:
    static constexpr CLSID kClsid = CLSID_Locais;

    HRESULT AbreLeitura() override { return Colchete(3); }
    HRESULT FechaLeitura() override { return Colchete(4); }
    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(15, empresa, usuario, secao); }
    HRESULT LeLocal(DWORD chave, ItemPlantaLocal* local) override { return LeItem(16, chave, local); }
    // Looks up by the text code, where LeLocal goes by the numeric key.
    HRESULT BuscaPai(BSTR codigo, DWORD* pai) override { return BuscaPaiItem(20, codigo, pai); }
    HRESULT Quantidade(DWORD* quantidade) override { return ContaItens(22, quantidade); }
    HRESULT LeLocais(DWORD quantidade, ItemPlantaLocal* locais) override { return LeItens(23, quantidade, locais); }
    // The same count as Quantidade, under slot 27 instead of 22: a change to ContaItens reaches
    // both.
    HRESULT QuantidadeLocais(DWORD* quantidade) override { return ContaItens(27, quantidade); }
};

}   // namespace

HRESULT CriaLocais(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CLocais>(externo, iid, objeto);
}

}   // namespace qk::suite
