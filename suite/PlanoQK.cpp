// Stand-in of the Plano QK server: the accounting chart 'C' and the managerial chart 'G'.
#include "idl/suite/IPlanoQK.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include "platform/win/Bstr.h"

namespace qk::suite {

namespace {

// Account ids travel in 24 bits: list entries carry other data in their high byte, and one
// reader passes a whole entry word as an id.
constexpr DWORD kMascaraId = 0x00FFFFFF;
// The account block that slot 5 writes: the account record less its last 4 bytes.
constexpr std::size_t kTamanhoBlocoConta = 204;

class CPlanoQK final : public ServidorSuite<CPlanoQK, IPlanoQK> {
public:
    static constexpr CLSID kClsid = CLSID_PlanoQK;

    // Callers fill +24..+31 in two ways: only the company and the letter are read.
    HRESULT Abre(BlocoAberturaPlano bloco) override
    {
        return Chamada(3, [&]() -> HRESULT {
            const char letra = static_cast<char>(bloco.Plano & ~0x20);   // 'c' is 'C'
            if (letra != 'C' && letra != 'G')
                return E_INVALIDARG;
            const HRESULT hr = sessao_.Abre(TextoCampo(bloco.Empresa, sizeof bloco.Empresa), 0, 0);
            if (SUCCEEDED(hr))
                plano_ = std::string(1, letra);
            return hr;
        });
    }

    HRESULT LeConta(DWORD id, RegContaPlano* conta) override
    {
        return LeUm(4, conta, "WHERE Plano = ? AND Id = ?", plano_, id & kMascaraId);
    }

    // The 204-byte account block: the account with its id, written over the one it names.
    HRESULT GravaConta(const void* bloco) override
    {
        return Leitura(5, [&](BancoSuite& banco) -> HRESULT {
            if (!bloco)
                return E_POINTER;
            RegContaPlano conta{};
            std::memcpy(&conta, bloco, kTamanhoBlocoConta);
            if ((conta.Id & kMascaraId) == 0 || conta.Id > kMascaraId)
                return E_INVALIDARG;
            banco.Executa("INSERT OR REPLACE INTO RegContaPlano (Plano, Id, IdTitulo, IdParceiro, Classificacao, "
                          "Codigo, Descricao, Tipo, Campo111, Documento, ChaveCurta, Indicadores) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                          plano_, conta.Id, conta.IdTitulo, conta.IdParceiro,
                          TextoCampo(conta.Classificacao, sizeof conta.Classificacao),
                          TextoCampo(conta.Codigo, sizeof conta.Codigo),
                          TextoCampo(conta.Descricao, sizeof conta.Descricao), TextoCampo(&conta.Tipo, 1),
                          TextoCampo(&conta.Campo111, 1), TextoCampo(conta.Documento, sizeof conta.Documento),
                          TextoCampo(conta.ChaveCurta, sizeof conta.ChaveCurta),
                          TextoCampo(conta.Indicadores, sizeof conta.Indicadores));
            return S_OK;
        });
    }
    // A company without settings has them all zero (chart mode, no short key needed).
    HRESULT LeConfiguracao(ConfiguracaoPlanoQK* configuracao) override
    {
        return Leitura(7, [&](BancoSuite& banco) -> HRESULT {
            if (!configuracao)
                return E_POINTER;
            *configuracao = banco.LeRegistro<ConfiguracaoPlanoQK>("LIMIT 1").value_or(ConfiguracaoPlanoQK{});
            return S_OK;
        });
    }

    HRESULT BuscaOuCriaConta(BSTR classificacao, DWORD* id) override
    {
        return Leitura(9, [&](BancoSuite& banco) -> HRESULT {
            if (!id)
                return E_POINTER;
            const std::string texto = BstrToLatin1(classificacao);
            const std::int64_t existente = IdDaClassificacao(banco, texto);
            if (existente >= 0) {
                *id = static_cast<DWORD>(existente);
                return S_OK;
            }
            const std::int64_t novo = NovoId(banco);
            if (novo > kMascaraId)
                return E_FAIL;
            banco.Executa("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Tipo) VALUES (?, ?, ?, ?, 'A')",
                          plano_, novo, novo, texto);
            *id = static_cast<DWORD>(novo);
            return S_OK;
        });
    }

