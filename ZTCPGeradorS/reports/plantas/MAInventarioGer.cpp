/*
 * Prints the inventory file's records account by account. Imprime starts the engine and opens the
 * servers, fills m_contas from the request or from the managerial chart, sorts it, then asks the
 * inventory file for the ids filed under each account's code. m_linha prints each id and is given
 * ImprimeCabecalho as a callback, with a flag telling whether the header is out. Server results go
 * to hrUltimo without stopping the run; counts and cleared records decide what is printed. The
 * servers are released before the line is closed and the engine finished.
 */
#include "ZTCPGeradorS/reports/plantas/MAInventarioGer.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/reports/ContasComposicao.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr const char* kFonteMAInventarioGer = "MAInventarioGer";

// The key under which the inventory file server files an account's records: its code, at
// most 32 characters.
std::string ChaveDaConta(const DCP_REL_REGISTRO_CONTA& conta)
{
    return inventario::Texto(conta.Codigo, sizeof conta.Codigo);
}

}   // namespace

CMAInventarioGer::CMAInventarioGer() = default;

// The print engine, the species client and the servers still held are released with the
// object.
CMAInventarioGer::~CMAInventarioGer() = default;

int CMAInventarioGer::ComparaClassificacao(const DCP_REL_REGISTRO_CONTA& a, const DCP_REL_REGISTRO_CONTA& b)
{
    // Without regard to letter case, a text that is the start of the other first: -1, 0 or 1.
    const int r = contas::ComparaSemCaixa(inventario::Texto(a.Classificacao, sizeof a.Classificacao), inventario::Texto(b.Classificacao, sizeof b.Classificacao));
    // Only the sign of r leaves the method: -7 gives 0 - 1 = -1, 7 gives 1 - 0 = 1, and 0 stays 0.
    return (r > 0) - (r < 0);
}

// The empty last argument adds no opening step of this report's own; the plant report passes its
// reading of the properties there.
bool CMAInventarioGer::AbreServidores()
{
    return m_servidores.Abre(m_contexto.rParametros, m_parametros, kFonteMAInventarioGer, {});
}

void CMAInventarioGer::CarregaFiliais()
{
    m_servidores.CarregaFiliais();
}

void CMAInventarioGer::LiberaServidores()
{
    m_servidores.Libera();
    // Only a list built from the chart is dropped here; a copy of the request's list stays until
    // the next run replaces it.
    if (m_listaPropria)
        m_contas.clear();
}

void CMAInventarioGer::CarregaContas()
{
    IPlanoQK& plano = *m_servidores.PlanoGerencial();
    DWORD quantidade = 0;
    // The count starts at 0, so a call that writes nothing gives an empty list and the second read
    // is skipped.
    hrUltimo = plano.QuantidadeLista(qk::Bstr("X"), 0, &quantidade);
    std::vector<ItemListaPlano> itens(std::min(quantidade, inventario::kMaximoIds));
    if (!itens.empty())
        hrUltimo = plano.LeLista(static_cast<DWORD>(itens.size()), itens.data());
    m_contas.clear();
    for (const ItemListaPlano& item : itens) {
        // Only the low 24 bits are the account id: 0x05000012 becomes 0x000012. The same masked id
        // is later kept in PosicaoCP.
        const DWORD id = item.IdConta & 0xFFFFFF;
        // A fresh record for each item: if the read writes nothing, Tipo stays 0 and the item is
        // skipped instead of repeating the account before.
        RegContaPlano conta{};
        hrUltimo = plano.LeConta(id, &conta);
        if (conta.Tipo != 'A')
            continue;
        DCP_REL_REGISTRO_CONTA& entrada = m_contas.emplace_back();
        entrada = {};
        std::memcpy(entrada.Codigo, conta.Codigo, strnlen(conta.Codigo, sizeof conta.Codigo));
        // The length stops one short of the destination, and the entry was cleared above, so a
        // zero always ends the text. The name below follows the same rule.
        std::memcpy(entrada.Classificacao, conta.Classificacao,
                    strnlen(conta.Classificacao, sizeof entrada.Classificacao - 1));
        std::memcpy(entrada.Nome, conta.Descricao, strnlen(conta.Descricao, sizeof entrada.Nome - 1));
        entrada.PosicaoCP = id;
    }
    m_listaPropria = true;
}

