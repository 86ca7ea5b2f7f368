/*
 * Binds the framework's white-sample routines to the 10-bit form and this module's key, so that
 * unpacking and integrating read a record alike.
 */
#include "qlP02WhiteSample.h"

#include "awb/qlAwbIntegration.h"

namespace p02 {

int32_t qlAwbUnpackWhiteSample(const uint8_t record[102], uint16_t samples[64])
{
    return qlAwbUnpackWhiteSampleOf(kAwbWhiteSample10, record, kWhiteSampleKey, samples);
}

int32_t qlAwbIntegrateWhiteSample(int32_t sums[4], int32_t counts[4], const uint8_t record[102])
{
    return qlAwbIntegrateWhiteSampleOf(kAwbWhiteSample10, sums, counts, record, kWhiteSampleKey);
}

}  // namespace p02
