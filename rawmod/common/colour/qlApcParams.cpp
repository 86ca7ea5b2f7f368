/*
 * Picks the sharpening parameter set and the two sharpness amounts for a develop, and expands and
 * applies gain curves. Where the profile carries sharpening rules, their functions replace the
 * lookups in the develop table; otherwise sets and amount rows are read there at fixed byte
 * offsets. A curve has to be expanded by qlMakeApcGainCurve before qlApplyApcGainCurve can look
 * details up in it, and the lookup reaches index 65535, so the table applied needs all 65536
 * entries.
 */
#include "colour/qlApcParams.h"

#include <cstdlib>
#include <cstring>

#include "colour/qlApcCurveLine.h"
#include "colour/qlColourStage.h"
#include "qlRawModStatus.h"

namespace {

constexpr int kShootingCodeWord = 16;  // of the camera-settings record
constexpr int kBoostShotWord = 4;      // of the shot record

int32_t shootingCodeOf(const qlcRawInfo* raw)
{
    return raw ? int16_t(raw->info.cameraSettings[kShootingCodeWord]) : 0;
}

// The group of a shooting code: 15 and 16 share group 0, then one group per code up to 19.
int32_t groupOf(int32_t code)
{
    return code <= 16 ? 0 : code - 16;
}

}  // namespace

int32_t qlApcSetIndex(int32_t effect, int32_t sharpness, int32_t shootingCode, bool lowSharpnessSet)
{
    // Code 0 stands for no shooting code and passes; other codes must lie in 15 to 19, which keeps
    // the group within 0 to 3.
    if (shootingCode != 0 && (shootingCode < 15 || shootingCode > 19))
        return -1;
    const bool knownEffect = (effect >= 0 && effect <= 6) || effect == 100;
    // This exit comes before the sharpness check, so effects 6 and 100 get set 0 here even with a
    // sharpness outside 0 to 10.
    if (lowSharpnessSet && shootingCode == 0)
        return knownEffect ? 0 : -1;
    int32_t variant;
    if (effect == 0 || effect == 1 || effect == 2 || effect == 4 || effect == 5)
        variant = 0;
    else if (effect == 3)
        variant = 3;
    else if (effect == 6 || effect == 100) {
        if (sharpness < 0 || sharpness > 10)
            return -1;
        // Sharpness 2 gives variant 2 with lowSharpnessSet and 0 without it; 3 to 7 give 0, and 8
        // to 10 give 1.
        variant = sharpness <= 2 && lowSharpnessSet ? 2 : sharpness <= 7 ? 0 : 1;
    } else
        return -1;
    // Without a shooting code the variant is dropped; working it out has still refused unknown
    // effects and sharpness values.
    if (shootingCode == 0)
        return 0;
    // Four sets per group: code 18 with effect 3 gives 4 x 2 + 3 = 11. The largest result, 4 x 3 +
    // 3 = 15, is the last of the QL_APC_SETS.
    return 4 * groupOf(shootingCode) + variant;
}

namespace {

const qlSharpeningRules* rulesOf(const qlcRawInfo* raw)
{
    return raw && raw->context.profile ? raw->context.profile->sharpening : nullptr;
}

}  // namespace

const qlApcParamSet* qlSelectApcParams(const qlcRawInfo* raw)
{
    if (!raw)
        return nullptr;
    if (const qlSharpeningRules* rules = rulesOf(raw))
        return rules->selectSet(raw);
    const qlcDevelopParams block = qlBodyOf(raw);
    const int32_t k =
        qlApcSetIndex(block.effect, block.sharpness, shootingCodeOf(raw), qlSwitchesOf(raw).apcSetForLowSharpness);
    if (k < 0)
        return nullptr;
    const auto* table = reinterpret_cast<const uint8_t*>(raw->context.developTable);
    // The offset is in bytes: set 11 starts at 74 + 11 x 184 = 2098. The result points into the
    // develop table itself, so it must not outlive that table.
    return reinterpret_cast<const qlApcParamSet*>(table + QL_APC_FIRST_SET + k * QL_APC_SET_BYTES);
}

