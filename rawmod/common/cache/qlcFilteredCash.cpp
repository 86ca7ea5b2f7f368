// The R, G, B cache of scales 513 to 1364: each colour of the decoded plane interpolated and
// smoothed vertically and horizontally into a work plane of sensor size ([1 6 1] where the
// colour sits, the mean of its two neighbours elsewhere; a [1 4 6 4 1] for green across), then
// resampled by 4 x 4 block sums. Values stay integers: the vertical passes keep 8 x the sensor
// value, the horizontal ones a quarter of it, the block sums 4 x.
#include <algorithm>
#include <memory>

#include "cache/qlcCash.h"
#include "memory/qlHandleMemory.h"
#include "qlRawModStatus.h"

namespace {

struct BlockFree {
    void operator()(void* p) const { qlFreeMem(p); }
};

// Progress 5 after the lines whose number the step divides.
int32_t reportEvery(int32_t line, int32_t step, const qllStream* progress)
{
    return line % step == 0 ? qllReportProgress(progress, 5) : 0;
}

// Fills the columns left of the first computed one and right of the last with their values.
void fillEdges(qlcCash::WorkPlane& p, int32_t y, int32_t first, int32_t last)
{
    for (int32_t x = 0; x < first; ++x)
        p.at(x, y) = p.at(first, y);
    for (int32_t x = last + 1; x < p.width; ++x)
        p.at(x, y) = p.at(last, y);
}

uint16_t u16(int32_t v)
{
    return uint16_t(std::clamp(v, 0, 65535));
}

}  // namespace

int32_t qlcCash::VerFilterR(WorkPlane& p, const uint16_t* raw, const FilterRegion& f, const qllStream* progress) const
{
    const int32_t W = m_info.sensor.width;
    const auto r = [&](int32_t x, int32_t y) { return int32_t(raw[size_t(y) * size_t(W) + size_t(x)]); };
    for (int32_t y = f.ye; y <= f.yb; y += 2) {
        for (int32_t x = f.xe; x <= f.xb; x += 2) {
            p.at(x, y) = u16(r(x, y - 2) + 6 * r(x, y) + r(x, y + 2));
            p.at(x, y + 1) = u16(4 * (r(x, y) + r(x, y + 2)));
        }
        if (const int32_t s = reportEvery(y + 2, 100, progress))
            return s;
    }
    return 0;
}

int32_t qlcCash::VerFilterG(WorkPlane& p, const uint16_t* raw, const FilterRegion& f, const qllStream* progress) const
{
    const int32_t W = m_info.sensor.width;
    const auto r = [&](int32_t x, int32_t y) { return int32_t(raw[size_t(y) * size_t(W) + size_t(x)]); };
    for (int32_t y = f.ye; y <= f.yb; y += 2) {
        for (int32_t x = f.xe; x <= f.xb; x += 2) {
            p.at(x, y) = u16(4 * (r(x, y - 1) + r(x, y + 1)));
            p.at(x + 1, y) = u16(r(x + 1, y - 2) + 6 * r(x + 1, y) + r(x + 1, y + 2));
            p.at(x, y + 1) = u16(r(x, y - 1) + 6 * r(x, y + 1) + r(x, y + 3));
            p.at(x + 1, y + 1) = u16(4 * (r(x + 1, y) + r(x + 1, y + 2)));
        }
        if (const int32_t s = reportEvery(y + 2, 100, progress))
            return s;
    }
    return 0;
}

int32_t qlcCash::VerFilterB(WorkPlane& p, const uint16_t* raw, const FilterRegion& f, const qllStream* progress) const
{
    const int32_t W = m_info.sensor.width;
    const auto r = [&](int32_t x, int32_t y) { return int32_t(raw[size_t(y) * size_t(W) + size_t(x)]); };
    const int32_t xo = f.xe == 0 ? 1 : f.xe - 1;
    for (int32_t y = f.ye; y <= f.yb; y += 2) {
        for (int32_t x = xo; x <= f.xb; x += 2) {
            // The first column repeats the one two to its right.
            const int32_t c = x == xo ? x + 2 : x;
            p.at(x, y) = u16(4 * (r(c, y - 1) + r(c, y + 1)));
            p.at(x, y + 1) = u16(r(c, y - 1) + 6 * r(c, y + 1) + r(c, y + 3));
        }
        if (const int32_t s = reportEvery(y + 2, 100, progress))
            return s;
    }
    return 0;
}

