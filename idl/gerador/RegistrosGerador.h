// Records of IZTCPGerador, byte for byte as they cross the interface. The type library
// fixes every field's type and offset: I1 char, UI1 unsigned 8-bit, I2/UI2 16-bit,
// I4/UI4/INT 32-bit, I8 64-bit, R4/R8 IEEE floats, CY the OLE currency. A character
// array holds a NUL-terminated text. The original laid these records out with natural
// alignment; here they are packed and every gap of that layout is written out as an
// `alinhamentoNNN` field (NNN its offset), so a record is its bytes and nothing else.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// User context of one report request.
struct DEF_PARAMETROS_DIALOGO {
    // The array size includes the NUL, so the name has at most 23 characters.
    char sEmpresa[24];                 // company name
    std::uint16_t hFilial;             // branch number
    std::uint16_t hUsuario;            // user number
    std::int32_t nSecao;               // section number
    char sBaseCompartilhada[24];
    std::uint16_t hFilialImpostos;
    std::uint16_t hFilialDocumentos;
    char sEmpresaCompartilhada[24];
    std::uint16_t hFilialCompartilhada;
    // This field and the three after it are one byte each, at offsets 86 to 89, although the same
    // prefix marks 32-bit fields elsewhere, such as lImprimeMatricial. Widening one would move
    // everything behind it.
    char lFormulas;                    // formulas of the shared base
    char lModuloContabil;
    char lModuloComercial;
    char lModuloFinanceiro;
    // The one-byte fields end at 90 and the next 32-bit field needs a multiple of 4, so two bytes
    // bring it to 92.
    std::uint8_t alinhamento90[2];
    // Declared as a 32-bit integer so that it stays 4 bytes in a 64-bit build too; a real pointer
    // type would take 8 there and push lImprimeMatricial from 96 to 100.
    std::uint32_t sArquivoHelp;        // pointer slot of the 32-bit client; holds no pointer here
    std::int32_t lImprimeMatricial;    // dot-matrix printing: the layout's alternative page size applies
};
// The last field starts at 96 and takes 4 bytes: 96 + 4 = 100. With packing at 1 the compiler adds
// no padding, so a changed field width shows up here or in the offsets below.
static_assert(sizeof(DEF_PARAMETROS_DIALOGO) == 100);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, sEmpresa) == 0);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, hFilial) == 24);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, hUsuario) == 26);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, nSecao) == 28);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, sBaseCompartilhada) == 32);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, hFilialImpostos) == 56);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, hFilialDocumentos) == 58);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, sEmpresaCompartilhada) == 60);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, hFilialCompartilhada) == 84);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, lFormulas) == 86);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, lModuloContabil) == 87);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, lModuloComercial) == 88);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, lModuloFinanceiro) == 89);
// Also checks the gap before it, 90 + 2 = 92; the alinhamento fields have no check of their own
// and are covered by the field that follows them.
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, sArquivoHelp) == 92);
static_assert(offsetof(DEF_PARAMETROS_DIALOGO, lImprimeMatricial) == 96);

// What to print.
struct DEF_RELATORIOS {
    std::uint16_t hMetodoAcesso;       // report number: selects the report class
    // Follows the 16-bit number directly at offset 2, with no gap field between them. This field
    // and lOrigem (offset 6) are therefore not on 4-byte boundaries: copy their values rather than
    // passing their addresses as ordinary 32-bit pointers.
    std::int32_t lCriarArquivo;        // 0: append to the output files of the previous request
    std::int32_t lOrigem;
    // A four-character code fills the array and leaves no room for a NUL. Read it with a limit of
    // 4 bytes; an unbounded string read would run on into sNomeArquivoADR.
    char sNomeMetodo[4];               // four-character report code, used in output file names
    char sNomeArquivoADR[256];         // layout file in the reports folder
};
// 2 + 4 + 4 + 4 + 256 = 270. Aligning the 32-bit fields would make the record longer and break the
// exchange with the other side.
static_assert(sizeof(DEF_RELATORIOS) == 270);
static_assert(offsetof(DEF_RELATORIOS, hMetodoAcesso) == 0);
static_assert(offsetof(DEF_RELATORIOS, lCriarArquivo) == 2);
static_assert(offsetof(DEF_RELATORIOS, lOrigem) == 6);
static_assert(offsetof(DEF_RELATORIOS, sNomeMetodo) == 10);
static_assert(offsetof(DEF_RELATORIOS, sNomeArquivoADR) == 14);

