/*
 * Takes a fixture file from creation of its RAW object through the develop to disposal, with the
 * output captured in memory. The sample functions then bring 16-bit or 8-bit output to one common
 * form, which keepPicture can write out for viewing.
 */
#include "support/WholeDevelop.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "VkfAwbTable.h"
#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"

namespace rawtest {

WholeDevelop developWhole(const TestProfile& profile, const qltest::Bytes& file, uint32_t mode,
                          qlcDevelopRequest request, uint8_t outputKind, qlcDevelopParams* params)
{
    BytesStream in(file);
    qlcRawInfo* raw = nullptr;
    WholeDevelop d;
    // When creation fails, the status is the creation's, no develop is tried and the bytes stay
    // empty.
    if ((d.status = qlCreateRawObject(profile.profile, &readInfoWithLinkedParse, in.stream, &raw)) != 0)
        return d;
    CaptureStream out;
    d.status = rawtest::develop(raw, mode, request, outputKind, params, out.stream());
    // Disposal does not depend on the develop's status, and whatever was written before a failure
    // is still returned.
    qlDisposeRawObject(raw);
    d.bytes = out.bytes;
    d.writeSizes = out.writeSizes;
    return d;
}

std::vector<uint16_t> samples16(const std::vector<uint8_t>& bytes)
{
    // An odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<uint16_t> samples(bytes.size() / 2);
    // An empty vector's data may be null, which memcpy must not be given even for no bytes.
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::vector<uint16_t> widen(const std::vector<uint8_t>& bytes)
{
    return std::vector<uint16_t>(bytes.begin(), bytes.end());
}

void keepPicture(const std::vector<uint16_t>& rgb, int width, int height, int shift, const std::string& name)
{
    const char* folder = std::getenv("PANOQUILT_PICTURES");
    if (!folder)
        return;
    std::ofstream f(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    f << "P6\n" << width << " " << height << "\n255\n";
    for (const uint16_t v : rgb)
        f.put(char(v >> shift));
}

qltest::MosaicOptions warmMosaic(const TestProfile& profile)
{
    qltest::MosaicOptions m = profile.mosaic;
    m.exposure = 0.8;
    const std::array<double, 3> response = awbTestResponse(400, 0);
    std::copy(response.begin(), response.end(), m.response);
    return m;
}

}  // namespace rawtest
