/*
 * Prints one card per asset that passes the request's selection, with its accounts, its month by
 * month values and its transactions. Imprime starts the printer, opens the servers, has the asset
 * server build an id list, filters each id and hands what remains to ImprimeFicha. Data reaches
 * the page through the shared memories of the context: records and texts are set there first, and
 * the band printed next shows them, so a set call must come before its band. ImprimeMeses and
 * SomaMovimentosMes share m_mesCorrente, and m_contaContabil and m_contaGerencial are buffers read
 * into several times per card. Many server results are only kept in hrUltimo, so records are
 * zeroed before a read and an unanswered call leaves them empty.
 */
#include "ZTCPGeradorS/reports/bens/MAFicha.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/base/GruposVariaveis.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/AuxiliaresBens.h"
#include "ZTCPGeradorS/reports/bens/SelecaoBens.h"
#include "ZTCPGeradorS/reports/bens/ServidoresBens.h"
#include "ZTCPGeradorS/reports/VocabularioBens.h"
#include "framework/Arredonda.h"
#include "framework/BemPisCofins.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "framework/QKCFRT.h"
#include "framework/TextoRelatorio.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IServidorPropriedades.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

constexpr const char* kFonteMAFicha = "MAFicha";

// Bands of the card.
constexpr std::int32_t kFaixaFicha = 1;
// Bands 2 and 3 make the first listing of the period: band 2 once per month, then band 3 once for
// each kind of movement found in that month.
constexpr std::int32_t kFaixaMes = 2;
constexpr std::int32_t kFaixaTipoMes = 3;
constexpr std::int32_t kFaixaFimEstimado = 4;
// Bands 5 and 6 list the same months a second time, after the estimated end, and this pass also
// collects the closing record for band 7.
constexpr std::int32_t kFaixaMesFinal = 5;
constexpr std::int32_t kFaixaTipoMesFinal = 6;
constexpr std::int32_t kFaixaFechamento = 7;
// Printed once, after the last card, and not once per asset.
constexpr std::int32_t kFaixaFinalMAFicha = 8;
constexpr std::int32_t kFaixaTransacaoMAFicha = 9;
constexpr std::int32_t kFaixasTituloMAFicha = 2;

constexpr WORD kDia31Dez1995MAFicha = 54057;         // after it the UFIR value is fixed
// A CY counts ten-thousandths, so the integer 8287 stands for 0.8287.
constexpr std::int64_t kUfirFixaMAFicha = 8287;      // 0,8287

// At most this many branches and ids are read: a count beyond any company's (a server's
// garbage) must not make the run allocate without bound.
constexpr std::size_t kMaximoFiliaisMAFicha = 500;
constexpr DWORD kMaximoIdsMAFicha = 1'000'000;
// The complement's characters that make the history's line list.
constexpr std::size_t kComplementoHistoricoMAFicha = 186;
// The asset's flags of a total sale, a total write-off, a partial write-off, a partial sale.
constexpr DWORD kBitsBaixaVenda = 0x20000 | 0x40000 | 0x100000 | 0x200000;

// The kinds of the month section and their lines, in the order they print.
struct TipoMes {
    // The kind number as TipoTransacao gives it. SomaMovimentosMes finds the row as tipo - 5, so
    // the rows must stay in the order 5, 6, 7, 8 without gaps.
    unsigned tipo;
    const char* texto;
    bool venda;                   // the sales have a tenth cell
};
constexpr TipoMes kTiposMes[TotaisMesFicha::kTipos] = {
    {5, "Baixa Total", false},
    {6, "Baixa Parc.", false},
    {7, "Venda Total", true},
    {8, "Venda Parc.", true},
};

// The RegTransacao amount that each cell of a kind sums, by byte offset.
constexpr std::size_t kCampoCelula[TotaisMesFicha::kCelulas] = {332, 324, 372, 364, 428, 412, 420, 404, 388, 468};


// The month record of the section from one month's calculated values: 1070 to 1081 and 1087
// as read, 1082 = 1070 + 1072, 1083 = 1082 - 1073 as they print (each rounded to the cent, as
// the asset listings make their residual), 1084 to 1086 the values at +210 to +226.
Registro576 RegistroMes(const RegValoresCalculados& c)
{
    alignas(8) Registro576 r{};
    // The position in this list is the index in Valores: entry 3 (offset 58) fills Valores[3],
    // which is variable 1073. The thirteenth entry, offset 138, fills Valores[12], which is 1087,
    // so the list can't be reordered on its own.
    constexpr std::size_t kOrigens[] = {10, 18, 50, 58, 66, 114, 82, 122, 130, 90, 98, 106, 138};
    for (std::size_t i = 0; i < std::size(kOrigens); ++i)
        r.Valores[i].int64 = auxbens::Moeda(&c, kOrigens[i]);
    // Valores[13] must be ready before the next line uses it. With 1070 = 1000.00, 1072 = 250.00
    // and 1073 = 300.00, variable 1082 becomes 1250.00 and 1083 becomes 950.00.
    r.Valores[13].int64 = moeda::Soma(r.Valores[0].int64, r.Valores[2].int64);
    r.Valores[14].int64 = moeda::DiferencaImpressa(r.Valores[13].int64, r.Valores[3].int64);
    r.IndiceFinal.int64 = auxbens::Moeda(&c, 210);
    r.IndiceInicial.int64 = auxbens::Moeda(&c, 218);
    r.IndiceMes.int64 = auxbens::Moeda(&c, 226);
    return r;
}

}   // namespace

CMAFicha::CMAFicha() = default;

// The destructor releases every server still held (ComPtr) after a run that ended early.
CMAFicha::~CMAFicha() = default;

// The caller must set m_contexto.pMemorias before the run, since the pointer is dereferenced as it
// is.
CMemorias& CMAFicha::Memorias() const
{
    return *m_contexto.pMemorias;
}

