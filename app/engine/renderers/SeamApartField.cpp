#include "renderers/SeamApartField.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace seamapart {

namespace {

// The layers are compared on copies halved each way (a patch of 11 x 11 of their
// pixels spans the full-size patch), a quarter of the work; how far apart is then given
// in full-size pixels.
const int kHalving = 2;
const int kHalvedPatch = kPatch / kHalving;
// Displacements of the halved copies taken from box sums, each way: a fit within a few
// pixels is found and placed to a fraction of a pixel here.
const int kLocal = 2;
// The wide search runs on copies reduced this many times again, with patches of
// (2 kReducedPatch + 1)^2 reduced pixels (a little more than the full-size patch).
const int kReduce = 2;
const int kReducedPatch = 3;
const int kReducedSearch = kSearch / (kHalving * kReduce);
// Patches without detail both ways (sky, a straight edge) cannot show a double. The
// halved copies' gradients, a pixel of theirs spanning two, are stronger than the full
// size's where detail is coarse and weaker where it is fine: the floor is between.
const double kLeastDetail = 2.0;
const double kSmoothTimes = 2.0;
// Matched: the best difference below this share of what two unrelated patches differ.
const double kMatched = 0.3;
// Another match of the reduced copies within this factor of the near one's difference
// makes the near one doubtful.
const double kAmbiguous = 1.5;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

using Plane = std::vector<double>;

// Sums of `in` (w x h, row after row) over the (2 r + 1)^2 window centred on each pixel;
// NaN where the window leaves the plane.
Plane BoxSums(const Plane& in, int w, int h, int r)
{
    const size_t W = size_t(w);
    Plane rows(in.size(), kNaN), out(in.size(), kNaN);
    if (w < 2 * r + 1 || h < 2 * r + 1)
        return out;
    for (int y = 0; y < h; ++y) {
        const double* line = in.data() + size_t(y) * W;
        double* sums = rows.data() + size_t(y) * W;
        double s = 0;
        for (int x = 0; x <= 2 * r; ++x)
            s += line[x];
        sums[r] = s;
        for (int x = r + 1; x + r < w; ++x) {
            s += line[x + r] - line[x - r - 1];
            sums[x] = s;
        }
    }
    std::vector<double> acc(W, 0.0);
    for (int y = 0; y <= 2 * r; ++y)
        for (size_t x = 0; x < W; ++x)
            acc[x] += rows[size_t(y) * W + x];
    std::copy(acc.begin(), acc.end(), out.begin() + std::ptrdiff_t(size_t(r) * W));
    for (int y = r + 1; y + r < h; ++y) {
        const double* add = rows.data() + size_t(y + r) * W;
        const double* drop = rows.data() + size_t(y - r - 1) * W;
        for (size_t x = 0; x < W; ++x)
            acc[x] += add[x] - drop[x];
        std::copy(acc.begin(), acc.end(), out.begin() + std::ptrdiff_t(size_t(y) * W));
    }
    return out;
}

// One layer as planes for box sums: 1 where it has a pixel, its grey level and its
// square there, 0 elsewhere.
struct LayerPlanes {
    int w = 0, h = 0;
    std::vector<float> grey;  // -1 where the layer has no pixel
    Plane have, value, square;

