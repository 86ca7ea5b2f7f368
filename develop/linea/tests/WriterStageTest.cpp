// The JPEG header stages, the codec writer stages, JFIF encoding and the Exif-TIFF conversion,
// against the real codec and parse library and, where installed, Debian's own readers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CameraFiles.h"
#include "CodecBinding.h"
#include "DevCodecCalls.h"
#include "DevConversions.h"
#include "DevWriterStages.h"
#include "ImageTools.h"
#include "JpegWriter.h"
#include "PlugInFolder.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"

namespace devtest {
namespace {

using namespace devlib;
using Bytes = std::vector<uint8_t>;

// The start every JFIF file of the codec has: SOI and an APP0 of length 16, "JFIF", 1.01,
// density units 0, densities 1 and 1, no thumbnail.
Bytes CodecStart(const Bytes& rest)
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// SOI and the JFIF APP0 as the format describes them, with these densities in dots per inch.
Bytes ExpectedStart(uint8_t minor, uint16_t x, uint16_t y)
{
    // Density unit 1 means dots per inch, and both densities go in high byte first: 300 becomes
    // 0x01, 0x2C. The caller passes the minor version because the plain JFIF stage is expected to
    // write 1.01 and the developed stage 1.02.
    return {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, minor, 1,
            uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y), 0, 0};
}

// Sends the bytes through a stage in one open, write and close. A failed ASSERT leaves only this
// helper, so the calling test still runs on to its own checks.
void WriteThrough(qllStream* stage, const Bytes& bytes)
{
    qllStatus status = 0;
    stage->open(stage->context, QLL_OPEN_WRITE, &status);
    ASSERT_EQ(status, 0);
    uint32_t length = static_cast<uint32_t>(bytes.size());
    stage->write(stage->context, bytes.data(), &length, &status);
    ASSERT_EQ(status, 0);
    // The length comes back as the count taken from the caller, not the count sent on, so it must
    // match even when the stage puts a longer header in the output.
    EXPECT_EQ(length, bytes.size());
    stage->close(stage->context, &status);
}

// Red runs from 0 to 255 across the width and green down the height, so a swapped axis or a
// shifted row shows up in a comparison. In a row of 40, x = 20 gives 20 * 255 / 39 = 130. Blue
// wraps at 256: x + y = 37 gives 259, stored as 3.
Bytes Gradient(uint32_t width, uint32_t height)
{
    Bytes rgb(size_t{width} * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(size_t{y} * width + x) * 3];
            p[0] = uint8_t(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = uint8_t(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = uint8_t((x + y) * 7);
        }
    return rgb;
}

// Fills the first size pair and the stored pair alike; a test that needs them to differ overwrites
// one afterwards. The braces zero the fields not set here, among them the model name.
qlBaseFullViewProperties Described(uint16_t width, uint16_t height, uint16_t dpi = 300)
{
    qlBaseFullViewProperties d{};
    d.view.imageKind = 2;
    d.view.bitsPerSample = 8;
    d.view.bitsPerPixel = 24;
    d.view.isColour = 1;
    d.view.width = d.storedWidth = width;
    d.view.height = d.storedHeight = height;
    d.view.xResolution = d.storedXResolution = dpi;
    d.view.yResolution = d.storedYResolution = dpi;
    d.fileBitsPerPixel = 2.0f;
    return d;
}

// Segment markers in file order, up to the scan.
std::vector<uint8_t> Markers(const Bytes& jpeg)
{
    std::vector<uint8_t> markers;
    size_t at = 2;
    // Reading a marker and its length takes four bytes, so the walk ends when fewer remain or when
    // the next byte does not start a marker.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        markers.push_back(jpeg[at + 1]);
        if (jpeg[at + 1] == 0xDA)
            break;
        // The length counts its own two bytes but not the marker's two, hence the extra 2. For the
        // JFIF APP0 at offset 2 with length 16 the next segment starts at 2 + 2 + 16 = 20.
        at += 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    }
    return markers;
}

class WithCodec : public testing::Test {
protected:
    void SetUp() override
    {
        if (!BindBuiltCodecAndParse())
            GTEST_SKIP() << "the codec or parse bundle was not built";
    }
};

TEST(JfifHeaderStage, PutsTheCallersDensityInPlaceOfTheCodecsApp0)
{
    MemStream out;
    int32_t status = -1;
    qllStream* stage = qlDevCreateJfifHeaderStage(out.get(), 300, 200, &status);
    ASSERT_NE(stage, nullptr);
    WriteThrough(stage, CodecStart({0xFF, 0xDB, 1, 2, 3}));
    Bytes expected = ExpectedStart(1, 300, 200);
    expected.insert(expected.end(), {0xFF, 0xDB, 1, 2, 3});
    EXPECT_EQ(out.Bytes(), expected);
    EXPECT_EQ(qlDevDisposeJfifHeaderStage(stage), 0);
    EXPECT_EQ(qlDevDisposeJfifHeaderStage(nullptr), 98);
}

// Runs three of the four pairings: the Exif start as first data, and both starts after four other
// bytes. A JFIF start may be replaced only where it opens the stream, which the test above covers.
TEST(JfifHeaderStage, PassesAnythingElseUnchanged)
{
    const Bytes notJfif = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10, 'E', 'x', 'i', 'f', 0, 0, 1, 2,
                           3,    4,    5,    6,    7,    8,    9,   10,  11,  12};
    const Bytes jfif = CodecStart({9, 9});
    for (const bool atStart : {true, false}) {
        for (const Bytes& data : {notJfif, jfif}) {
            if (atStart && data == jfif)
                continue;
            MemStream out;
            qllStream* stage = qlDevCreateJfifHeaderStage(out.get(), 300, 300, nullptr);
            qllStatus status = 0;
            stage->open(stage->context, QLL_OPEN_WRITE, &status);
            uint32_t length = 4;
            const Bytes lead = {1, 2, 3, 4};
            if (!atStart)
                stage->write(stage->context, lead.data(), &length, &status);
            length = static_cast<uint32_t>(data.size());
            stage->write(stage->context, data.data(), &length, &status);
            Bytes expected = atStart ? Bytes{} : lead;
            expected.insert(expected.end(), data.begin(), data.end());
            EXPECT_EQ(out.Bytes(), expected) << "at start " << atStart;
            qlDevDisposeJfifHeaderStage(stage);
        }
    }
}

