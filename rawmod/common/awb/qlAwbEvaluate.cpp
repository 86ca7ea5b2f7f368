// Loading the library for a develop, the evaluation by white-balance setting, and the order
// of the preparation.
#include "awb/qlAwbEvaluate.h"

#include <cstring>

#include "awb/AwbLibrary.h"
#include "awb/qlAwbIntegration.h"
#include "qlRawModStatus.h"

namespace {

// Byte offsets into the develop parameter block of 32-bit words, read through BlockWord.
constexpr int kClickPointOffset = 32;
constexpr int kTemperatureOffset = 36;
constexpr int kTintOffset = 40;
// The colour temperature (kelvin) and tint of the develop library's settings. Outside them the
// temperature points would be extrapolated far beyond any light and the tint's 16-bit product
// would wrap, so such values are refused rather than turned into gains.
constexpr int32_t kTemperatureMin = 2000, kTemperatureMax = 10000;
constexpr int32_t kTintMin = -100, kTintMax = 100;

int32_t BlockWord(const qlcDevelopParams& block, int offset)
{
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&block) + offset, sizeof v);
    return v;
}

int16_t Signed(uint16_t v)
{
    return int16_t(v);
}

// Sums rescaled to the count of channel 0, so that the library's one divisor gives each
// channel its own average.
void ToCountOfChannel0(int32_t sums[4], const int32_t counts[4])
{
    // With counts 100 and 50, a sum of 3000 becomes 6000, and 6000 / 100 is the same average as
    // 3000 / 50. The product is formed in 64 bits because it can exceed 32. A channel with count 0
    // keeps its sum.
    for (int c = 1; c < 4; ++c)
        if (counts[c] != counts[0] && counts[c] > 0)
            sums[c] = int32_t(int64_t(sums[c]) * counts[0] / counts[c]);
}

}  // namespace

bool qlAwbHasModeFor(const AwbGeneration& generation, int32_t setting)
{
    // Searches the part of the mode table beyond the generation's own modes. A setting that is
    // nowhere in the table therefore passes, and qlAwbLightSourceCode decides on it.
    for (int k = generation.lightSourceModes; k < kAwbModes; ++k)
        if (kAwbModeCodes[k] == setting)
            return false;
    return true;
}

int32_t qlAwbLightSourceCode(int32_t setting, int32_t* code)
{
    if (setting >= 0 && setting <= 5) {
        *code = setting;
        return 0;
    }
    switch (setting) {
    case 6:
    case 15:
    case 16: *code = 6; return 0;
    case 14: *code = 7; return 0;
    case 17: *code = 8; return 0;
    // These two take their gains from the temperature or the clicked spot, so no code is written
    // and the caller must not read one.
    case 9:
    case -1: return 1;
    default: return QL_RAW_BAD_SETTING;
    }
}

int32_t qlAwbSetParameters(AwbLibrary& library, const qlDevelopInfo& info, const int32_t sums[4],
                           const int32_t counts[4], int32_t setting)
{
    WbVkfPlay& play = library.play;
    const uint16_t* shot = info.shot;
    const int16_t flashFired = Signed(shot[13]);
    // Setting 5 without a fired flash uses light code 1 in place of the camera's own word.
    const int32_t lightCode = setting == 5 && flashFired == 0 ? 1 : Signed(info.cameraSettings[28]);
    const bool withInfo = !library.generation().switches.withoutCameraInfo;
    // The chain starts from a reset library and stops at the first call that fails, leaving the
    // rest unset; the caller sees 2 whichever it was.
    const bool ok = play.Reset() == 0 && play.LoadAdjData(info.wbBlock) == 0 &&
                    (!withInfo || play.LoadCameraInfo(info.cameraInfo) == 0) && play.SetCodec(info.codecId) == 0 &&
                    play.PutBlackLevel(sums, counts) == 0 && play.SetSceneLevel(Signed(shot[3])) == 0 &&
                    play.SetShotWord2(Signed(shot[2])) == 0 && play.SetLimitLevel(Signed(shot[5])) == 0 &&
                    play.SetLightCode(lightCode) == 0 && play.SetFlashMix(info.r1028[1], info.r1028[0]) == 0 &&
                    play.SetShotWord1(Signed(shot[1])) == 0 && play.SetFlashFired(flashFired) == 0 &&
                    play.SetOrientation(shot[27] & 0xFF) == 0 &&
                    (!withInfo || play.SetLevelAdjust(shot[28] & 0xFF) == 0);
    return ok ? 0 : 2;
}

