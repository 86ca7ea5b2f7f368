// JPEG segment walks: the detection walk's choices, the payloads it keeps, the extended walk's
// gathered segments, frame-header lookups and segments whose lengths do not fit.
#include <gtest/gtest.h>

#include <cstring>

#include "CameraFiles.h"
#include "JpegWriter.h"
#include "VkfHeapWriter.h"
#include "detect/FileDetection.h"
#include "exif/ExifRequests.h"
#include "jpeg/JpegScanner.h"
#include "support/Fixtures.h"

using namespace qltest;

namespace {

// Collects all outputs of one detection walk. The heap, exif and payloads members may own memory
// and must go through release(); kind starts at -1 so that an unset value is visible.
struct Scan {
    qlInternalStatus status;
    int16_t kind = -1;
    qlPropHeapObject heap{};
    qlExifPropBuffer exif{};
    qlSofInfo sof{};
    qlJfifInfo jfif{};
    qlOutputInfo payloads{};
};

// The parser is destroyed on return while the tests go on reading the buffers, so the results must
// not depend on the stream still existing.
Scan scan(const Bytes& file)
{
    ParserOver p(file);
    Scan s{};
    s.status = qlScanJpegSegments(p.stream(), &s.heap, &s.exif, &s.sof, &s.jfif, &s.payloads, &s.kind);
    return s;
}

void release(Scan& s)
{
    qlFreeDetection(&s.heap, &s.exif, &s.payloads);
}

Bytes exifPayload()
{
    return minimalExifBlock();
}

TEST(JpegDetectionWalkTest, JfifThenExifIsAnExifJpeg)
{
    const Bytes file = jfifExifJpeg();
    // Count of live allocations before the walk. Comparing it again after release() shows whether
    // the walk and the free function balance.
    const uint32_t live = qlMemTestLiveBlocks();
    Scan s = scan(file);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.kind, qlkind::kExifJpeg);
    // The unary plus makes an int copy of the field, so the macro gets a plain number to compare
    // and print.
    EXPECT_EQ(+s.jfif.found, 1);
    EXPECT_EQ(s.jfif.units, 1);
    EXPECT_EQ(s.jfif.xDensity, 72);
    EXPECT_EQ(s.exif.markerPosition, 20u) << "SOI (2) + JFIF segment (18)";
    // The position is that of the 0xFF of the marker, not of the length or the payload.
    EXPECT_EQ(file[s.exif.markerPosition], 0xFF);
    EXPECT_EQ(file[s.exif.markerPosition + 1], 0xE1);
    EXPECT_EQ(+s.sof.found, 1);
    EXPECT_EQ(s.sof.width, CameraFileValues::kWidth);
    // tiff points into data, just past the six bytes of "Exif" and two zeros. It is not a block of
    // its own and becomes invalid together with data.
    EXPECT_EQ(s.exif.tiff, s.exif.data + 6);
    release(s);
    EXPECT_EQ(qlMemTestLiveBlocks(), live);
}

TEST(JpegDetectionWalkTest, ChoosesThePropertySegmentAndKeepsFirstPayloads)
{
    {
        // An XMP segment is also an APP1, so the walk has to tell the two apart by identifier and
        // go on to the Exif block. The kept packet starts at the XML, without the namespace
        // string.
        Scan s = scan(xmpFirstJpeg());
        ASSERT_EQ(s.status, 0);
        EXPECT_EQ(s.kind, qlkind::kExifJpeg);
        ASSERT_NE(s.payloads.xmpPacket, nullptr);
        EXPECT_EQ(0, std::memcmp(s.payloads.xmpPacket, "<x:xmpmeta", 10));
        release(s);
    }
    {
        Scan s = scan(jfifHeapJpeg());
        ASSERT_EQ(s.status, 0);
        EXPECT_EQ(s.kind, qlkind::kHeapJpeg);
        EXPECT_EQ(std::string(s.heap.heapType), "JPGM");
        EXPECT_EQ(s.heap.byteOrder, 1);
        release(s);
    }
    {
        JpegWriter j;
        // The two ICC chunks are filled with 1 and 2 so that the kept one can be recognised. The
        // stored length of 40 leaves out the ICC header.
        j.soi().icc(Bytes(40, 1), 1, 2).icc(Bytes(40, 2), 2, 2).iim(Bytes{0x1C, 2, 0, 0, 0}).exif(exifPayload());
        j.frame(32, 16).scan().eoi();
        Scan s = scan(j.bytes());
        ASSERT_EQ(s.status, 0);
        ASSERT_EQ(s.payloads.iccLength, 40u);
        EXPECT_EQ(s.payloads.iccProfile[0], 1) << "only the first ICC chunk";
        EXPECT_EQ(s.payloads.iimLength, 5u);
        release(s);
    }
}

