// A C stream owned by a unique_ptr: closed (std::fclose) when its owner lets it go. Code
// that must know whether the close wrote everything closes it itself first (release()).
#pragma once

#include <cstdio>
#include <memory>

namespace qk {

struct FechaArquivoC {
    void operator()(std::FILE* arquivo) const { std::fclose(arquivo); }
};

using ArquivoC = std::unique_ptr<std::FILE, FechaArquivoC>;

}   // namespace qk
