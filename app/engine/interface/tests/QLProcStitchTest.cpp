// Whole stitches through the engine interface: synthetic photographs with known cameras
// are merged into the preview, re-rendered, corrected at a joint and saved at full size.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "renderers/CRenderDib.h"
#include "manager/CStitchManager.h"
#include "interface/CurrentStitch.h"
#include "testsupport/StitchFixture.h"
#include "registration/UserJoints.h"
#include "image/ImageFile.h"

using namespace stitchtest;

namespace {

constexpr float kFocal35 = 35.0f;

double PanFocal() { return FL35toIMG(kFocal35); }

// A row of panning shots 25 degrees apart, left to right.
void AddPanRow(StitchInputs& inputs, int count, double tilt = 0)
{
    for (int i = 0; i < count; ++i)
        inputs.AddPan(PanFocal(), {tilt, -25.0 * i, 0});
}

// One point pair as the user would click it.
HGLOBAL PointPair(int x1, int y1, int x2, int y2)
{
    HGLOBAL h = GlobalAlloc(GHND, 16);
    int32_t v[4] = {x1, y1, x2, y2};
    std::memcpy(GlobalLock(h), v, sizeof v);
    return h;
}

unsigned long CurrentPanorama()
{
    return CurrentStitch()->GetDibHandle(CurrentStitch()->m_nCurDib);
}

void ExpectValidPanorama(unsigned long hDib)
{
    ASSERT_NE(hDib, 0u);
    DibShape shape = ShapeOf(hDib);
    EXPECT_EQ(shape.headerSize, 40u);
    EXPECT_EQ(shape.bitCount, 24);
    EXPECT_GT(shape.width, 0);
    EXPECT_GT(shape.height, 0);
    EXPECT_GE(GlobalSize(hDib), 40 + testsupport::DibRowBytes(shape.width) * uint64_t(shape.height));
}

// The saved file: a BMP of exactly the requested size, its rows all present.
void ExpectBmpOfSize(const std::string& path, int width, int height)
{
    std::string bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 54u) << path;
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(Get32(bytes, 2), bytes.size());
    EXPECT_EQ(Get32(bytes, 14), 40u);
    EXPECT_EQ(int32_t(Get32(bytes, 18)), width);
    EXPECT_EQ(int32_t(Get32(bytes, 22)), height);
    EXPECT_EQ(Get32(bytes, 28) & 0xFFFF, 24u);
    uint32_t offset = Get32(bytes, 10);
    EXPECT_EQ(bytes.size(), offset + uint64_t(testsupport::DibRowBytes(width)) * height);
}

class QLProcStitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLPROC_Terminate();
        ResetRecorder();
    }
    void TearDown() override { QLPROC_Terminate(); }
};

struct Layout {
    const char* name;
    unsigned short dir;
    unsigned long columns, rows;
    unsigned short mode;
    std::vector<unsigned short> percents;  // of the calls that carry a panorama
};

class QLProcLayouts : public QLProcStitch, public ::testing::WithParamInterface<Layout> {};

