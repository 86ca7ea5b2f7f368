// Where two photos meet, the panorama fades one into the other: where they are placed
// apart, the fade shows both, a translucent double. These tests draw each photo of a
// stitch alone, where the stitch places it, and measure how far apart the two photos
// of every seam show the same detail where the panorama mixes their fine detail. The
// measure is block matching on the two layers, independent of how the engine registered,
// bent or blended them.
//   QLSTITCH_PHOTOS=DIR  the real photographs' folder, when not beside the project.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CropPlan.h"
#include "Options.h"
#include "PhotoChecks.h"
#include "PhotoPreparer.h"
#include "Projection.h"
#include "SampleMaker.h"
#include "TempFolder.h"
#include "dib/CDib.h"
#include "dib/DibRows.h"
#include "interface/CurrentStitch.h"
#include "manager/CStitchManager.h"
#include "qlproc.h"

namespace fs = std::filesystem;
using namespace qlstitch;

namespace {

// A photo drawn alone: its grey levels and colours where it is drawn, -1 where it is not.
struct Layer {
    int width = 0, height = 0;
    std::vector<float> grey;
    std::vector<unsigned> colour;  // blue, green and red bytes
    float at(int x, int y) const { return grey[size_t(y) * size_t(width) + size_t(x)]; }
    unsigned colourAt(int x, int y) const { return colour[size_t(y) * size_t(width) + size_t(x)]; }
    bool drawn(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && at(x, y) >= 0;
    }
};

// The panorama's pixels are blue, green, red; an unpainted one holds 255 in the blue
// byte, as the renderer tells it.
Layer LayerOf(CDib& panorama)
{
    Layer layer;
    const DibRows rows = LockDibRows(panorama);
    if (rows.valid()) {
        layer.width = rows.width;
        layer.height = rows.height;
        layer.grey.resize(size_t(rows.width) * size_t(rows.height));
        layer.colour.resize(layer.grey.size());
        for (int y = 0; y < rows.height; ++y) {
            const unsigned char* p = rows.Row(y);
            for (int x = 0; x < rows.width; ++x, p += 3) {
                const size_t i = size_t(y) * size_t(rows.width) + size_t(x);
                layer.grey[i] = p[0] == 255 ? -1.0f : (p[0] + p[1] + p[2]) / 3.0f;
                layer.colour[i] = p[0] | unsigned(p[1]) << 8 | unsigned(p[2]) << 16;
            }
        }
    }
    panorama.UnlockDibHandle();
    return layer;
}

const int kHalf = 10;    // patches of 21 x 21
const int kSearch = 20;  // displacements tried, each way
const int kRowStep = 3;  // between the rows whose blend is measured
const int kAlongStep = 6;  // between patch centres along a row
// Patches without detail both ways (sky, a straight edge) cannot tell a displacement.
const double kLeastDetail = 2.0;
// How far past the later photo's edge its blend is looked for.
const int kBlendReach = 120;
// Matched: the best difference below this share of what two unrelated patches differ.
const double kMatched = 0.3;

struct Disagreement {
    double worst = 0;  // pixels, over the patches measured
    int x = 0, y = 0;  // where
    double median = 0;
    int patches = 0;
    int faded = 0;  // pixels faded in the rows looked at
    int blended = 0;  // of them, those whose fine detail is mixed
    int unmeasured = 0;  // patches of detail blended too near the later photo's edge
    int smooth = 0;  // blended pixels whose patch has no detail to measure
};

// Zero-mean squared difference of b's patch at (x + dx, y + dy) against a's at (x, y);
// negative when b is not drawn over all of it.
double Difference(const Layer& a, const Layer& b, int x, int y, int dx, int dy)
{
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    int n = 0;
    for (int v = -kHalf; v <= kHalf; ++v)
        for (int u = -kHalf; u <= kHalf; ++u) {
            if (!b.drawn(x + u + dx, y + v + dy))
                return -1;
            const double pa = a.at(x + u, y + v), pb = b.at(x + u + dx, y + v + dy);
            sa += pa;
            sb += pb;
            saa += pa * pa;
            sbb += pb * pb;
            sab += pa * pb;
            ++n;
        }
    const double da = saa - sa * sa / n, db = sbb - sb * sb / n, dab = sab - sa * sb / n;
    return (da + db - 2 * dab) / n;
}

// The variance of a's patch.
double Spread(const Layer& a, int x, int y)
{
    double s = 0, ss = 0;
    int n = 0;
    for (int v = -kHalf; v <= kHalf; ++v)
        for (int u = -kHalf; u <= kHalf; ++u, ++n) {
            s += a.at(x + u, y + v);
            ss += a.at(x + u, y + v) * a.at(x + u, y + v);
        }
    return ss / n - (s / n) * (s / n);
}

// The smaller eigenvalue of the patch's gradient tensor, per pixel.
double Detail(const Layer& a, int x, int y)
{
    double xx = 0, yy = 0, xy = 0;
    int n = 0;
    for (int v = -kHalf; v <= kHalf; ++v)
        for (int u = -kHalf; u <= kHalf; ++u) {
            const double gx = (a.at(x + u + 1, y + v) - a.at(x + u - 1, y + v)) / 2;
            const double gy = (a.at(x + u, y + v + 1) - a.at(x + u, y + v - 1)) / 2;
            xx += gx * gx;
            yy += gy * gy;
            xy += gx * gy;
            ++n;
        }
    const double mean = (xx + yy) / 2, spread = std::hypot((xx - yy) / 2, xy);
    return (mean - spread) / n;
}

// Minimum of a parabola through three samples, as an offset from the middle one.
double Vertex(double left, double middle, double right)
{
    const double curve = left - 2 * middle + right;
    return curve > 0 ? std::clamp(0.5 * (left - right) / curve, -0.5, 0.5) : 0;
}

// How far the panorama may differ from a photo by brightness alone between neighbouring
// pixels (grey levels): its bytes' rounding and a brightness handed over across a fade.
const double kLowStep = 2.0;

// Whether the panorama shows photo p's fine detail alone at (x, y): what it adds to p is
// the same, within kLowStep, at the two pixels left of it or at the two right of it (a
// seam turns a pixel a row at most, so one side is p's). A brightness, colour or haze
// the panorama passes from one photo to the other changes over tens of pixels; a mix of
// the photos' detail changes with the detail.
bool ShowsAlone(const Layer& p, const Layer& out, int x, int y)
{
    const double here = out.at(x, y) - p.at(x, y);
    for (int side : {-1, 1}) {
        bool same = true;
        for (int step = 1; step <= 2 && same; ++step) {
            const int u = x + side * step;
            same = p.drawn(u, y) && out.drawn(u, y) &&
                   std::abs(out.at(u, y) - p.at(u, y) - here) <= kLowStep;
        }
        if (same)
            return true;
    }
    return false;
}

// A pixel of the fade: both photos drawn there, and the panorama shows neither alone but
// a mix of the two. Each photo drawn alone is drawn as in the panorama, so a pixel either
// of them gave keeps its bytes.
bool Faded(const Layer& a, const Layer& b, const Layer& out, int x, int y)
{
    return a.drawn(x, y) && b.drawn(x, y) && out.drawn(x, y)
           && out.colourAt(x, y) != a.colourAt(x, y) && out.colourAt(x, y) != b.colourAt(x, y);
}

// A pixel of the blend: the panorama fades there and mixes the photos' fine detail,
// showing neither photo's alone. Where a seam is cut or narrowed inside a wide fade, the
// panorama may hand only the photos' brightness over, showing one photo's detail on a
// lifted or lowered ground, which doubles nothing.
bool Blended(const Layer& a, const Layer& b, const Layer& out, int x, int y)
{
    return Faded(a, b, out, x, y) && !ShowsAlone(a, out, x, y) && !ShowsAlone(b, out, x, y);
}

// The later photo of a row draws from its seam on, fading in over the earlier one
// there and overwriting it further on: its blend lies along its left edge.
std::vector<int> LeftEdges(const Layer& b)
{
    std::vector<int> left(size_t(b.height), b.width);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.drawn(x, y)) {
                left[size_t(y)] = x;
                break;
            }
    return left;
}