TEST_F(WithCodec, DevelopedHeaderStageWritesAnEmptySegmentWhenTheSourceHasNoHeap)
{
    MemStream source(qltest::encodeJpeg(16, 8)), out;
    const qlBaseFullViewProperties d = Described(16, 8, 240);
    int32_t status = -1;
    qllStream* stage = qlDevCreateDevelopedHeaderStage(source.get(), out.get(), &d, &status);
    ASSERT_NE(stage, nullptr) << std::hex << status;
    WriteThrough(stage, CodecStart({0xFF, 0xD9}));
    Bytes expected = ExpectedStart(2, 240, 240);
    // An APP0 of length 2 holds nothing but its own length field, so the heap segment is there but
    // empty. FF D9 is the codec's rest, passed on behind it.
    expected.insert(expected.end(), {0xFF, 0xE0, 0x00, 0x02, 0xFF, 0xD9});
    EXPECT_EQ(out.Bytes(), expected);
    EXPECT_EQ(qlDevDisposeDevelopedHeaderStage(stage), 0);
}

TEST_F(WithCodec, DevelopedHeaderStageCarriesTheHeapOfTheSource)
{
    MemStream source(qltest::jfifHeapJpeg()), out;
    const qlBaseFullViewProperties d = Described(64, 48, 72);
    qllStream* stage = qlDevCreateDevelopedHeaderStage(source.get(), out.get(), &d, nullptr);
    ASSERT_NE(stage, nullptr);
    WriteThrough(stage, CodecStart({0xFF, 0xD9}));
    const Bytes written = out.Bytes();
    ASSERT_GT(written.size(), 30u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 20), ExpectedStart(2, 72, 72));
    ASSERT_EQ(written[20], 0xFF);
    ASSERT_EQ(written[21], 0xE0);
    // The length is stored high byte first and includes its own two bytes, so the segment ends at
    // 22 + length.
    const size_t length = size_t{written[22]} << 8 | written[23];
    ASSERT_EQ(20 + 2 + length + 2, written.size()) << "the segment holds the heap, then the codec's rest";
    // The heap image: byte-order mark, header length, then "HEAP" and its type.
    EXPECT_EQ(std::string(written.begin() + 30, written.begin() + 34), "HEAP");
    EXPECT_EQ(std::string(written.begin() + 34, written.begin() + 38), "JPGM");
    EXPECT_EQ(qlDevDisposeDevelopedHeaderStage(stage), 0);
}

