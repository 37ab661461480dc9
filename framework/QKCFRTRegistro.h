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

#include "idl/suite/RegistrosZEZU.h"
#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)

// A fixed memory image, not an ordinary structure: code that copies it by bytes relies on
// positions, so a field may be renamed but not moved, resized or reordered. One-byte packing keeps
// the compiler from adding gaps, and the gaps the layout does have are spelled out as Reservado
// fields. The number in a CampoNNN, TextoNNN, DiaNNN, LetraNNN or MarcaNNN name is the field's
// byte offset, so Campo154 starts 154 bytes in. The type must stay plain data: a virtual method or
// a std::string member would shift the offsets and break byte copies.
struct RegistroZEZU {
    // CY is a 64-bit integer counting ten-thousandths, so an amount in hundredths must be
    // multiplied by 100 on its way in: 12345 hundredths, that is 123.45, is held as 1234500. The
    // four values take offsets 0 to 31.
    CY ValorCentesimos[4];              // amounts from the main record's hundredths (+196, +198, +200, +202)
    BYTE Campo32[16];
    BYTE Campo48[16];
    // The fifth amount stands apart from the array, after two 16-byte fields (32 + 16 + 16 = 64).
    // A loop over ValorCentesimos has to end at index 3 and treat this one separately.
    CY ValorCentesimos5;                // amount from the main record's hundredths at +216
    DWORD Campo72;
    BYTE Reservado76[4];
    BYTE Campo80[12];
    // Identifier and code are neighbouring DWORDs of the same type, so the compiler accepts one in
    // place of the other; callers look a party up by Codigo, not by this field.
    DWORD IdRegistro;                   // party identifier in the ZEZU server
    DWORD Codigo;                       // party code: the key callers ask by
    DWORD Campo100;
    DWORD Campo104;
    BYTE Campo108[40];
    DWORD Campo148;
    WORD Campo152;
    // With default alignment this DWORD would move to 156, because the WORD before it ends at 154.
    // Packed, it stays at 154, which is not a multiple of 4, so copy the value out instead of
    // keeping a DWORD pointer to it.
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
    // Room for 251 characters and the terminator. Bound each copy by sizeof of the field: one byte
    // too many lands in Texto480, still inside the record, so the overrun shows up only as a
    // damaged neighbour.
    char Texto228[252];
    char Texto480[252];
    char Texto732[66];
    char Texto798[62];
    char Texto860[62];
    char Texto922[62];
    // Holds 51 characters and the terminator, one byte per character. UTF-8 text has to be
    // converted before it is stored: "São" is 3 bytes in Latin-1 but 4 in UTF-8, so unconverted
    // text would both read wrongly and fill the field sooner.
    char Nome[52];                      // name (chart mode: the account's)
    char Classificacao[32];             // account classification, the second search key
    // Wider than ChaveCurta, which has 11 bytes. A copy from here to there must be limited by the
    // destination, or it would run through the reserved byte into TextoTaxas.
    char ChaveCurta2[32];               // second copy of the short key
    char Texto1100[32];
    char Texto1132[52];                 // shown by the report variables
    // Sized for the longer of the two forms: a punctuated CNPJ has 18 characters and a punctuated
    // CPF has 14, so with the terminator they need 19 and 15 of the 20 bytes. A CPF belongs to a
    // natural person and a CNPJ to a legal entity, the distinction that Pessoa carries.
    char Documento[20];                 // CPF or CNPJ, punctuated
    char Texto1204[20];
    char Texto1224[22];
    char Texto1246[20];
    char Texto1266[18];
    char Texto1284[16];
    // The 11 bytes end at 1311, and the reserved byte after them brings TextoTaxas to 1312.
    // Extending the key by even one character would use up that byte.
    char ChaveCurta[11];                // short key: 10 characters and a terminator
    BYTE Reservado1311[1];
    char TextoTaxas[8];                 // text of the rate record
    // A single letter with no terminator after it. Passing its address as a string would run on
    // into Situacao and Pessoa and read, say, "CAJ". In a freshly zeroed record it holds 0, which
    // is not the same as the ' ' that stands for no type, so a test for "none" on an unfilled
    // record has to allow for both.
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
    // Three day numbers in a row, at 1362, 1366 and 1370. Test for 0 before formatting or
    // subtracting: with 0 as one side, a difference such as 40000 - 0 would look like a real span
    // of 40000 days.
    LONG Dia1362;
    LONG Dia1366;
    LONG Dia1370;
    // Declared as bytes although it holds text, so string functions need a cast to char and a
    // limit of 20. It ends at 1394, and two reserved bytes bring the next field to 1396.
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
    // From here to Texto1922 the fields have the same sizes and order (52, 52, 42, 42, 42) as the
    // run from Texto2160 to Texto2348, exactly 426 bytes further on. The likeness ends there:
    // Campo1964 has 30 bytes while Campo2390 has 40, so one block cannot be copied over the other
    // beyond these five texts.
    char Texto1734[52];
    char Texto1786[52];
    char Texto1838[42];
    char Texto1880[42];
    char Texto1922[42];
    BYTE Campo1964[30];
    BYTE Reservado1994[28];
    // Starts at 2022, after a reserved stretch of 28 bytes (1994 + 28), and takes up to 19
    // characters and the terminator.
    char EstadoCivil[20];               // marital status of a natural person
    BYTE Campo2042[16];
    BYTE Reservado2058[2];
    char Texto2060[18];
    char Texto2078[14];
    // The fields from here to Texto2130 repeat in size and order 448 bytes later, from Texto2540
    // to Texto2578. A size changed in one run without the other would break that match as well as
    // the offsets below.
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
    // Four bytes shorter than Documento. A punctuated CPF fits with its terminator (14 + 1 = 15),
    // but a punctuated CNPJ, at 18 characters, does not, so the two document fields are not
    // interchangeable as copy targets.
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
    // First of four 42-byte slots in a row, at 2610, 2652, 2694 and 2736. This one and the next
    // two are declared as bytes and the last as char, so the same text code needs a cast for some
    // of them.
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
    // A punctuated postal code such as 00000-000 takes 9 characters and the terminator, 10 of the
    // 18 bytes; without the hyphen it takes 9.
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
    // Compare it with the letters themselves. A zeroed record holds neither 'S' nor 'N', so
    // testing only for "not 'N'" would treat an unfilled record as punctuated.
    char Pontuacao;                     // 'S' postal codes and phones punctuated, 'N' not
    BYTE Reservado3067[1];
    char Letra3068;
    char Campo3069;
    char Campo3070;
    BYTE Reservado3071[1];
    // Takes 3072 to 3323, with room for 251 characters if a terminator is kept. As a byte array it
    // does not convert by itself to the char pointer that string functions expect.
    BYTE InfoExtras[252];               // the party's extra-information text, whole
    BYTE Campo3324[8];
    // At 3332 this 8-byte value is not on a multiple of 8 (8 * 416 = 3328). Read and write it by
    // value; a CY pointer to it would promise an alignment it lacks. As with the amounts at the
    // start, hundredths become CY units by a factor of 100.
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
    // CY keeps four decimals, so a rate of 1.5 is held as 15000. The five values take 3408 to
    // 3447, and a sixth would overwrite Campo3448.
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
    // The caller supplies this value, so code that zeroes the record before a request must set the
    // switch after the zeroing, or it is lost.
    char LerNovamente;                  // read-again switch given by the caller
    // Several bits can be set together, so test a part with & and not with ==. The one-byte switch
    // before it puts this DWORD at 3534, off any 4-byte boundary.
    DWORD Partes;                       // parts mask: which parts of the party the main record carries
    BYTE Campo3538[12];
    DWORD Campo3550;
    // Carries the record from 3554 to its full 3576 bytes. Without this tail the trailer would
    // follow at 3554, and copies by the full size would no longer match the layout.
    BYTE Reservado3554[22];
};

