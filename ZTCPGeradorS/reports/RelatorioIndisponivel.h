// The answer of a report class whose run is not built into this server yet: the run fails
// with its own report error number and leaves "Relatório ainda não disponível" as the
// request's error text.
#pragma once

#include "ZTCPGeradorS/server/ContextoRelatorio.h"

#include <cstdint>

// nErroRelatorio of a report whose run is not available.
inline constexpr std::int16_t ERRO_RELATORIO_INDISPONIVEL = 9000;

inline constexpr char TEXTO_RELATORIO_INDISPONIVEL[] = "Relatório ainda não disponível";

// Sets nErroRelatorio and the error text of the context's CMemorias; always false.
bool RelatorioIndisponivel(const DEF_CONTEXTO_RELATORIO& contexto);

// The run of a report class until its report is built here: a test's hook answers when set
// (given the report and the run's arguments); otherwise the report is not available, which a
// run with an integer result answers with 0.
template <class Gancho, class Relatorio, class... Argumentos>
auto RespondeRelatorio(const Gancho& gancho, const Relatorio& relatorio, const DEF_CONTEXTO_RELATORIO& contexto,
                       Argumentos... argumentos)
{
    using Resultado = decltype(gancho(relatorio, argumentos...));
    if (gancho)
        return gancho(relatorio, argumentos...);
    return static_cast<Resultado>(RelatorioIndisponivel(contexto));
}
