// What every stand-in of the suite's servers shares:
//   - the company's data folder, found in the registry, and its database (suite.db);
//   - the open call: company, user and section kept for the calls that follow;
//   - fault injection per class and slot, for the tests of every failure path;
//   - the shape of a call: injected failure first, then the body, every exception turned
//     into a result (nothing is thrown across an interface).
//
// A stand-in answers reads from its first successful open until it is released, whatever
// open and close brackets a caller calls: callers rarely test an open call, and some read
// after they close. Results: 0 success, a negative HRESULT failure; a record that does not
// exist is E_FAIL, never success.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/TaskMemory.h"
#include "platform/win/Bstr.h"
#include "platform/win/WinTypes.h"
#include "suite/BancoSuite.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qk::suite {

// Results of an open call that cannot reach the company's data.
// The company has no data folder of this suite in the registry (no key, no "CP" value, or
// an empty one).
constexpr HRESULT kEmpresaNaoCadastrada = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);   // 0x80070002
// The company's folder has no suite.db, or the file is not a database.
constexpr HRESULT kBancoIndisponivel = HRESULT_FROM_WIN32(ERROR_CANTOPEN);            // 0x800703F3
// The company's database is locked by another connection for longer than the open waits.
constexpr HRESULT kBancoOcupado = RESULTADO_DADOS_OCUPADOS;
// A read before any successful open call.
constexpr HRESULT kServidorNaoAberto = E_UNEXPECTED;

// The name of the company's database file in its data folder.
constexpr const char* kArquivoBanco = "suite.db";

// The company's data folder of this suite: the value "CP" of HKLM
// "SOFTWARE\QK Sistemas\Empresas\" + company, completed with '/' when it does not end with
// one; empty when the key or the value is missing or empty, or the company is empty or
// holds a '\' (it would name another key): the framework's company folder of product 15
// (PastaEmpresa).
std::string PastaEmpresaSuite(std::string_view empresa);

// The database of a company, or null with the open call's result in `hr`.
std::shared_ptr<BancoSuite> AbreBancoEmpresa(std::string_view empresa, HRESULT& hr);

// The database that any stand-in of the process opened last (null when none is open): the
// server that has no open call of its own reads that company's data.
std::shared_ptr<BancoSuite> UltimoBancoAberto();

// ---- Fault injection ---------------------------------------------------------------------
// A test makes calls of slot `slot` of the class `clsid` answer `hr` (any value: a failure,
// or a positive result such as 16021 or 1005) without touching their out values:
//   InjectCallFailure:      the next `count` calls (count below 1 clears the pair);
//   InjectCallFailureAfter: every call after the next `calls` ones, until cleared;
//   InjectCallFailureAt:    `count` calls after the next `calls` ones.
// Creation failures are the COM layer's (qk::com::InjectCreateFailure). Thread-safe.
void InjectCallFailure(const CLSID& clsid, int slot, int count, HRESULT hr);
void InjectCallFailureAfter(const CLSID& clsid, int slot, int calls, HRESULT hr);
// The `count` calls that follow the next `calls` ones (count below 1 clears the pair).
void InjectCallFailureAt(const CLSID& clsid, int slot, int calls, int count, HRESULT hr);
void ClearCallFailure(const CLSID& clsid, int slot);
void ClearCallFailures();   // of every class and slot (and the actions below)
// The call of slot `slot` of the class `clsid` that follows the next `calls` ones runs
// `action` before it is served as usual (an empty action clears the pair): what happens
// between two reads of a request, a commit of another connection for one.
void InjectCallAction(const CLSID& clsid, int slot, int calls, std::function<void()> action);

// Consumes one call of (clsid, slot): true with `hr` when that call is to fail.
bool ProximaFalhaInjetada(const CLSID& clsid, int slot, HRESULT& hr);

// Status words, for the servers whose calls answer two of them besides their result (the
// properties-file server; the asset server's slot 155 takes the first as its found word): the next `count` calls of slot `slot` of the class `clsid` do
// nothing but answer S_OK with these words (count below 1 clears the pair). An injected
// result (InjectCallFailure) of the same call comes first. Cleared with the call failures.
void InjectCallStatus(const CLSID& clsid, int slot, int count, WORD status, DWORD status2);

// Consumes one call of (clsid, slot): true with the words when that call is to answer them.
bool ProximoStatusInjetado(const CLSID& clsid, int slot, WORD& status, DWORD& status2);

// ---- The company a stand-in is open for ------------------------------------------------
class SessaoEmpresa {
public:
    // Opens the company's database and keeps company, user and section. A failed open
    // leaves what an earlier successful open gave.
    HRESULT Abre(std::string_view empresa, WORD usuario, LONG secao);