// How far apart photos a and b (the later, to its right) show the same detail, over
// patches centred on the pixels the panorama blends that both draw whole and that have
// detail both ways. Where the photos are fitted, every pixel of the fade counts as
// blended: their detail is the same there, so its mix cannot be told from either photo's.
Disagreement Measure(const Layer& a, const Layer& b, const Layer& out, bool fitted)
{
    Disagreement d;
    const std::vector<int> left = LeftEdges(b);
    std::vector<double> all;
    const int edge = kHalf + 1;
    for (int y = edge; y + edge < a.height; y += kRowStep)
        for (int x = left[size_t(y)], last = -kAlongStep;
             x < std::min(a.width - edge, left[size_t(y)] + kBlendReach); ++x) {
            // Patches centred on the pixels the panorama blends, a few apart.
            if (!Faded(a, b, out, x, y))
                continue;
            ++d.faded;
            if (!fitted && !Blended(a, b, out, x, y))
                continue;
            ++d.blended;
            if (x < edge || x - last < kAlongStep)
                continue;
            bool earlier = true, later = true;
            for (int v = -edge; v <= edge && earlier; ++v)
                for (int u = -edge; u <= edge && earlier; ++u) {
                    earlier = a.drawn(x + u, y + v);
                    later = later && b.drawn(x + u, y + v);
                }
            if (!earlier)
                continue;
            if (Detail(a, x, y) < kLeastDetail) {
                ++d.smooth;
                continue;
            }
            // Detail blended where the later photo, drawn alone, does not cover the patch
            // (its edge is near) cannot be measured.
            if (!later) {
                ++d.unmeasured;
                continue;
            }
            last = x;
            double best = -1;
            int bx = 0, by = 0;
            for (int dy = -kSearch; dy <= kSearch; ++dy)
                for (int dx = -kSearch; dx <= kSearch; ++dx) {
                    const double e = Difference(a, b, x, y, dx, dy);
                    if (e >= 0 && (best < 0 || e < best)) {
                        best = e;
                        bx = dx;
                        by = dy;
                    }
                }
            // A patch that matches nowhere (what one photo shows the other hides) or
            // only at the edge of the search tells nothing.
            if (best < 0 || best > kMatched * 2 * Spread(a, x, y)
                || std::abs(bx) == kSearch || std::abs(by) == kSearch)
                continue;
            auto at = [&](int dx, int dy) {
                const double e = Difference(a, b, x, y, dx, dy);
                return e < 0 ? best : e;
            };
            const double fx = bx + Vertex(at(bx - 1, by), best, at(bx + 1, by));
            const double fy = by + Vertex(at(bx, by - 1), best, at(bx, by + 1));
            const double apart = std::hypot(fx, fy);
            all.push_back(apart);
            if (apart > d.worst) {
                d.worst = apart;
                d.x = x;
                d.y = y;
            }
        }
    d.patches = int(all.size());
    if (!all.empty()) {
        std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
        d.median = all[all.size() / 2];
    }
    return d;
}