// File argument of the generic file methods.
struct strParArquivo {
    char sNomeArquivo[255];            // file name
    char sRegistro[255];               // key under HKEY_LOCAL_MACHINE
    char sChave[255];                  // value of that key naming the folder
    // Room for two characters and the NUL: "rb" or "r+" fits, while a three-character mode such as
    // "rb+" does not.
    char sModo[3];                     // C library open mode ("r", "w", "a", ...)
};
// Three texts of 255 bytes and a mode of 3 give 768. The interface takes this record by value, so
// a call carries all of it even when the texts are short.
static_assert(sizeof(strParArquivo) == 768);
static_assert(offsetof(strParArquivo, sNomeArquivo) == 0);
static_assert(offsetof(strParArquivo, sRegistro) == 255);
static_assert(offsetof(strParArquivo, sChave) == 510);
static_assert(offsetof(strParArquivo, sModo) == 765);

// One file name of a layout-file listing.
struct strListaArquivos {
    char sNomeArquivo[255];
};
// The size is also the step between entries in the array given to BuscaListaArquivos: entry 2
// starts at byte 510, and nTamanho entries need nTamanho * 255 bytes.
static_assert(sizeof(strListaArquivos) == 255);

// A chunk of file text: the four parts are one 1020-byte area, at most 1019 bytes of text
// followed by a NUL.
struct strBuffer {
    // The text runs across the parts without a NUL at each boundary. A text of 300 bytes fills
    // sBuffer1, puts 45 bytes in sBuffer2 and has its NUL at sBuffer2[45], so the area must be
    // handled as a whole and not as four strings.
    char sBuffer1[255];
    char sBuffer2[255];
    char sBuffer3[255];
    char sBuffer4[255];
};
// 4 * 255 = 1020 proves that the parts touch, which treating them as one area depends on. The last
// byte, at offset 1019, is left for the NUL of a full chunk.
static_assert(sizeof(strBuffer) == 1020);
static_assert(offsetof(strBuffer, sBuffer1) == 0);
static_assert(offsetof(strBuffer, sBuffer2) == 255);
static_assert(offsetof(strBuffer, sBuffer3) == 510);
static_assert(offsetof(strBuffer, sBuffer4) == 765);

// Branches that take part in a report.
struct DEF_FILIAIS_ATIVAS {
    std::uint16_t iFilialUnica;
    // The branch number is the index itself, with no shift by one. Branch numbers are 16-bit
    // elsewhere and can exceed 999, so a number has to be below 1000 before it is used here.
    std::uint8_t FiliaisAtivas[1000];  // one flag per branch number 0..999, non-zero = takes part
};
static_assert(sizeof(DEF_FILIAIS_ATIVAS) == 1002);
static_assert(offsetof(DEF_FILIAIS_ATIVAS, iFilialUnica) == 0);
// The flag of branch n is at offset 2 + n: branch 0 at 2 and branch 999 at 1001, the last byte of
// the record.
static_assert(offsetof(DEF_FILIAIS_ATIVAS, FiliaisAtivas) == 2);

// A text the client asks a layout to show (the layout's "s" texts, found by nIdTexto).
struct strTexto {
    std::int32_t lTextoFixo;
    std::int32_t nIdTexto;
    char sTexto[256];
    char sLabel[256];
    char sConteudoFixo[256];
    std::int32_t nDialogo;
    std::int32_t nTabulacao;
};
// Two integers, three texts of 256 bytes and two integers: 8 + 768 + 8 = 784. The texts end at
// 776, a multiple of 4, so no gap is needed before nDialogo.
static_assert(sizeof(strTexto) == 784);
static_assert(offsetof(strTexto, lTextoFixo) == 0);
static_assert(offsetof(strTexto, nIdTexto) == 4);
static_assert(offsetof(strTexto, sTexto) == 8);
static_assert(offsetof(strTexto, sLabel) == 264);
static_assert(offsetof(strTexto, sConteudoFixo) == 520);
static_assert(offsetof(strTexto, nDialogo) == 776);
static_assert(offsetof(strTexto, nTabulacao) == 780);

