// The second line's RAW object: a camera file parsed once, its header records, its family and
// sub-generation, and three parameter sets (reflected for develop, edit for the client,
// at-capture from the camera). A plural object has no file and serves parameters only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "LbParamSet.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

namespace devlibb {

constexpr uint32_t kOptionAreaBytes = 16532;
constexpr uint32_t kRecord68Bytes = 80006;

// One header record slot: the last record of its id, head included, cut to the capacity.
struct HeaderSlotEntry {
    uint16_t id;
    uint16_t capacity;
};

// The ids the collector keeps, in the order of the slots; record 68 goes to its own buffer.
// Slot 71 holds {71, option-area length, option-area address}, so it is a pointer wider than
// its six-byte head.
inline constexpr HeaderSlotEntry kHeaderSlots[] = {
    {6, 10},   {7, 12},   {9, 8},   {10, 24},  {14, 10},  {24, 20},   {32, 38},  {34, 34},
    {35, 56},  {36, 36},  {37, 66}, {38, 1158}, {39, 10}, {40, 34},   {41, 102}, {42, 62},
    {43, 8},   {44, 8},   {57, 8},  {132, 8},  {133, 8},  {134, 16},  {58, 10},  {69, 50},
    {66, 40},  {70, 614}, {71, uint16_t(6 + sizeof(void*))}, {150, 8},  {151, 8},  {59, 8},    {322, 10},
};
constexpr size_t kHeaderSlotCount = sizeof(kHeaderSlots) / sizeof(kHeaderSlots[0]);

constexpr size_t HeaderAreaBytes()
{
    size_t total = 0;
    for (const HeaderSlotEntry& s : kHeaderSlots)
        total += s.capacity;
    return total;
}

struct HeaderRecordTable {
    uint32_t recordCount;
    uint8_t* record68;  // the object's record-68 buffer; its length field holds its capacity
    uint8_t area[HeaderAreaBytes()];
};

// Family-7 style block sizes by sub-generation.
uint32_t CameraStyleBlockBytes(int32_t subGeneration);

struct qlDevT_RAWObject {
    qllStream* source;
    uint32_t moduleObject;  // the outside module's RAW object; 0 = none, module calls skipped
    // Aligned so that the sets' 32-bit words are.
    alignas(4) qlDevT_ParamSet reflected;
    alignas(4) qlDevT_ParamSet edit;
    alignas(4) qlDevT_ParamSet atCapture;
    qlBaseFullViewProperties fullView;
    qlBaseViewProperties view;
    HeaderRecordTable headers;
    uint8_t* optionArea;
    uint8_t* record68;
    uint8_t* cameraStyleBlock;  // family 7 only
    uint32_t cameraStyleBlockBytes;
    int32_t customSetting;
    int32_t thumbnailWidth;
    int32_t thumbnailHeight;
    uint32_t modelId;
    int32_t family;
    int32_t subGeneration;
    int32_t itemCursor;
    int32_t valueCursor;
    int32_t plural;
    int16_t created;
};

// The record of that id in the header table (head included) when the parse delivered one;
// record 68 is the object's own buffer. capacity (may be null) gets the slot size.
const uint8_t* HeaderRecord(const qlDevT_RAWObject& object, uint16_t id, uint32_t* capacity = nullptr);
uint8_t* HeaderSlot(HeaderRecordTable& table, uint16_t id, uint32_t* capacity);
// A 16-bit value at a data offset of a record; false when the record is missing or too short.
bool HeaderValue16(const qlDevT_RAWObject& object, uint16_t id, uint32_t dataOffset, uint16_t* value);
bool HeaderValue32(const qlDevT_RAWObject& object, uint16_t id, uint32_t dataOffset, uint32_t* value);

inline uint16_t ImageWidth(const qlDevT_RAWObject& o) { return o.fullView.storedWidth; }
inline uint16_t ImageHeight(const qlDevT_RAWObject& o) { return o.fullView.storedHeight; }

// DevFamilyTable: 0 with family and sub-generation, or 7 (both 0) for a model it does not know.
int32_t qlFamilyOfModel(uint32_t modelId, int32_t* family, int32_t* subGeneration);

// The collector stream the parse writes the header records into.
qllStream* qlCreateHeaderCollector(HeaderRecordTable* area);
int32_t qlDisposeHeaderCollector(qllStream* stream);

// The tag-153 search: the data of the first entry with that key, or null.
const uint32_t* qlFindTaggedEntry(const uint32_t* words, uint32_t byteLength, uint32_t key);

}  // namespace devlibb
