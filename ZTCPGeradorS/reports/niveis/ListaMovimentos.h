// The movement lister: for one asset and a range of months, the asset itself and its
// write-offs, sales and transfers as lines of quoted comma-separated fields, written into
// four text streams (write-offs and sales, transfers in, transfers out, asset lines). It
// reads through the asset server and the transactions server that its owner lends it.
//
// No request constructs one. Its owner opens the four streams, allocates the line buffer
// and sets the ready flag itself (no operation of the lister does it): the fields stay
// public for that. The chart-level report deletes a lister it holds, and the deletion
// closes it (Fecha).
#pragma once

#include "idl/suite/IBens.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/RegistrosBem.h"
#include "platform/win/ArquivoC.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class CListaMovimentos final {
public:
    // The size of the line buffer an owner allocates.
    static constexpr std::size_t TAM_LINHA = 1023;
    // ListaMovimentos of server kind "CalS": the asset server found no such asset.
    static constexpr LONG ERRO_BEM_NAO_ENCONTRADO = 8565;

    // Texts empty, not ready, no server owned, asset id -1, no streams, no line buffer.
    CListaMovimentos();
    // Closes through Fecha.
    ~CListaMovimentos();
    CListaMovimentos(const CListaMovimentos&) = delete;
    CListaMovimentos& operator=(const CListaMovimentos&) = delete;

    // Keeps the company, branch, number, server kind and the two lent servers; the folder
    // becomes the reports folder. The ready flag and the streams are left as they are. 0.
    LONG Inicializa(const char* empresa, WORD filial, DWORD numero, const char* tipoServidor, IBens* bens,
                    ITransacoes* transacoes);

    // The asset's line and its write-offs, sales and transfers dated in the months
    // primeiroMes..ultimoMes (inclusive); `conta` is the Plano Patrimonial account the
    // transfers are seen from. 0, a server's non-zero result, or ERRO_BEM_NAO_ENCONTRADO.
    // A lister that is not ready lists nothing and answers 0.
    LONG ListaMovimentos(WORD primeiroMes, WORD ultimoMes, DWORD idBem, DWORD conta);

    // One line of the asset record under `nome` into the stream, ended by a line feed. 0.
    // A stream or line buffer that the owner did not provide gets nothing.
    LONG GravaLinha(std::FILE* arquivo, const char* nome);

    // x with `casas` decimals: '.' between thousands, ',' before the decimals, '-' in front
    // of a negative x; a negative count of decimals leaves the text as it was.
    static void FormataValor(std::string& texto, double x, int casas);
    // The integer digits with '.' every three digits from the right.
    static std::string FormataMilhares(const std::string& digitos);
    // ',' and the decimal digits, zero-padded to `casas`; nothing when `casas` is 0.
    static std::string FormataDecimais(const std::string& digitos, int casas);

    // Closes and empties the open streams, releases the servers the lister owns and frees
    // the line buffer; may run any number of times.
    void Fecha();
    // Told at the start of each Fecha of this lister (its owner's close, its destruction).
    void AoFechar(std::function<void()> aviso) { m_aoFechar = std::move(aviso); }

    // ---- Fields, in the order of the design --------------------------------------------
    char m_sEmpresa[24]{};
    char m_cPronto = 'n';                 // 's': the lister may list
    char m_sPasta[260]{};                 // the reports folder, ending in '/'
    char m_sTipoServidor[10]{};           // "CalS" selects asset server slot 155
    std::unique_ptr<char[]> m_pLinha;     // TAM_LINHA bytes for one line, owned
    char m_cDonoBens = 'n';               // 's': Fecha releases the asset server
    char m_cDonoTransacoes = 'n';         // 's': Fecha releases the transactions server
    WORD m_hFilial = 0;
    DWORD m_nNumero = 0;                  // kept; nothing reads it
    // COM references lent by the owner; the lister releases one only when its flag above
    // says the owner handed the reference over.
    IBens* m_pBens = nullptr;
    ITransacoes* m_pTransacoes = nullptr;
    RegBem m_bem{};
    RegTransacao m_transacao{};
    qk::ArquivoC m_arqBaixasVendas;       // write-offs and sales
    qk::ArquivoC m_arqTransfEntrada;      // transfers in
    qk::ArquivoC m_arqTransfSaida;        // transfers out
    qk::ArquivoC m_arqBens;               // asset lines
    LONG m_idBem = -1;                    // the last listed asset
    WORD m_nPrimeiroMes = 0;
    WORD m_nUltimoMes = 0;

private:
    std::function<void()> m_aoFechar;
};