// Data typed by the user for the accounting-posting reports.
struct DEF_DADOS_INFORMADOS {
    // Unsigned 16-bit values, so a day number lies between 0 and 65535; subtracting two of them
    // gives a signed int, which can be negative.
    std::uint16_t dDataInicial;        // day numbers
    std::uint16_t dDataFinal;
    char cCntb;
    char cCntP;
    char cLivre[30];
};
// 2 + 2 + 1 + 1 + 30 = 36, with no gap: what follows the two dates is made of single bytes.
static_assert(sizeof(DEF_DADOS_INFORMADOS) == 36);
static_assert(offsetof(DEF_DADOS_INFORMADOS, dDataInicial) == 0);
static_assert(offsetof(DEF_DADOS_INFORMADOS, dDataFinal) == 2);
static_assert(offsetof(DEF_DADOS_INFORMADOS, cCntb) == 4);
static_assert(offsetof(DEF_DADOS_INFORMADOS, cCntP) == 5);
static_assert(offsetof(DEF_DADOS_INFORMADOS, cLivre) == 6);

// Filter and option record of the asset reports. The dates are 16-bit day or month
// numbers; DT_CALCULO is a month number.
struct DCP_REL_PARAMETROS {
    std::uint32_t BEM_INI;
    std::uint32_t BEM_FIM;
    std::uint32_t ESP_INI;
    std::uint32_t ESP_FIM;
    // Has the same type as the dates after it, so the compiler accepts a day number here or a
    // month number there; the unit must be watched by hand.
    std::uint16_t DT_CALCULO;
    std::uint16_t datfim;
    std::uint16_t datini;
    std::uint16_t datfimt;
    std::uint16_t datinit;
    std::uint16_t ordem_quebra;
    // Single-byte fields run from here (offset 28) to MOCorrente (offset 52). One inserted or
    // removed among them moves all of the later fields.
    std::uint8_t imp_toda_desc;
    std::uint8_t imprime_bem;
    std::uint8_t totcon;
    std::uint8_t aprtot;
    std::uint8_t calcul;
    std::uint8_t valori;               // valori .. adicao select the value bases
    std::uint8_t decret;
    std::uint8_t lautec;
    std::uint8_t vlrsoc;
    std::uint8_t coresp;
    std::uint8_t adicao;
    std::uint8_t reldat;
    std::uint8_t bemvto;
    std::uint8_t bemvpa;
    std::uint8_t bembto;
    std::uint8_t bembpa;
    std::uint8_t bemtra;
    std::uint8_t bemdes;
    std::uint8_t bemagl;
    std::uint8_t bensdrep;
    std::uint8_t tipcab;
    std::uint8_t bvalorAquis;
    std::uint8_t credito;
    std::uint8_t debito;
    std::uint8_t MOCorrente;
    std::uint8_t conteudo[400];
    std::uint8_t cabeca[100];          // header text
    // cabeca ends at 553, an odd offset, and the 16-bit dcalde needs an even one.
    std::uint8_t alinhamento553[1];
    std::uint16_t dcalde;
    std::uint16_t dcalat;
    std::uint8_t listar_codigo_conta;
    std::uint8_t listar_classificacao_conta;
    std::uint8_t forma_de_apresentacao;
    std::uint8_t alinhamento561[1];
    std::uint16_t m_shUsuario;
    std::int32_t m_NumeroSecao;
    std::uint8_t pesquisa;
    std::uint8_t composicao_conta;
    // sUFIR is an 8-byte double and starts on a multiple of 8, so the six bytes from 570 lead to
    // 576.
    std::uint8_t alinhamento570[6];
    double sUFIR;
    // Twelve keys of 2 bytes fill offsets 584 to 607.
    std::uint16_t mParam_Sort[12];     // sort keys
    std::uint8_t trans_saida;
    std::uint8_t trans_entrada;
    std::uint16_t Nivel;
    std::uint16_t iNivelG;
    std::uint8_t alinhamento614[2];
    std::int32_t BensAtivos;
    // The five names are separate members and not an array, so a loop over currencies has to map
    // each number to its member. There is no place for a sixth name, whatever iQtdMoedas holds.
    std::uint8_t moeda1[50];           // names of up to iQtdMoedas currencies
    std::uint8_t moeda2[50];
    std::uint8_t moeda3[50];
    std::uint8_t moeda4[50];
    std::uint8_t moeda5[50];
    // The names take 5 * 50 = 250 bytes from 620 and end at 870; two more bytes bring the 32-bit
    // count to 872.
    std::uint8_t alinhamento870[2];
    std::int32_t iQtdMoedas;
    std::uint8_t Agrupa;
    std::uint8_t alinhamento877[3];
    std::uint32_t uFiltro;
    std::uint8_t ArqInventario[15];
    std::uint8_t alinhamento899[1];
    std::uint32_t tipoTransferencia;
    std::uint8_t TipoFilial;
    std::uint8_t TipoEmissao;
    std::uint16_t Filial;
    char cInvent_Tipo_Agregado;
    char cLstaBensComVS;
    char cQuebrarBensPorFilial;
    char cCampos_Livre[14];
    char sNomeArqCtbzcao[16];
    // Padding at the end, not before a field. The double gives the aligned layout a size that is a
    // multiple of 8, so the 941 bytes in use grow to 944 = 118 * 8.
    std::uint8_t alinhamento941[3];
};
// Sum of all fields and gaps. Resizing an array, for example conteudo, changes this total and each
// offset behind it, so a failed check points to the field just before the first wrong offset.
static_assert(sizeof(DCP_REL_PARAMETROS) == 944);
static_assert(offsetof(DCP_REL_PARAMETROS, BEM_INI) == 0);
static_assert(offsetof(DCP_REL_PARAMETROS, BEM_FIM) == 4);
static_assert(offsetof(DCP_REL_PARAMETROS, ESP_INI) == 8);
static_assert(offsetof(DCP_REL_PARAMETROS, ESP_FIM) == 12);
static_assert(offsetof(DCP_REL_PARAMETROS, DT_CALCULO) == 16);
static_assert(offsetof(DCP_REL_PARAMETROS, datfim) == 18);
static_assert(offsetof(DCP_REL_PARAMETROS, datini) == 20);
static_assert(offsetof(DCP_REL_PARAMETROS, datfimt) == 22);
static_assert(offsetof(DCP_REL_PARAMETROS, datinit) == 24);
static_assert(offsetof(DCP_REL_PARAMETROS, ordem_quebra) == 26);
static_assert(offsetof(DCP_REL_PARAMETROS, imp_toda_desc) == 28);
static_assert(offsetof(DCP_REL_PARAMETROS, imprime_bem) == 29);
static_assert(offsetof(DCP_REL_PARAMETROS, totcon) == 30);
static_assert(offsetof(DCP_REL_PARAMETROS, aprtot) == 31);
static_assert(offsetof(DCP_REL_PARAMETROS, calcul) == 32);
static_assert(offsetof(DCP_REL_PARAMETROS, valori) == 33);
static_assert(offsetof(DCP_REL_PARAMETROS, decret) == 34);
static_assert(offsetof(DCP_REL_PARAMETROS, lautec) == 35);
static_assert(offsetof(DCP_REL_PARAMETROS, vlrsoc) == 36);
static_assert(offsetof(DCP_REL_PARAMETROS, coresp) == 37);
static_assert(offsetof(DCP_REL_PARAMETROS, adicao) == 38);
static_assert(offsetof(DCP_REL_PARAMETROS, reldat) == 39);
static_assert(offsetof(DCP_REL_PARAMETROS, bemvto) == 40);
static_assert(offsetof(DCP_REL_PARAMETROS, bemvpa) == 41);
static_assert(offsetof(DCP_REL_PARAMETROS, bembto) == 42);
static_assert(offsetof(DCP_REL_PARAMETROS, bembpa) == 43);
static_assert(offsetof(DCP_REL_PARAMETROS, bemtra) == 44);
static_assert(offsetof(DCP_REL_PARAMETROS, bemdes) == 45);
static_assert(offsetof(DCP_REL_PARAMETROS, bemagl) == 46);
static_assert(offsetof(DCP_REL_PARAMETROS, bensdrep) == 47);
static_assert(offsetof(DCP_REL_PARAMETROS, tipcab) == 48);
static_assert(offsetof(DCP_REL_PARAMETROS, bvalorAquis) == 49);
static_assert(offsetof(DCP_REL_PARAMETROS, credito) == 50);
static_assert(offsetof(DCP_REL_PARAMETROS, debito) == 51);
static_assert(offsetof(DCP_REL_PARAMETROS, MOCorrente) == 52);
static_assert(offsetof(DCP_REL_PARAMETROS, conteudo) == 53);
static_assert(offsetof(DCP_REL_PARAMETROS, cabeca) == 453);
// 453 + 100 + 1 = 554: the header text and its one gap byte.
static_assert(offsetof(DCP_REL_PARAMETROS, dcalde) == 554);
static_assert(offsetof(DCP_REL_PARAMETROS, dcalat) == 556);
static_assert(offsetof(DCP_REL_PARAMETROS, listar_codigo_conta) == 558);
static_assert(offsetof(DCP_REL_PARAMETROS, listar_classificacao_conta) == 559);
static_assert(offsetof(DCP_REL_PARAMETROS, forma_de_apresentacao) == 560);
static_assert(offsetof(DCP_REL_PARAMETROS, m_shUsuario) == 562);
static_assert(offsetof(DCP_REL_PARAMETROS, m_NumeroSecao) == 564);
static_assert(offsetof(DCP_REL_PARAMETROS, pesquisa) == 568);
static_assert(offsetof(DCP_REL_PARAMETROS, composicao_conta) == 569);
static_assert(offsetof(DCP_REL_PARAMETROS, sUFIR) == 576);
static_assert(offsetof(DCP_REL_PARAMETROS, mParam_Sort) == 584);
static_assert(offsetof(DCP_REL_PARAMETROS, trans_saida) == 608);
static_assert(offsetof(DCP_REL_PARAMETROS, trans_entrada) == 609);
static_assert(offsetof(DCP_REL_PARAMETROS, Nivel) == 610);
static_assert(offsetof(DCP_REL_PARAMETROS, iNivelG) == 612);
static_assert(offsetof(DCP_REL_PARAMETROS, BensAtivos) == 616);
static_assert(offsetof(DCP_REL_PARAMETROS, moeda1) == 620);
static_assert(offsetof(DCP_REL_PARAMETROS, moeda2) == 670);
static_assert(offsetof(DCP_REL_PARAMETROS, moeda3) == 720);
static_assert(offsetof(DCP_REL_PARAMETROS, moeda4) == 770);
static_assert(offsetof(DCP_REL_PARAMETROS, moeda5) == 820);
static_assert(offsetof(DCP_REL_PARAMETROS, iQtdMoedas) == 872);
static_assert(offsetof(DCP_REL_PARAMETROS, Agrupa) == 876);
static_assert(offsetof(DCP_REL_PARAMETROS, uFiltro) == 880);
static_assert(offsetof(DCP_REL_PARAMETROS, ArqInventario) == 884);
static_assert(offsetof(DCP_REL_PARAMETROS, tipoTransferencia) == 900);
static_assert(offsetof(DCP_REL_PARAMETROS, TipoFilial) == 904);
static_assert(offsetof(DCP_REL_PARAMETROS, TipoEmissao) == 905);
static_assert(offsetof(DCP_REL_PARAMETROS, Filial) == 906);
static_assert(offsetof(DCP_REL_PARAMETROS, cInvent_Tipo_Agregado) == 908);
static_assert(offsetof(DCP_REL_PARAMETROS, cLstaBensComVS) == 909);
static_assert(offsetof(DCP_REL_PARAMETROS, cQuebrarBensPorFilial) == 910);
static_assert(offsetof(DCP_REL_PARAMETROS, cCampos_Livre) == 911);
// 925 + 16 = 941 is where the trailing gap starts.
static_assert(offsetof(DCP_REL_PARAMETROS, sNomeArqCtbzcao) == 925);

