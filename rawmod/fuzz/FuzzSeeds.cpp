// Writes the fuzzer's seeds into the folder given: VKF files of the small test sensor, one for
// each table set.
#include <cstdio>
#include <string>

#include "support/RawFixtures.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rawmod_fuzz_seeds FOLDER\n");
        return 2;
    }
    for (uint32_t set = 0; set < 3; ++set) {
        const auto& file = rawtest::rawFileOf(*rawtest::smallProfile(), set).bytes;
        const std::string path = std::string(argv[1]) + "/sensor96x40-set" + std::to_string(set) + ".vkf";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size()) {
            std::perror(path.c_str());
            return 1;
        }
        std::fclose(out);
    }
    return 0;
}
