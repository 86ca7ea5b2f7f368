// Writes JPEG files segment by segment (marker, big-endian length that counts itself, payload),
// with the APP payloads the parse library looks for, a frame-header stub and, for files that real
// tools must read, a genuine tiny JPEG from the system's encoder.
#pragma once

#include <string_view>

#include "ByteWriter.h"

namespace qltest {

// The namespace identifier that starts an XMP APP1 payload, terminator included (29 bytes).
extern const std::string_view kXmpNamespace;

class JpegWriter {
public:
    JpegWriter& soi();
    JpegWriter& eoi();
    JpegWriter& segment(uint8_t marker, const Bytes& payload);
    // A segment whose length field says `length` whatever the payload holds.
    JpegWriter& segmentWithLength(uint8_t marker, uint16_t length, const Bytes& payload);
    JpegWriter& jfif(uint8_t units = 1, uint16_t xDensity = 72, uint16_t yDensity = 72,
                     uint16_t version = 0x0102);
    // APP1 with an Exif payload (the identifier and the TIFF, see exifBlock).
    JpegWriter& exif(const Bytes& exifPayload);
    JpegWriter& xmp(std::string_view packet);
    // APP0 holding a heap image (26-byte header and heap, see vkfHeapImage).
    JpegWriter& heap(const Bytes& heapImage);
    JpegWriter& icc(const Bytes& profileChunk, uint8_t sequence = 1, uint8_t chunks = 1);
    // APP13 with one image resource 0x0404 carrying the IIM block.
    JpegWriter& iim(const Bytes& iimBlock);
    // DQT and a frame header (SOF0 unless told otherwise) with 1 or 3 components; the first of
    // three components has the luma sampling byte (4:2:0 unless told otherwise).
    JpegWriter& frame(uint16_t width, uint16_t height, uint8_t components = 3, uint8_t sofMarker = 0xC0,
                      uint8_t lumaSampling = 0x22);
    // A scan header and a few entropy-coded bytes, a stuffed 0xFF 0x00 among them.
    JpegWriter& scan(uint8_t components = 3);
    JpegWriter& raw(const Bytes& data);

    const Bytes& bytes() const { return w_.data(); }
    size_t size() const { return w_.size(); }

private:
    ByteWriter w_{Endian::Big};
};

// A real baseline JPEG of a colour gradient (libjpeg-turbo), with or without its JFIF APP0.
Bytes encodeJpeg(int width, int height, int components = 3, bool withJfif = true, int quality = 85);
// A real baseline JPEG of the given samples (interleaved, `components` to a pixel, top row first).
Bytes encodeJpegOf(int width, int height, int components, const Bytes& samples, bool withJfif = true,
                   int quality = 85);

// Puts `segments` right after the SOI of a whole JPEG.
Bytes insertAfterSoi(const Bytes& jpeg, const Bytes& segments);

}  // namespace qltest
