#include "framework/Arredonda.h"

#include "platform/win/ErrorText.h"
#include "platform/win/OleAuto.h"
#include "platform/win/Records.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace qk {

std::string TextoFixo(double x, int decimais)
{
    if (decimais < 0)
        decimais = 6;
    // Room for the 309 integer digits of the largest double, the sign, the point and the
    // decimals asked for: on the stack for the usual counts of decimals.
    constexpr int kPilha = 400;
    if (decimais <= kPilha - 320) {
        char texto[kPilha];
        const auto [fim, erro] = std::to_chars(texto, texto + sizeof texto, x, std::chars_format::fixed, decimais);
        return erro == std::errc() ? std::string(texto, fim) : std::string();
    }
    std::string texto(std::size_t(decimais) + 320, '\0');
    auto [fim, erro] = std::to_chars(texto.data(), texto.data() + texto.size(), x,
                                     std::chars_format::fixed, decimais);
    if (erro != std::errc())
        return std::string();
    texto.resize(fim - texto.data());
    return texto;
}

double LeDouble(const char* texto)
{
    if (!texto)
        return 0.0;
    static const locale_t localeC = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return localeC ? strtod_l(texto, nullptr, localeC) : std::strtod(texto, nullptr);
}

}   // namespace qk

namespace {

constexpr int kDecimaisMaximos = 12;

bool DecimaisValidos(SHORT n)
{
    return n >= 0 && n <= kDecimaisMaximos;
}

// 10 to the n for n from 0 to 12, exact in a double.
double Potencia10(int n)
{
    double p = 1.0;
    for (int i = 0; i < n; ++i)
        p *= 10.0;
    return p;
}

}   // namespace

namespace {

// x printed "%.12f" into a stack buffer (room for the largest double): its length.
struct TextoDozeDecimais {
    explicit TextoDozeDecimais(double x)
    {
        const auto [fim, erro] = std::to_chars(texto, texto + sizeof texto - 1, x,
                                               std::chars_format::fixed, kDecimaisMaximos);
        comprimento = erro == std::errc() ? std::size_t(fim - texto) : 0;
        texto[comprimento] = '\0';
    }
    // Position of the decimal point, or the length when there is none (inf, nan).
    std::size_t Ponto() const
    {
        const void* ponto = std::memchr(texto, '.', comprimento);
        return ponto ? std::size_t(static_cast<const char*>(ponto) - texto) : comprimento;
    }

    char texto[340];
    std::size_t comprimento;
};

}   // namespace

