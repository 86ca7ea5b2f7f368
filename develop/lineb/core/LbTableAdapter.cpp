// The adapter every family uses when the family adapters' library is not part of the build:
// the sets are filled from the defaults and the header records, items and values follow the
// parameter tables, and module calls go to the family's module by the routing table.
#include <cstring>

#include "LbFamilyAdapter.h"
#include "LbFamilyRoute.h"
#include "LbOutsideCalls.h"
#include "LbParamApi.h"
#include "LbParamTables.h"
#include "LbStatus.h"

namespace devlibb {

namespace {

// Starts from the table defaults. An item without a word slot, or whose default lookup fails,
// leaves the set as it was; the two tone curve blocks are filled separately below.
int32_t FillAtCapture(qlDevT_RAWObject* o, qlDevT_ParamSet* set)
{
    for (uint32_t item : SupportedItems(o->family, o->subGeneration)) {
        if (int32_t* slot = ParamSlot(*set, item)) {
            int32_t v = 0;
            if (DefaultValue(*o, item, &v) == kOk)
                *slot = v;
        }
    }
    DefaultBlock(*o, 0x5013, set->toneCurves5013);
    DefaultBlock(*o, 0x5016, set->toneCurves5016);
    uint16_t wb = 0;
    // The 16 bits are taken as signed, so 0xFFFF becomes -1. Without a usable record 6 the field
    // keeps its earlier value.
    if (HeaderValue16(*o, 6, 0, &wb))
        set->whiteBalanceFallback = int16_t(wb);
    set->clickPoint = kParamEnd;
    return kOk;
}

// Copies the at-capture set, so FillAtCapture must have run on the object before.
int32_t FillReflected(qlDevT_RAWObject* o, qlDevT_ParamSet* set)
{
    if (set == nullptr)
        return kBadArgument;
    *set = o->atCapture;
    return kOk;
}

int32_t Develop(qlDevT_RAWObject* o, qlDevT_ParamSet* set, int32_t type, uint8_t format, qlDevT_Dimension* region,
                qllStream* output)
{
    const ModuleRow row = ModuleRowOf(*o);
    if (row == kUnroutable)
        return kNotSupported;
    // Without a module or a module object the call succeeds and writes nothing to the output.
    if (row == kNoModule || o->moduleObject == 0)
        return kOk;
    const qlcDevelopRequest request = RequestOf(*o, region);
    return ModuleDevelop(row, o->moduleObject, type, format, set, output, &request);
}

// The value is the address of a whole curve block for items 0x5013 and 0x5016, and the number
// itself for the rest, cut to 32 bits. The blocks are copied, so the caller keeps its buffer.
int32_t SetValue(qlDevT_RAWObject* o, uint32_t item, intptr_t value)
{
    if (item == 0x5013) {
        std::memcpy(o->edit.toneCurves5013, reinterpret_cast<const void*>(value), sizeof o->edit.toneCurves5013);
        return kOk;
    }
    if (item == 0x5016) {
        std::memcpy(o->edit.toneCurves5016, reinterpret_cast<const void*>(value), sizeof o->edit.toneCurves5016);
        return kOk;
    }
    int32_t* slot = ParamSlot(o->edit, item);
    if (slot == nullptr)
        return kNotSupported;
    *slot = int32_t(value);
    return kOk;
}

// Here value is the address that receives the result, not a number.
int32_t GetValue(qlDevT_RAWObject* o, qlDevT_ParamSet* set, uint32_t item, intptr_t value)
{
    return ReadSetDirect(*o, *set, item, reinterpret_cast<void*>(value));
}

// Answers 1 for equal and 0 for different; item 0 compares the family's whole list. An item the
// family does not list, or one without a word slot, counts as equal.
int32_t Compare(qlDevT_RAWObject* o, const qlDevT_ParamSet* a, const qlDevT_ParamSet* b, uint32_t item)
{
    for (uint32_t i : SupportedItems(o->family, o->subGeneration)) {
        if (item != 0 && i != item)
            continue;
        const int32_t* x = ParamSlot(const_cast<qlDevT_ParamSet&>(*a), i);
        const int32_t* y = ParamSlot(const_cast<qlDevT_ParamSet&>(*b), i);
        if (x != nullptr && y != nullptr && *x != *y)
            return 0;
    }
    return 1;
}

int32_t WriteDevParam(qlDevT_RAWObject*, qllStream*)
{
    return kNotSupported;
}

int32_t IsSupportItem(qlDevT_RAWObject* o, uint32_t item, uint32_t* answer)
{
    *answer = FamilySupportsItem(o->family, o->subGeneration, item) ? kAnswerSupported : kAnswerUnsupported;
    return kOk;
}

int32_t ItemAt(qlDevT_RAWObject* o, uint32_t* item)
{
    const auto items = SupportedItems(o->family, o->subGeneration);
    if (o->itemCursor < 0 || size_t(o->itemCursor) >= items.size()) {
        *item = 0;
        // Parks the cursor one past the last item. With three items that is 3, and each further
        // ItemNext answers 0 again until ItemHead restarts the walk.
        o->itemCursor = int32_t(items.size());
        return kOk;
    }
    *item = items[size_t(o->itemCursor)];
    return kOk;
}

int32_t ItemHead(qlDevT_RAWObject* o, uint32_t* item)
{
    o->itemCursor = 0;
    return ItemAt(o, item);
}

int32_t ItemNext(qlDevT_RAWObject* o, uint32_t* item)
{
    const auto items = SupportedItems(o->family, o->subGeneration);
    // A negative cursor turns into a huge size_t here and is not advanced; ItemAt then moves it to
    // the end.
    if (size_t(o->itemCursor) < items.size())
        ++o->itemCursor;
    return ItemAt(o, item);
}

// Past the end it answers kParamEnd and, unlike ItemAt, leaves the cursor alone.
int32_t ValueAt(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    const auto values = ValueList(o->family, o->subGeneration, item);
    if (o->valueCursor < 0 || size_t(o->valueCursor) >= values.size()) {
        *value = kParamEnd;
        return kOk;
    }
    *value = values[size_t(o->valueCursor)];
    return kOk;
}

int32_t ValueHead(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    // One value cursor serves all items, so a walk over another item's list has to begin here, not
    // with ValueNext.
    o->valueCursor = 0;
    return ValueAt(o, item, value);
}

int32_t ValueNext(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    const auto values = ValueList(o->family, o->subGeneration, item);
    if (size_t(o->valueCursor) < values.size())
        ++o->valueCursor;
    return ValueAt(o, item, value);
}

int32_t IsSupportValue(qlDevT_RAWObject* o, uint32_t item, intptr_t value, uint32_t* answer)
{
    *answer = kAnswerUnsupported;
    // For the curve blocks the value is not looked at; the answer depends on whether the family
    // has the item.
    if (item == 0x5013 || item == 0x5016) {
        *answer = FamilySupportsItem(o->family, o->subGeneration, item) ? kAnswerSupported : kAnswerUnsupported;
        return kOk;
    }
    // An item with an empty list stays unsupported for whatever value is asked.
    for (int32_t v : ValueList(o->family, o->subGeneration, item)) {
        if (v == int32_t(value))
            *answer = kAnswerSupported;
    }
    return kOk;
}

// Common guard of the three module calls below: an unroutable object answers kNotSupported, while
// a missing module or a zero handle counts as success without a call.
template <class Call>
int32_t ModuleCall(qlDevT_RAWObject* o, Call call)
{
    const ModuleRow row = ModuleRowOf(*o);
    if (row == kUnroutable)
        return kNotSupported;
    if (row == kNoModule || o->moduleObject == 0)
        return kOk;
    return call(row);
}

int32_t UnFocus(qlDevT_RAWObject* o)
{
    return ModuleCall(o, [&](ModuleRow row) { return ModuleUnFocus(row, o->moduleObject); });
}

int32_t ReplaceStream(qlDevT_RAWObject* o, qllStream* source)
{
    return ModuleCall(o, [&](ModuleRow row) { return ModuleReplaceStream(row, o->moduleObject, source); });
}

int32_t Dispose(qlDevT_RAWObject* o)
{
    return ModuleCall(o, [&](ModuleRow row) { return ModuleDispose(row, o->moduleObject); });
}

// The entries are positional and must follow the member order of qlDevT_FamilyAdapter. Pairs with
// equal signatures, such as ItemHead and ItemNext or UnFocus and Dispose, would compile unnoticed
// if swapped.
constexpr qlDevT_FamilyAdapter kTableAdapter = {
    FillAtCapture, FillReflected, Develop,   SetValue,  GetValue,   Compare,        WriteDevParam, IsSupportItem,
    ItemHead,      ItemNext,      ValueHead, ValueNext, IsSupportValue, UnFocus, ReplaceStream, Dispose,
};

}  // namespace

const qlDevT_FamilyAdapter* qlFamilyAdapterOf(int32_t family)
{
    // Families 1 to 7 share one table; for another number the null makes the callers answer not
    // supported.
    return family >= 1 && family <= 7 ? &kTableAdapter : nullptr;
}

// With this adapter the style block stays as it was read.
void qlConvertCameraStyleBlock(qlDevT_RAWObject*) {}

}  // namespace devlibb
