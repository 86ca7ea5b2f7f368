// The stand-in of the second line's parse library: the records, header properties, maker-note
// tags, option area and embedded images of the files ParseBFile.h describes.
#include <algorithm>
#include <cstring>
#include <new>

#include "ParseBFile.h"
#include "bundle/BundleExport.h"
#include "qlParseB.h"

using parseb::CameraFile;
using parseb::Chunk;

namespace {

// Starts from an all-zero record, then copies whichever is shorter, the chunk or the record. A
// 40-byte chunk copied to a 48-byte record leaves the last 8 bytes zero; a longer chunk is cut. A
// missing chunk therefore gives an all-zero record, not an error. Record must be plain data, since
// it is filled bytewise.
template <class Record>
void CopyRecord(const CameraFile& file, uint16_t tag, Record* record)
{
    if (record == nullptr)
        return;
    std::memset(record, 0, sizeof *record);
    if (const Chunk* c = file.Find(tag))
        std::memcpy(record, c->data.data(), std::min(c->data.size(), sizeof *record));
}

// The records a parse hands in its third property stream, as the first line's parse library does;
// every other header record goes to the first.
bool OfThirdStream(uint16_t id)
{
    return id == 7 || id == 58 || id == 134 || id == 144 || id == 265;
}

// Writes the header properties one whole record per write, each to its stream.
int32_t WriteProperties(const CameraFile& file, qllStream* first, qllStream* third)
{
    const Chunk* c = file.Find(parseb::kProperties);
    // A file without header properties is valid: nothing is written and the status is 0.
    if (c == nullptr)
        return 0;
    size_t at = 0;
    // at never passes the end, because whole is capped at what remains, so the subtraction cannot
    // wrap. A tail too short for a record header is dropped silently.
    while (c->data.size() - at >= QL_PROPERTY_HEADER_SIZE) {
        uint16_t id;
        uint32_t length;
        std::memcpy(&id, c->data.data() + at, 2);
        std::memcpy(&length, c->data.data() + at + 2, 4);
        // The sum is taken in size_t, not in the 32 bits of length. A record that claims more than
        // is left is cut to the rest and ends the loop: with 30 bytes left, a claim of 100 data
        // bytes writes those 30.
        const size_t whole = std::min<size_t>(size_t(length) + QL_PROPERTY_HEADER_SIZE, c->data.size() - at);
        qllStream* output = OfThirdStream(id) ? third : first;
        // A record whose stream is absent is passed over, and the walk goes on to the next one.
        if (output != nullptr && output->write != nullptr) {
            uint32_t n = uint32_t(whole);
            qllStatus status = 0;
            output->write(output->context, c->data.data() + at, &n, &status);
            // The first failing write ends the walk; records written before it stay written.
            if (status != 0)
                return status;
        }
        at += whole;
    }
    return 0;
}

// A JPEG with an Exif thumbnail is a DCF file: its view record describes the thumbnail (kind 2)
// and its full view the main image; anything else is no camera file.
int32_t ParseDcfJpeg(std::span<const uint8_t> bytes, qlBaseViewProperties* view, qlBaseFullViewProperties* fullView,
                     qlBaseMovieProperties* movie, qlBasePictureProperties* picture,
                     qlBaseShootingProperties* shooting, qllStream* thumbnail)
{
    const std::vector<uint8_t> thumb = parseb::ExifThumbnail(bytes);
    uint16_t w = 0, h = 0, tw = 0, th = 0;
    // All checks come before the first output, so a refused file leaves the caller's records
    // untouched. The main image and the thumbnail must both have a readable frame header.
    if (thumb.empty() || !parseb::JpegSize(bytes, &w, &h) || !parseb::JpegSize(thumb, &tw, &th))
        return QLPARSEB_NOT_A_CAMERA_FILE;
    if (fullView != nullptr) {
        *fullView = {};
        // The full view carries the main image's size and the view record below the thumbnail's;
        // the stored fields repeat the values of the nested view.
        fullView->view = {{}, 2, 8, 24, 1, w, h, 1.0f, 72, 72};
        fullView->storedWidth = w, fullView->storedHeight = h;
        fullView->storedAspectRatio = 1.0f, fullView->storedXResolution = 72, fullView->storedYResolution = 72;
        fullView->rawLayout = 2;
    }
    if (view != nullptr)
        *view = {{}, 2, 8, 24, 1, tw, th, 1.0f, 72, 72};
    if (movie != nullptr)
        *movie = {};
    if (picture != nullptr)
        *picture = {};
    // These are the same fixed values Parse gives for a camera file, so a change here belongs
    // there too.
    if (shooting != nullptr)
        *shooting = {-1.0f, 100.0f, 100.0f, -1.0f, -1, 0xFF, 0};
    // The thumbnail goes out last, so its write status is the result; without a stream for it the
    // call succeeds.
    return thumbnail != nullptr ? parseb::WriteAll(thumbnail, thumb, true) : 0;
}

// Does the work of both thumbnail exports. It reads the whole file first, then fills the records,
// the property streams and the thumbnail in that order, so a late failure leaves earlier outputs
// filled. Any output may be null. The property streams are only written to, never opened or closed
// here, while WriteAll opens and closes the thumbnail stream. p2 receives nothing.
int32_t Parse(qllStream* stream, qlBaseViewProperties* view, qlBaseFullViewProperties* fullView,
              qlBaseMovieProperties* movie, qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
              qllStream* p1, qllStream* p2, qllStream* p3, qllStream* thumbnail)
{
    CameraFile file;
    int32_t read = file.Read(stream, true);
    // Only a missing signature leads to the JPEG path; a damaged camera file keeps its error.
    // Bytes() still holds the whole file after this refusal.
    if (read == QLPARSEB_NOT_A_CAMERA_FILE && file.IsPlainJpeg())
        return ParseDcfJpeg(file.Bytes(), view, fullView, movie, picture, shooting, thumbnail);
    if (read != 0)
        return read;
    CopyRecord(file, parseb::kView, view);
    CopyRecord(file, parseb::kFullView, fullView);
    // No chunk is looked up for the movie and picture records, so they are cleared and nothing
    // more.
    if (movie != nullptr)
        std::memset(movie, 0, sizeof *movie);
    if (picture != nullptr)
        std::memset(picture, 0, sizeof *picture);
    if (shooting != nullptr)
        *shooting = {-1.0f, 100.0f, 100.0f, -1.0f, -1, 0xFF, 0};
    (void)p2;
    if (int32_t status = WriteProperties(file, p1, p3); status != 0)
        return status;
    // A file without a thumbnail chunk still parses with status 0, and the stream is then not even
    // opened.
    if (thumbnail != nullptr)
        if (const Chunk* c = file.Find(parseb::kDcfThumbnail))
            return parseb::WriteAll(thumbnail, c->data, true);
    return 0;
}

// Copies one chunk, less its first skip bytes, to output. The input is read and closed before
// output is opened, and file must live until the write ends because the chunk points into its
// bytes. A chunk exactly skip bytes long passes and writes nothing.
int32_t WriteChunk(qllStream* stream, uint16_t tag, qllStream* output, size_t skip = 0)
{
    CameraFile file;
    if (int32_t status = file.Read(stream, true); status != 0)
        return status;
    const Chunk* c = file.Find(tag);
    if (c == nullptr || c->data.size() < skip)
        return QLPARSEB_NO_SUCH_DATA;
    return parseb::WriteAll(output, c->data.subspan(skip), true);
}

}  // namespace