namespace {

// The number at the start of the text, read as LeDouble reads it (strtod and from_chars both
// give the nearest double to the decimal text); the text is a plain "-ddd.ddd".
double LeTextoDecimal(const char* texto, std::size_t comprimento)
{
    double valor = 0.0;
    const auto [fim, erro] = std::from_chars(texto, texto + comprimento, valor, std::chars_format::fixed);
    if (erro != std::errc() || fim != texto + comprimento)
        return qk::LeDouble(std::string(texto, comprimento).c_str());
    return valor;
}

// x cut to n decimals from its twelve-decimal text; the text is left cut there.
double TruncaImpresso(TextoDozeDecimais& impresso, std::size_t ponto, SHORT n)
{
    if (ponto == impresso.comprimento)   // inf, nan: read back as the C library reads them
        return qk::LeDouble(impresso.texto);
    const std::size_t fim = n == 0 ? ponto : ponto + 1 + std::size_t(n);
    return LeTextoDecimal(impresso.texto, fim);
}

// ---- The twelve-decimal text without the text ----
//
// The twelve-decimal text of x is the exact value of x times 10^12 rounded to a whole
// number N (half to even, as the fixed notation rounds an exact tie), written with a point
// before its last twelve digits. For x = m * 2^-k (m below 2^53) N is m * 10^12 / 2^k
// rounded, which 128-bit arithmetic gives exactly. Cutting the text to n decimals leaves
// T = N / 10^(12-n) digits, whose reading is the double nearest to T / 10^n: when T and
// 10^n are exact doubles (T below 2^53, n at most 12) that is their quotient, since IEEE
// division rounds the exact quotient to the nearest. Other values (whole numbers from 2^53
// on, T beyond 2^53, inf and nan) go through the text.

struct DozeDecimais {
    bool negativo;
    unsigned __int128 n;   // |x| * 10^12, rounded
};

constexpr std::uint64_t kPotencias10[] = {1,
                                          10,
                                          100,
                                          1000,
                                          10000,
                                          100000,
                                          1000000,
                                          10000000,
                                          100000000,
                                          1000000000,
                                          10000000000,
                                          100000000000,
                                          1000000000000};

// False when x is not of the form the integer path takes (inf, nan, |x| of 2^52 or more).
bool DozeDecimaisInteiro(double x, DozeDecimais& d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    d.negativo = (bits >> 63) != 0;
    const int expoente = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int k;   // x = m * 2^-k
    if (expoente == 0) {
        k = 1074;
    } else {
        m |= std::uint64_t{1} << 52;
        k = 1075 - expoente;
    }
    if (k <= 0 || expoente == 0x7FF)
        return false;
    if (k >= 100) {   // m * 10^12 is below 2^93: far below a half
        d.n = 0;
        return true;
    }
    const unsigned __int128 produto = static_cast<unsigned __int128>(m) * kPotencias10[12];
    unsigned __int128 q = produto >> k;
    const unsigned __int128 resto = produto - (q << k);
    const unsigned __int128 metade = static_cast<unsigned __int128>(1) << (k - 1);
    if (resto > metade || (resto == metade && (q & 1) != 0))
        ++q;
    d.n = q;
    return true;
}

// The cut to n decimals: T, and the digit right after it (0 when n is 12). False when T is
// too large to be read back exactly.
bool CorteInteiro(const DozeDecimais& d, SHORT n, std::uint64_t& t, int& digito)
{
    const std::uint64_t divisor = kPotencias10[12 - n];
    unsigned __int128 cortado;
    if (d.n >> 64 == 0) {
        const auto n64 = static_cast<std::uint64_t>(d.n);
        cortado = n64 / divisor;
        digito = n == 12 ? 0 : static_cast<int>((n64 / (divisor / 10)) % 10);
    } else {
        cortado = d.n / divisor;
        digito = n == 12 ? 0 : static_cast<int>((d.n / (divisor / 10)) % 10);
    }
    if (cortado >= (static_cast<unsigned __int128>(1) << 53))
        return false;
    t = static_cast<std::uint64_t>(cortado);
    return true;
}

double LeituraDoCorte(bool negativo, std::uint64_t t, SHORT n)
{
    const double valor = static_cast<double>(t) / static_cast<double>(kPotencias10[n]);
    return negativo ? -valor : valor;
}

}   // namespace

double Trunca(double x, SHORT n)
{
    if (!DecimaisValidos(n))
        return x;
    DozeDecimais d;
    std::uint64_t t;
    int digito;
    if (DozeDecimaisInteiro(x, d) && CorteInteiro(d, n, t, digito))
        return LeituraDoCorte(d.negativo, t, n);
    TextoDozeDecimais impresso(x);
    return TruncaImpresso(impresso, impresso.Ponto(), n);
}

