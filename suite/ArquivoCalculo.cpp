// Stand-in of the calculation file server.
#include "idl/suite/IArquivoCalculo.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>

namespace qk::suite {

namespace {

// The cells of a monthly record that hold balances: a sum over months takes them from the
// last month only; the other cells are the month's movements and add up.
constexpr bool kSaldo[NUM_VALORES_CALCULO] = {true,  true,  true,  false, false, false, false,
                                              true,  true,  false, false, true,  true,  true};

// Records an answer by pairs may count: beyond them the answer could not be read into any
// caller's array.
constexpr std::size_t kMaximoResposta = 0xFFFFFFFF / sizeof(RegCalculoMensal);
// Records made room for before a read: a count beyond it is read growing as it goes.
constexpr std::int64_t kMaximoReserva = 1'000'000;

template <class T>
std::unordered_set<T> Conjunto(const T* valores, std::size_t quantidade)
{
    return quantidade ? std::unordered_set<T>(valores, valores + quantidade) : std::unordered_set<T>();
}

class CArquivoCalculo final : public ServidorSuite<CArquivoCalculo, IArquivoCalculo> {
public:
    static constexpr CLSID kClsid = CLSID_ArquivoCalculo;

    HRESULT PegaSituacao(WORD* situacao) override
    {
        return Chamada(6, [&]() -> HRESULT {
            if (!situacao)
                return E_POINTER;
            *situacao = sessao_.Aberta() ? 0 : 1;
            return S_OK;
        });
    }

    HRESULT Fecha(WORD* situacao) override
    {
        return Chamada(13, [&]() -> HRESULT {
            if (situacao)
                *situacao = 0;
            return S_OK;
        });
    }

    // The file is the company's table of monthly records: a company whose database lacks it
    // has no calculation file, and the open fails.
    HRESULT Abre(WORD* situacao, BSTR arquivo) override
    {
        return Chamada(14, [&]() -> HRESULT {
            if (!situacao)
                return E_POINTER;
            const HRESULT hr = sessao_.Abre(qk::BstrToLatin1(arquivo), 0, 0);
            if (FAILED(hr))
                return hr;
            sessao_.Banco().Escalar("SELECT count(*) FROM RegCalculoMensal", 0);
            *situacao = 0;
            return S_OK;
        });
    }

    HRESULT Pesquisa(ConsultaCalculo consulta, DWORD quantidade1, DWORD quantidade2, WORD quantidadeFiliais,
                     const DWORD* lista1, const DWORD* lista2, const WORD* filiais, DWORD* quantidade) override
    {
        return Leitura(19, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade || (quantidade1 && !lista1) || (quantidade2 && !lista2) || (quantidadeFiliais && !filiais))
                return E_POINTER;
            auto doPeriodo = Registros(banco, consulta, Conjunto(lista1, quantidade1), Conjunto(lista2, quantidade2),
                                       Conjunto(filiais, quantidadeFiliais));
            if (consulta.Variante != 1) {
                Responde(std::move(doPeriodo));
            } else {
                auto pares = std::make_unique<RespostaPorPar>(doPeriodo, consulta.MesFinal, lista1, quantidade1,
                                                              lista2, quantidade2);
                if (pares->Quantidade() > kMaximoResposta)
                    return E_OUTOFMEMORY;
                resultado_.clear();
                porPar_ = std::move(pares);
            }
            *quantidade = static_cast<DWORD>(Quantidade());
            return S_OK;
        });
    }

    HRESULT LeResultado(DWORD quantidade, RegCalculoMensal* registros) override
    {
        return Leitura(20, [&](BancoSuite&) -> HRESULT {
            if (!registros && quantidade > 0)
                return E_POINTER;
            if (porPar_)
                porPar_->Copia(quantidade, registros);
            else
                CopiaRegistros(resultado_, quantidade, registros);
            return S_OK;
        });
    }