    bool Aberta() const { return banco_ != nullptr; }
    BancoSuite& Banco() const { return *banco_; }
    const std::string& Empresa() const { return empresa_; }
    WORD Usuario() const { return usuario_; }
    LONG Secao() const { return secao_; }

private:
    std::shared_ptr<BancoSuite> banco_;
    std::string empresa_;
    WORD usuario_ = 0;
    LONG secao_ = 0;
};

// The text of a fixed company field that may lack its terminator: up to `largura` bytes,
// stopping at a NUL.
std::string TextoCampo(const char* campo, std::size_t largura);

// ---- Writing into the caller's buffers --------------------------------------------------

// Copies records into a caller's array of `capacidade` elements: at most that many, never
// more (a caller that asks for fewer than there are gets the first ones).
template <class Registro>
void CopiaRegistros(const std::vector<Registro>& registros, std::size_t capacidade, Registro* destino)
{
    const std::size_t n = std::min(capacidade, registros.size());
    if (n > 0)
        std::memcpy(destino, registros.data(), n * sizeof(Registro));
}

// An array that the server allocates and the caller frees with CoTaskMemFree: `n` records in
// a new block of task memory, written by `copia(bloco)`, and their count. No records: a null
// pointer and 0. Out of memory: E_OUTOFMEMORY, with both outputs untouched.
template <class Contagem, class Registro, class Copia>
HRESULT EntregaEmBlocoNovo(std::size_t n, Contagem* quantidade, Registro** destino, Copia&& copia)
{
    if (!quantidade || !destino)
        return E_POINTER;
    if (n > static_cast<Contagem>(~Contagem{0}))
        return E_FAIL;
    Registro* bloco = nullptr;
    if (n > 0) {
        bloco = static_cast<Registro*>(CoTaskMemAlloc(n * sizeof(Registro)));
        if (!bloco)
            return E_OUTOFMEMORY;
        copia(bloco);
    }
    *destino = bloco;
    *quantidade = static_cast<Contagem>(n);
    return S_OK;
}

// The records in such an array.
template <class Contagem, class Registro>
HRESULT EntregaEmMemoriaTarefa(std::span<const Registro> registros, Contagem* quantidade, Registro** destino)
{
    return EntregaEmBlocoNovo(registros.size(), quantidade, destino, [&](Registro* bloco) {
        std::memcpy(bloco, registros.data(), registros.size() * sizeof(Registro));
    });
}

template <class Contagem, class Registro, class Alocador>
HRESULT EntregaEmMemoriaTarefa(const std::vector<Registro, Alocador>& registros, Contagem* quantidade,
                               Registro** destino)
{
    return EntregaEmMemoriaTarefa(std::span<const Registro>(registros), quantidade, destino);
}

// The same from records kept compact, each read back whole into the block.
template <class Contagem, class Registro>
HRESULT EntregaEmMemoriaTarefa(const RegistrosCompactos<Registro>& registros, Contagem* quantidade, Registro** destino)
{
    return EntregaEmBlocoNovo(registros.size(), quantidade, destino, [&](Registro* bloco) {
        for (std::size_t i = 0; i < registros.size(); ++i)
            registros.Le(i, bloco[i]);
    });
}

// A count in the width the slot gives it.
template <class Contagem>
Contagem Conta(std::size_t n)
{
    return static_cast<Contagem>(std::min<std::size_t>(n, static_cast<Contagem>(~Contagem{0})));
}

// The first column of every row of `sql`, as integers of the given width.
template <class Inteiro, class... Valores>
std::vector<Inteiro> Inteiros(const BancoSuite& banco, std::string_view sql, const Valores&... valores)
{
    Consulta consulta = banco.Prepara(sql);
    consulta.LigaTodos(valores...);
    std::vector<Inteiro> todos;
    while (consulta.Proxima())
        todos.push_back(static_cast<Inteiro>(consulta.Inteiro(0)));
    return todos;
}

