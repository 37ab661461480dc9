// Stand-in of the properties-file server.
#include "idl/suite/IPropriedadesArquivo.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <optional>

namespace qk::suite {

namespace {

// Reports on a company's properties and hands out the properties area of one branch in two steps.
// SelecionaFilial finds the area and keeps it in selecao_, and LePropriedadesFilial then copies it
// out; starting or finishing a branch reading clears it. Most calls answer through status words,
// so S_OK alone does not mean that something was found. Those words can also be injected, in which
// case the real work is skipped.
class CPropriedadesArquivo final : public ServidorSuite<CPropriedadesArquivo, IPropriedadesArquivo> {
public:
    static constexpr CLSID kClsid = CLSID_PropriedadesArquivo;

    HRESULT Abre(WORD* status, BSTR empresa, WORD usuario, LONG secao, LONG /*reservado*/) override
    {
        return Chamada(3, [&]() -> HRESULT {
            if (!status)
                return E_POINTER;
            // Only a place for the second injected word, which this call has no parameter to
            // return.
            DWORD status2 = 0;
            // An injected status returns before sessao_.Abre, so this call then opens no session
            // even though it answers S_OK.
            if (ProximoStatusInjetado(kClsid, 3, *status, status2))
                return S_OK;
            const HRESULT hr = sessao_.Abre(qk::BstrToLatin1(empresa), usuario, secao);
            // Past this point the session is open. A company without a PropriedadesEmpresa row
            // still gets S_OK, with kStatusArquivoAusente in the status word.
            if (FAILED(hr))
                return hr;
            *status = TemPropriedades(sessao_.Banco()) ? 0 : kStatusArquivoAusente;
            return S_OK;
        });
    }

    HRESULT IniciaLeituraFilial(WORD* status, DWORD* status2) override
    {
        return ComStatus(4, status, status2, [&](BancoSuite&) -> WORD {
            // Forgets the area of an earlier selection, so LePropriedadesFilial fails until
            // SelecionaFilial finds one again.
            selecao_.reset();
            return 0;
        });
    }

    HRESULT FinalizaLeituraFilial(WORD* status, DWORD* status2) override
    {
        return ComStatus(5, status, status2, [&](BancoSuite&) -> WORD {
            selecao_.reset();
            return 0;
        });
    }

    HRESULT LePropriedadesFilial(PropriedadesFilial* area) override
    {
        return Leitura(7, [&](BancoSuite&) -> HRESULT {
            if (!area)
                return E_POINTER;
            // Without a selection the call fails and leaves the caller's area as it was.
            if (!selecao_)
                return E_FAIL;
            *area = *selecao_;
            return S_OK;
        });
    }

    HRESULT SelecionaFilial(WORD* status, DWORD* status2, WORD filial, WORD dia) override
    {
        return ComStatus(8, status, status2, [&](BancoSuite& banco) -> WORD {
            // Takes the latest row not after the day asked for: with rows for days 10 and 20, day
            // 15 gives the row of 10 and day 20 its own. Day 9 finds none, which also empties an
            // earlier selection.
            selecao_ = banco.LeRegistro<PropriedadesFilial>(
                "WHERE Filial = ? AND Dia <= ? ORDER BY Dia DESC LIMIT 1", filial, dia);
            return selecao_ ? 0 : kStatusChaveAusente;
        });
    }

    HRESULT IniciaLeitura(WORD* status, DWORD* status2) override
    {
        return ComStatus(10, status, status2, [](BancoSuite&) -> WORD { return 0; });
    }

    HRESULT FinalizaLeitura(WORD* status, DWORD* status2) override
    {
        return ComStatus(11, status, status2, [](BancoSuite&) -> WORD { return 0; });
    }

    HRESULT LePropriedadesEmpresa(PropriedadesEmpresa* propriedades) override
    {
        return LeUm(13, propriedades, "LIMIT 1");
    }

    HRESULT LocalizaEmpresa(WORD* status, DWORD* status2) override
    {
        // A missing row is told by the status word, while the HRESULT stays S_OK.
        return ComStatus(14, status, status2,
                         [](BancoSuite& banco) -> WORD { return TemPropriedades(banco) ? 0 : kStatusChaveAusente; });
    }

    HRESULT Opcao(LONG /*valor*/, WORD* status, DWORD* status2) override
    {
        // The value is ignored: an open session gets zero in both words.
        return ComStatus(25, status, status2, [](BancoSuite&) -> WORD { return 0; });
    }

private:
    static bool TemPropriedades(const BancoSuite& banco)
    {
        return banco.Escalar("SELECT count(*) FROM PropriedadesEmpresa", 0) > 0;
    }

    // A call that answers the two status words: an injected result, else injected words,
    // else the words of the body (status2 is always 0 here). Nothing is written on a
    // failed call.
    template <class Corpo>
    HRESULT ComStatus(int slot, WORD* status, DWORD* status2, Corpo&& corpo)
    {
        return Chamada(slot, [&]() -> HRESULT {
            if (!status || !status2)
                return E_POINTER;
            WORD injetado = 0;
            DWORD injetado2 = 0;
            // Checked before the session, so injected words are delivered even when nothing is
            // open. The body does not run then, and selecao_ keeps its content.
            if (ProximoStatusInjetado(kClsid, slot, injetado, injetado2)) {
                *status = injetado;
                *status2 = injetado2;
                return S_OK;
            }
            if (!sessao_.Aberta())
                return kServidorNaoAberto;
            // The body finishes before either word is written, so an exception from it leaves both
            // as the caller had them.
            const WORD resultado = corpo(sessao_.Banco());
            *status = resultado;
            *status2 = 0;
            return S_OK;
        });
    }

    // The branch's area that slot 8 selected, for slot 7.
    std::optional<PropriedadesFilial> selecao_;
};

}   // namespace

HRESULT CriaPropriedadesArquivo(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CPropriedadesArquivo>(externo, iid, objeto);
}

}   // namespace qk::suite
