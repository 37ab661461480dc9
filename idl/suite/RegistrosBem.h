// Records of the asset server, the asset transactions server and the calculated values
// server, as they travel: little-endian, packed, every field at its fixed offset.
//
// Field names: a field whose meaning the system relies on has a name that says it; a field
// that the system only copies into report variables is named after the variable that prints
// it (VarNNNN); a field with neither is named after its offset (CampoNNN). Bytes that no part
// of the system reads are ReservadoNNN and stay as the server wrote them (a new record buffer
// is zero-filled before a server fills it).
//
// Dates are 16-bit day numbers (0 = no date), months 16-bit month numbers; money is CY.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The full asset record (asset server method 10). One record per asset code, addition and
// value base.
struct RegBem {
    // Top two bits: the asset's own nature (0 = the account's nature applies, 2 = debit,
    // anything else credit). 0x4, 0x8: tested by the date modes 5 and 6. Transactions the
    // asset has: 0x800 kind 10, 0x1000 kind 9, 0x20000 kind 7, 0x40000 kind 5, 0x100000
    // kind 6, 0x200000 kind 8, 0x400000 kind 11. 0x800000: special rates of its own.
    DWORD Atributos;
    char CodBem[24];              // the "CodBem" of every error text
    WORD Especie;                 // species code
    WORD Tipo;                    // low byte TipoBem, high byte TipoValor (0 VO .. 5 VS)
    WORD Adicao;                  // addition number, the "Adicao" of every error text
    char Plaqueta[52];            // tag number
    DWORD IdPrincipal;            // principal asset of which this one is an agregado (0 = none)
    WORD Filial;                  // branch number, 1-based
    DWORD ContaPatrimonial;       // current Plano Patrimonial account id
    DWORD ContaGerencial;         // current managerial account id
    WORD Planta;
    WORD Local;
    WORD DataAquisicao;           // date of the date modes 1, 5 and 6
    WORD DataBaixa;               // write-off date (0 = not written off)
    BYTE Reservado108[8];
    double Quantidade;            // variable 1064; variable 1012 shows it as an integer
    char Descricao[256];
    char Complemento[256];        // its first 186 characters are the history's line list
    WORD Historico;               // history code (0 = none)
    WORD DataInicioUso;           // date mode 2: in service, start of the PIS/COFINS credit
    WORD DataGarantia;            // date mode 3
    WORD DataManutencao;          // date mode 4
    WORD Var2213;                 // day
    WORD Var1019;                 // day
    WORD Var1020;                 // day
    WORD Vinculo;                 // low byte: encumbrance (VinculoBem)
    LONG Var1021;
    DWORD Fornecedor;             // supplier (business-party) code, 0 = none
    BYTE Reservado660[4];
    char NotaFiscal[10];
    char ModeloDocumento[2];
    char Serie[64];
    char Marca[24];
    char Modelo[24];
    WORD Ano;
    WORD Livro;
    WORD Pagina;
    CY ValoresProprios[8];        // the asset's own values; [0] is the original value
    float Taxa;                   // the asset's own depreciation rate
    float TaxaMoedaEstrangeira;   // the asset's own rate in foreign currency
    CY Var1040;
    CY Var1041;
    CY Var1042;
    CY Var1043;
    CY Var1044;
    CY Var1045;
    CY Var1046;
    CY Var1047;
    CY ValorIcms;
    LONG Var1048;
    BYTE Reservado942[8];
    WORD Var1049;                 // day
    WORD Var1050;                 // day
    WORD Var1051;                 // day
    WORD Var1052;                 // day
    WORD SegundaFilial;           // second branch number
    WORD Var1053;
    DWORD ContaPatrimonialInclusao;
    DWORD ContaGerencialInclusao;
    WORD Var1056;
    WORD Var1057;
    DWORD IdBem;                  // key of the transactions, special rates and calculated values
    char CodExtra1[4];            // codes compared by the asset search
    char CodExtra2[4];            // (variable 1065)
    BYTE Reservado986[54];
    DWORD ChaveTextos;            // key of the extra texts and of the PIS/COFINS history
    CY Var1060;
    CY Var1061;
    BYTE Reservado1060[16];
    // The three amounts as they stand after the current month; [0] prints as variable 1062.
    CY Residual[3];
    CY Var1063;
    BYTE Reservado1108[144];
    WORD Var2214;                 // day
    BYTE Reservado1254[6];
    WORD ConsultaTransacoes;      // bit 0: the residual amounts must be taken from transactions
    BYTE Reservado1262[18];
    // PIS/COFINS block, +1280 to +1315, copied whole by the asset loader.
    WORD IndicadorCredito;        // credit periodicity, 0xFFFF = no credit
    WORD BaseCredito;
    WORD GrupoBem;
    WORD OrigemBem;
    WORD UtilizacaoBem;
    WORD CstPis;
    WORD CstCofins;
    float TaxaPisCofins1;
    float TaxaPisCofins2;
    WORD MesesCredito;            // credit months for periodicity row 6
    WORD Campo1304;
    WORD Var1066;                 // day
    CY Var1067;
    BYTE Reservado1316[106];
    CY Var2211;
    float Var2212;
    WORD MesPisCofins;            // month of the PIS/COFINS attribute set; non-zero: history items
};

