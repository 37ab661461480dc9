/*
 * Anchors the virtual destructor here; the map member frees its own texts.
 */
#include "ZTCPGeradorS/data/ZTCPMapPonteiroValor.h"

CZTCPMapPonteiroValor::~CZTCPMapPonteiroValor() = default;
