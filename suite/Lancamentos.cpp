// Stand-in of the entries file server: the entries files of the company as rows of
// RegLancamento, one file per Arquivo, in the order of Ordem.
#include "idl/suite/ILancamentos.h"
#include "framework/DiaMesAno.h"
#include "platform/com/RequestScope.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <string>
#include <vector>

namespace qk::suite {

namespace {

// The rows of a file in the file's order.
constexpr const char* kOrdemArquivo = " ORDER BY Ordem, Id";

class CLancamentos final : public ServidorSuite<CLancamentos, ILancamentos> {
public:
    static constexpr CLSID kClsid = CLSID_Lancamentos;

    HRESULT Abre(BSTR empresa, WORD usuario) override
    {
        return Chamada(3, [&] { return sessao_.Abre(qk::BstrToLatin1(empresa), usuario, 0); });
    }

    HRESULT NomeiaArquivo(BSTR arquivo) override
    {
        return Chamada(17, [&]() -> HRESULT {
            arquivo_ = qk::BstrToLatin1(arquivo);
            return S_OK;
        });
    }

    HRESULT AbreArquivo() override
    {
        return Leitura(7, [&](BancoSuite&) -> HRESULT {
            aberto_ = true;
            return S_OK;
        });
    }

    HRESULT FechaArquivo() override
    {
        return Chamada(8, [&]() -> HRESULT {
            aberto_ = false;
            return S_OK;
        });
    }

    HRESULT QuantidadeMes(DWORD* quantidade, WORD mes) override
    {
        return Leitura(16, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade)
                return E_POINTER;
            selecao_.clear();
            Consulta consulta =
                banco.Prepara(std::string("SELECT Id, Data FROM RegLancamento WHERE Arquivo = ?") + kOrdemArquivo);
            consulta.LigaTodos(arquivo_);
            while (consulta.Proxima())
                if (DmaParaMa(static_cast<WORD>(consulta.Inteiro(1))) == mes)
                    selecao_.push_back(static_cast<DWORD>(consulta.Inteiro(0)));
            *quantidade = static_cast<DWORD>(selecao_.size());
            return S_OK;
        });
    }

    HRESULT QuantidadeArquivo(DWORD* quantidade) override
    {
        return Seleciona(14, selecao_, quantidade,
                         std::string("SELECT Id FROM RegLancamento WHERE Arquivo = ?") + kOrdemArquivo, arquivo_);
    }

    HRESULT LeIds(DWORD quantidade, DWORD* ids) override { return CopiaIds(15, selecao_, quantidade, ids); }

    HRESULT LeLancamento(DWORD id, RegLancamento* lancamento) override
    {
        return LeUm(10, lancamento, "WHERE Arquivo = ? AND Id = ?", arquivo_, id);
    }

    HRESULT QuantidadeGerenciais(DWORD, WORD, DWORD, DWORD, DWORD id, DWORD* quantidade) override
    {
        return Leitura(28, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade)
                return E_POINTER;
            // The entry the id names: itself, or the entry its line belongs to.
            const std::int64_t dono = banco.Escalar(
                "SELECT CASE WHEN Lancamento != 0 THEN Lancamento ELSE Id END FROM RegLancamento "
                "WHERE Arquivo = ? AND Id = ?",
                -1, arquivo_, id);
            selecao_ = dono < 0 ? std::vector<DWORD>()
                                : Inteiros<DWORD>(banco,
                                                  std::string("SELECT Id FROM RegLancamento WHERE Arquivo = ? AND "
                                                              "Lancamento = ? AND ContaGerencial != 0") +
                                                      kOrdemArquivo,
                                                  arquivo_, dono);
            *quantidade = static_cast<DWORD>(selecao_.size());
            return S_OK;
        });
    }

    HRESULT GravaLancamento(DWORD id, const RegLancamento* lancamento) override
    {
        return Leitura(5, [&](BancoSuite& banco) -> HRESULT {
            if (!lancamento)
                return E_POINTER;
            if (!Existe(banco, id))
                return E_FAIL;
            const DWORD chave = lancamento->Chave;
            const DWORD resultado = lancamento->ResultadoLancamento;
            const DWORD gerencial = lancamento->ResultadoGerencial;
            Grava([&] {
                banco.Executa("UPDATE RegLancamento SET Chave = ?, ResultadoLancamento = ?, ResultadoGerencial = ? "
                              "WHERE Arquivo = ? AND Id = ?",
                              chave, resultado, gerencial, arquivo_, id);
            });
            return S_OK;
        });
    }

    HRESULT EstornaLancamento(DWORD id) override
    {
        return Leitura(6, [&](BancoSuite& banco) -> HRESULT {
            if (!Existe(banco, id))
                return E_FAIL;
            // A posting the accounting system still holds (a month blocked for integration)
            // keeps its key.
            Grava([&] {
                banco.Executa("UPDATE RegLancamento SET Chave = 0 WHERE Arquivo = ? AND Id = ? AND NOT EXISTS "
                              "(SELECT 1 FROM RegIntegracaoContabil i WHERE i.Codigo = RegLancamento.Chave)",
                              arquivo_, id);
            });
            return S_OK;
        });
    }

private:
    // A write of an entry that the database refuses as breaking a rule of the data (a
    // constraint, a trigger that aborts it) is a fault of the data for the request too, named
    // by the table and the database's text: the posting road cannot go on as if the entry kept
    // its key.
    template <class Escreve>
    static void Grava(Escreve&& escreve)
    {
        try {
            escreve();
        } catch (const ErroBanco& erro) {
            if (!erro.Motivo().empty())
                com::RequestScope::NoteFault(erro.Tabela(), erro.Motivo(), true);
            throw;
        }
    }

    bool Existe(const BancoSuite& banco, DWORD id) const
    {
        return banco.Escalar("SELECT count(*) FROM RegLancamento WHERE Arquivo = ? AND Id = ?", 0, arquivo_, id) > 0;
    }

    std::string arquivo_;           // named by slot 17
    bool aberto_ = false;           // reads and writes are answered open or closed
    std::vector<DWORD> selecao_;    // of the last counting slot
};

}   // namespace

HRESULT CriaLancamentos(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CLancamentos>(externo, iid, objeto);
}

}   // namespace qk::suite