stitchkit::PreviewResult g_preview;

signed char KeepPreview(unsigned short, unsigned long, unsigned short, tagPOINT**, tagRECT crop,
                        unsigned short leftCut, unsigned short rightCut, unsigned long width,
                        unsigned long height)
{
    g_preview = stitchkit::PreviewResult{crop, leftCut, rightCut, width, height};
    return 1;
}

signed char Quietly(unsigned short) { return 1; }

struct Layers {
    std::vector<Layer> photos;
    Layer panorama;
};

// Stitches the photos as qlstitch does with these options, at `focalFactor` times the
// focal length qlstitch would take, and draws every photo alone at full size, and the
// panorama; the layers are left empty when the stitch fails.
Layers StitchLayers(const std::vector<std::string>& words, double focalFactor)
{
    std::vector<std::string> argv{"qlstitch", "--quiet", "-o", "unused.jpg"};
    argv.insert(argv.end(), words.begin(), words.end());
    std::vector<char*> args;
    for (std::string& word : argv)
        args.push_back(word.data());
    const Options options = ParseOptions(int(args.size()), args.data());
    TempFolder temp(WorkBytesFor(options.photos, options.scalePercent));
    PreparedPhotos prepared;
    PreparePhotos(options.photos, options.previewSize, temp, 0, prepared);
    const double focal = focalFactor * CheckPhotos(prepared.photos, options);

    std::vector<char*> files;
    for (std::string& file : prepared.files)
        files.push_back(file.data());
    const int count = int(files.size());
    const int mapping = stitchkit::ProjectionFor(options.shootingMode, options.mergeDir);
    Layers layers;
    if (QLPROC_Initialize((unsigned short)options.mergeDir, count, 1, files.data(),
                          prepared.dibs.data(), (unsigned short)options.shootingMode,
                          (unsigned short)mapping, float(focal)) != QLPROC_OK)
        return layers;
    QLPROC_DrawMergePreviews(0);
    int longest = 0;
    for (const Photo& photo : prepared.photos)
        longest = std::max({longest, photo.image.width, photo.image.height});
    if (QLPROC_MergePreview(KeepPreview) == QLPROC_OK && CurrentStitch()) {
        const stitchkit::RenderRequest request = stitchkit::PlanRender(
            g_preview, stitchkit::Coefficient{options.previewSize, longest}, 100);
        CStitchManager& stitch = *CurrentStitch();
        for (int i = -1; i < count; ++i) {
            stitch.State().drawAlone = i;
            float angle = 0;
            stitch.RenderOriginal(request.middleRect, request.size, Quietly, &angle,
                                  [&](CDib& panorama) {
                                      (i < 0 ? layers.panorama
                                             : layers.photos.emplace_back()) = LayerOf(panorama);
                                      return QLPROC_OK;
                                  });
        }
        stitch.State().drawAlone = -1;
    }
    QLPROC_Terminate();
    if (int(layers.photos.size()) != count)
        layers.photos.clear();
    return layers;
}

