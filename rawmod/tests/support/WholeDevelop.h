// Whole develops of the fixture kit's files, as a client makes them: the RAW object created,
// developed into a stream that keeps what is written, and disposed of.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "support/RawFixtures.h"

namespace rawtest {

// What a whole develop wrote: the status of the RAW object's creation or, once it was created,
// of the develop; the bytes written and the size of each write.
struct WholeDevelop {
    int32_t status = -1;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> writeSizes;
};
// A file developed whole: a RAW object created from it for the profile through the linked parse
// library, developed with the parameters (which the develop fills in) and disposed of.
WholeDevelop developWhole(const TestProfile& profile, const qltest::Bytes& file, uint32_t mode,
                          qlcDevelopRequest request, uint8_t outputKind, qlcDevelopParams* params);
// Bytes written as 16-bit samples, in the machine's order.
std::vector<uint16_t> samples16(const std::vector<uint8_t>& bytes);
// 8-bit samples widened to 16 bits, values unchanged.
std::vector<uint16_t> widen(const std::vector<uint8_t>& bytes);
// When PANOQUILT_PICTURES names a folder, the picture as name.ppm in it, each sample shifted
// right by shift (8 for 16-bit samples), to look at.
void keepPicture(const std::vector<uint16_t>& rgb, int width, int height, int shift, const std::string& name);
// The kit's scene of a profile under a warm light (x 400 on the kit camera's locus), exposed
// with room for its highlights: only the white balance makes its greys grey.
qltest::MosaicOptions warmMosaic(const TestProfile& profile);

}  // namespace rawtest