TEST_F(WithCodec, DevelopedHeaderStageRefusesAHeapLargerThanOneSegment)
{
    qltest::VkfHeapWriter properties = qltest::imagePropertiesHeap(qltest::Endian::Little, 0x00020000);
    // A segment length has 16 bits and counts its own two bytes, so at most 65533 bytes of heap
    // fit; this one record of 70000 is already too much.
    properties.bytes(0x0805, Bytes(70000, 0x41));
    qltest::VkfHeapWriter root(qltest::Endian::Little);
    root.bytes(0x2007, qltest::encodeJpeg(32, 24)).subHeap(0x300A, properties);
    MemStream source(qltest::vkfHeapImage(root, "KMDR")), out;
    const qlBaseFullViewProperties d = Described(32, 24);
    int32_t status = 0;
    EXPECT_EQ(qlDevCreateDevelopedHeaderStage(source.get(), out.get(), &d, &status), nullptr);
    EXPECT_EQ(status, 0x05000060);
}

TEST_F(WithCodec, JpegWriterChainEncodesRowsBehindTheDevelopedHeader)
{
    MemStream source(qltest::jfifHeapJpeg()), out;
    qlBaseFullViewProperties d = Described(40, 30, 150);
    d.view.bitsPerPixel = 48;  // the chain always encodes 8-bit rows
    int32_t status = -1;
    qllStream* chain = qlDevCreateJpegWriterChain(source.get(), out.get(), &d, &status);
    ASSERT_NE(chain, nullptr) << std::hex << status;
    const Bytes rgb = Gradient(40, 30);
    // Three writes of ten rows, 1200 bytes each, at offsets 0, 1200 and 2400: rows may arrive in
    // strips, and the test calls no open on the chain first.
    for (uint32_t y = 0; y < 30; y += 10) {
        uint32_t length = 40 * 3 * 10;
        chain->write(chain->context, rgb.data() + size_t{y} * 120, &length, &status);
        ASSERT_EQ(status, 0);
    }
    // The output is read only after the dispose, whose status is checked too, since a JPEG file is
    // complete only once the data after the last row is out.
    ASSERT_EQ(qlDevDisposeJpegWriterChain(chain), 0);
    const Bytes jpeg = out.Bytes();
    ASSERT_GT(jpeg.size(), 40u);
    EXPECT_EQ(Bytes(jpeg.begin(), jpeg.begin() + 20), ExpectedStart(2, 150, 150));
    const std::vector<uint8_t> markers = Markers(jpeg);
    ASSERT_GE(markers.size(), 2u);
    EXPECT_EQ(markers[0], 0xE0);
    EXPECT_EQ(markers[1], 0xE0) << "the heap segment follows the JFIF APP0";
    if (HaveProgram("djpeg")) {
        Scratch scratch;
        WriteFileBytes(scratch.File("chain.jpg"), jpeg);
        ASSERT_TRUE(std::system(("djpeg -pnm -outfile " + scratch.File("chain.ppm") + " " + scratch.File("chain.jpg"))
                                    .c_str()) == 0);
        const Rgb decoded = ReadPpm(scratch.File("chain.ppm"));
        EXPECT_EQ(decoded.width, 40u);
        EXPECT_EQ(decoded.height, 30u);
    }
    EXPECT_EQ(qlDevDisposeJpegWriterChain(nullptr), 98);
}

TEST_F(WithCodec, CodecWriterStageRefusesRowsOfNoLength)
{
    MemStream out;
    qlBaseFullViewProperties d = Described(0, 10);
    int32_t status = 0;
    EXPECT_EQ(qlDevCreateCodecWriterStage(nullptr, out.get(), &d, &status), nullptr);
    EXPECT_EQ(status, 0x05000060);
}

using EncodeJfifFn = int32_t (*)(qllStream*, int32_t, int32_t, uint32_t, uint16_t, uint16_t, int16_t, qllStream*);

