// The runtime properties of Exif files: the maker-note bundle's records by array length, the
// placeholder rule, model groups and the colour-space test.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/CameraModels.h"
#include "support/ExifFiles.h"

using namespace qltest;

namespace {

// Keeps the records' order and any duplicates, since it copies one id per record.
std::vector<uint16_t> ids(const std::vector<RuntimeRecord>& records)
{
    std::vector<uint16_t> out;
    for (const RuntimeRecord& r : records)
        out.push_back(r.id);
    return out;
}

bool has(const std::vector<uint16_t>& list, uint16_t id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Wraps a maker note into a complete Exif JPEG for the given model, parses it and returns the ids
// of the runtime records that come out. Tests that need a record's contents run the same steps
// themselves.
std::vector<uint16_t> idsFor(const TiffIfd& note, const char* model = "Orvan Test 100",
                             const TiffIfd& exifExtra = TiffIfd())
{
    ParseRun run;
    parseBytes(exifJpegOf(makerIfd0(model, note, exifExtra)), run);
    EXPECT_EQ(run.status, 0);
    return ids(run.records());
}

TEST(MakerNoteBundleTest, Tag4RecordsFollowTheArraysOwnLength)
{
    std::vector<uint16_t> stored = selfSized(40, 0);
    stored[16] = 5;
    // The first value still claims 40 bytes, which is 20 values, while 33 values or 66 bytes are
    // now stored. The ids expected to be missing below show that the claim, and not the stored
    // size, sets the limit here.
    stored.resize(33, 1);  // more bytes stored than the array claims, [24] among them
    TiffIfd note;
    note.shorts(4, stored);
    const auto got = idsFor(note);
    for (uint16_t id : {6, 16, 23, 22})
        EXPECT_TRUE(has(got, id)) << id;
    for (uint16_t id : {17, 358, 359})
        EXPECT_FALSE(has(got, id)) << id;

    // An array that claims more than was stored is read only as far as it was stored.
    std::vector<uint16_t> claimsTooMuch = selfSized(10, 0);
    // The opposite case: the array claims 60 bytes but holds far fewer. Record 6, present for the
    // longer array above, must be missing, so the smaller of the two lengths decides.
    claimsTooMuch[0] = 60;
    TiffIfd lying;
    lying.shorts(4, claimsTooMuch);
    const auto short10 = idsFor(lying);
    EXPECT_FALSE(has(short10, 6));
}

TEST(MakerNoteBundleTest, APlaceholderOnlySubArrayIsLeftOut)
{
    std::vector<uint16_t> tag1 = selfSized(40, 0);
    // Indexes 10 to 17 feed record 10. Each has its own placeholder, 0xFFFF for 10, 11, 12 and 17
    // and 0x7FFF for 13 to 16, and the record is dropped when all eight hold theirs.
    tag1[10] = tag1[11] = tag1[12] = tag1[17] = 0xFFFF;
    tag1[13] = tag1[14] = tag1[15] = tag1[16] = 0x7FFF;
    TiffIfd note;
    note.shorts(1, tag1);
    EXPECT_FALSE(has(idsFor(note), 10));
    // One real value among the eight is enough to bring the whole record back, with the other
    // placeholders still in it.
    tag1[14] = 3;
    TiffIfd changed;
    changed.shorts(1, tag1);
    ParseRun run;
    parseBytes(exifJpegOf(makerIfd0("Orvan Test 100", changed)), run);
    const auto records = run.records();
    const Bytes* sub = findRecord(records, 10);
    ASSERT_NE(sub, nullptr);
    // Eighteen bytes are nine 16-bit values: the record's own size, then tag1[10] to tag1[17].
    // Byte offset 10 is the sixth value, which is tag1[14], the 3 set above.
    EXPECT_EQ(sub->size(), 18u);
    EXPECT_EQ(valueAt<uint16_t>(*sub, 0), 18);
    EXPECT_EQ(valueAt<uint16_t>(*sub, 10), 3);
}

TEST(MakerNoteBundleTest, ModelGroupsSwitchRecords)
{
    TiffIfd note;
    // The same two values come out as record 29 for one model group and as record 130 for other
    // cameras, so exactly one of the two ids may appear.
    note.shorts(144, {11, 22});
    const auto group29 = idsFor(note, "ORVAN SX-2");
    EXPECT_TRUE(has(group29, 29));
    EXPECT_FALSE(has(group29, 130));
    const auto other = idsFor(note, "ORVAN Q100");
    EXPECT_FALSE(has(other, 29));
    EXPECT_TRUE(has(other, 130));

    // Group 12 accepts a name that belongs to no camera, so it works as a match for everything.
    EXPECT_EQ(qlIsModelInGroup("anything", 12), 1);
    EXPECT_EQ(qlIsModelInGroup("ORVAN Z10", 15), 1);
    EXPECT_EQ(qlIsModelInGroup("ORVAN Z10 II", 15), 0) << "group 15 compares whole names";
    EXPECT_EQ(qlIsModelInGroup("ORVAN VK-10 Mark II", 13), 1) << "group 13 compares prefixes";
    EXPECT_EQ(qlIsModelInGroup("ORVAN VK-10", 99), 1) << "unknown groups compare with group 13's first name";
}

TEST(MakerNoteBundleTest, SpeedsFromHugeExponentsStayIntegers)
{
    std::vector<uint16_t> tag4 = selfSized(10, 0);
    // The largest positive 16-bit value serves as the exponent of the speed. The result is far
    // beyond what the record can hold, and the test expects the top of the 16-bit range, 0xFFFF,
    // not a wrapped number.
    tag4[2] = 0x7FFF;
    TiffIfd note;
    note.shorts(4, tag4);
    ParseRun run;
    parseBytes(exifJpegOf(makerIfd0("ORVAN VK-10", note)), run);
    ASSERT_EQ(run.status, 0);
    const auto records = run.records();
    const Bytes* iso = findRecord(records, 12);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(valueAt<uint16_t>(*iso, 0), 0xFFFF);
}

TEST(MakerNoteBundleTest, TheFocalPlaneOfACameraWithoutMakerNoteIsWrittenAlone)
{
    // No maker, no maker note, no orientation: the standard focal tags are all there is.
    TiffIfd exif;
    // In Exif terms this is a focal length of 72/10, or 7.2 mm, and 1437.999 pixels per unit in
    // both directions, where unit 3 is the centimetre.
    exif.rational(37386, 72, 10)
        .rational(41486, 1437999, 1000)
        .rational(41487, 1437999, 1000)
        .shorts(41488, {3})
        .shorts(40962, {640})
        .shorts(40963, {480});
    TiffIfd ifd0;
    ifd0.subIfd(34665, exif);
    ParseRun run;
    parseBytes(exifJpegOf(ifd0), run);
    ASSERT_EQ(run.status, 0);
    const auto records = run.records();
    const Bytes* plane = findRecord(records, 8);
    ASSERT_NE(plane, nullptr);
    ASSERT_EQ(plane->size(), sizeof(qlFocalPlaneInfo));
    qlFocalPlaneInfo info;
    std::memcpy(&info, plane->data(), sizeof info);
    // The numerators and denominators arrive as stored: 72 over 10 is not reduced to 36 over 5.
    EXPECT_EQ(+info.focalLength[0], 72u);
    EXPECT_EQ(+info.xResolution[0], 1437999u);
    EXPECT_EQ(+info.yResolution[1], 1000u);
    EXPECT_EQ(info.resolutionUnit, 3);
    // A missing orientation tag yields no record at all, not a record with rotation 0.
    EXPECT_EQ(findRecord(records, 7), nullptr);

    // Without the focal tags the same file has nothing for the bundle.
    TiffIfd bare;
    bare.subIfd(34665, TiffIfd().shorts(40962, {640}).shorts(40963, {480}));
    ParseRun bareRun;
    parseBytes(exifJpegOf(bare), bareRun);
    ASSERT_EQ(bareRun.status, 0);
    EXPECT_EQ(findRecord(bareRun.records(), 8), nullptr);
}

TEST(ColourSpaceTest, UncalibratedFilesWithTheStandardPrimariesAreTheWideSpace)
{
    // Builds a file in which the Exif version is the one thing that varies, and returns the colour
    // space from record 261. A missing record gives 0, which differs from both expected results.
    auto space = [](const char* version) {
        TiffIfd exif;
        // 0xFFFF marks the colour space as uncalibrated and 22/10 is the gamma. Together with the
        // white point, primaries and coefficients below, they are what the parser can recognise
        // the wide space by.
        exif.shorts(40961, {0xFFFF}).undefined(36864, Bytes(version, version + 4)).rational(42240, 22, 10);
        TiffIfd ifd0;
        ifd0.ascii(272, "Some camera")
            .rationals(318, {{313, 1000}, {329, 1000}})
            .rationals(319, {{64, 100}, {33, 100}, {21, 100}, {71, 100}, {15, 100}, {6, 100}})
            .rationals(529, {{299, 1000}, {587, 1000}, {114, 1000}})
            .subIfd(34665, exif.shorts(40962, {640}).shorts(40963, {480}))
            .ascii(305, "a trailing value");
        ParseRun run;
        parseBytes(exifJpegOf(ifd0), run);
        const auto records = run.records();
        const Bytes* r = findRecord(records, 261);
        return r ? valueAt<uint16_t>(*r, 0) : uint16_t(0);
    };
    // With version 0221 the matching values are reported as space 2. With 0220 the same values are
    // not enough, and the stored 0xFFFF is passed on.
    EXPECT_EQ(space("0221"), 2);
    EXPECT_EQ(space("0220"), 0xFFFF);
}

}  // namespace
