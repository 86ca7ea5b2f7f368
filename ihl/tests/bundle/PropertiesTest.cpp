// Properties of an image: what the application reads, the cache, the record copy, and the
// properties the library computes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "LibraryFolder.h"

namespace {

using ihltest::Double;
using ihltest::LibraryFolder;
using ihltest::ParseAnswer;
using ihltest::Property;

// Drives the library's property calls against scripted doubles of the parse and develop libraries,
// and checks both the records that come back and the calls the doubles saw. A test builds a
// ParseAnswer, open() scripts it into the first line's parse double and makes an image object on a
// six-byte stream, and read() fetches property records from that object. A record is a 16-bit id,
// a 32-bit length and the payload from byte 6 on, so an exact capacity in these tests is 6 plus
// the payload size. Calling open() again within a test replaces the image.
class Properties : public ::testing::Test {
protected:
    LibraryFolder folder{LibraryFolder::Everything()};
    ihltest::Library* ihl = nullptr;
    Double parse, parseB, develop, developB;
    // The image object is made on this stream, so the stream has to outlive it: open() and
    // TearDown() both dispose the handle before the stream goes.
    std::unique_ptr<ihltest::Stream> file;
    // 0 means no image is open. A test that disposes the image itself must set this back to 0, or
    // TearDown() would dispose it a second time.
    uintptr_t handle = 0;

    void SetUp() override
    {
        ASSERT_TRUE(folder.Load());
        ihl = &folder.Ihl();
        ASSERT_EQ(ihl->Start(), 0);
        parse = folder.DoubleOf("dbl_parselib");
        parseB = folder.DoubleOf("dbl_parselibB");
        develop = folder.DoubleOf("dbl_devlibA");
        developB = folder.DoubleOf("dbl_devlibB");
    }
    void TearDown() override
    {
        if (handle != 0)
            ihl->DisposeImageObject(handle);
        ihl->End();
    }

    // An object on a small file whose parse answers as scripted.
    void open(const ParseAnswer& answer)
    {
        if (handle != 0)
            ihl->DisposeImageObject(handle);
        // Scripted before the object is created, so that whichever call parses first already meets
        // this answer.
        answer.ScriptInto(parse);
        file = std::make_unique<ihltest::Stream>(*ihl, std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE1, 0, 8});
        ASSERT_EQ(ihl->CreateImageObject(file->get(), nullptr, &handle), 0);
    }

    // The capacity covers the whole record, header included. Tests pass an exact one where the
    // size limit matters and leave the default where it does not.
    Property read(uint16_t id, uint32_t capacity = 256) { return ihltest::ReadProperty(*ihl, handle, id, capacity); }
    // Counts at the first line's parse double, so a rise between two reads shows that the second
    // one was not answered from the cache.
    uint32_t parses() const { return parse.CallCount("QLParseThumbnailFileStreamEx2"); }
};

// Packed to 26 bytes, six 32-bit values and one 16-bit value, which with the header makes the
// 32-byte record the first test reads. Ordinary alignment would pad it to 28.
struct FocalPlane {
    uint32_t focalNumerator, focalDenominator, xNumerator, xDenominator, yNumerator, yDenominator;
    int16_t unit;
} __attribute__((packed));

// A camera JPEG holding values for the properties the first test reads. The entries of stream 2
// are the file's own properties by id, while the shooting time is a field of the answer itself.
ParseAnswer cameraJpeg()
{
    ParseAnswer answer = ParseAnswer::Camera(IHL_KIND_CAMERA_JPEG, 2048, 1536, "Orvan Lumo 310");
    answer.picture.shootingTime = 1218246702;
    const uint8_t stitch[12] = {0, 0, 0x02, 0x01};
    const std::array<uint16_t, 4> focal = {0, 72, 1, 1};
    const FocalPlane plane = {72, 10, 25600, 9, 25600, 9, 3};
    const std::array<uint8_t, 6> rotation = {90, 0, 0, 0, 0, 0};
    answer.streams[2].Add(3, stitch).Add(4, focal).Add(8, plane).Add(7, rotation);
    return answer;
}

}  // namespace