    LayerPlanes(std::vector<float> grey_, int w_, int h_)
        : w(w_), h(h_), grey(std::move(grey_)), have(grey.size(), 0.0), value(grey.size(), 0.0),
          square(grey.size(), 0.0)
    {
        for (size_t i = 0; i < grey.size(); ++i)
            if (grey[i] >= 0) {
                have[i] = 1;
                value[i] = grey[i];
                square[i] = double(grey[i]) * grey[i];
            }
    }
    float At(int x, int y) const { return grey[size_t(y) * size_t(w) + size_t(x)]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// A layer reduced `kReduce` times: each reduced pixel the mean of its block, or -1
// where the layer lacks a pixel of the block.
std::vector<float> Reduced(const std::vector<float>& grey, int w, int h, int kReduce)
{
    const int rw = w / kReduce, rh = h / kReduce;
    std::vector<float> out(size_t(rw) * size_t(rh), -1.0f);
    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x) {
            double sum = 0;
            bool whole = true;
            for (int v = 0; v < kReduce && whole; ++v)
                for (int u = 0; u < kReduce && whole; ++u) {
                    const float g = grey[size_t(kReduce * y + v) * size_t(w) +
                                         size_t(kReduce * x + u)];
                    whole = g >= 0;
                    sum += g;
                }
            if (whole)
                out[size_t(y) * size_t(rw) + size_t(x)] = float(sum / (kReduce * kReduce));
        }
    return out;
}

// The zero-mean squared difference of the earlier layer's patches centred on given rows
// and columns x0 .. x1 - 1 against the later layer's patches displaced by each of a
// square of displacements, from box sums: sums of the earlier patch, of the later one at
// each place, and of their products displacement by displacement.
class Differences {
public:
    Differences(const LayerPlanes& earlier, const LayerPlanes& later, int radius, int reach,
                const std::vector<int>& rows, int x0, int x1,
                const std::function<void(int, const std::function<void(int)>&)>& forEach)
        : m_w(earlier.w), m_h(earlier.h), m_reach(reach), m_x0(std::max(x0, radius)),
          m_x1(std::min(x1, earlier.w - radius)), m_n(double((2 * radius + 1) * (2 * radius + 1)))
    {
        // Per patch: the earlier layer's mean and squared deviations, and the later
        // layer's sum and squared deviations (NaN where it does not cover the patch).
        // The five sums are taken side by side: each reads only its own plane.
        Plane haveB;
        const Plane* sources[] = {&earlier.value, &earlier.square, &later.value, &later.square,
                                  &later.have};
        Plane* sums[] = {&m_meanA, &m_da, &m_sb, &m_db, &haveB};
        forEach(5, [&](int t) { *sums[t] = BoxSums(*sources[t], m_w, m_h, radius); });
        for (size_t i = 0; i < m_da.size(); ++i) {
            m_da[i] -= m_meanA[i] * m_meanA[i] / m_n;
            m_meanA[i] /= m_n;
        }
        for (size_t i = 0; i < m_db.size(); ++i)
            m_db[i] = haveB[i] >= m_n - 0.5 ? m_db[i] - m_sb[i] * m_sb[i] / m_n : kNaN;
        m_rowIndex.assign(size_t(m_h), -1);
        for (int y : rows)
            if (y >= radius && y + radius < m_h && m_rowIndex[size_t(y)] < 0) {
                m_rowIndex[size_t(y)] = int(m_rows.size());
                m_rows.push_back(y);
            }
        const int side = 2 * reach + 1;
        const int span = std::max(0, m_x1 - m_x0);
        m_values.assign(m_rows.size() * size_t(span) * size_t(side * side), -1.0f);
        if (span == 0 || m_rows.empty())
            return;
        // The products are summed over the columns the patches reach and the rows from
        // the first patch's top to the last one's bottom.
        const int c0 = m_x0 - radius, c1 = m_x1 + radius;
        const int r0 = m_rows.front() - radius, r1 = m_rows.back() + radius + 1;
        const int width = c1 - c0;
        forEach(side * side, [&](int d) {
            const int dx = d % side - reach, dy = d / side - reach;
            float* out = m_values.data() + d;
            const size_t stride = size_t(side * side);
            // Row sums of the products over each patch's width, one line at a time, the
            // last 2 radius + 1 of them kept and summed down the columns.
            const int tall = 2 * radius + 1;
            std::vector<double> line(static_cast<size_t>(width)), kept(size_t(tall) * size_t(span)),
                acc(size_t(span), 0.0);
            for (int y = r0; y < r1; ++y) {
                const int by = y + dy;
                const double* a = earlier.value.data() + size_t(y) * size_t(m_w);
                const double* b = by >= 0 && by < m_h ? later.value.data() + size_t(by) * size_t(m_w) : nullptr;
                // Running totals of the products along the line (one addition a pixel,
                // nothing added where the later layer's displaced pixel is missing),
                // then each patch's row sum as a difference of two.
                const int in0 = b ? std::clamp(-dx, c0, c1) : c1;
                const int in1 = b ? std::clamp(m_w - dx, in0, c1) : c1;
                double total = 0;
                double* running = line.data();
                for (int x = c0; x < in0; ++x) {
                    running[x - c0] = total;
                    total += 0.0;
                }
                for (int x = in0; x < in1; ++x) {
                    running[x - c0] = total;
                    total += a[x] * b[x + dx];
                }
                for (int x = in1; x < c1; ++x) {
                    running[x - c0] = total;
                    total += 0.0;
                }
                double* row = kept.data() + size_t((y - r0) % tall) * size_t(span);
                const bool full = y - r0 >= tall;
                for (int x = 0; x < span; ++x) {
                    const double end = x + tall < width ? line[size_t(x + tall)] : total;
                    const double sum = end - line[size_t(x)];
                    acc[size_t(x)] += sum - (full ? row[x] : 0.0);
                    row[x] = sum;
                }
                const int centre = y - radius;
                if (y - r0 < tall - 1 || m_rowIndex[size_t(centre)] < 0)
                    continue;
                const size_t index = size_t(m_rowIndex[size_t(centre)]);
                for (int x = 0; x < span; ++x)
                    out[(index * size_t(span) + size_t(x)) * stride] =
                        float(FromSums(m_x0 + x, centre, dx, dy, acc[size_t(x)]));
            }
        });
    }

