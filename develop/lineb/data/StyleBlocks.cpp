/*
 * Rewrites the scrambled tables of a camera style block in place, and copies the data of the
 * chosen style into a parameter set with a rebuilt list of style names. The matching Convert
 * function has to run once on a block before SetStyleData, which copies tables as they stand. The
 * second and third layouts are converted table by table with fixed seeds; the first goes through a
 * Lookset manager built from the block.
 */
#include "StyleBlocks.h"

#include <cstring>

#include "CCodecMng.h"
#include "LooksetByteOrder.h"
#include "LooksetScramble.h"
#include "bytes/qlByteOrder.h"

namespace devlibb {
namespace {

using namespace styleblock;

constexpr size_t kPackedTable = 4096;
constexpr size_t kPolyTable = 240;

// A table read from the RAW block (little-endian words, the block's seed) into stored form
// (big-endian words, the library's seed).
void ToStoredForm(uint8_t* table, size_t length, uint32_t blockSeed)
{
    // The table is in host order between the two calls. A second pass would apply the block's seed
    // to data already in stored form, so convert each table once.
    DescrambleStyleData(table, length, blockSeed, !kQlHostIsLittleEndian);
    ScrambleStyleData(table, length, seed::kStoredForm, kQlHostIsLittleEndian);
}

void ConvertUserTables(uint8_t* block)
{
    ToStoredForm(block + kUserTables + 4, kPackedTable, seed::kBlockUserTable1);
    ToStoredForm(block + kUserTables + 4 + kPackedTable, kPackedTable, seed::kBlockUserTable2);
}

void ClearStyleList(qlDevT_ParamSet& set)
{
    set.looksetNameCount = 0;
    std::memset(set.looksetNames, 0, sizeof set.looksetNames);
}


}  // namespace

uint16_t StyleBlock16(const uint8_t* block, size_t at)
{
    return qlLoadLE16(block + at);
}

void CopyStyleName(char* to, const void* from)
{
    size_t n = strnlen(static_cast<const char*>(from), 31);
    std::memcpy(to, from, n);
    std::memset(to + n, 0, 32 - n);
}

int32_t ConvertStyleBlockV3(uint8_t* block)
{
    ConvertUserTables(block);
    for (size_t k = 0; k < 5; ++k) {
        uint8_t* entry = block + kV3Presets + kV3PresetSize * k;
        // Two pairs per preset, at 12 and 252, then at 496 and 736; the four bytes at 492 belong
        // to neither and stay as they are.
        ToStoredForm(entry + 12, kPolyTable, seed::kBlockPolyTable1);
        ToStoredForm(entry + 252, kPolyTable, seed::kBlockPolyTable2);
        ToStoredForm(entry + 496, kPolyTable, seed::kBlockPolyTable1);
        ToStoredForm(entry + 736, kPolyTable, seed::kBlockPolyTable2);
    }
    return 0;
}

int32_t ConvertStyleBlockV2(uint8_t* block)
{
    ConvertUserTables(block);
    for (size_t k = 0; k < 5; ++k) {
        uint8_t* entry = block + kV2Presets + kV2PresetSize * k;
        ToStoredForm(entry + 64, kPolyTable, seed::kBlockPolyTable1);
        ToStoredForm(entry + 304, kPolyTable, seed::kBlockPolyTable2);
    }
    return 0;
}

int32_t ConvertStyleBlockV1(uint8_t* block)
{
    CCodecMng* manager = nullptr;
    uint32_t code = CreateLooksetManager(load::Kind(load::kVk2Record, load::kLittleEndian), kStyleBlockV1Size,
                                         block, &manager);
    uint8_t table[kLuckyTableSize];
    uint32_t length = 0;
    // The first failing step ends both loops; tables not yet reached keep the form they came in,
    // and the result is still 0.
    for (int k = 0; code == lk::kOk && k < 5; ++k) {
        code = GetLooksetData(manager, dataKind::Id(dataKind::kLuckyTable, uint8_t(129 + k)), false, &length, table);
        if (code == lk::kOk)
            code = LooksetDataToCamera(dataKind::Id(dataKind::kLuckyTable, 0), table, kLuckyTableSize);
        if (code == lk::kOk)
            std::memcpy(block + kV1PresetEntry + kV1PresetEntrySize * size_t(k) + kV1PresetLucky, table, kLuckyTableSize);
    }
    for (int u = 0; code == lk::kOk && u < 3; ++u) {
        // Slots 33 to 35 here are the entries that SetStyleDataV1 finds under ids 65 to 67.
        code = GetLooksetData(manager, dataKind::Id(dataKind::kLuckyTable, uint8_t(33 + u)), true, &length, table);
        if (code == lk::kOk)
            std::memcpy(block + kV1UserEntry + kV1UserEntrySize * size_t(u) + kV1UserLucky, table, kLuckyTableSize);
    }
    if (manager != nullptr)
        FreeLooksetManager(manager);
    return 0;
}

void SetStyleDataV2(const uint8_t* block, qlDevT_ParamSet& set)
{
    // The order decides: style 134 clears the area even when looksetId is a user style. An id that
    // fits neither branch leaves the area as it was.
    if (IsPresetStyle(set.looksetId) || set.effectiveStyleId == 134)
        std::memset(set.thirdTableArea, 0, sizeof set.thirdTableArea);
    else if (IsUserStyle(set.looksetId))
        std::memcpy(set.thirdTableArea, block + kUserTables, sizeof set.thirdTableArea);
    ClearStyleList(set);
    const uint16_t userStyle = StyleBlock16(block, kUserStyleId);
    if (set.styleIdAsShot >= 33 && set.styleIdAsShot <= 35 && IsUserStyle(userStyle)) {
        set.looksetNames[0].styleId = userStyle;
        CopyStyleName(set.looksetNames[0].name, block + kCaption);
        set.looksetNameCount = 1;
    }
}

// The user style id, caption and user tables have the same offsets in both layouts, and only those
// are read.
void SetStyleDataV3(const uint8_t* block, qlDevT_ParamSet& set) { SetStyleDataV2(block, set); }

void SetStyleDataV1(const uint8_t* block, qlDevT_ParamSet& set)
{
    if (IsPresetStyle(set.looksetId)) {
        // Id 131 is entry 2, so its table is read at 20060 + 2 * 5844 + 8 = 31756.
        std::memcpy(set.firstTableArea,
                    block + kV1PresetEntry + kV1PresetEntrySize * size_t(set.looksetId - 129) + kV1PresetLucky,
                    kLuckyTableSize);
    } else if (set.effectiveStyleId == 134) {
        std::memset(set.firstTableArea, 0, sizeof set.firstTableArea);
    } else if (IsUserStyle(set.looksetId)) {
        std::memcpy(set.firstTableArea,
                    block + kV1UserEntry + kV1UserEntrySize * size_t(set.looksetId - 65) + kV1UserLucky,
                    kLuckyTableSize);
    }
    ClearStyleList(set);
    for (int u = 0; u < 3; ++u) {
        const uint8_t* entry = block + kV1UserEntry + kV1UserEntrySize * size_t(u);
        if (StyleBlock16(entry, kV1UserPresent) == 0)
            continue;
        // Present entries are packed: with only the first and third filled, positions 0 and 1 hold
        // ids 65 and 67.
        LooksetNameEntry& e = set.looksetNames[set.looksetNameCount++];
        e.styleId = 65 + u;
        CopyStyleName(e.name, entry + kV1UserCaption);
    }
}

void SetStyleData(const uint8_t* block, int32_t subGeneration, qlDevT_ParamSet& set)
{
    // Without a block the set keeps its tables and its old style list.
    if (block == nullptr)
        return;
    if (subGeneration <= 1)
        SetStyleDataV1(block, set);
    else if (subGeneration <= 4)
        SetStyleDataV2(block, set);
    else
        SetStyleDataV3(block, set);
}

}  // namespace devlibb
