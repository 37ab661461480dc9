#include "ZTCPGeradorS/reports/contas/MAComposicao.h"

#include "ZTCPGeradorS/reports/ContasComposicao.h"
#include "ZTCPGeradorS/reports/contas/InicioContas.h"
#include "framework/MoedaCircular.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/QKTrace.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <cstring>
#include <map>
#include <utility>

namespace {

constexpr std::int32_t kFaixaConta = 1;
constexpr std::int32_t kFaixaLinha = 2;
constexpr std::int32_t kFaixaTotalGrupo = 3;
constexpr std::int32_t kFaixaTotalGeral = 4;

constexpr char kFalhaFiliais[] = "Erro na inicialização do componete de FILIAIS";

// The servers of the report's own: the asset chart, chart 'C', QKCN_Filial (step 0: the
// request ends when it cannot be created) and the currency index server (created, never
// called); the opens, the permitted branches (step 1), the asset chart's reading, the
// calculation file and the account sums (step 2).
using servidores::Servidor;
constexpr servidores::Passo kAberturaMAComposicao[] = {
    servidores::Cria(Servidor::PlanoPatrimonial),
    servidores::Cria(Servidor::PlanoContabil),
    servidores::Chamada(0),
    servidores::Cria(Servidor::IndicesMoeda),
    servidores::Abre(Servidor::PlanoContabil).Guarda(),
    servidores::Prepara(Servidor::PlanoContabil).Guarda(),
    servidores::Abre(Servidor::PlanoPatrimonial).Guarda(),
    servidores::Abre(Servidor::Filial).Guarda(),
    servidores::Chamada(1),
    servidores::AbreLeitura(Servidor::PlanoPatrimonial).Guarda(),
    servidores::Chamada(2),
};
constexpr servidores::Passo kCriaFilialMAComposicao[] = {servidores::Cria(Servidor::Filial)};
constexpr servidores::Passo kLiberaFilialMAComposicao[] = {servidores::Libera(Servidor::Filial)};
constexpr servidores::Passo kLiberacaoMAComposicao[] = {
    servidores::Libera(Servidor::PlanoContabil),
    servidores::FechaLeitura(Servidor::PlanoPatrimonial),
    servidores::Libera(Servidor::PlanoPatrimonial),
    servidores::Libera(Servidor::AcessoFiliais),
    servidores::Libera(Servidor::IndicesMoeda),
};

std::int64_t& V(ValoresComposicao& v, int k) { return v.Valor[k].int64; }

}   // namespace

CMAComposicao::CMAComposicao() = default;

CMAComposicao::~CMAComposicao() = default;

