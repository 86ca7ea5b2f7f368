// The pseudo-random draws of the chroma noise reduction: a generator of its own, so that the
// picture depends only on the seed (the first output line of each call) and on nothing else in
// the process, and two develops of the same file give the same colours.
#pragma once

#include <stdint.h>

class qlChromaNoiseDraws {
public:
    void Seed(uint32_t seed) { m_state = seed; }
    // Uniform in 0 ... 32767.
    int32_t Next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return int32_t((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state = 1;
};
