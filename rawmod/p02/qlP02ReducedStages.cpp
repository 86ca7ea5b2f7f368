/*
 * Samples four colour planes down to one R, G and B per output column, balances samples by their
 * gains, and makes the brightness gain table and the sharpening signal. The decimator fills three
 * caches; the sharpening stage has a Laplacian formed from the white-balance stage's green plane
 * and shapes it in place through a response table. That table is built from the file's tuning on
 * first use and kept as long as the object, so a changed sharpness does not reach an object that
 * has it.
 */
#include "qlP02ReducedStages.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "detail/qlDetailStage.h"
#include "detail/qlLuminanceDetail.h"
#include "qlP02Samplers.h"
#include "qlP02TarnGainTable.h"
#include "qlP02Tuning.h"
#include "module/qlcRawInfo.h"

namespace p02 {

namespace {

constexpr int32_t kPedestal = 512;
constexpr int32_t kPreInterpolationKind = 44;
constexpr int kGreenPlane = 4;
constexpr int32_t kLaplacianScale = 8;
constexpr int32_t kCurveDivisor = 2;
// The curve of sharpness s lies at 250 + 114 x s in the tuning.
constexpr int32_t kCurveBase = 250;
constexpr int32_t kCurveStep = 114;

// Slope codes 3 and above 11 give no slope; segments 1 and 2 count in 1/32, segment 3 in 1/16384.
double slopeOf(int16_t code, double unit)
{
    static constexpr int kSlopes[12] = {3, 4, 5, 0, 6, 8, 10, 12, 14, 16, 20, 24};
    return code >= 0 && code < 12 ? kSlopes[code] / unit : 0.0;
}

// The level is the line's value at entry 0, not at the segment's break, because i counts from the
// table's start. With slope 6/32, level 2 and i = 100 the result is (18.75 + 2) x 8 = 166.
int16_t curveValue(int32_t i, double slope, int16_t level)
{
    const double v = (i * slope + level) * 8;
    // Only the low 16 bits are kept, and a negative reading becomes 0: 40000 reads as -25536 and
    // gives 0, while 70000 gives 4464.
    const auto stored = int16_t(uint16_t(int64_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX))) & 0xFFFF));
    return stored < 0 ? 0 : stored;
}

}  // namespace

int32_t qlcPreMabikiProcs::ProcessLines(int32_t first, int32_t last)
{
    const int32_t S = Scale();
    const int32_t block = qlSamplerBlock(S);
    if (block == 0 || qlBypassed(m_raw))
        return ::qlcPreMabikiProcs::ProcessLines(first, last);
    qlcImgProc* in = FindInput(kPreInterpolationKind);
    // A scale of 0 or less takes block 8 above, so it must be refused before S becomes a divisor.
    if (!in || S <= 0)
        return QL_RAW_BAD_SETTING;
    qlcPlaneCash* caches[3] = {GetCashData0(), GetCashData1(), GetCashData3()};
    if (!caches[0] || !caches[1] || !caches[2])
        return QL_RAW_MISSING;
    const int32_t L = m_layout.left;
    const int32_t inputWidth = in->Layout().width;
    const bool reduced = m_raw && m_raw->request && m_raw->request->kind == 1;
    // The reduced kind scales the area's left edge up to source columns: left 8 at scale 1024
    // starts at 8 x 4096 / 1024 = 32.
    const int32_t origin = reduced ? int32_t(int64_t(L) * 4096 / S) : (m_raw ? m_raw->info.sensor.left : 0);
    const int32_t areaFirst = m_raw ? m_raw->info.sensor.left : 0;
    const int32_t areaLast = m_raw ? m_raw->info.sensor.right : inputWidth - 1;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* rows[4][8] = {};
        for (int p = 0; p < 4; ++p)
            for (int32_t k = 0; k < block; ++k)
                if (!(rows[p][k] = in->GetLineData(l + k, p)))
                    return QL_RAW_MISSING;
        uint16_t* out[3] = {caches[0]->GetLine(l), caches[1]->GetLine(l), caches[2]->GetLine(l)};
        if (!out[0] || !out[1] || !out[2])
            return QL_RAW_MISSING;
        for (int32_t i = L; i <= m_layout.right; ++i) {
            const int32_t x = qlSamplerColumn(i, L, S, origin, areaFirst, areaLast);
            // The clamp in qlSamplerColumn holds only the block's first column; its last may still
            // pass the end of the input row.
            if (x < 0 || x + block > inputWidth)
                return QL_RAW_BAD_SETTING;
            uint16_t v[3];
            qlSampleBlock(block, rows, x, v);
            for (int c = 0; c < 3; ++c)
                out[c][i] = v[c];
        }
    }
    return 0;
}

