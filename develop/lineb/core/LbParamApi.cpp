/*
 * Answers questions about a RAW object's parameters, and changes them, by its family number. Range
 * and boolean items (classes 2 to 4) are worked out here from the range tables, while items
 * outside those classes can go to the family's adapter, a set of functions found through
 * AdapterOf. The object holds an at-capture, an edit and a reflected set, which are read by kind
 * and copied whole. Value enumeration keeps its place in the object's valueCursor, so
 * GetSupportParamValueHead must run before GetSupportParamValueNext, and two enumerations on one
 * object cannot be interleaved.
 */
#include "LbParamApi.h"

#include <algorithm>
#include <cstring>

#include "LbFamilyAdapter.h"
#include "LbParamTables.h"
#include "LbStatus.h"

namespace devlibb {

namespace {

bool KnownFamily(const qlDevT_RAWObject& o)
{
    return o.family >= 1 && o.family <= 7;
}

const qlDevT_FamilyAdapter* AdapterOf(const qlDevT_RAWObject& o)
{
    // A family outside 1 to 7 gives null without a lookup, so callers test the pointer before they
    // call through it.
    return KnownFamily(o) ? qlFamilyAdapterOf(o.family) : nullptr;
}

// The items each family's at-capture reader answers.
constexpr uint32_t kAtCapture1[] = {0x1001, 0x100C, 0x2008, 0x2009, 0x200A, 0x400D, 0x7002};
constexpr uint32_t kAtCapture2[] = {0x1001, 0x100C, 0x1011, 0x2006, 0x200A, 0x2012, 0x400D, 0x7002, 0x643003, 0x5013};
constexpr uint32_t kAtCapture3[] = {0x1001, 0x100C, 0x2006, 0x2008, 0x2009, 0x200A, 0x2015, 0x400D, 0x643003};
constexpr uint32_t kAtCapture4[] = {0x1001, 0x100C, 0x1011, 0x2004, 0x2005, 0x2006, 0x2008,
                                    0x2009, 0x200A, 0x2015, 0x400D, 0x7002, 0x643003, 0x5016};
constexpr uint32_t kAtCapture56[] = {0x1001, 0x1007, 0x100C, 0x1019, 0x1020, 0x2004, 0x2005, 0x2006,
                                     0x2008, 0x2009, 0x200A, 0x2015, 0x400D, 0x7002, 0x643003};
constexpr uint32_t kAtCapture7[] = {0x1001, 0x100C, 0x1019, 0x1020, 0x1022, 0x2004, 0x2005, 0x2006, 0x2008,
                                    0x2009, 0x200A, 0x2015, 0x400D, 0x4015, 0x7002, 0x7023, 0x643003};

// Depends on the family alone; finer conditions are applied afterwards in ReadAtCapture. An
// unknown family gets an empty span, which makes the readers answer kNotSupported.
std::span<const uint32_t> AtCaptureItems(int32_t family)
{
    switch (family) {
    case 1: return kAtCapture1;
    case 2: return kAtCapture2;
    case 3: return kAtCapture3;
    case 4: return kAtCapture4;
    case 5:
    case 6: return kAtCapture56;
    case 7: return kAtCapture7;
    default: return {};
    }
}

bool Contains(std::span<const uint32_t> items, uint32_t item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Copies a block item of a set; false when the item is not a block.
int32_t CopyBlock(const qlDevT_ParamSet& s, uint32_t item, void* value)
{
    if (value == nullptr)
        return kBadArgument;
    // No buffer size is passed, so the caller must provide 48 bytes for 0x5013 (24 words), 150 for
    // 0x5016 (3 curves of 50 bytes) or 364 for 0x7023.
    switch (item) {
    case 0x5013: std::memcpy(value, s.toneCurves5013, sizeof s.toneCurves5013); return kOk;
    case 0x5016: std::memcpy(value, s.toneCurves5016, sizeof s.toneCurves5016); return kOk;
    // The copy starts at the count and runs on into the name entries: 4 + 10 * 36 = 364 bytes. It
    // relies on the two fields staying adjacent in the packed layout.
    case 0x7023: std::memcpy(value, &s.looksetNameCount, 364); return kOk;
    default: return kNotSupported;
    }
}

bool IsBlockItem(uint32_t item)
{
    return item == 0x5013 || item == 0x5016 || item == 0x7023;
}

int32_t ReadWord(const qlDevT_ParamSet& set, uint32_t item, void* value)
{
    if (IsBlockItem(item))
        return CopyBlock(set, item, value);
    // ParamSlot takes a mutable set, hence the cast; the word is only read here. The slot is
    // tested before the buffer, so an item without a word gives kNotSupported even when value is
    // null.
    const int32_t* slot = ParamSlot(const_cast<qlDevT_ParamSet&>(set), item);
    if (slot == nullptr)
        return kNotSupported;
    if (value == nullptr)
        return kBadArgument;
    std::memcpy(value, slot, 4);
    return kOk;
}

int32_t Answer(void* value, int32_t v)
{
    if (value == nullptr)
        return kBadArgument;
    std::memcpy(value, &v, 4);
    return kOk;
}

// Only the three stored sets have an address. The minimum, maximum and default kinds are computed,
// so they give null and CompareParamValues refuses them.
const qlDevT_ParamSet* SetOfKind(const qlDevT_RAWObject& o, uint32_t kind)
{
    switch (kind) {
    case kKindAtCapture: return &o.atCapture;
    case kKindEdit: return &o.edit;
    case kKindReflected: return &o.reflected;
    default: return nullptr;
    }
}

// Both ends of a range or boolean item; the first failure stops.
int32_t RangeLimits(const qlDevT_RAWObject& o, uint32_t item, int32_t* minimum, int32_t* maximum)
{
    if (int32_t s = RangeLimit(o, item, false, minimum); s != 0)
        return s;
    return RangeLimit(o, item, true, maximum);
}

}  // namespace

int32_t ReadAtCapture(const qlDevT_RAWObject& o, uint32_t item, void* value)
{
    if (!Contains(AtCaptureItems(o.family), item))
        return kNotSupported;
    const qlDevT_ParamSet& s = o.atCapture;
    if (o.family == 5 || o.family == 6) {
        uint16_t record43 = 0;
        // A header value that cannot be read counts as not 5, so the object then takes the same
        // path as one with a different value.
        const bool five = HeaderValue16(o, 43, 0, &record43) && record43 == 5;
        // The two pairs exclude each other: with value 5, 0x1019 and 0x1020 are read from the set
        // and 0x2009 and 0x2015 answer kParamEnd; otherwise it is the other way round. The call
        // still succeeds, as kParamEnd marks a value that does not apply.
        if ((item == 0x1019 || item == 0x1020) && !five)
            return Answer(value, kParamEnd);
        if ((item == 0x2009 || item == 0x2015) && five)
            return Answer(value, kParamEnd);
    }
    if (o.family == 7) {
        uint16_t style34 = 0;
        // Either source is enough: the style word of the at-capture set or the header value. The
        // limits and defaults look at the edit set instead, so the two can disagree after an edit.
        const bool mono = UnderStyle134(s) || (HeaderValue16(o, 34, 20, &style34) && style34 == 134);
        if ((item == 0x1019 || item == 0x1020) && !mono)
            return Answer(value, kParamEnd);
        if ((item == 0x2009 || item == 0x2015) && mono)
            return Answer(value, kParamEnd);
        // Before subGeneration 2 this item is refused with a status, unlike the pairs above, which
        // succeed with kParamEnd.
        if (item == 0x4015 && o.subGeneration < 2)
            return kNotSupported;
    }
    return ReadWord(s, item, value);
}

int32_t ReadSetDirect(const qlDevT_RAWObject& o, const qlDevT_ParamSet& set, uint32_t item, void* value)
{
    // Family 3 may read 0x7002 from the edit and reflected sets although its at-capture list lacks
    // it. None of the kParamEnd substitutions of ReadAtCapture happen here; the stored word is
    // returned as it is.
    if (!Contains(AtCaptureItems(o.family), item) && !(o.family == 3 && item == 0x7002))
        return kNotSupported;
    return ReadWord(set, item, value);
}

int32_t IsSupportParamItem(qlDevT_RAWObject* o, uint32_t item, uint32_t* answer)
{
    // The object is dereferenced at once, so it must not be null; the same holds for the other
    // enumeration and test calls, unlike GetParamValue and SetParamValue.
    const qlDevT_FamilyAdapter* a = AdapterOf(*o);
    if (a == nullptr)
        return kErrNotSupported;
    return Prefixed(a->IsSupportItem(o, item, answer));
}

int32_t GetSupportParamItemHead(qlDevT_RAWObject* o, uint32_t* item)
{
    const qlDevT_FamilyAdapter* a = AdapterOf(*o);
    if (a == nullptr)
        return kErrNotSupported;
    return Prefixed(a->ItemHead(o, item));
}

int32_t GetSupportParamItemNext(qlDevT_RAWObject* o, uint32_t* item)
{
    const qlDevT_FamilyAdapter* a = AdapterOf(*o);
    if (a == nullptr)
        return kErrNotSupported;
    return Prefixed(a->ItemNext(o, item));
}

int32_t GetSupportParamValueHead(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    // The restart comes before the class is looked at, so it also holds for items that the adapter
    // enumerates.
    o->valueCursor = 0;
    const uint32_t c = ItemClass(item);
    // The first value of a range is its minimum. If the family has no range for the item, the
    // status reports it and *value stays unwritten.
    if (c == 2 || c == 3)
        return Prefixed(RangeLimit(*o, item, false, value));
    if (c == 4) {
        *value = 0;
        return kOk;
    }
    const qlDevT_FamilyAdapter* a = AdapterOf(*o);
    if (a == nullptr)
        return kErrNotSupported;
    return Prefixed(a->ValueHead(o, item, value));
}

int32_t GetSupportParamValueNext(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    const uint32_t c = ItemClass(item);
    // For ranges the cursor counts the values given after the head, so 0 means that only the
    // minimum has been handed out.
    const int32_t i = o->valueCursor;
    if (c == 2 || c == 3) {
        int32_t minimum = 0;
        int32_t maximum = 0;
        if (int32_t s = RangeLimits(*o, item, &minimum, &maximum); s != 0)
            return Prefixed(s);
        const int64_t step = c == 2 ? 1 : ItemStep(item);
        // For 0x643003 the step is 0x64 = 100. With a range of 2800 to 10000, cursor 0 gives 2900,
        // cursor 71 gives 10000, and cursor 72 gives 10100, which ends the list. The sum is 64
        // bits wide because the minimum can be kParamEnd, and adding 1 to that would overflow 32
        // bits.
        const int64_t v = int64_t(minimum) + (int64_t(i) + 1) * step;
        // The cursor does not move at the end, so further calls keep answering kParamEnd.
        if (v > maximum) {
            *value = kParamEnd;
            return kOk;
        }
        *value = int32_t(v);
        o->valueCursor = i + 1;
        return kOk;
    }
    if (c == 4) {
        // The head already gave 0, so one more value, 1, is left before the end.
        if (i == 0) {
            *value = 1;
            o->valueCursor = 1;
        } else {
            *value = kParamEnd;
        }
        return kOk;
    }
    // These items have nothing after their head value, so the enumeration ends without asking the
    // adapter.
    if (item == 0x500F || item == 0x6010 || item == 0x7002) {
        *value = kParamEnd;
        return kOk;
    }
    const qlDevT_FamilyAdapter* a = AdapterOf(*o);
    if (a == nullptr)
        return kErrNotSupported;
    return Prefixed(a->ValueNext(o, item, value));
}

int32_t IsSupportParamValue(qlDevT_RAWObject* o, uint32_t item, intptr_t value, uint32_t* answer)
{
    *answer = kAnswerUnsupported;
    const uint32_t c = ItemClass(item);
    if (c == 2 || c == 3) {
        int32_t minimum = 0;
        int32_t maximum = 0;
        if (int32_t s = RangeLimits(*o, item, &minimum, &maximum); s != 0)
            return Prefixed(s);
        // Only the low 32 bits of the argument count, read as signed. Widening them again keeps
        // the subtraction below from overflowing.
        const int64_t v = int32_t(value);
        if (v < minimum || v > maximum)
            return kOk;
        if (c == 3) {
            // Steps are counted from the minimum, not from zero: from 2800 by 100, 5200 fits (2400
            // % 100 = 0) and 5250 does not (remainder 50). The zero test comes first because a
            // remainder by zero is undefined.
            const int64_t step = ItemStep(item);
            if (step == 0 || (v - minimum) % step != 0)
                return kOk;
        }
        *answer = kAnswerSupported;
        return kOk;
    }
    if (c == 4) {
        // The unsigned cast turns negative values into large ones, so one comparison rejects both
        // sides.
        if (uint32_t(value) <= 1)
            *answer = kAnswerSupported;
        return kOk;
    }
    if (c == 7 && item != 0x7018) {
        // The value packs a point, with the horizontal part in the high 16 bits and the vertical
        // part in the low 16: 0x00640032 is 100, 50. Both bounds are exclusive, so a coordinate
        // equal to the width or height is outside.
        const uint32_t v = uint32_t(value);
        if ((v >> 16) < ImageWidth(*o) && (v & 0xFFFF) < ImageHeight(*o))
            *answer = kAnswerSupported;
        return kOk;
    }
    const qlDevT_FamilyAdapter* a = AdapterOf(*o);
    if (a == nullptr)
        return kErrNotSupported;
    return Prefixed(a->IsSupportValue(o, item, value, answer));
}

int32_t GetParamValue(qlDevT_RAWObject* o, uint32_t kind, uint32_t item, void* value)
{
    if (o == nullptr)
        return kErrNullObject;
    switch (kind) {
    case kKindAtCapture:
        return Prefixed(ReadAtCapture(*o, item, value));
    case kKindEdit:
    case kKindReflected: {
        qlDevT_ParamSet& set = kind == kKindEdit ? o->edit : o->reflected;
        // These families read through their adapter. The others use the plain reader, where an
        // unknown family meets an empty item list and gets kNotSupported.
        if (o->family == 2 || o->family == 4 || o->family == 7) {
            const qlDevT_FamilyAdapter* a = AdapterOf(*o);
            if (a == nullptr)
                return kErrNotSupported;
            // The output pointer travels as an integer, as GetValue takes an intptr_t there.
            return Prefixed(a->GetValue(o, &set, item, reinterpret_cast<intptr_t>(value)));
        }
        return Prefixed(ReadSetDirect(*o, set, item, value));
    }
    case kKindMinimum:
    case kKindMaximum: {
        if (IsBlockItem(item))
            return Prefixed(o->family == 3 ? kNotSupported : kBadValue);
        int32_t v = 0;
        // The limit goes into a local first, so the caller's buffer is written only on success. A
        // null buffer is noticed only after the item has been found to have a limit.
        const int32_t s = RangeLimit(*o, item, kind == kKindMaximum, &v);
        return s == 0 ? Prefixed(Answer(value, v)) : Prefixed(s);
    }
    case kKindDefault: {
        if (IsBlockItem(item)) {
            // DefaultBlock writes without testing its pointer, so the null test has to happen
            // here.
            if (value == nullptr)
                return Prefixed(kBadArgument);
            return Prefixed(DefaultBlock(*o, item, value));
        }
        int32_t v = 0;
        const int32_t s = DefaultValue(*o, item, &v);
        return s == 0 ? Prefixed(Answer(value, v)) : Prefixed(s);
    }
    default:
        return kErrBadKind;
    }
}

int32_t SetParamValue(qlDevT_RAWObject* o, uint32_t item, intptr_t value)
{
    if (o == nullptr)
        return kErrNullObject;
    uint32_t answer = 0;
    // The value passes the same test that callers can make themselves, so an unsupported one never
    // reaches the adapter's SetValue.
    if (int32_t s = IsSupportParamValue(o, item, value, &answer); s != 0)
        return Prefixed(s);
    if (answer != kAnswerSupported)
        return kBadValue;
    const qlDevT_FamilyAdapter* a = AdapterOf(*o);
    if (a == nullptr)
        return kNotSupported;
    return Prefixed(a->SetValue(o, item, value));
}

int32_t ReflectParamValues(qlDevT_RAWObject* o, uint32_t direction)
{
    if (o == nullptr)
        return kBadArgument;
    // Copies the complete structure, table areas included: 0 moves edit to reflected, 1 moves
    // reflected to edit, and another direction changes nothing.
    if (direction == 0)
        o->reflected = o->edit;
    else if (direction == 1)
        o->edit = o->reflected;
    else
        return kErrNotSupported;
    return kOk;
}

int32_t SetAllParamValueToAtCapture(qlDevT_RAWObject* o)
{
    if (o == nullptr)
        return kBadArgument;
    // Replaces the whole edit set, so earlier edits are lost; the reflected set keeps its contents
    // until ReflectParamValues is called.
    o->edit = o->atCapture;
    return kOk;
}

int32_t CompareParamValues(qlDevT_RAWObject* o, uint32_t kindA, uint32_t kindB)
{
    if (o == nullptr)
        return kErrNullArgument;
    // A kind without a stored set is an argument error, while an unknown family is reported below
    // as sets that differ. Only a Compare result of exactly 1 means equal.
    const qlDevT_ParamSet* a = SetOfKind(*o, kindA);
    const qlDevT_ParamSet* b = SetOfKind(*o, kindB);
    if (a == nullptr || b == nullptr)
        return kErrNullArgument;
    const qlDevT_FamilyAdapter* adapter = AdapterOf(*o);
    if (adapter == nullptr)
        return kErrSetsDiffer;
    return adapter->Compare(o, a, b, 0) == 1 ? kOk : kErrSetsDiffer;
}

int32_t CopyClickWBCoefs(qlDevT_RAWObject* from, qlDevT_RAWObject* to)
{
    // The coefficients are copied together with their valid word. They did not come from a point
    // in the target, so its click point becomes kParamEnd; the white balance becomes -1, a value
    // listed for all seven families. Neither object may be null.
    to->edit.clickWB = from->edit.clickWB;
    to->edit.whiteBalance = -1;
    to->edit.clickPoint = kParamEnd;
    return kOk;
}

int32_t WriteDevParamToRawEx(qlDevT_RAWObject* o, qllStream* rawFile)
{
    if (o == nullptr)
        return kBadValue;
    // Families 1 and 3 are refused here together with unknown ones, before an adapter is looked
    // up.
    switch (o->family) {
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
        if (const qlDevT_FamilyAdapter* a = AdapterOf(*o))
            return Prefixed(a->WriteDevParam(o, rawFile));
        return kErrNotSupported;
    default:
        return kErrNotSupported;
    }
}

}  // namespace devlibb
