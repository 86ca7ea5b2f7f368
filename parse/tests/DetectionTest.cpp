// File detection over one fixture of every kind, and the heap-file test's edges.
#include <gtest/gtest.h>

#include "CameraFiles.h"
#include "VkfHeapWriter.h"
#include "detect/FileDetection.h"
#include "support/Fixtures.h"

using namespace qltest;

namespace {

struct Detected {
    qlInternalStatus status;
    uint16_t kind;
};

// Runs detection on a file held in memory and keeps only the status and the kind. What detection
// allocated is released before returning, so callers can compare live block counts around it.
Detected detect(const Bytes& file)
{
    ParserOver p(file);
    Detected d{};
    // The records start zeroed, so the release below also has defined input when detection stops
    // before filling them.
    qlPropHeapObject heap{};
    qlExifPropBuffer exif{};
    qlSofInfo sof{};
    qlJfifInfo jfif{};
    qlTiffRawInfo raw{};
    qlOutputInfo payloads{};
    d.status = qlDetectFile(p.stream(), &d.kind, &heap, &exif, &sof, &jfif, &raw, &payloads);
    qlFreeDetection(&heap, &exif, &payloads);
    return d;
}

// Each fixture is checked against the internal kind and the public number derived from it. Byte
// order and the place of IFD0 must not change the answer: both TIFF-based RAW fixtures give 3.
TEST(DetectionTest, EveryKindOfCameraFileIsTold)
{
    const struct {
        const char* name;
        Bytes file;
        uint16_t kind;
        uint8_t publicKind;
    } cases[] = {
        {"JFIF and Exif JPEG", jfifExifJpeg(), qlkind::kExifJpeg, 5},
        {"big-endian Exif JPEG", jfifExifJpeg(Endian::Big), qlkind::kExifJpeg, 5},
        {"XMP-first JPEG", xmpFirstJpeg(), qlkind::kExifJpeg, 5},
        {"JFIF and heap JPEG", jfifHeapJpeg(), qlkind::kHeapJpeg, 2},
        {"KMDR heap file", minimalKmdrFile(), qlkind::kHeapFile, 1},
        {"big-endian KMDR heap file", minimalKmdrFile(Endian::Big), qlkind::kHeapFile, 1},
        {"Exif TIFF", exifTiff(), qlkind::kExifTiff, 8},
        {"TIFF-based RAW", tiffRawFile(), qlkind::kTiffRaw, 3},
        {"TIFF-based RAW, IFD0 elsewhere", tiffRawFile(Endian::Big, 200), qlkind::kTiffRaw, 3},
    };
    // The count is taken after the fixtures are built and compared after the loop, so a block left
    // behind by any kind of file makes the test fail.
    const uint32_t live = qlMemTestLiveBlocks();
    for (const auto& c : cases) {
        const Detected d = detect(c.file);
        EXPECT_EQ(d.status, 0) << c.name;
        EXPECT_EQ(d.kind, c.kind) << c.name;
        EXPECT_EQ(qlPublicKindOf(d.kind), c.publicKind) << c.name;
    }
    EXPECT_EQ(qlMemTestLiveBlocks(), live);
}

TEST(DetectionTest, FilesOfNoKindAreNotThisFormat)
{
    // A well-formed heap whose only record is 0x2007, so it is turned down for lacking image
    // properties and not for its structure.
    VkfHeapWriter noProperties;
    noProperties.bytes(0x2007, Bytes(40, 1));
    const Bytes header = vkfHeader(Endian::Little, "KMDR", 0x00010002);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"starts II but is nothing", notACameraFile()},
        {"25 bytes of a heap header", Bytes(header.begin(), header.begin() + 25)},
        {"heap header without a directory", header},
        {"heap file without image properties", vkfHeapImage(noProperties, "KMDR")},
        {"empty", Bytes{}},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
    };
    const uint32_t live = qlMemTestLiveBlocks();
    for (const auto& c : cases) {
        const Detected d = detect(c.file);
        // Files may fail with different internal statuses; all must belong to the group that means
        // another format.
        EXPECT_TRUE(qlstatus::isNotThisFormat(d.status)) << c.name << ": " << std::hex << d.status;
        // The low 16 bits of the mapped status tell two cases apart: 0x2C for kBadFormat and 0x02
        // for the other statuses.
        EXPECT_EQ(qlMapStatus(d.status) & 0xFFFF, d.status == qlstatus::kBadFormat ? 0x2C : 0x02) << c.name;
        EXPECT_EQ(d.kind, qlkind::kNone) << c.name;
    }
    EXPECT_EQ(qlMemTestLiveBlocks(), live);
}

TEST(DetectionTest, AFailingClientEndsDetectionWithItsStatus)
{
    // The file is one that detection otherwise recognises, so the failing read is the only cause
    // of the result.
    ParserOver p(jfifExifJpeg());
    p.file.failRead = 4242;
    uint16_t kind = 0;
    qlPropHeapObject heap{};
    qlExifPropBuffer exif{};
    qlSofInfo sof{};
    qlJfifInfo jfif{};
    qlTiffRawInfo raw{};
    qlOutputInfo payloads{};
    // The returned status says only that the client failed. The client's own number, 4242, is kept
    // in the adapter, where the caller has to fetch it.
    EXPECT_EQ(qlDetectFile(p.stream(), &kind, &heap, &exif, &sof, &jfif, &raw, &payloads), qlstatus::kClientFailed);
    EXPECT_EQ(p.adapter.clientStatus, 4242);
    EXPECT_EQ(kind, qlkind::kNone);
}

}  // namespace