TEST_F(Properties, TheSixTheApplicationReads)
{
    open(cameraJpeg());
    uint32_t size = 0;
    // Without a record buffer the call only tells the size needed: 6 header bytes plus a fixed 32
    // for the name, although this name has just 14 characters.
    ASSERT_EQ(ihl->GetProperty(handle, IHL_PROP_MODEL_NAME, &size, nullptr), 0);
    EXPECT_EQ(size, 38u);

    const Property name = read(IHL_PROP_MODEL_NAME, 38);
    ASSERT_EQ(name.status, 0);
    EXPECT_EQ(name.Id(), IHL_PROP_MODEL_NAME);
    EXPECT_STREQ(reinterpret_cast<const char*>(&name.bytes[6]), "Orvan Lumo 310");

    const Property stitch = read(IHL_PROP_STITCH_POSITION, 18);
    ASSERT_EQ(stitch.status, 0);
    // Record bytes 8 and 9 are payload bytes 2 and 3, scripted as 0x02 and 0x01, so little-endian
    // order gives 0x0102.
    EXPECT_EQ(stitch.bytes[8] | stitch.bytes[9] << 8, 0x0102);
    EXPECT_EQ(read(IHL_PROP_ROTATION, 12).U32(0), 90u);
    EXPECT_EQ(read(IHL_PROP_FOCAL_LENGTH, 14).U16(2), 72);
    const Property plane = read(IHL_PROP_FOCAL_PLANE, 32);
    // Payload offsets follow FocalPlane: 0 is the focal numerator, 8 the x numerator, and 24 the
    // unit after six 32-bit values.
    EXPECT_EQ(plane.U32(0), 72u);
    EXPECT_EQ(plane.U32(8), 25600u);
    EXPECT_EQ(plane.U16(24), 3);

    const Property time = read(IHL_PROP_SHOOTING_TIME, 10);
    ASSERT_EQ(time.status, 0);
    EXPECT_EQ(time.size, 10u);
    EXPECT_EQ(time.U32(0), 1218246702u);
}

TEST_F(Properties, CachedValuesNeedNoSecondParseUntilRefreshed)
{
    open(cameraJpeg());
    ASSERT_EQ(read(IHL_PROP_MODEL_NAME).status, 0);
    EXPECT_EQ(parses(), 1u);
    // The first read left these values in the cache, so reading them in turn must not raise the
    // parse count.
    for (int cached : {IHL_PROP_MODEL_NAME, IHL_PROP_IMAGE_KIND, IHL_PROP_IMAGE_SIZE, IHL_PROP_SHOOTING_TIME,
                       IHL_PROP_ROTATION, IHL_PROP_MODEL_ID})
        EXPECT_EQ(read(uint16_t(cached)).status, 0) << std::hex << cached;
    EXPECT_EQ(parses(), 1u);
    EXPECT_EQ(read(IHL_PROP_STITCH_POSITION).status, 0);
    EXPECT_EQ(parses(), 2u) << "a file property is read from a parse";

    // Refreshing drops the cached values without parsing; the next read of even a cached property
    // does the third parse.
    EXPECT_EQ(ihl->RefreshPropertyCash(handle), 0);
    EXPECT_EQ(read(IHL_PROP_MODEL_NAME).status, 0);
    EXPECT_EQ(parses(), 3u);
    EXPECT_EQ(ihl->RefreshPropertyCash(0), IHL_ERR_NULL_OBJECT);
}

