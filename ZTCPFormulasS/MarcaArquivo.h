// The lock file "CPMarca.dat" of a company's data folder, which serialises the writers of
// the company's tables across processes. A writer holds the file open exclusively for the
// length of one write; an exclusive open that fails because another process holds the file
// is retried every 3 seconds, 30 times. While it holds the file the writer marks its slot
// with its user number, so that others see who holds the tables.
//
// "CPMarca.dat": 512 bytes, created filled with zeros; 256 little-endian 16-bit words, one
// per slot. The word of a holder's slot holds its user number, 0 once released. The slot
// words only inform: the exclusion is the exclusive open itself (an exclusive lock of the
// whole file, held by the open file, see FileHandle), so a failure to write a word does
// not change the outcome of Trava or Destrava. Slot 9 is the formula tables'.
#pragma once

#include "platform/win/FileHandle.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>

class CMarcaArquivo {
public:
    static constexpr const char* ARQUIVO_MARCA = "CPMarca.dat";
    static constexpr DWORD TAMANHO_ARQUIVO = 512;
    static constexpr int TENTATIVAS = 30;
    static constexpr DWORD ESPERA_TENTATIVA = 3000;   // milliseconds between two tries

    // Failure causes of an open, reported in `ret_erro`.
    enum Causa : DWORD {
        nenhuma = 0,
        generica = 1,
        arquivoInexistente = 2,
        caminhoInvalido = 3,
        arquivosDemais = 4,
        acessoNegado = 5,
        arquivoInvalido = 6,
        pastaAtual = 7,
        pastaCheia = 8,
        posicionamento = 9,
        erroDispositivo = 10,
        compartilhamento = 11,
        travamento = 12,
        discoCheio = 13,
        fimDoArquivo = 14,
    };
    // The cause that stands for a system error code.
    static Causa CausaDoErro(DWORD erroSistema);

    CMarcaArquivo() = default;
    // Releases the lock when it is still held.
    ~CMarcaArquivo();
    CMarcaArquivo(const CMarcaArquivo&) = delete;
    CMarcaArquivo& operator=(const CMarcaArquivo&) = delete;

    // Takes the lock of the folder (its text ends with '/' when not empty) and writes the
    // user number into the slot. 103 when already held; 102 when the file stayed held by
    // another process through every retry; 105 when it could neither be opened nor created.
    // A failure leaves the file closed and the lock not held. A file that another writer
    // creates and takes between our open and our creation is waited for like any holder.
    bool Trava(std::int16_t& retorno, DWORD& ret_erro, const std::string& pasta, BYTE slot, WORD usuario);
    // Clears the slot and closes the file. 104 without the lock.
    bool Destrava(std::int16_t& retorno, DWORD& ret_erro);
    // Creates (or truncates) the lock file exclusively, fills it with 512 zero bytes and keeps
    // it open. 105 with the cause when that fails.
    bool CriaArquivo(std::int16_t& retorno, DWORD& ret_erro, const std::string& caminho);
    // Waits that long (through the platform's sleep).
    void Espera(DWORD milissegundos);

    bool Travado() const { return travado_; }

private:
    // The exclusive open of an existing lock file; the cause of its failure.
    Causa AbreExclusivo(const std::string& caminho);
    // Writes the slot's word where it stands in the file, and flushes it.
    DWORD MarcaSlot(WORD valor);

    qk::platform::FileHandle arquivo_;
    Causa causa_ = nenhuma;   // failure of the last open
    bool travado_ = false;
    BYTE slot_ = 0;
};
