/*
 * Writes pixel rows as an Exif TIFF through the codec library. It checks the request and both
 * streams first, then has the codec build an info object from the description and records, opens a
 * writer on that object and hands over the rows one by one. An extended request describes a source
 * of its own size and may come without pixels; a plain one takes the stored size of the
 * description. The info object must outlive the writer, which is opened on tags inside it.
 */
#include "LbExifTiffWriter.h"

#include <cstring>
#include <vector>

#include "DevStage.h"
#include "LbOutsideCalls.h"
#include "LbPropertyLists.h"
#include "LbStatus.h"
#include "LbStreamCalls.h"
#include "streams/qlStreamLength.h"

namespace devlibb {

namespace {

#pragma pack(push, 1)
// Handed to the codec by address, so field order and packing are fixed; the assertion below
// catches a change in size.
struct SourceDescription {
    uint32_t one;
    uint8_t kind, bitsPerSample, bitsPerPixel, colour;
    uint16_t width, height;
    float aspect;
    uint16_t xDensity, yDensity;
};
#pragma pack(pop)
static_assert(sizeof(SourceDescription) == 20);

}  // namespace

int32_t qlExifTiffWrite(const ExifTiffRequest& q)
{
    int32_t status = 0;
    qllStream* progress = devlib::qlDevCreateProgressStage(nullptr, q.output, 1, &status);
    if (progress == nullptr)
        return status;
    // Releases the progress stage on each of the many returns below.
    struct Release {
        qllStream* p;
        ~Release() { devlib::qlDevDisposeProgressStage(p); }
    } release{progress};
    if (q.extended && q.sourceKind != 4)
        return kErrBadKind;
    // Mode 9 has 16 bits per sample and the others 8; mode 8 is accepted for extended requests
    // alone.
    const bool known = q.bitsMode == 3 || q.bitsMode == 9 || (q.extended && q.bitsMode == 8);
    if (!known)
        return kErrBadKind;
    if ((!q.extended && q.pixels == nullptr) || q.description == nullptr)
        return kErrNullArgument;
    qllStatus s = 0;
    if (!q.extended) {
        qlStreamOpen(q.pixels, QLL_OPEN_READ, &s);
        if (s == 0)
            qlStreamClose(q.pixels, &s);
        if (s != 0)
            return s;
    }
    // Pixels that say they are fewer than the picture get the status their rows would end on,
    // before the writer takes memory for the whole picture and the output is emptied.
    const uint64_t rowBytes = q.bitsMode == 9 ? 6 : 3;
    const uint64_t pictureBytes = q.extended ? rowBytes * q.sourceWidth * q.sourceHeight
                                             : rowBytes * q.description->storedWidth * q.description->storedHeight;
    // A reported length of 0 is not compared, and missing rows then show up when they are read.
    if (const uint32_t held = qlTellStreamLength(q.pixels); held != 0 && held < pictureBytes)
        return kLibraryBase | 0xA7;
    qlStreamOpen(progress, QLL_OPEN_WRITE, &s);
    if (s == 0)
        qlStreamClose(progress, &s);
    if (s != 0)
        return s;

    // A reference, so the depth and size set here change the caller's description. The codec reads
    // them when it creates the info object.
    qlBaseFullViewProperties& d = *q.description;
    const bool wide = q.bitsMode == 9;
    d.view.bitsPerPixel = wide ? 48 : 24;
    d.view.bitsPerSample = wide ? 16 : 8;
    d.view.width = d.storedWidth;
    d.view.height = d.storedHeight;

    uintptr_t info = 0;
    if (q.extended) {
        const SourceDescription source{1, 4, 8, 24, 1, q.sourceWidth, q.sourceHeight, d.storedAspectRatio,
                                       d.storedXResolution, d.storedYResolution};
        auto create = CodecFn<QLCodeB_CreateExifTiffInfoObjectFromFcmPropsExFn>(
            kQLCode_CreateExifTiffInfoObjectFromFcmPropsEx);
        status = create != nullptr ? create(q.bitsMode, &d, q.picture, q.shooting, q.properties, q.option, &info,
                                            &source)
                                   : kMissing;
    } else {
        auto create =
            CodecFn<QLCodeB_CreateExifTiffInfoObjectFromFcmPropsFn>(kQLCode_CreateExifTiffInfoObjectFromFcmProps);
        status = create != nullptr ? create(q.bitsMode, &d, q.picture, q.shooting, q.properties, q.option, &info)
                                   : kMissing;
    }
    if (status != 0)
        return status;
    auto freeInfo = CodecFn<decltype(&QLCode_FreeExifTiffInfoObject)>(kQLCode_FreeExifTiffInfoObject);
    auto* infoBytes = reinterpret_cast<uint8_t*>(info);
    const qlRuntimeTypeProperty* model = qlFindLastRuntimeProperty(q.properties, 58);
    uint32_t modelId = 0;
    if (model != nullptr && RecordLength(model) >= 4)
        std::memcpy(&modelId, RecordData(model), 4);
    // A plain request writes the id even without property 58, as 0. An extended one without that
    // property keeps what the codec put there.
    if (!q.extended || model != nullptr)
        std::memcpy(infoBytes + QLCODEB_INFO_MODEL_ID, &modelId, 4);

    const uint16_t options[4] = {1, q.sourceWidth, q.sourceHeight, 8};
    uintptr_t writer = 0;
    auto open = CodecFn<QLCodeB_ExifTiffWriterOpenFn>(kQLCode_ExifTiffWriterOpen);
    status = open != nullptr ? open(progress, q.extended ? q.writerOption : 0, info, infoBytes + QLCODEB_INFO_TAGS,
                                    q.extended ? options : nullptr, &writer)
                             : kMissing;
    // No rows have been handed over yet, so the info object is all there is to release besides the
    // progress stage.
    if (status != 0 || writer == 0) {
        if (freeInfo != nullptr)
            freeInfo(info);
        return status;
    }
    // Rows are as wide and as many as the source has in an extended request, otherwise as in the
    // description.
    const uint32_t rowWidth = q.extended ? q.sourceWidth : d.view.width;
    const uint32_t rows = q.extended ? q.sourceHeight : d.view.height;
    std::vector<uint8_t> row(size_t(rowWidth) * (wide ? 6 : 3));
    const uint16_t mode = progress->progressMode;
    if (q.pixels != nullptr)
        qlStreamOpen(q.pixels, QLL_OPEN_READ, &s);
    status = s;
    uint32_t last = 0;
    for (uint32_t y = 0; y < rows && status == 0; ++y) {
        if (mode == 3) {
            const uint32_t p = 100 * y / rows;
            // Reports once the figure is more than 7 above the last one: with 100 rows that is at
            // 8, 16, 24 and so on. The last figure moves only after a successful report.
            if (p > last + 7 && (status = qlStreamProgress(progress, uint16_t(p), &s)) == 0)
                last = p;
        }
        if (status == 0 && q.pixels != nullptr) {
            qlReadExact(q.pixels, row.data(), uint32_t(row.size()), kLibraryBase, &s);
            status = s;
        }
        if (status == 0)
            status = CodeTransferData(writer, row.data(), 1);
        // Without pixels the single row, still all zeros, is handed over once.
        if (q.pixels == nullptr)
            break;
    }
    if (status == 0 && (mode == 2 || mode == 3))
        status = qlStreamProgress(progress, 100, &s);
    if (q.pixels != nullptr)
        qlStreamClose(q.pixels, &s);
    // Closed even after an error, and before the info object is freed. An earlier error is
    // returned in preference to the closing status.
    const int32_t closed = CodeClose(writer);
    if (freeInfo != nullptr)
        freeInfo(info);
    return status != 0 ? status : closed;
}

}  // namespace devlibb
