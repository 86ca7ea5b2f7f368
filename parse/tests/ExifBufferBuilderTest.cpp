// Exif blocks built from parse records and runtime properties: the defaults of an empty build,
// the values each input sets, the version and colour-space rules, the thumbnail IFD and the
// round trip through the parse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "JpegWriter.h"
#include "exif/ExifBufferBuilder.h"
#include "exif/ExifRequests.h"
#include "memory/qlHandleMemory.h"
#include "core/ParseCore.h"
#include "qlParse.h"
#include "support/ExifFiles.h"
#include "support/PropertyLists.h"

using namespace qltest;

namespace {

// A built buffer, freed when the test ends.
struct Block {
    // A missing property list reaches the builder as a null list pointer. The ordinary flag picks
    // the other entry point, which follows different version and maker-note rules from the Ex one.
    Block(qlBaseFullViewProperties* full, qlBasePictureProperties* picture, qlBaseShootingProperties* shooting,
          PropertyList* properties, bool ordinary = false)
    {
        qlRuntimeTypeProperty** list = properties ? properties->list() : nullptr;
        status = ordinary ? qlParseCreateExifPropBuffer(full, picture, shooting, list, &buffer)
                          : qlParseCreateExifPropBufferEx(full, picture, shooting, list, &buffer);
    }
    Block(const qlExifBuildOptions& options, PropertyList* properties)
    {
        status = qlBuildExifPropBuffer(nullptr, nullptr, nullptr, properties ? properties->list() : nullptr,
                                       &buffer, options);
    }
    ~Block() { qlParseFreeExifBuffer(&buffer); }

    // One tag's value read back through the request walker (IFD0, the Exif IFD, the maker note or
    // the interoperability IFD); empty when absent.
    Bytes read(uint16_t tag, uint16_t type, char where = '0')
    {
        uint8_t value[512] = {};
        std::vector<qlExifPropRequest> list;
        // Every place but IFD0 lies behind the Exif IFD, so the maker note and the
        // interoperability IFD take two enter steps. No leave step follows: when a pointer is
        // absent the walker finds no matching leave and returns an error, which the status check
        // below turns into an empty result.
        if (where != '0')
            list.push_back(qlExifKind(QL_EXIF_ENTER_SUB_IFD, 34665));
        if (where == 'M' || where == 'I')
            list.push_back(qlExifKind(QL_EXIF_ENTER_SUB_IFD, where == 'M' ? 37500 : 40965));
        list.push_back(qlExifRead(tag, type, sizeof value));
        list.back().data = value;
        list.push_back(qlExifKind(QL_EXIF_END));
        // The value request sits just before the end marker whatever the depth: with 'M' the list
        // has four items and the value is at index 2.
        const size_t at = list.size() - 2;
        if (qlParseExifProperty(&buffer, list.data()) != 0 || !list[at].found)
            return {};
        // The walker replaces the offered 512 bytes with the length it stored, so the result has
        // the size of the value and not of the array.
        return Bytes(value, value + list[at].capacity);
    }
    // Going through c_str() cuts the text at its first NUL, so padded fields compare as plain
    // strings and an absent tag gives "".
    std::string text(uint16_t tag, char where = '0', uint16_t type = 2)
    {
        const Bytes b = read(tag, type, where);
        return std::string(b.begin(), b.end()).c_str();
    }
    std::string version() { return text(36864, 'E', 7).substr(0, 4); }
    // Each element takes two bytes, so element 6 starts at byte 12. They are read as signed
    // because values such as the exposure bias can be negative.
    int16_t element(uint16_t tag, size_t i, char where = 'M')
    {
        return valueAt<int16_t>(read(tag, 3, where), 2 * i);
    }

    qlExifPropBuffer buffer{};
    int32_t status = -1;
};

// Numerator first, both in host order, because that is how the request walker hands rationals
// back.
Bytes rational(uint32_t n, uint32_t d)
{
    Bytes b(8);
    std::memcpy(b.data(), &n, 4);
    std::memcpy(b.data() + 4, &d, 4);
    return b;
}

qlBaseFullViewProperties fullView(const char* model, uint16_t width, uint16_t height)
{
    qlBaseFullViewProperties f{};
    // The record starts zeroed and the copy stops one byte short of the field, so even a name that
    // is too long stays terminated.
    std::strncpy(f.view.modelName, model, sizeof f.view.modelName - 1);
    f.view.imageKind = 5;
    f.view.width = width;
    f.view.height = height;
    f.view.xResolution = f.view.yResolution = 300;
    return f;
}

}  // namespace

