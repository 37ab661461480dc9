// What the audit run shows while it lasts: a progress window (the dialog gives its own; the
// tests and the benchmark none), and the percentage rule of that window.
#pragma once

#include <cstdint>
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
    // Ends the window; the owner is enabled again.
    virtual void Destroi() = 0;
};

// The percentage text of a position between two bounds ("50%", "100%"), or nothing when the
// bounds are equal: p = (position - lower) * 100 / (upper - lower) truncated toward zero,
// shown as p when it is 100 and as p modulo 100 otherwise.
std::optional<std::string> TextoPercentual(std::int32_t inferior, std::int32_t superior, std::int32_t posicao);
