/*
 * Describes the module as a table of constants and callbacks, and checks develop information
 * before use. Creation finds the parse calls, reads the record through them and compares the
 * sensor strip with the file's length. The acceptance check needs just the record's bytes, so it
 * can judge the layout and the strip's 32-bit range without a stream.
 */
#include "qlEC223Profile.h"

#include <cstring>

#include "qlEC223Cash.h"
#include "qlEC223DevelopInfo.h"
#include "qlVK2Lossless.h"

namespace ec223 {

namespace {

// The one table id of the codec: its parameter source's codec number.
constexpr uint16_t kTableId = 0x223;

constexpr qlRawModCodec kCodecs[] = {{kModelId, kTableId}};

// The length of the file, when the stream can tell it; -1 when it cannot.
int64_t fileLength(qllStream* file)
{
    if (!file->tell || !file->seek)
        return -1;
    qllStatus st = 0;
    // The stream is left at its end, so a later reader must seek first.
    file->seek(file->context, QLL_SEEK_END, 0, &st);
    if (st)
        return -1;
    const uint32_t length = file->tell(file->context, &st);
    return st ? -1 : int64_t(length);
}

}  // namespace

int32_t qlAcceptVK2Record(std::span<const uint8_t> record)
{
    if (record.size() != sizeof(qlVK2developInfo))
        return QL_RAW_UNSUPPORTED;
    // Copied out because a byte span promises no alignment for the struct.
    qlVK2developInfo info;
    std::memcpy(&info, record.data(), sizeof info);
    const qlcImgLayout& l = info.sensorLayout;
    // Right and bottom are inclusive: a width of 4000 allows a right edge of 3999 at most.
    const bool layoutHolds = l.recordSize == sizeof(qlcImgLayout) && l.width > 0 && l.height > 0 &&
                             l.width <= kLargestSensorSide && l.height <= kLargestSensorSide &&
                             l.left <= l.right && l.right < l.width && l.top <= l.bottom && l.bottom < l.height;
    // The sum is made in 64 bits: offset 4294967000 plus 1000 bytes is refused, where 32 bits
    // would wrap to 704.
    const bool stripHolds =
        info.rawStripByteCount > 0 && uint64_t(info.rawStripOffset) + info.rawStripByteCount <= UINT32_MAX;
    return layoutHolds && stripHolds ? 0 : QL_RAW_UNSUPPORTED;
}

int32_t qlReadCheckedVK2Info(const qlVK2ParseCalls& calls, qllStream* rawFile, const qlDevelopInfoLayout& layout,
                             void* record)
{
    // The size has to match before the cast, since the reader fills the buffer as this struct.
    if (layout.recordBytes != sizeof(qlVK2developInfo))
        return QL_RAW_UNSUPPORTED;
    auto* info = static_cast<qlVK2developInfo*>(record);
    if (const int32_t s = qlReadVK2developInfo(calls, rawFile, info))
        return s;
    const int64_t length = fileLength(rawFile);
    // A strip may end exactly at the file's end; an unknown length of -1 skips the test.
    if (length >= 0 && uint64_t(info->rawStripOffset) + info->rawStripByteCount > uint64_t(length))
        return QL_RAW_UNSUPPORTED;
    return 0;
}

int32_t qlReadCreationInfo(const void* ownAddress, const qlDevelopInfoLayout& layout, qllStream* rawFile,
                           void* record)
{
    qlVK2ParseCalls calls{};
    // A failed search returns before the record is touched.
    if (const int32_t s = qlFindVK2ParseCalls(ownAddress, &calls))
        return s;
    return qlReadCheckedVK2Info(calls, rawFile, layout, record);
}

}  // namespace ec223

const qlRawModProfile kEC223Profile = {
    .name = "EC223",
    .codecs = ec223::kCodecs,
    .fixedValues = {},
    .sensor = {},  // each file describes its own (qlAcceptVK2Record)
    .scrambleKey = 0,
    .tableVersion = 0,
    .tableWord3 = 0,
    .referenceWords = {},
    .pipeline = nullptr,      // the module develops through its own driver
    .whiteBalance = nullptr,
    .developInfo = &ec223::kDevelopInfoLayout,
    .decoder = &ec223::qlVK2DecodeSensor,
    .steps = nullptr,
    .foreignSensorStatus = QL_RAW_UNSUPPORTED,
    .wholeFrameMargin = 0,
    .acceptRecord = &ec223::qlAcceptVK2Record,
    .cash = &ec223::kCashRules,
};
