// The plant, location and inventory family (this folder, reports/plantas): this unit, and
// ListaCadastro.h for the three register listings. What each member supplies:
// MAInventarioGer (report 24) the reconciliation by account; MAInventarioPlanta (reports 25
// and 26) the reconciliation grouped by plant or location; MAPlantaBemNivel (reports 11 and 12)
// the assets under the levels of the plants or locations, with this unit's record builders for
// its secondary asset block; MALocal (report 4), MAPlanta (report 5) and MALocalizacao (report
// 29) the records of their register, over ListaCadastro.h.
//
// The asset line of the two inventory reconciliations (by account, CMAInventarioGer; by plant
// or location, CMAInventarioPlanta): for one collected record of the inventory file, its
// status texts, the registered asset and, as far as the layout asks for them, its accounts,
// species, business party, plant, location, requester and history, put into the request's
// CMemorias before band 2 is printed. Also the servers both reports hold, their opening and
// release, and the record builders that the secondary asset block of the plant report reuses.
#pragma once

#include "idl/suite/RegistrosBem.h"
#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/RegistrosConta.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "idl/gerador/RegistrosGerador.h"
#include "framework/DCOMEspecie.h"
#include "framework/QKCFRT.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "idl/suite/IArquivoInventario.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IEspecies.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IPlantas.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/IRequerentes.h"
#include "idl/suite/IValoresCalculados.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace inventario {

// Bands of the inventory reports.
inline constexpr std::int32_t kFaixaCabecalho = 1;   // the group's header
inline constexpr std::int32_t kFaixaLinha = 2;       // one collected record
inline constexpr std::int32_t kFaixaRodape = 3;      // after a group with records
inline constexpr std::int32_t kFaixaFinal = 4;       // once, at the end
inline constexpr std::int32_t kFaixaAgregado = 5;    // a related or aggregated asset
inline constexpr std::int32_t kFaixaAdicao = 6;      // an addition in the asset's location
inline constexpr std::int32_t kFaixasTitulo = 2;

// At most this many ids are read for one key or one asset: a count beyond any inventory (a
// server's garbage) must not make the run allocate without bound.
inline constexpr DWORD kMaximoIds = 1'000'000;

// The status text of a status code (variable 1950); a code above 4 has none.
const char* TextoSituacao(unsigned codigo);

#pragma pack(push, 1)

// The status record (variables 1950 and 1951).
struct RegSituacao40 {
    char Situacao[30];
    char Texto[10];               // at most 9 characters of the collected record's text
};
static_assert(sizeof(RegSituacao40) == 40);

// The asset texts record (variables 500-505, 508).
struct RegTextos494 {
    char TipoValor[5];            // "VO" .. "VS"
    char TipoBem[25];             // "Imobilizado", "Não Imobilizado", "Capital"
    char Vinculo[25];             // encumbrance text
    char Natureza[5];             // "D " or "C "
    char Descricao[350];          // species description, a blank, the asset's description
    char Codigo[34];              // species code, '-', asset code
    char PisCofins[50];           // the credit periodicity text
};
static_assert(sizeof(RegTextos494) == 494);
static_assert(offsetof(RegTextos494, TipoBem) == 5);
static_assert(offsetof(RegTextos494, Vinculo) == 30);
static_assert(offsetof(RegTextos494, Natureza) == 55);
static_assert(offsetof(RegTextos494, Descricao) == 60);
static_assert(offsetof(RegTextos494, Codigo) == 410);
static_assert(offsetof(RegTextos494, PisCofins) == 444);

#pragma pack(pop)

// The values record (variables 1070-1099): currency amounts at fixed offsets.
using RegValores576 = std::array<std::uint8_t, 576>;

// The variable groups the layout's items ask for (values are always on).
struct GruposRequisitados {
    bool gerencial = false;    // 350-400
    bool textos = false;       // 500-599
    bool fornecedor = false;   // 621-650
    bool bem = false;          // 1000-1069
    bool especie = false;      // 1100-1199
    bool planta = false;       // 1300-1349
    bool local = false;        // 1350-1399
};
GruposRequisitados MarcaGrupos(const DEF_CONTEXTO_RELATORIO& contexto);

// A text field of the client or of a record: up to its NUL, at most `limite` characters.
std::string Texto(const void* campo, std::size_t largura, std::size_t limite = SIZE_MAX);

// The nature of a record's first word (top two bits).
inline unsigned Natureza(DWORD atributos)
{
    return atributos >> 30;
}

// The servers of an inventory report, held by the server set, the species client and the
// company's branch records.
struct ServidoresInventario : CConjuntoServidores {
    CDCOMEspecie especie;
    std::vector<RegFilial> filiais;

