// The creator of the asset listings that no report number selects: the tests send a request of
// report 11 and, in place of that report's run, build the listing, feed it the way the
// dispatcher feeds the asset listings (the request's context, parameters as sent, converted
// search fields and its own copy of the request's account list), run it and delete it. The
// request goes on with the listing's printed output.
#pragma once

#include "ZTCPGeradorS/reports/plantas/MAPlantaBemNivel.h"
#include "ZTCPGeradorS/server/MetodoAcesso.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qk::test {

template <class Listagem>
class CriadorListagem : public IObservadorDespacho {
public:
    std::optional<std::int32_t> Observa(const RelatorioDespachado& relatorio, std::string_view) override
    {
        const auto* despachado = std::get_if<CMAPlantaBemNivel*>(&relatorio);
        if (!despachado)
            return std::nullopt;
        const CMAPlantaBemNivel& fonte = **despachado;
        contas_.assign(fonte.m_pRegistrosConta, fonte.m_pRegistrosConta + fonte.m_nRegistrosConta);
        auto listagem = std::make_unique<Listagem>();
        listagem->m_contexto = fonte.ContextoImpressao();
        listagem->m_parametros = fonte.m_parametros;
        listagem->m_pesquisa = fonte.m_pesquisa;
        listagem->m_pRegistrosConta = contas_.empty() ? nullptr : contas_.data();
        listagem->m_nRegistrosConta = static_cast<std::uint32_t>(contas_.size());
        listagem->lSemQuebraPagina = semQuebraPagina;
        if (antes)
            antes(*listagem);
        resultado = listagem->Imprime();
        if (depois)
            depois(*listagem);
        return resultado ? 1 : 0;
    }

    std::uint8_t semQuebraPagina = 0;
    std::function<void(Listagem&)> antes;    // just before the run
    std::function<void(Listagem&)> depois;   // after it, before the listing goes
    bool resultado = false;

private:
    std::vector<DCP_REL_REGISTRO_CONTA> contas_;
};

}   // namespace qk::test
