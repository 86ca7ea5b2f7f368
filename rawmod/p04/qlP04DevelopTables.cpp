/*
 * Builds the built-in develop table of both codecs and keeps, with each RAW object, the file's own
 * table for the stages. The words are put together once, as the generation's table overlaid with
 * this module's records, and reach the profile as pairs of index and value; the two codec tables
 * are then made by way of that profile. In a develop qlCheckDevelopTable has to run first, as it
 * creates the state, fills it and sets the context's table. qlDevelopWord reads from that state
 * and gives 0 until it exists.
 */
#include "qlP04DevelopTables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "module/qlDevelopTable.h"
#include "qlP04Profile.h"
#include "qlRawModStatus.h"

namespace p04 {

namespace {

// The sixteen sharpening records. The records of colour-effect level -1 (the third of each
// group of four) carry curves of their own; the gain of both gain-table records steps with the
// record.
constexpr int16_t kApcHead[10] = {1, 11, 2048, 5, 6, 0, 0, 2, 4, 1};
constexpr int16_t kDetailCurve[8] = {3, 4, 10, 5, 5, 45, 8, 27};
constexpr int16_t kWideCurve[8] = {10, 4, 10, 5, 5, 16, 8, 9};
constexpr int16_t kRCurve[8] = {13, 2, 28, 7, 2, 36, 8, 9};
constexpr int16_t kLevelMinusDetailCurve[8] = {8, 0, 20, 0, 0, 59, 0, 0};
constexpr int16_t kLevelMinusRCurve[8] = {42, 0, 20, 0, 0, 37, 0, 0};
constexpr int16_t kVerticalCurve[8] = {16, 2, 16, 4, 3, 37, 8, 12};
constexpr int16_t kAFilterCurve[8] = {0, 0, 150, 0, 0, 150, 0, 0};
constexpr int16_t kPositiveGain[12] = {550, 31, 9, 1, 1, 3, 0, 245, 82, 0, 2, 0};
constexpr int16_t kNegativeGain[12] = {480, 27, 10, 2, 1, 3, 0, 240, 95, 15, 0, 0};
constexpr int16_t kApcMiddle[3] = {1, 2, 0};
constexpr int16_t kBrightnessGain[9] = {20, 12, 44, 8, 68, 5, 88, 4, 32};
constexpr int16_t kBrightnessLimiter[4] = {1, 255, 2, 4};
// Each group of four lies 16 below the one before it, as in 128, 112, 96, 80 for the first of each
// group.
constexpr int16_t kApcGains[kApcRecordCount] = {128, 166, 96, 96, 112, 150, 80, 80, 96, 134, 64, 64, 80, 118, 48, 48};

// The six luminance-composition records, in table order: custom effect at level -1, effect 0,
// custom effect at level +1, effects 1, 2 and 3.
constexpr int16_t kCompPlain[12] = {3, 50, 31, 13, 2, 0, 3, 50, 6, 13, 5, 1};
constexpr int16_t kCompVivid[12] = {3, 50, 50, 14, 9, 2, 3, 50, 6, 6, 5, 2};
constexpr int16_t kCompLevelPlus[12] = {3, 50, 50, 14, 9, 2, 3, 50, 0, 4, 3, 2};
constexpr const int16_t* kCompRecordsInOrder[6] = {kCompPlain, kCompPlain, kCompLevelPlus,
                                                   kCompVivid, kCompPlain, kCompPlain};

// The EC131's sharpening-gain offsets by the camera's sharpness step, four bytes apart.
constexpr int16_t kGainOffsetValues[7] = {0, -3, -6, 0, 7, 18, 32};

// The offset must be even and the whole array must fit into t. Negative words keep their bit
// pattern, so -3 is stored as 65533.
template <size_t N>
void put(std::vector<uint16_t>& t, uint32_t byteOffset, const int16_t (&words)[N])
{
    for (size_t i = 0; i < N; ++i)
        t[byteOffset / 2 + i] = uint16_t(words[i]);
}

// The pieces fill the record's 184 bytes without a gap, so one of another length would run into
// its neighbour or leave a hole. Record 2 starts at 74 + 2 * 184 = 442 and has its two gains at
// 566 and 592.
void putApcRecord(std::vector<uint16_t>& t, uint32_t k)
{
    const uint32_t at = kApcRecords + kApcRecordBytes * k;
    const bool levelMinus = k % 4 == 2;
    put(t, at, kApcHead);
    put(t, at + 20, levelMinus ? kLevelMinusDetailCurve : kDetailCurve);
    // At level -1 the ordinary detail curve moves to the wide curve's place, because the detail
    // place holds that level's own curve.
    put(t, at + 36, levelMinus ? kDetailCurve : kWideCurve);
    put(t, at + 52, kVerticalCurve);
    put(t, at + 68, levelMinus ? kLevelMinusRCurve : kRCurve);
    put(t, at + 84, kAFilterCurve);
    put(t, at + 100, kPositiveGain);
    t[(at + 124) / 2] = uint16_t(kApcGains[k]);
    put(t, at + 126, kNegativeGain);
    t[(at + 150) / 2] = uint16_t(kApcGains[k]);
    put(t, at + 152, kApcMiddle);
    put(t, at + 158, kBrightnessGain);
    put(t, at + 176, kBrightnessLimiter);
}

// The generation's camera table (the EC119_121 module's) as the base; what the stages of this
// module read at their own places is this module's.
std::vector<qlTableWord> builtInWords()
{
    std::vector<uint16_t> t(kDevelopTableBytes / 2, 0);
    uint8_t generation[compact::kCameraTableBytes];
    compact::qlMakeCompareTable(generation);
    std::memcpy(t.data(), generation, sizeof generation);
    for (uint32_t k = 0; k < kApcRecordCount; ++k)
        putApcRecord(t, k);
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t i = 0; i < 12; ++i)
            t[(kCompRecords + kCompRecordBytes * r) / 2 + i] = uint16_t(kCompRecordsInOrder[r][i]);
    for (uint32_t i = 0; i < 7; ++i)
        t[(kGainOffsets + 4 * i) / 2] = uint16_t(kGainOffsetValues[i]);
    std::vector<qlTableWord> out;
    // The first four words are left to the header values of the profile, and zeros are dropped
    // because a word without an entry counts as 0.
    for (uint16_t i = 4; i < t.size(); ++i)
        if (t[i] != 0)
            out.push_back({i, t[i]});
    return out;
}

// The profile itself asks for qlBuiltInTableWords while it is being set up, so builtInWords must
// not come back through here. The low byte goes first on every host: 305, which is 0x0131, becomes
// 0x31, 0x01.
int32_t makeTable(uint16_t tableId, uint8_t out[kDevelopTableBytes])
{
    uint16_t table[QL_DEVELOP_TABLE_WORDS];
    qlBuildReferenceTable(qlP04Profile(), tableId, table);
    for (uint32_t i = 0; i < kDevelopTableBytes / 2; ++i) {
        out[2 * i] = uint8_t(table[i]);
        out[2 * i + 1] = uint8_t(table[i] >> 8);
    }
    return 0;
}

qlP04State* stateOf(qlcRawInfo& raw)
{
    if (!raw.moduleState)
        raw.moduleState.reset(new (std::nothrow) qlP04State);
    // Null if the allocation failed or the object holds a state of another type; the caller
    // answers both with the status for lack of memory.
    return dynamic_cast<qlP04State*>(raw.moduleState.get());
}

}  // namespace

