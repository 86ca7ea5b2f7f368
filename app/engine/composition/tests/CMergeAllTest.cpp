// The composer: its quad table, the two preview passes and the full-size pass.
//
// The pass logic (crop, quads, progress, results, sizes) is checked with a recording
// renderer over hand-made geometries; the drawing itself end to end with the sphere
// renderer over two views registered as the stitch manager registers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SyntheticScene.h"
#include "composition/CMergeAll.h"
#include "records/CParamBox.h"
#include "renderers/CSphereDib.h"
#include "records/StitchState.h"
#include "dib/CDib.h"
#include "geometry/CGeometry.h"
#include "geometry/Units.h"
#include "numerics/CMatrix.h"
#include "GlobalMemory.h"
#include "qlproc.h"
#include "registration/CMergeTwo.h"
#include "testsupport/SceneDib.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------
// Fixtures

void WriteBmp(const std::string& path, const samples::RgbImage& image)
{
    // The block in the handle starts with the bitmap header and runs on into the pixels, so a BMP
    // file is that block unchanged behind a 14-byte file header.
    HGLOBAL h = testsupport::MakeDibHandle(image);
    const auto* block = static_cast<const char*>(GlobalLock(h));
    const uint32_t dibBytes = uint32_t(GlobalSize(h));
    unsigned char header[14] = {'B', 'M'};
    // The pixels start at 14 + 40 = 54: the file header, then a 40-byte bitmap info header with no
    // colour table behind it. A DIB with a palette would need a larger offset.
    const uint32_t fileBytes = 14 + dibBytes, offset = 54;
    // BMP fields are little-endian, so both numbers are written byte by byte, whatever the host's
    // byte order. Bytes 6 to 9 are reserved and stay zero from the initialiser.
    for (int i = 0; i < 4; ++i) {
        header[2 + i] = uint8_t(fileBytes >> (8 * i));
        header[10 + i] = uint8_t(offset >> (8 * i));
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), 14);
    out.write(block, dibBytes);
    GlobalFree(h);
}

samples::RgbImage PanPhoto(int width, int height, double focal, double panDeg)
{
    samples::CameraPose pose;
    pose.pan = DEGtoRAD(panDeg);
    return samples::RenderPanPhoto(width, height, focal, pose);
}

// The stitch state the composers below report into, as the stitch manager's would be.
StitchState g_state;

// The quad table and the reported values of one stitch, fresh for each test.
class ProcessQuads {
public:
    // The -7 rectangle and the 77 cuts are marker values. A test that still finds -7 knows the
    // pass wrote no crop, and a cut of 0 can only have been written by the pass.
    explicit ProcessQuads(int slots)
    {
        g_state.AllocateQuads(unsigned(slots));
        g_state.rectCrop = tagRECT{-7, -7, -7, -7};
        g_state.wLeftCutPos = g_state.wRightCutPos = 77;
        g_state.dwOrgWidth = g_state.dwOrgHeight = 0;
    }
    // The table belongs to the global state, so only one of these objects may live at a time. A
    // copy would free the same table twice, hence the deleted copy operations.
    ~ProcessQuads() { g_state.FreeQuads(); }
    ProcessQuads(const ProcessQuads&) = delete;
    ProcessQuads& operator=(const ProcessQuads&) = delete;
};

