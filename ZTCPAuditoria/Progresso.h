// What the audit run shows while it lasts: a progress window (the dialog gives its own; the
// tests and the benchmark none), and the percentage rule of that window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class IProgressoAuditoria {
public:
    virtual ~IProgressoAuditoria() = default;
    // Shows the window (its owner disabled while it lives); false when it cannot be made.
    virtual bool Cria() = 0;
    virtual void SetRange(std::int32_t inferior, std::int32_t superior) = 0;
    virtual void SetStep(std::int32_t passo) = 0;
    virtual void SetPos(std::int32_t posicao) = 0;
    virtual void AtualizaPercentual(std::int32_t posicao) = 0;
    // Lets the thread's waiting events through (repaints, the window manager).
    virtual void BombeiaMensagens() = 0;
    // What the run is doing now (Latin-1), shown above the bar; the bar shows no position
    // until the next SetRange when `indeterminado` (a step whose length is not known).
    virtual void Etapa(const std::string& texto, bool indeterminado) { (void)texto, (void)indeterminado; }
    // Ends the window; the owner is enabled again.
    virtual void Destroi() = 0;
};

// Runs `trabalho` on a thread of its own while this one lets the window's events through
// (`progresso` BombeiaMensagens, every 20 ms), so that a long step that makes no calls back
// keeps the window live; without `progresso`, on this thread. An exception of `trabalho` is
// thrown here.
void ExecutaBombeando(IProgressoAuditoria* progresso, const std::function<void()>& trabalho);

// The percentage text of a position between two bounds ("50%", "100%"), or nothing when the
// bounds are equal: p = (position - lower) * 100 / (upper - lower) truncated toward zero,
// shown as p when it is 100 and as p modulo 100 otherwise.
std::optional<std::string> TextoPercentual(std::int32_t inferior, std::int32_t superior, std::int32_t posicao);