    // The difference at (x, y) for displacement (dx, dy), each within the reach; negative
    // where the later layer does not cover the displaced patch or (x, y) is not a centre.
    double At(int x, int y, int dx, int dy) const
    {
        const float* values = Of(x, y);
        return values ? values[(dy + m_reach) * (2 * m_reach + 1) + dx + m_reach] : -1.0;
    }
    // The differences at (x, y), displacement after displacement from (-reach, -reach)
    // row by row; null where (x, y) is not a centre.
    const float* Of(int x, int y) const
    {
        if (x < m_x0 || x >= m_x1 || y < 0 || y >= m_h || m_rowIndex[size_t(y)] < 0)
            return nullptr;
        const size_t side = size_t(2 * m_reach + 1);
        return m_values.data() +
               (size_t(m_rowIndex[size_t(y)]) * size_t(m_x1 - m_x0) + size_t(x - m_x0)) * side * side;
    }
    // The variance of the earlier patch at (x, y).
    double Spread(int x, int y) const
    {
        return m_da[size_t(y) * size_t(m_w) + size_t(x)] / m_n;
    }

private:
    // The difference from the sums, where the earlier layer covers the patch (the
    // caller makes sure of that) and the later one covers the displaced patch.
    double FromSums(int x, int y, int dx, int dy, double products) const
    {
        const int bx = x + dx, by = y + dy;
        if (bx < 0 || by < 0 || bx >= m_w || by >= m_h)
            return -1;
        const size_t a = size_t(y) * size_t(m_w) + size_t(x);
        const size_t b = size_t(by) * size_t(m_w) + size_t(bx);
        const double d = m_da[a] + m_db[b] - 2 * (products - m_meanA[a] * m_sb[b]);
        return std::isnan(d) ? -1.0 : std::max(0.0, d / m_n);
    }

