/*
 * Prints a report of twelve month cells per account, in one or more branch sections. Imprime opens
 * the servers, narrows the user's active branches when the parameters ask for it, runs
 * ImprimeFilial for each section and puts the branch block back. ImprimeFilial orders the
 * accounts, loads the monthly records and the period's write-offs and sales, then walks the
 * records once and prints a line where an account ends. The steps share members, so their order
 * counts: the branch list, account ids and positions must be ready before LeCalculosMensais, and
 * m_mes before AcumulaValores, whose sums CalculaMes then uses.
 */
#include "ZTCPGeradorS/reports/niveis/MADepreciacao.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"

#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "framework/QKTrace.h"
#include "idl/suite/IServidorPropriedades.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kFonteMADepreciacao = "MADepreciacao";

// The servers: created (the branch server's creation traced: call 0), opened on the accounting
// chart, released (its release traced when it was held: call 0).
namespace passos_depreciacao {
using namespace servidores;
using enum servidores::Servidor;
constexpr Passo kCriaMADepreciacao[] = {Cria(IndicesMoeda),     Cria(AcessoFiliais),       Passo{Acao::Cria, Filial},
                                        Chamada(0).Para(),      Cria(PlanoContabil),       Cria(PlanoPatrimonial),
                                        Cria(Bens),             Cria(Transacoes),          Cria(ArquivoCalculo)};
constexpr Passo kLiberaMADepreciacao[] = {Libera(IndicesMoeda), Libera(ArquivoCalculo), Libera(AcessoFiliais),
                                          Libera(Filial),       Chamada(0),             Libera(PlanoContabil),
                                          Libera(PlanoPatrimonial), Libera(Bens),       Libera(Transacoes)};
constexpr razao::FormaAbertura kAberturaMADepreciacao{kCriaMADepreciacao, razao::tabelas::kAbreContabil,
                                                      kLiberaMADepreciacao, 2};
}   // namespace passos_depreciacao

// Bands of a section in printing order: 3 opens it, 1 comes once for each account with a record in
// the period, and 2 closes it, even when no account was printed.
constexpr std::int32_t kFaixaContaMADepreciacao = 1;
constexpr std::int32_t kFaixaFimFilial = 2;
constexpr std::int32_t kFaixaFilialMADepreciacao = 3;

// Kinds of the write-offs and sales that end an asset: they add nothing to a month.
constexpr unsigned kBaixaTotal = 5;
constexpr unsigned kVendaTotal = 7;

// Cells of the calculation record: the month value of report 21 (+82) and the base of the
// month value of report 20 (+130); the amount a partial write-off or sale carries (+420).
constexpr std::size_t kValor21 = 3;
constexpr std::size_t kValor20 = 9;
constexpr std::size_t kMontante420 = 7;
// These checks tie the cell indexes to the byte layout of the records. A CY has 8 bytes, so with
// Valores at byte 58, cell 3 lies at 58 + 24 = 82 and cell 9 at 58 + 72 = 130. A changed record
// stops the build here instead of printing another cell.
static_assert(offsetof(RegCalculoMensal, Valores) + kValor21 * sizeof(CY) == 82);
static_assert(offsetof(RegCalculoMensal, Valores) + kValor20 * sizeof(CY) == 130);
static_assert(offsetof(RegTransacao, Valores) + kMontante420 * sizeof(CY) == 420);

// The twelve cells of a line (variables 1901 to 1912).
struct Registro96 {
    CY Meses[12];
};
static_assert(sizeof(Registro96) == 96);

// The length bound is needed: the callers pass Texto12, which a long classification can fill
// without leaving a closing zero.
int ComparaClassificacao(const char* a, const char* b, std::size_t n)
{
    return strncasecmp(a, b, n);
}

// Write-offs and sales by account (unsigned), then date.
void OrdenaPorConta(std::vector<RegTransacao>& lista)
{
    razao::OrdenaRegistros(lista, [](const RegTransacao& a, const RegTransacao& b) {
        const DWORD ca = a.ContaPatrimonialOrigem;
        const DWORD cb = b.ContaPatrimonialOrigem;
        if (ca != cb)
            return ca < cb;
        return WORD{a.Data} < WORD{b.Data};
    });
}

}   // namespace

