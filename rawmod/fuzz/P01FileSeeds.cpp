// Writes the seeds of the fuzz target over the files of the EC404_301 module into the folder
// given: a plane of large flat tiles for each camera and table set, as coded data and as the
// whole file. Flat tiles code to a few bits a block, so that whole planes fit the fuzzer's inputs
// (the kit's scenes code to megabytes) and mutations reach the end of the frame.
#include <cstdio>
#include <string>

#include "P01CameraFile.h"
#include "P01FileInput.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rawmod_p01_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const bool ec301 : {true, false}) {
        for (uint32_t set = 0; set < 3; ++set) {
            rawtest::P01FileLayout layout = rawtest::p01FileLayout(ec301 ? 0x03010000 : 0x04040000);
            layout.decoder[0] = set;
            qltest::SensorPlane plane;
            plane.width = layout.sensor[1];
            plane.height = layout.sensor[2];
            plane.samples.resize(size_t(plane.width) * plane.height);
            for (int y = 0; y < plane.height; ++y)
                for (int x = 0; x < plane.width; ++x)
                    plane.samples[size_t(y) * plane.width + x] = uint16_t(32 + 24 * (((x >> 6) + (y >> 6)) % 32));
            const qltest::Bytes coded = rawtest::p01CodedData(layout, plane);
            qltest::Bytes input{p01fuzz::controlByte(ec301, set, false)};
            input.insert(input.end(), coded.begin(), coded.end());
            const std::string name = folder + (ec301 ? "/ec301-set" : "/ec404-set") + std::to_string(set);
            if (!qltest::WriteBytesFile(name + ".bin", input))
                return 1;
            const qltest::Bytes file = rawtest::p01CameraFile(layout, plane);
            qltest::Bytes whole{p01fuzz::controlByte(ec301, set, true)};
            whole.insert(whole.end(), file.begin(), file.end());
            if (!qltest::WriteBytesFile(name + "-file.bin", whole))
                return 1;
        }
    }
    return 0;
}
