// The EC223 module's interface: the develop information read from a VK2 file's tags, the
// creation's checks, the decoded plane of a RAW object, the exports as the develop library
// binds them, and the front of the develop export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <filesystem>
#include <memory>
#include <vector>

#include "Ec223CameraFile.h"
#include "Ec223Objects.h"
#include "bundle/Bundle.h"
#include "module/qlcRawInfo.h"
#include "qlEC223Develop.h"
#include "qlEC223DevelopInfo.h"
#include "qlEC223Profile.h"
#include "qlParse.h"
#include "streams/qlStreams.h"
#include "support/RawFixtures.h"
#include "temp/qlTempFiles.h"

// Fields of packed records are compared by value (+field): a reference to one may be misaligned.

using namespace rawtest;
using namespace qltest;
using ec223::qlVK2developInfo;

namespace {

// The parse library's two calls as linked into the test program, so the tests that use this table
// read a file's tags without loading a bundle. The EC223Bundle tests further down go through the
// module's own search for that library instead.
const ec223::qlVK2ParseCalls kLinkedParse = {&qlParseGetVK2BaseInfo, &qlParseVK2Property};

using Created = Ec223Object;

// Steps of 7 go through all 256 byte values before they repeat, so a block copied from a slightly
// wrong offset does not compare equal. Each block of a file gets its own seed, which also shows
// two blocks that changed places.
Bytes filled(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 7);
    return b;
}

std::vector<uint16_t> words(size_t n, uint16_t seed)
{
    std::vector<uint16_t> w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = uint16_t(seed + 3 * i);
    return w;
}

// The record is filled with 0xEE first, so a byte that the reader neither clears nor writes shows
// up as 0xEE and not as a chance 0. The stream ends with this function, so strip offsets in the
// record have to be applied to the caller's own bytes. The record is returned whatever the status
// is.
std::unique_ptr<qlVK2developInfo> readInfo(const Bytes& file, int32_t* status)
{
    BytesStream s(file);
    auto info = std::make_unique<qlVK2developInfo>();
    std::memset(info.get(), 0xEE, sizeof *info);
    *status = ec223::qlReadVK2developInfo(kLinkedParse, s.stream, info.get());
    return info;
}

// The length comes from the expected bytes: what the field holds beyond them is not compared, and
// an empty expectation would match anything. The untyped pointer lets packed fields of any
// alignment be passed.
bool same(const void* field, const Bytes& b)
{
    return std::memcmp(field, b.data(), b.size()) == 0;
}

// Compares in the machine's own byte order, so for a file of the other order the reader must
// already have swapped the words.
bool same(const void* field, const std::vector<uint16_t>& w)
{
    return std::memcmp(field, w.data(), 2 * w.size()) == 0;
}