void CMAInventarioGer::ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& entrada)
{
    // Each text keeps its end inside its field of the account record.
    RegContaPlano& conta = m_linha.conta;
    // Clearing first supplies the terminators, since the copies below move only the characters,
    // and removes what a longer text of the previous account would leave behind.
    conta = {};
    const std::string codigo = inventario::Texto(entrada.Codigo, sizeof entrada.Codigo, sizeof conta.Codigo - 1);
    const std::string classificacao =
        inventario::Texto(entrada.Classificacao, sizeof entrada.Classificacao, sizeof conta.Classificacao - 1);
    const std::string nome = inventario::Texto(entrada.Nome, sizeof entrada.Nome, sizeof conta.Descricao - 1);
    std::memcpy(conta.Codigo, codigo.data(), codigo.size());
    std::memcpy(conta.Classificacao, classificacao.data(), classificacao.size());
    std::memcpy(conta.Descricao, nome.data(), nome.size());
    m_contexto.pMemorias->SetConta(&conta);
    impressao.ImprimeFaixa(inventario::kFaixaCabecalho, true, false, false, 0);
}

std::int32_t CMAInventarioGer::Imprime()
{
    if (!inventario::Inicia(m_contexto, impressao, [this] { return AbreServidores(); },
                            [this] { LiberaServidores(); }))
        return 0;

    // The request's list is read, never changed: the run sorts its own copy.
    m_listaPropria = false;
    // A count of 0 and a null list mean the same: the whole chart is printed.
    if (m_nRegistrosConta == 0 || !m_pRegistrosConta)
        CarregaContas();
    else
        m_contas.assign(m_pRegistrosConta, m_pRegistrosConta + m_nRegistrosConta);
    hrUltimo = m_servidores.Bens()->IniciaSelecao();
    // The sort is stable, so classifications that differ only in case, such as "a1" and "A1", keep
    // the order in which they came.
    std::stable_sort(m_contas.begin(), m_contas.end(),
                     [](const auto& a, const auto& b) { return ComparaClassificacao(a, b) < 0; });

    m_linha.Prepara();
    hrUltimo = m_servidores.ArquivoInventario()->DefineFiltro(m_parametros.uFiltro);

    bool anteriorComCabecalho = false;   // the last account with records printed its header
    std::vector<DWORD> ids;
    for (const DCP_REL_REGISTRO_CONTA& entrada : m_contas) {
        ids.clear();
        hrUltimo = m_servidores.ArquivoInventario()->Prepara();
        DWORD quantidade = 0;
        hrUltimo = m_servidores.ArquivoInventario()->Quantidade(ChaveDaConta(entrada).c_str(), &quantidade);
        // An account without records prints no header or footer and leaves anteriorComCabecalho
        // alone, so the next page break still looks at the last account that had records.
        if (quantidade == 0)
            continue;
        // The break comes before a group, never after it, so no empty page follows the last one.
        // With accounts of 3, 0 and 2 records, and the first one's header printed, the only break
        // made here is before the third.
        if (anteriorComCabecalho && m_flagsA[0] == 0)
            impressao.NovaPagina(false, 0);
        bool cabecalhoImpresso = false;
        ids.resize(std::min(quantidade, inventario::kMaximoIds));
        hrUltimo = m_servidores.ArquivoInventario()->LeIds(static_cast<DWORD>(ids.size()), ids.data());
        m_linha.NovoGrupo();
        for (DWORD id : ids)
            m_linha.Imprime(impressao, id, cabecalhoImpresso, [&] { ImprimeCabecalho(entrada); });
        // The footer depends on the count alone: it is printed even when no line caused a header.
        impressao.ImprimeFaixa(inventario::kFaixaRodape, true, false, false, 0);
        anteriorComCabecalho = cabecalhoImpresso;
    }
    impressao.ImprimeFaixa(inventario::kFaixaFinal, true, false, false, 0);

    ids.clear();
    LiberaServidores();
    m_linha.Encerra();
    impressao.Finaliza();
    return 1;
}
