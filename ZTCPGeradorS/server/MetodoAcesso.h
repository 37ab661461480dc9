// The dispatcher of one report request. The report road creates it after the layout has
// been read, calls Executa once with the request's report number and deletes it. It
// prepares what every report shows in its heading (period dates, value-kind label, branch
// list, active-filter text, company record), constructs the report class the number
// selects, feeds it, runs it and deletes it. While it lives, the calling thread runs at
// the lowest thread priority.
#pragma once

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/RelFiltroAtivo.h"
#include "framework/QKThreadPriority.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

class CZTCPGerador;
struct DCP_REL_PARAMETROS;

// The report classes the dispatcher constructs.
class CMABens;
class CMAEspecie;
class CMALocal;
class CMAPlanta;
class CMAAgr;
class CMAPlanoCP;
class CMAPPlanoBemNivel;
class CMACompGerencial;
class CMAPlantaBemNivel;
class CMARazao;
class CCMAContaBemME;
class CMAFicha;
class CMADepreciacao;
class CMARazaoGerencial;
class CMAInventarioGer;
class CMAInventarioPlanta;
class CMAComposicao;
class CMAContaQ;
class CMALocalizacao;
class CMAGerencialConta;
class CMAContaGerencial;
class CMAResumoContaNivel;
class CMAContabil;
class CMAListaGerencial;
class CMAGerencialContabil;
class CMAContaCPContabil;
class CMAContaCPGerencial;
class CMAMovBensLocal;
class CMAContaCalculo;
class CMARltoBensContabilizadoPorConta;
class CMAContabilDebito;

// A report that the dispatcher built and fed, about to run.
using RelatorioDespachado = std::variant<
    CMABens*,
    CMAEspecie*,
    CMALocal*,
    CMAPlanta*,
    CMAAgr*,
    CMAPlanoCP*,
    CMAPPlanoBemNivel*,
    CMACompGerencial*,
    CMAPlantaBemNivel*,
    CMARazao*,
    CCMAContaBemME*,
    CMAFicha*,
    CMADepreciacao*,
    CMARazaoGerencial*,
    CMAInventarioGer*,
    CMAInventarioPlanta*,
    CMAComposicao*,
    CMAContaQ*,
    CMALocalizacao*,
    CMAGerencialConta*,
    CMAContaGerencial*,
    CMAResumoContaNivel*,
    CMAContabil*,
    CMAListaGerencial*,
    CMAGerencialContabil*,
    CMAContaCPContabil*,
    CMAContaCPGerencial*,
    CMAMovBensLocal*,
    CMAContaCalculo*,
    CMARltoBensContabilizadoPorConta*,
    CMAContabilDebito*>;

// Whoever wants to see the reports the dispatcher builds (tests do) gives it an observer.
class IObservadorDespacho {
public:
    virtual ~IObservadorDespacho() = default;
    // Sees a report that the dispatcher built and fed, just before its run `operacao`
    // ("Imprime", "ImprimeSimples", "Imprime(20)", "ImprimeContabilAgrupado", ...). An
    // answer takes the place of the run and is its result; none lets the report run.
    virtual std::optional<std::int32_t> Observa(const RelatorioDespachado& relatorio, std::string_view operacao) = 0;
};

// The dates of a request as the dispatcher converts them (day numbers).
struct DatasPeriodo {
    std::uint16_t dCalculo = 0;     // last day of DT_CALCULO's month (cell 55)
    std::uint16_t dInicio = 0;      // datini (cell 52)
    std::uint16_t dFim = 0;         // datfim (cell 53)
    std::uint16_t dInicioT = 0;     // datinit (cell 58)
    std::uint16_t dFimT = 0;        // datfimt (cell 59)
};

class CMetodoAcesso {
public:
    // `observador`, when given, sees each report before its run (it must outlive Executa).
    explicit CMetodoAcesso(IObservadorDespacho* observador = nullptr);
    virtual ~CMetodoAcesso();
    CMetodoAcesso(const CMetodoAcesso&) = delete;
    CMetodoAcesso& operator=(const CMetodoAcesso&) = delete;

    // Runs the report hMetodoAcesso of the request: 1 when printed or when the number
    // selects no report (outside 2..40), 0 when the report's run failed.
    std::int32_t Executa(std::int16_t hMetodoAcesso, CZTCPGerador& gerador);

    // Branch list, active-branch count, consolidated flag and company record, from the
    // company/branch component and the branch-access server. When either server cannot be
    // created the request ends (qk::platform::EndProcess).
    void MontaFiliais();

    // The active-filter description of the request (cell 65): the describer is prepared
    // with the request's context, parameters as sent and search record, and each of the
    // request's lists that exists.
    void MontaFiltro(CZTCPGerador& gerador);

    // The conversions of Executa's first two steps.
    static DatasPeriodo ConverteDatas(const DCP_REL_PARAMETROS& parametros);
    // The value-kind label of the value-base flags.
    static std::string RotuloTipoValor(const DCP_REL_PARAMETROS& parametros);

    std::int32_t FiliaisAtivas() const { return m_nFiliaisAtivas; }
    const std::string& ListaFiliais() const { return m_sFiliais; }
    const std::string& TipoValor() const { return m_sTipoValor; }
    bool Consolidado() const { return m_lConsolidado != 0; }
    const std::array<std::uint8_t, CMemorias::TAM_EMPRESA>& Empresa() const { return m_empresa; }

private:
    IObservadorDespacho* m_observador = nullptr;
    std::int32_t m_nFiliaisAtivas = 0;
    std::string m_sFiliais;
    std::string m_sTipoValor;
    std::array<std::uint8_t, CMemorias::TAM_EMPRESA> m_empresa{};
    std::int32_t m_lConsolidado = 0;
    std::string m_sEmpresa;
    std::uint16_t m_hUsuario = 0;
    std::int32_t m_nSecao = 0;
    CRelFiltroAtivo m_filtro;         // built after the strings, destroyed before them
    CQKThreadPriority m_prioridade;   // last: restored first when the dispatcher goes
};