    int m_w, m_h, m_reach, m_x0, m_x1;
    double m_n;
    Plane m_meanA, m_da, m_sb, m_db;
    std::vector<int> m_rowIndex, m_rows;
    std::vector<float> m_values;  // centre by centre, each displacement's
};

// Per pixel of a layer: the squared central differences both ways, halved (as a mean
// squared gradient) and, of the earlier layer, their products for the gradient tensor;
// 0 where a neighbour is missing.
struct Gradients {
    Plane energy, xx, yy, xy;
};

Gradients GradientsOf(const LayerPlanes& l)
{
    Gradients g;
    const size_t pixels = l.grey.size();
    g.energy.assign(pixels, 0.0);
    g.xx.assign(pixels, 0.0);
    g.yy.assign(pixels, 0.0);
    g.xy.assign(pixels, 0.0);
    for (int y = 1; y + 1 < l.h; ++y)
        for (int x = 1; x + 1 < l.w; ++x) {
            const float left = l.At(x - 1, y), right = l.At(x + 1, y), up = l.At(x, y - 1),
                        down = l.At(x, y + 1);
            if (left < 0 || right < 0 || up < 0 || down < 0)
                continue;
            const double dx = double(right) - left, dy = double(down) - up;
            const size_t i = size_t(y) * size_t(l.w) + size_t(x);
            g.energy[i] = (dx * dx + dy * dy) / 8.0;
            g.xx[i] = dx * dx / 4;
            g.yy[i] = dy * dy / 4;
            g.xy[i] = dx * dy / 4;
        }
    return g;
}

// Parabola vertex through three samples, as an offset from the middle one.
double Vertex(double left, double middle, double right)
{
    const double curve = left - 2 * middle + right;
    return curve > 0 ? std::clamp(0.5 * (left - right) / curve, -0.5, 0.5) : 0.0;
}

// The halved copies of a strip, their patch sums and their differences, with the copies
// reduced once more for a wider search: what each centre's measure reads, built once.
class HalvedField {
public:
    HalvedField(const SeamStrip& strip, const std::vector<int>& rows, int from, int to,
                double smooth, const std::function<void(int, const std::function<void(int)>&)>& forEach)
        : m_strip(strip),
          m_rows(rows),
          m_w(strip.width / kHalving),
          m_h(strip.height / kHalving),
          m_n((2 * kHalvedPatch + 1) * (2 * kHalvedPatch + 1)),
          m_fullSmooth(smooth),
          m_smooth(smooth * kSmoothTimes),
          m_x0(std::max(kEdge, Halved(from - strip.left))),
          m_x1(std::min(m_w - kEdge, Halved(to - strip.left) + 1)),
          m_ys(HalvedRows(rows, strip.top, m_h)),
          m_rw(m_w / kReduce),
          m_rh(m_h / kReduce),
          m_reducedRows(ReducedRows(m_ys, m_rh))
    {
        // The halved layers first, then what is built of them, side by side: each part
        // reads the layers and writes only its own planes.
        const std::vector<float>* layers[] = {&strip.earlier, &strip.later};
        std::optional<LayerPlanes>* halved[] = {&m_earlier, &m_later};
        forEach(2, [&](int t) {
            halved[t]->emplace(Reduced(*layers[t], strip.width, strip.height, kHalving), m_w, m_h);
        });
        const LayerPlanes& earlier = *m_earlier;
        const LayerPlanes& later = *m_later;
        forEach(5, [&](int t) {
            switch (t) {
            case 0:
                m_local.emplace(earlier, later, kHalvedPatch, kLocal, m_ys, m_x0, m_x1, forEach);
                break;
            case 1:
                m_reducedE.emplace(Reduced(earlier.grey, m_w, m_h, kReduce), m_rw, m_rh);
                m_reducedL.emplace(Reduced(later.grey, m_w, m_h, kReduce), m_rw, m_rh);
                m_reducedWhole = BoxSums(m_reducedE->have, m_rw, m_rh, kReducedPatch);
                m_wide.emplace(*m_reducedE, *m_reducedL, kReducedPatch, kReducedSearch,
                               m_reducedRows, m_x0 / kReduce, m_x1 / kReduce + 1, forEach);
                break;
            case 2:
                m_ge = GradientsOf(earlier);
                break;
            case 3:
                m_gl = GradientsOf(later);
                m_energyL = BoxSums(m_gl.energy, m_w, m_h, kHalvedPatch);
                break;
            default:
                m_earlierWhole = BoxSums(earlier.have, m_w, m_h, kEdge);
                m_laterWhole = BoxSums(later.have, m_w, m_h, kEdge);
                break;
            }
        });
        // The earlier layer's gradient sums, once its gradients are there.
        const Plane* gradients[] = {&m_ge.energy, &m_ge.xx, &m_ge.yy, &m_ge.xy};
        Plane* gradientSums[] = {&m_energyE, &m_xx, &m_yy, &m_xy};
        forEach(4, [&](int t) { *gradientSums[t] = BoxSums(*gradients[t], m_w, m_h, kHalvedPatch); });
    }

    // The halved and reduced copies' patches leave a pixel around them in the strip.
    static constexpr int kEdge = kHalvedPatch + 1;
    static int Halved(int v) { return v / kHalving; }

