#include "ZTCPAuditoria/MapBemCompleto.h"

bool CMapBemCompleto::Carrega(DWORD quantidade, const RegBemCompleto* registros)
{
    if (!registros)
        return true;
    mapa_.Reserva(mapa_.Tamanho() + quantidade);
    for (DWORD i = 0; i < quantidade; ++i) {
        const RegBemCompleto& bem = registros[i];
        if (mapa_.Contem(bem.IdBem) || (bem.Atributos & 1) == 0)
            continue;
        mapa_.Define(bem.IdBem, std::make_unique<RegBemCompleto>(bem));
    }
    return true;
}

void CMapBemCompleto::LiberaTodos()
{
    mapa_.Limpa();
}

const RegBemCompleto* CMapBemCompleto::Procura(DWORD id) const
{
    const auto* bem = mapa_.Procura(id);
    return bem ? bem->get() : nullptr;
}
