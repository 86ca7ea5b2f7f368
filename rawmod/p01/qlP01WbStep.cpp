/*
 * Turns the white-balance mode of a parameter block into four gains and a colour temperature. The
 * mode picks the measurement, whose sums go to the engine in the channel order 2, 3, 1, 0; the
 * engine is then run and its results are written to the section. The engine keeps the mode and the
 * sums between calls, so they must be handed over before it runs. A flag in the section stops a
 * finished block from being measured again.
 */
#include "qlP01WbStep.h"

#include <cstring>

#include "AwbDevelop.h"
#include "qlP01BlackLevel.h"
#include "qlP01Params.h"
#include "qlP01Status.h"
#include "qlP01WbSamples.h"

namespace p01 {

namespace {

// Offsets count from the start of the whole block while the pointer stands at the section, hence
// the subtraction: kWbClickX, 44, is read at byte 4. Copying the bytes avoids any demand on
// alignment.
template <class T>
T get(const uint8_t* block, size_t offset)
{
    T v;
    std::memcpy(&v, block + offset - kWbSectionOffset, sizeof v);
    return v;
}

// The type of v decides how many bytes are written, so it must match the field; a plain int put
// into a 16-bit field would overwrite the two bytes after it.
template <class T>
void put(uint8_t* section, size_t offset, T v)
{
    std::memcpy(section + offset - kWbSectionOffset, &v, sizeof v);
}

// The zone and block results of the integration of the mode in the engine's order: counts, then
// the sums of channels 2, 3, 1 and 0.
int32_t handOverIntegration(int16_t mode)
{
    WbIntegZone zones[8];
    WbIntegBlock blocks[64];
    if (const int32_t s = mode == 4 ? VkfPlay_GetWbZones4(zones) : VkfPlay_GetWbZones0(zones))
        return s;
    if (const int32_t s = VkfPlay_GetWbBlocks(blocks))
        return s;
    int32_t zc[8], z2[8], z3[8], z1[8], z0[8];
    // Words 11 to 14 of a zone hold channels 0 to 3, so channel 2 is word 13.
    for (int z = 0; z < 8; ++z) {
        zc[z] = zones[z].w[0];
        z2[z] = zones[z].w[13];
        z3[z] = zones[z].w[14];
        z1[z] = zones[z].w[12];
        z0[z] = zones[z].w[11];
    }
    VkfPlay_PutZoneSums(zc, z2, z3, z1, z0);
    int32_t bc[8][8], b2[8][8], b3[8][8], b1[8][8], b0[8][8];
    for (int k = 0; k < 64; ++k) {
        const WbIntegBlock& b = blocks[k];
        // Blocks become a grid by rows, block 10 landing at [1][2], and the count handed over is
        // that of channel 3.
        bc[k / 8][k % 8] = b.w[3];
        b2[k / 8][k % 8] = b.w[6];
        b3[k / 8][k % 8] = b.w[7];
        b1[k / 8][k % 8] = b.w[5];
        b0[k / 8][k % 8] = b.w[4];
    }
    VkfPlay_PutBlockSums(bc, b2, b3, b1, b0);
    return 0;
}

}  // namespace

int32_t VkfPlay_ComputeWhiteBalance(qllStream* plane, const qlAwbGeometry* full, const qlP01DevelopInfo* info,
                                    uint8_t* section)
{
    // A section already marked as computed keeps its gains. This function does not set the mark
    // itself; VkfPlay_DevelopWbOnly does so after success.
    if (get<int16_t>(section, kWbComputed) == 1)
        return 0;
    VkfPlay_SetFlashCode(int16_t(info->cameraSettings[28]));
    const auto mode = get<int16_t>(section, kWbSectionOffset);
    int32_t g2 = 0, g3 = 0, g1 = 0, g0 = 0, kelvin = 0, result = 0;
    int32_t sums[4], counts[4];
    if (mode == kWbModeClick) {
        if (const int32_t s = VkfPlay_SampleClickWindow(plane, sums, counts, *full, get<int32_t>(section, kWbClickX),
                                                        get<int32_t>(section, kWbClickY)))
            return s;
        VkfPlay_PutClickMeans(counts[0], sums[2], sums[3], sums[1], sums[0]);
        result = VkfPlay_ClickResult(&g2, &g3, &g1, &g0, &kelvin);
    } else if (mode == kWbModeCustom) {
        VkfPlay_SetWbMode(mode);
        if (const int32_t s = VkfPlay_SampleWhiteRecord(sums, counts, info->whiteSample))
            return s;
        VkfPlay_PutCustomMeans(counts[0], sums[2], sums[3], sums[1], sums[0]);
        result = VkfPlay_RunAwb(&g2, &g3, &g1, &g0, &kelvin);
    } else {
        VkfPlay_SetWbMode(mode);
        if (const int32_t s = handOverIntegration(mode))
            return s;
        result = VkfPlay_RunAwb(&g2, &g3, &g1, &g0, &kelvin);
    }
    // Gains that would black out a channel (a table whose fallback gains are themselves empty)
    // cannot develop: the step refuses them rather than hand on a black picture.
    if (result != 0 || g0 <= 0 || g1 <= 0 || g2 <= 0 || g3 <= 0)
        return P01_WB_FAILED;
    // Nothing is written before this point, so a failed measurement leaves the section as it was.
    put(section, kWbGain2, g2);
    put(section, kWbGain3, g3);
    put(section, kWbGain1, g1);
    put(section, kWbGain0, g0);
    put(section, kWbKelvin, kelvin);
    return 0;
}

int32_t VkfPlay_DevelopWbOnly(qllStream* plane, uint8_t* body, qlAwbGeometry full, const qlP01DevelopInfo* info)
{
    constexpr size_t kBodyBytes = kParamsBytes - kParamsBodyOffset;
    constexpr size_t kSectionInBody = kWbSectionOffset - kParamsBodyOffset;
    uint8_t copy[kBodyBytes];
    // The work is done on a copy, so a failure leaves the caller's block untouched; whatever the
    // cause, it is reported as P01_BAD_OUTPUT.
    std::memcpy(copy, body, kBodyBytes);
    int16_t mode;
    std::memcpy(&mode, copy + kSectionInBody, sizeof mode);
    uint8_t* section = copy + kSectionInBody;
    if (get<int16_t>(section, kWbComputed) == 0) {
        if (VkfPlay_ComputeWhiteBalance(plane, &full, info, section) != 0)
            return P01_BAD_OUTPUT;
        put<int16_t>(section, kWbComputed, 1);
    }
    std::memcpy(body + kSectionInBody, section, kWbSectionBytes);
    // The mode saved at the start is put back last, so the caller's choice stands whatever the
    // step left in the copy.
    std::memcpy(body + kSectionInBody, &mode, sizeof mode);
    return 0;
}

int32_t VkfPlay_GetColorSettings(int32_t kelvin, int16_t matrix[12], int32_t bytes[4], const int16_t* mode)
{
    // Click mode borrows the colour settings of the custom mode, and the engine stays in the
    // substituted mode after the return.
    const int16_t m = *mode == kWbModeClick ? kWbModeCustom : *mode;
    VkfPlay_SetWbMode(m);
    VkfPlay_ColorMatrixForKelvin(kelvin, matrix);
    int16_t a = 0, b = 0, c = 0, d = 0;
    VkfPlay_ColorBytesForKelvin(kelvin, &a, &b, &c, &d);
    bytes[0] = a;
    bytes[1] = b;
    bytes[2] = c;
    bytes[3] = d;
    return 0;
}

}  // namespace p01