fs::path RealPhotos()
{
    if (const char* dir = std::getenv("QLSTITCH_PHOTOS"))
        return dir;
    return QLSTITCH_SHARED_PHOTOS;
}

struct Row {
    const char* name;
    const char* folder;  // "samples/..." from the sample maker, else under the real photos
    std::vector<std::string> photos;
    double focalFactor = 1;  // times the focal length the photos give
    // Every seam blends detail: the registration fits its joints. Where it cannot, a
    // seam may be cut along the whole of its detail and blend in flat parts only.
    bool fitted = true;
};

class SeamAgreement : public ::testing::TestWithParam<Row> {
protected:
    static void SetUpTestSuite()
    {
        s_dir = fs::temp_directory_path() / ("qlstitch-seams-" + std::to_string(getpid()));
        fs::remove_all(s_dir);
        MakeSamples((s_dir / "samples").string());
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }
    static fs::path s_dir;
};

fs::path SeamAgreement::s_dir;

// At most this far apart where both photos of a seam are drawn: closer than a viewer
// tells a double from a soft edge.
const double kAgree = 2.0;

TEST_P(SeamAgreement, PhotosMeetWithinTwoPixelsAtEverySeam)
{
    const Row& row = GetParam();
    const std::string folder = row.folder;
    const fs::path dir =
        folder.rfind("samples/", 0) == 0 ? s_dir / folder : RealPhotos() / folder;
    if (!fs::exists(dir / row.photos[0]))
        GTEST_SKIP() << dir << " is not here";
    std::vector<std::string> words{"--arrange", "row"};
    for (const std::string& photo : row.photos)
        words.push_back((dir / photo).string());
    const Layers layers = StitchLayers(words, row.focalFactor);
    ASSERT_EQ(layers.photos.size(), row.photos.size());
    // Each photo alone leaves the rest of the row blank: the first its right end, the
    // last its left end.
    const Layer& first = layers.photos.front();
    const Layer& last = layers.photos.back();
    EXPECT_FALSE(first.drawn(first.width - 1, first.height / 2));
    EXPECT_FALSE(last.drawn(0, last.height / 2));
    EXPECT_TRUE(layers.panorama.drawn(0, first.height / 2));
    EXPECT_TRUE(layers.panorama.drawn(first.width - 1, first.height / 2));
    for (size_t i = 0; i + 1 < layers.photos.size(); ++i) {
        const Disagreement d = Measure(layers.photos[i], layers.photos[i + 1], layers.panorama,
                                        row.fitted);
        std::printf("%s: photos %zu and %zu %.2f px apart at worst, at (%d, %d), %.2f px at the "
                    "median of %d patches on %d blended of %d faded pixels (%d not measured, %d "
                    "smooth)\n",
                    row.name, i + 1, i + 2, d.worst, d.x, d.y, d.median, d.patches, d.blended,
                    d.faded, d.unmeasured, d.smooth);
        EXPECT_GT(d.faded, 0) << "photos " << i + 1 << " and " << i + 2;
        if (row.fitted) {
            EXPECT_GT(d.patches, 0) << "photos " << i + 1 << " and " << i + 2;
        } else {
            // A seam placed around a double fades only where both photos reach a patch
            // past every pixel it blends, so that the measure sees all of its fades (the
            // usual fade of a seam that agrees begins close to the later photo's edge).
            EXPECT_EQ(d.unmeasured, 0) << "photos " << i + 1 << " and " << i + 2;
        }
        EXPECT_LE(d.worst, kAgree) << "photos " << i + 1 << " and " << i + 2 << " at (" << d.x
                                   << ", " << d.y << ")";
    }
}

