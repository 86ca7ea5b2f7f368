#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "MatchFixtures.h"
#include "geometry/CTwoPointList.h"
#include "threads/LinePool.h"
#include "registration/CTmpltMatchFine.h"
#include "registration/CTmpltMatchFstBase.h"
#include "registration/CTmpltMatchSndBase.h"
#include "registration/Tunables.h"

using matchtest::Fill;

namespace {

// Images whose size is all that is read.
struct SizedImages {
    SizedImages(CSize first, CSize second)
    {
        fst.m_nWidth = first.cx;
        fst.m_nHeight = first.cy;
        snd.m_nWidth = second.cx;
        snd.m_nHeight = second.cy;
    }
    CProcImage fst, snd;
};

std::unique_ptr<CTmpltMatchCoarse> MakeCoarse(bool fromFirst, CProcImage* fst, CProcImage* snd,
                                              CSize templateSize, int dir, CSize shift)
{
    if (fromFirst)
        return std::make_unique<CTmpltMatchFstBase>(fst, snd, templateSize, dir, shift);
    return std::make_unique<CTmpltMatchSndBase>(fst, snd, templateSize, dir, shift);
}

// A deterministic texture without flat stretches.
uint8_t Noise(int x, int y)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return uint8_t(20 + h % 200);
}

}  // namespace

TEST(TemplateFeature, GradientMustExceedFifteen)
{
    // A vertical step between columns 4 and 5 of a 9 x 9 image: the largest gradient is
    // the step. The window is the whole image, so its last row and column are skipped.
    struct Case {
        int step;
        bool feature;
    } cases[] = {{15, false}, {16, true}};
    CTmpltMatchFstBase matcher(nullptr, nullptr, CSize(9, 9), 0, CSize(0, 0));
    for (const Case& c : cases) {
        CProcImage image;
        Fill(image, 9, 9, [&](int x, int) { return x < 5 ? 100 : 100 + c.step; });
        CPoint centroid(-1, -1);
        EXPECT_EQ(matcher.CheckFeatureInTmplt2(&image, CPoint(4, 4), &centroid), c.feature)
            << "step " << c.step;
        // Gradients sit on column 4 of rows 0..7: the mean row 3.5 truncates to 3.
        EXPECT_EQ(centroid, c.feature ? CPoint(4, 3) : CPoint(-1, -1)) << "step " << c.step;
    }
}

TEST(TemplateFeature, VarianceMustExceedTen)
{
    struct Case {
        CSize templateSize;
        std::vector<uint8_t> window;  // row by row
        bool feature;
    } cases[] = {
        {{3, 3}, {100, 100, 100, 100, 100, 100, 100, 104, 109}, false},  // variance 10
        {{3, 3}, {100, 100, 100, 100, 100, 100, 100, 100, 110}, true},   // variance 11
        // An 8 x 8 template tests a 7 x 7 window but divides by 64 and 63: a flat 13
        // has mean 9 and so variance 12.
        {{8, 8}, std::vector<uint8_t>(49, 13), true},
    };
    for (const Case& c : cases) {
        const int side = 2 * ((c.templateSize.cx - 1) / 2) + 1;
        CProcImage image;
        Fill(image, side, side, [&](int x, int y) { return c.window[size_t(y * side + x)]; });
        CTmpltMatchFine matcher(nullptr, nullptr, c.templateSize, 1, CSize(0, 0));
        EXPECT_EQ(matcher.CheckFeatureInTmplt(&image, CPoint(side / 2, side / 2)), c.feature)
            << c.templateSize.cx << "x" << c.templateSize.cy;
    }
}

