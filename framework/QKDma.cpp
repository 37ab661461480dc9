#include "framework/QKDma.h"

#include "framework/Calendario.h"
#include "framework/QKClock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

using namespace qk::calendario;

namespace {

// Weekday names, Sunday first.
constexpr const char* kNomesDiaSemana[7] = {"Domingo",      "Segunda-feira", "Terça-feira", "Quarta-feira",
                                            "Quinta-feira", "Sexta-feira",   "Sábado"};

// Two digits say the whole year only inside the compact window.
constexpr int kPrimeiroAnoCompacto = 1927;
constexpr int kUltimoAnoCompacto = 2026;

// Parts of a text that no date or month has: a negative part, a day above 31, a month above
// 12, or a year that is neither two-digit (up to 100) nor on the scale.
bool ParteForaDoTexto(int dia, int mes, int ano)
{
    return dia < 0 || mes < 0 || ano < 0 || dia > 31 || mes > 12 || (ano > 100 && ano < kPrimeiroAno)
           || ano > kUltimoAno;
}

// Whether the year prints with four digits: always for the codes of a four-digit year; for
// the others with the four-digit flag when two digits would not say which year it is.
bool AnoComQuatroDigitos(bool codigoDeQuatro, bool quatroDigitos, int mes, int ano)
{
    return codigoDeQuatro
           || (quatroDigitos && mes != 0 && (ano < kPrimeiroAnoCompacto || ano > kUltimoAnoCompacto));
}

struct Campo {
    int valor;
    int largura;
};

// The fields with leading zeros to their width, joined by the separator. The callers have
// checked that the buffer holds them.
char* EscreveCampos(char* texto, int tamanho, char separador, std::initializer_list<Campo> campos)
{
    int escritos = 0;
    for (const Campo& campo : campos) {
        if (escritos > 0)
            texto[escritos++] = separador;
        escritos += std::snprintf(texto + escritos, static_cast<std::size_t>(tamanho - escritos), "%0*d",
                                  campo.largura, campo.valor);
    }
    return texto;
}

Campo CampoAno(int ano, bool quatro)
{
    return quatro ? Campo{ano, 4} : Campo{ano % 100, 2};
}

char* TextoVazio(char* texto)
{
    texto[0] = '\0';
    return texto;
}

// ---- The reader of typed dates ----

enum ClasseCaractere { Digito = 0, Barra = 1, Branco = 2, Fim = 3 };

constexpr int kRejeita = -1;
constexpr int kAceita = -2;

// Next state by the class of the character read. States 0 to 2 read the first number, 3 to 6
// the second, 7 and on the third; states 9 to 11 are also the third to fifth digit of a
// second number that ends the text (a month and a year of up to five digits).
constexpr int kTransicoes[12][4] = {
    /* 0 */ {1, kRejeita, 0, kRejeita},
    /* 1 */ {2, 3, 2, kRejeita},
    /* 2 */ {kRejeita, 3, 2, kRejeita},
    /* 3 */ {4, kRejeita, 3, kRejeita},
    /* 4 */ {5, 7, 6, kAceita},
    /* 5 */ {9, 7, 6, kAceita},
    /* 6 */ {kRejeita, 7, 6, kAceita},
    /* 7 */ {8, kRejeita, 7, kRejeita},
    /* 8 */ {9, kRejeita, 11, kAceita},
    /* 9 */ {10, kRejeita, 11, kAceita},
    /* 10 */ {11, kRejeita, 11, kAceita},
    /* 11 */ {kRejeita, kRejeita, 11, kAceita},
};

// A digit read in these states starts the next number.
bool IniciaCampo(int estado)
{
    return estado == 0 || estado == 3 || estado == 7;
}

int Classe(char caractere)
{
    if (caractere >= '0' && caractere <= '9')
        return Digito;
    if (caractere == '/')
        return Barra;
    if (caractere == ' ' || caractere == '\t')
        return Branco;
    return caractere == '\0' ? Fim : kRejeita;
}

// A number of the text: its digits (the state table allows five at most).
struct CampoLido {
    int valor = 0;
    int digitos = 0;
};

// Splits the text into its numbers; false when the text is not of the forms above.
bool SeparaCampos(const char* texto, CampoLido (&campos)[3], int& quantidade)
{
    quantidade = 0;
    int estado = 0;
    for (const char* p = texto;; ++p) {
        const int classe = Classe(*p);
        if (classe == kRejeita)
            return false;
        const int proximo = kTransicoes[estado][classe];
        if (proximo == kAceita)
            return true;
        if (proximo == kRejeita)
            return false;
        if (classe == Digito) {
            if (IniciaCampo(estado))
                ++quantidade;
            CampoLido& campo = campos[quantidade - 1];
            campo.valor = campo.valor * 10 + (*p - '0');
            ++campo.digitos;
        }
        estado = proximo;
    }
}

template <typename T>
void Devolve(T* saida, T valor)
{
    if (saida)
        *saida = valor;
}

}   // namespace

