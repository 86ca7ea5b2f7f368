/*
 * Scores a developed picture against the synthetic scene. SceneFrame places a picture pixel on the
 * sensor, sceneAt() gives the colour that belongs there, and reproducible() says whether the pixel
 * may take part in the fit. FittedPicture first builds the tone curves and then solves its matrix
 * on the curved values, so the order matters. The PSNR, zone plate and edge measures read the
 * picture through that fit, while the patch functions average the samples as they are.
 */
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
                // In a neutral pixel one scene value holds for all three channels, so each curve
                // can be learnt by itself. Coloured pixels wait for the matrix, which can undo
                // mixing between channels.
                if (!reproducible(f, x, y) || s.r != s.g || s.g != s.b)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    // 1536 * 64 / 65536 is bin 1 and 65535 falls in bin 63, so the index stays
                    // inside the table.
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
            // Bins that no neutral pixel reached are filled from their neighbours: with 0.2 in bin
            // 3 and 0.6 in bin 7, bin 5 gets 0.4. Beyond the outermost known bins the end value is
            // held.
            for (int b = 0; b < kBins; ++b)
                m_table[size_t(c)][size_t(b)] = known.empty() ? 0.0 : interpolate(known, b);
        }
    }
    double operator()(int c, double v) const
    {
        // A bin's mean stands at the bin's centre, hence the half: 1536 gives p = 1 and reads bin
        // 1 alone. A sample of 0 gives p = -0.5, which floor takes to -1, and both neighbours
        // clamp to bin 0; truncation would extrapolate there instead.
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
        // Needs a non-empty list in ascending bin order, as the constructor builds it; distinct
        // bins keep x1 - x0 from being zero.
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
    // Each pass clears column i from the rows above as well as below, so only the diagonal is left
    // and no back-substitution follows. The matrix must not be singular.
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
    // Takes the one sensor sample nearest the pixel's centre, not a mean over its area: at step 8
    // with left 0, pixel 0 lies at 3.5 and reads column 4.
    return sceneColour(int(std::lround(f.sensorX(x))), int(std::lround(f.sensorY(y))), f.sensorWidth, f.sensorHeight);
}

bool reproducible(const SceneFrame& f, int x, int y)
{
    const double sx = f.sensorX(x), sy = f.sensorY(y);
    const int w = f.sensorWidth, h = f.sensorHeight;
    // Margins of a few sensor samples, and of a few picture pixels at reduced scales.
    const double margin = 4 * std::max(1.0, f.step);
    if (sy < h / 2) {
        // Patch borders fall on whole values of k, and the distance to the nearest is turned back
        // into sensor samples. With w = 600, column 103 gives k = 1.03, 3 samples from a border
        // and inside the margin of 4.
        const double k = sx * 6.0 / w;
        return sy < h / 2 - margin && std::abs(k - std::round(k)) * w / 6 > margin;
    }
    // The edge moves one column for every eight rows. Both sides of the comparison are scaled by
    // 8, so the margin is a horizontal distance.
    if (sx < w / 2)
        return sy >= h / 2 + margin && sx < w / 2 - margin &&
               std::abs((sx - w / 4) * 8 - (sy - h * 3 / 4)) > 8 * margin;
    const double dx = sx - w / 2, dy = sy - h / 2;
    return std::sqrt(dx * dx + dy * dy) < 0.0625 * w;
}

