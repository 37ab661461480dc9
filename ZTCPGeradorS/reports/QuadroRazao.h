// The frame the ledgers share (CMARazao, CMARazaoGerencial, CMAResumoContaNivel): the suite
// servers they create, open and release (the depreciation report uses the same set), and the
// walk over the accounts and months of the period with its bands 1, 14 and 15. Each ledger
// keeps its own computation of a month, its own account list and the forms of its bands.
#pragma once

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/RazaoComum.h"
#include "framework/MoedaCircular.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace razao {

// ---- The servers ----------------------------------------------------------------------------

// A report's servers (the report server set) and the request's company, user and section.
struct Servidores : CConjuntoServidores {
    servidores::Abertura abertura;
    // The chart server, of whichever chart the report opened.
    IPlanoQK* Plano() const { return PlanoContabil() ? PlanoContabil() : PlanoGerencial(); }
};

// How a report creates, opens and releases its servers: three tables of steps beside it.
struct FormaAbertura {
    std::span<const servidores::Passo> cria;     // a failed creation ends the open
    std::span<const servidores::Passo> abre;     // after the print started; results not tested
    std::span<const servidores::Passo> libera;
    std::int32_t faixasTitulo = 2;               // title bands of the print
};

// Runs the creation table (its calls `chamadas`); false at a failed creation. Then starts the
// print with the context (a failed start: report error 1 and false), reads the request's
// company, user and section and runs the open table.
bool AbreServidores(Servidores& s, const FormaAbertura& forma, DEF_CONTEXTO_RELATORIO& contexto, CImpressao& impressao,
                    std::span<const servidores::ChamadaServidores> chamadas = {});

// The tables of the account summary and of the depreciation report (the accounting ledger and
// the managerial ledger differ in the branch server and the chart): eight servers created,
// opened on the accounting chart, released.
namespace tabelas {
using namespace servidores;
using enum servidores::Servidor;
inline constexpr Passo kCriaOito[] = {Cria(IndicesMoeda),      Cria(AcessoFiliais), Cria(Filial),
                                      Cria(PlanoContabil),     Cria(PlanoPatrimonial), Cria(Bens),
                                      Cria(Transacoes),        Cria(ArquivoCalculo)};
inline constexpr Passo kAbreContabil[] = {Abre(AcessoFiliais),    Abre(Filial), Abre(PlanoContabil),
                                          Prepara(PlanoContabil), Abre(PlanoPatrimonial), Abre(Bens),
                                          Abre(Transacoes)};
inline constexpr Passo kLiberaOito[] = {Libera(IndicesMoeda), Libera(ArquivoCalculo), Libera(AcessoFiliais),
                                        Libera(Filial),       Libera(PlanoContabil),  Libera(PlanoPatrimonial),
                                        Libera(Bens),         Libera(Transacoes)};
}   // namespace tabelas

// ---- The ledgers' frame ---------------------------------------------------------------------

// The state of a ledger's run: what the computation of a month reads and fills. The
// computation tests read and set it through the ledger's Estado().
template <class Grupo, std::size_t N>
struct EstadoRazao {
    static constexpr std::size_t kGrupos = N;
    Servidores m_servidores;
    Movimentos m_movimentos;                    // of the period (and branch)
    std::vector<RegCalculoMensal> m_calculos;   // by account and month
    Filiais m_filiais;                          // the selected branches
    std::array<LONG, 6> m_tiposValor{};         // VO, AD, LT, DE, CE, VS
    DWORD m_nNatureza = 0;                      // of the current account (2 = debit)
    WORD m_mes = 0;                             // the current month
    std::int32_t bDeprecTransfBruta = 0;
    std::array<std::int64_t, 4> m_entradas{};   // E0 to E3
    std::array<Grupo, N> m_grupos{};
    Listas m_listas{};
    Resumo m_resumo{};
    Totais m_totaisConta;
    Totais m_totaisFilial;                      // band 15: the branch's or the report's
};

// What differs between the ledgers in the frame.
struct FormaRazao {
    FormaAbertura abertura;
    ChaveConta chave = ChaveConta::Patrimonial;
    FormaFaixas faixas;
    bool sufixosTotais = false;                 // " /de Conta ", " /de Filial " in bands 14, 15
    std::array<char, 4> marcasConta{};          // the flag characters of fresh account totals
    std::array<char, 4> marcasFilial{};         // those of the report's first band 15
};

inline constexpr std::int32_t kFaixaConta = 1;
inline constexpr std::int32_t kFaixaTotaisConta = 14;
inline constexpr std::int32_t kFaixaTotaisFilial = 15;