TEST_P(QLProcLayouts, MergesAndSavesAtTheRequestedSize)
{
    const Layout& layout = GetParam();
    StitchInputs inputs;
    if (layout.mode == QLDEF_SHOOT_PAN) {
        for (unsigned long r = 0; r < layout.rows; ++r)
            for (unsigned long c = 0; c < layout.columns; ++c)
                inputs.AddPan(PanFocal(), {20.0 * r, -25.0 * c, 0});
    } else {
        for (unsigned long c = 0; c < layout.columns; ++c) {
            samples::SheetView view;
            view.centreU = 0.3 * c;
            inputs.AddSheet(view);
        }
    }
    ASSERT_EQ(inputs.Initialize(layout.dir, layout.columns, layout.rows, layout.mode, 1, kFocal35),
              QLPROC_OK);
    ASSERT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
    EXPECT_EQ(g_recorder.panoramas, layout.percents);
    ASSERT_FALSE(g_recorder.all.empty());
    EXPECT_EQ(g_recorder.all.front(), 0);
    const unsigned short steps = (unsigned short)layout.percents.size();
    EXPECT_EQ(g_recorder.lastCount, steps);
    EXPECT_EQ(CurrentStitch()->State().iMergeFinished, steps);
    EXPECT_EQ(g_recorder.lastQuads, CurrentStitch()->State().ppPtSecImgPlace);
    for (int i = 0; i <= steps; ++i)
        EXPECT_NE(CurrentStitch()->State().ppPtSecImgPlace[i], nullptr) << "quad " << i;
    ExpectValidPanorama(g_recorder.lastDib);
    EXPECT_EQ(g_recorder.lastDib, CurrentPanorama());
    // Only the current panorama is kept.
    EXPECT_EQ(CurrentStitch()->GetDibHandle((CurrentStitch()->m_nCurDib + 1) % 2), 0u);

    // Merged already: nothing more to do, and nobody is called.
    ResetRecorder();
    EXPECT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
    EXPECT_TRUE(g_recorder.all.empty());

    std::string path = inputs.File("panorama.bmp");
    const tagSIZE size{701, 263};  // odd width: padded rows
    float angle = -1;
    ASSERT_EQ(QLPROC_MergeOriginalFile(RecordProgress, CurrentStitch()->State().rectCrop, 1, size, path.data(), &angle),
              QLPROC_OK);
    ExpectBmpOfSize(path, size.cx, size.cy);
    EXPECT_EQ(g_recorder.all.front(), 1);
    EXPECT_EQ(g_recorder.all.back(), 100);
    if (layout.dir == QLDEF_360)
        EXPECT_EQ(angle, 360.0f);
    else
        EXPECT_GT(angle, 0.0f);

    // Handed over in memory, the panorama is the file's rows, with the same progress
    // and angle; a caller that cannot take it makes the call fail as a write does.
    const std::string file = ReadFile(path);
    struct Taken {
        std::string rows;
        unsigned long stride = 0, width = 0, height = 0;
    } taken;
    auto take = [](const unsigned char* bits, unsigned long stride, unsigned long width,
                   unsigned long height, void* user) -> signed char {
        auto* t = static_cast<Taken*>(user);
        t->rows.assign(reinterpret_cast<const char*>(bits), stride * height);
        t->stride = stride, t->width = width, t->height = height;
        return 1;
    };
    ResetRecorder();
    float handedAngle = -1;
    ASSERT_EQ(QLPROC_MergeOriginalRows(RecordProgress, CurrentStitch()->State().rectCrop, 1, size,
                                       take, &taken, &handedAngle),
              QLPROC_OK);
    EXPECT_EQ(taken.width, (unsigned long)size.cx);
    EXPECT_EQ(taken.height, (unsigned long)size.cy);
    EXPECT_EQ(taken.stride, (unsigned long)(size.cx * 3 + 3) / 4 * 4);
    EXPECT_TRUE(file.size() > 54 && taken.rows == file.substr(54)) << "the rows differ from the file's";
    EXPECT_EQ(handedAngle, angle);
    EXPECT_EQ(g_recorder.all.front(), 1);
    EXPECT_EQ(g_recorder.all.back(), 100);
    auto refuse = [](const unsigned char*, unsigned long, unsigned long, unsigned long,
                     void*) -> signed char { return 0; };
    EXPECT_EQ(QLPROC_MergeOriginalRows(RecordProgress, CurrentStitch()->State().rectCrop, 1, size,
                                       refuse, nullptr, &handedAngle),
              QLPROC_ERR_WRITE);
    EXPECT_EQ(QLPROC_MergeOriginalRows(RecordProgress, CurrentStitch()->State().rectCrop, 1, size,
                                       nullptr, nullptr, &handedAngle),
              QLPROC_ERR_ARGUMENT);
}

INSTANTIATE_TEST_SUITE_P(
    Stitches, QLProcLayouts,
    ::testing::Values(Layout{"Row", QLDEF_HDIR, 4, 1, QLDEF_SHOOT_PAN, {33, 66, 100}},
                      Layout{"Column", QLDEF_VDIR, 1, 2, QLDEF_SHOOT_PAN, {100}},
                      Layout{"Grid2x2", QLDEF_2DIM, 2, 2, QLDEF_SHOOT_PAN, {33, 66, 100}},
                      Layout{"Grid3x2", QLDEF_2DIM, 3, 2, QLDEF_SHOOT_PAN, {20, 40, 60, 80, 100}},
                      Layout{"ParallelRow", QLDEF_HDIR, 3, 1, QLDEF_SHOOT_SHIFT, {50, 100}},
                      Layout{"ScannedRow", QLDEF_HDIR, 2, 1, QLDEF_SHOOT_SCAN, {100}}),
    [](const ::testing::TestParamInfo<Layout>& info) { return info.param.name; });