// ---- CQKDma ----

void CQKDma::DefineData(int dia, int mes, int ano)
{
    ano = AnoPeloPivo(ano);
    if (dia < 1 || mes < 1 || mes > 12 || !AnoNaEscala(ano)) {
        m_lDma = 0;
        return;
    }
    dia = std::min(dia, DiasDoMes(mes, ano));
    long long numero = kDiasAntesDoMes[mes] + 365LL * (ano - kPrimeiroAno) + ano / 400 + ano / 4 - ano / 100
                       + dia - 446;
    // The leap days counted above include this year's, which January and February precede.
    if (mes <= 2 && AnoBissexto(ano))
        --numero;
    m_lDma = static_cast<LONG>(numero);
}

void CQKDma::ObtemData(int& dia, int& mes, int& ano) const
{
    dia = mes = ano = 0;
    if (!Valido())
        return;
    int y = static_cast<int>((m_lDma - 2) / 365.2425) + kPrimeiroAno;
    // The day of the year counted as in a common year: in a leap year January and February
    // come one lower, 29 February landing on 59 with 28 February on 58.
    long long r = m_lDma + 446LL - 365LL * (y - kPrimeiroAno) - y / 4 + y / 100 - y / 400;
    const bool inicioDeBissexto = r <= 59 && AnoBissexto(y);
    if (inicioDeBissexto)
        ++r;
    // The year taken from the division may be one off at the turn of a year.
    if (r == 0) {
        dia = 31;
        mes = 12;
        ano = y - 1;
        return;
    }
    if (r == 366) {
        dia = 1;
        mes = 1;
        ano = y + 1;
        return;
    }
    if (r < 0 || r > 366)
        return;
    int m = 1;
    if (inicioDeBissexto)
        m = r > 31 ? 2 : 1;
    else
        while (m < 12 && r > kDiasAntesDoMes[m + 1])
            ++m;
    dia = static_cast<int>(r) - kDiasAntesDoMes[m];
    mes = m;
    ano = y;
}

bool CQKDma::DefineValor(LONG dma)
{
    const bool aceito = dma == 0 || (dma >= MINIMO && dma <= MAXIMO);
    m_lDma = aceito ? dma : 0;
    return aceito;
}

void CQKDma::DefineCompacta(WORD dma)
{
    m_lDma = dma >= PRIMEIRO_COMPACTO && dma <= ULTIMO_COMPACTO ? dma : 0;
}

void CQKDma::DefineBase1850(WORD dma)
{
    // The old scale starts two years later, and from its 29 February 1900 on it runs one day
    // ahead of the calendar.
    constexpr WORD k29Fevereiro1900 = 18322;
    if (dma == 0)
        m_lDma = 0;
    else
        m_lDma = dma + (dma < k29Fevereiro1900 ? 732 : 731);
}

CQKMa CQKDma::Ma() const
{
    int dia, mes, ano;
    ObtemData(dia, mes, ano);
    CQKMa ma;
    ma.DefineMesAno(mes, ano);
    return ma;
}

