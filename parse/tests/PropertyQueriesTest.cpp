// The narrow questions about a camera file: its properties as one Exif APP1 segment, one raw
// property by key, the JPEG frame's information and the public kind with its names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CameraFiles.h"
#include "JpegWriter.h"
#include "core/PropertyQueries.h"
#include "qlParse.h"
#include "support/ExifFiles.h"

using namespace qltest;

namespace {

using V = CameraFileValues;

// Puts small generated files through the query functions and checks the status, the bytes or
// fields handed back, and how often the streams were opened, closed or written. Two builders vary
// the properties of a heap file and the maker and mode of an Exif file, and a wrapper asks for the
// kind and names with deliberately dirty buffers. The segment test makes a round trip: what the
// query returns is put into a new JPEG and parsed again. The property and kind tests run tables of
// cases, so a new case usually needs just one row.
Bytes kmdrWith(const VkfHeapWriter& properties)
{
    VkfHeapWriter root;
    root.subHeap(0x300A, properties);
    return vkfHeapImage(root, "KMDR");
}

// An Exif file of the maker whose maker-note tag 1 holds a record mode.
TiffIfd recordModeIfd0(const char* make, int16_t mode)
{
    std::vector<uint16_t> tag1 = selfSized(40);
    // The mode sits in element 9 of tag 1, so the array must hold at least ten elements.
    tag1[9] = static_cast<uint16_t>(mode);
    TiffIfd note;
    note.shorts(1, tag1);
    TiffIfd exif;
    // The two sizes are Exif's pixel dimensions, 640 by 480. The maker note hangs off the Exif
    // directory, which IFD0 reaches through tag 34665.
    exif.shorts(40962, {640}).shorts(40963, {480}).makerNote(note);
    TiffIfd ifd0;
    ifd0.ascii(271, make).ascii(272, "Orvan Lumo 310").subIfd(34665, exif);
    return ifd0;
}

// Holds the answer by value, so results can be compared after the stream and the name buffers are
// gone.
struct FileType {
    int32_t status;
    uint8_t kind;
    std::string model, maker;
};

// Asks for the kind and both names in one call and returns them with the status. A nonzero status
// is a valid outcome here and is left for the caller to judge.
FileType fileType(const Bytes& bytes)
{
    MemoryFile file(bytes);
    FileType t{};
    char model[32], maker[32];
    // Filling the buffers beforehand means that a terminator found later was written by the call.
    std::memset(model, 'x', sizeof model);
    std::memset(maker, 'x', sizeof maker);
    // The preset 0xEE is none of the expected kinds, so a kind of 0 in the result must have been
    // stored by the call.
    t.kind = 0xEE;
    t.status = qlParseGetFileType(file.stream(), &t.kind, model, maker);
    // After a failure the buffers may hold no terminator, and making a string from them could run
    // past their end. The names therefore stay empty.
    if (t.status != 0)
        return t;
    // The last byte was an 'x' before the call, so this shows that the 32-byte buffer ends in a
    // zero whatever the name's length.
    EXPECT_EQ(model[31], 0);
    EXPECT_EQ(maker[31], 0);
    t.model = model;
    t.maker = maker;
    return t;
}

}  // namespace

