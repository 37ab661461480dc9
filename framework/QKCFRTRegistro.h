// The business-party record `Registro ZEZU` in which the business-party client hands one
// party (client, supplier, representative, carrier or other) to the reports, and the records
// of the ZEZU server (the suite's party registry) that fill it.
//
// Every record here is byte-packed and little-endian. A `Registro ZEZU` is always followed
// by a 16-bit trailer that travels with it uninterpreted (3578 bytes in all: what callers
// zero, what CQKCFRT::Le copies in and out, what the variable memory copies). Texts are
// Latin-1, zero-terminated inside their field; "currency" fields are CY; day fields are
// 32-bit day numbers of CQKDma (0: no day). Fields named CampoNNN / TextoNNN / DiaNNN are
// the servers' data kept at their place for the reports; their meaning is the servers'.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)

struct RegistroZEZU {
    CY ValorCentesimos[4];              // amounts from the main record's hundredths (+196, +198, +200, +202)
    BYTE Campo32[16];
    BYTE Campo48[16];
    CY ValorCentesimos5;                // amount from the main record's hundredths at +216
    DWORD Campo72;
    BYTE Reservado76[4];
    BYTE Campo80[12];
    DWORD IdRegistro;                   // party identifier in the ZEZU server
    DWORD Codigo;                       // party code: the key callers ask by
    DWORD Campo100;
    DWORD Campo104;
    BYTE Campo108[40];
    DWORD Campo148;
    WORD Campo152;
    DWORD Campo154;
    DWORD Campo158;
    DWORD Campo162;
    DWORD Campo166;
    WORD Campo170;
    WORD Campo172;
    DWORD Campo174;
    BYTE Campo178[6];
    WORD Campo184;
    BYTE Reservado186[4];
    BYTE Campo190[8];
    BYTE Campo198[6];
    BYTE Campo204[8];
    WORD Campo212;
    WORD Campo214;
    char Campo216;
    char Texto217[6];
    char Campo223;
    char Campo224;
    BYTE Reservado225[1];
    WORD Campo226;
    char Texto228[252];
    char Texto480[252];
    char Texto732[66];
    char Texto798[62];
    char Texto860[62];
    char Texto922[62];
    char Nome[52];                      // name (chart mode: the account's)
    char Classificacao[32];             // account classification, the second search key
    char ChaveCurta2[32];               // second copy of the short key
    char Texto1100[32];
    char Texto1132[52];                 // shown by the report variables
    char Documento[20];                 // CPF or CNPJ, punctuated
    char Texto1204[20];
    char Texto1224[22];
    char Texto1246[20];
    char Texto1266[18];
    char Texto1284[16];
    char ChaveCurta[11];                // short key: 10 characters and a terminator
    BYTE Reservado1311[1];
    char TextoTaxas[8];                 // text of the rate record
    char Tipo;                          // 'C' client, 'F' supplier, 'R' representative, 'T' carrier, 'D' other, ' ' none
    char Situacao;                      // 'A' active, 'I' inactive
    char Pessoa;                        // 'F' natural person, 'J' legal entity
    char Letra1323;
    char Campo1324;
    char Letra1325;
    char Letra1326;
    char Letra1327;
    BYTE Campo1328[2];
    char Letra1330;
    char Letra1331;
    char Marca1332;
    char Marca1333;
    char Marca1334;
    BYTE Campo1335[2];
    BYTE Campo1337[2];
    BYTE Campo1339[3];
    BYTE Campo1342[2];
    WORD Campo1344;
    char Campo1346;
    char Marca1347;
    char Campo1348;
    char Marca1349;
    char Campo1350;
    char Marca1351;
    char Campo1352;
    char Campo1353;
    BYTE Campo1354[8];
    LONG Dia1362;
    LONG Dia1366;
    LONG Dia1370;
    BYTE TextoPessoaJuridica[20];       // text of the legal-entity record
    BYTE Reservado1394[2];
    BYTE Campo1396[20];
    BYTE Reservado1416[2];
    char Texto1418[20];
    BYTE Campo1438[16];
    BYTE Reservado1454[2];
    BYTE Campo1456[16];
    BYTE Reservado1472[2];
    char Texto1474[14];
    char Texto1488[14];
    char Texto1502[14];
    BYTE Campo1516[10];
    BYTE Reservado1526[2];
    char Texto1528[12];
    char Texto1540[12];
    char Texto1552[12];
    char Texto1564[12];
    char Texto1576[6];
    BYTE Campo1582[2];
    BYTE Campo1584[2];
    BYTE Campo1586[32];
    BYTE Campo1618[8];
    WORD Campo1626;
    DWORD Campo1628;
    char Texto1632[102];
    char Texto1734[52];
    char Texto1786[52];
    char Texto1838[42];
    char Texto1880[42];
    char Texto1922[42];
    BYTE Campo1964[30];
    BYTE Reservado1994[28];
    char EstadoCivil[20];               // marital status of a natural person
    BYTE Campo2042[16];
    BYTE Reservado2058[2];
    char Texto2060[18];
    char Texto2078[14];
    char Texto2092[14];
    BYTE Campo2106[10];
    BYTE Reservado2116[2];
    BYTE Campo2118[6];
    BYTE Reservado2124[2];
    char Texto2126[4];
    char Texto2130[4];
    char Campo2134;
    char Campo2135;
    WORD Campo2136;
    BYTE Campo2138[8];
    LONG Dia2146;
    WORD Campo2150;
    LONG Dia2152;
    LONG Dia2156;
    char Texto2160[52];
    char Texto2212[52];
    char Texto2264[42];
    char Texto2306[42];
    char Texto2348[42];
    BYTE Campo2390[40];
    BYTE Reservado2430[2];
    BYTE Campo2432[40];
    BYTE Reservado2472[2];
    BYTE Campo2474[30];
    BYTE Reservado2504[2];
    BYTE Campo2506[16];
    BYTE Reservado2522[2];
    char DocumentoRelacionado[16];      // document number of the related person, punctuated
    char Texto2540[14];
    BYTE Campo2554[10];
    BYTE Reservado2564[2];
    BYTE Campo2566[6];
    BYTE Reservado2572[2];
    char Texto2574[4];
    char Texto2578[4];
    WORD Campo2582;
    DWORD Campo2584;
    DWORD Campo2588;
    DWORD Campo2592;
    DWORD Campo2596;
    DWORD Campo2600;
    LONG Dia2604;
    WORD Campo2608;
    BYTE Complemento[42];               // the complement text (a write needs it)
    BYTE Campo2652[42];
    BYTE Campo2694[42];
    char Texto2736[42];
    BYTE Campo2778[32];
    BYTE Campo2810[32];
    BYTE Reservado2842[20];
    BYTE Campo2862[32];
    BYTE Campo2894[22];
    BYTE Reservado2916[22];
    BYTE Campo2938[22];
    char Cep[18];                       // postal code
    BYTE Campo2978[10];
    BYTE Reservado2988[2];
    BYTE Campo2990[10];
    BYTE Reservado3000[2];
    BYTE Campo3002[12];
    char Texto3014[10];
    char Texto3024[10];
    BYTE Campo3034[6];
    BYTE Reservado3040[2];
    BYTE Campo3042[6];
    BYTE Reservado3048[2];
    BYTE Campo3050[6];
    BYTE Reservado3056[2];
    BYTE Campo3058[4];
    BYTE Reservado3062[2];
    char SituacaoComplemento;           // 'A' or 'I'
    char Campo3065;
    char Pontuacao;                     // 'S' postal codes and phones punctuated, 'N' not
    BYTE Reservado3067[1];
    char Letra3068;
    char Campo3069;
    char Campo3070;
    BYTE Reservado3071[1];
    BYTE InfoExtras[252];               // the party's extra-information text, whole
    BYTE Campo3324[8];
    CY Valor3332;                       // currency from record 23's hundredths
    DWORD Campo3340;
    BYTE Campo3344[8];
    DWORD Campo3352;
    BYTE Campo3356[4];
    BYTE Reservado3360[2];
    char Campo3362;
    char Campo3363;
    WORD Campo3364;
    BYTE Campo3366[16];
    BYTE Reservado3382[2];
    BYTE Campo3384[10];
    BYTE Reservado3394[2];
    BYTE Campo3396[4];
    BYTE Reservado3400[2];
    BYTE Campo3402[4];
    BYTE Reservado3406[2];
    CY Taxas[5];                        // five rates of the rate record
    BYTE Campo3448[16];
    DWORD Campo3464;
    BYTE Campo3468[8];
    WORD Campo3476;
    char Texto3478[20];
    char Texto3498[26];
    char Campo3524;
    char Campo3525;
    char Campo3526;
    BYTE Reservado3527[6];
    char LerNovamente;                  // read-again switch given by the caller
    DWORD Partes;                       // parts mask: which parts of the party the main record carries
    BYTE Campo3538[12];
    DWORD Campo3550;
    BYTE Reservado3554[22];
};

