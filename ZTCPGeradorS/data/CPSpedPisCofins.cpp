/*
 * Defines the virtual destructor, which releases the server interfaces still held.
 */
#include "ZTCPGeradorS/data/CPSpedPisCofins.h"

CCPSpedPisCofins::~CCPSpedPisCofins() = default;
