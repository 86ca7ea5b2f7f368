// The Exif blocks and APP segments the stand-in parse library makes for written files: IFD0
// with the model, resolutions and orientation, the Exif IFD with the image size, IFD1 with the
// thumbnail of property 5. APP2, APP13 and second APP1 segments are left empty.
#include <cstdlib>
#include <cstring>
#include <new>

#include <libexif/exif-data.h>

#include "bundle/BundleExport.h"
#include "qlParseB.h"

namespace {

// Records lie at any byte offset; their fields are read byte-wise.
struct Record {
    // Points into the caller's record just past its header, so it is valid only while the list's
    // records are. Null means no record matched.
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

// Walks a null-terminated list without stopping at a match, so a later record with the same id
// replaces an earlier one. The id is read from bytes 0-1 and the length from bytes 2-5. A null
// list, or one without the id, gives null data and length 0.
Record Last(qlRuntimeTypeProperty* const* list, uint16_t id)
{
    Record found;
    for (size_t i = 0; list != nullptr && list[i] != nullptr; ++i) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(list[i]);
        uint16_t recordId;
        std::memcpy(&recordId, bytes, 2);
        if (recordId == id) {
            found.data = bytes + QL_PROPERTY_HEADER_SIZE;
            std::memcpy(&found.length, bytes + 2, 4);
        }
    }
    return found;
}

// Copies the value into a malloc block because libexif frees entry data with its own free-based
// allocator. The size is in bytes while components counts values: a rational is 8 bytes but 1
// component.
void Put(ExifData* ed, ExifIfd ifd, ExifTag tag, ExifFormat format, const void* value, unsigned int size,
         unsigned int components)
{
    ExifEntry* e = exif_entry_new();
    e->tag = tag;
    e->format = format;
    e->components = components;
    e->size = size;
    e->data = static_cast<unsigned char*>(std::malloc(size));
    std::memcpy(e->data, value, size);
    exif_content_add_entry(ed->ifd[ifd], e);
    // The content took its own reference when the entry was added, so this drops only the local
    // one and the entry then lives as long as ed.
    exif_entry_unref(e);
}

void PutShort(ExifData* ed, ExifIfd ifd, ExifTag tag, uint16_t v)
{
    unsigned char b[2];
    // The bytes are stored as they are, so this order must match the one Build sets on ed.
    exif_set_short(b, EXIF_BYTE_ORDER_INTEL, v);
    Put(ed, ifd, tag, EXIF_FORMAT_SHORT, b, 2, 1);
}

void PutLong(ExifData* ed, ExifIfd ifd, ExifTag tag, uint32_t v)
{
    unsigned char b[4];
    exif_set_long(b, EXIF_BYTE_ORDER_INTEL, v);
    Put(ed, ifd, tag, EXIF_FORMAT_LONG, b, 4, 1);
}

void PutRational(ExifData* ed, ExifIfd ifd, ExifTag tag, uint32_t numerator)
{
    unsigned char b[8];
    exif_set_rational(b, EXIF_BYTE_ORDER_INTEL, {numerator, 1});
    Put(ed, ifd, tag, EXIF_FORMAT_RATIONAL, b, 8, 1);
}

// Clears out before any work, so a failure after the null checks leaves a null block and length 0.
// On success the caller owns the block and releases it through qlParseFreeExifBuffer.
int32_t Build(const qlBaseFullViewProperties* d, qlRuntimeTypeProperty* const* list, qlExifPropBuffer* out)
{
    if (d == nullptr || out == nullptr)
        return QLPARSEB_NULL_POINTER;
    *out = {};
    ExifData* ed = exif_data_new();
    if (ed == nullptr)
        return QLPARSEB_NO_MEMORY;
    // Must come before the first Put: libexif starts in Motorola order and converts existing
    // entries when the order changes, which would swap bytes already written as Intel.
    exif_data_set_byte_order(ed, EXIF_BYTE_ORDER_INTEL);
    // The bound covers a name that fills its field with no terminator. An empty name leaves the
    // tag out; "ABC" gives length 3 and is stored as 4 bytes, the last being the zero from the
    // cleared buffer.
    const size_t modelLength = strnlen(d->view.modelName, sizeof d->view.modelName);
    if (modelLength > 0) {
        char model[33] = {};
        std::memcpy(model, d->view.modelName, modelLength);
        Put(ed, EXIF_IFD_0, EXIF_TAG_MODEL, EXIF_FORMAT_ASCII, model, unsigned(modelLength + 1),
            unsigned(modelLength + 1));
    }
    // A resolution of 0 falls back to 72, stored as 72/1.
    PutRational(ed, EXIF_IFD_0, EXIF_TAG_X_RESOLUTION, d->view.xResolution != 0 ? d->view.xResolution : 72);
    PutRational(ed, EXIF_IFD_0, EXIF_TAG_Y_RESOLUTION, d->view.yResolution != 0 ? d->view.yResolution : 72);
    PutShort(ed, EXIF_IFD_0, EXIF_TAG_RESOLUTION_UNIT, 2);
    PutShort(ed, EXIF_IFD_0, EXIF_TAG_ORIENTATION, 1);
    PutLong(ed, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, d->storedWidth);
    PutLong(ed, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, d->storedHeight);
    if (const Record thumb = Last(list, 5); thumb.data != nullptr && thumb.length > 0) {
        // ed takes over this block and frees it in exif_data_unref, hence malloc and a copy rather
        // than the caller's pointer. On saving, libexif adds the thumbnail's offset and length
        // tags to IFD1 itself.
        ed->data = static_cast<unsigned char*>(std::malloc(thumb.length));
        std::memcpy(ed->data, thumb.data, thumb.length);
        ed->size = thumb.length;
        PutShort(ed, EXIF_IFD_1, EXIF_TAG_COMPRESSION, 6);
    }
    unsigned char* bytes = nullptr;
    unsigned int length = 0;
    exif_data_save_data(ed, &bytes, &length);
    exif_data_unref(ed);
    // The save call returns nothing, so a pointer that is still null is the sign of failure.
    if (bytes == nullptr)
        return QLPARSEB_NO_MEMORY;
    // The saved bytes come from malloc, but qlParseFreeExifBuffer uses delete[], so they are
    // copied into an array from new[].
    out->block = new (std::nothrow) uint8_t[length];
    if (out->block != nullptr) {
        std::memcpy(out->block, bytes, length);
        out->length = length;
    }
    std::free(bytes);
    return out->block != nullptr ? 0 : QLPARSEB_NO_MEMORY;
}

}  // namespace

