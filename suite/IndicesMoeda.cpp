// Stand-in of the currency index server: the series of the table ValorIndiceDia, by day. It has
// no open call: it reads the company that any stand-in of the process opened last.
#include "idl/suite/IIndicesMoeda.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <optional>

namespace qk::suite {

namespace {

class CIndicesMoeda final : public ServidorSuite<CIndicesMoeda, IIndicesMoeda> {
public:
    static constexpr CLSID kClsid = CLSID_IndicesMoeda;

    HRESULT SelecionaIndice(BSTR indice) override
    {
        return ComBanco(7, [&](BancoSuite& banco) -> HRESULT {
            const std::string nome = qk::BstrToLatin1(indice);
            if (banco.Escalar("SELECT count(*) FROM ValorIndiceDia WHERE Nome = ?", 0, nome) == 0)
                return E_FAIL;
            nome_ = nome;
            valor_.reset();
            return S_OK;
        });
    }

    HRESULT PrimeiroDia(WORD* dia) override
    {
        return ComBanco(9, [&](BancoSuite& banco) -> HRESULT {
            if (!dia)
                return E_POINTER;
            const auto primeiro = Primeiro(banco);
            if (!primeiro)
                return E_FAIL;
            *dia = *primeiro;
            return S_OK;
        });
    }

    // Nothing is written when the last positioning did not find its day: the caller's value
    // (a default) stays.
    HRESULT LeValor(CY* valor) override
    {
        return Chamada(10, [&]() -> HRESULT {
            if (!valor)
                return E_POINTER;
            if (valor_)
                *valor = *valor_;
            return S_OK;
        });
    }

    HRESULT LeIndicePeriodo(WORD, WORD, void*) override { return NaoServido(11); }

    HRESULT ExisteIndice(BSTR indice, DWORD* encontrado) override
    {
        return ComBanco(13, [&](BancoSuite& banco) -> HRESULT {
            if (!encontrado)
                return E_POINTER;
            *encontrado = banco.Escalar("SELECT count(*) FROM ValorIndiceDia WHERE Nome = ?", 0,
                                        qk::BstrToLatin1(indice)) > 0
                              ? 1
                              : 0;
            return S_OK;
        });
    }

    HRESULT Posiciona(LONG posicao, DWORD* encontrado) override
    {
        return ComBanco(15, [&](BancoSuite& banco) -> HRESULT {
            if (!encontrado)
                return E_POINTER;
            valor_.reset();
            *encontrado = 0;
            const auto primeiro = Primeiro(banco);
            if (!primeiro || posicao <= 0)
                return S_OK;
            const std::int64_t dia = static_cast<std::int64_t>(*primeiro) + posicao - 1;
            Consulta consulta = banco.Prepara("SELECT Valor FROM ValorIndiceDia WHERE Nome = ? AND Dia = ?");
            consulta.LigaTodos(Serie(banco), dia);
            if (consulta.Proxima()) {
                CY valor{};
                valor.int64 = consulta.Inteiro(0);
                valor_ = valor;
                *encontrado = 1;
            }
            return S_OK;
        });
    }

private:
    // A call that reads the data of the company opened last in the process.
    template <class Corpo>
    HRESULT ComBanco(int slot, Corpo&& corpo)
    {
        return Chamada(slot, [&]() -> HRESULT {
            auto banco = UltimoBancoAberto();
            if (!banco)
                return kServidorNaoAberto;
            return corpo(*banco);
        });
    }

    // The selected series; before a selection the one the properties record names, when it
    // has values, else the first by name.
    std::string Serie(const BancoSuite& banco) const
    {
        if (nome_)
            return *nome_;
        Consulta consulta = banco.Prepara(
            "SELECT Nome FROM ValorIndiceDia WHERE Nome = (SELECT NomeIndiceUfir FROM RegPropriedades LIMIT 1) "
            "UNION ALL SELECT min(Nome) FROM ValorIndiceDia LIMIT 1");
        if (consulta.Proxima() && !consulta.Nulo(0))
            return consulta.Texto(0);
        return {};
    }

    std::optional<WORD> Primeiro(const BancoSuite& banco) const
    {
        const std::int64_t dia = banco.Escalar("SELECT min(Dia) FROM ValorIndiceDia WHERE Nome = ?", -1, Serie(banco));
        if (dia < 0)
            return std::nullopt;
        return static_cast<WORD>(dia);
    }

    std::optional<std::string> nome_;   // of the last slot 7
    std::optional<CY> valor_;           // of the last slot 15 that found its day
};

}   // namespace

HRESULT CriaIndicesMoeda(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CIndicesMoeda>(externo, iid, objeto);
}

}   // namespace qk::suite