CMADepreciacao::CMADepreciacao() = default;

CMADepreciacao::~CMADepreciacao()
{
    Finaliza();
}

// ---- The run ------------------------------------------------------------------------------

bool CMADepreciacao::Imprime(std::int16_t hMetodoAcesso)
{
    if (!AbreInterfaces()) {
        Finaliza();
        return false;
    }
    DEF_FILIAIS_ATIVAS salvo{};
    if (FAILED(m_servidores.AcessoFiliais()->LeFiliaisAtivas(m_servidores.abertura.usuario, &salvo))) {
        Finaliza();
        return false;
    }
    bool restringiu = false;
    // Every way out gives the user's branch block back first when the run changed it.
    const auto termina = [&](bool resultado) {
        // The block must go back before Finaliza, which releases the branch access server that
        // writes it. If giving it back fails, a run that printed everything still answers false.
        if (restringiu && FAILED(m_servidores.AcessoFiliais()->GravaFiliaisAtivas(m_servidores.abertura.usuario, &salvo)))
            resultado = false;
        Finaliza();
        return resultado;
    };

    WORD n = 0;
    MontaFiliais(&n);
    // A copy, because MontaFiliais and the narrowing below replace m_numerosFiliais inside the
    // loop. With no visible branch the loop does not run and no section is printed.
    const std::vector<WORD> listadas = m_numerosFiliais;
    const std::uint8_t tipoFilial = m_parametros.TipoFilial;
    const std::uint8_t tipoEmissao = m_parametros.TipoEmissao;
    for (WORD p = 0; p < n; ++p) {
        WORD filial = 0;
        bool restringe = false;
        // Three cases. A chosen branch gives one section for it. Otherwise TipoEmissao 1 gives a
        // section per visible branch: 2, 5 and 9 make three. Any other value gives one section
        // that adds up the visible branches under the heading of the user's current one. Setting n
        // to 1 is what ends the loop after a single section.
        if (tipoFilial == 1) {
            filial = m_parametros.Filial;
            n = 1;
            restringe = true;
        } else if (tipoEmissao == 1) {
            filial = listadas[p];
            restringe = true;
        } else {
            // The user's current branch; the branch access server is left as it is.
            filial = salvo.iFilialUnica;
            n = 1;
        }
        if (restringe) {
            DEF_FILIAIS_ATIVAS uma{};
            uma.iFilialUnica = filial;
            if (filial < razao::Filiais::kMaximo)
                uma.FiliaisAtivas[filial] = 1;
            // Set before the write, so that termina also gives the old block back when the write
            // itself fails.
            restringiu = true;
            if (FAILED(m_servidores.AcessoFiliais()->GravaFiliaisAtivas(m_servidores.abertura.usuario, &uma)))
                return termina(false);
            m_numerosFiliais.assign(1, filial);
        }
        m_empresaFilial = RegEmpresa{};
        if (FAILED(m_servidores.Filial()->LeEmpresa(filial, &m_empresaFilial, 1)))
            return termina(false);

        WORD quantidade = 0;
        // Reads back the block just written, so the branch list used by the filters is what the
        // server now reports. The count goes to its own variable because n still steers the loop.
        MontaFiliais(&quantidade);
        LePropriedades();

        m_complemento = DadosComplementaresFilial{};
        if (FAILED(m_servidores.Filial()->LeDadosComplementares(filial, &m_complemento)))
            return termina(false);
        CMemorias* memorias = Memorias();
        if (memorias) {
            memorias->SetEmpresa(&m_empresaFilial);
            memorias->SetDadosComplementaresFilial(&m_complemento);
        }
        qk::Bstr nome;
        if (FAILED(m_servidores.Filial()->LeTextoFilial(filial, &nome, 1)))
            return termina(false);
        if (memorias) {
            const std::string texto = nome.ToLatin1();
            char (&variavel888)[sizeof memorias->Trabalho.W2] = memorias->Trabalho.W2;
            std::memset(variavel888, 0, sizeof variavel888);
            std::memcpy(variavel888, texto.data(), std::min(texto.size(), sizeof variavel888 - 1));
        }
        qk::Bstr texto;
        m_servidores.Filial()->LeTextoFilial(filial, &texto, 0);
        if (memorias)
            memorias->SetTextoFilial(texto.ToLatin1().c_str());

        m_impressao.ImprimeFaixa(kFaixaFilialMADepreciacao, true, false, false, 0);
        ImprimeFilial(hMetodoAcesso);
        // Breaks the page between sections only: with three sections, after the first and the
        // second.
        if (n > 1 && p + 1 < n)
            m_impressao.NovaPagina(false, 0);
    }
    m_impressao.Finaliza();
    return termina(true);
}

