// A request's layout without the request object: its variable memory, its context and the
// tables that a read of the layout reader leaves, published into the context as the report
// road publishes them.
#pragma once

#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/print/LayoutADR.h"
#include "ZTCPGeradorS/print/Memorias.h"

#include <memory>
#include <string>

namespace qk::test {

class LayoutTeste {
public:
    LayoutTeste() { m_contexto.pMemorias = m_memorias.get(); }
    LayoutTeste(const LayoutTeste&) = delete;
    LayoutTeste& operator=(const LayoutTeste&) = delete;

    // Reads the file as the report road does: standard header on, delimited output and map
    // file off; the tables of an earlier read are freed first.
    bool Le(const std::string& caminho)
    {
        TabelasLayout::Retira(m_contexto);
        CLayoutADR leitor(*m_memorias, m_contexto);
        leitor.DefineFlags(true, false, false);
        const bool lido = leitor.Le(caminho, m_tabelas);
        m_tabelas.Publica(m_contexto);
        return lido;
    }
    void Libera()
    {
        m_tabelas = TabelasLayout{};
        TabelasLayout::Retira(m_contexto);
    }

    CMemorias& Memorias() { return *m_memorias; }
    const DEF_CONTEXTO_RELATORIO& Contexto() const { return m_contexto; }

private:
    std::unique_ptr<CMemorias> m_memorias = std::make_unique<CMemorias>();
    DEF_CONTEXTO_RELATORIO m_contexto{};
    TabelasLayout m_tabelas;
};

}   // namespace qk::test
