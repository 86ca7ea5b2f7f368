// The timing peer of the develop benchmark: LibRaw's dcraw_emu (Debian's libraw-bin) developing a
// DNG that holds the benchmark fixture's own sensor samples. The peer is only ever given that DNG.
#pragma once

#include <string>
#include <vector>

#include "VkfSensorEncoder.h"

namespace bench {

// The active area, in sensor samples, that the DNG hands the peer to develop.
struct ActiveArea {
    int left, top, width, height;
};

// Writes the plane as an uncompressed 16-bit RGGB DNG (black 128, white 4095); false if it cannot.
bool WriteMosaicDng(const std::string& path, const qltest::SensorPlane& plane, const ActiveArea& active);

// The dcraw_emu found on PATH, or empty.
std::string FindDcrawEmu();

// dcraw_emu's arguments beside a develop of ours ("full": AHD, "eighth": the half-size
// develop), or none where it has no counterpart.
std::vector<std::string> PeerArguments(const std::string& develop);

// Runs dcraw_emu with the arguments and the DNG on at most `threads` threads (its OpenMP team), its
// output thrown away; the wall-clock seconds of the whole process, or a negative value if it failed.
double TimePeer(const std::string& program, const std::vector<std::string>& arguments, const std::string& dng,
                int threads = 0);

}  // namespace bench
