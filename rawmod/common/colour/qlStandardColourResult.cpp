/*
 * Fills the 29-word colour result from constants and three words of the raw's table. Everything is
 * zeroed first, so words 16 to 19 and 26 to 28, which nothing later sets, stay 0.
 */
#include "colour/qlStandardColourResult.h"

#include "colour/qlColourStage.h"

namespace {

// The first and last rows of four add up to 0, so equal inputs give no colour difference, and the
// middle row adds up to 1024.
constexpr int16_t kStandardMatrix[12] = {717, -717, -113, 113, 307, 205, 113, 399, -307, 307, 911, -911};
constexpr int16_t kUnitChromaGain = 128;
// R 307, G 205 + 399, B 113 of 1024, on the mixing stage's scale of 256.
constexpr int16_t kLuminanceWeights[3] = {77, 151, 28};
enum : int { kKneeCode = 4506, kKneeLevel = 4508, kSecondBreak = 4512 };

}  // namespace

void qlStandardColourResult(const qlcRawInfo& raw, int16_t result[29])
{
    for (int i = 0; i < 29; ++i)
        result[i] = 0;
    for (int i = 0; i < 12; ++i)
        result[i] = kStandardMatrix[i];
    for (int i = 12; i < 16; ++i)
        result[i] = kUnitChromaGain;
    result[20] = qlTableWordAt(&raw, kKneeCode);
    result[21] = qlTableWordAt(&raw, kKneeLevel);
    result[22] = qlTableWordAt(&raw, kSecondBreak);
    for (int i = 0; i < 3; ++i)
        result[23 + i] = kLuminanceWeights[i];
}
