/*
 * Decimates the four planes of the pre-interpolation stage into R, G and B cache lines, merging
 * both greens into one. AllocBuffers has to run first: it chooses or makes the cache for the scale
 * and points m_caches at its planes, which ProcessLines then fills. SeekCash and AdvanceCash move
 * the caches and the stage's own line position together, so both stay on the same line.
 */
#include "stages/qlcCashImgProc.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "module/qlcRawInfo.h"
#include "qlRawModProfile.h"
#include "qlRawModStatus.h"

namespace {

constexpr int32_t kPreInterpolationKind = 44;
constexpr int32_t kLargestCachedScale = 1364;
constexpr int32_t kEighthScale = 512;

uint16_t sample(int64_t v)
{
    return uint16_t(std::clamp<int64_t>(v, 0, 65535));
}

}  // namespace

qlcCashImgProc::qlcCashImgProc(const char* name, int32_t window, qlcImgLayout layout, int32_t sampleSize,
                               int32_t cachePlanes, int16_t cacheOutput)
    : qlcImgProc(name, window, layout, sampleSize, cachePlanes), m_cachePlanes(cachePlanes)
{
    SetCashOutput(cacheOutput);
}

int32_t qlcCashImgProc::AllocBuffers()
{
    // With cached output the lines live in the caches, so the base class allocation is skipped.
    if (m_cacheOutput)
        return 0;
    return qlcImgProc::AllocBuffers();
}

int32_t qlcCashImgProc::SeekCash(int32_t line)
{
    // Slots may be empty: the decimation stage leaves slot 2 null.
    if (m_cacheOutput)
        for (qlcPlaneCash* c : m_caches)
            if (c)
                c->SetLine(line);
    return SetCurrentLine(line);
}

int32_t qlcCashImgProc::AdvanceCash()
{
    if (m_cacheOutput)
        for (qlcPlaneCash* c : m_caches)
            if (c)
                c->NextLine();
    return AdvanceBuffers();
}

int32_t qlcPreMabikiProcs::WindowForScale(int32_t scale)
{
    // The limits are inclusive: scale 1024 gives a window of 7, scale 1025 gives 3.
    return scale <= 512 ? 15 : scale <= 1024 ? 7 : scale <= 2048 ? 3 : 1;
}

qlcPreMabikiProcs::qlcPreMabikiProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t window,
                                     int32_t scale)
    : qlcCashImgProc(name, window, layout, sampleSize, 3, 1), m_stageScale(scale)
{
    m_kind = kKind;
    SetScale(scale);
}

int32_t qlcPreMabikiProcs::AllocBuffers()
{
    if (m_buffersAllocated)
        return 0;
    if (!m_raw)
        return QL_RAW_MISSING;
    if (m_stageScale <= 0)
        return QL_RAW_BAD_SETTING;
    qlcCash& cash = *m_raw->cash;
    if (m_stageScale > kLargestCachedScale) {
        // A cache of another scale or a smaller area would have its lines written and read
        // past their ends; such a one is replaced.
        if (!cash.RG1G2B() || !cash.RG1G2B()->Covers(m_stageScale, m_layout)) {
            // The new cache is checked before it is installed, so running out of memory leaves the
            // held one in place.
            auto made = cash.NewRG1G2B(m_stageScale, m_layout);
            if (!made->IsValid())
                return QL_RAW_NO_MEMORY;
            cash.SetRG1G2B(std::move(made));
        }
    } else {
        if (const int32_t s = cash.MakeCash(m_stageScale, m_layout, m_raw->output, m_raw->crop))
            return s;
        m_cacheComplete = 1;
    }
    // Scale 512 has a cache of its own; the other scales share the RG1G2B one.
    qlcRG1G2B_DataCash* held = m_stageScale == kEighthScale ? cash.Eighth() : cash.RG1G2B();
    if (!held)
        return QL_RAW_MISSING;
    m_caches[0] = &held->R();
    m_caches[1] = &held->G();
    m_caches[3] = &held->B();
    // Kept so that ProcessLines can see whether the cache is already complete.
    m_held = held;
    m_buffersAllocated = 1;
    return 0;
}