// ---- Servers ---------------------------------------------------------------------------------

namespace {

using servidores::Servidor;
namespace sv = servidores;

// The properties server, for the properties only (read by Chamada 0).
constexpr sv::Passo kPropriedadesMAFicha[] = {
    sv::Cria(Servidor::Propriedades),
    sv::Abre(Servidor::Propriedades).Guarda(),
    sv::Chamada(0),
    sv::Libera(Servidor::Propriedades),
};

}   // namespace

// Runs the opening steps shared by the asset reports. The callbacks are matched by position with
// the numbered Chamada steps, so adding or moving one changes which step runs it. Of the five,
// only the last can return a failure code, when the properties or their index are not available.
bool CMAFicha::AbreServidores(const std::string& empresa, WORD usuario, LONG secao)
{
    const sv::Abertura abertura{empresa, usuario, secao};
    return m_servidores.Executa(
        servidoresbens::kAbertura, abertura,
        {[this] {
             // A fatal species error goes to the company's log file; a species server that
             // cannot be created leaves the client unconnected, and its reads give empty records.
             m_especie.Conecta(TRUE);
             m_especie.VerificaErro(kFonteMAFicha, 678);
             return S_OK;
         },
         [this] {
             // Without the company/branch component no card can be printed: the request ends here.
             if (!m_servidores.Filial())
                 qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
             return S_OK;
         },
         [&] {
             m_especie.Inicializa(empresa.c_str(), usuario, secao);
             return S_OK;
         },
         [&] {
             CarregaFiliais(empresa, usuario, secao);
             return S_OK;
         },
         [&] { return LePropriedades(abertura) ? S_OK : E_FAIL; }});
}

// Reads the properties through a server held just for these steps, then selects the UFIR index.
// The Indices server must already exist at this point, which is why this is the last callback of
// the opening.
bool CMAFicha::LePropriedades(const servidores::Abertura& abertura)
{
    const bool lidas = m_servidores.Executa(kPropriedadesMAFicha, abertura, {[this] {
                                                // Cleared so that a read that is not answered leaves
                                                // an empty index name, and not the one of an earlier
                                                // run. The step itself still succeeds; the index
                                                // test below decides.
                                                m_propriedades = {};
                                                hrUltimo = m_servidores.Propriedades()->LePropriedades(&m_propriedades);
                                                return S_OK;
                                            }});
    if (!lidas)
        return false;
    // The UFIR values come from the index the properties name; without it there is no card.
    const qk::Bstr indice{std::string_view(auxbens::Texto(m_propriedades.NomeIndiceUfir))};
    // Starts at 0, so a call that does not answer counts as an index that does not exist.
    DWORD encontrado = 0;
    hrUltimo = m_servidores.Indices()->ExisteIndice(indice, &encontrado);
    if (encontrado == 0)
        return false;
    // IndiceUfir names no index in its calls: it reads from the one selected here.
    hrUltimo = m_servidores.Indices()->SelecionaIndice(indice);
    return true;
}

// Loads the user's active branches and the table that CodigoFilial indexes. It returns true
// whatever the reads gave; with an empty table the branch numbers print unconverted.
bool CMAFicha::CarregaFiliais(const std::string& empresa, WORD usuario, LONG secao)
{
    servidoresbens::LeFiliaisAtivas(m_servidores, sv::Abertura{empresa, usuario, secao}, usuario, m_filiaisAtivas,
                                    true);
    servidoresbens::LeTabelaFiliais(m_servidores.Filial(), m_tabelaFiliais, 2 * kMaximoFiliaisMAFicha);
    return true;
}

// Called after a failed opening, after a failed card and at the normal end, so it must cope with
// servers that were only partly opened. The second callback does nothing: it only fills the second
// position of the shared release list.
void CMAFicha::LiberaServidores()
{
    m_servidores.Executa(servidoresbens::kLiberacaoPlantasLocais, {}, {[this] {
                                                                    m_especie.Desconecta();
                                                                    return S_OK;
                                                                },
                                                                [] { return S_OK; }});
}

// ---- Selection tests -------------------------------------------------------------------------

void CMAFicha::MarcaGrupos()
{
    // The values (1070-1099: the section sets them) and the account attributes (1600-1699:
    // always set) change nothing.
    using gruposvariaveis::Grupo;
    // Ties each layout group to the flag that lets ImprimeFicha skip the server reads and memory
    // settings that the layout does not use.
    static constexpr std::pair<Grupo, bool Grupos::*> kCampos[] = {
        {Grupo::ContaContabil, &Grupos::conta}, {Grupo::ContaGerencial, &Grupos::gerencial},
        {Grupo::Registro494, &Grupos::registro494}, {Grupo::Fornecedor, &Grupos::fornecedor},
        {Grupo::Empresa, &Grupos::empresa}, {Grupo::Bem, &Grupos::bem},
        {Grupo::Especie, &Grupos::especie}, {Grupo::Planta, &Grupos::planta},
        {Grupo::Local, &Grupos::local},
    };
    m_grupos = {};
    gruposvariaveis::Copia(gruposvariaveis::GruposDoLayout(m_contexto), m_grupos, kCampos);
}


// Selecting one record of an asset selects every record of its code (its additions and
// value bases). The listed assets' codes are read once (CodigosDaLista); a candidate's code
// comes from its key record, where the full record would be read for every asset of the
// company to print the card of one.
void CMAFicha::CodigosDaLista()
{
    // The codes are a set, so two listed records of one asset count once. With a count but a null
    // array the set stays empty, and then no asset matches.
    m_codigosLista.clear();
    for (std::uint32_t i = 0; m_pPosicoesBens && i < m_nPosicoesBens; ++i) {
        // Zeroed for each id, so that a failed read adds an empty code and not the code of the id
        // before it.
        m_bemLista = {};
        hrUltimo = m_servidores.Bens()->LeBem(m_pPosicoesBens[i].nPosicao, &m_bemLista);
        m_codigosLista.insert(auxbens::Texto(m_bemLista.CodBem));
    }
}

