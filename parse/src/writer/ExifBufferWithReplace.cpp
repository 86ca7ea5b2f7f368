// An edited copy of a JPEG's Exif block for the develop libraries, which write it into a new
// JPEG: as a buffer, or wrapped as a ready APP1 segment. The camera file itself is not changed;
// only a new thumbnail may change the copy's size, since it is the block's last item.
#include <cstring>

#include "bundle/BundleExport.h"
#include "detect/Detection.h"
#include "exif/ExifRequests.h"
#include "heap/ByteAccess.h"
#include "memory/qlHandleMemory.h"
#include "qlParse.h"
#include "stream/ClientStream.h"
#include "stream/OpenedStream.h"
#include "stream/RuntimeProperties.h"
#include "tiff/TiffAccess.h"
#include "writer/PropertyWriter.h"

namespace {

// Identifier under which the caller's property list carries a replacement thumbnail.
constexpr uint16_t kNewThumbnail = 5;
// Bytes that precede the TIFF header in the block. Thumbnail offsets count from the TIFF header,
// so a position in the block is 6 higher than the stored offset.
constexpr uint32_t kIdentifierSize = 6;

// Where the existing thumbnail lies, relative to the TIFF header. The numbers mean something only
// while known is true.
struct Thumbnail {
    bool known = false;
    uint32_t offset = 0, length = 0;
};

// Moves on to the next IFD and reads tags 513 and 514, the thumbnail's offset and length, straight
// into the struct. A block that lacks either tag is not an error: the call returns 0 and known
// stays false.
int32_t readThumbnail(qlExifPropBuffer* source, Thumbnail* t)
{
    qlExifPropRequest list[] = {qlExifKind(QL_EXIF_NEXT_IFD), qlExifRead(513, qltiff::kLong, 4),
                                qlExifRead(514, qltiff::kLong, 4), qlExifKind(QL_EXIF_END)};
    list[1].data = &t->offset;
    list[2].data = &t->length;
    if (const int32_t s = qlParseExifProperty(source, list))
        return s;
    t->known = list[1].found && list[2].found;
    return 0;
}

// {32-bit length m, m bytes}; null when the list has no new thumbnail.
const uint8_t* newThumbnail(const qlRuntimeTypeProperty* const* list, uint32_t* m)
{
    const qlRuntimeTypeProperty* p = list ? qlFindRuntimeProperty(list, kNewThumbnail) : nullptr;
    if (!p || qlRuntimePropertyLength(p) < 4)
        return nullptr;
    // The length is copied out with memcpy because the property bytes need not be aligned for a
    // 32-bit load. It is taken in host order.
    std::memcpy(m, p->data, 4);
    // The subtraction cannot wrap, since lengths below 4 were turned away above. A property of 104
    // bytes may announce at most 100 thumbnail bytes.
    if (*m > qlRuntimePropertyLength(p) - 4)
        return nullptr;
    return p->data + 4;
}

// Overwrites tag 514 where it lies in the block. Tag 513 needs no change, because the new
// thumbnail starts where the old one did.
int32_t setThumbnailLength(qlExifPropBuffer* exif, uint32_t m)
{
    qlExifPropRequest list[] = {qlExifKind(QL_EXIF_NEXT_IFD), qlExifRead(514, qltiff::kLong, 0),
                                qlExifKind(QL_EXIF_END)};
    if (const int32_t s = qlLocateExifProperty(exif, list))
        return s;
    // The new length is stored as 32 bits in place, so a value of another size cannot take it and
    // the block is refused.
    if (!list[1].found || list[1].capacity != 4)
        return qlstatus::kExportBadFormat;
    qlStore32(static_cast<uint8_t*>(list[1].data), m, exif->byteOrder == 1);
    return 0;
}

}  // namespace

// Builds the copy in a fixed order: find the old thumbnail, work out the new size, copy the bytes,
// put in the thumbnail, then apply the property rules. The source block is only read. On success
// the caller owns the block in result; on failure result is left as it was.
int32_t qlCopyExifBufferWithReplace(qlExifPropBuffer* source, qlBaseFullViewProperties* fullView,
                                    qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
                                    qlRuntimeTypeProperty** properties, qlExifPropBuffer* result)
{
    if (!source || !source->data || !result)
        return qlstatus::kExportBadArgument;
    Thumbnail old;
    if (const int32_t s = readThumbnail(source, &old))
        return s;
    const uint32_t oldSize = qlMemSize(source->data);
    uint32_t m = 0;
    const uint8_t* thumb = newThumbnail(properties, &m);
    // A new thumbnail replaces an existing one and is not added to a block without one. In that
    // case it is dropped and the copy keeps the old size.
    if (thumb && old.known) {
        // The thumbnail must end the block for it to grow or shrink there.
        if (uint64_t(old.offset) + old.length + kIdentifierSize != oldSize)
            return qlstatus::kExportBadFormat;
    } else {
        thumb = nullptr;
    }
    // With offset 1000 and length 5000 the old block must be 6 + 1000 + 5000 = 6006 bytes. A new
    // thumbnail of 4000 bytes gives 5006, one of 7000 gives 8006. The end check above guarantees
    // that the old length does not exceed the old size. The sum is 64 bits wide so that a huge m
    // is caught below and does not wrap.
    const uint64_t newSize = thumb ? uint64_t(oldSize) - old.length + m : oldSize;
    // The lower bound is the identifier plus the 8 bytes of a TIFF header.
    if (newSize > 0xFFFFFFFFull || newSize < kIdentifierSize + 8)
        return qlstatus::kExportBadArgument;
    qlExifPropBuffer copy{};
    copy.data = static_cast<uint8_t*>(qlAllocBlock(static_cast<uint32_t>(newSize)));
    if (!copy.data)
        return qlstatus::kExportNoMemory;
    // Copies the smaller of the two sizes: a shorter result must not be overrun, and a longer one
    // must not read past the source. When the block grows, the bytes after the old end stay unset
    // until the thumbnail is copied in.
    std::memcpy(copy.data, source->data, newSize < oldSize ? newSize : oldSize);
    // The tiff pointer must lead into the new block, not the source, because the steps below
    // change values through it.
    copy.tiff = copy.data + kIdentifierSize;
    copy.tiffLength = static_cast<uint32_t>(newSize - kIdentifierSize);
    copy.markerPosition = source->markerPosition;
    copy.byteOrder = source->byteOrder;
    copy.ifd0Offset = source->ifd0Offset;
    int32_t s = 0;
    if (thumb) {
        s = setThumbnailLength(&copy, m);
        if (s == 0)
            std::memcpy(copy.tiff + old.offset, thumb, m);
    }
    // Picture or shooting records alone do not start a rewrite; they are used when a property list
    // or a full view comes with them.
    if (s == 0 && (properties || fullView)) {
        qlWriteInputs in;
        in.fullView = fullView;
        in.picture = picture;
        in.shooting = shooting;
        in.properties = properties;
        // The frame size comes from the full view given by the caller, not from the JPEG's own
        // frame header.
        if (fullView)
            in.frame = qlJpegFrameSize{true, fullView->view.width, fullView->view.height};
        s = qlRewriteExifBlock(&copy, in);
    }
    if (s != 0) {
        qlParseFreeExifBuffer(&copy);
        return s;
    }
    *result = copy;
    return 0;
}

