// What the stand-ins keep for the process between calls: the values computed from a whole
// table (BancoSuite::Memoriza), for every company the process serves, under one total limit.
//
// The limit is the registry value "LimiteTabelasMB" (REG_DWORD, megabytes) under
// HKEY_LOCAL_MACHINE\SOFTWARE\QK Sistemas\Suite, read at the first use; without it, a quarter
// of the machine's memory. A quarter of it goes to the large freed blocks kept for the next
// arrays (MemoriaGrande.h), the rest to the values. A value is counted by the heap it took
// while it was computed.
// When a new value would go over the limit, the values of the least recently used companies
// are given back first (all of a company's at once); the company being read keeps its values
// as long as it alone fits, and a value that does not fit is not kept: it is used for the
// call that computed it, and the next call computes it again, as without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qk::suite::tabelas_guardadas {

// The value kept under `chave` for `empresa` at data version `versao`, or null; a value found
// makes its company the most recently used. `recusado` (when given) tells whether the last
// value offered for the key at that version did not fit.
std::shared_ptr<const void> Busca(std::string_view empresa, std::string_view chave, std::uint64_t versao,
                                  bool* recusado = nullptr);
// Keeps the value (`bytes` its size) within the limit, as said above: false when it did not
// fit. Version 0 forgets the key.
bool Guarda(const std::string& empresa, const std::string& chave, std::uint64_t versao,
            std::shared_ptr<const void> valor, std::size_t bytes);

// The heap in use by the process now, in bytes (for the size of a value computed).
std::size_t HeapEmUso();

// The limit in bytes, and a new one (what is over it is given back at once); none: the
// registry's (or the default) read again.
std::size_t Limite();
void FixaLimite(std::optional<std::size_t> bytes);
// The bytes of the values kept now, and of the companies that have some.
std::size_t BytesGuardados();
std::size_t EmpresasGuardadas();

}   // namespace qk::suite::tabelas_guardadas