bool CMADepreciacao::AbreInterfaces()
{
    // Entry 0 answers the step Chamada(0) of kCriaMADepreciacao, which stands right after the
    // creation of the branch server. It traces that creation and gives E_FAIL when there is no
    // such server.
    const servidores::ChamadaServidores rastro[] = {[this]() -> HRESULT {
        Trace("QKCN_Filial", kFonteMADepreciacao, __LINE__);
        return m_servidores.Filial() ? S_OK : E_FAIL;
    }};
    return razao::AbreServidores(m_servidores, passos_depreciacao::kAberturaMADepreciacao, m_contexto, m_impressao, rastro);
}

void CMADepreciacao::MontaFiliais(WORD* quantidade)
{
    // Zeroed first because the result of the read is not tested: the branches of an earlier
    // reading must not pass for the current ones.
    m_flags = DEF_FILIAIS_ATIVAS{};
    m_servidores.AcessoFiliais()->LeFiliaisAtivas(m_servidores.abertura.usuario, &m_flags);
    m_numerosFiliais = razao::Filiais::Visiveis(m_flags);
    *quantidade = static_cast<WORD>(m_numerosFiliais.size());
}

bool CMADepreciacao::FilialSelecionada(WORD filial) const
{
    return std::find(m_numerosFiliais.begin(), m_numerosFiliais.end(), filial) != m_numerosFiliais.end();
}

void CMADepreciacao::LePropriedades()
{
    // The indexes cached by month belong to the index selected before; this method may select
    // another one, so they go first.
    m_indicesPorMes.Limpa();
    qk::com::ComPtr<IServidorPropriedades> propriedades;
    if (FAILED(qk::com::CreateServer(CLSID_ServidorPropriedades, propriedades)))
        return;
    propriedades->Abre(qk::Bstr(std::string_view(m_servidores.abertura.empresa)), m_servidores.abertura.usuario, m_servidores.abertura.secao);
    propriedades->LePropriedades(&m_propriedades);
    propriedades.Release();
    const std::string nome(m_propriedades.NomeIndiceUfir,
                           strnlen(m_propriedades.NomeIndiceUfir, sizeof m_propriedades.NomeIndiceUfir));
    DWORD encontrado = 0;
    m_servidores.Indices()->ExisteIndice(qk::Bstr(std::string_view(nome)), &encontrado);
    if (encontrado)
        m_servidores.Indices()->SelecionaIndice(qk::Bstr(std::string_view(nome)));
}