static_assert(sizeof(RegBem) == 1436);
static_assert(offsetof(RegBem, Atributos) == 0);
static_assert(offsetof(RegBem, CodBem) == 4);
static_assert(offsetof(RegBem, Especie) == 28);
static_assert(offsetof(RegBem, Tipo) == 30);
static_assert(offsetof(RegBem, Adicao) == 32);
static_assert(offsetof(RegBem, Plaqueta) == 34);
static_assert(offsetof(RegBem, IdPrincipal) == 86);
static_assert(offsetof(RegBem, Filial) == 90);
static_assert(offsetof(RegBem, ContaPatrimonial) == 92);
static_assert(offsetof(RegBem, ContaGerencial) == 96);
static_assert(offsetof(RegBem, Planta) == 100);
static_assert(offsetof(RegBem, Local) == 102);
static_assert(offsetof(RegBem, DataAquisicao) == 104);
static_assert(offsetof(RegBem, DataBaixa) == 106);
static_assert(offsetof(RegBem, Quantidade) == 116);
static_assert(offsetof(RegBem, Descricao) == 124);
static_assert(offsetof(RegBem, Complemento) == 380);
static_assert(offsetof(RegBem, Historico) == 636);
static_assert(offsetof(RegBem, DataInicioUso) == 638);
static_assert(offsetof(RegBem, DataGarantia) == 640);
static_assert(offsetof(RegBem, DataManutencao) == 642);
static_assert(offsetof(RegBem, Var2213) == 644);
static_assert(offsetof(RegBem, Var1019) == 646);
static_assert(offsetof(RegBem, Var1020) == 648);
static_assert(offsetof(RegBem, Vinculo) == 650);
static_assert(offsetof(RegBem, Var1021) == 652);
static_assert(offsetof(RegBem, Fornecedor) == 656);
static_assert(offsetof(RegBem, NotaFiscal) == 664);
static_assert(offsetof(RegBem, ModeloDocumento) == 674);
static_assert(offsetof(RegBem, Serie) == 676);
static_assert(offsetof(RegBem, Marca) == 740);
static_assert(offsetof(RegBem, Modelo) == 764);
static_assert(offsetof(RegBem, Ano) == 788);
static_assert(offsetof(RegBem, Livro) == 790);
static_assert(offsetof(RegBem, Pagina) == 792);
static_assert(offsetof(RegBem, ValoresProprios) == 794);
static_assert(offsetof(RegBem, ValoresProprios[7]) == 850);
static_assert(offsetof(RegBem, Taxa) == 858);
static_assert(offsetof(RegBem, TaxaMoedaEstrangeira) == 862);
static_assert(offsetof(RegBem, Var1040) == 866);
static_assert(offsetof(RegBem, Var1047) == 922);
static_assert(offsetof(RegBem, ValorIcms) == 930);
static_assert(offsetof(RegBem, Var1048) == 938);
static_assert(offsetof(RegBem, Var1049) == 950);
static_assert(offsetof(RegBem, Var1050) == 952);
static_assert(offsetof(RegBem, Var1051) == 954);
static_assert(offsetof(RegBem, Var1052) == 956);
static_assert(offsetof(RegBem, SegundaFilial) == 958);
static_assert(offsetof(RegBem, Var1053) == 960);
static_assert(offsetof(RegBem, ContaPatrimonialInclusao) == 962);
static_assert(offsetof(RegBem, ContaGerencialInclusao) == 966);
static_assert(offsetof(RegBem, Var1056) == 970);
static_assert(offsetof(RegBem, Var1057) == 972);
static_assert(offsetof(RegBem, IdBem) == 974);
static_assert(offsetof(RegBem, CodExtra1) == 978);
static_assert(offsetof(RegBem, CodExtra2) == 982);
static_assert(offsetof(RegBem, ChaveTextos) == 1040);
static_assert(offsetof(RegBem, Var1060) == 1044);
static_assert(offsetof(RegBem, Var1061) == 1052);
static_assert(offsetof(RegBem, Residual) == 1076);
static_assert(offsetof(RegBem, Residual[1]) == 1084);
static_assert(offsetof(RegBem, Residual[2]) == 1092);
static_assert(offsetof(RegBem, Var1063) == 1100);
static_assert(offsetof(RegBem, Var2214) == 1252);
static_assert(offsetof(RegBem, ConsultaTransacoes) == 1260);
static_assert(offsetof(RegBem, IndicadorCredito) == 1280);
static_assert(offsetof(RegBem, BaseCredito) == 1282);
static_assert(offsetof(RegBem, GrupoBem) == 1284);
static_assert(offsetof(RegBem, OrigemBem) == 1286);
static_assert(offsetof(RegBem, UtilizacaoBem) == 1288);
static_assert(offsetof(RegBem, CstPis) == 1290);
static_assert(offsetof(RegBem, CstCofins) == 1292);
static_assert(offsetof(RegBem, TaxaPisCofins1) == 1294);
static_assert(offsetof(RegBem, TaxaPisCofins2) == 1298);
static_assert(offsetof(RegBem, MesesCredito) == 1302);
static_assert(offsetof(RegBem, Campo1304) == 1304);
static_assert(offsetof(RegBem, Var1066) == 1306);
static_assert(offsetof(RegBem, Var1067) == 1308);
static_assert(offsetof(RegBem, Reservado1316) == 1316);   // end of the PIS/COFINS block
static_assert(offsetof(RegBem, Var2211) == 1422);
static_assert(offsetof(RegBem, Var2212) == 1430);
static_assert(offsetof(RegBem, MesPisCofins) == 1434);

