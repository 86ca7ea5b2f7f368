// Families 4 to 6: the develop-parameter image behind a 6-byte head, the long develop request,
// and the same image stored as record 71. Families 5 and 6 differ only in their module.
#include <algorithm>
#include <cstring>
#include <vector>

#include "DevelopImage.h"
#include "FamilyCore.h"
#include "LbParamApi.h"
#include "LbParamTables.h"
#include "LbStatus.h"
#include "LooksetByteOrder.h"

namespace devlibb::fam {
namespace {

// The three settings that one value of 0x1011 stands for. ApplyPreset copies them into a set as a
// group.
struct Preset1011 {
    int32_t v2015, v2009, colourSpace;
};
// Rows 1 to 5 of the 0x1011 presets; rows 6 and 7 come from record 69.
constexpr Preset1011 kPresets[] = {{0, 0, 1}, {-2, 0, 1}, {0, 2, 1}, {0, 0, 2}, {0, -2, 1}};

// Values 1 to 5 pick row v1011 - 1, so 4 gives {0, 0, 2}: both settings 0 and colour space 2.
Preset1011 PresetOf(const qlDevT_RAWObject& o, int32_t v1011)
{
    // The initialiser follows the member order of Preset1011, not the record order, so v2015 comes
    // from offset 34 and v2009 from 32. Value 7 reads the same layout six bytes further on.
    if (v1011 == 6)
        return {RecordSigned16(o, 69, 34), RecordSigned16(o, 69, 32), Record16(o, 69, 36)};
    if (v1011 == 7)
        return {RecordSigned16(o, 69, 40), RecordSigned16(o, 69, 38), Record16(o, 69, 42)};
    // The range test guards the index. Values outside 1 to 7, such as 0 or 8, get the first row.
    return kPresets[v1011 >= 1 && v1011 <= 5 ? v1011 - 1 : 0];
}

// Reads s.v1011, so that must be set before the call. v2015, v2009 and the colour space are
// overwritten.
void ApplyPreset(const qlDevT_RAWObject& o, qlDevT_ParamSet& s)
{
    const Preset1011 p = PresetOf(o, s.v1011);
    s.v2015 = p.v2015;
    s.v2009 = p.v2009;
    s.colourSpace = p.colourSpace;
}

// Adds a signed correction from record 32 to v2005 or v2004, chosen by the word at offset 18;
// other kinds change nothing. The field must already be loaded, because the correction is added to
// it. The sum is held to -9..9, so 8 with a correction of 3 becomes 9, not 11.
void Adjustment(const qlDevT_RAWObject& o, qlDevT_ParamSet& s, uint32_t offset2005, uint32_t offset2004)
{
    const uint16_t kind = Record16(o, 32, 18);
    if (kind == 1)
        s.v2005 = std::clamp(s.v2005 + RecordSigned16(o, 32, offset2005), -9, 9);
    else if (kind == 2)
        s.v2004 = std::clamp(s.v2004 + RecordSigned16(o, 32, offset2004), -9, 9);
}

// Last step of both capture fills. It reads s->whiteBalance, so that must be set first. The first
// default that fails ends it with that status, and the fields after it stay as they were.
int32_t CommonTail(qlDevT_RAWObject* o, qlDevT_ParamSet* s)
{
    int32_t value = 0;
    int32_t status = DefaultValue(*o, 0x643003, &value);
    if (status != kOk)
        return status;
    s->colourTemperature = value;
    // White balance 9 takes the temperature recorded in the file, but a recorded 0 counts as
    // absent and leaves the default in place.
    if (s->whiteBalance == 9 && Record16(*o, 34, 18) != 0)
        s->colourTemperature = Record16(*o, 34, 18);
    s->clickWB = {};
    // kParamEnd means that no click point is set; ClickRequested and ClickRule test for it.
    s->clickPoint = kParamEnd;
    status = DefaultValue(*o, 0x2006, &value);
    if (status != kOk)
        return status;
    s->v2006 = value;
    status = DefaultValue(*o, 0x400D, &value);
    if (status != kOk)
        return status;
    s->v400D = value;
    return kOk;
}

// Takes the three tone curves from record 70, in the slot chosen by record 34, and falls back to
// the default block when the choice is 0, the record is absent or too short, or one of the curves
// is empty.
void CaptureCurves(qlDevT_RAWObject* o, qlDevT_ParamSet* s)
{
    const uint16_t f = Record16(*o, 34, 2);
    bool useDefault = f == 0;
    if (!useDefault) {
        uint32_t capacity = 0;
        const uint8_t* r70 = HeaderRecord(*o, 70, &capacity);
        // The first 6 bytes are the slot's id and length. Choices above 3 use the third block: 1
        // starts at byte 164, 3 at byte 464, and the latter needs a capacity of at least 614.
        const uint32_t at = 6 + 8 + 150 * std::min<uint32_t>(f, 3);
        if (r70 != nullptr && at + 150 <= capacity)
            std::memcpy(s->toneCurves5016, r70 + at, 150);
        else
            useDefault = true;
        // One curve without points rejects all three, so recorded and default curves are never
        // mixed.
        for (const qlDevT_ToneCurve12& c : s->toneCurves5016)
            useDefault = useDefault || c.count == 0;
    }
    if (useDefault)
        DefaultBlock(*o, 0x5016, s->toneCurves5016);
}

// v1011 is read before ApplyPreset, and v2004 and v2005 before Adjustment, because both helpers
// work on values already in the set. The set is not cleared here, so fields without an assignment,
// such as v1007, keep what the caller left in them.
int32_t FillAtCapture4(qlDevT_RAWObject* o, qlDevT_ParamSet* s)
{
    SetThumbnailSize(*o);
    s->whiteBalance = Record16(*o, 6, 0);
    s->whiteBalanceFallback = CameraWhiteBalance(*o);
    s->v2008 = RecordSigned16(*o, 10, 8);
    s->v200A = Record16(*o, 34, 4);
    s->v1011 = Record16(*o, 34, 20);
    ApplyPreset(*o, *s);
    s->v2004 = RecordSigned16(*o, 34, 26);
    s->v2005 = RecordSigned16(*o, 34, 24);
    Adjustment(*o, *s, 24, 26);
    CaptureCurves(o, s);
    return CommonTail(o, s);
}

// Here no preset is expanded and no curves are loaded: the colour space comes from record 57, and
// v1007 decides which pair of settings MonochromeCapture fills.
int32_t FillAtCapture56(qlDevT_RAWObject* o, qlDevT_ParamSet* s)
{
    SetThumbnailSize(*o);
    s->whiteBalance = Record16(*o, 6, 0);
    s->whiteBalanceFallback = CameraWhiteBalance(*o);
    s->v2008 = RecordSigned16(*o, 10, 8);
    s->v200A = RecordSigned16(*o, 10, 12);
    // Record value 1 gives colour space 1; every other value, 0 included, gives 2.
    s->colourSpace = Record16(*o, 57, 0) == 1 ? 1 : 2;
    s->v2004 = RecordSigned16(*o, 34, 26);
    s->v2005 = RecordSigned16(*o, 34, 24);
    s->v1007 = Record16(*o, 43, 0);
    MonochromeCapture(*o, *s, s->v1007 == 5);
    Adjustment(*o, *s, 24, 26);
    return CommonTail(o, s);
}

// The fields both forms carry; block selects the develop block's variants.
void FillImage(const qlDevT_RAWObject& o, const qlDevT_ParamSet& s, uint8_t* image, bool block, bool clickValid)
{
    PutSharedFields(image, s, block, clickValid);
    const bool family4 = o.family == 4;
    // With v1007 at 5 the develop block of families 5 and 6 carries 0 for v2015 and v2009. The
    // stored image keeps the real values, so they survive being written to record 71 and read
    // back.
    const bool mono = !family4 && block && s.v1007 == 5;
    Put(image, img::k2015, mono ? 0 : s.v2015);
    Put(image, img::k2009, mono ? 0 : s.v2009);
    if (!block)
        Put(image, img::k4015, s.v4015);
    if (family4) {
        Put(image, img::k1011, s.v1011);
        PutCurves(image, s);
    } else {
        Put(image, img::k1007, s.v1007);
        Put(image, img::k1019, s.v1019);
        Put(image, img::k1020, s.v1020);
    }
}

// Builds a fresh block from the set, lets the module work on it in place, then copies the
// coefficients from the block back into the set. The caller's set is therefore changed; GetValue4
// and ClickRule pass a copy for that reason.
int32_t Develop456(qlDevT_RAWObject* o, qlDevT_ParamSet* set, int32_t type, uint8_t format,
                   qlDevT_Dimension* region, qllStream* output)
{
    // Family 4 is developed for subGeneration 0 and 1; families 5 and 6 have no such limit here.
    if (o->family == 4 && o->subGeneration != 0 && o->subGeneration != 1)
        return kNotSupported;
    std::vector<uint8_t> block(kBlockSize);
    uint8_t* image = StartBlock(block.data());
    // The last argument is false just for type 7 with a click point set, the request ClickRule
    // makes to measure new coefficients.
    FillImage(*o, *set, image, true, !ClickRequested(*set, type));
    const qlcDevelopRequest request = RequestOf(*o, region);
    const int32_t result = CallModuleDevelop(*o, type, format, block.data(), output, &request);
    // The block ends with this function, so its results must be taken now. This happens whatever
    // the call returned, and SettleValidFlag then derives the valid flag from the white balance.
    TakeCoefficients(*set, image);
    SettleValidFlag(*set);
    return result;
}

// Prefers the settings stored in record 71 and falls back to the capture settings when there are
// none. The set is cleared first, which also gives the capture fills a clean start.
int32_t FillReflected456(qlDevT_RAWObject* o, qlDevT_ParamSet* s)
{
    if (s == nullptr)
        return kBadArgument;
    *s = qlDevT_ParamSet{};
    SetThumbnailSize(*o);
    std::vector<uint8_t> buffer(img::kSize);
    uint8_t* image = buffer.data();
    // A length of 0 means that there is no stored image to read. A shorter image than img::kSize
    // is accepted, and the fields past its end read as 0 because StoredImage clears the buffer
    // first.
    if (StoredImage(*o, image) == 0)
        return o->family == 4 ? FillAtCapture4(o, s) : FillAtCapture56(o, s);
    RestoreClickRecord(*s, image);
    s->whiteBalance = Get(image, img::k1001);
    s->clickPoint = Get(image, img::k7002);
    s->colourTemperature = Get(image, img::k643003);
    s->v2004 = Get(image, img::k2004);
    s->v2005 = Get(image, img::k2005);
    s->v2008 = Get(image, img::k2008);
    s->colourSpace = Get(image, img::k100C);
    s->v2015 = Get(image, img::k2015);
    s->v2009 = Get(image, img::k2009);
    s->v200A = Get(image, img::k200A);
    s->v2006 = Get(image, img::k2006);
    // The last group of fields depends on the family and must match the branch in FillImage that
    // wrote it.
    if (o->family == 4) {
        s->v1011 = Get(image, img::k1011);
        RestoreCurves(*s, image);
    } else {
        s->v1007 = Get(image, img::k1007);
        s->v1019 = Get(image, img::k1019);
        s->v1020 = Get(image, img::k1020);
    }
    s->v400D = 0;
    s->adapterWord = 0;
    return kOk;
}

// Writes o->reflected, not o->edit, so edits have to be in the reflected set before this is
// called. The image is stored without the head that the develop block has.
int32_t WriteDevParam456(qlDevT_RAWObject* o, qllStream* rawFile)
{
    std::vector<uint8_t> image(img::kSize);
    FillImage(*o, o->reflected, image.data(), false, true);
    return StoreRecord71(rawFile, image.data(), img::kSize);
}

// Keeps 0x1011 and its three settings consistent: choosing a preset overwrites them, and changing
// one of them alone sets v1011 to 0.
int32_t Store4(qlDevT_RAWObject& o, qlDevT_ParamSet& e, uint32_t item, intptr_t value)
{
    const int32_t v = int32_t(value);
    switch (item) {
    case 0x1001: case 0x2004: case 0x2005: case 0x2006: case 0x2008: case 0x200A: case 0x400D: case 0x7002:
    case 0x643003:
        *ParamSlot(e, item) = v;
        return kOk;
    case 0x5016:
        // For this item the value is the address of a full block of curves, which the caller must
        // provide.
        std::memcpy(e.toneCurves5016, reinterpret_cast<const void*>(value), sizeof e.toneCurves5016);
        return kOk;
    case 0x2009: e.v2009 = v; e.v1011 = 0; return kOk;
    case 0x2015: e.v2015 = v; e.v1011 = 0; return kOk;
    case 0x100C: e.colourSpace = v; e.v1011 = 0; return kOk;
    case 0x1011:
        e.v1011 = v;
        // Value 5, for example, sets v2009 to -2, v2015 to 0 and the colour space to 1. Value 0 is
        // stored without touching the three settings.
        if (v >= 1 && v <= 7)
            ApplyPreset(o, e);
        return kOk;
    case 0x7018:
        StoreClickRecord16(e, reinterpret_cast<uint8_t*>(value));
        return kOk;
    default: return kNotSupported;
    }
}

// These settings are independent here, so each goes straight to its slot. Curves and click records
// are not accepted.
int32_t Store56(qlDevT_ParamSet& e, uint32_t item, intptr_t value)
{
    switch (item) {
    case 0x1001: case 0x1007: case 0x100C: case 0x1019: case 0x1020: case 0x2004: case 0x2005: case 0x2006:
    case 0x2008: case 0x2009: case 0x200A: case 0x2015: case 0x400D: case 0x7002: case 0x643003:
        *ParamSlot(e, item) = int32_t(value);
        return kOk;
    default: return kNotSupported;
    }
}

// Store4 runs first, as an argument, so ClickRule and the develop pass it may start already see
// the new value in o->edit.
int32_t SetValue4(qlDevT_RAWObject* o, uint32_t item, intptr_t value)
{
    return ClickRule(o, item, Store4(*o, o->edit, item, value), Develop456);
}

int32_t SetValue56(qlDevT_RAWObject* o, uint32_t item, intptr_t value)
{
    return ClickRule(o, item, Store56(o->edit, item, value), Develop456);
}

// The value is the address to write to: one 32-bit integer for plain items, the whole curve block
// for 0x5016 and 512 bytes for 0x7018.
int32_t GetValue4(qlDevT_RAWObject* o, qlDevT_ParamSet* s, uint32_t item, intptr_t value)
{
    switch (item) {
    case 0x1001: case 0x100C: case 0x1011: case 0x2004: case 0x2005: case 0x2006: case 0x2008: case 0x2009:
    case 0x200A: case 0x2015: case 0x400D: case 0x7002: case 0x643003:
        *reinterpret_cast<int32_t*>(value) = *ParamSlot(*s, item);
        return kOk;
    case 0x5016:
        std::memcpy(reinterpret_cast<void*>(value), s->toneCurves5016, sizeof s->toneCurves5016);
        return kOk;
    case 0x7018: {
        // Develop456 writes coefficients and the valid flag into the set it is given; the copy
        // keeps the caller's set unchanged.
        qlDevT_ParamSet copy = *s;
        int32_t result = Develop456(o, &copy, 8, 4, nullptr, nullptr);
        if (result != kOk)
            return result;
        auto* record = reinterpret_cast<uint8_t*>(value);
        std::memset(record, 0, 512);
        // The low 16 bits of each coefficient are stored big-endian in bytes 0 to 7, so
        // coefficient 3 takes bytes 6 and 7. The other 504 bytes stay 0.
        for (uint32_t c = 0; c < 4; ++c)
            qlStoreBE16(record + 2 * c, uint16_t(copy.clickWB.coefficient[c]));
        return kOk;
    }
    default: return kNotSupported;
    }
}

int32_t ValueHead4(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    switch (item) {
    case 0x1001:
    case 0x100C:
    case 0x1011: return ListValueHead(o, item, value);
    case 0x5016:
        // The address of the block, as the 32-bit value the callers of this line expect.
        *value = int32_t(uintptr_t(o->reflected.toneCurves5016));
        return kOk;
    case 0x7002: *value = o->reflected.clickPoint; return kOk;
    default: return kBadValue;
    }
}

int32_t ValueHead56(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    switch (item) {
    case 0x1001:
    case 0x1007:
    case 0x100C:
    case 0x1019:
    case 0x1020: return ListValueHead(o, item, value);
    case 0x7002: *value = o->reflected.clickPoint; return kOk;
    default: return kBadValue;
    }
}

// Skipping the value 0 takes a second step through the same list, and it is o->edit, not
// o->reflected, that decides whether to skip.
int32_t ValueNext4(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    if (item != 0x1001 && item != 0x100C && item != 0x1011)
        return kBadValue;
    int32_t status = ListValueNext(o, item, value);
    // The value 0 of 0x1011 (settings changed one by one) is offered only while it holds.
    if (status == kOk && item == 0x1011 && *value == 0 && o->edit.v1011 != 0)
        status = ListValueNext(o, item, value);
    return status;
}

int32_t ValueNext56(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    switch (item) {
    case 0x1001: case 0x1007: case 0x100C: case 0x1019: case 0x1020: return ListValueNext(o, item, value);
    default: return kBadValue;
    }
}

// The verdict is in *answer and the return value is kOk throughout. Block items are accepted by
// item alone, without a look at the value.
int32_t IsSupportValue4(qlDevT_RAWObject* o, uint32_t item, intptr_t value, uint32_t* answer)
{
    *answer = kAnswerUnsupported;
    if (item == 0x5016 || item == 0x7018)
        *answer = kAnswerSupported;
    else if ((item == 0x1001 || item == 0x100C || item == 0x1011) && InList(*o, item, int32_t(value)))
        *answer = item == 0x1011 && value == 0 && o->edit.v1011 != 0 ? kAnswerUnsupported : kAnswerSupported;
    return kOk;
}

int32_t IsSupportValue56(qlDevT_RAWObject* o, uint32_t item, intptr_t value, uint32_t* answer)
{
    *answer = kAnswerUnsupported;
    if (item == 0x5016) {
        *answer = kAnswerSupported;
    } else if ((item == 0x1001 || item == 0x1007 || item == 0x100C || item == 0x1019 || item == 0x1020) &&
               InList(*o, item, int32_t(value))) {
        // A listed value of 0x1019 or 0x1020 has no use while v1007 is not 5. It gets its own
        // answer, so a caller can tell it from a value that is not in the list.
        const bool inapplicable = (item == 0x1019 || item == 0x1020) && o->edit.v1007 != 5;
        *answer = inapplicable ? kAnswerNotApplicable : kAnswerSupported;
    }
    return kOk;
}

}  // namespace

extern const qlDevT_FamilyAdapter kFamily4Adapter = {
    FillAtCapture4, FillReflected456, Develop456, SetValue4, GetValue4, Compare, WriteDevParam456,
    IsSupportItem, ItemHead, ItemNext, ValueHead4, ValueNext4, IsSupportValue4, UnFocus, ReplaceStream, Dispose};
// The fill, develop and write-back functions shared with family 4 branch on o->family, so a change
// to them affects all three families.
extern const qlDevT_FamilyAdapter kFamily56Adapter = {
    FillAtCapture56, FillReflected456, Develop456, SetValue56, GetValueDirect, Compare, WriteDevParam456,
    IsSupportItem, ItemHead, ItemNext, ValueHead56, ValueNext56, IsSupportValue56, UnFocus, ReplaceStream, Dispose};

}  // namespace devlibb::fam
