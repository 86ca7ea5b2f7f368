// Exif APP1 payloads as the JPEG reader hands them over, and the turn they ask for on
// a small picture.
#include "FuzzFile.h"
#include "image/Orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int orientation = platform::ExifOrientation(data, size);
    platform::RgbImage picture;
    picture.Resize(3, 2);
    platform::RgbImage turned = platform::ApplyOrientation(picture, orientation);
    if (turned.bgr.size() != picture.bgr.size())
        __builtin_trap();
    return 0;
}
