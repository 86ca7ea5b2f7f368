// The EC223 develop driver behind the develop export: the parameters-only develop that hands the
// white balance back, the full frame as one develop of lines whatever task count the mode asks,
// and the small develops resampled from the scale-512 develop. The full-size graph and the reduced develops are stand-ins that write
// rows of a known pattern.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Ec223CameraFile.h"
#include "Ec223Objects.h"
#include "module/qlRawModule.h"
#include "qlEC223Context.h"
#include "qlEC223Develop.h"
#include "qlEC223Driver.h"
#include "qlEC223Profile.h"
#include "qlParse.h"
#include "streams/qlStreams.h"
#include "support/RawFixtures.h"

// Fields of packed records are compared by value (+field): a reference to one may be misaligned.

using namespace rawtest;
using namespace ec223;

namespace {

// A RAW object of a file whose records the parameter passes accept.
struct Object : Ec223Object {
    static qltest::Bytes accepted()
    {
        Ec223File f = ec223File(16, 4, {1, 16, 0});
        ec223AcceptedTuning(f.content);
        return f.bytes();
    }
    Object() : Ec223Object(accepted()) { EXPECT_EQ(status, 0); }
};

// The caller's block: values given, a white-balance mode, no stored result.
std::vector<uint8_t> block(int32_t wbMode)
{
    std::vector<uint8_t> b(QL_EC223_PARAMS_BYTES, 0);
    const uint16_t given = 1;
    std::memcpy(b.data() + 2, &given, 2);
    std::memcpy(b.data() + 6 + offsetof(qlEC223UserParams, wbMode), &wbMode, 4);
    return b;
}

qlWbResult resultIn(const std::vector<uint8_t>& b)
{
    qlWbResult r;
    std::memcpy(&r, b.data() + 322, sizeof r);
    return r;
}

TEST(EC223DevelopDriver, AParametersOnlyDevelopHandsTheWhiteBalanceBack)
{
    Object o;
    std::vector<uint8_t> b = block(3);
    auto* params = reinterpret_cast<qlcDevelopParams*>(b.data());
    ASSERT_EQ(qlDevelopEC223(o.raw, 7, {}, 4, params, nullptr), 0);
    const qlWbResult r = resultIn(b);
    EXPECT_EQ(+r.wbDone, 1);
    EXPECT_EQ(+r.wbGainR, 1800);
    EXPECT_EQ(+r.wbGainG1, 1024);
    EXPECT_EQ(+r.wbGainG2, 1024);
    EXPECT_EQ(+r.wbGainB, 1500);
    EXPECT_EQ(+r.wbTemperature, 5003);
    EXPECT_EQ(+r.wbTint, 3);
    EXPECT_EQ(o.raw->output, nullptr) << "the develop has ended";

    // A stored result is kept and not computed again.
    std::vector<uint8_t> given = block(3);
    const qlWbResult stored = {1, 900, 1000, 1001, 1100, 42, -3};
    std::memcpy(given.data() + 322, &stored, sizeof stored);
    ASSERT_EQ(qlDevelopEC223(o.raw, 7, {}, 4, reinterpret_cast<qlcDevelopParams*>(given.data()), nullptr), 0);
    EXPECT_EQ(std::memcmp(given.data() + 322, &stored, sizeof stored), 0);

    // A mode without a source fails, and the develop is over all the same.
    std::vector<uint8_t> none = block(7);
    EXPECT_EQ(qlDevelopEC223(o.raw, 7, {}, 4, reinterpret_cast<qlcDevelopParams*>(none.data()), nullptr), 96);
    EXPECT_EQ(o.raw->output, nullptr);
}

// The stand-in graph: each row of the band a known pattern of the row and column, a progress
// report after each; the bands it was given, in order of arrival.
std::mutex gBandsLock;
std::vector<std::pair<int32_t, int32_t>> gBands;
int32_t gFailWith = 0;

uint8_t patternAt(int32_t y, int32_t byte)
{
    return uint8_t(y * 7 + byte * 3 + (y >> 8));
}

int32_t patternLines(qlcRawInfo&, qlDevelopBand& band)
{
    {
        std::lock_guard<std::mutex> l(gBandsLock);
        gBands.emplace_back(band.top, band.bottom);
    }
    if (gFailWith)
        return gFailWith;
    const int32_t bytes = (band.right - band.left + 1) * (band.outputKind == 7 ? 6 : 3);
    std::vector<uint8_t> row(static_cast<size_t>(bytes));
    for (int32_t y = band.top; y <= band.bottom; ++y) {
        for (int32_t i = 0; i < bytes; ++i)
            row[size_t(i)] = patternAt(y, i);
        qllStatus st = 0;
        uint32_t length = uint32_t(bytes);
        band.out->write(band.out->context, row.data(), &length, &st);
        if (st)
            return st;
    }
    return 0;
}

int32_t notUsed(qlcRawInfo&, uint8_t, qllStream*)
{
    return 99;
}

const qlEC223Develops kPatternDevelops = {&patternLines, &notUsed, &notUsed};

struct FullDevelop {
    int32_t status;
    std::vector<uint8_t> bytes;
    std::vector<std::pair<int32_t, int32_t>> bands;
};

FullDevelop developFull(uint32_t mode, uint8_t outputKind, qlcDevelopRequest request = {})
{
    Object o;
    gBands.clear();
    qllStream* out = qlCreateStepMemStream(1 << 22, QLL_PROGRESS_NONE, nullptr, "out");
    std::vector<uint8_t> b = block(3);
    FullDevelop d;
    d.status = qlDevelopEC223With(kPatternDevelops, o.raw, mode, request, outputKind,
                                  reinterpret_cast<qlcDevelopParams*>(b.data()), out);
    const auto* p = static_cast<const uint8_t*>(qlGetMemStreamBuffer(out));
    d.bytes.assign(p, p + qlGetMemStreamLength(out));
    d.bands = gBands;
    qlDisposeMemStream(out, 1);
    return d;
}

bool isPattern(const std::vector<uint8_t>& bytes, int32_t rowBytes, int32_t rows)
{
    if (bytes.size() != size_t(rowBytes) * size_t(rows))
        return false;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t i = 0; i < rowBytes; ++i)
            if (bytes[size_t(y) * size_t(rowBytes) + size_t(i)] != patternAt(y, i))
                return false;
    return true;
}

