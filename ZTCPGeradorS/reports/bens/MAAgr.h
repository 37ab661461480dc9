// The assets with agregados (report number 6): one band 2 per asset the asset server selects
// for the request; before it, as band 1, its principal when that differs from the previous
// asset's, and its own agregados (band 2 each); band 3 and band 99 close the report.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/bens/RegistrosListagem.h"
#include "ZTCPGeradorS/reports/RelFiltroAtivo.h"
#include "framework/DCOMEspecie.h"
#include "framework/QKCFRTRegistro.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IHistoricos.h"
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
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class CQKCFRT;

class CMAAgr : public EntradaBens {
public:
    CMAAgr();
    virtual ~CMAAgr();
    CMAAgr(const CMAAgr&) = delete;
    CMAAgr& operator=(const CMAAgr&) = delete;

    // True when printed.
    bool Imprime();

private:
    // Creates and opens every server; false when one cannot be created (those created so far
    // are released).
    bool ConectaServidores(const std::string& empresa, WORD usuario, LONG secao);
    void DesconectaServidores();
    // The branches the user may see (read, not applied) and the company's branch table.
    bool CarregaFiliais(const std::string& empresa, WORD usuario);

    // Fills the report variables for a listed asset or a principal; true when filled (its
    // band may print).
    bool PreencheBem(RegBem registro, const RegValoresCalculados& valores);
    // Prints the agregados of an asset from the one whose id is BEM_INI on; always true.
    bool ImprimeAgregados(RegEspecie& especie, const RegBem& registro);
    bool FiltraPeriodo(const RegBem& registro) const;
    bool EspecieSelecionada(WORD codigo) const;
    bool BemSelecionado(DWORD id) const;

    // The groups of report variables that the layout uses (values: always).
    struct Grupos {
        bool conta = false;          // 300-349
        bool gerencial = false;      // 350-400
        bool registro494 = false;    // 500-599
        bool fornecedor = false;     // 621-650
        bool bem = false;            // 1000-1069
        bool valores = true;         // 1070-1099
        bool especie = false;        // 1100-1199
        bool local = false;          // 1350-1399
        bool planta = false;         // 1300-1349
        bool atributos = false;      // 1600-1699 (no effect here)
        bool empresa = false;        // 861-898
    };
    void MarcaGrupos();

    // The lookups and copies that a listed asset, a principal and an agregado share.
    void LeContasTransferencia(const RegBem& registro, RegContaPatrimonial& conta);
    void LeFornecedor(CQKCFRT* cliente, const RegBem& registro);
    void LeGrupos(RegBem& registro, const RegContaPatrimonial& conta, const RegValoresCalculados& valores,
                  const char* textoCredito);
    void LeHistorico(const RegBem& registro);
    void CopiaGrupos(const RegBem& registro);
    WORD CodigoFilial(WORD filial) const;
    CMemorias& Memorias() const;

    CImpressao m_impressao;
    CDCOMEspecie m_especie;
    // Its own describer: constructed and destroyed with the report, never prepared.
    CRelFiltroAtivo m_filtro;

    CConjuntoServidores m_servidores;

    Grupos m_grupos;
    std::string m_empresa;
    WORD m_usuario = 0;
    LONG m_secao = 0;
    std::vector<WORD> m_filiaisPermitidas;        // read, not applied: every branch prints
    std::vector<RegFilial> m_tabelaFiliais;       // every branch of the company, by position
    std::size_t m_agregadosImpressos = 0;

    // Working records: each lookup overwrites them, nothing clears them between records.
    RegContaPlano m_contaContabil{};
    RegContaPlano m_contaGerencial{};
    ItemPlantaLocal m_planta{};
    ItemPlantaLocal m_local{};
    RegEspecie m_registroEspecie{};
    RegistroZEZUCompleto m_parceiro{};
    Registro494 m_registro494{};
    alignas(8) Registro576 m_registro576{};   // its values are read and written as CY
};