// Originals given as JPEG files render as BMP files of their decoded pixels do; one that
// went or changed its size since the stitch began is refused when the panorama is made.
TEST_F(QLProcStitch, JpegOriginalsRenderAsTheirPixelsAndAChangedOneIsRefused)
{
    StitchInputs inputs;
    AddPanRow(inputs, 3);
    std::vector<std::string> jpegs;
    platform::WriteOptions jpeg;
    jpeg.jpegQuality = 90;
    for (size_t i = 0; i < inputs.names.size(); ++i) {
        // The original as a JPEG, and its BMP file holding what a decoder makes of it.
        const std::string bmp = inputs.names[i];
        platform::ImageFile original, decoded;
        ASSERT_TRUE(platform::ReadImageFile(bmp, original).ok());
        jpegs.push_back(inputs.File("image" + std::to_string(i) + ".jpg"));
        ASSERT_TRUE(platform::WriteImageFile(jpegs.back(), platform::ImageFormat::Jpeg, original.pixels, jpeg).ok());
        ASSERT_TRUE(platform::ReadImageFile(jpegs.back(), decoded).ok());
        ASSERT_TRUE(platform::WriteImageFile(bmp, platform::ImageFormat::Bmp, decoded.pixels).ok());
    }
    std::vector<char*> jpegNames;
    for (std::string& name : jpegs)
        jpegNames.push_back(name.data());
    const tagSIZE size{701, 263};
    auto start = [&](std::vector<char*>& names) {
        QLPROC_Terminate();
        ASSERT_EQ(QLPROC_Initialize(QLDEF_HDIR, 3, 1, names.data(), inputs.handles.data(), QLDEF_SHOOT_PAN, 1,
                                    kFocal35),
                  QLPROC_OK);
        ASSERT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
    };
    auto save = [&](const std::string& name) {
        std::string path = inputs.File(name);
        float angle = 0;
        return QLPROC_MergeOriginalFile(RecordProgress, CurrentStitch()->State().rectCrop, 1, size, path.data(),
                                        &angle);
    };
    start(inputs.names);
    ASSERT_EQ(save("from-bmp.bmp"), QLPROC_OK);
    start(jpegNames);
    ASSERT_EQ(save("from-jpeg.bmp"), QLPROC_OK);
    EXPECT_TRUE(ReadFile(inputs.File("from-jpeg.bmp")) == ReadFile(inputs.File("from-bmp.bmp")));

    platform::ImageFile smaller;
    ASSERT_TRUE(platform::ReadImageFile(jpegs[1], smaller).ok());
    smaller.pixels.height -= 8;
    smaller.pixels.bgr.resize(size_t(smaller.pixels.width) * size_t(smaller.pixels.height) * 3);
    ASSERT_TRUE(platform::WriteImageFile(jpegs[1], platform::ImageFormat::Jpeg, smaller.pixels, jpeg).ok());
    EXPECT_EQ(save("changed.bmp"), QLPROC_ERR_MEMORY);
    fs::remove(jpegs[1]);
    EXPECT_EQ(save("removed.bmp"), QLPROC_ERR_MEMORY);
}

TEST_F(QLProcStitch, RingClosesAndSavesAFullCircle)
{
    // 24 mm: a 72-degree view, so eight shots 45 degrees apart overlap by 27 degrees.
    StitchInputs inputs;
    const double focal = FL35toIMG(24);
    for (int i = 0; i < 8; ++i)
        inputs.AddPan(focal, {0, -45.0 * i, 0});
    ASSERT_EQ(inputs.Initialize(QLDEF_360, 8, 1, QLDEF_SHOOT_PAN, 1, 24.0f), QLPROC_OK);
    ASSERT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
    // Eight steps: the ring-closing one first.
    EXPECT_EQ(g_recorder.panoramas,
              (std::vector<unsigned short>{12, 24, 36, 48, 60, 72, 84, 100}));
    EXPECT_EQ(g_recorder.lastCount, 8);
    for (int i = 0; i <= 8; ++i)
        EXPECT_NE(CurrentStitch()->State().ppPtSecImgPlace[i], nullptr) << "quad " << i;

    std::string path = inputs.File("ring.bmp");
    float angle = -1;
    ASSERT_EQ(QLPROC_MergeOriginalFile(RecordProgress, CurrentStitch()->State().rectCrop, 1, {900, 200}, path.data(),
                                       &angle),
              QLPROC_OK);
    EXPECT_EQ(angle, 360.0f);
    ExpectBmpOfSize(path, 900, 200);
}

