// The library over the real parse library, in a plug-ins folder laid out like the application's:
// the library, the parse library, both codecs, and doubles of the libraries not built yet.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "CameraFiles.h"
#include "JpegWriter.h"
#include "LibraryFolder.h"
#include "TiffWriter.h"
#include "ihlDevelopApi.h"

namespace {

using ihltest::Library;
using ihltest::LibraryFolder;
using ihltest::Property;
using qltest::Bytes;

// The folder comes from a macro the build must define as a string literal. The file itself may be
// absent, so the test that reads it checks access first and skips.
const std::string kCanonPhoto = std::string(IHL_SHARED_PHOTOS) + "/row_glacierpoint/IMG_0489.JPG";

std::vector<std::string> applicationBundles()
{
    // The names must match the bundle names LibraryFolder looks up. "parselib" is asked for again
    // by name in the lossless rotation test, so a rename has to be made in both places.
    return {"orvanIHL",    "parselib",    "codecA",        "codecB",       "dbl_parselibB",
            "devlibA", "devlibB", "dbl_proptextA", "dbl_proptextB"};
}

// Gives each test its own folder of libraries, started once before the body and ended once after
// it. Objects made through open are disposed of by the fixture. A test that makes its own handle
// pushes it onto handles to get the same treatment.
class RealParse : public ::testing::Test {
protected:
    LibraryFolder folder{applicationBundles()};
    // Borrowed from folder, which remains the owner. It is null until SetUp has loaded the folder.
    Library* ihl = nullptr;

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the bodies may take a loaded
        // and started library for granted.
        ASSERT_TRUE(folder.Load());
        ihl = &folder.Ihl();
        ASSERT_EQ(ihl->Start(), 0);
    }
    void TearDown() override
    {
        // Objects go while the library is still started. Their streams are members and so outlive
        // this loop, which means no object is disposed of after the stream it was made on.
        for (uintptr_t handle : handles)
            ihl->DisposeImageObject(handle);
        // Pairs with the one Start of SetUp. A test that calls Start or End itself must leave the
        // count at one when it finishes.
        ihl->End();
    }

    // An object on the bytes, kept with its stream until the test ends.
    uintptr_t open(const Bytes& bytes)
    {
        // The stream is stored before the object is made, because the object is given a pointer to
        // it. Holding it by unique_ptr keeps that address fixed when the vector grows.
        streams.push_back(std::make_unique<ihltest::Stream>(*ihl, bytes));
        uintptr_t handle = 0;
        // An EXPECT and not an ASSERT, since ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_EQ(ihl->CreateImageObject(streams.back()->get(), nullptr, &handle), 0);
        handles.push_back(handle);
        return handle;
    }
    Property read(uintptr_t handle, uint16_t id, uint32_t capacity = 256)
    {
        // The capacity counts six bytes that come ahead of the value, as the callers' sizes show:
        // four 16-bit numbers take 6 + 8 = 14, and the 26-byte focal plane record takes 32.
        return ihltest::ReadProperty(*ihl, handle, id, capacity);
    }
    // Index 6 is the first byte of the value. With at, a property that came back too short throws
    // and fails the test instead of reading past the end.
    uint8_t kind(uintptr_t handle) { return read(handle, IHL_PROP_IMAGE_KIND).bytes.at(6); }
    std::array<uint32_t, 2> size(uintptr_t handle)
    {
        // Width comes first and height four bytes later.
        const Property p = read(handle, IHL_PROP_IMAGE_SIZE);
        return {p.U32(0), p.U32(4)};
    }
    std::string modelName(uintptr_t handle)
    {
        const Property p = read(handle, IHL_PROP_MODEL_NAME, 38);
        // A failed read gives an empty name, so a comparison with the expected model fails
        // plainly. The text must end in a zero byte within the 38 bytes asked for.
        return p.status == 0 ? std::string(reinterpret_cast<const char*>(&p.bytes[6])) : "";
    }
    std::array<uint16_t, 4> area(uintptr_t handle)
    {
        // The four numbers are first and last column, then first and last row, both ends included:
        // a full 160 by 120 thumbnail reads 0, 159, 0, 119.
        const Property p = read(handle, IHL_PROP_THUMBNAIL_AREA, 14);
        return {p.U16(0), p.U16(2), p.U16(4), p.U16(6)};
    }

