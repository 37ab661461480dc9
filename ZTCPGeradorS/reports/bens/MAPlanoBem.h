// The asset listing by account of the asset chart (Plano Patrimonial), on the frame of
// ListagemContaBem.h. Its own: the date modes 1, 5 and 6 pick the selection kind; the search
// is skipped in layout 0 for an account with no asset; layout 0 marks the account before band
// 1 and always sets the asset records; layout 1 keeps species subtotals and layout 2 reads each
// asset's calculation record; every layout lists the transactions of the asset-chart account.
// An asset without nature bits does not take its account's. Without a list from the creator
// the report lists every account of the asset chart with its accounting-chart account's texts.
#pragma once

#include "ZTCPGeradorS/reports/bens/ListagemContaBem.h"

class CMAPlanoBem final : public CListagemContaBem {
public:
    CMAPlanoBem();
    ~CMAPlanoBem() override;

private:
    void CarregaContas() override;
    bool LeBemAntesDosFiltros(DWORD id, RegBem& bem, int layout, int& sinal) override;
};