// A ring drawn wider than the 16-bit coordinates of the engine's regions: every column of it
// comes from the photos. A thin band across the middle of the crop keeps the picture small;
// many photos at a long focal length keep each photo's enlarged copy small.
TEST_F(QLProcStitch, ARingWiderThanSixteenBitsIsDrawnInEveryColumn)
{
    // 140 mm: a 14-degree view, so 36 shots 10 degrees apart overlap by 4 degrees.
    StitchInputs inputs;
    const int shots = 36;
    for (int i = 0; i < shots; ++i)
        inputs.AddPan(FL35toIMG(140), {0, -10.0 * i, 0});
    ASSERT_EQ(inputs.Initialize(QLDEF_360, shots, 1, QLDEF_SHOOT_PAN, 1, 140.0f), QLPROC_OK);
    ASSERT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
    tagRECT band = CurrentStitch()->State().rectCrop;
    const int middle = (band.top + band.bottom) / 2;
    band.top = middle - 1;
    band.bottom = middle + 1;
    const tagSIZE size{80000, 24};
    struct Taken {
        std::vector<unsigned char> rows;
        unsigned long stride = 0, width = 0, height = 0;
    } taken;
    auto take = [](const unsigned char* bits, unsigned long stride, unsigned long width, unsigned long height,
                   void* user) -> signed char {
        auto* t = static_cast<Taken*>(user);
        t->rows.assign(bits, bits + stride * height);
        t->stride = stride, t->width = width, t->height = height;
        return 1;
    };
    float angle = -1;
    ASSERT_EQ(QLPROC_MergeOriginalRows(RecordProgress, band, 1, size, take, &taken, &angle), QLPROC_OK);
    ASSERT_EQ(taken.width, 80000u);
    ASSERT_EQ(taken.height, 24u);
    // What no photo reaches stays white; the scene has no white in it.
    int white = 0, first = -1;
    for (unsigned long x = 0; x < taken.width; ++x) {
        bool blank = true;
        for (unsigned long y = 0; y < taken.height && blank; ++y) {
            const unsigned char* p = taken.rows.data() + y * taken.stride + 3 * x;
            blank = p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
        if (blank && white++ == 0)
            first = int(x);
    }
    EXPECT_EQ(white, 0) << "white columns from " << first;
}

TEST_F(QLProcStitch, PreviewQuadsOfTwoViewsLieWhereTheCamerasSaw)
{
    // Two shots 25 degrees apart on the vertical cylinder. Its angular scale puts an
    // image's edge columns (160 pixels from its centre) at its half view angle a, so a
    // column u pixels from the centre of a view panned by p lies at
    // (160 / a) * (p + atan(u / F)), and a row v pixels from the centre at
    // v * F / hypot(u, F). Corners are the first and last pixels.
    StitchInputs inputs;
    AddPanRow(inputs, 2);
    ASSERT_EQ(inputs.Initialize(QLDEF_HDIR, 2, 1, QLDEF_SHOOT_PAN, 1, kFocal35), QLPROC_OK);
    ASSERT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
    const tagPOINT* q0 = CurrentStitch()->State().ppPtSecImgPlace[0];
    const tagPOINT* q1 = CurrentStitch()->State().ppPtSecImgPlace[1];

    const double F = PanFocal() * std::hypot(kMidWidth, kMidHeight);
    const double a = std::atan(160 / F);
    const double scale = 160 / a;
    const double pan = DEGtoRAD(25.0);
    const double kTolPx = 2;

    // The outer edges are the images' own: from the left edge of the first view to the
    // right edge of the second.
    EXPECT_NEAR(q1[QLDEF_RIGHTTOP].x - q0[QLDEF_LEFTTOP].x,
                scale * (pan + std::atan(159 / F) + a), kTolPx);
    EXPECT_EQ(q0[QLDEF_LEFTTOP].x, q0[QLDEF_LEFTBOTTOM].x);
    EXPECT_EQ(q1[QLDEF_RIGHTTOP].x, q1[QLDEF_RIGHTBOTTOM].x);
    EXPECT_NEAR(q0[QLDEF_LEFTBOTTOM].y - q0[QLDEF_LEFTTOP].y, 239 * F / std::hypot(160, F),
                kTolPx);
    EXPECT_NEAR(q1[QLDEF_RIGHTBOTTOM].y - q1[QLDEF_RIGHTTOP].y, 239 * F / std::hypot(159, F),
                kTolPx);
    // Neither camera is tilted: both views sit at the same height.
    EXPECT_NEAR(q0[QLDEF_LEFTTOP].y, q1[QLDEF_RIGHTTOP].y, 1);
    // The shared seam lies in the overlap, between the second view's left edge and the
    // first one's right edge.
    const double secondLeft = scale * (pan - a) - scale * -a;
    const double firstRight = scale * (std::atan(159 / F) + a);
    const double seam = (q0[QLDEF_RIGHTTOP].x + q1[QLDEF_LEFTTOP].x) / 2.0;
    EXPECT_GT(seam, secondLeft);
    EXPECT_LT(seam, firstRight);
}

TEST_F(QLProcStitch, CancelledMergesResumeWithTheFirstUnfinishedStep)
{
    StitchInputs inputs;
    AddPanRow(inputs, 4);
    ASSERT_EQ(inputs.Initialize(QLDEF_HDIR, 4, 1, QLDEF_SHOOT_PAN, 1, kFocal35), QLPROC_OK);

    // Refused at the very start: nothing is merged.
    g_recorder.refuseOnlyAt = 0;
    EXPECT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_ERR_CANCELLED);
    EXPECT_EQ(g_recorder.all, (std::vector<unsigned short>{0}));
    EXPECT_EQ(CurrentStitch()->State().iMergeFinished, 0);

    // Refused inside the first step (its registration reports 16): that step is lost.
    ResetRecorder();
    g_recorder.refuseOnlyAt = 16;
    EXPECT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_ERR_CANCELLED);
    EXPECT_TRUE(g_recorder.panoramas.empty());
    EXPECT_EQ(CurrentStitch()->State().iMergeFinished, 0);
    EXPECT_EQ(CurrentStitch()->m_nCurDib, -1);

    // Refused when the first panorama is shown: that step counts.
    ResetRecorder();
    g_recorder.refuseOnlyAt = 33;
    EXPECT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_ERR_CANCELLED);
    EXPECT_EQ(g_recorder.panoramas, (std::vector<unsigned short>{33}));
    EXPECT_EQ(CurrentStitch()->State().iMergeFinished, 1);
    const unsigned long shown = g_recorder.lastDib;
    EXPECT_EQ(CurrentPanorama(), shown);

    // The rest, with progress counted again from 0.
    ResetRecorder();
    EXPECT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
    EXPECT_EQ(g_recorder.panoramas, (std::vector<unsigned short>{50, 100}));
    EXPECT_EQ(g_recorder.lastCount, 3);
    EXPECT_EQ(CurrentStitch()->State().iMergeFinished, 3);
}

