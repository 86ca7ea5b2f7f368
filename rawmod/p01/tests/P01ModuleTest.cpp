// The EC404_301 module: which files it makes RAW objects of and with which status it refuses the
// others, the geometry of its sensors and of develop requests, the history that tells a replay,
// the tone-curve cache's bookkeeping, the sensor planes of the kit's files decoded bit-exactly,
// damaged data and missing memory refused, and the exports as the develop library finds them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <map>

#include "P01CameraFile.h"
#include "RawMosaic.h"
#include "bundle/Bundle.h"
#include "develop/qlDevelopWorkers.h"
#include "memory/qlHandleMemory.h"
#include "AwbDevelop.h"
#include "qlP01BlackLevel.h"
#include "qlP01ColourLines.h"
#include "qlP01Module.h"
#include "qlP01MosaicPlanes.h"
#include "qlP01Status.h"
#include "streams/qlStreams.h"
#include "support/CaptureStream.h"
#include "support/DevelopRecord.h"
#include "support/RawFixtures.h"

using namespace rawtest;
using qltest::Bytes;

namespace p01_module_test {

// The two model ids that creation accepts. The kit's kEC404 sensor is 2144 by 1560 samples, and
// that of kEC301 is 1944 by 1416.
constexpr uint32_t kEC404 = 0x04040000;
constexpr uint32_t kEC301 = 0x03010000;

// Creation reads only the develop information, so its files need no real sensor data.
int32_t createWith(const P01FileLayout& layout, p01::qlcRawInfo** out)
{
    // The stream and its bytes end with this function, so a caller may look at the object's fields
    // and dispose of it, but must not decode through it.
    const Bytes coded(64, 0);
    const Bytes file = p01CameraFile(layout, {}, &coded);
    BytesStream s(file);
    return p01::qlP01CreateRawObject(s.stream, out, &readInfoWithLinkedParse);
}

int32_t createStatus(const P01FileLayout& layout)
{
    p01::qlcRawInfo* raw = nullptr;
    const int32_t s = createWith(layout, &raw);
    // After a refused creation raw is still null; disposing of null just returns a status, which
    // is ignored here.
    p01::qlP01DisposeRawObject(raw);
    return s;
}

// A camera file together with the samples it was made from, which are the expected result of
// decoding it.
struct KitFile {
    P01FileLayout layout;
    qltest::SensorPlane plane;
    Bytes bytes;
};

// Files are built once for each pair of model and table set and then shared. A std::map does not
// move its entries, so the returned references stay valid when further files are added.
const KitFile& kitFile(uint32_t model, uint32_t tableSet = 0)
{
    static std::map<std::pair<uint32_t, uint32_t>, KitFile> files;
    auto it = files.find({model, tableSet});
    if (it == files.end()) {
        KitFile f;
        f.layout = p01FileLayout(model);
        // The table set has to be in the layout before the plane and the file are made, since both
        // are built from that layout.
        f.layout.decoder[0] = tableSet;
        f.plane = p01Plane(f.layout);
        f.bytes = p01CameraFile(f.layout, f.plane);
        it = files.emplace(std::make_pair(model, tableSet), std::move(f)).first;
    }
    return it->second;
}

// A RAW object of a file, on its own stream over its own copy of the file.
struct P01Object {
    // Takes the file by value and opens the stream over its own member, so a temporary may be
    // passed. Creation may fail; the tests look at status before they use raw.
    explicit P01Object(Bytes file) : bytes(std::move(file)), stream(bytes)
    {
        status = p01::qlP01CreateRawObject(stream.stream, &raw, &readInfoWithLinkedParse);
    }
    ~P01Object() { p01::qlP01DisposeRawObject(raw); }
    // Reads through raw, so it may be called only after a successful creation.
    p01::qlAwbGeometry geometry() const { return p01::VkfPlay_FullGeometry(raw->info.sensor); }
    // Returns a copy of the decoded samples, or an empty vector when decoding fails, with the
    // reason in s. The stream itself stays with the RAW object, so it is not disposed of here.
    std::vector<uint16_t> plane(int32_t* s)
    {
        qllStream* p = raw->GetSensorPlane(geometry(), s);
        if (!p)
            return {};
        const auto* b = static_cast<const uint16_t*>(qlGetMemStreamBuffer(p));
        return std::vector<uint16_t>(b, b + size_t(raw->info.sensor.width) * raw->info.sensor.height);
    }
    // The order of members matters: bytes has to be built before the stream over it, and it is
    // destroyed after it.
    Bytes bytes;
    BytesStream stream;
    p01::qlcRawInfo* raw = nullptr;
    int32_t status = -1;
};

// Copies the leading bytes of the sensor record into the library's struct, so the tests work from
// the same numbers that the kit writes into its files.
qlcImgLayout sensorOf(uint32_t model)
{
    qlcImgLayout s;
    const auto words = p01FileLayout(model).sensor;
    std::memcpy(&s, words.data(), sizeof s);
    return s;
}

// --- Creation ---

TEST(P01Create, TheTwoCamerasAreAcceptedWithTheirInformation)
{
    for (uint32_t model : {kEC404, kEC301}) {
        P01FileLayout l = p01FileLayout(model);
        // Two recognisable values are planted in the file, so the checks below can show that they
        // arrive in flash[0] and shot[3].
        l.flash[0] = 300;
        l.sceneLevel = 77;
        p01::qlcRawInfo* raw = nullptr;
        ASSERT_EQ(createWith(l, &raw), 0) << std::hex << model;
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->info.modelId, model);
        EXPECT_EQ(raw->info.sensor.width, l.sensor[1]);
        EXPECT_EQ(raw->info.flash[0], 300);
        EXPECT_EQ(raw->info.shot[3], 77);
        // The tone-curve caches take the image size from the file, not the larger sensor size.
        EXPECT_EQ(raw->eighthCache.width, int32_t(l.imageWidth));
        EXPECT_EQ(raw->otherCache.height, int32_t(l.imageHeight));
        // Creation decodes nothing and records no develop: the plane is still null and the last
        // mode 0.
        EXPECT_EQ(raw->sensorPlane, nullptr);
        EXPECT_EQ(raw->lastMode, 0u);
        p01::qlP01DisposeRawObject(raw);
    }
}

