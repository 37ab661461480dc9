// The account summary by chart level (report number 31).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>
#include <vector>

class CMAResumoContaNivel {
public:
    CMAResumoContaNivel();
    virtual ~CMAResumoContaNivel();
    CMAResumoContaNivel(const CMAResumoContaNivel&) = delete;
    CMAResumoContaNivel& operator=(const CMAResumoContaNivel&) = delete;

    // True when printed.
    bool Imprime();

    // Input fields.
    DEF_CONTEXTO_RELATORIO m_contexto{};
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    std::int32_t m_nivel = 0;   // Nivel
    std::vector<DCP_REL_REGISTRO_CONTA> m_registrosConta;   // owned copy
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;   // the request's converted copy

};