// Search filters of the asset reports.
struct DCP_REL_PESQUISA {
    std::uint16_t CHAVE_SORT;
    // The 64-bit key after it starts on a multiple of 8, so six bytes follow the 2-byte sort key.
    std::uint8_t alinhamento2[6];
    std::int64_t CHAVE_PESQUISA;
    std::uint32_t CHAVE_PESQUISA2;
    std::uint8_t pesquisa[100];
    std::uint16_t ESPECIE;
    std::uint16_t TIPOVALOR;
    std::uint16_t BEMVALOR;
    std::uint8_t alinhamento126[2];
    std::uint32_t CODFORNECEDOR;
    std::uint8_t NOTA_FISCAL[10];
    std::uint8_t MODELO_DOC[2];
    std::uint8_t NRO_SERIE[64];
    std::uint8_t MARCA[24];
    std::uint8_t MODELO[24];
    std::uint16_t ANO;
    std::uint16_t NUM_LIVRO;
    std::uint16_t NUM_FOLHA;
    std::uint8_t alinhamento262[2];
    // CY is a 64-bit integer that counts ten-thousandths: 12.34 is stored as 123400. Going through
    // a floating-point value can lose exactness for large amounts.
    CY VALOR_ICMS;
    std::uint16_t adicao;
    std::uint16_t Filial;
    std::uint16_t CODHISTORICO;
    std::uint8_t CODBEM[24];
    std::uint8_t DESCRICAO[100];
    std::uint8_t HIST_COMPLEMENTO[100];
    std::uint16_t PERIODOINIT;
    std::uint16_t PERIODOFIMT;
    // 52 bytes from offset 506 end at 558, which is even, so the 16-bit PERIODOINI follows without
    // a gap.
    std::uint8_t PLAKETAS[52];
    std::uint16_t PERIODOINI;
    std::uint16_t PERIODOFIM;
    std::uint16_t VINCULO;
    float TXESPECIAL;
    float TXESPECIALME;
    std::int32_t ATIVARFILIAIS;
    std::uint16_t TAM_PLAQUETA;
    std::uint8_t TIPO_PESSOA;
    std::uint8_t alinhamento579[1];
    std::uint16_t CRED_PIS_COFINS;
    std::uint8_t alinhamento582[2];
    std::uint32_t RESPONSAVEL;
    // RESPONSAVEL ends at 588, but CY is aligned to 8 like a 64-bit integer, so the amounts start
    // at 592.
    std::uint8_t alinhamento588[4];
    CY VLR_ORIGINAL;
    CY VLR_ORIGINAL_FINAL;
};
// The last amount ends at 600 + 8 = 608, already a multiple of 8, so unlike DCP_REL_PARAMETROS
// this record has no gap at its end.
static_assert(sizeof(DCP_REL_PESQUISA) == 608);
static_assert(offsetof(DCP_REL_PESQUISA, CHAVE_SORT) == 0);
static_assert(offsetof(DCP_REL_PESQUISA, CHAVE_PESQUISA) == 8);
static_assert(offsetof(DCP_REL_PESQUISA, CHAVE_PESQUISA2) == 16);
static_assert(offsetof(DCP_REL_PESQUISA, pesquisa) == 20);
static_assert(offsetof(DCP_REL_PESQUISA, ESPECIE) == 120);
static_assert(offsetof(DCP_REL_PESQUISA, TIPOVALOR) == 122);
static_assert(offsetof(DCP_REL_PESQUISA, BEMVALOR) == 124);
static_assert(offsetof(DCP_REL_PESQUISA, CODFORNECEDOR) == 128);
static_assert(offsetof(DCP_REL_PESQUISA, NOTA_FISCAL) == 132);
static_assert(offsetof(DCP_REL_PESQUISA, MODELO_DOC) == 142);
static_assert(offsetof(DCP_REL_PESQUISA, NRO_SERIE) == 144);
static_assert(offsetof(DCP_REL_PESQUISA, MARCA) == 208);
static_assert(offsetof(DCP_REL_PESQUISA, MODELO) == 232);
static_assert(offsetof(DCP_REL_PESQUISA, ANO) == 256);
static_assert(offsetof(DCP_REL_PESQUISA, NUM_LIVRO) == 258);
static_assert(offsetof(DCP_REL_PESQUISA, NUM_FOLHA) == 260);
// NUM_FOLHA ends at 262 and the two gap bytes lead to 264 = 33 * 8.
static_assert(offsetof(DCP_REL_PESQUISA, VALOR_ICMS) == 264);
static_assert(offsetof(DCP_REL_PESQUISA, adicao) == 272);
static_assert(offsetof(DCP_REL_PESQUISA, Filial) == 274);
static_assert(offsetof(DCP_REL_PESQUISA, CODHISTORICO) == 276);
static_assert(offsetof(DCP_REL_PESQUISA, CODBEM) == 278);
static_assert(offsetof(DCP_REL_PESQUISA, DESCRICAO) == 302);
static_assert(offsetof(DCP_REL_PESQUISA, HIST_COMPLEMENTO) == 402);
static_assert(offsetof(DCP_REL_PESQUISA, PERIODOINIT) == 502);
static_assert(offsetof(DCP_REL_PESQUISA, PERIODOFIMT) == 504);
static_assert(offsetof(DCP_REL_PESQUISA, PLAKETAS) == 506);
static_assert(offsetof(DCP_REL_PESQUISA, PERIODOINI) == 558);
static_assert(offsetof(DCP_REL_PESQUISA, PERIODOFIM) == 560);
static_assert(offsetof(DCP_REL_PESQUISA, VINCULO) == 562);
static_assert(offsetof(DCP_REL_PESQUISA, TXESPECIAL) == 564);
static_assert(offsetof(DCP_REL_PESQUISA, TXESPECIALME) == 568);
static_assert(offsetof(DCP_REL_PESQUISA, ATIVARFILIAIS) == 572);
static_assert(offsetof(DCP_REL_PESQUISA, TAM_PLAQUETA) == 576);
static_assert(offsetof(DCP_REL_PESQUISA, TIPO_PESSOA) == 578);
static_assert(offsetof(DCP_REL_PESQUISA, CRED_PIS_COFINS) == 580);
static_assert(offsetof(DCP_REL_PESQUISA, RESPONSAVEL) == 584);
static_assert(offsetof(DCP_REL_PESQUISA, VLR_ORIGINAL) == 592);
static_assert(offsetof(DCP_REL_PESQUISA, VLR_ORIGINAL_FINAL) == 600);

