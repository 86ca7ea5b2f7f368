#include "SceneComparison.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qltest {

namespace {

// One tone curve per channel, from the neutral parts of the scene: the mean scene value of the
// output values in each of 64 bins, straight between bin centres.
class ToneCurves {
public:
    ToneCurves(const std::vector<uint16_t>& rgb, const SceneFrame& f)
    {
        std::array<std::array<double, kBins>, 3> sum{};
        std::array<std::array<int, kBins>, 3> count{};
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const SceneColour s = sceneAt(f, x, y);
                if (!reproducible(f, x, y) || s.r != s.g || s.g != s.b)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    const int bin = rgb[(size_t(y) * size_t(f.width) + size_t(x)) * 3 + size_t(c)] * kBins / 65536;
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
                m_table[size_t(c)][size_t(b)] = known.empty() ? 0.0 : interpolate(known, b);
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

}  // namespace

SceneColour sceneAt(const SceneFrame& f, int x, int y)
{
    return sceneColour(int(std::lround(f.sensorX(x))), int(std::lround(f.sensorY(y))), f.sensorWidth, f.sensorHeight);
}

bool reproducible(const SceneFrame& f, int x, int y)
{
    const double sx = f.sensorX(x), sy = f.sensorY(y);
    const int w = f.sensorWidth, h = f.sensorHeight;
    // Margins of a few sensor samples, and of a few picture pixels at reduced scales.
    const double margin = 4 * std::max(1.0, f.step);
    if (sy < h / 2) {
        const double k = sx * 6.0 / w;
        return sy < h / 2 - margin && std::abs(k - std::round(k)) * w / 6 > margin;
    }
    if (sx < w / 2)
        return sy >= h / 2 + margin && sx < w / 2 - margin &&
               std::abs((sx - w / 4) * 8 - (sy - h * 3 / 4)) > 8 * margin;
    const double dx = sx - w / 2, dy = sy - h / 2;
    return std::sqrt(dx * dx + dy * dy) < 0.0625 * w;
}

std::array<double, 3> scenePatchMean(const std::vector<uint16_t>& rgb, const SceneFrame& f, int patch)
{
    std::array<double, 3> sum{};
    int n = 0;
    const double margin = 8 * std::max(1.0, f.step);
    for (int y = 0; y < f.height; ++y) {
        const double sy = f.sensorY(y);
        if (sy < margin || sy >= f.sensorHeight / 2 - margin)
            continue;
        for (int x = 0; x < f.width; ++x) {
            const double sx = f.sensorX(x);
            if (sx < patch * f.sensorWidth / 6 + margin || sx >= (patch + 1) * f.sensorWidth / 6 - margin)
                continue;
            ++n;
            for (int c = 0; c < 3; ++c)
                sum[size_t(c)] += rgb[(size_t(y) * size_t(f.width) + size_t(x)) * 3 + size_t(c)];
        }
    }
    for (double& v : sum)
        v /= std::max(n, 1);
    return sum;
}

double greyPatchOffset(const std::vector<uint16_t>& rgb, const SceneFrame& frame)
{
    double most = 0;
    for (const int patch : kGreyPatches) {
        const std::array<double, 3> m = scenePatchMean(rgb, frame, patch);
        const double mean = (m[0] + m[1] + m[2]) / 3;
        for (const double channel : m)
            most = std::max(most, mean > 0 ? std::abs(channel / mean - 1) : 1.0);
    }
    return most;
}

double fittedPsnr(const std::vector<uint16_t>& rgb, const SceneFrame& f)
{
    const ToneCurves curve(rgb, f);
    std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> pairs;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (reproducible(f, x, y)) {
                const size_t at = (size_t(y) * size_t(f.width) + size_t(x)) * 3;
                const SceneColour s = sceneAt(f, x, y);
                pairs.push_back({{curve(0, rgb[at]), curve(1, rgb[at + 1]), curve(2, rgb[at + 2])}, {s.r, s.g, s.b}});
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

}  // namespace qltest
