// The inputs of the fuzz target over the sensor decoding of the 110, 111 and 112 codecs: a first
// byte that chooses the table set and the frame, then the coded data, which the target wraps in a
// VKF file (header, the sensor-data record behind its 514-byte gap, the heap directory) as the
// cameras write it. A first byte with bit 7 set hands the rest over as the whole file instead,
// so that damaged headers and directories reach the decoder too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ByteWriter.h"
#include "info/qlDevelopInfo.h"

namespace p02fuzz {

// Frames the target decodes: small ones of whole blocks, one of the codecs' own, and ones that
// no block grid fills (refused).
struct Frame {
    uint16_t width, height;
};
constexpr Frame kFrames[] = {{64, 16}, {96, 40}, {200, 48}, {2144, 1560}, {66, 16}, {64, 15}, {0, 64}, {8, 8}};

inline uint8_t controlByte(uint32_t tableSet, uint32_t frame, bool wholeFile)
{
    return uint8_t((tableSet & 3) | ((frame & 7) << 2) | (wholeFile ? 0x80 : 0));
}

// The develop information the decoder reads: the frame, the table set, offsets 0 and 514.
inline qlDevelopInfo infoOf(uint8_t control)
{
    qlDevelopInfo info{};
    const Frame& f = kFrames[(control >> 2) & 7];
    info.sensor.recordSize = 34;
    info.sensor.width = f.width;
    info.sensor.height = f.height;
    info.decoder[0] = control & 3;
    info.decoder[2] = 514;
    return info;
}

// The file of the coded data (not for whole-file inputs).
qltest::Bytes fileOf(const uint8_t* coded, size_t size);

}  // namespace p02fuzz