// The mode's task count chooses no arrangement of threads: the whole frame, or a region, is one
// develop of its lines (which spread over the develop's own threads in bands), whatever it asks.
TEST(EC223DevelopDriver, TheTaskCountOfTheModeLeavesTheFrameOneDevelop)
{
    for (uint8_t outputKind : {uint8_t(4), uint8_t(7)}) {
        const int32_t rowBytes = 4000 * (outputKind == 7 ? 6 : 3);
        const FullDevelop one = developFull(0, outputKind);
        ASSERT_EQ(+one.status, 0);
        EXPECT_EQ(one.bands, (std::vector<std::pair<int32_t, int32_t>>{{0, 2999}}));
        EXPECT_TRUE(isPattern(one.bytes, rowBytes, 3000));
        const FullDevelop two = developFull(0x20000000, outputKind);
        ASSERT_EQ(+two.status, 0);
        EXPECT_EQ(two.bands, one.bands);
        EXPECT_TRUE(two.bytes == one.bytes);
    }
    qlcDevelopRequest whole{2, 0, 3999, 0, 2999, 4096};
    EXPECT_EQ(developFull(0x20000002, 4, whole).bands.size(), 1u);
    qlcDevelopRequest offset{2, 1, 3999, 0, 2999, 4096};
    const FullDevelop shifted = developFull(0x20000002, 4, offset);
    ASSERT_EQ(shifted.bands.size(), 1u);
    EXPECT_EQ(shifted.bands[0], std::make_pair(0, 2999));
}

