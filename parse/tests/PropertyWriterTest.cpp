// The property writer on whole camera files: a value rewritten in place keeps the file's length,
// changes only that value's bytes and reads back; segments around the property block stay as
// they were; files that cannot be written are refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "CameraFiles.h"
#include "JpegWriter.h"
#include "VkfHeapWriter.h"
#include "qlParse.h"
#include "exif/ExifRequests.h"
#include "jpeg/JpegScanner.h"
#include "support/ExifFiles.h"
#include "support/Fixtures.h"
#include "support/ParseRun.h"
#include "support/RuntimeList.h"

using namespace qltest;

namespace {

// Outcome of one rewrite. Both versions are full copies, so a test can compare lengths, locate the
// changed span and parse the result after the in-memory stream is gone.
struct Written {
    int32_t status;
    Bytes before, after;
};

// Runs the writer on an in-memory copy of `file`, which itself stays unchanged. The open-mode and
// close checks apply to refused files too: the writer must open a file to find out what it is, and
// must then close it exactly once even if it rejects it.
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
    // A changed length fails at once. It also keeps the loop below from indexing past the end of
    // the shorter buffer.
    if (w.before.size() != w.after.size())
        return false;
    // `first` starts at the file size, a value no index reaches, so it doubles as the sign that no
    // byte differed.
    size_t first = w.before.size(), last = 0;
    for (size_t i = 0; i < w.before.size(); ++i)
        if (w.before[i] != w.after[i]) {
            first = std::min(first, i);
            last = i;
        }
    // Identical files pass as well, so a caller that expects a change must test for it separately.
    // With size 2, differences at offsets 100 and 101 pass (1 < 2), while 100 and 102 fail.
    return first == w.before.size() || last - first < size;
}

// Parses the file again and takes the rotation in degrees from the start of record 7. A file
// without that record gives -1, which no test expects as an angle, so a lost record shows up as a
// mismatch.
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
    // This heap becomes the file's second 0xE0 segment, after JFIF. The tests below depend on that
    // order when they ask segmentBytes for index 0 or 1 of that marker.
    j.heap(vkfHeapImage(imagePropertiesHeap(Endian::Little, 0x00010000), "JPGM"));
    return j.frame(640, 480).scan().eoi().bytes();
}

// Returns the segment numbered `which`, counted from zero among those with this marker, including
// its two marker bytes and its length field. The result is empty if the walk meets a byte that is
// not 0xFF or runs out of file, so callers check for emptiness before trusting an equality.
Bytes segmentBytes(const Bytes& file, uint8_t marker, size_t which = 0)
{
    // Starts behind the two SOI bytes. The bound guarantees that the marker and the length field,
    // four bytes, can be read.
    for (size_t i = 2; i + 4 <= file.size();) {
        if (file[i] != 0xFF)
            return {};
        // The big-endian length counts its own two bytes but not the marker. A length of 16
        // therefore means a segment of 18 bytes, and the next one starts at i + 18.
        const size_t L = size_t(file[i + 2]) << 8 | file[i + 3];
        // The short circuit lowers `which` just for segments with the wanted marker. With which =
        // 1, the first match brings it to 0 and the second match is returned.
        if (file[i + 1] == marker && which-- == 0)
            return Bytes(file.begin() + i, file.begin() + i + 2 + L);
        i += 2 + L;
    }
    return {};
}

// Sends the same record through every container the table lists. `valueSize` is the widest span of
// bytes that may differ: 2 for the orientation value in the Exif files, 4 for the heap and RAW
// files.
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
        // The starting rotation must differ from 270; otherwise the checks after the rewrite would
        // pass even if nothing had been written.
        ASSERT_NE(reparsedRotation(c.file), 270) << c.what;
        RuntimeList list;
        // Record 7 carries the rotation in degrees first and the mirror flag after it. The writer
        // has to translate the angle into the file's own form, for instance orientation 8 in an
        // Exif file.
        list.add(7, qlOrientationInfo{270, 0});
        const Written w = replace(c.file, list);
        ASSERT_EQ(w.status, 0) << c.what;
        EXPECT_EQ(w.after.size(), c.file.size()) << c.what;
        // Needed beside changedWithin, which also accepts a file in which nothing changed.
        EXPECT_NE(w.after, c.file) << c.what;
        EXPECT_TRUE(changedWithin(w, c.valueSize)) << c.what;
        EXPECT_EQ(reparsedRotation(w.after), 270) << c.what;
    }
}

