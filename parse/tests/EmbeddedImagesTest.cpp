// Images embedded in RAW files, maker notes of Exif files and the byte-range copy.
#include <gtest/gtest.h>

#include "CameraFiles.h"
#include "JpegWriter.h"
#include "detect/FileDetection.h"
#include "embedded/EmbeddedImages.h"
#include "heap/HeapContainer.h"
#include "support/ExifFiles.h"
#include "support/Fixtures.h"

using namespace qltest;

namespace {

// Selector 2 copies the thumbnail record byte for byte. The heap file is big-endian here, while
// the JPEG inside is the same as in any other file.
TEST(VkfRootImageTest, CopiesTheFullImageOrTheThumbnailRecord)
{
    const Bytes file = minimalKmdrFile(Endian::Big);
    MemoryFile in(file);
    MemoryFile out;
    ASSERT_EQ(qlParseGetJpegDataFromQlRAW(in.stream(), 2, out.stream()), 0);
    EXPECT_EQ(out.data(), encodeJpeg(CameraFileValues::kThumbWidth, CameraFileValues::kThumbHeight, 3, true));
    EXPECT_EQ(out.lastOpenMode, 3);
    EXPECT_EQ(in.closes, 1);

    MemoryFile in3(file), out3;
    EXPECT_EQ(qlParseGetJpegDataFromQlRAW(in3.stream(), 3, out3.stream()), 0x04000060);
    // Selector 3 is refused before either stream is touched: neither one sees a single callback.
    EXPECT_EQ(in3.hookCalls + out3.hookCalls, 0);

    VkfHeapWriter root;
    // The heap has a 0x2007 image but no thumbnail record. The search fails before the output is
    // opened, so the client's destination is not disturbed.
    root.bytes(0x2007, encodeJpeg(8, 8)).subHeap(0x300A, imagePropertiesHeap(Endian::Little, 0x00020000));
    MemoryFile noThumb(vkfHeapImage(root, "KMDR")), untouched;
    EXPECT_EQ(qlParseGetJpegDataFromQlRAW(noThumb.stream(), 2, untouched.stream()), 0x04000002);
    EXPECT_EQ(untouched.opens, 0);
}

TEST(TiffRawImageTest, SizesAndStripsOfThePreviewAndTheThumbnail)
{
    // Three bytes per pixel: 8 x 2 x 3 = 48 for the preview in IFD0 and 4 x 1 x 3 = 12 for the
    // thumbnail in IFD1. The different fill bytes show which one was copied.
    const Bytes preview(48, 0x11), thumb(12, 0x22);
    TiffIfd ifd1;
    ifd1.shorts(256, {4}).shorts(257, {1}).dataBlock(273, 279, thumb);
    TiffIfd ifd0;
    ifd0.shorts(256, {8}).shorts(257, {2}).dataBlock(273, 279, preview).subIfd(34665, TiffIfd().shorts(40961, {1}));
    ifd0.next(ifd1);
    const Bytes file = buildTiff(ifd0);
    {
        MemoryFile in(file);
        int16_t w = 0, h = 0;
        // With a null output stream the call reports only the width and height.
        ASSERT_EQ(qlParseGetLCDDataFromTiffRAW(in.stream(), &w, &h, nullptr), 0);
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 2);
    }
    {
        MemoryFile in(file), out;
        int16_t w = 0, h = 0;
        ASSERT_EQ(qlParseGetTWAINThumbnailDataFromTiffRAW(in.stream(), &w, &h, out.stream()), 0);
        EXPECT_EQ(w, 4);
        EXPECT_EQ(out.data(), thumb);
    }
    {
        // A strip that ends one byte past the file.
        TiffIfd exact;
        // The first build uses offset 0 just to learn the file size. Putting the real offset in
        // does not change the size, so the second build places the strip 10 bytes before the end
        // with a length of 11.
        exact.shorts(256, {8}).longs(273, {0}).longs(279, {11}).subIfd(34665, TiffIfd().shorts(40961, {1}));
        Bytes built = buildTiff(exact);
        const auto start = static_cast<uint32_t>(built.size() - 10);
        exact = TiffIfd();
        exact.shorts(256, {8}).longs(273, {start}).longs(279, {11}).subIfd(34665, TiffIfd().shorts(40961, {1}));
        built = buildTiff(exact);
        ASSERT_EQ(built.size(), start + 10u);
        MemoryFile overEnd(built), sink;
        EXPECT_EQ(qlParseGetLCDDataFromTiffRAW(overEnd.stream(), nullptr, nullptr, sink.stream()), 0x0400002D);
        // The strip's range is checked before the output is opened.
        EXPECT_EQ(sink.opens, 0);
    }
    {
        MemoryFile jpeg(jfifExifJpeg()), out;
        EXPECT_EQ(qlParseGetLCDDataFromTiffRAW(jpeg.stream(), nullptr, nullptr, out.stream()), 0x04000060);
    }
}

