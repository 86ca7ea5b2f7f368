// What the JPEG reader and writers share of libjpeg's set-up: errors that jump back to the
// caller instead of ending the process, and the encoder settings every writer uses.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>

#include <jpeglib.h>

#include "image/ImageFile.h"

namespace platform {

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool damaged;
};

// Installs `errors` as the codec's error manager: a fatal error jumps to errors.jump with
// the message kept; a decoder's first warning of a damaged stream does too.
void InitJpegErrors(JpegErrors& errors, jpeg_error_mgr*& slot);

// The library's defaults for blue-green-red rows of this size at the quality (clamped to
// 1-100): baseline, standard Huffman tables, 2 x 2 chroma subsampling.
void SetJpegEncoderDefaults(jpeg_compress_struct& info, int width, int height, int quality);

// The fewest bytes of coded data that can hold the picture a decoder's header declares: every
// 8 x 8 block of every component costs at least one bit in a Huffman-coded stream, sequential or
// progressive (its DC symbol). Arithmetic coding can spend less on a flat block than any fixed
// floor; a photograph's blocks never take less than an eighth of a bit, which is its floor here.
// A file shorter than this has had its frame header patched or its data cut, or is a few bytes
// declaring a picture of gigabytes, and is refused before anything of its size is allocated.
uint64_t LeastCodedBytes(const jpeg_decompress_struct& info);

// What a reader of a failed decode is told: a file cut short is said to be so in plain
// words, any other damage with the codec's own description of it.
std::string JpegDecodeFailure(const JpegErrors& errors);

// Reads the header of file into a created decoder, keeping the Exif segment for the
// orientation, and gives the file's size (UINT64_MAX when unknown). A damaged header jumps to
// the caller's error handler.
uint64_t ReadJpegFileHeader(jpeg_decompress_struct& info, FILE* file);

// Once the decoder has read the header of a file of fileBytes: refuses a picture the
// readers do not take (other than 1, 3 or 4 components, data too short for the frame, more
// pixels than the decode limit allows), fills in the facts and asks for blue-green-red rows,
// or CMYK ones (*cmyk) for the caller to turn into colour.
ImageStatus PrepareJpegDecode(jpeg_decompress_struct& info, uint64_t fileBytes, ImageFile& facts, bool* cmyk);

// Refuses an empty picture, segments that are not APPn or COM or too long for their
// 16-bit length, and sizes beyond the format's limits.
ImageStatus CheckJpegWritable(int width, int height, const WriteOptions& options);

}  // namespace platform
