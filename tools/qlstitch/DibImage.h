// Moving pixels between our top-down images and the engine's bottom-up 24-bit DIBs.
#pragma once

#include <string>

#include "Photo.h"

class CDib;

namespace qlstitch {

// False when the DIB cannot be allocated.
bool ImageToDib(const Image& image, CDib& dib);
// False unless the DIB is 24-bit.
bool DibToImage(CDib& dib, Image& image);

}  // namespace qlstitch
