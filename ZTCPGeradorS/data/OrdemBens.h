// The orders of the loaded asset-list records: one comparison per fixed order code of
// DCP_REL_PESQUISA.CHAVE_SORT, and the user-defined order (code 33, or 0) over the
// process-wide key list and description cache (ZTCPMapSort.h). Every comparison is three-way
// (negative: a before b); texts compare byte-wise, numbers unsigned.
#pragma once

#include "idl/suite/RegistrosBem.h"

#include <cstdint>
#include <span>

int ComparaBemPorCodigo(const RegBemCompleto& a, const RegBemCompleto& b);            // orders 1, 2
int ComparaBemPorConta(const RegBemCompleto& a, const RegBemCompleto& b);             // 5, 6
int ComparaBemPorGerencial(const RegBemCompleto& a, const RegBemCompleto& b);         // 7
int ComparaBemPorContaGerencial(const RegBemCompleto& a, const RegBemCompleto& b);    // 10
int ComparaBemPorAquisicao(const RegBemCompleto& a, const RegBemCompleto& b);         // 12
int ComparaBemPorContaTipoValor(const RegBemCompleto& a, const RegBemCompleto& b);    // 20
int ComparaBemPorContaTexto(const RegBemCompleto& a, const RegBemCompleto& b);        // 24
int ComparaBemPorContaFilial(const RegBemCompleto& a, const RegBemCompleto& b);       // 25
int ComparaBemPorGerencialEspecie(const RegBemCompleto& a, const RegBemCompleto& b);  // 26
int ComparaBemPorGerencialFilial(const RegBemCompleto& a, const RegBemCompleto& b);   // 27
int ComparaBemPorFilial(const RegBemCompleto& a, const RegBemCompleto& b);            // 29

// One key of the user order. Keys 13 and 14 lower-case both records' texts in place first;
// keys 15 to 19 compare the cached descriptions (a key without a description map ties, an
// id without an entry gets an empty one); empty codes tie.
int ComparaBemPorChave(std::uint16_t chave, RegBemCompleto& a, RegBemCompleto& b);
// The user order (33): the first non-zero key of the global key list; 0 when all tie.
int ComparaBemPorChaveUsuario(RegBemCompleto& a, RegBemCompleto& b);

// Does the order code sort (0 is 33)? Any code outside the table keeps the server's order.
bool OrdemConhecida(std::uint16_t ordem);

// What the orders read of a loaded record but its long texts (the species text and texts 12 to
// 14), for an owner that keeps only the order of the assets, their codes and types: 52 bytes
// where the record takes 1130.
struct RegOrdemBem {
    DWORD IdBem;
    char CodBem[24];
    WORD Especie;
    WORD Tipo;
    WORD Adicao;
    WORD Filial;
    DWORD ContaPatrimonial;
    DWORD ContaGerencial;
    WORD Planta;
    WORD Local;
    WORD DataAquisicao;
    WORD DataBaixa;

    static RegOrdemBem De(const RegBemCompleto& registro);
};

static_assert(sizeof(RegOrdemBem) == 52);

// Does the order code compare a long text, which RegOrdemBem does not keep (order 24; the user
// order, 0 or 33, by the process-wide key list, with a key of a text other than the code)?
bool OrdemLeTextos(std::uint16_t ordem);

// Sorts the records in place by the order code. The sort is stable: records that compare
// equal keep the order they were loaded in, so a run's order is reproducible. The fields of
// the order sort as their records would, for an order that does not read a long text.
void OrdenaBens(std::span<RegBemCompleto> bens, std::uint16_t ordem);
void OrdenaBens(std::span<RegOrdemBem> bens, std::uint16_t ordem);