// One transaction of an asset (asset transactions server method 3).
struct RegTransacao {
    WORD Data;
    // 0x1 active record; (flags >> 1) & 0xFF the kind (TipoTransacao); for transfers the
    // parts that changed: 0x200 Plano Patrimonial account, 0x400 managerial account, 0x800
    // and 0x20000 plant, 0x10000 branch, 0x40000 location.
    DWORD Atributos;
    DWORD IdBem;
    // Before the transaction (origin) ...
    WORD FilialOrigem;
    DWORD ContaPatrimonialOrigem;
    DWORD ContaGerencialOrigem;
    WORD PlantaOrigem;
    WORD LocalOrigem;
    // ... and after it (destination).
    WORD FilialDestino;
    DWORD ContaPatrimonialDestino;
    DWORD ContaGerencialDestino;
    WORD PlantaDestino;
    WORD LocalDestino;
    BYTE Reservado38[4];
    double Var1511;
    WORD Historico;               // history code (0 = none)
    // The line list of the history template (its first 186 characters), or the history
    // text itself when there is no history code.
    char Complemento[255];
    char Var1514[6];
    char Var1515[3];
    CY Var1516;
    CY Montantes[5];              // [0] and [1] print as variables 1518 and 1519
    CY Valores[15];               // variables 1520 to 1534
    BYTE Reservado484[12];
    DWORD IdTransacao;            // the transaction's own id
    BYTE Reservado500[26];
};

static_assert(sizeof(RegTransacao) == 526);
static_assert(offsetof(RegTransacao, Data) == 0);
static_assert(offsetof(RegTransacao, Atributos) == 2);
static_assert(offsetof(RegTransacao, IdBem) == 6);
static_assert(offsetof(RegTransacao, FilialOrigem) == 10);
static_assert(offsetof(RegTransacao, ContaPatrimonialOrigem) == 12);
static_assert(offsetof(RegTransacao, ContaGerencialOrigem) == 16);
static_assert(offsetof(RegTransacao, PlantaOrigem) == 20);
static_assert(offsetof(RegTransacao, LocalOrigem) == 22);
static_assert(offsetof(RegTransacao, FilialDestino) == 24);
static_assert(offsetof(RegTransacao, ContaPatrimonialDestino) == 26);
static_assert(offsetof(RegTransacao, ContaGerencialDestino) == 30);
static_assert(offsetof(RegTransacao, PlantaDestino) == 34);
static_assert(offsetof(RegTransacao, LocalDestino) == 36);
static_assert(offsetof(RegTransacao, Var1511) == 42);
static_assert(offsetof(RegTransacao, Historico) == 50);
static_assert(offsetof(RegTransacao, Complemento) == 52);
static_assert(offsetof(RegTransacao, Var1514) == 307);
static_assert(offsetof(RegTransacao, Var1515) == 313);
static_assert(offsetof(RegTransacao, Var1516) == 316);
static_assert(offsetof(RegTransacao, Montantes) == 324);
static_assert(offsetof(RegTransacao, Montantes[1]) == 332);
static_assert(offsetof(RegTransacao, Montantes[4]) == 356);
static_assert(offsetof(RegTransacao, Valores) == 364);
static_assert(offsetof(RegTransacao, Valores[14]) == 476);
static_assert(offsetof(RegTransacao, IdTransacao) == 496);

// One month value record of the asset server (method 64, 320 bytes), read by the ledgers as
// the asset entries of a period: per entry its day, value base, branch, accounts and four
// amounts.
struct RegEntradaBem {
    WORD Data;                    // day of the entry
    WORD Tipo;                    // high byte (+3): the value base, 0 VO .. 5 VS
    WORD Filial;
    DWORD ContaPatrimonial;       // 0: the entry belongs to every account
    DWORD ContaGerencial;
    CY Valores[4];                // +14, +22, +30, +38
    BYTE Reservado46[266];
    DWORD IdBem;
    // Bits 2 and 3 (0x08 among them): the entry is left out of the accounting ledger; bits
    // 30-31 the nature (0: the account's).
    DWORD Atributos;
};

static_assert(sizeof(RegEntradaBem) == 320);
static_assert(offsetof(RegEntradaBem, Tipo) == 2);
static_assert(offsetof(RegEntradaBem, Filial) == 4);
static_assert(offsetof(RegEntradaBem, ContaPatrimonial) == 6);
static_assert(offsetof(RegEntradaBem, ContaGerencial) == 10);
static_assert(offsetof(RegEntradaBem, Valores) == 14);
static_assert(offsetof(RegEntradaBem, Valores[3]) == 38);
static_assert(offsetof(RegEntradaBem, IdBem) == 312);
static_assert(offsetof(RegEntradaBem, Atributos) == 316);

// The dates record of an asset (asset server method 80, 48 bytes): the day at +14 is the
// asset's start of use (RegBem +638).
struct RegDatasBem {
    BYTE Reservado0[14];
    WORD DataInicioUso;
    BYTE Reservado16[32];
};

static_assert(sizeof(RegDatasBem) == 48);
static_assert(offsetof(RegDatasBem, DataInicioUso) == 14);

