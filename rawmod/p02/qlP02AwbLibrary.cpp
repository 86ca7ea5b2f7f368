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
#include "qlP02AwbIntegration.h"
#include "qlP02AwbSettings.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

// The integrated modes are the driver's first seven (no mode for develop code 17), in its order.
constexpr size_t kModes = 7;
constexpr const int* kModeCodes = kAwbModeCodes;
constexpr uint32_t kWorkBytes = uint32_t(sizeof(AwbModeStats) * kModes);

// The shot record's scene and limit levels, the settings record's light code.
constexpr int kShotSceneLevel = 3;
constexpr int kSettingLightCode = 28;

struct State {
    uint32_t made;
    AwbTable table;
    AwbConditions conditions;
    int32_t meanBlack;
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

int32_t SetupGeometry(void* s, const qlDevelopInfo* info, qlAwbGeometry* out)
{
    StateOf(s);
    // The strip's evened rows are written back into the RAW object's own information.
    return qlAwbSetupGeometry(*const_cast<qlDevelopInfo*>(info), out);
}

int32_t SetParameters(void* block, const qlDevelopInfo* info, const int32_t sums[4], const int32_t counts[4], int32_t)
{
    State& s = StateOf(block);
    if (info->wbBlockBytes < kAwbTableWords * 2)
        return 2;
    for (int i = 0; i < kAwbTableWords; ++i)
        s.table.words[size_t(i)] = int16_t(info->wbBlock[2 * i] | info->wbBlock[2 * i + 1] << 8);
    s.conditions.sceneLevel = int16_t(info->shot[kShotSceneLevel]);
    const int16_t lightCode = int16_t(info->cameraSettings[kSettingLightCode]);
    s.conditions.flash = lightCode != 0 ? 1 : 0;
    // Only the 110's own model code keeps the file's light code.
    s.conditions.lightCode = info->codecId == 0x1100000 ? lightCode : 1;
    uint32_t black = 0;
    for (int c = 0; c < 4; ++c)
        black += counts[c] > 0 ? uint32_t(sums[c] / counts[c]) : 0;
    s.meanBlack = int32_t(uint16_t(black) >> 2);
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

// The gains of a mode's zones: their averages less the black level, weighted by the type.
int32_t ZoneGains(const State& s, const AwbModeStats& stats, AwbGains* gains)
{
    std::array<AwbZone, kAwbZones> zones;
    for (int z = 0; z < kAwbZones; ++z) {
        const AwbZoneStats& in = stats.zones[z];
        AwbZone& out = zones[size_t(z)];
        out.count = in.count;
        for (int c = 0; c < 4; ++c) {
            out.sums[c] = in.sums[c];
            out.averages[c] = in.count ? int16_t(int32_t(in.sums[c] / in.count) - s.meanBlack) : 0;
        }
    }
    if (AwbWeightZones(s.table, s.conditions, zones, 0, gains) != 0)
        return 0;
    // No zone with a level: the type's preset, and where the table has none, no correction at all
    // rather than a black picture.
    if (!AwbLevelPreset(s.table, s.conditions, gains) ||
        std::find(gains->g.begin(), gains->g.end(), uint16_t(0)) != gains->g.end())
        gains->g = {1024, 1024, 1024, 1024};
    return 0;
}

int32_t Evaluate(void* block, qllStream*, qlAwbGeometry*, const qlDevelopInfo*, int16_t* wbResult,
                 const uint8_t* body, uint8_t* work)
{
    State& s = StateOf(block);
    qlcDevelopParams p{};
    std::memcpy(reinterpret_cast<uint8_t*>(&p) + QL_PARAMS_BODY_OFFSET, body,
                QL_PARAMS_READ_BYTES - QL_PARAMS_BODY_OFFSET);
    const int32_t setting = p.wbSetting;
    if (wbResult[0] != 0)
        return 0;
    // The click point and the white sample take their own averages, which this library does
    // not evaluate yet.
    if (setting == -1 || setting == 6 || setting == 15 || setting == 16)
        return QL_RAW_UNSUPPORTED;
    size_t mode = kModes;
    for (size_t k = 0; k < kModes; ++k)
        if (kModeCodes[k] == setting)
            mode = k;
    if (mode == kModes)
        return QL_RAW_BAD_SETTING;
    AwbModeStats stats;
    std::memcpy(static_cast<void*>(&stats), work + mode * sizeof(AwbModeStats), sizeof stats);
    AwbGains gains;
    // A flash setting takes the preset of the light code; the others their zones.
    if (s.conditions.type == 6)
        gains = AwbFlashPresetGains(s.table, s.conditions.lightCode);
    else
        ZoneGains(s, stats, &gains);
    const AwbGains applied = AwbCorrectGainLevel(s.table, s.conditions, AwbScaleGainsToMean(gains));
    // The result holds the gains of the filter cell in raster order: channels 1, 0, 3, 2.
    const int32_t out[4] = {applied.g[1], applied.g[0], applied.g[3], applied.g[2]};
    wbResult[0] = 1;
    std::memcpy(wbResult + 1, out, sizeof out);
    return 0;
}

int32_t Release(void* block)
{
    static_cast<State*>(block)->made = 0;
    return 0;
}

}  // namespace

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
    nullptr,  // the colour result is the framework's standard one
    &Release,
    kWorkBytes,
};

}  // namespace p02
