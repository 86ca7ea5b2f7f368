/*
 * Files property records into fixed slots of a caller's area and answers lookups from those slots.
 * One table drives both halves: Write finds a record's place by its id, and PropertyArea reads
 * back at the same offset. Creating the stream zeroes the area, so the readers get 0 from bytes
 * that no record has covered. The area is the stream's context and must outlive it, while
 * disposing the stream leaves the filed records readable.
 */
#include "DevPropertyStream.h"

#include <algorithm>
#include <cstring>

#include "DevStatus.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace devlib {

namespace {

// The slot of id 11 lies over those of ids 26 to 38; whichever arrives last wins there.
constexpr PropertySlot kSlots[] = {
    {2, 0, 10},       {3, 10, 18},      {4, 28, 14},      {6, 42, 10},      {7, 52, 12},
    {8, 64, 32},      {9, 96, 8},       {10, 104, 24},    {11, 294, 1044},  {12, 128, 8},
    {13, 136, 38},    {14, 174, 10},    {15, 184, 8},     {16, 192, 8},     {17, 200, 8},
    {18, 208, 8},     {19, 216, 8},     {20, 224, 12},    {21, 236, 12},    {22, 244, 12},
    {23, 256, 10},    {24, 266, 20},    {25, 286, 8},     {26, 314, 10},    {27, 324, 10},
    {28, 334, 10},    {29, 344, 52},    {30, 396, 70},    {31, 466, 56},    {32, 522, 38},
    {33, 560, 14},    {34, 574, 34},    {35, 608, 56},    {36, 664, 36},    {37, 700, 66},
    {38, 766, 1158},  {39, 1924, 10},   {40, 1934, 34},   {41, 1968, 102},  {42, 2070, 62},
    {43, 2132, 8},    {44, 2140, 8},    {45, 2148, 14},   {46, 2162, 14},   {47, 2176, 14},
    {48, 2190, 14},   {49, 2204, 14},   {50, 2218, 8},    {58, 2258, 10},   {132, 2226, 8},
    {133, 2234, 8},   {134, 2242, 16},  {264, 3292, 30},
};

// Evaluated at compile time, so a row that runs past the area stops the build. The last row ends
// at 3292 + 30 = 3322, within 3328.
constexpr bool SlotsFitTheArea()
{
    for (const PropertySlot& s : kSlots) {
        if (s.offset + s.size > kPropertyAreaSize)
            return false;
    }
    return true;
}
static_assert(SlotsFitTheArea(), "every slot lies inside the property area");

constexpr uint32_t kLargestWrite = 10'000'000;

void OpenOrClose(void*, qllStatus* status)
{
    if (status != nullptr)
        *status = 0;
}

void Open(void* context, uint16_t, qllStatus* status)
{
    OpenOrClose(context, status);
}

// Expects whole records back to back: a 2-byte id, a 4-byte data length that excludes the header,
// then the data. Two records with 4 data bytes each move `at` to 10 and then 20.
void Write(void* context, const void* data, uint32_t* length, qllStatus* status)
{
    qllStatus ignored = 0;
    if (status == nullptr)
        status = &ignored;
    if (data == nullptr || context == nullptr || length == nullptr) {
        *status = kNoMemory;
        return;
    }
    if (*length > kLargestWrite) {
        *status = kNotRaw;
        return;
    }
    if (*length <= 7)
        return;
    auto* area = static_cast<uint8_t*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t at = 0;
    while (*length - at >= 8) {
        uint16_t id = 0;
        uint32_t dataLength = 0;
        std::memcpy(&id, bytes + at, 2);
        std::memcpy(&dataLength, bytes + at + 2, 4);
        // Summed in 64 bits, so a data length near the 32-bit limit cannot wrap to a small size
        // and slip past the next test.
        const uint64_t recordSize = uint64_t(dataLength) + kPropertyHeaderSize;
        if (recordSize > *length - at)
            break;
        // A record longer than its slot is cut, or it would run into the next slot: 20 data bytes
        // for id 9 make 26 bytes, of which 8 are filed. Unknown ids are stepped over.
        if (const PropertySlot* slot = PropertySlotOf(id))
            std::memcpy(area + slot->offset, bytes + at, std::min<uint64_t>(recordSize, slot->size));
        at += static_cast<uint32_t>(recordSize);
    }
    *status = 0;
}

}  // namespace

const PropertySlot* PropertySlotOf(uint16_t id)
{
    for (const PropertySlot& s : kSlots) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

qllStream* qlDevCreatePropertyStream(uint8_t* area)
{
    if (area == nullptr)
        return nullptr;
    std::memset(area, 0, kPropertyAreaSize);
    return ql::newStreamRecord(area, {Open, OpenOrClose, nullptr, Write, nullptr, nullptr}, QLL_PROGRESS_NONE, nullptr);
}

int32_t qlDevDisposePropertyStream(qllStream* stream)
{
    if (stream == nullptr)
        return kBadArgument;
    qlFreeMem(stream);
    return 0;
}

bool PropertyArea::Has(uint16_t id) const
{
    const PropertySlot* slot = PropertySlotOf(id);
    if (slot == nullptr)
        return false;
    uint16_t stored = 0;
    std::memcpy(&stored, m_area + slot->offset, 2);
    return stored != 0;
}

uint16_t PropertyArea::Value16(uint16_t id, uint32_t k) const
{
    const PropertySlot* slot = PropertySlotOf(id);
    // The whole value must fit in the slot. For id 134, with 16 bytes, k = 4 ends at 6 + 8 + 2 =
    // 16 and is read, while k = 5 gives 0.
    const uint32_t at = kPropertyHeaderSize + 2 * k;
    if (slot == nullptr || at + 2 > slot->size)
        return 0;
    uint16_t value = 0;
    std::memcpy(&value, m_area + slot->offset + at, 2);
    return value;
}

uint32_t PropertyArea::Value32(uint16_t id) const
{
    const PropertySlot* slot = PropertySlotOf(id);
    // Needs 10 bytes, header included: id 58 fits exactly, and the 8-byte slots answer 0.
    if (slot == nullptr || slot->size < kPropertyHeaderSize + 4)
        return 0;
    uint32_t value = 0;
    std::memcpy(&value, m_area + slot->offset + kPropertyHeaderSize, 4);
    return value;
}

}  // namespace devlib
