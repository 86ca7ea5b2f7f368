/*
 * Turns the file's stored RGB image into three cached planes. An existing cache ends the call at
 * once; otherwise the stream's calls and the image size are checked before the source is opened.
 * The work then runs inside a lambda, so its early returns still reach the single close. The cache
 * is handed over once its planes are filled, so a failed read leaves none behind.
 */
#include "qlEC223PreviewCash.h"

#include <cstring>
#include <memory>

#include "memory/qlHandleMemory.h"
#include "qlEC223Context.h"
#include "qlEC223Records.h"
#include "qlRawModStatus.h"
#include "bytes/qlByteOrder.h"

namespace ec223 {

namespace {

// The file's TIFF byte-order mark: true for "MM", whose stored image holds its samples
// big-endian; "II" files hold them little-endian.
int32_t bigEndianFile(qllStream* source, bool* big)
{
    qllStatus status = 0;
    source->seek(source->context, QLL_SEEK_START, 0, &status);
    if (status)
        return status;
    uint8_t mark[2] = {};
    // The count goes in as the bytes wanted and comes back as the bytes read, which exposes a
    // short read.
    uint32_t got = 2;
    source->read(source->context, mark, &got, &status);
    if (status || got != 2)
        return kStoredImageShort;
    *big = mark[0] == 'M' && mark[1] == 'M';
    return 0;
}

}  // namespace

int32_t qlMakePreviewCash(qlcRawInfo& raw, const qlcImgLayout& layout)
{
    qlcCash& cash = *raw.cash;
    if (cash.Eighth())
        return 0;
    const qlVK2developInfo& info = qlInfoOf(raw);
    qllStream* source = raw.source;
    if (!source || !source->open || !source->seek || !source->read || !source->close)
        return QL_RAW_MISSING;
    const uint64_t pixels = uint64_t(info.ifd2Width) * info.ifd2Height;
    // Edges are inclusive: 0 to 499 by 0 to 374 is 500 * 375 = 187500 pixels.
    const uint64_t areaPixels = (uint64_t(layout.right) - layout.left + 1) * (uint64_t(layout.bottom) - layout.top + 1);
    // The area is filled in storage order: an image with fewer pixels would be read past its end.
    if (layout.right < layout.left || layout.bottom < layout.top || pixels < areaPixels)
        return kStoredImageShort;
    const uint32_t bytes = uint32_t(pixels * 6);
    qllStatus st = 0;
    source->open(source->context, QLL_OPEN_READ, &st);
    if (st)
        return st;
    const auto result = [&]() -> int32_t {
        qllStatus status = 0;
        // The seek takes a signed 32-bit offset, so a larger value would turn negative.
        if (info.ifd2StripOffset > uint32_t(INT32_MAX))
            return kStoredImageShort;
        bool big = false;
        if (const int32_t s = bigEndianFile(source, &big))
            return s;
        source->seek(source->context, QLL_SEEK_START, int32_t(info.ifd2StripOffset), &status);
        if (status)
            return status;
        qlMemBlock<uint8_t> image(static_cast<uint8_t*>(qlAllocMem(bytes)));
        if (!image)
            return QL_RAW_NO_MEMORY;
        uint32_t got = bytes;
        source->read(source->context, image.get(), &got, &status);
        if (status || got != bytes)
            return kStoredImageShort;
        auto cache = cash.NewRG1G2B(512, layout);
        if (!cache->IsValid())
            return QL_RAW_NO_MEMORY;
        // Each sample in the file's byte order, whatever the host's.
        const uint8_t* pixel = image.get();
        const auto sample = [big](const uint8_t* at) {
            return qlLoad16(at, big);
        };
        uint16_t* r = cache->R().GetBuffer();
        uint16_t* g = cache->G().GetBuffer();
        uint16_t* b = cache->B().GetBuffer();
        for (uint64_t i = 0; i < areaPixels; ++i, pixel += 6) {
            // Pixels are packed as three 16-bit samples: pixel 2 starts at byte 12, with its green
            // at 14.
            r[i] = sample(pixel);
            g[i] = sample(pixel + 2);
            b[i] = sample(pixel + 4);
        }
        // The mark is set after the fill and before ownership passes to cash, as the local pointer
        // is given up on the next line.
        cache->complete = 1;
        cash.SetEighth(std::move(cache));
        return 0;
    }();
    // The close status is dropped so that it cannot replace the result of the work.
    qllStatus ignored = 0;
    source->close(source->context, &ignored);
    return result;
}

}  // namespace ec223