    HRESULT PesquisaEx(ConsultaCalculo consulta, DWORD quantidade1, WORD quantidadeFiliais, const DWORD* lista1,
                       const WORD* filiais, DWORD* quantidade, DWORD, DWORD) override
    {
        return Leitura(24, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade || (quantidade1 && !lista1) || (quantidadeFiliais && !filiais))
                return E_POINTER;
            Responde(Registros(banco, consulta, Conjunto(lista1, quantidade1), std::nullopt,
                               Conjunto(filiais, quantidadeFiliais)));
            *quantidade = static_cast<DWORD>(Quantidade());
            return S_OK;
        });
    }

    HRESULT PesquisaContas(ConsultaCalculo consulta, DWORD quantidadeContas, WORD quantidadeFiliais,
                           const DWORD* contas, const WORD* filiais, DWORD* quantidade) override
    {
        return Leitura(21, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade || (quantidadeContas && !contas) || (quantidadeFiliais && !filiais))
                return E_POINTER;
            const auto listadas = Conjunto(contas, quantidadeContas);
            const auto filiaisListadas = Conjunto(filiais, quantidadeFiliais);
            porPar_.reset();
            if (!FormaSocietaria(consulta)) {
                resultado_ = Registros(banco, consulta, listadas, std::nullopt, filiaisListadas);
            } else {
                // The corporate value changes seldom: the records up to the month, the latest
                // of which is the one in force.
                const auto societarios = banco.LeRegistros<RegCalculoSocietario>(
                    "WHERE Mes <= ? ORDER BY ContaPatrimonial, ContaGerencial, Filial, Mes", consulta.MesFinal);
                resultado_.clear();
                for (const RegCalculoSocietario& r : societarios) {
                    const DWORD conta = r.ContaPatrimonial;
                    const WORD filial = r.Filial;
                    if (listadas.contains(conta) && filiaisListadas.contains(filial))
                        resultado_.push_back(r);
                }
            }
            *quantidade = static_cast<DWORD>(resultado_.size());
            return S_OK;
        });
    }

    // 22: the monthly records of the months whose managerial account and branch are listed, in
    // the order slot 21 keeps them.
    HRESULT PesquisaGerenciais(ConsultaCalculo consulta, DWORD quantidadeContas, WORD quantidadeFiliais,
                               const DWORD* contas, const WORD* filiais, DWORD* quantidade) override
    {
        return Leitura(22, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade || (quantidadeContas && !contas) || (quantidadeFiliais && !filiais))
                return E_POINTER;
            const auto listadas = Conjunto(contas, quantidadeContas);
            porPar_.reset();
            resultado_ = banco.LeRegistros<RegCalculoMensal>(
                "WHERE Mes BETWEEN ? AND ? ORDER BY ContaPatrimonial, ContaGerencial, Filial, Mes",
                consulta.MesInicial, consulta.MesFinal);
            const auto filiaisListadas = Conjunto(filiais, quantidadeFiliais);
            std::erase_if(resultado_, [&](const RegCalculoMensal& r) {
                const DWORD gerencial = r.ContaGerencial;
                const WORD filial = r.Filial;
                return !listadas.contains(gerencial) || !filiaisListadas.contains(filial);
            });
            *quantidade = static_cast<DWORD>(resultado_.size());
            return S_OK;
        });
    }

