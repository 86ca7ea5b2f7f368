// The lossless-JPEG sensor strip of VK2 files: the kit's strips decode bit-exactly to the
// mosaic they were written from, whatever the slices, tables and byte order; a damaged strip is
// refused with 2 before anything is read or written outside a buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "Ec223CameraFile.h"
#include "qlVK2Lossless.h"
#include "streams/qlStreams.h"
#include "support/RawFixtures.h"

using namespace rawtest;
using namespace qltest;

namespace {

// The develop information a file's reader would give for the content.
struct FileInfo {
    Bytes file;
    std::unique_ptr<ec223::qlVK2developInfo> info = std::make_unique<ec223::qlVK2developInfo>();
};

// Where vk2File put the strip: found by its bytes, which follow the file's directories.
FileInfo fileInfo(const Vk2FileContent& c)
{
    FileInfo f;
    f.file = vk2File(c);
    std::memset(f.info.get(), 0, sizeof *f.info);
    const auto at = std::search(f.file.begin(), f.file.end(), c.rawStrip.begin(), c.rawStrip.end());
    EXPECT_NE(at, f.file.end());
    f.info->rawStripOffset = uint32_t(at - f.file.begin());
    f.info->rawStripByteCount = uint32_t(c.rawStrip.size());
    std::memcpy(&f.info->sensorLayout, c.sensorLayout.data(), 34);
    std::memcpy(f.info->rawSlices, c.slices.data(), 6);
    return f;
}

struct Decoded {
    int32_t status;
    std::vector<uint16_t> samples;
    uint32_t written;
};

Decoded decode(const Bytes& file, const ec223::qlVK2developInfo& info, qllStream* source = nullptr)
{
    BytesStream s(file);
    qllStream* plane = qlCreateGrowMemStream(16, QLL_PROGRESS_NONE, nullptr, "plane");
    Decoded d{};
    d.status = ec223::qlVK2DecodeRawStrip(source ? source : s.stream, info, plane);
    d.written = qlGetMemStreamLength(plane);
    const auto* p = static_cast<const uint16_t*>(qlGetMemStreamBuffer(plane));
    d.samples.assign(p, p + d.written / 2);
    qlDisposeMemStream(plane, 1);
    return d;
}

size_t differing(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b)
{
    size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += a[i] != b[i];
    return n;
}

TEST(VK2SensorDecode, DecodesTheKitsStripsBitExactly)
{
    const struct {
        const char* what;
        int width, height;
        StripSlices slices;
        Endian order;
        std::vector<LosslessHuffmanTable> tables;
    } cases[] = {
        {"one slice", 48, 16, {1, 48, 0}, Endian::Little, {losslessTableA(), losslessTableB()}},
        {"one slice, big-endian file", 48, 16, {1, 48, 0}, Endian::Big, {losslessTableA(), losslessTableB()}},
        {"two slices and a last one", 64, 12, {2, 20, 24}, Endian::Little, {losslessTableA(), losslessTableB()}},
        {"several slices, big-endian file", 64, 12, {2, 20, 24}, Endian::Big, {losslessTableA(), losslessTableB()}},
        {"last slices as wide as the others", 64, 4, {1, 16, 16}, Endian::Little, {losslessTableA(), losslessTableB()}},
        {"slice count 0 is one regular slice", 40, 8, {0, 16, 24}, Endian::Little, {losslessTableA(), losslessTableB()}},
        // 16 samples fill columns 0-7 of both rows, the next 8 columns 8-11.
        {"one slice of 8 and one of 4", 12, 2, {1, 8, 4}, Endian::Little, {losslessTableA(), losslessTableB()}},
        {"one table for both components", 48, 16, {1, 48, 0}, Endian::Little, {losslessTableB()}},
    };
    for (const auto& c : cases) {
        LosslessStripOptions o;
        o.tables = c.tables;
        o.leadingSegments = {markerSegment(0xFFE1, Bytes(40, 0xAB)), markerSegment(0xFFFE, {'c', 'o', 'm'})};
        const Ec223File f = ec223File(c.width, c.height, c.slices, c.order, o);
        const FileInfo fi = fileInfo(f.content);
        const Decoded d = decode(fi.file, *fi.info);
        ASSERT_EQ(d.status, 0) << c.what;
        EXPECT_EQ(d.written, uint32_t(2 * c.width * c.height)) << c.what;
        EXPECT_EQ(differing(d.samples, f.plane.samples), 0u) << c.what;
    }
}

// Strips coded by hand with table A (category 0: 00, category 1: 010, category 2: 011,
// category 10: 11111110), so that the predictors and the stuffing are those of the format, not
// of the kit's encoder.
Decoded handCoded(int width, int rows, const Bytes& entropy)
{
    Vk2FileContent c;
    c.sensorLayout = ec223SensorRecord(width, rows);
    c.sensorLayout[5] = c.sensorLayout[6] = c.sensorLayout[7] = c.sensorLayout[8] = 0;
    c.rawStrip = concat({{0xFF, 0xD8}, sof3Segment(uint16_t(rows), uint16_t(width / 2)),
                         dhtSegment({losslessTableA()}), sosSegment(), entropy});
    c.slices = {1, uint16_t(width), 0};
    const FileInfo fi = fileInfo(c);
    return decode(fi.file, *fi.info);
}

TEST(VK2SensorDecode, DropsTheByteAfter0xFF)
{
    // +1023 (11111110 1111111111), -1 (010 0), 0 (00), 0 (00), then one bits: FE FF D0 3F, with
    // the zero byte stuffed after FF.
    const Decoded d = handCoded(4, 1, {0xFE, 0xFF, 0x00, 0xD0, 0x3F});
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.samples, (std::vector<uint16_t>{3071, 2047, 3071, 2047}));
}

