// The stitch manager: set-up, the preview merge, joint corrections and their rollback,
// the change of projection and the full-size save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "records/CParamBox.h"
#include "renderers/CSphereDib.h"
#include "manager/CStitchManager.h"
#include "renderers/CVcyldrDib.h"
#include "records/StitchState.h"
#include "testsupport/StitchFixture.h"
#include "dib/CDib.h"
#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "numerics/CMatrix.h"

using namespace stitchtest;

namespace {

// In degrees and negative, so checks on the size of the pan take its absolute value.
constexpr double kPanStepDeg = -20;
const double kFocal35 = 35.0;

// The interface's share of a preview merge: the quad table, with quad 0 the first
// image's rectangle, and the step loop that frees the panorama of the step before.
class PreviewDriver {
public:
    // Every slot gets its own zeroed array of four points, since a merge step writes through the
    // table. The manager is held by reference and must outlive the driver, whose destructor still
    // works on its state.
    PreviewDriver(CStitchManager& manager, int quads, CSize first) : m_manager(manager)
    {
        StitchState& state = manager.State();
        state.AllocateQuads(unsigned(quads));
        for (int i = 0; i < quads; ++i)
            state.ppPtSecImgPlace[i] = new tagPOINT[4]();
        // Corner order is top left, bottom left, bottom right, top right. The zeroed quads of the
        // other images are left for the merge steps.
        const tagPOINT quad0[4] = {{0, 0}, {0, first.cy}, {first.cx, first.cy}, {first.cx, 0}};
        for (int k = 0; k < 4; ++k)
            state.ppPtSecImgPlace[0][k] = quad0[k];
        state.rectCrop = {0, 0, 0, 0};
        state.iMergeFinished = 0;
    }
    ~PreviewDriver()
    {
        m_manager.State().FreeQuads();
        m_manager.State().iMergeFinished = 0;
    }
    // A copy would free the same quad table a second time.
    PreviewDriver(const PreviewDriver&) = delete;
    PreviewDriver& operator=(const PreviewDriver&) = delete;

