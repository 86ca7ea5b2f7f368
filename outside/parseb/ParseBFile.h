// The camera files the stand-in parse library reads: an 8-byte signature "QLB2RAW" and a zero,
// then chunks {16-bit tag, 32-bit length n, n bytes}, little-endian:
//   1 full-view record (80 bytes)       2 view record (48 bytes)
//   3 header properties: a packed run of {16-bit id, 32-bit length, data} records
//   4 option-area data                  5 a maker-note tag: 16-bit tag number, then its data
//   6 the embedded full JPEG            7 the DCF thumbnail JPEG
//   8 the LCD image: 32-bit width, 32-bit height, then a JPEG or raw RGB rows
//   9 the developed-property block
// A file longer than kLongestFile, a chunk that runs past the end or a missing signature is
// refused.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "qllStream.h"

namespace parseb {

enum ChunkTag : uint16_t {
    kFullView = 1, kView = 2, kProperties = 3, kOptionArea = 4, kMakerNoteTag = 5,
    kEmbeddedJpeg = 6, kDcfThumbnail = 7, kLcdImage = 8, kDevelopedBlock = 9,
};

constexpr uint64_t kLongestFile = uint64_t(1) << 28;
constexpr char kSignature[8] = {'Q', 'L', 'B', '2', 'R', 'A', 'W', 0};

struct Chunk {
    uint16_t tag;
    std::span<const uint8_t> data;
};

class CameraFile {
public:
    // 0, or the parse library's status. openIt: the stream is opened and closed here; else it
    // is read from its start as it is.
    int32_t Read(qllStream* stream, bool openIt);
    bool IsPlainJpeg() const { return m_plainJpeg; }
    std::span<const uint8_t> Bytes() const { return m_bytes; }
    // The first chunk of the tag; the maker-note chunk of a tag number.
    const Chunk* Find(uint16_t tag) const;
    const Chunk* FindMakerNote(uint16_t number) const;

private:
    std::vector<uint8_t> m_bytes;
    std::vector<Chunk> m_chunks;
    bool m_plainJpeg = false;
};

// The width and height of a JPEG from its frame header; false when there is none.
bool JpegSize(std::span<const uint8_t> jpeg, uint16_t* width, uint16_t* height);
// The Exif thumbnail of a JPEG; empty when it has none.
std::vector<uint8_t> ExifThumbnail(std::span<const uint8_t> jpeg);

// Writes the bytes into a stream opened by the caller or not: opened for writing when openIt.
int32_t WriteAll(qllStream* stream, std::span<const uint8_t> bytes, bool openIt);

}  // namespace parseb