static_assert(sizeof(RegistroZEZU) == 3576);
static_assert(offsetof(RegistroZEZU, ValorCentesimos) == 0);
static_assert(offsetof(RegistroZEZU, Campo32) == 32);
static_assert(offsetof(RegistroZEZU, Campo48) == 48);
static_assert(offsetof(RegistroZEZU, ValorCentesimos5) == 64);
static_assert(offsetof(RegistroZEZU, Campo72) == 72);
static_assert(offsetof(RegistroZEZU, Campo80) == 80);
static_assert(offsetof(RegistroZEZU, IdRegistro) == 92);
static_assert(offsetof(RegistroZEZU, Codigo) == 96);
static_assert(offsetof(RegistroZEZU, Campo100) == 100);
static_assert(offsetof(RegistroZEZU, Campo104) == 104);
static_assert(offsetof(RegistroZEZU, Campo108) == 108);
static_assert(offsetof(RegistroZEZU, Campo148) == 148);
static_assert(offsetof(RegistroZEZU, Campo152) == 152);
static_assert(offsetof(RegistroZEZU, Campo154) == 154);
static_assert(offsetof(RegistroZEZU, Campo158) == 158);
static_assert(offsetof(RegistroZEZU, Campo162) == 162);
static_assert(offsetof(RegistroZEZU, Campo166) == 166);
static_assert(offsetof(RegistroZEZU, Campo170) == 170);
static_assert(offsetof(RegistroZEZU, Campo172) == 172);
static_assert(offsetof(RegistroZEZU, Campo174) == 174);
static_assert(offsetof(RegistroZEZU, Campo178) == 178);
static_assert(offsetof(RegistroZEZU, Campo184) == 184);
static_assert(offsetof(RegistroZEZU, Campo190) == 190);
static_assert(offsetof(RegistroZEZU, Campo198) == 198);
static_assert(offsetof(RegistroZEZU, Campo204) == 204);
static_assert(offsetof(RegistroZEZU, Campo212) == 212);
static_assert(offsetof(RegistroZEZU, Campo214) == 214);
static_assert(offsetof(RegistroZEZU, Campo216) == 216);
static_assert(offsetof(RegistroZEZU, Texto217) == 217);
static_assert(offsetof(RegistroZEZU, Campo223) == 223);
static_assert(offsetof(RegistroZEZU, Campo224) == 224);
static_assert(offsetof(RegistroZEZU, Campo226) == 226);
static_assert(offsetof(RegistroZEZU, Texto228) == 228);
static_assert(offsetof(RegistroZEZU, Texto480) == 480);
static_assert(offsetof(RegistroZEZU, Texto732) == 732);
static_assert(offsetof(RegistroZEZU, Texto798) == 798);
static_assert(offsetof(RegistroZEZU, Texto860) == 860);
static_assert(offsetof(RegistroZEZU, Texto922) == 922);
static_assert(offsetof(RegistroZEZU, Nome) == 984);
static_assert(offsetof(RegistroZEZU, Classificacao) == 1036);
static_assert(offsetof(RegistroZEZU, ChaveCurta2) == 1068);
static_assert(offsetof(RegistroZEZU, Texto1100) == 1100);
static_assert(offsetof(RegistroZEZU, Texto1132) == 1132);
static_assert(offsetof(RegistroZEZU, Documento) == 1184);
static_assert(offsetof(RegistroZEZU, Texto1204) == 1204);
static_assert(offsetof(RegistroZEZU, Texto1224) == 1224);
static_assert(offsetof(RegistroZEZU, Texto1246) == 1246);
static_assert(offsetof(RegistroZEZU, Texto1266) == 1266);
static_assert(offsetof(RegistroZEZU, Texto1284) == 1284);
static_assert(offsetof(RegistroZEZU, ChaveCurta) == 1300);
static_assert(offsetof(RegistroZEZU, TextoTaxas) == 1312);
static_assert(offsetof(RegistroZEZU, Tipo) == 1320);
static_assert(offsetof(RegistroZEZU, Situacao) == 1321);
static_assert(offsetof(RegistroZEZU, Pessoa) == 1322);
static_assert(offsetof(RegistroZEZU, Letra1323) == 1323);
static_assert(offsetof(RegistroZEZU, Campo1324) == 1324);
static_assert(offsetof(RegistroZEZU, Letra1325) == 1325);
static_assert(offsetof(RegistroZEZU, Letra1326) == 1326);
static_assert(offsetof(RegistroZEZU, Letra1327) == 1327);
static_assert(offsetof(RegistroZEZU, Campo1328) == 1328);
static_assert(offsetof(RegistroZEZU, Letra1330) == 1330);
static_assert(offsetof(RegistroZEZU, Letra1331) == 1331);
static_assert(offsetof(RegistroZEZU, Marca1332) == 1332);
static_assert(offsetof(RegistroZEZU, Marca1333) == 1333);
static_assert(offsetof(RegistroZEZU, Marca1334) == 1334);
static_assert(offsetof(RegistroZEZU, Campo1335) == 1335);
static_assert(offsetof(RegistroZEZU, Campo1337) == 1337);
static_assert(offsetof(RegistroZEZU, Campo1339) == 1339);
static_assert(offsetof(RegistroZEZU, Campo1342) == 1342);
static_assert(offsetof(RegistroZEZU, Campo1344) == 1344);
static_assert(offsetof(RegistroZEZU, Campo1346) == 1346);
static_assert(offsetof(RegistroZEZU, Marca1347) == 1347);
static_assert(offsetof(RegistroZEZU, Campo1348) == 1348);
static_assert(offsetof(RegistroZEZU, Marca1349) == 1349);
static_assert(offsetof(RegistroZEZU, Campo1350) == 1350);
static_assert(offsetof(RegistroZEZU, Marca1351) == 1351);
static_assert(offsetof(RegistroZEZU, Campo1352) == 1352);
static_assert(offsetof(RegistroZEZU, Campo1353) == 1353);
static_assert(offsetof(RegistroZEZU, Campo1354) == 1354);
static_assert(offsetof(RegistroZEZU, Dia1362) == 1362);
static_assert(offsetof(RegistroZEZU, Dia1366) == 1366);
static_assert(offsetof(RegistroZEZU, Dia1370) == 1370);
static_assert(offsetof(RegistroZEZU, TextoPessoaJuridica) == 1374);
static_assert(offsetof(RegistroZEZU, Campo1396) == 1396);
static_assert(offsetof(RegistroZEZU, Texto1418) == 1418);
static_assert(offsetof(RegistroZEZU, Campo1438) == 1438);
static_assert(offsetof(RegistroZEZU, Campo1456) == 1456);
static_assert(offsetof(RegistroZEZU, Texto1474) == 1474);
static_assert(offsetof(RegistroZEZU, Texto1488) == 1488);
static_assert(offsetof(RegistroZEZU, Texto1502) == 1502);
static_assert(offsetof(RegistroZEZU, Campo1516) == 1516);
static_assert(offsetof(RegistroZEZU, Texto1528) == 1528);
static_assert(offsetof(RegistroZEZU, Texto1540) == 1540);
static_assert(offsetof(RegistroZEZU, Texto1552) == 1552);
static_assert(offsetof(RegistroZEZU, Texto1564) == 1564);
static_assert(offsetof(RegistroZEZU, Texto1576) == 1576);
static_assert(offsetof(RegistroZEZU, Campo1582) == 1582);
static_assert(offsetof(RegistroZEZU, Campo1584) == 1584);
static_assert(offsetof(RegistroZEZU, Campo1586) == 1586);
static_assert(offsetof(RegistroZEZU, Campo1618) == 1618);
static_assert(offsetof(RegistroZEZU, Campo1626) == 1626);
static_assert(offsetof(RegistroZEZU, Campo1628) == 1628);
static_assert(offsetof(RegistroZEZU, Texto1632) == 1632);
static_assert(offsetof(RegistroZEZU, Texto1734) == 1734);
static_assert(offsetof(RegistroZEZU, Texto1786) == 1786);
static_assert(offsetof(RegistroZEZU, Texto1838) == 1838);
static_assert(offsetof(RegistroZEZU, Texto1880) == 1880);
static_assert(offsetof(RegistroZEZU, Texto1922) == 1922);
static_assert(offsetof(RegistroZEZU, Campo1964) == 1964);
static_assert(offsetof(RegistroZEZU, EstadoCivil) == 2022);
static_assert(offsetof(RegistroZEZU, Campo2042) == 2042);
static_assert(offsetof(RegistroZEZU, Texto2060) == 2060);
static_assert(offsetof(RegistroZEZU, Texto2078) == 2078);
static_assert(offsetof(RegistroZEZU, Texto2092) == 2092);
static_assert(offsetof(RegistroZEZU, Campo2106) == 2106);
static_assert(offsetof(RegistroZEZU, Campo2118) == 2118);
static_assert(offsetof(RegistroZEZU, Texto2126) == 2126);
static_assert(offsetof(RegistroZEZU, Texto2130) == 2130);
static_assert(offsetof(RegistroZEZU, Campo2134) == 2134);
static_assert(offsetof(RegistroZEZU, Campo2135) == 2135);
static_assert(offsetof(RegistroZEZU, Campo2136) == 2136);
static_assert(offsetof(RegistroZEZU, Campo2138) == 2138);
static_assert(offsetof(RegistroZEZU, Dia2146) == 2146);
static_assert(offsetof(RegistroZEZU, Campo2150) == 2150);
static_assert(offsetof(RegistroZEZU, Dia2152) == 2152);
static_assert(offsetof(RegistroZEZU, Dia2156) == 2156);
static_assert(offsetof(RegistroZEZU, Texto2160) == 2160);
static_assert(offsetof(RegistroZEZU, Texto2212) == 2212);
static_assert(offsetof(RegistroZEZU, Texto2264) == 2264);
static_assert(offsetof(RegistroZEZU, Texto2306) == 2306);
static_assert(offsetof(RegistroZEZU, Texto2348) == 2348);
static_assert(offsetof(RegistroZEZU, Campo2390) == 2390);
static_assert(offsetof(RegistroZEZU, Campo2432) == 2432);
static_assert(offsetof(RegistroZEZU, Campo2474) == 2474);
static_assert(offsetof(RegistroZEZU, Campo2506) == 2506);
static_assert(offsetof(RegistroZEZU, DocumentoRelacionado) == 2524);
static_assert(offsetof(RegistroZEZU, Texto2540) == 2540);
static_assert(offsetof(RegistroZEZU, Campo2554) == 2554);
static_assert(offsetof(RegistroZEZU, Campo2566) == 2566);
static_assert(offsetof(RegistroZEZU, Texto2574) == 2574);
static_assert(offsetof(RegistroZEZU, Texto2578) == 2578);
static_assert(offsetof(RegistroZEZU, Campo2582) == 2582);
static_assert(offsetof(RegistroZEZU, Campo2584) == 2584);
static_assert(offsetof(RegistroZEZU, Campo2588) == 2588);
static_assert(offsetof(RegistroZEZU, Campo2592) == 2592);
static_assert(offsetof(RegistroZEZU, Campo2596) == 2596);
static_assert(offsetof(RegistroZEZU, Campo2600) == 2600);
static_assert(offsetof(RegistroZEZU, Dia2604) == 2604);
static_assert(offsetof(RegistroZEZU, Campo2608) == 2608);
static_assert(offsetof(RegistroZEZU, Complemento) == 2610);
static_assert(offsetof(RegistroZEZU, Campo2652) == 2652);
static_assert(offsetof(RegistroZEZU, Campo2694) == 2694);
static_assert(offsetof(RegistroZEZU, Texto2736) == 2736);
static_assert(offsetof(RegistroZEZU, Campo2778) == 2778);
static_assert(offsetof(RegistroZEZU, Campo2810) == 2810);
static_assert(offsetof(RegistroZEZU, Campo2862) == 2862);
static_assert(offsetof(RegistroZEZU, Campo2894) == 2894);
static_assert(offsetof(RegistroZEZU, Campo2938) == 2938);
static_assert(offsetof(RegistroZEZU, Cep) == 2960);
static_assert(offsetof(RegistroZEZU, Campo2978) == 2978);
static_assert(offsetof(RegistroZEZU, Campo2990) == 2990);
static_assert(offsetof(RegistroZEZU, Campo3002) == 3002);
static_assert(offsetof(RegistroZEZU, Texto3014) == 3014);
static_assert(offsetof(RegistroZEZU, Texto3024) == 3024);
static_assert(offsetof(RegistroZEZU, Campo3034) == 3034);
static_assert(offsetof(RegistroZEZU, Campo3042) == 3042);
static_assert(offsetof(RegistroZEZU, Campo3050) == 3050);
static_assert(offsetof(RegistroZEZU, Campo3058) == 3058);
static_assert(offsetof(RegistroZEZU, SituacaoComplemento) == 3064);
static_assert(offsetof(RegistroZEZU, Campo3065) == 3065);
static_assert(offsetof(RegistroZEZU, Pontuacao) == 3066);
static_assert(offsetof(RegistroZEZU, Letra3068) == 3068);
static_assert(offsetof(RegistroZEZU, Campo3069) == 3069);
static_assert(offsetof(RegistroZEZU, Campo3070) == 3070);
static_assert(offsetof(RegistroZEZU, InfoExtras) == 3072);
static_assert(offsetof(RegistroZEZU, Campo3324) == 3324);
static_assert(offsetof(RegistroZEZU, Valor3332) == 3332);
static_assert(offsetof(RegistroZEZU, Campo3340) == 3340);
static_assert(offsetof(RegistroZEZU, Campo3344) == 3344);
static_assert(offsetof(RegistroZEZU, Campo3352) == 3352);
static_assert(offsetof(RegistroZEZU, Campo3356) == 3356);
static_assert(offsetof(RegistroZEZU, Campo3362) == 3362);
static_assert(offsetof(RegistroZEZU, Campo3363) == 3363);
static_assert(offsetof(RegistroZEZU, Campo3364) == 3364);
static_assert(offsetof(RegistroZEZU, Campo3366) == 3366);
static_assert(offsetof(RegistroZEZU, Campo3384) == 3384);
static_assert(offsetof(RegistroZEZU, Campo3396) == 3396);
static_assert(offsetof(RegistroZEZU, Campo3402) == 3402);
static_assert(offsetof(RegistroZEZU, Taxas) == 3408);
static_assert(offsetof(RegistroZEZU, Campo3448) == 3448);
static_assert(offsetof(RegistroZEZU, Campo3464) == 3464);
static_assert(offsetof(RegistroZEZU, Campo3468) == 3468);
static_assert(offsetof(RegistroZEZU, Campo3476) == 3476);
static_assert(offsetof(RegistroZEZU, Texto3478) == 3478);
static_assert(offsetof(RegistroZEZU, Texto3498) == 3498);
static_assert(offsetof(RegistroZEZU, Campo3524) == 3524);
static_assert(offsetof(RegistroZEZU, Campo3525) == 3525);
static_assert(offsetof(RegistroZEZU, Campo3526) == 3526);
static_assert(offsetof(RegistroZEZU, LerNovamente) == 3533);
static_assert(offsetof(RegistroZEZU, Partes) == 3534);
static_assert(offsetof(RegistroZEZU, Campo3538) == 3538);
static_assert(offsetof(RegistroZEZU, Campo3550) == 3550);