bool CMADepreciacao::ImprimeFilial(std::int16_t hMetodoAcesso)
{
    m_conta = RegContaPlano{};
    // The accounts are loaded for the first section and kept for the next ones. Records handed in
    // from outside take the place of a reading from the chart.
    if (m_contas.empty()) {
        if (m_pRegistrosConta && m_nRegistrosConta > 0)
            m_contas.assign(m_pRegistrosConta, m_pRegistrosConta + m_nRegistrosConta);
        else
            CarregaContas();
    }
    // Must come before the loop below: m_posicoes stores indexes into m_contas, and sorting
    // afterwards would make them point to other accounts.
    razao::OrdenaContas(m_contas);
    MarcaTiposValor();
    m_idsContas.clear();
    m_posicoes.clear();
    for (std::size_t i = 0; i < m_contas.size(); ++i) {
        m_idsContas.push_back(m_contas[i].PosicaoCP);
        m_posicoes.emplace(m_contas[i].PosicaoCP, i);   // the first entry of an id
    }

    LeCalculosMensais();
    // The period's write-offs and sales do not depend on the section (the walks test the
    // branch): one reading serves every section of the run.
    if (!m_movimentosLidos) {
        CarregaMovimentos();
        m_movimentosLidos = true;
    }

    CMemorias* memorias = Memorias();
    Registro96 celulas{};
    // The month each cell holds: the file keeps an account's month per managerial account
    // and branch, and those records add up; a later year's month replaces the cell.
    std::array<WORD, 12> mesDaCelula{};
    // The cell already holds the account's partial write-offs and sales of its month: they
    // belong to the account, not to one of its records, and count once whatever the number
    // of records the month has.
    std::array<bool, 12> movimentosNaCelula{};
    // Both flags describe the current account and are reset at its end. anunciada says that its
    // data already went to Memorias, which happens at its first record in the period; noPeriodo
    // says that it has such a record and so prints a line.
    bool anunciada = false;
    bool noPeriodo = false;
    for (std::size_t i = 0; i < m_calculos.size(); ++i) {
        const RegCalculoMensal& r = m_calculos[i];
        // An amount that leaves the range names the account it was summed for.
        const auto posicao = m_posicoes.find(DWORD{r.ContaPatrimonial});
        const OndeEstouro onde(posicao != m_posicoes.end() && posicao->second < m_contas.size()
                                   ? NaConta(m_contas[posicao->second].Classificacao,
                                             sizeof m_contas[posicao->second].Classificacao)
                                   : "na conta de id " + std::to_string(DWORD{r.ContaPatrimonial}));
        const WORD mes = r.Mes;
        if (mes >= m_parametros.datini && mes <= m_parametros.datfim) {
            int calendario = 0;
            int ano = 0;
            MaParaMesAno(mes, &calendario, &ano);
            const bool celulaValida = calendario >= 1 && calendario <= 12;
            // True from the second record of the same account and month on. In report 20, records
            // of 100 and 50 with partial write-offs of 30 give 100 + 30 = 130 and then 50, a cell
            // of 180; without this test the 30 would count twice and give 210.
            const bool mesContinua =
                celulaValida && mesDaCelula[calendario - 1] == mes && movimentosNaCelula[calendario - 1];
            m_mes = mes;
            m_indices = m_indicesPorMes.Le(m_servidores.Indices(), m_mes, m_propriedades.ForcaIndice);
            // AcumulaValores adds to these two and reads m_mes, so they start at zero and the
            // month is set before the call.
            m_baixasParciais = 0;
            m_vendasParciais = 0;
            AcumulaValores(r.ContaPatrimonial);
            if (mesContinua) {
                m_baixasParciais = 0;
                m_vendasParciais = 0;
            }
            CalculaMes(r);
            if (!anunciada) {
                const DCP_REL_REGISTRO_CONTA* conta = m_contas.empty() ? nullptr : &m_contas[PosicaoConta(r.ContaPatrimonial)];
                const RegContaParalela semConta{};
                const RegContaParalela& paralela = conta ? ContaParalela(conta->PosicaoCP) : semConta;
                m_conta = RegContaPlano{};
                if (conta) {
                    m_conta.Id = conta->PosicaoCP;
                    razao::CopiaCampo(m_conta.Codigo, conta->Codigo, 12);
                    razao::CopiaCampo(m_conta.Classificacao, conta->Classificacao, 32);
                    razao::CopiaCampo(m_conta.Descricao, conta->Nome, 52);
                }
                if (memorias) {
                    memorias->SetConta(&m_conta);
                    memorias->Trabalho.W19 = conta ? conta->taxa : 0.0f;
                    memorias->SetContaParalela(&paralela);
                }
                anunciada = true;
            }
            if (memorias)
                memorias->SetRegistro32(&m_indices);
            if (celulaValida) {
                const std::int64_t valor = hMetodoAcesso == 20 ? m_valor20 : m_valor21;
                CY& celula = celulas.Meses[calendario - 1];
                // With 500 from March of one year in the cell, a March record of 200 from the next
                // year makes it 200, and another of 50 for that same month makes it 250.
                celula.int64 = mesDaCelula[calendario - 1] == mes ? moeda::Soma(celula.int64, valor) : valor;
                mesDaCelula[calendario - 1] = mes;
                movimentosNaCelula[calendario - 1] = true;
            }
            noPeriodo = true;
        }
        // An account ends where the id changes, which works only because LeCalculosMensais leaves
        // the records of an account together. Scattered records would print several lines for one
        // account.
        const bool fimDaConta =
            i + 1 == m_calculos.size() || DWORD{m_calculos[i + 1].ContaPatrimonial} != DWORD{r.ContaPatrimonial};
        if (fimDaConta) {
            // An account without a record in the period prints no line.
            if (noPeriodo) {
                if (memorias)
                    memorias->SetRegistro96(&celulas);
                m_impressao.ImprimeFaixa(kFaixaContaMADepreciacao, true, false, false, 0);
            }
            celulas = Registro96{};
            mesDaCelula = {};
            movimentosNaCelula = {};
            anunciada = false;
            noPeriodo = false;
        }
    }
    m_impressao.ImprimeFaixa(kFaixaFimFilial, true, false, false, 0);
    return true;
}

