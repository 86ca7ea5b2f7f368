// Properties as bytes for writers: the maker note of the Exif block the parse records make, and a
// file's properties as one Exif APP1 segment with the caller's overrides applied.
#include <cstring>

#include "bundle/BundleExport.h"
#include "core/PropertyQueries.h"
#include "core/PropertyRun.h"
#include "exif/ExifBufferBuilder.h"
#include "exif/ExifRequests.h"
#include "qlParse.h"
#include "memory/qlHandleMemory.h"
#include "stream/RuntimeProperties.h"
#include "stream/Status.h"
#include "tiff/TiffAccess.h"

namespace {

constexpr uint16_t kPropertyData = 0x8045;
// Results that qlParseCreatePropertyBlock returns besides the qlstatus codes.
constexpr int32_t kUnsupportedId = 7;
constexpr int32_t kNoStreams = 3;
constexpr int32_t kNoRoom = 96;

}  // namespace

// Builds a whole Exif block from the records, then copies the maker note out of it. The caller
// sets out->option to the wanted byte order beforehand, and out->data must be initialised, since
// an old block there is freed.
PANOQUILT_EXPORT int32_t qlParseCreateMakerNote(qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                                qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list,
                                                qlMakerNoteBuffer* out)
{
    if (!out)
        return qlstatus::kExportBadArgument;
    qlExifBuildOptions options;
    options.byteOrder = out->option;
    options.makerNoteFooter = false;
    qlExifBufferScope exif;
    if (const int32_t s = qlBuildExifPropBuffer(fullView, picture, shooting, list, &exif.buffer, options))
        return s;
    uint8_t make[64] = {};
    // The maker name is read into a buffer, while tag 37500 is only located: its offset comes back
    // in data and its length in capacity.
    qlExifPropRequest read[] = {qlExifRead(271, qltiff::kAscii, sizeof make), qlExifKind(QL_EXIF_ENTER_SUB_IFD, 34665),
                                qlExifPropRequest{QL_EXIF_LOCATE, 37500, 0, 0, nullptr, 0, 0}, qlExifKind(QL_EXIF_END)};
    read[0].data = make;
    if (const int32_t s = qlParseExifProperty(&exif.buffer, read))
        return s;
    // Having no maker name or no note counts as success and leaves out untouched.
    if (!read[0].found || !read[2].found)
        return 0;
    const bool ours = qlIsMakerNameExactly(make, read[0].capacity);
    if (!ours)
        return qlstatus::kExportOtherMaker;
    const uint32_t length = read[2].capacity;
    const auto offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(read[2].data));
    // An empty note still gets a one-byte block, so a null result can only mean that memory ran
    // out.
    auto* block = static_cast<uint8_t*>(qlAllocBlock(length ? length : 1));
    if (!block)
        return qlstatus::kExportNoMemory;
    qlFreeMem(out->data);
    out->data = block;
    // Added in 64 bits, so a large offset cannot wrap past the bounds test.
    if (uint64_t(offset) + length > exif.buffer.tiffLength)
        return qlstatus::kExportOutsideBlock;
    std::memcpy(block, exif.buffer.tiff + offset, length);
    out->length = length;
    out->offset = offset;
    return 0;
}

PANOQUILT_EXPORT int32_t qlParseFreeMakerNoteBuffer(qlMakerNoteBuffer* buffer)
{
    if (buffer) {
        qlFreeMem(buffer->data);
        // This clears option as well, so a caller reusing the record must set the byte order
        // again.
        std::memset(buffer, 0, sizeof *buffer);
    }
    return 0;
}

namespace {

struct Rational {
    uint32_t num, den;
};

// The runtime records that say a photograph is in the colour space `value`.
void setColourSpaceProperties(qlPropertyRun& run, uint16_t value)
{
    // Value 2 also needs its white point, primaries and luma weights spelled out as rationals,
    // such as 313/1000 for 0.313.
    if (value == 2) {
        const uint16_t space = 2;
        const Rational white[2] = {{313, 1000}, {329, 1000}};
        const Rational primaries[6] = {{64, 100}, {33, 100}, {21, 100}, {71, 100}, {15, 100}, {6, 100}};
        const Rational ycbcr[3] = {{299, 1000}, {587, 1000}, {114, 1000}};
        run.put(133, &space, sizeof space);
        run.put(136, white, sizeof white);
        run.put(137, primaries, sizeof primaries);
        run.put(138, ycbcr, sizeof ycbcr);
        run.put(51, "0221", 4);
    }
    // Value 1 is stored as it is; the rest, 2 included, become 0xFF.
    const uint16_t direct = value == 1 ? 1 : 0xFF;
    run.put(57, &direct, sizeof direct);
}

}  // namespace

// Parses the file's properties, lays the overrides over them, rebuilds the Exif block and writes
// it as a segment. The four unnamed numbers have no effect.
PANOQUILT_EXPORT int32_t qlParseCreatePropertyBlock(qllStream* file, uint32_t, uint32_t, uint32_t, uint32_t,
                                                    qlRuntimeTypeProperty** overrides, uint16_t propertyId,
                                                    uint32_t* size, uint8_t* buffer)
{
    if (propertyId != kPropertyData)
        return kUnsupportedId;
    qlPropertyRun run;
    if (const int32_t s = run.parse(file))
        return s == qlstatus::kExportNoMemory ? kNoStreams : s;
    // The list ends at a null pointer, and a null list means no overrides.
    for (qlRuntimeTypeProperty** o = overrides; o && *o; ++o) {
        const uint16_t id = qlRuntimePropertyId(*o);
        const uint32_t length = qlRuntimePropertyLength(*o);
        const auto* data = reinterpret_cast<const uint8_t*>(*o) + QL_PROPERTY_HEADER_SIZE;
        // An override is written over a record already in the run; where find returns none, its
        // data is not added.
        if (uint8_t* record = run.find(id, length))
            std::memcpy(record + QL_PROPERTY_HEADER_SIZE, data, length);
        // A colour space override also has to update the records that describe that space, or they
        // would contradict it.
        if (id == 133 && length >= 2) {
            uint16_t value;
            std::memcpy(&value, data, 2);
            setColourSpaceProperties(run, value);
        }
    }
    qlExifBufferScope exif;
    if (const int32_t s = run.buildExif(&exif.buffer))
        return s;
    if (!size)
        return kNoRoom;
    const int32_t s = qlPutExifSegment(exif.buffer, size, buffer, true);
    // A bad argument and a lack of room are both reported as kNoRoom, the same answer a null size
    // gets above.
    return s == qlstatus::kExportBadArgument || s == qlstatus::kExportNoRoom ? kNoRoom : s;
}