    // The centre at `column` of row k, written into *apart; left alone where the centre
    // is not measured.
    void MeasureCentre(int k, int column, float* apart) const;
    int HalvedRow(int k) const { return m_ys[size_t(k)]; }
    int Height() const { return m_h; }

private:
    static std::vector<int> HalvedRows(const std::vector<int>& rows, int top, int h)
    {
        std::vector<int> ys;
        for (int y : rows)
            ys.push_back(std::clamp(Halved(y - top), 0, h - 1));
        return ys;
    }
    static std::vector<int> ReducedRows(const std::vector<int>& ys, int rh)
    {
        std::vector<int> reducedRows;
        for (int y : ys)
            reducedRows.push_back(std::min(y / kReduce, rh - 1));
        return reducedRows;
    }
    // Whether the halved centre shows detail the later layer does not share smoothly.
    bool Measured(int x, size_t i) const;
    // The best of the halved displacements, -1 where none is known.
    double LocalBest(int x, int y, int* bx, int* by) const;
    // Another reduced match nearly as good as the near one and away from the halved best
    // (a repeated texture), into (cx, cy); whether one was found.
    bool RivalElsewhere(const float* reduced, double reducedNear, int bx, int by, int* cx,
                        int* cy) const;

    const SeamStrip& m_strip;
    const std::vector<int>& m_rows;
    const int m_w, m_h;
    std::optional<LayerPlanes> m_earlier, m_later;
    const int m_n;
    const double m_fullSmooth, m_smooth;
    const int m_x0, m_x1;
    const std::vector<int> m_ys;
    // Whether the earlier layer covers a patch and a pixel around it, and the later
    // layer's patch (for its smoothness); the patches' gradients.
    Plane m_earlierWhole, m_laterWhole;
    Gradients m_ge, m_gl;
    Plane m_energyE, m_energyL, m_xx, m_yy, m_xy;
    std::optional<Differences> m_local;
    const int m_rw, m_rh;
    std::optional<LayerPlanes> m_reducedE, m_reducedL;
    Plane m_reducedWhole;
    const std::vector<int> m_reducedRows;
    std::optional<Differences> m_wide;
};

bool HalvedField::Measured(int x, size_t i) const
{
    const int whole = (2 * kEdge + 1) * (2 * kEdge + 1);
    const int n = m_n;
    if (x < m_x0 || x >= m_x1)
        return false;
    if (!(m_earlierWhole[i] >= whole - 0.5))
        return false;
    if (m_laterWhole[i] >= whole - 0.5 && m_energyL[i] / n < m_smooth && m_energyE[i] / n < m_smooth)
        return false;
    const double mx = m_xx[i] / n, my = m_yy[i] / n, mxy = m_xy[i] / n;
    return !((mx + my) / 2 - std::hypot((mx - my) / 2, mxy) < kLeastDetail);
}

double HalvedField::LocalBest(int x, int y, int* bx, int* by) const
{
    double best = -1;
    for (int dy = -kLocal; dy <= kLocal; ++dy)
        for (int dx = -kLocal; dx <= kLocal; ++dx) {
            const double d = m_local->At(x, y, dx, dy);
            if (d >= 0 && (best < 0 || d < best)) {
                best = d;
                *bx = dx;
                *by = dy;
            }
        }
    return best;
}

bool HalvedField::RivalElsewhere(const float* reduced, double reducedNear, int bx, int by,
                                 int* cx, int* cy) const
{
    const int side = 2 * kReducedSearch + 1;
    auto away = [&](int dx, int dy) {
        return std::max(std::abs(kReduce * dx - bx), std::abs(kReduce * dy - by)) > kReduce;
    };
    auto value = [&](int dx, int dy) {
        return std::max(std::abs(dx), std::abs(dy)) <= kReducedSearch
                   ? double(reduced[(dy + kReducedSearch) * side + dx + kReducedSearch])
                   : -1.0;
    };
    bool elsewhere = false;
    double rival = kAmbiguous * reducedNear;
    for (int dy = -kReducedSearch; dy <= kReducedSearch; ++dy)
        for (int dx = -kReducedSearch; dx <= kReducedSearch; ++dx) {
            const double d = value(dx, dy);
            if (d < 0 || d >= rival ||
                !away(dx, dy))
                continue;
            bool least = true;
            for (int v = -1; v <= 1 && least; ++v)
                for (int u = -1; u <= 1 && least; ++u) {
                    const double other = value(dx + u, dy + v);
                    least = other < 0 || other >= d;
                }
            if (least) {
                rival = d;
                *cx = dx;
                *cy = dy;
                elsewhere = true;
            }
        }
    return elsewhere;
}

void HalvedField::MeasureCentre(int k, int column, float* apart) const
{
    const int y = m_ys[size_t(k)];
    const int x = Halved(column);
    const size_t i = size_t(y) * size_t(m_w) + size_t(x);
    if (!Measured(x, i))
        return;

    int bx = 0, by = 0;
    const double best = LocalBest(x, y, &bx, &by);
    // The reduced copies' best match, and how well they match where the halved
    // ones found their best.
    const int rx = std::min(x / kReduce, m_rw - 1), ry = m_reducedRows[size_t(k)];
    double reducedBest = -1;
    int cx = 0, cy = 0;
    const int side = 2 * kReducedSearch + 1;
    const float* reduced =
        m_reducedWhole[size_t(ry) * size_t(m_rw) + size_t(rx)] >=
                (2 * kReducedPatch + 1) * (2 * kReducedPatch + 1) - 0.5
            ? m_wide->Of(rx, ry)
            : nullptr;
    if (reduced)
        for (int d = 0; d < side * side; ++d)
            if (reduced[d] >= 0 && (reducedBest < 0 || reduced[d] < reducedBest)) {
                reducedBest = reduced[d];
                cx = d % side - kReducedSearch;
                cy = d / side - kReducedSearch;
            }
    const int nearX = int(std::lround(double(bx) / kReduce)),
              nearY = int(std::lround(double(by) / kReduce));
    // A reduced match counts as elsewhere more than a reduced pixel from the
    // halved best (a halved best of one pixel lies between two reduced ones).
    auto away = [&](int dx, int dy) {
        return std::max(std::abs(kReduce * dx - bx), std::abs(kReduce * dy - by)) > kReduce;
    };
    const double reducedNear =
        best >= 0 && reducedBest >= 0 ? m_wide->At(rx, ry, nearX, nearY) : -1;
    // What the reduced copies show elsewhere matches better, or the halved best
    // lies on the box sums' reach: the photos are several pixels apart there, as
    // far as the reduced copies tell.
    bool elsewhere = reducedBest >= 0 &&
                     away(cx, cy) &&
                     (reducedNear < 0 || reducedBest < reducedNear);
    const bool onEdge = best >= 0 && (std::abs(bx) == kLocal || std::abs(by) == kLocal);
    // In a repeated texture (waves, foliage) another match a few pixels off may be
    // as good at full size as the near one is: where the reduced copies show one
    // nearly as good, the patch counts as that far apart, so that no fade is
    // placed where the photos might show the texture doubled.
    if (!elsewhere && !onEdge && reducedNear > 0)
        elsewhere = RivalElsewhere(reduced, reducedNear, bx, by, &cx, &cy);
    if (elsewhere || onEdge || best < 0) {
        if (reducedBest < 0) {
            if (best >= 0)
                *apart = kFar;
            return;
        }
        const bool matched = reducedBest <= kMatched * 2 * m_wide->Spread(rx, ry) &&
                             std::abs(cx) < kReducedSearch && std::abs(cy) < kReducedSearch;
        *apart = matched ? float(kHalving * std::max(double(kLocal),
                                                     kReduce * std::hypot(cx, cy)))
                         : kFar;
        return;
    }
    if (best > kMatched * 2 * m_local->Spread(x, y)) {
        // The halved copies lose a fine texture's match within a pixel's
        // fraction: the full size tells.
        *apart = NearApart(m_strip, column + m_strip.left, m_rows[size_t(k)], m_fullSmooth);
        return;
    }
    auto at = [&](int dx, int dy) {
        const double d = m_local->At(x, y, dx, dy);
        return d < 0 ? best : d;
    };
    const double fx = bx + Vertex(at(bx - 1, by), best, at(bx + 1, by));
    const double fy = by + Vertex(at(bx, by - 1), best, at(bx, by + 1));
    *apart = float(kHalving * std::hypot(fx, fy));
}

}  // namespace

std::vector<std::vector<float>> Measure(
    const SeamStrip& strip, const std::vector<int>& rows, int from, int to, double smooth,
    const std::function<void(int, const std::function<void(int)>&)>& forEach)
{
    std::vector<std::vector<float>> out(rows.size(),
                                        std::vector<float>(size_t(std::max(0, strip.width)), kUnknown));
    const int w = strip.width / kHalving, h = strip.height / kHalving;
    const int e = HalvedField::kEdge;
    if (w <= 2 * e || h <= 2 * e)
        return out;
    const HalvedField field(strip, rows, from, to, smooth, forEach);
    forEach(int(rows.size()), [&](int k) {
        const int y = field.HalvedRow(k);
        if (y < e || y + e >= h)
            return;
        for (int column = std::max(0, from - strip.left); column < std::min(strip.width, to - strip.left); ++column) {
            // Every other full-size column is a centre.
            if (((column + strip.left) & 1) != 0)
                continue;
            field.MeasureCentre(k, column, &out[size_t(k)][size_t(column)]);
        }
    });
    return out;
}

float NearApart(const SeamStrip& strip, int x, int y, double smooth)
{
    const int e = kPatch + 1;
    if (!strip.Inside(x - e, y - e) || !strip.Inside(x + e, y + e))
        return kUnknown;
    const int n = (2 * kPatch + 1) * (2 * kPatch + 1);
    double sa = 0, saa = 0, xx = 0, yy = 0, xy = 0, energyE = 0;
    for (int v = -kPatch; v <= kPatch; ++v)
        for (int u = -kPatch; u <= kPatch; ++u) {
            const float l = strip.Earlier(x + u - 1, y + v), r = strip.Earlier(x + u + 1, y + v),
                        a = strip.Earlier(x + u, y + v - 1), b = strip.Earlier(x + u, y + v + 1),
                        c = strip.Earlier(x + u, y + v);
            if (l < 0 || r < 0 || a < 0 || b < 0 || c < 0)
                return kUnknown;
            const double gx = (r - l) / 2.0, gy = (b - a) / 2.0;
            xx += gx * gx;
            yy += gy * gy;
            xy += gx * gy;
            sa += c;
            saa += double(c) * c;
        }
    energyE = (xx + yy) / 2;
    if ((xx + yy) / (2 * n) - std::hypot((xx - yy) / (2 * n), xy / n) < kLeastDetail / kHalving)
        return kUnknown;
    if (energyE / n < smooth) {
        // Smooth in both layers: nothing a misfit could double.
        double energyL = 0;
        bool later = true;
        for (int v = -kPatch; v <= kPatch && later; ++v)
            for (int u = -kPatch; u <= kPatch && later; ++u) {
                const float l = strip.Later(x + u - 1, y + v), r = strip.Later(x + u + 1, y + v),
                            a = strip.Later(x + u, y + v - 1), b = strip.Later(x + u, y + v + 1);
                later = l >= 0 && r >= 0 && a >= 0 && b >= 0;
                energyL += ((r - l) * (r - l) + (b - a) * (b - a)) / 8.0;
            }
        if (later && energyL / n < smooth)
            return kUnknown;
    }
    auto difference = [&](int dx, int dy) {
        if (!strip.Inside(x + dx - kPatch, y + dy - kPatch) ||
            !strip.Inside(x + dx + kPatch, y + dy + kPatch))
            return -1.0;
        double sb = 0, sbb = 0, sab = 0;
        for (int v = -kPatch; v <= kPatch; ++v)
            for (int u = -kPatch; u <= kPatch; ++u) {
                const double pb = strip.Later(x + u + dx, y + v + dy);
                if (pb < 0)
                    return -1.0;
                sb += pb;
                sbb += pb * pb;
                sab += strip.Earlier(x + u, y + v) * pb;
            }
        const double da = saa - sa * sa / n, db = sbb - sb * sb / n, dab = sab - sa * sb / n;
        return std::max(0.0, (da + db - 2 * dab) / n);
    };
    // The differences within two pixels, the outer ring only when the best within one
    // lies on its edge.
    double values[5][5];
    for (auto& line : values)
        std::fill(std::begin(line), std::end(line), -2.0);
    auto value = [&](int dx, int dy) {
        double& d = values[dy + 2][dx + 2];
        if (d < -1.5)
            d = difference(dx, dy);
        return d;
    };
    double best = -1;
    int bx = 0, by = 0;
    auto within = [&](int reach) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const double d = value(dx, dy);
                if (d >= 0 && (best < 0 || d < best)) {
                    best = d;
                    bx = dx;
                    by = dy;
                }
            }
    };
    within(1);
    if (best >= 0 && (bx != 0 || by != 0))
        within(2);
    if (best < 0)
        return kUnknown;
    const double spread = saa / n - (sa / n) * (sa / n);
    if (best > kMatched * 2 * spread)
        return kFar;
    if (std::abs(bx) == 2 || std::abs(by) == 2)
        return float(kLocal);
    auto at = [&](int dx, int dy) {
        const double d = value(dx, dy);
        return d < 0 ? best : d;
    };
    const double fx = bx + Vertex(at(bx - 1, by), best, at(bx + 1, by));
    const double fy = by + Vertex(at(bx, by - 1), best, at(bx, by + 1));
    return float(std::hypot(fx, fy));
}

