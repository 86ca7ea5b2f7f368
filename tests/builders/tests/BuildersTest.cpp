// The builders are checked against the formats themselves: key bytes and offsets by hand, and the
// Exif JPEG they make against what exiftool reads out of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "CameraFiles.h"
#include "HexDump.h"
#include "JpegWriter.h"
#include "TiffWriter.h"
#include "VkfHeapWriter.h"

using namespace qltest;

namespace {

std::string textAt(const Bytes& b, size_t at, size_t n)
{
    return std::string(b.begin() + at, b.begin() + at + n);
}

TEST(VkfHeapWriterTest, LaysOutDataDirectoryAndTrailer)
{
    for (Endian order : {Endian::Little, Endian::Big}) {
        VkfHeapWriter heap(order);
        heap.text(0x0815, "abc").u16s(0x1001, {0x1234, 0x5678}).inEntry(0x1002, {1, 2, 3, 4, 5, 6, 7, 8});
        const Bytes b = heap.build();
        // data: "abc\0" (4) + 2 u16 (4) = 8; directory: count + 3 entries = 32; trailer 4.
        ASSERT_EQ(b.size(), 8u + 32u + 4u);
        EXPECT_EQ(readU32(b, b.size() - 4, order), 8u);
        EXPECT_EQ(readU16(b, 8, order), 3u);
        EXPECT_EQ(readU16(b, 10, order), 0x0815);
        EXPECT_EQ(readU32(b, 12, order), 4u);
        EXPECT_EQ(readU32(b, 16, order), 0u);
        EXPECT_EQ(readU16(b, 20, order), 0x1001);
        EXPECT_EQ(readU32(b, 26, order), 4u);
        EXPECT_EQ(readU16(b, 4, order), 0x1234);
        // In-entry data sits in the entry's own 8 bytes, untouched by the byte order.
        EXPECT_EQ(readU16(b, 30, order), 0x4000 | 0x1002);
        EXPECT_EQ(b[32], 1);
        EXPECT_EQ(b[39], 8);
    }
}

TEST(VkfHeapWriterTest, KmdrFileHasHeaderThenRootHeap)
{
    const Bytes file = minimalKmdrFile(Endian::Big);
    EXPECT_EQ(textAt(file, 0, 2), "MM");
    EXPECT_EQ(readU32(file, 2, Endian::Big), 26u);
    EXPECT_EQ(textAt(file, 6, 8), "HEAPKMDR");
    EXPECT_EQ(readU32(file, 14, Endian::Big), 0x00010002u);
    // Root directory offset is counted from the heap data, which starts after the header.
    const uint32_t dir = readU32(file, file.size() - 4, Endian::Big);
    const size_t count = readU16(file, 26 + dir, Endian::Big);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(26 + dir + 2 + 10 * count + 4, file.size());
    EXPECT_EQ(readU16(file, 26 + dir + 2, Endian::Big), 0x2007);
    const uint32_t jpegOffset = readU32(file, 26 + dir + 2 + 6, Endian::Big);
    EXPECT_EQ(file[26 + jpegOffset], 0xFF);
    EXPECT_EQ(file[26 + jpegOffset + 1], 0xD8);
    EXPECT_EQ(readU16(file, 26 + dir + 22, Endian::Big), 0x300A);
}

TEST(TiffWriterTest, HeaderEntriesAndOutOfLineValues)
{
    for (Endian order : {Endian::Little, Endian::Big}) {
        TiffIfd exif;
        exif.ascii(36867, "2020:01:02 03:04:05");
        TiffIfd ifd1;
        ifd1.shorts(259, {6});
        TiffIfd ifd0;
        ifd0.shorts(274, {6}).ascii(271, "ORVAN").subIfd(34665, exif).next(ifd1);
        const Bytes t = buildTiff(ifd0, {.order = order});
        EXPECT_EQ(textAt(t, 0, 2), order == Endian::Little ? "II" : "MM");
        EXPECT_EQ(readU16(t, 2, order), 42);
        EXPECT_EQ(readU32(t, 4, order), 8u);
        ASSERT_EQ(readU16(t, 8, order), 3);
        // Entry 0: SHORT 274 count 1, value in the first two bytes of the value field.
        EXPECT_EQ(readU16(t, 10, order), 274);
        EXPECT_EQ(readU16(t, 12, order), kTiffShort);
        EXPECT_EQ(readU32(t, 14, order), 1u);
        EXPECT_EQ(readU16(t, 18, order), 6);
        // Entry 1: ASCII of 6 bytes lies out of line.
        EXPECT_EQ(readU32(t, 26, order), 6u);
        EXPECT_EQ(textAt(t, readU32(t, 30, order), 6), std::string("ORVAN\0", 6));
        // Entry 2: the Exif pointer leads to an IFD of one entry.
        const uint32_t exifAt = readU32(t, 42, order);
        EXPECT_EQ(readU16(t, exifAt, order), 1);
        EXPECT_EQ(readU16(t, exifAt + 2, order), 36867);
        // The next-IFD link after IFD0's entries.
        const uint32_t ifd1At = readU32(t, 8 + 2 + 36, order);
        ASSERT_NE(ifd1At, 0u);
        EXPECT_EQ(readU16(t, ifd1At + 2, order), 259);
    }
}

TEST(TiffWriterTest, MovedMakerNoteCarriesFooterAndShiftedOffsets)
{
    TiffIfd note;
    note.shorts(25, {1}).ascii(6, "VKF image type");
    TiffIfd exif;
    exif.makerNote(note, 5000u);
    TiffIfd ifd0;
    ifd0.subIfd(34665, exif);
    const Bytes t = buildTiff(ifd0);
    const uint32_t exifAt = readU32(t, 8 + 2 + 8, Endian::Little);
    const uint32_t length = readU32(t, exifAt + 2 + 4, Endian::Little);
    const uint32_t noteAt = readU32(t, exifAt + 2 + 8, Endian::Little);
    EXPECT_EQ(textAt(t, noteAt + length - 8, 2), "II");
    EXPECT_EQ(readU16(t, noteAt + length - 6, Endian::Little), 42);
    EXPECT_EQ(readU32(t, noteAt + length - 4, Endian::Little), 5000u);
    // Tag 6's offset is written as if the note began at 5000.
    const uint32_t stored = readU32(t, noteAt + 2 + 12 + 8, Endian::Little);
    EXPECT_EQ(textAt(t, stored - (5000 - noteAt), 14), "VKF image type");
}

TEST(JpegWriterTest, SegmentsAreLaidOutWithBigEndianLengths)
{
    const Bytes exif = minimalExifBlock();
    JpegWriter j;
    j.soi().jfif(1, 300, 200).exif(exif).xmp("<x/>").iim(Bytes{1, 2, 3}).frame(64, 48).scan().eoi();
    const Bytes b = j.bytes();
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xD8);
    EXPECT_EQ(b[2], 0xFF);
    EXPECT_EQ(b[3], 0xE0);
    EXPECT_EQ(readU16(b, 4, Endian::Big), 16);
    EXPECT_EQ(textAt(b, 6, 5), std::string("JFIF\0", 5));
    EXPECT_EQ(b[13], 1);
    EXPECT_EQ(readU16(b, 14, Endian::Big), 300);
    EXPECT_EQ(readU16(b, 16, Endian::Big), 200);
    // APP1 Exif right after: length counts itself, TIFF header after the 6-byte identifier.
    EXPECT_EQ(b[20], 0xFF);
    EXPECT_EQ(b[21], 0xE1);
    EXPECT_EQ(readU16(b, 22, Endian::Big), exif.size() + 2);
    EXPECT_EQ(textAt(b, 24, 6), std::string("Exif\0\0", 6));
    EXPECT_EQ(textAt(b, 30, 4), std::string("II*\0", 4));
    const size_t xmpAt = 22 + exif.size() + 2;
    EXPECT_EQ(b[xmpAt + 1], 0xE1);
    EXPECT_EQ(textAt(b, xmpAt + 4, 29), std::string(kXmpNamespace));
    const size_t iimAt = xmpAt + 2 + readU16(b, xmpAt + 2, Endian::Big);
    EXPECT_EQ(b[iimAt + 1], 0xED);
    EXPECT_EQ(textAt(b, iimAt + 4, 18), std::string("Photoshop 3.0\0" "8BIM", 18));
    EXPECT_EQ(readU16(b, iimAt + 4 + 18, Endian::Big), 0x0404);
    EXPECT_EQ(readU32(b, iimAt + 4 + 22, Endian::Big), 3u);
    EXPECT_EQ(b[b.size() - 1], 0xD9);
}

