// The DCF conversion: an Exif JPEG laid out as a camera writes it (SOI, an APP1 with the Exif
// data that the parse library builds and a JPEG thumbnail inside it, then the image), from rows
// of 24-bit RGB pixels that the codec encodes or from a JPEG that is copied behind the header.
#pragma once

#include <cstdint>

#include "qlParseRecords.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlib {

// Property ids the conversion reads or changes.
constexpr uint16_t kPropThumbnail = 5;
constexpr uint16_t kPropQuality = 9;
constexpr uint16_t kPropColorSpace = 57;
constexpr uint16_t kPropImageGeometry = 135;
constexpr uint16_t kPropShotSize = 0x800B;

// The thumbnail record: 6 bytes of record header, then at most this block less 6 of JPEG.
constexpr uint32_t kThumbnailBlock = 115200;

// Which core a dispatch runs, and the arguments both cores share.
enum class DcfCore { Plain, WithProfiles };

struct DcfRequest {
    qllStream* image = nullptr;
    qllStream* thumbnail = nullptr;
    uint8_t thumbnailKind = 0;
    uint16_t landscape = 0;
    qlBaseFullViewProperties* description = nullptr;
    qlBasePictureProperties* picture = nullptr;
    qlBaseShootingProperties* shooting = nullptr;
    qlRuntimeTypeProperty** list = nullptr;
    qllStream* output = nullptr;
    uint16_t exifMode = 0;
    uint16_t propertyWriter = 0;
    qllStream* sourceFile = nullptr;  // the camera file the property writer edits
    qllStream* profileJpeg = nullptr;  // the JPEG whose ICC profile segments are carried over
};

int32_t qlDevConvertToDCF(const DcfRequest& request);
int32_t qlDevConvertToDCFWithProfile(const DcfRequest& request);
// Completes the description, then runs the chosen core.
int32_t qlDevConvertToDCFDispatch(DcfRequest request, DcfCore core);

// The process-wide start of every DCF file: SOI, the APP1 marker and its length, which is
// stored big-endian.
int32_t qlDevSetApp1Length(uint16_t length);

// The DCF header stage over wrapped. Its first write drops the codec's SOI and APP0 (20 bytes)
// and writes SOI and the Exif APP1 in their place.
struct DcfHeaderStart {
    const uint8_t* exif = nullptr;  // the Exif payload, written behind the process-wide prefix
    uint16_t exifLength = 0;
    uint16_t twoPart = 0;
    const uint8_t* partOne = nullptr;
    uint32_t partOneLength = 0;
    const uint8_t* partTwo = nullptr;
    uint32_t partTwoLength = 0;
    bool wrapPartOne = false;  // part one is Exif data that needs its own APP1 marker and length
};
qllStream* qlDevCreateDcfHeaderStage(qllStream* wrapped, const DcfHeaderStart& start, int32_t* status);
int32_t qlDevDisposeDcfHeaderStage(qllStream* stage);

// Copies a JPEG behind a header stage: its first write starts with 18 zero bytes in front of the
// source, so the header's 20 dropped bytes take them and the source's SOI.
int32_t qlDevCopyJpegBody(qllStream* source, qllStream* header);

// The thumbnail record: a JPEG thumbnail source copied, rows encoded at 160 x 120 (120 x 160
// for a portrait image, unless landscape is set). Freed with qlFreeMem.
int32_t qlDevMakeDcfThumbnail(qllStream* thumbnail, uint8_t kind, qlRuntimeTypeProperty** record,
                              uint16_t landscape);

// Read 148 bytes at a time from the segment's marker on; the scan fills the fields after data.
struct qlDevAppSegment {
    uint8_t ff;
    uint8_t marker;
    uint16_t length;  // host order
    uint8_t data[128];
    uint16_t totalSize;
    uint32_t start;
    uint32_t next;
    uint32_t segmentClass;
};
static_assert(sizeof(qlDevAppSegment) == 148, "segment record");

enum AppSegmentClass : uint32_t { kSegmentOther, kSegmentXmp, kSegmentMpf, kSegmentIcc, kSegmentPhotoshop };

// 44 for a place that holds no marker or a segment reaching the end of the stream.
int32_t qlDevReadAppSegment(qllStream* stream, uint32_t offset, qlDevAppSegment* segment);

}  // namespace devlib
