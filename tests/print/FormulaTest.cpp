/*
 * Exercises the formula evaluator through its three kinds of text: arithmetic (0), conditions (1)
 * and sums of identifiers (2). FormulaTest links a CMemorias holding known variables to a
 * CFormula; an evaluation leaves a type and an address, which Renderiza and Le turn into something
 * comparable. Results can be cached by code, read back with '#', or fed in through a short
 * reference list with '['. FormulaLojaTest adds a COM formula store whose behaviour and counters
 * live in the global loja, so each of its tests starts by resetting that. The last tests
 * concentrate on result addresses that later evaluations may invalidate.
 */
#include "idl/formulas/IZTCPFormulas.h"
#include "ZTCPGeradorS/print/Formula.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Com.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Copies the value out instead of casting the pointer, so neither alignment nor aliasing matters.
// The address must not be null and must have sizeof(T) readable bytes.
template <typename T>
T Le(const void* endereco)
{
    T valor{};
    std::memcpy(&valor, endereco, sizeof valor);
    return valor;
}

// A result as text, by its type, so that table rows can say what they expect.
std::string Renderiza(TipoVariavel tipo, const void* endereco)
{
    // An evaluator without a result gives a null address; a visible word makes that a readable
    // mismatch instead of a crash.
    if (!endereco)
        return "<null>";
    char texto[64] = {};
    switch (tipo) {
    case TV_INTEIRO: std::snprintf(texto, sizeof texto, "%u", Le<WORD>(endereco)); break;
    case TV_INTEIRO32: std::snprintf(texto, sizeof texto, "%d", Le<std::int32_t>(endereco)); break;
    // Ten significant digits hide the binary tail: the double nearest 1.005 prints as 1.005. Tests
    // that care about the exact value use ResultadoDouble instead.
    case TV_DOUBLE: std::snprintf(texto, sizeof texto, "%.10g", Le<double>(endereco)); break;
    // A cleared character becomes a string of one zero byte, which is not equal to an empty text.
    case TV_CARACTER: return std::string(1, Le<char>(endereco));
    case TV_TEXTO: return static_cast<const char*>(endereco);
    case TV_DMA: {
        // The number is copied to a local first because the converter takes a pointer to a WORD,
        // and the result address is untyped.
        const WORD dia = Le<WORD>(endereco);
        DiaParaTexto(&dia, texto);
        break;
    }
    case TV_MA: {
        const WORD mes = Le<WORD>(endereco);
        CompetenciaParaTexto(&mes, texto);
        break;
    }
    // A type without a case of its own shows its number, so a wrong type is visible in the failure
    // text.
    default: std::snprintf(texto, sizeof texto, "type %d", tipo); break;
    }
    return texto;
}

// ---- A formula store serving records from a table ----

struct EstadoLoja {
    // Keyed by formula code; a code absent from the map is what the store reports as not found.
    std::map<WORD, LEE_ZTEFFORMULA> formulas;
    // The store can fail in two ways, through the retorno output or through the HRESULT of the
    // call. They are set separately because the evaluator has to notice both.
    std::int16_t retornoInicializa = 0;
    std::int16_t retornoAbrir = 0;
    HRESULT hrInicializa = S_OK;
    HRESULT hrLerFormula = S_OK;
    int inicializa = 0;
    int abrir = 0;
    int fechar = 0;
    // Store objects currently alive: up in the constructor, down in the destructor, so a leaked or
    // doubled reference shows up as a wrong count.
    int vivos = 0;
    std::string empresa;
};
// The evaluator creates its store through COM, so a test has no pointer to the object. Sharing the
// state globally lets a test prepare records and failures beforehand and read the counters after
// the object is gone.
EstadoLoja loja;

// Serves the two-step read the evaluator uses: LerFormula selects a record by code, then
// RecuperarEstrutura copies it out.
class LojaFalsa : public qk::com::ComObject<LojaFalsa, IZTCPFormulas> {
public:
    LojaFalsa() { ++loja.vivos; }
    ~LojaFalsa() override { --loja.vivos; }

    HRESULT Inicializa(int16_t* retorno, BSTR lpEmpresa, uint16_t, signed char) override
    {
        ++loja.inicializa;
        // Keeps the raw bytes of the name, so that a test can check its encoding as well as its
        // letters.
        loja.empresa = qk::BstrBytes(lpEmpresa);
        *retorno = loja.retornoInicializa;
        return loja.hrInicializa;
    }
    HRESULT Abrir(int16_t* retorno, uint32_t* ret_erro) override
    {
        ++loja.abrir;
        *retorno = loja.retornoAbrir;
        *ret_erro = 0;
        return S_OK;
    }
    HRESULT Fechar(int16_t* retorno, uint32_t* ret_erro) override
    {
        ++loja.fechar;
        *retorno = 0;
        *ret_erro = 0;
        return S_OK;
    }
    HRESULT LerFormula(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA_Pes1* chave) override
    {
        *ret_erro = 0;
        // A missing code is reported as 1000 in retorno while the HRESULT stays a success. The
        // selected record is left alone in that case, so a caller that ignored retorno would be
        // handed the previous formula.
        const auto it = loja.formulas.find(chave->codfor);
        *retorno = it == loja.formulas.end() ? 1000 : 0;
        if (it != loja.formulas.end())
            atual_ = it->second;
        return loja.hrLerFormula;
    }
    // Before any successful LerFormula this hands out a zeroed record.
    HRESULT RecuperarEstrutura(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA* estrutura) override
    {
        *retorno = 0;
        *ret_erro = 0;
        *estrutura = atual_;
        return S_OK;
    }
    // From here on the interface is filled in with calls that fail and leave their outputs
    // untouched; an evaluator path that came to depend on one would need a real body here.
    HRESULT SetarEstrutura(int16_t*, uint32_t*, LEE_ZTEFFORMULA*) override { return E_NOTIMPL; }
    HRESULT GravarNovo(int16_t*, uint32_t*) override { return E_NOTIMPL; }
    HRESULT Gravar(int16_t*, uint32_t*) override { return E_NOTIMPL; }
    HRESULT Excluir(int16_t*, uint32_t*) override { return E_NOTIMPL; }
    HRESULT MoverPrimeiro(int16_t*, uint32_t*) override { return E_NOTIMPL; }
    HRESULT MoverUltimo(int16_t*, uint32_t*) override { return E_NOTIMPL; }
    HRESULT MoverProximo(int16_t*, uint32_t*) override { return E_NOTIMPL; }
    HRESULT MoverAnterior(int16_t*, uint32_t*) override { return E_NOTIMPL; }
    HRESULT UltimoCodigo(int16_t*, uint32_t*, int16_t*) override { return E_NOTIMPL; }
    HRESULT GetNumeroRegistros(int16_t*, uint32_t*, int32_t*) override { return E_NOTIMPL; }
    HRESULT LerPosicao(int16_t*, uint32_t*, int32_t) override { return E_NOTIMPL; }
    HRESULT SelecionaRegistros(int16_t*, uint32_t*, LEE_ZTEFFORMULA_Pes1*, LEE_ZTEFFORMULA_Pes1*) override
    {
        return E_NOTIMPL;
    }
    HRESULT LeFormulaSelecionada(int16_t*, uint32_t*, LEE_ZTEFFORMULA*) override { return E_NOTIMPL; }

private:
    LEE_ZTEFFORMULA atual_{};
};

