// The colour table a family-7 develop hands its module: copied from a user style, computed from a
// preset's polynomial and Lucky records, or both composed, by the camera's sub-generation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "LbParamSet.h"
#include "LooksetLut.h"
#include "LuckyTable.h"

namespace devlibb {

constexpr size_t kFirstLayoutTableBytes = 8748;  // three planes of 729 values

// The table buffer of one develop; its registry id stands in the develop image.
class PreparedTable {
public:
    PreparedTable() = default;
    PreparedTable(const PreparedTable&) = delete;
    PreparedTable& operator=(const PreparedTable&) = delete;
    ~PreparedTable();
    uint8_t* Allocate(size_t bytes);
    uint32_t Id() const { return m_id; }
    uint8_t* Data() { return m_buffer.data(); }

private:
    std::vector<uint8_t> m_buffer;
    uint32_t m_id = 0;
};

// Offsets of the develop image that the preparation uses.
namespace prep {
constexpr size_t kTableId = 620;
constexpr size_t kTablePointer = 624;
constexpr size_t kFirstTableArea = 1028;
constexpr size_t kTableArea = 8336;
}  // namespace prep

// Fills the image's table area copy, table id word and table pointer for the set's style.
void PrepareLooksetTable(uint8_t* image, const uint8_t* block, size_t blockBytes, int32_t subGeneration,
                         const qlDevT_ParamSet& set, PreparedTable& table);

// The steps by sub-generation; the table buffer is already in place.
int32_t MakeLuckyLutV1(uint8_t* image, int32_t colourSpace, uint8_t* table);
void MakeLuckyLut(const uint8_t* block, size_t blockBytes, uint8_t* image, const qlDevT_ParamSet& set,
                  LooksetLut& table);

// A LuckyParams from a second-layout (16 records behind 32-bit words) or third-layout (8 records
// behind 16-bit words) record set of the block.
LuckyParams LuckyParamsV2(const uint8_t* entry);
LuckyParams LuckyParamsV3(const uint8_t* recordSet);
// A stored-form polynomial table taken out into host order.
LuckyPolyTable PolyFromStored(const uint8_t* stored);

}  // namespace devlibb