// ---- The base of a stand-in ---------------------------------------------------------------
// Derived names its class identifier in `static constexpr CLSID kClsid`.
template <class Derived, class... Interfaces>
class ServidorSuite : public com::ComObject<Derived, Interfaces...> {
protected:
    // One call of slot `slot`: an injected result, else the body's; a failure thrown by the
    // body becomes E_OUTOFMEMORY or E_FAIL.
    template <class Corpo>
    HRESULT Chamada(int slot, Corpo&& corpo)
    {
        HRESULT injetado = S_OK;
        if (ProximaFalhaInjetada(Derived::kClsid, slot, injetado))
            return injetado;
        try {
            return corpo();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }

    // A call that reads the company's data: kServidorNaoAberto before any open.
    template <class Corpo>
    HRESULT Leitura(int slot, Corpo&& corpo)
    {
        return Chamada(slot, [&]() -> HRESULT {
            if (!sessao_.Aberta())
                return kServidorNaoAberto;
            return corpo(sessao_.Banco());
        });
    }

    // The std open (company, user, section) of slot `slot`.
    HRESULT AbrePadrao(int slot, BSTR empresa, WORD usuario, LONG secao)
    {
        return Chamada(slot, [&] { return sessao_.Abre(qk::BstrToLatin1(empresa), usuario, secao); });
    }

    // A slot whose records belong to a part of the system not built yet.
    HRESULT NaoServido(int slot)
    {
        return Chamada(slot, [] { return E_NOTIMPL; });
    }

    // A slot that only brackets a reading or closes: it succeeds (reads go on regardless).
    HRESULT Colchete(int slot)
    {
        return Chamada(slot, [] { return S_OK; });
    }

    // One record read into the caller's buffer: E_POINTER for no buffer, E_FAIL when the
    // record does not exist.
    template <class Registro, class... Valores>
    HRESULT LeUm(int slot, Registro* destino, std::string_view resto, const Valores&... valores)
    {
        return Leitura(slot, [&](BancoSuite& banco) -> HRESULT {
            if (!destino)
                return E_POINTER;
            auto registro = banco.LeRegistro<Registro>(resto, valores...);
            if (!registro)
                return E_FAIL;
            *destino = *registro;
            return S_OK;
        });
    }

    // A list into the caller's array of `quantidade` (at most that many): what `produz`
    // gives from the database.
    template <class Elemento, class Produtor>
    HRESULT EntregaLista(int slot, DWORD quantidade, Elemento* destino, Produtor&& produz)
    {
        return Leitura(slot, [&](BancoSuite& banco) -> HRESULT {
            if (!destino && quantidade > 0)
                return E_POINTER;
            CopiaRegistros(produz(banco), quantidade, destino);
            return S_OK;
        });
    }

    // The records of the rows of "SELECT * FROM <its table> <resto>" (at most `quantidade`),
    // built straight in the caller's array: a period's transactions run to megabytes, which
    // a list in between would hold and copy once more.
    template <class Registro, class... Valores>
    HRESULT LeVarios(int slot, DWORD quantidade, Registro* destino, std::string_view resto,
                     const Valores&... valores)
    {
        return Leitura(slot, [&](BancoSuite& banco) -> HRESULT {
            if (!destino && quantidade > 0)
                return E_POINTER;
            const RecordTable& tabela = RecordTableOf<Registro>();
            std::string sql = "SELECT * FROM ";
            sql += tabela.name;
            sql += ' ';
            sql += resto;
            Consulta consulta = banco.Prepara(sql);
            consulta.LigaTodos(valores...);
            const RecordBuilder& construtor = consulta.Construtor(tabela);
            for (DWORD n = 0; n < quantidade && consulta.Proxima(); ++n)
                construtor.Build(destino[n]);
            return S_OK;
        });
    }

    // The first column of every row of `sql`.
    template <class Inteiro, class... Valores>
    HRESULT LeInteiros(int slot, DWORD quantidade, Inteiro* destino, std::string_view sql,
                       const Valores&... valores)
    {
        return EntregaLista(slot, quantidade, destino,
                            [&](BancoSuite& banco) { return Inteiros<Inteiro>(banco, sql, valores...); });
    }

    // Kept ids (the selection of a count slot).
    HRESULT CopiaIds(int slot, const std::vector<DWORD>& ids, DWORD quantidade, DWORD* destino)
    {
        return EntregaLista(slot, quantidade, destino, [&](BancoSuite&) -> const std::vector<DWORD>& { return ids; });
    }

    // A count: the integer that `sql` gives (SELECT count(*) ...).
    template <class Contagem, class... Valores>
    HRESULT LeContagem(int slot, Contagem* quantidade, std::string_view sql, const Valores&... valores)
    {
        return Leitura(slot, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade)
                return E_POINTER;
            *quantidade = Conta<Contagem>(static_cast<std::size_t>(banco.Escalar(sql, 0, valores...)));
            return S_OK;
        });
    }

    // A count slot that selects: the ids of the first column of `sql` are kept in `selecao`
    // for the slot that reads them, and counted.
    template <class... Valores>
    HRESULT Seleciona(int slot, std::vector<DWORD>& selecao, DWORD* quantidade, std::string_view sql,
                      const Valores&... valores)
    {
        return Leitura(slot, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade)
                return E_POINTER;
            selecao = Inteiros<DWORD>(banco, sql, valores...);
            *quantidade = static_cast<DWORD>(selecao.size());
            return S_OK;
        });
    }

    SessaoEmpresa sessao_;
};

}   // namespace qk::suite
