#include "qlP02AwbLibrary.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "awb/qlAwbDriver.h"
#include "awb/qlAwbIntegration.h"
#include "awb/qlAwbRecords.h"
#include "develop/qlDevelopRequest.h"
#include "qlP02AwbGains.h"
#include "qlP02AwbColour.h"
#include "qlP02AwbIntegration.h"
#include "qlP02AwbSequencer.h"
#include "qlP02AwbSettings.h"
#include "qlP02WhiteSample.h"
#include "qlRawModStatus.h"
#include "bytes/qlByteOrder.h"

namespace p02 {

namespace {

// The integrated modes are the driver's first seven (no mode for develop code 17), in its order.
constexpr size_t kModes = 7;
constexpr const int* kModeCodes = kAwbModeCodes;
constexpr uint32_t kWorkBytes = uint32_t(sizeof(AwbModeStats) * kModes);

// The shot record's scene and limit levels, the settings record's light code, the click point
// in the parameter body.
constexpr int kShotSceneLevel = 3;
constexpr int kShotLimitLevel = 5;
constexpr int kSettingLightCode = 28;
constexpr int kBodyClickPoint = 26;
constexpr int16_t kModel110 = 0x110;

struct State {
    uint32_t made;
    AwbTable table;
    AwbConditions conditions;
    uint16_t black[4];
    AwbEvaluation evaluation;
};
constexpr uint32_t kMade = 0x50304157;

State& StateOf(void* block)
{
    State* s = static_cast<State*>(block);
    if (s->made != kMade) {
        new (s) State{};
        s->made = kMade;
    }
    return *s;
}

// The light-source type of a library code, through the shooting mode it stands for.
uint8_t TypeOfLibraryCode(int code)
{
    switch (code) {
    case 1: case 2: case 3: case 4: return uint8_t(code);
    case 5: return 6;  // flash
    case 6: return 7;  // custom
    case 7: return 5;
    default: return 0;
    }
}

// The library code of a develop setting; -1 for a setting that takes none, -2 for one unknown.
int LibraryCodeOf(int32_t setting)
{
    if (setting >= 0 && setting <= 5)
        return setting;
    switch (setting) {
    case -1: return 3;
    case 6: case 15: case 16: return 6;
    case 14: return 7;
    case 9: return -1;
    default: return -2;
    }
}

// The library code each integrated mode is programmed with.
int IntegrationCodeOf(int32_t modeCode)
{
    switch (modeCode) {
    case 1: case 2: case 3: case 5: return 3;
    case 4: case 14: return 4;
    default: return 0;
    }
}

// The shares of the ambient light and of the flash in 1/1024 from their two amounts. Amounts that
// cancel each other count as ambient light alone, as no amounts do.
void PutFlashMix(AwbConditions& c, int16_t flash, int16_t ambient)
{
    const int32_t both = int32_t(flash) + ambient;
    if ((flash == 0 && ambient == 0) || both == 0) {
        c.ambientShare = 1024;
        c.flashShare = 0;
        return;
    }
    c.ambientShare = int16_t(int32_t(ambient) * 1024 / both);
    c.flashShare = int16_t(1024 - c.ambientShare);
}

int32_t SetupGeometry(void* s, const qlDevelopInfo* info, qlAwbGeometry* out)
{
    StateOf(s);
    // The strip's evened rows are written back into the RAW object's own information.
    if (const int32_t st = qlAwbSetupGeometry(*const_cast<qlDevelopInfo*>(info), out))
        return st;
    // These cameras' strip ends on its last column as well, so the black level is measured over
    // all of it; its rows the framework already takes from the first to the last.
    if (out->obLeft + out->obWidth < out->width)
        out->obWidth = uint16_t(out->obWidth + 1);
    return 0;
}

int32_t SetParameters(void* block, const qlDevelopInfo* info, const int32_t sums[4], const int32_t counts[4], int32_t)
{
    State& s = StateOf(block);
    if (info->wbBlockBytes < kAwbTableWords * 2)
        return 2;
    for (int i = 0; i < kAwbTableWords; ++i)
        s.table.words[size_t(i)] = int16_t(qlLoadLE16(info->wbBlock + 2 * i));
    s.conditions = AwbConditionsOf(*info);
    // Every channel's black level is its sum over the count of channel 1, as the library takes it.
    for (int c = 0; c < 4; ++c)
        s.black[c] = counts[1] > 0 ? uint16_t(sums[c] / counts[1]) : 0;
    return 0;
}

int32_t IntegrateBlocks(void* block, qlAwbGeometry* g, const qlDevelopInfo*, qllStream* plane, const int32_t*,
                        const int32_t*, int32_t, uint8_t* work)
{
    State& s = StateOf(block);
    AwbIntegSettings settings[kModes];
    for (size_t k = 0; k < kModes; ++k) {
        AwbConditions c = s.conditions;
        c.type = TypeOfLibraryCode(IntegrationCodeOf(kModeCodes[k]));
        settings[k] = AwbSettingsFor(s.table, c);
    }
    std::unique_ptr<AwbModeStats[]> stats(new (std::nothrow) AwbModeStats[kModes]);
    if (!stats)
        return QL_RAW_NO_MEMORY;
    const int32_t st = AwbIntegratePlane(plane, g->width, g->height, settings, stats.get(), kModes);
    std::memcpy(work, static_cast<const void*>(stats.get()), kWorkBytes);
    return st;
}

int32_t SetWbMode(void* block, int32_t setting)
{
    State& s = StateOf(block);
    const int code = LibraryCodeOf(setting);
    if (code == -2)
        return QL_RAW_BAD_SETTING;
    if (code >= 0)
        s.conditions.type = TypeOfLibraryCode(code);
    return 0;
}

int32_t SetMatrixOption(void*, int32_t) { return 0; }

// The gains of four averages that balance them to their mean; the type-1 preset when one of them
// is 0.
AwbGains AverageGains(const AwbTable& t, const int32_t sums[4], const int32_t counts[4])
{
    uint16_t a[4];
    for (int i = 0; i < 4; ++i)
        a[i] = counts[0] > 0 ? uint16_t(sums[i] / counts[0]) : 0;
    AwbGains g;
    if (std::find(a, a + 4, uint16_t(0)) != a + 4) {
        AwbConditions typeOne;
        typeOne.type = 1;
        AwbLevelPreset(t, typeOne, &g);
        return g;
    }
    const int32_t m = int16_t(a[0] + a[1] + a[2] + a[3]) / 4 * 1024;
    for (size_t i = 0; i < 4; ++i)
        g.g[i] = uint16_t(m / a[i]);
    return g;
}

// The gains as the library hands them over once applied: at a mean of 1280 and corrected by
// their level to the preset.
AwbGains Applied(const State& s, const AwbGains& g)
{
    return AwbCorrectGainLevel(s.table, s.conditions, AwbScaleGainsToMean(g));
}

// The driver's copies of a mode's statistics: block by block the channel sums and the count of
// channel 0, zone by zone their sums and counts.
AwbDriverInput DriverInputOf(const State& s, const AwbModeStats& stats)
{
    AwbDriverInput in;
    for (int b = 0; b < 64; ++b) {
        uint32_t* row = in.sums.blocks[b / 8];
        for (int c = 0; c < 4; ++c)
            row[4 * (b % 8) + c] = stats.blocks[b].sums[c];
        row[32 + b % 8] = stats.blocks[b].counts[0];
    }
    for (int z = 0; z < kAwbZones; ++z) {
        for (int c = 0; c < 4; ++c)
            in.sums.zones[4 * z + c] = stats.zones[z].sums[c];
        in.sums.zones[32 + z] = stats.zones[z].count;
    }
    std::copy(s.black, s.black + 4, in.black);
    return in;
}

int32_t ZoneGains(State& s, const uint8_t* work, int32_t setting, AwbGains* gains)
{
    size_t mode = kModes;
    for (size_t k = 0; k < kModes && mode == kModes; ++k)
        if (kModeCodes[k] == setting)
            mode = k;
    if (mode == kModes)
        return QL_RAW_BAD_SETTING;
    AwbModeStats stats;
    std::memcpy(static_cast<void*>(&stats), work + mode * sizeof(AwbModeStats), sizeof stats);
    if (const int32_t st = s.evaluation.Run(s.table, s.conditions, DriverInputOf(s, stats)))
        return st;
    *gains = Applied(s, s.evaluation.finalGains);
    // A table without presets can leave a zero gain: no correction rather than a black picture.
    if (std::find(gains->g.begin(), gains->g.end(), uint16_t(0)) != gains->g.end())
        gains->g = {1024, 1024, 1024, 1024};
    return 0;
}

int32_t Evaluate(void* block, qllStream* plane, qlAwbGeometry* geometry, const qlDevelopInfo* info,
                 int16_t* wbResult, const uint8_t* body, uint8_t* work)
{
    State& s = StateOf(block);
    qlcDevelopParams p{};
    std::memcpy(reinterpret_cast<uint8_t*>(&p) + QL_PARAMS_BODY_OFFSET, body,
                QL_PARAMS_READ_BYTES - QL_PARAMS_BODY_OFFSET);
    const int32_t setting = p.wbSetting;
    if (wbResult[0] != 0)
        return 0;
    AwbGains gains;
    int32_t sums[4] = {}, counts[4] = {};
    if (setting == -1) {
        int32_t point = 0;
        std::memcpy(&point, body + kBodyClickPoint, sizeof point);
        if (const int32_t st = qlAwbIntegrateSpot(plane, sums, counts, *geometry, point))
            return st;
        // A click's gains come back as the averages give them, not applied.
        gains = AverageGains(s.table, sums, counts);
    } else if (setting == 6 || setting == 15 || setting == 16) {
        if (const int32_t st = qlAwbIntegrateWhiteSample(sums, counts, reinterpret_cast<const uint8_t*>(info->r1030)))
            return st;
        gains = Applied(s, AverageGains(s.table, sums, counts));
    } else if (const int32_t st = ZoneGains(s, work, setting, &gains)) {
        return st;
    }
    // The result holds the gains of the filter cell in raster order: channels 1, 0, 3, 2.
    const int32_t out[4] = {gains.g[1], gains.g[0], gains.g[3], gains.g[2]};
    wbResult[0] = 1;
    std::memcpy(wbResult + 1, out, sizeof out);
    return 0;
}

int32_t ColourResult(void* block, const int32_t gains[4], int16_t result[29])
{
    const State& s = StateOf(block);
    AwbColourResult(s.table, s.conditions, gains, result);
    return 0;
}

int32_t Release(void* block)
{
    static_cast<State*>(block)->made = 0;
    return 0;
}

}  // namespace

AwbConditions AwbConditionsOf(const qlDevelopInfo& info)
{
    AwbConditions c;
    c.sceneLevel = int16_t(info.shot[kShotSceneLevel]);
    c.limitLevel = int16_t(info.shot[kShotLimitLevel]);
    const int16_t lightCode = int16_t(info.cameraSettings[kSettingLightCode]);
    const int16_t flash = int16_t(info.r1028[1]), ambient = int16_t(info.r1028[0]);
    // A flash that fired or a light code of a flash makes a flash shot.
    c.flash = flash != 0 || lightCode != 0 ? 1 : 0;
    // Only the model code of the 110 keeps the file's light code.
    c.lightCode = info.awbReference == kModel110 ? lightCode : 1;
    PutFlashMix(c, flash, ambient);
    return c;
}

const qlWhiteBalanceLibrary kAwbLibrary = {
    uint32_t(sizeof(State)),
    &SetupGeometry,
    &awbdriver::MeasureBlackLevel,
    &SetParameters,
    &IntegrateBlocks,
    &awbdriver::SubtractBlackLevel,
    &SetWbMode,
    &SetMatrixOption,
    &Evaluate,
    &ColourResult,
    &Release,
    kWorkBytes,
};

}  // namespace p02
