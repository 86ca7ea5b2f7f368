#include "cache/qlcCash.h"

#include <algorithm>

#include "develop/qlDevelopWorkers.h"
#include "qlRawModStatus.h"
#include "streams/qlStreams.h"

namespace {

constexpr int32_t kEighthScale = 512;
constexpr int32_t kLargestBuiltScale = 1364;

int32_t scaleDown(int32_t n)
{
    return (n * kEighthScale + 2048) >> 12;
}

// The fewest 1/8 lines worth a thread of their own.
constexpr int32_t kLeastEighthLinesAPart = 8;
// The 1/8 builder reports progress after each line whose number is a multiple of this.
constexpr int32_t kEighthReportLines = 50;

// Sums of the 8 x 8 sensor block at (column, row) by colour site, the site told by the sensor's
// own parity: red at even rows and columns, blue at odd ones, green elsewhere. Each row's
// samples are summed by column parity first, without a test per sample.
struct SiteSums {
    int32_t r = 0, g = 0, b = 0;
};

SiteSums sumBlock(const uint16_t* raw, int32_t width, int32_t column, int32_t row)
{
    SiteSums s;
    for (int32_t y = row; y < row + 8; ++y) {
        const uint16_t* p = raw + size_t(y) * size_t(width) + size_t(column);
        const int32_t first = p[0] + p[2] + p[4] + p[6];
        const int32_t second = p[1] + p[3] + p[5] + p[7];
        const int32_t evenColumns = (column & 1) == 0 ? first : second;
        const int32_t oddColumns = (column & 1) == 0 ? second : first;
        if ((y & 1) == 0) {
            s.r += evenColumns;
            s.g += oddColumns;
        } else {
            s.g += evenColumns;
            s.b += oddColumns;
        }
    }
    return s;
}

void store(qlcRG1G2B_DataCash& cache, int32_t line, int32_t column, const SiteSums& s, int32_t greenDivisor)
{
    const qlcImgLayout& l = cache.R().Layout();
    const size_t at = size_t(line - l.top) * size_t(cache.R().Width()) + size_t(column - l.left);
    cache.R().GetBuffer()[at] = uint16_t(s.r >> 2);
    cache.G().GetBuffer()[at] = uint16_t(greenDivisor == 8 ? s.g / 8 : s.g >> 3);
    cache.B().GetBuffer()[at] = uint16_t(s.b >> 2);
}

}  // namespace

qllStream* qlcCash::GetPlaneStream(const qllStream* progress, int32_t* status)
{
    *status = 0;
    if (m_plane)
        return m_plane->GetStream();
    qlcImgLayout layout = m_info.sensor;
    layout.left = 0;
    layout.top = 0;
    layout.right = uint16_t(layout.width - 1);
    layout.bottom = uint16_t(layout.height - 1);
    // The decoder writes the plane through its stream, so its memory is not cleared first: only
    // what the writes leave is, once they are done.
    auto plane = std::make_unique<qlcPlaneCash>(4096, layout, m_rules.marginLines, false);
    qllStream* stream = plane->GetStream();
    if (!plane->IsValid() || !stream) {
        *status = QL_RAW_NO_MEMORY;
        return nullptr;
    }
    if (const int32_t s = m_decoder(m_source, m_info, stream, progress)) {
        *status = s;
        return nullptr;
    }
    plane->ClearUnwritten();
    m_plane = std::move(plane);
    return stream;
}

qlcImgLayout qlcCash::EighthLayout() const
{
    qlcImgLayout l = m_info.sensor;
    const qlcImgLayout& s = m_info.sensor;
    l.width = uint16_t(scaleDown(s.width));
    l.height = uint16_t(scaleDown(s.height));
    l.left = uint16_t(scaleDown(s.left));
    l.top = uint16_t(scaleDown(s.top));
    l.right = uint16_t(l.left + scaleDown(s.right - s.left + 1) - 1);
    l.bottom = uint16_t(l.top + scaleDown(s.bottom - s.top + 1) - 1);
    return l;
}

int32_t qlcCash::MakeCash(int32_t scale, qlcImgLayout layout, const qllStream* progress, int16_t crop)
{
    if (m_rules.makeCash)
        return m_rules.makeCash(*this, scale, layout, progress, crop);
    return FrameworkMakeCash(scale, layout, progress, crop);
}