// The record with its trailer, as callers hold it.
struct RegistroZEZUCompleto {
    RegistroZEZU Registro;
    WORD Trailer;   // travels with the record; never interpreted
};

static_assert(sizeof(RegistroZEZUCompleto) == 3578);

// ---- Records of the ZEZU server ----------------------------------------------------------
// Only the positions that the client reads or writes are named; the rest is the server's.

// The party's main record (slot 10 reads it, slot 3 writes it). It ends with two counted wide
// texts: a 16-bit count and a 32-bit pointer slot each. Here no pointer crosses in a record:
// the texts travel beside it (TextosParceiroZEZU) and the pointer slots hold 0.
struct RegZEZUPrincipal {
    BYTE Campo0[16];
    BYTE Campo16[16];
    BYTE Campo32[16];
    DWORD Campo48;
    DWORD Campo52;
    DWORD Campo56;
    BYTE Campo60[40];
    DWORD ChaveTaxas;             // key of the rate record (slot 32)
    BYTE Reservado104[4];
    BYTE Campo108[12];
    BYTE Reservado120[8];
    DWORD TemRegistro29;          // not 0: the party has a record 29
    DWORD Partes;                 // parts mask: which parts of the party this record carries
    DWORD Campo136;
    DWORD Campo140;
    DWORD Campo144;
    BYTE Campo148[8];
    BYTE Reservado156[4];
    BYTE Campo160[8];
    BYTE Campo168[8];
    DWORD Campo176;
    WORD Campo180;
    WORD Campo182;
    WORD Campo184;
    DWORD Campo186;
    BYTE Campo190[6];
    WORD Centesimos[4];           // hundredths: +196, +198, +200, +202
    DWORD Campo204;
    DWORD Campo208;
    WORD Campo212;
    WORD Campo214;
    WORD Centesimos216;
    BYTE Campo218[6];
    WORD Campo224;
    WORD Campo226;
    char Texto228[252];
    char Texto480[252];
    char Texto732[66];
    char Texto798[62];
    char Texto860[62];
    char Texto922[62];
    char Nome[52];
    char Texto1036[30];
    char Texto1066[26];
    BYTE Campo1092[52];
    char Texto1144[20];
    char Documento[20];
    char Texto1184[20];
    char Texto1204[20];
    char Texto1224[16];
    char ChaveCurta[10];
    BYTE Reservado1250[2];
    char Texto1252[22];
    BYTE Flags1274;               // bits 0-4 kind (C, F, R, T, D), bit 6 inactive, bit 7 natural person
    BYTE Flags1275;               // bits 0-3: letters 1323, 1325, 1326, 1327
    char Taxas1276;               // 'S': the party has rates (with 1283 and 1302); +1276..1277 copied
    BYTE Campo1277;
    BYTE Campo1278[3];
    BYTE Campo1281;
    BYTE Flags1282;               // bit 0 'A'/'P', bit 1 'S'/'N', bits 2-7 the 1/0 bytes
    char Taxas1283;
    BYTE Campo1284;
    BYTE Campo1285;
    BYTE Campo1286[2];
    BYTE Reservado1288[6];
    BYTE Campo1294[2];
    BYTE Campo1296[2];
    BYTE Campo1298;
    BYTE Campo1299;
    BYTE Campo1300;
    BYTE Campo1301;
    char Taxas1302;
    BYTE Campo1303;
    char Texto1304[6];
    BYTE Campo1310;
    BYTE Reservado1311;
    WORD Campo1312;
    BYTE Campo1314[12];
    BYTE Campo1326;
    BYTE Reservado1327[9];
    WORD TamanhoTexto1;           // counted wide text 1: count ...
    DWORD PonteiroTexto1;         // ... and its pointer slot (0 here)
    WORD TamanhoTexto2;
    DWORD PonteiroTexto2;
};

