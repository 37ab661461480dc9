// Stand-in of the asset text server.
#include "idl/suite/ITextosBem.h"
#include "suite/RecordTables.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

class CTextosBem final : public ServidorSuite<CTextosBem, ITextosBem> {
public:
    static constexpr CLSID kClsid = CLSID_TextosBem;

    HRESULT Abre(const char* empresa, WORD usuario, LONG secao) override
    {
        return Chamada(3, [&] { return sessao_.Abre(empresa ? empresa : "", usuario, secao); });
    }

    HRESULT LeTextos(DWORD chave, DWORD* quantidade, RegTextoBem** textos) override
    {
        return Leitura(6, [&](BancoSuite& banco) {
            return EntregaEmMemoriaTarefa(banco.LeRegistros<RegTextoBem>("WHERE ChaveBem = ? ORDER BY Ordem", chave),
                                          quantidade, textos);
        });
    }
};

}   // namespace

HRESULT CriaTextosBem(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CTextosBem>(externo, iid, objeto);
}

}   // namespace qk::suite
