/*
 * Runs one report chosen by its number. Executa converts the request's dates, collects the branch
 * and company data, builds the filter text and looks the number up in kDespacho. The row found
 * says which heading and period cells to write to the shared work area, which function runs the
 * report and which list counts to reset afterwards. That function creates the report object,
 * copies or lends it the request's data, prints through Execucao::Roda and deletes it on return.
 * The cells must be written before the run, and the counts reset after it, because the reports are
 * fed from those lists.
 */
#include "ZTCPGeradorS/server/MetodoAcesso.h"

#include "idl/suite/RegistrosCadastro.h"
#include "ZTCPGeradorS/reports/niveis/CMAContaBemME.h"
#include "ZTCPGeradorS/reports/bens/MAAgr.h"
#include "ZTCPGeradorS/reports/bens/MABens.h"
#include "ZTCPGeradorS/reports/bens/MACompGerencial.h"
#include "ZTCPGeradorS/reports/contas/MAComposicao.h"
#include "ZTCPGeradorS/reports/listas/MAContaCPContabil.h"
#include "ZTCPGeradorS/reports/contas/MAContaCPGerencial.h"
#include "ZTCPGeradorS/reports/contas/MAContaCalculo.h"
#include "ZTCPGeradorS/reports/contas/MAContaGerencial.h"
#include "ZTCPGeradorS/reports/contas/MAContaQ.h"
#include "ZTCPGeradorS/reports/contas/MAContabil.h"
#include "ZTCPGeradorS/reports/contas/MAContabilDebito.h"
#include "ZTCPGeradorS/reports/niveis/MADepreciacao.h"
#include "ZTCPGeradorS/reports/bens/MAEspecie.h"
#include "ZTCPGeradorS/reports/bens/MAFicha.h"
#include "ZTCPGeradorS/reports/contas/MAGerencialConta.h"
#include "ZTCPGeradorS/reports/listas/MAGerencialContabil.h"
#include "ZTCPGeradorS/reports/plantas/MAInventarioGer.h"
#include "ZTCPGeradorS/reports/plantas/MAInventarioPlanta.h"
#include "ZTCPGeradorS/reports/listas/MAListaGerencial.h"
#include "ZTCPGeradorS/reports/plantas/MALocal.h"
#include "ZTCPGeradorS/reports/plantas/MALocalizacao.h"
#include "ZTCPGeradorS/reports/bens/MAMovBensLocal.h"
#include "ZTCPGeradorS/reports/niveis/MAPPlanoBemNivel.h"
#include "ZTCPGeradorS/reports/niveis/MAPlanoCP.h"
#include "ZTCPGeradorS/reports/plantas/MAPlanta.h"
#include "ZTCPGeradorS/reports/plantas/MAPlantaBemNivel.h"
#include "ZTCPGeradorS/reports/razao/MARazao.h"
#include "ZTCPGeradorS/reports/razao/MARazaoGerencial.h"
#include "ZTCPGeradorS/reports/razao/MAResumoContaNivel.h"
#include "ZTCPGeradorS/reports/contas/MARltoBensContabilizadoPorConta.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/server/ServicosRoteiro.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "framework/DiaMesAno.h"
#include "framework/QKTrace.h"
#include "platform/com/CreateServer.h"
#include "platform/com/Com.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IQKCN_Filial.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// A month number (1..9999) becomes the given day of that month; 0 and day numbers (10000
// and above) pass unchanged.
std::uint16_t DiaDoPeriodo(std::uint16_t valor, int dia)
{
    return (valor >= 1 && valor <= 9999) ? MaParaDma(dia, valor) : valor;
}

// ---- The dispatch table ------------------------------------------------------------------

// What a report receives of the heading cells (61, 57, the company record, 60, 51).
enum class Cabecalho : std::uint8_t {
    // Leaves the heading cells as they were; report 32 uses it.
    Nenhum,
    Todos15,          // all; cell 51 with the first 15 characters of cabeca
    Todos50,          // all; cell 51 with at most 50 characters
    Todos50Antes,     // as Todos50, written before the report object is created
    Empresa,          // cells 61, 57 and the company record only
    Empresa20,        // as Empresa, cell 57 with 20 characters
};

// What a report receives of the period cells (52, 53, 58, 59, 55, 56).
enum class Periodo : std::uint8_t {
    // Writes no period cell, so W5 to W10 keep what they held before. In kDespacho the rows with
    // this value also reset no counts.
    Nao,
    Sim,
    Ficha,            // as Sim, but 58 and 59 from dcalde and dcalat, always converted
    SoCalculo,        // only cell 55
    DadosInformados,  // from DEF_DADOS_INFORMADOS.dDataInicial
};

// Bit flags, joined with | in kDespacho and tested one by one with & at the end of Executa. ZeraA
// | ZeraG | ZeraE is 1 + 2 + 4 = 7. The enum is unscoped so that the joined value converts to the
// row's 8-bit field without a cast; a new flag must take a free bit such as 8.
enum Contagens : std::uint8_t {
    ZeraA = 1,
    ZeraG = 2,
    ZeraE = 4,
};

// What a row's function gets for one run. It owns nothing: it holds references to the generator
// and its context, so it must not outlive the Executa call that builds it. The report number
// travels along because several rows share one function and choose a mode by it.
struct Execucao {
    CZTCPGerador& gerador;
    const DEF_CONTEXTO_RELATORIO& contexto;
    std::int16_t hMetodoAcesso;
    IObservadorDespacho* observador;

    // Runs the fed report's operation `operacao` (`corre`), unless the observer answers for it.
    template <class Relatorio, class Corre>
    auto Roda(Relatorio& relatorio, std::string_view operacao, Corre corre) const -> decltype(corre())
    {
        // Without an observer the report runs directly. With one, an answer that tests false also
        // lets the report run, while a given answer replaces the run and is cast to that run's own
        // return type. Callers therefore judge an observer's answer just as they would judge the
        // report's result.
        if (observador)
            if (const auto resposta = observador->Observa(RelatorioDespachado{&relatorio}, operacao))
                return static_cast<decltype(corre())>(*resposta);
        return corre();
    }

    const DCP_REL_PARAMETROS& Parametros() const { return gerador.ParametrosFiltro(); }
    // Address of the generator's own record, not a copy. Reports that store it read the
    // generator's data during the run, so the generator must stay alive and in place until the
    // report is deleted.
    const DCP_REL_PARAMETROS_INTERNO* Interno() const { return &gerador.ParametrosInterno(); }
};

// Builds, feeds, runs and deletes the report of one row; true when it printed.
using RodaRelatorio = bool (*)(const Execucao&);

