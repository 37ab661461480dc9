#include "framework/Arredonda.h"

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

namespace {

struct TextoDeErro {
    DWORD codigo;
    const char* texto;
};

// The system's texts (Portuguese, the users' language) for the codes this system meets.
// A result code of the Win32 facility (0x8007xxxx) has the text of its Win32 code.
constexpr TextoDeErro kTextosDeErro[] = {
    {0, "A operação foi concluída com êxito."},
    {1, "Função incorreta."},
    {2, "O sistema não pode encontrar o arquivo especificado."},
    {3, "O sistema não pode encontrar o caminho especificado."},
    {4, "O sistema não pode abrir o arquivo."},
    {5, "Acesso negado."},
    {6, "Identificador inválido."},
    {8, "Não há armazenamento suficiente disponível para processar este comando."},
    {14, "Não há armazenamento suficiente disponível para concluir esta operação."},
    {32, "O arquivo já está sendo usado por outro processo."},
    {53, "O caminho da rede não foi encontrado."},
    {80, "O arquivo existe."},
    {87, "O parâmetro está incorreto."},
    {112, "Não há espaço suficiente no disco."},
    {183, "Não é possível criar um arquivo já existente."},
    {234, "Há mais dados disponíveis."},
    {259, "Não há mais dados disponíveis."},
    {1722, "O servidor RPC não está disponível."},
    {0x80004001u, "Não implementado"},
    {0x80004002u, "Interface sem suporte"},
    {0x80004003u, "Ponteiro inválido"},
    {0x80004004u, "Operação anulada"},
    {0x80004005u, "Erro não especificado"},
    {0x8000FFFFu, "Falha catastrófica"},
    {0x80010108u, "O objeto chamado foi desconectado de seus clientes."},
    {0x8002000Au, "Estouro."},
    {0x80020005u, "Tipo não coincidente."},
    {0x80040154u, "Classe não registrada"},
    {0x800401F0u, "CoInitialize não foi chamado."},
    {0x80080005u, "Falha na execução do servidor"},
};

}   // namespace

const char* qk::TextoDoSistema(DWORD codigo)
{
    for (const auto& item : kTextosDeErro)
        if (item.codigo == codigo)
            return item.texto;
    if ((codigo & 0xFFFF0000u) == 0x80070000u)
        return TextoDoSistema(codigo & 0xFFFFu);
    return "";
}

std::string FormataErro(DWORD codigo)
{
    char cabecalho[32];
    std::snprintf(cabecalho, sizeof cabecalho, "Erro nr : 0x%x\n", static_cast<unsigned>(codigo));
    return std::string(cabecalho) + qk::TextoDoSistema(codigo);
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

// ---- Conversions with the currency type ----
// The Automation conversions, done exactly on the 64-bit count of ten-thousandths.

namespace {

constexpr double kEscalaCy = 10000.0;

// The nearest whole number of units of a count of ten-thousandths, ties to the even one.
std::int64_t UnidadesArredondadasAoPar(std::int64_t decimosMilesimos)
{
    std::int64_t q = decimosMilesimos / 10000;
    const std::int64_t r = decimosMilesimos % 10000;
    if (r > 5000 || (r == 5000 && q % 2 != 0))
        ++q;
    else if (r < -5000 || (r == -5000 && q % 2 != 0))
        --q;
    return q;
}

}   // namespace

double CurrencyParaDouble(CY valor)
{
    return static_cast<double>(valor.int64) / kEscalaCy;
}

HRESULT CyParaDouble(CY valor, double* resultado)
{
    if (!resultado)
        return E_POINTER;
    *resultado = CurrencyParaDouble(valor);
    return S_OK;
}

HRESULT CyParaFloat(CY valor, float* resultado)
{
    if (!resultado)
        return E_POINTER;
    *resultado = static_cast<float>(CurrencyParaDouble(valor));
    return S_OK;
}

HRESULT FloatParaCy(float valor, CY* resultado)
{
    if (!resultado)
        return E_POINTER;
    // A float times 10000 is exact in a double.
    const double escalado = static_cast<double>(valor) * kEscalaCy;
    constexpr double kLimite = 9223372036854775808.0;   // 2^63
    if (!(escalado >= -kLimite && escalado < kLimite))
        return DISP_E_OVERFLOW;
    const double inteiro = std::nearbyint(escalado);   // ties to even
    if (inteiro >= kLimite)
        return DISP_E_OVERFLOW;
    resultado->int64 = static_cast<std::int64_t>(inteiro);
    return S_OK;
}

HRESULT FloatParaWord(float valor, WORD* resultado)
{
    if (!resultado)
        return E_POINTER;
    const double v = valor;
    if (!(v >= -0.5 && v < 65535.5))
        return DISP_E_OVERFLOW;
    *resultado = static_cast<WORD>(std::nearbyint(v));
    return S_OK;
}

HRESULT CyParaWord(CY valor, WORD* resultado)
{
    if (!resultado)
        return E_POINTER;
    const std::int64_t unidades = UnidadesArredondadasAoPar(valor.int64);
    if (unidades < 0 || unidades > 0xFFFF)
        return DISP_E_OVERFLOW;
    *resultado = static_cast<WORD>(unidades);
    return S_OK;
}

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
