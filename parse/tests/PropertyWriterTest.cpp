// The property writer on whole camera files: a value rewritten in place keeps the file's length,
// changes only that value's bytes and reads back; segments around the property block stay as
// they were; files that cannot be written are refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "CameraFiles.h"
#include "JpegWriter.h"
#include "qlParse.h"
#include "jpeg/JpegScanner.h"
#include "support/ExifFiles.h"
#include "support/Fixtures.h"
#include "support/ParseRun.h"
#include "support/RuntimeList.h"

using namespace qltest;

namespace {

struct Written {
    int32_t status;
    Bytes before, after;
};

Written replace(const Bytes& file, RuntimeList& list, qlBasePictureProperties* picture = nullptr)
{
    MemoryFile f(file);
    Written w{};
    w.before = file;
    w.status = QLParseReplaceProperties2(f.stream(), nullptr, nullptr, picture, nullptr, list.list());
    w.after = f.data();
    EXPECT_EQ(f.lastOpenMode, 2) << "opened for reading and writing";
    EXPECT_EQ(f.closes, 1);
    return w;
}

// The bytes that differ lie in one span of at most `size` bytes.
bool changedWithin(const Written& w, size_t size)
{
    if (w.before.size() != w.after.size())
        return false;
    size_t first = w.before.size(), last = 0;
    for (size_t i = 0; i < w.before.size(); ++i)
        if (w.before[i] != w.after[i]) {
            first = std::min(first, i);
            last = i;
        }
    return first == w.before.size() || last - first < size;
}

int32_t reparsedRotation(const Bytes& file)
{
    ParseRun run;
    parseBytes(file, run);
    EXPECT_EQ(run.status, 0);
    const std::vector<RuntimeRecord> records = run.records();
    const Bytes* rotation = findRecord(records, 7);
    return rotation ? valueAt<int32_t>(*rotation, 0) : -1;
}

// SOI, JFIF, an ICC segment, the heap APP0: the writer must not take the heap to follow JFIF.
Bytes heapJpegWithSegmentBeforeHeap()
{
    JpegWriter j;
    j.soi().jfif().icc(Bytes(40, 0x5A));
    j.heap(vkfHeapImage(imagePropertiesHeap(Endian::Little, 0x00010000), "JPGM"));
    return j.frame(640, 480).scan().eoi().bytes();
}

Bytes segmentBytes(const Bytes& file, uint8_t marker, size_t which = 0)
{
    for (size_t i = 2; i + 4 <= file.size();) {
        if (file[i] != 0xFF)
            return {};
        const size_t L = size_t(file[i + 2]) << 8 | file[i + 3];
        if (file[i + 1] == marker && which-- == 0)
            return Bytes(file.begin() + i, file.begin() + i + 2 + L);
        i += 2 + L;
    }
    return {};
}

TEST(PropertyWriterTest, RewritesOrientationInPlaceInEveryKindOfCameraFile)
{
    const struct {
        const char* what;
        Bytes file;
        size_t valueSize;
    } cases[] = {
        {"Exif JPEG", jfifExifJpeg(), 2},
        {"big-endian Exif JPEG", jfifExifJpeg(Endian::Big), 2},
        {"XMP-first Exif JPEG", xmpFirstJpeg(), 2},
        {"Exif TIFF", exifTiff(), 2},
        {"big-endian Exif TIFF", exifTiff(Endian::Big), 2},
        {"heap JPEG", jfifHeapJpeg(), 4},
        {"heap JPEG with a segment between JFIF and heap", heapJpegWithSegmentBeforeHeap(), 4},
        {"VKF heap file", minimalKmdrFile(), 4},
        {"big-endian VKF heap file", minimalKmdrFile(Endian::Big), 4},
        {"TIFF-based RAW file", tiffRawFile(), 4},
        {"big-endian TIFF-based RAW file", tiffRawFile(Endian::Big), 4},
    };
    for (const auto& c : cases) {
        ASSERT_NE(reparsedRotation(c.file), 270) << c.what;
        RuntimeList list;
        list.add(7, qlOrientationInfo{270, 0});
        const Written w = replace(c.file, list);
        ASSERT_EQ(w.status, 0) << c.what;
        EXPECT_EQ(w.after.size(), c.file.size()) << c.what;
        EXPECT_NE(w.after, c.file) << c.what;
        EXPECT_TRUE(changedWithin(w, c.valueSize)) << c.what;
        EXPECT_EQ(reparsedRotation(w.after), 270) << c.what;
    }
}

TEST(PropertyWriterTest, SegmentsAroundThePropertyBlockStayAsTheyWere)
{
    RuntimeList list;
    list.add(7, qlOrientationInfo{180, 0});
    const Bytes xmpFirst = xmpFirstJpeg();
    const Written exif = replace(xmpFirst, list);
    ASSERT_EQ(exif.status, 0);
    ASSERT_FALSE(segmentBytes(xmpFirst, 0xE1, 0).empty());
    EXPECT_EQ(segmentBytes(exif.after, 0xE1, 0), segmentBytes(xmpFirst, 0xE1, 0)) << "the XMP segment";
    EXPECT_NE(segmentBytes(exif.after, 0xE1, 1), segmentBytes(xmpFirst, 0xE1, 1)) << "the Exif segment";

    const Bytes heapJpeg = heapJpegWithSegmentBeforeHeap();
    const Written heap = replace(heapJpeg, list);
    ASSERT_EQ(heap.status, 0);
    EXPECT_EQ(segmentBytes(heap.after, 0xE2), segmentBytes(heapJpeg, 0xE2)) << "the ICC segment";
    EXPECT_EQ(segmentBytes(heap.after, 0xE0, 0), segmentBytes(heapJpeg, 0xE0, 0)) << "the JFIF segment";
}

TEST(PropertyWriterTest, MakerNoteValuesNeedTheMakersOwnSpelling)
{
    // The maker note of this file was moved after the camera wrote it: its values lie where the
    // footer says, not where its offsets point.
    for (const char* make : {"Orvan", "ORVAN"}) {
        Bytes file = makerNoteJpeg();
        const Bytes from = {'O', 'R', 'V', 'A', 'N', 0};
        const auto at = std::search(file.begin(), file.end(), from.begin(), from.end());
        ASSERT_NE(at, file.end());
        std::copy(make, make + 5, at);
        qlBasePictureProperties picture{};
        ParseRun before;
        parseBytes(file, before);
        ASSERT_EQ(before.status, 0);
        picture = before.picture;
        picture.fileNumber = 4242;
        std::memcpy(picture.ownerName, "Jane", 5);
        RuntimeList none;
        const Written w = replace(file, none, &picture);
        ASSERT_EQ(w.status, 0) << make;
        EXPECT_EQ(w.after.size(), file.size());
        ParseRun after;
        parseBytes(w.after, after);
        ASSERT_EQ(after.status, 0);
        const bool written = std::string_view(make) == "Orvan";
        EXPECT_EQ(+after.picture.fileNumber, written ? 4242u : +before.picture.fileNumber) << make;
        EXPECT_STREQ(after.picture.ownerName, written ? "Jane" : before.picture.ownerName) << make;
        EXPECT_EQ(+after.picture.shootingTime, +before.picture.shootingTime) << "the date written back is the same";
    }
}

TEST(PropertyWriterTest, RefusesWhatItCannotWrite)
{
    RuntimeList list;
    list.add(7, qlOrientationInfo{90, 0});
    MemoryFile readOnly(jfifExifJpeg());
    readOnly.withoutWrite();
    EXPECT_EQ(QLParseReplaceProperties2(readOnly.stream(), nullptr, nullptr, nullptr, nullptr, list.list()),
              0x04000060);
    EXPECT_EQ(readOnly.opens, 0);
    EXPECT_EQ(QLParseReplaceProperties2(nullptr, nullptr, nullptr, nullptr, nullptr, list.list()), 0x04000060);

    const Written other = replace(notACameraFile(), list);
    EXPECT_NE(other.status, 0);
    EXPECT_EQ(other.after, other.before);

    MemoryFile failingOpen(jfifExifJpeg());
    failingOpen.failOpen = 31;
    EXPECT_EQ(QLParseReplaceProperties(failingOpen.stream(), nullptr, nullptr, nullptr, list.list()), 31);
    MemoryFile failingClose(jfifExifJpeg());
    failingClose.failClose = 32;
    EXPECT_EQ(QLParseReplaceProperties(failingClose.stream(), nullptr, nullptr, nullptr, list.list()), 32);
}

TEST(HeapApp0WriterTest, WritesOnlyAHeapOfTheSegmentsOwnSize)
{
    const Bytes file = heapJpegWithSegmentBeforeHeap();
    const Bytes heapSegment = segmentBytes(file, 0xE0, 1);
    ASSERT_FALSE(heapSegment.empty());
    const auto at = static_cast<uint32_t>(std::search(file.begin(), file.end(), heapSegment.begin(),
                                                      heapSegment.end()) - file.begin());
    Bytes image(heapSegment.begin() + 4, heapSegment.end());
    image[40] ^= 0xFF;
    qlPropHeapObject heap{};
    heap.image = image.data();
    heap.headerLength = 26;
    heap.heapLength = static_cast<uint32_t>(image.size() - 26);
    qlJfifInfo segment{};
    segment.found = 1;
    segment.position = at + 2;
    segment.length = static_cast<uint16_t>(heapSegment.size() - 2);

    ParserOver p(file);
    ASSERT_EQ(qlWriteHeapApp0Segment(p.stream(), &segment, nullptr, &heap), 0);
    Bytes expected = file;
    expected[at + 4 + 40] ^= 0xFF;
    EXPECT_EQ(p.file.data(), expected);

    ParserOver q(file);
    heap.heapLength += 1;
    EXPECT_EQ(qlWriteHeapApp0Segment(q.stream(), &segment, nullptr, &heap), qlstatus::kNoRoom);
    EXPECT_EQ(q.file.data(), file);
}

}  // namespace