TEST(P01Create, EveryValueTheCamerasFixIsChecked)
{
    struct Case {
        const char* what;
        std::function<void(P01FileLayout&)> change;
    };
    // Each case alters one thing in a layout that is otherwise accepted. Several stay close to the
    // accepted value: 10.000001f is the next float above 10, and 0x1E00001 is one above the
    // highest decoder bound allowed.
    const Case cases[] = {
        {"another model", [](P01FileLayout& l) { l.modelId = 0x1120000; }},
        {"format word", [](P01FileLayout& l) { l.formatWord = 0x20002; }},
        {"compression near 10", [](P01FileLayout& l) { l.compression = 10.000001f; }},
        {"aspect", [](P01FileLayout& l) { l.aspect = 1.5f; }},
        {"image word 8", [](P01FileLayout& l) { l.imageWords[0] = 16; }},
        {"image word 0x101", [](P01FileLayout& l) { l.imageWords[2] = 0x100; }},
        {"target type", [](P01FileLayout& l) { l.targetType = 1; }},
        {"record 0x180b", [](P01FileLayout& l) { l.r180b = 1; }},
        {"record 0x1029", [](P01FileLayout& l) { l.r1029 = 3; }},
        {"shot code", [](P01FileLayout& l) { l.shotCode = 54; }},
        {"settings code", [](P01FileLayout& l) { l.settingsCode = 80; }},
        {"white-sample size", [](P01FileLayout& l) { l.whiteSample[0] = 118; }},
        {"white-sample width", [](P01FileLayout& l) { l.whiteSample[1] = 16; }},
        {"white-sample bits", [](P01FileLayout& l) { l.whiteSample[5] = 12; }},
        {"white-sample tail", [](P01FileLayout& l) { l.whiteSample[46] = 0; }},
        {"white-sample origin", [](P01FileLayout& l) { l.whiteSample[4] = 782; }},
        {"table set 3", [](P01FileLayout& l) { l.decoder[0] = 3; }},
        {"first offset", [](P01FileLayout& l) { l.decoder[1] = 2; }},
        {"second offset", [](P01FileLayout& l) { l.decoder[2] = 512; }},
        {"decoder bound", [](P01FileLayout& l) { l.decoder[3] = 0x1E00001; }},
        {"image width", [](P01FileLayout& l) { l.imageWidth = 2040; }},
        {"sensor record size", [](P01FileLayout& l) { l.sensor[0] = 36; }},
        {"sensor word 3", [](P01FileLayout& l) { l.sensor[3] = 2; }},
        {"sensor word 16", [](P01FileLayout& l) { l.sensor[16] = 1; }},
        {"active top", [](P01FileLayout& l) { l.sensor[6] = 14; }},
        {"strip right", [](P01FileLayout& l) { l.sensor[11] = 2112; }},
        {"the other model's sensor", [](P01FileLayout& l) { l.sensor = p01FileLayout(kEC301).sensor; }},
        {"no sensor record", [](P01FileLayout& l) { l.omitted.insert(0x1031); }},
        {"no model id", [](P01FileLayout& l) { l.omitted.insert(0x1834); }},
        {"no white sample", [](P01FileLayout& l) { l.omitted.insert(0x1030); }},
    };
    // The unchanged layout has to pass first; otherwise the refusals below could come from
    // something other than the change under test.
    EXPECT_EQ(createStatus(p01FileLayout(kEC404)), 0);
    for (const Case& c : cases) {
        P01FileLayout l = p01FileLayout(kEC404);
        c.change(l);
        // A made-up address that is compared but not followed. Starting from null would not tell
        // an untouched pointer from one that was set to null.
        p01::qlcRawInfo* raw = reinterpret_cast<p01::qlcRawInfo*>(0x1234);
        EXPECT_EQ(createWith(l, &raw), P01_NOT_OUR_CAMERA) << c.what;
        EXPECT_EQ(raw, reinterpret_cast<p01::qlcRawInfo*>(0x1234)) << c.what << ": the out-parameter is untouched";
    }
}

TEST(P01Create, TheBoundsOfTheDecoderRecordAreInclusive)
{
    // These are the highest values allowed: table set 2 and bound 0x1E00000. The next ones up, 3
    // and 0x1E00001, are among the refused cases above.
    P01FileLayout l = p01FileLayout(kEC301);
    l.decoder[0] = 2;
    l.decoder[3] = 0x1E00000;
    EXPECT_EQ(createStatus(l), 0);
}

TEST(P01Create, WhatIsNoCameraFileIsRefused)
{
    // A file with no heap at all: the parse library's status or 45, never an object.
    const Bytes notAFile(200, 0x41);
    BytesStream s(notAFile);
    p01::qlcRawInfo* raw = nullptr;
    EXPECT_NE(p01::qlP01CreateRawObject(s.stream, &raw, &readInfoWithLinkedParse), 0);
    EXPECT_EQ(raw, nullptr);
    // Without the parse library nothing is read, and an empty record is no camera's.
    const auto noParse = [](qllStream*, const qlDevelopInfoLayout&, void*) -> int32_t { return 98; };
    // This file is a good one, so the refusal comes from the reader alone. Its status 98 is not
    // passed on; the caller gets P01_NOT_OUR_CAMERA.
    BytesStream k(kitFile(kEC301).bytes);
    EXPECT_EQ(p01::qlP01CreateRawObject(k.stream, &raw, noParse), P01_NOT_OUR_CAMERA);
    EXPECT_EQ(p01::qlP01CreateRawObject(nullptr, &raw, &readInfoWithLinkedParse), P01_BAD_ARGUMENT);
    EXPECT_EQ(p01::qlP01CreateRawObject(k.stream, nullptr, &readInfoWithLinkedParse), P01_BAD_ARGUMENT);
    // Nothing has reset raw since it was declared, so this one check covers the refused calls
    // before it as well.
    EXPECT_EQ(raw, nullptr);
}

TEST(P01Exports, NullObjectsAreRefused)
{
    EXPECT_EQ(p01::qlP01DisposeRawObject(nullptr), P01_BAD_ARGUMENT);
    EXPECT_EQ(p01::qlP01ReplaceStream(nullptr, nullptr), P01_BAD_ARGUMENT);
    EXPECT_EQ(p01::qlP01UnFocusRawObject(nullptr), P01_BAD_ARGUMENT);
    EXPECT_EQ(p01::qlP01Develop(nullptr, 2, {}, 0, nullptr, nullptr, &readInfoWithLinkedParse), P01_BAD_ARGUMENT);
}

// --- Geometry ---