TEST(ExifBufferBuilder, AnEmptyBuildHasTheDefaults)
{
    Block b(nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(std::memcmp(b.buffer.data, "Exif\0\0II", 8), 0);
    EXPECT_EQ(b.read(271, 2), Bytes({'O', 'r', 'v', 'a', 'n', 0}));
    EXPECT_EQ(b.read(272, 2), Bytes(32, 0)) << "an empty model field";
    EXPECT_EQ(valueAt<uint16_t>(b.read(274, 3), 0), 1);
    EXPECT_EQ(b.read(282, 5), rational(180, 1));
    EXPECT_EQ(b.read(283, 5), rational(180, 1));
    EXPECT_EQ(b.version(), "0230");
    EXPECT_EQ(valueAt<uint16_t>(b.read(40961, 3, 'E'), 0), 1);
    EXPECT_EQ(b.text(1, 'I'), "R98");
    // The comment field keeps its fixed 264 bytes even without text: eight bytes of character
    // code, then room for 256.
    EXPECT_EQ(b.read(37510, 7, 'E'), Bytes(264, 0));
    EXPECT_EQ(b.text(7, 'M'), "Firmware Version 00.00");
    EXPECT_TRUE(b.read(4, 3, 'M').empty()) << "no shot array without values";
    EXPECT_TRUE(b.read(306, 2).empty()) << "no date without a picture record";
    EXPECT_TRUE(b.read(318, 5).empty()) << "no chromaticities in colour space 1";

    qlExifPropBuffer lossless{};
    ASSERT_EQ(qlParseCreateLossLessPropBuffer(nullptr, nullptr, nullptr, nullptr, &lossless), 0);
    EXPECT_EQ(std::memcmp(lossless.data, "LoLe\0\0II", 8), 0);
    qlParseFreeExifBuffer(&lossless);
}

TEST(ExifBufferBuilder, ShootingValuesAndTheirShotElements)
{
    qlBaseShootingProperties s = qlUnknownShooting();
    // The two outputs use different steps. In sixths, -0.3 * 6 = -1.8 becomes -2/6, while the shot
    // element counts 1/32 steps, so -0.3 * 32 = -9.6 becomes -10. An aperture of 5.0 gives 5 * 32
    // = 160.
    s.exposureBias = -0.3f;
    s.apertureValue = 5.0f;
    s.settingsMode = 1;
    Block b(nullptr, nullptr, &s, nullptr);
    ASSERT_EQ(b.status, 0);
    const Bytes bias = b.read(37380, 10, 'E');
    EXPECT_EQ(valueAt<int32_t>(bias, 0), -2);
    EXPECT_EQ(valueAt<int32_t>(bias, 4), 6);
    EXPECT_EQ(b.element(4, 6), -10);
    EXPECT_EQ(b.element(4, 4), 160);
    EXPECT_EQ(b.read(37378, 5, 'E'), rational(5 * 65536, 65536));
    EXPECT_EQ(b.element(1, 1), 1) << "settings mode 1";
    EXPECT_EQ(b.element(1, 0), 92);
    EXPECT_TRUE(b.read(37377, 10, 'E').empty()) << "an unknown shutter speed is left out";
}

TEST(ExifBufferBuilder, RuntimePropertiesSetTheirTags)
{
    struct Orientation {
        int32_t rotation;
        int16_t mirrored;
        uint16_t expected;
    };
    // Rotation and mirroring together choose the Exif orientation: 270 is 8 when plain but 5 when
    // mirrored. An angle that is no quarter turn, such as 45, falls back to 1.
    for (const Orientation o : {Orientation{270, 1, 5}, Orientation{270, 0, 8}, Orientation{90, 0, 6},
                                Orientation{180, 1, 4}, Orientation{0, 1, 2}, Orientation{45, 0, 1}}) {
        // The property is six packed bytes, a 32-bit rotation and then a 16-bit mirror flag, so it
        // is assembled by hand instead of copied from the struct.
        Bytes data(6);
        std::memcpy(data.data(), &o.rotation, 4);
        std::memcpy(data.data() + 4, &o.mirrored, 2);
        PropertyList p;
        p.add(7, data);
        Block b(nullptr, nullptr, nullptr, &p);
        EXPECT_EQ(valueAt<uint16_t>(b.read(274, 3), 0), o.expected) << o.rotation << " " << o.mirrored;
    }
    // Shot element 2 counts 32 steps a stop from 160 at ISO 100. ISO 125 is a third of a stop up,
    // 10.67 cut to 10, so 170; 12500 counts as seven full stops, 160 + 7 * 32 = 384. ISO 3 gives 0
    // there, yet the plain ISO tag still holds 3.
    for (const auto& [iso, code] : {std::pair<uint16_t, int16_t>{100, 160}, {125, 170}, {12500, 384}, {3, 0}}) {
        PropertyList p;
        p.add<uint16_t>(12, {iso});
        Block b(nullptr, nullptr, nullptr, &p);
        EXPECT_EQ(valueAt<uint16_t>(b.read(34855, 3, 'E'), 0), iso);
        EXPECT_EQ(b.element(4, 2), code) << iso;
    }
    PropertyList p;
    // The make carries its own length, a little-endian 32-bit 4, ahead of the unterminated
    // letters, and replaces the default "Orvan".
    p.add<uint8_t>(128, {4, 0, 0, 0, 'A', 'c', 'm', 'e'})
        .add<uint8_t>(51, {'0', '2', '2', '1'})
        .add<uint32_t>(14, {123456})
        .add<uint8_t>(27, {1, 0, 0, 0})
        .add(1, Bytes{'h', 'i'});
    Block b(nullptr, nullptr, nullptr, &p);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(b.text(271), "Acme");
    EXPECT_EQ(b.version(), "0221") << "0221 is kept";
    EXPECT_EQ(valueAt<uint32_t>(b.read(12, 4, 'M'), 0), 123456u);
    EXPECT_EQ(valueAt<uint32_t>(b.read(128, 4, 'M'), 0), 1u);
    const Bytes comment = b.read(37510, 7, 'E');
    ASSERT_EQ(comment.size(), 264u);
    EXPECT_EQ(comment[8], 'h');
    EXPECT_EQ(comment[9], 'i');
}

TEST(ExifBufferBuilder, VersionAndColourSpaceRules)
{
    qlBaseFullViewProperties portrait = fullView("Orvan Lumo 310", 480, 640);
    qlBaseShootingProperties s = qlUnknownShooting();
    // A known aperture gives the shot array something to hold, so its absence from the ordinary
    // block below comes from the kind of file and not from missing values.
    s.apertureValue = 4.0f;
    {
        PropertyList p;
        p.add<uint8_t>(51, {'0', '2', '1', '0'});
        Block ordinary(&portrait, nullptr, &s, &p, true);
        ASSERT_EQ(ordinary.status, 0);
        EXPECT_EQ(ordinary.version(), "0200");
        EXPECT_TRUE(ordinary.read(4, 3, 'M').empty()) << "no shot array for an ordinary file";
        EXPECT_TRUE(ordinary.read(1, 2, 'I').empty()) << "no interoperability IFD";
        EXPECT_EQ(ordinary.read(7, 2, 'M'), Bytes(32, 0)) << "an empty firmware text";
        Block ex(&portrait, nullptr, &s, &p);
        EXPECT_EQ(ex.version(), "0210");
        EXPECT_FALSE(ex.read(4, 3, 'M').empty());
        EXPECT_EQ(ex.text(1, 'I'), "R98");
    }
    {
        // Colour space 2 of a compact model: chromaticities, gamma, "0230" and the R03 index.
        PropertyList p;
        // The property asks for 0210 on purpose: colour space 2 has to win over it and give 0230.
        p.add<uint8_t>(51, {'0', '2', '1', '0'}).add<uint16_t>(133, {2});
        Block b(&portrait, nullptr, nullptr, &p);
        ASSERT_EQ(b.status, 0);
        EXPECT_EQ(b.version(), "0230");
        // 0xFFFF is Exif's "uncalibrated"; the number 2 itself is kept in maker-note tag 180,
        // checked below.
        EXPECT_EQ(valueAt<uint16_t>(b.read(40961, 3, 'E'), 0), 0xFFFF);
        EXPECT_EQ(b.read(318, 5).size(), 16u);
        EXPECT_EQ(b.read(42240, 5, 'E'), rational(22, 10));
        EXPECT_EQ(b.text(1, 'I'), "R03");
        EXPECT_EQ(valueAt<uint16_t>(b.read(180, 3, 'M'), 0), 2);
    }
    {
        // The SLR family takes its colour space from id 57 and keeps its version.
        qlBaseFullViewProperties slr = fullView("Orvan Veyra 5", 640, 480);
        PropertyList p;
        // The two colour ids disagree so that the result shows which one was used: the 1 of id 57
        // wins over the 2 of id 133, and the requested 0210 stands.
        p.add<uint8_t>(51, {'0', '2', '1', '0'}).add<uint16_t>(133, {2}).add<uint16_t>(57, {1});
        Block b(&slr, nullptr, nullptr, &p);
        EXPECT_EQ(b.version(), "0210");
        EXPECT_EQ(valueAt<uint16_t>(b.read(40961, 3, 'E'), 0), 1);
    }
}

TEST(ExifBufferBuilder, AThumbnailMakesIfd1AndBigEndianBlocksReadBack)
{
    const Bytes thumbnail{0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
    PropertyList p;
    p.add(5, thumbnail).add<uint16_t>(12, {400});
    qlExifBuildOptions options;
    options.byteOrder = 1;
    Block b(options, &p);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(std::memcmp(b.buffer.data + 6, "MM\0\x2A", 4), 0);
    EXPECT_EQ(valueAt<uint16_t>(b.read(34855, 3, 'E'), 0), 400);
    uint32_t offset = 0, length = 0;
    qlExifPropRequest list[] = {qlExifKind(QL_EXIF_NEXT_IFD), qlExifRead(513, 4, 4), qlExifRead(514, 4, 4),
                                qlExifRead(259, 3, 2), qlExifKind(QL_EXIF_END)};
    uint16_t compression = 0;
    list[1].data = &offset;
    list[2].data = &length;
    list[3].data = &compression;
    ASSERT_EQ(qlParseExifProperty(&b.buffer, list), 0);
    EXPECT_EQ(compression, 6);
    ASSERT_EQ(length, thumbnail.size());
    // The offset counts from the TIFF header. Asserting the range first keeps the comparison below
    // from reading past the block.
    ASSERT_LE(offset + length, b.buffer.tiffLength);
    EXPECT_EQ(Bytes(b.buffer.tiff + offset, b.buffer.tiff + offset + length), thumbnail);
}

TEST(ExifBufferBuilder, ABuiltBlockParsesBackToItsValues)
{
    qlBaseFullViewProperties full = fullView("Orvan Lumo 310", 640, 480);
    qlBasePictureProperties picture{};
    picture.shootingTime = localSeconds("2024:05:06 07:08:09");
    picture.fileNumber = 1234567;
    std::strcpy(picture.ownerName, "A. Owner");
    std::strcpy(picture.imageTypeText, "IMG:Lumo JPEG");
    qlBaseShootingProperties shooting = qlUnknownShooting();
    shooting.apertureValue = 5.0f;
    // Property 45 below holds 1/125, whose reciprocal has a base-2 logarithm of about 6.966. An
    // exact 7.0 after the parse must therefore come from this field and not be derived from that
    // property.
    shooting.shutterSpeedValue = 7.0f;
    shooting.exposureBias = -1.0f;
    PropertyList p;
    p.add<uint16_t>(12, {200}).add(45, rational(1, 125)).add(46, rational(56, 10));
    Block b(&full, &picture, &shooting, &p);
    ASSERT_EQ(b.status, 0);

    JpegWriter j;
    // The segment needs the whole block with its six-byte prefix, so the copy runs from data to
    // the end of the TIFF part.
    j.soi().exif(Bytes(b.buffer.data, b.buffer.tiff + b.buffer.tiffLength)).frame(640, 480).scan().eoi();
    ParseRun run;
    parseBytes(j.bytes(), run);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.fullView.view.width, 640);
    EXPECT_EQ(run.fullView.view.height, 480);
    EXPECT_STREQ(run.fullView.view.modelName, "Orvan Lumo 310");
    // Unary plus gives the test macro a copy instead of a reference to the record's field, which a
    // packed struct could not supply.
    EXPECT_EQ(+run.picture.shootingTime, picture.shootingTime);
    EXPECT_EQ(+run.picture.fileNumber, 1234567u);
    EXPECT_STREQ(run.picture.ownerName, "A. Owner");
    EXPECT_STREQ(run.picture.imageTypeText, "IMG:Lumo JPEG");
    EXPECT_FLOAT_EQ(+run.shooting.apertureValue, 5.0f);
    EXPECT_FLOAT_EQ(+run.shooting.shutterSpeedValue, 7.0f);
    EXPECT_FLOAT_EQ(+run.shooting.exposureBias, -1.0f);
    const auto records = run.records();
    ASSERT_NE(findRecord(records, 12), nullptr);
    EXPECT_EQ(valueAt<uint16_t>(*findRecord(records, 12), 0), 200);
    ASSERT_NE(findRecord(records, 45), nullptr);
    EXPECT_EQ(*findRecord(records, 45), rational(1, 125));
    ASSERT_NE(findRecord(records, 46), nullptr);
    EXPECT_EQ(*findRecord(records, 46), rational(56, 10));
}

TEST(ExifBufferBuilder, NoMemoryForTheMakeBlockIsReported)
{
    // With 0 the very first allocation fails. The failure is cleared right after the call, before
    // later allocations in this test or another could meet it.
    qlMemTestFailAfter(0);
    qlExifPropBuffer out{};
    EXPECT_EQ(qlParseCreateExifPropBufferEx(nullptr, nullptr, nullptr, nullptr, &out), 0x04000003);
    qlMemTestClearFailure();
    EXPECT_EQ(out.data, nullptr);
}
