#include "ZTCPGeradorS/reports/bens/MABens.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/bens/AuxiliaresBens.h"
#include "ZTCPGeradorS/reports/bens/VocabularioBens.h"
#include "framework/Arredonda.h"
#include "framework/BemPisCofins.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "framework/TextoRelatorio.h"
#include "idl/suite/IAcessoFiliais.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* kFonteMABens = "MABens";

// Bands of the general listing.
constexpr std::int32_t kFaixaBemMABens = 1;
constexpr std::int32_t kFaixaTransacaoPeriodo = 2;
constexpr std::int32_t kFaixaFilial = 3;
constexpr std::int32_t kFaixaTotalMABens = 4;
constexpr std::int32_t kFaixaTransacao = 20;
constexpr std::int32_t kFaixaTaxa = 21;
constexpr std::int32_t kFaixaTexto = 22;
constexpr std::int32_t kFaixaFinalMABens = 99;
constexpr std::int32_t kFaixasTituloMABens = 2;

// Report error numbers of the run.
constexpr std::int16_t kErroConecta = 100;
constexpr std::int16_t kErroSelecao = 101;
constexpr std::int16_t kErroFiltro = 102;
constexpr std::int16_t kErroOrdem = 103;
constexpr std::int16_t kErroValores = 107;
constexpr std::int16_t kErroFornecedor = 108;
constexpr std::int16_t kErroAgregado = 110;
constexpr std::int16_t kErroEspecie = 111;
constexpr std::int16_t kErroTransacoes = 112;
constexpr std::int16_t kErroEmpresa = 35015;
constexpr std::int16_t kErroTextoFilial = 36081;

// At most this many branch passes: the first 500 flags of the branch access record.
constexpr std::size_t kMaximoFiliaisMABens = 500;
// At most this many transaction ids are read for one asset: a count beyond any asset's (a
// server's garbage) must not make the run allocate without bound.
constexpr DWORD kMaximoTransacoesMABens = 1'000'000;
// The complement's characters that make the history's line list.
constexpr std::size_t kComplementoHistoricoMABens = 186;

// Fixed index values of the calculation month.
constexpr WORD kJaneiro1989 = 1693;           // DT_CALCULO of January 1989: index 1
constexpr WORD kDia30Set1994 = 53600;
constexpr WORD kDia31Dez1995 = 54057;         // after it the UFIR value is fixed
constexpr std::int64_t kUfirFixa = 8287;      // 0,8287
constexpr std::int64_t kUm = 10000;           // 1,0000

// RegTransacao amounts of the derived values.
constexpr std::size_t kTransacao324 = offsetof(RegTransacao, Montantes);
constexpr std::size_t kTransacao364 = offsetof(RegTransacao, Valores);
static_assert(kTransacao324 == 324 && kTransacao364 == 364);
constexpr std::size_t kValor404 = (404 - 364) / sizeof(CY);
constexpr std::size_t kValor420 = (420 - 364) / sizeof(CY);

std::string TextoMABens(const char* campo, std::size_t largura)
{
    return std::string(campo, strnlen(campo, largura));
}

template <std::size_t N>
std::string TextoMABens(const char (&campo)[N])
{
    return TextoMABens(campo, N);
}

std::string SemBrancosFinaisMABens(std::string texto)
{
    texto.erase(texto.find_last_not_of(' ') + 1);
    return texto;
}

template <std::size_t N>
void CopiaMABens(char (&campo)[N], const std::string& texto, std::size_t limite = N - 1)
{
    std::memset(campo, 0, N);
    std::memcpy(campo, texto.data(), std::min({texto.size(), limite, N - 1}));
}

std::int64_t MoedaMABens(const void* registro, std::size_t deslocamento)
{
    std::int64_t valor;
    std::memcpy(&valor, static_cast<const std::uint8_t*>(registro) + deslocamento, sizeof valor);
    return valor;
}

// The value of a record of the values table: from the calculated values with `calcul` 1,
// else from the asset record (SIZE_MAX: zero).
struct OrigemValor {
    std::size_t destino;
    std::size_t calculado;
    std::size_t proprio;
};
constexpr std::size_t kZeroMABens = SIZE_MAX;
constexpr OrigemValor kOrigens[] = {
    {0, 10, 794},   {8, 18, 802},   {16, 50, 810},   {24, 58, 818},   {32, 66, 826},    {48, 82, 834},
    {56, 122, 842}, {64, 130, 850}, {72, 90, kZeroMABens}, {80, 98, kZeroMABens}, {88, 106, kZeroMABens}, {96, 138, kZeroMABens},
};

}   // namespace

CMABens::CMABens() = default;

// The servers, the loader, the extra-texts object and the business-party client go with the
// object, also after a run that ended early.
CMABens::~CMABens() = default;

CMemorias& CMABens::Memorias() const
{
    return *m_contexto.pMemorias;
}

// ---- Errors ----------------------------------------------------------------------------------

void CMABens::Erro(std::int16_t numero, const char* texto, std::int32_t linha)
{
    if (numero != 0)
        nErroRelatorio = numero;
    m_impressao.GravaErro(numero, hrUltimo, texto, linha, kFonteMABens);
    if (observadorErros)
        observadorErros(numero, texto, linha);
}

void CMABens::ErroBem(std::int16_t numero, const char* formato, std::int32_t linha, std::int32_t codigo)
{
    // The formats hold "%s" (asset code) and "%u" (addition); the text is cut to its buffer.
    std::snprintf(m_sErro, sizeof m_sErro, formato, TextoMABens(m_bem.CodBem).c_str(), static_cast<unsigned>(m_bem.Adicao));
    if (numero != 0)
        nErroRelatorio = numero;
    m_impressao.GravaErro(numero, hrUltimo, m_sErro, linha, kFonteMABens);
    if (observadorErros)
        observadorErros(numero != 0 ? numero : codigo, m_sErro, linha);
}

// ---- Servers ---------------------------------------------------------------------------------

bool CMABens::Conecta(const std::string& empresa, WORD usuario, LONG secao)
{
    using qk::com::CreateServer;
    if (FAILED(CreateServer(CLSID_IndicesMoeda, m_pIndices)) || FAILED(CreateServer(CLSID_Bens, m_pBens)))
        return false;
    // A fatal species error goes to the company's log file, not to a message box.
    m_especie.Conecta(TRUE);
    m_especie.VerificaErro(kFonteMABens, 1183);
    if (!m_especie.Conectado())
        return false;
    if (FAILED(CreateServer(CLSID_ValoresCalculados, m_pValores)) ||
        FAILED(CreateServer(CLSID_Transacoes, m_pTransacoes)) || FAILED(CreateServer(CLSID_Plantas, m_pPlantas)) ||
        FAILED(CreateServer(CLSID_Locais, m_pLocais)) ||
        FAILED(CreateServer(CLSID_PlanoPatrimonial, m_pPlanoPatrimonial)) ||
        FAILED(CreateServer(CLSID_PlanoQK, m_pPlanoContabil)) || FAILED(CreateServer(CLSID_PlanoQK, m_pPlanoGerencial)) ||
        FAILED(CreateServer(CLSID_QKCN_Filial, m_pFilial)) || FAILED(CreateServer(CLSID_Historicos, m_pHistoricos)) ||
        FAILED(CreateServer(CLSID_Requerentes, m_pRequerentes)))
        return false;

    const qk::Bstr nome{std::string_view(empresa)};
    hrUltimo = m_pBens->Abre(nome, usuario, secao);
    m_especie.Inicializa(empresa.c_str(), usuario, secao);
    hrUltimo = m_pValores->Abre(nome, usuario, 0, 1);
    hrUltimo = m_pTransacoes->Abre(nome, usuario, secao);
    hrUltimo = m_pPlanoContabil->Abre(BlocoPlano(empresa, usuario, secao, 'C'));
    hrUltimo = m_pPlanoContabil->Prepara(0, 0);
    hrUltimo = m_pPlanoGerencial->Abre(BlocoPlano(empresa, usuario, secao, 'G'));
    hrUltimo = m_pPlantas->Abre(nome, usuario, secao);
    hrUltimo = m_pLocais->Abre(nome, usuario, secao);
    hrUltimo = m_pPlanoPatrimonial->Abre(nome, usuario, secao);
    hrUltimo = m_pFilial->Abre(nome, usuario, secao);
    hrUltimo = m_pRequerentes->Abre(BlocoRequerente(empresa, usuario, secao));

    CarregaFiliais(empresa, usuario, secao);

    hrUltimo = m_pHistoricos->Abre(nome, usuario, secao);
    hrUltimo = m_pHistoricos->AbreLeitura();
    hrUltimo = m_pPlanoPatrimonial->AbreLeitura();
    hrUltimo = m_pPlantas->AbreLeitura();
    hrUltimo = m_pLocais->AbreLeitura();
    return true;
}

