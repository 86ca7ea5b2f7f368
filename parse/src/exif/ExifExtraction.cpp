/*
 * Reads the Exif tables of a JPEG or TIFF photograph and turns them into view, full-view, picture,
 * shooting and movie records, then writes the thumbnail, a runtime property sequence and the user
 * comment to the caller's streams. Both readers fill the same Extraction, and the later steps work
 * on that shared state without caring much which reader ran. Order matters: the image kind is
 * settled first, then the size, then the resolution, because the thumbnail step copies the full
 * view as it stands. Derived, picture and shooting fields follow, and the records are handed out
 * before the streams are written. Blocks owned by the call are released when it returns.
 */
#include "exif/ExifExtraction.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>

#include "exif/ExifRequests.h"
#include "exif/ExifWalk.h"
#include "embedded/EmbeddedImages.h"
#include "jpeg/JpegScanner.h"
#include "memory/qlHandleMemory.h"
#include "runtime/CameraModels.h"
#include "stream/BufReader.h"
#include "stream/ClientStream.h"
#include "stream/CopyHelpers.h"
#include "stream/ParserStream.h"
#include "tiff/TiffAccess.h"

using namespace qlexif;

namespace {

// Kinds 5 and 6 are read in the same way, but only kind 5 writes the thumbnail stream and passes
// the XMP packet on.
constexpr uint8_t kJpeg = 5;
constexpr uint8_t kJpegLike = 6;
constexpr uint8_t kTiff = 8;

// Blocks the call owns, freed on every path.
struct OwnedBlocks {
    // Set only for the two JPEG kinds; for a TIFF the call leaves the passed Exif buffer alone.
    qlExifPropBuffer* exif = nullptr;
    qlOutputInfo* payloads = nullptr;
    // These two are filled only by the TIFF reader. A JPEG's profile and IIM block belong to the
    // payloads and are released with them.
    uint8_t* icc = nullptr;
    uint8_t* iim = nullptr;
    ~OwnedBlocks()
    {
        if (exif)
            qlParseFreeExifBuffer(exif);
        qlParseFreeOutPutInfo(payloads);
        qlFreeMem(icc);
        qlFreeMem(iim);
    }
};

bool startsWith(const char* text, uint32_t length, std::string_view prefix)
{
    return text && length >= prefix.size() && std::memcmp(text, prefix.data(), prefix.size()) == 0;
}

// Searches the whole given length, so the text needs no terminator and a zero byte does not end
// the search.
bool contains(const char* text, uint32_t length, std::string_view needle)
{
    return text && std::string_view(text, length).find(needle) != std::string_view::npos;
}

// x and y from XResolution, YResolution and ResolutionUnit, when all are usable.
struct Resolution {
    // These defaults stand together: if any entry is missing or unusable, all three are returned
    // unchanged.
    float aspect = 1.0f;
    uint16_t x = 180;
    uint16_t y = 180;
};

Resolution resolutionOf(const RequestTable& t, uint16_t xRow, uint16_t yRow, uint16_t unitRow)
{
    Resolution r;
    if (!t.found(xRow) || !t.found(yRow) || !t.found(unitRow))
        return r;
    const uint32_t xn = t.term(xRow, 0), xd = t.term(xRow, 1), yn = t.term(yRow, 0), yd = t.term(yRow, 1);
    const uint16_t unit = t.u16(unitRow);
    // Checked before the divisions below, so neither denominator can be zero; units other than 2
    // and 3 give the defaults.
    if (!xn || !xd || !yn || !yd || (unit != 2 && unit != 3))
        return r;
    // The fraction is cut to a whole number: 300/7 gives 42, and 1/2 gives 0, which falls back to
    // the defaults below.
    const auto x = static_cast<uint16_t>(xn / xd);
    const auto y = static_cast<uint16_t>(yn / yd);
    if (!x || !y)
        return r;
    // Taken from the whole numbers before any unit change, so x 300 and y 150 give 0.5 in either
    // unit.
    r.aspect = static_cast<float>(y) / static_cast<float>(x);
    if (unit == 2) {
        r.x = x;
        r.y = y;
    } else {
        // Through 32 bits first: a resolution in centimetres may pass 16 bits in inches.
        r.x = static_cast<uint16_t>(static_cast<uint32_t>(x * 2.54));
        // For example, 71 per centimetre becomes 180.34 and is stored as 180.
        r.y = static_cast<uint16_t>(static_cast<uint32_t>(y * 2.54));
    }
    return r;
}

// Reads two rows as one pair and refuses it when either is absent or zero. The outputs are
// untouched on failure, which lets callers chain attempts with || from the preferred rows to the
// last resort.
bool pairOf(const RequestTable& t, uint16_t wRow, uint16_t hRow, bool isLong, uint16_t* w, uint16_t* h)
{
    if (!t.found(wRow) || !t.found(hRow))
        return false;
    const uint32_t a = isLong ? t.u32(wRow) : t.u16(wRow);
    const uint32_t b = isLong ? t.u32(hRow) : t.u16(hRow);
    if (!a || !b)
        return false;
    *w = static_cast<uint16_t>(a);
    *h = static_cast<uint16_t>(b);
    return true;
}

// "YYYY:MM:DD HH:MM:SS" into seconds of the local calendar.
int32_t shootingTimeOf(const char* text, uint32_t length)
{
    std::string_view s(text, length);
    int parts[6] = {};
    const char separators[6] = {':', ':', ' ', ':', ':', '\0'};
    const size_t widths[6] = {4, 2, 2, 2, 2, 2};
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        char field[5] = {};
        size_t n = 0;
        // A field ends at its width, its separator, a zero byte or the end of the text. The widest
        // field is four characters, so the zeroed five-byte buffer stays terminated for atoi.
        while (at < s.size() && n < widths[i] && s[at] != separators[i] && s[at] != '\0')
            field[n++] = s[at++];
        parts[i] = std::atoi(field);
        // The separator is skipped only if it is there, so short fields still line up: "2004:5:06"
        // gives 2004, 5 and 6.
        if (at < s.size() && s[at] == separators[i])
            ++at;
    }
    std::tm tm{};
    // The tm structure counts years from 1900 and months from zero, so 2004:05:06 becomes 104, 4
    // and 6.
    tm.tm_year = parts[0] - 1900;
    tm.tm_mon = parts[1] - 1;
    tm.tm_mday = parts[2];
    tm.tm_hour = parts[3];
    tm.tm_min = parts[4];
    tm.tm_sec = parts[5];
    // A negative value leaves it to mktime to decide whether daylight saving time applied on that
    // date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // Zero stands for a time that cannot be converted or does not fit 32 signed bits. Empty text
    // also ends here, since its fields are all zero and give a year far below the range.
    if (t == static_cast<std::time_t>(-1) || t < INT32_MIN || t > INT32_MAX)
        return 0;
    return static_cast<int32_t>(t);
}

