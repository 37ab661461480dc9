#include "ZTCPGeradorS/reports/niveis/MAPPlanoBemNivel.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/LayoutADR.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/niveis/NiveisPlano.h"
#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"
#include "framework/Arredonda.h"
#include "framework/DiaMesAno.h"
#include "framework/TextoRelatorio.h"
#include "platform/com/CreateServer.h"
#include "platform/com/TaskMemory.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr const char* kFonteMAPPlanoBemNivel = "MAPPlanoBemNivel";

// Texts of the lookups that fail.
constexpr const char* kTextoContaPatrimonial =
    "Conta da Adm Plano Patrimonial não encontrado ! ->CodBem: %s Adicao: %u .";
constexpr const char* kTextoContaQK = "Conta QK não encontrado ! ->CodBem: %s Adicao: %u .";
constexpr const char* kTextoGerencial = "Gerencial não encontrado ! ->CodBem: %s Adicao: %u .";
constexpr const char* kTextoParalelaMAPPlanoBemNivel =
    "Conta Paralela QK não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .";

// A text field that may fill its array without a terminator.
std::string TextoMAPPlanoBemNivel(const char* campo, std::size_t largura)
{
    return {campo, strnlen(campo, largura)};
}

template <std::size_t N>
std::string TextoMAPPlanoBemNivel(const char (&campo)[N])
{
    return TextoMAPPlanoBemNivel(campo, N);
}

std::string SemBrancosFinaisMAPPlanoBemNivel(std::string texto)
{
    texto.erase(texto.find_last_not_of(' ') + 1);
    return texto;
}

// A text into a fixed field, cut to `maximo` characters and the field less its NUL.
template <std::size_t N>
void CopiaTextoMAPPlanoBemNivel(char (&campo)[N], const std::string& texto, std::size_t maximo = N - 1)
{
    std::memset(campo, 0, N);
    std::memcpy(campo, texto.data(), std::min({texto.size(), maximo, N - 1}));
}

using planobem::Natureza;

// Money at a byte offset of a record.
std::int64_t MoedaMAPPlanoBemNivel(const void* registro, std::size_t posicao)
{
    std::int64_t valor = 0;
    std::memcpy(&valor, static_cast<const unsigned char*>(registro) + posicao, sizeof valor);
    return valor;
}

std::int64_t SomaMAPPlanoBemNivel(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t OpostoMAPPlanoBemNivel(std::int64_t a)
{
    return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a));
}

using planobem::RegTextos494;
using planobem::TextoTipoBem;
using planobem::TextoTipoValor;
using planobem::TextoVinculo;

// The sources of values 1 to 13 (Part of the values): offsets in the calculated values
// (calcul 1) and in the asset record (any other calcul); 0 = the value is 0.
struct FonteValor {
    std::size_t calculado;
    std::size_t bem;
};
constexpr FonteValor kFontesValores[13] = {
    {10, 794}, {18, 802}, {50, 810}, {58, 818}, {66, 826}, {114, 0}, {82, 834},
    {122, 842}, {130, 850}, {90, 0}, {98, 0}, {106, 0}, {138, 0},
};

// The credit values of the monthly record, in the order of line fields 43 to 49.
constexpr std::size_t kCreditos[7] = {8, 16, 54, 36, 62, 44, 0};

// Fields of the monthly record cleared for an asset credited through its depreciation with
// its own or its account's special rates.
struct CampoMes {
    std::size_t posicao;
    std::size_t largura;
};
constexpr CampoMes kCamposLimpos[] = {{32, 2}, {34, 2}, {36, 8}, {44, 8}, {52, 2}, {54, 8},
                                      {62, 8}, {70, 2}, {72, 8}, {80, 8}, {88, 2}};

// Bit 22 of the asset's flags: it has a transfer (kind 11).
constexpr DWORD kBitTransferido = 1u << 22;
constexpr DWORD kBitTaxasProprias = 1u << 23;
constexpr WORD kSemPisCofins = 0xFFFF;
constexpr WORD kCreditoPelaDepreciacao = 0;

}   // namespace

CMAPPlanoBemNivel::CMAPPlanoBemNivel() = default;

CMAPPlanoBemNivel::~CMAPPlanoBemNivel()
{
    m_registrosLista.clear();
    m_pCargaBens.reset();
    m_idsBens.clear();
    m_valoresCalculados.clear();
    m_bensDaConta.clear();
    m_interfaces.Finaliza();
    m_txEspecial.Libera();
    m_pSpedPisCofins.reset();
    m_pListaMovimentos.reset();
    m_pPropriedades.Release();
}

// ---- The runs -------------------------------------------------------------------------------

std::int32_t CMAPPlanoBemNivel::ImprimeContabil()
{
    return ImprimeLista();
}

std::int32_t CMAPPlanoBemNivel::ImprimeContabilAgrupado()
{
    return ImprimeAgrupado();
}

std::int32_t CMAPPlanoBemNivel::ImprimeGerencial()
{
    return ImprimeLista();
}

std::int32_t CMAPPlanoBemNivel::ImprimeGerencialAgrupado()
{
    return ImprimeAgrupado();
}

// ---- Set-up ---------------------------------------------------------------------------------

void CMAPPlanoBemNivel::Reporta(std::int16_t numero, const char* texto, int linha, const RegBem* bem)
{
    const RegBem& atual = bem ? *bem : m_bemAtual;
    nErroRelatorio = numero;
    std::memset(m_sErro, 0, sizeof m_sErro);
    std::snprintf(m_sErro, sizeof m_sErro, texto, TextoMAPPlanoBemNivel(atual.CodBem).c_str(), static_cast<unsigned>(atual.Adicao));
    m_impressao.GravaErro(numero, hrUltimo, m_sErro, linha, kFonteMAPPlanoBemNivel);
}

bool CMAPPlanoBemNivel::ConectaPropriedades()
{
    m_pServerInfo = nullptr;
    return SUCCEEDED(qk::com::CreateServer(CLSID_ServidorPropriedades, m_pPropriedades, m_pServerInfo));
}

bool CMAPPlanoBemNivel::EspecieSelecionada(WORD codigo) const
{
    if (!m_pPosicoesEspecies)
        return false;
    for (std::uint32_t i = 0; i < m_nPosicoesEspecies; ++i)
        if (m_pPosicoesEspecies[i].nPosicao == codigo)
            return true;
    return false;
}

void CMAPPlanoBemNivel::PreparaConsulta()
{
    m_interfaces.MarcaGruposDeCampos();
    if (Contabil()) {
        if (m_nPosicoes == 0)
            m_interfaces.CarregaContasCP();
        else
            m_interfaces.CarregaContasCPSelecionadas(m_nPosicoes);
    } else {
        if (m_nPosicoes == 0)
            m_interfaces.CarregaGerenciais();
        else
            m_interfaces.CarregaGerenciaisSelecionados(m_nPosicoes);
    }

    // The asset server's filter: the value bases asked for (bits 28 to 31), special
    // correction (32), debit and credit assets (33, 34, always), active assets only (38);
    // the corporate value in bit 0 of the second word.
    std::uint64_t filtro = 0;
    if (m_parametros.valori)
        filtro |= std::uint64_t{1} << 28;
    if (m_parametros.adicao)
        filtro |= std::uint64_t{1} << 29;
    if (m_parametros.lautec)
        filtro |= std::uint64_t{1} << 30;
    if (m_parametros.decret)
        filtro |= std::uint64_t{1} << 31;
    if (m_parametros.coresp)
        filtro |= std::uint64_t{1} << 32;
    filtro |= std::uint64_t{1} << 33;
    filtro |= std::uint64_t{1} << 34;
    if (m_parametros.BensAtivos != 0)
        filtro |= std::uint64_t{1} << 38;
    m_filtroBens = {filtro, m_parametros.vlrsoc ? std::uint64_t{1} : 0};
    RegFiltroBens registro{};
    static_assert(sizeof registro == sizeof m_filtroBens);
    std::memcpy(&registro, m_filtroBens.data(), sizeof registro);
    if (IBens* bens = m_interfaces.Bens())
        hrUltimo = bens->DefineFiltro(&registro);

    m_ordemCarga = ORDEM_CHAVES_USUARIO;

    // The twelve sort keys, the word of trans_saida and trans_entrada, Nivel, then 0.
    static_assert(offsetof(DCP_REL_PARAMETROS, Nivel) - offsetof(DCP_REL_PARAMETROS, mParam_Sort) == 13 * 2);
    m_ordem = {};
    std::memcpy(m_ordem.data(), &m_parametros.mParam_Sort, 14 * sizeof(WORD));
    BlocoOrdemBens ordem{};
    std::copy(m_ordem.begin(), m_ordem.end(), ordem.Chaves);
    if (IBens* bens = m_interfaces.Bens())
        hrUltimo = bens->DefineOrdem(ordem);
}

bool CMAPPlanoBemNivel::CriaCargaBens(int* erro)
{
    *erro = 0;
    m_pCargaBens = std::make_unique<CCargaBens>();
    m_interfaces.Pesquisa().CHAVE_SORT = m_ordemCarga;
    const DEF_PARAMETROS_DIALOGO& dialogo = Contexto().rParametros;
    const std::string empresa = TextoMAPPlanoBemNivel(dialogo.sEmpresa);
    m_pCargaBens->Conecta(erro, empresa.c_str(), dialogo.hUsuario, dialogo.nSecao, m_parametros,
                          &m_interfaces.Pesquisa(), m_filtroBens.data());

    // The month: DT_CALCULO, else datfimt's (a month number as sent, or a day's month),
    // else the properties' reference month.
    WORD mes = m_parametros.DT_CALCULO;
    if (mes == 0 && m_parametros.datfimt != 0)
        mes = m_parametros.datfimt <= 9999 ? m_parametros.datfimt : DmaParaMa(m_parametros.datfimt);
    if (mes == 0)
        mes = m_propriedades.MesReferencia;
    m_pCargaBens->SetDataCalculo(mes);
    m_pCargaBens->SetOpcao(m_parametros.BensAtivos == 0 ? 1 : 0);

    std::vector<DWORD> ids;
    for (const ItemConta& conta : m_interfaces.TabelaContas())
        ids.push_back(conta.PosicaoCP);
    if (!ids.empty())
        m_pCargaBens->SetPonteiros(1, static_cast<DWORD>(ids.size()), ids.data());
    ids.clear();
    for (const ItemConta& conta : m_interfaces.TabelaGerenciais())
        ids.push_back(conta.Id);
    if (!ids.empty())
        m_pCargaBens->SetPonteiros(3, static_cast<DWORD>(ids.size()), ids.data());
    if (m_pPosicoesEspecies && m_nPosicoesEspecies != 0) {
        ids.assign(m_nPosicoesEspecies, 0);
        for (std::uint32_t i = 0; i < m_nPosicoesEspecies; ++i)
            ids[i] = m_pPosicoesEspecies[i].nPosicao;
        m_pCargaBens->SetPonteiros(6, static_cast<DWORD>(ids.size()), ids.data());
    }
    return true;
}

