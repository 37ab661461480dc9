// CMetodoAcesso over a company of the tests, served by the stand-ins: the period dates, the
// value-kind label, the branch list, the heading cells, the report class each number selects
// with what it receives, the list counts after the run and the thread priority.
#include "ZTCPGeradorS/server/MetodoAcesso.h"

#include "EmpresaTeste.h"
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
#include "EstadoNiveis.h"
#include "idl/suite/ITaxasEspeciais.h"
#include "ZTCPGeradorS/reports/niveis/MAPlanoCP.h"
#include "ZTCPGeradorS/reports/plantas/MAPlanta.h"
#include "ZTCPGeradorS/reports/plantas/MAPlantaBemNivel.h"
#include "ZTCPGeradorS/reports/razao/MARazao.h"
#include "ZTCPGeradorS/reports/razao/MARazaoGerencial.h"
#include "ZTCPGeradorS/reports/razao/MAResumoContaNivel.h"
#include "ZTCPGeradorS/reports/contas/MARltoBensContabilizadoPorConta.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Activation.h"
#include "platform/win/Hooks.h"
#include "platform/win/Thread.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IQKCN_Filial.h"
#include "tests/server/TestesServidor.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qk::test {
namespace {

using namespace std::string_literals;

// ---- Dates and label ---------------------------------------------------------------------

struct CasoDatas {
    const char* nome;
    // What the client sends, in the order datini, datfim, datinit, datfimt, DT_CALCULO. The line
    // below holds what ConverteDatas must give for each of them in the same order, so a row of the
    // table reads as input followed by output.
    std::uint16_t datini, datfim, datinit, datfimt, calculo;
    std::uint16_t inicio, fim, inicioT, fimT, dCalculo;
};

// A date field carries either a month number or a day number, and the value alone decides which:
// 9999 is still taken as a month, 10000 already as a day number that passes unchanged. Month 5
// sent as datini becomes day 1 of that month and sent as datfim day 31, while 40000 stays 40000. A
// 0 stays 0, and each field is judged by itself, so a start can be converted while its end stays
// empty.
TEST(CMetodoAcesso, ConvertsEachPeriodDateOnItsOwnValue)
{
    const WORD maio = 5;
    // The calculation month becomes its real last day, so a leap February has to give the 29th.
    // The ends of the two periods are expected from MaParaDma with day 31 instead.
    const WORD fevereiro2024 = MaDeMesAno(2, 2024);
    const CasoDatas casos[] = {
        {"start month, end 0", 5, 0, 0, 0, 0, MaParaDma(1, maio), 0, 0, 0, 0},
        {"start 0, end month", 0, 5, 0, 0, 0, 0, MaParaDma(31, maio), 0, 0, 0},
        {"day numbers pass", 40000, 10000, 0, 0, 0, 40000, 10000, 0, 0, 0},
        {"9999 still a month", 0, 9999, 9999, 0, 0, 0, MaParaDma(31, 9999), MaParaDma(1, 9999), 0, 0},
        {"transaction period", 0, 0, 5, 5, 0, 0, 0, MaParaDma(1, maio), MaParaDma(31, maio), 0},
        {"leap February", 0, 0, 0, 0, fevereiro2024, 0, 0, 0, 0, DmaDeDiaMesAno(29, 2, 2024)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        DCP_REL_PARAMETROS p{};
        p.datini = c.datini;
        p.datfim = c.datfim;
        p.datinit = c.datinit;
        p.datfimt = c.datfimt;
        p.DT_CALCULO = c.calculo;
        // ConverteDatas is static and works on the parameters alone, so this test needs neither a
        // company nor a request object. The same goes for RotuloTipoValor below.
        const DatasPeriodo d = CMetodoAcesso::ConverteDatas(p);
        EXPECT_EQ(d.dInicio, c.inicio);
        EXPECT_EQ(d.dFim, c.fim);
        EXPECT_EQ(d.dInicioT, c.inicioT);
        EXPECT_EQ(d.dFimT, c.fimT);
        EXPECT_EQ(d.dCalculo, c.dCalculo);
    }
}

// The label joins the abbreviations of the chosen value kinds with " ,", as in "LT ,DE ,VS" for
// lautec, decret and vlrsoc. When valori, lautec, decret, coresp and adicao are all set the label
// is "Consolidado", with or without vlrsoc: the first two rows differ in that flag alone. No kind
// chosen gives an empty label.
TEST(CMetodoAcesso, ValueKindLabel)
{
    struct Caso {
        std::uint8_t valori, lautec, decret, coresp, vlrsoc, adicao;
        const char* rotulo;
    };
    const Caso casos[] = {
        {1, 1, 1, 1, 1, 1, "Consolidado"},
        {1, 1, 1, 1, 0, 1, "Consolidado"},
        {1, 0, 0, 0, 0, 1, "VO ,AD"},
        {0, 0, 0, 0, 1, 0, "VS"},
        {0, 1, 1, 0, 1, 0, "LT ,DE ,VS"},
        {0, 0, 0, 1, 0, 0, "CE"},
        {0, 0, 0, 0, 0, 0, ""},
    };
    for (const auto& c : casos) {
        DCP_REL_PARAMETROS p{};
        p.valori = c.valori;
        p.lautec = c.lautec;
        p.decret = c.decret;
        p.coresp = c.coresp;
        p.vlrsoc = c.vlrsoc;
        p.adicao = c.adicao;
        EXPECT_EQ(CMetodoAcesso::RotuloTipoValor(p), c.rotulo);
    }
}

// ---- Over the test company -----------------------------------------------------------------

constexpr WORD kUsuario = 7;

// A client's reference to a request object.
struct Referencia {
    Referencia()
    {
        void* interface = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion returns from the function it is in and
        // so cannot be used in a constructor.
        EXPECT_EQ(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface), S_OK);
        // The void pointer holds an IZTCPGerador, so it is cast back to that interface first and
        // only then down to the class. A direct cast to CZTCPGerador would skip any pointer
        // adjustment between the two.
        p = static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface));
    }
    // Gives back the one reference CreateInstance handed over. Copying is deleted below because a
    // second Referencia on the same pointer would release it twice.
    ~Referencia() { p->Release(); }
    Referencia(const Referencia&) = delete;
    Referencia& operator=(const Referencia&) = delete;
    CZTCPGerador* p = nullptr;
};

// A list a report object held: the array it points to and its count (no count: -1).
struct ListaVista {
    // Compared by address, not by content: two equal ListaVista mean that the report was given the
    // request's own array and not a copy of it.
    const void* p = nullptr;
    // Wider than the 32-bit counts it receives, so that -1 cannot be mistaken for a real count.
    std::int64_t n = -1;
    bool operator==(const ListaVista&) const = default;
};

template <class T>
ListaVista Vista(const T* p, std::uint32_t n)
{
    // Drops the element type, so lists of positions and lists of account records can be kept in
    // the same kind of field and compared with the same operator.
    return {p, n};
}

// What a report object held when its run was called; a field its class does not have stays
// empty.
struct Visto {
    std::string classe;
    // The default is replaced in Observa by the name the dispatcher gives the run, such as
    // "ImprimeSimples" or "Imprime(20)".
    std::string execucao = "Imprime";
    CMemorias* pMemorias = nullptr;                  // its (first) context's
    // An optional around a pointer, so that a class without a second context (empty) differs from
    // one whose second context holds a null pointer.
    std::optional<CMemorias*> pMemoriasDados;        // its second context's
    std::optional<std::uint16_t> datini;             // of its parameters
    std::optional<RegPesquisaBens> pesquisa;
    std::optional<RegPesquisaBens> pesquisaCurta;
    std::optional<std::uint32_t> responsavel;
    std::optional<ListaVista> especies, bens, posicoesConta, posicoesGerencial, posicoes, registrosConta;
    // Whole copies of the records, taken while the report exists. The report's own vectors may be
    // gone by the time the test looks at them, since the run is over by then.
    std::optional<std::vector<DCP_REL_REGISTRO_CONTA>> copiaConta, copiaGerencial;
    std::optional<const void*> interno;
    std::optional<FlagsLinhaA> flagsA;
    std::optional<std::int32_t> modo, agrupa, porLocal, opcao, nivel, nivelG;
    std::optional<std::uint16_t> dataCalculo, periodoInicialT, periodoFinalT;
    std::optional<std::uint8_t> reldat, bemvto, bemtra;
    // Keyed by a short name of the list field. Captura adds a key only for a list the class has,
    // so comparing the whole map also checks that the report holds no other of these lists.
    std::map<std::string, std::optional<std::vector<std::uint32_t>>> ids;   // its copies of SetPonteiros lists
    std::optional<DEF_DADOS_INFORMADOS> dados;
};