static_assert(sizeof(RegZEZUPrincipal) == 1348);
static_assert(offsetof(RegZEZUPrincipal, ChaveTaxas) == 100);
static_assert(offsetof(RegZEZUPrincipal, Campo108) == 108);
static_assert(offsetof(RegZEZUPrincipal, TemRegistro29) == 128);
static_assert(offsetof(RegZEZUPrincipal, Partes) == 132);
static_assert(offsetof(RegZEZUPrincipal, Campo148) == 148);
static_assert(offsetof(RegZEZUPrincipal, Campo160) == 160);
static_assert(offsetof(RegZEZUPrincipal, Campo190) == 190);
static_assert(offsetof(RegZEZUPrincipal, Centesimos) == 196);
static_assert(offsetof(RegZEZUPrincipal, Centesimos216) == 216);
static_assert(offsetof(RegZEZUPrincipal, Texto228) == 228);
static_assert(offsetof(RegZEZUPrincipal, Nome) == 984);
static_assert(offsetof(RegZEZUPrincipal, Texto1036) == 1036);
static_assert(offsetof(RegZEZUPrincipal, Texto1066) == 1066);
static_assert(offsetof(RegZEZUPrincipal, Campo1092) == 1092);
static_assert(offsetof(RegZEZUPrincipal, Documento) == 1164);
static_assert(offsetof(RegZEZUPrincipal, ChaveCurta) == 1240);
static_assert(offsetof(RegZEZUPrincipal, Texto1252) == 1252);
static_assert(offsetof(RegZEZUPrincipal, Flags1274) == 1274);
static_assert(offsetof(RegZEZUPrincipal, Flags1282) == 1282);
static_assert(offsetof(RegZEZUPrincipal, Taxas1283) == 1283);
static_assert(offsetof(RegZEZUPrincipal, Campo1294) == 1294);
static_assert(offsetof(RegZEZUPrincipal, Taxas1302) == 1302);
static_assert(offsetof(RegZEZUPrincipal, Texto1304) == 1304);
static_assert(offsetof(RegZEZUPrincipal, Campo1312) == 1312);
static_assert(offsetof(RegZEZUPrincipal, Campo1314) == 1314);
static_assert(offsetof(RegZEZUPrincipal, TamanhoTexto1) == 1336);
static_assert(offsetof(RegZEZUPrincipal, PonteiroTexto1) == 1338);
static_assert(offsetof(RegZEZUPrincipal, TamanhoTexto2) == 1342);
static_assert(offsetof(RegZEZUPrincipal, PonteiroTexto2) == 1344);

