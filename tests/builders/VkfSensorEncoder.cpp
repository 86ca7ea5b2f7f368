/*
 * Turns a plane of samples into a low-bit area and a Huffman-coded bit stream. Samples become
 * differences over the whole plane first; these are then cut into blocks of 64, and each value
 * goes out as a table symbol followed by its extra bits. The code tables are expanded from compact
 * text on each call, and one BitWriter runs through all blocks, so blocks are not byte-aligned.
 */
#include "VkfSensorEncoder.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace qltest {

namespace {

// The table sets as the format describes them: code-length counts, then symbols in code order.
struct TableText {
    // Entry i is the number of codes that are i + 1 bits long.
    uint8_t counts[16];
    const char* symbols;
};

// Symbols here are bit counts 0 to 11, enough for the change between two first values, which can
// reach 2046.
const TableText kFirst[3] = {
    {{0, 1, 4, 2, 3, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "04 03 05 06 02 07 01 08 09 00 0A 0B"},
    {{0, 2, 2, 3, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, "03 02 04 01 05 00 06 07 09 08 0A 0B"},
    {{0, 0, 6, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "06 05 07 04 08 03 09 02 00 0A 01 0B"},
};

// The high digit of a symbol is the number of zeros skipped, the low digit the bit count of the
// value after them. Bit counts stop at 10; F0 stands for sixteen zeros and 00 for the end of a
// block.
const TableText kSecond[3] = {
    {{0, 2, 2, 2, 1, 4, 2, 1, 2, 5, 1, 1, 0, 0, 0, 139},
     "03 04 02 05 01 06 07 08 12 13 11 14 09 15 22 00 21 16 0A F0 23 17 24 31 32 18 19 "
     "33 25 41 34 42 35 51 36 37 38 29 79 26 1A 39 56 57 28 27 52 55 58 43 76 59 77 54 "
     "61 F9 71 78 75 96 97 49 B7 53 D7 74 B6 98 47 48 95 69 99 91 FA B8 68 B5 B9 D6 F7 "
     "D8 67 46 45 94 89 F8 81 D5 F6 B4 88 B1 2A 44 72 D9 87 66 D4 F5 3A A7 73 A9 A8 86 "
     "62 C7 65 C8 C9 A1 F4 D1 E9 5A 92 85 A6 E7 93 E8 C1 C6 7A 64 E1 4A 6A E6 B3 F1 D3 "
     "A5 8A B2 9A BA 84 A4 63 E5 C5 F3 D2 C4 82 AA DA E4 F2 CA 83 A3 A2 C3 EA C2 E2 E3"},
    {{0, 2, 2, 1, 4, 1, 4, 1, 3, 3, 1, 0, 0, 0, 0, 140},
     "02 03 01 04 05 12 11 06 13 07 08 14 22 09 21 00 23 15 31 32 0A 16 F0 24 33 41 42 "
     "19 17 25 18 51 34 43 52 29 35 61 39 71 62 36 53 26 38 1A 37 81 27 91 79 55 45 28 "
     "72 59 A1 B1 44 69 54 58 D1 FA 57 E1 F1 B9 49 47 63 6A F9 56 46 A8 2A 4A 78 99 3A "
     "75 74 86 65 C1 76 B6 96 D6 89 85 C9 F5 95 B4 C7 F7 8A 97 B8 73 B7 D8 D9 87 A7 7A "
     "48 82 84 EA F4 A6 C5 5A 94 A4 C6 92 C3 68 B5 C8 E4 E5 E6 E9 A2 A3 E3 C2 66 67 93 "
     "AA D4 D5 E7 F8 88 9A D7 77 C4 64 E2 98 A5 CA DA E8 F3 F6 A9 B2 B3 F2 D2 83 BA D3"},
    {{0, 0, 6, 2, 1, 3, 3, 2, 5, 1, 2, 2, 8, 10, 0, 117},
     "04 05 03 06 02 07 01 08 09 12 13 14 11 15 0A 16 17 F0 00 22 21 18 23 19 24 32 31 "
     "25 33 38 37 34 35 36 39 79 57 58 59 28 56 78 27 41 29 77 26 42 76 99 1A 55 98 97 "
     "F9 48 54 96 89 47 B7 49 FA 75 68 B6 67 69 B9 B8 D8 52 D7 88 B5 74 51 46 D9 F8 3A "
     "D6 87 45 7A 95 D5 F6 86 B4 A9 94 53 2A A8 43 F5 F7 D4 66 A7 5A 44 8A C9 E8 C8 E7 "
     "9A 6A 73 4A 61 C7 F4 C6 65 E9 72 E6 71 91 93 A6 DA 92 85 62 F3 C5 B2 A4 84 BA 64 "
     "A5 B3 D2 81 E5 D3 AA C4 CA F2 B1 E4 D1 83 63 EA C3 E2 82 F1 A3 C2 A1 C1 E3 A2 E1"},
};

// Indexed by symbol in the code tables; length 0 marks a symbol the table does not have.
struct Code {
    uint32_t bits = 0;
    int length = 0;
};

// Canonical codes: each next code of a length is the previous plus one; a longer length
// shifts the next code left.
std::vector<Code> assignCodes(const TableText& t)
{
    // In the first table of kFirst, symbol 04 gets 00, then 03, 05, 06 and 02 get 010 to 101, and
    // 07 starts the four-bit codes at 1100.
    std::vector<Code> codes(256);
    std::istringstream in(t.symbols);
    uint32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < t.counts[length - 1]; ++i) {
            std::string hex;
            if (!(in >> hex))
                throw std::logic_error("table text is short of symbols");
            codes[std::stoul(hex, nullptr, 16)] = {code++, length};
        }
        code <<= 1;
    }
    return codes;
}

// Collects bits from the highest down and sends out a byte when eight are in.
class BitWriter {
public:
    void put(uint32_t bits, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = uint8_t((byte_ << 1) | ((bits >> i) & 1));
            if (++filled_ == 8)
                flushByte();
        }
    }
    Bytes finish()
    {
        // Adds nothing when the stream already ends on a byte. The result is moved out, so finish
        // is the writer's last call.
        while (filled_ != 0)
            put(1, 1);
        return std::move(out_);
    }

private:
    void flushByte()
    {
        out_.push_back(byte_);
        if (byte_ == 0xFF)
            out_.push_back(0x00);
        byte_ = 0;
        filled_ = 0;
    }
    Bytes out_;
    uint8_t byte_ = 0;
    int filled_ = 0;
};

// The number of bits in the magnitude: 0 gives 0, -5 gives 3, 1023 gives 10.
int category(int32_t v)
{
    uint32_t m = uint32_t(v < 0 ? -v : v);
    int c = 0;
    while (m) {
        ++c;
        m >>= 1;
    }
    return c;
}

void putSymbol(BitWriter& w, const std::vector<Code>& codes, int symbol)
{
    const Code& c = codes[size_t(symbol)];
    if (c.length == 0)
        throw std::logic_error("symbol missing from its table");
    w.put(c.bits, c.length);
}

// A negative value is stored as v + 2^c - 1, so its top bit is 0 where a positive one has 1: with
// c = 3, 5 is 101 and -5 is 010.
void putValue(BitWriter& w, int32_t v, int c)
{
    if (c)
        w.put(uint32_t(v >= 0 ? v : v + (1 << c) - 1), c);
}

}  // namespace

