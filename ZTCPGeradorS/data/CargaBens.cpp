#include "ZTCPGeradorS/data/CargaBens.h"

CCargaBens::~CCargaBens()
{
    if (ganchoDestrutor)
        ganchoDestrutor(*this);
    // The members let go of the rest: arrays, interfaces, maps.
}
