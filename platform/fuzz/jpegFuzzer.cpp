// JPEG files through the reader the program uses, turned upright by their Exif
// orientation, and as stored.
#include "FuzzFile.h"
#include "image/ImageFile.h"
#include "image/JpegFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LimitDecoding();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzz::AsFile(data, size);
    platform::ImageFile upright, stored;
    platform::ReadJpeg(path, upright, {});
    platform::ReadOptions asStored;
    asStored.applyOrientation = false;
    platform::ReadJpeg(path, stored, asStored);
    return 0;
}