ValoresComposicao CMAComposicao::Compoe(const RegCalculoMensal& registro, WORD primeiro, WORD ultimo,
                                        const SomasDoMes& somas)
{
    // Amounts from the company's files: every sum wraps (moeda::), none overflows.
    using moeda::Soma, moeda::Subtrai;
    std::int64_t c[NUM_VALORES_CALCULO];
    std::int64_t somaC = 0;
    for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k) {
        c[k] = registro.Valores[k].int64;
        somaC = Soma(somaC, c[k]);
    }
    ValoresComposicao m{};
    std::int64_t z = 0;
    bool contado = false;
    for (DWORD mes = primeiro; mes <= ultimo; ++mes) {
        ResultadoSoma r1{};
        ResultadoSoma r2{};
        somas(static_cast<WORD>(mes), r1, r2);
        if (contas::Soma66(r2) == 0 && contas::Soma66(r1) == 0 && somaC == 0)
            continue;
        contado = true;
        const std::int64_t t2 = Subtrai(Soma(r2.D[0].int64, r2.D[2].int64), Soma(r2.P[0].int64, r2.P[2].int64));
        const std::int64_t t1 = Subtrai(Soma(r1.D[0].int64, r1.D[2].int64), Soma(r1.P[0].int64, r1.P[2].int64));
        V(m, 7) = Subtrai(Soma(c[0], c[2]), t1 == t2 ? t2 : Soma(t2, t1));
        V(m, 1) = Soma(V(m, 1), r2.T[0].int64, r2.T[2].int64);
        // An entry both sums see (a transfer from another branch or managerial account within
        // the pair's account) enters the pair once, with the depreciation it carries (value 10).
        const bool entradaNasDuas = r2.E[0].int64 > 0 && Soma(r1.E[0].int64, r1.T[2].int64) > 0;
        if (entradaNasDuas)
            V(m, 2) = Soma(V(m, 2), r1.E[0].int64, r1.E[2].int64);
        else
            V(m, 2) = Soma(V(m, 2), r2.E[0].int64, r2.E[2].int64, r1.E[0].int64, r1.E[2].int64);
        V(m, 5) = Soma(V(m, 5), r2.D[0].int64, r2.D[2].int64);
        // A transfer both sums see (another branch or managerial account within the pair's
        // account) leaves the pair once, as it enters the other once (value 2), and so does the
        // depreciation it carries (value 12).
        const bool saidaNasDuas = r2.S[0].int64 > 0 && r1.S[0].int64 > 0;
        if (saidaNasDuas)
            V(m, 6) = Soma(V(m, 6), r1.S[0].int64, r1.S[2].int64);
        else
            V(m, 6) = Soma(V(m, 6), r2.S[0].int64, r2.S[2].int64, r1.S[0].int64, r1.S[2].int64);
        z = Subtrai(Soma(r2.D[9].int64, r2.D[7].int64), Soma(r2.P[9].int64, r2.P[7].int64));
        c[9] = Soma(c[9], r2.P[9].int64);
        if (entradaNasDuas)
            V(m, 10) = Soma(V(m, 10), r1.E[7].int64, r1.E[9].int64);
        else
            V(m, 10) = Soma(V(m, 10), r2.E[7].int64, r1.E[7].int64, r2.E[9].int64, r1.E[9].int64);
        V(m, 11) = Soma(V(m, 11), r2.D[9].int64, r2.D[7].int64);
        if (saidaNasDuas)
            V(m, 12) = Soma(V(m, 12), r1.S[7].int64, r1.S[9].int64);
        else
            V(m, 12) = Soma(V(m, 12), r2.S[7].int64, r1.S[7].int64, r2.S[9].int64, r1.S[9].int64);
        if (mes == 0xFFFF)
            break;
    }
    if (!contado)
        return ValoresComposicao{};
    V(m, 13) = Subtrai(c[7], z);
    V(m, 3) = c[3];
    V(m, 4) = c[9];
    V(m, 0) = Subtrai(Soma(V(m, 7), V(m, 5), V(m, 6)), Soma(V(m, 1), V(m, 2), V(m, 3)));
    V(m, 9) = Subtrai(Soma(V(m, 13), V(m, 11), V(m, 12)), Soma(V(m, 10), V(m, 4), c[5]));
    V(m, 8) = Subtrai(V(m, 7), V(m, 13));
    return m;
}

ValoresComposicao CMAComposicao::CalculaComposicao(const RegCalculoMensal& c)
{
    const DWORD conta = c.ContaPatrimonial;
    const DWORD gerencial = c.ContaGerencial;
    const bool porGerencial = m_parametros.composicao_conta != 0;
    m_soma.SetPeriodoCarga(m_parametros.datini, m_parametros.datfim);
    return Compoe(c, m_parametros.datini, m_parametros.datfim, [&](WORD mes, ResultadoSoma& r1, ResultadoSoma& r2) {
        m_mes = mes;
        FiltroSoma a{mes, mes, -1, -1, &conta, 1, static_cast<LONG>(gerencial)};
        FiltroSoma b{mes, mes, -1, -1, &gerencial, 1, static_cast<LONG>(conta)};
        const DWORD faixa = CSomaConta::Faixa(mes, mes);
        m_soma.SomaContasGerenciais(faixa, b.Moeda, b.Terceiro, b.Contas, b.Quantidade, b.Filtro, &r1);
        m_soma.SomaContas(faixa, a.Moeda, a.Terceiro, a.Contas, a.Quantidade, a.Filtro, &r2);
        // The pair's calculation records go into R2 in both variants: the line takes its
        // acquisitions, its total write-offs and sales and their depreciation from R2 alone, so
        // that in R1 the managerial variant lost them (a pair's line printed other figures by
        // managerial account than by asset-chart account).
        if (porGerencial)
            m_soma.SomaCalculosPorId(faixa, b.Moeda, b.Terceiro, b.Contas, b.Quantidade, b.Filtro, &r2);
        else
            m_soma.SomaCalculosContas(faixa, a.Moeda, a.Terceiro, a.Contas, a.Quantidade, a.Filtro, &r2);
        m_r1 = r1;
        m_r2 = r2;
    });
}

