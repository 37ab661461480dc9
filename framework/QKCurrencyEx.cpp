/*
 * Does money arithmetic on 64-bit counts of ten-thousandths and turns a failed operation into 0.
 * Sums, differences and products of two currencies go through Exato; quotients and products with a
 * double go through PorDecimal. The raw operators stop there, at four places. The class uses the
 * same helpers but passes each result to Guarda, which stores it and rounds it under the object's
 * own places and mode. AplicaOperador joins the two: it calculates with the raw operators and lets
 * the assignment to the target round.
 */
#include "framework/QKCurrencyEx.h"

#include "platform/win/NumberFormat.h"
#include "platform/win/OleAuto.h"

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

namespace {

using i128 = __int128;

constexpr CY CyZero() { return CY{.int64 = 0}; }

// Rounding of a count of ten-thousandths to `casas` places under `modo`. A value rounded
// away from zero beyond the currency range stays one step nearer zero instead.
std::int64_t ArredondaValor(std::int64_t valor, int casas, LONG modo)
{
    // Four places are the unit itself, so there is nothing to round. The test also keeps the index
    // into kPassos within the table.
    if (casas < 0 || casas >= 4)
        return valor;
    static constexpr std::int64_t kPassos[] = {10000, 1000, 100, 10};
    const std::int64_t passo = kPassos[casas];
    const std::int64_t metade = passo / 2;
    // 128 bits, because adding half a step near the ends of the 64-bit range, or negating its
    // lowest value, would overflow.
    i128 arredondado = valor;
    switch (modo) {
    case CQKCurrencyEx::ModoArredonda:
        // The division cuts toward zero, so the half is added with the value's own sign. With 2
        // places 12.3450 is 123450; plus 50 it is 123500, which gives 12.35, and -12.3450 gives
        // -12.35.
        arredondado = (valor >= 0 ? i128(valor) + metade : i128(valor) - metade) / passo * passo;
        break;
    case CQKCurrencyEx::ModoTrunca:
        // The integer division drops the rest for both signs: with 2 places 123499 becomes 123400
        // and -123499 becomes -123400.
        if (casas == 2 || casas == 0)
            arredondado = valor / passo * passo;
        break;
    case CQKCurrencyEx::ModoPar:
        if (casas == 2 || casas == 0) {
            // The digit after the last kept one decides; an exact half goes to the even
            // neighbour.
            const i128 magnitude = valor < 0 ? -i128(valor) : i128(valor);
            i128 inteiros = magnitude / passo;
            const i128 resto = magnitude % passo;
            // With 2 places 123450 has 1234 steps and rest 50: 1234 is even, so it stays 123400.
            // 123550 has 1235 steps, which is odd, and goes up to 123600.
            if (resto > metade || (resto == metade && (inteiros & 1) != 0))
                ++inteiros;
            arredondado = valor < 0 ? -inteiros * passo : inteiros * passo;
        }
        break;
    // DefineModo accepts any number; a mode not listed here leaves the value unrounded.
    default:
        break;
    }
    // Only rounding away from zero can leave the range. With no places, the highest count
    // 9223372036854775807 would go up to ...4780000, which does not fit, and is brought back to
    // ...4770000.
    if (arredondado > std::numeric_limits<std::int64_t>::max())
        arredondado -= passo;
    else if (arredondado < std::numeric_limits<std::int64_t>::min())
        arredondado += passo;
    return static_cast<std::int64_t>(arredondado);
}

// An operand of the decimal arithmetic.
struct Decimal {
    DECIMAL valor{};
    // Carries a failed conversion on to PorDecimal, which answers it with 0.
    bool valido = false;
};

Decimal ParaDecimal(CY valor)
{
    Decimal d;
    d.valido = SUCCEEDED(VarDecFromCy(valor, &d.valor));
    return d;
}

// Fails for NaN and for magnitudes the decimal type cannot hold.
Decimal ParaDecimal(double valor)
{
    Decimal d;
    d.valido = SUCCEEDED(VarDecFromR8(valor, &d.valor));
    return d;
}

// Product or quotient through the decimal type: 0 when any step fails.
CY PorDecimal(const Decimal& a, const Decimal& b, bool divide)
{
    CY resultado = CyZero();
    if (!a.valido || !b.valido)
        return resultado;
    DECIMAL d;
    // A zero divisor is reported as a failure code here, not as an infinity, and so ends as 0.
    const HRESULT hr = divide ? VarDecDiv(&a.valor, &b.valor, &d) : VarDecMul(&a.valor, &b.valor, &d);
    CY cy;
    // The conversion back rounds to four places: 10 / 3 gives 3.3333. It fails when the result is
    // beyond the currency range.
    if (SUCCEEDED(hr) && SUCCEEDED(VarCyFromDec(&d, &cy)))
        resultado = cy;
    return resultado;
}

// The ParaDecimal overload follows each operand's type, so a double keeps its decimals beyond the
// fourth: 1000 * 0.00012 gives 0.12, where a factor first made a currency would be 0.0001 and give
// 0.10.
template <typename A, typename B>
CY Produto(A a, B b)
{
    return PorDecimal(ParaDecimal(a), ParaDecimal(b), false);
}

template <typename A, typename B>
CY Quociente(A a, B b)
{
    return PorDecimal(ParaDecimal(a), ParaDecimal(b), true);
}

// Sum, difference or product of two currencies: 0 when the result overflows.
CY Exato(HRESULT (*operacao)(CY, CY, CY*), CY a, CY b)
{
    CY resultado;
    if (FAILED(operacao(a, b, &resultado)))
        resultado = CyZero();
    return resultado;
}

// A double as a default CQKCurrencyEx makes it: four places, no further rounding.
bool ParaCy(double valor, CY& cy) { return SUCCEEDED(VarCyFromR8(valor, &cy)); }

// Sum or difference with a double: 0 also when the double is no currency value.
CY ExatoComDouble(HRESULT (*operacao)(CY, CY, CY*), CY a, double b)
{
    CY cy;
    return ParaCy(b, cy) ? Exato(operacao, a, cy) : CyZero();
}

// A separate overload that keeps the double on the left, since the order of the operands matters
// in a difference.
CY ExatoComDouble(HRESULT (*operacao)(CY, CY, CY*), double a, CY b)
{
    CY cy;
    return ParaCy(a, cy) ? Exato(operacao, cy, b) : CyZero();
}

std::partial_ordering Compara(CY a, CY b) { return a.int64 <=> b.int64; }

// The double is rounded to four places before the comparison, so 1.00004 compares equal to 1.0000.
std::partial_ordering Compara(CY a, double b)
{
    CY cy;
    if (ParaCy(b, cy))
        return a.int64 <=> cy.int64;
    // A failed conversion means NaN or a magnitude beyond the range. NaN has to be singled out
    // first, because the sign test below would class it as a very low number.
    if (std::isnan(b))
        return std::partial_ordering::unordered;
    return b > 0 ? std::partial_ordering::less : std::partial_ordering::greater;
}

// Comparing 0 with the ordering reverses it: less becomes greater, while equal and unordered stay
// as they are.
std::partial_ordering Compara(double a, CY b) { return 0 <=> Compara(b, a); }

}   // namespace

