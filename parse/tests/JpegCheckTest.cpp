// The JPEG conformance check and the small exports around it: the frame header copy and the
// optional-data trailer.
#include <gtest/gtest.h>

#include <functional>

#include "JpegWriter.h"
#include "TiffWriter.h"
#include "qlParse.h"
#include "support/ClientStreams.h"

using namespace qltest;

namespace {

// Also takes the std::string fields of CameraJpeg. A literal still ends at its first zero byte, so
// the trailer tests append their zeros by hand.
Bytes text(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

// A DQT payload for one table: a byte with precision 0 (8-bit) and table number 0, then 64 entries
// of 1. Overwriting the first byte with 1 turns it into table 1.
Bytes dqt()
{
    Bytes t(65, 1);
    t[0] = 0;
    return t;
}

// Builds a 15-byte frame header payload, with height before width as JPEG stores them. The
// sampling byte holds the horizontal factor in its high half and the vertical one in its low half,
// so 0x21 is 2 x 1. It applies to the first component; the other two stay at 1 x 1.
Bytes sof0(uint16_t width, uint16_t height, uint8_t sampling)
{
    ByteWriter w(Endian::Big);
    w.u8(8).u16(height).u16(width).u8(3);
    w.u8(1).u8(sampling).u8(0).u8(2).u8(0x11).u8(1).u8(3).u8(0x11).u8(1);
    return w.take();
}

// SOI, DQT, SOF0, DHT, SOS, a few scan bytes, EOI: the layout the check walks.
Bytes thumbnail(uint16_t width = 160, uint16_t height = 120, uint8_t sampling = 0x21)
{
    JpegWriter j;
    j.soi().segment(0xDB, dqt()).segment(0xC0, sof0(width, height, sampling)).segment(0xC4, Bytes(20, 0)).scan();
    return j.eoi().bytes();
}

// What a conforming file holds; each case changes one thing.
struct CameraJpeg {
    std::string make = "ORVAN";
    // An empty model leaves tag 272 out altogether, while an empty make is still written as an
    // empty string. That is why one case reports a missing tag and the other passes.
    std::string model = "Orvan Test 100";
    std::string exifVersion = "0230";
    // The index is tied to colorSpace: R98 goes with 1, and R03 goes with 0xFFFF plus the colour
    // description tags. Changing one of them alone gives a file that breaks a rule.
    std::string interopIndex = "R98";
    uint16_t colorSpace = 1;
    bool colourDescription = false;
    bool makerException = false;
    bool withIfd1 = true;
    Bytes thumb = thumbnail();
    // 0x22 belongs to the conforming landscape file, 0x12 to a rotated one, and 0x11 is refused.
    uint8_t mainSampling = 0x22;
    // The three hooks insert extra material at fixed places: into IFD0 before the Exif pointer,
    // right after SOI, and between the frame header and the DHT. An empty hook is skipped.
    std::function<void(TiffIfd&)> extraIfd0;
    std::function<void(JpegWriter&)> beforeExif;
    std::function<void(JpegWriter&)> afterFrame;
    uint8_t frameMarker = 0xC0;
    bool eoi = true;

    // Builds the file from the inside out: each child directory is filled before its parent takes
    // it, then IFD0 becomes the Exif block and the JPEG segments are put around it. It is const,
    // so one description can be built repeatedly.
    Bytes build() const
    {
        TiffIfd interop, exif, ifd1, ifd0;
        interop.ascii(1, interopIndex).undefined(2, text("0100"));
        exif.undefined(36864, text(exifVersion)).undefined(37121, Bytes{1, 2, 3, 0});
        exif.undefined(40960, text("0100")).shorts(40962, {640}).shorts(40963, {480});
        exif.ascii(36867, "2021:07:04 12:34:56").ascii(36868, "2021:07:04 12:34:56");
        // These two maker note values are what lets the check accept R03 together with ColorSpace
        // 1.
        if (makerException) {
            TiffIfd note;
            note.longs(0x0010, {0x01370000}).shorts(0x00B4, {2});
            exif.makerNote(note);
        }
        if (colourDescription)
            exif.rational(42240, 22, 10);
        exif.subIfd(40965, interop).shorts(40961, {colorSpace});
        ifd1.shorts(259, {6}).rational(282, 72, 1).rational(283, 72, 1).shorts(296, {2});
        // Tags 513 and 514 are the thumbnail's offset and length, so the thumbnail is a complete
        // JPEG inside the APP1 segment. Byte searches over the whole file meet its markers first.
        ifd1.dataBlock(513, 514, thumb);
        ifd0.ascii(271, make);
        if (!model.empty())
            ifd0.ascii(272, model);
        ifd0.rational(282, 72, 1).rational(283, 72, 1).shorts(296, {2}).shorts(531, {2});
        // White point, primaries and YCbCr coefficients as fractions, for example 313/1000 and
        // 329/1000 for the white point. The check compares values and not just presence: 314/1000
        // is refused in a later test.
        if (colourDescription) {
            ifd0.rationals(318, {{313, 1000}, {329, 1000}});
            ifd0.rationals(319, {{64, 100}, {33, 100}, {21, 100}, {71, 100}, {15, 100}, {6, 100}});
            ifd0.rationals(529, {{299, 1000}, {587, 1000}, {114, 1000}});
        }
        if (extraIfd0)
            extraIfd0(ifd0);
        ifd0.subIfd(34665, exif);
        if (withIfd1)
            ifd0.next(ifd1);
        JpegWriter j;
        j.soi();
        if (beforeExif)
            beforeExif(j);
        j.exif(exifBlock(ifd0));
        // The frame size agrees with the 640 and 480 written to tags 40962 and 40963.
        j.segment(0xDB, dqt()).segment(frameMarker, sof0(640, 480, mainSampling));
        if (afterFrame)
            afterFrame(j);
        j.segment(0xC4, Bytes(20, 0)).scan();
        if (eoi)
            j.eoi();
        return j.bytes();
    }
};

// The starting values 0xEEEE and -1 are ones no case expects, so an output that the check leaves
// unwritten shows up as a mismatch.
struct CheckResult {
    int32_t status;
    uint16_t tag = 0xEEEE;
    int16_t rotated = -1;
};

// Runs the check and also asserts the stream contract for every file passed in, broken ones
// included: opened once, in mode 1, and closed once.
CheckResult check(const Bytes& file)
{
    MemoryFile f(file);
    CheckResult r{};
    r.status = QLParseJpegCheck(f.stream(), 0, &r.tag, &r.rotated);
    EXPECT_EQ(f.opens, 1);
    EXPECT_EQ(f.lastOpenMode, 1);
    EXPECT_EQ(f.closes, 1);
    return r;
}

// Status for a broken tag rule; the tag output then names the offending tag. A rotated pair
// returns it as well, with the rotated flag set.
constexpr int32_t kTagRule = 81;
constexpr int32_t kStructure = 0x0400002C;

TEST(JpegCheckTest, DocumentedCases)
{
    // Starts from a fresh conforming file each time, so changes never add up from one case to the
    // next.
    auto with = [](std::function<void(CameraJpeg&)> change) {
        CameraJpeg c;
        change(c);
        return c.build();
    };
    // The tag column counts just for rows with kTagRule and no rotation; elsewhere its 0 is
    // filler. The 0xFFFF in the "no IFD1" row reports the absence of a whole directory.
    const struct {
        const char* what;
        Bytes file;
        int32_t status;
        uint16_t tag;
        int16_t rotated;
    } cases[] = {
        {"a conforming file", CameraJpeg().build(), 0, 0, 0},
        {"JFIF before the Exif APP1", with([](auto& c) { c.beforeExif = [](JpegWriter& j) { j.jfif(); }; }),
         kStructure, 0, 0},
        {"a second DQT segment",
         with([](auto& c) { c.afterFrame = [](JpegWriter& j) { j.segment(0xDB, dqt()); }; }), kStructure, 0, 0},
        {"a progressive frame", with([](auto& c) { c.frameMarker = 0xC2; }), kStructure, 0, 0},
        {"main image sampled 1 x 1", with([](auto& c) { c.mainSampling = 0x11; }), kStructure, 0, 0},
        {"no EOI after the scan", with([](auto& c) { c.eoi = false; }), kStructure, 0, 0},
        {"Model missing", with([](auto& c) { c.model.clear(); }), kTagRule, 272, 0},
        {"an empty Make passes", with([](auto& c) { c.make.clear(); }), 0, 0, 0},
        {"unknown Exif version", with([](auto& c) { c.exifVersion = "0231"; }), kTagRule, 36864, 0},
        {"Exif version 0221", with([](auto& c) { c.exifVersion = "0221"; }), 0, 0, 0},
        {"unknown interoperability index", with([](auto& c) { c.interopIndex = "R99"; }), kTagRule, 1, 0},
        {"R98 with ColorSpace 0xFFFF", with([](auto& c) { c.colorSpace = 0xFFFF; }), kTagRule, 40961, 0},
        {"R03 with ColorSpace 1", with([](auto& c) { c.interopIndex = "R03"; }), kTagRule, 40961, 0},
        {"R03 with ColorSpace 1 under the maker exception",
         with([](auto& c) {
             // colorSpace stays 1 and no colour description is added, so the exception lifts both
             // demands that R03 otherwise makes.
             c.interopIndex = "R03";
             c.makerException = true;
         }),
         0, 0, 0},
        {"R03 without the colour description",
         with([](auto& c) {
             // With ColorSpace now right, the check gets as far as the colour description and
             // reports 318, the lowest of the three absent tags.
             c.interopIndex = "R03";
             c.colorSpace = 0xFFFF;
         }),
         kTagRule, 318, 0},
        {"R03 with the colour description",
         with([](auto& c) {
             c.interopIndex = "R03";
             c.colorSpace = 0xFFFF;
             c.colourDescription = true;
         }),
         0, 0, 0},
        {"no IFD1", with([](auto& c) { c.withIfd1 = false; }), kTagRule, 0xFFFF, 0},
        {"a strip tag in IFD0", with([](auto& c) { c.extraIfd0 = [](TiffIfd& i) { i.shorts(256, {640}); }; }),
         kTagRule, 256, 0},
        {"thumbnail 120 x 120", with([](auto& c) { c.thumb = thumbnail(120, 120); }), kStructure, 0, 0},
        {"thumbnail 120 x 160 with a landscape main image",
         with([](auto& c) { c.thumb = thumbnail(120, 160, 0x12); }), kStructure, 0, 0},
        {"thumbnail with a JFIF APP0", with([](auto& c) {
             JpegWriter j;
             j.soi().jfif().segment(0xDB, dqt()).segment(0xC0, sof0(160, 120, 0x21)).segment(0xC4, Bytes(20, 0));
             c.thumb = j.scan().eoi().bytes();
         }),
         kStructure, 0, 0},
        {"a rotated pair",
         with([](auto& c) {
             // Both the main image and the thumbnail have to be turned. Turning one of them alone
             // is a structure error, as two other rows show.
             c.mainSampling = 0x12;
             c.thumb = thumbnail(120, 160, 0x12);
         }),
         kTagRule, 0, 1},
        {"main 1 x 2 with a landscape thumbnail", with([](auto& c) { c.mainSampling = 0x12; }), kStructure, 0, 0},
    };
    for (const auto& c : cases) {
        const CheckResult r = check(c.file);
        EXPECT_EQ(r.status, c.status) << c.what;
        if (c.status == kTagRule && c.rotated == 0) {
            EXPECT_EQ(r.tag, c.tag) << c.what;
        }
        EXPECT_EQ(r.rotated, c.rotated) << c.what;
    }
}

TEST(JpegCheckTest, ForeignWhitePointAndTwoTablesInOneSegment)
{
    CameraJpeg c;
    c.interopIndex = "R03";
    c.colorSpace = 0xFFFF;
    c.colourDescription = true;
    Bytes file = c.build();
    // 313/1000 becomes 314/1000 where the white point's first rational is stored.
    const Bytes needle = {0x39, 0x01, 0, 0, 0xE8, 0x03, 0, 0, 0x49, 0x01};
    // The needle is 313, 1000 and the low half of 329 in little-endian order. Including 329 ties
    // the match to the white point pair.
    const auto at = std::search(file.begin(), file.end(), needle.begin(), needle.end());
    ASSERT_NE(at, file.end());
    *at = 0x3A;
    const CheckResult r = check(file);
    EXPECT_EQ(r.status, kTagRule);
    EXPECT_EQ(r.tag, 318);

    // Two quantisation tables in one DQT segment are one table kind seen once.
    CameraJpeg two;
    Bytes tables = dqt();
    Bytes second = dqt();
    second[0] = 1;
    tables.insert(tables.end(), second.begin(), second.end());
    Bytes twoFile = two.build();
    const Bytes firstDqt = {0xFF, 0xDB, 0x00, 0x43};
    // The main image's DQT is the last one; the thumbnail's comes first, inside the APP1.
    const auto dqtAt = std::find_end(twoFile.begin(), twoFile.end(), firstDqt.begin(), firstDqt.end());
    ASSERT_NE(dqtAt, twoFile.end());
    // Kept as an index because the erase below invalidates iterators into the vector.
    const size_t pos = static_cast<size_t>(dqtAt - twoFile.begin());
    // Removes marker, length and payload, 4 + 65 bytes. The place lies behind the APP1, so no
    // offset inside the Exif block shifts.
    twoFile.erase(twoFile.begin() + pos, twoFile.begin() + pos + 4 + 65);
    JpegWriter seg;
    seg.segment(0xDB, tables);
    twoFile.insert(twoFile.begin() + pos, seg.bytes().begin(), seg.bytes().end());
    // Two tables in one segment pass, while the same table kind in two segments is a structure
    // error in the case table.
    EXPECT_EQ(check(twoFile).status, 0);
}

TEST(JpegCheckTest, BoundsEveryLengthByTheFile)
{
    const Bytes good = CameraJpeg().build();
    // Cut anywhere: the check answers with a status and never reads past the end.
    for (size_t cut : {size_t(3), size_t(10), good.size() / 3, good.size() / 2, good.size() - 3})
        EXPECT_NE(check(Bytes(good.begin(), good.begin() + cut)).status, 0) << cut;
    // An APP1 length that runs past the end of the file.
    Bytes longApp1 = good;
    // Bytes 4 and 5 are the big-endian length of the APP1 that directly follows SOI. It becomes
    // 0xFFF0, or 65520.
    longApp1[4] = 0xFF;
    longApp1[5] = 0xF0;
    EXPECT_EQ(check(longApp1).status, kStructure);
    EXPECT_EQ(check(Bytes{0xFF, 0xD8}).status, kStructure);
}

TEST(JpegCheckTest, HooksAreCheckedBeforeTheStreamIsOpened)
{
    MemoryFile f(CameraJpeg().build());
    f.stream()->close = nullptr;
    uint16_t tag = 0;
    int16_t rotated = 0;
    EXPECT_EQ(QLParseJpegCheck(f.stream(), 0, &tag, &rotated), 0x04000060);
    // A missing hook has to be noticed before any work starts, so the client is not left with a
    // stream that cannot be closed.
    EXPECT_EQ(f.opens, 0);
    MemoryFile failingOpen(CameraJpeg().build());
    failingOpen.failOpen = 12;
    EXPECT_EQ(QLParseJpegCheck(failingOpen.stream(), 0, &tag, &rotated), 12);
    MemoryFile failingClose(CameraJpeg().build());
    // The file itself conforms, so 13 can come only from the close: its status replaces the
    // check's success.
    failingClose.failClose = 13;
    EXPECT_EQ(QLParseJpegCheck(failingClose.stream(), 0, &tag, &rotated), 13);
}

// --- optional-data trailer ----------------------------------------------------------------

Bytes withTrailerAt(size_t fromEnd, Bytes id = {})
{
    // The 100 filler bytes make sure that the last 64 bytes hold nothing but 0xAA and the
    // identifier. fromEnd must be at least the identifier's size, 21 for the default, or the copy
    // would run past the end.
    Bytes file = thumbnail();
    file.resize(file.size() + 100, 0xAA);
    if (id.empty()) {
        id = text("ORVAN OPTIONAL DATA");
        id.push_back(0);
        id.push_back(0);
    }
    std::copy(id.begin(), id.end(), file.end() - static_cast<long>(fromEnd));
    return file;
}

TEST(OptionalDataTest, TrailerIsTheFirst21OfTheLast64Bytes)
{
    // The 19 characters match and so does the first zero, which leaves the 21st byte to decide.
    Bytes oneZero = text("ORVAN OPTIONAL DATA");
    oneZero.push_back(0);
    oneZero.push_back(1);
    const struct {
        const char* what;
        Bytes file;
        int16_t flag;
    } cases[] = {
        {"at 64 bytes before the end", withTrailerAt(64), 1},
        {"at 63 bytes before the end", withTrailerAt(63), 0},
        {"one zero byte, then a nonzero byte", withTrailerAt(64, oneZero), 0},
        {"no trailer", thumbnail(), 0},
    };
    for (const auto& c : cases) {
        MemoryFile f(c.file);
        int16_t flag = -1;
        // The absence of a trailer is not an error: the status is 0 in all four rows and the
        // answer is in the flag.
        EXPECT_EQ(QLParseHasOrvanOptionalData(f.stream(), &flag), 0) << c.what;
        EXPECT_EQ(flag, c.flag) << c.what;
        EXPECT_EQ(f.closes, 1);
    }
    // One byte short of the 64 that the lookup needs.
    MemoryFile tiny(Bytes(63, 0));
    int16_t flag = -1;
    EXPECT_NE(QLParseHasOrvanOptionalData(tiny.stream(), &flag), 0);
    EXPECT_EQ(flag, -1) << "the flag stays as the caller set it";
    MemoryFile noOpen(withTrailerAt(64));
    noOpen.stream()->open = nullptr;
    EXPECT_EQ(QLParseHasOrvanOptionalData(noOpen.stream(), &flag), 0x04000060);
}

// --- frame header copy ----------------------------------------------------------------------

TEST(SofDataTest, CopiesTheFirstFrameHeaderIntoTheOutput)
{
    const Bytes file = CameraJpeg().build();
    MemoryFile jpeg(file), out;
    ASSERT_EQ(QLParseGetSOFData(jpeg.stream(), out.stream()), 0);
    const Bytes frame = sof0(640, 480, 0x22);
    // The output begins with the segment's two-byte length, then the 15 payload bytes. Finding 640
    // x 480 also shows that the APP1 was stepped over, since the thumbnail's 160 x 120 frame
    // header comes earlier in the file.
    ASSERT_EQ(out.data().size(), frame.size() + 2);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), out.data().begin() + 2));
    EXPECT_EQ(jpeg.closes, 1);

    // Three bytes that are no JPEG make the copy itself fail, so two errors compete for the return
    // value.
    MemoryFile failingClose(Bytes{1, 2, 3}), out2;
    failingClose.failClose = 9;
    EXPECT_EQ(QLParseGetSOFData(failingClose.stream(), out2.stream()), 9)
        << "the close status wins even over a failed copy";
    MemoryFile noWrite(file), unwritable;
    unwritable.withoutWrite();
    EXPECT_EQ(QLParseGetSOFData(noWrite.stream(), unwritable.stream()), 0x04000060);
    EXPECT_EQ(QLParseGetSOFData(nullptr, out.stream()), 0x04000060);
}

}  // namespace
