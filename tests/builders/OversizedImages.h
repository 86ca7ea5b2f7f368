// Small image files whose headers declare pictures of gigabytes, laid out from each format's
// description: the kind of damaged or hostile file a reader must refuse before it allocates
// what the header asks for.
#pragma once

#include "ByteWriter.h"

namespace qltest {

// A BMP file (14-byte file header, 40-byte info header, 24 bits a pixel, uncompressed,
// bottom-up) of width x height with only `pixelBytes` bytes of pixels after the headers.
Bytes OversizedBmp(uint32_t width, uint32_t height, size_t pixelBytes = 64);

// A little-endian TIFF with one IFD: RGB, 8 bits a sample, one strip of the whole picture
// whose byte count claims all of it while the file holds `stripBytes` bytes of it.
// `compression` 5 (LZW) makes the strip's bytes a code stream that ends at once.
Bytes OversizedTiff(uint32_t width, uint32_t height, size_t stripBytes = 16, uint16_t compression = 1);

// A genuine small JPEG from the system's encoder whose frame header then says
// width x height: its scan ends long before such a picture. `padding` zero bytes after
// its end make the file as long as a real one of that size could be.
Bytes OversizedJpeg(uint16_t width, uint16_t height, size_t padding = 0);

// A version-2 picture (no 512-byte file header) of the given frame that ends without
// drawing anything: picture size, frame, version opcode and version, header opcode with
// its 24 bytes, end of picture.
Bytes OversizedPict(int16_t width, int16_t height);

// Overwrites the sizes of the first frame header (SOF0-SOF15 but DHT, JPG, DAC) of a JPEG.
void PatchJpegFrameSize(Bytes& jpeg, uint16_t width, uint16_t height);

}  // namespace qltest