LEE_ZTEFFORMULA Registro(WORD codigo, std::uint8_t tpform, std::uint16_t ndecim, const char* texto,
                         std::uint8_t tpresu = 0)
{
    // Zeroing first gives the fields not set below a known value.
    LEE_ZTEFFORMULA r{};
    r.codfor = codigo;
    r.tpform = tpform;
    r.ndecim = ndecim;
    r.tpresu = tpresu;
    // A text longer than the field is cut and still terminated. The test that needs an
    // unterminated field therefore has to fill it by hand.
    std::snprintf(r.formul, sizeof r.formul, "%s", texto);
    return r;
}

// ---- Fixture: a variable memory with known values and an evaluator looking into it ----

class FormulaTest : public ::testing::Test {
public:
    // Value of the guard bytes placed behind the message buffer.
    static constexpr char kCanario = 0x5A;

    void SetUp() override
    {
        // Must come before the Define calls: the 5001 group is not found until the accumulators
        // are allocated.
        mem.AlocaAcumuladores();
        // The evaluator works on this memory itself, not on a snapshot, so the values defined
        // below are seen by later evaluations.
        formula.DefineMemorias(&mem);
        // Values are chosen to tell behaviours apart: 1.005 changes when rounded to two decimals,
        // 1.9 changes when cut to its whole part, and -1 would be huge if read as unsigned.
        Define<double>(5001, 1.005);
        Define<double>(5002, 2.004);
        Define<double>(5003, 1.9);
        Define<WORD>(1035, 10);
        Define<std::int32_t>(1048, 7);
        Define<std::int32_t>(1406, -1);
        Define<float>(303, 1.5f);
        // CY counts ten-thousandths, so 123456 stands for 12.3456.
        CY moeda{};
        moeda.int64 = 123456;   // 12.3456
        Define<CY>(1535, moeda);
        Define<WORD>(52, TextoParaDia("15/03/2024"));
        Define<WORD>(2190, TextoParaCompetencia("03/2024"));
        Define<char>(2158, 'S');
        mem.SetTextoW1("Bens");
        // The sixteen extra bytes lie beyond the size the evaluator knows and are checked by
        // CanarioIntacto.
        buffer.assign(TAMANHO_MENSAGEM_FORMULA + 16, kCanario);
        // Nine bytes are the eight letters and the terminator.
        std::memcpy(buffer.data(), "intocada", 9);
    }

    // T must be the type in which the memory stores that code, since sizeof(T) bytes are copied
    // over it. The assertion leaves just this function, so SetUp carries on after a code that was
    // not found.
    template <typename T>
    void Define(CodigoVariavel codigo, T valor)
    {
        ReferenciaVariavel r;
        ASSERT_TRUE(mem.BuscaVariavel(codigo, r)) << codigo;
        std::memcpy(r.endereco, &valor, sizeof valor);
    }

    char* Mensagem() { return buffer.data(); }
    bool CanarioIntacto() const
    {
        for (std::size_t i = TAMANHO_MENSAGEM_FORMULA; i < buffer.size(); ++i)
            if (buffer[i] != kCanario)
                return false;
        return true;
    }

    // Evaluates an inline text. The default codigo of 0 keeps the result out of the cache, so
    // tests that want to look it up later must pass another code.
    bool Texto(const std::string& texto, int tipo, int decimais, TipoVariavel tpresu = TV_DOUBLE, WORD codigo = 0)
    {
        return formula.CalculaTexto(texto.c_str(), tipo, decimais, Mensagem(), tpresu, codigo, 0, 0, 0);
    }
    std::string Resultado() const { return Renderiza(formula.TipoResultado(), formula.EnderecoResultado()); }
    double ResultadoDouble() const { return Le<double>(formula.EnderecoResultado()); }

    // Declared before formula so that it is destroyed after it: the evaluator holds this object's
    // address.
    CMemorias mem;
    CFormula formula;
    std::vector<char> buffer;
};

// ---- Arithmetic formulas ----

struct CasoAritmetico {
    const char* texto;
    int decimais;
    double esperado;
};

TEST_F(FormulaTest, ArithmeticFollowsPrecedenceAndRounding)
{
    // Operands are rounded before they are used, not just the final value: &5001*100 is 1.01 * 100
    // = 101, while the unrounded 1.005 would give 100.5. The literal 1.005 also rounds up to 1.01
    // although its stored double is slightly smaller. In "2+-3" the last factor is 2, so the sum
    // is 2 + 2 = 4.
    const CasoAritmetico casos[] = {
        {"2+3*4", 2, 14},
        {"(2+3)*4", 2, 20},
        {"-2*3", 2, -6},
        {"2*-3", 2, -6},
        {"6/-3", 2, -2},
        {"-(2+3)", 2, -5},
        {"10-4-3", 2, 3},
        {"7/0", 2, 7},              // a zero divisor keeps the dividend
        {"1/3", 2, 0.33},
        {"2/3", 4, 0.6667},
        {"7/2", 0, 4},              // half away from zero
        {"-7/2", 0, -4},
        {"1.005", 2, 1.01},
        {"12.5*2", 2, 25},
        {"3.*2", 2, 6},
        {"1.25*1", 1, 1.3},         // a product is rounded at once
        {"2+3>5", 2, 5},            // '>' ends the formula
        {"2+3=7", 2, 5},
        {"2:3", 2, 2},
        {"2+-3", 2, 4},             // the '-' factor takes the last factor's value
        {"2 3", 2, 2},
        {"", 2, 0},
        {" 2 \t+\n3 ", 2, 5},
        {"((((1))))", 2, 1},
        {"(2+3", 2, 5},             // unbalanced parentheses end at the end of the text
        {"2+3)", 2, 5},
        {"()", 2, 0},
        {"&5001", 2, 1.01},         // a variable is rounded to the formula's decimals
        {"&5001*100", 2, 101},
        {"&5001+&5002", 2, 3.01},
        {"&1035*2", 2, 20},         // 16-bit
        {"&303+1", 2, 2.5},         // float
        {"&1535", 2, 12.35},        // currency
        {"&56", 2, 0},              // a double of the work area
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        ASSERT_TRUE(Texto(caso.texto, 0, caso.decimais)) << Mensagem();
        EXPECT_EQ(formula.TipoResultado(), TV_DOUBLE);
        EXPECT_DOUBLE_EQ(ResultadoDouble(), caso.esperado);
    }
}

// Uses std::string because several rows are assembled at run time.
struct CasoFalha {
    std::string texto;
    std::string mensagem;
};

