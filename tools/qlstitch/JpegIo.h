// JPEG files through libjpeg-turbo.
#pragma once

#include <string>
#include <vector>

#include "Photo.h"
#include "Rows.h"

namespace qlstitch {

// Decodes the file as stored (no orientation applied). False, with a reason, for a
// file that is unreadable, truncated or corrupt; *unsupported for a colour space that
// qlstitch does not take (CMYK).
// Throws std::bad_alloc when the sink has no room for the image.
bool ReadJpeg(const std::string& path, RowSink& sink, std::string& reason, bool* unsupported);
bool ReadJpeg(const std::string& path, Image& image, std::string& reason, bool* unsupported);
// exif: a complete APP1 payload ("Exif\0\0" and the TIFF structure), or empty. False
// also when the source cannot give a row.
bool WriteJpeg(const std::string& path, RowSource& rows, int quality,
               const std::vector<unsigned char>& exif = {});
bool WriteJpeg(const std::string& path, const Image& image, int quality,
               const std::vector<unsigned char>& exif = {});

}  // namespace qlstitch
