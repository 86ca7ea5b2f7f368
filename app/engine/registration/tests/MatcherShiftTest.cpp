// The matchers on two views of one textured sheet, the second cut from it a known
// number of pixels further along: every pair must show that displacement.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MatchFixtures.h"
#include "geometry/CTwoPointList.h"
#include "registration/CTmpltMatchFine.h"
#include "registration/CTmpltMatchFstBase.h"
#include "registration/CTmpltMatchSndBase.h"

namespace {

// Views of one sheet: a point p of the first is p - offset in the second.
struct ViewPair {
    ViewPair(CSize size, CSize offset)
    {
        const samples::RgbImage sheet =
            matchtest::Sheet(size.cx + offset.cx, size.cy + offset.cy);
        fstOk = matchtest::FromPhoto(fst, matchtest::Crop(sheet, 0, 0, size.cx, size.cy));
        sndOk = matchtest::FromPhoto(
            snd, matchtest::Crop(sheet, offset.cx, offset.cy, size.cx, size.cy));
    }
    CProcImage fst, snd;
    bool fstOk = false, sndOk = false;
};

std::vector<CTwoPoint<int>> Pairs(const CTwoPointList& list)
{
    std::vector<CTwoPoint<int>> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(*list.NextRecord(pos));
    return out;
}

}  // namespace

TEST(CoarseMatchers, FindTheDisplacementFromEitherImage)
{
    struct Case {
        int dir;
        CSize offset;
        bool expected;  // hand the matchers the displacement as the expected shift
    } cases[] = {
        {0, {24, 0}, false}, {0, {24, 0}, true}, {1, {0, 18}, false}, {1, {0, 18}, true},
    };
    for (const Case& c : cases) {
        ViewPair views(CSize(80, 60), c.offset);
        ASSERT_TRUE(views.fstOk && views.sndOk);
        // Nudged by a millionth of a pixel, so that the truncating point mapping gives
        // every whole pixel back unchanged.
        matchtest::ShiftGeometry identity(CSize(80, 60), 1e-6, 1e-6);
        const CSize shift = c.expected ? c.offset : CSize(0, 0);
        for (bool fromFirst : {true, false}) {
            std::unique_ptr<CTmpltMatch> m;
            if (fromFirst)
                m = std::make_unique<CTmpltMatchFstBase>(&views.fst, &views.snd, CSize(7, 7),
                                                         c.dir, shift);
            else
                m = std::make_unique<CTmpltMatchSndBase>(&views.fst, &views.snd, CSize(7, 7),
                                                         c.dir, shift);
            CTwoPointList list;
            EXPECT_EQ(m->GetMatchList(&identity.geometry, &list), 1);
            EXPECT_EQ(list.m_sizeStep, m->m_sizeTmpltShift);
            const auto pairs = Pairs(list);
            const std::string what = std::string(fromFirst ? "first" : "second") + " dir " +
                                     std::to_string(c.dir) + (c.expected ? " with shift" : "");
            ASSERT_GE(pairs.size(), 5u) << what;
            for (const auto& p : pairs) {
                EXPECT_EQ(p.m_ptFst - p.m_ptSnd, CPoint(c.offset.cx, c.offset.cy))
                    << what << " pair at " << p.m_ptFst.x << "," << p.m_ptFst.y;
                EXPECT_EQ(p.m_nFlag, -1);
            }
            // The first-image matcher scans from the seam's far side backwards.
            const auto across = [&](const CPoint& q) { return c.dir == 0 ? q.x : q.y; };
            if (fromFirst)
                EXPECT_GT(across(pairs.front().m_ptFst), across(pairs.back().m_ptFst)) << what;
            else
                EXPECT_LT(across(pairs.front().m_ptSnd), across(pairs.back().m_ptSnd)) << what;
        }
    }
}