TEST_F(Properties, RecordCopyAndArguments)
{
    open(cameraJpeg());
    uint32_t size = 0;
    uint8_t record[38];
    EXPECT_EQ(ihl->GetProperty(handle, IHL_PROP_MODEL_NAME, nullptr, record), IHL_ERR_NULL_POINTER);
    // The size is still 0 here and acts as the capacity once a record buffer is given, unlike in
    // the size query with a null buffer.
    EXPECT_EQ(ihl->GetProperty(handle, IHL_PROP_MODEL_NAME, &size, record), IHL_ERR_BAD_ARGUMENT) << "capacity 0";
    EXPECT_EQ(ihl->GetProperty(0, IHL_PROP_MODEL_NAME, &size, record), IHL_ERR_NULL_OBJECT);

    // A model name is cut to fit rather than refused: a capacity of 10 leaves 4 bytes after the
    // header, hence "Orva" with status 0.
    const Property cut = read(IHL_PROP_MODEL_NAME, 10);
    ASSERT_EQ(cut.status, 0);
    EXPECT_EQ(cut.size, 10u);
    EXPECT_EQ(std::memcmp(&cut.bytes[6], "Orva", 4), 0);
    EXPECT_EQ(read(999).status, IHL_ERR_NOT_FOUND);
}

TEST_F(Properties, RecordFieldsKeepTheirIdsAndWidths)
{
    ParseAnswer answer = cameraJpeg();
    answer.movie.view.width = 320;
    answer.movie.view.height = 240;
    answer.movie.movieInfo2 = 77;
    // Zero width and height stand for a file that gives no thumbnail size, which must read as 160
    // by 120 below.
    answer.view.width = 0;
    answer.view.height = 0;
    answer.shooting.settingsMode = 1;
    open(answer);
    const Property movieSize = read(0x8025);
    EXPECT_EQ(movieSize.Id(), 0x8025);
    EXPECT_EQ(movieSize.U32(0), 320u);
    EXPECT_EQ(movieSize.U32(4), 240u);
    EXPECT_EQ(read(0x8031).U16(0), 77);
    const Property mode = read(0x8020);
    EXPECT_EQ(mode.bytes.size(), 8u) << "an 8-bit field widened to 16 bits";
    EXPECT_EQ(mode.U16(0), 1);
    const Property thumbnail = read(IHL_PROP_THUMBNAIL_SIZE);
    EXPECT_EQ(thumbnail.U32(0), 160u) << "no thumbnail size reads as the standard one";
    EXPECT_EQ(thumbnail.U32(4), 120u);
}

