/*
 * Reads, checks, enumerates and stores single develop items of an object. A write goes through
 * SetParamValue, which has IsSupportParamValue judge the value, then stores it in the edit set by
 * family; a white balance or clicked point also renews the white-balance area through the develop
 * module. Reads go through GetParamValue, whose kind picks a stored set, freshly computed values
 * at capture, a bound or a default. Enumeration keeps its position in the object, so ItemHead must
 * precede ItemNext and ValueHead must precede ValueNext, with one walk of each sort at a time.
 */
#include "DevParamValues.h"

#include <cstring>

#include "DevModuleDevelop.h"
#include "DevParamSets.h"
#include "DevParamTables.h"
#include "ids/qlIdRegistry.h"

namespace devlib {

namespace {

using namespace item;

// One curve is a 16-bit point count and 12 points of 4 bytes, 2 + 48 = 50; four of them fill the
// 200 bytes of kCurvesSize.
constexpr uint32_t kCurveSize = 50;
constexpr uint16_t kCurvePoints = 12;

bool IsColourGroupItem(uint32_t id)
{
    return id == k2008 || id == k2009 || id == k200a;
}

bool IsEc223Item(uint32_t id)
{
    return id >= k2024 && id <= k2027;
}

bool ColourModeWithoutEffect(int32_t colourMode)
{
    return colourMode == 4 || colourMode == 5;
}

// Family 1 of index 0 or 1 has no colour mode.
bool WithoutColourMode(const qlDevT_RAWObject& object)
{
    return object.info.family == 1 && object.info.tableIndex != 2;
}

// Null for the computed kinds; GetParamValue asks only for the two stored ones.
const qlDevT_ParamSet* SetOfKind(const qlDevT_RAWObject& object, uint32_t kind)
{
    return kind == 1 ? &object.edit : kind == 5 ? &object.reflected : nullptr;
}

// Reads one item out of a set of the object's family.
int32_t ReadItem(const qlDevT_RAWObject& object, const qlDevT_ParamSet& set, uint32_t id, int32_t* value)
{
    const uint32_t family = object.info.family;
    // The curves are copied whole, so value must point to room for 200 bytes, not to a single
    // number.
    if (id == kCurves) {
        if (value == nullptr)
            return kBadArgument;
        std::memcpy(value, set.bytes + CurvesOffset(family), kCurvesSize);
        return kOk;
    }
    // Family 1 keeps x and y in separate fields and packs them here as family 0 stores them, x in
    // the upper half: 300 and 200 give 0x012C00C8.
    if (family == 1 && id == kClickPoint) {
        *value = static_cast<int32_t>(static_cast<uint32_t>(Get32(set, ps::kF1ClickX)) << 16 |
                                      (static_cast<uint32_t>(Get32(set, ps::kF1ClickY)) & 0xFFFF));
        return kOk;
    }
    uint32_t offset = 0;
    if (!FieldOf(family, id, offset))
        return kNotSupported;
    *value = Get32(set, offset);
    return kOk;
}

bool ListValueAllowed(const qlDevT_RAWObject& object, uint32_t id, int32_t value)
{
    if (id == kColourMode && WithoutColourMode(object))
        return false;
    const int32_t* list = ValueList(object, id);
    if (list == nullptr)
        return false;
    if (id == kWhiteBalance && value == 6 && !OffersWhiteBalance6(object))
        return false;
    for (; *list != kEndOfValues; ++list) {
        if (*list == value)
            return true;
    }
    return false;
}

int32_t MinimumAndMaximum(qlDevT_RAWObject& object, uint32_t id, int32_t& minimum, int32_t& maximum)
{
    int32_t status = GetParamValue(object, kMinimum, id, &minimum);
    if (status == kOk)
        status = GetParamValue(object, kMaximum, id, &maximum);
    return status;
}

// The module computes the white balance of a clicked point at once.
int32_t ClickWhiteBalanceFamily0(qlDevT_RAWObject& object)
{
    qlDevT_ParamSet& set = object.edit;
    const bool ec223 = object.info.modelId == kModelEC223;
    const int32_t whiteBalance = Get32(set, ps::kF0WhiteBalance);
    const bool clicked = whiteBalance == -1 && Get32(set, ps::kF0ClickPoint) != kNoPoint;
    if (whiteBalance != -1 || clicked) {
        Set16(set, ps::kF0WbArea, 0);
        if (ec223)
            Set16(set, ps::kF0Ec223WbArea, 0);
    }
    if (!clicked)
        return kOk;
    const int32_t status = qlDevCallModuleDevelop(object, kDevelopWhiteBalance, kLineKind8Bit, nullptr, nullptr);
    // The point is used up even when the module fails, so a later call does not compute it again.
    Set32(set, ps::kF0ClickPoint, kNoPoint);
    return status;
}

// Here a preset clears the whole area, and the click flag decides whether there is a point. The
// flag is not reset in this function, so going back to -1 can compute the same point again.
int32_t ClickWhiteBalanceFamily1(qlDevT_RAWObject& object)
{
    qlDevT_ParamSet& set = object.edit;
    const int32_t whiteBalance = Get32(set, ps::kF1WhiteBalance);
    if (whiteBalance != -1) {
        Clear(set, ps::kF1WbArea, ps::kF1WbAreaSize);
        return kOk;
    }
    if (Get16(set, ps::kF1ClickFlag) != 1)
        return kOk;
    Clear(set, ps::kF1WbArea, ps::kF1WbAreaSize);
    return qlDevCallModuleDevelop(object, kDevelopWhiteBalance, kLineKind8Bit, nullptr, nullptr);
}

int32_t SetFamily0(qlDevT_RAWObject& object, uint32_t id, intptr_t value)
{
    qlDevT_ParamSet& set = object.edit;
    if (id == kCurves) {
        StoreCurves(set.bytes + ps::kF0Curves, reinterpret_cast<const uint8_t*>(value));
        return kOk;
    }
    if (id == kTintset) {
        // The block stays the setter's; the set refers to it by a process-wide id.
        Set32(set, ps::kF0Tintset, static_cast<int32_t>(qlIdRegister(reinterpret_cast<const void*>(value))));
        return kOk;
    }
    uint32_t offset = 0;
    if (!FieldOf(0, id, offset))
        return kNotSupported;
    // Stored before the click handling, which reads both fields back from the set. A failing
    // module call leaves the new value in place.
    Set32(set, offset, static_cast<int32_t>(value));
    if (id == kWhiteBalance || id == kClickPoint)
        return ClickWhiteBalanceFamily0(object);
    return kOk;
}

int32_t SetFamily1(qlDevT_RAWObject& object, uint32_t id, intptr_t value)
{
    qlDevT_ParamSet& set = object.edit;
    // Marked before the item is examined, so the word is 1 even when the item is then refused.
    Set16(set, ps::kF1Changed, 1);
    const auto v = static_cast<int32_t>(value);
    switch (id) {
    case kCurves:
        StoreCurves(set.bytes + ps::kF1Curves, reinterpret_cast<const uint8_t*>(value));
        return kOk;
    case kClickPoint:
        Set16(set, ps::kF1ClickFlag, 1);
        // Undoes the packing of ReadItem: 0x012C00C8 gives x 300 and y 200.
        Set32(set, ps::kF1ClickX, v >> 16);
        Set32(set, ps::kF1ClickY, v & 0xFFFF);
        return ClickWhiteBalanceFamily1(object);
    case kColourMode:
        // Still needed after the value check, because kNoValue on a parameter-only object passes
        // that check without a look at the value list.
        if (object.info.tableIndex != 2)
            return kNotSupported;
        break;
    case k400b:
        if (object.info.tableIndex != 2)
            return kBadValue;
        break;
    default:
        break;
    }
    uint32_t offset = 0;
    if (!FieldOf(1, id, offset))
        return kNotSupported;
    Set32(set, offset, v);
    return id == kWhiteBalance ? ClickWhiteBalanceFamily1(object) : kOk;
}

}  // namespace

// Rebuilds the four curves without their points at x 0 and 255 and closes the gaps. With x values
// 0, 128 and 255 only the point at 128 stays, as the first, and the count becomes 1. The places
// behind the kept points are zero. The given curves must be 200 bytes in machine order.
void StoreCurves(uint8_t* curves, const uint8_t* given)
{
    uint8_t rebuilt[kCurvesSize] = {};
    for (uint32_t c = 0; c < 4; ++c) {
        const uint8_t* from = given + c * kCurveSize;
        uint8_t* to = rebuilt + c * kCurveSize;
        uint16_t count = 0;
        std::memcpy(&count, from, 2);
        // Keeps the reading and writing of points inside the 50 bytes of one curve.
        if (count > kCurvePoints)
            count = kCurvePoints;
        uint16_t kept = 0;
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t x = 0;
            std::memcpy(&x, from + 2 + 4 * i, 2);
            if (x == 0 || x == 255)
                continue;
            std::memcpy(to + 2 + 4 * kept, from + 2 + 4 * i, 4);
            ++kept;
        }
        std::memcpy(to, &kept, 2);
    }
    // Written only at the end, so the given curves may be the very ones being replaced.
    std::memcpy(curves, rebuilt, kCurvesSize);
}

