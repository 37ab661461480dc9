// The asset card (report number 19): for each asset the request selects, a header band with
// the asset's data, accounts, species, plant, location, supplier, company and branch (band 1),
// the month-by-month section of the calculation period (bands 2 to 7) and one line per
// transaction of the asset (band 9); a closing band (8) after the last card. Each card starts
// on a new page unless the layout's "*a" line asks for continuous printing.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/bens/RegistrosListagem.h"
#include "framework/DCOMEspecie.h"
#include "framework/QKCFRTRegistro.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IPlantas.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/IRequerentes.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IValoresCalculados.h"
#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/RegistrosConta.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// One month of the card's section: whether the month has transactions of the kinds 5 (total
// write-off), 6 (partial write-off), 7 (total sale) and 8 (partial sale), their sums of
// RegTransacao amounts per kind (cells 1 to 9, and 10 for the sales), and the day of the
// month's last total write-off read.
struct TotaisMesFicha {
    static constexpr std::size_t kTipos = 4;          // kinds 5 to 8, in this order
    static constexpr std::size_t kCelulas = 10;       // cells 1 to 10 of a kind
    std::array<std::int32_t, kTipos> marcas{};
    std::array<std::array<std::int64_t, kCelulas>, kTipos> celulas{};   // ten-thousandths
    WORD dataBaixaTotal = 0;
};

// The inputs of the asset card: the dispatcher fills them after construction and before the
// run.
struct EntradaFicha {
    DEF_CONTEXTO_RELATORIO m_contexto{};
    FlagsLinhaA m_flagsA{};
    std::array<std::uint8_t, 1436> m_registroBem{};   // asset selection record (RegBem layout)
    DCP_REL_PARAMETROS m_parametros{};                 // as the client sent it
    RegPesquisaBens m_pesquisa{};                      // PERIODOINI, PERIODOFIM: dcalde, dcalat as sent
    const _RegPosicao* m_pPosicoesEspecies = nullptr;  // by pointer
    std::uint32_t m_nPosicoesEspecies = 0;
    const _RegPosicao* m_pPosicoesBens = nullptr;      // by pointer
    std::uint32_t m_nPosicoesBens = 0;
};

class CMAFicha : public EntradaFicha {
public:
    CMAFicha();
    virtual ~CMAFicha();
    CMAFicha(const CMAFicha&) = delete;
    CMAFicha& operator=(const CMAFicha&) = delete;

    // True when printed.
    bool Imprime();

    // The estimated end of the depreciation in months after the calculation month: the
    // quotient (1071 - 1075) / 1087 raised to the next whole number when it has a fraction.
    static std::int16_t MesesRestantes(std::int64_t depreciavel, std::int64_t depreciado, std::int64_t cota);

private:
    // Creates and opens every server, reads the properties and selects the UFIR index; false
    // when a server cannot be created or the index the properties name does not exist.
    bool AbreServidores(const std::string& empresa, WORD usuario, LONG secao);
    // Closes and releases every server held.
    void LiberaServidores();
    // The properties, and the UFIR index they name selected; false when either is missing.
    bool LePropriedades(const servidores::Abertura& abertura);
    // The branch access flags (read, not applied) and the company's branch table.
    bool CarregaFiliais(const std::string& empresa, WORD usuario, LONG secao);

    // Selection tests. BemSelecionado compares with the codes CodigosDaLista read.
    void CodigosDaLista();
    bool BemSelecionado(DWORD id);
    bool EspecieSelecionada(DWORD codigo) const;
    bool BemDepreciado(DWORD id);
    bool FiltraData(const RegBem& bem, const RegEspecie& especie) const;
    bool TemMovimentoNoPeriodo(DWORD id);

    // The UFIR value of a day: 0,8287 after 31/12/1995 unless the properties force the index,
    // and on a day the index has no value for.
    CY IndiceUfir(WORD dia);

    // The month section of an asset: the variables of every month, and with `imprime` the
    // bands 2 to 7.
    void ImprimeMeses(DWORD idBem, bool imprime);
    // One month's sums of the asset's write-offs and sales (the current month's).
    void SomaMovimentosMes(DWORD idBem, TotaisMesFicha* totais);
    // The transaction lines (band 9): 0, or the failing result of the first lookup that
    // failed (its number is then the report error number).
    HRESULT ImprimeTransacoes(const std::vector<DWORD>& ids);

    // The groups of report variables that the layout uses.
    struct Grupos {
        bool conta = false;          // 300-349
        bool gerencial = false;      // 350-400
        bool registro494 = false;    // 500-599
        bool fornecedor = false;     // 621-650
        bool empresa = false;        // 861-898
        bool bem = false;            // 1000-1069
        bool especie = false;        // 1100-1199
        bool planta = false;         // 1300-1349
        bool local = false;          // 1350-1399
    };
    void MarcaGrupos();

    // The card of one asset from its step 13 on (lookups, copies, bands); false when the run
    // ends there.
    bool ImprimeFicha(RegBem& bem, const RegEspecie& especie, const ChaveBem& principal,
                      const std::vector<DWORD>& transacoes, bool primeiro);
    void ComoeRegistro494(const RegBem& bem, const RegEspecie& especie);
    // The kind lines of one month: one band per kind present (none when not printing).
    void ImprimeTipos(const TotaisMesFicha& totais, std::int32_t faixa, bool imprime, bool comData);
    WORD CodigoFilial(WORD filial) const;
    // The transaction ids of an asset in the server's order (none when it has none).
    std::vector<DWORD> TransacoesDoBem(DWORD idBem);
    CMemorias& Memorias() const;

    CImpressao m_impressao;
    CDCOMEspecie m_especie;

    // The suite servers of the run (the two charts opened on 'C' and 'G').
    CConjuntoServidores m_servidores;

    Grupos m_grupos;
    std::vector<RegFilial> m_tabelaFiliais;        // every branch of the company, by position
    DEF_FILIAIS_ATIVAS m_filiaisAtivas{};           // read, not applied: every branch prints
    RegPropriedades m_propriedades{};
    WORD m_mesCorrente = 0;                          // the month section's current month

    // Working records: each lookup overwrites them, nothing clears them between cards.
    RegContaPlano m_contaContabil{};
    RegContaPlano m_contaGerencial{};
    ItemPlantaLocal m_planta{};
    ItemPlantaLocal m_local{};
    Registro494 m_registro494{};
    RegistroZEZUCompleto m_parceiro{};                // the supplier of the current card
    RegBem m_bemLista{};                              // a listed asset, for its code
    std::set<std::string> m_codigosLista;             // the listed assets' codes
};