// ---- CQKCurrencyEx ----

CQKCurrencyEx::CQKCurrencyEx() : m_cy(CyZero()), m_nCasas(4), m_nModo(ModoTrunca) {}

// The default constructor runs first because the assignment rounds with the places and mode
// already in the object.
CQKCurrencyEx::CQKCurrencyEx(double valor) : CQKCurrencyEx() { *this = valor; }

CQKCurrencyEx::CQKCurrencyEx(CY valor) : CQKCurrencyEx() { *this = valor; }

CQKCurrencyEx::CQKCurrencyEx(const CQKCurrencyEx& outro)
    : m_cy(CyZero()), m_nCasas(outro.m_nCasas), m_nModo(outro.m_nModo)
{
    // The copy is rounded again, so it can differ from its source: 12.3456 put into a two-place
    // holder by AtribuiSemArredondar is copied as 12.34 in mode 1.
    Guarda(outro.m_cy);
}

CQKCurrencyEx::CQKCurrencyEx(bool duasCasas, bool arredonda, const CQKCurrencyEx& outro)
    : CQKCurrencyEx(duasCasas, arredonda ? ModoArredonda : ModoTrunca, outro)
{
}

// Only the value comes from `outro`; its places and mode are not looked at.
CQKCurrencyEx::CQKCurrencyEx(bool duasCasas, LONG modo, const CQKCurrencyEx& outro)
    : m_cy(CyZero()), m_nCasas(duasCasas ? 2 : 4), m_nModo(modo)
{
    Guarda(outro.m_cy);
}