// Separates an item the object lacks (0) from one whose value is kept but does nothing under the
// present settings (kWithoutEffect). The answer depends on the edit set and can change after each
// stored value.
int32_t IsSupportParamItem(const qlDevT_RAWObject& object, uint32_t id, uint32_t& answer)
{
    answer = 0;
    const uint32_t family = object.info.family;
    if (family > 1)
        return kNotSupported;
    if (!ListHolds(SupportList(object), id))
        return kOk;
    answer = kSupported;
    const qlDevT_ParamSet& set = object.edit;
    const int32_t colourMode = Get32(set, ColourModeOffset(family));
    bool withoutEffect = false;
    // Tint and temperature count only under white balance 9.
    if (family == 0 && (id == kTint || id == kTemperature) && Get32(set, ps::kF0WhiteBalance) != 9)
        withoutEffect = true;
    // The colour group takes effect in colour mode 15 on EC223, and in 6 or 100 on the other
    // models of family 0 and on family 1 of index 2.
    if (family == 0 && object.info.modelId == kModelEC223) {
        if ((IsColourGroupItem(id) || IsEc223Item(id)) && colourMode != 15)
            withoutEffect = true;
    } else if (family == 0 || object.info.tableIndex == 2) {
        if (IsColourGroupItem(id) && colourMode != 6 && colourMode != 100)
            withoutEffect = true;
    }
    if ((id == kWhiteBalance || id == kTint || id == kClickPoint || id == kTemperature) &&
        ColourModeWithoutEffect(colourMode))
        withoutEffect = true;
    if (withoutEffect)
        answer = kWithoutEffect;
    // Comes last to override the answers above, since the shared support list names 0x100c for
    // models that do not have it.
    if (family == 0 && id == k100c && object.info.modelId != kModelEC137)
        answer = 0;
    return kOk;
}

