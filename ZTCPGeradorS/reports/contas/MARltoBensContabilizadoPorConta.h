// The assets posted to accounting by account (report number 39): for the calculation month,
// per branch the user may see and per posting link of value kind 1 on that branch (or on
// every branch), the month's value records of the link's Plano Patrimonial account that the
// link admits become items of a list: a 'C' item per record (or per part of the asset, when
// the link's first integration entry splits by parts), preceded by its 'G' items on the
// accounting-chart account of the link's account when the link posts to managerial accounts.
// The run prints nothing and makes no output file: its print engine is never started; the
// items stay in the object (Itens) until it is destroyed.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "idl/suite/RegistrosContabeis.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One item of the list: the link's value kind (always 1 here), the letter ('C' the asset's
// posting, 'G' its managerial counterpart), the asset and the posting record. Of the record
// the run fills Flags, Data, Conta (the accounting-chart account of a 'G' item), Filial,
// ContaDebito (the link's +28), ContaCredito (the link's +52 or the asset part's account),
// ContaGerencial (a 'G' item's: the value record's second account), Historico (a 'C' item's:
// the first integration entry's value) and Valor; the other fields are zero.
struct ItemContabilizado {
    std::uint8_t Tipo = 0;
    char Letra = 0;
    std::uint32_t IdBem = 0;
    RegLancamento Lancamento{};
};

class CMARltoBensContabilizadoPorConta : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    CMARltoBensContabilizadoPorConta();
    virtual ~CMARltoBensContabilizadoPorConta();
    CMARltoBensContabilizadoPorConta(const CMARltoBensContabilizadoPorConta&) = delete;
    CMARltoBensContabilizadoPorConta& operator=(const CMARltoBensContabilizadoPorConta&) = delete;

    // False when the servers cannot be opened, the properties server cannot be created or the
    // integration entries of a kind-3 link with its flag set cannot be read; true otherwise.
    bool Imprime();

    // The items built, in the order of building (branch, link, value record, part; the 'G'
    // items of a record before its 'C' item), and the room the list has: 200 at first, 100
    // more each time the count reaches it.
    const std::vector<ItemContabilizado>& Itens() const { return m_itens; }
    std::size_t Capacidade() const { return m_capacidade; }

    // Appends an item (kind, letter, asset, posting record).
    void AdicionaItem(std::uint8_t tipo, char letra, std::uint32_t idBem, const RegLancamento& lancamento);

    // The order of the value records: branch, Plano Patrimonial account (unsigned), date. True
    // when `a` comes first.
    static bool ComparaValorMes(const RegEntradaBem& a, const RegEntradaBem& b);

    // Input field besides the shared ones, read from the request by the dispatcher: its
    // DT_CALCULO, the calculation month (a month number).
    std::uint16_t m_dataCalculo = 0;

private:
    bool AbreInterfaces(const std::string& empresa, WORD usuario, LONG secao);
    void LiberaInterfaces();
    void LiberaListas();
    void CarregaFiliais();
    // The items of one link of kind 1 on the current branch.
    void MontaItensVinculo(const RegVinculoContabil& vinculo);
    // One 'G' item of the value record `valor`, whose 'C' record is `contabil`, with the
    // option bits `opcoes`.
    void MontaItemConta(const RegVinculoContabil& vinculo, const RegEntradaBem& valor, const RegLancamento& contabil,
                        std::uint8_t opcoes);

    CImpressao m_impressao;   // never started: the report prints nothing

    CConjuntoServidores m_servidores;   // the run's servers, released by the destructor

    bool m_flagA = false;   // properties flag word bit 27: two 'G' items per record
    bool m_flagB = false;   // bit 26: without flag A, no 'G' item

    std::vector<WORD> m_filiais;   // the branches the user may see, ascending
    WORD m_filialAtual = 0;
    std::vector<RegEntradaBem> m_valores;   // the calculation month's value records, sorted
    std::vector<DWORD> m_idsVinculos;
    std::vector<ItemContabilizado> m_itens;
    std::size_t m_capacidade = 200;
};
