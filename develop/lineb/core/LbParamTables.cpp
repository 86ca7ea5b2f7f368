/*
 * Holds what the families accept: their items, value lists, ranges and defaults. Lookups go by
 * family and, where a family is split, by subGeneration; for family 7, some ranges and defaults
 * also depend on the style word of the edit set, so they can change after an edit. Nothing is
 * stored between calls, and returned spans point to constant arrays that live as long as the
 * program. Output arguments are written only on success.
 */
#include "LbParamTables.h"

#include <algorithm>
#include <cstring>

#include "LbStatus.h"

namespace devlibb {

namespace {

constexpr uint32_t kFamily1[] = {0x1001, 0x7002, 0x2008, 0x2009, 0x200A, 0x400D};
constexpr uint32_t kFamily2[] = {0x1001, 0x7002, 0x643003, 0x7018, 0x2006, 0x1011, 0x200A, 0x2012, 0x400D, 0x5013};
constexpr uint32_t kFamily3Sub1[] = {0x1001, 0x7002, 0x2006, 0x2008, 0x2009, 0x200A, 0x400D, 0x2015};
// Compared with the list above, this one adds 0x643003 and 0x100C.
constexpr uint32_t kFamily3Sub2[] = {0x1001, 0x7002, 0x643003, 0x2006, 0x100C,
                                     0x2008, 0x2009, 0x200A,   0x400D, 0x2015};
constexpr uint32_t kFamily4[] = {0x1001, 0x7002, 0x643003, 0x2004, 0x2005, 0x7018, 0x2006, 0x2008,
                                 0x2009, 0x2015, 0x1011,   0x200A, 0x100C, 0x400D, 0x5016};
constexpr uint32_t kFamily56[] = {0x1001, 0x7002, 0x643003, 0x2004, 0x2005, 0x2006, 0x2008, 0x2009,
                                  0x2015, 0x200A, 0x100C,   0x1007, 0x1019, 0x1020, 0x400D};
constexpr uint32_t kFamily7Sub0[] = {0x1001, 0x7002, 0x643003, 0x2004, 0x2005, 0x2006, 0x2008, 0x2009,
                                     0x2015, 0x200A, 0x100C,   0x1019, 0x1020, 0x1022, 0x400D};
// The family 7 lists grow step by step: this one adds 0x7018 to the previous list and the next
// adds 0x4015, while the last keeps 0x4015 but has no 0x7018.
constexpr uint32_t kFamily7Sub1[] = {0x1001, 0x7002, 0x643003, 0x2004, 0x2005, 0x7018, 0x2006, 0x2008,
                                     0x2009, 0x2015, 0x200A,   0x100C, 0x1019, 0x1020, 0x1022, 0x400D};
constexpr uint32_t kFamily7Sub2To4[] = {0x1001, 0x7002, 0x643003, 0x2004, 0x2005, 0x7018, 0x2006, 0x2008, 0x2009,
                                        0x2015, 0x200A, 0x100C,   0x1019, 0x1020, 0x1022, 0x4015, 0x400D};
constexpr uint32_t kFamily7Sub5[] = {0x1001, 0x7002, 0x643003, 0x2004, 0x2005, 0x2006, 0x2008, 0x2009,
                                     0x2015, 0x200A, 0x100C,   0x1019, 0x1020, 0x1022, 0x4015, 0x400D};

constexpr int32_t kWb1[] = {-2, -1, 0, 1, 2, 3, 4, 5, 6};
// Not in numeric order: 8 stands between 1 and 2, and 9 between 5 and 6. A binary search would
// therefore miss values.
constexpr int32_t kWb2[] = {-2, -1, 0, 1, 8, 2, 3, 4, 5, 9, 6, 10, 11, 12};
constexpr int32_t kWb5[] = {-2, -1, 0, 1, 8, 2, 3, 4, 5, 9, 6};
constexpr int32_t kWb7[] = {-2, -1, 0, 1, 8, 2, 3, 4, 5, 9, 6, 15, 16, 18, 19, 10, 11, 12, 20, 21};
constexpr int32_t k1011Family2[] = {1, 2, 3, 4, 5};
constexpr int32_t k1011Family4[] = {1, 2, 3, 4, 5, 6, 7, 0};
constexpr int32_t kColourSpace[] = {1, 2};
constexpr int32_t k1007[] = {0, 5};
constexpr int32_t k1019[] = {0, 1, 2, 3, 4};
constexpr int32_t kLookset[] = {-2, 129, 130, 131, 132, 133, 134, 65, 66, 67};

struct Range {
    int32_t minimum;
    int32_t maximum;
};

// A minimum above the maximum marks the absence of a range. Equal ends still count as a range with
// one value, which the kParamEnd ranges below depend on.
constexpr Range kNoRange{0, -1};

bool Has(const Range& r) { return r.minimum <= r.maximum; }

// Range of a class-2 or class-3 item; kNoRange where the table has a dash.
Range RangeOf(const qlDevT_RAWObject& o, uint32_t item)
{
    const int32_t f = o.family;
    const int32_t sub = o.subGeneration;
    // Taken from the edit set, so the limits of 0x2009 and 0x2015 follow the style currently being
    // edited, not the one at capture.
    const bool mono = f == 7 && UnderStyle134(o.edit);
    switch (item) {
    case 0x2004:
    case 0x2005:
        return f >= 4 && f <= 7 ? Range{-9, 9} : kNoRange;
    case 0x2006:
        return f >= 2 && f <= 7 ? Range{-20, 20} : kNoRange;
    case 0x2008:
        if (f == 1) return {-1, 1};
        if (f == 3) return sub == 1 ? Range{-1, 1} : Range{-2, 2};
        if (f >= 4 && f <= 6) return {-2, 2};
        return f == 7 ? Range{-4, 4} : kNoRange;
    case 0x2009:
        if (f == 1) return {-1, 1};
        if (f == 3) return sub == 1 ? Range{-1, 1} : Range{-2, 2};
        if (f >= 4 && f <= 6) return {-2, 2};
        // Both ends are kParamEnd, which still passes Has. RangeLimit thus succeeds and reports a
        // value that does not apply, where kNoRange would make it fail.
        if (f == 7) return mono ? Range{kParamEnd, kParamEnd} : Range{-4, 4};
        return kNoRange;
    case 0x2015:
        if (f == 3) return sub == 1 ? Range{-1, 1} : Range{-2, 2};
        if (f >= 4 && f <= 6) return {-2, 2};
        if (f == 7) return mono ? Range{kParamEnd, kParamEnd} : Range{-4, 4};
        return kNoRange;
    case 0x200A:
        switch (f) {
        case 1: return {-1, 1};
        case 2: return {0, 5};
        case 3: return sub == 1 ? Range{-1, 3} : Range{-2, 3};
        case 4: return {0, 5};
        case 5:
        case 6: return {0, 3};
        case 7: return {0, 7};
        default: return kNoRange;
        }
    case 0x2012:
        return f == 2 ? Range{0, 5} : kNoRange;
    case 0x643003:
        // From subGeneration 2 on the range starts lower. With the item's step of 100 that makes
        // 76 values from 2500 to 10000, against 73 from 2800.
        if (f == 7) return sub <= 1 ? Range{2800, 10000} : Range{2500, 10000};
        // Family 3 has this range only at subGeneration 2; otherwise it falls through to kNoRange.
        if (f == 2 || (f >= 4 && f <= 6) || (f == 3 && sub == 2)) return {2800, 10000};
        return kNoRange;
    default:
        return kNoRange;
    }
}

}  // namespace

std::span<const uint32_t> SupportedItems(int32_t family, int32_t sub)
{
    switch (family) {
    case 1: return kFamily1;
    case 2: return kFamily2;
    // The two arrays differ in length and so in type; both branches are turned into spans to give
    // the conditional one common type.
    case 3: return sub == 1 ? std::span<const uint32_t>(kFamily3Sub1) : std::span<const uint32_t>(kFamily3Sub2);
    case 4: return kFamily4;
    case 5:
    case 6: return kFamily56;
    case 7:
        if (sub == 0) return kFamily7Sub0;
        if (sub == 1) return kFamily7Sub1;
        // The order of the tests matters: 0 and 1 have already returned, so this line serves 2 to
        // 4, and 5 and above take the last list.
        if (sub <= 4) return kFamily7Sub2To4;
        return kFamily7Sub5;
    default: return {};
    }
}

bool FamilySupportsItem(int32_t family, int32_t sub, uint32_t item)
{
    const auto items = SupportedItems(family, sub);
    return std::find(items.begin(), items.end(), item) != items.end();
}

// An empty span means that there is no list for this item and family. Range and boolean items also
// end up there, since their values come from RangeLimit.
std::span<const int32_t> ValueList(int32_t f, int32_t sub, uint32_t item)
{
    switch (item) {
    case 0x1001:
        switch (f) {
        case 1: return kWb1;
        case 2: return kWb2;
        case 3: return sub == 2 ? std::span<const int32_t>(kWb5) : std::span<const int32_t>(kWb1);
        case 4: return kWb2;
        case 5:
        case 6: return kWb5;
        case 7: return kWb7;
        default: return {};
        }
    case 0x1011:
        if (f == 2) return k1011Family2;
        if (f == 4) return k1011Family4;
        return {};
    case 0x100C:
        return f >= 3 && f <= 7 ? std::span<const int32_t>(kColourSpace) : std::span<const int32_t>();
    case 0x1007:
        return f == 5 || f == 6 ? std::span<const int32_t>(k1007) : std::span<const int32_t>();
    case 0x1019:
    case 0x1020:
        return f >= 5 && f <= 7 ? std::span<const int32_t>(k1019) : std::span<const int32_t>();
    case 0x1022:
        return f == 7 ? std::span<const int32_t>(kLookset) : std::span<const int32_t>();
    default:
        return {};
    }
}

// The caller chooses the set: ReadAtCapture passes the at-capture set, while the ranges and
// defaults here pass the edit set.
bool UnderStyle134(const qlDevT_ParamSet& set)
{
    return set.effectiveStyleId == 134;
}

int32_t RangeLimit(const qlDevT_RAWObject& o, uint32_t item, bool maximum, int32_t* value)
{
    // Boolean items run from 0 to 1 in any family, so no table is consulted and the family is not
    // checked.
    if (ItemClass(item) == 4) {
        *value = maximum ? 1 : 0;
        return kOk;
    }
    const Range r = RangeOf(o, item);
    // An item without a range fails with kBadValue, except 0x643003 in family 3, which answers
    // kNotSupported. *value is left untouched in both cases.
    if (!Has(r))
        return o.family == 3 && item == 0x643003 ? kNotSupported : kBadValue;
    *value = maximum ? r.maximum : r.minimum;
    return kOk;
}

int32_t DefaultValue(const qlDevT_RAWObject& o, uint32_t item, int32_t* value)
{
    const int32_t f = o.family;
    const bool mono = UnderStyle134(o.edit);
    // These defaults are the same for all families and are given without checking that the family
    // supports the item; 0x1007 answers 0 even for family 1, whose list lacks it.
    switch (item) {
    case 0x100C: *value = 1; return kOk;
    case 0x1001:
    case 0x400D:
    case 0x7002:
    case 0x1007:
    case 0x2006: *value = 0; return kOk;
    default: break;
    }
    auto answer = [&](int32_t v) {
        *value = v;
        return kOk;
    };
    switch (f) {
    case 1:
        if (item == 0x2008 || item == 0x2009 || item == 0x200A) return answer(0);
        break;
    case 2:
        if (item == 0x1011) return answer(1);
        if (item == 0x200A || item == 0x2012) return answer(3);
        if (item == 0x643003) return answer(5200);
        break;
    case 3:
        if (item == 0x2008 || item == 0x2009 || item == 0x200A || item == 0x2015) return answer(0);
        if (item == 0x643003 && o.subGeneration == 2) return answer(5200);
        // Family 3 returns its own status for an item without a default; the other families leave
        // the switch and answer kBadValue.
        return kNotSupported;
    case 4:
        if (item == 0x2004 || item == 0x2005 || item == 0x2008 || item == 0x2009) return answer(0);
        if (item == 0x200A) return answer(3);
        if (item == 0x643003) return answer(5200);
        break;
    case 5:
    case 6:
        if (item == 0x2004 || item == 0x2005 || item == 0x2008 || item == 0x2009 || item == 0x200A ||
            item == 0x1019 || item == 0x1020)
            return answer(0);
        if (item == 0x643003) return answer(5200);
        break;
    case 7:
        if (item == 0x2004 || item == 0x2005 || item == 0x2008) return answer(0);
        if (item == 0x200A) return answer(3);
        if (item == 0x1022) return answer(129);
        if (item == 0x643003) return answer(5200);
        // The two pairs swap roles: under style 134, 0x1019 and 0x1020 default to 0 while 0x2009
        // and 0x2015 do not apply; under other styles it is the reverse. ReadAtCapture follows the
        // same split.
        if (item == 0x1019 || item == 0x1020) return answer(mono ? 0 : kParamEnd);
        if (item == 0x2009 || item == 0x2015) return answer(mono ? kParamEnd : 0);
        // Below subGeneration 2 the default succeeds with kParamEnd, while ReadAtCapture refuses
        // the item in the same case.
        if (item == 0x4015) return answer(o.subGeneration <= 1 ? kParamEnd : 0);
        break;
    default:
        break;
    }
    return kBadValue;
}

int32_t DefaultBlock(const qlDevT_RAWObject& o, uint32_t item, void* block)
{
    if (item == 0x5013 && o.family == 2) {
        constexpr uint16_t kCurve[8] = {64, 64, 128, 128, 192, 192, 224, 224};
        auto* words = static_cast<uint16_t*>(block);
        // Writes three equal curves of 8 words each, starting at words 0, 8 and 16, so the block
        // must hold 48 bytes. Each curve is four pairs of equal numbers.
        for (int c = 0; c < 3; ++c)
            std::memcpy(words + 8 * c, kCurve, sizeof kCurve);
        return kOk;
    }
    if (item == 0x5016 && o.family == 4) {
        // The braces zero the curves, so the first point is 0, 0 and the unused points are zero
        // too.
        qlDevT_ToneCurve12 curves[3]{};
        for (auto& c : curves) {
            // Two points are in use. Words 2 and 3 are the x and y of the second, so each curve is
            // a straight line from 0, 0 to 255, 255.
            c.count = 2;
            c.points[2] = 255;
            c.points[3] = 255;
        }
        std::memcpy(block, curves, sizeof curves);
        return kOk;
    }
    // Reached when the item is no block or belongs to another family; the block is left unwritten.
    return o.family == 3 ? kNotSupported : kBadValue;
}

}  // namespace devlibb