// Copies raw bytes, so the view inside the full record must begin with the same layout as
// qlBaseViewProperties.
void copyViewFields(qlBaseViewProperties* to, const qlBaseFullViewProperties& from)
{
    std::memcpy(to, &from.view, sizeof(qlBaseViewProperties));
}

struct Extraction {
    RequestTable table{exifReadTemplate(), kExifRowCount};
    RequestTable mn{makerNoteReadTemplate(), kMakerNoteRowCount};
    // Set only by the JPEG reader, which carries on after a bad maker note; the TIFF reader
    // returns the error instead.
    bool makerNoteFailed = false;
    qlBaseViewProperties view{};
    qlBaseFullViewProperties full{};
    qlBaseMovieProperties movie{};
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    // Tells the caller that the full view was emptied on purpose, so that fillDerived does not put
    // values back into it.
    bool fullCleared = false;
    // Points into the Exif buffer and is not owned here, so it is good only until that buffer is
    // released.
    const uint8_t* thumbnail = nullptr;
    uint32_t thumbnailLength = 0;
    // Borrowed like the IIM pointer below, from the payloads for a JPEG or from OwnedBlocks for a
    // TIFF.
    const uint8_t* icc = nullptr;
    uint32_t iccLength = 0;
    const uint8_t* iim = nullptr;
    uint32_t iimLength = 0;

    // Meaningful only after the main table has been read. Both the maker's name and a maker note
    // must be present before the note is parsed.
    bool makerIsOurs() const
    {
        const uint32_t n = table.length(kMake);
        return table.found(kMake) && table.found(kMakerNote) &&
               qlIsMakerName(table.bytes(kMake), n) != 0;
    }
};

// Reads the main table, then the maker note when the maker is recognised. Only a failure of the
// main table is returned; a failed maker note is just recorded.
int32_t readJpegTables(Extraction& x, qlExifPropBuffer* exif)
{
    if (const int32_t s = qlParseExifProperty(exif, x.table.list()))
        return s;
    if (x.makerIsOurs()) {
        const uint32_t saved = exif->ifd0Offset;
        // The property reader starts at ifd0Offset, so the field is pointed at the maker note for
        // one call. It must be restored afterwards, because the buffer is still used by the later
        // steps.
        exif->ifd0Offset = x.table.located(kMakerNote);
        const uint32_t length = x.table.row(kMakerNote).capacity;
        x.makerNoteFailed = qlReadExifProperties(exif, x.mn.list(), exif->ifd0Offset, length) != 0;
        exif->ifd0Offset = saved;
    }
    return 0;
}