TEST(JpegDetectionWalkTest, FilesWithoutAPropertySegmentAreNotThisFormat)
{
    JpegWriter jfifOnly;
    jfifOnly.soi().jfif().frame(8, 8).scan().eoi();
    // A property segment counts only when it comes before the frame header, and a frame header is
    // needed as well; this file and the next each break one of those conditions.
    JpegWriter afterFrame;
    afterFrame.soi().frame(8, 8).exif(exifPayload()).scan().eoi();
    JpegWriter noFrame;
    noFrame.soi().exif(exifPayload()).eoi();
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"JFIF only", jfifOnly.bytes()},
        {"Exif after the frame header", afterFrame.bytes()},
        {"no frame header", noFrame.bytes()},
        {"TIFF header", exifTiff()},
        {"big-endian TIFF header", exifTiff(Endian::Big)},
        {"one byte", Bytes{0xFF}},
        {"truncated inside the Exif segment", [] { Bytes b = jfifExifJpeg(); b.resize(300); return b; }()},
    };
    const uint32_t live = qlMemTestLiveBlocks();
    for (const auto& c : cases) {
        Scan s = scan(c.file);
        EXPECT_EQ(s.status, qlstatus::kBadFormat) << c.name;
        EXPECT_EQ(s.exif.data, nullptr) << c.name;
        EXPECT_EQ(s.heap.image, nullptr) << c.name;
        // There is no release() in this loop: a failed walk has to free what it had already
        // gathered.
        EXPECT_EQ(qlMemTestLiveBlocks(), live) << c.name;
    }
}

TEST(JpegDetectionWalkTest, SegmentLengthsThatDoNotFitTheirPayloadAreSkipped)
{
    JpegWriter j;
    j.soi();
    // The length counts its own two bytes, so 0 and 1 are impossible and 2 means an empty payload.
    // Subtracting 2 without a check would wrap around for the first two. The walk must still reach
    // the Exif segment behind them.
    for (uint16_t L : {0, 1, 2})
        j.segmentWithLength(0xE1, L, {});
    // An XMP identifier cut short, an ICC header cut short, an IIM size larger than its segment.
    j.segment(0xE1, Bytes(kXmpNamespace.begin(), kXmpNamespace.begin() + 20));
    j.segment(0xE2, Bytes{'I', 'C', 'C', '_'});
    // The resource's size field reads 0x7FFF, or 32767, with two bytes left behind it in the
    // segment.
    Bytes iim = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0, '8', 'B', 'I', 'M', 4, 4, 0, 0, 0, 0, 0x7F, 0xFF, 1, 2};
    j.segment(0xED, iim);
    j.exif(exifPayload()).frame(8, 8).scan().eoi();
    Scan s = scan(j.bytes());
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.kind, qlkind::kExifJpeg);
    EXPECT_EQ(s.payloads.xmpPacket, nullptr);
    EXPECT_EQ(s.payloads.iccProfile, nullptr);
    EXPECT_EQ(s.payloads.iimBlock, nullptr);
    release(s);

    // An Exif segment too short to hold a TIFF header is no Exif block.
    JpegWriter shortExif;
    // The identifier alone, with nothing after its six bytes.
    shortExif.soi().segment(0xE1, Bytes{'E', 'x', 'i', 'f', 0, 0}).frame(8, 8).scan().eoi();
    Scan t = scan(shortExif.bytes());
    EXPECT_EQ(t.status, qlstatus::kBadFormat);
}

