// Result codes of the formula store (`retorno` of IZTCPFormulas, 0 = success), shared by
// the store object, its files and the lock file. With every code that stands for a failed
// call of the operating system goes that call's error in `ret_erro`.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstdint>

enum RetornoFormulas : std::int16_t {
    RF_OK = 0,
    RF_ERRO_ABRIR = 2,             // a file could not be opened
    RF_ERRO_FECHAR = 3,            // a file could not be closed
    RF_INCOMPLETO_NOVO = 5,        // fewer than 56 bytes of the record written: GravarNovo
    RF_INCOMPLETO_GRAVAR = 6,      // ... Gravar
    RF_INCOMPLETO_EXCLUIR = 7,     // ... Excluir
    RF_ERRO_POSICIONAR = 8,        // a seek failed
    RF_ERRO_LER = 9,               // a read failed
    RF_ERRO_GRAVAR = 10,           // a write failed
    RF_ERRO_DESCARREGAR = 11,      // a flush failed
    RF_ERRO_TAMANHO = 12,          // the size of "CPFormul.dat" could not be read
    RF_ERRO_HORA = 13,             // its last-write time could not be read
    RF_NAO_INICIALIZADO = 16,      // Abrir before Inicializa
    RF_MARCA_OCUPADA = 102,        // the lock file stayed held through every retry
    RF_MARCA_JA_TRAVADA = 103,     // Trava while this object holds the lock
    RF_MARCA_NAO_TRAVADA = 104,    // Destrava without the lock
    RF_MARCA_ERRO_ARQUIVO = 105,   // the lock file could neither be opened nor created
    RF_NAO_ABERTO = 305,           // the files are not open
    RF_POSICAO_INVALIDA = 306,     // LerPosicao outside 1 to the number of live records
    RF_CODIGO_EXISTE = 308,        // GravarNovo with a code that exists
    RF_SEM_ATUAL = 309,            // no current record
    RF_NAO_ENCONTRADO = 1000,      // no live record of the code; end of the selection
    RF_SEM_PRIMEIRO = 1001,
    RF_SEM_ULTIMO = 1002,
    RF_SEM_PROXIMO = 1003,
    RF_SEM_ANTERIOR = 1004,
    RF_REGISTRO_INVALIDO = 1005,   // the record at that position is deleted or incomplete
};

// What a step of the store reports: its `retorno` and, for a failed system call, the error.
struct ResultadoFormulas {
    std::int16_t retorno = RF_OK;
    DWORD ret_erro = 0;

    bool Ok() const { return retorno == RF_OK; }
};
