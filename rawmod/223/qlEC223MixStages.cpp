/*
 * Produces white-balanced sensor lines, a prefiltered green and the luminance planes in three
 * separate stages. Each ProcessLines pulls lines from its input stages through GetLineData, writes
 * its own lines of the same numbers, and returns 0 or a status. The mix picks its sources by kind
 * and may take green from the prefilter here. It builds its curve table on first use, so the
 * develop parameters must be in place by then.
 */
#include "qlEC223MixStages.h"

#include <cmath>

#include "colour/qlCurveSegmentOf.h"
#include "qlEC223DevelopElements.h"
#include "qlEC223Records.h"
#include "qlEC223StageContext.h"
#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

namespace ec223 {

namespace {

constexpr int32_t kReaderKind = 6;
constexpr int32_t kHorFilterKind = 3, kAFilterKind = 33;
constexpr int32_t kReducedWbKind = 46, kDemosaicKind = 2, kNoiseMixKind = 58;
constexpr uint32_t kBlackLevelOffset = 360;  // of the colour record
constexpr int kIsoWord = 16;                 // of the camera settings

enum : int32_t { kMixWeightR = 23, kMixWeightG = 24, kMixWeightB = 25 };

// A 32-bit product that wraps as the sensor's arithmetic does, without overflowing C++'s.
int32_t wrappingProduct(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}

}  // namespace

qlEC223BlackLevelWBProc::qlEC223BlackLevelWBProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 1)
{
    m_kind = kKind;
}

int32_t qlEC223BlackLevelWBProc::ProcessLines(int32_t first, int32_t last)
{
    const qlEC223UserParams u = qlStageContext(*this).userParams;
    const qlWbResult wb = u.wbResult;
    if (wb.wbDone == 0)
        return QL_RAW_BAD_SETTING;
    // Above 32 the exposure counts thirty-seconds of a further doubling: 48 gives c = 2^0.5, about
    // 1.414, and the limit 64 gives 2.
    const int32_t exposure = u.exposure;
    if (exposure < -64 || exposure > 64)
        return QL_RAW_BAD_SETTING;
    // Up to a doubling the brightness belongs to the luminance stages; only the rest is here.
    const double c = exposure > 32 ? std::pow(2.0, (exposure - 32) * 0.03125) : 1.0;
    qlcImgProc* source = Input(0);
    if (!source || source->Kind() != kReaderKind)
        return QL_RAW_MISSING;
    if (!qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    const qlVK2developInfo& info = qlStageInfo(*this);
    const int32_t black = qlInt32At(info.wbData, kBlackLevelOffset);
    const bool keepNegative = int16_t(info.cameraSettings[kIsoWord]) == kKeepNegativeIso;
    // The span is widened to whole pairs and runs past the right edge: left 5 and right 10 give x
    // from 4 to 13. Input and output lines both need room there.
    const int32_t xs = 2 * (m_layout.left / 2), xe = 2 * (m_layout.right / 2) + 3;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* in = source->GetLineData(l, 0);
        int32_t* out = GetLineData(l, 0);
        if (!in || !out)
            return QL_RAW_MISSING;
        const bool evenLine = ((m_currentLine + l) & 1) == 0;
        const int32_t gains[2] = {evenLine ? wb.wbGainR : wb.wbGainG2, evenLine ? wb.wbGainG1 : wb.wbGainB};
        for (int32_t x = xs; x <= xe; ++x) {
            // The file's black level may be any word: the difference wraps as the product does.
            const int32_t v = wrappingProduct(w32::sub(in[x], black), gains[x & 1]);
            const int32_t t = qlTrunc((v * c + 512.0) * (1.0 / 1024.0) + 128.0);
            // The pedestal is already in t, so a sample a little below black survives the clip: a
            // difference of -100 at gain 1024 and c = 1 gives -99.5 + 128, truncated to 28.
            out[x] = t >= 4096 ? 4095 : t < 0 && !keepNegative ? 0 : t;
        }
    }
    return 0;
}

qlEC223OnlyRamenProc::qlEC223OnlyRamenProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 2)
{
    m_kind = kKind;
}

