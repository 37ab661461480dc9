/*
 * Empties the list's files, then its interfaces, after telling the hook.
 */
#include "ZTCPGeradorS/reports/ListaMovimentos.h"

CListaMovimentos::~CListaMovimentos()
{
    Fecha();
}

void CListaMovimentos::Fecha()
{
    if (ganchoFecha)
        ganchoFecha(*this);
    m_arquivos.clear();
    m_interfaces.clear();
}