bool CMAFicha::BemSelecionado(DWORD id)
{
    // A key that can't be read leaves an empty code, which matches only if the list holds an empty
    // code too.
    ChaveBem candidato{};
    hrUltimo = m_servidores.Bens()->LeChave(id, &candidato);
    return m_codigosLista.contains(auxbens::Texto(candidato.CodBem));
}

bool CMAFicha::EspecieSelecionada(DWORD codigo) const
{
    return auxbens::NaLista(m_pPosicoesEspecies, m_nPosicoesEspecies, codigo);
}

// Fully depreciated within the section: what is left (1070 + 1072 - 1073) was not negative at
// its first month, with a positive 1079, and is exactly 0 at its last.
bool CMAFicha::BemDepreciado(DWORD id)
{
    // Gives what is left in one month and leaves that month's values in v, so the caller can also
    // test 1079 without a second read.
    const auto resto = [&](const WORD* mes, RegValoresCalculados& v) {
        v = {};
        hrUltimo = m_servidores.Valores()->LeValores(&id, mes, &v, 4);
        return moeda::Subtrai(moeda::Soma(v.Var1070.int64, v.Var1072.int64), v.Var1073.int64);
    };
    RegValoresCalculados v{};
    // A first month of 1000.00 + 200.00 - 900.00 leaves 300.00, and a last month of 1000.00 +
    // 200.00 - 1200.00 leaves 0, so the asset qualifies if its first 1079 is positive. A failed
    // first read gives zeros, and the zero 1079 rejects the asset.
    const std::int64_t inicio = resto(&m_pesquisa.PERIODOINI, v);
    if (inicio < 0 || v.Var1079.int64 <= 0)
        return false;
    // The amounts are integers of ten-thousandths, so comparing with exactly 0 has no rounding
    // noise; a remainder of 0.0001 is enough to reject.
    return resto(&m_pesquisa.PERIODOFIM, v) == 0;
}

bool CMAFicha::FiltraData(const RegBem& bem, const RegEspecie&) const
{
    const DCP_REL_PARAMETROS& p = m_parametros;
    // When NoPeriodo has an answer it is final, and the write-off test below applies only without
    // one.
    if (const std::optional<bool> periodo = auxbens::NoPeriodo(p, bem))
        return *periodo;
    const WORD baixa = bem.DataBaixa;
    // Compared by month and not by day: with a calculation month of April, an asset written off in
    // March is dropped and one written off on any day of April stays. A zero date means no
    // write-off and also stays.
    return !(p.calcul == 1 && baixa != 0 && DiaParaCompetencia(&baixa) < p.DT_CALCULO);
}

// Gives the ids of an asset's transactions, or an empty list when there are none or the count is
// not answered. LeIds takes no asset id: it depends on the count call just before it, so no other
// query of this server may come between the two.
std::vector<DWORD> CMAFicha::TransacoesDoBem(DWORD idBem)
{
    DWORD quantidade = 0;
    DWORD reservado = 0;
    hrUltimo = m_servidores.Transacoes()->QuantidadeDoBem(idBem, &quantidade, &reservado);
    std::vector<DWORD> ids(std::min(quantidade, kMaximoIdsMAFicha));
    if (!ids.empty())
        hrUltimo = m_servidores.Transacoes()->LeIds(static_cast<DWORD>(ids.size()), ids.data());
    return ids;
}

// True at the first transaction that lies between the two dates, both included, and whose kind the
// request asks for. A kind without a case below does not count even inside the period.
bool CMAFicha::TemMovimentoNoPeriodo(DWORD id)
{
    const DCP_REL_PARAMETROS& p = m_parametros;
    for (const DWORD idTransacao : TransacoesDoBem(id)) {
        RegTransacao t{};
        hrUltimo = m_servidores.Transacoes()->LeTransacao(idTransacao, &t);
        if (t.Data < p.datinit || t.Data > p.datfimt)
            continue;
        bool conta = false;
        switch (vocabulario::TipoTransacao(t.Atributos)) {
        case 5: conta = p.bembto != 0; break;
        case 6: conta = p.bembpa != 0; break;
        case 7: conta = p.bemvto != 0; break;
        case 8: conta = p.bemvpa != 0; break;
        // Kinds 9, 21 and 22 share one request flag, as 10 and 20 do further down.
        case 9:
        case 21:
        case 22: conta = p.bemdes != 0; break;
        case 10:
        case 20: conta = p.bemagl != 0; break;
        case 11: conta = p.bemtra != 0; break;
        default: break;
        }
        if (conta)
            return true;
    }
    return false;
}

CY CMAFicha::IndiceUfir(WORD dia)
{
    CY valor{};
    // The comparison is strict, so the limit day itself is still looked up in the index. A nonzero
    // ForcaIndice sends later days to the index as well.
    if (m_propriedades.ForcaIndice == 0 && dia > kDia31Dez1995MAFicha) {
        valor.int64 = kUfirFixaMAFicha;
        return valor;
    }
    // A day the index has no value for (before its first day, or past its last) keeps the
    // 0,8287 the value starts from: the server writes nothing there.
    valor.int64 = kUfirFixaMAFicha;
    WORD primeiro = 0;
    hrUltimo = m_servidores.Indices()->PrimeiroDia(&primeiro);
    DWORD encontrado = 0;
    // Positions count from 1 at the index's first day: with a first day of 34990, day 35000 is
    // position 11. The subtraction is signed, so an earlier day gives 0 or less and not a huge
    // position.
    hrUltimo = m_servidores.Indices()->Posiciona(static_cast<LONG>(dia) - static_cast<LONG>(primeiro) + 1, &encontrado);
    hrUltimo = m_servidores.Indices()->LeValor(&valor);
    return valor;
}