template <class R>
Visto Captura(const char* classe, const R& r)
{
    // Each field is taken only if the expression in its requires clause compiles for this report
    // class, which lets one function serve classes with different members. The price is that
    // renaming a member of a report, or making it inaccessible here, does not break the build: the
    // field of Visto stays empty, and it is the comparison in a test that fails.
    Visto v;
    v.classe = classe;
    if constexpr (requires { r.m_contexto; })
        v.pMemorias = r.m_contexto.pMemorias;
    // Reports that print and read through separate contexts expose them either as two member
    // objects or through two accessors. Both forms fill the same two fields, so the tests can
    // check them alike.
    if constexpr (requires { r.m_impressao; }) {
        v.pMemorias = r.m_impressao.Contexto().pMemorias;
        v.pMemoriasDados = r.m_interfaces.Contexto().pMemorias;
    } else if constexpr (requires { r.ContextoImpressao(); }) {
        v.pMemorias = r.ContextoImpressao().pMemorias;
        v.pMemoriasDados = r.ContextoDados().pMemorias;
    }
    if constexpr (requires { r.m_contextoDados; })
        v.pMemoriasDados = r.m_contextoDados.pMemorias;
    if constexpr (requires { r.m_parametros; })
        v.datini = r.m_parametros.datini;
    if constexpr (requires { r.m_pesquisa; })
        v.pesquisa = r.m_pesquisa;
    if constexpr (requires { r.m_pesquisaCurta; })
        v.pesquisaCurta = r.m_pesquisaCurta;
    if constexpr (requires { r.m_responsavel; })
        v.responsavel = r.m_responsavel;
    if constexpr (requires { r.m_nPosicoesEspecies; })
        v.especies = Vista(r.m_pPosicoesEspecies, r.m_nPosicoesEspecies);
    if constexpr (requires { r.m_nPosicoesBens; })
        v.bens = Vista(r.m_pPosicoesBens, r.m_nPosicoesBens);
    // A class may keep the count with the array or the array alone. In the second case only the
    // address is recorded and n stays -1, so a test of such a class compares p and not the whole
    // ListaVista.
    if constexpr (requires { r.m_nPosicoesConta; })
        v.posicoesConta = Vista(r.m_pPosicoesConta, r.m_nPosicoesConta);
    else if constexpr (requires { r.m_pPosicoesConta; })
        v.posicoesConta = ListaVista{r.m_pPosicoesConta};
    if constexpr (requires { r.m_pPosicoesGerencial; })
        v.posicoesGerencial = ListaVista{r.m_pPosicoesGerencial};
    if constexpr (requires { r.m_nPosicoes; })
        v.posicoes = Vista(r.m_pPosicoes, r.m_nPosicoes);
    if constexpr (requires { r.m_nRegistrosConta; })
        v.registrosConta = Vista(r.m_pRegistrosConta, r.m_nRegistrosConta);
    // Asks for size() and not just for the member, so that only a container the report owns is
    // copied into the vector, not a bare pointer.
    if constexpr (requires { r.m_registrosConta.size(); })
        v.copiaConta = r.m_registrosConta;
    if constexpr (requires { r.m_registrosGerencial.size(); })
        v.copiaGerencial = r.m_registrosGerencial;
    if constexpr (requires { r.m_pParametrosInterno; })
        v.interno = r.m_pParametrosInterno;
    if constexpr (requires { r.m_flagsA; })
        v.flagsA = r.m_flagsA;
    if constexpr (requires { r.m_modo; })
        v.modo = r.m_modo;
    if constexpr (requires { r.m_agrupa; })
        v.agrupa = r.m_agrupa;
    if constexpr (requires { r.m_porLocal; })
        v.porLocal = r.m_porLocal;
    if constexpr (requires { r.m_lOpcao; })
        v.opcao = r.m_lOpcao;
    if constexpr (requires { r.m_nivel; })
        v.nivel = r.m_nivel;
    if constexpr (requires { r.m_nivelG; })
        v.nivelG = r.m_nivelG;
    if constexpr (requires { r.m_dataCalculo; })
        v.dataCalculo = r.m_dataCalculo;
    // Only the first of the pair is probed. A class that has m_periodoInicialT must also have
    // m_periodoFinalT, or this block fails to compile. The three lists taken with
    // m_listaPatrimonial further down follow the same rule.
    if constexpr (requires { r.m_periodoInicialT; }) {
        v.periodoInicialT = r.m_periodoInicialT;
        v.periodoFinalT = r.m_periodoFinalT;
    }
    if constexpr (requires { r.m_reldat; })
        v.reldat = r.m_reldat;
    if constexpr (requires { r.m_bemvto; })
        v.bemvto = r.m_bemvto;
    if constexpr (requires { r.m_bemtra; })
        v.bemtra = r.m_bemtra;
    if constexpr (requires { r.m_listaContas; })
        v.ids["contas"] = r.m_listaContas;
    if constexpr (requires { r.m_listaGerencial; })
        v.ids["gerencial"] = r.m_listaGerencial;
    if constexpr (requires { r.m_listaPatrimonial; }) {
        v.ids["patrimonial"] = r.m_listaPatrimonial;
        v.ids["gerencial1"] = r.m_listaGerencial1;
        v.ids["gerencial2"] = r.m_listaGerencial2;
    }
    if constexpr (requires { r.m_listaIds; })
        v.ids["ids"] = r.m_listaIds;
    if constexpr (requires { r.m_dadosInformados; })
        v.dados = r.m_dadosInformados;
    return v;
}

// The run's arguments, as a name.
inline std::string NomeExecucao(bool simples)
{
    return simples ? "ImprimeSimples" : "Imprime";
}
inline std::string NomeExecucao(std::string_view execucao)
{
    return std::string(execucao);
}
inline std::string NomeExecucao(std::int16_t numero)
{
    return "Imprime(" + std::to_string(numero) + ")";
}

// The dispatcher's observer of the tests: a handler per report class answers for its run;
// a class without one runs as built.
class ObservadorTeste final : public IObservadorDespacho {
public:
    // `f` is called with the report and, as its form asks, the run's name, the listing's
    // simple flag (CMABens) or the run's report number (CMADepreciacao).
    template <class Relatorio, class F>
    void Ao(F f)
    {
        // Wraps `f` in a function of one common signature and files it under the report's type, so
        // handlers for unrelated classes fit in one map. Registering a class again replaces its
        // earlier handler, which IntegerResultsOfTheRuns uses to change the answer from row to
        // row.
        tratadores_[std::type_index(typeid(Relatorio))] = [f](const void* p, std::string_view execucao) -> std::int32_t {
            // The cast back is sound because the key under which the handler is found is the type
            // of the object passed in.
            const auto& r = *static_cast<const Relatorio*>(p);
            // The form of `f` is found at compile time, the run's name being tried first. For the
            // number form the text after "Imprime(", which is 8 characters long, goes to atoi:
            // "Imprime(20)" leaves "20)", and atoi stops at the parenthesis and gives 20. A bool
            // answer becomes 1 or 0.
            if constexpr (std::is_invocable_v<F, const Relatorio&, std::string_view>)
                return static_cast<std::int32_t>(f(r, execucao));
            else if constexpr (std::is_invocable_v<F, const Relatorio&>)
                return static_cast<std::int32_t>(f(r));
            else if constexpr (std::is_same_v<Relatorio, CMABens>)
                return static_cast<std::int32_t>(f(r, execucao == "ImprimeSimples"));
            else
                return static_cast<std::int32_t>(
                    f(r, static_cast<std::int16_t>(std::atoi(std::string(execucao.substr(8)).c_str()))));
        };
    }
    void Limpa() { tratadores_.clear(); }

    std::optional<std::int32_t> Observa(const RelatorioDespachado& relatorio, std::string_view execucao) override
    {
        // The dispatcher hands over a variant of pointers, one alternative per report class. The
        // visit recovers the real type, whose type_index is the key Ao stored the handler under.
        return std::visit(
            [&](auto* r) -> std::optional<std::int32_t> {
                const auto t = tratadores_.find(std::type_index(typeid(*r)));
                // An empty answer tells the dispatcher to run the report itself. A handler's
                // answer, 0 included, stands in for the run's result.
                if (t == tratadores_.end())
                    return std::nullopt;
                return t->second(r, execucao);
            },
            relatorio);
    }

private:
    std::map<std::type_index, std::function<std::int32_t(const void*, std::string_view)>> tratadores_;
};

class MetodoAcessoTeste : public EmpresaTeste {
protected:
    MetodoAcessoTeste()
    {
        // Most tests here call CMetodoAcesso directly and not through ImprimirRelatorio, so the
        // context gets its memories, company and user by hand.
        gerador_.Contexto().pMemorias = &gerador_.Memorias();
        std::strcpy(gerador_.Contexto().rParametros.sEmpresa, kEmpresa);
        gerador_.Contexto().rParametros.hUsuario = kUsuario;
    }

    ~MetodoAcessoTeste() override
    {
        // The handlers refer to locals of a test that has ended. The injected creation failures
        // and nErroRelatorio live outside the fixture, so without this reset they would carry over
        // into the next test.
        observador_.Limpa();
        com::ClearCreateFailures();
        nErroRelatorio = 0;
    }