// Both ends of the number range are included, and a row for a single report has primeiro equal to
// ultimo. The run function is a plain function pointer, so a row can hold a function, a template
// instance or a lambda without captures, but no state of its own.
struct LinhaDespacho {
    std::int16_t primeiro;
    std::int16_t ultimo;
    Cabecalho cabecalho;
    Periodo periodo;
    std::uint8_t zera;            // Contagens set to 0 after the run
    RodaRelatorio roda;
};

// ---- Feeding ------------------------------------------------------------------------------

// A list handed over by pointer: the request's array and its count (never more elements
// than the array holds).
template <class T>
void Entrega(const ListaCliente<const T>& lista, const T*& ponteiro, std::uint32_t& quantidade)
{
    // The pointer is passed on even when the usable count is 0, so a report fed this way must go
    // by the count. The elements are not copied: the request's array has to stay valid for the
    // whole run.
    ponteiro = lista.pElementos;
    quantidade = lista.Utilizaveis();
}

// The request's array, only when its count is not 0.
template <class T>
const T* SeContada(const ListaCliente<const T>& lista)
{
    // For reports that take the pointer as the sign of a selection: an empty list becomes null, so
    // that it is not mistaken for a list with elements. RodaComposicao and RodaContaGerencialDe
    // pass no count beside it.
    return lista.Utilizaveis() != 0 ? lista.pElementos : nullptr;
}

// A list the report owns: a new array of the same elements.
std::vector<DCP_REL_REGISTRO_CONTA> Copia(const ListaCliente<const DCP_REL_REGISTRO_CONTA>& lista)
{
    const auto elementos = lista.Elementos();
    // An empty list gives an empty vector. The report can reorder or change these records without
    // touching the request, in contrast to the lists lent by Entrega and AlimentaRazao.
    return {elementos.begin(), elementos.end()};
}

// A text field of the client into a report's: up to its NUL and at most `limite` characters
// (and never more than either field holds); the destination's remaining bytes stay zero.
template <class D, std::size_t N, class O, std::size_t M>
void CopiaTexto(D (&destino)[N], const O (&origem)[M], std::size_t limite = N)
{
    // The limits count array elements while strnlen and memcpy count bytes; the two agree only for
    // one-byte characters.
    static_assert(sizeof(D) == 1 && sizeof(O) == 1);
    const auto* texto = reinterpret_cast<const char*>(origem);
    // The shortest of the three limits wins. A 60-byte source with no NUL, copied to a 50-byte
    // field, gives 50 bytes and no terminator. Nothing is cleared here, so the destination must
    // already be zero for a shorter text to end correctly; Pesquisa and CopiaCampoACampo start
    // from fresh records for this reason.
    std::memcpy(destino, texto, strnlen(texto, std::min({limite, N, M})));
}

// The account and managerial records of report 30, copied field by field: a negative rate
// becomes 0.
std::vector<DCP_REL_REGISTRO_CONTA> CopiaCampoACampo(const ListaCliente<const DCP_REL_REGISTRO_CONTA>& lista)
{
    std::vector<DCP_REL_REGISTRO_CONTA> copia;
    for (const DCP_REL_REGISTRO_CONTA& origem : lista.Elementos()) {
        // The new record is value-initialised, which gives CopiaTexto the zeroed text fields it
        // relies on. Fields not assigned below keep that initial value. The reference is good only
        // until the next emplace_back, so it is taken anew in each pass.
        DCP_REL_REGISTRO_CONTA& conta = copia.emplace_back();
        conta.ATRIBUTOS = origem.ATRIBUTOS;
        conta.PosicaoCP = origem.PosicaoCP;
        // A rate of -2.5 is stored as 0 and 2.5 stays 2.5. Copia, used by the other reports that
        // own their records, keeps negative rates as sent.
        conta.taxa = origem.taxa < 0 ? 0.0f : static_cast<float>(origem.taxa);
        CopiaTexto(conta.Codigo, origem.Codigo);
        CopiaTexto(conta.Classificacao, origem.Classificacao);
        CopiaTexto(conta.Nome, origem.Nome);
        CopiaTexto(conta.CodigoProprio, origem.CodigoProprio);
    }
    return copia;
}

// A report's search record from DCP_REL_PESQUISA. The transaction-period slots come from
// DCP_REL_PARAMETROS as the client sent it (the search record's own are not passed);
// RESPONSAVEL travels apart. The short one holds only the sort key, the search keys, the
// transaction period and pesquisa.
RegPesquisaBens Pesquisa(const CZTCPGerador& gerador, bool curta = false)
{
    const DCP_REL_PESQUISA& s = gerador.ParametrosPesquisa();
    // Starting from zero matters twice: CopiaTexto does not clear what follows a short text, and
    // the short record returns with the remaining fields still zero.
    RegPesquisaBens r{};
    r.CHAVE_SORT = s.CHAVE_SORT;
    r.CHAVE_PESQUISA = static_cast<std::uint64_t>(s.CHAVE_PESQUISA);
    r.CHAVE_PESQUISA2 = s.CHAVE_PESQUISA2;
    CopiaTexto(r.pesquisa, s.pesquisa);
    // Passed without conversion, so each value can still be a month number or a day number. The
    // converted days go to the work area cells instead, in Executa.
    r.PERIODOINIT = gerador.ParametrosFiltro().datinit;
    r.PERIODOFIMT = gerador.ParametrosFiltro().datfimt;
    // The short record ends here. Fields assigned below this point are zero in it, so a report
    // that needs one of them must take the full record.
    if (curta)
        return r;
    r.ESPECIE = s.ESPECIE;
    r.TIPOVALOR = s.TIPOVALOR;
    r.adicao = s.adicao;
    r.Filial = s.Filial;
    r.CODHISTORICO = s.CODHISTORICO;
    CopiaTexto(r.CODBEM, s.CODBEM);
    CopiaTexto(r.DESCRICAO, s.DESCRICAO);
    CopiaTexto(r.HIST_COMPLEMENTO, s.HIST_COMPLEMENTO);
    // Here, and for NOTA_FISCAL and NRO_SERIE, the text is cut at a fixed length as well as at the
    // field sizes: 50, 9 and 60 characters. A longer text loses its end without an error.
    CopiaTexto(r.PLAKETAS, s.PLAKETAS, 50);
    r.TAM_PLAQUETA = s.TAM_PLAQUETA;
    r.PERIODOINI = s.PERIODOINI;
    r.PERIODOFIM = s.PERIODOFIM;
    r.VINCULO = s.VINCULO;
    r.TXESPECIAL = s.TXESPECIAL;
    r.ATIVARFILIAIS = static_cast<DWORD>(s.ATIVARFILIAIS);
    r.BEMVALOR = s.BEMVALOR;
    r.CODFORNECEDOR = s.CODFORNECEDOR;
    r.TXESPECIALME = s.TXESPECIALME;
    CopiaTexto(r.NOTA_FISCAL, s.NOTA_FISCAL, 9);
    CopiaTexto(r.MODELO_DOC, s.MODELO_DOC);
    CopiaTexto(r.NRO_SERIE, s.NRO_SERIE, 60);
    CopiaTexto(r.MARCA, s.MARCA);
    CopiaTexto(r.MODELO, s.MODELO);
    r.ANO = s.ANO;
    r.NUM_LIVRO = s.NUM_LIVRO;
    r.NUM_FOLHA = s.NUM_FOLHA;
    // The amounts are copied through their 64-bit integer member, so the value passes bit for bit
    // with no rounding.
    r.VALOR_ICMS.int64 = s.VALOR_ICMS.int64;
    r.TIPO_PESSOA = s.TIPO_PESSOA;
    r.CRED_PIS_COFINS = s.CRED_PIS_COFINS;
    r.VLR_ORIGINAL.int64 = s.VLR_ORIGINAL.int64;
    r.VLR_ORIGINAL_FINAL.int64 = s.VLR_ORIGINAL_FINAL.int64;
    return r;
}

