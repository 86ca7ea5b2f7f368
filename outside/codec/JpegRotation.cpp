// Lossless quarter turns of a JPEG through the TurboJPEG transform: the coefficients are turned,
// never decoded, and a partial block at the turned edge is trimmed rather than re-encoded.
#include <turbojpeg.h>

#include "CodecFormats.h"
#include "qlCodec.h"

namespace qlcodec {

int32_t RotateJpeg(const std::vector<uint8_t>& file, int quarterTurns, std::vector<uint8_t>& out)
{
    if (quarterTurns == 0) {
        out = file;
        return 0;
    }
    static constexpr int kOperations[] = {TJXOP_NONE, TJXOP_ROT90, TJXOP_ROT180, TJXOP_ROT270};
    if (quarterTurns < 0 || quarterTurns > 3 || file.empty())
        return QLCODE_BAD_ARGUMENT;
    ImageDescription description;
    if (int32_t status = DescribeJpeg(file, description); status != 0)
        return status;
    tjhandle transformer = tjInitTransform();
    if (transformer == nullptr)
        return QLCODE_NO_MEMORY;
    tjtransform transform{};
    transform.op = kOperations[quarterTurns];
    transform.options = TJXOPT_TRIM;
    unsigned char* turned = nullptr;
    unsigned long turnedSize = 0;
    const int result = tjTransform(transformer, file.data(), file.size(), 1, &turned, &turnedSize, &transform, 0);
    int32_t status = result == 0 && turned != nullptr ? 0 : QLCODE_DAMAGED;
    if (status == 0)
        out.assign(turned, turned + turnedSize);
    tjFree(turned);
    tjDestroy(transformer);
    return status;
}

}  // namespace qlcodec
