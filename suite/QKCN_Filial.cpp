// Stand-in of the company/branch component QKCN_Filial.
#include "idl/suite/IQKCN_Filial.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include "platform/win/Bstr.h"

#include <algorithm>

namespace qk::suite {

namespace {

// Answers queries about a company and its branches, most of them by the branch number in Filial.
// Plain lookups pass their SQL to a ServidorSuite helper, while the methods with rules of their
// own run a lambda under Leitura or Chamada. The class adds no fields, so one query does not
// depend on the result of another.
class CQKCN_Filial final : public ServidorSuite<CQKCN_Filial, IQKCN_Filial> {
public:
    static constexpr CLSID kClsid = CLSID_QKCN_Filial;

    HRESULT SelecionaEmpresa(RegSelecaoEmpresa* area) override
    {
        // A company without its selection row keeps no properties file: all zero.
        return Leitura(3, [&](BancoSuite& banco) -> HRESULT {
            if (!area)
                return E_POINTER;
            *area = banco.LeRegistro<RegSelecaoEmpresa>("LIMIT 1").value_or(RegSelecaoEmpresa{});
            return S_OK;
        });
    }

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(6, empresa, usuario, secao); }

    HRESULT QuantidadeFiliais(WORD* quantidade) override
    {
        return LeContagem(8, quantidade, "SELECT count(*) FROM RegFilial");
    }

    HRESULT LeEmpresa(WORD filial, RegEmpresa* empresa, LONG /*opcao*/) override
    {
        return LeUm(9, empresa, "WHERE Filial = ?", filial);
    }

    HRESULT LeTextoFilial(WORD filial, BSTR* texto, LONG forma) override
    {
        return Leitura(11, [&](BancoSuite& banco) -> HRESULT {
            // The output is set to null right after this check, so a branch that is not found
            // leaves no stale pointer with the caller.
            if (!texto)
                return E_POINTER;
            *texto = nullptr;
            const auto registro = banco.LeRegistro<RegFilial>("WHERE Filial = ?", filial);
            if (!registro)
                return E_FAIL;
            // The branch name is the default text, and the final one for a forma other than 0.
            std::string valor = TextoCampo(registro->Nome, sizeof registro->Nome);
            if (forma == 0) {
                const auto empresa = banco.LeRegistro<RegEmpresa>("WHERE Filial = ?", filial);
                // With forma 0, a TextoFilial that is not empty replaces the name; a missing
                // RegEmpresa row or an empty field keeps it.
                if (empresa && empresa->TextoFilial[0] != '\0')
                    valor = TextoCampo(empresa->TextoFilial, sizeof empresa->TextoFilial);
            }
            *texto = Latin1ToBstr(valor);
            // A null BSTR counts as out of memory only when there was text to convert; for an
            // empty text it is a valid result.
            return *texto || valor.empty() ? S_OK : E_OUTOFMEMORY;
        });
    }

    HRESULT LeFiliais(WORD quantidade, RegFilial* filiais) override
    {
        return LeVarios(12, quantidade, filiais, "ORDER BY Filial");
    }

    HRESULT LeRelacionamentoGerencial(WORD quantidade, RelacionamentoContaGerencial* relacionamentos) override
    {
        return Leitura(16, [&](BancoSuite& banco) -> HRESULT {
            // A null array is accepted with a count of 0, where the fill below writes nothing.
            if (!relacionamentos && quantidade > 0)
                return E_POINTER;
            // Zeroes the whole array first, so entries beyond the stored rows are defined: with
            // room for 5 and 3 rows, the last 2 stay zero.
            std::fill_n(relacionamentos, quantidade, RelacionamentoContaGerencial{});
            CopiaRegistros(banco.LeRegistros<RelacionamentoContaGerencial>("ORDER BY Ordem"), quantidade,
                           relacionamentos);
            return S_OK;
        });
    }

    HRESULT Opcao(LONG /*indicador*/, BSTR* texto) override
    {
        // Runs under Chamada because the answer, a null text, needs no database.
        return Chamada(18, [&]() -> HRESULT {
            if (!texto)
                return E_POINTER;
            *texto = nullptr;
            return S_OK;
        });
    }

    HRESULT LeDadosComplementares(WORD filial, DadosComplementaresFilial* dados) override
    {
        return LeUm(60, dados, "WHERE Filial = ?", filial);
    }
};

}   // namespace

HRESULT CriaQKCN_Filial(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CQKCN_Filial>(externo, iid, objeto);
}

}   // namespace qk::suite
