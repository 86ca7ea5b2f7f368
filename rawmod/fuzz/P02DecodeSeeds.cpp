// Writes the seeds of the fuzz target over the sensor decoding of the 110, 111 and 112 codecs
// into the folder given: the coded scene of each small frame with each table set.
#include <cstdio>
#include <string>

#include "P02DecodeInput.h"
#include "RawMosaic.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rawmod_p02_decode_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (uint32_t frame = 0; frame < 3; ++frame)
        for (uint32_t set = 0; set < 3; ++set) {
            qltest::MosaicOptions m;
            m.width = p02fuzz::kFrames[frame].width;
            m.height = p02fuzz::kFrames[frame].height;
            qltest::SensorPlane plane = qltest::makeRggbMosaic(m);
            for (uint16_t& v : plane.samples)
                v = uint16_t(v >> 2);
            qltest::Bytes input{p02fuzz::controlByte(set, frame, false)};
            const qltest::Bytes coded =
                qltest::encodeSensorData(plane, int(set), qltest::SampleForm::TenBitWhole).coded;
            input.insert(input.end(), coded.begin(), coded.end());
            const std::string name = folder + "/frame" + std::to_string(frame) + "-set" + std::to_string(set);
            if (!qltest::WriteBytesFile(name + ".bin", input))
                return 1;
            // The same as a whole file, for the mutations of its header and directory.
            qltest::Bytes whole{p02fuzz::controlByte(set, frame, true)};
            const qltest::Bytes file = p02fuzz::fileOf(coded.data(), coded.size());
            whole.insert(whole.end(), file.begin(), file.end());
            if (!qltest::WriteBytesFile(name + "-file.bin", whole))
                return 1;
        }
    return 0;
}