// The source's position is part of the contract: it stands at 42 before the copy and must be there
// again afterwards, although bytes 10 to 29 were read in between.
TEST(StreamRangeTest, CopiesARangeAndPutsTheSourceBack)
{
    Bytes data(100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    MemoryFile source(data), out;
    qllStatus st = 0;
    source.stream()->seek(source.stream()->context, 1, 42, &st);
    ASSERT_EQ(qlCopyStreamRange(source.stream(), 10, 20, out.stream()), 0);
    EXPECT_EQ(out.data(), Bytes(data.begin() + 10, data.begin() + 30));
    EXPECT_EQ(source.position(), 42u);
    MemoryFile sink;
    // 90 + 11 = 101, one byte more than the source holds.
    EXPECT_EQ(qlCopyStreamRange(source.stream(), 90, 11, sink.stream()), 0x0400002D);
    // In 32 bits this sum wraps round to 0x10, which would look like a range inside the 100 bytes,
    // so the check must not rely on the wrapped end.
    EXPECT_EQ(qlCopyStreamRange(source.stream(), 0xFFFFFFF0u, 0x20, sink.stream()), 0x0400002D);
    EXPECT_EQ(sink.opens, 0);
}

TEST(MakerNoteExportTest, OnlyTheMakersNotesAreWritten)
{
    TiffIfd note;
    note.shorts(1, {4, 1});
    const Bytes ours = exifJpegOf(makerIfd0("Orvan Test 100", note));
    {
        MemoryFile in(ours), out;
        qlMakerNoteInfo info{};
        ASSERT_EQ(qlParseGetDCFMakerNote(in.stream(), &info, out.stream()), 0);
        EXPECT_GT(+info.length, 0u);
        EXPECT_EQ(out.data().size(), +info.length);
        // The note has a single entry and its count is stored low byte first, so the first byte is
        // 1.
        EXPECT_EQ(out.data()[0], 1) << "the note's IFD starts with its entry count";
    }
    TiffIfd renamed;
    // The same note under another maker's name in tag 271. The refusal must therefore come from
    // the name and not from the note's content.
    renamed.ascii(271, "OTHERS").subIfd(34665, TiffIfd().shorts(40962, {640}).shorts(40963, {480}).makerNote(note));
    renamed.ascii(305, "a trailing value");
    MemoryFile in(exifJpegOf(renamed)), out;
    qlMakerNoteInfo info{};
    EXPECT_EQ(qlParseGetDCFMakerNote(in.stream(), &info, out.stream()), 0x04000007);
    EXPECT_GT(+info.length, 0u) << "the place is reported all the same";
    EXPECT_EQ(out.opens, 0);
}

TEST(VkfImagePropsRewriteTest, OnlyAHeapOfTheSameSizeIsWrittenInPlace)
{
    const Bytes file = minimalKmdrFile();
    ParserOver p(file);
    qlPropHeapObject heap{};
    ASSERT_EQ(qlCheckVkfHeapFile(p.stream(), &heap), 0);
    // Each attempt has its own file, so the bytes and the write count checked below belong to that
    // attempt alone.
    ParserOver same(file);
    EXPECT_EQ(qlRewriteVkfImageProps(same.stream(), &heap), 0);
    EXPECT_EQ(same.file.data(), file);
    // A member-by-member copy with only the length changed. It is not freed on its own; the one
    // release at the end goes through heap.
    qlPropHeapObject longer = heap;
    longer.heapLength += 1;
    ParserOver q(file);
    EXPECT_EQ(qlRewriteVkfImageProps(q.stream(), &longer), qlstatus::kNoRoom);
    // The size is compared before anything is written, so a refused rewrite leaves the file as it
    // was.
    EXPECT_EQ(q.file.writes, 0);
    qlParseFreeHeapObject(heap);
}

}  // namespace
