#include "ZTCPAuditoria/MapBemCompleto.h"

bool CMapBemCompleto::Carrega(DWORD quantidade, const RegBemCompleto* registros)
{
    if (!registros || quantidade == 0)
        return true;
    std::vector<Copia> bloco(quantidade);
    for (DWORD i = 0; i < quantidade; ++i)
        bloco[i].bem = registros[i];
    Arquiva(std::move(bloco));
    return true;
}

bool CMapBemCompleto::Carrega(DWORD quantidade, const RegBemCompleto* registros, const std::vector<std::uint32_t>& ordem)
{
    if (!registros || quantidade == 0)
        return true;
    std::vector<Copia> bloco;
    bloco.reserve(ordem.size());
    for (std::uint32_t posicao : ordem)
        if (posicao < quantidade)
            bloco.push_back(Copia{registros[posicao]});
    Arquiva(std::move(bloco));
    return true;
}

void CMapBemCompleto::Arquiva(std::vector<Copia> novo)
{
    const auto& bloco = blocos_.emplace_back(std::move(novo));
    mapa_.Reserva(mapa_.Tamanho() + bloco.size());
    for (const Copia& copia : bloco) {
        const RegBemCompleto& bem = copia.bem;
        if ((bem.Atributos & 1) == 0 || mapa_.Contem(bem.IdBem))
            continue;
        mapa_.Define(bem.IdBem, &bem);
    }
}

void CMapBemCompleto::LiberaTodos()
{
    mapa_.Limpa();
    blocos_.clear();
}

const RegBemCompleto* CMapBemCompleto::Procura(DWORD id) const
{
    const auto* bem = mapa_.Procura(id);
    return bem ? *bem : nullptr;
}