// A row of panned photographs with hand-made whole geometries, as records of the
// stitch manager: reduced DIBs in handles, originals as BMP files, boundaries over the
// whole image.
class Row {
public:
    // Image i is panned by i times the step, so three images at -20 degrees look at 0, -20 and
    // -40. The originals are orgScale times the reduced size but use the same focal value, so both
    // show the same view.
    Row(int count, double stepDeg, int width, int height, int orgScale = 2)
        : focal(FL35toIMG(35)), size(width, height), orgSize(width * orgScale, height * orgScale)
    {
        std::string pattern = (fs::temp_directory_path() / "mergealltest-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer. The
        // folder is noted only on success, which keeps the destructor from removing one that was
        // not made here.
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
        for (int i = 0; i < count; ++i) {
            auto record = std::make_unique<CParamBox>();
            const double pan = stepDeg * i;
            // The row keeps the handle in its own list as well as giving it to the record, because
            // the row is what frees it at the end.
            handles.push_back(testsupport::MakeDibHandle(PanPhoto(width, height, focal, pan)));
            const std::string path = (m_folder / ("image" + std::to_string(i) + ".bmp")).string();
            WriteBmp(path, PanPhoto(orgSize.cx, orgSize.cy, focal, pan));
            record->m_strFileName = CString(path.c_str());
            record->SetDIBHandle(handles.back());
            record->m_sizeMid = size;
            record->m_sizeOrg = orgSize;
            record->m_ptArrange = CPoint(i, 0);
            record->SetBoundary(size);
            // The whole geometry is a pure turn: parameter 1 holds the pan in radians, the same
            // angle the photograph was rendered with, so geometry and picture agree by
            // construction. SetTransform follows once the parameter is in place.
            CGeometry whole(size, &focal);
            whole.SetParamAt(1, DEGtoRAD(pan));
            whole.SetTransform(nullptr);
            record->SetWlGeometry(&whole);
            // The composer takes an array of raw pointers. Each record lives in its own heap
            // block, so these addresses stay valid while m_records grows.
            pointers.push_back(record.get());
            m_records.push_back(std::move(record));
        }
    }
    // The handles are freed in the body, before the records that refer to them are destroyed as
    // members. Nothing may use a record's DIB from here on.
    ~Row()
    {
        for (HGLOBAL h : handles)
            GlobalFree(h);
        // The overload with an error code does not throw on a file system error, which in a
        // destructor would end the whole test run.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    // The index is not checked; callers must keep it from 0 up to Count() - 1.
    CParamBox& operator[](int i) { return *m_records[size_t(i)]; }
    int Count() const { return int(m_records.size()); }

    double focal;
    CSize size;
    CSize orgSize;
    std::vector<CParamBox*> pointers;
    std::vector<HGLOBAL> handles;

private:
    fs::path m_folder;
    std::vector<std::unique_ptr<CParamBox>> m_records;
};

// A renderer that draws nothing and notes what each call handed it.
class RecordingDib : public CDib {
public:
    // One renderer call as plain values. The clip is meaningful only when clipped is true, and the
    // frame only for calls that came through Merge2.
    struct Call {
        CSize source;
        int side;
        int columns;
        bool clipped;
        CRect clip;
        CSize frame;
        double cam00, cam02;
    };

    int Merge(CDib& source, CGeometry* geometry, unsigned char**, const int&, const int& side,
              tagPOINT*, const int& columns, const int&, const CPoint&, const CRect* clip,
              const signed char&, const unsigned short&) override
    {
        // Merge has no frame argument, so a default size is noted in its place. A test that finds
        // the reduced image's size in frame therefore also proves that the call came through
        // Merge2.
        Note(source, geometry, side, columns, clip, CSize());
        return result;
    }
    int Merge2(CDib& source, CGeometry* geometry, unsigned char**, const int&, const int& side,
               tagPOINT*, const int& columns, const int&, const CPoint&, const CSize& frame,
               const CRect* clip, const signed char&, const unsigned short&) override
    {
        Note(source, geometry, side, columns, clip, frame);
        return result;
    }

    // Handed back by both drawing methods, so a test can play a renderer that fails. 0 is success;
    // the preview tests also use 2, a failure the pass goes on after, and 7, which cancels it.
    int result = 0;
    std::vector<Call> calls;

private:
    void Note(CDib& source, CGeometry* geometry, int side, int columns, const CRect* clip,
              const CSize& frame)
    {
        // Everything is copied at once, because the arguments are references and pointers that
        // need not outlive the call. A null clip is kept apart from an empty rectangle by the
        // clipped flag.
        Call c{source.GetDimensions(), side, columns, clip != nullptr, clip ? *clip : CRect(),
               frame, 0, 0};
        geometry->GetCamMatrix()->GetDataAt(0, 0, &c.cam00);
        geometry->GetCamMatrix()->GetDataAt(0, 2, &c.cam02);
        calls.push_back(c);
    }
};

// The progress callbacks are plain functions with no context argument, so what they see has to go
// into file-level variables. Tests that look at the reports call ResetReports first, or they would
// see those of an earlier pass.
std::vector<unsigned short> s_reports;
// Number of the report to refuse, counted from 1. The default of -1 never equals a list size, so
// nothing is refused.
int s_refuseAt = -1;

signed char RecordPlain(unsigned short percent)
{
    // The report is stored before the count is compared, so the refused one is in the list too.
    // With s_refuseAt = 1 the first call leaves one entry and returns 0, which the composer takes
    // as a cancel.
    s_reports.push_back(percent);
    return int(s_reports.size()) == s_refuseAt ? 0 : 1;
}

signed char RecordPreview(unsigned short percent, unsigned long, unsigned short, tagPOINT**,
                          tagRECT, unsigned short, unsigned short, unsigned long, unsigned long)
{
    // The preview callback has a longer signature, but only the percentage matters here, so both
    // kinds share one list and one refusal rule.
    return RecordPlain(percent);
}

void ResetReports(int refuseAt = -1)
{
    s_reports.clear();
    s_refuseAt = refuseAt;
}

// All six correction parameters at zero leave the images where their own geometries put them.
// Element 1 is the pan, as the closed-ring test uses it.
const double kNoCorrection[6] = {0, 0, 0, 0, 0, 0};

CMergeAll Composer(Row& row, CDib* renderer, unsigned short dir, unsigned short mapping,
                   unsigned short shooting = QLDEF_SHOOT_PAN)
{
    // The grid is one row with as many columns as there are images. The composer is given
    // addresses inside the row, the renderer and g_state, so all of them must outlive it. It is
    // returned as a temporary and so built directly in the caller's variable.
    return CMergeAll(row.pointers.data(), renderer, (unsigned long)row.Count(), 1UL, shooting,
                     mapping, dir, &row.focal, 1, CSize(0, 0), &g_state);
}

// ---------------------------------------------------------------------------------
// Quad table and derived quantities

TEST(CMergeAllQuads, TableHasOneSlotPerImageAndOneMoreForTheRing)
{
    struct Case {
        unsigned short dir;
        int slots;
    } cases[] = {{QLDEF_HDIR, 4}, {QLDEF_2DIM, 4}, {QLDEF_360, 5}};
    double focal = 1;
    for (const Case& c : cases) {
        // Null records and a null renderer are enough, as only the table is looked at. Four
        // columns by one row make 4 slots, and the 360 direction makes it 5.
        CMergeAll all(nullptr, nullptr, 4UL, 1UL, 0, 0, c.dir, &focal, 1, CSize());
        ASSERT_EQ(all.QuadCount(), c.slots) << c.dir;
        for (int i = 0; i < c.slots; ++i)
            EXPECT_EQ(all.m_ppPtSecImgPlace[i], nullptr);
    }
}

TEST(CMergeAllQuads, CopyCoversTheRingSlotAndAllocatesMissingTargets)
{
    double focal = 1;
    CMergeAll all(nullptr, nullptr, 4UL, 1UL, 0, 0, QLDEF_360, &focal, 1, CSize());
    // Each point carries its slot and corner: slot 2, corner 3 is (23, -2). A quad copied to the
    // wrong slot or in the wrong corner order shows up in the numbers.
    tagPOINT quads[5][4];
    tagPOINT* src[5];
    for (int s = 0; s < 5; ++s) {
        for (int k = 0; k < 4; ++k)
            quads[s][k] = tagPOINT{10 * s + k, -s};
        src[s] = quads[s];
    }
    // The second index, 1, is that of the last image, not a slot count. Images 0 and 1 plus the
    // ring slot make three quads, so slots 0 to 2 are filled and slot 3 stays null.
    all.CopyPtSecImgPlace(src, all.m_ppPtSecImgPlace, 1);
    for (int s = 0; s < 3; ++s) {
        ASSERT_NE(all.m_ppPtSecImgPlace[s], nullptr) << s;
        // The target must have storage of its own. Had only the pointer been copied, the table
        // would point into this test's local array.
        EXPECT_NE(all.m_ppPtSecImgPlace[s], src[s]);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(all.m_ppPtSecImgPlace[s][k].x, 10 * s + k);
    }
    EXPECT_EQ(all.m_ppPtSecImgPlace[3], nullptr);
    // A range past the table stops at its end.
    all.CopyPtSecImgPlace(src, all.m_ppPtSecImgPlace, 40);
    // Corner 3 of slot 4 holds 10 * 4 + 3 = 43, so the last slot was allocated and filled although
    // the index given was 40.
    EXPECT_EQ(all.m_ppPtSecImgPlace[4][3].x, 43);
}

TEST(CMergeAllQuads, PassShapeAndSidesFollowTheColumnsSoFar)
{
    double focal = 1;
    struct Case {
        unsigned short mapping;
        int last, c, r;
        int side;
    } cases[] = {
        // Three columns of five laid out: the middle column is 1.
        {QLDEF_MAP_SPHERE, 2, 0, 0, -1},
        {QLDEF_MAP_SPHERE, 2, 1, 0, 0},
        {QLDEF_MAP_VCYLINDER, 2, 2, 0, 1},
        // Full rows: the middle column is 5 div 2.
        {QLDEF_MAP_SPHERE, 9, 2, 1, 0},
        {QLDEF_MAP_VCYLINDER, 9, -1, 0, -1},
        // The horizontal-axis cylinder compares rows with the middle row (last row 2).
        {QLDEF_MAP_HCYLINDER, 14, 4, 0, -1},
        {QLDEF_MAP_HCYLINDER, 14, 0, 1, 0},
        {QLDEF_MAP_HCYLINDER, 14, 0, 2, 1},
        {QLDEF_MAP_PLANE, 14, 0, 0, 0},
    };
    // Last index 2 means columns 0 to 2, middle 3 / 2 = 1, hence sides -1, 0 and 1. Index 14 in
    // five columns lies in row 14 / 5 = 2, so rows 0, 1 and 2 around middle row 1 give the same
    // three sides. Column -1 is the ring-closing copy, left of every real column, and the plane
    // has side 0 even at the corner.
    for (const Case& c : cases) {
        CMergeAll all(nullptr, nullptr, 5UL, 3UL, 0, c.mapping, QLDEF_2DIM, &focal, 1, CSize());
        EXPECT_EQ(all.GetSide(c.c, c.r, all.GetPassShape(c.last)), c.side)
            << "mapping " << c.mapping << " last " << c.last << " c " << c.c << " r " << c.r;
    }
    // With shooting 0 the direction picks the mode: 1 for a row or a ring, 2 for a column, 0 for a
    // grid. The cases with another shooting value expect 3, for a row and a grid alike.
    struct ModeCase {
        unsigned short shooting, dir;
        int mode;
    } modes[] = {{0, QLDEF_HDIR, 1}, {0, QLDEF_360, 1}, {0, QLDEF_VDIR, 2},
                 {0, QLDEF_2DIM, 0}, {1, QLDEF_HDIR, 3}, {2, QLDEF_2DIM, 3}};
    for (const ModeCase& m : modes) {
        CMergeAll all(nullptr, nullptr, 5UL, 3UL, m.shooting, 0, m.dir, &focal, 1, CSize());
        EXPECT_EQ(all.GetAngleMode(), m.mode) << m.shooting << " " << m.dir;
    }
}

// ---------------------------------------------------------------------------------
// Preview passes

TEST(CMergeAllPreview, SingleImageFillsItsPlacementAndCropsOnePixelInside)
{
    Row row(1, 0, 64, 48);
    ProcessQuads process(1);
    RecordingDib renderer;
    CMergeAll all = Composer(row, &renderer, QLDEF_HDIR, QLDEF_MAP_SPHERE);
    ResetReports();
    ASSERT_EQ(all.GetMergeAllImg(0, row.orgSize, RecordPreview, 0, 100, kNoCorrection),
              QLPROC_OK);

    // The pass writes the placement into the record. With a single image the whole panorama is
    // that one rectangle, so every size below can be checked against it.
    const CRect place = row[0].m_rectPlace;
    EXPECT_EQ(all.m_rectWhole, place);
    EXPECT_EQ(renderer.GetDimensions(), place.Size());
    EXPECT_EQ(renderer.m_rectPlace, place);
    // The recording renderer draws nothing, so a white pixel in the middle shows that the composer
    // cleared the panorama before the first image was drawn.
    EXPECT_EQ(renderer.GetPixel(place.Width() / 2, place.Height() / 2, 1), 255);
    EXPECT_EQ(g_state.dwOrgWidth, (unsigned long)all.m_rectOrg.Width());
    EXPECT_EQ(g_state.dwOrgHeight, (unsigned long)all.m_rectOrg.Height());
    EXPECT_EQ(g_state.wLeftCutPos, 0);
    EXPECT_EQ(g_state.wRightCutPos, 0);

    // The quad comes back in panorama-DIB pixels; the crop is its inner box, never
    // outside the panorama, one pixel further in.
    ASSERT_NE(g_state.ppPtSecImgPlace[0], nullptr);
    const tagPOINT* q = g_state.ppPtSecImgPlace[0];
    const CSize dim = place.Size();
    // Corners run top left, bottom left, bottom right, top right, so each side of the crop takes
    // the inner one of two corners. Left corners at x = -2 and x = 3, for instance, give max(0,
    // -2, 3) + 1 = 4. The 0 and the panorama size keep a corner lying outside from widening the
    // crop.
    const CRect expected(std::max<int>({0, q[0].x, q[1].x}) + 1,
                         std::max<int>({0, q[0].y, q[3].y}) + 1,
                         std::min<int>({dim.cx, q[2].x, q[3].x}) - 1,
                         std::min<int>({dim.cy, q[1].y, q[2].y}) - 1);
    EXPECT_EQ(CRect(g_state.rectCrop), expected);
    EXPECT_EQ(all.m_rectCrop, expected);

    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].source, row.size);  // warped at its own size
    EXPECT_TRUE(renderer.calls[0].clipped);
    EXPECT_EQ(renderer.calls[0].clip, place);
    EXPECT_EQ(row[0].m_nMerged, 1);
    EXPECT_EQ(s_reports, std::vector<unsigned short>{100});
}

