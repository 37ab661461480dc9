#include "ZTCPAuditoria/MapTransacaoCompleto.h"

bool CMapTransacaoCompleto::Carrega(DWORD quantidade, const RegTransacaoCompleto* registros)
{
    if (!registros)
        return true;
    copias_.reserve(copias_.size() + quantidade);
    porId_.reserve(porId_.size() + quantidade);
    for (DWORD i = 0; i < quantidade; ++i) {
        auto& copia = copias_.emplace_back(std::make_unique<RegTransacaoCompleto>(registros[i]));
        auto* lista = listas_.Procura(copia->IdBem);
        if (!lista)
            lista = &listas_.Define(copia->IdBem, std::make_unique<CListTransacaoCompleto>());
        if (copia->Atributos & 1)
            (*lista)->AdicionaNoFim(copia.get());
        porId_[copia->IdTransacao] = copia.get();
    }
    return true;
}

void CMapTransacaoCompleto::LiberaTodos()
{
    listas_.Limpa();
    porId_.clear();
    copias_.clear();
}

const CListTransacaoCompleto* CMapTransacaoCompleto::Lista(DWORD idBem) const
{
    const auto* lista = listas_.Procura(idBem);
    return lista ? lista->get() : nullptr;
}

const RegTransacaoCompleto* CMapTransacaoCompleto::Transacao(DWORD idTransacao) const
{
    auto it = porId_.find(idTransacao);
    return it == porId_.end() ? nullptr : it->second;
}
