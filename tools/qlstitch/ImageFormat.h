// Image file formats, by content for reading and by extension for writing.
#pragma once

#include <string>

namespace qlstitch {

enum class ImageFormat { Unknown, Jpeg, Tiff, Bmp };

// From the file's first bytes; Unknown also for an empty or unreadable file.
ImageFormat SniffFormat(const std::string& path);
// From the name's extension, case ignored.
ImageFormat FormatFromExtension(const std::string& path);

}  // namespace qlstitch