    HRESULT BuscaConta(BSTR classificacao, DWORD* id) override
    {
        return Leitura(11, [&](BancoSuite& banco) -> HRESULT {
            if (!id)
                return E_POINTER;
            const std::int64_t existente = IdDaClassificacao(banco, BstrToLatin1(classificacao));
            if (existente < 0)
                return E_FAIL;
            *id = static_cast<DWORD>(existente);
            return S_OK;
        });
    }

    HRESULT QuantidadeContas(DWORD* quantidade) override
    {
        return LeContagem(13, quantidade, "SELECT count(*) FROM RegContaPlano WHERE Plano = ?", plano_);
    }

    // The only list the callers ask for is "X", the analytic accounts.
    HRESULT QuantidadeLista(BSTR /*lista*/, DWORD /*reservado*/, DWORD* quantidade) override
    {
        return Seleciona(14, lista_, quantidade,
                         "SELECT Id FROM RegContaPlano WHERE Plano = ? AND Tipo = 'A' ORDER BY Classificacao, Id",
                         plano_);
    }

    HRESULT LeLista(DWORD quantidade, ItemListaPlano* itens) override
    {
        return EntregaLista(15, quantidade, itens, [&](BancoSuite&) {
            std::vector<ItemListaPlano> entradas(lista_.size());
            for (std::size_t i = 0; i < lista_.size(); ++i)
                entradas[i].IdConta = lista_[i] & kMascaraId;
            return entradas;
        });
    }

    HRESULT LeContaPorChave(BSTR chave, DWORD* id, RegContaPlano* conta) override
    {
        return Leitura(16, [&](BancoSuite& banco) -> HRESULT {
            if (!id || !conta)
                return E_POINTER;
            const std::string texto = BstrToLatin1(chave);
            const auto encontrada = banco.LeRegistro<RegContaPlano>(
                "WHERE Plano = ? AND (ChaveCurta = ? OR Classificacao = ?) ORDER BY Id LIMIT 1", plano_, texto, texto);
            if (!encontrada)
                return S_FALSE;   // "not found" for the business-party client
            *conta = *encontrada;
            *id = encontrada->Id;
            return S_OK;
        });
    }

    // A new account of type 'S' under the account of the classification up to its last '.',
    // which must be of type 'G' or 'A'.
    HRESULT CriaConta(BSTR classificacao, DWORD* id) override
    {
        return Leitura(21, [&](BancoSuite& banco) -> HRESULT {
            if (!id)
                return E_POINTER;
            const std::string texto = BstrToLatin1(classificacao);
            const std::size_t ponto = texto.rfind('.');
            if (texto.empty() || ponto == std::string::npos || IdDaClassificacao(banco, texto) >= 0)
                return E_FAIL;
            const auto pai = banco.LeRegistro<RegContaPlano>("WHERE Plano = ? AND Classificacao = ? ORDER BY Id LIMIT 1",
                                                             plano_, texto.substr(0, ponto));
            if (!pai || (pai->Tipo != 'G' && pai->Tipo != 'A'))
                return E_FAIL;
            const std::int64_t novo = NovoId(banco);
            if (novo > kMascaraId)
                return E_FAIL;
            banco.Executa("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Tipo) VALUES (?, ?, ?, ?, 'S')",
                          plano_, novo, pai->Id, texto);
            *id = static_cast<DWORD>(novo);
            return S_OK;
        });
    }

    HRESULT Prepara(DWORD, DWORD) override { return Colchete(27); }

    HRESULT LeContaParalela(DWORD id, RegContaParalela* conta) override
    {
        return LeUm(28, conta, "WHERE Plano = ? AND IdConta = ?", plano_, id & kMascaraId);
    }

    HRESULT Inicia() override { return Colchete(37); }

private:
    // New ids follow the highest one, so that the accounts stay numbered 1..n.
    std::int64_t NovoId(const BancoSuite& banco) const
    {
        return banco.Escalar("SELECT max(Id) FROM RegContaPlano WHERE Plano = ?", 0, plano_) + 1;
    }

    std::int64_t IdDaClassificacao(const BancoSuite& banco, const std::string& classificacao) const
    {
        return banco.Escalar("SELECT Id FROM RegContaPlano WHERE Plano = ? AND Classificacao = ? ORDER BY Id LIMIT 1", -1,
                             plano_, classificacao);
    }

    std::string plano_;                 // "C" or "G" once open
    std::vector<DWORD> lista_;          // the list of the last slot 14
};

}   // namespace

HRESULT CriaPlanoQK(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CPlanoQK>(externo, iid, objeto);
}

}   // namespace qk::suite
