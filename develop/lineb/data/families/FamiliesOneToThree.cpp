// Families 1 to 3: small fixed develop blocks and the short develop request. Families 1 and 3
// share one block form (a table of offsets per module); family 2 has its own block and keeps
// its settings in four header records of the RAW file.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "FamilyCore.h"
#include "LbEmbedded.h"
#include "LbParamApi.h"
#include "LbParamTables.h"
#include "LbStatus.h"
#include "LooksetByteOrder.h"

namespace devlibb::fam {
namespace {

// Marks a field that a layout does not have. Put16 and Put32 skip it, so FillSmallBlock needs no
// test per module. It lies far beyond the largest block of 290 bytes.
constexpr uint32_t kNone = 0xFFFF;

// The block of rawmodT10, rawmodT31 and rawmodT32: 16-bit fields, 32-bit click point and
// coefficients.
struct SmallBlockLayout {
    // Number of bytes FillSmallBlock clears. It must not exceed the local buffer in DevelopSmall.
    uint32_t size;
    // Byte offsets into the block, with kNone for a field the module does not take.
    uint32_t v400D, v2008, v2009, v200A, v2015, colourSpaceLess1, reserved, v2006;
    uint32_t whiteBalance, clickFlag, clickX, clickY, one1, one2;
    uint32_t coefficients;  // four 32-bit words
    uint32_t temperature;   // 32-bit
    // When true, the temperature is sent whole along with valid coefficients and read back after
    // the call. When false, its low 16 bits are sent each time and nothing is read back.
    bool temperatureOnlyWhenValid;
    // The module takes 3 where the set holds 2; other values pass unchanged.
    bool twoSentAsThree;  // 0x200A
};

constexpr SmallBlockLayout kT10{284, 6, 8, 10, 12, kNone, kNone, 14, kNone, 40, 42, 44, 48, 52, 56, 58, 92, true, false};
// There is no temperature here, so the false flag matters: TakeSmallBlock does not test for kNone
// and would otherwise load from far outside the block.
constexpr SmallBlockLayout kT31{288, 6, 8, 10, 12, 14, kNone, 16, 18, 44, 46, 48, 52, 56, 60, 62, kNone, false, true};
// The colour space field at 16 moves the fields after it two bytes on from their places in kT31,
// for example the white balance from 44 to 46.
constexpr SmallBlockLayout kT32{290, 6, 8, 10, 12, 14, 16, 18, 20, 46, 48, 50, 54, 58, 62, 64, 98, false, false};

// Keeps the low 16 bits in host order, so -2 is stored as 0xFFFE.
void Put16(uint8_t* block, uint32_t at, int32_t value)
{
    if (at != kNone)
        qlStoreHost16(block + at, uint16_t(value));
}
void Put32(uint8_t* block, uint32_t at, int32_t value)
{
    if (at != kNone)
        qlStoreHost32(block + at, uint32_t(value));
}

// For family 3 anything but subGeneration 1 gets kT32. DevelopSmall refuses values other than 1
// and 2 before asking.
const SmallBlockLayout& LayoutOf(const qlDevT_RAWObject& o)
{
    if (o.family == 1)
        return kT10;
    return o.subGeneration == 1 ? kT31 : kT32;
}

// Clears the block, writes the plain settings, then describes the white balance in one of three
// ways: valid coefficients come first, then a click point when the white balance is -1, otherwise
// the white balance number alone.
void FillSmallBlock(const SmallBlockLayout& l, const qlDevT_ParamSet& s, uint8_t* block)
{
    std::memset(block, 0, l.size);
    Put16(block, 2, 1);
    Put16(block, l.v400D, s.v400D);
    Put16(block, l.v2008, s.v2008);
    Put16(block, l.v2009, s.v2009);
    Put16(block, l.v200A, l.twoSentAsThree && s.v200A == 2 ? 3 : s.v200A);
    Put16(block, l.v2015, s.v2015);
    // The set counts colour spaces from 1 and the block from 0, so 1 is sent as 0 and 2 as 1.
    Put16(block, l.colourSpaceLess1, s.colourSpace - 1);
    Put16(block, l.reserved, s.adapterWord);
    Put16(block, l.v2006, s.v2006);
    Put16(block, l.whiteBalance, BlockWhiteBalance(s));
    if (s.clickWB.valid == 1) {
        Put16(block, l.one1, 1);
        Put16(block, l.one2, 1);
        for (uint32_t c = 0; c < 4; ++c)
            Put32(block, l.coefficients + 4 * c, s.clickWB.coefficient[c]);
        if (l.temperatureOnlyWhenValid)
            Put32(block, l.temperature, s.colourTemperature);
    } else if (s.whiteBalance == -1) {
        Put16(block, l.clickFlag, 1);
        // The click point packs x in the high half and y in the low half: 0x01F4012C is x 500, y
        // 300. The unsigned cast keeps the shift from spreading a set top bit.
        Put32(block, l.clickX, int32_t(uint32_t(s.clickPoint) >> 16));
        Put32(block, l.clickY, s.clickPoint & 0xFFFF);
    }
    // The masked temperature goes out whether or not coefficients are valid; for kT31 the kNone
    // offset turns this into nothing.
    if (!l.temperatureOnlyWhenValid)
        Put32(block, l.temperature, s.colourTemperature & 0xFFFF);
}

// Copies back what the module left in the block. The offsets are used without a kNone test, so
// every layout needs real coefficients, and a real temperature offset wherever
// temperatureOnlyWhenValid is true.
void TakeSmallBlock(const SmallBlockLayout& l, qlDevT_ParamSet& s, const uint8_t* block)
{
    for (uint32_t c = 0; c < 4; ++c)
        s.clickWB.coefficient[c] = int32_t(qlLoadHost32(block + l.coefficients + 4 * c));
    if (l.temperatureOnlyWhenValid)
        s.colourTemperature = int32_t(qlLoadHost32(block + l.temperature));
}

// Families 1 and 3.
int32_t DevelopSmall(qlDevT_RAWObject* o, qlDevT_ParamSet* set, int32_t type, uint8_t format,
                     qlDevT_Dimension* region, qllStream* output)
{
    int32_t mode = 0;
    // Translating the type first means that an unknown one fails before the set is changed.
    if (!DevelopMode(type, &mode))
        return kBadValue;
    if (o->family == 3 && o->subGeneration != 1 && o->subGeneration != 2)
        return kNotSupported;
    // A thumbnail of unchanged settings is the camera's own embedded image.
    if (o->family == 3 && (type == 1 || type == 3) && Compare(o, set, &o->atCapture, 0) == 1)
        return qlWriteEmbeddedImageScaled(o, output, format, 160, 120);
    // Clearing the flag stops FillSmallBlock from sending the old coefficients; with white balance
    // -1 it then sends the click point for a new measurement.
    if (ClickRequested(*set, type))
        set->clickWB.valid = 0;
    const SmallBlockLayout& layout = LayoutOf(*o);
    // Sized for kT32, the largest layout. A longer layout needs a longer buffer.
    uint8_t block[290];
    FillSmallBlock(layout, *set, block);
    const qlDevT_ShortRequest request = MakeShortRequest(*o, region);
    const int32_t result = CallModuleDevelop(*o, mode, format, block, output, &request);
    SettleValidFlag(*set);
    // The module works on the block in place, so its results are copied out before the buffer
    // goes. This is done whatever the call returned.
    TakeSmallBlock(layout, *set, block);
    return result;
}

// Family 2 block (186 bytes, 16-bit fields).
constexpr uint32_t kFamily2BlockSize = 186;

// Follows the same choice as FillSmallBlock, coefficients before click point, but with fixed
// offsets and 16-bit coefficients.
void FillFamily2Block(const qlDevT_ParamSet& s, uint8_t* b)
{
    std::memset(b, 0, kFamily2BlockSize);
    qlStoreHost16(b + 2, 1);
    qlStoreHost16(b + 6, uint16_t(s.v400D));
    qlStoreHost16(b + 8, uint16_t(s.v200A));
    qlStoreHost16(b + 10, uint16_t(s.v2012));
    qlStoreHost16(b + 12, uint16_t(s.adapterWord));
    qlStoreHost16(b + 16, uint16_t(BlockWhiteBalance(s)));
    if (s.clickWB.valid == 1) {
        qlStoreHost16(b + 14, 1);
        qlStoreHost16(b + 24, uint16_t(s.clickWB.coefficient[0]));
        qlStoreHost16(b + 26, uint16_t(s.clickWB.coefficient[1]));
        // The block has room for three coefficients. Index 1 also stands for index 2, which is why
        // 3 follows 1 here and why the readers fill both from one word.
        qlStoreHost16(b + 28, uint16_t(s.clickWB.coefficient[3]));
        // GetValue2 and WriteDevParam2 send the same three words with the coefficients, so the
        // three places must agree.
        qlStoreHost16(b + 48, 512);
        qlStoreHost16(b + 50, 512);
        qlStoreHost16(b + 52, 512);
    } else if (s.whiteBalance == -1) {
        qlStoreHost16(b + 18, 1);
        qlStoreHost16(b + 20, uint16_t(uint32_t(s.clickPoint) >> 16));
        qlStoreHost16(b + 22, uint16_t(s.clickPoint));
    }
    qlStoreHost16(b + 72, uint16_t(s.colourTemperature));
    // The curves must fit in the 96 bytes from 76 to 171, because v2006 follows at 172.
    std::memcpy(b + 76, s.toneCurves5013, sizeof s.toneCurves5013);
    qlStoreHost16(b + 172, uint16_t(s.v2006));
    qlStoreHost16(b + 174, uint16_t(s.v1011));
}

// Runs the same sequence as DevelopSmall on the family 2 block: translate the type, drop old
// coefficients for a click request, call the module, then read the coefficients back.
int32_t DevelopFamily2(qlDevT_RAWObject* o, qlDevT_ParamSet* set, int32_t type, uint8_t format,
                       qlDevT_Dimension* region, qllStream* output)
{
    int32_t mode = 0;
    if (!DevelopMode(type, &mode))
        return kBadValue;
    if (ClickRequested(*set, type))
        set->clickWB.valid = 0;
    uint8_t block[kFamily2BlockSize];
    FillFamily2Block(*set, block);
    const qlDevT_ShortRequest request = MakeShortRequest(*o, region);
    const int32_t result = CallModuleDevelop(*o, mode, format, block, output, &request);
    SettleValidFlag(*set);
    set->clickWB.coefficient[0] = qlLoadHost16(block + 24);
    set->clickWB.coefficient[1] = qlLoadHost16(block + 26);
    // Index 2 repeats the word of index 1, since the block holds a single value for both.
    set->clickWB.coefficient[2] = qlLoadHost16(block + 26);
    set->clickWB.coefficient[3] = qlLoadHost16(block + 28);
    return result;
}

// On failure the temperature in the set is left as it was.
int32_t TemperatureDefault(qlDevT_RAWObject* o, qlDevT_ParamSet* set)
{
    int32_t value = 0;
    int32_t status = DefaultValue(*o, 0x643003, &value);
    if (status == kOk)
        set->colourTemperature = value;
    return status;
}

// Starts from a cleared set and takes the white balance from record 6 and the other settings from
// record 10. The colour space is fixed at 1.
int32_t FillAtCapture1(qlDevT_RAWObject* o, qlDevT_ParamSet* s)
{
    *s = qlDevT_ParamSet{};
    SetThumbnailSize(*o);
    s->whiteBalance = Record16(*o, 6, 0);
    s->whiteBalanceFallback = CameraWhiteBalance(*o);
    s->v2008 = RecordSigned16(*o, 10, 8);
    s->v2009 = RecordSigned16(*o, 10, 10);
    s->v200A = RecordSigned16(*o, 10, 12);
    s->colourSpace = 1;
    s->clickPoint = kParamEnd;
    return kOk;
}

// Reads its settings from record 34 rather than from records 6 and 10. If the default temperature
// fails, it returns before the click point and colour space are set.
int32_t FillAtCapture2(qlDevT_RAWObject* o, qlDevT_ParamSet* s)
{
    *s = qlDevT_ParamSet{};
    SetThumbnailSize(*o);
    s->v1011 = Record16(*o, 34, 20);
    s->whiteBalance = Record16(*o, 34, 16);
    s->whiteBalanceFallback = CameraWhiteBalance(*o);
    s->v200A = Record16(*o, 34, 4);
    s->v2012 = Record16(*o, 34, 6);
    s->v2006 = RecordSigned16(*o, 34, 22);
    int32_t status = TemperatureDefault(o, s);
    if (status != kOk)
        return status;
    // A recorded temperature of 0 counts as absent, so the default stays.
    if (s->whiteBalance == 9 && Record16(*o, 34, 18) != 0)
        s->colourTemperature = Record16(*o, 34, 18);
    s->clickPoint = kParamEnd;
    // The colour space follows from v1011: 4 gives 2 and the rest give 1. FillReflected2 and
    // Store2 repeat this rule and must change with it.
    s->colourSpace = s->v1011 == 4 ? 2 : 1;
    return kOk;
}

int32_t FillAtCapture3(qlDevT_RAWObject* o, qlDevT_ParamSet* s)
{
    // This changes the object itself, not just the set: subGeneration 1 gets a fixed full view of
    // 3072 by 2048.
    if (o->subGeneration == 1) {
        o->fullView.view.width = 3072;
        o->fullView.storedWidth = 3072;
        o->fullView.view.height = 2048;
        o->fullView.storedHeight = 2048;
    }
    *s = qlDevT_ParamSet{};
    SetThumbnailSize(*o);
    s->whiteBalance = Record16(*o, 6, 0);
    s->whiteBalanceFallback = CameraWhiteBalance(*o);
    s->v2008 = RecordSigned16(*o, 10, 8);
    s->v2009 = RecordSigned16(*o, 10, 10);
    s->v200A = RecordSigned16(*o, 10, 12);
    s->v2015 = RecordSigned16(*o, 44, 0);
    s->colourSpace = 1;
    // The presence tests keep colour space 1 and temperature 5200 when records 133 and 132 are not
    // in the file. Record 132 counts only for white balance 9.
    if (o->subGeneration == 2) {
        s->colourTemperature = 5200;
        if (RecordPresent(*o, 133))
            s->colourSpace = Record16(*o, 133, 0);
        if (RecordPresent(*o, 132) && s->whiteBalance == 9)
            s->colourTemperature = Record16(*o, 132, 0);
    }
    s->clickPoint = kParamEnd;
    return kOk;
}

// A 16-bit record value where 255 means "not set".
uint16_t Edited(const qlDevT_RAWObject& o, uint32_t offset40, uint32_t offset34, uint16_t unset)
{
    // The marker is the unset argument: FillReflected2 passes 0 for v1011 and 255 for the others.
    // If record 40 holds the marker, the capture value from record 34 is used instead.
    uint16_t v = Record16(o, 40, offset40);
    return v == unset ? Record16(o, 34, offset34) : v;
}

// Fills the capture settings, then lays the saved ones from records 40 to 42 over them if record
// 39 says there are any. A failure of the capture fill does not stop this; its status is returned
// at the end.
int32_t FillReflected2(qlDevT_RAWObject* o, qlDevT_ParamSet* s)
{
    if (s == nullptr)
        return kBadArgument;
    int32_t status = FillAtCapture2(o, s);
    // WriteDevParam2 sets this word to 1 when it saves settings.
    if (Record16(*o, 39, 2) != 0) {
        int16_t wb = int16_t(Edited(*o, 16, 16, 255));
        // Turns the stored forms of a click white balance back into -1. WriteDevParam2 writes
        // 0x8000 for it, which meets the second test, while a stored 0xFFFE (-2) meets neither and
        // comes back as -2.
        if ((wb & 0xFF) == 0xFF || (wb & 0x8F00) == 0x8000)
            wb = -1;
        s->whiteBalance = wb;
        s->colourTemperature = Record16(*o, 40, 18);
        s->v1011 = Edited(*o, 20, 20, 0);
        s->colourSpace = s->v1011 == 4 ? 2 : 1;
        s->v200A = Edited(*o, 4, 4, 255);
        s->v2012 = Edited(*o, 6, 6, 255);
        s->v2006 = RecordSigned16(*o, 40, 22);
        s->clickWB.coefficient[0] = Record16(*o, 42, 0);
        s->clickWB.coefficient[1] = Record16(*o, 42, 2);
        s->clickWB.coefficient[2] = Record16(*o, 42, 2);
        s->clickWB.coefficient[3] = Record16(*o, 42, 4);
        // Needs the white balance assigned above, since the flag is derived from it.
        SettleValidFlag(*s);
        for (uint32_t i = 0; i < 24; ++i)
            s->toneCurves5013[i] = Record16(*o, 41, 2 * i);
    }
    // Set again because FillAtCapture2 may have returned before reaching its own assignment.
    s->clickPoint = kParamEnd;
    return status;
}

// Items outside this short list are refused with kNotSupported and leave the edit set as it is.
int32_t Store1(qlDevT_ParamSet& e, uint32_t item, intptr_t value)
{
    switch (item) {
    case 0x1001: case 0x2008: case 0x2009: case 0x200A: case 0x400D: case 0x7002:
        *ParamSlot(e, item) = int32_t(value);
        return kOk;
    default: return kNotSupported;
    }
}

int32_t Store2(qlDevT_ParamSet& e, uint32_t item, intptr_t value)
{
    switch (item) {
    case 0x1001: case 0x2006: case 0x200A: case 0x2012: case 0x400D: case 0x7002: case 0x643003:
        *ParamSlot(e, item) = int32_t(value);
        return kOk;
    case 0x1011:
        e.v1011 = int32_t(value);
        // Keeps the colour space in step with the preset, by the same rule as FillAtCapture2.
        e.colourSpace = value == 4 ? 2 : 1;
        return kOk;
    case 0x5013:
        std::memcpy(e.toneCurves5013, reinterpret_cast<const void*>(value), sizeof e.toneCurves5013);
        return kOk;
    case 0x7018: {
        auto* record = reinterpret_cast<uint8_t*>(value);
        // The caller's record is converted in place, so it must be writable and is changed by the
        // call. The host-order loads below depend on this step.
        BigEndianWords32(record, 12);
        e.clickWB.coefficient[0] = int32_t(qlLoadHost32(record));
        e.clickWB.coefficient[1] = int32_t(qlLoadHost32(record + 4));
        // The record holds three values; the middle one serves indexes 1 and 2.
        e.clickWB.coefficient[2] = int32_t(qlLoadHost32(record + 4));
        e.clickWB.coefficient[3] = int32_t(qlLoadHost32(record + 8));
        e.clickWB.valid = 1;
        return kOk;
    }
    default: return kNotSupported;
    }
}

// Takes 0x100C and 0x643003 for subGeneration 2 alone. That matches the layouts: kT32 has fields
// for them, while kT31 has neither.
int32_t Store3(const qlDevT_RAWObject& o, qlDevT_ParamSet& e, uint32_t item, intptr_t value)
{
    switch (item) {
    case 0x1001: case 0x2006: case 0x2008: case 0x2009: case 0x200A: case 0x2015: case 0x400D: case 0x7002:
        *ParamSlot(e, item) = int32_t(value);
        return kOk;
    case 0x100C:
        if (o.subGeneration != 2)
            return kNotSupported;
        e.colourSpace = int32_t(value);
        return kOk;
    case 0x643003:
        if (o.subGeneration != 2)
            return kNotSupported;
        e.colourTemperature = int32_t(value);
        return kOk;
    default: return kNotSupported;
    }
}

// Store1 is evaluated before ClickRule is entered, so the rule works on the edit set with the new
// value already in it.
int32_t SetValue1(qlDevT_RAWObject* o, uint32_t item, intptr_t value)
{
    return ClickRule(o, item, Store1(o->edit, item, value), DevelopSmall);
}
int32_t SetValue2(qlDevT_RAWObject* o, uint32_t item, intptr_t value)
{
    return ClickRule(o, item, Store2(o->edit, item, value), DevelopFamily2);
}
int32_t SetValue3(qlDevT_RAWObject* o, uint32_t item, intptr_t value)
{
    return ClickRule(o, item, Store3(*o, o->edit, item, value), DevelopSmall);
}

// Answers 0x7018 from the coefficients already in the set, without the develop pass that GetValue4
// makes, so it does not need the object.
int32_t GetValue2(qlDevT_RAWObject*, qlDevT_ParamSet* s, uint32_t item, intptr_t value)
{
    if (item == 0x5013) {
        std::memcpy(reinterpret_cast<void*>(value), s->toneCurves5013, sizeof s->toneCurves5013);
        return kOk;
    }
    if (item == 0x7018) {
        auto* record = reinterpret_cast<uint8_t*>(value);
        // The caller must provide 512 bytes. Coefficients 0, 1 and 3 take the first 12 bytes, and
        // the loop below fills bytes 48 to 59.
        std::memset(record, 0, 512);
        qlStoreBE32(record, uint32_t(s->clickWB.coefficient[0]));
        qlStoreBE32(record + 4, uint32_t(s->clickWB.coefficient[1]));
        qlStoreBE32(record + 8, uint32_t(s->clickWB.coefficient[3]));
        for (uint32_t w = 12; w <= 14; ++w)
            qlStoreBE32(record + 4 * w, 512);
        return kOk;
    }
    switch (item) {
    case 0x1001: case 0x100C: case 0x1011: case 0x2006: case 0x200A: case 0x2012: case 0x400D: case 0x7002:
    case 0x643003:
        *reinterpret_cast<int32_t*>(value) = *ParamSlot(*s, item);
        return kOk;
    default:
        return kBadValue;
    }
}

// The click point is answered from the reflected set, not from the edit set.
int32_t ValueHead1(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    if (item == 0x7002) {
        *value = o->reflected.clickPoint;
        return kOk;
    }
    if (item == 0x1001)
        return ListValueHead(o, item, value);
    return kNotSupported;
}

int32_t ValueHead2(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    switch (item) {
    case 0x1001:
    case 0x1011: return ListValueHead(o, item, value);
    case 0x5013:
        // Here value points to room for the whole curve block, not for a single integer. The
        // curves come from the edit set, whereas 0x7002 below reads the reflected one.
        std::memcpy(value, o->edit.toneCurves5013, sizeof o->edit.toneCurves5013);
        return kOk;
    case 0x7002: *value = o->reflected.clickPoint; return kOk;
    default: return kBadValue;
    }
}

// Unlike families 1 and 2, this family does not answer 0x7002 here.
int32_t ValueHead3(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    if (item == 0x1001 || item == 0x100C)
        return ListValueHead(o, item, value);
    return kNotSupported;
}

int32_t IsSupportValue1(qlDevT_RAWObject* o, uint32_t item, intptr_t value, uint32_t* answer)
{
    *answer = item == 0x1001 && InList(*o, item, int32_t(value)) ? kAnswerSupported : kAnswerUnsupported;
    return kOk;
}

// The two block items are accepted whatever the value; the others must be in the value list.
int32_t IsSupportValue2(qlDevT_RAWObject* o, uint32_t item, intptr_t value, uint32_t* answer)
{
    if (item == 0x5013 || item == 0x7018)
        *answer = kAnswerSupported;
    else
        *answer = (item == 0x1001 || item == 0x1011) && InList(*o, item, int32_t(value)) ? kAnswerSupported
                                                                                          : kAnswerUnsupported;
    return kOk;
}

int32_t IsSupportValue3(qlDevT_RAWObject* o, uint32_t item, intptr_t value, uint32_t* answer)
{
    // Colour space values are offered for subGeneration 2 alone, the same condition Store3
    // applies.
    bool listed = item == 0x1001 || (item == 0x100C && o->subGeneration == 2);
    *answer = listed && InList(*o, item, int32_t(value)) ? kAnswerSupported : kAnswerUnsupported;
    return kOk;
}

// Family 2's write-back: records 41, 42, 40 and 39, each starting as its slot's copy.
int32_t WriteDevParam2(qlDevT_RAWObject* o, qllStream* rawFile)
{
    // size counts the 6-byte head, and at is the sum of the sizes before it: 0, 10, 44, 146. The
    // last record ends at 208, inside the area. The fixed offsets further down repeat these
    // places, so they must change together.
    struct Place { uint16_t id; uint32_t size; uint32_t at; };
    const Place places[] = {{39, 10, 0}, {40, 34, 10}, {41, 102, 44}, {42, 62, 146}};
    uint8_t area[242] = {};
    for (const Place& p : places) {
        uint32_t capacity = 0;
        // Starting from the existing slot keeps the bytes that are not set below; a record missing
        // from the file starts as zeros. The minimum keeps a longer slot from running into its
        // neighbour.
        if (const uint8_t* slot = HeaderRecord(*o, p.id, &capacity))
            std::memcpy(area + p.at, slot, std::min(capacity, p.size));
        // Written after the copy so that id and length hold even if the slot was missing. The
        // length leaves out the head: record 40 gets 34 - 6 = 28.
        qlStoreHost16(area + p.at, p.id);
        qlStoreHost32(area + p.at + 2, p.size - 6);
    }
    qlDevT_ParamSet& s = o->reflected;
    // Fills in the temperature recorded at capture. s refers to o->reflected, so the object keeps
    // this value after the call.
    if (s.colourTemperature == 0)
        s.colourTemperature = Record16(*o, 34, 18);
    uint8_t* r41 = area + 44 + 6;
    std::memcpy(r41, s.toneCurves5013, sizeof s.toneCurves5013);
    uint8_t* r42 = area + 146 + 6;
    qlStoreHost16(r42, uint16_t(s.clickWB.coefficient[0]));
    qlStoreHost16(r42 + 2, uint16_t(s.clickWB.coefficient[1]));
    qlStoreHost16(r42 + 4, uint16_t(s.clickWB.coefficient[3]));
    for (uint32_t at : {24u, 26u, 28u})
        qlStoreHost16(r42 + at, 512);
    uint8_t* r40 = area + 10 + 6;
    // Record 40 starts as the capture settings of record 34, which replace the slot's copy. This
    // must come before the stores below, or it would undo them.
    if (const uint8_t* r34 = HeaderRecord(*o, 34))
        std::memcpy(r40, r34 + 6, 28);
    qlStoreHost16(r40 + 2, 2);
    qlStoreHost16(r40 + 4, uint16_t(s.v200A));
    qlStoreHost16(r40 + 6, uint16_t(s.v2012));
    // -1 is stored as 0x8000, the form that FillReflected2 turns back into -1.
    qlStoreHost16(r40 + 16, s.whiteBalance == -1 ? 0x8000 : uint16_t(s.whiteBalance));
    qlStoreHost16(r40 + 18, uint16_t(s.colourTemperature));
    qlStoreHost16(r40 + 20, uint16_t(s.v1011));
    qlStoreHost16(r40 + 22, uint16_t(s.v2006));
    // Marks the settings as saved. Without it FillReflected2 would ignore records 40 to 42.
    qlStoreHost16(area + 6 + 2, 1);
    const uint8_t* list[] = {area + 44, area + 146, area + 10, area};
    return ReplaceProperties(rawFile, list, 4);
}

// Stands in the adapters of families 1 and 3, which have no records to save settings in.
int32_t NoWriteBack(qlDevT_RAWObject*, qllStream*) { return kNotSupported; }

}  // namespace

// With no write-back there is nothing saved to read, so the reflected set is a copy of the capture
// set.
extern const qlDevT_FamilyAdapter kFamily1Adapter = {
    FillAtCapture1, FillReflectedCopy, DevelopSmall, SetValue1, GetValueDirect, Compare, NoWriteBack,
    IsSupportItem, ItemHead, ItemNext, ValueHead1, ListValueNext, IsSupportValue1, UnFocus, ReplaceStream, Dispose};
extern const qlDevT_FamilyAdapter kFamily2Adapter = {
    FillAtCapture2, FillReflected2, DevelopFamily2, SetValue2, GetValue2, Compare, WriteDevParam2,
    IsSupportItem, ItemHead, ItemNext, ValueHead2, ListValueNext, IsSupportValue2, UnFocus, ReplaceStream, Dispose};
extern const qlDevT_FamilyAdapter kFamily3Adapter = {
    FillAtCapture3, FillReflectedCopy, DevelopSmall, SetValue3, GetValueDirect, Compare, NoWriteBack,
    IsSupportItem, ItemHead, ItemNext, ValueHead3, ListValueNext, IsSupportValue3, UnFocus, ReplaceStream, Dispose};

}  // namespace devlibb::fam