int32_t qlAwbSetWbMode(AwbLibrary& library, int32_t setting)
{
    // Asked before the mapping, which knows nothing of generations and would give a code for a
    // mode this one lacks.
    if (!qlAwbHasModeFor(library.generation(), setting))
        return QL_RAW_BAD_SETTING;
    int32_t code = 0;
    const int32_t mapped = qlAwbLightSourceCode(setting, &code);
    if (mapped == 1)
        return 0;
    if (mapped != 0)
        return mapped;
    return library.play.SetWbMode(code) == 0 ? 0 : 2;
}

int32_t qlAwbEvaluate(AwbLibrary& library, qllStream* plane, const qlAwbGeometry& geometry,
                      const qlDevelopInfo& info, uint32_t key, const AwbWorkArea& work, qlcDevelopParams& block)
{
    WbVkfPlay& play = library.play;
    const int32_t setting = block.wbSetting;
    uint16_t cell[4] = {};
    int16_t temperature = 0;
    int32_t sums[4], counts[4];
    if (setting == 9) {
        const int32_t kelvin = BlockWord(block, kTemperatureOffset), tint = BlockWord(block, kTintOffset);
        // Checked as 32-bit values, before the narrowing below could wrap a wild value into the
        // range. At the limit the tint product is 20 * 100 = 2000, well within 16 bits.
        if (kelvin < kTemperatureMin || kelvin > kTemperatureMax || tint < kTintMin || tint > kTintMax)
            return QL_RAW_BAD_SETTING;
        play.TemperatureToGains(int16_t(BlockWord(block, kTemperatureOffset)),
                                int16_t(20 * BlockWord(block, kTintOffset)), cell);
    } else if (setting == -1) {
        if (const int32_t s = qlAwbIntegrateSpot(plane, sums, counts, geometry, BlockWord(block, kClickPointOffset),
                                                library.generation().switches.clickPatchFromCorner))
            return s;
        ToCountOfChannel0(sums, counts);
        // The library takes the channels in the order 1, 0, 3, 2, here and in the other Put calls
        // below. One divisor, the count of channel 0, serves all four after the rescaling.
        if (play.PutSpotAverages(uint32_t(counts[0]), uint32_t(sums[1]), uint32_t(sums[0]), uint32_t(sums[3]),
                                 uint32_t(sums[2])) != 0 ||
            play.GetSpotGains(cell, &temperature) != 0)
            return 2;
    } else if (setting == 6 || setting == 15 || setting == 16) {
        const uint8_t* sample = reinterpret_cast<const uint8_t*>(info.r1030);
        const auto integrate = library.generation().integrateWhiteSample;
        if (const int32_t s = integrate ? integrate(sums, counts, sample, key)
                                        : qlAwbIntegrateWhiteSample(sums, counts, sample, key))
            return s;
        ToCountOfChannel0(sums, counts);
        if (play.PutWhiteSampleAverages(uint32_t(counts[0]), uint32_t(sums[1]), uint32_t(sums[0]),
                                        uint32_t(sums[3]), uint32_t(sums[2])) != 0 ||
            play.GetWbGains(cell, &temperature) != 0)
            return 2;
    } else {
        int k = 0;
        const int modes = library.generation().lightSourceModes;
        // The mode codes were written into the zone records by the integration, so a work area
        // that was never integrated cannot be searched meaningfully.
        while (k < modes && work.outer[size_t(k)][0].modeCode != setting)
            ++k;
        if (k == modes)
            return QL_RAW_BAD_SETTING;
        // Turns the records of one mode into the arrays the library reads: side 0 outer and 1
        // inner, then channel, then zone.
        uint32_t zc[2][12], zs[2][4][12];
        for (int side = 0; side < 2; ++side) {
            const auto& zones = side == 0 ? work.outer[size_t(k)] : work.inner[size_t(k)];
            for (int z = 0; z < kAwbZonesPerMode; ++z) {
                zc[side][z] = uint32_t(zones[size_t(z)].count);
                for (int c = 0; c < 4; ++c)
                    zs[side][c][z] = uint32_t(zones[size_t(z)].sums[size_t(c)]);
            }
        }
        // Integrated apart, each mode has a block table of its own; otherwise all modes share
        // table 0.
        const AwbBlockTable& blocks =
            work.blocks[library.generation().switches.integrationModesApart ? size_t(k) : 0];
        uint32_t bc[kAwbBlocks], bs[4][kAwbBlocks];
        for (int i = 0; i < kAwbBlocks; ++i) {
            bc[i] = uint32_t(blocks[size_t(i)].count);
            for (int c = 0; c < 4; ++c)
                bs[c][i] = uint32_t(blocks[size_t(i)].sums[size_t(c)]);
        }
        if (play.PutZoneSums(zc[0], zs[0][1], zs[0][0], zs[0][3], zs[0][2]) != 0 ||
            play.PutInnerZoneSums(zc[1], zs[1][1], zs[1][0], zs[1][3], zs[1][2]) != 0 ||
            play.PutBlockSums(bc, bs[1], bs[0], bs[3], bs[2]) != 0 || play.GetWbGains(cell, &temperature) != 0)
            return 2;
    }
    // Gains already marked as given are left alone, so a repeated evaluation cannot replace them.
    if (block.wbGiven == 0) {
        for (int i = 0; i < 4; ++i)
            block.wbGains[i] = cell[i];
        block.wbGiven = 1;
    }
    return 0;
}

