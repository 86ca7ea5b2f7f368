// JPEG through libjpeg-turbo.
#pragma once

#include <string>
#include <vector>

#include "image/ImageFile.h"
#include "image/ImageRows.h"

namespace platform {

ImageStatus ReadJpeg(const std::string& path, ImageFile& out, const ReadOptions& options);
ImageStatus WriteJpeg(const std::string& path, const RgbImage& image, const WriteOptions& options);

// Decodes into the sink's rows as stored, never turned: `facts` (format, depth,
// orientation; no pixels) are filled before the sink is started, so that it can choose
// where the rows go. A sink that cannot start gives TooLarge.
ImageStatus ReadJpegRows(const std::string& path, RowSink& sink, ImageFile& facts);
// The stored width and height from the frame header alone, nothing decoded; false for a
// file that is not a readable JPEG, and at once for anything but a regular file.
bool ReadJpegSize(const std::string& path, int* width, int* height);
// Encodes row by row from the source, which need not hold the whole picture; WriteFailed
// also when the source cannot give a row.
ImageStatus WriteJpegRows(const std::string& path, RowSource& rows, const WriteOptions& options);
// The same stream into memory: the panorama movie's Photo-JPEG tiles.
ImageStatus EncodeJpeg(const RgbImage& image, const WriteOptions& options, std::vector<uint8_t>& out);

}  // namespace platform
