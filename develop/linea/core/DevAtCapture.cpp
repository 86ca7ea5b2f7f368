// The values at capture come from the camera's own settings, filed by the parse library into the
// object's property area.
#include "DevParamSets.h"
#include "DevParamTables.h"

namespace devlib {

namespace {

// Unsigned items are tested against this after Value16; a match makes the item fall back to 0, or
// to 1 for item 100c.
constexpr uint16_t kAbsent16 = 0xFFFF;
// The same test for items read as signed, where 0xFFFF is a legitimate -1 and so cannot stand for
// absent.
constexpr uint16_t kAbsentSigned = 0x7FFF;

int32_t WhiteBalanceAtCapture(const PropertyArea& p)
{
    const uint16_t v = p.Value16(6, 0);
    if (v == kAbsent16)
        return 0;
    // Settings 15 and 16 share the item value 6; any other present setting passes through
    // unchanged.
    return v == 15 || v == 16 ? 6 : v;
}

// Narrowing first keeps the sign: 0xFFFE gives -2, where a plain widening would give 65534 and
// miss the negative rows of the maps.
int32_t Signed16(uint16_t v)
{
    return static_cast<int16_t>(v);
}

// Maps of a camera setting onto an item value: {from, to}, then the value for anything else.
struct Mapping {
    int32_t from;
    int32_t to;
};

// The first matching row wins, so a from value belongs in a table only once. The row count comes
// from the array type, and a table can grow without touching the callers.
template <size_t N>
int32_t Map(int32_t value, const Mapping (&rows)[N], int32_t otherwise)
{
    for (const Mapping& row : rows) {
        if (row.from == value)
            return row.to;
    }
    return otherwise;
}

// A setting of 0 has no row and takes the caller's fallback of 0. The general table turns 1 into 2
// and -1 into -2, while the EC223 one keeps -2 to 2 as they are.
constexpr Mapping k2009Map[] = {{1, 2}, {-1, -2}};
constexpr Mapping k2009MapEc223[] = {{1, 1}, {2, 2}, {-2, -2}, {-1, -1}};
// The fallbacks given at the call complete these: 7 here, and 5 for EC223, whose rows then amount
// to the setting plus 5, as -2 gives 3, 0 gives 5 and 2 gives 7.
constexpr Mapping k200aMap[] = {{1, 9}, {-1, 2}};
constexpr Mapping k200aMapEc223[] = {{1, 6}, {2, 7}, {-2, 3}, {-1, 4}};
// The result does not follow the key order: 11 gives 17 but 12 gives 1. A setting outside 0 to 15
// becomes 18 at the call.
constexpr Mapping kColourModeEc223[] = {{0, 0}, {1, 7},   {2, 8},   {3, 9},   {4, 10},  {5, 11},
                                        {6, 12}, {7, 13}, {8, 14},  {9, 15},  {10, 16}, {11, 17},
                                        {12, 1}, {13, 2}, {14, 4},  {15, 5}};

// The field is written only when a default exists for the id; otherwise the set stays as it was
// and the caller gets kBadValue.
int32_t DefaultInto(const qlDevT_RAWObject& object, qlDevT_ParamSet& set, uint32_t id, uint32_t offset)
{
    int32_t value = 0;
    if (!DefaultOf(object, id, value))
        return kBadValue;
    Set32(set, offset, value);
    return kOk;
}

}  // namespace

int32_t qlDevAtCaptureF0(qlDevT_RAWObject& object, qlDevT_ParamSet& set)
{
    // Set ahead of the plural branch, so the object carries the 160 x 120 size on both paths.
    object.info.thumbnailWidth = 160;
    object.info.thumbnailHeight = 120;
    // A plural object gets its placeholders without its property area being read at all.
    if (object.plural != 0) {
        qlDevPluralDefaultsF0(object, set);
        return kOk;
    }
    const PropertyArea p = Properties(object);
    const uint32_t model = object.info.modelId;
    const bool ec223 = model == kModelEC223;
    Set32(set, ps::kF0WhiteBalance, WhiteBalanceAtCapture(p));
    const uint16_t v4 = p.Value16(10, 4);
    Set32(set, ps::kF0Item2008, v4 == kAbsentSigned ? 0 : Signed16(v4));
    // An absent value needs no test of its own here: 32767 matches no row and takes the fallback,
    // as it does for item 200a below.
    const int32_t v5 = Signed16(p.Value16(10, 5));
    Set32(set, ps::kF0Item2009, ec223 ? Map(v5, k2009MapEc223, 0) : Map(v5, k2009Map, 0));
    const int32_t v6 = Signed16(p.Value16(10, 6));
    Set32(set, ps::kF0Item200a, ec223 ? Map(v6, k200aMapEc223, 5) : Map(v6, k200aMap, 7));
    // EC223 takes its colour mode from property 264, the other models from property 43, where the
    // value is used unmapped.
    if (ec223) {
        Set32(set, ps::kF0ColourMode, Map(p.Value16(264, 2), kColourModeEc223, 18));
    } else {
        const uint16_t mode = p.Value16(43, 0);
        Set32(set, ps::kF0ColourMode, mode == kAbsent16 ? 0 : mode);
    }
    // The four values after the mode in property 264 count only when that mode is 9. They are
    // filed with an offset of 2, so a stored 3 becomes 1; with any other mode all four items are
    // 0.
    const bool custom = p.Value16(264, 2) == 9;
    for (uint32_t k = 0; k < 4; ++k)
        Set32(set, ps::kF0Item2024 + 4 * k, custom ? Signed16(p.Value16(264, 3 + k)) - 2 : 0);
    if (model == kModelEC137) {
        const uint16_t v = p.Value16(133, 0);
        Set32(set, ps::kF0Item100c, v == kAbsent16 ? 1 : v);
    } else {
        Set32(set, ps::kF0Item100c, 1);
    }
    Set32(set, ps::kF0ModelId, static_cast<int32_t>(model));
    Set32(set, ps::kF0ClickPoint, kNoPoint);
    using namespace item;
    const struct {
        uint32_t id;
        uint32_t offset;
    } defaults[] = {{kTemperature, ps::kF0Temperature}, {kTint, ps::kF0TemperatureTint}, {k2006, ps::kF0Item2006},
                    {k400b, ps::kF0Item400b},           {kLinear, ps::kF0Linear},         {k200e, ps::kF0Item200e}};
    // The first missing default ends the whole capture: fields already written stay, and the
    // clearing below is not reached.
    for (const auto& d : defaults) {
        if (int32_t status = DefaultInto(object, set, d.id, d.offset); status != kOk)
            return status;
    }
    Clear(set, ps::kF0Curves, kCurvesSize);
    Clear(set, ps::kF0WbArea, ps::kF0WbAreaSize);
    if (ec223)
        Clear(set, ps::kF0Ec223WbArea, ps::kF0Ec223WbAreaSize);
    Set32(set, ps::kF0Tintset, 0);
    return kOk;
}

int32_t qlDevAtCaptureF1(qlDevT_RAWObject& object, qlDevT_ParamSet& set)
{
    object.info.thumbnailWidth = 160;
    object.info.thumbnailHeight = 120;
    if (object.plural != 0) {
        qlDevPluralDefaultsF1(set);
        return kOk;
    }
    const PropertyArea p = Properties(object);
    Set32(set, ps::kF1WhiteBalance, WhiteBalanceAtCapture(p));
    // Position in this list pairs with entries 4, 5 and 6 of property 10, so the order matters.
    // Unlike family 0, the signed values are stored without a map.
    const uint32_t offsets[] = {ps::kF1Item2008, ps::kF1Item2009, ps::kF1Item200a};
    for (uint32_t k = 0; k < 3; ++k) {
        const uint16_t v = p.Value16(10, 4 + k);
        Set32(set, offsets[k], v == kAbsentSigned ? 0 : Signed16(v));
    }
    const uint16_t mode = p.Value16(43, 0);
    Set32(set, ps::kF1ColourMode, mode == kAbsent16 ? 0 : mode);
    // The model id goes to the F0 position as well as the F1 one, so it reads the same at either
    // offset.
    Set32(set, ps::kF0ModelId, static_cast<int32_t>(object.info.modelId));
    Set32(set, ps::kF1ModelId, static_cast<int32_t>(object.info.modelId));
    Set16(set, ps::kF1ClickFlag, 0);
    Clear(set, ps::kF1WbArea, ps::kF1WbAreaSize);
    if (int32_t status = DefaultInto(object, set, item::kLinear, ps::kF1Linear); status != kOk)
        return status;
    Clear(set, ps::kF1Curves, kCurvesSize);
    return kOk;
}

// Marks the listed items with kNoValue instead of a camera value and clears the areas. The model
// id is not written here.
void qlDevPluralDefaultsF0(const qlDevT_RAWObject& object, qlDevT_ParamSet& set)
{
    const uint32_t none[] = {ps::kF0WhiteBalance, ps::kF0Item2008,   ps::kF0Item2009,      ps::kF0ColourMode,
                             ps::kF0Item100c,     ps::kF0Item200a,   ps::kF0Item2024,      ps::kF0Item2024 + 4,
                             ps::kF0Item2024 + 8, ps::kF0Item2024 + 12, ps::kF0ClickPoint, ps::kF0Temperature,
                             ps::kF0TemperatureTint, ps::kF0Item2006, ps::kF0Item400b,     ps::kF0Linear,
                             ps::kF0Item200e};
    for (uint32_t offset : none)
        Set32(set, offset, kNoValue);
    Clear(set, ps::kF0WbArea, ps::kF0WbAreaSize);
    if (object.info.modelId == kModelEC223)
        Clear(set, ps::kF0Ec223WbArea, ps::kF0Ec223WbAreaSize);
    Clear(set, ps::kF0Curves, kCurvesSize);
}

// Covers the F0 fields as well as the F1 ones, so neither half of the set keeps values from an
// earlier use.
void qlDevPluralDefaultsF1(qlDevT_ParamSet& set)
{
    const uint32_t none[] = {ps::kF0WhiteBalance, ps::kF0Item2008,   ps::kF0Item2009,   ps::kF0ColourMode,
                             ps::kF0Item100c,     ps::kF0Item200a,   ps::kF0ClickPoint, ps::kF0Temperature,
                             ps::kF0TemperatureTint, ps::kF0Item2006, ps::kF0Item400b,  ps::kF0Linear,
                             ps::kF0Item200e,     ps::kF1Item2008,   ps::kF1Item2009,   ps::kF1Item200a,
                             ps::kF1WhiteBalance, ps::kF1ColourMode, ps::kF1Linear,     ps::kF1Item400b};
    for (uint32_t offset : none)
        Set32(set, offset, kNoValue);
    Clear(set, ps::kF0WbArea, ps::kF0WbAreaSize);
    Set16(set, ps::kF1ClickFlag, 0);
    Set32(set, ps::kF1ClickX, 0);
    Set32(set, ps::kF1ClickY, 0);
    Clear(set, ps::kF1WbArea, ps::kF1WbAreaSize);
    Clear(set, ps::kF1Curves, kCurvesSize);
}

// The family picks the field layout; for a family other than 0 or 1 neither the set nor the object
// is touched.
int32_t AtCaptureValues(qlDevT_RAWObject& object, qlDevT_ParamSet& set)
{
    switch (object.info.family) {
    case 0: return qlDevAtCaptureF0(object, set);
    case 1: return qlDevAtCaptureF1(object, set);
    default: return kNotSupported;
    }
}

}  // namespace devlib