void CMADepreciacao::CarregaContas()
{
    m_contas = razao::ContasDoPlano(m_servidores.PlanoPatrimonial(), m_servidores.PlanoContabil());
}

void CMADepreciacao::MarcaTiposValor()
{
    const DCP_REL_PARAMETROS& p = m_parametros;
    // The order is fixed: a position here is the base number that BaseSelecionada looks up, and
    // LeCalculosMensais copies the values to the filter position by position.
    m_tiposValor = {p.valori == 1, p.adicao == 1, p.lautec == 1, p.decret == 1, p.coresp == 1, p.vlrsoc == 1};
}

// An id that is not in the list gives 0, the same answer as the first account. Callers must
// therefore check that m_contas is not empty before they index it with the result.
std::size_t CMADepreciacao::PosicaoConta(DWORD id) const
{
    const auto achada = m_posicoes.find(id);
    return achada != m_posicoes.end() ? achada->second : 0;
}

const RegContaParalela& CMADepreciacao::ContaParalela(DWORD id)
{
    // The servers are asked once per id, when the entry is new: the asset account gives the id of
    // its accounting account, and that one gives the parallel account. The result of the reading
    // is not tested, so what a failed one leaves is also kept until Finaliza clears the map.
    const auto [lugar, nova] = m_paralelas.try_emplace(id);
    if (nova) {
        RegContaPatrimonial patrimonial{};
        if (m_servidores.PlanoPatrimonial())
            m_servidores.PlanoPatrimonial()->LeConta(id, &patrimonial);
        if (m_servidores.PlanoContabil())
            m_servidores.PlanoContabil()->LeContaParalela(patrimonial.IdContaContabil, &lugar->second);
    }
    return lugar->second;
}

void CMADepreciacao::Finaliza()
{
    m_numerosFiliais.clear();
    m_calculos.clear();
    m_baixas.clear();
    m_vendas.clear();
    m_movimentosLidos = false;
    m_paralelas.clear();
    // Noted before the steps run: the trace comes after the release of the branch server, when the
    // pointer can no longer tell whether it was held.
    const bool filial = m_servidores.Filial() != nullptr;
    const servidores::ChamadaServidores rastro[] = {[filial]() -> HRESULT {
        if (filial)
            Trace("~QKCN_Filial", kFonteMADepreciacao, __LINE__);
        return S_OK;
    }};
    m_servidores.Executa(passos_depreciacao::kLiberaMADepreciacao, servidores::Abertura{}, rastro);
}

// ---- The values behind the cells ----------------------------------------------------------

