#include "qlEC223Settings.h"

#include <algorithm>
#include <cstring>

#include "qlRawModStatus.h"

namespace ec223 {

namespace {

// The colour-effect code at capture (block 0x1D word 2) as this module's colour effect; -1 for
// the codes it does not know.
int32_t effectAtCapture(uint16_t code)
{
    switch (code) {
    case 0: return 0;
    case 1: return 7;
    case 2: return 8;
    case 3: return 9;
    case 4: return 10;
    case 5: return 11;
    case 6: return 12;
    case 9: return 15;
    case 12: return 1;
    case 13: return 2;
    case 14: return 4;
    case 15: return 5;
    default: return -1;
    }
}

bool isStep(int16_t v)
{
    return v >= -2 && v <= 2;
}

int32_t takeSettingsAtCapture(const qlVK2developInfo& info, qlEC223UserParams& u)
{
    std::memset(&u, 0, sizeof u);
    u.wbMode = info.shotInfo[7];
    u.plainDevelop = 0;
    const int32_t effect = effectAtCapture(info.block1D[2]);
    if (effect < 0)
        return QL_RAW_UNSUPPORTED;
    u.colourEffect = effect;
    const auto step = [&info](int word) { return int16_t(info.cameraSettings[word]); };
    for (int word : {15, 14, 13})
        if (!isStep(step(word)))
            return QL_RAW_BAD_SETTING;
    u.levelC = step(15) + 5;
    u.stepB = step(14);
    u.stepA = step(13);
    u.word62 = 1;
    u.word2 = 0;
    u.word54 = 0;
    return 0;
}

}  // namespace

int32_t qlMapDevelopSettings(const uint8_t* block, const qlVK2developInfo& info, int32_t developKind,
                             qlEC223UserParams* user)
{
    qlEC223UserParams& u = *user;
    uint16_t valuesGiven;
    std::memcpy(&valuesGiven, block + QL_EC223_VALUES_GIVEN_OFFSET, 2);
    if (valuesGiven == 0)
        if (const int32_t s = takeSettingsAtCapture(info, u))
            return s;
    if (u.wbResult.wbDone != 1)
        u.wbResult = qlWbResult{};
    if (developKind == 3)
        u.plainDevelop = 0;
    // The monochrome effects develop from the first preset, computed afresh each time.
    if (u.colourEffect == 4 || u.colourEffect == 5) {
        u.wbMode = 0;
        u.wbResult.wbDone = 0;
    }
    switch (u.colourEffect) {
    case 0: case 1: case 2: case 4: case 5: case 7: case 9: case 10: case 11: case 12:
        u.levelC = 5;
        break;
    case 8:
        u.levelC = 4;
        break;
    case 15:
        break;
    default:
        return QL_RAW_BAD_SETTING;
    }
    if (u.plainDevelop == 1) {
        u.exposure = 0;
    } else if (u.exposure != 0) {
        const double scaled = u.exposure * 3.2;
        const double rounded = scaled > 0 ? scaled + 0.5 : scaled - 0.5;
        // The stage refuses what lies outside -64 ... 64; far beyond it the value only has to stay
        // a value.
        u.exposure = int32_t(std::clamp(rounded, double(INT32_MIN), double(INT32_MAX)));
    }
    if (u.wbMode == 6)
        u.wbMode = info.shotInfo[7];
    return 0;
}

}  // namespace ec223
