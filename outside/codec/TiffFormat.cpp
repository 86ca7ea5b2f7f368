// TIFF through libtiff, over files held in memory. Each TIFF handle gets its own silent error
// handlers, so the codec never prints and never changes the process's libtiff settings.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include <tiffio.h>

#include "CodecFormats.h"
#include "CodecStreams.h"
#include "image/TiffStriles.h"
#include "qlCodec.h"

namespace qlcodec {

namespace {

// An open TIFF handle keeps a pointer to one of these, and the read, write, seek and size
// callbacks below work on it as libtiff's file. The bytes belong to the caller, so both this
// struct and its vector have to outlive the handle. The position may lie past the end after a
// seek. The writable flag guards the inputs, which arrive as const vectors with the const cast
// away.
struct MemoryFile {
    std::vector<uint8_t>* bytes;
    uint64_t position;
    bool writable;
};

MemoryFile* fileOf(thandle_t handle)
{
    return static_cast<MemoryFile*>(handle);
}

// Gives what is left when fewer bytes remain than asked: at position 90 of 100 bytes, a request
// for 20 copies 10. The position is tested first because a seek may have put it past the end,
// where the subtraction would wrap to a huge count.
tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryFile* f = fileOf(handle);
    if (size < 0 || f->position >= f->bytes->size())
        return 0;
    const uint64_t count = std::min<uint64_t>(uint64_t(size), f->bytes->size() - f->position);
    std::memcpy(buffer, f->bytes->data() + f->position, count);
    f->position += count;
    return tmsize_t(count);
}

// Grows the vector to the end of the write before copying, so a write after a seek past the end
// leaves zeros in the gap. Refusals and a failed allocation return -1 before the position moves;
// no exception may cross libtiff's C frames.
tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryFile* f = fileOf(handle);
    if (!f->writable || size < 0)
        return -1;
    const uint64_t end = f->position + uint64_t(size);
    if (end > kLongestFile)
        return -1;
    try {
        if (end > f->bytes->size())
            f->bytes->resize(end);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::memcpy(f->bytes->data() + f->position, buffer, size_t(size));
    f->position = end;
    return size;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    MemoryFile* f = fileOf(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = f->position;
    else if (whence == SEEK_END)
        base = f->bytes->size();
    // The offset is unsigned, so a backward seek relies on wrapping: from position 100, an offset
    // of -20 gives 80. A step before the start wraps to a huge number, which the length limit then
    // refuses with the position unchanged.
    const uint64_t target = base + offset;
    if (target > kLongestFile)
        return toff_t(-1);
    f->position = target;
    return target;
}

// There is nothing to release, since the bytes stay with the caller, who reads them after the
// handle is closed.
int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return fileOf(handle)->bytes->size();
}

// Returning 1 tells libtiff that the message has been dealt with, so it doesn't go on to the
// process-wide handlers.
int quietHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Null means that either the options or the handle could not be made; each caller chooses its own
// status for that. The read modes carry "m" because there are no mapping callbacks, which makes
// libtiff go through readProc.
TIFF* openTiff(MemoryFile& file, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    TIFF* tiff = TIFFClientOpenExt("memory", mode, &file, readProc, writeProc, seekProc, closeProc, sizeProc,
                                   nullptr, nullptr, options);
    // The handle has taken over the handlers by now, so the options can go whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(options);
    return tiff;
}

uint16_t resolutionOf(TIFF* tiff, ttag_t tag)
{
    float value = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // values. A missing or unusable tag reads as 180.
    if (TIFFGetField(tiff, tag, &value) != 1 || !(value > 0) || value > 65535)
        return 180;
    // 118.11 dots a centimetre become 299.9994 an inch and round to 300. A value that passed the
    // check above can still outgrow 16 bits here, so the result is capped before the cast.
    if (unit == RESUNIT_CENTIMETER)
        value *= 2.54f;
    return static_cast<uint16_t>(std::min(value + 0.5f, 65535.0f));
}

// The strip and tile functions of the libtiff this codec is linked with, for the program's own
// check of a picture's strips.
const platform::TiffLibrary& linkedStripFunctions()
{
    // Filled once, on the first call, and shared by later ones. Members not set here stay null.
    static const platform::TiffLibrary functions = [] {
        platform::TiffLibrary t{};
        t.GetField = &TIFFGetField;
        t.GetFieldDefaulted = &TIFFGetFieldDefaulted;
        t.IsTiled = &TIFFIsTiled;
        t.NumberOfTiles = &TIFFNumberOfTiles;
        t.NumberOfStrips = &TIFFNumberOfStrips;
        t.TileSize64 = &TIFFTileSize64;
        t.VStripSize64 = &TIFFVStripSize64;
        t.GetStrileOffsetWithErr = &TIFFGetStrileOffsetWithErr;
        t.GetStrileByteCountWithErr = &TIFFGetStrileByteCountWithErr;
        t.IsCODECConfigured = &TIFFIsCODECConfigured;
        return t;
    }();
    return functions;
}

// The current directory's picture as RGB rows from the top, through a whole RGBA copy first. A
// few bytes that declare a large picture are refused before its pixels take memory.
constexpr uint64_t kRgbaDecodeBytes = 4 + 3;
// The caller must pass the size of the directory the handle stands on and must have put it through
// CheckDecodedSize with kRgbaDecodeBytes: the four-byte RGBA copy and the three-byte rows are
// alive together. The strip check comes before both allocations, so a refused file leaves the
// output untouched.
int32_t readRgbRows(TIFF* tiff, uint64_t fileLength, uint32_t width, uint32_t height, RgbRows& out)
{
    if (!platform::CheckTiffStriles(linkedStripFunctions(), tiff, fileLength).ok())
        return QLCODE_DAMAGED;
    const uint64_t pixels = uint64_t{width} * height;
    try {
        std::vector<uint32_t> rgba(pixels);
        if (TIFFReadRGBAImageOriented(tiff, width, height, rgba.data(), ORIENTATION_TOPLEFT, 0) != 1)
            return QLCODE_DAMAGED;
        out.width = width;
        out.height = height;
        out.rgb.resize(pixels * 3);
        for (uint64_t i = 0; i < pixels; ++i) {
            // libtiff packs each pixel into one 32-bit word, and its macros pick the samples out
            // whatever the byte order of the machine. Samples of 16 bits have already been reduced
            // to 8, and alpha is dropped.
            out.rgb[i * 3] = static_cast<uint8_t>(TIFFGetR(rgba[i]));
            out.rgb[i * 3 + 1] = static_cast<uint8_t>(TIFFGetG(rgba[i]));
            out.rgb[i * 3 + 2] = static_cast<uint8_t>(TIFFGetB(rgba[i]));
        }
    } catch (const std::bad_alloc&) {
        return QLCODE_NO_MEMORY;
    }
    return 0;
}

// A text tag into a fixed field, always terminated.
void readText(TIFF* tiff, ttag_t tag, char* field, size_t size)
{
    const char* value = nullptr;
    std::memset(field, 0, size);
    // The text belongs to the handle, so it is copied before the caller closes it. Copying at most
    // size - 1 characters leaves the last zero of the memset in place.
    if (TIFFGetField(tiff, tag, &value) == 1 && value != nullptr)
        std::strncpy(field, value, size - 1);
}

void writeTags(TIFF* tiff, const TiffTags& tags)
{
    const struct {
        ttag_t tag;
        const char* field;
        size_t size;
    } texts[] = {{TIFFTAG_MAKE, tags.make, sizeof tags.make},
                 {TIFFTAG_MODEL, tags.model, sizeof tags.model},
                 {TIFFTAG_DATETIME, tags.dateTime, sizeof tags.dateTime},
                 {TIFFTAG_SOFTWARE, tags.software, sizeof tags.software}};
    for (const auto& t : texts) {
        // A field filled to its last byte has no terminator, so the length is bounded by the
        // field's size and the string adds the missing zero. An empty field writes no tag at all.
        const std::string value(t.field, strnlen(t.field, t.size));
        if (!value.empty())
            TIFFSetField(tiff, t.tag, value.c_str());
    }
}

}  // namespace

