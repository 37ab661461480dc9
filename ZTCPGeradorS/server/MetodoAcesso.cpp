#include "ZTCPGeradorS/server/MetodoAcesso.h"

#include "ZTCPGeradorS/data/RegistrosCadastro.h"
#include "ZTCPGeradorS/reports/MABens.h"
#include "ZTCPGeradorS/reports/MAEspecie.h"
#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"
#include "ZTCPGeradorS/server/ErrosGerador.h"
#include "ZTCPGeradorS/server/ServicosRoteiro.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "framework/DiaMesAno.h"
#include "framework/QKTrace.h"
#include "platform/com/Com.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"
#include "suite/IAcessoFiliais.h"
#include "suite/IQKCN_Filial.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A month number (1..9999) becomes the given day of that month; 0 and day numbers (10000
// and above) pass unchanged.
std::uint16_t DiaDoPeriodo(std::uint16_t valor, int dia)
{
    return (valor >= 1 && valor <= 9999) ? MaParaDma(dia, valor) : valor;
}

// A server of the suite, local or remote, with its one interface and no server information.
template <class I>
qk::com::ComPtr<I> CriaServidor(const CLSID& clsid)
{
    qk::com::ComPtr<I> servidor;
    MULTI_QI pedido{&qk::com::IidOf<I>(), nullptr, S_OK};
    const HRESULT hr = CoCreateInstanceEx(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER, nullptr, 1, &pedido);
    if (SUCCEEDED(hr) && SUCCEEDED(pedido.hr) && pedido.pItf)
        servidor.Attach(static_cast<I*>(pedido.pItf));
    else if (pedido.pItf)
        pedido.pItf->Release();
    return servidor;
}

// ---- The dispatch table ------------------------------------------------------------------

// What a report receives of the heading cells (61, 57, the company record, 60, 51).
enum class Cabecalho : std::uint8_t {
    Nenhum,
    Todos15,          // all; cell 51 with the first 15 characters of cabeca
    Todos50,          // all; cell 51 with at most 50 characters
    Todos50Antes,     // as Todos50, written before the report object is created
    Empresa,          // cells 61, 57 and the company record only
    Empresa20,        // as Empresa, cell 57 with 20 characters
};

// What a report receives of the period cells (52, 53, 58, 59, 55, 56).
enum class Periodo : std::uint8_t {
    Nao,
    Sim,
    Ficha,            // as Sim, but 58 and 59 from dcalde and dcalat, always converted
    SoCalculo,        // only cell 55
    DadosInformados,  // from DEF_DADOS_INFORMADOS.dDataInicial
};

enum Contagens : std::uint8_t {
    ZeraA = 1,
    ZeraG = 2,
    ZeraE = 4,
};

struct Execucao {
    CZTCPGerador& gerador;
    const DEF_CONTEXTO_RELATORIO& contexto;
    std::int16_t hMetodoAcesso;
};

using RodaRelatorio = bool (*)(const Execucao&);

struct LinhaDespacho {
    std::int16_t primeiro;
    std::int16_t ultimo;
    const char* classe;           // the report class the row constructs
    Cabecalho cabecalho;
    Periodo periodo;
    std::uint8_t zera;            // Contagens set to 0 after the run
    RodaRelatorio roda;           // null: the class's run is not built into this server yet
};

// The search record of a report: DCP_REL_PESQUISA with the two transaction-period slots from
// DCP_REL_PARAMETROS as the client sent them; RESPONSAVEL travels apart.
DCP_REL_PESQUISA Pesquisa(const CZTCPGerador& gerador)
{
    DCP_REL_PESQUISA pesquisa = gerador.ParametrosPesquisa();
    pesquisa.PERIODOINIT = gerador.ParametrosFiltro().datinit;
    pesquisa.PERIODOFIMT = gerador.ParametrosFiltro().datfimt;
    pesquisa.RESPONSAVEL = 0;
    return pesquisa;
}

bool RodaBens(const Execucao& e)
{
    CMABens bens;
    bens.m_contexto = e.contexto;
    bens.m_registroBem = e.gerador.RegistroBem();
    bens.m_parametros = e.gerador.ParametrosFiltro();
    bens.m_pesquisa = Pesquisa(e.gerador);
    bens.m_responsavel = e.gerador.ParametrosPesquisa().RESPONSAVEL;
    const auto especies = e.gerador.PosicoesEspecies();
    bens.m_pPosicoesEspecies = especies.pElementos;
    bens.m_nPosicoesEspecies = especies.Utilizaveis();
    const auto posicoesBens = e.gerador.PosicoesBens();
    bens.m_pPosicoesBens = posicoesBens.pElementos;
    bens.m_nPosicoesBens = posicoesBens.Utilizaveis();
    return e.hMetodoAcesso == 22 ? bens.ImprimeSimples() : bens.Imprime();
}