TEST(P01Geometry, FullAndOneSixthGeometriesOfBothSensors)
{
    struct Case {
        uint32_t model;
        uint16_t full[16];     // sensor, active, strip, lines, output
        uint16_t reduced[16];
    };
    // The reduced values are the full ones divided by six and cut: 1912 becomes 318, 15 becomes 2,
    // and the strip width of 4 becomes 0. Two do not follow this: the sensor width 2144 gives 356
    // rather than 357, and the strip height is 0 although the line count is 256.
    const Case cases[] = {
        {kEC404,
         {2144, 1560, 24, 15, 2048, 1536, 2108, 15, 4, 1536, 1536, 24, 15, 2048, 1536},
         {356, 260, 4, 2, 341, 256, 351, 2, 0, 0, 256, 4, 2, 341, 256}},
        {kEC301,
         {1944, 1416, 24, 13, 1856, 1392, 1912, 13, 4, 1392, 1392, 24, 13, 1856, 1392},
         {324, 236, 4, 2, 309, 232, 318, 2, 0, 0, 232, 4, 2, 309, 232}},
    };
    for (const Case& c : cases) {
        p01::qlP01DevelopInfo info{};
        p01::qlAwbGeometry full{}, reduced{};
        const Bytes coded(64, 0);
        const Bytes file = p01CameraFile(p01FileLayout(c.model), {}, &coded);
        BytesStream s(file);
        // One call reads the develop information and fills in both geometries, which the loop
        // below compares in turn.
        ASSERT_EQ(p01::VkfPlay_ReadDevelopInfo(s.stream, &info, &full, &reduced, &readInfoWithLinkedParse), 0);
        // In these pairs the arrays decay to pointers, so want points into the case's own table.
        for (const auto& [g, want] : {std::pair{full, c.full}, std::pair{reduced, c.reduced}}) {
            EXPECT_EQ(g.tag[0], 'I');
            EXPECT_EQ(g.tag[1], 'I');
            // The order here has to match the order of the numbers in the cases, since they are
            // compared by index.
            const uint16_t got[] = {g.sensorWidth, g.sensorHeight, g.activeLeft,  g.activeTop,   g.activeWidth,
                                    g.activeHeight, g.blackLeft,  g.blackTop,    g.blackWidth,  g.blackHeight,
                                    g.lineCount,   g.outputLeft, g.outputTop,   g.outputWidth, g.outputHeight};
            for (int i = 0; i < 15; ++i)
                EXPECT_EQ(got[i], want[i]) << std::hex << c.model << std::dec << " field " << i;
        }
    }
}