TEST(PropertyWriterTest, SegmentsAroundThePropertyBlockStayAsTheyWere)
{
    // One list serves both files, so applying it to the first must leave it usable for the second.
    RuntimeList list;
    list.add(7, qlOrientationInfo{180, 0});
    const Bytes xmpFirst = xmpFirstJpeg();
    const Written exif = replace(xmpFirst, list);
    ASSERT_EQ(exif.status, 0);
    // If no segment were found, segmentBytes would return empty for both files and the comparison
    // below would succeed without comparing anything.
    ASSERT_FALSE(segmentBytes(xmpFirst, 0xE1, 0).empty());
    EXPECT_EQ(segmentBytes(exif.after, 0xE1, 0), segmentBytes(xmpFirst, 0xE1, 0)) << "the XMP segment";
    // XMP and Exif share the marker 0xE1. A change at index 1 together with none at index 0 shows
    // that the writer chose the block by its content and not by taking the first APP1.
    EXPECT_NE(segmentBytes(exif.after, 0xE1, 1), segmentBytes(xmpFirst, 0xE1, 1)) << "the Exif segment";

    const Bytes heapJpeg = heapJpegWithSegmentBeforeHeap();
    const Written heap = replace(heapJpeg, list);
    ASSERT_EQ(heap.status, 0);
    EXPECT_EQ(segmentBytes(heap.after, 0xE2), segmentBytes(heapJpeg, 0xE2)) << "the ICC segment";
    // The heap and JFIF share the marker 0xE0, so this catches a writer that puts the heap's bytes
    // into the first APP0 segment.
    EXPECT_EQ(segmentBytes(heap.after, 0xE0, 0), segmentBytes(heapJpeg, 0xE0, 0)) << "the JFIF segment";
}

