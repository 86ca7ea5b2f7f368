// A whole develop through the colour stages: a synthetic scene made into a VKF file by the
// fixture kit, developed at full size with given gains and the processing-bypass word, compared
// with the scene it was made of.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "module/qlRawModule.h"
#include "support/RawFixtures.h"
#include "support/ScenePatches.h"
#include "support/WholeDevelop.h"

using namespace rawtest;

namespace {

// A sensor of 424 x 264 samples with an active area of 384 x 240.
const std::vector<uint16_t> kSensor = {34, 424, 264, 1, 1, 16, 4, 399, 243, 4, 4, 7, 243, 0, 0, 0, 0};
constexpr int kWidth = 384, kHeight = 240, kLeft = 16, kTop = 4;

struct Developed {
    int32_t status = -1;
    std::vector<uint16_t> samples;   // R, G, B per pixel, 16-bit or 8-bit values
    size_t writes = 0;
    uint32_t firstWrite = 0;
};

// The scene seen through colour filters that pass a share of the other colours, as real ones do.
constexpr double kCrosstalk = 0.2;

struct Light {
    double response[3] = {1.0, 1.0, 1.0};
    int32_t gains[4] = {1024, 1024, 1024, 1024};
    uint16_t blackLevel = 128;
};

Developed develop(uint8_t outputKind, double crosstalk, int16_t bypass = 1, const Light& light = {})
{
    auto profile = profileOfSensor("Scene424x264", kSensor);
    qltest::MosaicOptions m = profile->mosaic;
    m.noise = 0;
    m.crosstalk = crosstalk;
    m.blackLevel = light.blackLevel;
    for (int c = 0; c < 3; ++c)
        m.response[c] = light.response[c];
    const qltest::Bytes file = qltest::buildVkfRawFile(profile->desc, qltest::makeRggbMosaic(m));
    qlcDevelopParams params{};
    params.valuesGiven = 1;
    params.skip = bypass;
    params.wbGiven = 1;
    for (int k = 0; k < 4; ++k)
        params.wbGains[k] = light.gains[k];
    params.chromaMedian = 1;
    const WholeDevelop out =
        developWhole(*profile, file, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, outputKind, &params);
    Developed d;
    d.status = out.status;
    d.writes = out.writeSizes.size();
    d.firstWrite = d.writes ? out.writeSizes[0] : 0;
    if (outputKind == 7)
        d.samples = samples16(out.bytes);
    else
        d.samples.assign(out.bytes.begin(), out.bytes.end());
    return d;
}

qltest::SceneColour sceneAt(int x, int y)
{
    return qltest::sceneColour(kLeft + x, kTop + y, kSensor[1], kSensor[2]);
}

// Where the scene can be reproduced: the inside of the six patches, the two sides of the slanted
// edge away from it, and the zone plate up to an eighth of a cycle per pixel. (Beyond, the zone
// plate passes the mosaic's Nyquist limits and aliases in any demosaicing.)
bool reproducible(int x, int y)
{
    const int sx = kLeft + x, sy = kTop + y, w = kSensor[1], h = kSensor[2];
    if (sy < h / 2) {
        const double k = sx * 6.0 / w;
        return sy < h / 2 - 4 && std::abs(k - std::round(k)) * w / 6 > 4;
    }
    if (sx < w / 2)
        return sy >= h / 2 + 3 && sx < w / 2 - 3 && std::abs((sx - w / 4) * 8 - (sy - h * 3 / 4)) > 32;
    const double dx = sx - w / 2, dy = sy - h / 2;
    return std::sqrt(dx * dx + dy * dy) < 0.125 * w;
}

std::array<double, 3> patchMean(const Developed& d, int patch)
{
    return scenePatchMean(d.samples, kWidth, {kSensor[1], kSensor[2], kLeft, kTop}, patch);
}

// One tone curve per channel, from the neutral parts of the scene: the mean scene value of the
// output values in each of 64 bins, straight between bin centres.
class ToneCurves {
public:
    explicit ToneCurves(const Developed& d)
    {
        std::array<std::array<double, kBins>, 3> sum{};
        std::array<std::array<int, kBins>, 3> count{};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const qltest::SceneColour s = sceneAt(x, y);
                if (!reproducible(x, y) || s.r != s.g || s.g != s.b)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    const int bin = d.samples[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(c)] * kBins / 65536;
                    sum[size_t(c)][size_t(bin)] += s.r;
                    ++count[size_t(c)][size_t(bin)];
                }
            }
        for (int c = 0; c < 3; ++c) {
            std::vector<std::pair<double, double>> known;
            for (int b = 0; b < kBins; ++b)
                if (count[size_t(c)][size_t(b)])
                    known.emplace_back(b, sum[size_t(c)][size_t(b)] / count[size_t(c)][size_t(b)]);
            for (int b = 0; b < kBins; ++b)
                m_table[size_t(c)][size_t(b)] = interpolate(known, b);
        }
    }
    double operator()(int c, double v) const
    {
        const double p = v * kBins / 65536.0 - 0.5;
        const int i = int(std::floor(p));
        const double f = p - i;
        const auto at = [&](int k) { return m_table[size_t(c)][size_t(std::clamp(k, 0, kBins - 1))]; };
        return at(i) * (1 - f) + at(i + 1) * f;
    }

