// TIFF files through the reader the program uses.
#include "FuzzFile.h"
#include "image/ImageFile.h"
#include "image/TiffFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LimitDecoding();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::ImageFile file;
    platform::ReadTiff(fuzz::AsFile(data, size), file, {});
    return 0;
}
