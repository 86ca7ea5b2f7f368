/*
 * Prepares the colour table that a develop image refers to, from the set's own stored tables or
 * from the presets in a style block. PrepareLooksetTable first copies the set's table area into
 * the image, because the makers read it there, then allocates a zeroed buffer, stores its id in
 * the image and picks a maker by sub-generation. Up to 1 the table is unpacked into planes, from 2
 * to 4 it is made from the second block layout, and above that from the third. A maker that finds
 * nothing usable leaves table id 0 and an all-zero table.
 */
#include "LooksetTablePrep.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "CCodecMng.h"
#include "LooksetByteOrder.h"
#include "LooksetScramble.h"
#include "StyleBlocks.h"
#include "ids/qlIdRegistry.h"

namespace devlibb {
namespace {

// The set's packed table of colour space c, from the image's copy of its table area.
void PackedFromStored(const uint8_t* image, int32_t c, LooksetLut& table)
{
    // Colour spaces count from 1, and the callers let only 1 and 2 through. The first 4 bytes of
    // the area hold the two 16-bit table ids, so the second table starts at 4 + 4096.
    std::memcpy(table.words, image + prep::kTableArea + 4 + kLutBytes * size_t(c - 1), kLutBytes);
    DescrambleStyleData(table.words, kLutBytes, seed::kStoredForm, kQlHostIsLittleEndian);
}

void SetTableId(uint8_t* image, uint32_t id) { qlStoreHost32(image + prep::kTableId, id); }

std::unique_ptr<LuckyGridDouble> TandemGrid(const LuckyPolyTable& poly, int32_t c, const LuckyParams* params)
{
    auto grid = std::make_unique<LuckyGridDouble>();
    // A result of 0 means that no grid was made; callers must check for null.
    if (CallTandemLucky(0, 0, &poly, uint32_t(c), params, 1, grid.get()) == 0)
        return nullptr;
    return grid;
}

// Sub-generation 5 and above.
void MakeThirdLayoutTable(const uint8_t* block, size_t blockBytes, uint8_t* image, const qlDevT_ParamSet& set,
                          LooksetLut& table)
{
    const int32_t c = set.colourSpace;
    if ((c != 1 && c != 2) || blockBytes < kStyleBlockV3Size)
        return;
    const size_t l = size_t(c - 1);
    auto entryOf = [&](int k) { return block + styleblock::kV3Presets + styleblock::kV3PresetSize * size_t(k); };
    if (IsPresetStyle(set.looksetId)) {
        // Style ids count from 129, so 131 picks entry 2.
        const uint8_t* entry = entryOf(set.looksetId - 129);
        const LuckyPolyTable polyA = PolyFromStored(entry + 12 + 240 * l);
        std::unique_ptr<LuckyGridDouble> grid;
        // A flag of 1 means this colour space has a first stage with its own polynomial and
        // records. Otherwise the main polynomial alone makes the grid.
        if (StyleBlock16(entry, 492 + 2 * l) != 1) {
            grid = TandemGrid(polyA, c, nullptr);
        } else {
            const LuckyParams params = LuckyParamsV3(entry + 976 + 260 * l);
            auto first = TandemGrid(PolyFromStored(entry + 496 + 240 * l), c, &params);
            if (first) {
                grid = std::make_unique<LuckyGridDouble>();
                for (int n = 0; n < kLuckyNodes; ++n) {
                    double m[20];
                    LuckyMonomials(first->planes[0][n] / 255, first->planes[1][n] / 255, first->planes[2][n] / 255, m);
                    // Makes the twentieth coefficient of a row its constant term.
                    m[19] = 1;
                    for (int p = 0; p < 3; ++p) {
                        double sum = 0;
                        for (int k = 0; k < 20; ++k)
                            sum += double(polyA.rows[p][k]) * m[k];
                        // Coefficients are fixed point with 65536 as 1, applied to values scaled
                        // to 0 to 1. A sum of 65536 gives 255; one of 80000 gives about 311 and is
                        // held at 288, the top of the node scale.
                        double v = sum * (1.0 / 65536) * 255;
                        grid->planes[p][n] = v < 0 ? 0 : v > 288 ? 288 : v;
                    }
                }
            }
        }
        // Without the outside framework there is no grid: the develop goes without a table.
        if (!grid)
            return;
        // Set only once a grid exists, so a failure above leaves the id at 0.
        SetTableId(image, StyleBlock16(entry, 8 + 2 * l));
        RgbTblToLut(grid->planes, table);
        return;
    }
    // The preset whose first stage comes before the user table: a user style names it in the
    // block, style -2 takes it from the set's effective style.
    int k = -1;
    if (IsUserStyle(set.looksetId))
        k = StyleBlock16(block, styleblock::kBasePresetId) - 129;
    else if (set.looksetId == -2)
        k = set.effectiveStyleId - 129;
    else
        return;
    // The id and the uncomposed table are in place before the checks below, so an early return
    // still leaves a usable result.
    SetTableId(image, qlLoadHost16(image + prep::kTableArea + 2 * l));
    PackedFromStored(image, c, table);
    // A base outside the five presets (monochrome) has no records to compose: the user table
    // stands alone.
    if (k < 0 || k > 4 || StyleBlock16(entryOf(k), 492 + 2 * l) != 1)
        return;
    const uint8_t* entry = entryOf(k);
    const LuckyParams params = LuckyParamsV3(entry + 976 + 260 * l);
    auto first = TandemGrid(PolyFromStored(entry + 496 + 240 * l), c, &params);
    if (!first)
        return;
    auto planes = std::make_unique<LooksetLutPlanes>();
    // A second set of planes is needed because each lookup reads up to four nodes of the first,
    // which must stay unchanged until the loop ends.
    auto composed = std::make_unique<LooksetLutPlanes>();
    UnpackLut(table, *planes);
    for (int n = 0; n < kLuckyNodes; ++n) {
        int32_t out[3];
        // Sends the first stage's RGB at this node through the user table, so that one lookup in
        // the result does both steps. The lookup drops fractions and reads values above 255 as
        // 255.
        LookupLutTetra(*planes, first->planes[0][n], first->planes[1][n], first->planes[2][n], out);
        for (int p = 0; p < 3; ++p)
            composed->planes[p][n] = out[p];
    }
    PackLut(*composed, table);
}

}  // namespace

PreparedTable::~PreparedTable()
{
    if (m_id != 0)
        qlIdRelease(m_id);
}

uint8_t* PreparedTable::Allocate(size_t bytes)
{
    // Zero-filled, and sized before registration because assign can move the storage. A pointer
    // from an earlier call must not be used after this.
    m_buffer.assign(bytes, 0);
    if (m_id != 0)
        qlIdRelease(m_id);
    m_id = qlIdRegister(m_buffer.data());
    return m_buffer.data();
}

LuckyPolyTable PolyFromStored(const uint8_t* stored)
{
    LuckyPolyTable poly;
    // Works on a copy, so the stored bytes stay scrambled and need no alignment.
    std::memcpy(&poly, stored, sizeof poly);
    DescrambleStyleData(&poly, sizeof poly, seed::kStoredForm, kQlHostIsLittleEndian);
    return poly;
}

LuckyParams LuckyParamsV2(const uint8_t* entry)
{
    LuckyParams params{};
    params.enable = qlLoadLE32(entry + 544);
    // Limits the count to the records array; the loop fills all the records whatever the count
    // says.
    params.count = std::min(qlLoadLE32(entry + 548), kLuckyMaxRecords);
    for (uint32_t r = 0; r < kLuckyMaxRecords; ++r) {
        // Records are 36 bytes apart and their points start 4 bytes in: record 1 starts at 588,
        // its points at 592.
        const uint8_t* record = entry + 552 + 36 * r + 4;
        params.records[r].pointCount = 4;
        for (int p = 0; p < 4; ++p) {
            const uint8_t* point = record + 8 * p;
            params.records[r].points[p] = {StyleBlock16(point, 0), int16_t(StyleBlock16(point, 2)),
                                           int16_t(StyleBlock16(point, 4)), int16_t(StyleBlock16(point, 6))};
        }
    }
    return params;
}

LuckyParams LuckyParamsV3(const uint8_t* recordSet)
{
    LuckyParams params{};
    params.enable = StyleBlock16(recordSet, 0);
    // This layout has 16-bit enable and count fields and eight 32-byte records without a prefix: 4
    // + 8 * 32 = 260 bytes, the step between the colour spaces' sets.
    params.count = std::min<uint32_t>(StyleBlock16(recordSet, 2), 8);
    for (uint32_t r = 0; r < 8; ++r) {
        params.records[r].pointCount = 4;
        for (int p = 0; p < 4; ++p) {
            const uint8_t* point = recordSet + 4 + 32 * r + 8 * p;
            params.records[r].points[p] = {StyleBlock16(point, 0), int16_t(StyleBlock16(point, 2)),
                                           int16_t(StyleBlock16(point, 4)), int16_t(StyleBlock16(point, 6))};
        }
    }
    return params;
}

int32_t MakeLuckyLutV1(uint8_t* image, int32_t c, uint8_t* table)
{
    SetTableId(image, 0);
    if (c != 1 && c != 2)
        return 0;
    uint8_t scratch[kLuckyTableSize];
    // Converted in a scratch copy, so the image keeps its table in camera form.
    std::memcpy(scratch, image + prep::kFirstTableArea, kLuckyTableSize);
    int32_t code = int32_t(LooksetDataToHost(dataKind::Id(dataKind::kLuckyTable, 0), scratch, kLuckyTableSize));
    if (code != 0)
        return code;
    // Readable only after the conversion, which puts the two leading 16-bit ids into host order.
    SetTableId(image, qlLoadHost16(scratch + 2 * size_t(c - 1)));
    const uint8_t* half = scratch + kLuckyFirstHalf + kLuckyHalfSize * size_t(c - 1);
    for (size_t n = 0; n < 729; ++n) {
        const uint32_t word = qlLoadHost32(half + 4 * n);
        // Writes three planes of 729 words with the bit fields and plane order of UnpackLut, but
        // without sign extension: a chroma of -1 is stored as 1023.
        qlStoreHost32(table + 4 * n, (word >> 20) & 0x3FF);
        qlStoreHost32(table + 4 * (729 + n), word & 0x3FF);
        qlStoreHost32(table + 4 * (1458 + n), (word >> 10) & 0x3FF);
    }
    return 0;
}

void MakeLuckyLut(const uint8_t* block, size_t blockBytes, uint8_t* image, const qlDevT_ParamSet& set,
                  LooksetLut& table)
{
    SetTableId(image, 0);
    const int32_t c = set.colourSpace;
    if (c != 1 && c != 2)
        return;
    // These styles bring a finished packed table, so the style block is not needed and may be too
    // short.
    if (IsUserStyle(set.looksetId) || set.looksetId == -2) {
        SetTableId(image, qlLoadHost16(image + prep::kTableArea + 2 * size_t(c - 1)));
        PackedFromStored(image, c, table);
        return;
    }
    if (!IsPresetStyle(set.looksetId) || blockBytes < kStyleBlockV2Size)
        return;
    const uint8_t* entry = block + styleblock::kV2Presets + styleblock::kV2PresetSize * size_t(set.looksetId - 129);
    SetTableId(image, StyleBlock16(entry, 8 + 2 * size_t(c - 1)));
    // The two polynomials lie at 64 and 304 and end at 544, where the records that LuckyParamsV2
    // reads begin.
    const LuckyPolyTable poly = PolyFromStored(entry + 64 + 240 * size_t(c - 1));
    const LuckyParams params = LuckyParamsV2(entry);
    auto grid = std::make_unique<LuckyGrid>();
    CalcLucky(&poly, &params, grid.get());
    RgbTblToLut(grid->planes, table);
}

void PrepareLooksetTable(uint8_t* image, const uint8_t* block, size_t blockBytes, int32_t subGeneration,
                         const qlDevT_ParamSet& set, PreparedTable& table)
{
    uint8_t* buffer;
    if (subGeneration <= 1) {
        std::memcpy(image + prep::kFirstTableArea, set.firstTableArea, sizeof set.firstTableArea);
        buffer = table.Allocate(kFirstLayoutTableBytes);
    } else {
        std::memcpy(image + prep::kTableArea, set.thirdTableArea, sizeof set.thirdTableArea);
        buffer = table.Allocate(kLutBytes);
    }
    // The image gets the registered id of the buffer, not its address, so the PreparedTable must
    // outlive the image's use of it.
    qlStoreHost32(image + prep::kTablePointer, table.Id());
    SetTableId(image, 0);
    if (subGeneration <= 1) {
        // If the conversion fails, the buffer stays zero and the table id 0.
        MakeLuckyLutV1(image, set.colourSpace, buffer);
        return;
    }
    auto lut = std::make_unique<LooksetLut>();
    // The copy at the end runs even when a maker returns early, so the words must already be zero.
    std::memset(lut.get(), 0, sizeof(LooksetLut));
    if (subGeneration <= 4)
        MakeLuckyLut(block, blockBytes, image, set, *lut);
    else if (block != nullptr)
        MakeThirdLayoutTable(block, blockBytes, image, set, *lut);
    std::memcpy(buffer, lut->words, kLutBytes);
}

}  // namespace devlibb