// Turns a branch number, counted from 1, into the code of its table entry: 3 gives the code of
// element 2. Zero or a number past the table comes back unchanged.
WORD CMAFicha::CodigoFilial(WORD filial) const
{
    if (filial >= 1 && filial <= m_tabelaFiliais.size())
        return m_tabelaFiliais[filial - 1].Codigo;
    return filial;
}

// ---- The run ---------------------------------------------------------------------------------

bool CMAFicha::Imprime()
{
    // Set before SetContexto, so that the printer is given the context with its number of title
    // bands already in place.
    m_contexto.nFaixasTitulo = kFaixasTituloMAFicha;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }
    const DEF_PARAMETROS_DIALOGO& dialogo = m_contexto.rParametros;
    const std::string empresa = auxbens::Texto(dialogo.sEmpresa);
    if (!AbreServidores(empresa, dialogo.hUsuario, dialogo.nSecao)) {
        LiberaServidores();
        return false;
    }
    MarcaGrupos();

    const DCP_REL_PARAMETROS& p = m_parametros;
    // The asset server is driven as a sequence: start the selection, give filter and order,
    // prepare, count, and only then read the ids. The later calls build on what the earlier ones
    // left in the server.
    hrUltimo = m_servidores.Bens()->IniciaSelecao();
    RegFiltroBens filtro{};
    filtro.BasesValor = (p.valori ? 0x10000000u : 0) | (p.lautec ? 0x40000000u : 0) | (p.decret ? 0x80000000u : 0) |
                        (p.adicao ? 0x20000000u : 0);
    filtro.Situacao = (p.coresp ? 0x1u : 0) | (p.credito ? 0x4u : 0) | (p.debito ? 0x2u : 0) |
                      (p.BensAtivos != 0 ? 0x40u : 0);
    filtro.Opcoes = p.vlrsoc ? 1u : 0;
    hrUltimo = m_servidores.Bens()->DefineFiltro(&filtro);
    BlocoOrdemBens ordem{};
    // Copies 14 sort keys, 28 bytes, so both arrays must hold at least that many.
    std::memcpy(ordem.Chaves, p.mParam_Sort, 14 * sizeof(WORD));
    hrUltimo = m_servidores.Bens()->DefineOrdem(ordem);
    hrUltimo = m_servidores.Bens()->Prepara(1);
    RegConsultaBens consulta{};
    consulta.TipoConsulta = 33;
    consulta.Selecao = 30;
    consulta.Campo228 = 1;
    consulta.BemInicial = p.BEM_INI;
    consulta.BemFinal = p.BEM_FIM;
    consulta.EspecieInicial = p.ESP_INI;
    consulta.EspecieFinal = p.ESP_FIM;
    consulta.DataCalculo = p.dcalat;
    consulta.TipoPessoa = m_pesquisa.TIPO_PESSOA;
    consulta.CredPisCofins = m_pesquisa.CRED_PIS_COFINS;
    consulta.Campo274 = 19;
    DWORD n = 0;
    hrUltimo = m_servidores.Bens()->QuantidadeConsulta(&consulta, &n);

    // With nothing found, no card and no final band print, but the report is still finished and
    // returns true.
    if (n != 0) {
        m_pesquisa.ATIVARFILIAIS = 1;
        // Replaces n with the count of the narrower search. That count can be 0, and then the id
        // list is empty but the final band still prints.
        if (p.pesquisa)
            hrUltimo = m_servidores.Bens()->QuantidadePesquisa(&m_pesquisa, &n);
        std::vector<DWORD> ids(std::min(n, kMaximoIdsMAFicha));
        if (!ids.empty())
            hrUltimo = m_servidores.Bens()->LeIdsSelecao(static_cast<DWORD>(ids.size()), ids.data());

        // One supplier client serves the whole run and is opened only if the layout shows supplier
        // data.
        CQKCFRT fornecedores;
        if (m_grupos.fornecedor)
            fornecedores.Abre(empresa.c_str(), dialogo.hUsuario, static_cast<DWORD>(dialogo.nSecao));
        CMemorias& memorias = Memorias();
        if (m_nPosicoesBens != 0)
            CodigosDaLista();
        // Cleared only after a card has printed, not when an asset is skipped. Otherwise a skipped
        // first asset would make the first card start with a page break.
        bool primeiro = true;
        for (const DWORD id : ids) {
            if (m_nPosicoesBens != 0 && !BemSelecionado(id))
                continue;
            if (p.bensdrep == 1 && !BemDepreciado(id))
                continue;
            RegBem bem{};
            hrUltimo = m_servidores.Bens()->LeBem(id, &bem);
            // Read once and used twice: for the write-off date below and for the transaction lines
            // of the card.
            const std::vector<DWORD> transacoes = TransacoesDoBem(bem.IdBem);

            // The last total write-off, total sale or partial write-off up to the section's end.
            memorias.Trabalho.W26 = 0;
            // Without one of these flags the transactions are not read here and the date stays 0.
            if ((bem.Atributos & kBitsBaixaVenda) != 0) {
                for (const DWORD idTransacao : transacoes) {
                    RegTransacao t{};
                    hrUltimo = m_servidores.Transacoes()->LeTransacao(idTransacao, &t);
                    const unsigned tipo = vocabulario::TipoTransacao(t.Atributos);
                    const WORD data = t.Data;
                    // Starting from 0 and accepting an equal or later date keeps the latest one,
                    // whatever the order of the ids. With write-offs on 10 March and 5 May and a
                    // section that ends in April, the result is 10 March.
                    if ((tipo == 5 || tipo == 6 || tipo == 7) && DiaParaCompetencia(&data) <= p.dcalat &&
                        data >= memorias.Trabalho.W26)
                        memorias.Trabalho.W26 = data;
                }
            }
            // Stays zeroed for an asset that has no principal, so the card shows an empty
            // principal code.
            ChaveBem principal{};
            if (bem.IdPrincipal != 0)
                hrUltimo = m_servidores.Bens()->LeChave(bem.IdPrincipal, &principal);
            const WORD calculo = memorias.Trabalho.W9;
            const WORD aquisicao = bem.DataAquisicao;
            // Counts months, not elapsed days: bought on 31 March and calculated on 1 April gives
            // 1, and both dates in the same month give 0.
            memorias.nMesesBem = static_cast<WORD>(DiaParaCompetencia(&calculo) - DiaParaCompetencia(&aquisicao));
            // Only the UFIR value of the asset's date is known to the card.
            CY indices[4]{};
            indices[2] = IndiceUfir(bem.DataAquisicao);
            memorias.SetRegistro32(indices);

            // Value 1 drops assets with bit 0x4 or 0x8, 5 keeps only those with 0x4, and 6 only
            // those with 0x8. Other values of reldat drop nothing here.
            if ((p.reldat == 1 && (bem.Atributos & 0xC) != 0) || (p.reldat == 5 && (bem.Atributos & 0x4) == 0) ||
                (p.reldat == 6 && (bem.Atributos & 0x8) == 0))
                continue;
            if (m_nPosicoesEspecies != 0 && !EspecieSelecionada(bem.Especie))
                continue;
            RegEspecie especie{};
            // Species 0 is not looked up; its card prints with the zeroed record.
            if (bem.Especie != 0) {
                m_especie.LeEspecie(bem.Especie, &especie);
                m_especie.VerificaErro(kFonteMAFicha, 329);
            }
            if (!FiltraData(bem, especie))
                continue;
            // The movement test applies as soon as either date is given. It reads the asset's
            // transactions again, so it comes after the tests that need no such reads.
            if ((p.datinit != 0 || p.datfimt != 0) && !TemMovimentoNoPeriodo(bem.IdBem))
                continue;

            if (m_grupos.fornecedor) {
                m_parceiro = {};
                m_parceiro.Registro.Codigo = bem.Fornecedor;
                fornecedores.Le(&m_parceiro, 0);
            }
            // A failed card ends the whole run, without the final band and without Finaliza. The
            // error number was already set inside ImprimeFicha or ImprimeTransacoes.
            if (!ImprimeFicha(bem, especie, principal, transacoes, primeiro)) {
                LiberaServidores();
                return false;
            }
            primeiro = false;
        }
        fornecedores.LiberaServidores();
        m_impressao.PulaLinha();
        m_impressao.ImprimeFaixa(kFaixaFinalMAFicha, true, false, false, 0);
    }

    LiberaServidores();
    m_impressao.Finaliza();
    return true;
}