// The value must be stored before Arredonda, which works on the member in place.
CQKCurrencyEx& CQKCurrencyEx::Guarda(CY valor)
{
    m_cy = valor;
    Arredonda();
    return *this;
}

CQKCurrencyEx& CQKCurrencyEx::operator=(double valor)
{
    CY cy;
    // A double that no currency holds (beyond the range, NaN) gives 0.
    return Guarda(ParaCy(valor, cy) ? cy : CyZero());
}

CQKCurrencyEx& CQKCurrencyEx::operator=(CY valor) { return Guarda(valor); }

// Only the amount is taken; the status of the library's currency is not examined.
CQKCurrencyEx& CQKCurrencyEx::operator=(const COleCurrency& valor) { return Guarda(valor.m_cur); }

CQKCurrencyEx& CQKCurrencyEx::operator=(const CQKCurrencyEx& outro) { return Guarda(outro.m_cy); }

// The operand enters with all four places and only the result is rounded, at every step. In a
// two-place holder with mode 1, adding 0.0050 twice to 10.00 leaves 10.00, because each sum of
// 100050 is cut back to 100000.
CQKCurrencyEx& CQKCurrencyEx::operator+=(CY valor) { return Guarda(Exato(VarCyAdd, m_cy, valor)); }

CQKCurrencyEx& CQKCurrencyEx::operator-=(CY valor) { return Guarda(Exato(VarCySub, m_cy, valor)); }

CQKCurrencyEx& CQKCurrencyEx::operator*=(CY valor) { return Guarda(Exato(VarCyMul, m_cy, valor)); }

CQKCurrencyEx& CQKCurrencyEx::operator/=(CY valor) { return Guarda(Quociente(m_cy, valor)); }

CQKCurrencyEx& CQKCurrencyEx::operator+=(double valor) { return Guarda(ExatoComDouble(VarCyAdd, m_cy, valor)); }

CQKCurrencyEx& CQKCurrencyEx::operator-=(double valor) { return Guarda(ExatoComDouble(VarCySub, m_cy, valor)); }

CQKCurrencyEx& CQKCurrencyEx::operator*=(double valor) { return Guarda(Produto(m_cy, valor)); }

CQKCurrencyEx& CQKCurrencyEx::operator/=(double valor) { return Guarda(Quociente(m_cy, valor)); }

void CQKCurrencyEx::Arredonda() { m_cy.int64 = ArredondaValor(m_cy.int64, m_nCasas, m_nModo); }

// Digits removed here are lost: returning to four places later does not bring them back.
void CQKCurrencyEx::DefineCasas(bool duasCasas, bool arredonda)
{
    m_nCasas = duasCasas ? 2 : 4;
    m_nModo = arredonda ? ModoArredonda : ModoTrunca;
    Arredonda();
}

// A value already rounded to the places does not change with the mode; the new mode shows in later
// values.
void CQKCurrencyEx::DefineModo(LONG modo)
{
    m_nModo = modo;
    Arredonda();
}