    // Runs the steps first to last and stops at the first one that fails, returning its code;
    // iMergeFinished then counts just the steps that went through. Each step is told the progress
    // reached before it: steps 1 to 3 with a step size of 33 start at 0, 33 and 66.
    int MergeSteps(int first, int last, unsigned short stepSize)
    {
        unsigned short progress = 0;
        for (int i = first; i <= last; ++i) {
            unsigned long dib = 0;
            const int code = m_manager.MergeSequential(&dib, i, RecordPreview, progress, stepSize);
            if (code != QLPROC_OK)
                return code;
            progress = static_cast<unsigned short>(stepSize * (i - first + 1));
            // Step i leaves its panorama in slot i % 2, so the other slot holds the one from the
            // step before. After step 1 that is slot 0, which is still empty, and freeing it does
            // nothing.
            m_manager.FreeDib((i + 1) % 2);
            ++m_manager.State().iMergeFinished;
        }
        return QLPROC_OK;
    }

private:
    CStitchManager& m_manager;
};

// A row of panning shots, each turned kPanStepDeg further, set up in a manager.
struct PanRow {
    // The result of the set-up is kept in code for the test to check, because a fatal gtest
    // assertion cannot be used in a constructor. The recorder is reset last, so a test sets its
    // refusal points after building the row.
    explicit PanRow(int images, unsigned short dir = QLDEF_HDIR, unsigned short mapping = 1)
    {
        for (int i = 0; i < images; ++i)
            inputs.AddPan(FL35toIMG(kFocal35), {0, kPanStepDeg * i, 0});
        code = manager.InitialUpdate(inputs.names.data(), inputs.handles.data(),
                                     static_cast<unsigned short>(QLDEF_SHOOT_PAN), kFocal35,
                                     static_cast<unsigned long>(images), 1ul, dir, mapping);
        ResetRecorder();
    }
    // Declared before the manager and so destroyed after it: the records hold the very DIB handles
    // that the inputs own.
    StitchInputs inputs;
    CStitchManager manager;
    int code;
};

// A merged row of two, as the interface leaves it: panorama in slot 1.
struct MergedPair : PanRow {
    // The base sets up the manager first, then the driver fills the quad table, and only then does
    // the step run. Destruction goes the other way, so the driver frees the quads while the
    // manager still exists. Tests have to check merged before they rely on the panorama.
    MergedPair() : PanRow(2), driver(manager, 2, CSize(kMidWidth, kMidHeight))
    {
        merged = driver.MergeSteps(1, 1, 100);
    }
    PreviewDriver driver;
    int merged;
};

// Copies the whole global block, header included, so a comparison also catches a change of size or
// format. The copy stays usable after the panorama itself is freed.
std::vector<uint8_t> DibBytes(unsigned long h)
{
    const auto* block = static_cast<const uint8_t*>(GlobalLock(h));
    return std::vector<uint8_t>(block, block + GlobalSize(h));
}

// A missing geometry gives an empty vector, so that a comparison tells "none" from any matrix, and
// a geometry that appears or vanishes shows as a difference.
std::vector<double> Transform(const CGeometry* g)
{
    return g ? std::vector<double>(g->GetTransform(), g->GetTransform() + 9)
             : std::vector<double>();
}

// What a failed or refused pass must leave exactly as it was.
struct MergedState {
    // Copies everything by value, since the pass under test may replace the geometries and
    // boundaries behind the pointers. It reads exactly two records and quad 1, so it fits a merged
    // pair only, and both local geometry and quad must exist in the form a merge leaves them.
    explicit MergedState(const CStitchManager& m)
    {
        current = m.m_nCurDib;
        dib = m.GetDibHandle(m.m_nCurDib);
        pixels = DibBytes(dib);
        mapping = m.m_wMapping;
        params.assign(m.m_pdbModifyParam, m.m_pdbModifyParam + 6);
        for (int i = 0; i < 2; ++i) {
            const CParamBox* r = m.m_ppParamBox[i];
            whole.push_back(Transform(r->m_pWlGeometry));
            local.push_back(Transform(r->m_ppLcGeometry[0]));
            // Packs a point into one int, (12, 34) becoming 120034. Different points give
            // different numbers as long as y stays within 5000 either way. A record without a
            // boundary counts as eight zeros.
            for (int b = 0; b < 8; ++b)
                boundary.push_back(r->m_pBoundary ? r->m_pBoundary[b].x * 10000 + r->m_pBoundary[b].y : 0);
            places.push_back(r->m_rectPlace);
        }
        crop = m.State().rectCrop;
        orgWidth = m.State().dwOrgWidth;
        for (int k = 0; k < 4; ++k)
            quad1.push_back(m.State().ppPtSecImgPlace[1][k].x * 10000 + m.State().ppPtSecImgPlace[1][k].y);
    }
    // Uses non-fatal checks throughout, so one run lists every part that was not rolled back. The
    // handle is compared as well as the pixels: an equal panorama rendered anew would not count as
    // left alone.
    void ExpectSame(const MergedState& o) const
    {
        EXPECT_EQ(current, o.current);
        EXPECT_EQ(dib, o.dib);
        // Compared as a bool so that a failure does not print the bytes of two whole images.
        EXPECT_TRUE(pixels == o.pixels) << "the panorama changed";
        EXPECT_EQ(mapping, o.mapping);
        EXPECT_EQ(params, o.params);
        EXPECT_EQ(whole, o.whole);
        EXPECT_EQ(local, o.local);
        EXPECT_EQ(boundary, o.boundary);
        for (size_t i = 0; i < places.size(); ++i)
            EXPECT_TRUE(places[i] == o.places[i]) << "placement of image " << i;
        EXPECT_TRUE(CRect(crop) == CRect(o.crop));
        EXPECT_EQ(orgWidth, o.orgWidth);
        EXPECT_EQ(quad1, o.quad1);
    }
    int current;
    unsigned long dib;
    std::vector<uint8_t> pixels;
    unsigned short mapping;
    std::vector<double> params;
    std::vector<std::vector<double>> whole, local;
    std::vector<int> boundary;
    std::vector<CRect> places;
    tagRECT crop;
    unsigned long orgWidth;
    std::vector<int> quad1;
};

// User joints for the pair: where a camera turned panDeg sees these first-image points.
class JointPack {
public:
    // Builds the second image's points from a known camera instead of picking them by hand. The
    // parameters are set before SetTransform(nullptr), the order used for each rotation built in
    // these tests. Points are given in first-image coordinates and panDeg in degrees, converted
    // here to radians.
    JointPack(double focal, double panDeg, std::vector<CPoint> firsts)
    {
        CGeometry truth(CSize(kMidWidth, kMidHeight), &focal);
        truth.SetParamAt(1, DEGtoRAD(panDeg));
        truth.SetTransform(nullptr);
        m_pack.dwCount = firsts.size();
        // Four 32-bit integers per joint: x and y in the first image, then x and y in the second.
        // Five joints take 80 bytes, and joint 2 starts at v[8].
        m_pack.hPoints = GlobalAlloc(GHND, 16 * firsts.size());
        auto* v = static_cast<int32_t*>(GlobalLock(m_pack.hPoints));
        for (size_t i = 0; i < firsts.size(); ++i) {
            CPoint q;
            truth.GetPoint(firsts[i], &q, 3);
            v[4 * i + 0] = firsts[i].x;
            v[4 * i + 1] = firsts[i].y;
            v[4 * i + 2] = q.x;
            v[4 * i + 3] = q.y;
        }
    }
    // The pack owns its memory, so it has to live until the call that was given get() returns.
    ~JointPack() { GlobalFree(m_pack.hPoints); }
    JointPack(const JointPack&) = delete;
    JointPack& operator=(const JointPack&) = delete;
    const tagTWO_POINTS_PACK* get() const { return &m_pack; }

private:
    tagTWO_POINTS_PACK m_pack;
};

// A joint noticeably off the automatic one, so that an accepted correction shows.
JointPack OffJoint()
{
    // Turns the camera 23 degrees where the shots were taken 20 apart. JointPack cannot be copied;
    // returning it this way works because C++17 builds the result directly in the caller's
    // variable.
    return JointPack(FL35toIMG(kFocal35), kPanStepDeg - 3,
                     {{240, 120}, {220, 40}, {280, 200}, {300, 70}, {260, 160}});
}

}  // namespace

// One grey value in all three channels, 3 bytes a pixel without row padding: 20 x 14 takes 840
// bytes. Such an image has no detail to register, so it serves tests of set-up and of passes on
// the records alone.
samples::RgbImage Flat(int width, int height)
{
    samples::RgbImage image;
    image.width = width;
    image.height = height;
    image.bgr.assign(size_t(width) * height * 3, 128);
    return image;
}

