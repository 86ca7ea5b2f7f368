// The pseudo-random draws of the chroma noise reduction: a generator of its own, so that the
// picture depends only on the seed (the first output line of each call) and on nothing else in
// the process, and two develops of the same file give the same colours.
#pragma once

#include <stdint.h>

class qlChromaNoiseDraws {
public:
    static constexpr uint32_t kMultiplier = 1103515245u;
    static constexpr uint32_t kIncrement = 12345u;

    // n steps of the generator at once: state x multiplier + increment.
    struct Jump {
        uint32_t multiplier, increment;
    };
    static constexpr Jump JumpOf(int n)
    {
        Jump j{1u, 0u};
        for (int i = 0; i < n; ++i)
            j = {j.multiplier * kMultiplier, j.increment * kMultiplier + kIncrement};
        return j;
    }
    // The draw a state gives.
    static constexpr int32_t DrawOf(uint32_t state) { return int32_t((state >> 16) & 0x7FFF); }

    void Seed(uint32_t seed) { m_state = seed; }
    uint32_t State() const { return m_state; }
    // Uniform in 0 ... 32767.
    int32_t Next()
    {
        m_state = m_state * kMultiplier + kIncrement;
        return DrawOf(m_state);
    }

private:
    uint32_t m_state = 1;
};