namespace {

// Detects the file and runs the operation on its Exif block if it is an Exif JPEG; other kinds
// give a bad-format status. The detection result is a local here, so the operation must not keep
// the exif pointer after it returns.
template <typename Operation>
int32_t onDetectedExifJpeg(qllStream* file, qlExtensionInfo* extensions, Operation operation)
{
    const int32_t result = qlRunOnOpenedStream(file, 1, [&](qlClientAdapter& adapter) {
        qlDetection d;
        const qlInternalStatus s =
            extensions ? qlDetectJpegForProperties(&adapter.stream, &d.kind, &d.exif, extensions, &d.heap, &d.sof, &d.jfif)
                       : d.run(&adapter.stream);
        const int32_t detected = qlDetection::exported(adapter, s);
        if (detected != 0)
            return detected;
        return d.kind == qlkind::kExifJpeg ? operation(&d.exif) : qlstatus::kExportBadFormat;
    });
    // A failure in detection or in the operation releases the extension info, so the caller gets
    // it filled only together with status 0.
    if (result != 0 && extensions)
        qlParseFreeExtensionInfo(extensions);
    return result;
}

}  // namespace

PANOQUILT_EXPORT int32_t qlParseGetExifPropBufferWithReplace(qllStream* file, qlBaseFullViewProperties* fullView,
                                                              qlBasePictureProperties* picture,
                                                              qlBaseShootingProperties* shooting,
                                                              qlRuntimeTypeProperty** properties,
                                                              qlExifPropBuffer* result)
{
    if (!qlHasReadHooks(file) || !result)
        return qlstatus::kExportBadArgument;
    return onDetectedExifJpeg(file, nullptr, [&](qlExifPropBuffer* exif) {
        return qlCopyExifBufferWithReplace(exif, fullView, picture, shooting, properties, result);
    });
}

// Makes the edited copy and wraps it as a complete APP1 segment: marker, length, then the block.
// app1 is filled only on success, and its data is a new allocation that passes to the caller.
PANOQUILT_EXPORT int32_t qlParseExifJpegMakeImageProperty(qllStream* file, qlBaseFullViewProperties* fullView,
                                                           qlBasePictureProperties* picture,
                                                           qlBaseShootingProperties* shooting,
                                                           qlRuntimeTypeProperty** properties, qlApp1Info* app1,
                                                           qlExtensionInfo* extensions)
{
    if (!qlHasReadHooks(file) || !app1)
        return qlstatus::kExportBadArgument;
    qlExtensionInfo unused{};
    return onDetectedExifJpeg(file, extensions ? extensions : &unused, [&](qlExifPropBuffer* exif) {
        qlExifPropBuffer copy{};
        if (const int32_t s = qlCopyExifBufferWithReplace(exif, fullView, picture, shooting, properties, &copy))
            return s;
        const uint32_t size = qlMemSize(copy.data);
        int32_t s = 0;
        // A segment's length field counts itself and cannot pass 0xFFFF.
        if (uint64_t(size) + 2 > 0xFFFF)
            s = qlstatus::kExportNoRoom;
        // Four extra bytes hold the marker and the length field. A copy of 5006 bytes gives a
        // length field of 5008 and a segment of 5010 bytes; the largest copy that fits is 65533
        // bytes.
        auto* block = s == 0 ? static_cast<uint8_t*>(qlAllocBlock(size + 4)) : nullptr;
        if (s == 0 && !block)
            s = qlstatus::kExportNoMemory;
        if (s == 0) {
            block[0] = 0xFF;
            block[1] = 0xE1;
            // JPEG length fields are big-endian whatever the byte order of the Exif data inside.
            qlStore16(block + 2, static_cast<uint16_t>(size + 2), true);
            std::memcpy(block + 4, copy.data, size);
            app1->data = block;
            app1->length = size + 4;
        }
        // The segment has its own copy of the bytes, so the intermediate block is released on
        // success and failure alike.
        qlParseFreeExifBuffer(&copy);
        if (!extensions)
            qlParseFreeExtensionInfo(&unused);
        return s;
    });
}
