#include "pbInputSlots.h"

#include <vector>

namespace ptb {

namespace {

// The second line's own rows: exposure shift and the adjusted picture-setting words.
constexpr pt::SlotRow kOwnPropertySlots[] = {
    {0x5600, 2}, {0x9100, 2}, {0x9200, 2}, {0x9300, 2}, {0x9400, 2}, {0x9500, 2}, {0x9600, 2}, {0x9700, 2},
};

// clang-format off
constexpr pt::SlotRow kCameraSettingSlots[] = {
    {0x7, 1}, {0xE, 1}, {0x8000004, 1}, {0x22, 2}, {0x23, 2}, {0x24, 2}, {0x25, 2},
    {0x8000005, 2}, {0x8000008, 1}, {0x8000009, 1}, {0x800000A, 1}, {0xB, 2}, {0x8000002, 1},
};
static_assert(std::size(kCameraSettingSlots) == 13);
// clang-format on

}  // namespace

pt::InputSlots& propertySlots()
{
    static pt::InputSlots slots(pt::propertySlotRowsWith(kOwnPropertySlots));
    return slots;
}

pt::InputSlots& cameraSettingSlots()
{
    static pt::InputSlots slots(kCameraSettingSlots);
    return slots;
}

}  // namespace ptb
