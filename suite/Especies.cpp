// Stand-in of the species server. Its callers end the process on any positive result: every
// result here is 0 or negative.
#include "idl/suite/IEspecies.h"
#include "suite/RegistrosPorChave.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <optional>

namespace qk::suite {

namespace {

constexpr const char* kContaEspecies = "SELECT count(*) FROM RegEspecie";

class CEspecies final : public ServidorSuite<CEspecies, IEspecies> {
public:
    static constexpr CLSID kClsid = CLSID_Especies;

    HRESULT Abre(const char* empresa, WORD usuario, LONG secao, BYTE /*opcao*/) override
    {
        return Chamada(3, [&] { return sessao_.Abre(empresa ? empresa : "", usuario, secao); });
    }

    HRESULT Fecha() override { return Colchete(8); }

    HRESULT LeEspecie(LONG codigo, RegEspecie* especie) override
    {
        return Leitura(9, [&](BancoSuite& banco) -> HRESULT {
            if (!especie)
                return E_POINTER;
            const auto* todas = todas_.Pede(banco, 1, [&] {
                return LeRegistrosPorChave<RegEspecie>(banco, "RegEspecie por codigo", "CodigoEspecie", "",
                                                       "CodigoEspecie");
            });
            std::optional<RegEspecie> lida;
            if (!todas)
                lida = banco.LeRegistro<RegEspecie>("WHERE CodigoEspecie = ?", codigo);
            const RegEspecie* achada = todas ? todas->Procura(codigo) : lida ? &*lida : nullptr;
            if (!achada)
                return E_FAIL;
            *especie = *achada;
            return S_OK;
        });
    }

    HRESULT QuantidadeCodigos(DWORD* quantidade) override { return LeContagem(10, quantidade, kContaEspecies); }

    HRESULT LeCodigos(DWORD quantidade, LONG* codigos) override
    {
        return LeInteiros(11, quantidade, codigos, "SELECT CodigoEspecie FROM RegEspecie ORDER BY CodigoEspecie");
    }

    HRESULT LeEspecies(DWORD quantidade, RegEspecie* especies) override
    {
        return LeVarios(21, quantidade, especies, "ORDER BY CodigoEspecie");
    }

    HRESULT QuantidadeEspecies(DWORD* quantidade) override { return LeContagem(22, quantidade, kContaEspecies); }
    HRESULT Quantidade(DWORD* quantidade) override { return LeContagem(23, quantidade, kContaEspecies); }

private:
    // Every species, once this stand-in has been asked for 512 of them at one data version: a
    // report asks for the species of every asset it prints.
    TabelaAposPedidos<RegistrosPorChave<RegEspecie>, 512> todas_;
};

}   // namespace

HRESULT CriaEspecies(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CEspecies>(externo, iid, objeto);
}

}   // namespace qk::suite
