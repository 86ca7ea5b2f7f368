/*
 * Supplies the two choices the generation's composition stage leaves to the module: where its
 * record words come from and which input holds the luminance.
 */
#include "qlP04YCompProcs.h"

#include "qlP04DevelopTables.h"

namespace p04 {

namespace {

constexpr int32_t kMainLuminanceKind = 29, kNoiseReducedKind = 50;
// A difference's share is its table entry times the difference over 128.
constexpr int32_t kShareShift = 7;

}  // namespace

qlP04YCompProcs::qlP04YCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t plainValue,
                                 int32_t outputSampleSize)
    : qlCompactYCompProcs(name, layout, sampleSize, plainValue, outputSampleSize, kShareShift)
{
}

int32_t qlP04YCompProcs::RecordWord(uint32_t byteOffset) const
{
    // Record words are unsigned: a stored -1 reads as 65535.
    return uint16_t(qlDevelopWord(m_raw, byteOffset));
}

qlcImgProc* qlP04YCompProcs::LuminanceInput(const qlcDevelopParams& block, int* plane)
{
    // Input kind and plane change together: plane 1 of kind 50 with noise reduction, else plane 0
    // of kind 29.
    const bool noiseReduced = block.noiseReduction != 0;
    *plane = noiseReduced ? 1 : 0;
    return qlLastInputOfKind(*this, noiseReduced ? kNoiseReducedKind : kMainLuminanceKind);
}

}  // namespace p04