TEST(VK2SensorDecode, ARowStartsFromTheFirstSampleOfItsComponentInTheRowAbove)
{
    // Row 0: +1, -2 (011 01), +2 (011 10), 0; row 1: +1, 0, 0, 0.
    const Decoded d = handCoded(4, 2, {0x56, 0xB8, 0x50, 0x3F});
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.samples, (std::vector<uint16_t>{2049, 2046, 2051, 2046, 2050, 2046, 2050, 2046}));
}

TEST(VK2SensorDecode, TheLargestCategoryIsDamagedDataForTwelveBitSamples)
{
    // Category 16 (table A: thirteen ones and a zero) would add 32768 with no further bits: no
    // difference of two 12-bit samples needs it, so a strip that codes it is damaged. The odd
    // component decodes 0 (00) twice; 0xFF bytes are followed by a stuffed zero.
    const Decoded d = handCoded(4, 1, {0xFF, 0x00, 0xF8, 0xFF, 0x00, 0xF8, 0x00, 0x00});
    EXPECT_EQ(d.status, 2);
}

struct Damage {
    const char* what;
    Bytes strip;
    std::array<uint16_t, 3> slices = {1, 16, 0};
    int32_t stripLengthChange = 0;
};

TEST(VK2SensorDecode, RefusesDamagedStripsWith2)
{
    const int w = 16, h = 4;
    const Ec223File good = ec223File(w, h, {1, 16, 0});
    const SensorPlane& plane = good.plane;
    const std::vector<LosslessHuffmanTable> tables = {losslessTableA(), losslessTableB()};
    const Bytes data = losslessEntropyData(plane.samples, w, tables);
    const Bytes soi = {0xFF, 0xD8};
    const Bytes sof = sof3Segment(h, w / 2), dht = dhtSegment(tables), sos = sosSegment();
    LosslessHuffmanTable seventeen;  // one code of one bit for category 17
    seventeen.counts[0] = 1;
    seventeen.symbols = {17};
    LosslessHuffmanTable thirteen;  // one code of one bit for category 13, beyond 12-bit samples
    thirteen.counts[0] = 1;
    thirteen.symbols = {13};
    LosslessHuffmanTable twelve;  // category 12 coded 0; the code 1 is no symbol's
    twelve.counts[0] = 1;
    twelve.symbols = {12};
    Bytes ones;  // the 14-bit all-ones code that table A leaves unused, stuffed
    for (int i = 0; i < 8; ++i)
        ones.insert(ones.end(), {0xFF, 0x00});
    LosslessHuffmanTable overCounted = losslessTableA();
    overCounted.counts[15] = 250;
    const Bytes dhtOverCounted = dhtSegment({overCounted});

    const Damage cases[] = {
        {"a frame of another height than the layout's", concat({soi, sof3Segment(h + 1, w / 2), dht, sos, data})},
        {"a frame of another width than the layout's", concat({soi, sof3Segment(h, w / 2 - 1), dht, sos, data})},
        {"no frame before the scan", concat({soi, dht, sos, data})},
        {"no table before the scan", concat({soi, sof, sos, data})},
        {"no scan", concat({soi, sof, dht})},
        {"a marker of 0xFF00", concat({soi, markerSegment(0xFF00, {1, 2}), sof, dht, sos, data})},
        {"a segment of 300 payload bytes", concat({soi, markerSegment(0xFFE1, Bytes(300, 0)), sof, dht, sos, data})},
        {"a segment length below 2", concat({soi, {0xFF, 0xE1, 0x00, 0x01}, sof, dht, sos, data})},
        {"a segment running past the strip", concat({soi, sof, {0xFF, 0xC4, 0x00, 0x40, 0x00}})},
        {"table counts beyond the segment", concat({soi, sof, dhtOverCounted, sos, data})},
        {"a category of 17", concat({soi, sof, dhtSegment({seventeen}), sos, Bytes(8, 0)})},
        {"coded data cut short", concat({soi, sof, dht, sos, Bytes(data.begin(), data.begin() + data.size() / 2)})},
        {"a category of 13", concat({soi, sof, dhtSegment({thirteen}), sos, Bytes(8, 0)})},
        {"a code no symbol uses", concat({soi, sof, dht, sos, ones})},
        // 2048 + 2048: the first sample past 12 bits.
        {"a sample beyond 12 bits", concat({soi, sof, dhtSegment({twelve}), sos, {0x40, 0x00, 0x00, 0x00}})},
        {"coded data running on behind the last sample", concat({soi, sof, dht, sos, data, Bytes(64, 0)})},
        {"a zero slice width", concat({soi, sof, dht, sos, data}), {1, 0, 16}},
        {"a zero last slice width where one is needed", concat({soi, sof, dht, sos, data}), {1, 8, 0}},
        {"slices that do not add up to the row", concat({soi, sof, dht, sos, data}), {1, 6, 4}},
        {"a slice wider than the row", concat({soi, sof, dht, sos, data}), {1, 24, 8}},
        // Slice 3 would start at column 3 x 4, past the row, instead of after slice 2.
        {"two last slices of another width", concat({soi, sof, dht, sos, data}), {1, 4, 6}},
        {"a file shorter than the strip", concat({soi, sof, dht, sos, data}), {1, 16, 0}, 1000000},
        {"an empty strip", concat({soi, sof, dht, sos, data}), {1, 16, 0}, -1000000},
    };
    for (const Damage& c : cases) {
        Vk2FileContent content = good.content;
        content.rawStrip = c.strip;
        content.slices = c.slices;
        FileInfo fi = fileInfo(content);
        if (c.stripLengthChange < -int32_t(fi.info->rawStripByteCount))
            fi.info->rawStripByteCount = 0;
        else
            fi.info->rawStripByteCount += uint32_t(c.stripLengthChange);
        const Decoded d = decode(fi.file, *fi.info);
        EXPECT_EQ(d.status, 2) << c.what;
        EXPECT_EQ(d.written, 0u) << c.what << ": nothing is written of a refused strip";
    }
}

// The source's own failures come back unchanged, and the plane is not touched.
TEST(VK2SensorDecode, PassesTheSourcesStatusOn)
{
    const Ec223File f = ec223File(16, 4, {1, 16, 0});
    const FileInfo fi = fileInfo(f.content);
    BytesStream s(fi.file);
    qllStream failing = *s.stream;
    failing.open = [](void*, uint16_t, qllStatus* st) { *st = 77; };
    EXPECT_EQ(decode(fi.file, *fi.info, &failing).status, 77);
    EXPECT_EQ(decode(fi.file, *fi.info, &failing).written, 0u);
    failing = *s.stream;
    failing.seek = [](void*, uint16_t, int32_t, qllStatus* st) { *st = 78; };
    EXPECT_EQ(decode(fi.file, *fi.info, &failing).status, 78);
    failing.seek = nullptr;
    EXPECT_EQ(decode(fi.file, *fi.info, &failing).status, 98);
}

}  // namespace