TEST_F(Properties, ThumbnailAreaFromTheImageProportions)
{
    // The area is two inclusive ranges, the first across the width and the second down the height.
    // For 3000 by 2000, rows 8 to 111 leave 8 rows free above and 8 below in a 120-row thumbnail;
    // an upright image swaps the two ranges.
    struct Case {
        uint16_t width, height;
        std::array<uint16_t, 4> area;
    } cases[] = {
        {4000, 3000, {0, 159, 0, 119}},
        {3000, 4000, {0, 119, 0, 159}},
        {3000, 2000, {0, 159, 8, 111}},
        {2000, 3000, {8, 111, 0, 159}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        open(ParseAnswer::Camera(IHL_KIND_CAMERA_JPEG, c.width, c.height, "Canon EOS 20D"));
        const Property area = read(IHL_PROP_THUMBNAIL_AREA, 14);
        ASSERT_EQ(area.status, 0);
        EXPECT_EQ(area.Id(), IHL_PROP_THUMBNAIL_AREA);
        EXPECT_EQ((std::array<uint16_t, 4>{area.U16(0), area.U16(2), area.U16(4), area.U16(6)}), c.area);
    }
    // Still the last image of the loop. The record needs 6 + 8 = 14 bytes, and one byte less is
    // refused, not cut as a model name would be.
    EXPECT_EQ(read(IHL_PROP_THUMBNAIL_AREA, 13).status, IHL_ERR_RECORD_TOO_SMALL);

    // The file's own area, turned for an upright image.
    ParseAnswer stored = ParseAnswer::Camera(IHL_KIND_CAMERA_JPEG, 4000, 3000, "Orvan Lumo 310");
    // Id 59 is the stored area. With 270 under id 131 its ranges trade places, so 1, 2, 3, 4 comes
    // back as 3, 4, 1, 2.
    stored.streams[2].Add(59, std::array<uint16_t, 4>{1, 2, 3, 4}).Add(131, uint32_t{270});
    open(stored);
    const Property area = read(IHL_PROP_THUMBNAIL_AREA, 14);
    EXPECT_EQ((std::array<uint16_t, 4>{area.U16(0), area.U16(2), area.U16(4), area.U16(6)}),
              (std::array<uint16_t, 4>{3, 4, 1, 2}));
}

TEST_F(Properties, FocalLengthData)
{
    ParseAnswer both = ParseAnswer::Camera(2, 640, 480, "Orvan Lumo 310");
    // The third number of entry 20 scales the result: the length becomes 58 * 10 = 580 and the
    // last value 32 * 10 = 320, while 360 and 240 are multiplied by 32 to give 11520 and 7680.
    both.streams[2].Add(4, std::array<uint16_t, 4>{0, 58, 0, 0}).Add(20, std::array<uint16_t, 3>{360, 240, 10});
    open(both);
    const Property focal = read(IHL_PROP_FOCAL_DATA, 22);
    ASSERT_EQ(focal.status, 0);
    EXPECT_EQ((std::array<uint32_t, 4>{focal.U32(0), focal.U32(4), focal.U32(8), focal.U32(12)}),
              (std::array<uint32_t, 4>{580, 360 * 32, 240 * 32, 320}));
    EXPECT_EQ(read(IHL_PROP_FOCAL_DATA, 21).status, IHL_ERR_RECORD_TOO_SMALL);

    // Without entry 20 the scale is 1, so the length stays 58, the last value stays 32, and the
    // two middle values are 0.
    ParseAnswer lengthOnly = ParseAnswer::Camera(2, 640, 480, "Orvan Lumo 310");
    lengthOnly.streams[2].Add(4, std::array<uint16_t, 4>{0, 58, 0, 0});
    open(lengthOnly);
    const Property older = read(IHL_PROP_FOCAL_DATA, 22);
    EXPECT_EQ((std::array<uint32_t, 4>{older.U32(0), older.U32(4), older.U32(8), older.U32(12)}),
              (std::array<uint32_t, 4>{58, 0, 0, 32}));

    // With neither entry there is nothing to compute from, and the read reports not found instead
    // of a record of zeros.
    open(ParseAnswer::Camera(2, 640, 480, "Orvan Lumo 310"));
    EXPECT_EQ(read(IHL_PROP_FOCAL_DATA, 22).status, IHL_ERR_NOT_FOUND);
}

TEST_F(Properties, IsoSpeedFromEitherRecord)
{
    // Codes 16 and 20 give 50 and 800, which is four doublings for four steps. From 0x4000 up the
    // low bits are the speed itself, so 0x4064 gives 0x64 = 100, yet 0x4000 and 0x7FFF fail. Code
    // 15 succeeds with 0xFFFF, whereas 2 fails.
    struct Case {
        uint16_t code;
        int32_t status;
        uint16_t speed;
    } cases[] = {
        {16, 0, 50}, {20, 0, 800}, {15, 0, 0xFFFF}, {0x4064, 0, 100}, {0x4000, 80, 0}, {0x7FFF, 80, 0}, {2, 80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ParseAnswer answer = ParseAnswer::Camera(2, 640, 480, "Orvan Lumo 310");
        std::array<uint16_t, 9> shot{};
        // The speed code is the eighth of the nine words stored under id 10.
        shot[7] = c.code;
        answer.streams[2].Add(10, shot);
        open(answer);
        const Property iso = read(IHL_PROP_ISO_SPEED);
        EXPECT_EQ(iso.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(iso.U16(0), c.speed);
        }
    }
    ParseAnswer direct = ParseAnswer::Camera(2, 640, 480, "Orvan Lumo 310");
    // Entry 12 of stream 0 holds the speed directly, so 400 comes back without any conversion.
    direct.streams[0].Add(12, uint16_t{400});
    open(direct);
    EXPECT_EQ(read(IHL_PROP_ISO_SPEED).U16(0), 400);
}

TEST_F(Properties, PreviewSizeFromTheFileTheSecondLineOrTheModel)
{
    open(ParseAnswer::Camera(2, 640, 480, "Orvan Lumo 310"));
    Property preview = read(IHL_PROP_PREVIEW_SIZE);
    ASSERT_EQ(preview.status, 0);
    EXPECT_EQ(preview.U32(0), 640u);
    EXPECT_EQ(preview.U32(4), 480u);

    // The size is scripted into the second line's double, and the 288 read below shows that the
    // answer came from there, not from the image's 640 by 480.
    parseB.SetValue("lcdWidth", 288);
    parseB.SetValue("lcdHeight", 192);
    open(ParseAnswer::Camera(2, 640, 480, "Canon EOS 20D"));
    preview = read(IHL_PROP_PREVIEW_SIZE);
    EXPECT_EQ(preview.U32(0), 288u);
    // The height is still 192, so a zero width alone is enough for the size to count as absent.
    parseB.SetValue("lcdWidth", 0);
    open(ParseAnswer::Camera(2, 640, 480, "Canon EOS 20D"));
    EXPECT_EQ(read(IHL_PROP_PREVIEW_SIZE).status, IHL_ERR_NOT_FOUND);
}

TEST_F(Properties, PropertyBlockRefusesARecordTooSmallForItsHeader)
{
    open(cameraJpeg());
    parse.SetBytes("propertyBlock", {0xFF, 0xE1, 0x00, 0x04, 'E', 'x'});
    uint32_t size = 0;
    ASSERT_EQ(ihl->GetProperty(handle, IHL_PROP_PROPERTY_BLOCK, &size, nullptr), 0);
    EXPECT_EQ(size, 12u);
    // Both capacities are below the 6 header bytes, so not even the id and length would fit.
    for (uint32_t capacity : {1u, 5u})
        EXPECT_EQ(read(IHL_PROP_PROPERTY_BLOCK, capacity).status, IHL_ERR_RECORD_TOO_SMALL) << capacity;

    // A whole record as bytes: id 133, length 2, value 2. It is aligned because it is passed on
    // through a pointer to the record type.
    alignas(4) const uint8_t steerRecord[8] = {133, 0, 2, 0, 0, 0, 2, 0};
    const auto* steer = reinterpret_cast<const qlRuntimeTypeProperty*>(steerRecord);
    ASSERT_EQ(ihl->SetProperty(handle, 1, steer), 0);
    // Room for the header and 3 of the 6 block bytes: the copy is cut, but the length still says
    // 6, so a caller can tell that bytes are left over.
    const Property block = read(IHL_PROP_PROPERTY_BLOCK, 9);
    ASSERT_EQ(block.status, 0);
    uint32_t length = 0;
    std::memcpy(&length, &block.bytes[2], 4);
    EXPECT_EQ(length, 6u) << "the header tells the whole block";
    EXPECT_EQ(std::memcmp(&block.bytes[6], "\xFF\xE1\x00", 3), 0);
    EXPECT_EQ(parse.Arguments("qlParseCreatePropertyBlock").at(1), 2u) << "the steer value goes with the call";
}

TEST_F(Properties, OnlyTheSteerValueMayBeSet)
{
    open(cameraJpeg());
    auto record = [](uint16_t id, uint16_t value) {
        std::array<uint8_t, 8> bytes{};
        const uint32_t length = 2;
        std::memcpy(&bytes[0], &id, 2);
        std::memcpy(&bytes[2], &length, 4);
        std::memcpy(&bytes[6], &value, 2);
        return bytes;
    };
    auto set = [&](uint32_t mode, uint16_t id, uint16_t value) {
        // Kept in a local variable so that the bytes live until SetProperty() returns.
        const auto bytes = record(id, value);
        return ihl->SetProperty(handle, mode, reinterpret_cast<const qlRuntimeTypeProperty*>(bytes.data()));
    };
    EXPECT_EQ(set(1, 133, 1), 0);
    EXPECT_EQ(set(1, 133, 0xFFFF), 0);
    // 1 and 0xFFFF are taken, as is 2 in the property block test, but 3 is out of range. A wrong
    // value is a bad argument, while a wrong id is not supported.
    EXPECT_EQ(set(1, 133, 3), IHL_ERR_BAD_ARGUMENT);
    EXPECT_EQ(set(1, 134, 1), IHL_ERR_NOT_SUPPORTED);
    EXPECT_EQ(set(0, 133, 1), IHL_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ihl->SetProperty(handle, 1, nullptr), IHL_ERR_BAD_ARGUMENT);
    // Both arguments are null here, and the answer names the object: the handle is checked before
    // the record.
    EXPECT_EQ(ihl->SetProperty(0, 1, nullptr), IHL_ERR_NULL_OBJECT);
}

TEST_F(Properties, AModifiedRotationIsWrittenAndSurvivesLaterParses)
{
    open(cameraJpeg());
    ASSERT_EQ(read(IHL_PROP_ROTATION, 12).U32(0), 90u);
    // Id 7 with a 6-byte payload: the degrees fill the first four bytes and the last two stay 0.
    std::array<uint8_t, 12> rotation{};
    const uint16_t id = 7;
    const uint32_t length = 6, degrees = 180;
    std::memcpy(&rotation[0], &id, 2);
    std::memcpy(&rotation[2], &length, 4);
    std::memcpy(&rotation[6], &degrees, 4);
    const auto* record = reinterpret_cast<const qlRuntimeTypeProperty*>(rotation.data());
    ASSERT_EQ(ihl->ModifyProperty(handle, 1, record), 0);
    EXPECT_EQ(parse.CallCount("QLParseReplaceProperties2"), 1u);
    // The new value goes to the image's own stream, argument 0, under the property's id, argument
    // 5.
    EXPECT_EQ(parse.Arguments("QLParseReplaceProperties2").at(0), reinterpret_cast<uintptr_t>(file->get()));
    EXPECT_EQ(parse.Arguments("QLParseReplaceProperties2").at(5), 7u);

    // The stitch position is not cached, so this read parses again. The double still answers with
    // the file's 90 degrees, and the modified 180 must win over it.
    EXPECT_EQ(read(IHL_PROP_STITCH_POSITION).status, 0);
    EXPECT_EQ(read(IHL_PROP_ROTATION, 12).U32(0), 180u);

    // The two bytes are the little-endian id 0x8001; the rest of the record is zero, since the id
    // alone decides the refusal.
    std::array<uint8_t, 8> modelName{0x01, 0x80};
    EXPECT_EQ(ihl->ModifyProperty(handle, 1, reinterpret_cast<const qlRuntimeTypeProperty*>(modelName.data())),
              IHL_ERR_NOT_SUPPORTED);
    EXPECT_EQ(ihl->ModifyProperty(handle, 1, nullptr), IHL_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ihl->ModifyProperty(handle, 0, record), IHL_ERR_BAD_ARGUMENT);
}

TEST_F(Properties, ParametersChangedAsTheDevelopLibraryCompares)
{
    // Two of the compare codes mean that the parameters differ and turn into status 0 with a value
    // of 1. Another code, such as 0x05000003, is a failure and is passed on unchanged.
    struct Case {
        int32_t compare;
        int32_t status;
        uint16_t changed;
    } cases[] = {{0, 0, 0}, {0x05000051, 0, 1}, {0x05000062, 0, 1}, {0x05000003, 0x05000003, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compare);
        develop.SetStatus("QLDevelopCompareParamValues", c.compare);
        open(ParseAnswer::Camera(IHL_KIND_RAW, 3000, 2000, "Orvan Lumo 310"));
        // This read has to come first. It finds no value, but it leaves a RAW object behind, and
        // without one the next read would answer 0 whatever the comparison says.
        ASSERT_EQ(read(0x8038, 8).status, IHL_ERR_NOT_FOUND) << "makes the RAW object";
        const Property changed = read(IHL_PROP_PARAMETERS_CHANGED);
        EXPECT_EQ(changed.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(changed.U16(0), c.changed);
        }
    }
    // Without a RAW object nothing was changed.
    develop.SetStatus("QLDevelopCompareParamValues", 0x05000051);
    open(cameraJpeg());
    EXPECT_EQ(read(IHL_PROP_PARAMETERS_CHANGED).U16(0), 0);
}

TEST_F(Properties, DevelopChoiceAndRelabelledFileValues)
{
    // Ids 261 and 258 are the file's own values, used once the develop library has no choice to
    // offer.
    ParseAnswer raw = ParseAnswer::Camera(IHL_KIND_RAW, 3000, 2000, "Orvan Lumo 310");
    raw.streams[2].Add(261, uint16_t{2}).Add(258, uint16_t{5});
    develop.SetValue("param:4108", 2);
    open(raw);
    Property choice = read(0x8038, 8);
    ASSERT_EQ(choice.status, 0);
    EXPECT_EQ(choice.U16(0), 2);
    EXPECT_EQ(read(0x8038, 7).status, IHL_ERR_RECORD_TOO_SMALL);

    // Clears the earlier choice, so that what is read next cannot come from parameter 4108.
    develop.Reset();
    develop.SetValue("param:4113", 3);
    open(raw);
    // Parameter 4113 is not handed through as it is: the scripted 3 reads as 1.
    EXPECT_EQ(read(0x8039, 8).U16(0), 1);

    develop.Reset();
    // No develop parameter is scripted now, so the reads fall back on the file: 0x8038 takes 261,
    // 0x8041 takes 258, and 0x8040 takes 261 because 257 is absent.
    open(raw);
    choice = read(0x8038, 8);
    EXPECT_EQ(choice.Id(), 0x8038) << "the file's colour space under the asked id";
    EXPECT_EQ(choice.U16(0), 2);
    const Property fileValue = read(0x8041);
    EXPECT_EQ(fileValue.Id(), 0x8041);
    EXPECT_EQ(fileValue.U16(0), 5);
    EXPECT_EQ(read(0x8040).U16(0), 2) << "no 257: the colour space stands in";
    EXPECT_EQ(read(262).status, IHL_ERR_NOT_FOUND) << "never for RAW images";
}

TEST_F(Properties, SecondLineRawObjectForImagesTheSecondLineDevelops)
{
    ParseAnswer answer = cameraJpeg();
    // This entry alone makes the difference: the same JPEG without it, opened at the end of the
    // test, reads 0.
    answer.streams[2].Add(265, uint16_t{1});
    open(answer);
    const Property raw = read(IHL_PROP_SECOND_LINE_RAW);
    ASSERT_EQ(raw.status, 0);
    EXPECT_EQ(raw.U16(0), 1);
    EXPECT_EQ(developB.CallCount("QLDevelopCreateRAWObject"), 1u);
    EXPECT_EQ(read(IHL_PROP_SECOND_LINE_RAW).U16(0), 1);
    EXPECT_EQ(developB.CallCount("QLDevelopCreateRAWObject"), 1u) << "the RAW object is made once";
    // Disposed here rather than in TearDown(), because the dispose counts are checked within the
    // test.
    ihl->DisposeImageObject(handle);
    handle = 0;
    EXPECT_EQ(developB.CallCount("QLDevelopDisposeRAWObject"), 1u) << "by the library that made it";
    EXPECT_EQ(develop.CallCount("QLDevelopDisposeRAWObject"), 0u);

    open(cameraJpeg());
    EXPECT_EQ(read(IHL_PROP_SECOND_LINE_RAW).U16(0), 0);
    EXPECT_EQ(read(265).U16(0), 0) << "a file without 265 reads 0";
}