TEST_F(FormulaTest, MalformedArithmeticFailsWithItsText)
{
    const std::string longo(40, '9');
    const std::string aninhado = std::string(150, '(') + "1";
    // The message quotes the text from the failing token to the end, not the whole formula. With
    // 150 opening parentheses the first 100 are consumed, so the message shows the other 50 and
    // the 1. Memory errors name the code instead, and a lone '&' reads as code 0.
    const CasoFalha casos[] = {
        {"2a", "Erro na Fórmula: a"},
        {"2 + $3", "Erro na Fórmula: $3"},
        {"$", "Erro na Fórmula: $"},
        {".5", "Erro na Fórmula: .5"},
        {"1+" + longo, "Erro na Fórmula: " + longo},           // longer than a token may be
        {"1+&" + longo, "Erro na Fórmula: &" + longo},
        {aninhado, "Erro na Fórmula: " + aninhado.substr(100)},   // nested too deep
        {"&20", "Código de memória não definido.: 20"},
        {"&11026", "Código de memória não definido.: 11026"},
        {"&", "Código de memória não definido.: 0"},
        {"&50", "Tipo do código inválido.: 50"},                  // text
        {"&1048+1", "Tipo do código inválido.: 1048"},            // 32-bit
        {"&52", "Tipo do código inválido.: 52"},                  // day number
        {"&6025", "Código de variável não encontrada\n6025"},      // the variable memory's text
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        // Restored for each row, so that a message left by the row before cannot satisfy the
        // comparison.
        std::strcpy(Mensagem(), "intocada");
        EXPECT_FALSE(Texto(caso.texto, 0, 2));
        EXPECT_EQ(std::string(Mensagem()), caso.mensagem);
    }
}

TEST_F(FormulaTest, MessageIsCutToItsBuffer)
{
    // A thousand unknown characters make the quoted text far longer than the message buffer. The
    // result must fill the buffer up to its terminator and leave the guard bytes alone.
    const std::string texto = "1+" + std::string(1000, '?');
    EXPECT_FALSE(Texto(texto, 0, 2));
    EXPECT_EQ(std::strlen(Mensagem()), TAMANHO_MENSAGEM_FORMULA - 1);
    // Eighteen is 17 characters of prefix and one '?', which holds because the accented letter
    // takes a single byte.
    EXPECT_EQ(std::string(Mensagem()).substr(0, 18), "Erro na Fórmula: ?");
    EXPECT_TRUE(CanarioIntacto());

    // An invalid sum of identifiers builds its message separately, prefix plus full text, so the
    // cut is checked on that path too.
    EXPECT_FALSE(Texto(std::string(600, 'A') + "*B", 2, 2));
    EXPECT_EQ(std::strlen(Mensagem()), TAMANHO_MENSAGEM_FORMULA - 1);
    EXPECT_TRUE(CanarioIntacto());
}

TEST_F(FormulaTest, OperandsComeFromTheMemoryInUse)
{
    // This memory dies at the end of the test while the evaluator lives on in the fixture; the
    // evaluator is pointed elsewhere before that happens.
    CMemorias outra;
    outra.AlocaAcumuladores();
    outra.Acumulador5001()[0] = 42.0;
    formula.DefineMemorias(&outra);
    ASSERT_TRUE(Texto("&5001", 0, 2));
    EXPECT_DOUBLE_EQ(ResultadoDouble(), 42.0);

    // Back to the embedded memory, whose accumulators were never allocated.
    formula.DefineMemorias(nullptr);
    // Lookup fails with the variable memory's own text, the same one an unknown code gives.
    EXPECT_FALSE(Texto("&5001", 0, 2));
    EXPECT_EQ(std::string(Mensagem()), "Código de variável não encontrada\n5001");
}

// ---- Condition formulas ----

struct CasoCondicao {
    const char* texto;
    // The requested result type is a number of its own: 0 double, 1 32-bit integer, 2 character, 3
    // text, 4 date, 5 month. The field tipo below holds the TV_ constant expected in return.
    TipoVariavel tpresu;
    int decimais;
    TipoVariavel tipo;
    const char* esperado;
};

// Each condition evaluates, with the result type and value of its row.
template <std::size_t N>
void VerificaCondicoes(FormulaTest& teste, const CasoCondicao (&casos)[N])
{
    // An ASSERT in a helper returns from the helper alone: after a failed evaluation the remaining
    // rows are not checked, and the calling test continues.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        ASSERT_TRUE(teste.Texto(caso.texto, 1, caso.decimais, caso.tpresu)) << teste.Mensagem();
        EXPECT_EQ(teste.formula.TipoResultado(), caso.tipo);
        EXPECT_EQ(teste.Resultado(), caso.esperado);
    }
}