int CMABens::CarregaFiliais(const std::string& empresa, WORD usuario, LONG secao)
{
    m_filiais.clear();
    m_tabelaFiliais.clear();
    qk::com::ComPtr<IAcessoFiliais> acesso;
    // Without the branch access server no branch pass runs.
    if (FAILED(qk::com::CreateServer(CLSID_AcessoFiliais, acesso)))
        return 0;
    hrUltimo = acesso->Abre(BlocoFiliais(empresa, usuario, secao));
    DEF_FILIAIS_ATIVAS ativas{};
    hrUltimo = acesso->LeFiliaisAtivas(usuario, &ativas);
    for (std::size_t i = 0; i < kMaximoFiliaisMABens; ++i)
        if (ativas.FiliaisAtivas[i])
            m_filiais.push_back(static_cast<WORD>(i));
    acesso.Release();

    WORD quantidade = 0;
    if (m_pFilial) {
        hrUltimo = m_pFilial->QuantidadeFiliais(&quantidade);
        m_tabelaFiliais.resize(quantidade);
        if (quantidade != 0)
            hrUltimo = m_pFilial->LeFiliais(quantidade, m_tabelaFiliais.data());
    }
    return static_cast<int>(m_filiais.size());
}

void CMABens::Desconecta()
{
    if (m_pBens) {
        const RegFiltroBens zeros{};
        hrUltimo = m_pBens->DefineFiltro(&zeros);
    }
    if (m_pHistoricos) {
        hrUltimo = m_pHistoricos->Fecha();
        m_pHistoricos.Release();
    }
    m_pPlanoGerencial.Release();
    m_pFilial.Release();
    if (m_pBens) {
        hrUltimo = m_pBens->Fecha();
        m_pBens.Release();
    }
    m_especie.Desconecta();
    m_pValores.Release();
    m_pTransacoes.Release();
    if (m_pLocais) {
        hrUltimo = m_pLocais->FechaLeitura();
        m_pLocais.Release();
    }
    if (m_pPlantas) {
        hrUltimo = m_pPlantas->FechaLeitura();
        m_pPlantas.Release();
    }
    m_pPlanoContabil.Release();
    if (m_pPlanoPatrimonial) {
        hrUltimo = m_pPlanoPatrimonial->FechaLeitura();
        m_pPlanoPatrimonial.Release();
    }
    m_pIndices.Release();
    m_pRequerentes.Release();
}

// ---- Selections ------------------------------------------------------------------------------

void CMABens::MarcaGrupos()
{
    m_grupos = {};
    const auto entre = [](std::int32_t codigo, std::int32_t de, std::int32_t ate) {
        return codigo >= de && codigo <= ate;
    };
    for (std::int32_t i = 0; m_contexto.pCampos && i < m_contexto.nCampos; ++i) {
        const std::int32_t codigo = m_contexto.pCampos[i].nCodigo;
        m_grupos.conta = m_grupos.conta || entre(codigo, 300, 349);
        m_grupos.gerencial = m_grupos.gerencial || entre(codigo, 350, 400);
        m_grupos.registro494 = m_grupos.registro494 || entre(codigo, 500, 599);
        m_grupos.fornecedor = m_grupos.fornecedor || entre(codigo, 621, 650);
        m_grupos.bem = m_grupos.bem || entre(codigo, 1000, 1069);
        m_grupos.especie = m_grupos.especie || entre(codigo, 1100, 1199);
        m_grupos.local = m_grupos.local || entre(codigo, 1350, 1399);
        m_grupos.planta = m_grupos.planta || entre(codigo, 1300, 1349);
        m_grupos.atributos = m_grupos.atributos || entre(codigo, 1600, 1699);
        m_grupos.mes = m_grupos.mes || entre(codigo, 2187, 2203);
        m_grupos.textos = m_grupos.textos || entre(codigo, 2350, 2400);
        m_grupos.empresa = m_grupos.empresa || entre(codigo, 861, 898);
    }
}

bool CMABens::EspecieSelecionada(DWORD codigo) const
{
    for (std::uint32_t i = 0; m_pPosicoesEspecies && i < m_nPosicoesEspecies; ++i)
        if (m_pPosicoesEspecies[i].nPosicao == codigo)
            return true;
    return false;
}

bool CMABens::BemSelecionado(DWORD id) const
{
    if (m_nPosicoesBens == 0 || !m_pPosicoesBens)
        return true;
    for (std::uint32_t i = 0; i < m_nPosicoesBens; ++i)
        if (m_pPosicoesBens[i].nPosicao == id)
            return true;
    return false;
}

bool CMABens::FiltraPeriodoBem(const RegBem& bem) const
{
    const DCP_REL_PARAMETROS& p = m_parametros;
    const auto entre = [&](WORD data) {
        return (p.datini == 0 || data >= p.datini) && (p.datfim == 0 || data <= p.datfim);
    };
    switch (p.reldat) {
    case 1:
    case 5:
    case 6:
        return entre(bem.DataAquisicao);
    case 2:
        return entre(bem.DataInicioUso);
    case 3:
        return entre(bem.DataGarantia);
    case 4:
        return entre(bem.DataManutencao);
    case 0: {
        if (p.calcul != 1)
            return true;
        const WORD baixa = bem.DataBaixa;
        const WORD mesCalculo = p.DT_CALCULO;
        const WORD ultimoDia = DiaDoMesEmDma(31, &mesCalculo);
        if (p.BensAtivos != 0 && baixa > 0 && baixa <= ultimoDia)
            return false;
        if (p.datinit != 0 || p.datfimt != 0)
            return (baixa >= p.datinit && baixa <= p.datfimt) || baixa == 0;
        return !(baixa != 0 && DiaParaCompetencia(&baixa) < p.DT_CALCULO);
    }
    default:
        return false;
    }
}

int CMABens::TemTransacaoSelecionada(DWORD idBem, bool& encontrou)
{
    encontrou = false;
    DWORD quantidade = 0;
    DWORD reservado = 0;
    HRESULT hr = m_pTransacoes->QuantidadeDoBem(idBem, &quantidade, &reservado);
    if (hr != S_OK)
        return hr;
    std::vector<DWORD> ids(std::min(quantidade, kMaximoTransacoesMABens));
    hr = m_pTransacoes->LeIds(static_cast<DWORD>(ids.size()), ids.data());
    if (hr != S_OK)
        return hr;
    for (const DWORD id : ids) {
        RegTransacao transacao{};
        hr = m_pTransacoes->LeTransacao(id, &transacao);
        if (hr != S_OK)
            return hr;
        if (transacao.Data >= m_parametros.datinit && transacao.Data <= m_parametros.datfimt &&
            vocabulario::TransacaoSelecionada(m_parametros, transacao.Atributos)) {
            encontrou = true;
            break;
        }
    }
    return 0;
}

// ---- The run of method 2 --------------------------------------------------------------------

