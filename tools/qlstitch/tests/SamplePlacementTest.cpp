// Stitches the built-in samples through the engine's interface, the way the stitcher
// does, and checks every placement quad the preview reports against the known cameras.
//
// A quad side that lies on a photo's frame edge must land where the camera puts that
// edge. A side between neighbours is a seam the registration chose by image content,
// each photo reaching a fixed overlap past it; there the camera still fixes the other
// coordinate (the seam's ends lie on the frame's first and last row or column) and the
// seam must lie inside the photo. The panorama is photo 0's camera frame turned by the
// correction the engine hands every render, which centres it on the angles it found;
// positions are relative to photo 0's left-top corner, since the panorama's origin is
// the layout's choice, and a ring, all seams, has its offset along the turn fitted
// instead.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CropPlan.h"
#include "EngineFiles.h"
#include "GlobalMemory.h"
#include "Photo.h"
#include "Projection.h"
#include "ReducedCopy.h"
#include "SampleMaker.h"
#include "Stitcher.h"
#include "geometry/CGeometry.h"
#include "interface/CurrentStitch.h"
#include "manager/CStitchManager.h"
#include "qlproc.h"

namespace fs = std::filesystem;
using namespace qlstitch;

namespace {

const int kWidth = 800, kHeight = 600;  // 400 x 300 in the 400 preview
const int kPreviewBox = 400;
const double kFocal35 = 35.0;
const double kSceneDiagonal = 43.26;  // the renderer's focal unit, in 35 mm terms
const double kDegree = M_PI / 180.0;
const int kSeamOverlap = 15;  // how far each photo reaches past a seam
const double kTolerance = 2.0;

struct Quad {
    double x[4], y[4];  // left-top, left-bottom, right-bottom, right-top
};

// One sample photo's camera as truth.txt states it.
struct Truth {
    std::string file;
    double tilt = 0, pan = 0;         // degrees
    double centreU = 0, centreV = 0;  // sheet units of the photo diagonal
};

std::vector<Truth> ReadTruth(const fs::path& folder)
{
    std::ifstream in(folder / "truth.txt");
    std::vector<Truth> cameras;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        Truth t;
        words >> t.file;
        std::string key;
        double value;
        while (words >> key >> value) {
            if (key == "tilt")
                t.tilt = value;
            else if (key == "pan")
                t.pan = -value;  // truth.txt gives the azimuth; the renderer's pan turns left
            else if (key == "centreU")
                t.centreU = value;
            else if (key == "centreV")
                t.centreV = value;
        }
        cameras.push_back(t);
    }
    return cameras;
}

// The renderer's T = Rz(roll) Ry(pan) Rx(tilt) with roll 0, by rows.
void CameraMatrix(const Truth& t, double m[9])
{
    const double ca = std::cos(t.tilt * kDegree), sa = std::sin(t.tilt * kDegree);
    const double cb = std::cos(t.pan * kDegree), sb = std::sin(t.pan * kDegree);
    const double rows[9] = {cb, sa * sb, ca * sb, 0, ca, -sa, -sb, sa * cb, ca * cb};
    std::copy(rows, rows + 9, m);
}

double Unwrap(double angle, double near)
{
    while (angle - near > M_PI)
        angle -= 2 * M_PI;
    while (angle - near < -M_PI)
        angle += 2 * M_PI;
    return angle;
}

// The panorama's frame by rows, carrying a scene direction to panorama coordinates:
// photo 0's camera, turned back by the rotation the engine composes every photo's
// geometry with (the correction's three angles, built as the engine builds them).
void PanoramaFrame(const Truth& first, const double* correction, double frame[9])
{
    double camera[9];
    CameraMatrix(first, camera);
    CGeometry turn;
    const double angles[6] = {correction[0], correction[1], correction[2], 0, 0, 0};
    turn.SetParam(angles);
    turn.SetTransform(nullptr);
    const double* r = turn.GetTransform();
    // frame = R^t C: the panorama direction of scene direction s is R^t C s.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            frame[3 * i + j] =
                r[i] * camera[j] + r[3 + i] * camera[3 + j] + r[6 + i] * camera[6 + j];
}

