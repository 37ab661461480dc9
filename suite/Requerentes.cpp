// Stand-in of the requester server.
#include "idl/suite/IRequerentes.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

// Opens the session with the company, user and section of the opening block, and reads a
// requester's record by its id, each inside ServidorSuite's call wrappers.
class CRequerentes final : public ServidorSuite<CRequerentes, IRequerentes> {
public:
    static constexpr CLSID kClsid = CLSID_Requerentes;

    HRESULT Abre(BlocoAberturaRequerente bloco) override
    {
        return Chamada(3, [&] {
            // The field's own size goes with it, so the bound follows its declaration.
            return sessao_.Abre(TextoCampo(bloco.Empresa, sizeof bloco.Empresa), bloco.Usuario, bloco.Secao);
        });
    }

    HRESULT LeRequerente(DWORD id, RegRequerente* requerente) override
    {
        // The id is passed apart from the condition, for its `?`.
        return LeUm(5, requerente, "WHERE IdRequerente = ?", id);
    }
};

}   // namespace

HRESULT CriaRequerentes(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CRequerentes>(externo, iid, objeto);
}

}   // namespace qk::suite
