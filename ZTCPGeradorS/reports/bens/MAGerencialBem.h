// The asset listing by account of the managerial chart, on the frame of ListagemContaBem.h (the
// account list holds managerial account ids). Its own: every account's assets are selected by
// managerial account (kind 7) and narrowed by the search in every layout; an asset counted from
// a month after the calculation month, or without the state bits the date mode asks for, is left
// out before the filters; an asset without nature bits takes its account's, except in layout 2;
// each asset line tests the parallel description of its managerial account and reports one
// missing or invalid to the print engine's error hook (the listing goes on); layout 0 prints
// the transactions that touch the account, layouts 1 and 2 band 3 once right after each line,
// with species breaks. Without a list from the creator the report lists the chart's analytic
// accounts, testing each one's parallel description too.
#pragma once

#include "ZTCPGeradorS/reports/bens/ListagemContaBem.h"

#include <string_view>

class CMAGerencialBem final : public CListagemContaBem {
public:
    CMAGerencialBem();
    ~CMAGerencialBem() override;

    // For tests: the text of the last parallel-description error.
    const char* UltimoErro() const { return m_sErro; }

private:
    // The analytic accounts of the managerial chart (list "X"), each one's parallel description
    // tested.
    void CarregaContas() override;
    bool LeBemAntesDosFiltros(DWORD id, RegBem& bem, int layout, int& sinal) override;
    void GerencialLido(const RegBem& bem, int layout, int vez) override;
    // Reads the account's parallel description; a missing or invalid one sets `erro`, formats
    // the message with the code and addition and hands it to the error hook.
    void TestaParalela(DWORD idConta, std::int16_t erro, std::string_view codigo, unsigned adicao, int linha);

    RegContaParalela m_descricaoParalela{};              // of the account being tested
    char m_sErro[200]{};                                 // the last error text
};