// ---- One card ----------------------------------------------------------------------------------

void CMAFicha::ComoeRegistro494(const RegBem& bem, const RegEspecie& especie)
{
    m_registro494 = {};
    auxbens::Copia(m_registro494.TipoValor, vocabulario::TextoTipoValor(vocabulario::TipoValor(bem.Tipo)));
    auxbens::Copia(m_registro494.TipoBem, vocabulario::TextoTipoBem(vocabulario::TipoBem(bem.Tipo)), vocabulario::kLarguraTexto);
    auxbens::Copia(m_registro494.Vinculo, vocabulario::TextoVinculoBem(vocabulario::VinculoBem(bem.Vinculo)),
          vocabulario::kLarguraTexto);
    // The card shows the asset's own nature only.
    auxbens::Copia(m_registro494.Natureza, vocabulario::TextoNatureza2(vocabulario::Natureza(bem.Atributos)));
    std::string descricao = auxbens::Texto(especie.Descricao);
    // Cut to 50 characters first and trimmed afterwards, so blanks at the cut go too. A species
    // "VEICULOS   " and an asset "CAMINHAO" give "VEICULOS CAMINHAO".
    if (descricao.size() > 50)
        descricao.resize(50);
    auxbens::Copia(m_registro494.Descricao, auxbens::SemBrancosFinais(descricao) + " " + auxbens::Texto(bem.Descricao));
    // Species "01.02" and asset "000123" give "01.02-000123". Without a species the text starts
    // with the hyphen.
    auxbens::Copia(m_registro494.Codigo, auxbens::SemBrancosFinais(auxbens::Texto(especie.Codigo)) + "-" + auxbens::Texto(bem.CodBem));
    auxbens::Copia(m_registro494.PisCofins, CBemPisCofins::TextoIndicadorCredito(&bem));
}