TEST(EncodeJfif, WritesAJfifFileThatDebianToolsRead)
{
    PlugInFolder folder({"codecA", "parselib"});
    ASSERT_EQ(folder.Init(), 0);
    auto encode = folder.Function<EncodeJfifFn>("QLDevelopEncodeJFIF");
    ASSERT_NE(encode, nullptr);
    const Bytes rgb = Gradient(64, 40);
    MemStream pixels(rgb), out;
    ASSERT_EQ(encode(pixels.get(), 64, 40, 1, 0, 0, 3, out.get()), 0);
    const Bytes jpeg = out.Bytes();
    ASSERT_GT(jpeg.size(), 20u);
    EXPECT_EQ(Bytes(jpeg.begin(), jpeg.begin() + 20), ExpectedStart(1, 180, 180)) << "density 0 becomes 180";
    if (HaveProgram("djpeg")) {
        Scratch scratch;
        WriteFileBytes(scratch.File("e.jpg"), jpeg);
        ASSERT_EQ(std::system(("djpeg -pnm -outfile " + scratch.File("e.ppm") + " " + scratch.File("e.jpg")).c_str()),
                  0);
        const Rgb decoded = ReadPpm(scratch.File("e.ppm"));
        ASSERT_EQ(decoded.width, 64u);
        ASSERT_EQ(decoded.height, 40u);
        // JPEG loses detail, so the test bounds the mean difference per sample rather than asking
        // for equal bytes. The size asserts above matter to the loop, which indexes the decoded
        // bytes by the source's length.
        double difference = 0;
        for (size_t i = 0; i < rgb.size(); ++i)
            difference += std::abs(int(rgb[i]) - int(decoded.bytes[i]));
        EXPECT_LT(difference / rgb.size(), 6.0);
    }
    // The quality codes select rising compression factors: 7 the smallest file, then 2, then 3.
    size_t sizes[3] = {};
    const int16_t codes[3] = {7, 2, 3};
    // Noise gives the encoder much detail to drop, so the quality codes show clearly in the file
    // size. The fixed seed and unsigned wrap-around give the same bytes on each run.
    const Bytes noisy = [] {
        Bytes b(128 * 128 * 3);
        uint32_t x = 12345;
        for (uint8_t& v : b)
            v = uint8_t((x = x * 1103515245u + 12345u) >> 24);
        return b;
    }();
    for (int i = 0; i < 3; ++i) {
        MemStream in(noisy), coded;
        ASSERT_EQ(encode(in.get(), 128, 128, 1, 300, 300, codes[i], coded.get()), 0);
        sizes[i] = coded.Bytes().size();
    }
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
    // 0x10000 has low 16 bits of 0, so it counts as an empty width and gets the status the
    // Exif-TIFF conversion gives for an empty picture.
    EXPECT_EQ(encode(pixels.get(), 0x10000, 40, 1, 0, 0, 3, out.get()), 0x05000050) << "only the low 16 bits count";
    EXPECT_EQ(encode(nullptr, 64, 40, 1, 0, 0, 3, out.get()), 0x05000062);
}

// Shared by the streams made in ConvertRows, because Record ignores its context. Each conversion
// may append, so a test that reads the list clears it first and compares it before converting
// again.
std::vector<int> g_reports;

void Record(void*, uint16_t percent, qllStatus* status)
{
    g_reports.push_back(percent);
    *status = 0;
}

struct ExifTiffRun {
    int32_t status = -1;
    Bytes file;
};

ExifTiffRun ConvertRows(const Bytes& rgb, uint8_t mode, qlBaseFullViewProperties d, uint16_t progressMode = 1,
                        uint8_t pixelKind = 4)
{
    ExifTiffRun run;
    MemStream pixels(rgb);
    qllStream* out = qlCreateStepMemStream(4096, progressMode, Record, "out");
    run.status = qlDevConvertToExifTiff(pixels.get(), mode, 0, pixelKind, 0, 0, &d, 0, 0, nullptr, out, 0);
    // The bytes are copied out before the stream is disposed, while its buffer can still be read.
    // After a refusal the length is expected to be 0, which leaves the file empty.
    run.file.assign(static_cast<uint8_t*>(qlGetMemStreamBuffer(out)),
                    static_cast<uint8_t*>(qlGetMemStreamBuffer(out)) + qlGetMemStreamLength(out));
    qlDisposeMemStream(out, 1);
    return run;
}

TEST_F(WithCodec, ExifTiffConversionWritesTheRowsAsATiffThatLibtiffReads)
{
    const Bytes rgb = Gradient(40, 100);
    qlBaseFullViewProperties d = Described(40, 100, 0);
    std::strcpy(d.view.modelName, "Orvan Test 100");
    g_reports.clear();
    const ExifTiffRun three = ConvertRows(rgb, 3, d, 3);
    ASSERT_EQ(three.status, 0);
    std::vector<int> expected;
    // With 100 rows each row is one percent. A report comes once the percentage is more than 7
    // past the last one: 8, 16 and so on up to 96. The next step would be 104, so the closing 100
    // comes last.
    for (int p = 8; p < 100; p += 8)
        expected.push_back(p);
    expected.push_back(100);
    EXPECT_EQ(g_reports, expected) << "row progress past every 7 percent, then one 100";

    // This run can add to g_reports, so it has to follow the comparison above. It also uses
    // progress mode 1 instead of 3, which must not change the file.
    EXPECT_EQ(ConvertRows(rgb, 8, d).file, three.file) << "mode 8 is mode 3";
    MemStream back(three.file), decoded;
    ASSERT_EQ(CodecDecodeView(back.get(), decoded.get()), 0);
    EXPECT_EQ(decoded.Bytes(), rgb) << "TIFF keeps the pixels exactly";
    if (HaveProgram("tiffinfo")) {
        const std::string info = TiffInfo(three.file);
        EXPECT_NE(info.find("Image Width: 40 Image Length: 100"), std::string::npos) << info;
        EXPECT_NE(info.find("Resolution: 180, 180"), std::string::npos) << "resolution 0 becomes 180\n" << info;
        EXPECT_NE(info.find("Orvan Test 100"), std::string::npos) << info;
    }
}

