// Files that no parse library recognises, known by their headers, and movies whose maker atoms
// carry a thumbnail.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "LibraryFolder.h"

namespace {

using ihltest::Double;
using ihltest::LibraryFolder;
using ihltest::ParseAnswer;

// Starts the library on a scripted parse library that recognises nothing, so what a test learns
// about a file comes from the library's own look at the header. The movie tests script the
// recogniser again to let JPEG data through.
class Unrecognised : public ::testing::Test {
protected:
    LibraryFolder folder{LibraryFolder::ScriptedParse()};
    // Borrowed from folder, which therefore has to live as long as the pointer is used.
    ihltest::Library* ihl = nullptr;
    Double parse;

    void SetUp() override
    {
        ASSERT_TRUE(folder.Load());
        ihl = &folder.Ihl();
        ASSERT_EQ(ihl->Start(), 0);
        // Fetched after the library has started, and then scripted before any file is opened.
        parse = folder.DoubleOf("dbl_parselib");
        // The parse library knows none of these files.
        parse.SetBytes("recognise", {'N', 'O', 'N', 'E'});
    }
    void TearDown() override { ihl->End(); }

    uintptr_t open(const ihltest::Stream& file)
    {
        uintptr_t handle = 0;
        // Creating the handle succeeds even for a file of unknown kind. The refusal shows later,
        // when a property is read or the file is parsed.
        EXPECT_EQ(ihl->CreateImageObject(file.get(), nullptr, &handle), 0);
        return handle;
    }
};

// Writes the low byte first, so 480 (0x1E0) over 4 bytes becomes E0 01 00 00. The range must
// already exist, since the vector is not enlarged.
void putLe(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

std::vector<uint8_t> bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression)
{
    // 54 bytes of headers and 64 bytes of pixels. A real 640 by 480 image needs 921600 bytes of
    // pixels, so an accepted file shows that the header alone decides.
    std::vector<uint8_t> bytes(54 + 64, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    putLe(bytes, 2, uint32_t(bytes.size()), 4);
    // The pixels start at 54, after the 14-byte file header and the 40-byte info header whose size
    // is stored at offset 14.
    putLe(bytes, 10, 54, 4);
    putLe(bytes, 14, 40, 4);
    putLe(bytes, 18, uint32_t(width), 4);
    // The cast keeps the sign bits, so -480 is stored as 0xFFFFFE20, the usual mark of a top-down
    // bitmap.
    putLe(bytes, 22, uint32_t(height), 4);
    putLe(bytes, 26, 1, 2);
    putLe(bytes, 28, bits, 2);
    putLe(bytes, 30, compression, 4);
    return bytes;
}

void putBe32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // Movie atoms store numbers with the high byte first, the reverse of the bitmap fields above.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

void atom(std::vector<uint8_t>& bytes, const char* type, const std::vector<uint8_t>& body)
{
    // The length counts its own 8-byte header as well as the body, so a 4-byte body gives 12.
    putBe32(bytes, uint32_t(8 + body.size()));
    // Exactly four characters are copied, without the NUL of the literal.
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), body.begin(), body.end());
}

// The smallest JPEG shape the tests need: a start marker, one segment and an end marker. The
// segment length 4 counts its own two bytes and the two letters.
const std::vector<uint8_t> kThumbnail = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x04, 'T', 'N', 0xFF, 0xD9};

struct MovieLayout {
    bool typeAtomFirst = false;
    // The length written in front of the picture. By default it is the true 10 bytes; a larger
    // value makes the atom promise more than it holds.
    uint32_t claimedLength = uint32_t(kThumbnail.size());
};

