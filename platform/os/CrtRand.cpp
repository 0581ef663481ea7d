// The process-wide pseudo-random generator behind CrtRand::process(), and the step that every
// instance shares. Starting from the same state in every run is the point: the first ray-step
// table of a run must always come out the same.
#include "os/CrtRand.h"

int CrtRand::next()
{
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFFu);
}

CrtRand& CrtRand::process()
{
    static CrtRand generator;
    return generator;
}
