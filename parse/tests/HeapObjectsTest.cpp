// Property heap objects: a file's heap as a descriptor, heaps built from a photograph's records
// (read back record by record and through a parse), the developed form, the maker note and the
// property block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CameraFiles.h"
#include "JpegWriter.h"
#include "core/ParseCore.h"
#include "qlParse.h"
#include "memory/qlHandleMemory.h"
#include "qlParse.h"
#include "support/ExifFiles.h"
#include "support/PropertyLists.h"

using namespace qltest;

namespace {

using V = CameraFileValues;

// A built heap, freed when the test ends, and its records read back.
struct Heap {
    // Zeroed until a build fills it, so the destructor may get a descriptor without an image when
    // the build fails.
    qlPropHeapObject heap{};
    int32_t status = -1;
    ~Heap() { qlParseFreeHeapObject(heap); }

    // A root record, or one inside the sub-heaps named (outermost first); empty when absent.
    Bytes record(uint16_t type, std::initializer_list<uint16_t> path = {})
    {
        // Asks for one record as an allocated copy: the path's sub-heaps are opened in order, then
        // the record is requested, then one type 0 closes each level and one the root. With the
        // path {0x2807, 0x3004} the list is 0x2807, 0x3004, type, 0, 0, 0.
        void* copy = nullptr;
        std::vector<qlHeapRequest> list;
        for (const uint16_t sub : path)
            list.push_back({sub, 0, nullptr, 0});
        // An index and not a pointer, because the later push_back calls can move the vector's
        // storage.
        const size_t at = list.size();
        list.push_back({type, 0, &copy, 0});
        for (size_t i = 0; i <= path.size(); ++i)
            list.push_back({0, 0, nullptr, 0});
        Bytes out;
        // A failed parse, a missing record and a record without a copy all give empty bytes, so an
        // empty result alone does not prove that a record is absent.
        if (qlParseHeapObject(heap, list.data()) == 0 && list[at].found && copy)
            out.assign(static_cast<uint8_t*>(copy), static_cast<uint8_t*>(copy) + list[at].size);
        qlFreeMem(copy);
        return out;
    }
    int16_t element(uint16_t type, size_t i) { return valueAt<int16_t>(record(type, {0x300B}), 2 * i); }
    // The heap as the APP0 segment of a JPEG, as a converted JPEG carries it.
    Bytes jpeg() const
    {
        // The file header and the heap lie next to each other from image on, so one range of
        // headerLength + heapLength bytes covers both.
        JpegWriter j;
        j.soi().jfif().heap(Bytes(heap.image, heap.image + heap.headerLength + heap.heapLength));
        j.frame(V::kWidth, V::kHeight).scan().eoi();
        return j.bytes();
    }
};

qlBaseFullViewProperties fullView(const char* model)
{
    qlBaseFullViewProperties f{};
    std::strncpy(f.view.modelName, model, sizeof f.view.modelName - 1);
    f.view.imageKind = 2;
    f.view.width = V::kWidth;
    f.view.height = V::kHeight;
    f.view.aspectRatio = 1.0f;
    f.view.bitsPerSample = 8;
    f.view.bitsPerPixel = 24;
    f.view.isColour = 1;
    f.fileBitsPerPixel = 2.5f;
    return f;
}

uint32_t word(const Bytes& b, size_t k)
{
    return valueAt<uint32_t>(b, 4 * k);
}

}  // namespace

TEST(PropHeapObject, KindsOfTheFilesThatCarryAHeap)
{
    struct Case {
        const char* name;
        Bytes file;
        int32_t status;
        uint8_t kind;
        const char* heapType;
    };
    const Case cases[] = {
        {"heap file", minimalKmdrFile(), 0, 1, "KMDR"},
        {"heap JPEG", jfifHeapJpeg(), 0, 2, "JPGM"},
        {"TIFF-based RAW", tiffRawFile(), 0, 3, "TIFP"},
        {"Exif JPEG", jfifExifJpeg(), 0x0400002C, 0, nullptr},
        {"Exif TIFF", exifTiff(), 0x0400002C, 0, nullptr},
    };
    for (const Case& c : cases) {
        MemoryFile file(c.file);
        // A value no case expects, so the 0 for a file without a heap must have been written by
        // the call.
        uint8_t kind = 0xEE;
        qlPropHeapObject heap{};
        qlSofInfo sof{};
        EXPECT_EQ(qlParseGetPropHeapObject(file.stream(), &kind, &heap, &sof, nullptr, nullptr), c.status) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        if (c.heapType) {
            EXPECT_STREQ(heap.heapType, c.heapType) << c.name;
            EXPECT_NE(heap.heapData, nullptr);
        } else {
            EXPECT_EQ(heap.image, nullptr) << c.name;
        }
        qlParseFreeHeapObject(heap);
    }
}