// A failure of the lines is the develop's status, and nothing of the frame reaches the output.
TEST(EC223DevelopDriver, AFailureOfTheLinesIsReturned)
{
    gFailWith = 77;
    const FullDevelop d = developFull(0x20000000, 4);
    gFailWith = 0;
    EXPECT_EQ(+d.status, 77);
    EXPECT_TRUE(d.bytes.empty());
}

// The stand-in scale-512 develop: 500 x 375 pixels of a known pattern, of 3 bytes, or of 6 for
// 16-bit samples.
uint8_t smallAt(size_t i)
{
    return uint8_t(i * 31 + i / 1500);
}

int32_t smallDevelop(qlcRawInfo& raw, uint8_t outputKind, qllStream* out)
{
    std::vector<uint8_t> image(500 * 375 * (outputKind == 7 ? 6 : 3));
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = smallAt(i);
    qllStatus st = 0;
    uint32_t length = uint32_t(image.size());
    out->write(out->context, image.data(), &length, &st);
    qlEC223Context& c = *qlContextOf(raw);
    c.request.outWidth = 500;
    c.request.outHeight = 375;
    c.developCompleted = 1;
    return st;
}

const qlEC223Develops kSmallDevelops = {&patternLines, &smallDevelop, &notUsed};

TEST(EC223DevelopDriver, SmallDevelopsAreResampledFromTheScale512Develop)
{
    const struct {
        const char* what;
        uint32_t kind;
        qlcDevelopRequest request;
        int32_t width, rows, left, top;
    } cases[] = {
        {"a thumbnail", 1, {}, 160, 120, 0, 0},
        {"scale 256, the whole frame", 2, {2, 0, 0, 0, 0, 256}, 250, 188, 0, 0},
        {"scale 256, a rectangle", 2, {2, 10, 19, 100, 104, 256}, 10, 5, 10, 100},
    };
    // 16-bit samples are resampled whole pixels of 6 bytes, as 8-bit ones are of 3.
    for (const uint8_t kind : {uint8_t(4), uint8_t(7)})
        for (const auto& c : cases) {
            const size_t pixel = kind == 7 ? 6 : 3;
            const std::string what = std::string(c.what) + ", output kind " + std::to_string(kind);
            Object o;
            qllStream* out = qlCreateStepMemStream(1 << 22, QLL_PROGRESS_NONE, nullptr, "out");
            ASSERT_EQ(qlDevelopEC223With(kSmallDevelops, o.raw, c.kind, c.request, kind, nullptr, out), 0) << what;
            const auto* p = static_cast<const uint8_t*>(qlGetMemStreamBuffer(out));
            ASSERT_EQ(qlGetMemStreamLength(out), uint32_t(c.width * c.rows) * pixel) << what;
            // The target's pixel (i, j) is the small develop's (trunc(i x step), trunc(j x step)).
            const int32_t target = c.kind == 1 ? 160 : 250;
            size_t wrong = 0;
            for (int32_t i = 0; i < c.rows; ++i)
                for (int32_t j = 0; j < c.width; ++j) {
                    const int32_t y = c.top + i, x = c.left + j;
                    const size_t sy = size_t(y * 500 / target), sx = size_t(x * 500 / target);
                    for (size_t k = 0; k < pixel; ++k)
                        wrong += p[(size_t(i) * size_t(c.width) + size_t(j)) * pixel + k] !=
                                 smallAt((sy * 500 + sx) * pixel + k);
                }
            EXPECT_EQ(wrong, 0u) << what;
            qlDisposeMemStream(out, 1);
        }

    // What the small image does not have is refused before anything is developed.
    Object o;
    qllStream* out = qlCreateStepMemStream(1 << 22, QLL_PROGRESS_NONE, nullptr, "out");
    const qlcDevelopRequest beyond{2, 0, 250, 0, 10, 256}, negative{2, 0, 10, 0, 10, -5};
    EXPECT_EQ(qlDevelopEC223With(kSmallDevelops, o.raw, 2, beyond, 4, nullptr, out), 96);
    EXPECT_EQ(qlDevelopEC223With(kSmallDevelops, o.raw, 2, negative, 4, nullptr, out), 96);
    EXPECT_EQ(qlGetMemStreamLength(out), 0u);
    qlDisposeMemStream(out, 1);
}

