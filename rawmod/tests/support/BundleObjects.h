// A module bundle opened from the application's plug-ins folder as a client
// opens it: an object made, focused out, given its stream again and disposed of
// for the file of each codec, and the calls that take an object refusing a null
// one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ByteWriter.h"

namespace rawtest {

// bundle: the bundle's name ("rawmodP03"); family: its exports' family name
// ("EC119_121"); files: each codec with a kit file of it; recordBytes: the
// object's record size, 0 for any.
void ExpectBundleMakesObjectsAndRefusesNull(
    const std::string &bundle, const std::string &family,
    const std::vector<std::pair<uint32_t, qltest::Bytes>> &files,
    size_t recordBytes = 0);

} // namespace rawtest