// The calculated values of one asset at one month (calculated values server methods 4, 12).
// The asset reports copy them into the 576-byte values record; the field names give the
// report variable each one ends in.
struct RegValoresCalculados {
    BYTE Reservado0[10];
    CY Var1070;
    CY Var1071;
    BYTE Reservado26[24];
    CY Var1072;
    CY Var1073;
    CY Var1074;
    BYTE Reservado74[8];
    CY Var1075;
    CY Var1078;
    CY Var1079;
    CY Var1080;
    CY Var1087;                   // also the divisor of the depreciation end
    CY Var1076;
    CY Var1077;
    CY Var1081;
    BYTE Reservado146[64];
    CY Var1084;
    CY Var1085;
    CY Var1086;
    BYTE Reservado234[12];
    CY Campo246;                  // written by the plant level report in its own copy
    CY Campo254;
    BYTE Reservado262[160];
    CY Var2401;                   // copied to +568 of the values record
    BYTE Reservado430[24];
};

static_assert(sizeof(RegValoresCalculados) == 454);
static_assert(offsetof(RegValoresCalculados, Var1070) == 10);
static_assert(offsetof(RegValoresCalculados, Var1071) == 18);
static_assert(offsetof(RegValoresCalculados, Var1072) == 50);
static_assert(offsetof(RegValoresCalculados, Var1073) == 58);
static_assert(offsetof(RegValoresCalculados, Var1074) == 66);
static_assert(offsetof(RegValoresCalculados, Var1075) == 82);
static_assert(offsetof(RegValoresCalculados, Var1078) == 90);
static_assert(offsetof(RegValoresCalculados, Var1079) == 98);
static_assert(offsetof(RegValoresCalculados, Var1080) == 106);
static_assert(offsetof(RegValoresCalculados, Var1087) == 114);
static_assert(offsetof(RegValoresCalculados, Var1076) == 122);
static_assert(offsetof(RegValoresCalculados, Var1077) == 130);
static_assert(offsetof(RegValoresCalculados, Var1081) == 138);
static_assert(offsetof(RegValoresCalculados, Var1084) == 210);
static_assert(offsetof(RegValoresCalculados, Var1085) == 218);
static_assert(offsetof(RegValoresCalculados, Var1086) == 226);
static_assert(offsetof(RegValoresCalculados, Campo246) == 246);
static_assert(offsetof(RegValoresCalculados, Campo254) == 254);
static_assert(offsetof(RegValoresCalculados, Var2401) == 422);

// The asset key block: asset server method 74 writes it for an asset id; method 28 takes a
// zeroed block holding only the code and answers the id of the asset with that code.
struct ChaveBem {
    DWORD Atributos;              // top two bits: nature, as in RegBem
    char CodBem[24];              // the RegBem code; printed as a principal's code
    BYTE Reservado28[2];
    WORD Tipo;                    // high byte: value base, as in RegBem
    BYTE Reservado32[16];
};

static_assert(sizeof(ChaveBem) == 48);
static_assert(offsetof(ChaveBem, CodBem) == 4);
static_assert(offsetof(ChaveBem, Tipo) == 30);

// The asset-list query of asset server method 12: zeroed, then filled by the report that
// counts its assets. Every byte not named is 0.
struct RegConsultaBens {
    WORD TipoConsulta;            // 33 listings and asset card, 35 assets with agregados
    DWORD Selecao;                // what is selected: 29 branch listing, 30 card or agregados, ...
    DWORD Qualificador;           // 0
    BYTE Reservado10[8];
    DWORD FiltroTransferencia;    // 32 when transfers are asked for
    char IdGrupo[200];            // the group's id in decimal
    WORD DataInicial;             // first and last day of the transfer period
    WORD DataFinal;
    WORD Filial;                  // branch number of the current branch pass
    DWORD Campo228;               // 1
    DWORD BemInicial;             // BEM_INI, BEM_FIM of the request
    DWORD BemFinal;
    DWORD EspecieInicial;         // ESP_INI, ESP_FIM
    DWORD EspecieFinal;
    DWORD TransSaida;             // trans_saida, trans_entrada
    DWORD TransEntrada;
    WORD DataCalculo;             // dcalat of the request (asset card)
    BYTE Reservado258[4];
    BYTE TipoPessoa;              // TIPO_PESSOA of the search record
    BYTE Reservado263[1];
    WORD CredPisCofins;           // CRED_PIS_COFINS of the search record
    DWORD Responsavel;            // RESPONSAVEL (assets with agregados)
    BYTE Reservado270[4];
    WORD Campo274;                // 19 (asset card)
    BYTE Reservado276[2];
};

static_assert(sizeof(RegConsultaBens) == 278);
static_assert(offsetof(RegConsultaBens, TipoConsulta) == 0);
static_assert(offsetof(RegConsultaBens, Selecao) == 2);
static_assert(offsetof(RegConsultaBens, Qualificador) == 6);
static_assert(offsetof(RegConsultaBens, FiltroTransferencia) == 18);
static_assert(offsetof(RegConsultaBens, IdGrupo) == 22);
static_assert(offsetof(RegConsultaBens, DataInicial) == 222);
static_assert(offsetof(RegConsultaBens, DataFinal) == 224);
static_assert(offsetof(RegConsultaBens, Filial) == 226);
static_assert(offsetof(RegConsultaBens, Campo228) == 228);
static_assert(offsetof(RegConsultaBens, BemInicial) == 232);
static_assert(offsetof(RegConsultaBens, BemFinal) == 236);
static_assert(offsetof(RegConsultaBens, EspecieInicial) == 240);
static_assert(offsetof(RegConsultaBens, EspecieFinal) == 244);
static_assert(offsetof(RegConsultaBens, TransSaida) == 248);
static_assert(offsetof(RegConsultaBens, TransEntrada) == 252);
static_assert(offsetof(RegConsultaBens, DataCalculo) == 256);
static_assert(offsetof(RegConsultaBens, TipoPessoa) == 262);
static_assert(offsetof(RegConsultaBens, CredPisCofins) == 264);
static_assert(offsetof(RegConsultaBens, Responsavel) == 266);
static_assert(offsetof(RegConsultaBens, Campo274) == 274);

