// The lossless turn of a camera JPEG: the codec turns the compressed image, the thumbnail is
// turned with it, the orientation-bound properties are turned, and the DCF core writes the file
// around them with the camera file's own Exif block edited to match.
#include <cstring>
#include <utility>

#include "DevCodecCalls.h"
#include "DevConversions.h"
#include "DevDcf.h"
#include "DevParseCalls.h"
#include "DevRecordAccess.h"
#include "DevStage.h"
#include "DevStatus.h"
#include "DevStreamCalls.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"

namespace devlib {

namespace {

constexpr int32_t kNoTemporaryStream = 160;
constexpr int32_t kProgressStep = 7;
constexpr uint32_t kListEntries = 200;
// Room is kept for the added-rotation record and the list's null entry.
constexpr uint32_t kMostSplitRecords = kListEntries - 2;
// The parse library's answer for a file without the Exif data or thumbnail asked for.
constexpr uint16_t kParseNoThumbnail = 44;

struct MemStreams {
    qllStream* properties[4] = {};
    qllStream* normalThumb = nullptr;
    qllStream* rotSrc = nullptr;
    qllStream* rotThumb = nullptr;
    qllStream* progress = nullptr;
    qllStream* thumbStage = nullptr;
    qllStream* srcStage = nullptr;