int32_t ItemHead(qlDevT_RAWObject& object, uint32_t& id)
{
    object.itemCursor = 0;
    id = EnumerationList(object)[0];
    return kOk;
}

int32_t ItemNext(qlDevT_RAWObject& object, uint32_t& id)
{
    const uint32_t* list = EnumerationList(object);
    // The cursor stops on the terminator, so further calls keep giving 0.
    if (list[object.itemCursor] != 0)
        ++object.itemCursor;
    id = list[object.itemCursor];
    return kOk;
}

// Gives the first value and resets the cursor that ValueNext goes on from. Items without a series,
// such as the curves, the Tintset and the click point, give their one present value instead.
int32_t ValueHead(qlDevT_RAWObject& object, uint32_t id, int32_t& value)
{
    object.valueCursor = 0;
    const uint32_t family = object.info.family;
    switch (ClassOf(id)) {
    case kClassRange:
    case kClassStepped:
        return GetParamValue(object, kMinimum, id, &value);
    case kClassBoolean:
        value = 0;
        return kOk;
    default:
        break;
    }
    if (id == kColourMode && WithoutColourMode(object))
        return kNotSupported;
    if (const int32_t* list = ValueList(object, id); list != nullptr && ClassOf(id) == kClassList) {
        value = list[0];
        return kOk;
    }
    if (id == kCurves) {
        // The caller gets a process-wide id of the edit set's curves, which stay where they are.
        if (object.curvesId == 0)
            object.curvesId = qlIdRegister(object.edit.bytes + CurvesOffset(family));
        value = static_cast<int32_t>(object.curvesId);
        return kOk;
    }
    if (id == kTintset && family == 0) {
        value = Get32(object.edit, ps::kF0Tintset);
        return kOk;
    }
    if (id == kClickPoint)
        return GetParamValue(object, kEditSet, id, &value);
    return family == 0 ? kBadValue : kNotSupported;
}

