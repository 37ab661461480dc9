// Stand-in of the accounting integration server: an entry is checked against the company's
// charts, branches and history texts and rejected with the server's codes; a posting is kept
// by its key (RegIntegracaoContabil, with its apportionment in ItemRateioGerencial) until it
// is reversed.
#include "idl/suite/IIntegracaoContabil.h"
#include "framework/DiaMesAno.h"
#include "platform/com/RequestScope.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qk::suite {

namespace {

class CIntegracaoContabil final : public ServidorSuite<CIntegracaoContabil, IIntegracaoContabil> {
public:
    static constexpr CLSID kClsid = CLSID_IntegracaoContabil;

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(3, empresa, usuario, secao); }

    HRESULT Fecha() override { return Colchete(4); }

    HRESULT Prepara(BSTR, WORD, LONG) override { return Colchete(12); }

    // The link's entries in their order; only the first `maximo` reach the caller's array.
    HRESULT LeEntradas(BSTR codigo, WORD, WORD* valor, ResumoIntegracao* resumo, WORD maximo, WORD* quantidade,
                       RegEntradaIntegracao* entradas) override
    {
        return Leitura(13, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade || (maximo > 0 && !entradas))
                return E_POINTER;
            const auto lidas =
                banco.LeRegistros<RegEntradaIntegracao>("WHERE Codigo = ? ORDER BY Ordem", qk::BstrToLatin1(codigo));
            CopiaRegistros(lidas, maximo, entradas);
            *quantidade = static_cast<WORD>(std::min<std::size_t>(lidas.size(), maximo));
            if (valor)
                *valor = 0;
            if (resumo)
                *resumo = ResumoIntegracao{};
            return S_OK;
        });
    }

    HRESULT RateioGerencial(WORD, WORD quantidade, const ItemRateioGerencial* itens) override
    {
        return Leitura(5, [&](BancoSuite&) -> HRESULT {
            if (quantidade > 0 && !itens)
                return E_POINTER;
            rateio_.assign(itens, itens + quantidade);
            return S_OK;
        });
    }

    HRESULT Contabiliza(WORD, const RegIntegracaoContabil* lancamento, DWORD) override
    {
        return Leitura(6, [&](BancoSuite& banco) -> HRESULT {
            if (!lancamento)
                return E_POINTER;
            // An apportionment goes with the next entry only, accepted or not.
            std::vector<ItemRateioGerencial> rateio;
            rateio.swap(rateio_);
            if (const HRESULT rejeicao = Verifica(banco, *lancamento, rateio); rejeicao != S_OK)
                return rejeicao;
            postado_ = *lancamento;
            rateioPostado_ = std::move(rateio);
            return S_OK;
        });
    }

    HRESULT DescartaRateio(WORD) override
    {
        return Chamada(7, [&]() -> HRESULT {
            rateio_.clear();
            return S_OK;
        });
    }

    HRESULT GravaChave(WORD, const ChaveIntegracao* chave, DWORD, DWORD) override
    {
        return Leitura(8, [&](BancoSuite& banco) -> HRESULT {
            if (!chave)
                return E_POINTER;
            if (!postado_)
                return E_UNEXPECTED;   // nothing posted since the last key
            const DWORD codigo = chave->Codigo;
            const WORD mes = chave->Mes;
            const RegIntegracaoContabil& p = *postado_;
            const std::string complemento = TextoCampo(p.Complemento, sizeof p.Complemento);
            Inteira(banco, [&] {
                banco.Executa("INSERT OR REPLACE INTO RegIntegracaoContabil (Codigo, Mes, Valor, Campo16, Filial, "
                              "Data, ContaDebito, ContaCredito, Historico, Complemento) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                              codigo, mes, p.Valor.int64, DWORD{p.Campo16}, WORD{p.Filial}, WORD{p.Data},
                              DWORD{p.ContaDebito}, DWORD{p.ContaCredito}, WORD{p.Historico}, complemento);
                banco.Executa("DELETE FROM ItemRateioGerencial WHERE Codigo = ? AND Mes = ?", codigo, mes);
                for (std::size_t i = 0; i < rateioPostado_.size(); ++i) {
                    const ItemRateioGerencial& item = rateioPostado_[i];
                    banco.Executa("INSERT INTO ItemRateioGerencial (Codigo, Mes, Ordem, Valor, Conta, ContaGerencial) "
                                  "VALUES (?, ?, ?, ?, ?, ?)",
                                  codigo, mes, static_cast<std::int64_t>(i), item.Valor.int64, DWORD{item.Conta},
                                  DWORD{item.ContaGerencial});
                }
            });
            postado_.reset();
            rateioPostado_.clear();
            return S_OK;
        });
    }

    HRESULT Estorna(ChaveIntegracao chave) override
    {
        return Leitura(10, [&](BancoSuite& banco) -> HRESULT {
            const DWORD codigo = chave.Codigo;
            const WORD mes = chave.Mes;
            Inteira(banco, [&] {
                banco.Executa("DELETE FROM RegIntegracaoContabil WHERE Codigo = ? AND Mes = ?", codigo, mes);
                banco.Executa("DELETE FROM ItemRateioGerencial WHERE Codigo = ? AND Mes = ?", codigo, mes);
            });
            return S_OK;
        });
    }