// The frame: the input fields (`Entrada`), the run state (`Estado`, reached by the tests
// through Estado()), the servers' open and release, and the walk over accounts and months.
// The ledger supplies the hooks of an account and of a month.
template <class Entrada, class Estado>
class QuadroRazao : public Entrada, protected Estado {
public:
    QuadroRazao(const QuadroRazao&) = delete;
    QuadroRazao& operator=(const QuadroRazao&) = delete;
    virtual ~QuadroRazao() = default;

    // The state of a run, for the computation tests.
    Estado& EstadoDaExecucao() { return *this; }
    const Estado& EstadoDaExecucao() const { return *this; }

    // ---- One account and month (the current month m_mes) ------------------------------
    void LimpaListas()
    {
        for (auto& lista : this->m_listas)
            lista.clear();
    }
    void ZeraAcumuladores()
    {
        this->m_entradas = {};
        this->m_grupos = {};
    }
    void ZeraResumo() { this->m_resumo = Resumo{}; }
    void ZeraTotaisConta()
    {
        this->m_totaisConta.ZeraValores();
        this->m_totaisConta.Marcas = forma_.marcasConta;
    }

    // The summary block of a month with calculation record `c`, and without one.
    virtual void ResumoCalculado(const RegCalculoMensal& c) = 0;
    virtual void ResumoSemCalculo() = 0;
    // The month into the account totals and the band 15 totals.
    virtual void AcumulaTotais() = 0;

protected:
    explicit QuadroRazao(const FormaRazao& forma) : forma_(forma)
    {
        ZeraTotaisConta();
        this->m_totaisFilial.Marcas = forma_.marcasFilial;
    }

