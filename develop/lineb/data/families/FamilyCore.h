// What the seven RAW family adapters share: the per-family facts, the develop requests, the
// module call by routing, the click white-balance rule, the item and value enumerations, the
// comparison walk, and the develop-parameter image of families 4 to 7. Each family's own
// blocks, item storage and records are in its own file.
#pragma once

#include <cstdint>
#include <span>

#include "LbFamilyAdapter.h"
#include "LbRawObject.h"

namespace devlibb::fam {

struct FamilyFacts {
    int32_t family;
    uint16_t thumbnailWidth;
    uint16_t thumbnailHeight;
    std::span<const int32_t> restrictedWhiteBalance;
    std::span<const uint32_t> compareOrder;  // families 3 and 7 choose by sub-generation elsewhere
    int32_t unknownListItem;                 // status of ValueHead for a list item the family lacks
};
const FamilyFacts& FactsOf(int32_t family);

// The short request of families 1 to 3; families 4 to 7 send qlcDevelopRequest (RequestOf).
qlDevT_ShortRequest MakeShortRequest(const qlDevT_RAWObject& o, const qlDevT_Dimension* region);

// Families 1 to 3 send a mode word in place of the develop type; false for a type they lack.
bool DevelopMode(int32_t type, int32_t* mode);

// The routed module's develop entry: no call and 0 for handle 0 or a model without a module, 7
// where the family or sub-generation has none.
int32_t CallModuleDevelop(const qlDevT_RAWObject& o, int32_t modeOrType, uint8_t format, void* block,
                          qllStream* output, const void* request);

// The block's white balance: 0x1001, or the fallback's low 16 bits when 0x1001 is -2.
int32_t BlockWhiteBalance(const qlDevT_ParamSet& set);
// The set's valid flag after a develop: 1 for white balance -2 or -1.
void SettleValidFlag(qlDevT_ParamSet& set);
// Steps 4 of the develop: a type-7 develop with a click point asks for new coefficients.
bool ClickRequested(const qlDevT_ParamSet& set, int32_t type);

using DevelopFn = int32_t (*)(qlDevT_RAWObject* o, qlDevT_ParamSet* set, int32_t type, uint8_t format,
                              qlDevT_Dimension* region, qllStream* output);
// The click white-balance rule that follows every store into the edit set; stored is the
// store's own result (7 for an item the family does not keep).
int32_t ClickRule(qlDevT_RAWObject* o, uint32_t item, int32_t stored, DevelopFn develop);

// Item enumeration over the family's list.
int32_t IsSupportItem(qlDevT_RAWObject* o, uint32_t item, uint32_t* answer);
int32_t ItemHead(qlDevT_RAWObject* o, uint32_t* item);
int32_t ItemNext(qlDevT_RAWObject* o, uint32_t* item);

// Value enumeration of list items: the next entry of the item's list, passing over the
// family's restricted white balances (unless it is the camera's own on a single object).
int32_t ListValueHead(qlDevT_RAWObject* o, uint32_t item, int32_t* value);
int32_t ListValueNext(qlDevT_RAWObject* o, uint32_t item, int32_t* value);
bool InList(const qlDevT_RAWObject& o, uint32_t item, int32_t value);
bool RestrictedWhiteBalance(const qlDevT_RAWObject& o, int32_t value);

// The comparison walk of item 0 and of single items.
int32_t Compare(qlDevT_RAWObject* o, const qlDevT_ParamSet* a, const qlDevT_ParamSet* b, uint32_t item);

// Families whose sets are read slot by slot (1, 3, 5, 6) and whose reflected set starts as the
// at-capture set (1, 3).
int32_t GetValueDirect(qlDevT_RAWObject* o, qlDevT_ParamSet* s, uint32_t item, intptr_t value);
int32_t FillReflectedCopy(qlDevT_RAWObject* o, qlDevT_ParamSet* s);
// The thumbnail size the family's modules make.
void SetThumbnailSize(qlDevT_RAWObject& o);

int32_t UnFocus(qlDevT_RAWObject* o);
int32_t ReplaceStream(qlDevT_RAWObject* o, qllStream* source);
int32_t Dispose(qlDevT_RAWObject* o);

// Header values (record N + k) read as every family reads them.
uint16_t Record16(const qlDevT_RAWObject& o, uint16_t id, uint32_t offset);
int16_t RecordSigned16(const qlDevT_RAWObject& o, uint16_t id, uint32_t offset);
bool RecordPresent(const qlDevT_RAWObject& o, uint16_t id);
// What white balance -2 (as shot) stands for: the camera's own, record 6 +0.
int32_t CameraWhiteBalance(const qlDevT_RAWObject& o);

// Item 0x7018 of families 4 and 7: four big-endian 16-bit signed coefficients (turned to host
// order in the caller's record) become the set's valid click white balance.
void StoreClickRecord16(qlDevT_ParamSet& e, uint8_t* record);

// The at-capture words a monochrome style switches (families 5 to 7): under it 0x1019 and 0x1020
// come from record 32 and 0x2009 and 0x2015 are 0; otherwise those two come from records 10 and
// 44 and the first two are 0.
void MonochromeCapture(const qlDevT_RAWObject& o, qlDevT_ParamSet& s, bool monochrome);

// The option area stored as record 71, copied into a zeroed image; its length (0 when none).
uint32_t StoredImage(const qlDevT_RAWObject& o, uint8_t* image);

// QLParseReplaceProperties2 with a list of one or more records.
int32_t ReplaceProperties(qllStream* rawFile, const uint8_t* const* records, size_t count);
// Tests see the records that would be stored without a parse library; null restores the call.
using ReplacePropertiesFn = int32_t (*)(qllStream* rawFile, const uint8_t* const* records, size_t count);
void SetReplacePropertiesForTests(ReplacePropertiesFn fn);
// qlParseGetTWAINThumbnailDataFromTiffRAW.
int32_t GetTwainThumbnail(qllStream* source, int32_t* width, int32_t* height, qllStream* buffer);

}  // namespace devlibb::fam