void CQKDma::DefineDeMa(const CQKMa& ma, int dia)
{
    int mes, ano;
    ma.ObtemMesAno(mes, ano);
    DefineData(dia, mes, ano);
}

bool CQKDma::ParaDataHora(COleDateTime& dataHora) const
{
    if (Vazio()) {
        dataHora = COleDateTime();
        return true;
    }
    int dia, mes, ano;
    ObtemData(dia, mes, ano);
    dataHora.SetDate(ano, mes, dia);
    return dataHora.GetStatus() == COleDateTime::valid;
}

char* CQKDma::Formata(char* texto, int tamanho, int codigo, char separador, bool quatroDigitos) const
{
    int dia, mes, ano;
    ObtemData(dia, mes, ano);
    return MontaTextoDma(dia, mes, ano, texto, tamanho, codigo, separador, quatroDigitos);
}

CQKString CQKDma::Texto(int codigo, char separador) const
{
    char texto[12] = {};
    return CQKString(Formata(texto, sizeof(texto), codigo, separador, false));
}

bool CQKDma::LeTexto(const char* texto)
{
    int dia, mes, ano;
    const bool lido = LeDataTexto(texto, &dia, &mes, &ano, false);
    DefineData(dia, mes, ano);
    return lido;
}

int CQKDma::DiaDaSemana() const
{
    // Day 2, 1 January 1848, was a Saturday.
    return Valido() ? (m_lDma + 4) % 7 + 1 : 0;
}

char* CQKDma::NomeDiaSemana(char* texto, int tamanho, bool abreviado) const
{
    if (!texto || tamanho <= 0)
        return texto;
    std::memset(texto, 0, static_cast<std::size_t>(tamanho));
    if (!Valido())
        return texto;
    const char* nome = kNomesDiaSemana[DiaDaSemana() - 1];
    std::size_t copiar = std::min(std::strlen(nome), static_cast<std::size_t>(tamanho - 1));
    if (abreviado)
        copiar = std::min<std::size_t>(copiar, 3);
    std::memcpy(texto, nome, copiar);
    return texto;
}

CQKString CQKDma::NomeDiaSemana(bool abreviado) const
{
    char texto[16];
    return CQKString(NomeDiaSemana(texto, sizeof(texto), abreviado));
}

CQKDma CQKDma::Hoje()
{
    CQKDma hoje;
    hoje.DefineHoje();
    return hoje;
}

void CQKDma::DefineHoje()
{
    DefineTempo(QKNowAsTime32());
}