// A block of a TIFF file named by a located entry, when it lies inside the file.
int32_t readTiffBlock(qlParserStream* stream, const qlExifPropRequest& row, bool countIsBytes, uint8_t** block,
                      uint32_t* length)
{
    if (!row.found && row.data == nullptr)
        return 0;
    // For a located entry the data pointer carries a file offset, not an address, and must not be
    // dereferenced.
    const auto offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(row.data));
    uint64_t bytes = row.capacity;
    // The capacity is either a byte count or a number of values. Ten values of four bytes make 40
    // bytes, and a type with size zero is counted as one byte per value. The 64-bit product keeps
    // a count such as 0x40000000 times 4 from wrapping to zero.
    if (!countIsBytes) {
        const uint64_t size = qlExifValueSize(row.type, 1);
        bytes *= size ? size : 1;
    }
    if (bytes == 0)
        return 0;
    qlBufReader reader;
    if (const qlInternalStatus s = qlBufReaderOpen(stream, 1024, &reader))
        return qlMapStatus(s);
    qlBufReaderScope scope(reader);
    // The sum is made in 64 bits so that a large offset cannot wrap round and pass the test. It
    // comes before the allocation, so a false count reserves no memory.
    if (uint64_t(offset) + bytes > qlBufReaderLength(&reader))
        return qlMapStatus(qlstatus::kBadFormat);
    *block = static_cast<uint8_t*>(qlAllocBlock(static_cast<uint32_t>(bytes)));
    if (!*block)
        return qlstatus::kExportNoMemory;
    // The block already belongs to the caller's OwnedBlocks, so a failed seek or read needs no
    // release here. The length is set only after a full read.
    qlInternalStatus s = qlBufReaderSeekTo(&reader, offset);
    if (s == 0)
        s = qlBufReaderRead(&reader, static_cast<uint32_t>(bytes), *block);
    if (s != 0)
        return qlMapStatus(s);
    *length = static_cast<uint32_t>(bytes);
    return 0;
}

int32_t readTiffTables(Extraction& x, qlParserStream* stream, const qlExifPropBuffer& exif, OwnedBlocks& owned)
{
    if (const int32_t s = qlReadIfdPropertiesFromStream(stream, exif.ifd0Offset, exif.byteOrder, x.table.list()))
        return s;
    qlExifPropRequest blobs[3];
    // The template is copied because the read stores its results in the rows themselves.
    std::memcpy(blobs, tiffBlobTemplate(), sizeof blobs);
    if (const int32_t s = qlReadIfdPropertiesFromStream(stream, exif.ifd0Offset, exif.byteOrder, blobs))
        return s;
    // The first row counts bytes, while the second counts values of its own type and has to be
    // scaled.
    if (const int32_t s = readTiffBlock(stream, blobs[0], true, &owned.icc, &x.iccLength))
        return s;
    if (const int32_t s = readTiffBlock(stream, blobs[1], false, &owned.iim, &x.iimLength))
        return s;
    x.icc = owned.icc;
    x.iim = owned.iim;
    // Unlike the JPEG path, a maker note that cannot be read ends the extraction here.
    if (x.makerIsOurs()) {
        const uint32_t offset = x.table.located(kMakerNote);
        const uint32_t length = x.table.row(kMakerNote).capacity;
        if (const int32_t s = qlReadExifPropertiesInStream(stream, offset, length, exif.byteOrder, x.mn.list()))
            return s;
    }
    return 0;
}

void fillFullView(Extraction& x, uint8_t kind, const qlSofInfo* sof)
{
    qlBaseViewProperties& v = x.full.view;
    qlCopyTextField(v.modelName, sizeof v.modelName, x.table.text(kModel), x.table.textLength(kModel));
    // When tag 7 is present but does not begin with "Firmware", tags 1 and 4 are dropped, and
    // later steps fall back on the standard entries. This has to happen before tag 1 is fetched
    // below.
    if (x.mn.found(kTag7) && !startsWith(x.mn.text(kTag7), x.mn.textLength(kTag7), "Firmware")) {
        x.mn.markAbsent(kTag1);
        x.mn.markAbsent(kTag4);
    }
    const qlShortArray tag1 = x.mn.shorts(kTag1);
    if (kind == kTiff) {
        v.imageKind = 8;
        // The limits given to atLeast are in bytes: index 9 is the tenth 16-bit value, so 20 bytes
        // are needed. The same rule holds for the other arrays in this code.
        if (tag1.atLeast(20)) {
            const uint16_t mode = tag1.at(9);
            if (mode == 4 || mode == 5)
                v.imageKind = 11;
            else if (mode == 6 || mode == 7)
                v.imageKind = 15;
        }
    } else {
        v.imageKind = 5;
    }
    v.bitsPerSample = x.table.found(kBitsPerSample) ? static_cast<uint8_t>(x.table.u16(kBitsPerSample)) : 8;
    // For kind 11 the deeper of the two directories wins, and a missing second depth counts as 16.
    // Depths of 8 and none therefore give 16.
    if (kind == kTiff && v.imageKind == 11 && x.table.found(kBitsPerSample)) {
        const uint16_t ifd1 = x.table.found(kIfd1BitsPerSample) ? x.table.u16(kIfd1BitsPerSample) : 16;
        v.bitsPerSample = static_cast<uint8_t>(std::max<uint16_t>(x.table.u16(kBitsPerSample), ifd1));
    }
    if (kind == kTiff) {
        if (x.table.found(kSamplesPerPixel)) {
            const uint16_t spp = x.table.u16(kSamplesPerPixel);
            // Three samples of 8 bits give 24. A missing sample count is treated as three samples
            // in colour.
            v.bitsPerPixel = static_cast<uint8_t>(v.bitsPerSample * spp);
            v.isColour = spp != 1;
        } else {
            v.bitsPerPixel = static_cast<uint8_t>(v.bitsPerSample * 3);
            v.isColour = 1;
        }
    } else if (sof && sof->found && sof->components == 1) {
        v.bitsPerPixel = 8;
        v.isColour = 0;
    } else {
        v.bitsPerPixel = 24;
        v.isColour = 1;
    }
}

