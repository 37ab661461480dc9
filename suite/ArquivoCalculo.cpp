// Stand-in of the calculation file server.
#include "idl/suite/IArquivoCalculo.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qk::suite {

namespace {

// The cells of a monthly record that hold balances: a sum over months takes them from the
// last month only; the other cells are the month's movements and add up.
constexpr bool kSaldo[NUM_VALORES_CALCULO] = {true,  true,  true,  false, false, false, false,
                                              true,  true,  false, false, true,  true,  true};

// Records an answer by pairs may count: beyond them the answer could not be read into any
// caller's array.
constexpr std::size_t kMaximoResposta = 0xFFFFFFFF / sizeof(RegCalculoMensal);
// Up to this many Plano Patrimonial accounts a query reads account by account; more, branch
// by branch.
constexpr std::size_t kPoucasContas = 64;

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
            porPar_.reset();
            Resultado([&](std::vector<RegCalculoMensal>& resultado) {
                Registros(banco, consulta, Conjunto(lista1, quantidade1), Conjunto(lista2, quantidade2),
                          Conjunto(filiais, quantidadeFiliais), resultado);
            });
            if (consulta.Variante == 1) {
                auto pares = std::make_unique<RespostaPorPar>(resultado_, consulta.MesFinal, lista1, quantidade1,
                                                              lista2, quantidade2);
                resultado_.clear();
                if (pares->Quantidade() > kMaximoResposta)
                    return E_OUTOFMEMORY;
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
            porPar_.reset();
            Resultado([&](std::vector<RegCalculoMensal>& resultado) {
                Registros(banco, consulta, Conjunto(lista1, quantidade1), std::nullopt,
                          Conjunto(filiais, quantidadeFiliais), resultado);
            });
            *quantidade = static_cast<DWORD>(resultado_.size());
            return S_OK;
        });
    }

    HRESULT PesquisaContas(ConsultaCalculo consulta, DWORD quantidadeContas, WORD quantidadeFiliais,
                           const DWORD* contas, const WORD* filiais, DWORD* quantidade) override
    {
        return Leitura(21, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade || (quantidadeContas && !contas) || (quantidadeFiliais && !filiais))
                return E_POINTER;
            porPar_.reset();
            const auto listadas = Conjunto(contas, quantidadeContas);
            const auto filiaisListadas = Conjunto(filiais, quantidadeFiliais);
            if (!FormaSocietaria(consulta)) {
                Resultado([&](std::vector<RegCalculoMensal>& resultado) {
                    Registros(banco, consulta, listadas, std::nullopt, filiaisListadas, resultado);
                });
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
            porPar_.reset();
            Resultado([&](std::vector<RegCalculoMensal>& resultado) {
                Registros(banco, consulta, std::nullopt, Conjunto(contas, quantidadeContas),
                          Conjunto(filiais, quantidadeFiliais), resultado);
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

    // The records of the query's months whose accounts are in the lists (a list absent: every
    // account of its kind) and whose branch is listed, in the order of the table's key
    // (Plano Patrimonial account, managerial account, branch, month), into `registros`.
    //
    // Only what the query names is read: a short list of Plano Patrimonial accounts reads each
    // account's records through the key, any other query each listed branch's records through
    // the branch index. A query of the whole chart over one branch of five thus reads a fifth
    // of the period, not all of it for every branch. The records are built in `registros`
    // itself, whose room serves query after query (a branch's period runs to megabytes).
    static void Registros(const BancoSuite& banco, const ConsultaCalculo& consulta,
                          const std::optional<std::unordered_set<DWORD>>& contas,
                          const std::optional<std::unordered_set<DWORD>>& gerenciais,
                          const std::unordered_set<WORD>& filiais, std::vector<RegCalculoMensal>& registros)
    {
        registros.clear();
        if (filiais.empty() || (contas && contas->empty()) || (gerenciais && gerenciais->empty()))
            return;
        // Packed fields are read into values before they are looked up.
        const auto listado = [&](const RegCalculoMensal& r, bool porConta, bool porFilial) {
            const DWORD conta = r.ContaPatrimonial;
            const DWORD gerencial = r.ContaGerencial;
            const WORD filial = r.Filial;
            return (!porConta || !contas || contas->contains(conta)) &&
                   (!gerenciais || gerenciais->contains(gerencial)) && (!porFilial || filiais.contains(filial));
        };
        if (contas && contas->size() <= kPoucasContas) {
            std::vector<DWORD> ordem(contas->begin(), contas->end());
            std::sort(ordem.begin(), ordem.end());
            for (const DWORD conta : ordem)
                Acrescenta(banco, registros, [&](const RegCalculoMensal& r) { return listado(r, false, true); },
                           "WHERE ContaPatrimonial = ? AND Mes BETWEEN ? AND ? ORDER BY ContaGerencial, Filial, Mes",
                           conta, consulta.MesInicial, consulta.MesFinal);
            return;
        }
        std::vector<WORD> ordem(filiais.begin(), filiais.end());
        std::sort(ordem.begin(), ordem.end());
        for (const WORD filial : ordem) {
            // Counted first through the index alone: room is made once.
            const auto quantos = banco.Escalar(
                "SELECT count(*) FROM RegCalculoMensal WHERE Filial = ? AND Mes BETWEEN ? AND ?", 0, filial,
                consulta.MesInicial, consulta.MesFinal);
            registros.reserve(registros.size() + static_cast<std::size_t>(std::max<std::int64_t>(quantos, 0)));
            Acrescenta(banco, registros, [&](const RegCalculoMensal& r) { return listado(r, true, false); },
                       "WHERE Filial = ? AND Mes BETWEEN ? AND ? ORDER BY ContaPatrimonial, ContaGerencial, Mes",
                       filial, consulta.MesInicial, consulta.MesFinal);
        }
        // Each branch came in key order: several branches interleave by the key.
        if (ordem.size() > 1)
            std::sort(registros.begin(), registros.end(), [](const RegCalculoMensal& a, const RegCalculoMensal& b) {
                const DWORD ca = a.ContaPatrimonial;
                const DWORD cb = b.ContaPatrimonial;
                if (ca != cb)
                    return ca < cb;
                const DWORD ga = a.ContaGerencial;
                const DWORD gb = b.ContaGerencial;
                if (ga != gb)
                    return ga < gb;
                const WORD fa = a.Filial;
                const WORD fb = b.Filial;
                if (fa != fb)
                    return fa < fb;
                return WORD{a.Mes} < WORD{b.Mes};
            });
    }

    // Appends the monthly records of "SELECT * ... <resto>" that `fica` keeps.
    template <class Fica, class... Valores>
    static void Acrescenta(const BancoSuite& banco, std::vector<RegCalculoMensal>& registros, Fica&& fica,
                           std::string_view resto, const Valores&... valores)
    {
        const RecordTable& tabela = RecordTableOf<RegCalculoMensal>();
        Consulta consulta = banco.Prepara(std::string("SELECT * FROM ") + tabela.name + " " + std::string(resto));
        consulta.LigaTodos(valores...);
        const RecordBuilder& construtor = consulta.Construtor(tabela);
        while (consulta.Proxima()) {
            RegCalculoMensal& r = registros.emplace_back();
            construtor.Build(r);
            if (!fica(r))
                registros.pop_back();
        }
    }

    // Runs a query into the result; a failed query leaves no result.
    template <class Corpo>
    void Resultado(Corpo&& corpo)
    {
        try {
            corpo(resultado_);
        } catch (...) {
            resultado_.clear();
            throw;
        }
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
                // Summed as the 64-bit registers of the machine sum (past the largest amount
                // they wrap around), without the undefined behaviour of a signed overflow: the
                // report that totals the pair finds the amount out of range itself.
                for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k)
                    if (!kSaldo[k] || r.Mes == ultimoMes)
                        par.Valores[k].int64 = static_cast<std::int64_t>(static_cast<std::uint64_t>(par.Valores[k].int64) +
                                                                         static_cast<std::uint64_t>(r.Valores[k].int64));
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

    std::size_t Quantidade() const { return porPar_ ? porPar_->Quantidade() : resultado_.size(); }

    // The answer of the last query: by pairs, or else the records.
    std::unique_ptr<RespostaPorPar> porPar_;
    std::vector<RegCalculoMensal> resultado_;   // of the last query
};

}   // namespace

HRESULT CriaArquivoCalculo(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CArquivoCalculo>(externo, iid, objeto);
}

}   // namespace qk::suite
