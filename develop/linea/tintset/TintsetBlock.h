// The TintsetData block: a 476-byte little-endian header that identifies a learnt or given
// colour table, followed by the table.
#pragma once

#include <cstdint>
#include <ctime>

namespace devlib {

constexpr uint32_t kTintsetHeaderLength = 476;
constexpr uint32_t kTintsetColorLength = 136;
constexpr uint32_t kTintsetIdLength = 32;

// Field offsets of the header.
enum TintsetField : uint32_t {
    kTsByteOrder = 0,
    kTsMagic = 2,
    kTsHeaderSize = 14,
    kTsVersion = 16,
    kTsTableOffset = 18,
    kTsUniqueId = 20,
    kTsSourceColor = 52,
    kTsTargetColor = 188,
    kTsCreator = 324,
    kTsOrigin = 388,
    kTsMaker = 392,
    kTsParameters = 456,  // ten 16-bit values
};

constexpr char kTintsetMagic[12] = "TintsetData";
constexpr uint16_t kTintsetLittleEndian = 0x4949;
constexpr uint16_t kTintsetVersion = 0x0101;
constexpr uint16_t kTintsetGridNodes = 9;  // parameter 1

enum TintsetOrigin : uint32_t { kTintsetLearnt = 1, kTintsetGiven = 2 };

// The parameters as written; 8 and 9 are the caller's values A and B.
constexpr uint16_t kTintsetParameters[10] = {1, kTintsetGridNodes, 4374, 32, 1, 0, 8, 9, 0, 0};

// The id: 1, the UTC date and time to 1/65536 second, and 21 bytes from the system's random
// source. It carries nothing that identifies the machine.
void qlDevMakeTintsetId(const timespec& utc, uint8_t id[kTintsetIdLength]);

void qlDevBuildTintsetHeader(uint8_t header[kTintsetHeaderLength], const void* sourceColor, const void* targetColor,
                             TintsetOrigin origin, uint16_t valueA, uint16_t valueB, const timespec& utc);

// 0 for a header this library can use: its magic, header size, table size and grid size;
// else 0x05000050 for a wrong magic and 0x05000060 for wrong sizes.
int32_t qlDevCheckTintsetHeader(const uint8_t header[kTintsetHeaderLength]);

}  // namespace devlib
