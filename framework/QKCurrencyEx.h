// CQKCurrencyEx: a currency value (ten-thousandths) that keeps its own places (0, 2 or 4)
// and rounding mode, and re-rounds itself after every assignment and compound operation.
// Beside it, operators and comparisons on raw currency values (CY).
//
// Rounding modes (`Arredonda`): 0 half away from zero, 1 cut toward zero (the default),
// 2 half to even (places 2 and 0 only). With 4 places no mode changes anything.
//
// Products with a double and every quotient go through the OLE decimal type; a failed
// operation (a zero divisor, a result beyond the currency range, a double that no currency
// holds) gives 0, never an error.
#pragma once

#include "platform/win/OleCurrency.h"
#include "platform/win/WinTypes.h"

#include <string>

class CQKCurrencyEx {
public:
    enum : LONG { ModoArredonda = 0, ModoTrunca = 1, ModoPar = 2 };

    CQKCurrencyEx();                                    // 0, 4 places, mode 1
    CQKCurrencyEx(double valor);
    CQKCurrencyEx(CY valor);
    CQKCurrencyEx(const CQKCurrencyEx& outro);          // places, mode and value of outro
    CQKCurrencyEx(bool duasCasas, bool arredonda, const CQKCurrencyEx& outro);
    CQKCurrencyEx(bool duasCasas, LONG modo, const CQKCurrencyEx& outro);
    virtual ~CQKCurrencyEx() = default;

    // Assignments copy the value only: places and mode stay, and the value is re-rounded.
    CQKCurrencyEx& operator=(double valor);
    CQKCurrencyEx& operator=(CY valor);
    CQKCurrencyEx& operator=(const COleCurrency& valor);
    CQKCurrencyEx& operator=(const CQKCurrencyEx& outro);

    CQKCurrencyEx& operator+=(CY valor);
    CQKCurrencyEx& operator-=(CY valor);
    CQKCurrencyEx& operator*=(CY valor);
    CQKCurrencyEx& operator/=(CY valor);
    CQKCurrencyEx& operator+=(double valor);
    CQKCurrencyEx& operator-=(double valor);
    CQKCurrencyEx& operator*=(double valor);
    CQKCurrencyEx& operator/=(double valor);

    // The value as given, not re-rounded to the places (a holder of two places may so keep
    // four decimals until its next assignment or operation).
    void AtribuiSemArredondar(CY valor) { m_cy = valor; }

    void Arredonda();
    void DefineCasas(bool duasCasas, bool arredonda);
    void DefineModo(LONG modo);
    void DefineArredonda(bool arredonda);
    void DefineCasasCodigo(int codigo);   // 0: no places; 1 or 2: two; other: four
    void DefineSemCasas();
    void DefineDuasCasas();
    void DefineQuatroCasas();

    SHORT Casas() const { return m_nCasas; }
    LONG Modo() const { return m_nModo; }
    bool SemCasas() const { return m_nCasas == 0; }
    bool DuasCasas() const { return m_nCasas == 2; }
    bool QuatroCasas() const { return m_nCasas == 4; }
    bool Arredondando() const { return m_nModo == ModoArredonda; }

    CY Cy() const { return m_cy; }
    void ObtemCy(CY& cy) const { cy = m_cy; }
    double Double() const;
    SHORT Centesimos() const;             // the amount in hundredths (12.34 gives 1234)
    CY Percentual(USHORT centesimosPorCento) const;   // 1550 is 15.50 %
    CY Percentual(CY percentual) const;               // percentual in units of 1 %
    CY Percentual(const CQKCurrencyEx& percentual) const;
    std::string Formata() const;          // "1.234.567,89"; "Erro" when no text

private:
    CQKCurrencyEx& Guarda(CY valor);      // stores and re-rounds

    CY m_cy;            // ten-thousandths
    SHORT m_nCasas;     // 0, 2 or 4
    LONG m_nModo;       // rounding mode, see above
};

// Operators on raw currency values; a double operand is first made a currency value as a
// default CQKCurrencyEx makes it, except in products and quotients, where it enters the
// decimal arithmetic directly. Nothing here rounds beyond the four places.
CY operator+(CY a, CY b);
CY operator+(CY a, double b);
CY operator+(double a, CY b);
CY operator-(CY a, CY b);
CY operator-(CY a, double b);
CY operator-(double a, CY b);
CY operator-(CY a);
CY operator+(CY a);
CY operator*(CY a, CY b);
CY operator*(CY a, double b);
CY operator*(double a, CY b);
CY operator/(CY a, CY b);
CY operator/(CY a, double b);
CY operator/(double a, CY b);
CY& operator+=(CY& a, CY b);
CY& operator+=(CY& a, double b);
CY& operator-=(CY& a, CY b);
CY& operator-=(CY& a, double b);
CY& operator*=(CY& a, CY b);
CY& operator*=(CY& a, double b);
CY& operator/=(CY& a, CY b);
CY& operator/=(CY& a, double b);

// Comparisons of the counts of ten-thousandths. A double beyond the currency range compares
// as beyond every currency value; NaN is unequal to every value and neither below nor above.
bool operator==(CY a, CY b);
bool operator!=(CY a, CY b);
bool operator<(CY a, CY b);
bool operator>(CY a, CY b);
bool operator<=(CY a, CY b);
bool operator>=(CY a, CY b);
bool operator==(CY a, double b);
bool operator!=(CY a, double b);
bool operator<(CY a, double b);
bool operator>(CY a, double b);
bool operator<=(CY a, double b);
bool operator>=(CY a, double b);
bool operator==(double a, CY b);
bool operator!=(double a, CY b);
bool operator<(double a, CY b);
bool operator>(double a, CY b);
bool operator<=(double a, CY b);
bool operator>=(double a, CY b);

// alvo = esquerdo <op> direito for op '*', '+', '-' or '/', re-rounded under alvo's places
// and mode; any other character leaves alvo as it was.
void AplicaOperador(const CQKCurrencyEx& esquerdo, char operador, const CQKCurrencyEx& direito,
                    CQKCurrencyEx& alvo);
void AplicaOperadorInteiro(const CQKCurrencyEx& esquerdo, char operador, LONG direito, CQKCurrencyEx& alvo);
