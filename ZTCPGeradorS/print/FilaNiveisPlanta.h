// Level totals of the report that lists assets under the plant hierarchy or under the
// location hierarchy: the design of CFilaNiveis with a plant or location in each node, its
// responsible person's texts for locations, and 28 totals.
#pragma once

#include "ZTCPGeradorS/print/PilhaNiveis.h"
#include "ZTCPGeradorS/base/ContextoRelatorio.h"

#include <cstdint>

class CImpressao;

// One level: a plant or location. Totals 1-14 show as variables 1070-1083, 15-22 in the
// asset record image (bytes 794-857), 23-28 are only carried.
struct NoNivelPlanta {
    std::uint16_t Numero = 0;        // variable 1300 / 1350
    char Codigo[12]{};               // variable 1356 on location header lines
    char Classificacao[31]{};
    char Tipo = 'A';                 // 'A' listed under, 'T' title
    char Descricao[100]{};           // variable 1302 / 1352
    char TextoPessoa1[50]{};         // variable 1353
    char TextoPessoa2[50]{};         // variable 1357
    char TextoPessoa3[18]{};         // variable 1354
    std::int32_t Valor = 0;          // variable 1355 on location lines
    std::int32_t Chave = 0;          // the plant's or location's id
    std::int32_t lImpresso = 0;
    std::int32_t Reservado = 0;
    std::int64_t Totais[28]{};
};

class CFilaNiveisPlanta : public niveis::BaseFila<CFilaNiveisPlanta, NoNivelPlanta> {
public:
    static constexpr std::int32_t kPlanta = 3;   // kind of the plant hierarchy; others: locations

    CFilaNiveisPlanta() = default;
    virtual ~CFilaNiveisPlanta() { Esvazia(); }
    CFilaNiveisPlanta(const CFilaNiveisPlanta&) = delete;
    CFilaNiveisPlanta& operator=(const CFilaNiveisPlanta&) = delete;

    void ImprimeCabecalhos(CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto, std::int32_t faixa);
    void ImprimeTotais(CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto, std::int32_t faixa,
                       std::int32_t imprime);
    // A level total that leaves the 64-bit range is named in the request's message by the
    // plant's or location's classification and the caption of its column; set after nTipo.
    void NomeiaTotais(const CImpressao& impressao);

    std::int32_t nNivelLimite = 0;
    std::int32_t nUltimoPai = 0;
    std::int32_t nTipo = 0;               // 3 plants, any other value locations
    std::int32_t nLinhasTotal = 0;
    std::int32_t lInsercaoOrdenada = 0;
    std::int16_t nOpcaoLayout1 = 0;
    std::uint8_t nOpcaoLayout2 = 0;       // title levels print their header lines

private:
    void PassaParaMemorias(CMemorias& memorias, const NoNivelPlanta& no, bool comCodigo) const;
};
