// TIFF files through libtiff.
#pragma once

#include <string>

#include "Photo.h"
#include "Rows.h"

namespace qlstitch {

// Reads the first image of the file, upright (libtiff applies its orientation tag).
bool ReadTiff(const std::string& path, Image& image, std::string& reason);
// False also when the source cannot give a row.
bool WriteTiff(const std::string& path, RowSource& rows);
bool WriteTiff(const std::string& path, const Image& image);

}  // namespace qlstitch
