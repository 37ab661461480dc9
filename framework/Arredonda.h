// Rounded arithmetic of report values and the thin numeric conversions of the framework.
//
// Report values are doubles printed with a fixed number of decimals. They are rounded from
// their twelve-decimal text, half away from zero, so that what the report prints is what a
// person reading the value would round (2.675 prints 2.68 although the double is a hair
// below 2.675). The number of decimals n is a signed 16-bit value from 0 to 12; any other n
// leaves the value as it is.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

// ---- Rounded arithmetic ----
double Trunca(double x, SHORT n);
double Arredonda(double x, SHORT n);

double SomaArredondada(double a, double b, SHORT n);
double SubtraiArredondada(double a, double b, SHORT n);
double MultiplicaArredondada(double a, double b, SHORT n);
double DivideArredondada(double a, double b, SHORT n);   // 1.0 when b is 0

// In-place forms; a null pointer is left alone.
void SomaArredondado(double* x, double v, SHORT n);
void SubtraiArredondado(double* x, double v, SHORT n);
void MultiplicaArredondado(double* x, double v, SHORT n);
void DivideArredondado(double* x, double v, SHORT n);    // x = 1.0 when v is 0
void IncrementaArredondado(double* x, SHORT n);
void DecrementaArredondado(double* x, SHORT n);

// ---- Texts ----
// Texts of FormataDoubleVirgula and DoubleParaTexto: at most 51 characters and the NUL.
constexpr int TAMANHO_TEXTO_DOUBLE = 52;

// "Erro nr : 0x%x\n%s": the code in hexadecimal and the system's text for it (empty when the
// system has none).
std::string FormataErro(DWORD codigo);

// x as "%.6f" with the decimal point made a comma, into a buffer of TAMANHO_TEXTO_DOUBLE
// bytes (a longer text is cut); returns 0.
int FormataDoubleVirgula(double x, char* texto);
int DoubleParaTexto(char* texto, double x);

// ---- Conversions with the currency type ----
// The Automation conversions (OleAuto.h) with their result codes: E_INVALIDARG for a null
// output, DISP_E_OVERFLOW when the value does not fit (the output then left as it was).
double CurrencyParaDouble(CY valor);                   // VarR8FromCy
HRESULT CyParaDouble(CY valor, double* resultado);     // VarR8FromCy
HRESULT CyParaFloat(CY valor, float* resultado);       // VarR4FromCy
HRESULT FloatParaCy(float valor, CY* resultado);       // VarCyFromR4: the float's decimal, half to even
HRESULT FloatParaWord(float valor, WORD* resultado);   // VarUI2FromR4: half to even, within 0..65535
HRESULT CyParaWord(CY valor, WORD* resultado);         // VarUI2FromCy: half to even, within 0..65535

// x printed "%.*f" with n decimals and read back.
float ArredondaFloat(float x, SHORT n);

// A code built of two parts (a in the bits above the low eight, b in those) with its value.
struct CodigoValor {
    DWORD codigo;
    WORD valor;
};
CodigoValor* MontaCodigoValor(CodigoValor* par, DWORD a, DWORD b, WORD valor);

namespace qk {

// x in fixed notation with the given decimals, as the C library's "%.*f" prints it in the
// "C" locale (a negative count prints six decimals). Independent of the process's locale.
std::string TextoFixo(double x, int decimais);

// The number at the start of a text, as the C library's atof reads it in the "C" locale.
double LeDouble(const char* texto);

}   // namespace qk
