/*
 * Copies asset records into blocks and files pointers to the active ones by id. Both loads take a
 * block from NovoBloco, fill it and hand it to Arquiva, where the pointers are made; they last
 * until LiberaTodos.
 */
#include "ZTCPAuditoria/MapBemCompleto.h"

bool CMapBemCompleto::Carrega(DWORD quantidade, const RegBemCompleto* registros)
{
    if (!registros || quantidade == 0)
        return true;
    std::vector<Copia> bloco = NovoBloco(quantidade);
    for (DWORD i = 0; i < quantidade; ++i)
        bloco.push_back(Copia{registros[i]});
    Arquiva(std::move(bloco));
    return true;
}

bool CMapBemCompleto::Carrega(DWORD quantidade, const RegBemCompleto* registros, const std::vector<std::uint32_t>& ordem)
{
    if (!registros || quantidade == 0)
        return true;
    std::vector<Copia> bloco = NovoBloco(ordem.size());
    // A position outside the array is skipped; one given twice is copied twice, but Arquiva files
    // only its first copy.
    for (std::uint32_t posicao : ordem)
        if (posicao < quantidade)
            bloco.push_back(Copia{registros[posicao]});
    Arquiva(std::move(bloco));
    return true;
}

std::vector<CMapBemCompleto::Copia> CMapBemCompleto::NovoBloco(std::size_t quantidade)
{
    std::vector<Copia> bloco = std::move(livre_);
    livre_ = {};
    bloco.clear();
    bloco.reserve(quantidade);
    return bloco;
}

void CMapBemCompleto::Arquiva(std::vector<Copia> novo)
{
    // The block is moved in before its addresses are taken. When blocos_ grows later, the inner
    // vectors move but their buffers stay put, so the map's pointers hold.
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
    for (auto& bloco : blocos_)
        if (bloco.capacity() > livre_.capacity())
            livre_ = std::move(bloco);
    livre_.clear();
    blocos_.clear();
}

const RegBemCompleto* CMapBemCompleto::Procura(DWORD id) const
{
    const auto* bem = mapa_.Procura(id);
    return bem ? *bem : nullptr;
}
