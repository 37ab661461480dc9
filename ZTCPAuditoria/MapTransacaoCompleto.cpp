#include "ZTCPAuditoria/MapTransacaoCompleto.h"

#include <algorithm>

bool CMapTransacaoCompleto::Carrega(DWORD quantidade, const RegTransacaoCompleto* registros)
{
    if (!registros || quantidade == 0)
        return true;
    const auto copias = std::make_shared<RegTransacaoCompleto[]>(quantidade);
    std::copy(registros, registros + quantidade, copias.get());
    blocos_.emplace_back(copias, copias.get());
    porId_.reserve(porId_.size() + quantidade);
    for (DWORD i = 0; i < quantidade; ++i)
        Arquiva(copias[i]);
    IndexaPorId();
    return true;
}

bool CMapTransacaoCompleto::Carrega(std::shared_ptr<const RegTransacaoCompleto> bloco, DWORD quantidade,
                                    const std::vector<std::uint32_t>& ordem)
{
    if (!bloco || quantidade == 0)
        return true;
    const RegTransacaoCompleto* registros = blocos_.emplace_back(std::move(bloco)).get();
    porId_.reserve(porId_.size() + ordem.size());
    for (std::uint32_t posicao : ordem)
        if (posicao < quantidade)
            Arquiva(registros[posicao]);
    IndexaPorId();
    return true;
}

// A valid record at the tail of its asset's list (the list made at the first record of the
// asset), every one among the ids.
void CMapTransacaoCompleto::Arquiva(const RegTransacaoCompleto& copia)
{
    auto* lista = listas_.Procura(copia.IdBem);
    if (!lista)
        lista = &listas_.Define(copia.IdBem, std::make_unique<CListTransacaoCompleto>());
    if (copia.Atributos & 1)
        (*lista)->AdicionaNoFim(&copia);
    porId_.push_back(EntradaId{copia.IdTransacao, static_cast<std::uint32_t>(quantidadeCopias_++), &copia});
}

// Sorted by id and order of filing, the last entry of each id is the one filed last: it alone
// stays, moved to where its run starts.
void CMapTransacaoCompleto::IndexaPorId()
{
    std::sort(porId_.begin(), porId_.end(), [](const EntradaId& a, const EntradaId& b) {
        return a.id != b.id ? a.id < b.id : a.ordem < b.ordem;
    });
    auto destino = porId_.begin();
    for (auto i = porId_.begin(); i != porId_.end();) {
        auto fim = i + 1;
        while (fim != porId_.end() && fim->id == i->id)
            ++fim;
        *destino++ = *(fim - 1);
        i = fim;
    }
    porId_.erase(destino, porId_.end());
}

void CMapTransacaoCompleto::LiberaTodos()
{
    listas_.Limpa();
    porId_.clear();
    blocos_.clear();
    quantidadeCopias_ = 0;
}

const CListTransacaoCompleto* CMapTransacaoCompleto::Lista(DWORD idBem) const
{
    const auto* lista = listas_.Procura(idBem);
    return lista ? lista->get() : nullptr;
}

const RegTransacaoCompleto* CMapTransacaoCompleto::Transacao(DWORD idTransacao) const
{
    auto it = std::lower_bound(porId_.begin(), porId_.end(), idTransacao,
                               [](const EntradaId& entrada, DWORD id) { return entrada.id < id; });
    return it == porId_.end() || it->id != idTransacao ? nullptr : it->copia;
}