TEST(CreateHeapObject, AFullViewAloneMakesTheBasicRecords)
{
    qlBaseFullViewProperties full = fullView("Orvan Lumo 310");
    Heap plain;
    // The inputs are, in order, the source file, full view, picture, shooting values and property
    // list; a null one is not given.
    plain.status = qlParseCreateHeapObject(nullptr, &full, nullptr, nullptr, nullptr, &plain.heap);
    ASSERT_EQ(plain.status, 0);
    EXPECT_STREQ(plain.heap.heapType, "JPGM");
    EXPECT_EQ(std::memcmp(plain.heap.image + 6, "HEAPJPGM", 8), 0);
    const Bytes format = plain.record(0x1803);
    EXPECT_EQ(word(format, 0), 0x00010000u);
    const Bytes info = plain.record(0x1810);
    EXPECT_EQ(word(info, 0), V::kWidth);
    EXPECT_EQ(word(info, 1), V::kHeight);
    EXPECT_EQ(word(info, 6), 1u) << "the colour word";
    const Bytes names = plain.record(0x080A, {0x2807});
    ASSERT_EQ(names.size(), 64u);
    EXPECT_STREQ(reinterpret_cast<const char*>(names.data()), "Orvan");
    // The full view gives only a model. Its first word is stored as the make, so the model starts
    // at byte 6, after five letters and a terminator.
    EXPECT_STREQ(reinterpret_cast<const char*>(names.data()) + 6, "Orvan Lumo 310");
    EXPECT_EQ(plain.record(0x080B, {0x2807, 0x3004}), Bytes(32, 0)) << "an empty firmware record";
    EXPECT_EQ(plain.record(0x0805), Bytes(256, 0)) << "an empty user comment";
    EXPECT_TRUE(plain.record(0x102A, {0x300B}).empty());
    EXPECT_TRUE(plain.record(0x102D, {0x300B}).empty());

    // The Ex form with shooting values writes the default arrays with those values in them.
    qlBaseShootingProperties s = qlUnknownShooting();
    s.apertureValue = 4.0f;
    s.settingsMode = 0;
    Heap ex;
    ex.status = qlParseCreateHeapObjectEx(nullptr, &full, nullptr, &s, nullptr, &ex.heap);
    ASSERT_EQ(ex.status, 0);
    EXPECT_EQ(ex.record(0x102A, {0x300B}).size(), 66u);
    // Element 4 holds the aperture in steps of 1/32: 4 * 32 = 128. The array has 33 elements of
    // two bytes, 66 in all.
    EXPECT_EQ(ex.element(0x102A, 4), 128);
    EXPECT_EQ(ex.element(0x102A, 7), -1) << "a default element";
    EXPECT_EQ(ex.element(0x102D, 1), 2) << "settings mode 0";
    EXPECT_EQ(ex.element(0x102D, 13), 0x7FFF) << "a default element";
    const Bytes firmware = ex.record(0x080B, {0x2807, 0x3004});
    EXPECT_STREQ(reinterpret_cast<const char*>(firmware.data()), "Firmware Version 00.00");

    // The plain form drops the arrays when a full view is given.
    Heap plainWithShooting;
    ASSERT_EQ(qlParseCreateHeapObject(nullptr, &full, nullptr, &s, nullptr, &plainWithShooting.heap), 0);
    EXPECT_TRUE(plainWithShooting.record(0x102A, {0x300B}).empty());
}