int32_t qlcPreWB_MakeRGBGOGProcs::Balanced(uint16_t sample, int32_t gain, double factor)
{
    // Multiplying unsigned keeps an overflow defined: for sample 65535 a gain of 32768 still fits,
    // while 32769 turns the product negative. Gain 256 with factor 1.0 takes sample 1000 to 1512.
    const auto product = int32_t(uint32_t(sample) * uint32_t(gain));
    const double v = double(product) * factor / 256 + kPedestal;
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

int32_t qlcPreWB_MakeRGBGOGProcs::Balance(uint16_t sample, int32_t gain, double factor) const
{
    return Balanced(sample, gain, factor);
}

const qlApcParamSet* qlcPreY2BC_BcGainProcs::SelectSet() const
{
    return qlSelectApcParamsTarn(m_raw);
}

int32_t qlcPreY2BC_BcGainProcs::MakeGainTable(int16_t* table, const qlBrightnessGainCurve& record) const
{
    int32_t amount = record.defaultAmount;
    const int32_t status = qlGetSharpnessAmountTarn(m_raw, &amount);
    // The table is filled even when the lookup gives a status, which still goes back to the
    // caller.
    qlFillBrightnessGainTable(table, record, amount);
    return status;
}

qlcPreAPCProcs::qlcPreAPCProcs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 3, layout, sampleSize, 3)
{
    m_kind = kKind;
}

int32_t qlcPreAPCProcs::MakeResponseTable(const qlPreApcCurve& curve, int16_t* table)
{
    // Breaks outside the table end the passes at its edges: no pass writes outside it.
    const int32_t a = std::clamp(int32_t(curve.break1) * 4, -1, kTableEntries - 1);
    const int32_t b = std::clamp(int32_t(curve.break2) * 4, 0, kTableEntries);
    const double s1 = slopeOf(curve.slope[0], 32), s2 = slopeOf(curve.slope[1], 32), s3 = slopeOf(curve.slope[2], 16384);
    // Each later pass overwrites the entry it shares with the one before, so their order matters:
    // breaks 10 and 100 leave entries 0 to 39 to the first slope, 40 to 399 to the second and 400
    // to 8191 to the third. When break1 exceeds break2 the middle pass is skipped and the third
    // takes over from break2 on.
    for (int32_t i = 0; i <= a; ++i)
        table[i] = curveValue(i, s1, curve.level[0]);
    if (int32_t(curve.break1) * 4 <= int32_t(curve.break2) * 4)
        for (int32_t i = std::max(a, 0); i <= std::min(b, kTableEntries - 1); ++i)
            table[i] = curveValue(i, s2, curve.level[1]);
    for (int32_t i = b; i < kTableEntries; ++i)
        table[i] = curveValue(i, s3, curve.level[2]);
    return 0;
}

int32_t qlcPreAPCProcs::ApplyResponseTable(int32_t firstLine, int32_t lastLine, int32_t firstColumn,
                                           int32_t lastColumn, const int16_t* table, qlcImgData* source,
                                           qlcImgData* destination, int32_t divisor)
{
    const int32_t top = kTableEntries - 1;
    for (int32_t l = firstLine; l <= lastLine; ++l) {
        const int32_t* in = source->GetLineData(l);
        int32_t* out = destination->GetLineData(l);
        if (!in || !out)
            return QL_RAW_MISSING;
        for (int32_t x = firstColumn; x <= lastColumn; ++x) {
            // The range tests come before the lookup and keep the index within 0 to 8191; with
            // divisor 2, -301 gives q = -150 and so -table[150].
            const int32_t q = in[x] / divisor;
            out[x] = q < -top ? -table[top] : q > top ? table[top] : q < 0 ? -table[-q] : table[q];
        }
    }
    return 0;
}

int32_t qlcPreAPCProcs::ShapeDetail(int32_t first, int32_t last)
{
    if (!m_table) {
        int32_t sharpness = 0;
        const uint8_t* tuning = nullptr;
        if (const int32_t s = qlDevelopTuning(*this, &sharpness, &tuning))
            return s;
        qlPreApcCurve curve;
        // Sharpness 2 reads its curve from byte 250 + 2 x 114 = 478.
        std::memcpy(&curve, tuning + kCurveBase + kCurveStep * sharpness, sizeof curve);
        m_table.reset(new (std::nothrow) int16_t[kTableEntries]);
        if (!m_table)
            return QL_RAW_NO_MEMORY;
        MakeResponseTable(curve, m_table.get());
    }
    return ApplyResponseTable(first, last, m_layout.left, m_layout.right, m_table.get(), Plane(0), Plane(0),
                              kCurveDivisor);
}

int32_t qlcPreAPCProcs::ProcessLines(int32_t first, int32_t last)
{
    if (qlBypassed(m_raw))
        return 0;
    if (!qlAreaFits(m_layout))
        return QL_RAW_BAD_SETTING;
    qlcImgProc* balance = qlLastInputOfKind(*this, kKindPreWB);
    if (!balance)
        return QL_RAW_BAD_SETTING;
    // The Laplacian has to be formed anew before each shaping, since ShapeDetail overwrites plane
    // 0 and a second pass would shape shaped values.
    if (const int32_t s = qlLaplacianInto(*this, *balance, kGreenPlane, first, last, kLaplacianScale))
        return s;
    return ShapeDetail(first, last);
}

}  // namespace p02
