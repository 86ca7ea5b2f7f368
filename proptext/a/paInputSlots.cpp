#include "paInputSlots.h"

#include <vector>

namespace pta {

namespace {

// The first line's own rows: the frame rate and the picture-settings block.
constexpr pt::SlotRow kOwnPropertySlots[] = {{0x9800, 8}, {0x10800, 24}};

std::vector<pt::SlotRow> propertySlotRows()
{
    std::vector<pt::SlotRow> rows(pt::sharedPropertySlotRows().begin(), pt::sharedPropertySlotRows().end());
    rows.insert(rows.end(), std::begin(kOwnPropertySlots), std::end(kOwnPropertySlots));
    return rows;
}

}  // namespace

pt::InputSlots& propertySlots()
{
    static pt::InputSlots slots(propertySlotRows());
    return slots;
}

}  // namespace pta