// The bit of a party kind letter in the main record's byte 1274 (case ignored); 0 for a
// letter that is none of C, F, R, T and D.
inline BYTE BitDoTipo(char tipo)
{
    switch (tipo) {
    case 'C': case 'c':
        return 0x01;
    case 'F': case 'f':
        return 0x02;
    case 'R': case 'r':
        return 0x04;
    case 'T': case 't':
        return 0x08;
    case 'D': case 'd':
        return 0x10;
    default:
        return 0;
    }
}

// The rate record (slot 32): five hundredths and a text of at most 7 characters.
struct RegZEZUTaxas {
    WORD Centesimos[5];
    char Texto[8];
};

static_assert(sizeof(RegZEZUTaxas) == 18);
static_assert(offsetof(RegZEZUTaxas, Texto) == 10);

// The natural-person record (slot 12 reads, slot 5 writes).
struct RegZEZUPessoaFisica {
    BYTE Campo0[32];
    DWORD IdRelacionada;          // not 0: the party has a related person (slot 13)
    BYTE Campo36[8];
    DWORD Campo44;
    WORD Campo48;
    char Texto50[102];
    char Texto152[52];
    char Texto204[52];
    char Texto256[42];
    char Texto298[42];
    char Texto340[42];
    BYTE Campo382[30];
    char Texto412[18];
    char Texto430[18];
    BYTE Campo448[16];
    char Texto464[14];
    char Texto478[14];
    BYTE Campo492[10];
    char Texto502[6];
    char Texto508[4];
    char Texto512[4];
    WORD Campo516;
    char EstadoCivil;             // 'c' Casado, 's' Solteiro, 'd', 'v', 'x', 'z' (either case)
    BYTE Campo519;
    BYTE Reservado520[68];
};

