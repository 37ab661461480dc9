// The special depreciation rates of a report run. An asset may carry dated special rates of
// its own, and a Plano Patrimonial account dated rates for all its assets; the special rates
// server keeps both. CTrataTxEspecial reads every special-rate record of the company once
// (Inicializa) and then answers, for the current asset (SetBem), which four rates apply at a
// month (PegaTaxa) and which dated rates apply up to a month (ListaTaxas). Libera (also done by
// the destructor) lets the servers and the records go; after it, and after an initialisation
// that found no record, the queries change nothing.
#pragma once

#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/ITaxasEspeciais.h"
#include "idl/suite/RegistrosBem.h"
#include "idl/suite/RegistrosCalculo.h"
#include "idl/suite/RegistrosConta.h"
#include "platform/com/ComPtr.h"

#include <cstddef>
#include <string>
#include <vector>

#pragma pack(push, 1)

// One entry of a dated list, copied whole into report variables 1420 to 1424
// (CMemorias::SetRegistro18).
struct TaxaEspecialDatada {
    WORD Mes;                     // 1420
    float Taxa1;                  // 1423
    float Taxa2;                  // 1424
    float Taxa3;                  // 1421
    float Taxa4;                  // 1422
};

static_assert(sizeof(TaxaEspecialDatada) == 18);
static_assert(offsetof(TaxaEspecialDatada, Taxa1) == 2);
static_assert(offsetof(TaxaEspecialDatada, Taxa2) == 6);
static_assert(offsetof(TaxaEspecialDatada, Taxa3) == 10);
static_assert(offsetof(TaxaEspecialDatada, Taxa4) == 14);

#pragma pack(pop)

// The dated list that ListaTaxas fills, owned by the caller: room for 20 entries at first,
// growing by 20 whenever it is full.
struct ListaTaxasEspeciais {
    std::vector<TaxaEspecialDatada> entradas;

    WORD Quantidade() const { return static_cast<WORD>(entradas.size()); }
};

class CTrataTxEspecial {
public:
    CTrataTxEspecial() = default;
    // Releases through Libera.
    virtual ~CTrataTxEspecial();
    CTrataTxEspecial(const CTrataTxEspecial&) = delete;
    CTrataTxEspecial& operator=(const CTrataTxEspecial&) = delete;

    // Entries the dated list starts with, and by how many it grows.
    static constexpr std::size_t kEntradasIniciais = 20;

    // Connects the Plano Patrimonial and the special rates servers and reads every special-rate
    // record, sorted by owner id. False when a server cannot be created or opened, or the
    // records cannot be read (everything is then released, except after a failed creation of
    // the special rates server, when the Plano Patrimonial server stays held). True with no
    // record at all: the object then answers nothing.
    bool Inicializa(const std::string& empresa, WORD usuario, LONG secao);

    // Releases both servers and frees the records; may run any number of times.
    void Libera();

    // The current asset of the queries.
    void SetBem(const RegBem& bem);

    // The rates in effect at `mes`: those of the asset's own record in force with the smallest
    // month not before `mes`. Without one, each output that is given and holds 0 takes the
    // default of the asset's account (rates 1 to 3; rate 4 keeps its value). Any pointer may
    // be null. Without records nothing changes.
    void PegaTaxa(WORD mes, float* taxa1, float* taxa2, float* taxa3, float* taxa4);

    // The dated rates up to `mes`, sorted by month: the asset's own (when its flag word has
    // 0x800000) and its account's (when the account's attribute word has 0x2) unless the
    // asset has one of the same month. Without records the list is left as it was.
    void ListaTaxas(WORD mes, ListaTaxasEspeciais& lista);

    // Sort order of the records: ascending owner id compared as unsigned; 0 for equal ids
    // (records of one owner keep the server's order).
    static int ComparaTaxa(const RegTaxaEspecial& a, const RegTaxaEspecial& b);
    // Sort order of the dated list: ascending month.
    static int ComparaDataTaxa(const TaxaEspecialDatada& a, const TaxaEspecialDatada& b);

    // The records held (a zeroed record after the last one); the count.
    const std::vector<RegTaxaEspecial>& Taxas() const { return m_taxas; }
    DWORD Quantidade() const { return m_quantidade; }

    // The two servers, held from Inicializa until Libera.
    qk::com::ComPtr<ITaxasEspeciais> m_pServidorTaxas;
    qk::com::ComPtr<IPlanoPatrimonial> m_pPlano;

private:
    // The current asset's Plano Patrimonial account; zero when it cannot be read.
    void LeConta();

    // The records, sorted, and one zeroed record after the last.
    std::vector<RegTaxaEspecial> m_taxas;
    DWORD m_quantidade = 0;
    RegContaPatrimonial m_conta{};
    RegBem m_bem{};
};
