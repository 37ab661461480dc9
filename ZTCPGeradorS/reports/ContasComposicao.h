// What the two account composition reports (CMAComposicao, CMAContaGerencial) share: their
// own servers' creation and opening, the permitted branches, the account lists they fill when
// the client sent none, the images of an account they print and the arithmetic of their
// lines and totals.
#pragma once

#include "idl/suite/RegistrosCalculo.h"
#include "idl/suite/RegistrosConta.h"
#include "idl/gerador/RegistrosGerador.h"
#include "platform/com/ComPtr.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"

#include <cstdint>
#include <string>
#include <vector>

namespace contas {

// The open block of the Plano QK server for a chart.
BlocoAberturaPlano BlocoPlano(const std::string& empresa, WORD usuario, LONG secao, char plano);

// The branches 0 to 499 the user may see, ascending (branch access server methods 3 and 8).
// The server cannot be created: the message "erro a iniciar a interface filial" and the end
// of the process (exit code 1).
std::vector<WORD> FiliaisPermitidas(const std::string& empresa, WORD usuario, LONG secao);

// Every account of the asset chart, in the server's order, with the code, classification and
// name of its accounting-chart account; results are not tested.
std::vector<DCP_REL_REGISTRO_CONTA> ContasPatrimoniais(IPlanoPatrimonial& patrimonial, IPlanoQK& contabil);

// Every analytic account of the managerial chart opened in `gerencial` (list "X"). With
// `codigoProprio` the code also goes into CodigoProprio.
std::vector<DCP_REL_REGISTRO_CONTA> ContasGerenciais(IPlanoQK& gerencial, bool codigoProprio);

// An account image of a list entry: its code, classification and name (each cut to its
// field of the image), every other byte zero.
RegContaPlano ImagemConta(const DCP_REL_REGISTRO_CONTA& entrada);
// An account image that only carries a label in its name.
RegContaPlano ImagemRotulo(const char* rotulo);

// The first entry with that id, or null.
const DCP_REL_REGISTRO_CONTA* Busca(const std::vector<DCP_REL_REGISTRO_CONTA>& lista, DWORD id);

// The PosicaoCP of a list, in list order.
std::vector<DWORD> Ids(const std::vector<DCP_REL_REGISTRO_CONTA>& lista);

// The sum of values 0 to 7 and 9 to 13 (value 8 is the difference of two others).
std::int64_t SomaSemOito(const ValoresComposicao& v);
// Values 0 to 7 and 9 to 13 of `parcela` added into `total`; value 8 of the total is then
// value 7 minus value 13.
void Acumula(ValoresComposicao& total, const ValoresComposicao& parcela);
// The first 66 currency values of a sum (sections D, E, S, the totals, P and X).
std::int64_t Soma66(const ResultadoSoma& r);

}   // namespace contas
