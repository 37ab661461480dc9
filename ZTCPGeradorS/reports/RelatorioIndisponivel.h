// The answer of a report class whose run is not built into this server yet: the run fails
// with its own report error number and leaves "Relatório ainda não disponível" as the
// request's error text.
#pragma once

#include "ZTCPGeradorS/base/ContextoRelatorio.h"

#include <cstdint>

// nErroRelatorio of a report whose run is not available.
inline constexpr std::int16_t ERRO_RELATORIO_INDISPONIVEL = 9000;

inline constexpr char TEXTO_RELATORIO_INDISPONIVEL[] = "Relatório ainda não disponível";

// Sets nErroRelatorio and the error text of the context's CMemorias; always false.
bool RelatorioIndisponivel(const DEF_CONTEXTO_RELATORIO& contexto);