    ~MemStreams()
    {
        qlDevDisposeProgressStage(srcStage);
        qlDevDisposeProgressStage(thumbStage);
        qlDevDisposeProgressStage(progress);
        for (qllStream* s : properties)
            qlDisposeMemStream(s, 1);
        qlDisposeMemStream(normalThumb, 1);
        qlDisposeMemStream(rotSrc, 1);
        qlDisposeMemStream(rotThumb, 1);
    }
};

// Appends a pointer to each whole record of the run; a record that would pass the end of the
// data ends it, so no pointer leads outside the buffer.
void SplitRecords(qllStream* stream, qlRuntimeTypeProperty** list, uint32_t& count)
{
    auto* data = static_cast<uint8_t*>(qlGetMemStreamBuffer(stream));
    const uint32_t length = qlGetMemStreamLength(stream);
    uint32_t at = 0;
    while (data != nullptr && count < kMostSplitRecords && length - at >= QL_PROPERTY_HEADER_SIZE) {
        auto* record = reinterpret_cast<qlRuntimeTypeProperty*>(data + at);
        const uint64_t size = uint64_t{QL_PROPERTY_HEADER_SIZE} + RecordLength(record);
        if (RecordId(record) == 0 || size > length - at)
            break;
        list[count++] = record;
        at += static_cast<uint32_t>(size);
    }
    list[count] = nullptr;
}

bool IsStandardThumbnail(const qlBaseViewProperties& view)
{
    return (view.width == 160 && view.height == 120) || (view.width == 120 && view.height == 160);
}

// A lossless turn trims the blocks that cannot move to the other edge; a thumbnail that would
// lose rows that way is turned by its pixels instead, so it keeps its standard size.
bool TurnsWhole(qllStream* thumbnail, int16_t code)
{
    if (code < 1 || code > 3)
        return true;
    qllStream* turned = qlCreateStepMemStream(65536, QLL_PROGRESS_NONE, nullptr, "TrimTest");
    if (turned == nullptr)
        return false;
    qlBaseFullViewProperties before{}, after{};
    uintptr_t decoder = 0;
    bool whole = CodecOpen(thumbnail, kCodecDecoder, &before, &decoder) == 0;
    if (whole)
        CodecClose(decoder);
    whole = whole && CodecRotateJpeg(thumbnail, turned, code, 0) == 0 &&
            CodecOpen(turned, kCodecDecoder, &after, &decoder) == 0;
    if (whole) {
        CodecClose(decoder);
        const bool quarter = code != 2;
        whole = after.view.width == (quarter ? before.view.height : before.view.width) &&
                after.view.height == (quarter ? before.view.width : before.view.height);
    }
    qlDisposeMemStream(turned, 1);
    return whole;
}

}  // namespace

int32_t qlDevRotateJpeg(qllStream* source, int32_t angle, qllStream* destination)
{
    if (source == nullptr || destination == nullptr)
        return kBadArgument;
    const auto code = static_cast<int16_t>(angle);
    MemStreams m;
    for (qllStream*& s : m.properties) {
        if ((s = qlCreateStepMemStream(2048, QLL_PROGRESS_NONE, nullptr, "RttPropStrm")) == nullptr)
            return kNoTemporaryStream;
    }
    if ((m.normalThumb = qlCreateStepMemStream(524288, QLL_PROGRESS_NONE, nullptr, "NormalThumb")) == nullptr)
        return kNoTemporaryStream;
    qlBaseViewProperties view{};
    qlBaseFullViewProperties fullView{};
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    qlRuntimeTypeProperty* list[kListEntries] = {};
    const int32_t parsed = ParseThumbnailFile(source, &view, &fullView, &picture, &shooting, m.properties[0],
                                              m.properties[1], m.properties[2], m.normalThumb);
    uint32_t count = 0;
    for (int i = 0; i < 3; ++i)
        SplitRecords(m.properties[i], list, count);
    if (parsed != 0)
        return (parsed & 0xFFFF) == kParseNoThumbnail ? CodecRotateJpeg(source, destination, code, 2) : parsed;
    // An Exif file without a thumbnail still has an orientation and a size that must turn with
    // its pixels, or a viewer would turn it a second time.
    const bool withThumbnail = qlGetMemStreamLength(m.normalThumb) != 0;
    if ((m.rotSrc = qlCreateStepMemStream(1048576, QLL_PROGRESS_EVERY_STEP, nullptr, "RotSrc")) == nullptr ||
        (m.rotThumb = qlCreateStepMemStream(524288, QLL_PROGRESS_EVERY_STEP, nullptr, "RotThumb")) == nullptr)
        return kNoTemporaryStream;
    int32_t status = 0;
    if ((m.progress = qlDevCreateProgressStage(nullptr, destination, kProgressStep, &status)) == nullptr ||
        (m.thumbStage = qlDevCreateProgressStage(m.progress, m.rotThumb, kProgressStep, &status)) == nullptr ||
        (m.srcStage = qlDevCreateProgressStage(m.progress, m.rotSrc, kProgressStep, &status)) == nullptr)
        return status != 0 ? status : kNoMemory;

    if (withThumbnail)
        status = IsStandardThumbnail(view) && TurnsWhole(m.normalThumb, code)
                     ? CodecRotateJpeg(m.normalThumb, m.thumbStage, code, 0)
                     : qlDevRotateSmallJpeg(m.normalThumb, code, m.thumbStage);
    // The codec reports no progress of its own; each finished pass is reported here so that the
    // caller's 0 to 100 ends with 100.
    if (status == 0)
        status = qllReportCompletion(m.thumbStage);
    if (status == 0)
        status = CodecRotateJpeg(source, m.srcStage, code, 0);
    if (status == 0)
        status = qllReportCompletion(m.srcStage);
    if (status == 0)
        status = qlDevRotateProperties(&fullView, &count, list, angle, m.properties[3]);
    if (status == 0) {
        DcfRequest r;
        r.image = m.srcStage;
        r.thumbnail = withThumbnail ? m.thumbStage : nullptr;
        r.thumbnailKind = view.imageKind;
        r.description = &fullView;
        r.picture = &picture;
        r.shooting = &shooting;
        r.list = list;
        r.output = m.progress;
        r.exifMode = 1;
        r.propertyWriter = 1;
        r.sourceFile = source;
        status = qlDevConvertToDCF(r);
        // A JPEG without an Exif block has no properties to turn: the codec turns the file.
        if (!withThumbnail && (status & 0xFFFF) == kParseNoThumbnail)
            status = CodecRotateJpeg(source, destination, code, 2);
    }
    return status;
}

int32_t qlDevRotateSmallJpeg(qllStream* source, int16_t angle, qllStream* destination)
{
    if (source == nullptr || destination == nullptr)
        return kBadArgument;
    if (angle < 1 || angle > 3)
        return kBadValue;
    // The codec's own description of the JPEG is the size its decoder delivers.
    qlBaseFullViewProperties record{};
    uintptr_t decoder = 0;
    if (int32_t status = CodecOpen(source, kCodecDecoder, &record, &decoder); status != 0)
        return status;
    CodecClose(decoder);
    record.fileBitsPerPixel = 1.9f;
    record.view.isColour = 1;
    record.view.imageKind = 2;
    record.view.bitsPerSample = 8;
    record.view.bitsPerPixel = 24;
    const uint32_t width = record.view.width, height = record.view.height;
    const uint64_t imageSize = uint64_t{width} * height * 3;
    if (imageSize == 0 || imageSize > 0x7FFFFFFF)
        return kBadValue;
    const auto size = static_cast<uint32_t>(imageSize);
    qllStream* rgb = qlCreateStepMemStream(size, QLL_PROGRESS_NONE, nullptr, "TmpRGBStrm");
    qllStream* encoded = qlCreateStepMemStream(size, QLL_PROGRESS_NONE, nullptr, "TmpRotStrm");
    auto* work = static_cast<uint8_t*>(qlAllocMem(size));
    int32_t status = rgb != nullptr && encoded != nullptr && work != nullptr ? 0 : kBadArgument;
    if (status == 0)
        status = CodecDecodeView(source, rgb);
    auto* pixels = static_cast<uint8_t*>(qlGetMemStreamBuffer(rgb));
    if (status == 0 && (pixels == nullptr || qlGetMemStreamLength(rgb) != size))
        status = kBadValue;
    if (status == 0) {
        const bool quarter = angle != 2;
        const uint32_t outWidth = quarter ? height : width;
        for (uint32_t i = 0; i < height; ++i) {
            for (uint32_t j = 0; j < width; ++j) {
                uint32_t row = height - 1 - i, column = width - 1 - j;
                if (angle == 1)
                    row = j, column = height - 1 - i;
                else if (angle == 3)
                    row = width - 1 - j, column = i;
                std::memcpy(work + (size_t{row} * outWidth + column) * 3, pixels + (size_t{i} * width + j) * 3, 3);
            }
        }
        if (quarter) {
            std::swap(record.view.width, record.view.height);
            record.storedWidth = record.view.width;
            record.storedHeight = record.view.height;
        }
        std::memcpy(pixels, work, size);
        status = CodecEncodeView(rgb, &record, encoded);
    }
    if (status == 0)
        status = CodecRotateJpeg(encoded, destination, 0, 0);
    qlFreeMem(work);
    qlDisposeMemStream(rgb, 1);
    qlDisposeMemStream(encoded, 1);
    return status;
}

}  // namespace devlib