int32_t ValueNext(qlDevT_RAWObject& object, uint32_t id, int32_t& value)
{
    uint32_t& c = object.valueCursor;
    const uint32_t itemClass = ClassOf(id);
    if (itemClass == kClassRange || itemClass == kClassStepped) {
        int32_t minimum = 0;
        int32_t maximum = 0;
        if (int32_t status = MinimumAndMaximum(object, id, minimum, maximum); status != kOk)
            return status;
        const int64_t step = itemClass == kClassRange ? 1 : StepOf(id);
        // The cursor counts the steps already given. For the temperature, 0 gives 2000 + 100 =
        // 2100, and 80 gives 10100, beyond the maximum, so the walk ends. The cursor then stays
        // put and the end is repeated.
        const int64_t v = int64_t(minimum) + int64_t(c + 1) * step;
        if (v > maximum) {
            value = kEndOfValues;
            return kOk;
        }
        ++c;
        value = static_cast<int32_t>(v);
        return kOk;
    }
    if (itemClass == kClassBoolean) {
        // ValueHead gave 0, so 1 is the only value left.
        value = c == 0 ? 1 : kEndOfValues;
        c = 1;
        return kOk;
    }
    if (id == kCurves || id == kTintset || id == kClickPoint) {
        value = kEndOfValues;
        return kOk;
    }
    const int32_t* list = itemClass == kClassList ? ValueList(object, id) : nullptr;
    if (list == nullptr || (id == kColourMode && WithoutColourMode(object)))
        return kBadValue;
    // Checked before the cursor moves, so that it cannot run past the end of the list.
    if (list[c] == kEndOfValues) {
        value = kEndOfValues;
        return kOk;
    }
    ++c;
    // Where 6 is not offered the walk passes over it: the EC138 list goes from 17 straight to 9.
    if (id == kWhiteBalance && list[c] == 6 && !OffersWhiteBalance6(object))
        ++c;
    value = list[c];
    return kOk;
}

