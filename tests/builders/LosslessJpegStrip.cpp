/*
 * Turns a plane of samples into a complete lossless JPEG stream. losslessStrip() writes the header
 * segments, has slicedOrder() rearrange the plane slice by slice, and passes the result to
 * losslessEntropyData(), which codes each sample's difference from its prediction through an
 * EntropyWriter. The same tables go into the DHT segment and the coder, so the codes written match
 * the codes declared. Rows in the coder are runs of coded samples, not rows of the plane.
 */
#include "LosslessJpegStrip.h"

#include <cstdlib>
#include <stdexcept>

namespace qltest {

namespace {

struct Code {
    uint32_t bits = 0;
    int length = 0;
};

// T.81 Annex C: codes of one length are consecutive, each length's first code is one more
// than the last code of the length before, shifted left once.
std::array<Code, 256> assignCodes(const LosslessHuffmanTable& t)
{
    // A length of 0 marks a symbol without a code. With counts 0, 1, 5, 1 the codes are 00, then
    // 010 to 110, then 1110. Counts that add up to more than the symbols make at() throw.
    std::array<Code, 256> codes{};
    uint32_t code = 0;
    size_t k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < t.counts[size_t(length - 1)]; ++i) {
            codes[t.symbols.at(k++)] = {code, length};
            ++code;
        }
        code <<= 1;
    }
    return codes;
}

LosslessHuffmanTable tableWithFirstTwo(uint8_t first, uint8_t second)
{
    LosslessHuffmanTable t;
    // Lengths 2, then five of 3, then one each of 4 ... 14.
    t.counts = {0, 1, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
    t.symbols = {first, second};
    for (uint8_t s = 2; s <= 16; ++s)
        t.symbols.push_back(s);
    return t;
}

}  // namespace

LosslessHuffmanTable losslessTableA()
{
    return tableWithFirstTwo(0, 1);
}

LosslessHuffmanTable losslessTableB()
{
    return tableWithFirstTwo(1, 0);
}

std::vector<uint16_t> slicedOrder(const std::vector<uint16_t>& plane, int width, int rows, const StripSlices& s)
{
    std::vector<uint16_t> out;
    out.reserve(plane.size());
    int x0 = 0;
    for (int slice = 0; x0 < width; ++slice) {
        // With count 2, width 4 and lastWidth 2, a plane 10 wide is cut into 4, 4 and 2 columns.
        // Rejecting a width of 0 also keeps the loop from running forever.
        const int w = slice < std::max<int>(s.count, 1) ? s.width : s.lastWidth;
        if (w <= 0 || x0 + w > width)
            throw std::invalid_argument("slices do not cover the plane's width");
        for (int y = 0; y < rows; ++y)
            for (int x = x0; x < x0 + w; ++x)
                out.push_back(plane[size_t(y) * size_t(width) + size_t(x)]);
        x0 += w;
    }
    return out;
}

void EntropyWriter::bits(uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        pending_ = (pending_ << 1) | ((value >> i) & 1);
        if (++count_ == 8) {
            out_.push_back(uint8_t(pending_));
            if (pending_ == 0xFF)
                out_.push_back(0x00);
            pending_ = 0;
            count_ = 0;
        }
    }
}

Bytes EntropyWriter::finish()
{
    // With 3 bits pending this adds five one bits (31). Going through bits() means a last byte of
    // 0xFF also gets its zero byte; with nothing pending, no byte is added.
    if (count_)
        bits((1u << (8 - count_)) - 1, 8 - count_);
    // The buffer is moved out, so the writer is finished after this call.
    return std::move(out_);
}

int differenceCategory(int32_t difference)
{
    // Only the magnitude counts: 5 and -5 are both category 3, and 0 is category 0.
    uint32_t m = uint32_t(std::abs(difference));
    int s = 0;
    while (m) {
        ++s;
        m >>= 1;
    }
    return s;
}

Bytes losslessEntropyData(const std::vector<uint16_t>& coded, int samplesPerRow,
                          const std::vector<LosslessHuffmanTable>& tables)
{
    // The comparison serves as an index: 1 when there are two or more tables, 0 when there is one.
    // An empty list throws.
    const std::array<Code, 256> codes[2] = {assignCodes(tables.at(0)), assignCodes(tables.at(tables.size() > 1))};
    EntropyWriter w;
    int32_t rowStart[2] = {2048, 2048};
    int32_t previous[2] = {0, 0};
    for (size_t t = 0; t < coded.size(); ++t) {
        const int k = int(t % size_t(samplesPerRow));
        const int c = k & 1;
        const int32_t value = coded[t];
        // The first two samples of a coded row, one per component, are predicted from the same
        // positions in the row above; later ones from the sample two before. rowStart is replaced
        // only after it has been used.
        const int32_t prediction = k < 2 ? rowStart[c] : previous[c];
        if (k < 2)
            rowStart[c] = value;
        previous[c] = value;
        const int32_t d = value - prediction;
        const int s = differenceCategory(d);
        const Code& code = codes[c][size_t(s)];
        if (code.length == 0)
            throw std::invalid_argument("the table has no code for a difference's category");
        w.bits(code.bits, code.length);
        // The extra bits pick the difference within its category: 5 is written as 101, and -5 as
        // -5 + 8 - 1 = 2, or 010. Categories 0 and 16 have no extra bits.
        if (s > 0 && s < 16)
            w.bits(uint32_t(d >= 0 ? d : d + (1 << s) - 1), s);
    }
    return w.finish();
}

Bytes markerSegment(uint16_t marker, const Bytes& payload)
{
    ByteWriter w(Endian::Big);
    w.u16(marker).u16(uint16_t(payload.size() + 2)).bytes(payload);
    return w.take();
}

Bytes sof3Segment(uint16_t lines, uint16_t samplesPerLine)
{
    ByteWriter p(Endian::Big);
    // Samples are 12 bits deep. Each component holds every second sample, so samplesPerLine is
    // half the plane's width.
    p.u8(12).u16(lines).u16(samplesPerLine).u8(2);
    p.u8(1).u8(0x11).u8(0);
    p.u8(2).u8(0x11).u8(0);
    return markerSegment(0xFFC3, p.data());
}

Bytes dhtSegment(const std::vector<LosslessHuffmanTable>& tables)
{
    ByteWriter p(Endian::Big);
    for (size_t i = 0; i < tables.size(); ++i) {
        p.u8(uint8_t(i));
        for (uint8_t n : tables[i].counts)
            p.u8(n);
        p.bytes(tables[i].symbols);
    }
    return markerSegment(0xFFC4, p.data());
}

Bytes sosSegment()
{
    // Two components with tables 0 and 1, predictor 1, no point transform.
    return markerSegment(0xFFDA, {2, 1, 0x00, 2, 0x10, 1, 0, 0});
}

Bytes losslessStrip(const std::vector<uint16_t>& plane, int width, int rows, const StripSlices& slices,
                    const LosslessStripOptions& o)
{
    ByteWriter w(Endian::Big);
    w.u16(0xFFD8);
    for (const Bytes& s : o.leadingSegments)
        w.bytes(s);
    // The overrides change only what the header states; the samples are still coded with the
    // plane's own width and rows.
    w.bytes(sof3Segment(o.frameLines.value_or(uint16_t(rows)), o.frameSamplesPerLine.value_or(uint16_t(width / 2))));
    w.bytes(dhtSegment(o.tables));
    w.bytes(sosSegment());
    w.bytes(losslessEntropyData(slicedOrder(plane, width, rows, slices), width, o.tables));
    if (o.endOfImage)
        w.u16(0xFFD9);
    return w.take();
}

}  // namespace qltest
