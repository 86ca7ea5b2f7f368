/*
 * Checks the search through a run of packed property records and the object that holds one record
 * as an answer. A record is a two-byte id, a four-byte length and then that many bytes of data,
 * with no padding between the parts. The helpers build intact records and bare headers that claim
 * data they lack, and join them into runs for the search.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ihlPropertyRecord.h"

namespace {

std::vector<uint8_t> record(uint16_t id, uint32_t length, uint8_t fill = 0xEE)
{
    // The sum is made in size_t so that six header bytes added to a large length do not wrap on a
    // 64-bit platform.
    std::vector<uint8_t> bytes(6 + size_t{length}, fill);
    ihl::StoreValue(bytes.data(), id);
    ihl::StoreValue(bytes.data() + 2, length);
    return bytes;
}

// A record header that claims more data than follows it.
std::vector<uint8_t> header(uint16_t id, uint32_t length)
{
    std::vector<uint8_t> bytes(6);
    ihl::StoreValue(bytes.data(), id);
    ihl::StoreValue(bytes.data() + 2, length);
    return bytes;
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> run;
    for (const auto& part : parts)
        run.insert(run.end(), part.begin(), part.end());
    return run;
}

}  // namespace

TEST(PropertyRun, SearchStopsAtTheEndMarkerAndAtARecordThatRunsPastTheData)
{
    // An intact record(7, 6) takes 6 + 6 = 12 bytes, so the one behind it starts at offset 12. The
    // length 0xFFFFFFFA plus the six header bytes is exactly 2^32; summed in 32 bits it would wrap
    // to 0 and seem to fit.
    struct Case {
        const char* name;
        std::vector<uint8_t> run;
        uint16_t id;
        long offset;  // of the record found, -1 when none
    } cases[] = {
        {"first", join({record(7, 6), record(58, 4)}), 7, 0},
        {"second", join({record(7, 6), record(58, 4)}), 58, 12},
        {"after the end marker", join({record(7, 6), record(0, 0), record(58, 4)}), 58, -1},
        {"overrunning record", join({record(7, 6), header(9, 100)}), 9, -1},
        {"behind an overrunning record", join({header(9, 100), record(58, 4)}), 58, -1},
        {"shorter than a header", std::vector<uint8_t>{7, 0, 0, 0, 0}, 7, -1},
        {"length near the 32-bit end", header(7, 0xFFFFFFFA), 7, -1},
        {"absent", join({record(7, 6)}), 8, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t* found = ihl::FindRecord(c.run.data(), static_cast<uint32_t>(c.run.size()), c.id);
        EXPECT_EQ(found == nullptr ? -1L : long(found - c.run.data()), c.offset);
    }
}

TEST(PropertyAnswer, CopiesUpToTheCapacityAndReadsOnlyHeldBytes)
{
    const std::vector<uint8_t> bytes = record(128, 10, 0x41);
    ihl::PropertyAnswer answer;
    answer.SetRecord(bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint8_t out[16] = {};
    // The copy includes the header: the full record is 6 + 10 = 16 bytes, and a capacity of 8 cuts
    // it.
    EXPECT_EQ(answer.CopyTo(out, 8), 8u);
    EXPECT_EQ(answer.CopyTo(out, sizeof out), 16u);
    // The data has ten bytes. Four bytes from offset 8 would end at 12, while two end exactly at
    // 10.
    EXPECT_EQ(answer.U32(8), 0u) << "a value past the data is not read";
    EXPECT_EQ(answer.U16(8), 0x4141);

    // A record that claims more than it holds keeps only what is there.
    ihl::PropertyAnswer cut;
    // Eight bytes are six of header and two of data, though the length field still says 10.
    cut.SetRecord(bytes.data(), 8);
    EXPECT_EQ(cut.Length(), 10u);
    EXPECT_EQ(cut.DataSize(), 2u);
    cut.Relabel(0x8040);
    EXPECT_EQ(cut.Id(), 0x8040);
}