// The value-base and status filter of asset server method 34; all zero resets it.
struct RegFiltroBens {
    // 0x10000000 valori, 0x20000000 adicao, 0x40000000 lautec, 0x80000000 decret (the value
    // bases asked for); 0x8000 in the report of assets with agregados.
    DWORD BasesValor;
    DWORD Situacao;               // 0x1 coresp, 0x2 debito, 0x4 credito, 0x40 BensAtivos
    DWORD Opcoes;                 // 0x1 vlrsoc
    DWORD Reservado12;            // 0
};

static_assert(sizeof(RegFiltroBens) == 16);
static_assert(offsetof(RegFiltroBens, BasesValor) == 0);
static_assert(offsetof(RegFiltroBens, Situacao) == 4);
static_assert(offsetof(RegFiltroBens, Opcoes) == 8);
static_assert(offsetof(RegFiltroBens, Reservado12) == 12);

// The search record of an asset report (678 bytes): the dispatcher builds it from the
// client's DCP_REL_PESQUISA; it goes whole to asset server method 55 and to the shared asset
// loader. Texts are cut where noted; bytes not named are 0.
struct RegPesquisaBens {
    WORD CHAVE_SORT;              // asset-list order code
    std::uint64_t CHAVE_PESQUISA; // the active search filters, one bit each
    BYTE Reservado10[8];
    DWORD CHAVE_PESQUISA2;
    BYTE Reservado22[4];
    char pesquisa[100];
    WORD ESPECIE;
    WORD TIPOVALOR;
    WORD BEMVALOR;
    DWORD CODFORNECEDOR;
    char NOTA_FISCAL[10];         // at most 9 characters
    char MODELO_DOC[2];
    char NRO_SERIE[64];           // at most 60 characters
    char MARCA[24];
    char MODELO[24];
    WORD ANO;
    WORD NUM_LIVRO;
    WORD NUM_FOLHA;
    CY VALOR_ICMS;
    WORD adicao;
    WORD Filial;
    WORD CODHISTORICO;
    char CODBEM[24];
    char DESCRICAO[100];
    char HIST_COMPLEMENTO[100];
    WORD PERIODOINIT;             // the parameters' datinit and datfimt
    WORD PERIODOFIMT;
    char PLAKETAS[52];            // at most 50 characters
    WORD PERIODOINI;              // dcalde and dcalat for the asset card
    WORD PERIODOFIM;
    WORD VINCULO;
    float TXESPECIAL;
    float TXESPECIALME;
    DWORD ATIVARFILIAIS;
    BYTE Reservado578[18];
    WORD TAM_PLAQUETA;
    BYTE TIPO_PESSOA;
    BYTE Reservado599[9];
    WORD CRED_PIS_COFINS;
    BYTE Reservado610[26];
    char COD_EXTRA1[4];           // left empty by the dispatcher
    char COD_EXTRA2[4];
    BYTE Reservado644[6];
    CY VLR_ORIGINAL;
    BYTE Reservado658[2];
    CY VLR_ORIGINAL_FINAL;
    BYTE Reservado668[10];
};

static_assert(sizeof(RegPesquisaBens) == 678);
static_assert(offsetof(RegPesquisaBens, CHAVE_PESQUISA) == 2);
static_assert(offsetof(RegPesquisaBens, CHAVE_PESQUISA2) == 18);
static_assert(offsetof(RegPesquisaBens, pesquisa) == 26);
static_assert(offsetof(RegPesquisaBens, ESPECIE) == 126);
static_assert(offsetof(RegPesquisaBens, CODFORNECEDOR) == 132);
static_assert(offsetof(RegPesquisaBens, NOTA_FISCAL) == 136);
static_assert(offsetof(RegPesquisaBens, NRO_SERIE) == 148);
static_assert(offsetof(RegPesquisaBens, MARCA) == 212);
static_assert(offsetof(RegPesquisaBens, MODELO) == 236);
static_assert(offsetof(RegPesquisaBens, ANO) == 260);
static_assert(offsetof(RegPesquisaBens, VALOR_ICMS) == 266);
static_assert(offsetof(RegPesquisaBens, adicao) == 274);
static_assert(offsetof(RegPesquisaBens, CODBEM) == 280);
static_assert(offsetof(RegPesquisaBens, DESCRICAO) == 304);
static_assert(offsetof(RegPesquisaBens, HIST_COMPLEMENTO) == 404);
static_assert(offsetof(RegPesquisaBens, PERIODOINIT) == 504);
static_assert(offsetof(RegPesquisaBens, PLAKETAS) == 508);
static_assert(offsetof(RegPesquisaBens, PERIODOINI) == 560);
static_assert(offsetof(RegPesquisaBens, TXESPECIAL) == 566);
static_assert(offsetof(RegPesquisaBens, ATIVARFILIAIS) == 574);
static_assert(offsetof(RegPesquisaBens, TAM_PLAQUETA) == 596);
static_assert(offsetof(RegPesquisaBens, TIPO_PESSOA) == 598);
static_assert(offsetof(RegPesquisaBens, CRED_PIS_COFINS) == 608);
static_assert(offsetof(RegPesquisaBens, COD_EXTRA1) == 636);
static_assert(offsetof(RegPesquisaBens, COD_EXTRA2) == 640);
static_assert(offsetof(RegPesquisaBens, VLR_ORIGINAL) == 650);
static_assert(offsetof(RegPesquisaBens, VLR_ORIGINAL_FINAL) == 660);