void CQKCurrencyEx::DefineArredonda(bool arredonda)
{
    m_nModo = arredonda ? ModoArredonda : ModoTrunca;
    Arredonda();
}

void CQKCurrencyEx::DefineCasasCodigo(int codigo)
{
    switch (codigo) {
    case 0: DefineSemCasas(); break;
    case 1:
    case 2: DefineDuasCasas(); break;
    default: DefineQuatroCasas(); break;
    }
}

void CQKCurrencyEx::DefineSemCasas()
{
    m_nCasas = 0;
    Arredonda();
}

void CQKCurrencyEx::DefineDuasCasas()
{
    m_nCasas = 2;
    Arredonda();
}

// No rounding call is needed, since four places hold every stored value. The mode is kept for a
// later change of places.
void CQKCurrencyEx::DefineQuatroCasas() { m_nCasas = 4; }

double CQKCurrencyEx::Double() const
{
    double valor = 0;
    VarR8FromCy(m_cy, &valor);
    return valor;
}

// Further decimals are cut toward zero, and amounts above 327.67 give 32767.
SHORT CQKCurrencyEx::Centesimos() const
{
    // Hundredths beyond the 16-bit range stay at its ends rather than wrap.
    const std::int64_t centesimos = m_cy.int64 / 100;
    if (centesimos > std::numeric_limits<SHORT>::max())
        return std::numeric_limits<SHORT>::max();
    if (centesimos < std::numeric_limits<SHORT>::min())
        return std::numeric_limits<SHORT>::min();
    return static_cast<SHORT>(centesimos);
}

// 1550 enters as the currency value 0.1550, so 200.00 gives 31.00. The result is not rounded to
// this object's places.
CY CQKCurrencyEx::Percentual(USHORT centesimosPorCento) const
{
    // n hundredths of a percent are n ten-thousandths of the whole.
    return Exato(VarCyMul, m_cy, CY{.int64 = centesimosPorCento});
}

// Multiplies before dividing: 200.00 at 15.5 is 3100, then 31.00. The intermediate product must
// itself fit a currency; if it does not, the result is 0.
CY CQKCurrencyEx::Percentual(CY percentual) const { return Quociente(Exato(VarCyMul, m_cy, percentual), 100.0); }

CY CQKCurrencyEx::Percentual(const CQKCurrencyEx& percentual) const { return Percentual(percentual.m_cy); }

std::string CQKCurrencyEx::Formata() const
{
    std::string texto;
    // GetNumberFormatA accepts only plain digits with a point as decimal separator. The fixed US
    // English locale without user overrides supplies that whatever the machine's settings are.
    if (FAILED(VarBstrFromCy(m_cy, 1033, LOCALE_NOUSEROVERRIDE, texto)))
        return "Erro";
    char virgula[] = ",";
    char ponto[] = ".";
    // The fields are decimals, leading zero, group size, the two separators and the negative form
    // with the minus in front. Since they are all given, the user's locale does not choose them.
    const NUMBERFMTA formato{static_cast<UINT>(m_nCasas), 1, 3, virgula, ponto, 1};
    char numero[100];
    if (GetNumberFormatA(LOCALE_USER_DEFAULT, 0, texto.c_str(), &formato, numero, sizeof numero) == 0)
        return "";
    return numero;
}

// ---- Raw currency values ----

CY operator+(CY a, CY b) { return Exato(VarCyAdd, a, b); }
CY operator+(CY a, double b) { return ExatoComDouble(VarCyAdd, a, b); }
CY operator+(double a, CY b) { return ExatoComDouble(VarCyAdd, a, b); }
CY operator-(CY a, CY b) { return Exato(VarCySub, a, b); }
CY operator-(CY a, double b) { return ExatoComDouble(VarCySub, a, b); }
CY operator-(double a, CY b) { return ExatoComDouble(VarCySub, a, b); }