bool RodaEspecie(const Execucao& e)
{
    CMAEspecie especie;
    especie.m_contexto = e.contexto;
    const auto especies = e.gerador.PosicoesEspecies();
    especie.m_pPosicoesEspecies = especies.pElementos;
    especie.m_nPosicoesEspecies = especies.Utilizaveis();
    especie.m_registroEspecie = e.gerador.RegistroEspecie();
    especie.m_parametros = e.gerador.ParametrosFiltro();
    return especie.Imprime();
}

constexpr LinhaDespacho kDespacho[] = {
    {2, 2, "CMABens", Cabecalho::Todos15, Periodo::Sim, ZeraE, RodaBens},
    {3, 3, "CMAEspecie", Cabecalho::Todos50, Periodo::Nao, 0, RodaEspecie},
    {4, 4, "CMALocal", Cabecalho::Todos50, Periodo::Nao, 0, nullptr},
    {5, 5, "CMAPlanta", Cabecalho::Todos50, Periodo::Nao, 0, nullptr},
    {6, 6, "CMAAgr", Cabecalho::Todos50, Periodo::Sim, ZeraE, nullptr},
    {7, 7, "CMAPlanoCP", Cabecalho::Todos50, Periodo::Nao, 0, nullptr},
    {8, 9, "CMAPPlanoBemNivel", Cabecalho::Todos50, Periodo::Sim, ZeraA | ZeraG | ZeraE, nullptr},
    {10, 10, "CMACompGerencial", Cabecalho::Todos50, Periodo::Sim, ZeraA | ZeraG, nullptr},
    {11, 12, "CMAPlantaBemNivel", Cabecalho::Todos50, Periodo::Sim, ZeraA | ZeraE, nullptr},
    {13, 13, "CMARazao", Cabecalho::Todos15, Periodo::Sim, ZeraA, nullptr},
    {14, 18, "CCMAContaBemME", Cabecalho::Todos50, Periodo::Sim, ZeraA | ZeraG | ZeraE, nullptr},
    {19, 19, "CMAFicha", Cabecalho::Todos15, Periodo::Ficha, ZeraE, nullptr},
    {20, 21, "CMADepreciacao", Cabecalho::Todos15, Periodo::Sim, ZeraA, nullptr},
    {22, 22, "CMABens", Cabecalho::Todos15, Periodo::Sim, ZeraE, RodaBens},
    {23, 23, "CMARazaoGerencial", Cabecalho::Todos15, Periodo::Sim, ZeraA, nullptr},
    {24, 24, "CMAInventarioGer", Cabecalho::Empresa, Periodo::SoCalculo, ZeraA, nullptr},
    {25, 26, "CMAInventarioPlanta", Cabecalho::Empresa20, Periodo::SoCalculo, ZeraA, nullptr},
    {27, 27, "CMAComposicao", Cabecalho::Todos50, Periodo::Sim, ZeraA | ZeraG, nullptr},
    {28, 28, "CMAContaQ", Cabecalho::Todos50, Periodo::Sim, ZeraA, nullptr},
    {29, 29, "CMALocalizacao", Cabecalho::Todos50, Periodo::Nao, 0, nullptr},
    {30, 30, "CMAContaGerencial", Cabecalho::Todos50, Periodo::Sim, ZeraA | ZeraG, nullptr},
    {31, 31, "CMAResumoContaNivel", Cabecalho::Todos50, Periodo::Sim, ZeraA, nullptr},
    {32, 32, "CMAContabil", Cabecalho::Nenhum, Periodo::DadosInformados, 0, nullptr},
    {33, 33, "CMAListaGerencial", Cabecalho::Todos50, Periodo::Nao, 0, nullptr},
    {34, 34, "CMAGerencialContabil", Cabecalho::Todos50, Periodo::Nao, 0, nullptr},
    {35, 35, "CMAContaCPContabil", Cabecalho::Todos50, Periodo::Nao, 0, nullptr},
    {36, 36, "CMAContaCPGerencial", Cabecalho::Todos50, Periodo::Nao, 0, nullptr},
    {37, 37, "CMAMovBensLocal", Cabecalho::Todos50Antes, Periodo::Nao, 0, nullptr},
    {38, 38, "CMAContaCalculo", Cabecalho::Todos50Antes, Periodo::Nao, 0, nullptr},
    {39, 39, "CMARltoBensContabilizadoPorConta", Cabecalho::Todos50Antes, Periodo::Nao, 0, nullptr},
    {40, 40, "CMAContabilDebito", Cabecalho::Todos50Antes, Periodo::Nao, 0, nullptr},
};