std::array<double, 3> scenePatchMean(const std::vector<uint16_t>& rgb, const SceneFrame& f, int patch,
                                     double margin, int* pixels)
{
    std::array<double, 3> sum{};
    int n = 0;
    if (margin < 0)
        margin = 8 * std::max(1.0, f.step);
    for (int y = 0; y < f.height; ++y) {
        const double sy = f.sensorY(y);
        if (sy < margin || sy >= f.sensorHeight / 2 - margin)
            continue;
        for (int x = 0; x < f.width; ++x) {
            const double sx = f.sensorX(x);
            // Multiplying before the integer division spreads the remainder over the patches: for
            // a width of 4000, patch 1 runs from 666 to 1333, and a margin of 8 leaves 674 up to
            // 1325.
            if (sx < patch * f.sensorWidth / 6 + margin || sx >= (patch + 1) * f.sensorWidth / 6 - margin)
                continue;
            ++n;
            for (int c = 0; c < 3; ++c)
                sum[size_t(c)] += rgb[(size_t(y) * size_t(f.width) + size_t(x)) * 3 + size_t(c)];
        }
    }
    if (pixels)
        *pixels = n;
    // A patch with no pixels inside its margins yields zeros instead of a division by zero; the
    // pixel count tells this from a black patch.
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
        // Means of 1030, 1000 and 970 give 0.03. A patch with a mean of zero counts as wholly off,
        // so a black picture can't pass for a neutral one.
        for (const double channel : m)
            most = std::max(most, mean > 0 ? std::abs(channel / mean - 1) : 1.0);
    }
    return most;
}

namespace {

// The picture mapped to the scene: one tone curve per channel, then the least-squares 3 x 3
// matrix from the curved picture to the scene over the reproducible pixels.
class FittedPicture {
public:
    FittedPicture(const std::vector<uint16_t>& rgb, const SceneFrame& f) : m_rgb(rgb), m_frame(f), m_curve(rgb, f)
    {
        std::array<std::array<double, 3>, 3> normal{};
        std::array<std::array<double, 3>, 3> right{};
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (reproducible(f, x, y)) {
                    const std::array<double, 3> l = curved(x, y);
                    const SceneColour s = sceneAt(f, x, y);
                    const double t[3] = {s.r, s.g, s.b};
                    for (size_t i = 0; i < 3; ++i)
                        for (size_t j = 0; j < 3; ++j) {
                            // Sums for the normal equations: the products of curved channels are
                            // shared by the three scene channels, each of which has its own
                            // right-hand side.
                            normal[i][j] += l[i] * l[j];
                            right[j][i] += l[i] * t[j];
                        }
                }
        // solve3 works on copies, so the same sums serve all three rows of the matrix.
        for (size_t c = 0; c < 3; ++c)
            m_matrix[c] = solve3(normal, right[c]);
    }
    std::array<double, 3> operator()(int x, int y) const
    {
        const std::array<double, 3> l = curved(x, y);
        std::array<double, 3> v{};
        for (size_t c = 0; c < 3; ++c)
            v[c] = m_matrix[c][0] * l[0] + m_matrix[c][1] * l[1] + m_matrix[c][2] * l[2];
        return v;
    }

private:
    std::array<double, 3> curved(int x, int y) const
    {
        const size_t at = (size_t(y) * size_t(m_frame.width) + size_t(x)) * 3;
        return {m_curve(0, m_rgb[at]), m_curve(1, m_rgb[at + 1]), m_curve(2, m_rgb[at + 2])};
    }
    // Held by reference: the samples and the frame must outlive this object.
    const std::vector<uint16_t>& m_rgb;
    const SceneFrame& m_frame;
    ToneCurves m_curve;
    std::array<std::array<double, 3>, 3> m_matrix{};
};

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double psnrOf(const FittedPicture& fitted, const SceneFrame& f)
{
    double squared = 0;
    size_t count = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (reproducible(f, x, y)) {
                const std::array<double, 3> v = fitted(x, y);
                const SceneColour s = sceneAt(f, x, y);
                const double t[3] = {s.r, s.g, s.b};
                for (size_t c = 0; c < 3; ++c)
                    squared += (v[c] - t[c]) * (v[c] - t[c]);
                count += 3;
            }
    // The peak is 1, so this is the inverse of the mean squared error per channel in decibels; an
    // RMS error of 0.01 gives 40.
    return 10 * std::log10(double(count) / squared);
}

double zonePlateChromaOf(const FittedPicture& fitted, const SceneFrame& f)
{
    double chroma = 0, swing = 0;
    const double margin = 4 * std::max(1.0, f.step);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const double dx = f.sensorX(x) - f.sensorWidth / 2, dy = f.sensorY(y) - f.sensorHeight / 2;
            // The rings' frequency is the distance from the plate's corner over the sensor width.
            if (dx < margin || dy < margin || std::sqrt(dx * dx + dy * dy) > f.sensorWidth / 8.0)
                continue;
            const std::array<double, 3> v = fitted(x, y);
            const double grey = (v[0] + v[1] + v[2]) / 3;
            for (const double c : v)
                chroma += (c - grey) * (c - grey);
            // The plate is grey, so one channel gives its swing; the factor 3 matches the three
            // channels summed in chroma.
            const double s = sceneAt(f, x, y).g - 0.5;
            swing += 3 * s * s;
        }
    return swing > 0 ? std::sqrt(chroma / swing) : 0.0;
}