    // Branches 1..codigos.size() with these codes; Var870 of branch i is "Empresa i ...".
    void Filiais(const std::vector<int>& codigos, const std::vector<int>& ativas)
    {
        // Branch ids start at 1 and follow the order of `codigos`, while `ativas` names ids and
        // not codes. With codes {1, 3, 12} and active {2, 3}, the active branches are those with
        // codes 3 and 12.
        for (std::size_t i = 0; i < codigos.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (" + n + ", " + std::to_string(codigos[i]) +
                ", 'Filial " + n + "')");
            Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial, Var870) VALUES (" + n + ", " + n + ", 'Empresa " + n + "')");
        }
        auto acesso = Cria<IAcessoFiliais>(CLSID_AcessoFiliais);
        BlocoAberturaFiliais bloco{};
        std::strcpy(bloco.Empresa, kEmpresa);
        ASSERT_EQ(acesso->Abre(bloco), S_OK);
        // Indexed by branch id. Ids that are not listed keep the 0 of the initialization and count
        // as inactive.
        DEF_FILIAIS_ATIVAS flags{};
        for (int a : ativas)
            flags.FiliaisAtivas[a] = 1;
        ASSERT_EQ(acesso->GravaFiliaisAtivas(kUsuario, &flags), S_OK);
    }

    DCP_REL_PARAMETROS& Parametros()
    {
        // Different values in each date field, so a report or heading cell that took the wrong one
        // shows a wrong number. All of them are small enough to be month numbers.
        parametros_.datini = 5;
        parametros_.datfim = 6;
        parametros_.datinit = 7;
        parametros_.datfimt = 8;
        parametros_.DT_CALCULO = 9;
        parametros_.sUFIR = 1.25;
        parametros_.valori = 1;
        parametros_.adicao = 1;
        // Longer than 50 characters on purpose: the heading cell W3 is filled with 15 or 50
        // characters depending on the report number, and both cuts must be visible in the result.
        const char cabeca[] = "Cabecalho de teste com mais de cinquenta caracteres para o corte";
        std::memcpy(parametros_.cabeca, cabeca, sizeof cabeca);
        return parametros_;
    }

    std::int32_t Executa(std::int16_t hMetodoAcesso)
    {
        // Done before each run, so changes a test makes to parametros_ between two runs reach the
        // next one. The CMetodoAcesso is new each time as well, which leaves the request object as
        // the carrier of whatever passes from run to run: the lists, their counts and the work
        // area.
        gerador_.SetParamFiltroBens(&parametros_);
        CMetodoAcesso metodo(&observador_);
        return metodo.Executa(hMetodoAcesso, gerador_);
    }

    // A reference into the request's own memories: tests read the heading cells through it after a
    // run and reset them before the next.
    AreaTrabalho& W() { return gerador_.Memorias().Trabalho; }

    // A report class's run answers `resposta` and records what the object held.
    template <class Relatorio, class Resultado>
    void Observa(const char* classe, Resultado resposta);
    // Every report class of the table observed, each answering "printed".
    void ObservaTodos();

    // The lists of the request: 3 species, 2 assets, 2 accounts, 2 managerial accounts.
    void Listas()
    {
        // Must be called again before a run that needs lists, because many reports zero some of
        // the counts when they end. The species have 3 elements and the rest 2, so a mixed-up
        // count is noticed. Account records and account positions are given the same length, as
        // are the two managerial lists, since each pair is read with a single count.
        gerador_.SetPosicoesEspecies(3, especies_.data());
        gerador_.SetRegistroPosicoesBens(2, bens_.data());
        gerador_.SetRegistroConta(2, contas_.data());
        gerador_.SetRegistroPosicoes(2, posicoesConta_.data());
        gerador_.SetRegistroGerencial(2, gerenciais_.data());
        gerador_.SetRegistroPosicoesGerencial(2, posicoesGerencial_.data());
    }

    // A layout whose "*a" line sets the second flag only.
    void LayoutComLinhaA()
    {
        const auto caminho = pastaLayout_ / "CPTEST.rel";
        // The two values after "*a" reach the reports as FlagsLinhaA{0, 1}. Being different, they
        // also show a swap of the two flags.
        WriteFile(caminho, "*p|66|132|r|p\n*a|0|1\n");
        ASSERT_TRUE(gerador_.LeLayout(caminho.string())) << gerador_.Memorias().sMsgErro;
    }

    // Declared before gerador_, which is bound to the object it holds. Members are initialized in
    // the order of declaration, so the two lines cannot change places.
    Referencia referencia_;
    CZTCPGerador& gerador_ = *referencia_.p;
    DCP_REL_PARAMETROS parametros_{};
    std::vector<Visto> vistos_;
    ObservadorTeste observador_;
    std::vector<_RegPosicao> especies_{{101}, {102}, {103}};
    std::vector<_RegPosicao> bens_{{1}, {2}};
    std::vector<_RegPosicao> posicoesConta_{{2}, {1}};
    std::vector<_RegPosicao> posicoesGerencial_{{2}, {1}};
    // Parentheses, not braces: two records with their fields at zero.
    std::vector<DCP_REL_REGISTRO_CONTA> contas_ = std::vector<DCP_REL_REGISTRO_CONTA>(2);
    std::vector<DCP_REL_REGISTRO_CONTA> gerenciais_ = std::vector<DCP_REL_REGISTRO_CONTA>(2);
    TempDir pastaLayout_;
};

// The list reads "Consolidado" only when there are several branches and all are active. A lone
// active branch shows its code, and a partial choice shows the codes joined by ", ". The company
// record is that of the first active branch, so with 2 and 3 active it is "Empresa 2", and with
// none active it stays empty.
TEST_F(MetodoAcessoTeste, BranchListAndCompanyRecord)
{
    struct Caso {
        const char* nome;
        std::vector<int> codigos;
        std::vector<int> ativas;
        const char* lista;
        std::int32_t nAtivas;
        bool consolidado;
        const char* empresa;   // Var870 of the record read
    };
    const Caso casos[] = {
        {"one branch, active", {40}, {1}, "40", 1, false, "Empresa 1"},
        {"three, all active", {1, 3, 12}, {1, 2, 3}, "Consolidado", 3, true, "Empresa 1"},
        {"three, 2 and 3 active", {1, 3, 12}, {2, 3}, "3, 12", 2, false, "Empresa 2"},
        {"three, 1 and 3 active", {1, 3, 12}, {1, 3}, "1, 12", 2, false, "Empresa 1"},
        {"none active", {1, 3}, {}, "", 0, false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The flags go too, not only the branches: ids start again at 1 in each case, and a flag
        // kept from the case before would switch on a branch this case wants inactive.
        Sql("DELETE FROM RegFilial; DELETE FROM RegEmpresa; DELETE FROM DEF_FILIAIS_ATIVAS;");
        Filiais(c.codigos, c.ativas);
        gerador_.SetParamFiltroBens(&parametros_);
        CMetodoAcesso metodo;
        // Number 1 selects no report, yet the branches and the company record are still read,
        // which is all this test needs.
        EXPECT_EQ(metodo.Executa(1, gerador_), 1);
        EXPECT_EQ(metodo.ListaFiliais(), c.lista);
        EXPECT_EQ(metodo.FiliaisAtivas(), c.nAtivas);
        EXPECT_EQ(metodo.Consolidado(), c.consolidado);
        EXPECT_EQ(TextoEm(metodo.Empresa().data(), offsetof(RegEmpresa, Var870), 20), c.empresa);
    }
}

// Follows one listing from end to end. The report itself gets the parameters as the client sent
// them, while the heading cells get the same dates converted: datini stays 5 in the report and is
// day 1 of month 5 in W5.
TEST_F(MetodoAcessoTeste, AssetListingReceivesHeadingPeriodAndListsAtLowestPriority)
{
    Filiais({1, 3, 12}, {2, 3});
    Parametros();
    DCP_REL_PESQUISA pesquisa{};
    pesquisa.RESPONSAVEL = 77;
    // Has to lose against datinit of the parameters: the handler below expects 7 in PERIODOINIT,
    // not 1111.
    pesquisa.PERIODOINIT = 1111;
    gerador_.SetParametrosPesquisa(&pesquisa);
    std::vector<_RegPosicao> posicoes{{4}, {5}, {6}};
    gerador_.SetPosicoesEspecies(3, posicoes.data());
    gerador_.SetRegistroPosicoesBens(2, posicoes.data());
    gerador_.SetRegistroPosicoes(3, posicoes.data());

    // Read before the run, because the dispatcher lowers the priority of the calling thread while
    // the report prints and must put back the value it found, whatever that was.
    const int antes = GetThreadPriority(GetCurrentThread());
    struct Visto {
        int prioridade;
        bool simples;
        std::uint32_t responsavel, nEspecies, nBens, periodoInit;
        const _RegPosicao* pEspecies;
        CMemorias* pMemorias;
        std::uint16_t datini;
    };
    std::optional<Visto> visto;
    // Runs inside Executa on this same thread, which is why it can observe the lowered priority.
    // It copies what it needs, since the listing object is valid for sure only during the call.
    observador_.Ao<CMABens>([&](const CMABens& b, bool simples) {
        visto = Visto{GetThreadPriority(GetCurrentThread()), simples, b.m_responsavel, b.m_nPosicoesEspecies,
                      b.m_nPosicoesBens, b.m_pesquisa.PERIODOINIT, b.m_pPosicoesEspecies, b.m_contexto.pMemorias,
                      b.m_parametros.datini};
        return true;
    });

    EXPECT_EQ(Executa(2), 1);

    ASSERT_TRUE(visto);
    EXPECT_EQ(visto->prioridade, THREAD_PRIORITY_LOWEST);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), antes);
    EXPECT_FALSE(visto->simples);
    EXPECT_EQ(visto->responsavel, 77u);
    EXPECT_EQ(visto->nEspecies, 3u);
    EXPECT_EQ(visto->nBens, 2u);
    EXPECT_EQ(visto->periodoInit, 7u);   // datinit as the client sent it
    // The same address means the listing works on the request's array. The request must therefore
    // keep it until the run is over.
    EXPECT_EQ(visto->pEspecies, gerador_.PosicoesEspecies().pElementos);
    EXPECT_EQ(visto->pMemorias, &gerador_.Memorias());
    EXPECT_EQ(visto->datini, 5u);        // parameters as sent, not converted

    EXPECT_STREQ(W().W22, "3, 12");
    EXPECT_STREQ(W().W11, "Empresa 2");
    EXPECT_STREQ(W().W21, "VO ,AD");
    EXPECT_STREQ(W().W3, "Cabecalho de te");
    EXPECT_EQ(W().W5, MaParaDma(1, 5));
    EXPECT_EQ(W().W6, MaParaDma(31, 6));
    EXPECT_EQ(W().W7, MaParaDma(1, 7));
    EXPECT_EQ(W().W8, MaParaDma(31, 8));
    const WORD nove = 9;
    EXPECT_EQ(W().W9, MaParaDma(DiasNoMes(&nove), 9));
    const double ufir = W().W10;
    EXPECT_EQ(ufir, 1.25);
    // Count E only; B and A stay.
    EXPECT_EQ(gerador_.Contagem(ContagemLista::Especies), 0u);
    EXPECT_EQ(gerador_.Contagem(ContagemLista::Bens), 2u);
    EXPECT_EQ(gerador_.Contagem(ContagemLista::Contas), 3u);
}

