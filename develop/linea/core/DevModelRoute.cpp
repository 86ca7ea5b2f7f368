#include "DevRawObject.h"

#include <iterator>

namespace devlib {

namespace {

// Family 1 takes its parameter block from the family-1 area and its item lists by the index;
// family 0 takes the family-0 area and chooses its lists by model id.
constexpr DevModelRoute kRoutes[] = {
    {0x04040000, 1, 0, kEC404_301}, {0x03010000, 1, 0, kEC404_301}, {0x01100000, 1, 1, k110_111_112},
    {0x01110000, 1, 1, k110_111_112}, {0x01120000, 1, 1, k110_111_112}, {0x01190000, 1, 2, kEC119_121},
    {0x01210000, 1, 2, kEC119_121},  {0x01310000, 1, 2, kEC131_129},  {0x01290000, 1, 2, kEC131_129},
    {0x01370000, 0, 0, kEC137},      {0x01390000, 0, 0, kEC139},      {0x01380000, 0, 0, kEC140},
    {0x01400000, 0, 0, kEC140},      {0x02230000, 0, 1, kEC223},
};
static_assert(std::size(kRoutes) == 14);

}  // namespace

const DevModelRoute* RouteOf(uint32_t modelId)
{
    for (const DevModelRoute& route : kRoutes) {
        if (route.modelId == modelId)
            return &route;
    }
    return nullptr;
}

const qlDevModuleEntry* ModuleOf(const qlDevT_RAWObject& object)
{
    const DevModelRoute* route = RouteOf(object.info.modelId);
    return route != nullptr ? &ModuleTable().entry[route->module] : nullptr;
}

}  // namespace devlib