private:
    // The corporate-value form of slot 21: the VS switch alone.
    static bool FormaSocietaria(const ConsultaCalculo& consulta)
    {
        for (int i = 0; i < 5; ++i)
            if (consulta.TiposValor[i] != 0)
                return false;
        return consulta.TiposValor[5] != 0;
    }

    // The records of the query's months whose accounts are in the lists (the managerial list
    // absent: every managerial account) and whose branch is listed.
    static std::vector<RegCalculoMensal> Registros(const BancoSuite& banco, const ConsultaCalculo& consulta,
                                                   const std::unordered_set<DWORD>& contas,
                                                   const std::optional<std::unordered_set<DWORD>>& gerenciais,
                                                   const std::unordered_set<WORD>& filiais)
    {
        // Room for the months' records first: a year of a company's records grown a record at
        // a time is copied over and over.
        const auto doPeriodo = banco.Escalar("SELECT count(*) FROM RegCalculoMensal WHERE Mes BETWEEN ? AND ?", 0,
                                             consulta.MesInicial, consulta.MesFinal);
        auto todos = banco.LeRegistrosReservando<RegCalculoMensal>(
            static_cast<std::size_t>(std::clamp<std::int64_t>(doPeriodo, 0, kMaximoReserva)),
            "WHERE Mes BETWEEN ? AND ? ORDER BY ContaPatrimonial, ContaGerencial, Filial, Mes", consulta.MesInicial,
            consulta.MesFinal);
        std::erase_if(todos, [&](const RegCalculoMensal& r) {
            // Packed fields are read into values before they are looked up.
            const DWORD conta = r.ContaPatrimonial;
            const DWORD gerencial = r.ContaGerencial;
            const WORD filial = r.Filial;
            return !contas.contains(conta) || (gerenciais && !gerenciais->contains(gerencial)) ||
                   !filiais.contains(filial);
        });
        return todos;
    }

    // One record per pair of the two lists, in pair order: balances of the last month and
    // movements of every month, summed over the branches; the record carries the branch of the
    // pair's first record (its lowest branch), 0 when the pair has none. The records are made
    // as they are read: the answer is the two lists' product, most of its pairs without
    // records, and it is not held a second time beside the caller's copy.
    class RespostaPorPar {
    public:
        RespostaPorPar(const std::vector<RegCalculoMensal>& registros, WORD ultimoMes, const DWORD* lista1,
                       DWORD quantidade1, const DWORD* lista2, DWORD quantidade2)
            : lista1_(lista1, lista1 + quantidade1), lista2_(lista2, lista2 + quantidade2), ultimoMes_(ultimoMes)
        {
            for (const RegCalculoMensal& r : registros) {
                const auto [somado, novo] = somas_.try_emplace({DWORD{r.ContaPatrimonial}, DWORD{r.ContaGerencial}});
                RegCalculoMensal& par = somado->second;
                if (novo) {
                    par.Filial = r.Filial;
                    std::memcpy(par.Texto12, r.Texto12, sizeof par.Texto12);
                    std::memcpy(par.Texto44, r.Texto44, sizeof par.Texto44);
                }
                for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k)
                    if (!kSaldo[k] || r.Mes == ultimoMes)
                        par.Valores[k].int64 += r.Valores[k].int64;
            }
        }

        std::size_t Quantidade() const { return lista1_.size() * lista2_.size(); }

        // The first `capacidade` records (at most all of them) into the caller's array.
        void Copia(std::size_t capacidade, RegCalculoMensal* destino) const
        {
            const std::size_t n = std::min(capacidade, Quantidade());
            for (std::size_t k = 0; k < n; ++k) {
                const DWORD conta = lista1_[k / lista2_.size()];
                const DWORD gerencial = lista2_[k % lista2_.size()];
                const auto somado = somas_.find({conta, gerencial});
                RegCalculoMensal& par = destino[k];
                par = somado == somas_.end() ? RegCalculoMensal{} : somado->second;
                par.ContaPatrimonial = conta;
                par.ContaGerencial = gerencial;
                par.Mes = ultimoMes_;
            }
        }

    private:
        std::vector<DWORD> lista1_;
        std::vector<DWORD> lista2_;
        WORD ultimoMes_;
        std::map<std::pair<DWORD, DWORD>, RegCalculoMensal> somas_;   // the pairs that have records
    };

    // An answer of records kept as they are.
    void Responde(std::vector<RegCalculoMensal> registros)
    {
        porPar_.reset();
        resultado_ = std::move(registros);
    }

    std::size_t Quantidade() const { return porPar_ ? porPar_->Quantidade() : resultado_.size(); }

    // The answer of the last query: by pairs, or else the records.
    std::unique_ptr<RespostaPorPar> porPar_;
    std::vector<RegCalculoMensal> resultado_;
};

}   // namespace

HRESULT CriaArquivoCalculo(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CArquivoCalculo>(externo, iid, objeto);
}

}   // namespace qk::suite
