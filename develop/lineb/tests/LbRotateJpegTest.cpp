// JPEG rotation: the property rewrites of a turn, a plain JPEG turned by the codec alone, and a
// DCF file turned with its thumbnail, each main image equal to jpegtran's on its pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "ByteWriter.h"
#include "JpegWriter.h"
#include "LbJpegRotation.h"
#include "LbPlugInFolder.h"
#include "LbToolCheck.h"
#include "ihlStreams.h"
#include "streams/qlStreams.h"

using lbtest::MemStream;
using lbtest::PlugInFolder;
using qltest::Bytes;
using qltest::ByteWriter;

namespace {

// One started library serves every test here that needs the exported functions. The property tests
// call the rotation code directly and do not use it.
PlugInFolder& Folder()
{
    return lbtest::ParseAndCodecFolder();
}

// Splits a run of records into the null-terminated pointer list that the rotation takes. The list
// points into the struct's own copy of the bytes, so an object must not be copied. Its 16 slots
// leave room for an appended record and the null after it.
struct Properties {
    Bytes run;
    std::vector<qlRuntimeTypeProperty*> list;
    uint32_t count = 0;
    explicit Properties(const Bytes& bytes) : run(bytes), list(16, nullptr)
    {
        size_t at = 0;
        while (at + 6 <= run.size()) {
            list[count++] = reinterpret_cast<qlRuntimeTypeProperty*>(run.data() + at);
            // A record is 6 bytes of id and length plus its data, so a record with 4 data bytes
            // moves the position on by 10.
            at += 6 + qltest::readU32(run, at + 2, qltest::Endian::Little);
        }
    }
    qlRuntimeTypeProperty* Find(uint16_t id) const
    {
        for (uint32_t i = 0; i < count; ++i)
            if (list[i] != nullptr && list[i]->id == id)
                return list[i];
        return nullptr;
    }
};

// Builds one record for each id that a turn rewrites, with different numbers in each pair, so that
// a swap that did not happen shows.
Bytes OrientationRecords(uint32_t angle)
{
    ByteWriter w;
    w.u16(7).u32(4).u32(0xFFFFFFFF);
    w.u16(131).u32(4).u32(angle);
    w.u16(135).u32(8).u16(1).u16(2).u16(640).u16(480);
    // Property 3: swapped word, signed bytes (low -3, high 5), two values, flags.
    w.u16(3).u32(12).u16(0x1234).u8(uint8_t(-3)).u8(5).u16(0).u16(10).u16(20).u16(0x8001);
    w.u16(4).u32(8).u32(0).u16(30).u16(40);
    // After 8 zero bytes come two groups of four words, at offsets 8 and 16. A quarter turn
    // exchanges the groups.
    w.u16(8).u32(24).zeros(8).u16(1).u16(2).u16(3).u16(4).u16(5).u16(6).u16(7).u16(8);
    return w.take();
}

int16_t S16(const qlRuntimeTypeProperty* p, uint32_t at)
{
    int16_t v;
    // Copied out because record data has no guaranteed alignment.
    std::memcpy(&v, p->data + at, 2);
    return v;
}

TEST(LbRotateProperties, QuarterTurnRewritesEveryOrientationField)
{
    Properties props(OrientationRecords(300));
    qlBaseFullViewProperties d{};
    d.view.width = 640, d.view.height = 480, d.view.aspectRatio = 2.0f, d.view.xResolution = 72,
    d.view.yResolution = 96;
    d.storedWidth = 640, d.storedHeight = 480;
    ASSERT_EQ(devlibb::qlRotateProperties(&d, &props.count, props.list.data(), 1, nullptr), 0);
    EXPECT_EQ(S16(props.Find(7), 0), 0);
    // 300 + 90 = 390, which wraps to 30.
    EXPECT_EQ(S16(props.Find(131), 0), 30);
    // Offset 4 is the third word, the width: 640 x 480 becomes 480 x 640.
    EXPECT_EQ(S16(props.Find(135), 4), 480);
    const qlRuntimeTypeProperty* p3 = props.Find(3);
    // The first word comes back with its two bytes exchanged.
    EXPECT_EQ(uint16_t(S16(p3, 0)), 0x3412);
    // A turn by 1 moves the low byte unchanged into the high place and the high byte negated into
    // the low place, so low -3, high 5 becomes high -3, low -5.
    EXPECT_EQ(int8_t(p3->data[3]), -3);
    EXPECT_EQ(int8_t(p3->data[2]), -5);
    EXPECT_EQ(S16(p3, 6), 20);
    // Flags 0x8001 hold position code 1 with the top bit set. The code becomes 2 and the top bit
    // is cleared.
    EXPECT_EQ(S16(p3, 10), 0x0002);
    EXPECT_EQ(S16(props.Find(4), 4), 40);
    EXPECT_EQ(S16(props.Find(8), 8), 5);
    EXPECT_EQ(S16(props.Find(8), 16), 1);
    EXPECT_EQ(d.view.width, 480);
    // The resolutions change places with the sides, and the aspect ratio becomes its reciprocal, 1
    // / 2.0 = 0.5.
    EXPECT_EQ(d.view.xResolution, 96);
    EXPECT_FLOAT_EQ(d.view.aspectRatio, 0.5f);
    EXPECT_EQ(d.storedHeight, 640);

    // Needs a fresh run, because the first turn rewrote its records in place.
    Properties three(OrientationRecords(0));
    ASSERT_EQ(devlibb::qlRotateProperties(&d, &three.count, three.list.data(), 3, nullptr), 0);
    // A turn by 3 negates the other byte: high becomes 3, from low -3, and low becomes the old
    // high 5.
    EXPECT_EQ(int8_t(three.Find(3)->data[3]), 3);
    EXPECT_EQ(int8_t(three.Find(3)->data[2]), 5);
    EXPECT_EQ(S16(three.Find(3), 10), 0x0003);
}

TEST(LbRotateProperties, HalfTurnKeepsSizesAndAMissingAngleIsAppended)
{
    Properties props(OrientationRecords(270));
    qlBaseFullViewProperties d{};
    d.view.width = 640, d.view.height = 480;
    ASSERT_EQ(devlibb::qlRotateProperties(&d, &props.count, props.list.data(), 2, nullptr), 0);
    // 270 + 180 = 450, which wraps to 90. Sizes and flags stay as they were, since a half turn
    // exchanges no sides.
    EXPECT_EQ(S16(props.Find(131), 0), 90);
    EXPECT_EQ(S16(props.Find(135), 4), 640);
    EXPECT_EQ(S16(props.Find(3), 10), int16_t(0x8001));
    EXPECT_EQ(d.view.width, 640);

    ByteWriter w;
    w.u16(3).u32(4).u32(0x01020304);  // too short for a turn's fields: left alone
    Properties bare(w.take());
    qllStream* spare = qlCreateGrowMemStream(64, 1, nullptr, nullptr);
    qllStatus s = 0;
    // The spare stream has to be open for writing here, because the list has no angle record and
    // the call must write one.
    spare->open(spare->context, QLL_OPEN_WRITE, &s);
    ASSERT_EQ(devlibb::qlRotateProperties(&d, &bare.count, bare.list.data(), 1, spare), 0);
    ASSERT_EQ(bare.count, 2u);
    // The entry after the appended record must stay null, so that a walk to the null still ends
    // there.
    EXPECT_EQ(bare.list[2], nullptr);
    EXPECT_EQ(bare.list[1]->id, 131);
    const uint32_t length = bare.list[1]->length;
    EXPECT_EQ(length, 4u);
    // A missing angle counts as 0, so one quarter turn gives 90.
    EXPECT_EQ(S16(bare.list[1], 0), 90);
    // Offset 6 is the data of the short property 3, past its id and length, and it is unchanged.
    EXPECT_EQ(qltest::readU32(bare.run, 6, qltest::Endian::Little), 0x01020304u);
    // Disposed last, because the appended record was written through this stream and is read
    // above.
    qlDisposeMemStream(spare, 1);
}

// The image handling library hands its own memory stream as the spare: the appended angle is a
// real record in the list, whatever stream it was written to.
TEST(LbRotateProperties, AnAngleAppendedThroughAnotherLibrarysStreamIsARecord)
{
    ByteWriter w;
    w.u16(7).u32(4).u32(1);
    Properties props(w.take());
    qlBaseFullViewProperties d{};
    // Unlike the stream in the test before, this one is handed over without being opened here.
    qllStream* spare = ihl_CreateMemStream(0x80000, 0x80000, QLL_PROGRESS_NONE, nullptr, 0, nullptr);
    ASSERT_NE(spare, nullptr);
    ASSERT_EQ(devlibb::qlRotateProperties(&d, &props.count, props.list.data(), 3, spare), 0);
    ASSERT_EQ(props.count, 2u);
    ASSERT_NE(props.list[1], nullptr);
    EXPECT_EQ(props.list[1]->id, 131);
    // No angle was present and the turn is 3, so 0 + 270 is stored.
    EXPECT_EQ(S16(props.list[1], 0), 270);
    EXPECT_EQ(props.list[2], nullptr);
    EXPECT_EQ(props.Find(131), props.list[1]);
    ihl_DisposeMemStream(spare, 1);
}

// Property 3's flags after a quarter turn: the position code maps by the turn's table, code 4
// stays, other codes become 0, and 0x4000 is set only when neither top bit was.
TEST(LbRotateProperties, PositionCodesFollowTheTableOfEachQuarterTurn)
{
    // The flags before the turn and the results expected for turns by 1 and by 3.
    struct Case {
        uint16_t flags;
        uint16_t turned1;
        uint16_t turned3;
    };
    // For example, 0x8002 turned by 1 maps code 2 to 0. Its top bit was set, so 0x4000 is not
    // added and the result is 0x0000, whereas plain 0x0002 gives 0x4000. In 0x00F1 only the low
    // code 1 counts, and the bits of 0xF0 are dropped.
    const Case cases[] = {
        {0x0000, 0x4003, 0x4002}, {0x0001, 0x4002, 0x4003}, {0x0002, 0x4000, 0x4001},
        {0x0003, 0x4001, 0x4000}, {0x0004, 0x4004, 0x4004}, {0x0005, 0x4000, 0x4000},
        {0x8002, 0x0000, 0x0001}, {0x4003, 0x0001, 0x0000}, {0x00F1, 0x4002, 0x4003},
    };
    for (const Case& c : cases) {
        for (int16_t r : {1, 3}) {
            ByteWriter w;
            // With an angle record present nothing has to be appended, so the spare stream can be
            // null.
            w.u16(131).u32(4).u32(0);
            w.u16(3).u32(12).u16(0).u16(0).u16(0).u16(0).u16(0).u16(c.flags);
            Properties props(w.take());
            qlBaseFullViewProperties d{};
            ASSERT_EQ(devlibb::qlRotateProperties(&d, &props.count, props.list.data(), r, nullptr), 0);
            EXPECT_EQ(uint16_t(S16(props.Find(3), 10)), r == 1 ? c.turned1 : c.turned3)
                << std::hex << c.flags << " turned " << r;
        }
    }
}

using RotateFn = int32_t (*)(qllStream*, int16_t, qllStream*);

TEST(LbRotateJpeg, APlainJpegIsTurnedByTheCodecLikeJpegtran)
{
    // Both sides are multiples of 16, so no JPEG block is cut at an edge and a lossless turn can
    // keep every pixel.
    const Bytes jpeg = qltest::encodeJpeg(64, 48);
    for (int16_t r : {int16_t(1), int16_t(2), int16_t(3)}) {
        MemStream source(jpeg);
        MemStream out;
        ASSERT_EQ(Folder().Function<RotateFn>("QLDevelopRotateJPEG")(source.get(), r, out.get()), 0);
        // The rotation takes quarter turns and the comparison takes degrees, hence 90 * r.
        EXPECT_TRUE(lbtest::SamePixelsAsJpegtran(jpeg, out.Bytes(), 90 * r)) << r;
    }
}

using DcfFn = int32_t (*)(uint32_t, qllStream*, qllStream*, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          qlBaseFullViewProperties*, qlBasePictureProperties*, qlBaseShootingProperties*,
                          qlRuntimeTypeProperty**, qllStream*, int16_t);

TEST(LbRotateJpeg, ADcfFileTurnsWithItsThumbnail)
{
    // A DCF file made by the library from a JPEG and a 160 x 120 thumbnail.
    const Bytes main = qltest::encodeJpeg(64, 48, 3, false);
    MemStream pixels(main);
    MemStream thumbnail(qltest::encodeJpeg(160, 120));
    MemStream dcf;
    qlBaseFullViewProperties d{};
    d.view = {{}, 2, 8, 24, 1, 64, 48, 1.0f, 72, 72};
    // The properties must describe the JPEG handed in, 64 x 48. The Exif check further down
    // depends on these sizes being written to the file.
    d.storedWidth = 64, d.storedHeight = 48, d.rawLayout = 2;
    ASSERT_EQ(Folder().Function<DcfFn>("QLDevelopConvertToDCFeX2")(0, pixels.get(), thumbnail.get(), 2, 0, 0, 0, 0, &d,
                                                                   nullptr, nullptr, nullptr, dcf.get(), 0),
              0);
    const Bytes file = dcf.Bytes();
    MemStream source(file);
    MemStream out;
    ASSERT_EQ(Folder().Function<RotateFn>("QLDevelopRotateJPEG")(source.get(), 1, out.get()), 0);
    const Bytes turned = out.Bytes();
    // Compares the main image only. The tool calls below cover the header fields and the
    // thumbnail.
    EXPECT_TRUE(lbtest::SamePixelsAsJpegtran(file, turned, 90));
    const std::string seen =
        lbtest::ToolOutput("exiftool -s -s -s -ImageWidth -ImageHeight -ExifImageWidth", turned, ".jpg");
    // One value per line: the image is now 48 x 64, and ExifImageWidth must have been rewritten to
    // match.
    EXPECT_EQ(seen, "48\n64\n48\n");
    // Extracts the embedded thumbnail as raw JPEG bytes, so that its own size can be measured.
    const std::string thumb = lbtest::ToolOutput("exiftool -b -ThumbnailImage", turned, ".jpg");
    // Turned losslessly, the thumbnail loses the partial block column a 4:2:0 JPEG of 120 rows has.
    const std::string size = lbtest::ToolOutput("identify -format '%wx%h'", Bytes(thumb.begin(), thumb.end()), ".jpg");
    // With blocks of 16 rows, 120 rows make 7 whole ones and a half. Dropping the half leaves 7 *
    // 16 = 112, which becomes the width after the turn. Both sizes pass, because the loss depends
    // on how the thumbnail was subsampled.
    EXPECT_TRUE(size == "120x160" || size == "112x160") << size;
}

}  // namespace