bool CMAComposicao::Imprime()
{
    if (!contas::ConectaInterfaces(m_interfaces, m_contextoDados, m_parametrosDados) ||
        !contas::IniciaSaida(m_contexto, m_impressao, m_interfaces))
        return false;

    const DEF_PARAMETROS_DIALOGO& p = m_contexto.rParametros;
    m_empresa.assign(p.sEmpresa, strnlen(p.sEmpresa, sizeof p.sEmpresa));
    if (!AbreServidores(m_empresa, p.hUsuario, p.nSecao)) {
        LiberaProprios();
        return false;
    }
    ImprimePares(m_parametros.composicao_conta != 0);
    m_impressao.Finaliza();
    LiberaServidores();
    return true;
}

bool CMAComposicao::AbreServidores(const std::string& empresa, WORD usuario, LONG secao)
{
    return m_conjunto.Executa(kAberturaMAComposicao, servidores::Abertura{empresa, usuario, secao},
                              {[this] {
                                   // Without the branches the request ends here.
                                   const bool criado = m_conjunto.Executa(kCriaFilialMAComposicao);
                                   Trace("QKCN_Filial", "MAComposicao", 1260);
                                   if (!criado) {
                                       AfxMessageBox(kFalhaFiliais, MB_OK);
                                       qk::platform::EndProcess(1);
                                   }
                                   return S_OK;
                               },
                               [this, usuario] {
                                   CarregaFiliaisPermitidas(usuario);
                                   return S_OK;
                               },
                               [this, &empresa, usuario, secao] {
                                   m_arquivo.Conecta();
                                   m_arquivo.Abre(empresa);
                                   m_soma.Inicializa(empresa, usuario, secao);
                                   return S_OK;
                               }});
}

void CMAComposicao::CarregaFiliaisPermitidas(WORD usuario)
{
    const DEF_PARAMETROS_DIALOGO& p = m_contexto.rParametros;
    m_filiais = contas::FiliaisPermitidas(m_empresa, usuario, p.nSecao);
}

void CMAComposicao::CarregaContasPatrimoniais()
{
    m_registrosConta = contas::ContasPatrimoniais(*m_conjunto.PlanoPatrimonial(), *m_conjunto.PlanoContabil());
}

void CMAComposicao::CarregaContasGerenciais()
{
    qk::com::ComPtr<IPlanoQK> gerencial;
    if (FAILED(qk::com::CreateServer(CLSID_PlanoQK, gerencial)))
        return;
    const DEF_PARAMETROS_DIALOGO& p = m_contexto.rParametros;
    gerencial->Abre(contas::BlocoPlano(m_empresa, p.hUsuario, p.nSecao, 'G'));
    m_registrosGerencial = contas::ContasGerenciais(*gerencial, false);
}