TEST(CreateHeapObject, PropertiesBecomeRecordsAndParseBack)
{
    qlBaseFullViewProperties full = fullView("Orvan Lumo 310");
    qlBasePictureProperties picture{};
    picture.shootingTime = localSeconds("2023:08:09 10:11:12");
    picture.fileNumber = 1002003;
    std::strcpy(picture.ownerName, "Heap Owner");
    std::strcpy(picture.imageTypeText, "IMG:Lumo JPEG");
    const Bytes tag15(32, 7);
    // Each number is a property id, and the checks below find its value in a heap record: 12 in
    // the 0x102A and 0x102D arrays, 14 in 0x180B, 13 in 0x1033, 133 in 0x10B4, 3 in 0x1027 and 1
    // in the user comment 0x0805. Properties 4 and 20 work together for the focal length in
    // 0x1029.
    PropertyList p;
    p.add<uint16_t>(12, {125})
        .add<uint16_t>(4, {1, 320, 640, 480})
        .add<uint16_t>(20, {0, 0, 16})
        .add<uint32_t>(14, {987654})
        .add(13, tag15)
        .add<uint16_t>(133, {2})
        .add<uint16_t>(3, {1, 2, 3, 4, 5, 6})
        .add<uint8_t>(1, {'h', 'e', 'l', 'l', 'o'});
    Heap h;
    ASSERT_EQ(qlParseCreateHeapObjectEx(nullptr, &full, &picture, nullptr, p.list(), &h.heap), 0);
    // 125 / 3.125 is 40, log2 of 40 is about 5.32, and 32 times that is about 170.3, stored as
    // 170.
    EXPECT_EQ(h.element(0x102A, 2), 170) << "log2(125 / 3.125) x 32";
    EXPECT_EQ(static_cast<uint16_t>(h.element(0x102D, 16)), 125 | 0x4000);
    EXPECT_EQ(h.element(0x102D, 25), 16);
    // 320 from property 4 times 16 from property 20, divided by 32, is 160.
    EXPECT_EQ(h.element(0x1029, 1), 160) << "the focal length scaled by settings[25] / 32";
    EXPECT_EQ(word(h.record(0x180B, {0x2807, 0x3004}), 0), 987654u);
    EXPECT_EQ(h.record(0x1033, {0x300B}), tag15);
    EXPECT_EQ(h.element(0x10B4, 0), 2) << "short records live in their directory entry";
    EXPECT_EQ(h.record(0x1027, {0x300B}), Bytes({1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}));
    const Bytes comment = h.record(0x0805);
    ASSERT_EQ(comment.size(), 256u);
    EXPECT_EQ(std::string(comment.begin(), comment.begin() + 5), "hello");
    EXPECT_EQ(word(h.record(0x1817), 0), 1002003u);

    ParseRun run;
    // The second half wraps the heap in a JPEG and runs the ordinary parse, so a record written in
    // a form the reader does not accept fails here even if the checks above pass.
    parseBytes(h.jpeg(), run);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.fullView.view.imageKind, 2);
    EXPECT_STREQ(run.fullView.view.modelName, "Orvan Lumo 310");
    EXPECT_EQ(+run.picture.shootingTime, picture.shootingTime);
    EXPECT_EQ(+run.picture.fileNumber, 1002003u);
    EXPECT_STREQ(run.picture.ownerName, "Heap Owner");
    EXPECT_STREQ(run.picture.imageTypeText, "IMG:Lumo JPEG");
    const auto records = run.records();
    ASSERT_NE(findRecord(records, 133), nullptr);
    EXPECT_EQ(valueAt<uint16_t>(*findRecord(records, 133), 0), 2);
}

TEST(CreateHeapObject, ASourceFileKeepsItsRecords)
{
    VkfHeapWriter properties = imagePropertiesHeap(Endian::Big, 0x00020000);
    properties.u32s(0x1999, {0xCAFEF00D});
    VkfHeapWriter root(Endian::Big);
    // The source keeps its records inside a 0x300A sub-heap, but the checks below read them from
    // the root: the builder takes that sub-heap's content as its starting heap.
    root.subHeap(0x300A, properties);
    MemoryFile file(vkfHeapImage(root, "KMDR"));
    qlBasePictureProperties picture{};
    picture.fileNumber = 42;
    Heap h;
    ASSERT_EQ(qlParseCreateHeapObjectEx(file.stream(), nullptr, &picture, nullptr, nullptr, &h.heap), 0);
    EXPECT_EQ(h.heap.byteOrder, 1) << "the source's byte order";
    EXPECT_EQ(word(h.record(0x1999), 0), 0xCAFEF00Du) << "a record the builder does not know is kept";
    EXPECT_EQ(word(h.record(0x1803), 0), 0x00020000u);
    EXPECT_EQ(word(h.record(0x1817), 0), 42u) << "the picture's file number replaces the file's";
    EXPECT_EQ(word(h.record(0x180E), 1), 3600u) << "the zone offset of the file's time stamp stays";
    // ownerName is empty in the picture, and the record must still exist: a missing one would give
    // empty bytes with no text to compare.
    const Bytes owner = h.record(0x0810, {0x2807});
    EXPECT_STREQ(reinterpret_cast<const char*>(owner.data()), "");

    // A file without a heap builds from the inputs alone; other failures end the call.
    MemoryFile exif(jfifExifJpeg());
    // The status 0x0400002C that the heap lookup gives for such a file is not passed on; the build
    // goes on without a source.
    Heap fromExif;
    EXPECT_EQ(qlParseCreateHeapObjectEx(exif.stream(), nullptr, &picture, nullptr, nullptr, &fromExif.heap), 0);
    EXPECT_EQ(word(fromExif.record(0x1817), 0), 42u);
    MemoryFile failing(minimalKmdrFile());
    // The stream fails its reads with this code, which must come back unchanged and leave the
    // descriptor empty.
    failing.failRead = 0x5151;
    qlPropHeapObject none{};
    EXPECT_EQ(qlParseCreateHeapObjectEx(failing.stream(), nullptr, &picture, nullptr, nullptr, &none), 0x5151);
    EXPECT_EQ(none.image, nullptr);
}