// What a renderer's result does to the pass: 7 stops it, any other failure is drawn
// over; the re-render alone forgets the quad of an image that was not drawn.
TEST(CMergeAllPreview, RendererResultsDecideQuadsAndOutcome)
{
    // Each failure is played through both preview passes: change selects ChangeMergeAllImg,
    // otherwise GetMergeAllImg runs. quadKept matters only where the pass succeeds.
    struct Case {
        bool change;
        int rendererResult;
        int expected;
        bool quadKept;
    } cases[] = {
        {false, 2, QLPROC_OK, true},
        {true, 2, QLPROC_OK, false},
        {false, 7, QLPROC_ERR_CANCELLED, false},
        {true, 7, QLPROC_ERR_CANCELLED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.change ? "change " : "merge ") << c.rendererResult);
        Row row(2, -20, 64, 48);
        ProcessQuads process(2);
        RecordingDib renderer;
        renderer.result = c.rendererResult;
        CMergeAll all = Composer(row, &renderer, QLDEF_HDIR, QLDEF_MAP_SPHERE);
        ResetReports();
        signed char flag = 9;
        const int result = c.change ? all.ChangeMergeAllImg(1, row.orgSize, &flag, RecordPlain, 0,
                                                            100, kNoCorrection)
                                    : all.GetMergeAllImg(1, row.orgSize, RecordPreview, 0, 100,
                                                         kNoCorrection);
        EXPECT_EQ(result, c.expected);
        if (c.expected != QLPROC_OK) {
            // Nothing is handed back: the process keeps its quads and crop.
            EXPECT_EQ(g_state.ppPtSecImgPlace[0], nullptr);
            EXPECT_EQ(CRect(g_state.rectCrop), CRect(-7, -7, -7, -7));
            // Images count as merged only when the whole pass succeeds, so a cancelled one must
            // not leave a 1 behind.
            EXPECT_NE(row[0].m_nMerged, 1);
            continue;
        }
        ASSERT_NE(g_state.ppPtSecImgPlace[1], nullptr);
        const tagPOINT* q = g_state.ppPtSecImgPlace[1];
        // A forgotten quad is not a null pointer but four points at the origin, so all eight
        // coordinates have to be looked at.
        const bool zero = q[0].x == 0 && q[1].x == 0 && q[2].x == 0 && q[3].x == 0 &&
                          q[0].y == 0 && q[1].y == 0 && q[2].y == 0 && q[3].y == 0;
        EXPECT_EQ(!zero, c.quadKept);
        // Progress advances after every image, drawn or not.
        EXPECT_EQ(s_reports, (std::vector<unsigned short>{50, 100}));
        // The first pass marks the image as merged in spite of result 2, while the re-render marks
        // it -1.
        EXPECT_EQ(row[1].m_nMerged, c.change ? -1 : 1);
    }
}

