/*
 * Supplies what the family adapters share: a table of facts per family, the guarded call into a
 * develop module, the click white balance rule, walks through item and value lists, comparison of
 * settings, and access to header records. A family's setter stores into the edit set and passes
 * the outcome to ClickRule, which may run that family's develop function to measure coefficients.
 * The list walks keep their position in the RAW object, so the head call must come before the next
 * calls. Module calls pass through RoutedCall, which decides whether there is a module to call.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "DevelopImage.h"
#include "FamilyCore.h"
#include "LbBinding.h"
#include "LbFamilyRoute.h"
#include "LbOutsideCalls.h"
#include "LbParamApi.h"
#include "LbParamTables.h"
#include "LbStatus.h"
#include "LooksetByteOrder.h"

namespace devlibb::fam {
namespace {

// White balance values that RestrictedWhiteBalance holds back unless the picture was taken with
// them.
constexpr int32_t kRestricted1[] = {6};
constexpr int32_t kRestricted2[] = {6, 10, 11, 12};
constexpr int32_t kRestricted7[] = {6, 15, 16, 18, 19, 10, 11, 12, 20, 21};

// Items that Compare checks in turn for a whole-set comparison. An item missing from its family's
// list does not count as a difference there.
constexpr uint32_t kCompare1[] = {0x1001, 0x2009, 0x2008, 0x200A, 0x400D};
constexpr uint32_t kCompare2[] = {0x2006, 0x1001, 0x5013, 0x1011, 0x200A, 0x2012};
constexpr uint32_t kCompare3[] = {0x2006, 0x1001, 0x2008, 0x2009, 0x2015, 0x100C, 0x200A, 0x400D};
constexpr uint32_t kCompare4[] = {0x2006, 0x1001, 0x2004, 0x2005, 0x5016, 0x2008, 0x1011, 0x200A};
constexpr uint32_t kCompare56[] = {0x2006, 0x1001, 0x2004, 0x2005, 0x2008, 0x1007, 0x100C, 0x200A};
constexpr uint32_t kCompare7[] = {0x2006, 0x1001, 0x2004, 0x2005, 0x2008, 0x100C, 0x200A, 0x1022, 0x4015};

// FactsOf finds a row by position, not by the family number in it, so the rows must stay in the
// order 1 to 7. The last column is the status ListValueHead returns for an item without a list.
constexpr FamilyFacts kFacts[] = {
    {1, 160, 120, kRestricted1, kCompare1, kNotSupported},
    {2, 168, 112, kRestricted2, kCompare2, kBadValue},
    {3, 160, 120, kRestricted1, kCompare3, kNotSupported},
    {4, 160, 120, kRestricted2, kCompare4, kBadValue},
    {5, 160, 120, kRestricted1, kCompare56, kBadValue},
    {6, 160, 120, kRestricted1, kCompare56, kBadValue},
    {7, 160, 120, kRestricted7, kCompare7, kBadValue},
};

// Items whose change can make the measured click coefficients out of date; ClickRule leaves the
// others alone.
bool IsClickItem(uint32_t item)
{
    return item == 0x1001 || item == 0x7002 || item == 0x643003 || item == 0x2004 || item == 0x2005;
}

// Runs the call just when there is a module and an open module object. An unroutable object gives
// kNotSupported, but a missing module or module object gives kOk with nothing done, so kOk does
// not prove that the module ran.
template <class Call>
int32_t RoutedCall(const qlDevT_RAWObject& o, Call call)
{
    const ModuleRow row = ModuleRowOf(o);
    if (row == kUnroutable)
        return kNotSupported;
    if (row == kNoModule || o.moduleObject == 0)
        return kOk;
    return call(row);
}

// Compares the points in use and ignores what lies behind them. A point takes 4 bytes, so a count
// of 5 compares 20; the minimum keeps a large count from reading past the array.
bool CurvesEqual(const qlDevT_ParamSet& a, const qlDevT_ParamSet& b)
{
    for (int c = 0; c < 3; ++c) {
        const qlDevT_ToneCurve12& x = a.toneCurves5016[c];
        const qlDevT_ToneCurve12& y = b.toneCurves5016[c];
        if (x.count != y.count)
            return false;
        size_t bytes = std::min<size_t>(4u * x.count, sizeof x.points);
        if (std::memcmp(x.points, y.points, bytes) != 0)
            return false;
    }
    return true;
}

// Some items stand for a group of settings, so equality covers the settings that matter along with
// the item itself.
bool ItemEqual(const qlDevT_RAWObject& o, const qlDevT_ParamSet& a, const qlDevT_ParamSet& b, uint32_t item)
{
    switch (item) {
    case 0x1001:
        // The temperature makes a difference just for white balance 9.
        return a.whiteBalance == b.whiteBalance && (a.whiteBalance != 9 || a.colourTemperature == b.colourTemperature);
    case 0x5013:
        return std::memcmp(a.toneCurves5013, b.toneCurves5013, sizeof a.toneCurves5013) == 0;
    case 0x5016:
        return CurvesEqual(a, b);
    case 0x1011:
        if (o.family == 4)
            return a.v1011 == b.v1011 && a.v2009 == b.v2009 && a.v2015 == b.v2015 && a.colourSpace == b.colourSpace;
        break;
    case 0x1007:
        if (a.v1007 != b.v1007)
            return false;
        // Both sets have the same v1007 here, so testing one is enough. The pair compared is the
        // one MonochromeCapture fills for that value; a difference in the other pair is ignored.
        return a.v1007 == 5 ? a.v1019 == b.v1019 && a.v1020 == b.v1020 : a.v2009 == b.v2009 && a.v2015 == b.v2015;
    case 0x1022:
        if (a.looksetId != b.looksetId)
            return false;
        // The pair to compare is chosen by the effectiveStyleId of a.
        return a.effectiveStyleId == 134 ? a.v1019 == b.v1019 && a.v1020 == b.v1020
                                         : a.v2009 == b.v2009 && a.v2015 == b.v2015;
    default:
        break;
    }
    // ParamSlot takes a set it may change, hence the casts; the slots are just read here. An item
    // without a slot counts as equal.
    const int32_t* x = ParamSlot(const_cast<qlDevT_ParamSet&>(a), item);
    const int32_t* y = ParamSlot(const_cast<qlDevT_ParamSet&>(b), item);
    return x == nullptr || y == nullptr || *x == *y;
}

}  // namespace

// Families out of range get the nearest row: 0 is treated as 1, and 9 as 7.
const FamilyFacts& FactsOf(int32_t family)
{
    return kFacts[std::clamp(family, 1, 7) - 1];
}

// Narrows the long request to the short form. The order is left, right, top, bottom, and the scale
// is cut to 16 bits.
qlDevT_ShortRequest MakeShortRequest(const qlDevT_RAWObject& o, const qlDevT_Dimension* region)
{
    const qlcDevelopRequest r = RequestOf(o, region);
    return {0, r.left, r.right, r.top, r.bottom, uint16_t(r.scale)};
}

// Translates a develop type into the mode number of families 1 to 3. Types not listed, such as 4
// or 8, return false and leave *mode untouched.
bool DevelopMode(int32_t type, int32_t* mode)
{
    switch (type) {
    case 0: *mode = 0; return true;
    case 1:
    case 3: *mode = 512; return true;
    case 2:
    case 6: *mode = 32; return true;
    case 7: *mode = 7; return true;
    default: return false;
    }
}

// modeOrType is the translated mode for families 1 to 3 and the type itself for 4 to 6. The
// callers read results out of block afterwards, so it must be writable.
int32_t CallModuleDevelop(const qlDevT_RAWObject& o, int32_t modeOrType, uint8_t format, void* block,
                          qllStream* output, const void* request)
{
    return RoutedCall(o, [&](ModuleRow row) {
        return ModuleDevelop(row, o.moduleObject, modeOrType, format, block, output, request);
    });
}

// White balance -2 is replaced by the camera's own value, widened without sign: a fallback of -1
// becomes 65535.
int32_t BlockWhiteBalance(const qlDevT_ParamSet& set)
{
    return set.whiteBalance == -2 ? int32_t(uint16_t(set.whiteBalanceFallback)) : set.whiteBalance;
}

void SettleValidFlag(qlDevT_ParamSet& set)
{
    set.clickWB.valid = set.whiteBalance == -2 || set.whiteBalance == -1 ? 1 : 0;
}

bool ClickRequested(const qlDevT_ParamSet& set, int32_t type)
{
    return type == 7 && set.clickPoint != kParamEnd;
}

// Runs after the new value was stored in o->edit, with the outcome of that store in stored. It
// either measures new coefficients at a click point or updates the flag that says whether the old
// ones still hold.
int32_t ClickRule(qlDevT_RAWObject* o, uint32_t item, int32_t stored, DevelopFn develop)
{
    if (!IsClickItem(item))
        return stored;
    qlDevT_ParamSet& edit = o->edit;
    // A measurement needs white balance -1 to be set already. A click point set before that is
    // just stored.
    if (item == 0x7002 && edit.whiteBalance == -1 && edit.clickPoint != kParamEnd) {
        qlDevT_ParamSet copy = edit;
        uint32_t x = uint32_t(copy.clickPoint) >> 16;
        uint32_t y = uint32_t(copy.clickPoint) & 0xFFFF;
        // Keeps the point at least 20 pixels from the right and bottom edges: at a width of 3072,
        // an x of 3060 becomes 3052.
        const uint32_t xLimit = uint32_t(ImageWidth(*o)) - 20;
        const uint32_t yLimit = uint32_t(ImageHeight(*o)) - 20;
        if (x > xLimit)
            x = xLimit;
        if (y > yLimit)
            y = yLimit;
        copy.clickPoint = int32_t((x << 16) | (y & 0xFFFF));
        // Type 7 on a copy without an output stream: the coefficients left in the copy are what is
        // wanted, and the other edits stay untouched.
        int32_t result = develop(o, &copy, 7, 4, nullptr, nullptr);
        // The click point is used up whatever the result, so a later develop does not measure
        // again. The develop status is returned in place of stored.
        edit.clickPoint = kParamEnd;
        edit.clickWB.valid = 1;
        std::memcpy(edit.clickWB.coefficient, copy.clickWB.coefficient, sizeof edit.clickWB.coefficient);
        return result;
    }
    // Measured coefficients stay valid while the white balance is still -1.
    if (edit.whiteBalance == -1)
        return stored;
    if ((item == 0x2004 || item == 0x2005) && o->family >= 4)
        return stored;
    // Selecting white balance -2 marks the coefficients valid; the other changes that get here
    // clear the flag, so old coefficients are no longer sent.
    edit.clickWB.valid = item == 0x1001 && edit.whiteBalance == -2 ? 1 : 0;
    return stored;
}

int32_t IsSupportItem(qlDevT_RAWObject* o, uint32_t item, uint32_t* answer)
{
    *answer = FamilySupportsItem(o->family, o->subGeneration, item) ? kAnswerSupported : kAnswerUnsupported;
    return kOk;
}

// Puts the cursor in the object back to the start for ItemNext. An empty list gives 0, the same
// value that marks the end.
int32_t ItemHead(qlDevT_RAWObject* o, uint32_t* item)
{
    const auto items = SupportedItems(o->family, o->subGeneration);
    o->itemCursor = 0;
    *item = items.empty() ? 0 : items[0];
    return kOk;
}

int32_t ItemNext(qlDevT_RAWObject* o, uint32_t* item)
{
    const auto items = SupportedItems(o->family, o->subGeneration);
    // The cursor stops at the list size, so further calls after the end keep giving 0.
    if (o->itemCursor >= 0 && size_t(o->itemCursor) < items.size())
        ++o->itemCursor;
    *item = o->itemCursor >= 0 && size_t(o->itemCursor) < items.size() ? items[size_t(o->itemCursor)] : 0;
    return kOk;
}

bool RestrictedWhiteBalance(const qlDevT_RAWObject& o, int32_t value)
{
    const auto restricted = FactsOf(o.family).restrictedWhiteBalance;
    if (std::find(restricted.begin(), restricted.end(), value) == restricted.end())
        return false;
    // A restricted value is still allowed if it is the one recorded in record 6 and the object is
    // not plural.
    return !(value == int32_t(Record16(o, 6, 0)) && !o.plural);
}

// One cursor serves every list, so starting a second item's list ends the walk through the first.
int32_t ListValueHead(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    const auto values = ValueList(o->family, o->subGeneration, item);
    if (values.empty())
        return FactsOf(o->family).unknownListItem;
    o->valueCursor = 0;
    *value = values[0];
    return kOk;
}

int32_t ListValueNext(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    const auto values = ValueList(o->family, o->subGeneration, item);
    if (values.empty())
        return kBadValue;
    const auto at = [&](int32_t cursor) {
        return cursor >= 0 && size_t(cursor) < values.size() ? values[size_t(cursor)] : kParamEnd;
    };
    // Once at the end, the cursor stays there and kParamEnd is returned again.
    if (at(o->valueCursor) == kParamEnd) {
        *value = kParamEnd;
        return kOk;
    }
    ++o->valueCursor;
    // Several restricted white balances may follow one another, so this is a loop; it stops at the
    // end of the list.
    while (item == 0x1001 && at(o->valueCursor) != kParamEnd && RestrictedWhiteBalance(*o, at(o->valueCursor)))
        ++o->valueCursor;
    *value = at(o->valueCursor);
    return kOk;
}

// A white balance must also be unrestricted, so the answer agrees with what ListValueNext offers.
bool InList(const qlDevT_RAWObject& o, uint32_t item, int32_t value)
{
    const auto values = ValueList(o.family, o.subGeneration, item);
    if (std::find(values.begin(), values.end(), value) == values.end())
        return false;
    return item != 0x1001 || !RestrictedWhiteBalance(o, value);
}

// Returns 1 for equal and 0 for different. Item 0 compares the family's whole list and stops at
// the first difference.
int32_t Compare(qlDevT_RAWObject* o, const qlDevT_ParamSet* a, const qlDevT_ParamSet* b, uint32_t item)
{
    if (item != 0)
        return ItemEqual(*o, *a, *b, item) ? 1 : 0;
    for (uint32_t i : FactsOf(o->family).compareOrder)
        if (!ItemEqual(*o, *a, *b, i))
            return 0;
    return 1;
}

int32_t GetValueDirect(qlDevT_RAWObject* o, qlDevT_ParamSet* s, uint32_t item, intptr_t value)
{
    return ReadSetDirect(*o, *s, item, reinterpret_cast<void*>(value));
}

// Copies o->atCapture, so the capture set must be filled first.
int32_t FillReflectedCopy(qlDevT_RAWObject* o, qlDevT_ParamSet* s)
{
    if (s == nullptr)
        return kBadArgument;
    *s = o->atCapture;
    return kOk;
}

void SetThumbnailSize(qlDevT_RAWObject& o)
{
    const FamilyFacts& facts = FactsOf(o.family);
    o.thumbnailWidth = facts.thumbnailWidth;
    o.thumbnailHeight = facts.thumbnailHeight;
}

int32_t UnFocus(qlDevT_RAWObject* o)
{
    return RoutedCall(*o, [&](ModuleRow row) { return ModuleUnFocus(row, o->moduleObject); });
}

int32_t ReplaceStream(qlDevT_RAWObject* o, qllStream* source)
{
    return RoutedCall(*o, [&](ModuleRow row) { return ModuleReplaceStream(row, o->moduleObject, source); });
}

int32_t Dispose(qlDevT_RAWObject* o)
{
    return RoutedCall(*o, [&](ModuleRow row) { return ModuleDispose(row, o->moduleObject); });
}

// v starts at 0 and the status is dropped, so a read that stores nothing gives 0. Callers that
// must tell this from a recorded 0 use RecordPresent.
uint16_t Record16(const qlDevT_RAWObject& o, uint16_t id, uint32_t offset)
{
    uint16_t v = 0;
    HeaderValue16(o, id, offset, &v);
    return v;
}

// Reads the same 16 bits as signed, so 0xFFFE is -2.
int16_t RecordSigned16(const qlDevT_RAWObject& o, uint16_t id, uint32_t offset)
{
    return int16_t(Record16(o, id, offset));
}

int32_t CameraWhiteBalance(const qlDevT_RAWObject& o)
{
    return RecordSigned16(o, 6, 0);
}

// Converts the caller's record in place, so it must be writable, then reads four signed 16-bit
// coefficients from it.
void StoreClickRecord16(qlDevT_ParamSet& e, uint8_t* record)
{
    BigEndianWords16(record, 8);
    for (uint32_t c = 0; c < 4; ++c)
        e.clickWB.coefficient[c] = int16_t(qlLoadHost16(record + 2 * c));
    e.clickWB.valid = 1;
}

// Fills one pair of settings and sets the other to 0, so values from the unused mode do not
// linger.
void MonochromeCapture(const qlDevT_RAWObject& o, qlDevT_ParamSet& s, bool monochrome)
{
    s.v1019 = monochrome ? Record16(o, 32, 28) : 0;
    s.v1020 = monochrome ? Record16(o, 32, 30) : 0;
    s.v2009 = monochrome ? 0 : RecordSigned16(o, 10, 10);
    s.v2015 = monochrome ? 0 : RecordSigned16(o, 44, 0);
}

bool RecordPresent(const qlDevT_RAWObject& o, uint16_t id)
{
    return HeaderRecord(o, id) != nullptr;
}

// The length comes from the slot of record 71, but the bytes come from o.optionArea. The image
// buffer must hold img::kSize bytes; it is cleared first, so a short image leaves zeros behind it.
uint32_t StoredImage(const qlDevT_RAWObject& o, uint8_t* image)
{
    std::memset(image, 0, img::kSize);
    const uint8_t* slot = HeaderRecord(o, 71);
    if (slot == nullptr || o.optionArea == nullptr)
        return 0;
    uint32_t length = 0;
    // Copied byte by byte because the length follows the 16-bit id and may not be aligned. The
    // limit below keeps a larger stored length from overrunning the buffer.
    std::memcpy(&length, slot + 2, 4);
    length = std::min(length, img::kSize);
    std::memcpy(image, o.optionArea, length);
    return length;
}

namespace {
ReplacePropertiesFn g_replaceForTests = nullptr;
}

// Passing null brings back the real parse function.
void SetReplacePropertiesForTests(ReplacePropertiesFn fn) { g_replaceForTests = fn; }

int32_t ReplaceProperties(qllStream* rawFile, const uint8_t* const* records, size_t count)
{
    if (g_replaceForTests != nullptr)
        return g_replaceForTests(rawFile, records, count);
    using Fn = int32_t (*)(qllStream*, void*, void*, void*, void*, const uint8_t* const*);
    Fn replace = ParseFn<Fn>(kQLParseReplaceProperties2);
    if (replace == nullptr)
        return kMissing;
    std::vector<const uint8_t*> list(records, records + count);
    // The parse function gets no count, so a null pointer marks the end of the list.
    list.push_back(nullptr);
    return replace(rawFile, nullptr, nullptr, nullptr, nullptr, list.data());
}

int32_t GetTwainThumbnail(qllStream* source, int32_t* width, int32_t* height, qllStream* buffer)
{
    using Fn = int32_t (*)(qllStream*, int32_t*, int32_t*, qllStream*);
    Fn get = ParseFn<Fn>(kqlParseGetTWAINThumbnailDataFromTiffRAW);
    // The parse function is looked up at run time and may not be there, which is reported as
    // kMissing.
    if (get == nullptr)
        return kMissing;
    return get(source, width, height, buffer);
}

}  // namespace devlibb::fam
