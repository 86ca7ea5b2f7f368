// Writes the seeds of the fuzz target over VK2 files into the folder given: the fixture kit's
// files of a few small frames, one slice and several, both byte orders, with and without
// records the develop's parameter passes accept.
#include <cstdio>
#include <string>

#include "Ec223CameraFile.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rawmod_vk2_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char* name;
        int width, height;
        qltest::StripSlices slices;
    } frames[] = {
        {"one-slice", 16, 4, {1, 16, 0}},
        {"two-slices", 64, 12, {2, 20, 24}},
        {"even-slices", 64, 8, {1, 16, 16}},
        {"tall", 64, 32, {2, 20, 24}},
    };
    for (const auto& f : frames)
        for (qltest::Endian order : {qltest::Endian::Little, qltest::Endian::Big}) {
            const std::string name =
                folder + "/" + f.name + (order == qltest::Endian::Little ? "-ii" : "-mm") + ".vk2";
            rawtest::Ec223File file = rawtest::ec223File(f.width, f.height, f.slices, order);
            if (!qltest::WriteBytesFile(name, file.bytes()))
                return 1;
            // The same with records the parameter passes accept.
            rawtest::ec223AcceptedTuning(file.content);
            if (!qltest::WriteBytesFile(name + ".tuned", file.bytes()))
                return 1;
        }
    return 0;
}
