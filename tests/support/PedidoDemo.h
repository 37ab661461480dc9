// A layout of the demo asked for the way the client asks for it: the layout's file written into
// the request's reports folder and its request file read into a request.
#pragma once

#include "tests/support/TestSupport.h"
#include "tools/RelatoriosDemo.h"
#include "tools/cliente/PedidoRelatorio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

namespace qk::test {

// The request of the demo's layout `nome`, its layout written into `relatorios`; none (and a
// failure of the test) when the demo has no layout of that name.
inline std::optional<cliente::PedidoRelatorio> PedidoDaDemo(const std::filesystem::path& relatorios,
                                                            const std::string& nome)
{
    const demo::LayoutDemo* layout = nullptr;
    for (const auto& l : demo::kLayoutsDemo)
        if (nome == l.nome)
            layout = &l;
    EXPECT_NE(layout, nullptr) << nome;
    if (!layout)
        return std::nullopt;
    WriteFile(relatorios / layout->nome, layout->texto());
    cliente::PedidoRelatorio pedido;
    std::istringstream texto(demo::TextoPedido(*layout));
    cliente::LePedido(pedido, texto, nome);
    return pedido;
}

}   // namespace qk::test
