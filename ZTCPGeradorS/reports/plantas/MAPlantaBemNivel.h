// The assets under the levels of the plants (report number 11, mode 3) or of the locations
// (report number 12, mode 4). The dispatcher fills the input fields after construction and
// calls the run.
//
// The run connects the data layer's servers, loads the company's assets through the shared
// loader, files them per plant (loader key 8) or per location (key 7) and walks the plant or
// location items in code order: for each item with assets, the level headers of its
// hierarchy (band 1), one line per asset (band 2) with its transactions of the period (band
// 3), the break totals by species, branch or account (band 6), the movement totals (band 4)
// and the level totals (band 5); bands 7, 20 and 99 close the report. With Agrupa the records
// of one asset code (the main record, value base VO, and its dependent records) print as one
// line.
//
// Sources: MAPlantaBemNivel.cpp the run, the items, the group loading and the hierarchy;
// LinhaPlantaBemNivel.cpp the asset lines (filters, line variables, values, transactions);
// ComumPlantaBemNivel.h what they share.
#pragma once

#include "ZTCPGeradorS/data/CargaBens.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/print/FilaNiveisPlanta.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/FaixasNiveis.h"
#include "idl/suite/IEspecies.h"
#include "idl/suite/IServidorPropriedades.h"
#include "idl/suite/RegistrosBem.h"
#include "idl/suite/RegistrosCadastro.h"
#include "platform/com/Unknown.h"
#include "platform/win/MemoriaGrande.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#pragma pack(push, 1)

// One entry of the sorted index of the full asset list.
struct IndiceBem {
    DWORD Atributos;      // RegBemCompleto +4: bit 0 active
    char CodBem[24];      // RegBemCompleto +8
    WORD Tipo;            // RegBemCompleto +34: high byte non-zero for a dependent record
    WORD Adicao;          // RegBemCompleto +36
    DWORD Posicao;        // the record's position (its id) in the full list
};
static_assert(sizeof(IndiceBem) == 36);
static_assert(offsetof(IndiceBem, CodBem) == 4);
static_assert(offsetof(IndiceBem, Tipo) == 28);
static_assert(offsetof(IndiceBem, Adicao) == 30);
static_assert(offsetof(IndiceBem, Posicao) == 32);

// One dependent record found for a dependent sum.
struct DependenteBem {
    DWORD Posicao;        // position (id) in the full list
    char CodBem[436];
    WORD Especie;         // RegBemCompleto +32
    WORD Tipo;            // +34
    WORD Adicao;          // +36
};
static_assert(sizeof(DependenteBem) == 446);
static_assert(offsetof(DependenteBem, Especie) == 440);

#pragma pack(pop)

// The inputs of the plant-level listing: the dispatcher fills them after construction and
// before the run.
struct EntradaPlantaBemNivel {
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    RegPesquisaBens m_pesquisa{};
    FlagsLinhaA m_flagsA{};
    std::uint32_t m_responsavel = 0;                     // RESPONSAVEL
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;   // the request's converted copy
    const DCP_REL_REGISTRO_CONTA* m_pRegistrosConta = nullptr;          // by pointer
    std::uint32_t m_nRegistrosConta = 0;
    const _RegPosicao* m_pPosicoesEspecies = nullptr;    // by pointer
    std::uint32_t m_nPosicoesEspecies = 0;
    std::uint16_t m_dataCalculo = 0;                     // DT_CALCULO as sent
    std::int32_t m_agrupa = 0;                           // Agrupa
    std::int32_t m_modo = 0;
};

class CMAPlantaBemNivel : public FaixasNiveis, public EntradaPlantaBemNivel {
public:
    static constexpr std::int32_t MODO_PLANTA = 3;
    static constexpr std::int32_t MODO_LOCAL = 4;

    // What the run answers when printed; 0 when not.
    static constexpr std::int32_t IMPRESSO = 1;

    // The band besides the shared ones: the end of the levels.
    static constexpr std::int32_t FAIXA_FIM_NIVEIS = 20;

    CMAPlantaBemNivel();
    // Lets go of the asset loader, the run's server and the data layer's servers, then the
    // members.
    virtual ~CMAPlantaBemNivel();
    CMAPlantaBemNivel(const CMAPlantaBemNivel&) = delete;
    CMAPlantaBemNivel& operator=(const CMAPlantaBemNivel&) = delete;

    // The request's context into the print engine and the data layer.
    void DefineContexto(const DEF_CONTEXTO_RELATORIO& contexto)
    {
        m_impressao.SetContexto(contexto);
        m_interfaces.SetContexto(contexto);
    }
    // IMPRESSO when printed to its end.
    std::int32_t Imprime();

    // Order of the index: code (byte order), value base (high byte of Tipo), addition.
    static int ComparaIndice(const IndiceBem& a, const IndiceBem& b);
    // Order of the dependent records: the same keys.
    static int ComparaDependente(const DependenteBem& a, const DependenteBem& b);

    // The context the print engine and the data layer hold.
    const DEF_CONTEXTO_RELATORIO& ContextoImpressao() const { return m_impressao.Contexto(); }
    const DEF_CONTEXTO_RELATORIO& ContextoDados() const { return m_interfaces.Contexto(); }

private:
    // The tests' accessor of the run state.
    friend class EstadoTestePlantaBemNivel;

    // Members, built in this order: data layer (its context is the second copy), print
    // engine (the first), level stack.
    CInterfaces m_interfaces;
    CImpressao m_impressao;
    CFilaNiveisPlanta m_filaNiveisPlanta;