// Where a known camera puts a preview pixel of its photo on the projection.
class TrueCamera {
public:
    TrueCamera(const Truth& t, const Truth& first, const double* frame, int mapping, int w,
               int h)
        : m_t(t), m_first(first), m_mapping(mapping), m_w(w), m_h(h),
          m_diagonal(std::hypot(double(w), double(h))),
          m_f(kFocal35 / kSceneDiagonal * m_diagonal),
          // The angular axes keep a photo's own width (height) across its field of view.
          m_perRadianX(w / 2.0 / std::atan(w / 2.0 / m_f)),
          m_perRadianY(h / 2.0 / std::atan(h / 2.0 / m_f))
    {
        CameraMatrix(t, m_cam);
        std::copy(frame, frame + 9, m_frame);
    }

    // `nearX` picks the turn of the cylinder or sphere the point is wanted on.
    void Project(double px, double py, double nearX, double* X, double* Y) const
    {
        if (m_mapping == QLDEF_MAP_NONE) {
            *X = px + (m_t.centreU - m_first.centreU) * m_diagonal;
            *Y = py + (m_t.centreV - m_first.centreV) * m_diagonal;
            return;
        }
        // Preview pixel p covers the renderer's offset p + 0.5 - size / 2.
        const double u = px + 0.5 - m_w / 2.0, v = py + 0.5 - m_h / 2.0;
        double scene[3], d[3];
        for (int i = 0; i < 3; ++i)
            scene[i] = m_cam[i] * u + m_cam[3 + i] * v + m_cam[6 + i] * m_f;
        for (int i = 0; i < 3; ++i)
            d[i] = m_frame[3 * i] * scene[0] + m_frame[3 * i + 1] * scene[1]
                   + m_frame[3 * i + 2] * scene[2];
        const double across = std::hypot(d[0], d[2]);
        *X = m_perRadianX * Unwrap(std::atan2(d[0], d[2]), nearX / m_perRadianX);
        *Y = m_mapping == QLDEF_MAP_SPHERE ? m_perRadianY * std::atan2(d[1], across)
                                           : m_f * d[1] / across;
    }

    // The photo pixel the camera puts at (X, Y): Newton steps on the projection.
    void Locate(double X, double Y, double* px, double* py) const
    {
        double x = m_w / 2.0, y = m_h / 2.0;
        for (int step = 0; step < 40; ++step) {
            double x0, y0, xu, yu, xv, yv;
            Project(x, y, X, &x0, &y0);
            Project(x + 1, y, X, &xu, &yu);
            Project(x, y + 1, X, &xv, &yv);
            const double a = xu - x0, b = xv - x0, c = yu - y0, d = yv - y0;
            const double det = a * d - b * c;
            if (!(std::fabs(det) > 1e-9))
                break;
            const double ex = X - x0, ey = Y - y0;
            x += (d * ex - b * ey) / det;
            y += (a * ey - c * ex) / det;
        }
        // A point the camera never saw sends the steps far off; keep the report readable.
        *px = std::clamp(x, -10.0 * m_w, 11.0 * m_w);
        *py = std::clamp(y, -10.0 * m_h, 11.0 * m_h);
    }

private:
    Truth m_t, m_first;
    int m_mapping, m_w, m_h;
    double m_diagonal, m_f, m_perRadianX, m_perRadianY;
    double m_cam[9], m_frame[9];
};

// How far a photo coordinate misses its constraint: the frame edge itself, or for a
// seam anywhere from the first to the last pixel.
double Miss(double value, bool seam, double edge, double last)
{
    if (!seam)
        return value - edge;
    return value < 0 ? value : value > last ? value - last : 0;
}

std::vector<Quad> g_reported;
size_t g_slots = 0;

// The count the callback is given is the newest quad's index, so the table is read by
// the number of slots the layout has.
signed char KeepQuads(unsigned short, unsigned long, unsigned short, tagPOINT** quads, tagRECT,
                      unsigned short, unsigned short, unsigned long, unsigned long)
{
    if (!quads)
        return 1;
    g_reported.assign(g_slots, Quad{});
    for (size_t i = 0; i < g_slots; ++i)
        if (quads[i])
            for (int k = 0; k < 4; ++k) {
                g_reported[i].x[k] = quads[i][k].x;
                g_reported[i].y[k] = quads[i][k].y;
            }
    return 1;
}

