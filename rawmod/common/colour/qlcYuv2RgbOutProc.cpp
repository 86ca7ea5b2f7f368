/*
 * Converts luminance and colour-difference lines to interleaved RGB and sends the result to a
 * stream. ProcessLines fetches the tone curves, then takes the curve path if one is in use, or
 * else the direct 16-bit or 8-bit path. The paths share ConvertRows, which finds the input stage
 * and checks the line pointers; the 8-bit and curve paths add the per-pixel loop of ConvertLines.
 * Curve flags and tone tables persist in the object, so the curves first seen in use keep
 * applying. WriteLine later narrows the finished samples into a reused byte buffer.
 */
#include "colour/qlcYuv2RgbOutProc.h"

#include <algorithm>
#include <cstring>

#include "colour/qlColourStage.h"
#include "colour/qlRgbOutLine.h"
#include "qlRawModStatus.h"

namespace {

constexpr int32_t kColourEffectKind = 49;

// Adding 16384, half the divisor, rounds to nearest: 49152 gives 2, or 1 when truncating. Negative
// sums end at 0 through the clamp.
int32_t to8(int64_t a, bool truncating = false)
{
    return int32_t(std::clamp<int64_t>((a + (truncating ? 0 : 16384)) / 32768, 0, 255));
}

}  // namespace

qlcYuv2RgbOutProc::qlcYuv2RgbOutProc(const char* name, qlcImgLayout layout, int32_t sampleSize,
                                     const qlcImgLayout* output)
    : qlcOutputProc(name, 1, layout, sampleSize, 1), m_output(output)
{
    m_kind = kKind;
}

int32_t qlcYuv2RgbOutProc::ProcessLines(int32_t first, int32_t last)
{
    qlDevT_ToneCurve curves[kCurves] = {};
    bool plain = false;
    if (const int32_t s = DevelopCurves(&plain, curves))
        return s;
    // Flags are set only while none is set yet. Once a curve is in use, later calls skip this step
    // and stay on the curve path, matching the tables already built.
    if (!plain && !CurvesInUse())
        for (int k = 0; k < kCurves; ++k)
            m_flags[k] = curves[k].count != 0 ? 1 : 0;
    if (CurvesInUse())
        return ConvertThroughCurves(first, last, curves);
    if (m_sampleSize == 2)
        return Convert16(first, last);
    if (m_sampleSize == 1)
        return Convert8(first, last);
    return QL_RAW_UNSUPPORTED;
}

int32_t qlcYuv2RgbOutProc::DevelopCurves(bool* plain, qlDevT_ToneCurve curves[kCurves]) const
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    *plain = block.skip != 0;
    // Copies four records in one go, which relies on the block holding them contiguously in the
    // order master, R, G, B.
    std::memcpy(curves, &block.curves, kCurves * sizeof(qlDevT_ToneCurve));
    return 0;
}

// Hands row(y, cb, cr, out) the input planes and the output line of each line in turn.
template <typename Row>
int32_t qlcYuv2RgbOutProc::ConvertRows(int32_t first, int32_t last, Row row)
{
    qlcImgProc* in = qlLastInputOfKind(*this, kColourEffectKind);
    if (!in)
        return QL_RAW_MISSING;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* y = in->GetLineData(l, 0);
        const int32_t* cb = in->GetLineData(l, 1);
        const int32_t* cr = in->GetLineData(l, 2);
        int32_t* out = GetLineData(l, 0);
        if (!y || !cb || !cr || !out)
            return QL_RAW_MISSING;
        if (const int32_t s = row(y, cb, cr, out))
            return s;
    }
    return 0;
}

// Reads Y, Cb, Cr of every pixel of the area and writes what channel makes of them at 3x, 3x + 1
// and 3x + 2.
template <typename Channel>
int32_t qlcYuv2RgbOutProc::ConvertLines(int32_t first, int32_t last, Channel channel)
{
    return ConvertRows(first, last, [&](const int32_t* y, const int32_t* cb, const int32_t* cr, int32_t* out) {
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            // Tested before the write, so a pixel whose blue sample would fall outside the output
            // line is never stored.
            if (3 * x + 2 >= m_width)
                return int32_t(QL_RAW_BAD_SETTING);
            if (const int32_t s = channel(y[x], cb[x], cr[x], out + 3 * x))
                return s;
        }
        return int32_t(0);
    });
}

int32_t qlcYuv2RgbOutProc::Convert16(int32_t first, int32_t last)
{
    const bool truncating = TruncatingKernels();
    // An area wider than the output line fails at its first pixel past the end, the pixels
    // before it written.
    int32_t right = m_layout.right;
    // With a width of 300, a right edge of 100 would need sample 302, so it drops to 99, whose
    // last sample is 299.
    while (right >= m_layout.left && 3 * right + 2 >= m_width)
        --right;
    return ConvertRows(first, last, [&](const int32_t* y, const int32_t* cb, const int32_t* cr, int32_t* out) {
        qlRgb16Line(y, cb, cr, out, m_layout.left, right, truncating);
        return right < m_layout.right ? int32_t(QL_RAW_BAD_SETTING) : int32_t(0);
    });
}