    // Working objects of the run; they go with the report.
    std::unique_ptr<CCargaBens> m_pCargaBens;            // shared asset loader
    CConjuntoServidores m_servidores;                    // the properties server, created by the run

    // One of the six movement totals of an item: its flag, its label and its accumulator.
    struct Movimento {
        bool ativo = false;
        RegTransacao acumulado{};
    };
    // The kinds of the movement totals, in their order.
    enum IndiceMovimento { kVendaTotal, kVendaParcial, kBaixaTotal, kBaixaParcial, kSaida, kEntrada, kMovimentos };

    // The 576-byte values record, as currency counts (offset / 8).
    using Valores576 = std::array<std::int64_t, 72>;

    IServidorPropriedades* Propriedades() const;
    const DEF_CONTEXTO_RELATORIO& Contexto() const { return m_impressao.Contexto(); }
    CMemorias& Memorias() const { return *Contexto().pMemorias; }
    bool Conecta();
    void PreparaSelecao();
    void PreparaCarga();
    bool CarregaLista();
    bool ProcessaItem(std::size_t p);

    // Group loading (the item's assets filed under its id).
    std::size_t CarregaGrupo(BYTE tipoChave, std::size_t p);
    void ConverteGrupo();
    CY SomaDependentes(DWORD posicao);
    std::size_t BuscaPrincipal(const char* codigo, RegBem& principal) const;
    bool PassoAgrupado(std::size_t j, std::size_t p);

    // One asset.
    void ImprimeBem(RegBem bem, std::size_t j, std::size_t p);
    void PreparaLinha(RegBem bem, std::size_t p);
    void PreparaValores(const RegBem& bem, std::size_t j, unsigned naturezaConta, unsigned naturezaBem, int segunda);
    void ImprimeTransacoes(const RegBem& bem, int sinal, WORD idItem);
    void ListaTransacoes(DWORD idBem, WORD inicio, WORD fim, int tipo, int sinal, WORD idItem);
    bool EspecieSelecionada(LONG especie);
    // The break rules take "no species chosen" as every species chosen.
    bool EspecieDaQuebra(LONG especie);
    void LeRegistroCalculo(const RegBem& bem);
    // The Plano Patrimonial account of the asset line and of the natures: false when it
    // cannot be read.
    bool LeContaNatureza(DWORD id);
    unsigned NaturezaBem(const RegBem& bem) const;

    // The hierarchy of the item: levels closed, opened and headed.
    void MontaNiveis(std::size_t p);
    HRESULT BuscaPai(const char* codigo, DWORD* pai);
    HRESULT LeItem(DWORD id, ItemPlantaLocal* item);
    NoNivelPlanta No(const ItemPlantaLocal& item, const RegRequerente& requerente, char tipo) const;
    void FechaNivel();

    // The totals.
    bool ImprimeQuebra(std::uint32_t chave, int linhaEspecie);
    bool ImprimeMovimentos();
    std::string Empresa() const;

    // Run state.
    RegPropriedades m_propriedades{};
    RegConsultaBens m_selecao{};                  // order code 33, kind 21 or 22, qualifier 0
    std::uint64_t m_mascaras[2]{};                // value-base masks of the asset server (slot 34)
    std::int32_t m_erro = 0;
    std::vector<LONG> m_especies;                 // selected species codes
    LONG m_especieEmCache = -1;
    CY m_somaDependentes{};

    // The list and the group's records run to hundreds of megabytes in a large company: they
    // take the blocks the last request freed (MemoriaGrande.h), not new pages.
    qk::platform::VetorGrande<RegBemCompleto> m_lista;   // the full asset list (slot 146)
    qk::platform::VetorGrande<IndiceBem> m_indice;
    std::vector<DependenteBem> m_dependentes;

    // The current group.
    qk::platform::VetorGrande<RegBemCompleto> m_completosGrupo;
    std::vector<DWORD> m_posicoes;
    qk::platform::VetorGrande<RegValoresCalculados> m_valoresGrupo;
    qk::platform::VetorGrande<RegBem> m_bensGrupo;
    bool m_grupoImpresso = false;
    bool m_totaisImpressos = false;               // an earlier item printed its totals
    unsigned m_naturezaConta = 0;
    Valores576 m_valoresQuebra{};
    std::uint32_t m_quebraAnterior = 0;
    std::array<Movimento, kMovimentos> m_movimentos{};

    // The grouped line (Agrupa).
    bool m_pendente = false;
    std::string m_codigoPendente;
    RegBem m_agrupado{};
    std::size_t m_indicePrincipal = 0;

    // Lookup caches of the asset line (-1: nothing read).
    std::int64_t m_chaveNatureza = -1;
    RegContaPatrimonial m_contaNatureza{};
    std::int64_t m_chaveContaAtual = -1;
    RegContaPatrimonial m_contaAtual{};
    RegContaPlano m_contabilAtual{};
    std::int64_t m_chaveContaInclusao = -1;
    RegContaPatrimonial m_contaInclusao{};
    RegContaPlano m_contabilInclusao{};
    std::int64_t m_chaveGerencialAtual = -1;
    RegContaPlano m_gerencialAtual{};
    std::int64_t m_chaveGerencialInclusao = -1;
    RegContaPlano m_gerencialInclusao{};
    std::int64_t m_chavePlanta = -1;
    ItemPlantaLocal m_planta{};
    std::int64_t m_chaveLocal = -1;
    ItemPlantaLocal m_local{};
    std::int64_t m_chaveEspecie = -1;
    RegEspecie m_especie{};
    std::int64_t m_ultimoLocalLido = -1;          // the location of the localization variables
};