// Catches a change in the reserved tail, which has no named field after it whose offset would
// move.
static_assert(sizeof(RegistroZEZU) == 3576);
// From here each named field is tied to its position at compile time. A field that grows or
// shrinks makes the checks after it fail, and the first failure points to the place just past the
// change. Reserved fields are covered through the field that follows them. A type swapped for
// another of the same size, such as LONG for DWORD, passes unnoticed.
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
// Nome and other fields with descriptive names do not show their offset, so these checks are where
// it can be read. Each one follows from the field before: Texto922 has 62 bytes, and 922 + 62 =
// 984.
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
// Campo3526 takes one byte and the reserved stretch after it six, which gives 3526 + 1 + 6 = 3533.
static_assert(offsetof(RegistroZEZU, LerNovamente) == 3533);
static_assert(offsetof(RegistroZEZU, Partes) == 3534);
static_assert(offsetof(RegistroZEZU, Campo3538) == 3538);
static_assert(offsetof(RegistroZEZU, Campo3550) == 3550);

// The record with its trailer, as callers hold it.
struct RegistroZEZUCompleto {
    // Being the first member, the record shares its address with the whole, so a pointer to one
    // can serve as a pointer to the other.
    RegistroZEZU Registro;
    // Sits at 3576. Copying sizeof(RegistroZEZU) bytes leaves these two behind; use the size of
    // the complete structure when the trailer must travel too.
    WORD Trailer;   // travels with the record; never interpreted
};

// Callers and copies use this total (3576 + 2), so a change here means changing them as well.
static_assert(sizeof(RegistroZEZUCompleto) == 3578);

#pragma pack(pop)


// One party entry: the record with its trailer and the two texts of the main record.
class CQKCFRTDados {
public:
    // Zeroing must be confined to m_Registro. Clearing the whole object by bytes would wipe the
    // virtual table pointer and the inner state of the two strings.
    CQKCFRTDados();                                          // all zero, texts empty
    // Explicit, so that a bare record is not turned silently into an entry, which would copy 3578
    // bytes and carry no main-record texts.
    explicit CQKCFRTDados(const RegistroZEZUCompleto& registro);   // record and trailer
    // Declaring the copy operations suppresses the implicit move operations, so std::move on an
    // entry still copies the record and both strings. Pass entries by reference where a copy is
    // not wanted.
    CQKCFRTDados(const CQKCFRTDados&) = default;
    CQKCFRTDados& operator=(const CQKCFRTDados&) = default;  // record, trailer and texts
    // Virtual, so an object of a derived class can be deleted through a pointer to this one. It
    // also means that the object does not begin with the record: use the address of m_Registro,
    // not of the object, for byte copies.
    virtual ~CQKCFRTDados();

    RegistroZEZUCompleto m_Registro;
    // These two texts live outside the fixed record, so they have no field width to respect.
    // Copying only m_Registro leaves them behind; assign the whole entry to keep them with their
    // record.
    std::string m_Texto1;
    std::string m_Texto2;
};
