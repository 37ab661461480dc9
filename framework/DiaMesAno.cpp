#include "framework/DiaMesAno.h"

#include "framework/Calendario.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

using qk::calendario::AnoBissexto;
using qk::calendario::kPivo;

// The days before each month in a common year (index = month; index 13 is the whole year).
constexpr int kDiasAntesDoMesDiaMesAno[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// Bases of the compact day formula: the day number of 31 December 1999 and of the day
// before the scale's own origin (30 December 1899 of the OLE serial).
constexpr long long kBaseDia2000 = 55518;
constexpr long long kBaseDia1900 = 18993;
// Bases of the program's month formula.
constexpr long long kBaseMes2000 = 1824;
constexpr long long kBaseMes1900 = 949;

// The compact window.
constexpr WORD kPrimeiroDiaDaJanela = 28856;   // 01/01/1927
constexpr WORD kUltimoDiaDaJanela = 65380;     // 31/12/2026

// Full scale, where a four-digit year outside the window is placed: 1 January 1848 is 2;
// 1 stands for any earlier day and 65535 (4 June 2027) for any later one.
constexpr int kPrimeiroAnoDaEscala = qk::calendario::kPrimeiroAno;
constexpr int kUltimoAnoEm16Bits = 2027;
constexpr long long kAntesDaEscala = 1;
constexpr long long kMaiorPalavra = 65535;

WORD Palavra(long long valor)
{
    return static_cast<WORD>(static_cast<unsigned long long>(valor) & 0xFFFFu);
}

bool MesValido(int mes)
{
    return mes >= 1 && mes <= 12;
}

// Last two digits of a year, never negative.
int DoisUltimosDigitos(int ano)
{
    const int resto = ano % 100;
    return resto < 0 ? resto + 100 : resto;
}

int AnoDoPivoDiaMesAno(int doisDigitos)
{
    return doisDigitos < kPivo ? 2000 + doisDigitos : 1900 + doisDigitos;
}

int DiasNoAno(long long ano)
{
    return AnoBissexto(ano) ? 366 : 365;
}

int DiasDoMesNoAno(int mes, long long ano)
{
    return qk::calendario::DiasDoMes(mes, ano);
}

// Four-digit year from the year index of the compact functions (years since 1848 taken
// modulo 100 around the pivot): t = index - 152 from 2000 on, else index - 52, both on 16
// bits, so an index below 52 wraps back to the 1800s.
int AnoDoIndice(long long indice)
{
    const WORD t = indice > 151 ? Palavra(indice - 152) : Palavra(indice - 52);
    return t < kPivo ? t + 2000 : Palavra(t + 1900);
}

// ---- Texts ----

// Writes `valor` with exactly `largura` digits; a value that does not fit prints as the
// nearest value that does, so a text never grows past its fixed width.
char* EscreveCampo(char* destino, long long valor, int largura)
{
    long long maximo = 1;
    for (int i = 0; i < largura; ++i)
        maximo *= 10;
    valor = std::clamp(valor, 0LL, maximo - 1);
    for (int i = largura - 1; i >= 0; --i) {
        destino[i] = static_cast<char>('0' + valor % 10);
        valor /= 10;
    }
    return destino + largura;
}

// dd/mm/<year> with a year of `digitosAno` digits (4 or 2); 11 or 9 characters with the NUL.
char* EscreveDiaMesAno(char* texto, int dia, int mes, long long ano, int digitosAno)
{
    char* p = EscreveCampo(texto, dia, 2);
    *p++ = '/';
    p = EscreveCampo(p, mes, 2);
    *p++ = '/';
    p = EscreveCampo(p, ano, digitosAno);
    *p = '\0';
    return texto;
}

// mm/<year>; 8 or 6 characters with the NUL.
char* EscreveMesAno(char* texto, int mes, long long ano, int digitosAno)
{
    char* p = EscreveCampo(texto, mes, 2);
    *p++ = '/';
    p = EscreveCampo(p, ano, digitosAno);
    *p = '\0';
    return texto;
}

// The year as the framework prints it with the century flag: "19" from the pivot on, "20"
// below it; an empty value prints "0000".
long long AnoComSeculo(int doisDigitos, bool vazio)
{
    if (vazio)
        return 0;
    return doisDigitos >= kPivo ? 1900 + doisDigitos : 2000 + doisDigitos;
}

// Characters [inicio, inicio + tamanho) of a text read as the C library's atoi reads them
// (leading blanks and a sign accepted, reading stops at the first other character, no
// digits give 0). Nothing past the end of the text is read: a field beyond it is 0.
int LeCampo(const char* texto, std::size_t inicio, std::size_t tamanho)
{
    if (!texto)
        return 0;
    const std::size_t comprimento = strnlen(texto, inicio + tamanho);
    if (comprimento <= inicio)
        return 0;
    char campo[8] = {};
    std::memcpy(campo, texto + inicio, std::min({tamanho, comprimento - inicio, sizeof(campo) - 1}));
    return std::atoi(campo);
}

// The digits among the first `maximo` characters of a text, in order.
std::string SoDigitos(const char* texto, std::size_t maximo)
{
    std::string digitos;
    if (!texto)
        return digitos;
    for (std::size_t i = 0; i < maximo && texto[i] != '\0'; ++i)
        if (texto[i] >= '0' && texto[i] <= '9')
            digitos.push_back(texto[i]);
    return digitos;
}

int LeCampo(const std::string& texto, std::size_t inicio, std::size_t tamanho)
{
    return LeCampo(texto.c_str(), inicio, tamanho);
}

template <typename T>
void DevolveDiaMesAno(T* saida, T valor)
{
    if (saida)
        *saida = valor;
}

// ---- Numbers ----

// The compact day formula on a reduced year y with its base: the day is clamped to the
// month (February counted as 29, and 28 unless y is divisible by 4). A month outside 1 to
// 12 is no date at all.
WORD DiaCompacto(int dia, int mes, long long y, long long base)
{
    if (!MesValido(mes))
        return 0;
    const bool bissexto = y % 4 == 0;
    dia = std::min(dia, mes == 2 ? 29 : qk::calendario::DiasDoMes(mes, y));
    if (mes == 2 && dia == 29 && !bissexto)
        dia = 28;
    const long long numero = base + (y + 3) / 4 + kDiasAntesDoMesDiaMesAno[mes] + 365 * y + dia
                             + (mes >= 3 && bissexto ? 1 : 0);
    return Palavra(numero);
}

// A four-digit year outside the window: its day on the full scale, which 16 bits hold from
// 1 January 1848 to 4 June 2027; earlier days give 1 and later ones 65535, so that a
// comparison with the window's days still says before or after.
WORD DiaNaEscalaCompleta(int dia, int mes, int ano)
{
    if (!MesValido(mes))
        return 0;
    if (ano < kPrimeiroAnoDaEscala)
        return Palavra(kAntesDaEscala);
    if (ano > kUltimoAnoEm16Bits)
        return Palavra(kMaiorPalavra);
    dia = std::min(dia, DiasDoMesNoAno(mes, ano));
    long long numero = 2 + kDiasAntesDoMesDiaMesAno[mes] + (mes > 2 && AnoBissexto(ano) ? 1 : 0) + dia - 1LL;
    for (int a = kPrimeiroAnoDaEscala; a < ano; ++a)
        numero += DiasNoAno(a);
    return Palavra(std::clamp(numero, kAntesDaEscala, kMaiorPalavra));
}

struct Data {
    int dia;
    int mes;
    int ano;
};

// The days from 1 January 1847 to 1 January of each year after it, for the years a 16-bit
// day number reaches (a date prints once per line of a report: the walk year by year cost more
// than the rest of its printing).
constexpr int kPrimeiroAnoDaTabela = 1847;
constexpr int kAnosDaTabela = 300;
const std::array<long long, kAnosDaTabela>& DiasAteOAno()
{
    static const std::array<long long, kAnosDaTabela> tabela = [] {
        std::array<long long, kAnosDaTabela> dias{};
        for (int i = 1; i < kAnosDaTabela; ++i)
            dias[i] = dias[i - 1] + DiasNoAno(kPrimeiroAnoDaTabela + i - 1);
        return dias;
    }();
    return tabela;
}

// Walks whole years and then months from 1 January of `ano`; `resto` counts the days after it.
Data CaminhaDias(long long resto, int ano)
{
    const auto& tabela = DiasAteOAno();
    if (resto >= 0 && ano >= kPrimeiroAnoDaTabela && ano < kPrimeiroAnoDaTabela + kAnosDaTabela) {
        // The whole years at once: the last year of the table that begins on or before the day.
        const long long desde = tabela[static_cast<std::size_t>(ano - kPrimeiroAnoDaTabela)] + resto;
        const auto depois = std::upper_bound(tabela.begin(), tabela.end(), desde);
        if (depois != tabela.end()) {
            ano = kPrimeiroAnoDaTabela + static_cast<int>(depois - tabela.begin()) - 1;
            resto = desde - *(depois - 1);
        }
    }
    while (resto >= DiasNoAno(ano)) {
        resto -= DiasNoAno(ano);
        ++ano;
    }
    ++resto;
    int mes = 1;
    while (mes < 12 && resto > DiasDoMesNoAno(mes, ano)) {
        resto -= DiasDoMesNoAno(mes, ano);
        ++mes;
    }
    return {static_cast<int>(resto), mes, ano};
}

// The date of a compact day number as the program prints it: inside the window by the walk
// from 1927; outside it on the full scale (1 January 1847 is day -363), which is what a
// 16-bit day number outside the window means.
Data DataDoDia(WORD dia)
{
    if (dia >= kPrimeiroDiaDaJanela && dia <= kUltimoDiaDaJanela)
        return CaminhaDias(Palavra(dia - kPrimeiroDiaDaJanela), 1927);
    return CaminhaDias(dia + 363LL, 1847);
}

// Month and four-digit year of the program's month number: (value - 948) mod 12, with 0
// read as 12, and (value - 949) div 12 + 1927. Taken with floor division, so below the
// window they continue the scale (1 = January 1848) instead of going negative.
void MesAnoDaCompetencia(WORD competencia, int& mes, int& ano)
{
    const long long desde = static_cast<long long>(competencia) - 949;   // months since January 1927
    const long long anos = desde >= 0 ? desde / 12 : -((-desde + 11) / 12);
    mes = static_cast<int>(desde - 12 * anos) + 1;
    ano = static_cast<int>(anos + 1927);
}

// The program's month formula on a reduced year y with its base.
WORD CompetenciaCompacta(int mes, long long y, long long base)
{
    return Palavra(base + mes + 12 * y - (Palavra(y) > 26 ? 325 : 0));
}

// Today's local date as "dd/mm/yyyy"; false when the local time cannot be read.
bool TextoDeHoje(char (&texto)[32])
{
    const std::time_t agora = std::chrono::system_clock::to_time_t(qk::platform::Now());
    std::tm local{};
    if (!localtime_r(&agora, &local))
        return false;
    std::snprintf(texto, sizeof(texto), "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900);
    return true;
}

}   // namespace

// ---- Program-side functions ----

WORD DiaDeDiaMesAno(int dia, int mes, int ano)
{
    if (dia == 0 && mes == 0 && ano == 0)
        return 0;
    if (ano < 100)
        return DiaCompacto(dia, mes, ano, ano < kPivo ? kBaseDia2000 : kBaseDia1900);
    if (ano >= 1927 && ano <= 1999)
        return DiaCompacto(dia, mes, ano - 1900, kBaseDia1900);
    if (ano >= 2000 && ano <= 2026)
        return DiaCompacto(dia, mes, ano - 2000, kBaseDia2000);
    return DiaNaEscalaCompleta(dia, mes, ano);
}

WORD TextoParaDia(const char* texto)
{
    return DiaDeDiaMesAno(LeCampo(texto, 0, 2), LeCampo(texto, 3, 2), LeCampo(texto, 6, 4));
}

char* DiaParaTexto(const WORD* dia, char* texto)
{
    if (!texto)
        return texto;
    const WORD valor = dia ? *dia : 0;
    if (valor == 0)
        return EscreveDiaMesAno(texto, 0, 0, 0, 4);
    const Data data = DataDoDia(valor);
    return EscreveDiaMesAno(texto, data.dia, data.mes, data.ano, 4);
}

WORD DiaDeHoje()
{
    char texto[32];
    return TextoDeHoje(texto) ? TextoParaDia(texto) : 0;
}

WORD DmaDeHoje()
{
    char texto[32];
    return TextoDeHoje(texto) ? TextoParaDma(texto) : 0;
}

WORD CompetenciaDeMesAno(int mes, int ano)
{
    if (mes == 0 && ano == 0)
        return 0;
    if (ano < 100)
        return CompetenciaCompacta(mes, ano, ano < kPivo ? kBaseMes2000 : kBaseMes1900);
    if (ano >= 1927 && ano <= 1999)
        return CompetenciaCompacta(mes, ano - 1900, kBaseMes1900);
    if (ano >= 2000 && ano <= 2026)
        return CompetenciaCompacta(mes, ano - 2000, kBaseMes2000);
    // Outside the window: the full month scale, which never collides with the window's months.
    const long long completo = 12LL * (ano - kPrimeiroAnoDaEscala) + mes;
    return Palavra(std::clamp(completo, kAntesDaEscala, kMaiorPalavra));
}

WORD TextoParaCompetencia(const char* texto)
{
    return CompetenciaDeMesAno(LeCampo(texto, 0, 2), LeCampo(texto, 3, 4));
}

char* CompetenciaParaTexto(const WORD* competencia, char* texto)
{
    if (!texto)
        return texto;
    const WORD valor = competencia ? *competencia : 0;
    if (valor == 0)
        return EscreveMesAno(texto, 0, 0, 4);
    int mes = 0;
    int ano = 0;
    MesAnoDaCompetencia(valor, mes, ano);
    return EscreveMesAno(texto, mes, ano, 4);
}

WORD DiaParaMes(const WORD* dia)
{
    char texto[11];
    DiaParaTexto(dia, texto);
    return CompetenciaDeMesAno(LeCampo(texto, 3, 2), LeCampo(texto, 6, 4));
}

int DiasNoMes(const WORD* competencia)
{
    const WORD valor = competencia ? *competencia : 0;
    if (valor == 0)
        return 0;
    int mes = 0;
    int ano = 0;
    MesAnoDaCompetencia(valor, mes, ano);
    return DiasDoMesNoAno(mes, ano);
}

WORD DiaParaCompetencia(const WORD* dia)
{
    // The reports ask for the month of every movement they look at, some of them once per
    // account and month of a period: the month of each of the 65,536 day numbers is worked
    // out once, on the first call.
    static const std::array<WORD, 65536> meses = [] {
        std::array<WORD, 65536> tabela{};
        for (std::size_t numero = 0; numero < tabela.size(); ++numero)
            tabela[numero] = DmaParaMa(static_cast<WORD>(numero));
        return tabela;
    }();
    return meses[dia ? *dia : 0];
}

WORD DiaDoMesEmDma(int dia, const WORD* competencia)
{
    return MaParaDma(dia, competencia ? *competencia : 0);
}

char* TextoDma(const WORD* dma, char* texto)
{
    return DmaParaTexto(dma ? *dma : 0, texto, false);
}

char* TextoDmaValor(WORD dma, char* texto)
{
    return DmaParaTexto(dma, texto, false);
}

char* TextoMa(const WORD* ma, char* texto)
{
    return MaParaTexto(ma ? *ma : 0, texto, false);
}

char* TextoMaValor(WORD ma, char* texto)
{
    return MaParaTexto(ma, texto, false);
}

// ---- Framework compact functions ----

WORD MaDeMesAno(int mes, int ano)
{
    const int aa = DoisUltimosDigitos(ano);
    if (mes == 0 && aa == 0)
        return 0;
    return Palavra(static_cast<long long>(mes) + 12 * aa + (aa < kPivo ? 1824 : 624));
}

WORD DmaDeDiaMesAno(int dia, int mes, int ano)
{
    const int aa = DoisUltimosDigitos(ano);
    if (dia == 0 && mes == 0 && aa == 0)
        return 0;
    return DiaCompacto(dia, mes, aa, aa < kPivo ? kBaseDia2000 : kBaseDia1900);
}

int MaParaMesAno(WORD ma, int* mes, int* ano)
{
    int m = 0;
    int a = 0;
    if (ma != 0) {
        long long indice = ma / 12;
        m = ma % 12;
        if (m == 0) {
            m = 12;
            --indice;
        }
        a = AnoDoIndice(indice);
    }
    DevolveDiaMesAno(mes, m);
    DevolveDiaMesAno(ano, a);
    return a;
}

int DmaParaDiaMesAno(WORD dma, int* dia, int* mes, int* ano)
{
    int d = 0;
    int m = 0;
    int a = 0;
    if (dma != 0) {
        // e counts whole years of 365.25 days; d is the day of year e (0 = the last day of
        // the year before, which the quarter days leave there).
        const long long e = static_cast<long long>(dma / 365.25);
        int resto = Palavra(dma - 365 * e - (e + 3) / 4);
        long long indiceAno = e;
        if (resto == 0) {
            d = 31;
            m = 12;
            indiceAno = e - 1;
        } else if (resto <= 31) {
            d = resto;
            m = 1;
        } else if (resto <= 59) {
            d = resto - 31;
            m = 2;
        } else {
            if (e % 4 == 0)
                --resto;
            if (resto == 59) {
                d = 29;
                m = 2;
            } else {
                m = 12;
                while (m > 1 && kDiasAntesDoMesDiaMesAno[m] >= resto)
                    --m;
                d = resto - kDiasAntesDoMesDiaMesAno[m];
            }
        }
        a = AnoDoIndice(indiceAno);
    }
    DevolveDiaMesAno(dia, d);
    DevolveDiaMesAno(mes, m);
    DevolveDiaMesAno(ano, a);
    return a;
}

char* FormataMesAno(int mes, int ano, char* texto, bool seculo)
{
    if (!texto)
        return texto;
    const int aa = DoisUltimosDigitos(ano);
    if (!seculo)
        return EscreveMesAno(texto, mes, aa, 2);
    return EscreveMesAno(texto, mes, AnoComSeculo(aa, mes == 0 && aa == 0), 4);
}

char* FormataDiaMesAno(int dia, int mes, int ano, char* texto, bool seculo)
{
    if (!texto)
        return texto;
    const int aa = DoisUltimosDigitos(ano);
    if (!seculo)
        return EscreveDiaMesAno(texto, dia, mes, aa, 2);
    return EscreveDiaMesAno(texto, dia, mes, AnoComSeculo(aa, dia == 0 && mes == 0 && aa == 0), 4);
}

int TextoParaMesAno(const char* texto, int* mes, int* ano)
{
    const int m = LeCampo(texto, 0, 2);
    int a = LeCampo(texto, 3, 2);
    if (m != 0 || a != 0)
        a = AnoDoPivoDiaMesAno(a);
    DevolveDiaMesAno(mes, m);
    DevolveDiaMesAno(ano, a);
    return a;
}

int TextoParaDiaMesAno(const char* texto, int* dia, int* mes, int* ano)
{
    // dd/mm/yy, ddmmyy, dd/mm/yyyy and ddmmyyyy: only the digits count. An eight-digit date
    // must be of the 1900s or 2000s; its century is then dropped and the pivot decides.
    std::string digitos = SoDigitos(texto, 14);
    int d = 0;
    int m = 0;
    int a = 0;
    bool valido = true;
    if (digitos.size() == 8) {
        const int seculo = LeCampo(digitos, 4, 2);
        valido = seculo == 19 || seculo == 20;
        digitos.erase(4, 2);
    }
    if (valido) {
        d = LeCampo(digitos, 0, 2);
        m = LeCampo(digitos, 2, 2);
        a = LeCampo(digitos, 4, 2);
        if (d != 0 || m != 0 || a != 0)
            a = AnoDoPivoDiaMesAno(a);
    }
    DevolveDiaMesAno(dia, d);
    DevolveDiaMesAno(mes, m);
    DevolveDiaMesAno(ano, a);
    return a;
}

WORD DmaParaMa(WORD dma)
{
    int mes = 0;
    int ano = 0;
    DmaParaDiaMesAno(dma, nullptr, &mes, &ano);
    return MaDeMesAno(mes, ano);
}

WORD MaParaDma(int dia, WORD ma)
{
    int mes = 0;
    int ano = 0;
    MaParaMesAno(ma, &mes, &ano);
    return DmaDeDiaMesAno(dia, mes, ano);
}

WORD TextoParaMa(const char* texto)
{
    int mes = 0;
    int ano = 0;
    TextoParaMesAno(texto, &mes, &ano);
    return MaDeMesAno(mes, ano);
}

WORD TextoParaDma(const char* texto)
{
    int dia = 0;
    int mes = 0;
    int ano = 0;
    TextoParaDiaMesAno(texto, &dia, &mes, &ano);
    return DmaDeDiaMesAno(dia, mes, ano);
}

char* MaParaTexto(WORD ma, char* texto, bool seculo)
{
    int mes = 0;
    int ano = 0;
    MaParaMesAno(ma, &mes, &ano);
    return FormataMesAno(mes, ano, texto, seculo);
}

char* DmaParaTexto(WORD dma, char* texto, bool seculo)
{
    int dia = 0;
    int mes = 0;
    int ano = 0;
    DmaParaDiaMesAno(dma, &dia, &mes, &ano);
    return FormataDiaMesAno(dia, mes, ano, texto, seculo);
}

// ---- Old 16-bit scale ----

// The old scale counted every fourth year as a leap year, 1900 included.
WORD DmaBase1850DeDiaMesAno(int dia, int mes, int ano)
{
    if (dia == 0 && mes == 0 && ano == 0)
        return 0;
    if (!MesValido(mes))
        return 0;
    const long long a = ano;
    const long long numero = 365 * a + (a - 1849) / 4 + kDiasAntesDoMesDiaMesAno[mes]
                             + (mes > 2 && a % 4 == 0 ? 1 : 0) + dia - 675250;
    return Palavra(numero);
}

WORD TextoParaMaBase1850(const char* texto)
{
    const std::string digitos = SoDigitos(texto, 15);
    const long long mes = LeCampo(digitos, 0, 2);
    const long long ano = LeCampo(digitos, 2, 4);
    if (mes == 0 && ano == 0)
        return 0;
    return Palavra(12 * ano + mes - 22200);
}

WORD TextoParaDmaBase1850(const char* texto)
{
    const std::string digitos = SoDigitos(texto, 15);
    return DmaBase1850DeDiaMesAno(LeCampo(digitos, 0, 2), LeCampo(digitos, 2, 2), LeCampo(digitos, 4, 4));
}
