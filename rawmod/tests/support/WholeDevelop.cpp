#include "support/WholeDevelop.h"

#include <cstring>

#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"

namespace rawtest {

WholeDevelop developWhole(const TestProfile& profile, const qltest::Bytes& file, uint32_t mode,
                          qlcDevelopRequest request, uint8_t outputKind, qlcDevelopParams* params)
{
    BytesStream in(file);
    qlcRawInfo* raw = nullptr;
    WholeDevelop d;
    if ((d.status = qlCreateRawObject(profile.profile, &readInfoWithLinkedParse, in.stream, &raw)) != 0)
        return d;
    CaptureStream out;
    d.status = rawtest::develop(raw, mode, request, outputKind, params, out.stream());
    qlDisposeRawObject(raw);
    d.bytes = out.bytes;
    d.writeSizes = out.writeSizes;
    return d;
}

std::vector<uint16_t> samples16(const std::vector<uint8_t>& bytes)
{
    std::vector<uint16_t> samples(bytes.size() / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

}  // namespace rawtest
