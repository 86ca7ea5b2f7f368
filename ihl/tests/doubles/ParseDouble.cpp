// A parse library that answers what the test scripted: the five records and the property
// streams of a parse as blobs, the JPEG information, the property block. Built under the
// identifiers of both lines' parse libraries.
#include <algorithm>
#include <cstring>
#include <string>

#include "DoubleScript.h"
#include "bundle/BundleExport.h"
#include "qlParseRecords.h"
#include "qlPropertyRecords.h"

namespace {

// Answered only when a "recognise" blob is scripted and the file's start differs from it.
constexpr int32_t kNotRecognised = 0x0400002C;

// Fills a record from the blob of that key, and skips a null record so that callers may leave out
// the ones they do not want.
void fill(void* record, uint32_t size, const char* key)
{
    if (record == nullptr)
        return;
    // Clearing first gives a short or missing blob a defined result: a 4-byte blob in an 8-byte
    // record leaves the last four bytes zero. A blob longer than the record is cut off at its
    // size.
    std::memset(record, 0, size);
    const std::vector<uint8_t> blob = dbl::Blob(key);
    std::memcpy(record, blob.data(), std::min<size_t>(blob.size(), size));
}

// With a "recognise" blob only streams that start with those bytes are this library's files.
bool recognises(qllStream* file)
{
    // Without that blob each file is accepted, and the stream is not read for the check.
    if (!dbl::HasBlob("recognise"))
        return true;
    const std::vector<uint8_t> signature = dbl::Blob("recognise");
    // A file shorter than the signature yields fewer bytes and so compares unequal.
    const std::vector<uint8_t> start = dbl::ReadStreamStart(file, static_cast<uint32_t>(signature.size()));
    return start == signature;
}

}  // namespace

PANOQUILT_EXPORT int32_t QLParseThumbnailFileStreamEx2(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                                                       qlBaseFullViewProperties* fullView, qlBaseMovieProperties* movie,
                                                       qlBasePictureProperties* picture,
                                                       qlBaseShootingProperties* shooting, qllStream* properties1,
                                                       qllStream* properties2, qllStream* properties3,
                                                       qllStream* thumbnail)
{
    // A scripted failure takes precedence: the file is then neither opened nor compared with the
    // signature.
    int32_t status = dbl::Called("QLParseThumbnailFileStreamEx2", file, fileLength, view, fullView, movie, picture,
                                 shooting, properties1, properties2, properties3, thumbnail);
    // Like the real library, a file that cannot be opened is its own failure.
    if (status == 0 && file != nullptr && file->open != nullptr) {
        // The open callback writes straight into status, so its own error code is what the caller
        // gets back. The stream is closed again here because the signature check opens it anew.
        file->open(file->context, QLL_OPEN_READ, &status);
        qllStatus ignored = 0;
        if (file->close != nullptr)
            file->close(file->context, &ignored);
    }
    if (status == 0 && !recognises(file))
        status = kNotRecognised;
    // Past this point the file counts as parsed; before it, no record or output stream has been
    // touched.
    if (status != 0)
        return status;
    fill(view, sizeof *view, "view");
    fill(fullView, sizeof *fullView, "fullView");
    fill(movie, sizeof *movie, "movie");
    fill(picture, sizeof *picture, "picture");
    fill(shooting, sizeof *shooting, "shooting");
    // The two arrays run in parallel, so each stream takes the blob whose key has the same index.
    qllStream* streams[] = {properties1, properties2, properties3, thumbnail};
    const char* keys[] = {"stream1", "stream2", "stream3", "thumbnail"};
    for (int i = 0; i < 4; ++i) {
        // A stream without a blob is not even opened, which differs from one with an empty blob:
        // that one is opened and closed.
        if (streams[i] != nullptr && dbl::HasBlob(keys[i])) {
            // The first failing write ends the call with its status. The records are already
            // filled by then, and the later streams stay untouched.
            if (qllStatus written = dbl::WriteStream(streams[i], dbl::Blob(keys[i])); written != 0)
                return written;
        }
    }
    return 0;
}