CMAPPlanoBemNivel::Preparo CMAPPlanoBemNivel::PreparaExecucao(bool agrupado)
{
    const bool contabil = Contabil();
    CInterfaces& d = m_interfaces;
    d.SetParametros(m_parametros);
    d.Pesquisa() = m_pesquisa;
    d.SetDataCalculo(m_dataCalculo);

    // 1. The data layer's servers.
    if (!d.ConectaHistorico() || !d.ConectaPlanoContabil() || !d.ConectaPlanoGerencial() || !d.ConectaFilial() ||
        !d.ConectaPermissoes() || !d.ConectaPlantas() || !d.ConectaLocais() || !d.ConectaPlanoPatrimonial() ||
        !d.ConectaBens() || !d.ConectaEspecie() || !d.ConectaCalculos() || !d.ConectaTransacoes())
        return Preparo::Falhou;
    if (!agrupado && contabil && d.Transacoes())
        d.Transacoes()->PreparaResumos();
    // The grouped runs show the requesters of the locations too: they connect that server as
    // well, but have no use for the properties.
    if (!d.ConectaFornecedor() || !d.ConectaRequerentes() || !d.CarregaFiliais() ||
        (!agrupado && !ConectaPropriedades()))
        return Preparo::Falhou;

    // 2. The positions are the data layer's selection.
    m_idsSelecionados.clear();
    if (m_pPosicoes)
        for (std::uint32_t i = 0; i < m_nPosicoes; ++i)
            m_idsSelecionados.push_back(m_pPosicoes[i].nPosicao);
    if (contabil)
        d.SetContasCPSelecionadas(m_idsSelecionados.data(), m_idsSelecionados.size());
    else
        d.SetGerenciaisSelecionados(m_idsSelecionados.data(), m_idsSelecionados.size());
    if (m_idsSelecionados.size() < m_nPosicoes)
        m_nPosicoes = static_cast<std::uint32_t>(m_idsSelecionados.size());

    // 3. The captions of bands 1 and 2 head each page.
    DEF_CONTEXTO_RELATORIO contexto = Contexto();
    contexto.nFaixasTitulo = 2;
    d.SetContexto(contexto);
    m_impressao.SetContexto(contexto);
    if (!m_impressao.Inicia(true))
        return Preparo::Falhou;
    d.SetImpressao(&m_impressao);

    // 4.
    PreparaConsulta();

    // 5. The readings of the asset chart and of the assets: the plain accounting run wants 0
    // exactly, the others any success.
    const bool exato = contabil && !agrupado;
    const HRESULT leitura = d.PlanoPatrimonial()->AbreLeitura();
    hrUltimo = leitura;
    if (exato ? leitura != S_OK : FAILED(leitura))
        return Preparo::Falhou;
    const HRESULT selecao = d.Bens()->IniciaSelecao();
    hrUltimo = selecao;
    if (exato ? selecao != S_OK : FAILED(selecao))
        return Preparo::Falhou;

    // 6. Properties (not in the grouped runs): the managerial run needs both calls.
    const DEF_PARAMETROS_DIALOGO& dialogo = Contexto().rParametros;
    const qk::Bstr empresa(std::string_view(TextoMAPPlanoBemNivel(dialogo.sEmpresa)));
    if (!agrupado && contabil) {
        hrUltimo = m_pPropriedades->Abre(empresa, dialogo.hUsuario, dialogo.nSecao);
        hrUltimo = m_pPropriedades->LePropriedades(&m_propriedades);
    } else if (!agrupado) {
        hrUltimo = m_pPropriedades->LePropriedades(&m_propriedades);
        if (FAILED(hrUltimo))
            return Preparo::Falhou;
        hrUltimo = m_pPropriedades->Abre(empresa, dialogo.hUsuario, dialogo.nSecao);
        if (FAILED(hrUltimo))
            return Preparo::Falhou;
    }

    // 7. The level stack: the "*a" flags are the first and the third option byte; the
    // third makes title levels print their headers.
    m_opcoes = {m_flagsA[0], 0, m_flagsA[1]};
    m_filaNiveis.nTipoPlano = m_modo;
    m_filaNiveis.nOpcaoLayout1 = static_cast<std::int16_t>(m_opcoes[0] | (m_opcoes[1] << 8));
    m_filaNiveis.nOpcaoLayout2 = m_opcoes[2];
    m_filaNiveis.nLinhasTotal = m_impressao.UltimaLinhaFaixa(FAIXA_TOTAL_NIVEL);

    // The grouped runs group the records of a code: the asset server sorts by code alone.
    if (agrupado) {
        m_ordem = {};
        m_ordem[0] = 1;
        BlocoOrdemBens ordem{};
        std::copy(m_ordem.begin(), m_ordem.end(), ordem.Chaves);
        hrUltimo = d.Bens()->DefineOrdem(ordem);
    }

    // 8. Special rates: the rates object holds its servers for the run and lets them go at
    // its end. The grouped runs go on without them.
    if (!m_txEspecial.Inicializa(std::string(TextoMAPPlanoBemNivel(dialogo.sEmpresa)), dialogo.hUsuario, dialogo.nSecao) && !agrupado)
        return Preparo::Falhou;

    // 9. The layout: variable 2130, the values, the PIS/COFINS credit bands (the grouped runs
    // use only the values).
    bool pisCofins = false;
    m_usaVariavel2130 = 0;
    m_usaValores = false;
    for (std::int32_t i = 0; Contexto().pCampos && i < Contexto().nCampos; ++i) {
        const DEF_CAMPO_RELATORIO& campo = Contexto().pCampos[i];
        if (campo.nCodigo == 2130 && !agrupado)
            m_usaVariavel2130 = 1;
        if (campo.nCodigo >= 1070 && campo.nCodigo <= 1099)
            m_usaValores = true;
        if (!pisCofins && !agrupado && (campo.nFaixa == FAIXA_PIS_COFINS_1 || campo.nFaixa == FAIXA_PIS_COFINS_2))
            pisCofins = true;
    }
    if (pisCofins)
        return Preparo::PisCofins;

    // 10. The loader.
    int erro = 0;
    CriaCargaBens(&erro);
    m_resultadoCarga = erro;
    if (erro != 0)
        return Preparo::Falhou;

    // 11. The load: its failure is the report's, with the loader's text and code.
    m_registrosLista.clear();
    DWORD quantidade = 0;
    m_pCargaBens->CarregaBens(&erro, &quantidade);
    m_resultadoCarga = erro;
    if (erro != 0) {
        char texto[CCargaBens::TAM_MENSAGEM]{};
        m_pCargaBens->GetMensagemErro(texto);
        CMemorias& memorias = Memorias();
        std::snprintf(memorias.sMsgErro, sizeof memorias.sMsgErro, "%s", texto);
        nErroRelatorio = static_cast<std::int16_t>(erro);
        return Preparo::Falhou;
    }
    m_quantidadeCarregada = quantidade;
    return Preparo::Bens;
}

bool CMAPPlanoBemNivel::TerminaExecucao(bool faixa7, bool agrupado)
{
    if (faixa7)
        m_impressao.ImprimeFaixa(FAIXA_FIM_LISTA, true, false, false, 0);
    while (m_filaNiveis.Quantidade() > 0)
        m_filaNiveis.ImprimeTotais(m_impressao, Contexto(), FAIXA_TOTAL_NIVEL, m_parametros.Nivel != 0);
    const HRESULT fecha = m_interfaces.Bens() ? m_interfaces.Bens()->Fecha() : S_OK;
    hrUltimo = fecha;
    if (agrupado) {
        m_idsBens.clear();
        m_valoresCalculados.clear();
        m_impressao.Finaliza();
        return true;
    }
    if (Contabil()) {
        if (m_interfaces.Transacoes())
            hrUltimo = m_interfaces.Transacoes()->EncerraResumos();
        if (fecha != S_OK)
            return false;
    }
    m_idsBens.clear();
    m_valoresCalculados.clear();
    m_impressao.ImprimeFaixa(FAIXA_FIM, true, false, false, 0);
    m_impressao.Finaliza();
    m_pPropriedades.Release();
    return true;
}

DWORD CMAPPlanoBemNivel::CarregaBensDaConta(BYTE tipo, std::int32_t indice)
{
    m_idsBens.clear();
    const auto tabela = tipo == 1 ? m_interfaces.TabelaContas() : m_interfaces.TabelaGerenciais();
    if (indice < 0 || static_cast<std::size_t>(indice) >= tabela.size() || !m_pCargaBens)
        return 0;
    const ItemConta& conta = tabela[static_cast<std::size_t>(indice)];
    m_idContaAtual = Contabil() ? conta.PosicaoCP : conta.Id;

    DWORD n = m_pCargaBens->ContaPorChave(tipo, m_idContaAtual);
    m_registrosLista.clear();
    if (n == 0)
        return 0;
    m_registrosLista.assign(n, RegBemCompleto{});
    if (!m_pCargaBens->BuscaPorChave(tipo, m_idContaAtual, static_cast<int>(n), m_registrosLista.data()))
        return 0;

    IBens* bens = m_interfaces.Bens();
    hrUltimo = bens->Prepara(m_servidorBensIniciado ? 0 : 1);
    m_servidorBensIniciado = 1;

    m_idsBens.resize(n);
    m_bensDaConta.assign(n, RegBem{});
    for (DWORD i = 0; i < n; ++i) {
        std::memcpy(&m_idsBens[i], &m_registrosLista[i], sizeof(DWORD));
        // An asset whose record the server did not build is listed from a zeroed one.
        m_pCargaBens->VerificaCiap(m_registrosLista[i], &m_bensDaConta[i]);
    }

    // Fully-depreciated filter: the calculated values of the account's assets are read only
    // for it, and kept for the values. The list records stay as filed: the break keys come
    // from the first of them.
    m_valoresCalculados.clear();
    if (m_parametros.calcul == 1 && m_usaValores && m_interfaces.Calculos()) {
        m_valoresCalculados.assign(n, RegValoresCalculados{});
        const WORD mes = m_parametros.DT_CALCULO;
        hrUltimo = m_interfaces.Calculos()->LeValoresLista(n, &mes, m_valoresCalculados.data(), 4, m_idsBens.data(),
                                                            m_idsBens.front(), m_idsBens.back());
        if (m_parametros.bensdrep == 1) {
            DWORD mantidos = 0;
            for (DWORD i = 0; i < n; ++i) {
                const RegValoresCalculados& v = m_valoresCalculados[i];
                const std::int64_t soma = SomaMAPPlanoBemNivel(MoedaMAPPlanoBemNivel(&v, 10), MoedaMAPPlanoBemNivel(&v, 50));
                if (soma > 0 && soma == MoedaMAPPlanoBemNivel(&v, 58)) {
                    m_valoresCalculados[mantidos] = v;
                    m_idsBens[mantidos] = m_idsBens[i];
                    ++mantidos;
                }
            }
            m_valoresCalculados.resize(mantidos);
            m_idsBens.resize(mantidos);
            m_bensDaConta.assign(mantidos, RegBem{});
            for (DWORD i = 0; i < mantidos; ++i)
                hrUltimo = bens->LeBemPorPosicao(m_idsBens[i], &m_bensDaConta[i]);
            n = mantidos;
        }
    }
    return n;
}