TEST(TemplatePeak, WeakPeaksAreRejectedAboveTheThreshold)
{
    // One candidate of three pixels against the template 200, 100, 50; the search
    // windows are chosen for dissimilarities 0, 500 and 501.
    const std::vector<uint8_t> T = {200, 100, 50};
    struct Case {
        std::vector<uint8_t> S;
        double maxPeak;  // the coarse tunable for this case
        int score;
        bool coarse, fine;
    } cases[] = {
        {{200, 100, 50}, 500, 100, true, true},
        {{100, 50, 25}, 500, 100, true, true},  // proportional: also an exact match
        {{18, 15, 0}, 500, 95, true, true},     // 500
        {{44, 9, 20}, 500, 94, false, false},   // 501
        {{44, 9, 20}, 501, 94, true, false},    // the fine rule does not follow MAX_PEAK
    };
    CProcImage tmplt;
    Fill(tmplt, 3, 1, [&](int x, int) { return T[size_t(x)]; });
    for (const Case& c : cases) {
        CProcImage srch;
        Fill(srch, 3, 1, [&](int x, int) { return c.S[size_t(x)]; });
        CTmpltMatchFine fine(&tmplt, &srch, CSize(3, 1), 0, CSize(0, 0));
        CTmpltMatchFstBase coarse(&tmplt, &srch, CSize(3, 1), 0, CSize(0, 0));
        fine.m_rectSrch = coarse.m_rectSrch = CRect(1, 0, 1, 0);
        const double saved = MAX_PEAK;
        MAX_PEAK = c.maxPeak;
        CPoint peak;
        int score = -1;
        EXPECT_EQ(coarse.GetPointPeakTmplt2(&tmplt, &srch, CPoint(1, 0), &peak, &score), c.coarse)
            << "coarse, score " << c.score;
        EXPECT_EQ(score, c.score);
        EXPECT_EQ(peak, CPoint(1, 0));
        score = -1;
        EXPECT_EQ(fine.GetPointPeakTmplt2(&tmplt, &srch, CPoint(1, 0), &peak, &score), c.fine)
            << "fine, score " << c.score;
        EXPECT_EQ(score, c.score);
        MAX_PEAK = saved;
    }
}

TEST(TemplatePeak, EqualMinimaFarApartInBothAxesAreAmbiguous)
{
    // Exact copies of a 3 x 3 template at two places of a textured 16 x 16 image. The
    // candidate rows are searched on several threads too: the lowest and next lowest
    // must come out as in one scan, the earlier of equal minima first.
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        platform::LinePool::SetThreadCount(threads);
        CProcImage tmplt;
        Fill(tmplt, 3, 3, [](int x, int y) { return Noise(x + 100, y + 100); });
        struct Case {
            CPoint a, b;
            bool accepted;
            CPoint peak;  // the first in scan order (rows from the top)
            CPoint third = {-100, -100};  // a third copy, where one is placed
        } cases[] = {
            {{3, 3}, {9, 9}, false, {3, 3}},
            {{9, 3}, {3, 9}, false, {9, 3}},
            {{3, 3}, {9, 3}, true, {3, 3}},    // same row
            {{3, 3}, {4, 9}, true, {3, 3}},    // one column apart
            {{9, 3}, {10, 10}, true, {9, 3}},
            // The next lowest is the copy beside the first in its row, not the far one.
            {{3, 3}, {9, 3}, true, {3, 3}, {9, 9}},
        };
        for (const Case& c : cases) {
            auto inCopy = [](CPoint at, int x, int y) {
                return x >= at.x - 1 && x <= at.x + 1 && y >= at.y - 1 && y <= at.y + 1;
            };
            CProcImage srch;
            Fill(srch, 16, 16, [&](int x, int y) {
                if (inCopy(c.a, x, y))
                    return Noise(x - c.a.x + 1 + 100, y - c.a.y + 1 + 100);
                if (inCopy(c.b, x, y))
                    return Noise(x - c.b.x + 1 + 100, y - c.b.y + 1 + 100);
                if (inCopy(c.third, x, y))
                    return Noise(x - c.third.x + 1 + 100, y - c.third.y + 1 + 100);
                return Noise(x, y);
            });
            CTmpltMatchFine fine(&tmplt, &srch, CSize(3, 3), 0, CSize(0, 0));
            CTmpltMatchSndBase coarse(&tmplt, &srch, CSize(3, 3), 0, CSize(0, 0));
            fine.m_rectSrch = coarse.m_rectSrch = CRect(1, 1, 14, 14);
            for (CTmpltMatch* m : {static_cast<CTmpltMatch*>(&fine), static_cast<CTmpltMatch*>(&coarse)}) {
                CPoint peak;
                int score = -1;
                const bool accepted =
                    m == &fine ? fine.GetPointPeakTmplt2(&tmplt, &srch, CPoint(1, 1), &peak, &score)
                               : coarse.GetPointPeakTmplt2(&tmplt, &srch, CPoint(1, 1), &peak, &score);
                EXPECT_EQ(accepted, c.accepted) << c.a.x << "," << c.a.y << " / " << c.b.x << "," << c.b.y;
                EXPECT_EQ(peak, c.peak);
                EXPECT_EQ(score, 100);
            }
        }
    }
    platform::LinePool::SetThreadCount(0);
}