double Arredonda(double x, SHORT n)
{
    if (!DecimaisValidos(n))
        return x;
    // The cut value, and the digit right after the kept ones, which alone decides (the
    // text has none after the twelfth).
    double r;
    int digito;
    DozeDecimais d;
    std::uint64_t t;
    if (DozeDecimaisInteiro(x, d) && CorteInteiro(d, n, t, digito)) {
        r = LeituraDoCorte(d.negativo, t, n);
    } else {
        TextoDozeDecimais impresso(x);
        const std::size_t ponto = impresso.Ponto();
        if (ponto == impresso.comprimento)
            return TruncaImpresso(impresso, ponto, n);
        const std::size_t posicao = ponto + 1 + std::size_t(n);
        digito = posicao < impresso.comprimento ? impresso.texto[posicao] - '0' : 0;
        r = TruncaImpresso(impresso, ponto, n);
    }
    if (digito >= 5) {
        const double passo = 1.0 / Potencia10(n);
        r = x > 0 ? r + passo : r - passo;
    }
    return r;
}

double SomaArredondada(double a, double b, SHORT n)
{
    return Arredonda(a + b, n);
}

double SubtraiArredondada(double a, double b, SHORT n)
{
    return Arredonda(a - b, n);
}

double MultiplicaArredondada(double a, double b, SHORT n)
{
    return Arredonda(a * b, n);
}

double DivideArredondada(double a, double b, SHORT n)
{
    if (b == 0.0)
        return 1.0;
    return Arredonda(a / b, n);
}

void SomaArredondado(double* x, double v, SHORT n)
{
    if (x)
        *x = SomaArredondada(*x, v, n);
}

void SubtraiArredondado(double* x, double v, SHORT n)
{
    if (x)
        *x = SubtraiArredondada(*x, v, n);
}

void MultiplicaArredondado(double* x, double v, SHORT n)
{
    if (x)
        *x = MultiplicaArredondada(*x, v, n);
}

void DivideArredondado(double* x, double v, SHORT n)
{
    if (x)
        *x = DivideArredondada(*x, v, n);
}

void IncrementaArredondado(double* x, SHORT n)
{
    if (x)
        *x = Arredonda(*x + 1.0, n);
}

void DecrementaArredondado(double* x, SHORT n)
{
    if (x)
        *x = Arredonda(*x - 1.0, n);
}

// ---- Texts ----

std::string FormataErro(DWORD codigo)
{
    char cabecalho[32];
    std::snprintf(cabecalho, sizeof cabecalho, "Erro nr : 0x%x\n", static_cast<unsigned>(codigo));
    return std::string(cabecalho) + qk::platform::SystemMessageText(codigo);
}

int FormataDoubleVirgula(double x, char* texto)
{
    if (!texto)
        return 0;
    std::string valor = qk::TextoFixo(x, 6);
    const auto ponto = valor.rfind('.');
    if (ponto != std::string::npos)
        valor[ponto] = ',';
    qk::CopyFixedText(texto, TAMANHO_TEXTO_DOUBLE, valor.c_str());
    return 0;
}

int DoubleParaTexto(char* texto, double x)
{
    return FormataDoubleVirgula(x, texto);
}

// ---- Conversions with the currency type: Automation's ----

double CurrencyParaDouble(CY valor)
{
    double resultado = 0.0;
    VarR8FromCy(valor, &resultado);
    return resultado;
}

HRESULT CyParaDouble(CY valor, double* resultado) { return VarR8FromCy(valor, resultado); }

HRESULT CyParaFloat(CY valor, float* resultado) { return VarR4FromCy(valor, resultado); }

HRESULT FloatParaCy(float valor, CY* resultado) { return VarCyFromR4(valor, resultado); }

HRESULT FloatParaWord(float valor, WORD* resultado) { return VarUI2FromR4(valor, resultado); }

HRESULT CyParaWord(CY valor, WORD* resultado) { return VarUI2FromCy(valor, resultado); }

float ArredondaFloat(float x, SHORT n)
{
    return static_cast<float>(qk::LeDouble(qk::TextoFixo(x, n).c_str()));
}

CodigoValor* MontaCodigoValor(CodigoValor* par, DWORD a, DWORD b, WORD valor)
{
    if (!par)
        return nullptr;
    par->codigo = (a << 8) | b;
    par->valor = valor;
    return par;
}
