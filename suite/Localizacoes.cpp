// Stand-in of the localization server.
#include "idl/suite/ILocalizacoes.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

class CLocalizacoes final : public ServidorSuite<CLocalizacoes, ILocalizacoes> {
public:
    static constexpr CLSID kClsid = CLSID_Localizacoes;

    // The data layer's localization and municipality connections are decided by slot 3:
    // it fails while nothing is open.
    HRESULT AbreLeitura() override
    {
        return Leitura(3, [](BancoSuite&) { return S_OK; });
    }

    HRESULT FechaLeitura() override { return Colchete(4); }

    HRESULT LeIds(DWORD quantidade, DWORD* ids) override
    {
        return LeInteiros(9, quantidade, ids, "SELECT IdLocalizacao FROM RegLocalizacao ORDER BY IdLocalizacao");
    }

    HRESULT Quantidade(DWORD* quantidade) override
    {
        return LeContagem(10, quantidade, "SELECT count(*) FROM RegLocalizacao");
    }

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(13, empresa, usuario, secao); }

    HRESULT LeLocalizacao(DWORD id, RegLocalizacao* localizacao) override
    {
        return LeUm(14, localizacao, "WHERE IdLocalizacao = ?", id);
    }
};

}   // namespace

HRESULT CriaLocalizacoes(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CLocalizacoes>(externo, iid, objeto);
}

}   // namespace qk::suite
