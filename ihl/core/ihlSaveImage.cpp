/*
 * Saves a client's pixels as an image file based on a source file. SaveImage checks the pixel
 * records, lets SaveRecords and SaveLeaveOut turn the settings into records to add and ids to
 * drop, and has ConvertEx write the result into a memory stream. carryRating may then replace that
 * stream with one that holds a rating, and only after this is the file written beside the
 * destination and moved over it. Streams frees the image object and the streams it holds on every
 * return, and an error before the final move leaves the destination as it was.
 */
#include "ihlSaveImage.h"

#include <cstring>
#include <filesystem>

#include "files/SiblingTempFile.h"
#include "ihlConvertEx.h"
#include "ihlImageHandling.h"
#include "ihlObjects.h"
#include "ihlParse.h"
#include "ihlProperties.h"
#include "ihlPropertyRecord.h"
#include "ihlStreams.h"
#include "ihlXmpRating.h"

namespace ihl {

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOutputSize = 0x800000;
constexpr int32_t kCopyChunk = 0x200000;
constexpr uint32_t kLongestProfileRecord = 0xBFFF;
constexpr int32_t kCannotResolve = IHL_ERR_CANNOT_RESOLVE;
constexpr int32_t kCannotReplace = IHL_ERR_CANNOT_REPLACE;
constexpr uint16_t kSourceLeftOut[] = {131, 135, 3, 4, 8, 59};

std::vector<uint8_t> record(uint16_t id, const void* data, uint32_t length)
{
    std::vector<uint8_t> bytes(QL_PROPERTY_HEADER_SIZE + size_t{length});
    StoreValue(bytes.data(), id);
    StoreValue(bytes.data() + 2, length);
    if (length != 0)
        std::memcpy(bytes.data() + QL_PROPERTY_HEADER_SIZE, data, length);
    return bytes;
}

// The length comes from the argument's type, so the casts at the calls set the record size: a
// uint16_t gives 2 bytes of data, an array of two gives 4.
template <class T>
std::vector<uint8_t> record(uint16_t id, const T& value)
{
    return record(id, &value, sizeof value);
}

// Every kind but 16-bit TIFF counts as 3 bytes, JPEG kinds included.
uint32_t bytesPerPixel(uint8_t outputKind)
{
    return outputKind == IHL_KIND_TIFF_16 ? 6 : 3;
}

// A pixel record must hold the rows it claims.
bool holdsPixels(const ihl_PixelRecord& pixels, uint32_t bytesPerPixel)
{
    // Signs are tested first, as a negative size would turn into a huge unsigned one. For 100 by
    // 50 pixels at 6 bytes, byteCount must be at least 30000.
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.pixels == nullptr)
        return false;
    const uint64_t needed = uint64_t(pixels.width) * uint64_t(pixels.height) * bytesPerPixel;
    return needed <= pixels.byteCount;
}

struct Streams {
    qllStream* output = nullptr;
    qllStream* source = nullptr;
    qllStream* mainPixels = nullptr;
    qllStream* thumbnailPixels = nullptr;
    ImageObject* object = nullptr;

    ~Streams()
    {
        // The object goes before the source stream it was made on.
        if (object != nullptr)
            DisposeObject(object);
        for (qllStream* stream : {output, source, mainPixels, thumbnailPixels}) {
            if (stream != nullptr)
                ihl_DisposeStream(stream, ihl_IsBufferStream(stream) ? 1 : 0);
        }
    }
};

