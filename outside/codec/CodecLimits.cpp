// How large a picture the codec decodes: within the format limits and within the memory this
// machine can spare for one decoded picture, asked before anything of its size is allocated.
#include "CodecFormats.h"
#include "image/DecodeLimit.h"
#include "qlCodec.h"

namespace qlcodec {

int32_t CheckDecodedSize(uint64_t width, uint64_t height, uint64_t bytesPerPixel)
{
    if (width > kLongestSide || height > kLongestSide || width * height > kMostPixels)
        return QLCODE_TOO_LARGE;
    return platform::CheckDecodedSize(width, height, bytesPerPixel).ok() ? 0 : QLCODE_TOO_LARGE;
}

}  // namespace qlcodec