CY operator-(CY a)
{
    // The most negative count has no positive counterpart: like any overflow, 0.
    if (a.int64 == std::numeric_limits<std::int64_t>::min())
        return CyZero();
    return CY{.int64 = -a.int64};
}

CY operator+(CY a) { return a; }

CY operator*(CY a, CY b) { return Exato(VarCyMul, a, b); }
CY operator*(CY a, double b) { return Produto(a, b); }
CY operator*(double a, CY b) { return Produto(a, b); }
CY operator/(CY a, CY b) { return Quociente(a, b); }
CY operator/(CY a, double b) { return Quociente(a, b); }
CY operator/(double a, CY b) { return Quociente(a, b); }

// A failed operation overwrites the left operand with 0, so its former value is lost; this holds
// for all the compound forms below.
CY& operator+=(CY& a, CY b) { return a = a + b; }
CY& operator+=(CY& a, double b) { return a = a + b; }
CY& operator-=(CY& a, CY b) { return a = a - b; }
CY& operator-=(CY& a, double b) { return a = a - b; }
CY& operator*=(CY& a, CY b) { return a = a * b; }
CY& operator*=(CY& a, double b) { return a = a * b; }
CY& operator/=(CY& a, CY b) { return a = a / b; }
CY& operator/=(CY& a, double b) { return a = a / b; }

// For NaN the ordering is unordered: != is true and the other five are false, so !(a < b) does not
// imply a >= b.
bool operator==(CY a, CY b) { return Compara(a, b) == 0; }
bool operator!=(CY a, CY b) { return Compara(a, b) != 0; }
bool operator<(CY a, CY b) { return Compara(a, b) < 0; }
bool operator>(CY a, CY b) { return Compara(a, b) > 0; }
bool operator<=(CY a, CY b) { return Compara(a, b) <= 0; }
bool operator>=(CY a, CY b) { return Compara(a, b) >= 0; }
bool operator==(CY a, double b) { return Compara(a, b) == 0; }
bool operator!=(CY a, double b) { return Compara(a, b) != 0; }
bool operator<(CY a, double b) { return Compara(a, b) < 0; }
bool operator>(CY a, double b) { return Compara(a, b) > 0; }
bool operator<=(CY a, double b) { return Compara(a, b) <= 0; }
bool operator>=(CY a, double b) { return Compara(a, b) >= 0; }
bool operator==(double a, CY b) { return Compara(a, b) == 0; }
bool operator!=(double a, CY b) { return Compara(a, b) != 0; }
bool operator<(double a, CY b) { return Compara(a, b) < 0; }
bool operator>(double a, CY b) { return Compara(a, b) > 0; }
bool operator<=(double a, CY b) { return Compara(a, b) <= 0; }
bool operator>=(double a, CY b) { return Compara(a, b) >= 0; }

// The operands' own places and modes play no part: the operation runs at four places and rounds
// once, on the final assignment. As the result is held apart until then, the target may also be
// one of the operands.
void AplicaOperador(const CQKCurrencyEx& esquerdo, char operador, const CQKCurrencyEx& direito,
                    CQKCurrencyEx& alvo)
{
    CY resultado;
    switch (operador) {
    case '*': resultado = esquerdo.Cy() * direito.Cy(); break;
    case '+': resultado = esquerdo.Cy() + direito.Cy(); break;
    case '-': resultado = esquerdo.Cy() - direito.Cy(); break;
    case '/': resultado = esquerdo.Cy() / direito.Cy(); break;
    // Must leave the function, since the result has no value to assign at this point.
    default: return;
    }
    alvo = resultado;
}

void AplicaOperadorInteiro(const CQKCurrencyEx& esquerdo, char operador, LONG direito, CQKCurrencyEx& alvo)
{
    CY valor;
    // Any 32-bit whole number fits a currency, so this conversion stays within range: 3 becomes
    // the count 30000.
    VarCyFromI4(direito, &valor);
    AplicaOperador(esquerdo, operador, CQKCurrencyEx(valor), alvo);
}