// The source's rating (or the one the client gives) carried into the converted file; a file
// without a packet gets one. Nothing here fails the save.
void carryRating(Streams& s, qlRuntimeTypeProperty* const* extra)
{
    float rating = 0;
    bool hasRating = false;
    for (qlRuntimeTypeProperty* const* p = extra; p != nullptr && *p != nullptr; ++p) {
        // The first rating record with enough data wins over the source's own rating.
        if ((*p)->id == IHL_PROP_XMP_RATING && (*p)->length >= sizeof rating) {
            std::memcpy(&rating, (*p)->data, sizeof rating);
            hasRating = true;
            break;
        }
    }
    if (!hasRating) {
        PropertyAnswer answer;
        if (PrepareImage(s.object, false) == 0 && ReadXmpRating(*s.object, answer) == 0 &&
            answer.DataSize() >= sizeof rating) {
            std::memcpy(&rating, answer.Data(), sizeof rating);
            hasRating = true;
        }
    }
    if (!hasRating)
        return;
    ImageObject* converted = nullptr;
    if (CreateObject(s.output, nullptr, &converted) != 0)
        return;
    if (PrepareImage(converted, false) == 0) {
        const std::vector<uint8_t> ratingRecord = record(IHL_PROP_XMP_RATING, rating);
        const auto* r = reinterpret_cast<const qlRuntimeTypeProperty*>(ratingRecord.data());
        // Tries to change the converted stream in place; if that fails, AppendXmpRating writes a
        // new stream to take its place.
        if (WriteXmpRating(*converted, 1, r) != 0) {
            qllStream* withRating = nullptr;
            uint16_t written = 0;
            if (ihl_CreateBufferStream(kOutputSize, kOutputSize, nullptr, &withRating) == 0) {
                if (AppendXmpRating(*converted, rating, withRating, &written, nullptr) == 0 && written != 0) {
                    // The object is disposed before the stream it uses, and set to null so that
                    // the end of the function does not dispose it again.
                    DisposeObject(converted);
                    converted = nullptr;
                    ihl_DisposeStream(s.output, 1);
                    s.output = withRating;
                } else {
                    // The output stream then stays in use without the rating.
                    ihl_DisposeStream(withRating, 1);
                }
            }
        }
    }
    if (converted != nullptr)
        DisposeObject(converted);
}

}  // namespace

std::vector<std::vector<uint8_t>> SaveRecords(const ihl_PixelRecord& thumbnail, const ihl_SaveSettings& settings,
                                              const char* text)
{
    std::vector<std::vector<uint8_t>> records;
    const uint16_t resolution[2] = {static_cast<uint16_t>(settings.resolution),
                                    static_cast<uint16_t>(settings.resolution)};
    records.push_back(record(0x8010, resolution));
    records.push_back(record(0x8011, resolution));
    // Only the first 4 bytes come from the settings; the last 2 stay 0.
    uint8_t rotation[6] = {};
    std::memcpy(rotation, &settings.property7, 4);
    records.push_back(record(IHL_PROP_ROTATION, rotation));
    // With the 6 added, the longest profile accepted has 49145 bytes; a longer one is not added as
    // a record.
    if (settings.profile != nullptr && uint64_t{settings.profileLength} + 6 <= kLongestProfileRecord)
        records.push_back(record(262, settings.profile, settings.profileLength));
    if (settings.property133 != 0) {
        records.push_back(record(IHL_PROP_STEER, static_cast<uint16_t>(settings.property133)));
        // A setting of 1 gives 1 and any other non-zero value gives 0xFFFF; for 0 neither record
        // is made.
        records.push_back(record(57, static_cast<uint16_t>(settings.property133 == 1 ? 1 : 0xFFFF)));
    }
    if ((settings.outputKind & 0xFF) == IHL_KIND_CAMERA_JPEG) {
        records.push_back(record(331, static_cast<uint16_t>(settings.qualityLevel)));
        // Quality 6 and up gives code 3, lower gives 2: 8 stores 3, 5 stores 2.
        records.push_back(record(9, static_cast<uint16_t>(settings.qualityLevel >= 6 ? 3 : 2)));
    }
    const uint16_t thumbnailSize[2] = {static_cast<uint16_t>(thumbnail.width), static_cast<uint16_t>(thumbnail.height)};
    // When SaveImage got no thumbnail record, this one says 0 by 0.
    records.push_back(record(333, thumbnailSize));
    // Always 32 bytes of data: longer text is cut at 31, so the last byte stays 0, and no text
    // gives all zeros.
    char words[32] = {};
    if (text != nullptr)
        std::strncpy(words, text, sizeof words - 1);
    records.push_back(record(332, words));
    return records;
}

std::vector<uint16_t> SaveLeaveOut(const ihl_SaveSettings& settings)
{
    std::vector<uint16_t> ids;
    if (settings.leaveOut != 0)
        ids.assign(std::begin(kSourceLeftOut), std::end(kSourceLeftOut));
    if (settings.profile != nullptr)
        ids.push_back(262);
    // The 0 ends the list and is there even when no id is left out.
    ids.push_back(0);
    return ids;
}