int32_t ReadTiffTags(const std::vector<uint8_t>& file, TiffTags& tags)
{
    std::memset(&tags, 0, sizeof tags);
    if (!LooksLikeTiff(file))
        return QLCODE_UNSUPPORTED;
    MemoryFile memory{const_cast<std::vector<uint8_t>*>(&file), 0, false};
    TIFF* tiff = openTiff(memory, "rm");
    if (tiff == nullptr)
        return QLCODE_DAMAGED;
    readText(tiff, TIFFTAG_MAKE, tags.make, sizeof tags.make);
    readText(tiff, TIFFTAG_MODEL, tags.model, sizeof tags.model);
    readText(tiff, TIFFTAG_DATETIME, tags.dateTime, sizeof tags.dateTime);
    readText(tiff, TIFFTAG_SOFTWARE, tags.software, sizeof tags.software);
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    tags.orientation = orientation;
    TIFFClose(tiff);
    return 0;
}

int32_t DecodeTiffThumbnail(const std::vector<uint8_t>& file, RgbRows& out)
{
    if (!LooksLikeTiff(file))
        return QLCODE_UNSUPPORTED;
    MemoryFile memory{const_cast<std::vector<uint8_t>*>(&file), 0, false};
    TIFF* tiff = openTiff(memory, "rm");
    if (tiff == nullptr)
        return QLCODE_DAMAGED;
    int32_t result = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Directories count from 0, so 1 is the second. It has to be selected first, because the size
    // tags are read from the current directory. A file with one directory ends here as
    // unsupported.
    if (TIFFSetDirectory(tiff, 1) != 1 || TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1 || width == 0 || height == 0) {
        result = QLCODE_UNSUPPORTED;
    } else if (int32_t fits = CheckDecodedSize(width, height, kRgbaDecodeBytes); fits != 0) {
        result = fits;
    } else {
        result = readRgbRows(tiff, file.size(), width, height, out);
    }
    TIFFClose(tiff);
    return result;
}

