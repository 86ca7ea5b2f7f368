#include "LooksetScramble.h"

#include <array>

#include "LooksetByteOrder.h"

namespace devlibb {
namespace {

constexpr size_t kFirstRing = 513;
constexpr size_t kSecondRing = 512;
constexpr uint8_t kKeyConstant = 0xA5;

// The two rings are cut from one table filled by a fixed xorshift generator, so that the key is
// part of the code and never varies between builds.
constexpr std::array<uint8_t, kFirstRing + kSecondRing> MakeKeyTable()
{
    std::array<uint8_t, kFirstRing + kSecondRing> table{};
    uint32_t state = 0x9E3779B9u;
    for (auto& byte : table) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = uint8_t(state >> 11);
    }
    return table;
}

constexpr auto kKeyTable = MakeKeyTable();

}  // namespace

void LooksetScramble(void* data, size_t length, uint32_t seed)
{
    auto* bytes = static_cast<uint8_t*>(data);
    const uint8_t* first = kKeyTable.data();
    const uint8_t* second = kKeyTable.data() + kFirstRing;
    size_t a = seed % kFirstRing;
    size_t b = seed % kSecondRing;
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = uint8_t(bytes[i] ^ first[a] ^ second[b] ^ kKeyConstant);
        if (++a == kFirstRing)
            a = 0;
        if (++b == kSecondRing)
            b = 0;
    }
}

void ScrambleStyleData(void* data, size_t length, uint32_t seed, bool swapWords)
{
    if (swapWords)
        qlSwapEach32(static_cast<uint8_t*>(data), length);
    LooksetScramble(data, length, seed);
}

void DescrambleStyleData(void* data, size_t length, uint32_t seed, bool swapWords)
{
    LooksetScramble(data, length, seed);
    if (swapWords)
        qlSwapEach32(static_cast<uint8_t*>(data), length);
}

}  // namespace devlibb
