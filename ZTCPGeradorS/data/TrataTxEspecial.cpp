#include "ZTCPGeradorS/data/TrataTxEspecial.h"

CTrataTxEspecial::~CTrataTxEspecial()
{
    Libera();
}

void CTrataTxEspecial::Libera()
{
    m_pServidorTaxas.Release();
    m_pServidorBens.Release();
    m_taxas.clear();
    m_taxas.shrink_to_fit();
}