TEST(P01Geometry, RequestsScaleTheAreaAndTakeTheirRectangleClipped)
{
    const p01::qlAwbGeometry full = p01::VkfPlay_FullGeometry(sensorOf(kEC404));
    struct Case {
        const char* what;
        qlcDevelopRequest request;
        int32_t status;
        uint16_t left, top, width, height;  // the output area
    };
    // Rectangle edges are inclusive and count from the output area: left 100 and right 199 give 24
    // + 100 = 124 and a width of 100. At half size the top 15 rounds up to 8, so a rectangle top
    // of 20 gives 28. Left and right compare as unsigned, so -8 is not left of 10 and the
    // rectangle is dropped, while -8 is left of -1 and starts past the area.
    const Case cases[] = {
        {"whole at half size", {2, 0, 0, 0, 0, 2048}, 0, 12, 8, 1024, 768},
        {"whole at full size", {2, 0, 0, 0, 0, 4096}, 0, 24, 15, 2048, 1536},
        {"left equals right: ignored", {2, 100, 100, 10, 50, 4096}, 0, 24, 15, 2048, 1536},
        {"a rectangle", {2, 100, 199, 10, 59, 4096}, 0, 124, 25, 100, 50},
        {"a rectangle at half size", {2, 10, 19, 20, 39, 2048}, 0, 22, 28, 10, 20},
        {"past the right and bottom: clipped", {2, 2000, 2100, 1500, 1600, 4096}, 0, 2024, 1515, 48, 36},
        {"starting past the area", {2, 2048, 2100, 0, 10, 4096}, P01_BAD_ARGUMENT, 0, 0, 0, 0},
        {"negative left: not left of right unsigned, ignored", {2, -8, 10, 0, 10, 4096}, 0, 24, 15, 2048, 1536},
        {"negative left and right", {2, -8, -1, 0, 10, 4096}, P01_BAD_ARGUMENT, 0, 0, 0, 0},
        {"scale 0", {2, 0, 0, 0, 0, 0}, P01_BAD_ARGUMENT, 0, 0, 0, 0},
        {"scale above full size", {2, 0, 0, 0, 0, 8192}, P01_BAD_ARGUMENT, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        p01::qlAwbGeometry g{};
        ASSERT_EQ(p01::VkfPlay_ScaleGeometry(&full, &g, c.request), c.status) << c.what;
        // For a refused request only the status counts; the geometry is not looked at.
        if (c.status)
            continue;
        EXPECT_EQ(g.outputLeft, c.left) << c.what;
        EXPECT_EQ(g.outputTop, c.top) << c.what;
        EXPECT_EQ(g.outputWidth, c.width) << c.what;
        EXPECT_EQ(g.outputHeight, c.height) << c.what;
        EXPECT_EQ(g.blackHeight, 0) << c.what << ": the strip height is not scaled";
        // Scale 4096 is full size. Adding 2048 before the shift by 12 rounds to the nearest whole:
        // at scale 2048 the width 2144 becomes 1072.
        EXPECT_EQ(g.sensorWidth, (2144 * c.request.scale + 2048) >> 12) << c.what;
    }
}

// --- Develop history and tone-curve caches ---

// A 484-byte parameter block with a white-balance mode, some white-balance data and a master
// tone curve.
struct Block {
    // The offsets matter to the tests below: the white-balance mode is at 40, some of its data at
    // 58, and the tone curve starts at 284, right behind the body that two develops are compared
    // by.
    Block(int16_t wbMode = 0)
    {
        put<int16_t>(40, wbMode);
        put<int16_t>(52, 1);
        put<int32_t>(58, 1800);
        put<uint16_t>(284, 2);
        put<uint16_t>(286, 64);
        put<uint16_t>(288, 80);
        put<int16_t>(8, -10);
    }
    // Copies byte by byte because a 32-bit value at offset 58 is not aligned. There is no bounds
    // check: at plus the size of T must stay within 484, and T is best named by the caller, as it
    // sets how many bytes are written.
    template <class T>
    void put(size_t at, T v)
    {
        std::memcpy(bytes + at, &v, sizeof v);
    }
    uint8_t bytes[484] = {};
};

TEST(P01History, OnlyTwoModeTwoDevelopsOfOneRequestThatDifferInToneOrUnusedDataRepeat)
{
    const qlcDevelopRequest whole{2, 0, 0, 0, 0, 4096};
    struct Case {
        const char* what;
        std::function<void(Block&)> change;  // made to the second develop's block
        qlcDevelopRequest second;
        uint32_t firstMode;
        bool repeats;
    };
    // Changes at 338 and 440 lie in the tone curve and still count as a repeat, while byte 283,
    // the last one before the curve at 284, does not. Offset 58 is ignored because the block's
    // white-balance mode is 0.
    const Case cases[] = {
        {"the same develop", [](Block&) {}, whole, 2, true},
        {"another tone curve", [](Block& b) { b.put<uint16_t>(338, 3); b.put<uint16_t>(440, 1); }, whole, 2, true},
        {"white-balance data its mode does not use", [](Block& b) { b.put<int32_t>(58, 1500); }, whole, 2, true},
        {"another curve setting", [](Block& b) { b.put<int16_t>(8, 2); }, whole, 2, false},
        {"another white-balance mode", [](Block& b) { b.put<int16_t>(40, 3); }, whole, 2, false},
        {"a last byte of the body", [](Block& b) { b.put<uint8_t>(283, 1); }, whole, 2, false},
        {"another scale", [](Block&) {}, {2, 0, 0, 0, 0, 2048}, 2, false},
        {"another kind", [](Block&) {}, {0, 0, 0, 0, 0, 4096}, 2, false},
        {"another rectangle", [](Block&) {}, {2, 0, 99, 0, 99, 4096}, 2, false},
        {"a first develop in another mode", [](Block&) {}, whole, 1, false},
    };
    for (const Case& c : cases) {
        const KitFile& f = kitFile(kEC301);
        P01Object o(f.bytes);
        ASSERT_EQ(o.status, 0);
        Block first, second;
        c.change(second);
        // The first develop uses the case's mode and the second is recorded in mode 2, so a case
        // with firstMode 1 fails to repeat although request and block are the same.
        o.raw->RecordDevelop(c.firstMode, whole, first.bytes);
        EXPECT_FALSE(o.raw->RepeatsLastDevelop()) << c.what << ": a first develop never repeats";
        o.raw->RecordDevelop(2, c.second, second.bytes);
        EXPECT_EQ(o.raw->RepeatsLastDevelop(), c.repeats) << c.what;
    }
}

TEST(P01History, ClickAndCustomDataCount)
{
    // In these two modes the data at offset 58 is in use, so the change that mode 0 ignores in the
    // test above now makes a different develop.
    for (int16_t mode : {int16_t(-1), int16_t(6)}) {
        P01Object o(kitFile(kEC301).bytes);
        Block first(mode), second(mode);
        second.put<int32_t>(58, 1500);
        o.raw->RecordDevelop(2, {2, 0, 0, 0, 0, 4096}, first.bytes);
        o.raw->RecordDevelop(2, {2, 0, 0, 0, 0, 4096}, second.bytes);
        EXPECT_FALSE(o.raw->RepeatsLastDevelop()) << mode;
        // The third develop equals the second but not the first, and it repeats: the comparison is
        // with the latest develop recorded.
        o.raw->RecordDevelop(2, {2, 0, 0, 0, 0, 4096}, second.bytes);
        EXPECT_TRUE(o.raw->RepeatsLastDevelop()) << mode;
    }
}

TEST(P01ToneCache, TheBufferIsSizedForTheRequestAndFoundOnlyForTheSameDevelop)
{
    p01::qlcToneCurveCash cache(2048, 1536);
    EXPECT_EQ(cache.bitsPerSample, 16);
    struct Case {
        qlcDevelopRequest request;
        uint32_t bytes;
    };
    // Without a rectangle, each side is the scaled size plus one: 2048 / 8 + 1 = 257 by 1536 / 8 +
    // 1 = 193, with three 8-bit samples per pixel. A rectangle is taken exactly, 100 by 50. A
    // reversed one gives no buffer and is not treated as a request for the whole picture.
    const Case sizes[] = {
        {{2, 0, 0, 0, 0, 512}, 257 * 193 * 3},
        {{2, 0, 0, 0, 0, 4096}, 2049 * 1537 * 3},
        {{2, 10, 109, 20, 69, 4096}, 100 * 50 * 3},
        {{2, 0, 0x7FFFFFFF, 0, 0x7FFFFFFF, 4096}, 0},  // more than can be held: no buffer
        {{2, 50, 10, 0, 10, 4096}, 0},                  // reversed
    };
    for (const Case& c : sizes) {
        // The same cache is prepared again for each case, so its size and buffer have to follow
        // the newest request, down to no buffer at all.
        cache.Prepare(c.request, 8);
        EXPECT_EQ(cache.bitsPerSample, 8);
        EXPECT_EQ(cache.bufferBytes, c.bytes) << c.request.right;
        EXPECT_EQ(cache.buffer != nullptr, c.bytes != 0);
        if (cache.buffer) {
            EXPECT_EQ(qlMemSize(cache.buffer), c.bytes);
        }
    }

    const qlcDevelopRequest r{2, 0, 0, 0, 0, 512};
    Block stored;
    Block toneOnly;
    // Offset 334 lies in the tone curve and should still be found; offset 10, changed in the next
    // block, lies before it and should miss.
    toneOnly.put<uint16_t>(334, 4);
    Block other;
    other.put<int16_t>(10, 5);
    // A lookup can succeed only after Prepare has made the buffer for the request and StoreParams
    // has recorded the block it belongs to.
    cache.Prepare(r, 8);
    cache.StoreParams(stored.bytes);
    EXPECT_EQ(cache.Lookup(r, toneOnly.bytes), cache.buffer);
    // Without this check the comparison above would also pass if both pointers were null.
    EXPECT_NE(cache.buffer, nullptr);
    EXPECT_EQ(cache.Lookup(r, other.bytes), nullptr);
    EXPECT_EQ(cache.buffer, nullptr) << "a miss lets the buffer go";
    // The miss above let the buffer go, so it is made again before another scale is tried. The
    // block passed is the stored one, which leaves the scale as the only difference.
    cache.Prepare(r, 8);
    EXPECT_EQ(cache.Lookup({2, 0, 0, 0, 0, 1024}, stored.bytes), nullptr);
    EXPECT_EQ(cache.buffer, nullptr);
    cache.Prepare(r, 8);
    cache.Drop();
    EXPECT_EQ(cache.Lookup(r, stored.bytes), nullptr);
}

// --- Sensor data ---

TEST(P01Decode, TheKitFilesDecodeBitExactly)
{
    // The smaller camera is decoded with each of the three table sets that creation accepts, the
    // larger one with set 0.
    const std::pair<uint32_t, uint32_t> files[] = {{kEC404, 0}, {kEC301, 0}, {kEC301, 1}, {kEC301, 2}};
    for (const auto& [model, set] : files) {
        const KitFile& f = kitFile(model, set);
        P01Object o(f.bytes);
        ASSERT_EQ(o.status, 0);
        int32_t status = -1;
        const std::vector<uint16_t> plane = o.plane(&status);
        ASSERT_EQ(status, 0) << std::hex << model << " set " << set;
        EXPECT_TRUE(plane == f.plane.samples) << std::hex << model << " set " << set;
    }
}

TEST(P01Decode, ThePlaneIsKeptUntilUnfocusAndANewStreamIsReadOnlyThen)
{
    const KitFile& a = kitFile(kEC301, 0);
    P01Object o(a.bytes);
    int32_t status = 0;
    qllStream* first = o.raw->GetSensorPlane(o.geometry(), &status);
    ASSERT_NE(first, nullptr);
    // Another file of the same camera, a plane of other values.
    P01FileLayout l = a.layout;
    // Mirroring within 10 bits changes every sample, because v and 1023 - v cannot be equal when
    // 1023 is odd. A plane left over from the first file could therefore not pass for the second.
    qltest::SensorPlane other = a.plane;
    for (uint16_t& v : other.samples)
        v = uint16_t(1023 - v);
    const Bytes otherFile = p01CameraFile(l, other);
    BytesStream b(otherFile);
    // Replacing the stream does not drop a plane that is already decoded. The new file is read
    // only after UnFocus has let that plane go, and the checks below follow this order.
    EXPECT_EQ(p01::qlP01ReplaceStream(o.raw, b.stream), 0);
    EXPECT_EQ(o.raw->GetSensorPlane(o.geometry(), &status), first) << "the decoded plane stays in use";
    EXPECT_EQ(p01::qlP01UnFocusRawObject(o.raw), 0);
    EXPECT_EQ(p01::qlP01UnFocusRawObject(o.raw), 0) << "twice is harmless";
    EXPECT_EQ(o.raw->sensorPlane, nullptr);
    EXPECT_TRUE(o.plane(&status) == other.samples);
}

TEST(P01Decode, DamagedDataIsRefusedAndLeavesNoPlane)
{
    const KitFile& f = kitFile(kEC301, 0);
    const Bytes coded = p01CodedData(f.layout, f.plane);
    struct Case {
        const char* what;
        Bytes data;
    };
    // The damaged data replaces the coded data in a file whose develop information is intact, so
    // creation still succeeds and the fault shows only on decoding. The empty entry is passed as a
    // pointer to an empty vector, not as a null pointer.
    const Case cases[] = {
        {"cut short by a tenth", Bytes(coded.begin(), coded.end() - ptrdiff_t(coded.size() / 10))},
        {"cut to its first bytes", Bytes(coded.begin(), coded.begin() + 40)},
        {"no coded data", Bytes()},
        {"ones throughout", Bytes(coded.size(), 0xFF)},
    };
    for (const Case& c : cases) {
        P01Object o(p01CameraFile(f.layout, f.plane, &c.data));
        ASSERT_EQ(o.status, 0) << c.what;
        int32_t status = 0;
        EXPECT_EQ(o.raw->GetSensorPlane(o.geometry(), &status), nullptr) << c.what;
        EXPECT_EQ(status, 2) << c.what;
        // Because no half-decoded plane is kept, the next request decodes again instead of
        // returning damaged samples.
        EXPECT_EQ(o.raw->sensorPlane, nullptr) << c.what;
        // The next try decodes again, here from an intact file.
        BytesStream good(f.bytes);
        o.raw->source = good.stream;
        EXPECT_TRUE(o.plane(&status) == f.plane.samples) << c.what;
        // The good stream ends with this pass, before the object does, so the object gets its own
        // stream back first.
        o.raw->source = o.stream.stream;
    }
}

TEST(P01Decode, BytesBehindTheLastBlockAreIgnored)
{
    const KitFile& f = kitFile(kEC301, 0);
    Bytes padded = p01CodedData(f.layout, f.plane);
    // The added bytes follow complete data, so they may change neither the samples nor the status.
    padded.insert(padded.end(), 300, 0x5A);
    P01Object o(p01CameraFile(f.layout, f.plane, &padded));
    int32_t status = -1;
    EXPECT_TRUE(o.plane(&status) == f.plane.samples);
    EXPECT_EQ(status, 0);
}

TEST(P01Decode, MissingMemoryIsStatusThree)
{
    const KitFile& f = kitFile(kEC301, 0);
    P01Object o(f.bytes);
    // Counted after creation, so the blocks the object itself holds belong to the baseline.
    const uint32_t live = qlMemTestLiveBlocks();
    // The plane stream's record, context and buffer, then each of the decoder's buffers.
    for (uint32_t after = 0; after < 6; ++after) {
        int32_t status = 0;
        // Each pass moves the failing allocation one further along, so the clean-up is tried from
        // a different stage of the decode each time.
        qlMemTestFailAfter(after);
        qllStream* p = o.raw->GetSensorPlane(o.geometry(), &status);
        // Cleared before anything is checked, so the failure cannot reach allocations outside the
        // decode.
        qlMemTestClearFailure();
        // A later failure point may lie beyond what the decode allocates. It then succeeds, and
        // the plane is dropped so that the next pass has to decode again.
        if (p) {
            EXPECT_EQ(status, 0);
            o.raw->UnFocus();
            continue;
        }
        EXPECT_EQ(status, P01_NO_MEMORY) << after;
        EXPECT_EQ(qlMemTestLiveBlocks(), live) << after << ": nothing is left behind";
    }
}

TEST(P01Decode, TheDecodedKitSceneSeparatesIntoItsColourPlanes)
{
    // The decoded plane of the smaller camera separated as the develop paths do it: each sensor
    // row pushed as line r + 8 into a five-line queue per channel (3, 2, 0, 1), masked to the
    // channel and interpolated at the window's centre. At the centre of each colour patch the
    // planes of channel 2, of channels 3 and 1 and of channel 0 hold the patch's red, green and
    // blue as the kit's mosaic recorded them (black 128 and a few counts of noise, 10 bits).
    const KitFile& f = kitFile(kEC301);
    P01Object o(f.bytes);
    int32_t status = -1;
    const std::vector<uint16_t> plane = o.plane(&status);
    ASSERT_EQ(status, 0);
    const int width = f.plane.width, height = f.plane.height;
    // Queue k works on channel channels[k], so in the checks below index 1 is red, indexes 0 and 3
    // are the two greens and index 2 is blue.
    const int16_t channels[4] = {3, 2, 0, 1};
    struct Channel {
        p01::VkfPlay_LineQueue queue{};
        void* block = nullptr;
        std::vector<uint16_t> masked, out;
        std::vector<std::vector<uint16_t>> rows;  // the interpolated plane, row by row
    };
    Channel c[4];
    for (Channel& ch : c) {
        int32_t s = 0;
        p01::VkfPlay_CreateLineQueue(&ch.queue, uint16_t(width), &ch.block, 5, &s);
        ASSERT_EQ(s, 0);
        ch.masked.resize(size_t(width));
        ch.out.resize(size_t(width));
    }
    // For each queue the raw row goes in first, then the newest line is masked to the queue's
    // channel, and only then is the window interpolated. Interpolating before the mask would mix
    // in samples of other channels.
    const auto push = [&](const uint16_t* row) {
        for (int k = 0; k < 4; ++k) {
            p01::VkfPlay_PushLine(&c[k].queue, reinterpret_cast<const int16_t*>(row));
            uint16_t* m = c[k].masked.data();
            p01::VkfPlay_MaskNewestLine(&c[k].queue, &m, uint16_t(width), channels[k]);
            if (p01::VkfPlay_CentreLine(&c[k].queue) >= 8) {
                uint16_t* out = c[k].out.data();
                p01::VkfPlay_InterpolateWindow(&c[k].queue, &out, uint16_t(width));
                c[k].rows.push_back(c[k].out);
            }
        }
    };
    const std::vector<uint16_t> zero(size_t(width), 0);
    for (int r = 0; r < 8; ++r)
        push(zero.data());
    for (int r = 0; r < height; ++r)
        push(plane.data() + size_t(r) * size_t(width));
    // Two more rows bring the centre to the last sensor row, which makes the number of rows
    // collected equal the sensor height.
    push(zero.data());
    push(zero.data());
    ASSERT_EQ(c[0].rows.size(), size_t(height));

    const auto at = [&](int k, int x, int y) { return int(c[k].rows[size_t(y)][size_t(x)]); };
    // Works out the recorded level in 12 bits above a black of 128 and then cuts it to 10 bits: 0
    // gives 32, 0.5 gives 2111 / 4 = 527, and 1 gives 1023.
    const auto recorded = [](double v) { return (128 + int(v * (4095 - 128))) / 4; };
    // The middle of the top half, where the patches are: row 354 for a height of 1416.
    const int y = height / 4;
    for (int patch = 0; patch < 6; ++patch) {
        // The patches share the top half of the frame, six across.
        const int x = (2 * patch + 1) * width / 12;
        const qltest::SceneColour s = qltest::sceneColour(x, y, width, height);
        // Two by two samples cover every position of the mosaic, so recorded as well as
        // interpolated values are checked in each plane.
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                EXPECT_NEAR(at(1, x + dx, y + dy), recorded(s.r), 2) << "patch " << patch;
                EXPECT_NEAR(at(0, x + dx, y + dy), recorded(s.g), 2) << "patch " << patch;
                EXPECT_NEAR(at(3, x + dx, y + dy), recorded(s.g), 2) << "patch " << patch;
                EXPECT_NEAR(at(2, x + dx, y + dy), recorded(s.b), 2) << "patch " << patch;
            }
    }
    // A picture of the planes for a look (PANOQUILT_P01_PLANES names the file, PPM).
    if (const char* path = std::getenv("PANOQUILT_P01_PLANES")) {
        std::ofstream ppm(path, std::ios::binary);
        ppm << "P6\n" << width << " " << height << "\n255\n";
        for (int yy = 0; yy < height; ++yy)
            for (int xx = 0; xx < width; ++xx) {
                // The two green planes are averaged. Below, black at 32 becomes 0 and 1023 becomes
                // 255, with values under black held at 0.
                const int rgb[3] = {at(1, xx, yy), (at(0, xx, yy) + at(3, xx, yy)) / 2, at(2, xx, yy)};
                for (int v : rgb)
                    ppm.put(char(std::clamp((v - 32) * 255 / (1023 - 32), 0, 255)));
            }
    }
    for (Channel& ch : c)
        qlFreeMem(ch.block);
}