TEST(TemplatePeak, ZeroWindowsAndEmptyOrOversizedSearchRectangles)
{
    CProcImage tmplt, zeros;
    Fill(tmplt, 3, 3, [](int x, int y) { return Noise(x + 50, y + 50); });
    Fill(zeros, 3, 3, [](int, int) { return 0; });
    // Zeros everywhere but one copy of the template centred on (9, 9).
    CProcImage srch;
    Fill(srch, 16, 16, [](int x, int y) {
        return (x >= 8 && x <= 10 && y >= 8 && y <= 10) ? Noise(x - 8 + 50, y - 8 + 50) : 0;
    });
    CTmpltMatchFstBase m(&tmplt, &srch, CSize(3, 3), 0, CSize(0, 0));
    CPoint peak;
    int score = 0;

    m.m_rectSrch = CRect(-20, -20, 40, 40);  // far beyond the image: cut to it
    EXPECT_TRUE(m.GetPointPeakTmplt2(&tmplt, &srch, CPoint(1, 1), &peak, &score));
    EXPECT_EQ(peak, CPoint(9, 9));
    EXPECT_FALSE(m.GetPointPeakTmplt2(&zeros, &srch, CPoint(1, 1), &peak, &score));

    m.m_rectSrch = CRect(5, 5, 4, 9);  // empty
    EXPECT_FALSE(m.GetPointPeakTmplt2(&tmplt, &srch, CPoint(1, 1), &peak, &score));
    m.m_rectSrch = CRect(1, 1, 14, 14);
    EXPECT_FALSE(m.GetPointPeakTmplt2(&tmplt, &srch, CPoint(0, 1), &peak, &score))
        << "a template window leaving its image is no match";
}

TEST(TemplateCoarse, CutRectangleIsTheStripAlongTheSeam)
{
    struct Case {
        bool fromFirst;
        int dir;
        CSize first, second, shift;
        CRect cut;
    } cases[] = {
        // 80 x 60 without shift: strips L 62..R 78 and L 1..R 17, rows 3..57, less the
        // half template.
        {true, 0, {80, 60}, {80, 60}, {0, 0}, {65, 6, 75, 54}},
        {false, 0, {80, 60}, {80, 60}, {0, 0}, {4, 6, 14, 54}},
        {true, 1, {80, 60}, {80, 60}, {0, 0}, {7, 49, 73, 55}},
        {false, 1, {80, 60}, {80, 60}, {0, 0}, {7, 4, 73, 10}},
        {true, 0, {20, 60}, {80, 60}, {0, 0}, {11, 6, 15, 54}},  // strip widened to the left
        {true, 1, {80, 20}, {80, 60}, {0, 0}, {7, 11, 73, 15}},  // ... and upward
        // An expected shift: the overlap of the two images, in the template image.
        {true, 0, {80, 60}, {80, 60}, {50, 4}, {54, 8, 75, 55}},
        {false, 0, {80, 60}, {80, 60}, {50, 4}, {4, 4, 25, 51}},
        {false, 0, {80, 60}, {70, 50}, {-20, 0}, {24, 4, 65, 45}},
    };
    for (const Case& c : cases) {
        SizedImages images(c.first, c.second);
        auto m = MakeCoarse(c.fromFirst, &images.fst, &images.snd, CSize(7, 7), c.dir, c.shift);
        m->SetRectCutTmplt();
        EXPECT_EQ(m->m_rectCut, c.cut) << (c.fromFirst ? "first" : "second") << " dir " << c.dir
                                        << " shift " << c.shift.cx << "," << c.shift.cy;
    }
}