private:
    static constexpr int kBins = 64;
    static double interpolate(const std::vector<std::pair<double, double>>& known, double b)
    {
        if (b <= known.front().first)
            return known.front().second;
        for (size_t k = 1; k < known.size(); ++k)
            if (b <= known[k].first) {
                const auto& [x0, y0] = known[k - 1];
                const auto& [x1, y1] = known[k];
                return y0 + (y1 - y0) * (b - x0) / (x1 - x0);
            }
        return known.back().second;
    }
    std::array<std::array<double, kBins>, 3> m_table{};
};

// Solves the 3 x 3 system a x = b by elimination with pivoting.
std::array<double, 3> solve3(std::array<std::array<double, 3>, 3> a, std::array<double, 3> b)
{
    for (int i = 0; i < 3; ++i) {
        int p = i;
        for (int r = i + 1; r < 3; ++r)
            if (std::abs(a[size_t(r)][size_t(i)]) > std::abs(a[size_t(p)][size_t(i)]))
                p = r;
        std::swap(a[size_t(i)], a[size_t(p)]);
        std::swap(b[size_t(i)], b[size_t(p)]);
        for (int r = 0; r < 3; ++r)
            if (r != i) {
                const double f = a[size_t(r)][size_t(i)] / a[size_t(i)][size_t(i)];
                for (int k = 0; k < 3; ++k)
                    a[size_t(r)][size_t(k)] -= f * a[size_t(i)][size_t(k)];
                b[size_t(r)] -= f * b[size_t(i)];
            }
    }
    return {b[0] / a[0][0], b[1] / a[1][1], b[2] / a[2][2]};
}

// The PSNR (scene scale 0 ... 1) over the reproducible pixels after the tone curves and the
// least-squares 3 x 3 matrix from the curved output to the scene.
double fittedPsnr(const Developed& d)
{
    const ToneCurves curve(d);
    std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> pairs;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (reproducible(x, y)) {
                const size_t at = (size_t(y) * kWidth + size_t(x)) * 3;
                const qltest::SceneColour s = sceneAt(x, y);
                pairs.push_back({{curve(0, d.samples[at]), curve(1, d.samples[at + 1]), curve(2, d.samples[at + 2])},
                                 {s.r, s.g, s.b}});
            }
    std::array<std::array<double, 3>, 3> normal{};
    for (const auto& [l, t] : pairs)
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = 0; j < 3; ++j)
                normal[i][j] += l[i] * l[j];
    std::array<std::array<double, 3>, 3> m;
    for (size_t c = 0; c < 3; ++c) {
        std::array<double, 3> b{};
        for (const auto& [l, t] : pairs)
            for (size_t i = 0; i < 3; ++i)
                b[i] += l[i] * t[c];
        m[c] = solve3(normal, b);
    }
    double squared = 0;
    for (const auto& [l, t] : pairs)
        for (size_t c = 0; c < 3; ++c) {
            const double e = m[c][0] * l[0] + m[c][1] * l[1] + m[c][2] * l[2] - t[c];
            squared += e * e;
        }
    return 10 * std::log10(double(pairs.size() * 3) / squared);
}