TEST(P01BlackLevel, TheStripMeasuresEachChannelAndThePlaneIsLoweredByIt)
{
    // The decoded plane of the smaller camera as the work plane: its strip (columns 1912 ... 1915,
    // rows 13 ... 1404) gives each channel 1392 samples; the black levels are their rounded means.
    const KitFile& f = kitFile(kEC301);
    // A copy, because the step lowers the samples in place and the kit's plane is still needed as
    // the reference.
    std::vector<uint16_t> work = f.plane.samples;
    qllStream* plane = qlCreateMemStreamOnBuffer(uint32_t(work.size() * 2), work.data(), QLL_PROGRESS_NONE, nullptr);
    const p01::qlAwbGeometry g = p01::VkfPlay_FullGeometry(sensorOf(kEC301));
    int64_t sums[4] = {};
    int32_t counts[4] = {};
    // The channel by parity of row and column: even rows hold channels 2 and 3, odd rows 1 and 0.
    // Rows 13 to 1404 by four columns make 5568 samples, a quarter of them for each channel.
    const int map[2][2] = {{2, 3}, {1, 0}};
    for (int y = 13; y <= 1404; ++y)
        for (int x = 1912; x <= 1915; ++x) {
            sums[map[y % 2][x % 2]] += f.plane.at(x, y);
            ++counts[map[y % 2][x % 2]];
        }
    p01::qlP01DevelopInfo info{};
    // The upper half of the model id kEC301, copied into the first two bytes of wbAdjust.
    const int16_t codec = 0x0301;
    std::memcpy(info.wbAdjust, &codec, 2);
    ASSERT_EQ(p01::VkfPlay_BlackLevelStep(&g, &info, plane), 0);
    uint32_t black[4];
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(counts[c], 1392);
        // Adding 0.5 before the cut rounds to the nearest whole, the same rounding that is asked
        // of the step.
        black[c] = uint32_t(double(sums[c]) / counts[c] + 0.5);
        EXPECT_NEAR(black[c], 32, 2) << "the kit's black level, 128 in 12 bits";
    }
    // A sample of positions in both parities, with column 1913 inside the strip and the last row
    // and column of the sensor. Samples at or below their black level must become 0 and not wrap
    // round.
    for (int y : {0, 1, 700, 1415})
        for (int x : {0, 1, 500, 1913, 1943}) {
            const uint32_t v = f.plane.at(x, y), b = black[map[y % 2][x % 2]];
            EXPECT_EQ(work[size_t(y) * 1944 + size_t(x)], v > b ? v - b : 0) << x << ", " << y;
        }
    // The integration ran for both modes: the block table holds the mode-4 run's sums.
    p01::WbIntegBlock blocks[64];
    p01::WbIntegZone zones[8];
    ASSERT_EQ(p01::VkfPlay_GetWbBlocks(blocks), 0);
    ASSERT_EQ(p01::VkfPlay_GetWbZones0(zones), 0);
    // Word 9 of a block and word 16 of a zone hold the entry's own index, which shows that the
    // tables were filled in and copied out in order.
    EXPECT_EQ(blocks[5].w[9], 5);
    EXPECT_GT(blocks[0].w[0] + blocks[10].w[0] + blocks[40].w[0], 0);
    EXPECT_EQ(zones[6].w[16], 6);
    EXPECT_EQ(p01::VkfPlay_GetWbZones4(nullptr), P01_NO_STREAM);
    qlDisposeMemStream(plane, 1);

    // A strip one column wide measures nothing.
    p01::qlAwbGeometry narrow = g;
    narrow.blackWidth = 1;
    std::vector<uint16_t> copy = f.plane.samples;
    qllStream* second = qlCreateMemStreamOnBuffer(uint32_t(copy.size() * 2), copy.data(), QLL_PROGRESS_NONE, nullptr);
    int32_t s4[4], c4[4];
    EXPECT_EQ(p01::VkfPlay_MeasureBlack(&narrow, second, s4, c4), P01_BAD_OUTPUT);
    qlDisposeMemStream(second, 1);
}

