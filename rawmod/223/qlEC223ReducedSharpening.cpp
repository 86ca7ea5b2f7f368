/*
 * Computes a brightness gain table and, from the white-balanced green, a detail signal that is
 * cored and then weighted by brightness. The detail stage works in a fixed order: Laplacian,
 * coring against the level stage's output, weighting. Its tables come from the develop parameters,
 * and the luminance pair is built once and then kept.
 */
#include "qlEC223ReducedSharpening.h"

#include "detail/qlLuminanceDetail.h"
#include "qlEC223DevelopElements.h"
#include "qlEC223Luminance.h"
#include "qlEC223StageContext.h"
#include "qlRawModStatus.h"

namespace ec223 {

namespace {

constexpr int32_t kReducedWbKind = 46;
constexpr int kGreenPlane = 4;
constexpr int32_t kLaplacianScale = 8;
constexpr int kMixLuminancePlane = 2;
constexpr int32_t kDetailDivisor = 8;

}  // namespace

int32_t qlEC223PreY2BC_BcGainProcs::MakeGainTable()
{
    if (!qlAllocTable(Table(), QL_BRIGHTNESS_CURVE_ENTRIES))
        return QL_RAW_NO_MEMORY;
    const auto w = [&](int32_t k) { return int64_t(qlDevelopParam(*this, kBrightnessCurve + k)); };
    // The record lists the bases of segments 64, 0, 512 and 256 on, then their slopes 512, 256,
    // 64 and 0 on.
    struct Segment {
        int32_t from, to;
        int64_t base, slope;
        int shift;
    } segments[] = {{0, 63, w(1), w(7), 5}, {64, 255, w(0), w(6), 6}, {256, 511, w(3), w(5), 6}, {512, 1023, w(2), w(4), 7}};
    // A zero here means no scaling, not a gain of zero; 64 is unity.
    const int64_t lg = w(8);
    int16_t* t = Table().get();
    for (const Segment& s : segments)
        for (int32_t i = s.from; i <= s.to; ++i) {
            // Entry 80 lies 16 into the segment from 64: with base 100 and slope 32 it is 100 +
            // (512 >> 6) = 108. The table then holds 216 for lg = 0 or 64, and 108 for lg = 32.
            const int16_t v = int16_t(s.base + (((i - s.from) * s.slope) >> s.shift));
            t[i] = int16_t(lg != 0 ? ((lg * v) >> 6) * 2 : 2 * int64_t(v));
        }
    return 0;
}

qlEC223CoredPreAPCProcs::qlEC223CoredPreAPCProcs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 3, layout, sampleSize, 3)
{
    m_kind = kKind;
}

int32_t qlEC223CoredPreAPCProcs::MakeLumaGainTable(qlTable<uint16_t>& table)
{
    if (!qlAllocTable(table, qlEC223FourBandYApcGainProcs::kEntries))
        return QL_RAW_NO_MEMORY;
    const auto w = [&](int32_t k) { return qlDevelopParam(*this, kYApcGainPos + k); };
    const qlcApcGainCurve curve = {w(0), w(1), w(2), w(3), w(4), w(5), w(6), w(7), w(8), w(9), w(10)};
    // The unity switch gives 256, one more than the 255 to which qlApplySensitivityParams limits
    // kApcGainScale.
    const int32_t scale = qlDevelopParam(*this, kApcGainUnity) == 1 ? 256 : qlDevelopParam(*this, kApcGainScale);
    return qlMakeApcGainCurveTable(curve, scale, table.get());
}

int32_t qlEC223CoredPreAPCProcs::ProcessLines(int32_t first, int32_t last)
{
    const qlEC223UserParams u = qlStageContext(*this).userParams;
    // A plain develop succeeds here before the inputs are looked up, so it needs none of them and
    // this stage writes nothing.
    if (u.plainDevelop == 1)
        return 0;
    qlcImgProc* wb = qlLastInputOfKind(*this, kReducedWbKind);
    if (!wb)
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = qlLaplacianInto(*this, *wb, kGreenPlane, first, last, kLaplacianScale))
        return s;
    // The coring table has to follow the current curve before Apply uses it below.
    if (const int32_t s = m_coring.Upkeep(qlcApcCurve::ReducedAt(*this, kCoringCurve)))
        return s;
    qlcImgProc* level = qlLastInputOfKind(*this, qlEC223PreY2BC_BcGainProcs::kKind);
    if (!level)
        return QL_RAW_BAD_SETTING;
    const int32_t l = m_layout.left, r = m_layout.right;
    if (const int32_t s = m_coring.Apply(*this, first, last, l, r, Plane(0), level, 1))
        return s;
    // Both tables are filled by the same call from the same parameters, so they hold the same
    // values.
    for (qlTable<uint16_t>& table : m_luma)
        if (!table)
            if (const int32_t s = MakeLumaGainTable(table))
                return s;
    // The luminance weighting is the framework's, at this develop's exposure.
    const auto clip = [](int64_t v) { return int32_t(qlClip64(v, -16384, 16383)); };
    return qlBrightnessWeightedDetailAt(*this, u.exposure, first, last, kMixLuminancePlane, m_luma[0].get(),
                                        m_luma[1].get(), kDetailDivisor, clip);
}

}  // namespace ec223
