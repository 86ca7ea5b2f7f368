// Image file formats: by content for reading, by extension for writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class ImageFormat { Unknown, Jpeg, Tiff, Bmp, Pict };

// From the first bytes of a file; Unknown for anything else, empty included.
ImageFormat SniffFormat(const uint8_t* head, size_t size);
// Reads the file's first bytes; Unknown also for a file that cannot be read.
ImageFormat SniffFileFormat(const std::string& path);
// From the name's extension, case ignored: jpg jpeg, tif tiff, bmp, pct pict.
ImageFormat FormatFromExtension(const std::string& path);
const char* FormatName(ImageFormat format);

// How many leading bytes SniffFormat needs to tell every format apart.
constexpr size_t kSniffBytes = 528;

}  // namespace platform
