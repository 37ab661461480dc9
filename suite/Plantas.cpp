// Stand-in of the plant server.
#include "idl/suite/IPlantas.h"
#include "suite/PlantaLocal.h"
#include "suite/Servidores.h"

namespace qk::suite {

namespace {

// Answers for the ItemPlantaLocal rows with Tipo 0: the third template argument is the value that
// each query of ServidorPlantaLocal filters by. The methods here add only their slot numbers.
class CPlantas final : public ServidorPlantaLocal<CPlantas, IPlantas, 0> {
public:
    static constexpr CLSID kClsid = CLSID_Plantas;

    HRESULT AbreLeitura() override { return Colchete(3); }
    HRESULT FechaLeitura() override { return Colchete(4); }
    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(14, empresa, usuario, secao); }
    HRESULT LePlanta(DWORD chave, ItemPlantaLocal* planta) override { return LeItem(15, chave, planta); }
    // For "A.10-2" the lookup goes to "A.10", cut at the last separator, whichever of the three it
    // is.
    HRESULT BuscaPai(BSTR codigo, DWORD* pai) override { return BuscaPaiItem(19, codigo, pai); }
    HRESULT Quantidade(DWORD* quantidade) override { return ContaItens(21, quantidade); }
    HRESULT LePlantas(DWORD quantidade, ItemPlantaLocal* plantas) override { return LeItens(22, quantidade, plantas); }
    // The same count as Quantidade, answered under slot 26 instead of 21.
    HRESULT QuantidadePlantas(DWORD* quantidade) override { return ContaItens(26, quantidade); }
};

}   // namespace

HRESULT CriaPlantas(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CPlantas>(externo, iid, objeto);
}

}   // namespace qk::suite