static_assert(sizeof(RegZEZUPessoaFisica) == 588);
static_assert(offsetof(RegZEZUPessoaFisica, IdRelacionada) == 32);
static_assert(offsetof(RegZEZUPessoaFisica, Texto50) == 50);
static_assert(offsetof(RegZEZUPessoaFisica, Campo382) == 382);
static_assert(offsetof(RegZEZUPessoaFisica, Texto412) == 412);
static_assert(offsetof(RegZEZUPessoaFisica, Campo448) == 448);
static_assert(offsetof(RegZEZUPessoaFisica, Texto502) == 502);
static_assert(offsetof(RegZEZUPessoaFisica, Campo516) == 516);
static_assert(offsetof(RegZEZUPessoaFisica, EstadoCivil) == 518);

// The related-person record (slot 13 reads, slot 6 writes). Its document (16 bytes at +152)
// holds digits packed two a byte (QKPackDigits), so a CPF or CNPJ uses its first 6 or 7
// bytes and the fields from +158 follow.
struct RegZEZUPessoaRelacionada {
    BYTE Campo0[8];
    WORD Dia8;
    BYTE Campo10[40];
    BYTE Campo50[40];
    BYTE Campo90[16];
    BYTE Campo106[30];
    BYTE Campo136[10];
    BYTE Campo146[6];
    BYTE Documento[6];            // +152..157: the start of the 16 packed bytes
    WORD Campo158;
    WORD Dia160;
    WORD Dia162;
    char Texto164[52];
    char Texto216[52];
    char Texto268[42];
    char Texto310[42];
    char Texto352[42];
    char Texto394[14];
    char Texto408[4];
    char Texto412[4];
    WORD Campo416;
};

static_assert(sizeof(RegZEZUPessoaRelacionada) == 418);
static_assert(offsetof(RegZEZUPessoaRelacionada, Campo146) == 146);
static_assert(offsetof(RegZEZUPessoaRelacionada, Documento) == 152);
static_assert(offsetof(RegZEZUPessoaRelacionada, Campo158) == 158);
static_assert(offsetof(RegZEZUPessoaRelacionada, Texto164) == 164);
static_assert(offsetof(RegZEZUPessoaRelacionada, Texto394) == 394);
static_assert(offsetof(RegZEZUPessoaRelacionada, Campo416) == 416);
// Packed bytes of the document from +152.
constexpr std::size_t ZEZU_DOCUMENTO_EMPACOTADO = 16;

// The legal-entity record (slot 11 reads, slot 4 writes).
struct RegZEZUPessoaJuridica {
    BYTE Campo0[16];
    BYTE Campo16[16];
    BYTE Campo32[20];
    BYTE Campo52[20];
    BYTE Campo72[10];
    BYTE Campo82[8];
    WORD Dia90;
    WORD Dia92;
    char Texto94[20];
    char Texto114[14];
    char Texto128[14];
    char Texto142[12];
    char Texto154[12];
    char Texto166[12];
    char Texto178[12];
    char Texto190[14];
    char Texto204[6];
    BYTE Reservado210;
    BYTE Campo211[2];
    BYTE Campo213;
    BYTE Campo214;
    BYTE Campo215[2];
    BYTE Reservado217;
    WORD Dia218;
};