// The search record, movement kinds, second copy of the transaction period, converted
// parameters and owned record copies of reports 10 and 27.
void AlimentaComposicao(EntradaComposicao& r, const Execucao& e)
{
    const DCP_REL_PARAMETROS& p = e.Parametros();
    r.m_pesquisa = Pesquisa(e.gerador);
    r.m_reldat = p.reldat;
    r.m_bemvto = p.bemvto;
    r.m_bemvpa = p.bemvpa;
    r.m_bembto = p.bembto;
    r.m_bembpa = p.bembpa;
    r.m_bemtra = p.bemtra;
    r.m_periodoInicialT = p.datinit;
    r.m_periodoFinalT = p.datfimt;
    // Lent by address, while the two record lists below are copied into the report. Only the lists
    // may be changed by the report without effect on the request.
    r.m_pParametrosInterno = e.Interno();
    r.m_registrosConta = Copia(e.gerador.RegistrosConta());
    r.m_registrosGerencial = Copia(e.gerador.RegistrosGerencial());
}

// Two contexts and the parameters twice: the print engine's and the data layer's.
void AlimentaDuasVias(EntradaDuasVias& r, const Execucao& e)
{
    r.m_contexto = e.contexto;
    r.m_contextoDados = e.contexto;
    // The two copies start equal but are separate, so a change to one during the run does not show
    // in the other.
    r.m_parametros = e.Parametros();
    r.m_parametrosDados = e.Parametros();
}

// Inputs shared by the asset listings 2 and 22 and by report 6. The species and asset positions
// are lent, not copied, and the responsible person is set by itself because Pesquisa leaves it
// out.
void AlimentaBens(EntradaBens& r, const Execucao& e)
{
    r.m_contexto = e.contexto;
    r.m_registroBem = e.gerador.RegistroBem();
    r.m_parametros = e.Parametros();
    r.m_pesquisa = Pesquisa(e.gerador);
    r.m_responsavel = e.gerador.ParametrosPesquisa().RESPONSAVEL;
    Entrega(e.gerador.PosicoesEspecies(), r.m_pPosicoesEspecies, r.m_nPosicoesEspecies);
    Entrega(e.gerador.PosicoesBens(), r.m_pPosicoesBens, r.m_nPosicoesBens);
}

// Inputs shared by reports 20, 21 and 24 to 26. The account records are lent for reading only; the
// ledgers use AlimentaRazao, which hands over a list they may write to.
void AlimentaContas(EntradaContas& r, const Execucao& e)
{
    r.m_contexto = e.contexto;
    r.m_parametros = e.Parametros();
    Entrega(e.gerador.RegistrosConta(), r.m_pRegistrosConta, r.m_nRegistrosConta);
}

// The ledgers reorder the request's own account list.
void AlimentaRazao(EntradaRazao& r, const Execucao& e)
{
    r.m_contexto = e.contexto;
    r.m_parametros = e.Parametros();
    // Entrega takes lists of const elements, so the pointer and count of this writable list are
    // set by hand. A new order made by the report stays in the request's array after the run.
    const ListaCliente<DCP_REL_REGISTRO_CONTA> lista = e.gerador.RegistrosContaOrdenaveis();
    r.m_pRegistrosConta = lista.pElementos;
    r.m_nRegistrosConta = lista.Utilizaveis();
}

// ---- The runs of the rows -------------------------------------------------------------------

// The report error number is a 16-bit word: the asset listings' 35015 and 36081 print as such,
// not as their negative two's complement.
int NumeroErroRelatorio()
{
    // The cast to 16 unsigned bits comes first so that the sign is not carried over: -30521
    // becomes 65536 - 30521 = 35015. Casting straight to int would keep the minus sign in the
    // message.
    return static_cast<int>(static_cast<std::uint16_t>(nErroRelatorio));
}