TEST(CreateHeapObject, AThumbnailRecordAndTheTiffType)
{
    qlBaseFullViewProperties full = fullView("Orvan Lumo 310");
    full.view.imageKind = 9;
    full.storageFormat = 3;
    // The record repeats these ten fields in order as ten 32-bit words, 40 bytes: word 1 is 6 and
    // word 5 is 160. The ratio 1.33 becomes 1 in word 7.
    qlThumbnailInfo thumb{0, 6, 8, 24, 1, 160, 120, 1.33f, 72, 72};
    Heap h;
    ASSERT_EQ(qlParseCreateHeapObjectEx2(nullptr, &full, nullptr, nullptr, nullptr, &h.heap, &thumb), 0);
    EXPECT_STREQ(h.heap.heapType, "TIFP");
    // Only the descriptor says TIFP; in the image the type follows the four letters HEAP at byte
    // 6.
    EXPECT_EQ(std::memcmp(h.heap.image + 10, "JPGM", 4), 0) << "the image's header keeps its type";
    EXPECT_EQ(word(h.record(0x1803), 0), 0x00030002u);
    const Bytes t = h.record(0x183D, {0x300B});
    ASSERT_EQ(t.size(), 40u);
    EXPECT_EQ(word(t, 1), 6u);
    EXPECT_EQ(word(t, 5), 160u);
    EXPECT_EQ(word(t, 7), 1u) << "the aspect ratio as an integer";
}

TEST(HeapObjectDeveloped, TheDevelopedSizeReplacesTheFilesImageRecords)
{
    MemoryFile file(minimalKmdrFile());
    qlBaseFullViewProperties developed{};
    developed.storedWidth = 3000;
    developed.storedHeight = 2000;
    developed.storedAspectRatio = 1.5f;
    Heap h;
    ASSERT_EQ(qlParseGetHeapObjectDeveloped(file.stream(), &developed, nullptr, nullptr, &h.heap), 0);
    EXPECT_STREQ(h.heap.heapType, "JPGM");
    const Bytes info = h.record(0x1810);
    EXPECT_EQ(word(info, 0), 3000u);
    EXPECT_EQ(word(info, 1), 2000u);
    EXPECT_EQ(word(info, 3), 90u) << "the source's rotation";
    EXPECT_EQ(word(info, 6), 1u);
    EXPECT_EQ(word(h.record(0x1803), 0), 0x00010000u);
    const Bytes names = h.record(0x080A, {0x2807});
    EXPECT_STREQ(reinterpret_cast<const char*>(names.data()), V::kMake) << "the rest of the heap is kept";

    MemoryFile exif(jfifExifJpeg());
    qlPropHeapObject none{};
    // Unlike the create calls, this one needs a heap in the file and passes the status on.
    EXPECT_EQ(qlParseGetHeapObjectDeveloped(exif.stream(), &developed, nullptr, nullptr, &none), 0x0400002C);
}

