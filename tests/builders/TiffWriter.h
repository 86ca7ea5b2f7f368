// Writes TIFF structures: the 8-byte header, IFDs of 12-byte entries with their out-of-line
// values, sub-IFDs reached by pointer tags, the next-IFD chain, data blocks named by an
// offset/length tag pair, and maker notes that hold an IFD of their own (optionally moved, with
// the byte-order footer that records where the camera first wrote them).
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "ByteWriter.h"

namespace qltest {

enum TiffType : uint16_t {
    kTiffByte = 1,
    kTiffAscii = 2,
    kTiffShort = 3,
    kTiffLong = 4,
    kTiffRational = 5,
    kTiffUndefined = 7,
    kTiffSLong = 9,
    kTiffSRational = 10,
};

class TiffIfd {
public:
    TiffIfd();
    TiffIfd(const TiffIfd& other);
    TiffIfd& operator=(const TiffIfd& other);
    ~TiffIfd();

    // The text and its terminating zero.
    TiffIfd& ascii(uint16_t tag, std::string_view value);
    TiffIfd& shorts(uint16_t tag, const std::vector<uint16_t>& values);
    TiffIfd& longs(uint16_t tag, const std::vector<uint32_t>& values);
    TiffIfd& rational(uint16_t tag, uint32_t numerator, uint32_t denominator);
    TiffIfd& rationals(uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& values);
    TiffIfd& srational(uint16_t tag, int32_t numerator, int32_t denominator);
    TiffIfd& undefined(uint16_t tag, Bytes data);
    TiffIfd& byteValues(uint16_t tag, Bytes data);
    // An entry whose count and 4-byte value field are stored exactly as given (for broken files).
    TiffIfd& rawEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t valueField);
    // A LONG pointer tag (34665 Exif, 40965 interoperability) to a sub-IFD.
    TiffIfd& subIfd(uint16_t pointerTag, const TiffIfd& child);
    // Tag 37500 holding an IFD. With movedFrom set, the note's out-of-line offsets are written as
    // if the note started at that offset, and an 8-byte footer ("II"/"MM", 42, movedFrom) ends it.
    TiffIfd& makerNote(const TiffIfd& note, std::optional<uint32_t> movedFrom = std::nullopt);
    // A data block named by an offset tag and a length tag (strips 273/279, thumbnail 513/514).
    TiffIfd& dataBlock(uint16_t offsetTag, uint16_t lengthTag, Bytes data, uint16_t type = kTiffLong);
    // IFD1 and further IFDs of the chain.
    TiffIfd& next(const TiffIfd& ifd);

    size_t entryCount() const;

private:
    friend class TiffLayout;
    struct Entry;
    std::vector<Entry> entries_;
    std::unique_ptr<TiffIfd> next_;
};

struct TiffOptions {
    Endian order = Endian::Little;
    uint32_t ifd0Offset = 8;
};

// Header followed by IFD0 and everything it reaches.
Bytes buildTiff(const TiffIfd& ifd0, const TiffOptions& options = {});

// An APP1 Exif payload: the 6-byte identifier ("Exif" or "LoLe", a zero, a pad byte) and the TIFF.
Bytes exifBlock(const TiffIfd& ifd0, const TiffOptions& options = {}, std::string_view identifier = "Exif");

}  // namespace qltest