// A movie file with "moov" at byte 28 and the maker's atoms in its user data.
std::vector<uint8_t> movie(const MovieLayout& layout, size_t* thumbnailAt = nullptr)
{
    std::vector<uint8_t> file;
    // This atom takes 8 + 16 = 24 bytes, so the length of the next one is at 24 and its type at
    // 28.
    atom(file, "ftyp", {'q', 't', ' ', ' ', 0, 0, 0, 0, 'q', 't', ' ', ' ', 0, 0, 0, 0});
    std::vector<uint8_t> userData;
    // When present it comes before the maker's other atoms, so it is the first thing found in the
    // user data.
    if (layout.typeAtomFirst)
        atom(userData, "ctyp", {'O', 'r', 'v', 'n'});
    atom(userData, "XQCV", {'O', 'r', 'v', 'a', 'n', 'A', 'V', 'C', 0, 0, 0, 1});
    std::vector<uint8_t> thumbnail;
    // The body is the claimed length, four zero bytes and then the picture, so the picture begins
    // 8 bytes into the body.
    putBe32(thumbnail, layout.claimedLength);
    putBe32(thumbnail, 0);
    thumbnail.insert(thumbnail.end(), kThumbnail.begin(), kThumbnail.end());
    atom(userData, "XQTH", thumbnail);
    std::vector<uint8_t> moov;
    // Filler ahead of the user data, so a reader has to step over one atom by its length to find
    // "udta".
    atom(moov, "mvhd", std::vector<uint8_t>(8, 0));
    atom(moov, "udta", userData);
    atom(file, "moov", moov);
    atom(file, "mdat", {1, 2, 3, 4});
    // Searches for the picture's bytes as strings built from iterators, which keep the NUL inside
    // the picture.
    if (thumbnailAt != nullptr)
        *thumbnailAt = std::string(file.begin(), file.end()).find(std::string(kThumbnail.begin(), kThumbnail.end()));
    return file;
}

}  // namespace

TEST_F(Unrecognised, TwentyFourBitBmpsByTheirHeader)
{
    struct Case {
        const char* name;
        int32_t width, height;
        uint16_t bits;
        uint32_t compression;
        int32_t status;
    } cases[] = {
        {"bottom-up", 640, 480, 24, 0, 0},   {"top-down", 640, -480, 24, 0, 0},
        {"32-bit", 640, 480, 32, 0, 7},      {"compressed", 640, 480, 24, 1, 7},
        {"no width", 0, 480, 24, 0, 7},      {"negative width", -640, 480, 24, 0, 7},
        {"no height", 640, 0, 24, 0, 7},
    };
    // Each refused row changes one field of a valid header, so its failure points at that field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ihltest::Stream file(*ihl, bmp(c.width, c.height, c.bits, c.compression));
        const uintptr_t handle = open(file);
        const ihltest::Property kind = ihltest::ReadProperty(*ihl, handle, IHL_PROP_IMAGE_KIND);
        EXPECT_EQ(kind.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(kind.bytes.at(6), IHL_KIND_BMP);
            const ihltest::Property size = ihltest::ReadProperty(*ihl, handle, IHL_PROP_IMAGE_SIZE);
            EXPECT_EQ(size.U32(0), 640u);
            // The top-down file stores -480 but reports 480; the sign gives the row order and is
            // not part of the size.
            EXPECT_EQ(size.U32(4), 480u);
            for (uint16_t other : {uint16_t(IHL_PROP_MODEL_NAME), uint16_t(3), uint16_t(IHL_PROP_SHOOTING_TIME),
                                   uint16_t(0x8003), uint16_t(265)})
                EXPECT_EQ(ihltest::ReadProperty(*ihl, handle, other).status, IHL_ERR_NOT_FOUND) << std::hex << other;
        }
        // Done inside the loop, while the stream the handle was opened on still exists.
        ihl->DisposeImageObject(handle);
    }
}