// The asset-list record (asset server methods 145 and 146): every asset of the company and
// branch at once. +4 to +111 follow RegBem +0 to +107 field for field; +858 to +895 the
// PIS/COFINS block of RegBem +1280 to +1315 with the month of RegBem +1434.
struct RegBemCompleto {
    DWORD IdBem;                  // the asset's id (RegBem +974), key of its summaries
    DWORD Atributos;              // bit 0 active; bits 30-31 nature (RegBem +0)
    char CodBem[24];              // ordered byte-wise
    WORD Especie;                 // species code
    WORD Tipo;                    // high byte: value type (0 VO .. 5 VS)
    WORD Adicao;
    char Plaqueta[52];
    DWORD IdPrincipal;
    WORD Filial;
    DWORD ContaPatrimonial;
    DWORD ContaGerencial;
    WORD Planta;
    WORD Local;
    WORD DataAquisicao;
    WORD DataBaixa;               // 0 = not written off
    BYTE Reservado112[12];
    char Texto[82];               // sort key 12; order 24 compares it from its fifth character
    WORD DataInicioUso;
    WORD DataGarantia;
    WORD DataManutencao;
    BYTE Reservado212[10];
    double Quantidade;
    BYTE Reservado230[266];
    CY Valor1;                    // the asset's value: +496 plus +512
    BYTE Reservado504[8];
    CY Valor2;
    BYTE Reservado520[160];
    CY ValorIndice1;              // (+680 + +696) over the index of the acquisition day = +688
    CY ValorEmIndice;
    CY ValorIndice2;
    CY Depreciacao;               // over the same index = +720
    BYTE Reservado712[8];
    CY DepreciacaoEmIndice;
    BYTE Reservado728[130];
    // PIS/COFINS attribute set (codes of RegBem +1280 .. +1315).
    WORD IndicadorCredito;
    WORD BaseCredito;
    WORD GrupoBem;
    WORD OrigemBem;
    WORD UtilizacaoBem;
    WORD CstPis;
    WORD CstCofins;
    float TaxaPisCofins1;
    float TaxaPisCofins2;
    WORD MesesCredito;            // credit months of periodicity 6
    WORD Campo882;
    WORD Campo884;                // a day number
    CY Campo886;
    WORD MesPisCofins;            // month of the set
    BYTE Reservado896[14];
    char TextoEspecie[20];        // empty as delivered; the loader fills it for orders 2 and 33
    char Texto930[100];           // sort key 14
    char Texto1030[100];          // sort key 13
};

static_assert(sizeof(RegBemCompleto) == 1130);
static_assert(offsetof(RegBemCompleto, Atributos) == 4);
static_assert(offsetof(RegBemCompleto, CodBem) == 8);
static_assert(offsetof(RegBemCompleto, Especie) == 32);
static_assert(offsetof(RegBemCompleto, Tipo) == 34);
static_assert(offsetof(RegBemCompleto, Adicao) == 36);
static_assert(offsetof(RegBemCompleto, Plaqueta) == 38);
static_assert(offsetof(RegBemCompleto, IdPrincipal) == 90);
static_assert(offsetof(RegBemCompleto, Filial) == 94);
static_assert(offsetof(RegBemCompleto, ContaPatrimonial) == 96);
static_assert(offsetof(RegBemCompleto, ContaGerencial) == 100);
static_assert(offsetof(RegBemCompleto, Planta) == 104);
static_assert(offsetof(RegBemCompleto, Local) == 106);
static_assert(offsetof(RegBemCompleto, DataAquisicao) == 108);
static_assert(offsetof(RegBemCompleto, DataBaixa) == 110);
static_assert(offsetof(RegBemCompleto, Texto) == 124);
static_assert(offsetof(RegBemCompleto, DataInicioUso) == 206);
static_assert(offsetof(RegBemCompleto, DataGarantia) == 208);
static_assert(offsetof(RegBemCompleto, DataManutencao) == 210);
static_assert(offsetof(RegBemCompleto, Quantidade) == 222);
static_assert(offsetof(RegBemCompleto, Valor1) == 496);
static_assert(offsetof(RegBemCompleto, Valor2) == 512);
static_assert(offsetof(RegBemCompleto, ValorIndice1) == 680);
static_assert(offsetof(RegBemCompleto, ValorEmIndice) == 688);
static_assert(offsetof(RegBemCompleto, ValorIndice2) == 696);
static_assert(offsetof(RegBemCompleto, Depreciacao) == 704);
static_assert(offsetof(RegBemCompleto, DepreciacaoEmIndice) == 720);
static_assert(offsetof(RegBemCompleto, IndicadorCredito) == 858);
static_assert(offsetof(RegBemCompleto, CstCofins) == 870);
static_assert(offsetof(RegBemCompleto, TaxaPisCofins1) == 872);
static_assert(offsetof(RegBemCompleto, TaxaPisCofins2) == 876);
static_assert(offsetof(RegBemCompleto, MesesCredito) == 880);
static_assert(offsetof(RegBemCompleto, Campo882) == 882);
static_assert(offsetof(RegBemCompleto, Campo884) == 884);
static_assert(offsetof(RegBemCompleto, Campo886) == 886);
static_assert(offsetof(RegBemCompleto, MesPisCofins) == 894);
static_assert(offsetof(RegBemCompleto, TextoEspecie) == 910);
static_assert(offsetof(RegBemCompleto, Texto930) == 930);
static_assert(offsetof(RegBemCompleto, Texto1030) == 1030);
// The mirrored span: +4 .. +111 is RegBem +0 .. +107.
static_assert(offsetof(RegBemCompleto, DataBaixa) - offsetof(RegBemCompleto, Atributos) == offsetof(RegBem, DataBaixa));
static_assert(offsetof(RegBemCompleto, IdPrincipal) - 4 == offsetof(RegBem, IdPrincipal));
static_assert(offsetof(RegBemCompleto, Plaqueta) - 4 == offsetof(RegBem, Plaqueta));