    // Declared after folder, so the streams are destroyed before the libraries they were built on.
    std::vector<std::unique_ptr<ihltest::Stream>> streams;
    std::vector<uintptr_t> handles;
};

Bytes bmp24(int32_t width, int32_t height)
{
    qltest::ByteWriter w(qltest::Endian::Little);
    // BMP rows are padded to a multiple of four bytes. A width of 5 gives 15 bytes, rounded up to
    // 16; a width of 640 gives 1920, which needs no padding.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    // A negative height marks rows stored from the top down. The byte count needs its magnitude,
    // while the header below keeps the sign: 640 by -480 gives 1920 * 480 = 921600 bytes.
    const uint32_t pixels = stride * uint32_t(height < 0 ? -height : height);
    // The pixels start at 54, after the 14-byte file header and the 40-byte info header.
    w.text("BM").u32(54 + pixels).u32(0).u32(54);
    w.u32(40).u32(uint32_t(width)).u32(uint32_t(height)).u16(1).u16(24).u32(0).u32(pixels).u32(2835).u32(2835).u32(0).u32(0);
    w.zeros(pixels);
    return w.take();
}

// An Exif JPEG of the given maker and frame size, with the segments wanted after the Exif one.
Bytes exifJpeg(const char* make, const char* model, uint16_t width, uint16_t height,
               const std::vector<std::pair<uint8_t, Bytes>>& more = {}, int exifSegments = 1)
{
    // The TIFF tags are make, model and orientation; orientation 1 means the picture is stored
    // upright.
    qltest::TiffIfd ifd0;
    ifd0.ascii(271, make).ascii(272, model).shorts(274, {1});
    qltest::JpegWriter jpeg;
    jpeg.soi();
    // Each round writes the same Exif block again. A count of 2 makes the file with a duplicate
    // segment that the rotation test needs.
    for (int i = 0; i < exifSegments; ++i)
        jpeg.exif(qltest::exifBlock(ifd0));
    // Payloads go in as given, so a caller must include whatever signature its segment type starts
    // with, as kXmp and kMpf do.
    for (const auto& [marker, payload] : more)
        jpeg.segment(marker, payload);
    // 4:2:2, a sampling that a lossless rotation can turn.
    jpeg.frame(width, height, 3, 0xC0, 0x21).scan().eoi();
    return jpeg.bytes();
}

Bytes text(const std::string& value)
{
    // Copies by the string's length, so zero bytes inside survive. A caller with embedded zeros
    // must build the string with an explicit length, or it ends at the first one.
    return Bytes(value.begin(), value.end());
}

void putBe32(Bytes& bytes, uint32_t value)
{
    // Most significant byte first, the order QuickTime files use: 0x01020304 is appended as 01 02
    // 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

void atom(Bytes& bytes, const char* type, const Bytes& body)
{
    // An atom's size counts its own eight bytes of size and type, so a body of 100 bytes is
    // written with size 108. The type must have at least four characters, as exactly four are
    // copied.
    putBe32(bytes, uint32_t(8 + body.size()));
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), body.begin(), body.end());
}

// A movie whose user data carries the maker's compressor atom and a thumbnail atom.
Bytes movieWithThumbnail(const Bytes& thumbnail)
{
    // Each size stands ahead of its body, so the tree is built from the inside out: a parent is
    // written only when its children are complete.
    Bytes file;
    atom(file, "ftyp", text(std::string("qt  \0\0\0\0qt  \0\0\0\0", 16)));
    Bytes userData;
    atom(userData, "XQCV", text(std::string("OrvanAVC\0\0\0\1", 12)));
    Bytes thumbnailAtom;
    // The atom's body is the picture's length, a zero word and then the picture, so a picture of n
    // bytes makes an atom of n + 16.
    putBe32(thumbnailAtom, uint32_t(thumbnail.size()));
    putBe32(thumbnailAtom, 0);
    thumbnailAtom.insert(thumbnailAtom.end(), thumbnail.begin(), thumbnail.end());
    atom(userData, "XQTH", thumbnailAtom);
    Bytes movie;
    // 100 zero bytes is the body length of a version 0 movie header; its times and duration are
    // all zero.
    atom(movie, "mvhd", Bytes(100, 0));
    atom(movie, "udta", userData);
    atom(file, "moov", movie);
    atom(file, "mdat", Bytes(64, 0x11));
    return file;
}

}  // namespace