TEST(JpegExtendedWalkTest, GathersExtensionSegmentsBeforeAndAfterTheFrame)
{
    JpegWriter j;
    j.soi().jfif().exif(exifPayload()).icc(Bytes(30, 9)).frame(64, 48);
    // An APP2 like the ICC segment but with another identifier. The expected length has no room
    // for it, so the marker alone does not decide what is gathered.
    j.segment(0xE2, Bytes{'M', 'P', 'F', 0, 1, 2});
    j.xmp("<after/>").iim(Bytes{1, 2, 3, 4}).scan().eoi();
    const Bytes file = j.bytes();
    ParserOver p(file);
    uint16_t kind = 0;
    qlExifPropBuffer exif{};
    qlExtensionInfo ext{};
    qlPropHeapObject heap{};
    qlSofInfo sof{};
    qlJfifInfo jfif{};
    ASSERT_EQ(qlDetectJpegForProperties(p.stream(), &kind, &exif, &ext, &heap, &sof, &jfif), 0);
    EXPECT_EQ(kind, qlkind::kExifJpeg);
    EXPECT_EQ(sof.width, 64);
    // Whole segments are gathered, with marker and length field: 48, 41 and 34 bytes, 123 in all.
    // The second therefore starts at offset 48 and the third at 89.
    const size_t icc = 2 + 14 + 30 + 2, xmp = 2 + 2 + 29 + 8, iim = 2 + 2 + 26 + 4;
    ASSERT_EQ(ext.length, icc + xmp + iim);
    EXPECT_EQ(ext.data[0], 0xFF);
    EXPECT_EQ(ext.data[1], 0xE2);
    EXPECT_EQ(ext.data[icc + 1], 0xE1);
    EXPECT_EQ(ext.data[icc + xmp + 1], 0xED);
    // This walk's results have separate free calls for the extension data and the Exif buffer,
    // unlike the detection walk above.
    qlParseFreeExtensionInfo(&ext);
    qlParseFreeExifBuffer(&exif);
}

TEST(JpegInfoTest, FrameHeadersAndJpegInformation)
{
    const Bytes real = encodeJpeg(40, 30);
    {
        ParserOver p(real);
        qlJpegInfoEx ex{};
        ASSERT_EQ(qlGetJpegInfoEx(p.stream(), &ex), 0);
        EXPECT_EQ(ex.width, 40);
        EXPECT_EQ(ex.height, 30);
        EXPECT_EQ(ex.components, 3);
        EXPECT_EQ(ex.subsampling, 4) << "the encoder's 2x2 luma sampling";
        // The second query uses the stream that the first one has already read, so it cannot rely
        // on the starting position.
        qlJpegInfo info{};
        ASSERT_EQ(qlGetJpegInfo(p.stream(), &info), 0);
        EXPECT_EQ(info.sampling, 0x22);
    }
    JpegWriter progressive;
    // Marker 0xC2 is a progressive frame. The information call refuses it, while the plain frame
    // header lookup accepts it.
    progressive.soi().frame(16, 8, 3, 0xC2).scan().eoi();
    {
        ParserOver p(progressive.bytes());
        qlJpegInfo info{};
        EXPECT_EQ(qlGetJpegInfo(p.stream(), &info), qlstatus::kBadFormat);
        qlSofInfo sof{};
        ASSERT_EQ(qlFindJpegFrameHeader(p.stream(), &sof), 0);
        EXPECT_EQ(+sof.found, 1);
        EXPECT_EQ(sof.width, 16);
    }
    {
        ParserOver in(progressive.bytes());
        ParserOver out(Bytes{});
        ASSERT_EQ(qlCopyJpegFrameHeader(in.stream(), out.stream()), 0);
        ASSERT_GE(out.file.data().size(), 8u);
        // The length field is big-endian and counts itself but not the marker, so it equals the
        // number of bytes copied.
        EXPECT_EQ(out.file.data().size(), (out.file.data()[0] << 8 | out.file.data()[1]))
            << "the segment from its length field on";
    }
    {
        qlMemoryJpegStream m;
        const uint8_t bytes[10] = {};
        qlMakeMemoryJpegStream(&m, bytes, 10);
        qllStatus st = 0;
        // Origin 3 counts from the end, so -4 in a 10-byte buffer lands on 6.
        m.record.seek(m.record.context, 3, -4, &st);
        EXPECT_EQ(m.record.tell(m.record.context, &st), 6u);
        // An origin that is not known sets the status to 1.
        m.record.seek(m.record.context, 9, 0, &st);
        EXPECT_EQ(st, 1);
    }
}

}  // namespace
