/*
 * Derives the built-in table from the first line's table and gives the stages read access to the
 * tables held in the module state. The derived table is kept as a list of its nonzero words after
 * the header, from which qlMakeDevelopTable rebuilds the full table. qlActiveWord goes through
 * qlActiveTable and turns an absent table into 0.
 */
#include "qlCompactDevelopTables.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "firstline/qlFirstLineTables.h"
#include "module/qlDevelopTable.h"
#include "qlRawModStatus.h"

namespace compact {

namespace {

// The three groups of sixteen records in which the built-in table differs from the reference.
struct RecordGroup {
    uint32_t offset;
    uint32_t recordBytes;
};
constexpr RecordGroup kMovedGroups[] = {{3100, 80}, {4570, 16}, {4874, 24}};
constexpr int kFirstMoved = 11;  // records 11 to 15 ...
constexpr int kMovedTo = 3;      // ... go to places 3 to 7
constexpr int kMovedCount = 5;

constexpr uint16_t kRecordAt8[] = {1, 3, 1, 1, 1, 0};

std::vector<qlTableWord> builtInWords()
{
    // The first line's table is built at its own full length and only then cut to the built-in
    // size.
    std::vector<uint16_t> table(QL_DEVELOP_TABLE_WORDS, 0);
    qlBuildFirstLineTable(kBuiltInTableId, table.data());
    table.resize(kBuiltInTableBytes / 2);
    for (const RecordGroup& g : kMovedGroups) {
        const uint32_t words = g.recordBytes / 2;
        const auto place = [&](int k) { return table.begin() + (g.offset / 2 + words * uint32_t(k)); };
        // Source and target places do not overlap, so the sources can be cleared after the copy.
        // In the group at 3100 a record is 40 words, so record 11 moves from word 1990 to word
        // 1670.
        for (int k = 0; k < kMovedCount; ++k)
            std::copy_n(place(kFirstMoved + k), words, place(kMovedTo + k));
        std::fill_n(place(kFirstMoved), words * kMovedCount, uint16_t(0));
    }
    // The record at byte 8 is the one these cameras write (the first line's words 5 to 7, which no
    // stage reads, are 0 there).
    std::copy(std::begin(kRecordAt8), std::end(kRecordAt8), table.begin() + 4);
    std::vector<qlTableWord> out;
    // Words 0 to 3 are the header, which qlMakeDevelopTable writes itself.
    for (uint16_t i = 4; i < table.size(); ++i)
        if (table[i] != 0)
            out.push_back({i, table[i]});
    return out;
}

}  // namespace

std::span<const qlTableWord> qlBuiltInTableWords()
{
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    static const std::vector<qlTableWord> words = builtInWords();
    return words;
}

int32_t qlMakeDevelopTable(uint16_t out[kBuiltInTableBytes / 2])
{
    // The word list leaves out zeros, so the buffer must be cleared first.
    std::fill_n(out, kBuiltInTableBytes / 2, uint16_t(0));
    out[0] = kBuiltInTableId;
    out[1] = kBuiltInTableVersion;
    out[2] = kBuiltInTableBytes;
    out[3] = kTableWord3;
    for (const qlTableWord& w : qlBuiltInTableWords())
        out[w.word] = w.value;
    return 0;
}

const uint8_t* qlActiveTable(const qlcRawInfo& raw)
{
    // The cast gives null when there is no module state or it is of another type.
    const auto* state = dynamic_cast<const qlCompactState*>(raw.moduleState.get());
    return state ? state->activeTable : nullptr;
}

const uint16_t* qlBuiltInTable(const qlcRawInfo& raw)
{
    const auto* state = dynamic_cast<const qlCompactState*>(raw.moduleState.get());
    return state ? state->builtInTable : nullptr;
}

int16_t qlActiveWord(const qlcRawInfo* raw, uint32_t byteOffset)
{
    const uint8_t* t = raw ? qlActiveTable(*raw) : nullptr;
    // A null raw, an absent table or an offset past the last whole word reads as 0, just like a
    // stored zero.
    if (!t || byteOffset + 2 > kCameraTableBytes)
        return 0;
    int16_t v;
    std::memcpy(&v, t + byteOffset, 2);
    return v;
}

}  // namespace compact