int32_t qlAwbRelease(AwbLibrary& library)
{
    return library.play.Term() == 0 ? 0 : 2;
}

int32_t qlAwbPrepareWhiteBalance(qlAwbPreparation& p, qlcDevelopParams& block)
{
    AwbLibrary& library = p.library;
    const int32_t setting = block.wbSetting;
    qlAwbGeometry geometry;
    // Returns without Term, as nothing has been loaded into the library yet.
    if (const int32_t s = qlAwbSetupGeometry(p.info, &geometry))
        return s;
    // A failure ends the preparation with the library's tables freed.
    auto fail = [&library](int32_t s) {
        // The status of Term is dropped so that the caller gets the failure that came first.
        library.play.Term();
        return s;
    };
    int32_t status = 0;
    // Done once per RAW object, since a second run would measure and subtract on an already
    // subtracted plane. The integration takes level offsets off the samples itself, so it comes
    // before the subtraction.
    if (p.awbDone == 0) {
        qllStream* plane = p.plane(&status);
        if (!plane)
            return fail(status ? status : QL_RAW_MISSING);
        if (const int32_t s = qlAwbMeasureBlackLevel(geometry, plane, p.blackSums, p.blackCounts))
            return fail(s);
        if (const int32_t s = qlAwbSetParameters(library, p.info, p.blackSums, p.blackCounts, setting))
            return fail(s);
        if (const int32_t s = qlAwbIntegrateBlocks(library, geometry, p.info, plane, &p.work))
            return fail(s);
        if (const int32_t s = qlAwbSubtractBlackLevel(geometry, plane, p.blackSums, p.blackCounts))
            return fail(s);
        // Set after all four steps, so a failure in any of them leaves the flag at 0.
        p.awbDone = 1;
    }
    // Loaded again because the integration has stepped the library through its modes; when the
    // statistics were already there, this is the first load.
    if (const int32_t s = qlAwbSetParameters(library, p.info, p.blackSums, p.blackCounts, setting))
        return fail(s);
    if (const int32_t s = qlAwbSetWbMode(library, setting))
        return fail(s);
    // The block counts options from 1, the library from 0.
    if (library.play.SetMatrixOption(block.matrixOption - 1) != 0)
        return fail(2);
    // With gains given, the plane is not asked for and the colour result below uses the block's
    // own values.
    if (block.wbGiven == 0) {
        qllStream* plane = p.plane(&status);
        if (!plane)
            return fail(status ? status : QL_RAW_MISSING);
        if (const int32_t s = qlAwbEvaluate(library, plane, geometry, p.info, p.scrambleKey, p.work, block))
            return fail(s);
    }
    if (library.play.GetColorResult(block.wbGains, p.result) != 0)
        return fail(2);
    // A failed release still returns 2, although the result has been filled by then.
    return qlAwbRelease(library);
}