// Tries the size sources from most to least preferred and stops at the first with two nonzero
// numbers. It depends on imageKind, so fillFullView must run first. False means no source was
// usable, and the caller then rejects the file.
bool findImageSize(Extraction& x, const qlSofInfo* sof)
{
    qlBaseViewProperties& v = x.full.view;
    const RequestTable& t = x.table;
    // Tag 18 is consulted only for a JPEG without an interoperability entry. Its third and fourth
    // 16-bit values are the size, hence the eight-byte minimum; memcpy avoids any need for
    // alignment.
    if (v.imageKind == 5 && !t.found(kEnterInterop) && x.mn.found(kTag18) && x.mn.length(kTag18) >= 8) {
        uint16_t w, h;
        std::memcpy(&w, x.mn.bytes(kTag18) + 4, 2);
        std::memcpy(&h, x.mn.bytes(kTag18) + 6, 2);
        if (w && h) {
            v.width = w;
            v.height = h;
            return true;
        }
    }
    if (pairOf(t, kRelatedWidthShort, kRelatedHeightShort, false, &v.width, &v.height) ||
        pairOf(t, kRelatedWidthLong, kRelatedHeightLong, true, &v.width, &v.height))
        return true;
    // The frame header is preferred to the pixel size entries tried last, but not to the
    // related-image entries above.
    if (v.imageKind == 5 && sof && sof->found && sof->width && sof->height) {
        v.width = sof->width;
        v.height = sof->height;
        return true;
    }
    return pairOf(t, kPixelXShort, kPixelYShort, false, &v.width, &v.height) ||
           pairOf(t, kPixelXLong, kPixelYLong, true, &v.width, &v.height) ||
           pairOf(t, kWidthShort, kHeightShort, false, &v.width, &v.height) ||
           pairOf(t, kWidthLong, kHeightLong, true, &v.width, &v.height);
}

uint16_t frameWidth(const qlSofInfo* sof)
{
    return sof && sof->found ? sof->width : 0;
}

uint16_t frameHeight(const qlSofInfo* sof)
{
    return sof && sof->found ? sof->height : 0;
}

