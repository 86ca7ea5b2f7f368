#include "paInputSlots.h"

#include <vector>

namespace pta {

namespace {

// The first line's own rows: the frame rate and the picture-settings block.
constexpr pt::SlotRow kOwnPropertySlots[] = {{0x9800, 8}, {0x10800, 24}};

}  // namespace

pt::InputSlots& propertySlots()
{
    static pt::InputSlots slots(pt::propertySlotRowsWith(kOwnPropertySlots));
    return slots;
}

}  // namespace pta