// The transaction summary (asset transactions server method 44): every transaction of the
// company at once. Method 47 expands one into its RegTransacao.
struct RegTransacaoCompleto {
    DWORD IdTransacao;            // copied, not interpreted
    WORD Data;
    // Bit 0 active; (flags >> 1) & 0xFF the kind; 0x200 account, 0x400 managerial account,
    // 0x10000 branch, 0x20000 plant, 0x40000 location changed.
    DWORD Atributos;
    DWORD IdBem;                  // RegBemCompleto +0
    // Before the transaction.
    WORD FilialOrigem;
    DWORD ContaPatrimonialOrigem;
    DWORD ContaGerencialOrigem;
    WORD PlantaOrigem;
    WORD LocalOrigem;
    BYTE Reservado28[2];
    DWORD ContaPatrimonialDestino;
    BYTE Reservado34[22];
    DWORD Sequencia;              // third sort key
    BYTE Reservado60[26];
    CY Valor1;
    CY ValorEmIndice;
    CY Valor2;
    BYTE Reservado110[12];
    CY DepreciacaoAcumulada;
    CY DepreciacaoAcumuladaEmIndice;
    CY DepreciacaoMes;
    BYTE Reservado146[86];
    double QuantidadeDesmembrada; // quantity a split (kind 9) takes off
    BYTE Reservado240[20];
    DWORD Grupo;                  // group id of the transactions server
    BYTE Reservado264[16];
};

static_assert(sizeof(RegTransacaoCompleto) == 280);
static_assert(offsetof(RegTransacaoCompleto, Data) == 4);
static_assert(offsetof(RegTransacaoCompleto, Atributos) == 6);
static_assert(offsetof(RegTransacaoCompleto, IdBem) == 10);
static_assert(offsetof(RegTransacaoCompleto, FilialOrigem) == 14);
static_assert(offsetof(RegTransacaoCompleto, ContaPatrimonialOrigem) == 16);
static_assert(offsetof(RegTransacaoCompleto, ContaGerencialOrigem) == 20);
static_assert(offsetof(RegTransacaoCompleto, PlantaOrigem) == 24);
static_assert(offsetof(RegTransacaoCompleto, LocalOrigem) == 26);
static_assert(offsetof(RegTransacaoCompleto, ContaPatrimonialDestino) == 30);
static_assert(offsetof(RegTransacaoCompleto, Sequencia) == 56);
static_assert(offsetof(RegTransacaoCompleto, Valor1) == 86);
static_assert(offsetof(RegTransacaoCompleto, ValorEmIndice) == 94);
static_assert(offsetof(RegTransacaoCompleto, Valor2) == 102);
static_assert(offsetof(RegTransacaoCompleto, DepreciacaoAcumulada) == 122);
static_assert(offsetof(RegTransacaoCompleto, DepreciacaoAcumuladaEmIndice) == 130);
static_assert(offsetof(RegTransacaoCompleto, DepreciacaoMes) == 138);
static_assert(offsetof(RegTransacaoCompleto, QuantidadeDesmembrada) == 232);
static_assert(offsetof(RegTransacaoCompleto, Grupo) == 260);

// One item of an asset's PIS/COFINS history (asset server method 186, 56 bytes): the
// attribute set in force from its month on.
struct ItemHistoricoPisCofins {
    BYTE Reservado0[4];
    WORD IndicadorCredito;
    WORD BaseCredito;
    WORD GrupoBem;
    WORD OrigemBem;
    WORD UtilizacaoBem;
    WORD CstPis;
    WORD CstCofins;
    float TaxaPisCofins1;
    float TaxaPisCofins2;
    WORD MesesCredito;
    WORD Campo28;
    WORD Campo30;
    CY Campo32;
    WORD Mes;                     // month from which the set is in force
    BYTE Reservado42[4];
    char Excluido;                // 's': the item no longer counts
    BYTE Reservado47[9];
};

static_assert(sizeof(ItemHistoricoPisCofins) == 56);
static_assert(offsetof(ItemHistoricoPisCofins, IndicadorCredito) == 4);
static_assert(offsetof(ItemHistoricoPisCofins, CstCofins) == 16);
static_assert(offsetof(ItemHistoricoPisCofins, TaxaPisCofins1) == 18);
static_assert(offsetof(ItemHistoricoPisCofins, TaxaPisCofins2) == 22);
static_assert(offsetof(ItemHistoricoPisCofins, MesesCredito) == 26);
static_assert(offsetof(ItemHistoricoPisCofins, Campo28) == 28);
static_assert(offsetof(ItemHistoricoPisCofins, Campo30) == 30);
static_assert(offsetof(ItemHistoricoPisCofins, Campo32) == 32);
static_assert(offsetof(ItemHistoricoPisCofins, Mes) == 40);
static_assert(offsetof(ItemHistoricoPisCofins, Excluido) == 46);

