/*
 * Turns a curve record into a lookup table and passes image detail through it, keeping each
 * sample's sign. The step object holds the table and coring level that Prepare sets and Apply
 * reads, so Prepare has to succeed first. Apply then works in place on one plane, with a second
 * plane scaling the coring per pixel.
 */
#include "qlApcGainCurve16.h"

#include "detail/qlApcCurveStep.h"
#include "qlRawModStatus.h"

int32_t qlMakeApcGainCurve16(const qlApcGainCurve* curve, int16_t* table, int32_t count)
{
    const int32_t b1 = 32 * curve->b1, b2 = 32 * curve->b2;
    if (count < b1 || count < b2)
        return QL_RAW_BAD_SETTING;
    int32_t i = 0;
    for (; i < b1; ++i)
        table[i] = int16_t(int16_t((i * curve->s1) / 4) / 4);
    // Starts at 8 * l2 whatever the first segment reached. If b2 <= b1 this loop does nothing and
    // the third segment takes over at b1.
    for (; i < b2; ++i)
        table[i] = int16_t(int16_t(32 * curve->l2 + ((i - b1) * curve->s2) / 4) / 4);
    for (; i < count; ++i)
        table[i] = int16_t(int16_t(32 * curve->l3 + ((i - b2) * curve->s3) / 2048) / 4);
    return 0;
}

int32_t qlApplyApcGainCurve16(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                              const int16_t* table, qlcImgData* source, qlcImgData* destination, qlcImgData* level,
                              int32_t divisor, int16_t coring)
{
    // A divisor of -1, 0 or 1 halves to 0 and is refused below, before it can divide.
    const int32_t d = divisor / 2;
    if (!table || !source || !destination || !level || d == 0)
        return QL_RAW_MISSING;
    constexpr int32_t kLast = QL_APC_CURVE16_ENTRIES - 1;
    for (int32_t l = firstLine; l <= lastLine; ++l) {
        const int32_t* in = source->GetLineData(l);
        const int32_t* g = level->GetLineData(l);
        int32_t* out = destination->GetLineData(l);
        // Lines before the failing one have already been written.
        if (!in || !g || !out)
            return QL_RAW_MISSING;
        for (int32_t x = firstColumn; x <= lastColumn; ++x) {
            const int32_t v = in[x] / d;
            const int64_t k = (int64_t(coring) * g[x]) / 8;
            const bool negative = v < 0;
            // The negative side may reach 16384, one more than the positive; the index clamp below
            // keeps the lookup inside the table.
            const int64_t m = negative ? (v < -kLast - 1 ? kLast + 1 : -int64_t(v)) : (v > kLast ? kLast : v);
            const int64_t i = m - k;
            // With v = -100, coring 16 and level 20, k is 40 and the result is -table[60].
            const int32_t t = table[i < 0 ? 0 : i > kLast ? kLast : i];
            out[x] = negative ? -t : t;
        }
    }
    return 0;
}

int32_t qlApcCurveStep16::Prepare(const qlApcGainCurve& record)
{
    // Later calls keep the first record's table and coring, even if given a different record.
    if (m_table)
        return 0;
    m_coring = record.coring;
    if (!qlAllocTable(m_table, QL_APC_CURVE16_ENTRIES))
        return QL_RAW_NO_MEMORY;
    qlMakeApcGainCurve16(&record, m_table.get(), QL_APC_CURVE16_ENTRIES);
    return 0;
}

int32_t qlApcCurveStep16::Apply(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                                qlcImgData* plane, qlcImgData* level, int32_t divisor, const qlcRawInfo*) const
{
    return qlApplyApcGainCurve16(firstLine, lastLine, firstColumn, lastColumn, m_table.get(), plane, plane, level,
                                 divisor, m_coring);
}

int32_t qlApcCurveStep16::RunOnPlane(const qlcImgProc& stage, const qlApcParamSet*& set, int curveWord, int plane,
                                     int32_t divisor, int32_t first, int32_t last)
{
    return qlRunCurveOnPlane(*this, stage, set, curveWord, plane, divisor, first, last);
}
