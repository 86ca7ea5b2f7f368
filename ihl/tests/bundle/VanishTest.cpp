// What a rewrite of a JPEG would lose, for the variants of camera JPEGs.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "LibraryFolder.h"

namespace {

using ihltest::Double;
using ihltest::LibraryFolder;
using ihltest::ParseAnswer;

struct Segment {
    uint8_t marker;
    std::string payload;
};

// The length is given because the text holds zero bytes: built from the bare literal, the string
// would end after "Exif", four bytes instead of ten. The XMP and MPF payloads need theirs for the
// same reason.
const std::string kExif("Exif\0\0MM\0*", 10);
const std::string kXmp("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41);
const std::string kMpf("MPF\0II*\0", 8);
const std::string kComment("made by a test");

// Builds the start marker, the given segments in their order, a quantization table, a scan header,
// scan bytes and the end marker. There is no frame segment, so the image size has to come from the
// scripted parse answer.
std::vector<uint8_t> jpeg(const std::vector<Segment>& segments)
{
    std::vector<uint8_t> bytes = {0xFF, 0xD8};
    auto add = [&](uint8_t marker, const std::string& payload) {
        // A segment's length counts its own two bytes but not the marker: the 10 bytes of kExif
        // give 12, written high byte first as 00 0C.
        const size_t length = payload.size() + 2;
        bytes.insert(bytes.end(), {0xFF, marker, uint8_t(length >> 8), uint8_t(length)});
        bytes.insert(bytes.end(), payload.begin(), payload.end());
    };
    for (const Segment& segment : segments)
        add(segment.marker, segment.payload);
    // A quantization table is one byte of precision and number followed by 64 entries, hence 65.
    add(0xDB, std::string(65, '\1'));
    add(0xDA, std::string(10, '\0'));
    // Scan data that looks like segments must not be read as such.
    bytes.insert(bytes.end(), {0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 'i', 'f', 0, 0, 0xFF, 0xD9});
    return bytes;
}

class Vanish : public ::testing::Test {
protected:
    LibraryFolder folder{LibraryFolder::ScriptedParse()};
    ihltest::Library* ihl = nullptr;
    Double parse;

    void SetUp() override
    {
        ASSERT_TRUE(folder.Load());
        ihl = &folder.Ihl();
        ASSERT_EQ(ihl->Start(), 0);
        // The double is looked up after Load, and the tests script its answers through this handle
        // before they create an image.
        parse = folder.DoubleOf("dbl_parselib");
    }
    void TearDown() override { ihl->End(); }

    // Scans a JPEG of the maker or of another, with a chroma sampling of 4:2:2.
    std::pair<int32_t, uint32_t> scan(const std::vector<Segment>& segments, bool maker, uint32_t kind,
                                      uint8_t imageKind = IHL_KIND_CAMERA_JPEG)
    {
        ParseAnswer answer = ParseAnswer::Camera(imageKind, 640, 480, maker ? "Orvan Lumo 310" : "Canon EOS 20D");
        const std::string name = maker ? std::string("Orvan\0", 6) : std::string("Canon\0", 6);
        // The maker record is a four-byte length in the machine's byte order, then the name with
        // its terminating zero: "Orvan" gives length 6 and 10 bytes in all.
        std::vector<uint8_t> makerData(4 + name.size());
        const uint32_t length = uint32_t(name.size());
        std::memcpy(makerData.data(), &length, 4);
        std::memcpy(makerData.data() + 4, name.data(), name.size());
        answer.streams[2].Add(IHL_PROP_MAKER, makerData.data(), uint32_t(makerData.size()));
        // The script has to be in place before CreateImageObject below, since the image's
        // properties come from the double and not from the JPEG bytes.
        answer.ScriptInto(parse);
        parse.SetRecord("jpegInfoEx", std::array<uint16_t, 5>{640, 480, 3, 0, 2});
        ihltest::Stream file(*ihl, jpeg(segments));
        uintptr_t handle = 0;
        EXPECT_EQ(ihl->CreateImageObject(file.get(), nullptr, &handle), 0);
        // Starts at a value that no case expects, so a call that leaves the flags untouched cannot
        // pass for one that answers 0.
        uint32_t flags = 0xDEAD;
        const int32_t status = ihl->GetVanishPropInfo(handle, kind, &flags);
        // The status and flags are already copied out, so the image can go before they are
        // returned and while its stream still exists.
        ihl->DisposeImageObject(handle);
        return {status, flags};
    }
};

using Result = std::pair<int32_t, uint32_t>;

}  // namespace

TEST_F(Vanish, TheDocumentedVariants)
{
    const Segment exif{0xE1, kExif}, xmp{0xE1, kXmp}, mpf{0xE2, kMpf}, comment{0xFE, kComment};
    // Kind 1 is the rotation and kind 2 the other rewrite; the result is the status and then the
    // flags. In these cases 1 stands for a second Exif segment or a comment, 2 for the
    // multi-picture index, 4 for the maker's Exif with XMP and 8 for another maker's Exif. The XMP
    // costs nothing in a rotation, while another maker's file cannot be rotated at all.
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        bool maker;
        uint32_t kind;
        Result result;
    } cases[] = {
        {"maker Exif and XMP, other rewrite", {exif, xmp}, true, 2, {0, 4}},
        {"maker Exif and XMP, rotation", {exif, xmp}, true, 1, {0, 0}},
        {"other maker, rotation", {exif}, false, 1, {IHL_ERR_NOT_SUPPORTED, 0}},
        {"other maker, other rewrite", {exif}, false, 2, {0, 8}},
        {"two Exif segments, rotation", {exif, exif}, true, 1, {0, 1}},
        {"multi-picture index, rotation", {exif, mpf}, true, 1, {0, 2}},
        {"multi-picture index, other rewrite", {exif, mpf}, true, 2, {0, 2}},
        {"comment, rotation", {exif, comment}, true, 1, {0, 1}},
        {"comment, other rewrite", {exif, comment}, true, 2, {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scan(c.segments, c.maker, c.kind), c.result) << c.name;
}

TEST_F(Vanish, ArgumentsAndImagesThatAreNoJpegs)
{
    const Segment exif{0xE1, kExif};
    // Kind 3 is out of range. The flags come back as 0 and not as the 0xDEAD that scan put there,
    // so a refusal clears them too.
    EXPECT_EQ(scan({exif}, true, 3), Result(IHL_ERR_BAD_ARGUMENT, 0));
    EXPECT_EQ(scan({exif}, true, 2, IHL_KIND_TIFF), Result(IHL_ERR_NOT_SUPPORTED, 0));
    // Both the handle and the flags pointer are null here, and the answer is the one for the
    // pointer: it is checked before the handle.
    EXPECT_EQ(ihl->GetVanishPropInfo(0, 2, nullptr), IHL_ERR_BAD_ARGUMENT);
    // A value other than 0, to show that the null handle's failure still clears the flags.
    uint32_t flags = 5;
    EXPECT_EQ(ihl->GetVanishPropInfo(0, 2, &flags), IHL_ERR_NULL_OBJECT);
    EXPECT_EQ(flags, 0u);
}

TEST_F(Vanish, RotationNeedsBlocksThatDivideTheImage)
{
    const Segment exif{0xE1, kExif};
    // With sampling 2 a width of 640 passes and 648 fails, as 640 / 16 is 40 but 648 / 16 is 40.5.
    // With sampling 5 the width 648 passes, being 81 blocks of 8, and the height 472 fails, being
    // 29.5 blocks of 16. Sampling 1 is refused even at 640 x 480.
    struct Case {
        uint16_t sampling;
        uint16_t width, height;
        int32_t status;
    } cases[] = {{2, 640, 480, 0}, {2, 648, 480, 7}, {5, 648, 480, 0}, {5, 640, 472, 7}, {1, 640, 480, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampling);
        ParseAnswer answer = ParseAnswer::Camera(IHL_KIND_CAMERA_JPEG, c.width, c.height, "Orvan Lumo 310");
        // The same record that scan builds for the maker, spelled out: length 6, then the name and
        // its zero.
        const uint8_t maker[10] = {6, 0, 0, 0, 'O', 'r', 'v', 'a', 'n', 0};
        answer.streams[2].Add(IHL_PROP_MAKER, maker, sizeof maker);
        answer.ScriptInto(parse);
        parse.SetRecord("jpegInfoEx", std::array<uint16_t, 5>{c.width, c.height, 3, 0, c.sampling});
        ihltest::Stream file(*ihl, jpeg({exif}));
        uintptr_t handle = 0;
        ASSERT_EQ(ihl->CreateImageObject(file.get(), nullptr, &handle), 0);
        uint32_t flags = 0;
        EXPECT_EQ(ihl->GetVanishPropInfo(handle, 1, &flags), c.status);
        ihl->DisposeImageObject(handle);
    }
}

TEST_F(Vanish, TheMakerNameIsComparedWithinItsRecord)
{
    const Segment exif{0xE1, kExif};
    // "Orvan" without its terminator inside the record: not the maker's.
    ParseAnswer answer = ParseAnswer::Camera(IHL_KIND_CAMERA_JPEG, 640, 480, "Orvan Lumo 310");
    // The length says 5, so the terminating zero that the full name has is missing. The answer is
    // flag 8, the same as for another maker's Exif, which shows that the comparison neither
    // accepts the five letters alone nor reads on past the record.
    const uint8_t truncated[9] = {5, 0, 0, 0, 'O', 'r', 'v', 'a', 'n'};
    answer.streams[2].Add(IHL_PROP_MAKER, truncated, sizeof truncated);
    answer.ScriptInto(parse);
    ihltest::Stream file(*ihl, jpeg({exif}));
    uintptr_t handle = 0;
    ASSERT_EQ(ihl->CreateImageObject(file.get(), nullptr, &handle), 0);
    uint32_t flags = 0;
    EXPECT_EQ(ihl->GetVanishPropInfo(handle, 2, &flags), 0);
    EXPECT_EQ(flags, 8u);
    ihl->DisposeImageObject(handle);
}
