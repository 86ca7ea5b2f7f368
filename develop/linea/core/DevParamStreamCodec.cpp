// Field by field byte order of the parameter stream, and the move of the older family-1 layout.
#include <cstring>

#include "DevParamFiles.h"
#include "bytes/qlByteOrder.h"

namespace devlib {

namespace {

struct Run {
    uint16_t offset;
    uint8_t width;  // 2 or 4
    uint8_t count;
};

// The click flag and point (332..341), the 60 bytes at 386 and the unused bytes stay as they are.
constexpr Run kRuns[] = {
    {0, 2, 2},     {4, 4, 13},   {56, 2, 100},  {256, 2, 1},  {258, 4, 4},   {290, 4, 1},
    {294, 2, 3},   {300, 4, 8},  {342, 2, 3},   {348, 4, 4},  {364, 2, 1},   {366, 4, 5},
    {446, 2, 100}, {646, 4, 1},  {650, 4, 4},
};
constexpr Run kEc223Tail[] = {{666, 2, 1}, {668, 4, 6}};

constexpr uint32_t kFamily1From = 294;
constexpr uint32_t kFamily1To = 650;

template <size_t N>
void SwapRuns(uint8_t* bytes, const Run (&runs)[N], bool family1Only)
{
    for (const Run& r : runs) {
        if (family1Only && (r.offset < kFamily1From || r.offset >= kFamily1To))
            continue;
        if (r.width == 2)
            qlSwapEach16(bytes + r.offset, size_t{r.count} * 2);
        else
            qlSwapEach32(bytes + r.offset, size_t{r.count} * 4);
    }
}

// Where the older family-1 layout kept what now lies at {to}.
struct Move {
    uint16_t from;
    uint16_t to;
    uint16_t length;
};
// Up to byte 299 both layouts agree. The older one has two more bytes at 300 and two at 448, so
// fields move down by 2 and, from the curves on, by 4: 334 becomes 332, 450 becomes 446.
constexpr Move kOlderFamily1[] = {
    {302, 300, 32}, {334, 332, 2}, {336, 334, 4}, {340, 338, 4}, {344, 342, 104}, {450, 446, 200}, {650, 646, 4},
};

}  // namespace

void SwapParamSet(uint8_t* bytes, bool ec223Tail, bool family1Only)
{
    SwapRuns(bytes, kRuns, family1Only);
    if (ec223Tail && !family1Only)
        SwapRuns(bytes, kEc223Tail, false);
}

uint32_t OlderLayoutSize(const uint8_t* stored)
{
    const uint16_t version = qlLoadBE16(stored + 0);
    const uint16_t size = qlLoadBE16(stored + 2);
    if (version > 0x8002 || size == 650)
        return 0;
    // Version 0x8002 with size 800 asks for 696 bytes.
    return size < kOlderSetLargest ? size : kOlderSetLargest;
}

// Needs 692 readable bytes at stored and, when older is given, 654 there, since the last move
// reads bytes 650 to 653.
DecodedSet DecodeParamSet(const uint8_t* stored, const uint8_t* older)
{
    DecodedSet d{};
    uint8_t* b = d.set.bytes;
    std::memcpy(b, stored, kParamSetSize);
    if (older != nullptr) {
        std::memcpy(b, older, 300);
        std::memset(b + 300, 0, kParamSetSize - 300);
        for (const Move& m : kOlderFamily1)
            std::memcpy(b + m.to, older + m.from, m.length);
    }
    // Version and model are loaded big-endian because the swap has not run yet.
    const uint16_t version = qlLoadBE16(b + 0);
    const bool ec223 = qlLoadBE32(b + ps::kF0ModelId) == kModelEC223;
    SwapParamSet(b, ec223);
    const uint32_t family1Model = static_cast<uint32_t>(Get32(d.set, ps::kF1ModelId));
    // A nonzero model id below 0x10000 marks a family-1 area stored in the other byte order:
    // 0x01230000 arrives as 0x2301. The second swap undoes the first for that area alone.
    if (family1Model < 0x10000 && (family1Model & 0xFFFF) != 0)
        SwapParamSet(b, false, true);
    // A set older than 0x8003 ends at byte 650, so what the read left in the last 42 bytes is not
    // part of it.
    if (version <= 0x8002)
        Clear(d.set, ps::kF0Item2024, kParamSetSize - ps::kF0Item2024);
    Set16(d.set, ps::kSize, kParamSetSize);
    if (version == 0x8001)
        Set32(d.set, ps::kF0ModelId, static_cast<int32_t>(kModelEC137));
    Set16(d.set, ps::kVersion, kParamSetVersion);
    return d;
}

}  // namespace devlib