int32_t qlcCash::FrameworkMakeCash(int32_t scale, const qlcImgLayout& layout, const qllStream* progress, int16_t crop)
{
    std::unique_ptr<qlcRG1G2B_DataCash>& held = scale == kEighthScale ? m_eighth : m_rgb;
    if (held && held->complete && held->Covers(scale, layout))
        return 0;
    held.reset();
    if (scale <= 0 || scale > kLargestBuiltScale)
        return QL_RAW_BAD_SETTING;
    // The builders read 8 x 8 blocks inside the active area; an area that cannot hold one is
    // refused instead of read past.
    const qlcImgLayout& s = m_info.sensor;
    if (s.right < s.left + 7 || s.bottom < s.top + 7 || s.right >= s.width || s.bottom >= s.height)
        return QL_RAW_UNSUPPORTED;
    int32_t status = 0;
    qllStream* plane = GetPlaneStream(progress, &status);
    if (!plane)
        return status;
    const auto* raw = static_cast<const uint16_t*>(qlGetMemStreamBuffer(plane));
    if (scale == kEighthScale)
        return MakeEighthCash(EighthLayout(), raw, progress);
    if (scale < kEighthScale)
        return MakeBoxCash(scale, layout, raw, progress, crop);
    return MakeFilteredCash(scale, layout, raw, progress, crop);
}

int32_t qlcCash::MakeEighthCash(const qlcImgLayout& layout, const uint16_t* raw, const qllStream* progress)
{
    if (m_eighth && m_eighth->complete && m_eighth->Covers(kEighthScale, layout))
        return 0;
    m_eighth = NewRG1G2B(kEighthScale, layout);
    if (!m_eighth->IsValid()) {
        m_eighth.reset();
        return QL_RAW_NO_MEMORY;
    }
    const qlcImgLayout& s = m_info.sensor;
    qlcRG1G2B_DataCash& cache = *m_eighth;
    auto makeLines = [&](int32_t first, int32_t end) {
        for (int32_t i = first; i < end; ++i) {
            const int32_t row = std::clamp(s.top + 8 * (i - layout.top), int32_t(s.top), s.bottom - 7);
            for (int32_t j = layout.left; j <= layout.right; ++j) {
                const int32_t column = std::min(s.left + 8 * (j - layout.left), s.right - 7);
                store(cache, i, j, sumBlock(raw, s.width, column, row), 0);
            }
        }
    };
    // The lines are shared out over the develop's threads at once, as one start and one wait for
    // them all cost less than a few lines; the reports follow, in line order on this thread, one
    // for each line whose number is a multiple of kEighthReportLines, as line by line.
    qlSpreadOverWorkers(layout.bottom - layout.top + 1, kLeastEighthLinesAPart,
                        [&](int32_t, int32_t first, int32_t end) { makeLines(layout.top + first, layout.top + end); });
    for (int32_t line = (layout.top + kEighthReportLines - 1) / kEighthReportLines * kEighthReportLines;
         line <= layout.bottom; line += kEighthReportLines)
        if (const int32_t st = qllReportProgress(progress, 5))
            return st;
    m_eighth->complete = 1;
    return 0;
}

int32_t qlcCash::MakeBoxCash(int32_t scale, const qlcImgLayout& layout, const uint16_t* raw, const qllStream* progress,
                             int16_t crop)
{
    if (!m_rgb)
        m_rgb = NewRG1G2B(scale, layout);
    if (!m_rgb->IsValid()) {
        m_rgb.reset();
        return QL_RAW_NO_MEMORY;
    }
    const qlcImgLayout& s = m_info.sensor;
    const int32_t x0 = crop == 1 ? layout.left * 4096 / scale : s.left;
    const int32_t y0 = crop == 1 ? layout.top * 4096 / scale : s.top;
    for (int32_t i = layout.top; i <= layout.bottom; ++i) {
        const int32_t row = std::clamp(y0 + (i - layout.top) * 4096 / scale, int32_t(s.top), s.bottom - 7);
        for (int32_t j = layout.left; j <= layout.right; ++j) {
            const int32_t column = std::clamp(x0 + (j - layout.left) * 4096 / scale, int32_t(s.left), s.right - 7);
            store(*m_rgb, i, j, sumBlock(raw, s.width, column, row), 8);
        }
        if (i % 50 == 0)
            if (const int32_t st = qllReportProgress(progress, 5))
                return st;
    }
    m_rgb->complete = 1;
    return 0;
}

void qlcCash::Spill()
{
    if (m_rgb && m_rgb->Spill())
        return;
    if (m_eighth && m_eighth->Spill())
        return;
    if (m_plane)
        m_plane->Spill();
}

int32_t qlcCash::Release()
{
    m_rgb.reset();
    m_eighth.reset();
    m_plane.reset();
    return 0;
}