double edgeFringeOf(const FittedPicture& fitted, const SceneFrame& f)
{
    // A demosaic's colour sits within a sample or two of the edge; farther out lies flat colour,
    // which would only thin the figure.
    constexpr double kFringeReach = 2;
    // Opposite corners of the edge's quadrant, one on each side of the edge and far from it.
    const SceneColour bright = sceneColour(f.sensorWidth / 2 - 1, f.sensorHeight / 2, f.sensorWidth, f.sensorHeight);
    const SceneColour dark = sceneColour(0, f.sensorHeight - 1, f.sensorWidth, f.sensorHeight);
    const std::array<double, 3> across = {bright.r - dark.r, bright.g - dark.g, bright.b - dark.b};
    // The colours no blur or halo of the edge makes: orthogonal to the edge's colour axis and to grey.
    std::array<double, 3> grey = {1, 1, 1};
    // Takes from grey its part along the edge's colour axis. The two projections removed below are
    // then independent, and one direction of colour remains to be measured. The edge's two colours
    // must not differ by a pure grey, which would leave nothing here to divide by.
    const double a = dot(grey, across) / dot(across, across);
    for (size_t c = 0; c < 3; ++c)
        grey[c] -= a * across[c];
    double fringe = 0;
    size_t count = 0;
    const double margin = 8 * std::max(1.0, f.step);
    for (int y = 0; y < f.height; ++y) {
        const double sy = f.sensorY(y);
        if (sy < f.sensorHeight / 2 + margin || sy > f.sensorHeight - margin)
            continue;
        // The same line as in reproducible(): with a sensor height of 800, row 680 is 80 below row
        // 600 and the edge lies 10 columns right of a quarter of the width.
        const double edge = f.sensorWidth / 4 + (sy - f.sensorHeight * 3 / 4) / 8;
        for (int x = 0; x < f.width; ++x) {
            if (std::abs(f.sensorX(x) - edge) > kFringeReach)
                continue;
            const std::array<double, 3> v = fitted(x, y);
            std::array<double, 3> e = {v[0] - dark.r, v[1] - dark.g, v[2] - dark.b};
            // The share is not clamped: values below 0 or above 1 are overshoot along the colour
            // axis, which is a halo and not a fringe.
            const double t = dot(e, across) / dot(across, across);
            for (size_t c = 0; c < 3; ++c)
                e[c] -= t * across[c];
            const double u = dot(e, grey) / dot(grey, grey);
            for (size_t c = 0; c < 3; ++c)
                e[c] -= u * grey[c];
            fringe += dot(e, e);
            ++count;
        }
    }
    return count ? std::sqrt(fringe / double(count) / dot(across, across)) : 0.0;
}

}  // namespace

double fittedPsnr(const std::vector<uint16_t>& rgb, const SceneFrame& f)
{
    return psnrOf(FittedPicture(rgb, f), f);
}

double zonePlateChroma(const std::vector<uint16_t>& rgb, const SceneFrame& f)
{
    return zonePlateChromaOf(FittedPicture(rgb, f), f);
}

double edgeFringe(const std::vector<uint16_t>& rgb, const SceneFrame& f)
{
    return edgeFringeOf(FittedPicture(rgb, f), f);
}

FittedMeasures fittedMeasures(const std::vector<uint16_t>& rgb, const SceneFrame& f)
{
    // One fit walks the whole picture twice, for the curves and for the matrix, so the three
    // measures share it here.
    const FittedPicture fitted(rgb, f);
    return {psnrOf(fitted, f), zonePlateChromaOf(fitted, f), edgeFringeOf(fitted, f)};
}

}  // namespace qltest
