// Family 7: the newest cameras of the second line and their Lookset styles. Beyond the image
// families' items it keeps the style id (0x1022), a memory of six adjustment items per style,
// the camera's user styles and the style tables that go to the module with every develop.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "DevelopImage.h"
#include "FamilyCore.h"
#include "LbParamTables.h"
#include "LbStatus.h"
#include "LooksetByteOrder.h"
#include "LooksetTablePrep.h"
#include "StyleBlocks.h"
#include "ids/qlIdRegistry.h"

namespace devlibb::fam {
namespace {

// Columns follow SaveRow's order: 0x2008, 0x200A, 0x2015, 0x2009, 0x1019, 0x1020. The row index is
// style - 129, so the last row belongs to 134, the monochrome style, where the last two columns
// apply instead of 0x2015 and 0x2009.
constexpr int32_t kStyleRows[6][6] = {
    {0, 3, 0, 0, 0xFFFF, 0xFFFF}, {0, 2, 0, 0, 0xFFFF, 0xFFFF}, {0, 4, 0, 0, 0xFFFF, 0xFFFF},
    {0, 0, 0, 0, 0xFFFF, 0xFFFF}, {0, 0, 0, 0, 0xFFFF, 0xFFFF}, {0, 3, 0x7FFFF, 0x7FFFF, 0, 0},
};
// Given to a user style whose base preset is one of 129 to 134, on the models that carry camera
// tables; the numbers equal the row of style 129.
constexpr int32_t kUserRowFromPreset[6] = {0, 3, 0, 0, 0xFFFF, 0xFFFF};

bool CameraTablesModel(uint32_t model)
{
    return model == 0x80000213u || model == 0x80000232u || model == 0x80000234u || model == 0x80000236u;
}

// Row of the style parameter table: 0 to 5 for styles 129 to 134, 6 to 8 for 65 to 67.
int StyleRow(int32_t style)
{
    if (style >= 129 && style <= 134)
        return style - 129;
    if (style >= 65 && style <= 67)
        return 6 + style - 65;
    // -1 means the style has no memory row. Callers test for row >= 0, so -2 or an unknown id
    // neither saves nor loads anything.
    return -1;
}

// The table is flat, six words to a row, and the index is not checked here: pass only 0 to 8, with
// StyleRow's -1 already ruled out.
int32_t* Row(qlDevT_ParamSet& s, int row) { return s.styleParamTable + 6 * row; }

// This column order is shared by LoadRow, kStyleRows and CameraPresetRows, and the table is also
// stored in the file image, so a change here has to be made in all of them.
void SaveRow(qlDevT_ParamSet& s, int row)
{
    int32_t* r = Row(s, row);
    r[0] = s.v2008; r[1] = s.v200A; r[2] = s.v2015; r[3] = s.v2009; r[4] = s.v1019; r[5] = s.v1020;
}

void LoadRow(qlDevT_ParamSet& s, int row)
{
    const int32_t* r = Row(s, row);
    s.v2008 = r[0]; s.v200A = r[1]; s.v2015 = r[2]; s.v2009 = r[3]; s.v1019 = r[4]; s.v1020 = r[5];
}

// userStyleWords holds two runs of three: the selected ids at 0 to 2 and the base presets at 3 to
// 5, with u from 0 to 2 for styles 65 to 67.
int32_t& UserSetSelected(qlDevT_ParamSet& s, int u) { return s.userStyleWords[u]; }
int32_t& BasePreset(qlDevT_ParamSet& s, int u) { return s.userStyleWords[3 + u]; }

// A block shorter than its layout counts as absent, so callers need only a null test before
// reading at fixed offsets.
const uint8_t* Block(const qlDevT_RAWObject& o, size_t needed)
{
    return o.cameraStyleBlock != nullptr && o.cameraStyleBlockBytes >= needed ? o.cameraStyleBlock : nullptr;
}

// Sub-generations 0 and 1 use the first layout, 2 to 4 the second and 5 upwards the third.
// qlConvertCameraStyleBlock splits them the same way, and the two must stay in step.
size_t LayoutBytes(int32_t subGeneration)
{
    return subGeneration <= 1 ? kStyleBlockV1Size : subGeneration <= 4 ? kStyleBlockV2Size : kStyleBlockV3Size;
}

const uint8_t* StyleBlockOf(const qlDevT_RAWObject& o) { return Block(o, LayoutBytes(o.subGeneration)); }

// First layout: the user-set selected id of entry u and the PC-set id of style record u.
uint16_t V1SelectedId(const uint8_t* b, int u) { return StyleBlock16(b, styleblock::kV1SelectedIds + 12 * size_t(u) + 8); }
uint16_t V1BasePreset(const uint8_t* b, int u)
{
    return StyleBlock16(b, styleblock::kV1UserEntry + styleblock::kV1UserEntrySize * size_t(u) + 8);
}
bool V1Present(const uint8_t* b, int u)
{
    return StyleBlock16(b, styleblock::kV1UserEntry + styleblock::kV1UserEntrySize * size_t(u) + styleblock::kV1UserPresent) != 0;
}

// Record 68's data (behind its 6-byte head) at an offset, length bytes; null when it is short.
const uint8_t* Record68(const qlDevT_RAWObject& o, uint32_t offset, uint32_t length)
{
    if (o.record68 == nullptr)
        return nullptr;
    uint32_t capacity = 0;
    // The capacity is copied bytewise because it sits at offset 2 of the head, which need not be
    // aligned for a 32-bit read.
    std::memcpy(&capacity, o.record68 + 2, 4);
    // The sum is made in 64 bits, so a large offset cannot wrap round and pass the test.
    return uint64_t(offset) + length <= capacity ? o.record68 + 6 + offset : nullptr;
}

// The camera's Angel register block of a user style, for the four models that carry them.
void CameraAngelBlock(const qlDevT_RAWObject& o, qlDevT_ParamSet& s, int32_t style)
{
    if (o.subGeneration > 1 || style < 65 || style > 67 || !CameraTablesModel(o.modelId))
        return;
    // The blocks lie one after another behind a 4-byte start: style 66 begins at 4 + 1460 = 1464.
    // When the record is missing or too short, secondArea keeps what it held.
    if (const uint8_t* from = Record68(o, 4 + 1460 * uint32_t(style - 65), 1460)) {
        std::memcpy(s.secondArea, from, sizeof s.secondArea);
        qlSwapEach16(s.secondArea, sizeof s.secondArea);
    }
}

void CameraPresetRows(const qlDevT_RAWObject& o, qlDevT_ParamSet& s)
{
    uint32_t offset = o.modelId == 0x80000234u ? 21692 : o.modelId == 0x80000236u ? 21874 : 21636;
    // Six rows of six 16-bit words make 72 bytes. If they are not all there, the rows already
    // copied from kStyleRows stay in force.
    const uint8_t* words = Record68(o, offset, 72);
    if (words == nullptr)
        return;
    for (int r = 0; r < 6; ++r) {
        // The camera's word order is not the table's: its words 1, 2 and 3 go to columns 3, 2 and
        // 1. The first three words are signed and the rest are not, so a stored 0xFFFF becomes -1
        // in column 0 but 65535 in column 4.
        auto w = [&](int j) { return qlLoadHost16(words + 2 * (6 * r + j)); };
        int32_t* row = Row(s, r);
        row[0] = int16_t(w(0));
        row[3] = int16_t(w(1));
        row[2] = int16_t(w(2));
        row[1] = w(3);
        row[4] = w(4);
        row[5] = w(5);
    }
}

// The slot is written only on success; on failure it keeps its earlier value and the caller gets
// the status.
int32_t Default(qlDevT_RAWObject* o, uint32_t item, int32_t* slot)
{
    int32_t value = 0;
    int32_t status = DefaultValue(*o, item, &value);
    if (status == kOk)
        *slot = value;
    return status;
}

int32_t FillAtCapture7(qlDevT_RAWObject* o, qlDevT_ParamSet* s)
{
    const int32_t sub = o->subGeneration;
    SetThumbnailSize(*o);
    s->whiteBalance = Record16(*o, 6, 0);
    s->whiteBalanceFallback = CameraWhiteBalance(*o);
    s->colourSpace = Record16(*o, 57, 0) == 1 ? 1 : 2;
    s->v2004 = RecordSigned16(*o, 34, 26);
    s->v2005 = RecordSigned16(*o, 34, 24);
    // The word selects which of the two values takes a correction, and the sum is held to -9 to 9:
    // a 0x2005 of 7 with a correction of 4 gives 9, not 11. Any other selector leaves both as
    // read.
    const uint16_t adjust = Record16(*o, 32, 18);
    if (adjust == 1)
        s->v2005 = std::clamp(s->v2005 + RecordSigned16(*o, 32, 20), -9, 9);
    else if (adjust == 2)
        s->v2004 = std::clamp(s->v2004 + RecordSigned16(*o, 32, 22), -9, 9);
    int32_t status = Default(o, 0x643003, &s->colourTemperature);
    if (status != kOk)
        return status;
    // For white balance 9 a non-zero temperature in the header replaces the default just fetched;
    // zero leaves the default standing.
    if (s->whiteBalance == 9 && Record16(*o, 34, 18) != 0)
        s->colourTemperature = Record16(*o, 34, 18);
    s->v2008 = RecordSigned16(*o, 10, 8);
    s->v200A = Record16(*o, 34, 4);

    const uint8_t* block = StyleBlockOf(*o);
    s->looksetId = s->styleIdAsShot = Record16(*o, 34, 20);
    // Ids 33 to 35 name a user slot, not a style, and are exchanged for the id the block gives: in
    // the first layout 34 reads entry 1, while later layouts have a single id. styleIdAsShot keeps
    // the slot id, and without a block looksetId keeps it too.
    if (s->looksetId >= 33 && s->looksetId <= 35 && block != nullptr)
        s->looksetId = sub >= 2 ? StyleBlock16(block, styleblock::kUserStyleId) : V1SelectedId(block, s->looksetId - 33);
    for (int u = 0; u < 3; ++u) {
        if (block == nullptr) {
            UserSetSelected(*s, u) = BasePreset(*s, u) = kParamEnd;
        } else if (sub >= 2) {
            // From sub-generation 2 on the block describes one user style, so only the matching
            // entry is filled: with looksetId 66 that is entry 1, and the other two get kParamEnd.
            const bool held = s->looksetId == 65 + u;
            UserSetSelected(*s, u) = held ? StyleBlock16(block, styleblock::kUserStyleId) : kParamEnd;
            BasePreset(*s, u) = held ? StyleBlock16(block, styleblock::kBasePresetId) : kParamEnd;
        } else {
            UserSetSelected(*s, u) = V1SelectedId(block, u);
            BasePreset(*s, u) = V1BasePreset(block, u);
        }
    }
    // A user style takes effect as its base preset, so this must follow the loop that fills
    // BasePreset. For -2 the effective id is left alone.
    if (s->looksetId != -2)
        s->effectiveStyleId = s->looksetId >= 65 && s->looksetId <= 67 ? BasePreset(*s, s->looksetId - 65) : s->looksetId;
    CameraAngelBlock(*o, *s, s->looksetId);
    MonochromeCapture(*o, *s, s->effectiveStyleId == 134);
    s->v4015 = o->customSetting;
    // The built-in rows go in first for every model, so that the camera's own rows can replace
    // them below.
    for (int r = 0; r < 6; ++r)
        std::copy(kStyleRows[r], kStyleRows[r] + 6, Row(*s, r));
    if (sub <= 1 && CameraTablesModel(o->modelId)) {
        CameraPresetRows(*o, *s);
        for (int u = 0; u < 3; ++u)
            if (BasePreset(*s, u) >= 129 && BasePreset(*s, u) <= 134)
                std::copy(kUserRowFromPreset, kUserRowFromPreset + 6, Row(*s, 6 + u));
        // The style in use at capture gets the values read from the header, not the preset row.
        // This has to come last, after the rows are filled and after MonochromeCapture has set the
        // other four words.
        if (s->looksetId >= 65 && s->looksetId <= 67)
            SaveRow(*s, StyleRow(s->looksetId));
    }
    SetStyleData(block, sub, *s);
    s->clickWB = {};
    s->clickPoint = kParamEnd;
    status = Default(o, 0x2006, &s->v2006);
    if (status == kOk)
        status = Default(o, 0x400D, &s->v400D);
    return status;
}

uint32_t ImageLength(const qlDevT_RAWObject& o) { return o.subGeneration <= 1 ? img::kShortSize : img::kSize; }

// The stored record's table blocks and listed names are big-endian words.
void SwapStoredAreas(uint8_t* image, uint32_t length, uint32_t listed)
{
    // The list is a 4-byte count followed by 36-byte entries, each a 4-byte word and a 32-byte
    // name, so the name of entry 2 starts 4 + 72 + 4 = 80 bytes in. Only the names are swapped
    // here. The function serves both reading and writing, and listed is passed in by the caller as
    // a host-order count.
    for (uint32_t e = 0; e < std::min<uint32_t>(listed, 10); ++e)
        qlSwapWords32(image + img::kStyleList + 4 + 36 * e + 4, 32);
    qlSwapWords32(image + img::kFirstTableArea, 5848);
    qlSwapWords32(image + img::kAngel, 1460);
    // The short image ends before this area, so the length test keeps the swap inside what the
    // record holds.
    if (length > img::kTableArea)
        qlSwapWords32(image + img::kTableArea, 8196);
}

int32_t FillReflected7(qlDevT_RAWObject* o, qlDevT_ParamSet* s)
{
    if (s == nullptr)
        return kBadArgument;
    *s = qlDevT_ParamSet{};
    SetThumbnailSize(*o);
    // The buffer has the full size and starts zeroed, so fields beyond the end of a short stored
    // record read as 0.
    std::vector<uint8_t> buffer(img::kSize);
    uint8_t* image = buffer.data();
    const uint32_t length = StoredImage(*o, image);
    // Without a stored record the reflected settings are those at capture.
    if (length == 0)
        return FillAtCapture7(o, s);
    s->whiteBalance = Get(image, img::k1001);
    s->clickPoint = Get(image, img::k7002);
    s->colourTemperature = Get(image, img::k643003);
    s->v2004 = Get(image, img::k2004);
    s->v2005 = Get(image, img::k2005);
    s->v2006 = Get(image, img::k2006);
    s->colourSpace = Get(image, img::k100C);
    RestoreClickRecord(*s, image);
    s->v4015 = Get(image, img::k4015);
    s->v1007 = Get(image, img::k1007);
    s->v2008 = Get(image, img::k2008);
    s->v2009 = Get(image, img::k2009);
    s->v2015 = Get(image, img::k2015);
    s->v200A = Get(image, img::k200A);
    s->v1019 = Get(image, img::k1019);
    s->v1020 = Get(image, img::k1020);
    s->adapterWord = 0;
    s->v400D = 0;
    // A record shorter than the short form carries no complete style part; the style fields then
    // stay at the zeros set at the top.
    if (length <= img::kShortSize - 1)
        return kOk;
    // The count of listed styles comes from the file: more than ten entries do not exist.
    const uint32_t listed = std::min<uint32_t>(uint32_t(Get(image, img::kStyleList)), 10);
    // The swap works in place on the buffer and must come before the copies below, which take the
    // areas as they are.
    SwapStoredAreas(image, length, listed);
    s->looksetId = Get(image, img::k1022);
    // A slot id is of no use to StyleRow, so the stored effective style takes its place.
    if (s->looksetId >= 33 && s->looksetId <= 35)
        s->looksetId = Get(image, img::kEffectiveStyle);
    std::memcpy(s->styleParamTable, image + img::kStyleTable, sizeof s->styleParamTable);
    // One copy fills the count and all ten entries, 4 + 10 * 36 = 364 bytes, and so relies on
    // looksetNames following looksetNameCount without a gap. It also brings in the file's own
    // count, which is why the limited one is written again afterwards.
    std::memcpy(&s->looksetNameCount, image + img::kStyleList, 364);
    s->looksetNameCount = listed;
    // Names from the file need not end in a zero; setting the last of the 32 bytes bounds each
    // one.
    for (LooksetNameEntry& e : s->looksetNames)
        e.name[31] = 0;
    s->effectiveStyleId = Get(image, img::kEffectiveStyle);
    s->styleIdAsShot = Get(image, img::kStyleAsShot);
    std::memcpy(s->userStyleWords, image + img::kUserStyleWords, sizeof s->userStyleWords);
    std::memcpy(s->firstTableArea, image + img::kFirstTableArea, sizeof s->firstTableArea);
    std::memcpy(s->secondArea, image + img::kAngel, sizeof s->secondArea);
    if (length > img::kSize - 1)
        std::memcpy(s->thirdTableArea, image + img::kTableArea, sizeof s->thirdTableArea);
    return kOk;
}

// The fields both forms carry; block selects the develop block's variants.
void FillImage7(const qlDevT_RAWObject& o, const qlDevT_ParamSet& s, uint8_t* image, bool block, bool clickValid)
{
    PutSharedFields(image, s, block, clickValid);
    const bool mono = s.effectiveStyleId == 134;
    if (!block)
        Put(image, img::k1007, s.v1007);
    // The develop block sends 0 for these two under the monochrome style, while the stored form
    // keeps the set's values.
    Put(image, img::k2015, block && mono ? 0 : s.v2015);
    Put(image, img::k2009, block && mono ? 0 : s.v2009);
    Put(image, img::k4015, s.v4015);
    Put(image, img::k1019, s.v1019);
    Put(image, img::k1020, s.v1020);
    Put(image, img::k1022, s.looksetId);
    Put(image, img::kEffectiveStyle, s.effectiveStyleId);
    std::memcpy(image + img::kAngel, s.secondArea, sizeof s.secondArea);
    // The style table, name list and table areas belong to the stored form only; Develop7 passes
    // the develop block to PrepareLooksetTable instead.
    if (block)
        return;
    std::memcpy(image + img::kStyleTable, s.styleParamTable, sizeof s.styleParamTable);
    std::memcpy(image + img::kStyleList, &s.looksetNameCount, 364);
    Put(image, img::kStyleAsShot, s.styleIdAsShot);
    std::memcpy(image + img::kUserStyleWords, s.userStyleWords, sizeof s.userStyleWords);
    std::memcpy(image + img::kFirstTableArea, s.firstTableArea, sizeof s.firstTableArea);
    if (ImageLength(o) > img::kTableArea)
        std::memcpy(image + img::kTableArea, s.thirdTableArea, sizeof s.thirdTableArea);
}

// Ties a registered id to the life of its bytes: the id is released on destruction, so the object
// must outlive every use of the id. m_bytes is declared before m_id because members are
// initialised in that order and the id is made from the data's address. The vector must not be
// resized afterwards.
class RegisteredBuffer {
public:
    explicit RegisteredBuffer(size_t bytes) : m_bytes(bytes), m_id(qlIdRegister(m_bytes.data())) {}
    ~RegisteredBuffer() { qlIdRelease(m_id); }
    uint8_t* Data() { return m_bytes.data(); }
    uint32_t Id() const { return m_id; }

private:
    std::vector<uint8_t> m_bytes;
    uint32_t m_id;
};

int32_t Develop7(qlDevT_RAWObject* o, qlDevT_ParamSet* set, int32_t type, uint8_t format, qlDevT_Dimension* region,
                 qllStream* output)
{
    std::vector<uint8_t> block(kBlockSize);
    uint8_t* image = StartBlock(block.data());
    // A requested click marks the present coefficients as not valid; the ones the module leaves in
    // the block are taken back below.
    FillImage7(*o, *set, image, true, !ClickRequested(*set, type));
    PreparedTable table;
    PrepareLooksetTable(image, o->cameraStyleBlock, o->cameraStyleBlockBytes, o->subGeneration, *set, table);
    // Declared outside the condition because the block carries only the id: the buffer has to live
    // until the module call has returned. The table above is kept in scope in the same way.
    std::unique_ptr<RegisteredBuffer> reversed;
    if (o->subGeneration <= 1 && set->looksetId == -2) {
        reversed = std::make_unique<RegisteredBuffer>(1460);
        std::memcpy(reversed->Data(), image + img::kAngel, 1460);
        // Only the registered copy is swapped; the area in the image keeps its order.
        qlSwapEach16(reversed->Data(), 1460);
        Put(image, img::kReversedAngel, int32_t(reversed->Id()));
    }
    const qlcDevelopRequest request = RequestOf(*o, region);
    const int32_t result = CallModuleDevelop(*o, type, format, block.data(), output, &request);
    // The coefficients go back into the set whatever the result was, so a develop changes the set
    // it is given. The valid flag is settled after that.
    TakeCoefficients(*set, image);
    SettleValidFlag(*set);
    return result;
}

void ChangeStyle(qlDevT_RAWObject& o, qlDevT_ParamSet& e, int32_t style)
{
    // The outgoing style's values are saved before the new row overwrites them. Going from 130 to
    // 65 saves row 1, loads row 6 and makes entry 0's base preset the effective style.
    if (int row = StyleRow(e.looksetId); row >= 0)
        SaveRow(e, row);
    const int row = StyleRow(style);
    // A style without a row, such as -2, leaves the six adjustment values as they are.
    if (row >= 0)
        LoadRow(e, row);
    e.looksetId = style;
    if (style != -2)
        e.effectiveStyleId = style >= 65 && style <= 67 ? BasePreset(e, style - 65) : style;
    if (o.subGeneration <= 1)
        CameraAngelBlock(o, e, style);
    // SetStyleData receives the whole set, so the row, the style id and the effective style must
    // already be the new ones.
    if (row >= 0)
        SetStyleData(StyleBlockOf(o), o.subGeneration, e);
}

int32_t Store7(qlDevT_RAWObject& o, qlDevT_ParamSet& e, uint32_t item, intptr_t value)
{
    const int32_t v = int32_t(value);
    switch (item) {
    case 0x1001: case 0x100C: case 0x2004: case 0x2005: case 0x2006: case 0x400D: case 0x7002: case 0x643003:
        *ParamSlot(e, item) = v;
        return kOk;
    case 0x4015:
        if (o.subGeneration < 2)
            return kNotSupported;
        e.v4015 = v;
        return kOk;
    case 0x2008: case 0x200A: case 0x2015: case 0x2009: case 0x1019: case 0x1020:
        *ParamSlot(e, item) = v;
        // The value is also written to the current style's row, so the table agrees with the set
        // whenever it is stored in the file.
        if (int row = StyleRow(e.looksetId); row >= 0)
            SaveRow(e, row);
        return kOk;
    case 0x1022:
        ChangeStyle(o, e, v);
        return kOk;
    case 0x7018:
        if (o.subGeneration < 1)
            return kNotSupported;
        // Here value is a pointer to the caller's record, not a number, so the full intptr_t is
        // used and not the 32-bit v; the record's bytes are changed in place.
        StoreClickRecord16(e, reinterpret_cast<uint8_t*>(value));
        return kOk;
    default:
        return kNotSupported;
    }
}

int32_t SetValue7(qlDevT_RAWObject* o, uint32_t item, intptr_t value)
{
    // Edits go to the edit set only. The store runs first, as an argument, and its status is
    // handed to ClickRule even when the item was refused.
    return ClickRule(o, item, Store7(*o, o->edit, item, value), Develop7);
}

// value is the address of the caller's result: one int32_t for most items, 364 bytes for 0x7023
// and 512 bytes for 0x7018. Items that the set's style rules out give kParamEnd with kOk, not an
// error.
int32_t GetValue7(qlDevT_RAWObject* o, qlDevT_ParamSet* s, uint32_t item, intptr_t value)
{
    auto* out = reinterpret_cast<int32_t*>(value);
    const bool mono = s->effectiveStyleId == 134;
    switch (item) {
    case 0x1001: case 0x100C: case 0x1022: case 0x2004: case 0x2005: case 0x2006: case 0x2008: case 0x200A:
    case 0x400D: case 0x7002: case 0x643003:
        *out = *ParamSlot(*s, item);
        return kOk;
    case 0x1019: case 0x1020:
        *out = mono ? *ParamSlot(*s, item) : kParamEnd;
        return kOk;
    case 0x2009: case 0x2015:
        *out = mono ? kParamEnd : *ParamSlot(*s, item);
        return kOk;
    case 0x4015:
        *out = o->subGeneration <= 1 ? kParamEnd : s->v4015;
        return kOk;
    case 0x7023:
        std::memcpy(out, &s->looksetNameCount, 364);
        return kOk;
    case 0x7018: {
        if (o->subGeneration < 1)
            return kNotSupported;
        // The develop writes coefficients and the valid flag into its set, so it runs on a copy
        // and the caller's set stays unchanged. No region or output is passed; only the
        // coefficients are wanted.
        qlDevT_ParamSet copy = *s;
        int32_t result = Develop7(o, &copy, 8, 4, nullptr, nullptr);
        if (result != kOk)
            return result;
        auto* record = reinterpret_cast<uint8_t*>(value);
        std::memset(record, 0, 512);
        // The first eight bytes take the coefficients in big-endian order, the form item 0x7018
        // accepts when it is set.
        for (uint32_t c = 0; c < 4; ++c)
            qlStoreBE16(record + 2 * c, uint16_t(copy.clickWB.coefficient[c]));
        return kOk;
    }
    default:
        return kNotSupported;
    }
}

// Items that do not apply under the edit set's style: 0x2009 and 0x2015 under monochrome,
// 0x1019 and 0x1020 otherwise.
bool ItemInapplicable(const qlDevT_RAWObject& o, uint32_t item)
{
    const bool mono = UnderStyle134(o.edit);
    return mono ? item == 0x2009 || item == 0x2015 : item == 0x1019 || item == 0x1020;
}

int32_t IsSupportItem7(qlDevT_RAWObject* o, uint32_t item, uint32_t* answer)
{
    IsSupportItem(o, item, answer);
    // Only a supported item is changed to not applicable; an item the family lacks keeps its first
    // answer.
    if (*answer == kAnswerSupported && ItemInapplicable(*o, item))
        *answer = kAnswerNotApplicable;
    return kOk;
}

int32_t ItemNext7(qlDevT_RAWObject* o, uint32_t* item)
{
    ItemNext(o, item);
    // Item 0 marks the end of the list and stops the loop.
    while (*item != 0 && ItemInapplicable(*o, *item))
        ItemNext(o, item);
    return kOk;
}

bool UserStyleOffered(const qlDevT_RAWObject& o, int32_t style)
{
    // Ids outside 65 to 67 are not user styles and pass at once. A user style needs a block: later
    // layouts offer only the one id they hold, the first layout each entry marked present.
    if (style < 65 || style > 67)
        return true;
    const uint8_t* block = StyleBlockOf(o);
    if (block == nullptr)
        return false;
    if (o.subGeneration >= 2)
        return StyleBlock16(block, styleblock::kUserStyleId) == style;
    return V1Present(block, style - 65);
}

int32_t ValueHead7(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    const bool mono = UnderStyle134(o->edit);
    switch (item) {
    case 0x1001:
    case 0x100C:
    case 0x1022: return ListValueHead(o, item, value);
    case 0x1019:
    case 0x1020:
        // Sets the cursor to the start of the list, from which ValueNext7 goes on. Outside the
        // monochrome style the item has no values and kParamEnd is the first answer.
        o->valueCursor = 0;
        *value = mono ? 0 : kParamEnd;
        return kOk;
    // The click point comes from the reflected set, so edits do not show here.
    case 0x7002: *value = o->reflected.clickPoint; return kOk;
    default: return kBadValue;
    }
}

int32_t ValueNext7(qlDevT_RAWObject* o, uint32_t item, int32_t* value)
{
    switch (item) {
    case 0x1001:
    case 0x100C: return ListValueNext(o, item, value);
    case 0x1019:
    case 0x1020:
        if (!UnderStyle134(o->edit)) {
            *value = kParamEnd;
            return kOk;
        }
        return ListValueNext(o, item, value);
    case 0x1022: {
        const auto values = ValueList(o->family, o->subGeneration, item);
        // Any position outside the list reads as kParamEnd, so the cursor may stand past the last
        // entry.
        const auto at = [&](int32_t c) { return c >= 0 && size_t(c) < values.size() ? values[size_t(c)] : kParamEnd; };
        // At the end the cursor is not moved, so repeated calls go on giving kParamEnd.
        if (at(o->valueCursor) == kParamEnd) {
            *value = kParamEnd;
            return kOk;
        }
        ++o->valueCursor;
        while (at(o->valueCursor) != kParamEnd) {
            const int32_t v = at(o->valueCursor);
            // For a plural object the walk ends at 65: the cursor jumps past the list, so 65 and
            // whatever follows it are left out, now and on later calls.
            if (o->plural && v == 65) {
                o->valueCursor = int32_t(values.size());
                break;
            }
            // Styles the camera does not hold are passed over: if only 66 is offered, the walk
            // skips 65 and 67.
            if (UserStyleOffered(*o, v))
                break;
            ++o->valueCursor;
        }
        *value = at(o->valueCursor);
        return kOk;
    }
    default: return kBadValue;
    }
}

int32_t IsSupportValue7(qlDevT_RAWObject* o, uint32_t item, intptr_t value, uint32_t* answer)
{
    *answer = kAnswerUnsupported;
    const int32_t v = int32_t(value);
    switch (item) {
    case 0x5016: *answer = kAnswerSupported; break;
    case 0x7018: *answer = o->subGeneration >= 1 ? kAnswerSupported : kAnswerUnsupported; break;
    case 0x1001:
    case 0x100C:
        *answer = InList(*o, item, v) ? kAnswerSupported : kAnswerUnsupported;
        break;
    case 0x1019:
    case 0x1020:
        // A value missing from the list stays unsupported under any style; only a listed one can
        // be not applicable.
        if (InList(*o, item, v))
            *answer = UnderStyle134(o->edit) ? kAnswerSupported : kAnswerNotApplicable;
        break;
    case 0x1022:
        *answer = InList(*o, item, v) && UserStyleOffered(*o, v) ? kAnswerSupported : kAnswerUnsupported;
        break;
    default: break;
    }
    return kOk;
}

int32_t WriteDevParam7(qlDevT_RAWObject* o, qllStream* rawFile)
{
    const uint32_t length = ImageLength(*o);
    std::vector<uint8_t> image(img::kSize);
    // Writes the reflected set, not the edit set, in the stored form. The buffer has the full size
    // for either length, and only length bytes are handed on.
    FillImage7(*o, o->reflected, image.data(), false, true);
    // The count comes from the set, in host order and limited to ten, so that the swap stays
    // within the list.
    SwapStoredAreas(image.data(), length, std::min<uint32_t>(o->reflected.looksetNameCount, 10));
    return StoreRecord71(rawFile, image.data(), length);
}

}  // namespace

// The entries are matched by position, so their order must be that of qlDevT_FamilyAdapter.
// Without extern a const object at namespace scope would be local to this source file.
extern const qlDevT_FamilyAdapter kFamily7Adapter = {
    FillAtCapture7, FillReflected7, Develop7, SetValue7, GetValue7, Compare, WriteDevParam7,
    IsSupportItem7, ItemHead, ItemNext7, ValueHead7, ValueNext7, IsSupportValue7, UnFocus, ReplaceStream, Dispose};

}  // namespace devlibb::fam

namespace devlibb {

void qlConvertCameraStyleBlock(qlDevT_RAWObject* object)
{
    if (object == nullptr || object->family != 7)
        return;
    const int32_t sub = object->subGeneration;
    uint8_t* block = object->cameraStyleBlock;
    // A missing block counts as 0 bytes and fails every size test below. A block too short for its
    // layout is left unconverted, and StyleBlockOf, which applies the same sizes, then treats it
    // as absent.
    const size_t bytes = block == nullptr ? 0 : object->cameraStyleBlockBytes;
    if (sub <= 1 && bytes >= kStyleBlockV1Size)
        ConvertStyleBlockV1(block);
    else if (sub >= 2 && sub <= 4 && bytes >= kStyleBlockV2Size)
        ConvertStyleBlockV2(block);
    else if (sub >= 5 && bytes >= kStyleBlockV3Size)
        ConvertStyleBlockV3(block);
}

}  // namespace devlibb