// The stitcher's inputs: each photo as a BMP file and a reduced DIB at the preview size.
struct EngineRun {
    std::vector<std::string> files;
    std::vector<char*> names;
    std::vector<unsigned long> dibs;
    bool started = false;
    ~EngineRun()
    {
        if (started)
            QLPROC_Terminate();
        for (unsigned long dib : dibs)
            GlobalFree(dib);
    }
};

void Prepare(const fs::path& photoPath, const fs::path& bmpPath, EngineRun& run)
{
    Photo photo = ReadPhoto(photoPath.string());
    ASSERT_TRUE(stitchkit::WriteEngineBmp(photo.image, bmpPath.string()));
    const tagSIZE size =
        stitchkit::PreviewSize(photo.image.width, photo.image.height, kPreviewBox);
    const unsigned long reduced = stitchkit::ReduceToDib(photo.image, size.cx, size.cy);
    ASSERT_NE(reduced, 0u);
    run.dibs.push_back(reduced);  // the engine's input now
    run.files.push_back(bmpPath.string());
}

struct SampleCase {
    const char* series;
    int mergeDir;
    int shootingMode;
    int columns;
};

class SamplePlacement : public ::testing::TestWithParam<SampleCase> {
protected:
    static void SetUpTestSuite()
    {
        s_root = fs::temp_directory_path() / ("qlplace-" + std::to_string(getpid()));
        MakeSamples(s_root.string(), kWidth, kHeight);
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(s_root, ignored);
    }
    static fs::path s_root;
};

fs::path SamplePlacement::s_root;

