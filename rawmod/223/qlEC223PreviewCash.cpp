#include "qlEC223PreviewCash.h"

#include <cstring>
#include <memory>

#include "memory/qlHandleMemory.h"
#include "qlEC223Context.h"
#include "qlEC223Records.h"
#include "qlRawModStatus.h"

namespace ec223 {

namespace {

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
        if (info.ifd2StripOffset > uint32_t(INT32_MAX))
            return kStoredImageShort;
        source->seek(source->context, QLL_SEEK_START, int32_t(info.ifd2StripOffset), &status);
        if (status)
            return status;
        qlMemBlock<uint16_t> image(static_cast<uint16_t*>(qlAllocMem(bytes)));
        if (!image)
            return QL_RAW_NO_MEMORY;
        uint32_t got = bytes;
        source->read(source->context, image.get(), &got, &status);
        if (status || got != bytes)
            return kStoredImageShort;
        auto cache = cash.NewRG1G2B(512, layout);
        if (!cache->IsValid())
            return QL_RAW_NO_MEMORY;
        const uint16_t* pixel = image.get();
        uint16_t* r = cache->R().GetBuffer();
        uint16_t* g = cache->G().GetBuffer();
        uint16_t* b = cache->B().GetBuffer();
        for (uint64_t i = 0; i < areaPixels; ++i, pixel += 3) {
            r[i] = pixel[0];
            g[i] = pixel[1];
            b[i] = pixel[2];
        }
        cache->complete = 1;
        cash.SetEighth(std::move(cache));
        return 0;
    }();
    qllStatus ignored = 0;
    source->close(source->context, &ignored);
    return result;
}

}  // namespace ec223
