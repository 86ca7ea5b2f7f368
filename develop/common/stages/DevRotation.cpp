/*
 * Turns an image by reading strips of stored source rows and writing each turned piece straight to
 * its final place in the destination. The two entry points check sizes, open the streams and fill
 * a RotationJob; RunStrips then clears the destination region, reads strip after strip and hands
 * each to PlaceStrip, which does the turning. The BMP path first rewrites the header and
 * translates the on-screen angle into storage order, because the code behind the job knows only
 * rows as stored. The first error status stops the work, and the streams opened by then are
 * closed.
 */
#include "DevRotation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "DevBmpStages.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"

namespace devlib {

namespace {

// With sides up to 65535 a row of 6-byte pixels is at most 393210 bytes, so row lengths fit 32
// bits easily.
constexpr uint32_t kLargestSide = 0xFFFF;
// Bounds the buffer for headers and gap, whose length comes from the file itself.
constexpr uint32_t kLargestHeaderRegion = 0x10000;
constexpr uint32_t kProgressStep = 7;

// The stored geometry of one rotation; rows are counted in storage order.
struct RotationJob {
    qllStream* source;
    qllStream* destination;
    // In storage order, so for a bottom-up BMP it can differ from the angle the caller gave.
    int16_t angle;
    uint32_t width;
    uint32_t height;
    uint32_t pixelSize;
    // Includes any padding, so a strip can be read in one piece.
    uint32_t sourceRowLength;
    uint32_t sourceOffset;  // of the first stored row
    uint32_t destinationRowLength;
    // The source width after a quarter turn, otherwise the source height.
    uint32_t destinationRows;
    uint32_t destinationOffset;
    uint32_t maxStripRows;
};

bool QuarterTurn(int16_t angle)
{
    return angle == 1 || angle == 3;
}

int32_t Open(qllStream* s, uint16_t mode)
{
    // Starts at 0, so a hook that leaves the status alone counts as successful; the helpers below
    // do the same.
    qllStatus status = 0;
    s->open(s->context, mode, &status);
    return status;
}

int32_t Close(qllStream* s)
{
    qllStatus status = 0;
    s->close(s->context, &status);
    return status;
}

int32_t SeekTo(qllStream* s, uint64_t at)
{
    qllStatus status = 0;
    // The offset is narrowed to a signed 32-bit value, so anything above 0x7FFFFFFF would not
    // survive the cast.
    s->seek(s->context, QLL_SEEK_START, static_cast<int32_t>(at), &status);
    return status;
}

int32_t Write(qllStream* s, const void* bytes, uint32_t length)
{
    qllStatus status = 0;
    uint32_t taken = length;
    s->write(s->context, bytes, &taken, &status);
    // A stream that takes fewer bytes without an error would leave a hole in the image, so this
    // becomes an error of its own.
    if (status == 0 && taken != length)
        status = QL_STREAM_SHORT_TAKE;
    return status;
}

// Progress is optional and therefore not asked for; tell is needed only for BMP files and checked
// there.
bool Usable(const qllStream* s)
{
    return s != nullptr && s->open != nullptr && s->close != nullptr && s->read != nullptr && s->write != nullptr &&
           s->seek != nullptr;
}

// Measures progress in pixel bytes placed. The zeros of ClearDestination and the row padding are
// not counted, so the total must be given without them.
class ProgressReport {
public:
    // A total of zero becomes 1, as Add divides by it.
    ProgressReport(qllStream* destination, uint64_t total) : m_stream(destination), m_total(total == 0 ? 1 : total)
    {
    }
    int32_t Start() { return EveryStep() ? Report(0) : 0; }
    int32_t Add(uint64_t bytes)
    {
        m_done += bytes;
        // Multiplied in 64 bits before dividing, so large images neither overflow nor lose the
        // fraction early.
        const uint32_t p = static_cast<uint32_t>(m_done * 100 / m_total);
        if (!EveryStep() || p < m_last + kProgressStep)
            return 0;
        // Rounds down to a step of 7, so reports fall on multiples of 7: at 16 percent it reports
        // 14, and the next report comes once 21 is reached.
        m_last = p / kProgressStep * kProgressStep;
        return Report(m_last);
    }
    int32_t Finish()
    {
        // Unlike the steps in between, the final report also goes out in the final-only mode.
        const uint16_t mode = m_stream->progressMode;
        return m_stream->progress != nullptr && (mode == QLL_PROGRESS_FINAL_ONLY || mode == QLL_PROGRESS_EVERY_STEP)
                   ? Report(QLL_PROGRESS_DONE)
                   : 0;
    }

private:
    bool EveryStep() const
    {
        return m_stream->progress != nullptr && m_stream->progressMode == QLL_PROGRESS_EVERY_STEP;
    }
    int32_t Report(uint32_t percent)
    {
        qllStatus status = 0;
        m_stream->progress(m_stream->context, static_cast<uint16_t>(percent), &status);
        return status;
    }
    qllStream* m_stream;
    uint64_t m_total;
    uint64_t m_done = 0;
    uint32_t m_last = 0;
};

// As many source rows as memory allows, halving the count after each failed allocation.
uint8_t* AllocateStrip(const RotationJob& job, uint32_t* rows)
{
    // The cap counts only when it is below the image height. Both entry points limit row length
    // times height to 0x7FFFFFFF, so the 32-bit product below cannot wrap.
    uint32_t n = job.maxStripRows != 0 && job.maxStripRows < job.height ? job.maxStripRows : job.height;
    for (; n != 0; n /= 2) {
        if (auto* strip = static_cast<uint8_t*>(qlAllocMem(n * job.sourceRowLength)); strip != nullptr) {
            *rows = n;
            return strip;
        }
    }
    return nullptr;
}

// The destination image region is laid down as zeros first, so every later piece lands inside
// written data and padding stays zero whatever order the pieces come in.
int32_t ClearDestination(const RotationJob& job, uint8_t* row)
{
    // The caller's row buffer must hold a whole destination row, padding included.
    std::memset(row, 0, job.destinationRowLength);
    int32_t status = SeekTo(job.destination, job.destinationOffset);
    for (uint32_t r = 0; r < job.destinationRows && status == 0; ++r)
        status = Write(job.destination, row, job.destinationRowLength);
    return status;
}

// Writes the turned pixels of source rows first to first + count - 1, where strip holds exactly
// those rows. A quarter turn makes one piece of count pixels for each source column; a half turn
// or a copy makes one piece for each source row.
int32_t PlaceStrip(const RotationJob& job, const uint8_t* strip, uint32_t first, uint32_t count, uint8_t* run,
                   ProgressReport& progress)
{
    const uint32_t px = job.pixelSize;
    const auto pixel = [&](uint32_t stripRow, uint32_t x) { return strip + size_t(stripRow) * job.sourceRowLength + x * px; };
    const auto put = [&](uint64_t at, uint32_t length) {
        // Seeks before each piece, because consecutive pieces of a quarter turn lie a whole
        // destination row apart.
        int32_t status = SeekTo(job.destination, job.destinationOffset + at);
        if (status == 0)
            status = Write(job.destination, run, length);
        return status != 0 ? status : progress.Add(length);
    };
    int32_t status = 0;
    if (QuarterTurn(job.angle)) {
        for (uint32_t x = 0; x < job.width && status == 0; ++x) {
            const bool clockwise = job.angle == 1;
            // Clockwise, the lowest source row ends up leftmost, so the strip is walked from its
            // last row to its first.
            for (uint32_t k = 0; k < count; ++k)
                std::memcpy(run + k * px, pixel(clockwise ? count - 1 - k : k, x), px);
            const uint32_t row = clockwise ? x : job.width - 1 - x;
            // Example clockwise with height 10, first 4 and count 3: the piece starts at column 10
            // - 4 - 3 = 3. Source row 6 lands in column 3 and row 4 in column 5, each at height -
            // 1 - row.
            const uint32_t column = clockwise ? job.height - first - count : first;
            status = put(uint64_t(row) * job.destinationRowLength + uint64_t(column) * px, count * px);
        }
        return status;
    }
    for (uint32_t k = 0; k < count && status == 0; ++k) {
        const uint32_t s = first + k;
        // A half turn reverses the pixels within the row here and the order of the rows below.
        if (job.angle == 2) {
            for (uint32_t x = 0; x < job.width; ++x)
                std::memcpy(run + x * px, pixel(k, job.width - 1 - x), px);
        } else {
            // Copies pixels only; source padding is left behind, and destination padding keeps its
            // zeros.
            std::memcpy(run, pixel(k, 0), size_t(job.width) * px);
        }
        const uint32_t row = job.angle == 2 ? job.height - 1 - s : s;
        status = put(uint64_t(row) * job.destinationRowLength, job.width * px);
    }
    return status;
}

// The source is open and the destination open with its header written.
int32_t RunStrips(const RotationJob& job)
{
    uint32_t stripRows = 0;
    uint8_t* strip = AllocateStrip(job, &stripRows);
    // Used first as the row of zeros and then for each turned piece, so it must hold the longest
    // of them.
    auto* run = static_cast<uint8_t*>(qlAllocMem(std::max(job.destinationRowLength, job.width * job.pixelSize)));
    // Without a strip, stripRows is 0 and the loop below would never advance; status 3 keeps it
    // from starting.
    int32_t status = strip == nullptr || run == nullptr ? 3 : 0;
    ProgressReport progress(job.destination,
                            uint64_t(job.destinationRows) * (QuarterTurn(job.angle) ? job.height : job.width) *
                                job.pixelSize);
    if (status == 0)
        status = progress.Start();
    if (status == 0)
        status = ClearDestination(job, run);
    // The source is positioned once; from here on the strips follow each other without seeking.
    if (status == 0)
        status = SeekTo(job.source, job.sourceOffset);
    for (uint32_t first = 0; first < job.height && status == 0; first += stripRows) {
        // The last strip may be shorter than the others.
        const uint32_t count = std::min(stripRows, job.height - first);
        // Rows of pixel data without padding are read back to back; stored rows whole.
        status = qlStreamReadExact(job.source, strip, count * job.sourceRowLength);
        if (status == 0)
            status = PlaceStrip(job, strip, first, count, run, progress);
    }
    if (status == 0)
        status = progress.Finish();
    qlFreeMem(run);
    qlFreeMem(strip);
    return status;
}

}  // namespace

int32_t qlDevRotateBMP(qllStream* source, qllStream* destination, int16_t angle, uint32_t maxStripRows)
{
    if (!Usable(source) || !Usable(destination) || source->tell == nullptr || destination->tell == nullptr)
        return 98;
    int32_t status = Open(source, QLL_OPEN_READ);
    if (status != 0)
        return status;
    qllStatus told = 0;
    // The BMP may start anywhere in the stream, so the source offsets below count from this
    // position.
    const uint32_t base = source->tell(source->context, &told);
    uint8_t bytes[kBmpHeaderLength];
    qlDevBmpHeader h{};
    status = told != 0 ? told : qlStreamReadExact(source, bytes, sizeof bytes);
    // After a failed read or parse the later steps are skipped by status, and the values computed
    // from h in between are not used.
    if (status == 0 && !qlDevParseBmpHeader(bytes, &h))
        status = 7;
    if (status == 0 && (h.bitsPerPixel != 24 || h.compression != 0 || h.infoSize < kBmpInfoHeaderLength))
        status = 7;
    // Negated as unsigned, since the most negative height has no positive counterpart in 32 bits.
    // It becomes 0x80000000 and is refused by the side limit.
    const uint32_t height = h.height < 0 ? 0u - static_cast<uint32_t>(h.height) : static_cast<uint32_t>(h.height);
    const uint32_t width = static_cast<uint32_t>(h.width);
    if (status == 0 && (h.width <= 0 || h.height == 0 || width > kLargestSide || height > kLargestSide ||
                        h.dataOffset < kBmpHeaderLength || h.dataOffset > kLargestHeaderRegion))
        status = 96;
    // The headers and whatever lies between them and the pixels (larger information headers,
    // masks) go along, so the turned file stays readable.
    std::vector<uint8_t> region;
    if (status == 0) {
        region.resize(h.dataOffset);
        // The header bytes were already consumed above, so the region is read again from its
        // start.
        status = SeekTo(source, base);
        if (status == 0)
            status = qlStreamReadExact(source, region.data(), h.dataOffset);
    }
    RotationJob job{source, destination, angle, width, height, 3, 0, 0, 0, 0, 0, maxStripRows};
    if (status == 0) {
        // Stored rows of a bottom-up file run upwards, so the same turn on screen takes the
        // other quarter turn in storage order.
        if (h.height > 0 && QuarterTurn(angle))
            job.angle = angle == 1 ? 3 : 1;
        job.sourceRowLength = qlDevBmpStoredRowLength(width, 24);
        job.sourceOffset = base + h.dataOffset;
        qlDevBmpHeader turned = h;
        if (QuarterTurn(angle)) {
            turned.width = static_cast<int32_t>(height);
            // The sign of the height gives the row order, so it is carried over: the turned file
            // is stored the same way round as the source. The resolutions change places along with
            // the sides.
            turned.height = h.height < 0 ? -h.width : h.width;
            turned.xPixelsPerMetre = h.yPixelsPerMetre;
            turned.yPixelsPerMetre = h.xPixelsPerMetre;
        }
        job.destinationRowLength = qlDevBmpStoredRowLength(static_cast<uint32_t>(turned.width), 24);
        job.destinationRows = QuarterTurn(angle) ? width : height;
        const uint64_t imageSize = uint64_t(job.destinationRowLength) * job.destinationRows;
        // Checked in 64 bits, before anything is written, because stream offsets are signed 32-bit
        // values.
        if (job.sourceRowLength == 0 || job.destinationRowLength == 0 || imageSize + h.dataOffset > 0x7FFFFFFFu ||
            uint64_t(job.sourceRowLength) * height + job.sourceOffset > 0x7FFFFFFFu)
            status = 96;
        // A size of zero, which the format allows for uncompressed images, stays zero; any other
        // is computed anew, since padding may have changed.
        if (h.imageSize != 0 || QuarterTurn(angle))
            turned.imageSize = h.imageSize != 0 ? static_cast<uint32_t>(imageSize) : 0;
        turned.fileSize = static_cast<uint32_t>(h.dataOffset + imageSize);
        // Written over the copied region, so the bytes behind the formatted part go out as they
        // were read.
        qlDevFormatBmpHeader(turned, region.data());
    }
    bool destinationOpened = false;
    if (status == 0) {
        // Set before the open, so the destination is closed even when that open fails.
        destinationOpened = true;
        status = Open(destination, QLL_OPEN_WRITE);
        const uint32_t at = status == 0 ? destination->tell(destination->context, &told) : 0;
        status = status != 0 ? status : told;
        // Pixels go behind the header at the position where the destination stood when opened.
        job.destinationOffset = at + h.dataOffset;
        if (status == 0)
            status = Write(destination, region.data(), h.dataOffset);
        if (status == 0)
            status = RunStrips(job);
    }
    // Both closes run whatever happened before. An earlier error wins over a close error, and the
    // source's close error over the destination's.
    const int32_t closedSource = Close(source);
    const int32_t closedDestination = destinationOpened ? Close(destination) : 0;
    return status != 0 ? status : closedSource != 0 ? closedSource : closedDestination;
}

int32_t qlDevRotatePixels(qllStream* source, qllStream* destination, int16_t angle, uint32_t width, uint32_t height,
                          uint8_t bitsPerSample, uint32_t sourceRowLength, uint32_t startOffset, uint32_t maxStripRows)
{
    if (!Usable(source) || !Usable(destination))
        return 98;
    if (bitsPerSample == 0)
        return 96;
    // Three samples of one or two bytes; 10 or 12 bits, for example, take two bytes each.
    const uint32_t px = bitsPerSample > 8 ? 6 : 3;
    // As the source row is at least as long as its pixels, the limit on the source also bounds the
    // unpadded destination.
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide || sourceRowLength < width * px ||
        uint64_t(sourceRowLength) * height + startOffset > 0x7FFFFFFFu)
        return 96;
    // Destination rows are packed and start at offset 0. A 100 x 40 image of 8-bit samples turned
    // by a quarter gives 100 rows of 40 x 3 = 120 bytes.
    RotationJob job{source, destination, angle, width, height, px, sourceRowLength, startOffset,
                    (QuarterTurn(angle) ? height : width) * px, QuarterTurn(angle) ? width : height, 0, maxStripRows};
    int32_t status = Open(source, QLL_OPEN_READ);
    if (status != 0)
        return status;
    bool destinationOpened = false;
    if (status == 0) {
        destinationOpened = true;
        status = Open(destination, QLL_OPEN_WRITE);
        if (status == 0)
            status = RunStrips(job);
    }
    const int32_t closedSource = Close(source);
    const int32_t closedDestination = destinationOpened ? Close(destination) : 0;
    return status != 0 ? status : closedSource != 0 ? closedSource : closedDestination;
}

}  // namespace devlib