TEST_F(MetodoAcessoTeste, SpeciesListingTakesTheLongHeadingAndNoPeriod)
{
    Filiais({1}, {1});
    Parametros();
    std::vector<_RegPosicao> posicoes{{4}, {5}};
    gerador_.SetPosicoesEspecies(2, posicoes.data());
    // A mark in the cell, so that "not written" can be told from "written as 0". Report 3 leaves
    // the period cells alone and also keeps the species count.
    W().W5 = 123;
    std::uint32_t nEspecies = 0;
    observador_.Ao<CMAEspecie>([&](const CMAEspecie& e) {
        nEspecies = e.m_nPosicoesEspecies;
        return true;
    });

    EXPECT_EQ(Executa(3), 1);

    EXPECT_EQ(nEspecies, 2u);
    EXPECT_STREQ(W().W3, "Cabecalho de teste com mais de cinquenta caractere");
    EXPECT_STREQ(W().W22, "1");
    EXPECT_EQ(W().W5, 123u);   // no period for this report
    EXPECT_EQ(gerador_.Contagem(ContagemLista::Especies), 2u);
}

// The heading cells are filled before the report runs, so they can be checked although no handler
// is registered here and the runs answer 0. Which cells are filled depends on the number: 24 and
// 26 get only the branches and the calculation date, 29 and 37 the long heading without dates.
TEST_F(MetodoAcessoTeste, HeadingAndPeriodCellsPerReportNumber)
{
    Filiais({1}, {1});
    Parametros();
    // Used by report 19 alone in this table, whose W7 and W8 come from these two months (20 and
    // 21) and not from datinit and datfimt (7 and 8).
    parametros_.dcalde = 20;
    parametros_.dcalat = 21;
    DEF_DADOS_INFORMADOS dados{};
    // Report 32 takes its dates from here and not from the parameters: month 30 fills all five
    // date cells, as day 1 in W5 and W7 and as day 31 in W6, W8 and W9. Its branch, label and
    // heading cells stay empty.
    dados.dDataInicial = 30;
    gerador_.PassaDadosInformados(&dados);
    const WORD nove = 9;
    const std::uint16_t calculo = MaParaDma(DiasNoMes(&nove), 9);
    struct Caso {
        std::int16_t numero;
        const char* filiais;   // W22
        const char* rotulo;    // W21
        const char* cabeca;    // W3
        std::uint16_t w5, w6, w7, w8, w9;
    };
    const char* k15 = "Cabecalho de te";
    const char* k50 = "Cabecalho de teste com mais de cinquenta caractere";
    const Caso casos[] = {
        {13, "1", "VO ,AD", k15, MaParaDma(1, 5), MaParaDma(31, 6), MaParaDma(1, 7), MaParaDma(31, 8), calculo},
        {19, "1", "VO ,AD", k15, MaParaDma(1, 5), MaParaDma(31, 6), MaParaDma(1, 20), MaParaDma(31, 21), calculo},
        {24, "1", "", "", 0, 0, 0, 0, calculo},
        {26, "1", "", "", 0, 0, 0, 0, calculo},
        {29, "1", "VO ,AD", k50, 0, 0, 0, 0, 0},
        {32, "", "", "", MaParaDma(1, 30), MaParaDma(31, 30), MaParaDma(1, 30), MaParaDma(31, 30), MaParaDma(31, 30)},
        {37, "1", "VO ,AD", k50, 0, 0, 0, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        // Cleared for each row, or a cell filled by the previous report would pass for one written
        // by this one.
        W() = AreaTrabalho{};
        EXPECT_EQ(Executa(c.numero), 0);   // not built into this server yet
        EXPECT_STREQ(W().W22, c.filiais);
        EXPECT_STREQ(W().W21, c.rotulo);
        EXPECT_STREQ(W().W3, c.cabeca);
        EXPECT_EQ(W().W5, c.w5);
        EXPECT_EQ(W().W6, c.w6);
        EXPECT_EQ(W().W7, c.w7);
        EXPECT_EQ(W().W8, c.w8);
        EXPECT_EQ(W().W9, c.w9);
    }
}

// A number without a report is answered as a success: no heading cell is written, no error text is
// left and the species count keeps its value. The active filter text is the exception, written
// even for these numbers, as EveryRequestWritesTheActiveFilterWithTheListsThatExist checks.
TEST_F(MetodoAcessoTeste, NumbersOutsideTheTableSucceedWithNothingWritten)
{
    Filiais({1}, {1});
    Parametros();
    std::vector<_RegPosicao> posicoes{{4}};
    gerador_.SetPosicoesEspecies(1, posicoes.data());
    bool chamado = false;
    observador_.Ao<CMABens>([&](const CMABens&, bool) { return chamado = true; });
    for (std::int16_t n : {0, 1, 41, -3}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Executa(n), 1);
        EXPECT_FALSE(chamado);
        EXPECT_STREQ(W().W22, "");
        EXPECT_STREQ(W().W3, "");
        EXPECT_EQ(W().W5, 0u);
        EXPECT_STREQ(gerador_.Memorias().sMsgErro, "");
        EXPECT_EQ(gerador_.Contagem(ContagemLista::Especies), 1u);
    }
}

// A failed run is answered with 0, and the count its row names is zeroed just as after a printed
// one. The text depends on the number: with the same handler failing in the same way, report 2
// puts "Erro na função: 7" in front of the report's own message, while report 22 leaves the error
// number alone.
TEST_F(MetodoAcessoTeste, FailedRunsAndTheirErrorTexts)
{
    Filiais({1}, {1});
    Parametros();
    std::vector<_RegPosicao> posicoes{{4}};
    struct Caso {
        std::int16_t numero;
        const char* texto;
        std::optional<ContagemLista> zerada;
    };
    const Caso casos[] = {
        {2, "Erro na função: 7 \nfalha do relatório", ContagemLista::Especies},
        {22, "Erro na função: 7", ContagemLista::Especies},
        // The managerial ledger writes no error text of its own; its request's accounts are
        // still zeroed.
        {23, "", ContagemLista::Contas},
        // The composition leaves no text of its own when its servers cannot be reached.
        {27, "", ContagemLista::Gerencial},
        // The currency report sets no text when it cannot start; its lists are zeroed.
        {14, "", ContagemLista::Gerencial},
    };
    observador_.Ao<CMABens>([](const CMABens& b, bool) {
        nErroRelatorio = 7;
        std::strcpy(b.m_contexto.pMemorias->sMsgErro, "falha do relatório");
        return false;
    });
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        // Emptied before each run, so an expected empty text proves that this run wrote none.
        gerador_.Memorias().sMsgErro[0] = '\0';
        // Every count the table checks starts at 1, otherwise finding 0 after the run would prove
        // nothing.
        gerador_.SetPosicoesEspecies(1, posicoes.data());
        gerador_.SetRegistroPosicoes(1, posicoes.data());
        gerador_.SetRegistroPosicoesGerencial(1, posicoes.data());
        EXPECT_EQ(Executa(c.numero), 0);
        EXPECT_STREQ(gerador_.Memorias().sMsgErro, c.texto);
        if (c.zerada) {
            EXPECT_EQ(gerador_.Contagem(*c.zerada), 0u);
        }
    }
}

TEST_F(MetodoAcessoTeste, ReportTwoErrorTextIsBoundedByTheField)
{
    Filiais({1}, {1});
    observador_.Ao<CMABens>([](const CMABens& b, bool) {
        nErroRelatorio = 12345;
        // Fills the field up to its last byte, which is left for the terminator. The prefix with
        // the error number then cannot fit without cutting, and it is the end of the report's
        // message that must give way, not the prefix.
        std::memset(b.m_contexto.pMemorias->sMsgErro, 'x', sizeof b.m_contexto.pMemorias->sMsgErro - 1);
        return false;
    });
    EXPECT_EQ(Executa(2), 0);
    const std::string texto = gerador_.Memorias().sMsgErro;
    EXPECT_EQ(texto.size(), 255u);
    EXPECT_EQ(texto.rfind("Erro na função: 12345 \nxxx", 0), 0u);
}

TEST_F(MetodoAcessoTeste, UnreachableBranchServersEndTheRequest)
{
    // Comes before the failures are injected, because Filiais itself creates the branch access
    // server.
    Filiais({1}, {1});
    for (const CLSID* clsid : {&CLSID_QKCN_Filial, &CLSID_AcessoFiliais}) {
        HookGuard guarda;
        std::optional<int> codigo;
        platform::SetProcessEndHook([&](int c) { codigo = c; });
        com::InjectCreateFailure(*clsid, 1, E_FAIL);
        // Without its branch servers the request does not return an error: it ends the process
        // with code 1. Under the test's hook this arrives as a ProcessEnded exception, so the hook
        // can note the code and the test can go on.
        EXPECT_THROW(Executa(2), platform::ProcessEnded);
        EXPECT_EQ(codigo, 1);
    }
}

// ---- The report each number builds and what it receives -----------------------------------

template <class Relatorio, class Resultado>
void MetodoAcessoTeste::Observa(const char* classe, Resultado resposta)
{
    // The handler takes the run's name as text, the form Ao accepts for every report class, so
    // this single template serves them all. `classe` and `resposta` are copied into the handler,
    // which outlives this call.
    observador_.Ao<Relatorio>([this, classe, resposta](const Relatorio& r, std::string_view execucao) {
        Visto v = Captura(classe, r);
        v.execucao = NomeExecucao(execucao);
        vistos_.push_back(std::move(v));
        return resposta;
    });
}