int32_t qlEC223OnlyRamenProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* h = nullptr;
    qlcImgProc* a = nullptr;
    // The inputs are told apart by kind, so their slots may come in either order; an empty slot is
    // passed over, another kind is an error.
    for (int slot = 0; slot < kSlots; ++slot) {
        qlcImgProc* in = Input(slot);
        if (!in)
            continue;
        if (in->Kind() == kHorFilterKind)
            h = in;
        else if (in->Kind() == kAFilterKind)
            a = in;
        else
            return QL_RAW_BAD_SETTING;
    }
    if (!h || !a)
        return QL_RAW_BAD_SETTING;
    const int64_t cut = qlDevelopParam(*this, kRamenCutGain), add = qlDevelopParam(*this, kRamenAddGain);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* hl = h->GetLineData(l, 0);
        const int32_t* al = a->GetLineData(l, 0);
        int32_t* p0 = GetLineData(l, 0);
        int32_t* p1 = GetLineData(l, 1);
        if (!hl || !al || !p0 || !p1)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            // Plane 0 is taken from the clipped plane 1, so this line comes first. With hl = 1000,
            // al = 80, add = 4 and cut = 12, p1 is 1000 + 40 = 1040 and p0 is 1040 - 120 = 920.
            p1[x] = int32_t(qlClip64(hl[x] + (add * al[x]) / 8, 0, 65535));
            p0[x] = int32_t(qlClip64(p1[x] - (cut * al[x]) / 8, -65535, 65534));
        }
    }
    return 0;
}

// Sums both terms in floating point, truncates once, then shifts. With linear 64, quadratic 16,
// fine 1 and d = 128 the sum is 16 + 128 = 144; quarter 1 makes it 36, and shift 1 then 18.
int32_t qlCurveSegment::ValueAt(int32_t d) const
{
    const double s = fine == 1 ? 1.0 / 16384.0 : 1.0 / 32768.0;
    const double dd = double(d);
    int32_t v = qlTrunc(quadratic * dd * dd * s + linear * dd / 64.0);
    if (quarter == 1)
        v >>= 2;
    if (shift >= 1 && shift <= 3)
        v >>= shift;
    return v;
}

qlEC223PrefilteredRamen2YMixProcs::qlEC223PrefilteredRamen2YMixProcs(const char* name, qlcImgLayout layout,
                                                                     int32_t sampleSize, int32_t option)
    : qlcImgProc(name, 1, layout, sampleSize, 7), m_option(option)
{
    m_kind = kKind;
}

// ProcessLines calls this only while there is no table, so a later change of the develop
// parameters reaches the table only through another call.
int32_t qlEC223PrefilteredRamen2YMixProcs::MakeMixTable()
{
    if (!qlAllocTable(m_mix, kMixEntries))
        return QL_RAW_NO_MEMORY;
    uint16_t* t = m_mix.get();
    if (qlStageContext(*this).userParams.plainDevelop != 0) {
        for (int32_t i = 0; i < kMixEntries; ++i)
            t[i] = uint16_t(i);
        return 0;
    }
    // The record: knee 0, segments 0 to 4, knee 4, segment 5, knee 5, segment 6.
    const auto word = [&](int32_t k) { return qlDevelopParam(*this, kMixCurve + k); };
    // The record keeps fine last, after shift and quarter, while the struct holds it before them,
    // hence the order 5, 3, 4.
    const auto segment = [&](int32_t at) {
        return qlCurveSegment{word(at), word(at + 1), word(at + 2), word(at + 5), word(at + 3), word(at + 4)};
    };
    const qlCurveSegment segments[7] = {segment(1), segment(7), segment(13), segment(19), segment(25), segment(32),
                                        segment(39)};
    // The outer knees are stored in units of four entries: a word of 100 starts its segment at
    // entry 400.
    const int64_t starts[7] = {0, 4 * int64_t(word(0)), 1008, 1920, 3312, 4 * int64_t(word(31)), 4 * int64_t(word(38))};
    for (int32_t i = 0; i < kMixEntries; ++i) {
        const int k = qlCurveSegmentOf(int64_t(i), starts);
        const int64_t base = starts[k];
        // The offset counts steps of 32. Entry 1040 in the segment from 1008 has d = 32; with
        // linear 64, offset 30 and the other words 0 it becomes 32 + 960 = 992.
        const int64_t v = int64_t(segments[k].ValueAt(int32_t(qlClip64(i - base, INT32_MIN, INT32_MAX)))) +
                          int64_t(segments[k].offset) * 32;
        t[i] = uint16_t(qlClip64(v, 0, 8191));
    }
    return 0;
}