TEST(CMergeAllPreview, CallbackRefusalCancelsAndKeepsTheStitchState)
{
    Row row(2, -20, 64, 48);
    ProcessQuads process(2);
    RecordingDib renderer;
    CMergeAll all = Composer(row, &renderer, QLDEF_HDIR, QLDEF_MAP_SPHERE);
    ResetReports(1);
    // Progress starts at 10 and spans 80, so after the first of two images it is 10 + 80 * 1 / 2 =
    // 50. The refusal of that report ends the pass, and the second image never reaches the
    // renderer.
    EXPECT_EQ(all.GetMergeAllImg(1, row.orgSize, RecordPreview, 10, 80, kNoCorrection),
              QLPROC_ERR_CANCELLED);
    EXPECT_EQ(s_reports, std::vector<unsigned short>{50});
    EXPECT_EQ(renderer.calls.size(), 1u);
    EXPECT_NE(row[0].m_nMerged, 1);
    EXPECT_EQ(g_state.ppPtSecImgPlace[0], nullptr);
    EXPECT_EQ(CRect(g_state.rectCrop), CRect(-7, -7, -7, -7));
}

TEST(CMergeAllPreview, ImageWithoutWholeGeometryIsLeftOut)
{
    Row row(2, -20, 64, 48);
    delete row[1].m_pWlGeometry;
    // The pointer is cleared after the delete because the composer tells an image without a
    // geometry by its null pointer.
    row[1].m_pWlGeometry = nullptr;
    ProcessQuads process(2);
    RecordingDib renderer;
    CMergeAll all = Composer(row, &renderer, QLDEF_HDIR, QLDEF_MAP_SPHERE);
    ResetReports();
    ASSERT_EQ(all.GetMergeAllImg(1, row.orgSize, RecordPreview, 0, 100, kNoCorrection),
              QLPROC_OK);
    EXPECT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(row[1].m_nMerged, -1);
    // The missing image is skipped without a report of its own, so progress ends at 50. An image
    // whose drawing failed, by contrast, still counts and brings it to 100.
    EXPECT_EQ(s_reports, std::vector<unsigned short>{50});
}

