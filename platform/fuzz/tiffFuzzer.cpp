// TIFF files through the reader the program uses.
#include <string>

#include <tiffio.h>

#include "FuzzFile.h"
#include "image/DecodeLimit.h"
#include "image/ImageFile.h"
#include "image/TiffFormat.h"

namespace {

// A fax coding describes a page of any size in a few bytes (a row like the one above it costs a
// bit), so for it only the decode limit bounds what a picture takes: such files are read under a
// limit below the allocation limit fuzz/run sets, as on a machine of that memory. Every other
// coding is read under the machine's own limit, so that a small file that makes the reader take
// much memory is still found.
constexpr uint64_t kFaxDecodeLimit = uint64_t(32) << 20;

bool FaxCoded(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return false;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tif);
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW ||
           compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LimitDecoding();
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzz::AsFile(data, size);
    if (FaxCoded(path))
        platform::SetDecodeLimit(kFaxDecodeLimit);
    else
        fuzz::LimitDecoding();
    platform::ImageFile file;
    platform::ReadTiff(path, file, {});
    return 0;
}