EncodedSensorData encodeSensorData(const SensorPlane& plane, int tableSet, SampleForm form)
{
    const bool lowApart = form == SampleForm::LowBitsApart;
    // Samples are taken four at a time within a line, but blocks may run across line ends, so only
    // the total must divide by 64.
    if (plane.width % 4 != 0 || (size_t(plane.width) * size_t(plane.height)) % 64 != 0)
        throw std::invalid_argument("the sensor plane does not fill whole groups and blocks");
    const size_t count = size_t(plane.width) * size_t(plane.height);
    EncodedSensorData out;
    out.lowBits.resize(lowApart ? count / 4 : 0);
    std::vector<int32_t> differences(count);
    for (int y = 0; y < plane.height; ++y) {
        int32_t even = 512;
        int32_t odd = 512;
        for (int x = 0; x < plane.width; x += 4) {
            const size_t i = size_t(y) * size_t(plane.width) + size_t(x);
            int32_t h[4];
            uint8_t low = 0;
            for (int k = 0; k < 4; ++k) {
                const uint16_t sample = plane.samples[i + size_t(k)];
                h[k] = lowApart ? sample >> 2 : sample;
                // The first sample takes the lowest bits: low bits 1, 2, 3, 0 make 0x39.
                low = uint8_t(low | ((sample & 3) << (2 * k)));
            }
            if (lowApart)
                out.lowBits[i / 4] = low;
            // Each sample is predicted from the one two places before it, its neighbour of the
            // same colour column: 520, 500, 522, 500 at a line start give 8, -12, 2, 0.
            differences[i] = h[0] - even;
            differences[i + 1] = h[1] - odd;
            differences[i + 2] = h[2] - h[0];
            differences[i + 3] = h[3] - h[1];
            even = h[2];
            odd = h[3];
        }
    }
    const std::vector<Code> first = assignCodes(kFirst[tableSet]);
    const std::vector<Code> second = assignCodes(kSecond[tableSet]);
    BitWriter w;
    // Carried from block to block across the whole plane and not reset at a line start.
    int32_t previousFirst = 0;
    for (size_t b = 0; b < count / 64; ++b) {
        const int32_t* v = &differences[b * 64];
        const int32_t dc = v[0] - previousFirst;
        previousFirst = v[0];
        const int c0 = category(dc);
        putSymbol(w, first, c0);
        putValue(w, dc, c0);
        int run = 0;
        for (int k = 1; k < 64; ++k) {
            if (v[k] == 0) {
                ++run;
                continue;
            }
            // Long runs are written only once a nonzero value follows: 18 zeros and then -5 give
            // F0, 0x23 and the bits 010.
            for (; run >= 16; run -= 16)
                putSymbol(w, second, 0xF0);
            const int c = category(v[k]);
            putSymbol(w, second, (run << 4) | c);
            putValue(w, v[k], c);
            run = 0;
        }
        // One symbol covers all trailing zeros; a block whose last value is nonzero gets none.
        if (run > 0)
            putSymbol(w, second, 0x00);
    }
    out.coded = w.finish();
    return out;
}

// Bytes left over after the last whole word stay as they are, and a zero key changes nothing.
Bytes scrambleBlock(Bytes block, uint32_t key)
{
    for (size_t i = 0; i + 4 <= block.size(); i += 4) {
        const uint32_t word = (uint32_t(block[i]) | uint32_t(block[i + 1]) << 8 | uint32_t(block[i + 2]) << 16 |
                               uint32_t(block[i + 3]) << 24) ^ key;
        for (int k = 0; k < 4; ++k)
            block[i + size_t(k)] = uint8_t(word >> (8 * k));
    }
    return block;
}

}  // namespace qltest
