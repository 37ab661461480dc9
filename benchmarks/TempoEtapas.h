// The time of a request's stages as the client enters them (qk::cliente::Etapa): the calls
// that pass the request, ImprimirRelatorio (the server prints the report into its file) and the
// transfer (the server reads the file back, the chunks cross, the client writes them), summed
// over the requests timed, for the counters of a benchmark.
#pragma once

#include "tools/cliente/ClienteRelatorio.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace qk::bench {

class TempoEtapas {
public:
    using Relogio = std::chrono::steady_clock;

    // Before the request: its time until the first stage is the preparation's.
    void Inicio()
    {
        marca_ = Relogio::now();
        atual_ = cliente::Etapa::Preparacao;
    }
    // What ExecutaPedido is given to tell the stages.
    const cliente::AvisoEtapa& Aviso() const { return aviso_; }
    // After the request: the stage it ended in is closed and the request counted.
    void Fim()
    {
        Fecha();
        ++pedidos_;
    }

    // The mean of each stage per request (ms) and the transfer's share of the whole.
    void Contadores(benchmark::State& state) const
    {
        if (pedidos_ == 0)
            return;
        const double total = segundos_[0] + segundos_[1] + segundos_[2];
        state.counters["preparo_ms"] = segundos_[0] * 1000 / pedidos_;
        state.counters["impressao_ms"] = segundos_[1] * 1000 / pedidos_;
        state.counters["transferencia_ms"] = segundos_[2] * 1000 / pedidos_;
        state.counters["parte_transferencia"] = total > 0 ? segundos_[2] / total : 0;
    }

private:
    void Fecha()
    {
        const auto agora = Relogio::now();
        segundos_[static_cast<int>(atual_)] += std::chrono::duration<double>(agora - marca_).count();
        marca_ = agora;
    }

    cliente::AvisoEtapa aviso_ = [this](cliente::Etapa etapa) {
        Fecha();
        atual_ = etapa;
    };
    Relogio::time_point marca_;
    cliente::Etapa atual_ = cliente::Etapa::Preparacao;
    double segundos_[3] = {};
    int pedidos_ = 0;
};

}   // namespace qk::bench
