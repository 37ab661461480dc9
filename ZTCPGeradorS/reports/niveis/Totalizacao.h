// The totals loader: connects the asset, calculated values, transactions and special rates
// servers, opens the first three for a company and loads every asset-list record
// (RegBemCompleto) of the company. It holds the special rates server without calling it.
// No request constructs one.
#pragma once

#include "idl/suite/IBens.h"
#include "idl/suite/ITaxasEspeciais.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IValoresCalculados.h"
#include "idl/suite/RegistrosBem.h"
#include "platform/com/ComPtr.h"
#include "platform/win/WinTypes.h"

#include <vector>

class CTotalizacao {
public:
    CTotalizacao();
    // As Libera.
    virtual ~CTotalizacao();
    CTotalizacao(const CTotalizacao&) = delete;
    CTotalizacao& operator=(const CTotalizacao&) = delete;

    // Starts from nothing (Libera), creates the four servers, opens the company and loads
    // the records: 1; 0 when a server cannot be created or the asset server cannot be
    // opened, with nothing held.
    LONG Inicializa(BSTR empresa, WORD usuario, LONG secao);

    // Frees the records and releases every server (the asset server is closed first).
    void Libera();

    // The records loaded: the count the asset server gave, and count + 1 records (the
    // last one cleared), the records the server did not fill cleared too.
    DWORD Quantidade() const { return m_nQuantidade; }
    const std::vector<RegBemCompleto>& Registros() const { return m_registros; }
    bool TemServidores() const { return m_bens || m_transacoes || m_taxas || m_calculos; }

private:
    qk::com::ComPtr<IBens> m_bens;
    qk::com::ComPtr<ITransacoes> m_transacoes;
    qk::com::ComPtr<ITaxasEspeciais> m_taxas;
    qk::com::ComPtr<IValoresCalculados> m_calculos;
    std::vector<RegBemCompleto> m_registros;
    DWORD m_nQuantidade = 0;
};
