// CQKCurrency: a money value (the class library's currency: ten-thousandths and a status)
// with a number of places that results keep (2 or 4) and a rounding flag, combined by the
// four operators or by an operator given as a character ('+', '-', '*', '/').
//
// Results of an operator are a copy of the left object with the new value, adjusted to the
// left object's settings:
// - with the rounding flag, the value is rounded to the places (half to even, as the
//   double-to-currency conversion rounds);
// - with 2 places, the value is then cut toward zero to whole hundredths.
// '*' and '/' work on the doubles of the two values. A result that cannot be a currency
// value (a zero divisor, a result beyond the currency range, a sum that overflows) holds 0.
#pragma once

#include "platform/win/OleCurrency.h"
#include "platform/win/WinTypes.h"

class CQKCurrency : public COleCurrency {
public:
    CQKCurrency();
    CQKCurrency(const CQKCurrency&) = default;
    CQKCurrency& operator=(const CQKCurrency&) = default;
    virtual ~CQKCurrency() = default;

    CQKCurrency operator+(const CQKCurrency& outro) const;
    CQKCurrency operator-(const CQKCurrency& outro) const;
    CQKCurrency operator*(const CQKCurrency& outro) const;
    CQKCurrency operator/(const CQKCurrency& outro) const;   // this ÷ outro

    int Casas() const { return m_nCasas; }
    void DefineCasas(int casas) { m_nCasas = casas; }   // 2 or 4; other values keep every place
    bool Arredondando() const { return m_bArredonda != 0; }
    void DefineArredonda(bool arredonda) { m_bArredonda = arredonda ? 1 : 0; }

private:
    CQKCurrency Combina(const CQKCurrency& outro, bool soma) const;
    double ArredondaDouble(double valor) const;
    void CortaCasas();                  // with 2 places: cut toward zero to hundredths
    void AjustaValor();                 // adjustment of a sum or difference
    void DefineDoDouble(double valor);  // adjustment of a product or quotient

    int m_nCasas;                       // places that results keep: 2 or 4
    // Working operands: scratch of the operators, with no meaning between two operations.
    mutable double m_dOperando1;        // of '*' and '/'
    mutable double m_dOperando2;
    mutable CY m_cyTrabalho;            // of '+' and '-'
    mutable COleCurrency m_curEsquerdo;
    mutable COleCurrency m_curDireito;
    BYTE m_bArredonda;                  // non-zero: results are rounded to m_nCasas places
};

// The value, copied out.
void ObtemCy(const CQKCurrency& valor, CY& cy);
// Sets the value of `alvo` from its two halves; status and settings stay.
void DefineCy(ULONG lo, LONG hi, CQKCurrency& alvo);

// alvo = esquerdo <op> direito for op '+', '-', '*' or '/', under alvo's places, rounding
// flag and status; any other character leaves alvo as it was.
void AplicaOperador(const CQKCurrency& esquerdo, char operador, const CQKCurrency& direito, CQKCurrency& alvo);
// The same with a whole number n as the right operand (n.0000).
void AplicaOperadorInteiro(const CQKCurrency& esquerdo, char operador, LONG direito, CQKCurrency& alvo);
