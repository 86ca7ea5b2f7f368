// qldevelopbench --all-modules: the fixture kit's file of every codec developed through the image
// handling library, as a client's develop goes (the library, the develop library and the RAW
// module the file's model names, loaded from a plug-ins folder), at full size, at an eighth and
// as a thumbnail, on one thread and on several, beside LibRaw's dcraw_emu on a DNG of the same
// sensor samples with --compare-libraw, and beside the module's own road.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct AllModulesSettings {
    int repeats = 3;
    int threads = 1;     // the count set against one thread
    bool peer = false;   // dcraw_emu beside each codec (--compare-libraw)
    // The codecs to run, by name (--codecs EC121,EC112); empty: every codec.
    std::vector<std::string> codecs;
    // The one develop to run (full, eighth or thumbnail; --develop); empty: all three.
    std::string develop;
    // The MP/s of the module's own road (the codec's module developing its kit file itself, as
    // qldevelopbench --module does) on the given threads, or a negative value where there is none.
    std::function<double(const std::string& codec, int threads)> ownRoad;
};

// Prints one table row per codec, develop and thread count; 0, or 1 when a develop failed.
int RunAllModules(const AllModulesSettings& settings);

}  // namespace bench