TEST_F(RealParse, StartedTwiceAndEndedTwice)
{
    // SetUp has already started the library, so the Start below makes two and the first End leaves
    // one. The object opened here must still parse after that End.
    const uintptr_t first = open(qltest::jfifExifJpeg());
    EXPECT_EQ(ihl->Start(), 0);
    EXPECT_EQ(ihl->End(), 0);
    EXPECT_EQ(modelName(first), "Orvan Test 100") << "still started once";

    // Zeroed at the start, so a word the call does not fill reads as 0. Word 0 carries the version
    // asked for and decides how far the table reaches.
    IHLFNC_TABLE table{};
    table.word[0] = 2;
    ASSERT_EQ(ihl->GetTable(&table), 0);
    EXPECT_NE(table.word[61], 0u);
    EXPECT_EQ(table.word[62], 0u) << "version 2 does not reach word 62";
    table.word[0] = 14;
    ASSERT_EQ(ihl->GetTable(&table), 0);
    EXPECT_NE(table.word[75], 0u) << "the vanishing-property scan";

    // This takes the last start away. Making an object still succeeds, but reading a property from
    // it has to fail.
    EXPECT_EQ(ihl->End(), 0);
    const uintptr_t second = open(qltest::jfifExifJpeg());
    EXPECT_NE(read(second, IHL_PROP_MODEL_NAME).status, 0) << "nothing parses after the last end";
    // Starts the library again so that TearDown finds the count at one for its disposals and its
    // End.
    EXPECT_EQ(ihl->Start(), 0);
}

