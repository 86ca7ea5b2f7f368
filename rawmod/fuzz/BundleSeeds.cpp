// Writes the RAW bundle fuzzer's seeds into the folder given: the fixture kit's file of every
// codec, each behind the byte that names its module's bundle and no develop (BundleModules.h).
#include <cstdio>
#include <cstring>
#include <string>

#include "BundleModules.h"
#include "CameraFiles.h"
#include "RoadCodecs.h"

namespace {

// The bundle of each codec's module, as the develop library picks it by model id.
int ModuleOf(uint32_t modelId)
{
    switch (modelId) {
    case 0x01380000: return 0;
    case 0x01390000: return 1;
    case 0x01370000: return 2;
    case 0x01100000: case 0x01110000: case 0x01120000: return 3;
    case 0x01190000: case 0x01210000: return 4;
    case 0x01310000: case 0x01290000: return 5;
    case 0x02230000: return 6;
    case 0x04040000: case 0x03010000: return 7;
    default: return -1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rawmod_bundle_seeds FOLDER\n");
        return 2;
    }
    for (const ihltest::RoadCodec& codec : ihltest::RoadCodecs()) {
        const int module = ModuleOf(codec.modelId);
        if (module < 0 || size_t(module) >= rawfuzz::kBundleModuleCount) {
            std::fprintf(stderr, "rawmod_bundle_seeds: no module for %s\n", codec.name);
            return 1;
        }
        // Undeveloped: a develop of a kit file takes seconds, a full-size one minutes.
        qltest::Bytes seed{rawfuzz::BundleInputByte(size_t(module), rawfuzz::BundleDevelop::None)};
        const qltest::Bytes file = ihltest::RoadFile(codec);
        seed.insert(seed.end(), file.begin(), file.end());
        if (!qltest::WriteBytesFile(std::string(argv[1]) + "/" + codec.name + ".raw", seed))
            return 1;
    }
    return 0;
}
