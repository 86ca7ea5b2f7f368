// The key stream that hides the Lookset tables in camera data, QLE files and the library's own
// stored form. One key table and one constant serve everything; each kind of scrambled area has
// its own seed, the same wherever that kind is read or written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace devlibb {

namespace seed {
// Areas of the manager's camera form and of the camera records.
constexpr uint32_t kRdkLut = 0x3A71C2E5u;
constexpr uint32_t kLuckyFirstHalf = 0x51F0A93Bu;
constexpr uint32_t kLuckySecondHalf = 0x0C6D4E17u;
constexpr uint32_t kPresetLuckyFirstHalf = 0x7B2890D4u;
constexpr uint32_t kPresetLuckySecondHalf = 0x2E95F361u;
constexpr uint32_t kQleData = 0x64C3159Au;
// Tables of the second- and third-layout style blocks as the camera writes them.
constexpr uint32_t kBlockUserTable1 = 0x19E7B40Cu;
constexpr uint32_t kBlockUserTable2 = 0x4D0A6F83u;
constexpr uint32_t kBlockPolyTable1 = 0x6F35D218u;
constexpr uint32_t kBlockPolyTable2 = 0x0897AC5Eu;
// The library's stored form of packed tables and polynomial tables.
constexpr uint32_t kStoredForm = 0x5C1B27F9u;
}  // namespace seed

// XORs the data with the key stream that starts at the seed; the same call undoes itself.
void LooksetScramble(void* data, size_t length, uint32_t seed);

// With swapWords, the complete 32-bit words are byte-reversed before the key stream is applied.
void ScrambleStyleData(void* data, size_t length, uint32_t seed, bool swapWords);
// The inverse: the key stream first, then the optional word reversal.
void DescrambleStyleData(void* data, size_t length, uint32_t seed, bool swapWords);

}  // namespace devlibb