// Reports 2 and 22 share the object and its whole feeding, and differ only in the operation
// called. Executa also treats these two apart when they fail, by putting the error number in the
// message.
bool RodaBens(const Execucao& e)
{
    auto r = std::make_unique<CMABens>();
    AlimentaBens(*r, e);
    if (e.hMetodoAcesso == 22)
        return e.Roda(*r, "ImprimeSimples", [&] { return r->ImprimeSimples(); });
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

bool RodaEspecie(const Execucao& e)
{
    auto r = std::make_unique<CMAEspecie>();
    r->m_contexto = e.contexto;
    Entrega(e.gerador.PosicoesEspecies(), r->m_pPosicoesEspecies, r->m_nPosicoesEspecies);
    r->m_registroEspecie = e.gerador.RegistroEspecie();
    r->m_parametros = e.Parametros();
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

// Reports 4 and 5: the selected locations or plants travel in the account positions.
template <class Relatorio>
bool RodaPlantaLocal(const Execucao& e, const std::array<std::uint8_t, 164>& registro)
{
    // The record comes in as an argument because the two reports read it from different places in
    // the generator; the lambdas in kDespacho choose it together with the class.
    auto r = std::make_unique<Relatorio>();
    r->m_contexto = e.contexto;
    r->m_registro = registro;
    r->m_parametros = e.Parametros();
    Entrega(e.gerador.PosicoesConta(), r->m_pPosicoesConta, r->m_nPosicoesConta);
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

bool RodaPlanoCP(const Execucao& e)
{
    auto r = std::make_unique<CMAPlanoCP>();
    r->m_contexto = e.contexto;
    r->m_registroContaPlano = e.gerador.RegistroContaPlano();
    r->m_parametros = e.Parametros();
    // The selection arrives in the account positions, the same list that reports 4, 5 and 29 read,
    // so the request can carry just one such selection at a time.
    Entrega(e.gerador.PosicoesConta(), r->m_pPosicoesConta, r->m_nPosicoesConta);
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

// What the chart and plant level reports (8, 9, 11, 12, 14 to 18) take alike: the request
// context in their print engine and in their data layer, the parameters, the search record,
// the "*a" flags and the converted parameters.
template <class Relatorio>
void AlimentaNiveis(Relatorio& r, const Execucao& e)
{
    r.DefineContexto(e.contexto);
    r.m_parametros = e.Parametros();
    r.m_pesquisa = Pesquisa(e.gerador);
    r.m_flagsA = e.gerador.FlagsLinhaA();
    r.m_pParametrosInterno = e.Interno();
}

// Reports 8 (accounting chart) and 9 (managerial chart).
bool RodaPlanoBemNivel(const Execucao& e)
{
    const DCP_REL_PARAMETROS& p = e.Parametros();
    // This one flag picks the position list, the mode and the operation. All three have to agree,
    // because m_pPosicoes holds account or managerial positions in the same field and only m_modo
    // tells them apart.
    const bool gerencial = e.hMetodoAcesso == 9;
    auto r = std::make_unique<CMAPPlanoBemNivel>();
    AlimentaNiveis(*r, e);
    r->m_reldat = p.reldat;
    r->m_bemtra = p.bemtra;
    r->m_responsavel = e.gerador.ParametrosPesquisa().RESPONSAVEL;
    r->m_dataCalculo = p.DT_CALCULO;
    Entrega(e.gerador.PosicoesEspecies(), r->m_pPosicoesEspecies, r->m_nPosicoesEspecies);
    Entrega(gerencial ? e.gerador.PosicoesGerencial() : e.gerador.PosicoesConta(), r->m_pPosicoes, r->m_nPosicoes);
    r->m_modo = gerencial ? CMAPPlanoBemNivel::MODO_GERENCIAL : CMAPPlanoBemNivel::MODO_CONTABIL;
    // The four operations return a number, and a value other than 0 counts as printed. Reports 11
    // and 12 are stricter and accept one value only.
    std::int32_t impresso = 0;
    if (gerencial)
        impresso = p.Agrupa ? e.Roda(*r, "ImprimeGerencialAgrupado", [&] { return r->ImprimeGerencialAgrupado(); })
                            : e.Roda(*r, "ImprimeGerencial", [&] { return r->ImprimeGerencial(); });
    else
        impresso = p.Agrupa ? e.Roda(*r, "ImprimeContabilAgrupado", [&] { return r->ImprimeContabilAgrupado(); })
                            : e.Roda(*r, "ImprimeContabil", [&] { return r->ImprimeContabil(); });
    return impresso != 0;
}

bool RodaCompGerencial(const Execucao& e)
{
    // The report takes its context once, unlike report 27, which shares AlimentaComposicao but
    // also has a second context and a second set of parameters for its data layer.
    auto r = std::make_unique<CMACompGerencial>();
    r->m_contexto = e.contexto;
    r->m_registroBem = e.gerador.RegistroBem();
    r->m_parametros = e.Parametros();
    AlimentaComposicao(*r, e);
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

// Reports 11 (by plant) and 12 (by location); only 1 counts as printed.
bool RodaPlantaBemNivel(const Execucao& e)
{
    const DCP_REL_PARAMETROS& p = e.Parametros();
    auto r = std::make_unique<CMAPlantaBemNivel>();
    AlimentaNiveis(*r, e);
    r->m_responsavel = e.gerador.ParametrosPesquisa().RESPONSAVEL;
    Entrega(e.gerador.RegistrosConta(), r->m_pRegistrosConta, r->m_nRegistrosConta);
    Entrega(e.gerador.PosicoesEspecies(), r->m_pPosicoesEspecies, r->m_nPosicoesEspecies);
    r->m_dataCalculo = p.DT_CALCULO;
    r->m_agrupa = p.Agrupa;
    r->m_modo = e.hMetodoAcesso == 12 ? CMAPlantaBemNivel::MODO_LOCAL : CMAPlantaBemNivel::MODO_PLANTA;
    // The comparison is with IMPRESSO and not with 0, so other nonzero results count as not
    // printed. An observer that answers for this operation must give that same value to be taken
    // as a success.
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); }) == CMAPlantaBemNivel::IMPRESSO;
}

// A row whose report takes one shared group of inputs and has one plain run.
template <class Relatorio, class Entrada, void (*Alimenta)(Entrada&, const Execucao&)>
bool RodaSimples(const Execucao& e)
{
    // The feeder is a template argument and not a parameter, so each instance keeps the signature
    // that kDespacho requires. Relatorio has to be usable as an Entrada, since the same object is
    // passed to the feeder and then run.
    auto r = std::make_unique<Relatorio>();
    Alimenta(*r, e);
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

// Reports 14 to 18; the number itself is not passed.
bool RodaContaBemME(const Execucao& e)
{
    auto r = std::make_unique<CCMAContaBemME>();
    AlimentaNiveis(*r, e);
    Entrega(e.gerador.PosicoesEspecies(), r->m_pPosicoesEspecies, r->m_nPosicoesEspecies);
    Entrega(e.gerador.PosicoesConta(), r->m_pPosicoesConta, r->m_nPosicoesConta);
    // The same option for all five numbers; nothing in this function depends on which of 14 to 18
    // was asked for.
    r->m_lOpcao = 1;
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); }) != 0;
}

// Report 19: the card's search carries dcalde and dcalat as sent in its period slots.
bool RodaFicha(const Execucao& e)
{
    auto r = std::make_unique<CMAFicha>();
    r->m_contexto = e.contexto;
    r->m_flagsA = e.gerador.FlagsLinhaA();
    r->m_registroBem = e.gerador.RegistroBem();
    r->m_parametros = e.Parametros();
    r->m_pesquisa = Pesquisa(e.gerador);
    // Must follow the call to Pesquisa, which fills these two slots with PERIODOINI and PERIODOFIM
    // of the search. The same two months reach cells W7 and W8 as day numbers, through
    // Periodo::Ficha in Executa.
    r->m_pesquisa.PERIODOINI = e.Parametros().dcalde;
    r->m_pesquisa.PERIODOFIM = e.Parametros().dcalat;
    Entrega(e.gerador.PosicoesEspecies(), r->m_pPosicoesEspecies, r->m_nPosicoesEspecies);
    Entrega(e.gerador.PosicoesBens(), r->m_pPosicoesBens, r->m_nPosicoesBens);
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

bool RodaDepreciacao(const Execucao& e)
{
    auto r = std::make_unique<CMADepreciacao>();
    AlimentaContas(*r, e);
    // The number is part of the operation name, as in "Imprime(20)", so an observer can tell
    // reports 20 and 21 apart. The string is a named local because Roda receives only a view of
    // it, which must stay valid during the call.
    const std::string operacao = "Imprime(" + std::to_string(e.hMetodoAcesso) + ")";
    return e.Roda(*r, operacao, [&] { return r->Imprime(e.hMetodoAcesso); });
}

// Reports 24 to 26: the inventories.
template <class Relatorio>
bool RodaInventario(const Execucao& e)
{
    auto r = std::make_unique<Relatorio>();
    AlimentaContas(*r, e);
    r->m_flagsA = e.gerador.FlagsLinhaA();
    // Compiled for CMAInventarioPlanta only, so the other inventory class needs no m_porLocal.
    // Report 26 gives 1 and report 25 gives 0.
    if constexpr (std::is_same_v<Relatorio, CMAInventarioPlanta>)
        r->m_porLocal = e.hMetodoAcesso == 26 ? 1 : 0;
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); }) != 0;
}

