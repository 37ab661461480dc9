// The monthly values by account (report number 38): for the calculation month, per Plano
// Patrimonial account (list 1 of SetPonteiros, or every account), the values of the
// calculation file in two query forms as three lines: "Valor Original do Mês", "Valor
// Societário do Mês" and "Saldo da Conta no Mês".
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IArquivoCalculo.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IQKCN_Filial.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "platform/com/ComPtr.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#pragma pack(push, 1)

// One value line (variables 1700-1704, SetRegistro80): the month text without terminator,
// the label, three amounts.
struct LinhaValoresMes {
    char Mes[5];                  // "mm/yy", or five zero bytes
    char Rotulo[51];
    CY Valores[3];
};

static_assert(sizeof(LinhaValoresMes) == 80);
static_assert(offsetof(LinhaValoresMes, Rotulo) == 5);
static_assert(offsetof(LinhaValoresMes, Valores) == 56);

// The other three amounts of a line (variables 1720-1722, SetRegistro24).
struct ValoresMes24 {
    CY Valores[3];
};

static_assert(sizeof(ValoresMes24) == 24);

#pragma pack(pop)

class CMAContaCalculo final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    CMAContaCalculo();
    ~CMAContaCalculo();
    CMAContaCalculo(const CMAContaCalculo&) = delete;
    CMAContaCalculo& operator=(const CMAContaCalculo&) = delete;

    // True when printed; false when a server cannot be reached or no account is chosen.
    bool Imprime();

    // Creates and opens the five servers; false at the first that fails (or an empty company).
    bool ConectaServidores(const std::string& empresa, WORD usuario, LONG secao);

    // The accounts (list 1, or the whole asset chart) and the branches the user may see.
    bool MontaSelecao(ConsultaCalculo& consulta);

    // Input fields besides the shared ones, read from the request by the dispatcher.
    std::optional<std::vector<std::uint32_t>> m_listaContas;   // SetPonteiros list 1, when stored
    WORD m_dataCalculo = 0;                                    // DT_CALCULO as sent

private:
    bool Consulta(const ConsultaCalculo& consulta, std::vector<RegCalculoMensal>& registros);

    CImpressao m_impressao;
    CConjuntoServidores m_servidores;
    std::vector<DWORD> m_contas;
    std::vector<WORD> m_filiais;
};
