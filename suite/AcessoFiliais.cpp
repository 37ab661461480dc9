// Stand-in of the branch access server.
#include "idl/suite/IAcessoFiliais.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <span>

namespace qk::suite {

namespace {

class CAcessoFiliais final : public ServidorSuite<CAcessoFiliais, IAcessoFiliais> {
public:
    static constexpr CLSID kClsid = CLSID_AcessoFiliais;

    // The user and section of the block are not read: callers place them at two different
    // offsets, and slots 8 and 9 take the user as their own argument.
    HRESULT Abre(BlocoAberturaFiliais bloco) override
    {
        return Chamada(3, [&] { return sessao_.Abre(TextoCampo(bloco.Empresa, 24), 0, 0); });
    }

    HRESULT LeFiliaisAtivas(WORD usuario, DEF_FILIAIS_ATIVAS* filiais) override
    {
        return Leitura(8, [&](BancoSuite& banco) -> HRESULT {
            if (!filiais)
                return E_POINTER;
            if (auto escolha = banco.LeRegistro<DEF_FILIAIS_ATIVAS>("WHERE Usuario = ?", usuario)) {
                *filiais = *escolha;
                return S_OK;
            }
            // No choice kept for the user: every branch of the company.
            DEF_FILIAIS_ATIVAS todas{};
            Consulta consulta = banco.Prepara("SELECT Filial FROM RegFilial ORDER BY Filial");
            while (consulta.Proxima()) {
                const std::int64_t filial = consulta.Inteiro(0);
                if (filial < 0 || filial >= static_cast<std::int64_t>(sizeof todas.FiliaisAtivas))
                    continue;
                if (todas.iFilialUnica == 0)
                    todas.iFilialUnica = static_cast<std::uint16_t>(filial);
                todas.FiliaisAtivas[filial] = 1;
            }
            *filiais = todas;
            return S_OK;
        });
    }

    HRESULT GravaFiliaisAtivas(WORD usuario, const DEF_FILIAIS_ATIVAS* filiais) override
    {
        return Leitura(9, [&](BancoSuite& banco) -> HRESULT {
            if (!filiais)
                return E_POINTER;
            banco.Executa("INSERT OR REPLACE INTO DEF_FILIAIS_ATIVAS (Usuario, iFilialUnica, FiliaisAtivas) "
                          "VALUES (?, ?, ?)",
                          usuario, filiais->iFilialUnica, std::span<const std::uint8_t>(filiais->FiliaisAtivas));
            return S_OK;
        });
    }
};

}   // namespace

HRESULT CriaAcessoFiliais(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CAcessoFiliais>(externo, iid, objeto);
}

}   // namespace qk::suite