TEST_F(QLProcStitch, ChangeMappingAndJointCorrectionDeliverNewPanoramas)
{
    StitchInputs inputs;
    AddPanRow(inputs, 3);
    ASSERT_EQ(inputs.Initialize(QLDEF_HDIR, 3, 1, QLDEF_SHOOT_PAN, 1, kFocal35), QLPROC_OK);
    ASSERT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
    unsigned long previous = CurrentPanorama();

    for (unsigned short mapping : {QLDEF_MAP_SPHERE, QLDEF_MAP_SPHERE, QLDEF_MAP_VCYLINDER}) {
        ResetRecorder();
        Outputs o;
        ASSERT_EQ(ChangeMapping(mapping, o), QLPROC_OK) << "mapping " << mapping;
        EXPECT_EQ(CurrentStitch()->m_wMapping, mapping);
        EXPECT_NE(o.dib, previous);
        EXPECT_EQ(o.dib, CurrentPanorama());
        ExpectValidPanorama(o.dib);
        EXPECT_EQ(o.quads, CurrentStitch()->State().ppPtSecImgPlace);
        EXPECT_EQ(o.crop.right, CurrentStitch()->State().rectCrop.right);
        EXPECT_EQ(o.width, CurrentStitch()->State().dwOrgWidth);
        EXPECT_TRUE(o.warning == 0 || o.warning == 1);
        EXPECT_EQ(g_recorder.all.front(), 1);
        EXPECT_EQ(g_recorder.all.back(), 100);
        // The panorama shown before is gone.
        EXPECT_EQ(CurrentStitch()->GetDibHandle((CurrentStitch()->m_nCurDib + 1) % 2), 0u);
        previous = o.dib;
    }

    // A joint between images 1 and 2 from one pair the user clicked: the point 100
    // pixels right of image 1's centre lies 45 pixels left of image 2's centre.
    HGLOBAL points = PointPair(260, 120, 115, 120);
    ResetRecorder();
    Outputs o;
    ASSERT_EQ(ModifyJoint(1, 2, JOINT_FIRST_AND_MATCHES, {1, points}, o), QLPROC_OK);
    EXPECT_NE(o.dib, previous);
    EXPECT_EQ(o.dib, CurrentPanorama());
    EXPECT_EQ(o.quads, CurrentStitch()->State().ppPtSecImgPlace);
    EXPECT_EQ(g_recorder.all.front(), 1);
    EXPECT_EQ(g_recorder.all.back(), 100);
    previous = o.dib;

    // A refusal of the final 100 still delivers: the outputs are written and the new
    // panorama is the current one.
    ResetRecorder();
    g_recorder.refuseOnlyAt = 100;
    Outputs refused;
    EXPECT_EQ(ModifyJoint(1, 2, JOINT_FIRST_AND_MATCHES, {1, points}, refused),
              QLPROC_ERR_CANCELLED);
    EXPECT_NE(refused.dib, 0u);
    EXPECT_NE(refused.dib, previous);
    EXPECT_EQ(refused.dib, CurrentPanorama());
    EXPECT_EQ(refused.quads, CurrentStitch()->State().ppPtSecImgPlace);

    // And the stitch goes on from there.
    ResetRecorder();
    Outputs after;
    EXPECT_EQ(ChangeMapping(QLDEF_MAP_VCYLINDER, after), QLPROC_OK);
    std::string path = inputs.File("corrected.bmp");
    float angle = 0;
    EXPECT_EQ(QLPROC_MergeOriginalFile(RecordProgress, after.crop, 1, {400, 150}, path.data(),
                                       &angle),
              QLPROC_OK);
    ExpectBmpOfSize(path, 400, 150);
    GlobalFree(points);
}