// A 360 row on the vertical-axis cylinder: column 0 is preceded by the ring-closing
// copy of the last image; once the ring is complete the crop runs between the cuts.
TEST(CMergeAllPreview, ClosedRingCropsAtTheCuts)
{
    for (int last : {7, 3}) {
        SCOPED_TRACE(testing::Message() << "last " << last);
        // The manager's correction turns the images laid out so far about the centre.
        const double centre[6] = {0, DEGtoRAD(22.5 * last), 0, 0, 0, 0};
        // Eight images 45 degrees apart make a full turn, panned from 0 to -315 degrees. Half the
        // span laid out, 22.5 * 7 = 157.5, moves them to between 157.5 and -157.5; with last = 3
        // it is 67.5, for 67.5 to -67.5.
        Row row(8, -45, 64, 48);
        // Image 7 at -315 degrees looks the same way as +45, one step before image 0. This local
        // geometry gives its second position, where the ring closes.
        CGeometry closing(row.size, &row.focal);
        closing.SetParamAt(1, DEGtoRAD(45));
        closing.SetTransform(nullptr);
        row[7].SetLcGeometry(&closing, 1);
        // Eight images and the ring slot in front of them make nine quads.
        ProcessQuads process(9);
        RecordingDib renderer;
        CMergeAll all = Composer(row, &renderer, QLDEF_360, QLDEF_MAP_VCYLINDER);
        ASSERT_EQ(all.GetMergeAllImg(last, row.orgSize, nullptr, 0, 100, centre), QLPROC_OK);

        // Images 0 to last are last + 1 calls, and the ring-closing copy is one more: 9 calls for
        // last = 7 and 5 for last = 3.
        ASSERT_EQ(renderer.calls.size(), size_t(last + 2));
        // The copy is drawn first and told apart by -1 in place of the column count. It lies on
        // the left side and gets no clip rectangle.
        EXPECT_EQ(renderer.calls[0].columns, -1);
        EXPECT_EQ(renderer.calls[0].side, -1);
        EXPECT_FALSE(renderer.calls[0].clipped);
        EXPECT_EQ(renderer.calls[1].columns, 8);
        EXPECT_NE(g_state.ppPtSecImgPlace[0], nullptr);
        // This holds for last = 3 too: image 7 is not laid out yet, but its ring-closing copy has
        // been drawn.
        EXPECT_EQ(row[7].m_nMerged, 1);

        const int width = renderer.GetDimensions().cx;
        // In a complete ring the left and right edges meet, so the crop takes the full width
        // without the one-pixel inset. An open one has no cuts and is cropped inside its quads as
        // usual.
        if (last == 7) {
            EXPECT_EQ(g_state.wLeftCutPos, 0);
            EXPECT_EQ(g_state.wRightCutPos, width);
            EXPECT_EQ(g_state.rectCrop.left, 0);
            EXPECT_EQ(g_state.rectCrop.right, width);
        } else {
            EXPECT_EQ(g_state.wLeftCutPos, 0);
            EXPECT_EQ(g_state.wRightCutPos, 0);
            EXPECT_GE(g_state.rectCrop.left, 1);
            EXPECT_LT(g_state.rectCrop.right, width);
            EXPECT_GT(g_state.rectCrop.right, g_state.rectCrop.left);
        }
    }
}

