// TIFF headers, IFD lookup and the whole-file TIFF tests.
#include <gtest/gtest.h>

#include "CameraFiles.h"
#include "TiffWriter.h"
#include "heap/HeapContainer.h"
#include "support/Fixtures.h"
#include "tiff/TiffAccess.h"

using namespace qltest;

namespace {

// After a successful check the caller owns the heap and the two payload blocks, and passes the
// result to release() once.
struct RawResult {
    qlInternalStatus status;
    qlPropHeapObject heap{};
    qlTiffRawInfo raw{};
    qlOutputInfo payloads{};
};

// The stream exists only during this call, so what the result points to must not depend on it.
RawResult rawTest(const Bytes& file)
{
    ParserOver p(file);
    RawResult r{};
    r.status = qlCheckTiffRaw(p.stream(), &r.heap, &r.raw, &r.payloads);
    return r;
}

void release(RawResult& r)
{
    qlParseFreeHeapObject(r.heap);
    qlFreeMem(r.payloads.iccProfile);
    qlFreeMem(r.payloads.iimBlock);
}

// The width is stored as a SHORT and the height as a LONG, so both types get read. Tag 37401
// carries the heap, and the 20 bytes under 2245 come back as the ICC payload.
TiffIfd rawIfd0(uint16_t photometric, Bytes heapImage)
{
    TiffIfd ifd0;
    ifd0.shorts(256, {64}).longs(257, {48}).shorts(262, {photometric}).undefined(2245, Bytes(20, 0xCC));
    ifd0.undefined(37401, std::move(heapImage));
    return ifd0;
}

// The check looks at a window of 398 bytes and answers kNotFound for a shorter file. Zeros added
// at the end leave the offsets inside the TIFF as they are.
Bytes padded(Bytes b)
{
    if (b.size() < 398)
        b.resize(398, 0);
    return b;
}

TEST(TiffRawTest, RecognisesTheHeapOfATiffBasedRawFileWhereverIfd0Lies)
{
    // IFD0 directly after the header and at 100 shows that the header's offset is followed, once
    // in each byte order.
    for (auto [order, ifd0] : {std::pair{Endian::Little, 8u}, std::pair{Endian::Big, 100u}}) {
        RawResult r = rawTest(tiffRawFile(order, ifd0));
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(std::string(r.heap.heapType), "TIFP");
        EXPECT_EQ(r.heap.byteOrder, order == Endian::Big ? 1 : 0);
        EXPECT_EQ(r.raw.photometricKnown, 1);
        EXPECT_EQ(r.raw.isRgb, 1);
        EXPECT_EQ(r.raw.width, CameraFileValues::kThumbWidth);
        release(r);
    }
    VkfHeapWriter heap;
    heap.text(0x0815, "x");
    // Photometric 1 is a grey image in TIFF, so the file is accepted but isRgb is 0.
    RawResult r = rawTest(padded(buildTiff(rawIfd0(1, vkfHeapImage(heap, "TIFP")))));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.raw.isRgb, 0);
    EXPECT_EQ(r.raw.height, 48);
    EXPECT_EQ(r.payloads.iccLength, 20u);
    release(r);
}

// kNotFound and kBadFormat are kept apart here, and after either one there is nothing for the
// caller to free.
TEST(TiffRawTest, OtherFilesAreNotThisFormatAndLeaveNothingAllocated)
{
    VkfHeapWriter heap;
    heap.text(0x0815, "x");
    const Bytes image = vkfHeapImage(heap, "TIFP");
    TiffIfd many;
    for (uint16_t t = 0; t < 33; ++t)
        many.shorts(static_cast<uint16_t>(300 + t), {1});
    TiffIfd noHeap;
    noHeap.shorts(262, {2});
    TiffIfd pastEnd;
    // 300 bytes from offset 390 would end at 690, while the padded file ends at 398.
    pastEnd.shorts(262, {2}).rawEntry(37401, kTiffUndefined, 300, 390);
    TiffIfd huge;
    // The length alone is far beyond the file, though its offset of 8 is valid, so testing where
    // the heap starts is not enough.
    huge.shorts(262, {2}).rawEntry(37401, kTiffUndefined, 0x7FFFFFF0, 8);
    // The last case overwrites two bytes of the header's IFD0 offset, which then points far behind
    // the 398 bytes.
    const struct {
        const char* name;
        Bytes file;
        qlInternalStatus expected;
    } cases[] = {
        {"shorter than the window", buildTiff(rawIfd0(2, image)), qlstatus::kNotFound},
        {"33 entries", padded(buildTiff(many)), qlstatus::kNotFound},
        {"photometric 3", padded(buildTiff(rawIfd0(3, image))), qlstatus::kBadFormat},
        {"no heap tag", padded(buildTiff(noHeap)), qlstatus::kNotFound},
        {"heap past the end", padded(buildTiff(pastEnd)), qlstatus::kBadFormat},
        {"heap longer than the file", padded(buildTiff(huge)), qlstatus::kBadFormat},
        {"heap of another type", padded(buildTiff(rawIfd0(2, vkfHeapImage(heap, "JPGM")))), qlstatus::kBadFormat},
        {"not a TIFF", Bytes(500, 0x41), qlstatus::kBadFormat},
        {"IFD0 past the end", [] { Bytes b = padded(buildTiff(TiffIfd().shorts(262, {2}))); b[4] = 0xF0; b[5] = 0xFF; return b; }(), qlstatus::kBadFormat},
    };
    // The count is taken before the first check, and each refused file must bring it back to this
    // value without a call to release().
    const uint32_t live = qlMemTestLiveBlocks();
    for (const auto& c : cases) {
        RawResult r = rawTest(c.file);
        EXPECT_EQ(r.status, c.expected) << c.name;
        EXPECT_EQ(r.heap.image, nullptr) << c.name;
        EXPECT_EQ(r.payloads.iccProfile, nullptr) << c.name;
        EXPECT_EQ(qlMemTestLiveBlocks(), live) << c.name;
    }
}