std::span<const qlTableWord> qlBuiltInTableWords()
{
    static const std::vector<qlTableWord> words = builtInWords();
    return words;
}

int32_t qlMakeDevelopTableEC131(uint8_t out[kDevelopTableBytes])
{
    return makeTable(kEC131TableId, out);
}

int32_t qlMakeDevelopTableEC129(uint8_t out[kDevelopTableBytes])
{
    return makeTable(kEC129TableId, out);
}

int32_t qlCheckDevelopTable(qlcRawInfo& raw)
{
    qlP04State* state = stateOf(raw);
    if (!state)
        return QL_RAW_NO_MEMORY;
    compact::qlMakeDevelopTable(state->builtInTable);
    // Clearing first means that a file's table shorter than 4470 bytes is followed by zeros and
    // not by words of the previous develop.
    std::memset(state->developTable, 0, kDevelopTableBytes);
    std::memcpy(state->developTable, raw.info.developTable,
                std::min<uint32_t>(kDevelopTableBytes, raw.info.developTableBytes));
    std::memcpy(state->activeTable, state->developTable, compact::kCameraTableBytes);
    // The status is only returned after the copies below, so the context gets its table even when
    // the check refuses the file.
    const int32_t status = ::qlCheckDevelopTable(raw.context, raw.info);
    // The framework's stages read the fixed table, but where the two tables share their layout.
    std::memcpy(raw.context.developTable, state->builtInTable, compact::kBuiltInTableBytes);
    std::memcpy(raw.context.developTable, state->developTable, compact::kSharedLayoutBytes);
    return status;
}

int16_t qlDevelopWord(const qlcRawInfo* raw, uint32_t byteOffset)
{
    const auto* state = raw ? dynamic_cast<const qlP04State*>(raw->moduleState.get()) : nullptr;
    if (!state || byteOffset + 2 > kDevelopTableBytes)
        return 0;
    int16_t v;
    std::memcpy(&v, state->developTable + byteOffset, 2);
    return v;
}

}  // namespace p04