TEST_F(Unrecognised, JpegAndTiffByTheirHeader)
{
    // The header bytes only identify the kind. The size 1024 by 682 comes from this scripted
    // record, as the file has no frame data.
    parse.SetRecord("jpegInfo", std::array<uint16_t, 4>{1024, 682, 3, 0x21});
    ihltest::Stream jpeg(*ihl, {0xFF, 0xD8, 0xFF, 0xE0, 0, 16});
    uintptr_t handle = open(jpeg);
    EXPECT_EQ(ihltest::ReadProperty(*ihl, handle, IHL_PROP_IMAGE_KIND).bytes.at(6), IHL_KIND_JPEG);
    EXPECT_EQ(ihltest::ReadProperty(*ihl, handle, IHL_PROP_IMAGE_SIZE).U32(4), 682u);
    ihl->DisposeImageObject(handle);

    // A TIFF that the real codec writes and then reads back.
    platform::Bundle codec;
    ASSERT_EQ(platform::Bundle::OpenAtPath(folder.BundlePath("codecA"), codec), 0);
    using Encode = int32_t (*)(qllStream*, const qlBaseFullViewProperties*, qllStream*, const uint8_t*);
    auto encode = reinterpret_cast<Encode>(codec.GetFunction("QLCode_EncodeViewEx"));
    ASSERT_NE(encode, nullptr);
    // 37 by 21 pixels of three bytes. The odd width would expose row lengths that were rounded up.
    ihltest::Stream pixels(*ihl, std::vector<uint8_t>(37 * 21 * 3, 0x80));
    ihltest::Stream tiff(*ihl);
    qlBaseFullViewProperties description{};
    description.view.imageKind = IHL_KIND_TIFF;
    description.view.width = 37;
    description.view.height = 21;
    const uint8_t rgb = 4;
    ASSERT_EQ(encode(pixels.get(), &description, tiff.get(), &rgb), 0);
    // Opens the codec's own output, so the size read back has gone through a real write and read
    // and not through a script.
    handle = open(tiff);
    EXPECT_EQ(ihltest::ReadProperty(*ihl, handle, IHL_PROP_IMAGE_KIND).bytes.at(6), IHL_KIND_TIFF);
    const ihltest::Property size = ihltest::ReadProperty(*ihl, handle, IHL_PROP_IMAGE_SIZE);
    EXPECT_EQ(size.U32(0), 37u);
    EXPECT_EQ(size.U32(4), 21u);
    ihl->DisposeImageObject(handle);

    // Neither the scripted recogniser nor the header test knows a GIF, so the handle exists but
    // has no kind.
    ihltest::Stream other(*ihl, {'G', 'I', 'F', '8', '9', 'a'});
    handle = open(other);
    EXPECT_EQ(ihltest::ReadProperty(*ihl, handle, IHL_PROP_IMAGE_KIND).status, IHL_ERR_NOT_SUPPORTED);
    ihl->DisposeImageObject(handle);
}

TEST_F(Unrecognised, AMovieIsReadThroughItsEmbeddedThumbnail)
{
    // Replaces the fixture's answer. Data starting with these JPEG bytes is now recognised, which
    // fits the embedded thumbnail but not the movie, whose first bytes are an atom length.
    parse.SetBytes("recognise", {0xFF, 0xD8, 0xFF});
    ParseAnswer::Camera(IHL_KIND_JPEG, 160, 120, "Orvan Lumo 210").ScriptInto(parse);
    size_t thumbnailAt = 0;
    ihltest::Stream file(*ihl, movie({}, &thumbnailAt));
    const uintptr_t handle = open(file);

    ihltest::Stream thumbnail(*ihl);
    qlBaseFullViewProperties fullView{};
    ASSERT_EQ(ihl->Parse(handle, nullptr, &fullView, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         thumbnail.get()),
              0);
    // The model name comes from the parse answer for the thumbnail, so the movie takes on the
    // camera data of its picture.
    EXPECT_STREQ(fullView.view.modelName, "Orvan Lumo 210");
    EXPECT_EQ(thumbnail.Bytes(), kThumbnail) << "the embedded picture, byte for byte";
    EXPECT_NE(parse.Arguments("QLParseThumbnailFileStreamEx2").at(0), reinterpret_cast<uintptr_t>(file.get()))
        << "the thumbnail is parsed, not the movie";
    EXPECT_EQ(ihltest::ReadProperty(*ihl, handle, IHL_PROP_MODEL_ID).U32(0), 0x01210000u);
    ihl->DisposeImageObject(handle);
}

TEST_F(Unrecognised, MoviesWithoutAUsableThumbnailAreNoImages)
{
    parse.SetBytes("recognise", {0xFF, 0xD8, 0xFF});
    ParseAnswer::Camera(IHL_KIND_JPEG, 160, 120, "Orvan Lumo 210").ScriptInto(parse);
    // Two ways to spoil a movie that is otherwise readable: another atom in front of the maker's,
    // and a claimed length of 1000 where 10 bytes follow.
    MovieLayout typeFirst;
    typeFirst.typeAtomFirst = true;
    MovieLayout overlong;
    overlong.claimedLength = 1000;
    for (const MovieLayout& layout : {typeFirst, overlong}) {
        ihltest::Stream file(*ihl, movie(layout));
        const uintptr_t handle = open(file);
        ihltest::Stream thumbnail(*ihl);
        EXPECT_EQ(ihl->Parse(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             thumbnail.get()),
                  IHL_ERR_NOT_SUPPORTED);
        // The refusal must leave the output stream empty, so no part of a picture with a wrong
        // length is written.
        EXPECT_TRUE(thumbnail.Bytes().empty());
        ihl->DisposeImageObject(handle);
    }
}
