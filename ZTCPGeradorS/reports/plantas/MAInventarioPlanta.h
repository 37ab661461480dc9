// The inventory reconciliation by plant (report number 25) or by location (26): the
// reconciliation of CMAInventarioGer grouped by the request's plants or locations (or every
// one of the company), each group's records filed under the key the company's properties
// choose; after a record's line its related or aggregated assets (band 5) and its additions
// in its location (band 6). Its calculation date is cell 55 of CMemorias, as for the
// managerial inventory.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "idl/suite/RegistrosCadastro.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/plantas/LinhaInventario.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMAInventarioPlanta : public EntradaContas {
public:
    CMAInventarioPlanta();
    virtual ~CMAInventarioPlanta();
    CMAInventarioPlanta(const CMAInventarioPlanta&) = delete;
    CMAInventarioPlanta& operator=(const CMAInventarioPlanta&) = delete;

    // Non-zero when printed.
    std::int32_t Imprime();

    // The order of the group list: the classification (+8) without regard to case.
    static int ComparaPlantaLocal(const ItemPlantaLocal& a, const ItemPlantaLocal& b);

    // The key under which the inventory file server files a group's records, by the key kind
    // of the properties record: 1 the code in decimal digits, 2 the own code, 3 the
    // classification; any other kind an empty key.
    static std::string ChaveDoGrupo(WORD tipoChave, const ItemPlantaLocal& grupo);

    // Failures of the secondary asset block (PreencheBem).
    static constexpr std::int32_t ERRO_CONTA = 35015;
    static constexpr std::int32_t ERRO_CONTA_CONTABIL = 35016;
    static constexpr std::int32_t ERRO_CONTA_INCLUSAO = 35017;
    static constexpr std::int32_t ERRO_CONTABIL_INCLUSAO = 35018;
    static constexpr std::int32_t ERRO_GERENCIAL = 35019;
    static constexpr std::int32_t ERRO_GERENCIAL_INCLUSAO = 35020;
    static constexpr std::int32_t ERRO_HISTORICO = 35022;
    static constexpr std::int32_t ERRO_CONTA_NOVAMENTE = 35023;
    static constexpr std::int32_t ERRO_CONTABIL_NOVAMENTE = 35024;
    static constexpr std::int32_t ERRO_GERENCIAL_NOVAMENTE = 35025;

    // Input fields besides the shared ones.
    FlagsLinhaA m_flagsA{};
    std::int32_t m_porLocal = 0;   // 1 by location, 0 by plant

private:
    bool AbreServidores();
    bool LePropriedades();
    WORD TipoChave() const { return m_propriedades.TipoChave; }
    void CarregaPlantas();
    void CarregaLocais();
    void LiberaServidores();
    void ImprimeCabecalho(const ItemPlantaLocal& grupo);
    // The location of a secondary asset and its requester, when the location group is asked.
    void LocalSecundario(const RegBem& secundario);
    // Band 5 and band 6 of a record's asset; false ends the run.
    bool ImprimeAgregados();
    bool ImprimeAdicoes();
    // The secondary asset block: 0, or the number of the read that failed.
    std::int32_t PreencheBem(RegBem bem, RegValoresCalculados valores);

    inventario::ServidoresInventario m_servidores;
    bool m_listaPropria = false;
    std::vector<ItemPlantaLocal> m_grupos;
    CImpressao impressao;
    RegPropriedades m_propriedades{};
    inventario::CLinhaInventario m_linha{m_servidores, m_contexto, m_parametros, true, "MAInventarioPlanta"};
};
