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
    // The transform holds every coefficient of the declared frame.
    if (int32_t status = CheckJpegFrame(file); status != 0)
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

int32_t StripApplicationSegments(std::vector<uint8_t>& file)
{
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8)
        return QLCODE_DAMAGED;
    std::vector<uint8_t> kept(file.begin(), file.begin() + 2);
    size_t at = 2;
    // Segments up to the first one that is neither APPn nor COM are dropped or kept whole;
    // everything from there on is the image itself.
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        const uint8_t marker = file[at + 1];
        const bool application = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
        if (!application)
            break;
        const size_t length = size_t{file[at + 2]} << 8 | file[at + 3];
        if (length < 2 || at + 2 + length > file.size())
            return QLCODE_DAMAGED;
        at += 2 + length;
    }
    kept.insert(kept.end(), file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    file.swap(kept);
    return 0;
}

}  // namespace qlcodec