// The PIS/COFINS SPED server's credit records of a calculation month, first kind (346 bytes).
struct RegCreditoPisCofins346 {
    WORD Campo0;                  // +10 of both credit blocks
    WORD Var10039;
    WORD Var10011;
    WORD Var10040;
    double Var10041;
    double Var10042;
    WORD CodigoPis;               // PIS block +14
    double Pis16;                 // PIS block +16
    float TaxaPis;                // 4 decimals: variable 10025 and PIS block +56
    double Pis48;                 // PIS block +48
    WORD CodigoCofins;
    double Cofins16;
    float TaxaCofins;             // variable 10026
    double Cofins48;
    DWORD ContaContabil;          // account of the accounting chart
    BYTE Reservado72[4];
    DWORD ContaGerencial;
    char Descricao[256];          // the asset's description
    WORD Filial;
    BYTE Reservado338[8];
};

static_assert(sizeof(RegCreditoPisCofins346) == 346);
static_assert(offsetof(RegCreditoPisCofins346, Var10041) == 8);
static_assert(offsetof(RegCreditoPisCofins346, Var10042) == 16);
static_assert(offsetof(RegCreditoPisCofins346, CodigoPis) == 24);
static_assert(offsetof(RegCreditoPisCofins346, Pis16) == 26);
static_assert(offsetof(RegCreditoPisCofins346, TaxaPis) == 34);
static_assert(offsetof(RegCreditoPisCofins346, Pis48) == 38);
static_assert(offsetof(RegCreditoPisCofins346, CodigoCofins) == 46);
static_assert(offsetof(RegCreditoPisCofins346, Cofins16) == 48);
static_assert(offsetof(RegCreditoPisCofins346, TaxaCofins) == 56);
static_assert(offsetof(RegCreditoPisCofins346, Cofins48) == 60);
static_assert(offsetof(RegCreditoPisCofins346, ContaContabil) == 68);
static_assert(offsetof(RegCreditoPisCofins346, ContaGerencial) == 76);
static_assert(offsetof(RegCreditoPisCofins346, Descricao) == 80);
static_assert(offsetof(RegCreditoPisCofins346, Filial) == 336);

// Second kind (358 bytes): the same with the month of the credit and one more value.
struct RegCreditoPisCofins358 {
    WORD Campo0;
    WORD Var10039;
    WORD Var10011;
    WORD Var10040;
    WORD Mes;                     // its first day is the asset's date +104 (variable 1010)
    double Var10041;
    double Var10042;
    BYTE Reservado26[8];
    WORD Var10046;
    WORD CodigoPis;
    double Pis16;
    float TaxaPis;
    double Pis48;
    WORD CodigoCofins;
    double Cofins16;
    float TaxaCofins;
    double Cofins48;
    DWORD ContaContabil;
    BYTE Reservado84[4];
    DWORD ContaGerencial;
    char Descricao[256];
    WORD Filial;
    BYTE Reservado350[8];
};

static_assert(sizeof(RegCreditoPisCofins358) == 358);
static_assert(offsetof(RegCreditoPisCofins358, Mes) == 8);
static_assert(offsetof(RegCreditoPisCofins358, Var10041) == 10);
static_assert(offsetof(RegCreditoPisCofins358, Var10042) == 18);
static_assert(offsetof(RegCreditoPisCofins358, Var10046) == 34);
static_assert(offsetof(RegCreditoPisCofins358, CodigoPis) == 36);
static_assert(offsetof(RegCreditoPisCofins358, Pis16) == 38);
static_assert(offsetof(RegCreditoPisCofins358, TaxaPis) == 46);
static_assert(offsetof(RegCreditoPisCofins358, Pis48) == 50);
static_assert(offsetof(RegCreditoPisCofins358, CodigoCofins) == 58);
static_assert(offsetof(RegCreditoPisCofins358, Cofins16) == 60);
static_assert(offsetof(RegCreditoPisCofins358, TaxaCofins) == 68);
static_assert(offsetof(RegCreditoPisCofins358, Cofins48) == 72);
static_assert(offsetof(RegCreditoPisCofins358, ContaContabil) == 80);
static_assert(offsetof(RegCreditoPisCofins358, ContaGerencial) == 88);
static_assert(offsetof(RegCreditoPisCofins358, Descricao) == 92);
static_assert(offsetof(RegCreditoPisCofins358, Filial) == 348);

// One PIS/COFINS credit block (152 bytes) of the report variables 3752 to 3803: the credit
// listing fills one for PIS and one for COFINS; every other byte stays zero.
struct BlocoCreditoPisCofins {
    BYTE Reservado0[10];
    WORD Campo10;
    BYTE Reservado12[2];
    WORD Codigo;
    double Valor16;
    BYTE Reservado24[24];
    double Valor48;
    float Taxa;
    BYTE Reservado60[92];
};

static_assert(sizeof(BlocoCreditoPisCofins) == 152);
static_assert(offsetof(BlocoCreditoPisCofins, Campo10) == 10);
static_assert(offsetof(BlocoCreditoPisCofins, Codigo) == 14);
static_assert(offsetof(BlocoCreditoPisCofins, Valor16) == 16);
static_assert(offsetof(BlocoCreditoPisCofins, Valor48) == 48);
static_assert(offsetof(BlocoCreditoPisCofins, Taxa) == 56);

#pragma pack(pop)