// Sets up a grid of 3 columns and 2 rows, then tries a second set-up on the same manager, which
// must be refused without touching what it holds.
TEST(CStitchManagerSetUp, RecordsAreRowMajorWithSizesFromTheirOwnHeaders)
{
    StitchInputs inputs;
    // Every image its own sizes, so that a size read from the wrong file shows.
    for (int i = 0; i < 6; ++i)
        inputs.Add(Flat(20 + i, 14 + i), Flat(10 + i, 7 + i));
    CStitchManager manager;
    // -1 means that no slot holds a current panorama yet.
    EXPECT_EQ(manager.m_nCurDib, -1);
    EXPECT_EQ(manager.m_chAdjust, 1);
    ASSERT_EQ(manager.InitialUpdate(inputs.names.data(), inputs.handles.data(),
                                    static_cast<unsigned short>(QLDEF_SHOOT_PAN), 43.26, 3ul, 2ul,
                                    static_cast<unsigned short>(QLDEF_2DIM),
                                    static_cast<unsigned short>(QLDEF_MAP_SPHERE)),
              QLPROC_OK);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const CParamBox* r = manager.m_ppParamBox[i];
        // Column first, then row: image 4 sits at (1, 1), with an original of 24 x 18 and a
        // preview of 14 x 11.
        EXPECT_TRUE(r->m_ptArrange == CPoint(i % 3, i / 3));
        EXPECT_TRUE(r->m_sizeOrg == CSize(20 + i, 14 + i));
        EXPECT_TRUE(r->m_sizeMid == CSize(10 + i, 7 + i));
        // The record refers to the caller's own DIB, while the file name is copied; the caller's
        // name buffer may therefore go, but not the handle.
        EXPECT_EQ(r->m_hDib, inputs.handles[i]);
        EXPECT_STREQ(r->m_strFileName, inputs.names[i]);
        EXPECT_NE(r->m_strFileName.GetString(), inputs.names[i]) << "the name is a copy";
    }
    // The manager's common sizes are those of image 0, not of the last image read or the largest.
    EXPECT_TRUE(manager.m_sizeOrg == CSize(20, 14));
    EXPECT_TRUE(manager.m_sizeMid == CSize(10, 7));
    EXPECT_EQ(std::vector<double>(manager.m_pdbModifyParam, manager.m_pdbModifyParam + 6),
              std::vector<double>(6, 0.0));
    EXPECT_EQ(manager.GetDibHandle(0), 0ul);
    EXPECT_EQ(manager.GetDibHandle(1), 0ul);
    manager.FreeDib(0);  // an empty slot: nothing happens

    // The caller's DIBs are attached only to be measured.
    for (HGLOBAL h : inputs.handles)
        EXPECT_EQ(ShapeOf(h).headerSize, 40u);

    // The second call differs in grid, focal length, direction and mapping, so any field it wrote
    // before refusing would show below. A focal length of 10.0 would not leave the stored 1.0, for
    // instance.
    CParamBox* before = manager.m_ppParamBox[0];
    EXPECT_EQ(manager.InitialUpdate(inputs.names.data(), inputs.handles.data(),
                                    static_cast<unsigned short>(QLDEF_SHOOT_PAN), 10.0, 1ul, 1ul,
                                    static_cast<unsigned short>(QLDEF_HDIR),
                                    static_cast<unsigned short>(QLDEF_MAP_PLANE)),
              QLPROC_ERR_HOLDS_IMAGES);
    EXPECT_EQ(manager.m_ppParamBox[0], before);
    EXPECT_EQ(manager.m_dwHorNoOfImg, 3ul);
    EXPECT_EQ(manager.m_dbFocalLength, 1.0);
}

// The stored focal length is the 35 mm value divided by 43.26, so 43.26 gives 1.0 and 86.52 gives
// 2.0. Scan mode replaces both the focal length and the mapping, which is why a zero or NaN is
// accepted there and refused in the other modes.
TEST(CStitchManagerSetUp, FocalLengthAndMappingByShootingMode)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        unsigned short shooting, mapping;
        double focal35;
        // The two stored values after it are compared only when this is QLPROC_OK; in the refused
        // cases they are fillers.
        int code;
        unsigned short storedMapping;
        double storedFocal;
    } cases[] = {
        {"panning keeps its mapping", QLDEF_SHOOT_PAN, 1, 43.26, QLPROC_OK, 1, 1.0},
        {"shift keeps its mapping", QLDEF_SHOOT_SHIFT, 3, 86.52, QLPROC_OK, 3, 2.0},
        {"scan: plane and 1.0", QLDEF_SHOOT_SCAN, 0, 50.0, QLPROC_OK, 3, 1.0},
        {"scan ignores a zero focal", QLDEF_SHOOT_SCAN, 1, 0.0, QLPROC_OK, 3, 1.0},
        {"scan ignores a NaN focal", QLDEF_SHOOT_SCAN, 2, nan, QLPROC_OK, 3, 1.0},
        {"zero focal", QLDEF_SHOOT_PAN, 1, 0.0, QLPROC_ERR_ARGUMENT, 0, 0},
        {"NaN focal", QLDEF_SHOOT_PAN, 1, nan, QLPROC_ERR_ARGUMENT, 0, 0},
        {"infinite focal", QLDEF_SHOOT_SHIFT, 3, inf, QLPROC_ERR_ARGUMENT, 0, 0},
    };
    StitchInputs inputs;
    inputs.Add(Flat(16, 12), Flat(8, 6));
    inputs.Add(Flat(16, 12), Flat(8, 6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, as one that already holds images refuses to be set up.
        CStitchManager manager;
        ASSERT_EQ(manager.InitialUpdate(inputs.names.data(), inputs.handles.data(), c.shooting,
                                        c.focal35, 2ul, 1ul,
                                        static_cast<unsigned short>(QLDEF_HDIR), c.mapping),
                  c.code);
        if (c.code != QLPROC_OK) {
            // A refused set-up must leave no record table, or the manager would look as if it held
            // images.
            EXPECT_EQ(manager.m_ppParamBox, nullptr);
            continue;
        }
        EXPECT_EQ(manager.m_wMapping, c.storedMapping);
        EXPECT_DOUBLE_EQ(manager.m_dbFocalLength, c.storedFocal);
        EXPECT_EQ(manager.m_wShootingMode, c.shooting);
    }
}

