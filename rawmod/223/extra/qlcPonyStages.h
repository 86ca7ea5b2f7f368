// Wide chroma smoothing at low cost: each output sample takes one pseudo-randomly chosen
// neighbour up to eleven samples away on each of three adjacent lines (horizontal stage) or
// columns (vertical stage), keeps it only where its colour resembles the centre, weights the
// three 1, 2, 1, and falls back toward the unsmoothed colour where the luminance of centre and
// neighbour differ. Both stages end with the same seven-tap horizontal low-pass.
#pragma once

#include "colour/qlColourStage.h"
#include "extra/qlEC223ExtraStage.h"

namespace ec223 {

// The offsets of one line: three generators restarted from fixed seeds on every line, so that
// the pattern depends on nothing but the column.
class qlPonyDraws {
public:
    qlPonyDraws() : m_state{13, 5229, 20481} {}
    // Advances generator g (0 ... 2) and returns its state.
    int32_t Next(int g)
    {
        m_state[g] = (109 * m_state[g] + 1021) % 32768;
        return m_state[g];
    }
    static int32_t OffsetOf(int32_t state) { return state % 23 - 11; }

private:
    int32_t m_state[3];
};

class qlPonyStage : public qlEC223ExtraStage {
public:
    static constexpr int32_t kEntries = 256;
    using qlEC223ExtraStage::qlEC223ExtraStage;
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // The blend weight (0 ... 63) at a luminance difference, once a call built the table.
    int32_t Blend(int32_t d) const { return m_table ? m_table[d] : 0; }
    // The colour threshold under which a drawn sample counts as resembling the centre.
    int32_t ColourThreshold() const;

protected:
    virtual int32_t Sample(int32_t first, int32_t last) = 0;
    // The smoothed value s moved toward the centre c by the blend weight w.
    static int32_t Blended(int32_t s, int32_t c, int32_t w) { return w >= 32 ? c : s + ((w * (c - s)) >> 5); }

private:
    void BuildTable();
    int32_t SevenTap(int32_t first, int32_t last);
    qlTable<int32_t> m_table;
};

class qlcPonyHProc : public qlPonyStage {
public:
    qlcPonyHProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlPonyStage(name, 3, layout, sampleSize, 6, kKindPonyH)
    {
    }
    // The luminance the switches select, or null.
    qlcImgProc* LuminanceSource() const;

protected:
    int32_t Sample(int32_t first, int32_t last) override;
};

class qlcPonyVProc : public qlPonyStage {
public:
    qlcPonyVProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlPonyStage(name, 23, layout, sampleSize, 6, kKindPonyV)
    {
    }

protected:
    int32_t Sample(int32_t first, int32_t last) override;
};

}  // namespace ec223
