// TIFF through libtiff.
#pragma once

#include <string>

#include "image/ImageFile.h"
#include "image/ImageRows.h"

namespace platform {

ImageStatus ReadTiff(const std::string& path, ImageFile& out, const ReadOptions& options);
ImageStatus WriteTiff(const std::string& path, const RgbImage& image, const WriteOptions& options);
// Encodes row by row from the source, which need not hold the whole picture; WriteFailed
// also when the source cannot give a row.
ImageStatus WriteTiffRows(const std::string& path, RowSource& rows, const WriteOptions& options);

}  // namespace platform