// Ignores its inputs and overwrites data without releasing it, so a record that still owns data
// must go through QLParseFreeAppMarkerData first.
PANOQUILT_EXPORT int32_t QLParseCreateAppMarkerDataEx(qllStream*, const qlBaseFullViewProperties*,
                                                      const qlBasePictureProperties*, const qlBaseShootingProperties*,
                                                      qlRuntimeTypeProperty* const*, qlAppMarkerRecord* record, int32_t)
{
    if (record == nullptr)
        return QLPARSEB_NULL_POINTER;
    record->ff = 0xFF;
    record->length = 0;
    record->data = nullptr;
    return 0;
}

// Accepts null, and a repeated call does nothing more because data is reset after the delete.
PANOQUILT_EXPORT int32_t QLParseFreeAppMarkerData(qlAppMarkerRecord* record)
{
    if (record != nullptr) {
        delete[] record->data;
        record->data = nullptr;
        record->length = 0;
    }
    return 0;
}

PANOQUILT_EXPORT int32_t qlParseCreateExifPropBuffer(const qlBaseFullViewProperties* d, const qlBasePictureProperties*,
                                                     const qlBaseShootingProperties*,
                                                     qlRuntimeTypeProperty* const* list, qlExifPropBuffer* out)
{
    return Build(d, list, out);
}

PANOQUILT_EXPORT int32_t qlParseCreateExifPropBufferEx(const qlBaseFullViewProperties* d,
                                                       const qlBasePictureProperties*, const qlBaseShootingProperties*,
                                                       qlRuntimeTypeProperty* const* list, qlExifPropBuffer* out)
{
    return Build(d, list, out);
}

// The stream and both integers are unused; the block is built afresh from the properties, as in
// the two create calls.
PANOQUILT_EXPORT int32_t qlParseGetExifPropBufferWithReplace(qllStream*, const qlBaseFullViewProperties* d, uint32_t,
                                                             uint32_t, qlRuntimeTypeProperty* const* list,
                                                             qlExifPropBuffer* out)
{
    return Build(d, list, out);
}

// Resetting the whole struct makes a second call on the same buffer harmless.
PANOQUILT_EXPORT int32_t qlParseFreeExifBuffer(qlExifPropBuffer* buffer)
{
    if (buffer != nullptr) {
        delete[] buffer->block;
        *buffer = {};
    }
    return 0;
}
