// The luminance compensation of the EC119_121 module: the generation's stage, its tables from the
// camera table's compensation records scaled by eight.
#pragma once

#include "qlCompactYCompProcs.h"

namespace p03 {

class qlP03YCompProcs : public compact::qlCompactYCompProcs {
public:
    qlP03YCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option,
                    int32_t outputSampleSize);
    // T[i] = ((8d (i - a)) / 16 >> e) + 8b, within 8b ... 8b + 8c. Always 0.
    static int32_t MakeCompTable(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int16_t table[kEntries]);

protected:
    int32_t RecordWord(uint32_t byteOffset) const override;
    void MakeTable(const int32_t words[5], int16_t table[kEntries]) const override;
};

}  // namespace p03
