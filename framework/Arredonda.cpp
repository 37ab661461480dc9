#include "framework/Arredonda.h"

#include "platform/win/ErrorText.h"
#include "platform/win/OleAuto.h"
#include "platform/win/Records.h"

#include <charconv>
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
    // decimals asked for.
    std::string texto(decimais + 320, '\0');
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

double Trunca(double x, SHORT n)
{
    if (!DecimaisValidos(n))
        return x;
    TextoDozeDecimais impresso(x);
    const std::size_t ponto = impresso.Ponto();
    if (ponto < impresso.comprimento)
        impresso.texto[n == 0 ? ponto : ponto + 1 + n] = '\0';
    return qk::LeDouble(impresso.texto);
}

double Arredonda(double x, SHORT n)
{
    if (!DecimaisValidos(n))
        return x;
    double r = Trunca(x, n);
    // Only the digit right after the kept ones decides; the twelve-decimal text has none
    // after the twelfth.
    const TextoDozeDecimais impresso(x);
    const std::size_t ponto = impresso.Ponto();
    if (ponto == impresso.comprimento)
        return r;
    const std::size_t posicao = ponto + 1 + n;
    const char digito = posicao < impresso.comprimento ? impresso.texto[posicao] : '0';
    if (digito >= '5') {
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
