// Stand-in of the municipality server.
#include "idl/suite/IMunicipios.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

// Reads one municipality record per call, straight from the database by its code, with no
// selection or other state kept in this class between calls.
class CMunicipios final : public ServidorSuite<CMunicipios, IMunicipios> {
public:
    static constexpr CLSID kClsid = CLSID_Municipios;

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(3, empresa, usuario, secao); }

    HRESULT LeMunicipio(WORD codigo, RegMunicipio* municipio) override
    {
        // The code is bound to the placeholder as a WORD, so it ranges from 0 to 65535.
        return LeUm(5, municipio, "WHERE Codigo = ?", codigo);
    }
};

}   // namespace

HRESULT CriaMunicipios(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CMunicipios>(externo, iid, objeto);
}

}   // namespace qk::suite