TEST_F(WithCodec, ExifTiffConversionOfSixteenBitRows)
{
    std::vector<uint16_t> samples(20 * 10 * 3);
    // The step of 331 passes 65535 several times and wraps, so the samples spread over the whole
    // 16-bit range: the last, i = 599, is 199269, stored as 2661.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint16_t>(i * 331 + 1000);
    Bytes rows(samples.size() * 2);
    std::memcpy(rows.data(), samples.data(), rows.size());
    // Described still says 8 bits per sample; mode 9 alone marks the rows as 16-bit, and the
    // tiffinfo check below expects 16 in the file.
    const ExifTiffRun run = ConvertRows(rows, 9, Described(20, 10));
    ASSERT_EQ(run.status, 0) << std::hex << run.status;
    MemStream back(run.file), decoded;
    ASSERT_EQ(CodecDecodeView(back.get(), decoded.get()), 0);
    const Bytes narrow = decoded.Bytes();
    ASSERT_EQ(narrow.size(), samples.size());
    // The decoded samples have 8 bits, and scaling may round where the shift cuts. The first,
    // 1000, is 3 by its high byte but about 3.9 when scaled by 255 / 65535, so a difference of 1
    // is allowed.
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(narrow[i], samples[i] >> 8, 1) << i;
    if (HaveProgram("tiffinfo")) {
        EXPECT_NE(TiffInfo(run.file).find("Bits/Sample: 16"), std::string::npos);
    }
}

TEST_F(WithCodec, ExifTiffConversionSizesAndRefusals)
{
    const Bytes rgb = Gradient(12, 6);
    qlBaseFullViewProperties firstOnly = Described(12, 6);
    firstOnly.storedWidth = firstOnly.storedHeight = 0;
    const ExifTiffRun run = ConvertRows(rgb, 3, firstOnly);
    ASSERT_EQ(run.status, 0) << std::hex << run.status;
    MemStream back(run.file), decoded;
    ASSERT_EQ(CodecDecodeView(back.get(), decoded.get()), 0);
    EXPECT_EQ(decoded.Bytes(), rgb) << "an empty second pair takes the first";

    struct Case {
        const char* what;
        uint16_t width, height;
        uint8_t mode, pixelKind;
        int32_t status;
    };
    // Each case gets the same 12 by 6 rows, 216 bytes. A height of 7 needs 252 and 60000 by 4000
    // needs 720000000, so the last two run short by one row and by nearly everything.
    const Case cases[] = {
        {"both pairs empty", 0, 0, 3, 4, 0x05000050},
        {"pixel kind 2", 12, 6, 3, 2, 0x05000060},
        {"mode 5", 12, 6, 5, 4, 0x05000060},
        // The output keeps what it held: no picture padded out from the rows there are.
        {"pixels a row short of the picture", 12, 7, 3, 4, 0x050000A7},
        {"pixels far short of the picture", 60000, 4000, 3, 4, 0x050000A7},
    };
    for (const Case& c : cases) {
        qlBaseFullViewProperties d = Described(c.width, c.height);
        const ExifTiffRun refused = ConvertRows(rgb, c.mode, d, 1, c.pixelKind);
        EXPECT_EQ(refused.status, c.status) << c.what;
        // A refusal must leave the output empty, not only return a status, so a partly written
        // TIFF fails here.
        EXPECT_TRUE(refused.file.empty()) << c.what;
    }
    MemStream out;
    EXPECT_EQ(qlDevConvertToExifTiff(nullptr, 3, 0, 4, 0, 0, nullptr, 0, 0, nullptr, out.get(), 0), 98);
}

}  // namespace
}  // namespace devtest