int32_t qlMakeApcGainCurve(const qlApcGainCurve* curve, int32_t* table, int32_t count)
{
    // Breaks are stored in units of 128 entries, so b1 = 2 ends the first segment before entry
    // 256. Both are checked before anything is written.
    const int32_t f1 = 128 * curve->b1, f2 = 128 * curve->b2;
    if (count < f1 || count < f2)
        return QL_RAW_BAD_SETTING;
    int32_t i = 0;
    // The first segment starts at zero: with s1 = 64, entry 100 is (100 x 64 / 8) >> 2 = 200. The
    // later segments start from their own levels l2 and l3, not from where the previous one ended,
    // and the last slope is divided by 4096 instead of 8. If f2 is not above f1, the middle
    // segment is empty.
    for (; i < f1; ++i)
        table[i] = int32_t(((int64_t(i) * curve->s1) / 8) >> 2);
    for (; i < f2; ++i)
        table[i] = int32_t((128 * curve->l2 + (int64_t(i - f1) * curve->s2) / 8) >> 2);
    for (; i < count; ++i)
        table[i] = int32_t((128 * curve->l3 + (int64_t(i - f2) * curve->s3) / 4096) >> 2);
    return 0;
}

int32_t qlApplyApcGainCurve(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                            const int32_t* table, qlcImgData* source, qlcImgData* destination, qlcImgData* level,
                            int32_t divisor, int16_t coring, const qlcRawInfo* raw)
{
    const int32_t p = qlBodyOf(raw).exposure;
    if (!qlBrightnessInRange(p))
        return QL_RAW_BAD_SETTING;
    if (!table || !source || !destination || !level || divisor == 0)
        return QL_RAW_MISSING;
    // The division goes toward zero, so exposures from -31 to 31 all give q = 0 and m = 32. At 64,
    // m is 128 while the detail scale stays at 64: above that point only the coring term keeps
    // growing.
    const int32_t q = p / 32;
    const int32_t m = 1 << (q + 5);
    const qlApcCurveLine line{table, p >= 32 ? 64 : m, divisor, m, coring, qlSwitchesOf(raw).coringFromProduct};
    for (int32_t l = firstLine; l <= lastLine; ++l) {
        const int32_t* d = source->GetLineData(l);
        const int32_t* v = level->GetLineData(l);
        int32_t* out = destination->GetLineData(l);
        // A missing line ends the work with the earlier lines already written.
        if (!d || !v || !out)
            return QL_RAW_MISSING;
        qlApcCurveLineApply(line, d, v, out, firstColumn, lastColumn);
    }
    return 0;
}

int32_t qlSharpnessAmountOf(const qlSharpnessAmountRow rows[QL_AMOUNT_ROWS], int32_t sharpness, int32_t shootingCode,
                            int32_t scale, int32_t* first, int32_t* second, bool asTabulated)
{
    // Guards the row index, as there is one row for each sharpness from 0 to 10.
    if (sharpness < 0 || sharpness > 10)
        return QL_RAW_BAD_SETTING;
    return qlSharpnessAmountOfRow(rows[sharpness], sharpness, shootingCode, scale, first, second, asTabulated);
}

