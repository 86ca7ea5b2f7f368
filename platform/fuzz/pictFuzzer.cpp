// PICT pictures from memory, with and without the 512-byte file header.
#include "FuzzFile.h"
#include "image/PictFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LimitDecoding();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::ImageFile file;
    if (platform::LooksLikePict(data, size))
        platform::DecodePict(data, size, file);
    return 0;
}
