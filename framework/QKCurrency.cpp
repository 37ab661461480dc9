#include "framework/QKCurrency.h"

#include "platform/win/OleAuto.h"

#include <cstdint>

CQKCurrency::CQKCurrency()
    : m_nCasas(4), m_dOperando1(0), m_dOperando2(0), m_cyTrabalho{}, m_bArredonda(0)
{
}

// Rounds a double to the object's places through the currency conversion, which keeps
// four places: with two places the amount is taken in hundreds first, so that its four
// places are the two wanted ones. Other places leave the double as it is.
double CQKCurrency::ArredondaDouble(double valor) const
{
    if (m_nCasas != 2 && m_nCasas != 4)
        return valor;
    const double escala = m_nCasas == 2 ? 100.0 : 1.0;
    CY cy;
    double arredondado = 0;
    if (FAILED(VarCyFromR8(valor / escala, &cy)) || FAILED(VarR8FromCy(cy, &arredondado)))
        return valor;
    return arredondado * escala;
}

void CQKCurrency::CortaCasas()
{
    if (m_nCasas == 2)
        m_cur.int64 = m_cur.int64 / 100 * 100;
}

void CQKCurrency::AjustaValor()
{
    if (m_bArredonda) {
        double valor = 0;
        VarR8FromCy(m_cur, &valor);
        if (FAILED(VarCyFromR8(ArredondaDouble(valor), &m_cur)))
            m_cur.int64 = 0;
    }
    CortaCasas();
}

void CQKCurrency::DefineDoDouble(double valor)
{
    if (m_bArredonda)
        valor = ArredondaDouble(valor);
    if (FAILED(VarCyFromR8(valor, &m_cur)))
        m_cur.int64 = 0;
    CortaCasas();
}

CQKCurrency CQKCurrency::Combina(const CQKCurrency& outro, bool soma) const
{
    m_cyTrabalho = outro.m_cur;
    m_curEsquerdo = static_cast<const COleCurrency&>(*this);
    m_curDireito = static_cast<const COleCurrency&>(outro);
    CQKCurrency resultado(*this);
    // Only the value of the library's sum is taken: the result keeps this object's status.
    resultado.m_cur = (soma ? m_curEsquerdo + m_curDireito : m_curEsquerdo - m_curDireito).m_cur;
    resultado.AjustaValor();
    return resultado;
}

CQKCurrency CQKCurrency::operator+(const CQKCurrency& outro) const { return Combina(outro, true); }

CQKCurrency CQKCurrency::operator-(const CQKCurrency& outro) const { return Combina(outro, false); }

CQKCurrency CQKCurrency::operator*(const CQKCurrency& outro) const
{
    CQKCurrency resultado(*this);
    VarR8FromCy(m_cur, &resultado.m_dOperando1);
    VarR8FromCy(outro.m_cur, &resultado.m_dOperando2);
    resultado.DefineDoDouble(resultado.m_dOperando1 * resultado.m_dOperando2);
    return resultado;
}

CQKCurrency CQKCurrency::operator/(const CQKCurrency& outro) const
{
    CQKCurrency resultado(*this);
    VarR8FromCy(m_cur, &resultado.m_dOperando1);
    VarR8FromCy(outro.m_cur, &resultado.m_dOperando2);
    // A zero divisor gives an infinity or NaN, which no currency holds: the result is 0.
    resultado.DefineDoDouble(resultado.m_dOperando1 / resultado.m_dOperando2);
    return resultado;
}

void ObtemCy(const CQKCurrency& valor, CY& cy) { cy = valor.m_cur; }

void DefineCy(ULONG lo, LONG hi, CQKCurrency& alvo)
{
    alvo.m_cur.int64 =
        static_cast<std::int64_t>((std::uint64_t(static_cast<std::uint32_t>(hi)) << 32) | lo);
}

void AplicaOperador(const CQKCurrency& esquerdo, char operador, const CQKCurrency& direito, CQKCurrency& alvo)
{
    // The operation runs on a copy of the target (its status, places and rounding flag)
    // holding the left value.
    CQKCurrency trabalho(alvo);
    trabalho.m_cur = esquerdo.m_cur;
    switch (operador) {
    case '*': alvo = trabalho * direito; break;
    case '+': alvo = trabalho + direito; break;
    case '-': alvo = trabalho - direito; break;
    case '/': alvo = trabalho / direito; break;
    default: break;
    }
}

void AplicaOperadorInteiro(const CQKCurrency& esquerdo, char operador, LONG direito, CQKCurrency& alvo)
{
    CQKCurrency valor;
    VarCyFromI4(direito, &valor.m_cur);
    AplicaOperador(esquerdo, operador, valor, alvo);
}