void CMADepreciacao::LeCalculosMensais()
{
    FiltroCalculo filtro{};
    filtro.MesInicial = m_parametros.datini;
    filtro.MesFinal = m_parametros.datfim;
    filtro.Moeda = 0;
    for (std::size_t i = 0; i < m_tiposValor.size(); ++i)
        filtro.TiposValor[i] = m_tiposValor[i];
    // The two counts go with the lists passed below, m_numerosFiliais and m_idsContas, and must be
    // taken from them after both are filled.
    filtro.QuantidadeFiliais = static_cast<WORD>(m_numerosFiliais.size());
    filtro.QuantidadeLista1 = static_cast<DWORD>(m_idsContas.size());
    razao::CarregaCalculos(m_servidores.ArquivoCalculo(), m_servidores.abertura.empresa, filtro, m_idsContas, m_numerosFiliais,
                           razao::ChaveConta::Patrimonial, m_calculos);
    for (RegCalculoMensal& r : m_calculos) {
        const DCP_REL_REGISTRO_CONTA* conta = m_contas.empty() ? nullptr : &m_contas[PosicaoConta(r.ContaPatrimonial)];
        // Texto12 becomes the sort key of the record. Clearing it first leaves no old bytes behind
        // a shorter classification or in a record without an account.
        std::memset(r.Texto12, 0, sizeof r.Texto12);
        if (conta)
            std::memcpy(r.Texto12, conta->Classificacao, std::min(sizeof r.Texto12, sizeof conta->Classificacao));
    }
    // By classification without regard to case, then account id, then month. The records of
    // an account lie together in month order (CarregaCalculos) and share its classification:
    // the accounts are put in order as whole runs, which leaves every record where a stable
    // sort of the records would.
    struct Corrida {
        std::size_t inicio;
        std::size_t fim;
    };
    std::vector<Corrida> corridas;
    // A run goes from inicio up to, but not including, fim. Accounts 7, 7, 3 give the runs 0 to 2
    // and 2 to 3; if the classification of 3 sorts first, the runs swap and ordem becomes 2, 0, 1,
    // with the two records of account 7 still in month order.
    for (std::size_t i = 0; i < m_calculos.size(); ++i) {
        if (i == 0 || DWORD{m_calculos[i].ContaPatrimonial} != DWORD{m_calculos[i - 1].ContaPatrimonial})
            corridas.push_back({i, i + 1});
        else
            corridas.back().fim = i + 1;
    }
    const auto antes = [&](const Corrida& a, const Corrida& b) {
        const RegCalculoMensal& ra = m_calculos[a.inicio];
        const RegCalculoMensal& rb = m_calculos[b.inicio];
        const int texto = ComparaClassificacao(reinterpret_cast<const char*>(ra.Texto12),
                                               reinterpret_cast<const char*>(rb.Texto12), sizeof ra.Texto12);
        if (texto != 0)
            return texto < 0;
        return DWORD{ra.ContaPatrimonial} < DWORD{rb.ContaPatrimonial};
    };
    if (std::is_sorted(corridas.begin(), corridas.end(), antes))
        return;
    std::stable_sort(corridas.begin(), corridas.end(), antes);
    std::vector<std::size_t> ordem;
    ordem.reserve(m_calculos.size());
    for (const Corrida& c : corridas)
        for (std::size_t i = c.inicio; i < c.fim; ++i)
            ordem.push_back(i);
    razao::AplicaOrdem(m_calculos, ordem);
}

void CMADepreciacao::CarregaMovimentos()
{
    m_baixas.clear();
    m_vendas.clear();
    // Counts start at zero: a failed call means no write-offs and no sales.
    ContagensPeriodo contagens{};
    if (!m_servidores.Transacoes() || FAILED(m_servidores.Transacoes()->QuantidadesPeriodo(&contagens, m_parametros.datini,
                                                                    m_parametros.datfim)))
        return;
    constexpr DWORD kMaximo = 4'000'000;
    if (contagens.Baixas != 0) {
        // The limit keeps a huge count from the server from deciding the allocation. If the
        // reading then fails, the blank records are dropped, so they do not enter the sums.
        m_baixas.resize(std::min(contagens.Baixas, kMaximo));
        if (FAILED(m_servidores.Transacoes()->LeBaixas(static_cast<DWORD>(m_baixas.size()), m_baixas.data())))
            m_baixas.clear();
    }
    if (contagens.Vendas != 0) {
        m_vendas.resize(std::min(contagens.Vendas, kMaximo));
        if (FAILED(m_servidores.Transacoes()->LeVendas(static_cast<DWORD>(m_vendas.size()), m_vendas.data())))
            m_vendas.clear();
    }
    OrdenaPorConta(m_baixas);
    OrdenaPorConta(m_vendas);
    // Built after the sort, since the entries keep positions in the sorted list; a later change of
    // order in m_baixas or m_vendas would need a new index.
    m_baixasPorMes = PorContaEMes(m_baixas);
    m_vendasPorMes = PorContaEMes(m_vendas);
}