// ---------------------------------------------------------------------------------
// Full-size pass

TEST(CMergeAllStore, ReportsFromFiveToNinetyFiveAndSnapsNearEdges)
{
    // Originals at the preview size and a crop of the whole preview at its own size:
    // scale 1, so placements in the output are the records' own rectangles.
    Row row(3, -20, 40, 30, 1);
    // The full-size pass takes the placements from the records, so they are set by hand. Image 0
    // spans x 9 to 31 in a width of 40, 9 pixels from either edge, and y -10 to 40 in a height of
    // 30, 10 beyond either edge. Image 2 is the reverse: 10 pixels off in x, 9 in y.
    for (int i = 0; i < 3; ++i)
        row[i].m_rectPlace = CRect(9 + 5 * i, -10, 31, 40);
    row[2].m_rectPlace = CRect(10, -9, 30, 39);
    // A preview pass normally leaves the panorama's original width here. None has run in this
    // test, so the value the scale depends on is set directly.
    g_state.dwOrgWidth = 40;
    RecordingDib renderer;
    CMergeAll all = Composer(row, &renderer, QLDEF_HDIR, QLDEF_MAP_SPHERE);
    ResetReports();
    CSize angles(-1, -1);
    const CRect crop(0, 0, 40, 30);
    ASSERT_EQ(all.GetMergeStoreImg(crop, CSize(40, 30), row.orgSize, crop, &angles,
                                   kNoCorrection, RecordPlain),
              QLPROC_OK);

    EXPECT_EQ(renderer.GetDimensions(), CSize(40, 30));
    EXPECT_EQ(renderer.m_rectPlace, CRect(0, 0, 40, 30));
    // front() and back() on an empty vector are undefined, so the test must stop here if nothing
    // was reported.
    ASSERT_FALSE(s_reports.empty());
    EXPECT_EQ(s_reports.front(), 5);
    // Equal neighbours pass this check; only a percentage that goes down fails it.
    EXPECT_TRUE(std::is_sorted(s_reports.begin(), s_reports.end()));
    EXPECT_EQ(s_reports.back(), 95);
    // The crop's angle of view is the whole image's, in whole degrees.
    double hDeg = 0, vDeg = 0;
    row[0].m_pWlGeometry->GetGakaku(&hDeg, &vDeg);
    // The pass returns whole degrees, so it may differ from the geometry's exact angle by up to
    // one.
    EXPECT_NEAR(angles.cx, hDeg, 1.0);
    EXPECT_NEAR(angles.cy, vDeg, 1.0);

    ASSERT_EQ(renderer.calls.size(), 3u);
    // 9 pixels from an edge snaps onto it, 10 does not.
    EXPECT_EQ(renderer.calls[0].clip, CRect(0, -10, 40, 40));
    EXPECT_EQ(renderer.calls[2].clip, CRect(10, 0, 30, 30));
    for (const RecordingDib::Call& c : renderer.calls) {
        EXPECT_EQ(c.source, row.orgSize);
        EXPECT_EQ(c.frame, row.size);
    }
}

TEST(CMergeAllStore, CancelAtFirstReportAndUnreadableOriginals)
{
    Row row(2, -20, 40, 30, 1);
    for (int i = 0; i < 2; ++i)
        row[i].m_rectPlace = CRect(0, 0, 40, 30);
    g_state.dwOrgWidth = 40;
    const CRect crop(0, 0, 40, 30);
    {
        RecordingDib renderer;
        CMergeAll all = Composer(row, &renderer, QLDEF_HDIR, QLDEF_MAP_SPHERE);
        // Refusing the first report leaves the renderer without a single call, as the pass reports
        // before it draws the first image.
        ResetReports(1);
        EXPECT_EQ(all.GetMergeStoreImg(crop, CSize(40, 30), row.orgSize, crop, nullptr,
                                       kNoCorrection, RecordPlain),
                  QLPROC_ERR_CANCELLED);
        EXPECT_TRUE(renderer.calls.empty());
    }
    {
        // Only the second original is missing. The first is still read and drawn, which accounts
        // for the one renderer call before the pass gives up with the memory error.
        row[1].m_strFileName = CString("/nonexistent/folder/missing.bmp");
        RecordingDib renderer;
        CMergeAll all = Composer(row, &renderer, QLDEF_HDIR, QLDEF_MAP_SPHERE);
        ResetReports();
        EXPECT_EQ(all.GetMergeStoreImg(crop, CSize(40, 30), row.orgSize, crop, nullptr,
                                       kNoCorrection, RecordPlain),
                  QLPROC_ERR_MEMORY);
        EXPECT_EQ(renderer.calls.size(), 1u);
    }
    {
        // A crop of no width has no scale.
        RecordingDib renderer;
        // The crop runs from x = 5 to x = 5. The result is the argument error although the second
        // original is still missing, so the scale is checked before that file is reached.
        CMergeAll all = Composer(row, &renderer, QLDEF_HDIR, QLDEF_MAP_SPHERE);
        EXPECT_EQ(all.GetMergeStoreImg(CRect(5, 0, 5, 30), CSize(40, 30), row.orgSize, crop,
                                       nullptr, kNoCorrection, RecordPlain),
                  QLPROC_ERR_ARGUMENT);
    }
}