TEST(JpegWriterTest, EncodedJpegCarriesItsFrameSize)
{
    const Bytes jpeg = encodeJpeg(33, 17, 3, false);
    ASSERT_GT(jpeg.size(), 100u);
    // Without JFIF the encoder goes straight to its tables; find SOF0 and read Y, X.
    size_t i = 2;
    while (i + 9 < jpeg.size() && !(jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0))
        i += 2 + readU16(jpeg, i + 2, Endian::Big);
    ASSERT_LT(i + 9, jpeg.size());
    EXPECT_EQ(readU16(jpeg, i + 5, Endian::Big), 17);
    EXPECT_EQ(readU16(jpeg, i + 7, Endian::Big), 33);
    EXPECT_NE(jpeg[3], 0xE0);
}

// exiftool reads the builders' Exif JPEG as a camera file: an independent check of the TIFF
// layout, the sub-IFD, the next-IFD link and the thumbnail block.
TEST(CameraFilesTest, ExiftoolReadsTheExifJpeg)
{
    if (std::system("exiftool -ver > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "exiftool is not installed";
    for (Endian order : {Endian::Little, Endian::Big}) {
        char path[] = "/tmp/builders-exif-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        const Bytes jpeg = insertAfterSoi(encodeJpeg(CameraFileValues::kWidth, CameraFileValues::kHeight),
                                          JpegWriter().exif(minimalExifBlock(order)).bytes());
        ASSERT_EQ(write(fd, jpeg.data(), jpeg.size()), static_cast<ssize_t>(jpeg.size()));
        close(fd);
        const std::string cmd = std::string("exiftool -s -s -s -n -Model -Orientation -DateTimeOriginal "
                                            "-FocalLength -FocalPlaneXResolution -ThumbnailLength ") + path;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
        unlink(path);
        std::vector<std::string> lines;
        for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
            lines.push_back(out.substr(at, nl - at));
        ASSERT_EQ(lines.size(), 6u) << out;
        EXPECT_EQ(lines[0], CameraFileValues::kModel);
        EXPECT_EQ(lines[1], "6");
        EXPECT_EQ(lines[2], CameraFileValues::kDateTimeOriginal);
        EXPECT_EQ(lines[3], "18");
        EXPECT_NEAR(std::stod(lines[4]), 640000.0 / 209, 1e-3);
        EXPECT_EQ(lines[5], std::to_string(encodeJpeg(16, 8, 3, false).size()));
    }
}

}  // namespace