// The first file is readable and the second is not, so the failure comes after one image has been
// accepted. That is the case in which a half-built record table could be left behind.
TEST(CStitchManagerSetUp, UnreadableOriginalIsRefusedAndNothingHeld)
{
    StitchInputs inputs;
    inputs.Add(Flat(16, 12), Flat(8, 6));
    inputs.Add(Flat(16, 12), Flat(8, 6));
    // A path in the test's folder at which no file is written. The string must outlive the calls,
    // since names holds a pointer into it.
    std::string missing = inputs.File("missing.bmp");
    std::vector<char*> names = {inputs.names[0], missing.data()};
    CStitchManager manager;
    EXPECT_EQ(manager.InitialUpdate(names.data(), inputs.handles.data(),
                                    static_cast<unsigned short>(QLDEF_SHOOT_PAN), 35.0, 2ul, 1ul,
                                    static_cast<unsigned short>(QLDEF_HDIR),
                                    static_cast<unsigned short>(1)),
              QLPROC_ERR_ARGUMENT);
    EXPECT_EQ(manager.m_ppParamBox, nullptr);
    // Refused, the manager can still be set up.
    EXPECT_EQ(manager.InitialUpdate(inputs.names.data(), inputs.handles.data(),
                                    static_cast<unsigned short>(QLDEF_SHOOT_PAN), 35.0, 2ul, 1ul,
                                    static_cast<unsigned short>(QLDEF_HDIR),
                                    static_cast<unsigned short>(1)),
              QLPROC_OK);
}