// The renderers draw their lines, and the full-size pass resizes the originals, on
// several threads; the panoramas must come out the same byte for byte whatever the
// thread count. Each renderer is also checked alone; these are the whole stitches.
struct ThreadCase {
    const char* name;
    unsigned short dir, mode, mapping;
    int columns, rows;
    double panStep, tiltStep, focal35;
};

void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

class QLProcThreads : public QLProcStitch, public ::testing::WithParamInterface<ThreadCase> {};

TEST_P(QLProcThreads, PanoramasAreTheSameOnOneThreadAndOnFour)
{
    struct Restore {
        ~Restore() { CRenderDib::SetThreadCount(0); }
    } restore;
    const ThreadCase& c = GetParam();
    std::string preview[2], saved[2];
    for (int run = 0; run < 2; ++run) {
        CRenderDib::SetThreadCount(run == 0 ? 1 : 4);
        StitchInputs inputs;
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.columns; ++k)
                inputs.AddPan(FL35toIMG(c.focal35), {c.tiltStep * r, -c.panStep * k, 0});
        ASSERT_EQ(inputs.Initialize(c.dir, c.columns, c.rows, c.mode, c.mapping,
                                    float(c.focal35)),
                  QLPROC_OK);
        ASSERT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
        const unsigned long dib = CurrentPanorama();
        preview[run].assign(static_cast<const char*>(GlobalLock(dib)), GlobalSize(dib));
        // Larger than the photos, so that every renderer hands out many blocks of lines.
        std::string path = inputs.File("panorama.bmp");
        float angle = 0;
        ASSERT_EQ(QLPROC_MergeOriginalFile(RecordProgress, CurrentStitch()->State().rectCrop, c.mapping, {1500, 700},
                                           path.data(), &angle),
                  QLPROC_OK);
        saved[run] = ReadFile(path);
        QLPROC_Terminate();
    }
    ASSERT_FALSE(saved[0].empty());
    EXPECT_TRUE(preview[0] == preview[1]) << "the preview differs";
    EXPECT_TRUE(saved[0] == saved[1]) << "the saved panorama differs";
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, QLProcThreads,
    ::testing::Values(
        ThreadCase{"VCylinderRow", QLDEF_HDIR, QLDEF_SHOOT_PAN, QLDEF_MAP_VCYLINDER, 3, 1, 25, 0, 35},
        ThreadCase{"SphereGrid", QLDEF_2DIM, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE, 2, 2, 25, 20, 35}),
    [](const ::testing::TestParamInfo<ThreadCase>& info) { return info.param.name; });

}  // namespace