bool qlcPreMabikiProcs::Plain() const
{
    // Without a parameter body skip stays 0, and the stage fills its cache.
    int16_t skip = 0;
    if (m_raw && m_raw->parameterBody)
        std::memcpy(&skip, m_raw->parameterBody, sizeof skip);
    return skip == 1;
}

int32_t qlcPreMabikiProcs::ProcessLines(int32_t first, int32_t last)
{
    // A cache made for this develop holds nothing yet; left unfilled it would develop black.
    if (Plain() && m_held && m_held->complete)
        return 0;
    qlcImgProc* in = FindInput(kPreInterpolationKind);
    if (!in)
        return QL_RAW_BAD_SETTING;
    if (!m_caches[0] || !m_caches[1] || !m_caches[3])
        return QL_RAW_MISSING;
    const int32_t S = m_stageScale;
    const int32_t l = m_layout.left;
    const bool crop = m_raw && m_raw->crop == 1;
    // A cropped develop starts at the area's left edge taken back to input columns: left 100 at
    // scale 2048 gives 200.
    const int32_t x0 = crop ? l * 4096 / S : (m_raw ? m_raw->info.sensor.left : 0);
    const int32_t inputWidth = in->Layout().width;
    const qlRawModCodec* codec =
        m_raw && m_raw->context.profile ? qlCodecOf(*m_raw->context.profile, m_raw->info.codecId) : nullptr;
    const bool clampToArea = codec && codec->switches.decimationClampedToArea;
    const int32_t areaLeft = m_raw ? m_raw->info.sensor.left : 0, areaRight = m_raw ? m_raw->info.sensor.right : 0;
    for (int32_t a = first; a <= last; ++a) {
        uint16_t* r = m_caches[0]->GetLine(a);
        uint16_t* g = m_caches[1]->GetLine(a);
        uint16_t* b = m_caches[3]->GetLine(a);
        const int32_t* p[2][4];
        for (int k = 0; k < 4; ++k) {
            p[0][k] = in->GetLineData(a, k);
            // Only scales up to 2048 average two input lines. Above that the second row repeats
            // the first, so line a + 1 is not asked for.
            p[1][k] = S <= 2048 ? in->GetLineData(a + 1, k) : p[0][k];
        }
        if (!r || !g || !b || !p[0][0] || !p[0][3] || !p[1][0] || !p[1][3])
            return QL_RAW_MISSING;
        for (int32_t i = l; i <= m_layout.right; ++i) {
            // The offset is rounded to the nearest input column, with the product in 64 bits: at
            // scale 3000 the third output has (2 * 4096 + 1500) / 3000 = 3.
            int32_t x = S >= 4096 ? i : x0 + int32_t(((int64_t(i) - l) * 4096 + S / 2) / S);
            if (clampToArea && S < 4096)
                x = x < areaLeft ? areaLeft : x > areaRight ? areaRight : x;
            // Column x + 1 must exist at every scale, although only the 2 x 2 average reads it.
            if (x < 0 || x + 1 >= inputWidth)
                return QL_RAW_BAD_SETTING;
            const size_t o = size_t(i);
            if (S >= 4096) {
                r[o] = sample(p[0][0][x]);
                g[o] = sample(uint16_t(p[0][1][x] + p[0][2][x] + 1) >> 1);
                b[o] = sample(p[0][3][x]);
            } else if (S > 2048) {
                r[o] = sample(p[0][0][x]);
                g[o] = sample((p[0][1][x] + p[0][2][x]) / 2);
                b[o] = sample(p[0][3][x]);
            } else {
                // The first term is widened, so the four samples add up in 64 bits.
                auto sum = [&](int k) {
                    return int64_t(p[0][k][x]) + p[0][k][x + 1] + p[1][k][x] + p[1][k][x + 1];
                };
                r[o] = sample(sum(0) / 4);
                // Each green is truncated on its own before the two are averaged with rounding up:
                // sums 23 and 27 give 5 and 6, then (5 + 6 + 1) / 2 = 6.
                g[o] = sample((sum(1) / 4 + sum(2) / 4 + 1) / 2);
                b[o] = sample(sum(3) / 4);
            }
        }
    }
    return 0;
}
