// The module's colour chain: the colour matrix (four mosaic colours, or at full size a luminance
// and the median-filtered colour differences), the chroma suppression by the smallest of five
// table gains, and the colour processing that smooths, tones and shapes the colour differences.
#pragma once

#include "colour/qlcColorProcs.h"

namespace ec223 {

// Not the framework's matrix: at full size a luminance of rounded products beside a 2 x 2 matrix
// over the median-filtered (or noise-reduced) colour differences, and the module's own plain matrix.
class qlEC223ChromaMatrixProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 14;
    static constexpr int kWords = 12;
    // The matrix of a plain develop, in 1/2048.
    static constexpr int32_t kPlainMatrix[kWords] = {717, -717, -113, 113, 307, 205, 113, 399, -307, 307, 911, -911};
    qlEC223ChromaMatrixProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    bool m_built = false;
    int32_t m_c[kWords] = {};
};

// Not the framework's suppression: the smallest of five gains from tables the module computes, and
// the offset luminance of plane 2 kept inside 0 ... 65535.
class qlEC223FiveGainCSupProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 13;
    static constexpr int kEntries = 1024;
    explicit qlEC223FiveGainCSupProc(const char* name, qlcImgLayout layout);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // The five tables: 0 or 96 for codes, curve ends or knees they cannot take.
    int32_t MakeTables();
    // Tables T1 ... T3 (differences), T4 (high luminance), T5 (low luminance).
    const int32_t* Table(int k) const { return m_tables[k - 1].get(); }

private:
    qlTable<int32_t> m_tables[5];
};

class qlEC223ColorProcs : public ::qlcColorProcs {
public:
    using ::qlcColorProcs::qlcColorProcs;
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t MakeToneTable();
    int32_t MakeGainTable();
    const int32_t* Tone() const { return m_tone.get(); }
    const int32_t* Gain() const { return m_gain.get(); }

private:
    int32_t LoadPlanes(int32_t first, int32_t last);
    int32_t FoldTone(int32_t exposure);
    qlTable<int32_t> m_tone;
    qlTable<int32_t> m_gain;
    // The tone curve at the exposure's factor for every value the offsets leave (-512 ... 8191).
    qlTable<int32_t> m_toneFolded;
    int32_t m_foldedExposure = 0;
};

}  // namespace ec223