// Each channel of the strip at a level of its own: the engine must receive every channel's level
// under its own channel, and the plane must be lowered by the level of each sample's channel.
TEST(P01BlackLevel, EachChannelKeepsItsOwnLevelThroughTheIntegration)
{
    const KitFile& f = kitFile(kEC301);
    std::vector<uint16_t> work = f.plane.samples;
    const int map[2][2] = {{2, 3}, {1, 0}};
    // Four different levels make a mix-up of channels visible. In the kit's plane they all lie
    // near 32 and could be swapped unnoticed.
    const uint16_t level[4] = {30, 34, 26, 41};
    for (int y = 13; y <= 1404; ++y)
        for (int x = 1912; x <= 1915; ++x)
            work[size_t(y) * 1944 + size_t(x)] = level[map[y % 2][x % 2]];
    // Taken after the strip is overwritten, so it is the exact input of the step and the reference
    // for the subtraction.
    const std::vector<uint16_t> before = work;
    qllStream* plane = qlCreateMemStreamOnBuffer(uint32_t(work.size() * 2), work.data(), QLL_PROGRESS_NONE, nullptr);
    const p01::qlAwbGeometry g = p01::VkfPlay_FullGeometry(sensorOf(kEC301));
    p01::qlP01DevelopInfo info{};
    const int16_t codec = 0x0301;
    std::memcpy(info.wbAdjust, &codec, 2);
    // The engine's state is shared and outlives a test. Resetting it first means that the levels
    // read below come from this run.
    p01::VkfPlay_ResetWhiteBalance();
    ASSERT_EQ(p01::VkfPlay_BlackLevelStep(&g, &info, plane), 0);
    const p01::AwbDevelopSide& engine = p01::AwbDevelopState();
    EXPECT_EQ(std::vector<uint16_t>(engine.black, engine.black + 4), std::vector<uint16_t>(level, level + 4));
    // Neighbouring rows and columns are taken together so that all four channels are met. At
    // column 1913, rows 700 and 701 lie in the strip, where a sample equals its level and becomes
    // 0.
    for (int y : {0, 1, 2, 3, 700, 701, 1415})
        for (int x : {0, 1, 2, 3, 500, 501, 1913, 1943}) {
            const uint32_t v = before[size_t(y) * 1944 + size_t(x)], b = level[map[y % 2][x % 2]];
            EXPECT_EQ(work[size_t(y) * 1944 + size_t(x)], v > b ? v - b : 0) << x << ", " << y;
        }
    qlDisposeMemStream(plane, 1);
}

