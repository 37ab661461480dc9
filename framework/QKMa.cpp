/*
 * Converts months to and from a single 16-bit number and does month arithmetic on it. DefineMesAno
 * and ObtemMesAno are the two directions, and the part getters, part setters and text functions go
 * through them. Numbers from outside are checked against a range, and a refused one leaves 0, the
 * empty month. Work on days is passed to CQKDma.
 */
#include "framework/QKMa.h"

#include "framework/Calendario.h"

#include <algorithm>
#include <string>

using namespace qk::calendario;

void CQKMa::DefineMesAno(int mes, int ano)
{
    // The pivot comes before the range test, which would refuse a two-digit year. June of 24
    // becomes 2024 and gives 12 * 176 + 6 = 2118.
    ano = AnoPeloPivo(ano);
    if (mes < 1 || mes > 12 || !AnoNaEscala(ano))
        m_wMa = 0;
    else
        m_wMa = static_cast<WORD>(12 * (ano - kPrimeiroAno) + mes);
}

void CQKMa::ObtemMesAno(int& mes, int& ano) const
{
    mes = ano = 0;
    if (!Valido())
        return;
    int anos = m_wMa / 12;
    int m = m_wMa - 12 * anos;
    // December divides evenly and would fall into the next year as month 0: 24 gives 2 years and 0
    // months, corrected to month 12 of 1849.
    if (m == 0) {
        m = 12;
        --anos;
    }
    mes = m;
    ano = anos + kPrimeiroAno;
}

bool CQKMa::DefineValor(LONG ma)
{
    const bool aceito = ma == 0 || (ma >= MINIMO && ma <= MAXIMO);
    m_wMa = aceito ? static_cast<WORD>(ma) : 0;
    return aceito;
}

void CQKMa::DefineCompacta(WORD ma)
{
    m_wMa = ma >= PRIMEIRO_COMPACTO && ma <= ULTIMO_COMPACTO ? ma : 0;
}

void CQKMa::DefineBase1850(WORD ma)
{
    // The old scale counts from January 1850 and ends with June 2029.
    constexpr WORD kUltimoBase1850 = 2154;
    constexpr WORD kMesesDe1848e1849 = 24;
    // The shift of 24 months joins the scales: 2154 becomes 2178, which is 12 * 181 + 6, June
    // 2029.
    m_wMa = ma >= 1 && ma <= kUltimoBase1850 ? static_cast<WORD>(ma + kMesesDe1848e1849) : 0;
}

void CQKMa::DefineDeDma(const CQKDma& dma)
{
    *this = dma.Ma();
}

CQKDma CQKMa::DiaDoMes(int dia) const
{
    CQKDma resultado;
    resultado.DefineDeMa(*this, dia);
    return resultado;
}

CQKDma CQKMa::PrimeiroDia() const
{
    return DiaDoMes(1);
}

CQKDma CQKMa::UltimoDia() const
{
    return DiaDoMes(31);   // clamped to the month's length
}

void CQKMa::SomaMeses(SHORT meses)
{
    // Summed in a wider type, so that a negative or too large result is seen before it is cut to
    // 16 bits.
    const long soma = static_cast<long>(m_wMa) + meses;
    m_wMa = soma >= 0 && soma <= MAXIMO ? static_cast<WORD>(soma) : 0;
}

int CQKMa::Mes() const
{
    int mes, ano;
    ObtemMesAno(mes, ano);
    return mes;
}

int CQKMa::Ano(bool quatroDigitos) const
{
    int mes, ano;
    ObtemMesAno(mes, ano);
    return quatroDigitos ? ano : ano % 100;
}

void CQKMa::DefineMes(int mes)
{
    if (Valido())
        DefineMesAno(mes, Ano());
    else
        Limpa();
}

void CQKMa::DefineAno(int ano)
{
    if (Valido())
        DefineMesAno(Mes(), ano);
    else
        Limpa();
}

char* CQKMa::Formata(char* texto, int tamanho, int codigo, char separador, bool quatroDigitos) const
{
    int mes, ano;
    ObtemMesAno(mes, ano);
    return MontaTextoMa(mes, ano, texto, tamanho, codigo, separador, quatroDigitos);
}

CQKString CQKMa::Texto(int codigo, char separador) const
{
    char texto[10] = {};
    return CQKString(Formata(texto, sizeof(texto), codigo, separador, false));
}

bool CQKMa::LeTexto(const char* texto, bool comSeparador)
{
    std::string completo = texto ? texto : "";
    // "062024" becomes "06/2024"; a text shorter than two characters gets the '/' at its end,
    // since inserting beyond it would throw.
    if (texto && !comSeparador)
        completo.insert(std::min<std::size_t>(2, completo.size()), 1, '/');
    int mes, ano;
    const bool lido = LeMesAnoTexto(texto ? completo.c_str() : nullptr, &mes, &ano);
    DefineMesAno(mes, ano);
    return lido;
}

CQKMa CQKMa::Hoje()
{
    CQKMa hoje;
    hoje.DefineHoje();
    return hoje;
}

void CQKMa::DefineHoje()
{
    *this = CQKDma::Hoje().Ma();
}

SituacaoData CQKMa::Situacao() const
{
    if (Valido())
        return SituacaoValida;
    // A number above 34440, which the unchecked assignment from a WORD lets in, is invalid rather
    // than empty.
    return Vazio() ? SituacaoVazia : SituacaoInvalida;
}
