// Applying a table: per pixel a tetrahedral interpolation in the grid cell the colour falls
// in, in integers, then the JFIF conversion of the looked-up YCbCr back to RGB.
#include <algorithm>
#include <vector>

#include "TintsetTable.h"
#include "memory/qlHandleMemory.h"
#include "bytes/qlByteOrder.h"

namespace devlib {

namespace {

constexpr uint32_t kStride[3] = {81, 9, 1};  // red, green, blue in the working planes

// Weights four corners of the cell on a path from base to the opposite corner, one axis at a time.
// The fractions must come in falling order, or a weight turns negative; the four weights add up to
// 64. Dividing by 128 also halves the entry: four nodes of 200 give (12800 + 64) / 128 = 100.
int32_t Interpolate(const int32_t* plane, uint32_t base, const uint32_t axis[3], const int32_t f[3])
{
    const uint32_t a1 = base + kStride[axis[0]];
    const uint32_t a2 = a1 + kStride[axis[1]];
    const uint32_t upper = base + 81 + 9 + 1;
    const int32_t s = (64 - f[0]) * plane[base] + (f[0] - f[1]) * plane[a1] + (f[1] - f[2]) * plane[a2] +
                      f[2] * plane[upper];
    return (s + 64) / 128;
}

// Cuts the fraction off instead of rounding. The range checks come first because converting a
// double outside the byte's range is undefined.
uint8_t ToByte(double v)
{
    if (v > 255)
        return 255;
    if (v < 0)
        return 0;
    return static_cast<uint8_t>(v);
}

int32_t ReportProgress(qllStream* s, uint32_t percent)
{
    qllStatus status = 0;
    s->progress(s->context, static_cast<uint16_t>(percent), &status);
    return status;
}

}  // namespace

// Turns the order of the axes round: red runs fastest in the table, blue in the planes. Entry 1 (r
// = 1, g = 0, b = 0), at byte 6, goes to plane index 81.
void qlDevUnpackTintsetTable(const uint8_t* table, TintsetPlanes* planes)
{
    for (uint32_t b = 0; b < kTintsetNodes; ++b)
        for (uint32_t g = 0; g < kTintsetNodes; ++g)
            for (uint32_t r = 0; r < kTintsetNodes; ++r) {
                const uint8_t* e = table + (b * 81 + g * 9 + r) * 6;
                const auto value = [e](int k) { return int32_t(static_cast<int16_t>(qlLoadLE16(e + 2 * k))); };
                const uint32_t n = r * 81 + g * 9 + b;
                planes->y[n] = value(0);
                planes->dr[n] = value(1);
                planes->db[n] = value(2);
            }
}

void qlDevTintsetTransformRows(uint32_t width, uint32_t rows, const uint8_t* source, const TintsetPlanes& planes,
                               uint8_t* destination)
{
    const size_t pixels = size_t(width) * rows;
    for (size_t p = 0; p < pixels; ++p) {
        const uint8_t* in = source + 3 * p;
        uint32_t index[3];
        int32_t fraction[3];
        for (int k = 0; k < 3; ++k) {
            // Nodes lie 40 codes apart, with 64 steps between them: 100 gives 160, which is node 2
            // and fraction 32, halfway. The top value 255 gives 408, node 6 and fraction 24, so
            // the upper corner is at most node 7 and stays inside the nine nodes.
            const uint32_t code = 8u * in[k] / 5;
            index[k] = code >> 6;
            fraction[k] = static_cast<int32_t>(code & 63);
        }
        // The axes by falling fraction; with equal fractions either order weighs the same.
        uint32_t axis[3] = {0, 1, 2};
        std::stable_sort(axis, axis + 3, [&](uint32_t a, uint32_t b) { return fraction[a] > fraction[b]; });
        const int32_t f[3] = {fraction[axis[0]], fraction[axis[1]], fraction[axis[2]]};
        const uint32_t base = index[0] * 81 + index[1] * 9 + index[2];
        const int32_t y = std::clamp(Interpolate(planes.y, base, axis, f), 0, 255);
        const int32_t dr = std::clamp(Interpolate(planes.dr, base, axis, f), -128, 127);
        const int32_t db = std::clamp(Interpolate(planes.db, base, axis, f), -128, 127);
        uint8_t* out = destination + 3 * p;
        // With y = 100, dr = 50 and db = 0 the sums are 170.1, 64.3 and 100, stored as 170, 64 and
        // 100.
        out[0] = ToByte(y + 1.402 * dr);
        out[1] = ToByte(y - 0.344 * db - 0.714 * dr);
        out[2] = ToByte(y + 1.772 * db);
    }
}

int32_t qlDevApplyTintsetTable(qllStream* source, qllStream* destination, const int32_t* size, const uint8_t* table)
{
    if (source == nullptr || destination == nullptr || size == nullptr || table == nullptr || source->open == nullptr ||
        source->read == nullptr || source->close == nullptr || destination->open == nullptr ||
        destination->write == nullptr || destination->close == nullptr)
        return 98;
    if (size[0] <= 0 || size[1] <= 0 || size[0] > 0xFFFF || size[1] > 0xFFFF)
        return 96;
    const auto width = static_cast<uint32_t>(size[0]), height = static_cast<uint32_t>(size[1]);
    qllStatus status = 0;
    source->open(source->context, QLL_OPEN_READ, &status);
    if (status != 0)
        return status;
    destination->open(destination->context, QLL_OPEN_WRITE, &status);
    // The source is already open, so it is closed here; the failure of the destination's open is
    // what the caller gets.
    if (status != 0) {
        qllStatus ignored = 0;
        source->close(source->context, &ignored);
        return status;
    }
    const bool everyStep = destination->progress != nullptr && destination->progressMode == QLL_PROGRESS_EVERY_STEP;
    int32_t result = everyStep ? ReportProgress(destination, 0) : 0;
    TintsetPlanes planes;
    qlDevUnpackTintsetTable(table, &planes);
    const uint32_t rowBytes = width * 3;
    auto* in = static_cast<uint8_t*>(qlAllocMem(rowBytes));
    auto* out = static_cast<uint8_t*>(qlAllocMem(rowBytes));
    if (result == 0 && (in == nullptr || out == nullptr))
        result = 3;
    uint32_t last = 0;
    for (uint32_t y = 0; y < height && result == 0; ++y) {
        uint32_t length = rowBytes;
        source->read(source->context, in, &length, &result);
        if (result != 0)
            break;
        // A read may deliver less than a row, and the write then passes on just that length; the
        // limit keeps a larger count from running past the buffers.
        length = std::min(length, rowBytes);
        qlDevTintsetTransformRows(length / 3, 1, in, planes, out);
        destination->write(destination->context, out, &length, &result);
        // y counts the rows before this one, so this stops short of 100, which is left to the
        // final report. Four rows give 0, 25, 50 and 75, and the 0 is not repeated.
        const uint32_t p = 100 * y / height;
        if (result == 0 && everyStep && p != last) {
            last = p;
            result = ReportProgress(destination, p);
        }
    }
    if (result == 0 && destination->progress != nullptr && destination->progressMode != QLL_PROGRESS_NONE)
        result = ReportProgress(destination, QLL_PROGRESS_DONE);
    qllStatus closed = 0;
    // Both streams are closed after an error too, and the first nonzero status is the one
    // returned.
    source->close(source->context, &closed);
    result = result != 0 ? result : closed;
    closed = 0;
    destination->close(destination->context, &closed);
    result = result != 0 ? result : closed;
    qlFreeMem(in);
    qlFreeMem(out);
    return result;
}

}  // namespace devlib