TEST(MakerNote, TheMakersNoteAsBytes)
{
    qlBaseShootingProperties s = qlUnknownShooting();
    s.apertureValue = 4.0f;
    for (const uint8_t order : {uint8_t(0), uint8_t(1)}) {
        qlMakerNoteBuffer note{};
        // The option selects the note's byte order, 0 little-endian and 1 big-endian, and the
        // count below is read to match.
        note.option = order;
        ASSERT_EQ(qlParseCreateMakerNote(nullptr, nullptr, &s, nullptr, &note), 0);
        ASSERT_NE(note.data, nullptr);
        ASSERT_GT(note.length, 2u);
        const uint16_t count = order ? uint16_t(note.data[0] << 8 | note.data[1]) : uint16_t(note.data[1] << 8 | note.data[0]);
        // The sum is a 2-byte count, 12 bytes per entry, a 4-byte field after them, 66 bytes of
        // shot array and 32 of firmware text.
        EXPECT_EQ(note.length, 2u + 12 * count + 4 + 66 + 32) << "entries, the shot array and the firmware text, no footer";
        EXPECT_GT(+note.offset, 8u);
        EXPECT_EQ(qlParseFreeMakerNoteBuffer(&note), 0);
        EXPECT_EQ(note.data, nullptr);
    }
    PropertyList other;
    other.add<uint8_t>(128, {6, 0, 0, 0, 'C', 'a', 'n', 'o', 'n', 0});
    qlMakerNoteBuffer note{};
    EXPECT_EQ(qlParseCreateMakerNote(nullptr, nullptr, nullptr, other.list(), &note), 0x04000007);
    EXPECT_EQ(note.data, nullptr);
}

TEST(PropertyBlock, OverridesReachTheSegment)
{
    MemoryFile file(jfifExifJpeg());
    uint32_t size = 0;
    // Without a buffer the call only reports a size. With no overrides and 0x8044 it returns 7.
    EXPECT_EQ(qlParseCreatePropertyBlock(file.stream(), 0, 0, 0, 0, nullptr, 0x8044, &size, nullptr), 7);
    PropertyList overrides;
    overrides.add<uint16_t>(133, {2});
    ASSERT_EQ(qlParseCreatePropertyBlock(file.stream(), 0, 0, 0, 0, overrides.list(), 0x8045, &size, nullptr), 0);
    ASSERT_GT(size, 4u);
    // One byte too few: the call returns 96 and writes the needed size back, so a caller can
    // allocate and call again.
    Bytes small(size - 1);
    uint32_t smallSize = size - 1;
    EXPECT_EQ(qlParseCreatePropertyBlock(file.stream(), 0, 0, 0, 0, overrides.list(), 0x8045, &smallSize,
                                         small.data()),
              96);
    EXPECT_EQ(smallSize, size) << "the size it needs";
    Bytes segment(size + 10);
    uint32_t given = static_cast<uint32_t>(segment.size());
    ASSERT_EQ(qlParseCreatePropertyBlock(file.stream(), 0, 0, 0, 0, overrides.list(), 0x8045, &given,
                                         segment.data()),
              0);
    EXPECT_EQ(given, size);
    // The buffer was made 10 bytes too long, and the spare bytes must go before it is placed in
    // the JPEG, where they would follow the segment as stray data.
    segment.resize(size);
    EXPECT_EQ(segment[1], 0xE1);

    JpegWriter j;
    j.soi().raw(segment).frame(V::kWidth, V::kHeight).scan().eoi();
    ParseRun run;
    parseBytes(j.bytes(), run);
    ASSERT_EQ(run.status, 0);
    const auto records = run.records();
    // A rational is a numerator and a denominator, so {313, 1000} stands for 0.313. The bytes are
    // in host order, as the parse returns them.
    const auto rationals = [](std::initializer_list<uint32_t> v) {
        Bytes b(v.size() * 4);
        std::memcpy(b.data(), v.begin(), b.size());
        return b;
    };
    ASSERT_NE(findRecord(records, 136), nullptr);
    EXPECT_EQ(*findRecord(records, 136), rationals({313, 1000, 329, 1000}));
    ASSERT_NE(findRecord(records, 137), nullptr);
    EXPECT_EQ(*findRecord(records, 137), rationals({64, 100, 33, 100, 21, 100, 71, 100, 15, 100, 6, 100}));
    ASSERT_NE(findRecord(records, 138), nullptr);
    EXPECT_EQ(*findRecord(records, 138), rationals({299, 1000, 587, 1000, 114, 1000}));
    // The model was not overridden, so the file's own name must survive.
    EXPECT_STREQ(run.fullView.view.modelName, V::kModel);
}