TEST_F(RealParse, EachKindOfFileGivesItsKindAndProperties)
{
    // The height is negative in the file, yet the size property must report 480.
    const uintptr_t bmp = open(bmp24(640, -480));
    EXPECT_EQ(kind(bmp), IHL_KIND_BMP);
    EXPECT_EQ(size(bmp), (std::array<uint32_t, 2>{640, 480}));
    EXPECT_EQ(read(bmp, IHL_PROP_MODEL_NAME).status, IHL_ERR_NOT_FOUND);
    EXPECT_EQ(read(bmp, IHL_PROP_FOCAL_PLANE).status, IHL_ERR_NOT_FOUND);

    using V = qltest::CameraFileValues;
    // The files share one set of camera values, so a single loop can check them. Only the kind,
    // the rotation and the presence of a focal plane record differ.
    struct Case {
        const char* name;
        Bytes file;
        uint8_t kind;
        uint32_t rotation;
        bool focalPlane;
    } cases[] = {
        {"Exif JPEG", qltest::jfifExifJpeg(), IHL_KIND_CAMERA_JPEG, 90, true},
        {"Exif TIFF", qltest::exifTiff(), IHL_KIND_CAMERA_TIFF, 0, true},
        {"heap file", qltest::minimalKmdrFile(), IHL_KIND_RAW, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uintptr_t handle = open(c.file);
        EXPECT_EQ(kind(handle), c.kind);
        EXPECT_EQ(size(handle), (std::array<uint32_t, 2>{V::kWidth, V::kHeight}));
        EXPECT_EQ(modelName(handle), V::kModel);
        EXPECT_EQ(read(handle, IHL_PROP_ROTATION, 12).U32(0), c.rotation);
        const Property time = read(handle, IHL_PROP_SHOOTING_TIME, 10);
        EXPECT_EQ(time.status, 0);
        EXPECT_NE(time.U32(0), 0u);
        const Property maker = read(handle, IHL_PROP_MAKER);
        // The maker's text begins four bytes into the value, hence index 10 rather than 6.
        EXPECT_STREQ(reinterpret_cast<const char*>(&maker.bytes.at(10)), V::kMake);
        const Property plane = read(handle, IHL_PROP_FOCAL_PLANE, 32);
        EXPECT_EQ(plane.status, c.focalPlane ? 0 : IHL_ERR_NOT_FOUND);
        // The record holds three fractions, each numerator then denominator: focal length,
        // horizontal and vertical focal plane resolution. The 16-bit unit follows at offset 24.
        if (c.focalPlane) {
            EXPECT_EQ((std::array<uint32_t, 6>{plane.U32(0), plane.U32(4), plane.U32(8), plane.U32(12), plane.U32(16),
                                               plane.U32(20)}),
                      (std::array<uint32_t, 6>{V::kFocalLength[0], V::kFocalLength[1], V::kFocalPlaneX[0],
                                               V::kFocalPlaneX[1], V::kFocalPlaneY[0], V::kFocalPlaneY[1]}));
            EXPECT_EQ(plane.U16(24), V::kFocalPlaneUnit);
        }
    }
}

// What the application reads of a real photograph, through a file reference as it opens one.
TEST_F(RealParse, ARealCameraPhotographGivesModelAndFocalLength)
{
    if (access(kCanonPhoto.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no shared photographs on this machine";
    const FSRef file = ihltest::FileRef(kCanonPhoto);
    uintptr_t handle = 0;
    ASSERT_EQ(ihl->CreateImageObjectFromFile(&file, nullptr, &handle), 0);
    // This object was not made through open, so it is handed to TearDown by hand.
    handles.push_back(handle);
    EXPECT_EQ(modelName(handle), "Canon EOS 20D");
    EXPECT_EQ(size(handle), (std::array<uint32_t, 2>{1024, 682}));
    // The values exiftool reports for this photograph.
    const Property plane = read(handle, IHL_PROP_FOCAL_PLANE, 32);
    // Fatal, because the reads below depend on a record having been delivered.
    ASSERT_EQ(plane.status, 0);
    EXPECT_EQ(plane.U32(0), 16u);
    EXPECT_EQ(plane.U32(4), 1u);
    // As fractions these are 16/1 for the focal length, and 4064000/1408 and 2704000/937, about
    // 2886 pixels to the inch each way.
    EXPECT_EQ(plane.U32(8), 4064000u);
    EXPECT_EQ(plane.U32(12), 1408u);
    EXPECT_EQ(plane.U32(16), 2704000u);
    EXPECT_EQ(plane.U32(20), 937u);
    EXPECT_EQ(plane.U16(24), 2) << "inches";
    EXPECT_EQ(read(handle, IHL_PROP_ROTATION, 12).U32(0), 0u);
    EXPECT_EQ(read(handle, IHL_PROP_STITCH_POSITION, 18).status, IHL_ERR_NOT_FOUND);
    const Property time = read(handle, IHL_PROP_SHOOTING_TIME, 10);
    EXPECT_EQ(time.status, 0);
    EXPECT_NE(time.U32(0), 0u);
    // Set to a value other than the expected 0, so the check passes only if the call writes its
    // answer.
    uint32_t source = 9;
    EXPECT_EQ(ihl->GetImageSourceKindFromFile(&file, &source), 0);
    EXPECT_EQ(source, 0u) << "not one of the maker's cameras";
}

// A full-size develop of a JPEG says how large the pixels it delivers are.
TEST_F(RealParse, AFullSizeDevelopOfAJpegFillsItsDimensionRecord)
{
    const FSRef file = ihltest::FileRef(ihltest::WriteTempFile(qltest::encodeJpeg(96, 64, 3, false), ".jpg"));
    uintptr_t handle = 0;
    ASSERT_EQ(ihl->CreateImageObjectFromFile(&file, nullptr, &handle), 0);
    handles.push_back(handle);
    // Looked up by its exported name, with the type taken from the header's declaration so that
    // the call matches the signature.
    auto develop = folder.Function<decltype(&IHL_Develop)>("IHL_Develop");
    ASSERT_NE(develop, nullptr);
    // The object reads from the file, so this stream only receives the pixels: 96 * 64 * 3 = 18432
    // bytes.
    streams.push_back(std::make_unique<ihltest::Stream>(*ihl));
    qlDevT_Dimension dimension{};
    ASSERT_EQ(develop(handle, IHL_DEVELOP_FULL, IHL_KIND_PIXELS, &dimension, streams.back()->get()), 0);
    EXPECT_EQ(streams.back()->Bytes().size(), size_t(96) * 64 * 3);
    // The edges are inclusive, so a width of 96 runs from 0 to 95 and a height of 64 from 0 to 63.
    const qlDevT_Dimension expected{0, 95, 0, 63, 4096, 96, 64};
    // Compares the whole record at once; the values printed on failure show which field is off.
    EXPECT_EQ(std::memcmp(&dimension, &expected, sizeof expected), 0)
        << dimension.left << " " << dimension.right << " " << dimension.top << " " << dimension.bottom << " "
        << dimension.scale << " " << dimension.width << " " << dimension.height;
}

// An object on what no image can be read from is refused when it is made, with the status its
// first property or develop gave: an empty file is not supported, the rest cannot be opened.
TEST_F(RealParse, FilesThatCannotBeReadAreRefusedWhenTheObjectIsMade)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::string where = std::filesystem::temp_directory_path().string() + "/ihl-unreadable-" +
                              std::to_string(getpid());
    std::filesystem::create_directories(where + "/folder.jpg");
    std::ofstream(where + "/empty.jpg").flush();
    // Opening a pipe for reading normally blocks until a writer comes, and none does here. The
    // library has to refuse it without waiting, or the test hangs.
    ASSERT_EQ(mkfifo((where + "/pipe.jpg").c_str(), 0600), 0);
    // A good main file, so that in the second call of the loop only the companion can be the cause
    // of the refusal.
    const FSRef readable = ihltest::FileRef(ihltest::WriteTempFile(qltest::encodeJpeg(16, 16, 3, false), ".jpg"));
    struct Case {
        std::string path;
        int32_t status;
    } cases[] = {{where + "/empty.jpg", IHL_ERR_NOT_SUPPORTED},
                 {where + "/folder.jpg", IHL_STRM_CANNOT_OPEN},
                 {where + "/pipe.jpg", IHL_STRM_CANNOT_OPEN},
                 {"/dev/zero", IHL_STRM_CANNOT_OPEN},
                 {where + "/missing.jpg", IHL_STRM_CANNOT_OPEN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FSRef file = ihltest::FileRef(c.path);
        // A value other than 0 shows that a refused call clears the handle instead of leaving it
        // alone.
        uintptr_t handle = 99;
        EXPECT_EQ(ihl->CreateImageObjectFromFile(&file, nullptr, &handle), c.status);
        EXPECT_EQ(handle, 0u);
        // As a companion beside a good main file the same.
        handle = 99;
        EXPECT_EQ(ihl->CreateImageObjectFromFile(&readable, &file, &handle), c.status);
        EXPECT_EQ(handle, 0u);
    }
    // The checks in the loop are not fatal, so a failed case still gets here and the folder is
    // removed.
    std::filesystem::remove_all(where);
}

TEST_F(RealParse, ComputedPropertiesForLandscapeAndPortraitImages)
{
    // The area is the part of a 160 by 120 thumbnail, upright for portrait, that the picture
    // covers. 640 by 480 fills it. 3000 by 2000 would need about 106.7 rows and is expected on
    // rows 8 to 111: 104 rows, with 8 left over above and below.
    struct Case {
        uint16_t width, height;
        std::array<uint16_t, 4> area;
    } cases[] = {
        {640, 480, {0, 159, 0, 119}},
        {480, 640, {0, 119, 0, 159}},
        {3000, 2000, {0, 159, 8, 111}},
        {2000, 3000, {8, 111, 0, 159}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const uintptr_t handle = open(exifJpeg("Orvan", "Orvan Lumo 310", c.width, c.height));
        EXPECT_EQ(size(handle), (std::array<uint32_t, 2>{c.width, c.height}));
        EXPECT_EQ(area(handle), c.area);
        const Property preview = read(handle, IHL_PROP_PREVIEW_SIZE);
        // The same for all four frames, portrait ones included: the preview width and the model id
        // follow the model and not the frame size.
        EXPECT_EQ(preview.U32(0), 640u) << "the model's preview size";
        EXPECT_EQ(read(handle, IHL_PROP_MODEL_ID).U32(0), 0x01310000u);
    }
}

TEST_F(RealParse, AMovieYieldsItsCompanionThumbnail)
{
    // A picture of its own, with Exif but without a thumbnail in it; at 160 x 120 the parse
    // library would take it for a thumbnail file and report no main image.
    const Bytes thumbnail = exifJpeg("Orvan", "Orvan Lumo 210", 320, 240);
    const uintptr_t handle = open(movieWithThumbnail(thumbnail));
    ihltest::Stream received(*ihl);
    // Only the last argument is used here, the stream that receives the embedded picture. After
    // this call the properties of the movie's handle are expected to describe that picture.
    ASSERT_EQ(ihl->Parse(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         received.get()),
              0);
    EXPECT_EQ(modelName(handle), "Orvan Lumo 210") << "read from the embedded picture";
    EXPECT_EQ(size(handle), (std::array<uint32_t, 2>{320, 240}));
    EXPECT_EQ(kind(handle), IHL_KIND_CAMERA_JPEG);
    // The picture must arrive byte for byte, without the two words that precede it in the atom.
    EXPECT_EQ(received.Bytes(), thumbnail);
}

namespace {

// The length is given because of the zero after the signature: 28 characters, the zero and 12
// characters of packet make 41.
const Bytes kXmp = text(std::string("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41));
// Four bytes of signature, then a little-endian TIFF header whose first directory is at offset 8:
// 12 bytes in all.
const Bytes kMpf = text(std::string("MPF\0II*\0\x08\0\0\0", 12));
const Bytes kComment = text("a comment");
using Result = std::pair<int32_t, uint32_t>;

}  // namespace

class RealParseVanish : public RealParse {
protected:
    // Returns the call's status with the flags it found, so one comparison checks both. Each call
    // opens a new object, which TearDown disposes of.
    Result flags(const Bytes& file, uint32_t rewrite)
    {
        const uintptr_t handle = open(file);
        // A preset no case expects: where a refusal is compared with 0, the call must have written
        // that 0 itself.
        uint32_t found = 0xDEAD;
        const int32_t status = ihl->GetVanishPropInfo(handle, rewrite, &found);
        return {status, found};
    }
};

TEST_F(RealParseVanish, JpegVariantsOfARewrite)
{
    const Bytes xmp = kXmp, mpf = kMpf, comment = kComment;
    const Bytes makerWithXmp = exifJpeg("Orvan", "Orvan Lumo 310", 640, 480, {{0xE1, xmp}});
    const Bytes otherMaker = exifJpeg("Canon", "Canon EOS 20D", 640, 480);
    // For rewrite 2 an XMP segment is reported as 4, and a file of another maker as 8.
    EXPECT_EQ(flags(makerWithXmp, 2), Result(0, 4));
    EXPECT_EQ(flags(otherMaker, 2), Result(0, 8));
    EXPECT_EQ(flags(otherMaker, 1), Result(IHL_ERR_NOT_SUPPORTED, 0)) << "only the maker's files turn";
    // Only the bit in question is tested, so other flags may be set beside it: 2 for the MPF
    // segment, 1 for the comment.
    EXPECT_EQ(flags(exifJpeg("Orvan", "Orvan Lumo 310", 640, 480, {{0xE2, mpf}}), 2).second & 2, 2u);
    EXPECT_EQ(flags(exifJpeg("Orvan", "Orvan Lumo 310", 640, 480, {{0xFE, comment}}), 2).second & 1, 1u);
    // 1 and 2 are the kinds of rewrite used in these tests; 3 is refused as a bad argument, with
    // no flags.
    EXPECT_EQ(flags(makerWithXmp, 3), Result(IHL_ERR_BAD_ARGUMENT, 0));
}

TEST_F(RealParseVanish, JpegVariantsOfALosslessRotation)
{
    const Bytes xmp = kXmp, mpf = kMpf, comment = kComment;
    const Bytes makerWithXmp = exifJpeg("Orvan", "Orvan Lumo 310", 640, 480, {{0xE1, xmp}});
    // A lossless rotation needs the JPEG's sampling from the parse library.
    platform::Bundle parse;
    ASSERT_EQ(platform::Bundle::OpenAtPath(folder.BundlePath("parselib"), parse), 0);
    // Checked first, so that a parse library without this function shows up here and not as
    // puzzling flags further down.
    ASSERT_NE(parse.GetFunction("QLParseGetJPEGInfoEx"), nullptr);
    // The same file that gives 4 for rewrite 2 gives 0 here: a lossless rotation reports no loss
    // for the XMP segment.
    EXPECT_EQ(flags(makerWithXmp, 1), Result(0, 0));
    // The two trailing arguments mean no extra segments and two Exif blocks; the duplicate block
    // is what sets bit 1.
    EXPECT_EQ(flags(exifJpeg("Orvan", "Orvan Lumo 310", 640, 480, {}, 2), 1), Result(0, 1));
    EXPECT_EQ(flags(exifJpeg("Orvan", "Orvan Lumo 310", 640, 480, {{0xE2, mpf}}), 1).second & 2, 2u);
    EXPECT_EQ(flags(exifJpeg("Orvan", "Orvan Lumo 310", 640, 480, {{0xFE, comment}}), 1).second & 1, 1u);
}