int32_t qlcYuv2RgbOutProc::Convert8(int32_t first, int32_t last)
{
    if (qlSwitchesOf(m_raw).output8FromWideCoefficients)
        return ConvertLines(first, last, [](int64_t y, int64_t cb, int64_t cr, int32_t* rgb) {
            const qlRgbSums a = qlRgbSumsOf(y, cb, cr);
            rgb[0] = int32_t(std::clamp<int64_t>(a.r / 32768, 0, 255));
            rgb[1] = int32_t(std::clamp<int64_t>(a.g / 32768, 0, 255));
            rgb[2] = int32_t(std::clamp<int64_t>(a.b / 32768, 0, 255));
            return 0;
        });
    const bool truncating = TruncatingKernels();
    return ConvertLines(first, last, [truncating](int64_t y, int64_t cb, int64_t cr, int32_t* rgb) {
        // The weights are scaled by 1024 and to8 divides by 32768, so luminance alone becomes y /
        // 32: 8160 gives 255. The 64-bit parameters keep the products from overflowing.
        rgb[0] = to8(1024 * y + 1432 * cr, truncating);
        rgb[1] = to8(1024 * y - 352 * cb - 728 * cr, truncating);
        rgb[2] = to8(1024 * y + 1816 * cb, truncating);
        return 0;
    });
}

int32_t qlcYuv2RgbOutProc::ConvertThroughCurves(int32_t first, int32_t last, const qlDevT_ToneCurve curves[kCurves])
{
    for (int k = 0; k < kCurves; ++k) {
        // A table is built once and then kept. After a failed allocation, the next call resumes
        // with the first table still absent.
        if (m_tables[k])
            continue;
        if (!qlAllocTable(m_tables[k], kToneEntries))
            return QL_RAW_NO_MEMORY;
        uint16_t* t = m_tables[k].get();
        if (m_flags[k])
            MakeToneCurveLut(&curves[k], t, kToneEntries - 1);
        else
            for (int32_t i = 0; i < kToneEntries; ++i)
                t[i] = uint16_t(i >> 1);
    }
    const uint16_t* master = m_tables[0].get();
    const uint16_t* channels[3] = {m_tables[1].get(), m_tables[2].get(), m_tables[3].get()};
    const int32_t size = m_sampleSize;
    const bool truncating = TruncatingKernels();
    return ConvertLines(first, last, [&](int64_t y, int64_t cb, int64_t cr, int32_t* rgb) {
        if (size != 1 && size != 2)
            return int32_t(QL_RAW_UNSUPPORTED);
        const qlRgbSums a = qlRgbSumsOf(y, cb, cr);
        const int64_t sum[3] = {a.r, a.g, a.b};
        for (int c = 0; c < 3; ++c) {
            // The channel curve comes first, then the master. Tables store half values, so each
            // result is doubled and capped before it serves as an index or output. Through two
            // identity tables 1001 becomes 500, 1000, 500 and finally 1000. Values below 4 bypass
            // the curves.
            int32_t v = qlRgbTo16(sum[c], truncating);
            if (v >= 4)
                v = std::min(2 * int32_t(master[std::min(2 * int32_t(channels[c][v]), kToneEntries - 1)]), 65535);
            rgb[c] = size == 1 ? v >> 8 : v;
        }
        return 0;
    });
}

int32_t qlcYuv2RgbOutProc::MakeToneCurveLut(const qlDevT_ToneCurve* curve, uint16_t* table, int32_t n)
{
    // The record says how many of its twelve points count; a larger count uses the twelve.
    const int count = std::min<int>(curve->count, kCurvePoints);
    // Two extra places hold the fixed end points, so a curve with no points of its own still spans
    // the table.
    qlDevT_Point points[kCurvePoints + 2];
    points[0] = {0, 0};
    // Scaling x by 256 but y by 128 puts the result on the half scale: a point at 128, 128 lands
    // at 32768, 16384, just where the identity table would have it. Half values also stay within
    // the signed 16-bit type the spline fill writes.
    for (int i = 0; i < count; ++i)
        points[1 + i] = {uint16_t(curve->points[i].x * 256), uint16_t(curve->points[i].y * 128)};
    points[count + 1] = {uint16_t(n - 1), uint16_t((n >> 1) - 1)};
    qlDevT_Point sorted[kCurvePoints + 2];
    ql::sortPointsByX(points, size_t(count + 2), sorted);
    // The shared fill turns repeated x positions into straight segments instead of dividing by zero.
    ql::fillSplineTable(sorted, size_t(count + 2), reinterpret_cast<int16_t*>(table), size_t(n) + 1,
                        uint32_t(n >> 1));
    return 0;
}

int32_t qlcYuv2RgbOutProc::WriteLine(qllStream* out)
{
    if (!m_output || !out || !out->write)
        return QL_RAW_MISSING;
    if (m_sampleSize != 1 && m_sampleSize != 2)
        return QL_RAW_BAD_SETTING;
    const int32_t left = m_output->left, right = m_output->right;
    // The last pixel's three samples must fit the line: a width of 300 allows a right column of 99
    // at most.
    if (right < left || 3 * (right + 1) > m_width)
        return QL_RAW_BAD_SETTING;
    const uint32_t samples = uint32_t(3 * (right - left + 1));
    uint32_t bytes = samples * uint32_t(m_sampleSize);
    // One buffer for every line: each line's samples fill it whole before it is written.
    if (m_lineBytes != bytes) {
        // Cleared before allocating so that a failure leaves no size recorded, and the next call
        // allocates again instead of using a buffer it does not have.
        m_lineBytes = 0;
        if (!qlAllocTable(m_line, size_t(bytes)))
            return QL_RAW_NO_MEMORY;
        m_lineBytes = bytes;
    }
    const int32_t* line = GetLineData(0, 0);
    if (!line)
        return QL_RAW_MISSING;
    line += 3 * left;
    qlNarrowSamples(line, m_line.get(), samples, m_sampleSize);
    qllStatus status = 0;
    out->write(out->context, m_line.get(), &bytes, &status);
    return int32_t(status);
}
