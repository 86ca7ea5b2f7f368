// BMP files and packed DIBs from memory: every header field is the fuzzer's.
#include "FuzzFile.h"
#include "image/BmpFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LimitDecoding();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::ImageFile file, dib;
    platform::DecodeBmp(data, size, file);
    platform::DecodePackedDib(data, size, dib);
    return 0;
}