void CMAComposicao::PreparaPares(WORD variante)
{
    m_arquivo.PegaSituacao();
    m_soma.CarregaCalculos(m_parametros.datini, m_parametros.datfim);
    m_soma.DefinePeriodo(m_parametros.datini, m_parametros.datfim);
    if (m_registrosConta.empty())
        CarregaContasPatrimoniais();
    if (m_registrosGerencial.empty())
        CarregaContasGerenciais();

    m_ids1 = contas::Ids(m_registrosConta);
    m_ids2 = contas::Ids(m_registrosGerencial);
    m_consulta = ConsultaCalculo{};
    m_consulta.MesInicial = m_parametros.datini;
    m_consulta.MesFinal = m_parametros.datfim;
    m_consulta.Moeda = -1;
    const std::uint8_t tipos[6] = {m_parametros.valori, m_parametros.adicao, m_parametros.lautec,
                                   m_parametros.decret, m_parametros.coresp, m_parametros.vlrsoc};
    for (std::size_t k = 0; k < 6; ++k)
        m_consulta.TiposValor[k] = tipos[k] == 1 ? 1 : 0;
    m_consulta.Variante = variante;
    m_arquivo.Pesquisa(m_consulta, m_ids1, m_ids2, m_filiais);

    m_impressao.SetGravaPaginas(true);

    // Each pair's image, or zeros with its two ids. The file keeps a pair's month per branch:
    // the image joins them as the managerial form's answer does, the balances (c0, c1, c2,
    // c7, c8, c11 to c13) of the period's last month of every branch and the movements of
    // every month, so that a pair whose assets lie in two branches has its whole value (the
    // last record alone held one branch's).
    constexpr bool kSaldo[NUM_VALORES_CALCULO] = {true,  true,  true,  false, false, false, false,
                                                  true,  true,  false, false, true,  true,  true};
    std::map<std::pair<DWORD, DWORD>, RegCalculoMensal> juntos;
    for (const RegCalculoMensal& r : m_arquivo.Registros()) {
        const DCP_REL_REGISTRO_CONTA* patrimonial = contas::Busca(m_registrosConta, r.ContaPatrimonial);
        const OndeEstouro onde(patrimonial ? NaConta(patrimonial->Classificacao, sizeof patrimonial->Classificacao)
                                           : "na conta de id " + std::to_string(r.ContaPatrimonial));
        RegCalculoMensal& par = juntos[{DWORD{r.ContaPatrimonial}, DWORD{r.ContaGerencial}}];
        for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k)
            if (!kSaldo[k] || r.Mes == m_parametros.datfim)
                par.Valores[k].int64 = moeda::Soma(par.Valores[k].int64, r.Valores[k].int64);
        par.Filial = r.Filial;
        par.Mes = r.Mes;
    }
    m_pares.clear();
    m_pares.reserve(m_ids1.size() * m_ids2.size());
    for (DWORD id1 : m_ids1) {
        for (DWORD id2 : m_ids2) {
            RegCalculoMensal& par = m_pares.emplace_back();
            if (const auto achado = juntos.find({id1, id2}); achado != juntos.end())
                par = achado->second;
            par.ContaPatrimonial = id1;
            par.ContaGerencial = id2;
        }
    }
}

void CMAComposicao::MostraContaPatrimonial(const DCP_REL_REGISTRO_CONTA* entrada, DWORD id)
{
    RegContaPatrimonial patrimonial{};
    m_conjunto.PlanoPatrimonial()->AbreLeitura();
    m_conjunto.PlanoPatrimonial()->LeConta(id, &patrimonial);
    m_conjunto.PlanoPatrimonial()->FechaLeitura();
    const RegContaPlano imagem = entrada ? contas::ImagemConta(*entrada) : RegContaPlano{};
    RegContaParalela paralela{};
    hrUltimo = m_conjunto.PlanoContabil()->LeContaParalela(patrimonial.IdContaContabil, &paralela);
    if (CMemorias* memorias = Memorias()) {
        memorias->SetConta(&imagem);
        memorias->SetContaParalela(&paralela);
    }
}

void CMAComposicao::FechaGrupo(const char* rotulo, bool pulaLinha)
{
    // Every group close moves the group into the grand total; its total prints only when its
    // values are not all zero.
    if (contas::SomaSemOito(m_grupo) != 0) {
        const RegContaPlano imagem = contas::ImagemRotulo(rotulo);
        const RegContaParalela paralela{};
        if (CMemorias* memorias = Memorias()) {
            memorias->SetConta(&imagem);
            memorias->SetContaParalela(&paralela);
        }
        m_impressao.ImprimeFaixa(kFaixaConta, true, false, false, 0);
        if (CMemorias* memorias = Memorias())
            memorias->SetRegistro112_2(&m_grupo);
        m_impressao.ImprimeFaixa(kFaixaTotalGrupo, true, false, false, 0);
        if (pulaLinha)
            m_impressao.PulaLinha();
    }
    contas::Acumula(m_geral, m_grupo);
    m_grupo = ValoresComposicao{};
}

