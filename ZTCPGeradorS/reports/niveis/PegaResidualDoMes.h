// Residual values of a month: three amounts of one asset as they stood after a given month.
// They are the asset record's own (RegBem +1076, +1084, +1092) or, when the record says its
// transactions must be consulted (bit 0 of +1260), those that the earliest valid transaction
// dated in a later month recorded (RegTransacao +324, +332, +436). It reads through the asset
// server and the transactions server that its owner lends it. No request constructs one.
#pragma once

#include "framework/QKCurrencyEx.h"
#include "idl/suite/IBens.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/RegistrosBem.h"
#include "platform/win/WinTypes.h"

#include <vector>

class CPegaResidualDoMes {
public:
    CPegaResidualDoMes();
    virtual ~CPegaResidualDoMes();
    CPegaResidualDoMes(const CPegaResidualDoMes&) = delete;
    CPegaResidualDoMes& operator=(const CPegaResidualDoMes&) = delete;

    // Keeps both servers; they stay the owner's.
    void SetInterfaces(IBens* bens, ITransacoes* transacoes);

    // The three amounts of asset `idBem` after month `mes` (Ma), set as they are, without
    // rounding to the holders' places. 0, or the result of the transactions count that found
    // none.
    HRESULT PegaResidual(DWORD idBem, WORD mes, CQKCurrencyEx& primeiro, CQKCurrencyEx& segundo,
                         CQKCurrencyEx& terceiro);

private:
    // COM references lent by the owner, never released here.
    IBens* m_pBens = nullptr;
    ITransacoes* m_pTransacoes = nullptr;
    std::vector<RegTransacao> m_transacoes;   // of one call
    RegBem m_bem{};
};
