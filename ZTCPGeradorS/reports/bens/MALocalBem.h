// The asset listing by location: the frame of ListagemPorItem.h walked over the locations. It
// reads no requester.
#pragma once

#include "ZTCPGeradorS/reports/bens/ListagemPorItem.h"

class CMALocalBem final : public CListagemPorItem<true> {};