TEST(P01BlackLevel, RoundingAndTheLineOperations)
{
    // Means 63.4 and 63.5 give 63 and 64.
    const p01::qlAwbGeometry g = [] {
        p01::qlAwbGeometry r{};
        r.sensorWidth = 4;
        r.sensorHeight = 2;
        return r;
    }();
    // Two rows of four samples, some of them below their black level, so the hold at 0 is seen
    // along with the subtraction.
    std::vector<uint16_t> samples = {100, 63, 64, 0, 70, 10, 200, 64};
    qllStream* plane = qlCreateMemStreamOnBuffer(16, samples.data(), QLL_PROGRESS_NONE, nullptr);
    int32_t sums[4] = {634, 635, 10, 20};
    const int32_t counts[4] = {10, 10, 10, 10};
    ASSERT_EQ(p01::VkfPlay_SubtractBlack(&g, plane, sums, counts), 0);
    // The array passed in as sums comes back holding the rounded levels: 634 / 10 gives 63 and 635
    // / 10 gives 64.
    EXPECT_EQ(std::vector<int32_t>(sums, sums + 4), (std::vector<int32_t>{63, 64, 1, 2}));
    // Row 0: channels 2, 3, 2, 3 (black 1, 2); row 1: channels 1, 0, 1, 0 (black 64, 63).
    EXPECT_EQ(samples, (std::vector<uint16_t>{99, 61, 63, 0, 6, 0, 136, 1}));
    qlDisposeMemStream(plane, 1);

    const uint16_t line[6] = {5, 6, 7, 8, 9, 10};
    int32_t lineSums[4], c[4] = {};
    int32_t status = -1;
    // Row 1 with columns 2 up to but not including 6: columns 3 and 5 belong to channel 0, and 2
    // and 4 to channel 1. The sums start out unset, so the call has to write zeros for the two
    // channels that this row lacks.
    p01::VkfPlay_SumChannels(line, 1, 2, 6, lineSums, c, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::vector<int32_t>(lineSums, lineSums + 4), (std::vector<int32_t>{8 + 10, 7 + 9, 0, 0}));
    EXPECT_EQ(std::vector<int32_t>(c, c + 4), (std::vector<int32_t>{2, 2, 0, 0}));
    // With the first column behind the end column the call reports a reversed window.
    p01::VkfPlay_SumChannels(line, 1, 5, 2, lineSums, c, &status);
    EXPECT_EQ(status, P01_REVERSED_WINDOW);
}