void MetodoAcessoTeste::ObservaTodos()
{
    // The five classes answered with 1 and not with true are those whose integer answers
    // IntegerResultsOfTheRuns tries with other values.
    Observa<CMABens>("CMABens", true);
    Observa<CMAEspecie>("CMAEspecie", true);
    Observa<CMALocal>("CMALocal", true);
    Observa<CMAPlanta>("CMAPlanta", true);
    Observa<CMAAgr>("CMAAgr", true);
    Observa<CMAPlanoCP>("CMAPlanoCP", true);
    Observa<CMAPPlanoBemNivel>("CMAPPlanoBemNivel", 1);
    Observa<CMACompGerencial>("CMACompGerencial", true);
    Observa<CMAPlantaBemNivel>("CMAPlantaBemNivel", 1);
    Observa<CMARazao>("CMARazao", true);
    Observa<CCMAContaBemME>("CCMAContaBemME", 1);
    Observa<CMAFicha>("CMAFicha", true);
    Observa<CMADepreciacao>("CMADepreciacao", true);
    Observa<CMARazaoGerencial>("CMARazaoGerencial", true);
    Observa<CMAInventarioGer>("CMAInventarioGer", 1);
    Observa<CMAInventarioPlanta>("CMAInventarioPlanta", 1);
    Observa<CMAComposicao>("CMAComposicao", true);
    Observa<CMAContaQ>("CMAContaQ", true);
    Observa<CMALocalizacao>("CMALocalizacao", true);
    Observa<CMAGerencialConta>("CMAGerencialConta", true);
    Observa<CMAContaGerencial>("CMAContaGerencial", true);
    Observa<CMAResumoContaNivel>("CMAResumoContaNivel", true);
    Observa<CMAContabil>("CMAContabil", true);
    Observa<CMAListaGerencial>("CMAListaGerencial", true);
    Observa<CMAGerencialContabil>("CMAGerencialContabil", true);
    Observa<CMAContaCPContabil>("CMAContaCPContabil", true);
    Observa<CMAContaCPGerencial>("CMAContaCPGerencial", true);
    Observa<CMAMovBensLocal>("CMAMovBensLocal", true);
    Observa<CMAContaCalculo>("CMAContaCalculo", true);
    Observa<CMARltoBensContabilizadoPorConta>("CMARltoBensContabilizadoPorConta", true);
    Observa<CMAContabilDebito>("CMAContabilDebito", true);
}