bool LooksLikeTiff(const std::vector<uint8_t>& file)
{
    static const uint8_t kIntel[] = {0x49, 0x49, 0x2A, 0x00};
    static const uint8_t kMotorola[] = {0x4D, 0x4D, 0x00, 0x2A};
    // The length test must stay in front, as both comparisons read four bytes.
    return file.size() >= 4 && (std::memcmp(file.data(), kIntel, 4) == 0 || std::memcmp(file.data(), kMotorola, 4) == 0);
}

int32_t DescribeTiff(const std::vector<uint8_t>& file, ImageDescription& out)
{
    if (!LooksLikeTiff(file))
        return QLCODE_UNSUPPORTED;
    MemoryFile memory{const_cast<std::vector<uint8_t>*>(&file), 0, false};
    TIFF* tiff = openTiff(memory, "rm");
    if (tiff == nullptr)
        return QLCODE_DAMAGED;
    // A size tag that is missing leaves its zero, which is reported as damage once the handle is
    // closed. The description is filled in even when the status is a failure.
    uint32_t width = 0, height = 0;
    uint16_t bits = 8, samples = 1;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    out.width = width;
    out.height = height;
    out.bitsPerSample = static_cast<uint8_t>(bits);
    out.components = static_cast<uint8_t>(samples);
    out.kind = bits == 16 ? 9 : 3;
    out.xResolution = resolutionOf(tiff, TIFFTAG_XRESOLUTION);
    out.yResolution = resolutionOf(tiff, TIFFTAG_YRESOLUTION);
    TIFFClose(tiff);
    if (width == 0 || height == 0)
        return QLCODE_DAMAGED;
    return width > kLongestSide || height > kLongestSide ? QLCODE_TOO_LARGE : 0;
}

int32_t DecodeTiff(const std::vector<uint8_t>& file, RgbRows& out)
{
    ImageDescription description;
    if (int32_t status = DescribeTiff(file, description); status != 0)
        return status;
    if (int32_t fits = CheckDecodedSize(description.width, description.height, kRgbaDecodeBytes); fits != 0)
        return fits;
    // DescribeTiff has closed its own handle. This new one starts at the first directory too, so
    // the size just checked is that of the picture decoded.
    MemoryFile memory{const_cast<std::vector<uint8_t>*>(&file), 0, false};
    TIFF* tiff = openTiff(memory, "rm");
    if (tiff == nullptr)
        return QLCODE_DAMAGED;
    const int32_t result = readRgbRows(tiff, file.size(), description.width, description.height, out);
    TIFFClose(tiff);
    return result;
}

int32_t EncodeTiff(const RgbRows& rows, uint16_t xResolution, uint16_t yResolution, std::vector<uint8_t>& file,
                   const TiffTags* tags)
{
    const size_t sampleBytes = rows.bitsPerSample == 16 ? 2 : 1;
    // A row of 5 pixels takes 15 bytes at 8 bits a sample and 30 at 16. The rows must match this
    // size exactly, with no padding.
    const size_t rowBytes = size_t{rows.width} * 3 * sampleBytes;
    if (rows.width == 0 || rows.height == 0 || (rows.bitsPerSample != 8 && rows.bitsPerSample != 16) ||
        rows.rgb.size() != rowBytes * rows.height)
        return QLCODE_BAD_ARGUMENT;
    file.clear();
    MemoryFile memory{&file, 0, true};
    TIFF* tiff = openTiff(memory, "w");
    if (tiff == nullptr)
        return QLCODE_NO_MEMORY;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, rows.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, rows.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, rows.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // The orientation is only recorded; the rows are written in the order given. Values outside 1
    // to 8 become top-left.
    TIFFSetField(tiff, TIFFTAG_ORIENTATION,
                 tags != nullptr && tags->orientation >= 1 && tags->orientation <= 8 ? tags->orientation
                                                                                      : ORIENTATION_TOPLEFT);
    // libtiff derives the strip height from the row size, so this has to follow the width, depth,
    // sample and compression tags.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(xResolution != 0 ? xResolution : 180));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(yResolution != 0 ? yResolution : 180));
    if (tags != nullptr)
        writeTags(tiff, *tags);
    int32_t result = 0;
    for (uint32_t y = 0; y < rows.height && result == 0; ++y) {
        auto* row = const_cast<uint8_t*>(rows.rgb.data() + size_t{y} * rowBytes);
        if (TIFFWriteScanline(tiff, row, y, 0) != 1)
            result = QLCODE_WRITE_FAILED;
    }
    // Written explicitly because TIFFClose returns nothing, and a failure to write the directory
    // would go unseen. After a failure the output may hold part of a file.
    if (result == 0 && TIFFWriteDirectory(tiff) != 1)
        result = QLCODE_WRITE_FAILED;
    TIFFClose(tiff);
    return result;
}

}  // namespace qlcodec