int32_t IsSupportParamValue(const qlDevT_RAWObject& object, uint32_t id, intptr_t value, uint32_t& answer)
{
    answer = 0;
    const auto v = static_cast<int32_t>(value);
    // Both comparisons matter: a wider value whose lower 32 bits merely equal kNoValue is not
    // taken for it.
    if (object.plural != 0 && v == kNoValue && value == kNoValue) {
        answer = kSupported;
        return kOk;
    }
    const uint32_t itemClass = ClassOf(id);
    if (itemClass == kClassRange || itemClass == kClassStepped) {
        int32_t minimum = 0;
        int32_t maximum = 0;
        // The cast is harmless to the object, as reading a bound only looks into the range tables.
        if (int32_t status = MinimumAndMaximum(const_cast<qlDevT_RAWObject&>(object), id, minimum, maximum);
            status != kOk)
            return status;
        const bool inRange = minimum <= v && v <= maximum;
        // A temperature of 5250 fails, being 50 off a step from 2000. The class is tested first
        // because plain range ids carry step 0, which must not become a divisor.
        const bool onStep = itemClass == kClassRange || (int64_t(v) - minimum) % StepOf(id) == 0;
        answer = inRange && onStep ? kSupported : 0;
        return kOk;
    }
    if (itemClass == kClassBoolean) {
        // The unsigned cast turns a negative value into a large one, so one comparison refuses it
        // too.
        answer = static_cast<uint32_t>(v) <= 1 ? kSupported : 0;
        return kOk;
    }
    if (itemClass == kClassPoint) {
        const qlBaseFullViewProperties& f = object.info.fullView;
        // Both coordinates count from 0, so a point at the stored width or height is already
        // outside.
        const uint32_t x = static_cast<uint32_t>(v) >> 16;
        const uint32_t y = static_cast<uint32_t>(v) & 0xFFFF;
        answer = x < f.storedWidth && y < f.storedHeight ? kSupported : 0;
        return kOk;
    }
    if (itemClass == kClassList) {
        if (!ListValueAllowed(object, id, v))
            return kOk;
        answer = kSupported;
        // Colour modes 4 and 5 leave the white balance without effect. SetParamValue accepts only
        // kSupported, so it refuses a white balance while such a mode is set.
        if (id == kWhiteBalance && ColourModeWithoutEffect(Get32(object.edit, ColourModeOffset(object.info.family))))
            answer = kWithoutEffect;
        return kOk;
    }
    if (id == kCurves || id == kTintset)
        answer = kSupported;
    return kOk;
}

int32_t GetParamValue(qlDevT_RAWObject& object, uint32_t kind, uint32_t id, int32_t* value)
{
    if (id == 0 || kind > kReflectedSet)
        return kBadValue;
    if (value == nullptr)
        return kBadArgument;
    switch (kind) {
    case kAtCapture: {
        // Computed into a local set, so the edit set is not disturbed by the question.
        qlDevT_ParamSet set{};
        if (int32_t status = AtCaptureValues(object, set); status != kOk)
            return status;
        if (object.info.family == 1 && id == kClickPoint) {
            *value = 0;
            return kOk;
        }
        if (id == kTintset)
            return kOk;
        return ReadItem(object, set, id, value);
    }
    case kEditSet:
    case kReflectedSet:
        return ReadItem(object, *SetOfKind(object, kind), id, value);
    case kMinimum:
    case kMaximum: {
        const uint32_t itemClass = ClassOf(id);
        if (itemClass != kClassRange && itemClass != kClassStepped && itemClass != kClassBoolean) {
            *value = 0;
            return kBadValue;
        }
        int32_t minimum = 0;
        int32_t maximum = 0;
        if (!RangeOf(object, id, minimum, maximum))
            return kBadValue;
        *value = kind == kMinimum ? minimum : maximum;
        return kOk;
    }
    default: {
        if (id == kCurves) {
            // All zero means four curves without points; 200 bytes are written.
            std::memset(value, 0, kCurvesSize);
            return kOk;
        }
        *value = kEndOfValues;
        return DefaultOf(object, id, *value) ? kOk : kBadValue;
    }
    }
}

// Changes the edit set alone; the reflected set follows when qlDevReflectParamValues is called
// with direction 0. A failed check is reported as kBadValue whatever its own status was.
int32_t SetParamValue(qlDevT_RAWObject& object, uint32_t id, intptr_t value)
{
    uint32_t answer = 0;
    const int32_t status = IsSupportParamValue(object, id, value, answer);
    if (status != kOk || answer != kSupported)
        return kBadValue;
    // The value check accepts any pointer for the curves, so null has to be stopped here before
    // StoreCurves reads from it.
    if (id == kCurves && value == 0)
        return kBadArgument;
    switch (object.info.family) {
    case 0: return SetFamily0(object, id, value);
    case 1: return SetFamily1(object, id, value);
    default: return kNotSupported;
    }
}

}  // namespace devlib
