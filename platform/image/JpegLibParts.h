// What the JPEG reader and writers share of libjpeg's set-up: errors that jump back to the
// caller instead of ending the process, and the encoder settings every writer uses.
#pragma once

#include <csetjmp>
#include <cstdio>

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

// Refuses an empty picture, segments that are not APPn or COM or too long for their
// 16-bit length, and sizes beyond the format's limits.
ImageStatus CheckJpegWritable(int width, int height, const WriteOptions& options);

}  // namespace platform