TEST(PropertyData, TheFilesPropertiesAsOneSegment)
{
    MemoryFile untouched(jfifExifJpeg());
    uint32_t size = 0;
    // This key is turned down before the stream is touched, as the hook count confirms.
    EXPECT_EQ(qlParseGetPropertyData(untouched.stream(), 0x8046, &size, nullptr), 7);
    EXPECT_EQ(untouched.hookCalls, 0);

    MemoryFile file(jfifExifJpeg());
    // With a null buffer the call reports the size needed, which the steps below use to allocate.
    ASSERT_EQ(qlParseGetPropertyData(file.stream(), 0x8045, &size, nullptr), 0);
    ASSERT_GT(size, 20u);
    // Too small a buffer is refused with the size it needs, and nothing is written.
    Bytes small(size - 1, 0xAB);
    uint32_t smallSize = size - 1;
    EXPECT_EQ(qlParseGetPropertyData(file.stream(), 0x8045, &smallSize, small.data()), 0x04000060);
    EXPECT_EQ(smallSize, size);
    EXPECT_EQ(small, Bytes(size - 1, 0xAB));

    Bytes segment(size);
    // The size goes in through a copy because the call writes to this argument, as the refused
    // call above showed.
    uint32_t given = size;
    ASSERT_EQ(qlParseGetPropertyData(file.stream(), 0x8045, &given, segment.data()), 0);
    EXPECT_EQ(segment[0], 0xFF);
    EXPECT_EQ(segment[1], 0xE1);
    // A JPEG segment length is big-endian and counts its own two bytes but not the two marker
    // bytes, hence the total less 2.
    EXPECT_EQ(uint32_t(segment[2] << 8 | segment[3]), size - 2);
    // memcmp is needed because the identifier ends in two zero bytes, where a string comparison
    // would stop early.
    EXPECT_EQ(std::memcmp(segment.data() + 4, "Exif\0\0", 6), 0);
    // The segment, put into a JPEG, parses to the file's own values.
    JpegWriter j;
    // The segment already carries its marker and length, so it goes in raw, directly after the
    // start of the image.
    j.soi().raw(segment).frame(V::kWidth, V::kHeight).scan().eoi();
    ParseRun run;
    parseBytes(j.bytes(), run);
    ASSERT_EQ(run.status, 0);
    EXPECT_STREQ(run.fullView.view.modelName, V::kModel);
    EXPECT_EQ(run.fullView.view.width, V::kWidth);
}

TEST(JpegInfo, FrameInformationInBothRecords)
{
    JpegWriter j;
    j.soi().jfif().frame(640, 480).scan().eoi();
    MemoryFile file(j.bytes());
    qlJpegBasicInfo info{};
    ASSERT_EQ(QLParseGetJPEGInfo(file.stream(), &info), 0);
    uint16_t words[4];
    // Reading the structure as plain 16-bit words pins the byte offsets of its fields, which a
    // check by field name would not do.
    std::memcpy(words, &info, sizeof words);
    EXPECT_EQ(words[0], 640) << "width at byte 0";
    EXPECT_EQ(words[1], 480) << "height at byte 2";
    EXPECT_EQ(words[2], 3);
    EXPECT_EQ(file.opens, 1);
    EXPECT_EQ(file.closes, 1);
    // The plain query accepts a null result pointer and returns 0, whereas the extended one below
    // answers 0x04000060.
    EXPECT_EQ(QLParseGetJPEGInfo(file.stream(), nullptr), 0);

    qlJpegInfoEx ex{};
    ASSERT_EQ(QLParseGetJPEGInfoEx(file.stream(), &ex), 0);
    EXPECT_EQ(ex.width, 640);
    EXPECT_EQ(ex.height, 480);
    EXPECT_EQ(ex.components, 3);
    EXPECT_EQ(QLParseGetJPEGInfoEx(file.stream(), nullptr), 0x04000060);

    JpegWriter progressive;
    progressive.soi().frame(64, 48, 3, 0xC2).scan().eoi();
    MemoryFile p(progressive.bytes());
    // With the structure set to 0xFF first, the zero width and height show that the refused
    // progressive frame (marker 0xC2) still clears them.
    std::memset(&info, 0xFF, sizeof info);
    EXPECT_EQ(QLParseGetJPEGInfo(p.stream(), &info), 0x0400002C);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);

    MemoryFile failing(j.bytes());
    failing.failClose = 0x777;
    EXPECT_EQ(QLParseGetJPEGInfo(failing.stream(), &info), 0x777) << "a close failure replaces a zero result";
}