std::vector<CMADepreciacao::ContaMes> CMADepreciacao::PorContaEMes(const std::vector<RegTransacao>& lista)
{
    std::vector<ContaMes> indice;
    indice.reserve(lista.size());
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const WORD dia = lista[i].Data;
        // One entry per transaction: its origin account, the month of its date and its position in
        // the list. Sorted, the entries of an account and month lie side by side, which is what
        // lets AcumulaValores jump to them.
        indice.push_back({DWORD{lista[i].ContaPatrimonialOrigem}, DiaParaCompetencia(&dia), static_cast<std::uint32_t>(i)});
    }
    std::sort(indice.begin(), indice.end());
    return indice;
}

bool CMADepreciacao::BaseSelecionada(const RegTransacao& t)
{
    // With all six value types selected the base cannot exclude anything, so the asset's key is
    // not read from the server.
    if (std::all_of(m_tiposValor.begin(), m_tiposValor.end(), [](LONG v) { return v == 1; }))
        return true;
    ChaveBem chave{};
    if (m_servidores.Bens())
        m_servidores.Bens()->LeChave(t.IdBem, &chave);
    // The base is the high byte of the type: 0x0302 gives 3 and looks at m_tiposValor[3]. The
    // limit of 5 keeps the index inside the six flags, and a higher base is refused. Without an
    // asset server the key stays zeroed and counts as base 0.
    const unsigned base = WORD{chave.Tipo} >> 8;
    return base <= 5 && m_tiposValor[base] == 1;
}

void CMADepreciacao::AcumulaValores(DWORD conta)
{
    if (m_servidores.Bens()) {
        m_servidores.Bens()->Fecha();
        m_servidores.Bens()->Marca73();
    }
    // Each walk visits the account's entries of the month alone, in the list's order (by
    // date): a record of the month does not pass over the account's other months.
    const auto soma = [&](const std::vector<RegTransacao>& lista, const std::vector<ContaMes>& porMes, unsigned total,
                          std::int64_t& parcial) {
        // Position 0 makes this the lowest possible entry of the account and month, so the search
        // lands on the first real one. With entries (7, month 10), (7, 11), (7, 11) and (9, 11),
        // account 7 in month 11 starts at the second and stops before the fourth.
        const ContaMes primeira{conta, m_mes, 0};
        for (auto it = std::lower_bound(porMes.begin(), porMes.end(), primeira);
             it != porMes.end() && it->conta == conta && it->mes == m_mes; ++it) {
            const RegTransacao& t = lista[it->posicao];
            // The branch is tested first, so the asset's key is asked from the server only for
            // transactions of a selected branch.
            if (!FilialSelecionada(t.FilialOrigem) || !BaseSelecionada(t))
                continue;
            if (razao::Tipo(t) == total)
                continue;
            parcial = moeda::Soma(parcial, t.Valores[kMontante420].int64);
        }
    };
    soma(m_baixas, m_baixasPorMes, kBaixaTotal, m_baixasParciais);
    soma(m_vendas, m_vendasPorMes, kVendaTotal, m_vendasParciais);
}

void CMADepreciacao::CalculaMes(const RegCalculoMensal& registro)
{
    // Report 21 prints its cell as stored. Report 20 adds the partial write-offs and sales to its
    // base: 1000 with 30 and 20 gives 1050. The two sums must already belong to this record's
    // account and month.
    m_valor21 = registro.Valores[kValor21].int64;
    m_valor20 = moeda::Soma(registro.Valores[kValor20].int64, m_baixasParciais, m_vendasParciais);
}