private:
    // The writes of `escreve` as one: a posting or a reversal is kept whole or not at all (a
    // write that fails halfway, a table that is missing, undoes the ones before it). A write
    // the database refused as breaking a rule of the data (a constraint, a trigger that
    // aborts it) is a fault of the data for the request too, named by the table and the
    // database's text: the posting the report meant to keep is not kept.
    template <class Escreve>
    static void Inteira(const BancoSuite& banco, Escreve&& escreve)
    {
        banco.Executa("SAVEPOINT PostagemInteira");
        try {
            escreve();
        } catch (const ErroBanco& erro) {
            if (!erro.Motivo().empty())
                com::RequestScope::NoteFault(erro.Tabela(), erro.Motivo(), true);
            Desfaz(banco);
            throw;
        } catch (...) {
            Desfaz(banco);
            throw;
        }
        banco.Executa("RELEASE PostagemInteira");
    }

    static void Desfaz(const BancoSuite& banco)
    {
        try {
            banco.Executa("ROLLBACK TO PostagemInteira");
            banco.Executa("RELEASE PostagemInteira");
        } catch (...) {
            // The failure that matters is the first one.
        }
    }

    // The type of an account of chart 'C', or nothing when the chart does not hold it.
    static std::optional<char> TipoConta(const BancoSuite& banco, DWORD id)
    {
        const auto conta = banco.LeRegistro<RegContaPlano>("WHERE Plano = 'C' AND Id = ?", id);
        if (!conta)
            return std::nullopt;
        return conta->Tipo;
    }

    // The sum of the apportionment's lines on one account.
    static std::int64_t SomaRateio(const std::vector<ItemRateioGerencial>& rateio, DWORD conta)
    {
        std::int64_t soma = 0;
        for (const ItemRateioGerencial& item : rateio)
            if (item.Conta == conta)
                soma += item.Valor.int64;
        return soma;
    }

    static bool TemRateio(const std::vector<ItemRateioGerencial>& rateio, DWORD conta)
    {
        for (const ItemRateioGerencial& item : rateio)
            if (item.Conta == conta)
                return true;
        return false;
    }

    // S_OK, or the rejection code of the first rule the entry breaks.
    static HRESULT Verifica(const BancoSuite& banco, const RegIntegracaoContabil& l,
                            const std::vector<ItemRateioGerencial>& rateio)
    {
        const std::int64_t valor = l.Valor.int64;
        const WORD filial = l.Filial;
        const DWORD debito = l.ContaDebito;
        const DWORD credito = l.ContaCredito;
        const WORD historico = l.Historico;
        if (valor == 0)
            return REJEICAO_VALOR_ZERO;
        if (filial == 0)
            return REJEICAO_FILIAL_ZERO;
        if (banco.Escalar("SELECT count(*) FROM RegFilial WHERE Filial = ?", 0, filial) == 0)
            return REJEICAO_FILIAL_INEXISTENTE;
        if (debito != 0 && debito == credito)
            return REJEICAO_DEBITO_IGUAL_CREDITO;
        if (debito != 0) {
            const auto tipo = TipoConta(banco, debito);
            if (!tipo)
                return REJEICAO_DEBITO_NAO_CADASTRADO;
            if (*tipo != 'A')
                return REJEICAO_DEBITO_NAO_ANALITICO;
        }
        if (credito != 0) {
            const auto tipo = TipoConta(banco, credito);
            if (!tipo)
                return REJEICAO_CREDITO_NAO_CADASTRADO;
            if (*tipo != 'A')
                return REJEICAO_CREDITO_NAO_ANALITICO;
        }
        if (historico != 0 && banco.Escalar("SELECT count(*) FROM RegHistorico WHERE Codigo = ?", 0, historico) == 0)
            return REJEICAO_HISTORICO;
        // The branch's integration block: months up to it are closed.
        const std::int64_t bloqueio =
            banco.Escalar("SELECT MesIntegracao FROM RegEmpresa WHERE Filial = ?", 0, filial);
        if (bloqueio != 0 && DmaParaMa(l.Data) <= bloqueio)
            return REJEICAO_BLOQUEIO;
        if (debito != 0 && TemRateio(rateio, debito) && SomaRateio(rateio, debito) != valor)
            return REJEICAO_SOMA_DEBITO;
        if (credito != 0 && TemRateio(rateio, credito) && SomaRateio(rateio, credito) != valor)
            return REJEICAO_SOMA_CREDITO;
        return S_OK;
    }

    std::vector<ItemRateioGerencial> rateio_;            // for the next entry (slot 5)
    std::optional<RegIntegracaoContabil> postado_;       // posted last, awaiting its key
    std::vector<ItemRateioGerencial> rateioPostado_;
};

}   // namespace

HRESULT CriaIntegracaoContabil(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CIntegracaoContabil>(externo, iid, objeto);
}

}   // namespace qk::suite
