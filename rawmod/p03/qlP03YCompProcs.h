// The luminance compensation of this generation: the luminance divided by 8 (quantized to 8-bit
// steps for 8-bit output) and lowered where the colour differences exceed their thresholds, by
// two tables built from the camera table's compensation records, never below 0.
#pragma once

#include "colour/qlColourStage.h"

namespace p03 {

class qlP03YCompProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 51;
    static constexpr int kEntries = 256;

    qlP03YCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option,
                    int32_t outputSampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // T[i] = ((8d (i - a)) / 16 >> e) + 8b, within 8b ... 8b + 8c. Always 0.
    static int32_t MakeCompTable(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int16_t table[kEntries]);

private:
    qlTable<int16_t> m_tableA;
    qlTable<int16_t> m_tableB;
    int32_t m_option;
    int32_t m_outputSampleSize;
};

}  // namespace p03
