/*
 * Gives the day value's defaulted constructor and virtual destructor their out-of-line
 * definitions.
 */
#include "framework/ZTDma.h"

CZTDma::CZTDma() = default;

CZTDma::~CZTDma() = default;