// ---- Level feeds ----------------------------------------------------------------------------

void CMAPPlanoBemNivel::FechaNiveis(const ItemConta& conta)
{
    planobem::FechaNiveis(m_filaNiveis, m_impressao, Contexto(), m_parametros.Nivel != 0, conta);
}

void CMAPPlanoBemNivel::EmpilhaTitulos(const ItemConta& conta, IPlanoQK* plano, float taxa, std::int16_t erro,
                                       const char* texto)
{
    planobem::EmpilhaTitulos(m_filaNiveis, conta.IdTitulo, taxa, m_parametros.Nivel, plano,
                             [&] { Reporta(erro, texto, __LINE__); });
}

void CMAPPlanoBemNivel::EmpilhaContaContabil(std::int32_t indice, float taxa)
{
    const auto tabela = m_interfaces.TabelaContas();
    if (indice < 0 || static_cast<std::size_t>(indice) >= tabela.size())
        return;
    const ItemConta& conta = tabela[static_cast<std::size_t>(indice)];
    FechaNiveis(conta);

    planobem::AbreConta(m_filaNiveis, conta, taxa);

    RegContaParalela paralela{};
    IPlanoQK* plano = m_interfaces.PlanoContabil();
    hrUltimo = plano ? plano->LeContaParalela(conta.Id, &paralela) : E_POINTER;
    Memorias().SetContaParalela(&paralela);

    EmpilhaTitulos(conta, plano, taxa, 327, "Conta QK Titulo não encontrado ! ->CodBem: %s Adicao: %u .");
    m_filaNiveis.ImprimeCabecalhos(m_impressao, Contexto(), FAIXA_CABECALHO);
}

void CMAPPlanoBemNivel::EmpilhaContaGerencial(std::int32_t indice)
{
    const auto tabela = m_interfaces.TabelaGerenciais();
    if (indice < 0 || static_cast<std::size_t>(indice) >= tabela.size())
        return;
    const ItemConta& conta = tabela[static_cast<std::size_t>(indice)];
    FechaNiveis(conta);

    planobem::AbreConta(m_filaNiveis, conta, 0.0f);

    IPlanoQK* plano = m_interfaces.PlanoGerencial();
    const auto paralela = [&] {
        hrUltimo = plano ? plano->LeContaParalela(conta.Id, &m_paralelaGerencial) : E_POINTER;
        Memorias().SetDescricaoParalelaGerencial(&m_paralelaGerencial);
    };
    paralela();
    EmpilhaTitulos(conta, plano, 0.0f, 326, "Gerencial Titulo não encontrado ! ->CodBem: %s Adicao: %u .");
    paralela();
    m_filaNiveis.ImprimeCabecalhos(m_impressao, Contexto(), FAIXA_CABECALHO);
}

// ---- The asset line -------------------------------------------------------------------------

static_assert(sizeof(Registro144) == CMemorias::TAM_REGISTRO144);

bool CMAPPlanoBemNivel::LeRegistroCalculoMes(const RegBem& bem)
{
    unsigned char registro[CMemorias::TAM_REGISTRO144]{};
    IValoresCalculados* calculos = m_interfaces.Calculos();
    hrUltimo = calculos ? calculos->LeMes(bem.IdBem, m_parametros.DT_CALCULO, reinterpret_cast<Registro144*>(registro)) : E_POINTER;
    const bool achou = !(FAILED(hrUltimo) || hrUltimo == S_FALSE);
    // An asset without its record shows none, never the previous asset's.
    if (!achou)
        std::memset(registro, 0, sizeof registro);
    Memorias().SetRegistro144(registro);
    return achou;
}

