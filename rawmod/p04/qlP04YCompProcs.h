// The luminance composition of the EC131_129 module: the generation's stage with the tables from
// the composition record of the develop's colour effect in this module's table, and the
// noise-reduced luminance where the develop reduces noise; for 8-bit develops the luminance loses
// its low 8 bits before it is scaled.
#pragma once

#include "qlCompactYCompProcs.h"

namespace p04 {

class qlP04YCompProcs : public compact::qlCompactYCompProcs {
public:
    qlP04YCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t plainValue,
                    int32_t outputSampleSize);

protected:
    int32_t RecordWord(uint32_t byteOffset) const override;
    qlcImgProc* LuminanceInput(const qlcDevelopParams& block, int* plane) override;
};

}  // namespace p04