TEST(CMergeAllStore, ScanningDrawsEachOriginalAtItsOwnSizeTimesTheScale)
{
    Row row(2, 0, 40, 30, 2);
    // The second original is smaller than the first; a scale of one half. Its file
    // says so too, as the stitch manager reads the size from the file.
    row[1].m_sizeOrg = CSize(60, 40);
    WriteBmp(std::string(row[1].m_strFileName), PanPhoto(60, 40, row.focal, 0));
    for (int i = 0; i < 2; ++i) {
        row[i].m_rectPlace = CRect(0, 0, 40, 30);
        // For flat scans the geometry is built from three sizes instead of a focal length, and it
        // replaces the turned one that Row put in.
        CGeometry flat(row.size, row.size, row.size, 4);
        row[i].SetWlGeometry(&flat);
    }
    // The panorama is 40 wide in the preview and 80 at original resolution. The crop covers all of
    // it and the output is 40 wide, so the scale is 40 / 80 = 0.5.
    g_state.dwOrgWidth = 80;
    RecordingDib renderer;
    CMergeAll all = Composer(row, &renderer, QLDEF_HDIR, QLDEF_MAP_PLANE, QLDEF_SHOOT_SCAN);
    const CRect crop(0, 0, 40, 30);
    // Both the angle result and the progress callback may be null; the pass then simply runs to
    // its end.
    ASSERT_EQ(all.GetMergeStoreImg(crop, CSize(40, 30), row.orgSize, crop, nullptr,
                                   kNoCorrection, nullptr),
              QLPROC_OK);
    ASSERT_EQ(renderer.calls.size(), 2u);
    // 80 by 60 becomes 40 by 30, and 60 by 40 becomes 30 by 20. Had the size passed in for all
    // originals been used, the second would have come out at 40 by 30 too.
    EXPECT_EQ(renderer.calls[0].source, CSize(40, 30));
    EXPECT_EQ(renderer.calls[1].source, CSize(30, 20));
}

// ---------------------------------------------------------------------------------
// End to end: two views registered as the manager registers them, drawn on a sphere

constexpr int kMidW = 320, kMidH = 240;

// How far the panorama's pixels are from the photographs' at the same scene points:
// the mean absolute difference over a grid of points inside each image.
double MeanDifference(CDib& panorama, const CRect& whole, CParamBox& record,
                      const samples::RgbImage& photo, const double* params, int side)
{
    // The correction is put in a geometry of its own and combined with the record's, so a
    // photograph's pixel is carried to where the composer should have drawn it. The params and
    // side must be those of the pass that drew the panorama.
    CGeometry g;
    g.SetDimensions(record.m_pWlGeometry->GetDimensions(), record.m_pWlGeometry->GetFocal());
    g.SetParam(params);
    g.SetTransform(nullptr);
    g.Multiply2(record.m_pWlGeometry, &g);
    const CSize dim = panorama.GetDimensions();
    double sum = 0;
    int count = 0;
    // An eighth is left out at every border. For a 320-pixel width x runs from 40 to below 280, in
    // steps of 7.
    for (int y = photo.height / 8; y < photo.height * 7 / 8; y += 7)
        for (int x = photo.width / 8; x < photo.width * 7 / 8; x += 7) {
            CPoint p;
            g.GetPointInv2(CPoint(x, y), &p, QLDEF_MAP_SPHERE, side);
            // The projected point is in the coordinates of the whole rectangle, whose corner need
            // not be at zero; subtracting that corner gives the pixel in the DIB.
            const int px = p.x - whole.left, py = p.y - whole.top;
            if (px < 0 || py < 0 || px >= dim.cx || py >= dim.cy)
                continue;
            for (int ch = 0; ch < 3; ++ch)
                sum += std::abs(int(panorama.GetPixel(px, py, ch)) - int(photo.pixel(x, y)[ch]));
            ++count;
        }
    panorama.UnlockDibHandle();
    // With no point inside the panorama the result is a huge number, so the caller's limit fails
    // instead of the division by zero passing unnoticed.
    return count > 0 ? sum / (3.0 * count) : 1e9;
}