void CQKDma::DefineTempo(LONG tempo)
{
    m_lDma = 0;
    // The time values of the platform count from 1970; earlier ones convert to no day.
    if (tempo <= 0)
        return;
    const std::time_t momento = tempo;
    std::tm local{};
    if (!localtime_r(&momento, &local))
        return;
    DefineData(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

int CQKDma::Dia() const
{
    int dia, mes, ano;
    ObtemData(dia, mes, ano);
    return dia;
}

int CQKDma::Mes() const
{
    int dia, mes, ano;
    ObtemData(dia, mes, ano);
    return mes;
}

int CQKDma::Ano(bool quatroDigitos) const
{
    int dia, mes, ano;
    ObtemData(dia, mes, ano);
    return quatroDigitos ? ano : ano % 100;
}

void CQKDma::DefineDia(int dia)
{
    int antigo, mes, ano;
    ObtemData(antigo, mes, ano);
    DefineData(dia, mes, ano);
}

void CQKDma::DefineMes(int mes)
{
    int dia, antigo, ano;
    ObtemData(dia, antigo, ano);
    DefineData(dia, mes, ano);
}

void CQKDma::DefineAno(int ano)
{
    int dia, mes, antigo;
    ObtemData(dia, mes, antigo);
    DefineData(dia, mes, ano);
}

void CQKDma::PrimeiroDiaDoMes()
{
    DefineDia(1);
}

void CQKDma::UltimoDiaDoMes()
{
    DefineDia(31);   // clamped to the month's length
}

CQKDma CQKDma::PrimeiroDia() const
{
    CQKDma dia = *this;
    dia.PrimeiroDiaDoMes();
    return dia;
}

CQKDma CQKDma::UltimoDia() const
{
    CQKDma dia = *this;
    dia.UltimoDiaDoMes();
    return dia;
}

void CQKDma::SomaDias(LONG dias)
{
    SomaDiasLongos(dias);
}

void CQKDma::SomaDiasLongos(long long dias)
{
    // No date plus some days is still no date.
    if (Vazio())
        return;
    const long long soma = m_lDma + dias;
    m_lDma = soma >= MINIMO && soma <= MAXIMO ? static_cast<LONG>(soma) : 0;
}

void CQKDma::SomaMeses(SHORT meses)
{
    SomaMesesLongos(meses);
}

void CQKDma::SomaMesesLongos(long long meses)
{
    if (meses == 0)
        return;
    long long soma = Ma().Valor() + meses;
    if (soma < 0 || soma > CQKMa::MAXIMO)
        soma = 0;
    CQKMa ma;
    ma.DefineValor(static_cast<LONG>(soma));
    DefineDeMa(ma, Dia());
}

void CQKDma::SomaAnos(int anos)
{
    SomaAnosLongos(anos);
}

void CQKDma::SomaAnosLongos(long long anos)
{
    if (anos == 0)
        return;
    // A year off the scale empties the value here; DefineAno would read a result below 100
    // as a two-digit year.
    const long long ano = Ano(true) + anos;
    if (!AnoNaEscala(ano)) {
        Limpa();
        return;
    }
    DefineAno(static_cast<int>(ano));
}

void CQKDma::SomaAnos(CY anos)
{
    if (anos.int64 == 0)
        return;
    SomaMesesLongos(((anos.int64 % 10000) * 12) / 10000);
    SomaAnosLongos(anos.int64 / 10000);
}

void CQKDma::SomaHoras(LONG horas)
{
    if (horas != 0)
        SomaDiasLongos(horas / 24);
}

void CQKDma::SomaHoras(CY horas)
{
    if (horas.int64 != 0)
        SomaDiasLongos(horas.int64 / 10000 / 24);
}

void CQKDma::SomaPeriodo(CY quantidade, int unidade)
{
    const long long valor = quantidade.int64;   // ten-thousandths of the unit
    if (valor == 0)
        return;
    long long meses = 0;
    long long dias = 0;
    switch (unidade) {
    case PeriodoAnos:
        SomaAnos(quantidade);
        return;
    case PeriodoMeses:
        meses = valor / 10000;
        dias = (valor % 10000) * 30 / 10000;
        break;
    case PeriodoSemanas:
        dias = static_cast<long long>(static_cast<__int128>(valor) * 7 / 10000);
        break;
    case PeriodoDias:
        dias = valor / 10000;
        break;
    case PeriodoHoras:
        SomaHoras(quantidade);
        return;
    default:
        return;
    }
    SomaMesesLongos(meses);
    SomaDiasLongos(dias);
}

SituacaoData CQKDma::Situacao() const
{
    if (Valido())
        return SituacaoValida;
    return Vazio() ? SituacaoVazia : SituacaoInvalida;
}

// ---- Texts ----

char* MontaTextoDma(int dia, int mes, int ano, char* texto, int tamanho, int codigo, char separador,
                    bool quatroDigitos)
{
    if (!texto || tamanho <= 0)
        return texto;
    const bool codigoDeQuatro = codigo == FormatoDDMMAAAA || codigo == FormatoMMDDAAAA || codigo == FormatoAAAAMMDD;
    const bool codigoDeDois = codigo == FormatoDDMMAA || codigo == FormatoMMDDAA || codigo == FormatoAAMMDD;
    const int minimo = codigoDeQuatro || (codigoDeDois && quatroDigitos) ? 11 : 9;
    if (tamanho < minimo || ParteForaDoTexto(dia, mes, ano))
        return TextoVazio(texto);
    if (mes != 0)
        ano = AnoPeloPivo(ano);
    const Campo campoAno = CampoAno(ano, AnoComQuatroDigitos(codigoDeQuatro, quatroDigitos, mes, ano));
    switch (codigo) {
    case FormatoDDMMAA:
    case FormatoDDMMAAAA:
        return EscreveCampos(texto, tamanho, separador, {{dia, 2}, {mes, 2}, campoAno});
    case FormatoMMDDAA:
    case FormatoMMDDAAAA:
        return EscreveCampos(texto, tamanho, separador, {{mes, 2}, {dia, 2}, campoAno});
    case FormatoAAMMDD:
    case FormatoAAAAMMDD:
        return EscreveCampos(texto, tamanho, separador, {campoAno, {mes, 2}, {dia, 2}});
    case FormatoMMAA:
    case FormatoMMAAAA:
    case FormatoAAMM:
    case FormatoAAAAMM:
        return MontaTextoMa(mes, ano, texto, tamanho, codigo, separador, false);
    default:
        return texto;
    }
}

char* MontaTextoMa(int mes, int ano, char* texto, int tamanho, int codigo, char separador, bool quatroDigitos)
{
    if (!texto || tamanho <= 0)
        return texto;
    const bool codigoDeQuatro = codigo == FormatoDDMMAAAA || codigo == FormatoMMDDAAAA || codigo == FormatoAAAAMMDD
                                || codigo == FormatoMMAAAA || codigo == FormatoAAAAMM;
    const int minimo = codigoDeQuatro || quatroDigitos ? 8 : 6;
    if (tamanho < minimo || ParteForaDoTexto(0, mes, ano))
        return TextoVazio(texto);
    // The day codes print the month in the day code's order of year and month.
    switch (codigo) {
    case FormatoDDMMAA:
    case FormatoMMDDAA:
        codigo = FormatoMMAA;
        break;
    case FormatoDDMMAAAA:
    case FormatoMMDDAAAA:
        codigo = FormatoMMAAAA;
        break;
    case FormatoAAMMDD:
        codigo = FormatoAAMM;
        break;
    case FormatoAAAAMMDD:
        codigo = FormatoAAAAMM;
        break;
    default:
        break;
    }
    const Campo campoAno = CampoAno(ano, AnoComQuatroDigitos(codigoDeQuatro, quatroDigitos, mes, ano));
    switch (codigo) {
    case FormatoMMAA:
    case FormatoMMAAAA:
        return EscreveCampos(texto, tamanho, separador, {{mes, 2}, campoAno});
    case FormatoAAMM:
    case FormatoAAAAMM:
        return EscreveCampos(texto, tamanho, separador, {campoAno, {mes, 2}});
    default:
        return texto;
    }
}

// ---- Reading typed dates ----

bool LeDataTexto(const char* texto, int* dia, int* mes, int* ano, bool mes13)
{
    Devolve(dia, 0);
    Devolve(mes, 0);
    Devolve(ano, 0);
    if (!texto)
        return false;
    CampoLido campos[3];
    int quantidade = 0;
    if (!SeparaCampos(texto, campos, quantidade))
        return false;
    const bool comDia = campos[2].digitos > 0;
    const CampoLido& campoAno = comDia ? campos[2] : campos[1];
    const CampoLido& campoMes = comDia ? campos[1] : campos[0];

    const int anoLido = campoAno.digitos < 3 ? AnoPeloPivo(campoAno.valor) : campoAno.valor;
    if (!AnoNaEscala(anoLido))
        return false;
    if (campoMes.digitos > 2 || campoMes.valor < 1 || campoMes.valor > (mes13 ? 13 : 12))
        return false;
    int diaLido = 0;
    if (dia || comDia) {
        if (!comDia)
            return false;
        diaLido = campos[0].valor;
        if (diaLido < 1 || diaLido > DiasDoMes(campoMes.valor, anoLido))
            return false;
    }
    Devolve(dia, diaLido);
    Devolve(mes, campoMes.valor);
    Devolve(ano, anoLido);
    return true;
}

bool LeMesAnoTexto(const char* texto, int* mes, int* ano)
{
    return LeDataTexto(texto, nullptr, mes, ano, false);
}
