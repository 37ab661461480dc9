// Stand-in of the PIS/COFINS SPED server.
#include "idl/suite/ISpedPisCofins.h"
#include "suite/RecordTables.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include "framework/DiaMesAno.h"

namespace qk::suite {

namespace {

// Answers in two steps that share mes_: Quantidades turns the calculation day into a month, stores
// it and counts that month's rows in both credit tables. LeCreditos1 and LeCreditos2 take no month
// of their own and read by the stored one, so Quantidades has to run before them.
class CSpedPisCofins final : public ServidorSuite<CSpedPisCofins, ISpedPisCofins> {
public:
    static constexpr CLSID kClsid = CLSID_SpedPisCofins;

    HRESULT Abre(BSTR empresa, WORD usuario, LONG reservado) override
    {
        return AbrePadrao(5, empresa, usuario, reservado);
    }

    HRESULT Prepara(WORD*, BSTR, WORD, LONG) override { return Colchete(28); }

    HRESULT Fecha(WORD* resultado) override
    {
        return Chamada(29, [&] {
            // The result is optional: a null pointer still ends in S_OK.
            if (resultado)
                *resultado = 0;
            return S_OK;
        });
    }

    HRESULT Quantidades(DWORD /*filiais*/, const WORD* /*filtroFiliais*/, DWORD* quantidade1, DWORD* quantidade2,
                        WORD diaCalculo) override
    {
        return Leitura(30, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade1 || !quantidade2)
                return E_POINTER;
            // Stored only once both pointers have passed the check, so a call refused with
            // E_POINTER leaves the earlier month in force for the two reads.
            mes_ = DmaParaMa(diaCalculo);
            *quantidade1 = static_cast<DWORD>(
                banco.Escalar("SELECT count(*) FROM RegCreditoPisCofins346 WHERE MesCalculo = ?", 0, mes_));
            *quantidade2 = static_cast<DWORD>(
                banco.Escalar("SELECT count(*) FROM RegCreditoPisCofins358 WHERE MesCalculo = ?", 0, mes_));
            return S_OK;
        });
    }

    HRESULT LeCreditos1(DWORD quantidade, RegCreditoPisCofins346* creditos) override
    {
        // The filter is the same as in the first count of Quantidades, so a caller can size its
        // array by quantidade1.
        return LeVarios(32, quantidade, creditos, "WHERE MesCalculo = ? ORDER BY Ordem", mes_);
    }

    HRESULT LeCreditos2(DWORD quantidade, RegCreditoPisCofins358* creditos) override
    {
        return LeVarios(33, quantidade, creditos, "WHERE MesCalculo = ? ORDER BY Ordem", mes_);
    }

private:
    WORD mes_ = 0;   // month of the last slot 30 (none: no record)
};

}   // namespace

HRESULT CriaSpedPisCofins(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CSpedPisCofins>(externo, iid, objeto);
}

}   // namespace qk::suite
