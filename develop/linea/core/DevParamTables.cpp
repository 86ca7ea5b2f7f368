/*
 * Constant tables describe each develop item, and small lookups choose among them by family, table
 * index and model id. Enumeration walks the zero-terminated item lists and the value lists ended
 * by kEndOfValues, while ranges, defaults and field offsets are rows found by item id. Nothing
 * here changes an object, and a lookup without a match answers null or false, which callers turn
 * into their own status. A new item therefore needs a row in each table that applies to it as well
 * as a place in the item lists.
 */
#include "DevParamTables.h"

#include <iterator>

namespace devlib {

namespace {

using namespace item;

// The order of an item list is the order in which ItemHead and ItemNext hand the items out. The
// closing 0 is required, because the walks have no other bound.
constexpr uint32_t kF1Index2[] = {kWhiteBalance, kClickPoint, kColourMode, k2008, k2009, k200a, k400b, kLinear,
                                  kCurves, 0};
constexpr uint32_t kF1Index1[] = {kWhiteBalance, kClickPoint, k2008, k2009, k200a, k400b, kLinear, kCurves, 0};
constexpr uint32_t kF1Index0[] = {kWhiteBalance, kClickPoint, k2008, k2009, k200a, k400b, kCurves, 0};
constexpr uint32_t kF0General[] = {kWhiteBalance, kClickPoint, kTemperature, kTint,  k2006, kColourMode, k2008,
                                   k2009,         k200a,       k400b,        kLinear, kCurves, k200e,      kTintset,
                                   0};
constexpr uint32_t kF0Ec223[] = {kWhiteBalance, kClickPoint, kTemperature, kTint, k2006, kColourMode, k2008, k2009,
                                 k200a,         k2024,       k2025,        k2026, k2027, kCurves,     k200e, kLinear,
                                 0};
constexpr uint32_t kF0Ec137[] = {kWhiteBalance, kClickPoint, kTemperature, kTint,   k2006,   kColourMode, k2008,
                                 k2009,         k200a,       k400b,        k100c,   kLinear, kCurves,     kTintset,
                                 0};

constexpr int32_t kEnd = kEndOfValues;
// Value lists are kept in the order they are enumerated, not sorted: 14 stands between 4 and 5.
// Value 6 is never the last entry before a second 6, so ValueNext can skip it with a single step
// and land on 9 or on the end.
constexpr int32_t kWbF1Index0[] = {-1, 0, 1, 2, 3, 4, 5, 6, kEnd};
constexpr int32_t kWbF1Index12[] = {-1, 0, 1, 2, 3, 4, 14, 5, 6, kEnd};
constexpr int32_t kColourF1Index2[] = {0, 1, 2, 3, 4, 5, 6, kEnd};
constexpr int32_t kWbEc137Ec140[] = {-1, 0, 1, 2, 3, 4, 14, 5, 6, 9, kEnd};
constexpr int32_t kWbEc138Ec139Ec223[] = {-1, 0, 1, 2, 3, 4, 14, 5, 17, 6, 9, kEnd};
constexpr int32_t kColourEc223[] = {0, 1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 15, kEnd};
constexpr int32_t kColourF0[] = {0, 1, 2, 3, 4, 5, 6, 100, kEnd};
constexpr int32_t k100cF0[] = {1, 2, kEnd};

struct Range {
    uint32_t id;
    int32_t minimum;
    int32_t maximum;
};

// Both bounds are allowed values. The temperature id 0x643003 carries its step in the upper bits,
// 0x64 or 100, so its values run 2000, 2100 and so on to 10000.
constexpr Range kF0Ranges[] = {
    {kTint, -100, 100}, {k2006, -20, 20}, {k2008, -5, 5},  {k2009, -5, 5},  {k200a, 0, 10},
    {k200e, 0, 10},     {k2024, -2, 2},   {k2025, -2, 2},  {k2026, -2, 2},  {k2027, -2, 2},
    {kTemperature, 2000, 10000},
};
constexpr Range kF1Ranges[] = {{k2008, -1, 1}, {k2009, -1, 1}, {k200a, -1, 1}};

// A default of a stepped item has to lie on a step from the minimum: 5200 is 32 steps of 100 above
// 2000.
struct Default {
    uint32_t id;
    int32_t value;
};

// 0x200a's default on family 0 depends on the model and is answered apart.
constexpr Default kF0Defaults[] = {
    {kTint, 0},  {k2006, 0},        {k2008, 0},        {k2009, 0},       {k200e, 0},      {k2024, 0},
    {k2025, 0},  {k2026, 0},        {k2027, 0},        {kTemperature, 5200}, {k400b, 1},  {kLinear, 0},
    {kWhiteBalance, 0}, {kColourMode, 0}, {kClickPoint, 0}, {k100c, 1},
};
constexpr Default kF1Defaults[] = {
    {k2008, 0}, {k2009, 0}, {k200a, 0}, {k400b, 1}, {kLinear, 0}, {kWhiteBalance, 0}, {kColourMode, 0},
    {kClickPoint, 0}, {k2006, 0},
};

struct Field {
    uint32_t id;
    uint32_t offset;
};

// Each row names a 4-byte field. The items 0x2024 to 0x2027 lie one after another from byte 650,
// so 0x2026 is at 658.
constexpr Field kF0Fields[] = {
    {kWhiteBalance, ps::kF0WhiteBalance}, {kClickPoint, ps::kF0ClickPoint}, {kTemperature, ps::kF0Temperature},
    {kTint, ps::kF0TemperatureTint},      {k2006, ps::kF0Item2006},         {kColourMode, ps::kF0ColourMode},
    {k2008, ps::kF0Item2008},             {k2009, ps::kF0Item2009},         {k200a, ps::kF0Item200a},
    {k400b, ps::kF0Item400b},             {k100c, ps::kF0Item100c},         {kLinear, ps::kF0Linear},
    {k200e, ps::kF0Item200e},             {kTintset, ps::kF0Tintset},       {k2024, ps::kF0Item2024},
    {k2025, ps::kF0Item2024 + 4},         {k2026, ps::kF0Item2024 + 8},     {k2027, ps::kF0Item2024 + 12},
};
constexpr Field kF1Fields[] = {
    {kLinear, ps::kF1Linear},          {k2008, ps::kF1Item2008},         {k2009, ps::kF1Item2009},
    {k200a, ps::kF1Item200a},          {k400b, ps::kF1Item400b},         {kWhiteBalance, ps::kF1WhiteBalance},
    {kColourMode, ps::kF1ColourMode},
};

template <class Row, size_t N>
const Row* Find(const Row (&rows)[N], uint32_t id)
{
    for (const Row& row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

}  // namespace

// Any table index other than 1 and 2 gets the shortest family-1 list. In family 0 each model but
// EC223 shares the EC137 list, which is why IsSupportParamItem takes 0x100c back for the others.
const uint32_t* SupportList(const qlDevT_RAWObject& object)
{
    if (object.info.family == 1)
        return object.info.tableIndex == 2 ? kF1Index2 : object.info.tableIndex == 1 ? kF1Index1 : kF1Index0;
    return object.info.modelId == kModelEC223 ? kF0Ec223 : kF0Ec137;
}

// Differs from SupportList only for family-0 models other than EC137 and EC223: their general list
// has 0x200e and leaves out 0x100c.
const uint32_t* EnumerationList(const qlDevT_RAWObject& object)
{
    if (object.info.family == 1)
        return SupportList(object);
    if (object.info.modelId == kModelEC137)
        return kF0Ec137;
    return object.info.modelId == kModelEC223 ? kF0Ec223 : kF0General;
}

// Id 0 is never found, as it is the terminator.
bool ListHolds(const uint32_t* list, uint32_t id)
{
    for (; *list != 0; ++list) {
        if (*list == id)
            return true;
    }
    return false;
}

const int32_t* ValueList(const qlDevT_RAWObject& object, uint32_t id)
{
    const uint32_t model = object.info.modelId;
    if (object.info.family == 1) {
        if (id == kWhiteBalance)
            return object.info.tableIndex == 0 ? kWbF1Index0 : kWbF1Index12;
        if (id == kColourMode && object.info.tableIndex == 2)
            return kColourF1Index2;
        return nullptr;
    }
    if (id == kWhiteBalance) {
        if (model == kModelEC137 || model == kModelEC140)
            return kWbEc137Ec140;
        if (model == kModelEC138 || model == kModelEC139 || model == kModelEC223)
            return kWbEc138Ec139Ec223;
        // A family-0 model without a list of its own has no white-balance values, so
        // ListValueAllowed refuses each one.
        return nullptr;
    }
    if (id == kColourMode)
        return model == kModelEC223 ? kColourEc223 : kColourF0;
    if (id == k100c)
        return k100cF0;
    return nullptr;
}

bool OffersWhiteBalance6(const qlDevT_RAWObject& object)
{
    // Tested first, so that the properties are not consulted for a parameter-only object.
    if (object.plural != 0)
        return false;
    const uint16_t atCapture = Properties(object).Value16(6, 0);
    return atCapture == 6 || atCapture == 15 || atCapture == 16;
}

bool RangeOf(const qlDevT_RAWObject& object, uint32_t id, int32_t& minimum, int32_t& maximum)
{
    // Booleans are answered before the tables are searched and need no row in them.
    if (ClassOf(id) == kClassBoolean) {
        minimum = 0;
        maximum = 1;
        return true;
    }
    const Range* row = object.info.family == 0 ? Find(kF0Ranges, id) : Find(kF1Ranges, id);
    if (row == nullptr)
        return false;
    minimum = row->minimum;
    maximum = row->maximum;
    return true;
}

bool DefaultOf(const qlDevT_RAWObject& object, uint32_t id, int32_t& value)
{
    // Must come before the table search: 0x200a has no family-0 row, and an unknown model gets no
    // default at all.
    if (object.info.family == 0 && id == k200a) {
        switch (object.info.modelId) {
        case kModelEC137: case kModelEC138: case kModelEC139: case kModelEC140: value = 7; return true;
        case kModelEC223: value = 5; return true;
        default: return false;
        }
    }
    const Default* row = object.info.family == 0 ? Find(kF0Defaults, id) : Find(kF1Defaults, id);
    if (row == nullptr)
        return false;
    value = row->value;
    return true;
}

// The same item lies elsewhere in each family: 0x2008 is at byte 28 in family 0 and at 304 in
// family 1. A family above 1 has no fields.
bool FieldOf(uint32_t family, uint32_t id, uint32_t& offset)
{
    const Field* row = family == 0 ? Find(kF0Fields, id) : family == 1 ? Find(kF1Fields, id) : nullptr;
    if (row == nullptr)
        return false;
    offset = row->offset;
    return true;
}

}  // namespace devlib
