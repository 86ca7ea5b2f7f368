/*
 * Counts the values of three-byte pixels, reading one row at a time from a stream, and can scale
 * the counts to a fixed total so that images of different sizes compare. Separately, it passes
 * tone-curve points to the develop library of the camera's line, where the model id decides both
 * the library and the form of the call.
 */
#include "ihlHistogram.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "ihlCameraLine.h"
#include "ihlImageHandling.h"
#include "ihlLineTables.h"
#include "ihlStreamAccess.h"

namespace ihl {

namespace {

constexpr int kBins = 256;
constexpr int32_t kStreamLacksOperations = IHL_ERR_STREAM_LACKS_CALLS;
constexpr int32_t kShortRead = IHL_ERR_SHORT_PIXELS;
constexpr int32_t kTooFewPoints = IHL_ERR_NOT_CONVERTIBLE;
constexpr double kNormalPixels = 19200.0;
constexpr uint16_t kCurveTop = 4095;

const int32_t kFourPointModels[] = {static_cast<int32_t>(0x80000001), static_cast<int32_t>(0x80000167),
                                    static_cast<int32_t>(0x80000168), static_cast<int32_t>(0x80000170), 0x01140000,
                                    0x01668000};

// Edges are inclusive and zero-based. An image one pixel wide or high fails for every rectangle,
// since right and bottom must be at least 1. Reversed edges pass here and are caught by the
// caller.
bool validRect(const qlRect& r, int32_t width, int32_t height)
{
    return r.left >= 0 && r.left <= width - 2 && r.right >= 1 && r.right <= width - 1 && r.top >= 0 &&
           r.top <= height - 1 && r.bottom >= 1 && r.bottom <= height - 1;
}

// Truncates rather than rounds. The limits come before the cast because converting a double
// outside the range of uint32_t is undefined.
uint32_t normalised(uint32_t bin, float factor)
{
    const double value = std::trunc(static_cast<double>(bin) * factor);
    if (value < 0)
        return 0;
    if (value >= 4294967296.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

}  // namespace

int32_t HistogramOf(qllStream* pixels, const qlSize& size, const qlRect* rect, bool normalise, HistogramPass pass,
                    uint32_t* bins[3])
{
    if (pixels->open == nullptr || pixels->read == nullptr || pixels->seek == nullptr || pixels->close == nullptr)
        return kStreamLacksOperations;
    const int count = pass == HistogramPass::Colour ? 3 : 1;
    for (int c = 0; c < count; ++c)
        std::memset(bins[c], 0, kBins * sizeof(uint32_t));
    // The default rectangle skips validRect, so a 1 by 1 image can still be counted when no
    // rectangle is given.
    qlRect r{0, size.width - 1, 0, size.height - 1};
    if (rect != nullptr) {
        r = {static_cast<int16_t>(rect->left), static_cast<int16_t>(rect->right), static_cast<int16_t>(rect->top),
             static_cast<int16_t>(rect->bottom)};
        if (!validRect(r, size.width, size.height))
            return IHL_ERR_BAD_ARGUMENT;
    }
    if (size.width <= 0 || size.height <= 0 || r.right < r.left || r.bottom < r.top)
        return IHL_ERR_BAD_ARGUMENT;
    const uint64_t rowBytes = uint64_t{static_cast<uint32_t>(size.width)} * 3;
    // Rows above the rectangle are skipped by a seek: at width 1000 and top 10 it starts at byte
    // 30000. The product is formed in 64 bits and then limited, because the seek takes a signed
    // 32-bit offset.
    const uint64_t start = rowBytes * static_cast<uint32_t>(r.top);
    if (rowBytes > 0x7FFFFFFF || start > 0x7FFFFFFF)
        return IHL_ERR_BAD_ARGUMENT;
    if (qllStatus status = StreamOpen(pixels, QLL_OPEN_READ); status != 0)
        return status;
    qllStatus status = StreamSeek(pixels, QLL_SEEK_START, static_cast<int32_t>(start));
    std::vector<uint8_t> row;
    try {
        row.resize(rowBytes);
    } catch (const std::bad_alloc&) {
        // The stream is already open here, so the allocation failure is caught to close it before
        // returning.
        StreamClose(pixels);
        return IHL_ERR_NO_MEMORY;
    }
    for (int32_t y = r.top; status == 0 && y <= r.bottom; ++y) {
        uint32_t delivered = 0;
        status = StreamRead(pixels, row.data(), static_cast<uint32_t>(rowBytes), &delivered);
        // A row cut short is an error even when the read itself succeeded; the bins then keep the
        // counts of the rows before it, not normalised.
        if (status == 0 && delivered < rowBytes)
            status = kShortRead;
        if (status != 0)
            break;
        for (int32_t x = r.left; x <= r.right; ++x) {
            const uint8_t* p = row.data() + size_t(x) * 3;
            if (pass == HistogramPass::Colour) {
                ++bins[0][p[0]];
                ++bins[1][p[1]];
                ++bins[2][p[2]];
            } else {
                // The weights add up to 10, and 0.5 turns the truncation into rounding: (100, 150,
                // 50) gives 1240 / 10 + 0.5 = 124.5, so bin 124. White gives 255.5 and lands in
                // bin 255.
                const double y10 = (3.0 * p[0] + 5.9 * p[1] + 1.1 * p[2]) / 10.0 + 0.5;
                const int bin = static_cast<int>(std::trunc(y10));
                ++bins[0][bin > 255 ? 255 : bin];
            }
        }
    }
    if (status == 0 && normalise) {
        // A rectangle of 240 by 160 has 38400 pixels, so the factor is 0.5 and a bin of 7 becomes
        // 3. Because of the truncation the scaled bins can add up to less than 19200.
        const double pixelsCounted = double(r.right - r.left + 1) * double(r.bottom - r.top + 1);
        const float factor = static_cast<float>(kNormalPixels / pixelsCounted);
        for (int c = 0; c < count; ++c) {
            for (int b = 0; b < kBins; ++b)
                bins[c][b] = normalised(bins[c][b], factor);
        }
    }
    StreamClose(pixels);
    return status;
}

int32_t SplineArray(uint32_t modelId, uint16_t count, const void* points, uint16_t length, uint16_t maximum,
                    uint16_t* table)
{
    const auto model = static_cast<int32_t>(modelId);
    if (IsSecondLineModel(model)) {
        bool fourPoints = false;
        for (int32_t m : kFourPointModels)
            fourPoints = fourPoints || m == model;
        if (fourPoints) {
            // This call takes a fixed list of inner points, without count, length or maximum. The
            // end points (0, 0) and (4095, 4095) are dropped, so five points that include both
            // leave three, the fewest accepted; the fourth entry then stays zero.
            uint16_t list[4][2] = {};
            int kept = 0;
            const auto* given = static_cast<const uint16_t*>(points);
            for (uint16_t i = 0; given != nullptr && i < count; ++i) {
                const uint16_t x = given[2 * i], y = given[2 * i + 1];
                if ((x == 0 && y == 0) || (x == kCurveTop && y == kCurveTop))
                    continue;
                // The library's list holds four points; a fifth inner point is refused.
                if (kept == 4)
                    return kTooFewPoints;
                list[kept][0] = x;
                list[kept][1] = y;
                ++kept;
            }
            if (kept < 3)
                return kTooFewPoints;
            auto spline = SlotOf<DevelopGetSplineArrayFn>(Line::Second, kSlotDevelopGetSplineArray);
            return spline != nullptr ? spline(list, table) : IHL_ERR_NOT_BOUND;
        }
        // The other models of the second line take the caller's points unfiltered, in the same
        // form of call as the first line.
        auto spline = SlotOf<DevelopGetSplineArrayExFn>(Line::Second, kSlotDevelopGetSplineArrayEx);
        return spline != nullptr ? spline(points, count, table, length, maximum) : IHL_ERR_NOT_BOUND;
    }
    auto spline = SlotOf<DevelopGetSplineArrayExFn>(Line::First, kSlotDevelopGetSplineArrayEx);
    return spline != nullptr ? spline(points, count, table, length, maximum) : IHL_ERR_NOT_BOUND;
}

}  // namespace ihl