PatchDetail::PatchDetail(const SeamStrip& strip) : m_strip(strip), m_w(strip.width + 1)
{
    const int w = strip.width, h = strip.height;
    const size_t size = size_t(w + 1) * size_t(h + 1);
    // One block holds the four sums of every corner, each entry written once and none
    // cleared first: the draw waits for these tables.
    m_sums.reset(new double[kSums * size]);
    std::fill(m_sums.get(), m_sums.get() + kSums * size_t(m_w), 0.0);
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? -1.0f
                                                  : strip.earlier[size_t(y) * size_t(w) + size_t(x)];
    };
    for (int y = 0; y < h; ++y) {
        double* row = &m_sums[kSums * size_t(y + 1) * size_t(m_w)];
        const double* up = row - kSums * size_t(m_w);
        std::fill(row, row + kSums, 0.0);
        double sums[kSums] = {0, 0, 0, 0};
        for (int x = 0; x < w; ++x) {
            const float l = at(x - 1, y), r = at(x + 1, y), a = at(x, y - 1), b = at(x, y + 1),
                        c = at(x, y);
            if (l >= 0 && r >= 0 && a >= 0 && b >= 0 && c >= 0) {
                const double gx = (r - l) / 2.0, gy = (b - a) / 2.0;
                sums[kXx] += gx * gx;
                sums[kYy] += gy * gy;
                sums[kXy] += gx * gy;
                sums[kWhole] += 1;
            }
            const size_t i = kSums * size_t(x + 1);
            for (int k = 0; k < kSums; ++k)
                row[i + size_t(k)] = up[i + size_t(k)] + sums[k];
        }
    }
}