TEST(CMergeAllEndToEnd, RegisteredPairRendersOntoTheSphereAndAtFullSize)
{
    Row row(2, -20, kMidW, kMidH);
    // Only the first image's geometry is known beforehand; the registration finds the
    // second's, with seam, boundaries, warp pairs and colour tables.
    delete row[1].m_pWlGeometry;
    row[1].m_pWlGeometry = nullptr;
    row[1].SetRefArrangeInfo(CPoint(0, 0), 0);
    CMergeTwo registrar(QLDEF_HDIR, 3.0);
    registrar.Initialize(row.pointers.data(), 0, &row.focal, QLDEF_SHOOT_PAN, QLDEF_MAP_SPHERE,
                         row.orgSize, row.size);
    // Receives the parameters the registration found. Elements 1 and 2, pan and roll, are then
    // halved and negated, which puts the middle between the two views at the centre.
    double d[6] = {};
    ASSERT_EQ(registrar.GetMergeAuto(0, d, nullptr, 0, 50, nullptr), QLPROC_OK);
    ASSERT_NE(row[1].m_pWlGeometry, nullptr);
    // The manager's correction after a row step: half the pan and roll back.
    const double params[6] = {0, -0.5 * d[1], -0.5 * d[2], 0, 0, 0};

    ProcessQuads process(2);
    // Declared outside the block because the full-size check needs its pixels and its placement
    // after the first composer is gone.
    CSphereDib preview;
    {
        CMergeAll all = Composer(row, &preview, QLDEF_HDIR, QLDEF_MAP_SPHERE);
        ResetReports();
        // The preview is the second half of the progress here: it starts at 50 and spans 50, so
        // the two images end at 75 and 100.
        ASSERT_EQ(all.GetMergeAllImg(1, row.orgSize, RecordPreview, 50, 50, params), QLPROC_OK);
        EXPECT_EQ(preview.GetDimensions(), all.m_rectWhole.Size());
        EXPECT_TRUE(std::is_sorted(s_reports.begin(), s_reports.end()));
        EXPECT_EQ(s_reports.back(), 100);
        EXPECT_GE(s_reports.front(), 50);

        const samples::RgbImage photos[2] = {PanPhoto(kMidW, kMidH, row.focal, 0),
                                             PanPhoto(kMidW, kMidH, row.focal, -20)};
        // Two columns have their middle at 2 / 2 = 1, so image 0 lies on the left side and image 1
        // is the middle itself.
        const int sides[2] = {-1, 0};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(row[i].m_nMerged, 1);
            EXPECT_LT(MeanDifference(preview, all.m_rectWhole, row[i], photos[i], params,
                                     sides[i]),
                      6.0)
                << "image " << i;
        }
    }
    // The panorama at original resolution is twice the preview.
    const CSize pano = preview.GetDimensions();
    // The originals are twice the reduced size in each direction. The three pixels allow for
    // rounding.
    EXPECT_NEAR(double(g_state.dwOrgWidth), 2.0 * pano.cx, 3.0);
    const CRect crop = g_state.rectCrop;
    ASSERT_GT(crop.Width(), 0);
    ASSERT_GT(crop.Height(), 0);
    EXPECT_GE(crop.left, 0);
    EXPECT_LE(crop.right, pano.cx);
    ASSERT_NE(g_state.ppPtSecImgPlace[0], nullptr);
    ASSERT_NE(g_state.ppPtSecImgPlace[1], nullptr);

    // The full-size render of the crop at original resolution matches the preview's
    // crop, scaled.
    CSphereDib full;
    {
        CMergeAll all = Composer(row, &full, QLDEF_HDIR, QLDEF_MAP_SPHERE);
        ResetReports();
        // Twice the crop in both directions is the originals' own resolution, so a pixel of the
        // full render corresponds to half its coordinates in the preview.
        const CSize size(2 * crop.Width(), 2 * crop.Height());
        CSize angles;
        // The crop is given in preview pixels, so the pass also needs the preview's placement, and
        // the same correction, to find the same piece of the scene.
        ASSERT_EQ(all.GetMergeStoreImg(crop, size, row.orgSize, preview.m_rectPlace, &angles,
                                       params, RecordPlain),
                  QLPROC_OK);
        EXPECT_EQ(full.GetDimensions(), size);
        EXPECT_EQ(s_reports.front(), 5);
        EXPECT_TRUE(std::is_sorted(s_reports.begin(), s_reports.end()));
        EXPECT_LE(s_reports.back(), 95);
        // Two 52-degree views 20 degrees apart.
        EXPECT_GT(angles.cx, 55);
        // The two views together span at most 52 + 20 = 72 degrees, with one more allowed for
        // rounding.
        EXPECT_LE(angles.cx, 73);

        double sum = 0;
        int count = 0, empty = 0;
        for (int y = 4; y < size.cy - 4; y += 6)
            for (int x = 4; x < size.cx - 4; x += 6) {
                bool white = true;
                for (int ch = 0; ch < 3; ++ch) {
                    const int a = full.GetPixel(x, y, ch);
                    // Output pixel x = 10, for example, is compared with preview column crop.left
                    // + 5.
                    const int b = preview.GetPixel(crop.left + x / 2, crop.top + y / 2, ch);
                    sum += std::abs(a - b);
                    // Background is white in all three channels, so a sample counts as empty only
                    // if none of them differs from 255.
                    white = white && a == 255;
                }
                empty += white;
                ++count;
            }
        EXPECT_LT(sum / (3.0 * count), 5.0);
        // The crop should lie within the drawn images, so at most one sample in 200 may be white.
        // That leaves room for scene points that are white themselves.
        EXPECT_LE(empty, count / 200);
    }
}

}  // namespace