PANOQUILT_EXPORT int32_t QLParseThumbnailFileStreamEx2(qllStream* file, uint32_t, qlBaseViewProperties* view,
                                                       qlBaseFullViewProperties* fullView,
                                                       qlBaseMovieProperties* movie, qlBasePictureProperties* picture,
                                                       qlBaseShootingProperties* shooting, qllStream* p1,
                                                       qllStream* p2, qllStream* p3, qllStream* thumbnail)
{
    return Parse(file, view, fullView, movie, picture, shooting, p1, p2, p3, thumbnail);
}

// Same as the Ex2 call, except that there is no movie record to fill.
PANOQUILT_EXPORT int32_t QLParseThumbnailFileStreamEx(qllStream* file, uint32_t, qlBaseViewProperties* view,
                                                      qlBaseFullViewProperties* fullView,
                                                      qlBasePictureProperties* picture,
                                                      qlBaseShootingProperties* shooting, qllStream* p1,
                                                      qllStream* p2, qllStream* p3, qllStream* thumbnail)
{
    return Parse(file, view, fullView, nullptr, picture, shooting, p1, p2, p3, thumbnail);
}

// The stream is open already; it is read from its start and left open.
PANOQUILT_EXPORT int32_t qlParseGetTagData(qllStream* stream, uint16_t tag, uint16_t, uint32_t* count,
                                           uint32_t* length, void* buffer)
{
    if (count == nullptr || length == nullptr || buffer == nullptr)
        return QLPARSEB_NULL_POINTER;
    CameraFile file;
    // With openIt false, Read rewinds the stream and does not close it, on failure either.
    if (int32_t status = file.Read(stream, false); status != 0)
        return status;
    const Chunk* c = file.FindMakerNote(tag);
    if (c == nullptr)
        return QLPARSEB_NO_SUCH_DATA;
    // The first 2 bytes are the tag number and are not handed out. FindMakerNote returns only
    // chunks of 2 bytes or more, so the subtraction cannot wrap. A 12-byte chunk gives 10 bytes to
    // a buffer of 64, and 4 to a buffer of 4.
    const size_t n = std::min<size_t>(c->data.size() - 2, *length);
    std::memcpy(buffer, c->data.data() + 2, n);
    *length = uint32_t(n);
    *count = 1;
    return 0;
}