// Decides whether the file holds a thumbnail or is itself one. With usable offset and length
// entries the thumbnail is located in the Exif buffer; otherwise maker note text, shooting mode,
// frame size and interoperability index are tried in turn.
void thumbnailViewForJpeg(Extraction& x, const qlExifPropBuffer& exif, const qlSofInfo* sof)
{
    const RequestTable& t = x.table;
    const uint32_t offset = t.u32(kThumbnailOffset);
    const uint32_t length = t.u32(kThumbnailLength);
    if (t.found(kThumbnailOffset) && t.found(kThumbnailLength) && offset < exif.tiffLength &&
        length < exif.tiffLength) {
        if (length != 0) {
            copyViewFields(&x.view, x.full);
            x.thumbnail = exif.tiff + offset;
            // Each number was checked alone, so their sum may still pass the end. With 10000
            // bytes, offset 9000 and length 3000, only 1000 bytes are kept.
            x.thumbnailLength = std::min(length, exif.tiffLength - offset);
            qlMemoryJpegStream memory;
            qlMakeMemoryJpegStream(&memory, x.thumbnail, x.thumbnailLength);
            qlClientAdapter adapter;
            qlParserStreamOnClient(&memory.record, &adapter);
            qlSofInfo frame{};
            // The size comes from the thumbnail's own frame header, with 160 by 120 used when none
            // can be read.
            if (qlFindJpegFrameHeader(&adapter.stream, &frame) == 0 && frame.found) {
                x.view.width = frame.width;
                x.view.height = frame.height;
            } else {
                x.view.width = 160;
                x.view.height = 120;
            }
        }
        // The frame header of the main image replaces the size found from the entries. This also
        // happens when the thumbnail length is zero.
        if (sof && sof->found) {
            x.full.view.width = sof->width;
            x.full.view.height = sof->height;
        }
        return;
    }

    const char* tag6 = x.mn.text(kTag6);
    const uint32_t tag6Length = x.mn.textLength(kTag6);
    const qlShortArray tag1 = x.mn.shorts(kTag1);
    const bool movieMode = tag1.atLeast(20) && (tag1.at(9) == 3 || tag1.at(9) == 9);
    // Copies from the full view, so it has to run before the branches below empty that record.
    auto thumbnailOnly = [&](uint16_t w, uint16_t h) {
        copyViewFields(&x.view, x.full);
        x.view.imageKind = 6;
        x.view.width = w;
        x.view.height = h;
    };
    if (x.mn.found(kTag6) && contains(tag6, tag6Length, "VKF")) {
        thumbnailOnly(frameWidth(sof), frameHeight(sof));
        // This case keeps the full view under another kind, so its derived fields are still filled
        // later.
        x.full.view.imageKind = 1;
    } else if ((x.mn.found(kTag6) && contains(tag6, tag6Length, "MVI")) || movieMode) {
        thumbnailOnly(frameWidth(sof), frameHeight(sof));
        std::memcpy(&x.movie.view, &x.view, sizeof x.movie.view);
        x.movie.view.imageKind = 10;
        const qlShortArray tag17 = x.mn.shorts(kTag17);
        // Each value is taken only if the array reaches it, so a short array fills the first
        // fields and leaves the rest zero. Bit 0x4000 of the fourth value changes the movie kind
        // from 10 to 16.
        if (x.mn.found(kTag17)) {
            if (tag17.atLeast(4))
                x.movie.movieInfo1 = tag17.signedAt(1);
            if (tag17.atLeast(6))
                x.movie.movieInfo2 = tag17.signedAt(2);
            if (tag17.atLeast(8)) {
                x.movie.movieInfo3 = tag17.signedAt(3);
                if (tag17.at(3) & 0x4000)
                    x.movie.view.imageKind = 16;
            }
        }
        // The movie record already has its copy of the view, so the full view can be cleared now.
        x.full = qlBaseFullViewProperties{};
        x.fullCleared = true;
    } else if (sof && sof->found &&
               ((sof->width == 160 && sof->height == 120) || (sof->width == 120 && sof->height == 160))) {
        thumbnailOnly(sof->width, sof->height);
        x.full = qlBaseFullViewProperties{};
        x.movie = qlBaseMovieProperties{};
        x.fullCleared = true;
    } else if (!x.mn.found(kTag6)) {
        char index[4] = {};
        const uint32_t n = std::min<uint32_t>(x.table.textLength(kInteropIndex), 3);
        // Upper-casing makes "thm" match as well. At most three characters go into four zeroed
        // bytes, which keeps the string terminated.
        for (uint32_t i = 0; i < n; ++i)
            index[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(x.table.text(kInteropIndex)[i])));
        if (x.table.found(kInteropIndex) && std::strcmp(index, "THM") == 0) {
            const bool frame = sof && sof->found;
            thumbnailOnly(frame ? sof->width : 160, frame ? sof->height : 120);
            x.full = qlBaseFullViewProperties{};
            x.movie = qlBaseMovieProperties{};
            x.fullCleared = true;
        } else {
            x.view = qlBaseViewProperties{};
        }
    }
}

// Kind 15 finds its thumbnail through an offset and length pair, and the other kinds through the
// strips of the second directory. Image kind 0 reports that there is none, which is not an error.
int32_t thumbnailViewForTiff(Extraction& x, qllStream* file, qllStream* thumbnailOut)
{
    const RequestTable& t = x.table;
    const bool shortStrips = t.found(kIfd1StripOffsetsShort) && t.found(kIfd1StripByteCountsShort);
    const bool longStrips = t.found(kIfd1StripOffsetsLong) && t.found(kIfd1StripByteCountsLong);
    if (x.full.view.imageKind != 15) {
        if (!t.found(kNextIfd) || (!shortStrips && !longStrips)) {
            x.view.imageKind = 0;
            return 0;
        }
        copyViewFields(&x.view, x.full);
        if (!pairOf(t, kIfd1WidthShort, kIfd1HeightShort, false, &x.view.width, &x.view.height) &&
            !pairOf(t, kIfd1WidthLong, kIfd1HeightLong, true, &x.view.width, &x.view.height)) {
            x.view.width = 160;
            x.view.height = 120;
        }
        // The depth must be updated before the samples are read, because bitsPerPixel is the
        // product of both.
        if (t.found(kIfd1BitsPerSample))
            x.view.bitsPerSample = static_cast<uint8_t>(t.u16(kIfd1BitsPerSample));
        if (t.found(kIfd1SamplesPerPixel)) {
            const uint16_t spp = t.u16(kIfd1SamplesPerPixel);
            x.view.bitsPerPixel = static_cast<uint8_t>(x.view.bitsPerSample * spp);
            x.view.isColour = spp != 1;
        }
        const Resolution r = resolutionOf(t, kIfd1XResolution, kIfd1YResolution, kIfd1ResolutionUnit);
        x.view.aspectRatio = r.aspect;
        x.view.xResolution = r.x;
        x.view.yResolution = r.y;
        // Only kind 11 has its strip copied out; the remaining kinds here get a description of the
        // thumbnail but no data.
        if (x.view.imageKind == 11 && thumbnailOut) {
            const uint32_t offset = t.found(kIfd1StripOffsetsShort) ? t.u16(kIfd1StripOffsetsShort)
                                                                    : t.u32(kIfd1StripOffsetsLong);
            const uint32_t length = t.found(kIfd1StripByteCountsShort) ? t.u16(kIfd1StripByteCountsShort)
                                                                       : t.u32(kIfd1StripByteCountsLong);
            return qlCopyStreamRange(file, offset, length, thumbnailOut);
        }
        return 0;
    }
    const uint32_t offset = t.u32(kThumbnailOffset);
    const uint32_t length = t.u32(kThumbnailLength);
    if (!t.found(kThumbnailOffset) || !t.found(kThumbnailLength) || !offset || !length) {
        x.view.imageKind = 0;
        return 0;
    }
    copyViewFields(&x.view, x.full);
    x.view.width = 160;
    x.view.height = 120;
    return thumbnailOut ? qlCopyStreamRange(file, offset, length, thumbnailOut) : 0;
}