static_assert(sizeof(RegZEZUPessoaJuridica) == 220);
static_assert(offsetof(RegZEZUPessoaJuridica, Campo82) == 82);
static_assert(offsetof(RegZEZUPessoaJuridica, Texto94) == 94);
static_assert(offsetof(RegZEZUPessoaJuridica, Texto204) == 204);
static_assert(offsetof(RegZEZUPessoaJuridica, Campo211) == 211);
static_assert(offsetof(RegZEZUPessoaJuridica, Campo213) == 213);
static_assert(offsetof(RegZEZUPessoaJuridica, Campo215) == 215);
static_assert(offsetof(RegZEZUPessoaJuridica, Dia218) == 218);

// Record 23 (slot 23 reads, slot 21 writes).
struct RegZEZU23 {
    BYTE Campo0[8];
    BYTE Campo8[8];
    DWORD Campo16;
    DWORD Campo20;
    WORD Centesimos24;
    char Texto26[4];
    BYTE Letra30;                 // not 0: it replaces the text at +26 in the party record
    BYTE Campo31;
    WORD Campo32;
};

static_assert(sizeof(RegZEZU23) == 34);
static_assert(offsetof(RegZEZU23, Centesimos24) == 24);
static_assert(offsetof(RegZEZU23, Letra30) == 30);
static_assert(offsetof(RegZEZU23, Campo32) == 32);

// Record 29 (slot 29 reads, slot 30 writes).
struct RegZEZU29 {
    WORD Campo0;
    BYTE Campo2[16];
    BYTE Campo18[4];
    BYTE Campo22[4];
    BYTE Campo26[10];
};

static_assert(sizeof(RegZEZU29) == 36);
static_assert(offsetof(RegZEZU29, Campo26) == 26);

// Flags of the complement record's byte 402.
constexpr BYTE ZEZU_COMPLEMENTO_INATIVO = 0x01;    // 'I' at 3064
constexpr BYTE ZEZU_COMPLEMENTO_PONTUADO = 0x02;   // 'S' at 3066: punctuated postal codes and phones
constexpr BYTE ZEZU_COMPLEMENTO_BIT2 = 0x04;       // 'S' at 3068; set: +4 is not copied to 2584

// The complement record (slot 14 reads, slot 7 writes).
struct RegZEZUComplemento {
    DWORD Campo0;
    DWORD Campo4;
    DWORD Campo8;
    DWORD Cep;                    // postal code as a number
    DWORD Campo16;
    BYTE Reservado20[4];
    DWORD TemInfoExtras;          // not 0: the party has an extra-information text (slot 15)
    BYTE Reservado28[4];
    DWORD Campo32;
    DWORD Campo36;
    BYTE Reservado40[8];
    WORD Dia48;
    WORD Campo50;
    BYTE Reservado52[4];
    char Texto56[42];             // the complement text (2610 of the party record)
    BYTE Campo98[22];
    BYTE Reservado120[22];
    BYTE Campo142[22];
    char Texto164[32];
    char Texto196[32];
    char Texto228[10];
    char Texto238[6];
    char Texto244[10];
    char Texto254[6];
    char Texto260[12];
    char Texto272[6];
    char Texto278[42];
    char Texto320[32];
    char Texto352[42];
    BYTE Reservado394[4];
    BYTE Campo398[4];
    BYTE Flags402;
    BYTE Campo403;
    BYTE Reservado404;
    char Texto405[10];
    BYTE Reservado415[2];
    char Texto417[42];
    char Texto459[10];
    BYTE Reservado469[2];
    BYTE Campo471;
};

static_assert(sizeof(RegZEZUComplemento) == 472);
static_assert(offsetof(RegZEZUComplemento, Cep) == 12);
static_assert(offsetof(RegZEZUComplemento, TemInfoExtras) == 24);
static_assert(offsetof(RegZEZUComplemento, Campo36) == 36);
static_assert(offsetof(RegZEZUComplemento, Dia48) == 48);
static_assert(offsetof(RegZEZUComplemento, Texto56) == 56);
static_assert(offsetof(RegZEZUComplemento, Campo98) == 98);
static_assert(offsetof(RegZEZUComplemento, Campo142) == 142);
static_assert(offsetof(RegZEZUComplemento, Texto164) == 164);
static_assert(offsetof(RegZEZUComplemento, Texto228) == 228);
static_assert(offsetof(RegZEZUComplemento, Texto278) == 278);
static_assert(offsetof(RegZEZUComplemento, Texto352) == 352);
static_assert(offsetof(RegZEZUComplemento, Campo398) == 398);
static_assert(offsetof(RegZEZUComplemento, Flags402) == 402);
static_assert(offsetof(RegZEZUComplemento, Texto405) == 405);
static_assert(offsetof(RegZEZUComplemento, Texto417) == 417);
static_assert(offsetof(RegZEZUComplemento, Texto459) == 459);
static_assert(offsetof(RegZEZUComplemento, Campo471) == 471);

// The party's extra-information text (slot 15 reads, slot 8 writes).
struct RegZEZUInfoExtras {
    char Texto[252];
};

static_assert(sizeof(RegZEZUInfoExtras) == 252);

// Extra information by key (slot 40), as the client hands it out and caches it.
struct _Reg_InfoExtras_PS {
    char Texto[252];
};

static_assert(sizeof(_Reg_InfoExtras_PS) == 252);

// A contact as the server keeps it (slots 24, 25, 28): 192 bytes.
struct RegContatoZEZU {
    DWORD Numero0;
    DWORD Numero4;
    WORD Parceiro;                // the party the contact belongs to (16-bit number)
    WORD Tipo;
    WORD Numero12;
    WORD Numero14;
    char Nome[66];
    char Texto82[50];
    char Texto132[12];
    char Telefone1[10];
    char Telefone2[10];
    char Ddd1[6];
    char Ddd2[6];
    char Ramal[4];                // or, in its place, a one-character marker
    BYTE Flags;                   // bit 0: inactive
    BYTE Reservado181[11];
};