// The writer changes maker-note values when Make reads "Orvan" and leaves them alone for "ORVAN".
// Both runs return status 0, so the status does not tell a caller whether these values were
// stored.
TEST(PropertyWriterTest, MakerNoteValuesNeedTheMakersOwnSpelling)
{
    // The maker note of this file was moved after the camera wrote it: its values lie where the
    // footer says, not where its offsets point.
    for (const char* make : {"Orvan", "ORVAN"}) {
        Bytes file = makerNoteJpeg();
        // The terminating zero is part of the pattern, so a longer text that merely begins with
        // these letters, such as a model name, does not match.
        const Bytes from = {'O', 'R', 'V', 'A', 'N', 0};
        const auto at = std::search(file.begin(), file.end(), from.begin(), from.end());
        ASSERT_NE(at, file.end());
        // Overwrites five letters with five and keeps the terminator. The file's size and offsets
        // stay the same, and the "ORVAN" round leaves the bytes as they were.
        std::copy(make, make + 5, at);
        qlBasePictureProperties picture{};
        ParseRun before;
        parseBytes(file, before);
        ASSERT_EQ(before.status, 0);
        // Starting from the parsed values means the writer gets back what the file already holds
        // for each field that is not set below; the date check at the end relies on this.
        picture = before.picture;
        picture.fileNumber = 4242;
        // Five bytes: four letters and the terminator, so no rest of the old name follows the new
        // one.
        std::memcpy(picture.ownerName, "Jane", 5);
        // With an empty record list, the changes can come from the picture argument alone.
        RuntimeList none;
        const Written w = replace(file, none, &picture);
        ASSERT_EQ(w.status, 0) << make;
        EXPECT_EQ(w.after.size(), file.size());
        ParseRun after;
        parseBytes(w.after, after);
        ASSERT_EQ(after.status, 0);
        const bool written = std::string_view(make) == "Orvan";
        // The unary plus passes gtest a temporary value, so no reference is bound to the struct's
        // field itself.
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
    // Missing write support is detected from the stream alone. The file is refused before it is
    // opened, which the count of zero opens confirms, and a null stream gets the same status.
    readOnly.withoutWrite();
    EXPECT_EQ(QLParseReplaceProperties2(readOnly.stream(), nullptr, nullptr, nullptr, nullptr, list.list()),
              0x04000060);
    EXPECT_EQ(readOnly.opens, 0);
    EXPECT_EQ(QLParseReplaceProperties2(nullptr, nullptr, nullptr, nullptr, nullptr, list.list()), 0x04000060);

    // This file is refused after opening, on its content. Its bytes must be the same afterwards,
    // so nothing may be written before the file is recognised.
    const Written other = replace(notACameraFile(), list);
    EXPECT_NE(other.status, 0);
    EXPECT_EQ(other.after, other.before);

    MemoryFile failingOpen(jfifExifJpeg());
    // The client's own status for a failing open or close comes back unchanged, 31 and 32 here,
    // and is not replaced by one of the library's codes. A failing close counts even when nothing
    // else went wrong.
    failingOpen.failOpen = 31;
    EXPECT_EQ(QLParseReplaceProperties(failingOpen.stream(), nullptr, nullptr, nullptr, list.list()), 31);
    MemoryFile failingClose(jfifExifJpeg());
    failingClose.failClose = 32;
    EXPECT_EQ(QLParseReplaceProperties(failingClose.stream(), nullptr, nullptr, nullptr, list.list()), 32);
}

// Calls the segment writer directly with a hand-built description of the segment. For a segment of
// N bytes in all, the length field holds N - 2 and the heap image has N - 4 bytes, of which 26 are
// the header.
TEST(HeapApp0WriterTest, WritesOnlyAHeapOfTheSegmentsOwnSize)
{
    const Bytes file = heapJpegWithSegmentBeforeHeap();
    const Bytes heapSegment = segmentBytes(file, 0xE0, 1);
    ASSERT_FALSE(heapSegment.empty());
    // Finds the segment's offset in the file by its content; the position handed to the writer and
    // the expected result are both derived from it.
    const auto at = static_cast<uint32_t>(std::search(file.begin(), file.end(), heapSegment.begin(),
                                                      heapSegment.end()) - file.begin());
    // Skips the marker and the length field, four bytes, leaving the image that the writer takes.
    Bytes image(heapSegment.begin() + 4, heapSegment.end());
    // Offset 40 lies behind the 26 header bytes, so the change is in the heap proper. In the file
    // the same byte is at at + 4 + 40.
    image[40] ^= 0xFF;
    qlPropHeapObject heap{};
    heap.image = image.data();
    heap.headerLength = 26;
    heap.heapLength = static_cast<uint32_t>(image.size() - 26);
    qlJfifInfo segment{};
    segment.found = 1;
    // The position names the length field, two bytes after the segment's start, and not the
    // marker.
    segment.position = at + 2;
    segment.length = static_cast<uint16_t>(heapSegment.size() - 2);

    ParserOver p(file);
    ASSERT_EQ(qlWriteHeapApp0Segment(p.stream(), &segment, nullptr, &heap), 0);
    Bytes expected = file;
    expected[at + 4 + 40] ^= 0xFF;
    EXPECT_EQ(p.file.data(), expected);

    ParserOver q(file);
    // Header and heap are now one byte longer than the segment can hold. The writer must notice
    // before its first write, since the file is expected to be unchanged.
    heap.heapLength += 1;
    EXPECT_EQ(qlWriteHeapApp0Segment(q.stream(), &segment, nullptr, &heap), qlstatus::kNoRoom);
    EXPECT_EQ(q.file.data(), file);
}

}  // namespace

