// Stand-in of the calculated values server.
#include "idl/suite/IValoresCalculados.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

constexpr const char* kDoBemNoMes = "WHERE IdBem = ? AND Mes = ?";
// Slot 27's answer for an asset without a month record.
constexpr HRESULT kMesAusente = 1;

class CValoresCalculados final : public ServidorSuite<CValoresCalculados, IValoresCalculados> {
public:
    static constexpr CLSID kClsid = CLSID_ValoresCalculados;

    HRESULT Abre(BSTR empresa, WORD usuario, LONG terceiro, LONG /*quarto*/) override
    {
        return AbrePadrao(3, empresa, usuario, terceiro);
    }

    HRESULT LeValores(const DWORD* idBem, const WORD* mes, RegValoresCalculados* valores, LONG /*tipo*/) override
    {
        if (!idBem || !mes)
            return Chamada(4, [] { return E_POINTER; });
        return LeUm(4, valores, kDoBemNoMes, *idBem, *mes);
    }

    HRESULT LeValoresLista(DWORD quantidade, const WORD* mes, RegValoresCalculados* valores, LONG /*tipo*/,
                           const DWORD* ids, DWORD /*primeiro*/, DWORD /*ultimo*/) override
    {
        return Leitura(12, [&](BancoSuite& banco) -> HRESULT {
            if (quantidade > 0 && (!mes || !valores || !ids))
                return E_POINTER;
            for (DWORD k = 0; k < quantidade; ++k)
                valores[k] = banco.LeRegistro<RegValoresCalculados>(kDoBemNoMes, ids[k], *mes)
                                 .value_or(RegValoresCalculados{});
            return S_OK;
        });
    }

    // An asset without a month record for that month answers 1, the callers' "none".
    HRESULT LeMes(DWORD idBem, WORD mes, Registro144* registro) override
    {
        return Leitura(27, [&](BancoSuite& banco) -> HRESULT {
            if (!registro)
                return E_POINTER;
            auto lido = banco.LeRegistro<Registro144>(kDoBemNoMes, idBem, mes);
            if (!lido)
                return kMesAusente;
            *registro = *lido;
            return S_OK;
        });
    }
};

}   // namespace

HRESULT CriaValoresCalculados(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CValoresCalculados>(externo, iid, objeto);
}

}   // namespace qk::suite