// Prints one card: reads the records, sets them in the memories, runs the month section once
// without printing, prints band 1, then the month section and the transactions. It changes the
// branch fields of bem, and returns false with nErroRelatorio set when company data or a
// transaction can't be read.
bool CMAFicha::ImprimeFicha(RegBem& bem, const RegEspecie& especie, const ChaveBem& principal,
                            const std::vector<DWORD>& transacoes, bool primeiro)
{
    CMemorias& memorias = Memorias();

    // The current and inclusion accounts go into the transfer variables whatever the layout.
    RegContaPatrimonial conta{};
    hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(bem.ContaPatrimonial, &conta);
    memorias.SetAtributosConta(&conta);
    hrUltimo = m_servidores.PlanoContabil()->LeConta(conta.IdContaContabil, &m_contaContabil);
    memorias.SetContaDestino(&m_contaContabil);
    RegContaPatrimonial inclusao{};
    hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(bem.ContaPatrimonialInclusao, &inclusao);
    hrUltimo = m_servidores.PlanoContabil()->LeConta(inclusao.IdContaContabil, &m_contaContabil);
    memorias.SetContaOrigem(&m_contaContabil);
    hrUltimo = m_servidores.PlanoGerencial()->LeConta(bem.ContaGerencial, &m_contaGerencial);
    memorias.SetGerencialDestino(&m_contaGerencial);
    hrUltimo = m_servidores.PlanoGerencial()->LeConta(bem.ContaGerencialInclusao, &m_contaGerencial);
    memorias.SetGerencialOrigem(&m_contaGerencial);

    if (m_grupos.planta)
        hrUltimo = m_servidores.Plantas()->LePlanta(bem.Planta, &m_planta);
    if (m_grupos.local)
        hrUltimo = m_servidores.Locais()->LeLocal(bem.Local, &m_local);
    // Read again because the steps above left the inclusion account in m_contaContabil, and the
    // account variables set further down must show the current one.
    if (m_grupos.conta) {
        conta = {};
        hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(bem.ContaPatrimonial, &conta);
        memorias.SetAtributosConta(&conta);
        hrUltimo = m_servidores.PlanoContabil()->LeConta(conta.IdContaContabil, &m_contaContabil);
        // An asset with a rate of its own shows it in place of its account's.
        memorias.Trabalho.W19 = bem.Taxa > 0 ? bem.Taxa : conta.Taxa1;
    }
    // The same holds here: m_contaGerencial still has the inclusion account from the reads above.
    if (m_grupos.gerencial)
        hrUltimo = m_servidores.PlanoGerencial()->LeConta(bem.ContaGerencial, &m_contaGerencial);
    if (m_grupos.registro494)
        ComoeRegistro494(bem, especie);

    m_impressao.SetGravaPaginas(true);
    // Converted in place, once per card. The company reads below expect the code, and a second
    // conversion would take that code for a branch number.
    bem.Filial = CodigoFilial(bem.Filial);
    bem.SegundaFilial = CodigoFilial(bem.SegundaFilial);

    memorias.SetTexto(&AreaTrabalho::W14, "");
    memorias.SetTexto(&AreaTrabalho::W12, "");
    RegHistorico historico{};
    hrUltimo = m_servidores.Historicos()->LeHistorico(bem.Historico, &historico);
    const std::string linhas = auxbens::Texto(bem.Complemento, kComplementoHistoricoMAFicha);
    // As large as the field that receives the text, so the expansion limit follows W14 if its size
    // changes.
    char expandido[sizeof memorias.Trabalho.W14]{};
    ExpandeTextoRelatorio(auxbens::Texto(historico.Texto).c_str(), linhas.c_str(), expandido);
    memorias.SetTexto(&AreaTrabalho::W14, expandido);
    memorias.SetTexto(&AreaTrabalho::W12, auxbens::Texto(historico.TextoCurto).c_str());

    if (m_grupos.bem) {
        memorias.SetTexto(&AreaTrabalho::W1, auxbens::Texto(principal.CodBem).c_str());
        memorias.SetBem(&bem);
    }
    if (m_grupos.planta)
        memorias.SetPlanta(&m_planta);
    if (m_grupos.local) {
        memorias.SetLocal(&m_local);
        // The requester's id comes from the place record, which was read above under the same
        // flag.
        RegRequerente requerente{};
        hrUltimo = m_servidores.Requerentes()->LeRequerente(m_local.IdRequerente, &requerente);
        memorias.SetRequerente(&requerente);
    }
    if (m_grupos.conta) {
        memorias.SetConta(&m_contaContabil);
        RegContaParalela paralela{};
        hrUltimo = m_servidores.PlanoContabil()->LeContaParalela(conta.IdContaContabil, &paralela);
        memorias.SetContaParalela(&paralela);
    }
    if (m_grupos.gerencial)
        memorias.SetContaGerencial(&m_contaGerencial);
    if (m_grupos.especie)
        memorias.SetEspecie(&especie);
    if (m_grupos.registro494)
        memorias.SetRegistro494(&m_registro494);
    if (m_grupos.fornecedor)
        memorias.SetFornecedor(&m_parceiro);
    if (m_grupos.empresa) {
        RegEmpresa registroEmpresa{};
        if ((hrUltimo = m_servidores.Filial()->LeEmpresa(bem.Filial, &registroEmpresa, 1)) < 0) {
            // The number does not fit a signed 16-bit value and is kept as its bit pattern: 35015
            // becomes -30521. Read as unsigned it is 35015 again.
            nErroRelatorio = static_cast<std::int16_t>(35015);
            return false;
        }
        memorias.SetEmpresa(&registroEmpresa);
        BSTR nome = nullptr;
        if ((hrUltimo = m_servidores.Filial()->LeTextoFilial(bem.Filial, &nome, 0)) < 0) {
            nErroRelatorio = static_cast<std::int16_t>(36081);
            return false;
        }
        memorias.SetTextoFilial(qk::BstrToLatin1(nome).c_str());
        // The server allocates the name and this method owns it, so it is freed once its text has
        // been converted and handed over.
        SysFreeString(nome);
    }

    // Each card on a page of its own, unless the layout asks for continuous printing.
    if (!primeiro && m_flagsA[0] == 0)
        m_impressao.NovaPagina(0, 0);
    // A first pass that prints nothing: it leaves the estimated end and the closing record in the
    // memories, because band 1 comes before the section but may show these results. Without it,
    // band 1 would show the previous asset's figures.
    ImprimeMeses(bem.IdBem, false);
    m_impressao.ImprimeFaixa(kFaixaFicha, true, false, false, 0);
    ImprimeMeses(bem.IdBem, true);

    memorias.SetTexto(&AreaTrabalho::W32, "");
    memorias.SetTexto(&AreaTrabalho::W33, "");
    if (!transacoes.empty() && ImprimeTransacoes(transacoes) != 0)
        return false;
    return true;
}