namespace {

// `kind` starts at 0xEE so that a test can tell a value set by the call from one that was never
// touched; a refused file is expected to bring it to 0.
struct Single {
    int32_t status;
    uint8_t kind = 0xEE;
    Bytes after;
};

// Replaces one value in `file` with the bytes read from `source`. For refusals as well, the file
// must keep its length.
Single replaceSingle(const Bytes& file, uint32_t selector, const Bytes& source)
{
    MemoryFile f(file), s(source);
    Single r{};
    r.status = QLParseReplaceSingleProperty(f.stream(), &r.kind, selector, s.stream());
    r.after = f.data();
    EXPECT_EQ(r.after.size(), file.size());
    // A selector can be refused before the source is needed. In that case it was never opened and
    // its recorded mode is still 0; otherwise it must have been opened for reading.
    EXPECT_EQ(s.lastOpenMode, s.opens ? 1 : 0);
    return r;
}

// Sources hold their numbers in little-endian order, whatever the byte order of the file that
// receives them.
Bytes le32(uint32_t v)
{
    ByteWriter w;
    w.u32(v);
    return w.take();
}

// Packs conversion into bits 24 to 31, place into 20 to 23, type into 16 to 19 and the tag into
// the low 16. selector(0, 0, 3, 274) gives 0x00030112. Place and type have four bits each; a
// larger value would spill into the field above.
constexpr uint32_t selector(uint8_t conversion, uint8_t place, uint8_t type, uint16_t tag)
{
    return uint32_t(conversion) << 24 | uint32_t(place) << 20 | uint32_t(type) << 16 | tag;
}

TEST(SinglePropertyTest, ReplacesOneValueInEachFamily)
{
    // Model of an Exif JPEG, cleared and replaced.
    const Single model = replaceSingle(jfifExifJpeg(), selector(0, 0, 2, 272), Bytes{'N', 'e', 'w', 0});
    ASSERT_EQ(model.status, 0);
    EXPECT_EQ(model.kind, 5);
    ParseRun run;
    parseBytes(model.after, run);
    EXPECT_STREQ(run.fullView.view.modelName, "New");

    // A source longer than the stored text is cut to it.
    const Single cut = replaceSingle(jfifExifJpeg(), selector(0, 0, 2, 272), Bytes(40, 'X'));
    ASSERT_EQ(cut.status, 0);
    const std::string stored = CameraFileValues::kModel;
    // The text's full count includes its terminator. For a model of n characters, n + 1 X's must
    // be found, while the next check rules out n + 2, which would mean that a byte behind the
    // value was overwritten.
    const Bytes xs(stored.size() + 1, 'X');
    EXPECT_NE(std::search(cut.after.begin(), cut.after.end(), xs.begin(), xs.end()), cut.after.end());
    const Bytes one(stored.size() + 2, 'X');
    EXPECT_EQ(std::search(cut.after.begin(), cut.after.end(), one.begin(), one.end()), cut.after.end());

    // Orientation of an Exif TIFF, through the stream.
    const Single tiff = replaceSingle(exifTiff(Endian::Big), selector(0, 0, 3, 274), Bytes{8, 0});
    ASSERT_EQ(tiff.status, 0);
    EXPECT_EQ(tiff.kind, 8);
    EXPECT_EQ(reparsedRotation(tiff.after), 270);

    // The file number record of a heap file.
    for (const Bytes& file : {minimalKmdrFile(), jfifHeapJpeg(), tiffRawFile()}) {
        // One selector, with place 0, type 1 and the record's code as the tag, reaches the file
        // number in all three kinds of heap container.
        const Single heap = replaceSingle(file, selector(0, 0, 1, 0x1817), le32(4711));
        ASSERT_EQ(heap.status, 0);
        ParseRun after;
        parseBytes(heap.after, after);
        EXPECT_EQ(+after.picture.fileNumber, 4711u);
    }
}

TEST(SinglePropertyTest, MakerNoteAcceptsEitherSpellingAndDatesAreConverted)
{
    // Place 4 selects the maker note. Unlike the picture argument of QLParseReplaceProperties2,
    // which needs "Orvan", this call also writes when Make is in capitals.
    const Single number = replaceSingle(makerNoteJpeg(), selector(0, 4, 4, 8), le32(777));
    ASSERT_EQ(number.status, 0);
    ParseRun run;
    parseBytes(number.after, run);
    EXPECT_EQ(+run.picture.fileNumber, 777u) << "Make is ORVAN in capitals";

    const int32_t t = localSeconds("2022:02:03 04:05:06");
    // The selector splits into conversion 1, place 1 (the Exif IFD), type 2 (ASCII) and tag
    // 0x9003, DateTimeOriginal. Conversion 1 takes four bytes of seconds and stores them as the
    // 19-character local date text.
    const Single date = replaceSingle(jfifExifJpeg(), 0x01129003, le32(static_cast<uint32_t>(t)));
    ASSERT_EQ(date.status, 0);
    const std::string text = "2022:02:03 04:05:06";
    EXPECT_NE(std::search(date.after.begin(), date.after.end(), text.begin(), text.end()), date.after.end());
}

TEST(SinglePropertyTest, RefusesBadSelectorsAndSources)
{
    const Bytes file = jfifExifJpeg();
    // The selectors vary around selector(0, 0, 3, 274), the orientation, which is accepted with a
    // two-byte source elsewhere in these tests. Bad selectors and an unusable source share one
    // status.
    const struct {
        const char* what;
        uint32_t selector;
        Bytes source;
        int32_t status;
    } cases[] = {
        {"place outside the IFDs", selector(0, 5, 3, 274), {1, 0}, 0x04000050},
        {"zero tag", selector(0, 0, 3, 0), {1, 0}, 0x04000050},
        {"zero type", selector(0, 0, 0, 274), {1, 0}, 0x04000050},
        {"a value the file lacks", selector(0, 1, 3, 41985), {1, 0}, 0x04000050},
        {"stored with another type", selector(0, 0, 4, 274), {1, 0, 0, 0}, 0x04000050},
        {"an empty source", selector(0, 0, 3, 274), {}, 0x04000050},
        {"a date conversion of another tag", selector(1, 0, 3, 274), {1, 0}, 0x04000050},
        {"an unknown conversion", selector(2, 0, 3, 274), {1, 0}, 0x04000050},
    };
    for (const auto& c : cases) {
        const Single r = replaceSingle(file, c.selector, c.source);
        EXPECT_EQ(r.status, c.status) << c.what;
        // A refusal must come before any write, so the whole file is compared and not just the
        // value.
        EXPECT_EQ(r.after, file) << c.what;
    }
    EXPECT_EQ(replaceSingle(minimalKmdrFile(), selector(0, 6, 1, 0x1817), le32(1)).status, 0x04000050);
    const Single other = replaceSingle(notACameraFile(), selector(0, 0, 3, 274), {1, 0});
    EXPECT_NE(other.status, 0);
    // The call clears `kind` even when it fails, because the 0xEE it started with is gone.
    EXPECT_EQ(other.kind, 0);
    MemoryFile f(file);
    // A missing source stream gets 0x04000060, the status for unusable arguments, and not
    // 0x04000050 as for a bad selector or an empty source.
    EXPECT_EQ(QLParseReplaceSingleProperty(f.stream(), nullptr, selector(0, 0, 3, 274), nullptr), 0x04000060);

    // A source that fails to read or to close leaves the file as it was, with the source's status.
    for (const bool failRead : {true, false}) {
        // The source holds a valid orientation, so the simulated failure is the sole reason to
        // refuse. In the close case the read has already succeeded, which means the target may be
        // written only after the source has closed without error.
        MemoryFile target(file), source(Bytes{8, 0});
        (failRead ? source.failRead : source.failClose) = 0x4711;
        EXPECT_EQ(QLParseReplaceSingleProperty(target.stream(), nullptr, selector(0, 0, 3, 274), source.stream()),
                  0x4711)
            << (failRead ? "read" : "close");
        EXPECT_EQ(target.data(), file);
        EXPECT_EQ(source.closes, 1);
    }
}

TEST(ExifBufferWithReplaceTest, MakesAnApp1SegmentFromTheEditedBlock)
{
    const Bytes file = jfifExifJpeg();
    const Bytes exifSegment = segmentBytes(file, 0xE1);
    ASSERT_FALSE(exifSegment.empty());
    MemoryFile f(file);
    qlApp1Info app1{};
    qlExtensionInfo extensions{};
    // Without replacements the segment is rebuilt as it was stored. Its data include the marker
    // and length field, which is why it can be compared with the whole of exifSegment.
    ASSERT_EQ(qlParseExifJpegMakeImageProperty(f.stream(), nullptr, nullptr, nullptr, nullptr, &app1, &extensions), 0);
    EXPECT_EQ(Bytes(app1.data, app1.data + app1.length), exifSegment) << "nothing to change: the segment as stored";
    // The segment and the extension information each have their own release function; both are
    // called before the next part starts.
    qlParseFreeApp1Info(&app1);
    qlParseFreeExtensionInfo(&extensions);

    // A new thumbnail of m bytes replaces the old one at the block's end.
    const Bytes thumb = encodeJpeg(8, 8, 3, false);
    ByteWriter data;
    // Record 5 consists of a four-byte length followed by that many bytes of JPEG.
    data.u32(static_cast<uint32_t>(thumb.size())).bytes(thumb);
    RuntimeList list;
    list.add(5, data.data().data(), static_cast<uint32_t>(data.size()));
    MemoryFile again(file);
    qlExifPropBuffer result{};
    ASSERT_EQ(qlParseGetExifPropBufferWithReplace(again.stream(), nullptr, nullptr, nullptr, list.list(), &result), 0);
    uint32_t offset = 0, length = 0;
    // The requests run in order: step to the next IFD, where the thumbnail is described, read its
    // offset (513) and length (514), then stop. The destinations are filled in below at indexes 1
    // and 2, so adding a request in front would shift them.
    qlExifPropRequest read[] = {qlExifKind(QL_EXIF_NEXT_IFD), qlExifRead(513, 4, 4), qlExifRead(514, 4, 4),
                                qlExifKind(QL_EXIF_END)};
    read[1].data = &offset;
    read[2].data = &length;
    ASSERT_EQ(qlParseExifProperty(&result, read), 0);
    EXPECT_EQ(length, thumb.size());
    // The offset counts from the start of the TIFF block. Offset plus length equal to the block's
    // length proves that the thumbnail comes last and that nothing of the old one is left behind
    // it.
    ASSERT_EQ(offset + length, result.tiffLength);
    EXPECT_EQ(Bytes(result.tiff + offset, result.tiff + offset + length), thumb);
    qlParseFreeExifBuffer(&result);
    EXPECT_EQ(again.closes, 1);

    MemoryFile heap(jfifHeapJpeg());
    // A heap JPEG has no Exif block to edit, so the call refuses it.
    EXPECT_EQ(qlParseGetExifPropBufferWithReplace(heap.stream(), nullptr, nullptr, nullptr, nullptr, &result),
              0x0400002C);
}

}  // namespace

