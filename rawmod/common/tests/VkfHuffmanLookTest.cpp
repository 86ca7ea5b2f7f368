// The look-ups of the sensor data's Huffman tables: for every run of next bits, the one code of
// the table that starts it (codes assigned in order of length, as in JPEG), or none when every
// code that could start it is longer than the look-up.
#include <gtest/gtest.h>

#include <vector>

#include "decode/qlVkfHuffman.h"
#include "decode/qlVkfTables.h"

namespace {

struct Code {
    uint32_t bits;
    int length;
    uint8_t symbol;
};

std::vector<Code> canonicalCodes(const qlVkfHuffmanTable& t)
{
    std::vector<Code> codes;
    uint32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length, code <<= 1)
        for (int i = 0; i < t.counts[length - 1]; ++i)
            codes.push_back({code++, length, t.symbols[k++]});
    return codes;
}

// The code that the next `width` bits start with, if it has no more than width bits.
const Code* codeStarting(const std::vector<Code>& codes, uint32_t next, int width)
{
    for (const Code& c : codes)
        if (c.length <= width && (next >> (width - c.length)) == c.bits)
            return &c;
    return nullptr;
}

TEST(VkfHuffmanLook, EveryRunOfNextBitsFindsTheCodeItStartsWith)
{
    for (uint32_t set = 0; set < 3; ++set) {
        const qlVkfTableSet& tables = qlVkfTableSetFor(set);
        for (const qlVkfHuffmanTable* t : {&tables.first, &tables.second}) {
            qlVkfHuffman table;
            ASSERT_TRUE(table.Build(*t));
            const std::vector<Code> codes = canonicalCodes(*t);
            for (const int width : {8, qlVkfHuffman::kWideBits}) {
                for (uint32_t next = 0; next < (1u << width); ++next) {
                    const Code* c = codeStarting(codes, next, width);
                    const qlVkfHuffman::Peek& p = width == 8 ? table.Look(uint8_t(next)) : table.LookWide(next);
                    ASSERT_EQ(p.length, c ? c->length : 0) << "set " << set << ", " << width << " bits " << next;
                    if (c) {
                        EXPECT_EQ(p.symbol, c->symbol) << "set " << set << ", " << width << " bits " << next;
                    }
                }
            }
        }
    }
}

}  // namespace