// Prints one band 9 for each transaction, with its origin and destination accounts and branches.
// The first read that fails stops the loop and its result is returned; lines printed before it
// stay. Returns 0 when all were printed.
HRESULT CMAFicha::ImprimeTransacoes(const std::vector<DWORD>& ids)
{
    CMemorias& memorias = Memorias();
    RegEmpresa empresa{};
    RegContaPatrimonial conta{};
    // The first failure's number becomes the report error number and ends the lines.
    const auto falhou = [&](HRESULT hr, std::int32_t numero) {
        hrUltimo = hr;
        if (hr >= 0)
            return false;
        nErroRelatorio = static_cast<std::int16_t>(numero);
        return true;
    };
    // A transaction that names no account (0: a transfer stored without its destination) prints
    // that account empty, as it is stored; an account it names that cannot be read ends the
    // lines.
    const auto leConta = [&](auto&& plano, DWORD idConta, auto& registro, std::int32_t numero) -> HRESULT {
        // Cleared before the test for id 0, since the same buffers serve both accounts of every
        // transaction; otherwise an unnamed account would show the one read before.
        registro = std::remove_reference_t<decltype(registro)>{};
        if (idConta == 0)
            return S_OK;
        const HRESULT hr = plano->LeConta(idConta, &registro);
        return falhou(hr, numero) ? hr : S_OK;
    };
    const auto lePatrimonial = [&](DWORD idConta, std::int32_t numero) {
        return leConta(m_servidores.PlanoPatrimonial(), idConta, conta, numero);
    };
    // Works on the conta that the last lePatrimonial filled, so each call must directly follow its
    // own. An empty patrimonial account has accounting id 0, which gives an empty accounting
    // account without a server call.
    const auto leContabil = [&](std::int32_t numero) {
        return leConta(m_servidores.PlanoContabil(), conta.IdContaContabil, m_contaContabil, numero);
    };
    const auto leGerencial = [&](DWORD idConta, std::int32_t numero) {
        return leConta(m_servidores.PlanoGerencial(), idConta, m_contaGerencial, numero);
    };
    for (const DWORD id : ids) {
        RegTransacao t{};
        HRESULT hr = m_servidores.Transacoes()->LeTransacao(id, &t);
        if (falhou(hr, 35016))
            return hr;
        memorias.SetTransacao(&t);
        if ((hr = lePatrimonial(t.ContaPatrimonialDestino, 35017)) < 0)
            return hr;
        memorias.SetAtributosConta(&conta);
        if ((hr = leContabil(35018)) < 0)
            return hr;
        memorias.SetContaDestino(&m_contaContabil);
        if ((hr = lePatrimonial(t.ContaPatrimonialOrigem, 35019)) < 0)
            return hr;
        if ((hr = leContabil(35020)) < 0)
            return hr;
        memorias.SetContaOrigem(&m_contaContabil);
        if ((hr = leGerencial(t.ContaGerencialDestino, 35021)) < 0)
            return hr;
        memorias.SetGerencialDestino(&m_contaGerencial);
        if ((hr = leGerencial(t.ContaGerencialOrigem, 35022)) < 0)
            return hr;
        memorias.SetGerencialOrigem(&m_contaGerencial);
        if (falhou(hr = m_servidores.Filial()->LeEmpresa(t.FilialOrigem, &empresa, 1), 35023))
            return hr;
        memorias.SetTexto(&AreaTrabalho::W32, auxbens::Texto(empresa.TextoFilial, 39).c_str());
        if (falhou(hr = m_servidores.Filial()->LeEmpresa(t.FilialDestino, &empresa, 1), 35024))
            return hr;
        memorias.SetTexto(&AreaTrabalho::W33, auxbens::Texto(empresa.TextoFilial, 39).c_str());
        m_impressao.ImprimeFaixa(kFaixaTransacaoMAFicha, true, false, false, 0);
    }
    return 0;
}

// ---- The month section -------------------------------------------------------------------------

std::int16_t CMAFicha::MesesRestantes(std::int64_t depreciavel, std::int64_t depreciado, std::int64_t cota)
{
    // Read back from its text as a number of months; the count is held within the text's and
    // the number's reach first.
    const double q = auxbens::MesesAteFimDepreciacao(depreciavel, depreciado, cota);
    char texto[64]{};
    DoubleParaTexto(texto, q);
    // strtol stops at the first character that can't belong to an integer, so a fraction is
    // dropped and not rounded: a text of 12.7 gives 12 months.
    return static_cast<std::int16_t>(std::strtol(texto, nullptr, 10));
}

// Adds up the asset's movements of the month in m_mesCorrente, which the caller must set first. It
// goes through all the asset's transactions again for each month.
void CMAFicha::SomaMovimentosMes(DWORD idBem, TotaisMesFicha* totais)
{
    *totais = TotaisMesFicha{};
    for (const DWORD id : TransacoesDoBem(idBem)) {
        RegTransacao t{};
        hrUltimo = m_servidores.Transacoes()->LeTransacao(id, &t);
        const WORD data = t.Data;
        if (DiaParaCompetencia(&data) != m_mesCorrente)
            continue;
        const unsigned tipo = vocabulario::TipoTransacao(t.Atributos);
        if (tipo < 5 || tipo > 8)
            continue;
        const std::size_t k = tipo - 5;
        // The tenth cell, offset 468, is summed for the two kinds of sale only; the write-offs
        // stop after nine.
        const std::size_t celulas = kTiposMes[k].venda ? TotaisMesFicha::kCelulas : TotaisMesFicha::kCelulas - 1;
        for (std::size_t c = 0; c < celulas; ++c)
            totais->celulas[k][c] = moeda::Soma(totais->celulas[k][c], auxbens::Moeda(&t, kCampoCelula[c]));
        // Records that the kind occurred, so its line prints even if its amounts add up to zero.
        totais->marcas[k] = 1;
        if (tipo == 5)
            totais->dataBaixaTotal = t.Data;
    }
}

