/*
 * Keeps two develop tables for a raw object: one the module derives from another codec's reference
 * table, and one copied from the file's record. The derived table is reduced once to a list of its
 * nonzero words and rebuilt from that list when needed. The table check puts both into the
 * object's state, patches and compares the file's copy, and lays the two over each other in the
 * context. The accessors read that state, so they give null or 0 until it exists.
 */
#include "qlP03DevelopTables.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "module/qlDevelopTable.h"
#include "qlEC140Profile.h"
#include "qlRawModStatus.h"
#include "bytes/qlByteOrder.h"

namespace p03 {

namespace {

// The three groups of sixteen records in which the built-in table differs from the reference.
struct RecordGroup {
    uint32_t offset;
    uint32_t recordBytes;
};
// Byte offset of record 0 and the record size. In the first group, record 11 starts at 3100 + 11 *
// 80 = 3980 and goes to 3100 + 3 * 80 = 3340.
constexpr RecordGroup kMovedGroups[] = {{3100, 80}, {4570, 16}, {4874, 24}};
constexpr int kFirstMoved = 11;  // records 11 to 15 ...
constexpr int kMovedTo = 3;      // ... go to places 3 to 7
constexpr int kMovedCount = 5;

constexpr uint16_t kRecordAt8[] = {1, 3, 1, 1, 1, 0};

// Words the version-2 cameras write otherwise; the stages read these values.
struct TableWordAt {
    uint32_t byteOffset;
    int16_t value;
};
constexpr TableWordAt kVersion2Patch[] = {{3196, 0}, {3556, -10}, {4014, 3}, {4022, 0}};

uint16_t wordAt(const uint8_t* table, uint32_t byteOffset)
{
    return qlLoadLE16(table + byteOffset);
}

// The value passes through uint16_t so that its bit pattern is split: -10 becomes 0xFFF6 and is
// stored low byte first, as F6 and FF.
void putWord(uint8_t* table, uint32_t byteOffset, int16_t value)
{
    table[byteOffset] = uint8_t(uint16_t(value));
    table[byteOffset + 1] = uint8_t(uint16_t(value) >> 8);
}

std::vector<qlTableWord> builtInWords()
{
    std::vector<uint16_t> table(QL_DEVELOP_TABLE_WORDS, 0);
    qlBuildReferenceTable(kEC140Profile, kBuiltInTableId, table.data());
    table.resize(kBuiltInTableBytes / 2);
    for (const RecordGroup& g : kMovedGroups) {
        const uint32_t words = g.recordBytes / 2;
        const auto place = [&](int k) { return table.begin() + (g.offset / 2 + words * uint32_t(k)); };
        // Places 3 to 7 end before place 11 begins, so no record is overwritten before it is read,
        // and the old places can be cleared afterwards.
        for (int k = 0; k < kMovedCount; ++k)
            std::copy_n(place(kFirstMoved + k), words, place(kMovedTo + k));
        std::fill_n(place(kFirstMoved), words * kMovedCount, uint16_t(0));
    }
    // The record at byte 8 is the one these cameras write (the EC140 words 5 to 7, which no
    // stage reads, are 0 there).
    std::copy(std::begin(kRecordAt8), std::end(kRecordAt8), table.begin() + 4);
    std::vector<qlTableWord> out;
    // Words 0 to 3 are written by qlMakeDevelopTable itself. Zero words can be left out because it
    // clears the table before applying this list.
    for (uint16_t i = 4; i < table.size(); ++i)
        if (table[i] != 0)
            out.push_back({i, table[i]});
    return out;
}

// The cast is unchecked, so moduleState must be empty or hold a qlP03State. A failed allocation
// gives null.
qlP03State* stateOf(qlcRawInfo& raw)
{
    if (!raw.moduleState)
        raw.moduleState.reset(new (std::nothrow) qlP03State);
    return static_cast<qlP03State*>(raw.moduleState.get());
}

}  // namespace

// The list is built on the first call and then kept, so the span stays valid for callers.
std::span<const qlTableWord> qlBuiltInTableWords()
{
    static const std::vector<qlTableWord> words = builtInWords();
    return words;
}

int32_t qlMakeDevelopTable(uint16_t out[kBuiltInTableBytes / 2])
{
    std::fill_n(out, kBuiltInTableBytes / 2, uint16_t(0));
    out[0] = kBuiltInTableId;
    out[1] = kBuiltInTableVersion;
    out[2] = kBuiltInTableBytes;
    out[3] = kTableWord3;
    for (const qlTableWord& w : qlBuiltInTableWords())
        out[w.word] = w.value;
    return 0;
}

int32_t qlCheckDevelopTable(qlcRawInfo& raw)
{
    static_assert(int(kBuiltInTableBytes) <= int(QL_DEVELOP_TABLE_BYTES), "the context holds the built-in table");
    qlP03State* state = stateOf(raw);
    if (!state)
        return QL_RAW_NO_MEMORY;
    qlMakeDevelopTable(state->builtInTable);
    uint8_t* active = state->activeTable;
    // Cleared first so that a record too short for the whole table leaves zeros in the tail, not
    // bytes from an earlier check.
    std::memset(active, 0, kCameraTableBytes);
    const uint32_t at = raw.context.profile->developInfo->developTable.offset;
    if (raw.record.size() > at)
        std::memcpy(active, raw.record.data() + at, std::min<size_t>(kCameraTableBytes, raw.record.size() - at));
    const uint16_t id = wordAt(active, 0), version = wordAt(active, 2), word3 = wordAt(active, 6);
    int32_t status = 0;
    if (id != kCameraTableId && id != kOtherCameraTableId) {
        status = QL_RAW_UNSUPPORTED;
    } else {
        if (version == 2)
            for (const TableWordAt& p : kVersion2Patch)
                putWord(active, p.byteOffset, p.value);
        // Only this combination is compared byte for byte with the module's own table. The free
        // area is zeroed in the active copy itself, so later readers see zeros there.
        if (id == kCameraTableId && version == kCameraTableVersion && word3 == kTableWord3) {
            uint8_t own[kCameraTableBytes];
            qlMakeCompareTable(own);
            std::memset(active + kFreeAreaOffset, 0, kFreeAreaBytes);
            if (std::memcmp(active, own, kCameraTableBytes) != 0)
                status = QL_RAW_UNSUPPORTED;
        }
    }
    // The order matters: the file's bytes must replace the first part of the built-in table, not
    // be overwritten by it. Both copies are made for a refused table too.
    std::memcpy(raw.context.developTable, state->builtInTable, kBuiltInTableBytes);
    std::memcpy(raw.context.developTable, active, kSharedLayoutBytes);
    return status;
}

const uint8_t* qlActiveTable(const qlcRawInfo& raw)
{
    const auto* state = dynamic_cast<const qlP03State*>(raw.moduleState.get());
    return state ? state->activeTable : nullptr;
}

const uint16_t* qlBuiltInTable(const qlcRawInfo& raw)
{
    const auto* state = dynamic_cast<const qlP03State*>(raw.moduleState.get());
    return state ? state->builtInTable : nullptr;
}

// A missing state or an offset past the last whole word gives 0, which a caller cannot tell from a
// stored 0. The memcpy lets the offset be odd.
int16_t qlActiveWord(const qlcRawInfo* raw, uint32_t byteOffset)
{
    const uint8_t* t = raw ? qlActiveTable(*raw) : nullptr;
    if (!t || byteOffset + 2 > kCameraTableBytes)
        return 0;
    int16_t v;
    std::memcpy(&v, t + byteOffset, 2);
    return v;
}

}  // namespace p03
