// Lookset data as the editor and the camera write it: QLE files, the Lookset record of a VK2
// maker note and the camera parameter record. The key stream that hides some areas is the
// library's secret, so the caller hands in the routine that scrambles an area under a named
// seed kind; everything else is laid out from the formats' descriptions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ByteWriter.h"

namespace qltest {

// Scrambles length bytes in place under the seed of the named area kind.
enum class LooksetArea { QleData, RdkLut, LuckyFirstHalf, LuckySecondHalf, PresetFirstHalf, PresetSecondHalf };
using LooksetScrambler = std::function<void(uint8_t* data, size_t length, LooksetArea area)>;

struct QleBlock {
    uint16_t id;
    uint16_t elementType;
    Bytes data;  // already in the file's big-endian form
};

// Header {major, minor, "QLP\0", L}, then the blocks, the data part scrambled.
Bytes qleFile(const std::vector<QleBlock>& blocks, const LooksetScrambler& scramble,
              uint16_t major = 0, uint16_t minor = 0x0100);
// An application-area container {0x2001 text, 0x2FFF end} in the given byte order.
Bytes appAreaContainer(const std::string& text, Endian order, size_t textSize = 64, size_t total = 252);
// A 5836-byte Lucky table: two 16-bit id words, then 1458 words counting up from first.
Bytes luckyTable(Endian order, uint16_t id1, uint16_t id2, uint32_t first);

struct Vk2Style {
    uint16_t userSetSelectedId = 0;
    uint16_t pcSetSelectedId = 129;
    std::string caption = "user";
    std::string appAreaText = "area";
    uint32_t gammaFirst = 0x100;  // gamma words count up from here
    uint32_t lutFirst = 0x200;
    uint32_t luckyFirst = 0x300;
};

// The 49288-byte record: size, version, three 12-byte entries, three 6672-byte style records,
// five 5844-byte preset records (Lucky tables counting up from presetLuckyFirst + 0x10000 * k),
// an 8-byte trailer; the LUT and Lucky halves scrambled.
Bytes vk2LooksetRecord(Endian order, const std::vector<Vk2Style>& styles, const LooksetScrambler& scramble,
                       uint32_t presetLuckyFirst = 0x1000);

// The 8124-byte camera parameter record of layout B.
Bytes params4CameraRecord(Endian order, const Vk2Style& style, uint16_t angelFirst,
                          const LooksetScrambler& scramble);

}  // namespace qltest
