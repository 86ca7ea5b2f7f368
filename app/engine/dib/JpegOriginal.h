// Photographs given to the engine as JPEG files rather than as its BMP files: loaded, they
// are decoded straight into the block the engine draws from, as the stored picture (the
// caller gives only upright ones), so that no uncompressed copy of the photograph is
// written to a file and read back. The block is the one the photograph's BMP file would
// load into, byte for byte.
#pragma once

#include <cstdint>

class CDib;
struct DibPick;

namespace jpegoriginal {

// Whether the file starts as a JPEG stream does.
bool IsJpegFile(const char* path);
// The packed DIB of the decoded picture, in a block as long as its BMP file (the rows
// padded with zeros, the file header's length of zeros left over at the end); 0 when the
// file cannot be decoded, its picture cannot be a BMP file or there is no memory for it.
unsigned long ReadDib(const char* path);
// A block holding only the 40-byte info header of that DIB, from the frame header alone;
// 0 as for ReadDib.
unsigned long ReadDibHeader(const char* path);
// Into *picked, the 24-bit DIB that CDib::Create makes of ReadDib's picture at the pick's
// size when its windows are single pixels (SinglePixelPick), decoded straight into it: an
// enlarged photograph is then held once, not beside the original it is made from. False,
// with *picked empty, as ReadDib fails, and when the picture is not width x height.
bool ReadDibPicked(const char* path, int width, int height, const DibPick& pick, CDib* picked);

}  // namespace jpegoriginal