const Row kRows[] = {
    {"row", "samples/row", {"row-01.jpg", "row-02.jpg", "row-03.jpg", "row-04.jpg", "row-05.jpg"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, SeamAgreement, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Real rows, at the focal length their photos give (the lens database's), at twice it, and at
// the one the resized photos' focal-plane tags read (63.9 mm for the Canon EOS 20D's 25.6,
// 94.6 mm for the PowerShot S95's 28.0). No rotation puts their
// photos on each other everywhere: the seam is faded where they agree and narrowed, moved or
// cut where they do not. Half of it is shorter than any of them overlaps at.
const std::vector<std::string> kGlacier{"IMG_0491.JPG", "IMG_0490.JPG", "IMG_0489.JPG", "IMG_0488.JPG"};
const std::vector<std::string> kSunset{"sun1.jpg", "sun2.jpg", "sun3.jpg", "sun4.jpg", "sun5.jpg"};
const std::vector<std::string> kTunnelView{"IMG_0675.JPG", "IMG_0676.JPG", "IMG_0677.JPG"};
const Row kRealRows[] = {
    {"glacier", "row_glacierpoint", kGlacier, 1, false},
    {"glacier_twice_the_focal", "row_glacierpoint", kGlacier, 2, false},
    {"glacier_as_the_tags_read", "row_glacierpoint", kGlacier, 63.9 / 25.6, false},
    {"sunset", "row_sunset", kSunset, 1, false},
    {"sunset_twice_the_focal", "row_sunset", kSunset, 2, false},
    {"sunset_as_the_tags_read", "row_sunset", kSunset, 94.6 / (6.0 * 4.67), false},
    {"tunnelview", "row_tunnelview", kTunnelView, 1, false},
    {"tunnelview_twice_the_focal", "row_tunnelview", kTunnelView, 2, false},
    {"tunnelview_as_the_tags_read", "row_tunnelview", kTunnelView, 63.9 / 25.6, false},
};

INSTANTIATE_TEST_SUITE_P(RealRows, SeamAgreement, ::testing::ValuesIn(kRealRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