    // Creates the servers (the inventory file server first, then the eleven in their order),
    // runs `depoisDasCriacoes` (false stops), opens them, opens the inventory file and loads
    // the branches. False when a creation fails; a company/branch component that cannot be
    // created ends the process (in the report server: the request) with exit code 1.
    bool Abre(const DEF_PARAMETROS_DIALOGO& parametros, const DCP_REL_PARAMETROS& filtro, const char* fonte,
              const std::function<bool()>& depoisDasCriacoes);
    void CarregaFiliais();
    // Releases what is held, in the reports' seven steps; the branch records are freed.
    void Libera();
};

// The asset line.
class CLinhaInventario {
public:
    // `porPlantaLocal`: the differences of the plant and location report.
    CLinhaInventario(ServidoresInventario& servidores, const DEF_CONTEXTO_RELATORIO& contexto,
                     const DCP_REL_PARAMETROS& parametros, bool porPlantaLocal, const char* fonte);
    ~CLinhaInventario();
    CLinhaInventario(const CLinhaInventario&) = delete;
    CLinhaInventario& operator=(const CLinhaInventario&) = delete;

    // Before the group loop: the requested groups and the business-party client.
    void Prepara();
    // After the last group: releases the business-party client's servers (the plant report
    // only when its group is requested).
    void Encerra();
    // When a group's records are read: the account cache is reset.
    void NovoGrupo();

    // The line of one collected record; `cabecalho` prints the group's header when the group
    // has not printed it yet, and the flag is set. False when the record is skipped.
    bool Imprime(CImpressao& impressao, DWORD idRegistro, bool& cabecalhoImpresso,
                 const std::function<void()>& cabecalho);

    // ---- Shared with the secondary asset block ----
    // An asset's calculated values of the calculation month (calculated values server
    // method 4, which takes the addresses of the id and of DT_CALCULO: aligned copies of
    // both, the records' fields being packed).
    HRESULT LeValores(DWORD idBem, RegValoresCalculados& valores) const;
    // Variable 1035 from the asset's date at +104: months to the calculation date, 16 bits.
    void MesesDoBem(const RegBem& bem) const;
    // The values record from the calculated values (`calcul` 1) or from the asset's own.
    RegValores576 Valores(const RegBem& bem, const RegValoresCalculados& calculados, bool negativo) const;
    // Branch positions at +90 and +958 to branch numbers (a position outside the table stays).
    void TrocaFiliais(RegBem& bem) const;
    // The type, encumbrance, value-base and nature texts.
    static void TextosComuns(RegTextos494& textos, const RegBem& bem, unsigned natureza);
    // Variables 506 and 1015 emptied; the history read and expanded. The history server's
    // result (0 when nothing is read).
    HRESULT Historico(const RegBem& bem, bool ler);

    const GruposRequisitados& Grupos() const { return grupos_; }
    CMemorias& Memorias() const { return *contexto_.pMemorias; }
    const DCP_REL_PARAMETROS& Parametros() const { return parametros_; }

    // The report's record buffers given to CMemorias.
    RegContaPlano conta{};         // the accounting account (header of CMAInventarioGer)
    RegContaPlano gerencial{};
    ItemPlantaLocal planta{};
    ItemPlantaLocal local{};

    // The collected record's asset and, in the plant report, its related asset and values.
    RegBem bem{};
    RegBem relacionado{};
    RegValoresCalculados valoresRelacionado{};

private:
    ServidoresInventario& s_;
    const DEF_CONTEXTO_RELATORIO& contexto_;
    const DCP_REL_PARAMETROS& parametros_;
    const bool porPlantaLocal_;
    const char* fonte_;

    GruposRequisitados grupos_;
    std::unique_ptr<CQKCFRT> fornecedores_;
    RegistroZEZUCompleto fornecedor_{};
    DWORD contaEmCache_ = 0;       // the Plano Patrimonial account of the last line
    unsigned naturezaEmCache_ = 0;
    RegContaPatrimonial contaAtual_{};
};

// The start both inventory reports share: the output with its title bands (report error 1
// when it cannot start), then the servers (`abre`; `libera` lets go of what it left held
// when it fails). False when the report cannot go on.
template <class Abre, class Libera>
bool Inicia(DEF_CONTEXTO_RELATORIO& contexto, CImpressao& impressao, Abre&& abre, Libera&& libera)
{
    contexto.nFaixasTitulo = kFaixasTitulo;
    impressao.SetContexto(contexto);
    if (!impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }
    if (!abre()) {
        libera();
        return false;
    }
    return true;
}

}   // namespace inventario
