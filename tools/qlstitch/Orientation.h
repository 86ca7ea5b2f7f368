// Turning a photo upright by its Exif orientation (1-8).
#pragma once

#include "Photo.h"

namespace qlstitch {

Image ApplyOrientation(const Image& stored, int orientation);

}  // namespace qlstitch