namespace {

TEST(HeapRecordLocatorTest, HandsOutWhereEachRecordLives)
{
    // The sub-heap stores one record, 42, among its data and another, of three bytes, inside the
    // directory entry itself. The locator has to return a usable pointer for both forms.
    VkfHeapWriter sub(Endian::Big);
    sub.u32s(0x1817, {42}).inEntry(0x0011, Bytes{1, 2, 3});
    VkfHeapWriter root(Endian::Big);
    root.text(0x0805, "comment").subHeap(0x300b, sub);
    Bytes image = root.build();
    qlPropHeapObject heap{};
    // The locator gets the bare heap without a file header in front; byteOrder 1 goes with the
    // big-endian image.
    heap.heapData = image.data();
    heap.heapLength = static_cast<uint32_t>(image.size());
    heap.byteOrder = 1;
    // The list mirrors the heap's nesting. A sub-heap's code is followed by the requests for its
    // contents, and a zero entry closes the level: index 3 closes 0x3002, index 8 closes 0x300b
    // and index 9 ends the list. Index 10 lies beyond that end and must not be reached.
    qlHeapRequest list[] = {{0x0805, 1, nullptr, 0}, {0x3002, 1, nullptr, 0}, {0x1010, 1, nullptr, 0},
                            {0, 0, nullptr, 0},      {0x300b, 1, nullptr, 0}, {0x1817, 1, nullptr, 0},
                            {0x0011, 1, nullptr, 0}, {0x1818, 0, nullptr, 0}, {0, 0, nullptr, 0},
                            {0, 0, nullptr, 0},      {0x1234, 1, nullptr, 0}};
    qlHeapRequest* cursor = list;
    const Bytes before = image;
    ASSERT_EQ(_GetHeapRecordEntryPtr(heap, &cursor), 0);
    EXPECT_EQ(cursor, list + 10) << "left after the list's final end entry";
    EXPECT_EQ(image, before) << "the heap is not changed by locating";
    ASSERT_TRUE(list[0].found);
    EXPECT_EQ(std::string(static_cast<const char*>(list[0].destination)), "comment");
    // Seven letters and the terminator. The pointer leads into the heap image itself, so it is
    // valid as long as `image` is neither freed nor resized.
    EXPECT_EQ(list[0].size, 8u);
    EXPECT_FALSE(list[1].found) << "an absent sub-heap";
    // This request belongs to the absent sub-heap. It is passed over together with its end entry,
    // and matching resumes at index 4.
    EXPECT_FALSE(list[2].found);
    ASSERT_TRUE(list[5].found);
    // The pointer gives the bytes as stored, still big-endian; converting them is left to the
    // caller.
    EXPECT_EQ(readU32(Bytes(static_cast<uint8_t*>(list[5].destination), static_cast<uint8_t*>(list[5].destination) + 4),
                      0, Endian::Big),
              42u);
    ASSERT_TRUE(list[6].found) << "a record kept in its directory entry";
    const auto* inEntry = static_cast<const uint8_t*>(list[6].destination);
    // Even for a value kept in the directory entry, the pointer must lead into the heap and not to
    // some temporary copy of the entry.
    EXPECT_TRUE(inEntry >= image.data() && inEntry + list[6].size <= image.data() + image.size());
    EXPECT_EQ(inEntry[0], 1);
    EXPECT_FALSE(list[7].found) << "not wanted";

    Bytes broken = before;
    broken[broken.size() - 1] = 0xFF;  // the directory offset points past the heap
    heap.heapData = broken.data();
    // The first call moved the cursor to list + 10, so it has to be set back before the list can
    // be used again.
    cursor = list;
    EXPECT_EQ(_GetHeapRecordEntryPtr(heap, &cursor), 0x6045);
}

}  // namespace