TEST(FineMatcher, MeasuresWhatTheGeometryStillGetsWrong)
{
    // The geometry puts the second image 2.5 pixels short of where it really lies.
    struct Case {
        int dir;
        CSize offset;
        double gx, gy;  // the geometry's displacement
    } cases[] = {
        {0, {40, 0}, 37.5, 0},
        {1, {0, 30}, 0, 27.5},
    };
    for (const Case& c : cases) {
        ViewPair views(CSize(160, 120), c.offset);
        ASSERT_TRUE(views.fstOk && views.sndOk);
        matchtest::ShiftGeometry g(CSize(160, 120), -c.gx, -c.gy);
        CTmpltMatchFine m(&views.fst, &views.snd, CSize(9, 9), c.dir, CSize(0, 0));
        CTwoPointList list;
        EXPECT_EQ(m.GetMatchList(&g.geometry, &list), 1);
        EXPECT_EQ(list.m_sizeStep, m.m_sizeTmpltShift);
        const auto pairs = Pairs(list);
        ASSERT_GE(pairs.size(), 10u) << "dir " << c.dir;
        const double ex = c.offset.cx - c.gx, ey = c.offset.cy - c.gy;
        for (const auto& p : pairs) {
            const CPoint d = p.m_ptFst - p.m_ptSnd;
            EXPECT_LE(std::fabs(d.x - ex), 1.0) << "dir " << c.dir << " at " << p.m_ptSnd.x << "," << p.m_ptSnd.y;
            EXPECT_LE(std::fabs(d.y - ey), 1.0) << "dir " << c.dir << " at " << p.m_ptSnd.x << "," << p.m_ptSnd.y;
            // Templates come from the overlap, searches stay in the first image.
            EXPECT_TRUE(p.m_ptFst.x >= 4 && p.m_ptFst.x < 156 && p.m_ptFst.y >= 4 && p.m_ptFst.y < 116);
        }
    }
}

// A displacement that is the same over the whole overlap is rounded the same way at
// every whole-pixel peak, three or four tenths of a pixel off in these cases; the
// interpolated peaks carry the part below a pixel, so that their mean shows it.
TEST(FineMatcher, PlacesThePeaksBetweenThePixels)
{
    struct Case {
        int dir;
        CSize offset;
        double gx, gy;  // the geometry's displacement
    } cases[] = {
        {0, {40, 0}, 37.7, 0.4},
        {0, {40, 0}, 38.4, -0.3},
        {1, {0, 30}, 0.35, 27.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << c.dir << " geometry " << c.gx << ","
                                        << c.gy);
        ViewPair views(CSize(160, 120), c.offset);
        ASSERT_TRUE(views.fstOk && views.sndOk);
        matchtest::ShiftGeometry g(CSize(160, 120), -c.gx, -c.gy);
        CTmpltMatchFine m(&views.fst, &views.snd, CSize(9, 9), c.dir, CSize(0, 0));
        CTwoPointList list;
        m.GetMatchList(&g.geometry, &list);
        const auto pairs = Pairs(list);
        ASSERT_GE(pairs.size(), 10u);
        const double ex = c.offset.cx - c.gx, ey = c.offset.cy - c.gy;
        // The texture repeats closely enough to give a stray peak now and then, which
        // the search's clustering drops; the rest must show the displacement.
        double sumX = 0, sumY = 0;
        int kept = 0;
        for (const auto& p : pairs) {
            EXPECT_LE(std::fabs(p.m_dbFstFracX), 0.5);
            EXPECT_LE(std::fabs(p.m_dbFstFracY), 0.5);
            const double dx = p.m_ptFst.x + p.m_dbFstFracX - p.m_ptSnd.x;
            const double dy = p.m_ptFst.y + p.m_dbFstFracY - p.m_ptSnd.y;
            if (std::fabs(dx - ex) > 1 || std::fabs(dy - ey) > 1)
                continue;
            ++kept;
            sumX += dx;
            sumY += dy;
        }
        EXPECT_GE(kept, int(pairs.size() * 9 / 10));
        EXPECT_NEAR(sumX / kept, ex, 0.12);
        EXPECT_NEAR(sumY / kept, ey, 0.12);
    }
}