void fillDerived(Extraction& x, uint8_t kind, uint32_t fileLength)
{
    qlBaseFullViewProperties& f = x.full;
    // Widened before multiplying, since two 16-bit sizes can pass the range of int. A
    // 3,000,000-byte file of 2000 by 1500 pixels gives 8.0 bits per pixel; with no pixels or no
    // file length the value is 1.0.
    const uint64_t pixels = uint64_t(f.view.width) * f.view.height;
    f.fileBitsPerPixel = pixels && fileLength ? static_cast<float>(double(fileLength) * 8.0 / double(pixels)) : 1.0f;
    // Yields 3 for a TIFF of kind 11, 2 for other TIFF files and 1 for the JPEG kinds.
    f.storageFormat = kind == kTiff && f.view.imageKind == 11 ? 3 : kind == kTiff ? 2 : 1;
    f.storedWidth = f.view.width;
    f.storedHeight = f.view.height;
    f.storedAspectRatio = f.view.aspectRatio;
    f.storedXResolution = f.view.xResolution;
    f.storedYResolution = f.view.yResolution;
    f.reservedA = f.reservedB = f.reservedC = -1;
    f.rawLayout = f.view.imageKind == 11 ? 2 : 0;
}

void fillPicture(Extraction& x)
{
    qlBasePictureProperties& p = x.picture;
    // Without this entry the shooting time stays zero, the same value a date that cannot be
    // converted gives.
    if (x.table.found(kDateTimeOriginal))
        p.shootingTime = shootingTimeOf(x.table.text(kDateTimeOriginal), x.table.textLength(kDateTimeOriginal));
    p.fileNumber = x.mn.found(kTag8) ? x.mn.u32(kTag8) : 0;
    // The maker note's owner name wins, and the Artist entry is used only when tag 9 is absent.
    if (x.mn.found(kTag9))
        qlCopyTextField(p.ownerName, sizeof p.ownerName, x.mn.text(kTag9), x.mn.textLength(kTag9));
    else
        qlCopyTextField(p.ownerName, sizeof p.ownerName, x.table.text(kArtist), x.table.textLength(kArtist));
    qlCopyTextField(p.imageTypeText, sizeof p.imageTypeText, x.mn.text(kTag6), x.mn.textLength(kTag6));
}

float log2Of(double v)
{
    return static_cast<float>(std::log(v) / std::log(2.0));
}