bool CMABens::Imprime()
{
    m_contexto.nFaixasTitulo = kFaixasTituloMABens;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }

    const DEF_PARAMETROS_DIALOGO& dialogo = m_contexto.rParametros;
    m_empresa = TextoMABens(dialogo.sEmpresa);
    m_usuario = dialogo.hUsuario;
    m_secao = dialogo.nSecao;
    if (!Conecta(m_empresa, m_usuario, m_secao)) {
        nErroRelatorio = kErroConecta;
        return false;
    }

    m_taxas.Inicializa(m_empresa, m_usuario, m_secao);
    Memorias().Trabalho.W25 = 0;

    MarcaGrupos();

    if (m_grupos.textos) {
        m_pTextos = std::make_unique<CImprimeTextosBem>(&m_impressao, kFaixaTexto);
        if (m_pTextos->Conecta(m_empresa.c_str(), m_usuario, m_secao) != 0)
            return false;
    }

    const DCP_REL_PARAMETROS& p = m_parametros;
    if (m_pBens->IniciaSelecao() != S_OK) {
        nErroRelatorio = kErroSelecao;
        return false;
    }
    // The value-base and status filter: two 64-bit words.
    std::uint64_t filtro[2]{};
    filtro[0] |= p.valori ? 0x10000000u : 0;
    filtro[0] |= p.lautec ? 0x40000000u : 0;
    filtro[0] |= p.decret ? 0x80000000u : 0;
    filtro[0] |= p.adicao ? 0x20000000u : 0;
    filtro[0] |= p.coresp ? (std::uint64_t{1} << 32) : 0;
    filtro[0] |= p.credito ? (std::uint64_t{1} << 34) : 0;
    filtro[0] |= p.debito ? (std::uint64_t{1} << 33) : 0;
    filtro[0] |= p.BensAtivos != 0 ? (std::uint64_t{1} << 38) : 0;
    filtro[1] |= p.vlrsoc ? 1u : 0;
    static_assert(sizeof filtro == sizeof(RegFiltroBens));
    RegFiltroBens blocoFiltro{};
    std::memcpy(&blocoFiltro, filtro, sizeof filtro);
    if (m_pBens->DefineFiltro(&blocoFiltro) != S_OK) {
        nErroRelatorio = kErroFiltro;
        return false;
    }
    // The sort keys: the twelve keys, the word of trans_saida and trans_entrada, Nivel and 0.
    BlocoOrdemBens ordem{};
    static_assert(offsetof(DCP_REL_PARAMETROS, Nivel) - offsetof(DCP_REL_PARAMETROS, mParam_Sort) == 13 * sizeof(WORD));
    std::memcpy(ordem.Chaves, p.mParam_Sort, 14 * sizeof(WORD));
    if (m_pBens->DefineOrdem(ordem) != S_OK) {
        nErroRelatorio = kErroOrdem;
        return false;
    }

    // The loader.
    int erro = 0;
    m_pCarga = std::make_unique<CCargaBens>();
    m_pCarga->Conecta(&erro, m_empresa.c_str(), m_usuario, m_secao, m_parametros, &m_pesquisa, filtro);
    m_pCarga->SetDataCalculo(p.DT_CALCULO);
    if (m_nPosicoesBens != 0 && m_pPosicoesBens) {
        std::vector<DWORD> ids(m_nPosicoesBens);
        for (std::uint32_t i = 0; i < m_nPosicoesBens; ++i)
            ids[i] = m_pPosicoesBens[i].nPosicao;
        m_pCarga->SetPonteiros(0, static_cast<DWORD>(ids.size()), ids.data());
    }
    if (erro != 0)
        return false;

    DWORD n = 0;
    m_pCarga->CarregaBens(&erro, &n);
    if (erro != 0) {
        char mensagem[CCargaBens::TAM_MENSAGEM]{};
        m_pCarga->GetMensagemErro(mensagem);
        std::snprintf(Memorias().sMsgErro, sizeof Memorias().sMsgErro, "%s", mensagem);
        char texto[sizeof m_sErro];
        // Bounded to the 200-byte error text: a long loader text is cut.
        if (std::snprintf(texto, sizeof texto, "ERRO: %s.", mensagem) < 0)
            texto[0] = '\0';
        Erro(static_cast<std::int16_t>(erro), texto, 324);
        return false;
    }

    std::vector<DWORD> ids;
    if (n > 0) {
        m_bens = m_pCarga->EntregaBens();
        ids.reserve(n);
        for (const RegBemCompleto& registro : m_bens)
            ids.push_back(DWORD{registro.IdBem});
        m_pesquisa.ATIVARFILIAIS = 1;
    }
    if (n > 0 && p.calcul == 1) {
        m_valores.assign(n, RegValoresCalculados{});
        const WORD mes = p.DT_CALCULO;
        if (m_pValores->LeValoresLista(n, &mes, m_valores.data(), 4, ids.data(), ids.front(), ids.back()) != S_OK) {
            nErroRelatorio = kErroValores;
            return false;
        }
    }

    bool leiturasOk = true;
    for (const WORD filial : m_filiais) {
        RegEmpresa empresa{};
        if (m_pFilial->LeEmpresa(filial, &empresa, 1) < 0) {
            nErroRelatorio = kErroEmpresa;
            return false;
        }
        Memorias().SetEmpresa(&empresa);
        BSTR nome = nullptr;
        if (m_pFilial->LeTextoFilial(filial, &nome, 0) < 0) {
            nErroRelatorio = kErroTextoFilial;
            return false;
        }
        Memorias().SetTextoFilial(qk::BstrToLatin1(nome).c_str());
        SysFreeString(nome);

        if (n > 0) {
            if (m_grupos.fornecedor && !m_pFornecedor) {
                m_pFornecedor = std::make_unique<CQKCFRT>();
                if (m_pFornecedor->Abre(m_empresa.c_str(), m_usuario, static_cast<DWORD>(m_secao)) != 0)
                    Erro(kErroFornecedor, "ERRO ao inicializar Servidor de Cliente/Fornecedor! ", 407);
            }
            if (p.cLstaBensComVS == 's' || p.cLstaBensComVS == 'x')
                PreparaBasesMarcadas();
            // A full record that cannot be read ends this pass; the run then answers false.
            if (!PassaBens(filial))
                leiturasOk = false;
            m_impressao.SetGravaPaginas(true);
            m_impressao.ImprimeFaixa(kFaixaFilial, true, false, false, 0);
        }
        if (p.cQuebrarBensPorFilial == 'n')
            break;
    }

    m_impressao.SetGravaPaginas(true);
    m_impressao.ImprimeFaixa(kFaixaTotalMABens, true, false, false, 0);
    m_impressao.ImprimeFaixa(kFaixaFinalMABens, true, false, false, 0);
    Desconecta();
    m_impressao.Finaliza();
    return leiturasOk;
}

void CMABens::PreparaBasesMarcadas()
{
    DCP_REL_PARAMETROS& p = m_parametros;
    m_codigosMarcados.clear();
    for (const RegBemCompleto& registro : m_bens) {
        const unsigned base = vocabulario::TipoValor(registro.Tipo);
        if (vocabulario::MarcaTipoValor(p, base) != 's')
            continue;
        std::string codigo = TextoMABens(registro.CodBem);
        if (std::find(m_codigosMarcados.begin(), m_codigosMarcados.end(), codigo) == m_codigosMarcados.end())
            m_codigosMarcados.push_back(std::move(codigo));
    }
    for (unsigned base = 0; base < vocabulario::kTiposValor; ++base) {
        std::uint8_t& flag = *vocabulario::FlagTipoValor(p, base);
        if (vocabulario::MarcaTipoValor(p, base) != 's')
            continue;
        if (p.cLstaBensComVS == 's' && flag != 0)
            flag = 0;
        else if (p.cLstaBensComVS == 'x' && flag == 0)
            flag = 1;
    }
}

bool CMABens::NaListaMarcada(const RegBemCompleto& registro) const
{
    const std::string codigo = TextoMABens(registro.CodBem);
    if (std::find(m_codigosMarcados.begin(), m_codigosMarcados.end(), codigo) == m_codigosMarcados.end())
        return false;
    const unsigned base = vocabulario::TipoValor(registro.Tipo);
    const std::uint8_t* flag = vocabulario::FlagTipoValor(m_parametros, base);
    const char marca = vocabulario::MarcaTipoValor(m_parametros, base);
    return !((!flag || *flag == 0) && (marca == 's' || marca == '\0'));
}

bool CMABens::PassaBens(WORD filial)
{
    const DCP_REL_PARAMETROS& p = m_parametros;
    const bool marcadas = p.cLstaBensComVS == 's' || p.cLstaBensComVS == 'x';
    const bool comPeriodo = p.datinit != 0 || p.datfimt != 0;
    for (std::size_t posicao = 0; posicao < m_bens.size(); ++posicao) {
        const RegBemCompleto& registro = m_bens[posicao];
        if (!BemSelecionado(registro.IdBem))
            continue;
        if (marcadas && !NaListaMarcada(registro))
            continue;
        m_bem = {};
        if (m_pCarga->VerificaCiap(registro, &m_bem) != 0)
            return false;
        if (p.cQuebrarBensPorFilial == 's' && m_bem.Filial != filial)
            continue;
        m_agregado = {};
        if (m_bem.IdPrincipal != 0) {
            hrUltimo = m_pBens->LeChave(m_bem.IdPrincipal, &m_agregado);
            if (hrUltimo != S_OK) {
                m_agregado = {};
                ErroBem(kErroAgregado, "ERRO a ler BEM Agregado! ->CodBem: %s Adicao: %u .", 555);
            }
        }
        const WORD aquisicao = m_bem.DataAquisicao;
        if (p.calcul && p.DT_CALCULO < DiaParaCompetencia(&aquisicao))
            continue;
        if ((p.reldat == 1 && (m_bem.Atributos & 0xC)) || (p.reldat == 5 && !(m_bem.Atributos & 0x4)) ||
            (p.reldat == 6 && !(m_bem.Atributos & 0x8)))
            continue;
        if (m_nPosicoesEspecies != 0 && !EspecieSelecionada(m_bem.Especie))
            continue;
        m_registroEspecie = {};
        if (m_bem.Especie != 0) {
            const HRESULT hr = m_especie.LeEspecie(m_bem.Especie, &m_registroEspecie);
            m_especie.VerificaErro(kFonteMABens, 589);
            if (hr != S_OK)
                ErroBem(kErroEspecie, "ESPECIE não cadastrada ou invalida! ->CodBem: %s Adicao: %u .", 595);
        }

        CalculaFimDepreciacao(posicao);
        if (!FiltraPeriodoBem(m_bem))
            continue;
        if (comPeriodo) {
            bool encontrou = false;
            const int resultado = TemTransacaoSelecionada(m_bem.IdBem, encontrou);
            if (resultado != 0)
                ErroBem(kErroTransacoes, "ERRO ao Localizar as transações! ->CodBem: %s Adicao: %u .", 616);
            if (!encontrou)
                continue;
        }
        if (p.bensdrep == 1 && !m_valores.empty()) {
            const RegValoresCalculados& v = m_valores[posicao];
            const std::int64_t soma = moeda::Soma(MoedaMABens(&v, 10), MoedaMABens(&v, 50));
            if (soma > 0 && soma > MoedaMABens(&v, 58))
                continue;
        }
        ImprimeBem(posicao);
    }
    return true;
}

void CMABens::CalculaFimDepreciacao(std::size_t posicao)
{
    WORD& fim = Memorias().Trabalho.W25;
    fim = 0;
    if (m_valores.empty())
        return;
    const RegValoresCalculados& v = m_valores[posicao];
    const std::int64_t divisor = MoedaMABens(&v, 114);
    if (divisor <= 0)
        return;
    // A tiny monthly amount gives a count far beyond any month: held within an int's reach
    // as on the asset card, the month then wraps as a 16-bit month number.
    const double meses = auxbens::MesesAteFimDepreciacao(MoedaMABens(&v, 18), MoedaMABens(&v, 82), divisor);
    const WORD mes = static_cast<WORD>(m_parametros.DT_CALCULO + static_cast<int>(meses));
    fim = DiaDoMesEmDma(31, &mes);
}