// Stand-in reduced develops that find, keep or make the reduced-scale cache and complete.
bool gHadCache = false;

int32_t completing(qlcRawInfo& raw)
{
    gHadCache = raw.cash->RG1G2B() != nullptr;
    if (!gHadCache) {
        const qlcImgLayout l = {34, 100, 100, 0, 0, 0, 0, 99, 99, 0, 0, 0, 0, {0, 0, 0, 0}};
        raw.cash->SetRG1G2B(std::make_unique<qlcRG1G2B_DataCash>(1024, l));
    }
    qlContextOf(raw)->developCompleted = 1;
    return 0;
}

int32_t completingAt512(qlcRawInfo& raw, uint8_t, qllStream*)
{
    const bool had = raw.cash->RG1G2B() != nullptr;
    qlContextOf(raw)->developCompleted = 1;
    gHadCache = had;
    return 0;
}

int32_t completingScaled(qlcRawInfo& raw, uint8_t, qllStream*)
{
    return completing(raw);
}

const qlEC223Develops kCachingDevelops = {&patternLines, &completingAt512, &completingScaled};

TEST(EC223DevelopDriver, WhichReducedCacheSurvivesIntoTheNextDevelop)
{
    const qlcDevelopRequest at1024{2, 0, 99, 0, 99, 1024}, at512{2, 0, 49, 0, 49, 512}, elsewhere{2, 0, 9, 0, 9, 512};
    const auto develop = [](qlcRawInfo* raw, const qlcDevelopRequest& r) {
        qllStream* out = qlCreateStepMemStream(1024, QLL_PROGRESS_NONE, nullptr, "out");
        const int32_t s = qlDevelopEC223With(kCachingDevelops, raw, 2, r, 4, nullptr, out);
        qlDisposeMemStream(out, 1);
        return s;
    };
    {
        // The first develop's completion is remembered and cleared as it ends: the same request
        // again does not find its cache.
        Object o;
        ASSERT_EQ(develop(o.raw, at1024), 0);
        ASSERT_EQ(develop(o.raw, at1024), 0);
        EXPECT_FALSE(gHadCache);
    }
    {
        // A completed develop at scale 512 between them keeps it, whatever its region.
        Object o;
        ASSERT_EQ(develop(o.raw, at1024), 0);
        ASSERT_EQ(develop(o.raw, elsewhere), 0);
        EXPECT_TRUE(gHadCache) << "a develop at scale 512 keeps the reduced-scale cache";
        ASSERT_EQ(develop(o.raw, at512), 0);
        ASSERT_EQ(develop(o.raw, at1024), 0);
        EXPECT_TRUE(gHadCache);
    }
    {
        // A full-frame develop releases every cache as it ends.
        Object o;
        ASSERT_EQ(develop(o.raw, at1024), 0);
        qllStream* out = qlCreateStepMemStream(1 << 22, QLL_PROGRESS_NONE, nullptr, "out");
        ASSERT_EQ(qlDevelopEC223With(kCachingDevelops, o.raw, 0, {}, 4, nullptr, out), 0);
        qlDisposeMemStream(out, 1);
        EXPECT_EQ(o.raw->cash->RG1G2B(), nullptr);
    }
}

TEST(EC223DevelopDriver, KindsAndScalesTheDispatchCannotDevelopFailWith2)
{
    Object o;
    qllStream* out = qlCreateStepMemStream(1 << 22, QLL_PROGRESS_NONE, nullptr, "out");
    EXPECT_EQ(qlDevelopEC223With(kPatternDevelops, o.raw, 5, {}, 4, nullptr, out), 2);
    EXPECT_EQ(qlDevelopEC223(o.raw, 0, {}, 4, nullptr, out), 96) << "the whole frame lies past this sensor";
    EXPECT_EQ(o.raw->output, nullptr);
    qlDisposeMemStream(out, 1);
}

}  // namespace