// Each value has its own order of sources and its own mark for "not known": -1 for aperture and
// flash output, 100 for shutter speed and exposure bias. Tags 1 and 4 may have been dropped by
// fillFullView.
void fillShooting(Extraction& x)
{
    const RequestTable& t = x.table;
    const qlShortArray tag4 = x.mn.shorts(kTag4);
    const qlShortArray tag1 = x.mn.shorts(kTag1);
    qlBaseShootingProperties& s = x.shooting;

    s.apertureValue = -1.0f;
    // After a failed maker note read the aperture stays at -1, even if the standard entries hold
    // one.
    if (!x.makerNoteFailed) {
        if (t.found(kApertureValue) && t.term(kApertureValue, 1) != 0) {
            const uint32_t n = t.term(kApertureValue, 0), d = t.term(kApertureValue, 1);
            s.apertureValue = n == 0x80000000u && d == 1 ? -1.0f : static_cast<float>(double(n) / double(d));
        } else if (t.found(kFNumber) && t.term(kFNumber, 0) && t.term(kFNumber, 1)) {
            // An f-number N becomes 2 times log2 of N, so f/4 gives 4.0.
            const double N = double(t.term(kFNumber, 0)) / double(t.term(kFNumber, 1));
            s.apertureValue = N == 0 ? -1.0f : static_cast<float>(2.0 * std::log(N) / std::log(2.0));
        } else if (tag4.atLeast(10) && tag4.signedAt(4) != -32768) {
            // Tag 4 holds these values in steps of 1/32, so 128 means 4.0; -32768 marks a missing
            // value.
            s.apertureValue = tag4.signedAt(4) / 32.0f;
        }
    }

    if (t.found(kShutterSpeedValue) && t.term(kShutterSpeedValue, 1) != 0) {
        // Both terms are signed: read as unsigned, -2/1 would become 4294967294 instead of -2.
        s.shutterSpeedValue = static_cast<float>(double(int32_t(t.term(kShutterSpeedValue, 0))) /
                                                 double(int32_t(t.term(kShutterSpeedValue, 1))));
    } else if (t.found(kExposureTime) && t.term(kExposureTime, 0) && t.term(kExposureTime, 1)) {
        // The sign is turned so that shorter times give larger values: 1/8 second gives 3.0 and 2
        // seconds give -1.0.
        s.shutterSpeedValue = -log2Of(double(t.term(kExposureTime, 0)) / double(t.term(kExposureTime, 1)));
    } else if (tag4.atLeast(12)) {
        s.shutterSpeedValue = tag4.signedAt(5) == -32768 ? 100.0f : tag4.signedAt(5) / 32.0f;
    } else {
        s.shutterSpeedValue = 100.0f;
    }

    // Here the maker note comes before the standard entry, the reverse of the aperture and shutter
    // order. A raw value of -16 gives -0.5.
    if (tag4.atLeast(14))
        s.exposureBias = tag4.signedAt(6) / 32.0f;
    else if (t.found(kExposureBiasValue) && t.term(kExposureBiasValue, 1) != 0)
        s.exposureBias = static_cast<float>(double(int32_t(t.term(kExposureBiasValue, 0))) /
                                            double(int32_t(t.term(kExposureBiasValue, 1))));
    else
        s.exposureBias = 100.0f;

    if (tag4.atLeast(28)) {
        s.flashOutput = tag4.at(13) / 32.0f;
    } else if (t.found(kFlashEnergy) && t.term(kFlashEnergy, 1) != 0 && t.found(kIsoSpeedRatings)) {
        const double E = double(t.term(kFlashEnergy, 0)) / double(t.term(kFlashEnergy, 1));
        // The result grows with the square root of energy times ISO speed, so four times the speed
        // doubles it.
        const double v = std::sqrt(E * 92.16 * 4 * 3.14132 * t.u16(kIsoSpeedRatings)) / 32.0;
        s.flashOutput = std::isnan(v) ? 0.0f : static_cast<float>(v);
    } else {
        s.flashOutput = -1.0f;
    }

    s.settingsWord = tag1.present() && tag1.has(2) ? tag1.signedAt(2) : -1;
    // 0xFF remains when tag 1 is absent, holds another mode, or holds mode 2 on a model listed as
    // an exception.
    s.settingsMode = 0xFF;
    if (tag1.present()) {
        const uint16_t mode = tag1.at(1);
        if (mode == 1)
            s.settingsMode = 1;
        else if (mode == 2 && !qlmodels::isSettingsModeException(x.full.view.modelName))
            s.settingsMode = 0;
    }
}

// The stream is closed even after a failed write. The write status is returned, and a close error
// is dropped.
int32_t writeThumbnail(qllStream* stream, const uint8_t* bytes, uint32_t length)
{
    uint32_t err = 0;
    QllStream_Open(stream, 3, &err);
    if (err)
        return static_cast<int32_t>(err);
    QllStream_WriteFull(stream, bytes, length, 0x04000000, &err);
    uint32_t ignored = 0;
    QllStream_Close(stream, &ignored);
    return static_cast<int32_t>(err);
}

