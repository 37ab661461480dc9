// The request's converted copy of DCP_REL_PARAMETROS, the record the report classes and
// the data layer point to. An in-memory record: the fields of the client's record in the
// same order and of the same types, without vlrsoc, cInvent_Tipo_Agregado, cLstaBensComVS
// and cCampos_Livre (what reads those reads the client's record as sent).
#pragma once

#include "idl/gerador/RegistrosGerador.h"

#include <cstdint>

struct DCP_REL_PARAMETROS_INTERNO {
    std::uint32_t BEM_INI = 0;
    std::uint32_t BEM_FIM = 0;
    std::uint32_t ESP_INI = 0;
    std::uint32_t ESP_FIM = 0;
    std::uint16_t DT_CALCULO = 0;
    std::uint16_t datfim = 0;
    std::uint16_t datini = 0;
    std::uint16_t datfimt = 0;
    std::uint16_t datinit = 0;
    std::uint16_t ordem_quebra = 0;
    std::uint8_t imp_toda_desc = 0;
    std::uint8_t imprime_bem = 0;
    std::uint8_t totcon = 0;
    std::uint8_t aprtot = 0;
    std::uint8_t calcul = 0;
    std::uint8_t valori = 0;
    std::uint8_t decret = 0;
    std::uint8_t lautec = 0;
    std::uint8_t coresp = 0;
    std::uint8_t adicao = 0;
    std::uint8_t reldat = 0;
    std::uint8_t bemvto = 0;
    std::uint8_t bemvpa = 0;
    std::uint8_t bembto = 0;
    std::uint8_t bembpa = 0;
    std::uint8_t bemtra = 0;
    std::uint8_t bemdes = 0;
    std::uint8_t bemagl = 0;
    std::uint8_t bensdrep = 0;
    std::uint8_t tipcab = 0;
    std::uint8_t bvalorAquis = 0;
    std::uint8_t credito = 0;
    std::uint8_t debito = 0;
    std::uint8_t MOCorrente = 0;
    std::uint8_t conteudo[400]{};
    std::uint8_t cabeca[100]{};
    std::uint16_t dcalde = 0;
    std::uint16_t dcalat = 0;
    std::uint8_t listar_codigo_conta = 0;
    std::uint8_t listar_classificacao_conta = 0;
    std::uint8_t forma_de_apresentacao = 0;
    std::uint16_t m_shUsuario = 0;
    std::int32_t m_NumeroSecao = 0;
    std::uint8_t pesquisa = 0;
    std::uint8_t composicao_conta = 0;
    double sUFIR = 0;
    std::uint16_t mParam_Sort[12]{};
    std::uint8_t trans_saida = 0;
    std::uint8_t trans_entrada = 0;
    std::uint16_t Nivel = 0;
    std::uint16_t iNivelG = 0;
    std::int32_t BensAtivos = 0;
    std::uint8_t moeda1[50]{};
    std::uint8_t moeda2[50]{};
    std::uint8_t moeda3[50]{};
    std::uint8_t moeda4[50]{};
    std::uint8_t moeda5[50]{};
    std::int32_t iQtdMoedas = 0;
    std::uint8_t Agrupa = 0;
    std::uint32_t uFiltro = 0;
    std::uint8_t ArqInventario[15]{};
    std::uint32_t tipoTransferencia = 0;
    std::uint8_t TipoFilial = 0;
    std::uint8_t TipoEmissao = 0;
    std::uint16_t Filial = 0;
    char cQuebrarBensPorFilial = 0;
    char sNomeArqCtbzcao[16]{};
};

// The converted copy of a client's record, field by field. Texts are copied up to their
// NUL and never past their field: cut to the field's width less one, ended with a NUL,
// the rest of the field zero.
DCP_REL_PARAMETROS_INTERNO ConverteParametrosInterno(const DCP_REL_PARAMETROS& origem);