PANOQUILT_EXPORT int32_t QLParseGetJPEGInfo(qllStream* file, qlJpegBasicInfo* info)
{
    const int32_t status = dbl::Called("QLParseGetJPEGInfo", file, info);
    // Exactly eight bytes of the record are cleared and filled, whatever the size of its type; the
    // extended variant below does the same with ten.
    if (status == 0 && info != nullptr)
        fill(info, 8, "jpegInfo");
    return status;
}

PANOQUILT_EXPORT int32_t QLParseGetJPEGInfoEx(qllStream* file, qlJpegInfoEx* info)
{
    const int32_t status = dbl::Called("QLParseGetJPEGInfoEx", file, info);
    if (status == 0 && info != nullptr)
        fill(info, 10, "jpegInfoEx");
    return status;
}

PANOQUILT_EXPORT int32_t QLParseReplaceProperties2(qllStream* file, qlBaseFullViewProperties* fullView,
                                                   qlBaseMovieProperties* movie, qlBasePictureProperties* picture,
                                                   qlBaseShootingProperties* shooting, qlRuntimeTypeProperty** list)
{
    // The first record's id is recorded at index 5 in place of the list's address, since an id can
    // still be checked after the caller has released the list. An empty or null list gives 0.
    const uint16_t firstId = list != nullptr && list[0] != nullptr ? list[0]->id : 0;
    return dbl::Called("QLParseReplaceProperties2", file, fullView, movie, picture, shooting, firstId);
}

PANOQUILT_EXPORT int32_t qlParseGetLCDDataFromTiffRAW(qllStream* file, int16_t* width, int16_t* height, qllStream* out)
{
    const int32_t status = dbl::Called("qlParseGetLCDDataFromTiffRAW", file, width, height, out);
    // The sizes are stored only on success, each 0 unless scripted. The out stream is recorded but
    // receives nothing.
    if (status == 0) {
        if (width != nullptr)
            *width = static_cast<int16_t>(dbl::Value("lcdWidth", 0));
        if (height != nullptr)
            *height = static_cast<int16_t>(dbl::Value("lcdHeight", 0));
    }
    return status;
}

PANOQUILT_EXPORT int32_t QLParseHasOrvanOptionalData(qllStream* file, int16_t* flag)
{
    return dbl::Called("QLParseHasOrvanOptionalData", file, flag);
}

PANOQUILT_EXPORT int32_t QLParseJpegCheck(qllStream* file, uint32_t unused, uint16_t* failingTag, int16_t* rotated)
{
    const int32_t status = dbl::Called("QLParseJpegCheck", file, unused, failingTag, rotated);
    // The tag is stored whatever the status is, so a test can script a failing check together with
    // the tag that caused it. The rotated flag is not written.
    if (failingTag != nullptr)
        *failingTag = static_cast<uint16_t>(dbl::Value("failingTag", 0));
    return status;
}

PANOQUILT_EXPORT int32_t qlParseGetPropertyData(qllStream* file, uint16_t id, uint32_t* size, uint8_t* buffer)
{
    const int32_t status = dbl::Called("qlParseGetPropertyData", file, id, size, buffer);
    // A scripted failure comes first; otherwise id 0x8045 answers 0 and other ids answer 7. Size
    // and buffer are left as they were in each case.
    return status != 0 ? status : id == 0x8045 ? 0 : 7;
}

// The block is the scripted one; the first override's value is recorded with the call.
PANOQUILT_EXPORT int32_t qlParseCreatePropertyBlock(qllStream* file, uint32_t, uint32_t, uint32_t, uint32_t,
                                                    qlRuntimeTypeProperty** overrides, uint16_t id, uint32_t* size,
                                                    uint8_t* buffer)
{
    uint16_t steer = 0;
    // The value is the first two bytes of the override's data, so that data must hold at least
    // two. Copying them avoids any demand on alignment. Without an override, 0 is recorded.
    if (overrides != nullptr && overrides[0] != nullptr)
        std::memcpy(&steer, overrides[0]->data, sizeof steer);
    const int32_t status = dbl::Called("qlParseCreatePropertyBlock", file, steer, id, size, buffer);
    // Without a size there is neither a capacity to respect nor a place for the length, so the
    // scripted status is returned as it is.
    if (status != 0 || size == nullptr)
        return status;
    const std::vector<uint8_t> block = dbl::Blob("propertyBlock");
    // On entry *size is the buffer's capacity, so it has to be read here before the block's full
    // length replaces it. A 20-byte block with *size 8 copies 8 bytes, sets *size to 20 and still
    // answers 0. A null buffer asks for the length alone.
    if (buffer != nullptr)
        std::memcpy(buffer, block.data(), std::min<size_t>(block.size(), *size));
    *size = static_cast<uint32_t>(block.size());
    return 0;
}