bool CMAPPlanoBemNivel::MontaLinhaBem(RegBem bem)
{
    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    const GruposDeCampos& grupos = d.Grupos();

    RegistroZEZUCompleto fornecedor{};
    RegContaPatrimonial contaPatrimonial{};
    RegContaPlano contaContabil{};
    RegContaPatrimonial inclusao{};
    RegContaPlano contaInclusao{};
    RegContaPlano gerencial{};
    RegContaPlano gerencialInclusao{};
    ItemPlantaLocal planta{};
    ItemPlantaLocal local{};
    RegRequerente requerente{};
    RegEspecie especie{};
    RegTextos494 textos{};
    RegHistorico historico{};
    ChaveBem extensao{};

    // The step that ends early still shows this asset's own record, and nothing of an earlier
    // asset in the variables of the steps that did not run.
    int passo = 0;
    const auto encerra = [&] {
        const ItemPlantaLocal vazio{};
        const RegContaPlano contaVazia{};
        if (passo < 3) {
            memorias.SetAtributosConta(&contaPatrimonial);
            memorias.Trabalho.W19 = 0;
            memorias.Trabalho.W20 = 0;
        }
        if (passo < 6)
            memorias.SetContaDestino(&contaVazia);
        if (passo < 7)
            memorias.SetContaOrigem(&contaVazia);
        if (passo < 8) {
            memorias.SetGerencialDestino(&contaVazia);
            const RegContaParalela paralelaVazia{};
            memorias.SetDescricaoParalelaGerencial(&paralelaVazia);
        }
        if (passo < 9)
            memorias.SetGerencialOrigem(&contaVazia);
        if (passo < 14) {
            const unsigned char mes[CMemorias::TAM_REGISTRO144]{};
            memorias.SetRegistro144(mes);
        }
        if (passo < 16) {
            memorias.SetTexto(&AreaTrabalho::W14, "");
            memorias.SetTexto(&AreaTrabalho::W12, "");
        }
        memorias.SetTexto(&AreaTrabalho::W1, "");
        memorias.SetBem(&bem);
        memorias.SetPlanta(&vazio);
        memorias.SetLocal(&vazio);
        const RegRequerente requerenteVazio{};
        memorias.SetRequerente(&requerenteVazio);
        memorias.SetConta(&contaVazia);
        memorias.SetContaGerencial(&contaVazia);
        const RegEspecie especieVazia{};
        memorias.SetEspecie(&especieVazia);
        const RegTextos494 textosVazios{};
        memorias.SetRegistro494(&textosVazios);
        memorias.SetFornecedor(&fornecedor);
        return false;
    };

    // 1. Business party.
    passo = 1;
    if (grupos.lFornecedor) {
        std::memcpy(reinterpret_cast<unsigned char*>(&fornecedor) + 96, &bem.Fornecedor, sizeof bem.Fornecedor);
        hrUltimo = d.Fornecedor().Le(&fornecedor, 0);
    }

    // 2, 3. The asset's Plano Patrimonial account.
    passo = 2;
    const DWORD idConta = Contabil() ? m_idContaAtual : bem.ContaPatrimonial;
    hrUltimo = d.PlanoPatrimonial() ? d.PlanoPatrimonial()->LeConta(idConta, &contaPatrimonial) : E_POINTER;
    if (FAILED(hrUltimo)) {
        Reporta(Contabil() ? 339 : 340, kTextoContaPatrimonial, __LINE__);
        return encerra();
    }
    passo = 3;
    memorias.SetAtributosConta(&contaPatrimonial);

    // 4. The rates: the asset's own, else the account's.
    memorias.Trabalho.W19 = bem.Taxa != 0 ? bem.Taxa : contaPatrimonial.Taxa1;
    memorias.Trabalho.W20 = bem.TaxaMoedaEstrangeira != 0 ? bem.TaxaMoedaEstrangeira : contaPatrimonial.Taxa2;

    // 5.
    const std::int32_t naturezaConta = Natureza(contaPatrimonial.Atributos);

    // 6. The accounting account of the Plano Patrimonial account.
    passo = 6;
    IPlanoQK* contabil = d.PlanoContabil();
    IPlanoQK* planoGerencial = d.PlanoGerencial();
    hrUltimo = contabil ? contabil->LeConta(contaPatrimonial.IdContaContabil, &contaContabil) : E_POINTER;
    if (FAILED(hrUltimo))
        Reporta(341, kTextoContaQK, __LINE__);
    memorias.SetContaDestino(&contaContabil);

    // 7. The inclusion accounts, only when the layout shows them.
    passo = 7;
    if (grupos.lGrupo1040 && bem.ContaPatrimonialInclusao > 0) {
        hrUltimo = d.PlanoPatrimonial()->LeConta(bem.ContaPatrimonialInclusao, &inclusao);
        if (FAILED(hrUltimo)) {
            Reporta(342, kTextoContaPatrimonial, __LINE__);
            return encerra();
        }
        hrUltimo = contabil ? contabil->LeConta(inclusao.IdContaContabil, &contaInclusao) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(343, kTextoContaQK, __LINE__);
        memorias.SetContaOrigem(&contaInclusao);
    }

    // The managerial parallel record: anything but 0 and 16021 is no record.
    const auto leParalela = [&](DWORD id) {
        hrUltimo = planoGerencial ? planoGerencial->LeContaParalela(id, &m_paralelaGerencial) : E_POINTER;
        if (hrUltimo != S_OK && hrUltimo != 16021)
            Reporta(366, kTextoParalelaMAPPlanoBemNivel, __LINE__, &bem);
    };

    // 8. The managerial account.
    passo = 8;
    if (bem.ContaGerencial > 0) {
        hrUltimo = planoGerencial ? planoGerencial->LeConta(bem.ContaGerencial, &gerencial) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(344, kTextoGerencial, __LINE__);
        memorias.SetGerencialDestino(&gerencial);
        leParalela(bem.ContaGerencial);
        memorias.SetDescricaoParalelaGerencial(&m_paralelaGerencial);
    }

    // 9. The managerial inclusion account.
    passo = 9;
    if (bem.ContaGerencialInclusao > 0) {
        hrUltimo = planoGerencial ? planoGerencial->LeConta(bem.ContaGerencialInclusao, &gerencialInclusao) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(345, "Gerencial Inclusão não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
        memorias.SetGerencialOrigem(&gerencialInclusao);
    }

    // 10, 11. Plant and location.
    passo = 10;
    if (grupos.lPlanta) {
        hrUltimo = d.Plantas() ? d.Plantas()->LePlanta(bem.Planta, &planta) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(346, "Planta não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
    }
    passo = 11;
    if (grupos.lLocal) {
        hrUltimo = d.Locais() ? d.Locais()->LeLocal(bem.Local, &local) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(347, "Local não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
    }

    // 12. The managerial account again, for its own variables.
    passo = 12;
    if (grupos.lContaGerencial) {
        hrUltimo = planoGerencial ? planoGerencial->LeConta(bem.ContaGerencial, &gerencial) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(349, kTextoGerencial, __LINE__);
        leParalela(bem.ContaGerencial);
        memorias.SetDescricaoParalelaGerencial(&m_paralelaGerencial);
    }

    // 13. The texts of variables 500 to 505.
    passo = 13;
    if (grupos.lGrupo500) {
        if (bem.Especie != 0) {
            d.Especie().LeEspecie(bem.Especie, &especie);
            d.Especie().VerificaErro(kFonteMAPPlanoBemNivel, __LINE__);
        }
        CopiaTextoMAPPlanoBemNivel(textos.TipoValor, TextoTipoValor(bem.Tipo >> 8));
        CopiaTextoMAPPlanoBemNivel(textos.TipoBem, TextoTipoBem(bem.Tipo & 0xFF), 15);
        CopiaTextoMAPPlanoBemNivel(textos.Vinculo, TextoVinculo(bem.Vinculo & 0xFF), 15);
        const std::int32_t naturezaBem = Natureza(bem.Atributos) != 0 ? Natureza(bem.Atributos) : naturezaConta;
        textos.Natureza[0] = naturezaBem == 2 ? 'D' : 'C';
        const std::string descricao = TextoMAPPlanoBemNivel(bem.Descricao);
        const std::string codigo = TextoMAPPlanoBemNivel(bem.CodBem);
        if (bem.Especie != 0) {
            CopiaTextoMAPPlanoBemNivel(textos.Descricao, SemBrancosFinaisMAPPlanoBemNivel(TextoMAPPlanoBemNivel(especie.Descricao)) + " " + descricao, 349);
            CopiaTextoMAPPlanoBemNivel(textos.Codigo, SemBrancosFinaisMAPPlanoBemNivel(TextoMAPPlanoBemNivel(especie.Codigo)) + "-" + codigo, 83);
        } else {
            CopiaTextoMAPPlanoBemNivel(textos.Descricao, descricao, 349);
            CopiaTextoMAPPlanoBemNivel(textos.Codigo, codigo, 83);
        }
    }

    // 14. The record of the calculation month, whatever the layout uses.
    passo = 14;
    LeRegistroCalculoMes(bem);

    // 15, 16. The history.
    passo = 15;
    memorias.SetTexto(&AreaTrabalho::W14, "");
    memorias.SetTexto(&AreaTrabalho::W12, "");
    passo = 16;
    if (bem.Historico != 0) {
        hrUltimo = d.Historicos() ? d.Historicos()->LeHistorico(bem.Historico, &historico) : E_POINTER;
        if (FAILED(hrUltimo))
            return encerra();
        const std::string linhas = TextoMAPPlanoBemNivel(bem.Complemento, 186);
        char expandido[256]{};
        ExpandeTextoRelatorio(TextoMAPPlanoBemNivel(historico.Texto).c_str(), linhas.c_str(), expandido, "", "", "", "");
        // The expansion is stored without its last character.
        std::string texto = TextoMAPPlanoBemNivel(expandido);
        if (!texto.empty())
            texto.pop_back();
        memorias.SetTexto(&AreaTrabalho::W14, texto.c_str());
        CopiaTextoMAPPlanoBemNivel(bem.Complemento, texto);
        char codigo[sizeof historico.TextoCurto + 1]{};
        std::memcpy(codigo, historico.TextoCurto, sizeof historico.TextoCurto);
        std::memcpy(memorias.Trabalho.W12, codigo, sizeof memorias.Trabalho.W12);
    } else {
        std::memset(bem.Complemento, 0, sizeof bem.Complemento);
    }

    // 17. The branch numbers shown: the code of the branch table's entry; a number without
    // an entry stays as stored.
    passo = 17;
    const auto filiais = d.TabelaFiliais();
    const auto trocaFilial = [&](WORD& filial) {
        if (filial != 0 && filial <= filiais.size())
            filial = filiais[filial - 1].Codigo;
    };
    trocaFilial(bem.Filial);
    trocaFilial(bem.SegundaFilial);

    // 18. The extension record's text.
    passo = 18;
    if (bem.IdPrincipal > 0) {
        hrUltimo = d.Bens() ? d.Bens()->LeChave(bem.IdPrincipal, &extensao) : E_POINTER;
        if (FAILED(hrUltimo))
            return encerra();
    }
    memorias.SetTexto(&AreaTrabalho::W1, TextoMAPPlanoBemNivel(extensao.CodBem).c_str());

    // 19 to 26. The records into the variables.
    passo = 19;
    if (grupos.lBem)
        memorias.SetBem(&bem);
    if (grupos.lPlanta)
        memorias.SetPlanta(&planta);
    if (grupos.lLocal) {
        memorias.SetLocal(&local);
        hrUltimo = d.ServidorRequerentes() ? d.ServidorRequerentes()->LeRequerente(local.IdRequerente, &requerente)
                                           : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(350, "Responsável não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
        memorias.SetRequerente(&requerente);
    }
    memorias.SetConta(&contaContabil);
    if (grupos.lContaGerencial)
        memorias.SetContaGerencial(&gerencial);
    if (grupos.lEspecie) {
        especie = {};
        if (bem.Especie != 0) {
            d.Especie().LeEspecie(bem.Especie, &especie);
            d.Especie().VerificaErro(kFonteMAPPlanoBemNivel, __LINE__);
        }
        memorias.SetEspecie(&especie);
    }
    if (grupos.lGrupo500)
        memorias.SetRegistro494(&textos);
    if (grupos.lFornecedor)
        memorias.SetFornecedor(&fornecedor);
    return true;
}

// ---- The values -----------------------------------------------------------------------------

void CMAPPlanoBemNivel::CalculaValoresBem(RegBem bem, std::int32_t posicao, std::int32_t naturezaConta,
                                          std::int32_t naturezaBem)
{
    if (!m_usaValores)
        return;
    CMemorias& memorias = Memorias();

    // 2. Values 1 to 13 from their source; the calculated values exist only for calcul 1.
    std::array<std::int64_t, CAMPOS_VALORES> linha{};
    const bool calculado = m_parametros.calcul == 1;
    const RegValoresCalculados* valores =
        calculado && posicao >= 0 && static_cast<std::size_t>(posicao) < m_valoresCalculados.size()
            ? &m_valoresCalculados[static_cast<std::size_t>(posicao)]
            : nullptr;
    for (std::size_t i = 0; i < std::size(kFontesValores); ++i) {
        const FonteValor& fonte = kFontesValores[i];
        if (calculado)
            linha[i] = valores ? MoedaMAPPlanoBemNivel(valores, fonte.calculado) : 0;
        else
            linha[i] = fonte.bem != 0 ? MoedaMAPPlanoBemNivel(&bem, fonte.bem) : 0;
    }

    // 3. The sign: negated when the natures differ (as they are: 1 and 3 differ); value 6
    // keeps its own.
    if (naturezaBem != naturezaConta)
        for (std::size_t i = 0; i < 13; ++i)
            if (i != 5)
                linha[i] = OpostoMAPPlanoBemNivel(linha[i]);

    // 4.
    linha[13] = SomaMAPPlanoBemNivel(linha[0], linha[2]);
    linha[14] = SomaMAPPlanoBemNivel(linha[13], OpostoMAPPlanoBemNivel(linha[3]));

    // 5, 6. The break group and the level node.
    NoNivel no{};
    for (std::size_t i = 0; i < 15; ++i)
        if (i != 5)
            m_acumulador[i] = SomaMAPPlanoBemNivel(m_acumulador[i], linha[i]);
    for (std::size_t i = 0; i < 8; ++i) {
        const std::int64_t proprio = MoedaMAPPlanoBemNivel(&bem, 794 + 8 * i);
        m_acumulador[15 + i] = SomaMAPPlanoBemNivel(m_acumulador[15 + i], proprio);
        no.Totais[14 + i] = proprio;
    }
    for (std::size_t i = 0; i < 5; ++i)
        no.Totais[i] = linha[i];
    for (std::size_t i = 0; i < 9; ++i)
        no.Totais[5 + i] = linha[6 + i];

    // 7. The PIS/COFINS credit of the calculation month.
    if (bem.IndicadorCredito != kSemPisCofins) {
        const WORD dia = memorias.Trabalho.W9;
        const WORD mes = DiaParaCompetencia(&dia);
        unsigned char registro[CMemorias::TAM_REGISTRO144]{};
        IValoresCalculados* calculos = m_interfaces.Calculos();
        hrUltimo = calculos ? calculos->LeMes(bem.IdBem, mes, reinterpret_cast<Registro144*>(registro)) : E_POINTER;
        if (FAILED(hrUltimo))
            std::memset(registro, 0, sizeof registro);
        if (bem.IndicadorCredito == kCreditoPelaDepreciacao &&
            (bem.Atributos & (kBitTaxasProprias | kBitTransferido)) != 0)
            for (const CampoMes& campo : kCamposLimpos)
                std::memset(registro + campo.posicao, 0, campo.largura);
        for (std::size_t i = 0; i < std::size(kCreditos); ++i) {
            const std::int64_t credito = MoedaMAPPlanoBemNivel(registro, kCreditos[i]);
            linha[42 + i] = credito;
            no.Totais[38 + i] = credito;
            m_acumulador[42 + i] = SomaMAPPlanoBemNivel(m_acumulador[42 + i], credito);
        }
        if (m_interfaces.Grupos().lPisCofins)
            memorias.SetRegistro144(registro);
    }

    // 8, 9.
    m_filaNiveis.SomaTopo(no);
    memorias.SetRegistro576(linha.data());
}

// ---- The transactions of an asset -----------------------------------------------------------

namespace {

// Frees a summary array that the loader handed over in task memory.
struct LiberaTarefaMAPPlanoBemNivel {
    void operator()(RegTransacaoCompleto* p) const { CoTaskMemFree(p); }
};

using planobem::kMontantesTransacao;
static_assert(offsetof(RegTransacao, Montantes) == 324 && offsetof(RegTransacao, Valores) == 364);

void GravaMoedaMAPPlanoBemNivel(void* registro, std::size_t posicao, std::int64_t valor)
{
    std::memcpy(static_cast<unsigned char*>(registro) + posicao, &valor, sizeof valor);
}

using planobem::kRotulosMovimento;

// The transfer texts, by the first flag bit set: "Entrada" when the asset's field equals the
// transaction's destination.
struct TextoTransferenciaMAPPlanoBemNivel {
    DWORD bit;
    const char* entrada;
    const char* saida;
};
constexpr TextoTransferenciaMAPPlanoBemNivel kTransferenciasMAPPlanoBemNivel[] = {
    {0x400, "Entrada Transf. Gerencial", "Saída Transf. Gerencial"},
    {0x200, "Entrada Transf. Conta", "Saída Transf. Conta"},
    {0x40000, "Entrada Transf. Local", "Saída Transf. Local"},
    {0x20000, "Entrada Transf. Planta", "Saída Transf. Planta"},
    {0x10000, "Entrada Transf. Filial", "Saída Transf. Filial"},
};

}   // namespace

void CMAPPlanoBemNivel::ImprimeTransacoes(RegBem bem, std::int32_t sinal, DWORD idContaListada, DWORD /*idContaBem*/)
{
    const DCP_REL_PARAMETROS& p = m_parametros;
    if (p.datinit == 0 || !m_pCargaBens)
        return;
    DWORD quantidade = 0;
    RegTransacaoCompleto* bruto = nullptr;
    m_pCargaBens->BuscaTransacoes(bem.IdBem, &quantidade, &bruto);
    const std::unique_ptr<RegTransacaoCompleto, LiberaTarefaMAPPlanoBemNivel> resumos(bruto);
    if (quantidade == 0 || !resumos)
        return;

    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    for (DWORD i = 0; i < quantidade; ++i) {
        RegTransacao t{};
        m_pCargaBens->ChamaTransacoes47(&resumos.get()[i], &t);
        const unsigned tipo = (t.Atributos >> 1) & 0xFF;
        if (t.Data < p.datinit || t.Data > p.datfimt)
            continue;
        const char* texto = nullptr;
        switch (tipo) {
        case 5: texto = p.bembto ? "Baixa Total" : nullptr; break;
        case 6: texto = p.bembpa ? "Baixa Parcial" : nullptr; break;
        case 7: texto = p.bemvto ? "Venda Total" : nullptr; break;
        case 8: texto = p.bemvpa ? "Venda Parcial" : nullptr; break;
        case 9:
        case 21:
        case 22: texto = p.bemdes ? "Desmembramento" : nullptr; break;
        case 10:
        case 20: texto = p.bemagl ? "Aglutinação" : nullptr; break;
        case 11: texto = p.bemtra ? "Transferencia." : nullptr; break;
        default: break;
        }
        if (!texto)
            continue;

        if (tipo == 11) {
            // Each buffer is cleared before its read: a failed read shows an empty record.
            // The asset-chart account of a side, then its accounting account.
            const auto contaDoLado = [&](DWORD id, std::int16_t erro, const char* mensagem) {
                RegContaPatrimonial patrimonial{};
                hrUltimo = d.PlanoPatrimonial() ? d.PlanoPatrimonial()->LeConta(id, &patrimonial) : E_POINTER;
                if (FAILED(hrUltimo))
                    Reporta(erro, mensagem, __LINE__);
                RegContaPlano conta{};
                hrUltimo = d.PlanoContabil() ? d.PlanoContabil()->LeConta(patrimonial.IdContaContabil, &conta)
                                             : E_POINTER;
                return conta;
            };
            const RegContaPlano origem = contaDoLado(
                t.ContaPatrimonialOrigem, 315,
                "Transação - Conta da Adm Plano Patrimonial não encontrado ! ->CodBem: %s Adicao: %u .");
            memorias.SetContaOrigem(&origem);
            const RegContaPlano destino = contaDoLado(
                t.ContaPatrimonialDestino, 316,
                "Transação - Conta Destino Adm Plano Patrimonial não encontrado ! ->CodBem: %s Adicao: %u .");
            // The destination's accounting account reports under 315 again.
            if (FAILED(hrUltimo))
                Reporta(315, "Conta do Plano QK não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
            memorias.SetContaDestino(&destino);
            const auto gerencial = [&](DWORD id, std::int16_t erro, const char* mensagem) {
                RegContaPlano conta{};
                hrUltimo = d.PlanoGerencial() ? d.PlanoGerencial()->LeConta(id, &conta) : E_POINTER;
                if (FAILED(hrUltimo))
                    Reporta(erro, mensagem, __LINE__);
                return conta;
            };
            const RegContaPlano gerencialOrigem = gerencial(
                t.ContaGerencialOrigem, 318, "Transação - Gerencial não encontrado ! ->CodBem: %s Adicao: %u .");
            memorias.SetGerencialOrigem(&gerencialOrigem);
            const RegContaPlano gerencialDestino = gerencial(
                t.ContaGerencialDestino, 319, "Transação - Gerencial Destino não encontrado ! ->CodBem: %s Adicao: %u .");
            memorias.SetGerencialDestino(&gerencialDestino);
            const auto planta = [&](WORD numero, std::int16_t erro, const char* mensagem) {
                ItemPlantaLocal item{};
                hrUltimo = d.Plantas() ? d.Plantas()->LePlanta(numero, &item) : E_POINTER;
                if (FAILED(hrUltimo))
                    Reporta(erro, mensagem, __LINE__);
                return item;
            };
            const ItemPlantaLocal plantaOrigem =
                planta(t.PlantaOrigem, 320, "Transação -Planta não encontrado ! ->CodBem: %s Adicao: %u .");
            memorias.SetPlantaOrigem(&plantaOrigem);
            const ItemPlantaLocal plantaDestino =
                planta(t.PlantaDestino, 321, "Transação - Planta Destino não encontrado ! ->CodBem: %s Adicao: %u .");
            memorias.SetPlantaDestino(&plantaDestino);
            const auto local = [&](WORD numero, std::int16_t erro, const char* mensagem) {
                ItemPlantaLocal item{};
                hrUltimo = d.Locais() ? d.Locais()->LeLocal(numero, &item) : E_POINTER;
                if (FAILED(hrUltimo))
                    Reporta(erro, mensagem, __LINE__);
                return item;
            };
            const ItemPlantaLocal localOrigem =
                local(t.LocalOrigem, 322, "Transação - Local não encontrado ! ->CodBem: %s Adicao: %u .");
            memorias.SetLocalOrigem(&localOrigem);
            const ItemPlantaLocal localDestino =
                local(t.LocalDestino, 323, "Transação - Local Destino não encontrado ! ->CodBem: %s Adicao: %u .");
            memorias.SetLocalDestino(&localDestino);

            // A plant or branch transfer says "Entrada" when the asset's plant or branch is
            // the destination, as the other kinds do.
            const bool entradas[] = {
                bem.ContaGerencial == t.ContaGerencialDestino, bem.ContaPatrimonial == t.ContaPatrimonialDestino,
                bem.Local == t.LocalDestino, bem.Planta == t.PlantaDestino, bem.Filial == t.FilialDestino};
            for (std::size_t j = 0; j < std::size(kTransferenciasMAPPlanoBemNivel); ++j)
                if (t.Atributos & kTransferenciasMAPPlanoBemNivel[j].bit) {
                    texto = entradas[j] ? kTransferenciasMAPPlanoBemNivel[j].entrada : kTransferenciasMAPPlanoBemNivel[j].saida;
                    break;
                }
        }
        memorias.SetTexto(&AreaTrabalho::W3, texto);

        // Amounts: +404 takes +420 before the two computed ones.
        const std::int64_t a404 = SomaMAPPlanoBemNivel(MoedaMAPPlanoBemNivel(&t, 404), MoedaMAPPlanoBemNivel(&t, 420));
        GravaMoedaMAPPlanoBemNivel(&t, 404, a404);
        const std::int64_t base = SomaMAPPlanoBemNivel(MoedaMAPPlanoBemNivel(&t, 324), MoedaMAPPlanoBemNivel(&t, 364));
        std::int64_t v1535 = base;
        std::int64_t v1536 = SomaMAPPlanoBemNivel(base, OpostoMAPPlanoBemNivel(a404));
        const auto assina = [sinal](std::int64_t v) { return sinal < 0 ? OpostoMAPPlanoBemNivel(v) : v; };
        v1535 = assina(v1535);
        v1536 = assina(v1536);
        for (const std::size_t posicao : kMontantesTransacao)
            GravaMoedaMAPPlanoBemNivel(&t, posicao, assina(MoedaMAPPlanoBemNivel(&t, posicao)));
        memorias.cyValoresTransacao[4].int64 = v1535;
        memorias.cyValoresTransacao[5].int64 = v1536;

        // Totals: sales, write-offs and transfers by the listed account's side.
        int indice = -1;
        switch (tipo) {
        case 7: indice = 0; break;
        case 8: indice = 1; break;
        case 5: indice = 2; break;
        case 6: indice = 3; break;
        case 11: {
            const DWORD origem = Contabil() ? t.ContaPatrimonialOrigem : t.ContaGerencialOrigem;
            indice = origem == idContaListada ? 4 : 5;
            break;
        }
        default: break;
        }
        if (indice >= 0) {
            m_temMovimento[static_cast<std::size_t>(indice)] = 1;
            RegTransacao& total = m_totaisMovimento[static_cast<std::size_t>(indice)];
            for (const std::size_t posicao : kMontantesTransacao)
                GravaMoedaMAPPlanoBemNivel(&total, posicao, SomaMAPPlanoBemNivel(MoedaMAPPlanoBemNivel(&total, posicao), MoedaMAPPlanoBemNivel(&t, posicao)));
        }

        // History: the expanded template and its code, and the branches shown.
        memorias.SetTexto(&AreaTrabalho::W15, "");
        if (t.Historico != 0) {
            RegHistorico historico{};
            hrUltimo = d.Historicos() ? d.Historicos()->LeHistorico(t.Historico, &historico) : E_POINTER;
            const std::string linhas = TextoMAPPlanoBemNivel(t.Complemento, 186);
            char expandido[256]{};
            ExpandeTextoRelatorio(TextoMAPPlanoBemNivel(historico.Texto).c_str(), linhas.c_str(), expandido);
            memorias.SetTexto(&AreaTrabalho::W15, expandido);
            std::memcpy(memorias.Trabalho.W13, historico.TextoCurto, sizeof memorias.Trabalho.W13);
            const auto filial = [&](WORD& numero, std::int16_t erro, const char* mensagem) {
                RegEmpresa empresa{};
                hrUltimo = d.Filial() ? d.Filial()->LeEmpresa(numero, &empresa, 1) : E_POINTER;
                if (FAILED(hrUltimo)) {
                    Reporta(erro, mensagem, __LINE__);
                    return;   // the number stays as stored
                }
                numero = empresa.CodigoFilial;
            };
            filial(t.FilialOrigem, 324, "Transação - Filial não encontrado ! ->CodBem: %s Adicao: %u .");
            filial(t.FilialDestino, 325, "Transação - Filial Destino não encontrado ! ->CodBem: %s Adicao: %u .");
        } else {
            memorias.SetTexto(&AreaTrabalho::W15, TextoMAPPlanoBemNivel(t.Complemento).c_str());
        }

        memorias.SetTransacao(&t);
        m_impressao.ImprimeFaixa(3, true, false, false, 0);
        memorias.SetTexto(&AreaTrabalho::W13, "");
        memorias.SetTexto(&AreaTrabalho::W15, "");
    }
}

bool CMAPPlanoBemNivel::VerificaBaixasVendas(DWORD idBem)
{
    CMemorias& memorias = Memorias();
    memorias.SetValor(0.0);
    ITransacoes* transacoes = m_interfaces.Transacoes();
    if (!transacoes)
        return false;
    DWORD quantidade = 0;
    DWORD reservado = 0;
    hrUltimo = transacoes->QuantidadeDoBem(idBem, &quantidade, &reservado);
    if (hrUltimo != S_OK || quantidade == 0)
        return false;
    std::vector<DWORD> ids(quantidade);
    hrUltimo = transacoes->LeIds(quantidade, ids.data());
    if (hrUltimo != S_OK)
        return false;
    std::vector<RegTransacao> registros(quantidade + 1);
    for (DWORD i = 0; i < quantidade; ++i) {
        hrUltimo = transacoes->LeTransacao(ids[i], &registros[i]);
        if (FAILED(hrUltimo)) {
            registros[i] = {};
            Reporta(365, "Erro ao buscar a transação do Bem ! ->CodBem: %s Adicao: %u .", __LINE__);
        }
    }
    bool noMes = false;
    double contagem = 0;
    for (DWORD i = 0; i < quantidade; ++i) {
        const RegTransacao& t = registros[i];
        if (DiaParaCompetencia(&t.Data) == m_parametros.DT_CALCULO)
            noMes = true;
        const unsigned tipo = (t.Atributos >> 1) & 0xFF;
        if (tipo >= 5 && tipo <= 8)
            SomaArredondado(&contagem, 1.0, 2);
    }
    memorias.SetValor(contagem);
    return noMes && contagem >= 2;
}

// ---- The listing ----------------------------------------------------------------------------

bool CMAPPlanoBemNivel::ImprimeQuebra(const ChavesQuebra& chaves, bool fechamento)
{
    const bool contabil = Contabil();
    return LinhaQuebra(m_parametros.ordem_quebra, chaves, m_extensao, false, [&](WORD tipo, HRESULT resultado) {
        if (tipo == QUEBRA_ESPECIE) {
            if (fechamento && contabil && FAILED(resultado)) {
                hrUltimo = resultado;
                Reporta(309, "Espécie não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
            }
            return true;
        }
        if (!FAILED(resultado))
            return true;
        if (contabil) {
            Reporta(fechamento ? 310 : 306, "Local não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
            return true;
        }
        Reporta(fechamento ? 355 : 353, "Local Fisico não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
        return false;
    });
}

void CMAPPlanoBemNivel::ImprimeTotalQuebra(WORD tipo, const ChaveBem& extensao, std::int16_t erroLocal)
{
    LinhaQuebra(tipo, m_chavesGuardadas, extensao, true, [&](WORD lido, HRESULT resultado) {
        if (lido == QUEBRA_LOCAL && FAILED(resultado))
            Reporta(erroLocal, "Local Fisico não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
        return true;
    });
    switch (tipo) {
    case QUEBRA_ESPECIE: m_chavesGuardadas.especie = m_chavesNovas.especie; break;
    case QUEBRA_FILIAL: m_chavesGuardadas.filial = m_chavesNovas.filial; break;
    case QUEBRA_MES: m_chavesGuardadas.mes = m_chavesNovas.mes; break;
    case QUEBRA_LOCAL: m_chavesGuardadas.local = m_chavesNovas.local; break;
    default: break;
    }
}

bool CMAPPlanoBemNivel::LinhaQuebra(WORD tipo, const ChavesQuebra& chaves, const ChaveBem& extensao, bool sempre,
                                    const std::function<bool(WORD, HRESULT)>& falhou)
{
    if (tipo < QUEBRA_ESPECIE || tipo > QUEBRA_LOCAL)
        return true;
    CMemorias& memorias = Memorias();

    // The group's eight own values ride in a blank asset.
    RegBem vazio{};
    static_assert(offsetof(RegBem, Var1040) == 866);
    for (std::size_t i = 0; i < 8; ++i)
        std::memcpy(reinterpret_cast<unsigned char*>(&vazio) + 866 + 8 * i, &m_acumulador[15 + i], 8);
    const bool temValor = sempre || vazio.Var1041.int64 != 0;
    memorias.SetTexto(&AreaTrabalho::W1, TextoMAPPlanoBemNivel(extensao.CodBem).c_str());
    memorias.SetBem(&vazio);
    memorias.SetRegistro576(m_acumulador.data());

    RegContaPlano rotulo{};
    const char* texto = "";
    bool imprime = true;
    bool pula = true;
    switch (tipo) {
    case QUEBRA_ESPECIE: {
        RegEspecie especie{};
        const HRESULT hr = m_interfaces.Especie().LeEspecie(chaves.especie, &especie);
        m_interfaces.Especie().VerificaErro(kFonteMAPPlanoBemNivel, __LINE__);
        if (!falhou(tipo, hr))
            return false;
        CopiaTextoMAPPlanoBemNivel(rotulo.Codigo, TextoMAPPlanoBemNivel(especie.Codigo), 10);
        CopiaTextoMAPPlanoBemNivel(rotulo.Classificacao, TextoMAPPlanoBemNivel(especie.CodigoFormatado), 12);
        CopiaTextoMAPPlanoBemNivel(rotulo.Descricao, TextoMAPPlanoBemNivel(especie.Descricao), 50);
        texto = "*** Total da Espécie ";
        imprime = temValor;
        break;
    }
    case QUEBRA_FILIAL: {
        // A branch without an entry of the branch table shows its number and no name.
        const auto filiais = m_interfaces.TabelaFiliais();
        std::string numero = std::to_string(chaves.filial);
        std::string nome;
        if (chaves.filial != 0 && chaves.filial <= filiais.size()) {
            const RegFilial& filial = filiais[chaves.filial - 1u];
            numero = std::to_string(filial.Codigo);
            nome = TextoMAPPlanoBemNivel(filial.Nome);
        }
        CopiaTextoMAPPlanoBemNivel(rotulo.Codigo, numero);
        CopiaTextoMAPPlanoBemNivel(rotulo.Classificacao, numero);
        CopiaTextoMAPPlanoBemNivel(rotulo.Descricao, nome, 40);
        texto = "*** Total da Filial ";
        pula = false;
        break;
    }
    case QUEBRA_MES: {
        char mes[16]{};
        TextoMa(&chaves.mes, mes);
        CopiaTextoMAPPlanoBemNivel(rotulo.Codigo, mes);
        CopiaTextoMAPPlanoBemNivel(rotulo.Classificacao, mes);
        CopiaTextoMAPPlanoBemNivel(rotulo.Descricao, mes, 20);
        texto = "*** Total do Mês ";
        break;
    }
    case QUEBRA_LOCAL: {
        ItemPlantaLocal local{};
        hrUltimo = m_interfaces.Locais() ? m_interfaces.Locais()->LeLocal(chaves.local, &local) : E_POINTER;
        const HRESULT hr = hrUltimo;
        if (!falhou(tipo, hr))
            return false;
        // A location not found shows no texts.
        if (FAILED(hr))
            local = {};
        CopiaTextoMAPPlanoBemNivel(rotulo.Codigo, TextoMAPPlanoBemNivel(local.CodigoProprio), 10);
        CopiaTextoMAPPlanoBemNivel(rotulo.Classificacao, TextoMAPPlanoBemNivel(local.Codigo), 30);
        CopiaTextoMAPPlanoBemNivel(rotulo.Descricao, TextoMAPPlanoBemNivel(local.Descricao), 50);
        texto = "*** Total do Local ";
        imprime = temValor;
        break;
    }
    default: break;
    }
    m_acumulador.fill(0);
    memorias.SetConta(&rotulo);
    memorias.SetTexto(&AreaTrabalho::W4, texto);
    if (imprime)
        m_impressao.ImprimeFaixa(6, true, false, false, 0);
    if (pula)
        m_impressao.PulaLinha();
    return true;
}

void CMAPPlanoBemNivel::ImprimeMovimentos(bool qualquerHistorico)
{
    CMemorias& memorias = Memorias();
    for (std::size_t j = 0; j < m_temMovimento.size(); ++j) {
        if (!m_temMovimento[j])
            continue;
        RegTransacao& total = m_totaisMovimento[j];
        if (qualquerHistorico ? total.Historico != 0 : static_cast<std::int16_t>(total.Historico) > 0) {
            RegHistorico historico{};
            hrUltimo = m_interfaces.Historicos() ? m_interfaces.Historicos()->LeHistorico(total.Historico, &historico)
                                                 : E_POINTER;
            char expandido[256]{};
            ExpandeTextoRelatorio(TextoMAPPlanoBemNivel(historico.Texto).c_str(), TextoMAPPlanoBemNivel(total.Complemento, 186).c_str(), expandido);
            memorias.SetTexto(&AreaTrabalho::W15, expandido);
        }
        memorias.SetTransacao(&total);
        memorias.SetTexto(&AreaTrabalho::W4, kRotulosMovimento[j]);
        m_impressao.ImprimeFaixa(4, true, false, false, 0);
        total = {};
    }
    m_temMovimento.fill(0);
}

std::int32_t CMAPPlanoBemNivel::ListaPisCofins()
{
    m_pSpedPisCofins = std::make_unique<CCPSpedPisCofins>();
    WORD codigo = 0;
    const WORD mes = m_parametros.DT_CALCULO;
    DEF_CONTEXTO_RELATORIO contexto = Contexto();
    bool feito = m_pSpedPisCofins->Inicia(&codigo, DiaDoMesEmDma(1, &mes), &m_interfaces, &m_impressao, &contexto);
    if (feito && codigo == 0)
        feito = m_pSpedPisCofins->Processa(&codigo, FAIXA_PIS_COFINS_1, FAIXA_PIS_COFINS_2);
    m_pSpedPisCofins.reset();
    // A listing that failed is no listing: the run ends false with the lister's code, after
    // closing its output.
    if (!feito || codigo != 0) {
        m_impressao.Finaliza();
        m_pPropriedades.Release();
        nErroRelatorio = static_cast<std::int16_t>(codigo != 0 ? codigo : 1);
        CMemorias& memorias = Memorias();
        std::snprintf(memorias.sMsgErro, sizeof memorias.sMsgErro, "Erro %u na listagem de créditos de PIS/COFINS.",
                      static_cast<unsigned>(nErroRelatorio));
        return 0;
    }
    return TerminaExecucao(!Contabil()) ? 1 : 0;
}

std::int32_t CMAPPlanoBemNivel::ImprimeLista()
{
    switch (PreparaExecucao()) {
    case Preparo::Falhou: return 0;
    case Preparo::PisCofins: return ListaPisCofins();
    case Preparo::Bens: break;
    }
    const bool contabil = Contabil();
    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    const DCP_REL_PARAMETROS& p = m_parametros;
    const auto tabela = contabil ? d.TabelaContas() : d.TabelaGerenciais();
    const BYTE tipoChave = contabil ? 1 : 3;
    const WORD mesCalculo = p.DT_CALCULO;
    const WORD fimCalculo = DiaDoMesEmDma(31, &mesCalculo);
    const WORD quebra = p.ordem_quebra;
    std::int32_t marcaTransferencia = 999;
    RegEmpresa empresa{};
    empresa.CodigoFilial = 9999;
    std::string nomeFilial;

    for (std::size_t k = 0; k < tabela.size() && m_quantidadeCarregada != 0; ++k) {
        const auto indice = static_cast<std::int32_t>(k);
        bool impressa = false;
        const DWORD n = CarregaBensDaConta(tipoChave, indice);
        if (n == 0)
            continue;

        // 3. The keys of the first asset filed under the account, so that no break fires
        // before it.
        RegBem primeiro{};
        DWORD idPrimeiro = 0;
        std::memcpy(&idPrimeiro, &m_registrosLista.front(), sizeof idPrimeiro);
        if (contabil) {
            hrUltimo = d.Bens()->LeBemPorPosicao(idPrimeiro, &primeiro);
            if (FAILED(hrUltimo))
                return 0;
        } else {
            m_pCargaBens->VerificaCiap(m_registrosLista.front(), &primeiro);
        }
        ChavesQuebra chaves{primeiro.Especie, primeiro.Filial, DiaParaCompetencia(&primeiro.DataAquisicao),
                            primeiro.Local};

        RegContaPatrimonial conta{};
        bool contaLida = false;
        std::int32_t naturezaConta = 0;
        for (DWORD i = 0; i < n && i < m_bensDaConta.size(); ++i) {
            RegBem bem = m_bensDaConta[i];
            // 1. The extension record.
            m_extensao = {};
            if (static_cast<LONG>(bem.IdPrincipal) > 0) {
                hrUltimo = d.Bens()->LeChave(bem.IdPrincipal, &m_extensao);
                if (FAILED(hrUltimo) && contabil)
                    return 0;
            }
            // 2. The asset's age in months.
            memorias.nMesesBem = static_cast<WORD>(DiaParaCompetencia(&fimCalculo) - DiaParaCompetencia(&bem.DataAquisicao));
            // 3. The current asset, refreshed with its PIS/COFINS set in the accounting run.
            m_bemAtual = bem;
            if (contabil) {
                if (m_pCargaBens->LeBem(bem.IdBem, &m_bemAtual) < 0)
                    return 0;
                if (m_pCargaBens->MontaDadosPisCofins(p.DT_CALCULO, &m_bemAtual) < 0)
                    return 0;
                m_bensDaConta[i] = m_bemAtual;
                bem = m_bemAtual;
            }
            d.SetBem(m_bemAtual);
            // 4. Assets acquired after the calculation month.
            if (p.calcul && DiaParaCompetencia(&bem.DataAquisicao) > p.DT_CALCULO)
                continue;
            // 5. Write-offs and sales, special rates.
            if (contabil) {
                memorias.SetValor(0.0);
                if (m_usaVariavel2130 && !VerificaBaixasVendas(bem.IdBem))
                    continue;
                // An asset with its own rates depreciates at the one in force in the
                // calculation month: the line shows it.
                m_txEspecial.SetBem(bem);
                if (bem.Atributos & kBitTaxasProprias) {
                    float taxa = m_bensDaConta[i].Taxa;
                    m_txEspecial.PegaTaxa(p.DT_CALCULO, &taxa, nullptr, nullptr, nullptr);
                    m_bensDaConta[i].Taxa = taxa;
                    bem.Taxa = taxa;
                    m_bemAtual.Taxa = taxa;
                }
            }
            // 6. The date kind.
            const bool aglutinado = (bem.Atributos & 0x4) != 0;
            const bool desmembrado = (bem.Atributos & 0x8) != 0;
            if ((m_reldat == 5 && !aglutinado) || (m_reldat == 6 && !desmembrado) ||
                (!contabil && m_reldat == 1 && (aglutinado || desmembrado)))
                continue;
            // 7. The species list.
            if (!contabil && m_nPosicoesEspecies != 0 && !EspecieSelecionada(bem.Especie))
                continue;
            // 8. The branch.
            if (contabil || bem.Filial != empresa.CodigoFilial) {
                empresa = {};
                hrUltimo = d.Filial()->LeEmpresa(bem.Filial, &empresa, 1);
                if (FAILED(hrUltimo)) {
                    if (contabil) {
                        Reporta(300, "Filial não cadastradas ! ->CodBem: %s Adicao: %u .", __LINE__);
                    } else {
                        Reporta(351, "Filial não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
                        return 0;
                    }
                }
                memorias.SetEmpresa(&empresa);
                qk::Bstr nome;
                hrUltimo = d.Filial()->LeTextoFilial(bem.Filial, &nome, 1);
                if (FAILED(hrUltimo)) {
                    if (contabil) {
                        Reporta(301, "Erro ao buscar o Nome da Filial ! ->CodBem: %s Adicao: %u .", __LINE__);
                    } else {
                        Reporta(352, "Erro ao buscar nome da Filial não encontrado ! ->CodBem: %s Adicao: %u .",
                                __LINE__);
                        return 0;
                    }
                }
                nomeFilial = nome.ToLatin1();
            }
            memorias.SetTextoFilial(nomeFilial.c_str());
            // 9. The account.
            const auto leConta = [&](DWORD id, std::int16_t erro) {
                hrUltimo = d.PlanoPatrimonial()->LeConta(id, &conta);
                if (FAILED(hrUltimo)) {
                    Reporta(contabil ? erro : 354, kTextoContaPatrimonial, __LINE__);
                    return contabil;
                }
                return true;
            };
            if (!contabil || !contaLida) {
                if (!leConta(contabil ? m_idContaAtual : bem.ContaPatrimonial, 302))
                    return 0;
                contaLida = true;
            }
            memorias.SetAtributosConta(&conta);
            naturezaConta = Natureza(conta.Atributos);
            // 10. The asset's nature.
            std::int32_t naturezaBem = Natureza(bem.Atributos) != 0 ? Natureza(bem.Atributos) : naturezaConta;
            std::int32_t sinal = naturezaBem == naturezaConta ? 1 : -1;
            // 11. The date and movement filters, or the transfer after the reference month.
            if (!contabil) {
                if (!d.FiltraDataBem(bem) || !d.FiltraTransacoesPeriodo(bem, &sinal))
                    continue;
            } else {
                const auto permitidas = d.FiliaisPermitidas();
                const bool permitida = std::find(permitidas.begin(), permitidas.end(), bem.Filial) != permitidas.end();
                if (permitida && (bem.Atributos & kBitTransferido) &&
                    d.TemTransacaoNoPeriodo(bem.IdBem, static_cast<WORD>(fimCalculo + 1), 65535, 11,
                                            &marcaTransferencia))
                    continue;
            }
            // 12. The first asset listed opens the account's levels.
            if (!impressa) {
                impressa = true;
                if (contabil) {
                    RegContaPatrimonial listada{};
                    hrUltimo = d.PlanoPatrimonial()->LeConta(m_idContaAtual, &listada);
                    if (FAILED(hrUltimo))
                        Reporta(304, kTextoContaPatrimonial, __LINE__);
                    EmpilhaContaContabil(indice, listada.Taxa1);
                } else {
                    // 16021 is the server's "found" too; a missing parallel record does not
                    // end the managerial run.
                    hrUltimo = d.PlanoGerencial()->LeContaParalela(bem.ContaGerencial, &m_paralelaGerencial);
                    if (hrUltimo != S_OK && hrUltimo != 16021)
                        Reporta(366, "Conta Paralela QK não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .",
                                __LINE__);
                    memorias.SetDescricaoParalelaGerencial(&m_paralelaGerencial);
                    EmpilhaContaGerencial(indice);
                }
            }
            // 13. The break of the chosen kind.
            WORD* held = nullptr;
            WORD atual = 0;
            switch (quebra) {
            case QUEBRA_ESPECIE: held = &chaves.especie, atual = bem.Especie; break;
            case QUEBRA_FILIAL: held = &chaves.filial, atual = bem.Filial; break;
            case QUEBRA_MES: held = &chaves.mes, atual = DiaParaCompetencia(&bem.DataAquisicao); break;
            case QUEBRA_LOCAL: held = &chaves.local, atual = bem.Local; break;
            default: break;
            }
            if (held && *held != atual) {
                if (!ImprimeQuebra(chaves, false))
                    return 0;
                *held = atual;
            }
            // 14.
            MontaLinhaBem(bem);
            // 15. The account again, and both natures.
            if (!leConta(contabil ? m_idContaAtual : bem.ContaPatrimonial, 307))
                return 0;
            memorias.SetAtributosConta(&conta);
            naturezaConta = Natureza(conta.Atributos);
            naturezaBem = Natureza(bem.Atributos) != 0 ? Natureza(bem.Atributos) : naturezaConta;
            // 16, 17.
            CalculaValoresBem(bem, static_cast<std::int32_t>(i), naturezaConta, naturezaBem);
            if (p.Nivel == 0 || p.Nivel == 99) {
                m_impressao.ImprimeFaixa(FAIXA_BEM, true, false, false, 0);
                ImprimeTransacoes(bem, 1, m_idContaAtual, contabil ? bem.ContaPatrimonial : bem.ContaGerencial);
            }
        }

        // End of the account: movement totals, the closing break, the level total.
        ImprimeMovimentos();
        if (!ImprimeQuebra(chaves, true))
            return 0;
        if (impressa) {
            m_filaNiveis.ImprimeTotais(m_impressao, Contexto(), FAIXA_TOTAL_NIVEL, 1);
            if (m_opcoes[0] == 0 && k + 1 != tabela.size())
                m_impressao.NovaPagina(false, 0);
        }
    }
    return TerminaExecucao(true) ? 1 : 0;
}

// ---- The grouped listing --------------------------------------------------------------------

namespace {

// The calculated values a group sums: all the money of the values step but the field at byte
// 114, which the line shows as the representative's own.
constexpr std::size_t kCalculadosSomados[] = {10, 18, 50, 58, 66, 82, 90, 98, 106, 122, 130, 138};

void SomaMoeda(void* registro, std::size_t posicao, std::int64_t parcela, bool soma)
{
    GravaMoedaMAPPlanoBemNivel(registro, posicao, SomaMAPPlanoBemNivel(MoedaMAPPlanoBemNivel(registro, posicao), soma ? parcela : OpostoMAPPlanoBemNivel(parcela)));
}

}   // namespace

std::int32_t CMAPPlanoBemNivel::BuscaRepresentante(std::string_view codigo, std::size_t posicao,
                                                   RegBem* representante) const
{
    const std::size_t n = m_bensDaConta.size();
    if (posicao >= n) {
        *representante = {};
        return 0;
    }
    // The group is the run of adjacent records of the code: records of the same code elsewhere
    // in the account's list are another group, with a representative of its own.
    const auto doCodigo = [&](std::size_t i) { return TextoMAPPlanoBemNivel(m_bensDaConta[i].CodBem) == codigo; };
    std::size_t inicio = posicao;
    while (inicio > 0 && doCodigo(inicio - 1))
        --inicio;
    std::size_t escolhido = inicio;
    for (std::size_t i = inicio; i < n && doCodigo(i); ++i)
        if (m_bensDaConta[i].Tipo < 0x100) {
            escolhido = i;
            break;
        }
    *representante = m_bensDaConta[escolhido];
    return static_cast<std::int32_t>(escolhido);
}

void CMAPPlanoBemNivel::SomaNoGrupo(std::size_t i, std::int32_t representante, RegBem& grupo)
{
    const RegBem& bem = m_bensDaConta[i];
    // The representative's own record, and any other Valor Original record, adds nothing.
    if ((bem.Tipo >> 8) == 0 || static_cast<std::int32_t>(i) == representante)
        return;
    // Added when both natures are the same as they stand, subtracted otherwise.
    const bool soma = Natureza(bem.Atributos) == Natureza(grupo.Atributos);
    if (m_parametros.calcul == 1) {
        // The group's calculated values collect in the representative's record, where the
        // values step reads them. Not loaded: nothing to sum (and no values to print).
        const auto p = static_cast<std::size_t>(representante);
        if (i >= m_valoresCalculados.size() || p >= m_valoresCalculados.size())
            return;
        for (const std::size_t posicao : kCalculadosSomados)
            SomaMoeda(&m_valoresCalculados[p], posicao, MoedaMAPPlanoBemNivel(&m_valoresCalculados[i], posicao), soma);
    } else {
        static_assert(offsetof(RegBem, ValoresProprios) == 794);
        for (std::size_t j = 0; j < 8; ++j) {
            const std::size_t posicao = offsetof(RegBem, ValoresProprios) + 8 * j;
            SomaMoeda(&grupo, posicao, MoedaMAPPlanoBemNivel(&bem, posicao), soma);
        }
    }
}

void CMAPPlanoBemNivel::ImprimeGrupoContabil(RegBem grupo, std::int32_t representante, std::int32_t indice)
{
    ImprimeGrupo(grupo, representante, indice);
}

void CMAPPlanoBemNivel::ImprimeGrupoGerencial(RegBem grupo, std::int32_t representante, std::int32_t indice)
{
    ImprimeGrupo(grupo, representante, indice);
}

void CMAPPlanoBemNivel::ImprimeGrupo(RegBem g, std::int32_t representante, std::int32_t indice)
{
    const bool contabil = Contabil();
    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    const DCP_REL_PARAMETROS& p = m_parametros;

    // The group is the asset the step's error texts name; the run's current record (the next
    // group's first, when it closed this one) comes back after it.
    struct Atual {
        CMAPPlanoBemNivel& r;
        RegBem antes;
        ~Atual()
        {
            r.m_bemAtual = antes;
            r.m_interfaces.SetBem(antes);
        }
    } atual{*this, m_bemAtual};
    m_bemAtual = g;
    d.SetBem(g);

    // 1. The asset's age in months at the calculation date (variable 55).
    if (contabil) {
        const WORD calculo = memorias.Trabalho.W9;
        memorias.nMesesBem = static_cast<WORD>(DiaParaCompetencia(&calculo) - DiaParaCompetencia(&g.DataAquisicao));
    }
    // 2. The date kind.
    const bool aglutinado = (g.Atributos & 0x4) != 0;
    const bool desmembrado = (g.Atributos & 0x8) != 0;
    if ((m_reldat == 5 && !aglutinado) || (m_reldat == 6 && !desmembrado) ||
        (m_reldat == 1 && (aglutinado || desmembrado)))
        return;
    // 3. The species list.
    if (m_pPosicoesEspecies && m_nPosicoesEspecies != 0 && !EspecieSelecionada(g.Especie))
        return;
    // 4.
    m_chavesNovas = {g.Especie, g.Filial, DiaParaCompetencia(&g.DataAquisicao), g.Local};

    // 5. The account: the listed one in the accounting run, read once per account; the group's
    // own in the managerial run.
    const auto leConta = [&](DWORD id, RegContaPatrimonial& conta) {
        conta = {};
        hrUltimo = d.PlanoPatrimonial() ? d.PlanoPatrimonial()->LeConta(id, &conta) : E_POINTER;
        return !FAILED(hrUltimo);
    };
    const DWORD idConta = contabil ? m_idContaAtual : DWORD{g.ContaPatrimonial};
    RegContaPatrimonial conta{};
    if (!contabil || m_ultimaContaLida == 0 || m_ultimaContaLida != m_idContaAtual) {
        if (contabil)
            m_ultimaContaLida = m_idContaAtual;
        if (!leConta(idConta, conta)) {
            Reporta(contabil ? 357 : 354, kTextoContaPatrimonial, __LINE__);
            return;
        }
        memorias.SetAtributosConta(&conta);
        m_naturezaConta = Natureza(conta.Atributos);
    }
    // 6. The group's nature; in the managerial run its sign under an account of the other.
    std::int32_t naturezaBem = Natureza(g.Atributos) != 0 ? Natureza(g.Atributos) : m_naturezaConta;
    std::int32_t sinal = !contabil && naturezaBem != m_naturezaConta ? -1 : 1;
    // 7. The extension record of the break total this group may print.
    ChaveBem extensao{};
    if (static_cast<LONG>(g.IdPrincipal) > 0 && d.Bens())
        hrUltimo = d.Bens()->LeChave(g.IdPrincipal, &extensao);
    // 8, 9.
    if (!d.FiltraDataBem(g) || !d.FiltraTransacoesPeriodo(g, &sinal))
        return;
    // 10. The first group printed opens the account's levels.
    if (!m_contaImpressa) {
        m_contaImpressa = 1;
        if (contabil) {
            RegContaPatrimonial listada{};
            if (!leConta(m_idContaAtual, listada)) {
                Reporta(359, kTextoContaPatrimonial, __LINE__);
                return;
            }
            EmpilhaContaContabil(indice, listada.Taxa1);
        } else {
            EmpilhaContaGerencial(indice);
        }
    }
    // 11. The break of the chosen kind.
    const WORD quebra = p.ordem_quebra;
    bool muda = false;
    switch (quebra) {
    case QUEBRA_ESPECIE: muda = m_chavesGuardadas.especie != m_chavesNovas.especie; break;
    case QUEBRA_FILIAL: muda = m_chavesGuardadas.filial != m_chavesNovas.filial; break;
    case QUEBRA_MES: muda = m_chavesGuardadas.mes != m_chavesNovas.mes; break;
    case QUEBRA_LOCAL: muda = m_chavesGuardadas.local != m_chavesNovas.local; break;
    default: break;
    }
    if (muda)
        ImprimeTotalQuebra(quebra, extensao, contabil ? 360 : 363);
    // 12.
    MontaLinhaBem(g);
    // 13. The account again, and both natures.
    if (!leConta(idConta, conta)) {
        Reporta(contabil ? 361 : 364, kTextoContaPatrimonial, __LINE__);
        return;
    }
    memorias.SetAtributosConta(&conta);
    m_naturezaConta = Natureza(conta.Atributos);
    naturezaBem = Natureza(g.Atributos) != 0 ? Natureza(g.Atributos) : m_naturezaConta;
    // 14, 15.
    CalculaValoresBem(g, representante, m_naturezaConta, naturezaBem);
    if (p.Nivel == 0 || p.Nivel == 99) {
        m_impressao.ImprimeFaixa(FAIXA_BEM, true, false, false, 0);
        ImprimeTransacoes(g, sinal, m_idContaAtual, contabil ? DWORD{g.ContaPatrimonial} : DWORD{g.ContaGerencial});
    }
}

std::int32_t CMAPPlanoBemNivel::ImprimeAgrupado()
{
    if (PreparaExecucao(true) != Preparo::Bens)
        return 0;
    const bool contabil = Contabil();
    CInterfaces& d = m_interfaces;
    const DCP_REL_PARAMETROS& p = m_parametros;
    const auto tabela = contabil ? d.TabelaContas() : d.TabelaGerenciais();
    // Transfers dated after the calculation month: from the day after its last.
    const WORD mesCalculo = p.DT_CALCULO;
    const WORD corte = static_cast<WORD>(DiaDoMesEmDma(31, &mesCalculo) + 1);
    std::int32_t marcaTransferencia = 999;
    const auto imprimeGrupo = [&](const RegBem& grupo, std::int32_t representante, std::int32_t indice) {
        if (contabil)
            ImprimeGrupoContabil(grupo, representante, indice);
        else
            ImprimeGrupoGerencial(grupo, representante, indice);
    };

    for (std::size_t k = 0; k < tabela.size() && m_quantidadeCarregada != 0; ++k) {
        const auto indice = static_cast<std::int32_t>(k);
        const DWORD n = CarregaBensDaConta(contabil ? 1 : 3, indice);
        if (n == 0 || m_idsBens.empty())
            continue;

        // The account's start; the held keys from its first asset, so that no break fires
        // before it.
        m_contaImpressa = 0;
        m_ultimaContaLida = 0;
        m_naturezaConta = 0;
        m_chavesNovas = {};
        RegBem primeiro{};
        hrUltimo = d.Bens()->LeBemPorPosicao(m_idsBens.front(), &primeiro);
        m_chavesGuardadas = {primeiro.Especie, primeiro.Filial, DiaParaCompetencia(&primeiro.DataAquisicao),
                             primeiro.Local};

        RegBem grupo{};
        std::int32_t representante = 0;
        bool coletando = false;   // a group is being collected
        std::string anterior;     // its code
        ChaveBem extensao{};      // the last record's extension record: the closing break's 1004
        for (DWORD i = 0; i < n && i < m_bensDaConta.size(); ++i) {
            const RegBem& r = m_bensDaConta[i];
            // 1. The accounting run reads the record's extension record, the managerial one
            // the group's so far.
            extensao = {};
            const DWORD chave = contabil ? DWORD{r.IdPrincipal} : DWORD{grupo.IdPrincipal};
            if (static_cast<LONG>(chave) > 0)
                hrUltimo = d.Bens()->LeChave(chave, &extensao);
            // 2 to 4. The current record (before the filters in the accounting run, after them
            // in the managerial run), transfers after the calculation month from a branch the
            // user may not see, acquisitions after the calculation month.
            if (contabil) {
                m_bemAtual = r;
                d.SetBem(r);
                if ((r.Atributos & kBitTransferido) &&
                    d.TemTransacaoNoPeriodo(r.IdBem, corte, 65535, 11, &marcaTransferencia))
                    continue;
            }
            if (p.calcul != 0 && DiaParaCompetencia(&r.DataAquisicao) > p.DT_CALCULO)
                continue;
            if (!contabil) {
                m_bemAtual = r;
                d.SetBem(r);
            }
            // 5. Another code (letter case counts) closes the group collected.
            const std::string codigo = TextoMAPPlanoBemNivel(r.CodBem);
            const bool inicia = !coletando || codigo != anterior;
            if (inicia) {
                if (coletando)
                    imprimeGrupo(grupo, representante, indice);
                anterior = codigo;
                coletando = true;
            }
            // 6. The managerial run ends when a record's account cannot be read.
            if (!contabil) {
                RegContaPatrimonial conta{};
                hrUltimo = d.PlanoPatrimonial()->LeConta(r.ContaPatrimonial, &conta);
                if (FAILED(hrUltimo)) {
                    Reporta(354, kTextoContaPatrimonial, __LINE__);
                    return 0;
                }
                Memorias().SetAtributosConta(&conta);
                m_naturezaConta = Natureza(conta.Atributos);
            }
            // 7, 8.
            if (inicia)
                representante = BuscaRepresentante(codigo, i, &grupo);
            SomaNoGrupo(i, representante, grupo);
        }
        if (coletando)
            imprimeGrupo(grupo, representante, indice);

        // End of the account: movement totals, the closing break (for the held key, every
        // account with assets), the level total.
        ImprimeMovimentos(true);
        const WORD quebra = p.ordem_quebra;
        if (quebra >= QUEBRA_ESPECIE && quebra <= QUEBRA_LOCAL) {
            if (quebra == QUEBRA_MES)
                m_chavesNovas.mes = DiaParaCompetencia(&grupo.DataAquisicao);
            ImprimeTotalQuebra(quebra, extensao, contabil ? 356 : 362);
        }
        if (m_contaImpressa) {
            m_filaNiveis.ImprimeTotais(m_impressao, Contexto(), FAIXA_TOTAL_NIVEL, 1);
            if (m_opcoes[0] == 0 && k + 1 != tabela.size())
                m_impressao.NovaPagina(false, 0);
        }
    }
    return TerminaExecucao(true, true) ? 1 : 0;
}
