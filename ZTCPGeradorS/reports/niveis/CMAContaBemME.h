// The assets by account in foreign currency (report numbers 14 to 18; the number is not
// passed). The dispatcher fills the input fields after construction and calls the run.
//
// Each account of the asset chart lists its assets (asset server selection by account) under
// its level headers; each asset line carries its values converted into up to five currency
// indexes that the client names (ConverteValores), its movement lines, and adds into the
// group (species, branch or location), movement and level totals.
//
// Conversion of a pair (X, Y) at a day d: U the company's conversion index at d (ValorUfir),
// P := Y × 100 ÷ X, E := X × U; for each selected currency N, value N := E ÷ index N at d and
// proportional value N := value N × P ÷ 100.
#pragma once

#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/print/FilaNiveis.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/LeiturasGuardadas.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/RegistrosCadastro.h"
#include "platform/com/ComPtr.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The inputs of the foreign-currency account listing: the dispatcher fills them after
// construction and before the run.
struct EntradaContaBemME {
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    RegPesquisaBens m_pesquisa{};
    FlagsLinhaA m_flagsA{};
    const _RegPosicao* m_pPosicoesEspecies = nullptr;    // by pointer
    std::uint32_t m_nPosicoesEspecies = 0;
    const _RegPosicao* m_pPosicoesConta = nullptr;       // by pointer
    std::uint32_t m_nPosicoesConta = 0;
    std::int32_t m_lOpcao = 0;                           // chart mode: the dispatcher sets 1
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;   // the request's converted copy
};

class CCMAContaBemME : public EntradaContaBemME {
public:
    // The group kinds of ordem_quebra.
    static constexpr WORD QUEBRA_ESPECIE = 1;
    static constexpr WORD QUEBRA_FILIAL = 2;
    static constexpr WORD QUEBRA_LOCAL = 4;
    // Currency slots and the converted values of a line (value, proportional value per slot).
    static constexpr std::size_t MOEDAS = 5;
    static constexpr std::size_t CONVERTIDOS = 2 * MOEDAS;
    // Money fields of the line record (SetRegistro576), numbered 1 to 72.
    static constexpr std::size_t CAMPOS_LINHA = 72;
    // Constants of the conversion (currency counts, four implied decimals).
    static constexpr std::int64_t UFIR_PADRAO = 8287;          // 0.8287
    static constexpr WORD ULTIMO_DIA_UFIR = 54057;             // 31/12/1995
    static constexpr std::int64_t INDICE_PADRAO = 10000;       // 1.0000

    // Bands.
    static constexpr std::int32_t FAIXA_CABECALHO = 1;
    static constexpr std::int32_t FAIXA_BEM = 2;
    static constexpr std::int32_t FAIXA_MOVIMENTO = 3;
    static constexpr std::int32_t FAIXA_TOTAL_MOVIMENTO = 4;
    static constexpr std::int32_t FAIXA_TOTAL = 5;

    using Convertidos = std::array<std::int64_t, CONVERTIDOS>;
    using Linha = std::array<std::int64_t, CAMPOS_LINHA>;

    CCMAContaBemME();
    // Frees the asset ids and calculated values, lets go of the data layer's servers and of
    // the six currency index servers, then the members.
    virtual ~CCMAContaBemME();
    CCMAContaBemME(const CCMAContaBemME&) = delete;
    CCMAContaBemME& operator=(const CCMAContaBemME&) = delete;

    // The request's context into the print engine and the data layer.
    void DefineContexto(const DEF_CONTEXTO_RELATORIO& contexto)
    {
        m_impressao.SetContexto(contexto);
        m_interfaces.SetContexto(contexto);
    }
    // Non-zero when printed to the end. A set-up step that fails ends it with 0 before
    // anything is printed, without error number or text.
    std::int32_t Imprime();

    // ---- Set-up ----
    // The accounts, the asset server's value mask, query record and order.
    void PreparaConsulta();
    // The ids of the assets of table entry `indice` (and their calculated values when the
    // layout shows values of the calculation); their number, 0 = nothing to print.
    DWORD CarregaBensDaConta(std::int32_t indice);
    bool EspecieSelecionada(WORD codigo) const;

