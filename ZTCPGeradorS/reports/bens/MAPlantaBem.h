// The asset listing by plant: the frame of ListagemPorItem.h over the plants. It also reads
// each listed location's requester.
#pragma once

#include "ZTCPGeradorS/reports/bens/ListagemPorItem.h"

class CMAPlantaBem final : public CListagemPorItem<false> {};