// Each horizontal pass works on a copy S of the row's columns xs ... xb, so that every result
// is made of the vertical pass's values.
int32_t qlcCash::HorFilterR(WorkPlane& p, const FilterRegion& f, int32_t* scratch, const qllStream* progress)
{
    const int32_t xs = std::max(2, f.xe);
    for (int32_t y = f.ya & ~1; y <= f.yb; ++y) {
        const auto S = [&](int32_t x) { return scratch[x - xs]; };
        for (int32_t x = xs; x <= f.xb; ++x)
            scratch[x - xs] = p.at(x, y);
        p.at(xs, y) = u16((3 * S(xs) + S(xs + 2)) >> 7);
        p.at(xs + 1, y) = u16(S(xs + 2) >> 5);
        int32_t x = xs + 2;
        for (; x <= f.xb - 2; x += 2) {
            p.at(x, y) = u16((S(x - 2) + 6 * S(x) + S(x + 2)) >> 8);
            p.at(x + 1, y) = u16((S(x) + S(x + 2)) >> 6);
        }
        p.at(x, y) = u16((S(x - 2) + 3 * S(x)) >> 7);
        p.at(x + 1, y) = u16(S(x) >> 5);
        fillEdges(p, y, xs, x + 1);
        if (const int32_t s = reportEvery(y, 100, progress))
            return s;
    }
    return 0;
}

int32_t qlcCash::HorFilterB(WorkPlane& p, const FilterRegion& f, int32_t* scratch, const qllStream* progress)
{
    const int32_t xs = std::max(2, f.xe);
    for (int32_t y = f.ya & ~1; y <= f.yb; ++y) {
        const auto S = [&](int32_t x) { return scratch[x - xs]; };
        for (int32_t x = xs; x <= f.xb; ++x)
            scratch[x - xs] = p.at(x, y);
        p.at(xs, y) = u16(S(xs + 1) >> 5);
        p.at(xs + 1, y) = u16((3 * S(xs + 1) + S(xs + 3)) >> 7);
        // Blue sits at the odd columns: a pair is an even column and the blue right of it, and
        // the pair's [1 6 1] needs the blue two further on.
        int32_t x = xs + 2;
        for (; x + 3 <= f.xb; x += 2) {
            p.at(x, y) = u16((S(x - 1) + S(x + 1)) >> 6);
            p.at(x + 1, y) = u16((S(x - 1) + 6 * S(x + 1) + S(x + 3)) >> 8);
        }
        p.at(x, y) = u16(S(x - 1) >> 5);
        int32_t last = x;
        if (f.xb % 2 == 1) {
            p.at(x + 1, y) = u16((3 * S(x + 1) + S(x - 1)) >> 7);
            last = x + 1;
        }
        fillEdges(p, y, xs, last);
        if (const int32_t s = reportEvery(y, 100, progress))
            return s;
    }
    return 0;
}

int32_t qlcCash::HorFilterG(WorkPlane& p, const FilterRegion& f, int32_t* scratch, const qllStream* progress)
{
    const int32_t xs = std::max(2, f.xe), xb = f.xb;
    for (int32_t y = f.ya & ~1; y <= f.yb; ++y) {
        const auto S = [&](int32_t x) { return scratch[x - xs]; };
        for (int32_t x = xs; x <= xb; ++x)
            scratch[x - xs] = p.at(x, y);
        p.at(xs, y) = u16((6 * S(xs) + 8 * S(xs + 1) + 2 * S(xs + 2)) >> 9);
        p.at(xs + 1, y) = u16((6 * S(xs + 1) + 8 * S(xs + 2) + 2 * S(xs + 3)) >> 9);
        for (int32_t x = xs + 2; x <= xb - 2; ++x)
            p.at(x, y) = u16((S(x - 2) + 4 * S(x - 1) + 6 * S(x) + 4 * S(x + 1) + S(x + 2)) >> 9);
        p.at(xb - 1, y) = u16((2 * S(xb - 3) + 8 * S(xb - 2) + 6 * S(xb - 1)) >> 9);
        p.at(xb, y) = u16((2 * S(xb - 2) + 8 * S(xb - 1) + 6 * S(xb)) >> 9);
        fillEdges(p, y, xs, xb);
        if (const int32_t s = reportEvery(y, 100, progress))
            return s;
    }
    return 0;
}