int32_t qlEC223PrefilteredRamen2YMixProcs::ProcessLines(int32_t first, int32_t last)
{
    if (!m_mix)
        if (const int32_t s = MakeMixTable())
            return s;
    const qlEC223Context& context = qlStageContext(*this);
    const qlEC223UserParams u = context.userParams;
    double g = 1.0;
    if (const int32_t s = qlExposureFactor(u.exposure, &g))
        return s;
    const int32_t oG = qlDevelopParam(*this, kMixOffsetG) >> 1, oR = qlDevelopParam(*this, kMixOffsetR) >> 1,
                  oB = qlDevelopParam(*this, kMixOffsetB) >> 1;
    const bool reduced = context.reducedDevelop == 1;
    qlcImgProc *gs = nullptr, *rs = nullptr, *bs = nullptr;
    int32_t gp = 0, rp = 0, bp = 0;
    // One source set is chosen, the reduced develop being asked first; only the last set takes
    // green from another stage than red and blue.
    if (reduced) {
        qlcImgProc* wb = qlFirstInputOfKind(*this, kReducedWbKind);
        if (!wb)
            return QL_RAW_MISSING;
        gs = rs = bs = wb, gp = 4, rp = 0, bp = 3;
    } else if (qlDevelopParam(*this, kYnrOn) == 1) {
        qlcImgProc* nr = qlFirstInputOfKind(*this, kNoiseMixKind);
        if (!nr)
            return QL_RAW_MISSING;
        gs = rs = bs = nr, gp = 6, rp = 7, bp = 8;
    } else {
        qlcImgProc* demosaic = qlFirstInputOfKind(*this, kDemosaicKind);
        qlcImgProc* prefilter = qlFirstInputOfKind(*this, qlEC223OnlyRamenProc::kKind);
        if (!demosaic || !prefilter)
            return QL_RAW_MISSING;
        rs = bs = demosaic, rp = 5, bp = 6, gs = prefilter, gp = 0;
    }
    const bool plain = u.plainDevelop != 0;
    const int32_t wR = qlColourParam(*this, kMixWeightR), wG = qlColourParam(*this, kMixWeightG),
                  wB = qlColourParam(*this, kMixWeightB);
    const uint16_t* mix = m_mix.get();
    const int32_t L = m_layout.left, R = m_layout.right;
    // A factor of one leaves each offset sample as it is, held to 32 bits as the truncation holds it.
    const bool unit = g == 1.0;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* G = gs->GetLineData(l, gp);
        const int32_t* Rl = rs->GetLineData(l, rp);
        const int32_t* B = bs->GetLineData(l, bp);
        int32_t* out[7];
        for (int p = 0; p < 7; ++p)
            out[p] = GetLineData(l, p);
        if (!G || !Rl || !B || !out[0] || !out[2] || !out[3] || !out[4] || !out[5] || !out[6])
            return QL_RAW_MISSING;
        for (int32_t x = L; x <= R; ++x) {
            // Green is divided by 8 in the full-size paths, red and blue by 2, and the offsets
            // were halved above. A full-size green of 8000 with kMixOffsetG 256 gives 1000 - 128 =
            // 872 at factor one.
            const int32_t gd = reduced ? G[x] / 2 : G[x] / 8;
            const int32_t g1 = unit ? int32_t(qlClip64(int64_t(gd) - oG, INT32_MIN, INT32_MAX))
                                    : qlTrunc((double(gd) - oG) * g);
            const int32_t r1 = unit ? int32_t(qlClip64(int64_t(Rl[x] / 2) - oR, INT32_MIN, INT32_MAX))
                                    : qlTrunc((double(Rl[x] / 2) - oR) * g);
            const int32_t b1 = unit ? int32_t(qlClip64(int64_t(B[x] / 2) - oB, INT32_MIN, INT32_MAX))
                                    : qlTrunc((double(B[x] / 2) - oB) * g);
            const bool edge = x == L || x == R;
            // Uses the values before the clip, so the result can be negative. The end columns
            // divide once, the others shift each colour first and lose more: r1 = b1 = 7 and g1 =
            // 15 give 752 / 512 = 1 at an edge, 38 >> 6 = 0 inside.
            out[2][x] = edge ? int32_t((19 * int64_t(r1) + 7 * int64_t(b1) + 38 * int64_t(g1)) / 512)
                             : int32_t(((int64_t(r1 >> 3) * 19 + int64_t(b1 >> 3) * 7 + int64_t(g1 >> 3) * 38)) >> 6);
            // The clip also keeps the values inside the 8192 entries of the mix table.
            int32_t rc = qlClip(r1, 0, 8191), gc = qlClip(g1, 0, 8191), bc = qlClip(b1, 0, 8191);
            // Stored ahead of the table lookup, so that the colour planes stay free of the curve.
            out[3][x] = rc, out[4][x] = rc, out[5][x] = gc, out[6][x] = bc;
            if (!plain)
                rc = mix[rc], gc = mix[gc], bc = mix[bc];
            // Both forms scale by 1/32, but inside the line the low eight bits are lost. With gc =
            // 4100, wG = 64 and the other weights 0, an edge gives 8200 and an inner column 8192.
            out[0][x] = edge ? int32_t((int64_t(gc) * wG + int64_t(rc) * wR + int64_t(bc) * wB) / 32)
                             : int32_t((((int64_t(gc >> 5) * wG) >> 6) + ((int64_t(rc >> 5) * wR) >> 6) +
                                        ((int64_t(bc >> 5) * wB) >> 6)) >> 2)
                                   << 8;
        }
    }
    return 0;
}

}  // namespace ec223