TEST(TiffAccessTest, EntryCountsKeepTheirLowSixteenBitsAndBadHeadersGiveNoIfd0)
{
    // The count field holds 0x00011170, which is 70000; less 65536 this leaves 4464.
    uint8_t entry[12] = {0x10, 0x01, 0x02, 0x00, 0x70, 0x11, 0x01, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(qlIfdEntryCount(entry, 0), 4464) << "70000 wraps to its low 16 bits";
    Bytes tiff = buildTiff(TiffIfd().shorts(274, {1}));
    // The byte-order mark is now neither II nor MM, so no offset behind it can be read.
    tiff[0] = 'X';
    qlExifPropBuffer b{};
    b.tiff = tiff.data();
    b.tiffLength = static_cast<uint32_t>(tiff.size());
    uint16_t count = 0;
    EXPECT_EQ(qlExifIfd0(&b, &count), nullptr);
}

TEST(ExifTiffTest, NeedsAnExifPointerInAnIfd0ThatTheFileHolds)
{
    {
        ParserOver p(exifTiff(Endian::Big));
        qlExifPropBuffer exif{};
        ASSERT_EQ(qlCheckExifTiff(p.stream(), &exif), 0);
        EXPECT_EQ(exif.byteOrder, 1);
        EXPECT_EQ(exif.ifd0Offset, 8u);
        // The check reports where IFD0 lies but loads no Exif data, so there is nothing to free.
        EXPECT_EQ(exif.data, nullptr);
    }
    Bytes noExif = buildTiff(TiffIfd().shorts(274, {1}));
    Bytes countTooBig = exifTiff();
    // IFD0 starts at 8, so these two bytes are its entry count. Read as little-endian they give
    // 4095 entries of 12 bytes, or 49140 bytes.
    countTooBig[8] = 0xFF;
    countTooBig[9] = 0x0F;
    const struct {
        const char* name;
        Bytes file;
        qlInternalStatus expected;
    } cases[] = {
        {"no Exif pointer", noExif, qlstatus::kNotFound},
        {"entries past the end", countTooBig, qlstatus::kBadFormat},
        {"a few bytes", Bytes{'I', 'I', 42}, qlstatus::kBadFormat},
    };
    for (const auto& c : cases) {
        ParserOver p(c.file);
        qlExifPropBuffer exif{};
        EXPECT_EQ(qlCheckExifTiff(p.stream(), &exif), c.expected) << c.name;
    }
}

TEST(TiffMakeModelTest, CopiesAreCutToTheirBuffers)
{
    TiffIfd ifd0;
    ifd0.ascii(271, "ORV").ascii(272, std::string(60, 'M'));
    ParserOver p(padded(buildTiff(ifd0)));
    char model[32], maker[32];
    // Without zeros in the buffer beforehand, the terminator after 31 characters has to come from
    // the call.
    std::memset(model, 'x', sizeof model);
    ASSERT_EQ(qlReadTiffMakeModel(p.stream(), model, 32, maker, 32), 0);
    EXPECT_EQ(std::string(model), std::string(31, 'M'));
    EXPECT_STREQ(maker, "ORV");

    // A model without a maker is not enough: the call asks for both tags.
    ParserOver noMake(padded(buildTiff(TiffIfd().ascii(272, "Model"))));
    EXPECT_EQ(qlReadTiffMakeModel(noMake.stream(), model, 32, maker, 32), qlstatus::kNotFound);
}

TEST(TiffRawHeapRewriteTest, WritesInPlaceOnlyWhatFits)
{
    const Bytes file = tiffRawFile();
    RawResult r = rawTest(file);
    ASSERT_EQ(r.status, 0);
    ParserOver p(file);
    ASSERT_EQ(qlRewriteTiffRawHeap(p.stream(), &r.heap), 0);
    EXPECT_EQ(p.file.data(), file) << "the same heap written over itself";
    // This copy shares its image with r.heap, so only r is released.
    qlPropHeapObject longer = r.heap;
    longer.heapLength += 1;
    // One byte more than the file's heap is refused before the first write, which leaves the file
    // untouched.
    ParserOver q(file);
    EXPECT_EQ(qlRewriteTiffRawHeap(q.stream(), &longer), qlstatus::kNoRoom);
    EXPECT_EQ(q.file.writes, 0);
    release(r);
}

}  // namespace