double PatchDetail::Sum(int table, int x, int y) const
{
    // The patch centred on strip pixel (x, y): rows and columns -kPatch .. kPatch.
    const size_t x0 = size_t(x - kPatch), x1 = size_t(x + kPatch + 1);
    const size_t y0 = size_t(y - kPatch), y1 = size_t(y + kPatch + 1);
    const size_t w = size_t(m_w);
    auto at = [&](size_t i) { return m_sums[kSums * i + size_t(table)]; };
    return at(y1 * w + x1) - at(y0 * w + x1) - at(y1 * w + x0) + at(y0 * w + x0);
}

bool PatchDetail::MayHaveDetail(int x, int y) const
{
    const int e = kPatch + 1;
    if (!m_strip.Inside(x - e, y - e) || !m_strip.Inside(x + e, y + e))
        return false;
    const int sx = x - m_strip.left, sy = y - m_strip.top;
    const double n = (2 * kPatch + 1) * (2 * kPatch + 1);
    if (Sum(kWhole, sx, sy) < n - 0.5)
        return false;
    const double xx = Sum(kXx, sx, sy), yy = Sum(kYy, sx, sy), xy = Sum(kXy, sx, sy);
    const double detail = (xx + yy) / (2 * n) - std::hypot((xx - yy) / (2 * n), xy / n);
    // A margin for the tables' other order of additions: NearApart decides near the limit.
    return detail >= 0.9 * kLeastDetail / kHalving;
}

}  // namespace seamapart