TEST_F(FormulaTest, ConditionsCompareByTheOperandsType)
{
    // A condition reads as operand, operator, value, '=', true part, ':', false part. In
    // "&1048>=5=1:0" 7 >= 5 holds and the result is 1. Doubles are cut before comparing, so
    // "&5003>1.5" compares 1 > 1 and gives 0. An operator that does not exist for the operand's
    // type counts as fulfilled: "&2158>Z" gives 1 although S sorts before Z.
    const CasoCondicao casos[] = {
        // 32-bit variable (7)
        {"&1048>=5=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"& 1048 >= 8 = 1 : 0", 1, 2, TV_INTEIRO32, "0"},
        {"&1048=7=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"&1048#7=1:0", 1, 2, TV_INTEIRO32, "0"},
        {"&1048<7=1:0", 1, 2, TV_INTEIRO32, "0"},
        {"&1048<=7=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"&1048>7=1:0", 1, 2, TV_INTEIRO32, "0"},
        {"&1048!=7=1:0", 1, 2, TV_INTEIRO32, "1"},   // no such operator: the condition holds
        {"&1048=[&1048]=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"&1406<0=1:0", 1, 2, TV_INTEIRO32, "1"},    // -1 is below 0
        // doubles compare their whole parts (1.9, float 1.5, currency 12.3456)
        {"&5003>1.5=1:0", 1, 2, TV_INTEIRO32, "0"},
        {"&5003=1,9=1:0", 1, 2, TV_INTEIRO32, "1"},  // 1,9 reads as 1
        {"&5003>0.5=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"&303=1=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"&1535<13=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"&5003<[&303]=1:0", 1, 2, TV_INTEIRO32, "0"},
        // 16-bit: a decimal number, or a date when written as one
        {"&1035=10=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"&1035>9=1:0", 1, 2, TV_INTEIRO32, "1"},
        // day and month numbers
        {"&52=15/03/2024=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"&52>14/03/2024=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"&52<15/03/2024=1:0", 1, 2, TV_INTEIRO32, "0"},
        {"&2190=03/2024=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"&2190>=04/2024=1:0", 1, 2, TV_INTEIRO32, "0"},
        // character and text: = and # only, texts exact
        {"&2158=S=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"&2158#S=1:0", 1, 2, TV_INTEIRO32, "0"},
        {"&2158>Z=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"&50=Bens=1:0", 1, 2, TV_INTEIRO32, "1"},
        {"&50=bens=1:0", 1, 2, TV_INTEIRO32, "0"},
        {"&50#Bens=1:0", 1, 2, TV_INTEIRO32, "0"},
        {"&50<Z=1:0", 1, 2, TV_INTEIRO32, "1"},
    };
    VerificaCondicoes(*this, casos);
}

TEST_F(FormulaTest, ConditionResultsTakeTheirType)
{
    // A literal double is rounded to the formula's decimals, 3,14159 to 3.14, but a bracketed
    // variable is passed on unrounded, 1.005. The text is split at the first ':' after the true
    // part, so "a:b:c" has the false part b:c. A false condition without a false part gives an
    // empty text, and an unknown result type gives a 16-bit zero.
    const CasoCondicao casos[] = {
        {"&1048>=5=3,14159:0", 0, 2, TV_DOUBLE, "3.14"},   // first comma of the true part
        {"&1048>=8=1:2,75", 0, 2, TV_DOUBLE, "2.75"},     // last comma of the false part
        {"&1048>=8=1:1,5,25", 0, 2, TV_DOUBLE, "1"},      // 1,5.25 reads as 1
        {"&1048>=5=[&5001]:0", 0, 2, TV_DOUBLE, "1.005"},  // a variable's value as it is
        {"&1048>=5=-12:0", 1, 2, TV_INTEIRO32, "-12"},
        {"&1048>=5=S:N", 2, 2, TV_CARACTER, "S"},
        {"&1048>=8=S:N", 2, 2, TV_CARACTER, "N"},
        {"&1048>=5=Ativo:Baixado", 3, 2, TV_TEXTO, "Ativo"},
        {"&1048>=8=Ativo:Baixado", 3, 2, TV_TEXTO, "Baixado"},
        {"&1048>=8=a:b:c", 3, 2, TV_TEXTO, "b:c"},
        {"&1048>=5=Em uso:x", 3, 2, TV_TEXTO, "Emuso"},    // blanks are removed
        {"&1048>=5=[&50]:x", 3, 2, TV_TEXTO, "Bens"},
        {"&1048>=8=x", 3, 2, TV_TEXTO, ""},               // no false part
        {"&1048>=5=01/02/2024:00/00/0000", 4, 2, TV_DMA, "01/02/2024"},
        {"&1048>=5=[&52]:0", 4, 2, TV_DMA, "15/03/2024"},
        {"&1048>=5=02/2024:01/2024", 5, 2, TV_MA, "02/2024"},
        {"&1048>=8=02/2024:01/2024", 5, 2, TV_MA, "01/2024"},
        {"&1048>=5=1:0", 9, 2, TV_INTEIRO, "0"},           // no such result type
        {"&1048>=5", 1, 2, TV_INTEIRO32, "0"},             // nothing after the value
    };
    VerificaCondicoes(*this, casos);
}

TEST_F(FormulaTest, ConditionResultPointsAtItsOwnCell)
{
    ASSERT_TRUE(Texto("&1048>=5=1:0", 1, 2, 1));
    void* celula = formula.EnderecoResultado();
    ASSERT_TRUE(Texto("&1048>=8=1:0", 1, 2, 1));
    // Both integer results land in the same cell. The address from an earlier evaluation therefore
    // shows the later value, and a caller that wants to keep a result has to copy it.
    EXPECT_EQ(formula.EnderecoResultado(), celula);
    EXPECT_EQ(Le<std::int32_t>(celula), 0);
}

TEST_F(FormulaTest, MalformedConditionsFail)
{
    // A failed variable lookup is reported wherever the variable stands: left operand, comparison
    // value or result. The last row has a value of 32 characters, one more than allowed, and the
    // message quotes the text from that value on.
    const CasoFalha casos[] = {
        {"&6025>1=1:0", "Código de variável não encontrada\n6025"},
        {"&1048>1=[&6025]:0", "Código de variável não encontrada\n6025"},
        {"&1048>[&9999]=1:0", "Código de variável não encontrada\n9999"},
        {"&1048>[1]=1:0", "Não existe nenhuma fórmula calculada."},   // empty reference list
        {"[1]>1=1:0", "Não existe nenhuma fórmula calculada."},
        {"&50=" + std::string(32, 'x') + "=1:0", "Erro na Fórmula: " + std::string(32, 'x') + "=1:0"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        EXPECT_FALSE(Texto(caso.texto, 1, 2, 1));
        EXPECT_EQ(std::string(Mensagem()), caso.mensagem);
    }
    // Thirty-one characters are still a comparison value.
    mem.SetTextoW1(std::string(31, 'x').c_str());
    ASSERT_TRUE(Texto("&50=" + std::string(31, 'x') + "=1:0", 1, 2, 1));
    EXPECT_EQ(Resultado(), "1");
}

// ---- The reference list ----

TEST_F(FormulaTest, ReferenceListFeedsConditionOperands)
{
    // The list stores addresses, so these locals have to stay alive while the evaluations use
    // them.
    BYTE cinco = 5;
    std::int64_t grande = 5000000000LL;
    double valor = 4.5;

    // A listed byte compares with a digit by its value.
    ASSERT_TRUE(formula.AdicionaReferencia(TV_BYTE, &cinco));
    ASSERT_TRUE(Texto("[1]=5=1:0", 1, 2, 1)) << Mensagem();
    EXPECT_EQ(Resultado(), "1");

    // A bracketed byte compares as it stands.
    ASSERT_TRUE(formula.AdicionaReferencia(TV_BYTE, &cinco));
    ASSERT_TRUE(formula.AdicionaReferencia(TV_BYTE, &cinco));
    // The operands take the first and second entries. Both sides are listed bytes here, so two raw
    // values are compared instead of a raw value and a digit character.
    ASSERT_TRUE(Texto("[1]=[2]=1:0", 1, 2, 1)) << Mensagem();
    EXPECT_EQ(Resultado(), "1");

    ASSERT_TRUE(formula.AdicionaReferencia(TV_INTEIRO64, &grande));
    ASSERT_TRUE(Texto("[1]>4999999999=1:0", 1, 2, 1)) << Mensagem();
    EXPECT_EQ(Resultado(), "1");

    // The entries are taken in order: the left operand, then the result.
    ASSERT_TRUE(formula.AdicionaReferencia(TV_INTEIRO64, &grande));
    ASSERT_TRUE(formula.AdicionaReferencia(TV_DOUBLE, &valor));
    // 5000000000 > 1 holds, so the true part takes the second entry and gives 4.5 as a double.
    ASSERT_TRUE(Texto("[1]>1=[2]:0", 1, 2, 0)) << Mensagem();
    EXPECT_EQ(Resultado(), "4.5");

    // The condition empties the list.
    EXPECT_FALSE(formula.BuscaResultado('[', 1));
    EXPECT_EQ(std::string(Mensagem()), "Não existe nenhuma fórmula calculada.");
}

TEST_F(FormulaTest, ReferenceListHoldsFourEntries)
{
    // One value more than the list can hold; the fifth must be refused without disturbing the
    // first four.
    double valores[5] = {1, 2, 3, 4, 5};
    for (int i = 0; i < CFormula::MAX_REFERENCIAS; ++i)
        EXPECT_TRUE(formula.AdicionaReferencia(TV_DOUBLE, &valores[i]));
    EXPECT_FALSE(formula.AdicionaReferencia(TV_DOUBLE, &valores[4]));

    // Taken one after the other; the fifth call finds the list used up. (Failure texts go
    // to the message text of the last evaluation.)
    ASSERT_TRUE(Texto("1", 0, 2));
    for (int i = 0; i < CFormula::MAX_REFERENCIAS; ++i) {
        ASSERT_TRUE(formula.BuscaResultado('[', 0));
        // The result address is the caller's own variable, not a copy held by the evaluator.
        EXPECT_EQ(formula.EnderecoResultado(), &valores[i]);
    }
    EXPECT_FALSE(formula.BuscaResultado('[', 0));
    EXPECT_EQ(std::string(Mensagem()), "Não existe nenhuma fórmula calculada.");

    // Clearing also resets the reading position: the next lookup finds the new first entry,
    // although four had been read before.
    formula.LimpaReferencias();
    EXPECT_TRUE(formula.AdicionaReferencia(TV_DOUBLE, &valores[4]));
    ASSERT_TRUE(formula.BuscaResultado('[', 0));
    EXPECT_EQ(formula.EnderecoResultado(), &valores[4]);
}

TEST_F(FormulaTest, NullListedAddressKeepsTheResultAddress)
{
    ASSERT_TRUE(Texto("2", 0, 2));
    void* antes = formula.EnderecoResultado();
    ASSERT_TRUE(formula.AdicionaReferencia(TV_INTEIRO32, nullptr));
    // The lookup succeeds and takes over the type, but a null entry does not replace the address,
    // which still points at the result of the formula above.
    ASSERT_TRUE(formula.BuscaResultado('[', 0));
    EXPECT_EQ(formula.TipoResultado(), TV_INTEIRO32);
    EXPECT_EQ(formula.EnderecoResultado(), antes);
}

// ---- The result cache ----

TEST_F(FormulaTest, ResultsAreKeptByCode)
{
    // Codes 7 to 12 cover the ways a value can be stored: number, text, 32-bit integer, month, and
    // the zero that an identifier sum yields.
    ASSERT_TRUE(Texto("2+3", 0, 2, TV_DOUBLE, 7));
    ASSERT_TRUE(Texto("&1048>=5=Ativo:Baixado", 1, 2, 3, 9));
    ASSERT_TRUE(Texto("&1048>=5=-3:0", 1, 2, 1, 10));
    ASSERT_TRUE(Texto("&1048>=5=02/2024:0", 1, 2, 5, 11));
    ASSERT_TRUE(Texto("A+B", 2, 2, TV_DOUBLE, 12));

    const struct {
        WORD codigo;
        TipoVariavel tipo;
        const char* esperado;
    } casos[] = {
        {7, TV_DOUBLE, "5"}, {9, TV_TEXTO, "Ativo"}, {10, TV_INTEIRO32, "-3"}, {11, TV_MA, "02/2024"},
        {12, TV_DOUBLE, "0"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        // A lookup makes the cached value the current result, so type and address now describe the
        // cache entry and no longer the last evaluation.
        ASSERT_TRUE(formula.BuscaResultado('#', caso.codigo)) << Mensagem();
        EXPECT_EQ(formula.TipoResultado(), caso.tipo);
        EXPECT_EQ(Resultado(), caso.esperado);
    }

    // A formula evaluated again replaces its value; the others stay.
    ASSERT_TRUE(Texto("4*4", 0, 2, TV_DOUBLE, 7));
    ASSERT_TRUE(formula.BuscaResultado('#', 7));
    EXPECT_EQ(Resultado(), "16");
    ASSERT_TRUE(formula.BuscaResultado('#', 9));
    EXPECT_EQ(Resultado(), "Ativo");

    // Once something is cached, the message names the missing code. With an empty cache a
    // different text appears, as the next test shows.
    EXPECT_FALSE(formula.BuscaResultado('#', 99));
    EXPECT_EQ(std::string(Mensagem()), "Não foi calculada nenhuma fórmula com o código: 99");
}

TEST_F(FormulaTest, CodeZeroIsNeverCached)
{
    ASSERT_TRUE(Texto("1", 0, 2, TV_DOUBLE, 0));
    EXPECT_FALSE(formula.BuscaResultado('#', 0));
    EXPECT_EQ(std::string(Mensagem()), "Não existe nenhuma fórmula calculada.");   // nothing cached at all

    // With code 3 in the cache, the message for code 0 changes from the empty-cache text to the
    // missing-code text, which shows that 0 itself was not stored.
    ASSERT_TRUE(Texto("1", 0, 2, TV_DOUBLE, 3));
    EXPECT_FALSE(formula.BuscaResultado('#', 0));
    EXPECT_EQ(std::string(Mensagem()), "Não foi calculada nenhuma fórmula com o código: 0");
}

TEST_F(FormulaTest, CachedDoubleIsRounded)
{
    // The result itself is the variable's value; what is kept is rounded to the decimals.
    ASSERT_TRUE(Texto("&1048>=5=[&5001]:0", 1, 2, 0, 4));
    EXPECT_DOUBLE_EQ(ResultadoDouble(), 1.005);
    ASSERT_TRUE(formula.BuscaResultado('#', 4));
    EXPECT_DOUBLE_EQ(ResultadoDouble(), 1.01);
}

TEST_F(FormulaTest, CachedResultsFeedConditions)
{
    ASSERT_TRUE(Texto("4*4", 0, 2, TV_DOUBLE, 7));
    // #F7 is the cached result of code 7, here 16, while '#' between two operands means not equal.
    // The next condition has the same meaning with blanks and gives 0.
    ASSERT_TRUE(Texto("#F7>10=1:0", 1, 2, 1)) << Mensagem();
    EXPECT_EQ(Resultado(), "1");
    ASSERT_TRUE(Texto("#F7 < 10 = 1 : 0", 1, 2, 1)) << Mensagem();
    EXPECT_EQ(Resultado(), "0");

    // A reference to a code that is not cached fails the whole condition; it is not taken as zero.
    EXPECT_FALSE(Texto("#F8>10=1:0", 1, 2, 1));
    EXPECT_EQ(std::string(Mensagem()), "Não foi calculada nenhuma fórmula com o código: 8");
}

TEST_F(FormulaTest, ZeraResultadoClearsTheCachedValue)
{
    ASSERT_TRUE(Texto("2+3", 0, 2, TV_DOUBLE, 7));
    ASSERT_TRUE(Texto("&1048>=5=Ativo:Baixado", 1, 2, 3, 9));
    ASSERT_TRUE(Texto("&1048>=5=S:N", 1, 2, 2, 10));

    ASSERT_TRUE(formula.BuscaResultado('#', 9));
    // Keeps the address across the clearing below, to show that the value is cleared in place and
    // its storage is not released.
    const char* texto = static_cast<const char*>(formula.EnderecoResultado());
    formula.ZeraResultado(7);
    formula.ZeraResultado(9);
    formula.ZeraResultado(10);
    formula.ZeraResultado(55);   // no such result: nothing happens
    EXPECT_EQ(texto[0], '\0');   // the address handed out sees the cleared value
    // All five bytes of "Ativo" must be zero, not just the first, since someone holding the
    // address may read past an early terminator.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(texto[i], '\0');

    // Clearing keeps the entries: the codes are still found, with their types, holding zero, an
    // empty text and a zero character.
    ASSERT_TRUE(formula.BuscaResultado('#', 7));
    EXPECT_EQ(ResultadoDouble(), 0.0);
    ASSERT_TRUE(formula.BuscaResultado('#', 9));
    EXPECT_EQ(Resultado(), "");
    ASSERT_TRUE(formula.BuscaResultado('#', 10));
    EXPECT_EQ(Le<char>(formula.EnderecoResultado()), '\0');
}

// ---- Identifier sums and kinds ----

TEST_F(FormulaTest, IdentifierSums)
{
    const char* validas[] = {"A+B", "-A", "+A1.B - C2 + d", " A \n+\tB ", "A+B\xFF*garbage"};
    // A valid sum is an optional sign followed by names joined by single '+' or '-' signs, with
    // blanks allowed around them. The names are not looked up and the value is 0. A 0xFF byte ends
    // the text, so what follows it is not examined.
    for (const char* texto : validas) {
        SCOPED_TRACE(texto);
        ASSERT_TRUE(Texto(texto, 2, 2)) << Mensagem();
        EXPECT_EQ(formula.TipoResultado(), TV_DOUBLE);
        EXPECT_EQ(ResultadoDouble(), 0.0);
    }
    // Missing operators, doubled or trailing operators, other symbols and an empty text are
    // refused, and the message quotes the text as given, blanks included.
    const char* invalidas[] = {"A B", "A*B", "", "+", "A+", "A+-B", "A-B)"};
    for (const char* texto : invalidas) {
        SCOPED_TRACE(texto);
        EXPECT_FALSE(Texto(texto, 2, 2));
        EXPECT_EQ(std::string(Mensagem()), std::string("Fórmula inválida:\n") + texto);
    }
}

TEST_F(FormulaTest, UnknownKindFails)
{
    std::strcpy(Mensagem(), "intocada");
    // A kind outside 0 to 2 fails without a message, so callers cannot count on finding a text
    // after every failure.
    EXPECT_FALSE(Texto("1", 3, 2));
    EXPECT_FALSE(Texto("1", -1, 2));
    EXPECT_EQ(std::string(Mensagem()), "intocada");
}

TEST_F(FormulaTest, NewEvaluatorHasNoResult)
{
    CFormula nova;
    EXPECT_EQ(nova.EnderecoResultado(), nullptr);
    EXPECT_STREQ(nova.TextoFormula(), "");
    // The evaluator learns its message buffer from an evaluation. Before the first one, a failing
    // lookup has nowhere to write and must cope with that.
    EXPECT_FALSE(nova.BuscaResultado('#', 1));   // no message text known yet: nothing written
    nova.ZeraResultado(1);
    nova.Desconecta();
}

// ---- Stored formulas ----

class FormulaLojaTest : public FormulaTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since these tests also need its variables and message
        // buffer.
        FormulaTest::SetUp();
        // Other tests have left counters, records and failure settings in the global state.
        loja = EstadoLoja{};
        qk::com::RegisterBuiltInClass(CLSID_ZTCPFormulas, &qk::com::CreateInstanceOf<LojaFalsa>);
    }
    void TearDown() override
    {
        // Injected creation failures and the class registration are process-wide and would reach
        // the next test. The fixture's evaluator is destroyed after TearDown, so its store object
        // may outlive the registration.
        qk::com::ClearCreateFailures();
        qk::com::UnregisterBuiltInClass(CLSID_ZTCPFormulas);
    }
    bool Calcula(WORD codigo) { return formula.Calcula(codigo, "Empresa Ação", Mensagem()); }
};

TEST_F(FormulaLojaTest, StoredFormulasOfEachKind)
{
    // One record for each kind, then an unknown kind (7) and an arithmetic text with a cache
    // reference, which that kind does not accept. The expected 2.02 of code 1 is 1.005 rounded to
    // 1.01 and doubled.
    loja.formulas[1] = Registro(1, 0, 2, "&5001*2");
    loja.formulas[2] = Registro(2, 1, 2, "&1048>=5=Ativo:Baixado", 3);
    loja.formulas[3] = Registro(3, 2, 4, "A+B");
    loja.formulas[4] = Registro(4, 7, 2, "1");
    loja.formulas[5] = Registro(5, 0, 0, "#F1");   // '#' is no arithmetic token

    ASSERT_TRUE(Calcula(1)) << Mensagem();
    EXPECT_EQ(Resultado(), "2.02");
    EXPECT_STREQ(formula.TextoFormula(), "&5001*2");
    ASSERT_TRUE(Calcula(2)) << Mensagem();
    EXPECT_EQ(Resultado(), "Ativo");
    ASSERT_TRUE(Calcula(3)) << Mensagem();
    EXPECT_EQ(Resultado(), "0");
    EXPECT_FALSE(Calcula(4));
    EXPECT_FALSE(Calcula(5));
    EXPECT_EQ(std::string(Mensagem()), "Erro na Fórmula: #F1");

    // Connected once, with the company's single-byte text.
    EXPECT_EQ(loja.inicializa, 1);
    EXPECT_EQ(loja.abrir, 1);
    EXPECT_EQ(loja.empresa, "Empresa Ação");
    // Twelve characters in twelve bytes: in UTF-8 the two accented letters would make it fourteen.
    EXPECT_EQ(loja.empresa.size(), 12u);

    // Stored results are kept by their code.
    ASSERT_TRUE(formula.BuscaResultado('#', 1));
    EXPECT_EQ(Resultado(), "2.02");
    ASSERT_TRUE(formula.BuscaResultado('#', 2));
    EXPECT_EQ(Resultado(), "Ativo");
}

TEST_F(FormulaLojaTest, UnknownCodeIsNotRegistered)
{
    // The store answers 1000 for this code, which becomes a message of its own, unlike a failed
    // store call, which leaves the buffer alone.
    EXPECT_FALSE(Calcula(77));
    EXPECT_EQ(std::string(Mensagem()), "Fórmula não cadastrada.");
}

TEST_F(FormulaLojaTest, StoredTextIsReadToItsFieldOnly)
{
    // A record whose text fills its field without an end.
    LEE_ZTEFFORMULA r = Registro(6, 0, 2, "");
    // Alternates '1' and '+' over the whole field, leaving no room for a terminator.
    for (std::size_t i = 0; i < sizeof r.formul; ++i)
        r.formul[i] = i % 2 == 0 ? '1' : '+';
    // Nines in this other text field would show up in the length and the sum if reading went on
    // into it.
    std::memset(r.formu1, '9', sizeof r.formu1);
    loja.formulas[6] = r;
    ASSERT_TRUE(Calcula(6)) << Mensagem();
    // One position goes to the terminator. The 249 characters kept are 125 ones with 124 plus
    // signs between them, hence the result 125.
    EXPECT_EQ(std::strlen(formula.TextoFormula()), 249u);
    EXPECT_EQ(Resultado(), "125");   // "1+1+...+1", the 250th character dropped
}

struct CasoLoja {
    const char* nome;
    // A plain function pointer is enough: the lambdas capture nothing, as loja is global.
    void (*falha)();
};

TEST_F(FormulaLojaTest, FailedConnectionIsRetriedByTheNextCalcula)
{
    const CasoLoja casos[] = {
        {"creation", [] { qk::com::InjectCreateFailure(CLSID_ZTCPFormulas, 1, E_FAIL); }},
        {"Inicializa retorno", [] { loja.retornoInicializa = 2; }},
        {"Inicializa call", [] { loja.hrInicializa = E_FAIL; }},
        {"Abrir retorno", [] { loja.retornoAbrir = 2; }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        loja = EstadoLoja{};
        loja.formulas[1] = Registro(1, 0, 2, "2+2");
        {
            // A new evaluator for each row, so that no row starts with a connection made by the
            // one before.
            CFormula avaliador;
            caso.falha();
            std::strcpy(Mensagem(), "intocada");
            EXPECT_FALSE(avaliador.Calcula(1, "E", Mensagem()));
            EXPECT_EQ(std::string(Mensagem()), "intocada");   // connection failures write nothing

            // Undoes the settings a row may have changed. The injected creation failure needs no
            // undoing, as the second attempt succeeds without it.
            loja.retornoInicializa = 0;
            loja.hrInicializa = S_OK;
            loja.retornoAbrir = 0;
            ASSERT_TRUE(avaliador.Calcula(1, "E", Mensagem())) << Mensagem();
            EXPECT_EQ(Renderiza(avaliador.TipoResultado(), avaliador.EnderecoResultado()), "4");
            // The fixture's own evaluator has not connected in this test, so the count belongs to
            // avaliador. Where the object was created before the failure, the retry must reuse it
            // or release it.
            EXPECT_EQ(loja.vivos, 1);   // one store object, kept once created
        }
        // The inner block has ended, so avaliador must have released its reference.
        EXPECT_EQ(loja.vivos, 0);
    }
}

TEST_F(FormulaLojaTest, StoreCallFailuresWriteNothing)
{
    loja.formulas[1] = Registro(1, 0, 2, "2+2");
    // The record exists and retorno says success; the HRESULT alone signals the failure, and it
    // must be enough to stop the evaluation.
    loja.hrLerFormula = E_FAIL;
    std::strcpy(Mensagem(), "intocada");
    EXPECT_FALSE(Calcula(1));
    EXPECT_EQ(std::string(Mensagem()), "intocada");
}

TEST_F(FormulaLojaTest, DisconnectionClosesTheStore)
{
    {
        CFormula avaliador;
        avaliador.Desconecta();   // never open: nothing to close
        EXPECT_EQ(loja.fechar, 0);
        ASSERT_TRUE(avaliador.Conecta("E"));
        // Connecting while connected succeeds at once and does not initialise the store again.
        EXPECT_TRUE(avaliador.Conecta("E"));
        EXPECT_EQ(loja.inicializa, 1);
        avaliador.Desconecta();
        EXPECT_EQ(loja.fechar, 1);
        ASSERT_TRUE(avaliador.Conecta("E"));   // opens again on the same object
        EXPECT_EQ(loja.abrir, 2);
    }
    // Destruction closes, then closes once more, and releases the store.
    EXPECT_EQ(loja.fechar, 3);
    EXPECT_EQ(loja.vivos, 0);
}

// A failed evaluation must not read a result address left from before: here the reference
// points into the cached text of formula 2 when formula 2 fails again and replaces that text.
TEST_F(FormulaLojaTest, FailedEvaluationReadsNoFreedResult)
{
    // Forty characters exceed the 31 allowed in a comparison value, which makes formula 2 fail.
    // They are also too many for the usual in-place buffer of a short std::string, so the cached
    // text sits in memory that is freed when it is replaced.
    const std::string longo(40, 'x');
    loja.formulas[1] = Registro(1, 0, 2, "2+3");
    // The formula compares its own cached result, so evaluating it reads and then replaces the
    // same entry.
    loja.formulas[2] = Registro(2, 1, 0, ("#F2=" + longo + "=A:B").c_str(), 3);
    ASSERT_TRUE(Calcula(1)) << Mensagem();
    ASSERT_TRUE(Texto("&1048>=5=" + longo + ":B", 1, 0, 3, 2)) << Mensagem();   // a text result
    // Makes the cached text of code 2 the current result, which is the address that must not be
    // read after the next line replaces it.
    ASSERT_TRUE(formula.BuscaResultado('#', 2));
    EXPECT_FALSE(Calcula(2));   // its comparison value is too long
    EXPECT_FALSE(Texto("@", 0, 2, TV_DOUBLE, 3));
    EXPECT_FALSE(Calcula(2));
    // Formula 2 failed: what it left is an empty value, not a text read from freed memory.
    ASSERT_TRUE(formula.BuscaResultado('#', 2));
    EXPECT_EQ(Resultado(), "");
}

// An inline formula's reference list belongs to that formula only: a stored condition
// evaluated later takes none of its entries, which may point at results replaced since.
TEST_F(FormulaLojaTest, ReferenceListDoesNotOutliveItsFormula)
{
    const std::string longo(40, 'y');
    ASSERT_TRUE(Texto("&1048>=5=" + longo + ":B", 1, 0, 3, 2)) << Mensagem();   // a text result
    ASSERT_TRUE(formula.BuscaResultado('#', 2));
    formula.LimpaReferencias();
    // The list now points into the cached text of code 2.
    ASSERT_TRUE(formula.AdicionaReferencia(formula.TipoResultado(), formula.EnderecoResultado()));
    // Stores a number under code 2, which replaces the text the list entry points to. That entry
    // must be gone before another formula can take it.
    ASSERT_TRUE(Texto("1+1", 0, 0, TV_DOUBLE, 2)) << Mensagem();   // arithmetic: the list is not taken
    // The condition holds, so its true part '[' asks for the next list entry. A leftover entry
    // would make this succeed with a replaced text; the expected failure shows that the list is
    // empty.
    loja.formulas[4] = Registro(4, 1, 0, "&1048>=5=[:B", 3);
    EXPECT_FALSE(Calcula(4));
    EXPECT_EQ(std::string(Mensagem()), "Não existe nenhuma fórmula calculada.");
}

// Random sequences of evaluations, lookups and clears, as the print engine makes them, over
// formula texts built from the language's pieces. Run under the sanitizers, every result read
// must be memory the evaluator still owns. Bounded: a fixed seed and a fixed number of steps.
TEST_F(FormulaLojaTest, FuzzedSequencesTouchOnlyLiveResults)
{
    std::mt19937 gerador(20261214);
    // Gives 0 to n - 1, so n has to be positive.
    const auto sorteio = [&gerador](int n) { return static_cast<int>(gerador() % static_cast<unsigned>(n)); };
    // Includes codes that are not defined, a lowercase reference, a lone '[', the 0xFF end mark
    // and a 40-character value, to reach failure paths as well as valid ones.
    static const char* const pedacos[] = {
        "#F1", "#F2", "#F3", "#f0", "&1048", "&5001", "&52", "&2158", "&1", "[&5002]", "[", "[&99999]",
        "=", "#", ">", "<", ">=", "<=", "!=", ":", "+", "-", "*", "/", "(", ")", "1", "12.5", ",", " ",
        "Ativo", "15/03/2024", "03/2024", "0123456789012345678901234567890123456789", "A", "A.B", "\xFF",
    };
    // Half the texts are pieces in any order; the other half are conditions in their form,
    // with long and short texts as results, so that text results get cached and replaced.
    static const char* const esquerdos[] = {"&1048", "#F1", "#F2", "#F3", "[", "&52"};
    static const char* const operadores[] = {"=", "#", ">", "<", ">=", "!="};
    static const char* const valores[] = {"5", "Ativo", "0123456789012345678901234567890123456789", "[&5001]",
                                          "[", "15/03/2024", ""};
    static const char* const resultados[] = {"um texto longo o bastante para sair da string curta", "curto",
                                             "[&5002]", "[", "1,5", "03/2024", ""};
    const auto um = [&](const auto& lista) { return std::string(lista[sorteio(static_cast<int>(std::size(lista)))]); };
    const auto texto = [&] {
        std::string t;
        if (sorteio(2) == 0) {
            // Counting down to zero inclusive gives one to nine pieces.
            for (int n = sorteio(9); n >= 0; --n)
                t += pedacos[sorteio(static_cast<int>(std::size(pedacos)))];
            return t;
        }
        return um(esquerdos) + um(operadores) + um(valores) + "=" + um(resultados) + ":" + um(resultados);
    };
    // Reads every byte of the current result, so that a stale address shows.
    const auto toca = [this] {
        const void* endereco = formula.EnderecoResultado();
        if (!endereco)
            return std::size_t{0};
        // Eight bytes suit the double, 64-bit and currency types; the branches below narrow that
        // for the others. Too large a size would read beyond a valid cell and raise a false alarm,
        // so a new result type has to be placed here.
        std::size_t tamanho = 8;
        if (formula.TipoResultado() == TV_TEXTO)
            tamanho = std::strlen(static_cast<const char*>(endereco));
        else if (formula.TipoResultado() == TV_CARACTER || formula.TipoResultado() == TV_BYTE)
            tamanho = 1;
        else if ((formula.TipoResultado() <= TV_INTEIRO32_5 && formula.TipoResultado() >= TV_INTEIRO32_2) ||
                 formula.TipoResultado() == TV_FLOAT)
            tamanho = 4;
        else if (formula.TipoResultado() != TV_DOUBLE && formula.TipoResultado() != TV_INTEIRO64 &&
                 formula.TipoResultado() != TV_MOEDA)
            tamanho = 2;
        // The extra byte keeps the vector non-empty for an empty text, so that memcpy does not get
        // a null destination.
        std::vector<char> copia(tamanho + 1);
        // This copy is the actual check: it reads the whole result, and a sanitizer stops here if
        // the memory has been released.
        std::memcpy(copia.data(), endereco, tamanho);
        return tamanho;
    };
    for (int passo = 0; passo < 20000; ++passo) {
        // Just four codes, so that entries are replaced and cleared often while something still
        // refers to them. Code 0 is among them and is not cached.
        const auto codigo = static_cast<WORD>(sorteio(4));
        switch (sorteio(6)) {
        case 0:   // a stored formula, rewritten now and then
            // Rewritten about one time in three, so the same stored text is also evaluated
            // repeatedly. Half of the records ask for a text result, the kind whose storage can be
            // freed on replacement.
            if (sorteio(3) == 0)
                loja.formulas[codigo] = Registro(codigo, static_cast<std::uint8_t>(sorteio(3)),
                                                 static_cast<std::uint16_t>(sorteio(3)), texto().c_str(),
                                                 static_cast<std::uint8_t>(sorteio(2) ? 3 : sorteio(7)));
            if (Calcula(codigo))
                toca();
            break;
        case 1: {   // an inline formula with its '#' references in the list, as the engine fills it
            // The list is rebuilt from the cache with up to four entries, which is its capacity.
            // The evaluation then stores under codigo, possibly replacing an entry the list refers
            // to.
            formula.LimpaReferencias();
            for (int n = sorteio(5); n > 0; --n) {
                if (formula.BuscaResultado('#', static_cast<WORD>(sorteio(4))) && formula.EnderecoResultado())
                    formula.AdicionaReferencia(formula.TipoResultado(), formula.EnderecoResultado());
            }
            if (Texto(texto(), sorteio(3), sorteio(3), static_cast<TipoVariavel>(sorteio(2) ? 3 : sorteio(7)), codigo))
                toca();
            break;
        }
        case 2:
            // The same evaluation without rebuilding the list, so it meets whatever earlier steps
            // left there.
            if (Texto(texto(), sorteio(3), sorteio(3), static_cast<TipoVariavel>(sorteio(2) ? 3 : sorteio(7)), codigo))
                toca();
            break;
        case 3:
            if (formula.BuscaResultado('#', codigo))
                toca();
            break;
        // Clears a value that the list or the current result may still point to; the address has
        // to stay readable.
        case 4: formula.ZeraResultado(codigo); break;
        default:
            // Adds entries between evaluations. The return value is ignored because being refused
            // by a full list is a normal outcome here.
            if (formula.BuscaResultado('#', codigo) && formula.EnderecoResultado())
                formula.AdicionaReferencia(formula.TipoResultado(), formula.EnderecoResultado());
            break;
        }
        // Checked after each step, so an overrun of the message buffer is tied to the step that
        // caused it.
        ASSERT_TRUE(CanarioIntacto()) << "step " << passo;
    }
}

}   // namespace
