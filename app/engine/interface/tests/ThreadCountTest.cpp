// However many threads draw, the stitch is the same: the preview and the saved panorama
// of one thread equal those of several byte for byte, for each projection's renderer and
// for a ring (whose previews are redrawn as it closes).
#include <gtest/gtest.h>

#include <string>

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

Result StitchWith(int threads, const Arrangement& a)
{
    CRenderDib::SetThreadCount(threads);
    Result result;
    StitchInputs inputs;
    for (unsigned long r = 0; r < a.rows; ++r)
        for (unsigned long c = 0; c < a.columns; ++c)
            inputs.AddPan(FL35toIMG(a.focal35), {20.0 * r, -a.stepDeg * c, 0});
    EXPECT_EQ(inputs.Initialize(a.dir, a.columns, a.rows, QLDEF_SHOOT_PAN, a.mapping, a.focal35), QLPROC_OK);
    EXPECT_EQ(QLPROC_MergePreview(RecordPreview), QLPROC_OK);
    result.preview = DibBytes(CurrentStitch()->GetDibHandle(CurrentStitch()->m_nCurDib));
    const std::string path = inputs.File("panorama.bmp");
    float angle = 0;
    EXPECT_EQ(QLPROC_MergeOriginalFile(RecordProgress, CurrentStitch()->State().rectCrop, a.mapping,
                                       {1203, 411}, const_cast<char*>(path.c_str()), &angle),
              QLPROC_OK);
    result.saved = ReadFile(path);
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

INSTANTIATE_TEST_SUITE_P(
    Stitches, ThreadCount,
    ::testing::Values(Arrangement{"CylinderRow", QLDEF_HDIR, 3, 1, QLDEF_MAP_VCYLINDER, 25, 35},
                      Arrangement{"SphereGrid", QLDEF_2DIM, 2, 2, QLDEF_MAP_SPHERE, 25, 35},
                      Arrangement{"PlaneRow", QLDEF_HDIR, 2, 1, QLDEF_MAP_PLANE, 25, 35},
                      Arrangement{"Ring", QLDEF_360, 8, 1, QLDEF_MAP_VCYLINDER, 45, 24}),
    [](const ::testing::TestParamInfo<Arrangement>& info) { return info.param.name; });

}  // namespace