TEST_P(SamplePlacement, EveryPhotoWithinTwoPixelsOfItsCamera)
{
    const SampleCase& sample = GetParam();
    const fs::path folder = s_root / sample.series;
    std::vector<Truth> cameras = ReadTruth(folder);
    ASSERT_GE(cameras.size(), 2u);
    const int count = int(cameras.size());
    const bool ring = sample.mergeDir == QLDEF_360;
    const int columns = sample.mergeDir == QLDEF_2DIM ? sample.columns : count;
    const int rows = count / columns;

    EngineRun run;
    for (int i = 0; i < count; ++i) {
        Prepare(folder / cameras[size_t(i)].file, folder / ("QLT" + std::to_string(i) + ".DIB"),
                run);
        if (HasFatalFailure())
            return;
    }
    for (std::string& file : run.files)
        run.names.push_back(file.data());
    const int mapping = stitchkit::ProjectionFor(sample.shootingMode, sample.mergeDir);
    ASSERT_EQ(QLPROC_OK, QLPROC_Initialize((unsigned short)sample.mergeDir, columns, rows,
                                           run.names.data(), run.dibs.data(),
                                           (unsigned short)sample.shootingMode,
                                           (unsigned short)mapping, float(kFocal35)));
    run.started = true;
    // A ring's first slot holds the last photo once more, closing the turn on the left.
    const size_t slots = size_t(count + (ring ? 1 : 0));
    g_slots = slots;
    g_reported.clear();
    ASSERT_EQ(QLPROC_OK, QLPROC_MergePreview(KeepQuads));
    ASSERT_EQ(slots, g_reported.size());
    ASSERT_NE(CurrentStitch(), nullptr);
    double correction[6], frame[9];
    CurrentStitch()->GetCorrection(correction);
    PanoramaFrame(cameras[0], correction, frame);

    const tagSIZE preview = stitchkit::PreviewSize(kWidth, kHeight, kPreviewBox);
    const int w = preview.cx, h = preview.cy;
    const int cornerX[4] = {0, 0, w - 1, w - 1}, cornerY[4] = {0, h - 1, h - 1, 0};
    const bool lowX[4] = {true, true, false, false}, lowY[4] = {true, false, false, true};

    // How far the reported corners miss the cameras with the panorama moved by (dx, dy).
    auto measure = [&](double dx, double dy, std::ostringstream* table) {
        double worst = 0, closingColumn[4] = {};
        for (size_t slot = 0; slot < slots; ++slot) {
            // A ring's first slot is the last photo again, closing the turn on the left.
            const bool closing = ring && slot == 0;
            const int index = closing ? count - 1 : int(slot) - (ring ? 1 : 0);
            const int c = closing ? -1 : index % columns, r = index / columns;
            const TrueCamera camera(cameras[size_t(index)], cameras[0], frame, mapping, w, h);
            for (int k = 0; k < 4; ++k) {
                // In a ring every side meets a neighbour: the closing copy is the last
                // photo with its seams.
                const bool seamX = ring || (lowX[k] ? c > 0 : c < columns - 1);
                const bool seamY = lowY[k] ? r > 0 : r < rows - 1;
                // Each photo reaches past a seam; take that back off. A ring's last
                // photo stops at its right seam, and its closing copy at its left.
                const bool reaches =
                    seamX && !(ring && (closing ? lowX[k] : !lowX[k] && c == columns - 1));
                const double reachX = reaches ? (lowX[k] ? kSeamOverlap : -kSeamOverlap) : 0;
                const double reachY = seamY ? (lowY[k] ? kSeamOverlap : -kSeamOverlap) : 0;
                const double X = g_reported[slot].x[k] - dx + reachX;
                const double Y = g_reported[slot].y[k] - dy + reachY;
                double px, py;
                camera.Locate(X, Y, &px, &py);
                double ex = Miss(px, seamX, cornerX[k], w - 1);
                // The closing copy is the last photo's own quad one turn to the left:
                // each corner must fall on the same photo column.
                if (ring && slot == slots - 1)
                    ex = px - closingColumn[k];
                if (closing)
                    closingColumn[k] = px;
                const double ey = Miss(py, seamY, cornerY[k], h - 1);
                worst = std::max({worst, std::fabs(ex), std::fabs(ey)});
                if (table) {
                    char line[128];
                    std::snprintf(line, sizeof line,
                                  "slot %zu corner %d at (%.0f, %.0f): photo pixel (%.2f, %.2f), "
                                  "miss %+.2f %+.2f\n",
                                  slot, k, g_reported[slot].x[k], g_reported[slot].y[k], px, py,
                                  ex, ey);
                    *table << line;
                }
            }
        }
        return worst;
    };

    // Photo 0's left-top corner is a frame corner of an open layout and fixes the origin.
    // A ring has no frame side left, so its one free offset along the turn is fitted.
    const TrueCamera first(cameras[0], cameras[0], frame, mapping, w, h);
    const size_t anchor = ring ? 1 : 0;
    auto originFor = [&](double dx, double* dy) {
        // Photo 0's top row there: the column under the reported corner, by bisection.
        const double X = g_reported[anchor].x[QLDEF_LEFTTOP] + (ring ? kSeamOverlap : 0) - dx;
        double low = -w, high = 2.0 * w, topX, topY;
        for (int step = 0; step < 60; ++step) {
            const double mid = (low + high) / 2;
            first.Project(mid, 0, X, &topX, &topY);
            (topX < X ? low : high) = mid;
        }
        first.Project(low, 0, X, &topX, &topY);
        *dy = g_reported[anchor].y[QLDEF_LEFTTOP] - topY;
    };
    double ax, ay, dx, dy;
    first.Project(0, 0, 0, &ax, &ay);
    dx = g_reported[anchor].x[QLDEF_LEFTTOP] - ax;
    if (ring) {
        double best = 1e300, centre = dx;
        for (double span : {double(w), 4.0}) {
            const double from = centre - span, step = span / 64;
            for (double candidate = from; candidate <= centre + span; candidate += step) {
                double candidateDy;
                originFor(candidate, &candidateDy);
                const double miss = measure(candidate, candidateDy, nullptr);
                if (miss < best) {
                    best = miss;
                    dx = candidate;
                }
            }
            centre = dx;
        }
    }
    originFor(dx, &dy);
    std::ostringstream table;
    const double worst = measure(dx, dy, &table);
    std::printf("%s: worst corner miss %.2f px\n", sample.series, worst);
    EXPECT_LE(worst, kTolerance) << table.str();
}

const SampleCase kSamples[] = {
    {"row", QLDEF_HDIR, QLDEF_SHOOT_PAN, 0},
    {"ring", QLDEF_360, QLDEF_SHOOT_PAN, 0},
    {"grid", QLDEF_2DIM, QLDEF_SHOOT_PAN, 3},
    {"scan", QLDEF_HDIR, QLDEF_SHOOT_SCAN, 0},
};

INSTANTIATE_TEST_SUITE_P(Samples, SamplePlacement, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.series); });

}  // namespace
