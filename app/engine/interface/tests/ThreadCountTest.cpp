// However many threads draw, the stitch is the same: the preview and the saved panorama
// of one thread equal those of several byte for byte, for each projection's renderer and
// for a ring (whose previews are redrawn as it closes). On several threads the pairs of
// later steps are searched ahead: the merge still reports the same progress, logs the
// same joints and stops where a cancel asks it to, as on one thread; the save of the
// full-size panorama, which loads and bends the next photo while one draws, reports and
// stops as on one thread too.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "interface/CurrentStitch.h"
#include "manager/CStitchManager.h"
#include "renderers/CRenderDib.h"
#include "testsupport/StitchFixture.h"

using namespace stitchtest;

namespace {

struct Arrangement {
    const char* name;
    unsigned short dir;
    unsigned long columns, rows;
    unsigned short mapping;
    double stepDeg;
    float focal35;
};

struct Result {
    std::string preview, saved;
};

std::string DibBytes(HGLOBAL h)
{
    const char* block = static_cast<const char*>(GlobalLock(h));
    std::string bytes(block, GlobalSize(h));
    return bytes;
}

// The arrangement's photos handed to the engine, which is to draw on `threads` threads.
void Start(StitchInputs& inputs, int threads, const Arrangement& a)
{
    CRenderDib::SetThreadCount(threads);
    for (unsigned long r = 0; r < a.rows; ++r)
        for (unsigned long c = 0; c < a.columns; ++c)
            inputs.AddPan(FL35toIMG(a.focal35), {20.0 * r, -a.stepDeg * c, 0});
    EXPECT_EQ(inputs.Initialize(a.dir, a.columns, a.rows, QLDEF_SHOOT_PAN, a.mapping, a.focal35), QLPROC_OK);
}

// The merged stitch's full-size panorama saved at this size: the engine's code, and the
// file's bytes once saved.
int SaveFull(StitchInputs& inputs, const Arrangement& a, tagSIZE size, std::string* bytes)
{
    const std::string path = inputs.File("panorama.bmp");
    float angle = 0;
    const int code = QLPROC_MergeOriginalFile(RecordProgress, CurrentStitch()->State().rectCrop,
                                              a.mapping, size, const_cast<char*>(path.c_str()), &angle);
    if (code == QLPROC_OK)
        *bytes = ReadFile(path);
    return code;
}

Result StitchWith(int threads, const Arrangement& a)
{
    Result result;
    StitchInputs inputs;
    Start(inputs, threads, a);
    EXPECT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
    result.preview = DibBytes(CurrentStitch()->GetDibHandle(CurrentStitch()->m_nCurDib));
    EXPECT_EQ(SaveFull(inputs, a, {1203, 411}, &result.saved), QLPROC_OK);
    return result;
}

class ThreadCount : public ::testing::TestWithParam<Arrangement> {
protected:
    void TearDown() override { CRenderDib::SetThreadCount(0); }
};

TEST_P(ThreadCount, OneThreadDrawsWhatSeveralDraw)
{
    const Result one = StitchWith(1, GetParam());
    ASSERT_FALSE(one.preview.empty());
    ASSERT_GT(one.saved.size(), 54u);
    for (int threads : {3, 8}) {
        const Result several = StitchWith(threads, GetParam());
        EXPECT_TRUE(several.preview == one.preview) << threads << " threads: the preview differs";
        EXPECT_TRUE(several.saved == one.saved) << threads << " threads: the saved panorama differs";
    }
}

// Every report of a merge, in order: percentage, whether a panorama came with it, and
// the crop; the merge stops at the report numbered stopAt.
struct MergeReports {
    std::vector<std::vector<long>> seen;
    size_t stopAt = size_t(-1);
};
MergeReports g_merge;

signed char RecordMerge(unsigned short percent, unsigned long hDib, unsigned short,
                        tagPOINT**, tagRECT crop, unsigned short, unsigned short, unsigned long,
                        unsigned long)
{
    g_merge.seen.push_back({percent, hDib != 0, crop.left, crop.top, crop.right, crop.bottom});
    return g_merge.seen.size() - 1 == g_merge.stopAt ? 0 : 1;
}

std::string JointLog()
{
    std::string log;
    tagQLPROC_JOINT joint;
    for (unsigned long i = 0; QLPROC_GetJoint(i, &joint) == QLPROC_OK; ++i) {
        log += std::to_string(joint.wFstImg) + "-" + std::to_string(joint.wSndImg) + ":" +
               std::to_string(joint.chJoined) + "," + std::to_string(joint.nMatched) + "," +
               std::to_string(joint.nConsistent) + "," + std::to_string(joint.dbScore) + "," +
               std::to_string(joint.dbPan) + "," + std::to_string(joint.dbMisfit) + ";";
    }
    return log;
}

struct Merged {
    std::vector<std::vector<long>> reports;
    std::string joints;
    int code = -1;
    std::string saved;
};

// The merge, stopped at report stopAt and then resumed when a stop is asked for, and the
// panorama it saves.
Merged MergeWith(int threads, const Arrangement& a, size_t stopAt = size_t(-1))
{
    StitchInputs inputs;
    Start(inputs, threads, a);
    g_merge = MergeReports{};
    g_merge.stopAt = stopAt;
    Merged m;
    m.code = QLPROC_MergePreview(RecordMerge);
    m.reports = g_merge.seen;
    if (m.code == QLPROC_ERR_CANCELLED) {
        g_merge.stopAt = size_t(-1);
        EXPECT_EQ(QLPROC_MergePreview(RecordMerge), QLPROC_OK);
    }
    m.joints = JointLog();
    EXPECT_EQ(SaveFull(inputs, a, {601, 205}, &m.saved), QLPROC_OK);
    return m;
}

TEST_P(ThreadCount, ReportsJointsAndCancelsAsOnOneThread)
{
    const Merged one = MergeWith(1, GetParam());
    ASSERT_EQ(one.code, QLPROC_OK);
    ASSERT_GT(one.reports.size(), 3u);
    ASSERT_FALSE(one.joints.empty());
    const Merged several = MergeWith(8, GetParam());
    EXPECT_EQ(several.code, QLPROC_OK);
    EXPECT_TRUE(several.reports == one.reports) << "the progress reports differ";
    EXPECT_EQ(several.joints, one.joints);
    // A stop ends the merge there on both, and the resumed merge saves the panorama of
    // an uninterrupted one: at each of the first reports, which the first pairs'
    // searches make, and at a few further on.
    const size_t n = one.reports.size();
    for (size_t stop : {size_t(1), size_t(2), size_t(3), size_t(4), size_t(5), size_t(6), n / 3, n / 2, n - 1}) {
        SCOPED_TRACE(stop);
        const Merged a = MergeWith(1, GetParam(), stop);
        const Merged b = MergeWith(8, GetParam(), stop);
        EXPECT_EQ(a.code, QLPROC_ERR_CANCELLED);
        EXPECT_EQ(b.code, a.code);
        EXPECT_TRUE(b.reports == a.reports);
        EXPECT_EQ(b.joints, a.joints);
        EXPECT_TRUE(b.saved == one.saved) << "the resumed merge saves another panorama";
    }
}

// The saved panorama's progress reports, the save stopped at the first report of
// percentage stopAt (none when negative). On several threads the next photo is loaded
// and bent while one draws.
struct Saved {
    std::vector<unsigned short> reports;
    int code = -1;
    std::string bytes;
};

Saved SaveWith(int threads, const Arrangement& a, int stopAt)
{
    StitchInputs inputs;
    Start(inputs, threads, a);
    EXPECT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
    ResetRecorder();
    g_recorder.refuseOnlyAt = stopAt;
    Saved s;
    s.code = SaveFull(inputs, a, {1203, 411}, &s.bytes);
    s.reports = g_recorder.all;
    ResetRecorder();
    return s;
}

TEST_P(ThreadCount, TheSaveReportsAndStopsAsOnOneThread)
{
    const Saved one = SaveWith(1, GetParam(), -1);
    ASSERT_EQ(one.code, QLPROC_OK);
    ASSERT_GT(one.reports.size(), 3u);
    const Saved several = SaveWith(8, GetParam(), -1);
    EXPECT_EQ(several.code, QLPROC_OK);
    EXPECT_EQ(several.reports, one.reports);
    EXPECT_TRUE(several.bytes == one.bytes);
    const size_t n = one.reports.size();
    for (size_t i : {size_t(1), n / 2, n - 2}) {
        SCOPED_TRACE(i);
        const Saved a = SaveWith(1, GetParam(), one.reports[i]);
        const Saved b = SaveWith(8, GetParam(), one.reports[i]);
        EXPECT_EQ(a.code, QLPROC_ERR_CANCELLED);
        EXPECT_EQ(b.code, a.code);
        EXPECT_EQ(b.reports, a.reports);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stitches, ThreadCount,
    ::testing::Values(Arrangement{"CylinderRow", QLDEF_HDIR, 3, 1, QLDEF_MAP_VCYLINDER, 25, 35},
                      Arrangement{"SphereGrid", QLDEF_2DIM, 2, 2, QLDEF_MAP_SPHERE, 25, 35},
                      Arrangement{"PlaneRow", QLDEF_HDIR, 2, 1, QLDEF_MAP_PLANE, 25, 35},
                      Arrangement{"CylinderColumn", QLDEF_VDIR, 1, 3, QLDEF_MAP_HCYLINDER, 25, 35},
                      Arrangement{"Ring", QLDEF_360, 8, 1, QLDEF_MAP_VCYLINDER, 45, 24}),
    [](const ::testing::TestParamInfo<Arrangement>& info) { return info.param.name; });

}  // namespace
