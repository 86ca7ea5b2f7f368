/*
 * Turns a develop call on a RAW object into a call of the module that serves its model. The
 * parameter set is written field by field into a zeroed byte block laid out for the object's
 * family, while the region becomes a rectangle and a scale. Block, request and output stream then
 * go to the module together. A family-0 block may carry the id of a registered Tintset table,
 * which has to stay registered until the module returns and is released on each way out after
 * that. White-balance results come back through the same block, so filling and reading back must
 * agree on the offsets.
 */
#include "DevModuleDevelop.h"

#include <cstring>

#include "DevParamTables.h"
#include "TintsetBlock.h"
#include "ids/qlIdRegistry.h"
#include "bytes/qlByteOrder.h"

namespace devlib {

namespace {

constexpr uint32_t kFullScale = 4096;
constexpr uint32_t kTwoTasks = 0x20000000;
constexpr uint8_t kOutputRgb8 = 4;

void Put16(uint8_t* block, uint32_t offset, int32_t value)
{
    qlStoreHost16(block + offset, static_cast<uint16_t>(value));
}

void Put32(uint8_t* block, uint32_t offset, int32_t value)
{
    qlStoreHost32(block + offset, static_cast<uint32_t>(value));
}

// Where the family-1 fields lie in the 484-byte and the 486-byte block.
struct Family1Layout {
    uint32_t size;
    uint32_t item2008;
    int32_t colourMode;  // -1 when the block has no field for it
    uint32_t item400b;
    uint32_t modelId;
    uint32_t whiteBalance;
    uint32_t clickAndWb;
    uint32_t curves;
};

constexpr Family1Layout kLayout484 = {kFamily1BlockSize, 8, -1, 14, 32, 40, 42, 284};
// The two bytes of the colour mode at 14 push each later field up by two against the 484-byte
// layout: item400b goes from 14 to 16, the curves from 284 to 286.
constexpr Family1Layout kLayout486 = {kFamily1Index2BlockSize, 8, 14, 16, 34, 42, 44, 286};
constexpr uint32_t kClickAndWbSize = 114;
constexpr uint32_t kFamily1WbOffsetInBlock = 10;  // inside the 114 copied bytes

constexpr int32_t kTintsetColourMode = 100;
constexpr uint32_t kTintsetParameterOrder[] = {8, 9, 4, 1, 6};

// The Tintset fields of the family-0 block, when the set's colour mode asks for the Tintset
// effect and the set holds a usable block; the table goes to the module as a registered id, which
// the caller releases after the call. 0 when no table went in.
uint32_t FillTintsetFields(const qlDevT_ParamSet& set, uint8_t* block)
{
    if (Get32(set, ps::kF0ColourMode) != kTintsetColourMode)
        return 0;
    const auto* tintset = static_cast<const uint8_t*>(qlIdLookup(static_cast<uint32_t>(Get32(set, ps::kF0Tintset))));
    if (tintset == nullptr || qlDevCheckTintsetHeader(tintset) != 0)
        return 0;
    // Five 32-bit words fill 278 to 297, the constant 2 goes to 298 and the table id to 302, which
    // ends at 306 where the Item2024 words begin.
    uint32_t at = 278;
    for (uint32_t k : kTintsetParameterOrder) {
        // The header holds 16-bit values and the block takes 32-bit ones. The first pass reads
        // entry 8, at kTsParameters + 16, into 278; the last reads entry 6 into 294.
        Put32(block, at, qlLoadLE16(tintset + kTsParameters + 2 * k));
        at += 4;
    }
    Put32(block, 298, 2);
    // The address registered lies inside the set's own Tintset block, so that block must stay in
    // place while the module runs.
    const uint32_t table = qlIdRegister(tintset + qlLoadLE16(tintset + kTsTableOffset));
    Put32(block, 302, static_cast<int32_t>(table));
    return table;
}

}  // namespace

uint32_t& DevelopBehaviour()
{
    // Handed out by reference, so a caller sets it by assignment. A value above 1 makes type 0
    // develops of the EC223 go out with the kTwoTasks mode.
    static uint32_t behaviour = 2;
    return behaviour;
}

uint32_t FillFamily0Block(const qlDevT_RAWObject& object, const qlDevT_ParamSet& set, uint32_t type,
                          uint8_t format, int32_t scale, uint8_t* block)
{
    const bool ec223 = object.info.modelId == kModelEC223;
    // Scale 2048 counts as reduced, while 4096 and 0 (no scale given) do not; type 1 counts as
    // reduced at any scale. A reduced develop gets 0 for Item400b and Item200e, whatever the set
    // holds.
    const bool reduced = (scale != 0 && scale < static_cast<int32_t>(kFullScale)) || type == 1;
    Put16(block, 2, 1);
    // A type 0 develop to 8-bit RGB is sent 0 here even if the set asks for linear; other
    // combinations pass the set's value.
    Put16(block, 6, type == 0 && format == kOutputRgb8 ? 0 : Get32(set, ps::kF0Linear));
    Put16(block, 8, 1);
    // The EC223 carries its white-balance area at 322 instead, so for that model the bytes at 10
    // stay as the caller zeroed them.
    if (!ec223)
        std::memcpy(block + 10, set.bytes + ps::kF0WbArea, ps::kF0WbAreaSize);
    const struct {
        uint32_t block;
        uint32_t set;
    } words[] = {{28, ps::kF0WhiteBalance}, {32, ps::kF0ClickPoint}, {36, ps::kF0Temperature},
                 {40, ps::kF0TemperatureTint}, {44, ps::kF0ColourMode}, {48, ps::kF0Item2008},
                 {52, ps::kF0Item2009}, {56, ps::kF0Item200a}, {60, ps::kF0Item100c}, {64, ps::kF0Item2006},
                 {306, ps::kF0Item2024}, {310, ps::kF0Item2024 + 4}, {314, ps::kF0Item2024 + 8},
                 {318, ps::kF0Item2024 + 12}};
    for (const auto& w : words)
        Put32(block, w.block, Get32(set, w.set));
    Put16(block, 68, reduced ? 0 : Get32(set, ps::kF0Item400b));
    Put32(block, 70, reduced ? 0 : Get32(set, ps::kF0Item200e));
    std::memcpy(block + 74, set.bytes + ps::kF0Curves, kCurvesSize);
    if (ec223)
        std::memcpy(block + 322, set.bytes + ps::kF0Ec223WbArea, ps::kF0Ec223WbAreaSize);
    return FillTintsetFields(set, block);
}

void FillFamily1Block(const qlDevT_RAWObject& object, const qlDevT_ParamSet& set, uint32_t type, uint8_t format,
                      uint8_t* block)
{
    // The read-back in qlDevCallModuleDevelop makes this same choice; the two must change
    // together.
    const Family1Layout& l = object.info.tableIndex == 2 ? kLayout486 : kLayout484;
    Put16(block, 2, 1);
    Put16(block, 6, type == 0 && format == kOutputRgb8 ? 0 : Get32(set, ps::kF1Linear));
    Put16(block, l.item2008, Get32(set, ps::kF1Item2008));
    Put16(block, l.item2008 + 2, Get32(set, ps::kF1Item2009));
    Put16(block, l.item2008 + 4, Get32(set, ps::kF1Item200a));
    // The sign is tested before the cast, since -1 as an unsigned offset would point far outside
    // the block.
    if (l.colourMode >= 0)
        Put16(block, static_cast<uint32_t>(l.colourMode), Get32(set, ps::kF1ColourMode));
    Put16(block, l.item400b, Get32(set, ps::kF1Item400b));
    Put32(block, l.modelId, Get32(set, ps::kF1ModelId));
    Put32(block, l.modelId + 4, Get32(set, ps::kF1Reserved));
    // The set keeps 32-bit values and this block 16-bit ones, so only the low half goes in: -1
    // arrives as 0xFFFF.
    Put16(block, l.whiteBalance, Get32(set, ps::kF1WhiteBalance));
    // One copy takes the 10 click bytes and the white-balance area that follows them.
    std::memcpy(block + l.clickAndWb, set.bytes + ps::kF1ClickFlag, kClickAndWbSize);
    std::memcpy(block + l.curves, set.bytes + ps::kF1Curves, kCurvesSize);
}

int32_t qlDevCallModuleDevelop(qlDevT_RAWObject& object, uint32_t type, uint8_t lineKind,
                               const qlDevT_Dimension* region, qllStream* output)
{
    const uint32_t family = object.info.family;
    if (family > 1)
        return kNotSupported;
    // A reference, because the white-balance results are written back into the chosen set.
    qlDevT_ParamSet& set = type == kDevelopWhiteBalance ? object.edit : object.reflected;
    // Sized for the largest of the three blocks and zeroed, so fields that a fill function leaves
    // out reach the module as 0.
    uint8_t block[kFamily1Index2BlockSize] = {};
    // The modules read the rectangle in pixels of the developed picture at the request's scale,
    // from the corner of the sensor's active area, and an all-zero rectangle as the whole area.
    // The whole picture at full size is the rectangle of the stored picture, in either reading; a
    // scaled develop without a rectangle (right or bottom 0) asks for the whole area by giving none.
    qlcDevelopRequest request{2, 0, object.info.fullView.storedWidth - 1, 0, object.info.fullView.storedHeight - 1,
                              kFullScale};
    if (region != nullptr) {
        if (region->right != 0 && region->bottom != 0)
            request = {2, region->left, region->right, region->top, region->bottom, kFullScale};
        request.scale = region->scale == 0 ? static_cast<int32_t>(kFullScale) : region->scale;
        // With right 0 and scale 2048 the rectangle becomes all zero; with right 0 and scale 4096,
        // or scale 0, the stored picture's rectangle set above remains.
        if ((region->right == 0 || region->bottom == 0) && request.scale != static_cast<int32_t>(kFullScale))
            request.left = request.right = request.top = request.bottom = 0;
    }
    uint32_t mode = type;
    uint32_t tintsetTable = 0;
    if (family == 0) {
        tintsetTable = FillFamily0Block(object, set, type, lineKind, request.scale, block);
        // Only the mode sent to the module changes; the tests below still go by type.
        if (type == 0 && object.info.modelId == kModelEC223 && DevelopBehaviour() > 1)
            mode = kTwoTasks;
    } else {
        FillFamily1Block(object, set, type, lineKind, block);
    }
    const qlDevModuleEntry* module = ModuleOf(object);
    if (module == nullptr || module->develop == nullptr) {
        // The block is filled before the module is looked up, so a table may already be registered
        // on this early exit.
        qlIdRelease(tintsetTable);
        return family == 1 ? Prefixed(kMissing) : kMissing;
    }
    const int32_t status = module->develop(object.moduleObject, mode, request, lineKind,
                                           reinterpret_cast<qlcDevelopParams*>(block), output);
    qlIdRelease(tintsetTable);
    if (type == kDevelopWhiteBalance) {
        if (family == 0) {
            if (object.info.modelId == kModelEC223)
                std::memcpy(set.bytes + ps::kF0Ec223WbArea, block + 322, ps::kF0Ec223WbAreaSize);
            else
                std::memcpy(set.bytes + ps::kF0WbArea, block + 10, ps::kF0WbAreaSize);
        } else {
            const Family1Layout& l = object.info.tableIndex == 2 ? kLayout486 : kLayout484;
            // With the 484-byte layout the area is read from 42 + 10 = 52, with the 486-byte one
            // from 44 + 10 = 54.
            std::memcpy(set.bytes + ps::kF1WbArea, block + l.clickAndWb + kFamily1WbOffsetInBlock,
                        ps::kF1WbAreaSize);
            // The click bytes are cleared once the results are in, so a later call does not carry
            // the same click again.
            Clear(set, ps::kF1ClickFlag, 10);
        }
    }
    return status;
}

}  // namespace devlib
