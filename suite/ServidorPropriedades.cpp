// Stand-in of the properties server.
#include "idl/suite/IServidorPropriedades.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

class CServidorPropriedades final : public ServidorSuite<CServidorPropriedades, IServidorPropriedades> {
public:
    static constexpr CLSID kClsid = CLSID_ServidorPropriedades;

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(3, empresa, usuario, secao); }

    HRESULT LeMesProcessamento(DWORD* mes) override
    {
        return Leitura(9, [&](BancoSuite& banco) -> HRESULT {
            if (!mes)
                return E_POINTER;
            auto processamento = banco.LeRegistro<MesProcessamento>("LIMIT 1");
            if (!processamento)
                return E_FAIL;
            *mes = processamento->Mes;
            return S_OK;
        });
    }

    // Exactly the record's 1030 bytes: callers that reserve 1032 keep their last two zeros.
    // The managerial chart-level listing reads before it opens: a read before this server's
    // own open answers from the company that a stand-in of the process opened last.
    HRESULT LePropriedades(RegPropriedades* propriedades) override
    {
        if (sessao_.Aberta())
            return LeUm(44, propriedades, "LIMIT 1");
        return Chamada(44, [&]() -> HRESULT {
            const auto banco = UltimoBancoAberto();
            if (!banco)
                return kServidorNaoAberto;
            if (!propriedades)
                return E_POINTER;
            const auto registro = banco->LeRegistro<RegPropriedades>("LIMIT 1");
            if (!registro)
                return E_FAIL;
            *propriedades = *registro;
            return S_OK;
        });
    }

    HRESULT Fecha() override { return Colchete(65); }
};

}   // namespace

HRESULT CriaServidorPropriedades(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CServidorPropriedades>(externo, iid, objeto);
}

}   // namespace qk::suite