// All report classes are observed at once, and each number of the table must then build exactly
// one of them, call the right run on it, hand over the right data and zero the right counts. The
// inputs set first all differ, so a value taken from the wrong field does not pass.
TEST_F(MetodoAcessoTeste, EachNumberBuildsItsReportWithWhatItsRowHandsOver)
{
    Filiais({1}, {1});
    LayoutComLinhaA();
    Parametros();
    parametros_.dcalde = 20;
    parametros_.dcalat = 21;
    parametros_.reldat = 3;
    parametros_.bemvto = 1;
    parametros_.bemtra = 1;
    parametros_.Nivel = 4;
    parametros_.iNivelG = 5;
    DCP_REL_PESQUISA pesquisa{};
    pesquisa.RESPONSAVEL = 77;
    pesquisa.ESPECIE = 12;
    // Report 19 must not hand this on: its PERIODOINI comes from dcalde, so 20 is expected there
    // and not 300.
    pesquisa.PERIODOINI = 300;
    pesquisa.PERIODOINIT = 1111;
    std::memset(pesquisa.PLAKETAS, 'P', sizeof pesquisa.PLAKETAS);   // no NUL: cut to 50
    std::memset(pesquisa.NOTA_FISCAL, 'N', sizeof pesquisa.NOTA_FISCAL);
    gerador_.SetParametrosPesquisa(&pesquisa);
    DEF_DADOS_INFORMADOS dados{};
    dados.dDataInicial = 30;
    dados.cCntb = 'S';
    gerador_.PassaDadosInformados(&dados);
    ObservaTodos();

    // The id lists of SetPonteiros, one per kind the reports read.
    using Ids = decltype(Visto::ids);
    // The digit is the kind passed to SetPonteiros. The ids start with the same digit, so a list
    // handed over under the wrong kind can be recognized by its content.
    const std::vector<std::uint32_t> ids1{11, 12}, ids3{31}, ids5{51, 52, 53}, ids7{71, 72};

    // Points to the record of the current row. The checks below hold it by reference and read it
    // only when called, after the loop has set it.
    const Visto* v = nullptr;
    // A function and not a value, since the lists are set again for each row and the address has
    // to be the one in force then. The count is written out because the run may already have
    // zeroed the request's own.
    const auto especies = [&] { return ListaVista{gerador_.PosicoesEspecies().pElementos, 3}; };
    const auto bens = [&] { return ListaVista{gerador_.PosicoesBens().pElementos, 2}; };
    const auto posicoesConta = [&] { return ListaVista{gerador_.PosicoesConta().pElementos, 2}; };
    const auto posicoesGerencial = [&] { return ListaVista{gerador_.PosicoesGerencial().pElementos, 2}; };
    const auto registrosConta = [&] { return ListaVista{gerador_.RegistrosConta().pElementos, 2}; };
    const void* interno = &gerador_.ParametrosInterno();
    const FlagsLinhaA flags{0, 1};
    const auto pesquisaCompleta = [&] {
        // A fatal assertion here leaves only this lambda, not the test. It keeps the lines below
        // from reading an empty optional.
        ASSERT_TRUE(v->pesquisa);
        // The unary plus passes a promoted copy: EXPECT_EQ holds no reference into the record, and
        // byte-sized fields are compared and printed as numbers.
        EXPECT_EQ(+v->pesquisa->ESPECIE, 12);
        EXPECT_EQ(+v->pesquisa->PERIODOINIT, 7);   // datinit as sent, not the search record's
        EXPECT_EQ(+v->pesquisa->PERIODOFIMT, 8);
        // Compared over the whole field: 50 characters followed by two NULs. The "s" suffix is
        // needed because a plain literal would end at its first NUL when turned into a string.
        // NOTA_FISCAL is cut in the same way, to 9 characters and a NUL.
        EXPECT_EQ(std::string(v->pesquisa->PLAKETAS, sizeof v->pesquisa->PLAKETAS), std::string(50, 'P') + "\0\0"s);
        EXPECT_EQ(std::string(v->pesquisa->NOTA_FISCAL, 10), std::string(9, 'N') + "\0"s);
    };
    const auto doisContextos = [&] { EXPECT_EQ(v->pMemoriasDados, &gerador_.Memorias()); };
    const auto copias = [&] {
        ASSERT_TRUE(v->copiaConta && v->copiaGerencial);
        EXPECT_EQ(v->copiaConta->size(), 2u);
        EXPECT_EQ(v->copiaGerencial->size(), 2u);
    };
    const auto curta = [&] {
        ASSERT_TRUE(v->pesquisaCurta);
        EXPECT_EQ(+v->pesquisaCurta->PERIODOINIT, 7);
        EXPECT_EQ(+v->pesquisaCurta->ESPECIE, 0);   // not part of the short search
        EXPECT_EQ(+v->pesquisaCurta->PLAKETAS[0], 0);
    };

    // One bit per count that a report can leave at 0: A for the accounts, G for the managerial
    // accounts, E for the species. The asset count has no bit, because no row of the table zeroes
    // it.
    enum : std::uint8_t { A = 1, G = 2, E = 4 };
    struct Caso {
        std::int16_t numero;
        const char* classe;
        const char* execucao;
        std::uint8_t zeradas;
        std::function<void()> confere;
    };
    const Caso casos[] = {
        {2, "CMABens", "Imprime", E, [&] {
             pesquisaCompleta();
             EXPECT_EQ(v->responsavel, 77u);
             EXPECT_EQ(v->especies, especies());
             EXPECT_EQ(v->bens, bens());
         }},
        {3, "CMAEspecie", "Imprime", 0, [&] { EXPECT_EQ(v->especies, especies()); }},
        {4, "CMALocal", "Imprime", 0, [&] { EXPECT_EQ(v->posicoesConta, posicoesConta()); }},
        {5, "CMAPlanta", "Imprime", 0, [&] { EXPECT_EQ(v->posicoesConta, posicoesConta()); }},
        {6, "CMAAgr", "Imprime", E, [&] {
             pesquisaCompleta();
             EXPECT_EQ(v->responsavel, 77u);
             EXPECT_EQ(v->bens, bens());
         }},
        {7, "CMAPlanoCP", "Imprime", 0, [&] { EXPECT_EQ(v->posicoesConta, posicoesConta()); }},
        {8, "CMAPPlanoBemNivel", "ImprimeContabil", A | G | E, [&] {
             doisContextos();
             pesquisaCompleta();
             EXPECT_EQ(v->responsavel, 77u);
             EXPECT_EQ(v->flagsA, flags);
             EXPECT_EQ(v->reldat, 3);
             EXPECT_EQ(v->bemtra, 1);
             EXPECT_EQ(v->dataCalculo, 9);   // as sent: a month number
             EXPECT_EQ(v->especies, especies());
             EXPECT_EQ(v->interno, interno);
             EXPECT_EQ(v->posicoes, posicoesConta());
             EXPECT_EQ(v->modo, 1);
         }},
        {9, "CMAPPlanoBemNivel", "ImprimeGerencial", A | G | E, [&] {
             // Reports 8 and 9 share the class. The number decides the run called, the value of
             // modo and whether the account or the managerial positions are handed over.
             EXPECT_EQ(v->posicoes, posicoesGerencial());
             EXPECT_EQ(v->modo, 2);
         }},
        {10, "CMACompGerencial", "Imprime", A | G, [&] {
             pesquisaCompleta();
             copias();
             EXPECT_EQ(v->reldat, 3);
             EXPECT_EQ(v->bemvto, 1);
             EXPECT_EQ(v->periodoInicialT, 7);
             EXPECT_EQ(v->periodoFinalT, 8);
             EXPECT_EQ(v->interno, interno);
         }},
        {11, "CMAPlantaBemNivel", "Imprime", A | E, [&] {
             doisContextos();
             pesquisaCompleta();
             EXPECT_EQ(v->responsavel, 77u);
             EXPECT_EQ(v->flagsA, flags);
             EXPECT_EQ(v->interno, interno);
             EXPECT_EQ(v->registrosConta, registrosConta());
             EXPECT_EQ(v->especies, especies());
             EXPECT_EQ(v->dataCalculo, 9);
             EXPECT_EQ(v->agrupa, 0);
             EXPECT_EQ(v->modo, 3);
         }},
        {12, "CMAPlantaBemNivel", "Imprime", A | E, [&] { EXPECT_EQ(v->modo, 4); }},
        {13, "CMARazao", "Imprime", A, [&] { EXPECT_EQ(v->registrosConta, registrosConta()); }},
        {14, "CCMAContaBemME", "Imprime", A | G | E, [&] {
             doisContextos();
             pesquisaCompleta();
             EXPECT_EQ(v->flagsA, flags);
             EXPECT_EQ(v->especies, especies());
             EXPECT_EQ(v->posicoesConta, posicoesConta());
             EXPECT_EQ(v->opcao, 1);
             EXPECT_EQ(v->interno, interno);
         }},
        {18, "CCMAContaBemME", "Imprime", A | G | E, [&] { EXPECT_EQ(v->opcao, 1); }},
        {19, "CMAFicha", "Imprime", E, [&] {
             EXPECT_EQ(v->flagsA, flags);
             ASSERT_TRUE(v->pesquisa);
             EXPECT_EQ(+v->pesquisa->PERIODOINI, 20);   // dcalde and dcalat as sent
             EXPECT_EQ(+v->pesquisa->PERIODOFIM, 21);
             EXPECT_EQ(v->especies, especies());
             EXPECT_EQ(v->bens, bens());
         }},
        {20, "CMADepreciacao", "Imprime(20)", A, [&] { EXPECT_EQ(v->registrosConta, registrosConta()); }},
        {21, "CMADepreciacao", "Imprime(21)", A, [] {}},
        {22, "CMABens", "ImprimeSimples", E, [&] {
             pesquisaCompleta();
             EXPECT_EQ(v->responsavel, 77u);
         }},
        {23, "CMARazaoGerencial", "Imprime", A, [&] { EXPECT_EQ(v->registrosConta, registrosConta()); }},
        {24, "CMAInventarioGer", "Imprime", A, [&] {
             EXPECT_EQ(v->flagsA, flags);
             EXPECT_EQ(v->registrosConta, registrosConta());
         }},
        {25, "CMAInventarioPlanta", "Imprime", A, [&] {
             EXPECT_EQ(v->porLocal, 0);
             EXPECT_EQ(v->flagsA, flags);
         }},
        {26, "CMAInventarioPlanta", "Imprime", A, [&] { EXPECT_EQ(v->porLocal, 1); }},
        {27, "CMAComposicao", "Imprime", A | G, [&] {
             doisContextos();
             pesquisaCompleta();
             curta();
             copias();
             EXPECT_EQ(v->periodoInicialT, 7);
             EXPECT_EQ(v->dataCalculo, 9);
             // Only the address can be compared: this class keeps the positions without a count,
             // so the recorded n is -1.
             EXPECT_EQ(v->posicoesConta->p, gerador_.PosicoesConta().pElementos);
             EXPECT_EQ(v->posicoesGerencial->p, gerador_.PosicoesGerencial().pElementos);
             EXPECT_EQ(v->interno, interno);
         }},
        {28, "CMAContaQ", "Imprime", A, [&] {
             doisContextos();
             curta();
             EXPECT_EQ(v->posicoesConta, posicoesConta());
             EXPECT_EQ(v->dataCalculo, 9);
             EXPECT_EQ(v->interno, interno);
         }},
        {29, "CMALocalizacao", "Imprime", 0, [&] { EXPECT_EQ(v->posicoesConta, posicoesConta()); }},
        {30, "CMAContaGerencial", "Imprime", A | G, [&] {
             doisContextos();
             curta();
             copias();
             EXPECT_EQ(v->nivel, 4);
             EXPECT_EQ(v->nivelG, 5);
             EXPECT_EQ(v->posicoesGerencial->p, gerador_.PosicoesGerencial().pElementos);
             EXPECT_EQ(v->interno, interno);
         }},
        {31, "CMAResumoContaNivel", "Imprime", A, [&] {
             EXPECT_EQ(v->nivel, 4);
             ASSERT_TRUE(v->copiaConta);
             EXPECT_EQ(v->copiaConta->size(), 2u);
             EXPECT_EQ(v->interno, interno);
         }},
        {32, "CMAContabil", "Imprime", 0, [&] {
             doisContextos();
             // The typed data arrive because their start month is 30. With 0 there the report
             // would get an empty record, as ReportThirtyTwoTakesTheTypedDataOnlyWithAStartMonth
             // shows.
             EXPECT_EQ(+v->dados->cCntb, 'S');
         }},
        {33, "CMAListaGerencial", "Imprime", 0, [&] { EXPECT_EQ(v->ids, (Ids{{"gerencial", ids3}})); }},
        {34, "CMAGerencialContabil", "Imprime", 0, [&] { EXPECT_EQ(v->ids, (Ids{{"gerencial", ids3}})); }},
        {35, "CMAContaCPContabil", "Imprime", 0, [&] { EXPECT_EQ(v->ids, (Ids{{"contas", ids1}})); }},
        {36, "CMAContaCPGerencial", "Imprime", 0, [&] {
             EXPECT_EQ(v->ids, (Ids{{"patrimonial", ids1}, {"gerencial1", ids5}, {"gerencial2", ids3}}));
         }},
        {37, "CMAMovBensLocal", "Imprime", 0, [&] { EXPECT_EQ(v->ids, (Ids{{"ids", ids7}})); }},
        {38, "CMAContaCalculo", "Imprime", 0, [&] {
             EXPECT_EQ(v->ids, (Ids{{"contas", ids1}}));
             EXPECT_EQ(v->dataCalculo, 9);
         }},
        {39, "CMARltoBensContabilizadoPorConta", "Imprime", 0, [&] {
             EXPECT_EQ(v->dataCalculo, 9);   // the calculation month
         }},
        {40, "CMAContabilDebito", "Imprime", 0, [&] {
             doisContextos();
             EXPECT_EQ(v->interno, interno);
             EXPECT_EQ(+v->dados->dDataInicial, 30);
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        // Sets the counts again, since the row before may have left some at 0 and the report would
        // then receive no lists.
        Listas();
        for (auto [tipo, ids] : {std::pair{1, ids1}, {3, ids3}, {5, ids5}, {7, ids7}})
            gerador_.SetPonteiros(static_cast<std::uint8_t>(tipo), static_cast<std::uint32_t>(ids.size()), ids.data());
        vistos_.clear();
        EXPECT_EQ(Executa(c.numero), 1);
        // Fatal, because front() below needs an element. Exactly one entry also means that no
        // second report was run for the number.
        ASSERT_EQ(vistos_.size(), 1u);
        v = &vistos_.front();
        EXPECT_EQ(v->classe, c.classe);
        EXPECT_EQ(v->execucao, c.execucao);
        EXPECT_EQ(v->pMemorias, &gerador_.Memorias());
        // Empty for a class that keeps no parameters of its own.
        if (v->datini) {
            EXPECT_EQ(*v->datini, 5);   // the parameters as sent, not converted
        }
        c.confere();
        // the counts the row names are 0 after the run; the others and count B stay
        EXPECT_EQ(gerador_.Contagem(ContagemLista::Contas), (c.zeradas & A) ? 0u : 2u);
        EXPECT_EQ(gerador_.Contagem(ContagemLista::Gerencial), (c.zeradas & G) ? 0u : 2u);
        EXPECT_EQ(gerador_.Contagem(ContagemLista::Especies), (c.zeradas & E) ? 0u : 3u);
        EXPECT_EQ(gerador_.Contagem(ContagemLista::Bens), 2u);
    }
}

// For reports 8 and 9 Agrupa chooses another run of the same class and leaves modo as it was. For
// report 12 the run stays the same and the flag is handed to the object instead.
TEST_F(MetodoAcessoTeste, ChartAndPlantLevelRunsFollowAgrupa)
{
    Filiais({1}, {1});
    Parametros();
    ObservaTodos();
    struct Caso {
        std::int16_t numero;
        std::uint8_t agrupa;
        const char* execucao;
        std::int32_t modo;
        bool gerencial;   // managerial positions handed over instead of account positions
    };
    const Caso casos[] = {
        {8, 0, "ImprimeContabil", 1, false},
        {8, 1, "ImprimeContabilAgrupado", 1, false},
        {9, 0, "ImprimeGerencial", 2, true},
        {9, 1, "ImprimeGerencialAgrupado", 2, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.execucao);
        Listas();
        parametros_.Agrupa = c.agrupa;
        vistos_.clear();
        // Taken before the run, and only its address is compared afterwards: the run zeroes these
        // counts, so the expected 2 is written out below.
        const auto esperadas = c.gerencial ? gerador_.PosicoesGerencial() : gerador_.PosicoesConta();
        EXPECT_EQ(Executa(c.numero), 1);
        ASSERT_EQ(vistos_.size(), 1u);
        EXPECT_EQ(vistos_[0].execucao, c.execucao);
        EXPECT_EQ(vistos_[0].modo, c.modo);
        EXPECT_EQ(vistos_[0].posicoes, (ListaVista{esperadas.pElementos, 2}));
    }
    parametros_.Agrupa = 1;
    vistos_.clear();
    EXPECT_EQ(Executa(12), 1);
    ASSERT_EQ(vistos_.size(), 1u);
    EXPECT_EQ(vistos_[0].agrupa, 1);
}

// composicao_conta selects the class: 1 gives CMAGerencialConta, 0 gives CMAContaGerencial. Both
// receive copies of the records that equal the originals except for a negative taxa, which arrives
// as 0: -1.5 and -0.01 become 0, while 2.5 is kept.
TEST_F(MetodoAcessoTeste, ReportThirtyChoosesItsClassAndCopiesTheRecordsFieldByField)
{
    Filiais({1}, {1});
    Parametros();
    ObservaTodos();
    contas_[0].ATRIBUTOS = 9;
    contas_[0].PosicaoCP = 41;
    contas_[0].taxa = -1.5f;
    std::strcpy(reinterpret_cast<char*>(contas_[0].Codigo), "1.01");
    std::memset(contas_[0].Nome, 'n', sizeof contas_[0].Nome);   // fills its field, no NUL
    std::strcpy(reinterpret_cast<char*>(contas_[0].CodigoProprio), "CP-1");
    contas_[1].taxa = 2.5f;
    gerenciais_[0].taxa = -0.01f;
    std::strcpy(reinterpret_cast<char*>(gerenciais_[0].Classificacao), "01.002");

    for (const auto& [composicao, classe] :
         {std::pair{std::uint8_t{1}, "CMAGerencialConta"}, std::pair{std::uint8_t{0}, "CMAContaGerencial"}}) {
        SCOPED_TRACE(classe);
        Listas();
        parametros_.composicao_conta = composicao;
        vistos_.clear();
        EXPECT_EQ(Executa(30), 1);
        ASSERT_EQ(vistos_.size(), 1u);
        const Visto& v = vistos_[0];
        EXPECT_EQ(v.classe, classe);
        ASSERT_TRUE(v.copiaConta && v.copiaGerencial);
        ASSERT_EQ(v.copiaConta->size(), 2u);
        const DCP_REL_REGISTRO_CONTA& conta = (*v.copiaConta)[0];
        EXPECT_EQ(+conta.ATRIBUTOS, 9u);
        EXPECT_EQ(+conta.PosicaoCP, 41u);
        EXPECT_EQ(+conta.taxa, 0.0f);
        EXPECT_EQ(TextoEm(conta.Codigo, 0, sizeof conta.Codigo), "1.01");
        // Read by length and not as a C string, because a name that fills its field has no
        // terminator and must arrive whole.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(conta.Nome), sizeof conta.Nome),
                  std::string(sizeof conta.Nome, 'n'));
        EXPECT_EQ(TextoEm(conta.CodigoProprio, 0, sizeof conta.CodigoProprio), "CP-1");
        EXPECT_EQ(+(*v.copiaConta)[1].taxa, 2.5f);
        ASSERT_EQ(v.copiaGerencial->size(), 2u);
        EXPECT_EQ(+(*v.copiaGerencial)[0].taxa, 0.0f);
        EXPECT_EQ(TextoEm((*v.copiaGerencial)[0].Classificacao, 0, 32), "01.002");
        // the copies are the report's own
        EXPECT_NE(v.copiaConta->data(), gerador_.RegistrosConta().pElementos);
    }

    // A later request that set no lists again: counts A and G are 0, so no positions and
    // empty copies, though the request's arrays are still there.
    vistos_.clear();
    EXPECT_EQ(Executa(30), 1);
    ASSERT_EQ(vistos_.size(), 1u);
    // Shows that it is the count and not the pointer that says whether a list exists. The array of
    // the earlier request is still reachable, yet the report must get a null pointer.
    EXPECT_NE(gerador_.PosicoesConta().pElementos, nullptr);
    EXPECT_EQ(vistos_[0].posicoesConta->p, nullptr);
    EXPECT_EQ(vistos_[0].posicoesGerencial->p, nullptr);
    EXPECT_TRUE(vistos_[0].copiaConta->empty());
    EXPECT_TRUE(vistos_[0].copiaGerencial->empty());
}

// dDataInicial decides for the whole record. With 0 the final month and cCntb are withheld as well
// and the report sees a zeroed record; with 30 it gets all that was typed, and W5 becomes day 1 of
// that month.
TEST_F(MetodoAcessoTeste, ReportThirtyTwoTakesTheTypedDataOnlyWithAStartMonth)
{
    Filiais({1}, {1});
    ObservaTodos();
    for (const std::uint16_t inicio : {std::uint16_t{0}, std::uint16_t{30}}) {
        SCOPED_TRACE(inicio);
        DEF_DADOS_INFORMADOS dados{};
        dados.dDataInicial = inicio;
        dados.dDataFinal = 31;
        dados.cCntb = 'S';
        gerador_.PassaDadosInformados(&dados);
        W() = AreaTrabalho{};
        vistos_.clear();
        EXPECT_EQ(Executa(32), 1);
        ASSERT_EQ(vistos_.size(), 1u);
        ASSERT_TRUE(vistos_[0].dados);
        const DEF_DADOS_INFORMADOS vistos = *vistos_[0].dados;
        const DEF_DADOS_INFORMADOS esperados = inicio ? dados : DEF_DADOS_INFORMADOS{};
        EXPECT_EQ(std::memcmp(&vistos, &esperados, sizeof vistos), 0);
        EXPECT_EQ(W().W5, inicio ? MaParaDma(1, inicio) : 0);
    }
}

// What counts as printed differs by report. For 11 and 12 only an answer of exactly 1 does, so 2
// and 100045 become 0. For the other numbers in the table any non-zero answer does, -1 included.
// Executa always reduces it to 1 or 0.
TEST_F(MetodoAcessoTeste, IntegerResultsOfTheRuns)
{
    Filiais({1}, {1});
    struct Caso {
        std::int16_t numero;
        std::int32_t resultado;   // what the run answers
        std::int32_t esperado;    // what Executa answers
    };
    const Caso casos[] = {
        {11, 1, 1}, {11, 0, 0}, {12, 100045, 0}, {12, 2, 0},   // only 1 is printed
        {8, 2, 1}, {9, 0, 0},                                  // non-zero is printed
        {15, -1, 1}, {16, 0, 0}, {24, 5, 1}, {25, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.numero << " answering " << c.resultado);
        // All five classes get the row's answer, so the table need not say which class a number
        // builds. Each call replaces the handler of the row before.
        Observa<CMAPlantaBemNivel>("CMAPlantaBemNivel", c.resultado);
        Observa<CMAPPlanoBemNivel>("CMAPPlanoBemNivel", c.resultado);
        Observa<CCMAContaBemME>("CCMAContaBemME", c.resultado);
        Observa<CMAInventarioGer>("CMAInventarioGer", c.resultado);
        Observa<CMAInventarioPlanta>("CMAInventarioPlanta", c.resultado);
        EXPECT_EQ(Executa(c.numero), c.esperado);
    }
}

TEST_F(MetodoAcessoTeste, EveryRequestWritesTheActiveFilterWithTheListsThatExist)
{
    // Account id 2 has code 101. It is the first element of posicoesConta_ and the only one passed
    // below, so it is the account the filter text must name.
    Sql("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, IdParceiro, Classificacao, Codigo, Descricao, Tipo, "
        "ChaveCurta, Indicadores) VALUES ('C', 2, 0, 0, '1.01', '101', 'Terrenos', 'A', '', '')");
    Filiais({1}, {1});
    Parametros();
    gerador_.Contexto().nColunas = 500;
    for (const std::int16_t numero : {std::int16_t{1}, std::int16_t{41}, std::int16_t{3}}) {
        SCOPED_TRACE(numero);
        // Old text that the run has to replace: the check below wants the new filter at the very
        // start of the field.
        std::strcpy(gerador_.Memorias().sFiltroAtivo, "texto antigo");
        gerador_.SetRegistroPosicoes(1, posicoesConta_.data());
        // The answer is not checked, since the filter must be written whatever the run gives:
        // numbers 1 and 41 select no report, and 3 runs without a handler.
        Executa(numero);
        const std::string filtro = gerador_.Memorias().sFiltroAtivo;
        EXPECT_EQ(filtro.rfind("Filtro =Tipo Valor - Valor Original, Adição, ; ", 0), 0u) << filtro;
        EXPECT_NE(filtro.find("Cta Contábil:   101; "), std::string::npos) << filtro;
        // no managerial list was given
        EXPECT_EQ(filtro.find("Cta Gerencial"), std::string::npos) << filtro;
    }
}

TEST_F(MetodoAcessoTeste, ManagerialListsOfDifferentLengthsAreDescribedWithinTheShorter)
{
    // The two managerial lists share one count in the describer: the later call set count G
    // to 3 while the positions array holds 1 id.
    Filiais({1}, {1});
    Parametros();
    gerador_.Contexto().nColunas = 500;
    gerador_.SetRegistroPosicoesGerencial(1, posicoesGerencial_.data());
    std::vector<DCP_REL_REGISTRO_CONTA> registros(3);
    gerador_.SetRegistroGerencial(3, registros.data());
    // Makes sure the two lengths really differ, 1 position against a count of 3. The describer has
    // to stop at the single position even though the shared count says 3.
    ASSERT_EQ(gerador_.Contagem(ContagemLista::Gerencial), 3u);

    EXPECT_EQ(Executa(1), 1);
    const std::string filtro = gerador_.Memorias().sFiltroAtivo;
    EXPECT_NE(filtro.find("Cta Gerencial: "), std::string::npos) << filtro;
}

// The same answer of 100045 that Executa turns into 0, now through ImprimirRelatorio: the call
// itself succeeds with S_OK, and it is the output value that says the report was not printed.
TEST_F(MetodoAcessoTeste, ThroughTheRoadAFailedRunAnswersNotPrinted)
{
    GravaValor("SOFTWARE\\QK Sistemas", "Relatorios", pastaLayout_.path().string());
    WriteFile(pastaLayout_ / "CPTEST.rel", "*p|66|132|r|p\n" + LinhaC());
    Filiais({1}, {1});
    // Passes the fixture's observer into the road's services, so that the dispatcher used inside
    // ImprimirRelatorio meets the same handlers as in the direct tests.
    gerador_.DefineServicosRoteiro(CriaServicosRoteiroPadrao(&observador_));
    DEF_PARAMETROS_DIALOGO dialogo{};
    std::strcpy(dialogo.sEmpresa, kEmpresa);
    dialogo.hUsuario = kUsuario;
    struct Caso {
        std::int16_t numero;
        std::function<void()> prepara;
        const char* texto;
        std::size_t nVistos;   // runs of an observed report class
    };
    const Caso casos[] = {
        {11, [this] { Observa<CMAPlantaBemNivel>("CMAPlantaBemNivel", 100045); }, nullptr, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        c.prepara();
        vistos_.clear();
        DEF_RELATORIOS relatorio{};
        relatorio.hMetodoAcesso = c.numero;
        std::strcpy(relatorio.sNomeArquivoADR, "CPTEST.rel");
        std::memcpy(relatorio.sNomeMetodo, "TST1", 4);
        // Neither of the two possible answers, so the 0 checked below must have been written by
        // the call.
        std::int32_t impresso = -7;
        char texto[CZTCPGerador::TAM_MSG_ERRO]{};
        EXPECT_EQ(gerador_.ImprimirRelatorio(&dialogo, &relatorio, &impresso, texto), S_OK);
        EXPECT_EQ(impresso, 0);
        // A null text in the row means that the message is not part of the check.
        if (c.texto) {
            EXPECT_STREQ(texto, c.texto);
        }
        EXPECT_EQ(vistos_.size(), c.nVistos);
    }
}

// ---- What the three chart and plant level reports let go of -----------------------------

// A properties server whose last release is written in a log.
class PropriedadesContadas final : public IServidorPropriedades {
public:
    // The count starts at 0 and the object belongs to the test, so Release logs but does not
    // delete. A report must take a reference and give it back for the log line to appear. The
    // rates and index servers below work in the same way.
    PropriedadesContadas(std::vector<std::string>& diario, std::string nome) : diario_(diario), nome_(std::move(nome)) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++ref_; }
    ULONG Release() override
    {
        if (--ref_ == 0)
            diario_.push_back("Release " + nome_);
        return ref_;
    }
    // The methods of the interface do nothing but answer E_NOTIMPL, since these tests destroy
    // reports without having run them.
    HRESULT Abre(BSTR, WORD, LONG) override { return E_NOTIMPL; }
    HRESULT LeMesProcessamento(DWORD*) override { return E_NOTIMPL; }
    HRESULT LePropriedades(RegPropriedades*) override { return E_NOTIMPL; }
    HRESULT Fecha() override { return E_NOTIMPL; }

private:
    std::vector<std::string>& diario_;
    std::string nome_;
    ULONG ref_ = 0;
};

// A special rates server whose last release is written in a log.
class TaxasContado final : public ITaxasEspeciais {
public:
    TaxasContado(std::vector<std::string>& diario, std::string nome) : diario_(diario), nome_(std::move(nome)) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++ref_; }
    ULONG Release() override
    {
        if (--ref_ == 0)
            diario_.push_back("Release " + nome_);
        return ref_;
    }
    HRESULT Inicia() override { return E_NOTIMPL; }
    HRESULT Fecha() override { return E_NOTIMPL; }
    HRESULT Abre(BSTR, WORD) override { return E_NOTIMPL; }
    HRESULT LeIdsMovimentos(DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT LeMovimento(DWORD, RegMovimentoBem*) override { return E_NOTIMPL; }
    HRESULT QuantidadeTaxas(DWORD*) override { return E_NOTIMPL; }
    HRESULT QuantidadeMovimentos(WORD, WORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT LeTaxas(DWORD, RegTaxaEspecial*) override { return E_NOTIMPL; }

private:
    std::vector<std::string>& diario_;
    std::string nome_;
    ULONG ref_ = 0;
};

// A currency index server whose last release is written in a log.
class IndicesContado final : public IIndicesMoeda {
public:
    IndicesContado(std::vector<std::string>& diario, std::string nome) : diario_(diario), nome_(std::move(nome)) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++ref_; }
    ULONG Release() override
    {
        if (--ref_ == 0)
            diario_.push_back("Release " + nome_);
        return ref_;
    }
    HRESULT SelecionaIndice(BSTR) override { return E_NOTIMPL; }
    HRESULT PrimeiroDia(WORD*) override { return E_NOTIMPL; }
    HRESULT LeValor(CY*) override { return E_NOTIMPL; }
    HRESULT LeIndicePeriodo(WORD, WORD, RegIndiceMes*) override { return E_NOTIMPL; }
    HRESULT ExisteIndice(BSTR, DWORD*) override { return E_NOTIMPL; }
    HRESULT Posiciona(LONG, DWORD*) override { return E_NOTIMPL; }

private:
    std::vector<std::string>& diario_;
    std::string nome_;
    ULONG ref_ = 0;
};

// A PIS/COFINS listing whose deletion (through the base's virtual destructor) is logged.
class SpedContado final : public CCPSpedPisCofins {
public:
    explicit SpedContado(std::vector<std::string>& diario) : diario_(diario) {}
    // Logged when a base pointer deletes the object, which shows that the report really owns the
    // listing it was given.
    ~SpedContado() override { diario_.push_back("~CCPSpedPisCofins"); }

private:
    std::vector<std::string>& diario_;
};

class DestrutoresNiveis : public ::testing::Test {
protected:
    // A loader whose deletion is logged.
    std::unique_ptr<CCargaBens> CargaContada()
    {
        auto carga = std::make_unique<CCargaBens>();
        // The hook runs when the loader is destroyed and writes to the fixture's log, so a report
        // holding this loader must be reset before the test ends.
        carga->ganchoDestrutor = [this](const CCargaBens&) { diario_.push_back("~CCargaBens"); };
        return carga;
    }

    // One log for all objects of a test, so that it records the order of the releases and not just
    // that they happened.
    std::vector<std::string> diario_;
};

TEST_F(DestrutoresNiveis, ChartLevelReportDeletesWhatItsPointersHoldAfterReleasingItsServers)
{
    // Declared before the report, so it is still alive when the report releases it. `estado` gives
    // access to the report's members and must not be used after relatorio.reset().
    TaxasContado taxas(diario_, "taxas");
    auto relatorio = std::make_unique<CMAPPlanoBemNivel>();
    EstadoTestePlanoBemNivel estado(*relatorio);
    estado.m_pCargaBens = CargaContada();
    estado.m_txEspecial.m_pServidorTaxas = com::ComPtr<ITaxasEspeciais>(&taxas);
    estado.m_pSpedPisCofins = std::make_unique<SpedContado>(diario_);
    estado.m_pListaMovimentos = std::make_unique<CListaMovimentos>();
    estado.m_pListaMovimentos->AoFechar([this] { diario_.push_back("Fecha"); });
    relatorio.reset();
    // The order is part of the check: the loader goes first, then the rates server, then the
    // listing, and the movement list is closed last.
    EXPECT_EQ(diario_, (std::vector<std::string>{"~CCargaBens", "Release taxas", "~CCPSpedPisCofins", "Fecha"}));

    diario_.clear();
    std::make_unique<CMAPPlanoBemNivel>().reset();   // nothing set: nothing deleted
    EXPECT_TRUE(diario_.empty());
}

TEST_F(DestrutoresNiveis, PlantLevelReportDeletesItsLoaderAndReleasesItsServer)
{
    PropriedadesContadas servidor(diario_, "servidor");
    auto relatorio = std::make_unique<CMAPlantaBemNivel>();
    EstadoTestePlantaBemNivel estado(*relatorio);
    estado.m_pCargaBens = CargaContada();
    // The report's server holder takes the reference here. The log must then show the loader
    // deleted before this server is let go.
    estado.m_servidores.Segura<servidores::Servidor::Propriedades>(com::ComPtr<IServidorPropriedades>(&servidor));
    relatorio.reset();
    EXPECT_EQ(diario_, (std::vector<std::string>{"~CCargaBens", "Release servidor"}));
}

TEST_F(DestrutoresNiveis, ForeignCurrencyReportReleasesEachOfItsSixServersThatIsSet)
{
    // Declared before the report and therefore destroyed after it, so the servers outlive the
    // references the report holds. They are kept through unique_ptr because the vector may move
    // its elements as it grows, while the servers' addresses must not change.
    std::vector<std::unique_ptr<IndicesContado>> objetos;
    auto relatorio = std::make_unique<CCMAContaBemME>();
    // Server 0 is the conversion index's, 1 to 5 the currency slots': 0, 2, 4 set.
    for (std::size_t i = 0; i <= CCMAContaBemME::MOEDAS; i += 2) {
        objetos.push_back(std::make_unique<IndicesContado>(diario_, std::to_string(i)));
        EstadoTesteContaBemME estado(*relatorio);
        estado.m_indices[i].Segura<servidores::Servidor::IndicesMoeda>(com::ComPtr<IIndicesMoeda>(objetos.back().get()));
    }
    relatorio.reset();
    // One line for each server that was set, in ascending order of the slots. The empty slots
    // between them must add nothing.
    EXPECT_EQ(diario_, (std::vector<std::string>{"Release 0", "Release 2", "Release 4"}));
}

}   // namespace
}   // namespace qk::test