void CMAComposicao::ImprimeTotalGeral()
{
    m_filiais.clear();
    m_ids1.clear();
    m_ids2.clear();
    m_pares.clear();
    const RegContaPlano imagem = contas::ImagemRotulo("Total Geral:");
    if (CMemorias* memorias = Memorias())
        memorias->SetConta(&imagem);
    m_impressao.ImprimeFaixa(kFaixaConta, true, false, false, 0);
    if (CMemorias* memorias = Memorias())
        memorias->SetRegistro112_3(&m_geral);
    m_impressao.ImprimeFaixa(kFaixaTotalGeral, true, false, false, 0);
}

void CMAComposicao::ImprimePares(bool porGerencial)
{
    // The pairs grouped by their asset-chart account, each line a managerial account, or by
    // their managerial account, each line an asset-chart account.
    PreparaPares(porGerencial ? 1 : 0);
    m_grupo = ValoresComposicao{};
    m_geral = ValoresComposicao{};
    const auto chave = [&](std::size_t i) {
        return porGerencial ? m_pares[i].ContaGerencial : m_pares[i].ContaPatrimonial;
    };
    const auto mostraGerencial = [&](DWORD id) {
        const DCP_REL_REGISTRO_CONTA* gerencial = contas::Busca(m_registrosGerencial, id);
        const RegContaPlano imagem = gerencial ? contas::ImagemConta(*gerencial) : RegContaPlano{};
        if (CMemorias* memorias = Memorias())
            memorias->SetConta(&imagem);
    };
    const auto mostraPatrimonial = [&](DWORD id) { MostraContaPatrimonial(contas::Busca(m_registrosConta, id), id); };

    DWORD p = 0;
    const std::size_t n = m_pares.size();
    for (std::size_t i = 0; i <= n; ++i) {
        const bool continua = i < n && p == chave(i);
        if (!continua && p != 0)
            FechaGrupo(porGerencial ? "Total Gerencial:" : "Total Contabil:", !porGerencial);
        if (i == n)
            break;
        // By managerial account the group changes with the pair, whether its line prints or
        // not; by asset-chart account only with a line that prints.
        if (porGerencial)
            p = chave(i);
        const DCP_REL_REGISTRO_CONTA* patrimonial = contas::Busca(m_registrosConta, m_pares[i].ContaPatrimonial);
        const OndeEstouro onde(patrimonial ? NaConta(patrimonial->Classificacao, sizeof patrimonial->Classificacao)
                                           : "na conta de id " + std::to_string(m_pares[i].ContaPatrimonial));
        const ValoresComposicao linha = CalculaComposicao(m_pares[i]);
        if (contas::SomaSemOito(linha) == 0)
            continue;
        p = chave(i);
        contas::Acumula(m_grupo, linha);
        if (!continua) {
            if (porGerencial)
                mostraGerencial(p);
            else
                mostraPatrimonial(p);
            m_impressao.ImprimeFaixa(kFaixaConta, true, false, false, 0);
        }
        if (porGerencial)
            mostraPatrimonial(m_pares[i].ContaPatrimonial);
        else
            mostraGerencial(m_pares[i].ContaGerencial);
        if (CMemorias* memorias = Memorias())
            memorias->SetRegistro112_1(&linha);
        m_impressao.ImprimeFaixa(kFaixaLinha, true, false, false, 0);
    }
    if (porGerencial)
        m_registrosConta.clear();
    m_registrosGerencial.clear();
    ImprimeTotalGeral();
}

void CMAComposicao::LiberaProprios()
{
    if (m_conjunto.Filial()) {
        m_conjunto.Executa(kLiberaFilialMAComposicao);
        Trace("~QKCN_Filial", "MAComposicao", 1357);
    }
    m_conjunto.Executa(kLiberacaoMAComposicao);
}

void CMAComposicao::LiberaServidores()
{
    LiberaProprios();
    m_arquivo.Fecha();
    m_arquivo.Desconecta();
}