namespace {

// The parse library's Exif buffer and APP segment records, as the image handling library reads
// them.
using ExifBuffer = qlExifPropBuffer;
using MarkerRecord = qlAppMarkerData;

// Hands out a copy of a scripted blob that the free functions take back.
uint8_t* copyOf(const std::vector<uint8_t>& blob)
{
    // This array belongs to the record that receives it until the matching free function releases
    // it with delete[], so both sides must keep using the array forms.
    auto* bytes = new uint8_t[blob.size()];
    std::memcpy(bytes, blob.data(), blob.size());
    return bytes;
}

}  // namespace

// The segment of a marker is the blob "app:<marker>", the whole segment with its marker.
PANOQUILT_EXPORT int32_t QLParseCreateAppMarkerData(qllStream* file, uint32_t a, uint32_t b, uint32_t c,
                                                    qlRuntimeTypeProperty** list, qlAppMarkerData* marker)
{
    const int32_t status = dbl::Called("QLParseCreateAppMarkerData", file, a, b, c, list, marker);
    MarkerRecord* record = marker;
    if (record == nullptr)
        return status;
    // The caller sets the code beforehand to choose the segment, and the key uses it in decimal: a
    // code of 0xE1 looks up "app:225".
    const std::string key = "app:" + std::to_string(record->code);
    // Without a blob the segment and length keep what the caller put there.
    if (dbl::HasBlob(key)) {
        const std::vector<uint8_t> blob = dbl::Blob(key);
        record->segment = copyOf(blob);
        // The length field takes 16 bits, so a scripted segment has to stay below 65536 bytes.
        record->length = static_cast<uint16_t>(blob.size());
    }
    return status;
}

PANOQUILT_EXPORT int32_t QLParseFreeAppMarkerData(qlAppMarkerData* marker)
{
    MarkerRecord* record = marker;
    if (record != nullptr) {
        // The segment must be null or come from QLParseCreateAppMarkerData. Deleting null does
        // nothing, so with the pointer cleared below, freeing the same record twice does no harm.
        delete[] record->segment;
        record->segment = nullptr;
        record->length = 0;
    }
    return dbl::Called("QLParseFreeAppMarkerData", marker);
}

// The Exif data is the blob "exif": the 6-byte identifier and then the TIFF structure.
PANOQUILT_EXPORT int32_t qlParseCreateExifPropBufferEx(qlBaseFullViewProperties* fullView,
                                                       qlBasePictureProperties* picture,
                                                       qlBaseShootingProperties* shooting,
                                                       qlRuntimeTypeProperty** list, qlExifPropBuffer* buffer)
{
    const int32_t status = dbl::Called("qlParseCreateExifPropBufferEx", fullView, picture, shooting, list, buffer);
    ExifBuffer* exif = buffer;
    if (status == 0 && exif != nullptr && dbl::HasBlob("exif")) {
        const std::vector<uint8_t> blob = dbl::Blob("exif");
        exif->data = copyOf(blob);
        // This points into the same allocation as data, which is the only pointer to free. The
        // blob must hold at least the six identifier bytes: one of 20 bytes gives a tiffLength of
        // 14.
        exif->tiff = exif->data + 6;
        exif->tiffLength = static_cast<uint32_t>(blob.size() - 6);
    }
    return status;
}

PANOQUILT_EXPORT int32_t qlParseFreeExifBuffer(qlExifPropBuffer* buffer)
{
    ExifBuffer* exif = buffer;
    if (exif != nullptr) {
        // Only data is released, as tiff points inside it. Resetting the whole record then leaves
        // neither pointer dangling.
        delete[] exif->data;
        *exif = {};
    }
    // The scripted status affects only the answer; the buffer has been released by now even if a
    // failure is scripted.
    return dbl::Called("qlParseFreeExifBuffer", buffer);
}