// The buffer holds 16532 bytes.
PANOQUILT_EXPORT int32_t qlParseGetOptionAreaData(qllStream* stream, uint32_t* length, void* buffer)
{
    if (length == nullptr || buffer == nullptr)
        return QLPARSEB_NULL_POINTER;
    CameraFile file;
    if (int32_t status = file.Read(stream, true); status != 0)
        return status;
    const Chunk* c = file.Find(parseb::kOptionArea);
    if (c == nullptr)
        return QLPARSEB_NO_SUCH_DATA;
    // The limit is the fixed buffer size. Unlike in qlParseGetTagData, the incoming value of
    // length is not read.
    const size_t n = std::min<size_t>(c->data.size(), 16532);
    std::memcpy(buffer, c->data.data(), n);
    *length = uint32_t(n);
    return 0;
}

PANOQUILT_EXPORT int32_t qlParseGetLCDDataFromTiffRAW(qllStream* stream, int32_t* width, int32_t* height,
                                                      qllStream* output)
{
    CameraFile file;
    if (int32_t status = file.Read(stream, true); status != 0)
        return status;
    const Chunk* c = file.Find(parseb::kLcdImage);
    // The width and height take 8 bytes, so a shorter chunk has no usable image.
    if (c == nullptr || c->data.size() < 8)
        return QLPARSEB_NO_SUCH_DATA;
    int32_t w, h;
    // Copied bytewise because a chunk can start at any offset in the file and need not be aligned.
    std::memcpy(&w, c->data.data(), 4);
    std::memcpy(&h, c->data.data() + 4, 4);
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    // A null output asks for the size alone.
    return output != nullptr ? parseb::WriteAll(output, c->data.subspan(8), true) : 0;
}

PANOQUILT_EXPORT int32_t qlParseGetJpegDataFromQlRAW(qllStream* stream, int32_t, qllStream* output)
{
    return WriteChunk(stream, parseb::kEmbeddedJpeg, output);
}

PANOQUILT_EXPORT int32_t QLParseGetDCFThumbnail(qllStream* stream, qllStream* output)
{
    return WriteChunk(stream, parseb::kDcfThumbnail, output);
}

PANOQUILT_EXPORT int32_t qlParseGetFileType(qllStream* stream, uint8_t* kind, uint32_t, uint32_t)
{
    if (kind == nullptr)
        return QLPARSEB_NULL_POINTER;
    CameraFile file;
    // There is no JPEG path here: a plain JPEG gets the not-a-camera-file status and kind stays as
    // it was.
    if (int32_t status = file.Read(stream, true); status != 0)
        return status;
    qlBaseFullViewProperties fullView{};
    // Without a full-view chunk the record stays zero, so the kind is 0 and the call succeeds.
    CopyRecord(file, parseb::kFullView, &fullView);
    *kind = fullView.view.imageKind;
    return 0;
}

PANOQUILT_EXPORT int32_t qlParseGetHeapObjectDeveloped(qllStream* stream, const qlBaseFullViewProperties*, int32_t,
                                                       int32_t, qlParseHeapDescriptor* heap)
{
    if (heap == nullptr)
        return QLPARSEB_NULL_POINTER;
    std::memset(heap, 0, sizeof *heap);
    // A file without a block (a plain JPEG too) has an empty one.
    CameraFile file;
    // Any failed read counts as no block, so the only errors of this call are a null heap and lack
    // of memory. The stream must be open already.
    const Chunk* c = file.Read(stream, false) == 0 ? file.Find(parseb::kDevelopedBlock) : nullptr;
    const std::span<const uint8_t> data = c != nullptr ? c->data : std::span<const uint8_t>();
    // The extra byte keeps the allocation from being empty, but length does not count it. The
    // caller owns the block and gives it back through qlParseFreeHeapObject, which matches this
    // array new.
    heap->block = new (std::nothrow) uint8_t[data.size() + 1];
    if (heap->block == nullptr)
        return QLPARSEB_NO_MEMORY;
    if (!data.empty())
        std::memcpy(heap->block, data.data(), data.size());
    heap->length = uint32_t(data.size());
    return 0;
}

// The descriptor comes by value, so the caller's copy keeps its old pointer and must not be used
// or freed again. A null block is fine, as delete[] ignores it.
PANOQUILT_EXPORT int32_t qlParseFreeHeapObject(qlParseHeapDescriptor heap)
{
    delete[] heap.block;
    return 0;
}