// A plane tall enough for several workers' bands is lowered by each sample's channel level, at
// most to 0, whatever the workers.
TEST(P01BlackLevel, APlaneOnWorkersIsLoweredByEachSamplesChannel)
{
    const uint16_t W = 24, H = 520;
    p01::qlAwbGeometry g{};
    g.sensorWidth = W;
    g.sensorHeight = H;
    std::vector<uint16_t> original(size_t(W) * H);
    for (size_t k = 0; k < original.size(); ++k)
        original[k] = uint16_t((k * 37) % 300);
    // Channels 2, 3 on even rows, 1, 0 on odd ones; levels 40, 90, 7, 150.
    const uint32_t black[4] = {40, 90, 7, 150};
    std::vector<uint16_t> expected = original;
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            // Even rows give 2 and 3, odd rows 1 and 0. The unsigned 1 - x % 2 cannot go below
            // zero.
            const uint32_t b = black[y % 2 == 0 ? 2 + x % 2 : 1 - x % 2];
            uint16_t& v = expected[y * W + x];
            v = v > b ? uint16_t(v - b) : 0;
        }
    // The same input is lowered with one worker and with four, and both results are compared with
    // a plane worked out by a plain loop.
    for (const int32_t workers : {1, 4}) {
        const qlDevelopWorkersScope scope(workers);
        std::vector<uint16_t> plane = original;
        qllStream* s = qlCreateMemStreamOnBuffer(uint32_t(plane.size() * 2), plane.data(), QLL_PROGRESS_NONE, nullptr);
        // Made anew for each pass, since the call replaces the sums with the levels; 400 / 10
        // gives 40 for channel 0.
        int32_t sums[4] = {400, 900, 70, 1500};
        const int32_t counts[4] = {10, 10, 10, 10};
        EXPECT_EQ(p01::VkfPlay_SubtractBlack(&g, s, sums, counts), 0);
        EXPECT_EQ(std::vector<int32_t>(sums, sums + 4), (std::vector<int32_t>{40, 90, 7, 150}));
        EXPECT_TRUE(plane == expected) << workers << " workers";
        qlDisposeMemStream(s, 1);
    }
}

TEST(P01Bundle, TheFiveExportsAreFoundAndWork)
{
    platform::Bundle bundle;
    ASSERT_EQ(platform::Bundle::OpenByName(PANOQUILT_PLUGINS_DIR, "rawmodP01", bundle), 0);
    using Create = int32_t (*)(qllStream*, void**);
    using One = int32_t (*)(void*);
    using Replace = int32_t (*)(void*, qllStream*);
    using Develop = int32_t (*)(void*, uint32_t, qlcDevelopRequest, uint8_t, uint8_t*, qllStream*);
    // The exported functions take no reader for the develop information, unlike the direct calls
    // in the tests above, and they show the RAW object as a plain void pointer.
    const auto create = reinterpret_cast<Create>(bundle.GetFunction("VORud_CreateEC404_301RawObject"));
    const auto develop = reinterpret_cast<Develop>(bundle.GetFunction("VORud_DevelopEC404_301"));
    const auto dispose = reinterpret_cast<One>(bundle.GetFunction("VORud_DisposeEC404_301RawObject"));
    const auto replace = reinterpret_cast<Replace>(bundle.GetFunction("VORud_ReplaceStreamOfEC404_301Raw"));
    const auto unfocus = reinterpret_cast<One>(bundle.GetFunction("VORud_UnFocusEC404_301RawObject"));
    // The pointers are called below, so a missing export has to end the test here.
    ASSERT_TRUE(create && develop && dispose && replace && unfocus);
    // A name that this bundle does not export has to give null, which also shows that the five
    // pointers above are real finds.
    EXPECT_EQ(bundle.GetFunction("qlGetVKFdevelopInfo"), nullptr);

    BytesStream s(kitFile(kEC301).bytes);
    void* raw = nullptr;
    ASSERT_EQ(create(s.stream, &raw), 0) << "the parse library is found beside the bundle";
    ASSERT_NE(raw, nullptr);
    const Bytes nothing;
    BytesStream out(nothing);
    Block b;
    // Through the export: an output kind no path makes is refused, a develop without a stream
    // too, and a request at an eighth is written row by row, the bytes recorded for it.
    EXPECT_EQ(develop(raw, 2, {2, 0, 0, 0, 0, 4096}, 0, b.bytes, out.stream), P01_BAD_OUTPUT);
    EXPECT_EQ(develop(raw, 2, {2, 0, 0, 0, 0, 4096}, 4, b.bytes, nullptr), P01_NO_STREAM);
    rawtest::CaptureStream eighth;
    // Well above the 174 row writes expected, so the develop is meant to run to its end.
    eighth.cancelAt = 999;
    EXPECT_EQ(rawtest::developRecorded(
                  [&](qllStream* teed) { return develop(raw, 2, {2, 0, 0, 0, 0, 512}, 4, b.bytes, teed); },
                  eighth.stream(), nullptr, 0),
              0);
    // At scale 512, an eighth, the output area of 1856 by 1392 becomes 232 by 174. Each row is one
    // write of 232 pixels at three bytes.
    EXPECT_EQ(eighth.writeSizes, std::vector<uint32_t>(174, 232 * 3));
    EXPECT_EQ(replace(raw, s.stream), 0);
    EXPECT_EQ(unfocus(raw), 0);
    // Disposal comes last because raw may not be used after it; the calls that follow pass null.
    EXPECT_EQ(dispose(raw), 0);
    EXPECT_EQ(dispose(nullptr), P01_BAD_ARGUMENT);
    EXPECT_EQ(unfocus(nullptr), P01_BAD_ARGUMENT);
    EXPECT_EQ(replace(nullptr, s.stream), P01_BAD_ARGUMENT);
    EXPECT_EQ(develop(nullptr, 2, {}, 0, nullptr, out.stream), P01_BAD_ARGUMENT);
}

}  // namespace p01_module_test