int32_t qlSharpnessAmountOfRow(qlSharpnessAmountRow row, int32_t sharpness, int32_t shootingCode, int32_t scale,
                               int32_t* first, int32_t* second, bool asTabulated)
{
    // This case ignores both scale and shooting code, so it succeeds even with a code the next
    // check would refuse.
    if (asTabulated && sharpness == 0) {
        *first = row.full1;
        *second = row.full2;
        return 0;
    }
    if (scale >= 1024) {
        // From scale 1024 up a shooting code is required, and 0 is refused too. Code 18 (group 2)
        // moves full1 by -32, half1 by -8 and both second amounts by +20; the quarter and eighth
        // amounts stay as tabulated.
        if (shootingCode < 15 || shootingCode > 19)
            return QL_RAW_BAD_SETTING;
        const int32_t g = groupOf(shootingCode);
        row.full1 = int16_t(row.full1 - 16 * g);
        row.full2 = int16_t(row.full2 + 10 * g);
        row.half1 = int16_t(row.half1 - 4 * g);
        row.half2 = int16_t(row.half2 + 10 * g);
    }
    // Done before the interpolation, so scales between 2048 and 4096 also run toward the raised
    // value.
    if (row.full1 < 0 && !asTabulated)
        row.full1 = 0;
    // Between two tabulated scales the amount runs linearly; each quotient is cut to 16 bits.
    const auto between = [](int16_t low, int16_t high, int32_t over, int32_t span) {
        // With low 10, high 30 and scale 3072 this gives 10 + 20 x 1024 / 2048 = 20.
        return int32_t(low) + int16_t((int32_t(high - low) * over) / span);
    };
    if (scale >= 4096) {
        *first = row.full1;
        *second = row.full2;
        // These fixed values replace the first amount worked out from the row; the second amount
        // stays.
        if (shootingCode == 19 && sharpness == 1)
            *first = asTabulated ? 8 : 5;
        else if (shootingCode == 19 && sharpness == 2 && !asTabulated)
            *first = 10;
    } else if (scale >= 2048) {
        *first = between(row.half1, row.full1, scale - 2048, 2048);
        *second = between(row.half2, row.full2, scale - 2048, 2048);
    } else if (scale >= 1024) {
        *first = between(row.quarter1, row.half1, scale - 1024, 1024);
        *second = between(row.quarter2, row.half2, scale - 1024, 1024);
    } else if (scale >= 512) {
        *first = between(row.eighth1, row.quarter1, scale - 512, 512);
        *second = between(row.eighth2, row.quarter2, scale - 512, 512);
    } else {
        *first = int16_t((scale * row.eighth1) / 512);
        *second = int16_t((scale * row.eighth2) / 512);
    }
    return 0;
}

int32_t qlGetSharpnessAmount(int32_t* first, int32_t* second, const qlcRawInfo* raw)
{
    if (!raw)
        return QL_RAW_BAD_SETTING;
    if (const qlSharpeningRules* rules = rulesOf(raw))
        return rules->amount(first, second, raw);
    qlSharpnessAmountRow rows[QL_AMOUNT_ROWS];
    // Copying the 11 x 16 = 176 bytes gives properly typed rows without casting a pointer into the
    // byte table.
    std::memcpy(rows, reinterpret_cast<const uint8_t*>(raw->context.developTable) + QL_FIRST_AMOUNT_ROW, sizeof rows);
    return qlSharpnessAmountOf(rows, qlBodyOf(raw).sharpness, shootingCodeOf(raw), qlRequestOf(raw).scale, first,
                               second, qlSwitchesOf(raw).sharpnessAmountAsTabulated);
}

int32_t qlTableSharpnessAmount(int32_t* first, int32_t* second, const qlcRawInfo* raw)
{
    const qlSharpeningRules* rules = rulesOf(raw);
    // Success is returned with neither amount written, so the caller must set both beforehand.
    if (rules && rules->amountBelowFullScaleOnly && qlRequestOf(raw).scale >= 4096)
        return 0;
    return qlGetSharpnessAmount(first, second, raw);
}

int32_t qlDetailAmountBoost(const qlcRawInfo* raw)
{
    if (!raw || !qlSwitchesOf(raw).detailAmountBoostedByShot)
        return 0;
    // The boost applies only at full scale or above and with a non-zero sharpness.
    if (qlRequestOf(raw).scale < 4096 || qlBodyOf(raw).sharpness == 0)
        return 0;
    const int32_t code = int16_t(raw->info.shot[kBoostShotWord]);
    return code == 192 ? 32 : code >= 181 && code <= 191 ? 8 : 0;
}
