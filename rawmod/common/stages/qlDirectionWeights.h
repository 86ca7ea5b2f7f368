// The weight by which the demosaicing and A-filter stages follow the direction map: zero up
// to a threshold, a ramp, then full weight 32; the gradient counts less in bright areas.
#pragma once

#include <stdint.h>

// A 256-entry table owned by a stage, built once and freed with it.
class qlDirectionWeights {
public:
    qlDirectionWeights() = default;
    ~qlDirectionWeights();
    qlDirectionWeights(const qlDirectionWeights&) = delete;
    qlDirectionWeights& operator=(const qlDirectionWeights&) = delete;

    // Rebuilds the table from the ramp shift and the threshold; 96 when they give no table
    // (shift above 8, threshold or ramp end above 255), 3 without memory.
    int32_t Make(uint32_t shift, uint32_t threshold);
    bool Built() const { return m_table != nullptr; }
    // The weight of a (level-scaled) gradient strength.
    int32_t Weight(int32_t v) const { return v < 256 ? m_table[v] : 32; }

    // Level 0 ... 64: the factor falls from 1/2 at level 16 to 1/4 at 32 and 1/8 at 64.
    static int32_t ScaleByLevel(int32_t v, int32_t level);
    // The 256 weights as whole words, for loops that look eight of them up at once.
    const int32_t* Words() const { return m_words; }
    // The weight of direction d beside a green sample: |d|, scaled by the green's level
    // clamp(green >> 8, 0, 64) where the level counts, looked up in words.
    static int32_t WeightOf(const int32_t* words, int32_t d, int32_t green, bool levelScaling);

private:
    uint8_t* m_table = nullptr;
    int32_t m_words[256] = {};
};

inline int32_t qlDirectionWeights::WeightOf(const int32_t* words, int32_t d, int32_t green, bool levelScaling)
{
    int32_t v = d < 0 ? -d : d;
    if (levelScaling) {
        const int32_t level = green >> 8;
        v = ScaleByLevel(v, level < 0 ? 0 : level > 64 ? 64 : level);
    }
    return v < 256 ? words[v] : 32;
}