// Prints one line per kind that occurred, by putting the month's totals into an otherwise empty
// transaction record. The band can then use the same variables as a single transaction.
void CMAFicha::ImprimeTipos(const TotaisMesFicha& totais, std::int32_t faixa, bool imprime, bool comData)
{
    CMemorias& memorias = Memorias();
    for (std::size_t k = 0; k < TotaisMesFicha::kTipos; ++k) {
        if (totais.marcas[k] == 0)
            continue;
        RegTransacao linha{};
        memorias.SetTexto(&AreaTrabalho::W3, kTiposMes[k].texto);
        const auto& c = totais.celulas[k];
        auxbens::GravaMoeda(&linha, 332, c[0]);
        auxbens::GravaMoeda(&linha, 324, c[1]);
        auxbens::GravaMoeda(&linha, 372, c[2]);
        auxbens::GravaMoeda(&linha, 364, c[3]);
        auxbens::GravaMoeda(&linha, 428, c[4]);
        // This amount prints with the one of offset 428 included: 70.00 in cell 5 and 30.00 in
        // cell 4 print as 100.00. Offset 404 takes in the amount of 420 in the same way.
        auxbens::GravaMoeda(&linha, 412, c[5] + c[4]);
        auxbens::GravaMoeda(&linha, 420, c[6]);
        auxbens::GravaMoeda(&linha, 404, c[7] + c[6]);
        auxbens::GravaMoeda(&linha, 388, c[8]);
        if (kTiposMes[k].venda)
            auxbens::GravaMoeda(&linha, 468, c[9]);
        // Totals have no single date, except the total write-off, which shows its own in the
        // second listing.
        if (comData && kTiposMes[k].tipo == 5)
            linha.Data = totais.dataBaixaTotal;
        memorias.SetTexto(&AreaTrabalho::W13, "");
        memorias.SetTexto(&AreaTrabalho::W15, "");
        memorias.SetTransacao(&linha);
        // Without printing, the memories are still filled just as in the real pass.
        if (imprime)
            m_impressao.ImprimeFaixa(faixa, true, false, false, 0);
        memorias.SetTexto(&AreaTrabalho::W13, "");
        memorias.SetTexto(&AreaTrabalho::W15, "");
    }
}

// Loads the values and movements of the whole period first, then lists them twice with different
// bands, with the estimated end between the listings and the closing band after them. With imprime
// false every step runs except the bands.
void CMAFicha::ImprimeMeses(DWORD idBem, bool imprime)
{
    CMemorias& memorias = Memorias();
    const WORD de = m_pesquisa.PERIODOINI;
    const WORD ate = m_pesquisa.PERIODOFIM;
    // A period that ends before it starts has no month lines; the estimated end and the
    // closing band still print, over a zero closing record.
    const std::size_t n = ate >= de ? static_cast<std::size_t>(ate - de) + 1 : 0;
    // One entry per month with both ends included: a period from month 1200 to 1211 gives 12.
    std::vector<RegValoresCalculados> valores(n);
    std::vector<TotaisMesFicha> totais(n);
    m_mesCorrente = de;
    for (std::size_t i = 0; i < n; ++i) {
        hrUltimo = m_servidores.Valores()->LeValores(&idBem, &m_mesCorrente, &valores[i], 4);
        SomaMovimentosMes(idBem, &totais[i]);
        // Moved on only after both reads, as the values and the movements of one entry must belong
        // to the same month.
        ++m_mesCorrente;
    }

    const auto lista = [&](std::int32_t faixaMes, std::int32_t faixaTipo, bool segunda, Registro576* fechamento) {
        // Each listing starts again at the first month, because the loading loop and the listing
        // before it leave m_mesCorrente past the end.
        m_mesCorrente = de;
        for (std::size_t i = 0; i < n; ++i) {
            char mes[16]{};
            TextoMa(&m_mesCorrente, mes);
            mes[5] = '\0';
            memorias.SetTexto(&AreaTrabalho::W4, mes);
            ++m_mesCorrente;
            alignas(8) const Registro576 registro = RegistroMes(valores[i]);
            memorias.SetRegistro576(&registro);
            // Each month overwrites the closing record, so the last month remains. With no months
            // it keeps the zeros it was declared with.
            if (fechamento)
                *fechamento = registro;
            if (imprime)
                m_impressao.ImprimeFaixa(faixaMes, true, false, false, 0);
            ImprimeTipos(totais[i], faixaTipo, imprime, segunda);
        }
    };
    lista(kFaixaMes, kFaixaTipoMes, false, nullptr);

    // The months left are counted from the month whose values gave them, the period's last:
    // counted from the calculation month, the same asset's end would move with the period shown.
    memorias.Trabalho.W25 = 0;
    // Without months, or with a 1087 that is zero or negative, no end can be estimated and W25
    // stays 0.
    if (n > 0 && valores[n - 1].Var1087.int64 > 0) {
        const RegValoresCalculados& ultimo = valores[n - 1];
        const std::int16_t k = MesesRestantes(ultimo.Var1071.int64, ultimo.Var1075.int64, ultimo.Var1087.int64);
        // With a period that ends in month 1205 and 14 months left, the estimated end is month
        // 1219.
        const WORD mes = static_cast<WORD>(ate + k);
        memorias.Trabalho.W25 = DiaDoMesEmDma(31, &mes);
    }
    if (imprime)
        m_impressao.ImprimeFaixa(kFaixaFimEstimado, true, false, false, 0);

    alignas(8) Registro576 fechamento{};
    lista(kFaixaMesFinal, kFaixaTipoMesFinal, true, &fechamento);
    // Replaces the last kind line's totals, which would otherwise still be in the transaction
    // variables when the closing band prints.
    const RegTransacao zero{};
    memorias.SetTransacao(&zero);
    // Needed for a period without months, where no listing has set the record and the memories
    // could still hold another asset's values.
    memorias.SetRegistro576(&fechamento);
    if (imprime)
        m_impressao.ImprimeFaixa(kFaixaFechamento, true, false, false, 0);
}