// One account of a chart chosen by the client.
struct DCP_REL_REGISTRO_CONTA {
    // Alone in front of four byte arrays whose sizes are multiples of 4, which keeps PosicaoCP and
    // taxa aligned with no gap field. An array resized to another length would need one.
    std::uint32_t ATRIBUTOS;
    std::uint8_t Codigo[32];
    std::uint8_t Classificacao[32];
    std::uint8_t Nome[52];
    std::uint8_t CodigoProprio[32];
    std::uint32_t PosicaoCP;
    float taxa;
};
// 4 + 32 + 32 + 52 + 32 + 4 + 4 = 160. SetRegistroConta and SetRegistroGerencial take arrays of
// this record, where entry i starts at i * 160.
static_assert(sizeof(DCP_REL_REGISTRO_CONTA) == 160);
static_assert(offsetof(DCP_REL_REGISTRO_CONTA, ATRIBUTOS) == 0);
static_assert(offsetof(DCP_REL_REGISTRO_CONTA, Codigo) == 4);
static_assert(offsetof(DCP_REL_REGISTRO_CONTA, Classificacao) == 36);
static_assert(offsetof(DCP_REL_REGISTRO_CONTA, Nome) == 68);
static_assert(offsetof(DCP_REL_REGISTRO_CONTA, CodigoProprio) == 120);
static_assert(offsetof(DCP_REL_REGISTRO_CONTA, PosicaoCP) == 152);
static_assert(offsetof(DCP_REL_REGISTRO_CONTA, taxa) == 156);

// The id (position) of a record in a sibling server.
struct _RegPosicao {
    // The value does not say which kind of record it identifies. Four methods of IZTCPGerador take
    // arrays of this type, and only the method called tells them apart.
    std::uint32_t nPosicao;
};
// With just the id inside, an array of n entries is n * 4 bytes of consecutive 32-bit numbers.
static_assert(sizeof(_RegPosicao) == 4);
static_assert(offsetof(_RegPosicao, nPosicao) == 0);

#pragma pack(pop)