const LinhaDespacho* BuscaLinha(std::int16_t hMetodoAcesso)
{
    for (const auto& linha : kDespacho)
        if (hMetodoAcesso >= linha.primeiro && hMetodoAcesso <= linha.ultimo)
            return &linha;
    return nullptr;
}

// cabeca is a fixed field that need not end with a NUL: at most `largura` characters.
std::string Cabeca(const DCP_REL_PARAMETROS& parametros, std::size_t largura)
{
    const auto* texto = reinterpret_cast<const char*>(parametros.cabeca);
    const std::size_t limite = std::min(largura, sizeof parametros.cabeca);
    return std::string(texto, strnlen(texto, limite));
}

}   // namespace

CMetodoAcesso::CMetodoAcesso() : m_prioridade(THREAD_PRIORITY_LOWEST) {}

CMetodoAcesso::~CMetodoAcesso() = default;

DatasPeriodo CMetodoAcesso::ConverteDatas(const DCP_REL_PARAMETROS& parametros)
{
    DatasPeriodo datas;
    if (parametros.DT_CALCULO != 0) {
        const WORD ma = parametros.DT_CALCULO;
        datas.dCalculo = MaParaDma(DiasNoMes(&ma), ma);
    }
    datas.dInicio = DiaDoPeriodo(parametros.datini, 1);
    datas.dFim = DiaDoPeriodo(parametros.datfim, 31);
    datas.dInicioT = DiaDoPeriodo(parametros.datinit, 1);
    datas.dFimT = DiaDoPeriodo(parametros.datfimt, 31);
    return datas;
}

std::string CMetodoAcesso::RotuloTipoValor(const DCP_REL_PARAMETROS& p)
{
    // vlrsoc does not take part in the consolidated test.
    if (p.valori && p.lautec && p.decret && p.coresp && p.adicao)
        return "Consolidado";
    const std::pair<std::uint8_t, const char*> bases[] = {
        {p.valori, "VO"}, {p.lautec, "LT"}, {p.decret, "DE"},
        {p.coresp, "CE"}, {p.vlrsoc, "VS"}, {p.adicao, "AD"},
    };
    std::string rotulo;
    for (const auto& [flag, codigo] : bases) {
        if (!flag)
            continue;
        if (!rotulo.empty())
            rotulo += " ,";
        rotulo += codigo;
    }
    return rotulo;
}

void CMetodoAcesso::MontaFiliais()
{
    m_nFiliaisAtivas = 0;
    m_sFiliais.clear();
    m_lConsolidado = 0;

    auto filial = CriaServidor<IQKCN_Filial>(CLSID_QKCN_Filial);
    Trace("QKCN_Filial", __FILE__, __LINE__);
    if (!filial)
        qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
    filial->Abre(qk::Bstr(std::string_view(m_sEmpresa)), m_hUsuario, m_nSecao);

    auto acesso = CriaServidor<IAcessoFiliais>(CLSID_AcessoFiliais);
    if (!acesso)
        qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
    BlocoAberturaFiliais bloco{};
    std::memcpy(bloco.Empresa, m_sEmpresa.data(), std::min<std::size_t>(m_sEmpresa.size(), 24));
    bloco.Usuario = m_hUsuario;
    bloco.Secao = m_nSecao;
    acesso->Abre(bloco);

    DEF_FILIAIS_ATIVAS flags{};
    acesso->LeFiliaisAtivas(m_hUsuario, &flags);
    m_nFiliaisAtivas = static_cast<std::int32_t>(
        std::count_if(flags.FiliaisAtivas, flags.FiliaisAtivas + 500, [](std::uint8_t f) { return f != 0; }));

    WORD quantidade = 0;
    filial->QuantidadeFiliais(&quantidade);
    std::vector<RegFilial> filiais(quantidade);
    if (quantidade != 0)
        filial->LeFiliais(quantidade, filiais.data());

    // Flag i belongs to branch position i; positions past the 1000 flags are never active.
    const auto ativa = [&](int posicao) { return posicao < 1000 && flags.FiliaisAtivas[posicao] != 0; };
    const auto leEmpresa = [&](int posicao) {
        m_empresa.fill(0);
        filial->LeEmpresa(static_cast<WORD>(posicao), reinterpret_cast<RegEmpresa*>(m_empresa.data()), 1);
    };

    m_lConsolidado = (m_nFiliaisAtivas == quantidade && quantidade != 1) ? 1 : 0;
    if (m_lConsolidado) {
        m_sFiliais = "Consolidado";
        for (int i = 1; i <= quantidade; ++i) {
            if (ativa(i)) {
                leEmpresa(i);
                break;
            }
        }
    } else {
        int escritos = 0;
        for (int i = 1; i <= quantidade && escritos != m_nFiliaisAtivas; ++i) {
            if (!ativa(i))
                continue;
            const std::string codigo = std::to_string(filiais[i - 1].Codigo);
            if (escritos == 0) {
                leEmpresa(i);
                m_sFiliais = codigo;
            } else {
                m_sFiliais += ", " + codigo;
            }
            ++escritos;
        }
    }

    filiais.clear();
    acesso.Release();
    filial.Release();
    Trace("~QKCN_Filial", __FILE__, __LINE__);
}