namespace {

// Does for an Exif TIFF, in both byte orders, what the JPEG test above does: the writer must find
// moved maker-note values where the reader finds them, or the edits would land in other data.
TEST(PropertyWriterTest, MovedMakerNoteOfAnExifTiffIsWrittenWhereItsValuesLie)
{
    for (Endian order : {Endian::Little, Endian::Big}) {
        TiffIfd note;
        note.ascii(9, "Owner of it").longs(8, {1000123}).shorts(25, {1});
        TiffIfd exif = exifSubIfd();
        exif.makerNote(note, 50000u);
        TiffIfd ifd0;
        // Make has the exact spelling under which the writer changes maker-note values.
        ifd0.ascii(271, "Orvan").ascii(272, CameraFileValues::kModel).shorts(274, {1}).subIfd(34665, exif);
        const Bytes file = buildTiff(ifd0, {.order = order});
        ParseRun before;
        parseBytes(file, before);
        ASSERT_EQ(before.status, 0);
        // Shows that the reader finds the moved values before anything is written, so a failure
        // further down points to the writer.
        ASSERT_STREQ(before.picture.ownerName, "Owner of it");
        qlBasePictureProperties picture = before.picture;
        picture.fileNumber = 31337;
        // Eight bytes with the terminator. The new name is shorter than the eleven characters
        // stored, so it fits in place.
        std::memcpy(picture.ownerName, "Someone", 8);
        RuntimeList none;
        const Written w = replace(file, none, &picture);
        ASSERT_EQ(w.status, 0);
        ParseRun after;
        parseBytes(w.after, after);
        EXPECT_EQ(+after.picture.fileNumber, 31337u);
        EXPECT_STREQ(after.picture.ownerName, "Someone");
        EXPECT_EQ(w.after.size(), file.size());
    }
}

}  // namespace