// Builds the same content in both byte orders and expects the same record from each. The word
// arrays and numbers must come out in the machine's order, while wbData and the tuning blocks are
// compared as plain bytes. The values differ from field to field where they can, so that a tag
// stored in its neighbour's field is noticed.
TEST(EC223DevelopInfo, EveryFieldComesFromItsTag)
{
    for (Endian order : {Endian::Little, Endian::Big}) {
        Ec223File f = ec223File(16, 4, {1, 16, 0}, order);
        Vk2FileContent& c = f.content;
        c.orientation = 6;
        c.isoSpeed = 800;
        c.wbData = filled(692, 1);
        c.tuningA = filled(11348, 2);
        c.tuningB = filled(640, 3);
        c.tuningC = filled(7464, 4);
        c.shotInfo = words(33, 100);
        c.cameraSettings = words(46, 200);
        c.block1D = words(16, 300);
        c.block27 = {7, 8, 9};
        c.imageWidth = 2;
        c.imageHeight = 1;
        // 2 x 1 pixels of 3 samples of 16 bits take 2 x 3 x 2 = 12 bytes, which is the strip byte
        // count expected below.
        c.image = filled(12, 9);
        c.tagC5D9 = 0xC5D9;
        c.rawCompression = 7;
        c.tagC5D6 = 0x11223344;
        c.tagC5E0 = 0x55667788;
        const Bytes file = f.bytes();
        int32_t status = -1;
        const auto info = readInfo(file, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(info->orientation, 6);
        EXPECT_EQ(info->modelId, 0x02230000u);
        EXPECT_EQ(info->isoSpeed, 800);
        EXPECT_TRUE(same(info->wbData, c.wbData));
        EXPECT_TRUE(same(info->tuningA, c.tuningA));
        EXPECT_TRUE(same(info->tuningB, c.tuningB));
        EXPECT_TRUE(same(info->tuningC, c.tuningC));
        EXPECT_TRUE(same(&info->sensorLayout, c.sensorLayout));
        EXPECT_TRUE(same(info->shotInfo, c.shotInfo));
        EXPECT_TRUE(same(info->cameraSettings, c.cameraSettings));
        EXPECT_TRUE(same(info->block1D, c.block1D));
        EXPECT_TRUE(same(info->block27, c.block27));
        EXPECT_EQ(info->ifd2Width, 2);
        EXPECT_EQ(info->ifd2Height, 1);
        EXPECT_TRUE(same(info->ifd2BitsPerSample, std::vector<uint16_t>{16, 16, 16}));
        EXPECT_EQ(info->ifd2Compression, 1);
        // The record holds the strip's place in the file and not its bytes, so the offset is
        // proved by looking at what the file has there.
        EXPECT_TRUE(same(file.data() + info->ifd2StripOffset, c.image));
        EXPECT_EQ(info->ifd2SamplesPerPixel, 3);
        EXPECT_EQ(info->ifd2RowsPerStrip, 1);
        EXPECT_EQ(info->ifd2StripByteCount, 12u);
        EXPECT_EQ(info->ifd2TagC5D9, 0xC5D9u);
        EXPECT_EQ(info->rawCompression, 7);
        EXPECT_TRUE(same(file.data() + info->rawStripOffset, c.rawStrip));
        EXPECT_EQ(info->rawStripByteCount, c.rawStrip.size());
        EXPECT_EQ(info->rawTagC5D6, 0x11223344u);
        EXPECT_EQ(info->rawTagC5E0, 0x55667788u);
        EXPECT_TRUE(same(info->rawSlices, std::vector<uint16_t>{1, 16, 0}));
        // The record is cleared before it is read: padding and absent tags are 0.
        const auto* bytes = reinterpret_cast<const uint8_t*>(info.get());
        EXPECT_EQ(bytes[2] | bytes[3], 0);
        EXPECT_EQ(bytes[20438] | bytes[20439], 0);
    }
}

TEST(EC223DevelopInfo, TagsTheFileLacksOrHoldsWithAnotherTypeStayZero)
{
    Ec223File f = ec223File(16, 4, {1, 16, 0});
    // The ISO speed tag is among those left out, so the 800 set on the next line must not reach
    // the record. 0x002B is the tag behind tuningB, whose 640 bytes are then expected as zeros. A
    // missing tag is no error: the status stays 0.
    f.content.omit = {0x8827, 0x002B, 0xC5D9};
    f.content.isoSpeed = 800;
    int32_t status = -1;
    auto info = readInfo(f.bytes(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(info->isoSpeed, 0);
    EXPECT_TRUE(same(info->tuningB, Bytes(640, 0)));
    EXPECT_EQ(info->ifd2TagC5D9, 0u);
    EXPECT_EQ(info->modelId, 0x02230000u) << "the maker note is read all the same";

    // A file that is no VK2 file gives the parse library's code.
    Bytes notVk2 = f.bytes();
    // One changed byte in the header is enough for the parse library to refuse the file, and its
    // code has to come through qlReadVK2developInfo unchanged.
    notVk2[9] = 'X';
    readInfo(notVk2, &status);
    EXPECT_EQ(status, 0x0400002C);
}

// The first row is a good file and each later row spoils one property of it, so a refusal can be
// put down to that property. The refusals share status 7 and leave no object behind.
TEST(EC223Creation, RefusesFilesTheModuleCannotDevelop)
{
    // Starts from the valid record of a 16 x 4 frame and replaces words by index. Word 7 is the
    // area's right edge, inclusive: 16 is one past the last column, 15. Words 6 and 8 are its top
    // and bottom, so 3 and 2 turn it upside down. In the row with width 8194 the right edge of
    // 8000 still fits the frame, which leaves the width itself as the reason for the refusal.
    const auto layout = [](std::initializer_list<std::pair<int, uint16_t>> changes) {
        std::vector<uint16_t> r = ec223SensorRecord(16, 4);
        for (const auto& [word, value] : changes)
            r[size_t(word)] = value;
        return r;
    };
    const struct {
        const char* what;
        uint32_t modelId;
        std::vector<uint16_t> sensor;
        std::set<uint16_t> omit;
        int32_t status;
    } cases[] = {
        {"the camera's file", 0x02230000, layout({}), {}, 0},
        {"another model", 0x02240000, layout({}), {}, 7},
        {"no model id", 0x02230000, layout({}), {0x0010}, 7},
        {"no sensor record", 0x02230000, layout({}), {0x00E0}, 7},
        {"a sensor record of another size", 0x02230000, layout({{0, 36}}), {}, 7},
        {"an area beyond the frame", 0x02230000, layout({{7, 16}}), {}, 7},
        {"an area upside down", 0x02230000, layout({{6, 3}, {8, 2}}), {}, 7},
        {"a frame wider than any sensor", 0x02230000, layout({{1, 8194}, {7, 8000}}), {}, 7},
        {"no sensor strip", 0x02230000, layout({}), {0x0111}, 7},
    };
    for (const auto& c : cases) {
        Ec223File f = ec223File(16, 4, {1, 16, 0});
        f.content.modelId = c.modelId;
        f.content.sensorLayout = c.sensor;
        f.content.omit = c.omit;
        Created r(f.bytes());
        EXPECT_EQ(+r.status, c.status) << c.what;
        EXPECT_EQ(r.raw != nullptr, c.status == 0) << c.what;
    }

    // A strip that the file is too short to hold.
    Ec223File f = ec223File(16, 4, {1, 16, 0});
    Bytes cut = f.bytes();
    // The strip is found by its content, as the file builder chooses where it goes. The file is
    // then cut so that it ends one byte before the strip does, the smallest shortage there can be.
    const auto strip = std::search(cut.begin(), cut.end(), f.content.rawStrip.begin(), f.content.rawStrip.end());
    ASSERT_NE(strip, cut.end());
    cut.resize(size_t(strip - cut.begin()) + f.content.rawStrip.size() - 1);
    Created r(cut);
    EXPECT_EQ(+r.status, 7);
    EXPECT_EQ(r.raw, nullptr);
}

// Copies width x height samples out of the plane's memory stream, so the result can be compared
// without holding on to the stream. A null stream gives an empty vector, and the reason is then in
// status.
std::vector<uint16_t> planeOf(qlcRawInfo& raw, int32_t* status)
{
    qllStream* plane = raw.GetPlaneStream(status);
    if (!plane)
        return {};
    const auto* p = static_cast<const uint16_t*>(qlGetMemStreamBuffer(plane));
    const size_t n = size_t(raw.info.sensor.width) * raw.info.sensor.height;
    return std::vector<uint16_t>(p, p + n);
}

TEST(EC223RawObject, DecodesItsPlaneOnceThroughTheStreamItWasLastGiven)
{
    // Two slices of 20 columns and a last one of 24 make up the 64 columns, so the decoder has to
    // put slices of unequal width back in their places. In {1, 16, 0} one slice of 16 covers the
    // whole line.
    const Ec223File f = ec223File(64, 12, {2, 20, 24}, Endian::Big);
    auto created = std::make_unique<Created>(f.bytes());
    ASSERT_EQ(created->status, 0);
    // The file's stream is replaced (the develop library reopened the file) and the first is
    // gone before the plane is first needed.
    BytesStream second(created->bytes);
    EXPECT_EQ(qlReplaceStreamOfRaw(created->raw, second.stream), 0);
    qlDisposeMemStream(created->stream, 0);
    // The old stream has just been disposed of, so its pointer is replaced at once and created is
    // not left holding a dangling one.
    created->stream = qlCreateMemStream(1, QLL_PROGRESS_NONE, nullptr);
    int32_t status = -1;
    EXPECT_EQ(planeOf(*created->raw, &status), f.plane.samples);
    EXPECT_EQ(status, 0);
    EXPECT_NE(created->raw->cash->DecodedPlane(), nullptr);

    // A plane that cannot be decoded leaves no plane behind, and the next request tries again.
    Ec223File damaged = ec223File(16, 4, {1, 16, 0});
    damaged.content.slices = {1, 16, 0};
    damaged.content.rawStrip[2] = 0x00;  // the first segment's marker is no marker
    Created d(damaged.bytes());
    // Creation succeeds on the damaged strip, because the fault lies in the coded data and comes
    // to light when the plane is first asked for. Both attempts must then fail alike with status
    // 2, with nothing kept from the first that the second could take for a plane.
    ASSERT_EQ(+d.status, 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_TRUE(planeOf(*d.raw, &status).empty());
        EXPECT_EQ(status, 2);
        EXPECT_EQ(d.raw->cash->DecodedPlane(), nullptr);
    }
}

TEST(EC223Develop, TheRegionOfADevelop)
{
    // Left, right and top are set in each request, yet with bottom 0 they are ignored and the
    // whole 4000 x 3000 frame is taken at the given scale. Edges are inclusive, so 250 columns end
    // at 249. Scale 4096 is full size, and 0 is read as 4096.
    const auto region = [](int32_t scale, int32_t bottom) {
        qlcDevelopRequest r{};
        r.left = 10;
        r.right = 20;
        r.top = 30;
        r.bottom = bottom;
        r.scale = scale;
        return ec223::qlDevelopRegion(&r);
    };
    // 3000 x 256 / 4096 = 187.5 rounds up to 188 lines; 4000 x 256 / 4096 = 250 columns.
    const ec223::qlDevT_Dimension quarter = region(256, 0);
    EXPECT_EQ(+quarter.left, 0);
    EXPECT_EQ(+quarter.right, 249);
    EXPECT_EQ(+quarter.top, 0);
    EXPECT_EQ(+quarter.bottom, 187);
    const ec223::qlDevT_Dimension full = region(0, 0);
    EXPECT_EQ(+full.scale, 4096);
    EXPECT_EQ(+full.right, 3999);
    EXPECT_EQ(+full.bottom, 2999);
    // With a bottom edge the four edges come back as they were given: scale 2048 does not halve
    // them.
    const ec223::qlDevT_Dimension given = region(2048, 40);
    EXPECT_EQ(+given.left, 10);
    EXPECT_EQ(+given.right, 20);
    EXPECT_EQ(+given.top, 30);
    EXPECT_EQ(+given.bottom, 40);
    EXPECT_EQ(ec223::qlDevelopRegion(nullptr).right, 3999) << "kinds without a region develop the frame";
}

TEST(EC223Develop, AThumbnailTakesEveryPixelFromItsTruncatedPlace)
{
    // The 500 x 375 develop at scale 512 down to 160 x 120: pixel (i, j) of source (i x 3.125,
    // j x 3.125), truncated: 25 / 8 exactly, so integers say the same.
    const int sw = 500, sh = 375;
    // Adding the row number i / 1500 keeps rows apart for longer. By 31 alone, each row of 1500
    // bytes would start 164 further on modulo 256 and repeat after 64 rows; with the row number
    // the step is 165, which repeats only after 256.
    std::vector<uint8_t> src(size_t(sw) * sh * 3);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(i * 31 + i / 1500);
    std::vector<uint8_t> dst(160 * 120 * 3);
    EXPECT_EQ(ec223::qlResampleNearestRGB(sw, sh, 160, 120, sw / 160.0, src.data(), dst.data(), 3), 0);
    size_t wrong = 0;
    for (int i = 0; i < 120; ++i)
        for (int j = 0; j < 160; ++j)
            for (int k = 0; k < 3; ++k)
                wrong += dst[(size_t(i) * 160 + j) * 3 + k] != src[(size_t(i * 25 / 8) * sw + j * 25 / 8) * 3 + k];
    EXPECT_EQ(wrong, 0u);
}

// Reads the last word of the 692-byte wbData block from the object's own copy of the record.
// memcpy is used because the record is held as plain bytes.
int32_t wbWordAt688(const qlcRawInfo& raw)
{
    int32_t v;
    std::memcpy(&v, raw.record.data() + offsetof(qlVK2developInfo, wbData) + 688, 4);
    return v;
}

// Follows the order of the checks in the develop: a null object, then the mending of the white
// balance record, then the output kind, then the output stream. The word at 688 tells how far a
// refused call got.
TEST(EC223Develop, ChecksItsArgumentsAndMendsAnOldWhiteBalanceRecord)
{
    // The first word of wbData is the version of the white balance record. Version 3 is mended and
    // version 4 is left as it is, which the last lines of this test confirm.
    const auto developWith = [](int32_t wbVersion) {
        Ec223File f = ec223File(16, 4, {1, 16, 0});
        std::memcpy(f.content.wbData.data(), &wbVersion, 4);
        return f.bytes();
    };
    Created old(developWith(3));
    ASSERT_EQ(+old.status, 0);
    BytesStream out(Bytes(16, 0));
    EXPECT_EQ(ec223::qlDevelopEC223(nullptr, 0, {}, 4, nullptr, out.stream), 96);
    EXPECT_EQ(wbWordAt688(*old.raw), 0);
    EXPECT_EQ(ec223::qlDevelopEC223(old.raw, 0, {}, 0x86, nullptr, out.stream), 96);
    EXPECT_EQ(wbWordAt688(*old.raw), 0x195000) << "mended before the output kind is looked at";
    EXPECT_EQ(ec223::qlDevelopEC223(old.raw, 0, {}, 4, nullptr, nullptr), 98);

    // Parameters only need no output stream: the develop hands back the white balance of the
    // shot's preset, copied from the file's colour record, in the caller's block at 322.
    Ec223File shot = ec223File(16, 4, {1, 16, 0});
    ec223AcceptedTuning(shot.content);
    // Picks entry 2 of the presets. Entries are 32 bytes long and start at byte 8, so this one
    // lies at 8 + 32 x 2 = 72.
    shot.content.shotInfo[7] = 2;
    const int32_t entry2[8] = {1100, 1900, 1400, 1000, 5200, 0, 7, 0};  // G1, R, B, G2, temperature, -, tint, -
    std::memcpy(shot.content.wbData.data() + 8 + 32 * 2, entry2, sizeof entry2);
    Created parametersOnly(shot.bytes());
    ASSERT_EQ(+parametersOnly.status, 0);
    // 348 bytes is what the result needs: the done flag at 322 and 323, then six 32-bit words from
    // 324 to 347. The gains change places on the way, from G1, R, B, G2 in the file to R, G1, G2,
    // B here, and the two unused words of the entry are dropped.
    std::vector<uint8_t> block(348, 0);
    EXPECT_EQ(ec223::qlDevelopEC223(parametersOnly.raw, 0x20000007, {}, 4,
                                    reinterpret_cast<qlcDevelopParams*>(block.data()), nullptr),
              0);
    int16_t done;
    std::memcpy(&done, block.data() + 322, 2);
    int32_t result[6];
    std::memcpy(result, block.data() + 324, sizeof result);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(std::vector<int32_t>(result, result + 6), (std::vector<int32_t>{1900, 1100, 1000, 1400, 5200, 7}))
        << "R, G1, G2, B, temperature, tint";

    Created current(developWith(4));
    ASSERT_EQ(+current.status, 0);
    // A refused output kind is enough: the record is mended, or not, before the kind is looked at.
    EXPECT_EQ(ec223::qlDevelopEC223(current.raw, 0, {}, 0x86, nullptr, out.stream), 96);
    EXPECT_EQ(wbWordAt688(*current.raw), 0);
}

// rawmod223 as the develop library meets it: a bundle of the plug-ins folder, its exports found
// by name, the parse library beside it.
struct Ec223Exports {
    int32_t (*create)(qllStream*, qlcRawInfo**);
    int32_t (*dispose)(qlcRawInfo*);
    int32_t (*replace)(qlcRawInfo*, qllStream*);
    int32_t (*unfocus)(qlcRawInfo*);
    int32_t (*develop)(qlcRawInfo*, uint32_t, qlcDevelopRequest, uint8_t, qlcDevelopParams*, qllStream*);
    int32_t (*readInfo)(qllStream*, qlVK2developInfo*);

    // The casts take the types of the fields above, and nothing checks those against the exports.
    // When an export's signature changes, its field must be changed by hand. One name that is not
    // found makes the whole bind fail.
    bool bind(platform::Bundle& b)
    {
        const auto find = [&b](const char* name) { return b.GetFunction(name); };
        create = reinterpret_cast<decltype(create)>(find("VORud_CreateEC223RawObject"));
        dispose = reinterpret_cast<decltype(dispose)>(find("VORud_DisposeEC223RawObject"));
        replace = reinterpret_cast<decltype(replace)>(find("VORud_ReplaceStreamOfEC223Raw"));
        unfocus = reinterpret_cast<decltype(unfocus)>(find("VORud_UnFocusEC223RawObject"));
        develop = reinterpret_cast<decltype(develop)>(find("VORud_DevelopEC223"));
        readInfo = reinterpret_cast<decltype(readInfo)>(find("qlGetVK2developInfo"));
        return create && dispose && replace && unfocus && develop && readInfo;
    }
};

TEST(EC223Bundle, CreatesReadsAndDisposesThroughItsExports)
{
    platform::Bundle bundle;
    ASSERT_EQ(platform::Bundle::OpenByName(PANOQUILT_PLUGINS_DIR, "rawmod223", bundle), 0);
    Ec223Exports e{};
    ASSERT_TRUE(e.bind(bundle));
    const Ec223File f = ec223File(16, 4, {1, 16, 0}, Endian::Big);
    const Bytes file = f.bytes();
    BytesStream s(file);
    qlcRawInfo* raw = nullptr;
    ASSERT_EQ(e.create(s.stream, &raw), 0);
    ASSERT_NE(raw, nullptr);
    // Unfocus and replace need a live object, so dispose comes last. From there on raw is not
    // passed as an object again; the calls that follow use null to test the argument checks, where
    // a missing stream gives 98 and a missing object or result pointer 96.
    EXPECT_EQ(e.unfocus(raw), 0);
    EXPECT_EQ(e.replace(raw, s.stream), 0);
    EXPECT_EQ(e.dispose(raw), 0);
    for (auto* call : {e.dispose, e.unfocus})
        EXPECT_EQ(call(nullptr), 96);
    EXPECT_EQ(e.replace(nullptr, s.stream), 96);
    EXPECT_EQ(e.develop(nullptr, 0, {}, 4, nullptr, s.stream), 96);
    EXPECT_EQ(e.create(nullptr, &raw), 98);
    EXPECT_EQ(e.create(s.stream, nullptr), 96);

    qllStatus st = 0;
    s.stream->open(s.stream->context, QLL_OPEN_READ, &st);
    auto info = std::make_unique<qlVK2developInfo>();
    ASSERT_EQ(e.readInfo(s.stream, info.get()), 0);
    EXPECT_EQ(info->sensorLayout.width, 16);
    // The file is big-endian, so a slice width left unswapped would read as 4096 instead of 16.
    EXPECT_EQ(info->rawSlices[1], 16);
}

// Opening the bundle and finding its exports must still succeed without the parse library; the
// lack of it is reported as 98 by the calls that need it. The file handed in is a valid one, so
// its content cannot be the cause.
TEST(EC223Bundle, WithoutTheParseLibraryBesideItCreationFailsWith98)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(ql::privateTempFolder()) / "lonely-ec223";
    fs::create_directories(folder);
    // A bundle is a folder, hence the recursive copy. Overwriting allows for a copy left by a run
    // that stopped at an ASSERT before the removal at the end.
    fs::copy(std::string(PANOQUILT_PLUGINS_DIR) + "/rawmod223.bundle", folder / "rawmod223.bundle",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    platform::Bundle bundle;
    ASSERT_EQ(platform::Bundle::OpenAtPath((folder / "rawmod223.bundle").string(), bundle), 0);
    Ec223Exports e{};
    ASSERT_TRUE(e.bind(bundle));
    const Bytes file = ec223File(16, 4, {1, 16, 0}).bytes();
    BytesStream s(file);
    qlcRawInfo* raw = nullptr;
    EXPECT_EQ(e.create(s.stream, &raw), 98);
    EXPECT_EQ(raw, nullptr);
    auto info = std::make_unique<qlVK2developInfo>();
    EXPECT_EQ(e.readInfo(s.stream, info.get()), 98);
    fs::remove_all(folder);
}

}  // namespace
