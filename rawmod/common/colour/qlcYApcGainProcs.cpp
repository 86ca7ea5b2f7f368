/*
 * Joins the detail signals of earlier stages and scales them with the help of two gain tables.
 * ApplyGain makes the positive and the negative table on its first run, both through
 * BuildGainTable but from different records of the selected parameter set, and then passes the
 * work line by line to qlApcGainLineApply. The brightness that steers the gain is plane 2 of the
 * kind 34 input, the linear luminance of the mixing stage. Results go to planes 1 and 2.
 */
#include "colour/qlcYApcGainProcs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "colour/qlApcGainLine.h"
#include "module/qlcRawInfo.h"
#include "qlRawModProfile.h"
#include "qlRawModStatus.h"

namespace {

enum : int32_t { kHAPC = 19, kRAPC = 20, kAAPC = 21, kVAPC = 23, kMix = 34 };
constexpr int kAmountOffsets = 5754;   // byte offset, one word every 4 bytes by shot word 10
constexpr int kShotAmountWord = 10;
constexpr int kShotBonusWord = 4;

}  // namespace

qlcYApcGainProcs::qlcYApcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option)
    : qlcImgProc(name, 1, layout, sampleSize, 3), m_option(option)
{
    m_kind = kKind;
}

int32_t qlcYApcGainProcs::BuildGainTable(qlTable<uint16_t>& table, const qlApcParamSet* set, int recordWord)
{
    if (!set)
        return QL_RAW_BAD_SETTING;
    const qlRawModCodec* codec = qlCodecOf(*m_raw->context.profile, m_raw->info.codecId);
    if (!codec)
        return QL_RAW_UNSUPPORTED;
    const qlCodecSwitches& switches = codec->switches;
    const int32_t shotAmount = m_raw->info.shot[kShotAmountWord];
    // The shot amount later selects a table word, so codecs with this check accept only 0 ... 8,
    // which is bytes 5754 to 5786.
    if (switches.shotAmountChecked && (shotAmount < 0 || shotAmount > 8))
        return QL_RAW_BAD_SETTING;
    const qlSharpeningRules* rules = m_raw->context.profile->sharpening;
    int32_t moduleOffset = 0;
    if (rules && rules->amountOffset)
        if (const int32_t s = rules->amountOffset(m_raw, &moduleOffset))
            return s;
    qlBrightnessGainRecord record;
    std::memcpy(&record, set->words + recordWord, sizeof record);
    int32_t amount = 256;
    int32_t status = 0;
    // A record with fixedAmount 1 keeps the amount at 256, whatever the sharpness settings, the
    // module or the shot would add.
    if (record.fixedAmount != 1) {
        amount = record.initialAmount;
        int32_t second = 0;
        // This status is held back: the table is still filled with the amount reached, and the
        // status is returned at the end unless the filling itself fails.
        status = qlTableSharpnessAmount(&amount, &second, m_raw);
        amount += qlDetailAmountBoost(m_raw) + moduleOffset;
        if (qlRequestOf(m_raw).scale >= 4096 && switches.shotAmountAdded) {
            // Shot amount 3 reads the word at byte 5766. If that word is 8 and the bonus applies,
            // the amount grows by 24.
            const int32_t offset = qlTableWordAt(m_raw, kAmountOffsets + 4 * shotAmount);
            const int32_t bonus = switches.shotBonusAdded && m_raw->info.shot[kShotBonusWord] == 192 ? 16 : 0;
            amount += offset + bonus;
        }
    }
    if (const int32_t s = qlFillBrightnessGainTable(record, amount, table.get()))
        return s;
    return status;
}

int32_t qlcYApcGainProcs::MakePosGainTable()
{
    if (!qlAllocTable(m_pos, QL_BRIGHTNESS_GAIN_ENTRIES))
        return QL_RAW_NO_MEMORY;
    return BuildGainTable(m_pos, qlSelectApcParams(m_raw), QL_APC_FIRST_GAIN);
}

int32_t qlcYApcGainProcs::MakeNegGainTable()
{
    if (!qlAllocTable(m_neg, QL_BRIGHTNESS_GAIN_ENTRIES))
        return QL_RAW_NO_MEMORY;
    // The set is looked up once and only pointed to; this class neither owns nor frees it.
    if (!m_set)
        m_set = qlSelectApcParams(m_raw);
    return BuildGainTable(m_neg, m_set, QL_APC_SECOND_GAIN);
}

int32_t qlcYApcGainProcs::ProcessLines(int32_t first, int32_t last)
{
    // With skip set the call succeeds without building the tables or writing planes 1 and 2.
    if (qlBodyOf(m_raw).skip != 0)
        return 0;
    return ApplyGain(first, last);
}

int32_t qlcYApcGainProcs::ApplyGain(int32_t first, int32_t last)
{
    if (!m_raw)
        return QL_RAW_MISSING;
    if (!m_pos)
        if (const int32_t s = MakePosGainTable())
            return s;
    if (!m_neg)
        if (const int32_t s = MakeNegGainTable())
            return s;
    const int32_t p = qlBodyOf(m_raw).exposure;
    if (!qlBrightnessInRange(p))
        return QL_RAW_BAD_SETTING;
    const double f = qlBrightnessUpToTwo(p);
    qlcImgProc* h = qlLastInputOfKind(*this, kHAPC);
    qlcImgProc* rd = qlLastInputOfKind(*this, kRAPC);
    qlcImgProc* a = qlLastInputOfKind(*this, kAAPC);
    qlcImgProc* v = qlLastInputOfKind(*this, kVAPC);
    qlcImgProc* mix = qlLastInputOfKind(*this, kMix);
    // The switch only excuses a missing A-filter input; one that is present is still used. The
    // line of zeros has right + 1 entries because columns are counted from 0, not from the left
    // edge.
    const bool withoutA = qlSwitchesOf(m_raw).withoutAFilterDetail;
    if (!h || !rd || (!a && !withoutA) || !v || !mix)
        return QL_RAW_BAD_SETTING;
    // Without the A-filter detail its term is zero: the line of zeros stands in for it.
    const std::vector<int32_t> noDetail(withoutA && !a ? size_t(m_layout.right) + 1 : 0, 0);
    const int32_t L = m_layout.left, R = m_layout.right;
    const bool wholeInside = qlSwitchesOf(m_raw).sharpeningSumWholeInside;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t *h0 = h->GetLineData(l, 0), *h1 = h->GetLineData(l, 1), *rl = rd->GetLineData(l, 0),
                      *al = a ? a->GetLineData(l, 0) : noDetail.data(), *vl = v->GetLineData(l, 0), *y = mix->GetLineData(l, 2);
        int32_t* gained = GetLineData(l, 1);
        int32_t* combined = GetLineData(l, 2);
        // A missing line ends the run here, when the lines before it have already been written.
        if (!h0 || !h1 || !rl || !al || !vl || !y || !gained || !combined)
            return QL_RAW_MISSING;
        qlApcGainLineApply({h0, h1, rl, al, vl, y, gained, combined, m_pos.get(), m_neg.get(), f, wholeInside}, L, R);
    }
    return 0;
}