    // ---- Conversion ----
    // The currency index server of the conversion index and of slot 1 to 5; false when it
    // cannot be created.
    bool CriaInterfaceUfir();
    bool CriaInterfaceMoeda(std::size_t slot);
    // The properties record, and its conversion index selected on the UFIR server when that
    // server knows it.
    void SelecionaIndiceUfir();
    // The conversion index at a day: 0.8287 unless the server is asked (days up to
    // 31/12/1995, or any day with the override word) and writes a value.
    std::int64_t ValorUfir(WORD dia);
    // The index of slot 1 to 5 at a day: 1.0000 when the day is before the series or the
    // server has no value for it.
    std::int64_t ConverteMoeda(std::size_t slot, WORD dia);
    // a × b, a ÷ b and a × b ÷ 100 through the framework's currency operators (a zero divisor
    // gives 0).
    static std::int64_t MultiplicaValor(std::int64_t a, std::int64_t b);
    static std::int64_t DivideValor(std::int64_t a, std::int64_t b);
    static std::int64_t AplicaPercentual(std::int64_t a, std::int64_t b);
    // The ten converted values of (X, Y) at a day; the slots beyond iQtdMoedas stay 0.
    Convertidos ConverteValores(std::int64_t x, std::int64_t y, WORD dia);

    // ---- Per account and per asset ----
    void EmpilhaNiveis(std::int32_t indice);
    void MontaRegistroBem(RegBem bem, std::int32_t indice);
    void SomaTotais(RegBem bem, std::int32_t posicao, std::int32_t naturezaConta, std::int32_t naturezaBem);
    void ImprimeBem(DWORD idBem, WORD primeiroDia, WORD ultimoDia, std::int32_t sinal, DWORD contaListada,
                    RegBem bem);
    // The group line (band 5) of the open group; `fechamento` at the end of an account.
    void ImprimeGrupo(bool fechamento);
    // The account's movement totals (band 4), then cleared.
    void ImprimeMovimentos();

    // Does the layout print a variable of 1070 to 1099?
    bool UsaValores() const { return m_usaValores; }
    // The context the print engine and the data layer hold.
    const DEF_CONTEXTO_RELATORIO& ContextoImpressao() const { return m_impressao.Contexto(); }
    const DEF_CONTEXTO_RELATORIO& ContextoDados() const { return m_interfaces.Contexto(); }

private:
    // The tests' accessor of the run state.
    friend class EstadoTesteContaBemME;

    // ---- Members, built in this order ----
    RegPropriedades m_propriedades{};
    CInterfaces m_interfaces;      // its context is the second copy
    CImpressao m_impressao;        // the first
    CFilaNiveis m_filaNiveis;

    // State of a run.
    std::array<WORD, 15> m_ordem{};                      // sort block of asset server slot 59
    std::array<std::uint8_t, 3> m_opcoes{};              // the "*a" flags: first and third byte
    std::vector<DWORD> m_idsSelecionados;                // the account positions
    std::array<std::uint64_t, 2> m_filtroBens{};         // value mask (slot 34)
    std::vector<DWORD> m_idsBens;                        // the current account's assets
    std::vector<RegValoresCalculados> m_valoresCalculados;
    RegConsultaBens m_consulta{};
    Linha m_totaisQuebra{};                              // the open group (fields 1..72)
    std::array<std::int32_t, 6> m_temMovimento{};
    std::array<RegTransacao, 6> m_totaisMovimento{};
    // Keys of the open group and the current asset's 48-byte record.
    WORD m_especieGrupo = 0;
    WORD m_filialGrupo = 0;
    WORD m_localGrupo = 0;
    ChaveBem m_extensao{};

    // The six currency index servers, one set each: the conversion index (0) and slots 1 to 5.
    std::array<CConjuntoServidores, MOEDAS + 1> m_indices;

