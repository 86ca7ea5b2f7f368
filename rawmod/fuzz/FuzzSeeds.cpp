// Writes the fuzzer's seeds into the folder given: VKF files of the small test sensor, one for
// each table set, and one with a plain shooting code, whose develops reach the sharpening and
// noise-reduction stages (without one a full-size or half-size develop has no sharpness amount).
#include <cstdio>
#include <string>

#include "ByteWriter.h"
#include "support/RawFixtures.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rawmod_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (uint32_t set = 0; set < 3; ++set)
        if (!qltest::WriteBytesFile(folder + "/sensor96x40-set" + std::to_string(set) + ".vkf",
                       rawtest::rawFileOf(*rawtest::smallProfile(), set).bytes))
            return 1;
    qltest::VkfRawLayout shot = rawtest::smallProfile()->desc;
    shot.shootingCode = 15;
    if (!qltest::WriteBytesFile(folder + "/sensor96x40-shot15.vkf",
                   qltest::buildVkfRawFile(shot, qltest::makeRggbMosaic(rawtest::smallProfile()->mosaic))))
        return 1;
    return 0;
}