int32_t qlcCash::ResamplePlane(WorkPlane& p, qlcPlaneCash& plane, int32_t scale, const qllStream* progress,
                               int16_t crop) const
{
    const qlcImgLayout& a = plane.Layout();
    const int32_t H = m_info.sensor.height;
    const int32_t x0 = crop == 1 ? a.left * 4096 / scale : m_info.sensor.left;
    const int32_t y0 = crop == 1 ? a.top * 4096 / scale : m_info.sensor.top;
    uint16_t* out = plane.GetBuffer();
    if (!out)
        return QL_RAW_NO_MEMORY;
    for (int32_t i = a.top; i <= a.bottom; ++i) {
        const int32_t row = std::min(y0 + ((i - a.top) * 4096 + scale / 2) / scale, H - 4);
        for (int32_t j = a.left; j <= a.right; ++j) {
            // A block never reaches past the plane's last column.
            const int32_t col = std::min(x0 + ((j - a.left) * 4096 + scale / 2) / scale, p.width - 4);
            int32_t sum = 0;
            for (int32_t dy = 0; dy < 4; ++dy)
                for (int32_t dx = 0; dx < 4; ++dx)
                    sum += p.at(col + dx, row + dy);
            out[size_t(i - a.top) * size_t(plane.Width()) + size_t(j - a.left)] = u16(sum);
        }
        if (const int32_t s = reportEvery(i, 100, progress))
            return s;
    }
    return 0;
}

int32_t qlcCash::MakeFilteredCash(int32_t scale, const qlcImgLayout& layout, const uint16_t* raw,
                                  const qllStream* progress, int16_t crop)
{
    if (!m_rgb)
        m_rgb = NewRG1G2B(scale, layout);
    if (!m_rgb->IsValid()) {
        m_rgb.reset();
        return QL_RAW_NO_MEMORY;
    }
    const int32_t W = m_info.sensor.width, H = m_info.sensor.height;
    FilterRegion f{};
    f.xa = layout.left * 4096 / scale;
    f.xb = layout.right * 4096 / scale + 1;
    f.ya = layout.top * 4096 / scale;
    f.yb = layout.bottom * 4096 / scale + 1;
    f.xe = f.xa & ~1;
    f.ye = (f.ya & ~1) == 0 ? 2 : f.ya & ~1;
    // The passes read up to column xb + 1 and line yb + 3 of the decoded plane (which has twice
    // the margin in zero lines below the sensor) and write up to line yb + 1 of the work plane
    // (the margin's lines longer than the sensor); an area that reaches further, or is too
    // narrow for the end formulas, is refused instead of read past.
    const int32_t margin = m_rules.marginLines;
    const int32_t xs = std::max(2, f.xe);
    if (f.xb + 1 >= W || f.yb + 3 >= H + 2 * margin || f.yb + 1 >= H + margin || f.xb < xs + 6 ||
        f.ya > f.yb || H < 4 || W < 4)
        return QL_RAW_BAD_SETTING;
    std::unique_ptr<uint16_t, BlockFree> work(
        static_cast<uint16_t*>(qlAllocBlock(uint32_t(H + margin) * uint32_t(W) * 2)));
    std::unique_ptr<int32_t, BlockFree> scratch(static_cast<int32_t*>(qlAllocBlock(uint32_t(W) * 4)));
    if (!work || !scratch)
        return QL_RAW_NO_MEMORY;
    WorkPlane p{work.get(), W, H + margin};
    using Vertical = int32_t (qlcCash::*)(WorkPlane&, const uint16_t*, const FilterRegion&, const qllStream*) const;
    using Horizontal = int32_t (*)(WorkPlane&, const FilterRegion&, int32_t*, const qllStream*);
    struct Colour {
        Vertical vertical;
        Horizontal horizontal;
        qlcPlaneCash& plane;
    };
    const Colour colours[] = {{&qlcCash::VerFilterR, &qlcCash::HorFilterR, m_rgb->R()},
                              {&qlcCash::VerFilterG, &qlcCash::HorFilterG, m_rgb->G()},
                              {&qlcCash::VerFilterB, &qlcCash::HorFilterB, m_rgb->B()}};
    const int32_t yf = f.ya & ~1;
    for (const Colour& c : colours) {
        if (const int32_t s = (this->*c.vertical)(p, raw, f, progress))
            return s;
        if (const int32_t s = c.horizontal(p, f, scratch.get(), progress))
            return s;
        if (yf >= 2)
            for (int32_t y = yf - 2; y < yf; ++y)
                std::copy_n(&p.at(f.xe, yf), W - f.xe, &p.at(f.xe, y));
        if (const int32_t s = ResamplePlane(p, c.plane, scale, progress, crop))
            return s;
    }
    m_rgb->complete = 1;
    return 0;
}