    // The run's repeated reads, each key read once (LeiturasGuardadas): asset-chart accounts,
    // accounting and managerial accounts, plants, locations, histories, branches, requesters
    // and 48-byte records. Cleared at the start of a run.
    LeiturasGuardadas<DWORD, RegContaPatrimonial> m_lidasPatrimonial;
    LeiturasGuardadas<DWORD, RegContaPlano> m_lidasContabil;
    LeiturasGuardadas<DWORD, RegContaPlano> m_lidasGerencial;
    LeiturasGuardadas<DWORD, ItemPlantaLocal> m_lidasPlantas;
    LeiturasGuardadas<DWORD, ItemPlantaLocal> m_lidasLocais;
    LeiturasGuardadas<WORD, RegHistorico> m_lidasHistoricos;
    LeiturasGuardadas<WORD, RegEmpresa> m_lidasFiliais;
    LeiturasGuardadas<DWORD, RegRequerente> m_lidasRequerentes;
    LeiturasGuardadas<DWORD, ChaveBem> m_lidasChaves;
    // The index values asked of the six servers, by server (0 the conversion index, 1 to 5 the
    // slots), override word and day: a run converts at the same days for many assets and
    // currencies. Cleared when a server is created or the conversion index selected.
    std::unordered_map<std::uint64_t, std::int64_t> m_valoresIndice;
    bool m_usaValores = false;

    const DEF_CONTEXTO_RELATORIO& Contexto() const { return m_interfaces.Contexto(); }
    CMemorias& Memorias() const { return *m_interfaces.Contexto().pMemorias; }
    // The number of currency slots that act: iQtdMoedas within 0 to 5.
    std::size_t QuantidadeMoedas() const;
    // The account loop and the end of the run.
    std::int32_t ImprimeContas();
    // ConverteMoeda's reading of the server, without the kept values.
    std::int64_t LeValorMoeda(std::size_t slot, WORD dia);

    // The conversions of a run. An asset's line and each of its movement lines convert at the
    // asset's day, and many amounts recur, while each conversion is a dozen operations of the
    // framework's currency: the indexes of the last day converted at and the last conversions
    // (a fixed table by the hash of their inputs) are kept. Their inputs are the amounts, the
    // day, the override word and the number of currencies; a new server or a new selection of
    // the conversion index forgets them (EsqueceConversoes), as it does the index values.
    struct IndicesDoDia {
        bool valido = false;
        WORD dia = 0;
        WORD forca = 0;
        std::size_t moedas = 0;
        std::int64_t ufir = 0;
        std::array<std::int64_t, MOEDAS> moeda{};
    };
    struct ConversaoGuardada {
        bool valida = false;
        WORD dia = 0;
        WORD forca = 0;
        std::size_t moedas = 0;
        std::int64_t x = 0;
        std::int64_t y = 0;
        Convertidos valores{};
    };
    // A history's text expanded with a complement (ExpandeTextoRelatorio) for history code
    // `codigo`: the last complement of each code is kept with its text, as the movements of one
    // kind share theirs. The history texts are the run's kept reads; cleared at a run's start.
    struct HistoricoExpandido {
        std::string complemento;
        std::string texto;
    };
    const char* ExpandeHistorico(WORD codigo, const RegHistorico& historico, const char* complemento);
    std::unordered_map<WORD, HistoricoExpandido> m_historicosExpandidos;
    static constexpr std::size_t CONVERSOES_GUARDADAS = 4096;   // a power of two
    const IndicesDoDia& IndicesDe(WORD dia);
    void EsqueceConversoes();
    IndicesDoDia m_indicesDoDia;
    std::vector<ConversaoGuardada> m_conversoes;
    // The kept reads of the servers (the m_lidas members); E_POINTER without the server.
    HRESULT LeContaPatrimonial(DWORD id, RegContaPatrimonial* conta);
    HRESULT LeContaContabil(DWORD id, RegContaPlano* conta);
    HRESULT LeContaGerencial(DWORD id, RegContaPlano* conta);
    HRESULT LePlanta(DWORD numero, ItemPlantaLocal* planta);
    HRESULT LeLocal(DWORD numero, ItemPlantaLocal* local);
    HRESULT LeHistorico(WORD codigo, RegHistorico* historico);
    HRESULT LeEmpresa(WORD filial, RegEmpresa* empresa);
    HRESULT LeRequerente(DWORD id, RegRequerente* requerente);
    HRESULT LeChave(DWORD idBem, ChaveBem* chave);
};