int32_t SaveImage(const char* source, const ihl_PixelRecord* main, const ihl_PixelRecord* thumbnail,
                  const ihl_SaveSettings* settings, const char* text, qlRuntimeTypeProperty* const* extra,
                  const char* destination)
{
    if (main == nullptr || settings == nullptr || destination == nullptr)
        return IHL_ERR_NULL_POINTER;
    // A file need not carry a thumbnail: no record saves as a record without pixels does.
    static const ihl_PixelRecord kNoThumbnail{};
    if (thumbnail == nullptr)
        thumbnail = &kNoThumbnail;
    const uint8_t outputKind = static_cast<uint8_t>(settings->outputKind & 0xFF);
    if (!holdsPixels(*main, bytesPerPixel(outputKind)))
        return IHL_ERR_BAD_ARGUMENT;
    // A thumbnail without pixels or size is no error: its stream stays null. One that has them is
    // checked at 3 bytes a pixel for every output kind.
    const bool withThumbnail = thumbnail->pixels != nullptr && thumbnail->width > 0 && thumbnail->height > 0;
    if (withThumbnail && !holdsPixels(*thumbnail, 3))
        return IHL_ERR_BAD_ARGUMENT;

    Streams s;
    if (int32_t status = ihl_CreateBufferStream(kOutputSize, kOutputSize, nullptr, &s.output); status != 0)
        return status;
    const std::vector<std::vector<uint8_t>> own = SaveRecords(*thumbnail, *settings, text);
    std::vector<qlRuntimeTypeProperty*> list;
    // The list points into own, which must stay unchanged until ConvertEx has returned. The
    // caller's records come after, then the null.
    for (const std::vector<uint8_t>& r : own)
        list.push_back(reinterpret_cast<qlRuntimeTypeProperty*>(const_cast<uint8_t*>(r.data())));
    for (qlRuntimeTypeProperty* const* p = extra; p != nullptr && *p != nullptr; ++p)
        list.push_back(*p);
    list.push_back(nullptr);
    const std::vector<uint16_t> leaveOut = SaveLeaveOut(*settings);

    FSRef sourceRef{};
    if (source == nullptr || ihl_MakeFileRef(source, &sourceRef) != 0)
        return kCannotResolve;
    if (int32_t status = ihl_CreateFileStream(&sourceRef, nullptr, &s.source); status != 0)
        return status;
    if (int32_t status = CreateObject(s.source, nullptr, &s.object); status != 0)
        return status;
    if (withThumbnail) {
        if (int32_t status = ihl_CreateClientBufferStream(thumbnail->pixels, thumbnail->byteCount, nullptr,
                                                          &s.thumbnailPixels);
            status != 0)
            return status;
    }
    if (int32_t status = ihl_CreateClientBufferStream(main->pixels, main->byteCount, nullptr, &s.mainPixels);
        status != 0)
        return status;

    const int32_t mainSize[2] = {main->width, main->height};
    const int32_t thumbnailSize[2] = {thumbnail->width, thumbnail->height};
    if (int32_t status = ConvertEx(s.object, s.mainPixels, mainSize, s.thumbnailPixels, thumbnailSize, outputKind,
                                   list.data(), leaveOut.data(), s.output);
        status != 0)
        return status;
    // Must come after a successful conversion, because it reads s.output, and before the copy,
    // because it may swap that stream.
    carryRating(s, extra);

    // A uniquely named sibling takes the file, then replaces the destination in one rename: no
    // file of another name is ever deleted, and the destination is whole or untouched.
    const fs::path target = fs::absolute(destination);
    std::error_code error;
    // The absolute path gives even a bare file name a parent folder to test.
    if (!fs::is_directory(target.parent_path(), error))
        return kCannotResolve;
    platform::SiblingTempFile temporary(target.string());
    if (!temporary.ok())
        return kCannotResolve;
    FSRef temporaryRef{};
    if (ihl_MakeFileRef(temporary.path().c_str(), &temporaryRef) != 0)
        return kCannotResolve;
    qllStream* file = nullptr;
    if (int32_t status = ihl_CreateFileStream(&temporaryRef, nullptr, &file); status != 0)
        return status;
    const int32_t copied = ihl_CopyStream(file, s.output, kCopyChunk);
    // Disposed on a failed copy too, and before commit, so that writing is over when the file
    // takes the destination's name.
    ihl_DisposeStream(file, 0);
    if (copied != 0)
        return copied;
    return temporary.commit() ? 0 : kCannotReplace;
}

}  // namespace ihl