// With one column, step 0 pairs record 0 with itself and step 1 lies past the last image, so both
// must be refused. With no panorama made, the save has to fail on its arguments before it creates
// a file.
TEST(CStitchManagerMerge, SingleImageRowHasNoStepAndNoPanoramaToSave)
{
    PanRow row(1);
    ASSERT_EQ(row.code, QLPROC_OK);
    PreviewDriver driver(row.manager, 1, CSize(kMidWidth, kMidHeight));
    unsigned long dib = 0;
    EXPECT_EQ(row.manager.MergeSequential(&dib, 0, RecordPreview, 0, 100), QLPROC_ERR_ARGUMENT);
    EXPECT_EQ(row.manager.MergeSequential(&dib, 1, RecordPreview, 0, 100), QLPROC_ERR_ARGUMENT);
    EXPECT_EQ(dib, 0ul);
    float angle = 0;
    std::string path = row.inputs.File("none.bmp");
    EXPECT_EQ(row.manager.StoreMergeImg({0, 0, 10, 10}, 1, {100, 50}, path.data(),
                                        RecordProgress, &angle),
              QLPROC_ERR_ARGUMENT);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Checks what one successful step leaves behind: the slot and renderer used, the records' marks,
// the accumulated pan and the progress reports.
TEST(CStitchManagerMerge, TwoPanViewsMakeOnePanorama)
{
    MergedPair pair;
    ASSERT_EQ(pair.code, QLPROC_OK);
    ASSERT_EQ(pair.merged, QLPROC_OK);
    CStitchManager& m = pair.manager;
    EXPECT_EQ(m.m_nCurDib, 1);
    const unsigned long dib = m.GetDibHandle(1);
    ASSERT_NE(dib, 0ul);
    // Slot 0 was never filled; the first step renders into slot 1, as its number modulo 2 says.
    EXPECT_EQ(m.GetDibHandle(0), 0ul);
    // The row is set up with mapping 1, and the class of the renderer shows that this mapping was
    // the one used.
    EXPECT_NE(dynamic_cast<CVcyldrDib*>(m.m_ppMergeDib[1]), nullptr);
    const DibShape shape = ShapeOf(dib);
    EXPECT_EQ(shape.bitCount, 24);
    // Two views 20 degrees apart: wider than one, far narrower than two side by side.
    EXPECT_GT(shape.width, kMidWidth + kMidWidth / 4);
    EXPECT_LT(shape.width, 2 * kMidWidth);
    for (int i = 0; i < 2; ++i) {
        // The step marks both images of the pair, including image 0, which has no step of its own
        // in a row.
        EXPECT_EQ(m.m_ppParamBox[i]->m_nMerged, 1);
        ASSERT_NE(m.m_ppParamBox[i]->m_pWlGeometry, nullptr);
    }
    ASSERT_NE(m.m_ppParamBox[1]->m_ppRefArrange[0], nullptr);
    // Entry 0 names the neighbour in the same row that the image was registered against, here
    // column 0 of row 0. Entry 1 is for the neighbour above.
    EXPECT_TRUE(*m.m_ppParamBox[1]->m_ppRefArrange[0] == CPoint(0, 0));
    // A row step accumulates the pan (about y) of the pair geometry.
    EXPECT_NEAR(std::fabs(m.m_pdbModifyParam[1]), DEGtoRAD(std::fabs(kPanStepDeg)), DEGtoRAD(1.0));
    // Exactly zero: a row step must not add the small tilt it measures to the accumulated
    // parameters, only the pan.
    EXPECT_EQ(m.m_pdbModifyParam[0], 0.0);
    // Registration from 0 with span 50, then the progress-only report of 50.
    const std::vector<unsigned short>& all = g_recorder.all;
    ASSERT_FALSE(all.empty());
    EXPECT_NE(std::find(all.begin(), all.end(), 50), all.end());
    for (unsigned short p : all)
        EXPECT_LE(p, 100);
}

// The refusal comes between registration and rendering, when the pair geometry is known but no
// panorama exists yet.
TEST(CStitchManagerMerge, CancelledStepLeavesTheSlotEmptyAndTheCropAsItWas)
{
    PanRow row(2);
    ASSERT_EQ(row.code, QLPROC_OK);
    PreviewDriver driver(row.manager, 2, CSize(kMidWidth, kMidHeight));
    // Values the set-up would not leave by itself. With zeros here, a step that cleared the crop
    // instead of restoring it would still pass.
    row.manager.State().rectCrop = {1, 2, 3, 4};
    row.manager.State().dwOrgWidth = 77;
    g_recorder.refuseOnlyAt = 50;  // the report after the registration
    unsigned long dib = 0;
    EXPECT_EQ(row.manager.MergeSequential(&dib, 1, RecordPreview, 0, 100), QLPROC_ERR_CANCELLED);
    EXPECT_EQ(dib, 0ul);
    EXPECT_EQ(row.manager.GetDibHandle(1), 0ul);
    EXPECT_EQ(row.manager.m_nCurDib, -1);
    EXPECT_TRUE(CRect(row.manager.State().rectCrop) == CRect(1, 2, 3, 4));
    EXPECT_EQ(row.manager.State().dwOrgWidth, 77ul);
    // A cancelled step must not add its pan; otherwise the repeated step would count the same turn
    // twice.
    EXPECT_EQ(std::vector<double>(row.manager.m_pdbModifyParam, row.manager.m_pdbModifyParam + 6),
              std::vector<double>(6, 0.0));
    // Repeated, the step goes through.
    EXPECT_EQ(row.manager.MergeSequential(&dib, 1, RecordPreview, 0, 100), QLPROC_OK);
    // The handle returned is the one in the slot, not a copy, so the manager still owns the
    // panorama.
    EXPECT_EQ(dib, row.manager.GetDibHandle(1));
}

// Changes the mapping twice in a row to follow the two slots: from 1 to 0, then back to 1. A
// change renders beside the panorama on show, never over it, so the caller can keep displaying it
// until the new one is ready.
TEST(CStitchManagerChangeMapping, RendersIntoTheOtherSlotAndKeepsThePanoramaShown)
{
    MergedPair pair;
    ASSERT_EQ(pair.merged, QLPROC_OK);
    CStitchManager& m = pair.manager;
    const unsigned long shown = m.GetDibHandle(1);
    // Taken before the change, since an equal handle alone would not reveal pixels that were
    // overwritten.
    const std::vector<uint8_t> shownPixels = DibBytes(shown);

    unsigned long dib = 0;
    signed char wide = 0;
    ASSERT_EQ(m.ChangeMapping(&dib, QLDEF_MAP_SPHERE, &wide, RecordProgress), QLPROC_OK);
    EXPECT_EQ(m.m_nCurDib, 0);
    EXPECT_EQ(m.m_wMapping, QLDEF_MAP_SPHERE);
    EXPECT_EQ(dib, m.GetDibHandle(0));
    EXPECT_NE(dynamic_cast<CSphereDib*>(m.m_ppMergeDib[0]), nullptr);
    // The panorama shown before stays for the caller to free.
    EXPECT_EQ(m.GetDibHandle(1), shown);
    EXPECT_TRUE(DibBytes(shown) == shownPixels);

    // The same mapping again renders into the other slot and switches back.
    m.FreeDib(1);
    // Slot 1 was emptied just before, as the interface does between passes, so the new panorama
    // has a free slot.
    ASSERT_EQ(m.ChangeMapping(&dib, QLDEF_MAP_SPHERE, &wide, RecordProgress), QLPROC_OK);
    EXPECT_EQ(m.m_nCurDib, 1);
    EXPECT_EQ(dib, m.GetDibHandle(1));
    // The records have not changed between the two renders, so both must agree to the byte. A
    // difference would mean that rendering alters state it later reads.
    EXPECT_TRUE(DibBytes(m.GetDibHandle(0)) == DibBytes(dib));
}

// The new mapping is plane while the pair was merged with mapping 1, so a mapping set early and
// not put back would show in the comparison.
TEST(CStitchManagerChangeMapping, RefusedChangeLeavesEverythingAsItWas)
{
    MergedPair pair;
    ASSERT_EQ(pair.merged, QLPROC_OK);
    CStitchManager& m = pair.manager;
    const MergedState before(m);
    // Set after the merge and the snapshot, so that only the change of mapping meets the refusal.
    g_recorder.refuseAt = 0;
    unsigned long dib = 0;
    signed char wide = 0;
    EXPECT_EQ(m.ChangeMapping(&dib, QLDEF_MAP_PLANE, &wide, RecordProgress), QLPROC_ERR_CANCELLED);
    // Neither the caller nor the free slot may be left with a partly rendered panorama.
    EXPECT_EQ(dib, 0ul);
    EXPECT_EQ(m.GetDibHandle(0), 0ul);
    MergedState(m).ExpectSame(before);
}

// A correction renders into the free slot, just as a change of mapping does, but also replaces the
// second image's geometry and the accumulated pan.
TEST(CStitchManagerModify, AcceptedJointChangesTheSecondImage)
{
    MergedPair pair;
    ASSERT_EQ(pair.merged, QLPROC_OK);
    CStitchManager& m = pair.manager;
    // Copied, because the correction replaces the geometry it comes from.
    const std::vector<double> before = Transform(m.m_ppParamBox[1]->m_pWlGeometry);
    const double panBefore = m.m_pdbModifyParam[1];
    JointPack joint = OffJoint();
    unsigned long dib = 0;
    ASSERT_EQ(m.MergeModify(&dib, 0, 1, 2, joint.get(), RecordProgress), QLPROC_OK);
    EXPECT_EQ(m.m_nCurDib, 0);
    EXPECT_EQ(dib, m.GetDibHandle(0));
    EXPECT_NE(m.GetDibHandle(1), 0ul);  // the panorama shown before, for the caller
    EXPECT_NE(Transform(m.m_ppParamBox[1]->m_pWlGeometry), before);
    // The accumulated pan follows the joint: about 23 degrees where it was about 20.
    EXPECT_NEAR(m.m_pdbModifyParam[1], panBefore * (std::fabs(kPanStepDeg) + 3) / std::fabs(kPanStepDeg),
                DEGtoRAD(1.0));
}

// Refused after the registration (50) or after the new panorama is made (98): the
// joint is not taken, so a later save cannot contain it.
class CStitchManagerRefusedJoint : public ::testing::TestWithParam<int> {};

// Compares the state in memory and also two full-size saves, one from before the refused joint and
// one from after. The saves are built from the records, so they catch a leftover that the snapshot
// does not list.
TEST_P(CStitchManagerRefusedJoint, RollsBackRecordsAndPanorama)
{
    MergedPair pair;
    ASSERT_EQ(pair.merged, QLPROC_OK);
    CStitchManager& m = pair.manager;
    // A copy, so that both saves use the same rectangle even if the state's crop were to change in
    // between.
    const CRect crop(m.State().rectCrop);
    const std::string savedBefore = pair.inputs.File("before.bmp");
    float angle = 0;
    ASSERT_EQ(m.StoreMergeImg(crop, 1, {240, 100}, const_cast<char*>(savedBefore.c_str()),
                              RecordProgress, &angle),
              QLPROC_OK);
    // Taken after the first save, so that the comparison covers the refused joint alone.
    const MergedState before(m);

    JointPack joint = OffJoint();
    g_recorder.refuseOnlyAt = GetParam();
    unsigned long dib = 0;
    EXPECT_EQ(m.MergeModify(&dib, 0, 1, 2, joint.get(), RecordProgress), QLPROC_ERR_CANCELLED);
    EXPECT_EQ(dib, 0ul);
    EXPECT_EQ(m.GetDibHandle(0), 0ul);
    MergedState(m).ExpectSame(before);

    // Same crop, size and settings as the first save; only then does equality of the files say
    // something about the records.
    const std::string savedAfter = pair.inputs.File("after.bmp");
    ASSERT_EQ(m.StoreMergeImg(crop, 1, {240, 100}, const_cast<char*>(savedAfter.c_str()),
                              RecordProgress, &angle),
              QLPROC_OK);
    EXPECT_TRUE(ReadFile(savedBefore) == ReadFile(savedAfter));
}

// At 50 only the registration has to be undone; at 98 the new panorama exists as well and has to
// be released.
INSTANTIATE_TEST_SUITE_P(AtEitherReport, CStitchManagerRefusedJoint, ::testing::Values(50, 98));

// The joints themselves are the ones accepted in the test above, so the refusal can only come from
// the image numbers. A registration belongs to the second image and names the first, which makes
// the order of the two numbers matter.
TEST(CStitchManagerModify, UnregisteredJointIsRefused)
{
    MergedPair pair;
    ASSERT_EQ(pair.merged, QLPROC_OK);
    JointPack joint = OffJoint();
    unsigned long dib = 0;
    // Image 0 was never registered against image 1; there is no image 2.
    EXPECT_EQ(pair.manager.MergeModify(&dib, 1, 0, 2, joint.get(), RecordProgress),
              QLPROC_ERR_ARGUMENT);
    EXPECT_EQ(pair.manager.MergeModify(&dib, 0, 2, 2, joint.get(), RecordProgress),
              QLPROC_ERR_ARGUMENT);
}

// Saves the preview's crop at a size of the test's choosing and reads the file back, then tries a
// folder that does not exist.
TEST(CStitchManagerStore, WritesABmpOfTheRequestedSize)
{
    MergedPair pair;
    ASSERT_EQ(pair.merged, QLPROC_OK);
    CStitchManager& m = pair.manager;
    const std::string path = pair.inputs.File("pano.bmp");
    float angle = 0;
    ASSERT_EQ(m.StoreMergeImg(m.State().rectCrop, 1, {500, 210}, const_cast<char*>(path.c_str()),
                              RecordProgress, &angle),
              QLPROC_OK);
    CDib saved;
    ASSERT_TRUE(saved.LoadDIB(CString(path)));
    EXPECT_TRUE(saved.GetDimensions() == CSize(500, 210));
    // Two 52-degree views 20 degrees apart, less the crop.
    EXPECT_GT(angle, 40.0f);
    EXPECT_LT(angle, 80.0f);
    // The preview panorama is untouched by the full-size render.
    EXPECT_EQ(m.m_nCurDib, 1);

    const std::string nowhere = pair.inputs.File("no-such-folder/pano.bmp");
    // The arguments are sound this time, so the code must tell a failed write from a refused
    // argument.
    EXPECT_EQ(m.StoreMergeImg(m.State().rectCrop, 1, {100, 40}, const_cast<char*>(nowhere.c_str()),
                              RecordProgress, &angle),
              QLPROC_ERR_WRITE);
}

namespace {

// A 2 x 2 grid of small flat images set up in a manager, for the passes that work on
// the records alone.
struct FlatGrid {
    // Column count and row count are both 2, which At relies on. No step is run: each test puts
    // the geometries or colour tables it needs into the records by hand.
    FlatGrid()
    {
        for (int i = 0; i < 4; ++i)
            inputs.Add(Flat(32, 24), Flat(16, 12));
        code = manager.InitialUpdate(inputs.names.data(), inputs.handles.data(),
                                     static_cast<unsigned short>(QLDEF_SHOOT_PAN), 35.0, 2ul, 2ul,
                                     static_cast<unsigned short>(QLDEF_2DIM),
                                     static_cast<unsigned short>(QLDEF_MAP_SPHERE));
    }
    // Records are row-major: column 1 of row 1 is record 3.
    CParamBox& At(int c, int r) { return *manager.m_ppParamBox[r * 2 + c]; }
    // Angles are in radians. The size is that of the grid's previews, so these geometries match
    // the records they are put into.
    CGeometry Rotation(double tilt, double pan, double roll)
    {
        CGeometry g(CSize(16, 12), &manager.m_dbFocalLength);
        g.SetParamAt(0, tilt);
        g.SetParamAt(1, pan);
        g.SetParamAt(2, roll);
        g.SetTransform(nullptr);
        return g;
    }
    StitchInputs inputs;
    CStitchManager manager;
    int code;
};

// Takes the geometry by value, so the caller's own keeps its transform and only the copy returned
// carries the matrix.
CGeometry WithTransform(CGeometry g, const CMatrix& m)
{
    g.SetTransform(m.m_pData);
    return g;
}

// The transform is nine values in row-major order, which CMatrix takes as three rows of three.
CMatrix MatrixOf(const CGeometry& g) { return CMatrix(3, 3, g.GetTransform()); }

}  // namespace

// The lower right image of the grid can be reached through its left or its upper neighbour. Both
// chains are built backwards from a chosen transform x, so the right answer is known: agreeing
// chains must give x, and chains too far apart must leave the image's geometry alone.
TEST(CStitchManagerOptimize, TwoPathsAreReconciledUnlessTheyDisagreeTooMuch)
{
    struct Case {
        const char* name;
        double disagreement;  // added to two entries of the upper path's prediction
        int result;
    } cases[] = {
        {"agreeing paths", 0.0, 1},
        {"paths far apart", 0.6, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlatGrid grid;
        ASSERT_EQ(grid.code, QLPROC_OK);
        const CGeometry wholeLeft = grid.Rotation(0.0, 0.1, 0.0);
        const CGeometry wholeUpper = grid.Rotation(0.05, 0.0, 0.0);
        const CMatrix x = MatrixOf(grid.Rotation(0.05, 0.12, 0.01));
        // The upper chain predicts x with two entries shifted, while the left chain keeps
        // predicting x itself.
        CMatrix viaUpper = x;
        *viaUpper.GetDataAt(0, 1) += c.disagreement;
        *viaUpper.GetDataAt(2, 0) += c.disagreement;
        // Pair transforms P with P W = the prediction.
        CGeometry p0 = WithTransform(wholeLeft, x * MatrixOf(wholeLeft).Inverse());
        CGeometry p1 = WithTransform(wholeUpper, viaUpper * MatrixOf(wholeUpper).Inverse());
        CParamBox& r = grid.At(1, 1);
        grid.At(0, 1).SetWlGeometry(const_cast<CGeometry*>(&wholeLeft));
        grid.At(1, 0).SetWlGeometry(const_cast<CGeometry*>(&wholeUpper));
        r.SetLcGeometry(&p0, 0);
        r.SetLcGeometry(&p1, 1);
        // Starts from the identity, which differs clearly from x, so a result that was written can
        // be told from one left untouched.
        CGeometry start = grid.Rotation(0, 0, 0);
        r.SetWlGeometry(&start);

        // 1 when the common transform was taken, -1 when the paths were rejected.
        EXPECT_EQ(grid.manager.Optimize3(&r), c.result);
        const double* w = r.m_pWlGeometry->GetTransform();
        for (int i = 0; i < 9; ++i) {
            // i % 4 == 0 picks entries 0, 4 and 8, the diagonal of the identity that the image
            // started with.
            const double expected = c.result == 1 ? x.m_pData[i] : (i % 4 == 0 ? 1.0 : 0.0);
            EXPECT_NEAR(w[i], expected, 1e-4) << "entry " << i;
        }
    }
}

// Four images meet at one corner and form a loop of four neighbouring pairs. A difference seen in
// one pair must be shared by all four, so that no single seam shows the whole step.
TEST(CStitchManagerOptimize, ColourDisagreementIsSpreadOverTheFourCornerImages)
{
    struct Case {
        const char* name;
        int brighter;  // how much brighter R's samples are than L's
    } cases[] = {{"equal colours", 0}, {"R brighter by 40", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlatGrid grid;
        ASSERT_EQ(grid.code, QLPROC_OK);
        // The other three pairs of the loop get null tables, so the whole disagreement comes from
        // the samples between L and R.
        grid.At(0, 0).SetLcColorTable(nullptr, 0);
        grid.At(1, 0).SetLcColorTable(nullptr, 0);
        grid.At(0, 1).SetLcColorTable(nullptr, 0);
        CParamBox& r = grid.At(1, 1);
        r.SetLcColorTable(nullptr, 1);
        CTwoPointList samples;
        // Gives 21 samples from 40 to 200. With 40 added the brightest is 240, so none leaves the
        // range of a byte and clipping cannot distort the fit.
        for (int v = 40; v <= 200; v += 8) {
            auto* pair = new CTwoPoint<int>;
            const int w = v + c.brighter;
            // The same value in all three bytes, so the order of the channels does not matter.
            pair->m_nColorFst = v << 16 | v << 8 | v;
            pair->m_nColorSnd = w << 16 | w << 8 | w;
            samples.AddTail(pair);
        }
        r.SetColorPntList(&samples, 0);
        grid.manager.OptimizeColor(&r);

        // Corner tables meeting at R's top-left: UL's right-bottom, U's left-bottom,
        // L's right-top, R's left-top; each channel alike.
        const unsigned char* ul = grid.At(0, 0).m_ppWlColorTable[2];
        const unsigned char* u = grid.At(1, 0).m_ppWlColorTable[1];
        const unsigned char* l = grid.At(0, 1).m_ppWlColorTable[3];
        const unsigned char* own = r.m_ppWlColorTable[0];
        ASSERT_TRUE(ul && u && l && own);
        // A gap of 40 gives e = 10. UL keeps 140, U turns 140 into 130, R turns 140 into 120 and L
        // turns 100 into 110. L's 100 matches R's 140, so they now differ by 10 instead of 40, and
        // so does each other pair round the loop.
        const int e = c.brighter / 4;
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            // A table holds three runs of 256 entries, one per channel, so the third starts at
            // 512.
            const int base = 256 * k;
            EXPECT_NEAR(ul[base + 140], 140, 2);
            EXPECT_NEAR(u[base + 140], 140 - e, 4);
            EXPECT_NEAR(l[base + 100], 100 + e, 4);
            EXPECT_NEAR(own[base + 140], 140 - 2 * e, 4);
            // Only with equal colours must the tables leave every value exactly as it is; the
            // uneven case is judged at the sampled points above.
            if (c.brighter != 0)
                continue;
            for (int v = 0; v < 256; ++v)
                ASSERT_TRUE(ul[base + v] == v && u[base + v] == v && l[base + v] == v &&
                            own[base + v] == v)
                    << v;
        }
    }
}

// Runs a whole 2 x 2 grid through the real steps, so that the last image has a left and an upper
// neighbour and both the geometry and the colour passes come into play.
TEST(CStitchManagerMerge, GridImageWithTwoNeighboursIsOptimised)
{
    StitchInputs inputs;
    const double focal = FL35toIMG(kFocal35);
    // Tilt is the outer loop, so the images come row by row: the first two are level, the last two
    // are tilted by 15 degrees.
    for (double tilt : {0.0, 15.0})
        for (double pan : {0.0, kPanStepDeg})
            inputs.AddPan(focal, {tilt, pan, 0});
    CStitchManager manager;
    ASSERT_EQ(manager.InitialUpdate(inputs.names.data(), inputs.handles.data(),
                                    static_cast<unsigned short>(QLDEF_SHOOT_PAN), kFocal35, 2ul,
                                    2ul, static_cast<unsigned short>(QLDEF_2DIM),
                                    static_cast<unsigned short>(QLDEF_MAP_SPHERE)),
              QLPROC_OK);
    ResetRecorder();
    PreviewDriver driver(manager, 4, CSize(kMidWidth, kMidHeight));
    // Step 1 joins the two upper images, step 2 places the lower left one under the upper left,
    // and step 3 matches the lower right image with both its left and its upper neighbour. Three
    // steps of 33 end at 99, within the 100 allowed.
    ASSERT_EQ(driver.MergeSteps(1, 3, 33), QLPROC_OK);
    const CParamBox& last = *manager.m_ppParamBox[3];
    EXPECT_EQ(last.m_nMerged, 1);
    ASSERT_NE(last.m_ppRefArrange[1], nullptr);
    // The neighbour above image 3 is column 1 of row 0.
    EXPECT_TRUE(*last.m_ppRefArrange[1] == CPoint(1, 0));
    // The colour pass gave all four corner images their tables.
    EXPECT_NE(manager.m_ppParamBox[0]->m_ppWlColorTable[2], nullptr);
    EXPECT_NE(manager.m_ppParamBox[1]->m_ppWlColorTable[1], nullptr);
    EXPECT_NE(manager.m_ppParamBox[2]->m_ppWlColorTable[3], nullptr);
    EXPECT_NE(last.m_ppWlColorTable[0], nullptr);
    // The whole geometry stays close to the true camera.
    ASSERT_NE(last.m_pWlGeometry, nullptr);
    // The camera that drew image 3, relative to image 0: tilt 15 and pan -20 degrees. The
    // tolerance of 0.03 per entry leaves room for what registration on rendered pixels can reach.
    CGeometry truth(CSize(kMidWidth, kMidHeight), &manager.m_dbFocalLength);
    truth.SetParamAt(0, DEGtoRAD(15));
    truth.SetParamAt(1, DEGtoRAD(kPanStepDeg));
    truth.SetTransform(nullptr);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(last.m_pWlGeometry->GetTransform()[i], truth.GetTransform()[i], 0.03) << i;
}

// Places three images by hand on a level ring and gives the closing pair a tilt, then checks that
// the correction is one shear shared by all images. Differing shears would break the joins between
// neighbours.
TEST(CStitchManagerOptimize, RingIsStraightenedByOneShearOnEveryImage)
{
    StitchInputs inputs;
    for (int i = 0; i < 3; ++i)
        inputs.Add(Flat(320, 240), Flat(160, 120));
    CStitchManager manager;
    ASSERT_EQ(manager.InitialUpdate(inputs.names.data(), inputs.handles.data(),
                                    static_cast<unsigned short>(QLDEF_SHOOT_PAN), 20.0, 3ul, 1ul,
                                    static_cast<unsigned short>(QLDEF_360),
                                    static_cast<unsigned short>(QLDEF_MAP_VCYLINDER)),
              QLPROC_OK);
    auto rotation = [&](double tilt, double pan) {
        CGeometry g(CSize(160, 120), &manager.m_dbFocalLength);
        g.SetParamAt(0, tilt);
        g.SetParamAt(1, pan);
        g.SetTransform(nullptr);
        return g;
    };
    // Steps of 2.1 radians make 6.3 after three, just past the full turn of about 6.283, so the
    // ring comes round to image 0 again.
    for (int i = 0; i < 3; ++i) {
        CGeometry whole = rotation(0.0, -2.1 * i);
        manager.m_ppParamBox[i]->SetWlGeometry(&whole);
    }
    // The ring closes with a tilt the row does not have: image 0's centre lands higher
    // at the right end than at the left.
    CGeometry closing = rotation(0.08, -2.1);
    CParamBox& last = *manager.m_ppParamBox[2];
    // Slot 1 of the last image holds the closing pair, the step from image 2 back to image 0; slot
    // 0 stays free for its left neighbour.
    last.SetLcGeometry(&closing, 1);

    manager.Optimize360(nullptr);
    // The shear is kept in the camera matrix, apart from the rotation in the transform.
    const CMatrix* first = manager.m_ppParamBox[0]->m_pWlGeometry->GetCamMatrix();
    const double* m = first->m_pData;
    // (x, y) goes to (x, y + s (x - x1)): only the second row differs from the identity.
    EXPECT_EQ(m[0], 1.0);
    EXPECT_EQ(m[1], 0.0);
    EXPECT_EQ(m[2], 0.0);
    // This entry is the slope s, and it must not be zero since the ring closes with a tilt. Entry
    // 5 would be -s x1; it is not checked because it depends on where the left end falls.
    EXPECT_NE(m[3], 0.0);
    EXPECT_EQ(m[4], 1.0);
    EXPECT_EQ(m[6], 0.0);
    EXPECT_EQ(m[7], 0.0);
    EXPECT_EQ(m[8], 1.0);
    // Compares exactly, not within a tolerance: the images must carry the very same matrix, not
    // one computed anew for each.
    auto same = [&](const CGeometry* g) {
        return std::equal(m, m + 9, g->GetCamMatrix()->m_pData);
    };
    EXPECT_TRUE(same(manager.m_ppParamBox[1]->m_pWlGeometry));
    EXPECT_TRUE(same(last.m_pWlGeometry));
    // The closing pair has to carry it too, or the join between the last image and the first would
    // no longer fit the others.
    EXPECT_TRUE(same(last.m_ppLcGeometry[1]));
    // The modification parameters only feed the correction; they stay as they were.
    EXPECT_EQ(std::vector<double>(manager.m_pdbModifyParam, manager.m_pdbModifyParam + 6),
              std::vector<double>(6, 0.0));
}