int32_t writeUserComment(qllStream* stream, const RequestTable& t)
{
    const uint32_t n = t.length(kUserComment);
    // The first eight bytes are the character code, so fewer than nine bytes hold no text and
    // nothing is written.
    if (!t.found(kUserComment) || n < 9)
        return 0;
    // The data part is eight code bytes, a four-byte text length and n - 8 text bytes, hence n +
    // 4. An entry of 20 bytes gives 24 bytes of data, 12 of them text, behind a two-byte id and
    // four-byte length.
    const uint32_t dataLength = n + 4;
    auto* record = static_cast<uint8_t*>(qlAllocMem(dataLength + QL_PROPERTY_HEADER_SIZE));
    if (!record)
        return qlstatus::kExportNoMemory;
    const uint16_t id = 11;
    const uint32_t textLength = n - 8;
    const uint8_t* comment = t.bytes(kUserComment);
    std::memcpy(record, &id, 2);
    std::memcpy(record + 2, &dataLength, 4);
    std::memcpy(record + 6, comment, 8);
    // The last code byte is forced to zero so that the code can be read as a terminated string.
    record[6 + 7] = 0;
    std::memcpy(record + 14, &textLength, 4);
    std::memcpy(record + 18, comment + 8, textLength);
    uint32_t err = 0;
    QllStream_Open(stream, 3, &err);
    if (err == 0) {
        QllStream_WriteFull(stream, record, dataLength + QL_PROPERTY_HEADER_SIZE, 0x04000000, &err);
        uint32_t closeErr = 0;
        QllStream_Close(stream, &closeErr);
        // A close error counts only when the write succeeded, so the first failure is the one
        // reported.
        if (err == 0)
            err = closeErr;
    }
    qlFreeMem(record);
    return static_cast<int32_t>(err);
}

}  // namespace

int32_t qlExtractExifProperties(qllStream* file, uint32_t fileLength, qlBaseViewProperties* view,
                                qlBaseFullViewProperties* fullView, qlBasePictureProperties* picture,
                                qlBaseShootingProperties* shooting, qllStream*, qllStream* propertyOut2,
                                qllStream* propertyOut3, qlExifPropBuffer exif, const qlSofInfo* sof,
                                qlOutputInfo payloads, qllStream* thumbnailOut, uint8_t kind,
                                qlBaseMovieProperties* movie)
{
    OwnedBlocks owned;
    // The records arrive by value, but the blocks they point to are released on return, so the
    // caller must not use or free them again. The same holds for the Exif buffer of a JPEG.
    owned.payloads = &payloads;
    if (kind == kJpeg || kind == kJpegLike)
        owned.exif = &exif;
    auto x = std::make_unique<Extraction>();

    if (kind == kJpeg || kind == kJpegLike) {
        if (const int32_t s = readJpegTables(*x, &exif))
            return s;
        x->icc = payloads.iccProfile;
        x->iccLength = payloads.iccLength;
        x->iim = payloads.iimBlock;
        x->iimLength = payloads.iimLength;
    } else if (kind == kTiff) {
        if (!qlHasReadHooks(file))
            return qlstatus::kExportBadArgument;
        qlClientAdapter adapter;
        qlParserStreamOnClient(file, &adapter);
        const int32_t s = readTiffTables(*x, &adapter.stream, exif, owned);
        // The client stream's own status says more than the parser's, so it is returned when there
        // is one.
        if (s != 0)
            return adapter.clientStatus ? adapter.clientStatus : s;
    } else {
        return qlstatus::kExportNoRoom;
    }

    fillFullView(*x, kind, sof);
    if (!findImageSize(*x, sof))
        return qlstatus::kExportBadFormat;
    // Must come before the thumbnail step, which copies these fields, and before fillDerived,
    // which repeats them as stored values.
    const Resolution r = resolutionOf(x->table, kXResolution, kYResolution, kResolutionUnit);
    x->full.view.aspectRatio = r.aspect;
    x->full.view.xResolution = r.x;
    x->full.view.yResolution = r.y;

    int32_t status = 0;
    if (kind == kTiff)
        status = thumbnailViewForTiff(*x, file, thumbnailOut);
    else
        thumbnailViewForJpeg(*x, exif, sof);
    if (!x->fullCleared)
        fillDerived(*x, kind, fileLength);
    fillPicture(*x);
    fillShooting(*x);

    // A failed TIFF thumbnail copy does not stop the records from being delivered; its status is
    // returned after them. The earlier error returns leave the caller's records untouched.
    if (view)
        *view = x->view;
    if (fullView)
        *fullView = x->full;
    if (movie)
        *movie = x->movie;
    if (picture)
        *picture = x->picture;
    if (shooting)
        *shooting = x->shooting;
    if (status != 0)
        return status;

    if (kind == kJpeg && x->thumbnail && x->thumbnailLength && thumbnailOut && thumbnailOut->write)
        if (const int32_t s = writeThumbnail(thumbnailOut, x->thumbnail, x->thumbnailLength))
            return s;
    if (propertyOut3) {
        // The inputs are borrowed pointers into the tables and payloads, valid only while this
        // call runs.
        const qlExifRuntimeInputs in{&x->table,           &x->mn,         kind,           &x->full,
                                     &x->movie,           x->icc,         x->iccLength,   x->iim,
                                     x->iimLength,        kind == kJpeg ? payloads.xmpPacket : nullptr,
                                     kind == kJpeg ? payloads.xmpLength : 0};
        if (const int32_t s = qlWriteExifRuntimeSequence(propertyOut3, in))
            return s;
    }
    if (propertyOut2 && propertyOut2->write)
        if (const int32_t s = writeUserComment(propertyOut2, x->table))
            return s;
    return 0;
}
