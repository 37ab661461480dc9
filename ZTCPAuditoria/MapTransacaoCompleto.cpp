#include "ZTCPAuditoria/MapTransacaoCompleto.h"

#include <algorithm>

bool CMapTransacaoCompleto::Carrega(DWORD quantidade, const RegTransacaoCompleto* registros)
{
    if (!registros || quantidade == 0)
        return true;
    std::vector<RegTransacaoCompleto> bloco(registros, registros + quantidade);
    Arquiva(bloco);
    return true;
}

bool CMapTransacaoCompleto::Carrega(DWORD quantidade, const RegTransacaoCompleto* registros,
                                    const std::vector<std::uint32_t>& ordem)
{
    if (!registros || quantidade == 0)
        return true;
    std::vector<RegTransacaoCompleto> bloco;
    bloco.reserve(ordem.size());
    for (std::uint32_t posicao : ordem)
        if (posicao < quantidade)
            bloco.push_back(registros[posicao]);
    Arquiva(bloco);
    return true;
}

void CMapTransacaoCompleto::Arquiva(std::vector<RegTransacaoCompleto>& novo)
{
    const auto& bloco = blocos_.emplace_back(std::move(novo));
    quantidadeCopias_ += bloco.size();
    // The ids: the entries of earlier loads first, then this block's in filing order; sorted
    // stably by id, the last of each id is the one filed last.
    porId_.reserve(porId_.size() + bloco.size());
    for (const RegTransacaoCompleto& copia : bloco) {
        auto* lista = listas_.Procura(copia.IdBem);
        if (!lista)
            lista = &listas_.Define(copia.IdBem, std::make_unique<CListTransacaoCompleto>());
        if (copia.Atributos & 1)
            (*lista)->AdicionaNoFim(&copia);
        porId_.emplace_back(copia.IdTransacao, &copia);
    }
    std::stable_sort(porId_.begin(), porId_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of each run of one id keep its last entry, moved to where the run starts.
    auto destino = porId_.begin();
    for (auto i = porId_.begin(); i != porId_.end();) {
        auto fim = i + 1;
        while (fim != porId_.end() && fim->first == i->first)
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
                               [](const auto& entrada, DWORD id) { return entrada.first < id; });
    return it == porId_.end() || it->first != idTransacao ? nullptr : it->second;
}