TEST(TemplateCoarse, SearchRectangleLooksAcrossTheSeamOrAroundTheExpectedPoint)
{
    struct Case {
        bool fromFirst;
        int dir;
        CSize shift;
        CPoint at;
        CRect srch;
    } cases[] = {
        {true, 0, {0, 0}, {70, 30}, {3, 9, 54, 51}},
        {false, 0, {0, 0}, {10, 30}, {26, 9, 76, 51}},
        {true, 1, {0, 0}, {40, 50}, {12, 3, 68, 38}},
        {false, 1, {0, 0}, {40, 5}, {12, 17, 68, 56}},
        {true, 0, {50, 0}, {60, 30}, {5, 25, 15, 35}},
        {false, 0, {50, 0}, {10, 30}, {55, 25, 65, 35}},
        {true, 0, {50, 0}, {52, 2}, {3, 3, 7, 7}},      // cut at the border
        {true, 0, {70, 0}, {60, 30}, {3, 25, -5, 35}},  // nothing left
    };
    for (const Case& c : cases) {
        SizedImages images(CSize(80, 60), CSize(80, 60));
        auto m = MakeCoarse(c.fromFirst, &images.fst, &images.snd, CSize(7, 7), c.dir, c.shift);
        m->SetRectSrchTmplt(c.at, nullptr);
        EXPECT_EQ(m->m_rectSrch, c.srch) << (c.fromFirst ? "first" : "second") << " dir " << c.dir
                                          << " at " << c.at.x << "," << c.at.y;
    }
}

TEST(TemplateFine, NarrowOverlapIsWidenedTowardTheFirstImage)
{
    struct Case {
        int dir;
        CRect overlap;
        CRect cut;
    } cases[] = {
        {0, {100, 0, 200, 120}, {104, 4, 156, 116}},
        {0, {155, 0, 200, 120}, {151, 4, 156, 116}},
        {1, {0, 115, 160, 200}, {4, 111, 156, 116}},
    };
    for (const Case& c : cases) {
        CTmpltMatchFine m(nullptr, nullptr, CSize(9, 9), c.dir, CSize(0, 0));
        m.SetRectCutTmplt(CRect(0, 0, 160, 120), c.overlap);
        EXPECT_EQ(m.m_rectCut, c.cut) << "dir " << c.dir;
    }

    CProcImage first;
    first.m_nWidth = 160;
    first.m_nHeight = 120;
    CTmpltMatchFine m(&first, nullptr, CSize(9, 9), 0, CSize(0, 0));
    EXPECT_EQ(m.m_sizeSrchRange, CSize(10, 10));
    m.SetRectSrchTmplt(CPoint(8, 100), nullptr);
    EXPECT_EQ(m.m_rectSrch, CRect(4, 90, 18, 110));  // the window kept inside the image
}

TEST(TemplateMatchList, AppendsNothingWithoutAWarpOrADirectionButStillAnswersOne)
{
    const samples::RgbImage sheet = matchtest::Sheet(120, 60);
    CProcImage fst, snd;
    ASSERT_TRUE(matchtest::FromPhoto(fst, matchtest::Crop(sheet, 0, 0, 80, 60)));
    ASSERT_TRUE(matchtest::FromPhoto(snd, matchtest::Crop(sheet, 30, 0, 80, 60)));
    matchtest::ShiftGeometry identity(CSize(80, 60), 0, 0);

    for (int kind = 0; kind < 3; ++kind) {
        for (bool failWarp : {true, false}) {
            const int dir = failWarp ? 0 : 2;
            std::unique_ptr<CTmpltMatch> m;
            if (kind == 0)
                m = std::make_unique<CTmpltMatchFstBase>(&fst, &snd, CSize(7, 7), dir, CSize(0, 0));
            else if (kind == 1)
                m = std::make_unique<CTmpltMatchSndBase>(&fst, &snd, CSize(7, 7), dir, CSize(0, 0));
            else
                m = std::make_unique<CTmpltMatchFine>(&fst, &snd, CSize(9, 9), dir, CSize(0, 0));
            CTwoPointList list;
            list.AddTail(new CTwoPoint<int>);
            list.m_sizeStep = CSize(-1, -1);
            if (failWarp)
                GlobalAllocFailAfter(1);
            EXPECT_EQ(m->GetMatchList(&identity.geometry, &list), 1);
            GlobalAllocFailAfter(0);
            EXPECT_EQ(list.GetCount(), 1) << "matcher " << kind << " dir " << dir;
            EXPECT_EQ(list.m_sizeStep, m->m_sizeTmpltShift);
        }
    }
}