    // ---- Hooks of the walk --------------------------------------------------------------
    // Before the months of an account.
    virtual void IniciaConta(const DCP_REL_REGISTRO_CONTA& conta) = 0;
    // The computation of the current month for account `id`.
    virtual void CalculaMesDaConta(DWORD id) = 0;
    // Band 1 of an account, before its first printed month.
    virtual void ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& conta) = 0;
    // After the period's records are loaded.
    virtual void CarregouPeriodo() {}

    // ---- The run ------------------------------------------------------------------------
    bool Abre(std::span<const servidores::ChamadaServidores> chamadas = {})
    {
        if (!AbreServidores(this->m_servidores, forma_.abertura, this->m_contexto, m_impressao, chamadas))
            return false;
        m_filtro = FiltroCalculo{};
        return true;
    }
    void Libera() { this->m_servidores.Executa(forma_.abertura.libera); }

    // The run over all the branches the user may see: open, branches, index, the accounts,
    // release. False when the open failed.
    bool ImprimeUmaVez()
    {
        if (!Abre()) {
            LiberaRecursos();
            return false;
        }
        CarregaFiliaisVisiveis();
        SelecionaIndice();
        ImprimeFilial();
        LiberaRecursos();
        return true;
    }
    virtual void ImprimeFilial() {}
    virtual void LiberaRecursos() {}

    // The branches the user may see, into the selection and the query.
    void CarregaFiliaisVisiveis()
    {
        this->m_filiais.Limpa();
        DEF_FILIAIS_ATIVAS flags{};
        this->m_servidores.AcessoFiliais()->LeFiliaisAtivas(this->m_servidores.abertura.usuario, &flags);
        for (WORD b : Filiais::Visiveis(flags))
            this->m_filiais.Inclui(b);
        m_filtro.QuantidadeFiliais = static_cast<WORD>(this->m_filiais.Numeros().size());
    }

    void SelecionaIndice()
    {
        const Servidores& s = this->m_servidores;
        const servidores::Abertura& a = s.abertura;
        razao::SelecionaIndice(s.Indices(), a.empresa, a.usuario, a.secao, m_propriedades, this->bDeprecTransfBruta);
        m_indicesPorMes.Limpa();
    }

    // The period's data of a branch given back. With `mantemMovimentos` the period's movements
    // (and what CarregouPeriodo built over them) stay for the run's next branch: they do not
    // depend on the branch, and reading and sorting them again costs more than the branch's
    // own work. The ledger that keeps them gives back first what it changed in them.
    void LiberaPeriodo(bool mantemMovimentos = false)
    {
        this->m_filiais.Limpa();
        LimpaListas();
        this->m_calculos.clear();
        if (!mantemMovimentos)
            DescartaMovimentos();
    }
    void DescartaMovimentos()
    {
        this->m_movimentos.Libera();
        m_periodoCarregado.reset();
    }

    // The accounts `contas` (sorted here) over the months of the period: the calculation
    // records and movements loaded, per account and month the index record and the month's
    // computation; a month without a record and without lines prints nothing; band 1 before
    // the first printed month, band 14 after the last entry of an id that printed, band 15 at
    // the end.
    void ImprimeContas(std::span<DCP_REL_REGISTRO_CONTA> contas)
    {
        OrdenaContas(contas);
        this->m_tiposValor = TiposValor(this->m_parametros);
        std::vector<DWORD> ids;
        ids.reserve(contas.size());
        for (const DCP_REL_REGISTRO_CONTA& c : contas)
            ids.push_back(c.PosicaoCP);
        const WORD primeiro = this->m_parametros.datini;
        const WORD ultimo = this->m_parametros.datfim;
        const auto chave = forma_.chave;
        if (chave == ChaveConta::Patrimonial)
            m_filtro.QuantidadeLista1 = static_cast<DWORD>(ids.size());
        else
            m_filtro.QuantidadeLista2 = static_cast<DWORD>(ids.size());
        m_filtro.MesInicial = primeiro;
        m_filtro.MesFinal = ultimo;
        std::copy(this->m_tiposValor.begin(), this->m_tiposValor.end(), m_filtro.TiposValor);

        Servidores& s = this->m_servidores;
        this->m_calculos =
            CarregaCalculos(s.ArquivoCalculo(), s.abertura.empresa, m_filtro, ids, this->m_filiais.Numeros(), chave);
        if (m_periodoCarregado != std::pair{primeiro, ultimo}) {
            this->m_movimentos.Libera();
            this->m_movimentos = CarregaMovimentos(s.Bens(), s.Transacoes(), primeiro, ultimo, chave);
            CarregouPeriodo();
            m_periodoCarregado = std::pair{primeiro, ultimo};
        }
        ZeraTotaisConta();

        for (std::size_t i = 0; i < contas.size(); ++i) {
            const DCP_REL_REGISTRO_CONTA& conta = contas[i];
            const DWORD id = conta.PosicaoCP;
            IniciaConta(conta);
            const OndeEstouro onde(std::string(forma_.chave == ChaveConta::Patrimonial ? "na conta " : "na conta gerencial ") +
                                   NaConta(conta.Classificacao, sizeof conta.Classificacao).substr(9));
            bool cabecalho = false;
            bool impresso = false;
            for (DWORD mes = primeiro; mes <= ultimo; ++mes) {
                this->m_mes = static_cast<WORD>(mes);
                const std::optional<RegCalculoMensal> calculo = CalculoDoMes(this->m_calculos, id, this->m_mes, chave);
                m_indices = m_indicesPorMes.Le(s.Indices(), this->m_mes, m_propriedades.ForcaIndice);
                LimpaListas();
                ZeraAcumuladores();
                ZeraResumo();
                CalculaMesDaConta(id);
                if (!calculo && !TemLinhas(this->m_listas))
                    continue;
                if (!cabecalho) {
                    ImprimeCabecalho(conta);
                    cabecalho = true;
                }
                if (calculo)
                    ResumoCalculado(*calculo);
                else
                    ResumoSemCalculo();
                ImprimeResumo(m_impressao, Memorias(), this->m_mes, this->m_resumo, this->m_listas, m_indices,
                              forma_.faixas);
                AcumulaTotais();
                impresso = true;
            }
            const bool ultimaDoId = i + 1 == contas.size() || contas[i + 1].PosicaoCP != id;
            if (ultimaDoId && impresso) {
                ImprimeTotais(kFaixaTotaisConta, this->m_totaisConta);
                ZeraTotaisConta();
            }
        }
        ImprimeTotais(kFaixaTotaisFilial, this->m_totaisFilial);
        // The whole record is cleared: its flag characters become zero bytes.
        this->m_totaisFilial = Totais{};
        this->m_totaisFilial.Marcas = {};
    }

    // The asset-chart account `id` read into m_patrimonial; its nature becomes the current one.
    void LeContaPatrimonial(DWORD id)
    {
        m_patrimonial = RegContaPatrimonial{};
        IPlanoPatrimonial* patrimonial = this->m_servidores.PlanoPatrimonial();
        patrimonial->AbreLeitura();
        patrimonial->LeConta(id, &m_patrimonial);
        patrimonial->FechaLeitura();
        this->m_nNatureza = m_patrimonial.Atributos >> 30;
    }

    // Band 1 of an asset-chart account: its fields, its parallel account and its two rates.
    void ImprimeCabecalhoPatrimonial(const DCP_REL_REGISTRO_CONTA& conta)
    {
        m_impressao.SetGravaPaginas(true);
        m_itemConta = RegContaPlano{};
        m_itemConta.Id = conta.PosicaoCP;
        CopiaCampo(m_itemConta.Classificacao, conta.Classificacao, 32);
        CopiaCampo(m_itemConta.Codigo, conta.Codigo, 12);
        CopiaCampo(m_itemConta.Descricao, conta.Nome, 52);
        RegContaParalela paralela{};
        this->m_servidores.Plano()->LeContaParalela(m_patrimonial.IdContaContabil, &paralela);
        if (CMemorias* memorias = Memorias()) {
            memorias->SetConta(&m_itemConta);
            memorias->SetContaParalela(&paralela);
            memorias->Trabalho.W19 = conta.taxa;
            memorias->Trabalho.W20 = m_patrimonial.Taxa2;
        }
        m_impressao.ImprimeFaixa(kFaixaConta, true, false, false, 0);
    }

    void ImprimeTotais(std::int32_t faixa, const Totais& totais)
    {
        const Registro720 registro = RegistroTotais(totais, forma_.sufixosTotais);
        if (CMemorias* memorias = Memorias())
            memorias->SetRegistro720(&registro);
        m_impressao.ImprimeFaixa(faixa, true, false, false, 0);
    }

    // The attribute record of an asset (slot 74), cleared before the read.
    HRESULT LeChave(DWORD idBem, ChaveBem& chave)
    {
        chave = ChaveBem{};
        IBens* bens = this->m_servidores.Bens();
        return bens ? bens->LeChave(idBem, &chave) : E_POINTER;
    }
    ChaveBem LeChave(DWORD idBem)
    {
        ChaveBem chave{};
        LeChave(idBem, chave);
        return chave;
    }

    // A movement's vector, negated when its nature differs from the account's.
    Vetor ComNatureza(Vetor v, DWORD atributos) const
    {
        const DWORD natureza = atributos >> 30;
        return natureza != 0 && natureza != this->m_nNatureza ? -v : v;
    }

    // The entries of the month into the accumulators and the entry list, on the asset chart:
    // those of account 0 (first in the list) count for every account. An entry counts in a
    // selected branch, with its own value base selected and none of the flag bits `excluidas`;
    // one of another nature than the account's is negated.
    void CalculaEntradasPatrimoniais(DWORD conta, DWORD excluidas)
    {
        const auto conta_entrada = [&](const RegEntradaBem& e) {
            if (!FilialSelecionada(e.Filial) || MesDe(e.Data) != this->m_mes ||
                !BaseEntrada(this->m_tiposValor, WORD{e.Tipo} >> 8) || (e.Atributos & excluidas))
                return;
            std::array<std::int64_t, 4> v{};
            for (std::size_t k = 0; k < 4; ++k)
                v[k] = e.Valores[k].int64;
            const DWORD natureza = DWORD{e.Atributos} >> 30;
            if (natureza != 0 && natureza != this->m_nNatureza)
                for (auto& x : v)
                    x = moeda::Oposto(x);
            for (std::size_t k = 0; k < 4; ++k)
                this->m_entradas[k] = moeda::Soma(this->m_entradas[k], v[k]);
            Acumula(kEntrada, e.Data, v[0], v[1], v[3]);
        };
        const auto chave = ChaveConta::Patrimonial;
        const auto& entradas = this->m_movimentos.entradas;
        for (std::size_t i = 0; i < entradas.size() && ContaDe(entradas[i], chave) == 0; ++i)
            conta_entrada(entradas[i]);
        if (conta != 0)
            for (std::size_t i = Inicio(entradas, conta, chave); i < entradas.size() && ContaDe(entradas[i], chave) == conta;
                 ++i)
                conta_entrada(entradas[i]);
    }

    // A movement into a list (a line per day).
    void Acumula(Lista lista, WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3, char conta = 'n',
                 char filial = 'n')
    {
        AcumulaLinha(this->m_listas[lista], dia, v1, v2, v3, conta, filial);
    }

    // Closes the asset server's current reading and marks slot 73 before a month's reads.
    void MarcaLeituraBens(bool marca79 = false)
    {
        if (IBens* bens = this->m_servidores.Bens()) {
            bens->Fecha();
            bens->Marca73();
            if (marca79)
                bens->Marca79();
        }
    }

    bool FilialSelecionada(WORD filial) const { return this->m_filiais.Selecionada(filial); }
    CMemorias* Memorias() const { return this->m_contexto.pMemorias; }

    FormaRazao forma_;
    CImpressao m_impressao;
    RegPropriedades m_propriedades{};
    FiltroCalculo m_filtro{};
    RegContaPlano m_itemConta{};
    RegContaPatrimonial m_patrimonial{};        // the current account's, when read
    Registro32 m_indices{};
    IndicesPorMes m_indicesPorMes;              // the months read in this run
    std::optional<std::pair<WORD, WORD>> m_periodoCarregado;   // of m_movimentos, while kept
};

}   // namespace razao
