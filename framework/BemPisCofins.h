// Legal texts of the PIS/COFINS attributes of an asset record.
//
// The asset record (RegBem, 1436 bytes) keeps seven PIS/COFINS attribute codes as unsigned
// 16-bit words at +1280 to +1292; each code is the row of its text in the groups below.
// The texts are constants: the returned pointer outlives every call.
#pragma once

class CBemPisCofins {
public:
    virtual ~CBemPisCofins() = default;

    // Credit periodicity (+1280): codes 0..6; any other code, 0xFFFF included, is "Sem crédito".
    static const char* TextoIndicadorCredito(const void* regBem);
    // Credit base (+1282): codes 0..2, else "".
    static const char* TextoBaseCredito(const void* regBem);
    // Asset group (+1284): codes 0..6, else "".
    static const char* TextoGrupoBem(const void* regBem);
    // Asset origin (+1286): codes 0..1, else "".
    static const char* TextoOrigemBem(const void* regBem);
    // Asset use (+1288): codes 0..3, else "".
    static const char* TextoUtilizacaoBem(const void* regBem);
    // PIS and COFINS tax situation (+1290, +1292): one shared group, codes 0..14, else "".
    static const char* TextoCstPis(const void* regBem);
    static const char* TextoCstCofins(const void* regBem);
};
