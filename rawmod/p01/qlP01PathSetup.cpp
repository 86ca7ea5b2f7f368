/*
 * Builds the parameters a develop path works with, in three steps that need their order. The copy
 * resolves the as-shot settings, the white balance then fills that copy's section, and the
 * derivation last reads the colour temperature and the gains out of it. The steps share one
 * VkfPlay_PathParams, and the white-balance step also writes to the caller's body.
 */
#include "qlP01PathSetup.h"

#include <algorithm>
#include <cstring>

#include "qlP01Status.h"
#include "qlP01WbStep.h"

namespace p01 {

namespace {

// Offsets count from the start of the whole block, so offset 8 reads body byte 2. memcpy works
// where the bytes are not aligned for T.
template <class T>
T read(const uint8_t* body, size_t blockOffset)
{
    T v;
    std::memcpy(&v, body + bodyAt(blockOffset), sizeof v);
    return v;
}

template <class T>
void write(uint8_t* body, size_t blockOffset, T v)
{
    std::memcpy(body + bodyAt(blockOffset), &v, sizeof v);
}

constexpr int16_t kAsShot = -10;
constexpr size_t kSavedCustomOffset = 96;

}  // namespace

void VkfPlay_CopyPathParams(const uint8_t* body, const qlP01DevelopInfo* info, VkfPlay_PathParams* p)
{
    std::memcpy(p->body, body, kBodyBytes);
    const size_t settings[3] = {8, 10, 12};
    for (int k = 0; k < 3; ++k)
        if (read<int16_t>(p->body, settings[k]) == kAsShot)
            write<int16_t>(p->body, settings[k], int16_t(info->cameraSettings[13 + k]));
    if (read<int16_t>(p->body, kWbModeOffset) == kAsShot)
        write<int16_t>(p->body, kWbModeOffset, int16_t(info->shot[7]));
}

int32_t VkfPlay_PathWhiteBalance(qllStream* plane, const qlAwbGeometry* full, const qlP01DevelopInfo* info,
                                 VkfPlay_PathParams* p, uint8_t* callerBody, bool keepCustomCopy)
{
    const bool custom = keepCustomCopy && read<int16_t>(p->body, kWbModeOffset) == kWbModeCustom;
    uint8_t* data = p->body + bodyAt(kWbDataOffset);
    uint8_t* saved = p->body + bodyAt(kSavedCustomOffset);
    // The saved custom data replaces the section's data before the computation, and what stands
    // there afterwards is saved again.
    if (custom)
        std::memcpy(data, saved, kWbDataBytes);
    if (read<int16_t>(p->body, kWbComputed) == 0) {
        if (const int32_t s = VkfPlay_ComputeWhiteBalance(plane, full, info, p->body + bodyAt(kWbSectionOffset)))
            return s;
        write<int16_t>(p->body, kWbComputed, 1);
    }
    if (custom)
        std::memcpy(saved, data, kWbDataBytes);
    // The mode is put back after the section copy, so a caller who passed -10 keeps -10 and not
    // the resolved mode.
    const int16_t callerMode = read<int16_t>(callerBody, kWbModeOffset);
    std::memcpy(callerBody + bodyAt(kWbSectionOffset), p->body + bodyAt(kWbSectionOffset), kWbSectionBytes);
    write<int16_t>(callerBody, kWbModeOffset, callerMode);
    return 0;
}

int32_t VkfPlay_DerivePathParams(const qlP01DevelopInfo* info, VkfPlay_PathParams* p)
{
    if (VkfPlay_LoadCameraParams(info->cameraParams, &p->table) != 0)
        VkfPlay_DefaultCameraParams(&p->table);
    if (VkfPlay_LoadCameraRecord(info->cameraInfo, &p->record) != 0) {
        p->record = {};
        p->record.words[3] = 128;
        p->record.words[4] = 128;
    }
    p->work = {};
    int16_t settings[4];
    std::memcpy(settings, p->body, sizeof settings);
    // settings holds the words at block offsets 6, 8, 10 and 12, so the as-shot values must be
    // resolved by now.
    if (VkfPlay_DeriveWorkParams(&p->work, &p->table, settings, p->record) != 0)
        return P01_WB_FAILED;
    const int16_t mode = read<int16_t>(p->body, kWbModeOffset);
    if (VkfPlay_GetColorSettings(read<int32_t>(p->body, kWbKelvin), p->matrix.m, p->mix.k, &mode) != 0)
        return P01_WB_FAILED;
    // The plain kind takes this colour rendering too: the fixed matrices of the working parameters
    // have colour-difference rows of the opposite sign to this mosaic's channels (red on channel 2,
    // blue on 0, the greens on 3 and 1) and would turn every hue into its complement.
    p->gains[0] = read<int32_t>(p->body, kWbGain0) * 4;
    // The factor 4 brings the section's gains to 1/256: 64 becomes 256, a gain of 1.
    p->gains[1] = read<int32_t>(p->body, kWbGain1) * 4;
    p->gains[2] = read<int32_t>(p->body, kWbGain2) * 4;
    p->gains[3] = read<int32_t>(p->body, kWbGain3) * 4;
    return 0;
}

}  // namespace p01
