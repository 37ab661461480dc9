/*
 * Changes the calling thread's priority for a scope, saving the old value before setting the new
 * one.
 */
#include "framework/QKThreadPriority.h"

CQKThreadPriority::CQKThreadPriority(int prioridade)
    : m_prioridadeSalva(GetThreadPriority(GetCurrentThread()))
{
    SetThreadPriority(GetCurrentThread(), prioridade);
}

CQKThreadPriority::~CQKThreadPriority()
{
    SetThreadPriority(GetCurrentThread(), m_prioridadeSalva);
}