static_assert(sizeof(RegContatoZEZU) == 192);
static_assert(offsetof(RegContatoZEZU, Parceiro) == 8);
static_assert(offsetof(RegContatoZEZU, Nome) == 16);
static_assert(offsetof(RegContatoZEZU, Ramal) == 176);
static_assert(offsetof(RegContatoZEZU, Flags) == 180);

// A contact as the client hands it out and caches it: 384 bytes, each text with room for its
// terminator, the status as a letter.
struct _REG_DF_ZEZU_CONTATOPS {
    DWORD Numero0;
    DWORD Numero4;
    WORD Parceiro;
    WORD Tipo;
    WORD Numero12;
    WORD Numero14;
    char Nome[67];
    char Texto82[51];
    char Texto132[13];
    char Telefone1[11];
    char Telefone2[11];
    char Ddd1[7];
    char Ddd2[7];
    char Ramal[5];                // or, in its place, a one-character marker
    char Situacao;                // 'A' active, 'I' inactive (bit 0 of the server's flags)
    BYTE Reservado189[195];
};

static_assert(sizeof(_REG_DF_ZEZU_CONTATOPS) == 384);
static_assert(offsetof(_REG_DF_ZEZU_CONTATOPS, Nome) == 16);
static_assert(offsetof(_REG_DF_ZEZU_CONTATOPS, Ramal) == 183);
static_assert(offsetof(_REG_DF_ZEZU_CONTATOPS, Situacao) == 188);

// One item of the letter-keyed list (slot 17): 30 characters and two flag bytes.
struct ItemListaLetraZEZU {
    char Texto[30];
    char Flags[2];
};

static_assert(sizeof(ItemListaLetraZEZU) == 32);

// What the letter-keyed list hands out per call: the item and 'S' while items remain, 'N'
// after the last one.
struct SaidaListaLetraZEZU {
    ItemListaLetraZEZU Item;
    char Mais;
};

static_assert(sizeof(SaidaListaLetraZEZU) == 33);

// What the id list hands out per call: an id and 'S', or 'N' at the end.
struct SaidaListaIdsZEZU {
    DWORD Id;
    char Mais;
};

static_assert(sizeof(SaidaListaIdsZEZU) == 5);

// One item of the batch read (slot 18): a whole party in the records of the single read.
// Counted texts do not travel in a batch: the item's counts are 0.
struct ItemLoteZEZU {
    RegZEZUPrincipal Principal;
    RegZEZUPessoaFisica PessoaFisica;
    RegZEZUPessoaRelacionada PessoaRelacionada;
    RegZEZUPessoaJuridica PessoaJuridica;
    RegZEZUComplemento Complemento;
    RegZEZUInfoExtras InfoExtras;
    RegZEZU23 Registro23;
    RegZEZU29 Registro29;
    BYTE Reservado3368[232];
};

static_assert(sizeof(ItemLoteZEZU) == 3600);
constexpr std::size_t ZEZU_ITENS_LOTE = 20;

// One record of the block reader (slot 77 fills 200 of them).
struct RegBlocoZEZU {
    BYTE Dados[224];
};

static_assert(sizeof(RegBlocoZEZU) == 224);
constexpr std::size_t ZEZU_REGISTROS_BLOCO = 200;   // 44800 bytes

// The 256-byte block of another module from which a party is imported.
struct BlocoImportacaoZEZU {
    BYTE Campo0[16];
    char Nome[50];
    char ChaveCurta[10];
    BYTE Empacotado76[10];
    BYTE Empacotado86[10];
    BYTE Campo96[98];
    BYTE Documento[6];            // digits packed two a byte
    BYTE DigitosVerificadores;    // two check digits as a number; 0: computed
    BYTE Campo201;
    char Pessoa;                  // 'F' or 'J'
    BYTE Flags203;                // bits 0, 2, 3: 'S' at 1323, 1326, 1327
    BYTE Campo204[2];
    BYTE Campo206;
    BYTE Campo207[41];
    char Tipo;                    // kind letter
    BYTE Campo249[7];
};

static_assert(sizeof(BlocoImportacaoZEZU) == 256);
static_assert(offsetof(BlocoImportacaoZEZU, Nome) == 16);
static_assert(offsetof(BlocoImportacaoZEZU, ChaveCurta) == 66);
static_assert(offsetof(BlocoImportacaoZEZU, Empacotado76) == 76);
static_assert(offsetof(BlocoImportacaoZEZU, Empacotado86) == 86);
static_assert(offsetof(BlocoImportacaoZEZU, Documento) == 194);
static_assert(offsetof(BlocoImportacaoZEZU, DigitosVerificadores) == 200);
static_assert(offsetof(BlocoImportacaoZEZU, Pessoa) == 202);
static_assert(offsetof(BlocoImportacaoZEZU, Flags203) == 203);
static_assert(offsetof(BlocoImportacaoZEZU, Campo206) == 206);
static_assert(offsetof(BlocoImportacaoZEZU, Tipo) == 248);

// A fixed block of argument bytes passed by value to a pass-through slot.
template <std::size_t N>
struct BlocoZEZU {
    BYTE Dados[N];
};

#pragma pack(pop)

// The two counted texts of a main record, beside it: wide strings the server allocates
// (SysAllocString*) and the caller frees (SysFreeString), or null.
struct TextosParceiroZEZU {
    BSTR Texto1 = nullptr;
    BSTR Texto2 = nullptr;
};

// One party entry: the record with its trailer and the two texts of the main record.
class CQKCFRTDados {
public:
    CQKCFRTDados();                                          // all zero, texts empty
    explicit CQKCFRTDados(const RegistroZEZUCompleto& registro);   // record and trailer
    CQKCFRTDados(const CQKCFRTDados&) = default;
    CQKCFRTDados& operator=(const CQKCFRTDados&) = default;  // record, trailer and texts
    virtual ~CQKCFRTDados();

    RegistroZEZUCompleto m_Registro;
    std::string m_Texto1;
    std::string m_Texto2;
};