bool RodaComposicao(const Execucao& e)
{
    auto r = std::make_unique<CMAComposicao>();
    AlimentaDuasVias(*r, e);
    AlimentaComposicao(*r, e);
    // This report holds two search records: the full one in m_pesquisa, set by AlimentaComposicao,
    // and this short one, whose fields after the transaction period are zero.
    r->m_pesquisaCurta = Pesquisa(e.gerador, true);
    r->m_dataCalculo = e.Parametros().DT_CALCULO;
    r->m_pPosicoesConta = SeContada(e.gerador.PosicoesConta());
    r->m_pPosicoesGerencial = SeContada(e.gerador.PosicoesGerencial());
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

bool RodaContaQ(const Execucao& e)
{
    auto r = std::make_unique<CMAContaQ>();
    AlimentaDuasVias(*r, e);
    r->m_pesquisaCurta = Pesquisa(e.gerador, true);
    r->m_dataCalculo = e.Parametros().DT_CALCULO;
    const auto posicoes = e.gerador.PosicoesConta();
    r->m_pPosicoesConta = SeContada(posicoes);
    // Keeps the pair consistent: when the pointer is null the count is 0, whichever of the two
    // made the selection unusable.
    r->m_nPosicoesConta = r->m_pPosicoesConta ? posicoes.Utilizaveis() : 0;
    r->m_pParametrosInterno = e.Interno();
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

bool RodaLocalizacao(const Execucao& e)
{
    // Fed like reports 4 and 5 but without a record, so it does not go through RodaPlantaLocal.
    auto r = std::make_unique<CMALocalizacao>();
    r->m_contexto = e.contexto;
    r->m_parametros = e.Parametros();
    Entrega(e.gerador.PosicoesConta(), r->m_pPosicoesConta, r->m_nPosicoesConta);
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

// Report 30: the accounts within each managerial account when composicao_conta is set, the
// managerial accounts within each account otherwise.
template <class Relatorio>
bool RodaContaGerencialDe(const Execucao& e)
{
    const DCP_REL_PARAMETROS& p = e.Parametros();
    auto r = std::make_unique<Relatorio>();
    AlimentaDuasVias(*r, e);
    r->m_nivel = p.Nivel;
    r->m_nivelG = p.iNivelG;
    // The report owns these copies, and negative rates in them are already 0. Using Copia here
    // would let negative rates through.
    r->m_registrosConta = CopiaCampoACampo(e.gerador.RegistrosConta());
    r->m_registrosGerencial = CopiaCampoACampo(e.gerador.RegistrosGerencial());
    r->m_pesquisaCurta = Pesquisa(e.gerador, true);
    r->m_dataCalculo = p.DT_CALCULO;
    r->m_pPosicoesConta = SeContada(e.gerador.PosicoesConta());
    r->m_pPosicoesGerencial = SeContada(e.gerador.PosicoesGerencial());
    r->m_pParametrosInterno = e.Interno();
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

bool RodaContaGerencial(const Execucao& e)
{
    // Both classes go through the same feeding, so a field added to RodaContaGerencialDe has to
    // exist in each of them.
    return e.Parametros().composicao_conta ? RodaContaGerencialDe<CMAGerencialConta>(e)
                                           : RodaContaGerencialDe<CMAContaGerencial>(e);
}

bool RodaResumoContaNivel(const Execucao& e)
{
    auto r = std::make_unique<CMAResumoContaNivel>();
    r->m_contexto = e.contexto;
    r->m_parametros = e.Parametros();
    r->m_nivel = e.Parametros().Nivel;
    // An owned copy, so the report works on its own records and the request's account list stays
    // in the order the client sent.
    r->m_registrosConta = Copia(e.gerador.RegistrosConta());
    r->m_pParametrosInterno = e.Interno();
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

// Report 32: the typed data only when the user gave a start month (the period cells follow
// the same rule).
bool RodaContabil(const Execucao& e)
{
    auto r = std::make_unique<CMAContabil>();
    r->m_contexto = e.contexto;
    r->m_contextoDados = e.contexto;
    // With no start month the report keeps the typed data it was constructed with. Executa tests
    // the same field before it writes the period cells, so the two conditions have to change
    // together.
    if (e.gerador.DadosInformados().dDataInicial != 0)
        r->m_dadosInformados = e.gerador.DadosInformados();
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

// An id list of SetPonteiros, when the client stored one.
std::optional<std::vector<std::uint32_t>> ListaPonteiros(const CZTCPGerador& gerador, std::uint8_t tipo)
{
    // No stored list gives nullopt, while a stored but empty list gives an empty vector, so a
    // report can tell "no selection" from "nothing selected". The ids are copied, which leaves the
    // report independent of the client's list.
    if (const CZTList<std::uint32_t>* lista = gerador.GetPonteiros(tipo))
        return std::vector<std::uint32_t>(lista->begin(), lista->end());
    return std::nullopt;
}

// Reports 33 and 34: the managerial account list (list 3).
template <class Relatorio>
bool RodaListaGerencial(const Execucao& e)
{
    auto r = std::make_unique<Relatorio>();
    r->m_contexto = e.contexto;
    r->m_listaGerencial = ListaPonteiros(e.gerador, 3);
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

// Report 35: the Plano Patrimonial account list (list 1).
bool RodaContaCPContabil(const Execucao& e)
{
    auto r = std::make_unique<CMAContaCPContabil>();
    r->m_contexto = e.contexto;
    r->m_listaContas = ListaPonteiros(e.gerador, 1);
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

// Report 36: the Plano Patrimonial accounts (list 1), the first managerial accounts (list 5)
// and the second ones (list 3).
bool RodaContaCPGerencial(const Execucao& e)
{
    auto r = std::make_unique<CMAContaCPGerencial>();
    r->m_contexto = e.contexto;
    // The list numbers do not follow the order of the fields: 1, 5, then 3. List 3 is the
    // managerial list of reports 33 and 34 and serves as the second one here; exchanging 3 and 5
    // would compile and print the two groups in each other's place.
    r->m_listaPatrimonial = ListaPonteiros(e.gerador, 1);
    r->m_listaGerencial1 = ListaPonteiros(e.gerador, 5);
    r->m_listaGerencial2 = ListaPonteiros(e.gerador, 3);
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

// Report 37: the ids of list 7 and the period as the client sent it.
bool RodaMovBensLocal(const Execucao& e)
{
    auto r = std::make_unique<CMAMovBensLocal>();
    r->m_contexto = e.contexto;
    r->m_listaIds = ListaPonteiros(e.gerador, 7);
    // The row of this report writes no period cells, so these two fields are the way the period
    // reaches it. They are not converted and can hold month numbers or day numbers.
    r->m_datini = e.Parametros().datini;
    r->m_datfim = e.Parametros().datfim;
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

// Report 38: the account list of SetPonteiros (list 1) when the client stored one, and the
// calculation month.
bool RodaContaCalculo(const Execucao& e)
{
    auto r = std::make_unique<CMAContaCalculo>();
    r->m_contexto = e.contexto;
    // Without a stored list the member keeps its constructed state; with one, emplace builds the
    // vector in place from the ids.
    if (const CZTList<std::uint32_t>* lista = e.gerador.GetPonteiros(1))
        r->m_listaContas.emplace(lista->begin(), lista->end());
    r->m_dataCalculo = e.Parametros().DT_CALCULO;
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

// Report 39: the calculation month, DT_CALCULO of the request's converted parameters.
bool RodaRltoBensContabilizadoPorConta(const Execucao& e)
{
    auto r = std::make_unique<CMARltoBensContabilizadoPorConta>();
    r->m_contexto = e.contexto;
    // Read from the converted parameters, whereas report 38 takes DT_CALCULO from the parameters
    // in Parametros(). The two sources are separate records and should not be exchanged without
    // checking both.
    r->m_dataCalculo = e.Interno()->DT_CALCULO;
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

bool RodaContabilDebito(const Execucao& e)
{
    auto r = std::make_unique<CMAContabilDebito>();
    r->m_contexto = e.contexto;
    r->m_contextoDados = e.contexto;
    r->m_pParametrosInterno = e.Interno();
    // Assigned without a test, so a start month of 0 is passed on too; report 32 skips the
    // assignment in that case.
    r->m_dadosInformados = e.gerador.DadosInformados();
    return e.Roda(*r, "Imprime", [&] { return r->Imprime(); });
}

// One row for each report or range, covering 2 to 40 with no gaps or overlaps. Number 17, for
// example, falls in the row 14 to 18: full heading with up to 50 characters in cell 51, normal
// period cells, RodaContaBemME, then all three counts reset. A new report needs a row here; the
// rest of Executa follows from its columns, apart from the error texts of reports 2 and 22.
constexpr LinhaDespacho kDespacho[] = {
    {2, 2, Cabecalho::Todos15, Periodo::Sim, ZeraE, RodaBens},
    {3, 3, Cabecalho::Todos50, Periodo::Nao, 0, RodaEspecie},
    {4, 4, Cabecalho::Todos50, Periodo::Nao, 0,
     [](const Execucao& e) { return RodaPlantaLocal<CMALocal>(e, e.gerador.RegistroLocal()); }},
    {5, 5, Cabecalho::Todos50, Periodo::Nao, 0,
     [](const Execucao& e) { return RodaPlantaLocal<CMAPlanta>(e, e.gerador.RegistroPlanta()); }},
    {6, 6, Cabecalho::Todos50, Periodo::Sim, ZeraE, RodaSimples<CMAAgr, EntradaBens, AlimentaBens>},
    {7, 7, Cabecalho::Todos50, Periodo::Nao, 0, RodaPlanoCP},
    {8, 9, Cabecalho::Todos50, Periodo::Sim, ZeraA | ZeraG | ZeraE, RodaPlanoBemNivel},
    {10, 10, Cabecalho::Todos50, Periodo::Sim, ZeraA | ZeraG, RodaCompGerencial},
    {11, 12, Cabecalho::Todos50, Periodo::Sim, ZeraA | ZeraE, RodaPlantaBemNivel},
    {13, 13, Cabecalho::Todos15, Periodo::Sim, ZeraA, RodaSimples<CMARazao, EntradaRazao, AlimentaRazao>},
    {14, 18, Cabecalho::Todos50, Periodo::Sim, ZeraA | ZeraG | ZeraE, RodaContaBemME},
    {19, 19, Cabecalho::Todos15, Periodo::Ficha, ZeraE, RodaFicha},
    {20, 21, Cabecalho::Todos15, Periodo::Sim, ZeraA, RodaDepreciacao},
    {22, 22, Cabecalho::Todos15, Periodo::Sim, ZeraE, RodaBens},
    {23, 23, Cabecalho::Todos15, Periodo::Sim, ZeraA, RodaSimples<CMARazaoGerencial, EntradaRazao, AlimentaRazao>},
    {24, 24, Cabecalho::Empresa, Periodo::SoCalculo, ZeraA, RodaInventario<CMAInventarioGer>},
    {25, 26, Cabecalho::Empresa20, Periodo::SoCalculo, ZeraA, RodaInventario<CMAInventarioPlanta>},
    {27, 27, Cabecalho::Todos50, Periodo::Sim, ZeraA | ZeraG, RodaComposicao},
    {28, 28, Cabecalho::Todos50, Periodo::Sim, ZeraA, RodaContaQ},
    {29, 29, Cabecalho::Todos50, Periodo::Nao, 0, RodaLocalizacao},
    {30, 30, Cabecalho::Todos50, Periodo::Sim, ZeraA | ZeraG, RodaContaGerencial},
    {31, 31, Cabecalho::Todos50, Periodo::Sim, ZeraA, RodaResumoContaNivel},
    {32, 32, Cabecalho::Nenhum, Periodo::DadosInformados, 0, RodaContabil},
    {33, 33, Cabecalho::Todos50, Periodo::Nao, 0, RodaListaGerencial<CMAListaGerencial>},
    {34, 34, Cabecalho::Todos50, Periodo::Nao, 0, RodaListaGerencial<CMAGerencialContabil>},
    {35, 35, Cabecalho::Todos50, Periodo::Nao, 0, RodaContaCPContabil},
    {36, 36, Cabecalho::Todos50, Periodo::Nao, 0, RodaContaCPGerencial},
    {37, 37, Cabecalho::Todos50Antes, Periodo::Nao, 0, RodaMovBensLocal},
    {38, 38, Cabecalho::Todos50Antes, Periodo::Nao, 0, RodaContaCalculo},
    {39, 39, Cabecalho::Todos50Antes, Periodo::Nao, 0, RodaRltoBensContabilizadoPorConta},
    {40, 40, Cabecalho::Todos50Antes, Periodo::Nao, 0, RodaContabilDebito},
};

// The first row whose range holds the number wins, so overlapping ranges would hide the later row.
// Numbers outside the table, such as 1 or 41, give nullptr. The result points into the constant
// table and stays valid.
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
    // The field's own size caps the width, so a request for 50 characters cannot read past a
    // shorter field.
    const std::size_t limite = std::min(largura, sizeof parametros.cabeca);
    return std::string(texto, strnlen(texto, limite));
}

}   // namespace

// The observer may be null and is kept as a plain pointer: this class does not delete it, so it
// must live as long as reports are run through this object.
CMetodoAcesso::CMetodoAcesso(IObservadorDespacho* observador)
    : m_observador(observador), m_prioridade(THREAD_PRIORITY_LOWEST)
{
}

CMetodoAcesso::~CMetodoAcesso() = default;

// Turns the request's dates into day numbers for the work area cells. Start dates take day 1 and
// end dates day 31 of their month; values that are 0 or already day numbers pass through
// DiaDoPeriodo unchanged.
DatasPeriodo CMetodoAcesso::ConverteDatas(const DCP_REL_PARAMETROS& parametros)
{
    DatasPeriodo datas;
    // A calculation month of 0 leaves dCalculo at its initial value. Other values are converted
    // without the range test of DiaDoPeriodo, so this field is expected to hold a month number and
    // not a day number.
    if (parametros.DT_CALCULO != 0) {
        const WORD ma = parametros.DT_CALCULO;
        // The calculation date uses the day count returned by DiasNoMes for that month, not the
        // fixed 31 of the period ends. The local copy exists because DiasNoMes takes the month by
        // address.
        datas.dCalculo = MaParaDma(DiasNoMes(&ma), ma);
    }
    datas.dInicio = DiaDoPeriodo(parametros.datini, 1);
    datas.dFim = DiaDoPeriodo(parametros.datfim, 31);
    datas.dInicioT = DiaDoPeriodo(parametros.datinit, 1);
    datas.dFimT = DiaDoPeriodo(parametros.datfimt, 31);
    return datas;
}

// Builds the text of cell W21 from the value flags. Flags valori and decret alone give "VO ,DE";
// the five tested flags together give "Consolidado", with or without vlrsoc; no flag at all gives
// an empty text.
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
        // The separator goes before each code except the first, so the label neither starts nor
        // ends with one.
        if (!rotulo.empty())
            rotulo += " ,";
        rotulo += codigo;
    }
    return rotulo;
}

// Reads the branches from two COM servers and sets the branch text, the active count, the
// consolidated flag and the company record used in the headings. Executa must have set m_sEmpresa,
// m_hUsuario and m_nSecao first, since both servers are opened with them.
void CMetodoAcesso::MontaFiliais()
{
    m_nFiliaisAtivas = 0;
    m_sFiliais.clear();
    m_lConsolidado = 0;

    qk::com::ComPtr<IQKCN_Filial> filial;
    qk::com::CreateServer(CLSID_QKCN_Filial, filial);
    Trace("QKCN_Filial", __FILE__, __LINE__);
    // Without the branch server no heading can be made, so the process is ended with exit code 1.
    // The calls below rely on this and use the pointer without another test; the second server is
    // handled the same way.
    if (!filial)
        qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
    filial->Abre(qk::Bstr(std::string_view(m_sEmpresa)), m_hUsuario, m_nSecao);

    qk::com::ComPtr<IAcessoFiliais> acesso;
    qk::com::CreateServer(CLSID_AcessoFiliais, acesso);
    if (!acesso)
        qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
    BlocoAberturaFiliais bloco{};
    // At most 24 bytes of the company code fit the block. The block starts zeroed, so a shorter
    // code is followed by zeros.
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
    // Skipped when there are no branches, because the vector then has no element to receive data.
    if (quantidade != 0)
        filial->LeFiliais(quantidade, filiais.data());

    // Flag i belongs to branch position i; positions past the 1000 flags are never active.
    const auto ativa = [&](int posicao) { return posicao < 1000 && flags.FiliaisAtivas[posicao] != 0; };
    // Loads the company record of one branch position into m_empresa. The buffer is cleared first
    // so that nothing from an earlier run remains in bytes the server does not fill.
    const auto leEmpresa = [&](int posicao) {
        m_empresa.fill(0);
        filial->LeEmpresa(static_cast<WORD>(posicao), reinterpret_cast<RegEmpresa*>(m_empresa.data()), 1);
    };

    // With 3 active of 3 branches the text is "Consolidado"; with 2 of 3, the two codes are
    // listed. A company with a single branch is left out of the consolidated case, so its own code
    // is shown.
    m_lConsolidado = (m_nFiliaisAtivas == quantidade && quantidade != 1) ? 1 : 0;
    if (m_lConsolidado) {
        m_sFiliais = "Consolidado";
        for (int i = 1; i <= quantidade; ++i) {
            // The consolidated heading still needs one company record, and takes it from the first
            // active branch.
            if (ativa(i)) {
                leEmpresa(i);
                break;
            }
        }
    } else {
        int escritos = 0;
        // Positions count from 1. The loop stops as soon as as many codes are written as there are
        // active branches, so the remaining positions are not visited.
        for (int i = 1; i <= quantidade && escritos != m_nFiliaisAtivas; ++i) {
            if (!ativa(i))
                continue;
            // The flags are indexed by the position itself but the vector starts at 0, hence i -
            // 1. With positions 1 and 3 active and codes 10 and 30, the text becomes "10, 30" and
            // the company record is that of position 1.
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
    // Released by hand rather than at the end of the scope, so that the closing trace is written
    // after both servers have been let go.
    acesso.Release();
    filial.Release();
    Trace("~QKCN_Filial", __FILE__, __LINE__);
}

// Hands the request's selections to the filter describer and has it build its text. Inicializa
// comes first and MontaFiltro last, after the lists are set. A list whose pointer is null is not
// set at all, while one with a pointer is set even if its count is 0.
void CMetodoAcesso::MontaFiltro(CZTCPGerador& gerador)
{
    m_filtro.Inicializa(&gerador.Contexto(), &gerador.ParametrosFiltro(), &gerador.ParametrosPesquisa());
    // The describer reads the positions as arrays of 32-bit ids.
    static_assert(sizeof(_RegPosicao) == sizeof(std::uint32_t));
    // Views the positions as ids without copying them. This holds only while one position is
    // exactly 32 bits wide, which the assertion above checks; otherwise the element counts would
    // no longer fit.
    const auto ids = [](const ListaCliente<const _RegPosicao>& lista) {
        return reinterpret_cast<const std::uint32_t*>(lista.pElementos);
    };
    if (const auto especies = gerador.PosicoesEspecies(); especies.pElementos)
        m_filtro.SetEspecies(especies.Utilizaveis(), ids(especies));
    if (const auto contas = gerador.PosicoesConta(); contas.pElementos)
        m_filtro.SetContasContabeis(contas.Utilizaveis(), ids(contas));
    // Both managerial lists share the describer's one count: it must fit the shorter array.
    const auto posicoesG = gerador.PosicoesGerencial();
    const auto registrosG = gerador.RegistrosGerencial();
    // Starts from the count sent and is lowered by each array that is present. With a count of 10,
    // 8 usable positions and 6 usable records, both setters get 6. An absent array does not lower
    // it.
    std::uint32_t nGerencial = gerador.Contagem(ContagemLista::Gerencial);
    if (posicoesG.pElementos)
        nGerencial = std::min(nGerencial, posicoesG.Utilizaveis());
    if (registrosG.pElementos)
        nGerencial = std::min(nGerencial, registrosG.Utilizaveis());
    if (posicoesG.pElementos)
        m_filtro.SetContasGerenciais(nGerencial, ids(posicoesG));
    if (registrosG.pElementos)
        m_filtro.SetRegistrosGerenciais(nGerencial, registrosG.pElementos);
    if (const auto bens = gerador.PosicoesBens(); bens.pElementos)
        m_filtro.SetBens(bens.Utilizaveis(), ids(bens));
    m_filtro.MontaFiltro();
}

// Runs report hMetodoAcesso and returns 1 when it printed, 0 when it did not. The context's
// pMemorias is dereferenced without a test, so the caller must have set it. The branch, company
// and filter members are rebuilt on each call.
std::int32_t CMetodoAcesso::Executa(std::int16_t hMetodoAcesso, CZTCPGerador& gerador)
{
    const DCP_REL_PARAMETROS& parametros = gerador.ParametrosFiltro();
    const DatasPeriodo datas = ConverteDatas(parametros);

    const DEF_PARAMETROS_DIALOGO& dialogo = gerador.Contexto().rParametros;
    // The dialog field may be filled to its last byte with no NUL, so the length is bounded by the
    // field size.
    m_sEmpresa.assign(dialogo.sEmpresa, strnlen(dialogo.sEmpresa, sizeof dialogo.sEmpresa));
    m_hUsuario = dialogo.hUsuario;
    m_nSecao = dialogo.nSecao;

    // Must come after the three assignments above, which give it the company, user and section to
    // open the servers with.
    MontaFiliais();
    MontaFiltro(gerador);
    m_sTipoValor = RotuloTipoValor(parametros);

    const LinhaDespacho* linha = BuscaLinha(hMetodoAcesso);
    // A number without a row returns 1, the same value as a printed report. By then the branch
    // data and the filter have been built, but no cell is written and no count is reset.
    if (!linha)
        return 1;

    const DEF_CONTEXTO_RELATORIO& contexto = gerador.Contexto();
    // The reports receive a copy of this same context, and with it the same pMemorias pointer.
    // That is how the cells written below become visible to them.
    CMemorias& memorias = *contexto.pMemorias;
    AreaTrabalho& w = memorias.Trabalho;

    // Cell numbers in the table's comments map to these fields: 61 is W22, 57 is W11, 60 is W21
    // and 51 is W3.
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

    // Here cells 52, 53, 58, 59, 55 and 56 are W5, W6, W7, W8, W9 and W10. Cells a case does not
    // name keep their earlier values.
    switch (linha->periodo) {
    case Periodo::Nao:
        break;
    case Periodo::Sim:
    case Periodo::Ficha:
        w.W5 = datas.dInicio;
        w.W6 = datas.dFim;
        w.W7 = datas.dInicioT;
        w.W8 = datas.dFimT;
        // Replaces the transaction period set just above. The two months go straight to MaParaDma,
        // without the test in DiaDoPeriodo that lets 0 and day numbers pass.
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
        // The single typed month gives both ends: day 1 in W5 and W7, day 31 in W6, W8 and W9.
        // When it is 0 the cells are left alone, and RodaContabil leaves out the typed data as
        // well.
        if (const WORD ma = gerador.DadosInformados().dDataInicial; ma != 0) {
            w.W5 = w.W7 = MaParaDma(1, ma);
            w.W6 = w.W8 = w.W9 = MaParaDma(31, ma);
        }
        break;
    }

    const Execucao execucao{gerador, contexto, hMetodoAcesso, m_observador};
    // The report is created, fed, run and deleted inside this call, so the cells and the request's
    // lists have to be ready before it and unchanged until it returns.
    const bool impresso = linha->roda(execucao);

    if (!impresso) {
        // A separate buffer is needed because the report's own message is an input of the new
        // text; snprintf must not read from the field it is writing to. It has the same size as
        // the field, so the copy back fits exactly.
        char texto[sizeof memorias.sMsgErro];
        if (hMetodoAcesso == 2) {
            // The report's own text follows, cut to the field.
            if (std::snprintf(texto, sizeof texto, "Erro na função: %i \n%s", NumeroErroRelatorio(),
                              memorias.sMsgErro) < 0)
                texto[0] = '\0';
            // For error 35015 the field then holds "Erro na função: 35015 ", a line break and the
            // report's own text, cut if it is too long but still ended by a NUL. Other failing
            // reports, except 22, keep their message as they left it.
            std::memcpy(memorias.sMsgErro, texto, sizeof texto);
        } else if (hMetodoAcesso == 22) {
            // Only the number is written, so whatever message the report had left is replaced.
            std::snprintf(memorias.sMsgErro, sizeof memorias.sMsgErro, "Erro na função: %i", NumeroErroRelatorio());
        }
    }

    // The counts are reset whether or not the report printed, so a selection made for this run
    // does not carry over to the next one. It has to wait until after the run, because the reports
    // take their lists and counts from the same generator.
    if (linha->zera & ZeraA)
        gerador.ZeraContagem(ContagemLista::Contas);
    if (linha->zera & ZeraG)
        gerador.ZeraContagem(ContagemLista::Gerencial);
    if (linha->zera & ZeraE)
        gerador.ZeraContagem(ContagemLista::Especies);
    return impresso ? 1 : 0;
}
