// A photograph as qlstitch reads it: upright pixels and what Exif says of the lens.
#pragma once

#include <string>

#include "ExifFocal.h"
#include "image/ImageRows.h"
#include "image/RgbImage.h"

namespace qlstitch {

using Image = platform::RgbImage;  // rows from the top, blue-green-red bytes

struct Photo {
    std::string path;
    Image image;  // without pixels once the engine's inputs were made; the size stays
    double focal35mm = -1;  // 35 mm equivalent from Exif; not above 0 when unknown
    ExifFacts exif;         // what the focal length came from (its focal35mm is the above)
};

// Reads a JPEG (turned upright by its Exif orientation), TIFF or BMP file, told apart
// by their first bytes. Throws Failure with kExitUnreadablePhoto or
// kExitUnsupportedFormat, or std::bad_alloc when the photo does not fit the memory.
Photo ReadPhoto(const std::string& path);
// The same, but a JPEG that needs no turning gives its rows straight to `upright` (which
// the decoder starts with the size), from the top down, each asked for once the one
// before it is complete, and comes back without pixels, *intoUpright set;
// any other photo comes back with its pixels and leaves `upright` unstarted. With
// bands > 1, such a JPEG may be decoded in up to that many bands at once (see
// image/JpegRowsInBands.h), its rows given to `upright` from several threads.
Photo ReadPhoto(const std::string& path, platform::RowSink* upright, bool* intoUpright, int bands = 1);

}  // namespace qlstitch
