// The luminance composition of the EC131_129 module: the output luminance lowered where the
// colour differences pass their thresholds, by per-brightness amounts of two tables built from
// the composition record of the develop's colour effect; for 8-bit develops the luminance loses
// its low 8 bits before it is scaled.
#pragma once

#include "colour/qlColourStage.h"

namespace p04 {

class qlP04YCompProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 51;
    static constexpr int kEntries = 256;

    qlP04YCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t plainValue,
                    int32_t outputSampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

    // A table from start h, base u, range g, step t and shift n: u + ((t (i - h) / 16) >> n),
    // held in u ... u + g.
    static void MakeCompTable(int32_t h, int32_t u, int32_t g, int32_t t, int32_t n, int16_t table[kEntries]);
    const int16_t* TableA() const { return m_tableA.get(); }
    const int16_t* TableB() const { return m_tableB.get(); }

private:
    int32_t m_plainValue;
    int32_t m_outputSampleSize;
    qlTable<int16_t> m_tableA;
    qlTable<int16_t> m_tableB;
};

}  // namespace p04