class SceneDevelop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        wide = new Developed(develop(7, kCrosstalk));
        narrow = new Developed(develop(4, kCrosstalk));
    }
    static void TearDownTestSuite()
    {
        delete wide;
        delete narrow;
    }
    static Developed* wide;
    static Developed* narrow;
};
Developed* SceneDevelop::wide = nullptr;
Developed* SceneDevelop::narrow = nullptr;

TEST_F(SceneDevelop, WritesEveryLineOfTheActiveAreaInBothSampleSizes)
{
    ASSERT_EQ(wide->status, 0);
    ASSERT_EQ(narrow->status, 0);
    EXPECT_EQ(wide->writes, size_t(kHeight));
    EXPECT_EQ(wide->firstWrite, uint32_t(kWidth * 6));
    EXPECT_EQ(narrow->writes, size_t(kHeight));
    EXPECT_EQ(narrow->firstWrite, uint32_t(kWidth * 3));
    ASSERT_EQ(wide->samples.size(), narrow->samples.size());
    // The two conversions differ only in their rounding.
    for (size_t i = 0; i < wide->samples.size(); ++i)
        ASSERT_NEAR(narrow->samples[i], wide->samples[i] / 256.0, 1.5) << i;
}

void expectNeutralPatches(const Developed& d)
{
    for (int patch : kGreyPatches) {
        const auto m = patchMean(d, patch);
        const double lo = std::min({m[0], m[1], m[2]}), hi = std::max({m[0], m[1], m[2]});
        EXPECT_LT(hi / lo - 1, 0.02) << "patch " << patch << ": " << m[0] << " " << m[1] << " " << m[2];
    }
    // And the brighter one is brighter.
    EXPECT_GT(patchMean(d, 5)[1], patchMean(d, 4)[1] * 1.5);
}

TEST_F(SceneDevelop, NeutralPatchesStayNeutral)
{
    ASSERT_EQ(wide->status, 0);
    expectNeutralPatches(*wide);
}

// A cast of the light undone by the gains. (The black level is the white-balance preparation's
// to subtract, so this file has none.)
TEST(SceneDevelopUnderACast, GainsMakeTheNeutralPatchesNeutralAgain)
{
    Light cast;
    cast.response[0] = 0.6;
    cast.response[2] = 0.75;
    cast.gains[0] = 1707;   // 1024 / 0.6
    cast.gains[3] = 1365;   // 1024 / 0.75
    cast.blackLevel = 0;
    const Developed d = develop(7, kCrosstalk, 1, cast);
    ASSERT_EQ(d.status, 0);
    expectNeutralPatches(d);
    Light uncorrected = cast;
    uncorrected.gains[0] = uncorrected.gains[3] = 1024;
    const Developed plain = develop(7, kCrosstalk, 1, uncorrected);
    ASSERT_EQ(plain.status, 0);
    const auto grey = patchMean(plain, 4);
    EXPECT_LT(grey[0], grey[1] * 0.8);   // without the gains the grey stays cast
}

TEST_F(SceneDevelop, MatchesTheSceneAfterOneToneCurveAndOneMatrix)
{
    ASSERT_EQ(wide->status, 0);
    const double psnr = fittedPsnr(*wide);
    RecordProperty("psnr_dB", std::to_string(psnr));
    EXPECT_GE(psnr, 30.0);
}

}  // namespace
