// CQKMa: an accounting month (competência) as its month number, 12 * (year - 1848) + month:
// 1 is January 1848, 34440 December 4717, 0 no month. Held in 16 bits, so that it can be
// laid in records and report parameters as it is.
#pragma once

#include "framework/QKString.h"
#include "platform/win/WinTypes.h"

class CQKDma;

// Status of a day or month value.
enum SituacaoData { SituacaoValida = 0, SituacaoInvalida = 1, SituacaoVazia = 2 };

class CQKMa {
public:
    static constexpr WORD MINIMO = 1;        // January 1848
    static constexpr WORD MAXIMO = 34440;    // December 4717
    static constexpr WORD PRIMEIRO_COMPACTO = 949;    // January 1927
    static constexpr WORD ULTIMO_COMPACTO = 2148;     // December 2026
    static const CQKMa MaMinimo;
    static const CQKMa MaMaximo;

    constexpr CQKMa() noexcept = default;
    CQKMa(const CQKMa&) = default;
    CQKMa& operator=(const CQKMa&) = default;
    // The number as it is, unchecked (a record's 16-bit field).
    CQKMa& operator=(WORD ma) { m_wMa = ma; return *this; }

    // A year of two digits goes through the pivot (00-26: 2000s, 27-99: 1900s); a month
    // outside 1 to 12 or a year outside 1848 to 4717 empties the value.
    void DefineMesAno(int mes, int ano);
    // Month and four-digit year; 0, 0 when the value is not valid.
    void ObtemMesAno(int& mes, int& ano) const;

    bool DefineValor(LONG ma);               // 0 and 1 to 34440; anything else empties and gives false
    WORD Valor() const { return m_wMa; }
    void Valor(WORD& ma) const { ma = m_wMa; }

    // The compact window: January 1927 to December 2026; anything else empties the value.
    void DefineCompacta(WORD ma);
    WORD Compacta() const { return m_wMa; }
    // The old scale (1 = January 1850, up to 2154 = June 2029); anything else empties.
    void DefineBase1850(WORD ma);

    void DefineDeDma(const CQKDma& dma);
    // Day `dia` of the month, clamped to its length; an empty or invalid month gives an
    // empty day.
    CQKDma DiaDoMes(int dia) const;
    CQKDma PrimeiroDia() const;
    CQKDma UltimoDia() const;

    // A sum outside the scale empties the value.
    void SomaMeses(SHORT meses);

    int Mes() const;
    int Ano(bool quatroDigitos = true) const;   // without four digits: the year modulo 100
    // Replace one part, keeping the other; a value that is not valid is emptied instead.
    void DefineMes(int mes);
    void DefineAno(int ano);

    // Text by a FormatoData code (0 to 5 act as the month codes 6, 7, 6, 7, 8, 9).
    char* Formata(char* texto, int tamanho, int codigo, char separador = '/', bool quatroDigitos = false) const;
    CQKString Texto(int codigo, char separador = '/') const;
    // Reads "mm/yyyy" (blanks allowed, see LeMesAnoTexto); without `comSeparador` the text
    // is "mmyyyy" and the '/' is put after its second character first. A text that is not
    // a month empties the value and gives false.
    bool LeTexto(const char* texto, bool comSeparador);

    static CQKMa Hoje();
    void DefineHoje();   // the current month by the framework's clock; 0 when it cannot be read

    bool Valido() const { return m_wMa >= MINIMO && m_wMa <= MAXIMO; }
    bool Vazio() const { return m_wMa == 0; }
    bool Preenchido() const { return m_wMa != 0; }
    SituacaoData Situacao() const;
    void Limpa() { m_wMa = 0; }
    static constexpr WORD Minimo() { return MINIMO; }
    static constexpr WORD Maximo() { return MAXIMO; }

private:
    constexpr explicit CQKMa(WORD ma) noexcept : m_wMa(ma) {}

    WORD m_wMa = 0;
};

inline constexpr CQKMa CQKMa::MaMinimo{CQKMa::MINIMO};
inline constexpr CQKMa CQKMa::MaMaximo{CQKMa::MAXIMO};

static_assert(sizeof(CQKMa) == 2);

// CQKDma and CQKMa return each other; either header gives both.
#include "framework/QKDma.h"