TEST(SingleProperty, KeysOfExifAndHeapFiles)
{
    struct Case {
        const char* name;
        Bytes file;
        uint32_t key;
        int32_t status;
        Bytes value;
    };
    // 20 is the length of an Exif date text, 19 characters and the terminator.
    const time_t date = qlParseExifDateTime(V::kDateTimeOriginal, 20);
    Bytes dateBytes(4);
    // time_t may be eight bytes wide while the property has four. Narrowing it first makes the
    // copy right whatever the machine's byte order.
    const auto date32 = static_cast<int32_t>(date);
    std::memcpy(dateBytes.data(), &date32, 4);
    // The raw property is the shifted stamp itself, without the turn to local time that the parsed
    // shooting time goes through.
    const uint32_t stamp = 1625402096 - 3600;
    const Bytes stampBytes(reinterpret_cast<const uint8_t*>(&stamp), reinterpret_cast<const uint8_t*>(&stamp) + 4);
    const std::string model = std::string(V::kModel) + '\0';
    // The low 16 bits of a key are the tag, and for Exif the digit above them is the field type:
    // 0x00020110 asks for tag 0x0110, the model, as type 2, ASCII. Texts come back with their
    // terminator. The bytes BB 42 0F 00, lowest first, are 1000123, the file number that the
    // maker-note parse test expects.
    const Case cases[] = {
        {"IFD0 model", jfifExifJpeg(), 0x00020110, 0, Bytes(model.begin(), model.end())},
        {"Exif date as time", jfifExifJpeg(), 0x01129003, 0, dateBytes},
        {"TIFF model", exifTiff(), 0x00020110, 0, Bytes(model.begin(), model.end())},
        {"no field type", jfifExifJpeg(), 0x00000110, 0x04000050, {}},
        {"absent tag", jfifExifJpeg(), 0x00020999, 0x04000050, {}},
        {"time of a text", jfifExifJpeg(), 0x01020110, 0x04000050, {}},
        {"maker note of the maker", makerNoteJpeg(), 0x00440008, 0, Bytes{0xBB, 0x42, 0x0F, 0}},
        {"maker note of another maker", exifJpegOf(recordModeIfd0("Canon", 1)), 0x00430001, 0x04000050, {}},
        {"heap time stamp", minimalKmdrFile(), 0x1100180E, 0, stampBytes},
        {"heap owner", minimalKmdrFile(), 0x00300810, 0, Bytes{'O', 'w', 'n', 'e', 'r', ' ', 'N', 'a', 'm', 'e', 0}},
        {"heap place 6", minimalKmdrFile(), 0x00601803, 0x04000050, {}},
        {"heap conversion of another record", minimalKmdrFile(), 0x01001817, 0x04000050, {}},
        {"not a camera file", notACameraFile(), 0x00020110, 0x0400002C, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFile file(c.file);
        MemoryFile out;
        uint8_t kind = 0xEE;
        const int32_t s = QLParseGetSingleProperty(file.stream(), &kind, c.key, out.stream());
        EXPECT_EQ(s, c.status);
        // Compares the two counts with each other, so the balance must hold for failed queries as
        // well.
        EXPECT_EQ(file.closes, file.opens);
        if (c.status == 0 && !c.value.empty()) {
            EXPECT_EQ(out.data(), c.value);
        }
        if (c.status == 0) {
            EXPECT_FALSE(out.data().empty());
        } else {
            // A failed query must not have put even part of a value into the output.
            EXPECT_EQ(out.writes, 0);
        }
    }
    MemoryFile out;
    EXPECT_EQ(QLParseGetSingleProperty(nullptr, nullptr, 0x00020110, out.stream()), 0x04000060);

    // The file's failing close replaces only a zero result; the output's own close counts too.
    MemoryFile closeFails(jfifExifJpeg());
    closeFails.failClose = 0x777;
    EXPECT_EQ(QLParseGetSingleProperty(closeFails.stream(), nullptr, 0x00020110, out.stream()), 0x777);
    MemoryFile absentCloseFails(jfifExifJpeg());
    absentCloseFails.failClose = 0x777;
    // The absent tag's own status wins over the failing close, unlike the successful query just
    // above.
    EXPECT_EQ(QLParseGetSingleProperty(absentCloseFails.stream(), nullptr, 0x00020999, out.stream()), 0x04000050);
    MemoryFile file(jfifExifJpeg()), outCloseFails;
    outCloseFails.failClose = 0x778;
    EXPECT_EQ(QLParseGetSingleProperty(file.stream(), nullptr, 0x00020110, outCloseFails.stream()), 0x778);
    // The input is closed once even though the output's close failed.
    EXPECT_EQ(file.closes, 1);
}

TEST(FileType, KindsAndNames)
{
    VkfHeapWriter deep;
    // 16 and 48 in 0x1810, where the rich heap file has 8 and 24, lead to kind 9. The heap has no
    // names record, so the same file fails when names are wanted and succeeds when both name
    // pointers are null.
    deep.u32s(0x1803, {0x00030000, 0}).u32s(0x1810, {64, 48, 0, 0, 16, 48, 1});
    const FileType tiffRaw16 = fileType(kmdrWith(deep));
    EXPECT_EQ(tiffRaw16.status, 0x04000050) << "names asked for but the heap has none";
    MemoryFile deepFile(kmdrWith(deep));
    uint8_t kind = 0;
    EXPECT_EQ(qlParseGetFileType(deepFile.stream(), &kind, nullptr, nullptr), 0);
    EXPECT_EQ(kind, 9);

    const FileType heap = fileType(minimalKmdrFile());
    EXPECT_EQ(heap.status, 0);
    EXPECT_EQ(heap.kind, 1);
    EXPECT_EQ(heap.maker, V::kMake);
    EXPECT_EQ(heap.model, V::kModel);

    struct Case {
        const char* name;
        Bytes file;
        uint8_t kind;
    };
    // The kind depends on container, maker and mode together: mode 7 gives 15 in a TIFF but 5 in a
    // JPEG, and another maker's TIFF with mode 7 stays at 8. The maker is spelt in three ways to
    // show that case does not matter.
    const Case exifCases[] = {
        {"JPEG, record mode 7", exifJpegOf(recordModeIfd0("ORVAN", 7)), 5},
        {"TIFF, record mode 7", buildTiff(recordModeIfd0("ORVAN", 7)), 15},
        {"TIFF, record mode 4", buildTiff(recordModeIfd0("Orvan", 4)), 11},
        {"JPEG, record mode 3", exifJpegOf(recordModeIfd0("orvan", 3)), 10},
        {"JPEG, record mode 8", exifJpegOf(recordModeIfd0("ORVAN", 8)), 5},
        {"another maker", buildTiff(recordModeIfd0("Canon", 7)), 8},
    };
    for (const Case& c : exifCases) {
        const FileType t = fileType(c.file);
        EXPECT_EQ(t.status, 0) << c.name;
        EXPECT_EQ(t.kind, c.kind) << c.name;
        EXPECT_EQ(t.model, "Orvan Lumo 310") << c.name;
    }

    // A plain TIFF of an older model has neither Exif IFD nor heap.
    TiffIfd older;
    older.shorts(256, {8}).shorts(257, {8}).ascii(271, "Orvan").ascii(272, "Orvan RT-1").shorts(262, {2});
    Bytes olderFile = buildTiff(older);
    // The padding goes on at the end, so the offsets inside the TIFF still hold.
    olderFile.resize(600);  // the test reads a fixed window of the file
    const FileType plain = fileType(olderFile);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.kind, 12);
    EXPECT_EQ(plain.maker, "Orvan");
    const FileType none = fileType(notACameraFile());
    EXPECT_EQ(none.status, 0x04000050);
    EXPECT_EQ(none.kind, 0);
    EXPECT_EQ(none.model, "") << "names are cleared";

    MemoryFile any(minimalKmdrFile());
    // The kind pointer is required, while the name pointers were allowed to be null above.
    EXPECT_EQ(qlParseGetFileType(any.stream(), nullptr, nullptr, nullptr), 0x04000060);
}
