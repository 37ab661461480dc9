// A stand-in of the suite's import library for the tests of its loader. The municipalities'
// import answers its number, so that a test chooses the result.
#include "tests/framework/importacao/ImportacaoTeste.h"

#include <cstring>

namespace {

void Anota(ChamadaImportacao* chamada, std::uint8_t tipo, const char* texto, std::uint16_t numero)
{
    if (!chamada)
        return;
    ++chamada->chamadas;
    chamada->tipo = tipo;
    chamada->numero = numero;
    std::strncpy(chamada->texto, texto ? texto : "", sizeof(chamada->texto) - 1);
}

}   // namespace

extern "C" {

__attribute__((visibility("default"))) int FazImportacaoZEZU(std::uint8_t tipo, const char* texto,
                                                             std::uint16_t numero, void* ponteiro)
{
    Anota(static_cast<ChamadaImportacao*>(ponteiro), tipo, texto, numero);
    return 2;
}

__attribute__((visibility("default"))) int FazImportacaoMunicipios(const char* texto, std::uint16_t numero,
                                                                   void* ponteiro)
{
    Anota(static_cast<ChamadaImportacao*>(ponteiro), 0, texto, numero);
    return numero;
}

}