// ---- Composition of one asset ---------------------------------------------------------------

void CMABens::ImprimeBem(std::size_t posicao)
{
    CMemorias& memorias = Memorias();
    const DCP_REL_PARAMETROS& p = m_parametros;

    // 1. Age in months: from the acquisition to the last day of the calculation month.
    const WORD ultimoDia = memorias.Trabalho.W9;
    const WORD aquisicao = m_bem.DataAquisicao;
    memorias.nMesesBem = static_cast<WORD>(DiaParaCompetencia(&ultimoDia) - DiaParaCompetencia(&aquisicao));

    // 2. Supplier.
    if (m_grupos.fornecedor && m_bem.Fornecedor != 0) {
        m_parceiro = {};
        m_parceiro.Registro.Codigo = m_bem.Fornecedor;
        if (!m_pFornecedor || m_pFornecedor->Le(&m_parceiro, 0) != 0)
            ErroBem(113, "FORNECEDOR não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 678);
    }

    // 3. The records of the listing and the asset's Plano Patrimonial account.
    m_registro494 = {};
    m_registro576 = {};
    m_contaPatrimonial = {};
    if ((hrUltimo = LeContaPatrimonial(m_bem.ContaPatrimonial, &m_contaPatrimonial)) != S_OK)
        ErroBem(114, "Conta CP não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 695);
    const DWORD atributosConta = m_contaPatrimonial.Atributos;

    // 4. The four cached lookups.
    if (m_bem.ContaPatrimonial != m_ultimaConta) {
        m_ultimaConta = m_bem.ContaPatrimonial;
        m_cacheConta = {};
        const DWORD id = m_contaPatrimonial.IdContaContabil;
        if ((hrUltimo = LeContaContabil(id, &m_cacheConta)) != S_OK && id != 0)
            ErroBem(115, "Conta QK não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 710);
    }
    memorias.SetContaDestino(&m_cacheConta);
    if (m_bem.ContaPatrimonialInclusao != m_ultimaContaInclusao) {
        m_ultimaContaInclusao = m_bem.ContaPatrimonialInclusao;
        m_cacheContaInclusao = {};
        RegContaPatrimonial inclusao{};
        if ((hrUltimo = LeContaPatrimonial(m_bem.ContaPatrimonialInclusao, &inclusao)) != S_OK)
            ErroBem(116, "Conta CP Inclusao não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 725);
        const DWORD id = inclusao.IdContaContabil;
        if ((hrUltimo = LeContaContabil(id, &m_cacheContaInclusao)) != S_OK && id != 0)
            ErroBem(117, "Conta QK Inclusao não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 733);
    }
    memorias.SetContaOrigem(&m_cacheContaInclusao);
    if (m_bem.ContaGerencial != m_ultimaGerencial) {
        m_ultimaGerencial = m_bem.ContaGerencial;
        m_cacheGerencial = {};
        m_cacheParalelaGerencial = {};
        const DWORD id = m_bem.ContaGerencial;
        if ((hrUltimo = LeContaGerencial(id, &m_cacheGerencial)) != S_OK && id != 0)
            ErroBem(118, "GERENCIAL não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 746);
        if ((hrUltimo = LeParalelaGerencial(id, &m_cacheParalelaGerencial)) != S_OK)
            ErroBem(318, "Descrição Paralela ->GERENCIAL não cadastrada! ->CodBem: %s Adicao: %u .", 754);
    }
    memorias.SetDescricaoParalelaGerencial(&m_cacheParalelaGerencial);
    memorias.SetGerencialDestino(&m_cacheGerencial);
    if (m_bem.ContaGerencialInclusao != m_ultimaGerencialInclusao) {
        m_ultimaGerencialInclusao = m_bem.ContaGerencialInclusao;
        m_cacheGerencialInclusao = {};
        const DWORD id = m_bem.ContaGerencialInclusao;
        if ((hrUltimo = LeContaGerencial(id, &m_cacheGerencialInclusao)) != S_OK && id != 0)
            ErroBem(119, "GERENCIAL Inclusao não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 771);
    }
    memorias.SetGerencialOrigem(&m_cacheGerencialInclusao);

    // 5, 6. Plant and location.
    if (m_grupos.planta) {
        m_planta = {};
        if ((hrUltimo = LePlantaLida(m_bem.Planta, &m_planta)) != S_OK)
            ErroBem(120, "PLANTA não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 785);
    }
    if (m_grupos.local) {
        m_local = {};
        if ((hrUltimo = LeLocalLido(m_bem.Local, &m_local)) != S_OK)
            ErroBem(121, "LOCAL não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 797);
    }

    // 7. Accounting account (the account lookup keeps the location's number 121).
    if (m_grupos.conta) {
        m_contaPatrimonial = {};
        if ((hrUltimo = LeContaPatrimonial(m_bem.ContaPatrimonial, &m_contaPatrimonial)) != S_OK)
            ErroBem(121, "Conta CP não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 809);
        const DWORD id = m_contaPatrimonial.IdContaContabil;
        m_contaContabil = {};
        if ((hrUltimo = LeContaContabil(id, &m_contaContabil)) != S_OK)
            ErroBem(122, "Conta QK não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 818);
        m_paralelaContabil = {};
        // 16021 is the server's "found".
        hrUltimo = LeParalelaContabil(id, &m_paralelaContabil);
        if (hrUltimo != S_OK && hrUltimo != 16021)
            ErroBem(124, "Conta Paralela QK não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 827);
    }

    // 8. Managerial account.
    if (m_grupos.gerencial) {
        const DWORD id = m_bem.ContaGerencial;
        m_contaGerencial = {};
        if ((hrUltimo = LeContaGerencial(id, &m_contaGerencial)) != S_OK && id != 0)
            ErroBem(125, "GERENCIAL não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 839);
        m_paralelaGerencial = {};
        if ((hrUltimo = LeParalelaGerencial(id, &m_paralelaGerencial)) != S_OK)
            ErroBem(319, "Descrição Paralela ->GERENCIAL não cadastrada! ->CodBem: %s Adicao: %u .", 847);
        memorias.SetDescricaoParalelaGerencial(&m_paralelaGerencial);
    }

    // 9. Listing record.
    if (m_grupos.registro494) {
        const unsigned natureza = vocabulario::NaturezaBem(m_bem.Atributos, atributosConta);
        CopiaMABens(m_registro494.TipoValor, vocabulario::TextoTipoValor(vocabulario::TipoValor(m_bem.Tipo)));
        CopiaMABens(m_registro494.TipoBem, vocabulario::TextoTipoBem(vocabulario::TipoBem(m_bem.Tipo)),
              vocabulario::kLarguraTexto);
        CopiaMABens(m_registro494.Vinculo, vocabulario::TextoVinculoBem(vocabulario::VinculoBem(m_bem.Vinculo)),
              vocabulario::kLarguraTexto);
        CopiaMABens(m_registro494.Natureza, vocabulario::TextoNatureza1(natureza));
        ComoeRegistro494();
    }

    // 10. Values (every run).
    ComoeValores(posicao);

    // 11. Branch codes in place of the branch numbers.
    m_bem.Filial = CodigoFilial(m_bem.Filial);
    m_bem.SegundaFilial = CodigoFilial(m_bem.SegundaFilial);

    // 12, 13. Values into the variables; the history.
    memorias.SetRegistro576(&m_registro576);
    memorias.SetTexto(&AreaTrabalho::W14, "");
    memorias.SetTexto(&AreaTrabalho::W12, "");
    if (m_bem.Historico != 0)
        LeHistorico();

    // 14. The aggregate's text.
    memorias.SetTexto(&AreaTrabalho::W1, TextoMABens(m_agregado.CodBem).c_str());

    // 15. The used groups.
    if (m_grupos.bem)
        memorias.SetBem(&m_bem);
    if (m_grupos.planta)
        memorias.SetPlanta(&m_planta);
    if (m_grupos.local) {
        memorias.SetLocal(&m_local);
        m_requerente = {};
        m_pRequerentes->LeRequerente(m_local.IdRequerente, &m_requerente);
        memorias.SetRequerente(&m_requerente);
    }
    if (m_grupos.conta) {
        memorias.Trabalho.W19 = m_contaPatrimonial.Taxa1;
        memorias.Trabalho.W20 = m_contaPatrimonial.Taxa2;
        memorias.SetConta(&m_contaContabil);
        memorias.SetContaParalela(&m_paralelaContabil);
    }
    if (m_grupos.gerencial)
        memorias.SetContaGerencial(&m_contaGerencial);
    if (m_grupos.especie)
        memorias.SetEspecie(&m_registroEspecie);
    if (m_grupos.registro494)
        memorias.SetRegistro494(&m_registro494);
    if (m_grupos.fornecedor)
        memorias.SetFornecedor(&m_parceiro);
    if (m_grupos.mes)
        LeRegistro144(m_bem);

    // 16. Band 1.
    m_impressao.SetGravaPaginas(true);
    m_impressao.ImprimeFaixa(kFaixaBemMABens, true, false, false, 0);

    // 17. Extra texts (band 22).
    if (m_pTextos && !m_pTextos->Imprime(m_bem.ChaveTextos))
        ErroBem(0, "Problema ao imprimir informações extras do bem! ->CodBem: %s Adicao: %u .", 1085);

    // 18. Special rates (band 21).
    m_taxas.SetBem(m_bem);
    m_taxas.ListaTaxas(p.DT_CALCULO, m_listaTaxas);
    for (const TaxaEspecialDatada& taxa : m_listaTaxas.entradas) {
        memorias.SetRegistro18(&taxa);
        m_impressao.ImprimeFaixa(kFaixaTaxa, true, false, false, 0);
    }

    // 19. Transactions.
    if (p.datinit != 0 || p.datfimt != 0) {
        if (ImprimeTransacoesPeriodo(m_bem.IdBem) != 0)
            ErroBem(0, "Problema ao Ler Transacoes ! ->CodBem: %s Adicao: %u .", 1107);
    } else if (ImprimeTodasTransacoes(m_bem.IdBem) != 0) {
        ErroBem(0, "Problema ao Ler Transacoes ! ->CodBem: %s Adicao: %u .", 1117);
    }
}

void CMABens::ComoeRegistro494()
{
    // The species description from its 50th character on is blanked, then trailing blanks go.
    std::string especie = TextoMABens(m_registroEspecie.Descricao);
    if (especie.size() > 49)
        especie.resize(49);
    especie = SemBrancosFinaisMABens(especie);
    CopiaMABens(m_registro494.Descricao, especie + " " + TextoMABens(m_bem.Descricao));
    CopiaMABens(m_registro494.Codigo,
          SemBrancosFinaisMABens(TextoMABens(m_registroEspecie.Codigo)) + "-" + TextoMABens(m_bem.CodBem));
    CopiaMABens(m_registro494.PisCofins, CBemPisCofins::TextoIndicadorCredito(&m_bem));
}

void CMABens::ComoeValores(std::size_t posicao)
{
    CalculaIndices();
    const bool calculado = m_parametros.calcul == 1 && posicao < m_valores.size();
    const RegValoresCalculados* v = calculado ? &m_valores[posicao] : nullptr;
    for (const OrigemValor& o : kOrigens) {
        std::int64_t valor = 0;
        if (v)
            valor = MoedaMABens(v, o.calculado);
        else if (o.proprio != kZeroMABens)
            valor = MoedaMABens(&m_bem, o.proprio);
        m_registro576.Valores[ValorEm(o.destino)].int64 = valor;
    }
    auto& valores = m_registro576.Valores;
    valores[ValorEm(104)].int64 = moeda::Soma(valores[0].int64, valores[ValorEm(16)].int64);
    valores[ValorEm(112)].int64 = moeda::Subtrai(valores[ValorEm(104)].int64, valores[ValorEm(24)].int64);
    m_registro576.IndiceFinal = m_indiceFinal;
    m_registro576.IndiceInicial = m_indiceInicial;
    m_registro576.IndiceMes = m_indiceMes;
    m_registro576.Valor568.int64 = v ? MoedaMABens(v, 422) : 0;
}

void CMABens::LeHistorico()
{
    CMemorias& memorias = Memorias();
    RegHistorico historico{};
    if ((hrUltimo = LeHistoricoLido(m_bem.Historico, &historico)) != S_OK) {
        historico = {};
        CopiaMABens(historico.Texto, "Histórico não cadastrado");
        CopiaMABens(historico.Var2152, "00000");
        CopiaMABens(historico.Var2154, "00000");
        CopiaMABens(historico.TextoCurto, "00000");
    }
    const std::string modelo = TextoMABens(historico.Texto);
    const std::string linhas = TextoMABens(m_bem.Complemento, kComplementoHistoricoMABens);
    char expandido[sizeof memorias.Trabalho.W14]{};
    ExpandeTextoRelatorio(modelo.c_str(), linhas.c_str(), expandido);
    memorias.SetTexto(&AreaTrabalho::W14, expandido);
    memorias.SetTexto(&AreaTrabalho::W12, TextoMABens(historico.TextoCurto).c_str());
}

WORD CMABens::CodigoFilial(WORD filial) const
{
    if (filial >= 1 && filial <= m_tabelaFiliais.size())
        return m_tabelaFiliais[filial - 1].Codigo;
    return filial;
}

// ---- Index values ------------------------------------------------------------------------------

bool CMABens::CalculaIndices()
{
    // The values are the calculation month's, the same for every asset: once read, kept for
    // the run.
    if (m_indicesLidos)
        return true;
    const WORD mes = m_parametros.DT_CALCULO;
    const WORD primeiro = DiaDoMesEmDma(1, &mes);
    const WORD ultimo = DiaDoMesEmDma(31, &mes);
    RegIndiceMes periodo{};
    if (m_pIndices)
        m_indicesLidos = m_pIndices->LeIndicePeriodo(primeiro, ultimo, &periodo) == S_OK;
    m_indiceMes = periodo.Indice;

    if (primeiro > kDia30Set1994)
        m_indiceInicial = ValorIndice(primeiro);
    else if (mes == kJaneiro1989)
        m_indiceInicial.int64 = kUm;
    else
        m_indiceInicial = ValorIndice(static_cast<WORD>(primeiro - 1));

    if (ultimo >= kDia30Set1994)
        m_indiceFinal = ValorIndice(static_cast<WORD>(ultimo + 1));
    else if (mes == kJaneiro1989)
        m_indiceFinal.int64 = kUm;
    else
        m_indiceFinal = ValorIndice(ultimo);

    if (m_indiceMes.int64 < 0)
        m_indiceMes = m_indiceFinal;
    return true;
}

CY CMABens::ValorIndice(WORD dia)
{
    CY valor{};
    if (dia > kDia31Dez1995) {
        valor.int64 = kUfirFixa;
        return valor;
    }
    if (!m_pIndices)
        return valor;
    WORD primeiro = 0;
    m_pIndices->PrimeiroDia(&primeiro);
    DWORD encontrado = 0;
    m_pIndices->Posiciona(static_cast<LONG>(dia) - static_cast<LONG>(primeiro) + 1, &encontrado);
    m_pIndices->LeValor(&valor);
    return valor;
}

bool CMABens::LeRegistro144(const RegBem& bem)
{
    Registro144 registro{};
    const HRESULT hr = m_pValores->LeMes(bem.IdBem, m_parametros.DT_CALCULO, &registro);
    if (hr < 0 || hr == 1)
        return false;
    Memorias().SetRegistro144(&registro);
    return true;
}

// ---- Transaction lines -------------------------------------------------------------------------

HRESULT CMABens::ImprimeTransacao(RegTransacao& transacao, std::int32_t faixa)
{
    CMemorias& memorias = Memorias();
    // The derived amounts: +404 takes +420 first.
    transacao.Valores[kValor404].int64 = moeda::Soma(transacao.Valores[kValor404].int64, transacao.Valores[kValor420].int64);
    const std::int64_t base = moeda::Soma(transacao.Montantes[0].int64, transacao.Valores[0].int64);
    memorias.cyValoresTransacao[4].int64 = base;
    memorias.cyValoresTransacao[5].int64 = moeda::Subtrai(base, transacao.Valores[kValor404].int64);

    if (transacao.Historico != 0) {
        RegHistorico historico{};
        const HRESULT hr = LeHistoricoLido(transacao.Historico, &historico);
        if (hr != S_OK)
            return hr;
        const std::string linhas = TextoMABens(transacao.Complemento, kComplementoHistoricoMABens);
        char expandido[sizeof memorias.Trabalho.W15]{};
        ExpandeTextoRelatorio(TextoMABens(historico.Texto).c_str(), linhas.c_str(), expandido);
        memorias.SetTexto(&AreaTrabalho::W15, expandido);
        memorias.SetTexto(&AreaTrabalho::W13, TextoMABens(historico.TextoCurto).c_str());
        transacao.FilialOrigem = CodigoFilialEmpresa(transacao.FilialOrigem);
        transacao.FilialDestino = CodigoFilialEmpresa(transacao.FilialDestino);
    } else {
        memorias.SetTexto(&AreaTrabalho::W15, TextoMABens(transacao.Complemento).c_str());
    }
    memorias.SetTransacao(&transacao);
    m_impressao.SetGravaPaginas(true);
    m_impressao.ImprimeFaixa(faixa, true, false, false, 0);
    transacao = {};
    memorias.SetTexto(&AreaTrabalho::W13, "");
    memorias.SetTexto(&AreaTrabalho::W15, "");
    return S_OK;
}

WORD CMABens::CodigoFilialEmpresa(WORD filial)
{
    // The branch's company record gives the code printed in place of its number; a record
    // that cannot be read keeps the number.
    WORD codigo = filial;
    m_codigosFilial.LeAcertos(filial, &codigo, [&](WORD* lido) -> HRESULT {
        auto empresa = std::make_unique<RegEmpresa>();
        if (!m_pFilial)
            return E_POINTER;
        const HRESULT hr = m_pFilial->LeEmpresa(filial, empresa.get(), 1);
        if (hr < 0)
            return hr;
        *lido = empresa->CodigoFilial;
        return S_OK;
    });
    return codigo;
}

HRESULT CMABens::LeTransferenciaPeriodo(const RegTransacao& t)
{
    CMemorias& memorias = Memorias();
    HRESULT hr;
    RegContaPatrimonial conta{};
    RegContaPlano plano{};
    if ((hr = m_pPlanoPatrimonial->LeConta(t.ContaPatrimonialOrigem, &conta)) != S_OK)
        return hr;
    if ((hr = m_pPlanoContabil->LeConta(conta.IdContaContabil, &plano)) != S_OK)
        return hr;
    memorias.SetContaOrigem(&plano);
    conta = {};
    plano = {};
    if ((hr = m_pPlanoPatrimonial->LeConta(t.ContaPatrimonialDestino, &conta)) != S_OK)
        return hr;
    if ((hr = m_pPlanoContabil->LeConta(conta.IdContaContabil, &plano)) != S_OK)
        return hr;
    memorias.SetContaDestino(&plano);
    plano = {};
    if ((hr = m_pPlanoGerencial->LeConta(t.ContaGerencialOrigem, &plano)) != S_OK && t.ContaGerencialOrigem != 0)
        return hr;
    memorias.SetGerencialOrigem(&plano);
    RegContaParalela paralela{};
    m_pPlanoGerencial->LeContaParalela(t.ContaGerencialOrigem, &paralela);
    memorias.SetDescricaoParalelaGerencial(&paralela);
    plano = {};
    if ((hr = m_pPlanoGerencial->LeConta(t.ContaGerencialDestino, &plano)) != S_OK && t.ContaGerencialDestino != 0)
        return hr;
    memorias.SetGerencialDestino(&plano);
    ItemPlantaLocal item{};
    if ((hr = m_pPlantas->LePlanta(t.PlantaOrigem, &item)) != S_OK && t.PlantaOrigem != 0)
        return hr;
    memorias.SetPlantaOrigem(&item);
    item = {};
    if ((hr = m_pPlantas->LePlanta(t.PlantaDestino, &item)) != S_OK && t.PlantaDestino != 0)
        return hr;
    memorias.SetPlantaDestino(&item);
    item = {};
    if ((hr = m_pLocais->LeLocal(t.LocalOrigem, &item)) != S_OK)
        return hr;
    memorias.SetLocalOrigem(&item);
    item = {};
    if ((hr = m_pLocais->LeLocal(t.LocalDestino, &item)) != S_OK && t.LocalDestino != 0)
        return hr;
    memorias.SetLocalDestino(&item);
    memorias.SetTexto(&AreaTrabalho::W3, vocabulario::TextoTipoTransacao(vocabulario::kTransferencia));
    return S_OK;
}

int CMABens::ImprimeTransacoesPeriodo(DWORD idBem)
{
    DWORD quantidade = 0;
    DWORD reservado = 0;
    HRESULT hr = m_pTransacoes->QuantidadeDoBem(idBem, &quantidade, &reservado);
    if (hr != S_OK)
        return hr;
    if (quantidade == 0)
        return 0;
    std::vector<DWORD> ids(std::min(quantidade, kMaximoTransacoesMABens));
    if ((hr = m_pTransacoes->LeIds(static_cast<DWORD>(ids.size()), ids.data())) != S_OK)
        return hr;
    for (const DWORD id : ids) {
        RegTransacao transacao{};
        if ((hr = m_pTransacoes->LeTransacao(id, &transacao)) != S_OK)
            return hr;
        if (transacao.Data < m_parametros.datinit || transacao.Data > m_parametros.datfimt)
            continue;
        const unsigned tipo = vocabulario::TipoTransacao(transacao.Atributos);
        if (!vocabulario::TipoTransacaoSelecionado(m_parametros, tipo))
            continue;
        if (const char* texto = vocabulario::TextoTipoTransacao(tipo))
            Memorias().SetTexto(&AreaTrabalho::W3, texto);
        if (tipo == vocabulario::kTransferencia) {
            if ((hr = LeTransferenciaPeriodo(transacao)) != S_OK)
                return hr;
            if (!vocabulario::TransferenciaSelecionada(m_parametros, transacao.Atributos))
                continue;
        }
        if ((hr = ImprimeTransacao(transacao, kFaixaTransacaoPeriodo)) != S_OK)
            return hr;
    }
    return 0;
}

HRESULT CMABens::LeContaPatrimonial(DWORD id, RegContaPatrimonial* conta)
{
    return m_contasPatrimoniais.LeAcertos(id, conta, [&](RegContaPatrimonial* lida) {
        return m_pPlanoPatrimonial->LeConta(id, lida);
    });
}

HRESULT CMABens::LeContaContabil(DWORD id, RegContaPlano* conta)
{
    return m_contasContabeis.LeAcertos(id, conta, [&](RegContaPlano* lida) { return m_pPlanoContabil->LeConta(id, lida); });
}

HRESULT CMABens::LeContaGerencial(DWORD id, RegContaPlano* conta)
{
    return m_contasGerenciais.LeAcertos(id, conta,
                                        [&](RegContaPlano* lida) { return m_pPlanoGerencial->LeConta(id, lida); });
}

HRESULT CMABens::LeParalelaGerencial(DWORD id, RegContaParalela* conta)
{
    return m_paralelasGerenciais.LeAcertos(
        id, conta, [&](RegContaParalela* lida) { return m_pPlanoGerencial->LeContaParalela(id, lida); });
}

HRESULT CMABens::LeParalelaContabil(DWORD id, RegContaParalela* conta)
{
    // 16021 is the server's "found".
    return m_paralelasContabeis.LeAcertos(
        id, conta, [&](RegContaParalela* lida) { return m_pPlanoContabil->LeContaParalela(id, lida); }, 16021);
}

HRESULT CMABens::LeHistoricoLido(DWORD codigo, RegHistorico* historico)
{
    return m_historicos.LeAcertos(codigo, historico, [&](RegHistorico* lido) {
        return m_pHistoricos->LeHistorico(static_cast<WORD>(codigo), lido);
    });
}

HRESULT CMABens::LePlantaLida(DWORD id, ItemPlantaLocal* item)
{
    return m_plantasLidas.LeAcertos(id, item, [&](ItemPlantaLocal* lido) { return m_pPlantas->LePlanta(id, lido); });
}

HRESULT CMABens::LeLocalLido(DWORD id, ItemPlantaLocal* item)
{
    return m_locaisLidos.LeAcertos(id, item, [&](ItemPlantaLocal* lido) { return m_pLocais->LeLocal(id, lido); });
}

int CMABens::LeTransferenciaTodas(const RegTransacao& t)
{
    CMemorias& memorias = Memorias();
    struct Falha {
        const char* texto;
        std::int32_t codigo;
        std::int32_t linha;
        int resultado;
    };
    const auto falha = [&](const Falha& f) {
        ErroBem(0, f.texto, f.linha, f.codigo);
        return f.resultado;
    };
    RegContaPatrimonial conta{};
    RegContaPlano plano{};
    if (t.ContaPatrimonialOrigem != 0) {
        if ((hrUltimo = LeContaPatrimonial(t.ContaPatrimonialOrigem, &conta)) != S_OK)
            return falha({"TRANSAÇÕES-Conta CP da ADM Patrimonial não cadastradas ! ->CodBem: %s Adicao: %u .", 2605,
                          2908, 2605});
        if (conta.IdContaContabil != 0 &&
            (hrUltimo = LeContaContabil(conta.IdContaContabil, &plano)) != S_OK)
            return falha({"TRANSAÇÕES-Conta QK não cadastradas ! ->CodBem: %s Adicao: %u .", 2606, 2917, 2606});
    }
    memorias.SetContaOrigem(&plano);
    conta = {};
    plano = {};
    if (t.ContaPatrimonialDestino != 0) {
        if ((hrUltimo = LeContaPatrimonial(t.ContaPatrimonialDestino, &conta)) != S_OK)
            return falha({"TRANSAÇÕES-Conta CP DESTINO da ADM Patrimonial não cadastradas ! ->CodBem: %s Adicao: %u .",
                          2607, 2929, 2607});
        if (conta.IdContaContabil != 0 &&
            (hrUltimo = LeContaContabil(conta.IdContaContabil, &plano)) != S_OK)
            return falha({"TRANSAÇÕES-Conta QK DESTINO não cadastradas ! ->CodBem: %s Adicao: %u .", 2608, 2939, 2608});
    }
    memorias.SetContaDestino(&plano);
    plano = {};
    if (t.ContaGerencialOrigem != 0 && (hrUltimo = LeContaGerencial(t.ContaGerencialOrigem, &plano)) != S_OK)
        return falha({"TRANSAÇÕES-Gerencial não cadastradas ! ->CodBem: %s Adicao: %u .", 2609, 2951, 2009});
    memorias.SetGerencialOrigem(&plano);
    plano = {};
    if (t.ContaGerencialDestino != 0 &&
        (hrUltimo = LeContaGerencial(t.ContaGerencialDestino, &plano)) != S_OK)
        return falha({"TRANSAÇÕES-Gerencial DESTINO não cadastradas ! ->CodBem: %s Adicao: %u .", 2610, 2963, 2010});
    memorias.SetGerencialDestino(&plano);
    ItemPlantaLocal item{};
    if (t.PlantaOrigem != 0 && (hrUltimo = LePlantaLida(t.PlantaOrigem, &item)) != S_OK)
        return falha({"TRANSAÇÕES-PLANTA não cadastradas ! ->CodBem: %s Adicao: %u .", 2611, 2977, 2011});
    memorias.SetPlantaOrigem(&item);
    item = {};
    if (t.PlantaDestino != 0 && (hrUltimo = LePlantaLida(t.PlantaDestino, &item)) != S_OK)
        return falha({"TRANSAÇÕES-PLANTA DESTINO não cadastradas ! ->CodBem: %s Adicao: %u .", 2612, 2989, 2012});
    memorias.SetPlantaDestino(&item);
    item = {};
    if (t.LocalOrigem != 0 && (hrUltimo = LeLocalLido(t.LocalOrigem, &item)) != S_OK)
        return falha({"TRANSAÇÕES-LOCAL não cadastradas ! ->CodBem: %s Adicao: %u .", 2613, 3001, 2013});
    memorias.SetLocalOrigem(&item);
    item = {};
    // The hook code 2611 of the destination location is the system's own (not 2614).
    if (t.LocalDestino != 0 && (hrUltimo = LeLocalLido(t.LocalDestino, &item)) != S_OK)
        return falha({"TRANSAÇÕES-LOCAL DESTINO não cadastradas ! ->CodBem: %s Adicao: %u .", 2611, 3012, 2014});
    memorias.SetLocalDestino(&item);
    memorias.SetTexto(&AreaTrabalho::W3, vocabulario::TextoTipoTransacao(vocabulario::kTransferencia));
    return 0;
}

int CMABens::ImprimeTodasTransacoes(DWORD idBem)
{
    DWORD quantidade = 0;
    DWORD reservado = 0;
    const HRESULT hr = m_pTransacoes->QuantidadeDoBem(idBem, &quantidade, &reservado);
    if (quantidade == 0)
        return 0;
    if (hr != S_OK) {
        ErroBem(0, "Problema ao Ler Transacoes ! ->CodBem: %s Adicao: %u .", 2826, 2601);
        return 2601;
    }
    std::vector<DWORD> ids(std::min(quantidade, kMaximoTransacoesMABens));
    if (m_pTransacoes->LeIds(static_cast<DWORD>(ids.size()), ids.data()) != S_OK) {
        ErroBem(0, "Problema ao Buscar Transacoes ! ->CodBem: %s Adicao: %u .", 2840, 2603);
        return 2603;
    }
    for (const DWORD id : ids) {
        RegTransacao transacao{};
        if (m_pTransacoes->LeTransacao(id, &transacao) != S_OK) {
            // The asset's remaining transactions stay unprinted.
            ErroBem(0, "Problema ao Buscar Transacoes ! ->CodBem: %s Adicao: %u .", 2866, 2604);
            return 2604;
        }
        const unsigned tipo = vocabulario::TipoTransacao(transacao.Atributos);
        // A kind without a text leaves the kind variable as it was.
        if (const char* texto = vocabulario::TextoTipoTransacao(tipo))
            Memorias().SetTexto(&AreaTrabalho::W3, texto);
        if (tipo == vocabulario::kTransferencia) {
            if (const int falha = LeTransferenciaTodas(transacao); falha != 0)
                return falha;
        }
        if (ImprimeTransacao(transacao, kFaixaTransacao) != S_OK) {
            ErroBem(0, "TRANSAÇÕES - Historico não cadastradas ! ->CodBem: %s Adicao: %u .", 3049, 2015);
            return 2015;
        }
    }
    return 0;
}

// ---- The run of method 22 -------------------------------------------------------------------

bool CMABens::ImprimeSimples()
{
    m_contexto.nFaixasTitulo = kFaixasTituloMABens;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }
    const DEF_PARAMETROS_DIALOGO& dialogo = m_contexto.rParametros;
    m_empresa = TextoMABens(dialogo.sEmpresa);
    m_usuario = dialogo.hUsuario;
    m_secao = dialogo.nSecao;
    if (!Conecta(m_empresa, m_usuario, m_secao))
        return false;
    m_taxas.Inicializa(m_empresa, m_usuario, m_secao);
    MarcaGrupos();

    const DCP_REL_PARAMETROS& p = m_parametros;
    m_pBens->IniciaSelecao();
    RegFiltroBens filtro{};
    filtro.BasesValor = (p.valori ? 0x10000000u : 0) | (p.lautec ? 0x40000000u : 0) | (p.decret ? 0x80000000u : 0) |
                        (p.adicao ? 0x20000000u : 0);
    filtro.Situacao = (p.coresp ? 0x1u : 0) | (p.debito ? 0x2u : 0) | (p.credito ? 0x4u : 0) |
                      (p.BensAtivos != 0 ? 0x40u : 0);
    filtro.Opcoes = p.vlrsoc ? 1u : 0;
    m_pBens->DefineFiltro(&filtro);
    BlocoOrdemBens ordem{};
    std::memcpy(ordem.Chaves, p.mParam_Sort, 14 * sizeof(WORD));
    m_pBens->DefineOrdem(ordem);

    RegConsultaBens consulta{};
    consulta.TipoConsulta = 33;
    consulta.Selecao = 29;
    consulta.Qualificador = 0;
    consulta.Campo228 = 1;
    consulta.BemInicial = p.BEM_INI;
    consulta.BemFinal = p.BEM_FIM;
    consulta.EspecieInicial = p.ESP_INI;
    consulta.EspecieFinal = p.ESP_FIM;
    consulta.TipoPessoa = m_pesquisa.TIPO_PESSOA;
    consulta.CredPisCofins = m_pesquisa.CRED_PIS_COFINS;
    const bool comPeriodo = p.datinit != 0 || p.datfimt != 0;

    for (const WORD filial : m_filiais) {
        consulta.Filial = filial;
        DWORD n = 0;
        m_pBens->QuantidadeConsulta(&consulta, &n);
        if (n == 0)
            continue;
        m_pesquisa.ATIVARFILIAIS = 1;
        if (p.pesquisa) {
            n = 0;
            m_pBens->QuantidadePesquisa(&m_pesquisa, &n);
        }
        std::vector<DWORD> ids(std::min(n, kMaximoTransacoesMABens));
        m_pBens->LeIdsSelecao(static_cast<DWORD>(ids.size()), ids.data());
        m_valores.clear();
        if (p.calcul == 1 && !ids.empty()) {
            m_valores.assign(ids.size(), RegValoresCalculados{});
            const WORD mes = p.DT_CALCULO;
            std::vector<DWORD> copia = ids;
            m_pValores->LeValoresLista(static_cast<DWORD>(copia.size()), &mes, m_valores.data(), 4, copia.data(),
                                       copia.front(), copia.back());
        }
        if (m_grupos.fornecedor && !m_pFornecedor) {
            m_pFornecedor = std::make_unique<CQKCFRT>();
            m_pFornecedor->Abre(m_empresa.c_str(), m_usuario, static_cast<DWORD>(m_secao));
        }

        std::string anterior;
        Registro576 acumulador{};
        bool aceito = false;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (!BemSelecionado(ids[i]))
                continue;
            m_bem = {};
            m_registro494 = {};
            m_pBens->LeBem(ids[i], &m_bem);
            m_agregado = {};
            if (m_bem.IdPrincipal != 0)
                m_pBens->LeChave(m_bem.IdPrincipal, &m_agregado);
            const WORD aquisicao = m_bem.DataAquisicao;
            if (p.calcul && p.DT_CALCULO < DiaParaCompetencia(&aquisicao))
                continue;
            if (!FiltraPeriodoBem(m_bem))
                continue;
            if (comPeriodo) {
                bool encontrou = false;
                if (TemTransacaoSelecionada(m_bem.IdBem, encontrou) != 0)
                    return false;
            }
            // As in the general listing, only with the calculated values read.
            if (p.bensdrep == 1 && p.calcul == 1 && i < m_valores.size()) {
                const RegValoresCalculados& v = m_valores[i];
                const std::int64_t soma = moeda::Soma(MoedaMABens(&v, 10), MoedaMABens(&v, 50));
                if (soma > 0 && soma > MoedaMABens(&v, 58))
                    continue;
            }

            // Consecutive records of one code make one line.
            const std::string codigo = TextoMABens(m_bem.CodBem);
            if (anterior.empty()) {
                anterior = codigo;
            } else if (anterior != codigo) {
                Memorias().SetRegistro576(&acumulador);
                acumulador = {};
                m_impressao.SetGravaPaginas(true);
                m_impressao.ImprimeFaixa(kFaixaBemMABens, true, false, false, 0);
                anterior = codigo;
            }
            aceito = true;
            const WORD ultimoDia = Memorias().Trabalho.W9;
            Memorias().nMesesBem = static_cast<WORD>(DiaParaCompetencia(&ultimoDia) - DiaParaCompetencia(&aquisicao));

            if (m_bem.Tipo < 256) {
                if ((p.reldat == 1 && (m_bem.Atributos & 0xC)) || (p.reldat == 5 && !(m_bem.Atributos & 0x4)) ||
                    (p.reldat == 6 && !(m_bem.Atributos & 0x8)))
                    continue;
                if (m_nPosicoesEspecies != 0 && !EspecieSelecionada(m_bem.Especie))
                    continue;
                m_registroEspecie = {};
                if (m_bem.Especie != 0) {
                    m_especie.LeEspecie(m_bem.Especie, &m_registroEspecie);
                    m_especie.VerificaErro(kFonteMABens, 2370);
                }
                if (!ComoeSimples())
                    return false;
                if (comPeriodo && ImprimeTransacoesPeriodo(m_bem.IdBem) != 0)
                    return false;
            }
            Acumula(acumulador, i);
        }
        if (aceito) {
            Memorias().SetRegistro576(&acumulador);
            m_impressao.SetGravaPaginas(true);
            m_impressao.ImprimeFaixa(kFaixaBemMABens, true, false, false, 0);
        }
    }

    m_impressao.SetGravaPaginas(true);
    m_impressao.ImprimeFaixa(kFaixaFilial, true, false, false, 0);
    m_impressao.ImprimeFaixa(kFaixaFinalMABens, true, false, false, 0);
    Desconecta();
    m_impressao.Finaliza();
    return true;
}

void CMABens::Acumula(Registro576& acumulador, std::size_t posicao) const
{
    const bool calculado = m_parametros.calcul == 1 && posicao < m_valores.size();
    const RegValoresCalculados* v = calculado ? &m_valores[posicao] : nullptr;
    auto& valores = acumulador.Valores;
    for (const OrigemValor& o : kOrigens) {
        if (v)
            valores[ValorEm(o.destino)].int64 = moeda::Soma(valores[ValorEm(o.destino)].int64, MoedaMABens(v, o.calculado));
        else if (o.proprio != kZeroMABens)
            valores[ValorEm(o.destino)].int64 = moeda::Soma(valores[ValorEm(o.destino)].int64, MoedaMABens(&m_bem, o.proprio));
    }
    if (v)
        acumulador.Valor568.int64 = moeda::Soma(acumulador.Valor568.int64, MoedaMABens(v, 422));
    valores[ValorEm(104)].int64 = moeda::Soma(valores[0].int64, valores[ValorEm(16)].int64);
    valores[ValorEm(112)].int64 = moeda::Subtrai(valores[ValorEm(104)].int64, valores[ValorEm(24)].int64);
}

bool CMABens::ComoeSimples()
{
    CMemorias& memorias = Memorias();
    if (m_grupos.fornecedor) {
        m_parceiro = {};
        m_parceiro.Registro.Codigo = m_bem.Fornecedor;
        if (m_pFornecedor)
            m_pFornecedor->Le(&m_parceiro, 0);
    }

    // The accounts of the transfer variables, read for every record.
    m_contaPatrimonial = {};
    hrUltimo = m_pPlanoPatrimonial->LeConta(m_bem.ContaPatrimonial, &m_contaPatrimonial);
    const DWORD atributosConta = m_contaPatrimonial.Atributos;
    RegContaPlano conta{};
    hrUltimo = m_pPlanoContabil->LeConta(m_contaPatrimonial.IdContaContabil, &conta);
    memorias.SetContaDestino(&conta);
    RegContaPatrimonial inclusao{};
    hrUltimo = m_pPlanoPatrimonial->LeConta(m_bem.ContaPatrimonialInclusao, &inclusao);
    conta = {};
    hrUltimo = m_pPlanoContabil->LeConta(inclusao.IdContaContabil, &conta);
    memorias.SetContaOrigem(&conta);
    conta = {};
    hrUltimo = m_pPlanoGerencial->LeConta(m_bem.ContaGerencial, &conta);
    RegContaParalela paralela{};
    if ((hrUltimo = m_pPlanoGerencial->LeContaParalela(m_bem.ContaGerencial, &paralela)) != S_OK)
        ErroBem(320, "Descrição Paralela ->GERENCIAL não cadastrada! ->CodBem: %s Adicao: %u .", 2399);
    memorias.SetDescricaoParalelaGerencial(&paralela);
    memorias.SetGerencialDestino(&conta);
    conta = {};
    hrUltimo = m_pPlanoGerencial->LeConta(m_bem.ContaGerencialInclusao, &conta);
    memorias.SetGerencialOrigem(&conta);

    if (m_grupos.planta) {
        m_planta = {};
        hrUltimo = m_pPlantas->LePlanta(m_bem.Planta, &m_planta);
    }
    if (m_grupos.local) {
        m_local = {};
        hrUltimo = m_pLocais->LeLocal(m_bem.Local, &m_local);
    }
    if (m_grupos.conta) {
        m_contaPatrimonial = {};
        hrUltimo = m_pPlanoPatrimonial->LeConta(m_bem.ContaPatrimonial, &m_contaPatrimonial);
        m_contaContabil = {};
        hrUltimo = m_pPlanoContabil->LeConta(m_contaPatrimonial.IdContaContabil, &m_contaContabil);
    }
    if (m_grupos.gerencial) {
        m_contaGerencial = {};
        if ((hrUltimo = m_pPlanoGerencial->LeConta(m_bem.ContaGerencial, &m_contaGerencial)) != S_OK)
            ErroBem(322, "GERENCIAL não cadastrada! ->CodBem: %s Adicao: %u .", 2433);
        m_paralelaGerencial = {};
        if ((hrUltimo = m_pPlanoGerencial->LeContaParalela(m_bem.ContaGerencial, &m_paralelaGerencial)) != S_OK)
            ErroBem(321, "Descrição Paralela ->GERENCIAL não cadastrada! ->CodBem: %s Adicao: %u .", 2442);
        memorias.SetDescricaoParalelaGerencial(&m_paralelaGerencial);
    }
    if (m_grupos.empresa) {
        RegEmpresa empresa{};
        if (m_pFilial->LeEmpresa(m_bem.Filial, &empresa, 1) < 0) {
            nErroRelatorio = kErroEmpresa;
            return false;
        }
        memorias.SetEmpresa(&empresa);
        BSTR nome = nullptr;
        if (m_pFilial->LeTextoFilial(m_bem.Filial, &nome, 0) < 0) {
            nErroRelatorio = kErroTextoFilial;
            return false;
        }
        memorias.SetTextoFilial(qk::BstrToLatin1(nome).c_str());
        SysFreeString(nome);
    }
    if (m_grupos.registro494) {
        const unsigned natureza = vocabulario::NaturezaBem(m_bem.Atributos, atributosConta);
        CopiaMABens(m_registro494.TipoValor, vocabulario::TextoTipoValor(0));
        CopiaMABens(m_registro494.TipoBem, vocabulario::TextoTipoBem(vocabulario::TipoBem(m_bem.Tipo)),
              vocabulario::kLarguraTexto);
        CopiaMABens(m_registro494.Vinculo, vocabulario::TextoVinculoBem(vocabulario::VinculoBem(m_bem.Vinculo)),
              vocabulario::kLarguraTexto);
        CopiaMABens(m_registro494.Natureza, vocabulario::TextoNatureza2(natureza));
        ComoeRegistro494();
    }
    m_bem.Filial = CodigoFilial(m_bem.Filial);
    m_bem.SegundaFilial = CodigoFilial(m_bem.SegundaFilial);

    // History: read also for code 0; a failed read leaves empty texts.
    RegHistorico historico{};
    if (m_pHistoricos->LeHistorico(m_bem.Historico, &historico) != S_OK)
        historico = {};
    const std::string linhas = TextoMABens(m_bem.Complemento, kComplementoHistoricoMABens);
    char expandido[sizeof memorias.Trabalho.W14]{};
    ExpandeTextoRelatorio(TextoMABens(historico.Texto).c_str(), linhas.c_str(), expandido);
    memorias.SetTexto(&AreaTrabalho::W14, expandido);
    memorias.SetTexto(&AreaTrabalho::W12, TextoMABens(historico.TextoCurto).c_str());
    memorias.SetTexto(&AreaTrabalho::W1, TextoMABens(m_agregado.CodBem).c_str());

    if (m_grupos.bem)
        memorias.SetBem(&m_bem);
    if (m_grupos.planta)
        memorias.SetPlanta(&m_planta);
    if (m_grupos.local) {
        memorias.SetLocal(&m_local);
        m_requerente = {};
        m_pRequerentes->LeRequerente(m_local.IdRequerente, &m_requerente);
        memorias.SetRequerente(&m_requerente);
    }
    if (m_grupos.conta)
        memorias.SetConta(&m_contaContabil);
    if (m_grupos.gerencial)
        memorias.SetContaGerencial(&m_contaGerencial);
    if (m_grupos.especie)
        memorias.SetEspecie(&m_registroEspecie);
    if (m_grupos.registro494)
        memorias.SetRegistro494(&m_registro494);
    if (m_grupos.fornecedor)
        memorias.SetFornecedor(&m_parceiro);
    if (m_grupos.mes)
        LeRegistro144(m_bem);
    return true;
}