std::int32_t CMetodoAcesso::Executa(std::int16_t hMetodoAcesso, CZTCPGerador& gerador)
{
    const DCP_REL_PARAMETROS& parametros = gerador.ParametrosFiltro();
    const DatasPeriodo datas = ConverteDatas(parametros);

    const DEF_PARAMETROS_DIALOGO& dialogo = gerador.Contexto().rParametros;
    m_sEmpresa.assign(dialogo.sEmpresa, strnlen(dialogo.sEmpresa, sizeof dialogo.sEmpresa));
    m_hUsuario = dialogo.hUsuario;
    m_nSecao = dialogo.nSecao;

    MontaFiliais();
    // The active-filter description (cell 65) is built here, for every report number.
    m_sTipoValor = RotuloTipoValor(parametros);

    const LinhaDespacho* linha = BuscaLinha(hMetodoAcesso);
    if (!linha)
        return 1;

    const DEF_CONTEXTO_RELATORIO& contexto = gerador.Contexto();
    CMemorias& memorias = *contexto.pMemorias;
    AreaTrabalho& w = memorias.Trabalho;

    if (linha->cabecalho != Cabecalho::Nenhum) {
        memorias.SetTexto(&AreaTrabalho::W22, m_sFiliais.c_str());
        const std::size_t largura57 = linha->cabecalho == Cabecalho::Empresa20 ? 20 : 25;
        // The text may run on past its 20-byte field: 25 characters are taken from the record.
        const auto* texto870 = reinterpret_cast<const char*>(m_empresa.data()) + offsetof(RegEmpresa, Var870);
        const std::string empresa57(texto870, strnlen(texto870, largura57));
        memorias.SetTexto(&AreaTrabalho::W11, empresa57.c_str());
        memorias.SetEmpresa(m_empresa.data());
        if (linha->cabecalho != Cabecalho::Empresa && linha->cabecalho != Cabecalho::Empresa20) {
            memorias.SetTexto(&AreaTrabalho::W21, m_sTipoValor.c_str());
            const std::size_t largura51 = linha->cabecalho == Cabecalho::Todos15 ? 15 : 50;
            memorias.SetTexto(&AreaTrabalho::W3, Cabeca(parametros, largura51).c_str());
        }
    }

    switch (linha->periodo) {
    case Periodo::Nao:
        break;
    case Periodo::Sim:
    case Periodo::Ficha:
        w.W5 = datas.dInicio;
        w.W6 = datas.dFim;
        w.W7 = datas.dInicioT;
        w.W8 = datas.dFimT;
        if (linha->periodo == Periodo::Ficha) {
            w.W7 = MaParaDma(1, parametros.dcalde);
            w.W8 = MaParaDma(31, parametros.dcalat);
        }
        w.W9 = datas.dCalculo;
        w.W10 = parametros.sUFIR;
        break;
    case Periodo::SoCalculo:
        w.W9 = datas.dCalculo;
        break;
    case Periodo::DadosInformados:
        if (const WORD ma = gerador.DadosInformados().dDataInicial; ma != 0) {
            w.W5 = w.W7 = MaParaDma(1, ma);
            w.W6 = w.W8 = w.W9 = MaParaDma(31, ma);
        }
        break;
    }

    const Execucao execucao{gerador, contexto, hMetodoAcesso};
    const bool impresso = linha->roda ? linha->roda(execucao) : RelatorioIndisponivel(contexto);

    if (!impresso) {
        char texto[sizeof memorias.sMsgErro];
        if (hMetodoAcesso == 2) {
            // The report's own text follows, cut to the field.
            if (std::snprintf(texto, sizeof texto, "Erro na função: %i \n%s", static_cast<int>(nErroRelatorio),
                              memorias.sMsgErro) < 0)
                texto[0] = '\0';
            std::memcpy(memorias.sMsgErro, texto, sizeof texto);
        } else if (hMetodoAcesso == 22) {
            std::snprintf(memorias.sMsgErro, sizeof memorias.sMsgErro, "Erro na função: %i",
                          static_cast<int>(nErroRelatorio));
        }
    }

    if (linha->zera & ZeraA)
        gerador.ZeraContagem(ContagemLista::Contas);
    if (linha->zera & ZeraG)
        gerador.ZeraContagem(ContagemLista::Gerencial);
    if (linha->zera & ZeraE)
        gerador.ZeraContagem(ContagemLista::Especies);
    return impresso ? 1 : 0;
}
