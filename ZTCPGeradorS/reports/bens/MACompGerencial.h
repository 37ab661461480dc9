// The managerial composition of the assets (report number 10): the company's assets grouped on
// two levels, the Plano Patrimonial account (shown through its accounting-chart account) and
// the managerial account. composicao_conta 0 gives the composition by account (account groups,
// managerial groups inside them), any other value the composition by managerial account. Each
// asset prints one line (band 3) with its values, then one line per transaction of the
// selected kinds in the transaction period (band 4); group headers and footers are bands 1, 2,
// 5 and 6, the end bands 7 (and 99 by account). The totals are the layout's own accumulators.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/data/CargaBens.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/bens/RegistrosListagem.h"
#include "framework/DCOMEspecie.h"
#include "framework/QKCFRT.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IPlantas.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IValoresCalculados.h"
#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/RegistrosConta.h"
#include "platform/win/MemoriaGrande.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#pragma pack(push, 1)

// One element of the asset server's account tables (slots 67 and 68): the id and the first 32
// characters of the classification, not necessarily zero-ended.
struct ItemTabelaConta {
    DWORD PosicaoCP;
    char Classificacao[32];
};

static_assert(sizeof(ItemTabelaConta) == 36);
static_assert(offsetof(ItemTabelaConta, Classificacao) == 4);

#pragma pack(pop)

// The inputs of the managerial composition: the shared composition inputs and the request's
// context, asset selection record and parameters. The dispatcher fills them after construction
// and before the run.
struct EntradaCompGerencial : EntradaComposicao {
    DEF_CONTEXTO_RELATORIO m_contexto{};
    std::array<std::uint8_t, 1436> m_registroBem{};   // asset selection record (RegBem layout)
    DCP_REL_PARAMETROS m_parametros{};                 // as the client sent it
};

class CMACompGerencial : public EntradaCompGerencial {
public:
    CMACompGerencial();
    virtual ~CMACompGerencial();
    CMACompGerencial(const CMACompGerencial&) = delete;
    CMACompGerencial& operator=(const CMACompGerencial&) = delete;

    // True when printed (also when no asset was loaded: nothing printed); false when printing
    // cannot start, a server cannot be created or the loader fails.
    bool Imprime();

private:
    // The value-kind mask handed to the asset server and the loader.
    static std::array<std::uint64_t, 2> MascaraTipoValor(const DCP_REL_PARAMETROS& p);

    enum class Composicao { PorConta, PorGerencial };

    // The groups of report variables that the layout uses.
    struct Grupos {
        bool conta = false;          // 300-349
        bool gerencial = false;      // 350-400
        bool registro494 = false;    // 500-599
        bool fornecedor = false;     // 621-650
        bool bem = false;            // 1000-1069
        bool especie = false;        // 1100-1199
        bool planta = false;         // 1300-1349
        bool local = false;          // 1350-1399
    };

    void ImprimePorConta();
    void ImprimePorGerencial();
    void Executa(Composicao composicao);

    // Creates and opens the servers and reads the branch table; false when a server cannot
    // be created (those created so far are released by Desconecta).
    bool Conecta();
    // The user's branch flags asked for and the company's branch table read.
    void CarregaFiliais();
    void Desconecta();
    void MarcaGrupos();
    void MontaTabelaContas();
    void MontaTabelaGerencial();
    bool Carrega(Composicao composicao);

    void QuebraPorConta(const RegBem& bem);
    void QuebraPorGerencial(const RegBem& bem);
    void ImprimeBem(std::size_t posicao, Composicao composicao);
    void ImprimeTransacoes(const RegBem& bem, int sinal);
    void LeTransferencia(const RegTransacao& transacao);

    // The account image of a table entry (the account's +0 only with `comId`); an id that is
    // not in a non-empty table takes its first entry, an empty table gives a zeroed image.
    static RegContaPlano Imagem(const std::vector<DCP_REL_REGISTRO_CONTA>& tabela, DWORD id, bool comId);
    static DWORD AtributosDe(const std::vector<DCP_REL_REGISTRO_CONTA>& tabela, DWORD id);
    WORD CodigoFilial(WORD filial) const;
    CMemorias& Memorias() const;

    std::string m_empresa;
    WORD m_usuario = 0;
    LONG m_secao = 0;

    // The suite servers of the run (the two charts opened on 'C' and 'G').
    CConjuntoServidores m_servidores;
    CDCOMEspecie m_especie;
    std::unique_ptr<CQKCFRT> m_pFornecedor;

    std::vector<RegFilial> m_tabelaFiliais;
    CImpressao m_impressao;

    std::vector<DCP_REL_REGISTRO_CONTA> m_tabelaContas;
    std::vector<DCP_REL_REGISTRO_CONTA> m_tabelaGerencial;

    // The images of the current asset and of the open groups.
    RegContaPlano m_contaBem{};
    RegContaPlano m_gerencialBem{};
    RegContaPlano m_contaGrupo{};
    RegContaPlano m_gerencialGrupo{};
    ItemPlantaLocal m_planta{};
    ItemPlantaLocal m_local{};

    std::unique_ptr<CCargaBens> m_pCarga;
    // The company's assets and their values, read again by each request: they take the
    // blocks the last request freed (MemoriaGrande.h), not new pages.
    qk::platform::VetorGrande<RegBemCompleto> m_bens;
    qk::platform::VetorGrande<RegValoresCalculados> m_valores;
    std::int32_t m_erro = 0;

    Grupos m_grupos;
    // The state of the breaks.
    DWORD m_contaAnterior = 0;
    DWORD m_gerencialAnterior = 0;
    bool m_novaConta = true;
    bool m_novaGerencial = true;
};
