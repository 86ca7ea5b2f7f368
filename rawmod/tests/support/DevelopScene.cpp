#include "support/DevelopScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace rawtest {

namespace {

thread_local const DevelopScene* t_scene = nullptr;
thread_local bool t_refusals = false;

// The scene's colours by patch, for the channel that leads each coloured one: red, green, blue
// and yellow (red and green above blue).
bool ledByItsChannel(int patch, const std::array<double, 3>& m)
{
    switch (patch) {
    case 0: return m[0] > m[1] && m[0] > m[2];
    case 1: return m[1] > m[0] && m[1] > m[2];
    case 2: return m[2] > m[0] && m[2] > m[1];
    default: return m[0] > m[2] && m[1] > m[2];
    }
}

// The mean R, G, B of a patch's inside. Reduced pictures of small sensors keep only a few
// pixels of each patch, so the margin to its borders is a pixel and a half, not the eight the
// grey measure of the tests keeps.
std::array<double, 3> patchMean(const std::vector<uint16_t>& rgb, const qltest::SceneFrame& f, int patch)
{
    int n = 0;
    std::array<double, 3> mean = qltest::scenePatchMean(rgb, f, patch, 1.5 * std::max(2.0, f.step), &n);
    if (n == 0)
        mean = {-1, -1, -1};
    return mean;
}

std::string format(const char* f, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, f, v);
    return text;
}

}  // namespace

SceneVerdict judgeScene(const std::vector<uint8_t>& bytes, const DevelopScene& s)
{
    SceneVerdict v;
    const qltest::SceneFrame& f = s.frame;
    const size_t samples = size_t(f.width) * size_t(f.height) * 3;
    if (bytes.size() != samples * size_t(s.sampleBytes)) {
        v.summary = "wrote " + std::to_string(bytes.size()) + " bytes for a " + std::to_string(f.width) + " x " +
                    std::to_string(f.height) + " picture";
        return v;
    }
    // On the 16-bit scale the fitted tone curves are binned in; 8-bit samples are widened to it.
    std::vector<uint16_t> rgb(samples);
    if (s.sampleBytes == 1)
        std::transform(bytes.begin(), bytes.end(), rgb.begin(), [](uint8_t b) { return uint16_t(b * 257); });
    else if (samples)
        std::memcpy(rgb.data(), bytes.data(), samples * 2);
    std::vector<std::string> unmet;
    std::array<std::array<double, 3>, 6> patch;
    for (int k = 0; k < 6; ++k)
        patch[size_t(k)] = patchMean(rgb, f, k);
    if (patch[4][0] < 0 || patch[5][0] < 0) {
        v.summary = "the picture holds no grey patch";
        return v;
    }
    double grey = 0;
    for (const int k : qltest::kGreyPatches) {
        const std::array<double, 3>& m = patch[size_t(k)];
        const double mean = (m[0] + m[1] + m[2]) / 3;
        for (const double channel : m)
            grey = std::max(grey, mean > 0 ? std::abs(channel / mean - 1) : 1.0);
    }
    v.summary = "grey " + format("%.3f", grey);
    if (s.neutral && !(grey < kGreyPatchFloor))
        unmet.push_back("grey patches off grey");
    // The light grey (0.95) lies above the mid grey (0.5), however bright the tone curve renders
    // the mid grey; a strong cast may clip a channel of both, which then holds them level.
    bool ordered = patch[5][0] + patch[5][1] + patch[5][2] > kToneStep * (patch[4][0] + patch[4][1] + patch[4][2]);
    for (size_t c = 0; c < 3; ++c)
        ordered = ordered && patch[5][c] >= patch[4][c];
    if (!ordered)
        unmet.push_back("the light grey not above the mid grey");
    for (int k = 0; k < 4; ++k)
        if (patch[size_t(k)][0] >= 0 && !ledByItsChannel(k, patch[size_t(k)])) {
            ordered = false;
            unmet.push_back("patch " + std::to_string(k) + " not led by its channel");
        }
    v.summary += ordered ? ", tone order kept" : ", tone order broken";
    int reproducible = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            reproducible += qltest::reproducible(f, x, y);
    if (reproducible >= kPsnrPixels) {
        const double psnr = qltest::fittedPsnr(rgb, f);
        v.summary += ", fitted PSNR " + format("%.1f", psnr) + " dB";
        if (!(psnr > kFittedPsnrFloor))
            unmet.push_back("fitted PSNR below " + format("%.0f", kFittedPsnrFloor) + " dB");
    }
    v.met = unmet.empty();
    for (const std::string& u : unmet)
        v.summary += "; " + u;
    return v;
}

::testing::AssertionResult showsScene(const std::vector<uint8_t>& bytes, const DevelopScene& scene)
{
    const SceneVerdict v = judgeScene(bytes, scene);
    if (v.met)
        return ::testing::AssertionSuccess() << v.summary;
    // The picture that failed, to look at, named by its test and its place among the test's checks.
    static int failed = 0;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    keepScenePicture(bytes, scene,
                     (test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("scene")) + "-" +
                         std::to_string(failed++));
    return ::testing::AssertionFailure() << "the picture does not show the scene: " << v.summary;
}

void keepScenePicture(const std::vector<uint8_t>& bytes, const DevelopScene& s, const std::string& name)
{
    const char* folder = std::getenv("PANOQUILT_PICTURES");
    const size_t samples = size_t(s.frame.width) * size_t(s.frame.height) * 3;
    if (!folder || bytes.size() != samples * size_t(s.sampleBytes))
        return;
    std::ofstream f(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    f << "P6\n" << s.frame.width << " " << s.frame.height << "\n255\n";
    for (size_t i = 0; i < samples; ++i)
        f.put(char(s.sampleBytes == 1 ? bytes[i] : bytes[2 * i + 1]));
}

ExpectScene::ExpectScene(const DevelopScene& scene) : m_scene(scene), m_outer(t_scene)
{
    t_scene = &m_scene;
}

ExpectScene::~ExpectScene()
{
    t_scene = m_outer;
}

const DevelopScene* expectedScene()
{
    return t_scene;
}

ExpectRefusals::ExpectRefusals() : m_outer(t_refusals)
{
    t_refusals = true;
}

ExpectRefusals::~ExpectRefusals()
{
    t_refusals = m_outer;
}

bool refusalsExpected()
{
    return t_refusals;
}

}  // namespace rawtest
